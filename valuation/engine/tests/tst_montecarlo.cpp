// The Monte-Carlo valuation of a loaded model: its rows in montecarlo, its
// statistics and data checks, the refusal of no scenarios and the failed
// runs, which keep neither rows nor values; and the column statistics of
// ValoresVariables on the program database of the engine under test.
#include "common/tests/support/testenvironment.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/tests/support/valoracionfixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using valoraciontest::Modelo;
using valoraciontest::Mundo;
using valuation::OPrediccion;

namespace {

// The upper bound is the largest value of qint16, the type the scenario count is passed in.
const QString kSinEscenarios
    = QStringLiteral("El número de escenarios de la valoración Montecarlo debe estar entre 1 y 32767.");

// Three years, no tax, loans 100 and equity 300 in the last one, both premium
// limits 16 % and bonds 5 %: factor 0.25, premium 0.2, Ke = WACC = 0.25.
Modelo modeloCerrado()
{
    Modelo m;
    m.fechaFinal = QDate(2021, 12, 31);
    // The last year is dropped together with the earlier end date, so the years and the period
    // still agree. Three historical years leave two projected ones, x = 0 and x = 1.
    m.anos.removeLast();
    m.anos.last().prestamos = 100.0;
    m.anos.last().neto = 300.0;
    m.t = 0;
    m.kd = 25;
    // Equal limits close the range, so the premium comes out the same whatever is drawn: 0.16 × (1
    // + 100 / 400) = 0.2, and Ke = 0.05 + 0.2. As Kd is 25 % too and there is no tax, the weights
    // of debt and equity can't move the WACC from 0.25.
    m.prInferior = m.prSuperior = 16;
    m.bonos = 5;
    return m;
}

bool fijarLimites(Mundo &mundo, int x, double inferior, double superior)
{
    // An UPDATE adds no row, so the one for `x` has to be there already; the tests call this after
    // CargarDatos.
    return datatest::ejecutar(
        mundo.dbInformes(),
        QStringLiteral("UPDATE tendencia SET limiteinferior = ?, limitesuperior = ? WHERE x = ?"),
        { inferior, superior, x });
}

qint64 filasMontecarlo(Mundo &mundo)
{
    return datatest::primerValor(mundo.dbInformes(), QStringLiteral("SELECT count(*) FROM montecarlo"), {})
        .toLongLong();
}

// The montecarlo rows in IDMontecarlo order, columns by name.
QList<QVariantMap> filas(Mundo &mundo)
{
    return valoraciontest::filasPorNombre(mundo.dbInformes(),
                                          QStringLiteral("SELECT * FROM montecarlo ORDER BY idmontecarlo"));
}

QList<int> senales(const QSignalSpy &spy)
{
    // The first argument of each emission, in the order they came.
    QList<int> r;
    for (const QList<QVariant> &s : spy)
        r << s.value(0).toInt();
    return r;
}

QList<int> codigos(Mundo &mundo)
{
    QList<int> r;
    for (const auto &f : mundo.hallazgos().findings()) {
        r << f.numero;
        // A finding with text adds a -1 after its number, so { 15, -1 } no longer equals the
        // expected { 15 } and the stray text fails the comparison.
        if (!f.texto.isEmpty())
            r << -1; // an extra text where none belongs
    }
    return r;
}

// The seven values go in as mean, dispersion, minimum and maximum, then mean, minimum and maximum
// less the loans. The dispersion has no counterpart without loans, as taking off a constant
// doesn't change it.
void compararValores(const OPrediccion &p, const std::array<double, 7> &v)
{
    QCOMPARE_CERCA(p.ValorMedioEmpresa, v[0]);
    QCOMPARE_CERCA(p.DispersionEmpresa, v[1]);
    QCOMPARE_CERCA(p.ValorMinimoEmpresa, v[2]);
    QCOMPARE_CERCA(p.ValorMaximoEmpresa, v[3]);
    QCOMPARE_CERCA(p.ValorMedioEmpresa_menosPrestamos, v[4]);
    QCOMPARE_CERCA(p.ValorMinimoEmpresa_menosPrestamos, v[5]);
    QCOMPARE_CERCA(p.ValorMaximoEmpresa_menosPrestamos, v[6]);
}

} // namespace

class TestMontecarlo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closedForm();
    void countsOfALongerRun();
    void refusedAndFailedRunsKeepNothing_data();
    void refusedAndFailedRunsKeepNothing();
    void columnStatistics_data();
    void columnStatistics();
};

void TestMontecarlo::closedForm()
{
    Mundo mundo;
    const Modelo m = modeloCerrado();
    VALORACION_PREPARAR(mundo, m);
    // The load's premium, then per experiment the premium and the two flows.
    OPrediccion p(mundo.entradas({ 0, 0, 0, 0, 0, 0, 0.5, 0, 0, 0.25 }));
    QVERIFY(p.CargarDatos(m.idano, 3, 0.0f, QString(), QString(), QString()));
    // Equal limits fix the first flow at 100 for any draw. The second runs from 80 to 160, so its
    // draws of 0 and 0.5 give 80 and 120.
    QVERIFY(fijarLimites(mundo, 0, 100, 100));
    QVERIFY(fijarLimites(mundo, 1, 80, 160));
    // Drops what the load reported, so the codes compared below are those of the run alone.
    mundo.hallazgos().clear();
    // `Montecarlo` is the name of the method and of the signal; qOverload picks the one with a
    // single int.
    QSignalSpy spy(&p, qOverload<int>(&OPrediccion::Montecarlo));

    QVERIFY(p.Montecarlo(10, 30, 2, m.idano));
    QCOMPARE(mundo.mensajes().texts(), QStringList());
    // One signal per experiment, numbered from 0.
    QCOMPARE(senales(spy), (QList<int> { 0, 1 }));
    QCOMPARE(codigos(mundo), QList<int> { 15 });
    QCOMPARE(p.Escenarios, 2);
    QCOMPARE_CERCA(p.Ke, 0.25);
    QCOMPARE_CERCA(p.WACC, 0.25);

    const QList<QVariantMap> r = filas(mundo);
    // Two experiments, as asked for.
    QCOMPARE(r.size(), 4);
    // Accumulated present values at 25 %: 100 / 1.25 = 80, then 80 + 80 / 1.5625 = 131.2 in the
    // first experiment and 80 + 120 / 1.5625 = 156.8 in the second.
    const double pronostico[] = { 80, 131.2, 80, 156.8 };
    const double flte[] = { 100, 80, 100, 120 };
    // The last flow as a perpetuity, brought back two years: 80 / 0.25 × 0.64 = 204.8 and 120 /
    // 0.25 × 0.64 = 307.2. Added to the accumulated 131.2 and 156.8, they give the company values
    // 336 and 464.
    const double continuacion[] = { 204.8, 307.2 };
    const double empresa[] = { 336, 464 };
    for (int k = 0; k < 4; ++k) {
        const QVariantMap &f = r[k];
        const auto v = [&](const char *c) {
            return f.value(QLatin1String(c)).toDouble();
        };
        // Keys start at 1 and run on across experiments, while experiments and years count from 0:
        // k = 2 is key 3, experiment 1, x = 0.
        QCOMPARE(f.value(QStringLiteral("idmontecarlo")).toLongLong(), k + 1);
        QCOMPARE(f.value(QStringLiteral("idexperimento")).toInt(), k / 2);
        QCOMPARE(f.value(QStringLiteral("x")).toInt(), k % 2);
        QCOMPARE_CERCA(v("valorpronostico"), pronostico[k]);
        QCOMPARE_CERCA(v("flte"), flte[k]);
        QCOMPARE_CERCA(v("limiteinferior"), k % 2 ? 80.0 : 100.0);
        QCOMPARE_CERCA(v("limitesuperior"), k % 2 ? 160.0 : 100.0);
        for (const char *c : { "ts", "wacc", "ke" })
            QCOMPARE_CERCA(v(c), 0.25);
        QCOMPARE_CERCA(v("primariesgo"), 0.2);
        QCOMPARE_CERCA(v("pr_factorcorreccion"), 0.25);
        QCOMPARE_CERCA(v("kd"), 0.25);
        QCOMPARE_CERCA(v("rf"), 0.05);
        QCOMPARE_CERCA(v("t"), 0.0);
        // Only the last year of an experiment carries the continuation and company values. The
        // earlier rows hold Null and not 0, so they stay out of averages taken in SQL.
        if (k % 2 == 0) {
            QVERIFY(f.value(QStringLiteral("valorcontinuacion")).isNull());
            QVERIFY(f.value(QStringLiteral("valorempresa")).isNull());
        } else {
            QCOMPARE_CERCA(v("valorcontinuacion"), continuacion[k / 2]);
            QCOMPARE_CERCA(v("valorempresa"), empresa[k / 2]);
        }
    }

    // The values 336 and 464 lie 64 either side of 400, so the dispersion is √(2 × 64² / 1) =
    // 90.5097. The interval is 1.96 × 90.5097 / √2 = 125.44 on each side. The last three figures
    // are less the loans of 100.
    compararValores(p, { 400, 90.50966799, 274.56, 525.44, 300, 174.56, 425.44 });
    // The same statistics by SQL over the stored rows.
    QSqlQuery q(mundo.dbInformes());
    QVERIFY(q.exec(QStringLiteral("SELECT avg(valorempresa), count(*), sum(valorempresa * valorempresa) "
                                  "FROM montecarlo WHERE valorempresa <> 0")));
    QVERIFY(q.next());
    // The comparison with nonzero leaves out the Null rows, so n is 2 experiments and not 4 rows.
    // The squares sum to 328192; less 2 × 400² that is 8192, and its root over n - 1 = 1 is the
    // same 90.5097.
    const double media = q.value(0).toDouble();
    const double n = q.value(1).toDouble();
    QCOMPARE_CERCA(p.ValorMedioEmpresa, media);
    QCOMPARE_CERCA(p.DispersionEmpresa, std::sqrt((q.value(2).toDouble() - n * media * media) / (n - 1)));
}

void TestMontecarlo::countsOfALongerRun()
{
    Mundo mundo;
    const Modelo m; // four years
    VALORACION_PREPARAR(mundo, m);
    // Each experiment takes four draws, the premium and three flows, so the load and twenty
    // experiments use 81; the list holds 87.
    OPrediccion p(mundo.entradas(QList<double>(1 + 21 * 4 + 2, 0.5)));
    QVERIFY(p.CargarDatos(m.idano, 3, 0.0f, QString(), QString(), QString()));
    // Four historical years give three projected ones. With every draw at 0.5 the flows are 15,
    // 15.5 and 16 in each experiment.
    for (int x = 0; x < 3; ++x)
        QVERIFY(fijarLimites(mundo, x, 10, 20 + x));
    QSignalSpy spy(&p, qOverload<int>(&OPrediccion::Montecarlo));

    QVERIFY(p.Montecarlo(10, 30, 20, m.idano));
    QCOMPARE(spy.count(), 20);
    const QList<QVariantMap> r = filas(mundo);
    QCOMPARE(r.size(), 60);
    for (int k = 0; k < 60; ++k) {
        QCOMPARE(r[k].value(QStringLiteral("idmontecarlo")).toLongLong(), k + 1);
        QCOMPARE(r[k].value(QStringLiteral("idexperimento")).toInt(), k / 3);
        QCOMPARE(r[k].value(QStringLiteral("x")).toInt(), k % 3);
    }
    // Every experiment drew the same: no dispersion, the interval closes.
    QCOMPARE_CERCA(p.DispersionEmpresa, 0.0);
    QCOMPARE_CERCA(p.ValorMinimoEmpresa, p.ValorMedioEmpresa);
    QVERIFY(p.ValorMedioEmpresa > 0);
    // Nothing was cleared after the load, so this covers the findings of the load and of the run.
    QCOMPARE(mundo.hallazgos().findings().isEmpty(), true);

    // One present value at 25 % of a flow of 200 over the four years.
    QCOMPARE_CERCA(p.ValorPronostico(0, 0.5, 100, 300), 200 * (0.8 + 0.64 + 0.512 + 0.4096));
}

void TestMontecarlo::refusedAndFailedRunsKeepNothing_data()
{
    QTest::addColumn<int>("escenarios");
    QTest::addColumn<QString>("cambio"); // applied to tendencia before the second run
    QTest::addColumn<QString>("mensaje");
    // The count after the second run, not the rows it wrote.
    QTest::addColumn<int>("filasQuedan");

    // Refused before the table is touched, so the 2 × 2 rows of the good run stay, although its
    // values are reset.
    QTest::newRow("no scenarios") << 0 << QString() << kSinEscenarios << 4;
    // The first year still has its row, so the run fails inside an experiment. No rows at all are
    // left, neither its own nor those of the good run.
    QTest::newRow("a year without its row")
        << 2 << QStringLiteral("DELETE FROM tendencia WHERE x = 1")
        << QStringLiteral("Error en Montecarlo: No hay registro actual") << 0;
    QTest::newRow("a limit left Null") << 2 << QStringLiteral("UPDATE tendencia SET limitesuperior = NULL")
                                       << QStringLiteral("Error en Montecarlo: Uso no válido de Null") << 0;
}

void TestMontecarlo::refusedAndFailedRunsKeepNothing()
{
    QFETCH(int, escenarios);
    QFETCH(QString, cambio);
    QFETCH(QString, mensaje);
    QFETCH(int, filasQuedan);

    Mundo mundo;
    const Modelo m = modeloCerrado();
    VALORACION_PREPARAR(mundo, m);
    // More than the load and two runs of two experiments can draw: 1 + 6 + 6 = 13.
    OPrediccion p(mundo.entradas(QList<double>(40, 0.5)));
    QVERIFY(p.CargarDatos(m.idano, 3, 0.0f, QString(), QString(), QString()));
    QVERIFY(fijarLimites(mundo, 0, 100, 100));
    QVERIFY(fijarLimites(mundo, 1, 80, 160));
    // A good run first, whose rows and values must not survive.
    QVERIFY(p.Montecarlo(10, 30, 2, m.idano));
    QVERIFY(p.ValorMedioEmpresa > 0);
    if (!cambio.isEmpty())
        QVERIFY(datatest::ejecutar(mundo.dbInformes(), cambio, {}));
    // The good run may have reported findings; they must not count against the second one.
    mundo.hallazgos().clear();
    QSignalSpy spy(&p, qOverload<int>(&OPrediccion::Montecarlo));

    QVERIFY(!p.Montecarlo(10, 30, qint16(escenarios), m.idano));
    QCOMPARE(mundo.mensajes().texts(), QStringList { mensaje });
    // A refusal is a warning, a run that broke off is an error.
    QCOMPARE(mundo.mensajes().last().icon,
             escenarios < 1 ? common::MessageIcon::Exclamation : common::MessageIcon::Critical);
    QCOMPARE(filasMontecarlo(mundo), qint64(filasQuedan));
    QCOMPARE(p.Escenarios, 0);
    // The good run left a mean above 0, so zeros here show a reset and not values that were never
    // set.
    compararValores(p, { 0, 0, 0, 0, 0, 0, 0 });
    QVERIFY(mundo.hallazgos().findings().isEmpty());
    // Checked for the refusal alone: a failed run may have signalled an experiment before it
    // stopped.
    if (escenarios < 1)
        QCOMPARE(spy.count(), 0);
}

void TestMontecarlo::columnStatistics_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QDate>("desde");
    QTest::addColumn<QList<double>>("esperado"); // maximum, minimum, mean

    const QDate inicio(2019, 1, 1);
    // The years after the first: results 200, 240 and 320.
    QTest::newRow("a column") << QStringLiteral("resultado") << inicio
                              << QList<double> { 320, 200, 253.333333333333 };
    // Column names match without regard to case.
    QTest::newRow("spelled otherwise")
        << QStringLiteral("Resultado") << inicio << QList<double> { 320, 200, 253.333333333333 };
    // The year the range starts in is left out, as 2019 is above. Starting in 2022, the last year,
    // leaves none, and the outputs are cleared to 0.
    QTest::newRow("no year in range")
        << QStringLiteral("resultado") << QDate(2022, 1, 1) << QList<double> { 0, 0, 0 };
    // Rows in range but no values in them end like an empty range: zeros and no message.
    QTest::newRow("all Null") << QStringLiteral("flte") << inicio << QList<double> { 0, 0, 0 };
    // Not a column of modelo: nothing runs, the outputs stay.
    QTest::newRow("no such column") << QStringLiteral("noexiste") << inicio << QList<double> { 7, 7, 7 };
    // The text is matched as a whole against the column names, so a real column followed by
    // anything more is no column either.
    QTest::newRow("more than a name")
        << QStringLiteral("resultado) FROM modelo; --") << inicio << QList<double> { 7, 7, 7 };
}

void TestMontecarlo::columnStatistics()
{
    QFETCH(QString, columna);
    QFETCH(QDate, desde);
    QFETCH(QList<double>, esperado);

    Mundo mundo;
    const Modelo m;
    VALORACION_PREPARAR(mundo, m);
    OPrediccion p(mundo.entradas({}));
    // Starting at 7 tells outputs that were left alone from outputs that were set to 0.
    double maximo = 7, minimo = 7, media = 7;
    p.ValoresVariables(m.idano, desde, m.fechaFinal, columna, maximo, minimo, media);
    QCOMPARE_CERCA(maximo, esperado[0]);
    QCOMPARE_CERCA(minimo, esperado[1]);
    QCOMPARE_CERCA(media, esperado[2]);
    // Holds for every row of the data: even an unknown column is passed over without a message.
    QCOMPARE(mundo.mensajes().texts(), QStringList());
}

VENNICK_TEST_MAIN(TestMontecarlo)
#include "tst_montecarlo.moc"
