#pragma once

#include "common/registrystore.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace common {

// An ordered collection of texts, each under a key that matches without
// regard to case (VB's Collection as the shell folders use it).
class FolderCollection
{
public:
    // Appends `item` under `key`; a key already present is VB error 457.
    void add(const QString &item, const QString &key);

    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(QStringView key) const;
    // The item under `key`, or empty text.
    QString item(QStringView key) const;
    // The item at `position` (from 1), or empty text.
    QString item(int position) const;
    QStringList keys() const;
    QStringList items() const;

private:
    QList<QPair<QString, QString>> m_entries; // key, item
};

// The registry class of the programs, over the suite's own key store
// (RegistryStore): every member reads and writes keys of that store only.
// File associations, icons and COM class registrations are keys of the
// store and have no effect on the desktop.
//
// It shows no message: failures come back as Windows error codes (Long
// members, 0 = success, 2 = the key or value is missing), False, empty text
// or Empty (an invalid QVariant). Each value keeps the type code it was
// written with. Text passes through the store's code page, UTF-8: data sizes
// and the lengths of the wrappers' buffers count UTF-8 bytes.
//
// Key paths: "HKEY_LOCAL_MACHINE\Software\X", or with the abbreviations
// "HKCR\", "HKCU\", "HKLM\", "HKU\", "HKCC\", "HKDD\", "HKPD\" (upper case
// only); a path without a root lies below the member's default root; blanks
// around it and one trailing "\" are ignored.
//
// Stand-ins of this system:
// - the user name is the login name of the account running the program;
// - ShellFolders' "WindowsDir" is the home folder ($HOME, the Windows folder
//   of the suite) and "SystemDir" is "/usr/lib";
// - RegSaveKey writes the key's subtree straight to the file in the store's
//   own text format (no temporary file at a drive root, no privilege needed);
// - the data-access version ("FullInstallVer" and "RollbackVersion" of
//   "HKEY_LOCAL_MACHINE\Software\Microsoft\DataAccess") is absent unless
//   someone writes it, so GetReg answers Empty, as for any missing value.
class cQueryReg
{
public:
    // The store in `storeFile`, or the user's store when it is empty.
    explicit cQueryReg(const QString &storeFile = QString());

    // The key store behind the class, for raw values of any type.
    RegistryStore &store() { return m_store; }

    // Opens the key for writing, creating it when that fails. Default root
    // HKEY_CLASSES_ROOT.
    qint32 CreateKey(const QString &sKey);
    // True when the key opens for reading. Default root HKEY_LOCAL_MACHINE.
    bool ExistKey(const QString &sKey);
    // Default value of "HKEY_LOCAL_MACHINE\Software\Classes\" + sClass + "\clsid".
    QString ClassCLSID(const QString &sClass);
    // Default value of the class's "CLSID\<clsid>\TypeLib" key, or empty text.
    QString ClassTypeLib(const QString &sClass);

    // "Obtener un valor DWORD de una entrada del registro": the REG_DWORD
    // value as a Long (int), or its DWORD text "0x0000000A (10)"; 0 when
    // the key, the value or the type does not match.
    QVariant GetRegDWord(const QString &sKey, const QString &sValue = QString(),
                         qint32 hKey = reg::HKEY_CURRENT_USER, bool bAsString = false);
    // Any value by its type: REG_SZ and REG_EXPAND_SZ (unexpanded) as text,
    // REG_MULTI_SZ as its strings joined by blanks, REG_DWORD as a Long or
    // its DWORD text, REG_BINARY as a QByteArray one byte longer than the
    // data (the last 0) or its binary text ("0A FF "); other types and a
    // missing key or value give Empty.
    QVariant GetReg(const QString &sKey, const QString &sValue = QString(),
                    qint32 hKey = reg::HKEY_CURRENT_USER, bool bAsString = false);
    // The value's type code; 0 when the key or the value is missing.
    qint32 GetRegType(const QString &sKey, const QString &sValue, qint32 hKey = reg::HKEY_CURRENT_USER);
    // "Obtener un valor BINARY de una entrada del registro": a REG_BINARY
    // value as a QByteArray one byte longer than the data, or its text
    // without leading zeros ("A FF "); any other value is the single byte 0
    // (as text, empty text).
    QVariant GetRegBinary(const QString &sKey, const QString &sValue = QString(),
                          qint32 hKey = reg::HKEY_CURRENT_USER, bool bAsString = false);
    // "Obtener un valor STRING de una entrada del registro": a REG_SZ or
    // REG_EXPAND_SZ value; empty text otherwise.
    QString GetRegString(const QString &sKey, const QString &sValue = QString(),
                         qint32 hKey = reg::HKEY_CURRENT_USER);
    // The default value of the sub-key `sValue` below `hKey` (read into a
    // 300-byte buffer): empty text when it is missing, not text, longer, or
    // empty.
    QString QueryRegBase(const QString &sValue, qint32 hKey = reg::HKEY_CLASSES_ROOT);

    // Wrappers of the registry calls. Text buffers work as the calls' ANSI
    // forms: the name or data is written at the start of the caller's buffer
    // (grown when shorter than what is written) and the rest is kept; the
    // length arguments give the buffer sizes in and the lengths written out.

    // "Abre una clave del registro, en phkResult devuelve el handle de la
    // clave abierta y se usará para los siguientes accesos." ulOptions is not
    // passed on.
    qint32 OpenKeyEx(qint32 hKey, const QString &lpSubKey, qint32 ulOptions, qint32 samDesired,
                     qint32 &phkResult);
    // "Llama a la función del API RegOpenKeyEx": with KEY_QUERY_VALUE
    // whatever samDesired says.
    qint32 OpenKeyQuery(qint32 hKey, const QString &lpSubKey, qint32 ulOptions, qint32 samDesired,
                        qint32 &phkResult);
    // "Llama a la función del API RegEnumValue": value `dwIndex` of an open
    // key, its data read into a text buffer. lpcbValueName: the name buffer's
    // size in (with room for the terminating zero), the name's length out;
    // lpcbData: the data buffer's size in, the data's size out (also when it
    // does not fit, ERROR_MORE_DATA).
    qint32 EnumValueString(qint32 hKey, qint32 dwIndex, QString &lpValueName, qint32 &lpcbValueName,
                           qint32 lpReserved, qint32 &lpType, QString &lpData, qint32 &lpcbData);
    // "Llama a la función del API RegEnumValue": as EnumValueString with raw data.
    qint32 EnumValue(qint32 hKey, qint32 dwIndex, QString &lpValueName, qint32 &lpcbValueName,
                     qint32 lpReserved, qint32 &lpType, QByteArray &lpData, qint32 &lpcbData);
    // "Cierra la clave abierta anteriormente".
    qint32 CloseKey(qint32 hKey);
    // "Llama a la función del API RegQueryInfoKey": the length of the key's
    // longest value name.
    qint32 QueryInfoKey(qint32 hKey, qint32 &lpcbMaxValueNameLen);
    // "Llama a la función del API RegEnumKeyEx": sub-key `dwIndex` of an
    // open key; lpcbName as lpcbValueName above.
    qint32 EnumKeyEx(qint32 hKey, qint32 dwIndex, QString &lpName, qint32 &lpcbName);

    // "Devolverá las claves de la clave Shell Folders": rebuilds the
    // shell-folder collection (folder paths under their names) from the
    // user's "Shell Folders" key below HKEY_USERS (".Default" when Usuario is
    // False or the user name is empty) and the values of
    // "HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion" that hold
    // ":\", each with its "(Default)" pair, then "WindowsDir" and
    // "SystemDir". Returns it, or with bSoloClaves the collection of the
    // names alone. A name met twice is VB error 457, which reaches the caller.
    FolderCollection ShellFolders(bool bSoloClaves = false, bool Usuario = true);
    // "Devuelve el directorio de la clave indicada": the folder under a name
    // (text) or at a position (a number, from 1); empty text when absent.
    // Builds the collection first when it is empty.
    QString GetFolder(const QVariant &vIndex);

    // "Llama a la función del API RegSetValueEx": writes the value named
    // lpSubKey of an open key as REG_SZ with the text lpData and no
    // terminating zero; dwType and cbData are not used.
    qint32 RegSetValue2(qint32 hKey, const QString &lpSubKey, qint32 dwType, const QString &lpData,
                        qint32 cbData);
    // Associates an extension with a class, a verb and a program.
    void AsociarExt(const QString &sExt, const QString &sExe = QString(),
                    const QString &sCommand = QStringLiteral("open"), bool bDefault = true,
                    const QString &sProgId = QString(), const QString &sDescription = QString());
    // Sets (sExe given) or removes the icon of an extension's class.
    void AsociarIcono(const QString &sExt, const QString &sExe = QString(), qint32 Icono = 0);
    // "Borra claves del registro, sólo para Windows 95, no funciona en NT ni
    // en Windows 98": deletes a key that has no sub-keys.
    qint32 DeleteKeyWin95(qint32 hKey, const QString &szKey);
    // "Desasociar una extensión, borrar las entradas que haya en el registro".
    void DesasociarExt(const QString &sExt);
    // "Asignar un valor de cualquier tipo": REG_SZ and REG_EXPAND_SZ take the
    // value as text, REG_DWORD as a Long, REG_BINARY as bytes (a QByteArray,
    // its last element left out; text gives its UTF-16 bytes); other types
    // write nothing. Returns the result of closing the key (0), the error
    // of opening it or the error of writing the value. A value that does not convert is a VbError (13, 94,
    // 6), an empty byte array VB error 9; they reach the caller.
    qint32 SetReg(const QString &sKey, const QString &sName, const QVariant &vValue = QVariant(),
                  qint32 hKey = reg::HKEY_CURRENT_USER, qint32 RegDataType = reg::REG_SZ,
                  bool bCreateKey = true);
    // With sValue empty deletes the key and all its sub-keys, else that value.
    qint32 DeleteKey(const QString &sKey, const QString &sValue = QString(),
                     qint32 hKey = reg::HKEY_CURRENT_USER);
    // Deletes one value; an empty sValue does nothing and returns 0.
    qint32 DeleteValue(const QString &sKey, const QString &sValue, qint32 hKey = reg::HKEY_CURRENT_USER);
    // "Enumera todas las subclaves de la clave indicada": colKeys[0] is
    // empty, the names stand at 1 to n. Default root HKEY_CLASSES_ROOT.
    bool EnumKeys(QStringList &colKeys, const QString &sKey);
    // Value names and texts: colKeys[0] empty, [1] "(Default)", [2] the
    // default value, then name and text pairs. False when the key is missing
    // (the first three elements are there anyway). Default root
    // HKEY_CLASSES_ROOT.
    bool EnumValues(QStringList &colKeys, const QString &sKey);
    // As EnumValues, keeping the values of type tDT (REG_SZ: also
    // REG_EXPAND_SZ and REG_MULTI_SZ).
    bool EnumValuesByType(QStringList &colKeys, const QString &sKey, qint32 tDT = reg::REG_SZ);
    // "Guarda en un fichero el contenido de una clave con sus subclaves y
    // datos, el formato no es el habitual de RegEdit": the store's own
    // format, replacing lpFile. 0 when saved; a missing key gives
    // ERROR_INVALID_HANDLE (the save runs on the handle that did not open).
    // Default root HKEY_CURRENT_USER.
    qint32 RegSaveKey(const QString &sKey, const QString &lpFile);
    // Removes a COM class's registration: 2 when it has no CLSID or its CLSID
    // no type library.
    qint32 UnRegister(const QString &sClass);
    // The user name read at creation.
    QString UserName() const { return m_userName; }

    // The text forms of the values.
    static QString dwordText(qint32 value);
    static QString binaryText(const QByteArray &bytes);

private:
    bool readValue(const QString &sKey, const QString &sValue, qint32 hKey, qint32 &type, QByteArray &data);
    bool enumValues(QStringList &colKeys, const QString &sKey, bool byType, qint32 tDT);
    qint32 deleteKeyTree(qint32 root, const QString &subKey);

    RegistryStore m_store;
    FolderCollection m_folders;
    QString m_userName;
};

} // namespace common
