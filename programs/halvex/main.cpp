// The halvex program: its start-up and its main window.
#include "charts/surfacepainter.h"
#include "common/messageservice.h"
#include "common/widgets/textoplano.h"
#include "common/widgets/traduccionesqt.h"
#include "shell/widgets/inicio.h"
#include "strategic/report/widgets/caminohalvex.h"
#include "workspace/localreportvariables.h"
#include "workspace/widgets/empresas1.h"
#include "workspace/widgets/importacionintercambio.h"

#include "ventanashalvex.h"

#include <QApplication>

// Sets up the Qt application, with its translations, labels, drawing, names and version, and then
// hands control to shell::Main, whose result is the exit code. The hooks gathered in complementos
// give the shell what it needs from the workspace: a store for report variables, the data-entry
// window and the import routine.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    common::instalarTraduccionesQt(app);
    common::instalarEtiquetasTextoPlano(app);
    charts::installDrawing();
    QApplication::setApplicationName(QStringLiteral("halvex"));
    common::setProgramTitle(QStringLiteral("Halvex"));
    QApplication::setApplicationVersion(QStringLiteral(VENNICK_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Vennick"));
    shell::Complementos complementos;
    complementos.almacenVariables = [](data::OConexionBasedatos &informes) {
        return std::unique_ptr<common::ReportVariableStore>(
            std::make_unique<workspace::LocalReportVariables>(common::ProgramId::Halvex, informes));
    };
    // The data-entry windows of the workspace's steps 0 and 1, and the
    // strategic-plan report behind its report command.
    halvex::VentanasHalvex ventanas;
    // Captures ventanas by reference, so the hook may only be called while main() is running.
    complementos.ventanaEmpresas = [&ventanas](shell::Form1 &principal) {
        std::unique_ptr<shell::VentanaEmpresas> ventana
            = workspace::crearVentanaEmpresas(principal, &ventanas);
        // If the window is of another type, or null, the cast gives null and the window is
        // returned without a report path.
        if (auto *empresas = dynamic_cast<workspace::Empresas1 *>(ventana.get()))
            empresas->setCaminoInforme(std::make_unique<informeplan::CaminoHalvex>());
        return ventana;
    };
    complementos.importacionIntercambio = workspace::AutoejecutarVorentaReport;
    // mid(1) drops the program's own name from the arguments.
    return shell::Main(common::ProgramId::Halvex, QApplication::arguments().mid(1), complementos);
}
