// merovane's windows of the workspace steps on the fixture model: "paso2"
// opens the wizard once, owned by the workspace, and shows it only when the
// model opens; "paso3" opens it on step 5 with its help and runs the plan,
// or shows the refusal of a model without budget; without the program's
// databases nothing opens.
#include "businessplan/charts/tests/support/mundograficos.h"
#include "businessplan/entry/widgets/tests/wizardfixture.h"
#include "common/tests/support/widgetsmain.h"

#include "../ventanasmerovane.h"

#include <QLabel>
#include <QTabWidget>
#include <QTextEdit>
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
        QVERIFY(completarParaFinanciar(mundo.db()));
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
        // Closed, it is kept for the next opening.
        QVERIFY(v->close());
        QVERIFY(ventanas.introducirDatos(&propietario, seleccion));
        QCOMPARE(ventanas.ventanaDatos(), v.data());
        QVERIFY(v->isVisible());
        QVERIFY2(mundo.mensajes().texts().isEmpty(), qPrintable(mundo.mensajes().texts().join(u'|')));

        // "paso3": step 5 with its help, the plan run and its question, on
        // an ordinary plan row.
        plantest::PlanPrueba plan;
        plan.presupuesto.clear();
        plan.prestamos.clear();
        plan.columnas.append({ QStringLiteral("min_de_grado_autonomia_exigido"), 40.0 });
        plan.columnas.append({ QStringLiteral("activo_no_corriente_financiada"), 30.0 });
        QVERIFY(plantest::ejecutar(mundo.db(), QStringLiteral("DELETE FROM mobe_datos")));
        QVERIFY(plantest::insertarPlan(mundo.db(), plan));
        graficostest::escribirMascaras(mundo.plan().carpetaInstalacion());
        QVERIFY(plantest::ejecutar(mundo.db(),
                                   QStringLiteral("INSERT INTO ayuda (idayuda, nombreformulario, texto) "
                                                  "VALUES (1, 'paso50', 'El cuadro de mando')")));
        QVERIFY(v->close());
        mundo.mensajes().queueAnswer(common::MessageAnswer::No);
        QVERIFY(ventanas.cuadroDeMando(&propietario, seleccion));
        QVERIFY(v->isVisible());
        QCOMPARE(v->findChild<QTabWidget *>(QStringLiteral("TabControl1"))->currentIndex(), 5);
        auto *ayuda = v->findChild<QTextEdit *>(QStringLiteral("textoayuda"));
        QVERIFY(!ayuda->isHidden());
        QCOMPARE(ayuda->toPlainText(), QStringLiteral("El cuadro de mando"));
        const QString pregunta
            = QStringLiteral("¿Desea imprimir ahora el informe preliminar para el emprendedor?");
        QVERIFY2(mundo.mensajes().texts().endsWith(pregunta),
                 qPrintable(mundo.mensajes().texts().join(u'|')));
        auto *image8 = v->findChild<QLabel *>(QStringLiteral("Image8"));
        QVERIFY(!image8->pixmap().isNull());

        // Without budget: the refusal, and the chart area empty.
        QVERIFY(plantest::ejecutar(mundo.db(), QStringLiteral("DELETE FROM mobe_presupuesto_activo_fijo")));
        mundo.mensajes().clear();
        QVERIFY(ventanas.cuadroDeMando(&propietario, seleccion));
        QCOMPARE(mundo.mensajes().count(), 1);
        QVERIFY(
            mundo.mensajes().last().text.startsWith(QStringLiteral("No existe inversión en activos fijos")));
        QVERIFY(image8->pixmap().isNull());
        mundo.mensajes().clear();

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
