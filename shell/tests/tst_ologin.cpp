// The session: sign-in by name and hashed password, sign-out on a refusal,
// the initial password, password change, failures that keep the session,
// and the photo cache.
#include "common/messagerecorder.h"
#include "common/passwordhash.h"
#include "data/tests/support/relevotcp.h"
#include "shell/ologin.h"
#include "shell/tests/support/sesionfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using shell::OLogin;

// Drives OLogin against a real database prepared afresh in each test by SHELL_PREPARE_SESSION.
// Users are added through the fixture, Login is called, and the outcome is read from the session's
// fields, ultimoResultado() and the recorded messages. Three outcomes are kept apart: Aceptado
// opens a session, Rechazado closes whatever session there was, and Fallido, when the database
// could not answer, leaves an open session alone.
class TstOLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entradaNormalizada_data();
    void entradaNormalizada();
    void rechazoCierraLaSesion();
    void sinEnlaceNoEntra();
    void contrasenasGuardadasConSal();
    void formaAntiguaSeReescribe_data();
    void formaAntiguaSeReescribe();
    void contrasenaInicial();
    void cambiarContrasena();
    void falloDeSentenciaConservaLaSesion();
    void sinConexionConservaLaSesion();
    void edicionDeAyudaTerminaConLaSesion();
    void fotos();
    void servidorQueNoRespondeAcotaElInicio();
};

// Qt Test finds this table by the _data suffix and runs entradaNormalizada once per row. The
// column names and types have to match the QFETCH lines there.
void TstOLogin::entradaNormalizada_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("contrasena");
    QTest::addColumn<bool>("entra");
    QTest::newRow("as stored") << "admin"
                               << "Secret" << true;
    // The stored pair is Admin and Secret. Outer blanks and case are ignored in both fields, so
    // this row has to enter like the first.
    QTest::newRow("blanks and other case") << " ADMIN "
                                           << "  SECRET " << true;
    // The stored password is a prefix of the typed one; that is not enough.
    QTest::newRow("wrong password") << "admin"
                                    << "Secreto" << false;
    // The typed name is a prefix of the stored one, so a name lookup by beginning would wrongly
    // let it in.
    QTest::newRow("other user name") << "admi"
                                     << "Secret" << false;
    QTest::newRow("empty password") << "admin"
                                    << "" << false;
}

void TstOLogin::entradaNormalizada()
{
    QFETCH(QString, usuario);
    QFETCH(QString, contrasena);
    QFETCH(bool, entra);
    SHELL_PREPARE_SESSION(f);
    const qint64 id = f.crearUsuario(QStringLiteral("Admin"), QStringLiteral("Secret"), true);
    QVERIFY(id != 0);
    OLogin &s = f.sesion();
    s.Login(usuario, contrasena);
    QCOMPARE(s.Logueado(), entra);
    QCOMPARE(s.ultimoResultado(),
             entra ? OLogin::ResultadoLogin::Aceptado : OLogin::ResultadoLogin::Rechazado);
    if (entra) {
        // Two names with different origins: NombreUsuario keeps what was typed, " ADMIN " with its
        // blanks in the second row, while NombreAgente comes from the database as Admin.
        QCOMPARE(s.NombreUsuario, usuario);
        QCOMPARE(s.idusuario.toLongLong(), id);
        QCOMPARE(s.NombreAgente, QStringLiteral("Admin"));
        QVERIFY(s.Administrador);
        QCOMPARE(s.DameTipoUsuario(), QStringLiteral("Usuario Administrador"));
        QCOMPARE(s.userId(), id);
        QVERIFY(!s.contrasenaInicialPendiente());
    } else {
        // With nobody signed in, the field is a null variant and userId() gives 0, so 0 can never
        // stand for a real user.
        QVERIFY(s.idusuario.isNull());
        QCOMPARE(s.userId(), 0);
    }
    // A refusal is not announced by the session itself. The caller learns of it from
    // ultimoResultado() and decides what to show.
    QVERIFY(f.mensajes().records().isEmpty());
}

// A wrong password closes a session that was already open, even when it is typed for the same
// user. All data of the former user has to go with it.
void TstOLogin::rechazoCierraLaSesion()
{
    SHELL_PREPARE_SESSION(f);
    f.crearUsuario(QStringLiteral("admin"), QStringLiteral("Secret"), true);
    OLogin &s = f.sesion();
    // Set before signing in to show that it is a preference and not session data: it is still 1
    // after the refusal has cleared everything else.
    s.AutoLogin = 1;
    s.Login(QStringLiteral(" ADMIN "), QStringLiteral("  SECRET "));
    QVERIFY(s.Logueado());
    QVERIFY(!s.Foto.isEmpty());
    // Created after the first sign-in, so it counts only the signal sent when the refusal empties
    // Foto.
    QSignalSpy foto(&s, &OLogin::fotoCambiada);
    s.Login(QStringLiteral("admin"), QStringLiteral("otra"));
    QVERIFY(!s.Logueado());
    QVERIFY(!s.Administrador);
    QVERIFY(s.Foto.isEmpty());
    QVERIFY(s.NombreUsuario.isEmpty() && s.NombreAgente.isEmpty());
    QVERIFY(s.idusuario.isNull() && s.idagente.isNull());
    QCOMPARE(s.AutoLogin, 1);
    // The user was an administrator, so this also shows that the type falls back to the ordinary
    // one once the session is closed.
    QCOMPARE(s.DameTipoUsuario(), QStringLiteral("Usuario Normal"));
    QVERIFY(!s.isSignedIn());
    QCOMPARE(foto.count(), 1);
}

void TstOLogin::sinEnlaceNoEntra()
{
    SHELL_PREPARE_SESSION(f);
    // Name and password are both right, so the refusal has to come from the last argument, which
    // leaves the user without its link. That counts as Rechazado, not as a database failure.
    f.crearUsuario(QStringLiteral("suelto"), QStringLiteral("clave"), false, QVariant(), false);
    f.sesion().Login(QStringLiteral("suelto"), QStringLiteral("clave"));
    QVERIFY(!f.sesion().Logueado());
    QCOMPARE(f.sesion().ultimoResultado(), OLogin::ResultadoLogin::Rechazado);
}

void TstOLogin::contrasenasGuardadasConSal()
{
    SHELL_PREPARE_SESSION(f);
    // Two users share one password. Their stored values must still differ, which a hash without a
    // salt of its own for each user could not achieve.
    const qint64 a = f.crearUsuario(QStringLiteral("ana"), QStringLiteral("Compartida1"), false);
    const qint64 b = f.crearUsuario(QStringLiteral("bea"), QStringLiteral("Compartida1"), false);
    const QString va = f.valorUsuario(a, QStringLiteral("contrasena")).toString();
    const QString vb = f.valorUsuario(b, QStringLiteral("contrasena")).toString();
    QVERIFY(common::isPasswordHash(va) && common::isPasswordHash(vb));
    QVERIFY(va != vb);
    // The search leaves out the first letter and ignores case, so a stored value that shows nearly
    // the whole password fails too.
    QVERIFY(!va.contains(QStringLiteral("ompartida1"), Qt::CaseInsensitive));
    QVERIFY(!vb.contains(QStringLiteral("ompartida1"), Qt::CaseInsensitive));
    f.sesion().Login(QStringLiteral("bea"), QStringLiteral("compartida1"));
    QVERIFY(f.sesion().Logueado());
    // The id must be that of bea. Choosing the first row whose password matches would sign in ana,
    // who has the same one.
    QCOMPARE(f.sesion().idusuario.toLongLong(), b);
    QVERIFY(!f.sesion().Administrador);
}

// Values that older data holds in clear text, each with a differently typed form that has to match
// it.
void TstOLogin::formaAntiguaSeReescribe_data()
{
    QTest::addColumn<QString>("almacenada");
    QTest::addColumn<QString>("tecleada");
    QTest::newRow("password kept lower-cased") << "secreto"
                                               << " Secreto ";
    QTest::newRow("reserved word kept as itself") << "plomb"
                                                  << "PLOMB";
}

void TstOLogin::formaAntiguaSeReescribe()
{
    QFETCH(QString, almacenada);
    QFETCH(QString, tecleada);
    SHELL_PREPARE_SESSION(f);
    // The fourth argument goes into the row as the stored password, which gives the clear-text
    // state that normal creation does not leave.
    const qint64 id = f.crearUsuario(QStringLiteral("viejo"), QString(), false, almacenada);
    OLogin &s = f.sesion();
    s.Login(QStringLiteral("viejo"), tecleada);
    QVERIFY(s.Logueado());
    // The replacement happens inside the successful Login, with no separate call, so the row is
    // read again straight after it.
    const QString ahora = f.valorUsuario(id, QStringLiteral("contrasena")).toString();
    QVERIFY2(common::isPasswordHash(ahora), qPrintable(ahora));
    // A value that merely looks like a hash is not enough: it has to accept the password it
    // replaced, or the user would be locked out at the next sign-in.
    QVERIFY(common::verifyPassword(ahora, almacenada));
    // The hash serves from now on; the clear text is gone.
    s.LogOut();
    // The same typed text now passes through the hash, where the first sign-in was compared with
    // the clear text.
    s.Login(QStringLiteral("viejo"), tecleada);
    QVERIFY(s.Logueado());
}

void TstOLogin::contrasenaInicial()
{
    SHELL_PREPARE_SESSION(f);
    // The shipped installation settings: "admin" with the initial password.
    const common::InstallationSettings ajustes(f.carpetas().installDir(), f.carpetas().dataRoot());
    // Name and password come from the settings, so the test follows the shipped file. The name
    // must still match "admin" apart from case, because the calls below type it literally.
    const QString inicial = ajustes.administratorPassword();
    QVERIFY(!inicial.isEmpty());
    f.crearUsuario(ajustes.administratorName(), inicial, true);
    f.crearUsuario(QStringLiteral("otro"), inicial, false);
    OLogin &s = f.sesion();

    // The initial password is recognised in capitals too, so typing it differently does not avoid
    // the pending change.
    s.Login(QStringLiteral("ADMIN"), inicial.toUpper());
    QVERIFY(s.Logueado());
    QVERIFY(s.contrasenaInicialPendiente());

    s.LogOut();
    // An interactive sign-in is accepted and marked as pending, whereas the automatic one is
    // refused, since nobody would be there to choose a new password.
    s.LoginAutomatico(QStringLiteral("admin"), inicial);
    QVERIFY(!s.Logueado());

    // Only the initial administrator is held to it.
    s.Login(QStringLiteral("otro"), inicial);
    QVERIFY(s.Logueado());
    QVERIFY(!s.contrasenaInicialPendiente());

    // The change clears it; the initial password is refused as the new one.
    s.Login(QStringLiteral("admin"), inicial);
    // The proposed password is the initial one with a blank in front and in capitals. It is
    // compared in normalised form, so it counts as no change.
    QVERIFY(!s.CambiarContraseña(QStringLiteral("admin"), inicial, QStringLiteral(" ") + inicial.toUpper()));
    QCOMPARE(f.mensajes().records().size(), 1);
    QVERIFY(s.contrasenaInicialPendiente());
    // The old password is still the initial one, which shows that the refused attempt stored
    // nothing. Success clears the pending mark at once, without signing in again.
    QVERIFY(s.CambiarContraseña(QStringLiteral("admin"), inicial, QStringLiteral("Nueva-1")));
    QVERIFY(!s.contrasenaInicialPendiente());
    s.LoginAutomatico(QStringLiteral("admin"), QStringLiteral("nueva-1"));
    QVERIFY(s.Logueado());
}

void TstOLogin::cambiarContrasena()
{
    SHELL_PREPARE_SESSION(f);
    const qint64 id = f.crearUsuario(QStringLiteral("Luis"), QStringLiteral("Vieja"), false);
    OLogin &s = f.sesion();
    // Changing a password needs no open session: name and old password identify the user, with the
    // same tolerance for blanks and case as a sign-in.
    QVERIFY(s.CambiarContraseña(QStringLiteral(" luis "), QStringLiteral(" VIEJA"), QStringLiteral("Otra")));
    QVERIFY(f.mensajes().records().isEmpty());
    QVERIFY(common::isPasswordHash(f.valorUsuario(id, QStringLiteral("contrasena")).toString()));
    s.Login(QStringLiteral("luis"), QStringLiteral("vieja"));
    QVERIFY(!s.Logueado());
    s.Login(QStringLiteral("luis"), QStringLiteral("OTRA"));
    QVERIFY(s.Logueado());

    QVERIFY(!s.CambiarContraseña(QStringLiteral(" luis "), QStringLiteral("mal"), QStringLiteral("x")));
    const auto mensajes = f.mensajes().records();
    QCOMPARE(mensajes.size(), 1);
    // The name appears trimmed although it was passed with blanks. A wrong old password gives the
    // same text as an unknown user, so the message does not reveal which of the two was wrong.
    QCOMPARE(mensajes.first().text,
             QStringLiteral("No se puede cambiar la contraseña. No se ha encontrado el usuario: luis"));
    QCOMPARE(mensajes.first().icon, common::MessageIcon::Exclamation);
    // The failed change must leave the stored password as it was, so the earlier new one still
    // opens the session.
    s.Login(QStringLiteral("luis"), QStringLiteral("otra"));
    QVERIFY(s.Logueado());
}

void TstOLogin::falloDeSentenciaConservaLaSesion()
{
    SHELL_PREPARE_SESSION(f);
    f.crearUsuario(QStringLiteral("ana"), QStringLiteral("uno"), true);
    OLogin &s = f.sesion();
    s.Login(QStringLiteral("ana"), QStringLiteral("uno"));
    QVERIFY(s.Logueado());
    // Removing a table the sign-in needs makes the statement fail while the connection stays good.
    // This tells a failed statement apart from a lost connection, which has its own message.
    QVERIFY(f.ejecutar(QStringLiteral("DROP TABLE usuarios2agentes")));
    s.Login(QStringLiteral("ana"), QStringLiteral("uno"));
    // The credentials are correct but could not be checked. Were this treated as a refusal, a
    // database fault would sign the user out in the middle of their work.
    QCOMPARE(s.ultimoResultado(), OLogin::ResultadoLogin::Fallido);
    QVERIFY(s.Logueado());
    QCOMPARE(s.NombreUsuario, QStringLiteral("ana"));
    // The reason in Spanish and the engine's code; never the driver's text.
    const auto mensajes = f.mensajes().records();
    QCOMPARE(mensajes.size(), 1);
    QVERIFY2(mensajes.first().text.startsWith(QStringLiteral(
                 "Error al iniciar la sesión: La base de datos no ha podido ejecutar la operación. ")),
             qPrintable(mensajes.first().text));
    // The table name could only come from the driver's own text, so its absence shows that this
    // text was not passed on.
    QVERIFY(!mensajes.first().text.contains(QStringLiteral("usuarios2agentes")));
    QCOMPARE(mensajes.first().icon, common::MessageIcon::Critical);
}

void TstOLogin::sinConexionConservaLaSesion()
{
    SHELL_PREPARE_SESSION(f);
    f.crearUsuario(QStringLiteral("ana"), QStringLiteral("uno"), false);
    OLogin &s = f.sesion();
    s.Login(QStringLiteral("ana"), QStringLiteral("uno"));
    QVERIFY(s.Logueado());

    // A database object on a file that does not exist: no connection.
    data::OConexionBasedatos perdida;
    perdida.setPrograma(&f.contexto().programa());
    perdida.setAccess(true);
    perdida.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
    perdida.BaseDatos_NombreBaseDatos = f.carpetas().dataRoot() + QStringLiteral("/no-existe.db");
    s.setConexion(&perdida);
    int pausas = 0;
    // setPausa installs a new wait function and returns the previous one. The replacement counts
    // calls in a local variable held by reference, so the old one has to be put back before this
    // function ends.
    const OLogin::Pausa antes = OLogin::setPausa([&](int) { ++pausas; });
    // The number of messages has to equal the number of attempts, so each failed sign-in reports
    // exactly once and the second does not go quiet.
    for (int intento = 1; intento <= 2; ++intento) {
        // Another user's name is typed, so finding ana still in the session shows that the failed
        // attempt changed none of its data.
        s.Login(QStringLiteral("otro"), QStringLiteral("dos"));
        QVERIFY(s.Logueado());
        QCOMPARE(s.NombreUsuario, QStringLiteral("ana"));
        const auto mensajes = f.mensajes().records();
        QCOMPARE(mensajes.size(), intento);
        QCOMPARE(mensajes.last().text, QStringLiteral("No se puede conectar al servidor de base de datos"));
        QCOMPARE(mensajes.last().icon, common::MessageIcon::Exclamation);
    }
    QCOMPARE(pausas, 0);
    OLogin::setPausa(antes);
    // perdida is a local object and the session works with its address. The fixture's connection
    // is restored before perdida is destroyed.
    s.setConexion(&f.conexion());
}

// Help editing (Ctrl+F3 in a help balloon) is one administrator's choice: it
// ends when that administrator signs out or another user signs in.
void TstOLogin::edicionDeAyudaTerminaConLaSesion()
{
    SHELL_PREPARE_SESSION(f);
    f.crearUsuario(QStringLiteral("ana"), QStringLiteral("clave1"), true);
    f.crearUsuario(QStringLiteral("luis"), QStringLiteral("clave2"), true);
    OLogin &s = f.sesion();
    // A reference to the program's own flag, so each check below sees what the session did to it.
    bool &editando = f.contexto().programa().EscribiendoAyuda;

    s.Login(QStringLiteral("ana"), QStringLiteral("clave1"));
    QVERIFY(s.Logueado());
    editando = true;
    s.LogOut();
    QVERIFY(!editando);

    s.Login(QStringLiteral("ana"), QStringLiteral("clave1"));
    editando = true;
    // Signing in again as the same user keeps the choice.
    s.Login(QStringLiteral("ana"), QStringLiteral("clave1"));
    QVERIFY(editando);
    // Another user signs in without a LogOut in between; the change of user alone has to end the
    // editing.
    s.Login(QStringLiteral("luis"), QStringLiteral("clave2"));
    QVERIFY(s.Logueado());
    QVERIFY(!editando);

    editando = true;
    // A refusal closes the session, so it ends the editing as LogOut does.
    s.Login(QStringLiteral("luis"), QStringLiteral("mal"));
    QVERIFY(!s.Logueado());
    QVERIFY(!editando);
}

void TstOLogin::fotos()
{
    SHELL_PREPARE_SESSION(f);
    OLogin &s = f.sesion();
    const qint64 sinFoto = f.crearUsuario(QStringLiteral("sinfoto"), QStringLiteral("a"), false);
    const qint64 conFoto = f.crearUsuario(QStringLiteral("confoto"), QStringLiteral("a"), false);
    const qint64 malNombre = f.crearUsuario(QStringLiteral("malnombre"), QStringLiteral("a"), false);
    // Not a real picture. The cache has to store the bytes exactly as they are in the database,
    // without decoding them.
    const QByteArray bytes = QByteArrayLiteral("\xff\xd8\xff\xe0 not really a jpeg");
    QVERIFY(f.ejecutar(QStringLiteral("UPDATE usuarios SET foto = ?, nombrefoto = ? WHERE idusuario = ?"),
                       { bytes, QStringLiteral("4242.jpg"), conFoto }));
    // A stored name with ../ in it would lead out of the cache folder if it were simply appended
    // to the path.
    QVERIFY(f.ejecutar(QStringLiteral("UPDATE usuarios SET foto = ?, nombrefoto = ? WHERE idusuario = ?"),
                       { bytes, QStringLiteral("../../fuera.jpg"), malNombre }));

    // Three answers are possible: nothing for an unknown user, the default picture for a user
    // without a photo, and otherwise the path of the cached file.
    QCOMPARE(s.DameFotoUsuario(0, QStringLiteral("nadie"), 0), std::nullopt);
    QCOMPARE(s.DameFotoUsuario(0, QString(), 0), std::nullopt);
    QCOMPARE(s.DameFotoUsuario(sinFoto, QString(), 0), std::optional<QString>(s.fotoPorDefecto()));

    const QString cache = s.carpetaCache() + QStringLiteral("/4242.jpg");
    // An id of 0 makes the lookup go by name, again ignoring blanks and case. Asking for the path
    // also writes the file, which is read back below.
    QCOMPARE(s.DameFotoUsuario(0, QStringLiteral(" CONFOTO "), 0), std::optional<QString>(cache));
    QFile leido(cache);
    QVERIFY(leido.open(QIODevice::ReadOnly));
    QCOMPARE(leido.readAll(), bytes);
    // Closed before the removal, because Windows does not delete a file that is still open.
    leido.close();
    // A deleted cache file is written again from the database.
    QVERIFY(QFile::remove(cache));
    s.Login(QStringLiteral("confoto"), QStringLiteral("a"));
    QCOMPARE(s.Foto, cache);
    QVERIFY(QFile::exists(cache));

    // A name that is no record key names no file: the default picture, and
    // nothing is written outside the cache.
    QCOMPARE(s.DameFotoUsuario(malNombre, QString(), 0), std::optional<QString>(s.fotoPorDefecto()));
    QVERIFY(!QFile::exists(QDir(s.carpetaCache()).absoluteFilePath(QStringLiteral("../../fuera.jpg"))));
    // A usable name is a number and a picture extension, such as 4242.jpg. Here the extra .sh
    // after .jpg and, in the next line, the lack of a number each give an empty path.
    QCOMPARE(s.archivoCache(QStringLiteral("12.jpg.sh")), QString());
    QCOMPARE(s.archivoCache(QStringLiteral("no")), QString());
    QVERIFY(f.mensajes().records().isEmpty());
}

// A server that stops answering (a frozen relay in front of it), or on
// SQLite another connection holding the file's write lock: the sign-in ends
// within the statement time-out plus a second with the connection message,
// unrepeated, and works again once the server answers.
void TstOLogin::servidorQueNoRespondeAcotaElInicio()
{
    constexpr int segundos = 2;
    SHELL_PREPARE_SESSION(f);
    f.crearUsuario(QStringLiteral("ana"), QStringLiteral("uno"), false);
    data::OConexionBasedatos &o = f.conexion();
    // Set before the connection is created below, so that the connection works with this limit.
    o.TiempoEsperaConsulta = segundos;
    std::unique_ptr<datatest::RelevoTcp> relevo;
    const QString bloqueo = QStringLiteral("bloqueo");
    QSqlDatabase duena;
    if (f.db().engine() == testsupport::Engine::SQLite) {
        // A clone under its own name is a separate connection, so the lock it takes later blocks
        // the program's connection.
        duena = QSqlDatabase::cloneDatabase(f.db().database(), bloqueo);
        QVERIFY(duena.open());
    } else {
        // The relay stands between the program and the real server. The port is switched before
        // connecting, so the traffic to be frozen passes through it.
        relevo = std::make_unique<datatest::RelevoTcp>(f.db().server()->port);
        QVERIFY(relevo->puerto() > 0);
        o.BaseDatos_Puerto = relevo->puerto();
    }
    o.ConexionPersistenteCrear(segundos);
    QVERIFY(o.ConexionPersistente().isOpen());

    // The block begins only once the connection is open, so the sign-in meets a silent server
    // during a statement and not while connecting.
    if (relevo)
        relevo->congelar();
    else
        QVERIFY(datatest::ejecutar(duena, QStringLiteral("BEGIN EXCLUSIVE")));
    int pausas = 0;
    const OLogin::Pausa antes = OLogin::setPausa([&](int) { ++pausas; });
    OLogin &s = f.sesion();
    QElapsedTimer reloj;
    reloj.start();
    s.Login(QStringLiteral("ana"), QStringLiteral("uno"));
    const qint64 ms = reloj.elapsed();
    // Restored before the checks: a failing check returns at once and would leave the session code
    // with a function that refers to a variable already gone.
    OLogin::setPausa(antes);
    // The limit is 2 * 1000 + 1000 = 3000 ms. A second attempt would wait another 2 seconds and
    // reach about 4000, so a hidden repeat fails here.
    QVERIFY2(ms <= segundos * 1000 + 1000, qPrintable(QString::number(ms)));
    QCOMPARE(s.ultimoResultado(), OLogin::ResultadoLogin::Fallido);
    QVERIFY(!s.Logueado());
    QCOMPARE(pausas, 0);
    QCOMPARE(f.mensajes().texts(),
             QStringList { QStringLiteral("No se puede conectar al servidor de base de datos") });

    if (relevo) {
        relevo->descongelar();
        // The next sign-in comes once the program's own try has found the
        // server back.
        QVERIFY(datatest::servidorVueltoParaElPrograma(o.ConexionPersistente()));
    } else {
        // The order matters: the rollback frees the lock, and the handle is then closed and
        // emptied, because Qt warns when a connection is removed while a QSqlDatabase still refers
        // to it.
        QVERIFY(datatest::ejecutar(duena, QStringLiteral("ROLLBACK")));
        duena.close();
        duena = QSqlDatabase();
        QSqlDatabase::removeDatabase(bloqueo);
    }
    s.Login(QStringLiteral("ana"), QStringLiteral("uno"));
    QCOMPARE(s.ultimoResultado(), OLogin::ResultadoLogin::Aceptado);
    // Still the single message from the blocked attempt: the successful sign-in adds none.
    QCOMPARE(f.mensajes().count(), 1);
}

VENNICK_TEST_MAIN(TstOLogin)
#include "tst_ologin.moc"
