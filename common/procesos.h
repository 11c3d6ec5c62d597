#pragma once

#include "common/objectform.h"

#include <QString>
#include <QStringList>

namespace common {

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
