// The FTP client's connection dialog: its load on first use with one "New
// Profile", new profiles, renaming by typing in the list, choosing a profile,
// the boxes' edits into the current profile (the local folder into the
// view's current path too), the texts selected on entering a box, its
// controls, places and focus order, the masked password, closing and
// connecting unloading it, the connect over the FTPS test server through a
// real FTP client view, and the character shift.
#include "common/messagerecorder.h"
#include "common/settingsfile.h"
#include "common/tests/support/servidorprueba.h"
#include "common/tests/support/testenvironment.h"
#include "common/tests/support/widgetsmain.h"
#include "programs/vennickupdate/mdlmodule.h"
#include "programs/vennickupdate/tests/support/servidorftp.h"
#include "programs/vennickupdate/vistaftp.h"
#include "programs/vennickupdate/widgets/frmconnectfrm.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

#include <memory>

using testsupport::OpcionesFtp;
using testsupport::ServidorFtpPrueba;
using vennickupdate::frmConnectFRM;
using vennickupdate::VistaFtp;
namespace pruebatls = testsupport::pruebatls;

namespace {

// The server is started with this text as its password and the connecting tests type the same one,
// so the login passes; one of them also looks for it in the status text, where it must not show.
const QString kClave = QStringLiteral("Clave-de-prueba-4821");
const QString kUsuario = QStringLiteral("vennickupdate");

// The windows around the view: what it asked of them.
class VentanasGrabadas : public vennickupdate::VentanasVista
{
public:
    // The names of the calls in the order they came, repeats kept, so a test can count them. The
    // two methods with empty bodies leave no trace here.
    QStringList llamadas;
    void mostrarConexion() override { llamadas << QStringLiteral("mostrarConexion"); }
    void mostrarProgreso() override { llamadas << QStringLiteral("mostrarProgreso"); }
    void ocultarPrincipal() override { llamadas << QStringLiteral("ocultarPrincipal"); }
    void mostrarProgresoDeLaCola() override { llamadas << QStringLiteral("mostrarProgresoDeLaCola"); }
    // Runs no events: whatever a test sees after a connect was done inside the call itself.
    void dejarCorrerEventos() override { }
    void UpdateProgress() override { }
    void QueueDone() override { llamadas << QStringLiteral("QueueDone"); }
    void cerrarPrincipal() override { llamadas << QStringLiteral("cerrarPrincipal"); }
};

// A view over its own queue and the dialog it drives.
struct Banco
{
    // The view takes the queue, the windows and the recorder, and the dialog takes the view, so
    // each must exist before the one that receives it.
    explicit Banco(const QString &autoridad, QWidget *propietario = nullptr)
        : vista(cola, ventanas, mensajes, autoridad)
        , dialogo(vista, propietario)
    { }
    // Members are built in the order they are declared here and destroyed in reverse, whatever the
    // initialiser list says. Moving the view above the queue, or the dialog above the view, would
    // hand over objects not yet built.
    vennickupdate::mdlModule cola;
    VentanasGrabadas ventanas;
    common::ScopedMessageRecorder mensajes;
    VistaFtp vista;
    frmConnectFRM dialogo;
};

// Equal names stay as separate entries, so the result also shows the number of entries and their
// order.
QStringList nombres(const QComboBox *lista)
{
    QStringList n;
    for (int i = 0; i < lista->count(); ++i)
        n << lista->itemText(i);
    return n;
}

QStringList textosDeFilas(const vennickupdate::ListaVista &lista)
{
    QStringList t;
    for (const auto &f : lista.filas)
        t << f.texto;
    return t;
}

// Reading a box loads an unloaded dialog. A test that wants to see the dialog unloaded must check
// cargado() and ProfileCount() before it calls this.
QStringList cajas(frmConnectFRM &d)
{
    return { d.txtHost()->text(), d.txtUser()->text(), d.txtPassword()->text(), d.txtRemoteDir()->text(),
             d.txtLocalDir()->text() };
}

// Same order as the texts of the boxes, so both lists can be compared directly: host, user,
// password, remote folder, local folder.
QStringList campos(const frmConnectFRM::FTPProfile &p)
{
    return { p.Host, p.User, p.Password, p.RemoteDir, p.LocalDir };
}

// The box and the profile field of each column of the five.
QLineEdit *caja(frmConnectFRM &d, int i)
{
    // The index runs from 0 to 4 and is not checked. The order must stay that of the profile
    // fields, as tests use one number for both: column 4 is the local folder in either.
    QLineEdit *todas[] = { d.txtHost(), d.txtUser(), d.txtPassword(), d.txtRemoteDir(), d.txtLocalDir() };
    return todas[i];
}

// The widget that has the focus, a box's inner editor taken for its box.
QString conFoco()
{
    // An editable list may give the focus to its inner editor, which carries none of the dialog's
    // names; its parent then stands for it. The list itself, "cmbProfiles", passes both prefix
    // tests too ("cmb" is not "cmd"), but its parent is no list, so it stays as it is. Without a
    // focused widget the result is empty.
    QWidget *w = QApplication::focusWidget();
    if (w && !w->objectName().startsWith(QLatin1String("cmd"))
        && !w->objectName().startsWith(QLatin1String("txt")) && qobject_cast<QComboBox *>(w->parentWidget()))
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

} // namespace

// One FTPS server and one scratch folder serve all the tests, while each test builds its own view
// and dialog. What the server has recorded therefore grows from test to test.
class TstFrmConnectFRM : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::ScratchFolders> m_scratch;
    QString m_autoridad;
    QString m_casa;
    // Its home lies inside the scratch folders, so it has to stop before they are removed.
    std::unique_ptr<ServidorFtpPrueba> m_servidor;

    // A dialog whose three profiles hold texts of their own; the second is
    // current.
    static void tresPerfiles(frmConnectFRM &d)
    {
        // The first access to a box loads the dialog with one profile already in it, so "New
        // Profile" is clicked just for the second and the third. The texts name their place:
        // profile 2, column 0 gets "p2c0".
        for (int i = 1; i <= 3; ++i) {
            if (i > 1)
                d.cmdNew()->click();
            for (int c = 0; c < 5; ++c)
                caja(d, c)->setText(QStringLiteral("p%1c%2").arg(i).arg(c));
        }
        // The list counts from 0 and the profiles from 1: index 1 is profile 2. With a neighbour
        // on each side, a change that lands in the wrong profile shows.
        d.cmbProfiles()->setCurrentIndex(1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_scratch = std::make_unique<testsupport::ScratchFolders>();
        m_autoridad = m_scratch->root() + QStringLiteral("/autoridad.pem");
        QVERIFY(pruebatls::escribirAutoridad(m_autoridad));
        m_casa = m_scratch->root() + QStringLiteral("/ftp");
        // Creates the home along with its subfolder. Each of the two holds one file of a different
        // name, which later tells which folder was listed.
        QVERIFY(QDir().mkpath(m_casa + QStringLiteral("/paquete")));
        QVERIFY(testsupport::writeTestFile(m_casa + QStringLiteral("/inicio.txt"), "x"));
        QVERIFY(testsupport::writeTestFile(m_casa + QStringLiteral("/paquete/setup.ini"), "x"));
        OpcionesFtp opciones;
        opciones.contrasena = kClave;
        m_servidor = ServidorFtpPrueba::enMarcha(m_casa, opciones);
        // Port 0 means that the server did not come up; the connecting tests could not work
        // without it.
        QVERIFY(m_servidor->puerto() != 0);
    }

    void cleanupTestCase()
    {
        // The server goes first, while its home folder still exists.
        m_servidor.reset();
        m_scratch.reset();
    }

    // Load on first use

    void primerUsoCarga_data()
    {
        QTest::addColumn<QString>("uso");
        QTest::newRow("una caja leída") << "caja";
        QTest::newRow("la lista") << "lista";
        QTest::newRow("mostrado") << "mostrar";
        QTest::newRow("cargar") << "cargar";
    }
    void primerUsoCarga()
    {
        QFETCH(QString, uso);
        Banco b(m_autoridad);
        // cargado() and ProfileCount() do not load the dialog, so the state before the first use
        // can be read here. Any box or list accessor above this line would spoil the check.
        QVERIFY(!b.dialogo.cargado());
        QCOMPARE(b.dialogo.ProfileCount(), 0);
        if (uso == QLatin1String("caja"))
            b.dialogo.txtUser();
        else if (uso == QLatin1String("lista"))
            b.dialogo.cmbProfiles();
        else if (uso == QLatin1String("mostrar"))
            b.dialogo.show();
        else
            b.dialogo.cargar();
        QVERIFY(b.dialogo.cargado());
        QCOMPARE(b.dialogo.ProfileCount(), 1);
        QCOMPARE(b.dialogo.CurrentProfile(), 1);
        QCOMPARE(b.dialogo.Profiles(1).ProfileName, QStringLiteral("New Profile"));
        // QStringList(5) is five empty strings, one for each field; the same value stands for five
        // empty boxes below.
        QCOMPARE(campos(b.dialogo.Profiles(1)), QStringList(5));
        QCOMPARE(nombres(b.dialogo.cmbProfiles()), QStringList { QStringLiteral("New Profile") });
        QCOMPARE(b.dialogo.cmbProfiles()->currentText(), QStringLiteral("New Profile"));
        QCOMPARE(cajas(b.dialogo), QStringList(5));
    }

    // Profiles

    void nuevoPerfilAlFinal()
    {
        // The texts typed first belong to profile 1. Each click then adds a profile, makes it
        // current and empties the boxes, and that emptying must not be written back into the
        // profile left behind.
        Banco b(m_autoridad);
        for (int c = 0; c < 5; ++c)
            caja(b.dialogo, c)->setText(QStringLiteral("uno%1").arg(c));
        QTest::mouseClick(b.dialogo.cmdNew(), Qt::LeftButton);
        QTest::mouseClick(b.dialogo.cmdNew(), Qt::LeftButton);
        QCOMPARE(b.dialogo.ProfileCount(), 3);
        QCOMPARE(b.dialogo.CurrentProfile(), 3);
        // Names may repeat, so a profile is known by its position and not by its name.
        QCOMPARE(nombres(b.dialogo.cmbProfiles()), QStringList(3, QStringLiteral("New Profile")));
        QCOMPARE(b.dialogo.cmbProfiles()->currentIndex(), 2);
        QCOMPARE(cajas(b.dialogo), QStringList(5));
        // Still the typed texts: the boxes were cleared for profile 2 after the current profile
        // had changed.
        QCOMPARE(campos(b.dialogo.Profiles(1)), (QStringList { "uno0", "uno1", "uno2", "uno3", "uno4" }));
        QCOMPARE(campos(b.dialogo.Profiles(2)), QStringList(5));
        QCOMPARE(campos(b.dialogo.Profiles(3)), QStringList(5));
    }

    void escribirEnLaListaRenombra()
    {
        Banco b(m_autoridad);
        tresPerfiles(b.dialogo);
        QLineEdit *edicion = b.dialogo.cmbProfiles()->lineEdit();
        QVERIFY(edicion);
        // The cursor stands after "New", in the middle of the name, so that a rename which
        // rewrites the entry and loses the cursor would be noticed: 3 plus the two typed letters
        // must give 5.
        edicion->setCursorPosition(3);
        QTest::keyClicks(edicion, QStringLiteral("XY"));
        QCOMPARE(b.dialogo.Profiles(2).ProfileName, QStringLiteral("NewXY Profile"));
        // All three entries had the same name before, and just the second changed: the rename goes
        // by position. A search by name would have hit the first.
        QCOMPARE(nombres(b.dialogo.cmbProfiles()),
                 (QStringList { "New Profile", "NewXY Profile", "New Profile" }));
        QCOMPARE(b.dialogo.CurrentProfile(), 2);
        // Editing the text must not deselect the entry, or the next key would have no profile to
        // rename.
        QCOMPARE(b.dialogo.cmbProfiles()->currentIndex(), 1);
        QCOMPARE(edicion->text(), QStringLiteral("NewXY Profile"));
        QCOMPARE(edicion->cursorPosition(), 5);
        QVERIFY(!edicion->hasSelectedText());
        // The current profile's boxes stay as they were.
        QCOMPARE(cajas(b.dialogo), campos(b.dialogo.Profiles(2)));
        QCOMPARE(b.dialogo.Profiles(2).Host, QStringLiteral("p2c0"));
        // Every name may go, and the entry stays.
        edicion->selectAll();
        QTest::keyClick(edicion, Qt::Key_Backspace);
        // An empty name is kept as a name: the profile is neither dropped nor given the default
        // again.
        QCOMPARE(b.dialogo.Profiles(2).ProfileName, QString());
        QCOMPARE(b.dialogo.ProfileCount(), 3);
        QCOMPARE(b.dialogo.cmbProfiles()->count(), 3);
        QCOMPARE(b.dialogo.Profiles(1).ProfileName, QStringLiteral("New Profile"));
    }

    void elegirPerfilLoMuestra()
    {
        Banco b(m_autoridad);
        tresPerfiles(b.dialogo);
        QCOMPARE(b.dialogo.CurrentProfile(), 2);
        QCOMPARE(cajas(b.dialogo), (QStringList { "p2c0", "p2c1", "p2c2", "p2c3", "p2c4" }));
        b.dialogo.cmbProfiles()->setCurrentIndex(0);
        QCOMPARE(b.dialogo.CurrentProfile(), 1);
        QCOMPARE(cajas(b.dialogo), (QStringList { "p1c0", "p1c1", "p1c2", "p1c3", "p1c4" }));
        // Showing a profile fills the local folder box, and that box's text passes on to the
        // view's current path; choosing a profile therefore moves the view's path as well.
        QCOMPARE(b.vista.txtCurPath, QStringLiteral("p1c4"));
        // Choosing shows; it changes no profile.
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(b.dialogo.Profiles(i).Host, QStringLiteral("p%1c0").arg(i));
    }

    void editarCajaCambiaElPerfilActual_data()
    {
        QTest::addColumn<int>("columna");
        QTest::newRow("txtHost") << 0;
        QTest::newRow("txtUser") << 1;
        QTest::newRow("txtPassword") << 2;
        QTest::newRow("txtRemoteDir") << 3;
        QTest::newRow("txtLocalDir") << 4;
    }
    void editarCajaCambiaElPerfilActual()
    {
        QFETCH(int, columna);
        Banco b(m_autoridad);
        tresPerfiles(b.dialogo);
        // Set after the three profiles are filled, since filling their local folder boxes writes
        // to this same path.
        b.vista.txtCurPath = QStringLiteral("/antes/");
        QLineEdit *c = caja(b.dialogo, columna);
        // The keys go in at the cursor; at the end they append, so column 0 turns "p2c0" into
        // "p2c0z9".
        c->setCursorPosition(c->text().size());
        QTest::keyClicks(c, QStringLiteral("z9"));
        const QString esperado = QStringLiteral("p2c%1z9").arg(columna);
        QCOMPARE(campos(b.dialogo.Profiles(2)).at(columna), esperado);
        for (int i : { 1, 3 })
            QCOMPARE(campos(b.dialogo.Profiles(i)).at(columna), QStringLiteral("p%1c%2").arg(i).arg(columna));
        // Column 4, the local folder, is the one that reaches the view. The other four must leave
        // the path alone.
        QCOMPARE(b.vista.txtCurPath, columna == 4 ? esperado : QStringLiteral("/antes/"));
        // A text set by code counts as well.
        c->setText(QStringLiteral("puesto"));
        QCOMPARE(campos(b.dialogo.Profiles(2)).at(columna), QStringLiteral("puesto"));
    }

    // Window

    void controlesYSitios_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("texto");
        // Places are given in twips, 15 to a pixel. Every number in the rows divides evenly: 120,
        // 120, 2055, 255 becomes 8, 8, 137, 17.
        QTest::addColumn<QRect>("twips");
        QTest::newRow("Label1") << "Label1"
                                << "Profile Name:" << QRect(120, 120, 2055, 255);
        QTest::newRow("cmbProfiles") << "cmbProfiles"
                                     << "New Profile" << QRect(2280, 90, 2175, 315);
        QTest::newRow("Label2") << "Label2"
                                << "Host Name/Address:" << QRect(120, 480, 2055, 255);
        QTest::newRow("txtHost") << "txtHost"
                                 << "" << QRect(2280, 480, 2535, 285);
        QTest::newRow("Label3") << "Label3"
                                << "User ID" << QRect(120, 840, 2055, 255);
        QTest::newRow("txtUser") << "txtUser"
                                 << "" << QRect(2280, 840, 2535, 285);
        QTest::newRow("Label4") << "Label4"
                                << "Password:" << QRect(120, 1200, 2055, 255);
        QTest::newRow("txtPassword") << "txtPassword"
                                     << "" << QRect(2280, 1200, 2535, 285);
        QTest::newRow("Label6") << "Label6"
                                << "Initial remote direcory:" << QRect(120, 1560, 2055, 255);
        QTest::newRow("txtRemoteDir") << "txtRemoteDir"
                                      << "" << QRect(2280, 1560, 2535, 285);
        QTest::newRow("Label7") << "Label7"
                                << "Initial local directory:" << QRect(120, 1920, 2055, 255);
        QTest::newRow("txtLocalDir") << "txtLocalDir"
                                     << "" << QRect(2280, 1920, 2535, 285);
        QTest::newRow("cmdNew") << "cmdNew"
                                << "New Profile" << QRect(120, 2400, 1335, 375);
        QTest::newRow("cmdConnect") << "cmdConnect"
                                    << "Connect" << QRect(3840, 2400, 1215, 375);
    }
    void controlesYSitios()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, texto);
        QFETCH(QRect, twips);
        Banco b(m_autoridad);
        // findChild does not load the dialog as the accessors do, so the load is asked for before
        // the list's text is read.
        b.dialogo.cargar();
        QCOMPARE(b.dialogo.windowTitle(), QStringLiteral("Connect"));
        // The button at the lower right ends at (3840 + 1215) / 15 = 337 and (2400 + 375) / 15 =
        // 185, which leaves 8 pixels on each side.
        QCOMPARE(b.dialogo.size(), QSize(345, 193));
        // Equal limits mean that the window cannot be resized.
        QCOMPARE(b.dialogo.minimumSize(), b.dialogo.maximumSize());
        const Qt::WindowFlags banderas = b.dialogo.windowFlags();
        QVERIFY(!(banderas & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(banderas & Qt::WindowCloseButtonHint);

        auto *w = b.dialogo.findChild<QWidget *>(nombre);
        QVERIFY2(w, qPrintable(nombre));
        QCOMPARE(w->geometry(),
                 QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
        // The kind of widget decides what its expected text is compared with: a label's or
        // button's caption, a box's content, or the list's current entry.
        if (auto *l = qobject_cast<QLabel *>(w)) {
            QCOMPARE(l->text(), texto);
            QVERIFY(l->alignment() & Qt::AlignRight);
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            QCOMPARE(e->text(), texto);
            QCOMPARE(e->echoMode(),
                     nombre == QLatin1String("txtPassword") ? QLineEdit::Password : QLineEdit::Normal);
            // The masking character comes from the style and not from the box, so it is asked of
            // the style with the box as the widget.
            if (e->echoMode() == QLineEdit::Password)
                QCOMPARE(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e), int('*'));
        } else if (auto *p = qobject_cast<QPushButton *>(w)) {
            QCOMPARE(p->text(), texto);
        } else {
            auto *lista = qobject_cast<QComboBox *>(w);
            QVERIFY(lista && lista->isEditable());
            QCOMPARE(lista->currentText(), texto);
        }
    }

    void ordenDelFocoYTextoSeleccionado()
    {
        Banco b(m_autoridad);
        b.dialogo.show();
        // Keyboard focus is given to the active window; without the wait the Tab keys could find
        // no focused widget.
        QVERIFY(QTest::qWaitForWindowActive(&b.dialogo));
        // With empty boxes the selection check further down would compare two empty texts and
        // prove nothing.
        for (int c = 0; c < 5; ++c)
            caja(b.dialogo, c)->setText(QStringLiteral("texto %1").arg(c));
        b.dialogo.cmdConnect()->setFocus(Qt::OtherFocusReason);
        QStringList orden { conFoco() };
        // The ring has eight stops, so eight Tabs from the Connect button come back to it; with
        // the start, the order holds nine names.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            orden << conFoco();
            // The name prefix leaves out the list's inner editor, which is a QLineEdit as well.
            if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                e && e->objectName().startsWith(QLatin1String("txt")))
                QCOMPARE(e->selectedText(), e->text());
        }
        QCOMPARE(orden,
                 (QStringList { "cmdConnect", "cmbProfiles", "txtHost", "txtUser", "txtPassword",
                                "txtRemoteDir", "txtLocalDir", "cmdNew", "cmdConnect" }));
        // Entered by a click too.
        b.dialogo.txtUser()->deselect();
        // The Tab round had left the user box selected, hence the deselect before this. QLineEdit
        // selects its text by itself on entry by Tab but not by mouse, so a selection after
        // MouseFocusReason is the dialog's own work.
        b.dialogo.txtHost()->setFocus(Qt::MouseFocusReason);
        b.dialogo.txtUser()->setFocus(Qt::MouseFocusReason);
        QCOMPARE(b.dialogo.txtUser()->selectedText(), QStringLiteral("texto 1"));
    }

    void cerrarDescargaYCentraDeNuevo()
    {
        // Declared before the bench so that it outlives the dialog: a parent widget deletes its
        // children, and the dialog is a member that must not be deleted that way.
        QWidget propietario;
        propietario.setGeometry(100, 80, 900, 700);
        propietario.show();
        QVERIFY(QTest::qWaitForWindowExposed(&propietario));
        Banco b(m_autoridad, &propietario);
        b.dialogo.show();
        QVERIFY(QTest::qWaitForWindowActive(&b.dialogo));
        const QPoint centrado = b.dialogo.pos();
        QVERIFY(propietario.frameGeometry().contains(b.dialogo.frameGeometry()));
        // A text, a second profile and a new position are three traces that the close has to wipe
        // out.
        b.dialogo.txtHost()->setText(QStringLiteral("ftp.ejemplo"));
        b.dialogo.cmdNew()->click();
        b.dialogo.move(centrado + QPoint(40, 30));
        QTest::keyClick(&b.dialogo, Qt::Key_Escape);
        QVERIFY(!b.dialogo.isVisible());
        QVERIFY(!b.dialogo.cargado());
        QCOMPARE(b.dialogo.ProfileCount(), 0);
        b.dialogo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b.dialogo));
        // The place is worked out again on each load: the move by 40 and 30 pixels is forgotten
        // along with the profiles.
        QCOMPARE(b.dialogo.pos(), centrado);
        QCOMPARE(b.dialogo.ProfileCount(), 1);
        QCOMPARE(cajas(b.dialogo), QStringList(5));
    }

    // Connect

    // The dialog's own steps, whatever the session makes of them.
    void conectarDescargaElDialogo()
    {
        Banco b(m_autoridad);
        // A marker: if this text is still there when OK comes, the old status was not cleared
        // before connecting.
        b.vista.txtStatus = QStringLiteral("estado anterior");
        b.vista.txtCurPath = QStringLiteral("/previa/");
        b.dialogo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b.dialogo));
        b.dialogo.txtHost()->setText(QStringLiteral("127.0.0.1:1"));
        b.dialogo.txtPassword()->setText(QStringLiteral("secreta"));
        // The new profile is current and its boxes are empty when Connect is pressed; the texts
        // typed before stay in the first profile. The unload has to remove both.
        b.dialogo.cmdNew()->click();
        QSignalSpy ok(&b.dialogo, &frmConnectFRM::OK);
        bool cargadoEnOk = false;
        QString estadoEnOk;
        // After the click the dialog is already unloaded, so its state is noted while the signal
        // runs. This fixes the order: status cleared, OK sent, profiles unloaded.
        connect(&b.dialogo, &frmConnectFRM::OK, this, [&] {
            cargadoEnOk = b.dialogo.cargado();
            estadoEnOk = b.vista.txtStatus;
        });
        QTest::mouseClick(b.dialogo.cmdConnect(), Qt::LeftButton);
        QCOMPARE(ok.count(), 1);
        QVERIFY(cargadoEnOk);
        QVERIFY2(!estadoEnOk.contains(QLatin1String("estado anterior")), qPrintable(estadoEnOk));
        QCOMPARE(b.vista.cmdConnect.caption, QStringLiteral("Disconnect"));
        // Unloaded: hidden, no profile left, nothing of them shown.
        QVERIFY(!b.dialogo.isVisible());
        QVERIFY(!b.dialogo.cargado());
        QCOMPARE(b.dialogo.ProfileCount(), 0);
        // Profiles count from 1, so 0 means that none is current.
        QCOMPARE(b.dialogo.CurrentProfile(), 0);
        // The local folder box was empty all along, so neither the new profile nor the unload may
        // blank the view's path.
        QCOMPARE(b.vista.txtCurPath, QStringLiteral("/previa/"));
        // The next use is a fresh dialog.
        QCOMPARE(cajas(b.dialogo), QStringList(5));
        QCOMPARE(nombres(b.dialogo.cmbProfiles()), QStringList { QStringLiteral("New Profile") });
        QCOMPARE(b.dialogo.CurrentProfile(), 1);
    }

    void conectarCarpetaLocal_data()
    {
        QTest::addColumn<QString>("caso");
        // Whether the connect replaces the rows of the local list. It does so for a folder with
        // files in it; in the other cases the rows stay.
        QTest::addColumn<bool>("lista");
        QTest::newRow("vacía la caja") << "" << false;
        QTest::newRow("no existe") << "noexiste" << false;
        QTest::newRow("un fichero") << "fichero" << false;
        QTest::newRow("carpeta vacía") << "vacia" << false;
        QTest::newRow("carpeta con ficheros") << "llena" << true;
    }
    void conectarCarpetaLocal()
    {
        QFETCH(QString, caso);
        QFETCH(bool, lista);
        // The scratch folder is shared by all the rows, so the row's name gives each one a folder
        // of its own.
        const QString base
            = m_scratch->root() + QStringLiteral("/local-") + QString::fromUtf8(QTest::currentDataTag());
        QVERIFY(QDir().mkpath(base + QStringLiteral("/vacia")));
        QVERIFY(QDir().mkpath(base + QStringLiteral("/llena")));
        QVERIFY(testsupport::writeTestFile(base + QStringLiteral("/fichero"), "x"));
        QVERIFY(testsupport::writeTestFile(base + QStringLiteral("/llena/local.txt"), "x"));
        Banco b(m_autoridad);
        // A row that no listing could produce: if it survives, the local list was left untouched;
        // if it is gone, the list was cleared before it was filled.
        vennickupdate::FilaLista previa;
        previa.texto = QStringLiteral("fila previa");
        b.vista.lvLocal.filas << previa;
        if (!caso.isEmpty())
            b.dialogo.txtLocalDir()->setText(base + QLatin1Char('/') + caso);
        b.dialogo.txtHost()->setText(m_servidor->hostPuerto());
        b.dialogo.txtUser()->setText(kUsuario);
        b.dialogo.txtPassword()->setText(kClave);
        // Called directly and not through a click, so the dialog need not be shown. The listing is
        // complete when the call returns.
        b.dialogo.cmdConnect_Click();
        const QStringList filas = textosDeFilas(b.vista.lvLocal);
        if (lista) {
            // Waits for the view's listing.
            QVERIFY2(filas.contains(QStringLiteral("local.txt")), qPrintable(filas.join(u'|')));
            QVERIFY(!filas.contains(QStringLiteral("fila previa")));
        } else {
            // This holds for the empty folder too: its old rows are not cleared, although the
            // folder exists.
            QCOMPARE(filas, QStringList { QStringLiteral("fila previa") });
        }
    }

    // Waits for the view: the session, the status, the listing and the
    // progress window.
    void conectarListaElServidor_data()
    {
        QTest::addColumn<QString>("remota");
        QTest::addColumn<QString>("listado");
        QTest::newRow("sin carpeta remota: la de inicio") << ""
                                                          << "inicio.txt";
        QTest::newRow("con carpeta remota") << "paquete"
                                            << "setup.ini";
    }
    void conectarListaElServidor()
    {
        QFETCH(QString, remota);
        QFETCH(QString, listado);
        Banco b(m_autoridad);
        b.dialogo.txtRemoteDir()->setText(remota);
        b.dialogo.txtHost()->setText(m_servidor->hostPuerto());
        b.dialogo.txtUser()->setText(kUsuario);
        b.dialogo.txtPassword()->setText(kClave);
        // The server has also recorded the commands of earlier tests and rows. The count taken
        // here cuts them off, so that an older CWD is not taken for one of this connect.
        const qsizetype ordenesAntes = m_servidor->ordenes().size();
        QSignalSpy ok(&b.dialogo, &frmConnectFRM::OK);
        QStringList listadoEnOk;
        // Copied while OK is being sent: the remote listing must be there by then, not just when
        // the call returns.
        connect(&b.dialogo, &frmConnectFRM::OK, this, [&] { listadoEnOk = textosDeFilas(b.vista.lvRemote); });
        b.dialogo.cmdConnect_Click();
        QCOMPARE(ok.count(), 1);
        QVERIFY(b.vista.rfConnection.Connected);
        const QStringList ordenes = m_servidor->ordenes().mid(ordenesAntes);
        const bool cambio = std::any_of(ordenes.cbegin(), ordenes.cend(), [](const QString &o) {
            return o.startsWith(QLatin1String("CWD")) && o.contains(QLatin1String("paquete"));
        });
        // Checks both directions: a remote folder must bring a CWD into it, and an empty box must
        // bring none.
        QVERIFY2(cambio == !remota.isEmpty(), qPrintable(ordenes.join(u'|')));
        QVERIFY2(listadoEnOk.contains(listado), qPrintable(listadoEnOk.join(u'|')));
        QVERIFY(!b.vista.txtStatus.isEmpty());
        // The status text reports on the session, and the password must not appear in it.
        QVERIFY(!b.vista.txtStatus.contains(kClave));
        QCOMPARE(b.ventanas.llamadas.count(QStringLiteral("mostrarProgreso")), 1);
        QVERIFY(!b.dialogo.cargado());
        // Unloading the dialog leaves the session open, as the check of Connected above shows, so
        // it is closed here before the view goes.
        b.vista.rfConnection.Disconnect();
    }

    // The character shift

    void encryptYSuContrario_data()
    {
        QTest::addColumn<int>("iEncrypt");
        QTest::newRow("1") << 1;
        QTest::newRow("-1") << -1;
        QTest::newRow("0") << 0;
        // The step is 7 codes, as the fixed texts of the next test show: 36 * 7 = 252 stays under
        // the 256 codes, while 37 * 7 = 259 would pass a full turn.
        QTest::newRow("36, el mayor") << 36;
        QTest::newRow("-36, el menor") << -36;
        // 100 * 7 = 700 goes round more than twice and ends as a shift of 188.
        QTest::newRow("100, fuera del margen") << 100;
    }
    void encryptYSuContrario()
    {
        QFETCH(int, iEncrypt);
        QByteArray codigos(256, Qt::Uninitialized), desplazados(256, Qt::Uninitialized);
        const int paso = iEncrypt * frmConnectFRM::PasoCifrado;
        for (int i = 0; i < 256; ++i) {
            codigos[i] = char(i);
            // In C++ the remainder of a negative number is negative or zero, so 256 is added
            // before the second remainder. Code 0 shifted by -7 gives -7, then 249.
            desplazados[i] = char(((i + paso) % 256 + 256) % 256);
        }
        // Holds each of the 256 codes once, so a code that is lost or merged with another in
        // either direction breaks the comparison.
        const QString original = common::decodeWindows1252(codigos);
        // Encrypt changes its argument as well as returning the result; the copy keeps the
        // original for the way back.
        QString texto = original;
        const QString cifrado = frmConnectFRM::Encrypt(texto, qint16(iEncrypt));
        QCOMPARE(cifrado, common::decodeWindows1252(desplazados));
        QCOMPARE(texto, cifrado);
        // The opposite sign undoes the shift because the codes wrap round and none is cut off at
        // the ends.
        QCOMPARE(frmConnectFRM::Encrypt(texto, qint16(-iEncrypt)), original);
        QCOMPARE(texto, original);
    }

    void encryptFueraDeLaPaginaDeCodigos()
    {
        // A character without a Windows-1252 code counts as "?".
        QString texto = QStringLiteral("a中€");
        // "a" is code 97 and becomes 104, "h"; the Chinese character counts as "?", 63, and
        // becomes 70, "F"; the euro sign is 128 and becomes 135, the double dagger. The middle one
        // cannot be shifted back to what it was.
        QCOMPARE(frmConnectFRM::Encrypt(texto, 1), QStringLiteral("hF\u2021"));
        QString vacio;
        QCOMPARE(frmConnectFRM::Encrypt(vacio, 1), QString());
    }
};

// The moc output is included after this because the class with Q_OBJECT is defined in this source
// and not in a header.
VENNICK_TEST_WIDGETS_MAIN(TstFrmConnectFRM)
#include "tst_frmconnectfrm.moc"
