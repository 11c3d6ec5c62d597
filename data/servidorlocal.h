#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace data {

// The folder of Debian's PostgreSQL programs that holds programa (pg_ctl,
// pg_dump, pg_restore): "pg_config --bindir", else the newest
// /usr/lib/postgresql/<version>/bin. Empty when neither holds it.
QString carpetaProgramasPostgres(const QString &programa);

// The database server of this computer, for the database object of a
// connection whose server is this computer: starts and stops the local
// PostgreSQL cluster with Debian's pg_ctl as the current user, tells whether
// the server runs, and stands the server's log file in for its console
// window. Nothing here switches to another OS account; a program that runs
// as root starts nothing. The status code of the database object is not
// written here: the object does that from ServidorBaseDatos_Iniciado.
class ServidorLocal : public QObject
{
    Q_OBJECT

public:
    enum class Motor { PostgreSQL, MySQL };

    // How the last start ended, for the service window and the logs.
    enum class ResultadoInicio {
        NingunIntento,
        Iniciado, // pg_ctl ran and the server was seen running
        YaIniciado, // the server was running already; nothing was started
        NoIniciado, // pg_ctl ran but the server was not seen running
        MotorMySQL, // a MySQL server is never started here
        NoEsServidor, // this computer is not the server
        EnCurso, // another start or stop was running
        EjecutaComoRoot, // the program runs as root (euid 0)
        SinCluster, // the cluster is not an existing folder given by its full path
        SinPgVersion, // the folder holds no PG_VERSION
        PropietarioAjeno, // the folder belongs to another account
        SinBinarios, // no pg_ctl found
        RutaNoAdmitida, // the cluster path holds a character pg_ctl cannot pass on safely
        CarpetaSocketNoValida, // the socket folder is too long for a Unix socket, holds "," or '"', or is not
                               // the user's own
        ProcesoNoCreado, // pg_ctl could not be run
    };
    Q_ENUM(ResultadoInicio)

    explicit ServidorLocal(QObject *parent = nullptr);
    ~ServidorLocal() override;

    // Settings, copied from the database object before each use.
    Motor motor() const { return m_motor; }
    void setMotor(Motor motor) { m_motor = motor; }
    // Installation folder of PostgreSQL (its programs in "<folder>/bin", or in
    // the folder itself). Empty or not usable: Debian's server programs.
    QString pathServidor() const { return m_pathServidor; }
    void setPathServidor(const QString &path);
    // The data folder (cluster) of the server.
    QString clusterDatos() const { return m_cluster; }
    void setClusterDatos(const QString &cluster) { m_cluster = cluster; }
    bool soyServidor() const { return m_soyServidor; }
    void setSoyServidor(bool soyServidor) { m_soyServidor = soyServidor; }
    // IniciandoServidor and IniciadoServidor go out only while this is true.
    bool eventos() const { return m_eventos; }
    void setEventos(bool eventos) { m_eventos = eventos; }

    // Kept for the settings copy only; no account is switched, so both stay
    // empty and nothing reads them.
    QString ServidorBaseDatos_CuentaUsuarioWindows;
    QString ServidorBaseDatos_ContraseñaUsuarioWindows;

    // Starts the server when this computer is the PostgreSQL server: runs
    // "pg_ctl start" on the cluster (waiting at most 15 s), then waits for the
    // server the bounded way older installations did (first look after 1 s,
    // then every 0.5 s up to 6 s; a server seen at the last look counts).
    // True when the server was seen running, or was running already (then
    // IniciadoServidor does not go out). MySQL or a client computer: false,
    // no event. A cluster that is not an existing folder holding PG_VERSION
    // and owned by the current user, or a program running as root: nothing
    // is started, false, and IniciadoServidor(false). With mostrarVentana
    // the log viewer is asked to show while the server starts and to hide
    // after the wait.
    bool ServidorBaseDatos_Iniciar(bool mostrarVentana);
    // Stops the server ("pg_ctl stop -m fast -w", at most 30 s). True when the
    // server is stopped or was not running. A running MySQL server is never
    // stopped here (false); as root nothing is stopped (false).
    bool ServidorBaseDatos_Apagar();
    bool ServidorBaseDatos_Parar() { return ServidorBaseDatos_Apagar(); }
    // Whether the server runs: "pg_ctl status" on the cluster for PostgreSQL
    // (false as root, where pg_ctl refuses to run), a process named exactly
    // NombreProceso() of any account for MySQL.
    bool ServidorBaseDatos_Iniciado() const;
    // The server's process name: "mariadbd" for MySQL, else "postgres".
    QString NombreProceso() const;

    // The log file stands in for the console window. Show: asks the viewer
    // to show the log (mostrarRegistroSolicitado) and answers true when the
    // log exists; false, and no request, when it does not. Hide: asks the
    // viewer to hide; true when the log exists.
    bool MostrarVentanaServidor();
    bool OcultarVentanaServidor();

    // "<cluster>/pg_ctl.log"; empty without a cluster.
    QString ficheroRegistro() const;
    // The title of the log viewer: the server program's full path.
    QString tituloVentanaServidor() const;
    // The folder of pg_ctl, postgres and initdb; empty when none is found.
    // Found once per PostgreSQL folder setting.
    QString carpetaBinarios() const;
    // The server's Unix socket folder: "postgresql" in the user's socket
    // folder (common::userSocketFolder: the runtime folder, or a short
    // private folder in /tmp when the runtime folder's path is too long),
    // unless set otherwise.
    QString carpetaSocket() const;
    void setCarpetaSocket(const QString &folder) { m_carpetaSocket = folder; }
    // The longest socket folder path in bytes that fits the server's socket
    // name (".s.PGSQL.<port>") in a Unix socket address.
    static int longitudMaximaCarpetaSocket();

    ResultadoInicio ultimoResultado() const { return m_ultimoResultado; }

    // True when a process of any account has exactly this name (its command
    // name, as the kernel keeps it, at most 15 characters).
    static bool existeProcesoLlamado(const QString &nombre);

    // Identity checks, replaceable in tests: the effective user of the
    // program, and the owner of a file. Empty functions restore the system's.
    using UsuarioEfectivo = std::function<uint()>;
    using PropietarioFichero = std::function<uint(const QString &path)>;
    void setUsuarioEfectivo(UsuarioEfectivo usuario);
    void setPropietarioFichero(PropietarioFichero propietario);

Q_SIGNALS:
    void IniciandoServidor();
    void IniciadoServidor(bool Correcto);
    // The log viewer requests of the show and hide members.
    void mostrarRegistroSolicitado(const QString &fichero);
    void ocultarRegistroSolicitado();

private:
    // Why a start may not run here; NingunIntento when it may.
    ResultadoInicio comprobarInicio() const;
    uint usuarioEfectivo() const;
    bool esperarProcesoServidor(int esperaTotalMs, int pasoMs);
    // Runs pg_ctl with the arguments and waits at most limiteMs (letting
    // events run when procesarEventos). False when it could not be started;
    // the exit code in *codigo (-1 when it had to be killed).
    bool ejecutarPgCtl(const QStringList &argumentos, int limiteMs, int *codigo, bool procesarEventos) const;
    QString pgCtl() const;
    // Makes the socket folder (mode 0700); false when it may not be used.
    bool prepararCarpetaSocket() const;

    Motor m_motor = Motor::PostgreSQL;
    QString m_pathServidor;
    QString m_cluster;
    QString m_carpetaSocket;
    bool m_soyServidor = false;
    bool m_eventos = true;
    bool m_enCurso = false;
    ResultadoInicio m_ultimoResultado = ResultadoInicio::NingunIntento;
    UsuarioEfectivo m_usuarioEfectivo;
    PropietarioFichero m_propietario;
    mutable QString m_binarios;
    mutable bool m_binariosBuscados = false;
};

} // namespace data
