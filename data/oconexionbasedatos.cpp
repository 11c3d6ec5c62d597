/*
 * Turns a connection file into the settings of a database connection and passes orders about the
 * local server on to a ServidorLocal. AbrirConexion prepares the store, makes sure the file
 * exists, reads its keys into the fields and, for PostgreSQL on this computer, asks for the server
 * to be started. The fields are the reference: sincronizarServidor copies them into the server
 * object before an order is forwarded. Copiar hands the settings to another object, which keeps
 * its own id and, with it, its own Qt connection names.
 */
#include "data/oconexionbasedatos.h"

#include "data/oconexionbasedatos_p.h"

#include "common/errortrap.h"
#include "common/installationsettings.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/procesos.h"
#include "common/programcontext.h"
#include "data/connectionfile.h"
#include "data/oconexionbasedatos_p.h"
#include "data/servidorlocal.h"
#include "data/tiempoconsulta.h"
#include "data/xelcia4.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>

#include <atomic>
#include <optional>

namespace data {

namespace {

// Held inside the function so that it is initialised at first use, whatever the order of static
// objects elsewhere; atomic so that objects created on different threads get different ids.
std::atomic<quint64> &contadorObjetos()
{
    static std::atomic<quint64> contador { 0 };
    return contador;
}

// One search shared by all the objects of the process, empty until setBusquedaGateway installs
// one.
OConexionBasedatos::BusquedaGateway &busquedaGateway()
{
    static OConexionBasedatos::BusquedaGateway busqueda;
    return busqueda;
}

// A key as read; empty text when the file does not hold it.
QString leerTexto(const ConnectionFile &fichero, QStringView clave)
{
    return fichero.contains(clave) ? fichero.value(clave) : QString();
}

QString nombreEjecutable()
{
    // Qt can give the path of the executable only once an application object exists; before that
    // the context's program name serves.
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return common::ProgramContext::current().programName();
}

} // namespace

// The counter is raised before it is read, so the first object has id 1. The server object is a
// child of this one and is deleted with it.
OConexionBasedatos::OConexionBasedatos(QObject *parent)
    : QObject(parent)
    , m_id(++contadorObjetos())
    , m_servidor(new ServidorLocal(this))
{
    // Eventos is read when the signal arrives, so switching it takes effect without connecting
    // again.
    connect(m_servidor, &ServidorLocal::IniciandoServidor, this, [this] {
        if (Eventos)
            Q_EMIT IniciandoServidor();
    });
    // The state is recorded before the signal goes out and even with Eventos off, so a slot that
    // asks for it finds the new value.
    connect(m_servidor, &ServidorLocal::IniciadoServidor, this, [this](bool correcto) {
        // The end of a start tells whether the server runs: status 7 or 2.
        setEstadoServidor(correcto ? qint32(EstadoConectado) : qint32(EstadoServidorParado));
        if (Eventos) {
            bool valor = correcto;
            Q_EMIT IniciadoServidor(valor);
        }
    });
}

// Closes and removes the Qt connections that carry this object's prefix. The hyphen after the id
// matters: the prefix of object 1, "oconexionbasedatos-1-", does not match a connection of object
// 12.
OConexionBasedatos::~OConexionBasedatos()
{
    const QString prefijo = nombreConexion(QString());
    const QStringList nombres = QSqlDatabase::connectionNames();
    for (const QString &nombre : nombres) {
        if (!nombre.startsWith(prefijo))
            continue;
        {
            // The handle lives in its own block because removeDatabase() requires that none is
            // left in use. The false argument keeps a closed connection from being opened just to
            // be closed.
            QSqlDatabase db = QSqlDatabase::database(nombre, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(nombre);
    }
}

MotorConexion OConexionBasedatos::motor() const
{
    // Desktop mode is decided first; the MySQL field counts only outside it.
    if (m_access)
        return MotorConexion::Escritorio;
    return MySQL ? MotorConexion::MySQL : MotorConexion::PostgreSQL;
}

// Changes the caller's variable too: on a client IncrementoCliente is added, and the sum is both
// stored and handed back. Passing that same variable again would add it twice.
void OConexionBasedatos::setEstadoServidor(qint32 &codigo)
{
    if (!SoyServidor)
        codigo += IncrementoCliente;
    m_estado = codigo;
}

void OConexionBasedatos::setEstadoServidor(qint32 &&codigo)
{
    // Inside the function codigo is a named variable, so this reaches the overload above and does
    // not call itself.
    setEstadoServidor(codigo);
}

common::OMiPrograma &OConexionBasedatos::programa() const
{
    // A program set on this object goes before that of the current context.
    return m_programa ? *m_programa : common::ProgramContext::current().programa();
}

OConexionBasedatos::BusquedaGateway OConexionBasedatos::setBusquedaGateway(BusquedaGateway busqueda)
{
    // The former search is returned so that the caller can put it back later; the change reaches
    // every object at once.
    BusquedaGateway anterior = std::move(busquedaGateway());
    busquedaGateway() = std::move(busqueda);
    return anterior;
}

// Copies setting by setting. The target keeps its id, its server object, its state code, its
// program and its Eventos switch. A new setting reaches copies only when it gets a line here.
void OConexionBasedatos::Copiar(OConexionBasedatos &Destino) const
{
    if (&Destino == this)
        return;
    Destino.ficheroConexion = ficheroConexion;
    Destino.ErrorString = ErrorString;
    Destino.FireWallActivo = FireWallActivo;
    Destino.BaseDatos_NombreBaseDatos = BaseDatos_NombreBaseDatos;
    Destino.MDB_NombreBaseDatos = MDB_NombreBaseDatos;
    Destino.MDB_Localpath = MDB_Localpath;
    Destino.BaseDatos_Usuario = BaseDatos_Usuario;
    Destino.BaseDatos_PassWord = BaseDatos_PassWord;
    Destino.BaseDatos_Servidor = BaseDatos_Servidor;
    Destino.BaseDatos_Puerto = BaseDatos_Puerto;
    Destino.BaseDatos_ClusterDatos = BaseDatos_ClusterDatos;
    Destino.BaseDatos_PathServidor = BaseDatos_PathServidor;
    Destino.Basedatos_Subdirectorio = Basedatos_Subdirectorio;
    Destino.Empresa_IDE = Empresa_IDE;
    Destino.NombreServicio = NombreServicio;
    Destino.SoyServidor = SoyServidor;
    Destino.ServidorBaseDatos_CuentaUsuarioWindows = ServidorBaseDatos_CuentaUsuarioWindows;
    Destino.ServidorBaseDatos_ContraseñaUsuarioWindows = ServidorBaseDatos_ContraseñaUsuarioWindows;
    Destino.ServidorBaseDatos_NombreProceso = ServidorBaseDatos_NombreProceso;
    Destino.ServidorBaseDatos_Iniciadoint = ServidorBaseDatos_Iniciadoint;
    Destino.setAccess(m_access);
    Destino.MySQL = MySQL;
    Destino.vennickgateway = vennickgateway;
    Destino.TiempoEsperaConsulta = TiempoEsperaConsulta;
}

// Creates the target when the pointer is empty; an existing object is overwritten in place, so
// other pointers to it stay valid.
void OConexionBasedatos::Copiar(std::unique_ptr<OConexionBasedatos> &Destino) const
{
    if (!Destino)
        Destino = std::make_unique<OConexionBasedatos>();
    Copiar(*Destino);
}

// Takes the paths from programa() at each call, so it has to run before the store opens or creates
// a file.
void OConexionBasedatos::prepararAlmacen(XelCIA4 &XelCIA1) const
{
    const common::OMiPrograma &p = programa();
    ConnectionFile::prepareStore(XelCIA1, common::InstallationSettings(p.LocalPath, p.VennickData_Path));
}

bool OConexionBasedatos::asegurarFicheroConexion(const QString &fichero, XelCIA4 &XelCIA1) const
{
    if (fichero.isEmpty())
        return false;
    // The running program's template names its own database.
    const ConnectionFile::Creation creado = ConnectionFile::createFromTemplate(
        XelCIA1,
        ConnectionFile::templatePath(programa().LocalPath, common::ProgramContext::current().programName()),
        fichero);
    // Any outcome but Failed is good enough: the caller needs the file to be there, not to know
    // whether it was just made.
    return creado != ConnectionFile::Creation::Failed;
}

// An empty fichero is filled in with ficheroConexion, and the caller sees the change. Fields are
// assigned as the keys are read, so after a false return some may already hold the new file's
// values. True means that the settings were read.
bool OConexionBasedatos::AbrirConexion(QString &fichero, XelCIA4 &XelCIA1, const QString &BaseDatosInicial)
{
    if (fichero.isEmpty())
        fichero = ficheroConexion;
    prepararAlmacen(XelCIA1);
    if (!asegurarFicheroConexion(fichero, XelCIA1))
        return false;
    if (XelCIA1.Abrir(fichero, 0) != XelCIA4::Abierto) {
        XelCIA1.Cerrar();
        return false;
    }
    // Set once the file has opened, so a failed opening leaves the former path for
    // Guardarvariable.
    ficheroConexion = fichero;
    ConnectionFile conexion(XelCIA1);

    BaseDatos_Usuario = leerTexto(conexion, ConnectionFile::KeyUid);
    // In desktop mode the password already held by the object stays.
    if (!m_access)
        BaseDatos_PassWord = conexion.password();

    // With the gateway on, the address comes from the installed search and the file's server is
    // ignored; without a search it stays empty and ends in the message further down.
    if (vennickgateway) {
        const BusquedaGateway &busqueda = busquedaGateway();
        BaseDatos_Servidor = busqueda ? busqueda(*this) : QString();
    } else {
        BaseDatos_Servidor = conexion.server();
    }
    // During a program's start-up nothing goes on without the server: the
    // splash goes before the message, and the program ends after it.
    const auto rechazar = [&](const QString &texto) {
        // Closed before the message, so the store does not hold the file while the box waits for
        // the user.
        XelCIA1.Cerrar();
        const CierreSplash &cierre = cierreSplash();
        if (cierre)
            cierre();
        common::msgBox(texto, common::vbExclamation);
        // An installed splash handler is the sign of a start-up. With none, only this opening is
        // refused and the program goes on.
        if (cierre)
            programa().KillPrograma();
        return false;
    };
    // A server made up of blanks counts as missing.
    if (!vennickgateway && BaseDatos_Servidor.trimmed().isEmpty())
        return rechazar(
            QStringLiteral("El fichero de conexión «") + fichero
            + QStringLiteral("» no indica el servidor de la base de datos. Ábralo con el gestor de "
                             "conexiones, escriba el servidor y guárdelo."));
    // The file's own catalogue is tested even when BaseDatosInicial names another database, which
    // takes its place only later.
    const QString catalogoFichero = conexion.catalogue();
    if (ConnectionFile::isSystemDatabase(catalogoFichero))
        return rechazar(
            QStringLiteral("El fichero de conexión «") + fichero
            + QStringLiteral("» nombra la base de datos «") + catalogoFichero
            + QStringLiteral("», que es del propio servidor: el programa no puede trabajar en ella. "
                             "Ábralo con el gestor de conexiones y escriba la base de datos del "
                             "programa."));
    // Only the gateway can arrive here without an address, since an empty server in the file was
    // rejected above. This case ends the program whether or not a splash handler is installed.
    if (BaseDatos_Servidor.isEmpty()) {
        XelCIA1.Cerrar();
        if (const CierreSplash &cierre = cierreSplash())
            cierre();
        common::msgBox(
            QStringLiteral("No se ha obtenido una dirección de internet válida para Vennick GateWay, el "
                           "programa se cerrará. Compruebe que permite el acceso a internet a ")
                + nombreEjecutable()
                + QStringLiteral(", que ningún cortafuegos lo bloquea y que dispone de conexión a Internet "
                                 "en este equipo y en el equipo al que quiere conectarse"),
            common::vbExclamation);
        programa().KillPrograma();
        return false;
    }

    BaseDatos_ClusterDatos = leerTexto(conexion, ConnectionFile::KeyCluster);
    BaseDatos_PathServidor = leerTexto(conexion, ConnectionFile::KeyPostgresPath);
    // Opening also writes to the file: a failure here or at the gateway switch below ends it with
    // false and without a message from this function.
    if (!conexion.appendGatewayLineIfMissing(vennickgateway)) {
        XelCIA1.Cerrar();
        return false;
    }
    // Settled before NombreProceso() and the start at the end, as both pass it on to the server
    // object.
    SoyServidor = ConnectionFile::isThisComputer(BaseDatos_Servidor, common::ApisdeRED::NombreOrdenador());
    Empresa_IDE = leerTexto(conexion, ConnectionFile::KeyServidor);
    BaseDatos_Puerto = conexion.port();
    VennickNet_Host = leerTexto(conexion, ConnectionFile::KeyServidorVennickNet);
    VennickNet_Puesto = conexion.station();
    if (!conexion.setValue(ConnectionFile::KeyVennickGateway,
                           vennickgateway ? QStringLiteral("1") : QStringLiteral("0"))) {
        XelCIA1.Cerrar();
        return false;
    }
    // The caller's database goes before the file's: " Ventas " becomes "ventas", while a text of
    // blanks counts as none and leaves the file's catalogue.
    const QString inicial = BaseDatosInicial.trimmed().toLower();
    BaseDatos_NombreBaseDatos = inicial.isEmpty() ? conexion.catalogue() : inicial;
    MySQL = conexion.isMySql();
    const QString textoConsulta = leerTexto(conexion, ClaveTiempoConsulta);
    const std::optional<int> consulta = tiempoConsultaAdmitido(textoConsulta);
    // A value that is not admitted does not stop the opening: the default applies and the user is
    // told, with at most 40 characters of the text found.
    TiempoEsperaConsulta = consulta.value_or(TiempoConsultaPorDefecto);
    if (!consulta)
        common::msgBox(QStringLiteral("El fichero de conexión «") + fichero + QStringLiteral("» tiene en la clave «")
                           + ClaveTiempoConsulta.toString() + QStringLiteral("» el valor «") + textoConsulta.left(40)
                           + QStringLiteral("», que no es un número de segundos de 1 a %1: se esperan %2 segundos.")
                                 .arg(TiempoConsultaMaximo)
                                 .arg(TiempoConsultaPorDefecto),
                       common::vbExclamation);
    // Comes after the engine, path and cluster fields, because NombreProceso() copies them into
    // the server object before asking it.
    ServidorBaseDatos_NombreProceso = NombreProceso();
    XelCIA1.Cerrar();

    // Done last, with the file closed. The result of the start is not passed on, so the caller
    // cannot take true as proof of a running server.
    if (motor() == MotorConexion::PostgreSQL && SoyServidor)
        ServidorBaseDatos_Iniciar(0);
    return true;
}

// For a path given as a temporary: a name filled in here is lost to the caller, though
// ficheroConexion keeps it once the file opens.
bool OConexionBasedatos::AbrirConexion(QString &&fichero, XelCIA4 &XelCIA1, const QString &BaseDatosInicial)
{
    return AbrirConexion(fichero, XelCIA1, BaseDatosInicial);
}

// Writes one key to the file of ficheroConexion. A field that mirrors the key is not touched and
// keeps its value until AbrirConexion reads the file again.
bool OConexionBasedatos::Guardarvariable(const QString &variable, const QString &valor, XelCIA4 &XelCIA1)
{
    // One exit for the failures: the store is closed first and the message shown afterwards.
    const auto fallo = [&XelCIA1](const QString &texto) {
        XelCIA1.Cerrar();
        common::showErrorWithPrefix(u"Error en GuardarVariable: ", texto);
        return false;
    };
    prepararAlmacen(XelCIA1);
    if (!asegurarFicheroConexion(ficheroConexion, XelCIA1))
        return fallo(QStringLiteral("No se puede crear el fichero de conexión %1").arg(ficheroConexion));
    if (XelCIA1.Abrir(ficheroConexion, 0) != XelCIA4::Abierto)
        return fallo(XelCIA1.lastError());
    const bool escrito = XelCIA1.Escribir(variable, valor);
    if (!escrito)
        return fallo(XelCIA1.lastError());
    XelCIA1.Cerrar();
    return true;
}

// When the file cannot be created or opened the answer is true, so the warning is shown rather
// than lost. An empty fichero is filled in as in AbrirConexion.
bool OConexionBasedatos::MostrarAvisoFireWall(XelCIA4 &XelCIA1, QString &fichero)
{
    if (fichero.isEmpty())
        fichero = ficheroConexion;
    prepararAlmacen(XelCIA1);
    XelCIA1.setNumberOption(0);
    if (!asegurarFicheroConexion(fichero, XelCIA1))
        return true;
    if (XelCIA1.Abrir(fichero, 0) != XelCIA4::Abierto)
        return true;
    ficheroConexion = fichero;
    return ConnectionFile(XelCIA1).isSwitchOn(ConnectionFile::KeyMostrarFirewall);
}

bool OConexionBasedatos::MostrarAvisoFireWall(XelCIA4 &XelCIA1, QString &&fichero)
{
    return MostrarAvisoFireWall(XelCIA1, fichero);
}

// The server object holds copies, so a field changed later reaches it only through another call.
// Desktop mode is not passed on: the engine given depends on MySQL alone.
void OConexionBasedatos::sincronizarServidor()
{
    m_servidor->setMotor(MySQL ? ServidorLocal::Motor::MySQL : ServidorLocal::Motor::PostgreSQL);
    m_servidor->setPathServidor(BaseDatos_PathServidor);
    m_servidor->setClusterDatos(BaseDatos_ClusterDatos);
    m_servidor->setSoyServidor(SoyServidor);
    m_servidor->setEventos(Eventos);
    m_servidor->ServidorBaseDatos_CuentaUsuarioWindows = ServidorBaseDatos_CuentaUsuarioWindows;
    m_servidor->ServidorBaseDatos_ContraseñaUsuarioWindows = ServidorBaseDatos_ContraseñaUsuarioWindows;
}

// A reference kept by the caller does not follow later changes of the fields; asking again brings
// it up to date.
ServidorLocal &OConexionBasedatos::servidorLocal()
{
    sincronizarServidor();
    return *m_servidor;
}

QString OConexionBasedatos::NombreProceso()
{
    sincronizarServidor();
    return m_servidor->NombreProceso();
}

// Desktop mode answers true without consulting the server object. Each call also records the
// state, so asking changes what the object reports.
bool OConexionBasedatos::ServidorBaseDatos_Iniciado()
{
    bool corre = true;
    if (!m_access) {
        sincronizarServidor();
        corre = m_servidor->ServidorBaseDatos_Iniciado();
    }
    // The conversions make temporaries, which go to the overload for them; the client increment
    // then changes a passing value.
    setEstadoServidor(corre ? qint32(EstadoConectado) : qint32(EstadoServidorParado));
    return corre;
}

bool OConexionBasedatos::ServidorBaseDatos_Iniciar(int ver)
{
    // Desktop mode has no server to start.
    if (m_access)
        return false;
    // MySQL takes its own path, to which ver is not handed.
    if (MySQL)
        return VerServidorMySQL();
    sincronizarServidor();
    return m_servidor->ServidorBaseDatos_Iniciar(ver != 0);
}

bool OConexionBasedatos::ServidorBaseDatos_Apagar()
{
    sincronizarServidor();
    return m_servidor->ServidorBaseDatos_Apagar();
}

bool OConexionBasedatos::MostrarVentanaServidor()
{
    sincronizarServidor();
    return m_servidor->MostrarVentanaServidor();
}

bool OConexionBasedatos::OcultarVentanaServidor()
{
    sincronizarServidor();
    return m_servidor->OcultarVentanaServidor();
}

// The role tells apart the connections of one object: id 3 with "datos" gives
// "oconexionbasedatos-3-datos". An empty role gives the bare prefix the destructor searches by.
QString OConexionBasedatos::nombreConexion(const QString &papel) const
{
    return QStringLiteral("oconexionbasedatos-%1-").arg(m_id) + papel;
}

// Puts the report and help objects in desktop mode on the same data folder. The context receives
// their addresses, not copies, so both must outlive its use of them.
void prepararBasesDatosLocales(common::ProgramContext &contexto, OConexionBasedatos &informes,
                               OConexionBasedatos &ayuda)
{
    const QString carpeta = common::ProgramContext::LocalDataFolder.toString();
    informes.setPrograma(&contexto.programa());
    informes.setAccess(true);
    informes.BaseDatos_NombreBaseDatos = common::ProgramContext::ReportDatabaseName.toString();
    informes.Basedatos_Subdirectorio = carpeta;
    ayuda.setPrograma(&contexto.programa());
    ayuda.setAccess(true);
    ayuda.BaseDatos_NombreBaseDatos = common::ProgramContext::HelpDatabaseName.toString();
    ayuda.Basedatos_Subdirectorio = carpeta;
    contexto.baseDatosInformes = &informes;
    contexto.baseDatosAyuda = &ayuda;
}

} // namespace data
