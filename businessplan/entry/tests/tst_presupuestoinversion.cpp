// The investment-budget rows on each engine: a new row of the current
// element, the row's arithmetic as stored, the period kept within the row's
// bounds with its messages, the element choice and the delete.
#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/presupuestoplan.h"
#include "businessplan/entry/tests/support/entradafixture.h"
#include "common/variants.h"
#include "data/recordset.h"

#include <QtTest>

using businessplan::EntradaPlan;
using entradatest::MundoEntrada;

namespace {

// The bounds in this remark are the figures the tests below rest on: 3 and 6 are the limits a
// typed period is held to, 9 and 18 the shortest and longest period a machinery row can receive.
const QString kAplicaciones = QStringLiteral("Aplicaciones informáticas"); // 3 to 6 years, code 4
const QString kMaquinaria = QStringLiteral("Maquinaria"); // 9 to 18 years, code 8

// A new model of the shared world, opened.
struct Presupuesto
{
    // Only a reference to the world is kept, so the world must outlive this object; the opened
    // model belongs to it and goes with it at the end of the test.
    explicit Presupuesto(MundoEntrada &mundo)
        : m(mundo)
    { }

    MundoEntrada &m;
    std::unique_ptr<EntradaPlan> e;
    qint64 idano = 0;

    bool abrir(QString *error)
    {
        // The model is new and its key lands in idano, which is why filas() can expect exact
        // counts such as 0 or 2 although all tests share one database.
        e = m.abierta(&idano, error);
        return e != nullptr;
    }
    data::Recordset &rs() { return e->presupuestoActivoFijo(); }

    // Puts the element list on the element named so.
    bool sobre(const QString &elemento)
    {
        // The lookup gives -1 for an unknown name. It is tested before the move so that a misspelt
        // element fails here and not as a wrong row later.
        const int fila = businessplan::filaElementoInversion(*e, elemento);
        return fila >= 0 && e->elementosInversion().moveToRow(fila);
    }
    // A new row of the element, with these values stored.
    bool fila(const QString &elemento, const QVariant &cantidad, const QVariant &bi, const QVariant &iva,
              const QVariant &periodo)
    {
        // The list has to stand on the element first, because AnadirActivoFijo takes the type from
        // the list's current row and not from an argument.
        if (!sobre(elemento) || !businessplan::AnadirActivoFijo(*e))
            return false;
        rs().setValue(u"cantidad", cantidad);
        rs().setValue(u"bi", bi);
        rs().setValue(u"iva", iva);
        rs().setValue(u"periodo_amortizacion", periodo);
        // Saves the typed values only. The derived columns keep the zeros of the new row until a
        // test calls CalcularPresupuestoInversion_Fila.
        return rs().update();
    }
    // The current row as stored.
    QVariantMap guardada()
    {
        // Reads the table by key instead of asking the recordset, so a value that is only pending
        // in an edit does not show up here. The recordset must be on a row, as the key comes from
        // it.
        return datatest::unaFila(
            m.db(),
            QStringLiteral(
                "SELECT * FROM mobe_presupuesto_activo_fijo WHERE idmobe_presupuesto_activo_fijo = ?"),
            { rs().value(u"idmobe_presupuesto_activo_fijo") });
    }
    qint64 filas() { return m.cuenta(QStringLiteral("mobe_presupuesto_activo_fijo"), idano); }
};

// A macro and not a function: QVERIFY2 returns from the function it stands in, so inside a helper
// a failed opening would leave the test running with a null model.
#define ABRIR(p)                                                                                             \
    do {                                                                                                     \
        QString error_;                                                                                      \
        QVERIFY2((p).abrir(&error_), qPrintable(error_));                                                    \
    } while (false)

// Null and a missing column both read as 0.0 here. A test that expects 0 must therefore check for
// Null on its own, as newRowTakesTheCurrentElement does.
double numero(const QVariantMap &fila, const char *columna)
{
    return fila.value(QString::fromLatin1(columna)).toDouble();
}

} // namespace

// One world is built for the whole class and each test opens its own model in it. Only the
// recorded messages carry over between tests, and init() clears them.
class TestPresupuestoPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void newRowTakesTheCurrentElement();
    void newRowWithoutAnElementAddsNothing();
    void rowArithmeticIsStored_data();
    void rowArithmeticIsStored();
    void periodZeroLeavesTheRow();
    void periodIsKeptWithinTheRowsBounds_data();
    void periodIsKeptWithinTheRowsBounds();
    void elementChoiceTakesTheLongestPeriodAndComputes();
    void deleteRemovesTheCurrentRowOnly();

private:
    std::unique_ptr<MundoEntrada> m_mundo;
};

void TestPresupuestoPlan::initTestCase()
{
    m_mundo = std::make_unique<MundoEntrada>();
    LINEAS_PREPARAR(*m_mundo);
}

void TestPresupuestoPlan::init()
{
    // Qt calls this before each test and each data row. The tests compare the whole list of
    // messages, so one left behind by the previous row would fail the next.
    if (m_mundo)
        m_mundo->mensajes().clear();
}

void TestPresupuestoPlan::cleanupTestCase()
{
    m_mundo.reset();
}

// "Añadir": quantity 1, the element's code, name, shortest period and both
// bounds, every amount 0, the model's keys; not computed.
void TestPresupuestoPlan::newRowTakesTheCurrentElement()
{
    Presupuesto p(*m_mundo);
    ABRIR(p);
    QVERIFY(p.sobre(kAplicaciones));
    QVERIFY(businessplan::AnadirActivoFijo(*p.e));
    QVERIFY(p.sobre(kMaquinaria));
    QVERIFY(businessplan::AnadirActivoFijo(*p.e));
    QCOMPARE(p.filas(), 2);
    // Two rows exist and the second was added last, so this also checks that the recordset stays
    // on the row just added: the values below are those of machinery.
    const QVariantMap fila = p.guardada();
    QVERIFY(fila.value(QStringLiteral("idmobe_presupuesto_activo_fijo")).toLongLong() > 0);
    QCOMPARE(fila.value(QStringLiteral("idano")).toLongLong(), p.idano);
    QCOMPARE(fila.value(QStringLiteral("idempresa")).toLongLong(), entradatest::kIdempresa);
    QCOMPARE(fila.value(QStringLiteral("idelemento_inversion")).toInt(), 8);
    QCOMPARE(fila.value(QStringLiteral("concepto")).toString(), kMaquinaria);
    QCOMPARE(numero(fila, "cantidad"), 1.0);
    // A new row starts at the shortest period, 9. Choosing the element for an existing row gives
    // the longest instead, 18, see elementChoiceTakesTheLongestPeriodAndComputes.
    QCOMPARE(numero(fila, "periodo_amortizacion"), 9.0);
    QCOMPARE(numero(fila, "min"), 9.0);
    QCOMPARE(numero(fila, "max"), 18.0);
    for (const char *c :
         { "bi", "iva", "cuotaiva", "total", "dotacion_amortizacion", "amortizacion_mensual" }) {
        // The Null check comes first because numero() would turn a Null into the 0 expected on the
        // next line.
        QVERIFY2(!common::isNullValue(fila.value(QString::fromLatin1(c))), c);
        QVERIFY2(numero(fila, c) == 0.0, c);
    }
    QVERIFY(common::isNullValue(fila.value(QStringLiteral("descripcion"))));
    QCOMPARE(p.m.mensajes().texts(), QStringList());
}

void TestPresupuestoPlan::newRowWithoutAnElementAddsNothing()
{
    Presupuesto p(*m_mundo);
    ABRIR(p);
    data::Recordset &elementos = p.e->elementosInversion();
    // Stepping past the last row is how the test gets a list with elements but no current one.
    QVERIFY(elementos.moveLast());
    elementos.moveNext(); // EOF
    QVERIFY(!businessplan::AnadirActivoFijo(*p.e));
    QCOMPARE(p.filas(), 0);
    QCOMPARE(p.rs().recordCount(), 0);
    // The refusal must not leave a half-made row: nothing in the table, nothing in the recordset
    // and no edit left open.
    QCOMPARE(p.rs().editMode(), data::Recordset::EditMode::None);
}

void TestPresupuestoPlan::rowArithmeticIsStored_data()
{
    QTest::addColumn<QVariant>("cantidad");
    QTest::addColumn<QVariant>("bi");
    QTest::addColumn<QVariant>("iva");
    QTest::addColumn<QVariant>("periodo");
    // The expected dotacion is a yearly percentage, 100 divided by the years, while mensual is an
    // amount of money per month.
    QTest::addColumn<double>("dotacion");
    QTest::addColumn<double>("cuotaiva");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("mensual");
    // The base is 3 x 800 = 2400. 100 / 4 gives 25 %, the tax is 21 % of 2400 = 504, the total
    // 2400 + 504 = 2904, and the month 25 % of 2400 / 12 = 50.
    QTest::newRow("3 at 800, 21 %, 4 years") << QVariant(3.0) << QVariant(800.0) << QVariant(21.0)
                                             << QVariant(4.0) << 25.0 << 504.0 << 2904.0 << 50.0;
    QTest::newRow("2 at 1500, 16 %, 5 years") << QVariant(2.0) << QVariant(1500.0) << QVariant(16.0)
                                              << QVariant(5.0) << 20.0 << 480.0 << 3480.0 << 50.0;
    // An empty period counts one year; the depreciation is on the base.
    QTest::newRow("empty period") << QVariant(1.0) << QVariant(1200.0) << QVariant(10.0) << QVariant()
                                  << 100.0 << 120.0 << 1320.0 << 100.0;
    // An empty quantity counts as 0, so the base and every amount are 0. The percentage depends on
    // the years alone and is still 100 / 6.
    QTest::newRow("empty rate and quantity")
        << QVariant() << QVariant(1200.0) << QVariant() << QVariant(6.0) << 100.0 / 6.0 << 0.0 << 0.0 << 0.0;
}

void TestPresupuestoPlan::rowArithmeticIsStored()
{
    QFETCH(QVariant, cantidad);
    QFETCH(QVariant, bi);
    QFETCH(QVariant, iva);
    QFETCH(QVariant, periodo);
    QFETCH(double, dotacion);
    QFETCH(double, cuotaiva);
    QFETCH(double, total);
    QFETCH(double, mensual);
    Presupuesto p(*m_mundo);
    ABRIR(p);
    QVERIFY(p.fila(kAplicaciones, cantidad, bi, iva, periodo));
    QVERIFY(businessplan::CalcularPresupuestoInversion_Fila(*p.e));
    // No update() is called after the computation, so it must have saved the row itself;
    // guardada() would otherwise still show the zeros.
    QCOMPARE(p.rs().editMode(), data::Recordset::EditMode::None);
    const QVariantMap fila = p.guardada();
    QCOMPARE(numero(fila, "dotacion_amortizacion"), dotacion);
    QCOMPARE(numero(fila, "cuotaiva"), cuotaiva);
    QCOMPARE(numero(fila, "total"), total);
    QCOMPARE(numero(fila, "amortizacion_mensual"), mensual);
    QCOMPARE(p.m.mensajes().texts(), QStringList());
}

// A period of 0 stops the computation silently: the derived columns and a
// pending edit of the row stay as they were.
void TestPresupuestoPlan::periodZeroLeavesTheRow()
{
    Presupuesto p(*m_mundo);
    ABRIR(p);
    QVERIFY(p.fila(kAplicaciones, 3.0, 800.0, 21.0, 4.0));
    QVERIFY(businessplan::CalcularPresupuestoInversion_Fila(*p.e));
    // The zero is saved first, so the computation meets it as a stored value. The derived columns
    // still hold the results for 4 years.
    p.rs().setValue(u"periodo_amortizacion", 0.0);
    QVERIFY(p.rs().update());
    // Left without update() on purpose: a computation that saved or cancelled before looking at
    // the period would close this edit.
    p.rs().setValue(u"descripcion", QStringLiteral("Ordenadores"));
    QVERIFY(!businessplan::CalcularPresupuestoInversion_Fila(*p.e));
    QCOMPARE(p.rs().value(u"descripcion").toString(), QStringLiteral("Ordenadores"));
    const QVariantMap fila = p.guardada();
    // 2904 and 25 are the results of the first computation, with 3 x 800 at 21 % over 4 years, so
    // nothing was reset to 0.
    QCOMPARE(numero(fila, "total"), 2904.0);
    QCOMPARE(numero(fila, "dotacion_amortizacion"), 25.0);
    QCOMPARE(p.m.mensajes().texts(), QStringList());
    // Without a row nothing runs.
    QVERIFY(businessplan::EliminarActivoFijo(*p.e));
    QVERIFY(!businessplan::CalcularPresupuestoInversion_Fila(*p.e));
}

void TestPresupuestoPlan::periodIsKeptWithinTheRowsBounds_data()
{
    QTest::addColumn<QVariant>("tecleado");
    QTest::addColumn<bool>("sigue");
    // The period expected in the table after the check; a negative value stands for Null.
    QTest::addColumn<double>("guardado");
    QTest::addColumn<QStringList>("mensajes");
    QTest::newRow("above the maximum")
        << QVariant(8.0) << true << 6.0
        << QStringList { QStringLiteral("El valor no puede ser superior a 6") };
    QTest::newRow("below the minimum")
        << QVariant(2.0) << true << 3.0
        << QStringList { QStringLiteral("El valor no puede ser inferior a 3") };
    QTest::newRow("the maximum") << QVariant(6.0) << true << 6.0 << QStringList();
    QTest::newRow("the minimum") << QVariant(3.0) << true << 3.0 << QStringList();
    QTest::newRow("within") << QVariant(4.0) << true << 4.0 << QStringList();
    // An empty cell ends the edit's handling: nothing said, nothing stored.
    QTest::newRow("empty") << QVariant() << false << -1.0 << QStringList();
}

void TestPresupuestoPlan::periodIsKeptWithinTheRowsBounds()
{
    QFETCH(QVariant, tecleado);
    QFETCH(bool, sigue);
    QFETCH(double, guardado);
    QFETCH(QStringList, mensajes);
    Presupuesto p(*m_mundo);
    ABRIR(p);
    // The typed value is already stored when the check runs, out of bounds or not. The check reads
    // it from the current row, with the bounds 3 and 6 that the row took from its element.
    QVERIFY(p.fila(kAplicaciones, 1.0, 100.0, 21.0, tecleado));
    // A corrected period still returns true, so the caller goes on with the computation; only the
    // empty cell returns false.
    QCOMPARE(businessplan::ComprobarPeriodoActivoFijo(*p.e), sigue);
    QCOMPARE(p.m.mensajes().texts(), mensajes);
    for (const common::MessageRecorder::Record &r : p.m.mensajes().records())
        QCOMPARE(r.icon, common::MessageIcon::Information);
    const QVariant periodo = p.guardada().value(QStringLiteral("periodo_amortizacion"));
    if (guardado < 0)
        QVERIFY(common::isNullValue(periodo));
    else
        QCOMPARE(periodo.toDouble(), guardado);
    // The correction, 8 to 6 for instance, is saved by the check itself and leaves no edit open.
    QCOMPARE(p.rs().editMode(), data::Recordset::EditMode::None);
}

// The element chosen for a row: its code, name, bounds and longest period,
// the row computed; the element list does not move, so the next new row
// does not copy the type.
void TestPresupuestoPlan::elementChoiceTakesTheLongestPeriodAndComputes()
{
    Presupuesto p(*m_mundo);
    ABRIR(p);
    QVERIFY(p.fila(kAplicaciones, 3.0, 800.0, 21.0, 4.0));
    // Fixes where the list stands before the choice, as the end of the test depends on it not
    // having moved.
    QVERIFY(p.sobre(kAplicaciones));
    // Written in capitals although the element is stored as "Maquinaria": the lookup ignores case.
    const int maquinaria = businessplan::filaElementoInversion(*p.e, QStringLiteral("MAQUINARIA"));
    QVERIFY(maquinaria >= 0);
    QVERIFY(businessplan::ElegirElementoInversion(*p.e, maquinaria));
    const QVariantMap fila = p.guardada();
    QCOMPARE(fila.value(QStringLiteral("idelemento_inversion")).toInt(), 8);
    QCOMPARE(fila.value(QStringLiteral("concepto")).toString(), kMaquinaria);
    QCOMPARE(numero(fila, "periodo_amortizacion"), 18.0);
    QCOMPARE(numero(fila, "min"), 9.0);
    QCOMPARE(numero(fila, "max"), 18.0);
    QCOMPARE(numero(fila, "dotacion_amortizacion"), 100.0 / 18.0);
    QCOMPARE(numero(fila, "cuotaiva"), 504.0);
    QCOMPARE(numero(fila, "total"), 2904.0);
    // The yearly rate is 100 / 18 = 5.56 % of the base 2400, which is 133.33 a year and 11.11 a
    // month. Tax and total stay at 504 and 2904 because the choice leaves quantity, base and rate
    // alone.
    QCOMPARE(numero(fila, "amortizacion_mensual"), 100.0 / 18.0 / 100.0 * 2400.0 / 12.0);
    // The 4 years typed are replaced, and the user is told so.
    QCOMPARE(p.m.mensajes().texts(),
             QStringList {
                 QStringLiteral("Los años de amortización de la fila pasan de 4 a 18, los del elemento «%1».")
                     .arg(kMaquinaria) });
    QCOMPARE(p.m.mensajes().last().icon, common::MessageIcon::Information);

    // The choice left the list where it stood: the new row is of the
    // list's element, not a copy of the type just chosen.
    QVERIFY(businessplan::AnadirActivoFijo(*p.e));
    QCOMPARE(p.e->elementosInversion().value(u"descripcion").toString(), kAplicaciones);
    QCOMPARE(p.rs().value(u"concepto").toString(), kAplicaciones);
    QCOMPARE(p.rs().value(u"max").toDouble(), 6.0);

    // An unknown name gives -1, and the choice refuses that same value, so a failed lookup can be
    // passed straight on.
    QCOMPARE(businessplan::filaElementoInversion(*p.e, QStringLiteral("Barcos")), -1);
    QVERIFY(!businessplan::ElegirElementoInversion(*p.e, -1));
}

void TestPresupuestoPlan::deleteRemovesTheCurrentRowOnly()
{
    Presupuesto p(*m_mundo);
    ABRIR(p);
    QVERIFY(p.fila(kAplicaciones, 1.0, 100.0, 21.0, 4.0));
    // The key is taken now because adding the second row moves the recordset away from this one.
    const QVariant primera = p.rs().value(u"idmobe_presupuesto_activo_fijo");
    QVERIFY(p.fila(kMaquinaria, 2.0, 500.0, 21.0, 10.0));
    QVERIFY(businessplan::EliminarActivoFijo(*p.e));
    QCOMPARE(p.filas(), 1);
    // Counting is not enough to tell which row went; the key shows that the first row is the one
    // left.
    QCOMPARE(datatest::primerValor(
                 p.m.db(),
                 QStringLiteral("SELECT idmobe_presupuesto_activo_fijo FROM mobe_presupuesto_activo_fijo "
                                "WHERE idano = ?"),
                 { p.idano })
                 .toLongLong(),
             primera.toLongLong());
    // The delete works on the current row, so the recordset is put on the remaining one
    // explicitly.
    QVERIFY(p.rs().moveFirst());
    QVERIFY(businessplan::EliminarActivoFijo(*p.e));
    QCOMPARE(p.filas(), 0);
    // With no row: nothing.
    QVERIFY(!businessplan::EliminarActivoFijo(*p.e));
    QCOMPARE(p.m.mensajes().texts(), QStringList());
}

// The class has Q_OBJECT and is defined in a .cpp file, so its generated moc code is included
// after it, where the full definition is visible.
VENNICK_TEST_MAIN(TestPresupuestoPlan)
#include "tst_presupuestoinversion.moc"
