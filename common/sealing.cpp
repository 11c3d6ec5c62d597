#include "common/sealing.h"

#include "common/userkeys.h"

#include <sodium.h>

namespace common {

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
    QByteArray sealed(overheadBytes + plain.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(out, nonceBytes);
    if (crypto_secretbox_easy(out + nonceBytes, bytesOf(plain), quint64(plain.size()), out, m_key->bytes)
        != 0)
        return QByteArray();
    return sealed;
}

std::optional<QByteArray> SealingKey::open(QByteArrayView sealed) const
{
    if (!m_key || sealed.size() < overheadBytes)
        return std::nullopt;
    const unsigned char *in = bytesOf(sealed);
    QByteArray plain(sealed.size() - overheadBytes, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), in + nonceBytes,
                                   quint64(sealed.size() - nonceBytes), in, m_key->bytes)
        != 0) {
        wipeSecret(plain);
        return std::nullopt;
    }
    return plain;
}

QByteArray randomBytes(qsizetype count)
{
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
    if (!text.isEmpty())
        sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace common
