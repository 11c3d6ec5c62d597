#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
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

// Keys derived with SealingKey::derive, kept so that deriving again for the
// same secret, salt and costs costs nothing: up to a bound, the least
// recently used dropped first. A key is found by a keyed hash (BLAKE2b, its
// key random for each cache) of the costs, the salt and the secret: the
// secret itself is never kept. The keys lie in guarded memory and are wiped
// when dropped, on clear and when the cache goes. Safe to use from several
// threads.
class SealingKeyCache
{
public:
    // A key as looked up: kept already, or derived now and not kept until
    // given to keep(). key is null when it could not be derived.
    struct Lookup
    {
        std::shared_ptr<const SealingKey> key;
        bool kept = false;
        QByteArray id; // empty when the cache cannot be used: the key is then never kept
    };

    explicit SealingKeyCache(qsizetype capacity);
    ~SealingKeyCache();
    SealingKeyCache(const SealingKeyCache &) = delete;
    SealingKeyCache &operator=(const SealingKeyCache &) = delete;

    // The key SealingKey::derive gives for these arguments.
    Lookup obtain(QByteArrayView secret, QByteArrayView salt, quint32 opsLimit, quint32 memKiB);
    // Keeps a key obtained, once it has proved right (it opened or sealed
    // something), so that a wrong secret does not fill the cache.
    void keep(const Lookup &lookup);
    // Drops and wipes every key.
    void clear();
    qsizetype size() const;
    qsizetype capacity() const;
    // Sets the bound (at least 1), dropping the least recently used keys
    // above it.
    void setCapacity(qsizetype capacity);
    // Derivations obtain has run.
    quint64 derivations() const { return m_derivations.load(); }

private:
    struct Slot
    {
        QByteArray id;
        std::shared_ptr<const SealingKey> key;
    };
    QByteArray idOf(QByteArrayView secret, QByteArrayView salt, quint32 opsLimit, quint32 memKiB) const;
    void trim();

    mutable std::mutex m_mutex;
    unsigned char *m_hashKey = nullptr; // guarded memory
    std::list<Slot> m_slots; // most recently used first
    qsizetype m_capacity;
    std::atomic<quint64> m_derivations { 0 };
};

// Random bytes from libsodium (salts, nonces); empty when it cannot be used.
QByteArray randomBytes(qsizetype count);

// Overwrite what held a secret, then empty it.
void wipeSecret(QByteArray &bytes);
void wipeSecret(QString &text);

} // namespace common
