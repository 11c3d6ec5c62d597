// User administration on the program database: creation of the three rows in
// one transaction and its sign-in, duplicate names, the last administrator,
// deleting one's own account, the rights of a normal user and the photo
// size limit.
#include "common/messagerecorder.h"
#include "common/passwordhash.h"
#include "shell/ologin.h"
#include "shell/tests/support/sesionfixture.h"
#include "shell/usuarios.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using shell::OLogin;
using shell::Usuarios;
using Recorder = common::MessageRecorder;

namespace {

// Shared password of the accounts these tests create, so entrar() can sign in with any of their
// names.
const QString kClave = QStringLiteral("Clave de Prueba");

// Runs a counting query with its values bound in order and returns the first column. A failed
// statement or a missing row gives -1, so a broken query cannot pass where a test expects 0 rows.
qint64 contar(shelltest::SesionFixture &f, const QString &sql, const QVariantList &valores = {})
{
    QSqlQuery q(f.conexion().ConexionPersistente());
    q.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

// 1 while the account exists, 0 once EliminarUsuario has deleted it, -1 if the query itself fails.
qint64 filasDeUsuario(shelltest::SesionFixture &f, qint64 id)
{
    return contar(f, QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE idusuario = ?"), { id });
}

// A file of exactly `bytes` bytes in the scratch folder.
QString ficheroDe(shelltest::SesionFixture &f, qint64 bytes)
{
    // The size is part of the name, so files of different sizes do not overwrite each other. Two
    // calls with the same size write the same path with the same contents.
    const QString ruta = f.carpetas().root() + QStringLiteral("/foto_%1.jpg").arg(bytes);
    QFile out(ruta);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    QByteArray contenido(bytes, '\0');
    // The pattern runs 3, 10, 17 and so on, and wraps at 256. From 220 bytes upwards it contains a
    // zero byte (219 * 7 + 3 = 1536 = 6 * 256), so a column or cache file that stopped at a NUL
    // would show in the comparison.
    for (qint64 i = 0; i < bytes; ++i)
        contenido[i] = char(i * 7 + 3);
    // The QFile destructor closes the file on return, which flushes it before the caller opens the
    // path again.
    out.write(contenido);
    return ruta;
}

// Signs in on the fixture's own session, the one that is handed to Usuarios as its source of
// rights. The account must have been created with kClave.
void entrar(shelltest::SesionFixture &f, const QString &usuario)
{
    f.sesion().Login(usuario, kClave);
    QVERIFY2(f.sesion().Logueado(), qPrintable(usuario));
}

} // namespace

// Each test builds its own fixture f, so accounts, recorded messages and session start afresh for
// every data row. Slots ending in _data supply the rows for the slot of the same name. The usual
// course is to create accounts through the fixture, sign one in, build a Usuarios on the same
// connection and session, then check the result, the messages and the stored rows together.
class TstUsuarios : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void usuarioCreadoEntra_data();
    void usuarioCreadoEntra();
    void creacionRechazada_data();
    void creacionRechazada();
    void creacionFallidaSeDeshace();
    void ultimoAdministrador_data();
    void ultimoAdministrador();
    void eliminarPropiaCuentaCierraLaSesion();
    void usuarioNormalNoAdministra_data();
    void usuarioNormalNoAdministra();
    void tamanoDeFoto_data();
    void tamanoDeFoto();
    void quitarFotoDaLaFotoPorDefecto();
};

// The entry columns differ from the creation columns on purpose: they hold what is typed at
// sign-in. The first row varies case and surrounding blanks, the second needs case folding outside
// ASCII (Ñ and ñ, Ú and ú).
void TstUsuarios::usuarioCreadoEntra_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("contrasena");
    QTest::addColumn<bool>("administrador");
    QTest::addColumn<QString>("usuarioEntrada");
    QTest::addColumn<QString>("contrasenaEntrada");
    QTest::newRow("normal user, sign-in in other case with blanks")
        << "  Nuevo Usuario "
        << "Clave Nueva" << false << " NUEVO USUARIO "
        << "  CLAVE NUEVA ";
    QTest::newRow("administrator, non-ASCII name folded") << "Ñandú"
                                                          << "Contraseña Ñ" << true << "ÑANDÚ"
                                                          << "contraseña ñ";
}

// Creates an account as an administrator, checks the rows it leaves in three tables, then signs in
// with it through a second session object.
void TstUsuarios::usuarioCreadoEntra()
{
    QFETCH(QString, nombre);
    QFETCH(QString, contrasena);
    QFETCH(bool, administrador);
    QFETCH(QString, usuarioEntrada);
    QFETCH(QString, contrasenaEntrada);
    SHELL_PREPARE_SESSION(f);
    QVERIFY(f.crearUsuario(QStringLiteral("jefe"), kClave, true));
    entrar(f, QStringLiteral("jefe"));
    Usuarios u(f.conexion(), f.sesion());
    // The spy is attached before the call, since it records only what is emitted after its
    // construction.
    QSignalSpy creado(&u, &Usuarios::UsuarioCreado);
    qint64 id = 0;
    QCOMPARE(u.CrearUsuario(nombre, contrasena, contrasena, administrador, &id), Usuarios::Creacion::Creado);
    QVERIFY(id != 0);
    QCOMPARE(creado.count(), 1);
    QCOMPARE(creado.at(0).at(0).toLongLong(), id);
    // The signal and the message carry the name as it was typed, blanks included. For "  Nuevo
    // Usuario " the column holds "Nuevo Usuario", while the signal still has the blanks.
    QCOMPARE(creado.at(0).at(1).toString(), nombre);
    QCOMPARE(f.mensajes().texts(),
             QStringList { QStringLiteral("Se ha creado un nuevo usuario '") + nombre
                           + QStringLiteral("' con la contraseña que escribió") });
    QCOMPARE(f.mensajes().last().icon, common::MessageIcon::Information);

    // The three rows, names trimmed.
    const QString recortado = nombre.trimmed();
    QCOMPARE(f.valorUsuario(id, QStringLiteral("usuario")).toString(), recortado);
    // The type of an account is stored in imagen: 1 for an administrator, 0 for a normal user.
    QCOMPARE(f.valorUsuario(id, QStringLiteral("imagen")).toInt(), administrador ? 1 : 0);
    QVERIFY(f.valorUsuario(id, QStringLiteral("idgrupo")).isNull());
    // The column must hold a recognised hash. The two checks after it rule out that the password
    // is readable inside it, either as typed in any case or in its trimmed lower-case form.
    const QString almacenada = f.valorUsuario(id, QStringLiteral("contrasena")).toString();
    QVERIFY2(common::isPasswordHash(almacenada), qPrintable(almacenada));
    QVERIFY(!almacenada.contains(contrasena, Qt::CaseInsensitive));
    QVERIFY(!almacenada.contains(contrasena.trimmed().toLower()));
    // The join succeeds only if the link row points at an agentes row that has the same trimmed
    // name, so this one count covers the second and third inserts and the keys between them.
    QCOMPARE(contar(f,
                    QStringLiteral("SELECT COUNT(*) FROM usuarios2agentes e INNER JOIN agentes a ON "
                                   "a.idagente = e.idagente WHERE e.idusuario = ? AND a.nombre = ?"),
                    { id, recortado }),
             1);

    // It signs in at once, in any case and with blanks around.
    OLogin otra(&f.conexion());
    otra.Login(usuarioEntrada, contrasenaEntrada);
    QVERIFY2(otra.Logueado(), qPrintable(usuarioEntrada + u'/' + contrasenaEntrada));
    QCOMPARE(otra.userId(), id);
    QCOMPARE(otra.Administrador, administrador);
}

// Each row gives one refused input with its expected result and message. An empty mensaje means
// that no message at all may appear. The result travels as an int and is compared as one.
void TstUsuarios::creacionRechazada_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("pwd2");
    QTest::addColumn<int>("resultado");
    QTest::addColumn<QString>("mensaje");
    const QString distinto
        = QStringLiteral("La contraseña y la repetición de la contraseña no son iguales, vuelva "
                         "a escribir de nuevo la contraseña y repítala");
    // An empty name and a name of blanks are different cases: the first is answered with a
    // message, the second further down returns NombreEnBlanco in silence.
    QTest::newRow("empty name") << ""
                                << "a"
                                << "a" << int(Usuarios::Creacion::FaltaNombre)
                                << "Debes escribir un nombre de usuario";
    // The two entries are compared exactly as typed, before the password is normalised. "clave"
    // and "Clave" are therefore refused here, although case makes no difference at sign-in.
    QTest::newRow("repetition differs in case only")
        << "otro"
        << "clave"
        << "Clave" << int(Usuarios::Creacion::ContrasenasDistintas) << distinto;
    QTest::newRow("blanks only: nothing happens") << "   "
                                                  << "a"
                                                  << "a" << int(Usuarios::Creacion::NombreEnBlanco) << "";
    // There are no blanks to trim, so all 51 characters reach the width check against the usuario
    // column.
    QTest::newRow("name longer than its column")
        << QString(51, QLatin1Char('n')) << "a"
        << "a" << int(Usuarios::Creacion::NombreNoValido) << "El texto es demasiado largo para el campo.";
    // 0xD800 is the first half of a surrogate pair. Without its second half the text is not valid
    // UTF-16, so the name is refused before it gets to the database.
    QTest::newRow("lone surrogate in the name")
        << QString(u"ana" + QString(QChar(0xD800))) << "a"
        << "a" << int(Usuarios::Creacion::NombreNoValido) << "El texto contiene caracteres no válidos.";
    // The name is joined from pieces because a plain char literal would end at the NUL, and the
    // test would then see only "an".
    QTest::newRow("NUL in the name") << QString(u"an" + QString(QChar(0)) + u"a") << "a"
                                     << "a" << int(Usuarios::Creacion::NombreNoValido)
                                     << "El texto contiene caracteres no válidos.";
    // The account in the table is "Álvaro". The match has to fold the accented capital, which an
    // ASCII-only comparison would miss.
    QTest::newRow("existing name in other case")
        << "álvaro"
        << "a"
        << "a" << int(Usuarios::Creacion::Duplicado)
        << "Ya existe un usuario con el nombre 'álvaro'. Debe especificar otro nombre de usuario";
    // The search uses the trimmed name but the message quotes the typed one, which is why the
    // blanks remain inside the quotation marks.
    QTest::newRow("existing name with blanks")
        << "  ÁLVARO "
        << "a"
        << "a" << int(Usuarios::Creacion::Duplicado)
        << "Ya existe un usuario con el nombre '  ÁLVARO '. Debe especificar otro nombre de usuario";
}

// The signed-in user is an administrator, so the right to create is given and each row reaches the
// check that it is meant for.
void TstUsuarios::creacionRechazada()
{
    QFETCH(QString, nombre);
    QFETCH(QString, pwd);
    QFETCH(QString, pwd2);
    QFETCH(int, resultado);
    QFETCH(QString, mensaje);
    SHELL_PREPARE_SESSION(f);
    QVERIFY(f.crearUsuario(QStringLiteral("Álvaro"), kClave, true));
    entrar(f, QStringLiteral("álvaro"));
    Usuarios u(f.conexion(), f.sesion());
    QSignalSpy creado(&u, &Usuarios::UsuarioCreado);
    // Starting from -1 proves that CrearUsuario itself sets the id to 0 on a refusal; with 0 as
    // the start value the check below would show nothing.
    qint64 id = -1;
    QCOMPARE(int(u.CrearUsuario(nombre, pwd, pwd2, false, &id)), resultado);
    QCOMPARE(id, 0);
    QCOMPARE(creado.count(), 0);
    QCOMPARE(f.mensajes().texts(), mensaje.isEmpty() ? QStringList() : QStringList { mensaje });
    if (!mensaje.isEmpty())
        QCOMPARE(f.mensajes().last().icon, common::MessageIcon::Exclamation);
    // One row in each table, both from the fixture's own account: the refused call has written to
    // neither.
    QCOMPARE(contar(f, QStringLiteral("SELECT COUNT(*) FROM usuarios")), 1);
    QCOMPARE(contar(f, QStringLiteral("SELECT COUNT(*) FROM agentes")), 1);
}

// Makes the last of the three inserts fail and checks that the rollback takes the first two with
// it.
void TstUsuarios::creacionFallidaSeDeshace()
{
    SHELL_PREPARE_SESSION(f);
    QVERIFY(f.crearUsuario(QStringLiteral("jefe"), kClave, true));
    entrar(f, QStringLiteral("jefe"));
    // The third row cannot be written: the first two go as well.
    {
        // The query lives in its own block, so it is gone before CrearUsuario opens a transaction
        // on the same connection. With the table renamed, the inserts into usuarios and agentes
        // still work and only the link insert finds no table.
        QSqlQuery q(f.conexion().ConexionPersistente());
        QVERIFY2(q.exec(QStringLiteral("ALTER TABLE usuarios2agentes RENAME TO usuarios2agentes_aparte")),
                 qPrintable(q.lastError().text()));
    }
    Usuarios u(f.conexion(), f.sesion());
    QSignalSpy creado(&u, &Usuarios::UsuarioCreado);
    QCOMPARE(u.CrearUsuario(QStringLiteral("nuevo"), kClave, kClave, false), Usuarios::Creacion::Error);
    QCOMPARE(creado.count(), 0);
    QCOMPARE(f.mensajes().count(), 1);
    // Only the prefix is compared, because the rest is the reason of the database failure.
    QVERIFY2(f.mensajes().last().text.startsWith(u"Error en CrearUsuario_Click: "),
             qPrintable(f.mensajes().last().text));
    QCOMPARE(f.mensajes().last().icon, common::MessageIcon::Critical);
    QCOMPARE(contar(f, QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE usuario = ?"),
                    { QStringLiteral("nuevo") }),
             0);
    QCOMPARE(contar(f, QStringLiteral("SELECT COUNT(*) FROM agentes WHERE nombre = ?"),
                    { QStringLiteral("nuevo") }),
             0);
    // The connection is usable afterwards.
    QCOMPARE(contar(f, QStringLiteral("SELECT COUNT(*) FROM usuarios")), 1);
}

// conFilaAntigua adds a row whose imagen is neither 0 nor 1; recuentoRoto makes the count of
// administrators unavailable.
void TstUsuarios::ultimoAdministrador_data()
{
    QTest::addColumn<bool>("conFilaAntigua");
    QTest::addColumn<bool>("recuentoRoto");
    QTest::newRow("two administrators") << false << false;
    // With imagen values 1, 1 and -1 a sum would give 1 and take the first administrator for the
    // last. Counting the rows equal to 1 gives 2.
    QTest::newRow("a row with imagen -1 does not hide one (count, not sum)") << true << false;
    QTest::newRow("count fails: every change refused") << false << true;
}

// Follows the administrators down from two to one and back to two. The expected outcome at each
// step depends on how many rows have imagen 1 at that moment.
void TstUsuarios::ultimoAdministrador()
{
    QFETCH(bool, conFilaAntigua);
    QFETCH(bool, recuentoRoto);
    SHELL_PREPARE_SESSION(f);
    const qint64 ana = f.crearUsuario(QStringLiteral("ana"), kClave, true);
    const qint64 berta = f.crearUsuario(QStringLiteral("berta"), kClave, true);
    const qint64 carlos = f.crearUsuario(QStringLiteral("carlos"), kClave, false);
    QVERIFY(ana && berta && carlos);
    // The row is written directly in SQL, since CrearUsuario writes only the two regular values.
    if (conFilaAntigua)
        QVERIFY(
            f.ejecutar(QStringLiteral("INSERT INTO usuarios (idusuario, usuario, imagen) VALUES (?, ?, ?)"),
                       { f.conexion().DameKey(), QStringLiteral("antiguo"), -1 }));
    entrar(f, QStringLiteral("ana"));
    // A session object whose database cannot be reached: the count fails.
    data::OConexionBasedatos roto;
    // roto names a database file that does not exist. Only the session is pointed at it:
    // numeroAdministradores prefers the session's connection, while the other reads and writes of
    // Usuarios keep using f.conexion().
    roto.setPrograma(&f.contexto().programa());
    roto.setAccess(true);
    roto.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
    roto.BaseDatos_NombreBaseDatos = f.carpetas().root() + QStringLiteral("/no-existe.db");
    // This comes after entrar(), which needs the working connection. The session stays signed in
    // as an administrator, so the refusals below come from the failed count and not from missing
    // rights.
    if (recuentoRoto)
        f.sesion().setConexion(&roto);
    Usuarios u(f.conexion(), f.sesion());
    const QString ultimo
        = QStringLiteral("No se puede eliminar el último usuario administrador ya que si se elimina "
                         "no se podría gestionar correctamente Ostrelle. Al menos debe existir un "
                         "usuario Administrador.");
    QCOMPARE(Usuarios::mensajeUltimoAdministrador(), ultimo);
    QCOMPARE(u.numeroAdministradores().has_value(), !recuentoRoto);
    // An unknown count is treated as "last": the function returns true although two administrators
    // exist.
    QCOMPARE(u.EsUltimoAdministrador(), recuentoRoto);

    if (recuentoRoto) {
        // berta is not the last administrator, but without a count this cannot be shown, so
        // deletion and demotion are both refused and her row stays as it was.
        QCOMPARE(u.EliminarUsuario(berta), Usuarios::Resultado::Rechazado);
        QCOMPARE(u.CambiarTipo(berta, false), Usuarios::Resultado::Rechazado);
        QCOMPARE(f.mensajes().texts(), (QStringList { ultimo, Usuarios::mensajeUltimoAdministradorTipo() }));
        QCOMPARE(filasDeUsuario(f, berta), 1);
        QCOMPARE(f.valorUsuario(berta, QStringLiteral("imagen")).toInt(), 1);
        // A normal user is deleted without the count.
        f.mensajes().queueAnswer(common::vbYes);
        // For a normal user the type check already settles the condition, so EsUltimoAdministrador
        // is not called and the deletion goes as far as the question.
        QCOMPARE(u.EliminarUsuario(carlos), Usuarios::Resultado::Hecho);
        return;
    }

    // The first of two administrators goes, after the question; its person
    // and link rows stay.
    f.mensajes().queueAnswer(common::vbYes);
    QCOMPARE(u.EliminarUsuario(berta), Usuarios::Resultado::Hecho);
    // The recorder keeps questions along with notices, so the last message is the question that
    // the queued Yes answered.
    QCOMPARE(f.mensajes().last().text, QStringLiteral("¿Está seguro de eliminar el usuario 'berta'?"));
    QCOMPARE(f.mensajes().last().buttons, common::MessageButtons::YesNo);
    QCOMPARE(filasDeUsuario(f, berta), 0);
    QCOMPARE(
        contar(f, QStringLiteral("SELECT COUNT(*) FROM usuarios2agentes WHERE idusuario = ?"), { berta }), 1);
    // With conFilaAntigua the row with -1 is still in the table, and the count is 1 all the same.
    QCOMPARE(u.numeroAdministradores(), std::optional<qint64>(1));

    // The second is the last: refused before any question, also when
    // demoted.
    f.mensajes().clear();
    // No answer is queued here. The comparison with a single text also shows that no question was
    // recorded before or after the refusal.
    QCOMPARE(u.EliminarUsuario(ana), Usuarios::Resultado::Rechazado);
    QCOMPARE(f.mensajes().texts(), QStringList { ultimo });
    QCOMPARE(f.mensajes().last().icon, common::MessageIcon::Information);
    QCOMPARE(filasDeUsuario(f, ana), 1);
    QCOMPARE(u.CambiarTipo(ana, false), Usuarios::Resultado::Rechazado);
    QCOMPARE(f.mensajes().last().text, Usuarios::mensajeUltimoAdministradorTipo());
    QCOMPARE(f.valorUsuario(ana, QStringLiteral("imagen")).toInt(), 1);
    QVERIFY(f.sesion().Logueado());

    // With a second administrator the signed-in one can step down; the
    // session follows.
    QCOMPARE(u.CambiarTipo(carlos, true), Usuarios::Resultado::Hecho);
    QCOMPARE(f.valorUsuario(carlos, QStringLiteral("imagen")).toInt(), 1);
    QCOMPARE(u.CambiarTipo(ana, false), Usuarios::Resultado::Hecho);
    QCOMPARE(f.valorUsuario(ana, QStringLiteral("imagen")).toInt(), 0);
    // The session's own flag has followed the stored type, without a new sign-in.
    QVERIFY(!f.sesion().isAdministrator());
    // carlos is now the last administrator, yet the message is the one about rights: ana has lost
    // hers, and that check comes first.
    QCOMPARE(u.CambiarTipo(carlos, false), Usuarios::Resultado::Rechazado);
    QCOMPARE(f.mensajes().last().text, Usuarios::TextoSoloAdministradorTipo.toString());
}

// Deletes the account that is signed in. A second administrator exists so that the rule about the
// last one does not refuse the call.
void TstUsuarios::eliminarPropiaCuentaCierraLaSesion()
{
    SHELL_PREPARE_SESSION(f);
    const qint64 ana = f.crearUsuario(QStringLiteral("ana"), kClave, true);
    QVERIFY(f.crearUsuario(QStringLiteral("berta"), kClave, true));
    entrar(f, QStringLiteral("ana"));
    Usuarios u(f.conexion(), f.sesion());
    QSignalSpy cambio(&f.sesion(), &OLogin::sesionCambiada);
    // Answered No: nothing happens.
    f.mensajes().queueAnswer(common::vbNo);
    // A cancelled deletion leaves both the row and the session alone.
    QCOMPARE(u.EliminarUsuario(ana), Usuarios::Resultado::Cancelado);
    QCOMPARE(filasDeUsuario(f, ana), 1);
    QVERIFY(f.sesion().Logueado());
    f.mensajes().queueAnswer(common::vbYes);
    QCOMPARE(u.EliminarUsuario(ana), Usuarios::Resultado::Hecho);
    QCOMPARE(filasDeUsuario(f, ana), 0);
    QVERIFY(!f.sesion().Logueado());
    QVERIFY(f.sesion().idusuario.isNull());
    // At least one notification is required; the exact number emitted during sign-out is left
    // open.
    QVERIFY(cambio.count() >= 1);
}

// operacion is a key for the chain of calls in the test, and mensaje is the refusal expected from
// that call. Both photo operations share one text.
void TstUsuarios::usuarioNormalNoAdministra_data()
{
    QTest::addColumn<QString>("operacion");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("create a user") << "crear" << Usuarios::TextoSoloAdministradorCrea.toString();
    QTest::newRow("delete another user") << "eliminar" << Usuarios::TextoSoloAdministradorElimina.toString();
    QTest::newRow("delete his own account")
        << "eliminarPropia" << Usuarios::TextoSoloAdministradorElimina.toString();
    QTest::newRow("promote himself") << "tipo" << Usuarios::TextoSoloAdministradorTipo.toString();
    QTest::newRow("another user's photo") << "foto" << Usuarios::TextoSoloAdministradorFoto.toString();
    QTest::newRow("remove another user's photo")
        << "quitarFoto" << Usuarios::TextoSoloAdministradorFoto.toString();
}

// Signed in as pepe, who is no administrator, tries one operation per row and checks that the data
// of both accounts is unchanged.
void TstUsuarios::usuarioNormalNoAdministra()
{
    QFETCH(QString, operacion);
    QFETCH(QString, mensaje);
    SHELL_PREPARE_SESSION(f);
    const qint64 jefe = f.crearUsuario(QStringLiteral("jefe"), kClave, true);
    const qint64 pepe = f.crearUsuario(QStringLiteral("pepe"), kClave, false);
    QVERIFY(jefe && pepe);
    entrar(f, QStringLiteral("pepe"));
    Usuarios u(f.conexion(), f.sesion());
    const QString foto = ficheroDe(f, 100);
    // The refusal comes before any question: no answer is scripted.
    bool rechazado = false;
    // rechazado starts as false and is set only in a matching branch, so a row whose key matches
    // none of them fails at the check below the chain.
    if (operacion == u"crear")
        rechazado
            = u.CrearUsuario(QStringLiteral("nuevo"), kClave, kClave, true) == Usuarios::Creacion::SinDerecho;
    else if (operacion == u"eliminar")
        rechazado = u.EliminarUsuario(jefe) == Usuarios::Resultado::Rechazado;
    else if (operacion == u"eliminarPropia")
        rechazado = u.EliminarUsuario(pepe) == Usuarios::Resultado::Rechazado;
    else if (operacion == u"tipo")
        rechazado = u.CambiarTipo(pepe, true) == Usuarios::Resultado::Rechazado;
    else if (operacion == u"foto")
        rechazado = u.GuardarFoto(jefe, foto) == Usuarios::Resultado::Rechazado;
    else if (operacion == u"quitarFoto")
        rechazado = u.QuitarFoto(jefe) == Usuarios::Resultado::Rechazado;
    QVERIFY2(rechazado, qPrintable(operacion));
    // Exactly one text: a question would have been recorded as well and would make the lists
    // differ.
    QCOMPARE(f.mensajes().texts(), QStringList { mensaje });
    QCOMPARE(f.mensajes().last().icon, common::MessageIcon::Exclamation);
    // Still the two accounts from the fixture. The next two checks cover the promotion and the
    // photo operations in the same way.
    QCOMPARE(contar(f, QStringLiteral("SELECT COUNT(*) FROM usuarios")), 2);
    QCOMPARE(f.valorUsuario(pepe, QStringLiteral("imagen")).toInt(), 0);
    QVERIFY(f.valorUsuario(jefe, QStringLiteral("foto")).isNull());
    QVERIFY(f.sesion().Logueado());

    // His own photo is his to change.
    f.mensajes().clear();
    // puedeCambiarFoto also accepts the signed-in user's own id. Success shows no message, hence
    // the empty record afterwards.
    QCOMPARE(u.GuardarFoto(pepe, foto), Usuarios::Resultado::Hecho);
    QCOMPARE(f.valorUsuario(pepe, QStringLiteral("foto")).toByteArray().size(), 100);
    QVERIFY(f.mensajes().records().isEmpty());
}

// The limit is exclusive: 30 * 1024 = 30720 bytes is already too large and 30719 is the largest
// size stored.
void TstUsuarios::tamanoDeFoto_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("guardada");
    QTest::newRow("30719 bytes: stored") << qint64(30719) << true;
    QTest::newRow("30720 bytes (30 KiB): refused") << qint64(30720) << false;
    QTest::newRow("40000 bytes: refused") << qint64(40000) << false;
}

// Stores a photo for another user as an administrator. A refused size must leave both columns
// NULL; an accepted one must come back byte for byte from the column and from the cache file.
void TstUsuarios::tamanoDeFoto()
{
    QFETCH(qint64, bytes);
    QFETCH(bool, guardada);
    SHELL_PREPARE_SESSION(f);
    QVERIFY(f.crearUsuario(QStringLiteral("jefe"), kClave, true));
    const qint64 otro = f.crearUsuario(QStringLiteral("otro"), kClave, false);
    entrar(f, QStringLiteral("jefe"));
    Usuarios u(f.conexion(), f.sesion());
    const QString ruta = ficheroDe(f, bytes);
    // Read back from disk, so that the size in the row is confirmed and the later comparisons use
    // what GuardarFoto was really given.
    QFile fichero(ruta);
    QVERIFY(fichero.open(QIODevice::ReadOnly));
    const QByteArray contenido = fichero.readAll();
    QCOMPARE(contenido.size(), bytes);

    const Usuarios::Resultado r = u.GuardarFoto(otro, ruta);
    if (!guardada) {
        QCOMPARE(r, Usuarios::Resultado::Rechazado);
        QCOMPARE(f.mensajes().count(), 1);
        QCOMPARE(f.mensajes().last().icon, common::MessageIcon::Exclamation);
        QCOMPARE(f.mensajes().last().text, Usuarios::mensajeFotoGrande(bytes));
        // The full wording is spelled out for one size: 30720 / 1024 = 30, shown with two decimals
        // and a decimal comma. The other refused size is compared with the text that the function
        // builds.
        if (bytes == 30720)
            QCOMPARE(f.mensajes().last().text,
                     QStringLiteral(
                         "El tamaño de la foto es de 30,00 KB. Es demasiado grande para guardarla en "
                         "la base de datos. Debes elegir una foto inferior a 30 KB, y de 58 x 68 píxeles"));
        QVERIFY(f.valorUsuario(otro, QStringLiteral("foto")).isNull());
        QVERIFY(f.valorUsuario(otro, QStringLiteral("nombrefoto")).isNull());
        // An account without a photo still yields a value: tieneFoto is false and imagen is the
        // default picture.
        const std::optional<Usuarios::FotoUsuario> vista = u.MostrarFotoUsuario(otro);
        QVERIFY(vista);
        QVERIFY(!vista->tieneFoto);
        QCOMPARE(vista->imagen, f.sesion().fotoPorDefecto());
        return;
    }
    QCOMPARE(r, Usuarios::Resultado::Hecho);
    QVERIFY2(f.mensajes().records().isEmpty(), qPrintable(f.mensajes().texts().join(u'|')));
    QCOMPARE(f.valorUsuario(otro, QStringLiteral("foto")).toByteArray(), contenido);
    // The name is the decimal form of a new key followed by .jpg and has nothing to do with the
    // name of the source file.
    const QString nombre = f.valorUsuario(otro, QStringLiteral("nombrefoto")).toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+\\.jpg$")).match(nombre).hasMatch(),
             qPrintable(nombre));

    // Shown through the cache file, written from the column.
    const std::optional<Usuarios::FotoUsuario> vista = u.MostrarFotoUsuario(otro);
    QVERIFY(vista);
    QVERIFY(vista->tieneFoto);
    QCOMPARE(vista->imagen, f.sesion().archivoCache(nombre));
    QFile cache(vista->imagen);
    QVERIFY(cache.open(QIODevice::ReadOnly));
    QCOMPARE(cache.readAll(), contenido);

    // A second photo gets a new name.
    QCOMPARE(u.GuardarFoto(otro, ruta), Usuarios::Resultado::Hecho);
    QVERIFY(f.valorUsuario(otro, QStringLiteral("nombrefoto")).toString() != nombre);
}

// Removes first another user's photo and then one's own. Only the second may change the picture
// that the session shows.
void TstUsuarios::quitarFotoDaLaFotoPorDefecto()
{
    SHELL_PREPARE_SESSION(f);
    const qint64 jefe = f.crearUsuario(QStringLiteral("jefe"), kClave, true);
    QVERIFY(jefe);
    const qint64 otro = f.crearUsuario(QStringLiteral("otro"), kClave, false);
    entrar(f, QStringLiteral("jefe"));
    Usuarios u(f.conexion(), f.sesion());
    QCOMPARE(u.GuardarFoto(otro, ficheroDe(f, 500)), Usuarios::Resultado::Hecho);
    // A made-up path that differs from the default picture, so any unwanted change would be
    // visible. It is set before the spy exists and therefore is not counted.
    f.sesion().setFoto(QStringLiteral("/otra/foto.jpg"));
    QSignalSpy foto(&f.sesion(), &OLogin::fotoCambiada);

    f.mensajes().queueAnswer(common::vbNo);
    QCOMPARE(u.QuitarFoto(otro), Usuarios::Resultado::Cancelado);
    QCOMPARE(f.mensajes().last().text, QStringLiteral("¿Desea quitar la fotografía del usuario?"));
    // After No the photo is still stored, and the session has announced no change.
    QVERIFY(!f.valorUsuario(otro, QStringLiteral("foto")).isNull());
    QCOMPARE(foto.count(), 0);

    // Another user's photo: the signed-in user keeps his own picture.
    f.mensajes().queueAnswer(common::vbYes);
    QCOMPARE(u.QuitarFoto(otro), Usuarios::Resultado::Hecho);
    QVERIFY(f.valorUsuario(otro, QStringLiteral("foto")).isNull());
    QVERIFY(f.valorUsuario(otro, QStringLiteral("nombrefoto")).isNull());
    QCOMPARE(f.sesion().Foto, QStringLiteral("/otra/foto.jpg"));
    QCOMPARE(foto.count(), 0);
    const std::optional<Usuarios::FotoUsuario> vista = u.MostrarFotoUsuario(otro);
    QVERIFY(vista && !vista->tieneFoto);

    // His own photo: the session's picture becomes the default at once.
    QCOMPARE(u.GuardarFoto(jefe, ficheroDe(f, 500)), Usuarios::Resultado::Hecho);
    // Saving one's own photo also sets the session's picture. Clearing the spy here leaves the
    // later count of 1 to QuitarFoto alone.
    foto.clear();
    f.mensajes().queueAnswer(common::vbYes);
    QCOMPARE(u.QuitarFoto(jefe), Usuarios::Resultado::Hecho);
    QCOMPARE(f.sesion().Foto, f.sesion().fotoPorDefecto());
    QCOMPARE(foto.count(), 1);
    QCOMPARE(foto.at(0).at(0).toString(), f.sesion().fotoPorDefecto());
}

// The class with Q_OBJECT is defined in this .cpp file, so its generated moc code has to be
// included here as well.
VENNICK_TEST_MAIN(TstUsuarios)
#include "tst_usuarios.moc"
