/*
 * Finds pictures in a resource bundle held in Qt's resource system and turns them into pixmaps. A
 * type leads to a folder, the folder to a sorted file list, and each file name to a resource name
 * that is compared with the one wanted. The same name rule serves the request and the files, so
 * both sides agree on what counts as a number.
 */
#include "controls/imagebutton/mresource.h"

#include "controls/imagebutton/clibrary.h"

#include <QDir>
#include <QIcon>
#include <QImage>

#include <algorithm>

namespace imagebutton {

namespace bundle {

namespace {

bool isPictureSuffix(const QString &suffix)
{
    static const QStringList suffixes { QStringLiteral("png"),  QStringLiteral("bmp"), QStringLiteral("jpg"),
                                        QStringLiteral("jpeg"), QStringLiteral("gif"), QStringLiteral("ico"),
                                        QStringLiteral("cur"),  QStringLiteral("xpm") };
    return suffixes.contains(suffix.toLower());
}

// A whole number, as a resource identifier.
bool readIdentifier(const QString &text, qint32 &id)
{
    bool ok = false;
    // Surrounding blanks are dropped, so " 7 " reads as 7. Text beyond 32 bits, such as
    // 2147483648, fails to convert and stays a name.
    const qint32 value = text.trimmed().toInt(&ok);
    if (ok)
        id = value;
    return ok;
}

} // namespace

QVariant resourceNameOf(const QString &fileName)
{
    const QFileInfo info(fileName);
    // Only a picture suffix is cut: "105.png" gives the number 105, "a.b.png" the name "a.b",
    // while "datos.txt" keeps its suffix.
    const QString name = isPictureSuffix(info.suffix()) ? info.completeBaseName() : info.fileName();
    qint32 id = 0;
    if (readIdentifier(name, id))
        return id;
    return name;
}

QList<QFileInfo> sortedEntries(const QString &folder, bool folders)
{
    QList<QFileInfo> entries
        = QDir(folder).entryInfoList(folders ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Files);
    // Names b, A, 10 and 9 come out as A, b, 9, 10. The stable sort leaves entries of equal name
    // in the order of the directory listing.
    std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QVariant na = resourceNameOf(a.fileName());
        const QVariant nb = resourceNameOf(b.fileName());
        const bool aNumeric = na.typeId() == QMetaType::Int;
        const bool bNumeric = nb.typeId() == QMetaType::Int;
        // When just one of the two is numeric, a goes first exactly when b is the number.
        if (aNumeric != bNumeric)
            return bNumeric;
        if (aNumeric)
            return na.toInt() < nb.toInt();
        return na.toString().compare(nb.toString(), Qt::CaseInsensitive) < 0;
    });
    return entries;
}

QString typeFolder(qint32 hModule, const QVariant &type)
{
    // The leading colon makes the path one of Qt's resource system. Type 14 gives the root
    // followed by "/14".
    const QString root = QLatin1Char(':') + cLibrary::resourceRoot(hModule);
    if (type.typeId() == QMetaType::Int && type.toInt() == ResBitmap)
        return root;
    return root + QLatin1Char('/') + type.toString();
}

} // namespace bundle

QPixmap LoadResourcePicture(qint32 hModule, const QString &sName, qint32 eType)
{
    if (eType != ResBitmap && eType != ResGroupIcon && eType != ResGroupCursor)
        return QPixmap();
    const QVariant wanted = bundle::resourceNameOf(sName);
    const bool numeric = wanted.typeId() == QMetaType::Int;
    const QList<QFileInfo> entries = bundle::sortedEntries(bundle::typeFolder(hModule, eType), false);
    for (const QFileInfo &entry : entries) {
        const QVariant name = bundle::resourceNameOf(entry.fileName());
        // A number matches only a number and a name only a name; the first match in sorted order
        // wins.
        const bool match = numeric ? name.typeId() == QMetaType::Int && name.toInt() == wanted.toInt()
                                   : name.typeId() != QMetaType::Int
                && name.toString().compare(wanted.toString(), Qt::CaseInsensitive) == 0;
        if (!match)
            continue;
        if (eType == ResBitmap)
            return BitmapToPicture(QImage(entry.filePath()));
        return IconToPicture(QIcon(entry.filePath()));
    }
    return QPixmap();
}

QPixmap BitmapToPicture(const QImage &hBmp)
{
    if (hBmp.isNull())
        return QPixmap();
    return QPixmap::fromImage(hBmp);
}

QPixmap IconToPicture(const QIcon &hIcon)
{
    if (hIcon.isNull())
        return QPixmap();
    const QList<QSize> sizes = hIcon.availableSizes();
    // An icon that reports no sizes of its own is drawn at 32 by 32.
    return hIcon.pixmap(sizes.isEmpty() ? QSize(32, 32) : sizes.first());
}

} // namespace imagebutton
