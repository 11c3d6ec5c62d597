// The report-variable store on the memory store: writes, missing names,
// reset and reads (the shared cases), write failures, the value formats,
// the period codes and VB's error 94.
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/reportvariables.h"
#include "common/tests/support/reportvariablecases.h"
#include "common/tests/support/testenvironment.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"

#include <QtTest>

using namespace common;
using namespace common::CorvaneModule;

// Runs the report-variable functions against in-memory stores and checks both what they return and
// what they tell the user, with a MessageRecorder capturing the messages. The class inherits
// shared cases that obtain their store through makeStore, while the tests declared here build the
// stores they need themselves, so none relies on rows written by another. The formatting and
// period tests are table-driven. Two tests follow a value further: one from formatted text back to
// an amount, the other from a write through the stored text to its grouped display.
Q_DECLARE_METATYPE(common::ProgramId)

class TestReportVariables : public testsupport::ReportVariableStoreCases
{
    Q_OBJECT

protected:
    // Gives the inherited cases a new store holding the same fixture rows in slots 0 and 1, so a
    // case can use either slot, or compare the two, from identical starting contents.
    std::unique_ptr<ReportVariableStore> makeStore(ProgramId program) override
    {
        auto store = std::make_unique<MemoryReportVariables>(program);
        for (int slot : { 0, 1 }) {
            // addRow takes only the slot, name and format, so the fixture's err value is set
            // afterwards through the row it returns.
            for (const auto &row : testsupport::reportVariableFixture())
                store->addRow(slot, row.nombre, row.formato).err = row.err;
        }
        return store;
    }

private Q_SLOTS:
    void refusedWriteWritesNothing();
    void openOutsideTheSlots();
    // Qt Test pairs this with devolverFormato by the _data suffix: it runs first, and the test
    // then runs once for each row it added. The other _data slots work the same way.
    void devolverFormato_data();
    void devolverFormato();
    void amountsReadBack_data();
    void amountsReadBack();
    void countKeptAsItsDigits();
    void codigoPeriodo_data();
    void codigoPeriodo();
    void invalidUseOfNull();
};

// A refused write must be reported once, as a critical message carrying the store's own reason,
// and must leave the row exactly as addRow made it.
void TestReportVariables::refusedWriteWritesNothing()
{
    MemoryReportVariables store(ProgramId::Halvex);
    store.addRow(0, QStringLiteral("@importe@"), QStringLiteral("M"));
    // The failure is set before the table is opened, yet open still has to succeed: the refusal
    // shows up only when the value is written.
    store.setWriteFailure(0, QStringLiteral("disco lleno"));
    MessageRecorder recorder;
    auto table = store.open(0);
    QVERIFY(table);
    QString nombre = QStringLiteral("@importe@");
    QVariant valor(4.5);
    // True on purpose: the row is expected to hold false at the end, so a partial write that
    // copied only this flag would be noticed.
    bool err = true;
    GuardarVariable(store, nombre, valor, *table, err, &recorder);
    QCOMPARE(recorder.texts(), QStringList { QStringLiteral("Error al guardar variables :disco lleno") });
    QCOMPARE(recorder.last().icon, MessageIcon::Critical);
    const auto row = store.row(0, nombre);
    QVERIFY(row);
    QCOMPARE(row->valor, Currency());
    QVERIFY(!row->rellena);
    QCOMPARE(row->err, QVariant(false));
}

void TestReportVariables::openOutsideTheSlots()
{
    MemoryReportVariables store(ProgramId::Quintara);
    // The nearest values on either side of the valid range 0 to 5. Both must give no table, an
    // error naming the slot, and an empty table name.
    for (int slot : { -1, 6 }) {
        QString error;
        QVERIFY(!store.open(slot, &error));
        QCOMPARE(error, QStringLiteral("No hay tabla de variables para el año %1").arg(slot));
        QVERIFY(ReportVariableStore::tableName(slot).isEmpty());
    }
    // Slot 0 has the bare name; the higher slots checked here add the slot number, so 5 gives
    // variablesn_5.
    QCOMPARE(ReportVariableStore::tableName(0), QStringLiteral("variables"));
    QCOMPARE(ReportVariableStore::tableName(5), QStringLiteral("variablesn_5"));
    // Opening needs no rows: nothing was added to this store.
    QCOMPARE(store.open(3)->tableName(), QStringLiteral("variablesn_3"));
}

void TestReportVariables::devolverFormato_data()
{
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("formato");
    // A column of this type needs the metatype declaration at the top of the file.
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("expectedFormato");
    QTest::addColumn<QString>("message");

    const auto q = ProgramId::Quintara;
    const auto h = ProgramId::Halvex;
    // The code sets the decimals: two for M and %, one for D, four for M6, none for E. Points
    // group the thousands and a comma marks the decimals, so 987654.321 becomes 987.654,32.
    QTest::newRow("M groups") << QVariant(987654.321) << "M" << q << "987.654,32"
                              << "M" << QString();
    QTest::newRow("% like M") << QVariant(1234567.891) << "%" << q << "1.234.567,89"
                              << "%" << QString();
    // The percentage is not multiplied by 100: 12.5 is shown as 12,50.
    QTest::newRow("% stored scaled") << QVariant(12.5) << "%" << q << "12,50"
                                     << "%" << QString();
    QTest::newRow("D negative, sign joined") << QVariant(-0.5) << "D" << q << "\u22120,5"
                                             << "D" << QString();
    // The fifth decimal is a 5 and the half goes away from zero: ,89125 becomes ,8913, where
    // rounding half to even would give ,8912.
    QTest::newRow("M6 decimal half") << QVariant(-1234567.89125) << "M6" << q << "\u22121.234.567,8913"
                                     << "M6" << QString();
    QTest::newRow("lower-case code") << QVariant(1.5) << "m6" << q << "1,5000"
                                     << "M6" << QString();
    QTest::newRow("M almost zero, no blank") << QVariant(0.004) << "M" << q << "0,00"
                                             << "M" << QString();
    QTest::newRow("D zero, no blank") << QVariant(0) << "D" << q << "0,0"
                                      << "D" << QString();
    QTest::newRow("M numeric text zero") << QVariant(QStringLiteral("0")) << "M" << h << "0,00"
                                         << "M" << QString();
    QTest::newRow("M negative amount") << QVariant(-13000.0) << "M" << h << "\u221213.000,00"
                                       << "M" << QString();
    // The sign survives even when rounding leaves only zeros, so -0.004 is not shown like the
    // positive 0.004 above.
    QTest::newRow("M negative below a cent") << QVariant(-0.004) << "M" << h << "\u22120,00"
                                             << "M" << QString();
    QTest::newRow("E count groups") << QVariant(QStringLiteral("10000")) << "E" << h << "10.000"
                                    << "E" << QString();
    QTest::newRow("E small count") << QVariant(QStringLiteral("250")) << "e" << h << "250"
                                   << "E" << QString();
    QTest::newRow("E zero") << QVariant(QStringLiteral("0")) << "E" << h << "0"
                            << "E" << QString();
    // An unknown code yields empty text without a message, whereas T with zero, below, yields one
    // space.
    QTest::newRow("unknown code") << QVariant(12) << "X" << q << ""
                                  << "X" << QString();
    QTest::newRow("T zero is a blank") << QVariant(0) << "t" << q << " "
                                       << "T" << QString();
    // Text that is not a number always brings a type-mismatch message, but the result differs:
    // these two rows return the text itself, the Merovane row with T returns nothing. The capital
    // F in the message also depends on the program.
    QTest::newRow("text, quintara") << QVariant(QStringLiteral("xyz")) << "M" << q << "xyz"
                                    << "M"
                                    << "Error en DevolverFormato: No coinciden los tipos";
    QTest::newRow("text, halvex") << QVariant(QStringLiteral("xyz")) << "M" << h << "xyz"
                                  << "M"
                                  << "Error en Devolverformato: No coinciden los tipos";
    QTest::newRow("text, merovane") << QVariant(QStringLiteral("xyz")) << "T" << ProgramId::Merovane << ""
                                    << "T"
                                    << "Error en Devolverformato: No coinciden los tipos";
    QTest::newRow("Null") << nullValue() << "M" << q << ""
                          << "M"
                          << "Error en DevolverFormato: Uso no válido de Null";
}

void TestReportVariables::devolverFormato()
{
    QFETCH(QVariant, valor);
    // Not const, because DevolverFormato changes its argument: m6 comes back as M6, which
    // expectedFormato checks.
    QFETCH(QString, formato);
    QFETCH(ProgramId, programa);
    QFETCH(QString, expected);
    QFETCH(QString, expectedFormato);
    QFETCH(QString, message);

    MessageRecorder recorder;
    QCOMPARE(DevolverFormato(valor, formato, programa, &recorder), expected);
    QCOMPARE(formato, expectedFormato);
    // An empty message column means that the recorder must have stayed silent.
    if (message.isEmpty()) {
        QCOMPARE(recorder.count(), 0);
    } else {
        QCOMPARE(recorder.texts(), QStringList { message });
        QCOMPARE(recorder.last().icon, MessageIcon::Exclamation);
    }
}

void TestReportVariables::amountsReadBack_data()
{
    // Each value has no more decimals than its code shows, so formatting loses nothing and an
    // exact comparison is fair. For example, -2.1234 needs the four decimals of M6.
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("formato");
    QTest::newRow("negative amount") << -13000.5 << "M";
    QTest::newRow("negative fraction") << -0.5 << "D";
    QTest::newRow("millions") << 1234567.89 << "M";
    QTest::newRow("zero") << 0.0 << "M";
    QTest::newRow("negative ratio") << -2.1234 << "M6";
}

void TestReportVariables::amountsReadBack()
{
    // What the report shows, the readers of its cells take back as the value.
    QFETCH(double, valor);
    QFETCH(QString, formato);
    const QString texto = textoConFormato(valor, formato);
    QVERIFY(!texto.contains(u' '));
    // textoLegible has to turn the displayed text, with its U+2212 sign, into something that
    // IsNumeric and CCur accept.
    const QString legible = textoLegible(texto);
    QVERIFY2(IsNumeric(legible), qPrintable(legible));
    QCOMPARE(CCur(legible), Currency(valor));
    // Checks the sign in both directions: negative values must start with U+2212, and zero and
    // positive ones must not.
    QCOMPARE(texto.startsWith(QChar(0x2212)), valor < 0);
}

void TestReportVariables::countKeptAsItsDigits()
{
    // A count is kept as its text (readers take the digits), shown grouped.
    MemoryReportVariables store(ProgramId::Halvex);
    store.addRow(0, QStringLiteral("@N@"), QStringLiteral("E"));
    auto table = store.open(0);
    QVERIFY(table);
    MessageRecorder recorder;
    // Lower case here, while the row was added as @N@: the write must still reach that row.
    QString nombre = QStringLiteral("@n@");
    QVariant valor(25000);
    bool err = false;
    GuardarVariable(store, nombre, valor, *table, err, &recorder);
    QCOMPARE(recorder.count(), 0);
    QCOMPARE(store.row(0, QStringLiteral("@N@"))->valortexto, QStringLiteral("25000"));
    nombre = QStringLiteral("@N@");
    const QVariant leido = DevolverVariable(nombre, *table, &recorder);
    // The read gives back text, not the integer that was written. Formatting that text with E then
    // adds the grouping, from 25000 to 25.000.
    QCOMPARE(leido, QVariant(QStringLiteral("25000")));
    QString formato = QStringLiteral("E");
    QCOMPARE(DevolverFormato(leido, formato, ProgramId::Halvex, &recorder), QStringLiteral("25.000"));
}

// Quarters become the number followed by T, and 0 becomes TI. Values outside 0 to 4, negatives
// included, give empty text.
void TestReportVariables::codigoPeriodo_data()
{
    QTest::addColumn<qint32>("trimestre");
    QTest::addColumn<QString>("expected");
    QTest::newRow("initial") << 0 << "TI";
    QTest::newRow("first") << 1 << "1T";
    QTest::newRow("second") << 2 << "2T";
    QTest::newRow("fourth") << 4 << "4T";
    QTest::newRow("year") << 5 << "";
    QTest::newRow("range") << 6 << "";
    QTest::newRow("seven") << 7 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestReportVariables::codigoPeriodo()
{
    QFETCH(qint32, trimestre);
    QFETCH(QString, expected);
    QCOMPARE(CodigoPeriodo(trimestre), expected);
}

void TestReportVariables::invalidUseOfNull()
{
    const VbError e = VbError::invalidUseOfNull();
    QCOMPARE(e.number(), 94);
    QCOMPARE(e.description(), QStringLiteral("Uso no válido de Null"));
    // Beyond building the error directly, this checks that a real conversion raises it. QFAIL is
    // reached only if CStr returns normally.
    try {
        CStr(nullValue());
        QFAIL("CStr(Null) did not throw");
    } catch (const VbError &thrown) {
        // The cast gives QCOMPARE the same type on both sides, since number() is compared as an
        // int.
        QCOMPARE(thrown.number(), int(VbError::InvalidUseOfNull));
    }
}

VENNICK_TEST_MAIN(TestReportVariables)
#include "tst_reportvariables.moc"
