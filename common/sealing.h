#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

namespace common {

// A key that seals bytes with libsodium's secretbox (XSalsa20-Poly1305): a
// sealed text is a random nonce followed by the authenticator and the
// enciphered bytes, so it differs at every seal and any change to it, or a
// wrong key, is detected on opening. The key lies in guarded memory and is
// wiped when the object goes. Every failure gives an invalid key, an empty
// sealed text or no value; nothing throws.
class SealingKey
{
public:
    static constexpr qsizetype keyBytes = 32;
    // Salt of the key derivation.
    static constexpr qsizetype saltBytes = 16;
    static constexpr qsizetype nonceBytes = 24;
    static constexpr qsizetype macBytes = 16;
    // What a sealed text adds to its plain bytes.
    static constexpr qsizetype overheadBytes = nonceBytes + macBytes;

    // An invalid key.
    SealingKey();
    SealingKey(SealingKey &&other) noexcept;
    SealingKey &operator=(SealingKey &&other) noexcept;
    ~SealingKey();

    // Argon2id (version 1.3) over secret and salt (saltBytes long), with
    // opsLimit passes over memKiB KiB of memory. Invalid when the salt has
    // another length, the limits are outside libsodium's or the memory
    // cannot be had.
    static SealingKey derive(QByteArrayView secret, QByteArrayView salt, quint32 opsLimit, quint32 memKiB);
    // The key of these keyBytes raw bytes; invalid for another length.
    static SealingKey fromBytes(QByteArrayView key);

    bool isValid() const { return bool(m_key); }

    // Nonce, authenticator and cipher text of plain; empty when not valid.
    QByteArray seal(QByteArrayView plain) const;
    // The plain bytes of a sealed text; no value when the key is not valid,
    // the text is too short, was altered or was sealed with another key.
    std::optional<QByteArray> open(QByteArrayView sealed) const;

    struct Material;
    struct MaterialDeleter
    {
        void operator()(Material *material) const;
    };

private:
    std::unique_ptr<Material, MaterialDeleter> m_key;
};

// Random bytes from libsodium (salts, nonces); empty when it cannot be used.
QByteArray randomBytes(qsizetype count);

// Overwrite what held a secret, then empty it.
void wipeSecret(QByteArray &bytes);
void wipeSecret(QString &text);

} // namespace common
