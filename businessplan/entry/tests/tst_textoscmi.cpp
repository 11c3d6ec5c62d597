// The scorecard blocks of the preliminary report chosen from the report
// variables and the opening balance sheet, the opening block, and what a
// missing variable, a missing balance sheet or a failing append leave.
#include "businessplan/calc/cdatos.h"
#include "businessplan/entry/textoscmi.h"
#include "common/findings.h"
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "common/vberror.h"
#include "data/oconexionbasedatos.h"

#include <QtTest>

#include <memory>

using businessplan::CDatos;

namespace {

using Bloques = QList<QPair<int, int>>;

// The blocks of group 2, in order.
Bloques grupo2(std::initializer_list<int> epigrafes)
{
    // The order of the arguments is kept, and the tests compare whole lists, so a right block in
    // the wrong place fails as well.
    Bloques b;
    for (int e : epigrafes)
        b.append({ 2, e });
    return b;
}

// A calculation object whose opening balance sheet holds the two short-term
// debts and nothing else: the choice reads no more of it.
class Plan
{
public:
    // The calculation object is built from the other three members. Members are constructed in
    // declaration order, so m_datos has to stay declared after them.
    Plan()
        : m_datos(CDatos::Entradas { m_programa, m_mensajes, m_hallazgos, QString(), QString() })
    { }
    CDatos &datos(double otrosPasivos, double bancos)
    {
        // A new collection on every call means a second call on the same Plan starts from one
        // opening balance sheet, and it also restores what sinCargar() removed.
        m_datos.Balances = std::make_unique<businessplan::C_Balances_Situacion>();
        auto apertura = std::make_shared<businessplan::C_Balance_Situacion>();
        // Bound by reference: with a copy, the two amounts below would never reach the balance
        // sheet.
        auto &deudas = apertura->Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto;
        deudas.Otros_Pasivos_financieros = otrosPasivos;
        deudas.Deudas_con_entidades_de_credito = bancos;
        m_datos.Balances->Add(apertura, QStringLiteral("Año 0"));
        return m_datos;
    }
    CDatos &sinCargar()
    {
        // Leaves Balances null, which stands for a plan whose statements were not computed. A
        // later datos() call fills it again.
        m_datos.Balances.reset();
        return m_datos;
    }

private:
    data::OConexionBasedatos m_programa;
    common::MessageRecorder m_mensajes;
    common::MemoryFindings m_hallazgos;
    CDatos m_datos;
};

// The three variables the choice reads, as the variable step leaves them.
void variables(common::MemoryReportVariables &store, const QString &epigrafe, double posicion,
               double autonomia)
{
    // The epigraph goes into valortexto, while the two numbers go into valor as Currency.
    store.addRow(0, QStringLiteral("@EPI_CMI@"), QStringLiteral("T")).valortexto = epigrafe;
    store.addRow(0, QStringLiteral("@POSICION@"), QStringLiteral("D")).valor = common::Currency(posicion);
    store.addRow(0, QStringLiteral("@%GRADO_AUTONOMIA_INICIAL@"), QStringLiteral("%")).valor
        = common::Currency(autonomia);
}

} // namespace

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included at the
// end of the file.
class TestTextosCMI : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blocksChosenByEpigraphPositionAutonomyAndDebts_data();
    void blocksChosenByEpigraphPositionAutonomyAndDebts();
    void openingBlockIsGroupZeroEpigraphMinusTwo();
    void missingVariableIsWarnedAndReadsEmpty();
    void errorBeepsAndAppendsNoFurtherBlock();
};

// Qt Test pairs this slot with the test by the _data suffix and runs the test once per row. The
// column names and types must match the QFETCH calls, and the values of a row follow the order of
// the columns.
void TestTextosCMI::blocksChosenByEpigraphPositionAutonomyAndDebts_data()
{
    QTest::addColumn<QString>("epigrafe");
    QTest::addColumn<double>("posicion");
    QTest::addColumn<double>("autonomia");
    QTest::addColumn<double>("otrosPasivos");
    QTest::addColumn<double>("bancos");
    QTest::addColumn<Bloques>("esperados");

    // Expected lists start with block 0 and end with 20, 21, 22. Between them come the epigraph's
    // block and the one for autonomy and debts. Position 50 still counts as the lower case: epi5
    // gives 6 here and 7 at 50.01 in the next row.
    QTest::newRow("EPI5 at 50, autonomous")
        << "EPI5" << 50.0 << 150.0 << 0.0 << 0.0 << grupo2({ 0, 6, 19, 20, 21, 22 });
    QTest::newRow("EPI5 above 50") << "EPI5" << 50.01 << 150.0 << 0.0 << 0.0
                                   << grupo2({ 0, 7, 19, 20, 21, 22 });
    // The epigraph is matched whatever its case: "Epi4" and "epi4" both pick from the pair 4 and
    // 5, split by the position.
    QTest::newRow("Epi4 at 50") << "Epi4" << 50.0 << 150.0 << 0.0 << 0.0 << grupo2({ 0, 4, 19, 20, 21, 22 });
    QTest::newRow("epi4 at 50.5") << "epi4" << 50.5 << 150.0 << 0.0 << 0.0
                                  << grupo2({ 0, 5, 19, 20, 21, 22 });
    QTest::newRow("epi6 above 50") << "epi6" << 51.0 << 150.0 << 0.0 << 0.0
                                   << grupo2({ 0, 9, 19, 20, 21, 22 });
    // Position 80 makes no difference here: epi1 has a single block, as do epi3, epi7 and epi12
    // below.
    QTest::newRow("epi1") << "epi1" << 80.0 << 150.0 << 0.0 << 0.0 << grupo2({ 0, 1, 19, 20, 21, 22 });
    QTest::newRow("epi3") << "epi3" << 10.0 << 150.0 << 0.0 << 0.0 << grupo2({ 0, 3, 19, 20, 21, 22 });
    QTest::newRow("epi7") << "epi7" << 10.0 << 150.0 << 0.0 << 0.0 << grupo2({ 0, 10, 19, 20, 21, 22 });
    QTest::newRow("epi12") << "epi12" << 90.0 << 150.0 << 0.0 << 0.0 << grupo2({ 0, 15, 19, 20, 21, 22 });
    // An empty or unknown epigraph only drops its own block; the rest follow and no message is
    // raised.
    QTest::newRow("empty epigraph") << "" << 50.0 << 150.0 << 0.0 << 0.0 << grupo2({ 0, 19, 20, 21, 22 });
    QTest::newRow("epi13") << "epi13" << 50.0 << 150.0 << 0.0 << 0.0 << grupo2({ 0, 19, 20, 21, 22 });

    // With enough autonomy the debts do not matter: 300 and 700 still give block 19, as zero debts
    // do above.
    QTest::newRow("autonomy 150, both debts")
        << "epi2" << 50.0 << 150.0 << 300.0 << 700.0 << grupo2({ 0, 2, 19, 20, 21, 22 });
    // The limit is inclusive: exactly 100 gives 19, while 99.99 in the next row gives 16.
    QTest::newRow("autonomy exactly 100, both debts")
        << "epi2" << 50.0 << 100.0 << 300.0 << 700.0 << grupo2({ 0, 2, 19, 20, 21, 22 });
    QTest::newRow("below 100, both debts")
        << "epi2" << 50.0 << 99.99 << 300.0 << 700.0 << grupo2({ 0, 2, 16, 20, 21, 22 });
    // Below 100 the debts decide: both give 16, only the other financial liabilities 17, only the
    // bank 18.
    QTest::newRow("below 100, supplier credit only")
        << "epi2" << 50.0 << 40.0 << 300.0 << 0.0 << grupo2({ 0, 2, 17, 20, 21, 22 });
    QTest::newRow("below 100, bank only")
        << "epi2" << 50.0 << 40.0 << 0.0 << 700.0 << grupo2({ 0, 2, 18, 20, 21, 22 });
    // With neither debt no block takes that place, so 20 follows the epigraph's block directly.
    QTest::newRow("below 100, no short-term debt")
        << "epi2" << 50.0 << 40.0 << 0.0 << 0.0 << grupo2({ 0, 2, 20, 21, 22 });
}

void TestTextosCMI::blocksChosenByEpigraphPositionAutonomyAndDebts()
{
    QFETCH(QString, epigrafe);
    QFETCH(double, posicion);
    QFETCH(double, autonomia);
    QFETCH(double, otrosPasivos);
    QFETCH(double, bancos);
    QFETCH(Bloques, esperados);

    common::MemoryReportVariables store(common::ProgramId::Merovane);
    variables(store, epigrafe, posicion, autonomia);
    Plan plan;
    common::MessageRecorder mensajes;
    Bloques anadidos;
    // The chosen blocks come back only through the callback, which records them in call order.
    businessplan::SeleccionarTextosCMI(
        store, plan.datos(otrosPasivos, bancos),
        [&](qint32 g, qint32 e) {
            anadidos.append({ g, e });
        },
        mensajes);
    QCOMPARE(anadidos, esperados);
    QCOMPARE(mensajes.count(), 0);
    QCOMPARE(mensajes.beepCount(), 0);
}

void TestTextosCMI::openingBlockIsGroupZeroEpigraphMinusTwo()
{
    Bloques anadidos;
    businessplan::AñadirTextoInicial([&](qint32 g, qint32 e) { anadidos.append({ g, e }); });
    QCOMPARE(anadidos, Bloques({ { 0, -2 } }));
}

void TestTextosCMI::missingVariableIsWarnedAndReadsEmpty()
{
    // No position: the lookup warns and the position reads 0 (not above 50).
    common::MemoryReportVariables store(common::ProgramId::Merovane);
    // Without a position epi5 falls to block 6 rather than 7. Autonomy 20 with only the bank's 500
    // then gives 18.
    store.addRow(0, QStringLiteral("@EPI_CMI@"), QStringLiteral("T")).valortexto = QStringLiteral("epi5");
    store.addRow(0, QStringLiteral("@%GRADO_AUTONOMIA_INICIAL@"), QStringLiteral("%")).valor
        = common::Currency(20.0);
    Plan plan;
    common::MessageRecorder mensajes;
    Bloques anadidos;
    businessplan::SeleccionarTextosCMI(
        store, plan.datos(0.0, 500.0),
        [&](qint32 g, qint32 e) {
            anadidos.append({ g, e });
        },
        mensajes);
    QCOMPARE(anadidos, grupo2({ 0, 6, 18, 20, 21, 22 }));
    // A missing variable is a warning that names it, not an error: the selection runs to its end
    // without a beep.
    QCOMPARE(mensajes.count(), 1);
    QVERIFY2(mensajes.last().text.contains(QStringLiteral("@POSICION@")), qPrintable(mensajes.last().text));
    QCOMPARE(mensajes.beepCount(), 0);
}

void TestTextosCMI::errorBeepsAndAppendsNoFurtherBlock()
{
    common::MemoryReportVariables store(common::ProgramId::Merovane);
    variables(store, QStringLiteral("epi8"), 50.0, 40.0);
    Plan plan;

    // A plan whose statements were not computed: the blocks chosen before
    // the balance sheet is read, then the beep.
    common::MessageRecorder mensajes;
    Bloques anadidos;
    const auto anadir = [&](qint32 g, qint32 e) {
        anadidos.append({ g, e });
    };
    // Autonomy 40 makes the choice need the debts, so the null Balances is reached only after 0
    // and 11 were appended.
    businessplan::SeleccionarTextosCMI(store, plan.sinCargar(), anadir, mensajes);
    QCOMPARE(anadidos, grupo2({ 0, 11 }));
    QCOMPARE(mensajes.beepCount(), 1);
    // The error is signalled by the beep alone; no message is recorded.
    QCOMPARE(mensajes.count(), 0);

    // An append that fails: nothing after it.
    anadidos.clear();
    // Throws before recording, so block 11 is absent from the list. The test has no try block:
    // SeleccionarTextosCMI must keep the error to itself.
    const auto fallaEn11 = [&](qint32 g, qint32 e) {
        if (e == 11)
            throw common::VbError(5, QStringLiteral("fallo"));
        anadidos.append({ g, e });
    };
    // Without the failure, debts of 1 and 1 at autonomy 40 would continue with 11, 16, 20, 21, 22.
    businessplan::SeleccionarTextosCMI(store, plan.datos(1.0, 1.0), fallaEn11, mensajes);
    QCOMPARE(anadidos, grupo2({ 0 }));
    // The recorder is shared by the three cases, so its beeps add up: 1, 2, then 3.
    QCOMPARE(mensajes.beepCount(), 2);

    // A position that is no number: no block at all.
    anadidos.clear();
    common::MemoryReportVariables texto(common::ProgramId::Merovane);
    texto.addRow(0, QStringLiteral("@EPI_CMI@"), QStringLiteral("T")).valortexto = QStringLiteral("epi8");
    texto.addRow(0, QStringLiteral("@POSICION@"), QStringLiteral("T")).valortexto = QStringLiteral("mucho");
    businessplan::SeleccionarTextosCMI(texto, plan.datos(1.0, 1.0), anadir, mensajes);
    // Even block 0 is missing, so the position is converted before the first append.
    QCOMPARE(anadidos, Bloques());
    QCOMPARE(mensajes.beepCount(), 3);
}

VENNICK_TEST_MAIN(TestTextosCMI)
#include "tst_textoscmi.moc"
