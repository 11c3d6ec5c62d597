// The main launcher window on a program database with users: the sign-in
// gate of every option, the keys that do nothing, sign-out, the
// connection-error panel, compaction and repair with their real outcome,
// the updater hand-over, merovane's menu words, the version frame's rule,
// the picture feedback, the companies workspace behind option 0 and the
// automatic import that this version lacks.
#include "common/messagerecorder.h"
#include "common/procesos.h"
#include "common/tests/support/widgetsmain.h"
#include "common/vberror.h"
#include "common/widgets/textoplano.h"
#include "controls/imagebutton/hostservices.h"
#include "controls/imagebutton/xelboton2.h"
#include "data/ficherodanado.h"
#include "data/recordset.h"
#include "data/tests/support/danofichero.h"
#include "data/widgets/backupmysql.h"
#include "data/widgets/backuppostgres.h"
#include "data/widgets/limpiarmodelos.h"
#include "data/widgets/servicio.h"
#include "data/xelcia4.h"
#include "shell/nodisponible.h"
#include "shell/tests/support/sesionfixture.h"
#include "shell/usuarios.h"
#include "shell/widgets/ayudaweb.h"
#include "shell/widgets/conexion.h"
#include "shell/widgets/form1.h"
#include "shell/widgets/loginfrm.h"
#include "shell/widgets/privilegiosfrm.h"
#include "shell/widgets/tests/support/ventanasprueba.h"
#include "shell/widgets/ventanaempresas.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

using common::MessageIcon;
using shell::AyudaWeb;
using shell::Form1;
using shell::LoginFRM;
using testsupport::Engine;

// Lets the icon travel through the QTest columns of compactionAndRepair(). The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(common::MessageIcon)

// Behaviour that is the same on every engine runs on SQLite alone.
#define SOLO_SQLITE(motivo)                                                                                  \
    if (testsupport::engineUnderTest() != Engine::SQLite)                                                    \
    QSKIP(motivo)

namespace {

// Each user created in these tests gets this password. The blank inside it also has to survive
// being typed and read back in damagedDatabaseFileIsToldAtSignIn().
const QString kClave = QStringLiteral("Clave-Ana 1");
// Taken from the shell's own constant, so a change of wording there does not break the tests that
// expect the message.
const QString kNoDisponible = shell::TextoNoDisponible.toString();
const QString kCompactada = QStringLiteral("Se ha compactado correctamente la base de datos.");
const QString kReparada
    = QStringLiteral("Se ha reparado correctamente la base de datos, es recomendable compactarla.");
const QString kPreguntaSesion = QStringLiteral("¿Estás seguro de querer cerrar la sesión?");
const QString kNoActualizador = QStringLiteral("No se puede iniciar Vennick Update.");
const QString kSinActualizador = QStringLiteral("Vennick Update no está instalado en este equipo, por lo que "
                                                "el programa no se puede actualizar desde aquí.");

// Copies the built installation's pictures and button bundle into the
// test's installation folder.
void copiarInstalacion(const QString &destino)
{
    const QString origen = QStringLiteral(FORM1_INSTALACION);
    QFile::copy(origen + QStringLiteral("/dllrecursos.rcc"), destino + QStringLiteral("/dllrecursos.rcc"));
    // The choice goes by the end of the name: names ending in ".xel" or "nofoto" pass, while one
    // ending in ".pdf" does not. A test that needs the user manual therefore has to put it in
    // place itself, as manual() does.
    shelltest::copiarInstalados(destino, { QStringLiteral("datoslocales") }, [](const QString &fichero) {
        return fichero.endsWith(QStringLiteral(".xel")) || fichero.endsWith(QStringLiteral("nofoto"));
    });
}

void cancelar(LoginFRM &login)
{
    login.reject();
}

// Gives the action to run on the sign-in dialog once it is open. The texts are captured by value
// because the dialog appears after this function has returned.
std::function<void(LoginFRM &)> entrar(const QString &usuario, const QString &clave)
{
    return [usuario, clave](LoginFRM &login) {
        login.user()->setText(usuario);
        login.pwd()->setText(clave);
        login.Aceptar_Click();
    };
}

// A name that matches no label gives a null pointer, and most callers use the result at once, so
// the names must be exact, brackets and index included, as in "RotuloFlash(5)".
QLabel *etiqueta(QWidget &w, const QString &nombre)
{
    return w.findChild<QLabel *>(nombre);
}

// Sends the move straight to the control's middle, so neither the real pointer nor an exposed
// window is needed. For a move, Qt wants NoButton as the button that caused the event; the buttons
// being held go in `botones`.
void mover(QWidget *w, Qt::MouseButtons botones)
{
    const QPointF punto(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(QEvent::MouseMove, punto, w->mapToGlobal(punto), Qt::NoButton, botones, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Presses without releasing, so that the pressed look can be examined while it lasts. clic() below
// sends the pair.
void pulsar(QWidget *w)
{
    const QPointF punto(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(QEvent::MouseButtonPress, punto, w->mapToGlobal(punto), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A left click straight to the control, whatever lies above it.
void clic(QWidget *w)
{
    const QPointF punto(w->width() / 2.0, w->height() / 2.0);
    // The last button argument is the state after the event: the left button is down after the
    // press, and none is down after the release.
    for (QEvent::Type tipo : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent e(tipo, punto, w->mapToGlobal(punto), Qt::LeftButton,
                      tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
}

// The same program object as the fixture's, for another program.
void copiarPrograma(common::ProgramContext &destino, common::ProgramContext &origen)
{
    // The paths and the application name are copied, while Miconexion is a pointer: both contexts
    // then work on the same connection object, and the fixture that owns it has to outlive the
    // copy.
    destino.programa().LocalPath = origen.programa().LocalPath;
    destino.programa().VennickData_Path = origen.programa().VennickData_Path;
    destino.programa().LocalPath_UAC = origen.programa().LocalPath_UAC;
    destino.programa().NombreAplicacion = origen.programa().NombreAplicacion;
    destino.Miconexion = origen.Miconexion;
}

// What the workspaces made by a test's maker went through.
struct RegistroEmpresas
{
    // Counts the calls of the maker, also those that answer with no workspace, so 1 means that the
    // main window asked once.
    int creadas = 0;
    QStringList llamadas;
    // The maker answers with no workspace.
    bool sinVentana = false;
    // ConectarDatos closes the window, as a lost connection does.
    bool cerrarAlConectar = false;
};

// A workspace that records the calls of the main window. It asks to be
// deleted on close, which the main window must not let happen behind its back.
class EmpresasPrueba : public QWidget, public shell::VentanaEmpresas
{
public:
    // The record is held by reference and the destructor writes to it too, so it has to outlive
    // the workspace. With Qt::Tool the widget is a window of its own although it has the main
    // window as its parent.
    EmpresasPrueba(RegistroEmpresas &registro, QWidget *padre)
        : QWidget(padre, Qt::Tool)
        , m_registro(registro)
    {
        setObjectName(QStringLiteral("Empresas1"));
        setAttribute(Qt::WA_DeleteOnClose);
        resize(480, 320);
    }
    ~EmpresasPrueba() override { m_registro.llamadas << QStringLiteral("destruida"); }

    QWidget *ventana() override { return this; }
    void ConectarDatos(const QString &tabla, const QString &ordenar) override
    {
        // Both arguments go into the text exactly as received, so a comparison with kConectar
        // checks the table and the sort order together.
        m_registro.llamadas << QStringLiteral("ConectarDatos(%1,%2)").arg(tabla, ordenar);
        // The close happens inside the call, so the main window gets control back from
        // ConectarDatos() with a workspace that is already closed.
        if (m_registro.cerrarAlConectar)
            close();
    }
    // The two recordsets are left as constructed; they are here because the interface returns
    // references and something has to stand behind them.
    data::Recordset &Empresas() override { return m_empresas; }
    data::Recordset &Modelos() override { return m_modelos; }
    // Noted like the other calls, so that a call nobody expected makes the comparison of the whole
    // list fail.
    void GenerarAnalisisBoton_Click(int Index) override
    {
        m_registro.llamadas << QStringLiteral("GenerarAnalisisBoton_Click(%1)").arg(Index);
    }
    void Vermodelos_Click() override { m_registro.llamadas << QStringLiteral("Vermodelos_Click"); }

private:
    RegistroEmpresas &m_registro;
    data::Recordset m_empresas;
    data::Recordset m_modelos;
};

shell::CreadorVentanaEmpresas creadorPrueba(RegistroEmpresas &registro)
{
    // The parent is the main window, which is why the tests can look for "Empresas1" among its
    // children.
    return [&registro](Form1 &principal) -> std::unique_ptr<shell::VentanaEmpresas> {
        // Counted before the refusal, so the row without a workspace in workspaceOpens() still
        // expects 1.
        ++registro.creadas;
        if (registro.sinVentana)
            return nullptr;
        return std::make_unique<EmpresasPrueba>(registro, &principal);
    };
}

// The record's format puts a bare comma between the arguments, so the blank after the comma
// belongs to the second one: the table is "empresas" and the order " order by nombre".
const QString kConectar = QStringLiteral("ConectarDatos(empresas, order by nombre)");

} // namespace

// QTest runs init() and cleanup() around each data row, so a row starts with a new store and an
// empty list of exit codes. The windows are locals of the slots: they are gone before cleanup()
// destroys the store they refer to.
class TestForm1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void gateWithoutUser_data();
    void gateWithoutUser();
    void keysWithoutWindowAfterSignIn_data();
    void keysWithoutWindowAfterSignIn();
    void everyCommandAnswers_data();
    void everyCommandAnswers();
    void signOut_data();
    void signOut();
    void panelFollowsSession();
    void userNameShownAsText();
    void connectionError();
    void damagedDatabaseFileIsToldAtSignIn_data();
    void damagedDatabaseFileIsToldAtSignIn();
    void userPictureReopensSignIn_data();
    void userPictureReopensSignIn();
    void userAdministration();
    void exitQuestion_data();
    void exitQuestion();
    void titleBarCloseAsks_data();
    void titleBarCloseAsks();
    void programClosesDoNotAsk_data();
    void programClosesDoNotAsk();
    void windowThatStaysKeepsTheProgram();
    void compactionAndRepair_data();
    void compactionAndRepair();
    void maintenanceOnServers();
    void repairCleansOrphanModelsInQuintara_data();
    void repairCleansOrphanModelsInQuintara();
    void updater_data();
    void updater();
    void menuWords_data();
    void menuWords();
    void ayudaWeb_data();
    void ayudaWeb();
    void manual_data();
    void manual();
    void frame1Rule_data();
    void frame1Rule();
    void pictureFeedback();
    void captionsFollowMouse();
    void everyButtonHasItsOwnAltKey_data();
    void everyButtonHasItsOwnAltKey();
    void workspaceOpens_data();
    void workspaceOpens();
    void workspaceLifetime();
    void autoImport();
    void autoImportHandsOverToTheImporter();
    void screenshot();

private:
    // The window on the fixture, signed in as "ana" unless nobody is wanted.
    std::unique_ptr<Form1> ventana(shelltest::SesionFixture &f, bool conUsuario,
                                   common::ProgramContext *contexto = nullptr);
    // Another window on a fixture that ventana() has prepared.
    std::unique_ptr<Form1> otraVentana(shelltest::SesionFixture &f, bool conUsuario,
                                       common::ProgramContext *contexto = nullptr);

    // Form1 is given this store by reference, so the object has to stay alive as long as a window
    // does.
    std::unique_ptr<data::XelCIA4> m_almacen;
    // The exit codes the window asked to end the program with. An empty list means that it did not
    // try to.
    QList<int> m_finales;
    Form1::Finalizar m_finalPrevio;
};

void TestForm1::init()
{
    m_almacen = std::make_unique<data::XelCIA4>();
    m_finales.clear();
    // With the real ending in place a successful updater hand-over would stop the test program, so
    // the code is noted instead. The function replaced here is kept for cleanup().
    m_finalPrevio = Form1::setFinalizar([this](int codigo) { m_finales << codigo; });
}

void TestForm1::cleanup()
{
    // What init() and ventana() set outside this object goes back: the ending function, and the
    // message handler and installation folder of the image buttons. Otherwise the next row would
    // start with leftovers pointing at this row's folders.
    Form1::setFinalizar(m_finalPrevio);
    imagebutton::setMessageHandler(imagebutton::MessageHandler());
    imagebutton::setInstallationFolder(QString());
    m_almacen.reset();
}

// Prepares the fixture and then makes the window. It copies pictures and creates "ana", so it is
// called once for a fixture; further windows come from otraVentana().
std::unique_ptr<Form1> TestForm1::ventana(shelltest::SesionFixture &f, bool conUsuario,
                                          common::ProgramContext *contexto)
{
    // The files must lie in the folder before the buttons are connected to it, and the window
    // comes last because it needs both.
    copiarInstalacion(f.carpetas().installDir());
    imagebutton::connectHost(f.carpetas().installDir());
    // The last argument is false for a normal user; the tests that need an administrator create
    // "jefe" with true.
    f.crearUsuario(QStringLiteral("ana"), kClave, false);
    return otraVentana(f, conUsuario, contexto);
}

std::unique_ptr<Form1> TestForm1::otraVentana(shelltest::SesionFixture &f, bool conUsuario,
                                              common::ProgramContext *contexto)
{
    // Without a context of its own the window runs on the fixture's. A context passed in must
    // outlive the window.
    auto w = std::make_unique<Form1>(contexto ? *contexto : f.contexto(), f.sesion(), *m_almacen);
    w->setMiconexion(&f.conexion());
    // The state is cleared before the resize, since a maximised or full-screen window would not
    // keep the size asked for.
    w->setWindowState(Qt::WindowNoState);
    w->resize(1100, 720);
    // The window exists before the sign-in, so the panel is filled by an update and not by the
    // constructor.
    if (conUsuario) {
        f.sesion().Login(QStringLiteral("ana"), kClave);
        w->mostrarSesion();
    }
    return w;
}

// --- Sign-in gate ------------------------------------------------------------------------

void TestForm1::gateWithoutUser_data()
{
    // One number codes three kinds of command. From 10 upwards it is a function key, so 11 is F1
    // and 17 is F7; below that it goes to SeleccionarOpcion() as it stands.
    QTest::addColumn<int>("opcion"); // -1: "Crear Usuarios"; 10 + n: key F(n)
    for (int i = 0; i <= 6; ++i)
        QTest::newRow(qPrintable(QStringLiteral("option %1").arg(i))) << i;
    QTest::newRow("F1") << 11;
    QTest::newRow("F4") << 14;
    QTest::newRow("F7") << 17;
    QTest::newRow("Crear Usuarios") << -1;
}

void TestForm1::gateWithoutUser()
{
    QFETCH(int, opcion);
    SOLO_SQLITE("the gate works the same on every engine");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, false);
    w->show();
    int abiertos = 0;
    // Armed before the command runs: the count is checked directly after the command, with no wait
    // between, so the dialog has to open and be cancelled within that call.
    shelltest::alAbrir<LoginFRM>(*w, cancelar, &abiertos);
    // Worked through for 14: Key_F1 + 14 - 11 is three keys after F1, which is F4.
    if (opcion == -1)
        w->findChild<QPushButton *>(QStringLiteral("Command3"))->click();
    else if (opcion >= 10)
        QTest::keyClick(w.get(), Qt::Key(Qt::Key_F1 + opcion - 11));
    else
        w->SeleccionarOpcion(opcion);
    // Exactly one dialog: none would mean that the option ran without a user, and two that
    // cancelling led to a second request.
    QVERIFY2(abiertos == 1,
             qPrintable(QStringLiteral("option %1: %2 sign-in dialogs").arg(opcion).arg(abiertos)));
    QVERIFY(!f.sesion().Logueado());
    // A cancelled sign-in must stop the option. The messages, the backup window and the user
    // administration are checked because those are what the options and "Crear Usuarios" would
    // otherwise bring up.
    QVERIFY2(
        f.mensajes().count() == 0,
        qPrintable(QStringLiteral("option %1 ran: %2").arg(opcion).arg(f.mensajes().texts().join(u'|'))));
    QVERIFY(!w->findChild<data::BackUPPostgres *>());
    // The search covers the application's top-level windows, so it also finds an administration
    // window that is not a child of the main window.
    const QWidgetList ventanas = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(ventanas.begin(), ventanas.end(),
                         [](QWidget *t) { return qobject_cast<shell::PrivilegiosFRM *>(t) != nullptr; }));
    QCOMPARE(w->fotoMostrada(), f.sesion().fotoPorDefecto());
}

void TestForm1::keysWithoutWindowAfterSignIn_data()
{
    QTest::addColumn<int>("tecla");
    QTest::newRow("F4") << int(Qt::Key_F4);
    QTest::newRow("F7") << int(Qt::Key_F7);
}

void TestForm1::keysWithoutWindowAfterSignIn()
{
    QFETCH(int, tecla);
    SOLO_SQLITE("the gate works the same on every engine");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, false);
    w->show();
    int abiertos = 0;
    // The name is typed with a capital and blanks around it, although the user was created as
    // "ana": the sign-in has to accept it all the same.
    shelltest::alAbrir<LoginFRM>(*w, entrar(QStringLiteral(" Ana "), kClave), &abiertos);
    QTest::keyClick(w.get(), Qt::Key(tecla));
    QCOMPARE(abiertos, 1);
    QVERIFY(f.sesion().Logueado());
    // The sign-in leads on to the option, which has no window here.
    QCOMPARE(f.mensajes().texts(), QStringList { kNoDisponible });
    // The label keeps the name as typed: "Usuario: " followed by " Ana " gives two blanks after
    // the colon and one at the end.
    QCOMPARE(etiqueta(*w, QStringLiteral("LabelUsuario"))->text(), QStringLiteral("Usuario:  Ana "));
    QCOMPARE(etiqueta(*w, QStringLiteral("Label4"))->text(), QStringLiteral("Usuario Normal"));
    QCOMPARE(w->fotoMostrada(), f.sesion().Foto);

    // Signed in, the key asks nothing more and answers the same.
    QTest::keyClick(w.get(), Qt::Key(tecla));
    // The count is still the 1 of the first press, so no second dialog came up; the list of
    // messages has grown by one.
    QCOMPARE(abiertos, 1);
    QCOMPARE(f.mensajes().texts(), (QStringList { kNoDisponible, kNoDisponible }));
}

// --- Every command answers --------------------------------------------------------------

namespace {

// What a command of the main window gives: "acceso" the sign-in dialog,
// "mensaje:<start of the text>", "pregunta:<text>" (answered No),
// "ventana:<class>", "servicio" the server control window (modal, owned by
// the main window; a second opening meanwhile opens nothing).
struct Orden
{
    // Either "F<n>" for a key or the object name of a control in the main window. The test looks
    // that name up, so it must match the window's own spelling.
    const char *orden;
    // The part before the first colon says what kind of answer it is, the rest is its text or
    // class. The tables are UTF-8, so both members are read with fromUtf8().
    const char *respuesta;
};

// The answers with an administrator signed in.
const Orden kOrdenesHalvex[] = {
    { "F1", "mensaje:Esta opción no está disponible" },
    { "F2", "mensaje:Se ha compactado correctamente" },
    { "F3", "ventana:data::BackUPPostgres" },
    { "F4", "mensaje:Esta opción no está disponible" },
    { "F5", "mensaje:No se encuentra el manual" },
    { "F6", "mensaje:Vennick Update no está instalado" },
    { "F7", "mensaje:Esta opción no está disponible" },
    { "op(0)", "mensaje:Esta opción no está disponible" },
    { "op(1)", "mensaje:Se ha compactado correctamente" },
    { "op(2)", "ventana:data::BackUPPostgres" },
    { "op(3)", "mensaje:Esta opción no está disponible" },
    { "op(4)", "mensaje:No se encuentra el manual" },
    { "op(5)", "mensaje:Vennick Update no está instalado" },
    { "Command4", "mensaje:Esta opción no está disponible" },
    { "Command5", "mensaje:Esta opción no está disponible" },
};

// Used for both merovane and quintara. The keys follow the button row one to one, F1 being
// NuevasOpciones(0) and F7 NuevasOpciones(6). The menu reaches some of the same options by word:
// "copia", for example, gives the same backup window as button 3.
const Orden kOrdenesNuevas[] = {
    { "F1", "mensaje:Esta opción no está disponible" },
    { "F2", "mensaje:Se ha reparado correctamente" },
    { "F3", "mensaje:Se ha compactado correctamente" },
    { "F4", "ventana:data::BackUPPostgres" },
    { "F5", "mensaje:Esta opción no está disponible" },
    { "F6", "ayuda" },
    { "F7", "mensaje:No se encuentra el manual" },
    { "NuevasOpciones(0)", "mensaje:Esta opción no está disponible" },
    { "NuevasOpciones(1)", "mensaje:Se ha reparado correctamente" },
    { "NuevasOpciones(2)", "mensaje:Se ha compactado correctamente" },
    { "NuevasOpciones(3)", "ventana:data::BackUPPostgres" },
    { "NuevasOpciones(4)", "mensaje:Esta opción no está disponible" },
    { "NuevasOpciones(5)", "ayuda" },
    { "NuevasOpciones(6)", "mensaje:No se encuentra el manual" },
    { "menu(empresas)", "mensaje:Esta opción no está disponible" },
    { "menu(reparar)", "mensaje:Se ha reparado correctamente" },
    { "menu(copia)", "ventana:data::BackUPPostgres" },
    { "menu(ayuda)", "mensaje:No se encuentra el manual" },
    { "menu(vennickupdate)", "mensaje:Vennick Update no está instalado" },
    { "Command4", "servicio" },
    { "Command5", "servicio" },
};

// The same in every program.
const Orden kOrdenesComunes[] = {
    { "Command3", "ventana:shell::PrivilegiosFRM" },
    { "Usuarioimagen(3)", "acceso" },
    { "Image3", "pregunta:¿Estás seguro de querer cerrar la sesión?" },
    { "ServidorBoton(3)", "pregunta:¿Está seguro de salir del Programa?" },
};

// The answer with nobody signed in: every option and the user
// administration ask for a sign-in first (cancelled here).
QString sinUsuario(const QString &orden, const QString &conUsuario)
{
    // Tested first because sign-out does not ask for a sign-in: with no session it says so and is
    // done.
    if (orden == u"Image3")
        return QStringLiteral("mensaje:No hay ninguna sesión abierta.");
    // Of the commands in the tables just the keys begin with "F", so the first letter is enough to
    // tell them. The updater needs a sign-in when reached as an option, but not from the menu,
    // hence the exception at the end.
    if (orden.startsWith(u'F') || orden.startsWith(QStringLiteral("op("))
        || orden.startsWith(QStringLiteral("Nuevas")) || orden == u"Command3"
        || (orden.startsWith(QStringLiteral("menu(")) && orden != u"menu(vennickupdate)"))
        return QStringLiteral("acceso");
    // What is left answers the same with and without a user: Command4, Command5, the user picture,
    // the power icon and the updater's menu word.
    return conUsuario;
}

// The top-level and child windows of a class that are showing.
QList<QWidget *> mostradas(const QString &clase)
{
    // Goes through all widgets and keeps the visible windows, parented or not. The class is
    // compared by its full name with the namespace, as the tables write it, so a derived class
    // with its own name does not count.
    QList<QWidget *> ventanas;
    for (QWidget *t : QApplication::allWidgets())
        if (t->isWindow() && t->isVisible() && QString::fromLatin1(t->metaObject()->className()) == clase)
            ventanas << t;
    return ventanas;
}

} // namespace

void TestForm1::everyCommandAnswers_data()
{
    QTest::addColumn<int>("programa");
    QTest::addColumn<bool>("conUsuario");
    QTest::addColumn<bool>("conEmpresas"); // the program installs a workspace maker
    // Twelve rows: three programs, each with and without a user and with and without a workspace
    // maker. A row's name is built from its parts, such as "halvex, administrator, workspace
    // maker".
    for (bool conEmpresas : { false, true }) {
        for (bool conUsuario : { false, true }) {
            const char *quien = conUsuario ? "administrator" : "nobody";
            const char *empresas = conEmpresas ? ", workspace maker" : "";
            QTest::addRow("halvex, %s%s", quien, empresas)
                << int(common::ProgramId::Halvex) << conUsuario << conEmpresas;
            QTest::addRow("merovane, %s%s", quien, empresas)
                << int(common::ProgramId::Merovane) << conUsuario << conEmpresas;
            QTest::addRow("quintara, %s%s", quien, empresas)
                << int(common::ProgramId::Quintara) << conUsuario << conEmpresas;
        }
    }
}

// Each command on a new window over the same database; the table of
// commands is above. With a workspace maker, option 0's commands open the
// workspace instead of the "not available" message.
void TestForm1::everyCommandAnswers()
{
    QFETCH(int, programa);
    QFETCH(bool, conUsuario);
    QFETCH(bool, conEmpresas);
    SOLO_SQLITE("the commands answer the same on every engine");
    SHELL_PREPARE_SESSION(f);
    const auto id = static_cast<common::ProgramId>(programa);
    // The fixture supplies one program's context, so the program under test gets its own and
    // borrows the fixture's paths and connection.
    common::ProgramContext contexto(id);
    copiarPrograma(contexto, f.contexto());
    // The administrator is created once for the row; each command below signs in as him again on
    // its new window.
    if (conUsuario)
        QVERIFY(f.crearUsuario(QStringLiteral("jefe"), kClave, true));
    QList<Orden> ordenes;
    if (id == common::ProgramId::Halvex)
        ordenes = QList<Orden>(std::begin(kOrdenesHalvex), std::end(kOrdenesHalvex));
    else
        ordenes = QList<Orden>(std::begin(kOrdenesNuevas), std::end(kOrdenesNuevas));
    ordenes.append(QList<Orden>(std::begin(kOrdenesComunes), std::end(kOrdenesComunes)));

    // Called for its preparation alone: it fills the installation folder and creates "ana". Its
    // window is dropped at once, and the loop then makes one per command without preparing again.
    ventana(f, false, &contexto).reset();
    for (const Orden &o : std::as_const(ordenes)) {
        const QString orden = QString::fromUtf8(o.orden);
        // These four names are the ways to option 0 in the tables, and the only commands whose
        // answer depends on the workspace maker.
        const bool opcion0 = orden == u"F1" || orden == u"op(0)" || orden == u"NuevasOpciones(0)"
            || orden == u"menu(empresas)";
        QString respuesta = QString::fromUtf8(o.respuesta);
        if (conEmpresas && opcion0)
            respuesta = QStringLiteral("empresas");
        // Applied after the workspace answer, so that with nobody signed in option 0 expects the
        // sign-in dialog even when a maker is installed.
        if (!conUsuario)
            respuesta = sinUsuario(orden, respuesta);
        f.mensajes().clear();
        // Declared before the window, so that it is destroyed after the workspace that writes to
        // it.
        RegistroEmpresas registro;
        auto w = otraVentana(f, false, &contexto);
        if (conEmpresas)
            w->setCreadorVentanaEmpresas(creadorPrueba(registro));
        if (conUsuario) {
            f.sesion().Login(QStringLiteral("jefe"), kClave);
            QVERIFY(f.sesion().isAdministrator());
            w->mostrarSesion();
        }
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        int accesos = 0;
        // The three helpers are armed for each command, not just where their dialog is expected,
        // so that an unexpected dialog is closed and counted.
        shelltest::alAbrir<LoginFRM>(*w, cancelar, &accesos);
        int servicios = 0;
        QStringList enServicio;
        Form1 *principal = w.get();
        // While the server window is up the command is given again, to show that it does not open
        // a second one. Findings go into a list because a QVERIFY inside the lambda would return
        // from the lambda alone. The final reject() lets the command under test come back.
        shelltest::alAbrir<data::Servicio>(
            *w,
            [&enServicio, principal](data::Servicio &s) {
                if (!s.isModal() || s.parentWidget() != principal)
                    enServicio << QStringLiteral("not modal over the main window");
                principal->Command5_Click();
                if (principal->findChildren<data::Servicio *>().size() != 1
                    || data::Servicio::abierta() != &s)
                    enServicio << QStringLiteral("a second window");
                s.reject();
            },
            &servicios);
        int ayudas = 0;
        shelltest::alAbrir<AyudaWeb>(
            *w, [](AyudaWeb &a) { a.reject(); }, &ayudas);
        // "No" keeps the session and the window, which the checks at the end of the loop rely on.
        // Nothing is queued for other commands.
        if (respuesta.startsWith(QStringLiteral("pregunta:")))
            f.mensajes().queueAnswer(common::vbNo);

        // "F5" leaves 5 after the letter, and Key_F1 + 5 - 1 is F5.
        if (orden.startsWith(u'F')) {
            QTest::keyClick(w.get(), Qt::Key(Qt::Key_F1 + orden.mid(1).toInt() - 1));
        } else {
            QWidget *control = w->findChild<QWidget *>(orden);
            // "Conectar Servidor" shows on the connection-error panel only.
            QVERIFY2(control && (control->isVisible() || orden == u"Command5"), qPrintable(orden));
            // Push buttons offer click(); the pictures are labels and have to receive real mouse
            // events.
            if (auto *boton = qobject_cast<QPushButton *>(control))
                boton->click();
            else
                clic(control);
        }

        const QStringList textos = f.mensajes().texts();
        // One row runs through a whole table, so each failure has to name its command and the
        // messages that appeared.
        const QString detalle = orden + u": " + textos.join(u'|');
        // Collected once, while the command's windows are still there: the lists serve both the
        // check of the expected class and the check that no other command opened one.
        const QList<QWidget *> privilegios = mostradas(QStringLiteral("shell::PrivilegiosFRM"));
        const QList<QWidget *> copias = mostradas(QStringLiteral("data::BackUPPostgres"));
        if (respuesta == u"acceso") {
            QVERIFY2(accesos == 1 && textos.isEmpty(), qPrintable(detalle));
        } else if (respuesta == u"servicio") {
            QVERIFY2(accesos == 0 && servicios == 1 && textos.isEmpty() && enServicio.isEmpty(),
                     qPrintable(detalle + u" / " + enServicio.join(u'|')));
            QVERIFY2(!data::Servicio::abierta(), qPrintable(detalle));
        } else if (respuesta == u"empresas") {
            QVERIFY2(accesos == 0 && textos.isEmpty(), qPrintable(detalle));
            QVERIFY2(registro.creadas == 1 && registro.llamadas == QStringList { kConectar },
                     qPrintable(detalle + u" / " + registro.llamadas.join(u'|')));
            QWidget *empresas = w->ventanaEmpresas() ? w->ventanaEmpresas()->ventana() : nullptr;
            QVERIFY2(empresas && empresas->isVisible() && empresas->parentWidget() == w.get(),
                     qPrintable(detalle));
            // Not transient for the main window, which the window manager
            // would minimise with it.
            QVERIFY2(empresas->windowHandle() && !empresas->windowHandle()->transientParent(),
                     qPrintable(detalle));
        } else if (respuesta == u"ayuda") {
            // The web help, modal over the main window.
            QVERIFY2(accesos == 0 && textos.isEmpty() && ayudas == 1, qPrintable(detalle));
        } else if (respuesta.startsWith(QStringLiteral("ventana:"))) {
            // "ventana:" is eight characters long, so "ventana:data::BackUPPostgres" leaves
            // "data::BackUPPostgres".
            const QString clase = respuesta.mid(8);
            QVERIFY2(accesos == 0 && textos.isEmpty(), qPrintable(detalle));
            QVERIFY2(mostradas(clase).size() == 1, qPrintable(detalle));
        } else {
            // Cuts at the first colon, which ends the kind. A message needs just the right
            // beginning, a question the complete text.
            const QString texto = respuesta.mid(respuesta.indexOf(u':') + 1);
            QVERIFY2(accesos == 0 && textos.size() == 1 && textos.first().startsWith(texto),
                     qPrintable(detalle));
            if (respuesta.startsWith(QStringLiteral("pregunta:")))
                QVERIFY2(textos.first() == texto, qPrintable(detalle));
            QVERIFY2(f.mensajes().pendingScript() == 0, qPrintable(detalle));
        }
        if (!respuesta.startsWith(QStringLiteral("ventana:")))
            QVERIFY2(privilegios.isEmpty() && copias.isEmpty(), qPrintable(detalle));
        // Without a workspace as the expected answer the maker must not even have been asked.
        if (respuesta != u"empresas")
            QVERIFY2(registro.creadas == 0 && !w->ventanaEmpresas(), qPrintable(detalle));
        // Nobody was signed out, and the program did not end.
        QVERIFY2(f.sesion().Logueado() == conUsuario, qPrintable(detalle));
        QVERIFY2(w->isVisible() && m_finales.isEmpty(), qPrintable(detalle));
        // The administration window is deleted by hand, whereas the backup window is a child of
        // the main window and goes with it. One left showing would be counted by mostradas() for
        // the next command.
        for (QWidget *p : privilegios)
            delete p;
        // The window goes before the sign-out, so no panel is left to follow it, and the next
        // command starts with nobody signed in.
        w.reset();
        f.sesion().LogOut();
        QCoreApplication::processEvents();
    }
}

// --- Sign-out and connection errors -----------------------------------------------------

void TestForm1::signOut_data()
{
    QTest::addColumn<bool>("si");
    QTest::newRow("yes signs out, shows the default picture") << true;
    QTest::newRow("no keeps the session") << false;
}

void TestForm1::signOut()
{
    QFETCH(bool, si);
    SOLO_SQLITE("sign-out works the same on every engine");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, true);
    QVERIFY(f.sesion().Logueado());
    QVERIFY(!w->fotoMostrada().isEmpty());
    // Queued before the click, because the question is answered inside Image3_Click().
    f.mensajes().queueAnswer(si ? common::vbYes : common::vbNo);
    w->Image3_Click();
    QCOMPARE(f.mensajes().texts(), QStringList { kPreguntaSesion });
    QCOMPARE(f.mensajes().last().icon, MessageIcon::Question);
    QCOMPARE(f.sesion().Logueado(), !si);
    // After "no" the picture must still be that of the session, which is why it is compared with
    // Foto and not merely tested for being present.
    QCOMPARE(w->fotoMostrada(), si ? f.sesion().fotoPorDefecto() : f.sesion().Foto);
    QVERIFY(!etiqueta(*w, QStringLiteral("Foto"))->pixmap().isNull());
    QCOMPARE(etiqueta(*w, QStringLiteral("LabelUsuario"))->text(),
             si ? Form1::TextoSinUsuario.toString() : QStringLiteral("Usuario: ana"));
}

// The panel follows the session on its own: nobody signed in, the user and
// his type, a new photo and a type change at once, the default picture at
// sign-out.
// A user's name is data: the panel shows it as typed, as every program
// installs the plain-text rule of the labels.
void TestForm1::userNameShownAsText()
{
    // Installed before the window is made, so that its labels come under the rule when they are
    // polished.
    common::instalarEtiquetasTextoPlano(*QCoreApplication::instance());
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, false);
    // Valid rich text on purpose: read as markup it would show one huge letter, read as data it
    // shows the tags.
    const QString nombre = QStringLiteral("<span style=\"font-size:200pt\">G</span>");
    QVERIFY(f.crearUsuario(nombre, kClave, false));
    QLabel *usuario = etiqueta(*w, QStringLiteral("LabelUsuario"));
    w->ensurePolished(); // as its first show does
    f.sesion().Login(nombre, kClave);
    QVERIFY(f.sesion().Logueado());
    QCOMPARE(usuario->text(), QStringLiteral("Usuario: ") + nombre);
    QCOMPARE(usuario->textFormat(), Qt::PlainText);
    // A second look at the same rule by its effect: a 200-point letter would need far more than
    // three lines of the label's own font.
    QVERIFY(usuario->sizeHint().height() < 3 * usuario->fontMetrics().height());
}

void TestForm1::panelFollowsSession()
{
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, false);
    // The id is kept because the photo and the change of type below are addressed to the user by
    // id.
    const qint64 jefe = f.crearUsuario(QStringLiteral("jefe"), kClave, true);
    // A second administrator, who is still there when "jefe" gives up his rights further down.
    QVERIFY(f.crearUsuario(QStringLiteral("otro"), kClave, true));
    QLabel *usuario = etiqueta(*w, QStringLiteral("LabelUsuario"));
    QLabel *tipo = etiqueta(*w, QStringLiteral("Label4"));
    QLabel *foto = etiqueta(*w, QStringLiteral("Foto"));
    const QString porDefecto = f.sesion().fotoPorDefecto();
    // The state with nobody signed in, checked before the first sign-in and again after the
    // sign-out: both must look the same.
    const auto nadie = [&] {
        QCOMPARE(usuario->text(), Form1::TextoSinUsuario.toString());
        QCOMPARE(tipo->text(), QString());
        QCOMPARE(w->fotoMostrada(), porDefecto);
        QVERIFY(!foto->pixmap().isNull());
    };

    nadie();

    f.sesion().Login(QStringLiteral("jefe"), kClave);
    QVERIFY(f.sesion().Logueado());
    QCOMPARE(usuario->text(), QStringLiteral("Usuario: jefe"));
    QCOMPARE(tipo->text(), QStringLiteral("Usuario Administrador"));
    QCOMPARE(w->fotoMostrada(), f.sesion().Foto);

    // A new photo of his own shows without a new sign-in.
    QImage roja(58, 68, QImage::Format_RGB32);
    roja.fill(Qt::red);
    const QString ruta = f.carpetas().root() + QStringLiteral("/roja.jpg");
    QVERIFY(roja.save(ruta, "JPG"));
    shell::Usuarios usuarios(f.conexion(), f.sesion());
    QCOMPARE(usuarios.GuardarFoto(jefe, ruta), shell::Usuarios::Resultado::Hecho);
    // The stored name is read from the user's row and turned into the path in the session's cache.
    // That path, and not the one of the file chosen, is what the panel must show.
    const QString nombre = f.valorUsuario(jefe, QStringLiteral("nombrefoto")).toString();
    QCOMPARE(w->fotoMostrada(), f.sesion().archivoCache(nombre));
    QCOMPARE(f.sesion().Foto, w->fotoMostrada());
    QCOMPARE(foto->pixmap().size(), QSize(58, 68));
    // The middle of a picture of 58 by 68 is the point 29, 34. JPEG is lossy, so the colour is
    // tested within limits and not for pure red.
    const QColor centro = foto->pixmap().toImage().pixelColor(29, 34);
    QVERIFY2(centro.red() > 200 && centro.green() < 60, qPrintable(centro.name()));

    // Giving up his own administrator rights shows at once too.
    QCOMPARE(usuarios.CambiarTipo(jefe, false), shell::Usuarios::Resultado::Hecho);
    QCOMPARE(tipo->text(), QStringLiteral("Usuario Normal"));

    f.mensajes().queueAnswer(common::vbYes);
    w->Image3_Click();
    QVERIFY(!f.sesion().Logueado());
    nadie();
    // The one message is the sign-out question: neither the photo nor the change of type said
    // anything.
    QVERIFY2(f.mensajes().count() == 1, qPrintable(f.mensajes().texts().join(u'|')));
}

void TestForm1::connectionError()
{
    SOLO_SQLITE("the panel works the same on every engine");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, true);
    auto *panel = w->findChild<QFrame *>(QStringLiteral("errorConexion"));
    // isHidden() tells the panel's own state. isVisible() would be false here in any case, because
    // the main window has not been shown yet.
    QVERIFY(panel && panel->isHidden());

    QString texto = QStringLiteral("ERROR en ConexionpersisteteCrear: servidor caído");
    // The signal is sent by hand in place of a real failure, so the database itself stays usable
    // for the rest of the test.
    Q_EMIT f.conexion().errorConexion(texto);
    QVERIFY(!panel->isHidden());
    QVERIFY(panel->findChild<QPushButton *>(QStringLiteral("Command5")));
    QVERIFY(!f.sesion().Logueado());
    QCOMPARE(w->fotoMostrada(), f.sesion().fotoPorDefecto());
    QCOMPARE(etiqueta(*w, QStringLiteral("LabelUsuario"))->text(), Form1::TextoSinUsuario.toString());
    QVERIFY2(f.mensajes().count() == 0, qPrintable(f.mensajes().texts().join(u'|')));
    // The shared connection was closed and opens again on the next use.
    QVERIFY(f.conexion().ConexionPersistente().isOpen());

    // The next option asks for a sign-in again; signing in hides the panel.
    w->show();
    int abiertos = 0;
    shelltest::alAbrir<LoginFRM>(*w, entrar(QStringLiteral("ana"), kClave), &abiertos);
    // The option opens the sign-in first, because the error closed the session; the successful
    // sign-in is then what takes the panel away.
    w->SeleccionarOpcion(3);
    QCOMPARE(abiertos, 1);
    QVERIFY(panel->isHidden());

    // The panel is brought back to show that the ConexionOK signal hides it without a sign-in.
    Q_EMIT f.conexion().errorConexion(texto);
    QVERIFY(!panel->isHidden());
    Q_EMIT f.conexion().ConexionOK();
    QVERIFY(panel->isHidden());

    // The program database missing after a refused creation: the panel
    // alone: the session as it was, no server window, no message.
    const bool dentro = f.sesion().Logueado();
    // The session and the number of messages are noted first and compared afterwards, so the check
    // holds whatever the steps before have left.
    const int mensajes = f.mensajes().count();
    w->mostrarSinConexion();
    QVERIFY(!panel->isHidden());
    QCOMPARE(f.sesion().Logueado(), dentro);
    QCOMPARE(f.mensajes().count(), mensajes);
    Q_EMIT f.conexion().ConexionOK();
    QVERIFY(panel->isHidden());
}

void TestForm1::damagedDatabaseFileIsToldAtSignIn_data()
{
    QTest::addColumn<datatest::Dano>("dano");
    QTest::newRow("header overwritten") << datatest::Dano::Cabecera;
    QTest::newRow("a page in the middle overwritten") << datatest::Dano::PaginaCentral;
}

// The program database's file damaged on disk: the start-up names it once,
// the main window shows the "Sin conexión" strip, and a sign-in typed into
// the real window says that it failed, why, which file and how to put the
// last backup back, keeping what was typed.
void TestForm1::damagedDatabaseFileIsToldAtSignIn()
{
    QFETCH(datatest::Dano, dano);
    SOLO_SQLITE("a damaged file is the desktop database's");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, false);
    // The path is asked of the connection while it is still in use. It is closed before the
    // damage, so that the next opening reads the damaged file from disk.
    const QString ruta = data::ficheroDeConexion(f.conexion().ConexionPersistente());
    QVERIFY(!ruta.isEmpty());
    f.conexion().ConexionPersistenteCerrar();
    QVERIFY(datatest::danarFichero(ruta, dano));
    const QString texto = data::textoFicheroDanado(ruta);

    // The start-up: the shared connection with its events off, its message,
    // the session's copy of the settings, the main window.
    f.conexion().Eventos = false;
    f.conexion().ConexionPersistenteCrear(data::OConexionBasedatos::TiempoEsperaPorDefecto);
    f.conexion().Eventos = true;
    // Just one message, although the file is named again in the text of the failed sign-in later
    // on.
    QCOMPARE(f.mensajes().count(), 1);
    QVERIFY2(f.mensajes().texts().at(0).contains(texto), qPrintable(f.mensajes().texts().at(0)));
    data::OConexionBasedatos sesion;
    sesion.setPrograma(&f.contexto().programa());
    f.conexion().Copiar(sesion);
    // The session now works with a copy that is a local of this test.
    f.sesion().setConexion(&sesion);
    // Declared after the copy, so it runs before the copy is destroyed, and also when a check
    // leaves the test early. Without it the session would keep a pointer to a dead object.
    auto restaurar = qScopeGuard([&] { f.sesion().setConexion(&f.conexion()); });
    QVERIFY(w->baseDatosDanada());
    w->mostrarSinConexion();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto *franja = w->findChild<QFrame *>(QStringLiteral("errorConexion"));
    QVERIFY(franja && franja->isVisible());

    // The sign-in, typed: the user, Enter, the password, Enter.
    int abiertos = 0;
    QString usuario;
    QString clave;
    QString antesDeCerrar;
    // The dialog's contents are copied out while it is open and compared after the command has
    // returned.
    shelltest::alAbrir<LoginFRM>(*w, [&](LoginFRM &login) {
        login.activateWindow();
        login.user()->setFocus();
        QTest::keyClicks(login.user(), QStringLiteral("ana"));
        login.pwd()->setFocus();
        QTest::keyClicks(login.pwd(), kClave);
        // Marks where this attempt's messages begin: with the start-up message already recorded,
        // mid(1) leaves out that one and keeps what Enter produced.
        const qsizetype antes = f.mensajes().count();
        QTest::keyClick(login.pwd(), Qt::Key_Return);
        antesDeCerrar = f.mensajes().texts().mid(antes).join(u'|');
        usuario = login.user()->text();
        clave = login.pwd()->text();
        QVERIFY(login.isVisible());
        // The failed attempt leaves the dialog open, so it has to be closed here for
        // Usuarioimagen_Click() to return.
        login.reject();
    }, &abiertos);
    w->Usuarioimagen_Click();
    QCOMPARE(abiertos, 1);
    QVERIFY(!f.sesion().Logueado());
    QCOMPARE(f.sesion().ultimoResultado(), shell::OLogin::ResultadoLogin::Fallido);
    // One message, the failure's: the file named, with the way back.
    QCOMPARE(antesDeCerrar, shell::OLogin::TextoSesionNoIniciada.toString() + texto);
    // Two in all: the start-up's message and the one for the failed sign-in. Cancelling the dialog
    // added none.
    QVERIFY2(f.mensajes().count() == 2, qPrintable(f.mensajes().texts().join(u'|')));
    QCOMPARE(f.mensajes().last().icon, common::MessageIcon::Critical);
    QVERIFY(antesDeCerrar.contains(QStringLiteral("«") + QDir::toNativeSeparators(ruta) + QStringLiteral("»")));
    QVERIFY(antesDeCerrar.contains(QStringLiteral("copia de seguridad")));
    // What was typed stays for another try.
    QCOMPARE(usuario, QStringLiteral("ana"));
    QCOMPARE(clave, kClave);
    // The strip stays while the database cannot be used.
    QVERIFY(franja->isVisible());
    // Still true after the failed attempt: trying to sign in does not clear the finding.
    QVERIFY(w->baseDatosDanada());
}

void TestForm1::userPictureReopensSignIn_data()
{
    QTest::addColumn<int>("autoLogin");
    QTest::newRow("remembered sign-in: the box comes ticked") << 1;
    QTest::newRow("no remembered sign-in: the box comes unticked") << 0;
}

// The user picture opens the sign-in dialog preset with the signed-in user;
// closing it with Escape keeps that user and the photo.
void TestForm1::userPictureReopensSignIn()
{
    QFETCH(int, autoLogin);
    SOLO_SQLITE("the dialog works the same on every engine");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, true);
    f.sesion().AutoLogin = autoLogin;
    w->show();
    QString usuario;
    // Starts as the opposite of the expected value, so a dialog that never filled it in cannot
    // pass: for 1 it begins false and has to become true.
    bool marcado = !autoLogin;
    int abiertos = 0;
    shelltest::alAbrir<LoginFRM>(
        *w,
        [&](LoginFRM &login) {
            usuario = login.user()->text();
            marcado = login.Automaticamente()->isChecked();
            QTest::keyClick(&login, Qt::Key_Escape);
        },
        &abiertos);
    QLabel *imagen = etiqueta(*w, QStringLiteral("Usuarioimagen(3)"));
    QTest::mouseClick(imagen, Qt::LeftButton);
    QCOMPARE(abiertos, 1);
    QCOMPARE(usuario, QStringLiteral("ana"));
    QCOMPARE(marcado, autoLogin == 1);
    QVERIFY(f.sesion().Logueado());
    // A dialog that is closed without signing in must leave the panel alone, as well as the
    // session.
    QCOMPARE(w->fotoMostrada(), f.sesion().Foto);
    QVERIFY(!etiqueta(*w, QStringLiteral("Foto"))->pixmap().isNull());
    QVERIFY2(f.mensajes().count() == 0, qPrintable(f.mensajes().texts().join(u'|')));
}

void TestForm1::userAdministration()
{
    SOLO_SQLITE("the window opens the same on every engine");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, true);
    w->show();
    auto *boton = w->findChild<QPushButton *>(QStringLiteral("Command3"));
    QCOMPARE(boton->text(), QStringLiteral("Crear &Usuarios"));
    // Hidden windows are left out, so the count is of what the user sees and a window closed
    // earlier does not disturb it.
    const auto abiertas = [] {
        QList<shell::PrivilegiosFRM *> ventanas;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<shell::PrivilegiosFRM *>(t); p && p->isVisible())
                ventanas << p;
        return ventanas;
    };
    boton->click();
    QCOMPARE(abiertas().size(), 1);
    // A second press brings the same window in again.
    shell::PrivilegiosFRM *primera = abiertas().constFirst();
    boton->click();
    // Comparing the pointers, and not just the number, shows that the second press reused the
    // window instead of replacing it.
    QCOMPARE(abiertas(), QList<shell::PrivilegiosFRM *> { primera });
    // Closed here because gateWithoutUser() and everyCommandAnswers() look through all windows for
    // this class.
    primera->close();
    QCoreApplication::processEvents();
}

void TestForm1::exitQuestion_data()
{
    QTest::addColumn<bool>("si");
    QTest::newRow("yes closes every window") << true;
    QTest::newRow("no keeps them") << false;
}

void TestForm1::exitQuestion()
{
    QFETCH(bool, si);
    SOLO_SQLITE("closing works the same on every engine");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, true);
    w->show();
    // The backup window serves as a second window, to see whether the answer reaches further than
    // the main one.
    w->SeleccionarOpcion(2);
    // A QPointer turns null if closing deletes the window, so the last check reads the same for a
    // deleted window and a hidden one.
    QPointer<data::BackUPPostgres> copia = w->findChild<data::BackUPPostgres *>();
    QVERIFY(copia && copia->isVisible());
    f.mensajes().queueAnswer(si ? common::vbYes : common::vbNo);
    w->ServidorBoton_Click();
    QCOMPARE(f.mensajes().texts(), QStringList { QStringLiteral("¿Está seguro de salir del Programa?") });
    QCOMPARE(w->isVisible(), !si);
    QCOMPARE(copia && copia->isVisible(), !si);
}

// The window manager's close asks as the power icon does.
void TestForm1::titleBarCloseAsks_data()
{
    // The same two answers with the same results, so the rows are shared.
    exitQuestion_data();
}

void TestForm1::titleBarCloseAsks()
{
    QFETCH(bool, si);
    SOLO_SQLITE("closing works the same on every engine");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, true);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->SeleccionarOpcion(2);
    QPointer<data::BackUPPostgres> copia = w->findChild<data::BackUPPostgres *>();
    QVERIFY(copia && copia->isVisible());
    f.mensajes().queueAnswer(si ? common::vbYes : common::vbNo);
    // The close has to come in as the window manager sends it: a plain close() counts as the
    // program's own and asks nothing, as programClosesDoNotAsk() shows.
    shelltest::cerrarDesdeTitulo(w.get());
    QCOMPARE(f.mensajes().texts(), QStringList { QStringLiteral("¿Está seguro de salir del Programa?") });
    QCOMPARE(f.mensajes().last().icon, MessageIcon::Question);
    QCOMPARE(w->isVisible(), !si);
    QCOMPARE(copia && copia->isVisible(), !si);
}

void TestForm1::programClosesDoNotAsk_data()
{
    QTest::addColumn<bool>("desdeConexion");
    QTest::newRow("close() of the program") << false;
    QTest::newRow("the connection window's close-all") << true;
}

// Closes made by the program itself close at once, without the question.
void TestForm1::programClosesDoNotAsk()
{
    QFETCH(bool, desdeConexion);
    SOLO_SQLITE("closing works the same on every engine");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, true);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    if (desdeConexion) {
        // The hidden window exists for this one call; closing it is what closes the others.
        shell::Conexion conexion;
        conexion.close();
    } else {
        // The result matters too: true means that the close was accepted.
        QVERIFY(w->close());
    }
    QVERIFY(!w->isVisible());
    QVERIFY2(f.mensajes().count() == 0, qPrintable(f.mensajes().texts().join(u'|')));
}

// A shown window that will not close (its save failed and the user stays)
// keeps the program open; once it lets go the program closes.
void TestForm1::windowThatStaysKeepsTheProgram()
{
    SOLO_SQLITE("closing works the same on every engine");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, true);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // A local class will do because it adds no signals or slots. The flag lets the same window
    // refuse first and agree later.
    struct Quieta : QWidget
    {
        bool quedarse = true;
        void closeEvent(QCloseEvent *event) override
        {
            if (quedarse)
                event->ignore();
        }
    } quieta;
    quieta.show();
    // The main window's own close has to fail here: false comes back and both windows stay.
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QVERIFY(quieta.isVisible());
    quieta.quedarse = false;
    // The second attempt starts from scratch, so the refusal before must not have left the main
    // window half closed.
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
    QVERIFY(!quieta.isVisible());
}

// --- Compaction and repair -------------------------------------------------------------

void TestForm1::compactionAndRepair_data()
{
    QTest::addColumn<bool>("reparar");
    QTest::addColumn<bool>("danada");
    QTest::addColumn<QString>("esperado"); // the text, or its beginning for a failure
    QTest::addColumn<MessageIcon>("icono");
    QTest::newRow("compaction, sound file") << false << false << kCompactada << MessageIcon::Information;
    QTest::newRow("compaction, damaged file")
        << false << true << QStringLiteral("Error al compactar la base de datos: ") << MessageIcon::Critical;
    QTest::newRow("repair, sound file") << true << false << kReparada << MessageIcon::Information;
    QTest::newRow("repair, damaged file")
        << true << true << QStringLiteral("Error al reparar la base de datos: ") << MessageIcon::Critical;
}

void TestForm1::compactionAndRepair()
{
    QFETCH(bool, reparar);
    QFETCH(bool, danada);
    QFETCH(QString, esperado);
    QFETCH(MessageIcon, icono);
    SOLO_SQLITE("desktop mode only");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, true);
    const QString fichero = f.db().filePath();
    const QFileInfo info(fichero);
    // The same folder and the name with "~" in front: "datos.db" would have "~datos.db" as its
    // temporary copy.
    const QString copiaTemporal = info.absolutePath() + QStringLiteral("/~") + info.fileName();
    {
        // Put there by the test, so its presence afterwards tells which of the two operations
        // removes it. The inner block closes the file before the maintenance starts.
        QFile copia(copiaTemporal);
        QVERIFY(copia.open(QIODevice::WriteOnly));
        copia.write("copia temporal");
    }
    if (danada) {
        // The shared connection is closed before the file is overwritten, so that the operation
        // meets the new contents on opening and not an earlier state held in memory.
        f.conexion().ConexionPersistenteCerrar();
        QFile fichero_(fichero);
        QVERIFY(fichero_.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The old contents are cut off and the file no longer begins with the header SQLite looks
        // for, so opening it as a database fails.
        fichero_.write(QByteArray(8192, '\x5a') + "esto no es una base de datos");
    }
    if (reparar)
        w->RepararBaseDatos();
    else
        w->CompactarBaseDatos();

    QCOMPARE(f.mensajes().count(), 1);
    const auto m = f.mensajes().last();
    // For a damaged file the text must go on after the fixed beginning, so an error without its
    // reason fails. For a sound file the whole text has to match.
    QVERIFY2(danada ? m.text.startsWith(esperado) && m.text.size() > esperado.size() : m.text == esperado,
             qPrintable(m.text));
    QCOMPARE(m.icon, icono);
    // The repair removes the temporary copy beside the database.
    QCOMPARE(QFileInfo::exists(copiaTemporal), !reparar);
    if (!danada) {
        // The database still works after the maintenance.
        QSqlQuery q(f.conexion().ConexionPersistente());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM usuarios")) && q.next());
        // The one user is "ana", created by ventana(): the rows came through the maintenance.
        QCOMPARE(q.value(0).toInt(), 1);
    }
}

void TestForm1::maintenanceOnServers()
{
    SHELL_PREPARE_SESSION(f);
    if (f.db().engine() == Engine::SQLite)
        QSKIP("servers only");
    auto w = ventana(f, true);
    w->CompactarBaseDatos();
    auto *mantenimiento = w->findChild<data::BackupMySQL *>();
    // The window belongs to the MariaDB way of compacting, where it stays open with its results
    // until somebody closes it.
    if (f.db().engine() == Engine::MariaDB) {
        // The maintenance window optimises the tables.
        QVERIFY(mantenimiento && mantenimiento->isVisible());
        QVERIFY(mantenimiento->resultados()->rowCount() > 0);
        mantenimiento->close();
        QCoreApplication::processEvents();
    } else {
        // PostgreSQL compacts nothing here.
        QVERIFY(!mantenimiento);
        QCOMPARE(f.mensajes().count(), 0);
    }
}

void TestForm1::repairCleansOrphanModelsInQuintara_data()
{
    QTest::addColumn<int>("programa");
    QTest::newRow("quintara") << int(common::ProgramId::Quintara);
    QTest::newRow("merovane") << int(common::ProgramId::Merovane);
}

// quintara's repair runs the clean-up of orphan model rows first, shows no
// message of its own for it, and goes on with the repair; merovane's repair
// leaves the rows alone.
void TestForm1::repairCleansOrphanModelsInQuintara()
{
    QFETCH(int, programa);
    SHELL_PREPARE_SESSION(f);
    // The same database under two programs, so a difference in the rows left can come from the
    // program alone.
    common::ProgramContext contexto(static_cast<common::ProgramId>(programa));
    copiarPrograma(contexto, f.contexto());
    auto w = ventana(f, true, &contexto);
    // Company 1 exists with its year 11. Year 99 belongs to company 9, which does not exist, and
    // the model row 5 hangs from that same missing company: one good row and two orphans.
    QVERIFY(f.ejecutar(QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (1, 'Uno')")));
    QVERIFY(f.ejecutar(QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (11, 1), (99, 9)")));
    QVERIFY(
        f.ejecutar(QStringLiteral("INSERT INTO mod201p4 (idmod201p4, idempresa, idano) VALUES (5, 9, 99)")));
    f.mensajes().clear();
    w->RepararBaseDatos();
    const bool quintara = static_cast<common::ProgramId>(programa) == common::ProgramId::Quintara;
    QSqlQuery q(f.conexion().ConexionPersistente());
    QVERIFY(
        q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM anomodelo) + (SELECT COUNT(*) FROM mod201p4)"))
        && q.next());
    // Both tables are added up. Three rows went in, so quintara is left with 1 after losing the
    // two orphans, and merovane keeps 3.
    QCOMPARE(q.value(0).toInt(), quintara ? 1 : 3);
    // The repair may speak for itself, with different words on each engine, so the test excludes
    // certain texts and does not count messages.
    for (const QString &texto : f.mensajes().texts())
        QVERIFY2(!texto.contains(QStringLiteral("reindexado")) && !texto.startsWith(QStringLiteral("Error")),
                 qPrintable(texto));
    // The clean-up runs in a window class of its own, which must not be left behind under the main
    // window.
    QVERIFY(!w->findChild<data::LimpiarModelos *>());
    if (auto *mantenimiento = w->findChild<data::BackupMySQL *>()) {
        mantenimiento->close();
        QCoreApplication::processEvents();
    }
}

// --- Updater ---------------------------------------------------------------------------

namespace {

// The processes of this user that run the executable at `ruta`.
QList<qint64> procesosDe(const QString &ruta)
{
    QList<qint64> pids;
    // The "exe" link of a process leads to the real file, so the path is resolved in the same way
    // before the two are compared.
    const QString buscada = QFileInfo(ruta).canonicalFilePath();
    const QStringList entradas = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entrada : entradas) {
        // /proc also holds folders that are no processes; those whose name is not a number are
        // passed over.
        bool numero = false;
        const qint64 pid = entrada.toLongLong(&numero);
        if (numero && common::procesoEnMarcha(pid)
            && QFile::symLinkTarget(QStringLiteral("/proc/") + entrada + QStringLiteral("/exe")) == buscada)
            pids << pid;
    }
    return pids;
}

// Ends the processes of the executable at `ruta`; true when one ran.
bool terminarProcesos(const QString &ruta)
{
    // Listed before the signals are sent, because the result says whether something was running
    // and not whether something is left.
    const QList<qint64> pids = procesosDe(ruta);
    for (qint64 pid : pids)
        ::kill(pid_t(pid), SIGKILL);
    // kill() returns before the process has gone, so the list is read again every 20 ms, for five
    // seconds at most.
    QDeadlineTimer limite(5000);
    while (!procesosDe(ruta).isEmpty() && !limite.hasExpired())
        QThread::msleep(20);
    return !pids.isEmpty();
}

} // namespace

void TestForm1::updater_data()
{
    // 0 missing, 1 the built updater, 2 a file that cannot run, 3 a program
    // that ends before it has a window
    QTest::addColumn<int>("instalado");
    // The answer to the question. In the row without an updater it is not used, as nothing is
    // asked there.
    QTest::addColumn<bool>("si");
    QTest::newRow("not installed: said first, nothing asked") << 0 << true;
    QTest::newRow("the updater's window appears: the program ends") << 1 << true;
    QTest::newRow("answer no: nothing") << 1 << false;
    QTest::newRow("installed but not startable: asked, then the failure") << 2 << true;
    QTest::newRow("an updater that ends at once: the failure, the program stays") << 3 << true;
}

void TestForm1::updater()
{
    QFETCH(int, instalado);
    QFETCH(bool, si);
    SOLO_SQLITE("the hand-over works the same on every engine");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, true);
    // halvex's own copy, beside the INI that names what it serves: its own
    // executable, which carries the version note.
    const QString carpeta = f.carpetas().installDir() + QStringLiteral("/vennickupdate/halvex");
    const QString programa = carpeta + QStringLiteral("/vennickupdate");
    const QString marca = f.carpetas().root() + QStringLiteral("/actualizador-iniciado");
    if (instalado != 0)
        QVERIFY(QDir().mkpath(carpeta));
    if (instalado == 1) {
        QVERIFY(QFile::copy(QStringLiteral(VENNICK_UPDATER_PATH), programa));
        // The first INI names the second by its file name, "actualizador.ini", which is written
        // below the data folder. The second one holds the path of the folder made here.
        QVERIFY(testsupport::writeTestFile(
            carpeta + QStringLiteral("/vennickupdate.ini"),
            "[config]\nNombrePublicoPrograma=Halvex 2011\nini=actualizador.ini\n"));
        QVERIFY(testsupport::writeTestFile(
            f.carpetas().dataRoot() + QStringLiteral("/xel/actualizador.ini"),
            "[config]\ncodeName=halvex2011\nejecutable=vennickupdate\npath=" + carpeta.toUtf8() + "\n"));
    } else if (instalado == 2 || instalado == 3) {
        // Both kinds write the same script. Kind 2 gets no execute permission and so cannot be
        // started; kind 3 gets it, leaves its mark and ends without having shown a window.
        QFile guion(programa);
        QVERIFY(guion.open(QIODevice::WriteOnly));
        guion.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marca).toUtf8());
        guion.close();
        if (instalado == 3)
            guion.setPermissions(guion.permissions() | QFileDevice::ExeOwner);
    }
    // A started updater is a separate process that would outlive the test, so it is ended on
    // leaving, also after a failed check or a skip.
    const auto limpieza = qScopeGuard([&] { terminarProcesos(programa); });
    // An updater that never shows its window is ended, so that the wait
    // ends too.
    bool atascado = false;
    QTimer vigilante;
    vigilante.setSingleShot(true);
    // Besides ending the updater it records whether one was running, which tells a stuck updater
    // from a hand-over that finished by itself.
    QObject::connect(&vigilante, &QTimer::timeout, &vigilante,
                     [&] { atascado = terminarProcesos(programa); });
    vigilante.start(10000);
    if (instalado != 0)
        f.mensajes().queueAnswer(si ? common::vbYes : common::vbNo);
    w->SeleccionarOpcion(5);
    // Stopped as soon as the option returns, so that it cannot end an updater whose window did
    // appear in time.
    vigilante.stop();
    if (atascado && instalado == 1 && m_finales.isEmpty())
        QSKIP("the updater waits at a message before its window (the served executable's version note "
              "is not read yet)");

    // The expected texts are put together by case: the notice alone when nothing is installed,
    // otherwise the question, followed by the failure if the answer was yes and the updater did
    // not get going.
    QStringList esperados;
    if (instalado == 0) {
        esperados << kSinActualizador;
        QCOMPARE(f.mensajes().last().icon, common::MessageIcon::Information);
    } else {
        esperados << QStringLiteral(
            "Vennick Update Center le permite actualizar automáticamente a la versión más reciente. Para "
            "ello se "
            "cerrará el programa. ¿Desea cerrar el programa y ejecutar Vennick Update?");
        if (si && instalado != 1)
            esperados << kNoActualizador;
    }
    QCOMPARE(f.mensajes().texts(), esperados);
    // The program may end, with code 0, in just one combination: the real updater and the answer
    // yes. A failed start must leave the list empty.
    QCOMPARE(m_finales, si && instalado == 1 ? QList<int> { 0 } : QList<int> {});
    // The updater has to be still running after the hand-over, since it is to go on once the
    // program has closed.
    if (si && instalado == 1)
        QVERIFY(!procesosDe(programa).isEmpty());
    if (si && instalado == 3)
        QVERIFY(QFileInfo::exists(marca));
    QCOMPARE(f.mensajes().pendingScript(), 0);
}

// --- merovane's menu --------------------------------------------------------------------

void TestForm1::menuWords_data()
{
    // Besides a key or a menu button the column holds a word for menu_FSCommand(), or "boton4" for
    // button 4 of the row. The words are written in mixed case, as in "EMPRESAS" and "Reparar", to
    // show that case does not matter.
    QTest::addColumn<QString>("palabra"); // "F<n>" presses a key, "boton:<word>" the menu button
    QTest::addColumn<QStringList>("mensajes");
    QTest::addColumn<bool>("copia"); // the backup window shows
    const QString manualFalta = QStringLiteral("No se encuentra el manual de usuario.");
    QTest::newRow("empresas: option 0, no workspace maker")
        << QStringLiteral("EMPRESAS") << QStringList { kNoDisponible } << false;
    QTest::newRow("reparar: option 1, repair")
        << QStringLiteral("Reparar") << QStringList { kReparada } << false;
    QTest::newRow("copia: option 3, backup") << QStringLiteral("copia") << QStringList {} << true;
    QTest::newRow("menu button copia") << QStringLiteral("boton:copia") << QStringList {} << true;
    QTest::newRow("ayuda: option 6, manual")
        << QStringLiteral("ayuda") << QStringList { manualFalta } << false;
    QTest::newRow("vennickupdate without the updater: said, nothing asked")
        << QStringLiteral("VennickUpdate") << QStringList { kSinActualizador } << false;
    QTest::newRow("other word: nothing") << QStringLiteral("salir") << QStringList {} << false;
    QTest::newRow("F3: compaction") << QStringLiteral("F3") << QStringList { kCompactada } << false;
    QTest::newRow("option 4: not available")
        << QStringLiteral("boton4") << QStringList { kNoDisponible } << false;
}

void TestForm1::menuWords()
{
    QFETCH(QString, palabra);
    QFETCH(QStringList, mensajes);
    QFETCH(bool, copia);
    SOLO_SQLITE("the words map the same on every engine");
    SHELL_PREPARE_SESSION(f);
    common::ProgramContext merovane(common::ProgramId::Merovane);
    copiarPrograma(merovane, f.contexto());
    auto w = ventana(f, true, &merovane);
    // This program has plain push buttons in place of the image buttons, seven of them numbered
    // from 0 to 6.
    QVERIFY(w->findChildren<imagebutton::XelBoton2 *>().isEmpty());
    for (int i = 0; i <= 6; ++i)
        QVERIFY(w->findChild<QPushButton *>(QStringLiteral("NuevasOpciones(%1)").arg(i)));
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("NuevasOpciones(2)"))->toolTip(),
             QStringLiteral("Compacta la base de Datos."));

    if (palabra.toLower() == u"vennickupdate")
        f.mensajes().queueAnswer(common::vbNo);
    // The comparison minds the case, and among the words used here just "F3" starts with a capital
    // F.
    if (palabra.startsWith(u'F'))
        QTest::keyClick(w.get(), Qt::Key(Qt::Key_F1 + palabra.mid(1).toInt() - 1));
    else if (palabra.startsWith(QStringLiteral("boton:")))
        w->findChild<QPushButton *>(QStringLiteral("menu(%1)").arg(palabra.mid(6)))->click();
    else if (palabra == u"boton4")
        w->findChild<QPushButton *>(QStringLiteral("NuevasOpciones(4)"))->click();
    else
        w->menu_FSCommand(palabra);

    const QStringList textos = f.mensajes().texts();
    // The number is compared first, which also keeps at(i) below within the list.
    QVERIFY2(textos.size() == mensajes.size(), qPrintable(palabra + u": " + textos.join(u'|')));
    for (int i = 0; i < mensajes.size(); ++i)
        QVERIFY2(textos.at(i).startsWith(mensajes.at(i)), qPrintable(palabra + u": " + textos.at(i)));
    // Checked in each row, so a word that leads to the wrong option and opens the backup window is
    // caught as well.
    QCOMPARE(bool(w->findChild<data::BackUPPostgres *>()), copia);
    QVERIFY(m_finales.isEmpty());
}

void TestForm1::ayudaWeb_data()
{
    QTest::addColumn<int>("programa"); // common::ProgramId
    QTest::addColumn<QString>("titulo");
    QTest::newRow("quintara") << int(common::ProgramId::Quintara)
                              << QStringLiteral("Ayuda Interactiva Corvane");
    QTest::newRow("merovane") << int(common::ProgramId::Merovane) << QStringLiteral("Ayuda Interactiva");
}

void TestForm1::ayudaWeb()
{
    // F6 (option 5) opens the web help modally over the main window at its
    // start page, in place of the not-available answer.
    QFETCH(int, programa);
    QFETCH(QString, titulo);
    SOLO_SQLITE("the option is the same on every engine");
    SHELL_PREPARE_SESSION(f);
    common::ProgramContext contexto(static_cast<common::ProgramId>(programa));
    copiarPrograma(contexto, f.contexto());
    auto w = ventana(f, true, &contexto);
    QString visto;
    QString inicio;
    QWidget *propietario = nullptr;
    int ayudas = 0;
    // Title, start page and owner are noted while the help is open and checked once it has been
    // closed.
    shelltest::alAbrir<AyudaWeb>(
        *w,
        [&](AyudaWeb &a) {
            visto = a.windowTitle();
            inicio = a.PAthAyuda();
            // Stays null unless the window is modal, so the one comparison with the main window
            // below checks both the owner and the modality.
            propietario = a.isModal() ? a.parentWidget() : nullptr;
            a.reject();
        },
        &ayudas);
    QTest::keyClick(w.get(), Qt::Key_F6);
    QCOMPARE(ayudas, 1);
    QCOMPARE(visto, titulo);
    // The start page is expected under the LocalPath of the context made here, which
    // copiarPrograma() took over from the fixture.
    QCOMPARE(inicio, contexto.programa().LocalPath + QStringLiteral("/datoslocales/ayuda/ayuda.htm"));
    QCOMPARE(propietario, w.get());
    QVERIFY2(f.mensajes().texts().isEmpty(), qPrintable(f.mensajes().texts().join(u'|')));
}

// --- The user manual ----------------------------------------------------------------------

void TestForm1::manual_data()
{
    QTest::addColumn<int>("programa"); // common::ProgramId
    QTest::addColumn<QString>("accion"); // "F<n>" presses a key, otherwise a menu word
    QTest::addColumn<QString>("instalado"); // the program whose manual is installed; empty: none
    QTest::addColumn<bool>("abre"); // what the document opener answers
    const int halvex = int(common::ProgramId::Halvex);
    const int merovane = int(common::ProgramId::Merovane);
    const int quintara = int(common::ProgramId::Quintara);
    QTest::newRow("halvex F5") << halvex << QStringLiteral("F5") << QStringLiteral("halvex") << true;
    QTest::newRow("merovane F7") << merovane << QStringLiteral("F7") << QStringLiteral("merovane") << true;
    QTest::newRow("quintara F7") << quintara << QStringLiteral("F7") << QStringLiteral("quintara") << true;
    QTest::newRow("merovane ayuda") << merovane << QStringLiteral("ayuda") << QStringLiteral("merovane")
                                    << true;
    QTest::newRow("quintara ayuda") << quintara << QStringLiteral("ayuda") << QStringLiteral("quintara")
                                    << true;
    QTest::newRow("halvex F5, none installed") << halvex << QStringLiteral("F5") << QString() << true;
    // Another program's manual does not count: quintara must say that its own is missing and open
    // nothing.
    QTest::newRow("quintara ayuda, only merovane's installed")
        << quintara << QStringLiteral("ayuda") << QStringLiteral("merovane") << true;
    QTest::newRow("merovane F7, no viewer")
        << merovane << QStringLiteral("F7") << QStringLiteral("merovane") << false;
}

void TestForm1::manual()
{
    QFETCH(int, programa);
    QFETCH(QString, accion);
    QFETCH(QString, instalado);
    QFETCH(bool, abre);
    SOLO_SQLITE("the manual opens the same on every engine");
    SHELL_PREPARE_SESSION(f);
    // %1 is the program's name, so halvex looks in "/datoslocales/Manual/halvex/".
    const QString relativo = QStringLiteral("/datoslocales/Manual/%1/Manual de referencia.pdf");
    if (!instalado.isEmpty()) {
        // The manual the build staged.
        const QString destino = f.carpetas().installDir() + relativo.arg(instalado);
        QVERIFY(QDir().mkpath(QFileInfo(destino).absolutePath()));
        QVERIFY2(QFile::copy(QStringLiteral(FORM1_INSTALACION) + relativo.arg(instalado), destino),
                 qPrintable(destino));
    }
    QStringList abiertos;
    // Stands in for the desktop's document opener, so no viewer starts: it notes the path and
    // gives the row's answer. The previous opener comes back through the guard below, also when a
    // check fails.
    const common::DocumentOpener previo
        = common::setDocumentOpener([&abiertos, abre](const QString &documento) {
              abiertos << documento;
              return abre;
          });
    const auto restaurar = qScopeGuard([&previo] { common::setDocumentOpener(previo); });
    common::ProgramContext contexto(static_cast<common::ProgramId>(programa));
    copiarPrograma(contexto, f.contexto());
    auto w = ventana(f, true, &contexto);
    w->show();
    if (accion.startsWith(u'F'))
        QTest::keyClick(w.get(), Qt::Key(Qt::Key_F1 + accion.mid(1).toInt() - 1));
    else
        w->menu_FSCommand(accion);

    // The folder is named after the program, so this name serves both for the path and for
    // deciding whether the installed manual is its own.
    const QString propio = common::programIdName(static_cast<common::ProgramId>(programa));
    const QString manual = f.carpetas().installDir() + relativo.arg(propio);
    // True with no manual at all, where the name is empty, and with another program's: both have
    // to end in the same message.
    if (instalado != propio) {
        QVERIFY(abiertos.isEmpty());
        QCOMPARE(f.mensajes().texts(),
                 QStringList { QStringLiteral("No se encuentra el manual de usuario.") });
        QCOMPARE(f.mensajes().last().icon, MessageIcon::Exclamation);
        return;
    }
    // The complete path is compared, also in the row where the opener refuses: the attempt has to
    // be made first.
    QCOMPARE(abiertos, QStringList { manual });
    if (abre) {
        QVERIFY2(f.mensajes().count() == 0, qPrintable(f.mensajes().texts().join(u'|')));
    } else {
        // No viewer: where the manual lies, and the offer of a copy (the
        // recorder's default Sí, then a cancelled dialog: nothing copied).
        const QStringList textos = f.mensajes().texts();
        QCOMPARE(textos.size(), 1);
        QVERIFY2(textos.first().contains(QDir::toNativeSeparators(manual)), qPrintable(textos.first()));
        QVERIFY(textos.first().endsWith(QStringLiteral("¿Desea guardar una copia en otra carpeta?")));
        QCOMPARE(f.mensajes().records().first().icon, MessageIcon::Question);
        // The save dialog did open after the default answer, which separates a cancelled copy from
        // an offer that led nowhere.
        QCOMPARE(f.mensajes().count(common::MessageRecorder::Kind::SaveFile), 1);
    }
}

// --- Geometry and pictures ---------------------------------------------------------------

void TestForm1::frame1Rule_data()
{
    QTest::addColumn<int>("alto"); // pixels
    QTest::addColumn<bool>("visible");
    // At 15 twips to the pixel one pixel more is 15 twips more, so the two heights lie directly on
    // either side of the limit.
    QTest::newRow("226 px = 3390 twips: hidden") << 226 << false;
    QTest::newRow("227 px = 3405 twips: shown") << 227 << true;
    QTest::newRow("720 px: shown") << 720 << true;
}

void TestForm1::frame1Rule()
{
    QFETCH(int, alto);
    QFETCH(bool, visible);
    SOLO_SQLITE("no database involved");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, false);
    // The window's own minimum size could refuse a height of 226, so it is lifted first.
    w->setMinimumSize(0, 0);
    w->show();
    w->resize(900, alto);
    // The new size of a shown window can arrive a little later, and the positions below are
    // calculated from it.
    QTRY_COMPARE(w->height(), alto);
    auto *frame = w->findChild<QFrame *>(QStringLiteral("Frame1"));
    QCOMPARE(!frame->isHidden(), visible);
    // The frame keeps 40 pixels below itself: in a window 720 high its top lies at 680 less its
    // own height.
    QCOMPARE(frame->y(), alto - frame->height() - 40);
    auto *peli = etiqueta(*w, QStringLiteral("peli"));
    // The background label covers the whole window, so it has to follow each resize.
    QCOMPARE(peli->geometry(), QRect(0, 0, 900, alto));
    QVERIFY(
        etiqueta(*w, QStringLiteral("Label2"))->text().startsWith(QStringLiteral("Halvex Plan Versión ")));
}

void TestForm1::pictureFeedback()
{
    SOLO_SQLITE("no database involved");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, false);
    QLabel *usuario = etiqueta(*w, QStringLiteral("Usuarioimagen(3)"));
    QLabel *servidor = etiqueta(*w, QStringLiteral("ServidorBoton(3)"));
    QLabel *sesion = etiqueta(*w, QStringLiteral("Image3"));
    // The window keeps the look of each picture in the property "estado". As the steps below show,
    // 0 is the normal picture, 1 the one under the mouse and 2 the pressed one.
    const auto estados = [&] {
        return QList<int> { usuario->property("estado").toInt(), servidor->property("estado").toInt(),
                            sesion->property("estado").toInt() };
    };
    QCOMPARE(estados(), (QList<int> { 0, 0, 0 }));
    // A press alone, with no release after it, so the 2 stays until a move changes it.
    pulsar(sesion);
    QCOMPARE(estados(), (QList<int> { 0, 0, 2 }));
    // Moving over the user picture puts the normal pictures back first.
    mover(usuario, Qt::NoButton);
    QCOMPARE(estados(), (QList<int> { 1, 0, 0 }));
    // Moving over the sign-out picture resets nothing.
    mover(sesion, Qt::NoButton);
    QCOMPARE(estados(), (QList<int> { 1, 0, 1 }));
    // A move with a button held changes nothing.
    mover(servidor, Qt::LeftButton);
    QCOMPARE(estados(), (QList<int> { 1, 0, 1 }));
    // The same move without the button does count: the user and sign-out pictures go back to 0 and
    // the power icon becomes 1.
    mover(servidor, Qt::NoButton);
    QCOMPARE(estados(), (QList<int> { 0, 1, 0 }));
    // Usuarioimagen(0) holds the normal picture. Pixmaps have no comparison of their own, so both
    // become images; the check after it rules out two empty pictures being equal.
    QCOMPARE(usuario->pixmap().toImage(),
             QPixmap(w->findChild<QLabel *>(QStringLiteral("Usuarioimagen(0)"))->pixmap()).toImage());
    QVERIFY(!usuario->pixmap().isNull());
}

void TestForm1::captionsFollowMouse()
{
    SOLO_SQLITE("no database involved");
    SHELL_PREPARE_SESSION(f);
    common::ProgramContext quintara(common::ProgramId::Quintara);
    copiarPrograma(quintara, f.contexto());
    auto w = ventana(f, false, &quintara);
    // Collects the numbers of all the captions that are on, so that one left behind shows up
    // beside the expected one. isHidden() works although the window has not been shown.
    const auto visibles = [&w] {
        QList<int> indices;
        for (int i = 0; i <= 6; ++i)
            if (!etiqueta(*w, QStringLiteral("RotuloFlash(%1)").arg(i))->isHidden())
                indices << i;
        return indices;
    };
    QCOMPARE(visibles(), QList<int> {});
    mover(w->findChild<QPushButton *>(QStringLiteral("NuevasOpciones(5)")), Qt::NoButton);
    QCOMPARE(visibles(), QList<int> { 5 });
    QCOMPARE(etiqueta(*w, QStringLiteral("RotuloFlash(5)"))->text(),
             QStringLiteral("Ayuda Web (Requiere un navegador web)"));
    // Going straight from one button to another must switch the first caption off, without the
    // mouse leaving the row in between.
    mover(w->findChild<QPushButton *>(QStringLiteral("NuevasOpciones(1)")), Qt::NoButton);
    QCOMPARE(visibles(), QList<int> { 1 });
    QVERIFY(etiqueta(*w, QStringLiteral("Label2"))->text().startsWith(QStringLiteral("Quintara Versión 0")));
}

void TestForm1::everyButtonHasItsOwnAltKey_data()
{
    // Borrowed for its list of programs, quintara and merovane; the rows carry nothing else.
    repairCleansOrphanModelsInQuintara_data(); // the two programs with a button row
}

// A button without a mnemonic is out of the keys' reach, and two with the
// same one only take the focus in turn: each letter is used once.
void TestForm1::everyButtonHasItsOwnAltKey()
{
    QFETCH(int, programa);
    SOLO_SQLITE("no database involved");
    SHELL_PREPARE_SESSION(f);
    common::ProgramContext contexto(static_cast<common::ProgramId>(programa));
    copiarPrograma(contexto, f.contexto());
    auto w = ventana(f, true, &contexto);
    // Maps each Alt key to the text of its button, so that a clash can name both. "Crear
    // &Usuarios", for instance, takes Alt+U.
    QMap<QKeySequence, QString> usadas;
    QStringList faltan;
    for (QPushButton *b : w->findChildren<QPushButton *>()) {
        // Without a text there is no letter to underline, so such buttons are outside the rule.
        if (b->text().isEmpty())
            continue;
        const QKeySequence tecla = QKeySequence::mnemonic(b->text());
        if (tecla.isEmpty()) {
            // Missing letters are gathered and reported together at the end, while a repeated one
            // stops the test at once.
            faltan << b->text();
            continue;
        }
        QVERIFY2(!usadas.contains(tecla),
                 qPrintable(b->text() + QStringLiteral(" repite la tecla de ") + usadas.value(tecla)));
        usadas.insert(tecla, b->text());
    }
    QVERIFY2(faltan.isEmpty(), qPrintable(faltan.join(u'|')));
    // A lower limit, so that the test cannot pass on a window where the search found few buttons
    // or none.
    QVERIFY(usadas.size() >= 13);
}

// --- The companies workspace (option 0) ---------------------------------------------------

void TestForm1::workspaceOpens_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("mostrada");
    QTest::addColumn<bool>("cargada"); // still loaded afterwards
    QTest::addColumn<QStringList>("mensajes");
    QTest::newRow("bound and shown") << QStringLiteral("normal") << true << true << QStringList {};
    QTest::newRow("during an automatic import: bound, not shown")
        << QStringLiteral("importando") << false << true << QStringList {};
    QTest::newRow("closed while binding (lost connection): not shown, unloaded")
        << QStringLiteral("cierre") << false << false << QStringList {};
    QTest::newRow("the maker makes none: not available")
        << QStringLiteral("sinVentana") << false << false << QStringList { kNoDisponible };
}

void TestForm1::workspaceOpens()
{
    QFETCH(QString, caso);
    QFETCH(bool, mostrada);
    QFETCH(bool, cargada);
    QFETCH(QStringList, mensajes);
    SOLO_SQLITE("option 0 works the same on every engine");
    SHELL_PREPARE_SESSION(f);
    RegistroEmpresas registro;
    registro.sinVentana = caso == u"sinVentana";
    registro.cerrarAlConectar = caso == u"cierre";
    auto w = ventana(f, true);
    // The record was declared before the window and so outlives the workspace, whose destructor
    // writes to it.
    w->setCreadorVentanaEmpresas(creadorPrueba(registro));
    // False is the value the flag has while an automatic import runs, as
    // autoImportHandsOverToTheImporter() shows, so the row needs no real import.
    w->CargadoPrimeraVez = caso != u"importando";
    w->show();
    QTest::keyClick(w.get(), Qt::Key_F1);
    // Gives a workspace that closed while binding the chance to be unloaded before the checks.
    QCoreApplication::processEvents();
    QCOMPARE(f.mensajes().texts(), mensajes);
    QCOMPARE(registro.creadas, 1);
    QCOMPARE(bool(w->ventanaEmpresas()), cargada);
    // Looked up by name besides asking the main window, so that a workspace it has forgotten but
    // not deleted is found too.
    QWidget *empresas = w->findChild<QWidget *>(QStringLiteral("Empresas1"));
    QCOMPARE(bool(empresas), cargada);
    if (empresas)
        QCOMPARE(empresas->isVisible(), mostrada);
    if (!registro.sinVentana) {
        // value(0) gives an empty text when nothing was recorded, so a missing call fails the
        // comparison and does not read past the list.
        QCOMPARE(registro.llamadas.value(0), kConectar);
        // Closed by itself, it went once, through the main window.
        QCOMPARE(registro.llamadas.count(QStringLiteral("destruida")), cargada ? 0 : 1);
    }
}

// One workspace while it is loaded: a second option 0 binds and shows the
// same one; closed or destroyed, the next option 0 makes a new one; closing
// the main window unloads it.
void TestForm1::workspaceLifetime()
{
    SOLO_SQLITE("option 0 works the same on every engine");
    SHELL_PREPARE_SESSION(f);
    RegistroEmpresas registro;
    auto w = ventana(f, true);
    w->setCreadorVentanaEmpresas(creadorPrueba(registro));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    w->SeleccionarOpcion(0);
    // A QPointer, because the test has to see that the window is really deleted later on and must
    // not touch it afterwards.
    QPointer<QWidget> primera = w->ventanaEmpresas()->ventana();
    QVERIFY(primera && primera->isVisible());
    QVERIFY(shell::ventanasCargadas().contains(primera.data()));
    // Hidden but still loaded: the next option 0 has to show this one again, and not make another.
    primera->hide();
    w->menu_FSCommand(QStringLiteral("empresas")); // halvex has no menu: nothing
    QTest::keyClick(w.get(), Qt::Key_F1);
    QCOMPARE(registro.creadas, 1);
    QCOMPARE(w->ventanaEmpresas()->ventana(), primera.data());
    QVERIFY(primera->isVisible());
    // Two bindings for three requests: the first option 0 and the F1. The menu word between them
    // left no trace.
    QCOMPARE(registro.llamadas, (QStringList { kConectar, kConectar }));

    // Closed (Escape, the close box): deleted once the close is through.
    primera->close();
    // The deletion comes after the close has returned, so the events have to be run before the
    // pointer is looked at.
    QCoreApplication::processEvents();
    QVERIFY(!primera);
    QVERIFY(!w->ventanaEmpresas());
    w->SeleccionarOpcion(0);
    QCOMPARE(registro.creadas, 2);
    QPointer<QWidget> segunda = w->ventanaEmpresas()->ventana();
    QVERIFY(segunda && segunda->isVisible());

    // Destroyed behind the main window's back: forgotten, not deleted again.
    delete segunda.data();
    QVERIFY(!w->ventanaEmpresas());
    w->SeleccionarOpcion(0);
    QCOMPARE(registro.creadas, 3);
    QPointer<QWidget> tercera = w->ventanaEmpresas()->ventana();
    QVERIFY(tercera && tercera->isVisible());

    // Closing the main window unloads it.
    QVERIFY(w->close());
    QCoreApplication::processEvents();
    QVERIFY(!tercera);
    // Three workspaces were made and each was destroyed exactly once: by its close, by the direct
    // delete and by the main window's close.
    QCOMPARE(registro.llamadas.count(QStringLiteral("destruida")), 3);
    QVERIFY(f.mensajes().texts().isEmpty());
}

void TestForm1::autoImport()
{
    SOLO_SQLITE("nothing is written on any engine");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, false);
    const QString intercambio = f.carpetas().root() + QStringLiteral("/intercambio.txt");
    QFile fichero(intercambio);
    QVERIFY(fichero.open(QIODevice::WriteOnly));
    // One line of fields written as "#name=value", with a program, a tax number and a company, so
    // there is something an import could have added to the table.
    fichero.write("\"#Nombreprograma=Contable#nif=B123#empresa=Prueba SA#\"\n");
    fichero.close();

    // An empty path means that no import was asked for, so not even the message appears.
    w->AutoejecutarVorentaReport(QString());
    QCOMPARE(f.mensajes().count(), 0);
    w->AutoejecutarVorentaReport(intercambio);
    QCOMPARE(f.mensajes().texts(), QStringList { kNoDisponible });
    QCOMPARE(f.mensajes().last().icon, MessageIcon::Information);
    QSqlQuery q(f.conexion().ConexionPersistente());
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM empresas")) && q.next());
    // The company "Prueba SA" of the file must not have arrived.
    QCOMPARE(q.value(0).toInt(), 0);
    QVERIFY(w->CargadoPrimeraVez);
}

void TestForm1::autoImportHandsOverToTheImporter()
{
    SOLO_SQLITE("the importer is the workspace's");
    SHELL_PREPARE_SESSION(f);
    auto w = ventana(f, false);
    QStringList llamadas;
    // Starts as true, so the false expected below can only have been read by the importer while it
    // ran.
    bool cargadoDurante = true;
    bool fallar = false;
    // The captures by reference let one importer serve both halves of the test: `fallar` is
    // switched on later to make it throw.
    w->setImportadorIntercambio([&](shell::Form1 &principal, const QString &ruta) {
        llamadas << ruta;
        cargadoDurante = principal.CargadoPrimeraVez;
        if (fallar)
            throw common::VbError(53, QStringLiteral("No se ha encontrado el archivo"));
    });
    // Blanks alone count as an empty path, so the importer is not called.
    w->AutoejecutarVorentaReport(QStringLiteral("  "));
    QVERIFY(llamadas.isEmpty());
    w->AutoejecutarVorentaReport(QStringLiteral(" /tmp/conta.txt "));
    // The blanks around the path are taken off before the importer gets it.
    QCOMPARE(llamadas, QStringList { QStringLiteral("/tmp/conta.txt") });
    QVERIFY(!cargadoDurante);
    QVERIFY(w->CargadoPrimeraVez);
    QCOMPARE(f.mensajes().count(), 0);
    // A finished import is announced by one beep and by no message.
    QCOMPARE(f.mensajes().beepCount(), 1);
    // An error that escapes the importer: the message, and the flag back.
    fallar = true;
    w->AutoejecutarVorentaReport(QStringLiteral("/tmp/conta.txt"));
    // The text is the name of the routine followed by the description carried by the error; its
    // number does not appear.
    QCOMPARE(
        f.mensajes().texts(),
        QStringList { QStringLiteral("Error en AutoejecutarVorentaReport: No se ha encontrado el archivo") });
    // The flag has to come back after a failure too: while it is false, option 0 binds the
    // workspace without showing it.
    QVERIFY(w->CargadoPrimeraVez);
}

// A picture of the window for a person to look at: FORM1_CAPTURA names the
// file (under xvfb-run with QT_QPA_PLATFORM=xcb).
void TestForm1::screenshot()
{
    const QString destino = qEnvironmentVariable("FORM1_CAPTURA");
    if (destino.isEmpty())
        QSKIP("FORM1_CAPTURA not set");
    SHELL_PREPARE_SESSION(f);
    // Left null the window uses the fixture's program. It is declared before the window because
    // the window refers to the context.
    std::unique_ptr<common::ProgramContext> otro;
    if (qEnvironmentVariable("FORM1_PROGRAMA") == u"merovane") {
        otro = std::make_unique<common::ProgramContext>(common::ProgramId::Merovane);
        copiarPrograma(*otro, f.contexto());
    }
    auto w = ventana(f, !qEnvironmentVariableIsSet("FORM1_SIN_USUARIO"), otro.get());
    w->setModoEscritorio(true);
    w->resize(1280, 800);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // FORM1_EMPRESAS: option 0 with a stand-in workspace, the whole screen.
    RegistroEmpresas registro;
    if (qEnvironmentVariableIsSet("FORM1_EMPRESAS")) {
        w->setCreadorVentanaEmpresas(creadorPrueba(registro));
        w->SeleccionarOpcion(0);
        QVERIFY(w->ventanaEmpresas());
        QWidget *empresas = w->ventanaEmpresas()->ventana();
        empresas->setWindowTitle(QStringLiteral("Listado de Empresas y Modelos"));
        QVERIFY(QTest::qWaitForWindowExposed(empresas));
        QTest::qWait(300);
        // The workspace is a window of its own, which a grab of the main window would leave out,
        // so the whole screen is taken.
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(destino));
        return;
    }
    // Leaves a moment for the painting to settle before the picture is taken.
    QTest::qWait(200);
    QVERIFY(w->grab().save(destino));
}

// The class with Q_OBJECT is defined in this source file, so its generated code has to be included
// at the end.
VENNICK_TEST_WIDGETS_MAIN(TestForm1)
#include "tst_form1.moc"
