// The connection editor's window in a scratch installation, driven through
// its controls: the window's texts and panels, loading and saving through
// the fields, the password's trim, the numeric inputs, "Reset Internet",
// "Conectarse" (a served program that starts, and the refusals), "Probar
// Conexión" (the database-server window over the object loaded from the
// saved file, on a desktop connection and on the PostgreSQL test server)
// and the accounts window's hand-over.
#include "common/installationsettings.h"
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/connectionfile.h"
#include "data/oconexionbasedatos.h"
#include "data/widgets/servicio.h"
#include "data/xelcia4.h"
#include "programs/tessaly/module1.h"
#include "programs/tessaly/widgets/nuevaconexion.h"
#include "programs/tessaly/widgets/tests/servidormudo.h"
#include "programs/tessaly/widgets/usuariosform.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include <unistd.h>

using common::MessageIcon;
using data::Servicio;
using tessaly::nuevaConexion;

namespace {

// A complete plain connection file; extra lines go first, so that they win
// over the defaults (the first entry of a key counts).
QByteArray ficheroPlano(const QByteArray &extra = QByteArray())
{
    // An entry reads "[key]=value#" and a line break. With "[puesto]=7#\n" as extra, the file
    // holds the station twice, 7 and then 3, and the window shows 7. A '#' inside a value has to
    // be written as %23, or it would end the value there.
    return extra
        + "[nombre]=Conexión de prueba#\n[Nombreultimaconexion]=Conexión de prueba#\n"
          "[servidorvennicknet]=10.0.0.9#\n[puerto]=5433#\n[puesto]=3#\n[UID]=ana#\n"
          "[PWD]=Clave-Vieja#\n[servidor]=127.0.0.1#\n[ide]=pru#\n[PostgresPath]=/usr/lib/pg#\n"
          "[cluster]=/var/pg#\n[catalogo]=Halvex#\n[sgbd]=#\n[sistema]=N#\n";
}

// The stand-in list window: it counts its closes.
class Lista final : public QWidget
{
public:
    // Compared with 0 or 1 after a test to tell whether the editor closed the list window under
    // it, which it should do only once the served program has started.
    int cierres = 0;

protected:
    void closeEvent(QCloseEvent *evento) override
    {
        // The base class then accepts the event, so the window really goes out of sight and a test
        // can check isVisible() as well as the count.
        ++cierres;
        QWidget::closeEvent(evento);
    }
};

// A scratch installation with the shipped settings (and the user's
// overrides), the served program's INI, the program-wide objects, the list
// window shown and the editor over it; the recorder answers.
struct Escenario
{
    // A constructor has no result, so the steps that write files gather their outcome in ok, and a
    // test checks QVERIFY(e.ok) before anything else. With permisos false, Module1 denies both
    // making databases and changing the server.
    explicit Escenario(const QByteArray &ajustesUsuario = QByteArray(), bool permisos = true)
        : carpetas(QStringLiteral("nuevaconexion"))
    {
        // The source tree is found through VENNICK_SOURCE_DIR, so without that variable the copy
        // fails and ok is false. QFile::copy does not overwrite, which suits a scratch folder that
        // has no such file yet. After a failed copy the && leaves the connections folder unmade.
        ok = QFile::copy(qEnvironmentVariable("VENNICK_SOURCE_DIR")
                             + QStringLiteral("/installdata/instalacion.ini"),
                         carpetas.installDir() + QStringLiteral("/instalacion.ini"))
            && QDir().mkpath(carpeta());
        // With no user settings no override file is written at all, so the scenario runs on the
        // shipped settings alone. With some, they go under the data root and the shipped copy
        // stays as it is.
        if (!ajustesUsuario.isEmpty())
            ok = ok
                && testsupport::writeTestFile(carpetas.dataRoot() + QStringLiteral("/xel/instalacion.ini"),
                                              ajustesUsuario);
        // The INI must exist before the module is pointed at it below. The conectarse tests write
        // it again with their own ejecutable and a known ultimaconexion.
        ini = carpetas.dataRoot() + QStringLiteral("/xel/Halvex2011.ini");
        ok = ok
            && testsupport::writeTestFile(ini,
                                          "[config]\npath=" + carpetas.installDir().toUtf8()
                                              + "\nejecutable=halvexprueba\nnombreaplicacionserver=Halvex\n");
        // Paths the module hands out lead into the scratch folders from here on, so a save or a
        // start made by a test does not touch a real installation.
        modulo.variables().FicheroINI = ini;
        modulo.PathPrograma = carpetas.installDir();
        modulo.programa().LocalPath = carpetas.installDir();
        modulo.programa().VennickData_Path = carpetas.dataRoot();
        modulo.programa().NombreAplicacion = QStringLiteral("Halvex");
        modulo.CrearDB = permisos;
        modulo.CambiarServidor = permisos;
        // Both setters give back what was in place before. It is kept for the destructor, which
        // puts it back, so one scenario leaves nothing behind for the next. They run before the
        // editor is made, so that whatever it says from its construction on lands in the recorder.
        anterior = common::ProgramContext::setCurrent(&modulo.contexto());
        previo = common::setMessageService(&mensajes);
        lista.setWindowTitle(QStringLiteral("tessaly y Cuentas de Usuarios"));
        lista.resize(1000, 800);
        lista.show();
        // Made on the heap because the window deletes itself when it closes (WA_DeleteOnClose).
        // The list window is its parent, so it is also what the editor centres over.
        editor = new nuevaConexion(modulo, module2, ajustes(), &lista);
        // The callback captures the scenario, which therefore has to outlive the editor. The
        // destructor sees to that by deleting the editor first.
        editor->setConexionPerdida([this](const QString &) { ++perdidas; });
    }
    ~Escenario()
    {
        // The pointer is null when the window has already deleted itself, and deleting null does
        // nothing. The editor goes before the two restores, so that its end still runs under this
        // scenario's recorder and context, and before the members it holds references to.
        delete editor.data();
        common::setMessageService(previo);
        common::ProgramContext::setCurrent(anterior);
    }

    common::InstallationSettings ajustes() const
    {
        return common::InstallationSettings(carpetas.installDir(), carpetas.dataRoot());
    }
    QString carpeta() const { return data::ConnectionFile::connectionsFolder(carpetas.dataRoot()); }
    QString fichero(const QString &nombre) const { return carpeta() + u'/' + nombre; }
    QString escribir(const QString &nombre, const QByteArray &contenido) const
    {
        // An empty path back means the write failed. The editor takes an empty path as a request
        // for the template, so a failed write shows up in the checks of the loaded fields and not
        // here.
        const QString ruta = fichero(nombre);
        return testsupport::writeTestFile(ruta, contenido) ? ruta : QString();
    }
    // The file's value of a key, read by a store of its own.
    QString leer(const QString &ruta, const QString &clave) const
    {
        // A fresh store reads what is really on disk, plain or enciphered, and not what the editor
        // holds in memory. It has to be prepared with the installation's settings before it opens
        // the file. A file that does not open gives a text that no test expects as a value, so the
        // comparison fails and says why.
        data::XelCIA4 store;
        data::ConnectionFile::prepareStore(store, ajustes());
        if (store.Abrir(ruta, 0) != data::XelCIA4::Abierto)
            return QStringLiteral("(no se abre)");
        return store.Leer(clave);
    }
    QString leerIni(const QString &clave)
    {
        // Goes through the module's own FicheroINI, so after a test has pointed that at another
        // path this reads the other path too.
        return modulo.variables().LeerClave(QStringLiteral("config"), clave);
    }

    // Searches the whole tree of children by object name and type, so a control of that name but
    // another class is not found either. The warning matters because callers use the result
    // unchecked: it names the control before a null pointer brings the test down.
    template<typename T = QWidget> T *hijo(const char *nombre) const
    {
        T *c = editor->findChild<T *>(QLatin1String(nombre));
        if (!c)
            qWarning("no control %s", nombre);
        return c;
    }
    QString texto(const char *nombre) const { return hijo<QLineEdit>(nombre)->text(); }
    // False when one of the windows does not get on screen within Qt Test's default wait. Tests
    // that click need this first, since pulsar refuses a button that is not visible, and a child
    // counts as visible only once its window is shown.
    bool mostrar()
    {
        // The editor centres itself over the list window where it lies.
        if (!QTest::qWaitForWindowExposed(&lista))
            return false;
        editor->show();
        return QTest::qWaitForWindowExposed(editor.data());
    }
    // A click as the user gives it: only on a button in view and enabled.
    bool pulsar(const char *nombre) const
    {
        auto *b = hijo<QPushButton>(nombre);
        if (!b || !b->isVisible() || !b->isEnabled())
            return false;
        // The click is handled before this returns. When it opens a modal window, pulsar comes
        // back only after that window has closed, so answers must be queued and an AlAbrirse must
        // be running before the call.
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }
    void teclear(const char *nombre, const QString &texto) const
    {
        QLineEdit *e = hijo<QLineEdit>(nombre);
        // Selecting everything makes the first key replace the old text. Real key events go
        // through the field's validator and count as the user's edits, which setText would not.
        // They are sent straight to the field, whether or not it has the focus. An empty text is
        // given as Backspace because keyClicks with nothing to type sends no key, and the old text
        // would stay.
        e->selectAll();
        if (texto.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, texto);
    }

    // Declared first, so it is built before the members that need its paths and destroyed after
    // them. The folders are still there while the windows and the module go away.
    testsupport::ScratchFolders carpetas;
    bool ok = false;
    QString ini;
    tessaly::Module1 modulo;
    tessaly::Module2 module2;
    common::MessageRecorder mensajes;
    common::MessageService *previo = nullptr;
    common::ProgramContext *anterior = nullptr;
    // Declared after the module and the recorder, so it is destroyed before them.
    Lista lista;
    // Turns null by itself when the window is deleted, which is how tests see that a closed editor
    // is really gone.
    QPointer<nuevaConexion> editor;
    // Calls of the editor's lost-connection callback. A test of a connection that fails must not
    // count as one.
    int perdidas = 0;
};

// While it lives, runs accion once on the window that buscar finds shown
// (looked for every 20 ms, also inside modal loops), then closes it.
class AlAbrirse final : public QObject
{
public:
    // Create it before the click that opens the window, and keep it alive until that click
    // returns. The click blocks in the modal loop, so nothing placed after it could act on the
    // window.
    AlAbrirse(std::function<QDialog *()> buscar, std::function<void(QDialog &)> accion)
        : m_buscar(std::move(buscar))
        , m_accion(std::move(accion))
    {
        // The timer lives in the thread of the windows, and a modal loop handles that thread's
        // timers too. This is what lets the action run while the test's own code is held inside
        // the click.
        m_reloj.setInterval(20);
        connect(&m_reloj, &QTimer::timeout, this, [this] {
            QDialog *ventana = m_buscar();
            if (!ventana || !ventana->isVisible())
                return;
            // Stopped before the action, because the action may itself run an event loop (a
            // diagnosis that waits, a message), and another tick there would run it a second time.
            m_reloj.stop();
            // Set before the action, so it tells that the window was seen, whatever the action
            // then does to it.
            visto = true;
            m_accion(*ventana);
            // Ends the modal loop, so that the click that opened the window can return. The action
            // may hide the window but must not delete it, as it is used once more here.
            ventana->reject();
        });
        m_reloj.start();
    }

    bool visto = false;

private:
    std::function<QDialog *()> m_buscar;
    std::function<void(QDialog &)> m_accion;
    QTimer m_reloj;
};

// What the test saw of the database-server window.
struct VistaServicio
{
    // The starting values are the opposite of what the tests expect: not modal, no create button,
    // yet the button enabled. A look that never took place therefore fails the checks instead of
    // passing them by chance.
    bool modal = false;
    QWidget *propietario = nullptr;
    bool crearPresente = false;
    // False also when the button does not exist, so it means something only together with
    // crearPresente.
    bool crearHabilitado = true;
    QString titulo;
    QString frase;
};

// Looks at the database-server window once it shows; with diagnostico,
// after its first diagnosis.
std::unique_ptr<AlAbrirse> mirarServicio(VistaServicio &vista, bool diagnostico = false,
                                         std::function<void(Servicio &)> ademas = {})
{
    // Returned through a pointer because a QObject can be neither copied nor moved. The caller
    // keeps the pointer until the click is over, and vista, held by reference, has to live as
    // long. The extra action is copied into the closure, so a temporary lambda will do.
    return std::make_unique<AlAbrirse>([] { return static_cast<QDialog *>(Servicio::abierta()); },
                                       [&vista, diagnostico, ademas](QDialog &d) {
                                           auto &w = static_cast<Servicio &>(d);
                                           vista.modal = w.isModal();
                                           vista.propietario = w.parentWidget();
                                           vista.crearPresente = w.Command9() != nullptr;
                                           vista.crearHabilitado = w.Command9() && w.Command9()->isEnabled();
                                           vista.titulo = w.windowTitle();
                                           // The activation handler is called by hand only while
                                           // CargadoPrimeraVez still holds. The look then does not
                                           // depend on the platform giving the window the focus,
                                           // and a diagnosis already made is not repeated.
                                           if (diagnostico && w.CargadoPrimeraVez())
                                               w.Form_Activate();
                                           // Stopped before the sentence is read, so that no
                                           // periodic check changes it in between. An extra action
                                           // that wants such a check calls Timer1_Timer itself.
                                           w.Timer1()->stop();
                                           vista.frase
                                               = w.findChild<QLabel *>(QStringLiteral("Label1"))->text();
                                           if (ademas)
                                               ademas(w);
                                       });
}

const QString kPreguntaGuardar = QStringLiteral("¿Desea guardar los cambios efectuados en la conexión?");

} // namespace

// Qt Test runs the slots in the order declared, and a slot ending in _data feeds rows to the slot
// of the same name. A test builds its own Escenario, once per row, so files, INI and messages
// start afresh. What does outlast a scenario is the object behind nuevaConexion::conexionPrueba(),
// which a later test takes over and loads again.
class TestNuevaConexion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textos_data();
    void textos();
    void etiquetas_data();
    void etiquetas();
    void valoresPorDefecto();
    void cargaDeLaVentana_data();
    void cargaDeLaVentana();
    void panelesYEscape();
    void cargaYGuardado_data();
    void cargaYGuardado();
    void rutaVaciaCargaLaPlantilla();
    void segundoFicheroEnLaMismaVentana();
    void contrasenaRecortadaAlSalir();
    void entradasNumericas_data();
    void entradasNumericas();
    void resetInternet_data();
    void resetInternet();
    void conectarse_data();
    void conectarse();
    void conectarseRechazado_data();
    void conectarseRechazado();
    void probarEnEscritorio();
    void probarEnServidorPostgreSQL_data();
    void probarEnServidorPostgreSQL();
    void probarMariaDBSinServidor();
    void probarServidorSinRespuesta_data();
    void probarServidorSinRespuesta();
    void cuentasRecibenLaConexion();
    void nombreLargo_data();
    void nombreLargo();
    void nombreConControles_data();
    void nombreConControles();
    void mirar();
};

void TestNuevaConexion::textos_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("ayuda");
    // The row bears the control's object name, so a failure names the control. A row without a
    // tooltip is a check as well: Check1, for one, must have none.
    const auto fila = [](const char *control, const QString &texto, const QString &ayuda = QString()) {
        QTest::newRow(control) << QString::fromLatin1(control) << texto << ayuda;
    };
    fila("NombreConexion", QString(),
         QStringLiteral("Nombre del Servidor de Base de datos o dirección de RED (IP) del mismo"));
    fila("Check1", QStringLiteral("Servidor MySQL 4.0"));
    fila("Host", QString(),
         QStringLiteral(
             "Nombre del Servidor de Base de datos o dirección de RED (IP) del mismo. Si la base de "
             "datos está en este equipo el valor debe ser 127.0.0.1"));
    fila("uid", QString(),
         QStringLiteral("Nombre de usuario de una cuenta válida en el servidor de base de datos."));
    fila("pwd", QString(), QStringLiteral("Contraseña del usuario"));
    // The only field here that starts with a text. No file has been opened in this test, so these
    // are the window's own starting values.
    fila("puertoServidor", QStringLiteral("5432"),
         QStringLiteral(
             "Puerto por el que se conecta al servidor de base de datos. No modificar en caso de no "
             "saber cuál es."));
    fila("catalogo", QString(), QStringLiteral("Base de datos Inicial de la Conexión"));
    fila("PostgresPath", QString(), QStringLiteral("Ruta de acceso al servidor de base de datos."));
    fila("cluster", QString(), QStringLiteral("Ruta de Acceso al Cluster de Datos."));
    fila("IDE", QString(),
         QStringLiteral("Identificador de la empresa en internet. Debe ser único y lo suministra Vennick "
                        "Kelvane al cliente."));
    fila("HostVennicknet", QString(),
         QStringLiteral(
             "Nombre del Servidor de Base de datos o dirección de RED (IP) del mismo, si Vennick NET "
             "se está ejecutando en este equipo, el valor debe ser 127.0.0.1"));
    // In spite of its name, this control holds the station number, stored in the file under
    // "puesto". The server's port is puertoServidor, stored under "puerto". The two names differ
    // in more than case, but they are easy to swap when a row is added.
    fila("Puerto", QString(),
         QStringLiteral(
             "Nº de Puesto que accederá al servidor de base de datos, cada ordenador debe tener un nº "
             "distinto entre 1 y 100"));
    fila("Command5", QStringLiteral("Guardar"));
    fila("Usuarios", QStringLiteral("Gestión de Usuarios y Contraseñas"));
    fila("Command8", QStringLiteral("Reset Internet"));
    fila("Command7", QStringLiteral("Valores por Defecto"),
         QStringLiteral("Reinicia la conexión con los valores por defecto de conexión."));
    fila("Command2", QStringLiteral("Probar Conexión"),
         QStringLiteral("Guarda los parámetros de conexión y comprueba si son correctos."));
    fila("Command4", QStringLiteral("Conectarse"));
    fila("ConfigurarServidor", QStringLiteral("Configurar la Conexión con el Servidor de Base de datos"));
    fila("Command3", QStringLiteral("Modificar Datos"),
         QStringLiteral("Permite Modificar los datos de la conexión"));
    // There are two buttons with this caption: Command1 belongs to the summary and Command4 to the
    // fields under the cover. A test has to press the one its view shows.
    fila("Command1", QStringLiteral("Conectarse"));
    fila("Label2", QStringLiteral("Conexión Autentificada a Servidor de Halvex"));
}

// Captions, the fields' texts at window load and the tooltips, by object
// name; each field carries the label the user reads beside it.
void TestNuevaConexion::textos()
{
    QFETCH(QString, control);
    QFETCH(QString, texto);
    QFETCH(QString, ayuda);
    Escenario e;
    QVERIFY(e.ok);
    QWidget *w = e.editor->findChild<QWidget *>(control);
    QVERIFY2(w, qPrintable(control));
    QString visto;
    // The button branch covers the check box too, since both derive from QAbstractButton. A
    // control of another kind leaves visto empty and fails wherever a caption is expected.
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        visto = b->text();
    else if (auto *l = qobject_cast<QLineEdit *>(w))
        visto = l->text();
    else if (auto *l = qobject_cast<QLabel *>(w))
        visto = l->text();
    QCOMPARE(visto, texto);
    QCOMPARE(w->toolTip(), ayuda);
    QCOMPARE(e.editor->windowTitle(), common::programTitle());
    // Building the window must not bring up any message box.
    QCOMPARE(e.mensajes.count(), 0);
}

void TestNuevaConexion::etiquetas_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("etiqueta");
    QTest::newRow("NombreConexion") << "NombreConexion"
                                    << "Nombre de la conexión";
    QTest::newRow("Host") << "Host"
                          << "Dirección o Nombre del Servidor de Base de Datos";
    QTest::newRow("uid") << "uid"
                         << "Usuario de Base de datos";
    QTest::newRow("pwd") << "pwd"
                         << "Contraseña";
    QTest::newRow("puertoServidor") << "puertoServidor"
                                    << "Puerto";
    QTest::newRow("catalogo") << "catalogo"
                              << "Catálogo Inicial";
    QTest::newRow("PostgresPath") << "PostgresPath"
                                  << "Path Binario";
    QTest::newRow("cluster") << "cluster"
                             << "Path Cluster de Datos";
    QTest::newRow("IDE") << "IDE"
                         << "IDE (por defecto pru)";
    QTest::newRow("HostVennicknet") << "HostVennicknet"
                                    << "Servidor Vennick NET";
    QTest::newRow("Puerto") << "Puerto"
                            << "Puesto nº";
}

// The label the user reads beside each field.
void TestNuevaConexion::etiquetas()
{
    QFETCH(QString, control);
    QFETCH(QString, etiqueta);
    Escenario e;
    QVERIFY(e.ok);
    QWidget *campo = e.editor->findChild<QWidget *>(control);
    QVERIFY(campo);
    QString vista;
    // The editor has more than one form layout. labelForField gives null in a layout that does not
    // hold the field, so only the layout with the field sets vista. If none has it, vista stays
    // empty and the comparison fails.
    for (QFormLayout *f : e.editor->findChildren<QFormLayout *>()) {
        if (auto *l = qobject_cast<QLabel *>(f->labelForField(campo)))
            vista = l->text();
    }
    QCOMPARE(vista, etiqueta);
}

// "Valores por Defecto" only says how to get them.
void TestNuevaConexion::valoresPorDefecto()
{
    Escenario e;
    QVERIFY(e.ok);
    const QString ruta = e.escribir(QStringLiteral("a.locon"), ficheroPlano());
    e.editor->AbrirConexion(ruta);
    QVERIFY(e.mostrar());
    // Taken just before the click and compared byte for byte at the end. The button may neither
    // save nor rewrite the file, not even with equal values.
    const QByteArray antes = testsupport::readTestFile(ruta);
    QVERIFY(e.pulsar("Command7"));
    QCOMPARE(
        e.mensajes.texts(),
        QStringList { QStringLiteral("Para crear una conexión con los valores por defecto, salga de este "
                                     "formulario, elimine la conexión actual y cree otra.") });
    QCOMPARE(e.mensajes.last().icon, MessageIcon::Information);
    QCOMPARE(e.texto("NombreConexion"), QStringLiteral("Conexión de prueba"));
    QCOMPARE(testsupport::readTestFile(ruta), antes);
}

void TestNuevaConexion::cargaDeLaVentana_data()
{
    QTest::addColumn<bool>("permisos");
    QTest::newRow("creardb and cambiarservidor on") << true;
    QTest::newRow("both off") << false;
}

// The server and the initial database follow Module1's two permissions;
// the password echoes marks; the numeric inputs start at 5432 and empty.
void TestNuevaConexion::cargaDeLaVentana()
{
    QFETCH(bool, permisos);
    // The window is never shown in this test. That is enough here, because isEnabled, unlike
    // isVisible, does not need a window on screen.
    Escenario e(QByteArray(), permisos);
    QVERIFY(e.ok);
    QCOMPARE(e.hijo("Host")->isEnabled(), permisos);
    QCOMPARE(e.hijo("catalogo")->isEnabled(), permisos);
    QVERIFY(e.hijo("uid")->isEnabled());
    QCOMPARE(e.hijo<QLineEdit>("pwd")->echoMode(), QLineEdit::Password);
    QCOMPARE(e.texto("puertoServidor"), QStringLiteral("5432"));
    QCOMPARE(e.texto("Puerto"), QString());
    QVERIFY(e.hijo<QLineEdit>("puertoServidor")->validator());
    QVERIFY(e.hijo<QLineEdit>("Puerto")->validator());
    QVERIFY(e.editor->testAttribute(Qt::WA_DeleteOnClose));
    // Nothing was opened, so there is no path yet that a save could go to.
    QVERIFY(e.editor->rutaRecordada().isEmpty());
}

// The cover over the network-service area and its button; the summary over
// everything and "Modificar Datos"; the window centred over the list
// window; Escape closes the window and deletes it.
void TestNuevaConexion::panelesYEscape()
{
    Escenario e;
    QVERIFY(e.ok);
    const QString ruta = e.escribir(QStringLiteral("a.locon"), ficheroPlano());
    e.editor->AbrirConexion(ruta);
    // Chosen before the window is shown, so the summary is there from the first sight of it.
    e.editor->mostrarResumen(true);
    QVERIFY(e.mostrar());
    QVERIFY(e.editor->resumenVisible());
    QVERIFY(e.hijo("Picture1")->isVisible());
    QVERIFY(!e.hijo("Frame1")->isVisible() && !e.hijo("Frame8")->isVisible());
    for (const char *l : { "Label1", "Label3", "Label4" })
        QCOMPARE(e.hijo<QLabel>(l)->text(), QStringLiteral("Conexión de prueba"));
    // Two pixels are left for the rounding of the centres of windows with odd and even widths.
    // Only the horizontal centre is compared.
    QVERIFY(std::abs(e.editor->frameGeometry().center().x() - e.lista.frameGeometry().center().x()) <= 2);

    QVERIFY(e.pulsar("Command3"));
    QVERIFY(!e.editor->resumenVisible());
    QVERIFY(!e.hijo("Picture1")->isVisible());
    QVERIFY(e.hijo("Frame1")->isVisible() && e.hijo("Frame8")->isVisible());
    // The second of three states: the summary is gone, but Picture2 still covers the
    // network-service area, and the controls below it, Command2 among them, are not visible.
    QVERIFY(e.hijo("Picture2")->isVisible());
    QVERIFY(!e.hijo("HostVennicknet")->isVisible());
    QVERIFY(!e.hijo("Command2")->isVisible());

    // Lifts the cover. Tests that press Command2 or Command4 have to go through this button first,
    // or pulsar returns false.
    QVERIFY(e.pulsar("ConfigurarServidor"));
    QVERIFY(!e.hijo("Picture2")->isVisible());
    QVERIFY(e.hijo("Picture3")->isVisible() && e.hijo("HostVennicknet")->isVisible());
    QVERIFY(e.hijo("Command2")->isVisible() && e.hijo("Command4")->isVisible());

    // Sent to a field and not to the window, as the key would arrive from a user who is typing:
    // the field must let it through to the window.
    QTest::keyClick(e.hijo("uid"), Qt::Key_Escape);
    QVERIFY(!e.editor || !e.editor->isVisible());
    // Closing only posts the deletion, and the test is not inside an event loop that would carry
    // it out. Sending the deferred deletions by hand makes the editor go now, so that the pointer
    // can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!e.editor);
    QCOMPARE(e.mensajes.count(), 0);
    QCOMPARE(e.lista.cierres, 0);
}

// Each row: a file, what the window shows after the load, what the user
// types, what "Guardar" stores. An empty "tecleada" leaves the password.
void TestNuevaConexion::cargaYGuardado_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QString>("puertoCargado");
    QTest::addColumn<QString>("puestoCargado");
    QTest::addColumn<bool>("mysql");
    QTest::addColumn<QString>("tecleada");
    QTest::addColumn<QString>("puestoTecleado"); // "-": untouched
    QTest::addColumn<QString>("pwdGuardada");
    QTest::addColumn<QString>("puestoGuardado");
    QTest::addColumn<QString>("sgbdGuardado");

    // Three blanks count as no password. The file and the field then get the word "vacía", which
    // stands for the empty password, and Module2 remembers an empty text.
    QTest::newRow("blank password: vacía") << ficheroPlano() << "5433"
                                           << "3" << false << "   "
                                           << "-"
                                           << "vacía"
                                           << "3"
                                           << "";
    // The blanks at both ends survive. The trimming belongs to the moment the focus leaves the
    // field, and teclear sends its keys without moving the focus, so here the save meets the text
    // just as it was typed.
    QTest::newRow("typed password stored as typed") << ficheroPlano() << "5433"
                                                    << "3" << false << " Otra 'Clave' "
                                                    << "-"
                                                    << " Otra 'Clave' "
                                                    << "3"
                                                    << "";
    // An empty puestoTecleado empties the field with Backspace, which is why "untouched" needs the
    // mark "-". An empty station is saved as 1.
    QTest::newRow("station emptied: 1") << ficheroPlano() << "5433"
                                        << "3" << false << ""
                                        << ""
                                        << "Clave-Vieja"
                                        << "1"
                                        << "";
    // The key is taken whatever its case and ticks the box. The save writes it in lower case, so
    // "MySQL" comes back as "mysql".
    QTest::newRow("sgbd MySQL") << ficheroPlano("[sgbd]=MySQL#\n") << "5433"
                                << "3" << true << ""
                                << "-"
                                << "Clave-Vieja"
                                << "3"
                                << "mysql";
    // %23 stands for '#', so the stored station reads "#Error#". It is no number: the field loads
    // empty, and the save turns that into 1, though nobody touched it.
    QTest::newRow("station #Error#") << ficheroPlano("[puesto]=%23Error%23#\n") << "5433"
                                     << "" << false << ""
                                     << "-"
                                     << "Clave-Vieja"
                                     << "1"
                                     << "";
    QTest::newRow("station 7") << ficheroPlano("[puesto]=7#\n") << "5433"
                               << "7" << false << ""
                               << "-"
                               << "Clave-Vieja"
                               << "7"
                               << "";
    QTest::newRow("station typed 42") << ficheroPlano() << "5433"
                                      << "3" << false << ""
                                      << "42"
                                      << "Clave-Vieja"
                                      << "42"
                                      << "";
    // An unreadable port leaves its field empty without stopping the load, so the station 3 still
    // arrives. Unlike the station, an empty port gets no default on saving and is stored empty.
    QTest::newRow("port abc: empty, the load goes on") << ficheroPlano("[puerto]=abc#\n") << ""
                                                       << "3" << false << ""
                                                       << "-"
                                                       << "Clave-Vieja"
                                                       << "3"
                                                       << "";
}

void TestNuevaConexion::cargaYGuardado()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QString, puertoCargado);
    QFETCH(QString, puestoCargado);
    QFETCH(bool, mysql);
    QFETCH(QString, tecleada);
    QFETCH(QString, puestoTecleado);
    QFETCH(QString, pwdGuardada);
    QFETCH(QString, puestoGuardado);
    QFETCH(QString, sgbdGuardado);

    Escenario e;
    QVERIFY(e.ok);
    const QString ruta = e.escribir(QStringLiteral("prueba.locon"), contenido);
    e.editor->AbrirConexion(ruta);
    e.editor->mostrarResumen(false);
    QVERIFY(e.mostrar());
    QCOMPARE(e.editor->rutaRecordada(), ruta);
    QCOMPARE(e.texto("NombreConexion"), QStringLiteral("Conexión de prueba"));
    QCOMPARE(e.texto("puertoServidor"), puertoCargado);
    QCOMPARE(e.texto("Puerto"), puestoCargado);
    QCOMPARE(e.texto("uid"), QStringLiteral("ana"));
    QCOMPARE(e.texto("Host"), QStringLiteral("127.0.0.1"));
    QCOMPARE(e.texto("catalogo"), QStringLiteral("Halvex"));
    QCOMPARE(e.texto("HostVennicknet"), QStringLiteral("10.0.0.9"));
    QCOMPARE(e.hijo<QCheckBox>("Check1")->isChecked(), mysql);
    // The accounts button is there only for a MySQL connection. It is enabled because these files
    // say sistema=N.
    QCOMPARE(e.hijo("Usuarios")->isVisible(), mysql);
    QVERIFY(e.hijo("Usuarios")->isEnabled());

    if (!tecleada.isEmpty())
        e.teclear("pwd", tecleada);
    if (puestoTecleado != u"-") {
        QVERIFY(e.pulsar("ConfigurarServidor"));
        e.teclear("Puerto", puestoTecleado);
    }
    // A change that shows on disk. After "No" the file must still say pru, and after "Yes" it must
    // say empresa.
    e.teclear("IDE", QStringLiteral("empresa"));

    // "No" saves nothing.
    e.mensajes.queueAnswer(common::vbNo);
    QVERIFY(e.pulsar("Command5"));
    QCOMPARE(e.leer(ruta, QStringLiteral("ide")), QStringLiteral("pru"));
    // Queued before the click, because the question is put and answered inside it.
    e.mensajes.queueAnswer(common::vbYes);
    QVERIFY(e.pulsar("Command5"));
    // Two questions and nothing else: neither the refusal nor the save adds a message of its own.
    QCOMPARE(e.mensajes.texts(), (QStringList { kPreguntaGuardar, kPreguntaGuardar }));
    QCOMPARE(e.mensajes.last().icon, MessageIcon::Question);
    QCOMPARE(e.mensajes.last().buttons, common::MessageButtons::YesNo);

    // The field shows the stored form as well, so after a blank password the window reads "vacía".
    QCOMPARE(e.texto("pwd"), pwdGuardada);
    QCOMPARE(e.leer(ruta, QStringLiteral("PWD")), pwdGuardada);
    QCOMPARE(e.leer(ruta, QStringLiteral("puesto")), puestoGuardado);
    QCOMPARE(e.leer(ruta, QStringLiteral("puerto")), puertoCargado);
    QCOMPARE(e.leer(ruta, QStringLiteral("sgbd")), sgbdGuardado);
    QCOMPARE(e.leer(ruta, QStringLiteral("ide")), QStringLiteral("empresa"));
    QCOMPARE(e.leer(ruta, QStringLiteral("sistema")), QStringLiteral("N"));
    QCOMPARE(e.leer(ruta, QStringLiteral("Nombreultimaconexion")), QStringLiteral("Conexión de prueba"));
    QCOMPARE(e.module2.UsuarioUltimaConexion, QStringLiteral("ana"));
    QCOMPARE(e.module2.PasswordUltimaConexion, pwdGuardada == u"vacía" ? QString() : pwdGuardada);

    // Enciphered on disk: no name and no password in clear.
    const QByteArray bytes = testsupport::readTestFile(ruta);
    // The fixture was written in clear, so this also proves that the save rewrote the whole file.
    // The search stops before the accented letter, so it does not hang on how that letter is
    // encoded. "Clave" covers the old password.
    QVERIFY(!bytes.contains("Conexi"));
    QVERIFY(!bytes.contains("Clave"));
    QVERIFY(!bytes.contains(pwdGuardada.toUtf8()));
}

// An empty path shows the template and keeps the path loaded before; the
// save writes there, never into the template.
void TestNuevaConexion::rutaVaciaCargaLaPlantilla()
{
    Escenario e;
    QVERIFY(e.ok);
    // The template has no UID on purpose. The file opened before it says ana, so an empty user
    // afterwards shows that a missing key clears its field instead of leaving the old value.
    const QByteArray plantilla(
        "[nombre]=Conexión local#\n[puerto]=5432#\n[PWD]=vacía#\n[catalogo]=halvex#\n");
    const QString rutaPlantilla = e.carpetas.installDir() + QStringLiteral("/conexiones/standar.loconb");
    QVERIFY(testsupport::writeTestFile(rutaPlantilla, plantilla));
    const QString anterior = e.escribir(QStringLiteral("anterior.locon"), ficheroPlano());
    e.editor->AbrirConexion(anterior);
    // The order matters: a real file first, so that there is a path to keep, and then the empty
    // path.
    e.editor->AbrirConexion(QString());
    QCOMPARE(e.editor->rutaRecordada(), anterior);
    QCOMPARE(e.texto("NombreConexion"), QStringLiteral("Conexión local"));
    QCOMPARE(e.texto("catalogo"), QStringLiteral("halvex"));
    QCOMPARE(e.texto("uid"), QString());
    QCOMPARE(e.hijo<QLabel>("Label1")->text(), QStringLiteral("Conexión local"));

    QVERIFY(e.mostrar());
    e.mensajes.queueAnswer(common::vbYes);
    QVERIFY(e.pulsar("Command5"));
    // The template's values have taken the place of the earlier file's, and its ana is gone too.
    // The template itself must keep its exact bytes.
    QCOMPARE(e.leer(anterior, QStringLiteral("nombre")), QStringLiteral("Conexión local"));
    QCOMPARE(e.leer(anterior, QStringLiteral("UID")), QString());
    QCOMPARE(testsupport::readTestFile(rutaPlantilla), plantilla);
    QCOMPARE(e.mensajes.count(), 1);
}

// A second file loaded into the window replaces every field, the accounts
// button and the summary's name; the panels keep their state.
void TestNuevaConexion::segundoFicheroEnLaMismaVentana()
{
    Escenario e;
    QVERIFY(e.ok);
    // The first file fills the fields and sets both flags, so that whatever the second load fails
    // to reset stays visible. With mysql the accounts button shows, and with sistema=Y it is
    // disabled.
    const QString primero = e.escribir(QStringLiteral("primero.locon"),
                                       ficheroPlano("[sgbd]=mysql#\n[sistema]=Y#\n[puesto]=7#\n"));
    // Only a name: the other keys are missing, which must read as empty and not as "unchanged" or
    // as the window's starting values. Even the port, 5432 in a new window, ends up empty.
    const QString segundo = e.escribir(QStringLiteral("segundo.locon"), "[nombre]=Solo el nombre#\n");
    e.editor->AbrirConexion(primero);
    e.editor->mostrarResumen(false);
    QVERIFY(e.mostrar());
    QVERIFY(e.hijo("Usuarios")->isVisible());
    QVERIFY(!e.hijo("Usuarios")->isEnabled());
    QVERIFY(e.pulsar("ConfigurarServidor"));

    e.editor->AbrirConexion(segundo);
    QCOMPARE(e.editor->rutaRecordada(), segundo);
    QCOMPARE(e.texto("NombreConexion"), QStringLiteral("Solo el nombre"));
    for (const char *c : { "Host", "uid", "pwd", "puertoServidor", "catalogo", "PostgresPath", "cluster",
                           "IDE", "HostVennicknet", "Puerto" })
        QVERIFY2(e.texto(c).isEmpty(), c);
    QVERIFY(!e.hijo<QCheckBox>("Check1")->isChecked());
    QVERIFY(!e.hijo("Usuarios")->isVisible());
    QVERIFY(e.hijo("Usuarios")->isEnabled());
    QVERIFY(!e.editor->campos().sistema);
    for (const char *l : { "Label1", "Label3", "Label4" })
        QCOMPARE(e.hijo<QLabel>(l)->text(), QStringLiteral("Solo el nombre"));
    // The uncovered fields stay uncovered. Loading a file does not bring back the summary or the
    // cover.
    QVERIFY(!e.editor->resumenVisible());
    QVERIFY(e.hijo("HostVennicknet")->isVisible());
    QCOMPARE(e.mensajes.count(), 0);
}

// Leaving the password trims its blanks (U+0020 only); a typed change ends
// a system connection.
void TestNuevaConexion::contrasenaRecortadaAlSalir()
{
    Escenario e;
    QVERIFY(e.ok);
    const QString ruta = e.escribir(QStringLiteral("a.locon"), ficheroPlano("[sistema]=Y#\n"));
    e.editor->AbrirConexion(ruta);
    QVERIFY(e.editor->campos().sistema);
    QVERIFY(e.mostrar());
    QLineEdit *pwd = e.hijo<QLineEdit>("pwd");
    e.teclear("pwd", QStringLiteral("  x y  "));
    // Sent by hand, so the result does not depend on which window the platform has made active.
    // The event lives on the stack and can be sent twice, because sendEvent delivers it at once
    // and does not take ownership.
    QFocusEvent salir(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(pwd, &salir);
    // "  x y  " loses the blanks at its ends and keeps the one inside. The field and the values
    // behind it must agree afterwards.
    QCOMPARE(pwd->text(), QStringLiteral("x y"));
    QCOMPARE(e.editor->campos().pwd, QStringLiteral("x y"));
    // The file said Y. Changing the password is enough to make it an ordinary connection, even
    // before anything is saved.
    QVERIFY(!e.editor->campos().sistema);

    // A tab is no blank (it cannot be typed: it moves the focus).
    pwd->setText(QStringLiteral("\tz "));
    QCoreApplication::sendEvent(pwd, &salir);
    // From "\tz " only the last blank goes. A general trim would have taken the tab as well and
    // changed the password.
    QCOMPARE(pwd->text(), QStringLiteral("\tz"));
    QCOMPARE(e.editor->campos().pwd, QStringLiteral("\tz"));
}

void TestNuevaConexion::entradasNumericas_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("queda");
    QTest::newRow("port in range") << "puertoServidor"
                                   << "65535"
                                   << "65535";
    // The digits are judged one by one: 6, 65, 655 and 6553 are within range, while the last 6
    // would make 65536, above 65535, and is refused. What stays is 6553.
    QTest::newRow("port above range") << "puertoServidor"
                                      << "65536"
                                      << "6553";
    // The sign, the letters and the point are dropped as they are typed, and the digits around
    // them are kept, which leaves 543.
    QTest::newRow("port letters and sign") << "puertoServidor"
                                           << "-a5.4b3"
                                           << "543";
    QTest::newRow("port emptied") << "puertoServidor"
                                  << ""
                                  << "";
    QTest::newRow("station 100") << "Puerto"
                                 << "100"
                                 << "100";
    // The first 0 is refused, 1 and then 10 are accepted, and the last 1 would make 101, above
    // 100. So 10 stays.
    QTest::newRow("station 0 and 101") << "Puerto"
                                       << "0101"
                                       << "10";
}

// The numeric inputs take plain digits in range only, and empty text.
void TestNuevaConexion::entradasNumericas()
{
    QFETCH(QString, control);
    QFETCH(QString, tecleado);
    QFETCH(QString, queda);
    Escenario e;
    QVERIFY(e.ok);
    QVERIFY(e.mostrar());
    QVERIFY(e.pulsar("ConfigurarServidor"));
    const QByteArray nombre = control.toLatin1();
    e.teclear(nombre.constData(), tecleado);
    QCOMPARE(e.texto(nombre.constData()), queda);
    using Campo = tessaly::CamposConexion::Campo;
    // Puerto is the station and puertoServidor the port, here as in the window. The check makes
    // sure that the values behind the fields follow the typing, and not just the text on screen.
    const Campo campo = control == u"Puerto" ? Campo::Puerto : Campo::puertoServidor;
    QCOMPARE(e.editor->campos().texto(campo), queda);
}

// "null" in contrasena: no password box is expected.
void TestNuevaConexion::resetInternet_data()
{
    QTest::addColumn<bool>("si");
    QTest::addColumn<QByteArray>("servidor");
    QTest::addColumn<QString>("contrasena");
    QTest::addColumn<QStringList>("textos");
    const QString pregunta = tessaly::PreguntaResetInternet.toString();
    const QString pide = tessaly::PideContrasenaInternet.toString();
    // The password is a null QString here, which means that the box must not appear. An empty text
    // that is not null, as in the third row, is a box that appears and is cancelled.
    QTest::newRow("No") << false << QByteArray("datos.vennick.example") << QString()
                        << QStringList { pregunta };
    QTest::newRow("Yes, no server in the installation")
        << true << QByteArray() << QString()
        << QStringList { pregunta, tessaly::SinServidorInternet.toString() };
    QTest::newRow("Yes, the password box cancelled")
        << true << QByteArray("datos.vennick.example") << "" << QStringList { pregunta, pide };
    // The third text is the notice shown ahead of a connection test: a reset that goes through
    // also saves and tests the connection.
    QTest::newRow("Yes with server and password")
        << true << QByteArray("datos.vennick.example") << "Emitida-42"
        << QStringList { pregunta, pide, nuevaConexion::textoAvisoFirewall() };
}

void TestNuevaConexion::resetInternet()
{
    QFETCH(bool, si);
    QFETCH(QByteArray, servidor);
    QFETCH(QString, contrasena);
    QFETCH(QStringList, textos);

    // An empty servidor still writes the key, so it overrides whatever the shipped settings say
    // and the installation has no server.
    Escenario e("[conexiones]\nservidorinternet=" + servidor + "\n");
    QVERIFY(e.ok);
    // A MySQL file, because only then is the accounts button visible, and the test needs to see it
    // enabled, disabled and enabled again.
    const QString ruta = e.escribir(QStringLiteral("a.locon"), ficheroPlano("[sgbd]=mysql#\n"));
    e.editor->AbrirConexion(ruta);
    QVERIFY(e.mostrar());
    const QByteArray antes = testsupport::readTestFile(ruta);
    // The answer and then the password, in the order they are asked for. Both happen inside the
    // click below, so they must be waiting already.
    e.mensajes.queueAnswer(si ? common::vbYes : common::vbNo);
    if (!contrasena.isNull())
        e.mensajes.queueInput(contrasena);
    VistaServicio vista;
    // Set up in the refused rows too, where visto must stay false: the server window may not open
    // there.
    const auto servicio = mirarServicio(vista);
    QVERIFY(e.pulsar("Command8"));

    // The rows expect one, two, two and three texts, so only the complete reset has more than two.
    const bool restablecido = textos.size() > 2;
    // Only the beginning is compared, since after a reset the connection test may add messages of
    // its own. The refused rows check the exact count below.
    QCOMPARE(e.mensajes.texts().mid(0, textos.size()), textos);
    if (!contrasena.isNull())
        QVERIFY(e.mensajes.records().at(1).masked);
    QCOMPARE(servicio->visto, restablecido);
    if (!restablecido) {
        QCOMPARE(e.mensajes.count(), textos.size());
        QCOMPARE(e.texto("NombreConexion"), QStringLiteral("Conexión de prueba"));
        QCOMPARE(e.texto("Host"), QStringLiteral("127.0.0.1"));
        QCOMPARE(e.texto("pwd"), QStringLiteral("Clave-Vieja"));
        QVERIFY(e.hijo("Usuarios")->isEnabled());
        QCOMPARE(testsupport::readTestFile(ruta), antes);
        return;
    }
    // The fields show the hosted service's values, saved by the test.
    QCOMPARE(e.texto("NombreConexion"), QStringLiteral("Lorvik CRM Vennick Kelvane"));
    QCOMPARE(e.texto("Host"), QStringLiteral("datos.vennick.example"));
    // The identifier takes the connection's user, ana, in place of the file's pru.
    QCOMPARE(e.texto("IDE"), QStringLiteral("ana"));
    QCOMPARE(e.texto("pwd"), QStringLiteral("Emitida-42"));
    QVERIFY(!e.hijo("Usuarios")->isEnabled());
    // The button is there but disabled. Checking its presence too keeps a missing button from
    // passing as a disabled one.
    QVERIFY(vista.crearPresente && !vista.crearHabilitado);
    QCOMPARE(e.leer(ruta, QStringLiteral("sistema")), QStringLiteral("Y"));
    QCOMPARE(e.leer(ruta, QStringLiteral("PWD")), QStringLiteral("Emitida-42"));
    QCOMPARE(e.leer(ruta, QStringLiteral("servidor")), QStringLiteral("datos.vennick.example"));
    QCOMPARE(e.leer(ruta, QStringLiteral("nombre")), QStringLiteral("Lorvik CRM Vennick Kelvane"));
    // The password was read back through the store just above, and here the raw file must not show
    // it.
    QVERIFY(!testsupport::readTestFile(ruta).contains("Emitida"));

    // Another user is no longer the hosted service's connection.
    e.teclear("uid", QStringLiteral("otra"));
    // The next click finds the accounts button still disabled, so pulsar gives up and this answer
    // stays queued for "Guardar". Typing another user is not enough: the button comes back only
    // after the save has written sistema=N.
    e.mensajes.queueAnswer(common::vbYes);
    QVERIFY(!e.pulsar("Usuarios"));
    QVERIFY(e.pulsar("Command5"));
    QCOMPARE(e.leer(ruta, QStringLiteral("sistema")), QStringLiteral("N"));
    QCOMPARE(e.leer(ruta, QStringLiteral("UID")), QStringLiteral("otra"));
    QVERIFY(e.hijo("Usuarios")->isEnabled());
}

void TestNuevaConexion::conectarse_data()
{
    QTest::addColumn<QString>("boton");
    QTest::addColumn<QByteArray>("ejecutable"); // "-": the INI has no such key
    // "leer": a read-only INI; "carpeta": one below a file; "nada": no file
    // was loaded into the editor.
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("inicia");
    QTest::newRow("the served program starts, from the summary")
        << "Command1" << QByteArray("halvex") << "" << true;
    QTest::newRow("the served program starts, from the fields")
        << "Command4" << QByteArray("halvex") << "" << true;
    QTest::newRow("no ejecutable in the INI") << "Command1" << QByteArray("-") << "" << false;
    // This leads to the very script that the test puts in the installation folder and that would
    // run. It is refused because ejecutable has to be a bare name, not because the file is
    // missing.
    QTest::newRow("a path as ejecutable") << "Command1" << QByteArray("./halvex") << "" << false;
    QTest::newRow("an absolute path as ejecutable") << "Command4" << QByteArray("/bin/true") << "" << false;
    QTest::newRow("a read-only INI") << "Command1" << QByteArray("halvex") << "leer" << false;
    QTest::newRow("an INI that cannot be made")
        << "Command1" << QByteArray("halvex") << "carpeta" << false;
    QTest::newRow("no file loaded") << "Command4" << QByteArray("halvex") << "nada" << false;
}

void TestNuevaConexion::conectarse()
{
    QFETCH(QString, boton);
    QFETCH(QByteArray, ejecutable);
    QFETCH(QString, ini);
    QFETCH(bool, inicia);
    if (ini == u"leer" && ::geteuid() == 0)
        QSKIP("root writes read-only files; scripts/run-tests runs this test unprivileged");

    // An installation that may use a server.
    Escenario e("[instalacion]\nmodoconexion=1\n");
    QVERIFY(e.ok);
    // The script writes its arguments to "marcador", a relative name. The file turns up here only
    // if the program was started, and with the installation folder as its working folder.
    const QString marcador = e.carpetas.installDir() + QStringLiteral("/marcador");
    const QString programa = e.carpetas.installDir() + QStringLiteral("/halvex");
    QVERIFY(testsupport::writeTestFile(programa, "#!/bin/sh\necho \"$@\" > marcador\n"));
    QVERIFY(QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // ultimaconexion starts with a value that no test file has, so "left alone" and "written" can
    // be told apart afterwards.
    QVERIFY(testsupport::writeTestFile(
        e.ini,
        "[config]\npath=" + e.carpetas.installDir().toUtf8() + "\nultimaconexion=/antes.locon\n"
            + (ejecutable == "-" ? QByteArray() : "ejecutable=" + ejecutable + "\n")));
    if (ini == u"leer")
        QVERIFY(QFile::setPermissions(e.ini, QFile::ReadOwner));
    if (ini == u"carpeta") {
        QVERIFY(testsupport::writeTestFile(e.carpetas.dataRoot() + QStringLiteral("/xel/fichero"), "x"));
        // The path runs through a regular file as if it were a folder, so the INI can be neither
        // opened nor created.
        e.modulo.variables().FicheroINI
            = e.carpetas.dataRoot() + QStringLiteral("/xel/fichero/Halvex2011.ini");
    }

    const QString ruta = e.escribir(QStringLiteral("elegida.locon"), ficheroPlano());
    if (ini != u"nada")
        e.editor->AbrirConexion(ruta);
    // Command1 can be seen only on the summary and Command4 only without it, so the button decides
    // the view.
    e.editor->mostrarResumen(boton == u"Command1");
    QVERIFY(e.mostrar());
    if (boton == u"Command4")
        QVERIFY(e.pulsar("ConfigurarServidor"));
    // What is typed and not saved stays out of the file.
    e.teclear("uid", QStringLiteral("sin-guardar"));
    QVERIFY(e.pulsar(boton.toLatin1().constData()));

    if (inicia) {
        QCOMPARE(e.mensajes.count(), 0);
        // The served program learns from this key which file to open, so it must hold the path
        // loaded into the editor.
        QCOMPARE(e.leerIni(QStringLiteral("ultimaconexion")), ruta);
        // The program is a process of its own, so both checks wait. The shell creates the file
        // before echo writes to it, and for a moment it can exist and be empty. That is why the
        // contents are waited for separately.
        QTRY_VERIFY(QFile::exists(marcador));
        // Started on the server of the file, not asked for the mode.
        QTRY_COMPARE(testsupport::readTestFile(marcador).trimmed(), QByteArray("--conexion-servidor"));
        // Once the program has started, the list window is closed, exactly once, and the editor
        // goes with it.
        QCOMPARE(e.lista.cierres, 1);
        QVERIFY(!e.lista.isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!e.editor);
        QCOMPARE(e.leer(ruta, QStringLiteral("UID")), QStringLiteral("ana"));
        return;
    }
    QString esperado;
    if (ini.isEmpty()) {
        // A missing key reads as "ERROR", and that word ends up as the program's name in the path
        // the message shows.
        const QString nombre = ejecutable == "-" ? QStringLiteral("ERROR") : QString::fromUtf8(ejecutable);
        esperado = nuevaConexion::textoNoIniciaPrograma(QStringLiteral("Halvex"),
                                                        e.carpetas.installDir() + u'/' + nombre);
        // The INI is written before the start is tried, so a program that cannot start still
        // leaves the chosen connection recorded.
        QCOMPARE(e.leerIni(QStringLiteral("ultimaconexion")), ruta);
    } else {
        esperado = nuevaConexion::textoNoGuardaIni(e.modulo.variables().FicheroINI);
        // Skipped for the INI below a regular file, which cannot be read back either.
        if (ini != u"carpeta")
            QCOMPARE(e.leerIni(QStringLiteral("ultimaconexion")), QStringLiteral("/antes.locon"));
    }
    QCOMPARE(e.mensajes.texts(), QStringList { esperado });
    QCOMPARE(e.mensajes.last().icon, MessageIcon::Exclamation);
    QVERIFY(e.editor && e.editor->isVisible());
    QVERIFY(e.lista.isVisible());
    QCOMPARE(e.lista.cierres, 0);
    // Gives a program started by mistake the time to leave its mark. Without the pause the check
    // below would pass too early.
    QTest::qWait(50);
    QVERIFY(!QFile::exists(marcador));
}

// "Conectarse" refuses, before anything starts or the INI changes, a
// connection the served program would not work on: an installation on its
// local database only, a database of another program, a file that cannot be
// read.
void TestNuevaConexion::conectarseRechazado_data()
{
    QTest::addColumn<QByteArray>("ajustes");
    QTest::addColumn<QByteArray>("catalogo");
    QTest::addColumn<QString>("mensaje");
    // No user settings, so the shipped ones decide. The catalogue is a valid one for Halvex, which
    // leaves the installation's mode as the reason for the refusal.
    QTest::newRow("the shipped desktop installation")
        << QByteArray() << QByteArray("halvex")
        << QStringLiteral("Esta instalación de Halvex trabaja solo con su base de datos local: no usaría el "
                          "servidor de la conexión «Conexión de prueba». Para trabajar con un servidor, el "
                          "administrador debe permitirlo poniendo modoconexion=1 en la sección [instalacion] "
                          "de instalacion.ini.");
    // Written with a blank and a capital, while the message says «quintara»: the name is trimmed
    // and put in lower case before it is compared.
    QTest::newRow("quintara's database")
        << QByteArray("[instalacion]\nmodoconexion=1\n") << QByteArray(" Quintara")
        << QStringLiteral("La conexión «Conexión de prueba» trabaja con la base de datos de Quintara "
                          "(«quintara»), que Halvex no puede usar. Elija una conexión de Halvex o cree una "
                          "nueva.");
    // "-" tells the test to overwrite the file, and %1 is filled with its path, which is known
    // only once the scenario exists.
    QTest::newRow("a damaged file") << QByteArray("[instalacion]\nmodoconexion=1\n") << QByteArray("-")
                                    << QStringLiteral("No se puede leer la conexión guardada «%1»: guárdela "
                                                      "de nuevo antes de conectarse.");
}

void TestNuevaConexion::conectarseRechazado()
{
    QFETCH(QByteArray, ajustes);
    QFETCH(QByteArray, catalogo);
    QFETCH(QString, mensaje);
    Escenario e(ajustes);
    QVERIFY(e.ok);
    const QString marcador = e.carpetas.installDir() + QStringLiteral("/marcador");
    // A program that would start without trouble, so that only the refusal can keep the mark from
    // appearing.
    const QString programa = e.carpetas.installDir() + QStringLiteral("/halvex");
    QVERIFY(testsupport::writeTestFile(programa, "#!/bin/sh\necho \"$@\" > marcador\n"));
    QVERIFY(QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(testsupport::writeTestFile(e.ini, "[config]\npath=" + e.carpetas.installDir().toUtf8()
                                                  + "\nultimaconexion=/antes.locon\nejecutable=halvex\n"));
    const QString ruta = e.escribir(QStringLiteral("elegida.locon"),
                                    ficheroPlano().replace("[catalogo]=Halvex#", QByteArray("[catalogo]=" + catalogo + "#")));
    e.editor->AbrirConexion(ruta);
    // Damaged after the load. The editor still shows good values, so the refusal proves that the
    // click reads the file again and does not rely on what is on screen.
    if (catalogo == "-")
        QVERIFY(testsupport::writeTestFile(ruta, "no es una conexión"));
    e.editor->mostrarResumen(true);
    QVERIFY(e.mostrar());
    QVERIFY(e.pulsar("Command1"));
    QCOMPARE(e.mensajes.texts(), QStringList { mensaje.contains(u"%1") ? mensaje.arg(ruta) : mensaje });
    QCOMPARE(e.mensajes.last().icon, MessageIcon::Exclamation);
    // Unlike a program that fails to start, a refused connection does not even reach the INI.
    QCOMPARE(e.leerIni(QStringLiteral("ultimaconexion")), QStringLiteral("/antes.locon"));
    QVERIFY(e.editor && e.editor->isVisible());
    QTest::qWait(50);
    QVERIFY(!QFile::exists(marcador));
}

// A connection to this computer, in the shipped installation (which works
// on the local database): the test's object still takes the server road,
// loaded from the file just saved; the server window is the connection
// manager's, modal over the editor, with "Crear Base de Datos" disabled and
// nobody signed in. Later tests reuse the object.
void TestNuevaConexion::probarEnEscritorio()
{
    Escenario e;
    QVERIFY(e.ok);
    const QString ruta = e.escribir(QStringLiteral("escritorio.locon"), ficheroPlano());
    e.editor->AbrirConexion(ruta);
    QVERIFY(e.mostrar());
    QVERIFY(e.pulsar("ConfigurarServidor"));
    // The blanks and the capital are there to be cleaned: the object must end up with
    // "cuentas2026".
    e.teclear("catalogo", QStringLiteral(" Cuentas2026 "));
    e.teclear("pwd", QStringLiteral("Nueva-Clave"));

    VistaServicio vista;
    QStringList paradas;
    const auto servicio = mirarServicio(vista, false, [&paradas, &e](Servicio &w) {
        // Nobody is signed in: the stop is refused.
        const qsizetype antes = e.mensajes.count();
        // Called while the window is still open, from inside the look. Only the messages that come
        // after the count taken above belong to this click.
        w.Command10_Click();
        paradas = e.mensajes.texts().mid(antes);
    });
    QVERIFY(e.pulsar("Command2"));
    QVERIFY(servicio->visto);
    QVERIFY(vista.modal);
    QCOMPARE(vista.propietario, e.editor.data());
    QVERIFY(vista.crearPresente);
    QVERIFY(!vista.crearHabilitado);
    QCOMPARE(vista.titulo, QStringLiteral("Control Servidor de Base de Datos"));
    QCOMPARE(
        paradas.value(0),
        QStringLiteral("Un usuario que no tiene privilegios de administrador no puede detener el servidor, "
                       "sólo puede iniciarlo."));
    // A test that does not get through is not a lost connection, so the callback stays silent.
    QCOMPARE(e.perdidas, 0);

    // The notice comes first, before the server window and before the connection is tried.
    QCOMPARE(e.mensajes.texts().value(0), nuevaConexion::textoAvisoFirewall());
    QCOMPARE(e.mensajes.records().value(0).icon, MessageIcon::Exclamation);
    QVERIFY(e.mensajes.texts().value(0).contains(u"'tessaly' quiere conectarse a la red"));
    for (const QString &t : e.mensajes.texts())
        QVERIFY2(!t.contains(u"Nueva-Clave"), qPrintable(t));

    // Saved first, then loaded from the file.
    QCOMPARE(e.leer(ruta, QStringLiteral("PWD")), QStringLiteral("Nueva-Clave"));
    data::OConexionBasedatos *objeto = nuevaConexion::conexionPrueba();
    QVERIFY(objeto);
    // False means the server road, though this installation works on its local database.
    QVERIFY(!objeto->Access());
    QCOMPARE(objeto->ficheroConexion, ruta);
    // The file holds what was typed, and the name is trimmed and put in lower case when the object
    // is loaded.
    QCOMPARE(objeto->BaseDatos_NombreBaseDatos, QStringLiteral("cuentas2026"));
    QCOMPARE(objeto->BaseDatos_Usuario, QStringLiteral("ana"));
    QCOMPARE(objeto->BaseDatos_Puerto, 5433);

    // A second test reuses the object, now on another file.
    const QString otra = e.escribir(QStringLiteral("otra.locon"), ficheroPlano("[catalogo]=segunda#\n"));
    e.editor->AbrirConexion(otra);
    VistaServicio segunda;
    const auto otraVez = mirarServicio(segunda);
    // The cover was lifted before the first test, and loading another file leaves the panels
    // alone, so the button is still in view.
    QVERIFY(e.pulsar("Command2"));
    QVERIFY(otraVez->visto);
    // The same pointer, with the second file's values in it: the object is loaded anew and not
    // replaced.
    QCOMPARE(nuevaConexion::conexionPrueba(), objeto);
    QCOMPARE(objeto->ficheroConexion, otra);
    QCOMPARE(objeto->BaseDatos_NombreBaseDatos, QStringLiteral("segunda"));
}

// An installation with the connection choice: the object reaches the
// PostgreSQL test server named in the saved file (localhost), and the
// window's first diagnosis finds the connection working, or the server
// working without the database named.
void TestNuevaConexion::probarEnServidorPostgreSQL_data()
{
    QTest::addColumn<bool>("existe");
    QTest::newRow("the database") << true;
    QTest::newRow("a database not made yet") << false;
}

void TestNuevaConexion::probarEnServidorPostgreSQL()
{
    QFETCH(bool, existe);
    VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::PostgreSQL);
    QString porque;
    auto base = testsupport::TestDatabase::create(testsupport::Engine::PostgreSQL, &porque);
    QVERIFY2(base, qPrintable(porque));
    // The second row takes the name of the database just made and adds "_sin". The server is real
    // in both rows, and only the database is missing.
    const QString catalogo = existe ? base->databaseName() : base->databaseName() + QStringLiteral("_sin");
    Escenario e("[instalacion]\nmodoconexion=1\n");
    QVERIFY(e.ok);
    // The file has a name and nothing else, so whatever reaches the server must come from the
    // typed fields by way of the save.
    const QString ruta = e.escribir(QStringLiteral("servidor.locon"), "[nombre]=Servidor de pruebas#\n");
    e.editor->AbrirConexion(ruta);
    QVERIFY(e.mostrar());
    QVERIFY(e.pulsar("ConfigurarServidor"));
    e.teclear("Host", QStringLiteral("localhost"));
    e.teclear("puertoServidor", QString::number(s->port));
    e.teclear("uid", s->user);
    e.teclear("pwd", s->password);
    e.teclear("catalogo", catalogo);

    VistaServicio vista;
    const auto servicio = mirarServicio(vista, true);
    QVERIFY(e.pulsar("Command2"));
    QVERIFY(servicio->visto && vista.modal);
    QCOMPARE(vista.propietario, e.editor.data());
    QVERIFY(vista.crearPresente && !vista.crearHabilitado);
    QCOMPARE(vista.titulo, QStringLiteral("Control Servidor de Base de Datos"));
    // localhost is this computer; its server, which this installation did
    // not start, answers and so runs.
    const QString correcta = QStringLiteral(
        "El Servidor de Base de Datos está Ejecutándose en este equipo y la conexión con él es CORRECTA.");
    // The sentence starts the same in both rows, since the server answers either way. The missing
    // database is added to it, named in lower case as the object holds it.
    QCOMPARE(vista.frase,
             existe ? correcta
                    : QString(correcta + QStringLiteral(" Pero la base de datos '") + catalogo.toLower()
                              + QStringLiteral("' no existe en el servidor.")));
    data::OConexionBasedatos *objeto = nuevaConexion::conexionPrueba();
    QVERIFY(objeto && !objeto->Access());
    QVERIFY(objeto->SoyServidor);
    QCOMPARE(objeto->ficheroConexion, ruta);
    QCOMPARE(objeto->BaseDatos_Servidor, QStringLiteral("localhost"));
    QCOMPARE(objeto->BaseDatos_Puerto, s->port);
    QCOMPARE(objeto->BaseDatos_NombreBaseDatos, catalogo.toLower());
    // A test server without a password is stored with the word for the empty one.
    QCOMPARE(e.leer(ruta, QStringLiteral("PWD")),
             s->password.isEmpty() ? QStringLiteral("vacía") : s->password);
    for (const QString &t : e.mensajes.texts())
        QVERIFY2(s->password.isEmpty() || !t.contains(s->password), qPrintable(t));
}

// A MariaDB connection whose port no server listens on: the box says the
// server cannot be reached, and the window does not call it working.
void TestNuevaConexion::probarMariaDBSinServidor()
{
    // A port the system has just handed out and nobody listens on.
    quint16 puerto = 0;
    {
        // The address leaves the port at 0, so the system picks a free one and getsockname tells
        // which. The socket never listens and is closed at once, so a connection to that port is
        // refused instead of left waiting.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof a;
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0);
        QVERIFY(::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &largo) == 0);
        puerto = ntohs(a.sin_port);
        ::close(fd);
    }
    Escenario e("[instalacion]\nmodoconexion=1\n");
    QVERIFY(e.ok);
    const QString ruta = e.escribir(QStringLiteral("mariadb.locon"), ficheroPlano("[sgbd]=mysql#\n"));
    e.editor->AbrirConexion(ruta);
    QVERIFY(e.mostrar());
    QVERIFY(e.pulsar("ConfigurarServidor"));
    e.teclear("Host", QStringLiteral("127.0.0.1"));
    e.teclear("puertoServidor", QString::number(puerto));
    VistaServicio vista;
    // What the first diagnosis and two periodic checks after it show.
    QStringList frases;
    QList<bool> indicadores;
    // The first round takes what the diagnosis left, and the other two run a periodic check by
    // hand, as the window's timer has been stopped. The indicator must be read in here: once the
    // window is closed it would be invisible in any case.
    const auto servicio = mirarServicio(vista, true, [&](Servicio &w) {
        QLabel *indicador = w.findChild<QLabel *>(QStringLiteral("EjecutandoseImagen"));
        QLabel *frase = w.findChild<QLabel *>(QStringLiteral("Label1"));
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                w.Timer1_Timer();
            frases << frase->text();
            indicadores << indicador->isVisible();
        }
    });
    QVERIFY(e.pulsar("Command2"));
    QVERIFY(servicio->visto);
    // The messages are joined because only the presence of this one matters, not its place or how
    // many others there are.
    QVERIFY2(e.mensajes.texts().join(u'|').contains(u"No se puede llegar al servidor de la base de datos"),
             qPrintable(e.mensajes.texts().join(u'|')));
    QCOMPARE(
        frases,
        QStringList(3, QStringLiteral("El Servidor de Base de Datos NO está Ejecutándose en este equipo")));
    QCOMPARE(indicadores, QList<bool>(3, false));
}

// A server that takes the connection and never answers, on either engine:
// the test runs off the editor's thread, so the editor keeps painting while
// the please-wait names the server; the wait ends at the bound with a
// message naming the server, or at once on Escape, which closes the
// server window.
void TestNuevaConexion::probarServidorSinRespuesta_data()
{
    QTest::addColumn<QByteArray>("sgbd");
    QTest::addColumn<bool>("cancelar");
    QTest::newRow("PostgreSQL, the bound") << QByteArray() << false;
    QTest::newRow("PostgreSQL, Escape") << QByteArray() << true;
    QTest::newRow("MariaDB, the bound") << QByteArray("mysql") << false;
    QTest::newRow("MariaDB, Escape") << QByteArray("mysql") << true;
}

void TestNuevaConexion::probarServidorSinRespuesta()
{
    QFETCH(QByteArray, sgbd);
    QFETCH(bool, cancelar);
    // Declared before the scenario, so it is destroyed after it and the port stays open as long as
    // the editor exists.
    tessalytest::ServidorMudo mudo;
    QVERIFY(mudo.puerto > 0);
    Escenario e("[instalacion]\nmodoconexion=1\n");
    QVERIFY(e.ok);
    // The file's own bound of every wait: 2 s, not the default 10.
    const QString ruta = e.escribir(QStringLiteral("muda.locon"),
                                    ficheroPlano("[sgbd]=" + sgbd + "#\n[tiempoconsulta]=2#\n"));
    e.editor->AbrirConexion(ruta);
    QVERIFY(e.mostrar());
    QVERIFY(e.pulsar("ConfigurarServidor"));
    e.teclear("Host", QStringLiteral("127.0.0.1"));
    e.teclear("puertoServidor", QString::number(mudo.puerto));

    // The editor's paints while the test waits.
    int pinturas = 0;
    struct Pinturas final : QObject
    {
        int &n;
        explicit Pinturas(int &cuenta)
            : n(cuenta)
        {
        }
        bool eventFilter(QObject *, QEvent *evento) override
        {
            if (evento->type() == QEvent::Paint)
                ++n;
            // Only counts. Returning false lets the paint go on to the editor.
            return false;
        }
    } contador(pinturas);
    e.editor->installEventFilter(&contador);

    int latidos = 0;
    QString aviso;
    QElapsedTimer reloj;
    qint64 cancelado = -1;
    qint64 diagnostico = -1;
    QTimer latido;
    // The heartbeat runs in the editor's own thread, so it beats only while that thread handles
    // events. It also finds the please-wait, notes its text and, in the Escape rows, cancels it.
    QObject::connect(&latido, &QTimer::timeout, [&] {
        ++latidos;
        // Asks for a repaint at each beat. An editor with nothing to redraw would not paint, and
        // the count would say nothing about its thread.
        e.editor->update();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *espera = qobject_cast<QProgressDialog *>(w);
            if (!espera || espera->objectName() != u"esperaServidor" || !espera->isVisible())
                continue;
            if (aviso.isEmpty())
                aviso = espera->labelText();
            // 800 ms into the diagnosis the wait is well under way and the 2 s bound is still
            // ahead. The check on cancelado makes it a single Escape.
            if (cancelar && cancelado < 0 && reloj.elapsed() - diagnostico > 800) {
                // Noted before the key is sent, as the key's effects run inside that call.
                cancelado = reloj.elapsed();
                QTest::keyClick(espera, Qt::Key_Escape);
            }
        }
    });
    bool servicioCerrado = false;
    // The window's first diagnosis, as its activation starts it.
    const AlAbrirse servicio([] { return static_cast<QDialog *>(Servicio::abierta()); },
                             [&](QDialog &d) {
                                 auto &w = static_cast<Servicio &>(d);
                                 // The wait is measured from here, so the time it takes to save
                                 // and to open the window does not count.
                                 diagnostico = reloj.elapsed();
                                 if (w.CargadoPrimeraVez())
                                     w.Form_Activate();
                                 w.Timer1()->stop();
                                 // Read before AlAbrirse rejects the window, which would close it
                                 // anyway. True here means that the Escape itself closed it.
                                 servicioCerrado = !w.isVisible();
                             });
    latido.start(50);
    reloj.start();
    const qsizetype antes = e.mensajes.count();
    QVERIFY(e.pulsar("Command2"));
    const qint64 total = reloj.elapsed();
    latido.stop();
    e.editor->removeEventFilter(&contador);

    QVERIFY(servicio.visto && diagnostico >= 0);
    const qint64 espera = total - diagnostico;
    QVERIFY2(aviso.contains(u"«127.0.0.1»"), qPrintable(aviso));
    // The editor's thread went on, and the editor painted, all along (a
    // thread held by the wait gives none; the bounds leave room for a loaded
    // machine).
    QVERIFY2(latidos >= total / 400, qPrintable(QString::number(latidos)));
    QVERIFY2(pinturas >= espera / 800, qPrintable(QString::number(pinturas)));
    const QString dichos = e.mensajes.texts().mid(antes).join(u'|');
    if (cancelar) {
        QVERIFY(cancelado > 0);
        // Before the 2 s bound would have ended it.
        QVERIFY2(total - cancelado < 1500, qPrintable(QString::number(total - cancelado)));
        QVERIFY(servicioCerrado);
        QVERIFY2(!dichos.contains(u"no ha respondido"), qPrintable(dichos));
    } else {
        // The file's 2 s, not the default 10.
        QVERIFY2(espera >= 1800 && espera < 9000, qPrintable(QString::number(espera)));
        QVERIFY2(dichos.contains(u"El servidor de base de datos «127.0.0.1» no ha respondido en 2 segundos"),
                 qPrintable(dichos));
    }
}

// The accounts button saves, then hands the window the server, the user,
// the password ("vacía" as empty) and the port, lists and shows it modally.
void TestNuevaConexion::cuentasRecibenLaConexion()
{
    Escenario e;
    QVERIFY(e.ok);
    // Three things to hand over: mysql makes the button visible, port 1 has nobody listening, and
    // the bound of 3 is told apart from a default.
    const QString ruta
        = e.escribir(QStringLiteral("mysql.locon"),
                     ficheroPlano("[sgbd]=mysql#\n[puerto]=1#\n[tiempoconsulta]=3#\n"));
    e.editor->AbrirConexion(ruta);
    QVERIFY(e.mostrar());
    e.teclear("pwd", QStringLiteral("  "));
    tessaly::usuariosForm::DatosConexion recibido;
    bool modal = false;
    const AlAbrirse cuentas(
        [&e] { return static_cast<QDialog *>(e.editor->findChild<tessaly::usuariosForm *>()); },
        [&](QDialog &d) {
            auto &w = static_cast<tessaly::usuariosForm &>(d);
            // Copied while the window is open, since the values are compared after it has closed.
            recibido = w.Frame6;
            modal = w.isModal();
        });
    QVERIFY(e.pulsar("Usuarios"));
    QVERIFY(cuentas.visto);
    QCOMPARE(recibido.Host, QStringLiteral("127.0.0.1"));
    QCOMPARE(recibido.uid, QStringLiteral("ana"));
    // The file and the field say "vacía", yet the accounts window gets a truly empty password: the
    // word is not passed on as if it were one.
    QCOMPARE(recibido.pwd, QString());
    QCOMPARE(recibido.Puerto, QStringLiteral("1"));
    // The file's bound is the accounts window's wait.
    QCOMPARE(recibido.tiempoConsulta, 3);
    QVERIFY(modal);
    QCOMPARE(e.leer(ruta, QStringLiteral("PWD")), QStringLiteral("vacía"));
    QCOMPARE(e.texto("pwd"), QStringLiteral("vacía"));
    // The listing said how it went (nothing listens on port 1).
    QVERIFY(e.mensajes.count() >= 1);
}

// For looking at the window: NUEVACONEXION_MIRAR=<ms> shows it over a
// stand-in list window for that long, with the summary unless
// NUEVACONEXION_CAMPOS is set (then the fields, uncovered).
void TestNuevaConexion::nombreLargo_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("entero"); // shown whole
    QTest::newRow("an ordinary name") << QStringLiteral("Servidor de la oficina de Burgos") << true;
    // Without a blank there is nowhere to wrap the line, so a label showing the whole name would
    // push the window far beyond the screen.
    QTest::newRow("10,000 characters without a blank") << QString(10000, u'x') << false;
    // "palabra " has 8 characters, so 1,250 of them make 10,000, or 9,999 without the last blank.
    // This name could wrap and would make the window grow in height instead.
    QTest::newRow("1,250 words") << QStringLiteral("palabra ").repeated(1250).trimmed() << false;
}

// A connection name of thousands of characters opens the editor at its
// usual width, the name cut in the middle on the summary and whole in its
// field.
void TestNuevaConexion::nombreLargo()
{
    QFETCH(QString, nombre);
    QFETCH(bool, entero);
    Escenario e;
    QVERIFY(e.ok);
    const QString ruta
        = e.escribir(QStringLiteral("a.locon"), ficheroPlano("[nombre]=" + nombre.toUtf8() + "#\n"));
    e.editor->AbrirConexion(ruta);
    QVERIFY(e.mostrar());
    // The list window is 1000 wide, so the editor must stay narrower than the window it is centred
    // over.
    QVERIFY2(e.editor->width() < 1000, qPrintable(QString::number(e.editor->width())));
    QCOMPARE(e.texto("NombreConexion"), nombre);
    for (const char *etiqueta : { "Label1", "Label3", "Label4" }) {
        const QString visto = e.hijo<QLabel>(etiqueta)->text();
        if (entero) {
            QCOMPARE(visto, nombre);
            continue;
        }
        QVERIFY2(visto.size() < nombre.size() && visto.contains(u'…'), qPrintable(visto));
        // What stands before the ellipsis must begin the name and what follows it must end it.
        // Together they show that the cut was made in the middle.
        QVERIFY(nombre.startsWith(visto.section(u'…', 0, 0)));
        QVERIFY(nombre.endsWith(visto.section(u'…', 1)));
    }
}

void TestNuevaConexion::nombreConControles_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("guardado");
    QTest::newRow("an ordinary name") << QStringLiteral("Oficina de Burgos") << true;
    // After the override the rest is drawn from right to left, so "exe.fdp" would be read as
    // "pdf.exe". The stored name and the name on screen would differ.
    QTest::newRow("a right-to-left override") << QString::fromUtf16(u"Informe \u202Eexe.fdp") << false;
    QTest::newRow("an isolate") << QString::fromUtf16(u"Oficina \u2067Burgos\u2069") << false;
    QTest::newRow("a page break") << QStringLiteral("Oficina\fBurgos") << false;
}

// A name pasted into the editor that would show other than it is, or break
// its line, is refused with the reason, and the file keeps its name.
void TestNuevaConexion::nombreConControles()
{
    QFETCH(QString, nombre);
    QFETCH(bool, guardado);
    Escenario e;
    QVERIFY(e.ok);
    const QString ruta = e.escribir(QStringLiteral("a.locon"), ficheroPlano());
    e.editor->AbrirConexion(ruta);
    QVERIFY(e.mostrar());
    QLineEdit *campo = e.hijo<QLineEdit>("NombreConexion");
    campo->setFocus();
    campo->selectAll();
    // Pasted, since this is how such characters reach a field. It replaces the contents of the
    // clipboard, which is shared by the whole application.
    QGuiApplication::clipboard()->setText(nombre);
    QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
    // The field takes the text unchanged, so the refusal must come from the save and not from the
    // paste.
    QCOMPARE(campo->text(), nombre);
    e.mensajes.queueAnswer(common::vbYes);
    QVERIFY(e.pulsar("Command5"));
    if (guardado) {
        QCOMPARE(e.leer(ruta, QStringLiteral("nombre")), nombre);
        return;
    }
    // Only the last message is compared, so the test does not settle whether the question about
    // saving comes before the refusal.
    QCOMPARE(e.mensajes.last().text,
             QStringLiteral("El nombre no puede contener saltos de línea ni caracteres de control."));
    QCOMPARE(e.mensajes.last().icon, MessageIcon::Exclamation);
    QCOMPARE(e.leer(ruta, QStringLiteral("nombre")), QStringLiteral("Conexión de prueba"));
}

void TestNuevaConexion::mirar()
{
    // Gives 0 when the variable is missing or is not a number, so an ordinary run of the tests
    // skips this one.
    const int espera = qEnvironmentVariableIntValue("NUEVACONEXION_MIRAR");
    if (espera <= 0)
        QSKIP("NUEVACONEXION_MIRAR not set");
    Escenario e;
    QVERIFY(e.ok);
    const QString ruta = e.escribir(QStringLiteral("mirar.locon"), ficheroPlano("[sgbd]=mysql#\n"));
    e.editor->AbrirConexion(ruta);
    // Being set is enough, whatever the value. NUEVACONEXION_DESTAPAR, which lifts the cover too,
    // counts only together with it, because the button is hidden under the summary.
    const bool campos = qEnvironmentVariableIsSet("NUEVACONEXION_CAMPOS");
    e.editor->mostrarResumen(!campos);
    QVERIFY(e.mostrar());
    if (campos && qEnvironmentVariableIsSet("NUEVACONEXION_DESTAPAR"))
        QVERIFY(e.pulsar("ConfigurarServidor"));
    // Keeps handling events while it waits, so the window can be used and not just looked at.
    QTest::qWait(espera);
}

VENNICK_TEST_MAIN_OF(QApplication, TestNuevaConexion)
#include "tst_nuevaconexion.moc"
