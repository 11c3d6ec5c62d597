#pragma once

#include "shell/ologin.h"

#include <QObject>
#include <QString>

#include <optional>

namespace data {
class OConexionBasedatos;
}

namespace shell {

// The user administration of the program database: creation of a user with
// its person and link rows, deletion, the switch between normal user and
// administrator, and the user's photo. Each operation checks the rights of
// the session where it acts and shows its own messages through the message
// service, so that the window only passes on what the user typed or chose.
//
// Rights: only an administrator creates or deletes users and changes a
// user's type; a normal user changes only his own photo. The last
// administrator (the only row with imagen = 1) can be neither deleted nor
// demoted; when the count cannot be read, the change is refused.
//
// Every value enters its query bound. Runs on the user-interface thread.
class Usuarios : public QObject
{
    Q_OBJECT

public:
    // A photo of this many bytes or more is refused (30 KiB).
    static constexpr qint64 TamanoMaximoFoto = 30720;
    static constexpr int ImagenAdministrador = 1;
    static constexpr int ImagenNormal = 0;

    // The refusals of the rights checks.
    static constexpr QStringView TextoSoloAdministradorCrea
        = u"Solo un usuario administrador puede crear usuarios";
    static constexpr QStringView TextoSoloAdministradorElimina
        = u"Solo un usuario administrador puede eliminar usuarios";
    static constexpr QStringView TextoSoloAdministradorTipo
        = u"Solo un usuario administrador puede cambiar el tipo de los usuarios";
    static constexpr QStringView TextoSoloAdministradorFoto
        = u"Solo un usuario administrador puede cambiar la fotografía de otros usuarios";

    // conexion: the main database object (not owned); sesion: the session
    // whose rights count (not owned). Both must outlive this object.
    Usuarios(data::OConexionBasedatos &conexion, OLogin &sesion, QObject *parent = nullptr);
    ~Usuarios() override;

    data::OConexionBasedatos &conexion() const { return m_conexion; }
    OLogin &sesion() const { return m_sesion; }

    // --- Reads (no message) ------------------------------------------------

    // The number of rows with imagen = 1, on the session's database object
    // (the main one when the session has none); nullopt when the query fails.
    std::optional<qint64> numeroAdministradores() const;
    // True when at most one administrator exists, and when the count fails.
    bool EsUltimoAdministrador() const;

    // The id of the first user whose name, trimmed, equals the trimmed name
    // without regard to case (non-ASCII letters folded); 0 when none; nullopt
    // when the query fails (the reason in *motivo).
    std::optional<qint64> buscarUsuario(const QString &nombre, QString *motivo = nullptr) const;

    struct Fila
    {
        qint64 idusuario = 0;
        QString usuario;
        int imagen = 0;
    };
    // The user's row; nullopt when there is none or the query fails.
    std::optional<Fila> leerUsuario(qint64 idusuario) const;

    // The picture of a user for the list: the cached file named by
    // nombrefoto when it exists, else the photo column written to that
    // cache file; tieneFoto when the user has a stored photo. nullopt when
    // the user cannot be read (the caller keeps its previous picture).
    using FotoUsuario = OLogin::FotoUsuario;
    std::optional<FotoUsuario> MostrarFotoUsuario(qint64 idusuario) const;

    // --- Operations (with their messages) ------------------------------------

    enum class Creacion {
        Creado,
        SinDerecho, // the session is no administrator
        FaltaNombre, // the name box is empty
        ContrasenasDistintas, // the password and its repetition differ
        NombreEnBlanco, // the name is blanks only: nothing happens
        NombreNoValido, // too long for its column, or with characters no engine stores alike
        Duplicado, // a user of that name exists
        Error, // the rows could not be written: nothing was stored
    };
    // Writes the usuarios, agentes and usuarios2agentes rows of a new user in
    // one transaction: name trimmed, the hash of the normalised password,
    // imagen 1 for an administrator, else 0. Raises UsuarioCreado before the
    // closing message. idNuevo receives the new user's id (0 when none).
    Creacion CrearUsuario(const QString &NuevoUsuario, const QString &pwd, const QString &pwd2,
                          bool administrador, qint64 *idNuevo = nullptr);

    enum class Resultado {
        Hecho,
        Cancelado, // the user answered No
        Rechazado, // no right, the last administrator, a photo too big
        Error, // a database or file failure (shown)
    };

    // Deletes the user's usuarios row after the confirmation; the person and
    // link rows stay. Deleting the signed-in user's own account signs the
    // session out.
    Resultado EliminarUsuario(qint64 idusuario);

    // Makes the user an administrator or a normal user. When the signed-in
    // user changes his own type, the session's administrator flag follows.
    Resultado CambiarTipo(qint64 idusuario, bool administrador);

    // Stores the file as the user's photo under a new cache name
    // ("<record key>.jpg"). The size is the file's 64-bit size. The
    // signed-in user's own new photo becomes the session's at once.
    Resultado GuardarFoto(qint64 idusuario, const QString &fichero);

    // Removes the user's photo after the confirmation; when it is the
    // signed-in user's own, the session's picture (and through it the main
    // window's) becomes the default picture.
    Resultado QuitarFoto(qint64 idusuario);

    // The refusal of GuardarFoto for a file of `bytes` bytes.
    static QString mensajeFotoGrande(qint64 bytes);
    // The refusals for the last administrator; they name the program
    // (Quintara, else Ostrelle).
    static QString mensajeUltimoAdministrador();
    static QString mensajeUltimoAdministradorTipo();

Q_SIGNALS:
    void UsuarioCreado(qint64 idnuevousuario, const QString &NuevoUsuario);

private:
    bool puedeCambiarFoto(qint64 idusuario) const;

    data::OConexionBasedatos &m_conexion;
    OLogin &m_sesion;
};

} // namespace shell
