// The Spanish of the report content of halvex, quintara and merovane and of the
// windows and charts passes the spelling checker: the plain text of every
// report block, of the blocks' rules, of the contents lines, of the help
// rows, of the web help's pages, of the data-check codes and of the
// catalogues of quintara and merovane, and the user texts of the window and
// chart sources, with the words of ortografia.txt allowed (acronyms,
// accounting terms, names of products and fonts). The window texts also carry no doubled blank and no
// English word.
#include "common/procesos.h"
#include "common/tests/support/testenvironment.h"
#include "installdata/tests/builtfile.h"
#include "installdata/tests/textosfuente.h"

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

// With the variable unset the result is the absolute path "/installation", as nothing here tests
// for an empty build folder.
QString installation()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
}

// Takes a path relative to the source tree, without a leading slash, since the separator is added
// here.
QString sourceFile(const QString &relative)
{
    return qEnvironmentVariable("VENNICK_SOURCE_DIR") + u'/' + relative;
}

// The checker gives back bare words, without the line they stood on, so each text keeps its origin
// beside it and a word is traced back by searching the plain texts again.
struct Text
{
    QString where;
    QString plain;
};

// A block's words: the markup and the merge's tokens ("@name@", "#n+1#",
// "#c2#", and the table templates' names with blanks, "@bi_Material de
// Oficina@") go, entities are decoded by the document's own reader.
QString plainText(const QString &html)
{
    // A blank may stand between two words of a name but not before the closing "@", so " € y del
    // @" cannot end a token. Leaving out "<" and ">" keeps a token from running across a tag.
    static const QRegularExpression tokens(QStringLiteral("@[^@\\s<>]*(?: [^@\\s<>]+)*@|#[^#\\s<>]*#"));
    // the statements' numbering ("B)", "b)") and their sums ("(A + B + C)")
    static const QRegularExpression numeracion(QStringLiteral("\\b[A-Za-z]\\)|\\([A-Z]( \\+ [A-Z])+\\)"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString text = html;
    // A blank takes the token's place, so that the words on both sides of it do not grow together
    // into one the checker would not know. Callers that compare the result simplify it first.
    text.replace(tokens, QStringLiteral(" "));
    // The numbering is sought after the entities are decoded. With Unicode properties "í" counts
    // as a letter, so there is no word boundary before the last "a" of "tesorería)" and the word
    // stays whole, while "b) Compras" loses its "b)". In "(A + B + C)" the match that begins at
    // the bracket comes before the one at "C)", so the whole sum goes.
    return QTextDocumentFragment::fromHtml(text).toPlainText().replace(numeracion, QStringLiteral(" "));
}

// The entries of ortografia.txt: words, or with a prefix (a quote) whole
// literals of the window sources that no one reads, given between quotes.
QStringList allowedWords(const QString &prefix = QString())
{
    // A file that does not open gives an empty list, the same as one without entries. Checker::run
    // takes that as a failure.
    QFile f(sourceFile(QStringLiteral("installdata/tests/ortografia.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        // The first character is looked at before trimming, here and below, so "#" marks a comment
        // and a quote marks a literal only in the first column.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // The two kinds of entry stay apart: without a prefix the quoted lines are left out, with
        // one only they are taken. The prefix is cut off at both ends, so "Context Menu" between
        // quotes gives the text without them, and blanks just inside the quotes are kept because
        // the trimming comes first.
        if (prefix.isEmpty() && !line.startsWith(u'"'))
            words << line.trimmed();
        else if (!prefix.isEmpty() && line.startsWith(prefix) && line.trimmed().endsWith(prefix))
            words << line.trimmed().mid(prefix.size()).chopped(prefix.size());
    }
    return words;
}

// The folders whose sources hold the windows' and charts' texts (and the
// valuation charts' masks).
const QStringList WindowFolders {
    QStringLiteral("common/widgets"),
    QStringLiteral("data/widgets"),
    QStringLiteral("loans/widgets"),
    QStringLiteral("charts"),
    QStringLiteral("charts/widgets"),
    QStringLiteral("report/ribbon"),
    QStringLiteral("report/widgets"),
    QStringLiteral("workspace/widgets"),
    QStringLiteral("shell/widgets"),
    QStringLiteral("strategic/ui/widgets"),
    QStringLiteral("strategic/report/widgets"),
    QStringLiteral("valuation/ui/widgets"),
    QStringLiteral("valuation/ui/pictures"),
};

// The lookarounds ask only that no letter, digit or underscore touches the word, so a word made of
// signs can match too, which \b would not allow. "año" is not found in "tamaño", where an "m"
// stands before it. The Unicode option makes "ñ" and accented letters count as letters; otherwise
// "a" would be found at the start of "año".
QRegularExpression wholeWord(const QString &word)
{
    return QRegularExpression(QStringLiteral("(?<!\\w)%1(?!\\w)").arg(QRegularExpression::escape(word)),
                              QRegularExpression::UseUnicodePropertiesOption);
}

// One run of hunspell (es_ES) over texts, one a line: the words it does not
// know and ortografia.txt does not allow, or why it could not run.
struct Checker
{
    QString missing; // hunspell or its dictionary is not installed
    // Set when the checker is there but the run went wrong. It fails the test everywhere, whereas
    // missing may only skip it.
    QString failure;
    // Each word once, in the order hunspell first reports it. It means something only when missing
    // and failure are both empty.
    QStringList unknown;

    // Stops at the first obstacle and leaves its reason in missing or failure. The fields are not
    // cleared at the start, so each run needs a Checker of its own.
    void run(const QStringList &lines)
    {
        if (common::ToolRun::findProgram(QStringLiteral("hunspell")).isEmpty()) {
            missing = QStringLiteral(
                "hunspell is not installed (scripts/bootstrap installs hunspell and hunspell-es)");
            return;
        }
        const QStringList allowList = allowedWords();
        // Going on without the list would report every accounting term and acronym as a spelling
        // mistake and hide the real cause.
        if (allowList.isEmpty()) {
            failure = QStringLiteral("installdata/tests/ortografia.txt is missing or empty");
            return;
        }
        testsupport::ScratchFolders scratch;
        const QString input = scratch.root() + QStringLiteral("/textos.txt");
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly)) {
            failure = input + QStringLiteral(": ") + f.errorString();
            return;
        }
        // A line break inside a text becomes a blank, and the one added at the end keeps the last
        // word of a text apart from the first of the next. The bytes are UTF-8 to agree with the
        // "-i utf-8" given to hunspell.
        for (const QString &line : lines)
            f.write((QString(line).replace(u'\n', u' ') + u'\n').toUtf8());
        // Closing writes out what QFile still holds in its buffer. Hunspell, a process of its own,
        // would otherwise read a file cut short.
        f.close();
        // With -l hunspell asks nothing and prints just the words it does not know, one a line,
        // repeated as often as they occur.
        common::ToolRun run(QStringLiteral("hunspell"),
                            { QStringLiteral("-d"), QStringLiteral("es_ES"), QStringLiteral("-i"),
                              QStringLiteral("utf-8"), QStringLiteral("-l"), input });
        run.setTimeLimit(120000);
        if (run.run() != common::ToolRun::Outcome::Finished) {
            failure = run.errorText();
            return;
        }
        const QString errors = QString::fromUtf8(run.errorOutput());
        // Looked at before the exit code, so that a dictionary not installed counts as missing,
        // which may skip, and not as a failed run.
        if (errors.contains(QStringLiteral("Can't open affix or dictionary"))) {
            missing
                = QStringLiteral("hunspell has no es_ES dictionary (scripts/bootstrap installs hunspell-es)");
            return;
        }
        if (run.exitCode() != 0) {
            failure = errors;
            return;
        }
        // The comparison is exact, upper and lower case included: an entry "Word" does not allow
        // "word". A form the texts use in both ways needs two entries.
        const QSet<QString> allowed(allowList.cbegin(), allowList.cend());
        for (const QString &word : QString::fromUtf8(run.output()).split(u'\n', Qt::SkipEmptyParts)) {
            if (!allowed.contains(word) && !unknown.contains(word))
                unknown << word;
        }
    }
};

// Runs the checker; a missing checker fails under CI and skips elsewhere.
#define CHECK_SPELLING(checker, lines)                                                                       \
    do {                                                                                                     \
        (checker).run(lines);                                                                                \
        if (!(checker).missing.isEmpty()) {                                                                  \
            if (testsupport::runningInCi())                                                                  \
                QFAIL(qPrintable((checker).missing));                                                        \
            QSKIP(qPrintable((checker).missing));                                                            \
        }                                                                                                    \
        QVERIFY2((checker).failure.isEmpty(), qPrintable((checker).failure));                                \
    } while (false)

// The text columns of a built file's table, one text a row; a file that
// cannot be read or a table without rows goes into *problems.
void addRows(QList<Text> *texts, QStringList *problems, const QString &file, const QString &sql,
             const QString &label)
{
    // Opened anew for each call. The query below is declared later and so is destroyed first,
    // before the file it reads from.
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
    // Counted because a query that succeeds on an empty table would otherwise add nothing and let
    // the check pass with no text read.
    int rows = 0;
    while (q.next()) {
        ++rows;
        // Column 0 only names the row in the label, so the SQL must select the identifier first
        // and the texts after it. "SELECT idtoc, texto, textotoc" gives two texts a row, both
        // labelled like "datos/halvexvista toc 12". A null column gives an empty text. The three
        // values go into one arg call, so a "%" in one of them is not taken for a place to fill.
        for (int i = 1; i < q.record().count(); ++i)
            texts->append(Text { QStringLiteral("%1 %2 %3").arg(file, label, q.value(0).toString()),
                                 plainText(q.value(i).toString()) });
    }
    if (rows == 0)
        problems->append(file + u' ' + label + QStringLiteral(": no rows"));
}

// Blocks and help pages are read from the source tree, the rest from the built files through
// addRows. What is lacking is gathered in *problems while the reading goes on, so one run names
// every table it could not use.
QList<Text> contentTexts(QStringList *problems)
{
    QList<Text> texts;
    for (const char *program : { "halvex", "quintara", "merovane" }) {
        // Without the flag for subdirectories the iterator stays in the folder itself, so a block
        // placed one level deeper would not be read.
        QDirIterator blocks(
            sourceFile(QStringLiteral("installdata/content/%1/informe/bloques").arg(QLatin1String(program))),
            { QStringLiteral("*.html") }, QDir::Files);
        while (blocks.hasNext()) {
            QFile f(blocks.next());
            if (f.open(QIODevice::ReadOnly))
                texts.append(Text { QLatin1String(program) + u' ' + QFileInfo(f.fileName()).fileName(),
                                    plainText(QString::fromUtf8(f.readAll())) });
        }
    }
    // the web help's pages
    QDirIterator ayuda(sourceFile(QStringLiteral("installdata/ayuda")), { QStringLiteral("*.htm") },
                       QDir::Files);
    int paginas = 0;
    while (ayuda.hasNext()) {
        QFile f(ayuda.next());
        // The counter is raised first and so is at least 1: it does not alter the condition, and a
        // page that does not open is not counted.
        if (f.open(QIODevice::ReadOnly) && ++paginas)
            texts.append(Text { QStringLiteral("ayuda/") + QFileInfo(f.fileName()).fileName(),
                                plainText(QString::fromUtf8(f.readAll())) });
    }
    if (paginas == 0)
        problems->append(QStringLiteral("installdata/ayuda: no help pages"));
    for (const char *program : { "halvex", "quintara", "merovane" })
        addRows(&texts, problems, QStringLiteral("datos/%1vista").arg(QLatin1String(program)),
                QStringLiteral("SELECT idtoc, texto, textotoc FROM toc"), QStringLiteral("toc"));
    for (const char *program : { "halvex", "quintara", "merovane" }) {
        const QString p = QLatin1String(program);
        // the rule of each block, which the template book prints before it
        addRows(&texts, problems, QStringLiteral("datos/%1vista").arg(p),
                QStringLiteral("SELECT idcuerpoanalisis, condiciones FROM cuerpoanalisis"),
                QStringLiteral("condiciones"));
        // addRows takes the label from one column, so the form and the help number are joined in
        // SQL to tell one help row from another.
        addRows(&texts, problems, QStringLiteral("datoslocales/%1/h2008").arg(p),
                QStringLiteral("SELECT nombreformulario || ' ' || idayuda, texto, descripcion FROM ayuda"),
                QStringLiteral("ayuda"));
        addRows(&texts, problems, QStringLiteral("datoslocales/%1/v2008.xel").arg(p),
                QStringLiteral("SELECT idtipoerror, descripcion, ayuda FROM tipoerrores"),
                QStringLiteral("tipoerrores"));
    }
    // the catalogues: the analyses and the groups the report definition lists
    for (const char *program : { "quintara", "merovane" }) {
        // Only two programs are listed in this loop: halvex's a2008.xel is not read here.
        const QString a2008 = QStringLiteral("datoslocales/%1/a2008.xel").arg(QLatin1String(program));
        addRows(&texts, problems, a2008, QStringLiteral("SELECT idanalisis, nombre FROM analisis"),
                QStringLiteral("analisis"));
        addRows(&texts, problems, a2008,
                QStringLiteral("SELECT idgrupoanalisis, nombregrupo, observacion FROM grupoanalisis"),
                QStringLiteral("grupoanalisis"));
    }
    return texts;
}

} // namespace

// Two kinds of test. The table-driven ones feed short strings to plainText and to the textosfuente
// functions and need neither hunspell nor a build. The two whose names end in
// PassTheSpellingChecker or PassesTheSpellingChecker read the real texts and rely on those same
// functions, so when both kinds fail, start with the short ones. Qt Test pairs each slot with the
// _data slot of its name and runs it once for each row.
class TestOrtografia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainTextDropsMarkupAndTokens_data();
    void plainTextDropsMarkupAndTokens();
    void contentPassesTheSpellingChecker();
    void sourceUserTexts_data();
    void sourceUserTexts();
    void messagesEndAsSentences_data();
    void messagesEndAsSentences();
    void sourceLiteralLines();
    void wordsAndFormFindings_data();
    void wordsAndFormFindings();
    void windowTextsPassTheSpellingChecker();
};

void TestOrtografia::plainTextDropsMarkupAndTokens_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");
    QTest::newRow("variable and year column")
        << QStringLiteral("<td align=\"right\">@INCN@#n+1#</td>") << QString();
    QTest::newRow("prose with unit") << QStringLiteral("<p>aumenta hasta @BAII_ANO1@ €.</p>")
                                     << QStringLiteral("aumenta hasta €.");
    // The percent signs inside the names go with them, while those outside, which belong to the
    // prose, stay: "@1-%ponderacion_ano1@ %" leaves "%".
    QTest::newRow("names with percent and plus signs")
        << QStringLiteral("<p>entre @%var_min_Q_incn_n+1@ % y @1-%ponderacion_ano1@ %</p>")
        << QStringLiteral("entre % y %");
    QTest::newRow("table placeholders with blanks")
        << QStringLiteral("<td>@perioricidad_Material de Oficina@</td><td>@bi_Material de Oficina@ €</td>")
        << QStringLiteral("€");
    // The signs pair from the left: "@NPCIII2@", "#n#", "@NPCIII5@" and "#n#" go one by one, and
    // "€ y del" between them is kept.
    QTest::newRow("words between two names stay")
        << QStringLiteral("<p>del @NPCIII2@#n# € y del @NPCIII5@#n# €</p>")
        << QStringLiteral("del € y del €");
    // The "@" lies inside a "#" token. The search meets "#" first and that form allows an "@", so
    // "#c1@5#" goes whole and the caption after it is kept.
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
    // Each token taken out leaves a blank, so the expected texts are written with single blanks
    // and compared after simplified().
    QCOMPARE(plainText(html).simplified(), plain);
}

void TestOrtografia::contentPassesTheSpellingChecker()
{
    QStringList problems;
    const QList<Text> texts = contentTexts(&problems);
    // Checked before any spelling, since a file not built would only make the list shorter and the
    // test would pass on what is left.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    QVERIFY(!texts.isEmpty());
    QStringList lines;
    for (const Text &t : texts)
        lines << t.plain;
    Checker checker;
    // A macro because QFAIL, QSKIP and QVERIFY2 return from the function they stand in; inside a
    // helper they would leave only the helper. Past this line checker.unknown holds the result of
    // a finished run.
    CHECK_SPELLING(checker, lines);

    QStringList report;
    for (const QString &word : std::as_const(checker.unknown)) {
        const QRegularExpression whole = wholeWord(word);
        QStringList where;
        for (const Text &t : texts) {
            // Three places are enough to find a word that may stand in hundreds of rows.
            if (t.plain.contains(whole) && where.size() < 3)
                where << t.where;
        }
        // the checker cuts words at characters of its own ("g" of "g0_m002")
        for (const Text &t : texts) {
            // Runs only for a word with no whole match, as "g" before the "0" of "g0_m002", and
            // stops adding once one place is noted.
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

// Each row is a piece of C++ source held in a string, with the texts expected from it in the order
// they stand there.
void TestOrtografia::sourceUserTexts_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("caption kept, object name and key skipped")
        << QStringLiteral("b->setText(QStringLiteral(\"&Guardar\"));\n"
                          "b->setObjectName(QStringLiteral(\"Guardar informe\"));\n"
                          "r.value(QStringLiteral(\"idempresa\"));")
        << QStringList { QStringLiteral("&Guardar") };
    // The escapes are written twice: \\\" here is \" in the source under test and a plain quote in
    // the text expected. The two literals on separate lines must come out as one.
    QTest::newRow("adjacent literals joined across lines, escapes decoded")
        << QStringLiteral("msgBox(QStringLiteral(\"No se puede \"\n   \"abrir \\\"%1\\\".\\n\").arg(f));")
        << QStringList { QStringLiteral("No se puede abrir \"%1\".\n") };
    QTest::newRow("table rows: captions and help kept, file names skipped")
        << QStringLiteral("const Boton b[] = {\n { 3601, \"Word\", \"word.png\", \"Abre el informe.\" },\n};")
        << QStringList { QStringLiteral("Word"), QStringLiteral("Abre el informe.") };
    QTest::newRow("identifiers, paths, SQL, style sheets and formats skipped")
        << QStringLiteral("f(\"GenerarAnalisis\", \"\\\\xel\\\\res\\\\a.png\", \"dd/mm/yyyy\");\n"
                          "q.prepare(\"select texto from ayuda where id = ?\");\n"
                          "w(\"QLabel { color: red; }\", \"##0.00 %;;Null\", \"background:%1;\");")
        << QStringList {};
    // The apostrophe in 1'000 must not open a character literal, nor the quote in '"' a string.
    // Either slip would turn the code after it into text.
    QTest::newRow("comments and preprocessor lines hold no text")
        << QStringLiteral("#include \"uno dos.h\"\n#define T \\\n  \"Texto tres\"\n"
                          "// \"Texto uno\"\n/* \"Texto dos\" */ int k = 1'000; char c = '\"';")
        << QStringList {};
    QTest::newRow("log lines, drawing record and bar names skipped")
        << QStringLiteral("qCWarning(lc) << QStringLiteral(\"Fallo al leer\");\n"
                          "note(dataSetLine(QStringLiteral(\"dataset %1\").arg(i), s, 2));\n"
                          "kit.addContextMenu(400, QStringLiteral(\"Context Menu\"));")
        << QStringList {};
    // The literal is skipped on either side of the operator, while the argument of the call that
    // depends on the comparison is kept.
    QTest::newRow("compared operands skipped")
        << QStringLiteral("if (tag == QStringLiteral(\"Cancel\") || v != u\"Nulo total\") return;\n"
                          "if (QLatin1String(\"Table is up\") == valor) x(QStringLiteral(\"Texto visto\"));")
        << QStringList { QStringLiteral("Texto visto") };
    QTest::newRow("raw and prefixed literals")
        << QStringLiteral("setText(u\"Año base\"_s); setToolTip(R\"(Texto \"crudo\")\");")
        << QStringList { QStringLiteral("Año base"), QStringLiteral("Texto \"crudo\"") };
    // The nearest call decides: the text stands inside setProperty's brackets too, but it is
    // msgBox that shows it.
    QTest::newRow("a lambda's texts belong to the calls inside it")
        << QStringLiteral("setProperty(\"x\", [] { msgBox(QStringLiteral(\"Hecho.\")); });")
        << QStringList { QStringLiteral("Hecho.") };
}

void TestOrtografia::sourceUserTexts()
{
    QFETCH(QString, source);
    QFETCH(QStringList, texts);
    QStringList kept;
    for (const textosfuente::Literal &l : textosfuente::literalsOf(source)) {
        if (textosfuente::isUserText(l))
            kept << l.text;
    }
    QCOMPARE(kept, texts);
}

// Only a message whose end can be seen in the literal may lack its stop. One continued with "+",
// filled in through arg or given as the title is expected to give false.
void TestOrtografia::messagesEndAsSentences_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("lacks");
    QTest::newRow("whole, no stop") << QStringLiteral(
        "msgBox(QStringLiteral(\"Debe elegir uno\"), vbInformation);")
                                    << true;
    QTest::newRow("whole, stop") << QStringLiteral("common::msgBox(QStringLiteral(\"Hecho.\"));") << false;
    QTest::newRow("whole, question") << QStringLiteral("msgBox(u\"¿Desea salir?\"_s, vbYesNo);") << false;
    QTest::newRow("joined pieces") << QStringLiteral("msgBox(QStringLiteral(\"Uno \"\n \"dos\"), 0);")
                                   << true;
    QTest::newRow("built with a name")
        << QStringLiteral("msgBox(QStringLiteral(\"No se abre \") + f);") << false;
    QTest::newRow("filled in") << QStringLiteral("msgBox(QStringLiteral(\"No se abre %1\").arg(f));")
                               << false;
    QTest::newRow("the title") << QStringLiteral("msgBox(t, vbOKOnly, QStringLiteral(\"Aviso\"));") << false;
}

void TestOrtografia::messagesEndAsSentences()
{
    QFETCH(QString, source);
    QFETCH(bool, lacks);
    const QList<textosfuente::Literal> literals = textosfuente::literalsOf(source);
    // Also guards first(), which needs a list that is not empty: QCOMPARE leaves the function when
    // the sizes differ. Joined pieces count as one literal here.
    QCOMPARE(literals.size(), 1);
    QCOMPARE(textosfuente::lacksFullStop(literals.first()), lacks);
}

void TestOrtografia::sourceLiteralLines()
{
    const QList<textosfuente::Literal> literals = textosfuente::literalsOf(QStringLiteral(
        "/* uno\n dos */\nf(\"Primero\"\n  \"sigue\");\n\n// \"x\"\ng(R\"(a\nb)\", \"Tercero\");"));
    QCOMPARE(literals.size(), 3);
    QCOMPARE(literals[0].line, 3);
    QCOMPARE(literals[0].text, QStringLiteral("Primerosigue"));
    QCOMPARE(literals[1].line, 7);
    QCOMPARE(literals[2].line, 8);
}

void TestOrtografia::wordsAndFormFindings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QStringList>("findings");
    QTest::newRow("placeholders and chart fields")
        << QStringLiteral("{={value}} % de %1 en %L2") << QStringLiteral("% de en") << QStringList {};
    QTest::newRow("file-dialog patterns")
        << QStringLiteral("Documento de Word (*.doc)|*.doc|Página web (*.htm, *.html)|*.htm;*.html")
        << QStringLiteral("Documento de Word Página web") << QStringList {};
    // An "&" directly before a letter marks the key and goes; one with blanks around it is a real
    // sign and stays.
    QTest::newRow("markup, entities and accelerators")
        << QStringLiteral("<b>&Nota</b>&nbsp;final & más") << QStringLiteral("Nota final & más")
        << QStringList {};
    QTest::newRow("identifiers a message names") << QStringLiteral("Error en GenerarAnalisis: Form_Load")
                                                 << QStringLiteral("Error en :") << QStringList {};
    // The words are compared simplified, so the doubled blank shows only in the findings.
    QTest::newRow("doubled blank") << QStringLiteral("Titular o  Empresa")
                                   << QStringLiteral("Titular o Empresa")
                                   << QStringList { QStringLiteral("double blank") };
    QTest::newRow("blanks at the ends join other texts")
        << QStringLiteral("  de  ") << QStringLiteral("de") << QStringList {};
    // The mark must go before the English words are looked for, or "Cu&t" would not be seen as
    // "Cut".
    QTest::newRow("English behind an accelerator") << QStringLiteral("Cu&t") << QStringLiteral("Cut")
                                                   << QStringList { QStringLiteral("English \"Cut\"") };
    QTest::newRow("English the Spanish dictionary knows")
        << QStringLiteral("Zoom In y &Paste") << QStringLiteral("Zoom In y Paste")
        << QStringList { QStringLiteral("English \"Paste\""), QStringLiteral("English \"Zoom In\"") };
    QTest::newRow("a Spanish word is not its English part")
        << QStringLiteral("Copyright, Textos y Fontanería")
        << QStringLiteral("Copyright, Textos y Fontanería") << QStringList {};
}

void TestOrtografia::wordsAndFormFindings()
{
    QFETCH(QString, text);
    QFETCH(QString, words);
    QFETCH(QStringList, findings);
    QCOMPARE(textosfuente::wordsOf(text).simplified(), words);
    QStringList found = textosfuente::formFindings(text);
    // Both lists are sorted because only which findings there are matters, not the order
    // formFindings gives them in.
    found.sort();
    findings.sort();
    QCOMPARE(found, findings);
}

void TestOrtografia::windowTextsPassTheSpellingChecker()
{
    // The checker reads words, but the report quotes text, so that the reader can search the
    // source for the literal as it is written there.
    struct Found
    {
        QString where;
        QString text;
        QString words;
    };
    QList<Found> texts;
    QStringList report;
    // These entries match the whole decoded text of a literal and exempt it from the form checks
    // as well as from the spelling.
    const QStringList allowedLiterals = allowedWords(QStringLiteral("\""));
    for (const QString &folder : WindowFolders) {
        // Subfolders are not entered, which is why WindowFolders names "charts" and
        // "charts/widgets" separately. A new folder of windows is checked only once it is added
        // there.
        QDirIterator files(sourceFile(folder), { QStringLiteral("*.cpp"), QStringLiteral("*.h") },
                           QDir::Files);
        // A folder renamed or emptied must fail here, or its texts would drop out of the check
        // unnoticed.
        QVERIFY2(files.hasNext(), qPrintable(folder + QStringLiteral(": no sources")));
        while (files.hasNext()) {
            QFile f(files.next());
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
            const QString file = folder + u'/' + QFileInfo(f.fileName()).fileName();
            for (const textosfuente::Literal &l : textosfuente::literalsOf(QString::fromUtf8(f.readAll()))) {
                if (!textosfuente::isUserText(l) || allowedLiterals.contains(l.text))
                    continue;
                const QString where = QStringLiteral("%1:%2").arg(file).arg(l.line);
                QStringList findings = textosfuente::formFindings(l.text);
                if (textosfuente::lacksFullStop(l))
                    findings << QStringLiteral("message without a full stop");
                // Many of these texts hold "%1" themselves. One arg call with all three values
                // fills the places in a single pass and leaves such marks as they are.
                for (const QString &finding : std::as_const(findings))
                    report << QStringLiteral("%1: %2 in \"%3\"").arg(where, finding, l.text.simplified());
                texts.append(Found { where, l.text, textosfuente::wordsOf(l.text) });
            }
        }
    }
    QVERIFY(!texts.isEmpty());
    QStringList lines;
    for (const Found &t : std::as_const(texts))
        lines << t.words;
    Checker checker;
    CHECK_SPELLING(checker, lines);

    // Every text that holds the word is reported, with no limit as in the content test, because
    // each one is a place to mend.
    for (const QString &word : std::as_const(checker.unknown)) {
        const QRegularExpression whole = wholeWord(word);
        bool found = false;
        for (const Found &t : std::as_const(texts)) {
            if (t.words.contains(whole)) {
                report << QStringLiteral("%1: unknown word \"%2\" in \"%3\"")
                              .arg(t.where, word, t.text.simplified());
                found = true;
            }
        }
        // the checker cuts words at characters of its own ("º" of "Nº")
        for (const Found &t : std::as_const(texts)) {
            // Once one text is noted, found stops the rest, so a cut word such as "º" is listed at
            // one place only.
            if (!found && t.words.contains(word)) {
                report << QStringLiteral("%1: unknown word \"%2\" in \"%3\"")
                              .arg(t.where, word, t.text.simplified());
                found = true;
            }
        }
        // A word that no text shows, even as a part, is still reported; dropping it would let the
        // test pass over something the checker objected to.
        if (!found)
            report << QStringLiteral("unknown word \"%1\"").arg(word);
    }
    report.sort();
    qInfo("%lld window texts checked", static_cast<long long>(texts.size()));
    // one line each: the test's own message is cut at a length
    for (const QString &line : std::as_const(report))
        qWarning("%s", qPrintable(line));
    QVERIFY2(
        report.isEmpty(),
        qPrintable(QStringLiteral("%1 findings in the window texts, listed above (mend the text, or allow a "
                                  "real term in installdata/tests/ortografia.txt)")
                       .arg(report.size())));
}

// An application with GUI support, as plainText reads its HTML through QTextDocumentFragment,
// which belongs to Qt's GUI module and works with fonts.
VENNICK_TEST_MAIN_OF(QGuiApplication, TestOrtografia)
#include "tst_ortografia.moc"
