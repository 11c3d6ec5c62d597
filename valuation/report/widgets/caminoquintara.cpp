/*
 * Makes a valuation report in two stages that the caller runs in order. generar opens the report
 * window, hands the selected model to the installed valuation executor, has it valued and writes
 * the report text; terminar then runs CompletarInforme, which fills or clears the placeholders,
 * merges the document and puts in the pictures. The stages share the three company names kept by
 * generar and the report variables the valuation has stored, so finishing needs a valuation before
 * it. The working-capital chart takes a shorter path through the same model building, without a
 * report.
 */
#include "valuation/report/widgets/caminoquintara.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/reportvariables.h"
#include "common/texteditor.h"
#include "common/variants.h"
#include "common/widgets/esperar.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "workspace/periodomodelo.h"
#include "workspace/textoinforme.h"
#include "workspace/widgets/puntomuertoinforme.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>

#include <utility>

namespace informevaloracion {

using workspace::anoModelo;
namespace CorvaneModule = workspace::CorvaneModule;
using workspace::EjecutorValoracion;
using workspace::InformeCamino;
using workspace::textoCampo;

namespace {

// Runs the events waiting in the queue, so that windows repaint between the long steps, which run
// on this same thread. Handlers of other events can run inside this call too, so a caller should
// not count on the interface being unchanged after it.
void procesarEventos()
{
    QCoreApplication::processEvents();
}

// The per-year columns of the report's tables, "#n#" to "#n+4#".
constexpr int ColumnasPorAno = 5;
// Only the first half of each placeholder: the year suffix from sufijoAno is appended to get the
// full one, as in "@flte_nof@#n+1#". CompletarInforme empties these series for years without
// history, so a new per-year series in the report needs its entry here or its unused placeholders
// are not emptied. The spelling has to be that of the report's text.
const char *const SeriesPorAno[] = {
    "@ano_flte@",
    "@flte_resultadoneto@",
    "@flte_dotamortizacion@",
    "@flte_nof@",
    "@flte_intereses@",
    "@flte_variacionactivosfijos@",
    "@flte_anuales@",
    "@ano_flte_proyectado@",
    "@flte_resultadoneto_estimado@",
    "@flte_dotamortizacion_estimada@",
    "@flte_nof_estimado@",
    "@flte_intereses_estimado@",
    "@flte_variacionactivosfijos_estimado@",
    "@flte_anuales_estimados@",
    "@lim_inferior_flte_proyectado@",
    "@lim_superior_flte_proyactado@",
};

// The first year has no number in its suffix: 0 gives "#n#", while 1 to 4 give "#n+1#" to "#n+4#".
QString sufijoAno(int k)
{
    return k == 0 ? QStringLiteral("#n#") : QStringLiteral("#n+%1#").arg(k);
}

// A number the valuation just stored in the report variables; none when the
// store or the row is missing.
std::optional<double> variableValorada(common::ProgramContext &contexto, const QString &nombre)
{
    if (!contexto.variablesInformes)
        return std::nullopt;
    const std::unique_ptr<common::ReportVariableTable> tabla = contexto.variablesInformes->open(0);
    if (!tabla)
        return std::nullopt;
    const std::optional<common::ReportVariableRow> fila = tabla->find(nombre);
    if (!fila)
        return std::nullopt;
    bool ok = false;
    const double v = fila->valortexto.trimmed().isEmpty() ? fila->valor.toDouble()
                                                           : fila->valortexto.toDouble(&ok);
    return fila->valortexto.trimmed().isEmpty() || ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

// Builds the list afresh on each call and only composes paths, without drawing or opening a
// picture. InsertarGraficosValoracion walks it from first to last.
QList<QPair<QString, QString>> CaminoQuintara::graficosValoracion(const QString &carpetaInstalacion,
                                                                  const QString &carpetaUsuario)
{
    // The file name passes through QLatin1String, so it has to stay plain ASCII; an accented
    // letter in it would be misread. Placeholders are QStringLiteral and may carry accents.
    const auto vista = [&](const char *fichero) {
        return common::joinPath(carpetaUsuario, QStringLiteral("preview/") + QLatin1String(fichero));
    };
    // quintara's own copy first: its title pictures share their names with
    // halvex's covers in the common folder.
    const auto gra = [&](const char *fichero) {
        return common::findProgramFile(carpetaInstalacion, common::ProgramId::Quintara,
                                       QStringLiteral("datoslocales/mask/gra/") + QLatin1String(fichero));
    };
    // Takes the name without folder or extension: "f_wacc" looks for
    // "datoslocales/mask/gra/formulas/f_wacc.png".
    const auto formula = [&](const char *nombre) {
        return common::findProgramFile(carpetaInstalacion, common::ProgramId::Quintara,
                                       QStringLiteral("datoslocales/mask/gra/formulas/")
                                           + QLatin1String(nombre) + QStringLiteral(".png"));
    };
    // Several placeholders may share one picture, as "@f_per@" and "@f_per1@" do, because a
    // formula can appear in more than one place of the report; each place needs its own entry.
    // Case and accents of a placeholder do not always follow the file name:
    // "@grafico_histórico_prestamos@" has an accent and its file has none. Neither side can be
    // derived from the other.
    return {
        { QStringLiteral("@flte_grafico_montecarlo@"), vista("flte_grafico_montecarlo_dc.png") },
        { QStringLiteral("@flte_grafico_flte_proyectados@"), vista("flte_grafico_flte_proyectados_dc.png") },
        { QStringLiteral("@Grafico_Dotacion_Amortizacion@"), vista("Grafico_Dotacion_Amortizacion_dc.png") },
        { QStringLiteral("@grafico_evolucion_af@"), vista("grafico_evolucion_af_dc.png") },
        { QStringLiteral("@grafico_historico_%obsolescencia@"),
          vista("grafico_historico_%obsolescencia_dc.png") },
        { QStringLiteral("@Grafico_historico_flte@"), vista("Grafico_historico_flte_dc.png") },
        { QStringLiteral("@Grafico_historico_flte_dot_amortizacion@"),
          vista("Grafico_historico_flte_dot_amortizacion_dc.png") },
        { QStringLiteral("@grafico_historico_flte_nof@"), vista("grafico_historico_flte_nof_dc.png") },
        { QStringLiteral("@grafico_historico_intereses@"), vista("grafico_historico_intereses_dc.png") },
        { QStringLiteral("@grafico_histórico_prestamos@"), vista("grafico_historico_prestamos_dc.png") },
        { QStringLiteral("@Grafico_historico_var_fijo@"), vista("Grafico_historico_var_fijo_dc.png") },
        { QStringLiteral("@graficohistoricoflteresultadoneto@"),
          vista("graficohistoricoflteresultadoneto_dc.png") },
        { QStringLiteral("@grafico_historico_cc_explotacion@"), vista("cc_explotacion_dc.png") },
        { QStringLiteral("@cmi_valor_empresa@"), vista("cmivaloracion_dc.png") },
        { QStringLiteral("@Grafico_Evolucion_Per_Bolsa@"), vista("Grafico_Evolucion_Per_Bolsa_dc.png") },
        { QStringLiteral("@Grafico_Evolucion_Per_Bolsa1@"), vista("Grafico_Evolucion_Per_Bolsa_dc.png") },
        { QStringLiteral("@grafico_eficiencia_renovacionactivos@"),
          vista("grafico_eficiencia_renovacionactivos_dc.png") },
        { QStringLiteral("@titulo_anexoI@"), gra("anexo1.png") },
        { QStringLiteral("@titulo_anexoII@"), gra("anexo2.png") },
        { QStringLiteral("@titulo_resumen_ejecutivo@"), gra("titulo.png") },
        { QStringLiteral("@f_%dot_amortizacion@"), formula("f_%dot_amortizacion") },
        { QStringLiteral("@f_indice_obsolescencia@"), formula("f_indice_obsolescencia") },
        { QStringLiteral("@f_Ke@"), formula("f_Ke") },
        { QStringLiteral("@f_per@"), formula("f_per") },
        { QStringLiteral("@f_per1@"), formula("f_per") },
        { QStringLiteral("@f_per_quintara@"), formula("f_per_quintara") },
        { QStringLiteral("@f_per_quintara1@"), formula("f_per_quintara") },
        { QStringLiteral("@f_suloga@"), formula("f_suloga") },
        { QStringLiteral("@f_suloga2@"), formula("f_suloga") },
        { QStringLiteral("@f_suloga1@"), formula("f_suloga") },
        { QStringLiteral("@f_valor_actual_flujos_caja_esperados@"),
          formula("f_valor_actual_flujos_caja_esperados") },
        { QStringLiteral("@f_valor_continuacion@"), formula("f_valor_continuacion") },
        { QStringLiteral("@f_valor_continuacion1@"), formula("f_valor_continuacion") },
        { QStringLiteral("@f_valor_empresa@"), formula("f_valor_empresa") },
        { QStringLiteral("@f_valor_empresa1@"), formula("f_valor_empresa") },
        { QStringLiteral("@f_wacc@"), formula("f_wacc") },
        { QStringLiteral("@f_wacc1@"), formula("f_wacc") },
        { QStringLiteral("@f_wacc_anexo@"), formula("f_wacc_anexo") },
        { QStringLiteral("@f_flujos_caja_esperados@"), formula("f_flujos_caja_esperados") },
    };
}

// Asks the executor for its reason against the model, where an empty reason means it can be
// valued. The valuing company is passed empty here, as the report's definition is not at hand.
// With no executor installed nothing is refused at this point, but generar then returns false.
bool CaminoQuintara::admiteModelo(workspace::EspacioInforme &e)
{
    EjecutorValoracion *ejecutor = EjecutorValoracion::instalado();
    if (!ejecutor)
        return true;
    const QString porque = ejecutor->motivoSinValoracion(modeloValoracion(e, QString()));
    if (porque.isEmpty())
        return true;
    common::msgBox(porque, common::vbExclamation);
    return false;
}

// Returns false when the model was not valued, after closing the report it had opened, and throws
// when the report window cannot be opened at all. The window comes first because the text is
// written into it once the valuation has finished.
bool CaminoQuintara::generar(workspace::EspacioInforme &e, const workspace::DefinicionInforme &definicion)
{
    common::ProgramContext &contexto = e.contexto();
    const common::OMiPrograma &programa = contexto.programa();
    // Steps 5 to 10: the report window with its panel and the header.
    InformeCamino *informe = e.abrirInforme();
    if (!informe)
        throw std::runtime_error("No se puede abrir la ventana del informe.");
    informe->mostrarPanel(!programa.Depuracion());
    informe->cargarCabecera(
        common::findInstalledFile(programa.LocalPath, QStringLiteral("datoslocales/mask/cabeza")));
    informe->setTipoActividad(e.empresa(u"tipoactividad").toInt());
    const QString nombre = textoCampo(e.empresa(u"nombre"));
    NombreEmpresaGrafico = nombre.isEmpty() ? QStringLiteral(" ") : nombre;
    // The valuation has not run yet, so this is the model's own year; Command3_Click, which sets
    // the title after valuing, takes the last year valued instead.
    AnoEmpresaGrafico = QString::number(anoModelo(e));
    if (!programa.Depuracion())
        informe->mostrarPanel(true);
    procesarEventos();
    // Step 11: a missing variable asks during this run.
    if (contexto.variablesInformes)
        contexto.variablesInformes->MostrarVariablesNoEncontradas = true;

    // Steps 12 and 13: the selected model to the valuation window, then valued.
    EjecutorValoracion *ejecutor = EjecutorValoracion::instalado();
    // Stays false without an executor, so a missing executor and a failed valuation leave by the
    // same path below.
    bool valorado = false;
    if (ejecutor) {
        const workspace::ModeloValoracion modelo = modeloValoracion(e, definicion.EmpresaValoradora);
        // Kept before the calculation for CompletarInforme, which runs in a later call and has
        // only the workspace as argument. Command3_Click does not touch these names, so they
        // remain those of the last report.
        m_valorada = modelo.EmpresaValorada;
        m_valoradora = modelo.EmpresaValoradora;
        m_solicitante = modelo.EmpresaSolicitante;
        // Loading has to come before Calcular, which takes no argument and values the model loaded
        // last.
        ejecutor->CargarModelo(modelo);
        valorado = ejecutor->Calcular();
    }
    if (!valorado) {
        // The open report is asked for again and may be none; only an open one is hidden and
        // unloaded, so that no half-made report stays behind.
        if (InformeCamino *abierto = e.Analisis()) {
            abierto->mostrarPanel(false);
            abierto->descargar();
        }
        return false;
    }
    // Step 14: the report text.
    GenerarTextoAnalisis(e, definicion);
    return true;
}

// Gathers the valuation's input from the workspace's current model and company. Shared by the
// admission check, the report and the working-capital chart, so that all three describe the model
// to the executor in the same way; only the valuing company comes from the caller.
workspace::ModeloValoracion CaminoQuintara::modeloValoracion(workspace::EspacioInforme &e,
                                                             const QString &EmpresaValoradora)
{
    workspace::ModeloValoracion modelo;
    modelo.IdanoModelo = e.modelo(u"idano").toLongLong();
    modelo.MetodoPonderacion = e.modelo(u"metodoponderacion").toInt();
    const std::optional<QDate> inicio = workspace::fechaModelo(e.modelo(u"fechainicio"));
    const std::optional<QDate> final = workspace::fechaModelo(e.modelo(u"fechafinal"));
    // Only the year of each date is passed on: a start of 1 January 2020 gives "2020". A date that
    // cannot be had gives an empty string, not "0".
    modelo.desde = inicio ? QString::number(inicio->year()) : QString();
    modelo.hasta = final ? QString::number(final->year()) : QString();
    modelo.g = e.modelo(u"g").toFloat();
    // An absent or null weighting means full weight, 1. Without this test toFloat would turn it
    // into 0, which is a different value: a stored 0 is kept as 0.
    const QVariant porcentaje = e.modelo(u"porcentajeponderacion");
    modelo.Porcentajeponderacion
        = common::isNullValue(porcentaje) || !porcentaje.isValid() ? 1.0f : porcentaje.toFloat();
    modelo.EmpresaValorada = textoCampo(e.empresa(u"nombre"));
    modelo.EmpresaValoradora = EmpresaValoradora;
    modelo.EmpresaSolicitante = textoCampo(e.modelo(u"empresacompradora"));
    return modelo;
}

// Values the selected model again and shows its working-capital chart. True means the chart window
// was shown; an exception on the way is turned into false. The missing company is checked before
// the please-wait window appears, so its message is not shown beneath it.
bool CaminoQuintara::Command3_Click(workspace::EspacioInforme &e,
                                    workspace::VentanaCapitalCirculante &ventana)
{
    if (!e.empresa(u"idempresa").isValid()) {
        common::msgBox(
            QStringLiteral("No existen empresas definidas, pulse sobre añadir para crear una empresa "
                           "sobre la que introducir modelos para poder generar informes."),
            common::vbInformation);
        return false;
    }
    common::PleaseWaitScope espera(e.ventana());
    try {
        procesarEventos();
        // The selected model first, or the runner would value whatever model
        // the valuation window received last.
        EjecutorValoracion *ejecutor = EjecutorValoracion::instalado();
        // An invalid model id means no model is selected, and there is nothing to value.
        if (!ejecutor || !e.modelo(u"idano").isValid())
            return false;
        ejecutor->CargarModelo(modeloValoracion(e, textoCampo(e.modelo(u"empresavaloradora"))));
        // A result of 0 means the valuation did not finish. Stopping here keeps the title and the
        // chart from being built on figures of an earlier run.
        if (CorvaneModule::CalcularValoracion() == 0)
            return false;
        const QString nombre = textoCampo(e.empresa(u"nombre"));
        NombreEmpresaGrafico = nombre;
        // The chart's title reads "... del año 2024": the last year valued.
        const std::optional<double> anoFinal = variableValorada(e.contexto(), QStringLiteral("@ANOFINAL@"));
        // With a stored final year of 2024 the title gets "2024"; when the variable is missing,
        // unreadable or not above 0 the model's own year stands in.
        AnoEmpresaGrafico = QString::number(anoFinal && *anoFinal > 0 ? int(*anoFinal) : anoModelo(e));
        // The title is set before Grafico_Click, so that the chart is made with the new company
        // and year.
        ventana.setTitulo(NombreEmpresaGrafico, AnoEmpresaGrafico);
        ventana.Grafico_Click();
        ventana.setLabelempresa(u'\'' + nombre + u'\'');
        ventana.mostrar(e.ventana());
        espera.release();
        procesarEventos();
        return true;
    } catch (...) {
        return false;
    }
}

// Prepares the arguments from the open report and the model's weighting method, then lets the
// installed text rules write the text. Without an open report it does nothing.
void CaminoQuintara::GenerarTextoAnalisis(workspace::EspacioInforme &e,
                                          const workspace::DefinicionInforme &definicion)
{
    try {
        InformeCamino *informe = e.Analisis();
        if (!informe)
            return;
        const workspace::PasoTexto paso
            = workspace::prepararPasoTexto(e, *informe, definicion, e.modelo(u"metodoponderacion").toInt());
        CorvaneModule::GenerarTextoInforme(paso.argumentos);
    } catch (...) {
        common::msgBox(QStringLiteral("Error en GenerarAnalisis: ") + common::currentErrorDescription(),
                       common::vbCritical);
    }
}

// The order matters: columns and placeholders without figures go before the merge, while the
// user's activity text, the page breaks and the pictures come after it. An exception in one step
// skips all the later ones, and since nothing is reported the caller cannot tell a partly finished
// document from a complete one.
void CaminoQuintara::CompletarInforme(workspace::EspacioInforme &e)
{
    try {
        InformeCamino *informe = e.Analisis();
        if (!informe)
            return;
        const QString periodo = e.TextoPeriodoModelo();
        informe->limpiarVD();
        // The report names the last year valued, not the model's own year.
        const std::optional<double> anoFinal = variableValorada(e.contexto(), QStringLiteral("@ANOFINAL@"));
        // The same choice of year as in Command3_Click. It serves both the report's year and the
        // period title further down.
        const int ano = anoFinal && *anoFinal > 0 ? int(*anoFinal) : anoModelo(e);
        informe->setAnoInforme(ano);
        // A year with no figures has no column: its title was stored
        // empty. What such a year leaves outside the tables stays empty.
        for (int k = 0; k < ColumnasPorAno; ++k) {
            for (const char *titulo : { "@ano_flte@", "@ano_flte_proyectado@" }) {
                const QString marca = QLatin1String(titulo) + sufijoAno(k);
                // A title stored empty reads as 0 through the numeric value, so its column is
                // removed; a year such as 2022 keeps it. A variable that does not exist gives none
                // and leaves the column alone. This inner ano hides the report's year only within
                // the condition and its statement.
                if (const std::optional<double> ano = variableValorada(e.contexto(), marca); ano && *ano <= 0)
                    informe->QuitarColumnasCon(marca);
            }
        }
        if (const std::optional<double> anos
            = variableValorada(e.contexto(), QStringLiteral("@N_ANOS_HISTORICOS@"))) {
            // With 3 historical years k runs over 3 and 4, so the "#n+3#" and "#n+4#" placeholders
            // of every series are emptied. A negative count is taken as 0 and empties all five; 5
            // or more empties none.
            for (int k = std::max(0, int(*anos)); k < ColumnasPorAno; ++k) {
                for (const char *serie : SeriesPorAno)
                    informe->ReemplazarTexto(QLatin1String(serie) + sufijoAno(k), QString());
            }
        }
        // A PER that is not significant has no place in the market series.
        const std::optional<double> valor
            = variableValorada(e.contexto(), QStringLiteral("@media_valor_empresa@"));
        // Both averages must be known for the replacement. If either variable is missing nothing
        // can be said about the PER, and its placeholders are left as they are.
        const std::optional<double> resultado
            = variableValorada(e.contexto(), QStringLiteral("@graficomediaresultadoneto@"));
        // Nor its figures in the annex, whose note on the percentile then
        // says why there is none.
        if (valor && resultado && !(*valor > 0 && *resultado > 0)) {
            // A value of 1000 with an average result of -50 is enough to get here: one figure at
            // or below 0 makes the ratio meaningless, whatever the other is.
            for (const QString &marca : { QStringLiteral("@rangopercentil_per_medio@"), QStringLiteral("@PER_MIN@"),
                                          QStringLiteral("@PER_MAX@"), QStringLiteral("@PER_Medio@") })
                informe->ReemplazarTexto(marca, QStringLiteral("no significativo"));
            // The note is found by its full wording, so a change to that sentence in the report's
            // text has to be repeated here, including the minus sign, which is U+2212 and not a
            // hyphen.
            informe->ReemplazarTexto(
                QStringLiteral("Un percentil de \u22125 o de 105 indica que el PER queda por debajo del mínimo o por "
                               "encima del máximo de la serie de referencia del mercado."),
                QStringLiteral("El PER de la valoración no es significativo: el valor medio de los fondos propios o "
                               "el resultado neto medio no son positivos, y no se sitúa en la serie de referencia "
                               "del mercado."));
        }
        // Without the chart its placeholder goes: no report prints it.
        if (IncluirPuntoMuerto(e))
            informe->InsertarFotografia(QStringLiteral("@graficopuntomuerto@"),
                                        common::breakEvenPicturePath(e.contexto().programa(), 1), 50, 50);
        else
            informe->ReemplazarTexto(QStringLiteral("@graficopuntomuerto@"), QString());
        // toInt turns a null quarter into 0, the same as a stored 0, so the null test is needed as
        // well to keep a title from being set for a model without a quarter.
        if (const std::optional<QString> titulo
            = TituloPeriodoInforme(e.modelo(u"trimestre").toInt(), ano, periodo);
            titulo && !common::isNullValue(e.modelo(u"trimestre")))
            informe->setTituloPeriodo(*titulo);
        informe->reemplazarConTextoDelUsuario(QStringLiteral("@empresa@"), textoCampo(e.empresa(u"nombre")));
        // The cover's date: the day the report is made.
        informe->reemplazarConTextoDelUsuario(
            QStringLiteral("@fecha_informe@"), e.contexto().programa().FechaLarga(QDate::currentDate()).toString());
        // The names the valuation writes as variables are typed too: never
        // read as a template (an empty one is left to the merge).
        for (const auto &[marca, nombre] :
             { std::pair { QStringLiteral("@empresavalorada@"), m_valorada },
               std::pair { QStringLiteral("@empresavaloradora@"), m_valoradora },
               std::pair { QStringLiteral("@empresasolicitante@"), m_solicitante } }) {
            if (!nombre.trimmed().isEmpty())
                informe->reemplazarConTextoDelUsuario(marca, nombre);
        }
        // The charts setting and the margins are given before the merge on the next lines, so that
        // it already works with them.
        informe->setIncluirGraficosEvolucion(e.IncluirGraficosEvolucion());
        informe->setMargenes(MargenIzquierdo, MargenDerecho, MargenSuperior);
        informe->Combinar_Click(false);
        // The sentence ends the description with its own full stop.
        QString actividad = textoCampo(e.modelo(u"descripcion")).trimmed();
        // Removes every full stop at the end, not just one: "Venta de muebles..." becomes "Venta
        // de muebles". An abbreviation loses its last one too, and the sentence puts it back:
        // "S.L." is stored as "S.L".
        while (actividad.endsWith(u'.'))
            actividad.chop(1);
        informe->reemplazarConTextoDelUsuario(QStringLiteral("@actividad_empresa@"), actividad, true);
        informe->SaltosdePagina();
        procesarEventos();
        // Comes after the page breaks, and catches its own errors, so a picture that fails does
        // not keep the user's texts and the final step below from running.
        InsertarGraficosValoracion(e);
        procesarEventos();
        // The typed texts go in after the merge and the pictures, so that a name containing
        // something like "@f_wacc@" is not taken for a placeholder.
        informe->ponerTextosDelUsuario();
        informe->Combinar_Finalizado(true);
        procesarEventos();
        informe->setZoom(100);
        procesarEventos();
        procesarEventos();
    } catch (...) {
        // What was done stays in the document.
    }
}

// Puts the pictures of graficosValoracion into the open report. An exception ends the loop and
// leaves the remaining placeholders without their picture; those already inserted stay.
void CaminoQuintara::InsertarGraficosValoracion(workspace::EspacioInforme &e)
{
    try {
        const common::OMiPrograma &programa = e.contexto().programa();
        // The question is asked only in debugging mode, as the second half of the condition is not
        // evaluated otherwise; in normal use the pictures are put in without asking.
        if (programa.Depuracion()
            && common::msgBox(QStringLiteral("¿Incluir gráficos?"), common::vbYesNo) != common::vbYes)
            return;
        InformeCamino *informe = e.Analisis();
        if (!informe)
            return;
        // With the method's section in the report its formulas print there
        // once: the valuation's section tells the figures without them.
        if (common::TextEditor *texto = informe->Texto();
            texto && texto->find(QStringLiteral("@f_wacc@"), 0) >= 0) {
            // Has to run before the loop below. It relies on "@f_wacc@" still standing in the
            // text, and the repeated placeholders must be gone before the loop reaches them, or
            // the same formulas would be printed twice.
            for (const char *repetida :
                 { "@f_wacc1@", "@f_valor_continuacion1@", "@f_valor_empresa1@", "@f_suloga1@" })
                informe->ReemplazarTexto(QLatin1String(repetida), QString());
        }
        for (const auto &[posicion, fichero] : graficosValoracion(programa.LocalPath, programa.LocalPath_UAC))
            informe->InsertarFotografia(posicion, fichero, 100, 100);
    } catch (...) { }
}

bool CaminoQuintara::IncluirPuntoMuerto(workspace::EspacioInforme &e)
{
    // Whether the chart is wanted and made is decided by the shared workspace function, which gets
    // quintara's data check as a callback.
    return workspace::IncluirPuntoMuerto(e, &CaminoQuintara::hayDatosPuntoMuerto, 5);
}

// Tells whether the model has the accounts the chart needs, and says why when it has not. A failed
// query and a model without a row give the same message and the same false.
bool CaminoQuintara::hayDatosPuntoMuerto(workspace::EspacioInforme &e, bool bpgc)
{
    QSqlQuery q(e.conexion().ConexionPersistente());
    // Set before the query is executed, as Qt requires; one forward step is all that is made
    // through the result.
    q.setForwardOnly(true);
    const QString tabla = bpgc ? QStringLiteral("contablebpgc") : QStringLiteral("mod201p5");
    // A table name cannot be a bound value, so it is joined to the text, and comes only from the
    // two literals above; the model's id is bound. The comma operator binds the id before exec,
    // and neither happens when prepare fails.
    const bool leida = q.prepare(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" WHERE idano = ?"))
        && (q.addBindValue(e.modelo(u"idano").toLongLong()), q.exec());
    // A new result stands before its first row, so next() both tells whether there is one and
    // makes its values readable below.
    if (!leida || !q.next()) {
        common::msgBox(QStringLiteral("Atención: No ha introducido datos en este modelo, debe introducir "
                                      "datos y comprobar que el balance está cuadrado para poder ver el "
                                      "Análisis Económico."),
                       common::vbExclamation);
        return false;
    }
    // Only the tax form is checked for sales; with the 2007 plan a row is enough. A null c415
    // converts to 0 and is therefore refused like a typed 0.
    if (!bpgc && q.value(QStringLiteral("c415")).toDouble() == 0) {
        common::msgBox(
            QStringLiteral("Para calcular el Punto Muerto o de Equilibrio, es necesario introducir las ventas "
                           "(casilla 415 de la página 5 en el Modelo 201, Ventas en el modelo contable). El "
                           "Análisis de Punto Muerto no será incluido en el informe. Si desea realizar este "
                           "análisis debe cumplimentar correctamente los modelos."),
            common::vbExclamation);
        return false;
    }
    return true;
}

QString CaminoQuintara::nombrePdf(workspace::EspacioInforme &e)
{
    // The quarter is passed as the variant it is, without toInt, so a null one is not turned into
    // 0 on the way.
    return workspace::NombrePdfInforme(textoCampo(e.empresa(u"nombre")), e.modelo(u"trimestre"),
                                       anoModelo(e));
}

} // namespace informevaloracion
