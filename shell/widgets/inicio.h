#pragma once

#include "common/programcontext.h"

#include <QStringList>

namespace shell {

// The start-up of an analysis program (halvex, merovane, quintara): refuses a
// second copy (which shows the first one maximised instead), reads the
// program's settings, refuses an installation on a network or removable
// drive, chooses and opens the database, prepares the data folders, creates
// a missing program database, signs the remembered user in, closes the
// splash and shows the main window; then runs the program until its main
// window closes. Needs a QApplication. The exit code of the process.
int Main(common::ProgramId programa, const QStringList &argumentos);

} // namespace shell
