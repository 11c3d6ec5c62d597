/*
 * Wraps libsodium's Ed25519 signatures and SHA-256 in Qt byte arrays. The signature functions
 * first check that the library is ready and that sizes fit, then report failure as false, an empty
 * array or no value. Both digest helpers feed the incremental hash object, the file one chunk by
 * chunk from a descriptor it has checked.
 */
#include "common/firmas.h"

#include "common/sealing.h"
#include "common/userkeys.h"

#include <QFile>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

// The header states these sizes without including sodium.h; a mismatch stops the build here.
static_assert(SignaturePublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(SignatureSecretKeyBytes == crypto_sign_SECRETKEYBYTES);
static_assert(SignatureBytes == crypto_sign_BYTES);
static_assert(Sha256Bytes == crypto_hash_sha256_BYTES);

namespace {

const unsigned char *bytesOf(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char *>(view.data());
}

} // namespace

bool verifyDetachedSignature(QByteArrayView message, QByteArrayView signature, QByteArrayView publicKey)
{
    // The library receives bare pointers for key and signature and reads fixed lengths, so a
    // shorter array would be read past its end.
    if (!cryptoReady() || signature.size() != SignatureBytes || publicKey.size() != SignaturePublicKeyBytes)
        return false;
    return crypto_sign_verify_detached(bytesOf(signature), bytesOf(message),
                                       static_cast<unsigned long long>(message.size()), bytesOf(publicKey))
        == 0;
}

std::optional<SigningKeyPair> newSigningKeyPair()
{
    if (!cryptoReady())
        return std::nullopt;
    SigningKeyPair pair;
    pair.publicKey.resize(SignaturePublicKeyBytes);
    pair.secretKey.resize(SignatureSecretKeyBytes);
    if (crypto_sign_keypair(reinterpret_cast<unsigned char *>(pair.publicKey.data()),
                            reinterpret_cast<unsigned char *>(pair.secretKey.data()))
        != 0) {
        // The buffer may already hold key material, so it is wiped before being dropped.
        wipeSecret(pair.secretKey);
        return std::nullopt;
    }
    return pair;
}

QByteArray signDetached(QByteArrayView message, QByteArrayView secretKey)
{
    if (!cryptoReady() || secretKey.size() != SignatureSecretKeyBytes)
        return QByteArray();
    QByteArray signature(SignatureBytes, Qt::Uninitialized);
    if (crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr, bytesOf(message),
                             static_cast<unsigned long long>(message.size()), bytesOf(secretKey))
        != 0)
        return QByteArray();
    return signature;
}

QByteArray publicKeyOfSecret(QByteArrayView secretKey)
{
    if (!cryptoReady() || secretKey.size() != SignatureSecretKeyBytes)
        return QByteArray();
    QByteArray publicKey(SignaturePublicKeyBytes, Qt::Uninitialized);
    if (crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char *>(publicKey.data()), bytesOf(secretKey))
        != 0)
        return QByteArray();
    return publicKey;
}

// Defined here so that users of the header need no sodium.h.
struct Sha256::State
{
    crypto_hash_sha256_state state;
};

Sha256::Sha256()
    : m_state(new State)
{
    cryptoReady();
    crypto_hash_sha256_init(&m_state->state);
}

Sha256::~Sha256()
{
    // The state can hold remains of the hashed data. Unlike a plain memset before a delete, this
    // call is not optimised away.
    sodium_memzero(m_state, sizeof(State));
    delete m_state;
}

void Sha256::addData(QByteArrayView bytes)
{
    crypto_hash_sha256_update(&m_state->state, bytesOf(bytes), static_cast<unsigned long long>(bytes.size()));
}

QByteArray Sha256::result()
{
    QByteArray digest(Sha256Bytes, Qt::Uninitialized);
    crypto_hash_sha256_final(&m_state->state, reinterpret_cast<unsigned char *>(digest.data()));
    // Finishing uses up the state; initialising it again lets the next addData begin a new digest.
    crypto_hash_sha256_init(&m_state->state);
    return digest;
}

QByteArray sha256(QByteArrayView bytes)
{
    Sha256 hash;
    hash.addData(bytes);
    return hash.result();
}

std::optional<QByteArray> sha256OfFile(const QString &path, qint64 *size,
                                       const std::function<void(qint64 bytes)> &progress)
{
    // Cleared first, so a failure leaves 0 and not a partial count.
    if (size)
        *size = 0;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps the open from waiting for a FIFO's writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one. O_NOFOLLOW refuses a link in the last part of the path,
    // not in its folders.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info
    {
    };
    // Asking the open descriptor, not the path, checks the same file that is read below, even if
    // the name is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    Sha256 hash;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), size_t(chunk.size()));
        // A signal interrupted the read before any data arrived, so it is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        // A read may return less than the buffer holds, so just the bytes received are hashed:
        // 100,000 bytes typically arrive as 65,536 and 34,464. An empty file skips this and gives
        // the digest of no data.
        hash.addData(QByteArrayView(chunk.constData(), got));
        total += got;
        if (progress)
            progress(got);
    }
    ::close(fd);
    if (size)
        *size = total;
    return hash.result();
}

} // namespace common
