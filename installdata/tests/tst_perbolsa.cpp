// quintara's market price-earnings series as the build leaves it in its
// local report database: the columns the valuation reads, and the three
// derived columns of every row recomputed from the shipped values, so that an
// edited series is told the values it must carry.
#include "common/tests/support/testenvironment.h"
#include "installdata/tests/builtfile.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

QString reportDatabase()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR")
        + QStringLiteral("/installation/datoslocales/quintara/v2008.xel");
}

// The value at a 0-based position of the sorted values, interpolated
// linearly between its two neighbours.
double atPosition(const QList<double> &sorted, double position)
{
    const auto i = qsizetype(std::floor(position));
    if (i + 1 >= sorted.size())
        return sorted.last();
    return sorted[i] + (sorted[i + 1] - sorted[i]) * (position - double(i));
}

// The valuation's rank of p among the sorted values: -5 below the lowest, 0
// at it, 100 at the highest, 105 above; between them the share of the values
// at or below p (the step 1/N and k steps in single precision) plus the
// linear part up to the next value.
double rank(const QList<double> &sorted, double p)
{
    const double low = sorted.first();
    const double high = sorted.last();
    if (p < low)
        return -5;
    if (p > high)
        return 105;
    if (p == high)
        return 100;
    if (p == low)
        return 0;
    const float step = float(1.0 / double(sorted.size()));
    qsizetype k = 0;
    while (p >= sorted[k])
        ++k;
    const double below = sorted[k - 1];
    const double above = sorted[k];
    return 100 * (double(float(k) * step) + (p - below) * double(step) / (above - below));
}

} // namespace

class TestPerBolsa : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableHoldsTheColumnsTheValuationReads();
    void derivedColumnsFollowTheSeries();
};

void TestPerBolsa::tableHoldsTheColumnsTheValuationReads()
{
    BuiltFile built(reportDatabase());
    QVERIFY2(built.ok(), qPrintable(reportDatabase()));
    QSqlQuery q(built.db());
    QVERIFY(q.exec(QStringLiteral("SELECT name, type, pk FROM pragma_table_info('per_bolsa') ORDER BY cid")));
    QStringList columns;
    while (q.next())
        columns << q.value(0).toString() + u' ' + q.value(1).toString().toLower()
                + (q.value(2).toInt() > 0 ? QStringLiteral("|key") : QString());
    QCOMPARE(columns,
             QStringList({ QStringLiteral("id integer|key"), QStringLiteral("ano integer"),
                           QStringLiteral("valor double precision"),
                           QStringLiteral("per_q1_bolsa double precision"),
                           QStringLiteral("per_q3_bolsa double precision"),
                           QStringLiteral("rangopercentilermediobolsa double precision") }));
}

// Every row carries the quartiles of the values (positions (N - 1)/4 and
// 3(N - 1)/4) and the rank of their mean; the values are numbers, one a year.
void TestPerBolsa::derivedColumnsFollowTheSeries()
{
    BuiltFile built(reportDatabase());
    QVERIFY2(built.ok(), qPrintable(reportDatabase()));
    QSqlQuery q(built.db());
    QVERIFY2(q.exec(QStringLiteral("SELECT id, ano, valor, typeof(valor), per_q1_bolsa, per_q3_bolsa, "
                                   "rangopercentilermediobolsa FROM per_bolsa ORDER BY id")),
             qPrintable(q.lastError().text()));
    struct Row
    {
        qint64 id;
        double q1, q3, range;
    };
    QList<Row> rows;
    QList<double> values;
    QSet<int> years;
    QStringList faults;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        const QString type = q.value(3).toString();
        if (type != QLatin1String("real") && type != QLatin1String("integer"))
            faults << QStringLiteral("id %1: valor is %2, not a number").arg(id).arg(type);
        if (q.value(1).isNull() || years.contains(q.value(1).toInt()))
            faults << QStringLiteral("id %1: no year, or the year of another row").arg(id);
        years << q.value(1).toInt();
        values << q.value(2).toDouble();
        rows << Row { id, q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toDouble() };
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QVERIFY2(values.size() >= 2, "per_bolsa holds fewer than two years");

    double sum = 0;
    for (double v : std::as_const(values))
        sum += v;
    QList<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const double n = double(sorted.size());
    const double q1 = atPosition(sorted, (n - 1) / 4);
    const double q3 = atPosition(sorted, 3 * (n - 1) / 4);
    const double range = rank(sorted, sum / n);
    // One line a column: how many rows differ, the first of them and the value due.
    const auto check = [&](const char *column, double Row::*stored, double due) {
        qsizetype differing = 0;
        const Row *first = nullptr;
        for (const Row &row : std::as_const(rows)) {
            if (std::abs(row.*stored - due) <= 1e-9 * qMax(1.0, std::abs(due)))
                continue;
            ++differing;
            if (!first)
                first = &row;
        }
        if (first)
            faults << QStringLiteral("%1 differs in %2 rows (id %3 holds %4): the series gives %5")
                          .arg(QLatin1String(column))
                          .arg(differing)
                          .arg(first->id)
                          .arg(first->*stored, 0, 'g', 15)
                          .arg(due, 0, 'g', 15);
    };
    check("per_q1_bolsa", &Row::q1, q1);
    check("per_q3_bolsa", &Row::q3, q3);
    check("rangopercentilermediobolsa", &Row::range, range);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

VENNICK_TEST_MAIN(TestPerBolsa)
#include "tst_perbolsa.moc"
