/*
 * Turns passwords into Argon2id text through libsodium and checks them against it. Stored text
 * passes matchHash, which looks at its form, then checkedHash, which also bounds its cost, before
 * the library verifies it or judges its parameters. Neither hashPassword nor verifyPassword
 * normalises its password, so the caller must give both the same normalizarContrasena form.
 */
#include "common/passwordhash.h"

#include "common/userkeys.h"

#include <QRegularExpression>

#include <sodium.h>

namespace common {

namespace {

constexpr unsigned long long opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
// The largest cost accepted for a check: the library's "sensitive" level.
constexpr quint64 maxCostKiBPasses
    = quint64(crypto_pwhash_MEMLIMIT_SENSITIVE / 1024) * crypto_pwhash_OPSLIMIT_SENSITIVE;

const QRegularExpression &hashPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\$argon2id\\$v=19\\$m=([0-9]{1,10}),t=([0-9]{1,10}),"
                       "p=([0-9]{1,3})\\$[A-Za-z0-9+/]{11,64}\\$[A-Za-z0-9+/]{16,86}$"));
    return pattern;
}

QRegularExpressionMatch matchHash(const QString &text)
{
    // The library's buffer is 128 bytes with the closing NUL, so 127 characters is the longest
    // text examined.
    if (text.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return QRegularExpressionMatch();
    return hashPattern().match(text);
}

// The hash as the NUL-terminated ASCII text the library expects; empty when
// it is no hash or its cost is out of bounds.
QByteArray checkedHash(const QString &text)
{
    const QRegularExpressionMatch match = matchHash(text);
    if (!match.hasMatch())
        return QByteArray();
    const quint64 kib = match.capturedView(1).toULongLong();
    const quint64 passes = match.capturedView(2).toULongLong();
    // Both factors are bounded before they are multiplied: ten digits allow 9999999999, whose
    // square overflows 64 bits, while two factors of at most 4194304 cannot. A hash made here has
    // m=65536,t=2, a product of 131072.
    if (kib == 0 || passes == 0 || kib > maxCostKiBPasses || passes > maxCostKiBPasses
        || kib * passes > maxCostKiBPasses)
        return QByteArray();
    return text.toLatin1();
}

} // namespace

QString normalizarContrasena(const QString &password)
{
    QString text = password.trimmed().toLower();
    text.remove(QChar(u'\0'));
    return text;
}

QString hashPassword(const QString &password)
{
    if (!cryptoReady())
        return QString();
    QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES] = {};
    const int rc = crypto_pwhash_str_alg(out, bytes.constData(), quint64(bytes.size()), opsLimit, memLimit,
                                         crypto_pwhash_ALG_ARGON2ID13);
    // Wiped before rc is examined, so that the copy is cleared on failure too.
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    if (rc != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password)
{
    const QByteArray stored = checkedHash(hash);
    if (stored.isEmpty() || !cryptoReady())
        return false;
    QByteArray bytes = password.toUtf8();
    const bool ok
        = crypto_pwhash_str_verify(stored.constData(), bytes.constData(), quint64(bytes.size())) == 0;
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    return ok;
}

bool isPasswordHash(const QString &text)
{
    return matchHash(text).hasMatch();
}

// Also true when the library is unusable; hashPassword then gives empty text, which must not
// replace the stored hash.
bool needsRehash(const QString &hash)
{
    const QByteArray stored = checkedHash(hash);
    if (stored.isEmpty() || !cryptoReady())
        return true;
    return crypto_pwhash_str_needs_rehash(stored.constData(), opsLimit, memLimit) != 0;
}

} // namespace common
