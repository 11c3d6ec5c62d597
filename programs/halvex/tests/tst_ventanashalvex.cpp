// halvex's windows of the workspace steps on the fixture company: step 1
// opens the statements window on the selected model, once, and its saves
// have the workspace re-read the model; step 0 opens the policy window;
// without the program's databases neither opens.
#include "common/tests/support/widgetsmain.h"
#include "strategic/ui/contenidogrid.h"
#include "strategic/ui/entradaestados.h"
#include "strategic/ui/widgets/tests/ventanadatosfixture.h"

#include "../ventanashalvex.h"

using namespace estrategiatest;

// One slot walks through the stages in order because they share the process-wide ProgramContext:
// calls without databases, calls with them, reuse of the windows, then clearing up.
class TestVentanasHalvex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pasosDelEspacioDeTrabajo()
    {
        Mundo mundo;
        Modelo modelo;
        ESTRATEGIA_PREPARAR(mundo, modelo);
        QString why;
        QVERIFY2(ventanatest::insertarAnoModelo(mundo.dbEmpresa(), mundo.motor(), modelo, &why),
                 qPrintable(why));
        QVERIFY2(ventanatest::insertarRejillaPequena(mundo.dbInformes(), &why), qPrintable(why));
        common::ProgramContext &contexto = common::ProgramContext::current();

        QWidget propietario;
        int releidos = 0;
        workspace::ModeloSeleccionado seleccion;
        seleccion.idempresa = modelo.idempresa;
        seleccion.idano = modelo.idano;
        seleccion.fechaInicio = modelo.fechaInicio();
        // The fixture's dates run to 31 December of the fifth year after anoNmenos1: a value of
        // 2020 gives 31 December 2025.
        seleccion.fechaFinal = QDate(modelo.anoNmenos1 + 5, 12, 31);
        // The lambda holds a reference to releidos and is handed on to the statements window, so
        // the counter must stay alive until that window is deleted below.
        seleccion.releer = [&releidos] {
            ++releidos;
        };

        {
            // The context's two pointers are filled in after this block. The first two calls test
            // the database checks; cuadroDeMando and datosHistoricos return false whatever the
            // context holds.
            halvex::VentanasHalvex sinBases;
            QVERIFY(!sinBases.introducirDatos(&propietario, seleccion));
            QVERIFY(!sinBases.politicasEstrategicas(&propietario, seleccion));
            QVERIFY(!sinBases.cuadroDeMando(&propietario, seleccion));
            QVERIFY(!sinBases.datosHistoricos(&propietario, seleccion));
        }

        // The context borrows these addresses from mundo. The methods read the context on each
        // call, so setting it here is enough for the calls that follow.
        contexto.Miconexion = &mundo.empresa();
        contexto.baseDatosInformes = &mundo.informes();
        halvex::VentanasHalvex ventanas;
        QVERIFY(ventanas.introducirDatos(&propietario, seleccion));
        strategic::IntroducirDatosFRM1 *datos = ventanas.ventanaDatos();
        QVERIFY(datos && datos->isVisible());
        QCOMPARE(datos->parentWidget(), &propietario);
        strategic::EntradaEstados &entrada = datos->entrada();
        QCOMPARE(entrada.IdanoModelo, modelo.idano);
        QCOMPARE(entrada.idempresa, modelo.idempresa);
        QCOMPARE(entrada.desde, modelo.fechaInicio());
        // The AnoN column is headed with the year after anoNmenos1, so 2020 there must read "Año
        // 2021".
        QCOMPARE(entrada.grid().cabecera().titulos.value(strategic::columna::AnoN),
                 QStringLiteral("Año %1").arg(modelo.anoNmenos1 + 1));
        // A save writes the start date: the workspace reads its row again.
        QVERIFY2(entrada.GuardarDatos(), qPrintable(mundo.mensajes().texts().join(u'|')));
        // At least one call is required, not an exact count, so a save may notify more than once.
        QVERIFY(releidos >= 1);
        QVERIFY2(mundo.mensajes().texts().isEmpty(), qPrintable(mundo.mensajes().texts().join(u'|')));
        // The next model reuses the window.
        QVERIFY(ventanas.introducirDatos(&propietario, seleccion));
        // An equal pointer shows that the second call loaded the model into the open window and
        // made no other.
        QCOMPARE(ventanas.ventanaDatos(), datos);

        QVERIFY(ventanas.politicasEstrategicas(&propietario, seleccion));
        QWidget *politicas = ventanas.ventanaPoliticas();
        QVERIFY(politicas && !politicas->isHidden());
        QVERIFY(ventanas.politicasEstrategicas(&propietario, seleccion));
        QCOMPARE(static_cast<QWidget *>(ventanas.ventanaPoliticas()), politicas);

        // Both windows are children of propietario, but they are deleted here while the context
        // still points at live databases. Their QPointers in ventanas become null.
        delete datos;
        delete politicas;
        // The context outlives mundo, so its pointers are cleared before the databases they refer
        // to are destroyed.
        contexto.Miconexion = nullptr;
        contexto.baseDatosInformes = nullptr;
    }
};

VENNICK_TEST_WIDGETS_MAIN(TestVentanasHalvex)
#include "tst_ventanashalvex.moc"
