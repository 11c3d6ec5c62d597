// The network notice and the hidden connection window: the notice texts,
// "Aceptar" writing "mostrarfirewall" = "0" only with the box ticked (read
// back from the connection file), a failed write that still closes the
// notice, and the hidden window's unload closing the other windows from the
// last loaded to the first.
#include "common/messagerecorder.h"
#include "common/tests/support/widgetsmain.h"
#include "data/tests/support/programfixture.h"
#include "shell/widgets/conexion.h"
#include "shell/widgets/firewall.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using shell::Conexion;
using shell::FireWall;

namespace {

// The program context of a test on its scratch folders, installed while it
// lives.
class Entorno
{
public:
    Entorno()
    {
        // Preparation runs before the context is made current, so nothing can look up a current
        // context that is still unprepared. setCurrent() hands back the context it replaces, and
        // the destructor needs that pointer.
        datatest::prepararPrograma(m_contexto, m_carpetas);
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
    }
    // The body runs before the members are destroyed, so the current context stops pointing at
    // m_contexto while that object still exists.
    ~Entorno() { common::ProgramContext::setCurrent(m_previo); }

    common::ProgramContext &contexto() { return m_contexto; }
    const testsupport::ScratchFolders &carpetas() const { return m_carpetas; }

    // A connection file made from the template, as the installation makes it.
    QString ficheroConexion()
    {
        // The folder comes first because the new file's path lies inside it.
        data::ConnectionFile::makeConnectionsFolder(m_carpetas.dataRoot());
        const QString ruta = data::ConnectionFile::connectionsFolder(m_carpetas.dataRoot())
            + QStringLiteral("/prueba.locon");
        data::XelCIA4 almacen;
        data::ConnectionFile::prepareStore(almacen, settings());
        data::ConnectionFile::createFromTemplate(
            almacen, data::ConnectionFile::templatePath(m_carpetas.installDir()), ruta);
        return ruta;
    }

    // Reads through a store of its own, so the value comes from the file and not from an object
    // the window has used. A file that will not open gives "(not readable)", which then shows up
    // in the failed comparison.
    QString leer(const QString &ruta, const QString &clave) const
    {
        data::XelCIA4 almacen;
        data::ConnectionFile::prepareStore(almacen, settings());
        if (almacen.Abrir(ruta, 0) != data::XelCIA4::Abierto)
            return QStringLiteral("(not readable)");
        const QString valor = almacen.Leer(clave);
        almacen.Cerrar();
        return valor;
    }

private:
    common::InstallationSettings settings() const
    {
        return common::InstallationSettings(m_carpetas.installDir(), m_carpetas.dataRoot());
    }

    // Declared before the context, so the folders are destroyed after it.
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto { common::ProgramId::Halvex };
    common::ProgramContext *m_previo = nullptr;
};

// Notes the windows in the order they receive their close.
class RegistroCierres : public QObject
{
public:
    QStringList orden;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees the event before closeEvent() does, so a window that refuses is noted
        // too. Returning false lets the event go on to the window.
        if (event->type() == QEvent::Close)
            orden.append(watched->objectName());
        return false;
    }
};

// A window that refuses to close.
class Terca : public QWidget
{
protected:
    // An ignored close event makes QWidget::close() return false and leaves the window showing.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

} // namespace

// The slots that open windows build their own Entorno, message recorder or hidden window, so no
// slot depends on one that ran earlier.
class TestFireWall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noticeText_data();
    void noticeText();
    void aceptarWritesOnlyWhenTicked_data();
    void aceptarWritesOnlyWhenTicked();
    void failedWriteStillCloses();
    void hiddenWindowUnloadsTheOthersLastToFirst_data();
    void hiddenWindowUnloadsTheOthersLastToFirst();
};

void TestFireWall::noticeText_data()
{
    QTest::addColumn<common::ProgramId>("programa");
    QTest::addColumn<QString>("comienzo");
    QTest::addColumn<QString>("final");

    QTest::newRow("halvex") << common::ProgramId::Halvex << QStringLiteral("El programa intentará acceder")
                            << QStringLiteral("de lo contrario, Halvex 2008 NO FUNCIONARÁ CORRECTAMENTE.");
    QTest::newRow("merovane") << common::ProgramId::Merovane
                              << QStringLiteral("Merovane 2010 intentará acceder")
                              << QStringLiteral(
                                     "de lo contrario, Merovane 2008 NO FUNCIONARÁ CORRECTAMENTE.");
    QTest::newRow("quintara") << common::ProgramId::Quintara
                              << QStringLiteral("Quintara 2009 intentará acceder")
                              << QStringLiteral(
                                     "de lo contrario, Quintara 2008 NO FUNCIONARÁ CORRECTAMENTE.");
}

void TestFireWall::noticeText()
{
    QFETCH(common::ProgramId, programa);
    QFETCH(QString, comienzo);
    QFETCH(QString, final);

    const QString texto = FireWall::textoAviso(programa);
    // The row's beginning is joined to the words common to the three programs: "Merovane 2010
    // intentará acceder" must be followed by " al servidor de base de datos. ".
    QVERIFY2(texto.startsWith(comienzo + QStringLiteral(" al servidor de base de datos. ")),
             qPrintable(texto));
    QVERIFY2(texto.endsWith(final), qPrintable(texto));
    QVERIFY2(
        texto.contains(QStringLiteral("si hay un cortafuegos en este equipo, en el servidor o entre ambos")),
        qPrintable(texto));
    // Two blanks in a row anywhere in the notice fail the test, for example where two sentences
    // meet.
    QCOMPARE(texto.count(QStringLiteral("  ")), 0);
}

void TestFireWall::aceptarWritesOnlyWhenTicked_data()
{
    QTest::addColumn<bool>("marcado");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<bool>("avisoPendiente");

    QTest::newRow("ticked: \"0\", the notice is no longer due") << true << QStringLiteral("0") << false;
    QTest::newRow("unticked: \"1\" stays, the notice comes back") << false << QStringLiteral("1") << true;
}

void TestFireWall::aceptarWritesOnlyWhenTicked()
{
    QFETCH(bool, marcado);
    QFETCH(QString, esperado);
    QFETCH(bool, avisoPendiente);

    Entorno entorno;
    const QString ruta = entorno.ficheroConexion();
    // The starting value has to be "1": a later "0" can then come from the click alone, and the
    // "1" of the unticked row is known to be a value that was kept.
    QCOMPARE(entorno.leer(ruta, QStringLiteral("mostrarfirewall")), QStringLiteral("1"));
    data::OConexionBasedatos baseDatos;
    baseDatos.ficheroConexion = ruta;
    // The notice gets no setBaseDatos() or setConexion() here, unlike in failedWriteStillCloses(),
    // so the connection is offered to it through the current program context.
    entorno.contexto().Miconexion = &baseDatos;
    Conexion conexion;
    common::ScopedMessageRecorder mensajes;

    FireWall aviso;
    QCOMPARE(aviso.windowTitle(), QStringLiteral("Acceso a la Red de Corvane "));
    QCOMPARE(aviso.check1()->text(), QStringLiteral("No volver a mostrar el mensaje"));
    aviso.setTexto(FireWall::textoAviso(common::ProgramId::Halvex));
    aviso.open();
    QVERIFY(aviso.isVisible());
    aviso.check1()->setChecked(marcado);
    QTest::mouseClick(aviso.command1(), Qt::LeftButton);

    QVERIFY(!aviso.isVisible());
    QCOMPARE(aviso.result(), int(QDialog::Accepted));
    QVERIFY2(mensajes.count() == 0, qPrintable(mensajes.texts().join(u'|')));
    QCOMPARE(entorno.leer(ruta, QStringLiteral("mostrarfirewall")), esperado);
    // The rest of the file is untouched.
    QCOMPARE(entorno.leer(ruta, QStringLiteral("catalogo")), QStringLiteral("vennick"));

    data::XelCIA4 almacen;
    // Checks the stored value by its effect as well: "0" must give false and "1" must give true.
    QCOMPARE(baseDatos.MostrarAvisoFireWall(almacen, QString()), avisoPendiente);
    almacen.Cerrar();
    // baseDatos is destroyed before entorno, so the context must let go of the pointer first.
    entorno.contexto().Miconexion = nullptr;
}

void TestFireWall::failedWriteStillCloses()
{
    Entorno entorno;
    // The connection file's folder is a plain file: nothing can be written.
    const QString bloqueo = entorno.carpetas().root() + QStringLiteral("/bloqueo");
    {
        // The inner block closes the file at its end. A path that uses a plain file as a folder
        // fails even for a user who may write everywhere, which a read-only folder would not
        // ensure.
        QFile f(bloqueo);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    data::OConexionBasedatos baseDatos;
    baseDatos.ficheroConexion = bloqueo + QStringLiteral("/prueba.locon");
    Conexion conexion;
    common::ScopedMessageRecorder mensajes;

    FireWall aviso;
    aviso.setBaseDatos(&baseDatos);
    aviso.setConexion(&conexion);
    aviso.open();
    // The box must be ticked, because an unticked notice writes nothing and the failure would
    // never be reached.
    aviso.check1()->setChecked(true);
    aviso.command1()->click();

    QVERIFY(!aviso.isVisible());
    QCOMPARE(mensajes.count(), 1);
    QVERIFY2(mensajes.last().text.startsWith(QStringLiteral("Error en GuardarVariable: ")),
             qPrintable(mensajes.last().text));
}

void TestFireWall::hiddenWindowUnloadsTheOthersLastToFirst_data()
{
    QTest::addColumn<bool>("conTerca"); // the middle window refuses to close

    QTest::newRow("every window closes") << false;
    QTest::newRow("a refusing window does not stop the others") << true;
}

void TestFireWall::hiddenWindowUnloadsTheOthersLastToFirst()
{
    QFETCH(bool, conTerca);

    Entorno entorno;
    Conexion conexion;
    QCOMPARE(Conexion::actual(), &conexion);
    QVERIFY(!conexion.icono().isNull());
    QVERIFY(!conexion.isVisible());

    RegistroCierres registro;
    QWidget primera;
    primera.setObjectName(QStringLiteral("primera"));
    // The type is chosen at run time, so this window lives on the heap while its two neighbours
    // are plain locals.
    std::unique_ptr<QWidget> segunda(conTerca ? new Terca : new QWidget);
    segunda->setObjectName(QStringLiteral("segunda"));
    QWidget tercera;
    tercera.setObjectName(QStringLiteral("tercera"));
    // Creation and showing follow the same order here: primera, segunda, tercera.
    for (QWidget *w : { &primera, segunda.get(), &tercera }) {
        w->show();
        w->installEventFilter(&registro);
    }
    // A child widget that is not a window. It has the same filter, so a close sent to it would add
    // "hija" to the list and fail the comparison.
    QWidget hija(&primera);
    hija.setObjectName(QStringLiteral("hija"));
    hija.installEventFilter(&registro);

    conexion.close();

    // The list is the same in both rows: a refusing "segunda" has still received its close, and
    // "primera" must get its own after that refusal.
    QCOMPARE(
        registro.orden,
        QStringList({ QStringLiteral("tercera"), QStringLiteral("segunda"), QStringLiteral("primera") }));
    QVERIFY(!primera.isVisible());
    QVERIFY(!tercera.isVisible());
    QCOMPARE(segunda->isVisible(), conTerca);
}

VENNICK_TEST_WIDGETS_MAIN(TestFireWall)
#include "tst_firewall.moc"
