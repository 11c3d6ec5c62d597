#include "common/specialfolders.h"

#include "common/dataroot.h"

#include <QDir>
#include <QStandardPaths>

#include <array>

namespace common {

namespace {

constexpr std::array<SpecialFolderEntry, SpecialFolderCount> table { {
    { 0, "ADMINTOOLS", 48 },
    { 1, "ALTSTARTUP", 29 },
    { 2, "APPDATA", 26 },
    { 3, "COMMON_ADMINTOOLS", 47 },
    { 4, "COMMON_ALTSTARTUP", 30 },
    { 5, "COMMON_APPDATA", 35 },
    { 6, "COMMON_DESKTOPDIRECTORY", 25 },
    { 7, "COMMON_DOCUMENTS", 46 },
    { 8, "COMMON_FAVORITES", 31 },
    { 9, "COMMON_PROGRAMS", 23 },
    { 10, "COMMON_STARTMENU", 22 },
    { 11, "COMMON_STARTUP", 24 },
    { 12, "COMMON_TEMPLATES", 45 },
    { 13, "CONNECTIONS", 49 },
    { 14, "CONTROLS", 3 },
    { 15, "COOKIES", 33 },
    { 16, "DESKTOP", 0 },
    { 17, "DESKTOPDIRECTORY", 16 },
    { 18, "DRIVES", 17 },
    { 19, "FAVORITES", 6 },
    { 20, "FONTS", 20 },
    { 21, "HISTORY", 34 },
    { 22, "INTERNET", 1 },
    { 23, "INTERNET_CACHE", 32 },
    { 24, "LOCAL_APPDATA", 28 },
    { 25, "MYPICTURES", 39 },
    { 26, "NETHOOD", 19 },
    { 27, "NETWORK", 18 },
    { 28, "PERSONAL", 5 },
    { 29, "PRINTERS", 4 },
    { 30, "PRINTHOOD", 27 },
    { 31, "PROFILE", 40 },
    { 32, "PROGRAM_FILES", 38 },
    { 33, "PROGRAM_FILES_COMMON", 43 },
    { 34, "PROGRAMS", 2 },
    { 35, "RECENT", 8 },
    { 36, "SENDTO", 9 },
    { 37, "STARTMENU", 11 },
    { 38, "STARTUP", 7 },
    { 39, "SYSTEM", 37 },
} };

QString clean(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QString standard(QStandardPaths::StandardLocation location)
{
    return clean(QStandardPaths::writableLocation(location));
}

// $XDG_DATA_HOME, else ~/.local/share.
QString dataHome()
{
    return standard(QStandardPaths::GenericDataLocation);
}

} // namespace

const SpecialFolderEntry *specialFolderEntry(int index)
{
    if (index < 0 || index >= SpecialFolderCount)
        return nullptr;
    return &table[static_cast<std::size_t>(index)];
}

int specialFolderCsidl(int index)
{
    const SpecialFolderEntry *entry = specialFolderEntry(index);
    return entry ? entry->csidl : -1;
}

QString windowsFolder()
{
    return clean(QDir::homePath());
}

QString folderForCsidl(int csidl)
{
    switch (csidl) {
    // The user's own folders: the XDG user folders and base folders.
    case 0: // DESKTOP: the virtual desktop resolves to the desktop folder
    case 16: // DESKTOPDIRECTORY
        return standard(QStandardPaths::DesktopLocation);
    case 5: // PERSONAL (My Documents)
        return standard(QStandardPaths::DocumentsLocation);
    case 39: // MYPICTURES
        return standard(QStandardPaths::PicturesLocation);
    case CsidlTemplates:
        return standard(QStandardPaths::TemplatesLocation);
    case 26: // APPDATA: roaming settings, the XDG config folder
        return clean(userConfigFolder());
    case 28: // LOCAL_APPDATA: per-computer data, the XDG data folder
        return dataHome();
    case 32: // INTERNET_CACHE: the XDG cache folder
        return standard(QStandardPaths::GenericCacheLocation);
    case 20: // FONTS: the user's font folder, where a program may add fonts
        return dataHome().isEmpty() ? QString() : dataHome() + QStringLiteral("/fonts");
    case 2: // PROGRAMS: the user's menu entries
    case 11: // STARTMENU
        return dataHome().isEmpty() ? QString() : dataHome() + QStringLiteral("/applications");
    case 7: // STARTUP: the user's autostart entries
        return clean(userConfigFolder() + QStringLiteral("/autostart"));
    case 40: // PROFILE
    case CsidlWindows: // the Windows folder stands for the home folder
        return windowsFolder();

    // Folders shared by all users.
    case 35: // COMMON_APPDATA: the suite keeps its shared data in the one data root
        return clean(defaultDataRoot());
    case 46: // COMMON_DOCUMENTS: the XDG public folder
        return standard(QStandardPaths::PublicShareLocation);
    case 23: // COMMON_PROGRAMS: the system's menu entries
    case 22: // COMMON_STARTMENU
        return QStringLiteral("/usr/share/applications");
    case 24: // COMMON_STARTUP: the system's autostart entries
        return QStringLiteral("/etc/xdg/autostart");
    case 38: // PROGRAM_FILES: add-on software packages
        return QStringLiteral("/opt");
    case 43: // PROGRAM_FILES_COMMON: data shared between programs
        return QStringLiteral("/usr/share");
    case 37: // SYSTEM: the system's shared libraries
        return QStringLiteral("/usr/lib");

    // No folder here: administrative tools, the legacy startup folders,
    // shared desktop, favourites and templates, cookies, history, recent
    // documents, send-to, network and printer neighbourhoods, and the
    // virtual folders (computer, network, printers, control panel,
    // internet, connections).
    default:
        return QString();
    }
}

QString specialFolderPath(int index)
{
    const int csidl = specialFolderCsidl(index);
    return csidl < 0 ? QString() : folderForCsidl(csidl);
}

} // namespace common
