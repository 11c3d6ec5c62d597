/*
 * Offers registry-style reading, writing, enumeration and deletion of keys on top of a
 * RegistryStore, plus file associations and a list of known folders. Calls that take a path
 * usually split its root off with splitRootKey, open the key, act on it and close it before
 * returning. OpenKeyEx and OpenKeyQuery instead hand out the open handle, which the caller gives
 * back through CloseKey. Texts are written as UTF-8, and the enumeration lengths count bytes of
 * that form. ShellFolders leaves its collection in m_folders, where GetFolder looks folders up
 * later.
 */
#include "common/cqueryreg.h"

#include "common/textcompare.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace common {

using namespace reg;

// --- FolderCollection ----------------------------------------------------

void FolderCollection::add(const QString &item, const QString &key)
{
    // Keys are unique as textEquals compares them, the same test the lookups use. A repeated key
    // throws error 457 before anything is appended, so the collection stays as it was.
    if (contains(key))
        throw VbError(457, QStringLiteral("Esta clave ya está asociada a un elemento de esta colección"));
    m_entries.append({ key, item });
}

bool FolderCollection::contains(QStringView key) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [&](const QPair<QString, QString> &e) { return textEquals(e.first, key); });
}

// A key that is not there gives a null text, which looks the same as a folder stored empty;
// contains tells the two apart.
QString FolderCollection::item(QStringView key) const
{
    for (const auto &e : m_entries) {
        if (textEquals(e.first, key))
            return e.second;
    }
    return QString();
}

QString FolderCollection::item(int position) const
{
    // Positions count from 1, as in a VB collection: with three entries 1 to 3 are valid, while 0
    // and 4 give a null text.
    return position >= 1 && position <= count() ? m_entries[position - 1].second : QString();
}

QStringList FolderCollection::keys() const
{
    QStringList out;
    for (const auto &e : m_entries)
        out.append(e.first);
    return out;
}

QStringList FolderCollection::items() const
{
    QStringList out;
    for (const auto &e : m_entries)
        out.append(e.second);
    return out;
}

// --- helpers -------------------------------------------------------------

namespace {

// Ends in a backslash so that callers can append a class name or a subkey directly.
const QString machineClasses = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Classes\\");

// VB's Trim: spaces only.
QString trimSpaces(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && s[end - 1] == QLatin1Char(' '))
        --end;
    return s.sliced(begin, end - begin);
}

// Splits the root off `path` (leaving the part below it there) and returns
// the root's handle; `defaultRoot` serves a path without one.
qint32 splitRootKey(QString &path, qint32 defaultRoot)
{
    // One closing backslash is dropped, so "HKLM\Software\" and "HKLM\Software" lead to the same
    // key.
    QString s = trimSpaces(path);
    if (s.endsWith(QLatin1Char('\\')))
        s.chop(1);
    qint32 root = 0;
    // A full root name runs up to the first backslash: "HKEY_LOCAL_MACHINE\Software\X" gives that
    // root and leaves "Software\X" in path. A name for which rootHandle gives 0 falls back to
    // HKEY_CLASSES_ROOT, not to defaultRoot.
    if (s.contains(QLatin1String("HKEY_"))) {
        const qsizetype slash = s.indexOf(QLatin1Char('\\'));
        const QString name = slash < 0 ? s : s.left(slash);
        s = slash < 0 ? QString() : s.mid(slash + 1);
        root = RegistryStore::rootHandle(name);
        if (root == 0)
            root = HKEY_CLASSES_ROOT;
    } else {
        static const std::pair<QLatin1String, qint32> abbreviations[] = {
            { QLatin1String("HKCR\\"), HKEY_CLASSES_ROOT },
            { QLatin1String("HKCU\\"), HKEY_CURRENT_USER },
            { QLatin1String("HKLM\\"), HKEY_LOCAL_MACHINE },
            { QLatin1String("HKU\\"), HKEY_USERS },
            { QLatin1String("HKCC\\"), HKEY_CURRENT_CONFIG },
            { QLatin1String("HKDD\\"), HKEY_DYN_DATA },
            { QLatin1String("HKPD\\"), HKEY_PERFORMANCE_DATA },
        };
        // The short forms match in capitals and together with their backslash: "HKCU\Software"
        // leaves "Software". When none matches, the whole text stays as the path and defaultRoot
        // decides, provided it is itself a root handle.
        for (const auto &[prefix, handle] : abbreviations) {
            if (s.startsWith(prefix, Qt::CaseSensitive)) {
                root = handle;
                s = s.mid(prefix.size());
                break;
            }
        }
        if (root == 0)
            root = RegistryStore::isRoot(defaultRoot) ? defaultRoot : HKEY_CLASSES_ROOT;
    }
    path = s;
    return root;
}

// Takes the text out of a buffer padded with zeros. A single text ends at the first zero. With
// multi the cut is at the last zero and the ones before it become blanks, so "a", zero, "b", zero
// gives "a b".
QString stripNulls(const QString &text, bool multi)
{
    if (!multi) {
        const qsizetype zero = text.indexOf(QChar(0));
        return zero < 0 ? text : text.left(zero);
    }
    const qsizetype last = text.lastIndexOf(QChar(0));
    QString out = last < 0 ? text : text.left(last);
    out.replace(QChar(0), QLatin1Char(' '));
    return out;
}

// The closing zero is part of the stored data. GetReg and GetRegString drop the last byte when
// they read a text, so a text written without it would lose its final byte there.
QByteArray textData(const QString &text)
{
    QByteArray data = text.toUtf8();
    data.append('\0');
    return data;
}

// The Long that a four-byte buffer receives: shorter data leaves the upper
// bytes 0, longer data does not fit and leaves it 0.
qint32 longFrom(const QByteArray &data)
{
    if (data.size() > 4)
        return 0;
    // The lowest byte comes first: the two bytes 01 02 give 0x0201, which is 513. The cast through
    // quint8 keeps bytes above 7F from spreading their sign into the upper bits.
    quint32 v = 0;
    for (qsizetype i = 0; i < data.size(); ++i)
        v |= quint32(quint8(data[i])) << (8 * i);
    return qint32(v);
}

// The inverse of longFrom, always four bytes with the lowest first: 513 becomes 01 02 00 00.
QByteArray longData(qint32 value)
{
    QByteArray data;
    for (int i = 0; i < 4; ++i)
        data.append(char((quint32(value) >> (8 * i)) & 0xFF));
    return data;
}

// Writes `bytes` at the start of a caller's buffer, keeping the rest.
void writeAt(QByteArray &buffer, const QByteArray &bytes)
{
    // The buffer grows when it is too short but never shrinks. Writing "ab" and a zero over
    // "xxxxx" leaves "ab", zero, "xx", so a reader has to stop at the zero or use the length
    // handed back.
    const qsizetype old = buffer.size();
    if (old < bytes.size()) {
        buffer.resize(bytes.size());
        std::fill(buffer.begin() + old, buffer.end(), '\0');
    }
    std::copy(bytes.cbegin(), bytes.cend(), buffer.begin());
}

void writeAt(QString &buffer, const QByteArray &bytes)
{
    // Goes through UTF-8 because the lengths are counted in its bytes; the buffer may therefore
    // end with fewer characters than it had when the text written is not plain ASCII.
    QByteArray b = buffer.toUtf8();
    writeAt(b, bytes);
    buffer = QString::fromUtf8(b);
}

// Serves both EnumValue and EnumValueString, with writeAt chosen by the type of the data buffer.
// Lengths come in as capacities and go out as the bytes used; nothing is written to the buffers
// unless both name and data fit.
template<typename Buffer>
qint32 enumValueInto(const RegistryStore &store, qint32 hKey, qint32 dwIndex, QString &lpValueName,
                     qint32 &lpcbValueName, qint32 &lpType, Buffer &lpData, qint32 &lpcbData)
{
    QString name;
    qint32 type = 0;
    QByteArray data;
    const qint32 rc = store.enumValue(hKey, dwIndex, name, &type, &data);
    if (rc != ERROR_SUCCESS)
        return rc;
    // The type is handed over before the sizes are checked, so it is valid even when the call ends
    // in ERROR_MORE_DATA. enumValues depends on this to learn the type without any buffer.
    lpType = type;
    const QByteArray nameBytes = name.toUtf8();
    // The capacity must include the closing zero but the length returned does not: "Path" needs 5
    // and gives back 4. When the name does not fit, its length is left as it came in.
    if (nameBytes.size() + 1 > lpcbValueName)
        return ERROR_MORE_DATA;
    // Here the length needed is handed back, so a caller can enlarge its buffer and call again.
    if (data.size() > lpcbData) {
        lpcbData = qint32(data.size());
        return ERROR_MORE_DATA;
    }
    writeAt(lpValueName, nameBytes + QByteArray(1, '\0'));
    lpcbValueName = qint32(nameBytes.size());
    writeAt(lpData, data);
    lpcbData = qint32(data.size());
    return ERROR_SUCCESS;
}

// The login name of the account, or the 255 blanks of an unanswered buffer.
QString loginName()
{
    // sysconf gives -1 when the system sets no limit, hence the fixed size. The buffer holds the
    // strings that entry points to, so the name has to be turned into a QString before it goes out
    // of scope.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(size_t(size), 0);
    passwd entry {};
    passwd *result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name
        && *result->pw_name)
        return QString::fromLocal8Bit(result->pw_name);
    return QString(255, QLatin1Char(' '));
}

// Keeps an open key closed on every way out.
class KeyCloser
{
public:
    KeyCloser(RegistryStore &store, qint32 key)
        : m_store(store)
        , m_key(key)
    { }
    ~KeyCloser()
    {
        if (m_key)
            m_store.closeKey(m_key);
    }
    qint32 close()
    {
        // The handle is cleared before closing so that the destructor does not close it a second
        // time. Calling this by hand is the way to get the result of closing, which the destructor
        // discards.
        const qint32 key = m_key;
        m_key = 0;
        return m_store.closeKey(key);
    }

private:
    RegistryStore &m_store;
    qint32 m_key;
};

} // namespace

// --- cQueryReg -----------------------------------------------------------

cQueryReg::cQueryReg(const QString &storeFile)
    : m_store(storeFile)
    , m_userName(loginName())
{ }

// Gives the unsigned hexadecimal form and the signed decimal one: 255 becomes "0x000000FF (255)"
// and -1 becomes "0xFFFFFFFF (-1)".
QString cQueryReg::dwordText(qint32 value)
{
    return QStringLiteral("0x")
        + QString::number(quint32(value), 16).rightJustified(8, QLatin1Char('0')).toUpper()
        + QStringLiteral(" (") + QString::number(value) + QLatin1Char(')');
}

// Each byte takes two digits and a blank, the last one included: the bytes 0A FF give "0A FF ".
QString cQueryReg::binaryText(const QByteArray &bytes)
{
    QString out;
    for (char b : bytes)
        out += QString::number(quint8(b), 16).rightJustified(2, QLatin1Char('0')).toUpper()
            + QLatin1Char(' ');
    return out;
}

// Shared by the typed readers. False means that the key did not open or the value could not be
// read; the readers then return their own form of nothing. The type is left for the caller to
// check.
bool cQueryReg::readValue(const QString &sKey, const QString &sValue, qint32 hKey, qint32 &type,
                          QByteArray &data)
{
    QString path = sKey;
    const qint32 root = splitRootKey(path, hKey);
    qint32 key = 0;
    if (m_store.openKey(root, path, KEY_READ, key) != ERROR_SUCCESS)
        return false;
    const qint32 rc = m_store.queryValue(key, sValue, &type, &data);
    m_store.closeKey(key);
    return rc == ERROR_SUCCESS;
}

qint32 cQueryReg::CreateKey(const QString &sKey)
{
    QString path = sKey;
    const qint32 root = splitRootKey(path, HKEY_CLASSES_ROOT);
    qint32 key = 0;
    // Opening is tried first, so an existing key is reported as a success without creating it
    // again. The handle is closed in either case and only the result code goes out.
    qint32 rc = m_store.openKey(root, path, KEY_WRITE, key);
    if (rc != ERROR_SUCCESS)
        rc = m_store.createKey(root, path, KEY_WRITE, key);
    if (key)
        m_store.closeKey(key);
    return rc;
}

bool cQueryReg::ExistKey(const QString &sKey)
{
    QString path = sKey;
    // A path without a root is looked for under HKEY_LOCAL_MACHINE, while CreateKey places it
    // under HKEY_CLASSES_ROOT. To check for a key made there, write the root in both paths.
    const qint32 root = splitRootKey(path, HKEY_LOCAL_MACHINE);
    qint32 key = 0;
    if (m_store.openKey(root, path, KEY_READ, key) != ERROR_SUCCESS)
        return false;
    m_store.closeKey(key);
    return true;
}

QString cQueryReg::ClassCLSID(const QString &sClass)
{
    return GetRegString(machineClasses + sClass + QStringLiteral("\\clsid"));
}

QString cQueryReg::ClassTypeLib(const QString &sClass)
{
    const QString clsid = ClassCLSID(sClass);
    // The class leads to its CLSID and that to the type library. Without an id the path below
    // would have nothing between "CLSID\" and "\TypeLib", so the search ends here.
    if (clsid.isEmpty())
        return QString();
    return GetRegString(machineClasses + QStringLiteral("CLSID\\") + clsid + QStringLiteral("\\TypeLib"));
}

// A missing value and one of another type both give 0, like a stored 0; GetRegType tells them
// apart.
QVariant cQueryReg::GetRegDWord(const QString &sKey, const QString &sValue, qint32 hKey, bool bAsString)
{
    qint32 type = 0;
    QByteArray data;
    qint32 value = 0;
    if (readValue(sKey, sValue, hKey, type, data) && type == REG_DWORD)
        value = longFrom(data);
    return bAsString ? QVariant(dwordText(value)) : QVariant(value);
}

QVariant cQueryReg::GetReg(const QString &sKey, const QString &sValue, qint32 hKey, bool bAsString)
{
    qint32 type = 0;
    QByteArray data;
    if (!readValue(sKey, sValue, hKey, type, data))
        return emptyValue();
    const qsizetype size = data.size();
    switch (type) {
    // The last byte is taken to be the closing zero that textData adds, so data of a single byte
    // gives an empty text. Variables inside a REG_EXPAND_SZ text are not expanded here.
    case REG_SZ:
    case REG_EXPAND_SZ:
        return size > 0 ? QString::fromUtf8(data.first(size - 1)) : QString();
    case REG_MULTI_SZ:
        return size > 0 ? stripNulls(QString::fromUtf8(data.first(size - 1)), true) : QString();
    case REG_DWORD: {
        const qint32 value = longFrom(data);
        return bAsString ? QVariant(dwordText(value)) : QVariant(value);
    }
    case REG_BINARY:
        if (bAsString)
            return binaryText(data);
        // One zero byte is added after the data, and SetReg leaves the last byte out when writing,
        // so an array read here can be passed back and stores the same bytes. Empty data stays
        // empty.
        return size > 0 ? data + QByteArray(1, '\0') : QByteArray();
    default:
        return emptyValue();
    }
}

qint32 cQueryReg::GetRegType(const QString &sKey, const QString &sValue, qint32 hKey)
{
    qint32 type = 0;
    QByteArray data;
    return readValue(sKey, sValue, hKey, type, data) ? type : 0;
}

QVariant cQueryReg::GetRegBinary(const QString &sKey, const QString &sValue, qint32 hKey, bool bAsString)
{
    qint32 type = 0;
    QByteArray data;
    // Starting with one zero byte means that a missing value, or one of another type, still gives
    // an array of one element rather than an empty one.
    QByteArray bytes(1, '\0');
    if (readValue(sKey, sValue, hKey, type, data) && type == REG_BINARY)
        bytes = data + QByteArray(1, '\0');
    if (!bAsString)
        return bytes;
    QString text;
    // The added zero byte is skipped. Unlike binaryText, digits are not padded: the bytes 0A FF
    // give "A FF ".
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
        text += QString::number(quint8(bytes[i]), 16).toUpper() + QLatin1Char(' ');
    return text;
}

QString cQueryReg::GetRegString(const QString &sKey, const QString &sValue, qint32 hKey)
{
    qint32 type = 0;
    QByteArray data;
    if (!readValue(sKey, sValue, hKey, type, data) || (type != REG_SZ && type != REG_EXPAND_SZ)
        || data.isEmpty())
        return QString();
    return QString::fromUtf8(data.first(data.size() - 1));
}

// Reads the unnamed value of a key. The path is used as it stands, without splitRootKey, so the
// root has to come in hKey; a handle that is not a root is replaced by HKEY_CLASSES_ROOT.
QString cQueryReg::QueryRegBase(const QString &sValue, qint32 hKey)
{
    constexpr qsizetype bufferSize = 300;
    if (!RegistryStore::isRoot(hKey))
        hKey = HKEY_CLASSES_ROOT;
    qint32 key = 0;
    if (m_store.openKey(hKey, sValue, KEY_QUERY_VALUE, key) != ERROR_SUCCESS)
        return QString();
    qint32 type = 0;
    QByteArray data;
    const qint32 rc = m_store.queryValue(key, QString(), &type, &data);
    m_store.closeKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return QString();
    if (!data.endsWith('\0'))
        data.append('\0'); // the call hands back a terminated text
    // The limit of 300 bytes includes the closing zero: a text of 299 bytes is returned, one of
    // 300 gives an empty result instead of a cut one. A lone zero also counts as no text.
    if (data.size() > bufferSize || data.size() <= 1)
        return QString();
    return QString::fromUtf8(data.first(data.size() - 1));
}

qint32 cQueryReg::OpenKeyEx(qint32 hKey, const QString &lpSubKey, qint32 ulOptions, qint32 samDesired,
                            qint32 &phkResult)
{
    Q_UNUSED(ulOptions)
    return m_store.openKey(hKey, lpSubKey, samDesired, phkResult);
}

qint32 cQueryReg::OpenKeyQuery(qint32 hKey, const QString &lpSubKey, qint32 ulOptions, qint32 samDesired,
                               qint32 &phkResult)
{
    Q_UNUSED(ulOptions)
    Q_UNUSED(samDesired)
    return m_store.openKey(hKey, lpSubKey, KEY_QUERY_VALUE, phkResult);
}

qint32 cQueryReg::EnumValueString(qint32 hKey, qint32 dwIndex, QString &lpValueName, qint32 &lpcbValueName,
                                  qint32 lpReserved, qint32 &lpType, QString &lpData, qint32 &lpcbData)
{
    Q_UNUSED(lpReserved)
    return enumValueInto(m_store, hKey, dwIndex, lpValueName, lpcbValueName, lpType, lpData, lpcbData);
}

qint32 cQueryReg::EnumValue(qint32 hKey, qint32 dwIndex, QString &lpValueName, qint32 &lpcbValueName,
                            qint32 lpReserved, qint32 &lpType, QByteArray &lpData, qint32 &lpcbData)
{
    Q_UNUSED(lpReserved)
    return enumValueInto(m_store, hKey, dwIndex, lpValueName, lpcbValueName, lpType, lpData, lpcbData);
}

qint32 cQueryReg::CloseKey(qint32 hKey)
{
    return m_store.closeKey(hKey);
}

qint32 cQueryReg::QueryInfoKey(qint32 hKey, qint32 &lpcbMaxValueNameLen)
{
    RegistryStore::KeyInfo info;
    const qint32 rc = m_store.queryInfo(hKey, info);
    // On failure the caller's length keeps its earlier value, so the result code has to be checked
    // before using it.
    if (rc == ERROR_SUCCESS)
        lpcbMaxValueNameLen = info.maxValueNameLength;
    return rc;
}

qint32 cQueryReg::EnumKeyEx(qint32 hKey, qint32 dwIndex, QString &lpName, qint32 &lpcbName)
{
    QString name;
    const qint32 rc = m_store.enumKey(hKey, dwIndex, name);
    if (rc != ERROR_SUCCESS)
        return rc;
    const QByteArray bytes = name.toUtf8();
    // The same rule as for value names: room for the closing zero is required but not counted in
    // the length returned. On ERROR_MORE_DATA neither the name nor the length changes.
    if (bytes.size() + 1 > lpcbName)
        return ERROR_MORE_DATA;
    writeAt(lpName, bytes + QByteArray(1, '\0'));
    lpcbName = qint32(bytes.size());
    return ERROR_SUCCESS;
}

FolderCollection cQueryReg::ShellFolders(bool bSoloClaves, bool Usuario)
{
    // The collection is rebuilt on every call, so GetFolder afterwards sees the folders of the
    // last call, including its choice between the user and ".Default". bSoloClaves changes only
    // what is returned; m_folders is filled with the paths in both cases.
    m_folders = FolderCollection();
    FolderCollection names;
    const QString tail
        = QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
    const QString user = !m_userName.isEmpty() && Usuario ? m_userName : QStringLiteral(".Default");
    const QString userKey = QStringLiteral("HKEY_USERS\\") + user + tail;
    const QString machineKey
        = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion");

    const auto pass = [&](const QString &key, bool drivePathsOnly) {
        QStringList col;
        if (!EnumValues(col, key))
            return;
        // EnumValues puts an empty element at index 0, so names stand at odd indexes and their
        // values at the even ones after them. The condition i + 1 keeps the last pair complete.
        for (qsizetype i = 1; i + 1 < col.size(); i += 2) {
            // The machine key holds values that are not folders, so only those with a drive path
            // pass: "C:\Archivos" does, "1.0" does not.
            if (drivePathsOnly && !col[i + 1].contains(QLatin1String(":\\")))
                continue;
            m_folders.add(col[i + 1], col[i]);
            names.add(col[i], col[i]);
        }
    };
    pass(userKey, false);
    pass(machineKey, true);

    // The Windows folder is the home folder; the system folder the system's libraries.
    const QString windowsDir = QDir::homePath();
    const QString systemDir = QStringLiteral("/usr/lib");
    m_folders.add(windowsDir, QStringLiteral("WindowsDir"));
    names.add(QStringLiteral("WindowsDir"), QStringLiteral("WindowsDir"));
    m_folders.add(systemDir, QStringLiteral("SystemDir"));
    names.add(QStringLiteral("SystemDir"), QStringLiteral("SystemDir"));
    return bSoloClaves ? names : m_folders;
}

QString cQueryReg::GetFolder(const QVariant &vIndex)
{
    // The list is built on first use, for the user, and then kept. ShellFolders adds at least the
    // two system entries, so it is not empty afterwards.
    if (m_folders.isEmpty())
        ShellFolders(false, true);
    // Text is always a key, even when it looks like a number: "2" searches for an entry of that
    // name, while the number 2 takes the second entry.
    switch (vIndex.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return m_folders.item(vIndex.toString());
    default:
        break;
    }
    bool ok = false;
    // Numbers become positions with halves going to the even side: 2.5 gives 2 and 3.5 gives 4.
    // The bound is checked first because converting a double beyond the range of int is undefined.
    const double position = vIndex.toDouble(&ok);
    if (!ok || isMissingValue(vIndex) || vIndex.metaType().id() == QMetaType::Bool
        || std::abs(position) > 2147483647.0)
        return QString();
    return m_folders.item(int(roundHalfEven(position)));
}

qint32 cQueryReg::RegSetValue2(qint32 hKey, const QString &lpSubKey, qint32 dwType, const QString &lpData,
                               qint32 cbData)
{
    Q_UNUSED(dwType)
    Q_UNUSED(cbData)
    return m_store.setValue(hKey, lpSubKey, REG_SZ, lpData.toUtf8());
}

void cQueryReg::AsociarExt(const QString &sExt, const QString &sExe, const QString &sCommand, bool bDefault,
                           const QString &sProgId, const QString &sDescription)
{
    QString ext = trimSpaces(sExt);
    QString exe = trimSpaces(sExe);
    const QString command = trimSpaces(sCommand);
    QString progId = trimSpaces(sProgId);
    QString description = trimSpaces(sDescription);
    if (!ext.contains(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    if (!exe.isEmpty()) {
        if (!exe.contains(QLatin1Char('.')))
            exe += QStringLiteral(".exe");
        exe += QLatin1Char(' ');
    }
    if (progId.isEmpty())
        progId = QStringLiteral("progID") + ext;
    if (description.isEmpty())
        description = QStringLiteral("Descripción de ") + progId;

    // The ampersand marks the access key in the menu text and does not belong in a key name:
    // "&Abrir" gives the key "Abrir", while the text with its mark is kept in command.
    QString verb = command;
    const qsizetype amp = verb.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        verb.remove(amp, 1);

    // An extension that already has a class keeps it, and the progId and description passed in are
    // then not used. Otherwise "abc" without a progId is registered as "progID.abc".
    if (QueryRegBase(ext, HKEY_CLASSES_ROOT).isEmpty()) {
        SetReg(ext, QString(), progId, HKEY_CLASSES_ROOT);
        SetReg(progId, QString(), description, HKEY_CLASSES_ROOT);
    }
    // Read again so that the same steps serve the class just written and one that was there
    // before. If nothing could be registered, an empty name would put the verbs under Classes
    // itself.
    const QString cls = QueryRegBase(ext, HKEY_CLASSES_ROOT);
    if (cls.isEmpty())
        return;
    qint32 shell = 0;
    if (m_store.createKey(HKEY_LOCAL_MACHINE,
                          QStringLiteral("Software\\Classes\\") + cls + QStringLiteral("\\shell"), KEY_WRITE,
                          shell)
        != ERROR_SUCCESS)
        return;
    KeyCloser closer(m_store, shell);

    // Subkeys are created relative to the shell handle, which closer keeps open until the method
    // returns. A subkey that cannot be created is passed over.
    const auto setDefault = [&](const QString &subKey, const QString &text) {
        qint32 key = 0;
        if (m_store.createKey(shell, subKey, KEY_WRITE, key) == ERROR_SUCCESS) {
            m_store.setValue(key, QString(), REG_SZ, textData(text));
            m_store.closeKey(key);
        }
    };
    QString commandKey = QStringLiteral("open\\command");
    // With "&Abrir" and "prog" this writes the menu text into "Abrir" and prog.exe "%1" into
    // "Abrir\command". The verb "open" gets no text of its own, just its command. The quotes keep
    // a path with blanks as one argument.
    if (verb != QLatin1String("open")) {
        setDefault(verb, command);
        commandKey = verb + QStringLiteral("\\command");
    }
    if (!exe.isEmpty())
        setDefault(commandKey, exe + QStringLiteral("\"%1\""));
    if (bDefault)
        m_store.setValue(shell, QString(), REG_SZ, textData(verb));
}

void cQueryReg::AsociarIcono(const QString &sExt, const QString &sExe, qint32 Icono)
{
    QString ext = trimSpaces(sExt);
    QString exe = trimSpaces(sExe);
    if (!ext.contains(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    if (!exe.isEmpty() && !exe.contains(QLatin1Char('.')))
        exe += QStringLiteral(".exe");
    // The icon belongs to the class, not to the extension, so the extension must have been
    // associated before; otherwise nothing is written.
    const QString cls = QueryRegBase(ext, HKEY_CLASSES_ROOT);
    if (cls.isEmpty())
        return;
    const QString iconKey = QStringLiteral("Software\\Classes\\") + cls + QStringLiteral("\\DefaultIcon");
    // Without a program the icon key is removed; with "prog" and icon 3 its unnamed value becomes
    // "prog.exe,3".
    if (exe.isEmpty())
        DeleteKey(iconKey, QString(), HKEY_LOCAL_MACHINE);
    else
        SetReg(iconKey, QString(), QString(exe + QLatin1Char(',') + QString::number(Icono)),
               HKEY_LOCAL_MACHINE);
}

qint32 cQueryReg::DeleteKeyWin95(qint32 hKey, const QString &szKey)
{
    return m_store.deleteKey(hKey, szKey);
}

void cQueryReg::DesasociarExt(const QString &sExt)
{
    QString ext = sExt;
    if (!ext.contains(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    // The class name has to be read before the extension's key goes, since that key is the only
    // place it is taken from. The empty check keeps the second DeleteKey from receiving an empty
    // path, which would stand for the root.
    const QString cls = QueryRegBase(ext, HKEY_CLASSES_ROOT);
    if (cls.isEmpty())
        return;
    DeleteKey(ext, QString(), HKEY_CLASSES_ROOT);
    DeleteKey(cls, QString(), HKEY_CLASSES_ROOT);
}

qint32 cQueryReg::SetReg(const QString &sKey, const QString &sName, const QVariant &vValue, qint32 hKey,
                         qint32 RegDataType, bool bCreateKey)
{
    QString path = sKey;
    const qint32 root = splitRootKey(path, hKey);
    qint32 key = 0;
    qint32 rc = m_store.openKey(root, path, KEY_WRITE, key);
    if (rc != ERROR_SUCCESS && bCreateKey)
        rc = m_store.createKey(root, path, KEY_WRITE, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    // The conversions below throw for a Null, a value of the wrong kind or an empty array; closer
    // releases the key on those ways out too.
    KeyCloser closer(m_store, key);

    switch (RegDataType) {
    case REG_BINARY: {
        QByteArray bytes;
        if (vValue.metaType().id() == QMetaType::QByteArray) {
            bytes = vValue.toByteArray();
        } else if (vValue.metaType().id() == QMetaType::QString) {
            // A text becomes the bytes of its UTF-16 characters.
            const QString text = vValue.toString();
            for (QChar c : text) {
                bytes.append(char(c.unicode() & 0xFF));
                bytes.append(char(c.unicode() >> 8));
            }
        } else if (isNullValue(vValue)) {
            throw VbError::invalidUseOfNull();
        } else {
            throw VbError::typeMismatch();
        }
        // The last byte is left out, so the array must have at least one: the text "A" becomes 41
        // 00 and 41 is stored. A single byte writes an empty value.
        if (bytes.isEmpty())
            throw VbError::subscriptOutOfRange();
        rc = m_store.setValue(key, sName, REG_BINARY, bytes.first(bytes.size() - 1));
        break;
    }
    case REG_DWORD:
        rc = m_store.setValue(key, sName, REG_DWORD, longData(CLng(CDbl(vValue))));
        break;
    case REG_SZ:
    case REG_EXPAND_SZ:
        rc = m_store.setValue(key, sName, RegDataType, textData(CStr(vValue)));
        break;
    default:
        break;
    }
    // A value the store could not write is not reported as written.
    const qint32 closed = closer.close();
    // An error of writing goes before one of closing; the latter is returned only when the write
    // itself went well.
    return rc != ERROR_SUCCESS ? rc : closed;
}

// Deletes a key with all that hangs from it, children first, calling itself with the open key as
// root. Results from the children are not collected; the code returned is that of deleting the key
// itself.
qint32 cQueryReg::deleteKeyTree(qint32 root, const QString &subKey)
{
    qint32 key = 0;
    qint32 rc = m_store.openKey(root, subKey, KEY_ALL_ACCESS, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    RegistryStore::KeyInfo info;
    rc = m_store.queryInfo(key, info);
    if (rc != ERROR_SUCCESS) {
        m_store.closeKey(key);
        return rc;
    }
    // Going from the last index to the first keeps the positions still to be visited in place
    // while keys disappear. Counting upwards would skip one after each deletion.
    for (int i = info.subKeyCount - 1; i >= 0; --i) {
        QString name(info.maxSubKeyNameLength + 1, QChar(0));
        qint32 length = qint32(name.size());
        if (EnumKeyEx(key, i, name, length) == ERROR_SUCCESS)
            deleteKeyTree(key, stripNulls(name, false));
    }
    // The handle is closed before its key is deleted, since the deletion works from the parent and
    // the subkey's name.
    m_store.closeKey(key);
    return m_store.deleteKey(root, subKey);
}

qint32 cQueryReg::DeleteKey(const QString &sKey, const QString &sValue, qint32 hKey)
{
    if (!RegistryStore::isRoot(hKey))
        hKey = HKEY_CLASSES_ROOT;
    QString path = sKey;
    const qint32 root = splitRootKey(path, hKey);
    // An empty sValue means the whole key with its subkeys, not its unnamed value. A caller that
    // holds a value name which may be empty should use DeleteValue, which does nothing in that
    // case.
    if (sValue.isEmpty())
        return deleteKeyTree(root, path);
    qint32 key = 0;
    qint32 rc = m_store.openKey(root, path, KEY_WRITE, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = m_store.deleteValue(key, sValue);
    m_store.closeKey(key);
    return rc;
}

qint32 cQueryReg::DeleteValue(const QString &sKey, const QString &sValue, qint32 hKey)
{
    QString path = sKey;
    const qint32 root = splitRootKey(path, hKey);
    if (sValue.isEmpty())
        return ERROR_SUCCESS;
    qint32 key = 0;
    qint32 rc = m_store.openKey(root, path, KEY_WRITE, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = m_store.deleteValue(key, sValue);
    m_store.closeKey(key);
    return rc;
}

bool cQueryReg::EnumKeys(QStringList &colKeys, const QString &sKey)
{
    // The empty first element makes the names start at index 1. It is there even when the key does
    // not open, so the size of the list is one more than the number of names.
    colKeys = QStringList { QString() };
    QString path = sKey;
    const qint32 root = splitRootKey(path, HKEY_CLASSES_ROOT);
    qint32 key = 0;
    if (m_store.openKey(root, path, KEY_READ, key) != ERROR_SUCCESS)
        return false;
    RegistryStore::KeyInfo info;
    m_store.queryInfo(key, info);
    // The loop goes one index past the count; an index with no key returns an error and adds
    // nothing.
    for (int i = 0; i <= info.subKeyCount; ++i) {
        QString name(2 * info.maxSubKeyNameLength + 1, QChar(0));
        qint32 length = qint32(name.size());
        const qint32 rc = EnumKeyEx(key, i, name, length);
        if (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA)
            colKeys.append(stripNulls(name, false));
    }
    m_store.closeKey(key);
    return true;
}

bool cQueryReg::EnumValues(QStringList &colKeys, const QString &sKey)
{
    return enumValues(colKeys, sKey, false, 0);
}

bool cQueryReg::EnumValuesByType(QStringList &colKeys, const QString &sKey, qint32 tDT)
{
    return enumValues(colKeys, sKey, true, tDT);
}

bool cQueryReg::enumValues(QStringList &colKeys, const QString &sKey, bool byType, qint32 tDT)
{
    QString path = sKey;
    const qint32 root = splitRootKey(path, HKEY_CLASSES_ROOT);
    qint32 key = 0;
    const bool opened = m_store.openKey(root, path, KEY_READ, key) == ERROR_SUCCESS;
    // The unnamed value always takes the first pair, before the result of opening is looked at,
    // and whatever type is asked for. A failed call therefore still leaves three elements in the
    // list.
    colKeys = QStringList { QString(), QStringLiteral("(Default)"), QueryRegBase(path, root) };
    if (!opened)
        return false;
    RegistryStore::KeyInfo info;
    if (m_store.queryInfo(key, info) == ERROR_INVALID_PARAMETER) {
        m_store.closeKey(key);
        return false;
    }
    for (int i = 0; i <= info.valueCount; ++i) {
        // The type first, with a name buffer of no length.
        QString probeName;
        qint32 probeNameLength = 0;
        qint32 type = 0;
        QByteArray probeData;
        qint32 probeDataLength = 0;
        // A name capacity of 0 never has room for the closing zero, so an existing value answers
        // ERROR_MORE_DATA with its type already set. That answer is the expected one here; any
        // other error skips the index.
        const qint32 rc = EnumValue(key, i, probeName, probeNameLength, 0, type, probeData, probeDataLength);
        if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA)
            continue;
        // Asking for REG_SZ also admits the expandable and multiple texts; other types have to
        // match exactly.
        if (byType && type != tDT && !(tDT == REG_SZ && (type == REG_EXPAND_SZ || type == REG_MULTI_SZ)))
            continue;

        QString name(info.maxValueNameLength + 1, QChar(0));
        qint32 nameLength = qint32(name.size());
        QString text;
        if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
            QString data(info.maxValueDataLength, QChar(0));
            qint32 dataLength = qint32(data.size());
            EnumValueString(key, i, name, nameLength, 0, type, data, dataLength);
            text = stripNulls(data, type == REG_MULTI_SZ);
        } else if (type == REG_DWORD) {
            QByteArray data(4, '\0');
            qint32 dataLength = 4;
            EnumValue(key, i, name, nameLength, 0, type, data, dataLength);
            text = QString::number(longFrom(data));
        } else {
            if (info.maxValueDataLength <= 0)
                continue;
            QByteArray data(info.maxValueDataLength, '\0');
            qint32 dataLength = qint32(data.size());
            EnumValue(key, i, name, nameLength, 0, type, data, dataLength);
            // The length now holds the real size of this value, while the buffer has that of the
            // longest one. Values without data are left out, name included, so that the list stays
            // in pairs.
            if (dataLength == 0)
                continue;
            text = binaryText(data.first(dataLength));
        }
        colKeys.append(stripNulls(name, false));
        colKeys.append(text);
    }
    m_store.closeKey(key);
    return true;
}

qint32 cQueryReg::RegSaveKey(const QString &sKey, const QString &lpFile)
{
    QString path = sKey;
    const qint32 root = splitRootKey(path, HKEY_CURRENT_USER);
    qint32 key = 0;
    m_store.openKey(root, path, 0, key);
    // The code returned is the one from saving, not from opening or closing the key.
    const qint32 rc = m_store.saveKey(key, lpFile);
    if (key)
        m_store.closeKey(key);
    return rc;
}

qint32 cQueryReg::UnRegister(const QString &sClass)
{
    // The id is read before the class key is deleted, because it is stored below that key. There
    // is no undoing: a step that fails returns at once and leaves the earlier deletions made.
    const QString clsid = ClassCLSID(sClass);
    if (clsid.isEmpty())
        return ERROR_FILE_NOT_FOUND;
    qint32 rc = DeleteKey(machineClasses + sClass);
    if (rc != ERROR_SUCCESS)
        return rc;
    const QString clsidKey = machineClasses + QStringLiteral("CLSID\\") + clsid;
    // Also read before its key is deleted. Without an id the last path would end at "TypeLib\",
    // which names the branch of all the libraries, so the method stops with the CLSID key still in
    // place.
    const QString typeLib = GetRegString(clsidKey + QStringLiteral("\\TypeLib"));
    if (typeLib.isEmpty())
        return ERROR_FILE_NOT_FOUND;
    rc = DeleteKey(clsidKey);
    if (rc != ERROR_SUCCESS)
        return rc;
    return DeleteKey(machineClasses + QStringLiteral("TypeLib\\") + typeLib);
}

} // namespace common
