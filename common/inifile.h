#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

namespace common {

namespace inifile_detail {
struct Document;
}

// A Windows private profile file ("[section]" headers, "key=value" lines)
// read and written with the profile functions' rules:
// - section and key names match without regard to case, non-ASCII letters
//   folded too ("AÑO" = "año"), and without their surrounding blanks;
// - a value is the text after the first "=", blanks (space, tab) trimmed, and
//   one pair of enclosing double or single quotes removed; no escaping;
// - lines starting with ";" are comments; lines without "=" are no keys;
//   lines before the first header belong to no section;
// - with duplicate sections or keys the first one wins, for reads and writes.
//
// Every call reads the file anew, so a write by another object or another
// process is seen at the next read; read() keeps one reading for a caller
// that looks up several keys. A missing file reads as empty. So does a file
// that is refused: one that is not a regular file (a FIFO or a device is
// never opened for a blocking read), one above MaxSettingsFileBytes, or one
// in an encoding this reader does not know; lastError() then says why, and
// the file is never written.
//
// Text is UTF-8, with or without a BOM, or Windows-1252 for the files of
// older installations; a write keeps the encoding it read (and refuses a
// value that Windows-1252 cannot hold). Writes keep every other line, the
// order of the file and its line ending ("\r\n" when the file used it, else
// "\n"). A write holds "<file>.lock" while it reads, changes and replaces
// the file, so writers in other processes never lose each other's changes,
// and replaces the file atomically.
//
// There is no "ERROR" convention here: the settings object maps a missing or
// empty value to it.
class IniFile
{
    using Document = inifile_detail::Document;

public:
    // Size of the settings object's read buffer: one place is taken by the
    // terminating NUL, so a value reads back with at most 349 characters.
    static constexpr int ReadBufferSize = 350;

    explicit IniFile(const QString &fileName);

    QString fileName() const { return m_fileName; }

    // One reading of the file; its lookups follow the rules of the members
    // of the same name below.
    class Contents
    {
    public:
        QString value(QStringView section, QStringView key, const QString &defaultValue = QString(),
                      int maxChars = -1) const;
        bool contains(QStringView section, QStringView key) const;
        QStringList sectionNames() const;
        QStringList keys(QStringView section) const;
        QList<QPair<QString, QString>> section(QStringView section) const;

    private:
        friend class IniFile;
        std::shared_ptr<const Document> m_doc;
    };

    // Reads the file once. A refused file gives empty contents and sets
    // lastError().
    Contents read() const;

    // The value of the first matching key, or defaultValue when the file,
    // section or key is missing. A key present with an empty value gives
    // empty text, not the default. maxChars emulates a read buffer of that
    // many characters: the result (the default too) keeps at most
    // maxChars - 1 characters (Unicode characters, not bytes or UTF-16
    // units); 0 or 1 give empty text; a negative maxChars means no limit.
    QString value(QStringView section, QStringView key, const QString &defaultValue = QString(),
                  int maxChars = -1) const;

    bool contains(QStringView section, QStringView key) const;

    // Section names in file order, each once (the first spelling).
    QStringList sectionNames() const;
    // Keys of the first matching section in file order, each once (the first
    // spelling); empty when the section is missing.
    QStringList keys(QStringView section) const;
    // (key, value) pairs of the first matching section, as keys() lists them
    // and value() reads them.
    QList<QPair<QString, QString>> section(QStringView section) const;

    // Writes "key=value" into the first matching section: in place of the
    // first matching key (keeping its spelling), else after the section's
    // last non-blank line. A missing section is appended at the end of the
    // file; a missing file and its folder are created. False, and the file
    // left as it was, when the write fails, when the file is refused, when
    // the text has no Windows-1252 form for a file in that encoding, or when
    // the names or the value could not be read back: an empty section or
    // key, a line break anywhere, a section containing "]", a key containing
    // "=" or starting with "[" or ";". Names are written without surrounding
    // blanks; the value is written as given (a read trims its blanks).
    bool setValue(QStringView section, QStringView key, QStringView value);

    // Removes the first matching key line. True when the key is gone
    // afterwards (also when it was never there; nothing is written then);
    // false when the file is refused or cannot be written.
    bool removeKey(QStringView section, QStringView key);

    // Removes the first matching section: its header and every line up to
    // the next header. True when it is gone afterwards (as removeKey).
    bool removeSection(QStringView section);

    // Why the last call refused the file or failed to write, in Spanish and
    // naming the file; empty after a call that succeeded.
    QString lastError() const { return m_lastError; }

private:
    // Reads, changes and replaces the file under its lock. `change` edits the
    // document and answers whether there is anything to write; a call that
    // does not create the file looks first without the lock, so that a
    // removal with nothing to remove makes no file and no lock.
    bool edit(const std::function<bool(Document &)> &change, bool createsFile);

    QString m_fileName;
    mutable QString m_lastError;
};

} // namespace common
