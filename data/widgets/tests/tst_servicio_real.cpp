// The server control window over the real database object: a PostgreSQL
// cluster made by the test and a connection file whose server is 127.0.0.1
// (this computer is the server): the code-7 sentence, a stop by an
// administrator (the cluster stopped, code 5, the connection-lost handler
// once), a start again; and a client connection file to a closed port,
// whose first diagnosis finds code 16 and whose box names no password.
#include "common/messagerecorder.h"
#include "common/sessioninfo.h"
#include "common/tests/support/widgetsmain.h"
#include "data/controlservidor.h"
#include "data/servidorlocal.h"
#include "data/tests/support/clusterprueba.h"
#include "data/tests/support/programfixture.h"
#include "data/widgets/servicio.h"

#include <QLabel>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using data::OConexionBasedatos;
using data::Servicio;

namespace {

// Every answer is a constant, so the window meets a signed-in administrator without any login
// taking place. Both tests hand it to Servicio.
class Administrador final : public common::SessionInfo
{
public:
    bool isSignedIn() const override { return true; }
    bool isAdministrator() const override { return true; }
    qint64 userId() const override { return 1; }
    QString userName() const override { return QStringLiteral("jefe"); }
};

// Finds the label by its object name and reads it at once, so w must own a QLabel named Label1.
// The tests compare this sentence after each step.
QString frase(const Servicio &w)
{
    return w.findChild<QLabel *>(QStringLiteral("Label1"))->text();
}

} // namespace

class TestServicioReal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pararEIniciarElServidorDeEsteEquipo();
    void clienteSinServidor();

private:
    // Loads o (on the test's program) from a new connection file with the keys.
    bool abrir(OConexionBasedatos &o, const QString &nombre, const QList<QPair<QString, QString>> &claves)
    {
        // The program is set before AbrirConexion reads the file, so the object already belongs to
        // the test's context while it opens.
        o.setPrograma(&m_contexto.programa());
        data::XelCIA4 almacen;
        return o.AbrirConexion(datatest::escribirFicheroConexion(m_carpetas, nombre, claves), almacen,
                               QString());
    }

    // Declared before m_contexto and therefore destroyed after it. The connection files and the
    // cluster folder are created under these folders.
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto { common::ProgramId::Quintara };
};

void TestServicioReal::initTestCase()
{
    // The current context is a plain pointer to a member, which stays valid as long as the test
    // object, so all the test functions can use it.
    common::ProgramContext::setCurrent(&m_contexto);
    datatest::prepararPrograma(m_contexto, m_carpetas);
}

void TestServicioReal::pararEIniciarElServidorDeEsteEquipo()
{
    if (::geteuid() == 0)
        QSKIP("PostgreSQL does not run as root; scripts/run-tests runs this test unprivileged");
    const QString bin = data::ServidorLocal().carpetaBinarios();
    const QString initdb = bin + QStringLiteral("/initdb");
    // An empty folder would make the path "/initdb", so bin is tested as well as the file. Missing
    // programs fail the test in CI but only skip it elsewhere.
    if (bin.isEmpty() || !QFileInfo(initdb).isExecutable()) {
        if (testsupport::runningInCi())
            QFAIL("initdb of Debian's PostgreSQL is missing");
        QSKIP("Debian's PostgreSQL server programs are not installed");
    }
    const QString cluster = m_carpetas.root() + QStringLiteral("/cluster");
    // Built before the cluster exists and outside the inner block, so it is destroyed after o, and
    // also when a failed check returns early.
    datatest::ParadaDeSeguridad parada { bin + QStringLiteral("/pg_ctl"), cluster };
    // The same number goes to the new cluster and to the key puerto of the connection file; the
    // two must agree for the connection to reach this cluster.
    const int puerto = datatest::puertoLibreLocal();
    QString porque;
    QVERIFY2(datatest::crearClusterPrueba(bin, cluster, puerto, &porque), qPrintable(porque));

    common::MessageRecorder mensajes;
    // The recorder replaces the message service until the inner block has ended. The window and
    // the connection object are gone before the previous service returns.
    common::MessageService *previo = common::setMessageService(&mensajes);
    {
        // Reading the file starts the server of this computer.
        OConexionBasedatos o;
        QVERIFY(abrir(o, QStringLiteral("local.loconb"),
                      { { QStringLiteral("servidor"), QStringLiteral("127.0.0.1") },
                        { QStringLiteral("puerto"), QString::number(puerto) },
                        { QStringLiteral("UID"), QStringLiteral("postgres") },
                        { QStringLiteral("catalogo"), QStringLiteral("quintara") },
                        { QStringLiteral("cluster"), cluster } }));
        QVERIFY(o.SoyServidor);
        data::ServidorLocal &servidor = o.servidorLocal();
        QVERIFY(servidor.ServidorBaseDatos_Iniciado());
        // The program's database, on the server the file started (a file
        // naming the server's own "postgres" is refused).
        {
            // The braces end admin and q before removeDatabase, because Qt warns about a
            // connection that is still in use when it is removed.
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("crear"));
            admin.setHostName(QStringLiteral("127.0.0.1"));
            admin.setPort(puerto);
            admin.setUserName(QStringLiteral("postgres"));
            // The connection goes to "postgres" because the database quintara does not exist until
            // the statement below has run.
            admin.setDatabaseName(QStringLiteral("postgres"));
            QVERIFY2(admin.open(), qPrintable(admin.lastError().text()));
            QSqlQuery q(admin);
            QVERIFY2(q.exec(QStringLiteral("CREATE DATABASE quintara")), qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("crear"));

        Administrador sesion;
        QStringList perdidas;
        data::ControlServidorConexion control(o);
        // The handler keeps a reference to perdidas, so the list is declared before the window and
        // outlives it.
        Servicio w(control, sesion, [&perdidas](const QString &texto) { perdidas << texto; });
        w.Form_Activate();
        QCOMPARE(frase(w),
                 QStringLiteral("El Servidor de Base de Datos está Ejecutándose en este equipo y la "
                                "conexión con él es CORRECTA."));
        QCOMPARE(o.EstadoServidor(), 7);
        QVERIFY(o.Eventos);

        // One click has to change four things together: the sentence, the server's own state, the
        // code (7 becomes 5) and the error flag.
        w.Command10_Click();
        QCOMPARE(frase(w), QStringLiteral("Servidor Detenido"));
        QVERIFY(!servidor.ServidorBaseDatos_Iniciado());
        QCOMPARE(o.EstadoServidor(), 5);
        // The list holds exactly one entry, an empty string: the handler ran once and was given no
        // text.
        QCOMPARE(perdidas, QStringList { QString() });
        QVERIFY(o.error);

        w.Command11_Click();
        QCOMPARE(frase(w), QStringLiteral("Servidor Iniciado"));
        QVERIFY(servidor.ServidorBaseDatos_Iniciado());
        QCOMPARE(o.EstadoServidor(), 7);
        // The periodic check runs again once the server is back. The client test below expects the
        // opposite, a stopped timer.
        QVERIFY(w.Timer1()->isActive());
        QVERIFY2(mensajes.count() == 0, qPrintable(mensajes.texts().join(u'\n')));
        o.ConexionPersistenteCerrar();
        QVERIFY(o.ServidorBaseDatos_Apagar());
    }
    common::setMessageService(previo);
}

void TestServicioReal::clienteSinServidor()
{
    // Nothing is started on this port, so the connection attempt finds no server there.
    const int puerto = datatest::puertoLibreLocal();
    QVERIFY(puerto > 0);
    common::MessageRecorder mensajes;
    common::MessageService *previo = common::setMessageService(&mensajes);
    {
        OConexionBasedatos o;
        // AbrirConexion is expected to return true although no server answers: here success means
        // that the file was accepted, not that a connection exists.
        QVERIFY(abrir(o, QStringLiteral("cliente.loconb"),
                      { { QStringLiteral("servidor"), QStringLiteral("127.0.0.2") },
                        { QStringLiteral("puerto"), QString::number(puerto) },
                        { QStringLiteral("UID"), QStringLiteral("ana") },
                        { QStringLiteral("PWD"), QStringLiteral("Secreta.123") },
                        { QStringLiteral("catalogo"), QStringLiteral("vennick") } }));
        QVERIFY(!o.SoyServidor);
        Administrador sesion;
        data::ControlServidorConexion control(o);
        Servicio w(control, sesion, {});
        w.Form_Activate();
        // The help mark keeps the code of the diagnosis, 16, while EstadoServidor() gives 11
        // afterwards, so the two are checked separately.
        QCOMPARE(w.marcaAyuda(), QStringLiteral("16"));
        QVERIFY2(
            frase(w).startsWith(QStringLiteral("No hay conexión con el servidor del equipo '127.0.0.2'")),
            qPrintable(frase(w)));
        // Code 3 stored after the diagnosis, the periodic check stopped.
        QCOMPARE(o.EstadoServidor(), 11);
        QVERIFY(!w.Timer1()->isActive());
        QCOMPARE(mensajes.count(), 1);
        QVERIFY(mensajes.last().text.startsWith(QStringLiteral("No se ha podido conectar con la base de datos. ")));
        // The password came in through the key PWD, so it is looked for both in the text shown and
        // in the error text the object keeps.
        QVERIFY(!mensajes.last().text.contains(QStringLiteral("Secreta.123")));
        QVERIFY(!o.ErrorString.contains(QStringLiteral("Secreta.123")));
    }
    common::setMessageService(previo);
}

VENNICK_TEST_WIDGETS_MAIN(TestServicioReal)
#include "tst_servicio_real.moc"
