// The results step: the report variables of a valuation run.
#include "valuation/engine/consulta_p.h"
#include "valuation/engine/forecasthost.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/variables_p.h"

#include "common/errortrap.h"
#include "common/findings.h"
#include "common/reportvariables.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/xel.h"
#include "data/oconexionbasedatos.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <memory>

namespace valuation {

namespace {

// The five years of every per-year variable: "#n#" to "#n+4#".
constexpr int kAnosPorSerie = 5;

// Appended to a root that already carries its own marks: "@flte_nof@" gives "@flte_nof@#n#" for k
// = 0 and "@flte_nof@#n+3#" for k = 3. The first column has no "+0" form, hence the separate case.
QString sufijo(int k)
{
    return k == 0 ? QStringLiteral("#n#") : QStringLiteral("#n+%1#").arg(k);
}

// Element k of a series; past its end the run fails as the index error.
double elemento(const QList<double> &serie, qsizetype k)
{
    // QList checks the index of operator[] by assertion in debug builds only, so a release build
    // would read past the end without this test.
    if (k < 0 || k >= serie.size())
        throw common::VbError::subscriptOutOfRange();
    return serie[k];
}

} // namespace

// Failures come out in three ways: an exception goes to the trap around the body,
// guardarEstadisticasHistoricas can answer false, and what a part caught by itself is held in
// vigilada or m_falloPaso and thrown at the end. A new part that swallows its errors must record
// them in one of those two, or the run counts as a success.
bool OPrediccion::GuardarResultados(qint16 n, qint32 MetodoPonderacion, qint64 IdanoModelo)
{
    // The company's ratios belong to this step only: a model whose mean net
    // result is 0 keeps none of the previous model's.
    PerMedio_Empresa = 0;
    PerMin_Empresa = 0;
    PerMax_Empresa = 0;
    // anotarFallo keeps the first text it gets, so one left from an earlier run would make this
    // run fail at its last check.
    m_falloPaso.reset();
    return common::trappedWithPrefix(
        m_entradas.mensajes, u"Error en GuardarResultados: ", false,
        [&] {
            // 1. The table of period n, reset (the texts stay).
            if (n < 1 || n > 5)
                throw common::VbError::subscriptOutOfRange();
            common::ReportVariableStore *store = m_entradas.variables;
            // The parts below take the same pointer from m_entradas again without testing it, so
            // this test covers them too.
            if (!store)
                throw falloSql(QStringLiteral("no hay tabla de variables del informe"));
            QString error;
            // Periods count from 1 and tables from 0: periods 1 to 5 open tables 0 to 4, which is
            // why n is checked first.
            const std::unique_ptr<common::ReportVariableTable> tabla = store->open(n - 1, &error);
            if (!tabla)
                throw falloSql(error);
            if (!tabla->reset(false, &error))
                throw falloSql(error);
            // The parts must write through this wrapper and not through tabla, because fallo() is
            // what the end of the step reads to learn of a lost write. It is declared after tabla,
            // so it is destroyed before the table it wraps.
            TablaVigilada vigilada(*tabla);
            common::ReportVariableTable &rst = vigilada;

            // 2. The history charts, with the window showing their progress.
            NoForecastHost sinVentana;
            // Without a viewer the calls go to a local host object, so the progress code needs no
            // null tests. sinVentana has to outlive this reference.
            ForecastHost &ventana = Viewer ? *Viewer : sinVentana;
            ventana.setProgressValue(1);
            ventana.setProgressMaximum(13);
            ventana.setProgressValue(1);
            ventana.show();
            // The step runs without returning to the event loop, so the window gets its chance to
            // be drawn here.
            ventana.processEvents();
            grafico_eficiencia_renovacionactivos(IdanoModelo, rst);
            using Grafico = void (OPrediccion::*)(qint64, common::ReportVariableTable &);
            // The charts run in the order of this array, and a new one needs only a line here if
            // it has the same signature. grafico_eficiencia_renovacionactivos runs before the loop
            // and does not move the progress.
            static constexpr Grafico graficos[] = {
                &OPrediccion::Grafico_historico_CC_Explotacion,
                &OPrediccion::Grafico_historico_flte_dot_amortizacion,
                &OPrediccion::Grafico_Dotacion_Amortizacion,
                &OPrediccion::Grafico_historico_prestamos,
                &OPrediccion::Grafico_historico_flte,
                &OPrediccion::Grafico_historico_intereses,
                &OPrediccion::Grafico_historico_var_fijo,
                &OPrediccion::grafico_evolucion_af,
                &OPrediccion::Grafico_historico_flte_nof,
                &OPrediccion::GraficoResultadoNeto,
                &OPrediccion::Grafico_Historico_Obsolescencia,
                &OPrediccion::Grafico_Evolucion_Per_Bolsa,
            };
            int progreso = 0;
            for (const Grafico grafico : graficos) {
                ventana.setProgressValue(++progreso);
                (this->*grafico)(IdanoModelo, rst);
            }
            ventana.hide();
            ventana.processEvents();

            // 3. to 7.
            guardarValorEmpresa(rst);
            guardarNombresYActividad(rst);
            guardarSeriesHistoricas(rst);
            guardarAnosPeriodo(rst);
            guardarSeriesProyectadas(rst);

            // 8. and 9. The history of the visible valued years, then the
            // financing of the last of them.
            const QList<QSqlRecord> filas = filasValoradas(IdanoModelo);
            if (!guardarEstadisticasHistoricas(rst, MetodoPonderacion, IdanoModelo, filas))
                return false;
            // The rows are ordered by year, so the last one is the latest valued year. constLast()
            // needs a non-empty list; with no visible year an empty record goes in its place.
            guardarFinanciacionYValor(rst, IdanoModelo, filas.isEmpty() ? QSqlRecord() : filas.constLast());
            guardarMasasPatrimoniales(rst, filas.isEmpty() ? QSqlRecord() : filas.constLast());

            // 11. to 13.
            LimitesMontecarlo(rst);
            // Counts the years after the base year: from 2018 to 2023 this is 5, the valued years
            // 2019 to 2023.
            guardar(store, m_entradas.mensajes, rst, QStringLiteral("@n_anos_historicos@"),
                    hasta.year() - desde.year());
            ComprobarAmortizaciones(n, MetodoPonderacion, IdanoModelo);
            // What a part's own trap let pass: no success with blanks.
            if (vigilada.fallo())
                throw falloSql(textoVariableNoGuardada(*vigilada.fallo()));
            // Tested after the table's own failure, so when both exist the text about the variable
            // that was not saved is the one reported.
            if (m_falloPaso)
                throw falloSql(*m_falloPaso);
            return true;
        },
        common::MessageIcon::Exclamation);
}

void OPrediccion::guardarMasasPatrimoniales(common::ReportVariableTable &rst, const QSqlRecord &ultima)
{
    // filasValoradas has already turned blank cells of these columns into 0. The default here
    // serves the empty record passed when there is no visible year, where value() finds no column.
    const auto importe = [&](const char *columna) {
        return common::CDbl(common::Xel::SiesNulo_Poner_valor(ultima.value(QLatin1String(columna)), 0.0));
    };
    // Fixed assets: the functional ones and the financial and extra-functional
    // investments; current: stocks, customers and cash.
    const double af = importe("activofijointangible") + importe("activofijomaterial")
        + importe("inversionescontrol") + inversiones_financieras + activoextrafuncional;
    const double ac = importe("ext") + importe("cli") + medios_liquidos;
    const double neto = importe("neto");
    const double pf = importe("prestamos");
    const double pc = importe("acreedores");
    // A negative equity is drawn on the asset side: each side sums to 100 %.
    const double activo = af + ac + std::max(-neto, 0.0);
    // With neto 30 the equity adds 30 to this side. With af 60, ac 40 and neto -20 it adds nothing
    // here and activo becomes 120.
    const double pasivo = pf + pc + std::max(neto, 0.0);
    // An empty balance has a total of 0; its shares are stored as 0 instead of the result of a
    // division by zero.
    const auto porcentaje = [](double parte, double total) { return total != 0 ? parte / total * 100 : 0.0; };
    common::ReportVariableStore *store = m_entradas.variables;
    // The share of "n" is taken over the side its amount was added to. It keeps its sign: neto -20
    // over an activo of 120 is stored as -16.67.
    const struct
    {
        const char *nombre;
        double importe;
        double porcentaje;
    } masas[] = {
        { "af", af, porcentaje(af, activo) },
        { "ac", ac, porcentaje(ac, activo) },
        { "n", neto, porcentaje(neto, neto < 0 ? activo : pasivo) },
        { "idve", 0, 0 },
        { "pryg", 0, 0 },
        { "pf", pf, porcentaje(pf, pasivo) },
        { "pc", pc, porcentaje(pc, pasivo) },
    };
    for (const auto &m : masas) {
        // The name is built with its closing mark only, as the two rows differ in how they open:
        // "af" gives "@af@" for the amount and "@%af@" for the share.
        const QString nombre = QLatin1String(m.nombre) + u'@';
        guardar(store, m_entradas.mensajes, rst, u'@' + nombre, m.importe);
        guardar(store, m_entradas.mensajes, rst, QStringLiteral("@%") + nombre, m.porcentaje);
    }
}

// Only the first failure is kept; later calls leave its text in place until GuardarResultados
// resets it.
void OPrediccion::anotarFallo(const QString &texto)
{
    if (!m_falloPaso)
        m_falloPaso = texto;
}

// Call it only from inside a catch block: the bare throw below raises the current exception again
// to find its type, and with none in flight it ends the program.
void OPrediccion::anotarFalloEnCurso()
{
    try {
        throw;
    } catch (const common::VbError &e) {
        // Only errors of the database provider are recorded. Others end here, so they do not turn
        // the run into a failure.
        if (e.number() == common::VbError::ProviderError)
            anotarFallo(e.description());
    } catch (...) {
    }
}

// The base year is left out: with desde in 2018 and hasta in 2023 the query asks for 2019 to 2023.
// The years are whole calendar years; the days and months of both dates play no part.
QList<QSqlRecord> OPrediccion::filasValoradas(qint64 IdanoModelo)
{
    QSqlQuery q(m_entradas.programa.ConexionPersistente());
    // Each row is copied into a record as it is read, so the query never has to step back.
    q.setForwardOnly(true);
    ejecutar(q,
             QStringLiteral("SELECT * FROM modelo WHERE idanomodelo = ? AND ano >= ? AND ano <= ? "
                            "AND visible <> 0 ORDER BY ano"),
             { IdanoModelo, desde.year() + 1, hasta.year() });
    // In a valued year a blank typed cell is 0, in every figure and sentence.
    static constexpr const char *tecleadas[]
        = { "intereses", "aaactivointangible", "activofijointangible", "activofijomaterial", "aaactivomaterial",
            "inversionescontrol", "ext", "cli", "acreedores", "resultado", "dai", "prestamos", "neto" };
    QList<QSqlRecord> filas;
    while (q.next()) {
        QSqlRecord fila = q.record();
        for (const char *columna : tecleadas) {
            // indexOf gives -1 for a column the table lacks, and that column is skipped. The 0
            // goes into the copied record; the database keeps its blank.
            const int i = fila.indexOf(QLatin1String(columna));
            if (i >= 0 && common::isNullValue(fila.value(i)))
                fila.setValue(i, 0.0);
        }
        filas.append(fila);
    }
    // next() answers false both at the end and on an error. Without this test a read cut short
    // would pass as a shorter history.
    if (q.lastError().isValid())
        throw falloSql(q);
    return filas;
}

// Nothing is calculated here: the three figures must already be in the members when the results
// step starts.
void OPrediccion::guardarValorEmpresa(common::ReportVariableTable &rst)
{
    common::ReportVariableStore *store = m_entradas.variables;
    guardar(store, m_entradas.mensajes, rst, QStringLiteral("@valorminimoEmpresa@"), ValorMinimoEmpresa);
    guardar(store, m_entradas.mensajes, rst, QStringLiteral("@ValorMaximoEmpresa@"), ValorMaximoEmpresa);
    guardar(store, m_entradas.mensajes, rst, QStringLiteral("@valormedioEmpresa@"), ValorMedioEmpresa);
}

void OPrediccion::guardarNombresYActividad(common::ReportVariableTable &rst)
{
    // A finding does not stop the step; the names and years below are written all the same.
    if (EmpresaValoradora.trimmed().isEmpty())
        m_entradas.hallazgos.AñadirError(13, QString());
    if (inicioActividad == 1905 || inicioActividad == 0)
        m_entradas.hallazgos.AñadirError(22, QString());
    common::ReportVariableStore *store = m_entradas.variables;
    guardar(store, m_entradas.mensajes, rst, QStringLiteral("@empresavaloradora@"),
            EmpresaValoradora.isEmpty() ? QStringLiteral("Empresa valoradora") : EmpresaValoradora);
    guardar(store, m_entradas.mensajes, rst, QStringLiteral("@empresavalorada@"), EmpresaValorada);
    guardar(store, m_entradas.mensajes, rst, QStringLiteral("@empresasolicitante@"), EmpresaSolicitante);
    guardar(store, m_entradas.mensajes, rst, QStringLiteral("@ano_inicio_actividad@"), inicioActividad);
    // A difference of calendar years, with today's date taken from m_entradas: a start in 1998
    // seen from any day of 2024 gives 26.
    guardar(store, m_entradas.mensajes, rst, QStringLiteral("@periodo_actividad@"),
            m_entradas.hoy().year() - inicioActividad);
}

void OPrediccion::guardarSeriesHistoricas(common::ReportVariableTable &rst)
{
    // The FLTE history keeps the base year as its element 0.
    const struct
    {
        const char *raiz;
        const QList<double> &serie;
        // Index in the series of the first valued year, which goes to column "#n#".
        int primero;
    } series[] = {
        { "@flte_resultadoneto@", ResultadoHistorico, 0 },
        { "@flte_dotamortizacion@", DaiHistorico, 0 },
        { "@flte_nof@", NofHistorico, 0 },
        { "@flte_intereses@", AhorroInteresesHistorico, 0 },
        { "@flte_variacionactivosfijos@", VariacionActivoFijoHistorico, 0 },
        { "@flte_anuales@", FlteHistorico, 1 },
    };
    // Fewer valued years than the report's five columns: the columns past
    // them hold no year (stored 0, marked as not available).
    for (const auto &s : series)
        for (int k = 0; k < kAnosPorSerie; ++k) {
            // Both limits count. With NumeroAnos 4 there are three valued years, so columns 0 to 2
            // can hold figures and 3 and 4 cannot. For the FLTE series column 2 reads element 3,
            // so it needs four elements.
            const bool hay = s.primero + k < s.serie.size() && k < NumeroAnos - 1;
            guardar(m_entradas.variables, m_entradas.mensajes, rst, QLatin1String(s.raiz) + sufijo(k),
                    hay ? elemento(s.serie, s.primero + k) : 0.0, !hay);
        }
}

void OPrediccion::guardarAnosPeriodo(common::ReportVariableTable &rst)
{
    common::ReportVariableStore *store = m_entradas.variables;
    const int y0 = desde.year();
    const int y1 = hasta.year();
    guardar(store, m_entradas.mensajes, rst, QStringLiteral("@anoinicial@"), y0 + 1);
    guardar(store, m_entradas.mensajes, rst, QStringLiteral("@anofinal@"), y1);
    // Uses the same year limit as guardarSeriesHistoricas, so headings stop where the figures must
    // stop. With a base year of 2018 and six years, the last column is 2023; a column without a
    // year gets an empty text, not 0.
    for (int k = 0; k < kAnosPorSerie; ++k)
        guardar(store, m_entradas.mensajes, rst, QStringLiteral("@ano_flte@") + sufijo(k),
                k < NumeroAnos - 1 ? QVariant(y0 + 1 + k) : QVariant(QString()));
    guardar(store, m_entradas.mensajes, rst, QStringLiteral("@flte_año_inicial_proyeccion@"), y1 + 1);
    guardar(store, m_entradas.mensajes, rst, QStringLiteral("@numeroescenarios@"), Escenarios);
}

void OPrediccion::guardarSeriesProyectadas(common::ReportVariableTable &rst)
{
    const struct
    {
        const char *raiz;
        const QList<double> &serie;
    } series[] = {
        { "@flte_resultadoneto_estimado@", ResultadoEstimado },
        { "@flte_dotamortizacion_estimada@", DaiEstimado },
        { "@flte_nof_estimado@", NofEstimado },
        { "@flte_intereses_estimado@", AhorroInteresesEstimado },
        { "@flte_variacionactivosfijos_estimado@", VariacionActivoFijoEstimado },
        { "@flte_anuales_estimados@", FlteEstimado },
    };
    common::ReportVariableStore *store = m_entradas.variables;
    // The projection covers as many years as the history has after its base.
    for (const auto &s : series)
        for (int k = 0; k < kAnosPorSerie; ++k) {
            // Each series is limited by its own length, while the year headings below follow
            // FlteEstimado alone. The series should therefore have equal lengths, or a heading
            // could stand over a column marked as not available.
            const bool hay = k < s.serie.size();
            guardar(store, m_entradas.mensajes, rst, QLatin1String(s.raiz) + sufijo(k),
                    hay ? elemento(s.serie, k) : 0.0, !hay);
        }
    for (int k = 0; k < kAnosPorSerie; ++k)
        guardar(store, m_entradas.mensajes, rst, QStringLiteral("@ano_flte_proyectado@") + sufijo(k),
                k < FlteEstimado.size() ? QVariant(hasta.year() + 1 + k) : QVariant(QString()));
    // Counts the whole series: five projected years after 2023 give 2028, the same as the last
    // heading, 2023 + 1 + 4.
    guardar(store, m_entradas.mensajes, rst, QStringLiteral("@ano_final_proyeccion@"),
            hasta.year() + qint32(FlteEstimado.size()));
    // The store finds names whatever their case: these rewrite the two rows
    // of step 4, so the firm's name ends as given, empty included.
    guardar(store, m_entradas.mensajes, rst, QStringLiteral("@Empresavalorada@"), EmpresaValorada);
    // Has to come after guardarNombresYActividad: with the order reversed, an empty name would end
    // in the report as "Empresa valoradora".
    guardar(store, m_entradas.mensajes, rst, QStringLiteral("@empresavaloradora@"), EmpresaValoradora);
}

} // namespace valuation
