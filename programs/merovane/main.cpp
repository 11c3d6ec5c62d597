// The merovane program: its start-up and its main window.
#include "businessplan/calc/cdatos.h"
#include "businessplan/report/widgets/caminomerovane.h"
#include "charts/surfacepainter.h"
#include "common/messageservice.h"
#include "common/widgets/textoplano.h"
#include "common/widgets/traduccionesqt.h"
#include "shell/widgets/inicio.h"
#include "workspace/localreportvariables.h"
#include "workspace/widgets/empresas1.h"
#include "workspace/widgets/importacionintercambio.h"

#include "ventanasmerovane.h"

#include <QApplication>

// Prepares Qt and the program's identity, fills in the parts that the shared shell takes from each
// program, and hands over to shell::Main, whose result is the exit code. Objects declared here
// live until that call returns; ventanas comes after app, so its destructor can still delete a
// widget.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    common::instalarTraduccionesQt(app);
    common::instalarEtiquetasTextoPlano(app);
    charts::installDrawing();
    QApplication::setApplicationName(QStringLiteral("merovane"));
    common::setProgramTitle(QStringLiteral("Merovane"));
    QApplication::setApplicationVersion(QStringLiteral(VENNICK_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Vennick"));
    shell::Complementos complementos;
    complementos.almacenVariables = [](data::OConexionBasedatos &informes) {
        return std::unique_ptr<common::ReportVariableStore>(
            std::make_unique<workspace::LocalReportVariables>(common::ProgramId::Merovane, informes));
    };
    // The data-entry window of the workspace's "paso2": the business-plan wizard.
    merovane::VentanasMerovane ventanas;
    // The business-plan report behind the workspace's report command.
    complementos.ventanaEmpresas = [&ventanas](shell::Form1 &principal) {
        // The workspace receives a plain pointer to ventanas, which stays owned by main.
        std::unique_ptr<shell::VentanaEmpresas> ventana
            = workspace::crearVentanaEmpresas(principal, &ventanas);
        // A window of another type, or none, is returned as it is, without a report path.
        if (auto *empresas = dynamic_cast<workspace::Empresas1 *>(ventana.get())) {
            informenegocio::CaminoMerovane::Piezas piezas;
            // Both callbacks go to the same ventanas object as the wizard, so the report's
            // calculations share its fill and charts, and the open wizard can store its data.
            piezas.crearCalculo = [&ventanas] { return ventanas.nuevoCalculo(); };
            piezas.prepararPlan = [&ventanas](qint64 idano) { return ventanas.prepararInforme(idano); };
            empresas->setCaminoInforme(std::make_unique<informenegocio::CaminoMerovane>(std::move(piezas)));
        }
        return ventana;
    };
    complementos.importacionIntercambio = workspace::AutoejecutarVorentaReport;
    // mid(1) drops the program's own name: "merovane a b" passes on "a" and "b".
    return shell::Main(common::ProgramId::Merovane, QApplication::arguments().mid(1), complementos);
}
