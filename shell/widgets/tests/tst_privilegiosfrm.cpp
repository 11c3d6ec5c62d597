// The user administration window on a program database: what an
// administrator and a normal user may touch, the type switch in the grid,
// creation with the password boxes cleared, deletion of the last
// administrator and of one's own account, the photo buttons and the server
// tab.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/widgetsmain.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"
#include "data/widgets/servicio.h"
#include "shell/nodisponible.h"
#include "shell/ologin.h"
#include "shell/tests/support/sesionfixture.h"
#include "shell/usuarios.h"
#include "shell/widgets/privilegiosfrm.h"
#include "shell/widgets/tests/support/ventanasprueba.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

using shell::PrivilegiosFRM;
using shell::Usuarios;

// Makes the enum storable in a QVariant, which addColumn and QFETCH need for the "programa" column
// of solapaDelServidor.
Q_DECLARE_METATYPE(common::ProgramId)

namespace {

// The password given to the accounts that these tests create through the fixture, so entrar needs
// just the user's name.
const QString kClave = QStringLiteral("Clave de Prueba");
// The window's installed background, help page and default photo.
const QStringList kInstalados { QStringLiteral("datoslocales/mask/pref"),
                                QStringLiteral("datoslocales/profiles") };

// Signs a user in and checks the session's own state afterwards. QVERIFY2 returns from this helper
// alone: a failed login marks the test as failed, but the caller's next lines still run. Calling
// it again with another name changes the signed-in user, as crearUsuario does.
void entrar(shelltest::SesionFixture &f, const QString &usuario)
{
    f.sesion().Login(usuario, kClave);
    QVERIFY2(f.sesion().Logueado(), qPrintable(usuario));
}

// The grid row of a user, by the name shown.
int filaDe(PrivilegiosFRM &w, const QString &usuario)
{
    const QAbstractItemModel *m = w.ListaMensajes()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, PrivilegiosFRM::ColumnaUsuario).data().toString() == usuario)
            return r;
    // No row has -1. Tests also use this as proof that a user is gone from the list or was never
    // added.
    return -1;
}

// A missing user gives an empty string, so a comparison with an expected type fails cleanly
// instead of reading through row -1.
QString tipoMostrado(PrivilegiosFRM &w, const QString &usuario)
{
    const int fila = filaDe(w, usuario);
    return fila < 0 ? QString()
                    : w.ListaMensajes()->model()->index(fila, PrivilegiosFRM::ColumnaTipo).data().toString();
}

// Makes the user's row the current one, as a click on it does.
bool seleccionar(PrivilegiosFRM &w, const QString &usuario)
{
    const int fila = filaDe(w, usuario);
    if (fila < 0)
        return false;
    // Setting the current index drives the window's own selection handling without needing the
    // list page in front. The result is true only if Label2 then shows the same name, so a true
    // here means the window has followed the selection, not just that the row exists.
    w.ListaMensajes()->setCurrentIndex(
        w.ListaMensajes()->model()->index(fila, PrivilegiosFRM::ColumnaUsuario));
    return w.findChild<QLabel *>(QStringLiteral("Label2"))->text() == usuario;
}

// Changes a type the way a user does, with a real mouse click in the type cell. The user must be
// in the list, since row -1 gives an invalid index that has no cell to click.
void pulsarTipo(PrivilegiosFRM &w, const QString &usuario)
{
    // The window opens on page 1 of this tab widget, so the list page has to be brought forward
    // before its cells have a place on screen that can be clicked.
    w.Solapa2()->setCurrentIndex(0);
    QTableView *v = w.ListaMensajes();
    const QModelIndex celda = v->model()->index(filaDe(w, usuario), PrivilegiosFRM::ColumnaTipo);
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
    // table view itself.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(celda).center());
}

QPushButton *boton(PrivilegiosFRM &w, const char *nombre)
{
    return w.findChild<QPushButton *>(QString::fromLatin1(nombre));
}

// A JPEG picture padded to exactly `bytes` bytes (data after the end marker
// is ignored by readers); `valida` false gives bytes that are no picture.
QString foto(shelltest::SesionFixture &f, qint64 bytes, bool valida = true)
{
    // With valida true the buffer first receives a small encoded picture and is then filled up
    // with zero bytes. With false it stays empty here, so foto(f, 100, false) writes 100 times
    // 'x'.
    QByteArray contenido;
    if (valida) {
        QImage imagen(58, 68, QImage::Format_RGB32);
        imagen.fill(QColor(200, 120, 40));
        QBuffer b(&contenido);
        b.open(QIODevice::WriteOnly);
        imagen.save(&b, "JPG");
    }
    // `bytes` must be at least the size of the encoded picture. With less, no padding is added,
    // the number of bytes written differs from `bytes`, and the function returns an empty path.
    contenido.append(QByteArray(bytes - contenido.size(), valida ? '\0' : 'x'));
    // Size and validity are part of the name, so the three pictures of one test lie side by side;
    // the broken one of 100 bytes becomes foto_100_0.jpg.
    const QString ruta = f.carpetas().root() + QStringLiteral("/foto_%1_%2.jpg").arg(bytes).arg(valida);
    QFile out(ruta);
    // An empty path stands for any failure to open or write the file. Callers have to check it,
    // because an empty file name queued for the file dialog means "cancelled".
    if (!out.open(QIODevice::WriteOnly) || out.write(contenido) != bytes)
        return QString();
    return ruta;
}

// Opens the window for whoever is signed in at that moment, so entrar comes first. The window
// refers to the fixture's session and connection, and callers declare it after the fixture so that
// it is destroyed before it. It doesn't wait for the window to appear on screen; tests that depend
// on positions do that themselves.
std::unique_ptr<PrivilegiosFRM> abrir(shelltest::SesionFixture &f)
{
    auto w = std::make_unique<PrivilegiosFRM>(f.sesion(), f.conexion());
    w->show();
    return w;
}

} // namespace

// Qt Test runs these slots in the order of declaration, and a slot ending in _data supplies the
// rows for the one of the same name. Each test prepares its own session fixture and users, so none
// relies on what an earlier one left behind.
class TstPrivilegiosFRM : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void derechosEnLaVentana_data();
    void derechosEnLaVentana();
    void cambioDeTipoEnLaLista();
    void crearUsuario();
    void eliminarUsuarios();
    void eliminarLaPropiaCuenta();
    void fotos();
    void solapaDelServidor_data();
    void solapaDelServidor();
    void controlesDentroDeSusPaginas_data();
    void controlesDentroDeSusPaginas();
    void captura();
};

void TstPrivilegiosFRM::derechosEnLaVentana_data()
{
    QTest::addColumn<bool>("administrador");
    QTest::newRow("administrator") << true;
    QTest::newRow("normal user") << false;
}

// Runs once per role with the same two users. The expected state of most controls is simply the
// value of `administrador`; the lines that don't use it hold for both roles.
void TstPrivilegiosFRM::derechosEnLaVentana()
{
    QFETCH(bool, administrador);
    SHELL_PREPARE_SESSION(f);
    QVERIFY(f.crearUsuario(QStringLiteral("jefe"), kClave, true));
    QVERIFY(f.crearUsuario(QStringLiteral("pepe"), kClave, false));
    entrar(f, administrador ? QStringLiteral("jefe") : QStringLiteral("pepe"));
    auto w = abrir(f);
    QCOMPARE(w->windowTitle(), QStringLiteral("Opciones de Configuración"));
    QCOMPARE(w->Solapa1()->tabText(0), QStringLiteral("Usuarios     "));
    QCOMPARE(w->Solapa1()->tabText(1), QStringLiteral("Configuración del Servidor de Datos  "));
    // The window starts on the page for creating a user, not on the list.
    QCOMPARE(w->Solapa2()->currentIndex(), 1);

    QCOMPARE(w->Check1()->isEnabled(), administrador);
    QCOMPARE(boton(*w, "Command4")->isEnabled(), administrador);
    // This button stays enabled for a normal user too. The refusal comes when it is pressed, which
    // crearUsuario checks.
    QVERIFY(boton(*w, "CrearUsuario")->isEnabled());

    const QAbstractItemModel *m = w->ListaMensajes()->model();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->headerData(PrivilegiosFRM::ColumnaTipo, Qt::Horizontal).toString(), QStringLiteral("Tipo"));
    QCOMPARE(tipoMostrado(*w, QStringLiteral("jefe")), QStringLiteral("Usuario Administrador"));
    QCOMPARE(tipoMostrado(*w, QStringLiteral("pepe")), QStringLiteral("Usuario Normal"));
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex nombre = m->index(r, PrivilegiosFRM::ColumnaUsuario);
        const QModelIndex tipo = m->index(r, PrivilegiosFRM::ColumnaTipo);
        // The name column is read-only for both roles; only the type column follows the
        // administrator right.
        QVERIFY2(!(m->flags(nombre) & Qt::ItemIsEditable), qPrintable(nombre.data().toString()));
        QCOMPARE(bool(m->flags(tipo) & Qt::ItemIsEditable), administrador);
        // The tooltip on the name is the type plus a suffix. For a normal user the suffix is a
        // single space, so pepe's row gives "Usuario Normal " with the space at the end.
        const QString esperado = tipo.data().toString()
            + (administrador ? QStringLiteral(" (haz clic para cambiar el tipo)") : QStringLiteral(" "));
        QCOMPARE(nombre.data(Qt::ToolTipRole).toString(), esperado);
    }
    // The photo buttons: a normal user's own row only.
    QVERIFY(seleccionar(*w, QStringLiteral("jefe")));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label4"))->text(),
             QStringLiteral("Usuario Administrador "));
    // jefe's row is somebody else's when pepe is signed in, so the button for choosing a photo is
    // off for him and on for the administrator.
    QCOMPARE(boton(*w, "Command2")->isEnabled(), administrador);
    QVERIFY(seleccionar(*w, QStringLiteral("pepe")));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label4"))->text(), QStringLiteral("Usuario Normal "));
    QVERIFY(boton(*w, "Command2")->isEnabled());
    // pepe has no photo stored, so there is nothing to remove and the default picture is shown,
    // whoever is signed in.
    QVERIFY(!boton(*w, "Command3")->isEnabled());
    QCOMPARE(w->fotoMostrada(), f.sesion().fotoPorDefecto());

    // Refusals come from where the change is made, whatever the buttons say.
    if (!administrador) {
        // The slot is called directly because the button is disabled for this user and would
        // ignore a mouse click. pepe's own row is the selected one, and even that is refused.
        w->Command4_Click();
        QCOMPARE(f.mensajes().texts(), QStringList { Usuarios::TextoSoloAdministradorElimina.toString() });
        QCOMPARE(m->rowCount(), 2);
    }
}

void TstPrivilegiosFRM::cambioDeTipoEnLaLista()
{
    SHELL_PREPARE_SESSION(f);
    // The ids are kept to read the users' fields straight from the database, independently of what
    // the grid shows.
    const qint64 jefe = f.crearUsuario(QStringLiteral("jefe"), kClave, true);
    const qint64 pepe = f.crearUsuario(QStringLiteral("pepe"), kClave, false);
    entrar(f, QStringLiteral("jefe"));
    auto w = abrir(f);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    // The only administrator stays one.
    pulsarTipo(*w, QStringLiteral("jefe"));
    QCOMPARE(f.mensajes().texts(), QStringList { Usuarios::mensajeUltimoAdministradorTipo() });
    // In the field "imagen" 1 is an administrator and 0 a normal user. It must still be 1 after
    // the refused click.
    QCOMPARE(f.valorUsuario(jefe, QStringLiteral("imagen")).toInt(), 1);
    QCOMPARE(tipoMostrado(*w, QStringLiteral("jefe")), QStringLiteral("Usuario Administrador"));

    // A click switches a normal user, in the database and the list.
    f.mensajes().clear();
    pulsarTipo(*w, QStringLiteral("pepe"));
    QVERIFY(f.mensajes().records().isEmpty());
    QCOMPARE(f.valorUsuario(pepe, QStringLiteral("imagen")).toInt(), 1);
    QCOMPARE(tipoMostrado(*w, QStringLiteral("pepe")), QStringLiteral("Usuario Administrador"));
    // The second click takes the same user back from 1 to 0. This is allowed because jefe is still
    // an administrator, unlike in the first case above.
    pulsarTipo(*w, QStringLiteral("pepe"));
    QCOMPARE(f.valorUsuario(pepe, QStringLiteral("imagen")).toInt(), 0);
    QCOMPARE(tipoMostrado(*w, QStringLiteral("pepe")), QStringLiteral("Usuario Normal"));

    // An edit through the model that the database refuses is shown and the
    // list read again.
    QVERIFY(f.ejecutar(QStringLiteral("DELETE FROM usuarios WHERE idusuario = ?"), { pepe }));
    // The row was deleted behind the window's back, so the list still shows pepe and filaDe finds
    // him.
    QAbstractItemModel *m = w->ListaMensajes()->model();
    // setData returns true although the database change fails. The failure shows up as a message
    // and as the reread list, which drops from two rows to one.
    QVERIFY(m->setData(m->index(filaDe(*w, QStringLiteral("pepe")), PrivilegiosFRM::ColumnaTipo), 1));
    QCOMPARE(f.mensajes().count(), 1);
    QVERIFY2(f.mensajes().last().text.startsWith(u"Error en CambiarTipo: "),
             qPrintable(f.mensajes().last().text));
    QCOMPARE(filaDe(*w, QStringLiteral("pepe")), -1);
    QCOMPARE(m->rowCount(), 1);
}

void TstPrivilegiosFRM::crearUsuario()
{
    SHELL_PREPARE_SESSION(f);
    QVERIFY(f.crearUsuario(QStringLiteral("jefe"), kClave, true));
    QVERIFY(f.crearUsuario(QStringLiteral("pepe"), kClave, false));
    entrar(f, QStringLiteral("jefe"));
    auto w = abrir(f);
    // Created before the first click, so that it also proves that the refused attempt emits
    // nothing.
    QSignalSpy creado(w.get(), &PrivilegiosFRM::UsuarioCreado);

    // Repetition differs: refused, both password boxes emptied.
    w->NuevoUsuario()->setText(QStringLiteral(" Nueva "));
    w->pwd()->setText(QStringLiteral("uno"));
    w->pwd2()->setText(QStringLiteral("dos"));
    QTest::mouseClick(boton(*w, "CrearUsuario"), Qt::LeftButton);
    QCOMPARE(f.mensajes().count(), 1);
    QVERIFY(w->pwd()->text().isEmpty() && w->pwd2()->text().isEmpty());
    QCOMPARE(creado.count(), 0);

    f.mensajes().clear();
    w->pwd()->setText(kClave);
    w->pwd2()->setText(kClave);
    // The tick makes the new user an administrator, which the type shown in the list confirms
    // below.
    w->Check1()->setChecked(true);
    QTest::mouseClick(boton(*w, "CrearUsuario"), Qt::LeftButton);
    QCOMPARE(creado.count(), 1);
    // The signal carries the id first and then the name exactly as typed. The message and the name
    // box keep the spaces as well, while the database and the list hold the trimmed "Nueva".
    QCOMPARE(creado.at(0).at(1).toString(), QStringLiteral(" Nueva "));
    const qint64 id = creado.at(0).at(0).toLongLong();
    QCOMPARE(f.mensajes().texts(),
             QStringList {
                 QStringLiteral("Se ha creado un nuevo usuario ' Nueva ' con la contraseña que escribió") });
    QVERIFY(w->pwd()->text().isEmpty() && w->pwd2()->text().isEmpty());
    QCOMPARE(w->NuevoUsuario()->text(), QStringLiteral(" Nueva "));
    // The list is read again and holds the new administrator.
    QCOMPARE(tipoMostrado(*w, QStringLiteral("Nueva")), QStringLiteral("Usuario Administrador"));
    QCOMPARE(f.valorUsuario(id, QStringLiteral("usuario")).toString(), QStringLiteral("Nueva"));

    // A normal user is refused, and the boxes are emptied all the same.
    f.mensajes().clear();
    // The first window stays open while the session passes to pepe. A second window is opened so
    // that it starts with his rights.
    entrar(f, QStringLiteral("pepe"));
    auto w2 = abrir(f);
    w2->NuevoUsuario()->setText(QStringLiteral("otro"));
    w2->pwd()->setText(kClave);
    w2->pwd2()->setText(kClave);
    QTest::mouseClick(boton(*w2, "CrearUsuario"), Qt::LeftButton);
    QCOMPARE(f.mensajes().texts(),
             QStringList { QStringLiteral("Solo un usuario administrador puede crear usuarios") });
    QVERIFY(w2->pwd()->text().isEmpty() && w2->pwd2()->text().isEmpty());
    // The list of the new window has no such user, so the refusal came before anything was added.
    QCOMPARE(filaDe(*w2, QStringLiteral("otro")), -1);
}

void TstPrivilegiosFRM::eliminarUsuarios()
{
    SHELL_PREPARE_SESSION(f);
    QVERIFY(f.crearUsuario(QStringLiteral("ana"), kClave, true));
    QVERIFY(f.crearUsuario(QStringLiteral("berta"), kClave, true));
    entrar(f, QStringLiteral("ana"));
    auto w = abrir(f);
    QVERIFY(seleccionar(*w, QStringLiteral("berta")));
    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is being handled.
    f.mensajes().queueAnswer(common::vbYes);
    QTest::mouseClick(boton(*w, "Command4"), Qt::LeftButton);
    QCOMPARE(f.mensajes().texts(),
             QStringList { QStringLiteral("¿Está seguro de eliminar el usuario 'berta'?") });
    QCOMPARE(filaDe(*w, QStringLiteral("berta")), -1);

    f.mensajes().clear();
    QVERIFY(seleccionar(*w, QStringLiteral("ana")));
    // No answer is queued this time: ana is now the last administrator, and the refusal appears in
    // place of the confirmation question.
    QTest::mouseClick(boton(*w, "Command4"), Qt::LeftButton);
    QCOMPARE(f.mensajes().texts(), QStringList { Usuarios::mensajeUltimoAdministrador() });
    QVERIFY(filaDe(*w, QStringLiteral("ana")) >= 0);
    QVERIFY(f.sesion().Logueado());
}

// berta is a second administrator, so deleting ana doesn't run into the rule about the last one
// and the deletion of one's own account can go through.
void TstPrivilegiosFRM::eliminarLaPropiaCuenta()
{
    SHELL_PREPARE_SESSION(f);
    QVERIFY(f.crearUsuario(QStringLiteral("ana"), kClave, true));
    QVERIFY(f.crearUsuario(QStringLiteral("berta"), kClave, true));
    entrar(f, QStringLiteral("ana"));
    auto w = abrir(f);
    QVERIFY(seleccionar(*w, QStringLiteral("ana")));
    f.mensajes().queueAnswer(common::vbYes);
    QTest::mouseClick(boton(*w, "Command4"), Qt::LeftButton);
    // Deleting the account of the signed-in user also ends the session.
    QVERIFY(!f.sesion().Logueado());
    QCOMPARE(filaDe(*w, QStringLiteral("ana")), -1);
    // Nobody is signed in: the window grants nothing more.
    QVERIFY(!boton(*w, "Command4")->isEnabled());
    QVERIFY(!w->Check1()->isEnabled());
    // Row 0 is now berta's, the one user left. Her type cell was editable while ana was signed in
    // and must not be any longer.
    QVERIFY(!(
        w->ListaMensajes()->model()->flags(w->ListaMensajes()->model()->index(0, PrivilegiosFRM::ColumnaTipo))
        & Qt::ItemIsEditable));
}

void TstPrivilegiosFRM::fotos()
{
    SHELL_PREPARE_SESSION(f);
    QVERIFY(f.crearUsuario(QStringLiteral("jefe"), kClave, true));
    const qint64 pepe = f.crearUsuario(QStringLiteral("pepe"), kClave, false);
    entrar(f, QStringLiteral("jefe"));
    auto w = abrir(f);
    QVERIFY(seleccionar(*w, QStringLiteral("pepe")));
    // The limit is exclusive: a file of exactly TamanoMaximoFoto bytes is refused, and one a
    // single byte smaller is accepted. Both hold a readable picture, so size is the only
    // difference.
    const QString grande = foto(f, Usuarios::TamanoMaximoFoto);
    const QString justa = foto(f, Usuarios::TamanoMaximoFoto - 1);
    const QString rota = foto(f, 100, false);
    QVERIFY(!grande.isEmpty() && !justa.isEmpty() && !rota.isEmpty());

    // Cancelled: nothing.
    f.mensajes().queueFileName(QString());
    QTest::mouseClick(boton(*w, "Command2"), Qt::LeftButton);
    // The recorder counts the file dialog as a record of its own, so one record means that the
    // dialog was opened and no message followed.
    QCOMPARE(f.mensajes().count(), 1);
    QCOMPARE(f.mensajes().last().kind, common::MessageRecorder::Kind::OpenFile);
    QCOMPARE(f.mensajes().last().filter, QStringLiteral("Imágenes JPG/JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg"));
    QCOMPARE(f.mensajes().last().initialFolder, f.sesion().carpetaCache());

    f.mensajes().clear();
    f.mensajes().queueFileName(grande);
    QTest::mouseClick(boton(*w, "Command2"), Qt::LeftButton);
    QCOMPARE(f.mensajes().texts(), QStringList { Usuarios::mensajeFotoGrande(Usuarios::TamanoMaximoFoto) });
    // The field stays null after a refusal, so nothing was stored before the check.
    QVERIFY(f.valorUsuario(pepe, QStringLiteral("foto")).isNull());

    f.mensajes().clear();
    f.mensajes().queueFileName(rota);
    QTest::mouseClick(boton(*w, "Command2"), Qt::LeftButton);
    // Two records: the file dialog and the error. The file is small enough at 100 bytes, so it is
    // the content that is rejected.
    QCOMPARE(f.mensajes().count(), 2);
    QVERIFY2(f.mensajes().last().text.startsWith(u"La imagen no es válida: "),
             qPrintable(f.mensajes().last().text));
    QVERIFY(f.valorUsuario(pepe, QStringLiteral("foto")).isNull());

    f.mensajes().clear();
    f.mensajes().queueFileName(justa);
    QTest::mouseClick(boton(*w, "Command2"), Qt::LeftButton);
    QCOMPARE(f.mensajes().count(), 1);
    // The stored size equals the file's size, padding included: the bytes go in as they are and
    // the picture isn't encoded again.
    QCOMPARE(f.valorUsuario(pepe, QStringLiteral("foto")).toByteArray().size(),
             Usuarios::TamanoMaximoFoto - 1);
    // The cached file is found through the name stored with the photo, so this has to be read
    // after the upload.
    const QString cache
        = f.sesion().archivoCache(f.valorUsuario(pepe, QStringLiteral("nombrefoto")).toString());
    QVERIFY(!cache.isEmpty());
    QCOMPARE(w->fotoMostrada(), cache);
    QVERIFY(boton(*w, "Command3")->isEnabled());
    // Selecting a photo leaves the session's picture alone.
    QVERIFY(f.sesion().Foto != cache);

    f.mensajes().clear();
    // Removing a photo asks for confirmation, so an answer must be waiting before the click.
    f.mensajes().queueAnswer(common::vbYes);
    QTest::mouseClick(boton(*w, "Command3"), Qt::LeftButton);
    QVERIFY(f.valorUsuario(pepe, QStringLiteral("foto")).isNull());
    QCOMPARE(w->fotoMostrada(), f.sesion().fotoPorDefecto());
    QCOMPARE(f.sesion().Foto, f.sesion().fotoPorDefecto());
    // With the photo gone the button is disabled again, as it is for a user who never had one.
    QVERIFY(!boton(*w, "Command3")->isEnabled());
}

// A row gives either a message or the control window, never both: Halvex expects one text and no
// window, the other two programs no text and one window.
void TstPrivilegiosFRM::solapaDelServidor_data()
{
    QTest::addColumn<common::ProgramId>("programa");
    QTest::addColumn<QStringList>("mensajes");
    QTest::addColumn<bool>("servicio"); // the server control window, modal over this one
    QTest::newRow("halvex: not available")
        << common::ProgramId::Halvex << QStringList { shell::TextoNoDisponible.toString() } << false;
    QTest::newRow("merovane: the server control window")
        << common::ProgramId::Merovane << QStringList {} << true;
    QTest::newRow("quintara: the server control window")
        << common::ProgramId::Quintara << QStringList {} << true;
}

void TstPrivilegiosFRM::solapaDelServidor()
{
    QFETCH(common::ProgramId, programa);
    QFETCH(QStringList, mensajes);
    QFETCH(bool, servicio);
    SHELL_PREPARE_SESSION(f);
    QVERIFY(f.crearUsuario(QStringLiteral("jefe"), kClave, true));
    entrar(f, QStringLiteral("jefe"));
    const QString ayuda
        = f.carpetas().installDir() + QStringLiteral("/datoslocales/mask/pref/help/postgres.htm");
    // QFile::copy doesn't create folders, so the path is made first. The page has to be in place
    // before the server tab is looked at.
    QVERIFY(QDir().mkpath(QFileInfo(ayuda).absolutePath()));
    QVERIFY(QFile::copy(datatest::sourceFile(QStringLiteral("shell/help/postgres.htm")), ayuda));

    // The program is taken from the current context, so it is switched before the window is built.
    // The previous one is kept to be put back at the end, since this object lives no longer than
    // the test.
    common::ProgramContext contexto(programa);
    common::ProgramContext *antes = common::ProgramContext::setCurrent(&contexto);
    {
        // Shown as the main window shows it: owned, still a window of its own.
        QWidget principal;
        auto w = std::make_unique<PrivilegiosFRM>(f.sesion(), f.conexion());
        w->animacionMostrar(&principal);
        QVERIFY(w->isVisible());
        // A widget with a parent is normally embedded in it. This checks that the window keeps its
        // own frame although `principal` owns it.
        QVERIFY(w->isWindow());
        QCOMPARE(w->parentWidget(), &principal);
        w->Solapa1()->setCurrentIndex(1);
        QCOMPARE(w->web()->source(), QUrl::fromLocalFile(ayuda));
        QVERIFY2(w->web()->toPlainText().contains(u"servidor de base de datos"),
                 qPrintable(w->web()->toPlainText().left(200)));
        int servicios = 0;
        PrivilegiosFRM *opciones = w.get();
        // The handler is set up before the click so that it is ready when the control window
        // opens. It checks that the window is modal over this one, then rejects it so that it
        // doesn't stay open, and the counter records how often this happened.
        shelltest::alAbrir<data::Servicio>(
            *w,
            [opciones](data::Servicio &s) {
                QVERIFY(s.isModal() && s.parentWidget() == opciones);
                s.reject();
            },
            &servicios);
        QTest::mouseClick(boton(*w, "Command1"), Qt::LeftButton);
        QCOMPARE(f.mensajes().texts(), mensajes);
        QCOMPARE(servicios, servicio ? 1 : 0);

        // Closing raises Descargado once and deletes the window.
        QSignalSpy descargado(w.get(), &PrivilegiosFRM::Descargado);
        // The window deletes itself when closed, so the unique_ptr must give it up first or it
        // would be deleted twice. The QPointer becomes null when the object goes.
        QPointer<PrivilegiosFRM> p = w.release();
        p->close();
        QCOMPARE(descargado.count(), 1);
        // Polled rather than checked once, because the deletion may wait for the event loop.
        QTRY_VERIFY(p.isNull());
    }
    // Done after the block, when the window that used this context is gone.
    common::ProgramContext::setCurrent(antes);
}

// Every control of the three pages lies inside its page (nothing cut off at
// the page's edge), and the tabs keep a plain face over the background.
void TstPrivilegiosFRM::controlesDentroDeSusPaginas_data()
{
    QTest::addColumn<int>("solapa1");
    QTest::addColumn<int>("solapa2");
    QTest::newRow("Lista de Usuarios") << 0 << 0;
    QTest::newRow("Crear Nuevo Usuario") << 0 << 1;
    // -1 means that there is no inner tab to choose: the page to check is the one of the outer tab
    // widget.
    QTest::newRow("Configuración del Servidor de Datos") << 1 << -1;
}

void TstPrivilegiosFRM::controlesDentroDeSusPaginas()
{
    QFETCH(int, solapa1);
    QFETCH(int, solapa2);
    // One engine is enough, as the positions don't depend on the database.
    if (testsupport::engineUnderTest() != testsupport::Engine::SQLite)
        QSKIP("the layout is the same on every engine");
    SHELL_PREPARE_SESSION(f);
    // Copied before the window is opened, so that it finds its background; the check for a
    // textured palette at the end is about that picture.
    shelltest::copiarInstalados(f.carpetas().installDir(), kInstalados);
    QVERIFY(f.crearUsuario(QStringLiteral("jefe"), kClave, true));
    entrar(f, QStringLiteral("jefe"));
    auto w = abrir(f);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->Solapa1()->setCurrentIndex(solapa1);
    if (solapa2 >= 0)
        w->Solapa2()->setCurrentIndex(solapa2);
    QWidget *pagina = solapa2 >= 0 ? w->Solapa2()->currentWidget() : w->Solapa1()->currentWidget();
    // Only direct children, because geometry() is relative to the parent. Deeper widgets have to
    // be compared with their own parent, as the inner loop does for one more level.
    const QList<QWidget *> controles = pagina->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Without this an empty page would pass, as the loop would have nothing to check.
    QVERIFY(!controles.isEmpty());
    for (const QWidget *control : controles) {
        // isHidden is true for widgets hidden explicitly, and those can't appear cut off.
        if (control->isHidden())
            continue;
        // The whole rectangle must fit. On a page 400 wide, a control at x 390 with width 20 ends
        // at 409, past the last column 399, and fails.
        QVERIFY2(pagina->rect().contains(control->geometry()),
                 qPrintable(QStringLiteral("%1 at (%2, %3) %4 x %5 outside its page of %6 x %7")
                                .arg(control->objectName())
                                .arg(control->x())
                                .arg(control->y())
                                .arg(control->width())
                                .arg(control->height())
                                .arg(pagina->width())
                                .arg(pagina->height())));
        for (const QWidget *dentro : control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(dentro->isHidden() || control->rect().contains(dentro->geometry()),
                     qPrintable(dentro->objectName() + QStringLiteral(" outside ") + control->objectName()));
    }
    // The window itself carries the background as a texture, while both tab bars must have a solid
    // colour.
    QCOMPARE(w->palette().window().style(), Qt::TexturePattern);
    for (QTabWidget *solapa : { w->Solapa1(), w->Solapa2() })
        QVERIFY2(solapa->tabBar()->palette().window().style() == Qt::SolidPattern,
                 qPrintable(solapa->objectName()));
}

// Pictures of the three pages for a look by eye: PRIVILEGIOSFRM_CAPTURA
// names the folder; skipped without it.
void TstPrivilegiosFRM::captura()
{
    // The variable is read first, so a normal run skips without preparing a session.
    const QString destino = qEnvironmentVariable("PRIVILEGIOSFRM_CAPTURA");
    if (destino.isEmpty())
        QSKIP("PRIVILEGIOSFRM_CAPTURA not set");
    SHELL_PREPARE_SESSION(f);
    shelltest::copiarInstalados(f.carpetas().installDir(), kInstalados);
    f.crearUsuario(QStringLiteral("admin2"), kClave, true);
    f.crearUsuario(QStringLiteral("ana"), kClave, false);
    entrar(f, QStringLiteral("admin2"));
    auto w = abrir(f);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Each entry gives the outer tab, the inner tab and the last part of the file name. For
    // "servidor" the inner tab is of no effect, since its page is behind the outer one.
    const struct
    {
        int solapa1, solapa2;
        const char *nombre;
    } paginas[] = { { 0, 0, "lista" }, { 0, 1, "crear" }, { 1, 0, "servidor" } };
    for (const auto &p : paginas) {
        w->Solapa1()->setCurrentIndex(p.solapa1);
        w->Solapa2()->setCurrentIndex(p.solapa2);
        if (p.solapa1 == 0 && p.solapa2 == 1) {
            // The name box with the focus, the password box without.
            w->activateWindow();
            w->NuevoUsuario()->setFocus();
        }
        // Gives the event loop time to paint the page before it is grabbed.
        QTest::qWait(200);
        // Writes for example privilegios_lista.png. save returns false if the folder doesn't
        // exist, so the test fails then instead of creating it.
        QVERIFY(w->grab().save(destino + QStringLiteral("/privilegios_%1.png").arg(QLatin1String(p.nombre))));
    }
}

// The class with Q_OBJECT is declared in this source file and not in a header, so its generated
// moc code has to be included after it, as the last line does.
VENNICK_TEST_WIDGETS_MAIN(TstPrivilegiosFRM)
#include "tst_privilegiosfrm.moc"
