/*
 * Moves the data of a database connection between its file and the editable fields, and decides
 * whether a saved connection can be used. AbrirConexion fills a CamposConexion from the file,
 * editar changes single fields, and GuardarConexion writes them all back and passes user and
 * password on to Module2. The functions that open a file work on a store owned by the caller and
 * prepare it anew before opening, so none relies on what the last one left in it. ResetInternet
 * only fills fields; saving them is a separate step.
 */
#include "programs/tessaly/conexioneditor.h"

#include "common/installationsettings.h"
#include "common/messageservice.h"
#include "common/vbconvert.h"
#include "data/comprobacionvalores.h"
#include "data/connectionfile.h"
#include "data/tiempoconsulta.h"
#include "data/xelcia4.h"
#include "programs/tessaly/module1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstdio>
#include <utility>

#include <fcntl.h>

namespace tessaly {

namespace {

using data::ConnectionFile;

// The text of a whole number from minimo to maximo, written plainly; empty
// for anything else ("#Error#", "abc", "5432.5", "-1").
QString numeroEntre(const QString &texto, int minimo, int maximo)
{
    const QString numero = texto.trimmed();
    // Six digits at most keep toInt() far from overflow, at the price of refusing longer texts
    // with leading zeros such as "0005432".
    if (numero.isEmpty() || numero.size() > 6)
        return QString();
    // Comparing with '0' to '9' also refuses signs, decimal points and the digits of other
    // scripts, which QChar::isDigit() would accept.
    for (const QChar c : numero) {
        if (c < u'0' || c > u'9')
            return QString();
    }
    const int valor = numero.toInt();
    if (valor < minimo || valor > maximo)
        return QString();
    // Written anew from the number, so leading zeros go: " 05432 " becomes "5432", while "70000"
    // with a maximum of 65535 has already become empty.
    return QString::number(valor);
}

// The key's value; empty when the file does not hold it.
QString leer(const ConnectionFile &fichero, QStringView clave)
{
    return fichero.contains(clave) ? fichero.value(clave) : QString();
}

} // namespace

namespace {

// The field's text in campos (const or not).
template<typename Campos> auto *campoDe(Campos &campos, CamposConexion::Campo campo)
{
    using Campo = CamposConexion::Campo;
    // One switch serves both editar() and texto(): the template yields a pointer to const for
    // const fields. A new Campo needs its case here, otherwise it would read and write
    // NombreConexion through the last line.
    switch (campo) {
    case Campo::NombreConexion:
        return &campos.NombreConexion;
    case Campo::Host:
        return &campos.Host;
    case Campo::uid:
        return &campos.uid;
    case Campo::pwd:
        return &campos.pwd;
    case Campo::puertoServidor:
        return &campos.puertoServidor;
    case Campo::catalogo:
        return &campos.catalogo;
    case Campo::PostgresPath:
        return &campos.PostgresPath;
    case Campo::cluster:
        return &campos.cluster;
    case Campo::IDE:
        return &campos.IDE;
    case Campo::HostVennicknet:
        return &campos.HostVennicknet;
    case Campo::Puerto:
        return &campos.Puerto;
    }
    // Callers dereference the result without a check, so a value outside the enumeration still
    // gets a valid pointer.
    return &campos.NombreConexion;
}

} // namespace

void CamposConexion::editar(Campo campo, const QString &nuevo)
{
    QString *destino = campoDe(*this, campo);
    // Setting the same text again is no edit; without this return, rewriting an unchanged user or
    // server would clear sistema.
    if (*destino == nuevo)
        return;
    *destino = nuevo;
    // Another user, password or server is no longer the hosted service's
    // connection.
    if (campo == Campo::uid || campo == Campo::pwd || campo == Campo::Host)
        sistema = false;
}

QString CamposConexion::texto(Campo campo) const
{
    return *campoDe(*this, campo);
}

QString CamposConexion::contrasenaCuentas() const
{
    // GuardarConexion stores a marker in place of a blank password; here it turns back into the
    // empty text, so that the marker is never used as a password.
    return pwd == ConnectionFile::EmptyPassword ? QString() : pwd;
}

QString plantillaConexion(Module1 &modulo)
{
    const QString ejecutable
        = modulo.variables().LeerClave(QStringLiteral("config"), QStringLiteral("ejecutable"));
    return ConnectionFile::templatePath(modulo.programa().LocalPath, ejecutable);
}

ConexionCargada AbrirConexion(data::XelCIA4 &store, const common::InstallationSettings &ajustes,
                              const QString &fichero, const QString &rutaRecordada, const QString &plantilla)
{
    ConexionCargada carga;
    // An empty fichero loads the template, yet the remembered path stays the previous one, so the
    // template does not become the remembered file.
    carga.rutaRecordada = fichero.isEmpty() ? rutaRecordada : fichero;
    // Every field starts empty, so that nothing of another file stays.
    carga.campos.puertoServidor.clear();
    ConnectionFile::prepareStore(store, ajustes);
    const QString ruta = fichero.isEmpty() ? plantilla : fichero;
    carga.leida = store.Abrir(ruta, 0) == data::XelCIA4::Abierto;
    // A file that does not open leaves the fields empty and leida false; the caller has to look at
    // leida before using them.
    if (!carga.leida)
        return carga;

    const ConnectionFile conexion(store);
    CamposConexion &campos = carga.campos;
    campos.Check1 = conexion.isMySql();
    carga.usuariosVisible = campos.Check1;
    campos.NombreConexion = leer(conexion, ConnectionFile::KeyNombre);
    campos.HostVennicknet = leer(conexion, ConnectionFile::KeyServidorVennickNet);
    // The key names cross the field names: KeyPuerto fills puertoServidor (0 to 65535), and
    // KeyPuesto on the next line fills Puerto (1 to 100). Anything out of range or not a plain
    // number leaves the field empty.
    campos.puertoServidor = numeroEntre(leer(conexion, ConnectionFile::KeyPuerto), 0, 65535);
    campos.Puerto = numeroEntre(leer(conexion, ConnectionFile::KeyPuesto), 1, 100);
    campos.uid = leer(conexion, ConnectionFile::KeyUid);
    campos.pwd = leer(conexion, ConnectionFile::KeyPwd);
    campos.Host = leer(conexion, ConnectionFile::KeyServidor);
    campos.IDE = leer(conexion, ConnectionFile::KeyIde);
    campos.PostgresPath = leer(conexion, ConnectionFile::KeyPostgresPath);
    campos.cluster = leer(conexion, ConnectionFile::KeyCluster);
    campos.catalogo = leer(conexion, ConnectionFile::KeyCatalogo);
    // Only an exact "Y" counts; a missing key or "y" means no hosted service, and the users stay
    // enabled below.
    campos.sistema = leer(conexion, ConnectionFile::KeySistema) == u"Y";
    campos.tiempoConsulta = data::tiempoConsulta(conexion);
    carga.usuariosHabilitado = !campos.sistema;
    return carga;
}

QString rutaApartada(const QString &ruta)
{
    const QString base = ruta + QStringLiteral(".dañado");
    // The first candidate has no number, the next ones count from 2: ".dañado", ".dañado.2", up to
    // ".dañado.100".
    for (int n = 1; n <= 100; ++n) {
        const QString candidata = n == 1 ? base : base + u'.' + QString::number(n);
        // exists() follows links and reports a dangling one as absent, so links are asked for
        // separately to keep their names from being taken.
        const QFileInfo info(candidata);
        if (!info.exists() && !info.isSymLink())
            return candidata;
    }
    // Empty means that all hundred names are taken; GuardarConexion then refuses to save rather
    // than overwrite one of them.
    return QString();
}

ConexionGuardada GuardarConexion(data::XelCIA4 &store, const common::InstallationSettings &ajustes,
                                 const QString &rutaRecordada, CamposConexion &campos, Module2 &module2)
{
    ConexionGuardada guardado;
    // A name that would show other than it is (a direction override) or
    // break its line is refused, as the import of names refuses it.
    if (data::comprobarTexto(campos.NombreConexion, data::AnchoColumna { 0, 0, true })
        == data::FalloSql::NombreConSaltos) {
        guardado.mensaje = data::textoValorRechazado(data::FalloSql::NombreConSaltos);
        common::msgBox(guardado.mensaje, common::vbExclamation);
        return guardado;
    }
    const auto fallo = [&store, &guardado, &rutaRecordada] {
        // The error text is read before Cerrar(), while it still belongs to the failed step.
        guardado.mensaje = QStringLiteral("Error en GuardarConexion: ") + store.lastError();
        store.Cerrar();
        // A file put aside goes back: the new one was not written whole.
        if (!guardado.apartado.isEmpty()) {
            // The partly written file has to go first: with RENAME_NOREPLACE the rename back would
            // fail while anything stands at that path.
            QFile::remove(rutaRecordada);
            ::renameat2(AT_FDCWD, QFile::encodeName(guardado.apartado).constData(), AT_FDCWD,
                        QFile::encodeName(rutaRecordada).constData(), RENAME_NOREPLACE);
            guardado.apartado.clear();
        }
        common::msgBox(guardado.mensaje, common::vbCritical);
        return guardado;
    };

    ConnectionFile::prepareStore(store, ajustes);
    qint32 abierto = store.Abrir(rutaRecordada, 0);
    QString motivoApartado;
    // Only a file that cannot be read or deciphered is put aside. A missing one is simply written
    // new, and any other result ends in fallo() with the file left in place.
    if (abierto == data::XelCIA4::NoLegible || abierto == data::XelCIA4::NoDescifrable) {
        // The fields are written into a new file; the unreadable one stays
        // beside it, renamed (also a FIFO or a device: the rename opens
        // nothing).
        motivoApartado = store.lastError();
        store.Cerrar();
        const QString aparte = rutaApartada(rutaRecordada);
        // RENAME_NOREPLACE covers the gap after rutaApartada() looked: if the name has been taken
        // meanwhile, the rename fails instead of replacing that file.
        if (aparte.isEmpty()
            || ::renameat2(AT_FDCWD, QFile::encodeName(rutaRecordada).constData(), AT_FDCWD,
                           QFile::encodeName(aparte).constData(), RENAME_NOREPLACE)
                != 0) {
            guardado.mensaje = QStringLiteral("Error en GuardarConexion: ") + motivoApartado
                + QStringLiteral(". No se ha podido apartar para escribirlo de nuevo.");
            common::msgBox(guardado.mensaje, common::vbCritical);
            return guardado;
        }
        guardado.apartado = aparte;
        // The path is free after the rename, so this second opening normally gives NoExiste, which
        // the check below accepts.
        ConnectionFile::prepareStore(store, ajustes);
        abierto = store.Abrir(rutaRecordada, 0);
    }
    if (abierto != data::XelCIA4::Abierto && abierto != data::XelCIA4::NoExiste)
        return fallo();

    using Clave = std::pair<QStringView, QString>;
    // The name goes under two keys, its own and that of the last connection, and an empty Puerto
    // is stored as "1".
    const std::array antes {
        Clave { ConnectionFile::KeyNombre, campos.NombreConexion },
        Clave { ConnectionFile::KeyNombreUltimaConexion, campos.NombreConexion },
        Clave { ConnectionFile::KeyServidorVennickNet, campos.HostVennicknet },
        Clave { ConnectionFile::KeyPuerto, campos.puertoServidor },
        Clave { ConnectionFile::KeyPuesto, campos.Puerto.isEmpty() ? QStringLiteral("1") : campos.Puerto },
        Clave { ConnectionFile::KeyUid, campos.uid },
    };
    for (const Clave &clave : antes) {
        if (!store.Escribir(clave.first.toString(), clave.second))
            return fallo();
    }

    // A password of blanks only counts as empty. The marker goes into the caller's campos too,
    // which is why contrasenaCuentas() is needed below.
    if (common::Trim(campos.pwd).isEmpty())
        campos.pwd = ConnectionFile::EmptyPassword.toString();

    // The array copies its texts when it is built, so it has to come after the password was
    // replaced; merged into the first array, it would store the blank one.
    const std::array despues {
        Clave { ConnectionFile::KeyPwd, campos.pwd },
        Clave { ConnectionFile::KeyServidor, campos.Host },
        Clave { ConnectionFile::KeyIde, campos.IDE },
        Clave { ConnectionFile::KeyPostgresPath, campos.PostgresPath },
        Clave { ConnectionFile::KeyCluster, campos.cluster },
        Clave { ConnectionFile::KeyCatalogo, campos.catalogo },
        Clave { ConnectionFile::KeySgbd, campos.Check1 ? QStringLiteral("mysql") : QString() },
        Clave { ConnectionFile::KeySistema, campos.sistema ? QStringLiteral("Y") : QStringLiteral("N") },
    };
    for (const Clave &clave : despues) {
        if (!store.Escribir(clave.first.toString(), clave.second))
            return fallo();
    }

    // Reached only when every key was written, so a failed save leaves the last user and password
    // in module2 unchanged.
    module2.UsuarioUltimaConexion = campos.uid;
    module2.PasswordUltimaConexion = campos.contrasenaCuentas();
    // Read back from the store, not taken from campos, and therefore before Cerrar().
    guardado.sistema = store.Leer(ConnectionFile::KeySistema.toString()) == u"Y";
    guardado.guardada = true;
    store.Cerrar();
    if (!guardado.apartado.isEmpty()) {
        QString motivo = motivoApartado;
        // The message adds its own full stop, so those at the end of the reason are cut:
        // "motivo.." becomes "motivo".
        while (motivo.endsWith(u'.'))
            motivo.chop(1);
        common::msgBox(motivo + QStringLiteral(". La conexión se ha guardado en un fichero nuevo, «")
                           + QDir::toNativeSeparators(rutaRecordada)
                           + QStringLiteral("», y el anterior se conserva como «")
                           + QDir::toNativeSeparators(guardado.apartado) + QStringLiteral("»."),
                       common::vbInformation);
    }
    return guardado;
}

QString programaDeConexion(data::XelCIA4 &store, const common::InstallationSettings &ajustes,
                           const QString &ruta)
{
    ConnectionFile::prepareStore(store, ajustes);
    QString programa;
    // The result is empty both when the file does not open and when its catalogue belongs to no
    // known program; callers cannot tell the two apart.
    if (store.Abrir(ruta, 2) == data::XelCIA4::Abierto)
        programa = ConnectionFile::programOfDatabase(ConnectionFile(store).catalogue());
    store.Cerrar();
    return programa;
}

// Gives the reason for the user, or an empty text when nothing speaks against connecting. The
// order matters: an unreadable file comes first, then another program's database, then an
// installation limited to its local one, so only the first obstacle is told.
QString motivoNoConectar(data::XelCIA4 &store, const common::InstallationSettings &ajustes, const QString &ruta,
                         const QString &ejecutable, const QString &aplicacion)
{
    ConnectionFile::prepareStore(store, ajustes);
    // An empty path is never opened; it counts as unreadable.
    const bool leida = !ruta.isEmpty() && store.Abrir(ruta, 2) == data::XelCIA4::Abierto;
    const ConnectionFile conexion(store);
    // Name and catalogue are copied out before the store closes, since the messages further down
    // still need them.
    const QString nombre = leida ? leer(conexion, ConnectionFile::KeyNombre) : QString();
    const QString catalogo = leida ? conexion.catalogue() : QString();
    store.Cerrar();
    if (!leida)
        return QStringLiteral("No se puede leer la conexión guardada «") + ruta
            + QStringLiteral("»: guárdela de nuevo antes de conectarse.");
    // A served program that is none of the suite's is left to its start.
    const QString propio = ejecutable.trimmed().toLower();
    const QString otro = ConnectionFile::programOfDatabase(catalogo);
    // Refuses only when both sides are known and differ. An executable or a catalogue that
    // programOfDatabase() does not recognise passes on to the next check.
    if (!ConnectionFile::programOfDatabase(propio).isEmpty() && !otro.isEmpty() && otro != propio)
        return QStringLiteral("La conexión «") + nombre + QStringLiteral("» trabaja con la base de datos de ")
            + ConnectionFile::programDisplayName(otro) + QStringLiteral(" («") + catalogo
            + QStringLiteral("»), que ") + aplicacion
            + QStringLiteral(" no puede usar. Elija una conexión de ") + aplicacion
            + QStringLiteral(" o cree una nueva.");
    if (!ajustes.connectionMode())
        return QStringLiteral("Esta instalación de ") + aplicacion
            + QStringLiteral(" trabaja solo con su base de datos local: no usaría el servidor de la conexión «")
            + nombre
            + QStringLiteral("». Para trabajar con un servidor, el administrador debe permitirlo poniendo "
                             "modoconexion=1 en la sección [instalacion] de instalacion.ini.");
    return QString();
}

QString servidorInternet(const common::InstallationSettings &ajustes)
{
    return ajustes.value(u"conexiones", u"servidorinternet").trimmed();
}

bool ResetInternet(CamposConexion &campos, const QString &servidor, const QString &contrasena)
{
    const QString clave = common::Trim(contrasena);
    // Both values are checked before the first assignment, so a refusal leaves campos untouched.
    if (servidor.trimmed().isEmpty() || clave.isEmpty())
        return false;
    campos.pwd = clave;
    // The user stays as it was and is copied into IDE; port and catalogue are not changed either.
    campos.IDE = campos.uid;
    campos.NombreConexion = NombreConexionInternet.toString();
    campos.Host = servidor.trimmed();
    // The fields are assigned directly because editar() would clear sistema on a change of
    // password or server.
    campos.sistema = true;
    return true;
}

ResultadoResetInternet ResetInternet(CamposConexion &campos, const common::InstallationSettings &ajustes)
{
    if (common::msgBox(PreguntaResetInternet.toString(), common::vbYesNo + common::vbQuestion)
        != common::vbYes)
        return ResultadoResetInternet::NoConfirmado;
    const QString servidor = servidorInternet(ajustes);
    // Looked up before the password is asked for, so that nobody types one for a reset that cannot
    // happen.
    if (servidor.isEmpty()) {
        common::msgBox(SinServidorInternet.toString(), common::vbInformation);
        return ResultadoResetInternet::SinServidor;
    }
    common::InputRequest peticion;
    peticion.prompt = PideContrasenaInternet.toString();
    peticion.masked = true;
    const QString contrasena = common::messages()->inputBox(peticion);
    // The server is known not to be empty here, so a refusal can only come from a blank password.
    return ResetInternet(campos, servidor, contrasena) ? ResultadoResetInternet::Restablecido
                                                       : ResultadoResetInternet::SinContrasena;
}

} // namespace tessaly
