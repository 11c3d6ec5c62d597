// The creation window: the run starts by itself once, when the window first
// shows; afterwards only "Crear" starts it; "Crear" comes back after a run
// that did not create the database, the window refuses to close during a
// run, and "Eliminar" is never shown.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/widgetsmain.h"
#include "data/oconexionbasedatos.h"
#include "data/widgets/crearbasededatos.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using data::CrearBasedeDatos;
using data::OConexionBasedatos;

namespace {

// Records each message and, while it is up (the run still going), tries to
// close the window and notes what the window did.
class RegistroDuranteRun : public common::MessageRecorder
{
public:
    CrearBasedeDatos *ventana = nullptr;
    QList<bool> visibleTrasCerrar;
    QList<bool> crearHabilitado;

protected:
    common::MessageAnswer showMessage(const common::MessageRequest &request) override
    {
        if (ventana) {
            ventana->close();
            visibleTrasCerrar.append(ventana->isVisible());
            crearHabilitado.append(ventana->findChild<QPushButton *>(QStringLiteral("Crear"))->isEnabled());
        }
        return MessageRecorder::showMessage(request);
    }
};

} // namespace

class TestCrearBasedeDatos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runStartsOnceAndThenOnlyFromCrear();
};

void TestCrearBasedeDatos::runStartsOnceAndThenOnlyFromCrear()
{
    testsupport::ScratchFolders carpetas;
    common::ProgramContext contexto(common::ProgramId::Halvex);
    contexto.programa().LocalPath = carpetas.installDir();
    contexto.programa().VennickData_Path = carpetas.dataRoot();
    common::ProgramContext *previo = common::ProgramContext::setCurrent(&contexto);

    // A desktop object: every run is refused at once with one message and
    // touches no server.
    OConexionBasedatos principal;
    principal.setPrograma(&contexto.programa());
    principal.setAccess(true);

    RegistroDuranteRun mensajes;
    common::MessageService *servicioPrevio = common::setMessageService(&mensajes);

    {
        CrearBasedeDatos ventana;
        ventana.setConexion(&principal);
        ventana.nombreBasedeDatos()->setText(QStringLiteral("Dravo"));
        mensajes.ventana = &ventana;
        auto *crear = ventana.findChild<QPushButton *>(QStringLiteral("Crear"));
        auto *eliminar = ventana.findChild<QPushButton *>(QStringLiteral("Command2"));
        QVERIFY(crear && eliminar);
        QCOMPARE(ventana.windowTitle(), QStringLiteral("Creando Base de Datos"));
        QVERIFY(ventana.nombreBasedeDatos()->isReadOnly());
        QCOMPARE(ventana.ejecuciones(), 0);

        ventana.show();
        QTRY_COMPARE(ventana.ejecuciones(), 1);
        QCOMPARE(mensajes.count(), 1);
        QVERIFY2(mensajes.last().text.startsWith(QStringLiteral("Error al crear la base de datos: ")),
                 qPrintable(mensajes.last().text));
        // During the run the window stayed and Crear was disabled.
        QCOMPARE(mensajes.visibleTrasCerrar, QList<bool> { true });
        QCOMPARE(mensajes.crearHabilitado, QList<bool> { false });
        QVERIFY(crear->isEnabled());
        QVERIFY(ventana.isVisible());
        QVERIFY(eliminar->isHidden());

        // Showing or activating it again starts nothing.
        ventana.hide();
        ventana.show();
        ventana.activateWindow();
        QTest::qWait(50);
        QCOMPARE(ventana.ejecuciones(), 1);
        QCOMPARE(mensajes.count(), 1);

        QTest::mouseClick(crear, Qt::LeftButton);
        QCOMPARE(ventana.ejecuciones(), 2);
        QCOMPARE(mensajes.count(), 2);
        QVERIFY(crear->isEnabled());
        QVERIFY(eliminar->isHidden());

        // After a run the window may be closed.
        mensajes.ventana = nullptr;
        QVERIFY(ventana.close());
        QVERIFY(!ventana.isVisible());
    }

    common::setMessageService(servicioPrevio);
    common::ProgramContext::setCurrent(previo);
}

VENNICK_TEST_WIDGETS_MAIN(TestCrearBasedeDatos)
#include "tst_crearbasededatos.moc"
