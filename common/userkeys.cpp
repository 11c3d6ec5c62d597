/*
 * Keeps one set of keys per user in a file and uses them to sign, verify and encipher text.
 * UserKeys::load reads the file through loadFrom, which checks access in readKeyFile and content
 * in parseKeys; when asked to create, it takes a lock, reads again and has writeNewKeys make the
 * file. The keys stay in memory only in the Ready state, which the signing, verifying and sealing
 * methods test first. encipherForUser and decipherForUser load the keys themselves and carry the
 * sealed bytes as prefixed Base64 text.
 */
#include "common/userkeys.h"

#include "common/dataroot.h"
#include "common/sealing.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLockFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

Q_LOGGING_CATEGORY(lcUserKeys, "vennick.userkeys")

const QByteArray formatVersion = QByteArrayLiteral("1");
const QString cipherPrefix = QStringLiteral("vnkuser1:");
// The four Base64 values take 44, 88, 44 and 24 characters, so the limit leaves ample room while
// bounding what is read into memory.
constexpr qint64 maxKeyFileSize = 4096;
constexpr int checkBytes = 16;

QString folderPath()
{
    return userConfigFolder() + QStringLiteral("/vennick");
}

// One warning per file and reason, so that a refused file does not flood the log.
void warnOnce(const QString &path, UserKeys::State state, const char *reason)
{
    static QMutex mutex;
    static QSet<QString> warned;
    const QMutexLocker locker(&mutex);
    // The key joins path and state, not the reason text, so a failed open and a failed lock, both
    // Failed, give one warning between them for the life of the process.
    const QString key = path + QLatin1Char('|') + QString::number(int(state));
    if (warned.contains(key))
        return;
    warned.insert(key);
    qCWarning(lcUserKeys).noquote()
        << QStringLiteral("user key file %1: %2").arg(path, QLatin1String(reason));
}

enum class ReadOutcome { Ok, Missing, Empty, Unprotected, Damaged, Failed };

// Reads the key file without following a symlink and checks who may access it.
// O_NONBLOCK: a FIFO at the path is refused on its type instead of waiting
// for a writer.
ReadOutcome readKeyFile(const QString &path, QByteArray &contents, const char *&reason)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // An open error other than ENOENT must not count as Missing, since that outcome lets load
        // write new keys to the path.
        if (errno == ENOENT)
            return ReadOutcome::Missing;
        if (errno == ELOOP) {
            reason = "is a symbolic link; refused";
            return ReadOutcome::Unprotected;
        }
        reason = "cannot be opened";
        return ReadOutcome::Failed;
    }
    struct stat info
    {
    };
    ReadOutcome outcome = ReadOutcome::Ok;
    // The checks ask about the open descriptor, not the path, so they describe the very file that
    // is read even if the name passes to another file meanwhile.
    if (::fstat(fd, &info) != 0) {
        reason = "cannot be examined";
        outcome = ReadOutcome::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        reason = "is not a regular file (a FIFO, a device or a folder); refused";
        outcome = ReadOutcome::Unprotected;
    } else if (info.st_uid != ::geteuid()) {
        reason = "is not a regular file of this user; refused";
        outcome = ReadOutcome::Unprotected;
    } else if (info.st_size == 0) {
        // Judged before the mode, so an empty file of this user counts as absent and can be
        // replaced whatever its permissions.
        outcome = ReadOutcome::Empty;
    } else if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        // The mask is 0077: mode 0640 leaves 0040 and is refused, while 0600 and 0400 leave 0.
        reason = "may be accessed by group or others (mode must be 0600); refused";
        outcome = ReadOutcome::Unprotected;
    } else if (info.st_size > maxKeyFileSize) {
        reason = "is too large for a key file; refused and left as it is";
        outcome = ReadOutcome::Damaged;
    } else {
        contents.resize(qsizetype(info.st_size));
        qsizetype done = 0;
        while (done < contents.size()) {
            const ssize_t n = ::read(fd, contents.data() + done, size_t(contents.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        contents.truncate(done);
        if (contents.isEmpty())
            outcome = ReadOutcome::Empty;
    }
    ::close(fd);
    return outcome;
}

// Strict decoding plus an exact size: a stray character or a value one byte short is refused, and
// out is then left unwritten. The decoded copy is wiped either way, as it may hold a secret key.
bool decodeExact(const QByteArray &text, unsigned char *out, qsizetype length)
{
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    const bool ok = decoded && decoded.decoded.size() == length;
    if (ok)
        memcpy(out, decoded.decoded.constData(), size_t(length));
    wipeSecret(decoded.decoded);
    return ok;
}

} // namespace

// An Ed25519 pair for signing and a separate 32-byte key for sealing, in one block that comes from
// sodium_malloc and must go back through SecretsDeleter.
struct UserKeys::Secrets
{
    unsigned char signPublic[crypto_sign_PUBLICKEYBYTES];
    unsigned char signSecret[crypto_sign_SECRETKEYBYTES];
    unsigned char secret[crypto_secretbox_KEYBYTES];

    // Checksum over the three keys, so that a damaged file is told from a key.
    void check(unsigned char out[checkBytes]) const
    {
        // The order of the three updates is part of the file format: changing it would make
        // existing files read as damaged.
        crypto_generichash_state state;
        crypto_generichash_init(&state, nullptr, 0, checkBytes);
        crypto_generichash_update(&state, signPublic, sizeof signPublic);
        crypto_generichash_update(&state, signSecret, sizeof signSecret);
        crypto_generichash_update(&state, secret, sizeof secret);
        crypto_generichash_final(&state, out, checkBytes);
    }
};

void UserKeys::SecretsDeleter::operator()(Secrets *secrets) const
{
    sodium_free(secrets); // wipes the memory
}

namespace {

using SecretsPtr = std::unique_ptr<UserKeys::Secrets, UserKeys::SecretsDeleter>;

} // namespace

bool cryptoReady()
{
    // sodium_init answers 0 the first time and 1 when already done, so both count as ready. The
    // static runs it once, even with several threads calling, and keeps a failure for the rest of
    // the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString UserKeys::filePath()
{
    return folderPath() + QStringLiteral("/userkeys");
}

UserKeys::UserKeys(UserKeys &&other) noexcept = default;
UserKeys &UserKeys::operator=(UserKeys &&other) noexcept = default;
UserKeys::~UserKeys() = default;

namespace {

struct Loaded
{
    ReadOutcome outcome = ReadOutcome::Failed;
    const char *reason = "";
};

// Parses "name=value" lines: format, the three keys in Base64 and their checksum.
bool parseKeys(const QByteArray &contents, UserKeys::Secrets &keys, const char *&reason)
{
    QHash<QByteArray, QByteArray> fields;
    for (QByteArray line : contents.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        // An eq of -1 means no equals sign and 0 an empty name; a repeated name is refused too, as
        // it would be unclear which value counts.
        if (eq <= 0 || fields.contains(line.left(eq))) {
            reason = "is not a key file; refused and left as it is";
            return false;
        }
        // Only the first equals sign splits the line, so Base64 padding stays in the value:
        // "check=AAA=" gives "AAA=".
        fields.insert(line.left(eq), line.mid(eq + 1));
        wipeSecret(line);
    }
    bool ok = true;
    if (fields.value(QByteArrayLiteral("format")) != formatVersion) {
        reason = "has no known key file format; refused and left as it is";
        ok = false;
    } else {
        unsigned char stored[checkBytes];
        unsigned char computed[checkBytes];
        unsigned char derived[crypto_sign_PUBLICKEYBYTES];
        // The chain stops at the first field of the wrong length, which includes an absent one, as
        // its value is empty. The comparisons below run only when all four buffers are filled.
        ok = decodeExact(fields.value(QByteArrayLiteral("signpublic")), keys.signPublic,
                         sizeof keys.signPublic)
            && decodeExact(fields.value(QByteArrayLiteral("signsecret")), keys.signSecret,
                           sizeof keys.signSecret)
            && decodeExact(fields.value(QByteArrayLiteral("secret")), keys.secret, sizeof keys.secret)
            && decodeExact(fields.value(QByteArrayLiteral("check")), stored, checkBytes);
        if (ok) {
            keys.check(computed);
            // The public key is derived again from the secret one, so a pair that does not belong
            // together is refused even when its checksum is right.
            crypto_sign_ed25519_sk_to_pk(derived, keys.signSecret);
            ok = sodium_memcmp(stored, computed, checkBytes) == 0
                && sodium_memcmp(derived, keys.signPublic, sizeof derived) == 0;
        }
        if (!ok)
            reason = "is damaged; refused and left as it is";
    }
    for (auto it = fields.begin(); it != fields.end(); ++it)
        wipeSecret(it.value());
    return ok;
}

// A file that reads well but parses badly becomes Damaged, which load never overwrites. On failure
// keys may be partly filled, so callers must go by the outcome.
Loaded loadFrom(const QString &path, UserKeys::Secrets &keys)
{
    Loaded loaded;
    QByteArray contents;
    loaded.outcome = readKeyFile(path, contents, loaded.reason);
    if (loaded.outcome == ReadOutcome::Ok && !parseKeys(contents, keys, loaded.reason))
        loaded.outcome = ReadOutcome::Damaged;
    wipeSecret(contents);
    return loaded;
}

bool writeNewKeys(const QString &path)
{
    const QString folder = folderPath();
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    SecretsPtr keys(static_cast<UserKeys::Secrets *>(sodium_malloc(sizeof(UserKeys::Secrets))));
    if (!keys)
        return false;
    crypto_sign_keypair(keys->signPublic, keys->signSecret);
    crypto_secretbox_keygen(keys->secret);
    unsigned char sum[checkBytes];
    keys->check(sum);

    auto encoded = [](const unsigned char *bytes, size_t length) {
        return QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), qsizetype(length)).toBase64();
    };
    QByteArray text = QByteArrayLiteral("# Vennick: keys of this user. Keep private; do not copy.\n");
    QByteArray part = encoded(keys->signPublic, sizeof keys->signPublic);
    text += "format=" + formatVersion + "\nsignpublic=" + part;
    wipeSecret(part);
    part = encoded(keys->signSecret, sizeof keys->signSecret);
    text += "\nsignsecret=" + part;
    wipeSecret(part);
    part = encoded(keys->secret, sizeof keys->secret);
    text += "\nsecret=" + part;
    wipeSecret(part);
    text += "\ncheck=" + encoded(sum, checkBytes) + '\n';

    // The file is made with mode 0600 from its first moment (a mode set
    // after creation would leave a window in which others could read it),
    // then renamed into place.
    const QByteArray target = QFile::encodeName(path);
    // In the target's folder, so the rename stays within one file system. The process id keeps
    // processes apart, and a leftover of the same name is removed first because O_EXCL would
    // refuse it.
    const QByteArray temporary = target + ".tmp-" + QByteArray::number(qint64(::getpid()));
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    bool ok = fd >= 0;
    qsizetype written = 0;
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += n;
    }
    // The bytes must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0)
        ok = ::close(fd) == 0 && ok;
    // rename replaces the target in one step, so a reader finds the earlier state or the whole new
    // file, never a part.
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(temporary.constData());
    wipeSecret(text);
    return ok;
}

UserKeys::State stateOf(ReadOutcome outcome)
{
    switch (outcome) {
    case ReadOutcome::Ok:
        return UserKeys::State::Ready;
    case ReadOutcome::Missing:
    case ReadOutcome::Empty:
        return UserKeys::State::Missing;
    case ReadOutcome::Unprotected:
        return UserKeys::State::Unprotected;
    case ReadOutcome::Damaged:
        return UserKeys::State::Damaged;
    case ReadOutcome::Failed:
        break;
    }
    return UserKeys::State::Failed;
}

} // namespace

// Tries a plain read first, so the lock is taken only when keys have to be made. Unprotected,
// damaged or unopenable files are not replaced, even with create true. The secrets are released
// unless the state ends as Ready, so the other methods must test isReady before touching them.
UserKeys UserKeys::load(bool create)
{
    UserKeys result;
    if (!cryptoReady())
        return result;
    result.m_secrets.reset(static_cast<Secrets *>(sodium_malloc(sizeof(Secrets))));
    if (!result.m_secrets)
        return result;

    const QString path = filePath();
    Loaded loaded = loadFrom(path, *result.m_secrets);
    const bool absent = loaded.outcome == ReadOutcome::Missing || loaded.outcome == ReadOutcome::Empty;
    if (absent && create) {
        // One writer at a time, in this process and across processes; whoever
        // comes second finds the file the first one wrote.
        static QMutex creating;
        const QMutexLocker locker(&creating);
        // The lock file lies in this folder, so the folder must exist first.
        QDir().mkpath(folderPath());
        QLockFile lock(path + QStringLiteral(".lock"));
        if (!lock.tryLock(10000)) {
            switch (lock.error()) {
            case QLockFile::LockFailedError:
                warnOnce(path, State::Failed, "is locked by another process");
                break;
            case QLockFile::PermissionError:
                warnOnce(path, State::Failed, "cannot be made: its folder cannot be written");
                break;
            default:
                warnOnce(path, State::Failed,
                         "cannot be locked for writing (the folder is missing or "
                         "the disk refused the lock file)");
                break;
            }
            result.m_secrets.reset();
            return result;
        }
        // Read again under the lock: another thread or process may have made the file since the
        // first read, and writing now would replace keys already in use.
        loaded = loadFrom(path, *result.m_secrets);
        if (loaded.outcome == ReadOutcome::Missing || loaded.outcome == ReadOutcome::Empty) {
            if (writeNewKeys(path)) {
                // The new keys are taken from the file, not from the writer's memory, so Ready
                // means that they can be read back; m_created is set only then.
                loaded = loadFrom(path, *result.m_secrets);
                result.m_created = loaded.outcome == ReadOutcome::Ok;
            } else {
                loaded = { ReadOutcome::Failed, "cannot be written" };
            }
        }
    }
    result.m_state = stateOf(loaded.outcome);
    if (result.m_state != State::Ready) {
        // Missing is a normal answer, for example before any keys were made, so it is not logged.
        if (result.m_state != State::Missing)
            warnOnce(path, result.m_state, loaded.reason);
        result.m_secrets.reset();
    }
    return result;
}

QByteArray UserKeys::publicSigningKey() const
{
    if (!isReady())
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(m_secrets->signPublic), sizeof m_secrets->signPublic);
}

QByteArray UserKeys::sign(const QByteArray &message) const
{
    if (!isReady())
        return QByteArray();
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    if (crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(message.constData()),
                             quint64(message.size()), m_secrets->signSecret)
        != 0)
        return QByteArray();
    return signature;
}

bool UserKeys::verify(const QByteArray &message, const QByteArray &signature) const
{
    // The size is checked first because libsodium takes no length for the signature and reads 64
    // bytes regardless.
    if (!isReady() || signature.size() != crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       quint64(message.size()), m_secrets->signPublic)
        == 0;
}

SealingKey UserKeys::sealingKey() const
{
    if (!isReady())
        return SealingKey();
    return SealingKey::fromBytes(
        QByteArrayView(reinterpret_cast<const char *>(m_secrets->secret), sizeof m_secrets->secret));
}

namespace {

// Gives the sealed bytes only for text with the prefix, strict Base64 after it and at least
// SealingKey::overheadBytes once decoded.
std::optional<QByteArray> sealedBytesOf(const QString &text)
{
    if (!text.startsWith(cipherPrefix))
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(QStringView(text).mid(cipherPrefix.size()).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < SealingKey::overheadBytes)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

namespace {

// What a user reads when his key file cannot be used.
QString problemOf(UserKeys::State state)
{
    const QString path = QDir::toNativeSeparators(UserKeys::filePath());
    switch (state) {
    case UserKeys::State::Unprotected:
        return QStringLiteral("el fichero de claves «%1» no es un fichero propio del usuario o pueden leerlo "
                              "otros; solo su usuario debe poder leerlo y escribirlo (permisos 600)")
            .arg(path);
    case UserKeys::State::Damaged:
        return QStringLiteral("el fichero de claves «%1» está dañado o no tiene un formato conocido; "
                              "se ha dejado como estaba")
            .arg(path);
    case UserKeys::State::Ready:
    case UserKeys::State::Missing:
    case UserKeys::State::Failed:
        break;
    }
    // The state alone does not tell a missing library from a file failure, so cryptoReady is
    // asked; it only repeats its stored answer.
    if (!cryptoReady())
        return QStringLiteral("la biblioteca de cifrado no está disponible");
    return QStringLiteral("no se puede leer ni crear el fichero de claves «%1»").arg(path);
}

} // namespace

// Makes the key file at first use. An empty result means failure, since a success starts with the
// prefix even for an empty plain text; problem is written only on failure and may be null.
QString encipherForUser(const QString &plain, QString *problem)
{
    const UserKeys keys = UserKeys::load(true);
    if (!keys.isReady()) {
        if (problem)
            *problem = problemOf(keys.state());
        return QString();
    }
    QByteArray bytes = plain.toUtf8();
    const QByteArray sealed = keys.sealingKey().seal(bytes);
    wipeSecret(bytes);
    if (sealed.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("no se ha podido cifrar el valor");
        return QString();
    }
    return cipherPrefix + QString::fromLatin1(sealed.toBase64());
}

// Answers nullopt both for text of another form and for bytes the key does not open. The form is
// checked first, so other text costs no file access. No keys are made here, as new ones could not
// open anything sealed before.
std::optional<QString> decipherForUser(const QString &cipher)
{
    const std::optional<QByteArray> sealed = sealedBytesOf(cipher);
    if (!sealed)
        return std::nullopt;
    const UserKeys keys = UserKeys::load(false);
    std::optional<QByteArray> plain = keys.sealingKey().open(*sealed);
    if (!plain)
        return std::nullopt;
    const QString text = QString::fromUtf8(*plain);
    wipeSecret(*plain);
    return text;
}

// Tests the form only: no key is loaded, so true does not promise that decipherForUser will
// succeed.
bool isEncipheredForUser(const QString &text)
{
    return sealedBytesOf(text).has_value();
}

} // namespace common
