/*
 * Finds the string literals in C++ source text and judges which of them a user reads. literalsOf()
 * scans the source once with a small hand-written lexer and gives each literal its text, its place
 * and the calls around it. isUserText() and lacksFullStop() then decide from that record alone,
 * without the source. wordsOf() strips a text down to its words, and formFindings() uses it to
 * report English words left in a text, along with double blanks.
 */
#include "installdata/tests/textosfuente.h"

#include <QRegularExpression>
#include <QSet>

namespace textosfuente {

namespace {

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Calls that only wrap or fill in a text: the literal belongs to the call
// around them.
const QSet<QString> &wrappers()
{
    // literalsOf() leaves these names out of a literal's calls. The first entry stands for a
    // bracket with no name right before it, as in "(a + b)".
    static const QSet<QString> set {
        QString(),
        QStringLiteral("QStringLiteral"),
        QStringLiteral("QLatin1String"),
        QStringLiteral("QLatin1StringView"),
        QStringLiteral("QString"),
        QStringLiteral("QStringView"),
        QStringLiteral("QByteArrayLiteral"),
        QStringLiteral("fromUtf8"),
        QStringLiteral("fromLatin1"),
        QStringLiteral("toString"),
        QStringLiteral("tr"),
        QStringLiteral("arg"),
    };
    return set;
}

// Calls whose texts no user reads.
const QSet<QString> &hiddenCalls()
{
    // One of these anywhere among a literal's calls is enough for isUserText() to reject it.
    // literalsOf() also uses the set to recognise streamed statements such as those of the log.
    static const QSet<QString> set {
        // names and looks of widgets
        QStringLiteral("setObjectName"),
        QStringLiteral("findChild"),
        QStringLiteral("findChildren"),
        QStringLiteral("setProperty"),
        QStringLiteral("property"),
        QStringLiteral("setStyleSheet"),
        // the log
        QStringLiteral("qDebug"),
        QStringLiteral("qInfo"),
        QStringLiteral("qWarning"),
        QStringLiteral("qCritical"),
        QStringLiteral("qCDebug"),
        QStringLiteral("qCInfo"),
        QStringLiteral("qCWarning"),
        QStringLiteral("qCCritical"),
        QStringLiteral("Q_LOGGING_CATEGORY"),
        // the build-time picture generators' messages on the build's output
        QStringLiteral("fprintf"),
        // the chart's drawing record, read by its tests
        QStringLiteral("note"),
        QStringLiteral("dataSetLine"),
        QStringLiteral("drawValueLabel"),
        // image-map titles: only the forecast window's charts set them, kept
        // as given, and its viewer is never shown
        QStringLiteral("setImageMapTitle"),
        // command bars are found by name; the name is never shown
        QStringLiteral("CommandBar"),
        QStringLiteral("addPopupBar"),
        QStringLiteral("addRibbonBar"),
        QStringLiteral("addContextMenu"),
        QStringLiteral("addMiniBar"),
        // a ribbon control's key tip: letters to type, no word
        QStringLiteral("setKeyboardTip"),
        // patterns and comparisons
        QStringLiteral("QRegularExpression"),
        QStringLiteral("compare"),
        QStringLiteral("qstrcmp"),
        QStringLiteral("startsWith"),
        QStringLiteral("endsWith"),
    };
    return set;
}

// One escape sequence at s[i] (the backslash); returns the characters it
// stands for and moves i past it.
QString decodeEscape(const QString &s, qsizetype &i)
{
    // A backslash that ends the source has nothing to escape; i still moves on, so the caller's
    // loop ends.
    const qsizetype n = s.size();
    if (i + 1 >= n) {
        ++i;
        return QString();
    }
    const QChar c = s[i + 1];
    i += 2;
    switch (c.unicode()) {
    case 'n':
        return QStringLiteral("\n");
    case 't':
        return QStringLiteral("\t");
    case 'r':
        return QStringLiteral("\r");
    case 'a':
    case 'b':
    case 'f':
    case 'v':
        return QStringLiteral(" ");
    case 'x':
    case 'u':
    case 'U': {
        const qsizetype most = c == u'x' ? 8 : (c == u'u' ? 4 : 8);
        qsizetype j = i;
        while (j < n && j - i < most && QStringLiteral("0123456789abcdefABCDEF").contains(s[j]))
            ++j;
        const uint code = s.mid(i, j - i).toUInt(nullptr, 16);
        i = j;
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
    }
    default:
        if (c >= u'0' && c <= u'7') {
            // i is already past the first octal digit, hence the i - 1. Up to three digits count,
            // so "\101" gives 65, the letter A.
            qsizetype j = i - 1;
            while (j < n && j - (i - 1) < 3 && s[j] >= u'0' && s[j] <= u'7')
                ++j;
            const uint code = s.mid(i - 1, j - (i - 1)).toUInt(nullptr, 8);
            i = j;
            return QChar(static_cast<char16_t>(code));
        }
        return QString(c); // \" \' \\ \?
    }
}

} // namespace

// Walks the source token by token. Each branch of the loop leaves i on the next unread character
// and keeps line in step with the newlines it passes. What precedes a literal is remembered in the
// bracket stack, lastIdentifier and hiddenStream; what follows it is settled later, through
// comparedAt and the loop at the end.
QList<Literal> literalsOf(const QString &src)
{
    QList<Literal> out;
    QStringList stack; // per open bracket: the name before "(", or "{" for "{" and "["
    QString lastIdentifier;
    // Stays true across blanks, newlines and comments, so that the adjacent pieces of one C++
    // literal are joined.
    bool lastWasLiteral = false;
    // a streamed statement ("qCWarning(lc) << ...") whose call hides its texts
    QString hiddenStream;
    qsizetype hiddenStreamDepth = 0;
    int line = 1;
    bool lineStart = true;
    const qsizetype n = src.size();
    qsizetype i = 0;

    // Lists the calls around the current place from the inside out, up to the nearest "{" or "[".
    // For msgBox(tr("x")) that is just "msgBox", because tr is a wrapper. A literal in a lambda's
    // body does not get the call the lambda is passed to.
    auto callsHere = [&] {
        QStringList calls;
        if (!hiddenStream.isEmpty())
            calls << hiddenStream;
        for (qsizetype k = stack.size() - 1; k >= 0 && stack[k] != u'{'; --k) {
            if (!wrappers().contains(stack[k]))
                calls << stack[k];
        }
        return calls;
    };
    qsizetype comparedAt = -1; // the last literal, while a "==" after it would make it compared
    auto readLiteral = [&](bool raw, qsizetype start) {
        // i is at the opening quote (start: at its prefix)
        const int first = line;
        QString text;
        if (raw) {
            // The closing mark is built from the opening one: R"x(a"b)x" ends at )x" and its text
            // is a"b. Without a closing mark the text runs to the end of the source.
            const qsizetype open = src.indexOf(u'(', i);
            const QString delimiter = u')' + src.mid(i + 1, open - i - 1) + u'"';
            qsizetype close = src.indexOf(delimiter, open);
            if (close < 0)
                close = n;
            text = src.mid(open + 1, close - open - 1);
            // The main loop never sees the newlines inside a raw literal, so they are counted
            // here.
            line += int(text.count(u'\n'));
            i = qMin(n, close + delimiter.size());
        } else {
            ++i;
            while (i < n && src[i] != u'"' && src[i] != u'\n') {
                if (src[i] == u'\\')
                    text += decodeEscape(src, i);
                else
                    text += src[i++];
            }
            ++i;
        }
        // Left unread, the suffix would pass for an identifier and keep "a"_s "b"_s from being
        // joined.
        while (i < n && isIdentifierPart(src[i])) // user-defined suffix: _s, _L1
            ++i;
        // A further piece of the same literal: it adds its text and moves the end, while line,
        // calls and beginning stay those of the first piece.
        if (lastWasLiteral && !out.isEmpty()) {
            out.last().text += text;
            out.last().end = i;
        } else {
            // an operand of == or != is compared, never shown
            static const QRegularExpression comparedBefore(
                QStringLiteral("(==|!=)\\s*(\\w+\\s*\\(\\s*)?\\w{0,3}$"));
            // Looks back at most 40 characters, enough for name == QStringLiteral("x"), where one
            // call may stand between the operator and the literal. The mark "==" then takes the
            // place of the calls, and isUserText() rejects it.
            const bool compared
                = QStringView(src)
                      .mid(qMax<qsizetype>(0, start - 40), start - qMax<qsizetype>(0, start - 40))
                      .toString()
                      .contains(comparedBefore);
            out.append(Literal { first, text, compared ? QStringList { QStringLiteral("==") } : callsHere(),
                                 false, start, i });
            comparedAt = compared ? -1 : out.size() - 1;
        }
        lastWasLiteral = true;
    };

    while (i < n) {
        const QChar c = src[i];
        if (c == u'\n') {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Stops in front of the newline, so that the branch for newlines counts it.
        if (c == u'/' && i + 1 < n && src[i + 1] == u'/') {
            while (i < n && src[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && src[i + 1] == u'*') {
            qsizetype end = src.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            line += int(QStringView(src).mid(i, end - i).count(u'\n'));
            i = end;
            continue;
        }
        // Skipped whole, so the path of an #include or the texts in a #define are not collected. A
        // line ending in a backslash goes on into the next one.
        if (c == u'#' && lineStart) { // a preprocessor line and its continuations
            while (i < n && !(src[i] == u'\n' && src[i - 1] != u'\\')) {
                if (src[i] == u'\n')
                    ++line;
                ++i;
            }
            lastWasLiteral = false;
            continue;
        }
        lineStart = false;
        if (c == u'"') {
            readLiteral(false, i);
            continue;
        }
        // The literal comes first in the comparison. Closing brackets do not drop the candidate,
        // so both "x" == name and QStringLiteral("x") == name are caught, while a new token after
        // the literal ends the wait.
        if ((c == u'=' || c == u'!') && i + 1 < n && src[i + 1] == u'=' && comparedAt >= 0) {
            out[comparedAt].calls = QStringList { QStringLiteral("==") };
            comparedAt = -1;
        } else if (c != u')' && !lastWasLiteral) {
            comparedAt = -1;
        }
        if (isIdentifierStart(c)) {
            qsizetype j = i;
            while (j < n && isIdentifierPart(src[j]))
                ++j;
            const QString word = src.mid(i, j - i);
            static const QSet<QString> prefixes { QStringLiteral("u8"), QStringLiteral("u"),
                                                  QStringLiteral("U"),  QStringLiteral("L"),
                                                  QStringLiteral("R"),  QStringLiteral("u8R"),
                                                  QStringLiteral("uR"), QStringLiteral("UR"),
                                                  QStringLiteral("LR") };
            // The prefix has to be the whole word, so a longer name that merely ends in R does not
            // start a raw literal.
            if (j < n && src[j] == u'"' && prefixes.contains(word)) {
                const qsizetype start = i;
                i = j;
                readLiteral(word.endsWith(u'R'), start);
                continue;
            }
            // Passes over the prefix only; the next round reads the quoted character itself.
            if (j < n && src[j] == u'\'' && prefixes.contains(word)) {
                i = j; // a character literal with a prefix
                continue;
            }
            lastIdentifier = word;
            lastWasLiteral = false;
            i = j;
            continue;
        }
        lastWasLiteral = false;
        // Takes the separators along, since the quotes in 1'000'000 would otherwise be read as
        // character literals.
        if (c.isDigit()) { // a number, with its digit separators
            while (i < n && (isIdentifierPart(src[i]) || src[i] == u'\'' || src[i] == u'.'))
                ++i;
            lastIdentifier.clear();
            continue;
        }
        // Skipped so that characters such as '"' or '{' do not open a literal or a bracket. A
        // backslash takes the next character with it, which gets '\'' right.
        if (c == u'\'') {
            ++i;
            while (i < n && src[i] != u'\'' && src[i] != u'\n')
                i += src[i] == u'\\' ? 2 : 1;
            ++i;
            lastIdentifier.clear();
            continue;
        }
        if (c == u'(') {
            // The name is empty when another token stands between it and the bracket, because
            // punctuation clears lastIdentifier below.
            stack.append(lastIdentifier);
        } else if (c == u'{' || c == u'[') {
            stack.append(QStringLiteral("{"));
        } else if ((c == u')' || c == u'}' || c == u']') && !stack.isEmpty()) {
            const QString closed = stack.takeLast();
            // In qCWarning(lc) << "text"; the literal comes after the call's bracket has closed.
            // The name is therefore kept from that ")" on and callsHere() adds it to the literals
            // that follow.
            if (c == u')' && hiddenStream.isEmpty() && hiddenCalls().contains(closed)) {
                hiddenStream = closed;
                hiddenStreamDepth = stack.size();
            }
        }
        // The statement is over at a ";" on its own level, or when the bracket around it closes. A
        // ";" deeper inside, as in a lambda's body, does not end it.
        if (!hiddenStream.isEmpty()
            && (stack.size() < hiddenStreamDepth || (c == u';' && stack.size() == hiddenStreamDepth)))
            hiddenStream.clear();
        lastIdentifier.clear();
        ++i;
    }
    static const QRegularExpression messageBefore(
        QStringLiteral("\\bmsgBox\\s*\\(\\s*(\\w+\\s*\\(\\s*)?\\w{0,3}$"));
    // after the literal: the wrapper's ")" when it has one, then the end of msgBox's first argument
    static const QRegularExpression wrappedAfter(QStringLiteral("^\\s*\\)\\s*[,)]"));
    static const QRegularExpression bareAfter(QStringLiteral("^\\s*[,)]"));
    // Done after the scan because a literal's end is final only once its pieces are joined.
    // msgBox(tr("Listo"), x) holds a whole message; in msgBox(tr("Falta %1").arg(x)) a "." follows
    // the wrapper's bracket, so the text is only part of one.
    for (Literal &l : out) {
        const qsizetype from = qMax<qsizetype>(0, l.begin - 60);
        const QRegularExpressionMatch before = messageBefore.match(src.mid(from, l.begin - from));
        const bool wrapped = before.hasMatch() && !before.captured(1).isEmpty();
        l.wholeMessage = !l.calls.isEmpty() && l.calls.first() == u"msgBox" && before.hasMatch()
            && src.mid(l.end, 20).contains(wrapped ? wrappedAfter : bareAfter);
    }
    return out;
}

bool lacksFullStop(const Literal &literal)
{
    // Blanks after the closing mark are allowed. Texts that are only a part of a message are not
    // judged, as their end need not be the message's end.
    static const QRegularExpression ending(QStringLiteral("[.?!:…]\\s*$"));
    return literal.wholeMessage && !literal.text.contains(ending);
}

bool isUserText(const Literal &literal)
{
    // The whole chain of calls counts, not just the innermost one.
    for (const QString &call : literal.calls) {
        if (call == u"==" || hiddenCalls().contains(call))
            return false;
    }
    const QString &t = literal.text;
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    if (!t.contains(letter))
        return false;
    const QString trimmed = t.trimmed();
    // A text without inner blanks has to look like a caption: "valor" and "GenerarAnalisis" are
    // taken for keys, one for its small first letter, the other for the capital inside.
    if (!trimmed.contains(QRegularExpression(QStringLiteral("\\s")))) {
        // one token: a caption word ("&Pegar", "Cu&t", "E-mail", "Nº",
        // "Página:") or an acronym ("PDF"); anything else is a key
        static const QRegularExpression word(
            QStringLiteral("^[(¿¡]*&?(\\p{Lu}[\\p{Ll}\\p{Lo}&]*|\\p{Lu}[\\p{Lu}&]*)(-\\p{L}+)*[.:,;!?)…]*$"),
            QRegularExpression::UseUnicodePropertiesOption);
        return word.match(trimmed).hasMatch();
    }
    // A statement's verb counts in any case but only at the start; words such as FROM or SET count
    // anywhere, but only in capitals, so that ordinary sentences are not taken for SQL.
    static const QRegularExpression sql(QStringLiteral(
        "^\\s*(?i:select|insert|update|delete|create|drop|alter|pragma)\\s"
        "|\\b(FROM|WHERE|VALUES|ORDER BY|GROUP BY|JOIN|SET)\\b|\\b(?i:where|order by)\\s|=\\s*\\?"));
    static const QRegularExpression styleSheet(QStringLiteral("\\b[a-z-]+:\\s*[^;\\s]+;"));
    // "##0.00 %;;Null", "#,##0;-#,##0"
    static const QRegularExpression numberFormat(QStringLiteral("(?<![\\w.,])[#0][#0,.]*\\s*[%€]?\\s*;"));
    // A text with inner blanks is the user's unless it looks like SQL, a style rule such as
    // "color: red;" or a number format. The number pattern may not begin in the middle of a
    // number, so "100;" in a sentence does not match.
    return !t.contains(sql) && !t.contains(styleSheet) && !t.contains(numberFormat);
}

QString wordsOf(const QString &text)
{
    // Each match becomes a blank instead of vanishing, so that the words on either side of it do
    // not run together.
    static const QList<QRegularExpression> removed {
        QRegularExpression(QStringLiteral("%L?\\d+|%n")),
        QRegularExpression(QStringLiteral("<[^<>]*>")),
        QRegularExpression(QStringLiteral("&(#\\d+|\\w+);")),
        // file-dialog patterns: "(*.doc)", "|*.htm;*.html"
        QRegularExpression(QStringLiteral("\\(?\\*\\.[\\w*]*([;,]\\s*\\*\\.[\\w*]*)*\\)?|\\|")),
    };
    QString words = text;
    static const QRegularExpression field(QStringLiteral("\\{[^{}]*\\}"));
    // The pattern matches only braces with no others inside, so nested fields go from the inside
    // out: "{a{b}c}" becomes "{a c}" and then a blank. Every round removes at least one pair, so
    // the loop ends.
    while (words.contains(field))
        words.replace(field, QStringLiteral(" "));
    for (const QRegularExpression &re : removed)
        words.replace(re, QStringLiteral(" "));
    // identifiers a message names ("Error en GenerarAnalisis:", "Form_Load")
    static const QRegularExpression identifier(QStringLiteral("\\b\\w*(\\p{Ll}\\p{Lu}|_)\\w*"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    words.replace(identifier, QStringLiteral(" "));
    static const QRegularExpression accelerator(QStringLiteral("&(?=\\p{L})"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    // Removed without a blank in its place, so that "Cu&t" becomes "Cut" again and can be
    // recognised as a word.
    words.remove(accelerator);
    // Turns line breaks and tabs into blanks, so that a term of two words is also found across a
    // line break.
    for (QChar &c : words) {
        if (c.isSpace())
            c = u' ';
    }
    return words;
}

QStringList formFindings(const QString &text)
{
    QStringList findings;
    // Tested on the text as given, since wordsOf() puts in blanks of its own. Blanks at the start
    // or end of the text do not count.
    static const QRegularExpression doubled(QStringLiteral("\\S  +\\S"));
    if (text.contains(doubled))
        findings << QStringLiteral("double blank");
    // English words of menus and dialogs, some of them words the Spanish
    // dictionary also knows ("Paste", "In", "File")
    static const QList<QPair<QString, QRegularExpression>> english = [] {
        QList<QPair<QString, QRegularExpression>> list;
        for (const char *e :
             { "Cut",    "Copy", "Paste",    "Zoom In", "Zoom Out", "All Fonts", "Font",    "Fonts",
               "Size",   "Page", "Number",   "Slider",  "Button",   "Click",     "Clicked", "clicked",
               "Cancel", "File", "Edit",     "Open",    "Save",     "Close",     "Print",   "Help",
               "Home",   "Yes",  "Document", "Folder",  "Text",     "Zone" }) {
            const QString word = QString::fromLatin1(e);
            // Letters, digits, "_" or a hyphen next to the word rule it out, so "Cut" is not found
            // in "Cute". Case matters, which is why "clicked" is listed beside "Clicked".
            // Overlapping entries each report: "All Fonts" also gives "Fonts".
            list.append({ word,
                          QRegularExpression(
                              QStringLiteral("(?<![\\w-])%1(?![\\w-])").arg(QRegularExpression::escape(word)),
                              QRegularExpression::UseUnicodePropertiesOption) });
        }
        return list;
    }();
    const QString words = wordsOf(text);
    for (const auto &[word, whole] : english) {
        if (words.contains(whole))
            findings << QStringLiteral("English \"%1\"").arg(word);
    }
    return findings;
}

} // namespace textosfuente
