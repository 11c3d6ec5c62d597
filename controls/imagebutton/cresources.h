#pragma once

#include "controls/imagebutton/export.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace imagebutton {

// Lists the resource types of a bundle (cLibrary, layout in mresource.h) and
// the resource names of each type. Positions are 1-based, as are the names
// within a type.
class XELBOTON_EXPORT cResources
{
public:
    cResources() = default;
    ~cResources() { ClearUp(); }

    // "Bitmap" for 2 and so on; "Other (n)" for a number without a name.
    static QString ResourceTypeName(qint32 eType);
    qint32 ResourceTypeCount() const { return qint32(m_types.size()); }
    // The first position whose numeric identifier is eType; 0 when none
    // (named types have identifier 0).
    qint32 IndexOfResourceType(qint32 eType) const;
    // The type's name when it has one, else its identifier (qint32). A
    // position out of range raises error 9.
    QVariant ResourceType(qint32 iIndex) const;
    // The count and names listed for the type at iTypeIndex: a qint32
    // identifier or a QString name. Error 9 when that type's names were not
    // listed or iNameIndex is out of range.
    qint32 ResourceNameCount(qint32 iTypeIndex) const;
    QVariant ResourceName(qint32 iTypeIndex, qint32 iNameIndex) const;
    // Lists the bundle's types anew; ErrLibraryLoad with the system's text
    // when the bundle is not loaded.
    void GetResourceTypes();
    // Lists the names of the type at position iIndex into a slot of its own
    // (replacing an earlier listing); ErrResourceNames when the type cannot
    // be listed.
    void GetResourceNames(qint32 iIndex);
    void sethModule(qint32 hModule) { m_hModule = hModule; }
    // Forgets every type and name listed.
    void ClearUp();

private:
    struct TypeEntry
    {
        qint32 id = 0;
        QString name;
    };
    struct Slot
    {
        qint32 typeIndex = 0; // 0: free
        QList<QVariant> names;
    };

    const Slot &slotOf(qint32 iTypeIndex) const;

    qint32 m_hModule = 0;
    QList<TypeEntry> m_types;
    QList<Slot> m_slots;
};

} // namespace imagebutton
