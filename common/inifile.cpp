/*
 * Reads an INI file into a list of parsed lines, looks names up in that list and writes it back
 * with the untouched lines as they were. Reading goes through load(), which splits and classifies
 * the text; a Contents then holds the result for its lookups, and the IniFile lookups make a new
 * Contents per call. Changes go through edit(), which takes the lock, loads again, lets a callback
 * alter the lines and replaces the file. Both paths leave the reason for a refusal in m_lastError,
 * which the next read or change overwrites.
 */
#include "common/inifile.h"

#include "common/settingsfile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace common {

namespace inifile_detail {

// Only text is written back; kind, name and value are derived from it by parseLine. A change
// therefore replaces the whole Line, since setting value alone would never reach the file.
struct Line
{
    enum Kind { Other, Header, Key };
    QString text; // as in the file, without its line ending
    Kind kind = Other;
    QString name; // section name or key, without surrounding blanks
    QString value; // key value, trimmed and unquoted
};

// The lines together with what encoded() needs to turn them into bytes again. A missing file and
// an empty one both give no lines and no refusal, which lets setValue start from either.
struct Document
{
    QList<Line> lines;
    bool crlf = false;
    SettingsEncoding encoding = SettingsEncoding::Utf8;
    QString refusal; // why the file was not read; empty when it was (or is missing)
};

} // namespace inifile_detail

namespace {

using inifile_detail::Document;
using inifile_detail::Line;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringView trimBlanks(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

bool isBlankLine(const Line &line)
{
    return trimBlanks(line.text).isEmpty();
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(QStringView s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// Needs two characters, so that a lone quote stays as it is instead of counting as both ends.
// "abc" in matching quotes gives abc; mixed quotes are left alone, and only one pair is taken off.
QStringView unquoted(QStringView s)
{
    if (s.size() >= 2 && s.front() == s.back()
        && (s.front() == QLatin1Char('"') || s.front() == QLatin1Char('\'')))
        return s.sliced(1, s.size() - 2);
    return s;
}

// Classifies one line by its first non-blank character, keeping the raw text beside the parsed
// parts. For example, Ruta = "a b" becomes a Key with name Ruta and value a b, while text keeps
// the blanks and quotes.
Line parseLine(const QString &text)
{
    Line line;
    line.text = text;
    const QStringView t = trimBlanks(text);
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        line.kind = Line::Header;
        // Without a closing bracket the rest of the line is the name, so "[abc" still opens
        // section abc. With one, what follows it is ignored: in "[a] b" close is 2 and the name is
        // the single character at 1.
        line.name = trimBlanks(close < 0 ? t.sliced(1) : t.sliced(1, close - 1)).toString();
    } else if (!t.startsWith(QLatin1Char(';'))) {
        const qsizetype equals = t.indexOf(QLatin1Char('='));
        // Zero is excluded as well as -1: a line such as "=x" has no key name and stays Other.
        if (equals > 0) {
            const QStringView key = trimBlanks(t.first(equals));
            if (!key.isEmpty()) {
                line.kind = Line::Key;
                line.name = key.toString();
                line.value = unquoted(trimBlanks(t.sliced(equals + 1))).toString();
            }
        }
    }
    return line;
}

Document load(const QString &fileName)
{
    Document doc;
    const SettingsFileRead file = readSettingsFile(fileName);
    // Returning without a refusal is what separates a missing file, which may be created, from one
    // that must not be touched.
    if (file.outcome == SettingsFileRead::Missing)
        return doc;
    if (!file.usable()) {
        doc.refusal = file.message;
        return doc;
    }
    QString text;
    if (!decodeSettingsText(file.bytes, text, doc.encoding)) {
        doc.refusal = QStringLiteral("El fichero %1 no está en UTF-8 ni en Windows-1252; no se lee ni se "
                                     "cambia.")
                          .arg(QDir::toNativeSeparators(fileName));
        return doc;
    }

    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    // The first line break decides for the whole file, because encoded() has a single ending to
    // write. It must be looked at before the loop below chops each "\r".
    doc.crlf = firstBreak > 0 && text[firstBreak - 1] == QLatin1Char('\r');

    QStringList rows = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and an empty piece; keeping that piece would add a blank line
    // at each write. Empty text splits into one empty piece and so ends with no lines.
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast(); // the final line ending opens no line
    doc.lines.reserve(rows.size());
    for (QString &row : rows) {
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        doc.lines.append(parseLine(row));
    }
    return doc;
}

// The file's bytes in the encoding it was read in; false when the text has
// no form in it.
bool encoded(const Document &doc, QByteArray &bytes)
{
    const QString eol = doc.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    // Each line gets an ending, so a file whose last line had none gains one when it is written.
    for (const Line &line : doc.lines)
        text += line.text + eol;
    return encodeSettingsText(text, doc.encoding, bytes);
}

// Stands in for the document of a Contents that was never filled by read(), so that value() can
// still answer with the default.
const Document &emptyDocument()
{
    static const Document empty;
    return empty;
}

// Index of the first header named `section`, or -1.
qsizetype findSection(const Document &doc, QStringView section)
{
    const QStringView name = trimBlanks(section);
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        if (doc.lines[i].kind == Line::Header && sameName(doc.lines[i].name, name))
            return i;
    }
    return -1;
}

// One past the last line of the section whose header is at `header`.
qsizetype sectionEnd(const Document &doc, qsizetype header)
{
    qsizetype i = header + 1;
    while (i < doc.lines.size() && doc.lines[i].kind != Line::Header)
        ++i;
    return i;
}

// Index of the first line of the section at `header` holding `key`, or -1.
qsizetype findKey(const Document &doc, qsizetype header, QStringView key)
{
    // Accepts the -1 of findSection, so the overload below can chain both searches without a test
    // of its own.
    if (header < 0)
        return -1;
    const QStringView name = trimBlanks(key);
    const qsizetype end = sectionEnd(doc, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (doc.lines[i].kind == Line::Key && sameName(doc.lines[i].name, name))
            return i;
    }
    return -1;
}

qsizetype findKey(const Document &doc, QStringView section, QStringView key)
{
    return findKey(doc, findSection(doc, section), key);
}

// The first maxChars - 1 characters, as a read buffer of maxChars would keep
// them; a surrogate pair counts as one character and is never split.
QString limited(const QString &s, int maxChars)
{
    if (maxChars < 0)
        return s;
    // With maxChars 350 up to 349 characters are kept. With 0 keep is -1 and with 1 it is 0; the
    // loop does not run in either case and the result is empty.
    const qsizetype keep = maxChars - 1;
    qsizetype pos = 0;
    for (qsizetype count = 0; pos < s.size() && count < keep; ++count) {
        // Only a complete pair advances by two; an unpaired surrogate counts as one character, and
        // the size test keeps the look-ahead inside the string.
        if (s[pos].isHighSurrogate() && pos + 1 < s.size() && s[pos + 1].isLowSurrogate())
            pos += 2;
        else
            ++pos;
    }
    return s.first(pos);
}

// parseLine ends a section name at the first "]", so a name holding one would be read back shorter
// and never be found again.
bool validSection(QStringView section)
{
    const QStringView name = trimBlanks(section);
    return !name.isEmpty() && !hasLineBreak(name) && !name.contains(QLatin1Char(']'));
}

// Each refused form would be parsed as something else: "a=b" would become key a, "[a" a header and
// ";a" a comment.
bool validKey(QStringView key)
{
    const QStringView name = trimBlanks(key);
    return !name.isEmpty() && !hasLineBreak(name) && !name.contains(QLatin1Char('='))
        && !name.startsWith(QLatin1Char('[')) && !name.startsWith(QLatin1Char(';'));
}

// Built by parsing the new text, so that the line in memory has the kind, name and value a later
// load would give it.
Line keyLine(QStringView key, QStringView value)
{
    return parseLine(key + QLatin1Char('=') + value);
}

} // namespace

IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName)
{ }

IniFile::Contents IniFile::read() const
{
    auto doc = std::make_shared<Document>(load(m_fileName));
    m_lastError = doc->refusal;
    Contents contents;
    // The document becomes const here; copies of a Contents share it, and later writes to the file
    // do not alter it.
    contents.m_doc = std::move(doc);
    return contents;
}

QString IniFile::Contents::value(QStringView section, QStringView key, const QString &defaultValue,
                                 int maxChars) const
{
    const Document &doc = m_doc ? *m_doc : emptyDocument();
    const qsizetype at = findKey(doc, section, key);
    return limited(at < 0 ? defaultValue : doc.lines[at].value, maxChars);
}

bool IniFile::Contents::contains(QStringView section, QStringView key) const
{
    return m_doc && findKey(*m_doc, section, key) >= 0;
}

QStringList IniFile::Contents::sectionNames() const
{
    QStringList names;
    if (!m_doc)
        return names;
    for (const Line &line : m_doc->lines) {
        // Compared without case against the names already collected, so that a repeated section
        // adds nothing and the first spelling stays.
        if (line.kind == Line::Header
            && std::none_of(names.cbegin(), names.cend(),
                            [&](const QString &known) { return sameName(known, line.name); }))
            names.append(line.name);
    }
    return names;
}

QStringList IniFile::Contents::keys(QStringView section) const
{
    QStringList names;
    // The parameter hides the method of the same name, hence the explicit this.
    const QList<QPair<QString, QString>> pairs = this->section(section);
    names.reserve(pairs.size());
    for (const auto &pair : pairs)
        names.append(pair.first);
    return names;
}

QList<QPair<QString, QString>> IniFile::Contents::section(QStringView section) const
{
    QList<QPair<QString, QString>> pairs;
    if (!m_doc)
        return pairs;
    const Document &doc = *m_doc;
    const qsizetype header = findSection(doc, section);
    if (header < 0)
        return pairs;
    const qsizetype end = sectionEnd(doc, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line &line = doc.lines[i];
        if (line.kind == Line::Key
            && std::none_of(pairs.cbegin(), pairs.cend(), [&](const QPair<QString, QString> &known) {
                   return sameName(known.first, line.name);
               }))
            pairs.append({ line.name, line.value });
    }
    return pairs;
}

QString IniFile::value(QStringView section, QStringView key, const QString &defaultValue, int maxChars) const
{
    return read().value(section, key, defaultValue, maxChars);
}

bool IniFile::contains(QStringView section, QStringView key) const
{
    return read().contains(section, key);
}

QStringList IniFile::sectionNames() const
{
    return read().sectionNames();
}

QStringList IniFile::keys(QStringView section) const
{
    return read().keys(section);
}

QList<QPair<QString, QString>> IniFile::section(QStringView section) const
{
    return read().section(section);
}

// Without createsFile the callback can run twice, first on an unlocked look and then on the
// document read under the lock. It must therefore depend only on the document it is given and keep
// no result from the first run.
bool IniFile::edit(const std::function<bool(Document &)> &change, bool createsFile)
{
    m_lastError.clear();
    const QString shown = QDir::toNativeSeparators(m_fileName);
    // Reads the file into doc; false (the reason kept) when it is refused.
    auto loadInto = [this](Document &doc) {
        doc = load(m_fileName);
        m_lastError = doc.refusal;
        return m_lastError.isEmpty();
    };
    if (!createsFile) {
        Document look;
        if (!loadInto(look))
            return false;
        // Nothing to change counts as success, and the return comes before any lock is taken.
        if (!change(look))
            return true;
    } else if (!QDir().mkpath(QFileInfo(m_fileName).absolutePath())) {
        m_lastError = QStringLiteral("No se puede crear la carpeta del fichero %1.").arg(shown);
        return false;
    }

    // Held until the function returns, so it covers the read, the change and the replacement. The
    // folder is created before this because the lock file sits beside the settings file.
    const SettingsFileLock lock(m_fileName);
    if (!lock.isLocked()) {
        m_lastError = lock.message();
        return false;
    }
    // Read again under the lock: another process may have written since the look above, and saving
    // that older copy would undo its change.
    Document doc;
    if (!loadInto(doc))
        return false;
    if (!change(doc))
        return true;
    QByteArray bytes;
    // The text is encoded in full before the file is opened for writing, so a character without a
    // form in the encoding leaves the file as it was.
    if (!encoded(doc, bytes)) {
        m_lastError = QStringLiteral("El fichero %1 está en Windows-1252, que no tiene algunos caracteres "
                                     "del texto; el fichero no se cambia.")
                          .arg(shown);
        return false;
    }
    return writeSettingsFile(m_fileName, bytes, false, m_lastError);
}

bool IniFile::setValue(QStringView section, QStringView key, QStringView value)
{
    m_lastError.clear();
    // Checked before edit() is called, so refused names create neither a folder nor a lock.
    if (!validSection(section) || !validKey(key) || hasLineBreak(value)) {
        m_lastError = QStringLiteral("La sección, la clave o el valor no se pueden escribir en el fichero %1 "
                                     "sin cambiar su sentido.")
                          .arg(QDir::toNativeSeparators(m_fileName));
        return false;
    }
    return edit(
        [&](Document &doc) {
            const qsizetype header = findSection(doc, section);
            if (header < 0) {
                // One blank line sets the new section apart, unless the file is empty or already
                // ends with a blank line.
                if (!doc.lines.isEmpty() && !isBlankLine(doc.lines.last()))
                    doc.lines.append(Line());
                doc.lines.append(parseLine(QLatin1Char('[') + trimBlanks(section) + QLatin1Char(']')));
                doc.lines.append(keyLine(trimBlanks(key), value));
            } else if (const qsizetype at = findKey(doc, header, key); at >= 0) {
                doc.lines[at] = keyLine(doc.lines[at].name, value); // keeps the key's spelling
            } else {
                // Steps back over trailing blank lines so that the gap before the next header
                // stays below the new key. With the header at 0, a key at 1, blanks at 2 and 3 and
                // the next header at 4, insertAt goes from 4 to 2. It stops at header + 1, never
                // above the header itself.
                qsizetype insertAt = sectionEnd(doc, header);
                while (insertAt > header + 1 && isBlankLine(doc.lines[insertAt - 1]))
                    --insertAt;
                doc.lines.insert(insertAt, keyLine(trimBlanks(key), value));
            }
            return true;
        },
        true);
}

bool IniFile::removeKey(QStringView section, QStringView key)
{
    return edit(
        [&](Document &doc) {
            const qsizetype at = findKey(doc, section, key);
            // False tells edit() that there is nothing to write, which it reports as success.
            if (at < 0)
                return false;
            doc.lines.removeAt(at);
            return true;
        },
        false);
}

bool IniFile::removeSection(QStringView section)
{
    return edit(
        [&](Document &doc) {
            const qsizetype header = findSection(doc, section);
            if (header < 0)
                return false;
            // The count includes the header: with the header at 3 and the section ending at 7,
            // four lines go, comments and blanks among them.
            doc.lines.remove(header, sectionEnd(doc, header) - header);
            return true;
        },
        false);
}

} // namespace common
