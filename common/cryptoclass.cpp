/*
 * Enciphers and deciphers a text under a key derived from a password, and signs and verifies it
 * with the user's keys through libsodium. Each operation sets the status to 0, does its work in a
 * lambda under trappedWithPrefix and sets the final status after it, so a thrown error ends like a
 * reported one. Encrypt and Decrypt have to agree on the byte layout below, since one joins the
 * parts that the other cuts out by offset. Sign and Validate load the keys anew at each call and
 * meet in the Base64 text of m_signature.
 */
#include "common/cryptoclass.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/sealing.h"
#include "common/userkeys.h"

#include <sodium.h>

#include <optional>

namespace common {

namespace {

// Layout of a cipher text (before Base64): format byte, salt of the key
// derivation, then the text sealed with the derived key (nonce,
// authenticator, enciphered bytes).
constexpr char cipherFormat = 1;
constexpr qsizetype saltBytes = SealingKey::saltBytes;
// The format byte is at index 0 and the salt begins at index 1, so a salt of 16 bytes would put
// the sealed part at index 17.
constexpr qsizetype sealedStart = 1 + saltBytes;
constexpr qsizetype signatureBytes = crypto_sign_BYTES;

// libsodium reports a failure as -1; it stands for the system error code.
constexpr int failureCode = -1;

void reportFailure(const char *during)
{
    // The text follows the number directly, so it has to begin with a blank: " during
    // CryptEncrypt!" gives "Error -1 during CryptEncrypt!".
    msgBox(QStringLiteral("Error ") + QString::number(failureCode) + QLatin1String(during));
}

// The data length shown before a failed cipher call.
void reportBytesRequired(qsizetype length)
{
    msgBox(QStringLiteral("bytes required:") + QString::number(length));
}

// Bytes that held a secret are overwritten when they go.
struct WipeOnExit
{
    // A reference, so the guard must be declared after the array it wipes: it is then destroyed
    // first, while the array still exists.
    QByteArray &bytes;
    ~WipeOnExit() { wipeSecret(bytes); }
};

// Argon2id over the whole password (UTF-8) and the salt.
SealingKey derivedKey(const QString &password, QByteArrayView salt)
{
    QByteArray secret = password.toUtf8();
    const WipeOnExit wipe { secret };
    // The memory limit of libsodium is in bytes and is passed on in KiB. Both limits shape the key
    // but are not stored in the cipher text, so changing them makes existing texts undecipherable
    // unless the format byte tells old from new.
    return SealingKey::derive(secret, salt, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024);
}

// Base64 text back to bytes; nullopt when it is no Base64.
std::optional<QByteArray> fromBase64Text(const QString &text)
{
    // Blanks and line ends around the text are accepted; a wrong character within it fails instead
    // of being skipped. Empty text decodes to an empty array, not to nullopt, so the callers also
    // test the length.
    auto decoded
        = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

CryptoClass::CryptoClass()
{
    InitUser(); // its answer is not needed here
}

bool CryptoClass::InitUser()
{
    return trappedWithPrefix(
        u"ErrInitUser ", false,
        [&] {
            // The library has to be ready before the keys are loaded, and && keeps that order.
            if (cryptoReady() && UserKeys::load(true).isReady())
                return true;
            msgBox(QStringLiteral("Error creating key container! ") + QString::number(failureCode));
            return false;
        },
        MessageIcon::None);
}

void CryptoClass::Encrypt()
{
    m_status = 0;
    m_outBuffer.clear();
    const bool done = trappedWithPrefix(
        u"ErrEncrypt ", false,
        [&] {
            if (!cryptoReady()) {
                reportFailure(" during CryptAcquireContext!");
                return false;
            }
            QByteArray plain = m_inBuffer.toUtf8();
            const WipeOnExit wipe { plain };
            // A new salt for each call, so the same password gives a different key every time.
            const QByteArray salt = randomBytes(saltBytes);
            const SealingKey key = derivedKey(m_passWord, salt);
            if (!key.isValid()) {
                reportFailure(" during CryptDeriveKey!");
                return false;
            }
            const QByteArray sealed = key.seal(plain);
            // Even an empty text seals to a nonce and an authenticator, so an empty result means
            // failure.
            if (sealed.isEmpty()) {
                reportBytesRequired(plain.size());
                reportFailure(" during CryptEncrypt!");
                return false;
            }
            m_outBuffer = QString::fromLatin1(QByteArray(cipherFormat + salt + sealed).toBase64());
            return true;
        },
        MessageIcon::None);
    if (!done)
        m_outBuffer.clear();
    // Also set after a failure; the caller tells success by an OutBuffer that is not empty.
    m_status = 1;
}

void CryptoClass::Decrypt()
{
    m_status = 0;
    m_outBuffer.clear();
    trappedWithPrefix(
        u"ErrDecrypt ", false,
        [&] {
            if (m_inBuffer.isEmpty())
                return true; // nothing to decipher
            if (!cryptoReady()) {
                reportFailure(" during CryptAcquireContext!");
                return false;
            }
            // A text that is no cipher text of ours fails as an altered one does.
            const std::optional<QByteArray> cipher = fromBase64Text(m_inBuffer);
            const qsizetype length = cipher ? cipher->size() : 0;
            // The length is tested before at(0) and the slices below, which need that many bytes.
            // The minimum is the cipher text of an empty text.
            if (!cipher || length < sealedStart + SealingKey::overheadBytes
                || cipher->at(0) != cipherFormat) {
                reportBytesRequired(length);
                reportFailure(" during One pass security!");
                return false;
            }
            // A view into cipher, not a copy, so cipher has to outlive it.
            const QByteArrayView bytes(*cipher);
            const SealingKey key = derivedKey(m_passWord, bytes.sliced(1, saltBytes));
            if (!key.isValid()) {
                reportFailure(" during CryptDeriveKey!");
                return false;
            }
            // A wrong password still derives a valid key; it is here that the authenticator fails
            // to match.
            std::optional<QByteArray> plain = key.open(bytes.sliced(sealedStart));
            if (!plain) {
                reportBytesRequired(length);
                reportFailure(" during One pass security!");
                return false;
            }
            const WipeOnExit wipe { *plain };
            m_outBuffer = QString::fromUtf8(*plain);
            return true;
        },
        MessageIcon::None);
    m_status = 1;
}

void CryptoClass::Sign()
{
    m_status = 0;
    m_signature.clear();
    trappedWithPrefix(
        u"ErrSign ", false,
        [&] {
            const UserKeys keys = UserKeys::load(true);
            if (!keys.isReady()) {
                reportFailure(" during CryptAcquireContext!");
                return false;
            }
            // The signature covers the UTF-8 bytes, so Validate has to convert the text in the
            // same way.
            const QByteArray signature = keys.sign(m_inBuffer.toUtf8());
            if (signature.size() != signatureBytes) {
                reportFailure(" during CryptSignHash");
                return false;
            }
            m_signature = QString::fromLatin1(signature.toBase64());
            return true;
        },
        MessageIcon::None);
    m_status = 1;
}

void CryptoClass::Validate()
{
    m_status = 0;
    const bool valid = trappedWithPrefix(
        u"ErrValidate ", false,
        [&] {
            const UserKeys keys = UserKeys::load(true);
            if (!keys.isReady()) {
                reportFailure(" during CryptAcquireContext!");
                return false;
            }
            // Anything that is no signature simply does not match.
            const std::optional<QByteArray> signature = fromBase64Text(m_signature);
            // This also covers the empty signature that a failed Sign leaves: it decodes to 0
            // bytes.
            if (!signature || signature->size() != signatureBytes)
                return false;
            return keys.verify(m_inBuffer.toUtf8(), *signature);
        },
        MessageIcon::None);
    // Keys that are not ready and trapped errors give 1 as well, so 1 does not tell a mismatch
    // from a check that could not be made.
    m_status = valid ? 2 : 1;
}

} // namespace common
