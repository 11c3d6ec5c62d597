/*
 * Produces the business-plan report: it recalculates the plan, has the report text written into a
 * window and later fills that text with tables, pictures and names. generar runs the first half,
 * where the window is opened, an incomplete plan is turned away, a new CDatos is calculated and
 * then handed to the text routine. ComponerInformePlanNegocio is the second half and expects the
 * text, with its @...@ placeholders, to be in the window already. Both reach the database and the
 * window through EspacioInforme. Helpers report a failed query by throwing, and the main steps
 * catch it, show the failure and close the window or hide its panel.
 */
#include "businessplan/report/widgets/caminomerovane.h"

#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/imagenesplan.h"
#include "businessplan/calc/runguard.h"
#include "businessplan/charts/graficosplan.h"
#include "businessplan/entry/cajasplan.h"
#include "businessplan/report/corvane2008.h"
#include "businessplan/report/tablasinforme.h"
#include "businessplan/report/widgets/ventanatablas.h"
#include "charts/widgets/forecastwindowwidget.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/reportvariables.h"
#include "common/texteditor.h"
#include "common/variants.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/widgets/erroresfrm.h"
#include "workspace/sqlcomun.h"
#include "workspace/textoinforme.h"
#include "workspace/widgets/puntomuertoinforme.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace informenegocio {

using workspace::anoModelo;
using workspace::EspacioInforme;
using workspace::InformeCamino;
using workspace::textoCampo;

namespace {

void procesarEventos()
{
    QCoreApplication::processEvents();
}

// Used inside catch blocks, so it swallows its own failures: a second exception there would escape
// the step that is handling the first.
void ocultarPanel(EspacioInforme &e)
{
    try {
        if (InformeCamino *informe = e.Analisis())
            informe->mostrarPanel(false);
    } catch (...) { }
}

// The break-even chart of a plan reads its plan row: a plan has no accounts
// of its own.
bool hayFilaDelPlan(EspacioInforme &e, bool)
{
    QString error;
    // The result has two levels: no optional means the query failed and error says why, while an
    // invalid QVariant inside means that no row was found. The other queries here read it the same
    // way.
    const std::optional<QVariant> fila
        = workspace::sql::primerValor(e.conexion().ConexionPersistente(),
                                      QStringLiteral("SELECT idano FROM mobe_datos WHERE idano = ?"),
                                      { e.modelo(u"idano").toLongLong() }, &error);
    if (!fila)
        throw std::runtime_error(error.toStdString());
    if (!fila->isValid()) {
        common::msgBox(QStringLiteral("Atención: no se han introducido los datos del plan de empresa de "
                                      "este modelo. Introdúzcalos en «2. Datos del Proyecto» para poder ver "
                                      "el Análisis Económico."),
                       common::vbExclamation);
        return false;
    }
    return true;
}

// The period title of the plan report: merovane writes the quarters with a
// small "trimestre"; the year and the free period as every report does.
std::optional<QString> tituloPeriodoPlan(int trimestre, int ano, const QString &periodo)
{
    static constexpr const char16_t *Trimestres[]
        = { u"trimestre inicial", u"Primer trimestre", u"Segundo trimestre", u"Tercer trimestre",
            u"Cuarto trimestre" };
    // The range check also guards the array index. Quarter 2 of year 2024 gives "Segundo trimestre
    // del Año 2024"; a value outside 0 to 4 takes the general title.
    if (trimestre >= 0 && trimestre <= 4)
        return QString::fromUtf16(Trimestres[trimestre]) + QStringLiteral(" del Año ") + QString::number(ano);
    return workspace::TituloPeriodoInforme(trimestre, ano, periodo);
}

// A plan row without a single budget row: its stored funding and totals are
// those of rows deleted since. Without a plan row the load says so itself.
bool sinPresupuesto(EspacioInforme &e)
{
    const QSqlDatabase db = e.conexion().ConexionPersistente();
    const qint64 idano = e.modelo(u"idano").toLongLong();
    QString error;
    const std::optional<QVariant> fila = workspace::sql::primerValor(
        db, QStringLiteral("SELECT idano FROM mobe_datos WHERE idano = ?"), { idano }, &error);
    if (!fila)
        throw std::runtime_error(error.toStdString());
    // No plan row counts as "has a budget" here, so that the message about missing budget rows
    // isn't shown for a plan that doesn't exist.
    if (!fila->isValid())
        return false;
    const std::optional<QVariant> partida = workspace::sql::primerValor(
        db, QStringLiteral("SELECT idano FROM mobe_presupuesto_activo_fijo WHERE idano = ?"), { idano }, &error);
    if (!partida)
        throw std::runtime_error(error.toStdString());
    // One row is enough, whatever its amounts; the query asks whether a row exists and adds
    // nothing up.
    return !partida->isValid();
}

// What the run needs that the stored plan row lacks (an earlier version
// stored an emptied box as Null), as the wizard names it; empty when
// nothing, or without a plan row (the load says so itself).
QString datoQueFaltaGuardado(EspacioInforme &e)
{
    const QStringList columnas = businessplan::columnasDelCalculo();
    QString error;
    // Column names can't be bound as parameters, so they are joined into the statement; the
    // model's key is bound.
    std::optional<QSqlQuery> q = workspace::sql::consulta(
        e.conexion().ConexionPersistente(),
        QStringLiteral("SELECT %1 FROM mobe_datos WHERE idano = ?").arg(columnas.join(QStringLiteral(", "))),
        { e.modelo(u"idano").toLongLong() }, &error);
    if (!q)
        throw std::runtime_error(error.toStdString());
    if (!q->next())
        return {};
    // The SELECT lists the columns in the order of columnas, so a name's position in the list is
    // also its position in the result. The query must stay on its row while the check calls back.
    return businessplan::datoQueFalta(
        [&](const QString &columna) { return q->value(columnas.indexOf(columna)); });
}

} // namespace

// State kept between the steps. datos is declared after rutina and so is destroyed first; rutina
// is only lent a plain pointer to it.
struct CaminoMerovane::Datos
{
    Piezas piezas;
    Corvane2008 rutina;
    // Empty until the first calculation, then replaced by each new one.
    std::unique_ptr<businessplan::CDatos> datos;
};

CaminoMerovane::CaminoMerovane(Piezas piezas)
    : d(std::make_unique<Datos>())
{
    d->piezas = std::move(piezas);
}

// Defined here because Datos is a complete type only in this file, and the owning pointer needs
// that to delete it.
CaminoMerovane::~CaminoMerovane() = default;

// Null before the first run. The object stays owned here and the next run destroys it, so a caller
// must not keep the pointer across runs.
businessplan::CDatos *CaminoMerovane::TDatos() const
{
    return d->datos.get();
}

Corvane2008 &CaminoMerovane::rutina()
{
    return d->rutina;
}

// Pairs each placeholder with its picture file. Fixed pictures come from the installation folder
// and charts from the user's preview folder, so the chart files have to be drawn before the report
// is composed.
QList<CaminoMerovane::Imagen> CaminoMerovane::imagenesInforme(const QString &carpetaInstalacion,
                                                              const QString &carpetaUsuario)
{
    const QString vista = businessplan::carpetaVistaPrevia(carpetaUsuario);
    const auto instalada = [&](const char *marca, const char *fragmento) {
        return Imagen { QLatin1String(marca),
                        businessplan::rutaImagenPlan(carpetaInstalacion, QString::fromLatin1(fragmento)) };
    };
    const auto grafico = [&](const char *marca, QStringView fichero) {
        return Imagen { QLatin1String(marca), common::findInstalledFile(vista, fichero.toString()) };
    };
    // The closing @ belongs to the mark: it keeps "@f_rf@" from matching inside "@f_rf_1@", so the
    // order of the list doesn't matter for such pairs.
    return {
        instalada("@portada@", "\\datoslocales\\mask\\gra\\titulo.png"),
        instalada("@portada2@", "\\DatosLocales\\mask\\gra\\proyecciones.png"),
        instalada("@anexo1@", "\\DatosLocales\\mask\\gra\\anexo1.png"),
        grafico("@grafico_cmi@", businessplan::ImagenCuadroMandoPng),
        grafico("@Grafico_Evolucion_gastos@", u"Grafico_Evolucion_gastos_dc.png"),
        grafico("@Grafico_evolucion_ventas@", u"Grafico_evolucion_ventas_dc.png"),
        grafico("@grafico_rentabilidades@", u"grafico_rentabilidades_dc.png"),
        grafico("@grafico_solvencia@", u"grafico_solvencia_dc.png"),
        instalada("@f_rf@", "\\datoslocales\\mask\\gra\\formulas\\r_rf.png"),
        instalada("@f_rf_1@", "\\datoslocales\\mask\\gra\\formulas\\r_rf_1.png"),
        instalada("@re1@", "\\datoslocales\\mask\\gra\\formulas\\re.png"),
        instalada("@f_RENTABILIDAD_MEDIA@", "\\datoslocales\\mask\\gra\\formulas\\f_RENTABILIDAD_MEDIA.png"),
        instalada("@f_RENTABILIDAD_MEDIA_1@", "\\datoslocales\\mask\\gra\\formulas\\f_RENTABILIDAD_MEDIA_1.png"),
        instalada("@f_pm@", "\\datoslocales\\mask\\gra\\formulas\\f_pm.png"),
        instalada("@f_mc@", "\\datoslocales\\mask\\gra\\formulas\\f_mc.png"),
        instalada("@capitalizacion_compuesta@",
                  "\\datoslocales\\mask\\gra\\formulas\\capitalizacion_compuesta.png"),
    };
}

bool CaminoMerovane::generar(EspacioInforme &espacio, const workspace::DefinicionInforme &definicion)
{
    return IniciarInformePlanNegocio(espacio, definicion);
}

QString CaminoMerovane::nombrePdf(EspacioInforme &e)
{
    return workspace::NombrePdfInforme(textoCampo(e.empresa(u"nombre")), e.modelo(u"trimestre"),
                                       anoModelo(e));
}

// Returns true once the calculation has succeeded and the text step has been run. After the window
// is open, every way out with false closes it again.
bool CaminoMerovane::IniciarInformePlanNegocio(EspacioInforme &e, const workspace::DefinicionInforme &definicion)
{
    try {
        common::ProgramContext &contexto = e.contexto();
        const common::OMiPrograma &programa = contexto.programa();
        // The figures of the rows as the open wizard shows them, not those
        // of its last funding run.
        if (d->piezas.prepararPlan && !d->piezas.prepararPlan(e.modelo(u"idano").toLongLong()))
            return false;
        // The fresh report window (the workspace unloaded the previous one
        // and made its checks), the company's name set on it, its panel up.
        InformeCamino *informe = e.abrirInforme();
        // Thrown so that the handler below shows it like other failures of this step.
        if (!informe)
            throw std::runtime_error("No se puede abrir la ventana del informe.");
        informe->mostrarPanel(true);
        informe->cargarCabecera(
            common::findInstalledFile(programa.LocalPath, QStringLiteral("datoslocales/mask/cabeza")));
        informe->setMargenDerecho(MargenDerecho);
        const QVariant actividad = e.empresa(u"tipoactividad");
        // A company without an activity type is treated as type 1; otherwise the stored value is
        // used as a number.
        informe->setTipoActividad(textoCampo(actividad).isEmpty() ? 1 : actividad.toInt());
        informe->mostrarPanel(true);
        // Lets the window and its panel be painted before the calculation keeps this thread busy.
        procesarEventos();
        if (contexto.variablesInformes)
            contexto.variablesInformes->MostrarVariablesNoEncontradas = true;

        // Checked before calculating: the plan row still carries funding and totals from deleted
        // budget rows, and a report would present them as current.
        if (sinPresupuesto(e)) {
            // As the wizard's plan run refuses it.
            common::msgBox(businessplan::MensajeSinPresupuesto(), common::vbExclamation);
            workspace::cerrarInformeCamino(e);
            return false;
        }
        // A figure never entered is told apart from 0: the message asks for a number, and 0 is
        // accepted as one.
        if (const QString falta = datoQueFaltaGuardado(e); !falta.isEmpty()) {
            common::msgBox(
                QStringLiteral("Falta %1. Escriba una cifra, aunque sea 0, en «2. Datos del Proyecto» "
                               "y vuelva a generar el informe.")
                    .arg(falta),
                common::vbExclamation);
            workspace::cerrarInformeCamino(e);
            return false;
        }
        if (!CalcularVariablesPlan(e)) {
            // The engine has said why; the tables would hold another run's
            // figures, so the report window goes and no list is shown.
            workspace::cerrarInformeCamino(e);
            return false;
        }
        GenerarTextoAnalisis(e, definicion);
        // Asks first whether the list exists, so that instancia() isn't called merely to enable
        // buttons nobody sees.
        if (data::ErroresFRM::hayInstancia())
            data::ErroresFRM::instancia()->HabilitarBotones();
        return true;
    } catch (...) {
        workspace::mostrarFalloCamino(QStringLiteral("IniciarInformePlanNegocio"));
        workspace::cerrarInformeCamino(e);
        return false;
    }
}

bool CaminoMerovane::CalcularVariablesPlan(EspacioInforme &e)
{
    // Declared outside the try so that the handler can hide the window, whichever one was used.
    charts::ForecastWindow *ventana = d->piezas.ventanaProgreso;
    try {
        std::unique_ptr<businessplan::CDatos> nuevo
            = d->piezas.crearCalculo ? d->piezas.crearCalculo() : nullptr;
        // Covers both a missing factory and a factory that returned nothing.
        if (!nuevo)
            throw std::runtime_error("No se puede preparar el cálculo del plan.");
        // The previous run's object is destroyed here, before it is known whether the new run will
        // succeed.
        d->datos = std::move(nuevo);
        businessplan::CDatos &datos = *d->datos;
        if (!ventana)
            ventana = &charts::ForecastWindowWidget::instance();
        // Lives outside the inner block, so that the guard has been released by the time the
        // result is returned.
        bool hecho = false;
        {
            // One plan run at a time; its boxes show once, when it ends.
            businessplan::RunGuard guarda(datos);
            // Another run is in progress: leaves before the progress window is touched, since that
            // run may be using it.
            if (!guarda.acquired())
                return false;
            ventana->setProgressPosition(0);
            ventana->setProgressMaximum(2);
            ventana->setProgressPosition(0);
            ventana->show();
            ventana->Informacion(QStringLiteral("Calculando Variables"));
            // The plan's statements, built once per run.
            ventana->Informacion(QStringLiteral("Cargando Datos..."));
            // The data must be loaded before CalcularVariables, which works on the same object.
            datos.CargarDatos(e.modelo(u"idano").toLongLong(), false);
            businessplan::ProgresoVentana progreso(*ventana);
            hecho = datos.CalcularVariables(&progreso);
            ventana->setProgressPosition(2);
            // Hidden while the guard is still held, so the progress window is gone when the guard
            // ends and the collected boxes appear.
            ventana->hide();
        }
        return hecho;
    } catch (...) {
        // Still null if the failure came before a window was chosen. The inner try keeps a failure
        // to hide it from replacing the error reported below.
        if (ventana) {
            try {
                ventana->hide();
            } catch (...) { }
        }
        workspace::mostrarFalloCamino(QStringLiteral("CalcularVariablesPlan"));
        return false;
    }
}

// Catches and shows its own failures, so the caller learns nothing of them from a return value.
void CaminoMerovane::GenerarTextoAnalisis(EspacioInforme &e, const workspace::DefinicionInforme &definicion)
{
    try {
        InformeCamino *informe = e.Analisis();
        if (!informe)
            return;
        const workspace::PasoTexto paso = workspace::prepararPasoTexto(e, *informe, definicion, 0);
        workspace::AnadirTexto(informe, 0, -2);
        // Each run creates a new CDatos, so the routine has to be pointed at the current one
        // before it is used.
        d->rutina.setDatos(d->datos.get());
        // This road's rules, for this text step only.
        workspace::CorvaneModule::GenerarTextoInforme(paso.argumentos, d->rutina);
    } catch (...) {
        workspace::mostrarFalloCamino(QStringLiteral("GenerarAnalisis"));
    }
}

void CaminoMerovane::ponerDescripciones(EspacioInforme &e)
{
    InformeCamino *informe = e.Analisis();
    if (!informe)
        return;
    // The position in this array is also the value of tipo in the table: 0 for the project, 1 for
    // the product.
    static const QString marcas[] = { QStringLiteral("@descripcionproyecto@"),
                                      QStringLiteral("@descripcionproducto@") };
    for (int tipo = 0; tipo < 2; ++tipo) {
        // Each kind read on its own: a missing one leaves the other alone.
        QString error;
        // If a model has several rows of one kind, the one with the lowest key is used.
        const std::optional<QVariant> descripcion = workspace::sql::primerValor(
            e.conexion().ConexionPersistente(),
            QStringLiteral("SELECT descripcion FROM mobe_descripciones WHERE idano = ? AND tipo = ? "
                           "ORDER BY idmobe_descripciones"),
            { e.modelo(u"idano").toLongLong(), tipo }, &error);
        // Not caught here: the exception goes up to ComponerInformePlanNegocio, which shows it and
        // hides the panel.
        if (!descripcion)
            throw std::runtime_error(error.toStdString());
        if (descripcion->isValid())
            informe->incluirTextoRicoDelUsuario(marcas[tipo], textoCampo(*descripcion));
        // Any occurrence left (the kind has no row) goes.
        informe->ReemplazarTexto(marcas[tipo], QString());
    }
}

void CaminoMerovane::ponerPuntoMuerto(EspacioInforme &e)
{
    InformeCamino *informe = e.Analisis();
    if (!informe)
        return;
    informe->limpiarVD();
    // Year 1 of the plan (the opening balance sheet has no profit and loss);
    // without the chart its placeholder goes.
    if (workspace::IncluirPuntoMuerto(e, &hayFilaDelPlan, 4))
        informe->InsertarFotografia(QStringLiteral("@graficopuntomuerto@"),
                                    common::breakEvenPicturePath(e.contexto().programa(), 1), 50, 50);
    else
        informe->ReemplazarTexto(QStringLiteral("@graficopuntomuerto@"), QString());
}

// The order matters: tables, descriptions, chart and names replace their placeholders first, then
// the merge calls run, then the pictures go in, and the user's texts and the finishing call come
// last.
void CaminoMerovane::ComponerInformePlanNegocio(EspacioInforme &e)
{
    try {
        InformeCamino *informe = e.Analisis();
        if (!informe)
            return;
        const qint64 idano = e.modelo(u"idano").toLongLong();
        const QString periodo = e.TextoPeriodoModelo();

        // Adapts the report window to the interface the table builder works with, so the builder
        // needn't know this window class.
        VentanaTablasCamino ventana(*informe);
        RellenarTablasInforme(ventana, idano,
                              EntradasTablas { e.conexion(), *common::messages(),
                                               e.contexto().programa().SimboloMoneda() });
        ponerDescripciones(e);
        ponerPuntoMuerto(e);
        const QVariant trimestre = e.modelo(u"trimestre");
        // The title is worked out in any case but set only for a stored quarter: a Null would
        // convert to 0 and read "trimestre inicial".
        if (const std::optional<QString> titulo
            = tituloPeriodoPlan(trimestre.toInt(), anoModelo(e), periodo);
            titulo && !common::isNullValue(trimestre) && trimestre.isValid())
            informe->setTituloPeriodo(*titulo);
        {
            // The plan row's names, typed by the user: never read as a template.
            QSqlQuery q(e.conexion().ConexionPersistente());
            q.setForwardOnly(true);
            if (!q.prepare(QStringLiteral("SELECT empresavalorada, empresavaloradora FROM mobe_datos "
                                          "WHERE idano = ?")))
                throw std::runtime_error(q.lastError().text().toStdString());
            q.addBindValue(idano);
            if (!q.exec())
                throw std::runtime_error(q.lastError().text().toStdString());
            // Without a plan row the two names are simply not replaced at this point.
            if (q.next()) {
                informe->reemplazarConTextoDelUsuario(QStringLiteral("@empresavalorada@"), textoCampo(q.value(0)));
                informe->reemplazarConTextoDelUsuario(QStringLiteral("@empresavaloradora@"),
                                                      textoCampo(q.value(1)));
            }
        }
        // This name comes from the company's row; the two above are stored with the plan and may
        // differ from it.
        informe->reemplazarConTextoDelUsuario(QStringLiteral("@empresa@"), textoCampo(e.empresa(u"nombre")));
        informe->CombinarVariasTablas(true);
        informe->Combinar_Click(true);
        // The method has already shown its failure and hidden the panel, so there is nothing left
        // to do but stop.
        if (!InsertarGraficosInforme(e))
            return;
        informe->setIncluirGraficosEvolucion(e.IncluirGraficosEvolucion());
        // Comes after the merge calls and the pictures, so those steps work on the text without
        // the user's own words in it.
        informe->ponerTextosDelUsuario();
        informe->Combinar_Finalizado(true);
        procesarEventos();
        informe->setZoom(100);
        procesarEventos();
        informe->maximizar();
        procesarEventos();
    } catch (...) {
        // The document stays as far as it got; the panel goes so that the
        // window can be closed.
        workspace::mostrarFalloCamino(QStringLiteral("ComponerInformePlanNegocio"));
        // The handler leaves the window open, unlike the first half, so the user keeps what has
        // been composed.
        ocultarPanel(e);
    }
}

// Has its own handler so that a failure is shown under this step's name; false tells the caller to
// leave out the finishing steps.
bool CaminoMerovane::InsertarGraficosInforme(EspacioInforme &e)
{
    InformeCamino *informe = e.Analisis();
    if (!informe)
        return false;
    const common::OMiPrograma &programa = e.contexto().programa();
    try {
        // Pictures are inserted one by one, and a failure leaves those already placed in the
        // document.
        for (const Imagen &imagen : imagenesInforme(programa.LocalPath, programa.LocalPath_UAC))
            informe->InsertarFotografia(imagen.marca, imagen.fichero, 100, 100);
        return true;
    } catch (...) {
        workspace::mostrarFalloCamino(QStringLiteral("InsertarGraficosInforme"));
        ocultarPanel(e);
        return false;
    }
}

} // namespace informenegocio
