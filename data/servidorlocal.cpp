#include "data/servidorlocal.h"

#include "common/dataroot.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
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
constexpr int kLimiteParadaMs = 45000;
constexpr int kLimiteEstadoMs = 10000;
constexpr int kLimitePgConfigMs = 5000;
// The wait for the server after the start: 5000 ms in steps of 500 ms.
constexpr int kEsperaServidorMs = 5000;
constexpr int kPasoServidorMs = 500;

// Length of the server's socket file name with the longest port.
constexpr int kLongitudNombreSocket = int(sizeof(".s.PGSQL.65535")) - 1;

bool tienePgCtl(const QString &carpeta)
{
    const QFileInfo pgCtl(carpeta + QStringLiteral("/pg_ctl"));
    return pgCtl.isFile() && pgCtl.isExecutable();
}

// Pauses, letting pending events run.
void pausa(int ms)
{
    if (ms <= 0)
        return;
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// pg_ctl hands its -o options to the server through /bin/sh: the folder goes
// in single quotes.
QString entreComillasShell(const QString &texto)
{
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

QString carpetaMasReciente(const QString &base)
{
    const QStringList versiones = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QList<std::pair<QVersionNumber, QString>> candidatas;
    for (const QString &version : versiones) {
        qsizetype sufijo = 0;
        const QVersionNumber numero = QVersionNumber::fromString(version, &sufijo);
        if (numero.isNull() || sufijo != version.size())
            continue;
        const QString bin = base + QLatin1Char('/') + version + QStringLiteral("/bin");
        if (tienePgCtl(bin))
            candidatas.append({ numero, bin });
    }
    if (candidatas.isEmpty())
        return QString();
    std::sort(candidatas.begin(), candidatas.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    return candidatas.first().second;
}

QString carpetaDePgConfig()
{
    QProcess pgConfig;
    pgConfig.setStandardInputFile(QProcess::nullDevice());
    pgConfig.start(QStringLiteral("pg_config"), { QStringLiteral("--bindir") });
    if (!pgConfig.waitForStarted(kLimitePgConfigMs))
        return QString();
    if (!pgConfig.waitForFinished(kLimitePgConfigMs)) {
        pgConfig.kill();
        pgConfig.waitForFinished(1000);
        return QString();
    }
    if (pgConfig.exitStatus() != QProcess::NormalExit || pgConfig.exitCode() != 0)
        return QString();
    const QString carpeta = QString::fromLocal8Bit(pgConfig.readAllStandardOutput()).trimmed();
    return QDir::isAbsolutePath(carpeta) && tienePgCtl(carpeta) ? QDir::cleanPath(carpeta) : QString();
}

} // namespace

ServidorLocal::ServidorLocal(QObject *parent)
    : QObject(parent)
{ }

ServidorLocal::~ServidorLocal() = default;

void ServidorLocal::setPathServidor(const QString &path)
{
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
    return m_usuarioEfectivo ? m_usuarioEfectivo() : static_cast<uint>(::geteuid());
}

QString ServidorLocal::NombreProceso() const
{
    return m_motor == Motor::MySQL ? QStringLiteral("mariadbd") : QStringLiteral("postgres");
}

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
    m_binarios = carpetaDePgConfig();
    if (m_binarios.isEmpty())
        m_binarios = carpetaMasReciente(QStringLiteral("/usr/lib/postgresql"));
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
    return common::userRuntimeFolder() + QStringLiteral("/postgresql");
}

int ServidorLocal::longitudMaximaCarpetaSocket()
{
    // The whole socket path, without its closing NUL, must fit sun_path.
    constexpr int sunPath = int(sizeof(sockaddr_un::sun_path));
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
    const QByteArray buscado = QFile::encodeName(nombre);
    const QStringList entradas = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entrada : entradas) {
        bool numerica = false;
        entrada.toLongLong(&numerica);
        if (!numerica)
            continue;
        QFile comm(QStringLiteral("/proc/") + entrada + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        if (comm.readAll().trimmed() == buscado)
            return true;
    }
    return false;
}

ServidorLocal::ResultadoInicio ServidorLocal::comprobarInicio() const
{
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
    if (!QFileInfo(limpio + QStringLiteral("/PG_VERSION")).isFile())
        return ResultadoInicio::SinPgVersion;
    const uint propietario = m_propietario ? m_propietario(limpio) : carpeta.ownerId();
    if (propietario != usuarioEfectivo())
        return ResultadoInicio::PropietarioAjeno;
    if (carpetaBinarios().isEmpty())
        return ResultadoInicio::SinBinarios;
    const QString socket = carpetaSocket();
    if (QFile::encodeName(socket).size() > longitudMaximaCarpetaSocket() || socket.contains(u',')
        || socket.contains(u'"') || !QDir::isAbsolutePath(socket))
        return ResultadoInicio::CarpetaSocketNoValida;
    return ResultadoInicio::NingunIntento;
}

bool ServidorLocal::ejecutarPgCtl(const QStringList &argumentos, int limiteMs, int *codigo,
                                  bool procesarEventos) const
{
    *codigo = -1;
    const QString programa = pgCtl();
    if (programa.isEmpty())
        return false;
    QProcess proceso;
    proceso.setProgram(programa);
    proceso.setArguments(argumentos);
    proceso.setStandardInputFile(QProcess::nullDevice());
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start();
    if (!proceso.waitForStarted(5000)) {
        qCWarning(lcServidorLocal) << "pg_ctl could not be started:" << proceso.errorString();
        return false;
    }
    bool terminado = false;
    if (procesarEventos && QCoreApplication::instance()) {
        QEventLoop loop;
        QObject::connect(&proceso, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(limiteMs, &loop, &QEventLoop::quit);
        if (proceso.state() != QProcess::NotRunning)
            loop.exec();
        terminado = proceso.state() == QProcess::NotRunning || proceso.waitForFinished(0);
    } else {
        terminado = proceso.waitForFinished(limiteMs);
    }
    if (!terminado) {
        qCWarning(lcServidorLocal) << "pg_ctl did not end within" << limiteMs << "ms:" << argumentos.value(0);
        proceso.kill();
        proceso.waitForFinished(2000);
        return true;
    }
    const QByteArray salida = proceso.readAll();
    if (proceso.exitStatus() == QProcess::NormalExit)
        *codigo = proceso.exitCode();
    if (*codigo != 0 && argumentos.value(0) != QLatin1String("status"))
        qCWarning(lcServidorLocal).noquote() << "pg_ctl" << argumentos.value(0) << "ended with" << *codigo
                                             << ":" << QString::fromLocal8Bit(salida);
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
    return ejecutarPgCtl(argumentos, kLimiteEstadoMs, &codigo, false) && codigo == 0;
}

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
    QDir().mkpath(socket);
    QFile::setPermissions(socket, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
    if (!ejecutarPgCtl(argumentos, kLimiteInicioMs, &codigo, true)) {
        m_ultimoResultado = ResultadoInicio::ProcesoNoCreado;
    } else {
        resultado = esperarProcesoServidor(kEsperaServidorMs, kPasoServidorMs);
        m_ultimoResultado = resultado ? ResultadoInicio::Iniciado : ResultadoInicio::NoIniciado;
    }
    if (mostrarVentana)
        Q_EMIT ocultarRegistroSolicitado();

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
    if (usuarioEfectivo() == 0)
        return false;
    if (!ServidorBaseDatos_Iniciado())
        return true;
    const QStringList argumentos {
        QStringLiteral("stop"), QStringLiteral("-D"),   QDir::cleanPath(m_cluster.trimmed()),
        QStringLiteral("-m"),   QStringLiteral("fast"), QStringLiteral("-w"),
        QStringLiteral("-t"),   QStringLiteral("30"),
    };
    int codigo = -1;
    if (!ejecutarPgCtl(argumentos, kLimiteParadaMs, &codigo, true))
        return false;
    return !ServidorBaseDatos_Iniciado();
}

bool ServidorLocal::MostrarVentanaServidor()
{
    const QString registro = ficheroRegistro();
    if (registro.isEmpty() || !QFileInfo(registro).isFile())
        return false;
    Q_EMIT mostrarRegistroSolicitado(registro);
    return true;
}

bool ServidorLocal::OcultarVentanaServidor()
{
    Q_EMIT ocultarRegistroSolicitado();
    const QString registro = ficheroRegistro();
    return !registro.isEmpty() && QFileInfo(registro).isFile();
}

} // namespace data
