/*
 * Starts, stops and checks a local PostgreSQL server through pg_ctl, as the current user; for the
 * MySQL engine it can only tell whether the process is running. A start passes a list of checks, a
 * status query and the preparation of the socket folder before pg_ctl runs, and a polling wait
 * then decides by the server's state, not by the exit code. Events may run during these waits, so
 * m_enCurso refuses a second start or stop meanwhile. The folder of the server programs is
 * searched once and kept until the configured path changes.
 */
#include "data/servidorlocal.h"

#include "common/procesos.h"
#include "common/singleinstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <QVersionNumber>

#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace data {

Q_LOGGING_CATEGORY(lcServidorLocal, "vennick.data.servidorlocal")

namespace {

// Seconds that pg_ctl waits for the server to accept connections.
constexpr int kEsperaPgCtlSegundos = 15;
// Bounds of the control program's own runs.
constexpr int kLimiteInicioMs = (kEsperaPgCtlSegundos + 15) * 1000;
// Longer than the 30 s that the stop hands to pg_ctl with -t, so pg_ctl normally gives up first
// and can say why.
constexpr int kLimiteParadaMs = 45000;
constexpr int kLimiteEstadoMs = 10000;
constexpr int kLimitePgConfigMs = 5000;
// The wait for the server after the start: 5000 ms in steps of 500 ms.
constexpr int kEsperaServidorMs = 5000;
// 5000 / 500 allows 10 more checks after the first one.
constexpr int kPasoServidorMs = 500;

// Length of the server's socket file name with the longest port.
constexpr int kLongitudNombreSocket = int(sizeof(".s.PGSQL.65535")) - 1;
// The server's own folder below the user's socket folder.
const QString kSubcarpetaSocket = QStringLiteral("postgresql");
// The 12 characters of "/postgresql/" and the 14 of ".s.PGSQL.65535" make 26. A longer subfolder
// name that exceeds the limit stops the build instead of failing at a start.
static_assert(int(sizeof("/postgresql/")) - 1 + kLongitudNombreSocket <= common::socketNameBytes);

bool tienePrograma(const QString &carpeta, const QString &programa)
{
    const QFileInfo info(carpeta + QLatin1Char('/') + programa);
    return info.isFile() && info.isExecutable();
}

bool tienePgCtl(const QString &carpeta)
{
    return tienePrograma(carpeta, QStringLiteral("pg_ctl"));
}

// Pauses, letting pending events run.
void pausa(int ms)
{
    if (ms <= 0)
        return;
    // An event loop needs the application object; without one the thread just sleeps and no events
    // run.
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    // Slots and handlers can run inside this loop and call the same ServidorLocal again, so its
    // state may be different afterwards.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// pg_ctl hands its -o options to the server through /bin/sh: the folder goes
// in single quotes.
QString entreComillasShell(const QString &texto)
{
    // Each quote closes the quoted text, adds an escaped quote and opens it again: a'b becomes
    // 'a'\''b'.
    QString quoted = texto;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// pg_ctl puts the data folder and the log file between double quotes of a
// shell command: characters that keep their meaning there are refused.
bool rutaAdmitidaPorPgCtl(const QString &ruta)
{
    for (const QChar c : ruta) {
        if (c == u'"' || c == u'$' || c == u'`' || c == u'\\' || c == u'\n' || c == u'\r')
            return false;
    }
    return true;
}

// The newest <base>/<version>/bin that holds the program.
QString carpetaMasReciente(const QString &base, const QString &programa)
{
    const QStringList versiones = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QList<std::pair<QVersionNumber, QString>> candidatas;
    for (const QString &version : versiones) {
        qsizetype sufijo = 0;
        // sufijo is where the number ends: "16" and "9.6" are read whole, "16beta" leaves a rest
        // and is skipped, as is a name with no number.
        const QVersionNumber numero = QVersionNumber::fromString(version, &sufijo);
        if (numero.isNull() || sufijo != version.size())
            continue;
        const QString bin = base + QLatin1Char('/') + version + QStringLiteral("/bin");
        if (tienePrograma(bin, programa))
            candidatas.append({ numero, bin });
    }
    if (candidatas.isEmpty())
        return QString();
    // Compares version numbers and not text: 16 comes before 9.6, which a descending text sort
    // would reverse.
    std::sort(candidatas.begin(), candidatas.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    return candidatas.first().second;
}

QString carpetaDePgConfig(const QString &programa)
{
    common::ToolRun pgConfig(QStringLiteral("pg_config"), { QStringLiteral("--bindir") });
    pgConfig.setTimeLimit(kLimitePgConfigMs);
    // A pg_config that is missing, fails or runs too long gives an empty folder, and the caller
    // falls back on the versions under /usr/lib/postgresql.
    if (pgConfig.run() != common::ToolRun::Outcome::Finished || pgConfig.exitCode() != 0)
        return QString();
    // The output ends in a line break, hence the trim. The folder counts only if the program is
    // there, since pg_config can be installed without the server programs.
    const QString carpeta = QString::fromLocal8Bit(pgConfig.output()).trimmed();
    return QDir::isAbsolutePath(carpeta) && tienePrograma(carpeta, programa) ? QDir::cleanPath(carpeta)
                                                                             : QString();
}

} // namespace

QString carpetaProgramasPostgres(const QString &programa)
{
    // The name is appended to a folder, so a slash in it would lead to another one.
    if (programa.isEmpty() || programa.contains(u'/'))
        return QString();
    const QString carpeta = carpetaDePgConfig(programa);
    return carpeta.isEmpty() ? carpetaMasReciente(QStringLiteral("/usr/lib/postgresql"), programa) : carpeta;
}

ServidorLocal::ServidorLocal(QObject *parent)
    : QObject(parent)
{ }

ServidorLocal::~ServidorLocal() = default;

void ServidorLocal::setPathServidor(const QString &path)
{
    // The folder found earlier is dropped only on a real change; setting the same path again costs
    // no new search.
    if (path != m_pathServidor) {
        m_binariosBuscados = false;
        m_binarios.clear();
    }
    m_pathServidor = path;
}

void ServidorLocal::setUsuarioEfectivo(UsuarioEfectivo usuario)
{
    m_usuarioEfectivo = std::move(usuario);
}

void ServidorLocal::setPropietarioFichero(PropietarioFichero propietario)
{
    m_propietario = std::move(propietario);
}

uint ServidorLocal::usuarioEfectivo() const
{
    // A function given with setUsuarioEfectivo replaces the system call, so the root and owner
    // checks can be run for another user id.
    return m_usuarioEfectivo ? m_usuarioEfectivo() : static_cast<uint>(::geteuid());
}

QString ServidorLocal::NombreProceso() const
{
    return m_motor == Motor::MySQL ? QStringLiteral("mariadbd") : QStringLiteral("postgres");
}

// Tries the bin folder of the configured path, then the path itself, then the system's own places;
// a relative path is ignored. An empty result is kept too, so programs installed later are found
// only after the path is changed.
QString ServidorLocal::carpetaBinarios() const
{
    if (m_binariosBuscados)
        return m_binarios;
    m_binariosBuscados = true;
    m_binarios.clear();
    const QString instalacion = m_pathServidor.trimmed();
    if (!instalacion.isEmpty() && QDir::isAbsolutePath(instalacion)) {
        const QString limpia = QDir::cleanPath(instalacion);
        for (const QString &carpeta : QStringList { limpia + QStringLiteral("/bin"), limpia }) {
            if (tienePgCtl(carpeta)) {
                m_binarios = carpeta;
                return m_binarios;
            }
        }
    }
    m_binarios = carpetaProgramasPostgres(QStringLiteral("pg_ctl"));
    return m_binarios;
}

QString ServidorLocal::pgCtl() const
{
    const QString carpeta = carpetaBinarios();
    return carpeta.isEmpty() ? QString() : carpeta + QStringLiteral("/pg_ctl");
}

QString ServidorLocal::tituloVentanaServidor() const
{
    const QString carpeta = carpetaBinarios();
    return carpeta.isEmpty() ? NombreProceso() : carpeta + QLatin1Char('/') + NombreProceso();
}

QString ServidorLocal::carpetaSocket() const
{
    if (!m_carpetaSocket.isEmpty())
        return QDir::cleanPath(m_carpetaSocket);
    return common::userSocketFolder() + QLatin1Char('/') + kSubcarpetaSocket;
}

bool ServidorLocal::prepararCarpetaSocket() const
{
    const QString socket = carpetaSocket();
    // The user's socket folder may be a private folder in /tmp: used only
    // when it is this user's own.
    if (m_carpetaSocket.isEmpty() && !common::usableSocketFolder(common::userSocketFolder(), true))
        return false;
    // The result of mkpath is not needed: without the folder, setPermissions fails and gives
    // false. The folder ends up open to its owner alone (0700).
    QDir().mkpath(socket);
    return QFile::setPermissions(socket, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

int ServidorLocal::longitudMaximaCarpetaSocket()
{
    // The whole socket path, without its closing NUL, must fit sun_path.
    constexpr int sunPath = int(sizeof(sockaddr_un::sun_path));
    // On Linux sun_path has 108 bytes: less 1 for the NUL, 1 for the slash and 14 for the file
    // name, 92 are left for the folder.
    return sunPath - 1 - 1 - kLongitudNombreSocket;
}

QString ServidorLocal::ficheroRegistro() const
{
    const QString cluster = m_cluster.trimmed();
    if (cluster.isEmpty() || !QDir::isAbsolutePath(cluster))
        return QString();
    return QDir::cleanPath(cluster) + QStringLiteral("/pg_ctl.log");
}

bool ServidorLocal::existeProcesoLlamado(const QString &nombre)
{
    if (nombre.isEmpty() || nombre.contains(u'/'))
        return false;
    // Linux keeps at most 15 bytes of the name in comm, so a longer nombre would not match;
    // "mariadbd" and "postgres" fit.
    const QByteArray buscado = QFile::encodeName(nombre);
    const QStringList entradas = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entrada : entradas) {
        bool numerica = false;
        entrada.toLongLong(&numerica);
        if (!numerica)
            continue;
        QFile comm(QStringLiteral("/proc/") + entrada + QStringLiteral("/comm"));
        // A process can end between the listing and this read; it is skipped.
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        if (comm.readAll().trimmed() == buscado)
            return true;
    }
    return false;
}

// Gives the first obstacle found, or NingunIntento when there is none; it neither creates nor
// starts the server. The search for the programs stands late because it may have to run pg_config.
ServidorLocal::ResultadoInicio ServidorLocal::comprobarInicio() const
{
    // PostgreSQL refuses to run as root, so the other checks would be pointless.
    if (usuarioEfectivo() == 0)
        return ResultadoInicio::EjecutaComoRoot;
    const QString cluster = m_cluster.trimmed();
    if (cluster.isEmpty() || !QDir::isAbsolutePath(cluster))
        return ResultadoInicio::SinCluster;
    const QString limpio = QDir::cleanPath(cluster);
    if (!rutaAdmitidaPorPgCtl(limpio))
        return ResultadoInicio::RutaNoAdmitida;
    const QFileInfo carpeta(limpio);
    if (!carpeta.isDir())
        return ResultadoInicio::SinCluster;
    // Every PostgreSQL data folder holds this file; without it the folder is not a cluster.
    if (!QFileInfo(limpio + QStringLiteral("/PG_VERSION")).isFile())
        return ResultadoInicio::SinPgVersion;
    // The server refuses to start on a data folder that belongs to another user.
    const uint propietario = m_propietario ? m_propietario(limpio) : carpeta.ownerId();
    if (propietario != usuarioEfectivo())
        return ResultadoInicio::PropietarioAjeno;
    if (carpetaBinarios().isEmpty())
        return ResultadoInicio::SinBinarios;
    const QString socket = carpetaSocket();
    // Measured in encoded bytes, as sun_path is: an ñ counts 2 in UTF-8. A comma would split the
    // path, because the server reads its socket folders as a comma-separated list.
    if (QFile::encodeName(socket).size() > longitudMaximaCarpetaSocket() || socket.contains(u',')
        || socket.contains(u'"') || !QDir::isAbsolutePath(socket))
        return ResultadoInicio::CarpetaSocketNoValida;
    return ResultadoInicio::NingunIntento;
}

// True means that pg_ctl was started, not that it succeeded. After a timeout the result is true
// with *codigo still -1, so callers must look at the code or ask for the server's state.
bool ServidorLocal::ejecutarPgCtl(const QStringList &argumentos, int limiteMs, int *codigo,
                                  bool procesarEventos) const
{
    *codigo = -1;
    const QString programa = pgCtl();
    if (programa.isEmpty())
        return false;
    common::ToolRun proceso(programa, argumentos);
    proceso.setMergedOutput(true);
    proceso.setTimeLimit(limiteMs);
    proceso.setLetEventsRun(procesarEventos);
    switch (proceso.run()) {
    case common::ToolRun::Outcome::NotFound:
    case common::ToolRun::Outcome::NotStarted:
        qCWarning(lcServidorLocal).noquote() << "pg_ctl could not be started:" << proceso.errorText();
        return false;
    case common::ToolRun::Outcome::TimedOut:
        qCWarning(lcServidorLocal) << "pg_ctl did not end within" << limiteMs << "ms:" << argumentos.value(0);
        return true;
    default:
        break;
    }
    *codigo = proceso.exitCode();
    // status ends with a non-zero code when the server is simply not running, so that is not
    // logged.
    if (*codigo != 0 && argumentos.value(0) != QLatin1String("status"))
        qCWarning(lcServidorLocal).noquote() << "pg_ctl" << argumentos.value(0) << "ended with" << *codigo
                                             << ":" << QString::fromLocal8Bit(proceso.output());
    return true;
}

bool ServidorLocal::ServidorBaseDatos_Iniciado() const
{
    if (m_motor == Motor::MySQL)
        return existeProcesoLlamado(NombreProceso());
    const QString cluster = m_cluster.trimmed();
    if (cluster.isEmpty() || !QDir::isAbsolutePath(cluster))
        return false;
    int codigo = -1;
    const QStringList argumentos { QStringLiteral("status"), QStringLiteral("-D"), QDir::cleanPath(cluster) };
    // Events are held back so that a status check cannot lead into another call while it waits. A
    // timeout counts as not running, because codigo stays at -1.
    return ejecutarPgCtl(argumentos, kLimiteEstadoMs, &codigo, false) && codigo == 0;
}

// The first check comes after 1000 ms. With 5000 and 500 up to 10 more follow, so the pauses add
// up to 6000 ms at most, besides the time of the status runs. A step of 0 or less leaves a single
// check.
bool ServidorLocal::esperarProcesoServidor(int esperaTotalMs, int pasoMs)
{
    pausa(1000);
    int n = pasoMs > 0 ? esperaTotalMs / pasoMs : 0;
    for (;;) {
        if (ServidorBaseDatos_Iniciado())
            return true;
        if (n <= 0)
            return false;
        pausa(pasoMs);
        --n;
    }
}

bool ServidorLocal::ServidorBaseDatos_Iniciar(bool mostrarVentana)
{
    if (m_motor == Motor::MySQL) {
        m_ultimoResultado = ResultadoInicio::MotorMySQL;
        return false;
    }
    if (!m_soyServidor) {
        m_ultimoResultado = ResultadoInicio::NoEsServidor;
        return false;
    }
    if (m_enCurso) {
        m_ultimoResultado = ResultadoInicio::EnCurso;
        return false;
    }
    // Put back on every return below. A click handled while pg_ctl runs or pausa waits could
    // otherwise begin a second start.
    const QScopedValueRollback<bool> enCurso(m_enCurso, true);

    if (m_eventos)
        Q_EMIT IniciandoServidor();

    const ResultadoInicio rechazo = comprobarInicio();
    if (rechazo != ResultadoInicio::NingunIntento) {
        m_ultimoResultado = rechazo;
        qCWarning(lcServidorLocal) << "the local database server is not started:" << rechazo;
        if (m_eventos)
            Q_EMIT IniciadoServidor(false);
        return false;
    }

    if (ServidorBaseDatos_Iniciado()) {
        m_ultimoResultado = ResultadoInicio::YaIniciado;
        return true;
    }

    const QString cluster = QDir::cleanPath(m_cluster.trimmed());
    const QString socket = carpetaSocket();
    if (!prepararCarpetaSocket()) {
        m_ultimoResultado = ResultadoInicio::CarpetaSocketNoValida;
        qCWarning(lcServidorLocal).noquote() << "the socket folder cannot be used:" << socket;
        if (m_eventos)
            Q_EMIT IniciadoServidor(false);
        return false;
    }
    // -w with -t 15 makes pg_ctl wait for the server up to 15 s. In the server's own options, -i
    // admits TCP/IP connections and -k sets the socket folder, which clients must use as well.
    const QStringList argumentos {
        QStringLiteral("start"),
        QStringLiteral("-D"),
        cluster,
        QStringLiteral("-l"),
        ficheroRegistro(),
        QStringLiteral("-w"),
        QStringLiteral("-t"),
        QString::number(kEsperaPgCtlSegundos),
        QStringLiteral("-o"),
        QStringLiteral("-i -k ") + entreComillasShell(socket),
    };

    // The log viewer follows the log while the server starts.
    if (mostrarVentana)
        Q_EMIT mostrarRegistroSolicitado(ficheroRegistro());

    int codigo = -1;
    bool resultado = false;
    // codigo is not consulted: after a timeout or an error code the server may still come up, so
    // the polling below decides. Only a pg_ctl that never ran counts as ProcesoNoCreado.
    if (!ejecutarPgCtl(argumentos, kLimiteInicioMs, &codigo, true)) {
        m_ultimoResultado = ResultadoInicio::ProcesoNoCreado;
    } else {
        resultado = esperarProcesoServidor(kEsperaServidorMs, kPasoServidorMs);
        m_ultimoResultado = resultado ? ResultadoInicio::Iniciado : ResultadoInicio::NoIniciado;
    }
    if (mostrarVentana)
        Q_EMIT ocultarRegistroSolicitado();

    // Asks for the state again, so listeners get what holds at the moment of the signal and not
    // resultado.
    if (m_eventos)
        Q_EMIT IniciadoServidor(ServidorBaseDatos_Iniciado());
    return resultado;
}

bool ServidorLocal::ServidorBaseDatos_Apagar()
{
    if (m_enCurso)
        return false;
    const QScopedValueRollback<bool> enCurso(m_enCurso, true);

    // A MySQL server is never stopped from here.
    if (m_motor == Motor::MySQL)
        return !ServidorBaseDatos_Iniciado();
    // pg_ctl cannot be run as root, so no stop is tried.
    if (usuarioEfectivo() == 0)
        return false;
    // A server that is already stopped counts as success.
    if (!ServidorBaseDatos_Iniciado())
        return true;
    // The fast mode ends the clients' sessions and rolls back their open transactions instead of
    // waiting for them to leave; pg_ctl then waits up to 30 s for the shutdown.
    const QStringList argumentos {
        QStringLiteral("stop"), QStringLiteral("-D"),   QDir::cleanPath(m_cluster.trimmed()),
        QStringLiteral("-m"),   QStringLiteral("fast"), QStringLiteral("-w"),
        QStringLiteral("-t"),   QStringLiteral("30"),
    };
    int codigo = -1;
    if (!ejecutarPgCtl(argumentos, kLimiteParadaMs, &codigo, true))
        return false;
    // As with the start, the server's state decides and not the exit code.
    return !ServidorBaseDatos_Iniciado();
}

bool ServidorLocal::MostrarVentanaServidor()
{
    const QString registro = ficheroRegistro();
    // pg_ctl creates the log when it first starts the server, so before that there is nothing to
    // show and no signal is sent.
    if (registro.isEmpty() || !QFileInfo(registro).isFile())
        return false;
    Q_EMIT mostrarRegistroSolicitado(registro);
    return true;
}

bool ServidorLocal::OcultarVentanaServidor()
{
    // Sent whether or not there is a log, so an open viewer gets the request to close in either
    // case; the return value only tells whether the log file exists.
    Q_EMIT ocultarRegistroSolicitado();
    const QString registro = ficheroRegistro();
    return !registro.isEmpty() && QFileInfo(registro).isFile();
}

} // namespace data
