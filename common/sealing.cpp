/*
 * Derives or loads secretbox keys, seals and opens byte arrays with them, and caches derived keys
 * in memory. Key bytes sit in a sodium_malloc allocation owned by a unique_ptr, and a null m_key
 * is what marks a key as invalid. A user of the cache calls obtain, tries the key and hands the
 * same Lookup to keep once it has worked; until then the key is not in the list. The list and its
 * bound are shared between threads under m_mutex, while the hash key is set in the constructor and
 * only read until the destructor frees it.
 */
#include "common/sealing.h"

#include "common/userkeys.h"

#include <QtEndian>

#include <sodium.h>

namespace common {

// The header gives these sizes as literals, without sodium.h. The offsets in seal and open rest on
// them, so a mismatch with libsodium stops the build.
static_assert(SealingKey::keyBytes == crypto_secretbox_KEYBYTES);
static_assert(SealingKey::saltBytes == crypto_pwhash_SALTBYTES);
static_assert(SealingKey::nonceBytes == crypto_secretbox_NONCEBYTES);
static_assert(SealingKey::macBytes == crypto_secretbox_MACBYTES);

struct SealingKey::Material
{
    unsigned char bytes[crypto_secretbox_KEYBYTES];
};

void SealingKey::MaterialDeleter::operator()(Material *material) const
{
    sodium_free(material); // wipes the memory
}

namespace {

using MaterialPtr = std::unique_ptr<SealingKey::Material, SealingKey::MaterialDeleter>;

// Null when libsodium is not ready or has no memory to give. The memory holds no key yet: the
// caller fills it before handing it out.
MaterialPtr newMaterial()
{
    if (!cryptoReady())
        return MaterialPtr();
    return MaterialPtr(static_cast<SealingKey::Material *>(sodium_malloc(sizeof(SealingKey::Material))));
}

const unsigned char *bytesOf(QByteArrayView bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.data());
}

} // namespace

SealingKey::SealingKey() = default;
SealingKey::SealingKey(SealingKey &&other) noexcept = default;
SealingKey &SealingKey::operator=(SealingKey &&other) noexcept = default;
SealingKey::~SealingKey() = default;

SealingKey SealingKey::derive(QByteArrayView secret, QByteArrayView salt, quint32 opsLimit, quint32 memKiB)
{
    SealingKey key;
    // The cast comes before the product: 4194304 KiB times 1024 is 2^32, which would wrap to 0 in
    // 32 bits and fail the check.
    if (salt.size() != saltBytes || opsLimit < crypto_pwhash_OPSLIMIT_MIN
        || size_t(memKiB) * 1024 < crypto_pwhash_MEMLIMIT_MIN)
        return key;
    MaterialPtr material = newMaterial();
    if (!material)
        return key;
    // crypto_pwhash takes no null pointer, not even for an empty secret.
    static const char sinSecreto = 0;
    const char *const clave = secret.isEmpty() ? &sinSecreto : secret.data();
    if (crypto_pwhash(material->bytes, sizeof material->bytes, clave, quint64(secret.size()), bytesOf(salt),
                      opsLimit, size_t(memKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return key;
    // Set only after a successful derivation, so that every earlier return gives an invalid key.
    key.m_key = std::move(material);
    return key;
}

SealingKey SealingKey::fromBytes(QByteArrayView bytes)
{
    SealingKey key;
    if (bytes.size() != keyBytes)
        return key;
    key.m_key = newMaterial();
    if (key.m_key)
        memcpy(key.m_key->bytes, bytes.data(), sizeof key.m_key->bytes);
    return key;
}

QByteArray SealingKey::seal(QByteArrayView plain) const
{
    if (!m_key)
        return QByteArray();
    // Layout: nonce at 0, authenticator at 24, cipher text from 40. A plain text of 100 bytes
    // gives 140; an empty one gives 40, so an empty result can only mean failure.
    QByteArray sealed(overheadBytes + plain.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(sealed.data());
    // Fresh for each call: two texts sealed under one key with the same nonce would reveal their
    // XOR.
    randombytes_buf(out, nonceBytes);
    if (crypto_secretbox_easy(out + nonceBytes, bytesOf(plain), quint64(plain.size()), out, m_key->bytes)
        != 0)
        return QByteArray();
    return sealed;
}

std::optional<QByteArray> SealingKey::open(QByteArrayView sealed) const
{
    // Exactly 40 bytes is allowed: that is a sealed empty text, which opens to an empty array and
    // not to nullopt.
    if (!m_key || sealed.size() < overheadBytes)
        return std::nullopt;
    const unsigned char *in = bytesOf(sealed);
    QByteArray plain(sealed.size() - overheadBytes, Qt::Uninitialized);
    // The length passed covers authenticator and cipher text: for 140 sealed bytes it is 116, and
    // 100 plain bytes come out.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), in + nonceBytes,
                                   quint64(sealed.size() - nonceBytes), in, m_key->bytes)
        != 0) {
        wipeSecret(plain);
        return std::nullopt;
    }
    return plain;
}

// When m_hashKey stays null the cache still hands out keys: idOf returns empty ids, so obtain
// derives at each call and keep stores nothing.
SealingKeyCache::SealingKeyCache(qsizetype capacity)
    : m_capacity(qMax<qsizetype>(1, capacity))
{
    if (!cryptoReady())
        return;
    m_hashKey = static_cast<unsigned char *>(sodium_malloc(crypto_generichash_KEYBYTES));
    if (m_hashKey)
        crypto_generichash_keygen(m_hashKey);
}

SealingKeyCache::~SealingKeyCache()
{
    clear();
    if (m_hashKey)
        sodium_free(m_hashKey);
}

QByteArray SealingKeyCache::idOf(QByteArrayView secret, QByteArrayView salt, quint32 opsLimit,
                                 quint32 memKiB) const
{
    if (!m_hashKey)
        return QByteArray();
    // Fixed-size fields first, so that the joined input is unambiguous.
    unsigned char head[8];
    qToLittleEndian(opsLimit, head);
    qToLittleEndian(memKiB, head + 4);
    // The salt's length keeps salt "ab" with secret "c" apart from salt "a" with secret "bc". The
    // secret comes last and needs no length.
    const quint32 saltSize = quint32(salt.size());
    unsigned char saltLength[4];
    qToLittleEndian(saltSize, saltLength);
    crypto_generichash_state state;
    QByteArray id(crypto_generichash_BYTES, Qt::Uninitialized);
    if (crypto_generichash_init(&state, m_hashKey, crypto_generichash_KEYBYTES, size_t(id.size())) != 0)
        return QByteArray();
    crypto_generichash_update(&state, head, sizeof head);
    crypto_generichash_update(&state, saltLength, sizeof saltLength);
    crypto_generichash_update(&state, bytesOf(salt), size_t(salt.size()));
    crypto_generichash_update(&state, bytesOf(secret), size_t(secret.size()));
    crypto_generichash_final(&state, reinterpret_cast<unsigned char *>(id.data()), size_t(id.size()));
    // The state has absorbed the secret, so it is overwritten before the stack is reused.
    sodium_memzero(&state, sizeof state);
    return id;
}

SealingKeyCache::Lookup SealingKeyCache::obtain(QByteArrayView secret, QByteArrayView salt, quint32 opsLimit,
                                                quint32 memKiB)
{
    Lookup lookup;
    lookup.id = idOf(secret, salt, opsLimit, memKiB);
    if (!lookup.id.isEmpty()) {
        const std::lock_guard<std::mutex> guard(m_mutex);
        for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
            // Stored ids are never empty and share one length, so this stays within both buffers.
            if (sodium_memcmp(it->id.constData(), lookup.id.constData(), size_t(lookup.id.size())) == 0) {
                // splice relinks the node without copying it, so `it` stays valid for the lines
                // below.
                m_slots.splice(m_slots.begin(), m_slots, it);
                lookup.key = it->key;
                lookup.kept = true;
                return lookup;
            }
        }
    }
    // Not under the lock: a derivation takes long.
    ++m_derivations;
    // Two threads that miss on the same id both derive; keep then stores just one of the keys.
    SealingKey key = SealingKey::derive(secret, salt, opsLimit, memKiB);
    if (key.isValid())
        lookup.key = std::make_shared<const SealingKey>(std::move(key));
    return lookup;
}

void SealingKeyCache::keep(const Lookup &lookup)
{
    // A lookup marked kept is not stored again, even if its slot has been dropped since.
    if (lookup.kept || !lookup.key || !lookup.key->isValid() || lookup.id.isEmpty())
        return;
    const std::lock_guard<std::mutex> guard(m_mutex);
    // Another thread may have kept the same key meanwhile.
    for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
        if (sodium_memcmp(it->id.constData(), lookup.id.constData(), size_t(lookup.id.size())) == 0) {
            m_slots.splice(m_slots.begin(), m_slots, it);
            return;
        }
    }
    m_slots.push_front({ lookup.id, lookup.key });
    trim();
}

// The caller must hold m_mutex, which is not recursive. As the capacity is at least 1, the slot
// just pushed to the front survives.
void SealingKeyCache::trim()
{
    while (qsizetype(m_slots.size()) > m_capacity)
        m_slots.pop_back();
}

void SealingKeyCache::clear()
{
    // Declared outside the locked block, so the slots are destroyed after the mutex is released
    // and other threads do not wait for it.
    std::list<Slot> dropped;
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        dropped.swap(m_slots);
    }
    // The keys are wiped as the last holder lets them go (sodium_free).
}

qsizetype SealingKeyCache::size() const
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    return qsizetype(m_slots.size());
}

qsizetype SealingKeyCache::capacity() const
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_capacity;
}

void SealingKeyCache::setCapacity(qsizetype capacity)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_capacity = qMax<qsizetype>(1, capacity);
    trim();
}

QByteArray randomBytes(qsizetype count)
{
    // A count of zero or less also gives an empty array, so emptiness alone does not prove that
    // libsodium failed.
    if (count <= 0 || !cryptoReady())
        return QByteArray();
    QByteArray bytes(count, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(count));
    return bytes;
}

void wipeSecret(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

void wipeSecret(QString &text)
{
    // size() counts UTF-16 units of two bytes: 5 units are 10 bytes to overwrite. This must come
    // before clear(), which lets the buffer go.
    if (!text.isEmpty())
        sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace common
