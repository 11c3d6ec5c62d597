// The financing step's rules without a window: the own-funds share at most
// 100 with the others' share, the supplier share at most 100, the minimum
// own funds on leaving their box and the supplier-loan refusal.
#include "businessplan/entry/estructurafinanciera.h"
#include "common/tests/support/testenvironment.h"

#include <QtTest>

using namespace businessplan;

// Qt Test runs the private slots and repeats a test for every row of the slot that bears its name
// plus _data. The rules take and return plain values, so no row depends on the one before it.
class TestEstructuraFinanciera : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownFundsAtMostAHundredAndTheRestBorrowed_data()
    {
        QTest::addColumn<double>("tecleado");
        QTest::addColumn<double>("propios");
        QTest::addColumn<double>("ajenos");
        QTest::newRow("150") << 150.0 << 100.0 << 0.0;
        // Just past the limit is cut too. The others' share is taken from the limited figure: 100
        // - 100 = 0, where the typed one would give -0.01.
        QTest::newRow("100.01") << 100.01 << 100.0 << 0.0;
        QTest::newRow("100") << 100.0 << 100.0 << 0.0;
        QTest::newRow("39") << 39.0 << 39.0 << 61.0;
        QTest::newRow("empty box") << 0.0 << 0.0 << 100.0;
    }
    void ownFundsAtMostAHundredAndTheRestBorrowed()
    {
        QFETCH(double, tecleado);
        QFETCH(double, propios);
        QFETCH(double, ajenos);
        const RepartoFondos r = repartoFondos(tecleado);
        QCOMPARE(r.propios, propios);
        QCOMPARE(r.ajenos, ajenos);
    }

    void supplierShareAtMostAHundred_data()
    {
        QTest::addColumn<double>("tecleado");
        QTest::addColumn<double>("limitado");
        QTest::newRow("120") << 120.0 << 100.0;
        QTest::newRow("100") << 100.0 << 100.0;
        QTest::newRow("30") << 30.0 << 30.0;
        QTest::newRow("0") << 0.0 << 0.0;
    }
    void supplierShareAtMostAHundred()
    {
        QFETCH(double, tecleado);
        QFETCH(double, limitado);
        QCOMPARE(limitarFinanciadoProveedores(tecleado), limitado);
    }

    // Below 10 the box is set to 10 with the message; 10 itself stands.
    void minimumOwnFundsOnLeaving_data()
    {
        QTest::addColumn<double>("propios");
        QTest::addColumn<bool>("corregido");
        QTest::newRow("5") << 5.0 << true;
        // An empty box arrives as 0. The split above accepts 0 and borrows everything, but leaving
        // the box raises it to 10.
        QTest::newRow("empty box") << 0.0 << true;
        QTest::newRow("9.99") << 9.99 << true;
        QTest::newRow("10") << 10.0 << false;
        QTest::newRow("39") << 39.0 << false;
    }
    void minimumOwnFundsOnLeaving()
    {
        QFETCH(double, propios);
        QFETCH(bool, corregido);
        const std::optional<double> nuevo = minimoFondosPropios(propios);
        // A failed comparison returns from the test, so the value is read below only when there is
        // one.
        QCOMPARE(nuevo.has_value(), corregido);
        if (corregido)
            QCOMPARE(*nuevo, 10.0);
        QCOMPARE(MensajeMinimoFondosPropios(),
                 QStringLiteral("Los fondos propios como mínimo deben ser de un 10 %"));
    }

    void supplierLoanRefusedWithoutASupplierShare()
    {
        QVERIFY(proveedoresSinFinanciar(0.0));
        // Only zero is refused; the smallest share typed with two decimals already lets the loan
        // through.
        QVERIFY(!proveedoresSinFinanciar(0.01));
        QVERIFY(!proveedoresSinFinanciar(100.0));
        // The label carries percent signs of its own, which must come through unchanged when it is
        // set between the quotes of the message.
        const QString etiqueta = QStringLiteral(
            "% de inversión de Activo no Corriente Financiada por proveedores de inmovilizado (Máximo 100%)");
        QCOMPARE(MensajeProveedoresCero(etiqueta),
                 QStringLiteral("El '% de inversión de Activo no Corriente Financiada por proveedores de "
                                "inmovilizado (Máximo 100%)'. No puede ser cero"));
    }
};

VENNICK_TEST_MAIN(TestEstructuraFinanciera)
#include "tst_estructurafinanciera.moc"
