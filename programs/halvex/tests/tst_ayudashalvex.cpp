// Every help icon of halvex's windows finds its text in halvex's installed
// help database: the icons are each window's labels "ayuda(N)", their key
// the window's name + "_?". Every analysis type of the catalogue has its
// help too.
#include "common/messageservice.h"
#include "common/tests/support/widgetsmain.h"
#include "common/uniformsource.h"
#include "data/widgets/frm_email.h"
#include "strategic/ui/entradaestados.h"
#include "strategic/ui/widgets/definirdpsfrm.h"
#include "strategic/ui/widgets/introducirdatosfrm1.h"
#include "strategic/ui/widgets/politicasestrategicas.h"
#include "strategic/ui/widgets/politicasestrategicasdpsfrm.h"
#include "workspace/widgets/definirinformefrm.h"
#include "workspace/widgets/tests/ayudasinstaladas.h"
#include "workspace/widgets/tests/principalfixture.h"

using ayudastest::iconosSinAyuda;
using ayudastest::tiposSinAyuda;

// Looks for help texts that are missing, first by window and then by analysis type. The first test
// opens the main window on a test database, builds the other windows on the same connection and
// passes them all to one search; the second needs only the program's name. Both gather what is
// missing in a list before checking it, so a failure names all the gaps at once.
class TestAyudasHalvex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cadaIconoTieneSuAyuda()
    {
        VENNICK_OPEN_TEST_DATABASE(t);
        espaciotest::Principal entorno;
        QString error;
        QVERIFY2(entorno.prepararBase(std::move(t), &error), qPrintable(error));
        espaciotest::SesionPrueba sesion;
        // The base has to be prepared before this, and the windows below are built with the
        // context and connection of the opened environment.
        entorno.abrir(common::ProgramId::Halvex, &sesion);
        common::ProgramContext &contexto = entorno.contexto();
        data::OConexionBasedatos &conexion = entorno.conexion();

        QWidget propietario;
        // Declared after propietario, so these windows are destroyed before it; a window parented
        // to it would otherwise be deleted twice.
        std::vector<std::unique_ptr<QWidget>> ventanas;
        ventanas.push_back(std::make_unique<workspace::DefinirInformeFRM>(contexto, conexion, conexion));
        ventanas.push_back(std::make_unique<data::frm_EMail>());
        ventanas.push_back(std::make_unique<strategic::PoliticasEstrategicas>(conexion, &propietario));
        ventanas.push_back(std::make_unique<strategic::PoliticasEstrategicasDPS_FRM>(conexion, &propietario));
        ventanas.push_back(std::make_unique<strategic::DefinirDPS_FRM>(conexion, &propietario));
        strategic::EntradaEstados::Entradas entradas {
            conexion, conexion, *common::messages(), common::fixedSeedSource(), contexto.programa(), nullptr
        };
        ventanas.push_back(std::make_unique<strategic::IntroducirDatosFRM1>(
            std::make_unique<strategic::EntradaEstados>(entradas), &propietario));

        // Plain pointers that own nothing: the main window belongs to entorno, the others to
        // ventanas.
        QList<const QWidget *> todas { &entorno.ventana() };
        for (const auto &ventana : ventanas)
            todas << ventana.get();
        const QStringList faltan = iconosSinAyuda(todas, QStringLiteral("halvex"), &error);
        // Checked before the list, because an empty list proves nothing if the search itself
        // failed.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(faltan.isEmpty(), qPrintable(faltan.join(QStringLiteral(", "))));
        entorno.cerrar();
    }

    void cadaTipoDeAnalisisTieneSuAyuda()
    {
        bool vacio = false;
        const QStringList faltan = tiposSinAyuda(QStringLiteral("halvex"), &vacio);
        // An empty catalogue has no type without help, so the check below would pass without
        // having tested anything; the test is skipped instead.
        if (vacio)
            QSKIP("halvex's catalogue of analyses is not written yet");
        QVERIFY2(
            faltan.isEmpty(),
            qPrintable(QStringLiteral("analysis types without help: ") + faltan.join(QStringLiteral(", "))));
    }
};

VENNICK_TEST_WIDGETS_MAIN(TestAyudasHalvex)
#include "tst_ayudashalvex.moc"
