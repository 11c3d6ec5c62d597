// halvex started as the connection manager's "Conectarse" starts it: the
// installation may use a server, the program's INI names a server
// connection and the command line carries --conexion-servidor. The program
// then works on that server's database, and asks nothing first.
#include "common/installationsettings.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/connectionfile.h"
#include "data/xelcia4.h"
#include "shell/installstep.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using testsupport::Engine;

namespace {

QString programa()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/programs/halvex/halvex");
}

QString instalacion()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
}

// Sessions on the test database other than the test's own.
int sesionesAjenas(const testsupport::TestDatabase &t)
{
    QSqlQuery q(t.database());
    q.prepare(t.engine() == Engine::PostgreSQL
                  ? QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ? "
                                   "AND pid <> pg_backend_pid()")
                  : QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist WHERE db = ? "
                                   "AND id <> CONNECTION_ID()"));
    q.addBindValue(t.databaseName());
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// Ends the program and what it started (its splash): its process group.
void parar(QProcess &p)
{
    const qint64 pid = p.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGTERM);
    if (!p.waitForFinished(10000) && pid > 0) {
        ::kill(-pid_t(pid), SIGKILL);
        p.waitForFinished(5000);
    }
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
}

} // namespace

class TstHalvexServidor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trabajaConElServidorDeLaConexion();
};

void TstHalvexServidor::trabajaConElServidorDeLaConexion()
{
    testsupport::ScratchFolders carpetas;
    VENNICK_OPEN_TEST_DATABASE(t);
    if (t->engine() == Engine::SQLite)
        QSKIP("a server connection");
    QVERIFY2(QFileInfo(programa()).isExecutable(), qPrintable(programa()));
    shell::InstallStep paso(instalacion(), carpetas.dataRoot());
    QVERIFY2(paso.run(), qPrintable(paso.errors().join(u'\n')));
    // This user's installation may use a server.
    QVERIFY(testsupport::writeTestFile(carpetas.dataRoot() + QStringLiteral("/xel/instalacion.ini"),
                                       "[instalacion]\nmodoconexion=1\n"));

    // Halvex's own connection, pointed at the test server: what "Conectarse"
    // leaves in the program's INI.
    const QString ruta = data::ConnectionFile::connectionsFolder(carpetas.dataRoot())
        + QStringLiteral("/halvex.locon");
    QVERIFY(QFileInfo::exists(ruta));
    const testsupport::ServerSettings s = *t->server();
    data::XelCIA4 almacen;
    data::ConnectionFile::prepareStore(almacen,
                                       common::InstallationSettings(instalacion(), carpetas.dataRoot()));
    QCOMPARE(almacen.Abrir(ruta, 0), qint32(data::XelCIA4::Abierto));
    const QList<std::pair<QStringView, QString>> claves {
        { data::ConnectionFile::KeyServidor, s.host },
        { data::ConnectionFile::KeyPuerto, QString::number(s.port) },
        { data::ConnectionFile::KeyUid, s.user },
        { data::ConnectionFile::KeyPwd, s.password },
        { data::ConnectionFile::KeyCatalogo, t->databaseName() },
        { data::ConnectionFile::KeySgbd,
          t->engine() == Engine::MariaDB ? QStringLiteral("MySQL") : QString() },
        { data::ConnectionFile::KeyCluster, QString() },
        // The network notice, once dismissed for good.
        { data::ConnectionFile::KeyMostrarFirewall, QStringLiteral("0") },
    };
    for (const auto &[clave, valor] : claves)
        almacen.Escribir(clave.toString(), valor);
    almacen.Cerrar();

    QCOMPARE(sesionesAjenas(*t), 0);
    QProcess halvex;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    halvex.setProcessEnvironment(env);
    halvex.setProcessChannelMode(QProcess::ForwardedChannels);
    halvex.setChildProcessModifier([] { ::setpgid(0, 0); });
    halvex.start(programa(), { data::ConnectionFile::ServerArgument.toString() });
    QVERIFY(halvex.waitForStarted());
    // Whatever the outcome, nothing of it outlives the test.
    const struct Fin
    {
        QProcess &p;
        ~Fin() { parar(p); }
    } fin { halvex };
    // The program comes up on the server's database: a session of its own
    // there, while it runs.
    QTRY_VERIFY_WITH_TIMEOUT(sesionesAjenas(*t) > 0 || halvex.state() == QProcess::NotRunning, 30000);
    const bool enServidor = sesionesAjenas(*t) > 0;
    const bool sigue = halvex.state() == QProcess::Running;
    parar(halvex);
    QVERIFY2(sigue, "halvex ended");
    QVERIFY(enServidor);
    // Sessions go with the program, so the test database can be dropped.
    QTRY_COMPARE_WITH_TIMEOUT(sesionesAjenas(*t), 0, 10000);
}

VENNICK_TEST_MAIN(TstHalvexServidor)
#include "tst_halvexservidor.moc"
