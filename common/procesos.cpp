/*
 * Starts outside programs, waits for them, looks for them among the running processes and kills
 * them by group. ToolRun::run supervises a child through QProcess and collects its output, while
 * the detached starts leave a process that is followed by its identifier alone. Both find the
 * program through ToolRun::findProgram and pass the arguments as a list. The waiting and testing
 * by identifier relies on Linux process descriptors, signals and /proc.
 */
#include "common/procesos.h"

#include "common/messageservice.h"
#include "common/paths.h"
#include "common/singleinstance.h"
#include "common/vberror.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <climits>
#include <csignal>
#include <limits>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace common {

namespace {

bool processExists(pid_t pid)
{
    // Signal 0 delivers nothing and just tests the identifier. EPERM means that the process exists
    // but belongs to another user.
    if (::kill(pid, 0) != 0 && errno != EPERM)
        return false;
    // An ended child that nobody reaped yet has ended all the same.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // The name in parentheses may itself hold spaces and parentheses, so the state letter is
        // counted from the last one: in "12 (a) b) Z 1" it is the Z two places after it.
        const qsizetype close = text.lastIndexOf(')');
        if (close >= 0 && close + 2 < text.size() && text[close + 2] == 'Z')
            return false;
    }
    return true;
}

// Blocks until the process ends or the time runs out (negative: no limit).
void waitForProcess(qint64 id, int milliseconds)
{
    if (id <= 0 || id > std::numeric_limits<pid_t>::max())
        return;
    const pid_t pid = static_cast<pid_t>(id);
    QDeadlineTimer deadline
        = milliseconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(milliseconds);
#ifdef SYS_pidfd_open
    // The descriptor stays tied to this process even if its number is reused later, and it becomes
    // readable when the process ends.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        pollfd entry { fd, POLLIN, 0 };
        for (;;) {
            // Computed anew on each pass, so that a signal interrupting poll does not lengthen the
            // total wait. Without a limit it is -1, which poll takes as endless.
            const qint64 remaining = deadline.remainingTime();
            const int timeout = remaining < 0 ? -1 : int(qMin<qint64>(remaining, INT_MAX));
            const int r = ::poll(&entry, 1, timeout);
            if (r >= 0 || errno != EINTR)
                break;
        }
        ::close(fd);
        return;
    }
    // errno is still that of pidfd_open. ESRCH means there is nothing to wait for; another error,
    // such as a kernel without the call, leads to the polling below.
    if (errno == ESRCH)
        return;
#endif
    // Without process descriptors: look again every 10 ms.
    while (processExists(pid) && !deadline.hasExpired())
        QThread::msleep(10);
}

QString withoutExeSuffix(const QString &lowerName)
{
    return lowerName.endsWith(QLatin1String(".exe")) ? lowerName.chopped(4) : lowerName;
}

// The executable names of a process: its program file and its argv[0].
QStringList executableNames(const QString &procFolder)
{
    QStringList names;
    QString exe = QFile::symLinkTarget(procFolder + QStringLiteral("/exe"));
    // Linux adds this 10-character suffix when the program file was removed or replaced while it
    // runs.
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    if (!exe.isEmpty())
        names.append(QFileInfo(exe).fileName());
    QFile cmdline(procFolder + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        // The arguments are separated by NUL bytes; value(0) gives an empty array when there is
        // none, as for kernel threads.
        const QByteArray first = cmdline.readAll().split('\0').value(0);
        if (!first.isEmpty())
            names.append(QFileInfo(QFile::decodeName(first)).fileName());
    }
    return names;
}

} // namespace

ToolRun::ToolRun(const QString &program, const QStringList &arguments)
    : m_program(program)
    , m_arguments(arguments)
{ }

ToolRun::~ToolRun() = default;

QString ToolRun::findProgram(const QString &program)
{
    if (program.isEmpty())
        return QString();
    if (!program.contains(u'/'))
        return QStandardPaths::findExecutable(program);
    const QFileInfo info(program);
    // Absolute, because a relative path would be looked up again from the child's working folder.
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

bool ToolRun::startDetached(const QString &program, const QStringList &arguments,
                            const QString &workingFolder, qint64 *pid)
{
    const QString path = findProgram(program);
    if (path.isEmpty())
        return false;
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 started = 0;
    if (!process.startDetached(&started))
        return false;
    // Written on success alone; after a failed start the caller's variable keeps its value.
    if (pid)
        *pid = started;
    return true;
}

// Just sets a flag that run() looks at between its slices of waiting. Outside a run it does
// nothing, so a stop asked for beforehand is not remembered. The flags are plain bools: call it
// from run()'s own thread, in a handler or an event.
void ToolRun::stop()
{
    if (m_running)
        m_stopRequested = true;
}

ToolRun::Outcome ToolRun::run()
{
    m_output.clear();
    m_errorOutput.clear();
    m_errorText.clear();
    m_exitCode = -1;
    m_stopRequested = false;
    const QString path = findProgram(m_program);
    if (path.isEmpty()) {
        m_errorText = QStringLiteral("No se encuentra el programa %1").arg(m_program);
        m_outcome = Outcome::NotFound;
        return m_outcome;
    }
    m_program = path;

    // The limit counts from the start.
    QDeadlineTimer deadline
        = m_timeLimitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(m_timeLimitMs);
    QProcess process;
    process.setProgram(path);
    process.setArguments(m_arguments);
    if (!m_workingFolder.isEmpty())
        process.setWorkingDirectory(m_workingFolder);
    if (m_environment)
        process.setProcessEnvironment(*m_environment);
    process.setStandardInputFile(QProcess::nullDevice());
    if (m_merged)
        process.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before the program is loaded. setsid makes the child's identifier the
    // group's identifier too, which is what matarGrupoProcesos relies on.
    if (m_ownGroup)
        process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    if (!process.waitForStarted()) {
        // Read before the kill below, which could replace it with an error of its own.
        m_errorText = process.errorString();
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
        }
        m_outcome = Outcome::NotStarted;
        return m_outcome;
    }

    // Set before the handler is called, so that a stop() made inside it counts.
    m_running = true;
    if (m_onStarted)
        m_onStarted();
    const auto takeErrorOutput = [&] {
        if (m_merged)
            return;
        const QByteArray piece = process.readAllStandardError();
        if (piece.isEmpty())
            return;
        m_errorOutput += piece;
        if (m_onErrorOutput)
            m_onErrorOutput(piece);
    };
    bool killed = false;
    bool timedOut = false;
    while (process.state() != QProcess::NotRunning) {
        // Keeps the value of the pass that kills, which later tells TimedOut from Stopped. When
        // both hold, the time-out wins.
        timedOut = deadline.hasExpired();
        if (timedOut || m_stopRequested) {
            killed = true;
            // The group goes first, while processId() still names the leader; once the child has
            // been waited for it is 0 and the group could no longer be reached.
            if (m_ownGroup)
                matarGrupoProcesos(process.processId());
            process.kill();
            process.waitForFinished(5000);
            break;
        }
        // Short slices, so that the limit and stop() are seen in time.
        const qint64 remaining = deadline.remainingTime();
        // With 40 ms left the slice is 40, with 5000 left it is 100, and without a limit (-1) it
        // is 100. When events run it is always 10, to keep windows responsive.
        const int slice = m_letEventsRun ? 10 : int(remaining < 0 ? 100 : qMin<qint64>(remaining, 100));
        if (!process.waitForFinished(slice) && m_letEventsRun && QCoreApplication::instance())
            QCoreApplication::processEvents();
        takeErrorOutput();
    }
    // Picks up what arrived after the last pass, including the one that broke off for a kill.
    takeErrorOutput();
    // Standard output is taken just once, at the end, so output() stays empty while the handlers
    // run.
    m_output = process.readAllStandardOutput();
    m_running = false;

    // Tested before the exit status, because a process killed from here also reports CrashExit.
    if (killed)
        m_outcome = timedOut ? Outcome::TimedOut : Outcome::Stopped;
    else if (process.exitStatus() == QProcess::CrashExit)
        m_outcome = Outcome::Crashed;
    else {
        m_outcome = Outcome::Finished;
        m_exitCode = process.exitCode();
    }
    return m_outcome;
}

QString programaEnCarpeta(const QString &carpeta, const QString &ejecutable)
{
    if (carpeta.isEmpty() || !isSafeFileName(ejecutable))
        return QString();
    const QString carpetaReal = QFileInfo(carpeta).canonicalFilePath();
    if (carpetaReal.isEmpty() || !QFileInfo(carpetaReal).isDir())
        return QString();
    const QString ruta = QDir::cleanPath(carpeta + u'/' + ejecutable);
    // The checks apply to the resolved target, but the path returned is the unresolved one. With
    // /opt/a linking to /opt/b, a file in it is accepted and returned as /opt/a/name; a link to
    // /usr/bin/x is refused because its folder differs.
    const QFileInfo destino(QFileInfo(ruta).canonicalFilePath());
    if (!destino.exists() || !destino.isFile() || !destino.isExecutable()
        || destino.absolutePath() != carpetaReal)
        return QString();
    return ruta;
}

bool iniciarProgramaEnCarpeta(const QString &carpeta, const QString &ejecutable,
                              const QStringList &argumentos, qint64 *pid)
{
    const QString ruta = programaEnCarpeta(carpeta, ejecutable);
    if (ruta.isEmpty())
        return false;
    return ToolRun::startDetached(ruta, argumentos, QFileInfo(ruta).absolutePath(), pid);
}

bool procesoEnMarcha(qint64 idProceso)
{
    // Zero and negative numbers would address process groups in kill(), and a number too large for
    // pid_t would be cut to another identifier.
    if (idProceso <= 0 || idProceso > std::numeric_limits<pid_t>::max())
        return false;
    return processExists(static_cast<pid_t>(idProceso));
}

void matarGrupoProcesos(qint64 idLider)
{
    // Negated, 1 would become -1, which signals every process this user may signal, and 0 would
    // mean the caller's own group.
    if (idLider <= 1 || idLider > std::numeric_limits<pid_t>::max())
        return;
    ::kill(-static_cast<pid_t>(idLider), SIGKILL);
}

namespace ShellSincrono {

bool ProcesoActivo(const QString &nombreExe)
{
    if (nombreExe.isEmpty() || nombreExe.contains(u'/') || nombreExe.contains(u'\\'))
        return false;
    const QString wanted = nombreExe.toLower();
    const QString wantedBare = withoutExeSuffix(wanted);
    const uint user = ::geteuid();

    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        // Keep the caller's windows responsive while the list is walked.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        const QString folder = QStringLiteral("/proc/") + entry;
        // Compared before the names are read, so other users' processes cost no further work.
        if (QFileInfo(folder).ownerId() != user)
            continue;
        for (const QString &name : executableNames(folder)) {
            const QString lower = name.toLower();
            // The suffix is ignored on both sides: "pg_dump" also finds a running pg_dump.exe.
            if (lower == wanted || lower == wantedBare || withoutExeSuffix(lower) == wantedBare)
                return true;
        }
    }
    return false;
}

void EsperarProceso(qint64 idProceso, int &milisegundos, ObjectForm form)
{
    // Just -1 stands for the default; another negative value, such as -2, goes through and waits
    // without limit.
    if (milisegundos == -1)
        milisegundos = 15000;
    try {
        waitForProcess(idProceso, milisegundos);
    } catch (const VbError &error) {
        if (!isEarlierForm(form))
            msgBox(QString::number(error.number()) + QStringLiteral(": ") + error.description());
    } catch (const std::exception &error) {
        if (!isEarlierForm(form))
            msgBox(QStringLiteral("0: ") + QString::fromUtf8(error.what()));
    }
}

bool EjecutarYEsperar(const QString &programa, const QStringList &argumentos, const QString &directorio,
                      int milisegundos, int estiloVentana, int prioridad, qint64 *pid)
{
    Q_UNUSED(estiloVentana)
    Q_UNUSED(prioridad)
    // Detached, so that a process still running when the wait ends goes on
    // on its own.
    qint64 started = 0;
    if (!ToolRun::startDetached(programa, argumentos, directorio, &started))
        return false;
    if (pid)
        *pid = started;
    // Here -1 means no limit, unlike in EsperarProceso, which turns it into 15000.
    waitForProcess(started, milisegundos);
    return true;
}

} // namespace ShellSincrono

namespace TerminalServer {

bool ExisteVentana(const QString &titulo, bool activar)
{
    return findRegisteredWindow(titulo, activar ? ShowRequest::Normal : ShowRequest::None);
}

} // namespace TerminalServer

namespace ApisdeRED {

QString NombreOrdenador()
{
    return QSysInfo::machineHostName();
}

} // namespace ApisdeRED

} // namespace common
