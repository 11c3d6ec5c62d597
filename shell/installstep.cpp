/*
 * Brings a user's data root up to what an installation needs, filling only gaps, so that it can
 * run again over its own results. run() makes the xel folder, then takes each entry of
 * analysisPrograms() through writeProgramIni(), which calls writeConnectionFile() when the INI
 * names no connection yet; the panel's INI and the raizdatos copy come last. Once the folder
 * exists, a part that fails adds its reason to m_errors and the later parts still run. Files
 * brought to completion are listed in m_written.
 */
#include "shell/installstep.h"

#include "common/inifile.h"
#include "common/installationsettings.h"
#include "data/connectionfile.h"
#include "data/xelcia4.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace shell {

const QList<ProgramIdentity> &analysisPrograms()
{
    // The values follow the field order of ProgramIdentity. All six are strings, so two swapped
    // values would still compile.
    static const QList<ProgramIdentity> programs {
        { QStringLiteral("halvex"), QStringLiteral("Halvex2011.ini"), QStringLiteral("Halvex 2011"),
          QStringLiteral("halvex"), QStringLiteral("halvex2011"), QStringLiteral("Halvex") },
        { QStringLiteral("merovane"), QStringLiteral("Merovane2010.ini"), QStringLiteral("Merovane 2010"),
          QStringLiteral("merovane"), QStringLiteral("merovane2010"), QStringLiteral("Merovane") },
        { QStringLiteral("quintara"), QStringLiteral("Quintara2009.ini"), QStringLiteral("Quintara 2009"),
          QStringLiteral("quintara"), QStringLiteral("quintara2009"), QStringLiteral("Quintara") },
    };
    return programs;
}

// Cleaned paths carry no trailing separator, so the other methods can append "/xel/" or
// "/raizdatos" directly.
InstallStep::InstallStep(QString installationFolder, QString dataRoot)
    : m_installationFolder(QDir::cleanPath(std::move(installationFolder)))
    , m_dataRoot(QDir::cleanPath(std::move(dataRoot)))
{ }

QString InstallStep::iniPath(const ProgramIdentity &program) const
{
    return m_dataRoot + QStringLiteral("/xel/") + program.iniFileName;
}

QString InstallStep::panelIniPath() const
{
    return m_dataRoot + QStringLiteral("/xel/") + PanelIniFileName;
}

QString InstallStep::connectionFilePath(const ProgramIdentity &program) const
{
    return data::ConnectionFile::connectionsFolder(m_dataRoot) + u'/' + program.executable
        + data::ConnectionFile::Extension;
}

bool InstallStep::run()
{
    // Emptied first, so that errors() and written() describe this run alone.
    m_errors.clear();
    m_written.clear();
    const QString xel = m_dataRoot + QStringLiteral("/xel");
    // mkpath also succeeds when the folder is already there. Without it no INI file has a place,
    // so the run ends here.
    if (!QDir().mkpath(xel)) {
        m_errors << QStringLiteral("No se puede crear la carpeta %1").arg(xel);
        return false;
    }
    bool ok = true;
    // The call stands before "&& ok" so that it is made even after a failure: if halvex fails,
    // merovane and quintara are still written and the result stays false.
    for (const ProgramIdentity &program : analysisPrograms())
        ok = writeProgramIni(program) && ok;
    ok = writePanelIni() && ok;
    ok = copyDataRootFiles() && ok;
    return ok;
}

QString InstallStep::dataRootTemplate() const
{
    return m_installationFolder + QStringLiteral("/raizdatos");
}

bool InstallStep::copyDataRootFiles()
{
    const QDir source(dataRootTemplate());
    // An installation without raizdatos has nothing to copy, which counts as success.
    if (!source.exists())
        return true;
    bool ok = true;
    QDirIterator it(source.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        // The iterator's file filter also yields links to files; only real files are copied.
        if (QFileInfo(from).isSymLink())
            continue;
        // The layout below the template is kept: raizdatos/a/b.png becomes <data root>/a/b.png.
        const QString to = m_dataRoot + u'/' + source.relativeFilePath(from);
        // A user's file (or link) of that name stays as it is.
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
            continue;
        // One file that cannot be copied does not stop the others.
        if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !QFile::copy(from, to)) {
            m_errors << QStringLiteral("No se puede escribir %1").arg(to);
            ok = false;
            continue;
        }
        // QFile::copy hands on the source's permissions, so a read-only installed file would leave
        // the user a copy that cannot be changed.
        QFile::setPermissions(to,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                  | QFileDevice::ReadOther);
        m_written << to;
    }
    return ok;
}

bool InstallStep::writeProgramIni(const ProgramIdentity &program)
{
    const QString path = iniPath(program);
    common::IniFile ini(path);
    const QList<QPair<QString, QString>> defaults {
        { QStringLiteral("path"), m_installationFolder },
        { QStringLiteral("NombreAplicacion"), program.applicationName },
        { QStringLiteral("ejecutable"), program.executable },
        { QStringLiteral("codeName"), program.codeName },
        { QStringLiteral("nombreaplicacionserver"), program.serverName },
    };
    bool changed = false;
    for (const auto &[key, value] : defaults) {
        // A key that is present but empty counts as missing and gets the default.
        if (!ini.value(QStringLiteral("config"), key).isEmpty())
            continue;
        if (!ini.setValue(QStringLiteral("config"), key, value)) {
            m_errors << QStringLiteral("No se puede escribir %1").arg(path);
            return false;
        }
        changed = true;
    }
    // The schema date that a restored backup must carry, as dd/mm/yyyy.
    const QString versionKey = QStringLiteral("VersionBasedatos");
    // The installation's date is read in ISO form and turned round: 2010-03-15 is stored as
    // 15/03/2010. A missing or invalid date is no error; the key stays empty and a later run can
    // fill it.
    if (ini.value(QStringLiteral("backup"), versionKey).isEmpty()) {
        const common::InstallationSettings settings(m_installationFolder, m_dataRoot);
        const QDate schemaDate = QDate::fromString(
            settings.value(QStringLiteral("esquema"), QStringLiteral("fechaversion")).trimmed(), Qt::ISODate);
        if (schemaDate.isValid()) {
            if (!ini.setValue(QStringLiteral("backup"), versionKey,
                              schemaDate.toString(QStringLiteral("dd/MM/yyyy")))) {
                m_errors << QStringLiteral("No se puede escribir %1").arg(path);
                return false;
            }
            changed = true;
        }
    }
    // A connection named by the user stays, whether or not its file exists
    // (the program makes a missing one from the template at start).
    const QString lastConnection = QStringLiteral("ultimaconexion");
    if (ini.value(QStringLiteral("config"), lastConnection).isEmpty()) {
        const QString file = connectionFilePath(program);
        // The file comes before the key: if it cannot be made, the key stays empty and the next
        // run tries both again. The reason is already in m_errors.
        if (!writeConnectionFile(program, file))
            return false;
        if (!ini.setValue(QStringLiteral("config"), lastConnection, file)) {
            m_errors << QStringLiteral("No se puede escribir %1").arg(path);
            return false;
        }
        changed = true;
    }
    // Listed once, however many keys were filled, and not at all when the INI was already
    // complete.
    if (changed)
        m_written << path;
    return true;
}

// The panel finds the installation folder, and with it its program list,
// through its own settings file.
bool InstallStep::writePanelIni()
{
    const QString path = panelIniPath();
    common::IniFile ini(path);
    if (!ini.value(QStringLiteral("config"), QStringLiteral("path")).isEmpty())
        return true;
    if (!ini.setValue(QStringLiteral("config"), QStringLiteral("path"), m_installationFolder)) {
        m_errors << QStringLiteral("No se puede escribir %1").arg(path);
        return false;
    }
    m_written << path;
    return true;
}

// The default desktop connection: the program's template with the program's
// database, the network notice on and no automatic sign-in. A file already
// there is the user's and stays as it is.
bool InstallStep::writeConnectionFile(const ProgramIdentity &program, const QString &path)
{
    using data::ConnectionFile;
    // exists() follows links and is false for one whose target is gone, so the link itself is
    // tested too.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return true;
    if (!ConnectionFile::makeConnectionsFolder(m_dataRoot)) {
        m_errors << QStringLiteral("No se puede crear la carpeta %1")
                        .arg(ConnectionFile::connectionsFolder(m_dataRoot));
        return false;
    }
    data::XelCIA4 store;
    // The store is prepared before the template is used, and the same store then opens the new
    // file.
    ConnectionFile::prepareStore(store, common::InstallationSettings(m_installationFolder, m_dataRoot));
    QString error;
    const auto created = ConnectionFile::createFromTemplate(
        store, ConnectionFile::templatePath(m_installationFolder, program.executable), path, &error);
    if (created == ConnectionFile::Creation::Failed) {
        m_errors << error;
        return false;
    }
    // A file that turned up after the check above is also left alone, without the values set
    // below.
    if (created == ConnectionFile::Creation::Existing)
        return true;
    ConnectionFile file(store);
    // The chain stops at the first failure, so nothing is set unless the file opened.
    const bool ok = store.Abrir(path, 0) == data::XelCIA4::Abierto
        && file.setValue(ConnectionFile::KeyCatalogo, program.databaseName)
        && file.setValue(ConnectionFile::KeyMostrarFirewall, QStringLiteral("1"))
        && file.setValue(ConnectionFile::KeyAutologin, QStringLiteral("0"));
    // The reason is taken before the store is closed, and the store is closed before the file may
    // be removed.
    const QString reason = store.lastError();
    store.Cerrar();
    // A leftover file would pass the exists check on the next run and be kept as the user's,
    // without its database name.
    if (!ok) {
        // Not left half made: the next run tries again.
        QFile::remove(path);
        m_errors << (reason.isEmpty() ? QStringLiteral("No se puede escribir %1").arg(path) : reason);
        return false;
    }
    m_written << path;
    return true;
}

} // namespace shell
