// Step 5 of the wizard: the plan run with the scorecard chart, and the
// preliminary report for the entrepreneur.
#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/imagenesplan.h"
#include "businessplan/calc/runguard.h"
#include "businessplan/charts/graficosplan.h"
#include "businessplan/entry/cajasplan.h"
#include "businessplan/entry/ejecucionplan.h"
#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/textoscmi.h"
#include "businessplan/entry/widgets/introducirdatosfrm1_p.h"
#include "charts/widgets/forecastwindowwidget.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "common/widgets/numberbox.h"
#include "common/xel.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/widgets/erroresfrm.h"
#include "report/documentotexto.h"
#include "report/editortexto.h"
#include "workspace/textoinforme.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

namespace businessplan {

namespace {

constexpr QStringView TextoSinPresupuesto
    = u"No existe inversión en activos fijos y circulantes. Revise los datos introducidos en el Paso 2 "
      u"(Presupuesto de Inversión). No se puede continuar con los cálculos hasta que no estén definidos "
      u"los datos de este paso.";
constexpr QStringView PreguntaInforme = u"¿Desea imprimir ahora el informe preliminar para el emprendedor?";
constexpr QStringView TextoErroresDatos
    = u"No se puede generar el 'Informe para el emprendedor' debido a que "
      u"existen errores en la introducción de datos";

constexpr QStringView Cabecera = u"\\datoslocales\\mask\\cabeza";
constexpr QStringView Portada = u"\\DatosLocales\\mask\\gra\\preliminar.png";
constexpr QStringView Portada2 = u"\\DatosLocales\\mask\\gra\\proyecciones.png";
// 1.5 cm.
constexpr double MargenDerecho = 850.5;

charts::ForecastWindowWidget &ventanaGraficos()
{
    return charts::ForecastWindowWidget::instance();
}

void mostrar(common::MessageService &mensajes, QStringView texto, common::MessageIcon icono)
{
    common::MessageRequest r;
    r.icon = icono;
    r.text = texto.toString();
    mensajes.message(r);
}

// A load that failed has shown its message: the run ends without another.
struct CargaFallida
{
};

QString textoCampo(const QVariant &valor)
{
    return common::isMissingValue(valor) ? QString() : valor.toString();
}

} // namespace

// The members that refer to the anchor go before it.
IntroducirDatosFRM1::Datos::~Datos()
{
    informe.reset();
    calculo.reset();
    graficos.reset();
    calculoPlan.reset();
}

void IntroducirDatosFRM1::seleccionarPaso(int index)
{
    d->pasos->setCurrentIndex(index);
}

void IntroducirDatosFRM1::setCreadorInforme(CreadorInformePlan creador)
{
    d->creadorInforme = std::move(creador);
}

InformePlan *IntroducirDatosFRM1::informe() const
{
    return d->informe.get();
}

// A fresh calculation object of a plan run: the opener's databases, store,
// fill and charts, its messages and data checks through the anchor's.
std::unique_ptr<CDatos> IntroducirDatosFRM1::Datos::calculoDelPlan()
{
    if (!calculoPlan)
        calculoPlan = nuevoCalculo();
    const CDatos::Entradas &b = calculoPlan->entradas();
    return std::make_unique<CDatos>(CDatos::Entradas {
        b.programa, calculoPlan->mensajes(), calculoPlan->hallazgos(), b.carpetaInstalacion, b.carpetaUsuario,
        b.relleno, b.variables, b.graficos, b.simboloMoneda });
}

// One pass: the plan row written once and read again, the funding and the
// statements (a fresh object kept by the window), the plan loaded once more.
void IntroducirDatosFRM1::Datos::pasadaPlan()
{
    charts::ForecastWindowWidget &ventana = ventanaGraficos();
    ventana.setProgressPosition(0);
    ventana.show();
    common::Xel::ProcesarEventos();
    // A box still being edited gives its value to the row first.
    if (auto *caja = qobject_cast<common::NumberBox *>(q->focusWidget()))
        caja->commitText();
    ceroSiVacia(q->focusWidget());
    entrada->guardarDatos();
    common::Xel::ProcesarEventos();
    data::Recordset &datos = entrada->datos();
    if (!datos.requery())
        throw common::VbError::providerError(datos.lastErrorText());
    ProgresoVentana progreso(ventana);
    std::unique_ptr<CDatos> fresco = CalcularPresupuestoInversion_Totales_cmd(
        *entrada, [this] { return calculoDelPlan(); }, &progreso);
    // A refused funding has told why: no plan is computed or rated.
    if (!fresco)
        throw CargaFallida {};
    calculo = std::move(fresco);
    if (!calculo->CargarDatos(entrada->idano(), false))
        throw CargaFallida {};
}

void IntroducirDatosFRM1::Datos::mostrarCuadroMando()
{
    charts::ForecastWindowWidget &ventana = ventanaGraficos();
    ventana.Informacion(QStringLiteral("Creando Gráficos"));
    if (!graficos)
        graficos = std::make_shared<GraficosPlan>(ventana);
    graficos->Garfico_CMIValoracion(*calculo, ventana.viewer(), nullptr);
    ventana.setProgressPosition(2);
    // The picture of this run: the chart drops the last one first.
    const QString bmp = QDir(carpetaVistaPrevia(calculo->entradas().carpetaUsuario))
                            .filePath(ImagenCuadroMandoBmp.toString());
    image8->clear();
    if (QFile::exists(bmp))
        image8->setPixmap(QPixmap(bmp));
}

// Steps 2 to 8 of the run under the program's guard, which the funding runs
// inside it do not take again. False when the run was refused or failed
// (its message shown): nothing more is asked.
bool IntroducirDatosFRM1::Datos::ejecutarPlan()
{
    common::MessageService &mensajes = entrada->entradas().mensajes;
    if (!calculoPlan)
        calculoPlan = nuevoCalculo();
    bool hecho = false;
    const bool activa = q->isActiveWindow();
    {
        RunGuard guarda(*calculoPlan);
        if (!guarda.acquired())
            return false;
        planEnCurso = true;
        ponerEnCurso(true);
        charts::ForecastWindowWidget &ventana = ventanaGraficos();
        try {
            image8->clear();
            informeCliente->setEnabled(false);
            ventana.setProgressPosition(0);
            ventana.setProgressMaximum(2);
            for (int pasada = 0; pasada < 2; ++pasada)
                pasadaPlan();
            mostrarCuadroMando();
            ventana.hide();
            common::Xel::ProcesarEventos();
            informeCliente->setEnabled(true);
            hecho = true;
        } catch (const CargaFallida &) {
            ventana.hide();
        } catch (...) {
            ventana.hide();
            common::showErrorWithPrefix(mensajes, u"Error en CalcularGrafico_Click: ",
                                        common::currentErrorDescription());
        }
        planEnCurso = false;
    }
    ponerEnCurso(RunGuard::held());
    // The forecast window took the keyboard while it showed: it comes back
    // here, as after a dialog.
    if (activa && q->isVisible() && !q->isActiveWindow())
        q->activateWindow();
    return hecho;
}

void IntroducirDatosFRM1::CalcularGrafico_Click()
{
    common::MessageService &mensajes = d->entrada->entradas().mensajes;
    // No run over a box that shows a value it could not take.
    if (!d->cajasAceptadas(this))
        return;
    data::Recordset &presupuesto = d->entrada->presupuestoActivoFijo();
    if (d->entrada->entradas().programa.EsTablaVacia(presupuesto)) {
        // A chart of an earlier run stands for no plan that can be computed.
        d->graficoAnticuado();
        mostrar(mensajes, TextoSinPresupuesto, common::MessageIcon::Exclamation);
        return;
    }
    // A figure the run needs that the row lacks (an earlier version stored
    // an emptied box so) is named here, not left to stop the run: the
    // focused box first gives the row what the run would take from it.
    d->ceroSiVacia(focusWidget());
    data::Recordset &fila = d->entrada->datos();
    const QString falta = fila.hasCurrentRow()
        ? datoQueFalta([&fila](const QString &columna) { return fila.value(columna); })
        : QString();
    if (!falta.isEmpty()) {
        d->graficoAnticuado();
        mostrar(mensajes,
                QStringLiteral("Falta %1. Escriba una cifra, aunque sea 0, y vuelva a calcular.").arg(falta),
                common::MessageIcon::Exclamation);
        return;
    }
    if (!d->ejecutarPlan())
        return;
    // The data check's window, open with what the run found, offers the
    // same choice (Continuar composes the report): the question does not
    // open over it, and with errors the report waits for that window.
    if (data::ErroresFRM::hayInstancia()) {
        data::ErroresFRM *abierta = data::ErroresFRM::instancia();
        if (abierta && abierta->isVisible() && !abierta->descargando()) {
            try {
                data::ErroresFRM &errores = d->tomarErrores();
                errores.HabilitarBotones();
                if (errores.HayError())
                    d->informeCliente->setEnabled(false);
            } catch (...) {
                common::showErrorWithPrefix(mensajes, u"Error en CalcularGrafico_Click: ",
                                            common::currentErrorDescription());
            }
            return;
        }
    }
    common::MessageRequest pregunta;
    pregunta.icon = common::MessageIcon::Question;
    pregunta.buttons = common::MessageButtons::YesNo;
    pregunta.text = PreguntaInforme.toString();
    if (mensajes.message(pregunta) == common::MessageAnswer::Yes) {
        InformeCliente_Click();
        return;
    }
    try {
        data::ErroresFRM &errores = d->tomarErrores();
        errores.HabilitarBotones();
        if (errores.HayError()) {
            mostrar(mensajes, TextoErroresDatos, common::MessageIcon::Exclamation);
            d->informeCliente->setEnabled(false);
        }
    } catch (...) {
        common::showErrorWithPrefix(mensajes, u"Error en CalcularGrafico_Click: ",
                                    common::currentErrorDescription());
    }
}

data::ErroresFRM &IntroducirDatosFRM1::Datos::tomarErrores()
{
    data::ErroresFRM *e = data::ErroresFRM::instancia();
    if (!e)
        throw common::VbError::objectNotSet();
    if (e != errores) {
        errores = e;
        QObject::connect(e, &data::ErroresFRM::Continuar, q, &IntroducirDatosFRM1::Errores_Continuar,
                         Qt::UniqueConnection);
        QObject::connect(e, &data::ErroresFRM::SaliryRevisar, q, &IntroducirDatosFRM1::Errores_SaliryRevisar,
                         Qt::UniqueConnection);
        QObject::connect(e, &data::ErroresFRM::descargado, q, &IntroducirDatosFRM1::Errores_descargado,
                         Qt::UniqueConnection);
    }
    return *e;
}

void IntroducirDatosFRM1::InformeCliente_Click()
{
    common::MessageService &mensajes = d->entrada->entradas().mensajes;
    try {
        data::ErroresFRM &errores = d->tomarErrores();
        if (!d->calculo)
            throw common::VbError::objectNotSet();
        // The variables are a calculation of their own: one at a time.
        bool calculadas = false;
        {
            RunGuard guarda(*d->calculo);
            if (!guarda.acquired())
                return;
            d->ponerEnCurso(true);
            calculadas = d->calculo->CalcularVariables(nullptr);
        }
        d->ponerEnCurso(RunGuard::held());
        ventanaGraficos().hide();
        // Its message was shown.
        if (!calculadas)
            return;
        errores.HabilitarBotones();
        if (!errores.HayError())
            GenerarInformeEmprendedor();
    } catch (...) {
        common::showErrorWithPrefix(mensajes, u"Error en InformeCliente_Click: ",
                                    common::currentErrorDescription(), common::MessageIcon::Exclamation);
    }
}

void IntroducirDatosFRM1::Errores_Continuar()
{
    if (!d->errores)
        return;
    try {
        d->errores->Unload();
        GenerarInformeEmprendedor();
    } catch (...) {
        common::showError(d->entrada->entradas().mensajes, u"Errores_Continuar",
                          common::currentErrorDescription());
    }
}

void IntroducirDatosFRM1::Errores_descargado()
{
    if (d->errores)
        QObject::disconnect(d->errores.data(), nullptr, this, nullptr);
    d->errores = nullptr;
}

void IntroducirDatosFRM1::Errores_SaliryRevisar()
{
    // The list closes itself; the user corrects the data here.
}

void IntroducirDatosFRM1::AñadirTextoInicial()
{
    common::MessageService &mensajes = d->entrada->entradas().mensajes;
    InformePlan *informe = d->informe.get();
    businessplan::AñadirTextoInicial(
        [&](qint32 grupo, qint32 epigrafe) { workspace::AnadirTexto(informe, grupo, epigrafe, &mensajes); });
}

void IntroducirDatosFRM1::SeleccionarTextosCMI()
{
    common::MessageService &mensajes = d->entrada->entradas().mensajes;
    common::ReportVariableStore *variables = d->calculo ? d->calculo->entradas().variables : nullptr;
    if (!variables) {
        mensajes.beep();
        return;
    }
    InformePlan *informe = d->informe.get();
    businessplan::SeleccionarTextosCMI(
        *variables, *d->calculo,
        [&](qint32 grupo, qint32 epigrafe) { workspace::AnadirTexto(informe, grupo, epigrafe, &mensajes); },
        mensajes);
}

void IntroducirDatosFRM1::GenerarInformeEmprendedor()
{
    if (!d->calculo)
        throw common::VbError::objectNotSet();
    if (!d->informe || !d->informe->abierta())
        d->informe = d->creadorInforme ? d->creadorInforme(this) : crearInformePlan(this);
    InformePlan *informe = d->informe.get();
    if (!informe)
        throw common::VbError::objectNotSet();
    const QString &instalacion = d->instalacion;
    const QDir vistaPrevia(carpetaVistaPrevia(d->calculo->entradas().carpetaUsuario));

    informe->cargarCabecera(rutaImagenPlan(instalacion, Cabecera));
    informe->setMargenDerecho(MargenDerecho);
    informe->setTipoActividad(1);
    informe->mostrarPanel();
    informe->mostrar(this);
    common::Xel::ProcesarEventos();
    AñadirTextoInicial();
    SeleccionarTextosCMI();
    informe->CombinarVariasTablas(true);
    informe->Combinar_Click(true);
    common::Xel::ProcesarEventos();
    informe->InsertarFotografia(QStringLiteral("@grafico_cmi@"),
                                vistaPrevia.filePath(ImagenCuadroMandoPng.toString()), 100, 100);
    informe->InsertarFotografia(QStringLiteral("@portada@"), rutaImagenPlan(instalacion, Portada), 100, 100);
    informe->InsertarFotografia(QStringLiteral("@portada2@"), rutaImagenPlan(instalacion, Portada2), 100,
                                100);
    data::Recordset &datos = d->entrada->datos();
    informe->reemplazar(QStringLiteral("@empresavalorada@"), textoCampo(datos.value(u"EmpresaValorada")));
    informe->reemplazar(QStringLiteral("@empresavaloradora@"), textoCampo(datos.value(u"empresavaloradora")));
    common::Xel::ProcesarEventos();
    informe->setZoom(100);
    common::Xel::ProcesarEventos();
    informe->Combinar_Finalizado(true);
    common::Xel::ProcesarEventos();
    informe->maximizar();
    ventanaGraficos().hide();
}

} // namespace businessplan
