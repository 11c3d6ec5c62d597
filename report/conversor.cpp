#include "report/conversor.h"

#include "common/procesos.h"
#include "report/guardarinforme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace report {

namespace {

constexpr QFileDevice::Permissions SoloUsuario
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool carpetaPrivada(const QString &ruta)
{
    if (!QDir().mkpath(ruta))
        return false;
    return QFile::setPermissions(ruta, SoloUsuario);
}

} // namespace

ConversorDocumentos::ConversorDocumentos(const QString &programa, const QString &carpeta)
    : m_programa(programa.trimmed())
    , m_carpeta(carpeta)
{ }

QString ConversorDocumentos::carpetaPorDefecto()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("vennick/conversor"));
}

QString ConversorDocumentos::programa() const
{
    return m_programa.isEmpty() ? QStringLiteral("soffice") : m_programa;
}

ConversorDocumentos::Resultado ConversorDocumentos::convertir(const QByteArray &fodt, const QString &formato,
                                                              const QString &destino)
{
    m_codigo = 0;
    m_detalle.clear();
    const QString ejecutable = common::ToolRun::findProgram(programa());
    if (ejecutable.isEmpty()) {
        m_detalle = programa();
        return Resultado::FaltaConversor;
    }
    if (!carpetaPrivada(m_carpeta) || !carpetaPrivada(QDir(m_carpeta).filePath(QStringLiteral("perfil")))) {
        m_detalle = QStringLiteral("no se pudo crear la carpeta ") + m_carpeta;
        return Resultado::ErrorCopia;
    }
    QLockFile cerrojo(QDir(m_carpeta).filePath(QStringLiteral("conversion.lock")));
    cerrojo.setStaleLockTime(m_limiteMs + 60000);
    if (!cerrojo.tryLock(0))
        return Resultado::Ocupado;

    QTemporaryDir trabajo(QDir(m_carpeta).filePath(QStringLiteral("trabajo-XXXXXX")));
    if (!trabajo.isValid()) {
        m_detalle = trabajo.errorString();
        return Resultado::ErrorCopia;
    }
    QFile::setPermissions(trabajo.path(), SoloUsuario);
    const QString entrada = trabajo.filePath(QStringLiteral("informe.fodt"));
    const QString salidaDir = trabajo.filePath(QStringLiteral("salida"));
    if (!QDir().mkpath(salidaDir) || !guardarBytes(entrada, fodt, &m_detalle))
        return Resultado::ErrorCopia;

    const QString perfil = QUrl::fromLocalFile(QDir(m_carpeta).filePath(QStringLiteral("perfil"))).toString();
    const QStringList argumentos = { QStringLiteral("--headless"),
                                     QStringLiteral("--norestore"),
                                     QStringLiteral("-env:UserInstallation=") + perfil,
                                     QStringLiteral("--convert-to"),
                                     formato,
                                     QStringLiteral("--outdir"),
                                     salidaDir,
                                     entrada };
    common::ToolRun run(ejecutable, argumentos);
    run.setWorkingFolder(trabajo.path());
    run.setTimeLimit(m_limiteMs);
    run.setMergedOutput(true);
    run.setLetEventsRun(m_procesarEventos);
    switch (run.run()) {
    case common::ToolRun::Outcome::NotFound:
    case common::ToolRun::Outcome::NotStarted:
    case common::ToolRun::Outcome::NotRun:
        m_detalle = run.errorText();
        return Resultado::FaltaConversor;
    case common::ToolRun::Outcome::TimedOut:
    case common::ToolRun::Outcome::Stopped:
        m_detalle = QString::fromLocal8Bit(run.output());
        return Resultado::TiempoAgotado;
    case common::ToolRun::Outcome::Crashed:
        m_codigo = -1;
        m_detalle = QString::fromLocal8Bit(run.output());
        return Resultado::Codigo;
    case common::ToolRun::Outcome::Finished:
        break;
    }
    m_codigo = run.exitCode();
    m_detalle = QString::fromLocal8Bit(run.output());
    if (m_codigo != 0)
        return Resultado::Codigo;
    QFile resultado(QDir(salidaDir).filePath(QStringLiteral("informe.") + formato));
    if (!resultado.exists() || resultado.size() == 0)
        return Resultado::SinFichero;
    if (!resultado.open(QIODevice::ReadOnly)) {
        m_detalle = resultado.errorString();
        return Resultado::ErrorCopia;
    }
    if (!guardarBytes(destino, resultado.readAll(), &m_detalle))
        return Resultado::ErrorCopia;
    return Resultado::Hecho;
}

} // namespace report
