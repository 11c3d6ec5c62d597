/*
 * Lists the resource types of a loaded bundle and, for a chosen type, the names of its resources,
 * by reading the bundle's folders. GetResourceTypes must run first: it fills m_types, whose
 * 1-based positions are the type indexes used elsewhere. GetResourceNames then stores the names of
 * one type in a slot, from which ResourceNameCount and ResourceName read. Indexes out of range,
 * and types whose names were not listed, raise subscript errors.
 */
#include "controls/imagebutton/cresources.h"

#include "common/vberror.h"
#include "controls/imagebutton/mresource.h"
#include "controls/imagebutton/mwinerror.h"
#include "controls/imagebutton/objecterrors.h"

#include <QDir>

#include <cerrno>

namespace imagebutton {

QString cResources::ResourceTypeName(qint32 eType)
{
    switch (eType) {
    case 1:
        return QStringLiteral("Cursor");
    case 2:
        return QStringLiteral("Bitmap");
    case 3:
        return QStringLiteral("Icon");
    case 4:
        return QStringLiteral("Menu");
    case 5:
        return QStringLiteral("Dialog");
    case 6:
        return QStringLiteral("String");
    case 7:
        return QStringLiteral("Font Directory");
    case 8:
        return QStringLiteral("Font");
    case 9:
        return QStringLiteral("Accelerators");
    case 10:
        return QStringLiteral("RC Data");
    case 11:
        return QStringLiteral("Message Table");
    case 12:
        return QStringLiteral("Group Cursor");
    case 14:
        return QStringLiteral("Group Icon");
    case 16:
        return QStringLiteral("Version");
    case 17:
        return QStringLiteral("Dialog Include");
    case 19:
    case 20:
        return QStringLiteral("VXD");
    case 21:
        return QStringLiteral("Animated Cursor");
    case 22:
        return QStringLiteral("Animated Icon");
    case 23:
        return QStringLiteral("HTML");
    // Numbers without a case keep their value in the text: 13 gives "Other (13)".
    default:
        return QStringLiteral("Other (") + QString::number(eType) + QLatin1Char(')');
    }
}

qint32 cResources::IndexOfResourceType(qint32 eType) const
{
    for (qsizetype i = 0; i < m_types.size(); ++i) {
        // Named types carry id 0, so their names cannot be found by this search; 0 is returned
        // when nothing matches.
        if (m_types.at(i).id == eType)
            return qint32(i + 1);
    }
    return 0;
}

QVariant cResources::ResourceType(qint32 iIndex) const
{
    if (iIndex < 1 || iIndex > m_types.size())
        throw common::VbError::subscriptOutOfRange();
    const TypeEntry &type = m_types.at(iIndex - 1);
    // An entry has either a name or a number, so the caller gets a string for named types and an
    // integer for the rest.
    if (!type.name.isEmpty())
        return type.name;
    return type.id;
}

const cResources::Slot &cResources::slotOf(qint32 iTypeIndex) const
{
    for (const Slot &slot : m_slots) {
        // Free slots have typeIndex 0, so an index of 0 must not match them. The reference
        // returned points into m_slots and holds only until the slots next change.
        if (slot.typeIndex == iTypeIndex && iTypeIndex != 0)
            return slot;
    }
    throw common::VbError::subscriptOutOfRange();
}

qint32 cResources::ResourceNameCount(qint32 iTypeIndex) const
{
    return qint32(slotOf(iTypeIndex).names.size());
}

QVariant cResources::ResourceName(qint32 iTypeIndex, qint32 iNameIndex) const
{
    const Slot &slot = slotOf(iTypeIndex);
    if (iNameIndex < 1 || iNameIndex > slot.names.size())
        throw common::VbError::subscriptOutOfRange();
    return slot.names.at(iNameIndex - 1);
}

void cResources::GetResourceTypes()
{
    // Cleared before the checks, so a failed call leaves no types listed.
    m_types.clear();
    const QString root = bundle::typeFolder(m_hModule, ResBitmap);
    if (m_hModule == 0 || !QDir(root).exists())
        throw common::VbError(ErrLibraryLoad, WinError(EBADF));
    // Bitmaps are files directly in the root, while the other types have a folder each; one such
    // file is enough to list the type.
    if (!bundle::sortedEntries(root, false).isEmpty())
        m_types.append({ ResBitmap, QString() });
    const QList<QFileInfo> folders = bundle::sortedEntries(root, true);
    // Named types first, then numbered ones, as the system lists them.
    QList<TypeEntry> named;
    QList<TypeEntry> numbered;
    for (const QFileInfo &folder : folders) {
        const QVariant name = bundle::resourceNameOf(folder.fileName());
        if (name.typeId() == QMetaType::Int) {
            // The bitmap type has been judged by the loose files above, so a folder with its
            // number is not listed as a second entry.
            if (name.toInt() != ResBitmap)
                numbered.append({ name.toInt(), QString() });
        } else {
            named.append({ 0, name.toString() });
        }
    }
    QList<TypeEntry> all = named;
    all += m_types;
    all += numbered;
    // The sort starts after the named types, which keep their folder order. Ids compare as
    // numbers, so 3 comes before 10.
    std::stable_sort(all.begin() + named.size(), all.end(),
                     [](const TypeEntry &a, const TypeEntry &b) { return a.id < b.id; });
    m_types = all;
}

void cResources::GetResourceNames(qint32 iIndex)
{
    if (iIndex < 1 || iIndex > m_types.size())
        throw common::VbError::subscriptOutOfRange();
    // An earlier listing of this type is dropped and its slot freed.
    for (Slot &slot : m_slots) {
        if (slot.typeIndex == iIndex) {
            slot.typeIndex = 0;
            slot.names.clear();
        }
    }
    qsizetype free = -1;
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        // There is no early exit, so the last free slot is the one reused; a new slot is added
        // only when none is free.
        if (m_slots.at(i).typeIndex == 0)
            free = i;
    }
    if (free < 0) {
        m_slots.append(Slot());
        free = m_slots.size() - 1;
    }
    // Taken after the append, which may move the slots in memory.
    Slot &slot = m_slots[free];
    // The slot is claimed before the folder is read. If the listing then fails, ResourceNameCount
    // gives 0 for this type instead of raising.
    slot.typeIndex = iIndex;

    const TypeEntry &type = m_types.at(iIndex - 1);
    const QVariant typeKey = type.name.isEmpty() ? QVariant(type.id) : QVariant(type.name);
    const QString folder = bundle::typeFolder(m_hModule, typeKey);
    const QList<QFileInfo> entries = bundle::sortedEntries(folder, false);
    if (entries.isEmpty())
        throw common::VbError(ErrResourceNames,
                              WinError(m_hModule != 0 && QDir(folder).exists() ? ENOENT : EBADF));
    for (const QFileInfo &entry : entries)
        slot.names.append(bundle::resourceNameOf(entry.fileName()));
}

void cResources::ClearUp()
{
    // Both lists go together because slots refer to types by position; m_hModule is kept, so the
    // types can be listed again.
    m_types.clear();
    m_slots.clear();
}

} // namespace imagebutton
