// Speed of the loan arithmetic: a 360-instalment schedule with its search for
// the effective rate, and the instalment. Built, not run by CTest.
#include "common/currency.h"
#include "common/messageservice.h"
#include "common/tests/support/testenvironment.h"
#include "loans/cprestamos.h"

#include <QtTest>

using common::Currency;
using loans::CPrestamos;

class BenchCPrestamos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void schedule360WithRateSearch();
    void instalment();
};

void BenchCPrestamos::schedule360WithRateSearch()
{
    CPrestamos p(loans::EntradasPrestamo { nullptr, 0, QString(), *common::messages() });
    p.Principal = Currency(250000.0);
    p.interesnominal = Currency(0.035);
    p.anosprestamo = 30.0f;
    p.Fraccionamiento = 12;
    // An opening commission makes the effective rate differ from the nominal one, so the search
    // has work to do.
    p.PorcentajeComisionApertura = Currency(0.01);
    loans::CuadroAmortizacion cuadro;
    QBENCHMARK
    {
        if (!p.CalcularCuadrodeAmortizacion(cuadro))
            QFAIL("schedule failed");
    }
    // Row 0 is the grant and 30 × 12 = 360 instalment rows follow.
    QCOMPARE(cuadro.size(), 361);
}

void BenchCPrestamos::instalment()
{
    CPrestamos p(loans::EntradasPrestamo { nullptr, 0, QString(), *common::messages() });
    p.Principal = Currency(100000.0);
    p.interesnominal = Currency(0.05);
    p.anosprestamo = 20.0f;
    p.Fraccionamiento = 12;
    double c = 0.0;
    // The result is kept in c and checked afterwards, so the timed call has a use and a wrong
    // amount fails the run.
    QBENCHMARK
    {
        c = p.ImporteCuota();
    }
    // The instalment for these figures is 659.9557.
    QVERIFY(c > 659.0 && c < 661.0);
}

VENNICK_TEST_MAIN(BenchCPrestamos)
#include "bench_cprestamos.moc"
