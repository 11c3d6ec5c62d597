/*
 * Tells what kind of drive a path lies on, from the Linux mount table and the sysfs block folders.
 * typeOf reads the table anew on each call, resolves the path's links, picks the mount that holds
 * it and classes that mount by file system type, then by the removable flag of its device. An
 * unreadable table gives no value at all, which callers must keep apart from NoRootDir, the answer
 * for a path that is empty or not absolute.
 */
#include "common/drivetype.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace common {

namespace {

// mountinfo writes blanks, tabs, line breaks and backslashes as octal escapes.
QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash counts as an escape only with three characters after it that read as octal:
        // "\040" is code 32, a blank. Otherwise it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(static_cast<char>(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    // Decoding waits until the bytes are complete, because a UTF-8 character may span several of
    // them.
    return QString::fromUtf8(out);
}

bool isUnder(const QString &path, const QString &mountPoint)
{
    // The root ends in a slash itself, so the test for a following slash below would fail for it.
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // The slash keeps "/mnt/usb2" from counting as under "/mnt/usb". Reading at(size) stays in
    // range, since a path that starts with the mount point and differs from it is longer.
    return path == mountPoint
        || (path.startsWith(mountPoint) && path.at(mountPoint.size()) == QLatin1Char('/'));
}

// The path with the symbolic links of its longest existing part resolved.
QString resolved(const QString &absolutePath)
{
    // Components that do not exist move from the end of `existing` to the front of `rest`. With
    // only "/data" present, "/data/a/b" splits into "/data" and "/a/b", so a file yet to be
    // created still gets the drive of its folder.
    QString existing = absolutePath;
    QString rest;
    while (!existing.isEmpty() && existing != QLatin1String("/") && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        rest.prepend(existing.mid(slash));
        existing = slash <= 0 ? QStringLiteral("/") : existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return absolutePath;
    // When only the root exists the join gives a double slash, as in "//a", which cleanPath
    // reduces to one.
    return QDir::cleanPath(canonical + rest);
}

} // namespace

QString driveRootText(const QString &path)
{
    // A path with a drive letter keeps its first three characters, "C:\data" giving "C:\"; a
    // shorter text comes back whole.
    if (path.startsWith(QLatin1Char('/')))
        return QStringLiteral("/");
    return path.left(3);
}

DriveTypeProbe::DriveTypeProbe()
    : DriveTypeProbe(QStringLiteral("/proc/self/mountinfo"), QStringLiteral("/sys"))
{ }

// Both places can be given, so the probe can run on a prepared mount table and folder tree.
DriveTypeProbe::DriveTypeProbe(QString mountInfoFile, QString sysFolder)
    : m_mountInfoFile(std::move(mountInfoFile))
    , m_sysFolder(std::move(sysFolder))
{ }

std::optional<QList<DriveTypeProbe::Mount>> DriveTypeProbe::mounts() const
{
    QFile file(m_mountInfoFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // /proc files report no size: read to the end.
    const QByteArray content = file.readAll();
    QList<Mount> result;
    for (const QByteArray &line : content.split('\n')) {
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The number of optional fields varies, so the type and source are found from the dash.
        // Six fixed fields come first, hence index 6 at the earliest. In "36 25 8:17 / /mnt/usb rw
        // shared:1 - vfat /dev/sdb1 rw" the dash is field 7, the type field 8 and the source field
        // 9.
        const qsizetype dash = fields.indexOf(QByteArrayLiteral("-"));
        if (fields.size() < 5 || dash < 6 || dash + 1 >= fields.size())
            continue;
        Mount mount;
        mount.mountPoint = unescapeMountField(fields[4]);
        mount.fileSystem = unescapeMountField(fields[dash + 1]);
        if (dash + 2 < fields.size())
            mount.source = unescapeMountField(fields[dash + 2]);
        result.append(mount);
    }
    return result;
}

std::optional<DriveType> DriveTypeProbe::typeOf(const QString &path) const
{
    const std::optional<QList<Mount>> table = mounts();
    if (!table)
        return std::nullopt;
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return DriveType::NoRootDir;
    const QString target = resolved(QDir::cleanPath(path));

    const Mount *best = nullptr;
    // The longest mount point holding the path wins: for "/mnt/usb/a", "/mnt/usb" beats "/mnt" and
    // "/".
    for (const Mount &mount : *table) {
        // A later mount on the same point hides the earlier one.
        if (isUnder(target, mount.mountPoint)
            && (!best || mount.mountPoint.size() >= best->mountPoint.size()))
            best = &mount;
    }
    return best ? typeOfMount(*best) : DriveType::NoRootDir;
}

DriveType DriveTypeProbe::typeOfMount(const Mount &mount) const
{
    static const QStringList remote { QStringLiteral("nfs"),        QStringLiteral("nfs4"),
                                      QStringLiteral("cifs"),       QStringLiteral("smb3"),
                                      QStringLiteral("smbfs"),      QStringLiteral("sshfs"),
                                      QStringLiteral("fuse.sshfs"), QStringLiteral("davfs"),
                                      QStringLiteral("afs"),        QStringLiteral("ncpfs") };
    static const QStringList cdrom { QStringLiteral("iso9660"), QStringLiteral("udf") };

    // The file system type is tested before the device, so a disc in a removable drive is still
    // CdRom. Whatever matches no test counts as Fixed, including mounts without a device such as
    // tmpfs.
    const QString fs = mount.fileSystem.toLower();
    if (remote.contains(fs))
        return DriveType::Remote;
    if (cdrom.contains(fs))
        return DriveType::CdRom;
    if (isRemovableDevice(mount.source))
        return DriveType::Removable;
    return DriveType::Fixed;
}

bool DriveTypeProbe::isRemovableDevice(const QString &source) const
{
    if (!source.startsWith(QLatin1String("/dev/")))
        return false;
    // /dev/disk/by-uuid/... and similar names are links to the device node.
    QString device = source;
    const QFileInfo node(source);
    if (node.isSymLink()) {
        const QString target = node.canonicalFilePath();
        // For a link that leads nowhere the canonical path is empty, and the name as given is
        // kept.
        if (!target.isEmpty())
            device = target;
    }
    const QString name = QFileInfo(device).fileName();
    if (name.isEmpty())
        return false;

    // A flag file that cannot be read counts as not removable.
    auto flagSet = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "1";
    };
    const QString blockFolder = m_sysFolder + QStringLiteral("/block");
    // A whole disk is a folder of its own; a partition is a subfolder of its disk.
    if (QFileInfo::exists(blockFolder + u'/' + name))
        return flagSet(blockFolder + u'/' + name + QStringLiteral("/removable"));
    // For "sdb1" there is no block/sdb1, so the disks are searched until block/sdb/sdb1 is found,
    // and the flag is read from block/sdb/removable.
    const QStringList disks = QDir(blockFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &disk : disks) {
        if (QFileInfo(blockFolder + u'/' + disk + u'/' + name).isDir())
            return flagSet(blockFolder + u'/' + disk + QStringLiteral("/removable"));
    }
    return false;
}

} // namespace common
