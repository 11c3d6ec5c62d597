/*
 * Gives the data, configuration and runtime folders as cleaned paths, taking an environment
 * variable when it is not empty and a default otherwise.
 */
#include "common/dataroot.h"

#include <QDir>
#include <QFile>

namespace common {

QString defaultDataRoot()
{
    const QString configured = qEnvironmentVariable("VENNICK_DATA_ROOT");
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/VennickData"));
}

QString userConfigFolder()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.config"));
}

QString userRuntimeFolder()
{
    const QString configured = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    // This default follows XDG_CONFIG_HOME through userConfigFolder. The folder is made first, as
    // permissions need an existing one, and they are set again at every call.
    const QString folder = userConfigFolder() + QStringLiteral("/vennick/run");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

} // namespace common
