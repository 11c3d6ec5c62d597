#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace common {

// Ed25519 signatures with a given key and SHA-256 digests, through the same
// libsodium that common::UserKeys uses, so that no other library of the
// suite links a cipher library of its own.

inline constexpr int SignaturePublicKeyBytes = 32;
inline constexpr int SignatureSecretKeyBytes = 64;
inline constexpr int SignatureBytes = 64;
inline constexpr int Sha256Bytes = 32;

// True when signature (64 bytes) is publicKey's (32 bytes) detached Ed25519
// signature of message. Any other size of key or signature gives false.
bool verifyDetachedSignature(QByteArrayView message, QByteArrayView signature, QByteArrayView publicKey);

// A new Ed25519 key pair. The secret key (64 bytes) holds the public key in
// its second half; the caller wipes it (common::wipeSecret, sealing.h) when
// done.
struct SigningKeyPair
{
    QByteArray publicKey;
    QByteArray secretKey;
};
std::optional<SigningKeyPair> newSigningKeyPair();

// The detached Ed25519 signature (64 bytes) of message with secretKey;
// empty when the key is not 64 bytes or the library cannot be used.
QByteArray signDetached(QByteArrayView message, QByteArrayView secretKey);
// The public key (32 bytes) that belongs to secretKey; empty for a key
// that is not 64 bytes.
QByteArray publicKeyOfSecret(QByteArrayView secretKey);

// A SHA-256 digest fed chunk by chunk, so that a file of any size is hashed
// in bounded memory.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void addData(QByteArrayView bytes);
    // The 32-byte digest; the object is spent afterwards (a new one starts again).
    QByteArray result();

private:
    struct State;
    State *m_state;
};

QByteArray sha256(QByteArrayView bytes);

// The digest of a file read in chunks of 64 KiB. The file must be a regular
// file (a symbolic link is not followed; a FIFO or a device is refused
// without waiting for it). nullopt when it cannot be read; size receives the
// number of bytes hashed. progress, when given, receives the bytes of each
// chunk as it is hashed (a long check can show how far it got).
std::optional<QByteArray> sha256OfFile(const QString &path, qint64 *size = nullptr,
                                       const std::function<void(qint64 bytes)> &progress = {});

} // namespace common
