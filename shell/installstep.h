#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace shell {

// What one analysis program keeps in its INI file below the data root.
struct ProgramIdentity
{
    QString executable; // "halvex": "ejecutable", its file name in the installation folder
    QString iniFileName; // "Halvex2011.ini"
    QString applicationName; // "NombreAplicacion": the program's folder below the data root
    QString databaseName; // "catalogo" of the default connection file: the program database
    QString codeName; // "codeName": the product code the updater sends ("halvex2011")
    QString serverName; // "nombreaplicacionserver": its name in the connection manager's texts
};

// The launcher panel's settings file below the data root's "xel" folder.
inline constexpr QStringView PanelIniFileName = u"pellora.ini";

// The three analysis programs of the suite.
const QList<ProgramIdentity> &analysisPrograms();

// The per-user part of an installation: writes what the installer of older installations
// wrote (each program's INI file in <data root>/xel/ with the keys the
// programs and their companions read, the panel's pellora.ini naming the
// installation folder, and a default desktop
// connection file per program in <data root>/conexiones/ made from the
// program's template of the installation and naming the program's own
// database, named by the INI key "ultimaconexion"), copies the installation's
// data-root files (raizdatos/) into place, and never
// overwrites a value or a file a user already has.
class InstallStep
{
public:
    InstallStep(QString installationFolder, QString dataRoot);

    // False, with the reason in errors(), when a file could not be written.
    bool run();

    QStringList errors() const { return m_errors; }
    // Files written or completed by the last run.
    QStringList written() const { return m_written; }

    QString iniPath(const ProgramIdentity &program) const;
    // <data root>/xel/pellora.ini
    QString panelIniPath() const;
    // <data root>/conexiones/<executable>.locon
    QString connectionFilePath(const ProgramIdentity &program) const;
    // The files every data root holds (the report window's pictures and
    // theme), laid out as below the data root: <installation>/raizdatos.
    QString dataRootTemplate() const;

private:
    bool writeProgramIni(const ProgramIdentity &program);
    bool writePanelIni();
    bool copyDataRootFiles();
    bool writeConnectionFile(const ProgramIdentity &program, const QString &path);

    QString m_installationFolder;
    QString m_dataRoot;
    QStringList m_errors;
    QStringList m_written;
};

} // namespace shell
