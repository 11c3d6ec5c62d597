#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace common {

// Names and numbers of the Windows registry interface that the key store
// keeps: root handles, value types, access rights and result codes.
namespace reg {

// Predefined root handles (Windows' numbers, as signed 32-bit Longs).
inline constexpr qint32 HKEY_CLASSES_ROOT = qint32(0x80000000u);
inline constexpr qint32 HKEY_CURRENT_USER = qint32(0x80000001u);
inline constexpr qint32 HKEY_LOCAL_MACHINE = qint32(0x80000002u);
inline constexpr qint32 HKEY_USERS = qint32(0x80000003u);
inline constexpr qint32 HKEY_PERFORMANCE_DATA = qint32(0x80000004u);
inline constexpr qint32 HKEY_CURRENT_CONFIG = qint32(0x80000005u);
inline constexpr qint32 HKEY_DYN_DATA = qint32(0x80000006u);

// Value types. The store keeps any type code as given; these are the ones
// with a meaning of their own.
inline constexpr qint32 REG_NONE = 0;
inline constexpr qint32 REG_SZ = 1;
inline constexpr qint32 REG_EXPAND_SZ = 2;
inline constexpr qint32 REG_BINARY = 3;
inline constexpr qint32 REG_DWORD = 4;
inline constexpr qint32 REG_DWORD_BIG_ENDIAN = 5;
inline constexpr qint32 REG_LINK = 6;
inline constexpr qint32 REG_MULTI_SZ = 7;

// Access rights of an open key.
inline constexpr qint32 KEY_QUERY_VALUE = 0x0001;
inline constexpr qint32 KEY_SET_VALUE = 0x0002;
inline constexpr qint32 KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr qint32 KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr qint32 KEY_NOTIFY = 0x0010;
inline constexpr qint32 KEY_CREATE_LINK = 0x0020;
inline constexpr qint32 DELETE_ACCESS = 0x10000;
inline constexpr qint32 KEY_READ = 0x20019;
inline constexpr qint32 KEY_WRITE = 0x20006;
inline constexpr qint32 KEY_ALL_ACCESS = 0xF003F;

// Result codes (Windows error numbers).
inline constexpr qint32 ERROR_SUCCESS = 0;
inline constexpr qint32 ERROR_FILE_NOT_FOUND = 2; // missing key or value
inline constexpr qint32 ERROR_PATH_NOT_FOUND = 3; // folder of an export file missing
inline constexpr qint32 ERROR_ACCESS_DENIED = 5; // right not granted, root or key with sub-keys
inline constexpr qint32 ERROR_INVALID_HANDLE = 6; // not an open key nor a root
inline constexpr qint32 ERROR_INVALID_PARAMETER = 87; // key name with a control character
inline constexpr qint32 ERROR_MORE_DATA = 234; // a caller's buffer is too small
inline constexpr qint32 ERROR_NO_MORE_ITEMS = 259; // enumeration index past the end
inline constexpr qint32 ERROR_REGISTRY_IO_FAILED = 1016; // the store file could not be written
inline constexpr qint32 ERROR_KEY_DELETED = 1018; // the open key was deleted meanwhile

} // namespace reg

// A small hierarchical key store in one text file, standing in for the
// Windows registry.
//
// - Roots are the seven predefined handles of reg::. HKEY_CLASSES_ROOT is a
//   view of HKEY_LOCAL_MACHINE\Software\Classes (as on Windows, without the
//   per-user merge), so class keys written through either path are one key.
// - Key paths are relative to an open key or a root, with "\" between names;
//   empty names (doubled, leading or trailing "\") are skipped. Key and value
//   names match without regard to case (common::foldCase) and keep the
//   spelling of their creation. A key name may not hold a control character.
// - A value has a name (empty text = the key's default value), a type code
//   kept as given and its data bytes. Text is stored as UTF-8, which plays the
//   part of the ANSI code page: string data is its UTF-8 bytes and a
//   terminating zero, and every length the store reports counts UTF-8 bytes.
// - Sub-keys enumerate in name order without regard to case; values in the
//   order of their creation (rewriting a value keeps its place).
// - Open keys are handles of this object (small positive numbers) that name
//   a key and the rights asked for; a key deleted while open answers
//   ERROR_KEY_DELETED. Roots need no opening and allow everything.
//
// Every call reads the file once, anew, so writes by another object or
// process are seen at once. A write reads, changes and replaces the whole
// file atomically (mode 0600, folder made 0700 when created) under a lock
// file beside it (common/settingsfile.h). A missing file is an empty store.
// A file the store cannot read answers every call that needs it with
// ERROR_REGISTRY_IO_FAILED, is never overwritten, and says why in the log
// (category "vennick.registry"): something that is not a regular file (a
// FIFO, a device, a folder: refused without waiting on it), a file above
// common::MaxSettingsFileBytes, text that is neither UTF-8 nor Windows-1252,
// a key deeper than MaxDepth. A write that would make the file larger than
// MaxSettingsFileBytes is refused the same way and leaves the file as it
// was.
//
// The file keeps the encoding it was read in: UTF-8 (a new file), UTF-8 with
// a byte order mark, or Windows-1252. A name or a text that Windows-1252
// cannot hold is refused in a Windows-1252 file (ERROR_REGISTRY_IO_FAILED),
// not re-encoded.
//
// File format (text, "\n" line ends, lines starting with ";" or "#"
// are comments, lines that do not parse are ignored and dropped by the next
// write):
//   [HKEY_CURRENT_USER\Software\Vennick]   a key, by its full path
//   @=1:"text"                             the default value, REG_SZ "text"
//   "Cuenta"=4:dword:0000000A              a four-byte value, little-endian
//   "Datos"=3:hex:0A FF                    any bytes
//   "Lista"=7:"a\0b\0"                     text and one implied final zero
// A value line is a name ("@" or a quoted text), "=", the decimal type code,
// ":" and the data. In quoted texts \\ \" \0 \t \n \r and \xHH stand for
// the characters they name. Keys are written in tree order, each with its
// values; a root's header appears only when the root holds values.
class RegistryStore
{
public:
    struct KeyInfo
    {
        int subKeyCount = 0;
        int maxSubKeyNameLength = 0; // UTF-8 bytes, no terminating zero
        int valueCount = 0;
        int maxValueNameLength = 0; // UTF-8 bytes, no terminating zero
        int maxValueDataLength = 0; // bytes
    };

    // How many keys deep a key may lie below its root, as in the Windows
    // registry. Every header names a key by its full path, so the depth
    // bounds what a write adds over the names themselves.
    static constexpr int MaxDepth = 512;

    // The store in `fileName`, or in defaultFileName() when it is empty.
    explicit RegistryStore(const QString &fileName = QString());
    ~RegistryStore();
    RegistryStore(const RegistryStore &) = delete;
    RegistryStore &operator=(const RegistryStore &) = delete;

    // <user config folder>/vennick/registry.ini.
    static QString defaultFileName();
    QString fileName() const { return m_fileName; }

    static bool isRoot(qint32 handle);
    // "HKEY_LOCAL_MACHINE" for its handle; empty text for any other number.
    static QString rootName(qint32 handle);
    // The handle of a root name (exact spelling), or 0.
    static qint32 rootHandle(QStringView name);

    // Opens `subKey` below `key` (an open key or a root; an empty subKey
    // opens `key` again) with the rights `access`. ERROR_FILE_NOT_FOUND when
    // it does not exist. `result` receives the new handle (0 on failure);
    // a root opened with an empty subKey gives the root's own handle.
    qint32 openKey(qint32 key, const QString &subKey, qint32 access, qint32 &result);
    // As openKey, creating the missing keys on the way; needs
    // KEY_CREATE_SUB_KEY on `key` when something is created. `created`
    // tells whether the last key was new. ERROR_INVALID_PARAMETER for a key
    // deeper than MaxDepth.
    qint32 createKey(qint32 key, const QString &subKey, qint32 access, qint32 &result,
                     bool *created = nullptr);
    // Closing a root is a success that does nothing.
    qint32 closeKey(qint32 key);

    // Deletes `subKey` below `key` with its values, when it has no sub-keys
    // (ERROR_ACCESS_DENIED when it has, and for a root). An empty subKey
    // deletes the open key itself, which needs DELETE_ACCESS on it.
    qint32 deleteKey(qint32 key, const QString &subKey);

    // Writes a value of the open key (KEY_SET_VALUE).
    qint32 setValue(qint32 key, const QString &name, qint32 type, const QByteArray &data);
    // Reads a value (KEY_QUERY_VALUE); ERROR_FILE_NOT_FOUND when missing.
    qint32 queryValue(qint32 key, const QString &name, qint32 *type, QByteArray *data) const;
    // Deletes a value (KEY_SET_VALUE); ERROR_FILE_NOT_FOUND when missing.
    qint32 deleteValue(qint32 key, const QString &name);

    // Counts and longest lengths of the key (KEY_QUERY_VALUE).
    qint32 queryInfo(qint32 key, KeyInfo &info) const;
    // The name of the sub-key at `index` (from 0, KEY_ENUMERATE_SUB_KEYS);
    // ERROR_NO_MORE_ITEMS past the last one.
    qint32 enumKey(qint32 key, int index, QString &name) const;
    // The value at `index` (from 0, KEY_QUERY_VALUE); ERROR_NO_MORE_ITEMS
    // past the last one.
    qint32 enumValue(qint32 key, int index, QString &name, qint32 *type, QByteArray *data) const;

    // Writes the open key with all its sub-keys and values to `fileName` in
    // the store's own format (full paths in the headers, the key's own header
    // always present), atomically, with mode 0600, replacing an existing
    // file, in UTF-8. Needs no rights. ERROR_PATH_NOT_FOUND when the file name
    // is empty or its folder is missing, ERROR_ACCESS_DENIED when it cannot be
    // written, ERROR_REGISTRY_IO_FAILED when the store cannot be read or the
    // export would pass common::MaxSettingsFileBytes.
    qint32 saveKey(qint32 key, const QString &fileName) const;

private:
    struct OpenKey
    {
        int root = 0;
        QStringList path;
        qint32 access = 0;
    };
    struct Resolved;
    struct Document;

    qint32 resolve(qint32 key, const QString &subKey, qint32 needed, Resolved &out) const;
    // One read of the file; an unreadable one is logged and not `readable`.
    Document load() const;
    template<typename Change> qint32 modify(Change change);
    void report(const QString &message) const;

    QString m_fileName;
    mutable QString m_unreadable; // why the last read failed, logged once
    QHash<qint32, OpenKey> m_open;
    qint32 m_nextHandle = 0x100;
};

} // namespace common
