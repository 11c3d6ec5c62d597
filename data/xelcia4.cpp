#include "data/xelcia4.h"

#include "common/sealing.h"
#include "common/settingsfile.h"
#include "common/textcompare.h"
#include "common/userkeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QSet>
#include <QtEndian>

#include <mutex>
#include <optional>

namespace data {

namespace {

using common::SealingKey;
using common::wipeSecret;

// File layout: magic (8) | Argon2id passes (u32 LE) | memory in KiB (u32 LE)
// | salt | the content's UTF-8 line form sealed with the derived key (nonce,
// authenticator, cipher text).
const QByteArray fileMagic = QByteArrayLiteral("VNKCIA4\x01");
constexpr qsizetype saltBytes = SealingKey::saltBytes;
constexpr qsizetype sealedStart = 8 + 4 + 4 + saltBytes;

// Moderate cost: connection files are opened at every start and by every
// listing; the process keeps the keys it derived (XelCIA4's key cache).
constexpr quint32 defaultOps = 2;
constexpr quint32 defaultMemKiB = 16 * 1024;
// What a file may ask for, so that a crafted header cannot stall a reader.
constexpr quint32 maxOps = 10;
constexpr quint32 minMemKiB = 8;
constexpr quint32 maxMemKiB = 256 * 1024;
// What a file may ask for when it is read for a listing, where every file of
// the folder is opened: at most twice the passes and four times the memory
// of what the store writes.
constexpr quint32 maxListingOps = 2 * defaultOps;
constexpr quint32 maxListingMemKiB = 4 * defaultMemKiB;

const QString lineBreak = QStringLiteral("\r\n");

QString encode(QStringView text, bool key)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'%':
            out += QLatin1String("%25");
            break;
        case u'#':
            out += QLatin1String("%23");
            break;
        case u'\r':
            out += QLatin1String("%0D");
            break;
        case u'\n':
            out += QLatin1String("%0A");
            break;
        case u'[':
            out += key ? QLatin1String("%5B") : QLatin1String("[");
            break;
        case u']':
            out += key ? QLatin1String("%5D") : QLatin1String("]");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Turns back exactly the sequences encode writes; any other "%" stays.
QString decode(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 2 < text.size()) {
            const QString code = text.mid(i + 1, 2).toString().toUpper();
            QChar c;
            if (code == QLatin1String("25"))
                c = u'%';
            else if (code == QLatin1String("23"))
                c = u'#';
            else if (code == QLatin1String("0D"))
                c = u'\r';
            else if (code == QLatin1String("0A"))
                c = u'\n';
            else if (code == QLatin1String("5B"))
                c = u'[';
            else if (code == QLatin1String("5D"))
                c = u']';
            if (!c.isNull()) {
                out += c;
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

qsizetype indexOfKey(const QList<XelCIA4::Entry> &entries, QStringView key)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (common::textEquals(entries[i].key, key))
            return i;
    }
    return -1;
}

QList<XelCIA4::Entry> parseContent(const QString &text)
{
    QList<XelCIA4::Entry> entries;
    QSet<QString> seen; // folded keys, so that a long file parses in linear time
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        QStringView line = QStringView(text).mid(start, end - start);
        start = end + ((end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n') ? 2 : 1);

        while (!line.isEmpty() && (line.front() == u' ' || line.front() == u'\t'))
            line = line.mid(1);
        if (!line.startsWith(u'['))
            continue;
        const qsizetype close = line.indexOf(QLatin1String("]="), 1);
        if (close < 0)
            continue;
        const QString key = decode(line.mid(1, close - 1));
        if (key.isEmpty())
            continue;
        QStringView value = line.mid(close + 2);
        // The value ends at the last "#" of the line, when only blanks follow.
        const qsizetype hash = value.lastIndexOf(u'#');
        if (hash >= 0 && value.mid(hash + 1).trimmed().isEmpty())
            value = value.left(hash);
        const QString folded = common::foldCase(key);
        if (seen.contains(folded))
            continue; // the first entry of a key wins
        seen.insert(folded);
        entries.append({ key, decode(value) });
    }
    return entries;
}

QString contentText(const QList<XelCIA4::Entry> &entries)
{
    QString text;
    for (const XelCIA4::Entry &entry : entries) {
        if (!text.isEmpty())
            text += lineBreak;
        text += u'[' + encode(entry.key, true) + QLatin1String("]=") + encode(entry.value, false) + u'#';
    }
    return text;
}

// The bytes of a plain file as text, when they are text in the line form:
// no control character (C0, DEL or C1) but tab, CR and LF, at least one entry, and every
// line that is not blank an entry "[key]=value#". A damaged enciphered file
// never passes: its header is neither "[" nor free of NUL bytes.
std::optional<QString> plainText(const QByteArray &bytes)
{
    QString text;
    common::SettingsEncoding encoding;
    if (!common::decodeSettingsText(bytes, text, encoding))
        return std::nullopt;
    bool entry = false;
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        for (const QChar c : line) {
            if ((c.unicode() < 0x20 && c != u'\t') || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) {
                wipeSecret(text);
                return std::nullopt;
            }
        }
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (!line.startsWith(u'[') || !line.endsWith(u'#') || line.indexOf(QLatin1String("]="), 2) < 0) {
            wipeSecret(text);
            return std::nullopt;
        }
        entry = true;
    }
    if (!entry) {
        wipeSecret(text);
        return std::nullopt;
    }
    return text;
}

void putLE32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

bool XelCIA4::isSecretKey(QStringView clave)
{
    return common::textEquals(clave, u"pwd") || common::textEquals(clave, u"passprograma");
}

XelCIA4::XelCIA4() = default;

XelCIA4::~XelCIA4()
{
    clearContent();
    wipeSecret(m_passPhrase);
    wipeSecret(m_secondKey);
}

void XelCIA4::setFraseClave(const QString &frase)
{
    if (frase == m_passPhrase)
        return;
    wipeSecret(m_passPhrase);
    m_passPhrase = frase;
}

void XelCIA4::setClaveSecundaria(const QString &clave)
{
    if (clave == m_secondKey)
        return;
    wipeSecret(m_secondKey);
    m_secondKey = clave;
}

void XelCIA4::resetOptions()
{
    m_flagOption1 = false;
    m_flagOption2 = false;
    m_numberOption = 0;
}

namespace {

// One for the process; wiped at exit with the static.
common::SealingKeyCache &keyCache()
{
    static common::SealingKeyCache cache(XelCIA4::keyCacheCapacity);
    return cache;
}

// Files that the key derived for them did not open, each remembered by a
// keyed hash (the process's own random key) of the store's settings and the
// file's bytes, so that nothing kept tells either: the same bytes never open
// with the same settings, so they are refused again without a derivation.
// The oldest is forgotten first.
class FailedOpens
{
public:
    static constexpr qsizetype capacity = 256;

    QByteArray idOf(const QByteArray &material, const QByteArray &bytes)
    {
        std::lock_guard lock(m_mutex);
        if (m_key.isEmpty())
            m_key = common::randomBytes(32);
        if (m_key.isEmpty())
            return {};
        QMessageAuthenticationCode mac(QCryptographicHash::Sha256, m_key);
        QByteArray length;
        putLE32(length, quint32(material.size()));
        mac.addData(length);
        mac.addData(material);
        mac.addData(bytes);
        return mac.result();
    }

    bool contains(const QByteArray &id) const
    {
        std::lock_guard lock(m_mutex);
        return !id.isEmpty() && m_ids.contains(id);
    }

    void add(const QByteArray &id)
    {
        std::lock_guard lock(m_mutex);
        if (id.isEmpty() || m_ids.contains(id))
            return;
        if (m_order.size() >= capacity)
            m_ids.remove(m_order.takeFirst());
        m_ids.insert(id);
        m_order.append(id);
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_ids.clear();
        m_order.clear();
    }

private:
    mutable std::mutex m_mutex;
    QByteArray m_key;
    QSet<QByteArray> m_ids;
    QList<QByteArray> m_order;
};

FailedOpens &failedOpens()
{
    static FailedOpens failed;
    return failed;
}

// The store's two settings, unambiguously joined: the length of the pass
// phrase first.
QByteArray keyMaterial(const QString &passPhrase, const QString &secondKey)
{
    QByteArray phrase = passPhrase.toUtf8();
    QByteArray second = secondKey.toUtf8();
    QByteArray material;
    putLE32(material, quint32(phrase.size()));
    material += phrase;
    material += second;
    wipeSecret(phrase);
    wipeSecret(second);
    return material;
}

} // namespace

void XelCIA4::clearKeyCache()
{
    keyCache().clear();
    failedOpens().clear();
}

qsizetype XelCIA4::cachedKeyCount()
{
    return keyCache().size();
}

quint64 XelCIA4::keyDerivations()
{
    return keyCache().derivations();
}

void XelCIA4::setKeyCacheLimit(qsizetype limit)
{
    keyCache().setCapacity(qBound<qsizetype>(1, limit, keyCacheCapacity));
}

common::SealingKeyCache::Lookup XelCIA4::cipherKey(const QByteArray &salt, quint32 opsLimit,
                                                   quint32 memLimitKiB) const
{
    if (!common::cryptoReady() || salt.size() != saltBytes)
        return {};
    QByteArray material = keyMaterial(m_passPhrase, m_secondKey);
    common::SealingKeyCache::Lookup key = keyCache().obtain(material, salt, opsLimit, memLimitKiB);
    wipeSecret(material);
    return key;
}

void XelCIA4::clearContent()
{
    for (Entry &entry : m_entries)
        wipeSecret(entry.value);
    m_entries.clear();
    m_salt.clear();
    m_ops = 0;
    m_memKiB = 0;
}

struct XelCIA4::Loaded
{
    qint32 result = NoLegible;
    QList<Entry> entries;
    QByteArray salt; // empty for a plain file
    quint32 ops = 0;
    quint32 memKiB = 0;
    QString error;
};

XelCIA4::Loaded XelCIA4::load(bool listing)
{
    Loaded loaded;
    // A link that points nowhere is not a missing file: writing would
    // replace the link.
    if (QFileInfo(m_fileName).isSymLink() && !QFileInfo::exists(m_fileName)) {
        loaded.error = QStringLiteral("No se puede leer el fichero de conexión %1")
                           .arg(QDir::toNativeSeparators(m_fileName));
        return loaded;
    }
    common::SettingsFileRead read = common::readSettingsFile(m_fileName);
    if (read.outcome == common::SettingsFileRead::Missing) {
        loaded.result = NoExiste;
        return loaded;
    }
    if (read.outcome != common::SettingsFileRead::Read) {
        loaded.error = read.message;
        return loaded;
    }
    QByteArray &bytes = read.bytes;
    const auto damaged = [this, &bytes, &loaded]() {
        wipeSecret(bytes);
        loaded.result = NoDescifrable;
        loaded.error = QStringLiteral("El fichero de conexión está dañado: %1")
                           .arg(QDir::toNativeSeparators(m_fileName));
        return std::move(loaded);
    };

    if (!bytes.startsWith(fileMagic)) {
        std::optional<QString> text = plainText(bytes);
        wipeSecret(bytes);
        if (!text)
            return damaged();
        loaded.entries = parseContent(*text);
        wipeSecret(*text);
        loaded.result = Abierto;
        return loaded;
    }
    if (bytes.size() < sealedStart + SealingKey::overheadBytes)
        return damaged();
    const char *in = bytes.constData();
    const quint32 ops = qFromLittleEndian<quint32>(in + 8);
    const quint32 memKiB = qFromLittleEndian<quint32>(in + 12);
    if (ops < 1 || ops > maxOps || memKiB < minMemKiB || memKiB > maxMemKiB)
        return damaged();
    if (listing && (ops > maxListingOps || memKiB > maxListingMemKiB)) {
        wipeSecret(bytes);
        loaded.result = NoDescifrable;
        loaded.error
            = QStringLiteral("El fichero de conexión %1 pide para descifrarse más de lo que se admite "
                             "al listar las conexiones")
                  .arg(QDir::toNativeSeparators(m_fileName));
        return loaded;
    }
    QByteArray material = keyMaterial(m_passPhrase, m_secondKey);
    const QByteArray failure = failedOpens().idOf(material, bytes);
    wipeSecret(material);
    if (failedOpens().contains(failure))
        return damaged();
    const QByteArray salt = bytes.mid(16, saltBytes);
    // A key kept for this salt and these settings spares the derivation.
    const common::SealingKeyCache::Lookup key = cipherKey(salt, ops, memKiB);
    if (!key.key)
        return damaged();
    std::optional<QByteArray> plain = key.key->open(QByteArrayView(bytes).sliced(sealedStart));
    if (!plain) {
        failedOpens().add(failure);
        return damaged();
    }
    keyCache().keep(key);
    QString text = QString::fromUtf8(*plain);
    wipeSecret(*plain);
    wipeSecret(bytes);
    loaded.entries = parseContent(text);
    wipeSecret(text);
    loaded.salt = salt;
    loaded.ops = ops;
    loaded.memKiB = memKiB;
    loaded.result = Abierto;
    return loaded;
}

qint32 XelCIA4::Abrir(const QString &fichero, qint32 modo)
{
    Cerrar();
    m_lastError.clear();
    if (fichero.isEmpty()) {
        m_lastError = QStringLiteral("No se ha indicado el fichero de conexión");
        return NoLegible;
    }
    m_fileName = QDir::cleanPath(fichero);
    Loaded loaded = load(modo == 2);
    m_lastError = loaded.error;
    if (loaded.result == Abierto || loaded.result == NoExiste) {
        m_entries = std::move(loaded.entries);
        m_salt = loaded.salt;
        m_ops = loaded.ops;
        m_memKiB = loaded.memKiB;
        m_plain = loaded.result == Abierto && loaded.salt.isEmpty();
        m_writable = true;
    }
    return loaded.result;
}

QString XelCIA4::Leer(const QString &clave) const
{
    const qsizetype i = indexOfKey(m_entries, clave);
    if (i < 0)
        return missingValue();
    const QString &value = m_entries[i].value;
    if (isSecretKey(clave) && common::isEncipheredForUser(value))
        return common::decipherForUser(value).value_or(QString());
    return value;
}

bool XelCIA4::Escribir(const QString &clave, const QString &valor)
{
    m_lastError.clear();
    if (clave.isEmpty()) {
        m_lastError = QStringLiteral("Falta el nombre de la clave");
        return false;
    }
    if (!canWrite())
        return false;

    QString stored = valor;
    if (isSecretKey(clave)) {
        QString problema;
        stored = common::encipherForUser(valor, &problema);
        if (stored.isEmpty()) {
            m_lastError = QStringLiteral("No se puede proteger el valor para el usuario actual: ") + problema;
            return false;
        }
    }
    return update([&clave, &stored](QList<Entry> &entries) {
        const qsizetype i = indexOfKey(entries, clave);
        if (i >= 0) {
            wipeSecret(entries[i].value);
            entries[i].value = stored;
        } else {
            entries.append({ clave, stored });
        }
    });
}

QString XelCIA4::Contenido() const
{
    return contentText(m_entries);
}

void XelCIA4::setContenido(const QString &texto)
{
    m_lastError.clear();
    if (!canWrite())
        return;
    QList<Entry> replacement = parseContent(texto);
    update([&replacement](QList<Entry> &entries) {
        for (Entry &entry : entries)
            wipeSecret(entry.value);
        entries = std::move(replacement);
    });
}

void XelCIA4::Cerrar()
{
    clearContent();
    m_fileName.clear();
    m_writable = false;
    m_plain = false;
}

bool XelCIA4::canWrite()
{
    if (!isOpen()) {
        m_lastError = QStringLiteral("No hay ningún fichero de conexión abierto");
        return false;
    }
    if (!m_writable) {
        m_lastError
            = QStringLiteral("El fichero de conexión %1 no se pudo abrir; no se escribe").arg(m_fileName);
        return false;
    }
    if (m_passPhrase.isEmpty() && m_secondKey.isEmpty()) {
        m_lastError = QStringLiteral("Faltan la frase clave y la clave secundaria del almacén de conexiones");
        return false;
    }
    if (!common::cryptoReady()) {
        m_lastError = QStringLiteral("No se puede usar la biblioteca de cifrado");
        return false;
    }
    return true;
}

template<typename Change> bool XelCIA4::update(Change change)
{
    const QString folder = QFileInfo(m_fileName).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            m_lastError = QStringLiteral("No se puede crear la carpeta %1").arg(folder);
            return false;
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const common::SettingsFileLock lock(m_fileName);
    if (!lock.isLocked()) {
        m_lastError = lock.message();
        return false;
    }
    // The file as it is now: another process may have written it since.
    Loaded current = load();
    if (current.result == NoExiste) {
        // Gone meanwhile (or never made): what this store holds is kept.
        current.entries = m_entries;
        current.salt = m_salt;
        current.ops = m_ops;
        current.memKiB = m_memKiB;
    } else if (current.result != Abierto) {
        m_lastError = current.error;
        return false;
    }
    change(current.entries);
    return save(std::move(current.entries), current.salt, current.ops, current.memKiB);
}

bool XelCIA4::save(QList<Entry> entries, const QByteArray &fileSalt, quint32 opsLimit, quint32 memLimitKiB)
{
    // Secrets that came in the clear (plain file, Contenido) are protected now.
    for (Entry &entry : entries) {
        if (isSecretKey(entry.key) && !common::isEncipheredForUser(entry.value)) {
            QString problema;
            QString cipher = common::encipherForUser(entry.value, &problema);
            if (cipher.isEmpty()) {
                m_lastError
                    = QStringLiteral("No se puede proteger el valor para el usuario actual: ") + problema;
                return false;
            }
            wipeSecret(entry.value);
            entry.value = cipher;
        }
    }

    // Rewriting a file keeps its salt and costs (its key is kept), with a
    // new nonce; a plain or new file gets a new salt.
    QByteArray salt = fileSalt;
    quint32 ops = opsLimit;
    quint32 memKiB = memLimitKiB;
    if (salt.isEmpty()) {
        salt = common::randomBytes(saltBytes);
        ops = defaultOps;
        memKiB = defaultMemKiB;
    }
    const common::SealingKeyCache::Lookup key = cipherKey(salt, ops, memKiB);
    if (!key.key) {
        m_lastError = QStringLiteral("No se puede obtener la clave de cifrado del almacén de conexiones");
        return false;
    }

    QString text = contentText(entries);
    QByteArray plain = text.toUtf8();
    wipeSecret(text);
    const QByteArray sealed = key.key->seal(plain);
    wipeSecret(plain);
    if (sealed.isEmpty()) {
        m_lastError = QStringLiteral("No se puede cifrar el fichero de conexión %1").arg(m_fileName);
        return false;
    }
    QByteArray out = fileMagic;
    putLE32(out, ops);
    putLE32(out, memKiB);
    out += salt;
    out += sealed;

    QString message;
    if (!common::writeSettingsFile(m_fileName, out, true, message)) {
        m_lastError = message;
        return false;
    }
    keyCache().keep(key);

    for (Entry &entry : m_entries)
        wipeSecret(entry.value);
    m_entries = std::move(entries);
    m_salt = salt;
    m_ops = ops;
    m_memKiB = memKiB;
    m_plain = false;
    return true;
}

} // namespace data
