// merovane's calculation object on the engine under test: the collections a
// load makes and how they are addressed, the plan-wide values, the fixture
// plan's statements against the same plan computed in memory, the two loans
// found by name, the data checks and messages of a run under the run guard,
// and the report variables' years.
#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/lecturaplan.h"
#include "businessplan/calc/runguard.h"
#include "businessplan/calc/tests/support/digesto.h"
#include "businessplan/calc/tests/support/planfixture.h"
#include "common/tests/support/testenvironment.h"
#include "common/vberror.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <optional>

using businessplan::CDatos;
using businessplan::RunGuard;
using common::MessageIcon;
using plantest::MundoPlan;
using plantest::PlanPrueba;
using plantest::planConDeudas;

namespace {

// Compared whole with the text the recorder holds when a second guard is refused, so a change of
// wording in the calculation code fails that test until both agree.
const QString kEnCurso = QStringLiteral("Ya hay un cálculo en curso. Espere a que termine.");
// Expected from CalcularVariables after a failed load, when there are no statements left to work
// from.
const QString kSinEstados
    = QStringLiteral("Error en CalcularVariables: no se han calculado los estados del plan.");

// Drops every caption. The tests only need an object whose address can be recognised when it
// reaches the filler.
class SinTexto final : public businessplan::Progreso
{
public:
    void Informacion(const QString &) override { }
};

// Records the years asked, the progress handed and the year lists as year 1
// finds them; throws in the year given.
class Relleno final : public businessplan::RellenoTablas
{
public:
    // One call as received. The progress pointer is not owned and is only compared by address with
    // the one handed in.
    struct Llamada
    {
        int año;
        businessplan::Progreso *progreso;
    };
    QList<Llamada> llamadas;
    QStringList listasAlEmpezar;
    // Calls ask for years 1 to 6, so the default 0 matches none of them and the filler does not
    // throw.
    int fallaEn = 0;

    void RellenarTablasVariables(CDatos &datos, int año, businessplan::Progreso *progreso) override
    {
        // Recorded before the possible throw below, so the failing year is in the list too: with
        // fallaEn = 3 the list ends as 1, 2, 3.
        llamadas.append({ año, progreso });
        // The lists are copied at the first year because that shows their state after
        // CalcularVariables has prepared them and before any year has been filled.
        if (año == 1)
            listasAlEmpezar = { datos.ListaTesoreriaInsuficiente, datos.ListaTesoreriaNegativa };
        if (año == fallaEn)
            throw common::VbError(13, QStringLiteral("No coinciden los tipos"));
    }
};

// Every statement object of a load.
QList<std::shared_ptr<const void>> estadosDe(const CDatos &datos)
{
    // Pointers to const void let three unrelated statement types share one list while each entry
    // still keeps its object alive.
    QList<std::shared_ptr<const void>> estados;
    for (const auto &b : *datos.Balances)
        estados << b;
    for (const auto &p : *datos.pygs)
        estados << p;
    for (const auto &c : *datos.CFIs)
        estados << c;
    return estados;
}

QString textos(const common::MessageRecorder &r)
{
    // Joins the recorded messages into one line for QVERIFY2, so a failure names the unexpected
    // message and not just a count.
    return r.texts().join(QStringLiteral(" | "));
}

// The cash flow ending at balance position p against that balance sheet's
// cash, to the cent: empty when they agree.
QString descuadreDeCaja(const CDatos &datos, int p)
{
    // Both collections are read at the same position although their keys differ: position 3 is
    // "Año 3" in CFIs and "Año 2" in Balances. Position 1 is the opening, which is why the text
    // below reports year p - 1.
    const double flujo = datos.CFIs->Item(p)->Efectivo_o_equivalentes_al_final_del_ejercicio;
    const double caja = datos.Balances->Item(p)->activo.Activo_Corriente.Efectivo_y_otros_activos.total();
    if (std::abs(flujo - caja) < 0.01)
        return QString();
    return QStringLiteral("year %1: cash flow %2, balance sheet %3")
        .arg(p - 1)
        .arg(plantest::importe(flujo), plantest::importe(caja));
}

} // namespace

// QtTest runs each slot ending in _data first to build the rows of the slot with the same name, so
// the two names must change together. The class carries Q_OBJECT inside a .cpp, so its moc output
// has to be included at the end of the file.
class TestCDatosPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Runs before every test and again before every data row. The recorders belong to the shared
    // world, and many tests compare the whole list of messages, so anything left from the row
    // before would fail them.
    void init();
    void cleanupTestCase();

    void loadMakesTheYearlyCollections();
    void collectionsAddressedByKeyAndPosition_data();
    void collectionsAddressedByKeyAndPosition();
    void secondLoadSharesNoStatement();
    void modelWithoutPlanRowIsRefused();
    void planValues_data();
    void planValues();
    void fixturePlanStatements();
    void depreciationStopsAtCostInEveryStatement();
    void taxPaidTheYearAfterAndCashTied_data();
    void taxPaidTheYearAfterAndCashTied();
    void loansFoundByName_data();
    void loansFoundByName();
    void findingsOfARunListedOnce_data();
    void findingsOfARunListedOnce();
    void secondGuardRefusedWhileOneIsHeld();
    void warningOfEveryLoadShownOnceAfterTheRun();
    void reportVariablesOfSixYears_data();
    void reportVariablesOfSixYears();
    void reportVariablesStopAtAFailingYear();

private:
    // Writes a further model, the base plan changed by `cambiar`, into the
    // shared database; its model key, or 0 with the reason in m_porque.
    qint64 añadirModelo(const std::function<void(PlanPrueba &)> &cambiar);

    // One world serves the whole class, and models written by a test stay in its database for the
    // later ones. Tests that need a changed plan therefore add a model of their own and leave the
    // base plan as it is.
    std::unique_ptr<MundoPlan> m_mundo;
    // Number of the last model tried, used to give each added model a number of its own.
    int m_modelos = 0;
    QString m_porque;
};

void TestCDatosPlan::initTestCase()
{
    m_mundo = std::make_unique<MundoPlan>();
    PLAN_PREPARAR(*m_mundo, planConDeudas());
}

void TestCDatosPlan::init()
{
    m_mundo->mensajes().clear();
    m_mundo->hallazgos().clear();
}

void TestCDatosPlan::cleanupTestCase()
{
    // Ends the world while the test run is still active, without waiting for the destructor of the
    // test object.
    m_mundo.reset();
}

qint64 TestCDatosPlan::añadirModelo(const std::function<void(PlanPrueba &)> &cambiar)
{
    // The counter rises even when the write fails, so a number is not tried twice.
    // loansFoundByName counts on the next model being m_modelos + 1.
    PlanPrueba p = PlanPrueba::modelo(++m_modelos);
    const PlanPrueba base = planConDeudas();
    // Only the columns come from the base plan; the keys stay those of the new model. A test that
    // wants particular loans or budget rows sets them in `cambiar`.
    p.columnas = base.columnas;
    // Applied last, so the test's values win over the base columns.
    cambiar(p);
    // Callers check the key with QVERIFY2 and print m_porque, so 0 must remain the sign of a
    // failed write.
    return m_mundo->añadir(p, &m_porque) ? p.idano : 0;
}

void TestCDatosPlan::loadMakesTheYearlyCollections()
{
    CDatos datos(m_mundo->entradas());
    QVERIFY(datos.CargarDatos(PlanPrueba().idano, false));
    // Checked apart from the result because a load can return true and still have raised a
    // message, as the one with a Null iva_soportado does.
    QVERIFY2(m_mundo->mensajes().count() == 0, qPrintable(textos(m_mundo->mensajes())));
    QVERIFY(datos.cargado());
    QCOMPARE(datos.Idano, PlanPrueba().idano);
    // Guards the dereferences below: a missing collection ends the test here with a failure and
    // not a crash.
    QVERIFY(datos.Balances && datos.pygs && datos.CFIs);
    // Balance sheets run from the opening, year 0, to year 5, which makes 6. Profit and loss has
    // years 1 to 5, and the cash flows carry keys 1 to 6.
    QCOMPARE(datos.Balances->Count(), 6);
    QCOMPARE(datos.pygs->Count(), 5);
    QCOMPARE(datos.CFIs->Count(), 6);
    // Each position under the key of its year.
    for (int i = 1; i <= 6; ++i) {
        // The pointers are compared, so key and position must lead to the same object and not
        // merely to equal figures. Balance keys lag the position by one: i = 1 looks up "Año 0".
        QCOMPARE(datos.Balances->Item(QStringLiteral("Año %1").arg(i - 1)), datos.Balances->Item(i));
        QCOMPARE(datos.CFIs->Item(QStringLiteral("Año %1").arg(i)), datos.CFIs->Item(i));
    }
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(datos.pygs->Item(QStringLiteral("Año %1").arg(i)), datos.pygs->Item(i));
}

void TestCDatosPlan::collectionsAddressedByKeyAndPosition_data()
{
    QTest::addColumn<QString>("coleccion");
    // The stored type chooses the lookup: a string goes to Item by key, an int to Item by
    // position.
    QTest::addColumn<QVariant>("clave"); // a key or a position
    QTest::addColumn<int>("posicion"); // the element's, or 0 for an error
    QTest::addColumn<int>("error");

    const auto año = [](int n) {
        return QVariant(QStringLiteral("Año %1").arg(n));
    };
    QTest::newRow("Balances Año 3 is position 4") << "Balances" << año(3) << 4 << 0;
    QTest::newRow("Balances key without regard to case")
        << "Balances" << QVariant(QStringLiteral("AÑO 3")) << 4 << 0;
    // An unknown key gives error 5 and a position outside the range gives error 9. "Año 6" is
    // unknown here although CFIs has it, since the balance keys end at "Año 5".
    QTest::newRow("Balances Año 6: error 5") << "Balances" << año(6) << 0 << 5;
    QTest::newRow("Balances position 7: error 9") << "Balances" << QVariant(7) << 0 << 9;
    QTest::newRow("Balances position 0: error 9") << "Balances" << QVariant(0) << 0 << 9;
    QTest::newRow("pygs Año 1 is position 1") << "pygs" << año(1) << 1 << 0;
    QTest::newRow("pygs Año 0: error 5") << "pygs" << año(0) << 0 << 5;
    QTest::newRow("pygs position 6: error 9") << "pygs" << QVariant(6) << 0 << 9;
    QTest::newRow("CFIs Año 6 is position 6") << "CFIs" << año(6) << 6 << 0;
    QTest::newRow("CFIs Año 0: error 5") << "CFIs" << año(0) << 0 << 5;
    QTest::newRow("CFIs position 7: error 9") << "CFIs" << QVariant(7) << 0 << 9;
}

void TestCDatosPlan::collectionsAddressedByKeyAndPosition()
{
    QFETCH(QString, coleccion);
    QFETCH(QVariant, clave);
    QFETCH(int, posicion);
    QFETCH(int, error);
    CDatos datos(m_mundo->entradas());
    QVERIFY(datos.CargarDatos(PlanPrueba().idano, false));

    // The element found (as a pointer) and the one at the expected position.
    const auto buscar = [&](const auto &c) -> std::pair<const void *, const void *> {
        // For the error rows this lookup is the one that must throw. It runs inside the try below,
        // so r then keeps its two null pointers.
        const void *hallado = clave.typeId() == QMetaType::QString ? c.Item(clave.toString()).get()
                                                                   : c.Item(clave.toInt()).get();
        // Position 0 is not looked up, because Item(0) throws error 9 itself. Otherwise, if
        // Item(7) wrongly returned an element, the row expecting error 9 would still pass.
        return { hallado, posicion ? c.Item(posicion).get() : nullptr };
    };
    // Stays 0 when nothing is thrown, so the single comparison below catches both an error that is
    // missing and one that was not expected.
    int numero = 0;
    std::pair<const void *, const void *> r { nullptr, nullptr };
    try {
        // Any name other than Balances or pygs falls through to CFIs, so a new collection in the
        // data rows needs its own branch here.
        r = coleccion == u"Balances" ? buscar(*datos.Balances)
            : coleccion == u"pygs"   ? buscar(*datos.pygs)
                                     : buscar(*datos.CFIs);
    } catch (const common::VbError &e) {
        numero = e.number();
    }
    const QString caso = QStringLiteral("%1 by %2").arg(coleccion, clave.toString());
    QVERIFY2(numero == error, qPrintable(QStringLiteral("%1: error %2").arg(caso).arg(numero)));
    if (!error)
        QVERIFY2(r.first == r.second, qPrintable(caso));
}

void TestCDatosPlan::secondLoadSharesNoStatement()
{
    CDatos datos(m_mundo->entradas());
    QVERIFY(datos.CargarDatos(PlanPrueba().idano, false));
    // Held, so that no statement of the first load is freed and its address reused.
    const QList<std::shared_ptr<const void>> primeros = estadosDe(datos);
    // Taken now because the second load replaces the collections that the digest reads from this
    // same object.
    const QStringList digestoPrimero = plantest::digesto(datos);

    QVERIFY(datos.CargarDatos(PlanPrueba().idano, false));
    const QList<std::shared_ptr<const void>> segundos = estadosDe(datos);
    // 6 balance sheets, 5 profit and loss accounts and 6 cash flows. The count also keeps the
    // loops below from passing on an empty list.
    QCOMPARE(segundos.size(), 17);
    for (const auto &p : primeros) {
        for (const auto &s : segundos)
            QVERIFY2(p != s, "a statement of the first load is in the second");
    }
    // The same plan gives the same figures.
    QCOMPARE(plantest::digesto(datos), digestoPrimero);
}

void TestCDatosPlan::modelWithoutPlanRowIsRefused()
{
    // The model is written in full except for its plan row, so the refusal comes from the load and
    // not from a failed write.
    const qint64 sinFila = añadirModelo([](PlanPrueba &p) { p.filaPlan = false; });
    QVERIFY2(sinFila, qPrintable(m_porque));
    CDatos datos(m_mundo->entradas());
    // A load that went through first: the failed one keeps none of it.
    QVERIFY(datos.CargarDatos(PlanPrueba().idano, false));

    QVERIFY(!datos.CargarDatos(sinFila, false));
    // A reference to the live recorder: after the clear() further down, m shows only what
    // CalcularVariables adds.
    const common::MessageRecorder &m = m_mundo->mensajes();
    QCOMPARE(m.texts(),
             QStringList { QStringLiteral("Error en CargarDatos: ")
                           + common::VbError::noCurrentRecord().description() });
    QCOMPARE(m.last().icon, MessageIcon::Exclamation);
    QVERIFY(!datos.cargado());
    QVERIFY(!datos.CFIs);

    m_mundo->mensajes().clear();
    // Without statements the call returns false with a message of its own and does not throw.
    QVERIFY(!datos.CalcularVariables(nullptr));
    QCOMPARE(m.texts(), QStringList { kSinEstados });
    QCOMPARE(m.last().icon, MessageIcon::Critical);
}

void TestCDatosPlan::planValues_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QVariant>("valor");
    // Also carries the boolean column, as 0.0 for false and 1.0 for true, so one type serves every
    // row.
    QTest::addColumn<double>("esperado");

    // A Null takes the default of 3.75, in the same unit as a stored value, which is read
    // unchanged.
    QTest::newRow("tasa_libre_riesgo Null: 3.75") << "tasa_libre_riesgo" << plantest::nulo() << 3.75;
    QTest::newRow("tasa_libre_riesgo 4.5 as stored") << "tasa_libre_riesgo" << QVariant(4.5) << 4.5;
    // The threshold is stored as a percentage and read as a fraction: 20 becomes 0.20. The Null
    // default, 0.10, is already a fraction.
    QTest::newRow("porcentaje_umbral_insolvencia 20: 0.20")
        << "porcentaje_umbral_insolvencia" << QVariant(20.0) << 0.20;
    QTest::newRow("porcentaje_umbral_insolvencia Null: 0.10")
        << "porcentaje_umbral_insolvencia" << plantest::nulo() << 0.10;
    // Null and 0 both read as false, while -1 reads as true.
    QTest::newRow("autoempleo Null: false") << "autoempleo" << QVariant(QMetaType::fromType<int>()) << 0.0;
    QTest::newRow("autoempleo -1: true") << "autoempleo" << QVariant(-1) << 1.0;
    QTest::newRow("autoempleo 0: false") << "autoempleo" << QVariant(0) << 0.0;
}

void TestCDatosPlan::planValues()
{
    QFETCH(QString, columna);
    QFETCH(QVariant, valor);
    QFETCH(double, esperado);
    const qint64 idano = añadirModelo([&](PlanPrueba &p) { p.fijar(columna, valor); });
    QVERIFY2(idano, qPrintable(m_porque));
    CDatos datos(m_mundo->entradas());
    QVERIFY(datos.CargarDatos(idano, false));
    // The last branch takes every other column as autoempleo and widens its bool to a double for
    // the comparison.
    const double leido = columna == u"tasa_libre_riesgo" ? datos.TasaLibreRiesgo
        : columna == u"porcentaje_umbral_insolvencia"    ? datos.UmbralInsolvencia
                                                         : double(datos.autoempleo);
    // Compared without a tolerance, so a default or a conversion that is off by even a rounding
    // step fails.
    QVERIFY2(leido == esperado,
             qPrintable(QStringLiteral("%1 stored %2: %3, expected %4")
                            .arg(columna, valor.isNull() ? QStringLiteral("Null") : valor.toString(),
                                 plantest::importe(leido), plantest::importe(esperado))));
}

void TestCDatosPlan::fixturePlanStatements()
{
    CDatos datos(m_mundo->entradas());
    QVERIFY(datos.CargarDatos(PlanPrueba().idano, true));
    QVERIFY2(m_mundo->mensajes().count() == 0, qPrintable(textos(m_mundo->mensajes())));
    // The base plan must stay within every data check, or findings of its own would mix with those
    // other tests provoke.
    QCOMPARE(m_mundo->hallazgos().count(), 0);

    // The projected balance sheets square to the cent: the two totals (each
    // rounded to 2 decimals) agree, the sums behind them within a cent.
    for (int p = 2; p <= 6; ++p) {
        const businessplan::C_Balance_Situacion &b = *datos.Balances->Item(p);
        const double activo = b.activo.Activo_Corriente.total() + b.activo.Activo_No_Corriente.total();
        const double pasivo = b.Patrimonio_neto_y_Pasivo.Patrimonio_neto.total()
            + b.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.total()
            + b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.total();
        QVERIFY2(std::abs(activo - pasivo) < 0.01 && b.activo.total() == b.Total_Patrimonio_neto_y_Pasivo(),
                 qPrintable(QStringLiteral("balance position %1: assets %2, equity and liabilities %3")
                                .arg(p)
                                .arg(plantest::importe(activo), plantest::importe(pasivo))));
    }

    // Statement 1 closes on own funds + debts - fixed assets - debtors.
    const businessplan::C_Balance_Situacion &apertura = *datos.Balances->Item(1);
    const auto &pn = apertura.Patrimonio_neto_y_Pasivo;
    const auto &anc = apertura.activo.Activo_No_Corriente;
    // Built from the balance sheet's own lines and then pinned to a fixed amount: 56000 of funds
    // and debts less 24200 of assets leaves 31800. Without the fixed amount, a wrong line could
    // move both sides of the last comparison together.
    const double esperado = pn.Patrimonio_neto.total() + pn.Pasivo_no_corriente.total()
        + pn.Pasivo_corriente.Deudas_a_corto.total() - anc.Inmovilizado_intangible.total()
        - anc.Inmovilizado_material.total() - apertura.activo.Activo_Corriente.Deudores.total();
    // 30000 + 26000 - 6000 - 14000 - 4200.
    QCOMPARE(esperado, 31800.0);
    QCOMPARE(datos.CFIs->Item(1)->Efectivo_o_equivalentes_al_final_del_ejercicio, esperado);

    // Every line as the same plan gives it computed in memory: a read that
    // depends on the engine shows as a difference.
    common::MessageRecorder enMemoria;
    // Loaded from the plan in memory, so the database takes no part in its plan figures.
    CDatos memoria(m_mundo->entradas());
    QVERIFY(memoria.CargarDatos(plantest::lecturaEnMemoria(planConDeudas(), enMemoria), true));
    QCOMPARE(enMemoria.count(), 0);
    QCOMPARE(plantest::digesto(datos), plantest::digesto(memoria));
}

void TestCDatosPlan::depreciationStopsAtCostInEveryStatement()
{
    // Computers of 4.000 over 4 years and machinery of 6.000 over 10, with
    // the plan row's monthly total of an earlier budget: year 5 charges only
    // the machinery, and the balance sheet and the cash flow follow.
    const qint64 idano = añadirModelo([](PlanPrueba &p) {
        // The amounts are with tax, the tax, and the monthly charge. 4840 - 840 leaves a cost of
        // 4000, spread over 48 months at 83.33; 7260 - 1260 leaves 6000, at 50 a month over 120
        // months.
        p.presupuesto = {
            { 11, QStringLiteral("Equipos para procesos de información"), 4840.0, 840.0, 4000.0 / 48 },
            { 8, QStringLiteral("Maquinaria"), 7260.0, 1260.0, 50.0 },
        };
        // 999 a month would charge 11988 a year. The expected 1600 can only come out if the budget
        // rows are used and this total is not.
        p.fijar(QStringLiteral("total_dotacion_mensual"), 999.0);
    });
    QVERIFY2(idano, qPrintable(m_porque));
    CDatos datos(m_mundo->entradas());
    QVERIFY(datos.CargarDatos(idano, true));
    QVERIFY2(m_mundo->mensajes().count() == 0, qPrintable(textos(m_mundo->mensajes())));

    // Computers charge 1000 a year and machinery 600. The computers reach their cost after year 4,
    // so year 5 has the 600 alone.
    const QList<double> dotacion { 1600.0, 1600.0, 1600.0, 1600.0, 600.0 };
    // The opening cost less the charges so far: 10000 - 4 × 1600 = 3600, then 3600 - 600 = 3000,
    // which is half the machinery still to be written off.
    const QList<double> inmovilizado { 10000.0, 8400.0, 6800.0, 5200.0, 3600.0, 3000.0 };
    for (int p = 1; p <= 6; ++p) {
        const businessplan::C_Balance_Situacion &b = *datos.Balances->Item(p);
        const double linea = b.activo.Activo_No_Corriente.Inmovilizado_material
                                 .Instalaciones_tecnicas_y_otro_inmovilizado_material;
        QVERIFY2(std::abs(linea - inmovilizado.at(p - 1)) < 1e-6,
                 qPrintable(QStringLiteral("year %1: fixed assets %2").arg(p - 1).arg(linea)));
        // The opening has no profit and loss account, so only its fixed assets are checked.
        if (p == 1)
            continue;
        const int año = p - 1;
        const double cargo = datos.pygs->Item(año)->Operaciones_continuadas.Amortizacion_del_inmobilizado;
        // The charge is negative in the profit and loss account, so adding the positive expected
        // figure must give 0. The cash flow adds the same amount back as a positive, hence the
        // subtraction there.
        QVERIFY2(std::abs(cargo + dotacion.at(año - 1)) < 1e-6,
                 qPrintable(QStringLiteral("year %1: depreciation %2").arg(año).arg(cargo)));
        const businessplan::C_Cashflow_indirecto &f = *datos.CFIs->Item(p);
        QVERIFY2(std::abs(f.A_Flujo_de_efectivo_explotacion.Ajuste_del_Resultado.Amortizacion_del_inmovilizado
                          - dotacion.at(año - 1))
                     < 1e-6,
                 qPrintable(QStringLiteral("year %1: depreciation added back").arg(año)));
        // The balance sheet squares and the cash flow ends on its cash.
        QCOMPARE(b.activo.total(), b.Total_Patrimonio_neto_y_Pasivo());
        const QString caja = descuadreDeCaja(datos, p);
        QVERIFY2(caja.isEmpty(), qPrintable(caja));
    }
}

void TestCDatosPlan::taxPaidTheYearAfterAndCashTied_data()
{
    QTest::addColumn<double>("ventas"); // monthly sales of year 1
    QTest::addColumn<double>("crecimiento"); // sales growth of each later year, percent
    QTest::newRow("profits every year") << 10000.0 << 10.0;
    // Growth of 150 percent takes 4000 a month to 10000 in year 2, so a year of loss is followed
    // by years of profit.
    QTest::newRow("a loss in year 1, then profits") << 4000.0 << 150.0;
    QTest::newRow("losses every year") << 2000.0 << 0.0;
}

// The cash flow's tax line is the tax paid in the year: what the year before
// left owed; the payables line leaves that tax out. Each year's cash flow
// ends on the balance sheet's cash, tax credits of loss years included.
void TestCDatosPlan::taxPaidTheYearAfterAndCashTied()
{
    QFETCH(double, ventas);
    QFETCH(double, crecimiento);
    const qint64 idano = añadirModelo([&](PlanPrueba &p) {
        p.fijar(QStringLiteral("ventas_mensuales"), ventas);
        // Four growth rates, one for each of years 2 to 5; year 1 uses ventas_mensuales as it is.
        for (const char *c : { "ventas1", "ventas2", "ventas3", "ventas4" })
            p.fijar(QLatin1String(c), crecimiento);
    });
    QVERIFY2(idano, qPrintable(m_porque));
    CDatos datos(m_mundo->entradas());
    QVERIFY(datos.CargarDatos(idano, true));
    QVERIFY2(m_mundo->mensajes().count() == 0, qPrintable(textos(m_mundo->mensajes())));
    for (int p = 2; p <= 6; ++p) {
        const int año = p - 1;
        // Corporation tax still owed at the close of the given balance position. Called with p - 1
        // it gives what the year starts out owing.
        const auto debido = [&](int posicion) {
            return datos.Balances->Item(posicion)
                ->Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales
                .Acreedores_por_impuesto_de_sociedades;
        };
        const businessplan::C_Cashflow_indirecto &f = *datos.CFIs->Item(p);
        const double pagado = f.A_Flujo_de_efectivo_explotacion.Otros_flujos_de_efectivo_de_las_actividades_de_explotacion
                                  .Cobro_pagos_impuesto_sobre_beneficio;
        // A payment is negative in the cash flow: with 1000 owed at the start the line must be
        // -1000, and the sum is 0.
        QVERIFY2(std::abs(pagado + debido(p - 1)) < 1e-6,
                 qPrintable(QStringLiteral("year %1: tax line %2, owed at the start %3")
                                .arg(año)
                                .arg(pagado)
                                .arg(debido(p - 1))));
        const QString caja = descuadreDeCaja(datos, p);
        QVERIFY2(caja.isEmpty(), qPrintable(caja));
    }
}

void TestCDatosPlan::loansFoundByName_data()
{
    QTest::addColumn<bool>("sinProveedores");
    QTest::addColumn<bool>("dosBancarios");

    QTest::newRow("without the suppliers' loan row") << true << false;
    QTest::newRow("two bank loan rows: the lowest key counts") << false << true;
}

void TestCDatosPlan::loansFoundByName()
{
    QFETCH(bool, sinProveedores);
    QFETCH(bool, dosBancarios);
    const QString bancario = businessplan::LecturaPlan::NombrePrestamoBancario;
    // `esperado` is the plan whose figures the load must give, and `otro` holds the loans actually
    // written. They differ only in the row with two bank loans.
    PlanPrueba esperado = planConDeudas();
    PlanPrueba otro = planConDeudas();
    if (sinProveedores) {
        esperado.quitarPrestamo(businessplan::LecturaPlan::NombrePrestamoProveedores);
        otro = esperado;
    }
    // A second bank loan row with a higher key, written before the first.
    plantest::Prestamo segundo { bancario, 50000.0, 8.0, 3.0, 4 };
    // Worked out before añadirModelo raises the counter, so the key starts from the first key of
    // the model about to be written.
    segundo.clave = PlanPrueba::modelo(m_modelos + 1).primeraClave + 90;
    // The index has to go before the model is written, since it would refuse a second loan of the
    // same name. Nothing here puts it back, so the tests that follow run without it.
    if (dosBancarios) {
        // A database made before the key of one loan of a name per model.
        QVERIFY(datatest::quitarIndice(m_mundo->db(), m_mundo->motor(),
                                       QStringLiteral("mobe_prestamoshipotecarios"),
                                       QStringLiteral("mobe_prestamoshipotecarios_idano_nombre_unique")));
        // Put first so that a read taking whichever row was written first would pick this loan and
        // fail the digest comparison.
        otro.prestamos.prepend(segundo);
    }
    const qint64 idano = añadirModelo([&](PlanPrueba &p) { p.prestamos = otro.prestamos; });
    QVERIFY2(idano, qPrintable(m_porque));

    CDatos datos(m_mundo->entradas());
    QVERIFY(datos.CargarDatos(idano, false));
    QVERIFY2(m_mundo->mensajes().count() == 0, qPrintable(textos(m_mundo->mensajes())));
    // The bank loan's interest and its maturities are there.
    for (int y = 1; y <= 5; ++y)
        QVERIFY2(datos.pygs->Item(y)->Gastos_financieros.total() > 0.0,
                 qPrintable(QStringLiteral("year %1").arg(y)));
    for (int p = 2; p <= 5; ++p) {
        QVERIFY2(
            datos.Balances->Item(p)
                    ->Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto.Deudas_con_entidades_de_credito
                > 0.0,
            qPrintable(QStringLiteral("balance position %1").arg(p)));
    }
    common::MessageRecorder enMemoria;
    CDatos memoria(m_mundo->entradas());
    QVERIFY(memoria.CargarDatos(plantest::lecturaEnMemoria(esperado, enMemoria), false));
    QCOMPARE(plantest::digesto(datos), plantest::digesto(memoria));
    // Equal digests prove the choice of row only if the two rows give different figures, so the
    // plan with the other loan is computed as well and must differ.
    if (dosBancarios) {
        // Not the figures of the other row.
        PlanPrueba conElOtro = esperado;
        *conElOtro.prestamo(bancario) = segundo;
        CDatos otraMemoria(m_mundo->entradas());
        QVERIFY(otraMemoria.CargarDatos(plantest::lecturaEnMemoria(conElOtro, enMemoria), false));
        QVERIFY(plantest::digesto(datos) != plantest::digesto(otraMemoria));
    }
}

void TestCDatosPlan::findingsOfARunListedOnce_data()
{
    QTest::addColumn<bool>("guardia");
    QTest::addColumn<QList<int>>("codigos");

    QTest::newRow("under a run guard, each once") << true << QList<int> { 1, 9 };
    // Three loads with two findings each: without a guard nothing is remembered between loads, and
    // the pair 1, 9 comes three times.
    QTest::newRow("without a guard, at every load") << false << QList<int> { 1, 9, 1, 9, 1, 9 };
}

void TestCDatosPlan::findingsOfARunListedOnce()
{
    QFETCH(bool, guardia);
    QFETCH(QList<int>, codigos);
    // A tax rate outside 20 to 35 (check 1) and input VAT outside 4 to 21 (check 9).
    const qint64 idano = añadirModelo([](PlanPrueba &p) {
        // 40 is above the upper limit of 35, and 25 below is above 21. Both are findings only: the
        // loads still return true.
        p.fijar(QStringLiteral("tasa_impositiva"), 40.0);
        p.fijar(QStringLiteral("iva_soportado"), 25.0);
    });
    QVERIFY2(idano, qPrintable(m_porque));
    CDatos datos(m_mundo->entradas());
    {
        // The optional lets one block serve both rows. A guard, when there is one, lives across
        // all three loads and is released at the closing brace.
        std::optional<RunGuard> g;
        if (guardia) {
            g.emplace(datos);
            QVERIFY(g->acquired());
        }
        for (int i = 0; i < 3; ++i)
            QVERIFY(datos.CargarDatos(idano, false));
    }
    QList<int> vistos;
    for (const common::MemoryFindings::Finding &f : m_mundo->hallazgos().findings())
        vistos << f.numero;
    QCOMPARE(vistos, codigos);
}

void TestCDatosPlan::secondGuardRefusedWhileOneIsHeld()
{
    // Two separate objects, because the guard is exclusive across the whole process state that
    // held() reports and not per CDatos.
    CDatos uno(m_mundo->entradas());
    CDatos otro(m_mundo->entradas());
    {
        RunGuard guardia(uno);
        QVERIFY(guardia.acquired());
        QVERIFY(RunGuard::held());
        {
            // A refusal does not throw; the caller learns of it from acquired() and has to ask.
            RunGuard segunda(otro);
            QVERIFY(!segunda.acquired());
            // Shown at once, not kept for the end of the run.
            QCOMPARE(m_mundo->mensajes().texts(), QStringList { kEnCurso });
            QCOMPARE(m_mundo->mensajes().last().icon, MessageIcon::Exclamation);
        }
        // The refused guard frees nothing; the holder's loads go through.
        QVERIFY(RunGuard::held());
        QVERIFY(uno.CargarDatos(PlanPrueba().idano, false));
        QVERIFY(uno.cargado());
    }
    QVERIFY(!RunGuard::held());
    // The object refused before is accepted once the holder's block has ended.
    RunGuard despues(otro);
    QVERIFY(despues.acquired());
    // Still only the refusal: neither the load under the guard nor the new guard added a message.
    QCOMPARE(m_mundo->mensajes().count(), 1);
}

void TestCDatosPlan::warningOfEveryLoadShownOnceAfterTheRun()
{
    const qint64 idano
        = añadirModelo([](PlanPrueba &p) { p.fijar(QStringLiteral("iva_soportado"), plantest::nulo()); });
    QVERIFY2(idano, qPrintable(m_porque));
    CDatos datos(m_mundo->entradas());
    {
        // While the guard is held, messages of the loads are kept back and repeated ones merged.
        // Its destructor shows them, so five loads with the same warning leave one message.
        RunGuard guardia(datos);
        QVERIFY(guardia.acquired());
        for (int i = 0; i < 5; ++i)
            QVERIFY(datos.CargarDatos(idano, false));
        // Must be read inside the block, since the end of the guard is what brings the message
        // out.
        QVERIFY2(m_mundo->mensajes().count() == 0, qPrintable(textos(m_mundo->mensajes())));
    }
    QCOMPARE(m_mundo->mensajes().texts(),
             QStringList { QStringLiteral("Error en Cargar_IVAS: ")
                           + common::VbError::invalidUseOfNull().description() });
    QCOMPARE(m_mundo->mensajes().last().icon, MessageIcon::Critical);
    // Released, the next load shows it again.
    QVERIFY(datos.CargarDatos(idano, false));
    // One from the run and one from this load: the merging does not outlast the guard.
    QCOMPARE(m_mundo->mensajes().count(), 2);
}

void TestCDatosPlan::reportVariablesOfSixYears_data()
{
    QTest::addColumn<bool>("conProgreso");

    QTest::newRow("with a progress caption") << true;
    QTest::newRow("without one") << false;
}

void TestCDatosPlan::reportVariablesOfSixYears()
{
    QFETCH(bool, conProgreso);
    Relleno relleno;
    SinTexto progreso;
    // In the second row the filler must be handed a null pointer, so an implementation of
    // RellenoTablas has to accept one.
    businessplan::Progreso *dado = conProgreso ? &progreso : nullptr;
    // The filler is passed by address and called later from CalcularVariables. It is declared
    // before `datos`, so it is destroyed after it.
    CDatos datos(m_mundo->entradas(&relleno));
    QVERIFY(datos.CargarDatos(PlanPrueba().idano, false));
    // Both lists are given contents beforehand, since otherwise finding them empty at year 1 would
    // not show that CalcularVariables clears them.
    datos.ListaTesoreriaInsuficiente = QStringLiteral("2,3");
    datos.ListaTesoreriaNegativa = QStringLiteral("4");

    QVERIFY(datos.CalcularVariables(dado));
    QVERIFY2(m_mundo->mensajes().count() == 0, qPrintable(textos(m_mundo->mensajes())));
    QList<int> años;
    for (const Relleno::Llamada &l : relleno.llamadas) {
        años << l.año;
        QVERIFY2(l.progreso == dado, qPrintable(QStringLiteral("year %1").arg(l.año)));
    }
    // Year 6 is asked for as well, although the profit and loss accounts end at year 5.
    QCOMPARE(años, (QList<int> { 1, 2, 3, 4, 5, 6 }));
    // Two empty strings, not an empty list: had year 1 never been called, the recorded list would
    // have no entries and this would fail.
    QCOMPARE(relleno.listasAlEmpezar, (QStringList { QString(), QString() }));
}

void TestCDatosPlan::reportVariablesStopAtAFailingYear()
{
    Relleno relleno;
    relleno.fallaEn = 3;
    CDatos datos(m_mundo->entradas(&relleno));
    QVERIFY(datos.CargarDatos(PlanPrueba().idano, false));
    // The filler's error does not reach the caller. It becomes a false result and one message made
    // of the method's name and the error's description.
    QVERIFY(!datos.CalcularVariables(nullptr));
    QCOMPARE(m_mundo->mensajes().texts(),
             QStringList { QStringLiteral("Error en CalcularVariables: No coinciden los tipos") });
    QCOMPARE(m_mundo->mensajes().last().icon, MessageIcon::Critical);
    QList<int> años;
    for (const Relleno::Llamada &l : relleno.llamadas)
        años << l.año;
    // Year 3 is there because the filler records a call before throwing; years 4 to 6 are not
    // asked for after the failure.
    QCOMPARE(años, (QList<int> { 1, 2, 3 }));
}

VENNICK_TEST_MAIN(TestCDatosPlan)
#include "tst_cdatosplan.moc"
