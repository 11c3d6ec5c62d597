// Every help icon of quintara's windows finds its text in quintara's
// installed help database: the icons are each window's labels "ayuda(N)",
// their key the window's name + "_?". Every analysis type of the catalogue
// has its help too.
#include "common/messageservice.h"
#include "common/tests/support/widgetsmain.h"
#include "data/widgets/frm_email.h"
#include "valuation/ui/widgets/finalidadinformefrm.h"
#include "valuation/ui/widgets/introducirdatosfrm.h"
#include "workspace/widgets/definirinformefrm.h"
#include "workspace/widgets/tests/ayudasinstaladas.h"
#include "workspace/widgets/tests/principalfixture.h"

using ayudastest::iconosSinAyuda;
using ayudastest::instalado;
using ayudastest::tiposSinAyuda;

class TestAyudasQuintara : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Gathers the open workspace and four windows built directly, never shown by the test, and
    // checks them in one call, so a failure names the icons without help together in one message.
    void cadaIconoTieneSuAyuda()
    {
        VENNICK_OPEN_TEST_DATABASE(t);
        espaciotest::Principal entorno;
        QString error;
        QVERIFY2(entorno.prepararBase(std::move(t), &error), qPrintable(error));
        espaciotest::SesionPrueba sesion;
        entorno.abrir(common::ProgramId::Quintara, &sesion);
        common::ProgramContext &contexto = entorno.contexto();
        data::OConexionBasedatos &conexion = entorno.conexion();
        const QString carpeta = instalado(QString());

        // Declared before the vector on purpose: locals die in reverse order, so the unique_ptrs
        // delete the two windows parented to it while it still lives. The other way round, the
        // parent would delete its children first and the unique_ptrs would free them again.
        QWidget propietario;
        std::vector<std::unique_ptr<QWidget>> ventanas;
        ventanas.push_back(std::make_unique<workspace::DefinirInformeFRM>(contexto, conexion, conexion));
        ventanas.push_back(std::make_unique<data::frm_EMail>());
        ventanas.push_back(std::make_unique<valuation::IntroducirdatosFRM>(conexion, *common::messages(),
                                                                           carpeta, &propietario));
        ventanas.push_back(std::make_unique<valuation::FinalidadInformeFRM>(conexion, *common::messages(),
                                                                            carpeta, &propietario));

        // Plain pointers, because the main window belongs to the fixture and the others to the
        // vector above.
        QList<const QWidget *> todas { &entorno.ventana() };
        for (const auto &ventana : ventanas)
            todas << ventana.get();
        const QStringList faltan = iconosSinAyuda(todas, QStringLiteral("quintara"), &error);
        // The error goes first: a lookup that failed could also leave an empty list, which the
        // next check alone would take for success.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(faltan.isEmpty(), qPrintable(faltan.join(QStringLiteral(", "))));
        entorno.cerrar();
    }

    void cadaTipoDeAnalisisTieneSuAyuda()
    {
        // Tells an empty catalogue, which skips the test, from one whose types have their help;
        // the list alone could be empty in both cases.
        bool vacio = false;
        const QStringList faltan = tiposSinAyuda(QStringLiteral("quintara"), &vacio);
        if (vacio)
            QSKIP("quintara's catalogue of analyses is not written yet");
        QVERIFY2(
            faltan.isEmpty(),
            qPrintable(QStringLiteral("analysis types without help: ") + faltan.join(QStringLiteral(", "))));
    }
};

VENNICK_TEST_WIDGETS_MAIN(TestAyudasQuintara)
#include "tst_ayudasquintara.moc"
