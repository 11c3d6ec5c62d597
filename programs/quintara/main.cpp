// The quintara program: its start-up and its main window.
#include "charts/surfacepainter.h"
#include "common/messageservice.h"
#include "common/widgets/textoplano.h"
#include "common/widgets/traduccionesqt.h"
#include "shell/widgets/inicio.h"
#include "valuation/report/corvane2008.h"
#include "valuation/report/widgets/caminoquintara.h"
#include "valuation/ui/widgets/graficofrm1.h"
#include "workspace/localreportvariables.h"
#include "workspace/widgets/empresas1.h"
#include "workspace/widgets/importacionintercambio.h"

#include "ventanasquintara.h"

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
    // The windows of the workspace's steps, the valuation report behind its
    // report command and the working-capital window of "Análisis Patrimonial".
    quintara::VentanasQuintara ventanas;
    quintara::VentanaCapitalQuintara capital;
    complementos.ventanaEmpresas = [&ventanas, &capital](shell::Form1 &principal) {
        std::unique_ptr<shell::VentanaEmpresas> ventana
            = workspace::crearVentanaEmpresas(principal, &ventanas);
        if (auto *empresas = dynamic_cast<workspace::Empresas1 *>(ventana.get())) {
            empresas->setCaminoInforme(std::make_unique<informevaloracion::CaminoQuintara>());
            empresas->setVentanaCapitalCirculante(&capital);
        }
        return ventana;
    };
    complementos.importacionIntercambio = workspace::AutoejecutarVorentaReport;
    // The forecast window, hidden until a run shows it: the report road and
    // the workspace's charts value their model through it.
    valuation::GraficoFRM1 valoracion(&valuation::GraficoFRM1::entradasDelPrograma);
    workspace::EjecutorValoracion::instalar(&valoracion);
    ventanas.setVentanaPrevision(&valoracion);
    // The report text's rules, behind the workspace's text step.
    informevaloracion::Corvane2008 redaccion;
    workspace::RutinaTextoInforme::instalar(&redaccion);
    return shell::Main(common::ProgramId::Quintara, QApplication::arguments().mid(1), complementos);
}
