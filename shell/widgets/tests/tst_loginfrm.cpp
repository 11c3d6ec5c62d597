// The sign-in and password-change dialogs on a program database with users:
// signing in and refusals, the remembered sign-in in the connection file, the
// forced change of the initial administrator password, the checks of the
// password change, the keys, the labels that never name a password, the
// photo of the user being typed and the shaped password-change window.
#include "common/installationsettings.h"
#include "common/messagerecorder.h"
#include "common/passwordhash.h"
#include "common/programcontext.h"
#include "common/tests/support/teclasalt.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/widgetsmain.h"
#include "common/userkeys.h"
#include "data/connectionfile.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/programfixture.h"
#include "data/xelcia4.h"
#include "shell/ologin.h"
#include "shell/widgets/cambiarclave.h"
#include "shell/widgets/loginfrm.h"
#include "shell/widgets/tests/support/ventanasprueba.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QtTest>

#include <memory>

using common::MessageIcon;
using shell::CambiarClave;
using shell::LoginFRM;
using shell::OLogin;
using shelltest::hijo;
using testsupport::Engine;

// QTest data columns need a metatype; passwordChangeChecks carries the expected icon of its
// message in such a column.
Q_DECLARE_METATYPE(common::MessageIcon)

namespace {

// The capitals and the inner space matter. signIn types this password as "  CLAVE-ANA 1 " and
// expects acceptance, and types "Clave-Ana" alone and expects a refusal.
const QString kClaveAna = QStringLiteral("Clave-Ana 1");
const QString kClaveLuis = QStringLiteral("Luis-Dos 2");
// The same text is expected for a wrong password and for an unknown user, so the message does not
// tell which of the two was wrong.
const QString kNoValidos = QStringLiteral("Usuario o Contraseña no válidos.");
// passwordChangeChecks also uses this text as a switch: a row that expects this message is a row
// in which the password really changes.
const QString kCambiada = QStringLiteral("Contraseña cambiada con éxito.");
// A bare name inside the connections folder below the data root. init deletes that file and then
// passes the same name to cargarConexion, so each test gets a fresh one.
const QString kFichero = QStringLiteral("login.locon");

// One seeded user, with the password in clear text so that tests can type it; the database
// receives only its hash. Tests rely on the position in m_usuarios: the first entry is the
// administrator and the second is ana.
struct Usuario
{
    qint64 id;
    QString nombre;
    QString clave;
    int imagen;
};

// The three tables of the users, from the shipped schema.
bool crearTablas(const testsupport::TestDatabase &t, QString *error)
{
    // Stops at the first table that cannot be created and leaves the reason in error for the
    // caller to print.
    for (const char *tabla : { "usuarios", "agentes", "usuarios2agentes" }) {
        if (!datatest::crearTablaEsquema(t.database(), t.engine(), QLatin1String(tabla), error))
            return false;
    }
    return true;
}

// Fills the boxes by index: 0 is the current password, 1 the new one and 2 its repetition. Nothing
// is accepted until the test calls aceptar_Click or sends a key.
void rellenar(CambiarClave &c, const QString &actual, const QString &nueva, const QString &repeticion)
{
    c.pwd(0)->setText(actual);
    c.pwd(1)->setText(nueva);
    c.pwd(2)->setText(repeticion);
}

// Joins the recorded messages into one line for the failure texts, so a failed check shows what
// the dialogs said.
QString describir(const common::MessageRecorder &m)
{
    return m.texts().join(QStringLiteral(" | "));
}

} // namespace

// Fixture with two lifetimes. The folders, the database and the user rows are built once and
// shared by all tests; the context, connection, session, store and message recorder are built anew
// by init for each data row. A test that alters the shared part must undo it itself or have init
// reset it, as init does for passwords, photos, the connection file and the user's own settings.
class TstLoginFRM : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void signIn_data();
    void signIn();
    void rememberedSignIn_data();
    void rememberedSignIn();
    void rememberFailureKeepsSignIn();
    void initialPasswordForcesChange_data();
    void initialPasswordForcesChange();
    void passwordChangeChecks_data();
    void passwordChangeChecks();
    void failedSignInQueryShowsItsFailure_data();
    void failedSignInQueryShowsItsFailure();
    void changeButtonNeedsAUserName_data();
    void changeButtonNeedsAUserName();
    void enterMovesOnAndAccepts();
    void altKeysOfTheSignIn();
    void enterGoesToTheNextBox_data();
    void enterGoesToTheNextBox();
    void focusSelectsTheBoxText_data();
    void focusSelectsTheBoxText();
    void escapeChangesNothing();
    void labelsNameTheAdministratorOnly_data();
    void labelsNameTheAdministratorOnly();
    void photoFollowsTheUserBox_data();
    void photoFollowsTheUserBox();
    void passwordChangeWindowIsShaped();
    void passwordChangeKeysAndPictures();
    void dragBackgroundMovesWindow_data();
    void dragBackgroundMovesWindow();
    void screenshot();

private:
    QString leerClave(QStringView clave) const;
    bool escribirClave(QStringView clave, const QString &valor) const;
    void entrar(const QString &usuario, const QString &clave);

    // Declared before the database and the per-test objects, so on destruction the folders go
    // last, after everything that may use files in them.
    std::unique_ptr<testsupport::ScratchFolders> m_carpetas;
    std::unique_ptr<testsupport::TestDatabase> m_base;
    QList<Usuario> m_usuarios;
    // Runs parallel to m_usuarios: entry i is the hash of user i's initial password. init depends
    // on both lists having the same order and length.
    QStringList m_hashes;
    // The pause function that was in force before initTestCase replaced it; cleanupTestCase puts
    // it back.
    OLogin::Pausa m_pausaAnterior;

    // The next members are listed in the order in which init builds them, since the connection
    // takes the address of the context's program data and the session takes the connection.
    std::unique_ptr<common::ProgramContext> m_contexto;
    std::unique_ptr<data::OConexionBasedatos> m_conexion;
    std::unique_ptr<OLogin> m_sesion;
    std::unique_ptr<data::XelCIA4> m_almacen;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
};

void TstLoginFRM::initTestCase()
{
    // The replacement returns at once, so no test spends time in OLogin's pause.
    m_pausaAnterior = OLogin::setPausa([](int) {});
    m_carpetas = std::make_unique<testsupport::ScratchFolders>();
    // The macro supplies t, the handle of the opened database. It stays local until all rows are
    // inserted: a failed check returns early, and m_base is then left empty rather than holding a
    // half-filled database.
    VENNICK_OPEN_TEST_DATABASE(t);
    QString error;
    QVERIFY2(crearTablas(*t, &error), qPrintable(error));

    // The shipped settings: the initial administrator and its password.
    const common::InstallationSettings ajustes(datatest::sourceFile(QStringLiteral("installdata")),
                                               m_carpetas->dataRoot());
    // The administrator's password is taken from the shipped settings and not written here. An
    // empty one would make the forced-change tests meaningless, so the run stops at this point.
    QVERIFY(!ajustes.administratorPassword().isEmpty());
    // The ids are larger than a signed 32-bit integer can hold (2147483647), so they need qint64
    // here and a wide enough column in the tables.
    m_usuarios = { { 3000000001, ajustes.administratorName(), ajustes.administratorPassword(), 1 },
                   { 3000000002, QStringLiteral("ana"), kClaveAna, 0 },
                   { 3000000003, QStringLiteral("luis"), kClaveLuis, 1 } };
    QSqlQuery q(t->database());
    for (const Usuario &u : std::as_const(m_usuarios)) {
        // The password is normalised before it is hashed. The sign-in has to normalise what is
        // typed in the same way, otherwise the row of signIn with capitals and outer spaces could
        // not match this hash.
        const QString hash = common::hashPassword(common::normalizarContrasena(u.clave));
        QVERIFY(!hash.isEmpty());
        m_hashes << hash;
        // The photo columns are left out, so a user starts without a photo; photoFollowsTheUserBox
        // adds one for ana.
        q.prepare(QStringLiteral(
            "INSERT INTO usuarios (idusuario, usuario, contrasena, imagen) VALUES (?, ?, ?, ?)"));
        q.addBindValue(u.id);
        q.addBindValue(u.nombre);
        q.addBindValue(hash);
        q.addBindValue(u.imagen);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // Each user gets a person and a link between the two, with ids offset from the user's own:
        // user 3000000001 has person 3000000101 and link 3000000201. The sign-in query fails when
        // the link table is missing, which failedSignInQueryShowsItsFailure makes use of.
        q.prepare(QStringLiteral("INSERT INTO agentes (idagente, nombre) VALUES (?, ?)"));
        q.addBindValue(u.id + 100);
        q.addBindValue(QString(QStringLiteral("Persona ") + u.nombre));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        q.prepare(QStringLiteral(
            "INSERT INTO usuarios2agentes (idusuarios2agentes, idusuario, idagente) VALUES (?, ?, ?)"));
        q.addBindValue(u.id + 200);
        q.addBindValue(u.id);
        q.addBindValue(u.id + 100);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // Ownership passes to the fixture only now that every row is in; t must not be used after
    // this.
    m_base = std::move(t);

    // The pictures the build draws into the installation folder.
    shelltest::copiarInstalados(
        m_carpetas->installDir(),
        { QStringLiteral("datoslocales/mask/log"), QStringLiteral("datoslocales/profiles") });
}

// Also works after an initTestCase that stopped early: resetting an empty pointer does nothing,
// and m_pausaAnterior was set by its very first statement.
void TstLoginFRM::cleanupTestCase()
{
    m_base.reset();
    m_carpetas.reset();
    OLogin::setPausa(m_pausaAnterior);
}

void TstLoginFRM::init()
{
    // Every test starts from the initial passwords and the shipped connection
    // file, without a user's settings.
    QSqlQuery q(m_base->database());
    // Puts back the stored hashes by index, because some tests change a password, and clears the
    // photo that photoFollowsTheUserBox stores for ana.
    for (qsizetype i = 0; i < m_usuarios.size(); ++i) {
        q.prepare(QStringLiteral(
            "UPDATE usuarios SET contrasena = ?, foto = NULL, nombrefoto = NULL WHERE idusuario = ?"));
        q.addBindValue(m_hashes.at(i));
        q.addBindValue(m_usuarios.at(i).id);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    QFile::remove(data::ConnectionFile::connectionsFolder(m_carpetas->dataRoot()) + u'/' + kFichero);
    // labelsNameTheAdministratorOnly writes this file with another administrator name. Left in
    // place, it would change the name that later dialogs show.
    QFile::remove(m_carpetas->dataRoot() + QStringLiteral("/xel/instalacion.ini"));

    // The order below matters: the context must be prepared before it becomes the current one, the
    // connection needs its program data, and the session is built on the connection.
    m_contexto = std::make_unique<common::ProgramContext>(common::ProgramId::Halvex);
    datatest::prepararPrograma(*m_contexto, *m_carpetas);
    common::ProgramContext::setCurrent(m_contexto.get());
    m_conexion = std::make_unique<data::OConexionBasedatos>();
    m_conexion->setPrograma(&m_contexto->programa());
    QVERIFY(datatest::cargarConexion(*m_conexion, *m_base, *m_carpetas, kFichero));
    // The context keeps plain pointers to the connection and the session, while the fixture owns
    // both; cleanup has to respect that when it tears them down.
    m_contexto->Miconexion = m_conexion.get();
    m_sesion = std::make_unique<OLogin>(m_conexion.get());
    m_contexto->setSession(m_sesion.get());
    m_almacen = std::make_unique<data::XelCIA4>();
    // Created last, so the counts that tests compare start at zero and leave out anything reported
    // while the fixture was being set up.
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
}

// Takes down what init built, in reverse. The context lets go of the session before the session is
// destroyed, and the current context is cleared before the context itself goes, so neither pointer
// is left dangling.
void TstLoginFRM::cleanup()
{
    m_mensajes.reset();
    m_almacen.reset();
    // The context is empty when init stopped at one of its first checks, before creating it.
    if (m_contexto)
        m_contexto->setSession(nullptr);
    m_sesion.reset();
    m_conexion.reset();
    common::ProgramContext::setCurrent(nullptr);
    m_contexto.reset();
}

// Reads one key from the connection file through a store of its own rather than m_almacen, which
// the dialogs were given, so the result is what really reached the file.
QString TstLoginFRM::leerClave(QStringView clave) const
{
    data::XelCIA4 lector;
    data::ConnectionFile::prepareStore(
        lector, common::InstallationSettings(m_carpetas->installDir(), m_carpetas->dataRoot()));
    // The marker text keeps a file that cannot be opened apart from a key with an empty value.
    // Many tests expect an empty string, and returning one here would let them pass without any
    // file.
    if (lector.Abrir(m_conexion->ficheroConexion, 0) != data::XelCIA4::Abierto)
        return QStringLiteral("<no se abre>");
    const QString valor = lector.Leer(clave.toString());
    // Closed before returning, because tests call this while a dialog may still have to write to
    // the same file.
    lector.Cerrar();
    return valor;
}

// Writes through the connection's own Guardarvariable, so the file has the form the program gives
// it. The result is false when the value was not saved.
bool TstLoginFRM::escribirClave(QStringView clave, const QString &valor) const
{
    data::XelCIA4 escritor;
    return m_conexion->Guardarvariable(clave.toString(), valor, escritor);
}

// Signs in directly on the session, without a dialog. A failed QVERIFY2 leaves only this helper:
// the test is marked as failed, but the lines after the call still run.
void TstLoginFRM::entrar(const QString &usuario, const QString &clave)
{
    m_sesion->Login(usuario, clave);
    QVERIFY2(m_sesion->Logueado(), qPrintable(usuario));
}

// "antes" names a user signed in before the dialog opens, or is empty for none; "aceptado" chooses
// which of the two groups of checks signIn runs.
void TstLoginFRM::signIn_data()
{
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<bool>("aceptado");

    // User " ANA " and password "  CLAVE-ANA 1 " must match the stored "ana" and "Clave-Ana 1":
    // outer spaces and letter case do not count.
    QTest::newRow("name and password in other case, with spaces: signed in")
        << QString() << " ANA " << QString(u"  " + kClaveAna.toUpper() + u' ') << true;
    QTest::newRow("wrong password: refused") << QString() << "ana"
                                             << "Clave-Ana" << false;
    QTest::newRow("unknown user: refused") << QString() << "nadie" << kClaveAna << false;
    QTest::newRow("another user's password: refused") << QString() << "ana" << kClaveLuis << false;
    // luis is signed in first. The refused attempt as ana must leave nobody signed in, not fall
    // back to luis.
    QTest::newRow("wrong password signs out the user signed in before") << "luis"
                                                                        << "ana"
                                                                        << "mala" << false;
    QTest::newRow("another user replaces the one signed in before") << "luis"
                                                                    << "ana" << kClaveAna << true;
}

void TstLoginFRM::signIn()
{
    QFETCH(QString, antes);
    QFETCH(QString, usuario);
    QFETCH(QString, clave);
    QFETCH(bool, aceptado);
    // Only luis and ana can stand in this column: luis gets his own password, and any other name
    // would be tried with ana's.
    if (!antes.isEmpty())
        entrar(antes, antes == u"luis" ? kClaveLuis : kClaveAna);

    LoginFRM w(*m_sesion, *m_conexion, *m_almacen);
    // Collects the window's visibility at each Logueado signal. Comparing the whole list with {
    // false } checks two things at once: the signal came exactly once, and the dialog was already
    // hidden by then.
    QList<bool> visibleAlAvisar;
    connect(&w, &LoginFRM::Logueado, &w, [&] { visibleAlAvisar << w.isVisible(); });
    w.show();
    w.user()->setText(usuario);
    w.pwd()->setText(clave);
    // Clicks the real button and so covers its connection to the slot, while several other tests
    // call Aceptar_Click directly.
    hijo<QPushButton>(w, "Aceptar")->click();

    const QString entrada = usuario + QStringLiteral(" / ") + clave;
    if (aceptado) {
        QVERIFY2(m_mensajes->count() == 0, qPrintable(describir(*m_mensajes)));
        QVERIFY2(m_sesion->Logueado(), qPrintable(entrada));
        // The session keeps the name as it was typed: for the first row that is " ANA " with its
        // spaces, not the stored "ana".
        QCOMPARE(m_sesion->NombreUsuario, usuario);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(visibleAlAvisar, QList<bool> { false });
        // The name is remembered although the automatic sign-in box was not ticked; only the
        // password depends on that box.
        QCOMPARE(leerClave(data::ConnectionFile::KeyUsuarioPrograma), usuario);
    } else {
        // Comparing the complete list also fails on a second message, not just on a wrong text.
        QCOMPARE(m_mensajes->texts(), QStringList { kNoValidos });
        QCOMPARE(m_mensajes->last().icon, MessageIcon::Exclamation);
        QVERIFY2(!m_sesion->Logueado(), qPrintable(entrada));
        // The user id must be null too, so that code looking at the id alone does not take the
        // former user for signed in.
        QVERIFY(m_sesion->idusuario.isNull());
        QVERIFY(w.isVisible());
        QVERIFY(visibleAlAvisar.isEmpty());
        // After a refusal the user can correct the name at once, since the focus is back in its
        // box.
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.user()));
        // Nothing remembered: the template's empty user.
        QCOMPARE(leerClave(data::ConnectionFile::KeyUsuarioPrograma), QString());
    }
}

void TstLoginFRM::rememberedSignIn_data()
{
    QTest::addColumn<bool>("marcado");
    QTest::newRow("box ticked: \"1\", the user, the password enciphered for this user") << true;
    QTest::newRow("box not ticked: \"0\", the user, no password, over an earlier remembered one") << false;
}

void TstLoginFRM::rememberedSignIn()
{
    // The file starts with a complete remembered sign-in of luis, so both rows show that his
    // values are replaced and not merely that ana's are added.
    QFETCH(bool, marcado);
    // An earlier automatic sign-in of another user.
    QVERIFY(escribirClave(data::ConnectionFile::KeyAutologin, QStringLiteral("1")));
    QVERIFY(escribirClave(data::ConnectionFile::KeyUsuarioPrograma, QStringLiteral("luis")));
    QVERIFY(escribirClave(data::ConnectionFile::KeyPassPrograma, common::encipherForUser(kClaveLuis)));

    // The dialog is built after the earlier values are written, so it opens on a file that already
    // holds a remembered user.
    LoginFRM w(*m_sesion, *m_conexion, *m_almacen);
    w.show();
    w.user()->setText(QStringLiteral("Ana"));
    w.pwd()->setText(kClaveAna);
    w.Automaticamente()->setChecked(marcado);
    w.Aceptar_Click();

    QVERIFY2(m_mensajes->count() == 0, qPrintable(describir(*m_mensajes)));
    QVERIFY(m_sesion->Logueado());
    // The session holds the choice as a number, while the file holds it as the text "1" or "0".
    QCOMPARE(m_sesion->AutoLogin, marcado ? 1 : 0);
    QCOMPARE(leerClave(data::ConnectionFile::KeyAutologin),
             marcado ? QStringLiteral("1") : QStringLiteral("0"));
    // Remembered as typed, with the capital, although the stored name is "ana".
    QCOMPARE(leerClave(data::ConnectionFile::KeyUsuarioPrograma), QStringLiteral("Ana"));
    const QString guardada = leerClave(data::ConnectionFile::KeyPassPrograma);
    if (marcado) {
        // Checked on the raw text first: the clear password must not appear in the file in any
        // letter case. Deciphering then has to give it back exactly as typed.
        QVERIFY2(!guardada.contains(kClaveAna, Qt::CaseInsensitive), qPrintable(guardada));
        // decipherForUser returns an optional; the marker makes a failed deciphering show up as a
        // plain difference in the comparison.
        QCOMPARE(common::decipherForUser(guardada).value_or(QStringLiteral("<no descifra>")), kClaveAna);
    } else {
        // The earlier password of luis must be emptied. Otherwise the file would pair the name Ana
        // with another user's password.
        QCOMPARE(guardada, QString());
    }
}

void TstLoginFRM::rememberFailureKeepsSignIn()
{
    // The connection file would lie below a plain file: it cannot be written.
    const QString bloqueo = m_carpetas->root() + QStringLiteral("/bloqueo");
    // An empty file now stands where the path needs a folder, so neither the folder nor the
    // connection file below it can be created. This works whatever the rights of the account that
    // runs the test.
    QFile f(bloqueo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // Only this test's connection object is redirected; init builds a new one for the next test.
    m_conexion->ficheroConexion = bloqueo + QStringLiteral("/conexion.locon");

    LoginFRM w(*m_sesion, *m_conexion, *m_almacen);
    QSignalSpy logueado(&w, &LoginFRM::Logueado);
    w.show();
    w.user()->setText(QStringLiteral("ana"));
    w.pwd()->setText(kClaveAna);
    w.Automaticamente()->setChecked(true);
    w.Aceptar_Click();

    QVERIFY(m_sesion->Logueado());
    // Failing to remember is a lesser matter than signing in: the session stays signed in, the
    // signal is sent and the dialog closes, with the failure told in a message.
    QCOMPARE(logueado.count(), 1);
    QVERIFY(!w.isVisible());
    const QStringList textos = m_mensajes->texts();
    // Exactly one message may carry this prefix, while other messages beside it are allowed.
    QVERIFY2(textos.filter(QStringLiteral("Error en AbrirConexion: ")).size() == 1,
             qPrintable(describir(*m_mensajes)));
    // The failure happens while a password is being saved, so the messages are searched for it in
    // any letter case.
    QVERIFY2(!textos.join(u' ').contains(kClaveAna, Qt::CaseInsensitive), qPrintable(describir(*m_mensajes)));
    QVERIFY(!QFileInfo::exists(m_conexion->ficheroConexion));
}

// "nueva" is what gets typed as the new password: empty means closing without typing, and
// "<inicial>" is a marker for the administrator's own password.
void TstLoginFRM::initialPasswordForcesChange_data()
{
    QTest::addColumn<QString>("nueva");
    QTest::addColumn<bool>("cambia");

    QTest::newRow("changed: signed in, the new password remembered") << "Nueva-Admin 9" << true;
    QTest::newRow("closed without a change: signed out, nothing remembered") << QString() << false;
    QTest::newRow("the initial password refused as the new one, then closed: signed out")
        << "<inicial>" << false;
}

void TstLoginFRM::initialPasswordForcesChange()
{
    QFETCH(QString, nueva);
    QFETCH(bool, cambia);
    const Usuario &admin = m_usuarios.first();
    // The real initial password comes from the shipped settings, so the marker is exchanged for it
    // here.
    if (nueva == u"<inicial>")
        nueva = admin.clave;

    LoginFRM w(*m_sesion, *m_conexion, *m_almacen);
    QSignalSpy logueado(&w, &LoginFRM::Logueado);
    w.show();
    w.user()->setText(admin.nombre);
    w.pwd()->setText(admin.clave);
    // Ticked in every row, so the rows without a change show that even an explicit wish to be
    // remembered is not carried out.
    w.Automaticamente()->setChecked(true);

    // These variables carry what the handler sees out of it: by the time Aceptar_Click returns,
    // the password change is closed and can no longer be looked at.
    int abierto = 0;
    QString nombreEnCambio;
    QString recordadoDurante;
    QString motivo;
    bool motivoEntero = false;
    QString actual;
    QLineEdit::EchoMode eco = QLineEdit::Normal;
    bool focoEnNueva = false;
    // The handler has to be registered before Aceptar_Click, because the password change opens and
    // closes within that call. A check that failed inside the handler would not end the test, so
    // it only records and the comparisons follow afterwards.
    shelltest::alAbrir<CambiarClave>(
        w,
        [&](CambiarClave &c) {
            nombreEnCambio = c.NombreUsuario;
            // Reads the file while the change is still open: nothing may be remembered until the
            // initial password has been replaced.
            recordadoDurante = leerClave(data::ConnectionFile::KeyUsuarioPrograma);
            const QLabel *linea = hijo<QLabel>(c, "Motivo");
            if (linea && linea->isVisible()) {
                motivo = linea->text();
                // Compares the width of the text in the label's font with the label's width, since
                // a longer text would be cut off.
                motivoEntero = linea->fontMetrics().horizontalAdvance(motivo) <= linea->width();
            }
            // The password just typed in the sign-in dialog is filled in as the current one,
            // hidden by the echo mode, and the focus waits in the box for the new one.
            actual = c.pwd(0)->text();
            eco = c.pwd(0)->echoMode();
            focoEnNueva = c.focusWidget() == c.pwd(1);
            // Only the new password is typed.
            if (!nueva.isEmpty()) {
                c.pwd(1)->setText(nueva);
                c.pwd(2)->setText(nueva);
                c.aceptar_Click();
            }
            // A successful change closes the dialog by itself. In the other rows it is still open,
            // also after the initial password was refused as the new one, and must be closed here
            // for the sign-in to go on.
            if (c.isVisible())
                c.reject();
        },
        &abierto);
    w.Aceptar_Click();

    QVERIFY2(abierto, "the password change did not open");
    QCOMPARE(nombreEnCambio, admin.nombre);
    QCOMPARE(recordadoDurante, QString());
    QCOMPARE(motivo, QStringLiteral("Cambie la contraseña inicial antes de continuar."));
    QVERIFY2(motivoEntero, "the reason does not fit its line");
    QCOMPARE(actual, admin.clave);
    QCOMPARE(eco, QLineEdit::Password);
    QVERIFY(focoEnNueva);
    // The forced change handles the clear password, so the messages must not repeat it in any
    // letter case.
    QVERIFY2(!describir(*m_mensajes).contains(admin.clave, Qt::CaseInsensitive),
             qPrintable(describir(*m_mensajes)));
    if (cambia) {
        QVERIFY2(m_sesion->Logueado(), qPrintable(describir(*m_mensajes)));
        QVERIFY(!m_sesion->contrasenaInicialPendiente());
        QCOMPARE(logueado.count(), 1);
        QVERIFY(!w.isVisible());
        QVERIFY2(m_mensajes->texts().contains(kCambiada), qPrintable(describir(*m_mensajes)));
        QCOMPARE(leerClave(data::ConnectionFile::KeyUsuarioPrograma), admin.nombre);
        // What is remembered must be the new password. Keeping the one typed in the sign-in dialog
        // would make the next automatic sign-in fail.
        QCOMPARE(common::decipherForUser(leerClave(data::ConnectionFile::KeyPassPrograma))
                     .value_or(QStringLiteral("<no descifra>")),
                 nueva);
        // The stored password is the new one.
        m_sesion->Login(admin.nombre, admin.clave);
        QCOMPARE(m_sesion->ultimoResultado(), OLogin::ResultadoLogin::Rechazado);
        m_sesion->Login(admin.nombre, nueva);
        QCOMPARE(m_sesion->ultimoResultado(), OLogin::ResultadoLogin::Aceptado);
    } else {
        // The initial password was correct, yet without a change the sign-in is withdrawn: nobody
        // is signed in, no signal is sent and the dialog stays open.
        QVERIFY(!m_sesion->Logueado());
        QCOMPARE(logueado.count(), 0);
        QVERIFY(w.isVisible());
        QVERIFY2(!m_mensajes->texts().contains(kCambiada), qPrintable(describir(*m_mensajes)));
        QCOMPARE(leerClave(data::ConnectionFile::KeyAutologin), QStringLiteral("0"));
        QCOMPARE(leerClave(data::ConnectionFile::KeyUsuarioPrograma), QString());
        QCOMPARE(leerClave(data::ConnectionFile::KeyPassPrograma), QString());
    }
}

// "dentro" tells whether a user is signed in after the attempt, and "vigente" is the password that
// ana must be able to sign in with afterwards.
void TstLoginFRM::passwordChangeChecks_data()
{
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("nueva");
    QTest::addColumn<QString>("repeticion");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<MessageIcon>("icono");
    QTest::addColumn<bool>("dentro");
    QTest::addColumn<QString>("vigente");

    // The message shows the name in capitals, 'ANA' for the "Ana" set by the test, and ends in a
    // space; the texts are compared exactly, so both belong to the expected value.
    QTest::newRow("wrong current password: refused, the user signed in before signed out")
        << "luis"
        << "mala"
        << "Nueva-7"
        << "Nueva-7"
        << "Debe introducir la contraseña actual del usuario 'ANA' en 'Antigua Contraseña' "
        << MessageIcon::Exclamation << false << kClaveAna;
    // "  Nueva-7 " counts as equal to "Nueva-7": the outer spaces are ignored, as they are when
    // signing in.
    QTest::newRow("repetition differing only in surrounding spaces: changed")
        << QString() << kClaveAna << "Nueva-7"
        << "  Nueva-7 " << kCambiada << MessageIcon::Information << true << "Nueva-7";
    // Here the letter case does count, although the sign-in ignores it. The current password was
    // right and checking it signs ana in, so the session is signed in even though the change is
    // refused.
    QTest::newRow("repetition differing only in letter case: refused, the check signed the user in")
        << QString() << kClaveAna << "Nueva-7"
        << "nueva-7"
        << "La nueva contraseña y la repetición de la nueva contraseña no son iguales, vuelva a intentarlo."
        << MessageIcon::Information << true << kClaveAna;
}

void TstLoginFRM::passwordChangeChecks()
{
    QFETCH(QString, antes);
    QFETCH(QString, actual);
    QFETCH(QString, nueva);
    QFETCH(QString, repeticion);
    QFETCH(QString, mensaje);
    QFETCH(MessageIcon, icono);
    QFETCH(bool, dentro);
    QFETCH(QString, vigente);
    // luis is the only name used in this column, so his password can be fixed here.
    if (!antes.isEmpty())
        entrar(antes, kClaveLuis);

    CambiarClave c(*m_sesion, nullptr);
    c.NombreUsuario = QStringLiteral("Ana");
    c.show();
    rellenar(c, actual, nueva, repeticion);
    c.aceptar_Click();

    QCOMPARE(m_mensajes->texts(), QStringList { mensaje });
    QCOMPARE(m_mensajes->last().icon, icono);
    // The success message decides the rest: only after a change is the dialog hidden and
    // cambiada() true. A refusal leaves it open for another try.
    const bool cambiada = mensaje == kCambiada;
    QCOMPARE(c.isVisible(), !cambiada);
    QCOMPARE(c.cambiada(), cambiada);
    QCOMPARE(m_sesion->Logueado(), dentro);
    if (dentro)
        QCOMPARE(m_sesion->NombreUsuario, QStringLiteral("Ana"));

    // Signs in anew to see what the database holds. After a refusal that is still the old
    // password; after a change it is the new one, and the old one must then be refused.
    m_sesion->Login(QStringLiteral("ana"), vigente);
    QVERIFY2(m_sesion->ultimoResultado() == OLogin::ResultadoLogin::Aceptado, qPrintable(vigente));
    if (cambiada) {
        m_sesion->Login(QStringLiteral("ana"), kClaveAna);
        QCOMPARE(m_sesion->ultimoResultado(), OLogin::ResultadoLogin::Rechazado);
    }
}

// Three points at which a query can break: TablaOculta lets the connection work but the statement
// fail, SinServidor prevents connecting, and SesionTerminada cuts a connection that was already
// open.
enum class FalloInicio { TablaOculta, SinServidor, SesionTerminada };
Q_DECLARE_METATYPE(FalloInicio)

void TstLoginFRM::failedSignInQueryShowsItsFailure_data()
{
    QTest::addColumn<bool>("enCambio");
    QTest::addColumn<FalloInicio>("fallo");
    QTest::addColumn<QString>("mensaje");
    // Both texts are compared as beginnings only, so further detail may follow them.
    const QString conexion = QStringLiteral("No se puede conectar al servidor de base de datos");
    const QString sentencia
        = QStringLiteral("Error al iniciar la sesión: La base de datos no ha podido ejecutar la operación.");
    QTest::newRow("sign-in dialog, a table missing: the statement's failure, nothing remembered")
        << false << FalloInicio::TablaOculta << sentencia;
    QTest::newRow("sign-in dialog, no server: the connection message")
        << false << FalloInicio::SinServidor << conexion;
    // SQLite runs inside the program and has no server session that could be ended, so the row
    // exists only for the other engines.
    if (testsupport::engineUnderTest() != Engine::SQLite)
        QTest::newRow("sign-in dialog, the session ended by the server: the connection message")
            << false << FalloInicio::SesionTerminada << conexion;
    QTest::newRow("password change, a table missing: refused, nothing changed")
        << true << FalloInicio::TablaOculta << sentencia;
}

void TstLoginFRM::failedSignInQueryShowsItsFailure()
{
    QFETCH(bool, enCambio);
    QFETCH(FalloInicio, fallo);
    QFETCH(QString, mensaje);
    // A user is signed in; the next sign-in query fails: the session keeps
    // that user and the failure is told, never as a refused password.
    entrar(QStringLiteral("luis"), kClaveLuis);
    // Runs on the test database's connection and not on the program's, so it can hide the table or
    // end the program's session and still work afterwards.
    QSqlQuery q(m_base->database());
    // Kept because SinServidor overwrites the port or the database name, and both must return for
    // the sign-in at the end.
    const int puerto = m_conexion->BaseDatos_Puerto;
    const QString nombre = m_conexion->BaseDatos_NombreBaseDatos;
    switch (fallo) {
    case FalloInicio::TablaOculta:
        // Renaming breaks the sign-in query but keeps the rows, so the reverse renaming restores
        // everything.
        QVERIFY2(q.exec(QStringLiteral("ALTER TABLE usuarios2agentes RENAME TO u2a_oculta")),
                 qPrintable(q.lastError().text()));
        break;
    // The open connection is closed first; otherwise the sign-in could go on using it and never
    // notice the changed port or file name.
    case FalloInicio::SinServidor:
        // Nothing listens on port 1; SQLite: a file that does not exist.
        m_conexion->ConexionPersistenteCerrar();
        if (m_base->engine() == Engine::SQLite)
            m_conexion->BaseDatos_NombreBaseDatos = nombre + QStringLiteral(".no-existe");
        else
            m_conexion->BaseDatos_Puerto = 1;
        break;
    case FalloInicio::SesionTerminada: {
        const bool pg = m_base->engine() == Engine::PostgreSQL;
        // The server's number for the session must be asked on the program's own connection, since
        // each connection would answer with its own number. The other connection then ends it.
        QSqlQuery id(m_conexion->ConexionPersistente());
        QVERIFY(
            id.exec(pg ? QStringLiteral("SELECT pg_backend_pid()") : QStringLiteral("SELECT CONNECTION_ID()"))
            && id.next());
        q.prepare(pg ? QStringLiteral("SELECT pg_terminate_backend(?)")
                     : QStringLiteral("KILL CONNECTION ?"));
        q.addBindValue(id.value(0));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // Gives the server time to carry out the termination before the next sign-in uses the
        // connection.
        QTest::qWait(200);
        break;
    }
    }
    // A failed check returns from the test at once, and the database is shared, so a table left
    // hidden would break every later sign-in. The guard undoes the failure on such an exit; its
    // renaming goes unchecked because it has nothing to rename in the rows that hid no table.
    auto restaurar = qScopeGuard([&] {
        QSqlQuery(m_base->database())
            .exec(QStringLiteral("ALTER TABLE u2a_oculta RENAME TO usuarios2agentes"));
        m_conexion->BaseDatos_Puerto = puerto;
        m_conexion->BaseDatos_NombreBaseDatos = nombre;
    });

    // Both branches type luis's correct password, so any message about a wrong one would be false.
    if (enCambio) {
        CambiarClave c(*m_sesion, nullptr);
        c.NombreUsuario = QStringLiteral("luis");
        c.show();
        rellenar(c, kClaveLuis, QStringLiteral("Otra-3"), QStringLiteral("Otra-3"));
        c.aceptar_Click();
        // Fallido means that the question could not be answered, as opposed to Rechazado, where
        // the database was read and the sign-in was refused.
        QCOMPARE(m_sesion->ultimoResultado(), OLogin::ResultadoLogin::Fallido);
        QVERIFY(c.isVisible());
        QVERIFY(!c.cambiada());
        // The failure alone, never as a wrong current password.
        QVERIFY2(m_mensajes->count() == 1 && m_mensajes->texts().first().startsWith(mensaje),
                 qPrintable(describir(*m_mensajes)));
    } else {
        LoginFRM w(*m_sesion, *m_conexion, *m_almacen);
        QSignalSpy logueado(&w, &LoginFRM::Logueado);
        w.show();
        w.user()->setText(QStringLiteral("luis"));
        w.pwd()->setText(kClaveLuis);
        w.Automaticamente()->setChecked(true);
        w.Aceptar_Click();
        QCOMPARE(m_sesion->ultimoResultado(), OLogin::ResultadoLogin::Fallido);
        QCOMPARE(m_mensajes->count(), 1);
        QVERIFY2(m_mensajes->last().text.startsWith(mensaje), qPrintable(describir(*m_mensajes)));
        QVERIFY(!m_mensajes->texts().contains(kNoValidos));
        QVERIFY(w.isVisible());
        QCOMPARE(logueado.count(), 0);
        // Unlike a refused password, which signs the former user out, a failed query leaves luis
        // signed in.
        QVERIFY(m_sesion->Logueado());
        QCOMPARE(m_sesion->NombreUsuario, QStringLiteral("luis"));
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.user()));
        // The box was ticked, but the file keeps its initial values, as no sign-in succeeded.
        QCOMPARE(leerClave(data::ConnectionFile::KeyAutologin), QStringLiteral("0"));
        QCOMPARE(leerClave(data::ConnectionFile::KeyUsuarioPrograma), QString());
    }
    // From here on the undoing is done in the open, where its result can be checked. The guard is
    // dismissed first so that the same steps do not run twice.
    restaurar.dismiss();
    if (fallo == FalloInicio::TablaOculta)
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE u2a_oculta RENAME TO usuarios2agentes")));
    m_conexion->BaseDatos_Puerto = puerto;
    m_conexion->BaseDatos_NombreBaseDatos = nombre;
    // With the failure removed, the same session must be able to sign in again without being
    // rebuilt.
    m_sesion->Login(QStringLiteral("luis"), kClaveLuis);
    QCOMPARE(m_sesion->ultimoResultado(), OLogin::ResultadoLogin::Aceptado);
}

// Blanks alone count as no name, but a real name is passed on untouched, so " ana " reaches the
// password change with its spaces.
void TstLoginFRM::changeButtonNeedsAUserName_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<bool>("abre");
    QTest::newRow("empty box: message") << QString() << false;
    QTest::newRow("blanks only: message") << "   " << false;
    QTest::newRow("a name: the change opens for the text as typed") << " ana " << true;
}

void TstLoginFRM::changeButtonNeedsAUserName()
{
    QFETCH(QString, usuario);
    QFETCH(bool, abre);
    LoginFRM w(*m_sesion, *m_conexion, *m_almacen);
    w.show();
    // Focus is checked further down, and widgets get the keyboard focus only while their window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.user()->setText(usuario);
    // The button has the focus, as after a click on it.
    hijo<QPushButton>(w, "Cambiar")->setFocus(Qt::MouseFocusReason);
    int abierto = 0;
    QString nombre;
    // The starting values are the opposite of what is expected, so if the handler never ran the
    // comparisons would fail instead of passing by chance.
    bool motivo = true;
    QString actual = QStringLiteral("<sin ver>");
    shelltest::alAbrir<CambiarClave>(
        w,
        [&](CambiarClave &c) {
            nombre = c.NombreUsuario;
            motivo = hijo<QLabel>(c, "Motivo")->isVisible();
            actual = c.pwd(0)->text();
            // Closing the password change lets the click below return.
            c.reject();
        },
        &abierto);
    hijo<QPushButton>(w, "Cambiar")->click();

    // Zero matters as much as one: for an empty or blank name the window must not open at all.
    QCOMPARE(abierto, abre ? 1 : 0);
    if (abre) {
        QCOMPARE(nombre, usuario);
        // Not forced: no reason shown, nothing filled in.
        QVERIFY(!motivo);
        QCOMPARE(actual, QString());
        QVERIFY2(m_mensajes->count() == 0, qPrintable(describir(*m_mensajes)));
        // Active again after the password change, the dialog puts the focus
        // into the user box.
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.user()));
    } else {
        QCOMPARE(m_mensajes->texts(),
                 QStringList { QStringLiteral(
                     "Para cambiar una contraseña debe escribir el nombre de un usuario válido.") });
        QCOMPARE(m_mensajes->last().icon, MessageIcon::Information);
    }
    // Neither the message nor the password change closes the sign-in dialog.
    QVERIFY(w.isVisible());
}

// Every button and the check box answer an Alt key of their own.
void TstLoginFRM::altKeysOfTheSignIn()
{
    LoginFRM w(*m_sesion, *m_conexion, *m_almacen);
    w.show();
    // Alt keys work as shortcuts of the active window, so the test waits for activation first.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The helper returns the shortcomings it finds as texts; an empty list is the pass, and
    // otherwise the texts are printed.
    const QStringList faltas = testsupport::faltasDeTeclas(w);
    QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'|')));
    auto *automaticamente = hijo<QCheckBox>(w, "Automaticamente");
    // QKeySequence::mnemonic gives an empty sequence when the text has no letter marked with "&".
    QVERIFY(!QKeySequence::mnemonic(automaticamente->text()).isEmpty());
    // Alt+C opens the password change for the user typed.
    QTest::keyClicks(w.user(), QStringLiteral("ana"));
    int abierto = 0;
    shelltest::alAbrir<CambiarClave>(w, [](CambiarClave &c) { c.reject(); }, &abierto);
    // Sent to the user box, where the focus is after typing, so it also shows that the box does
    // not swallow the key.
    QTest::keyClick(w.user(), Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(abierto, 1);
    // No message means that the typed name was accepted, as opposed to the empty box in
    // changeButtonNeedsAUserName.
    QCOMPARE(m_mensajes->count(), 0);
}

// Return does different things in the two boxes: in the user box it only moves on to the password,
// in the password box it accepts the sign-in.
void TstLoginFRM::enterMovesOnAndAccepts()
{
    LoginFRM w(*m_sesion, *m_conexion, *m_almacen);
    QSignalSpy logueado(&w, &LoginFRM::Logueado);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.user()));
    QTest::keyClicks(w.user(), QStringLiteral("ana"));
    QTest::keyClick(w.user(), Qt::Key_Return);
    // The Tab is posted.
    QTRY_COMPARE(w.focusWidget(), static_cast<QWidget *>(w.pwd()));
    // Checked between the two keys: moving to the password box must not already have tried to sign
    // in.
    QVERIFY(!m_sesion->Logueado());
    QTest::keyClicks(w.pwd(), kClaveAna);
    QTest::keyClick(w.pwd(), Qt::Key_Return);
    QVERIFY2(m_sesion->Logueado(), qPrintable(describir(*m_mensajes)));
    QCOMPARE(logueado.count(), 1);
}

// "desde" is the index of the box in which Enter is pressed. The last box of each dialog is left
// out, because Enter accepts there and has no next box to go to.
void TstLoginFRM::enterGoesToTheNextBox_data()
{
    QTest::addColumn<QString>("dialogo");
    QTest::addColumn<int>("desde");
    QTest::addColumn<bool>("seleccionado");
    // The focus of the password box selects its text; the password-change
    // boxes keep the caret at the start.
    QTest::newRow("sign-in: user to password, text selected") << QStringLiteral("LoginFRM") << 0 << true;
    QTest::newRow("change: first to second box, caret at the start") << QStringLiteral("CambiarClave") << 0
                                                                     << false;
    QTest::newRow("change: second to last box, caret at the start") << QStringLiteral("CambiarClave") << 1
                                                                    << false;
}

void TstLoginFRM::enterGoesToTheNextBox()
{
    QFETCH(QString, dialogo);
    QFETCH(int, desde);
    QFETCH(bool, seleccionado);
    // One pointer owns whichever dialog the row asks for; cajas only refers to boxes belonging to
    // it and must not outlive it.
    std::unique_ptr<QDialog> ventana;
    QList<QLineEdit *> cajas;
    if (dialogo == QLatin1String("LoginFRM")) {
        auto *w = new LoginFRM(*m_sesion, *m_conexion, *m_almacen);
        ventana.reset(w);
        cajas = { w->user(), w->pwd() };
    } else {
        auto *c = new CambiarClave(*m_sesion, nullptr);
        c->NombreUsuario = QStringLiteral("ana");
        ventana.reset(c);
        cajas = { c->pwd(0), c->pwd(1), c->pwd(2) };
    }
    // Each box gets a different text, so a selection or a change in the wrong box shows up. The
    // sign-in dialog uses only the first two.
    const QStringList textos { QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres") };
    for (qsizetype i = 0; i < cajas.size(); ++i)
        cajas[i]->setText(textos.at(i));
    ventana->show();
    QVERIFY(QTest::qWaitForWindowActive(ventana.get()));
    // Puts the starting box in focus and lets the pending events run before the key is sent, so
    // that work left over from this focus change is not mistaken for the effect of Enter.
    cajas[desde]->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QTest::keyClick(cajas[desde], Qt::Key_Return);

    QLineEdit *destino = cajas[desde + 1];
    QTRY_COMPARE(ventana->focusWidget(), static_cast<QWidget *>(destino));
    const int largo = int(destino->text().size());
    // Waits, because the caret may be placed after the focus has arrived. For "dos" it ends at 3
    // in the sign-in dialog and at 0 in the password change.
    QTRY_COMPARE(destino->cursorPosition(), seleccionado ? largo : 0);
    // QLineEdit reports -1 as the selection start when nothing is selected.
    QCOMPARE(destino->selectionStart(), seleccionado ? 0 : -1);
    QCOMPARE(destino->selectedText(), seleccionado ? destino->text() : QString());
    // Only the focus moved: no text typed, nothing accepted.
    for (qsizetype i = 0; i < cajas.size(); ++i)
        QCOMPARE(cajas[i]->text(), textos.at(i));
    QVERIFY(ventana->isVisible());
    QVERIFY(!m_sesion->Logueado());
    QVERIFY2(m_mensajes->count() == 0, qPrintable(describir(*m_mensajes)));
}

// The three ways in which a box gets the focus: when the window opens, by keyboard and by mouse.
void TstLoginFRM::focusSelectsTheBoxText_data()
{
    QTest::addColumn<QString>("como");
    QTest::newRow("user box on opening") << QStringLiteral("abrir");
    QTest::newRow("password box by Enter in the user box") << QStringLiteral("enter");
    QTest::newRow("user box by a click, after the click") << QStringLiteral("clic");
}

void TstLoginFRM::focusSelectsTheBoxText()
{
    QFETCH(QString, como);
    LoginFRM w(*m_sesion, *m_conexion, *m_almacen);
    // The texts are set before the window is shown, so there is something to select when the first
    // focus arrives.
    w.user()->setText(QStringLiteral("ana"));
    w.pwd()->setText(QStringLiteral("secreta"));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QLineEdit *caja = w.user();
    if (como == QLatin1String("enter")) {
        QTest::keyClick(w.user(), Qt::Key_Return);
        caja = w.pwd();
    } else if (como == QLatin1String("clic")) {
        // The user box has the focus on opening. It is moved away first, otherwise the click would
        // cause no focus change at all.
        w.pwd()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // The click lands 4 pixels from the left edge. A mouse press in a QLineEdit places the
        // caret and drops the selection, so selecting on focus alone would be lost; the whole text
        // must be selected once the click is over.
        QTest::mouseClick(w.user(), Qt::LeftButton, {}, QPoint(4, w.user()->height() / 2));
    }
    QCoreApplication::processEvents();
    QVERIFY(caja->hasFocus());
    QCOMPARE(caja->selectionStart(), 0);
    // For "ana" the selection runs from 0 over 3 characters with the caret at the end, so the next
    // key typed replaces the text.
    QCOMPARE(caja->selectionLength(), int(caja->text().size()));
    QCOMPARE(caja->cursorPosition(), int(caja->text().size()));
}

void TstLoginFRM::escapeChangesNothing()
{
    // luis is signed in beforehand, so that leaving the dialog can be seen to keep him, and not
    // just to sign nobody in.
    entrar(QStringLiteral("luis"), kClaveLuis);
    LoginFRM w(*m_sesion, *m_conexion, *m_almacen);
    QSignalSpy logueado(&w, &LoginFRM::Logueado);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.user()->setText(QStringLiteral("ana"));
    // A wrong password: had Escape tried to sign in, there would be a message and luis would be
    // signed out.
    w.pwd()->setText(QStringLiteral("mala"));
    QTest::keyClick(w.pwd(), Qt::Key_Escape);

    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(logueado.count(), 0);
    QVERIFY2(m_mensajes->count() == 0, qPrintable(describir(*m_mensajes)));
    QVERIFY(m_sesion->Logueado());
    QCOMPARE(m_sesion->NombreUsuario, QStringLiteral("luis"));
    // The file still has its empty user: signing in directly on the session remembers nothing, and
    // neither does Escape.
    QCOMPARE(leerClave(data::ConnectionFile::KeyUsuarioPrograma), QString());
}

void TstLoginFRM::labelsNameTheAdministratorOnly_data()
{
    QTest::addColumn<QString>("propio");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("the shipped setting") << QString() << "admin";
    QTest::newRow("the user's own setting") << "gestora"
                                            << "gestora";
}

void TstLoginFRM::labelsNameTheAdministratorOnly()
{
    QFETCH(QString, propio);
    QFETCH(QString, nombre);
    if (!propio.isEmpty()) {
        QDir().mkpath(m_carpetas->dataRoot() + QStringLiteral("/xel"));
        // The file is closed at the end of this block, when f goes out of scope. Its text is
        // therefore written out before the dialog is built, and the dialog has its labels from
        // construction on.
        QFile f(m_carpetas->dataRoot() + QStringLiteral("/xel/instalacion.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[administrador]\nusuario=%1\n").arg(propio).toUtf8());
    }
    LoginFRM w(*m_sesion, *m_conexion, *m_almacen);
    QCOMPARE(w.windowTitle(), QStringLiteral("Control de Acceso"));
    QCOMPARE(hijo<QLabel>(w, "Label1(0)")->text(), QStringLiteral("Contraseña"));
    // The name shown follows the setting: "admin" without a file of the user's own, "gestora" with
    // it.
    QCOMPARE(hijo<QLabel>(w, "Label1(4)")->text(),
             QStringLiteral("Nombre Usuario (por defecto, %1)").arg(nombre));
    // The text has %1 twice, and one arg() call replaces both places with the same name.
    QCOMPARE(hijo<QLabel>(w, "Label4")->text(),
             QStringLiteral(
                 "Desde este formulario, podrá autentificarse como usuario autorizado. Si es la primera "
                 "vez que ejecuta el programa, debe introducir como usuario %1 y la contraseña inicial de "
                 "la instalación. Le recomendamos que cambie la contraseña del usuario administrador (%1)")
                 .arg(nombre));

    // The labels ask for the initial password, so every label, button and tooltip of the dialog is
    // searched to make sure none gives it away, in any letter case.
    const QString inicial = m_usuarios.first().clave;
    QStringList textos;
    for (const QLabel *l : w.findChildren<QLabel *>())
        textos << l->text();
    for (const QAbstractButton *b : w.findChildren<QAbstractButton *>())
        textos << b->text() << b->toolTip();
    QVERIFY2(!textos.join(u' ').contains(inicial, Qt::CaseInsensitive), qPrintable(textos.join(u'|')));
}

// " LUIS " must find luis, as the sign-in would.
void TstLoginFRM::photoFollowsTheUserBox_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<bool>("conFoto");
    QTest::newRow("a user without a photo: the default picture") << " LUIS " << true;
    QTest::newRow("an unknown user: no picture") << "nadie" << false;
}

void TstLoginFRM::photoFollowsTheUserBox()
{
    QFETCH(QString, usuario);
    QFETCH(bool, conFoto);
    // Ana has a photo of her own; she is signed in when the dialog opens.
    QFile origen(m_carpetas->installDir() + QStringLiteral("/datoslocales/profiles/nofoto"));
    QVERIFY(origen.open(QIODevice::ReadOnly));
    // The number in the name belongs to none of the seeded users, so the path checked below can
    // only come from the nombrefoto column.
    const QString nombreFoto = QStringLiteral("3000000999.jpg");
    QSqlQuery q(m_base->database());
    q.prepare(QStringLiteral("UPDATE usuarios SET foto = ?, nombrefoto = ? WHERE idusuario = ?"));
    q.addBindValue(origen.readAll());
    q.addBindValue(nombreFoto);
    q.addBindValue(m_usuarios.at(1).id);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    entrar(QStringLiteral("ana"), kClaveAna);
    // Signing in sets the session's photo to the cache path that belongs to the stored name.
    QCOMPARE(m_sesion->Foto, m_sesion->archivoCache(nombreFoto));

    LoginFRM w(*m_sesion, *m_conexion, *m_almacen);
    // Nothing has been typed yet: on opening, the dialog shows the photo of the user already
    // signed in.
    QCOMPARE(w.fotoMostrada(), m_sesion->Foto);
    const QLabel *foto = hijo<QLabel>(w, "Foto");
    QVERIFY(!foto->pixmap().isNull());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Focus goes into the user box and then on to the password box, as when a name is typed and
    // left. The picture is checked after that step.
    w.user()->setFocus(Qt::TabFocusReason);
    w.user()->setText(usuario);
    w.pwd()->setFocus(Qt::TabFocusReason);

    // An unknown user clears the picture. Keeping ana's photo, or showing the default one, would
    // be wrong for a name that does not exist.
    const QString esperada = conFoto ? m_sesion->fotoPorDefecto() : QString();
    QCOMPARE(w.fotoMostrada(), esperada);
    QCOMPARE(!foto->pixmap().isNull(), conFoto);
    // An unknown name is passed over in silence here; the refusal comes only when the sign-in is
    // accepted.
    QVERIFY2(m_mensajes->count() == 0, qPrintable(describir(*m_mensajes)));
}

// The window is cut to an outline by a mask, so a control that reached beyond it would be partly
// invisible and could not be clicked there.
void TstLoginFRM::passwordChangeWindowIsShaped()
{
    CambiarClave c(*m_sesion, nullptr);
    QCOMPARE(c.size(), QSize(262, 139));
    const QRegion forma = c.mask();
    QVERIFY(!forma.isEmpty());
    // Two opposite corners lie outside the outline. With a size of 262 by 139 the last pixel is
    // (261, 138).
    QVERIFY(!forma.contains(QPoint(0, 0)));
    QVERIFY(!forma.contains(QPoint(261, 138)));
    // No holes inside the outline: the title drawn in the picture stays.
    QVERIFY(QRegion(QRect(4, 14, 254, 110)).subtracted(forma).isEmpty());
    // Every box and button lies inside the outline.
    for (const QWidget *control : { static_cast<QWidget *>(c.pwd(0)), static_cast<QWidget *>(c.pwd(1)),
                                    static_cast<QWidget *>(c.pwd(2)), hijo<QWidget>(c, "aceptar(3)"),
                                    hijo<QWidget>(c, "Image4"), hijo<QWidget>(c, "Motivo") })
        QVERIFY2(QRegion(control->geometry()).subtracted(forma).isEmpty(), qPrintable(control->objectName()));
    QVERIFY(!hijo<QLabel>(c, "aceptar(3)")->pixmap().isNull());

    LoginFRM w(*m_sesion, *m_conexion, *m_almacen);
    QVERIFY(!hijo<QLabel>(w, "Image1")->pixmap().isNull());
    // Passwords show as "*".
    for (QLineEdit *caja : { c.pwd(0), c.pwd(1), c.pwd(2), w.pwd() }) {
        QCOMPARE(caja->echoMode(), QLineEdit::Password);
        // The character comes from the style. Passing the box itself lets a style that treats this
        // widget specially give its own answer.
        QCOMPARE(caja->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, caja), int(u'*'));
    }
}

// The password typed is wrong on purpose: each acceptance then adds exactly one message and leaves
// the window open, so the ways of accepting can be counted one after the other.
void TstLoginFRM::passwordChangeKeysAndPictures()
{
    CambiarClave c(*m_sesion, nullptr);
    c.NombreUsuario = QStringLiteral("ana");
    c.show();
    QVERIFY(QTest::qWaitForWindowActive(&c));
    QCOMPARE(c.focusWidget(), static_cast<QWidget *>(c.pwd(0)));
    QTest::keyClicks(c.pwd(0), QStringLiteral("mala"));
    QTest::keyClick(c.pwd(0), Qt::Key_Return);
    // The Tab is posted.
    QTRY_COMPARE(c.focusWidget(), static_cast<QWidget *>(c.pwd(1)));
    QTest::keyClick(c.pwd(1), Qt::Key_Return);
    QTRY_COMPARE(c.focusWidget(), static_cast<QWidget *>(c.pwd(2)));
    // Return in the first two boxes only moved the focus and did not accept.
    QCOMPARE(m_mensajes->count(), 0);
    // Enter in the last box and a click on the accept picture both accept.
    QTest::keyClick(c.pwd(2), Qt::Key_Return);
    QCOMPARE(m_mensajes->count(), 1);
    // The accept "button" is a picture label, so it is clicked with the mouse at its centre rather
    // than through click().
    QTest::mouseClick(hijo<QWidget>(c, "aceptar(3)"), Qt::LeftButton);
    QCOMPARE(m_mensajes->count(), 2);
    // Both attempts report the wrong current password although the new one is empty too, so the
    // current password is the first thing complained about.
    QVERIFY2(m_mensajes->texts().filter(QStringLiteral("Debe introducir la contraseña actual")).size() == 2,
             qPrintable(describir(*m_mensajes)));
    QVERIFY(c.isVisible());

    // The close picture closes without a change.
    entrar(QStringLiteral("luis"), kClaveLuis);
    QTest::mouseClick(hijo<QWidget>(c, "Image4"), Qt::LeftButton);
    QVERIFY(!c.isVisible());
    QCOMPARE(c.result(), int(QDialog::Rejected));
    // Still the two earlier messages: closing by the picture neither checks nor reports anything,
    // and luis stays signed in.
    QCOMPARE(m_mensajes->count(), 2);
    QCOMPARE(m_sesion->NombreUsuario, QStringLiteral("luis"));
}

// "agarre" is the point at which the background picture is gripped, in the picture's own
// coordinates. It must lie on a spot with no control over it, which the test checks before
// pressing.
void TstLoginFRM::dragBackgroundMovesWindow_data()
{
    QTest::addColumn<bool>("cambio");
    QTest::addColumn<QPoint>("agarre");
    QTest::newRow("sign-in dialog") << false << QPoint(40, 240);
    QTest::newRow("password change") << true << QPoint(60, 125);
}

void TstLoginFRM::dragBackgroundMovesWindow()
{
    QFETCH(bool, cambio);
    QFETCH(QPoint, agarre);
    std::unique_ptr<QDialog> ventana;
    if (cambio)
        ventana = std::make_unique<CambiarClave>(*m_sesion, nullptr);
    else
        ventana = std::make_unique<LoginFRM>(*m_sesion, *m_conexion, *m_almacen);
    // Starts away from the screen's corner, leaving room for the move.
    ventana->move(100, 100);
    ventana->show();
    QVERIFY(QTest::qWaitForWindowExposed(ventana.get()));
    // The starting point is read back and not assumed to be (100, 100), since the window system
    // may place the window elsewhere.
    const QPoint antes = ventana->pos();
    // Pressed on the background picture, which passes the mouse to the window.
    QWidget *fondo = hijo<QWidget>(*ventana, "Image1");
    // A control at this point would take the press itself, and the test would then say nothing
    // about dragging by the background.
    QCOMPARE(fondo->childAt(agarre), nullptr);
    QCOMPARE(ventana->childAt(agarre), fondo);
    QTest::mousePress(fondo, Qt::LeftButton, {}, agarre);
    // The pointer moves by 30 and 20 pixels while the button is down, and the window must follow
    // by the same distance; the release must add nothing to it.
    QTest::mouseMove(fondo, agarre + QPoint(30, 20));
    QTest::mouseRelease(fondo, Qt::LeftButton, {}, agarre + QPoint(30, 20));
    QCOMPARE(ventana->pos(), antes + QPoint(30, 20));
}

// Pictures of both dialogs for a look by eye: LOGINFRM_CAPTURA names the
// folder (loginfrm.png, cambiarclave.png); skipped without it.
void TstLoginFRM::screenshot()
{
    // Without the variable this test is skipped rather than failed, so ordinary runs need no
    // target folder. The folder must exist already, as saving a picture does not create it.
    const QString destino = qEnvironmentVariable("LOGINFRM_CAPTURA");
    if (destino.isEmpty())
        QSKIP("LOGINFRM_CAPTURA not set");
    LoginFRM w(*m_sesion, *m_conexion, *m_almacen);
    w.user()->setText(QStringLiteral("ana"));
    w.pwd()->setText(kClaveAna);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A short wait after the window is exposed lets the painting settle before the picture is
    // taken.
    QTest::qWait(200);
    QVERIFY(w.grab().save(destino + QStringLiteral("/loginfrm.png")));

    CambiarClave c(*m_sesion, &w);
    c.NombreUsuario = QStringLiteral("ana");
    // Called before the window is shown, so the picture has the forced change, and not the one
    // opened by the button.
    c.cambioObligado(kClaveAna);
    // Only the new password is filled in; the repetition stays empty, so the picture shows both a
    // filled and an empty box.
    c.pwd(1)->setText(kClaveLuis);
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    QTest::qWait(200);
    QVERIFY(c.grab().save(destino + QStringLiteral("/cambiarclave.png")));
}

// Supplies the program's entry point for this class. The class is declared in a .cpp file, so its
// moc output has to be included after it; without that include the meta-object code would be
// missing.
VENNICK_TEST_WIDGETS_MAIN(TstLoginFRM)

#include "tst_loginfrm.moc"
