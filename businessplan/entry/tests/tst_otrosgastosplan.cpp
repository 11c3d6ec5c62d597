// The services and taxes steps: the periodicity factor, the line arithmetic
// stored on each engine, the totals over every line of the model, and the
// default lines made once per model and type in one transaction.
#include "businessplan/entry/otrosgastos.h"
#include "businessplan/entry/tests/support/lineasfixture.h"

#include <QtTest>

#include <cmath>
#include <memory>

using businessplan::TipoServicios;
using businessplan::TipoTributos;
using lineastest::MundoLineas;
using plantest::Campos;

namespace {

// Used for reading rows back and for raw inserts; the SQL literals further down spell the same
// table name out again, so a rename has to reach both.
const QString Lineas = QStringLiteral("mobe_otros_gastos");

// Factors such as 1.0 / 3 and 1.0 / 6 have no exact binary form, so products of them are compared
// within an absolute tolerance of 1e-9. That is far below a cent and still tight enough to expose
// any rounding to decimals.
bool cerca(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

// The amounts of a line as the user leaves them.
Campos importes(const QVariant &importe, const QVariant &iva, const QVariant &periodicidad)
{
    // The values are QVariant so that a caller can pass a Null amount as easily as a number. No
    // calculated column is set here; tests that need one append it to the result.
    return { { QStringLiteral("importe"), importe },
             { QStringLiteral("iva"), iva },
             { QStringLiteral("periodicidad"), periodicidad } };
}

} // namespace

// All tests share one fixture, and what they insert stays in it, so each test or data row works on
// a model of its own from nuevoModelo. A test that opens a type with no line stored sets the
// concept catalogue first, because opening such a model creates default lines from that catalogue.
class TestOtrosGastosPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void factor_data();
    void factor();
    void serviceLine_data();
    void serviceLine();
    void taxLine_data();
    void taxLine();
    void totalsOverEveryLine();
    void calculationFailures_data();
    void calculationFailures();
    void defaultLinesOnce_data();
    void defaultLinesOnce();
    void existingLineGetsNoMore();
    void failedCreationLeavesNoLine();

private:
    bool abrir(data::Recordset &rs, qint64 idano, int tipogasto);

    // Held by pointer so that the fixture is built in initTestCase and destroyed in
    // cleanupTestCase, not with the test object itself.
    std::unique_ptr<MundoLineas> m_mundo;
};

void TestOtrosGastosPlan::initTestCase()
{
    m_mundo = std::make_unique<MundoLineas>();
    LINEAS_PREPARAR(*m_mundo);
}

void TestOtrosGastosPlan::init()
{
    // Runs before each data row too, so the message counts in the tests start from zero. Rows
    // stored in the tables are not cleared.
    if (m_mundo)
        m_mundo->mensajes().clear();
}

void TestOtrosGastosPlan::cleanupTestCase()
{
    m_mundo.reset();
}

bool TestOtrosGastosPlan::abrir(data::Recordset &rs, qint64 idano, int tipogasto)
{
    // Company and message sink are fixed; only model and type vary. The result is passed on
    // unchecked because one test expects the opening to fail.
    return businessplan::AbrirOtrosGastos(rs, m_mundo->programa(), MundoLineas::idempresa, idano, tipogasto,
                                          m_mundo->mensajes());
}

void TestOtrosGastosPlan::factor_data()
{
    // A QVariant column lets whole numbers, doubles, text, Null and an invalid variant reach the
    // function unconverted.
    QTest::addColumn<QVariant>("codigo");
    QTest::addColumn<double>("factor");

    QTest::newRow("1 Mensual") << QVariant(1) << 1.0;
    QTest::newRow("2 Bimensual") << QVariant(2) << 1.0 / 2;
    QTest::newRow("3 Trimestral") << QVariant(3) << 1.0 / 3;
    QTest::newRow("4 Cuatrimestral divides by 4") << QVariant(4) << 1.0 / 4;
    QTest::newRow("5 Semestral divides by 6, not 5") << QVariant(5) << 1.0 / 6;
    // Passed as a double on purpose: a whole value counts as its code whatever numeric type
    // carries it.
    QTest::newRow("6 Anual divides by 12") << QVariant(6.0) << 1.0 / 12;
    QTest::newRow("0") << QVariant(0) << 0.0;
    QTest::newRow("7") << QVariant(7) << 0.0;
    // The code must not be truncated or rounded first: 2.5 taken as 2 would give 1/2, and taken as
    // 3 would give 1/3.
    QTest::newRow("2.5") << QVariant(2.5) << 0.0;
    // A Null periodicity yields 0 without an error, unlike a Null amount, which makes the whole
    // calculation fail in calculationFailures.
    QTest::newRow("Null") << plantest::nulo() << 0.0;
    QTest::newRow("Empty") << QVariant() << 0.0;
    QTest::newRow("text that is no number") << QVariant(QStringLiteral("Anual")) << 0.0;
}

void TestOtrosGastosPlan::factor()
{
    QFETCH(QVariant, codigo);
    QFETCH(double, factor);
    // For doubles QCOMPARE is a relative comparison, so the rows expecting 0.0 are met by an exact
    // zero only.
    QCOMPARE(businessplan::FactorPeriodicidad(codigo), factor);
}

// One service line recomputed and saved; no rounding.
void TestOtrosGastosPlan::serviceLine_data()
{
    QTest::addColumn<double>("importe");
    QTest::addColumn<double>("iva");
    QTest::addColumn<int>("periodicidad");
    QTest::addColumn<QList<double>>("esperado"); // cuotaiva, bi and iva a month, bi a year, with VAT a year

    // VAT is 240 * 21 / 100 = 50.4. Code 2 halves both figures to 120 and 25.2 a month; twelve
    // months give 1440, and 1440 + 12 * 25.2 = 1742.4 with VAT.
    QTest::newRow("240 at 21 % every two months")
        << 240.0 << 21.0 << 2 << QList<double> { 50.4, 120, 25.2, 1440, 1742.4 };
    QTest::newRow("300 at 16 % a quarter") << 300.0 << 16.0 << 3 << QList<double> { 48, 100, 16, 1200, 1392 };
    // Code 5 divides by 6: 600 / 6 = 100 a month. Using the code itself as the divisor would give
    // 120 and a yearly 1440.
    QTest::newRow("600 at 10 % Semestral") << 600.0 << 10.0 << 5 << QList<double> { 60, 100, 10, 1200, 1320 };
    QTest::newRow("1200 at 21 % Anual") << 1200.0 << 21.0 << 6 << QList<double> { 252, 100, 21, 1200, 1452 };
    // The VAT amount does not depend on the periodicity, so 50.4 remains while the four prorated
    // figures fall to 0.
    QTest::newRow("code 0 gives 0") << 240.0 << 21.0 << 0 << QList<double> { 50.4, 0, 0, 0, 0 };
}

void TestOtrosGastosPlan::serviceLine()
{
    QFETCH(double, importe);
    QFETCH(double, iva);
    QFETCH(int, periodicidad);
    QFETCH(QList<double>, esperado);
    QString why;
    const qint64 idano = m_mundo->nuevoModelo();
    // The line is stored before the recordset is opened, so the opening finds one of this type and
    // adds no defaults; the record count of 1 relies on that.
    const qint64 clave = m_mundo->linea(idano, TipoServicios, 10, importes(importe, iva, periodicidad), &why);
    QVERIFY2(clave, qPrintable(why));

    data::Recordset rs;
    QVERIFY(abrir(rs, idano, TipoServicios));
    QCOMPARE(rs.recordCount(), 1);
    businessplan::TotalesServicios t;
    // The calculation works on the current row of the recordset, and the opening leaves the first
    // row current. The table is read back only after update() has saved the result.
    QVERIFY(businessplan::CalculoServiciosExteriores(rs, &t, m_mundo->mensajes()));
    QCOMPARE(m_mundo->mensajes().count(), 0);
    QVERIFY2(rs.update(), qPrintable(rs.lastErrorText()));

    const QVariantMap f = m_mundo->fila(Lineas, clave);
    // The order must match the list in the esperado column, since the loop pairs the two by index.
    const char *const columnas[]
        = { "cuotaiva", "prorrateo_mensual_bi", "prorrateo_mensual_iva", "total_anual_bi", "total_con_iva" };
    for (int i = 0; i < 5; ++i)
        QVERIFY2(cerca(f.value(QLatin1String(columnas[i])).toDouble(), esperado.at(i)),
                 qPrintable(QStringLiteral("%1: %2")
                                .arg(QLatin1String(columnas[i]))
                                .arg(f.value(QLatin1String(columnas[i])).toDouble())));
    // With a single line in the model the totals equal that line's own figures.
    QVERIFY(cerca(t.totalAnualBi, esperado.at(3)));
    QVERIFY(cerca(t.mensualBi, esperado.at(1)));
    QVERIFY(cerca(t.ivaMensual, esperado.at(2)));
}

// A tax line: the monthly and yearly base only; the VAT columns keep their 0.
void TestOtrosGastosPlan::taxLine_data()
{
    QTest::addColumn<double>("importe");
    QTest::addColumn<int>("periodicidad");
    QTest::addColumn<double>("mensual");
    QTest::addColumn<double>("anual");

    QTest::newRow("600 Semestral") << 600.0 << 5 << 100.0 << 1200.0;
    QTest::newRow("1200 Anual") << 1200.0 << 6 << 100.0 << 1200.0;
    // The yearly base is twelve times the monthly one: 100 / 4 = 25, and 25 * 12 = 300.
    QTest::newRow("100 Cuatrimestral") << 100.0 << 4 << 25.0 << 300.0;
    QTest::newRow("code 9 gives 0") << 100.0 << 9 << 0.0 << 0.0;
}

void TestOtrosGastosPlan::taxLine()
{
    QFETCH(double, importe);
    QFETCH(int, periodicidad);
    QFETCH(double, mensual);
    QFETCH(double, anual);
    QString why;
    const qint64 idano = m_mundo->nuevoModelo();
    Campos c = importes(importe, 0.0, periodicidad);
    // importes does not cover these three columns, so they get an explicit 0 as the starting value
    // that the read-back compares against.
    c << qMakePair(QStringLiteral("cuotaiva"), QVariant(0.0))
      << qMakePair(QStringLiteral("prorrateo_mensual_iva"), QVariant(0.0))
      << qMakePair(QStringLiteral("total_con_iva"), QVariant(0.0));
    const qint64 clave = m_mundo->linea(idano, TipoTributos, 50, c, &why);
    QVERIFY2(clave, qPrintable(why));

    data::Recordset rs;
    QVERIFY(abrir(rs, idano, TipoTributos));
    // Starts at a value no row expects. With 0.0 here, the row for code 9, whose total is 0, would
    // pass even if the total were never written.
    double total = -1.0;
    QVERIFY(businessplan::Calculotributos(rs, &total, m_mundo->mensajes()));
    QCOMPARE(m_mundo->mensajes().count(), 0);
    QVERIFY(rs.update());

    const QVariantMap f = m_mundo->fila(Lineas, clave);
    QVERIFY(cerca(f.value(QStringLiteral("prorrateo_mensual_bi")).toDouble(), mensual));
    QVERIFY(cerca(f.value(QStringLiteral("total_anual_bi")).toDouble(), anual));
    QVERIFY(cerca(total, anual));
    for (const char *c : { "cuotaiva", "prorrateo_mensual_iva", "total_con_iva" })
        QCOMPARE(f.value(QLatin1String(c)).toDouble(), 0.0);
}

// The totals add every line of the model, whichever is current, and the
// current line stays current; lines that are not current keep what they hold.
void TestOtrosGastosPlan::totalsOverEveryLine()
{
    QString why;
    const qint64 idano = m_mundo->nuevoModelo();
    // Amount 0 is stored beside non-zero totals on purpose. If the calculation recomputed a line
    // that is not current, its 100 a month would drop to 0 and the sums below would no longer
    // match.
    const auto guardada = [&](qint64 idgasto, int tipo, double mensualBi, double mensualIva) {
        Campos c = importes(0.0, 0.0, 1); // stored totals that no recalculation made
        c << qMakePair(QStringLiteral("prorrateo_mensual_bi"), QVariant(mensualBi))
          << qMakePair(QStringLiteral("prorrateo_mensual_iva"), QVariant(mensualIva))
          << qMakePair(QStringLiteral("total_anual_bi"), QVariant(mensualBi * 12));
        return m_mundo->linea(idano, tipo, idgasto, c, &why);
    };
    QVERIFY2(guardada(10, TipoServicios, 100.0, 21.0), qPrintable(why));
    QVERIFY2(guardada(20, TipoServicios, 50.0, 10.5), qPrintable(why));
    QVERIFY2(guardada(30, TipoServicios, 10.0, 0.0), qPrintable(why));
    QVERIFY2(guardada(40, TipoTributos, 30.0, 0.0), qPrintable(why));
    QVERIFY2(guardada(50, TipoTributos, 5.0, 0.0), qPrintable(why));
    // Belongs to a different model, so it must stay out of the recordset; the count of 3 below
    // shows that it and the two tax lines are left out.
    QVERIFY2(m_mundo->linea(idano + 100000, TipoServicios, 10, importes(999.0, 21.0, 1), &why),
             qPrintable(why));

    data::Recordset servicios;
    QVERIFY(abrir(servicios, idano, TipoServicios));
    QCOMPARE(servicios.recordCount(), 3);
    // Each line takes a turn as the current one, so the sum is checked with the edited line first,
    // in the middle and last.
    for (int actual = 0; actual < 3; ++actual) {
        QVERIFY(servicios.moveToRow(actual));
        // The current line becomes 240 at 21 % every two months: 120 and 25.2 a month.
        servicios.setValue(u"importe", 240.0);
        servicios.setValue(u"iva", 21.0);
        servicios.setValue(u"periodicidad", 2);
        businessplan::TotalesServicios t;
        QVERIFY(businessplan::CalculoServiciosExteriores(servicios, &t, m_mundo->mensajes()));
        QCOMPARE(servicios.currentRow(), actual);
        // 160 and 31.5 are the stored monthly sums, 100 + 50 + 10 and 21 + 10.5 + 0. With row 0
        // current, 60 and 10.5 remain from the others, so the totals are 180 and 35.7 a month and
        // 2160 a year.
        const double otrosBi = 160.0 - (actual == 0 ? 100.0 : actual == 1 ? 50.0 : 10.0);
        const double otrosIva = 31.5 - (actual == 0 ? 21.0 : actual == 1 ? 10.5 : 0.0);
        QVERIFY2(cerca(t.mensualBi, otrosBi + 120.0), qPrintable(QString::number(t.mensualBi)));
        QVERIFY(cerca(t.ivaMensual, otrosIva + 25.2));
        QVERIFY(cerca(t.totalAnualBi, 12 * (otrosBi + 120.0)));
        // Drops the edit so that the next pass meets the stored figures again. Otherwise row 0
        // would still hold 120 instead of 100 in the second pass, giving 250 where 230 is
        // expected.
        servicios.cancelUpdate();
    }
    QCOMPARE(m_mundo->mensajes().count(), 0);

    data::Recordset tributos;
    QVERIFY(abrir(tributos, idano, TipoTributos));
    // The last tax line held 5 a month. As 600 Semestral it becomes 100 a month and 1200 a year,
    // which with the other line's 360 makes 1560.
    QVERIFY(tributos.moveLast());
    tributos.setValue(u"importe", 600.0);
    tributos.setValue(u"periodicidad", 5);
    double total = 0.0;
    QVERIFY(businessplan::Calculotributos(tributos, &total, m_mundo->mensajes()));
    QCOMPARE(tributos.currentRow(), 1);
    QVERIFY(cerca(total, 30.0 * 12 + 1200.0));
}

// A failure shows the procedure's message and gives no totals.
void TestOtrosGastosPlan::calculationFailures_data()
{
    QTest::addColumn<int>("tipogasto");
    QTest::addColumn<bool>("conLinea");
    QTest::addColumn<QString>("mensaje");

    QTest::newRow("services without a line")
        << TipoServicios << false
        << QStringLiteral("Error en CalculoServiciosExteriores: No hay registro actual");
    QTest::newRow("services with a Null amount")
        << TipoServicios << true
        << QStringLiteral("Error en CalculoServiciosExteriores: Uso no válido de Null");
    QTest::newRow("taxes without a line")
        << TipoTributos << false << QStringLiteral("Error en Calculotributos: No hay registro actual");
    QTest::newRow("taxes with a Null amount")
        << TipoTributos << true << QStringLiteral("Error en Calculotributos: Uso no válido de Null");
}

void TestOtrosGastosPlan::calculationFailures()
{
    QFETCH(int, tipogasto);
    QFETCH(bool, conLinea);
    QFETCH(QString, mensaje);
    QString why;
    // The catalogue must have no concepts here: with any of the tested type, the opening would
    // create default lines and the rows without a line would no longer have an empty recordset.
    QVERIFY2(m_mundo->catalogo({}, &why), qPrintable(why));
    const qint64 idano = m_mundo->nuevoModelo();
    // VAT and periodicity are valid, so the Null amount is the only cause of the failure.
    if (conLinea)
        QVERIFY2(m_mundo->linea(idano, tipogasto, 10, importes(plantest::nulo(), 21.0, 1), &why),
                 qPrintable(why));
    data::Recordset rs;
    QVERIFY(abrir(rs, idano, tipogasto));
    QCOMPARE(rs.recordCount(), conLinea ? 1 : 0);

    // Distinct non-zero values show afterwards that a failed calculation left every output as the
    // caller had it, neither cleared nor partly filled.
    businessplan::TotalesServicios t { 1.0, 2.0, 3.0 };
    double total = 4.0;
    const bool ok = tipogasto == TipoServicios
        ? businessplan::CalculoServiciosExteriores(rs, &t, m_mundo->mensajes())
        : businessplan::Calculotributos(rs, &total, m_mundo->mensajes());
    QVERIFY(!ok);
    // Comparing the whole list also proves that the failure is reported once.
    QCOMPARE(m_mundo->mensajes().texts(), QStringList { mensaje });
    QCOMPARE(m_mundo->mensajes().last().icon, common::MessageIcon::Critical);
    QCOMPARE(t.totalAnualBi, 1.0);
    QCOMPARE(t.ivaMensual, 2.0);
    QCOMPARE(t.mensualBi, 3.0);
    QCOMPARE(total, 4.0);
}

// A model without lines of a type gets one per concept of that type, in
// idgasto order, "Mensual", amounts 0; a second opening adds nothing.
void TestOtrosGastosPlan::defaultLinesOnce_data()
{
    QTest::addColumn<int>("tipogasto");
    QTest::newRow("services") << TipoServicios;
    QTest::newRow("taxes") << TipoTributos;
}

void TestOtrosGastosPlan::defaultLinesOnce()
{
    QFETCH(int, tipogasto);
    QString why;
    // Stored out of order, both types mixed.
    QVERIFY2(m_mundo->catalogo({ { 30, QStringLiteral("Reparaciones y conservación"), 1 },
                                 { 12, QStringLiteral("Impuesto sobre Actividades Económicas"), 2 },
                                 { 10, QStringLiteral("Material de Oficina"), 1 },
                                 { 20, QStringLiteral("Arrendamientos"), 1 },
                                 { 15, QStringLiteral("Tasas municipales"), 2 } },
                               &why),
             qPrintable(why));
    const QStringList esperados = tipogasto == TipoServicios
        ? QStringList { QStringLiteral("10 Material de Oficina"), QStringLiteral("20 Arrendamientos"),
                        QStringLiteral("30 Reparaciones y conservación") }
        : QStringList { QStringLiteral("12 Impuesto sobre Actividades Económicas"),
                        QStringLiteral("15 Tasas municipales") };
    const qint64 idano = m_mundo->nuevoModelo();

    data::Recordset rs;
    QVERIFY(abrir(rs, idano, tipogasto));
    QCOMPARE(m_mundo->mensajes().count(), 0);
    QCOMPARE(rs.recordCount(), esperados.size());
    QCOMPARE(rs.currentRow(), 0);

    QSqlQuery q(m_mundo->db());
    // Reads the table directly to show that the lines are stored, not just held in the recordset.
    // There is no filter on tipogasto, so a line made for the other type would also turn up and
    // break the comparison.
    QVERIFY(q.prepare(QStringLiteral("SELECT * FROM mobe_otros_gastos WHERE idano = ? ORDER BY idgasto")));
    q.addBindValue(idano);
    QVERIFY(q.exec());
    QStringList leidos;
    QSet<qint64> claves;
    while (q.next()) {
        const QSqlRecord r = q.record();
        leidos << QStringLiteral("%1 %2")
                      .arg(r.value(QStringLiteral("idgasto")).toLongLong())
                      .arg(r.value(QStringLiteral("concepto")).toString());
        QCOMPARE(r.value(QStringLiteral("tipogasto")).toInt(), tipogasto);
        QCOMPARE(r.value(QStringLiteral("periodicidad")).toInt(), 1);
        QCOMPARE(r.value(QStringLiteral("idempresa")).toLongLong(), MundoLineas::idempresa);
        for (const char *c : { "importe", "iva", "cuotaiva", "prorrateo_mensual_bi", "prorrateo_mensual_iva",
                               "total_anual_bi", "total_con_iva" }) {
            // A Null converts to 0.0, so the comparison below would accept it. The amounts have to
            // be real zeros, since calculating a line with a Null amount fails.
            QVERIFY2(!r.isNull(QLatin1String(c)), c);
            QCOMPARE(r.value(QLatin1String(c)).toDouble(), 0.0);
        }
        claves << r.value(QStringLiteral("idmobe_otros_gastos")).toLongLong();
    }
    QCOMPARE(leidos, esperados);
    // A set drops duplicates, so equal sizes mean each line received its own key.
    QCOMPARE(claves.size(), esperados.size());
    QVERIFY(!claves.contains(0));
    // The rows held by the recordset must have the same idgasto order as the table query, which
    // sorts for itself.
    for (int i = 0; i < rs.recordCount(); ++i)
        QCOMPARE(QStringLiteral("%1 %2")
                     .arg(rs.valueAt(i, rs.fieldIndex(u"idgasto")).toLongLong())
                     .arg(rs.valueAt(i, rs.fieldIndex(u"concepto")).toString()),
                 esperados.at(i));

    data::Recordset otra;
    QVERIFY(abrir(otra, idano, tipogasto));
    QCOMPARE(otra.recordCount(), esperados.size());
    // Counts in the table as well, across both types, so an extra line that the second recordset
    // did not show would still be noticed.
    QCOMPARE(datatest::primerValor(m_mundo->db(),
                                   QStringLiteral("SELECT COUNT(*) FROM mobe_otros_gastos WHERE idano = ?"),
                                   { idano })
                 .toInt(),
             esperados.size());
}

// A model with one line of a type gets no more of it, even for concepts it
// lacks; the other type is made all the same.
void TestOtrosGastosPlan::existingLineGetsNoMore()
{
    QString why;
    QVERIFY2(m_mundo->catalogo({ { 10, QStringLiteral("Material de Oficina"), 1 },
                                 { 20, QStringLiteral("Arrendamientos"), 1 },
                                 { 12, QStringLiteral("Impuesto sobre Actividades Económicas"), 2 } },
                               &why),
             qPrintable(why));
    const qint64 idano = m_mundo->nuevoModelo();
    // Only concept 20 has a line; concept 10 is the one that must not be filled in.
    QVERIFY2(m_mundo->linea(idano, TipoServicios, 20, importes(100.0, 21.0, 3), &why), qPrintable(why));

    data::Recordset servicios;
    QVERIFY(abrir(servicios, idano, TipoServicios));
    QCOMPARE(servicios.recordCount(), 1);
    // The amount of 100 tells the stored line from a default one, which would hold 0.
    QCOMPARE(servicios.value(u"importe").toDouble(), 100.0);
    data::Recordset tributos;
    QVERIFY(abrir(tributos, idano, TipoTributos));
    QCOMPARE(tributos.recordCount(), 1);
    QCOMPARE(m_mundo->mensajes().count(), 0);
    // One existing service line plus one tax line made from the single concept of type 2.
    QCOMPARE(datatest::primerValor(m_mundo->db(),
                                   QStringLiteral("SELECT COUNT(*) FROM mobe_otros_gastos WHERE idano = ?"),
                                   { idano })
                 .toInt(),
             2);
}

// A line that cannot be written rolls the others back: the model has no
// line, the rows held follow, and the procedure's message names it.
void TestOtrosGastosPlan::failedCreationLeavesNoLine()
{
    QString why;
    // Each type has at least two concepts, so a line can be written before a later one fails and
    // there is something to roll back.
    QVERIFY2(m_mundo->catalogo({ { 10, QStringLiteral("Material de Oficina"), 1 },
                                 { 20, QStringLiteral("Arrendamientos"), 1 },
                                 { 30, QStringLiteral("Seguros"), 1 },
                                 { 12, QStringLiteral("Impuesto sobre Actividades Económicas"), 2 },
                                 { 15, QStringLiteral("Tasas municipales"), 2 } },
                               &why),
             qPrintable(why));
    for (const int tipo : { TipoServicios, TipoTributos }) {
        // The keys after the next one are taken by another model's lines.
        const qint64 siguiente = m_mundo->programa().DameKey();
        QVERIFY(siguiente != 0);
        const qint64 otroModelo = m_mundo->nuevoModelo();
        // If siguiente is 100, keys 102 to 105 are taken and 101 stays free. With keys handed out
        // in sequence, one insert succeeds before the next collides, which is what makes the
        // rollback observable.
        for (qint64 k = siguiente + 2; k < siguiente + 6; ++k) {
            QVERIFY2(plantest::insertar(m_mundo->db(), Lineas,
                                        { { QStringLiteral("idmobe_otros_gastos"), k },
                                          { QStringLiteral("idempresa"), MundoLineas::idempresa },
                                          { QStringLiteral("idano"), otroModelo },
                                          { QStringLiteral("tipogasto"), 3 } },
                                        &why),
                     qPrintable(why));
        }
        // init does not run between the passes of this loop, so the message from the services pass
        // would otherwise be counted in the taxes pass.
        m_mundo->mensajes().clear();
        const qint64 idano = m_mundo->nuevoModelo();
        data::Recordset rs;
        QVERIFY(!abrir(rs, idano, tipo));
        QCOMPARE(m_mundo->mensajes().count(), 1);
        // Only the prefix naming the procedure is fixed; the text after it is left open.
        QVERIFY2(m_mundo->mensajes().last().text.startsWith(
                     tipo == TipoServicios ? QStringLiteral("Error en ServiciosExterioes_init: ")
                                           : QStringLiteral("Error en tributos_init: ")),
                 qPrintable(m_mundo->mensajes().last().text));
        QCOMPARE(m_mundo->mensajes().last().icon, common::MessageIcon::Critical);
        QCOMPARE(rs.recordCount(), 0);
        // The empty recordset alone would not prove the rollback, so the table itself is checked
        // for lines left behind.
        QCOMPARE(datatest::primerValor(
                     m_mundo->db(), QStringLiteral("SELECT COUNT(*) FROM mobe_otros_gastos WHERE idano = ?"),
                     { idano })
                     .toInt(),
                 0);
    }
}

// The class with Q_OBJECT is declared in a .cpp file, so the code moc generates for it has to be
// included here, after the class definition.
VENNICK_TEST_MAIN(TestOtrosGastosPlan)
#include "tst_otrosgastosplan.moc"
