/*
 * Reads, locks, replaces and transcodes settings files. To change one, a caller takes a
 * SettingsFileLock and checks isLocked, then reads, decodes, edits, encodes with the encoding that
 * decoding reported, and writes while the lock is still held. The read and write functions do not
 * take the lock themselves, so that order is the caller's duty. Failures come back as an outcome,
 * a false or a line number, and reading, locking and writing add a message in Spanish for the
 * user.
 */
#include "common/settingsfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

const QByteArray utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// Windows-1252 for 0x80..0x9F; the five bytes it leaves undefined keep their
// C1 code points, as Windows reads them, so they survive a round trip.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Closes the file on each return path of readSettingsFile. It may hold the -1 of a failed open,
// which is not closed; it cannot be copied, as two owners would close the same number twice.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

QString unreadable(const QString &path)
{
    return QStringLiteral("No se puede leer el fichero %1.").arg(QDir::toNativeSeparators(path));
}

QString tooLarge(const QString &path, qint64 limit)
{
    return QStringLiteral("El fichero %1 mide más de %2 KB, el máximo para un fichero de configuración; "
                          "no se lee.")
        .arg(QDir::toNativeSeparators(path))
        .arg(limit / 1024);
}

} // namespace

SettingsFileRead readSettingsFile(const QString &path, qint64 limit)
{
    // The outcome starts as Missing, so an empty path or an absent file returns as usable, with no
    // bytes and no message.
    SettingsFileRead result;
    if (path.isEmpty())
        return result;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.fd() < 0) {
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist. Other
        // errors, such as a denied permission, must not pass for Missing: the caller would go on
        // as if there were no settings.
        if (errno == ENOENT || errno == ENOTDIR)
            return result;
        result.outcome = SettingsFileRead::Failed;
        result.message = unreadable(path);
        return result;
    }
    struct stat info
    {
    };
    if (::fstat(file.fd(), &info) != 0) {
        result.outcome = SettingsFileRead::Failed;
        result.message = unreadable(path);
        return result;
    }
    // A folder opens without error under O_RDONLY, so it is this test that refuses it.
    if (!S_ISREG(info.st_mode)) {
        result.outcome = SettingsFileRead::NotRegular;
        result.message
            = QStringLiteral("%1 no es un fichero normal; no se lee.").arg(QDir::toNativeSeparators(path));
        return result;
    }
    if (info.st_size > limit) {
        result.outcome = SettingsFileRead::TooLarge;
        result.message = tooLarge(path, limit);
        return result;
    }
    // Read up to one byte past the limit: the file may have grown since fstat.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype done = 0;
    for (;;) {
        // A full buffer means there may be more to read. It grows from 101 to 203 and so on,
        // capped at limit + 1; being full at that size proves the file too large.
        if (done == bytes.size()) {
            if (done > limit)
                break;
            bytes.resize(qMin<qint64>(limit + 1, qint64(bytes.size()) * 2 + 1));
        }
        const ssize_t n = ::read(file.fd(), bytes.data() + done, size_t(bytes.size() - done));
        // A signal interrupted the call before any byte was read, so it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.outcome = SettingsFileRead::Failed;
            result.message = unreadable(path);
            return result;
        }
        if (n == 0)
            break;
        done += n;
    }
    if (done > limit) {
        result.outcome = SettingsFileRead::TooLarge;
        result.message = tooLarge(path, limit);
        return result;
    }
    // Drops the unused tail, which is uninitialised; it is longer than one byte if the file shrank
    // after fstat.
    bytes.truncate(done);
    result.outcome = SettingsFileRead::Read;
    result.bytes = std::move(bytes);
    return result;
}

// Blocks for about timeoutMs at most and reports through isLocked, which the caller must check
// before touching the file.
SettingsFileLock::SettingsFileLock(const QString &path, int timeoutMs)
    : m_lock(std::make_unique<QLockFile>(path + QStringLiteral(".lock")))
{
    // A holder that died leaves its lock behind; QLockFile takes over one
    // whose process is gone, and one older than this.
    m_lock->setStaleLockTime(30000);
    // Short polls rather than tryLock(timeout), whose pauses double up to
    // seconds: a writer that takes the lock again and again would starve a
    // waiter that sleeps that long.
    QElapsedTimer waited;
    waited.start();
    // Pauses run 1, 2, 4, 8, 16, then 20 ms each. The time is checked after a failed try, so a
    // timeout of 0 still makes one attempt.
    for (int pause = 1;; pause = qMin(pause * 2, 20)) {
        if (m_lock->tryLock(0))
            return;
        // Only a lock held by someone else is worth waiting for; a permission or other error ends
        // the loop at once.
        if (m_lock->error() != QLockFile::LockFailedError || waited.elapsed() >= timeoutMs)
            break;
        QThread::msleep(ulong(pause));
    }
    const QString shown = QDir::toNativeSeparators(path);
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        m_message = QStringLiteral("El fichero %1 está bloqueado por otro proceso.").arg(shown);
        break;
    case QLockFile::PermissionError:
        m_message
            = QStringLiteral("No se puede escribir en la carpeta de %1; el fichero no se cambia.").arg(shown);
        break;
    default:
        m_message = QStringLiteral("No se puede bloquear el fichero %1 para cambiarlo.").arg(shown);
        break;
    }
}

// Defined here because the header only declares QLockFile, and unique_ptr needs the whole type to
// delete it. Deleting it releases the lock.
SettingsFileLock::~SettingsFileLock() = default;

bool SettingsFileLock::isLocked() const
{
    return m_lock->isLocked();
}

// QSaveFile writes to a temporary file and commit renames it over the path, so a reader sees the
// old content or the new, never a part.
bool writeSettingsFile(const QString &path, const QByteArray &bytes, bool ownerOnly, QString &message)
{
    const QString shown = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        message = QStringLiteral("No se puede escribir el fichero %1.").arg(shown);
        return false;
    }
    // Done before the first byte is written, so the content never lies in the temporary file under
    // wider permissions.
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        message = QStringLiteral("No se pueden proteger los permisos del fichero %1.").arg(shown);
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        message
            = QStringLiteral("No se puede escribir el fichero %1 (¿disco lleno o sin permiso?).").arg(shown);
        return false;
    }
    message.clear();
    return true;
}

bool decodeSettingsText(const QByteArray &bytes, QString &text, SettingsEncoding &encoding)
{
    text.clear();
    encoding = SettingsEncoding::Utf8;
    // FF FE begins the little-endian marks of both UTF-16 and UTF-32. Without a mark, UTF-16 shows
    // itself by its NUL bytes: "A" is 41 00.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")
        || bytes.startsWith(QByteArray("\0\0\xFE\xFF", 4)) || bytes.contains('\0'))
        return false;
    QByteArrayView body(bytes);
    if (bytes.startsWith(utf8Bom)) {
        encoding = SettingsEncoding::Utf8Bom;
        body = body.sliced(utf8Bom.size());
    }
    // Stateless makes a sequence cut off at the end count as an error, instead of being held back
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(body);
    if (!utf8.hasError())
        return true;
    if (encoding == SettingsEncoding::Utf8Bom) {
        text.clear(); // marked as UTF-8 but not: damaged
        return false;
    }
    // UTF-8 has been tried first, so C3 A9 reads as "é" and not as two characters; a lone E9 is
    // invalid there and becomes "é" here. Plain ASCII stays Utf8.
    encoding = SettingsEncoding::Windows1252;
    text = decodeWindows1252(bytes);
    return true;
}

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    // One byte gives exactly one QChar, so this cannot fail: 0x80 takes entry 0, U+20AC, while
    // 0x41 and 0xE9 keep their value.
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(cp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

qsizetype firstNonUtf8Line(QByteArrayView bytes)
{
    // A line feed is never part of a multi-byte sequence: each line decodes
    // on its own, and the whole decoded text is never held.
    qsizetype line = 1;
    qsizetype start = 0;
    // The bound is inclusive because start becomes size + 1 after the last line; "a\n" has an
    // empty second line, at start 2.
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(bytes.sliced(start, end - start));
        if (utf8.hasError())
            return line;
        start = end + 1;
        ++line;
    }
    return 0;
}

// Follows the refusals of decodeSettingsText in the same order; a change to one must be made in
// the other.
qsizetype undecodableSettingsLine(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")
        || bytes.startsWith(QByteArray("\0\0\xFE\xFF", 4)))
        return 1;
    // Counts the line feeds before the NUL: in "a\nb" followed by NUL there is one, so the answer
    // is 2.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        return QByteArrayView(bytes).first(nul).count('\n') + 1;
    if (bytes.startsWith(utf8Bom))
        return firstNonUtf8Line(QByteArrayView(bytes).sliced(utf8Bom.size()));
    // Without a mark, bytes that are not UTF-8 fall back to Windows-1252, which accepts any byte.
    return 0;
}

bool encodeSettingsText(const QString &text, SettingsEncoding encoding, QByteArray &bytes)
{
    bytes.clear();
    if (encoding != SettingsEncoding::Windows1252) {
        if (encoding == SettingsEncoding::Utf8Bom)
            bytes = utf8Bom;
        bytes += text.toUtf8();
        return true;
    }
    // Filled apart from `bytes`, which stays empty if a later character cannot be encoded.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *p = out.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            *p++ = char(u);
            continue;
        }
        // U+20AC is entry 0 and becomes 0x80; U+0081 is entry 1 and returns to 0x81. U+0080 is not
        // in the table and fails, as do the surrogates of characters above U+FFFF.
        int found = -1;
        for (int i = 0; i < 32 && found < 0; ++i) {
            if (cp1252High[i] == u)
                found = i;
        }
        if (found < 0)
            return false;
        *p++ = char(0x80 + found);
    }
    bytes = std::move(out);
    return true;
}

} // namespace common
