// The Spanish of halvex's report content passes the spelling checker: the
// plain text of every report block, of the contents lines, of the help rows
// and of the data-check codes, with the words of ortografia.txt allowed
// (acronyms, accounting terms, the words of placeholders).
#include "common/procesos.h"
#include "common/tests/support/testenvironment.h"
#include "installdata/tests/builtfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextDocumentFragment>
#include <QtTest>

namespace {

QString installation()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
}

QString sourceFile(const QString &relative)
{
    return qEnvironmentVariable("VENNICK_SOURCE_DIR") + u'/' + relative;
}

struct Text
{
    QString where;
    QString plain;
};

// A block's words: the markup and the merge's tokens ("@name@", "#n+1#",
// "#c2#") go, entities are decoded by the document's own reader.
QString plainText(const QString &html)
{
    static const QRegularExpression tokens(QStringLiteral("@[^@\\s<>]*@|#[^#\\s<>]*#"));
    // the statements' numbering ("B)", "b)") and their sums ("(A + B + C)")
    static const QRegularExpression numeracion(QStringLiteral("\\b[A-Za-z]\\)|\\([A-Z]( \\+ [A-Z])+\\)"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString text = html;
    text.replace(tokens, QStringLiteral(" "));
    return QTextDocumentFragment::fromHtml(text).toPlainText().replace(numeracion, QStringLiteral(" "));
}

QStringList allowedWords()
{
    QFile f(sourceFile(QStringLiteral("installdata/tests/ortografia.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString word = line.trimmed();
        if (!word.isEmpty() && !word.startsWith(u'#'))
            words << word;
    }
    return words;
}

// The text columns of a built file's table, one text a row; a file that
// cannot be read or a table without rows goes into *problems.
void addRows(QList<Text> *texts, QStringList *problems, const QString &file, const QString &sql,
             const QString &label)
{
    BuiltFile built(installation() + u'/' + file);
    if (!built.ok()) {
        problems->append(file + QStringLiteral(": not built"));
        return;
    }
    QSqlQuery q(built.db());
    if (!q.exec(sql)) {
        problems->append(sql + QStringLiteral(": ") + q.lastError().text());
        return;
    }
    int rows = 0;
    while (q.next()) {
        ++rows;
        for (int i = 1; i < q.record().count(); ++i)
            texts->append(Text { QStringLiteral("%1 %2 %3").arg(file, label, q.value(0).toString()),
                                 plainText(q.value(i).toString()) });
    }
    if (rows == 0)
        problems->append(file + u' ' + label + QStringLiteral(": no rows"));
}

QList<Text> contentTexts(QStringList *problems)
{
    QList<Text> texts;
    QDirIterator blocks(sourceFile(QStringLiteral("installdata/content/halvex/informe/bloques")),
                        { QStringLiteral("*.html") }, QDir::Files);
    while (blocks.hasNext()) {
        QFile f(blocks.next());
        if (f.open(QIODevice::ReadOnly))
            texts.append(
                Text { QFileInfo(f.fileName()).fileName(), plainText(QString::fromUtf8(f.readAll())) });
    }
    addRows(&texts, problems, QStringLiteral("datos/halvexvista"),
            QStringLiteral("SELECT idtoc, texto, textotoc FROM toc"), QStringLiteral("toc"));
    addRows(&texts, problems, QStringLiteral("datoslocales/halvex/h2008"),
            QStringLiteral("SELECT nombreformulario || ' ' || idayuda, texto, descripcion FROM ayuda"),
            QStringLiteral("ayuda"));
    addRows(&texts, problems, QStringLiteral("datoslocales/halvex/v2008.xel"),
            QStringLiteral("SELECT idtipoerror, descripcion, ayuda FROM tipoerrores"),
            QStringLiteral("tipoerrores"));
    return texts;
}

} // namespace

class TestOrtografia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainTextDropsMarkupAndTokens_data();
    void plainTextDropsMarkupAndTokens();
    void contentPassesTheSpellingChecker();
};

void TestOrtografia::plainTextDropsMarkupAndTokens_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");
    QTest::newRow("variable and year column")
        << QStringLiteral("<td align=\"right\">@INCN@#n+1#</td>") << QString();
    QTest::newRow("prose with unit") << QStringLiteral("<p>aumenta hasta @BAII_ANO1@ €.</p>")
                                     << QStringLiteral("aumenta hasta €.");
    QTest::newRow("names with percent and plus signs")
        << QStringLiteral("<p>entre @%var_min_Q_incn_n+1@ % y @1-%ponderacion_ano1@ %</p>")
        << QStringLiteral("entre % y %");
    QTest::newRow("zero-row marker") << QStringLiteral("<p>#c1@5#Fondo de comercio</p>")
                                     << QStringLiteral("Fondo de comercio");
    QTest::newRow("entities") << QStringLiteral("<p>I+D&nbsp;&amp;&nbsp;inversión</p>")
                              << QStringLiteral("I+D & inversión");
    QTest::newRow("numbering, sums and accented words before a bracket")
        << QStringLiteral("<p>b) Compras; TOTAL (A + B + C); la tesorería)</p>")
        << QStringLiteral("Compras; TOTAL ; la tesorería)");
}

void TestOrtografia::plainTextDropsMarkupAndTokens()
{
    QFETCH(QString, html);
    QFETCH(QString, plain);
    QCOMPARE(plainText(html).simplified(), plain);
}

void TestOrtografia::contentPassesTheSpellingChecker()
{
    if (common::ToolRun::findProgram(QStringLiteral("hunspell")).isEmpty()) {
        if (testsupport::runningInCi())
            QFAIL("hunspell is not installed (scripts/bootstrap installs hunspell and hunspell-es)");
        QSKIP("hunspell is not installed (scripts/bootstrap installs hunspell and hunspell-es)");
    }
    QStringList problems;
    const QList<Text> texts = contentTexts(&problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    QVERIFY(!texts.isEmpty());

    testsupport::ScratchFolders scratch;
    const QString input = scratch.root() + QStringLiteral("/textos.txt");
    {
        QFile f(input);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (const Text &t : texts)
            f.write((t.plain + u'\n').toUtf8());
    }
    common::ToolRun run(QStringLiteral("hunspell"),
                        { QStringLiteral("-d"), QStringLiteral("es_ES"), QStringLiteral("-i"),
                          QStringLiteral("utf-8"), QStringLiteral("-l"), input });
    run.setTimeLimit(120000);
    QVERIFY2(run.run() == common::ToolRun::Outcome::Finished, qPrintable(run.errorText()));
    const QString errors = QString::fromUtf8(run.errorOutput());
    if (errors.contains(QStringLiteral("Can't open affix or dictionary"))) {
        if (testsupport::runningInCi())
            QFAIL("hunspell has no es_ES dictionary (scripts/bootstrap installs hunspell-es)");
        QSKIP("hunspell has no es_ES dictionary (scripts/bootstrap installs hunspell-es)");
    }
    QVERIFY2(run.exitCode() == 0, qPrintable(errors));

    const QStringList allowList = allowedWords();
    QVERIFY2(!allowList.isEmpty(), "installdata/tests/ortografia.txt is missing or empty");
    const QSet<QString> allowed(allowList.cbegin(), allowList.cend());
    QStringList unknown;
    for (const QString &word : QString::fromUtf8(run.output()).split(u'\n', Qt::SkipEmptyParts)) {
        if (!allowed.contains(word) && !unknown.contains(word))
            unknown << word;
    }
    QStringList report;
    for (const QString &word : std::as_const(unknown)) {
        const QRegularExpression whole(
            QStringLiteral("(?<!\\w)%1(?!\\w)").arg(QRegularExpression::escape(word)),
            QRegularExpression::UseUnicodePropertiesOption);
        QStringList where;
        for (const Text &t : texts) {
            if (t.plain.contains(whole) && where.size() < 3)
                where << t.where;
        }
        // the checker cuts words at characters of its own ("g" of "g0_m002")
        for (const Text &t : texts) {
            if (where.isEmpty() && t.plain.contains(word))
                where << t.where;
        }
        report << QStringLiteral("%1 (%2)").arg(word, where.join(QStringLiteral(", ")));
    }
    qInfo("%lld texts checked", static_cast<long long>(texts.size()));
    QVERIFY2(report.isEmpty(),
             qPrintable(QStringLiteral(
                            "%1 words unknown to the checker and not in installdata/tests/ortografia.txt:\n")
                            .arg(report.size())
                        + report.join(u'\n')));
}

VENNICK_TEST_MAIN_OF(QGuiApplication, TestOrtografia)
#include "tst_ortografia.moc"
