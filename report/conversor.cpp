/*
 * Turns a flat ODF text into an RTF or DOC file by running soffice, one conversion at a time for
 * each folder. convertir makes its folders, takes the lock and writes the input into a work
 * folder; it then tries the resident office, if one was set, and otherwise runs soffice on the
 * folder's own profile. Either result passes through acabado and guardarBytes on its way to the
 * destination. The one office that Mantenido leaves running uses that same profile, and a run that
 * fails or times out stops it, so that the next conversion starts afresh.
 */
#include "report/conversor.h"

#include "common/procesos.h"
#include "report/cabecerasrtf.h"
#include "report/conversorresidente.h"
#include "report/guardarinforme.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <memory>

#include <unistd.h>

namespace report {

namespace {

// The execute bit is what lets the owner enter a folder; without it the files inside could not be
// opened.
constexpr QFileDevice::Permissions SoloUsuario
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The converter's file as it is saved: an RTF's tables get their header
// rows back from the marks the flat ODF gave them, and its pictures lose
// their uncompressed old-reader copies.
QByteArray acabado(const QByteArray &datos, const QString &formato)
{
    // The comparison is exact and in lower case; any other format passes through byte for byte.
    return formato == u"rtf" ? repetirCabecerasRtf(datos) : datos;
}

// mkpath also succeeds on a folder that exists, so the mode is set again on every conversion and
// not just on the first.
bool carpetaPrivada(const QString &ruta)
{
    if (!QDir().mkpath(ruta))
        return false;
    return QFile::setPermissions(ruta, SoloUsuario);
}

// The office left running between conversions: one for the program, on one
// profile, stopped when idle and with the program.
class Mantenido
{
public:
    static Mantenido &instancia()
    {
        static Mantenido m;
        return m;
    }

    // The profile must match too: a new soffice hands its work over only to an office running on
    // the same profile.
    bool activoPara(const QString &perfil) const
    {
        return m_proceso && m_proceso->state() != QProcess::NotRunning && m_perfil == perfil;
    }
    qint64 pid() const
    {
        return m_proceso && m_proceso->state() != QProcess::NotRunning ? m_proceso->processId() : 0;
    }

    // Starts it for the profile (stopping one on another profile) unless it
    // runs; the idle time counts again either way.
    void mantener(const QString &ejecutable, const QString &carpeta, const QString &perfil)
    {
        // The idle timer belongs to the application object; without one nothing would stop the
        // office after its idle time.
        if (!QCoreApplication::instance())
            return;
        if (!activoPara(perfil)) {
            parar();
            const QString reposo = QDir(carpeta).absoluteFilePath(QStringLiteral("reposo.fodt"));
            // The empty document is written once and reused by later starts. If it cannot be
            // written no office is kept, which costs speed but does not fail the conversion.
            if (!QFileInfo::exists(reposo) && !guardarBytes(reposo, documentoVacio()))
                return;
            m_proceso = std::make_unique<QProcess>();
            m_proceso->setProgram(ejecutable);
            m_proceso->setArguments({ QStringLiteral("--headless"), QStringLiteral("--invisible"),
                                      QStringLiteral("--norestore"),
                                      QStringLiteral("-env:UserInstallation=") + perfil, reposo });
            m_proceso->setWorkingDirectory(carpeta);
            m_proceso->setStandardInputFile(QProcess::nullDevice());
            m_proceso->setStandardOutputFile(QProcess::nullDevice());
            m_proceso->setStandardErrorFile(QProcess::nullDevice());
            // A group of its own: the launcher's office is ended with it.
            m_proceso->setChildProcessModifier([] { ::setsid(); });
            m_proceso->start();
            if (!m_proceso->waitForStarted(5000)) {
                m_proceso.reset();
                return;
            }
            // setsid makes the child the leader of a new group, so its process id is also the
            // group's id. It is kept apart because parar needs it after the QProcess is gone.
            m_grupo = m_proceso->processId();
            m_perfil = perfil;
            // Qt runs a routine once for each time it was added, so the flag adds it a single time
            // however often the office is restarted.
            if (!m_registrado) {
                qAddPostRoutine(&ConversorDocumentos::pararMantenido);
                m_registrado = true;
            }
        }
        if (!m_reposo) {
            m_reposo = new QTimer(QCoreApplication::instance());
            m_reposo->setSingleShot(true);
            QObject::connect(m_reposo, &QTimer::timeout, [] { Mantenido::instancia().parar(); });
        }
        // Starting a running timer begins its count again: the office stops 600000 ms (10 minutes)
        // after the last call, not after the first.
        m_reposo->start(ConversorDocumentos::ReposoMs);
    }

    void parar()
    {
        // Stopped first, so that a count begun for this office cannot end a later one.
        if (m_reposo)
            m_reposo->stop();
        if (!m_proceso)
            return;
        if (m_proceso->state() != QProcess::NotRunning)
            m_proceso->terminate();
        // terminate only asks. The office gets 5 s to close and up to 2 s more after a kill, so
        // this can block for about 7 s.
        terminarProceso(*m_proceso, 5000);
        m_proceso.reset();
        // What of its group did not end with it (a stuck office).
        common::matarGrupoProcesos(m_grupo);
        // The system may give the number to other processes once the group has ended, so it is not
        // kept.
        m_grupo = 0;
        m_perfil.clear();
    }

private:
    // The smallest text document the office needs to open: a body with one empty paragraph.
    static QByteArray documentoVacio()
    {
        return QByteArrayLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
            "office:mimetype=\"application/vnd.oasis.opendocument.text\">"
            "<office:body><office:text><text:p/></office:text></office:body></office:document>\n");
    }

    std::unique_ptr<QProcess> m_proceso;
    qint64 m_grupo = 0;
    QString m_perfil;
    // The application deletes the timer as its child; the QPointer then turns null, so parar and
    // mantener never touch a deleted timer.
    QPointer<QTimer> m_reposo;
    bool m_registrado = false;
};

} // namespace

// Does not ask the process to end; the caller does that first, by terminate or by closing its
// input. Without that the whole wait is spent before the kill.
void terminarProceso(QProcess &proceso, int esperaMs)
{
    if (proceso.state() == QProcess::NotRunning)
        return;
    if (!proceso.waitForFinished(esperaMs)) {
        proceso.kill();
        // Lets QProcess notice the end after the kill, so that the caller does not destroy it
        // while it still counts as running.
        proceso.waitForFinished(2000);
    }
}

qint64 ConversorDocumentos::procesoMantenido()
{
    return Mantenido::instancia().pid();
}

void ConversorDocumentos::pararMantenido()
{
    Mantenido::instancia().parar();
}

// A setting of spaces alone becomes empty here, so programa() falls back to soffice.
ConversorDocumentos::ConversorDocumentos(const QString &programa, const QString &carpeta)
    : m_programa(programa.trimmed())
    , m_carpeta(carpeta)
{ }

// The generic cache folder carries no application name, so every program of the same user gets the
// same folder. That is why convertir needs a lock between processes.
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
    // Both folders must exist before the lock is tried, since the lock file lies inside the first.
    if (!carpetaPrivada(m_carpeta) || !carpetaPrivada(QDir(m_carpeta).filePath(QStringLiteral("perfil")))) {
        m_detalle = QStringLiteral("no se pudo crear la carpeta ") + m_carpeta;
        return Resultado::ErrorCopia;
    }
    QLockFile cerrojo(QDir(m_carpeta).filePath(QStringLiteral("conversion.lock")));
    // The lock counts as stale by age one minute after the limit: with the default 120000 ms,
    // after 180000 ms.
    cerrojo.setStaleLockTime(m_limiteMs + 60000);
    // Another program of the suite may be converting for this user: its
    // turn is waited for, as long as a conversion may take, then refused.
    QElapsedTimer espera;
    espera.start();
    // The first try does not wait, so a free lock costs nothing; later tries last 100 ms each,
    // with pending events run between them when asked.
    bool tenido = cerrojo.tryLock(0);
    while (!tenido && espera.elapsed() < m_limiteMs) {
        if (m_procesarEventos)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        tenido = cerrojo.tryLock(100);
    }
    if (!tenido)
        return Resultado::Ocupado;

    // Removed with its contents on every return. It is declared after the lock, so it goes before
    // the lock is released.
    QTemporaryDir trabajo(QDir(m_carpeta).filePath(QStringLiteral("trabajo-XXXXXX")));
    if (!trabajo.isValid()) {
        m_detalle = trabajo.errorString();
        return Resultado::ErrorCopia;
    }
    QFile::setPermissions(trabajo.path(), SoloUsuario);
    const QString entrada = trabajo.filePath(QStringLiteral("informe.fodt"));
    const QString salidaDir = trabajo.filePath(QStringLiteral("salida"));
    // The output takes its name from the input: informe.fodt becomes informe.rtf or informe.doc in
    // salida, the name looked for afterwards.
    if (!QDir().mkpath(salidaDir) || !guardarBytes(entrada, fodt, &m_detalle))
        return Resultado::ErrorCopia;

    if (m_residente) {
        // With the default limit this waits min(120000, 60000) = 60000 ms at most. A resident that
        // is stopped or failed is passed over, and the conversion goes on below.
        if (m_residente->estado() == ConversorResidente::Estado::Arrancando)
            m_residente->esperarListo(std::min(m_limiteMs, ConversorResidente::LimiteArranqueMs), m_procesarEventos);
        if (m_residente->estado() == ConversorResidente::Estado::Listo) {
            const QString salida = QDir(salidaDir).filePath(QStringLiteral("informe.") + formato);
            if (m_residente->convertir(entrada, salida, formato, m_limiteMs, m_procesarEventos, &m_detalle)) {
                QFile hecho(salida);
                if (!hecho.open(QIODevice::ReadOnly)
                    || !guardarBytes(destino, acabado(hecho.readAll(), formato), &m_detalle))
                    return Resultado::ErrorCopia;
                return Resultado::Hecho;
            }
            // Out of time: the wait is over (its office was ended and a fresh
            // one starts for the next save), not begun again.
            if (m_residente->agotado())
                return Resultado::TiempoAgotado;
            // Failed: an office of its own does it.
        }
    }

    // UserInstallation takes a URL, not a plain path. The same string goes to mantener, where it
    // is compared with the running office's profile.
    const QString perfil
        = QUrl::fromLocalFile(QDir(m_carpeta).absoluteFilePath(QStringLiteral("perfil"))).toString();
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
    // soffice is a launcher: on a time-out its office goes with it.
    run.setOwnProcessGroup(true);
    switch (run.run()) {
    case common::ToolRun::Outcome::NotFound:
    case common::ToolRun::Outcome::NotStarted:
    case common::ToolRun::Outcome::NotRun:
        m_detalle = run.errorText();
        return Resultado::FaltaConversor;
    case common::ToolRun::Outcome::TimedOut:
    case common::ToolRun::Outcome::Stopped:
        // The office it handed the work to may be the one stuck.
        pararMantenido();
        m_detalle = QString::fromLocal8Bit(run.output());
        return Resultado::TiempoAgotado;
    case common::ToolRun::Outcome::Crashed:
        pararMantenido();
        // A crash has no exit code of its own, and this return comes before the line that reads
        // one.
        m_codigo = -1;
        m_detalle = QString::fromLocal8Bit(run.output());
        return Resultado::Codigo;
    case common::ToolRun::Outcome::Finished:
        break;
    }
    m_codigo = run.exitCode();
    m_detalle = QString::fromLocal8Bit(run.output());
    if (m_codigo != 0) {
        pararMantenido();
        return Resultado::Codigo;
    }
    // soffice can end with code 0 and still write nothing, so the file itself is checked; an empty
    // one counts as missing.
    QFile resultado(QDir(salidaDir).filePath(QStringLiteral("informe.") + formato));
    if (!resultado.exists() || resultado.size() == 0) {
        pararMantenido();
        return Resultado::SinFichero;
    }
    if (!resultado.open(QIODevice::ReadOnly)) {
        m_detalle = resultado.errorString();
        return Resultado::ErrorCopia;
    }
    // Done only after a good conversion, when the soffice run above has ended and left the profile
    // free. It comes before the save, so a destination that cannot be written does not cost the
    // next conversion its running office.
    if (m_mantener)
        Mantenido::instancia().mantener(ejecutable, QDir(m_carpeta).absolutePath(), perfil);
    if (!guardarBytes(destino, acabado(resultado.readAll(), formato), &m_detalle))
        return Resultado::ErrorCopia;
    return Resultado::Hecho;
}

} // namespace report
