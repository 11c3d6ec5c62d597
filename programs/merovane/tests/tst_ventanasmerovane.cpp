// merovane's windows of the workspace steps on the fixture model: "paso2"
// opens the wizard once, owned by the workspace, and shows it only when the
// model opens; the scorecard is not in this version; without the program's
// databases nothing opens.
#include "businessplan/entry/widgets/tests/wizardfixture.h"
#include "common/tests/support/widgetsmain.h"

#include "../ventanasmerovane.h"

#include <QtTest>

using namespace asistentetest;

class TestVentanasMerovane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pasosDelEspacioDeTrabajo()
    {
        Mundo mundo;
        ASISTENTE_PREPARAR(mundo);
        QWidget propietario;
        workspace::ModeloSeleccionado seleccion;
        seleccion.idempresa = IdEmpresa;
        seleccion.idano = IdAno;
        {
            merovane::VentanasMerovane sinBases;
            QVERIFY(!sinBases.introducirDatos(&propietario, seleccion));
            QVERIFY(!sinBases.cuadroDeMando(&propietario, seleccion));
            QVERIFY(!sinBases.politicasEstrategicas(&propietario, seleccion));
        }
        common::ProgramContext &contexto = common::ProgramContext::current();
        contexto.Miconexion = &mundo.plan().programa();
        contexto.baseDatosInformes = &mundo.informes();
        contexto.baseDatosAyuda = &mundo.plan().programa();
        const auto limpiar = qScopeGuard([&] {
            contexto.Miconexion = nullptr;
            contexto.baseDatosInformes = nullptr;
            contexto.baseDatosAyuda = nullptr;
        });

        merovane::VentanasMerovane ventanas;
        QVERIFY2(ventanas.introducirDatos(&propietario, seleccion),
                 qPrintable(mundo.mensajes().texts().join(u'|')));
        QPointer<businessplan::IntroducirDatosFRM1> v = ventanas.ventanaDatos();
        QVERIFY(v && v->isVisible());
        QCOMPARE(v->parentWidget(), &propietario);
        QVERIFY(v->isWindow());
        QCOMPARE(
            mundo.valor(QStringLiteral("SELECT COUNT(*) FROM mobe_datos WHERE idano = ?"), { IdAno }).toInt(),
            1);
        QVERIFY(!ventanas.cuadroDeMando(&propietario, seleccion));
        // Closed, it is kept for the next opening.
        QVERIFY(v->close());
        QVERIFY(ventanas.introducirDatos(&propietario, seleccion));
        QCOMPARE(ventanas.ventanaDatos(), v.data());
        QVERIFY(v->isVisible());
        QVERIFY2(mundo.mensajes().texts().isEmpty(), qPrintable(mundo.mensajes().texts().join(u'|')));

        // A model that cannot be opened: its error, and the window stays hidden.
        QVERIFY(v->close());
        QVERIFY(plantest::ejecutar(mundo.db(), QStringLiteral("DROP TABLE mobe_sueldos_y_salarios")));
        QVERIFY(ventanas.introducirDatos(&propietario, seleccion));
        QVERIFY(!v->isVisible());
        QVERIFY(mundo.mensajes().last().text.startsWith(QStringLiteral("Error en Inicializar: ")));
        delete v.data();
    }
};

VENNICK_TEST_WIDGETS_MAIN(TestVentanasMerovane)
#include "tst_ventanasmerovane.moc"
