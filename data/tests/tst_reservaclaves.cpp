// Blocks of record keys on the engine under test: a block follows the
// counter and its floor, and two processes reserving blocks at the same time
// never get the same key. Run with "--reservar <engine> <database> <blocks>
// <size>" the executable is the second process: it prints the first key of
// each block it got.
#include "common/messagerecorder.h"
#include "common/tests/support/scopedprogramcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"

#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <cstdio>

using data::OConexionBasedatos;
using testsupport::Engine;

namespace {

constexpr char kChildSwitch[] = "--reservar";

// Points the object at the database: the SQLite file by its full path, or
// the database on the test server.
void apuntar(OConexionBasedatos &o, Engine engine, const QString &baseDatos)
{
    // The program the database object belongs to, in both processes.
    static testsupport::ScopedProgramContext programa;
    o.setPrograma(&programa.context().programa());
    o.Eventos = false;
    o.BaseDatos_NombreBaseDatos = baseDatos;
    if (engine == Engine::SQLite) {
        o.setAccess(true);
        o.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        return;
    }
    const testsupport::ServerSettings s = *testsupport::serverSettings(engine);
    o.MySQL = engine == Engine::MariaDB;
    o.BaseDatos_Servidor = s.host;
    o.BaseDatos_Puerto = s.port;
    o.BaseDatos_Usuario = s.user;
    o.BaseDatos_PassWord = s.password;
}

QString destino(const testsupport::TestDatabase &t)
{
    return t.engine() == Engine::SQLite ? t.filePath() : t.databaseName();
}

// The second process: prints "listo", then the first key of each block.
int reservarEnProceso(const QStringList &args)
{
    const QString motor = args.value(0);
    Engine engine = Engine::SQLite;
    if (motor == testsupport::engineName(Engine::PostgreSQL))
        engine = Engine::PostgreSQL;
    else if (motor == testsupport::engineName(Engine::MariaDB))
        engine = Engine::MariaDB;
    common::ScopedMessageRecorder mensajes;
    OConexionBasedatos o;
    apuntar(o, engine, args.value(1));
    const int bloques = args.value(2).toInt();
    const qint64 tamano = args.value(3).toLongLong();
    std::fputs("listo\n", stdout);
    std::fflush(stdout);
    for (int i = 0; i < bloques; ++i) {
        const qint64 primera = o.reservarClaves(tamano);
        if (primera == 0) {
            std::fprintf(stderr, "%s\n", qPrintable(mensajes.texts().join(QLatin1Char('|'))));
            return 1;
        }
        std::fprintf(stdout, "%lld\n", static_cast<long long>(primera));
    }
    return 0;
}

} // namespace

class TestReservaClaves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blockFollowsCounterAndFloor();
    void refusesEmptyBlock_data();
    void refusesEmptyBlock();
    void twoProcessesNeverShareAKey();
};

void TestReservaClaves::blockFollowsCounterAndFloor()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    common::ScopedMessageRecorder mensajes;
    OConexionBasedatos o;
    apuntar(o, t->engine(), destino(*t));
    const qint64 suelo = OConexionBasedatos::sueloClaves();
    // A new counter: the block starts right above the floor.
    QCOMPARE(o.reservarClaves(300), suelo + 1);
    QCOMPARE(o.DameKey(), suelo + 301);
    QCOMPARE(o.reservarClaves(30000), suelo + 302);
    QCOMPARE(o.DameKey(), suelo + 30302);
    // A raised floor moves the counter on before the block.
    OConexionBasedatos::setSueloClaves(suelo + 1000000);
    const qint64 alzada = o.reservarClaves(10);
    OConexionBasedatos::setSueloClaves(suelo);
    QCOMPARE(alzada, suelo + 1000001);
    QCOMPARE(o.DameKey(), suelo + 1000011);
    QCOMPARE(mensajes.count(), 0);
}

void TestReservaClaves::refusesEmptyBlock_data()
{
    QTest::addColumn<qint64>("n");
    QTest::newRow("none") << qint64(0);
    QTest::newRow("negative") << qint64(-300);
}

void TestReservaClaves::refusesEmptyBlock()
{
    QFETCH(qint64, n);
    VENNICK_OPEN_TEST_DATABASE(t);
    common::ScopedMessageRecorder mensajes;
    OConexionBasedatos o;
    apuntar(o, t->engine(), destino(*t));
    const qint64 antes = o.DameKey();
    QCOMPARE(o.reservarClaves(n), qint64(0));
    QCOMPARE(mensajes.count(), 1);
    QVERIFY2(mensajes.last().text.contains(QString::number(n)), qPrintable(mensajes.last().text));
    // Nothing was taken.
    QCOMPARE(o.DameKey(), antes + 1);

    // No database: DameKey's message and 0.
    OConexionBasedatos vacio;
    apuntar(vacio, Engine::SQLite,
            qEnvironmentVariable("VENNICK_DATA_ROOT") + QStringLiteral("/falta.sqlite"));
    QCOMPARE(vacio.reservarClaves(10), qint64(0));
    QCOMPARE(mensajes.count(), 2);
}

void TestReservaClaves::twoProcessesNeverShareAKey()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    common::ScopedMessageRecorder mensajes;
    OConexionBasedatos o;
    apuntar(o, t->engine(), destino(*t));
    // The counter exists before the race starts.
    QVERIFY(o.DameKey() > 0);
    constexpr int bloques = 100;
    constexpr qint64 tamano = 300;

    QProcess otro;
    otro.setProgram(QCoreApplication::applicationFilePath());
    otro.setArguments({ QLatin1String(kChildSwitch), testsupport::engineName(t->engine()), destino(*t),
                        QString::number(bloques), QString::number(tamano) });
    otro.start();
    QVERIFY(otro.waitForStarted());
    // Both loops start together.
    QVERIFY(otro.waitForReadyRead(30000));
    QList<qint64> primeras;
    for (int i = 0; i < bloques; ++i) {
        const qint64 primera = o.reservarClaves(tamano);
        QVERIFY2(primera > OConexionBasedatos::sueloClaves(),
                 qPrintable(mensajes.texts().join(QLatin1Char('|'))));
        primeras << primera;
    }
    QVERIFY(otro.waitForFinished(60000));
    QVERIFY2(otro.exitStatus() == QProcess::NormalExit && otro.exitCode() == 0,
             otro.readAllStandardError().constData());
    const QList<QByteArray> lineas = otro.readAllStandardOutput().split('\n');
    QCOMPARE(lineas.value(0), QByteArray("listo"));
    int suyas = 0;
    for (const QByteArray &linea : lineas.mid(1)) {
        if (linea.isEmpty())
            continue;
        primeras << linea.toLongLong();
        ++suyas;
    }
    QCOMPARE(suyas, bloques);

    std::sort(primeras.begin(), primeras.end());
    for (qsizetype i = 1; i < primeras.size(); ++i) {
        QVERIFY2(
            primeras.at(i) >= primeras.at(i - 1) + tamano,
            qPrintable(
                QStringLiteral("blocks at %1 and %2 overlap").arg(primeras.at(i - 1)).arg(primeras.at(i))));
    }
    QVERIFY(o.DameKey() >= primeras.last() + tamano);
    QCOMPARE(mensajes.count(), 0);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String(kChildSwitch))
        return reservarEnProceso(args.mid(2));
    testsupport::initTestProcess("TestReservaClaves");
    TestReservaClaves tc;
    QTEST_SET_MAIN_SOURCE_PATH
    // As QTest::qExec, with a thread warning failing the test.
    QTest::qInit(&tc, argc, argv);
    testsupport::vigilarAvisosDeHilos();
    int rc = QTest::qRun();
    QTest::qCleanup();
    if (testsupport::avisosDeHilosSinFallo() && rc == 0)
        rc = 1;
    testsupport::cleanupTestProcess();
    return rc;
}

#include "tst_reservaclaves.moc"
