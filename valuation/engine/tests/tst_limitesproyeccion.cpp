// The means and limits the results step reads from table montecarlo (a copy
// of quintara's built report database) into the report variables, the check
// of the history's fixed assets on the program database of the engine under
// test, and the company-value writer's reset of its table.
#include "common/memoryreportvariables.h"
#include "common/tests/support/testenvironment.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/tests/support/resultadosfixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>
#include <optional>

using common::MemoryFindings;
using common::MemoryReportVariables;
using common::MessageIcon;
using valoraciontest::Modelo;
using valoraciontest::Mundo;
using valuation::OPrediccion;

namespace {

using Fila = valoraciontest::FilaMontecarlo;

bool sembrar(Mundo &mundo, const QList<Fila> &filas)
{
    // The rows go to the report database of `mundo`, not to its program database, so the world has
    // to be prepared before this is called.
    return valoraciontest::sembrarMontecarlo(mundo.dbInformes(), filas);
}

// An experiment of `anos` projected years whose limits grow with x.
QList<Fila> experimento(int numero, int anos, double base)
{
    QList<Fila> filas;
    // x counts from 0, where both limits equal `base`, and they part by 10 a year on either side.
    // With base 110 and four years the upper limits are 110, 120, 130, 140 and the lower ones 110,
    // 100, 90, 80. The flow is 100 in every row, so only the limits tell the years apart.
    for (int x = 0; x < anos; ++x)
        filas << Fila { numero, x, 100, base + 10 * x, base - 10 * x };
    return filas;
}

const QString kSuperiorVC = QStringLiteral("@lim_superior_valor_continuacion@");
const QString kInferiorVC = QStringLiteral("@lim_inferior_valor_continuacion@");

// The twelve names in a fixed order that the tests index by: 0 and 1 are the first-year pair, then
// 2 + 2k is the upper and 3 + 2k the lower limit of yearly pair k, for k from 0 to 4. Reordering
// or inserting a name shifts those indices. The texts are also the keys the store is searched by,
// so they must stay letter for letter as they are.
QStringList nombresMontecarlo()
{
    QStringList n { QStringLiteral("@flte_lim_superior_año_incial_proyeccion@"),
                    QStringLiteral("@flte_lim_inferior_año_incial_proyeccion@") };
    for (const QString &s : { QStringLiteral("#n#"), QStringLiteral("#n+1#"), QStringLiteral("#n+2#"),
                              QStringLiteral("#n+3#"), QStringLiteral("#n+4#") })
        n << QStringLiteral("@lim_superior_flte_proyactado@") + s
          << QStringLiteral("@lim_inferior_flte_proyectado@") + s;
    return n;
}

// The store of a run with every variable these procedures write, in "variables".
struct Almacen
{
    MemoryReportVariables store { common::ProgramId::Quintara };
    // Declared after `store`, so it is destroyed before the store it was opened from.
    std::unique_ptr<common::ReportVariableTable> rst;
    Almacen()
    {
        // The rows are added before the table is opened. All start unwritten, which is what
        // `valor` and `escritas` rely on to tell what a procedure stored.
        for (const QString &n : nombresMontecarlo() + QStringList { kSuperiorVC, kInferiorVC })
            store.addRow(0, n, QStringLiteral("M"));
        rst = store.open(0);
    }
    // The stored value, or none when the variable was not written.
    std::optional<double> valor(const QString &nombre) const
    {
        // A missing row and a row not yet filled both give none, while a stored 0 counts as
        // written. The tests read through value_or(-1), a value none of them expects, so a
        // variable that was never written can't pass for a stored 0.
        const auto fila = store.row(0, nombre);
        if (!fila || !fila->rellena)
            return std::nullopt;
        return fila->valor.toDouble();
    }
    // Dereferences the row without a check: only for names the constructor added.
    bool error(const QString &nombre) const { return store.row(0, nombre)->err.toBool(); }
    int escritas() const
    {
        // Counts filled rows among the fourteen names, so a test can show that nothing was written
        // beyond the values it compares one by one.
        int n = 0;
        for (const QString &nombre : nombresMontecarlo() + QStringList { kSuperiorVC, kInferiorVC })
            n += valor(nombre).has_value();
        return n;
    }
};

// A macro and not a function, because a failing QVERIFY returns from the function it stands in and
// so has to stand in the test itself. It expands to two statements, so it needs braces under an
// `if`, and a braced list with commas as `filas` would be split into several arguments.
#define PREPARAR_CON_MONTECARLO(mundo, filas)                                                                \
    VALORACION_PREPARAR(mundo, Modelo());                                                                    \
    QVERIFY(sembrar(mundo, filas))

} // namespace

// Each test builds its own Mundo and its own variable store, so no state passes from one slot to
// the next. The store is declared before the OPrediccion that is given its address, and so
// outlives it.
class TestLimitesProyeccion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void continuationLimits_data();
    void continuationLimits();
    void meanLeavesOutTheYearPastTheFifth();
    void yearlyLimitsComeFromTheFirstRowsInKeyOrder();
    void shortTablesShowTheirMessageAndKeepWhatWasStored();
    void emptyTableShowsThreeMessagesAndStoresNothing();
    void fixedAssetsWithoutAmortisation();
    void companyValueWriterResetsItsTable();
};

void TestLimitesProyeccion::continuationLimits_data()
{
    // The rates and the limits cross over: the lower rate gives the upper limit and the upper rate
    // the lower one, since a flow divided by a smaller rate is worth more.
    QTest::addColumn<double>("waccSuperior");
    QTest::addColumn<double>("waccInferior");
    QTest::addColumn<double>("superior");
    QTest::addColumn<bool>("errSuperior");
    QTest::addColumn<double>("inferior");
    QTest::addColumn<bool>("errInferior");
    // 150 / 0.08 × 1.08^-5 and 90 / 0.11 × 1.11^-5.
    QTest::newRow("both rates") << 0.11 << 0.08 << 1276.0935 << false << 485.5511 << false;
    // 90 / 0 has no value, so the lower limit is stored as 0 with its error mark. The upper limit
    // depends on the other rate alone and is stored as in the first case.
    QTest::newRow("upper rate 0") << 0.0 << 0.08 << 1276.0935 << false << 0.0 << true;
    // The mirror case: 150 / 0 marks the upper limit, and the lower one is unchanged. One failed
    // division must not keep the other variable from being written.
    QTest::newRow("lower rate 0") << 0.11 << 0.0 << 0.0 << true << 485.5511 << false;
}

void TestLimitesProyeccion::continuationLimits()
{
    QFETCH(double, waccSuperior);
    QFETCH(double, waccInferior);
    QFETCH(double, superior);
    QFETCH(bool, errSuperior);
    QFETCH(double, inferior);
    QFETCH(bool, errInferior);
    // Two experiments of six projected years; the first x = 4 row carries 150 and 90.
    QList<Fila> filas = experimento(1, 6, 110) + experimento(2, 6, 500);
    // Index 4 is x = 4 of the first experiment, as each has six rows. The upper limit is 110 + 40
    // = 150 already; the next line moves the lower one from 70 to 90. The same year of the second
    // experiment holds 540 and 460, so taking the wrong row would change both results.
    filas[4].superior = 150;
    filas[4].inferior = 90;
    Mundo mundo;
    PREPARAR_CON_MONTECARLO(mundo, filas);
    Almacen almacen;
    auto entradas = mundo.entradas({ 0.5 });
    // The inputs are pointed at this test's store before the OPrediccion is built from them.
    entradas.variables = &almacen.store;
    OPrediccion prediccion(entradas);

    // The upper rate comes before the lower one; swapped arguments would give other limits without
    // any failure.
    prediccion.Limites_ValorContinuacion(5, waccSuperior, waccInferior, *almacen.rst);

    QCOMPARE(mundo.mensajes().texts(), QStringList());
    // QCOMPARE allows doubles only a tiny relative difference, so the expected figures are the
    // ones rounded to four decimals: 1276.09349... is stored as 1276.0935.
    QCOMPARE(almacen.valor(kSuperiorVC).value_or(-1), superior);
    QCOMPARE(almacen.error(kSuperiorVC), errSuperior);
    QCOMPARE(almacen.valor(kInferiorVC).value_or(-1), inferior);
    QCOMPARE(almacen.error(kInferiorVC), errInferior);
}

void TestLimitesProyeccion::meanLeavesOutTheYearPastTheFifth()
{
    QList<Fila> filas = experimento(1, 6, 110) + experimento(2, 6, 110);
    // Only x = 5, the sixth year, gets a flow that differs. With it the mean of the twelve rows
    // would be (10 × 100 + 2 × 1000) / 12 = 250; without it, exactly 100.
    for (Fila &f : filas)
        f.flte = f.x == 5 ? 1000 : 100;
    Mundo mundo;
    PREPARAR_CON_MONTECARLO(mundo, filas);
    OPrediccion prediccion(mundo.entradas({ 0.5 }));
    QCOMPARE(prediccion.Flte_media_proyeccion(), 100.0);
    QCOMPARE(mundo.mensajes().texts(), QStringList());
}

void TestLimitesProyeccion::yearlyLimitsComeFromTheFirstRowsInKeyOrder()
{
    // Five historical years: four rows per experiment, so the fifth row is
    // the first of the second experiment.
    Mundo mundo;
    PREPARAR_CON_MONTECARLO(mundo, experimento(1, 4, 110) + experimento(2, 4, 500));
    Almacen almacen;
    auto entradas = mundo.entradas({ 0.5 });
    entradas.variables = &almacen.store;
    OPrediccion prediccion(entradas);

    prediccion.LimitesMontecarlo(*almacen.rst);

    QCOMPARE(mundo.mensajes().texts(), QStringList());
    const QStringList n = nombresMontecarlo();
    // The first-year pair carries the x = 0 row, where both limits are 110, the same figures as
    // the first yearly pair below.
    QCOMPARE(almacen.valor(n[0]).value_or(-1), 110.0);
    QCOMPARE(almacen.valor(n[1]).value_or(-1), 110.0);
    // The fifth pair is 500 and 500, the x = 0 row of experiment 2. Rows are taken by position and
    // not by x, so the fifth is not 150 and 70, which continuing the first experiment would give.
    const double superior[] = { 110, 120, 130, 140, 500 };
    const double inferior[] = { 110, 100, 90, 80, 500 };
    for (int k = 0; k < 5; ++k) {
        QCOMPARE(almacen.valor(n[2 + 2 * k]).value_or(-1), superior[k]);
        QCOMPARE(almacen.valor(n[3 + 2 * k]).value_or(-1), inferior[k]);
    }
}

void TestLimitesProyeccion::shortTablesShowTheirMessageAndKeepWhatWasStored()
{
    // Three projected years: no x = 4 row and only three yearly pairs.
    Mundo mundo;
    PREPARAR_CON_MONTECARLO(mundo, experimento(1, 3, 110));
    Almacen almacen;
    auto entradas = mundo.entradas({ 0.5 });
    entradas.variables = &almacen.store;
    OPrediccion prediccion(entradas);

    // The order of these two calls is the order of the messages compared below. The first one
    // finds no x = 4 row and stops before it writes either of its variables.
    prediccion.Limites_ValorContinuacion(5, 0.11, 0.08, *almacen.rst);
    // Writes pair by pair as it moves through the rows, so what was stored before the rows ran out
    // stays.
    prediccion.LimitesMontecarlo(*almacen.rst);

    QCOMPARE(mundo.mensajes().texts(),
             (QStringList { QStringLiteral("Error en Limites_ValorContinuacion: No hay registro actual"),
                            QStringLiteral("Error en LimitesMontecarlo: No hay registro actual") }));
    QCOMPARE(mundo.mensajes().last().icon, MessageIcon::Exclamation);
    QVERIFY(!almacen.valor(kSuperiorVC));
    QVERIFY(!almacen.valor(kInferiorVC));
    const QStringList n = nombresMontecarlo();
    // Indices 6 and 7 are yearly pair 2, from the last row there is: 110 + 20 and 110 - 20. Index
    // 8 opens the fourth pair, which has no row.
    QCOMPARE(almacen.valor(n[6]).value_or(-1), 130.0);
    QCOMPARE(almacen.valor(n[7]).value_or(-1), 90.0);
    QVERIFY(!almacen.valor(n[8]));
    // The first-year pair and three yearly pairs: 2 + 3 × 2 = 8.
    QCOMPARE(almacen.escritas(), 8);
}

void TestLimitesProyeccion::emptyTableShowsThreeMessagesAndStoresNothing()
{
    Mundo mundo;
    PREPARAR_CON_MONTECARLO(mundo, {});
    Almacen almacen;
    auto entradas = mundo.entradas({ 0.5 });
    entradas.variables = &almacen.store;
    OPrediccion prediccion(entradas);

    // An average over no rows is Null, which ends in a message and a result of 0 instead of a
    // mean.
    QCOMPARE(prediccion.Flte_media_proyeccion(), 0.0);
    prediccion.Limites_ValorContinuacion(5, 0.11, 0.08, *almacen.rst);
    prediccion.LimitesMontecarlo(*almacen.rst);

    QCOMPARE(mundo.mensajes().texts(),
             (QStringList { QStringLiteral("Error en Flte_media_proyeccion: Uso no válido de Null"),
                            QStringLiteral("Error en Limites_ValorContinuacion: No hay registro actual"),
                            QStringLiteral("Error en LimitesMontecarlo: No hay registro actual") }));
    // Every message has to be a warning, not only the last one.
    for (const auto &r : mundo.mensajes().records())
        QCOMPARE(r.icon, MessageIcon::Exclamation);
    QCOMPARE(almacen.escritas(), 0);
}

void TestLimitesProyeccion::fixedAssetsWithoutAmortisation()
{
    Modelo m;
    // 2019, the period's first year, and 2021, hidden, lack it too.
    for (valoraciontest::Ano &a : m.anos) {
        // 2022 keeps its amortisation here. The other years get assets of both kinds with none, so
        // that 2020 is the one year where nothing excuses the lack.
        if (a.ano != 2022) {
            a.activofijointangible = 500;
            a.aaactivointangible = 0;
            a.activofijomaterial = 800;
            a.aaactivomaterial = 0;
        }
    }
    Mundo mundo;
    VALORACION_PREPARAR(mundo, m);
    QString why;
    // 2022: a Null amortisation of an intangible asset adds nothing.
    QVERIFY2(
        valoraciontest::ejecutar(mundo.dbPrograma(),
                                 QStringLiteral("UPDATE modelo SET visible = ? WHERE idanomodelo = ? AND "
                                                "ano = ?"),
                                 { 0, m.idano, 2021 }, &why),
        qPrintable(why));
    QVERIFY2(valoraciontest::ejecutar(mundo.dbPrograma(),
                                      QStringLiteral("UPDATE modelo SET aaactivointangible = NULL WHERE "
                                                     "idanomodelo = ? AND ano = ?"),
                                      { m.idano, 2022 }, &why),
             qPrintable(why));
    OPrediccion prediccion(mundo.entradas({ 0.5 }));
    // The period is set by hand because no data is loaded in this test. Its start makes 2019 the
    // first year, which is exempt.
    prediccion.desde = m.fechaInicio;
    prediccion.hasta = m.fechaFinal;

    prediccion.ComprobarAmortizaciones(4, 1, m.idano);

    // The whole list is compared, so a finding for 2019, 2021 or 2022 would fail the test as
    // surely as a missing one for 2020.
    QCOMPARE(
        mundo.hallazgos().findings(),
        (QList<MemoryFindings::Finding> { { 3, QStringLiteral("2020") }, { 4, QStringLiteral("2020") } }));
    QCOMPARE(mundo.mensajes().count(), 0);
}

void TestLimitesProyeccion::companyValueWriterResetsItsTable()
{
    Mundo mundo;
    const Modelo m; // four historical years: "variablesn_1"
    VALORACION_PREPARAR(mundo, m);
    // This test doesn't use Almacen, whose rows are all in table 0: four historical years select
    // table 1.
    MemoryReportVariables store(common::ProgramId::Quintara);
    for (const QString &n : { QStringLiteral("@valorminimoEmpresa@"), QStringLiteral("@ValorMaximoEmpresa@"),
                              QStringLiteral("@valormedioEmpresa@") })
        store.addRow(1, n, QStringLiteral("M"));
    common::ReportVariableRow &otra = store.addRow(1, QStringLiteral("@otra@"), QStringLiteral("M"));
    // Every field is set away from its cleared state, so each part of the reset can be seen. The
    // reference is used up before the next addRow, so nothing depends on its staying valid after
    // that.
    otra.valor = common::Currency(7.0);
    otra.err = true;
    otra.rellena = true;
    otra.pastel = true;
    // The same name in another table, to show that the writer keeps to the table of its count of
    // years.
    store.addRow(0, QStringLiteral("@valormedioEmpresa@"), QStringLiteral("M"));
    auto entradas = mundo.entradas({ 0.5 });
    entradas.variables = &store;
    OPrediccion prediccion(entradas);

    // Before any load there is no table for the count of years.
    prediccion.CalcularVariables_Borrame();
    QCOMPARE(mundo.mensajes().count(), 1);
    // The old 7 is still there: the writer gave its message without clearing any row.
    QCOMPARE(store.row(1, QStringLiteral("@otra@"))->valor.toDouble(), 7.0);

    QVERIFY(prediccion.CargarDatos(m.idano, 1, 25.0f, QString(), QString(), QString()));
    // The results are set directly, so the writer can be checked without a Monte-Carlo run. This
    // comes after the load, which may set values of its own.
    prediccion.ValorMinimoEmpresa = 1000.5;
    prediccion.ValorMaximoEmpresa = 3000.25;
    prediccion.ValorMedioEmpresa = 2000;
    prediccion.CalcularVariables_Borrame();

    // Still the one message from the call before the load; the second call added none.
    QCOMPARE(mundo.mensajes().count(), 1);
    QCOMPARE(store.row(1, QStringLiteral("@valorminimoEmpresa@"))->valor.toDouble(), 1000.5);
    QCOMPARE(store.row(1, QStringLiteral("@ValorMaximoEmpresa@"))->valor.toDouble(), 3000.25);
    QCOMPARE(store.row(1, QStringLiteral("@valormedioEmpresa@"))->valor.toDouble(), 2000.0);
    // A row the writer has no value for is cleared as well, so figures of an earlier valuation
    // don't remain in the table.
    const common::ReportVariableRow borrada = *store.row(1, QStringLiteral("@otra@"));
    QCOMPARE(borrada.valor.toDouble(), 0.0);
    QCOMPARE(borrada.err.toBool(), false);
    QCOMPARE(borrada.rellena, false);
    QCOMPARE(borrada.pastel, false);
    QCOMPARE(store.row(0, QStringLiteral("@valormedioEmpresa@"))->rellena, false);
}

VENNICK_TEST_MAIN(TestLimitesProyeccion)
#include "tst_limitesproyeccion.moc"
