#pragma once

#include "common/registrystore.h"
#include "controls/imagebutton/export.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace imagebutton {

// Reads and writes values of the suite's registry store (common::RegistryStore)
// through a current position: root key (ClassKey), key path (SectionKey) and
// value name (ValueKey, empty for the key's default value). Each value keeps
// the type code it is written with. Text is stored as UTF-8, the store's code
// page.
//
// Errors are common::VbError: ErrRegistry (26001) for failures to create,
// delete or open a key; ErrRegistryWrite, ErrRegistryEnum, ErrRegistryParams
// and ErrRegistryNoClass as the members say. A read never raises: a missing
// key or value gives Default.
class XELBOTON_EXPORT cRegistry
{
public:
    // The store in storeFile, or the user's store when it is empty.
    explicit cRegistry(const QString &storeFile = QString());
    ~cRegistry();
    cRegistry(const cRegistry &) = delete;
    cRegistry &operator=(const cRegistry &) = delete;

    // True when the key at ClassKey and SectionKey opens for reading.
    bool KeyExists();
    // Creates the key, or opens it when it exists.
    bool CreateKey();
    // Deletes the key SectionKey (which must have no sub-keys).
    bool DeleteKey();
    // Deletes the value ValueKey of the key.
    bool DeleteValue();
    // The value at the current position, or Default when there is none.
    // Types 1 and 7 give text (7 with its zero separators), 2 text with
    // "%NAME%" environment variables expanded, 4 a qint32, 5 a qint32 from
    // the four bytes in reverse order, any other type a QByteArray. Sets
    // ValueType to the value's type.
    QVariant Value();
    // Writes vValue by ValueType: 1 or 2 as text (stored as REG_EXPAND_SZ
    // when it holds a "%" and another "%" from two characters after it on,
    // else REG_SZ); 3 a QByteArray as REG_BINARY (anything else raises 26001);
    // 4 or 5 a qint32 or qint16 as a little-endian REG_DWORD (anything else
    // writes nothing); any other type fails with ErrRegistryWrite.
    void setValue(const QVariant &vValue);
    // The value names of the key, in order (sKeyNames[0] is the first);
    // always True.
    bool EnumerateValues(QStringList &sKeyNames, qint32 &iKeyCount);
    // The sub-key names of the key, in order; always True.
    bool EnumerateSections(QStringList &sSect, qint32 &iSectCount);
    // The class keys that associate an extension with a program, below the
    // classes root (ClassKey := classes root, ValueType := 1).
    void CreateEXEAssociation(const QString &sExePath, const QString &sClassName,
                              const QString &sClassDescription, const QString &sAssociation,
                              const QString &sOpenMenuText = QString(), bool bSupportPrint = false,
                              const QString &sPrintMenuText = QString(), bool bSupportNew = false,
                              const QString &sNewMenuText = QString(), bool bSupportInstall = false,
                              const QString &sInstallMenuText = QString(), qint32 lDefaultIconIndex = -1);
    // More verbs of a class written by CreateEXEAssociation: vItems holds
    // verb, menu text and command, three by three.
    void CreateAdditionalEXEAssociations(const QString &sClassName, const QVariantList &vItems);

    qint32 ValueType() const { return m_valueType; }
    void setValueType(qint32 type) { m_valueType = type; }
    qint32 ClassKey() const { return m_classKey; }
    void setClassKey(qint32 key) { m_classKey = key; }
    QString SectionKey() const { return m_sectionKey; }
    void setSectionKey(const QString &key) { m_sectionKey = key; }
    QString ValueKey() const { return m_valueKey; }
    void setValueKey(const QString &name) { m_valueKey = name; }
    QVariant Default() const { return m_default; }
    void setDefault(const QVariant &value) { m_default = value; }

    // The store behind the class.
    common::RegistryStore &store() { return *m_store; }

private:
    QString valueMessage(const QVariant &vValue) const;

    std::unique_ptr<common::RegistryStore> m_store;
    qint32 m_classKey = 0;
    QString m_sectionKey;
    QString m_valueKey;
    qint32 m_valueType = 0;
    QVariant m_default;
};

} // namespace imagebutton
