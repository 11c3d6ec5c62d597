// The loan object without a company database: instalment, schedule and
// interest arithmetic with the write-back of left-out arguments, reset and
// copy, the list fillers, the purchase financing and the housing deduction
// read from a "tablas.mdb" built from the installation data.
#include "common/currency.h"
#include "common/dayserial.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "installdata/tools/sqlscript.h"
#include "loans/cprestamos.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QtTest>

#include <cmath>

using common::Currency;
using loans::CPrestamos;
using loans::CuadroAmortizacion;

namespace {

// A loan without database nor installation folder, reporting to the current service.
CPrestamos::Entradas sinBase()
{
    // In order: database, signed-in user, installation folder and message service.
    return { nullptr, 0, QString(), *common::messages() };
}

// P 100000, 5 %, 20 years, monthly.
void prestamoTipo(CPrestamos &p)
{
    // These figures give an instalment of 659.9557392, the number several tests check against.
    p.Principal = Currency(100000.0);
    p.interesnominal = Currency(0.05);
    p.anosprestamo = 20.0f;
    p.Fraccionamiento = 12;
}

// An installation folder of its own, and a loan's inputs that name it.
class Instalacion
{
public:
    CPrestamos::Entradas entradas() const
    {
        return { nullptr, 0, m_carpetas.installDir(), *common::messages() };
    }
    const testsupport::ScratchFolders &carpetas() const { return m_carpetas; }

    // Builds datoslocales/data/tablas.mdb of the installation folder from
    // the shipped SQL text, as the build does.
    bool construirTablas(QString *why)
    {
        const QString carpeta = m_carpetas.installDir() + QStringLiteral("/datoslocales/data");
        // SQLite creates a missing file but not a missing folder.
        QDir().mkpath(carpeta);
        // Without VENNICK_SOURCE_DIR in the environment the path starts at /installdata; if
        // nothing is there, the open fails and the reason goes to why.
        QFile f(qEnvironmentVariable("VENNICK_SOURCE_DIR")
                + QStringLiteral("/installdata/localdb/tablas.sql"));
        if (!f.open(QIODevice::ReadOnly)) {
            *why = f.errorString();
            return false;
        }
        // The name is the same on every call, which works because the connection is removed again
        // before returning.
        const QString nombre = QStringLiteral("construccion_tablas");
        // Outlives the block below, whose handle must be gone before removeDatabase.
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
            db.setDatabaseName(carpeta + QStringLiteral("/tablas.mdb"));
            // The script runs only if the database opened, since && stops at the first failure.
            ok = db.open() && installdata::runSqlScript(db, QString::fromUtf8(f.readAll()), why);
            db.close();
        }
        QSqlDatabase::removeDatabase(nombre);
        return ok;
    }

private:
    testsupport::ScratchFolders m_carpetas;
};

QString texto(Currency c)
{
    return QString::number(c.toDouble(), 'f', 4);
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first to fill the rows
// of its namesake. Each test builds loans of its own, so none depends on another's result.
class TestCPrestamos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void instalment_data();
    void instalment();
    void leftOutArgumentsAreWrittenBack();
    void markersWrittenBackThroughNestedCalls_data();
    void markersWrittenBackThroughNestedCalls();
    void schedule_data();
    void schedule();
    void scheduleFailures_data();
    void scheduleFailures();
    void shortAndLongTermParts();
    void reserveAndInterest();
    void presentValuesLeftToRight_data();
    void presentValuesLeftToRight();
    void instalmentNumberAtDate_data();
    void instalmentNumberAtDate();
    void debtRatioAndLargestLoan();
    void resetAndCopy();
    void listFillers();
    void purchaseFinancing();
    void taxSavingHelpers_data();
    void taxSavingHelpers();
    void deduction_data();
    void deduction();
    void deductionPerYear();
    void deductionWithoutReferenceDatabase();
};

// Each row sets the loan's frequency and the argument separately, because 12 is both a usual value
// and the marker for the loan's own.
void TestCPrestamos::instalment_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint32>("loanPeriods");
    QTest::addColumn<qint32>("tipo");
    QTest::addColumn<qint16>("askedPeriods");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");

    // With r = 0.05 / 12 and 240 instalments, 100000 × r / (1 - (1 + r)^-240) gives this amount.
    QTest::newRow("end of period, every argument left out")
        << 0.05 << 12 << 0 << qint16(12) << 659.9557392 << 1e-7;
    // Paying at the start saves one period of interest: 659.9557392 / (1 + 0.05 / 12) =
    // 657.2173337.
    QTest::newRow("start of period") << 0.05 << 12 << 1 << qint16(12) << 657.2173337 << 1e-7;
    // The expected 0 is exact, hence tolerance 0 and the <= in the check.
    QTest::newRow("field rate 0, end of period: 0, the 0 argument is the marker")
        << 0.0 << 12 << 0 << qint16(12) << 0.0 << 0.0;
    QTest::newRow("field rate 0, start of period") << 0.0 << 12 << 1 << qint16(12) << 0.0 << 0.0;
    // 12 asked means the loan's own: quarterly.
    QTest::newRow("quarterly loan asked with 12 computes quarterly")
        << 0.05 << 4 << 0 << qint16(12) << 100000.0 * 0.0125 / (1 - std::pow(1.0125, -80)) << 1e-7;
    // Here 6 is a real request: a rate of 0.05 / 6 over 20 × 6 = 120 instalments, whatever the
    // loan's own 4.
    QTest::newRow("quarterly loan asked with 6 computes six a year")
        << 0.05 << 4 << 0 << qint16(6) << 100000.0 * (0.05 / 6) / (1 - std::pow(1 + 0.05 / 6, -120)) << 1e-7;
}

void TestCPrestamos::instalment()
{
    QFETCH(double, rate);
    QFETCH(qint32, loanPeriods);
    QFETCH(qint32, tipo);
    QFETCH(qint16, askedPeriods);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    CPrestamos p(sinBase());
    prestamoTipo(p);
    p.interesnominal = Currency(rate);
    p.Fraccionamiento = loanPeriods;
    p.TipoPrestamo = tipo;
    // Rows with 12 leave every argument out; the others pass three zero amounts as markers and
    // give only the frequency.
    const double c = askedPeriods == 12 ? p.ImporteCuota()
                                        : p.ImporteCuota(Currency(), Currency(), Currency(), askedPeriods);
    QVERIFY2(std::fabs(c - expected) <= tolerance,
             qPrintable(QStringLiteral("rate %1, %2 a year, tipo %3, asked %4: %5, expected %6")
                            .arg(rate)
                            .arg(loanPeriods)
                            .arg(tipo)
                            .arg(askedPeriods)
                            .arg(c, 0, 'g', 12)
                            .arg(expected, 0, 'g', 12)));
}

void TestCPrestamos::leftOutArgumentsAreWrittenBack()
{
    CPrestamos p(sinBase());
    prestamoTipo(p);
    p.TipoPrestamo = 1;
    // Default Currency values are 0, the marker for an argument left out; for m the marker is 12
    // and for tipo it is 0.
    Currency P, i, Y;
    qint16 m = 12;
    qint32 tipo = 0;
    const double c = p.ImporteCuota(P, i, Y, m, tipo);
    QVERIFY(std::fabs(c - 657.2173337) < 1e-7);
    QCOMPARE(P.raw(), Currency(100000.0).raw());
    QCOMPARE(i.raw(), Currency(0.05).raw());
    QCOMPARE(Y.raw(), Currency(20.0).raw());
    QCOMPARE(m, qint16(12));
    QCOMPARE(tipo, 1);

    // Values passed in (not variables) are not written anywhere; a variable
    // among them still is.
    Currency principal(50000.0);
    qint32 otroTipo = 0;
    // principal is a variable but not a marker, so it must come back unchanged; the temporaries
    // have no caller to write to.
    const double mitad = p.ImporteCuota(principal, Currency(), Currency(), qint16(12), otroTipo);
    QVERIFY(std::fabs(mitad - 657.2173337 / 2) < 1e-7);
    QCOMPARE(principal.raw(), Currency(50000.0).raw());
    QCOMPARE(otroTipo, 1);

    // A number beyond the term becomes the last instalment, written back.
    p.TipoPrestamo = 0;
    // The term has 20 × 12 = 240 instalments, so 500 lies beyond it.
    qint16 k = 500;
    const Currency hasta = p.interesespagadoshastalafecha(k);
    QCOMPARE(k, qint16(240));
    const Currency total = p.interesestotalespagados();
    QVERIFY2(std::fabs((hasta - total).toDouble()) <= 0.0001,
             qPrintable(QStringLiteral("interest up to 240 %1, total %2").arg(texto(hasta), texto(total))));

    // A date left out is replaced by fecharevision and written back.
    p.FechaConcesion = common::toDaySerial(QDate(2024, 1, 15));
    p.fecharevision = common::toDaySerial(QDate(2024, 3, 20));
    double fecha = CPrestamos::FechaNoDada;
    // From 15 January to 20 March two due days pass, 15 February and 15 March.
    QCOMPARE(p.NumerodeCuota(fecha), qint16(2));
    QCOMPARE(fecha, p.fecharevision);
}

// The expected rate and frequency are what the variables must hold after the call, not what is
// passed in.
void TestCPrestamos::markersWrittenBackThroughNestedCalls_data()
{
    QTest::addColumn<QString>("operacion");
    QTest::addColumn<qint32>("loanPeriods");
    QTest::addColumn<qint16>("askedPeriods");
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint16>("periods");

    // Here 0 also stands for the loan's own frequency, so m must end as 12.
    QTest::newRow("interesestotalespagados: each 0 takes the field")
        << QStringLiteral("total") << 12 << qint16(0) << 0.05 << qint16(12);
    QTest::newRow("interesespagadoshastalafecha: each 0 takes the field")
        << QStringLiteral("hasta") << 12 << qint16(0) << 0.05 << qint16(12);
    QTest::newRow("capital_amortizado_hasta_la_fecha: each 0 takes the field")
        << QStringLiteral("capital") << 12 << qint16(0) << 0.05 << qint16(12);
    // This operation has its own replacement for a missing rate, so i ends as 0.0001 although the
    // loan is at 0.05.
    QTest::newRow("reservamatematica: a rate left out comes back as 0.0001")
        << QStringLiteral("reserva") << 12 << qint16(0) << 0.0001 << qint16(12);
    // An asked 12 is itself the marker in ImporteCuota, which replaces it by the loan's 4.
    QTest::newRow("reservamatematica, quarterly loan asked with 12: the instalment hands back 4")
        << QStringLiteral("reserva") << 4 << qint16(12) << 0.0001 << qint16(4);
    QTest::newRow("interesestotalespagados, quarterly loan asked with 12: the instalment hands back 4")
        << QStringLiteral("total") << 4 << qint16(12) << 0.05 << qint16(4);
}

// The replaced markers reach the caller's variables, also where an
// operation passes its arguments on to ImporteCuota or reservamatematica.
void TestCPrestamos::markersWrittenBackThroughNestedCalls()
{
    QFETCH(QString, operacion);
    QFETCH(qint32, loanPeriods);
    QFETCH(qint16, askedPeriods);
    QFETCH(double, rate);
    QFETCH(qint16, periods);
    CPrestamos p(sinBase());
    prestamoTipo(p);
    p.Fraccionamiento = loanPeriods;
    Currency P, i, Y;
    qint16 m = askedPeriods;
    // Within the term of 240 monthly or 80 quarterly instalments, so it is not cut to the last
    // one.
    qint16 k = 12;
    if (operacion == u"total")
        p.interesestotalespagados(P, i, Y, m);
    else if (operacion == u"hasta")
        p.interesespagadoshastalafecha(k, P, i, Y, m);
    else if (operacion == u"capital")
        p.capital_amortizado_hasta_la_fecha(k, P, i, Y, m);
    else
        p.reservamatematica(k, P, i, Y, m);
    const QString got
        = QStringLiteral("%1: P %2, i %3, Y %4, m %5").arg(operacion, texto(P), texto(i), texto(Y)).arg(m);
    QVERIFY2(P == Currency(100000.0) && i == Currency(rate) && Y == Currency(20.0) && m == periods,
             qPrintable(got));
}

void TestCPrestamos::schedule_data()
{
    QTest::addColumn<double>("comision");
    QTest::addColumn<double>("rate");
    QTest::addColumn<float>("years");

    QTest::newRow("2 years monthly, no commission") << 0.0 << 0.05 << 2.0f;
    QTest::newRow("2 years monthly, 1 % opening commission") << 0.01 << 0.05 << 2.0f;
    QTest::newRow("30 years monthly, 1 % opening commission") << 0.01 << 0.05 << 30.0f;
    // With rate 0 the annuity formula would divide 0 by 0, so the plain 100000 / 24 is expected.
    QTest::newRow("zero rate: instalments of P / n") << 0.0 << 0.0 << 2.0f;
}

void TestCPrestamos::schedule()
{
    QFETCH(double, comision);
    QFETCH(double, rate);
    QFETCH(float, years);
    CPrestamos p(sinBase());
    prestamoTipo(p);
    p.anosprestamo = years;
    p.interesnominal = Currency(rate);
    p.PorcentajeComisionApertura = Currency(comision);
    p.FechaConcesion = common::toDaySerial(QDate(2024, 1, 15));
    const int n = int(years) * 12;
    const double r = rate / 12;
    // An independent closed formula to hold the rows against; the loan's own instalment is not
    // used.
    const double c = rate == 0.0 ? 100000.0 / n : 100000.0 * r / (1 - std::pow(1 + r, -n));
    // The borrower receives the principal less the commission: 99000 of 100000 at 1 %.
    const double F = 100000.0 * (1 - comision);

    CuadroAmortizacion cuadro;
    QVERIFY(p.CalcularCuadrodeAmortizacion(cuadro));
    // One row for the grant plus one per instalment: 25 for two years.
    QCOMPARE(cuadro.size(), n + 1);
    QCOMPARE(p.CuadroInterno(), cuadro);

    QCOMPARE(cuadro[0][CPrestamos::ColNumero], 0.0);
    QCOMPARE(cuadro[0][CPrestamos::ColFecha], p.FechaConcesion);
    QCOMPARE(cuadro[0][CPrestamos::ColPendiente], F);
    for (int k = 1; k <= n; ++k) {
        // Row k carries number k - 1, so the grant row and the first instalment row are both
        // numbered 0.
        QVERIFY2(
            cuadro[k][CPrestamos::ColNumero] == k - 1,
            qPrintable(QStringLiteral("row %1 numbered %2").arg(k).arg(cuadro[k][CPrestamos::ColNumero])));
        QVERIFY2(
            std::fabs(cuadro[k][CPrestamos::ColCuota] - c) < 1e-6,
            qPrintable(QStringLiteral("row %1 instalment %2, plain %3").arg(k).arg(cuadro[k][2]).arg(c)));
    }
    const double ultimo = cuadro[n][CPrestamos::ColPendiente];
    // The balance starts at F, so it reaches 0 only if the rows' interest and capital add up over
    // the whole term.
    QVERIFY2(std::fabs(ultimo) < 0.01, qPrintable(QStringLiteral("pending at the end: %1").arg(ultimo)));

    const double efectiva = p.tasaEfectivaPeriodica();
    // Without a commission the borrower receives the full principal, so the effective rate per
    // period is the nominal one; with it the same instalments repay less money and the rate is
    // higher.
    if (comision == 0.0) {
        QVERIFY2(std::fabs(efectiva - r) < 1e-9,
                 qPrintable(QStringLiteral("r' %1, r %2").arg(efectiva, 0, 'g', 12).arg(r, 0, 'g', 12)));
        QVERIFY2(std::fabs(cuadro[1][CPrestamos::ColInteres] - 100000.0 * r) < 1e-4,
                 qPrintable(QStringLiteral("row 1 interest %1").arg(cuadro[1][4], 0, 'f', 6)));
    } else {
        QVERIFY2(efectiva > r, qPrintable(QStringLiteral("r' %1 not above r %2").arg(efectiva).arg(r)));
    }
}

void TestCPrestamos::scheduleFailures_data()
{
    QTest::addColumn<double>("comision");
    QTest::addColumn<float>("years");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("replaced");
    // A commission of 100 % leaves 0 received, and 20 × 12 + 1 = 241 rows remain, all zero.
    QTest::newRow("no rate of return (nothing received): zero rows kept") << 1.0 << 20.0f << 241 << true;
    // 3000 × 12 = 36000 instalments pass the 16-bit limit; the 36001 rows were already in place by
    // then.
    QTest::newRow("more than 32767 instalments (the 16-bit counter of the flows): zero rows kept")
        << 0.0 << 3000.0f << 36001 << true;
    // This would take 1200000 instalments; the 241 rows are those of the earlier 20-year schedule.
    QTest::newRow("a schedule too large to allocate: the previous one stays")
        << 0.0 << 100000.0f << 241 << false;
}

// A failed schedule shows its message. The kept schedule is replaced by zero
// rows before the flows are walked, so a failure there leaves the new, empty
// one; only a schedule that cannot be allocated leaves the previous one.
void TestCPrestamos::scheduleFailures()
{
    QFETCH(double, comision);
    QFETCH(float, years);
    QFETCH(int, rows);
    QFETCH(bool, replaced);
    // In place before the loan is built, because sinBase hands the loan the service current at
    // that moment.
    common::ScopedMessageRecorder mensajes;
    CPrestamos p(sinBase());
    prestamoTipo(p);
    // A good 20-year schedule first, so that there is something to replace or keep.
    QVERIFY(p.CalcularCuadrodeAmortizacion());
    const double previo = p.Prestamos_largo_plazo(1);
    QVERIFY(previo > 90000.0);

    p.PorcentajeComisionApertura = Currency(comision);
    p.anosprestamo = years;
    CuadroAmortizacion cuadro;
    QVERIFY(!p.CalcularCuadrodeAmortizacion(cuadro));
    QCOMPARE(mensajes.count(), 1);
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Critical);
    QVERIFY2(mensajes.last().text.startsWith(QStringLiteral("Error en CalcularCuadrodeAmortizacion: ")),
             qPrintable(mensajes.last().text));
    const CuadroAmortizacion &kept = p.CuadroInterno();
    // The row count alone can't tell the first and third case apart, as both have 241; the rows'
    // contents below do.
    QCOMPARE(kept.size(), rows);
    // The first row, one in year 1 and the last one stand for the rest; in a filled schedule none
    // of them is all zero.
    for (int k : { 0, 12, rows - 1 })
        QVERIFY2((kept.at(k) == loans::FilaCuadro {}) == replaced,
                 qPrintable(QStringLiteral("%1 years, commission %2: row %3 %4")
                                .arg(years)
                                .arg(comision)
                                .arg(k)
                                .arg(replaced ? QStringLiteral("not empty") : QStringLiteral("emptied"))));
    // The split operations read the schedule kept.
    QCOMPARE(p.Prestamos_largo_plazo(1), replaced ? 0.0 : previo);
    // Reading a zero schedule is not an error, so no second message appears.
    QCOMPARE(mensajes.count(), 1);
}

void TestCPrestamos::shortAndLongTermParts()
{
    common::ScopedMessageRecorder mensajes;
    CPrestamos p(sinBase());
    prestamoTipo(p);
    p.anosprestamo = 1.0f;
    p.PorcentajeComisionApertura = Currency(0.01);
    QVERIFY(p.CalcularCuadrodeAmortizacion());
    const double corto = p.Prestamos_corto_plazo(1);
    // The rows start from the 99000 received after the 1 % commission, and with a one-year term
    // all of it is short-term debt.
    QVERIFY2(std::fabs(corto - 99000.0) < 0.01, qPrintable(QStringLiteral("short term %1").arg(corto)));
    QCOMPARE(mensajes.count(), 0);

    // Year 2 lies beyond the 13 rows: the answer is 0 with a message, which has no icon, unlike
    // the critical one of a failed schedule.
    QCOMPARE(p.Prestamos_largo_plazo(2), 0.0);
    QCOMPARE(mensajes.count(), 1);
    QCOMPARE(mensajes.last().icon, common::MessageIcon::None);
    QVERIFY2(mensajes.last().text.startsWith(QStringLiteral("Error en Prestamos_largo_plazo: ")),
             qPrintable(mensajes.last().text));

    // Year 2 of the short-term part lies beyond: the sum reached (0) and the message.
    QCOMPARE(p.Prestamos_corto_plazo(2), 0.0);
    QVERIFY(mensajes.last().text.startsWith(QStringLiteral("Error en Prestamos_corto_plazo: ")));
}

void TestCPrestamos::reserveAndInterest()
{
    CPrestamos p(sinBase());
    prestamoTipo(p);
    // Nothing is repaid yet at 0, everything is repaid at 240, and past the term the answer is a
    // plain 0.
    QVERIFY(std::fabs(p.reservamatematica(0) - 100000.0) < 1e-6);
    QVERIFY(std::fabs(p.reservamatematica(240)) < 1e-9);
    QCOMPARE(p.reservamatematica(241), 0.0);
    // A rate left out is 0.0001 here, not the loan's: halfway that leaves
    // about half the principal.
    QVERIFY(std::fabs(p.reservamatematica(120) - 50025.0) < 0.01);
    // At the loan's rate, the capital repaid and the reserve make the principal.
    const double reserva = p.reservamatematica(120, Currency(), Currency(0.05));
    // The rate is left out, which in this operation means the loan's 0.05, so both figures are at
    // the same rate.
    const Currency amortizado = p.capital_amortizado_hasta_la_fecha(120);
    QCOMPARE((amortizado + Currency(reserva)).raw(), Currency(100000.0).raw());
    // Interest of the whole loan: what is paid minus the principal.
    const Currency total = p.interesestotalespagados();
    // The instalments come to 158389.3774; less the 100000 borrowed that leaves 58389.3774.
    QCOMPARE(total.raw(), (Currency(20.0 * 659.9557392166588 * 12) - Currency(100000.0)).raw());
    // The first year's interest from the running sums.
    const Currency primerAño = p.interesespagadoshastalafecha(qint16(12));
    // Twelve instalments come to 7919.4689 and repay 2987.3114, which leaves about 4932 of
    // interest.
    QVERIFY2(primerAño > Currency(4800.0) && primerAño < Currency(5000.0), qPrintable(texto(primerAño)));
    QCOMPARE(p.NumeroCuotastotal().toDouble(), 240.0);
    QVERIFY(std::fabs(p.PagototalPrestamo().toDouble() - 240 * 659.9557392166588) < 1e-6);
    // The instalments that a new instalment amount needs.
    QCOMPARE(p.NumeroCuotasNuevo(659.9557392166588, 100000.0).raw(), Currency(240.0).raw());
    // An instalment of 400 does not cover the first month's interest of 416.67, and the answer is
    // 0.
    QCOMPARE(p.NumeroCuotasNuevo(400.0, 100000.0).raw(), Currency().raw()); // never repays
}

void TestCPrestamos::presentValuesLeftToRight_data()
{
    QTest::addColumn<double>("principal");
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint16>("cuota");
    QTest::addColumn<double>("capital");
    QTest::addColumn<double>("pago");
    QTest::addColumn<double>("maximo");

    // Each present value is c × (1 - v) ÷ r taken left to right; c × ((1 - v)
    // ÷ r) lands on the other side of the half ten-thousandth in these cases.
    QTest::newRow("3.46 %, instalment 36 and an instalment of 434.8669: both near a half")
        << 101479.50 << 0.0346 << qint16(36) << 11130.52 << 434.8669 << 75248.6747;
    // The largest loan falls 0.0059 short of 100000 because the instalment passed in is rounded to
    // 659.9557.
    QTest::newRow("5 %, instalment 12 and the loan's own instalment: ordinary")
        << 100000.0 << 0.05 << qint16(12) << 2987.3114 << 659.9557 << 99999.9941;
}

// capital_amortizado_hasta_la_fecha (P - Round4(reserve)) and
// ImporteMaximoPrestamo on a 20-year monthly loan, to the ten-thousandth.
void TestCPrestamos::presentValuesLeftToRight()
{
    QFETCH(double, principal);
    QFETCH(double, rate);
    QFETCH(qint16, cuota);
    QFETCH(double, capital);
    QFETCH(double, pago);
    QFETCH(double, maximo);
    CPrestamos p(sinBase());
    prestamoTipo(p);
    p.Principal = Currency(principal);
    p.interesnominal = Currency(rate);
    const Currency amortizado = p.capital_amortizado_hasta_la_fecha(cuota);
    const Currency importe = p.ImporteMaximoPrestamo(Currency(pago));
    // Compared exactly: a result one ten-thousandth away fails, which is what tells the two orders
    // of calculation apart.
    QVERIFY2(amortizado == Currency(capital) && importe == Currency(maximo),
             qPrintable(QStringLiteral("P %1 at %2: repaid to instalment %3 %4 (expected %5); largest loan "
                                       "for %6 %7 (expected %8)")
                            .arg(principal, 0, 'f', 2)
                            .arg(rate)
                            .arg(cuota)
                            .arg(texto(amortizado))
                            .arg(capital, 0, 'f', 4)
                            .arg(pago, 0, 'f', 4)
                            .arg(texto(importe))
                            .arg(maximo, 0, 'f', 4)));
}

void TestCPrestamos::instalmentNumberAtDate_data()
{
    QTest::addColumn<QDate>("fecha");
    QTest::addColumn<qint16>("expected");
    // The grant is on 15 January 2024, so by 10 March only 15 February has passed.
    QTest::newRow("10/03: one month boundary less one day") << QDate(2024, 3, 10) << qint16(1);
    QTest::newRow("20/03: two instalments reached") << QDate(2024, 3, 20) << qint16(2);
    // An earlier date counts as 0, not as a negative number.
    QTest::newRow("date before the grant") << QDate(2024, 1, 1) << qint16(0);
    QTest::newRow("the grant's date") << QDate(2024, 1, 15) << qint16(0);
}

void TestCPrestamos::instalmentNumberAtDate()
{
    QFETCH(QDate, fecha);
    QFETCH(qint16, expected);
    CPrestamos p(sinBase());
    prestamoTipo(p);
    p.FechaConcesion = common::toDaySerial(QDate(2024, 1, 15));
    double serial = common::toDaySerial(fecha);
    const qint16 k = p.NumerodeCuota(serial);
    QVERIFY2(k == expected, qPrintable(QStringLiteral("%1 gave %2").arg(fecha.toString(Qt::ISODate)).arg(k)));
    // A loan without a grant date answers 0.
    p.FechaConcesion = 0.0;
    QCOMPARE(p.NumerodeCuota(serial), qint16(0));
}

void TestCPrestamos::debtRatioAndLargestLoan()
{
    CPrestamos p(sinBase());
    prestamoTipo(p);
    // With INA at 0 there is nothing to divide by, and -1 stands for no answer.
    QCOMPARE(p.GradoEndeudamientoFinanciero().raw(), Currency(-1.0).raw()); // INA 0
    // The amount given is kept in the loan's INA, so later calls can leave it out; the two -1
    // arguments take the loan's instalment and frequency.
    const Currency grado = p.GradoEndeudamientoFinanciero(Currency(30000.0), Currency(-1.0), qint16(-1));
    QCOMPARE(p.INA.raw(), Currency(30000.0).raw());
    // 7919.4684 / 30000 = 0.26398, held as 0.2640.
    QCOMPARE(grado.raw(), Currency(12 * 659.9557 / 30000.0).raw());

    // Variables receive the loan's values.
    Currency ina(-1.0), cuota(-1.0);
    qint16 m = -1;
    p.GradoEndeudamientoFinanciero(ina, cuota, m);
    QCOMPARE(ina.raw(), Currency(30000.0).raw());
    QCOMPARE(cuota.raw(), Currency(659.9557).raw());
    QCOMPARE(m, qint16(12));

    // The inverse of ImporteCuota; the instalment loses its further decimals on the way into
    // Currency, so the principal returns within a cent, not exactly.
    const Currency maximo = p.ImporteMaximoPrestamo(Currency(p.ImporteCuota()));
    QVERIFY2(std::fabs(maximo.toDouble() - 100000.0) < 0.01, qPrintable(texto(maximo)));
    p.interesnominal = Currency();
    // A rate of 0 leaves the present-value formula nothing to divide by, and -1 is the answer.
    QCOMPARE(p.ImporteMaximoPrestamo(Currency(500.0)).raw(), Currency(-1.0).raw());
}

void TestCPrestamos::resetAndCopy()
{
    // Nobody signed in: 0, and the reset reaches its end.
    CPrestamos nadie(sinBase());
    QCOMPARE(nadie.idusuario, qint64(0));
    QCOMPARE(nadie.FechaConcesion, 27294.0);
    QVERIFY(nadie.InteresVariable);
    QVERIFY(nadie.PrestamoPersonal);
    QVERIFY(!nadie.NecesitoPrestamoPersonal);

    // The signed-in user of the inputs, kept by every reset.
    const qint64 usuario = qint64(1) << 40;
    CPrestamos p(CPrestamos::Entradas { nullptr, usuario, QString(), *common::messages() });
    // The id needs more than 32 bits, so a narrower integer anywhere on its way would spoil it.
    QCOMPARE(p.idusuario, usuario);
    // Overwritten on purpose: reset must take the id from the inputs again and not keep the 3.
    p.idusuario = 3;
    p.reset();
    QCOMPARE(p.idusuario, usuario);
    prestamoTipo(p);
    // These fields get values unlike the reset ones, so that copying or skipping them shows.
    p.Idano = 77;
    p.idprestamo = 88;
    p.DesgravacionFiscal = true;
    p.DesgravacionPrimerAño = Currency(10.0);
    p.Nombre = QStringLiteral("Prestamo 1");
    p.TipoPrestamo = 1;
    p.setGastosTotalesCompraVivienda(Currency(1234.5));
    p.InteresVariable = false;
    // Gives p a schedule, without which the empty one in the copy would prove nothing.
    QVERIFY(p.CalcularCuadrodeAmortizacion());

    CPrestamos copia(sinBase());
    p.CopiarPrestamo(&copia);
    QCOMPARE(copia.Principal.raw(), p.Principal.raw());
    QCOMPARE(copia.Nombre, p.Nombre);
    QCOMPARE(copia.TipoPrestamo, 1);
    QVERIFY(!copia.InteresVariable);
    QCOMPARE(copia.GastosTotalesCompraVivienda().raw(), Currency(1234.5).raw());
    // The record keys, the tax results and the schedule stay behind with the original while the
    // loan's terms travel.
    QCOMPARE(copia.Idano, qint64(0));
    QCOMPARE(copia.idprestamo, qint64(0));
    QVERIFY(!copia.DesgravacionFiscal);
    QCOMPARE(copia.DesgravacionPrimerAño.raw(), qint64(0));
    QVERIFY(copia.CuadroInterno().isEmpty());
    p.CopiarPrestamo(nullptr); // silent

    p.reset();
    QCOMPARE(p.Principal.raw(), qint64(0));
    QCOMPARE(p.Idano, qint64(77)); // left alone
    QCOMPARE(p.idprestamo, qint64(88));
    QVERIFY(p.InteresVariable);
    QCOMPARE(p.GastosTotalesCompraVivienda().raw(), qint64(0));
    QCOMPARE(p.idusuario, usuario);
}

void TestCPrestamos::listFillers()
{
    CPrestamos p(sinBase());
    loans::ListaEntradas lista;
    p.CargarFraccionamiento(lista);
    QCOMPARE(lista.currentIndex(), 0);
    lista.setCurrentIndex(3);
    p.CargarFraccionamiento(lista);
    QCOMPARE(lista.count(), 12); // appended, not cleared
    QCOMPARE(lista.currentIndex(), 0);
    QCOMPARE(lista.entradas().at(0).texto, QStringLiteral("Mensual (12 pagos al año)"));
    QCOMPARE(lista.entradas().at(5), (loans::EntradaLista { QStringLiteral("Anual (1 pago al año)"), 1 }));

    // The last match wins; no match leaves the selection.
    p.SeleccionarItemData(lista, 4);
    // Value 4 stands at index 2 and, in the second block, at 6 + 2 = 8.
    QCOMPARE(lista.currentIndex(), 8);
    p.SeleccionarItemData(lista, 5);
    QCOMPARE(lista.currentIndex(), 8);

    loans::ListaEntradas otras;
    // Three fillers into one list: each appends, so the order of the calls shows in the result.
    p.CargarIndices(otras);
    p.CargarOperaciones(otras);
    p.CargarPrimeraRevision(otras);
    QStringList textos;
    for (const loans::EntradaLista &e : otras.entradas())
        textos << e.texto + u'=' + QString::number(e.valor);
    QCOMPARE(textos,
             QStringList({ QStringLiteral("Euribor=1"), QStringLiteral("IRPH=2"), QStringLiteral("CECA=3"),
                           QStringLiteral("Amortización Parcial=1"), QStringLiteral("Amortización Total=2"),
                           QStringLiteral("a los 6 meses=1"), QStringLiteral("al año=2") }));
}

void TestCPrestamos::purchaseFinancing()
{
    CPrestamos p(sinBase());
    p.preciovivienda = Currency(200000.0);
    p.GastosCompraVivienda = Currency(20000.0);
    p.DineroAhorrado = Currency(30000.0);
    p.PorcentajeHipoteca = Currency(0.8);
    QCOMPARE(p.CompraVivienda_RecursosNecesarios().raw(), Currency(220000.0).raw());
    // 30000 saved plus 0.8 × 200000 from the bank; the call also changes Principal, which the next
    // line checks.
    QCOMPARE(p.CompraVivienda_RecursosDisponibles().raw(), Currency(190000.0).raw());
    QCOMPARE(p.Principal.raw(), Currency(160000.0).raw()); // set by the bank's share

    // No second loan object when one is needed: the result, flag unchanged.
    CPrestamos *ninguno = nullptr;
    // 190000 - 220000. No handler is connected yet, so the pointer stays null and the failure
    // inside is swallowed.
    QCOMPARE(p.CapacidadoNecesidaddeFinanciacion(ninguno).raw(), Currency(-30000.0).raw());
    QVERIFY(!p.NecesitoPrestamoPersonal);

    // A handler may hand over the second loan.
    CPrestamos personal(sinBase());
    personal.PorcentajeComisionApertura = Currency(0.01);
    int calculando = 0;
    // Connected after the first call, so the count of 1 below covers only the second.
    connect(&p, &CPrestamos::CalculandoFinanciacion, this, [&calculando] { ++calculando; });
    connect(&p, &CPrestamos::SegundoPrestamoNecesario, this,
            [&personal](CPrestamos *&segundo) { segundo = &personal; });
    CPrestamos *segundo = nullptr;
    QCOMPARE(p.CapacidadoNecesidaddeFinanciacion(segundo).raw(), Currency(-30000.0).raw());
    QCOMPARE(segundo, &personal);
    // 30000 / 0.99, so that 30000 is left after the 1 % commission.
    QCOMPARE(personal.Principal.raw(), Currency(30303.0303).raw());
    QVERIFY(p.NecesitoPrestamoPersonal);
    QCOMPARE(calculando, 1);

    // Now 70000 + 160000 exceeds 220000 by 10000: no second loan is needed and the flag must stay
    // false.
    p.DineroAhorrado = Currency(70000.0);
    p.NecesitoPrestamoPersonal = false;
    QCOMPARE(p.CapacidadoNecesidaddeFinanciacion(segundo).raw(), Currency(10000.0).raw());
    // Only 220000 - 70000 has to be borrowed, less than the bank's 160000.
    QCOMPARE(p.Principal.raw(), Currency(150000.0).raw());
    QVERIFY(!p.NecesitoPrestamoPersonal);
}

void TestCPrestamos::taxSavingHelpers_data()
{
    QTest::addColumn<double>("deduccion");
    QTest::addColumn<double>("aportaciones");
    QTest::addColumn<double>("ahorro");
    QTest::addColumn<int>("esMenor");
    // The equal case pins down the strict comparison: neither is smaller, and the flag is 2.
    QTest::newRow("equal: the second, Esmenor 2") << 1000.0 << 1000.0 << 1000.0 << 2;
    QTest::newRow("deduction smaller: Esmenor 1") << 900.0 << 1000.0 << 900.0 << 1;
    QTest::newRow("tax paid smaller: Esmenor 2") << 1100.0 << 1000.0 << 1000.0 << 2;
}

void TestCPrestamos::taxSavingHelpers()
{
    QFETCH(double, deduccion);
    QFETCH(double, aportaciones);
    QFETCH(double, ahorro);
    QFETCH(int, esMenor);
    CPrestamos p(sinBase());
    quint8 menor = 0;
    QCOMPARE(p.AhorroImpositivo(Currency(deduccion), Currency(aportaciones), menor).raw(),
             Currency(ahorro).raw());
    QCOMPARE(int(menor), esMenor);
    QCOMPARE(p.Deduccion_Real_Vivienda(Currency(deduccion), Currency(aportaciones)).raw(),
             Currency(std::min(deduccion, aportaciones)).raw());
    QCOMPARE(p.ExcesooDefectodeDeduccion(Currency(deduccion), Currency(aportaciones)).raw(),
             Currency(aportaciones - deduccion).raw());
    // Against a total of 0 the real percentage answers -1 and the largest one 0, so the two can't
    // be treated alike.
    QCOMPARE(p.PorcentajeReal_AhorroImpositivo_RespectoTotalPrestamo(Currency(), Currency(ahorro)).raw(),
             Currency(-1.0).raw());
    QCOMPARE(p.PorcentajeMaximo_AhorroImpositivo_RespectoTotalPrestamo(Currency(), Currency(ahorro)).raw(),
             qint64(0));
    QCOMPARE(
        p.PorcentajeReal_AhorroImpositivo_RespectoTotalPrestamo(Currency(8000.0), Currency(ahorro)).raw(),
        Currency(ahorro / 8000.0).raw());
    p.RAIRPF = Currency(1500.5);
    p.anosprestamo = 20.0f;
    QCOMPARE(p.Aportaciones_IRPF_Totales().raw(), Currency(30010.0).raw());
}

void TestCPrestamos::deduction_data()
{
    QTest::addColumn<double>("principal");
    QTest::addColumn<float>("years");
    QTest::addColumn<double>("precio");
    QTest::addColumn<double>("irpf");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("primero");
    QTest::addColumn<double>("resto");
    QTest::addColumn<int>("numResto");

    // Figures of the shipped placeholder tranches (set 1: 25 % / 15 % then
    // 20 % / 15 %; set 2: 20 % / 15 % then 15 % / 10 %; widths 4507.59).
    QTest::newRow("set 1, instalments between the first width and the sum")
        << 100000.0 << 20.0f << 120000.0 << 100000.0 << 28716.7550 << 1638.6793 << 1413.2998 << 18;
    // The yearly 1638.6793 is cut to 1500 while 1413.2998 stays below it; the total still is 2 ×
    // 1638.6793 + 18 × 1413.2998.
    QTest::newRow("set 1, tax paid caps the yearly amounts but not the total")
        << 100000.0 << 20.0f << 120000.0 << 1500.0 << 28716.7550 << 1500.0 << 1413.2998 << 18;
    // 100000 / 150000 is 66.7 %. With A = 7919.4684 the first years give 0.20 × 4507.59 + 0.15 ×
    // 3411.8784 = 1413.2998.
    QTest::newRow("set 2: finances no more than 70 % of the price")
        << 100000.0 << 20.0f << 150000.0 << 100000.0 << 21138.4730 << 1413.2998 << 1017.3263 << 18;
    // Over 5 years A is about 22645, above both widths together, so each group gets its tranches
    // in full, with 5 - 2 = 3 later years.
    QTest::newRow("set 2: repays fast (yearly instalments x 3 reach 40 % of the principal)")
        << 100000.0 << 5.0f << 120000.0 << 100000.0 << 6536.0055 << 1577.6565 << 1126.8975 << 3;
    // A = 12 × 197.9867 = 2375.8404, and 25 % of it is 593.9601.
    QTest::newRow("instalments below the first width: tipo1 x A")
        << 30000.0 << 20.0f << 40000.0 << 100000.0 << 9740.9460 << 593.9601 << 475.1681 << 18;
    QTest::newRow("instalments above the sum of widths: both tranches in full")
        << 300000.0 << 20.0f << 400000.0 << 100000.0 << 32003.8890 << 1803.0360 << 1577.6565 << 18;
    // 1 - 2 = -1 later years, so the total is two early amounts less one later one; repaying
    // within a year also selects set 2.
    QTest::newRow("term shorter than the first years: negative later years")
        << 100000.0 << 1.0f << 120000.0 << 100000.0 << 2.0 * 1577.6565 - 1126.8975 << 1577.6565 << 1126.8975
        << -1;
}

void TestCPrestamos::deduction()
{
    QFETCH(double, principal);
    QFETCH(float, years);
    QFETCH(double, precio);
    QFETCH(double, irpf);
    QFETCH(double, total);
    QFETCH(double, primero);
    QFETCH(double, resto);
    QFETCH(int, numResto);
    // Declared before the loan so that the installation folder object outlives the one that reads
    // from it.
    Instalacion c;
    QString why;
    QVERIFY2(c.construirTablas(&why), qPrintable(why));
    common::ScopedMessageRecorder mensajes;

    CPrestamos p(c.entradas());
    prestamoTipo(p);
    p.Principal = Currency(principal);
    p.anosprestamo = years;
    p.preciovivienda = Currency(precio);
    p.RAIRPF = Currency(irpf);
    QList<QPair<double, int>> tramos;
    // Collects what the two signals carry; it only reads the references, so the stored results
    // stay as calculated.
    const auto anotar = [&tramos](Currency &d, qint16 &n) {
        tramos.append({ d.toDouble(), int(n) });
    };
    connect(&p, &CPrestamos::DeduccionTramoInicial, this, anotar);
    connect(&p, &CPrestamos::DeduccionTramoResto, this, anotar);

    // Called without arguments, so each one takes the loan's own value.
    const Currency t = p.Deduccion_Maxima_Vivienda();
    QVERIFY2(mensajes.count() == 0, qPrintable(mensajes.texts().join(u'\n')));
    QVERIFY2(t == Currency(total),
             qPrintable(QStringLiteral("total %1, expected %2").arg(texto(t)).arg(total)));
    QVERIFY2(p.DesgravacionPrimerAño == Currency(primero), qPrintable(texto(p.DesgravacionPrimerAño)));
    QCOMPARE(p.DesgravacionSegundoAño.raw(), p.DesgravacionPrimerAño.raw());
    QVERIFY2(p.DesgravacionRestoAños == Currency(resto), qPrintable(texto(p.DesgravacionRestoAños)));
    QCOMPARE(p.DesgravacionNumRestoAños.raw(), Currency(double(numResto)).raw());
    // Compares order as well as content: the initial years first, each with the amount after the
    // ceiling and the number of years.
    QCOMPARE(tramos,
             (QList<QPair<double, int>> { { Currency(primero).toDouble(), 2 },
                                          { Currency(resto).toDouble(), numResto } }));
}

void TestCPrestamos::deductionPerYear()
{
    Instalacion c;
    QString why;
    QVERIFY2(c.construirTablas(&why), qPrintable(why));
    common::ScopedMessageRecorder mensajes;
    CPrestamos p(c.entradas());
    prestamoTipo(p);
    p.preciovivienda = Currency(120000.0);
    p.RAIRPF = Currency(100000.0);
    p.FechaConcesion = common::toDaySerial(QDate(2024, 6, 1));
    // A handler that changes the deduction changes what is stored.
    connect(&p, &CPrestamos::DeduccionTramoInicial, this,
            [](Currency &d, qint16 &) { d = d + Currency(1.0); });
    // The grant is in 2024 for 20 years: 2024 and 2025 give the first amount, 1638.6793 plus the
    // handler's 1, then 2026 to 2043 the later one; 2044 and 2023 lie outside.
    const struct
    {
        QDate fecha;
        double esperado;
    } casos[] = {
        { QDate(2024, 12, 31), 1639.6793 }, { QDate(2025, 1, 1), 1639.6793 },
        { QDate(2026, 3, 1), 1413.2998 },   { QDate(2043, 12, 31), 1413.2998 },
        { QDate(2044, 1, 1), 0.0 },         { QDate(2023, 12, 31), 0.0 },
    };
    for (const auto &caso : casos) {
        double fecha = common::toDaySerial(caso.fecha);
        const Currency d = p.Deduccion_Maxima_ViviendaPareelAño(fecha);
        QVERIFY2(d == Currency(caso.esperado),
                 qPrintable(QStringLiteral("%1: %2").arg(caso.fecha.toString(Qt::ISODate), texto(d))));
    }
    QCOMPARE(mensajes.count(), 0);
}

void TestCPrestamos::deductionWithoutReferenceDatabase()
{
    Instalacion c; // no tablas.mdb in its installation folder
    common::ScopedMessageRecorder mensajes;
    CPrestamos p(c.entradas());
    prestamoTipo(p);
    p.preciovivienda = Currency(120000.0);
    QCOMPARE(p.Deduccion_Maxima_Vivienda().raw(), qint64(0));
    QCOMPARE(mensajes.count(), 1);
    QCOMPARE(mensajes.last().icon, common::MessageIcon::None);
    QVERIFY2(mensajes.last().text.startsWith(QStringLiteral("Error: ")), qPrintable(mensajes.last().text));
    // A plain SQLite open would have created an empty file here.
    QVERIFY(!QFile::exists(c.carpetas().installDir() + QStringLiteral("/datoslocales/data/tablas.mdb")));

    // Once the file is there, the next call opens it.
    QString why;
    QVERIFY2(c.construirTablas(&why), qPrintable(why));
    // The failed attempt left no connection behind, so this call searches for the file again; the
    // message count stays at 1.
    QVERIFY(p.Deduccion_Maxima_Vivienda() > Currency());
    QCOMPARE(mensajes.count(), 1);
    // A price of 0 fails with the message and gives the total reached (0).
    p.preciovivienda = Currency();
    // Dividing the principal by a price of 0 raises the error before a group is added.
    QCOMPARE(p.Deduccion_Maxima_Vivienda().raw(), qint64(0));
    QCOMPARE(mensajes.count(), 2);
}

VENNICK_TEST_MAIN(TestCPrestamos)
#include "tst_cprestamos.moc"
