#pragma once

#include "data/tiempoconsulta.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;

namespace common {
class OMiPrograma;
class ProgramContext;
} // namespace common

namespace data {

class Recordset;
class RecordsetModel;
class ServidorLocal;
class SqlDialect;
class XelCIA4;

// The engine of a database object: desktop mode (a local SQLite file) first,
// else MySQL (MariaDB), else PostgreSQL.
enum class MotorConexion { Escritorio, MySQL, PostgreSQL };

// What a failed open or query of a connection means, read in one place: by
// the native error number on MySQL, by SQLSTATE for PostgreSQL queries, and
// by libpq's message for a failed PostgreSQL open (which carries no SQLSTATE).
enum class FalloConexion {
    Inaccesible, // refused, unreachable, timed out: read as a firewall block
    ReglasHost, // refused by the server's host rules (pg_hba.conf)
    BaseDatosInexistente, // the server says the database does not exist
    ServidorArrancando, // the server is still starting up
    Otro, // wrong password and every other failure
};

FalloConexion clasificarFalloConexion(MotorConexion motor, const QSqlError &error);
// What the user reads of a failed open: one Spanish sentence for its class,
// or the error's own text when no driver gave it (one of ours). The
// driver's text goes to the log.
QString textoFalloConexion(MotorConexion motor, const QSqlError &error);

// The database object: one instance describes one database (a local SQLite
// file in desktop mode, or a database on a MySQL or PostgreSQL server), holds
// its connection settings, loaded from a connection file, hands out its
// connections, keeps its status code and makes record keys and SQL literals.
// The local PostgreSQL server of this computer is controlled through the
// ServidorLocal it owns.
//
// Connections are QSqlDatabase connections with names of this object, set up
// through the setters (a password is never put into any text); they are
// removed when the object goes. SQLite files are opened as existing files
// only: no open creates a file.
//
// The events go out as signals, and only while Eventos is true. Everything
// runs on the user-interface thread.
class OConexionBasedatos : public QObject
{
    Q_OBJECT

public:
    // Status codes (EstadoServidor). Stored as given on the server computer
    // and raised by 8 on a client, so a stored 15 is a working connection on
    // a client and another failure on the server.
    enum CodigoEstadoServidor : qint32 {
        EstadoLecturaFallida = 1, // reading the shared connection: server unreachable
        EstadoServidorParado = 2, // the server process does not run
        EstadoConectado = 7, // connected, or the server process runs
        EstadoBloqueado = 8, // open refused or unreachable (firewall)
        EstadoSinBaseDatos = 13, // the database does not exist
        EstadoReglasHost = 14, // refused by the server's host rules
        EstadoOtroFallo = 15, // any other failure
        IncrementoCliente = 8,
    };

    // The shared connection is closed and reopened by a read that comes more
    // than this many whole seconds after the previous read.
    static constexpr qint64 SegundosInactividad = 300;
    // A server that answers "starting up" is retried this often, 2500 ms
    // apart, before the failure is classified like any other.
    static constexpr int ReintentosArranque = 8;
    static constexpr int PausaReintentoMs = 2500;
    // Connection time-out of the first connect and of the reads of
    // ConexionPersistente, in seconds: the reconnect's, so that a server away
    // costs no longer the first time.
    static constexpr int TiempoEsperaPorDefecto = 3;
    // A server that did not answer is marked away: until it answers again
    // (a thread of the process keeps trying it), the opens of its
    // connections fail within 50 ms as a lost connection. This connect
    // time-out, in seconds, bounds those tries and the reopen of a dropped
    // link.
    static constexpr int TiempoEsperaReintento = 3;
    // Statement time-out of every connection, in seconds, unless the
    // connection file's key "tiempoconsulta" gives another (tiempoconsulta.h).
    static constexpr int TiempoConsultaPorDefecto = data::TiempoConsultaPorDefecto;
    static constexpr QStringView ClaveTiempoConsulta = data::ClaveTiempoConsulta;

    // Record keys come from the one-row table ContadorClaves of each
    // database, advanced atomically on the server. They start above the
    // floor, the largest key that the installation data may carry (the
    // earlier keys were 32-bit).
    static constexpr QStringView ContadorClaves = u"contadorclaves";
    static constexpr qint64 SueloClavesInstalacion = 2147483647;
    static qint64 sueloClaves();
    static void setSueloClaves(qint64 suelo);

    // The schema scripts that SQLScript reads for an empty name: below the
    // installation folder, "datoslocales/BBDD/" and one file per engine.
    static constexpr QStringView CarpetaEsquemas = u"datoslocales/BBDD";
    static constexpr QStringView EsquemaSQLite = u"esquema_sqlite.sql";
    static constexpr QStringView EsquemaPostgreSQL = u"esquema_postgresql.sql";
    static constexpr QStringView EsquemaMySQL = u"esquema_mysql.sql";

    // Value of the client-computer settings' cluster key on a new object.
    static constexpr QStringView ClusterEquipoCliente = u" Equipo Cliente ";

    explicit OConexionBasedatos(QObject *parent = nullptr);
    ~OConexionBasedatos() override;
    OConexionBasedatos(const OConexionBasedatos &) = delete;
    OConexionBasedatos &operator=(const OConexionBasedatos &) = delete;

    // --- Public variables, in the order of the class ---------------------

    // The server engine is MySQL (key "sgbd").
    bool MySQL = false;
    // The signals go out only while this is true.
    bool Eventos = true;
    // The wildcard of the prefix-match helper of the recordset layer: "%" on
    // every engine.
    QString ComodinAsterisco = QStringLiteral("%");
    // The value callers compare Boolean columns with; Empty until the owner
    // sets it (the programs set the Integer -1).
    QVariant ValorCierto;
    // The last read of the shared connection failed.
    bool error = false;
    // Kept by the reads of the shared connection; nothing reads it.
    qint32 ErrorNumber = 0;
    // Full path of the connection file in use.
    QString ficheroConexion;
    // Text of the last connection failure; empty after a success. It never
    // holds the password.
    QString ErrorString;
    // The last connection failure was a refused or unreachable server.
    bool FireWallActivo = false;
    // Database name on the server, or the SQLite file's name (its full path
    // when Basedatos_Subdirectorio holds "PATH ABSOLUTO").
    QString BaseDatos_NombreBaseDatos;
    // File name and folder of a second local database (ConexionPersistenteMDB).
    QString MDB_NombreBaseDatos;
    QString MDB_Localpath;
    // Host of the network service and station number; kept only.
    QString VennickNet_Host;
    qint32 VennickNet_Puesto = 0;
    QString BaseDatos_Usuario;
    QString BaseDatos_PassWord;
    QString BaseDatos_Servidor;
    qint32 BaseDatos_Puerto = 0;
    // Cluster folder and installation folder of the local PostgreSQL server.
    QString BaseDatos_ClusterDatos = ClusterEquipoCliente.toString();
    QString BaseDatos_PathServidor;
    // Subfolder of the SQLite file below its base folder ("datos" when
    // empty), or a text holding "PATH ABSOLUTO" when the name is a full path.
    QString Basedatos_Subdirectorio;
    QString Empresa_IDE;
    QString NombreServicio;
    // This computer is the database server.
    bool SoyServidor = false;
    // No system account is switched: both stay empty.
    QString ServidorBaseDatos_CuentaUsuarioWindows;
    QString ServidorBaseDatos_ContraseñaUsuarioWindows;
    // The server's process name (NombreProceso).
    QString ServidorBaseDatos_NombreProceso;
    bool ServidorBaseDatos_Iniciadoint = false;
    // The server address comes from the directory lookup.
    bool vennickgateway = false;
    // Whole seconds of idleness that the last read of ConexionPersistente
    // found (on the program's monotonic clock); 0 before the first read.
    qint64 TiempoSinConexion = 0;
    // The SQLite files lie in the application's folder below the data root
    // instead of the installation folder.
    bool UAC = true;
    // How long one statement may take, in seconds: the server's statement
    // time-out on PostgreSQL, the read and write time-outs on MariaDB, the
    // busy time-out on SQLite, and the bounded wait of every statement on a
    // PostgreSQL connection (a server that stops answering). Read from the
    // connection file's "tiempoconsulta"; set before the connection is used.
    int TiempoEsperaConsulta = TiempoConsultaPorDefecto;

    // --- Properties ------------------------------------------------------

    bool Access() const { return m_access; }
    void setAccess(bool access) { m_access = access; }
    MotorConexion motor() const;
    // The dialect of the engine the settings name.
    const SqlDialect &dialecto() const;

    // The stored status code.
    qint32 EstadoServidor() const { return m_estado; }
    // Stores the code, plus 8 when SoyServidor is false, and gives the
    // stored value back in the argument.
    void setEstadoServidor(qint32 &codigo);
    void setEstadoServidor(qint32 &&codigo);

    // Whether the server process runs (always in desktop mode); writes
    // status 7 or 2.
    bool ServidorBaseDatos_Iniciado();

    // --- Settings and the connection file --------------------------------

    // Copies the connection settings into Destino (created when empty).
    // Eventos, the literals, the error state, the station settings, UAC, the
    // status code and the connections stay the destination's own.
    void Copiar(OConexionBasedatos &Destino) const;
    void Copiar(std::unique_ptr<OConexionBasedatos> &Destino) const;

    // Loads the settings from the connection file (ficheroConexion when the
    // argument is empty, and then given back in it); a missing file is first
    // made from the template. BaseDatosInicial, trimmed and in lower case,
    // replaces the file's "catalogo" when not empty. On the server computer
    // of a PostgreSQL connection the local server is started. True when the
    // file was read; false when the store failed (the settings read so far
    // stay).
    bool AbrirConexion(QString &fichero, XelCIA4 &XelCIA1, const QString &BaseDatosInicial);
    bool AbrirConexion(QString &&fichero, XelCIA4 &XelCIA1, const QString &BaseDatosInicial);
    // Writes one key into ficheroConexion; the store's answer.
    bool Guardarvariable(const QString &variable, const QString &valor, XelCIA4 &XelCIA1);
    // Opens the connection file (the argument, or ficheroConexion when it is
    // empty) and tells whether key "mostrarfirewall" asks for the firewall
    // notice. The file stays open. True on any failure.
    bool MostrarAvisoFireWall(XelCIA4 &XelCIA1, QString &fichero);
    bool MostrarAvisoFireWall(XelCIA4 &XelCIA1, QString &&fichero);
    // "dd/mm/yyyy" of field "fechaversion" of table "version"; "VERROR" on
    // any failure.
    QString VersionBaseDatos();
    // Always empty text.
    QString VersionMDAC() const { return QString(); }

    // The directory lookup of the server address (the gateway): the start-up
    // sets it; without one the address is empty text.
    using BusquedaGateway = std::function<QString(OConexionBasedatos &conexion)>;
    static BusquedaGateway setBusquedaGateway(BusquedaGateway busqueda);

    // --- Connections and literals -----------------------------------------

    // The name of a QSqlDatabase connection to BaseDatos (empty: the
    // object's own database, given back in the argument) on the object's
    // engine. fichero receives the SQLite file's full path in desktop mode
    // and empty text otherwise. Rules: the SQLite file lies in
    // <base>/<Basedatos_Subdirectorio or "datos">/<name>, the base being
    // LocalPath_UAC (UAC) or LocalPath; with "PATH ABSOLUTO" the name is the
    // path. On MySQL an empty name or "template1" connects to the server
    // only; on PostgreSQL an empty name connects to "template1". The
    // connection is not opened here; SQLite connections never create their
    // file. Empty text when the engine's driver is missing (after the
    // message).
    QString CadenaConexion(QString &BaseDatos, QString &fichero);
    QString CadenaConexion(QString &&BaseDatos = QString());
    // A MySQL connection to BaseDatos (empty: the object's own).
    QString CadenaConexionMySQL(QString &BaseDatos);
    // A connection to the SQLite file LocalPath/BaseDatos.
    QString CadenaConexionBasedatosMDB(const QString &BaseDatos, const QString &LocalPath);
    // The engine, host, port, database and user of the object's connection
    // (or the SQLite file), for messages; never the password.
    QString descripcionConexion(const QString &baseDatos = QString()) const;

    // SQL literals, where one is still built (values are bound everywhere
    // else): 'yyyy-mm-dd' and 'hh:mm:ss' on every engine; Null and Empty
    // give NULL; a value that is no date or time gives empty text.
    QString Fecha(const QVariant &fechaValor) const;
    QString hora(const QVariant &FechaHora) const;
    // The identifier quoted for the object's engine; empty text when it is
    // no valid identifier.
    QString Identificador(const QString &nombre) const;

    // A new connection to the object's database opens.
    bool EstaActivoServidorSQLServer();
    bool VerServidorMySQL() const { return false; }

    // --- Shared persistent connection ------------------------------------

    // The shared connection, open. A read after more than 300 s of idleness
    // closes and reopens it; one found closed, or with a real error pending,
    // is reopened. A failure gives an invalid QSqlDatabase and sets error,
    // ErrorString, FireWallActivo and the status (1 unreachable, 13 database
    // missing, else 15) and goes out as errorConexion. Desktop mode: the
    // SQLite file's connection (invalid when the file is missing), with no
    // idle reopen, no signal and no change of the error state.
    QSqlDatabase ConexionPersistente();
    // (Re)opens the shared connection with a connection time-out of TimeOut
    // seconds and classifies a failure into the status code.
    void ConexionPersistenteCrear(int TimeOut);
    // Desktop mode: the SQLite file that the last open of the shared
    // connection (ConexionPersistente, ConexionPersistenteCrear) refused as
    // damaged; empty once an open worked, or none was refused so.
    const QString &FicheroDanado() const { return m_ficheroDanado; }
    // The open of ConexionPersistenteCrear for a caller that must not wait
    // on its own thread (the connection manager's test), which ends in
    // aplicarPrueba too. pruebaConexion, on
    // the object's thread, copies the settings into a task that runs once on
    // any thread, on a connection of its own made and removed there;
    // aplicarPrueba, back on the object's thread, sets the status,
    // ErrorString and FireWallActivo and tells a failure as
    // ConexionPersistenteCrear does. The shared connection is left alone.
    struct Prueba
    {
        bool abierta = false;
        FalloConexion tipo = FalloConexion::Otro;
        QSqlError fallo;
        // How long the open took, in milliseconds.
        qint64 esperaMs = 0;
    };
    std::function<Prueba()> pruebaConexion(int TimeOut) const;
    void aplicarPrueba(const Prueba &prueba);
    // Closes the shared connection (and the record keys' own connection),
    // releasing the database; the next read reopens it.
    void ConexionPersistenteCerrar();
    // The connection to the second local database MDB_Localpath/MDB_NombreBaseDatos,
    // opened on first use; invalid after a failure (the next read tries again).
    QSqlDatabase ConexionPersistenteMDB();
    // The connection name behind ConexionPersistente.
    QString nombreConexionPersistente() const;

    // The splash closer that runs before a connection failure is shown; the
    // start-up sets it. Returns the one set before.
    using CierreSplash = std::function<void()>;
    static CierreSplash setCierreSplash(CierreSplash cierre);
    // Called with true before an attempt to reach a server that was away
    // and with false after it, so the program shows its please-wait window
    // meanwhile; the program sets it. Returns the one set before.
    using AvisoEspera = std::function<void(bool esperando)>;
    static AvisoEspera setAvisoEspera(AvisoEspera aviso);

    // --- Record keys, recordsets, files ------------------------------------

    // A new record key, unique in the database, also across computers and
    // restarts; never 0. 0 after a failure (with the message).
    qint64 DameKey();
    // The first of n consecutive new record keys (n >= 1), reserved in one
    // step: the counter moves on by n at once, so no other connection or
    // computer gets a key of the block. 0 after a failure (with the message).
    qint64 reservarClaves(qint64 n);
    // True when the recordset has no current row (closed, empty, before the
    // first or after the last row, or none at all).
    bool EsTablaVacia(const Recordset *recordset) const;
    bool EsTablaVacia(const Recordset &recordset) const { return EsTablaVacia(&recordset); }
    bool EsTablaVacia(const QSqlQuery &query) const;
    // The recordset helpers of the object; the work is the recordset layer's.
    bool update(Recordset *recordset, bool MostrarError) const;
    bool CopiarRegistro(Recordset *origen, Recordset *Destino) const;
    bool MoverSiguiente(Recordset *recordset, bool SoloPregunta) const;
    bool MoverAnterior(Recordset *recordset, bool SoloPregunta) const;
    bool MoverPrimero(Recordset *recordset) const;
    void CrearValueItems(RecordsetModel *grid, Recordset *recordset, const QString &NombreCampoID,
                         const QString &NombreCampoValor, const QVariant &NombreoNumeroColumna,
                         bool Resetear) const;
    void CrearValueItemsAñadir(RecordsetModel *grid, Recordset *recordset, const QString &NombreCampoID,
                               const QString &NombreCampoValor, const QString &NombreColumna,
                               const QVariant &ValorVisible, const QVariant &Valorreal) const;
    // The text of the script file; FicheroDDL empty: the schema script of the
    // object's engine (given back in the argument). Empty text on failure.
    QString SQLScript(QString &FicheroDDL) const;
    // Drops the server database (empty name: the object's own) in lower
    // case; always false, errors ignored. Does nothing in desktop mode.
    bool BorrarBasededatos(QString &NombreBaseDatos);
    // A connection to the database (empty: the object's own, given back)
    // opens; on SQLite the file must exist.
    bool ExisteBaseDatos(QString &BaseDatos);
    bool ExisteBaseDatos(QString &&BaseDatos = QString());
    // The part of the path behind its last "\" or "/".
    static QString NombreFicheroPath(const QString &path);
    // Copies the file (replacing an existing target only with
    // Sobreescribir) and then makes the target writable; true when the copy
    // was made or was not needed.
    bool CopiarFichero(const QString &origen, const QString &Destino, bool Sobreescribir);
    void MarcarFicheroComoLecturaEscritura(const QString &PathFichero);
    // The file or folder exists (wildcards in the last component); a
    // trailing separator is removed, also from the argument.
    bool Existefichero(QString &PathFichero);
    bool Existefichero(QString &&PathFichero);

    // --- The local database server ---------------------------------------

    // The server's process name: "mariadbd" for MySQL, else "postgres".
    QString NombreProceso();
    // Starts the local PostgreSQL server (ver 0: log viewer hidden).
    // MySQL, desktop mode or a client computer: false, no signal.
    bool ServidorBaseDatos_Iniciar(int ver);
    bool ServidorBaseDatos_Apagar();
    bool MostrarVentanaServidor();
    bool OcultarVentanaServidor();
    // The server control, with the object's settings; for the log viewer's
    // signals.
    ServidorLocal &servidorLocal();

    // The program object whose folders the connection rules use; the
    // current program context's unless set (nullptr: back to that).
    void setPrograma(common::OMiPrograma *programa) { m_programa = programa; }
    common::OMiPrograma &programa() const;

Q_SIGNALS:
    void errorConexion(QString &texto);
    void ConexionOK();
    void IniciandoServidor();
    void IniciadoServidor(bool &Correcto);

public:
    // The settings of one connection (defined for this class's own sources).
    struct Ajustes;

private:
    Ajustes ajustesPara(QString &BaseDatos, QString &fichero, int tiempoEspera) const;
    QString prepararConexion(const QString &nombre, const Ajustes &ajustes) const;
    QString nombreConexion(const QString &papel) const;
    bool abrirConexion(const QString &nombre, const Ajustes &ajustes, QSqlError *fallo,
                       bool explicita = false) const;
    bool confirmarBaseDatosInexistente(const QString &baseDatos) const;
    void informarFallo(const QSqlError &fallo);
    QString rutaFicheroSQLite(const QString &BaseDatos) const;
    void prepararAlmacen(XelCIA4 &XelCIA1) const;
    bool asegurarFicheroConexion(const QString &fichero, XelCIA4 &XelCIA1) const;
    void sincronizarServidor();
    std::optional<qint64> sacarClaves(QSqlDatabase &db, qint64 n, QSqlError *fallo) const;
    void crearContadorClaves(QSqlDatabase &db) const;
    QString mensajeFalloClaves(const QSqlDatabase &db, const QSqlError &fallo) const;

    bool m_access = false;
    QString m_ficheroDanado;
    qint32 m_estado = 0;
    quint64 m_id = 0;
    int m_tiempoEspera = TiempoEsperaPorDefecto;
    bool m_hayLectura = false;
    // errorConexion has told of the server away; again only after it was back.
    bool m_ausenciaAvisada = false;
    qint64 m_ultimaLecturaMs = 0;
    common::OMiPrograma *m_programa = nullptr;
    ServidorLocal *m_servidor = nullptr;
};

// The local databases that the start-up makes right after the program
// object: the report database "v2008.xel" and the help database "h2008",
// SQLite files in the "datoslocales" folder of the application. Sets them up
// and registers them in the context (which does not own them).
void prepararBasesDatosLocales(common::ProgramContext &contexto, OConexionBasedatos &informes,
                               OConexionBasedatos &ayuda);

} // namespace data
