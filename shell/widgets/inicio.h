#pragma once

#include "common/programcontext.h"
#include "common/reportvariables.h"
#include "shell/widgets/ventanaempresas.h"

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
// What the program plugs into the start-up: the maker of its report-variable
// store over the local report database object once it is prepared (the
// context holds it in variablesInformes until the program ends), and the
// maker of its companies workspace for option 0 with the import of an
// exchange file. Without one the context has no store, and option 0 (or the
// import) answers with the not-available message.
using AlmacenVariables
    = std::function<std::unique_ptr<common::ReportVariableStore>(data::OConexionBasedatos &informes)>;
struct Complementos
{
    AlmacenVariables almacenVariables;
    CreadorVentanaEmpresas ventanaEmpresas;
    ImportadorIntercambio importacionIntercambio;
};
int Main(common::ProgramId programa, const QStringList &argumentos, const Complementos &complementos = {});

} // namespace shell
