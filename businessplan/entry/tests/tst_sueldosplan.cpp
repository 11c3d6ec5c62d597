// The staff step's arithmetic: the withholding rate over the brackets, the
// row calculation stored on each engine, its failures and messages, the
// payroll tables read from the local report database as untrusted rows, and
// the new worker's row.
#include "businessplan/entry/sueldos.h"
#include "businessplan/entry/tests/support/lineasfixture.h"
#include "common/vberror.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

// QtTest carries the data columns in QVariant, which needs these types registered. Qt then also
// accepts a QList of them, as in the columns of brackets.
Q_DECLARE_METATYPE(businessplan::TramoIRPF)
Q_DECLARE_METATYPE(lineastest::Constantes)

using businessplan::TablasNomina;
using businessplan::TramoIRPF;
using lineastest::Constantes;
using lineastest::InformesNomina;
using lineastest::MundoLineas;
using lineastest::Tramo;

namespace {

// The example figures of the second table: allowance 5151, self-employed 250,
// worker 0.0635, company 0.32.
Constantes constantesEjemplo()
{
    return { 5151.0, 250.0, 0.0635, 0.32 };
}

// Each bracket is lower limit, upper limit and rate in percent. An upper limit of 0 means no
// limit, and each lower limit repeats the upper limit before it.
QList<Tramo> tramosEjemplo()
{
    return { { 0.0, 17707.20, 24.0 },
             { 17707.20, 33007.20, 28.0 },
             { 33007.20, 53407.20, 37.0 },
             { 53407.20, 0.0, 43.0 } };
}

// The brackets of the tests in memory, with the allowance of the first table.
TablasNomina tablasEnMemoria(QList<TramoIRPF> tramos, const QVariant &minimo = 5500.0)
{
    // Built by hand, so the tests of the rate alone need neither the report database nor a staff
    // row.
    TablasNomina t;
    // The order is allowance, self-employed amount, worker rate and company rate. The allowance is
    // a QVariant so that a test can pass Null.
    t.constantes = businessplan::ConstantesNomina { minimo, 300.0, 0.065, 0.30 };
    t.tramos = std::move(tramos);
    return t;
}

QList<TramoIRPF> tramosGeneralesEnMemoria()
{
    return { { 0, 12450, 19 }, { 12450, 20200, 24 }, { 20200, 35200, 30 }, { 35200, 0, 37 } };
}

// The VB error number that `cuerpo` raises; 0 when it raises none.
template<class F> int numeroError(F &&cuerpo)
{
    try {
        cuerpo();
    } catch (const common::VbError &e) {
        // Only VbError is caught; an exception of another type leaves the helper and fails the
        // test instead of passing for a number.
        return e.number();
    }
    return 0;
}

// The order is a rule: the calculation fills these columns from first to last. The expected lists
// follow it, rowStored gives index 0 its own tolerance, and rowFailureKeepsWhatWasWritten takes a
// count as "the first n are written".
const char *const Calculadas[]
    = { "porcentaje_irpf",    "sueldo_bruto_mensual", "irpf_mensual", "irpf_anual",
        "gastos_sys_mensual", "gastos_sys_anual",     "ss_anual",     "ss_mensual" };

} // namespace

class TestSueldosPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void rowStored_data();
    void rowStored();
    void bracketTakenByGross_data();
    void bracketTakenByGross();
    void reduction_data();
    void reduction();
    void bracketWalkFailures_data();
    void bracketWalkFailures();
    void rateFailureGoesOnWithZero_data();
    void rateFailureGoesOnWithZero();
    void rowFailureKeepsWhatWasWritten_data();
    void rowFailureKeepsWhatWasWritten();
    void tablesReadAsUntrustedRows();
    void newWorker();
    void newWorkerFailsSilently();
    void newWorkerOnALostLinkTellsItsCause();

private:
    // A model with one staff row, open in `rs` on that row; its key.
    qint64 unaFila(data::Recordset &rs, const QVariant &tipo, const QVariant &liquido, bool prorrateo,
                   const QVariant &personas);

    // Declared before the report database, which is set up in the world's installation folder, so
    // that it is also destroyed after it.
    std::unique_ptr<MundoLineas> m_mundo;
    std::unique_ptr<InformesNomina> m_informes;
};

void TestSueldosPlan::initTestCase()
{
    m_mundo = std::make_unique<MundoLineas>();
    LINEAS_PREPARAR(*m_mundo);
    // Needs the world prepared by the line above, since its tables go into that world's
    // installation folder.
    m_informes = std::make_unique<InformesNomina>(m_mundo->mundo().carpetaInstalacion());
    QVERIFY(m_informes->ok());
}

void TestSueldosPlan::init()
{
    if (m_mundo)
        m_mundo->mensajes().clear();
}

void TestSueldosPlan::cleanupTestCase()
{
    // Reverse order of creation: the report database goes before the world whose folder it uses.
    m_informes.reset();
    m_mundo.reset();
}

qint64 TestSueldosPlan::unaFila(data::Recordset &rs, const QVariant &tipo, const QVariant &liquido,
                                bool prorrateo, const QVariant &personas)
{
    // Trouble in creating the row is printed as a warning and the key stays 0. The callers only
    // compare the result with 0, so the warning is the one place where the cause appears.
    QString why;
    const qint64 idano = m_mundo->nuevoModelo();
    const qint64 clave = m_mundo->trabajador(idano, tipo, liquido, prorrateo, personas, &why);
    if (clave == 0)
        qWarning("%s", qPrintable(why));
    // Exactly one row is required, because the callers compute on the row the recordset stands on
    // without moving to it.
    if (!m_mundo->abrirSueldos(rs, idano) || rs.recordCount() != 1)
        return 0;
    return clave;
}

// The row computed and saved: the stored figures to the cent, the rate to
// the printed digits, without a message, whatever order the brackets are
// stored in.
void TestSueldosPlan::rowStored_data()
{
    QTest::addColumn<bool>("ejemplo"); // the second table's constants and brackets
    QTest::addColumn<bool>("descendentes");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<double>("liquido");
    QTest::addColumn<bool>("prorrateo");
    QTest::addColumn<double>("personas");
    QTest::addColumn<QList<double>>("esperado"); // in the order of Calculadas

    // First row traced: 1400 / 0.935 x 12 = 17967.91 gross, less 1167.91 contributions and the
    // 2652 reduction is 14148. The tax of 1328.02 gives the rate 0.073911. The final pay is 1400 /
    // (1 - 0.073911 - 0.065) = 1625.85; times 3 persons and 12 months it costs 58530.51, and 30 %
    // of that is 17559.15.
    const struct
    {
        const char *nombre;
        int tipo;
        double liquido;
        bool prorrateo;
        double personas;
        QList<double> esperado;
    } primera[] = {
        { "employee, 1400 net, spread, 3 persons",
          2,
          1400.0,
          true,
          3.0,
          { 0.073911, 1625.85, 120.17, 1442.01, 4877.54, 58530.51, 17559.15, 1463.26 } },
        { "employee, 650 net, 14 payments",
          2,
          650.0,
          false,
          1.0,
          { 0.0, 695.19, 0.0, 0.0, 695.19, 9732.62, 2919.79, 243.32 } },
        { "self-employed, 1200 net, spread",
          1,
          1200.0,
          true,
          1.0,
          { 0.041779, 1565.40, 65.40, 784.81, 1565.40, 18784.81, 0.0, 0.0 } },
    };
    // Each case runs twice with the same expected figures, once with the brackets stored in
    // reverse, so a result that depends on the stored order fails.
    for (const auto &f : primera) {
        for (const bool desc : { false, true }) {
            QTest::addRow("%s%s", f.nombre, desc ? ", brackets stored descending" : "")
                << false << desc << f.tipo << f.liquido << f.prorrateo << f.personas << f.esperado;
        }
    }
    // Same path with the second table: gross 19220.50, tax 1952.91, rate 0.101606. The pay is 1500
    // / (1 - 0.101606 - 0.0635) = 1796.63 for each of the 2 persons.
    QTest::newRow("example: employee, 1500 net, spread, 2 persons")
        << true << false << 2 << 1500.0 << true << 2.0
        << QList<double> { 0.101606, 1796.63, 182.55, 2190.58, 3593.27, 43119.23, 13798.15, 1149.85 };
    // Without the spread the year has 14 payments: 747.46 x 14 = 10464.50. The company's
    // contribution is still divided by 12: 3348.64 / 12 = 279.05.
    QTest::newRow("example: employee, 700 net, 14 payments")
        << true << false << 2 << 700.0 << false << 1.0
        << QList<double> { 0.0, 747.46, 0.0, 0.0, 747.46, 10464.50, 3348.64, 279.05 };
    // Pay and withholding are per person and do not depend on the count; only the last four
    // columns are multiplied by it and become 0.
    QTest::newRow("example: 0 persons, pay worked out per person")
        << true << false << 2 << 1000.0 << true << 0.0
        << QList<double> { 0.039133, 1114.37, 43.61, 523.31, 0.0, 0.0, 0.0, 0.0 };
    // A net pay of 0 makes the gross 0, which the rate would be divided by. The row must come out
    // as zeros and without a message.
    QTest::newRow("example: net 0, nothing divided by zero")
        << true << false << 2 << 0.0 << true << 1.0 << QList<double>(8, 0.0);
}

void TestSueldosPlan::rowStored()
{
    QFETCH(bool, ejemplo);
    QFETCH(bool, descendentes);
    QFETCH(int, tipo);
    QFETCH(double, liquido);
    QFETCH(bool, prorrateo);
    QFETCH(double, personas);
    QFETCH(QList<double>, esperado);

    QList<Tramo> tramos = ejemplo ? tramosEjemplo() : lineastest::tramosGenerales();
    if (descendentes)
        std::reverse(tramos.begin(), tramos.end());
    QString why;
    const auto tablas = m_informes->tablas(ejemplo ? constantesEjemplo() : Constantes(), tramos, &why);
    QVERIFY2(tablas, qPrintable(why));
    // Reading leaves out rows it cannot use, so the count shows that none of the four brackets was
    // lost before the figures are judged.
    QCOMPARE(tablas->tramos.size(), 4);

    data::Recordset rs;
    const qint64 clave = unaFila(rs, tipo, liquido, prorrateo, personas);
    QVERIFY(clave != 0);
    // The row is changed in the recordset; the update below has to come before the table is read
    // back.
    businessplan::CalcularTablaSueldos(rs, *tablas, m_mundo->mensajes());
    QVERIFY2(m_mundo->mensajes().count() == 0, qPrintable(m_mundo->mensajes().texts().join(u'|')));
    QVERIFY2(rs.update(), qPrintable(rs.lastErrorText()));

    const QVariantMap fila = m_mundo->fila(QStringLiteral("mobe_sueldos_y_salarios"), clave);
    for (int i = 0; i < 8; ++i) {
        const QVariant v = fila.value(QLatin1String(Calculadas[i]));
        // Checked apart from the value, because a Null converts to 0.0 and would pass in the cases
        // that expect 0.
        QVERIFY2(!common::isNullValue(v), Calculadas[i]);
        // The rate is compared to six decimals and the amounts to half a cent, which is as far as
        // the expected figures are written out.
        const double tolerancia = i == 0 ? 5e-7 : 0.005;
        QVERIFY2(std::abs(v.toDouble() - esperado.at(i)) <= tolerancia,
                 qPrintable(QStringLiteral("%1: %2, expected %3")
                                .arg(QLatin1String(Calculadas[i]))
                                .arg(v.toDouble(), 0, 'f', 6)
                                .arg(esperado.at(i))));
    }
}

// The bracket is the first whose upper limit is 0 or not below the gross; the
// tax takes it and the one before it, the allowance the first bracket's rate.
void TestSueldosPlan::bracketTakenByGross_data()
{
    // G is the gross that picks the bracket, L the amount that is taxed, p the expected rate,
    // written as the tax divided by G.
    QTest::addColumn<double>("G");
    QTest::addColumn<double>("L");
    QTest::addColumn<double>("p");

    // The first bracket alone: 12000 x 19 % = 2280, less 5500 x 19 % = 1045 and a fixed 400,
    // leaves 835.
    QTest::newRow("G at the first limit takes the first") << 12450.0 << 12000.0 << 835.0 / 12450.0;
    // One cent more picks the second bracket although L is still in the first: 12450 x 19 % =
    // 2365.50, plus (12000 - 12450) x 24 % = -108, less 1445, leaves 812.50.
    QTest::newRow("G above the first limit") << 12450.01 << 12000.0 << 812.5 / 12450.01;
    QTest::newRow("G at the second limit takes the second") << 20200.0 << 15000.0 << 1532.5 / 20200.0;
    // The part below the bracket is its predecessor's upper limit at that one rate, 20200 x 24 % =
    // 4848, not a sum over all lower brackets. Adding (15000 - 20200) x 30 % = -1560 and taking
    // off 1445 leaves 1843.
    QTest::newRow("G above it: the previous bracket only, the first's allowance")
        << 20200.5 << 15000.0 << 1843.0 / 20200.5;
    // The upper limit 0 accepts this gross: 35200 x 30 % = 10560, plus 4800 x 37 % = 1776, less
    // 1445, is 10891.
    QTest::newRow("top bracket") << 50000.0 << 40000.0 << 10891.0 / 50000.0;
    // L = 12000 would fall in the first bracket, but G = 30000 takes the third: 4848 - 8200 x 30 %
    // - 1445 = 943.
    QTest::newRow("chosen by G, not by L") << 30000.0 << 12000.0 << 943.0 / 30000.0;
    // The tax would be -190 - 1445, so the rate is held at 0 and never turns negative.
    QTest::newRow("a negative D gives 0") << 5000.0 << -1000.0 << 0.0;
}

void TestSueldosPlan::bracketTakenByGross()
{
    QFETCH(double, G);
    QFETCH(double, L);
    QFETCH(double, p);
    // Called directly with tables in memory, so the comparison can be far tighter than for stored
    // figures.
    const double r = businessplan::PorcentajeIRPF(G, L, tablasEnMemoria(tramosGeneralesEnMemoria()));
    QVERIFY2(std::abs(r - p) < 1e-12, qPrintable(QString::number(r, 'g', 17)));
}

void TestSueldosPlan::reduction_data()
{
    // G is the gross, C the contributions, R the expected reduction. G alone chooses the formula;
    // the middle one is 4080 - 0.35 x (G - C - 9180).
    QTest::addColumn<double>("G");
    QTest::addColumn<double>("C");
    QTest::addColumn<double>("R");

    QTest::newRow("below 9180") << 9179.99 << 0.0 << 4080.0;
    // G - C is 8680, below 9180, so the formula adds instead of taking away: 4080 + 0.35 x 500 =
    // 4255, more than the flat amount of the case above.
    QTest::newRow("9180 takes the middle formula on G - C") << 9180.0 << 500.0 << 4255.0;
    // The upper edge still belongs to the middle formula: 4080 - 0.35 x (12260 - 9180) = 3002,
    // where one cent more gives the flat 2652.
    QTest::newRow("13260 takes the middle formula") << 13260.0 << 1000.0 << 3002.0;
    QTest::newRow("above 13260") << 13260.01 << 0.0 << 2652.0;
    // The 14-payment row of rowStored: G = 9732.62 and C = 632.62 leave 9100, hence 4080 + 0.35 x
    // 80 = 4108.
    QTest::newRow("the 650 net row") << 650.0 / 0.935 * 14 << 0.065 * (650.0 / 0.935 * 14) << 4108.0;
}

void TestSueldosPlan::reduction()
{
    QFETCH(double, G);
    QFETCH(double, C);
    QFETCH(double, R);
    QVERIFY(std::abs(businessplan::ReduccionRendimientos(G, C) - R) < 1e-9);
}

// The walk's failures are the recordset's "no current record"; a Null
// allowance is VB's invalid use of Null.
void TestSueldosPlan::bracketWalkFailures_data()
{
    QTest::addColumn<QList<TramoIRPF>>("tramos");
    QTest::addColumn<bool>("constantes");
    QTest::addColumn<QVariant>("minimo");
    QTest::addColumn<int>("numero");

    QTest::newRow("no bracket") << QList<TramoIRPF>() << true << QVariant(5500.0) << 3021;
    // The test asks for a gross of 30000, and without a bracket whose limit is 0 the walk runs
    // past the last one.
    QTest::newRow("G above every limit, no top bracket")
        << QList<TramoIRPF> { { 0, 12450, 19 }, { 12450, 20200, 24 } } << true << QVariant(5500.0) << 3021;
    // This bracket is found, but as it does not start at 0 the walk steps back for the one before
    // it, and there is none.
    QTest::newRow("the first bracket starts above 0")
        << QList<TramoIRPF> { { 100, 0, 19 } } << true << QVariant(5500.0) << 3021;
    QTest::newRow("no constants record") << tramosGeneralesEnMemoria() << false << QVariant(5500.0) << 3021;
    // The brackets are complete here, so the bracket search succeeds and only the arithmetic on
    // the allowance can fail.
    QTest::newRow("Null allowance") << tramosGeneralesEnMemoria() << true << common::nullValue() << 94;
}

void TestSueldosPlan::bracketWalkFailures()
{
    QFETCH(QList<TramoIRPF>, tramos);
    QFETCH(bool, constantes);
    QFETCH(QVariant, minimo);
    QFETCH(int, numero);
    TablasNomina t = tablasEnMemoria(tramos, minimo);
    // An empty optional is how the tables show that the constants have no record, which is
    // different from a record holding Null.
    if (!constantes)
        t.constantes.reset();
    // If nothing is raised the helper returns 0, so a failure that went missing shows as 0 against
    // the expected number.
    QCOMPARE(numeroError([&] { businessplan::PorcentajeIRPF(30000.0, 20000.0, t); }), numero);
}

// A failure of the rate is its own message, and the row is computed with 0.
void TestSueldosPlan::rateFailureGoesOnWithZero_data()
{
    QTest::addColumn<QList<Tramo>>("tramos");
    QTest::addColumn<QVariant>("minimo");
    QTest::addColumn<QString>("mensaje");

    // The same two failures as 3021 and 94 above, now seen through the row calculation, which
    // turns them into a message with the name of the function that failed.
    QTest::newRow("empty bracket table") << QList<Tramo>() << QVariant(5500.0)
                                         << QStringLiteral("Error en PorcentajeIRPF: No hay registro actual");
    QTest::newRow("Null allowance") << lineastest::tramosGenerales() << common::nullValue()
                                    << QStringLiteral("Error en PorcentajeIRPF: Uso no válido de Null");
}

void TestSueldosPlan::rateFailureGoesOnWithZero()
{
    QFETCH(QList<Tramo>, tramos);
    QFETCH(QVariant, minimo);
    QFETCH(QString, mensaje);
    Constantes k;
    k.minimo_personal = minimo;
    QString why;
    const auto tablas = m_informes->tablas(k, tramos, &why);
    QVERIFY2(tablas, qPrintable(why));

    data::Recordset rs;
    const qint64 clave = unaFila(rs, 2, 1400.0, true, 3.0);
    QVERIFY(clave != 0);
    // Exactly one message is expected: the failed rate is reported once and the rest of the row
    // goes on without another.
    businessplan::CalcularTablaSueldos(rs, *tablas, m_mundo->mensajes());
    QCOMPARE(m_mundo->mensajes().texts(), QStringList { mensaje });
    QCOMPARE(m_mundo->mensajes().last().icon, common::MessageIcon::Critical);
    QVERIFY(rs.update());

    const QVariantMap fila = m_mundo->fila(QStringLiteral("mobe_sueldos_y_salarios"), clave);
    QCOMPARE(fila.value(QStringLiteral("porcentaje_irpf")).toDouble(), 0.0);
    // With the rate at 0 the pay is 1400 / 0.935 = 1497.33. For 3 persons and 12 months that is
    // 53903.74, and 30 % of it over 12 months is 1347.59.
    QVERIFY(std::abs(fila.value(QStringLiteral("sueldo_bruto_mensual")).toDouble() - 1497.33) < 0.005);
    QCOMPARE(fila.value(QStringLiteral("irpf_anual")).toDouble(), 0.0);
    QVERIFY(std::abs(fila.value(QStringLiteral("gastos_sys_anual")).toDouble() - 53903.74) < 0.005);
    QVERIFY(std::abs(fila.value(QStringLiteral("ss_mensual")).toDouble() - 1347.59) < 0.005);
}

// Any other failure ends the row with its message: what was written before
// stays, nothing after it is written, and no infinity reaches the row.
void TestSueldosPlan::rowFailureKeepsWhatWasWritten_data()
{
    QTest::addColumn<bool>("conConstantes");
    QTest::addColumn<Constantes>("constantes");
    QTest::addColumn<QList<Tramo>>("tramos");
    QTest::addColumn<QVariant>("liquido");
    QTest::addColumn<QString>("mensaje");
    // Counts from the start of Calculadas, so 1 means the rate alone and 6 everything but the two
    // company contribution columns.
    QTest::addColumn<int>("escritas"); // how many of Calculadas were written

    const QString nulo = QStringLiteral("Error en CalcularTablaSueldos: Uso no válido de Null");
    const QString cero = QStringLiteral("Error en CalcularTablaSueldos: División por cero");
    const QList<Tramo> generales = lineastest::tramosGenerales();

    QTest::newRow("Null net pay") << true << Constantes() << generales << plantest::nulo() << nulo << 0;
    // The flag leaves the constants table without a record; the Constantes value in this case is
    // not used.
    QTest::newRow("no constants record")
        << false << Constantes() << generales << QVariant(1400.0)
        << QStringLiteral("Error en CalcularTablaSueldos: No hay registro actual") << 0;
    Constantes sinTrabajador;
    sinTrabajador.porcentaje_ss_trabajador = plantest::nulo();
    QTest::newRow("Null worker rate") << true << sinTrabajador << generales << QVariant(1400.0) << nulo << 0;
    Constantes todo;
    // A worker rate of 1 makes the first divisor, 1 - rate, zero. That happens before the
    // withholding rate is known, so nothing is written.
    todo.porcentaje_ss_trabajador = 1.0;
    QTest::newRow("1 - rate is 0") << true << todo << generales << QVariant(1400.0) << cero << 0;
    // A rate of exactly 0.5 with a worker rate of 0.5: G 24000, L 9348, D 12000.
    Constantes mitad;
    // 1000 / 0.5 x 12 gives the 24000; less 12000 contributions and 2652 it is 9348. At 200 % the
    // tax is 18696 - 6296 - 400 = 12000, half of the gross. The rate 0.5 is written first, and
    // then 1 - 0.5 - 0.5 is the zero divisor.
    mitad.porcentaje_ss_trabajador = 0.5;
    mitad.minimo_personal = 3148.0;
    QTest::newRow("1 - p - rate is 0")
        << true << mitad << QList<Tramo> { { 0.0, 0.0, 200.0 } } << QVariant(1000.0) << cero << 1;
    Constantes sinEmpresa;
    // The company rate is first needed for the contributions, so the six columns before them are
    // already filled when the Null is met.
    sinEmpresa.porcentaje_ss_empresa = plantest::nulo();
    QTest::newRow("Null company rate") << true << sinEmpresa << generales << QVariant(1400.0) << nulo << 6;
}

void TestSueldosPlan::rowFailureKeepsWhatWasWritten()
{
    QFETCH(bool, conConstantes);
    QFETCH(Constantes, constantes);
    QFETCH(QList<Tramo>, tramos);
    QFETCH(QVariant, liquido);
    QFETCH(QString, mensaje);
    QFETCH(int, escritas);
    QString why;
    const auto tablas = m_informes->tablas(
        conConstantes ? std::optional<Constantes>(constantes) : std::nullopt, tramos, &why);
    QVERIFY2(tablas, qPrintable(why));

    data::Recordset rs;
    const qint64 clave = unaFila(rs, 2, liquido, true, 3.0);
    QVERIFY(clave != 0);
    businessplan::CalcularTablaSueldos(rs, *tablas, m_mundo->mensajes());
    QCOMPARE(m_mundo->mensajes().texts(), QStringList { mensaje });
    QCOMPARE(m_mundo->mensajes().last().icon, common::MessageIcon::Critical);
    // The row is saved after the failure, because the point is what reaches the table: the part
    // already written, with the rest still Null.
    QVERIFY2(rs.update(), qPrintable(rs.lastErrorText()));

    const QVariantMap fila = m_mundo->fila(QStringLiteral("mobe_sueldos_y_salarios"), clave);
    for (int i = 0; i < 8; ++i) {
        const QVariant v = fila.value(QLatin1String(Calculadas[i]));
        // Checks both sides at once: a column before the count must have a value and a column from
        // it on must be Null.
        QVERIFY2(common::isNullValue(v) == (i >= escritas), Calculadas[i]);
        QVERIFY2(common::isNullValue(v) || std::isfinite(v.toDouble()), Calculadas[i]);
    }
    if (escritas == 1)
        QCOMPARE(fila.value(QStringLiteral("porcentaje_irpf")).toDouble(), 0.5);
}

// The local tables are the user's files: brackets come back ascending
// whatever their stored order, rows that are no numbers are left out and
// counted, a constant that is no number is Null.
void TestSueldosPlan::tablesReadAsUntrustedRows()
{
    Constantes k;
    // Text in a numeric constant. The other constants of the same record must still be read, which
    // the checks at the end confirm.
    k.porcentaje_ss_empresa = QStringLiteral("treinta");
    QList<Tramo> tramos = lineastest::tramosGenerales();
    std::reverse(tramos.begin(), tramos.end());
    // The bad rows go between good ones of a reversed list: a text limit, a Null limit and, last,
    // an infinite rate. Sorting and leaving out therefore have to work together.
    tramos.insert(1, { 15000.0, QStringLiteral("abc"), 24.0 });
    tramos.insert(3, { 16000.0, plantest::nulo(), 24.0 });
    tramos << Tramo { 17000.0, 18000.0, std::numeric_limits<double>::infinity() };
    QString why;
    const auto tablas = m_informes->tablas(k, tramos, &why);
    QVERIFY2(tablas, qPrintable(why));

    // Seven rows were stored and three are unusable, so exactly the four general brackets remain.
    QCOMPARE(tablas->descartados, 3);
    QCOMPARE(tablas->tramos.size(), 4);
    const QList<TramoIRPF> esperados = tramosGeneralesEnMemoria();
    for (int i = 0; i < 4; ++i) {
        // Compared position by position with the ascending list, so a wrong order fails as well as
        // a wrong value.
        QCOMPARE(tablas->tramos.at(i).desde, esperados.at(i).desde);
        QCOMPARE(tablas->tramos.at(i).hasta, esperados.at(i).hasta);
        QCOMPARE(tablas->tramos.at(i).cuota, esperados.at(i).cuota);
    }
    QVERIFY(tablas->constantes);
    QCOMPARE(tablas->constantes->minimo_personal.toDouble(), 5500.0);
    QCOMPARE(tablas->constantes->porcentaje_ss_trabajador.toDouble(), 0.065);
    QVERIFY(common::isNullValue(tablas->constantes->porcentaje_ss_empresa));

    // Empty tables are read without an error. They only become a failure later, when a row is
    // computed with them.
    const auto vacias = m_informes->tablas(std::nullopt, {}, &why);
    QVERIFY2(vacias, qPrintable(why));
    QVERIFY(!vacias->constantes);
    QVERIFY(vacias->tramos.isEmpty());
}

// "Añadir ": a saved row of zeros with the defaults and a key of the
// database, which computes silently (net 0).
void TestSueldosPlan::newWorker()
{
    QString why;
    const auto tablas = m_informes->tablas(Constantes(), lineastest::tramosGenerales(), &why);
    QVERIFY2(tablas, qPrintable(why));
    const qint64 idano = m_mundo->nuevoModelo();
    data::Recordset rs;
    QVERIFY(m_mundo->abrirSueldos(rs, idano));
    QVERIFY(rs.eof());

    // Added twice because one row could not show that each new row gets its own key.
    QVERIFY(businessplan::AnadirTrabajador(rs, m_mundo->programa(), MundoLineas::idempresa, idano));
    QVERIFY(businessplan::AnadirTrabajador(rs, m_mundo->programa(), MundoLineas::idempresa, idano));
    QCOMPARE(m_mundo->mensajes().count(), 0);
    QCOMPARE(rs.recordCount(), 2);
    QCOMPARE(rs.editMode(), data::Recordset::EditMode::None);
    // The recordset stands on the row added last, so this is the second key; the move to the first
    // row then gives the other.
    const qint64 clave = rs.value(u"idmobe_sueldos_y_salarios").toLongLong();
    rs.moveFirst();
    const qint64 primera = rs.value(u"idmobe_sueldos_y_salarios").toLongLong();
    QVERIFY(clave != 0 && primera != 0 && clave != primera);

    const QVariantMap fila = m_mundo->fila(QStringLiteral("mobe_sueldos_y_salarios"), clave);
    QCOMPARE(fila.value(QStringLiteral("idempresa")).toLongLong(), MundoLineas::idempresa);
    QCOMPARE(fila.value(QStringLiteral("idano")).toLongLong(), idano);
    QCOMPARE(fila.value(QStringLiteral("tipo")).toInt(), 2);
    // Compared with 0 and not with 1, so any non-zero stored form of true passes.
    QVERIFY(fila.value(QStringLiteral("prorrateo")).toInt() != 0);
    QCOMPARE(fila.value(QStringLiteral("personas")).toDouble(), 1.0);
    QVERIFY(common::isNullValue(fila.value(QStringLiteral("cargo"))));
    for (const char *c : Calculadas) {
        // The columns must hold a real 0, and a Null would pass the next comparison unnoticed.
        QVERIFY2(!common::isNullValue(fila.value(QLatin1String(c))), c);
        QCOMPARE(fila.value(QLatin1String(c)).toDouble(), 0.0);
    }
    QVERIFY(!common::isNullValue(fila.value(QStringLiteral("sueldo_liquido_mensual"))));

    // Back to the second row, the one whose key is read from the table after the computation.
    rs.moveLast();
    businessplan::CalcularTablaSueldos(rs, *tablas, m_mundo->mensajes());
    QCOMPARE(m_mundo->mensajes().count(), 0);
    QVERIFY(rs.update());
    QCOMPARE(m_mundo->fila(QStringLiteral("mobe_sueldos_y_salarios"), clave)
                 .value(QStringLiteral("gastos_sys_anual"))
                 .toDouble(),
             0.0);
}

void TestSueldosPlan::newWorkerFailsSilently()
{
    // A recordset that was never opened. No text for the cause is passed either, so the call has
    // to manage without one and just return false.
    data::Recordset cerrado;
    QVERIFY(!businessplan::AnadirTrabajador(cerrado, m_mundo->programa(), MundoLineas::idempresa, 1));
    QCOMPARE(m_mundo->mensajes().count(), 0);
}

// A link lost before the new row: the failed read of the table's columns is
// told with its cause, and no row is left in the grid.
void TestSueldosPlan::newWorkerOnALostLinkTellsItsCause()
{
    const qint64 idano = m_mundo->nuevoModelo();
    data::Recordset rs;
    QVERIFY(m_mundo->abrirSueldos(rs, idano));
    // A QSqlDatabase copy refers to the same connection, so closing this one cuts the link under
    // the open recordset too.
    QSqlDatabase enlace = rs.database();
    enlace.close();
    QString why;
    // The result is kept and checked later: a failed QVERIFY leaves the function at once, and the
    // shared link has to be restored before that can happen.
    const bool hecho = businessplan::AnadirTrabajador(rs, m_mundo->programa(), MundoLineas::idempresa, idano, &why);
    // Closing the program's own connection makes the next request for it open a new one, which the
    // following line checks.
    m_mundo->programa().ConexionPersistenteCerrar();
    QVERIFY(m_mundo->programa().ConexionPersistente().isOpen());
    QVERIFY(!hecho);
    const QString prefijo = QStringLiteral("No se pueden leer las columnas de la tabla mobe_sueldos_y_salarios: ");
    // The cause after the prefix is not compared, as its wording comes from elsewhere; it only has
    // to be there.
    QVERIFY2(why.startsWith(prefijo) && why.size() > prefijo.size(), qPrintable(why));
    QCOMPARE(rs.recordCount(), 0);
    QCOMPARE(rs.editMode(), data::Recordset::EditMode::None);
    QCOMPARE(m_mundo->mensajes().count(), 0);
}

VENNICK_TEST_MAIN(TestSueldosPlan)
#include "tst_sueldosplan.moc"
