/*
 * Turns the measures saved for each experiment and year into risk statistics: averages, spread,
 * extremes, probabilities of falling below a threshold, and percentiles. CalcularEstadisticos
 * takes the measures from the current run or reads them once from the reports database, groups
 * their rows, and hands the same copy and groups to each statistic. AnalisisPorAñosINT then looks
 * at each year across the experiments, and AnalisisPorExperimentos at each experiment across its
 * years. A Null measure travels as NaN, which the sums skip and the comparisons with a threshold
 * treat as not below. The choice of percentile has to be set before the analysis by experiment,
 * which reads it.
 */
#include "strategic/engine/cdatos.h"

#include "common/errortrap.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "strategic/engine/cdatos_p.h"
#include "strategic/engine/medidasrun.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <map>

namespace strategic {

namespace {

// The nine statistics in the order they are built.
enum class Percentil { DelaClase, Default, Quiebra };
// What sets one statistic apart from the next; CalcularEstadisticos walks the table and treats the
// entries alike otherwise.
struct Definicion
{
    // The key in Estadisticos, which must be unique. It can differ from the measure, as two
    // statistics may read the same column.
    QStringView clave;
    // The measure's name as indiceMedida knows it; an unknown name makes medidaDe throw.
    QStringView variable;
    // Which policy limit becomes the percentile of the analysis by experiment. DelaClase leaves
    // the value the statistic was created with.
    Percentil percentil;
    // The per-experiment threshold is 2/3 of the subscribed capital of year N.
    bool umbralCapital;
};
// The last two entries both read NPA: one counts experiments below two thirds of the capital, the
// other those below 0.
constexpr Definicion estadisticos[] = {
    { u"NABVI", u"NABVI", Percentil::Default, false },
    { u"PYG20", u"PYG20", Percentil::DelaClase, false },
    { u"PYGB", u"PYGB", Percentil::DelaClase, false },
    { u"PYG1", u"PYG1", Percentil::DelaClase, false },
    { u"PYGA1", u"PYGA1", Percentil::DelaClase, false },
    { u"RentabilidadFinanciera", u"RentabilidadFinanciera", Percentil::DelaClase, false },
    { u"GastosExplotacion", u"GastosExplotacion", Percentil::DelaClase, false },
    { u"NPA", u"NPA", Percentil::Quiebra, true },
    { u"NPA_Default0", u"NPA", Percentil::Quiebra, false },
};

// The measures of the run table in one scan, for a statistics step that
// comes without a run of its own.
std::shared_ptr<MedidasRun> leerMedidas(data::OConexionBasedatos &informes)
{
    const QSqlDatabase db = informes.ConexionPersistente();
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
    // These three columns hold positions 0 to 2 of each row, and the measures follow from position
    // 3 in the order of columnasMedidas. The reading loop relies on that layout.
    QString sql = QStringLiteral("SELECT ano, idexperimento, masprobable");
    // Quoting makes the case of a name count in databases such as PostgreSQL, so the names are put
    // in lower case first.
    for (const QString &columna : columnasMedidas())
        sql += QStringLiteral(", ") + dialecto.quoteIdentifier(columna.toLower());
    // There is no WHERE: rows of both kinds are loaded, and agruparMedidas picks the kind
    // afterwards.
    sql += QStringLiteral(" FROM contablebpgc");
    QSqlQuery q(db);
    // The rows are visited once from first to last, so the driver need not keep those already
    // read.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        fallaConsulta(db, q);
    auto medidas = std::make_shared<MedidasRun>();
    while (q.next()) {
        MedidaRun m;
        m.ano = qint16(q.value(0).toInt());
        m.experimento = q.value(1).toInt();
        m.masProbable = q.value(2).toInt() != 0;
        for (int i = 0; i < NumeroMedidas; ++i) {
            const QVariant v = q.value(3 + i);
            // A Null read as 0 would pass for a real amount and shift the mean and the counts; NaN
            // keeps it apart.
            m.valor[size_t(i)] = v.isNull() ? std::nan("") : v.toDouble();
        }
        medidas->filas.push_back(m);
    }
    return medidas;
}

// Both analyses call this before touching their results, so an unknown measure stops them with
// nothing half written.
int medidaDe(const c_Estadistico &estadistico)
{
    const int medida = indiceMedida(estadistico.variable);
    if (medida < 0)
        throw common::VbError(3265, QStringLiteral("No se encuentra el campo %1").arg(estadistico.variable));
    return medida;
}

// A sum with its rounding error carried (Neumaier), as the database sums.
class Suma
{
public:
    // For 1, 1e100, 1 and -1e100 a plain sum ends at 0. Here each lost 1 goes into m_error and
    // value() gives 2.
    void add(double x)
    {
        const double t = m_suma + x;
        // The smaller operand is the one that loses digits in t, so the larger is taken from t
        // first and what remains is the lost part. Compiler options that let floating-point sums
        // be reordered would cancel this term to 0.
        m_error += std::abs(m_suma) >= std::abs(x) ? (m_suma - t) + x : (x - t) + m_suma;
        m_suma = t;
    }
    // The correction is applied on reading and never folded into m_suma, so more values can be
    // added afterwards.
    double value() const { return m_suma + m_error; }

private:
    double m_suma = 0;
    double m_error = 0;
};

// What the aggregates of one year give over its non-Null values.
struct Agregados
{
    // Counts the values that are not NaN. While it is 0 the other fields are just their initial
    // zeros and not results.
    qint64 n = 0;
    double media = 0;
    double desviacion = 0; // sample deviation, 0 with fewer than two values
    double maximo = 0;
    double minimo = 0;
};

// For 2, NaN and 4 this gives n = 2, a mean of 3, and a deviation of the square root of (1 + 1) /
// 1, about 1.414.
Agregados agregar(const std::vector<double> &valores)
{
    Agregados a;
    Suma suma;
    for (double v : valores) {
        if (std::isnan(v))
            continue;
        // The test on n takes the first value whatever its sign; otherwise a year of losses only
        // would keep the initial 0 as its maximum. For this reason n is raised after both
        // comparisons.
        if (a.n == 0 || v > a.maximo)
            a.maximo = v;
        if (a.n == 0 || v < a.minimo)
            a.minimo = v;
        suma.add(v);
        ++a.n;
    }
    if (a.n == 0)
        return a;
    a.media = suma.value() / double(a.n);
    // Dividing by n - 1 needs at least two values.
    if (a.n > 1) {
        // Two passes: the squared distances from the year's mean.
        Suma cuadrados;
        for (double v : valores) {
            if (!std::isnan(v))
                cuadrados.add((v - a.media) * (v - a.media));
        }
        a.desviacion = std::sqrt(cuadrados.value() / double(a.n - 1));
    }
    return a;
}

// The statistic's grouped rows of the run's kind: those of its step, else
// grouped here into `propios` (empty without a copy of the measures).
const GruposRun &gruposDe(const std::shared_ptr<const GruposRun> &delPaso,
                          const std::shared_ptr<const MedidasRun> &medidas, bool masProbable,
                          GruposRun &propios)
{
    // The result is a reference either to the shared groups or to `propios`, so the caller's
    // `propios` must live as long as the reference is used.
    if (!medidas)
        return propios;
    // Groups of the other kind would select the wrong rows, so they are used only if their kind
    // matches the policy in force now.
    if (delPaso && delPaso->masProbable == masProbable)
        return *delPaso;
    propios = agruparMedidas(*medidas, masProbable);
    return propios;
}

// The comparison is strict, so a value equal to the threshold does not count; NaN compares false
// and is not counted either.
qint64 contarPorDebajo(const std::vector<double> &valores, double umbral)
{
    return std::count_if(valores.begin(), valores.end(), [umbral](double v) { return v < umbral; });
}

} // namespace

void CDatos::CalcularEstadisticos()
{
    // An error of its own steps ends it silently; what was built stays.
    try {
        // Emptied before the measures are fetched, so a failed read leaves no statistics of an
        // earlier run behind.
        Estadisticos.Clear();
        const std::shared_ptr<const MedidasRun> medidas
            = m_run ? m_run->medidas : leerMedidas(baseInformes());
        // The rows of the run's kind: the experiments of a stress test, else the most probable case.
        const auto grupos
            = std::make_shared<const GruposRun>(agruparMedidas(*medidas, !Politicas_Estrategicas.TestStress));
        for (const Definicion &d : estadisticos) {
            const QString clave = d.clave.toString();
            auto estadistico = std::make_shared<c_Estadistico>();
            estadistico->variable = clave;
            Estadisticos.Add(estadistico, clave);
            // Both analyses find their column through this name, so it must hold the measure and
            // no longer the key: for NPA_Default0 it becomes NPA.
            estadistico->variable = d.variable.toString();
            // The statistics share one copy of the measures and one set of groups. The groups hold
            // positions in that copy, so the two must always be replaced together.
            estadistico->m_medidas = medidas;
            estadistico->m_grupos = grupos;

            // The yearly probability is measured against 0 for each statistic; the capital
            // threshold applies to the analysis by experiment.
            AnalisisPorAñosINT(*Estadisticos.Item(clave), 0.0);
            if (d.percentil == Percentil::Default)
                estadistico->AnalisisPorExperimento.Percentil_a_Calcular
                    = common::CByte(Politicas_Estrategicas.Probabilidad_Maxima_Default.toDouble());
            else if (d.percentil == Percentil::Quiebra)
                estadistico->AnalisisPorExperimento.Percentil_a_Calcular
                    = common::CByte(Politicas_Estrategicas.Probabilidad_Maxima_Quiebra.toDouble());
            double umbral = 0.0;
            // A subscribed capital of 60,000 gives a threshold of 40,000. The factors are written
            // as doubles because 2 / 3 between integers is 0.
            if (d.umbralCapital)
                umbral = 2.0 / 3.0
                    * Estados_Financieros.Balances.Item(2)
                          ->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital
                          .Capitar_escriturado;
            AnalisisPorExperimentos(*Estadisticos.Item(clave), umbral);
        }
    } catch (...) { }
}

void CDatos::AnalisisPorAñosINT(c_Estadistico &estadistico, double umbral)
{
    common::trappedWithPrefix(mensajes(), u"Error en AnalisisPorAñosINT:", [&] {
        const int medida = medidaDe(estadistico);
        // The rows of the run's kind: the experiments of a stress test, else the most probable case.
        const bool masProbable = !Politicas_Estrategicas.TestStress;
        // Declared before the reference because `grupos` may refer to it until the end of the
        // procedure.
        GruposRun propios;
        const GruposRun &grupos = gruposDe(estadistico.m_grupos, estadistico.m_medidas, masProbable, propios);
        // The map keeps the years in ascending order, which is the order in which the items are
        // added and the passes below run.
        std::map<qint16, std::vector<double>> porAno;
        for (const auto &[ano, posiciones] : grupos.porAno) {
            std::vector<double> &valores = porAno[ano];
            valores.reserve(posiciones.size());
            for (const quint32 i : posiciones)
                valores.push_back(estadistico.m_medidas->filas[i].valor[size_t(medida)]);
        }
        const auto numero = [this] {
            return double(Politicas_Estrategicas.NumeroExperimentos);
        };
        c_analisis_Por_Añoses &anos = estadistico.AnalisisPorAños;

        std::map<qint16, Agregados> agregados;
        for (const auto &[ano, valores] : porAno) {
            const Agregados a = agregar(valores);
            agregados[ano] = a;
            auto item = std::make_shared<C_Analisis_Por_Anos>();
            item->DesviacionTipica = common::Currency(a.desviacion);
            anos.Add(item, ano);
        }
        // A year whose values are all Null has no mean to store.
        const auto sinNulo = [](const Agregados &a, double v) {
            // The passes run one figure at a time over the years. A year with no values therefore
            // stops the procedure in the pass of the means: earlier years already have theirs, and
            // no year gets a maximum or minimum.
            if (a.n == 0)
                throw common::VbError::invalidUseOfNull();
            return common::Currency(v);
        };
        for (const auto &[ano, a] : agregados)
            anos.Item(ano)->Media = sinNulo(a, a.media);
        for (const auto &[ano, a] : agregados)
            anos.Item(ano)->maximo = sinNulo(a, a.maximo);
        for (const auto &[ano, a] : agregados)
            anos.Item(ano)->minimo = sinNulo(a, a.minimo);
        for (const auto &[ano, valores] : porAno) {
            // The count is of rows, but the divisor is the number of experiments in the policies:
            // 5 rows below among 200 experiments give 2.5.
            const qint64 c = contarPorDebajo(valores, umbral);
            if (c > 0)
                anos.Item(ano)->Probabilidad_Default
                    = common::Currency(100.0 * common::vbDivide(double(c), numero()));
        }

        // The plan's targets of the three projected years.
        const qint32 y = desde.year();
        const QSqlDatabase empresa = baseEmpresa().ConexionPersistente();
        const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(empresa);
        QString columnas;
        // Builds one column for each projected year, such as npa_1, npa_2 and npa_3. Names cannot
        // be bound as parameters, so they are quoted into the text while the year's key is bound.
        for (int i = 1; i <= 3; ++i) {
            columnas += (i > 1 ? QStringLiteral(", ") : QString())
                + dialecto.quoteIdentifier(
                    QString(columnasMedidas().at(medida).toLower() + QStringLiteral("_%1").arg(i)));
        }
        QSqlQuery plan(empresa);
        plan.setForwardOnly(true);
        if (!plan.prepare(QStringLiteral("SELECT ") + columnas
                          + QStringLiteral(" FROM mobe_datos WHERE idano = ? ORDER BY idmobe_datos")))
            fallaConsulta(empresa, plan);
        plan.addBindValue(Idano);
        if (!plan.exec())
            fallaConsulta(empresa, plan);
        // Just the first row by idmobe_datos is used. Without a row the targets stay as they were.
        if (plan.next()) {
            for (int i = 0; i < 3; ++i) {
                const QVariant v = plan.value(i);
                anos.Item(y + 2 + i)->RangoPercentil_VALOR = v.isNull() ? 0 : common::CLng(v.toDouble());
            }
        }
        plan.finish();

        // valoresDe returns a reference, so a year without rows needs an empty vector that
        // outlives the call.
        static const std::vector<double> ninguno;
        const auto valoresDe = [&porAno](qint32 ano) -> const std::vector<double> & {
            const auto it = porAno.find(qint16(ano));
            return it == porAno.end() ? ninguno : it->second;
        };
        for (qint32 ano = y + 2; ano <= y + 4; ++ano) {
            const auto item = anos.Item(ano);
            // Needs the target stored just above, which is why the plan is read before this loop.
            const qint64 c = contarPorDebajo(valoresDe(ano), double(item->RangoPercentil_VALOR));
            if (c == 0) {
                item->Uno_Menos_Rango_Percentil = common::Currency(100.0);
            } else {
                // With 30 of 200 experiments below the target this gives 85, and the line after
                // gives the complementary 15.
                item->Uno_Menos_Rango_Percentil
                    = common::Currency(100.0 * (1.0 - common::vbDivide(double(c), numero())));
                item->Rango_Percentil = common::Currency(100.0 * common::vbDivide(double(c), numero()));
            }
        }
        for (qint32 ano = y + 2; ano <= y + 4; ++ano) {
            // Taken as a copy, so that the grouped values in porAno stay as they are.
            std::vector<double> valores = valoresDe(ano);
            if (!valores.empty())
                anos.Item(ano)->Percentil
                    = common::Currency(valorEnPercentil(valores, anos.Percentil_a_Calcular));
        }
    });
}

// Counts experiments rather than rows: one that falls below the threshold in two of its years
// still adds 1 to r. Its lowest value stands for it in the percentile.
void CDatos::AnalisisPorExperimentos(c_Estadistico &estadistico, double umbral)
{
    common::trappedWithPrefix(mensajes(), u"Error en AnalisisPorExperimentos: ", [&] {
        const int medida = medidaDe(estadistico);
        const bool masProbable = !Politicas_Estrategicas.TestStress;
        C_Analisis_por_Experimento &e = estadistico.AnalisisPorExperimento;
        const double objetivo = double(e.RangoPercentil_VALOR);

        // Per experiment: its lowest value and whether a row lies below each threshold.
        struct Experimento
        {
            // NaN marks that no value has been seen yet, and it remains if the experiment's
            // measures are all Null.
            double minimo = std::nan("");
            bool bajoUmbral = false;
            bool bajoObjetivo = false;
        };
        GruposRun propios;
        const GruposRun &grupos = gruposDe(estadistico.m_grupos, estadistico.m_medidas, masProbable, propios);
        std::vector<Experimento> experimentos(grupos.experimentos);
        for (size_t j = 0; j < grupos.filas.size(); ++j) {
            // filas and experimento run in parallel: entry j gives a row of the measures and the
            // slot of the experiment it belongs to, which must be below grupos.experimentos.
            Experimento &x = experimentos[grupos.experimento[j]];
            const double v = estadistico.m_medidas->filas[grupos.filas[j]].valor[size_t(medida)];
            if (!std::isnan(v) && (std::isnan(x.minimo) || v < x.minimo))
                x.minimo = v;
            x.bajoUmbral = x.bajoUmbral || v < umbral;
            x.bajoObjetivo = x.bajoObjetivo || v < objetivo;
        }
        qint64 r = 0;
        qint64 r2 = 0;
        std::vector<double> minimos;
        minimos.reserve(experimentos.size());
        for (const Experimento &x : experimentos) {
            r += x.bajoUmbral ? 1 : 0;
            r2 += x.bajoObjetivo ? 1 : 0;
            minimos.push_back(x.minimo);
        }

        // The count divides in the formulas below, so 0 is raised to 1. The change is made in the
        // policies themselves and stays after the call.
        if (Politicas_Estrategicas.NumeroExperimentos == 0)
            Politicas_Estrategicas.NumeroExperimentos = 1;
        const auto numero = [this] {
            return double(Politicas_Estrategicas.NumeroExperimentos);
        };
        // Half the width of the 95 % interval around the probability, in percentage points, with
        // the variance p(1 - p) at its largest, 0.25. For 100 experiments: the root of 0.0025 is
        // 0.05, times 1.96 and 100 gives 9.8.
        const double h = common::Round(std::sqrt(0.25 / numero()) * 1.96 * 100.0, 4);
        if (r == 0) {
            e.Probabilidad_default_Superior = e.Probabilidad_Default + h;
        } else {
            // The divisor is never below r, so the probability cannot pass 100 even if the table
            // holds more experiments than the policies state.
            e.Probabilidad_Default
                = common::Currency(100.0 * common::vbDivide(double(r), std::max(double(r), numero())));
            e.Probabilidad_default_Inferior = e.Probabilidad_Default - h;
            e.Probabilidad_default_Superior = e.Probabilidad_Default + h;
            // The margin can carry a limit out of the range of a percentage: 95 with a margin of
            // 9.8 would give 104.8 and is cut to 100.
            if (e.Probabilidad_default_Superior > 100.0)
                e.Probabilidad_default_Superior = common::Currency(100.0);
            if (e.Probabilidad_default_Inferior < 0.0)
                e.Probabilidad_default_Inferior = common::Currency();
        }
        if (r2 > 0) {
            e.Rango_Percentil = common::Currency(common::vbDivide(double(r2), numero()) * 100.0);
            e.Uno_Menos_Rango_Percentil = common::Currency(100.0) - e.Rango_Percentil;
        }
        if (!minimos.empty())
            e.Percentil = common::Currency(valorEnPercentil(minimos, e.Percentil_a_Calcular));
    });
}

} // namespace strategic
