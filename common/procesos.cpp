#include "common/procesos.h"

#include "common/messageservice.h"
#include "common/singleinstance.h"
#include "common/vberror.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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
    if (::kill(pid, 0) != 0 && errno != EPERM)
        return false;
    // An ended child that nobody reaped yet has ended all the same.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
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
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        pollfd entry { fd, POLLIN, 0 };
        for (;;) {
            const qint64 remaining = deadline.remainingTime();
            const int timeout = remaining < 0 ? -1 : int(qMin<qint64>(remaining, INT_MAX));
            const int r = ::poll(&entry, 1, timeout);
            if (r >= 0 || errno != EINTR)
                break;
        }
        ::close(fd);
        return;
    }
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
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    if (!exe.isEmpty())
        names.append(QFileInfo(exe).fileName());
    QFile cmdline(procFolder + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray first = cmdline.readAll().split('\0').value(0);
        if (!first.isEmpty())
            names.append(QFileInfo(QFile::decodeName(first)).fileName());
    }
    return names;
}

} // namespace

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
        if (QFileInfo(folder).ownerId() != user)
            continue;
        for (const QString &name : executableNames(folder)) {
            const QString lower = name.toLower();
            if (lower == wanted || lower == wantedBare || withoutExeSuffix(lower) == wantedBare)
                return true;
        }
    }
    return false;
}

void EsperarProceso(qint64 idProceso, int &milisegundos, ObjectForm form)
{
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
    if (programa.isEmpty())
        return false;
    QProcess process;
    process.setProgram(programa);
    process.setArguments(argumentos);
    if (!directorio.isEmpty())
        process.setWorkingDirectory(directorio);
    process.setStandardInputFile(QProcess::nullDevice());
    // Detached, so that a process still running when the wait ends goes on
    // on its own.
    qint64 started = 0;
    if (!process.startDetached(&started))
        return false;
    if (pid)
        *pid = started;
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
