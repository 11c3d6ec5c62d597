/*
 * Manages the accounts in the usuarios table: creating, deleting, changing their type, and storing
 * or removing their photo. The public operations that write check the session's rights first, then
 * the input or the stored row, and only then write; deletion and photo removal also ask the user.
 * Refusals are shown as notices, failures as errors, and the returned value tells the caller which
 * it was. After a change to the signed-in user's own row the session object is brought into line.
 * Statements run on m_conexion, except the count of administrators, which prefers the session's
 * connection.
 */
#include "shell/usuarios.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/passwordhash.h"
#include "common/programcontext.h"
#include "common/vbformat.h"
#include "data/comprobacionvalores.h"
#include "data/oconexionbasedatos.h"
#include "data/sqlfailure.h"
#include "data/transactionguard.h"
#include "shell/arranque.h"
#include "shell/ologin.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace shell {

namespace {

// What the user reads of a failure (the driver's text goes to the log).
QString siempreTexto(const QString &texto)
{
    // Replaces an empty failure text, so an error message always has a reason to show.
    return texto.isEmpty() ? QStringLiteral("error desconocido de la base de datos") : texto;
}

// One of three overloads, chosen by what failed: a statement, a connection or a transaction.
QString textoError(const QSqlQuery &q)
{
    return siempreTexto(data::textoFalloUsuario(q));
}

QString textoError(const QSqlDatabase &db, const QSqlError &error)
{
    return siempreTexto(data::textoFalloUsuario(db, error));
}

QString textoError(const data::TransactionGuard &transaccion)
{
    return siempreTexto(transaccion.textoFallo());
}

// A connection that is open, or the reason it is not.
bool conexionAbierta(const QSqlDatabase &db, QString *motivo)
{
    // *motivo is written only when the result is false. An invalid connection gets a fixed text,
    // one that is valid but closed gets the reason held in its last error.
    if (db.isValid() && db.isOpen())
        return true;
    *motivo = db.isValid() ? textoError(db, db.lastError())
                           : QStringLiteral("no se puede conectar con la base de datos");
    return false;
}

// Runs sql with the values bound on the object's shared connection; false,
// with the reason in *motivo, when the connection or the statement fails.
bool ejecutar(data::OConexionBasedatos &conexion, QSqlQuery &q, const QString &sql,
              const QVariantList &valores, QString *motivo)
{
    QSqlDatabase db = conexion.ConexionPersistente();
    if (!conexionAbierta(db, motivo))
        return false;
    // The caller's query is replaced by one on the open connection; until then it belongs to no
    // database the caller chose.
    q = QSqlQuery(db);
    // Forward-only has to be set before execution. The callers read the rows once with next() and
    // never go back.
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    // After a failed prepare the statement is not executed, so q still holds the error of the
    // prepare when the reason is read.
    ok = ok && q.exec();
    if (!ok)
        *motivo = textoError(q);
    return ok;
}

// A write of one procedure: a failure shows "Error en <procedimiento>: ...".
bool escribir(data::OConexionBasedatos &conexion, QStringView procedimiento, const QString &sql,
              const QVariantList &valores)
{
    // True means that the statement ran, which includes an UPDATE or DELETE that matched no row.
    // Callers that need the row to exist read it beforehand.
    QSqlQuery q;
    QString motivo;
    if (ejecutar(conexion, q, sql, valores, &motivo))
        return true;
    common::showError(procedimiento, motivo);
    return false;
}

// Shows a notice that needs no answer. Refusals use the default icon; a successful creation and
// the last-administrator texts pass Information.
void aviso(QStringView texto, common::MessageIcon icono = common::MessageIcon::Exclamation)
{
    common::MessageRequest r;
    r.icon = icono;
    r.text = texto.toString();
    common::messages()->message(r);
}

bool pregunta(const QString &texto)
{
    // Any answer other than Yes counts as a refusal.
    return common::msgBox(texto, common::vbYesNo + common::vbQuestion) == common::vbYes;
}

QString nombrePrograma()
{
    // Looked up at each call, so the messages follow the program that is current at that moment.
    return valoresPrograma(common::ProgramContext::current().program()).nombreEnUltimoAdministrador;
}

// Put before the reason in each failure of CrearUsuario that is reported as an error; refused
// input uses plain notices instead.
const QString kCrear = QStringLiteral("Error en CrearUsuario_Click: ");

} // namespace

// Connection and session are held by reference and not owned, so both must outlive this object.
Usuarios::Usuarios(data::OConexionBasedatos &conexion, OLogin &sesion, QObject *parent)
    : QObject(parent)
    , m_conexion(conexion)
    , m_sesion(sesion)
{ }

Usuarios::~Usuarios() = default;

// --- Reads -------------------------------------------------------------------

std::optional<qint64> Usuarios::numeroAdministradores() const
{
    // Falls back to m_conexion when the session has no connection. An empty result means "not
    // known" and must not be read as zero.
    data::OConexionBasedatos &objeto = m_sesion.conexion() ? *m_sesion.conexion() : m_conexion;
    QSqlQuery q;
    QString motivo;
    // Counted, not summed: a stray value in imagen hides no administrator.
    if (!ejecutar(objeto, q, QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE imagen = ?"),
                  { ImagenAdministrador }, &motivo)
        || !q.next())
        return std::nullopt;
    bool ok = false;
    const qint64 n = q.value(0).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// An unknown count gives true, so a failed query blocks a change instead of allowing it. Counts of
// 0 and 1 also give true, 2 gives false. The function does not look at whose account is affected:
// callers first check that the row is an administrator's.
bool Usuarios::EsUltimoAdministrador() const
{
    const std::optional<qint64> n = numeroAdministradores();
    return !n || *n <= 1;
}

// Returns the id of the matching account, 0 if the name is free, or nothing if the table could not
// be read. Names are compared here and not in SQL, so that a name counts as taken by the same
// rule, OLogin::esMismoUsuario, whatever the database's own collation does. Should several rows
// match, the lowest id wins.
std::optional<qint64> Usuarios::buscarUsuario(const QString &nombre, QString *motivo) const
{
    QSqlQuery q;
    QString error;
    if (!ejecutar(m_conexion, q, QStringLiteral("SELECT idusuario, usuario FROM usuarios ORDER BY idusuario"),
                  {}, &error)) {
        if (motivo)
            *motivo = error;
        return std::nullopt;
    }
    const QString buscado = nombre.trimmed();
    while (q.next()) {
        if (OLogin::esMismoUsuario(q.value(1).toString(), buscado))
            return q.value(0).toLongLong();
    }
    // next() returns false at the end of the rows and also on an error. Without this check an
    // interrupted read would report the name as free.
    if (q.lastError().isValid()) {
        if (motivo)
            *motivo = textoError(q);
        return std::nullopt;
    }
    return 0;
}

// Nothing is returned both when the query fails and when no row has this id; callers cannot tell
// the two apart.
std::optional<Usuarios::Fila> Usuarios::leerUsuario(qint64 idusuario) const
{
    QSqlQuery q;
    QString motivo;
    if (!ejecutar(m_conexion, q,
                  QStringLiteral("SELECT idusuario, usuario, imagen FROM usuarios WHERE idusuario = ?"),
                  { idusuario }, &motivo)
        || !q.next())
        return std::nullopt;
    Fila f;
    f.idusuario = q.value(0).toLongLong();
    f.usuario = q.value(1).toString();
    f.imagen = q.value(2).toInt();
    return f;
}

// Left to the session, which also supplies the default picture and the cache file, but read
// through this object's connection.
std::optional<Usuarios::FotoUsuario> Usuarios::MostrarFotoUsuario(qint64 idusuario) const
{
    return m_sesion.leerFotoUsuario(m_conexion, idusuario);
}

// --- Creation ------------------------------------------------------------------

Usuarios::Creacion Usuarios::CrearUsuario(const QString &NuevoUsuario, const QString &pwd,
                                          const QString &pwd2, bool administrador, qint64 *idNuevo)
{
    // Cleared before any check, so each exit short of success leaves 0. The real id is stored only
    // after the commit.
    if (idNuevo)
        *idNuevo = 0;
    if (!m_sesion.isAdministrator()) {
        aviso(TextoSoloAdministradorCrea);
        return Creacion::SinDerecho;
    }
    if (NuevoUsuario.isEmpty()) {
        aviso(u"Debes escribir un nombre de usuario");
        return Creacion::FaltaNombre;
    }
    // Compared as typed, case and blanks included; normalising comes later and applies to pwd
    // alone.
    if (pwd != pwd2) {
        aviso(u"La contraseña y la repetición de la contraseña no son iguales, vuelva a escribir de nuevo la "
              u"contraseña y repítala");
        return Creacion::ContrasenasDistintas;
    }
    // From here the trimmed name is checked, searched and stored, while messages and the signal
    // keep the text as typed.
    const QString nombre = NuevoUsuario.trimmed();
    if (nombre.isEmpty())
        return Creacion::NombreEnBlanco;
    // The name goes into usuarios and agentes: the narrower column decides.
    const data::FalloSql rechazo = data::comprobarTexto(nombre, data::anchoColumna(u"usuarios", u"usuario"));
    // Text that is too long or has invalid characters is refused here with its own message, before
    // any statement runs.
    if (rechazo != data::FalloSql::Ninguno) {
        aviso(data::textoValorRechazado(rechazo));
        return Creacion::NombreNoValido;
    }

    QString motivo;
    // Three outcomes: nothing means the search failed and ends as Error, an id other than 0 is a
    // duplicate, and 0 lets the creation go on.
    const std::optional<qint64> existente = buscarUsuario(nombre, &motivo);
    if (!existente) {
        common::showErrorWithPrefix(kCrear, motivo);
        return Creacion::Error;
    }
    if (*existente != 0) {
        aviso(QString(u"Ya existe un usuario con el nombre '" + NuevoUsuario
                      + u"'. Debe especificar otro nombre de usuario"));
        return Creacion::Duplicado;
    }

    // The password is normalised before hashing, so "Clave Nueva" can later be entered as "  CLAVE
    // NUEVA ". An empty hash signals failure, and the account is not written with it.
    const QString resumen = common::hashPassword(common::normalizarContrasena(pwd));
    if (resumen.isEmpty()) {
        common::showErrorWithPrefix(kCrear, QStringLiteral("no se ha podido cifrar la contraseña"));
        return Creacion::Error;
    }
    // The keys first: on a server they come from a connection of their own.
    const qint64 idusuario = m_conexion.DameKey();
    // Each key is requested only if the one before it was obtained. A nonzero idenlace therefore
    // proves that all three exist, and one check is enough.
    const qint64 idagente = idusuario ? m_conexion.DameKey() : 0;
    const qint64 idenlace = idagente ? m_conexion.DameKey() : 0;
    if (!idenlace) {
        common::showErrorWithPrefix(kCrear, QStringLiteral("no se ha podido obtener una clave nueva"));
        return Creacion::Error;
    }

    // The three rows on one connection, in one transaction.
    QSqlDatabase db = m_conexion.ConexionPersistente();
    if (!conexionAbierta(db, &motivo)) {
        common::showErrorWithPrefix(kCrear, motivo);
        return Creacion::Error;
    }
    data::TransactionGuard transaccion(db);
    // Without an active transaction the inserts would take effect one by one, so nothing is
    // written.
    if (!transaccion.isActive()) {
        common::showErrorWithPrefix(kCrear, textoError(transaccion));
        return Creacion::Error;
    }
    QSqlQuery q(db);
    // All three inserts share q, so after a failure it holds the error of the insert that failed.
    auto insertar = [&q](const QString &sql, const QVariantList &valores) {
        q.prepare(sql);
        for (const QVariant &v : valores)
            q.addBindValue(v);
        return q.exec();
    };
    // The && chain stops at the first failure. The order also puts the link row last, after the
    // two rows it refers to. idgrupo is bound as a typed null, so the column receives NULL.
    const bool escrito
        = insertar(QStringLiteral("INSERT INTO usuarios (idusuario, usuario, contrasena, imagen, idgrupo) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   { idusuario, nombre, resumen, administrador ? ImagenAdministrador : ImagenNormal,
                     QVariant(QMetaType::fromType<qint64>()) })
        && insertar(QStringLiteral("INSERT INTO agentes (idagente, nombre) VALUES (?, ?)"),
                    { idagente, nombre })
        && insertar(
              QStringLiteral(
                  "INSERT INTO usuarios2agentes (idusuarios2agentes, idusuario, idagente) VALUES (?, ?, ?)"),
              { idenlace, idusuario, idagente });
    if (!escrito) {
        // The text is taken before finish(), which can reset the error. The rollback comes before
        // the message, so no transaction stays open while the user reads it.
        const QString texto = textoError(q);
        q.finish();
        transaccion.rollback();
        common::showErrorWithPrefix(kCrear, texto);
        return Creacion::Error;
    }
    // Releases the last statement before the commit.
    q.finish();
    if (!transaccion.commit()) {
        common::showErrorWithPrefix(kCrear, textoError(transaccion));
        return Creacion::Error;
    }
    if (idNuevo)
        *idNuevo = idusuario;
    // The signal goes out once the rows are committed and before the notice, so receivers can
    // already read the new account.
    Q_EMIT UsuarioCreado(idusuario, NuevoUsuario);
    aviso(QString(u"Se ha creado un nuevo usuario '" + NuevoUsuario + u"' con la contraseña que escribió"),
          common::MessageIcon::Information);
    return Creacion::Creado;
}

// --- Deletion and type -------------------------------------------------------------

QString Usuarios::mensajeUltimoAdministrador()
{
    return QStringLiteral("No se puede eliminar el último usuario administrador ya que si se elimina no se "
                          "podría gestionar correctamente ")
        + nombrePrograma() + QStringLiteral(". Al menos debe existir un usuario Administrador.");
}

// Same build as the deletion text, worded for a change of type.
QString Usuarios::mensajeUltimoAdministradorTipo()
{
    return QStringLiteral(
               "No se puede cambiar el tipo del último usuario administrador ya que si se cambia no "
               "se podría gestionar correctamente ")
        + nombrePrograma() + QStringLiteral(". Al menos debe existir un usuario Administrador.");
}

// Refuses in a fixed order: rights, readable row, last administrator. The question comes after
// these, so the user is not asked about something that would be refused anyway.
Usuarios::Resultado Usuarios::EliminarUsuario(qint64 idusuario)
{
    if (!m_sesion.isAdministrator()) {
        aviso(TextoSoloAdministradorElimina);
        return Resultado::Rechazado;
    }
    const std::optional<Fila> fila = leerUsuario(idusuario);
    if (!fila) {
        common::showError(u"Command4_Click", u"no se puede leer el usuario");
        return Resultado::Error;
    }
    // The count is made only for an administrator's row. A normal user can thus be deleted even
    // when the administrators cannot be counted.
    if (fila->imagen == ImagenAdministrador && EsUltimoAdministrador()) {
        aviso(mensajeUltimoAdministrador(), common::MessageIcon::Information);
        return Resultado::Rechazado;
    }
    if (!pregunta(QString(u"¿Está seguro de eliminar el usuario '" + fila->usuario + u"'?")))
        return Resultado::Cancelado;
    // The person and link rows stay.
    if (!escribir(m_conexion, u"Command4_Click", QStringLiteral("DELETE FROM usuarios WHERE idusuario = ?"),
                  { idusuario }))
        return Resultado::Error;
    // Signing out waits until the row is gone; a failed or cancelled deletion leaves the session
    // as it was.
    if (m_sesion.isSignedIn() && m_sesion.userId() == idusuario)
        m_sesion.LogOut();
    return Resultado::Hecho;
}

// Promotes or demotes without a question. Demoting oneself is allowed as long as another
// administrator remains.
Usuarios::Resultado Usuarios::CambiarTipo(qint64 idusuario, bool administrador)
{
    if (!m_sesion.isAdministrator()) {
        aviso(TextoSoloAdministradorTipo);
        return Resultado::Rechazado;
    }
    const std::optional<Fila> fila = leerUsuario(idusuario);
    if (!fila) {
        common::showError(u"CambiarTipo", u"no se puede leer el usuario");
        return Resultado::Error;
    }
    const int nuevo = administrador ? ImagenAdministrador : ImagenNormal;
    // Nothing to change counts as done, without a write and without a signal.
    if (fila->imagen == nuevo)
        return Resultado::Hecho;
    // A row that is already an administrator and should remain one has returned above, so this
    // condition is met by demotions alone.
    if (fila->imagen == ImagenAdministrador && EsUltimoAdministrador()) {
        aviso(mensajeUltimoAdministradorTipo(), common::MessageIcon::Information);
        return Resultado::Rechazado;
    }
    if (!escribir(m_conexion, u"CambiarTipo",
                  QStringLiteral("UPDATE usuarios SET imagen = ? WHERE idusuario = ?"), { nuevo, idusuario }))
        return Resultado::Error;
    if (m_sesion.isSignedIn() && m_sesion.userId() == idusuario) {
        // The flag is assigned directly, so isAdministrator() answers by the new type from the
        // next call on. The signal is emitted here to tell the session's listeners.
        m_sesion.Administrador = administrador;
        Q_EMIT m_sesion.sesionCambiada();
    }
    return Resultado::Hecho;
}

// --- Photos ----------------------------------------------------------------------------

bool Usuarios::puedeCambiarFoto(qint64 idusuario) const
{
    // The signed-in check comes before the id comparison, so without a session nobody passes on an
    // id that happens to be equal.
    return m_sesion.isAdministrator() || (m_sesion.isSignedIn() && m_sesion.userId() == idusuario);
}

// KB means 1024 bytes here: 30720 gives 30 and 40000 gives 39.0625, each formatted with two
// decimals.
QString Usuarios::mensajeFotoGrande(qint64 bytes)
{
    return QStringLiteral("El tamaño de la foto es de ")
        + common::Format(double(bytes) / 1024.0, QStringLiteral("#.00"))
        + QStringLiteral(" KB. Es demasiado grande para guardarla en la base de datos. Debes elegir una foto "
                         "inferior a 30 KB, y de 58 x 68 píxeles");
}

Usuarios::Resultado Usuarios::GuardarFoto(qint64 idusuario, const QString &fichero)
{
    if (!puedeCambiarFoto(idusuario)) {
        aviso(TextoSoloAdministradorFoto);
        return Resultado::Rechazado;
    }
    const QFileInfo info(fichero);
    // The size is checked before the file is opened, so a large file is never loaded. A missing
    // file reports size 0, passes this limit and is caught by the isFile() test below.
    const qint64 tamano = info.size();
    if (tamano >= TamanoMaximoFoto) {
        aviso(mensajeFotoGrande(tamano));
        return Resultado::Rechazado;
    }
    QFile archivo(fichero);
    if (!info.isFile() || !archivo.open(QIODevice::ReadOnly)) {
        common::showError(u"GuardarLogo", archivo.errorString());
        return Resultado::Error;
    }
    const QByteArray bytes = archivo.readAll();
    // readAll() returns what it could read even after an error. A length other than the one
    // measured means a partial read or a changed file, and nothing is stored.
    if (bytes.size() != tamano) {
        common::showError(u"GuardarLogo", archivo.errorString());
        return Resultado::Error;
    }
    // The UPDATE below would also succeed with no matching row, so the account is looked up first.
    if (!leerUsuario(idusuario))
        return Resultado::Rechazado;
    const qint64 clave = m_conexion.DameKey();
    if (!clave)
        return Resultado::Error;
    // A new name makes every cached copy of the old photo obsolete.
    const QString nombrefoto = QString::number(clave) + QStringLiteral(".jpg");
    // Contents and name go in one statement, so the stored name cannot belong to a different
    // photo.
    if (!escribir(m_conexion, u"GuardarLogo",
                  QStringLiteral("UPDATE usuarios SET foto = ?, nombrefoto = ? WHERE idusuario = ?"),
                  { bytes, nombrefoto, idusuario }))
        return Resultado::Error;
    // The signed-in user's new photo shows at once.
    if (m_sesion.isSignedIn() && m_sesion.userId() == idusuario) {
        // The photo is read back through the session, which yields the path to show. If that
        // fails, the old picture stays on screen and the save still counts as done.
        if (const std::optional<FotoUsuario> foto = m_sesion.leerFotoUsuario(m_conexion, idusuario))
            m_sesion.setFoto(foto->imagen);
    }
    return Resultado::Hecho;
}

// The rights check comes before the question, as in EliminarUsuario. An account that has no photo
// goes through the same steps and ends as done.
Usuarios::Resultado Usuarios::QuitarFoto(qint64 idusuario)
{
    if (!puedeCambiarFoto(idusuario)) {
        aviso(TextoSoloAdministradorFoto);
        return Resultado::Rechazado;
    }
    if (!pregunta(QStringLiteral("¿Desea quitar la fotografía del usuario?")))
        return Resultado::Cancelado;
    // Both columns become NULL together, the same state as an account that never had a photo.
    if (!escribir(m_conexion, u"Command3_Click",
                  QStringLiteral("UPDATE usuarios SET foto = NULL, nombrefoto = NULL WHERE idusuario = ?"),
                  { idusuario }))
        return Resultado::Error;
    // Only the signed-in user's own picture changes with it.
    if (m_sesion.isSignedIn() && m_sesion.userId() == idusuario)
        m_sesion.setFoto(m_sesion.fotoPorDefecto());
    return Resultado::Hecho;
}

} // namespace shell
