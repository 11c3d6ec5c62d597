// The quintara program: its start-up and its main window.
#include "charts/surfacepainter.h"
#include "common/messageservice.h"
#include "common/widgets/textoplano.h"
#include "common/widgets/traduccionesqt.h"
#include "shell/widgets/inicio.h"
#include "valuation/ui/widgets/graficofrm1.h"
#include "workspace/localreportvariables.h"
#include "workspace/widgets/empresas1.h"
#include "workspace/widgets/importacionintercambio.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    common::instalarTraduccionesQt(app);
    common::instalarEtiquetasTextoPlano(app);
    charts::installDrawing();
    QApplication::setApplicationName(QStringLiteral("quintara"));
    common::setProgramTitle(QStringLiteral("Quintara"));
    QApplication::setApplicationVersion(QStringLiteral(VENNICK_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Vennick"));
    shell::Complementos complementos;
    complementos.almacenVariables = [](data::OConexionBasedatos &informes) {
        return std::unique_ptr<common::ReportVariableStore>(
            std::make_unique<workspace::LocalReportVariables>(common::ProgramId::Quintara, informes));
    };
    // The data-entry windows of the steps come later.
    complementos.ventanaEmpresas = [](shell::Form1 &principal) {
        return workspace::crearVentanaEmpresas(principal, nullptr);
    };
    complementos.importacionIntercambio = workspace::AutoejecutarVorentaReport;
    // The forecast window, hidden until a run shows it: the report road and
    // the workspace's charts value their model through it.
    valuation::GraficoFRM1 valoracion(&valuation::GraficoFRM1::entradasDelPrograma);
    workspace::EjecutorValoracion::instalar(&valoracion);
    return shell::Main(common::ProgramId::Quintara, QApplication::arguments().mid(1), complementos);
}
