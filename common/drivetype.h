#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace common {

// The drive types of the programs' drive tests, with the platform's values.
enum class DriveType {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

// The "drive root" that the programs cut from a path: the first three
// characters ("C:\" of "C:\VennickData", the whole text when shorter). An
// absolute path here has no drive letter, and its root is "/".
QString driveRootText(const QString &path);

// Finds the drive type of a path from the mount that holds it (the longest
// mount point that is a prefix of the path, after resolving the symbolic
// links of its existing part): nfs, cifs, smb3, sshfs and other network file
// systems are remote; iso9660 and udf CD-ROM; a block device whose sysfs
// "removable" flag is 1 removable; every other mounted file system (ext4,
// xfs, btrfs, overlay, tmpfs...) fixed: a memory file system is where many
// systems keep /tmp and the runtime folders, and no reason to refuse a
// program. RamDisk is never answered here. An empty or
// relative path, or one below no mount, has no root.
class DriveTypeProbe
{
public:
    struct Mount
    {
        QString mountPoint;
        QString fileSystem;
        QString source;
    };

    // The running system: /proc/self/mountinfo and /sys.
    DriveTypeProbe();
    // A mount table in the mountinfo format and a folder laid out as /sys
    // (block/<disk>/removable, block/<disk>/<partition>/).
    DriveTypeProbe(QString mountInfoFile, QString sysFolder);

    // No value when the mount table cannot be read.
    std::optional<DriveType> typeOf(const QString &path) const;

    // The mounts in table order; no value when the table cannot be read.
    std::optional<QList<Mount>> mounts() const;

    QString mountInfoFile() const { return m_mountInfoFile; }
    QString sysFolder() const { return m_sysFolder; }

private:
    DriveType typeOfMount(const Mount &mount) const;
    bool isRemovableDevice(const QString &source) const;

    QString m_mountInfoFile;
    QString m_sysFolder;
};

} // namespace common
