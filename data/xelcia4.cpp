#include "data/xelcia4.h"

#include "common/sealing.h"
#include "common/textcompare.h"
#include "common/userkeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>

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
// listing, and the store keeps the key of the file last opened.
constexpr quint32 defaultOps = 2;
constexpr quint32 defaultMemKiB = 16 * 1024;
// What a file may ask for, so that a crafted header cannot stall a reader.
constexpr quint32 maxOps = 10;
constexpr quint32 minMemKiB = 8;
constexpr quint32 maxMemKiB = 256 * 1024;

constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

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
        if (indexOfKey(entries, key) >= 0)
            continue; // the first entry of a key wins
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

QString plainText(const QByteArray &bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(view);
    if (utf8.hasError())
        text = QString::fromLatin1(view);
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
    forgetKey();
    wipeSecret(m_passPhrase);
    wipeSecret(m_secondKey);
}

void XelCIA4::setFraseClave(const QString &frase)
{
    if (frase == m_passPhrase)
        return;
    forgetKey();
    wipeSecret(m_passPhrase);
    m_passPhrase = frase;
}

void XelCIA4::setClaveSecundaria(const QString &clave)
{
    if (clave == m_secondKey)
        return;
    forgetKey();
    wipeSecret(m_secondKey);
    m_secondKey = clave;
}

void XelCIA4::resetOptions()
{
    m_flagOption1 = false;
    m_flagOption2 = false;
    m_numberOption = 0;
}

void XelCIA4::forgetKey()
{
    m_cachedKey = SealingKey();
    m_cachedSalt.clear();
    m_cachedOps = 0;
    m_cachedMemKiB = 0;
    m_cacheValid = false;
}

bool XelCIA4::cipherKey(const QByteArray &salt, quint32 opsLimit, quint32 memLimitKiB)
{
    if (m_cacheValid && m_cachedSalt == salt && m_cachedOps == opsLimit && m_cachedMemKiB == memLimitKiB)
        return true;
    forgetKey();
    if (!common::cryptoReady() || salt.size() != saltBytes)
        return false;
    // Both settings, unambiguously joined: length of the pass phrase first.
    QByteArray phrase = m_passPhrase.toUtf8();
    QByteArray second = m_secondKey.toUtf8();
    QByteArray material;
    putLE32(material, quint32(phrase.size()));
    material += phrase;
    material += second;
    wipeSecret(phrase);
    wipeSecret(second);
    SealingKey key = SealingKey::derive(material, salt, opsLimit, memLimitKiB);
    wipeSecret(material);
    if (!key.isValid())
        return false;
    m_cachedKey = std::move(key);
    m_cachedSalt = salt;
    m_cachedOps = opsLimit;
    m_cachedMemKiB = memLimitKiB;
    m_cacheValid = true;
    return true;
}

void XelCIA4::clearContent()
{
    for (Entry &entry : m_entries)
        wipeSecret(entry.value);
    m_entries.clear();
    m_salt.clear();
}

qint32 XelCIA4::Abrir(const QString &fichero, qint32 modo)
{
    Q_UNUSED(modo)
    Cerrar();
    m_lastError.clear();
    if (fichero.isEmpty()) {
        m_lastError = QStringLiteral("No se ha indicado el fichero de conexión");
        return NoLegible;
    }
    m_fileName = QDir::cleanPath(fichero);

    const QFileInfo info(m_fileName);
    if (!info.exists() && !info.isSymLink()) {
        m_writable = true;
        return NoExiste;
    }
    QFile file(m_fileName);
    if (!info.isFile() || info.size() > maxFileBytes || !file.open(QIODevice::ReadOnly)) {
        m_lastError = QStringLiteral("No se puede leer el fichero de conexión %1").arg(m_fileName);
        return NoLegible;
    }
    QByteArray bytes = file.readAll();
    file.close();

    if (!bytes.startsWith(fileMagic)) {
        QString text = plainText(bytes);
        m_entries = parseContent(text);
        wipeSecret(text);
        wipeSecret(bytes);
        m_plain = true;
        m_writable = true;
        return Abierto;
    }

    const auto damaged = [this, &bytes]() {
        wipeSecret(bytes);
        m_lastError = QStringLiteral("No se puede descifrar el fichero de conexión %1").arg(m_fileName);
        return NoDescifrable;
    };
    if (bytes.size() < sealedStart + SealingKey::overheadBytes)
        return damaged();
    const char *in = bytes.constData();
    const quint32 ops = qFromLittleEndian<quint32>(in + 8);
    const quint32 memKiB = qFromLittleEndian<quint32>(in + 12);
    if (ops < 1 || ops > maxOps || memKiB < minMemKiB || memKiB > maxMemKiB)
        return damaged();
    const QByteArray salt = bytes.mid(16, saltBytes);
    if (!cipherKey(salt, ops, memKiB))
        return damaged();
    std::optional<QByteArray> plain = m_cachedKey.open(QByteArrayView(bytes).sliced(sealedStart));
    if (!plain)
        return damaged();
    QString text = QString::fromUtf8(*plain);
    wipeSecret(*plain);
    wipeSecret(bytes);
    m_entries = parseContent(text);
    wipeSecret(text);
    m_salt = salt;
    m_plain = false;
    m_writable = true;
    return Abierto;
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
    if (!isOpen() || !m_writable)
        return save(m_entries); // reports why nothing can be written

    QString stored = valor;
    if (isSecretKey(clave)) {
        stored = common::encipherForUser(valor);
        if (stored.isEmpty()) {
            m_lastError = QStringLiteral("No se puede proteger el valor para el usuario actual");
            return false;
        }
    }
    QList<Entry> entries = m_entries;
    const qsizetype i = indexOfKey(entries, clave);
    if (i >= 0)
        entries[i].value = stored;
    else
        entries.append({ clave, stored });
    return save(std::move(entries));
}

QString XelCIA4::Contenido() const
{
    return contentText(m_entries);
}

void XelCIA4::setContenido(const QString &texto)
{
    m_lastError.clear();
    save(parseContent(texto));
}

void XelCIA4::Cerrar()
{
    clearContent();
    m_fileName.clear();
    m_writable = false;
    m_plain = false;
}

bool XelCIA4::save(QList<Entry> entries)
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
    // Secrets that came in the clear (plain file, Contenido) are protected now.
    for (Entry &entry : entries) {
        if (isSecretKey(entry.key) && !common::isEncipheredForUser(entry.value)) {
            QString cipher = common::encipherForUser(entry.value);
            if (cipher.isEmpty()) {
                m_lastError = QStringLiteral("No se puede proteger el valor para el usuario actual");
                return false;
            }
            wipeSecret(entry.value);
            entry.value = cipher;
        }
    }

    // Rewriting a file keeps its salt (the key is known), with a new nonce.
    QByteArray salt = m_salt;
    quint32 ops = m_cacheValid && salt == m_cachedSalt ? m_cachedOps : defaultOps;
    quint32 memKiB = m_cacheValid && salt == m_cachedSalt ? m_cachedMemKiB : defaultMemKiB;
    if (salt.isEmpty() || !m_cacheValid || salt != m_cachedSalt) {
        salt = common::randomBytes(saltBytes);
        ops = defaultOps;
        memKiB = defaultMemKiB;
    }
    if (!cipherKey(salt, ops, memKiB)) {
        m_lastError = QStringLiteral("No se puede obtener la clave de cifrado del almacén de conexiones");
        return false;
    }

    QString text = contentText(entries);
    QByteArray plain = text.toUtf8();
    wipeSecret(text);
    const QByteArray sealed = m_cachedKey.seal(plain);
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

    const QFileInfo info(m_fileName);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            m_lastError = QStringLiteral("No se puede crear la carpeta %1").arg(folder);
            return false;
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(out) != out.size() || !file.commit()) {
        file.cancelWriting();
        m_lastError = QStringLiteral("No se puede escribir el fichero de conexión %1").arg(m_fileName);
        return false;
    }

    for (Entry &entry : m_entries)
        wipeSecret(entry.value);
    m_entries = std::move(entries);
    m_salt = salt;
    m_plain = false;
    return true;
}

} // namespace data
