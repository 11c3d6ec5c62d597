/*
 * Exercises the start, the stop and the state checks of a PostgreSQL server on this computer
 * through ServidorLocal, mostly against a shell script that plays pg_ctl and a folder that merely
 * looks like a cluster. The script logs its arguments and keeps a mark file in the cluster folder,
 * so a test sets the state, calls the object and reads back which commands went out. User id and
 * file owner come from functions set by the tests, which makes ownership refusals reachable.
 * Eventos must be connected before the start to see its signals. The last test runs a real cluster
 * instead.
 */
#include "data/servidorlocal.h"

#include "common/singleinstance.h"
#include "common/tests/support/testenvironment.h"
#include "data/tests/support/clusterprueba.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QtTest>

#include <unistd.h>

using data::ServidorLocal;
using Resultado = ServidorLocal::ResultadoInicio;

namespace {

// A user id that is neither root nor (most likely) the account running the
// tests, so that the refusals are reached in the same way under any account.
constexpr uint kUsuario = 4242;

// A failing QVERIFY2 returns from this helper alone: the failure is recorded, but the calling test
// goes on. The macro needs a void function, hence no result here.
void escribir(const QString &path, const QByteArray &contenido)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(contenido);
}

// A folder that looks like a cluster to the checks.
QString clusterFalso(const QString &padre, const QString &nombre = QStringLiteral("cluster"))
{
    // Makes the folder and a PG_VERSION file with "15", the file whose absence gives SinPgVersion.
    // The path is returned even if the file could not be written.
    const QString cluster = padre + QLatin1Char('/') + nombre;
    QDir().mkpath(cluster);
    QFile version(cluster + QStringLiteral("/PG_VERSION"));
    if (version.open(QIODevice::WriteOnly))
        version.write("15\n");
    return cluster;
}

// Records the start events in the order they go out.
struct Eventos
{
    // The lambdas keep this object's address while the connections last as long as servidor. So an
    // Eventos must not be copied or moved, and servidor must not emit these signals after it is
    // gone. Declared after servidor, it is destroyed first.
    explicit Eventos(ServidorLocal &servidor)
    {
        QObject::connect(&servidor, &ServidorLocal::IniciandoServidor, &servidor,
                         [this] { lista.append(QStringLiteral("IniciandoServidor")); });
        QObject::connect(&servidor, &ServidorLocal::IniciadoServidor, &servidor, [this](bool correcto) {
            // The argument goes into the entry, so one comparison of lista checks the order of the
            // signals and the outcome together.
            lista.append(QStringLiteral("IniciadoServidor(%1)").arg(correcto ? u"true" : u"false"));
        });
        // The path that comes with the signal is dropped here; ventanaServidor checks it through a
        // QSignalSpy.
        QObject::connect(&servidor, &ServidorLocal::mostrarRegistroSolicitado, &servidor,
                         [this](const QString &) { lista.append(QStringLiteral("mostrar")); });
        QObject::connect(&servidor, &ServidorLocal::ocultarRegistroSolicitado, &servidor,
                         [this] { lista.append(QStringLiteral("ocultar")); });
    }
    QStringList lista;
};

// A stand-in for pg_ctl that writes each call's arguments, one a line and a
// "--" line after them, to "calls" beside it; "start" marks the cluster as
// running, "stop" removes the mark, "status" answers by the mark.
QString pgCtlFalso(const QString &instalacion)
{
    // Returns the bin folder, which llamadas needs to find the log. The script sits in bin below
    // the installation folder, where carpetaBinarios finds it.
    const QString bin = instalacion + QStringLiteral("/bin");
    QDir().mkpath(bin);
    const QString script = bin + QStringLiteral("/pg_ctl");
    // The script first logs its arguments, then shifts through them to find the value after -D,
    // the cluster folder that holds the mark "running". Without the mark status exits with 3, the
    // code real pg_ctl uses for a server that is not running; an unknown command exits with 1.
    // Status calls are logged too.
    escribir(script, R"(#!/bin/sh
calls="$(dirname "$0")/calls"
for a in "$@"; do printf '%s\n' "$a" >> "$calls"; done
echo -- >> "$calls"
cmd=$1
shift
while [ $# -gt 0 ]; do
  if [ "$1" = "-D" ]; then D=$2; shift; fi
  shift
done
case "$cmd" in
  start) : > "$D/running"; echo "server started" >> "$D/pg_ctl.log"; exit 0 ;;
  status) [ -f "$D/running" ] && exit 0; exit 3 ;;
  stop) rm -f "$D/running"; exit 0 ;;
esac
exit 1
)");
    // A newly written file has no execute permission, and without it the script could not be run
    // as a program.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return bin;
}

// The calls the stand-in saw, each as its argument list.
QList<QStringList> llamadas(const QString &bin)
{
    QFile file(bin + QStringLiteral("/calls"));
    QList<QStringList> result;
    // The script creates the log on its first call, so a missing file means that it was never run
    // and gives an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QStringList actual;
    // Lines are collected until a "--" line closes the call: "start", "-D", "/x", "--" gives one
    // list of three entries. Empty lines are skipped, so the piece after the last newline adds
    // nothing, and an empty argument would not show.
    for (const QByteArray &linea : file.readAll().split('\n')) {
        if (linea == "--") {
            result.append(actual);
            actual.clear();
        } else if (!linea.isEmpty()) {
            actual.append(QString::fromUtf8(linea));
        }
    }
    return result;
}

// Drops the status queries, because the object may ask for the state as often as it likes. What
// remains are the calls that change something, in their order. value(0) also copes with an empty
// list.
QList<QStringList> sinEstado(const QList<QStringList> &todas)
{
    QList<QStringList> result;
    for (const QStringList &llamada : todas) {
        if (llamada.value(0) != QLatin1String("status"))
            result.append(llamada);
    }
    return result;
}

// For a missing file the text names the path, which makes the result usable as a failure message
// as it stands.
QByteArray leer(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll()
                                          : QByteArray("(" + QFile::encodeName(path) + " missing)");
}

// Points XDG_RUNTIME_DIR at a folder of at least 120 characters below the
// scratch folder while it lives.
struct RuntimeLargo
{
    QString ruta;
    // This initializer runs before the constructor body changes the variable, so it saves the
    // value from before.
    QByteArray anterior = qgetenv("XDG_RUNTIME_DIR");
    explicit RuntimeLargo(const QString &padre)
        : ruta(padre + QStringLiteral("/runtime"))
    {
        // Each round adds 14 characters: a start of 50 grows over 64, 78, 92 and 106 to 120, where
        // the loop ends after five rounds.
        while (ruta.size() < 120)
            ruta += QStringLiteral("/carpeta-larga");
        QDir().mkpath(ruta);
        // A runtime folder is expected to be private to its user, so the long one gets owner
        // permissions only. Its length is then the one unusual thing about it.
        QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(ruta));
    }
    // Puts the saved value back, so tests that run later in the same process do not inherit the
    // long folder.
    ~RuntimeLargo() { qputenv("XDG_RUNTIME_DIR", anterior); }
};

// The server of this computer on a fake installation and cluster, both
// "owned" by the test's user.
void servidorDePrueba(ServidorLocal &servidor, const QString &instalacion, const QString &cluster)
{
    // The two functions return the same id, so the ownership check passes, and the id is not 0, so
    // the root check passes too. Tests that want a refusal set the functions themselves.
    servidor.setSoyServidor(true);
    servidor.setPathServidor(instalacion);
    servidor.setClusterDatos(cluster);
    servidor.setUsuarioEfectivo([] { return kUsuario; });
    servidor.setPropietarioFichero([](const QString &) { return kUsuario; });
}

// Port 0 lets the system choose a free port. The listener closes on return, so the port is free at
// that moment but not reserved. 0 reports that listening failed.
int puertoLibre()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::Any, 0))
        return 0;
    return server.serverPort();
}

} // namespace

// Slots ending in _data feed the test of the same name one row at a time. Each test builds its own
// scratch folder and server object, so no state passes between them.
class TestServidorLocal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sinArranqueFueraDelServidor_data();
    void sinArranqueFueraDelServidor();
    void inicioRechazado_data();
    void inicioRechazado();
    void argumentosDeArranqueYParada_data();
    void argumentosDeArranqueYParada();
    void servidorYaIniciado();
    void carpetaSocketCortaConRuntimeLargo_data();
    void carpetaSocketCortaConRuntimeLargo();
    void binariosDeLaInstalacion_data();
    void binariosDeLaInstalacion();
    void binariosDeDebian();
    void procesoPorNombreExacto();
    void ventanaServidor();
    void arranqueYParadaReales();
};

void TestServidorLocal::sinArranqueFueraDelServidor_data()
{
    QTest::addColumn<bool>("mySQL");
    QTest::addColumn<bool>("soyServidor");
    QTest::addColumn<Resultado>("resultado");
    // Both rows go on to a usable cluster and pg_ctl, so the refusal can come from the engine or
    // the computer's role alone.
    QTest::newRow("MySQL en el servidor") << true << true << Resultado::MotorMySQL;
    QTest::newRow("PostgreSQL en un equipo cliente") << false << false << Resultado::NoEsServidor;
}

// MySQL and client computers: false, no event, nothing run.
void TestServidorLocal::sinArranqueFueraDelServidor()
{
    QFETCH(bool, mySQL);
    QFETCH(bool, soyServidor);
    QFETCH(Resultado, resultado);
    testsupport::ScratchFolders scratch;
    const QString bin = pgCtlFalso(scratch.root() + QStringLiteral("/pg"));
    ServidorLocal servidor;
    servidor.setMotor(mySQL ? ServidorLocal::Motor::MySQL : ServidorLocal::Motor::PostgreSQL);
    servidor.setSoyServidor(soyServidor);
    servidor.setPathServidor(scratch.root() + QStringLiteral("/pg"));
    servidor.setClusterDatos(clusterFalso(scratch.root()));
    servidor.setUsuarioEfectivo([] { return kUsuario; });
    servidor.setPropietarioFichero([](const QString &) { return kUsuario; });
    Eventos eventos(servidor);

    QVERIFY(!servidor.ServidorBaseDatos_Iniciar(true));
    QCOMPARE(servidor.ultimoResultado(), resultado);
    QCOMPARE(eventos.lista, QStringList());
    // Uses the full log, not sinEstado: here not even a status query may go out.
    QCOMPARE(llamadas(bin), QList<QStringList>());
    // The process name follows the engine that was set, whether or not a start is possible.
    QCOMPARE(servidor.NombreProceso(), mySQL ? QStringLiteral("mariadbd") : QStringLiteral("postgres"));
}

void TestServidorLocal::inicioRechazado_data()
{
    // Each row breaks one condition and leaves the others in order where it can, so the expected
    // result points to the check that refused.
    QTest::addColumn<QString>("cluster"); // "@" stands for the scratch folder
    QTest::addColumn<bool>("conPgVersion");
    QTest::addColumn<uint>("usuario");
    QTest::addColumn<uint>("propietario");
    QTest::addColumn<QString>("carpetaSocket"); // empty: the default
    QTest::addColumn<bool>("eventosActivos");
    QTest::addColumn<Resultado>("resultado");

    // The values streamed into a row must have exactly the type of their column. u and u + 1 are
    // uint, and so is the 0u of the root rows; a plain 0 would be an int.
    const uint u = kUsuario;
    QTest::newRow("cluster vacío") << "" << false << u << u << "" << true << Resultado::SinCluster;
    QTest::newRow("cluster por defecto del equipo cliente")
        << " Equipo Cliente " << false << u << u << "" << true << Resultado::SinCluster;
    QTest::newRow("cluster con ruta relativa")
        << "cluster" << false << u << u << "" << true << Resultado::SinCluster;
    QTest::newRow("carpeta que no existe")
        << "@/no-existe" << false << u << u << "" << true << Resultado::SinCluster;
    QTest::newRow("carpeta sin PG_VERSION")
        << "@/cluster" << false << u << u << "" << true << Resultado::SinPgVersion;
    // The program runs as 4242 and the folder belongs to 4243. The cluster is complete, so the
    // owner is the one thing wrong.
    QTest::newRow("carpeta de otra cuenta")
        << "@/cluster" << true << u << u + 1 << "" << true << Resultado::PropietarioAjeno;
    // User and owner are both 0, so the ownership would match and the refusal has to come from the
    // check for root.
    QTest::newRow("programa como root")
        << "@/cluster" << true << 0u << 0u << "" << true << Resultado::EjecutaComoRoot;
    // Inside a double-quoted shell word, a double quote ends the word and a dollar sign starts an
    // expansion. Paths with either are refused, as this row and the next check.
    QTest::newRow("ruta con comillas dobles")
        << "@/clu\"ster" << true << u << u << "" << true << Resultado::RutaNoAdmitida;
    QTest::newRow("ruta con dólar") << "@/clu$ster" << true << u << u << "" << true
                                    << Resultado::RutaNoAdmitida;
    // The folder has 105 characters. PostgreSQL adds a name such as "/.s.PGSQL.5432" with 14 more,
    // and 119 does not fit the 108 bytes that Linux gives a socket path.
    QTest::newRow("carpeta de socket demasiado larga")
        << "@/cluster" << true << u << u << QString(QStringLiteral("/tmp/") + QString(100, u'x')) << true
        << Resultado::CarpetaSocketNoValida;
    // PostgreSQL reads its socket directories as a comma-separated list, so this single folder
    // would be taken for two.
    QTest::newRow("carpeta de socket con coma")
        << "@/cluster" << true << u << u << "@/so,ck" << true << Resultado::CarpetaSocketNoValida;
    QTest::newRow("sin PG_VERSION y sin eventos")
        << "@/cluster" << false << u << u << "" << false << Resultado::SinPgVersion;
    QTest::newRow("como root y sin eventos")
        << "@/cluster" << true << 0u << 0u << "" << false << Resultado::EjecutaComoRoot;
}

// Nothing is started; with events on, IniciandoServidor then
// IniciadoServidor(false), with events off nothing goes out.
void TestServidorLocal::inicioRechazado()
{
    QFETCH(QString, cluster);
    QFETCH(bool, conPgVersion);
    QFETCH(uint, usuario);
    QFETCH(uint, propietario);
    QFETCH(QString, carpetaSocket);
    QFETCH(bool, eventosActivos);
    QFETCH(Resultado, resultado);
    testsupport::ScratchFolders scratch;
    const QString instalacion = scratch.root() + QStringLiteral("/pg");
    const QString bin = pgCtlFalso(instalacion);
    // The rows are built before the scratch folder exists, so the placeholder is replaced only
    // now.
    cluster.replace(QLatin1Char('@'), scratch.root());
    carpetaSocket.replace(QLatin1Char('@'), scratch.root());
    // Creates the folder for rows below the scratch folder. Empty and relative paths stay
    // untouched, and "no-existe" is left out so that it really is missing.
    if (cluster.startsWith(scratch.root()) && !cluster.endsWith(QLatin1String("no-existe"))) {
        if (conPgVersion)
            clusterFalso(QFileInfo(cluster).path(), QFileInfo(cluster).fileName());
        else
            QDir().mkpath(cluster);
    }

    ServidorLocal servidor;
    servidor.setSoyServidor(true);
    servidor.setEventos(eventosActivos);
    servidor.setPathServidor(instalacion);
    servidor.setClusterDatos(cluster);
    // Left unset when the row is empty, so that the object keeps its default folder.
    if (!carpetaSocket.isEmpty())
        servidor.setCarpetaSocket(carpetaSocket);
    // The ids are captured by value, so the functions do not depend on the variables of this test.
    servidor.setUsuarioEfectivo([usuario] { return usuario; });
    servidor.setPropietarioFichero([propietario](const QString &) { return propietario; });
    Eventos eventos(servidor);

    QVERIFY2(!servidor.ServidorBaseDatos_Iniciar(false), qPrintable(cluster));
    QCOMPARE(servidor.ultimoResultado(), resultado);
    const QStringList esperados = eventosActivos
        ? QStringList { QStringLiteral("IniciandoServidor"), QStringLiteral("IniciadoServidor(false)") }
        : QStringList();
    QCOMPARE(eventos.lista, esperados);
    // A status query is allowed before the refusal; a start or a stop is not.
    QVERIFY2(sinEstado(llamadas(bin)).isEmpty(), "pg_ctl was run for a refused start");
    // Looks for the mark that the script leaves on a start. Relative paths are left out, as they
    // would be looked up in the test's working folder.
    if (!cluster.isEmpty() && QDir::isAbsolutePath(cluster))
        QVERIFY(!QFileInfo::exists(cluster + QStringLiteral("/running")));
}

void TestServidorLocal::argumentosDeArranqueYParada_data()
{
    // The default folder and one with a space and a single quote, the characters that need quoting
    // in the -o value. Each row also sets whether the log is to be shown.
    QTest::addColumn<QString>("socket"); // below the runtime folder; empty: the default
    QTest::addColumn<QString>("opcionO"); // "@" stands for the socket folder
    QTest::addColumn<bool>("mostrar");
    QTest::newRow("carpeta del usuario, ventana oculta") << ""
                                                         << "-i -k '@'" << false;
    QTest::newRow("carpeta con espacio y comilla simple, ventana visible") << "so ck'et"
                                                                           << "-i -k '@'" << true;
}

// The start runs pg_ctl once with one argument list (the -o value as one
// argument, its folder quoted for pg_ctl's shell), then waits for the
// server; the stop runs "stop -m fast -w".
void TestServidorLocal::argumentosDeArranqueYParada()
{
    QFETCH(QString, socket);
    QFETCH(QString, opcionO);
    QFETCH(bool, mostrar);
    testsupport::ScratchFolders scratch;
    const QString instalacion = scratch.root() + QStringLiteral("/pg");
    const QString bin = pgCtlFalso(instalacion);
    const QString cluster = clusterFalso(scratch.root());

    ServidorLocal servidor;
    servidorDePrueba(servidor, instalacion, cluster);
    if (!socket.isEmpty())
        servidor.setCarpetaSocket(scratch.runtimeDir() + QLatin1Char('/') + socket);
    // With nothing set, the socket folder is "postgresql" below the user's runtime folder.
    if (socket.isEmpty())
        QCOMPARE(servidor.carpetaSocket(), scratch.runtimeDir() + QStringLiteral("/postgresql"));
    const QString carpetaSocket = servidor.carpetaSocket();
    QString quoted = carpetaSocket;
    // Within single quotes a shell has no escape, so a quote is written as '\'': close, an escaped
    // quote, open again. The folder name so ck'et becomes so ck'\''et, and the row's own quotes
    // enclose the whole path.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    opcionO.replace(QLatin1Char('@'), quoted);
    Eventos eventos(servidor);

    QVERIFY(servidor.ServidorBaseDatos_Iniciar(mostrar));
    QCOMPARE(servidor.ultimoResultado(), Resultado::Iniciado);
    // A visible start asks for the log to be shown and hidden again before the final event; a
    // hidden one sends neither request.
    const QStringList esperados = mostrar
        ? QStringList { QStringLiteral("IniciandoServidor"), QStringLiteral("mostrar"),
                        QStringLiteral("ocultar"), QStringLiteral("IniciadoServidor(true)") }
        : QStringList { QStringLiteral("IniciandoServidor"), QStringLiteral("IniciadoServidor(true)") };
    QCOMPARE(eventos.lista, esperados);
    // The whole -o value is a single entry, the tenth of the list, although it holds spaces. Split
    // up, pg_ctl would take -i and -k for options of its own.
    const QStringList arranque { QStringLiteral("start"),
                                 QStringLiteral("-D"),
                                 cluster,
                                 QStringLiteral("-l"),
                                 cluster + QStringLiteral("/pg_ctl.log"),
                                 QStringLiteral("-w"),
                                 QStringLiteral("-t"),
                                 QStringLiteral("15"),
                                 QStringLiteral("-o"),
                                 opcionO };
    QCOMPARE(sinEstado(llamadas(bin)), QList<QStringList> { arranque });
    // The test never makes this folder itself, so its presence and its closed permissions are the
    // work of the start.
    const QFileInfo carpeta(carpetaSocket);
    QVERIFY2(carpeta.isDir(), qPrintable(carpetaSocket));
    QVERIFY2(!(carpeta.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther)),
             qPrintable(carpetaSocket));
    // The answer comes from the script's mark: the start above set it, and the stop below removes
    // it.
    QVERIFY(servidor.ServidorBaseDatos_Iniciado());

    QVERIFY(servidor.ServidorBaseDatos_Apagar());
    QVERIFY(!servidor.ServidorBaseDatos_Iniciado());
    const QStringList parada { QStringLiteral("stop"), QStringLiteral("-D"),   cluster,
                               QStringLiteral("-m"),   QStringLiteral("fast"), QStringLiteral("-w"),
                               QStringLiteral("-t"),   QStringLiteral("30") };
    // The outer parentheses keep the comma between the braces from splitting the macro's
    // arguments; the one-entry list above needs none.
    QCOMPARE(sinEstado(llamadas(bin)), (QList<QStringList> { arranque, parada }));

    // A stop with no server running runs nothing and answers true.
    QVERIFY(servidor.ServidorBaseDatos_Apagar());
    // Still the start and the one stop: the second stop added a status query at most.
    QCOMPARE(sinEstado(llamadas(bin)).size(), 2);
}

// A server that runs already: true at once, IniciandoServidor only, nothing
// started.
void TestServidorLocal::servidorYaIniciado()
{
    testsupport::ScratchFolders scratch;
    const QString instalacion = scratch.root() + QStringLiteral("/pg");
    const QString bin = pgCtlFalso(instalacion);
    const QString cluster = clusterFalso(scratch.root());
    // The mark is placed by hand, so the script reports a running server although no start was
    // logged.
    escribir(cluster + QStringLiteral("/running"), QByteArray());

    ServidorLocal servidor;
    servidorDePrueba(servidor, instalacion, cluster);
    Eventos eventos(servidor);

    QVERIFY(servidor.ServidorBaseDatos_Iniciar(false));
    QCOMPARE(servidor.ultimoResultado(), Resultado::YaIniciado);
    // IniciadoServidor does not follow in this case, so a listener cannot count on every
    // IniciandoServidor being closed by it.
    QCOMPARE(eventos.lista, QStringList { QStringLiteral("IniciandoServidor") });
    QCOMPARE(sinEstado(llamadas(bin)), QList<QStringList>());
}

void TestServidorLocal::carpetaSocketCortaConRuntimeLargo_data()
{
    // Text in previa selects what is made at the path: nothing when empty, a folder with the given
    // mode, or a link for "enlace".
    QTest::addColumn<QString>("previa"); // what lies at the short folder before the start
    QTest::addColumn<Resultado>("resultado");
    QTest::newRow("nada") << "" << Resultado::Iniciado;
    QTest::newRow("carpeta propia privada") << "0700" << Resultado::Iniciado;
    QTest::newRow("carpeta abierta a otros") << "0755" << Resultado::CarpetaSocketNoValida;
    // The target of the link belongs to the user, so checking the target's owner alone would
    // accept it. The link itself has to be refused.
    QTest::newRow("enlace a una carpeta propia") << "enlace" << Resultado::CarpetaSocketNoValida;
}

// A runtime folder too long for a socket: the server takes the short private
// folder of the single-instance channels, and only when it is the user's own.
void TestServidorLocal::carpetaSocketCortaConRuntimeLargo()
{
    QFETCH(QString, previa);
    QFETCH(Resultado, resultado);
    testsupport::ScratchFolders scratch;
    // Has to come before any question about socket folders, since these follow the environment
    // variable. Declared after scratch, it puts the variable back before the scratch object is
    // destroyed.
    const RuntimeLargo runtime(scratch.root());
    const QString instalacion = scratch.root() + QStringLiteral("/pg");
    const QString bin = pgCtlFalso(instalacion);
    const QString cluster = clusterFalso(scratch.root());
    const QString corta = common::userSocketFolder();
    // The order matters. QFile::remove drops a link without touching its target and fails on a
    // real folder, which the second step then deletes. The other way round, a link would be
    // followed and the scratch folder emptied.
    const auto limpiar = qScopeGuard([corta] {
        QFile::remove(corta);
        QDir(corta).removeRecursively();
    });
    // The name carries the real user id of the process, not the 4242 that the server object is
    // told.
    QVERIFY2(corta.startsWith(QStringLiteral("/tmp/vennick-%1-").arg(::geteuid())), qPrintable(corta));
    QCOMPARE(corta, common::SingleInstance::socketFolder());
    if (previa == QLatin1String("enlace")) {
        QVERIFY(QFile::link(scratch.root(), corta));
    } else if (!previa.isEmpty()) {
        // mkdir fails if something is already there, so the row starts from a folder of its own.
        // The mode is set afterwards because the umask could have narrowed it.
        QVERIFY(QDir().mkdir(corta));
        QVERIFY(QFile::setPermissions(
            corta,
            previa == QLatin1String("0700") ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                            : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    }

    ServidorLocal servidor;
    servidorDePrueba(servidor, instalacion, cluster);
    const QString socket = servidor.carpetaSocket();
    QCOMPARE(socket, corta + QStringLiteral("/postgresql"));
    // The limit counts bytes, so the path is measured in its encoded form; letters outside ASCII
    // can take more than one.
    QVERIFY(QFile::encodeName(socket).size() <= ServidorLocal::longitudMaximaCarpetaSocket());

    // Covers both outcomes in one comparison: the start returns true exactly in the rows that
    // expect Iniciado.
    QCOMPARE(servidor.ServidorBaseDatos_Iniciar(false), resultado == Resultado::Iniciado);
    QCOMPARE(servidor.ultimoResultado(), resultado);
    if (resultado == Resultado::Iniciado) {
        // The first logged call that is no status query is the start, and index 9 in it is the -o
        // value. The path needs no further quoting because it contains no single quote.
        QCOMPARE(sinEstado(llamadas(bin)).value(0).value(9), QStringLiteral("-i -k '%1'").arg(socket));
        for (const QString &carpeta : { corta, socket })
            QCOMPARE(QFile::permissions(carpeta) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                     QFile::Permissions());
    } else {
        QVERIFY(sinEstado(llamadas(bin)).isEmpty());
        // The link leads to the scratch folder, so a "postgresql" folder there would show that the
        // start had followed it.
        QVERIFY(!QFileInfo::exists(scratch.root() + QStringLiteral("/postgresql")));
    }
}

void TestServidorLocal::binariosDeLaInstalacion_data()
{
    QTest::addColumn<QString>("ajuste"); // "@" stands for the fake installation
    // All three forms have to lead to the same bin folder, without a doubled slash or a second
    // "/bin".
    QTest::newRow("carpeta de instalación") << "@";
    QTest::newRow("carpeta de instalación con barra final") << "@/";
    QTest::newRow("la propia carpeta bin") << "@/bin";
}

// A usable PostgreSQL folder setting finds its programs.
void TestServidorLocal::binariosDeLaInstalacion()
{
    QFETCH(QString, ajuste);
    testsupport::ScratchFolders scratch;
    const QString instalacion = scratch.root() + QStringLiteral("/pg");
    const QString bin = pgCtlFalso(instalacion);
    ajuste.replace(QLatin1Char('@'), instalacion);
    ServidorLocal servidor;
    servidor.setPathServidor(ajuste);
    QCOMPARE(servidor.carpetaBinarios(), bin);
    // The title is the path of the server program itself, not that of pg_ctl.
    QCOMPARE(servidor.tituloVentanaServidor(), bin + QStringLiteral("/postgres"));
}

// An empty or unusable folder setting finds Debian's server programs.
void TestServidorLocal::binariosDeDebian()
{
    // An empty listing covers both a missing folder and one without any version in it.
    const bool hayDebian
        = !QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
    if (!hayDebian) {
        // In CI a missing installation counts as a failure, so that the test cannot drop out
        // unnoticed; elsewhere it is skipped.
        if (testsupport::runningInCi())
            QFAIL("Debian's PostgreSQL server programs are missing");
        QSKIP("Debian's PostgreSQL server programs are not installed");
    }
    // Nothing set, a Windows path that means nothing here, and an absolute path that does not
    // exist: each has to fall through to the Debian folders.
    for (const QString &ajuste :
         { QString(), QStringLiteral("C:\\Xeldatos"), QStringLiteral("/no/existe") }) {
        ServidorLocal servidor;
        servidor.setPathServidor(ajuste);
        const QString bin = servidor.carpetaBinarios();
        QVERIFY2(bin.startsWith(QLatin1String("/usr/lib/postgresql/")) && bin.endsWith(QLatin1String("/bin")),
                 qPrintable(ajuste + QStringLiteral(" -> ") + bin));
        // The folder has to hold a pg_ctl that can be run, not just have a fitting name.
        QVERIFY2(QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable(), qPrintable(bin));
    }
}

// The running test for MySQL looks for a process of exactly that name.
void TestServidorLocal::procesoPorNombreExacto()
{
    QProcess sleep;
    sleep.start(QStringLiteral("sleep"), { QStringLiteral("60") });
    QVERIFY(sleep.waitForStarted());
    // Ends the child on every way out, including the early return of a failing QVERIFY, and waits
    // for it so that no running QProcess is destroyed.
    const auto finish = qScopeGuard([&sleep] {
        sleep.kill();
        sleep.waitForFinished();
    });
    QVERIFY(ServidorLocal::existeProcesoLlamado(QStringLiteral("sleep")));
    // A shortened name, another case, an added suffix, a full path and an empty name: each would
    // pass a looser comparison.
    for (const QString &otro : { QStringLiteral("slee"), QStringLiteral("SLEEP"), QStringLiteral("sleep.exe"),
                                 QStringLiteral("/bin/sleep"), QString() })
        QVERIFY2(!ServidorLocal::existeProcesoLlamado(otro), qPrintable(otro));
}

// The log stands in for the console window.
void TestServidorLocal::ventanaServidor()
{
    testsupport::ScratchFolders scratch;
    const QString cluster = clusterFalso(scratch.root());
    ServidorLocal servidor;
    servidor.setClusterDatos(cluster);
    QSignalSpy mostrar(&servidor, &ServidorLocal::mostrarRegistroSolicitado);
    QSignalSpy ocultar(&servidor, &ServidorLocal::ocultarRegistroSolicitado);

    // Without a log file there is nothing to show, so the call returns false and sends no signal.
    QVERIFY(!servidor.MostrarVentanaServidor());
    QCOMPARE(mostrar.count(), 0);
    QVERIFY(!servidor.OcultarVentanaServidor());

    escribir(cluster + QStringLiteral("/pg_ctl.log"), "LOG:  database system is ready\n");
    QVERIFY(servidor.MostrarVentanaServidor());
    QCOMPARE(mostrar.count(), 1);
    // The signal carries the path of the log inside the cluster folder, the same file that the
    // start passes to pg_ctl with -l.
    QCOMPARE(mostrar.first().first().toString(), cluster + QStringLiteral("/pg_ctl.log"));
    QVERIFY(servidor.OcultarVentanaServidor());
    // The total of two includes the first hide: it returned false for want of a log, yet its
    // signal went out.
    QCOMPARE(ocultar.count(), 2);
}

// A real cluster of Debian's PostgreSQL, started and stopped as the current
// (unprivileged) user.
void TestServidorLocal::arranqueYParadaReales()
{
    if (::geteuid() == 0)
        QSKIP("PostgreSQL does not run as root; scripts/run-tests runs this test unprivileged");
    testsupport::ScratchFolders scratch;
    ServidorLocal servidor;
    // No installation folder has been set, so this is the default that the object finds on its
    // own.
    const QString bin = servidor.carpetaBinarios();
    const QString initdb = bin + QStringLiteral("/initdb");
    if (bin.isEmpty() || !QFileInfo(initdb).isExecutable()) {
        if (testsupport::runningInCi())
            QFAIL("initdb of Debian's PostgreSQL is missing");
        QSKIP("Debian's PostgreSQL server programs are not installed");
    }

    const QString cluster = scratch.root() + QStringLiteral("/cluster");
    // Set up before the cluster exists, so it is already in place if a check below returns early.
    // Declared after scratch, it is destroyed first, while the folder is still there.
    datatest::ParadaDeSeguridad parada { bin + QStringLiteral("/pg_ctl"), cluster };
    // The cluster's own settings give the port: a free one, so that a server
    // of this computer on 5432 does not collide.
    const int puerto = puertoLibre();
    // puertoLibre gives 0 when it could not listen, and no cluster can be set up on that.
    QVERIFY(puerto > 0);
    QString porque;
    QVERIFY2(datatest::crearClusterPrueba(bin, cluster, puerto, &porque), qPrintable(porque));

    // Read before the start, to compare it later with the folder that the running server reports.
    const QString socket = servidor.carpetaSocket();

    // User and owner functions stay at their defaults here, so the start passes the real ownership
    // checks.
    servidor.setSoyServidor(true);
    servidor.setClusterDatos(cluster);
    Eventos eventos(servidor);
    QVERIFY(!servidor.ServidorBaseDatos_Iniciado());

    // On failure the message is the server's own log, or a note that there is none.
    QVERIFY2(servidor.ServidorBaseDatos_Iniciar(false),
             leer(cluster + QStringLiteral("/pg_ctl.log")).constData());
    QCOMPARE(servidor.ultimoResultado(), Resultado::Iniciado);
    QCOMPARE(eventos.lista,
             (QStringList { QStringLiteral("IniciandoServidor"), QStringLiteral("IniciadoServidor(true)") }));
    QVERIFY(servidor.ServidorBaseDatos_Iniciado());
    QVERIFY(servidor.MostrarVentanaServidor());

    // Reached through the socket folder and, since -i is passed, over TCP.
    for (const QString &host : { socket, QStringLiteral("127.0.0.1") }) {
        // The host is part of the name, so the two connections do not replace each other.
        const QString nombre = QStringLiteral("servidorlocal-") + host;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nombre);
            // The PostgreSQL client library takes a host that begins with a slash as a socket
            // folder, so the same call serves both ways in.
            db.setHostName(host);
            db.setPort(puerto);
            db.setUserName(QStringLiteral("postgres"));
            db.setDatabaseName(QStringLiteral("postgres"));
            QVERIFY2(db.open(), qPrintable(host + QStringLiteral(": ") + db.lastError().text()));
            QSqlQuery query(db);
            QVERIFY2(query.exec(QStringLiteral("SELECT current_setting('unix_socket_directories')")),
                     qPrintable(query.lastError().text()));
            QVERIFY(query.next());
            // The server's own setting shows that the -k value arrived unquoted and whole. Over
            // TCP it also shows that this is the server just started and not another one.
            QCOMPARE(query.value(0).toString(), socket);
            db.close();
        }
        // Runs after the inner block, when the handle and the query are gone.
        QSqlDatabase::removeDatabase(nombre);
    }

    // A second start finds it running.
    eventos.lista.clear();
    QVERIFY(servidor.ServidorBaseDatos_Iniciar(false));
    QCOMPARE(servidor.ultimoResultado(), Resultado::YaIniciado);
    QCOMPARE(eventos.lista, QStringList { QStringLiteral("IniciandoServidor") });

    QVERIFY(servidor.ServidorBaseDatos_Apagar());
    QVERIFY(!servidor.ServidorBaseDatos_Iniciado());
    // PostgreSQL removes this file when it shuts down in order, so its absence shows that the stop
    // waited for the end.
    QVERIFY(!QFileInfo::exists(cluster + QStringLiteral("/postmaster.pid")));
}

VENNICK_TEST_MAIN(TestServidorLocal)
#include "tst_servidorlocal.moc"
