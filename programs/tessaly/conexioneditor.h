#pragma once

#include "data/tiempoconsulta.h"
#include "programs/tessaly/module2.h"

#include <QString>
#include <QStringView>

namespace common {
class InstallationSettings;
}
namespace data {
class XelCIA4;
}

namespace tessaly {

class Module1;

// The values of the connection editor's fields, named after its controls.
// The window only moves them between its controls and the rules below.
struct CamposConexion
{
    QString NombreConexion;
    // "Servidor MySQL 4.0".
    bool Check1 = false;
    QString Host;
    QString uid;
    QString pwd;
    // The server's port: a whole number from 0 to 65535, or empty.
    QString puertoServidor = QStringLiteral("5432");
    QString catalogo;
    QString PostgresPath;
    QString cluster;
    QString IDE;
    QString HostVennicknet;
    // The station number: a whole number from 1 to 100, or empty.
    QString Puerto;
    // The connection is still the one that "Reset Internet" made: taken from
    // the file's "sistema" ("Y") at load, set by the reset, cleared when the
    // user edits uid, pwd or Host. The save writes "sistema" from it.
    bool sistema = false;
    // The bound of every wait for the server that the file sets
    // ("tiempoconsulta", data::tiempoConsulta): the test of the connection
    // and the accounts window wait no longer. Not edited here.
    int tiempoConsulta = data::TiempoConsultaPorDefecto;

    // The text fields, for editar.
    enum class Campo {
        NombreConexion,
        Host,
        uid,
        pwd,
        puertoServidor,
        catalogo,
        PostgresPath,
        cluster,
        IDE,
        HostVennicknet,
        Puerto,
    };
    // The user changed the text of a field (the window calls it from the
    // control's edit signal): the value is taken, and a change of uid, pwd or
    // Host clears the system flag.
    void editar(Campo campo, const QString &texto);
    QString texto(Campo campo) const;

    // The password as the accounts window and Module2 take it: empty when
    // the field reads "vacía".
    QString contrasenaCuentas() const;
};

// The template that an empty path loads: the served program's own
// (ConnectionFile::templatePath of LocalPath and the served INI's [config]
// ejecutable), else the common one.
QString plantillaConexion(Module1 &modulo);

// What a load leaves for the window.
struct ConexionCargada
{
    // Every field as loaded: each one emptied first, then filled from the
    // file, so nothing of a file loaded before survives.
    CamposConexion campos;
    // The path of the file last loaded: the one given, or the one before for
    // an empty path (the template was loaded).
    QString rutaRecordada;
    // The store read the file (false: damaged, unreadable or missing; the
    // fields stay empty and nothing is said).
    bool leida = false;
    // "sgbd" is "mysql" in any case: the accounts button is shown.
    bool usuariosVisible = false;
    // The accounts button is enabled: not a system connection.
    bool usuariosHabilitado = true;
};

// Loads the connection file at fichero through the store, prepared with the
// installation's pass phrase and second key; an empty fichero loads
// plantilla and keeps rutaRecordada. A key the file does not hold leaves its
// field empty; "puerto" fills puertoServidor only when it is a whole number
// from 0 to 65535, "puesto" fills Puerto only from 1 to 100; the system flag
// is the file's "sistema" being "Y". The store stays open on the file.
ConexionCargada AbrirConexion(data::XelCIA4 &store, const common::InstallationSettings &ajustes,
                              const QString &fichero, const QString &rutaRecordada, const QString &plantilla);

// What a save leaves for the window.
struct ConexionGuardada
{
    bool guardada = false;
    // "Error en GuardarConexion: " and the store's reason (it never holds a
    // value), or why the connection's name is refused; empty when saved.
    QString mensaje;
    // The file's "sistema" read back is "Y": the accounts button disabled.
    bool sistema = false;
    // A file the store could not read was put aside under this path and a
    // new one written in its place; empty otherwise.
    QString apartado;
};

// Where a connection file that cannot be read is put aside: its path
// followed by ".dañado" (then ".dañado.2" and so on), the first that does
// not exist; empty when none is free.
QString rutaApartada(const QString &ruta);

// Saves the fields into the file at rutaRecordada through the store,
// prepared as for the load, key by key: nombre, Nombreultimaconexion,
// servidorvennicknet, puerto, puesto (1 when the station is empty), UID, PWD,
// servidor, ide, PostgresPath, cluster, catalogo, sgbd ("mysql" or empty),
// sistema ("Y" while the system flag is set, else "N"). A password that is
// blank after the trim becomes "vacía" in the field and in the file; any
// other is stored as typed. Values are written as the fields hold them. The
// first write that fails stops the save: its message is shown (critical
// icon) and returned, and the keys written before it stay written. On
// success Module2 takes the user name and the password. The store is closed.
// A name with a control, line-break or direction character is refused
// before anything is written (its message shown and returned). A file the
// store cannot read (damaged, sealed with other keys, not a regular file,
// too large) is not lost: it is renamed aside (rutaApartada) and a new file
// is written with the fields, which the user is told, naming both.
ConexionGuardada GuardarConexion(data::XelCIA4 &store, const common::InstallationSettings &ajustes,
                                 const QString &rutaRecordada, CamposConexion &campos, Module2 &module2);

// Why "Conectarse" cannot start the served program (its executable name
// ejecutable, its name in texts aplicacion) on the connection file at ruta,
// as that file is saved: the file cannot be read; its database is another
// analysis program's; or the installation works on its local database only
// (its connection mode is off), so the program would not use the server.
// Empty when it can start; the program then gets
// ConnectionFile::ServerArgument.
QString motivoNoConectar(data::XelCIA4 &store, const common::InstallationSettings &ajustes, const QString &ruta,
                         const QString &ejecutable, const QString &aplicacion);

// The analysis program whose database the connection file at ruta names,
// as ConnectionFile::programOfDatabase gives it; empty when none or when the
// file cannot be read. The store is prepared and closed here.
QString programaDeConexion(data::XelCIA4 &store, const common::InstallationSettings &ajustes,
                           const QString &ruta);

// The "Reset Internet" texts.
inline constexpr QStringView PreguntaResetInternet
    = u"¿Está seguro de querer restablecer los valores por defecto para una conexión con Internet de "
      u"Vennick Kelvane?";
inline constexpr QStringView SinServidorInternet
    = u"Esta instalación no tiene configurado el servidor del servicio de Internet.";
inline constexpr QStringView PideContrasenaInternet
    = u"Escriba la contraseña de la cuenta que Vennick Kelvane le ha facilitado para el servicio de "
      u"Internet:";
inline constexpr QStringView NombreConexionInternet = u"Lorvik CRM Vennick Kelvane";

// The installation setting [conexiones] servidorinternet: the host of the
// maker's hosted service; empty when the installation has none.
QString servidorInternet(const common::InstallationSettings &ajustes);

// The reset's values: with a server and a password that is not blank, the
// password field gets the password (trimmed as the field trims it), IDE the
// user name, NombreConexion "Lorvik CRM Vennick Kelvane", Host the server,
// and the system flag is set; true. Otherwise nothing changes; false.
bool ResetInternet(CamposConexion &campos, const QString &servidor, const QString &contrasena);

enum class ResultadoResetInternet {
    NoConfirmado, // the question was not answered Yes
    SinServidor, // no hosted-service server in this installation: said so
    SinContrasena, // the password box was cancelled or left empty
    Restablecido, // the fields hold the hosted service's values: the test follows
};

// The button's rule through the message service: the question (Yes/No);
// with the setting empty, the message; else the masked box for the password
// issued for the hosted service; then the values above. The window then
// disables the accounts button and runs the test.
ResultadoResetInternet ResetInternet(CamposConexion &campos, const common::InstallationSettings &ajustes);

} // namespace tessaly
