#pragma once

#include "common/installationsettings.h"
#include "common/sessioninfo.h"

#include <QByteArray>
#include <QObject>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace common {
class OMiPrograma;
}

namespace data {
class OConexionBasedatos;
enum class FalloSql;
} // namespace data

namespace shell {

// The session of the signed-in user of an analysis program: signs a user in
// against usuarios / agentes / usuarios2agentes of the program database,
// holds the user's identity, administrator flag and photo until sign-out,
// changes passwords and hands out user photos through a local picture cache.
//
// Passwords are normalised (trimmed, lower case, code-0 characters removed)
// and stored as salted Argon2id hashes; a row is found by its user name
// alone (matched here, without regard to case) and the hash checked here. A
// password stored in the clear by an earlier installation is accepted once
// and replaced by its hash at once.
//
// Photos are files: Foto is the path of the user's picture (the cached file,
// or the installation's default picture "nofoto"); empty text is "no
// picture". The cache folder is <application data folder>/datoslocales/
// profiles; a cache file is named by usuarios.nombrefoto, and only a name of
// the form "<record key>.jpg" names one.
//
// Every query runs on the shared connection of the database object given at
// construction (ConexionSesion), with bound values. Runs on the
// user-interface thread.
class OLogin : public QObject, public common::SessionInfo
{
    Q_OBJECT

public:
    // How long the sign-in waits before it repeats after a transient failure
    // (server starting up, serialisation failure or deadlock, busy SQLite
    // file), and how often it repeats.
    static constexpr int PausaReintentoMs = 2000;
    static constexpr int MaximoReintentos = 3;

    // The texts of the session.
    static constexpr QStringView TipoAdministrador = u"Usuario Administrador";
    static constexpr QStringView TipoNormal = u"Usuario Normal";
    static constexpr QStringView FotoPorDefecto = u"nofoto";
    // The start of the message of a sign-in that the program database's
    // damaged file refused (the file's message follows).
    static constexpr QStringView TextoSesionNoIniciada = u"No se ha podido iniciar la sesión. ";

    // conexion: the database object the session runs on (not owned; must
    // outlive the session or be replaced through setConexion).
    explicit OLogin(data::OConexionBasedatos *conexion = nullptr, QObject *parent = nullptr);
    ~OLogin() override;

    data::OConexionBasedatos *conexion() const { return m_conexion; }
    void setConexion(data::OConexionBasedatos *conexion) { m_conexion = conexion; }

    // --- Public variables ---------------------------------------------------

    // usuarios.idusuario of the signed-in user; Null while nobody is.
    QVariant idusuario;
    bool Administrador = false;
    // agentes.idagente of the user's person; Null while nobody is signed in.
    QVariant idagente;
    // The user name exactly as handed to Login.
    QString NombreUsuario;
    QString NombreAgente;
    // 1 when the user asked to be signed in automatically at start, else 0.
    int AutoLogin = 0;
    // Path of the user's picture; empty while nobody is signed in.
    QString Foto;

    // --- Operations ------------------------------------------------------------

    // Signs the user in (Logueado true) or, when no user of that name has
    // that password, clears the session. A failed query leaves the session
    // as it was, after the message of its class: the connection message for
    // a failed or lost connection (also a server that did not answer within
    // the statement time-out), else "Error al iniciar la sesión: " with the
    // reason and the engine's error code. A desktop database whose file is
    // damaged gives TextoSesionNoIniciada and the file's message.
    void Login(const QString &Usuario, const QString &contraseña);
    void LogOut();
    bool Logueado() const { return m_logueado; }
    void setLogueado(bool logueado) { m_logueado = logueado; }

    // What the last Login call did.
    enum class ResultadoLogin {
        NingunIntento,
        Aceptado, // signed in
        Rechazado, // no such user with that password: signed out
        Fallido, // the query failed: the session kept its state
    };
    ResultadoLogin ultimoResultado() const { return m_ultimo; }

    // True after a sign-in of the initial administrator with the
    // installation's initial password: the password must be changed before
    // the sign-in counts (the dialogs see to it).
    bool contrasenaInicialPendiente() const { return m_contrasenaInicial; }
    // The start-up's automatic sign-in: Login, and nobody signed in when the
    // password still is the initial one.
    void LoginAutomatico(const QString &Usuario, const QString &contraseña);

    // True when the user's old password matched and the new one was stored.
    // The installation's initial password is refused as the new one.
    bool CambiarContraseña(const QString &Usuario, const QString &AntiguaClave, const QString &NuevaClave);

    // "Usuario Administrador" or "Usuario Normal".
    QString DameTipoUsuario() const;

    // The picture of the user named by the agent id, else by the user id,
    // else by the (trimmed) name; nullopt when no user is found or on any
    // failure (no message).
    std::optional<QString> DameFotoUsuario(qint64 idUsuario, const QString &nombreUsuario, qint64 idAgente);

    // Sets the session's picture (the removal of a photo in user
    // administration gives every holder the default picture) and tells the
    // main window.
    void setFoto(const QString &foto);

    // Turns the stored photo bytes into the picture file archivoCache of the
    // cache folder (replacing it); an empty column, a refused name or any
    // failure gives the default picture. True when the photo was written.
    bool CargarFotoUsuario(const QVariant &foto, QString &imagen, const QString &archivoCache) const;

    // The picture of a user read through `conexion`: the cached file when the
    // cache holds the one nombrefoto names (the photo bytes are then not
    // read), else the stored photo written to the cache, else the default
    // picture. tieneFoto: the user has a photo of his own. nullopt when the
    // user is not found or a query fails.
    struct FotoUsuario
    {
        bool tieneFoto = false;
        QString imagen; // path
    };
    std::optional<FotoUsuario> leerFotoUsuario(data::OConexionBasedatos &conexion, qint64 idUsuario) const;

    // Two user names are the same user: trimmed, without regard to case
    // (non-ASCII letters folded). Sign-in, password change and the duplicate
    // check of user administration all match this way.
    static bool esMismoUsuario(const QString &almacenado, const QString &buscado);

    // The text without characters of code 0.
    static QString StripSpecialCharacters(const QString &sIn);

    // --- Folders ----------------------------------------------------------------

    // <application data folder>/datoslocales/profiles
    QString carpetaCache() const;
    // <installation folder>/datoslocales/profiles/nofoto
    QString fotoPorDefecto() const;
    // The cache file named by nombrefoto, or empty text when the name is not
    // "<record key>.jpg" (such a name never names a file).
    QString archivoCache(const QString &nombrefoto) const;

    // The pause before a repeated sign-in; tests replace it. Returns the one
    // set before.
    using Pausa = std::function<void(int milisegundos)>;
    static Pausa setPausa(Pausa pausa);

    // --- common::SessionInfo ----------------------------------------------------

    bool isSignedIn() const override { return m_logueado; }
    bool isAdministrator() const override { return m_logueado && Administrador; }
    qint64 userId() const override;
    QString userName() const override { return m_logueado ? NombreUsuario : QString(); }

Q_SIGNALS:
    // The session's picture changed (sign-in, sign-out, photo removed).
    void fotoCambiada(const QString &foto);
    // Somebody signed in or the session was cleared.
    void sesionCambiada();

private:
    struct Candidato
    {
        qint64 idusuario = 0;
        qint64 idagente = 0;
        QString usuario;
        QString agente;
        QString contrasena;
        int imagen = 0;
    };
    enum class Intento { Hecho, Repetir, Fallido };
    Intento intentarLogin(const QString &Usuario, const QString &contraseña);
    void informarFallo(data::FalloSql clase, const QSqlError &error) const;
    bool comprobarYActualizar(const QString &almacenada, const QString &normalizada, qint64 idusuario);
    bool esContrasenaInicial(const QString &usuario, const QString &normalizada) const;
    void CargarFotoPorIdUsuario(qint64 idUsuario);
    common::OMiPrograma &programa() const;
    common::InstallationSettings ajustesInstalacion() const;

    data::OConexionBasedatos *m_conexion = nullptr;
    bool m_logueado = false;
    bool m_contrasenaInicial = false;
    bool m_ultimaRepeticion = false;
    ResultadoLogin m_ultimo = ResultadoLogin::NingunIntento;
};

} // namespace shell
