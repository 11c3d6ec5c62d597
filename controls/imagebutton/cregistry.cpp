/*
 * Reads, writes and enumerates registry values at a position held in the object: class key,
 * section key and value name. Each operation opens its own handle through OpenedKey, which closes
 * it on return or throw, so no handle outlives a call. m_valueType links reading and writing:
 * Value sets it to the type found, and setValue uses it to choose the encoding. The association
 * methods are built on setValue and move the position as they go, so a caller must set its own
 * position again afterwards.
 */
#include "controls/imagebutton/cregistry.h"

#include "common/vberror.h"
#include "controls/imagebutton/objecterrors.h"

#include <QRegularExpression>
#include <QtEndian>

namespace imagebutton {

using namespace common::reg;

namespace {

constexpr qint32 kReadAccess = KEY_QUERY_VALUE;
constexpr qint32 kWriteAccess = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS
    | KEY_NOTIFY | KEY_CREATE_LINK;
constexpr qint32 kInvalidData = 13;
// The longest sub-key name that fits the 255-character buffer with its zero.
constexpr qsizetype kSectionBuffer = 255;

// %NAME% replaced by the environment variable; unknown names stay as they are.
QString expandEnvironment(const QString &text)
{
    // Needs at least one character between the signs, so "%%" alone stays as it is. Matches do not
    // overlap: in "%A%B%" the second sign closes A, and "B%" is copied as plain text.
    static const QRegularExpression variable(QStringLiteral("%([^%]+)%"));
    QString result;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = variable.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        const QByteArray name = match.captured(1).toLocal8Bit();
        // Tests for being set rather than for being empty: a variable set to nothing expands to
        // nothing, while an unset one keeps its "%NAME%" text.
        if (qEnvironmentVariableIsSet(name.constData()))
            result += qEnvironmentVariable(name.constData());
        else
            result += match.captured(0);
        last = match.capturedEnd();
    }
    // Copies the tail after the last match, or the whole text when nothing matched.
    result += QStringView(text).mid(last);
    return result;
}

// Searching from first + 2 demands a character between the signs, in step with expandEnvironment:
// "%A%" qualifies, while "%%" and "50%" do not.
bool holdsExpandable(const QString &text)
{
    const qsizetype first = text.indexOf(QLatin1Char('%'));
    return first >= 0 && text.indexOf(QLatin1Char('%'), first + 2) >= 0;
}

// The stored bytes include a closing zero, which Value takes off again: "ab" is stored as three
// bytes.
QByteArray textData(const QString &text)
{
    QByteArray data = text.toUtf8();
    data.append('\0');
    return data;
}

// Closes an open key when it goes.
class OpenedKey
{
public:
    OpenedKey(common::RegistryStore &store)
        : m_store(store)
    { }
    ~OpenedKey()
    {
        // The handle stays 0 when opening failed, and then there is nothing to close.
        if (handle != 0)
            m_store.closeKey(handle);
    }
    qint32 handle = 0;

private:
    common::RegistryStore &m_store;
};

} // namespace

cRegistry::cRegistry(const QString &storeFile)
    : m_store(std::make_unique<common::RegistryStore>(storeFile))
{ }

cRegistry::~cRegistry() = default;

// Any failure to open counts as absence, not only a missing key.
bool cRegistry::KeyExists()
{
    OpenedKey key(*m_store);
    return m_store->openKey(m_classKey, m_sectionKey, kReadAccess, key.handle) == ERROR_SUCCESS;
}

bool cRegistry::CreateKey()
{
    OpenedKey key(*m_store);
    if (m_store->createKey(m_classKey, m_sectionKey, kWriteAccess, key.handle) != ERROR_SUCCESS)
        throw common::VbError(ErrRegistry, QStringLiteral("Failed to create registry Key: '") + m_sectionKey);
    return true;
}

bool cRegistry::DeleteKey()
{
    if (m_store->deleteKey(m_classKey, m_sectionKey) != ERROR_SUCCESS)
        throw common::VbError(ErrRegistry,
                              QStringLiteral("Failed to delete registry Key: '") + QString::number(m_classKey)
                                  + QStringLiteral("',Section: '") + m_sectionKey);
    return true;
}

bool cRegistry::DeleteValue()
{
    // Shared by both messages, which supply the opening quote before it.
    const QString where = QString::number(m_classKey) + QStringLiteral("',Section: '") + m_sectionKey;
    OpenedKey key(*m_store);
    // Deleting a value changes the key, so it is opened with write access; unlike a read, a
    // missing key raises here.
    if (m_store->openKey(m_classKey, m_sectionKey, kWriteAccess, key.handle) != ERROR_SUCCESS)
        throw common::VbError(ErrRegistry,
                              QStringLiteral("Failed to open key '") + where
                                  + QStringLiteral("' for delete access"));
    if (m_store->deleteValue(key.handle, m_valueKey) != ERROR_SUCCESS)
        throw common::VbError(ErrRegistry,
                              QStringLiteral("Failed to delete registry Key: '") + where
                                  + QStringLiteral("',Key: '") + m_valueKey);
    return true;
}

QVariant cRegistry::Value()
{
    OpenedKey key(*m_store);
    if (m_store->openKey(m_classKey, m_sectionKey, kReadAccess, key.handle) != ERROR_SUCCESS)
        return m_default;
    qint32 type = 0;
    QByteArray data;
    const qint32 rc = m_store->queryValue(key.handle, m_valueKey, &type, &data);
    // ERROR_MORE_DATA is let through, so the data handed back with it is still converted instead
    // of giving the default.
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA)
        return m_default;
    // Changed only when a value was found. A later setValue therefore writes by the type just read
    // unless the caller sets another.
    m_valueType = type;
    switch (type) {
    case REG_SZ:
    case REG_MULTI_SZ:
        // Drops the closing zero; the empty case is tested because chopped must not be asked for
        // more bytes than there are.
        return QString::fromUtf8(data.chopped(data.isEmpty() ? 0 : 1));
    case REG_EXPAND_SZ:
        return expandEnvironment(QString::fromUtf8(data.chopped(data.isEmpty() ? 0 : 1)));
    case REG_DWORD: {
        // Pads short data with zeros and cuts long data, so the conversion always has four bytes
        // to read. The bytes 01 02 become 01 02 00 00, which is 513 here and 16908288 in the
        // big-endian case below.
        QByteArray bytes = data.leftJustified(4, '\0', true);
        return qFromLittleEndian<qint32>(bytes.constData());
    }
    case REG_DWORD_BIG_ENDIAN: {
        QByteArray bytes = data.leftJustified(4, '\0', true);
        return qFromBigEndian<qint32>(bytes.constData());
    }
    default:
        return data;
    }
}

QString cRegistry::valueMessage(const QVariant &vValue) const
{
    return QStringLiteral("Failed to set registry value Key: '") + QString::number(m_classKey)
        + QStringLiteral("',Section: '") + m_sectionKey + QStringLiteral("',Key: '") + m_valueKey
        + QStringLiteral("' to value: '") + vValue.toString() + QStringLiteral("'");
}

void cRegistry::setValue(const QVariant &vValue)
{
    OpenedKey key(*m_store);
    // createKey also opens an existing key, so writing to a missing section creates it first.
    if (m_store->createKey(m_classKey, m_sectionKey, kWriteAccess, key.handle) != ERROR_SUCCESS)
        throw common::VbError(ErrRegistry, valueMessage(vValue));
    qint32 rc = ERROR_SUCCESS;
    switch (m_valueType) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        const QString text = vValue.toString();
        // The text decides between the two stored types, whichever of them m_valueType names;
        // m_valueType itself stays unchanged.
        rc = m_store->setValue(key.handle, m_valueKey, holdsExpandable(text) ? REG_EXPAND_SZ : REG_SZ,
                               textData(text));
        break;
    }
    case REG_BINARY:
        if (vValue.typeId() != QMetaType::QByteArray)
            throw common::VbError(ErrRegistry,
                                  QStringLiteral("Error definido por la aplicación o el objeto"));
        rc = m_store->setValue(key.handle, m_valueKey, REG_BINARY, vValue.toByteArray());
        break;
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN: {
        // Other types leave rc at ERROR_SUCCESS, so the call returns without an error and without
        // a value written, though the key has been created by then.
        const int typeId = vValue.typeId();
        if (typeId != QMetaType::Int && typeId != QMetaType::Short)
            break;
        QByteArray bytes(4, '\0');
        // 300 is stored as 2C 01 00 00. Type 5 is written the same way, as a REG_DWORD, so a
        // big-endian value that is read and written back keeps its number but changes its type.
        qToLittleEndian<qint32>(vValue.toInt(), bytes.data());
        rc = m_store->setValue(key.handle, m_valueKey, REG_DWORD, bytes);
        break;
    }
    default:
        // Sends an unsupported type down the same error path as a failed write.
        rc = kInvalidData;
        break;
    }
    if (rc != ERROR_SUCCESS)
        throw common::VbError(ErrRegistryWrite, valueMessage(vValue));
}

bool cRegistry::EnumerateValues(QStringList &sKeyNames, qint32 &iKeyCount)
{
    iKeyCount = 0;
    sKeyNames.clear();
    OpenedKey key(*m_store);
    // A key that cannot be opened gives an empty list and a count of 0, not an error.
    if (m_store->openKey(m_classKey, m_sectionKey, kReadAccess, key.handle) != ERROR_SUCCESS)
        return true;
    common::RegistryStore::KeyInfo info;
    m_store->queryInfo(key.handle, info);
    // The store numbers values from 0, and the first index that fails ends the list.
    for (int index = 0;; ++index) {
        QString name;
        if (m_store->enumValue(key.handle, index, name, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        sKeyNames.append(name);
        ++iKeyCount;
    }
    return true;
}

bool cRegistry::EnumerateSections(QStringList &sSect, qint32 &iSectCount)
{
    iSectCount = 0;
    sSect.clear();
    OpenedKey key(*m_store);
    if (m_store->openKey(m_classKey, m_sectionKey, KEY_ENUMERATE_SUB_KEYS, key.handle) != ERROR_SUCCESS)
        return true;
    try {
        for (int index = 0;; ++index) {
            QString name;
            if (m_store->enumKey(key.handle, index, name) != ERROR_SUCCESS)
                break;
            // The length is counted in UTF-8 bytes, not characters: 254 bytes still fit, while 255
            // end the listing, and the names after that one are not returned.
            if (name.toUtf8().size() >= kSectionBuffer)
                break; // does not fit the buffer
            sSect.append(name);
            ++iSectCount;
        }
    } catch (const std::exception &e) {
        // Names gathered before the exception remain in sSect, with iSectCount matching them.
        throw common::VbError(ErrRegistryEnum, QString::fromUtf8(e.what()));
    }
    return true;
}

void cRegistry::CreateEXEAssociation(const QString &sExePath, const QString &sClassName,
                                     const QString &sClassDescription, const QString &sAssociation,
                                     const QString &sOpenMenuText, bool bSupportPrint,
                                     const QString &sPrintMenuText, bool bSupportNew,
                                     const QString &sNewMenuText, bool bSupportInstall,
                                     const QString &sInstallMenuText, qint32 lDefaultIconIndex)
{
    // Each quote is added only if missing, so a path with spaces stays one argument and an already
    // quoted path is not quoted twice.
    QString exe = sExePath.trimmed();
    if (!exe.startsWith(QLatin1Char('"')))
        exe.prepend(QLatin1Char('"'));
    if (!exe.endsWith(QLatin1Char('"')))
        exe.append(QLatin1Char('"'));
    // For /opt/app and the option /p this gives "/opt/app" /p "%1", quotes included. The single
    // percent sign does not make the text expandable, so it is stored as REG_SZ unless the path
    // adds another.
    const auto command = [&exe](const QString &option) -> QString {
        return exe + QLatin1Char(' ') + (option.isEmpty() ? QString() : option + QLatin1Char(' '))
            + QStringLiteral("\"%1\"");
    };
    const auto orDefault = [](const QString &text, const QString &fallback) {
        return text.isEmpty() ? fallback : text;
    };
    const auto write = [this](const QString &section, const QString &value) {
        m_sectionKey = section;
        setValue(value);
    };

    // These settings stay in force after the call, and m_sectionKey is left at the last key
    // written. The empty value name makes each write set the key's default value.
    m_classKey = HKEY_CLASSES_ROOT;
    m_valueType = REG_SZ;
    m_valueKey.clear();
    const QString shell = sClassName + QStringLiteral("\\shell\\");
    // The extension key names the class, and the keys that follow describe that class. A write
    // that fails raises at once and leaves the earlier keys in place.
    write(QLatin1Char('.') + sAssociation, sClassName);
    write(sClassName, sClassDescription);
    // Each verb takes two keys: its own, holding the menu text, and a "command" sub-key holding
    // the command line.
    write(shell + QStringLiteral("open"), orDefault(sOpenMenuText, QStringLiteral("&Open")));
    write(shell + QStringLiteral("open\\command"), command(QString()));
    if (bSupportPrint) {
        write(shell + QStringLiteral("print"), orDefault(sPrintMenuText, QStringLiteral("&Print")));
        write(shell + QStringLiteral("print\\command"), command(QStringLiteral("/p")));
    }
    if (bSupportInstall) {
        write(shell + QStringLiteral("add"),
              orDefault(sInstallMenuText, QStringLiteral("&Install ") + sAssociation));
        write(shell + QStringLiteral("add\\command"), command(QStringLiteral("/a")));
    }
    if (bSupportNew) {
        write(shell + QStringLiteral("new"), orDefault(sNewMenuText, QStringLiteral("&New")));
        write(shell + QStringLiteral("new\\command"), command(QStringLiteral("/n")));
    }
    // Index 0 is a valid icon, so only a negative index, such as the default -1, leaves the key
    // out.
    if (lDefaultIconIndex >= 0)
        write(sClassName + QStringLiteral("\\DefaultIcon"),
              exe + QLatin1Char(',') + QString::number(lDefaultIconIndex));
}

void cRegistry::CreateAdditionalEXEAssociations(const QString &sClassName, const QVariantList &vItems)
{
    // An empty list passes this test, but the class must still exist.
    if (vItems.size() % 3 != 0)
        throw common::VbError(ErrRegistryParams,
                              QStringLiteral("Invalid parameter list passed to "
                                             "CreateAdditionalEXEAssociations - expected Name/Text/Command"));
    m_sectionKey = sClassName;
    // Looks below the current m_classKey, which this method does not set; it must already be the
    // classes root, as CreateEXEAssociation leaves it.
    if (!KeyExists())
        throw common::VbError(
            ErrRegistryNoClass,
            QStringLiteral("Error - attempt to create additional associations before class defined."));
    for (qsizetype i = 0; i + 2 < vItems.size(); i += 3) {
        const QString verb = sClassName + QStringLiteral("\\shell\\") + vItems.at(i).toString();
        m_valueType = REG_SZ;
        m_valueKey.clear();
        // The two writes are caught separately, so a failed menu text does not hold back its
        // command or the verbs after it. The caller gets no notice of such failures.
        try {
            m_sectionKey = verb;
            setValue(vItems.at(i + 1));
        } catch (const common::VbError &) { }
        try {
            m_sectionKey = verb + QStringLiteral("\\command");
            setValue(vItems.at(i + 2));
        } catch (const common::VbError &) { }
    }
}

} // namespace imagebutton
