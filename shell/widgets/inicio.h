#pragma once

#include "common/programcontext.h"
#include "common/reportvariables.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace data {
class OConexionBasedatos;
}

namespace shell {

// The start-up of an analysis program (halvex, merovane, quintara): refuses a
// second copy (which shows the first one maximised instead), reads the
// program's settings, refuses an installation on a network or removable
// drive, chooses and opens the database, prepares the data folders, creates
// a missing program database, signs the remembered user in, closes the
// splash and shows the main window; then runs the program until its main
// window closes. Needs a QApplication. The exit code of the process.
// The program's report-variable store is made by almacenVariables over the
// local report database object once it is prepared; the context holds it
// (variablesInformes) until the program ends. Without one the context has
// none.
using AlmacenVariables
    = std::function<std::unique_ptr<common::ReportVariableStore>(data::OConexionBasedatos &informes)>;
int Main(common::ProgramId programa, const QStringList &argumentos,
         const AlmacenVariables &almacenVariables = {});

} // namespace shell
