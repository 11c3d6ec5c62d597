/*
 * Checks a finished set of statistics against independent SQL. Rows go into the run database with
 * the same insert helper as the fixture, and the statistics step is expected to have filled the
 * calculation object before the comparison starts. The comparison walks the table of statistics,
 * works out each yearly and per-experiment figure again from the run rows and the plan targets,
 * and collects mismatches as text instead of stopping at the first. Its queries select by flag and
 * year but not by company or model, so the run table should hold the rows of one model only.
 */
#pragma once

// Rows of the run table written by hand, and the figures the statistics
// must give over them worked out by SQL over that table: the aggregates,
// counts and sorted lists of the statistics step, each by its own query.
#include "common/currency.h"
#include "common/vbmath.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/tests/support/empresafixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <cmath>

namespace estrategiatest {

// The measure columns of the nine statistics and their keys.
struct EstadisticoEsperado
{
    // Key under which the statistic is looked up in Estadisticos.
    QString clave;
    // Run-table column, and also the stem of the plan's target columns: "nabvi" leads to "nabvi_1"
    // to "nabvi_3".
    QString columna;
};

// "NPA" and "NPA_Default0" read the same column; in the comparison they differ only in the
// per-experiment threshold, which is the caller's value for the first and zero for the second.
inline const QList<EstadisticoEsperado> &nueveEstadisticos()
{
    static const QList<EstadisticoEsperado> e {
        { QStringLiteral("NABVI"), QStringLiteral("nabvi") },
        { QStringLiteral("PYG20"), QStringLiteral("pyg20") },
        { QStringLiteral("PYGB"), QStringLiteral("pygb") },
        { QStringLiteral("PYG1"), QStringLiteral("pyg1") },
        { QStringLiteral("PYGA1"), QStringLiteral("pyga1") },
        { QStringLiteral("RentabilidadFinanciera"), QStringLiteral("rentabilidadfinanciera") },
        { QStringLiteral("GastosExplotacion"), QStringLiteral("gastosexplotacion") },
        { QStringLiteral("NPA"), QStringLiteral("npa") },
        { QStringLiteral("NPA_Default0"), QStringLiteral("npa") },
    };
    return e;
}

// One row of the run table with its key, year, experiment, flag and some
// measure values (the other columns stay Null).
inline bool insertarFilaRun(const QSqlDatabase &db, qint64 clave, int ano, int experimento, bool masProbable,
                            const Campos &medidas, QString *why = nullptr)
{
    // The company and model keys equal the defaults of Modelo, so a test that changes those in its
    // model no longer matches these rows.
    Campos c { { QStringLiteral("idcontablebpgc"), clave },
               { QStringLiteral("idempresa"), 7001 },
               { QStringLiteral("idano"), 7002 },
               { QStringLiteral("proyeccion"), -1 },
               { QStringLiteral("ano"), ano },
               { QStringLiteral("idexperimento"), experimento },
               { QStringLiteral("masprobable"), masProbable ? -1 : 0 } };
    c << medidas;
    return insertar(db, QStringLiteral("contablebpgc"), c, why);
}

// A figure as the fixed-point field holds it.
inline double cuatroDecimales(double v)
{
    // Rounds an expected figure the way the stored one was rounded, for example 100 / 3 to
    // 33.3333.
    return common::Currency(v).toDouble();
}

// A Null result, such as AVG over no rows, reads as 0.0.
inline double unValor(const QSqlDatabase &db, const QString &sql, const QVariantList &valores = {})
{
    return primerValor(db, sql, valores).toDouble();
}

// Compares every figure of the nine statistics of `datos` with what the
// queries over the run table and the plan row give; the differences as
// text, empty when all agree. masProbable: the flag of the run's kind of
// rows; umbralCapital: the per-experiment threshold of "NPA".
inline QStringList comparaConConsultas(strategic::CDatos &datos, const QSqlDatabase &informes,
                                       const QSqlDatabase &empresa, bool masProbable, double umbralCapital)
{
    QStringList diferencias;
    // Year N-1; the projected years compared below are y + 2 to y + 4, for example 2026 to 2028
    // when desde is in 2024.
    const int y = datos.desde.year();
    const int flag = masProbable ? -1 : 0;
    // Held as a double so that the ratios below are not integer divisions. It is the configured
    // number of experiments, not the number of rows found, and must be above zero because the
    // interval divides by it.
    const double n = datos.Politicas_Estrategicas.NumeroExperimentos;
    // Only the expected value is rounded; the obtained one already comes from a fixed-point field,
    // so exact equality is meant. The message prints the unrounded expectation with 17 digits,
    // enough to tell two doubles apart.
    const auto compara = [&](const QString &que, double obtenido, double esperado) {
        if (obtenido != cuatroDecimales(esperado))
            diferencias << QStringLiteral("%1: %2, consulta %3")
                               .arg(que)
                               .arg(obtenido, 0, 'g', 17)
                               .arg(esperado, 0, 'g', 17);
    };
    if (datos.Estadisticos.Count() != 9)
        diferencias << QStringLiteral("%1 statistics").arg(datos.Estadisticos.Count());
    for (const EstadisticoEsperado &e : nueveEstadisticos()) {
        const auto est = datos.Estadisticos.Item(e.clave);
        const QString v = e.columna;
        const QString deTipo = QStringLiteral(" FROM contablebpgc WHERE masprobable = %1").arg(flag);
        const QVariantMap plan
            = unaFila(empresa, QStringLiteral("SELECT * FROM mobe_datos WHERE idano = ?"), { datos.Idano });
        for (int k = 1; k <= 3; ++k) {
            const int ano = y + 1 + k;
            const QString que = e.clave + QStringLiteral(" ") + QString::number(ano) + QStringLiteral(" ");
            const auto item = est->AnalisisPorAños.Item(ano);
            const QString delAno = deTipo + QStringLiteral(" AND ano = %1").arg(ano);
            const double media = unValor(informes, QStringLiteral("SELECT AVG(%1)").arg(v) + delAno);
            compara(que + QStringLiteral("Media"), item->Media.toDouble(), media);
            // COUNT of the column leaves out Null measures, as AVG and SUM do, while COUNT(*)
            // includes them.
            const double filas = unValor(informes, QStringLiteral("SELECT COUNT(%1)").arg(v) + delAno);
            const double todas = unValor(informes, QStringLiteral("SELECT COUNT(*)") + delAno);
            const double cuadrados
                = unValor(informes, QStringLiteral("SELECT SUM((%1 - ?) * (%1 - ?))").arg(v) + delAno,
                          { media, media });
            // Sample deviation, dividing by the rows less one: 10, 20 and 30 give sqrt(200 / 2) =
            // 10. A single row gives 0 rather than a division by zero.
            compara(que + QStringLiteral("DesviacionTipica"), item->DesviacionTipica.toDouble(),
                    filas > 1 ? std::sqrt(cuadrados / (filas - 1)) : 0.0);
            compara(que + QStringLiteral("maximo"), item->maximo.toDouble(),
                    unValor(informes, QStringLiteral("SELECT MAX(%1)").arg(v) + delAno));
            compara(que + QStringLiteral("minimo"), item->minimo.toDouble(),
                    unValor(informes, QStringLiteral("SELECT MIN(%1)").arg(v) + delAno));
            const double bajo = unValor(
                informes, QStringLiteral("SELECT COUNT(*)") + delAno + QStringLiteral(" AND %1 < 0").arg(v));
            // With 3 rows below zero and 50 experiments this is 6.
            compara(que + QStringLiteral("Probabilidad_Default"), item->Probabilidad_Default.toDouble(),
                    bajo > 0 ? 100.0 * (bajo / n) : 0.0);
            // The target is rounded to a whole number first, and that rounded value is also the
            // limit of the count below.
            const qint32 objetivo = common::CLng(plan.value(v + QStringLiteral("_%1").arg(k)).toDouble());
            compara(que + QStringLiteral("RangoPercentil_VALOR"), item->RangoPercentil_VALOR, objetivo);
            const double bajoObjetivo = unValor(
                informes, QStringLiteral("SELECT COUNT(*)") + delAno + QStringLiteral(" AND %1 < ?").arg(v),
                { objetivo });
            compara(que + QStringLiteral("Rango_Percentil"), item->Rango_Percentil.toDouble(),
                    bajoObjetivo > 0 ? 100.0 * (bajoObjetivo / n) : 0.0);
            // With no row below the target the complement is the full 100.
            compara(que + QStringLiteral("Uno_Menos_Rango_Percentil"),
                    item->Uno_Menos_Rango_Percentil.toDouble(),
                    bajoObjetivo > 0 ? 100.0 * (1.0 - bajoObjetivo / n) : 100.0);
            // Zero-based offset into the ascending values: 5 percent of 50 rows is 2.5, so offset
            // 2, the third smallest. The percentile must stay below 100, since an offset equal to
            // the row count selects nothing.
            const int posicion = int(std::floor(est->AnalisisPorAños.Percentil_a_Calcular / 100.0 * todas));
            compara(que + QStringLiteral("Percentil"), item->Percentil.toDouble(),
                    unValor(informes,
                            QStringLiteral("SELECT %1").arg(v) + delAno
                                + QStringLiteral(" ORDER BY %1 LIMIT 1 OFFSET %2").arg(v).arg(posicion)));
        }
        // Over the experiments.
        const auto &x = est->AnalisisPorExperimento;
        const double umbral = e.clave == QStringLiteral("NPA") ? umbralCapital : 0.0;
        // An experiment counts once however many of its years fall below the threshold.
        const double r = unValor(informes,
                                 QStringLiteral("SELECT COUNT(DISTINCT idexperimento)") + deTipo
                                     + QStringLiteral(" AND %1 < ?").arg(v),
                                 { umbral });
        // Half-width of a 95 % interval at the widest case, p = 0.5, hence 0.25 = 0.5 * 0.5. For
        // 50 experiments it is 13.8593 points.
        const double h = common::Round(std::sqrt(0.25 / n) * 1.96 * 100.0, 4);
        const QString que = e.clave + QStringLiteral(" experiments ");
        if (r > 0) {
            // The larger of the two counts as divisor keeps the result at 100 or less. It is
            // rounded before the half-width is applied, so both bounds start from the stored
            // figure: 3 of 50 gives 6, with bounds 0 (cut from -7.8593) and 19.8593.
            const double p = cuatroDecimales(100.0 * (r / std::max(r, n)));
            compara(que + QStringLiteral("Probabilidad_Default"), x.Probabilidad_Default.toDouble(), p);
            compara(que + QStringLiteral("Inferior"), x.Probabilidad_default_Inferior.toDouble(),
                    std::max(0.0, cuatroDecimales(p - h)));
            compara(que + QStringLiteral("Superior"), x.Probabilidad_default_Superior.toDouble(),
                    std::min(100.0, cuatroDecimales(p + h)));
        } else {
            compara(que + QStringLiteral("Probabilidad_Default"), x.Probabilidad_Default.toDouble(), 0.0);
            // With no experiment below the threshold, the upper bound is the half-width alone.
            compara(que + QStringLiteral("Superior"), x.Probabilidad_default_Superior.toDouble(), h);
        }
        // The limit here is zero for every statistic, "NPA" included, unlike the threshold used
        // above.
        const double r2 = unValor(informes,
                                  QStringLiteral("SELECT COUNT(DISTINCT idexperimento)") + deTipo
                                      + QStringLiteral(" AND %1 < 0").arg(v));
        const double rango = r2 > 0 ? cuatroDecimales(r2 / n * 100.0) : 0.0;
        compara(que + QStringLiteral("Rango_Percentil"), x.Rango_Percentil.toDouble(), rango);
        // With no experiment below zero the complement expected is 0, whereas the yearly one is
        // 100.
        compara(que + QStringLiteral("Uno_Menos_Rango_Percentil"), x.Uno_Menos_Rango_Percentil.toDouble(),
                r2 > 0 ? 100.0 - rango : 0.0);
        // Counted from the rows, because the offset must fit the number of groups the query really
        // returns.
        const double experimentos
            = unValor(informes, QStringLiteral("SELECT COUNT(DISTINCT idexperimento)") + deTipo);
        const int posicion = int(std::floor(x.Percentil_a_Calcular / 100.0 * experimentos));
        // Each experiment is represented by its lowest value over the years, so 5, -2 and 7 enter
        // the ordering as -2.
        compara(
            que + QStringLiteral("Percentil"), x.Percentil.toDouble(),
            unValor(
                informes,
                QStringLiteral("SELECT MIN(%1) AS m").arg(v) + deTipo
                    + QStringLiteral(" GROUP BY idexperimento ORDER BY m LIMIT 1 OFFSET %1").arg(posicion)));
    }
    return diferencias;
}

} // namespace estrategiatest

// Calls preparar(&why, &sinServidor) of a test's own set-up object; skips
// the test when the engine's server is missing, except under CI.
#define ESTRATEGIA_PREPARAR_OBJETO(objeto)                                                                   \
    do {                                                                                                     \
        QString porque_;                                                                                     \
        bool sinServidor_ = false;                                                                           \
        if (!(objeto).preparar(&porque_, &sinServidor_)) {                                                   \
            if (sinServidor_ && !testsupport::runningInCi())                                                 \
                QSKIP(qPrintable(porque_));                                                                  \
            QFAIL(qPrintable(porque_));                                                                      \
        }                                                                                                    \
    } while (false)
