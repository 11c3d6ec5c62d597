#pragma once

#include "controls/imagebutton/export.h"

#include <QFileInfo>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QVariant>

class QIcon;
class QImage;

namespace imagebutton {

// Resource types, as the system numbers them.
enum ResourceTypes : qint32 {
    ResCursor = 1,
    ResBitmap = 2,
    ResIcon = 3,
    ResGroupCursor = 12,
    ResGroupIcon = 14,
};

// Layout of a resource bundle (cLibrary):
// - the files at the top of the bundle are bitmaps (type 2);
// - a folder named by a number holds the resources of that type ("14" icon
//   groups, "12" cursor groups, "10" data...); a folder of any other name is
//   a named type;
// - a resource's name is its file name without a picture extension (.png,
//   .bmp, .jpg, .jpeg, .gif, .ico, .cur, .xpm); a name that is a whole
//   number is a numeric identifier; names match without regard to case.

// The picture of a resource of the bundle hModule: eType 2 a bitmap, 14 an
// icon, 12 a cursor; any other type gives nothing. A name that reads as a
// whole number names the resource of that numeric identifier. A missing
// resource or one that does not load gives nothing (a null picture), never
// an error.
XELBOTON_EXPORT QPixmap LoadResourcePicture(qint32 hModule, const QString &sName, qint32 eType);
// A picture that owns the image; a null image gives nothing.
XELBOTON_EXPORT QPixmap BitmapToPicture(const QImage &hBmp);
// A picture of an icon or cursor at its first size; a null icon gives nothing.
XELBOTON_EXPORT QPixmap IconToPicture(const QIcon &hIcon);

namespace bundle {

// The resource name of a bundle entry: a qint32 identifier or a QString.
QVariant resourceNameOf(const QString &fileName);
// The entries of one type folder, in the order the system lists them: named
// ones first (by name, ignoring case), then numeric ones by identifier.
// Folders are left out of type 2's list and files out of the type list.
QList<QFileInfo> sortedEntries(const QString &folder, bool folders);
// The folder of a type in the bundle of hModule: the root for type 2, else
// the sub-folder of that number or name.
QString typeFolder(qint32 hModule, const QVariant &type);

} // namespace bundle

} // namespace imagebutton
