#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QLockFile;

namespace common {

// The checks shared by the readers and writers of settings files (INI files,
// the key store, connection files): such a file is small, regular and
// replaced whole, and two processes that change it take turns.

// Larger settings files are refused rather than read at every call.
inline constexpr qint64 MaxSettingsFileBytes = 4 * 1024 * 1024;

struct SettingsFileRead
{
    enum Outcome { Read, Missing, NotRegular, TooLarge, Failed };
    Outcome outcome = Missing;
    QByteArray bytes;
    // Why the file was not read, in Spanish and naming the file; empty for
    // Read and Missing.
    QString message;

    // True when the caller may go on: the file was read or is not there.
    bool usable() const { return outcome == Read || outcome == Missing; }
};

// Reads a whole settings file. The file is opened without blocking and its
// type checked on the open descriptor before any read, so a FIFO, a device
// or a folder at the path is refused at once; so is a file above `limit`.
SettingsFileRead readSettingsFile(const QString &path, qint64 limit = MaxSettingsFileBytes);

// Holds `<path>.lock` while a process reads, changes and writes `path`, so
// that two writers never lose each other's changes. The lock of a process
// that died is taken over.
class SettingsFileLock
{
public:
    explicit SettingsFileLock(const QString &path, int timeoutMs = 10000);
    ~SettingsFileLock();
    SettingsFileLock(const SettingsFileLock &) = delete;
    SettingsFileLock &operator=(const SettingsFileLock &) = delete;

    bool isLocked() const;
    // Why the lock could not be taken (Spanish, naming the file).
    QString message() const { return m_message; }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_message;
};

// Replaces `path` atomically with `bytes` (mode 0600 when ownerOnly). On a
// failure the file is left as it was and `message` says why.
bool writeSettingsFile(const QString &path, const QByteArray &bytes, bool ownerOnly, QString &message);

// The encodings a settings file may have: UTF-8, with or without a byte
// order mark, or Windows-1252 for the files of older installations.
enum class SettingsEncoding { Utf8, Utf8Bom, Windows1252 };

// Decodes a file's bytes: UTF-8 (a leading BOM noted and dropped) when they
// are valid UTF-8, else Windows-1252. False for what neither can be: UTF-16
// or UTF-32 (their byte order marks, or NUL bytes).
bool decodeSettingsText(const QByteArray &bytes, QString &text, SettingsEncoding &encoding);

// Every byte read as Windows-1252 (the five bytes it leaves undefined keep
// their C1 code points, as Windows reads them).
QString decodeWindows1252(QByteArrayView bytes);

// The line (from 1) where decodeSettingsText refuses bytes: the line of the
// first NUL, 1 for a UTF-16 or UTF-32 mark, or the first line that is not
// UTF-8 after a UTF-8 mark; 0 when it reads them.
qsizetype undecodableSettingsLine(const QByteArray &bytes);

// The first line (from 1) holding a byte sequence that is not UTF-8; 0 when
// there is none.
qsizetype firstNonUtf8Line(QByteArrayView bytes);

// Encodes text for a file in `encoding` (the BOM first for Utf8Bom). False
// when a character has no Windows-1252 byte; `bytes` is then left empty.
bool encodeSettingsText(const QString &text, SettingsEncoding encoding, QByteArray &bytes);

} // namespace common
