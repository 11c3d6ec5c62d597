// The balanced-scorecard valuation of a plan: the average return of a plan
// loaded in memory, the gauge position and economic verdict it gives, the
// yearly traffic lights and the financial verdict, the epigraph of both
// verdicts, and the whole valuation of a loaded plan.
#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/cuadromando.h"
#include "businessplan/calc/lecturaplan.h"
#include "businessplan/calc/tests/support/lecturamemoria.h"
#include "common/findings.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "common/vberror.h"
#include "data/oconexionbasedatos.h"

#include <QtTest>

#include <array>
#include <cmath>

using businessplan::C_Balance_Situacion;
using businessplan::CDatos;
using businessplan::DiagnosticoEconomico;
using businessplan::DiagnosticoFinanciero;
using businessplan::Semaforo;

// Registers the enumerations with Qt's metatype system, which is what lets a verdict be a test
// data column and come back through QFETCH. The macro specializes a Qt template, so these lines
// must stay at global scope and ahead of the first use of the types as columns.
Q_DECLARE_METATYPE(businessplan::Semaforo)
Q_DECLARE_METATYPE(businessplan::DiagnosticoFinanciero)
Q_DECLARE_METATYPE(businessplan::DiagnosticoEconomico)

namespace {

using Luces = std::array<Semaforo, 5>;

// The warning expected when the opening capital is exactly 0; a capital below 0 has its own text.
// Both are compared with the recorded message letter by letter, so a change of wording or accents
// in the calculation must be repeated here.
const QString kSinCapital = QStringLiteral("No existe inversión en activos fijos y circulantes. Revise los "
                                           "datos introducidos en el Paso 2 (Presupuesto de Inversión).");
const QString kCapitalNegativo
    = QStringLiteral("El capital inicial del plan es negativo: no se puede calcular la rentabilidad media.");

// A calculation object on no database, with where it reports.
struct Plan
{
    // Members are built in the order they are declared and destroyed in reverse. The database
    // object and the two recorders must therefore stay above `datos`, which receives them in its
    // initializer.
    data::OConexionBasedatos programa;
    common::MessageRecorder mensajes;
    common::MemoryFindings hallazgos;
    CDatos datos { CDatos::Entradas { programa, mensajes, hallazgos, QString(), QString() } };

    // Loads the ordinary plan in memory, sets the opening capital and the
    // own funds of year 5 and forgets what the load reported.
    bool cargar(double capital, double fondosAño5)
    {
        // The result is returned rather than checked here, because QVERIFY inside a helper would
        // leave only the helper and the test would run on. Callers wrap the call in QVERIFY. The
        // capitals are set only after a good load, since the balances they write to come from it.
        const bool ok = datos.CargarDatos(planmemoria::lecturaOrdinaria(), false);
        mensajes.clear();
        if (ok)
            fijarCapitales(capital, fondosAño5);
        return ok;
    }
    // Position 1 is the opening balance and position n + 1 that of plan year n, so year 5 sits at
    // position 6. The item is dereferenced unchecked: call this only after a load that succeeded.
    C_Balance_Situacion &balance(int posicion) { return *datos.Balances->Item(posicion); }

    // The opening capital and the own funds of year 5, these amounts alone.
    void fijarCapitales(double capital, double fondosAño5)
    {
        balance(1).Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital = capital;
        // Emptying the whole block first makes the year-5 own funds equal to the one amount set
        // below, whatever reserves or results the loaded plan had there. At position 1 only the
        // capital line is replaced and the rest stays as loaded.
        balance(6).Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios = {};
        balance(6).Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital = fondosAño5;
    }
    // The cash and the current liabilities of plan year `año` (balance position año + 1).
    void fijarTesoreria(int año, double tesoreria, double pasivoCorriente)
    {
        C_Balance_Situacion &b = balance(año + 1);
        b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria = tesoreria;
        // The other current liabilities are zeroed so that the total equals the supplier amount
        // alone. With 2000 and a threshold of 0.10, the limit between amber and green is then
        // exactly 200.
        b.Patrimonio_neto_y_Pasivo.Pasivo_corriente = {};
        b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales.Proveedores = pasivoCorriente;
    }
};

// Turns the five lights into one line of names, such as "Verde Naranja Rojo Verde Rojo", so that a
// failed comparison shows which year differs.
QString nombres(const Luces &luces)
{
    QStringList n;
    for (Semaforo s : luces)
        n << businessplan::nombreSemaforo(s);
    return n.join(u' ');
}

} // namespace

// The alias is needed here: written out, the array type contains a comma, which the preprocessor
// would take as a second macro argument. The line follows the closing of the unnamed namespace
// because the macro has to be used at global scope.
Q_DECLARE_METATYPE(Luces)

class TestCuadroMando : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs the private slots in the order declared and pairs them by name: a slot ending in
    // _data fills the table, then its partner runs once for each row. Renaming one of a pair
    // without the other breaks the link.
    void averageReturnSteps_data();
    void averageReturnSteps();
    void averageReturnWithoutStatements_data();
    void averageReturnWithoutStatements();

    void positionAndEconomicVerdict_data();
    void positionAndEconomicVerdict();
    void riskFreeRateZeroIsAnError_data();
    void riskFreeRateZeroIsAnError();
    void selfEmploymentNeverPossibleRejection();

    void yearLight_data();
    void yearLight();
    void financialVerdict_data();
    void financialVerdict();
    void epigraphOfBothVerdicts_data();
    void epigraphOfBothVerdicts();

    void valuationOfALoadedPlan_data();
    void valuationOfALoadedPlan();
    void valuationRefused_data();
    void valuationRefused();
};

void TestCuadroMando::averageReturnSteps_data()
{
    // Each row below must stream its values in the order and with the types of these columns, and
    // QFETCH finds them by the same names. The expected return is a percentage, so 4.565 means
    // 4.565 % a year compounded over five years.
    QTest::addColumn<double>("capital");
    QTest::addColumn<double>("fondos");
    QTest::addColumn<double>("esperado");
    QTest::addColumn<QString>("aviso");

    QTest::newRow("capital equal to the year-5 own funds: 0") << 20000.0 << 20000.0 << 0.0 << QString();
    // The rate is searched in steps of 0.001. From 8000 to 10000 the exact rate is about 4.56396
    // %, so 4.564 is the first step that reaches the funds, and the result is the step after it,
    // 4.565.
    QTest::newRow("growth: one step past the rate that reaches the funds, not the closed form 4.5640")
        << 8000.0 << 10000.0 << 4.565 << QString();
    // The same search going down: 10000 to 9000 needs about -2.0852 %, the first step at or under
    // the funds is -2.086, and the result lies one further, at -2.087.
    QTest::newRow("loss: one step below the rate that comes down to the funds")
        << 10000.0 << 9000.0 << -2.087 << QString();
    // Rate 0 gives 10000, short of the target; 0.001 gives about 10000.50 and reaches it; the
    // extra step makes 0.002. The exact rate would be only about 0.00002 %.
    QTest::newRow("the first pass is at rate 0: a cent of growth ends two steps on")
        << 10000.0 << 10000.01 << 0.002 << QString();
    // 10000 × 1.2^5 is 24883.2, so the funds are met exactly at 20 %. As 0.001 has no exact binary
    // form, adding it 20000 times could build up an error that misses this match or shifts the
    // result; the row guards against both.
    QTest::newRow("20 % met at four decimals after 20000 steps: one step past it, no drift")
        << 10000.0 << 24883.2 << 20.001 << QString();
    // Rounded to four decimals, 10000.00004 equals the opening 10000, so the search must not start
    // at all. Starting it would give 0.002, as in the row with a cent of growth.
    QTest::newRow("a difference below the fourth decimal counts as none")
        << 10000.0 << 10000.00004 << 0.0 << QString();
    QTest::newRow("no opening capital: the warning and 0") << 0.0 << 10000.0 << 0.0 << kSinCapital;
    QTest::newRow("negative opening capital: its own warning and 0")
        << -5000.0 << 10000.0 << 0.0 << kCapitalNegativo;
    // No compound rate above -100 % takes a positive capital to 0 or less, so a stepwise search
    // has nothing to find. Both this row and the next expect a fixed -100, and without any
    // warning.
    QTest::newRow("year-5 own funds below 0: all the capital lost")
        << 10000.0 << -1000.0 << -100.0 << QString();
    QTest::newRow("year-5 own funds of 0: all the capital lost") << 10000.0 << 0.0 << -100.0 << QString();
}

void TestCuadroMando::averageReturnSteps()
{
    QFETCH(double, capital);
    QFETCH(double, fondos);
    QFETCH(double, esperado);
    QFETCH(QString, aviso);
    Plan p;
    QVERIFY(p.cargar(capital, fondos));

    const double r = p.datos.RentabilidadMedia();
    // The tolerance is far below the 0.001 step, so a result that is one step off fails, while
    // rounding noise in the last binary digits passes.
    QVERIFY2(std::abs(r - esperado) < 1e-6,
             qPrintable(QStringLiteral("capital %1, own funds of year 5 %2: %3, expected %4")
                            .arg(capital, 0, 'f', 5)
                            .arg(fondos, 0, 'f', 5)
                            .arg(r, 0, 'f', 9)
                            .arg(esperado)));
    if (aviso.isEmpty()) {
        QVERIFY2(p.mensajes.count() == 0, qPrintable(p.mensajes.texts().join(u'\n')));
    } else {
        // Comparing the whole list also fails if the warning is given twice or comes with another
        // message.
        QCOMPARE(p.mensajes.texts(), QStringList { aviso });
        QCOMPARE(p.mensajes.last().icon, common::MessageIcon::Exclamation);
    }
}

void TestCuadroMando::averageReturnWithoutStatements_data()
{
    QTest::addColumn<bool>("cargaFallida");

    QTest::newRow("never loaded") << false;
    QTest::newRow("the last load failed (a model without a plan row)") << true;
}

void TestCuadroMando::averageReturnWithoutStatements()
{
    QFETCH(bool, cargaFallida);
    Plan p;
    if (cargaFallida) {
        // A good load comes first so that there are statements which could be left behind. The
        // failed load after it must leave none in use: the return has to be 0, not the 4.565 these
        // amounts would give.
        QVERIFY(p.cargar(8000.0, 10000.0));
        businessplan::LecturaPlan sinFila;
        QVERIFY(!p.datos.CargarDatos(sinFila, false));
        // Drops what the failed load itself reported, so that the count below concerns the average
        // return alone. Missing statements give a silent 0, unlike an opening capital of 0, which
        // warns.
        p.mensajes.clear();
    }
    QCOMPARE(p.datos.RentabilidadMedia(), 0.0);
    QVERIFY2(p.mensajes.count() == 0, qPrintable(p.mensajes.texts().join(u'\n')));
}

void TestCuadroMando::positionAndEconomicVerdict_data()
{
    QTest::addColumn<double>("rentabilidad");
    QTest::addColumn<double>("tasa");
    QTest::addColumn<bool>("autoempleo");
    QTest::addColumn<double>("posicion");
    QTest::addColumn<QString>("veredicto");

    // The expected positions follow return / (6 × rate) × 75 + 25: a return of 8 at a rate of 4
    // gives 8 / 24 × 75 + 25 = 50. For an ordinary plan, up to 25 is rejection, up to 50 possible
    // rejection, up to 75 acceptance, and anything higher excellent.
    QTest::newRow("no return: 25, rejection") << 0.0 << 4.0 << false << 25.0 << "Rechazo";
    QTest::newRow("twice the rate: exactly 50, possible rejection")
        << 8.0 << 4.0 << false << 50.0 << "PosibleRechazo";
    QTest::newRow("just above twice the rate: acceptance")
        << 8.0001 << 4.0 << false << 50.0003125 << "Aceptacion";
    QTest::newRow("four times the rate: exactly 75, still acceptance")
        << 16.0 << 4.0 << false << 75.0 << "Aceptacion";
    QTest::newRow("just above four times the rate: excellent")
        << 16.001 << 4.0 << false << 75.003125 << "Execelente";
    QTest::newRow("six times the rate: 100") << 24.0 << 4.0 << false << 100.0 << "Execelente";
    // The formula gives 103.125 here, past the end of the gauge, and the position is set to 98
    // rather than 100. At the other end, a return of -10 gives -6.25 and becomes 2. Exactly 100
    // and exactly 0 are kept.
    QTest::newRow("beyond six times the rate: 98, not above 100")
        << 25.0 << 4.0 << false << 98.0 << "Execelente";
    QTest::newRow("a small loss: below 25, rejection") << -2.0 << 4.0 << false << 18.75 << "Rechazo";
    QTest::newRow("minus twice the rate: 0") << -8.0 << 4.0 << false << 0.0 << "Rechazo";
    QTest::newRow("below minus twice the rate: 2, not below 0") << -10.0 << 4.0 << false << 2.0 << "Rechazo";
    QTest::newRow("the stored default rate 3.75 scales the gauge")
        << 7.5 << 3.75 << false << 50.0 << "PosibleRechazo";
    // With self-employment the band above 25 and up to 50 counts as acceptance; the limits at 25
    // and 75 stay where they are.
    QTest::newRow("self-employment at 50: acceptance") << 8.0 << 4.0 << true << 50.0 << "Aceptacion";
    QTest::newRow("self-employment just above 25: acceptance")
        << 0.001 << 4.0 << true << 25.003125 << "Aceptacion";
    QTest::newRow("self-employment at 25: rejection") << 0.0 << 4.0 << true << 25.0 << "Rechazo";
    QTest::newRow("self-employment at 75: acceptance") << 16.0 << 4.0 << true << 75.0 << "Aceptacion";
    QTest::newRow("self-employment above 75: excellent")
        << 16.001 << 4.0 << true << 75.003125 << "Execelente";
}

void TestCuadroMando::positionAndEconomicVerdict()
{
    QFETCH(double, rentabilidad);
    QFETCH(double, tasa);
    QFETCH(bool, autoempleo);
    QFETCH(double, posicion);
    QFETCH(QString, veredicto);

    const double p = businessplan::posicionCuadroMando(rentabilidad, tasa);
    const QString dato = QStringLiteral("return %1, risk-free rate %2, self-employment %3")
                             .arg(rentabilidad)
                             .arg(tasa)
                             .arg(autoempleo);
    QVERIFY2(std::abs(p - posicion) < 1e-9,
             qPrintable(
                 QStringLiteral("%1: position %2, expected %3").arg(dato).arg(p, 0, 'f', 12).arg(posicion)));
    // The verdict is taken from the computed position, not from the expected one. The rows at
    // exactly 25, 50 and 75 therefore also fail if rounding in the formula pushes the position
    // just over a limit.
    const QString v = businessplan::nombreDiagnostico(businessplan::diagnosticoEconomico(p, autoempleo));
    QVERIFY2(v == veredicto, qPrintable(QStringLiteral("%1: %2, expected %3").arg(dato, v, veredicto)));
}

void TestCuadroMando::riskFreeRateZeroIsAnError_data()
{
    QTest::addColumn<double>("rentabilidad");
    QTest::addColumn<int>("numero");

    QTest::newRow("a positive return over 0: division by zero")
        << 8.0 << int(common::VbError::DivisionByZero);
    QTest::newRow("a loss over 0: division by zero") << -8.0 << int(common::VbError::DivisionByZero);
    // Visual Basic arithmetic tells the two cases apart: a nonzero number over 0 is a division by
    // zero, while 0 over 0 is an overflow. Plain C++ floating point would give infinity or NaN and
    // raise nothing.
    QTest::newRow("no return over 0: overflow") << 0.0 << int(common::VbError::Overflow);
}

void TestCuadroMando::riskFreeRateZeroIsAnError()
{
    QFETCH(double, rentabilidad);
    QFETCH(int, numero);
    try {
        const double p = businessplan::posicionCuadroMando(rentabilidad, 0.0);
        // Reached only when no error is thrown; QFAIL records the failure and returns from the
        // test. The position is printed to show what came out instead of the error.
        QFAIL(qPrintable(QStringLiteral("return %1: position %2, no error").arg(rentabilidad).arg(p)));
    } catch (const common::VbError &e) {
        QCOMPARE(e.number(), numero);
    }
}

void TestCuadroMando::selfEmploymentNeverPossibleRejection()
{
    const std::array financieros { DiagnosticoFinanciero::Insolvente,
                                   DiagnosticoFinanciero::RiesgoInsolvencia,
                                   DiagnosticoFinanciero::Solvente };
    // Walks the gauge from 0 to 100 in tenths. Dividing an integer counter, instead of adding 0.1,
    // makes the limits 25, 50 and 75 come up exactly.
    for (int i = 0; i <= 1000; ++i) {
        const double posicion = i / 10.0;
        const DiagnosticoEconomico e = businessplan::diagnosticoEconomico(posicion, true);
        QVERIFY2(e != DiagnosticoEconomico::PosibleRechazo,
                 qPrintable(QStringLiteral("position %1").arg(posicion)));
        for (DiagnosticoFinanciero f : financieros) {
            const int n = businessplan::epigrafe(f, e);
            // Epigraphs 10 to 12 belong to possible rejection, so a self-employment plan has to
            // stay within 1 to 9 whatever its financial verdict.
            QVERIFY2(n >= 1 && n <= 9,
                     qPrintable(QStringLiteral("position %1, %2: Epi%3")
                                    .arg(posicion)
                                    .arg(businessplan::nombreDiagnostico(f))
                                    .arg(n)));
        }
    }
}

void TestCuadroMando::yearLight_data()
{
    QTest::addColumn<double>("tesoreria");
    QTest::addColumn<double>("pasivo");
    QTest::addColumn<double>("umbral");
    QTest::addColumn<QString>("luz");

    // The cash is tested against 0 first and then against liabilities × threshold, here 2000 ×
    // 0.10 = 200. Amber includes the limit itself, and green needs more than it.
    QTest::newRow("cash below 0: red") << -0.01 << 2000.0 << 0.10 << "Rojo";
    QTest::newRow("cash 0: red") << 0.0 << 2000.0 << 0.10 << "Rojo";
    QTest::newRow("a cent of cash: amber") << 0.01 << 2000.0 << 0.10 << "Naranja";
    QTest::newRow("cash equal to the threshold amount: amber") << 200.0 << 2000.0 << 0.10 << "Naranja";
    QTest::newRow("a cent above the threshold amount: green") << 200.01 << 2000.0 << 0.10 << "Verde";
    // The limit rises to 2000 × 0.20 = 400, so this cash is amber, although at 10 % it would be
    // green.
    QTest::newRow("a threshold of 20 % doubles the amount: amber") << 400.0 << 2000.0 << 0.20 << "Naranja";
    // Without current liabilities the limit is 0, so amber cannot occur: a cent is already above
    // the limit, and no cash is red.
    QTest::newRow("no current liabilities: any cash is green") << 0.01 << 0.0 << 0.10 << "Verde";
    QTest::newRow("no current liabilities, no cash: red") << 0.0 << 0.0 << 0.10 << "Rojo";
}

void TestCuadroMando::yearLight()
{
    QFETCH(double, tesoreria);
    QFETCH(double, pasivo);
    QFETCH(double, umbral);
    QFETCH(QString, luz);
    const QString l = businessplan::nombreSemaforo(businessplan::semaforoAño(tesoreria, pasivo, umbral));
    QVERIFY2(l == luz,
             qPrintable(QStringLiteral("cash %1, current liabilities %2, threshold %3: %4, expected %5")
                            .arg(tesoreria)
                            .arg(pasivo)
                            .arg(umbral)
                            .arg(l, luz)));
}

void TestCuadroMando::financialVerdict_data()
{
    QTest::addColumn<Luces>("luces");
    QTest::addColumn<QString>("veredicto");
    constexpr Semaforo R = Semaforo::Rojo, N = Semaforo::Naranja, V = Semaforo::Verde;

    // The worst light decides, whatever its year: one red makes the plan insolvent, otherwise one
    // amber makes it a risk, and only five greens make it solvent. The rows put the odd light at
    // the first or last year to catch a loop that skips an end.
    QTest::newRow("every year green: solvent") << Luces { V, V, V, V, V } << "Solvente";
    QTest::newRow("one amber year, no red: risk of insolvency")
        << Luces { V, V, N, V, V } << "RiesgoInsolvencia";
    QTest::newRow("amber in the first year alone: risk of insolvency")
        << Luces { N, V, V, V, V } << "RiesgoInsolvencia";
    QTest::newRow("one red year: insolvent") << Luces { V, R, V, V, V } << "Insolvente";
    QTest::newRow("red in the last year alone: insolvent") << Luces { V, V, V, V, R } << "Insolvente";
    QTest::newRow("red and amber: insolvent") << Luces { N, N, R, N, N } << "Insolvente";
}

void TestCuadroMando::financialVerdict()
{
    QFETCH(Luces, luces);
    QFETCH(QString, veredicto);
    const QString v = businessplan::nombreDiagnostico(businessplan::diagnosticoFinanciero(luces));
    QVERIFY2(v == veredicto,
             qPrintable(QStringLiteral("%1: %2, expected %3").arg(nombres(luces), v, veredicto)));
}

void TestCuadroMando::epigraphOfBothVerdicts_data()
{
    QTest::addColumn<DiagnosticoFinanciero>("financiero");
    QTest::addColumn<DiagnosticoEconomico>("economico");
    QTest::addColumn<QString>("epigrafe");
    using F = DiagnosticoFinanciero;
    using E = DiagnosticoEconomico;

    // The numbers go up by financial verdict within rejection, acceptance and excellent, from
    // insolvent to solvent. Possible rejection comes last and runs the other way: solvent is 10
    // and insolvent 12, so one formula for all twelve would not fit.
    QTest::newRow("insolvent, rejection") << F::Insolvente << E::Rechazo << "Epi1";
    QTest::newRow("risk of insolvency, rejection") << F::RiesgoInsolvencia << E::Rechazo << "Epi2";
    QTest::newRow("solvent, rejection") << F::Solvente << E::Rechazo << "Epi3";
    QTest::newRow("insolvent, acceptance") << F::Insolvente << E::Aceptacion << "Epi4";
    QTest::newRow("risk of insolvency, acceptance") << F::RiesgoInsolvencia << E::Aceptacion << "Epi5";
    QTest::newRow("solvent, acceptance") << F::Solvente << E::Aceptacion << "Epi6";
    QTest::newRow("insolvent, excellent") << F::Insolvente << E::Excelente << "Epi7";
    QTest::newRow("risk of insolvency, excellent") << F::RiesgoInsolvencia << E::Excelente << "Epi8";
    QTest::newRow("solvent, excellent") << F::Solvente << E::Excelente << "Epi9";
    QTest::newRow("solvent, possible rejection") << F::Solvente << E::PosibleRechazo << "Epi10";
    QTest::newRow("risk of insolvency, possible rejection")
        << F::RiesgoInsolvencia << E::PosibleRechazo << "Epi11";
    QTest::newRow("insolvent, possible rejection") << F::Insolvente << E::PosibleRechazo << "Epi12";
}

void TestCuadroMando::epigraphOfBothVerdicts()
{
    QFETCH(DiagnosticoFinanciero, financiero);
    QFETCH(DiagnosticoEconomico, economico);
    QFETCH(QString, epigrafe);
    const QString e = businessplan::nombreEpigrafe(businessplan::epigrafe(financiero, economico));
    QVERIFY2(e == epigrafe,
             qPrintable(QStringLiteral("%1, %2: %3, expected %4")
                            .arg(businessplan::nombreDiagnostico(financiero),
                                 businessplan::nombreDiagnostico(economico), e, epigrafe)));
}

void TestCuadroMando::valuationOfALoadedPlan_data()
{
    QTest::addColumn<double>("capital");
    QTest::addColumn<double>("fondos");
    QTest::addColumn<double>("tasa");
    QTest::addColumn<bool>("autoempleo");
    // The cash of plan years 1 to 5, each against current liabilities of
    // 2000 and a threshold of 10 %.
    QTest::addColumn<QList<double>>("tesorerias");
    QTest::addColumn<double>("rentabilidad");
    QTest::addColumn<double>("posicion");
    QTest::addColumn<Luces>("luces");
    QTest::addColumn<QString>("financiero");
    QTest::addColumn<QString>("economico");
    QTest::addColumn<QString>("epigrafe");
    QTest::addColumn<QString>("aviso");
    constexpr Semaforo R = Semaforo::Rojo, N = Semaforo::Naranja, V = Semaforo::Verde;

    // 20.001 / (3.75 × 6) × 75 + 25.
    QTest::newRow("a 20 % return on a solvent plan: excellent, Epi9")
        << 10000.0 << 24883.2 << 3.75 << false << QList<double> { 500, 600, 700, 800, 900 } << 20.001 << 91.67
        << Luces { V, V, V, V, V } << "Solvente"
        << "Execelente"
        << "Epi9" << QString();
    // With a limit of 200, the five cash amounts give green, amber, red, green, red, which checks
    // that each year reads its own balance. The return of 4.565 gives 4.565 / 24 × 75 + 25 =
    // 39.265625, in the band of possible rejection.
    QTest::newRow("each year its own light, one red: insolvent")
        << 8000.0 << 10000.0 << 4.0 << false << QList<double> { 500, 200, 0, 200.01, -0.01 } << 4.565
        << 39.265625 << Luces { V, N, R, V, R } << "Insolvente"
        << "PosibleRechazo"
        << "Epi12" << QString();
    // The funds are built from 7.999 %, one step short of the wanted return: the search meets them
    // there and ends at 8.000, which gives position 50. An ordinary plan would get possible
    // rejection at that point; self-employment makes it acceptance. Cash of 150 in year 5 is under
    // 200, hence amber.
    QTest::newRow("a self-employment plan at 50 with one amber year: Epi5")
        << 10000.0 << 10000.0 * std::pow(1.07999, 5) << 4.0 << true
        << QList<double> { 500, 500, 500, 500, 150 } << 8.0 << 50.0 << Luces { V, V, V, V, N }
        << "RiesgoInsolvencia"
        << "Aceptacion"
        << "Epi5" << QString();
    // A return of -100 would put the gauge at -287.5, so it ends at 2. The lights come from cash
    // alone, which is why a plan that lost its capital can still be solvent.
    QTest::newRow("all the capital lost: position 2, Epi3")
        << 10000.0 << -1000.0 << 4.0 << false << QList<double> { 500, 500, 500, 500, 500 } << -100.0 << 2.0
        << Luces { V, V, V, V, V } << "Solvente"
        << "Rechazo"
        << "Epi3" << QString();
    // The warning does not stop the valuation: the return counts as 0, the gauge stands at 25, and
    // the lights and epigraph are still worked out.
    QTest::newRow("no opening capital: the warning, position 25")
        << 0.0 << 10000.0 << 4.0 << false << QList<double> { 500, 500, 500, 500, 500 } << 0.0 << 25.0
        << Luces { V, V, V, V, V } << "Solvente"
        << "Rechazo"
        << "Epi3" << kSinCapital;
}

void TestCuadroMando::valuationOfALoadedPlan()
{
    QFETCH(double, capital);
    QFETCH(double, fondos);
    QFETCH(double, tasa);
    QFETCH(bool, autoempleo);
    QFETCH(QList<double>, tesorerias);
    QFETCH(double, rentabilidad);
    QFETCH(double, posicion);
    QFETCH(Luces, luces);
    QFETCH(QString, financiero);
    QFETCH(QString, economico);
    QFETCH(QString, epigrafe);
    QFETCH(QString, aviso);
    Plan p;
    QVERIFY(p.cargar(capital, fondos));
    // Fills balance positions 2 to 6 and leaves the opening balance alone. The list counts from 0,
    // so year 1 takes its first amount.
    for (int año = 1; año <= 5; ++año)
        p.fijarTesoreria(año, tesorerias.at(año - 1), 2000.0);
    // Set after the load, so that the valuation sees the values of the row whatever the loaded
    // plan holds for them.
    p.datos.TasaLibreRiesgo = tasa;
    p.datos.UmbralInsolvencia = 0.10;
    p.datos.autoempleo = autoempleo;

    const businessplan::ValoracionCuadroMando v = businessplan::valorarCuadroMando(p.datos);
    const QString dato = QStringLiteral("capital %1, own funds %2, rate %3, self-employment %4")
                             .arg(capital)
                             .arg(fondos, 0, 'f', 4)
                             .arg(tasa)
                             .arg(autoempleo);
    QVERIFY2(std::abs(v.rentabilidad - rentabilidad) < 1e-6,
             qPrintable(QStringLiteral("%1: return %2").arg(dato).arg(v.rentabilidad, 0, 'f', 9)));
    QVERIFY2(std::abs(v.posicion - posicion) < 1e-6,
             qPrintable(QStringLiteral("%1: position %2").arg(dato).arg(v.posicion, 0, 'f', 9)));
    // The lights are compared as text so that a failure prints their names.
    QCOMPARE(nombres(v.semaforos), nombres(luces));
    QCOMPARE(businessplan::nombreDiagnostico(v.financiero), financiero);
    QCOMPARE(businessplan::nombreDiagnostico(v.economico), economico);
    QCOMPARE(businessplan::nombreEpigrafe(v.epigrafe), epigrafe);
    // The whole valuation may leave the one expected warning and nothing else, so a second
    // calculation of the return that warned again would fail here.
    QCOMPARE(p.mensajes.texts(), aviso.isEmpty() ? QStringList() : QStringList { aviso });
}

void TestCuadroMando::valuationRefused_data()
{
    QTest::addColumn<bool>("cargar");
    QTest::addColumn<bool>("cargaFallida");
    QTest::addColumn<double>("tasa");
    QTest::addColumn<int>("numero");

    // 91 is Visual Basic's number for an object variable that is not set. The rate in this row has
    // no effect, because the test sets it only after a load.
    QTest::newRow("never loaded: no object") << false << false << 4.0 << 91;
    QTest::newRow("the last load failed: no object") << true << true << 4.0 << 91;
    // These capitals give a return of 4.565, so the division is of a nonzero number by 0. A plan
    // with no return would raise an overflow instead.
    QTest::newRow("a risk-free rate of 0: division by zero")
        << true << false << 0.0 << int(common::VbError::DivisionByZero);
}

void TestCuadroMando::valuationRefused()
{
    QFETCH(bool, cargar);
    QFETCH(bool, cargaFallida);
    QFETCH(double, tasa);
    QFETCH(int, numero);
    Plan p;
    if (cargar) {
        QVERIFY(p.cargar(8000.0, 10000.0));
        p.datos.TasaLibreRiesgo = tasa;
    }
    // Runs after the good load above, so the valuation must refuse the plan even though an earlier
    // one was in memory.
    if (cargaFallida)
        QVERIFY(!p.datos.CargarDatos(businessplan::LecturaPlan(), false));
    try {
        const businessplan::ValoracionCuadroMando v = businessplan::valorarCuadroMando(p.datos);
        QFAIL(qPrintable(QStringLiteral("position %1, no error").arg(v.posicion)));
    } catch (const common::VbError &e) {
        QCOMPARE(e.number(), numero);
    }
}

// The test class is declared in this source file and not in a header, so the code moc generates
// for it has to be included below, after the class.
VENNICK_TEST_MAIN(TestCuadroMando)
#include "tst_cuadromando.moc"
