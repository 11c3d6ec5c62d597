/*
 * Runs the user session against the program database. Login repeats intentarLogin while failures
 * are transient; each attempt collects the rows with the given name, checks the password against
 * them, then fills the session members, loads the picture and emits the signals. LogOut clears
 * that same state and also serves a rejected sign-in. CambiarContraseña shares the name and
 * password checks but reports failures at once, without repeating. Pictures pass from the usuarios
 * table through files in a cache folder, with the default picture as the fallback. Queries share
 * one connection, so a result is finished or dropped before the next statement that depends on it.
 */
#include "shell/ologin.h"

#include "common/installationsettings.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/passwordhash.h"
#include "common/programcontext.h"
#include "common/textcompare.h"
#include "data/ficherodanado.h"
#include "data/oconexionbasedatos.h"
#include "data/sqlfailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

namespace shell {

Q_LOGGING_CATEGORY(lcSesion, "vennick.shell.session")

namespace {

// The function-local static holds one pause for the whole process, created at first use. It is
// returned by reference so that setPausa can exchange it.
OLogin::Pausa &pausaActual()
{
    static OLogin::Pausa pausa = [](int ms) {
        QThread::msleep(ulong(ms));
    };
    return pausa;
}

// A stored value that earlier installations kept in the clear (the password
// as typed, lower-cased).
bool coincideFormaAntigua(const QString &almacenada, const QString &normalizada)
{
    const QString antigua = almacenada.trimmed();
    // An empty stored value matches nothing, so a row without a password is not opened by an empty
    // entry. A stored hash is excluded too: typing the hash text itself must not count as the
    // password.
    return !antigua.isEmpty() && !common::isPasswordHash(antigua) && common::textEquals(antigua, normalizada);
}

bool verificar(const QString &almacenada, const QString &normalizada)
{
    // The form of the stored value selects the check. normalizada must already have gone through
    // normalizarContrasena, because neither branch normalises it.
    if (common::isPasswordHash(almacenada))
        return common::verifyPassword(almacenada, normalizada);
    return coincideFormaAntigua(almacenada, normalizada);
}

// Why a query of the sign-in failed, read on the connection it ran on (or,
// without one, by the engine of the database object).
data::FalloSql clasificar(const data::OConexionBasedatos *conexion, const QSqlDatabase &db,
                          const QSqlError &error)
{
    if (db.isValid())
        return data::clasificarFalloSql(db, error);
    // Without a valid database handle the engine comes from the connection object's dialect, and
    // SQLite stands in when there is no connection object either.
    const data::SqlDialect &dialecto
        = conexion ? conexion->dialecto() : data::SqlDialect::forEngine(data::SqlDialect::Engine::SQLite);
    return data::clasificarFalloSql(dialecto.engine(), error);
}

// Builds an error of the connection type for a database that is not open, so that this case passes
// through the same classification and messages as a failure reported by a driver.
QSqlError errorDeConexion()
{
    return QSqlError(QStringLiteral("no connection"), QString(), QSqlError::ConnectionError);
}

} // namespace

OLogin::OLogin(data::OConexionBasedatos *conexion, QObject *parent)
    : QObject(parent)
    , m_conexion(conexion)
{ }

OLogin::~OLogin() = default;

OLogin::Pausa OLogin::setPausa(Pausa pausa)
{
    Pausa antes = std::move(pausaActual());
    // An empty function brings back the real sleep, so the stored pause can always be called. The
    // earlier one is moved out first and returned, which lets the caller restore it later.
    pausaActual() = pausa ? std::move(pausa) : [](int ms) {
        QThread::msleep(ulong(ms));
    };
    return antes;
}

bool OLogin::esMismoUsuario(const QString &almacenado, const QString &buscado)
{
    return common::textEquals(almacenado.trimmed(), buscado.trimmed());
}

common::OMiPrograma &OLogin::programa() const
{
    // Falls back to the current program context, so LogOut and the folder methods also work in a
    // session without a connection object.
    return m_conexion ? m_conexion->programa() : common::ProgramContext::current().programa();
}

common::InstallationSettings OLogin::ajustesInstalacion() const
{
    const common::OMiPrograma &p = programa();
    // Built anew at each call from the program's present paths, so nothing here has to be
    // refreshed when those paths change.
    return common::InstallationSettings(p.LocalPath, p.VennickData_Path);
}

qint64 OLogin::userId() const
{
    // 0 stands for nobody signed in, even if idusuario still holds a value.
    return m_logueado ? idusuario.toLongLong() : 0;
}

QString OLogin::StripSpecialCharacters(const QString &sIn)
{
    QString out = sIn;
    out.remove(QChar(u'\0'));
    return out;
}

// --- Sign-in ------------------------------------------------------------------

void OLogin::Login(const QString &Usuario, const QString &contraseña)
{
    // With MaximoReintentos at 3, repeticion runs from 0 to 3: up to four attempts and three
    // pauses, 6 seconds in total at 2000 ms each. The loop ends because intentarLogin does not
    // return Repetir once m_ultimaRepeticion is set. The default pause blocks the calling thread.
    for (int repeticion = 0;; ++repeticion) {
        // At the last repetition a transient failure counts as any other.
        m_ultimaRepeticion = repeticion >= MaximoReintentos;
        if (intentarLogin(Usuario, contraseña) != Intento::Repetir)
            break;
        pausaActual()(PausaReintentoMs);
    }
    m_ultimaRepeticion = false;
}

OLogin::Intento OLogin::intentarLogin(const QString &Usuario, const QString &contraseña)
{
    QSqlDatabase db = m_conexion ? m_conexion->ConexionPersistente() : QSqlDatabase();
    // Common exit for failures. A transient one before the last repetition returns silently and
    // leaves m_ultimo alone; any other shows its message and records Fallido. Neither path touches
    // the user's identity, so an earlier session survives a failed query.
    const auto fallo = [this, &db](const QSqlError &error) {
        const data::FalloSql clase = clasificar(m_conexion, db, error);
        if (!m_ultimaRepeticion && clase == data::FalloSql::Transitorio)
            return Intento::Repetir;
        informarFallo(clase, error);
        m_ultimo = ResultadoLogin::Fallido;
        return Intento::Fallido;
    };
    if (!db.isValid() || !db.isOpen()) {
        // A damaged file is named, with the way back to a backup: the
        // open said so once at start-up, but this sign-in failed for it.
        if (m_conexion && !m_conexion->FicheroDanado().isEmpty()) {
            common::msgBox(TextoSesionNoIniciada.toString() + data::textoFicheroDanado(m_conexion->FicheroDanado()),
                           common::vbCritical);
            m_ultimo = ResultadoLogin::Fallido;
            return Intento::Fallido;
        }
        return fallo(errorDeConexion());
    }

    // Rows are copied out and the query is closed before any password is checked, because a
    // successful check may run an UPDATE and photo queries on the same connection.
    QList<Candidato> candidatos;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The inner joins leave out users without a linked agent. A user with several agents
        // yields several rows, and the ordering makes the one with the lowest link id come first
        // and win.
        if (!q.exec(QStringLiteral(
                "SELECT usuarios.usuario, agentes.nombre, usuarios.contrasena, usuarios.idusuario, "
                "agentes.idagente, usuarios.imagen FROM usuarios2agentes "
                "INNER JOIN usuarios ON usuarios.idusuario = usuarios2agentes.idusuario "
                "INNER JOIN agentes ON agentes.idagente = usuarios2agentes.idagente "
                "ORDER BY usuarios.idusuario, usuarios2agentes.idusuarios2agentes")))
            return fallo(q.lastError());

        while (q.next()) {
            const QString usuario = q.value(0).toString();
            if (!esMismoUsuario(usuario, Usuario))
                continue;
            Candidato c;
            c.usuario = usuario;
            c.agente = q.value(1).toString();
            c.contrasena = q.value(2).toString();
            c.idusuario = q.value(3).toLongLong();
            c.idagente = q.value(4).toLongLong();
            c.imagen = q.value(5).toInt();
            candidatos.append(c);
        }
        // next() returns false both at the end of the rows and on an error. Without this test a
        // read that broke off would look like an unknown user and sign the session out.
        if (q.lastError().isValid())
            return fallo(q.lastError());
        q.finish();
    }

    const QString normalizada = common::normalizarContrasena(contraseña);
    // Several rows can carry the same name. The first whose password verifies is taken, so the
    // password decides between users whose names differ only in case or outer spaces.
    for (const Candidato &c : std::as_const(candidatos)) {
        if (!comprobarYActualizar(c.contrasena, normalizada, c.idusuario))
            continue;
        // Help editing belongs to the administrator who turned it on.
        if (!m_logueado || idusuario.toLongLong() != c.idusuario)
            programa().EscribiendoAyuda = false;
        // Must stay after the comparison above, which needs the previous user's id: the same user
        // signing in again keeps the help-editing flag.
        idusuario = c.idusuario;
        idagente = c.idagente;
        NombreAgente = c.agente;
        NombreUsuario = Usuario;
        // The column imagen carries the administrator flag: 1 grants it, any other value does not,
        // and null reads as 0.
        Administrador = c.imagen == 1;
        m_logueado = true;
        // Tested with the stored name and the normalised password, since the password itself is
        // not kept after this method.
        m_contrasenaInicial = esContrasenaInicial(c.usuario, normalizada);
        m_ultimo = ResultadoLogin::Aceptado;
        // Comes after the identity and m_ultimo are set, so receivers of either signal find the
        // new user in place. A picture that cannot be read does not undo the sign-in.
        CargarFotoPorIdUsuario(c.idusuario);
        Q_EMIT sesionCambiada();
        return Intento::Hecho;
    }
    // A rejected attempt also ends the session of a user who was signed in before.
    LogOut();
    m_ultimo = ResultadoLogin::Rechazado;
    return Intento::Hecho;
}

// Checks the password against the stored value; a value kept in the clear by
// an earlier installation, or a hash of older parameters, is replaced by a new
// hash at once (a failure to do so does not refuse the sign-in).
bool OLogin::comprobarYActualizar(const QString &almacenada, const QString &normalizada, qint64 id)
{
    if (!verificar(almacenada, normalizada))
        return false;
    // Asked only after the password has matched, as the new hash has to be made from the entered
    // password.
    if (!common::needsRehash(almacenada))
        return true;
    const QString hash = common::hashPassword(normalizada);
    // An empty result means that no hash could be made. The old stored value is then kept rather
    // than overwritten with nothing, and the sign-in still counts.
    if (hash.isEmpty())
        return true;
    QSqlQuery u(m_conexion->ConexionPersistente());
    u.prepare(QStringLiteral("UPDATE usuarios SET contrasena = ? WHERE idusuario = ?"));
    u.addBindValue(hash);
    u.addBindValue(id);
    if (!u.exec())
        qCWarning(lcSesion) << "the stored password of user" << id
                            << "could not be rehashed:" << u.lastError().databaseText();
    return true;
}

bool OLogin::esContrasenaInicial(const QString &usuario, const QString &normalizada) const
{
    const common::InstallationSettings ajustes = ajustesInstalacion();
    const QString inicial = common::normalizarContrasena(ajustes.administratorPassword());
    const QString administrador = ajustes.administratorName();
    // Both sides are compared in normalised form. An empty initial password or a blank
    // administrator name in the settings switches the test off, so that empty values cannot match
    // each other.
    return !inicial.isEmpty() && !administrador.trimmed().isEmpty() && esMismoUsuario(usuario, administrador)
        && normalizada == inicial;
}

void OLogin::informarFallo(data::FalloSql clase, const QSqlError &error) const
{
    // The driver's own text goes to the log; the user reads the class.
    qCWarning(lcSesion).noquote() << "sign-in query failed:" << error.text().trimmed();
    // The two connection classes share one plain message and end here. Every other class gets its
    // reason, followed by the engine's own code when there is one.
    switch (clase) {
    case data::FalloSql::ConexionFallida:
    case data::FalloSql::ConexionPerdida:
        common::msgBox(QStringLiteral("No se puede conectar al servidor de base de datos"),
                       common::vbExclamation);
        return;
    default:
        break;
    }
    QString texto = QStringLiteral("Error al iniciar la sesión: ") + data::textoFalloSql(clase);
    if (!error.nativeErrorCode().trimmed().isEmpty())
        texto += u' ' + error.nativeErrorCode().trimmed();
    common::msgBox(texto, common::vbCritical);
}

void OLogin::LoginAutomatico(const QString &Usuario, const QString &contraseña)
{
    Login(Usuario, contraseña);
    // Login has already emitted its signals by now, so listeners see a sign-in followed by a
    // sign-out. m_ultimo stays Aceptado afterwards; Logueado tells whether somebody is signed in.
    if (m_ultimo == ResultadoLogin::Aceptado && m_contrasenaInicial)
        LogOut();
}

// Clears all fields before the first signal, so that no receiver sees half a session. AutoLogin
// and m_ultimo are left as they are.
void OLogin::LogOut()
{
    idusuario = QVariant();
    idagente = QVariant();
    NombreUsuario.clear();
    NombreAgente.clear();
    m_logueado = false;
    Administrador = false;
    m_contrasenaInicial = false;
    programa().EscribiendoAyuda = false;
    Foto.clear();
    Q_EMIT fotoCambiada(Foto);
    Q_EMIT sesionCambiada();
}

QString OLogin::DameTipoUsuario() const
{
    return (Administrador ? TipoAdministrador : TipoNormal).toString();
}

// --- Password change ------------------------------------------------------------

bool OLogin::CambiarContraseña(const QString &Usuario, const QString &AntiguaClave, const QString &NuevaClave)
{
    // Shows the message and returns false, which lets each failure below leave in a single return
    // statement.
    const auto error = [](const QString &descripcion) {
        common::msgBox(QStringLiteral("Error en cambiarContraseña: ") + descripcion);
        return false;
    };
    QSqlDatabase db = m_conexion ? m_conexion->ConexionPersistente() : QSqlDatabase();
    if (!db.isValid() || !db.isOpen())
        return error(QStringLiteral("No se puede conectar al servidor de base de datos"));

    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT usuario, contrasena, idusuario FROM usuarios ORDER BY idusuario")))
        return error(data::textoFalloUsuario(q));
    const QString antigua = common::normalizarContrasena(AntiguaClave);
    std::optional<qint64> encontrado;
    while (q.next()) {
        // Name and old password must fit the same row. A wrong old password therefore ends in the
        // same message as an unknown name.
        if (esMismoUsuario(q.value(0).toString(), Usuario) && verificar(q.value(1).toString(), antigua)) {
            encontrado = q.value(2).toLongLong();
            break;
        }
    }
    if (q.lastError().isValid())
        return error(data::textoFalloUsuario(q));
    q.finish();
    if (!encontrado) {
        common::msgBox(QStringLiteral("No se puede cambiar la contraseña. No se ha encontrado el usuario: ")
                           + Usuario.trimmed(),
                       common::vbExclamation);
        return false;
    }

    const QString nueva = common::normalizarContrasena(NuevaClave);
    const QString inicial = common::normalizarContrasena(ajustesInstalacion().administratorPassword());
    // Compared after normalising, so the initial password written with other capitals or outer
    // spaces is refused as well.
    if (!inicial.isEmpty() && nueva == inicial) {
        common::msgBox(
            QStringLiteral("La nueva contraseña no puede ser la contraseña inicial de la instalación"),
            common::vbExclamation);
        return false;
    }
    const QString hash = common::hashPassword(nueva);
    // Here a missing hash stops the operation, unlike the rehash at sign-in: the user must not be
    // told that a password was changed when nothing was stored.
    if (hash.isEmpty())
        return error(QStringLiteral("no se puede proteger la contraseña"));

    QSqlQuery u(db);
    u.prepare(QStringLiteral("UPDATE usuarios SET contrasena = ? WHERE idusuario = ?"));
    u.addBindValue(hash);
    u.addBindValue(*encontrado);
    if (!u.exec())
        return error(data::textoFalloUsuario(u));
    // Only a change to the signed-in user's own row lifts the pending state; changing another
    // user's password leaves it.
    if (m_logueado && idusuario.toLongLong() == *encontrado)
        m_contrasenaInicial = false;
    return true;
}

// --- Photos -----------------------------------------------------------------------

QString OLogin::carpetaCache() const
{
    const common::OMiPrograma &p = programa();
    // Without this test an empty base path would turn into a folder at the file system root.
    // Callers read the empty result as "no cache".
    if (p.LocalPath_UAC.isEmpty())
        return QString();
    return QDir::cleanPath(p.LocalPath_UAC + QStringLiteral("/datoslocales/profiles"));
}

QString OLogin::fotoPorDefecto() const
{
    const common::OMiPrograma &p = programa();
    if (p.LocalPath.isEmpty())
        return QString();
    return QDir::cleanPath(p.LocalPath + QStringLiteral("/datoslocales/profiles/") + FotoPorDefecto);
}

QString OLogin::archivoCache(const QString &nombrefoto) const
{
    // Nineteen digits are enough for the largest 64-bit key. "123.jpg" passes, while "no",
    // "a1.jpg" and "../1.jpg" give empty text.
    static const QRegularExpression nombreValido(QStringLiteral("^[0-9]{1,19}\\.jpg$"));
    const QString carpeta = carpetaCache();
    if (carpeta.isEmpty() || !nombreValido.match(nombrefoto).hasMatch())
        return QString();
    const QString ruta = QDir::cleanPath(carpeta + u'/' + nombrefoto);
    // The name admits no separator; the check keeps it so.
    if (QFileInfo(ruta).absolutePath() != QFileInfo(carpeta).absoluteFilePath())
        return QString();
    return ruta;
}

// Sets imagen on every path, so the caller has a picture to show whatever is returned; the result
// only tells whether the photo was written.
bool OLogin::CargarFotoUsuario(const QVariant &foto, QString &imagen, const QString &archivo) const
{
    const QByteArray bytes = foto.toByteArray();
    if (bytes.isEmpty() || archivo.isEmpty()) {
        imagen = fotoPorDefecto();
        return false;
    }
    const QString carpeta = carpetaCache();
    // The target must lie directly in the cache folder. The folder is created last, once the path
    // has been accepted.
    if (carpeta.isEmpty() || QFileInfo(archivo).absolutePath() != QFileInfo(carpeta).absoluteFilePath()
        || !QDir().mkpath(carpeta)) {
        imagen = fotoPorDefecto();
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed or
    // short write leaves an existing cached picture intact.
    QSaveFile salida(archivo);
    if (!salida.open(QIODevice::WriteOnly) || salida.write(bytes) != bytes.size() || !salida.commit()) {
        imagen = fotoPorDefecto();
        return false;
    }
    imagen = archivo;
    return true;
}

std::optional<OLogin::FotoUsuario> OLogin::leerFotoUsuario(data::OConexionBasedatos &conexion,
                                                           qint64 idUsuario) const
{
    QSqlDatabase db = conexion.ConexionPersistente();
    if (!db.isValid() || !db.isOpen())
        return std::nullopt;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT nombrefoto FROM usuarios WHERE idusuario = ?"));
    q.addBindValue(idUsuario);
    if (!q.exec() || !q.next())
        return std::nullopt;
    const QString nombre = q.value(0).toString().trimmed();
    q.finish();
    const QString archivo = archivoCache(nombre);
    // Existence is the only test of a cached file. A new photo stored under an unchanged
    // nombrefoto is not picked up here until the cached file is rewritten or removed.
    if (nombre != u"no" && !archivo.isEmpty() && QFileInfo::exists(archivo))
        return FotoUsuario { true, archivo };
    q.prepare(QStringLiteral("SELECT foto FROM usuarios WHERE idusuario = ?"));
    q.addBindValue(idUsuario);
    if (!q.exec() || !q.next())
        return std::nullopt;
    const QVariant foto = q.value(0);
    FotoUsuario r;
    // Taken from the column and not from the outcome of the write: a user whose photo cannot be
    // cached has tieneFoto true and the default picture in imagen.
    r.tieneFoto = !foto.toByteArray().isEmpty();
    CargarFotoUsuario(foto, r.imagen, archivo);
    return r;
}

void OLogin::CargarFotoPorIdUsuario(qint64 idUsuario)
{
    // Needs a non-null m_conexion, which holds here because intentarLogin gets this far only with
    // an open database from it.
    if (const std::optional<FotoUsuario> foto = leerFotoUsuario(*m_conexion, idUsuario)) {
        Foto = foto->imagen;
        Q_EMIT fotoCambiada(Foto);
    }
}

std::optional<QString> OLogin::DameFotoUsuario(qint64 idUsuario, const QString &nombreUsuario,
                                               qint64 idAgente)
{
    if (!m_conexion)
        return std::nullopt;
    QSqlDatabase db = m_conexion->ConexionPersistente();
    if (!db.isValid() || !db.isOpen())
        return std::nullopt;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // An id of 0 means "not given". The agent has priority: with idUsuario 7 and idAgente 3, the
    // user linked to agent 3 is used and 7 is ignored. An agent without a user ends the search
    // instead of falling back to the other arguments.
    if (idAgente != 0) {
        q.prepare(QStringLiteral("SELECT idusuario FROM usuarios2agentes WHERE idagente = ?"));
        q.addBindValue(idAgente);
        if (!q.exec() || !q.next())
            return std::nullopt;
        idUsuario = q.value(0).toLongLong();
        q.finish();
    }
    // The name is consulted only when no id is known. Names are compared here and not in SQL, so
    // that they match as at sign-in; among equal names the lowest idusuario wins.
    if (idUsuario == 0) {
        if (nombreUsuario.trimmed().isEmpty())
            return std::nullopt;
        if (!q.exec(QStringLiteral("SELECT idusuario, usuario FROM usuarios ORDER BY idusuario")))
            return std::nullopt;
        while (q.next()) {
            if (esMismoUsuario(q.value(1).toString(), nombreUsuario)) {
                idUsuario = q.value(0).toLongLong();
                break;
            }
        }
        q.finish();
        if (idUsuario == 0)
            return std::nullopt;
    }
    // Returns the path without touching Foto, so asking for another user's picture does not change
    // the session.
    const std::optional<FotoUsuario> foto = leerFotoUsuario(*m_conexion, idUsuario);
    if (!foto)
        return std::nullopt;
    return foto->imagen;
}

void OLogin::setFoto(const QString &foto)
{
    Foto = foto;
    Q_EMIT fotoCambiada(Foto);
}

} // namespace shell
