#include "strategic/report/widgets/caminohalvex.h"

#include "charts/chart.h"
#include "charts/widgets/forecastwindowwidget.h"
#include "common/errortrap.h"
#include "common/findings.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/reportvariables.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/widgets/erroresfrm.h"
#include "report/editortexto.h"
#include "strategic/engine/runguard.h"
#include "strategic/ui/entradaestados.h"
#include "strategic/ui/pantallacalculo.h"
#include "strategic/ui/widgets/calculando.h"
#include "strategic/ui/widgets/graficosescenarios.h"
#include "strategic/ui/widgets/pasograficos.h"
#include "workspace/periodomodelo.h"
#include "workspace/sqlcomun.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace informeplan {

using workspace::anoModelo;
using workspace::textoCampo;

namespace {

void procesarEventos()
{
    QCoreApplication::processEvents();
}

} // namespace

struct CaminoHalvex::Datos
{
    Piezas piezas;
    Corvane2008 rutina;
    // The entry of the last run: it owns the CDatos the completion reads.
    std::unique_ptr<strategic::EntradaEstados> entrada;
    std::unique_ptr<strategic::PantallaCalculo> pantalla;
    std::unique_ptr<strategic::PasoGraficos> pasoGraficos;
};

CaminoHalvex::CaminoHalvex()
    : CaminoHalvex(Piezas {})
{ }

CaminoHalvex::CaminoHalvex(Piezas piezas)
    : d(std::make_unique<Datos>())
{
    d->piezas = std::move(piezas);
    // The real pieces where the caller gave none: the program's context.
    if (!d->piezas.crearEntrada)
        d->piezas.crearEntrada = &strategic::EntradaEstados::delPrograma;
    if (!d->piezas.crearPantalla) {
        // A window of its own: the road, not the workspace, owns it.
        d->piezas.crearPantalla = [](QWidget *) -> std::unique_ptr<strategic::PantallaCalculo> {
            auto pantalla = std::make_unique<strategic::Calculando>();
            pantalla->CargarFondo(common::ProgramContext::current().programa().LocalPath);
            return pantalla;
        };
    }
    if (!d->piezas.crearPasoGraficos) {
        d->piezas.crearPasoGraficos = [](QWidget *) -> std::unique_ptr<strategic::PasoGraficos> {
            common::ProgramContext &contexto = common::ProgramContext::current();
            if (!contexto.variablesInformes)
                return nullptr;
            const common::OMiPrograma &programa = contexto.programa();
            return std::make_unique<strategic::PasoGraficosEscenarios>(
                strategic::PasoGraficosEscenarios::Entradas { charts::ForecastWindowWidget::instance(),
                                                              *contexto.variablesInformes, programa.LocalPath,
                                                              programa.LocalPath_UAC });
        };
    }
}

CaminoHalvex::~CaminoHalvex()
{
    // The entry forgets the pieces before they go.
    if (d->entrada) {
        d->entrada->setPantallaCalculo(nullptr);
        d->entrada->setPasoGraficos(nullptr);
    }
}

Corvane2008 &CaminoHalvex::rutina()
{
    return d->rutina;
}

QList<CaminoHalvex::Imagen> CaminoHalvex::imagenesInforme(const QString &carpetaInstalacion,
                                                          const QString &carpetaUsuario)
{
    const auto portada = [&](const char *fichero) {
        return Imagen { QString(),
                        common::findInstalledFile(carpetaInstalacion,
                                                  QStringLiteral("datoslocales/mask/gra/")
                                                      + QLatin1String(fichero)),
                        100 };
    };
    const auto grafico = [&](const char *fichero) {
        return Imagen {
            QString(),
            common::findInstalledFile(carpetaUsuario, QStringLiteral("preview/") + QLatin1String(fichero)), 60
        };
    };
    const auto con = [](const char *marca, Imagen imagen) {
        imagen.marca = QLatin1String(marca);
        return imagen;
    };
    return {
        con("@portada@", portada("titulo.png")),
        con("@portada2@", portada("proyecciones.png")),
        con("@anexo1@", portada("anexo1.png")),
        con("@GRAFICO_BAII@", grafico("Resultado_Explotacion_1_dc.png")),
        con("@GRAFICO_BN@", grafico("Beneficio_Neto_1_dc.png")),
        con("@GRAFICO_SOLVENCIA@", grafico("grafico_solvencia_1_dc.png")),
        con("@grafico_incn@", grafico("Importe_Neto_1_dc.png")),
        con("@GRAFICO_RF@", grafico("Rentabilidad_Financiera_1_dc.png")),
        con("@GRAFICO_CAPITALIZACION@", grafico("Grafico_Posibilidad_Quiebra_1_dc.png")),
        con("@GRAFICO_GASTOS_EXPLOTACION@", grafico("Gastos_explotacion_1_dc.png")),
        con("@GRAFICO_RTO_FINANCIERO@", grafico("Resultado_financiero_1_dc.png")),
    };
}

bool CaminoHalvex::generar(workspace::EspacioInforme &espacio, const workspace::DefinicionInforme &definicion)
{
    return IniciarInformePlanEstrategico(espacio, definicion);
}

QString CaminoHalvex::nombrePdf(workspace::EspacioInforme &e)
{
    // Without the blank the shared name puts before ".pdf": no reader needs it.
    QString nombre = workspace::NombrePdfInforme(textoCampo(e.empresa(u"nombre")), e.modelo(u"trimestre"),
                                                 anoModelo(e), false);
    if (nombre.endsWith(QLatin1String(" .pdf")))
        nombre.remove(nombre.size() - 5, 1);
    return nombre;
}

bool CaminoHalvex::IniciarInformePlanEstrategico(workspace::EspacioInforme &e,
                                                 const workspace::DefinicionInforme &definicion)
{
    try {
        common::ProgramContext &contexto = e.contexto();
        const common::OMiPrograma &programa = contexto.programa();
        // The fresh report window (the workspace unloaded the previous one
        // and made its checks), the company's name set on it, its panel up.
        workspace::InformeCamino *informe = e.abrirInforme();
        if (!informe)
            throw std::runtime_error("No se puede abrir la ventana del informe.");
        informe->mostrarPanel(true);
        informe->cargarCabecera(
            common::findInstalledFile(programa.LocalPath, QStringLiteral("datoslocales/mask/cabeza")));
        informe->setMargenes(MargenIzquierdo, MargenOtros, MargenOtros);
        informe->setMargenInferior(MargenOtros);
        const QVariant actividad = e.empresa(u"tipoactividad");
        informe->setTipoActividad(textoCampo(actividad).isEmpty() ? 1 : actividad.toInt());
        informe->mostrarPanel(true);
        procesarEventos();
        if (contexto.variablesInformes)
            contexto.variablesInformes->MostrarVariablesNoEncontradas = true;

        const bool calculado = CalcularPlanEstrategico(e, &Tdatos);
        // The charts are drawn: the masks they were drawn over are not kept
        // while the report reads its own pictures (the next run reads them
        // ahead again).
        charts::forgetPicturesRead();
        if (!calculado) {
            // A refused run: the report window goes, the list is not shown.
            workspace::cerrarInformeCamino(e);
            return false;
        }
        GenerarTextoAnalisis(e, definicion);
        if (data::ErroresFRM::hayInstancia())
            data::ErroresFRM::instancia()->HabilitarBotones();
        return true;
    } catch (...) {
        workspace::mostrarFalloCamino(QStringLiteral("IniciarInformePlanEstrategico"));
        workspace::cerrarInformeCamino(e);
        return false;
    }
}

bool CaminoHalvex::CalcularPlanEstrategico(workspace::EspacioInforme &e, strategic::CDatos **datos)
{
    try {
        if (datos)
            *datos = nullptr;
        // Another run (the statements window's) holds the engine: the kept
        // entry is left alone, or its save would write over this model.
        if (strategic::RunGuard::held()) {
            common::msgBox(QStringLiteral("Ya hay un cálculo en curso. Espere a que termine."),
                           common::vbExclamation);
            return false;
        }
        if (!d->entrada) {
            d->entrada = d->piezas.crearEntrada();
            if (!d->entrada)
                throw std::runtime_error("No se puede preparar la entrada de los estados financieros.");
        }
        if (!d->pantalla)
            d->pantalla = d->piezas.crearPantalla(e.ventana());
        if (!d->pasoGraficos && d->piezas.crearPasoGraficos)
            d->pasoGraficos = d->piezas.crearPasoGraficos(e.ventana());
        else if (d->pasoGraficos) // a step made for an earlier report: its masks were let go
            strategic::GraficosEscenarios::leerMascarasAntes(e.contexto().programa().LocalPath);

        strategic::EntradaEstados &entrada = *d->entrada;
        entrada.IdanoModelo = e.modelo(u"idano").toLongLong();
        entrada.idempresa = e.modelo(u"idempresa").toLongLong();
        entrada.desde = workspace::fechaModelo(e.modelo(u"fechainicio")).value_or(QDate());
        entrada.hasta = workspace::fechaModelo(e.modelo(u"fechafinal")).value_or(QDate());
        entrada.setPantallaCalculo(d->pantalla.get());
        entrada.setPasoGraficos(d->pasoGraficos.get());
        entrada.setHallazgos(common::findings());
        // The pieces are the road's: the entry forgets them however the run ends.
        struct Soltar
        {
            strategic::EntradaEstados &entrada;
            ~Soltar()
            {
                entrada.setPantallaCalculo(nullptr);
                entrada.setPasoGraficos(nullptr);
                entrada.setHallazgos(nullptr);
            }
        } soltar { entrada };
        if (!entrada.cargarRejilla())
            return false;
        entrada.Confirmar_Click();
        // Nothing is typed on the road: the closing save asks nothing, and a
        // failed run (its own save included) has said why already.
        return entrada.Calcular(false, datos) && entrada.GuardarDatos();
    } catch (...) {
        workspace::mostrarFalloCamino(QStringLiteral("CalcularPlanEstrategico"));
        workspace::cerrarInformeCamino(e);
        if (datos)
            *datos = nullptr;
        return false;
    }
}

void CaminoHalvex::IncluirTextoInicial(workspace::EspacioInforme &e)
{
    workspace::AnadirTexto(e.Analisis(), 0, -2);
}

void CaminoHalvex::GenerarTextoAnalisis(workspace::EspacioInforme &e,
                                        const workspace::DefinicionInforme &definicion)
{
    try {
        workspace::InformeCamino *informe = e.Analisis();
        if (!informe)
            return;
        const workspace::PasoTexto paso = workspace::prepararPasoTexto(e, *informe, definicion, 1);
        IncluirTextoInicial(e);
        d->rutina.setDatos(Tdatos);
        // This road's rules, for this text step only.
        workspace::CorvaneModule::GenerarTextoInforme(paso.argumentos, d->rutina);
    } catch (...) {
        workspace::mostrarFalloCamino(QStringLiteral("GenerarAnalisis"));
    }
}

void CaminoHalvex::ComponerInformePlanEstrategico(workspace::EspacioInforme &e)
{
    try {
        workspace::InformeCamino *informe = e.Analisis();
        if (!informe)
            return;
        const common::OMiPrograma &programa = e.contexto().programa();
        const QList<Imagen> imagenes = imagenesInforme(programa.LocalPath, programa.LocalPath_UAC);
        // The pictures are read while the tables are filled and merged.
        if (auto *editor = dynamic_cast<report::EditorTexto *>(informe->Texto())) {
            QStringList ficheros;
            for (const Imagen &imagen : imagenes)
                ficheros << imagen.fichero;
            editor->precargarImagenes(ficheros);
        }
        Corvane2008::RellenarTablaOperacionesContinuadas(informe->Texto(), Tdatos);
        {
            // The plan row of the model; none leaves the placeholder alone.
            QString error;
            const std::optional<QVariant> valoradora = workspace::sql::primerValor(
                e.conexion().ConexionPersistente(),
                QStringLiteral("SELECT empresavaloradora FROM mobe_datos WHERE idano = ?"),
                { e.modelo(u"idano").toLongLong() }, &error);
            if (!valoradora)
                throw std::runtime_error(error.toStdString());
            if (valoradora->isValid())
                informe->reemplazarConTextoDelUsuario(QStringLiteral("@empresavaloradora@"),
                                                      textoCampo(*valoradora));
        }
        informe->reemplazarConTextoDelUsuario(QStringLiteral("@nombre_empresa@"),
                                              textoCampo(e.empresa(u"nombre")));
        informe->setIncluirGraficosEvolucion(e.IncluirGraficosEvolucion());
        informe->CombinarVariasTablas(true);
        informe->Combinar_Click(true);
        informe->QuitarCerosEnTablasDinamicas();
        for (const Imagen &imagen : imagenes) {
            informe->InsertarFotografia(imagen.marca, imagen.fichero, imagen.escala, imagen.escala);
            procesarEventos();
        }
        informe->ponerTextosDelUsuario();
        informe->Combinar_Finalizado(true);
    } catch (...) {
        // The document stays as far as it got; the panel goes so that the
        // window can be closed.
        workspace::mostrarFalloCamino(QStringLiteral("ComponerInformePlanEstrategico"));
        try {
            if (workspace::InformeCamino *informe = e.Analisis())
                informe->mostrarPanel(false);
        } catch (...) { }
    }
}

} // namespace informeplan
