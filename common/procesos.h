#pragma once

#include "common/objectform.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace common {

// One run of an outside program (a tool): the program with its argument list
// passed exactly as given (no shell), no standard input, a time limit, and
// its output and exit status captured. Set the inputs, call run() once, read
// the results. A program without a folder is searched in PATH; one with a
// folder must be an executable file.
class ToolRun
{
public:
    enum class Outcome {
        NotRun, // run() was not called yet
        Finished, // ended by itself: exitCode() holds its exit status
        NotFound, // no such executable program
        NotStarted, // found, but it could not be started
        TimedOut, // killed when the time limit passed
        Stopped, // killed by stop()
        Crashed, // ended by a signal it did not get from here
    };

    static constexpr int defaultTimeLimitMs = 30000;

    explicit ToolRun(const QString &program, const QStringList &arguments = QStringList());
    ~ToolRun();
    ToolRun(const ToolRun &) = delete;
    ToolRun &operator=(const ToolRun &) = delete;

    // Empty: the current folder.
    void setWorkingFolder(const QString &folder) { m_workingFolder = folder; }
    // Without it the program gets this process's environment.
    void setEnvironment(const QProcessEnvironment &environment) { m_environment = environment; }
    // Milliseconds from the start; a negative limit waits without end.
    void setTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }
    // Standard error goes into output() with standard output.
    void setMergedOutput(bool merged) { m_merged = merged; }
    // Lets pending events run while it waits, so that a window stays alive
    // (and may call stop()).
    void setLetEventsRun(bool on) { m_letEventsRun = on; }
    // The program starts in a session and process group of its own, and a
    // time-out or stop() kills the whole group: what it started (a launcher's
    // real program, a helper) goes with it.
    void setOwnProcessGroup(bool on) { m_ownGroup = on; }
    // Called once the program has started.
    void setStartedHandler(std::function<void()> handler) { m_onStarted = std::move(handler); }
    // Called with each piece of standard error as it comes.
    void setErrorOutputHandler(std::function<void(const QByteArray &)> handler)
    {
        m_onErrorOutput = std::move(handler);
    }

    // Runs the program and waits for its end, its time limit or stop().
    Outcome run();
    // Kills the running program; run() then reports Stopped.
    void stop();

    Outcome outcome() const { return m_outcome; }
    // Exit status when Finished, else -1.
    int exitCode() const { return m_exitCode; }
    // Finished with exit status 0.
    bool succeeded() const { return m_outcome == Outcome::Finished && m_exitCode == 0; }
    QByteArray output() const { return m_output; }
    QByteArray errorOutput() const { return m_errorOutput; }
    // Why the program was not found or not started (for the logs).
    QString errorText() const { return m_errorText; }
    // The program as started: its full path once found.
    QString program() const { return m_program; }
    QStringList arguments() const { return m_arguments; }

    // The full path of an executable program: a name without a folder found
    // in PATH, a path with a folder that is an executable file; empty else.
    static QString findProgram(const QString &program);

    // Starts the program without waiting for it: same argument list, no
    // standard input; it goes on on its own (output as this process's).
    // True when it started; pid receives its process identifier.
    static bool startDetached(const QString &program, const QStringList &arguments,
                              const QString &workingFolder = QString(), qint64 *pid = nullptr);

private:
    QString m_program;
    QStringList m_arguments;
    QString m_workingFolder;
    std::optional<QProcessEnvironment> m_environment;
    int m_timeLimitMs = defaultTimeLimitMs;
    bool m_merged = false;
    bool m_letEventsRun = false;
    bool m_ownGroup = false;
    std::function<void()> m_onStarted;
    std::function<void(const QByteArray &)> m_onErrorOutput;

    bool m_running = false;
    bool m_stopRequested = false;
    Outcome m_outcome = Outcome::NotRun;
    int m_exitCode = -1;
    QByteArray m_output;
    QByteArray m_errorOutput;
    QString m_errorText;
};

// A program that a settings file names by its folder and file name (the
// INI keys "path" and "ejecutable"): carpeta + "/" + ejecutable when
// ejecutable is a plain file name (isSafeFileName) and that is an existing
// regular file with its execute bit lying directly in carpeta, symbolic
// links resolved on both sides. Empty text for any other value ("ERROR", a
// path, a missing or non-executable file, a link that leads elsewhere).
QString programaEnCarpeta(const QString &carpeta, const QString &ejecutable);

// Starts the program programaEnCarpeta finds, detached, with the argument
// list and its own folder as working folder. False when it was refused or
// did not start; pid receives its process identifier.
bool iniciarProgramaEnCarpeta(const QString &carpeta, const QString &ejecutable,
                              const QStringList &argumentos = QStringList(), qint64 *pid = nullptr);

// True while a process with that identifier exists and has not ended (an
// ended child that nobody reaped yet has ended); false for 0 and below.
bool procesoEnMarcha(qint64 idProceso);

// Kills (SIGKILL) every process of the process group led by that
// identifier, stopped ones included; nothing for 1 and below. Only for a
// group this process made (a child started in a session of its own).
void matarGrupoProcesos(qint64 idLider);

// Starting other programs and waiting for them. Programs start with an
// argument list, never through a shell.
namespace ShellSincrono {

// True when a process of this user runs with that executable name, compared
// without regard to case; a Windows name ending in ".exe" also matches the
// program without the suffix ("PG_DUMP.EXE" finds pg_dump). A name with a
// folder finds nothing. Pending events run while the processes are walked.
bool ProcesoActivo(const QString &nombreExe);

// Waits, blocking, until the process ends or the time runs out. -1 waits
// 15000 ms and leaves 15000 in milisegundos; 0 only tests. Returns at once
// when no process has that identifier (0 included). On an error the current
// form shows "<number>: <description>" (no icon); tessaly's form shows
// nothing.
void EsperarProceso(qint64 idProceso, int &milisegundos, ObjectForm form = ObjectForm::Current);
inline void EsperarProceso(qint64 idProceso, int &&milisegundos, ObjectForm form = ObjectForm::Current)
{
    EsperarProceso(idProceso, milisegundos, form);
}

// Starts the program (searched in PATH when it has no folder) with its
// arguments in the folder directorio (empty: the current folder) and waits,
// blocking, until it ends or milisegundos pass (a negative wait has no
// limit). True when the process was started, whether or not it ended within
// the time: a process still running keeps running on its own. The show state
// and the priority are accepted and ignored. pid receives the process
// identifier when given.
bool EjecutarYEsperar(const QString &programa, const QStringList &argumentos, const QString &directorio,
                      int milisegundos, int estiloVentana = 1, int prioridad = 0, qint64 *pid = nullptr);

} // namespace ShellSincrono

namespace TerminalServer {

// True when a running program of the suite registered a window with that
// title on its single-instance channel; with activar, that program is asked
// to show it in its normal state and bring it to the front. No search of
// other programs' windows takes place.
bool ExisteVentana(const QString &titulo, bool activar);

} // namespace TerminalServer

namespace ApisdeRED {

// The name of this computer; empty text when it cannot be read.
QString NombreOrdenador();

} // namespace ApisdeRED

} // namespace common
