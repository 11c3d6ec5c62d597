/*
 * Finds each setting in two INI files, the user's first and then the installation's. The named
 * getters pass a section and key to value(), and two of them also normalise the text. No values
 * are cached, so a getter sees changes made to the files since the last call.
 */
#include "common/installationsettings.h"

#include "common/dataroot.h"
#include "common/inifile.h"

#include <QDir>

namespace common {

InstallationSettings::InstallationSettings(QString installationFolder, QString dataRoot)
    : m_installationFolder(std::move(installationFolder))
    , m_dataRoot(dataRoot.isEmpty() ? defaultDataRoot() : std::move(dataRoot))
{ }

QString InstallationSettings::installationFile() const
{
    // cleanPath removes the doubled separator left when the folder already ends in one.
    return QDir::cleanPath(m_installationFolder + u'/' + FileName);
}

QString InstallationSettings::userFile() const
{
    return QDir::cleanPath(m_dataRoot + QStringLiteral("/xel/") + FileName);
}

bool InstallationSettings::contains(QStringView section, QStringView key) const
{
    return IniFile(userFile()).contains(section, key) || IniFile(installationFile()).contains(section, key);
}

QString InstallationSettings::value(QStringView section, QStringView key) const
{
    // One reading of each file.
    const IniFile::Contents user = IniFile(userFile()).read();
    // Presence decides, not content: a key left empty in the user's file gives empty text and
    // still hides the installation's value.
    if (user.contains(section, key))
        return user.value(section, key);
    return IniFile(installationFile()).value(section, key);
}

QString InstallationSettings::edition() const
{
    return value(SectionInstallation, KeyEdition).trimmed().toLower();
}

bool InstallationSettings::connectionMode() const
{
    // Lower case lets "True" and "SI" count as well. Other text, and a key found in neither file,
    // means false.
    const QString text = value(SectionInstallation, KeyConnectionMode).trimmed().toLower();
    return text == QLatin1String("1") || text == QLatin1String("-1") || text == QLatin1String("true")
        || text == QLatin1String("si") || text == QStringLiteral("sí");
}

QString InstallationSettings::storePassPhrase() const
{
    return value(SectionStore, KeyPassPhrase);
}

QString InstallationSettings::storeSecondKey() const
{
    return value(SectionStore, KeySecondKey);
}

QString InstallationSettings::administratorName() const
{
    return value(SectionAdministrator, KeyUser);
}

QString InstallationSettings::administratorPassword() const
{
    return value(SectionAdministrator, KeyPassword);
}

QString InstallationSettings::postgresAccountName() const
{
    return value(SectionPostgresAccount, KeyAccount);
}

QString InstallationSettings::postgresAccountPassword() const
{
    return value(SectionPostgresAccount, KeyPassword);
}

} // namespace common
