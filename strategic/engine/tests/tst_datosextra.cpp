// The investment extras: the amount without VAT, the yearly depreciation and
// the interest of the investment's loan in each projected year, counted in
// the loan's own instalments a year, each 0 where its arithmetic fails.
#include "common/currency.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "loans/cprestamos.h"
#include "strategic/engine/politicas.h"

#include <QtTest>

using common::Currency;
using strategic::c_datosExtra;

// Each test slot is run once per row of the data function that bears its name plus _data. The rows
// hold inputs and expected results, and the slot builds a fresh c_datosExtra for every row, so no
// amounts carry over between rows.
class TestDatosExtra : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void baseAndDepreciation_data();
    void baseAndDepreciation();
    void yearlyInterest_data();
    void yearlyInterest();

private:
    // Shared by all rows, as the test object lives for the whole run: a message recorded in one
    // row also fails the count check of later rows.
    common::MessageRecorder m_mensajes;
};

void TestDatosExtra::baseAndDepreciation_data()
{
    QTest::addColumn<double>("importe");
    QTest::addColumn<double>("tipoIVA");
    QTest::addColumn<double>("anos");
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("cuota");

    // The rate is a percentage: 121000 / 1.21 = 100000, and 100000 / 10 years = 10000.
    QTest::newRow("121000 at 21 % over 10 years") << 121000.0 << 21.0 << 10.0 << 100000.0 << 10000.0;
    QTest::newRow("no VAT: the whole amount") << 5000.0 << 0.0 << 4.0 << 5000.0 << 1250.0;
    QTest::newRow("uneven depreciation to four decimals") << 100.0 << 0.0 << 3.0 << 100.0 << 33.3333;
    // A rate of -100 makes the divisor 1 - 1 = 0; the depreciation follows the base to 0.
    QTest::newRow("VAT -100: base and depreciation 0") << 121000.0 << -100.0 << 10.0 << 0.0 << 0.0;
    // The years enter only the depreciation, so the base keeps its 100000.
    QTest::newRow("no years: depreciation 0") << 121000.0 << 21.0 << 0.0 << 100000.0 << 0.0;
    // The base leaves the currency range: both give 0.
    QTest::newRow("overflow of the base") << 900000000000000.0 << -50.0 << 10.0 << 0.0 << 0.0;
}

void TestDatosExtra::baseAndDepreciation()
{
    QFETCH(double, importe);
    QFETCH(double, tipoIVA);
    QFETCH(double, anos);
    QFETCH(double, base);
    QFETCH(double, cuota);
    c_datosExtra e;
    e.ImporteInversion = Currency(importe);
    e.TipoIVAInversion = tipoIVA;
    e.AnosInversion = anos;
    QCOMPARE(e.Base_imponible_inversion(), Currency(base));
    QCOMPARE(e.Cuota_Amortizacion(), Currency(cuota));
}

void TestDatosExtra::yearlyInterest_data()
{
    QTest::addColumn<bool>("financiada");
    QTest::addColumn<int>("fraccionamiento");
    QTest::addColumn<int>("ano");
    QTest::addColumn<double>("interes");

    // 100000 at 5 % over two years.
    QTest::newRow("monthly, year 1") << true << 12 << 1 << 3892.8120;
    // Both years together give 5291.3354, the whole interest of the 24 instalments.
    QTest::newRow("monthly, year 2") << true << 12 << 2 << 1398.5234;
    QTest::newRow("monthly, year 3 past the term") << true << 12 << 3 << 0.0;
    // A year is four instalments, not twelve (twelve would give 5706.5092, 0, 0).
    QTest::newRow("quarterly, year 1") << true << 4 << 1 << 4095.2511;
    // 4095.2511 + 1611.2581 = 5706.5092, the interest of all eight instalments.
    QTest::newRow("quarterly, year 2") << true << 4 << 2 << 1611.2581;
    QTest::newRow("quarterly, year 3 past the term") << true << 4 << 3 << 0.0;
    QTest::newRow("year 0") << true << 12 << 0 << 0.0;
    QTest::newRow("year 4") << true << 12 << 4 << 0.0;
    QTest::newRow("no instalments a year") << true << 0 << 1 << 0.0;
    // Same loan and year as the first row, so the 0 comes from the financing flag alone.
    QTest::newRow("not financed") << false << 12 << 1 << 0.0;
}

void TestDatosExtra::yearlyInterest()
{
    QFETCH(bool, financiada);
    QFETCH(int, fraccionamiento);
    QFETCH(int, ano);
    QFETCH(double, interes);
    c_datosExtra e;
    e.FinanciacionExterna = financiada;
    e.Prestamo
        = std::make_unique<loans::CPrestamos>(loans::EntradasPrestamo { nullptr, 0, QString(), m_mensajes });
    loans::CPrestamos &p = *e.Prestamo;
    p.Principal = Currency(100000.0);
    // A fraction here, unlike the VAT rate, which is entered as 21 for 21 %.
    p.interesnominal = Currency(0.05);
    p.anosprestamo = 2.0f;
    p.Fraccionamiento = fraccionamiento;
    p.TipoPrestamo = 0;

    // Currency holds four decimals, so the expected interest must match to the last of them.
    QCOMPARE(e.InteresAnuales(qint16(ano)), Currency(interes));
    // The loan keeps its own conditions.
    QCOMPARE(p.Fraccionamiento, fraccionamiento);
    QCOMPARE(p.Principal, Currency(100000.0));
    // The rows that give 0 must do so silently too.
    QCOMPARE(m_mensajes.count(), 0);
}

VENNICK_TEST_MAIN(TestDatosExtra)
#include "tst_datosextra.moc"
