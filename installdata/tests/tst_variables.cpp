// The report-variable rows of each program's local report database: the list
// in installdata/localdb/, its parser, and the six tables the build tool
// fills from it.
#include "common/tests/support/testenvironment.h"
#include "common/textcompare.h"
#include "installdata/tests/builtfile.h"
#include "installdata/tools/variablelist.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using installdata::VariableListEntry;

namespace {

// Checks the report-variable list, its parser and the databases built from it against one another.
// The list's text is parsed into entries, narrowed to one program, extended with names made from
// the codes in the built file's own grid layout, and then compared row by row with the stored
// tables. Other tests give the parser and the grid step small inputs held in memory, and the last
// one runs the build tool as a process on a bad list. Paths come from two environment variables,
// and the built databases must exist before the tests run.
QString readText(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty string as an empty file, so the caller
    // sees no separate read error.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString listPath()
{
    return qEnvironmentVariable("VENNICK_SOURCE_DIR") + QStringLiteral("/installdata/localdb/variables.txt");
}

QString buildDir()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR");
}

// One row of a variable table as the build leaves it.
struct TableRow
{
    QString name;
    QString format;
    QString state; // valor|valortexto is null|err|rellena|pastel
};

// The rows of a table in their stored order; false when the query fails.
bool readTableRows(const QSqlDatabase &db, const QString &table, QList<TableRow> *rows)
{
    QSqlQuery q(db);
    // Whether the text is Null is asked in SQL, because toString() below turns both a Null and an
    // empty text into "". Ordering by rowid gives the order of insertion, which lets the caller
    // compare with the expected rows by index.
    if (!q.exec(
            QStringLiteral("SELECT nombre, formato, valor, valortexto IS NULL, err, rellena, pastel FROM ")
            + table + QStringLiteral(" ORDER BY rowid")))
        return false;
    while (q.next()) {
        QStringList state;
        // Columns 2 to 6 are the value and the four marks. A numeric row as the tool inserts it
        // becomes "0|1|0|0|0", a text row "0|0|0|0|0".
        for (int i = 2; i < 7; ++i)
            state << q.value(i).toString();
        *rows << TableRow { q.value(0).toString(), q.value(1).toString(), state.join(u'|') };
    }
    return true;
}

} // namespace

// Qt Test runs the private slots as tests and feeds each from the slot of the same name ending in
// _data, where there is one. Q_OBJECT in a .cpp file needs the .moc include at the end.
class TestVariables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtFileHoldsTheListsRows_data();
    void builtFileHoldsTheListsRows();
    void parserRefusesBadLine_data();
    void parserRefusesBadLine();
    void parserKeepsFormatsPerProgram();
    void gridLinesAddTheirVariables_data();
    void gridLinesAddTheirVariables();
    void makedbRefusesBadListAndLeavesNoFile();
};

void TestVariables::builtFileHoldsTheListsRows_data()
{
    QTest::addColumn<QString>("program");
    // The programs come from the same list the build tool checks its argument against, so a
    // program added there is tested here too and needs a built file.
    for (const QString &program : installdata::variablePrograms())
        QTest::newRow(qPrintable(program)) << program;
}

// The six tables hold the program's rows of the list, the same names in each,
// unique without regard to case, with a known format, reset marks, and no bare
// stem beside its yearly names.
void TestVariables::builtFileHoldsTheListsRows()
{
    QFETCH(QString, program);
    QList<VariableListEntry> entries;
    QString error;
    QVERIFY2(installdata::parseVariableList(readText(listPath()), &entries, &error), qPrintable(error));
    QList<installdata::VariableRow> expected = installdata::variablesOf(entries, program);
    QVERIFY(!expected.isEmpty());
    // Marks the border in expected: rows below this index come from the list, rows from it on come
    // from the grid.
    const qsizetype listed = expected.size();

    const QString path = buildDir() + QStringLiteral("/installation/datoslocales/%1/v2008.xel").arg(program);
    BuiltFile file(path);
    QVERIFY2(file.ok(), qPrintable(path));
    // After the list's rows, one per coded line of the statements grid.
    QStringList codes;
    QSqlQuery layout(file.db());
    // Must keep the tool's own order, posicion and then id, since the order of the codes decides
    // the order of the appended rows and these are compared by position. The tool skips a missing
    // karn_griddatos, but here the table must exist for every program.
    QVERIFY2(layout.exec(QStringLiteral("SELECT campo FROM karn_griddatos ORDER BY posicion, id")),
             qPrintable(layout.lastError().text()));
    while (layout.next())
        codes << layout.value(0).toString();
    QVERIFY2(installdata::appendGridLineVariables(&expected, codes, &error), qPrintable(error));
    if (program == QLatin1String("halvex")) {
        QStringList lines;
        for (qsizetype i = listed; i < expected.size(); ++i)
            lines << expected.at(i).name;
        // The comparison is exact, so these names also pin the upper and lower case that the
        // layout's codes carry into the rows.
        for (const char *name : { "@naai@", "@NABII2@", "@nta@", "@PYG1@", "@pyg20@", "@669@" })
            QVERIFY2(lines.contains(QLatin1String(name)), name);
    } else {
        // For the other programs the grid must add nothing, so the count stays that of the list.
        QCOMPARE(expected.size(), listed);
    }
    QList<TableRow> first;
    for (const QString &table : installdata::variableTables()) {
        QList<TableRow> rows;
        QVERIFY2(readTableRows(file.db(), table, &rows), qPrintable(table));
        QCOMPARE(rows.size(), expected.size());
        // Three sets per table, all with folded case: every name, the names without a yearly
        // suffix, and the stems of the yearly names. For example @y@#n+4# puts @y@ into stems.
        QSet<QString> folded;
        QSet<QString> bare;
        QSet<QString> stems;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const TableRow &row = rows.at(i);
            QCOMPARE(row.name, expected.at(i).name);
            QCOMPARE(row.format, expected.at(i).format);
            QVERIFY2(installdata::variableFormats().contains(row.format), qPrintable(row.name));
            // a text row's text is empty, not Null
            QCOMPARE(row.state,
                     row.format == u"T" ? QStringLiteral("0|0|0|0|0") : QStringLiteral("0|1|0|0|0"));
            const QString key = common::foldCase(row.name);
            QVERIFY2(!folded.contains(key),
                     qPrintable(QStringLiteral("%1 twice in %2").arg(row.name, table)));
            folded.insert(key);
            const QString stem = installdata::yearlyStem(row.name);
            if (stem.isEmpty())
                bare.insert(key);
            else
                stems.insert(common::foldCase(stem));
            if (!first.isEmpty())
                QCOMPARE(row.name, first.at(i).name);
        }
        // The intersection of both sets: @x@ stored beside @x@#n# would leave @x@ here. It is
        // taken after the whole table is read, so the order of the two rows does not matter.
        const QSet<QString> clash = bare & stems;
        QVERIFY2(clash.isEmpty(), qPrintable(QStringList(clash.values()).join(u' ')));
        if (first.isEmpty())
            first = rows;
    }
    qInfo("%s: %lld report variables in each of the six tables", qPrintable(program),
          static_cast<long long>(expected.size()));
}

void TestVariables::parserRefusesBadLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString head = QStringLiteral("# comentario\n\n@a@ M halvex\n");
    QTest::newRow("fields missing") << head + QStringLiteral("@b@ M\n") << QStringLiteral("line 4: expected");
    QTest::newRow("no at signs") << head + QStringLiteral("b M halvex\n")
                                 << QStringLiteral("line 4: bad name b");
    QTest::newRow("apostrophe") << head + QStringLiteral("@b'c@ M halvex\n")
                                << QStringLiteral("line 4: bad name");
    // One past the highest suffix: parserKeepsFormatsPerProgram has n+4 accepted.
    QTest::newRow("suffix beyond n+4")
        << head + QStringLiteral("@b@#n+5# M quintara\n") << QStringLiteral("line 4: bad name");
    QTest::newRow("unknown format") << head + QStringLiteral("@b@ X halvex\n")
                                    << QStringLiteral("line 4: unknown format code X");
    QTest::newRow("lower-case format")
        << head + QStringLiteral("@b@ m6 halvex\n") << QStringLiteral("line 4: unknown format code m6");
    QTest::newRow("unknown program's format")
        << head + QStringLiteral("@b@ M halvex=Q\n") << QStringLiteral("line 4: unknown format code Q");
    QTest::newRow("unknown program") << head + QStringLiteral("@b@ M halvex quintar\n")
                                     << QStringLiteral("line 4: unknown program quintar");
    QTest::newRow("program twice") << head + QStringLiteral("@b@ M halvex halvex=T\n")
                                   << QStringLiteral("line 4: halvex named twice");
    QTest::newRow("same name, other case")
        << head + QStringLiteral("@A@ T merovane halvex\n")
        << QStringLiteral("line 4: @A@ already listed for halvex on line 3");
    QTest::newRow("same name, non-ASCII case") << QStringLiteral("@año_n@ T halvex\n@AÑO_N@ T halvex\n")
                                               << QStringLiteral("line 2: @AÑO_N@ already listed");
    // A name may itself hold "%1". A message built by chained arg() calls would replace that text
    // with a later argument, so the name must come out unchanged.
    QTest::newRow("percent in the name")
        << QStringLiteral("@%1-t@ % quintara\n@%1-T@ M quintara\n")
        << QStringLiteral("line 2: @%1-T@ already listed for quintara on line 1");
    QTest::newRow("bare name after yearly")
        << head + QStringLiteral("@x@#n# M quintara\n@x@#n+1# M quintara\n@X@ M quintara\n")
        << QStringLiteral("line 6: @X@ beside the yearly names of line 4 for quintara");
    QTest::newRow("yearly name after bare")
        << head + QStringLiteral("@a@#n+2# M halvex\n")
        << QStringLiteral("line 4: @a@#n+2# beside the bare name of line 3");
}

// The first bad line stops the parse, and the message gives its number.
void TestVariables::parserRefusesBadLine()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QList<VariableListEntry> entries;
    QString error;
    QVERIFY(!installdata::parseVariableList(text, &entries, &error));
    // Only the start is compared, so a test row need not spell out the rest of a message.
    QVERIFY2(error.startsWith(message), qPrintable(error));
}

// A line's code holds for every program it names but those with their own;
// one name may sit on two lines for different programs, and a bare name of
// one program does not clash with the yearly names of another.
void TestVariables::parserKeepsFormatsPerProgram()
{
    // The doubled blanks, the trailing blanks before "\r\n" and the apostrophe in the comment line
    // must all be tolerated.
    const QString text = QStringLiteral("@b@  M  halvex quintara=T  \r\n"
                                        "# merovane's own\n"
                                        "@B@ D merovane\n"
                                        "@y@#n# M quintara\n"
                                        "@y@#n+4# M quintara\n"
                                        "@y@ M6 merovane\n");
    QList<VariableListEntry> entries;
    QString error;
    QVERIFY2(installdata::parseVariableList(text, &entries, &error), qPrintable(error));
    QCOMPARE(entries.size(), 5);
    QCOMPARE(entries.at(1).line, 3);
    auto rows = [&](const char *program) {
        QStringList list;
        for (const installdata::VariableRow &row : installdata::variablesOf(entries, QLatin1String(program)))
            list << row.name + u' ' + row.format;
        return list;
    };
    QCOMPARE(rows("halvex"), QStringList { QStringLiteral("@b@ M") });
    // The "=T" on the first line overrides its M for quintara alone. The outer parentheses keep
    // the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(
        rows("quintara"),
        QStringList({ QStringLiteral("@b@ T"), QStringLiteral("@y@#n# M"), QStringLiteral("@y@#n+4# M") }));
    // @B@ keeps the spelling of its own line, and the bare @y@ stands although quintara has yearly
    // names of that stem.
    QCOMPARE(rows("merovane"), QStringList({ QStringLiteral("@B@ D"), QStringLiteral("@y@ M6") }));
    QCOMPARE(installdata::yearlyStem(u"@y@#n+4#"), QStringLiteral("@y@"));
    QCOMPARE(installdata::yearlyStem(u"@y@"), QString());
}

void TestVariables::gridLinesAddTheirVariables_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("expected"); // "name format"; empty: refused
    QTest::addColumn<QString>("error");
    // The empty code and the one starting with "@" add no row, " 600 " is trimmed to @600@, and
    // the new rows get format M.
    QTest::newRow("coded lines, in layout order")
        << QStringList { QStringLiteral("@a@") }
        << QStringList { QString(), QStringLiteral("nta"), QStringLiteral("@PYG20"), QStringLiteral(" 600 "),
                         QStringLiteral("PYG1") }
        << QStringList { QStringLiteral("@a@ M"), QStringLiteral("@nta@ M"), QStringLiteral("@600@ M"),
                         QStringLiteral("@PYG1@ M") }
        << QString();
    // Codes are checked against names added earlier in the same call, without regard to case, and
    // the message quotes the spelling that came first.
    QTest::newRow("a code on two lines")
        << QStringList() << QStringList { QStringLiteral("nta"), QStringLiteral("NTA") } << QStringList()
        << QStringLiteral("already listed as @nta@");
    QTest::newRow("a name the list holds")
        << QStringList { QStringLiteral("@NTA@") } << QStringList { QStringLiteral("nta") } << QStringList()
        << QStringLiteral("already listed as @NTA@");
    // Blanks are trimmed only at the ends, so one inside the code still spoils the name.
    QTest::newRow("a code that makes no name") << QStringList() << QStringList { QStringLiteral("a b") }
                                               << QStringList() << QStringLiteral("makes no variable name");
}

// The grid's lines add "@" + code + "@" after the list's rows; a clash or a
// code that is no name stops the build rather than write an ambiguous row.
void TestVariables::gridLinesAddTheirVariables()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, expected);
    QFETCH(QString, error);
    QList<installdata::VariableRow> rows;
    for (const QString &name : listed)
        rows << installdata::VariableRow { name, QStringLiteral("M") };
    QString why;
    const bool ok = installdata::appendGridLineVariables(&rows, codes, &why);
    // An empty error column means that the call must succeed.
    QCOMPARE(ok, error.isEmpty());
    if (!ok) {
        QVERIFY2(why.contains(error), qPrintable(why));
        // A refusal must leave the rows as they were. With "nta" and "NTA" the first code is good
        // by itself, yet its row may not remain.
        QCOMPARE(rows.size(), listed.size());
        return;
    }
    QStringList got;
    for (const installdata::VariableRow &row : rows)
        got << row.name + u' ' + row.format;
    QCOMPARE(got, expected);
}

// A bad list fails the build of the file: exit 1, the line named, no file.
void TestVariables::makedbRefusesBadListAndLeavesNoFile()
{
    testsupport::ScratchFolders scratch;
    const QString list = scratch.root() + QStringLiteral("/variables.txt");
    {
        // The inner block closes the file, so its text is written out before the tool reads it.
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first line is valid, so the failure has to come from the second.
        f.write("@a@ M halvex\n@b@ Z halvex\n");
    }
    const QString output = scratch.root() + QStringLiteral("/v2008.xel");
    QProcess p;
    // The real schema is used, so the script runs before the list is read and the refusal comes
    // when tables have already been made.
    p.start(buildDir() + QStringLiteral("/installdata/vennick-makedb"),
            { output, buildDir() + QStringLiteral("/installdata/schema/v2008.sql"),
              QStringLiteral("--variables"), list, QStringLiteral("halvex") });
    QVERIFY(p.waitForFinished(30000));
    // Exit code 2 would mean wrong arguments; 1 shows that the tool got as far as making the
    // database.
    QCOMPARE(p.exitCode(), 1);
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    // Searched for inside the output, because the tool puts its own name and the file paths before
    // the parser's message.
    QVERIFY2(errors.contains(QStringLiteral("line 2: unknown format code Z")), qPrintable(errors));
    // The tool works on a file with ".new" added to the name and renames it only after success, so
    // the target name must not appear.
    QVERIFY(!QFile::exists(output));
}

VENNICK_TEST_MAIN(TestVariables)
#include "tst_variables.moc"
