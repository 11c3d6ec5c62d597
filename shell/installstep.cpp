#include "shell/installstep.h"

#include "common/inifile.h"

#include <QDir>
#include <QFile>

namespace shell {

const QList<ProgramIdentity> &analysisPrograms()
{
    static const QList<ProgramIdentity> programs {
        { QStringLiteral("halvex"), QStringLiteral("Halvex2011.ini"), QStringLiteral("Halvex 2011") },
        { QStringLiteral("merovane"), QStringLiteral("Merovane2010.ini"), QStringLiteral("Merovane 2010") },
        { QStringLiteral("quintara"), QStringLiteral("Quintara2009.ini"), QStringLiteral("Quintara 2009") },
    };
    return programs;
}

InstallStep::InstallStep(QString installationFolder, QString dataRoot)
    : m_installationFolder(QDir::cleanPath(std::move(installationFolder)))
    , m_dataRoot(QDir::cleanPath(std::move(dataRoot)))
{ }

QString InstallStep::iniPath(const ProgramIdentity &program) const
{
    return m_dataRoot + QStringLiteral("/xel/") + program.iniFileName;
}

bool InstallStep::run()
{
    m_errors.clear();
    m_written.clear();
    const QString xel = m_dataRoot + QStringLiteral("/xel");
    if (!QDir().mkpath(xel)) {
        m_errors << QStringLiteral("No se puede crear la carpeta %1").arg(xel);
        return false;
    }
    bool ok = true;
    for (const ProgramIdentity &program : analysisPrograms())
        ok = writeProgramIni(program) && ok;
    return ok;
}

bool InstallStep::writeProgramIni(const ProgramIdentity &program)
{
    const QString path = iniPath(program);
    common::IniFile ini(path);
    const QList<QPair<QString, QString>> defaults {
        { QStringLiteral("path"), m_installationFolder },
        { QStringLiteral("NombreAplicacion"), program.applicationName },
    };
    bool changed = false;
    for (const auto &[key, value] : defaults) {
        if (!ini.value(QStringLiteral("config"), key).isEmpty())
            continue;
        if (!ini.setValue(QStringLiteral("config"), key, value)) {
            m_errors << QStringLiteral("No se puede escribir %1").arg(path);
            return false;
        }
        changed = true;
    }
    if (changed)
        m_written << path;
    return true;
}

} // namespace shell
