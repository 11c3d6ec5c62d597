#include "common/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace common {

namespace {

const QByteArray utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

struct Line
{
    enum Kind { Other, Header, Key };
    QString text; // as in the file, without its line ending
    Kind kind = Other;
    QString name; // section name or key, without surrounding blanks
    QString value; // key value, trimmed and unquoted
};

struct Document
{
    QList<Line> lines;
    bool exists = false;
    bool readable = true; // false when the file exists but cannot be read
    bool crlf = false;
    bool bom = false;
};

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

QStringView unquoted(QStringView s)
{
    if (s.size() >= 2 && s.front() == s.back()
        && (s.front() == QLatin1Char('"') || s.front() == QLatin1Char('\'')))
        return s.sliced(1, s.size() - 2);
    return s;
}

Line parseLine(const QString &text)
{
    Line line;
    line.text = text;
    const QStringView t = trimBlanks(text);
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        line.kind = Line::Header;
        line.name = trimBlanks(close < 0 ? t.sliced(1) : t.sliced(1, close - 1)).toString();
    } else if (!t.startsWith(QLatin1Char(';'))) {
        const qsizetype equals = t.indexOf(QLatin1Char('='));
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
    const QFileInfo info(fileName);
    if (!info.exists())
        return doc;
    doc.exists = true;
    QFile file(fileName);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        doc.readable = false;
        return doc;
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        doc.readable = false;
        return doc;
    }
    if (data.startsWith(utf8Bom)) {
        doc.bom = true;
        data.remove(0, utf8Bom.size());
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError())
        text = QString::fromLatin1(data); // files written before UTF-8

    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    doc.crlf = firstBreak > 0 && text[firstBreak - 1] == QLatin1Char('\r');

    QStringList rows = text.split(QLatin1Char('\n'));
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

bool save(const QString &fileName, const Document &doc)
{
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    const QString eol = doc.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (const Line &line : doc.lines)
        text += line.text + eol;
    QByteArray data = doc.bom ? utf8Bom : QByteArray();
    data += text.toUtf8();

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting(); // the temporary file goes with the object
        return false;
    }
    return file.commit();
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
    const qsizetype keep = maxChars - 1;
    qsizetype pos = 0;
    for (qsizetype count = 0; pos < s.size() && count < keep; ++count) {
        if (s[pos].isHighSurrogate() && pos + 1 < s.size() && s[pos + 1].isLowSurrogate())
            pos += 2;
        else
            ++pos;
    }
    return s.first(pos);
}

bool validSection(QStringView section)
{
    const QStringView name = trimBlanks(section);
    return !name.isEmpty() && !hasLineBreak(name) && !name.contains(QLatin1Char(']'));
}

bool validKey(QStringView key)
{
    const QStringView name = trimBlanks(key);
    return !name.isEmpty() && !hasLineBreak(name) && !name.contains(QLatin1Char('='))
        && !name.startsWith(QLatin1Char('[')) && !name.startsWith(QLatin1Char(';'));
}

Line keyLine(QStringView key, QStringView value)
{
    return parseLine(key + QLatin1Char('=') + value);
}

} // namespace

IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName)
{ }

QString IniFile::value(QStringView section, QStringView key, const QString &defaultValue, int maxChars) const
{
    const Document doc = load(m_fileName);
    const qsizetype at = findKey(doc, section, key);
    return limited(at < 0 ? defaultValue : doc.lines[at].value, maxChars);
}

bool IniFile::contains(QStringView section, QStringView key) const
{
    const Document doc = load(m_fileName);
    return findKey(doc, section, key) >= 0;
}

QStringList IniFile::sectionNames() const
{
    const Document doc = load(m_fileName);
    QStringList names;
    for (const Line &line : doc.lines) {
        if (line.kind == Line::Header
            && std::none_of(names.cbegin(), names.cend(),
                            [&](const QString &known) { return sameName(known, line.name); }))
            names.append(line.name);
    }
    return names;
}

QStringList IniFile::keys(QStringView section) const
{
    QStringList names;
    const QList<QPair<QString, QString>> pairs = this->section(section);
    names.reserve(pairs.size());
    for (const auto &pair : pairs)
        names.append(pair.first);
    return names;
}

QList<QPair<QString, QString>> IniFile::section(QStringView section) const
{
    const Document doc = load(m_fileName);
    QList<QPair<QString, QString>> pairs;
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

bool IniFile::setValue(QStringView section, QStringView key, QStringView value)
{
    if (!validSection(section) || !validKey(key) || hasLineBreak(value))
        return false;
    Document doc = load(m_fileName);
    if (!doc.readable)
        return false;

    const qsizetype header = findSection(doc, section);
    if (header < 0) {
        if (!doc.lines.isEmpty() && !isBlankLine(doc.lines.last()))
            doc.lines.append(Line());
        doc.lines.append(parseLine(QLatin1Char('[') + trimBlanks(section) + QLatin1Char(']')));
        doc.lines.append(keyLine(trimBlanks(key), value));
    } else if (const qsizetype at = findKey(doc, header, key); at >= 0) {
        doc.lines[at] = keyLine(doc.lines[at].name, value); // keeps the key's spelling
    } else {
        qsizetype insertAt = sectionEnd(doc, header);
        while (insertAt > header + 1 && isBlankLine(doc.lines[insertAt - 1]))
            --insertAt;
        doc.lines.insert(insertAt, keyLine(trimBlanks(key), value));
    }
    return save(m_fileName, doc);
}

bool IniFile::removeKey(QStringView section, QStringView key)
{
    Document doc = load(m_fileName);
    if (!doc.readable)
        return false;
    const qsizetype at = findKey(doc, section, key);
    if (at < 0)
        return true;
    doc.lines.removeAt(at);
    return save(m_fileName, doc);
}

bool IniFile::removeSection(QStringView section)
{
    Document doc = load(m_fileName);
    if (!doc.readable)
        return false;
    const qsizetype header = findSection(doc, section);
    if (header < 0)
        return true;
    doc.lines.remove(header, sectionEnd(doc, header) - header);
    return save(m_fileName, doc);
}

} // namespace common
