// The database object on the engine under test: settings loaded from a
// connection file, connections set up through the setters, the shared
// connection and its idle reopen, status codes and events, failure
// classification, record keys, literals and the file helpers.
#include "common/elapsedclock.h"
#include "common/installationsettings.h"
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/procesos.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/connectionfile.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/xelcia4.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QtTest>

using data::ConnectionFile;
using data::FalloConexion;
using data::MotorConexion;
using data::OConexionBasedatos;
using data::XelCIA4;
using testsupport::Engine;

namespace {

using Claves = QList<QPair<QString, QString>>;

// Path of a file in the source tree, whose root comes from the environment. With
// VENNICK_SOURCE_DIR unset the root is empty and the path starts at "/"; the copies made from it
// then fail, which Entorno::preparado() reports.
QString sourceFile(const QString &relative)
{
    return qEnvironmentVariable("VENNICK_SOURCE_DIR") + u'/' + relative;
}

// Number of well-formed gateway lines in a connection file's text. It returns a count and not a
// yes or no, so that gatewayLineIsAddedOnce() can tell one line from a line added again at a later
// load.
int gatewayLines(const QString &content)
{
    // MultilineOption lets ^ and $ match at each line, not just at the ends of the whole text. A
    // line must be complete to count: "[VennickGateway]=0#" does, "[VennickGateway]=2#" or one
    // without its closing # does not.
    static const QRegularExpression line(QStringLiteral("^\\[vennickgateway\\]=[01]#$"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::MultilineOption);
    int n = 0;
    // Carriage returns are taken out of a copy first, so files with CR LF line ends count the same
    // as those with LF alone.
    for (auto it = line.globalMatch(QString(content).remove(u'\r')); it.hasNext(); it.next())
        ++n;
    return n;
}

// One test's world: scratch folders, a program context on them with the
// shipped installation settings and template, and a message recorder.
class Entorno
{
public:
    // Builds the world in order: paths into the context, files onto the disk, and last the context
    // made current. The copies are not checked here, as a constructor cannot fail a test; tests
    // that load a connection file call preparado() first.
    Entorno()
        : m_contexto(common::ProgramId::Halvex)
    {
        common::OMiPrograma &p = m_contexto.programa();
        p.LocalPath = m_carpetas.installDir();
        p.VennickData_Path = m_carpetas.dataRoot();
        // This name becomes a folder level under the data root: connectionStringRules() expects
        // its files below "<root>/halvex".
        p.NombreAplicacion = QStringLiteral("halvex");
        // QFile::copy() does not create folders, so the one for the template has to be there
        // before the copies.
        QDir().mkpath(m_carpetas.installDir() + QStringLiteral("/conexiones"));
        QFile::copy(sourceFile(QStringLiteral("installdata/instalacion.ini")),
                    m_carpetas.installDir() + QStringLiteral("/instalacion.ini"));
        QFile::copy(sourceFile(QStringLiteral("installdata/conexiones/standar.loconb")),
                    ConnectionFile::templatePath(m_carpetas.installDir()));
        // The current context is global to the process. The one replaced is kept, to be put back
        // when this object goes.
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
    }
    // Runs before the members are destroyed, so the global pointer has left m_contexto by the time
    // that object dies.
    ~Entorno() { common::ProgramContext::setCurrent(m_previo); }

    // True when both copies made by the constructor arrived. Without the template no connection
    // file could be written, and a test would fail later with a less clear cause.
    bool preparado() const
    {
        return QFile::exists(ConnectionFile::templatePath(m_carpetas.installDir()))
            && QFile::exists(m_carpetas.installDir() + QStringLiteral("/instalacion.ini"));
    }

    const testsupport::ScratchFolders &carpetas() const { return m_carpetas; }
    common::ProgramContext &contexto() { return m_contexto; }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }

    QString carpetaConexiones() const { return ConnectionFile::connectionsFolder(m_carpetas.dataRoot()); }

    // Gives a store the settings of this world's two folders. Both escribirConexion() and
    // contenido() call it before they open anything, so that they read and write files in the same
    // way.
    void prepararAlmacen(XelCIA4 &almacen) const
    {
        ConnectionFile::prepareStore(
            almacen, common::InstallationSettings(m_carpetas.installDir(), m_carpetas.dataRoot()));
    }

    // A connection file made from the template, with the keys changed
    // (an empty value removes nothing: it is written as empty text).
    QString escribirConexion(const QString &nombre, const Claves &claves, bool sinGateway = true)
    {
        // A test that uses the same name twice gets the same path, so two objects loaded through
        // cargar() share the file "prueba.locon".
        const QString ruta = carpetaConexiones() + u'/' + nombre;
        XelCIA4 almacen;
        prepararAlmacen(almacen);
        ConnectionFile::createFromTemplate(almacen, ConnectionFile::templatePath(m_carpetas.installDir()),
                                           ruta);
        // The file now exists with the template's values; it is opened through the store to change
        // just the keys given, so the others keep what the template says.
        almacen.Abrir(ruta, 0);
        for (const auto &[clave, valor] : claves)
            almacen.Escribir(clave, valor);
        // With the key taken out, the file is in the state in which a load has to add the gateway
        // line itself; gatewayLineIsAddedOnce() starts from there.
        if (sinGateway) {
            // The template has no gateway key; keep it that way.
            QString contenido = almacen.Contenido();
            contenido.remove(QRegularExpression(QStringLiteral("\\[VennickGateway\\]=[^\\r\\n]*#\\r?\\n?"),
                                                QRegularExpression::CaseInsensitiveOption));
            // Contenido() was edited as a local text, so the result must be handed back to the
            // store before it is closed.
            almacen.setContenido(contenido);
        }
        // Closed before the path is returned, since the caller opens the same file with a store of
        // its own.
        almacen.Cerrar();
        return ruta;
    }

    // Text of a connection file as the store reads it. Reading the file with QFile would not do:
    // what is on disk is not the plain text, as missingConnectionFileIsMadeFromTemplate() checks.
    QString contenido(const QString &ruta) const
    {
        XelCIA4 almacen;
        prepararAlmacen(almacen);
        almacen.Abrir(ruta, 2);
        const QString texto = almacen.Contenido();
        almacen.Cerrar();
        return texto;
    }

private:
    // Members are built in this order and destroyed in reverse, so the folders exist before the
    // context that is pointed at them and outlive it. The constructor relies on this when it reads
    // m_carpetas.
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    common::ScopedMessageRecorder m_mensajes;
};

// Keys that point an object at the test database of the engine.
Claves clavesDe(const testsupport::TestDatabase &t, const QString &baseDatos = QString())
{
    // A desktop object takes its database from the path that cargar() sets later. The server is
    // still given, because a load refuses a file whose server is empty.
    if (t.engine() == Engine::SQLite)
        return { { QStringLiteral("servidor"), QStringLiteral("127.0.0.1") },
                 { QStringLiteral("cluster"), QString() } };
    // Reached for the server engines alone: the SQLite case has returned above, so the settings
    // can be dereferenced here.
    const testsupport::ServerSettings s = *t.server();
    // An empty "sgbd" selects PostgreSQL and "MySQL" selects the other engine, which is the one
    // MariaDB is reached through. `baseDatos`, when given, replaces the test database, so a test
    // can name one that does not exist.
    return {
        { QStringLiteral("servidor"), s.host },
        { QStringLiteral("puerto"), QString::number(s.port) },
        { QStringLiteral("UID"), s.user },
        { QStringLiteral("PWD"), s.password },
        { QStringLiteral("catalogo"), baseDatos.isEmpty() ? t.databaseName() : baseDatos },
        { QStringLiteral("sgbd"), t.engine() == Engine::MariaDB ? QStringLiteral("MySQL") : QString() },
        { QStringLiteral("cluster"), QString() },
    };
}

// Loads the object from a connection file for the test database; SQLite
// objects are desktop objects on the test file (or on `baseDatos`).
bool cargar(OConexionBasedatos &o, Entorno &e, const testsupport::TestDatabase &t,
            const QString &baseDatos = QString())
{
    // Each call rewrites "prueba.locon" from the template, so changes made to it by an earlier
    // load do not carry over.
    const QString ruta = e.escribirConexion(QStringLiteral("prueba.locon"), clavesDe(t, baseDatos));
    if (t.engine() == Engine::SQLite)
        o.setAccess(true);
    XelCIA4 almacen;
    QString fichero = ruta;
    // The desktop flag has been set before this call because the load depends on it: in desktop
    // mode, for one, the password is not read from the file.
    if (!o.AbrirConexion(fichero, almacen, QString()))
        return false;
    // Set after the load, so that nothing taken from the file can replace them. With "PATH
    // ABSOLUTO" the database name is used as the full path of the file.
    if (t.engine() == Engine::SQLite) {
        o.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        o.BaseDatos_NombreBaseDatos = baseDatos.isEmpty() ? t.filePath() : baseDatos;
    }
    return true;
}

// A value only this connection sees: a temporary table.
bool marcar(QSqlDatabase db)
{
    // A temporary table lives as long as the connection that made it, on all three engines. That
    // makes it a mark: a connection that was closed and opened again under the same name no longer
    // has it.
    QSqlQuery q(db);
    return q.exec(QStringLiteral("CREATE TEMPORARY TABLE marcaconexion (x INTEGER)"));
}

// Whether the connection is still the one marcar() was called on. The count itself is not read:
// the query runs if the table is there and fails if it is not.
bool tieneMarca(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM marcaconexion"));
}

// The process number keeps test runs going on at the same time from using one name. The name is
// not looked up on the server; it is taken to be free because nothing here creates it.
QString nombreInexistente()
{
    return QStringLiteral("vtest_inexistente_%1").arg(QCoreApplication::applicationPid());
}

} // namespace

// Qt Test calls the slots in the order declared, and runs a test once per row of the slot with the
// same name plus "_data". The class has no fields: what a test needs is built inside it, so no
// test depends on another having run.
class TestOConexionBasedatos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsSettingsFromConnectionFile_data();
    void loadsSettingsFromConnectionFile();
    void initialDatabaseReplacesCatalogue();
    void missingConnectionFileIsMadeFromTemplate();
    void gatewayLineIsAddedOnce();
    void emptyServerEndsProgram_data();
    void emptyServerEndsProgram();
    void firewallNoticeAndSavedVariable();
    void copiarCopiesSettingsOnly();
    void clientComputerRaisesStatusByEight();
    void serverStartEventsFollowEventos();
    void connectionStringRules_data();
    void connectionStringRules();
    void serverConnectionsUseSetters();
    void classifiesFailures_data();
    void classifiesFailures();
    void goodConnectionStatus_data();
    void goodConnectionStatus();
    void missingDatabaseStatus_data();
    void missingDatabaseStatus();
    void wrongPasswordIsNotMissingDatabase();
    void unreachableServerIsFirewall();
    void localhostEsElMismoServidor();
    void eventsOnlyWhileEventos();
    void idleReadReopens_data();
    void idleReadReopens();
    void desktopReadLeavesErrorState();
    void sqliteNeverCreatesFile();
    void keysAreUniqueAcrossConnections();
    void keysStayAboveFloorAcrossRestarts();
    void literals_data();
    void literals();
    void literalsMatchBoundValues();
    void identifierQuoting();
    void esTablaVacia();
    void recordsetHelpersOfTheObject();
    void schemaScriptOfEngine();
    void fileHelpers();
    void versionBaseDatos();
};

// Each row writes one key into a connection file and names the one field it must end up in.
// `esperado` is a QVariant because the fields are texts, numbers and flags.
void TestOConexionBasedatos::loadsSettingsFromConnectionFile_data()
{
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QVariant>("esperado");

    QTest::newRow("servidor 127.0.0.1 es este equipo") << "servidor"
                                                       << "127.0.0.1"
                                                       << "SoyServidor" << QVariant(true);
    // On a computer that is itself called "localhost" this row would prove nothing, since the
    // match could come from the computer's name.
    if (common::ApisdeRED::NombreOrdenador().trimmed().toLower() != QLatin1String("localhost"))
        QTest::newRow("servidor localhost es este equipo") << "servidor"
                                                          << "localhost"
                                                          << "SoyServidor" << QVariant(true);
    // Left out when the computer has no name: the value would then be all blanks, and a load
    // refuses a blank server. Otherwise the row shows that case and surrounding blanks do not
    // count in the comparison.
    if (!common::ApisdeRED::NombreOrdenador().trimmed().isEmpty())
        QTest::newRow("servidor con el nombre del equipo, en mayúsculas y con blancos")
            << "servidor" << (QStringLiteral("  ") + common::ApisdeRED::NombreOrdenador().toUpper() + u' ')
            << "SoyServidor" << QVariant(true);
    QTest::newRow("servidor también en Empresa_IDE")
        << "servidor"
        << "db.example"
        << "Empresa_IDE" << QVariant(QStringLiteral("db.example"));
    QTest::newRow("sgbd MySQL elige MySQL") << "sgbd"
                                            << "MySQL"
                                            << "MySQL" << QVariant(true);
    QTest::newRow("sgbd vacío elige PostgreSQL") << "sgbd"
                                                 << ""
                                                 << "MySQL" << QVariant(false);
    // Only the MySQL value chooses MySQL in these rows; a name that is not known falls back to
    // PostgreSQL and does not make the load fail.
    QTest::newRow("sgbd de otro valor elige PostgreSQL") << "sgbd"
                                                         << "oracle"
                                                         << "MySQL" << QVariant(false);
    // The word "vacía" in the file stands for a password with no characters, so the field must
    // come out empty and not hold the word.
    QTest::newRow("pwd vacía es una contraseña vacía") << "PWD"
                                                       << "vacía"
                                                       << "BaseDatos_PassWord" << QVariant(QString());
    // In the file a line looks like "[key]=value#". A value with # or ] in it must come back whole
    // and not end at the first #.
    QTest::newRow("pwd con caracteres del formato de línea")
        << "PWD"
        << "s#cr]e%t"
        << "BaseDatos_PassWord" << QVariant(QStringLiteral("s#cr]e%t"));
    // The user name keeps its capitals, unlike the catalogue in the next row, which is trimmed and
    // put in lower case: " Halvex " becomes "halvex".
    QTest::newRow("uid escrito como UID") << "UID"
                                          << "Ana"
                                          << "BaseDatos_Usuario" << QVariant(QStringLiteral("Ana"));
    QTest::newRow("catalogo recortado y en minúsculas")
        << "catalogo"
        << " Halvex "
        << "BaseDatos_NombreBaseDatos" << QVariant(QStringLiteral("halvex"));
    QTest::newRow("puerto numérico") << "puerto"
                                     << "5433"
                                     << "BaseDatos_Puerto" << QVariant(5433);
    // Text that is no number gives 0 and the load still succeeds, since the test requires
    // AbrirConexion() to return true for every row.
    QTest::newRow("puerto no numérico toma 0") << "puerto"
                                               << "abc"
                                               << "BaseDatos_Puerto" << QVariant(0);
    QTest::newRow("puesto vacío toma 0") << "puesto"
                                         << ""
                                         << "VennickNet_Puesto" << QVariant(0);
    // The value expected is the template's own catalogue. It shows that an empty workstation
    // number does not cut the load short and leave other settings unread.
    QTest::newRow("puesto vacío no impide leer catalogo")
        << "puesto"
        << ""
        << "BaseDatos_NombreBaseDatos" << QVariant(QStringLiteral("vennick"));
    // The folder named does not exist. The load takes the text as it is and does not look for it
    // on the disk.
    QTest::newRow("cluster tal cual")
        << "cluster"
        << "/no/existe/cluster"
        << "BaseDatos_ClusterDatos" << QVariant(QStringLiteral("/no/existe/cluster"));
    QTest::newRow("servidorvennicknet") << "servidorvennicknet"
                                        << "net.example"
                                        << "VennickNet_Host" << QVariant(QStringLiteral("net.example"));
}

// Writes the row's key into a file made from the template, loads it into a new object and compares
// the field named. The other keys keep the template's values, so a difference comes from the key
// under test.
void TestOConexionBasedatos::loadsSettingsFromConnectionFile()
{
    QFETCH(QString, clave);
    QFETCH(QString, valor);
    QFETCH(QString, campo);
    QFETCH(QVariant, esperado);
    Entorno e;
    QVERIFY(e.preparado());
    const QString ruta = e.escribirConexion(QStringLiteral("ajustes.locon"), { { clave, valor } });
    OConexionBasedatos o;
    // Turns the object's signals off, as nothing here listens to them.
    o.Eventos = false;
    XelCIA4 almacen;
    QString fichero = ruta;
    QVERIFY2(o.AbrirConexion(fichero, almacen, QString()), qPrintable(clave + u'=' + valor));
    QCOMPARE(o.ficheroConexion, ruta);
    // Fields cannot be looked up by name, so this table joins the names used in the rows to the
    // values loaded. A row that names another field needs an entry here.
    const QMap<QString, QVariant> campos {
        { QStringLiteral("SoyServidor"), o.SoyServidor },
        { QStringLiteral("Empresa_IDE"), o.Empresa_IDE },
        { QStringLiteral("MySQL"), o.MySQL },
        { QStringLiteral("BaseDatos_PassWord"), o.BaseDatos_PassWord },
        { QStringLiteral("BaseDatos_Usuario"), o.BaseDatos_Usuario },
        { QStringLiteral("BaseDatos_NombreBaseDatos"), o.BaseDatos_NombreBaseDatos },
        { QStringLiteral("BaseDatos_Puerto"), o.BaseDatos_Puerto },
        { QStringLiteral("VennickNet_Puesto"), o.VennickNet_Puesto },
        { QStringLiteral("BaseDatos_ClusterDatos"), o.BaseDatos_ClusterDatos },
        { QStringLiteral("VennickNet_Host"), o.VennickNet_Host },
    };
    // Catches a mistyped field name in a row, which would otherwise be compared as an invalid
    // value and look like a wrong load.
    QVERIFY(campos.contains(campo));
    QVERIFY2(
        campos.value(campo) == esperado,
        qPrintable(
            QStringLiteral("%1=%2 gives %3 = %4").arg(clave, valor, campo, campos.value(campo).toString())));
    // Checked for every row, since the process name has to follow the engine chosen whatever key
    // the row changes.
    QCOMPARE(o.ServidorBaseDatos_NombreProceso,
             o.MySQL ? QStringLiteral("mariadbd") : QStringLiteral("postgres"));
    QCOMPARE(e.mensajes().count(), 0);
}

// Covers the choices a load makes from its arguments and the object's state: the initial database,
// desktop mode and an empty file name.
void TestOConexionBasedatos::initialDatabaseReplacesCatalogue()
{
    Entorno e;
    QVERIFY(e.preparado());
    const QString ruta = e.escribirConexion(QStringLiteral("inicial.locon"), { { "catalogo", "halvex" } });
    OConexionBasedatos o;
    o.Eventos = false;
    XelCIA4 almacen;
    // The initial database wins over the file's "halvex" and is trimmed and lower-cased like it.
    // "template1" is accepted here, although the same name as the file's own catalogue is refused
    // in emptyServerEndsProgram().
    QVERIFY(o.AbrirConexion(QString(ruta), almacen, QStringLiteral(" TEMPLATE1 ")));
    QCOMPARE(o.BaseDatos_NombreBaseDatos, QStringLiteral("template1"));

    // In desktop mode the password is not read and keeps its value.
    OConexionBasedatos escritorio;
    escritorio.setAccess(true);
    // A value set beforehand shows the difference between a password left alone and one read as
    // empty, which the template's would be.
    escritorio.BaseDatos_PassWord = QStringLiteral("antes");
    QVERIFY(escritorio.AbrirConexion(QString(ruta), almacen, QString()));
    QCOMPARE(escritorio.BaseDatos_PassWord, QStringLiteral("antes"));

    // An empty file argument takes ficheroConexion and gives it back.
    OConexionBasedatos otro;
    otro.Eventos = false;
    otro.ficheroConexion = ruta;
    QString vacio;
    // `vacio` is passed as a variable and not as a temporary because the path used is written back
    // into it.
    QVERIFY(otro.AbrirConexion(vacio, almacen, QString()));
    QCOMPARE(vacio, ruta);
    QCOMPARE(otro.BaseDatos_NombreBaseDatos, QStringLiteral("halvex"));
}

// Loading a path that is not there creates the file from the template and goes on with its values,
// so a first start needs no file prepared.
void TestOConexionBasedatos::missingConnectionFileIsMadeFromTemplate()
{
    Entorno e;
    QVERIFY(e.preparado());
    const QString ruta = e.carpetaConexiones() + QStringLiteral("/nueva.locon");
    QVERIFY(!QFile::exists(ruta));
    OConexionBasedatos o;
    o.Eventos = false;
    XelCIA4 almacen;
    QVERIFY(o.AbrirConexion(QString(ruta), almacen, QString()));
    QVERIFY(QFile::exists(ruta));
    // These are the template's values. They have to be changed here whenever the shipped template
    // changes.
    QCOMPARE(o.BaseDatos_NombreBaseDatos, QStringLiteral("vennick"));
    QCOMPARE(o.BaseDatos_Servidor, QStringLiteral("127.0.0.1"));
    QVERIFY(o.BaseDatos_PassWord.isEmpty());
    QCOMPARE(o.VennickNet_Puesto, 1);
    // Not a byte copy: the file on disk is the store's, not the plain template.
    QFile disco(ruta);
    QVERIFY(disco.open(QIODevice::ReadOnly));
    // The key name can be read in the plain template, so not finding it in the raw bytes proves
    // that the file went through the store.
    QVERIFY(!disco.readAll().contains("[catalogo]"));
    // A file without the template cannot be made: the load fails.
    QFile::remove(ConnectionFile::templatePath(e.carpetas().installDir()));
    OConexionBasedatos sinPlantilla;
    QVERIFY(!sinPlantilla.AbrirConexion(e.carpetaConexiones() + QStringLiteral("/otra.locon"), almacen,
                                        QString()));
}

// A load adds the gateway line when the file lacks it. The danger is in the later loads: if one
// did not recognise the line, the file would grow by a line at every start.
void TestOConexionBasedatos::gatewayLineIsAddedOnce()
{
    Entorno e;
    QVERIFY(e.preparado());
    const QString ruta = e.escribirConexion(QStringLiteral("gateway.locon"), {});
    QCOMPARE(gatewayLines(e.contenido(ruta)), 0);
    // The first pass adds the line; the second and third find it there and must leave the count at
    // 1. Each uses a new object, so what is known about the line comes from the file alone.
    for (int vez = 1; vez <= 3; ++vez) {
        OConexionBasedatos o;
        o.Eventos = false;
        XelCIA4 almacen;
        QVERIFY(o.AbrirConexion(QString(ruta), almacen, QString()));
        const QString texto = e.contenido(ruta);
        QVERIFY2(gatewayLines(texto) == 1, qPrintable(QStringLiteral("open %1:\n%2").arg(vez).arg(texto)));
        QVERIFY(texto.contains(QStringLiteral("[VennickGateway]=0#")));
    }
}

// `motivo` is the text that follows the file's path in the message. It is compared as a beginning,
// so a row may give just the first part of the sentence.
void TestOConexionBasedatos::emptyServerEndsProgram_data()
{
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("empty server") << "servidor"
                                  << ""
                                  << "» no indica el servidor de la base de datos. Ábralo con el gestor de "
                                     "conexiones, escriba el servidor y guárdelo.";
    QTest::newRow("blank server") << "servidor"
                                  << "   "
                                  << "» no indica el servidor de la base de datos.";
    // The rows leave the file's engine as the template has it, so names of both servers' own
    // databases are refused whichever engine is set. The message shows the name in lower case:
    // "INFORMATION_SCHEMA" is reported as «information_schema».
    for (const char *sistema : { "mysql", "INFORMATION_SCHEMA", "postgres", "template1", "sys" })
        QTest::newRow(sistema) << "catalogo" << sistema
                               << QStringLiteral(
                                      "» nombra la base de datos «%1», que es del propio servidor: el "
                                      "programa no puede trabajar en ella.")
                                      .arg(QString::fromLatin1(sistema).toLower());
}

// A file the program cannot work on is refused as it is read, naming the
// file and why, the splash gone first; in a program's start-up the program
// ends, elsewhere (the connection manager's test) the open just fails.
void TestOConexionBasedatos::emptyServerEndsProgram()
{
    QFETCH(QString, clave);
    QFETCH(QString, valor);
    QFETCH(QString, motivo);
    // The two passes differ in one thing: whether a splash closer is installed. That is how the
    // object tells a program's start-up from another use of it.
    for (const bool arranque : { true, false }) {
        Entorno e;
        QVERIFY(e.preparado());
        const QString ruta = e.escribirConexion(QStringLiteral("rechazada.locon"), { { clave, valor } });
        // Both numbers start at -1, which stands for "not called". The terminator is expected to
        // get 0 and the splash closer to see 0 messages, so 0 could not serve as the starting
        // value.
        int codigo = -1;
        int mensajesAlCerrarSplash = -1;
        common::ProcessTerminator previo = common::setProcessTerminator([&codigo](int c) { codigo = c; });
        OConexionBasedatos::CierreSplash cierreAnterior;
        // The closer notes how many messages had been shown when it ran. A count of 0 proves the
        // order: the splash goes first, or it could cover the message.
        if (arranque)
            cierreAnterior = OConexionBasedatos::setCierreSplash(
                [&] { mensajesAlCerrarSplash = int(e.mensajes().count()); });
        OConexionBasedatos o;
        XelCIA4 almacen;
        const bool cargado = o.AbrirConexion(QString(ruta), almacen, QString());
        if (arranque)
            OConexionBasedatos::setCierreSplash(cierreAnterior);
        // Both hooks are put back before the first check. A failed QVERIFY leaves the function at
        // once, and the hooks would then hold references to local variables that are gone.
        common::setProcessTerminator(previo);
        QVERIFY(!cargado);
        QCOMPARE(codigo, arranque ? 0 : -1);
        QCOMPARE(mensajesAlCerrarSplash, arranque ? 0 : -1);
        QCOMPARE(e.mensajes().count(), 1);
        QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Exclamation);
        const QString texto = e.mensajes().last().text;
        QVERIFY2(texto.startsWith(QStringLiteral("El fichero de conexión «") + ruta + motivo),
                 qPrintable(texto));
        // An empty server is a matter of the file's content, so the message must not send the user
        // to look at the internet connection.
        QVERIFY2(!texto.contains(u"internet", Qt::CaseInsensitive), qPrintable(texto));
    }
}

// The notice is wanted until "mostrarfirewall" is saved as "0", and also when the file cannot be
// read, so that doubt ends in showing it.
void TestOConexionBasedatos::firewallNoticeAndSavedVariable()
{
    Entorno e;
    QVERIFY(e.preparado());
    const QString ruta = e.escribirConexion(QStringLiteral("aviso.locon"), {});
    OConexionBasedatos o;
    XelCIA4 almacen;
    QString fichero = ruta;
    QVERIFY(o.MostrarAvisoFireWall(almacen, fichero));
    QVERIFY2(almacen.isOpen(), "the firewall notice leaves the file open");
    // MostrarAvisoFireWall() returns with the store open, so each call here is followed by a
    // Cerrar() before the store is used for something else.
    almacen.Cerrar();
    QCOMPARE(o.ficheroConexion, ruta);
    // Saved while the store is closed; the next call has to find the new value in the file, and
    // not in what the store held before.
    QVERIFY(o.Guardarvariable(QStringLiteral("mostrarfirewall"), QStringLiteral("0"), almacen));
    QVERIFY(!o.MostrarAvisoFireWall(almacen, fichero));
    almacen.Cerrar();
    // A file that cannot be read asks for the notice.
    QString carpeta = e.carpetaConexiones() + QStringLiteral("/carpeta.locon");
    // A folder with a connection file's name exists but cannot be read as a file, which gives the
    // failure without touching permissions.
    QVERIFY(QDir().mkpath(carpeta));
    OConexionBasedatos otro;
    QVERIFY(otro.MostrarAvisoFireWall(almacen, carpeta));
    almacen.Cerrar();
    QCOMPARE(e.mensajes().count(), 0);
}

// Copiar() carries over the connection's settings and its error state but not how the object
// behaves. No world is built, since nothing is read or opened.
void TestOConexionBasedatos::copiarCopiesSettingsOnly()
{
    OConexionBasedatos origen;
    origen.ficheroConexion = QStringLiteral("/x/y.locon");
    origen.ErrorString = QStringLiteral("fallo");
    origen.FireWallActivo = true;
    origen.BaseDatos_NombreBaseDatos = QStringLiteral("halvex");
    origen.BaseDatos_Usuario = QStringLiteral("u");
    origen.BaseDatos_PassWord = QStringLiteral("p");
    origen.BaseDatos_Servidor = QStringLiteral("h");
    origen.BaseDatos_Puerto = 5432;
    origen.SoyServidor = true;
    origen.MySQL = true;
    origen.setAccess(true);
    origen.vennickgateway = true;
    // From here on the values differ from those of a new object and are not to be copied; the
    // checks below expect the new object's values, so a copy by mistake would show.
    origen.Eventos = false;
    origen.UAC = false;
    origen.VennickNet_Puesto = 7;
    origen.ValorCierto = -1;

    // Starts as null: the first Copiar() has to create the object, and ownership stays with this
    // pointer.
    std::unique_ptr<OConexionBasedatos> destino;
    origen.Copiar(destino);
    QVERIFY(destino);
    // The first pass checks an object Copiar() made, the second one it was given. Both must hold
    // the same values.
    for (int vez = 0; vez < 2; ++vez) {
        QCOMPARE(destino->ficheroConexion, origen.ficheroConexion);
        QCOMPARE(destino->ErrorString, origen.ErrorString);
        QCOMPARE(destino->FireWallActivo, true);
        QCOMPARE(destino->BaseDatos_NombreBaseDatos, origen.BaseDatos_NombreBaseDatos);
        QCOMPARE(destino->BaseDatos_PassWord, origen.BaseDatos_PassWord);
        QCOMPARE(destino->BaseDatos_Puerto, 5432);
        QCOMPARE(destino->SoyServidor, true);
        QCOMPARE(destino->MySQL, true);
        QCOMPARE(destino->Access(), true);
        QCOMPARE(destino->vennickgateway, true);
        // Not copied: a new object's own values.
        QCOMPARE(destino->Eventos, true);
        QCOMPARE(destino->UAC, true);
        QCOMPARE(destino->VennickNet_Puesto, 0);
        QVERIFY(!destino->ValorCierto.isValid());
        QCOMPARE(destino->ComodinAsterisco, QStringLiteral("%"));
        origen.Copiar(destino);
    }
}

// Status codes come in two ranges: a computer that is not the server gets the plain code plus 8,
// so the code alone can tell where the program runs.
void TestOConexionBasedatos::clientComputerRaisesStatusByEight()
{
    OConexionBasedatos o;
    o.SoyServidor = false;
    qint32 codigo = 5;
    // The code is passed as a variable because the raised value is written back to it: 5 + 8 = 13,
    // and the caller sees 13 as well.
    o.setEstadoServidor(codigo);
    QCOMPARE(codigo, 13);
    QCOMPARE(o.EstadoServidor(), 13);
    o.SoyServidor = true;
    o.setEstadoServidor(5);
    QCOMPARE(o.EstadoServidor(), 5);
    // Desktop mode: the "server" always runs.
    o.setAccess(true);
    o.SoyServidor = false;
    QVERIFY(o.ServidorBaseDatos_Iniciado());
    // This is the 7 of a good connection plus 8, since SoyServidor was set to false just above.
    QCOMPARE(o.EstadoServidor(), 15);
}

// A start that fails is reported through the signal when Eventos is on, and by the return value in
// both cases.
void TestOConexionBasedatos::serverStartEventsFollowEventos()
{
    Entorno e;
    OConexionBasedatos o;
    o.SoyServidor = true;
    // The folder is never created, so no server can be started from it and the test does not touch
    // a server running on the computer.
    o.BaseDatos_ClusterDatos = e.carpetas().dataRoot() + QStringLiteral("/sin_cluster");
    QList<bool> iniciados;
    // The slot runs at once, inside the call that raises the signal, so the list can be checked on
    // the next line.
    connect(&o, &OConexionBasedatos::IniciadoServidor, this,
            [&iniciados](bool &correcto) { iniciados << correcto; });
    o.Eventos = false;
    QVERIFY(!o.ServidorBaseDatos_Iniciar(0));
    QVERIFY(iniciados.isEmpty());
    o.Eventos = true;
    QVERIFY(!o.ServidorBaseDatos_Iniciar(0));
    QCOMPARE(iniciados, QList<bool> { false });
    // SoyServidor is true, so the code is the plain one; on a client it would be raised by 8.
    QCOMPARE(o.EstadoServidor(), 2);
    // MySQL and desktop objects start nothing and say nothing.
    o.MySQL = true;
    QVERIFY(!o.ServidorBaseDatos_Iniciar(1));
    QCOMPARE(o.NombreProceso(), QStringLiteral("mariadbd"));
    o.MySQL = false;
    o.setAccess(true);
    QVERIFY(!o.ServidorBaseDatos_Iniciar(1));
    // Still the one entry from the PostgreSQL attempt, although Eventos has stayed on: the two
    // calls after it raised nothing.
    QCOMPARE(iniciados.size(), 1);
    QCOMPARE(o.NombreProceso(), QStringLiteral("postgres"));
}

// The rows follow how the path of a desktop database is put together: base folder, subfolder,
// name. The base is chosen by UAC, and "PATH ABSOLUTO" sets all of it aside.
void TestOConexionBasedatos::connectionStringRules_data()
{
    QTest::addColumn<QString>("subcarpeta");
    QTest::addColumn<bool>("uac");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("esperado"); // below "<root>" = data root, "<inst>" = installation

    // With no subfolder "datos" is used, and the application's name comes between the data root
    // and it.
    QTest::newRow("sin subcarpeta: datos bajo la carpeta de la aplicación")
        << "" << true << "a2008.xel"
        << "<root>/halvex/datos/a2008.xel";
    QTest::newRow("subcarpeta datoslocales") << "datoslocales" << true << "v2008.xel"
                                             << "<root>/halvex/datoslocales/v2008.xel";
    // The installation folder belongs to one program, so here the path has no level with the
    // application's name.
    QTest::newRow("sin UAC: la carpeta de instalación") << "datoslocales" << false << "h2008"
                                                        << "<inst>/datoslocales/h2008";
    QTest::newRow("PATH ABSOLUTO: el nombre es la ruta") << "PATH ABSOLUTO" << true << "/tmp/otra/Y.sqlite"
                                                         << "/tmp/otra/Y.sqlite";
    // Only the last part of the name is kept: "../../fuera.xel" becomes "fuera.xel" inside
    // "datos".
    QTest::newRow("un nombre con .. no sale de la carpeta") << "datos" << true << "../../fuera.xel"
                                                            << "<root>/halvex/datos/fuera.xel";
}

void TestOConexionBasedatos::connectionStringRules()
{
    QFETCH(QString, subcarpeta);
    QFETCH(bool, uac);
    QFETCH(QString, nombre);
    QFETCH(QString, esperado);
    Entorno e;
    // The scratch folders are made anew for each run, so the rows hold markers that are filled in
    // here.
    esperado.replace(QStringLiteral("<root>"), e.carpetas().dataRoot());
    esperado.replace(QStringLiteral("<inst>"), e.carpetas().installDir());
    OConexionBasedatos o;
    o.setAccess(true);
    o.UAC = uac;
    o.Basedatos_Subdirectorio = subcarpeta;
    o.BaseDatos_NombreBaseDatos = nombre;
    QString baseDatos;
    QString fichero;
    // The call registers a connection and returns its name; the database name and the file path
    // come back through the two arguments.
    const QString conexion = o.CadenaConexion(baseDatos, fichero);
    // The database name is given back as it was set, ".." included; it is the file path that has
    // been cleaned.
    QCOMPARE(baseDatos, nombre);
    QCOMPARE(QDir::cleanPath(fichero), QDir::cleanPath(esperado));
    // The second argument keeps Qt from opening the connection. The files of these rows do not
    // exist, and just the settings are of interest.
    QSqlDatabase db = QSqlDatabase::database(conexion, false);
    QVERIFY(db.isValid());
    QCOMPARE(db.driverName(), QStringLiteral("QSQLITE"));
    // The per-user folder is stored in the program's settings as a side effect of building such a
    // path, and just in these two conditions: UAC on and no absolute path.
    if (uac && subcarpeta != QLatin1String("PATH ABSOLUTO"))
        QCOMPARE(QDir::cleanPath(e.contexto().programa().LocalPath_UAC),
                 QDir::cleanPath(e.carpetas().dataRoot() + QStringLiteral("/halvex")));
}

// Each setting must arrive through its own setter of QSqlDatabase. No connection is opened, so the
// host does not have to exist.
void TestOConexionBasedatos::serverConnectionsUseSetters()
{
    OConexionBasedatos o;
    o.BaseDatos_Servidor = QStringLiteral("db.example");
    o.BaseDatos_Puerto = 5544;
    o.BaseDatos_Usuario = QStringLiteral("ana");
    // The password has the form of a connection string's next option. It must stay one value: the
    // database checked below is still "halvex", and the password comes back whole.
    o.BaseDatos_PassWord = QStringLiteral("s3creto;DATABASE=x");
    o.BaseDatos_NombreBaseDatos = QStringLiteral("halvex");

    QString baseDatos;
    // Holds text beforehand to show that a server connection empties it: there is no database
    // file.
    QString fichero = QStringLiteral("previo");
    QSqlDatabase pg = QSqlDatabase::database(o.CadenaConexion(baseDatos, fichero), false);
    QCOMPARE(fichero, QString());
    QCOMPARE(baseDatos, QStringLiteral("halvex"));
    QCOMPARE(pg.driverName(), QStringLiteral("QPSQL"));
    QCOMPARE(pg.databaseName(), QStringLiteral("halvex"));
    QCOMPARE(pg.hostName(), QStringLiteral("db.example"));
    QCOMPARE(pg.port(), 5544);
    QCOMPARE(pg.userName(), QStringLiteral("ana"));
    QCOMPARE(pg.password(), o.BaseDatos_PassWord);
    QVERIFY(!pg.connectOptions().contains(QStringLiteral("s3creto")));

    // PostgreSQL without a name: template1. MySQL: the server alone.
    o.BaseDatos_NombreBaseDatos.clear();
    QCOMPARE(QSqlDatabase::database(o.CadenaConexion(), false).databaseName(), QStringLiteral("template1"));
    o.MySQL = true;
    QSqlDatabase my = QSqlDatabase::database(o.CadenaConexion(), false);
    QCOMPARE(my.driverName(), QStringLiteral("QMYSQL"));
    QCOMPARE(my.databaseName(), QString());
    // "template1" is a PostgreSQL database, so on MySQL asking for it means the server with no
    // database chosen. Another name, as in the next check, is passed on.
    QCOMPARE(QSqlDatabase::database(o.CadenaConexion(QStringLiteral("template1")), false).databaseName(),
             QString());
    QCOMPARE(QSqlDatabase::database(o.CadenaConexion(QStringLiteral("otra")), false).databaseName(),
             QStringLiteral("otra"));

    // Descriptions for messages carry everything but the password.
    o.BaseDatos_NombreBaseDatos = QStringLiteral("halvex");
    const QString descripcion = o.descripcionConexion();
    for (const QString &parte : { QStringLiteral("MySQL"), QStringLiteral("db.example"),
                                  QStringLiteral("5544"), QStringLiteral("halvex"), QStringLiteral("ana") })
        QVERIFY2(descripcion.contains(parte), qPrintable(descripcion));
    QVERIFY(!descripcion.contains(QStringLiteral("s3creto")));
}

// Each row gives the engine, the server's text and its code. The enum values travel as int and are
// turned back in the test.
void TestOConexionBasedatos::classifiesFailures_data()
{
    QTest::addColumn<int>("motor");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<int>("esperado");
    const int pg = int(MotorConexion::PostgreSQL);
    const int my = int(MotorConexion::MySQL);
    QTest::newRow("MySQL 1049 base de datos desconocida")
        << my << "Unknown database 'x'"
        << "1049" << int(FalloConexion::BaseDatosInexistente);
    // The text says that the database is unknown, yet the code is another one. For MySQL the code
    // decides, as the text changes with the server's language.
    QTest::newRow("MySQL texto localizado sin 1049 no es inexistente")
        << my << "Base de datos desconocida 'x'"
        << "1045" << int(FalloConexion::Otro);
    QTest::newRow("MySQL 2003 servidor inaccesible") << my << "Can't connect"
                                                     << "2003" << int(FalloConexion::Inaccesible);
    // With no code, as in this and the next PostgreSQL rows, the text is what there is to go by.
    QTest::newRow("PostgreSQL conexión rechazada")
        << pg << "connection to server at \"127.0.0.1\", port 1 failed: Connection refused"
        << "" << int(FalloConexion::Inaccesible);
    QTest::newRow("PostgreSQL pg_hba.conf") << pg << "FATAL:  no pg_hba.conf entry for host \"10.0.0.2\""
                                            << "" << int(FalloConexion::ReglasHost);
    QTest::newRow("PostgreSQL arrancando") << pg << "FATAL:  the database system is starting up"
                                           << "" << int(FalloConexion::ServidorArrancando);
    QTest::newRow("PostgreSQL base de datos inexistente")
        << pg << "FATAL:  database \"halvex\" does not exist"
        << "" << int(FalloConexion::BaseDatosInexistente);
    // The user's name is chosen so that the text also holds the words of a missing database. A
    // search for those words alone would take a wrong password for a database to be created.
    QTest::newRow("PostgreSQL contraseña incorrecta")
        << pg << "FATAL:  password authentication failed for user \"database\" does not exist"
        << "" << int(FalloConexion::Otro);
    // The other way round: the text says nothing useful and the SQLSTATE is enough.
    QTest::newRow("PostgreSQL SQLSTATE 3D000") << pg << "otra lengua"
                                               << "3D000" << int(FalloConexion::BaseDatosInexistente);
    QTest::newRow("PostgreSQL SQLSTATE 08006") << pg << ""
                                               << "08006" << int(FalloConexion::Inaccesible);
    QTest::newRow("PostgreSQL SQLSTATE 57P03") << pg << ""
                                               << "57P03" << int(FalloConexion::ServidorArrancando);
    // When there is a SQLSTATE it outranks the text: this one is a syntax error, so the wording of
    // a missing database does not count.
    QTest::newRow("PostgreSQL SQLSTATE de sintaxis") << pg << "database \"x\" does not exist"
                                                     << "42601" << int(FalloConexion::Otro);
}

void TestOConexionBasedatos::classifiesFailures()
{
    QFETCH(int, motor);
    QFETCH(QString, texto);
    QFETCH(QString, codigo);
    QFETCH(int, esperado);
    // The server's text goes in as the database text and not as the driver text, which is the same
    // fixed phrase for every row.
    const QSqlError fallo(QStringLiteral("Unable to connect"), texto, QSqlError::ConnectionError, codigo);
    QCOMPARE(int(data::clasificarFalloConexion(MotorConexion(motor), fallo)), esperado);
}

void TestOConexionBasedatos::goodConnectionStatus_data()
{
    QTest::addColumn<bool>("soyServidor");
    QTest::addColumn<int>("esperado");
    QTest::newRow("en el servidor 7") << true << 7;
    QTest::newRow("en un cliente 15") << false << 15;
}

// Connects to the real test database and checks both the status and that what an earlier failure
// left behind has been cleared.
void TestOConexionBasedatos::goodConnectionStatus()
{
    QFETCH(bool, soyServidor);
    QFETCH(int, esperado);
    Entorno e;
    QVERIFY(e.preparado());
    VENNICK_OPEN_TEST_DATABASE(t);
    OConexionBasedatos o;
    o.Eventos = false;
    QVERIFY(cargar(o, e, *t));
    // After the load, which sets SoyServidor from the server's address. The test database is
    // usually on this computer, and the client row would otherwise never be tried.
    o.SoyServidor = soyServidor;
    // Leftovers of a failure, put there by hand. A good connection has to clear both.
    o.ErrorString = QStringLiteral("antes");
    o.FireWallActivo = true;
    o.ConexionPersistenteCrear(15);
    QVERIFY2(
        o.EstadoServidor() == esperado,
        qPrintable(
            QStringLiteral("status %1: %2").arg(o.EstadoServidor()).arg(e.mensajes().texts().join('|'))));
    QVERIFY(o.ErrorString.isEmpty());
    QVERIFY(!o.FireWallActivo);
    QSqlDatabase db = o.ConexionPersistente();
    QVERIFY(db.isOpen());
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT 1")));
    QVERIFY(!o.error);
    QCOMPARE(e.mensajes().count(), 0);
    QVERIFY(o.ExisteBaseDatos());
    QVERIFY(o.EstaActivoServidorSQLServer());
}

// A missing database is 13 on the server's own computer and 13 + 8 = 21 on a client.
void TestOConexionBasedatos::missingDatabaseStatus_data()
{
    QTest::addColumn<bool>("soyServidor");
    QTest::addColumn<int>("esperado");
    QTest::newRow("en el servidor 13") << true << 13;
    QTest::newRow("en un cliente 21") << false << 21;
}

void TestOConexionBasedatos::missingDatabaseStatus()
{
    QFETCH(bool, soyServidor);
    QFETCH(int, esperado);
    Entorno e;
    QVERIFY(e.preparado());
    VENNICK_OPEN_TEST_DATABASE(t);
    // For SQLite the missing database is a file path in an empty part of the scratch folder; for
    // the servers it is a name.
    const QString inexistente = t->engine() == Engine::SQLite
        ? e.carpetas().dataRoot() + QStringLiteral("/nohay.sqlite")
        : nombreInexistente();
    OConexionBasedatos o;
    QVERIFY(cargar(o, e, *t, inexistente));
    o.SoyServidor = soyServidor;
    QStringList errores;
    int correctas = 0;
    connect(&o, &OConexionBasedatos::errorConexion, this, [&errores](QString &texto) { errores << texto; });
    connect(&o, &OConexionBasedatos::ConexionOK, this, [&correctas] { ++correctas; });
    bool splashCerrado = false;
    int mensajesAlCerrar = -1;
    // As in emptyServerEndsProgram(), the count taken when the splash closes shows whether it went
    // before the message.
    OConexionBasedatos::CierreSplash previo = OConexionBasedatos::setCierreSplash([&] {
        splashCerrado = true;
        mensajesAlCerrar = int(e.mensajes().count());
    });
    e.mensajes().clear();
    o.ConexionPersistenteCrear(15);
    // Put back before the checks, because a failed one returns and the closer refers to local
    // variables.
    OConexionBasedatos::setCierreSplash(previo);
    QVERIFY2(o.EstadoServidor() == esperado,
             qPrintable(QStringLiteral("status %1: %2").arg(o.EstadoServidor()).arg(o.ErrorString)));
    QCOMPARE(correctas, 0);
    // A copy that can be changed, for an argument taken by reference.
    QString b = inexistente;
    QVERIFY(!o.ExisteBaseDatos(b));
    if (t->engine() == Engine::MariaDB) {
        // MySQL's unknown database is silent: the start-up creates it.
        QVERIFY(errores.isEmpty());
        QCOMPARE(e.mensajes().count(), 0);
        QVERIFY(!splashCerrado);
    } else {
        // One failure gives one signal and one message, not one for each layer it passes through.
        QCOMPARE(errores.size(), 1);
        QCOMPARE(e.mensajes().count(), 1);
        QVERIFY(splashCerrado);
        QCOMPARE(mensajesAlCerrar, 0);
        QVERIFY(e.mensajes().last().text.startsWith(QStringLiteral("No se ha podido conectar con la base de datos. ")));
        QCOMPARE(e.mensajes().last().icon, common::MessageIcon::None);
    }
    if (t->engine() == Engine::SQLite)
        QVERIFY2(!QFile::exists(inexistente), "an open never creates an SQLite file");
    else
        QVERIFY(!e.mensajes().texts().join(u' ').contains(t->server()->password));

    // A read of the shared connection reports the missing database too.
    errores.clear();
    // Reading the shared connection tries again to open it. It returns an invalid object on
    // failure, so a caller checks isValid() before using it.
    QSqlDatabase db = o.ConexionPersistente();
    if (t->engine() != Engine::SQLite) {
        QVERIFY(!db.isValid());
        QVERIFY(o.error);
        QCOMPARE(o.EstadoServidor(), esperado);
        QCOMPARE(errores.size(), 1);
    } else {
        QVERIFY(!db.isValid());
        QVERIFY(!QFile::exists(inexistente));
    }
}

// A server that refuses the password has said nothing about the database. The status must be 15
// and not the 13 of a missing one, or the start-up could try to create a database that is already
// there.
void TestOConexionBasedatos::wrongPasswordIsNotMissingDatabase()
{
    Entorno e;
    QVERIFY(e.preparado());
    VENNICK_OPEN_TEST_DATABASE(t);
    if (t->engine() == Engine::SQLite)
        QSKIP("SQLite files carry no password");
    // The two passes use a database that exists and one that does not; the wrong password has to
    // give the same answer for both.
    for (const QString &baseDatos : { t->databaseName(), nombreInexistente() }) {
        OConexionBasedatos o;
        QVERIFY(cargar(o, e, *t, baseDatos));
        // The process number makes the text unlikely to occur by chance in a host or user name, so
        // finding it in a message would mean that the password was shown.
        const QString malo = QStringLiteral("mala%1contraseña").arg(QCoreApplication::applicationPid());
        o.BaseDatos_PassWord = malo;
        // Keeps the code plain. On a client a good connection is also 15, as 7 + 8, and the check
        // could not tell the two apart.
        o.SoyServidor = true;
        e.mensajes().clear();
        o.ConexionPersistenteCrear(15);
        QVERIFY2(o.EstadoServidor() == 15,
                 qPrintable(QStringLiteral("%1: status %2, %3")
                                .arg(baseDatos)
                                .arg(o.EstadoServidor())
                                .arg(o.ErrorString)));
        QCOMPARE(e.mensajes().count(), 1);
        const QString mensaje = e.mensajes().last().text;
        QVERIFY2(!mensaje.contains(malo), qPrintable(mensaje));
        // The message must say what was tried: host, port, user and database, which is all a user
        // needs to find the wrong setting except the password.
        for (const QString &parte :
             { t->server()->host, QString::number(t->server()->port), t->server()->user, baseDatos })
            QVERIFY2(mensaje.contains(parte), qPrintable(mensaje + QStringLiteral(" lacks ") + parte));
        QVERIFY(!o.ErrorString.contains(malo));
        // What a window shows of it is a Spanish sentence, not the driver's.
        QVERIFY2(o.ErrorString.contains(u"compruebe el usuario y la contraseña"), qPrintable(o.ErrorString));
    }
}

// "localhost" and "127.0.0.1" reach the same server, at the port the
// connection names (the MySQL client would take "localhost" for its socket).
void TestOConexionBasedatos::localhostEsElMismoServidor()
{
    Entorno e;
    QVERIFY(e.preparado());
    VENNICK_OPEN_TEST_DATABASE(t);
    if (t->engine() == Engine::SQLite)
        QSKIP("no server");
    OConexionBasedatos o;
    QVERIFY(cargar(o, e, *t));
    // Replaces just the address after the load, so the port is still that of the test server; a
    // connection made some other way than by that port would not reach it.
    o.BaseDatos_Servidor = QStringLiteral("localhost");
    o.SoyServidor = true;
    o.ConexionPersistenteCrear(5);
    QVERIFY2(o.EstadoServidor() == OConexionBasedatos::EstadoConectado, qPrintable(o.ErrorString));
    QSqlQuery q(o.ConexionPersistente());
    QVERIFY(q.exec(QStringLiteral("SELECT 1")) && q.next());
    // Case and blanks around the name do not matter, and "localhost" is recognised even when the
    // computer's own name is given as empty.
    QVERIFY(data::ConnectionFile::isThisComputer(QStringLiteral(" LocalHost "), QString()));
}

// A server that does not answer gets its own code and sets the firewall flag, apart from a server
// that answers and refuses.
void TestOConexionBasedatos::unreachableServerIsFirewall()
{
    Entorno e;
    QVERIFY(e.preparado());
    VENNICK_OPEN_TEST_DATABASE(t);
    if (t->engine() == Engine::SQLite)
        QSKIP("no server");
    OConexionBasedatos o;
    QVERIFY(cargar(o, e, *t));
    o.BaseDatos_Puerto = 1; // nothing listens there
    // Without this the status would be raised by 8, from 8 to 16, on a test server that is not
    // this computer.
    o.SoyServidor = true;
    o.ConexionPersistenteCrear(5);
    // On both engines: nothing answering is never a server that answers.
    QCOMPARE(o.EstadoServidor(), 8);
    QVERIFY(o.FireWallActivo);
    QVERIFY2(o.ErrorString.startsWith(u"No se puede llegar al servidor"), qPrintable(o.ErrorString));
    // Reads keep code 1 for an unreachable server.
    o.FireWallActivo = false;
    // The flag was cleared just above, so finding it set again shows that the read found the
    // failure by itself and does not repeat the earlier result.
    QVERIFY(!o.ConexionPersistente().isValid());
    QCOMPARE(o.EstadoServidor(), 1);
    QVERIFY(o.FireWallActivo);
    QVERIFY(o.error);
    QVERIFY(!o.ErrorString.isEmpty());
}

// Eventos is looked at when a result is reported, so it can be switched on and off on one object
// between calls.
void TestOConexionBasedatos::eventsOnlyWhileEventos()
{
    Entorno e;
    QVERIFY(e.preparado());
    VENNICK_OPEN_TEST_DATABASE(t);
    OConexionBasedatos o;
    QVERIFY(cargar(o, e, *t));
    int correctas = 0;
    int errores = 0;
    connect(&o, &OConexionBasedatos::ConexionOK, this, [&correctas] { ++correctas; });
    connect(&o, &OConexionBasedatos::errorConexion, this, [&errores](QString &) { ++errores; });
    o.Eventos = false;
    o.ConexionPersistenteCrear(15);
    QCOMPARE(correctas, 0);
    o.Eventos = true;
    o.ConexionPersistenteCrear(15);
    QCOMPARE(correctas, 1);

    // A failure on every engine: a wrong password, or a missing file.
    if (t->engine() == Engine::SQLite)
        o.BaseDatos_NombreBaseDatos = e.carpetas().dataRoot() + QStringLiteral("/nohay.sqlite");
    else
        o.BaseDatos_PassWord = QStringLiteral("mala");
    // First the silent half: neither the explicit connection nor a read raises the signal, though
    // both fail.
    o.Eventos = false;
    o.ConexionPersistenteCrear(5);
    QCOMPARE(errores, 0);
    QVERIFY(!o.ConexionPersistente().isValid());
    QCOMPARE(errores, 0);
    o.Eventos = true;
    o.ConexionPersistenteCrear(5);
    QCOMPARE(errores, 1);
    // Still 1 from the good connection before: a failure does not raise ConexionOK as well.
    QCOMPARE(correctas, 1);
}

// The idle time counts in whole seconds and reopens above 300. So 300.9 s still counts as 300 and
// keeps the connection, while 301 s opens a new one.
void TestOConexionBasedatos::idleReadReopens_data()
{
    QTest::addColumn<qint64>("milisegundos");
    QTest::addColumn<bool>("misma");
    QTest::newRow("t+300 s: la misma conexión") << qint64(300000) << true;
    QTest::newRow("t+300,9 s: la misma conexión") << qint64(300900) << true;
    QTest::newRow("t+301 s: reabierta") << qint64(301000) << false;
}

void TestOConexionBasedatos::idleReadReopens()
{
    QFETCH(qint64, milisegundos);
    QFETCH(bool, misma);
    Entorno e;
    QVERIFY(e.preparado());
    VENNICK_OPEN_TEST_DATABASE(t);
    // Time moves only when the test says so, which lets it go past five minutes without waiting.
    common::ManualElapsedClock reloj;
    OConexionBasedatos o;
    o.Eventos = false;
    QVERIFY(cargar(o, e, *t));
    o.ConexionPersistenteCrear(15);
    QSqlDatabase db = o.ConexionPersistente();
    QVERIFY(db.isOpen());
    QVERIFY(marcar(db));
    // This read in between must start the idle time again. If it did not, the first row would
    // reach 100 + 300 = 400 s and be reopened, against what it expects.
    reloj.advanceSeconds(100);
    QVERIFY(tieneMarca(o.ConexionPersistente()));
    reloj.advanceMilliseconds(milisegundos);
    QSqlDatabase despues = o.ConexionPersistente();
    QVERIFY(despues.isOpen());
    // Desktop mode has no idle reopen.
    const bool esperado = misma || t->engine() == Engine::SQLite;
    // The mark tells the two cases apart: both connections are open and work, but a reopened one
    // has lost its temporary table.
    QVERIFY2(tieneMarca(despues) == esperado,
             qPrintable(QStringLiteral("after %1 ms: idle %2").arg(milisegundos).arg(o.TiempoSinConexion)));
    QVERIFY(!o.error);
}

// In desktop mode a read of the shared connection reports through its return value alone. Whatever
// error state the object held stays, after a good read and after a failed one.
void TestOConexionBasedatos::desktopReadLeavesErrorState()
{
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    if (t->engine() != Engine::SQLite)
        QSKIP("desktop mode only");
    OConexionBasedatos o;
    o.setAccess(true);
    o.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
    o.BaseDatos_NombreBaseDatos = t->filePath();
    // Values no new object would have, so that both clearing and overwriting them would be seen.
    o.error = true;
    o.ErrorString = QStringLiteral("anterior");
    o.FireWallActivo = true;
    int eventos = 0;
    connect(&o, &OConexionBasedatos::ConexionOK, this, [&eventos] { ++eventos; });
    connect(&o, &OConexionBasedatos::errorConexion, this, [&eventos](QString &) { ++eventos; });
    QVERIFY(o.ConexionPersistente().isOpen());
    o.BaseDatos_NombreBaseDatos = e.carpetas().dataRoot() + QStringLiteral("/falta.sqlite");
    QVERIFY(!o.ConexionPersistente().isValid());
    // Eventos has its starting value, true, so the silence comes from desktop mode and not from
    // the switch.
    QCOMPARE(eventos, 0);
    QVERIFY(o.error);
    QCOMPARE(o.ErrorString, QStringLiteral("anterior"));
    QVERIFY(o.FireWallActivo);
}

// SQLite by itself creates a file for a name that does not exist, and an empty database would then
// pass for a real one. Each way to reach the database is tried here on a missing file.
void TestOConexionBasedatos::sqliteNeverCreatesFile()
{
    Entorno e;
    OConexionBasedatos o;
    o.Eventos = false;
    o.setAccess(true);
    o.BaseDatos_NombreBaseDatos = QStringLiteral("nadie.xel");
    QString baseDatos;
    QString fichero;
    // Registers the connection without opening it and gives the path, which the last checks use to
    // look at the disk.
    const QString nombre = o.CadenaConexion(baseDatos, fichero);
    QVERIFY(!fichero.isEmpty());
    QVERIFY(!o.ExisteBaseDatos());
    QVERIFY(!o.EstaActivoServidorSQLServer());
    QVERIFY(!o.ConexionPersistente().isValid());
    o.ConexionPersistenteCrear(15);
    QCOMPARE(o.EstadoServidor(), 21); // client: 13 + 8
    // Even the caller opening the connection itself creates nothing.
    QSqlDatabase db = QSqlDatabase::database(nombre, false);
    // The connection's own settings forbid creating the file, so the rule holds even for code that
    // skips this object's methods.
    QVERIFY(!db.open());
    QVERIFY(!QFile::exists(fichero));
    // Looks at the folder too, since a side file left there would be a trace of an attempt to
    // create the database.
    QVERIFY(!QFileInfo::exists(QFileInfo(fichero).absolutePath())
            || QDir(QFileInfo(fichero).absolutePath()).isEmpty());
    // The second desktop database has its own folder and name fields, apart from those set above.
    o.MDB_Localpath = e.carpetas().dataRoot();
    o.MDB_NombreBaseDatos = QStringLiteral("segunda.xel");
    QVERIFY(!o.ConexionPersistenteMDB().isValid());
    QVERIFY(!QFile::exists(e.carpetas().dataRoot() + QStringLiteral("/segunda.xel")));
    // The message comes although Eventos is off: that switch governs the signals, not this
    // message.
    QVERIFY(e.mensajes().last().text.startsWith(QStringLiteral("Error en ConexionpersistenteMDB: ")));
}

// Two objects, each with its own connection, take keys in turn from one counter in the database.
// The keys must not repeat between them and must grow within each.
void TestOConexionBasedatos::keysAreUniqueAcrossConnections()
{
    Entorno e;
    QVERIFY(e.preparado());
    VENNICK_OPEN_TEST_DATABASE(t);
    OConexionBasedatos a;
    OConexionBasedatos b;
    a.Eventos = b.Eventos = false;
    QVERIFY(cargar(a, e, *t));
    QVERIFY(cargar(b, e, *t));
    a.ConexionPersistenteCrear(15);
    b.ConexionPersistenteCrear(15);
    QSet<qint64> vistas;
    qint64 ultimaA = 0;
    qint64 ultimaB = 0;
    constexpr int n = 300;
    for (int i = 0; i < n; ++i) {
        const qint64 ka = a.DameKey();
        const qint64 kb = b.DameKey();
        // DameKey() returns 0 when it fails, which is below the floor, so this check also catches
        // a failure; the messages are printed to show its cause.
        QVERIFY2(ka > OConexionBasedatos::sueloClaves() && kb > OConexionBasedatos::sueloClaves(),
                 qPrintable(QStringLiteral("%1 %2 %3").arg(ka).arg(kb).arg(e.mensajes().texts().join('|'))));
        QVERIFY2(ka > ultimaA && kb > ultimaB, "keys of one connection grow");
        QVERIFY2(!vistas.contains(ka) && !vistas.contains(kb),
                 qPrintable(QStringLiteral("repeat %1 %2").arg(ka).arg(kb)));
        vistas << ka << kb;
        ultimaA = ka;
        ultimaB = kb;
    }
    // The set drops repeats, so 300 keys from each of two objects have to leave 600 entries.
    QCOMPARE(vistas.size(), 2 * n);
    QVERIFY2(ultimaA > std::numeric_limits<qint32>::max(), "keys are 64-bit");
    QCOMPARE(e.mensajes().count(), 0);
    // The counter table has a lower-case name.
    QSqlQuery q(a.ConexionPersistente());
    QVERIFY(q.exec(QStringLiteral("SELECT ultimaclave FROM contadorclaves WHERE id = 1")));
    QVERIFY(q.next());
    // The counter stands at the highest key handed out, so no keys are set aside ahead by either
    // object.
    QCOMPARE(q.value(0).toLongLong(), std::max(ultimaA, ultimaB));
}

// The counter lives in the database and survives the object. A new one continues from it, or from
// the floor when that is higher.
void TestOConexionBasedatos::keysStayAboveFloorAcrossRestarts()
{
    Entorno e;
    QVERIFY(e.preparado());
    VENNICK_OPEN_TEST_DATABASE(t);
    qint64 primera = 0;
    {
        // The braces end the first object before the second is made, as when a program closes and
        // starts again.
        OConexionBasedatos o;
        o.Eventos = false;
        QVERIFY(cargar(o, e, *t));
        // No connection is made first: the first key of a new database is given directly, and it
        // is the floor plus 1.
        primera = o.DameKey();
        QCOMPARE(primera, OConexionBasedatos::sueloClaves() + 1);
    }
    // A raised floor (installation data with larger keys) moves the counter on.
    const qint64 suelo = OConexionBasedatos::sueloClaves();
    OConexionBasedatos::setSueloClaves(suelo + 1000000);
    OConexionBasedatos o;
    o.Eventos = false;
    QVERIFY(cargar(o, e, *t));
    // The stored counter is at the old floor + 1, below the raised floor, so it jumps: floor +
    // 1000000, plus 1 for this key.
    const qint64 segunda = o.DameKey();
    // The floor is shared by all objects of the process, so it is put back before the checks and
    // does not reach the tests that follow.
    OConexionBasedatos::setSueloClaves(suelo);
    QCOMPARE(segunda, suelo + 1000001);
    // The floor is low again, but the next key still grows: the counter moves up to a floor and
    // never down to it.
    QVERIFY(o.DameKey() > segunda);

    // No database: a message and 0.
    OConexionBasedatos vacio;
    vacio.setAccess(true);
    vacio.BaseDatos_NombreBaseDatos = e.carpetas().dataRoot() + QStringLiteral("/falta.sqlite");
    vacio.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
    // 0 is below the floor, so a caller can tell it from a real key.
    QCOMPARE(vacio.DameKey(), 0);
    QCOMPARE(e.mensajes().count(), 1);
}

// `fecha` and `hora` hold the SQL text expected, quotes included. NULL has none, and an empty text
// means that the value has no such part.
void TestOConexionBasedatos::literals_data()
{
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("fecha");
    QTest::addColumn<QString>("hora");
    QTest::newRow("QDate") << QVariant(QDate(2008, 12, 31)) << "'2008-12-31'"
                           << "'00:00:00'";
    QTest::newRow("QDateTime") << QVariant(QDateTime(QDate(2008, 12, 31), QTime(14, 5, 9))) << "'2008-12-31'"
                               << "'14:05:09'";
    // A time has no day, so the date literal is empty. The reverse is not so: a date without a
    // time counts as midnight.
    QTest::newRow("QTime: no es fecha") << QVariant(QTime(14, 5, 9)) << ""
                                        << "'14:05:09'";
    QTest::newRow("Null") << QVariant::fromValue(nullptr) << "NULL"
                          << "NULL";
    // A null that still has a type, as a database column gives it, must be treated like one
    // without.
    QTest::newRow("Null de columna") << QVariant(QMetaType::fromType<QDate>()) << "NULL"
                                     << "NULL";
    QTest::newRow("Empty") << QVariant() << "NULL"
                           << "NULL";
    QTest::newRow("texto ISO") << QVariant(QStringLiteral("2009-01-05")) << "'2009-01-05'"
                               << "'00:00:00'";
    // The hour is padded and the seconds are added: "9:05" becomes 09:05:00.
    QTest::newRow("texto de hora") << QVariant(QStringLiteral("9:05")) << ""
                                   << "'09:05:00'";
    QTest::newRow("texto que no es fecha") << QVariant(QStringLiteral("mañana")) << ""
                                           << "";
    // The whole part counts days from 30 December 1899, which makes 39813 the last day of 2008;
    // the fraction .5 is half a day, so noon.
    QTest::newRow("serie de día") << QVariant(39813.5) << "'2008-12-31'"
                                  << "'12:00:00'";
}

void TestOConexionBasedatos::literals()
{
    QFETCH(QVariant, valor);
    QFETCH(QString, fecha);
    QFETCH(QString, hora);
    // The literals are the same text in all four combinations of desktop and MySQL, so SQL built
    // with them does not depend on the engine.
    for (const bool escritorio : { true, false }) {
        for (const bool mysql : { true, false }) {
            OConexionBasedatos o;
            o.setAccess(escritorio);
            o.MySQL = mysql;
            QCOMPARE(o.Fecha(valor), fecha);
            QCOMPARE(o.hora(valor), hora);
        }
    }
}

// A date written as a literal has to find a row whose date was bound as a value; if the two forms
// differed, queries would miss rows without any error.
void TestOConexionBasedatos::literalsMatchBoundValues()
{
    Entorno e;
    QVERIFY(e.preparado());
    VENNICK_OPEN_TEST_DATABASE(t);
    OConexionBasedatos o;
    o.Eventos = false;
    QVERIFY(cargar(o, e, *t));
    QCOMPARE(o.ComodinAsterisco, QStringLiteral("%"));
    QSqlDatabase db = o.ConexionPersistente();
    QVERIFY(db.isOpen());
    QSqlQuery q(db);
    // SQLite has no date type; the column holds the date as text, and there the literal must match
    // it character by character.
    const QString tipoFecha = t->engine() == Engine::SQLite ? QStringLiteral("TEXT") : QStringLiteral("DATE");
    QVERIFY2(
        q.exec(QStringLiteral("CREATE TABLE literales (id BIGINT, dia ") + tipoFecha + QStringLiteral(")")),
        qPrintable(q.lastError().text()));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO literales (id, dia) VALUES (?, ?)")));
    q.addBindValue(1);
    q.addBindValue(QDate(2008, 12, 31));
    QVERIFY(q.exec());
    QVERIFY(
        q.exec(QStringLiteral("SELECT COUNT(*) FROM literales WHERE dia = ") + o.Fecha(QDate(2008, 12, 31))));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // IS is needed because a comparison with = NULL is never true in SQL. The count is 0 as the
    // one row has a date, and the query running at all shows that NULL came without quotes.
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM literales WHERE dia IS ")
                   + o.Fecha(QVariant::fromValue(nullptr))));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

// Names are put in lower case and quoted in the engine's way: double quotes, or backquotes for
// MySQL.
void TestOConexionBasedatos::identifierQuoting()
{
    OConexionBasedatos o;
    QCOMPARE(o.Identificador(QStringLiteral("Empresas")), QStringLiteral("\"empresas\""));
    o.MySQL = true;
    QCOMPARE(o.Identificador(QStringLiteral("Empresas")), QStringLiteral("`empresas`"));
    // A text that is not a plain name gives an empty result and is not quoted, so a caller has to
    // check for empty before building SQL with it.
    QCOMPARE(o.Identificador(QStringLiteral("x; DROP TABLE y")), QString());
    o.setAccess(true);
    // MySQL is still true here: desktop mode comes first when both are set.
    QCOMPARE(o.Identificador(QStringLiteral("ayuda")), QStringLiteral("\"ayuda\""));
}

// "Empty" here means that there is no current row to read, which is not quite the same as a table
// without rows.
void TestOConexionBasedatos::esTablaVacia()
{
    Entorno e;
    QVERIFY(e.preparado());
    VENNICK_OPEN_TEST_DATABASE(t);
    OConexionBasedatos o;
    o.Eventos = false;
    QVERIFY(cargar(o, e, *t));
    QSqlDatabase db = o.ConexionPersistente();
    QVERIFY(db.isOpen());
    QSqlQuery crear(db);
    QVERIFY(crear.exec(QStringLiteral("CREATE TABLE vacia (id BIGINT)")));
    QVERIFY(crear.exec(QStringLiteral("CREATE TABLE llena (id BIGINT)")));
    QVERIFY(crear.exec(QStringLiteral("INSERT INTO llena (id) VALUES (1)")));

    // The cast picks the overload; a bare nullptr could not. A null recordset counts as empty, so
    // callers need no check of their own.
    QVERIFY(o.EsTablaVacia(static_cast<const data::Recordset *>(nullptr)));
    data::Recordset rs;
    QVERIFY2(o.EsTablaVacia(rs), "closed");
    QVERIFY(rs.open(db, QStringLiteral("SELECT id FROM vacia")));
    QVERIFY2(o.EsTablaVacia(rs), "empty");
    QVERIFY(rs.open(db, QStringLiteral("SELECT id FROM llena")));
    // Opening a recordset places it on its first row, so it can be asked straight away, unlike a
    // query.
    QVERIFY2(!o.EsTablaVacia(rs), "on a row");
    rs.moveNext();
    QVERIFY2(o.EsTablaVacia(rs), "past the last row");

    QSqlQuery q(db);
    QVERIFY2(o.EsTablaVacia(q), "inactive query");
    QVERIFY(q.exec(QStringLiteral("SELECT id FROM llena")));
    // The table has a row, but a query just run stands before it. A caller has to call next()
    // first, or every result looks empty.
    QVERIFY2(o.EsTablaVacia(q), "before the first row");
    QVERIFY(q.next());
    QVERIFY2(!o.EsTablaVacia(q), "query on a row");
    QVERIFY(!q.next());
    QVERIFY2(o.EsTablaVacia(q), "query past the last row");
}

// The second argument of the move helpers chooses between asking and moving: true only tells
// whether there is a row, false goes to it.
void TestOConexionBasedatos::recordsetHelpersOfTheObject()
{
    Entorno e;
    QVERIFY(e.preparado());
    VENNICK_OPEN_TEST_DATABASE(t);
    OConexionBasedatos o;
    o.Eventos = false;
    QVERIFY(cargar(o, e, *t));
    QSqlDatabase db = o.ConexionPersistente();
    QSqlQuery crear(db);
    QVERIFY(crear.exec(QStringLiteral("CREATE TABLE dos (id BIGINT PRIMARY KEY, nombre VARCHAR(20))")));
    QVERIFY(crear.exec(QStringLiteral("INSERT INTO dos (id, nombre) VALUES (1, 'uno')")));
    QVERIFY(crear.exec(QStringLiteral("INSERT INTO dos (id, nombre) VALUES (2, 'dos')")));

    data::Recordset rs;
    QVERIFY(rs.open(db, QStringLiteral("SELECT id, nombre FROM dos ORDER BY id")));
    // The query's text alone does not tell the recordset which table and key a change belongs to;
    // both are named before the update below.
    rs.setBaseTable(QStringLiteral("dos"), QStringLiteral("id"));
    QVERIFY2(o.MoverSiguiente(&rs, true), "a next row exists");
    // Positions count from 1, and asking has left the recordset on the first row.
    QCOMPARE(rs.absolutePosition(), 1);
    QVERIFY(o.MoverSiguiente(&rs, false));
    QCOMPARE(rs.absolutePosition(), 2);
    QVERIFY2(!o.MoverSiguiente(&rs, true), "no row after the last");
    QVERIFY(o.MoverAnterior(&rs, false));
    QCOMPARE(rs.absolutePosition(), 1);

    rs.setValue(QStringLiteral("nombre"), QStringLiteral("Año"));
    // Writes the value set just above, which until then is held by the recordset. It is read back
    // with a separate query, so the check sees the database and not the recordset.
    QVERIFY(o.update(&rs, false));
    QSqlQuery leer(db);
    QVERIFY(leer.exec(QStringLiteral("SELECT nombre FROM dos WHERE id = 1")) && leer.next());
    QCOMPARE(leer.value(0).toString(), QStringLiteral("Año"));
}

// The script is chosen from the object's two flags: desktop, then MySQL, and PostgreSQL when
// neither is set.
void TestOConexionBasedatos::schemaScriptOfEngine()
{
    Entorno e;
    const QString carpeta = e.carpetas().installDir() + QStringLiteral("/datoslocales/bbdd");
    QDir().mkpath(carpeta);
    const QList<QPair<QString, int>> esquemas {
        { QStringLiteral("esquema_sqlite.sql"), 0 },
        { QStringLiteral("esquema_mysql.sql"), 1 },
        { QStringLiteral("esquema_postgresql.sql"), 2 },
    };
    // All three files are written before any is read, each with its own name inside, so a wrong
    // choice shows up as another file's text. The ñ checks that they are read as UTF-8.
    for (const auto &[nombre, motor] : esquemas) {
        QFile f(carpeta + u'/' + nombre);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("-- %1 ñ\n").arg(nombre).toUtf8());
    }
    for (const auto &[nombre, motor] : esquemas) {
        OConexionBasedatos o;
        o.setAccess(motor == 0);
        o.MySQL = motor == 1;
        // An empty name asks for the engine's own script, and the path used comes back in it.
        QString fichero;
        QCOMPARE(o.SQLScript(fichero), QStringLiteral("-- %1 ñ\n").arg(nombre));
        QCOMPARE(QFileInfo(fichero).fileName(), nombre);
    }
    OConexionBasedatos o;
    QString otro = carpeta + QStringLiteral("/no_existe.sql");
    // A name that is given is taken at its word: when the file is missing the result is empty,
    // with no fallback to the engine's script.
    QCOMPARE(o.SQLScript(otro), QString());
}

// Covers the path and copy helpers. No connection is needed; the files are made in the data root.
void TestOConexionBasedatos::fileHelpers()
{
    Entorno e;
    QCOMPARE(OConexionBasedatos::NombreFicheroPath(QStringLiteral("C:\\a\\b.txt")), QStringLiteral("b.txt"));
    QCOMPARE(OConexionBasedatos::NombreFicheroPath(QStringLiteral("/a/b.txt")), QStringLiteral("b.txt"));
    // A name is returned only when it comes after a separator, of either kind. A bare name and a
    // path that ends in a separator both give an empty text.
    QCOMPARE(OConexionBasedatos::NombreFicheroPath(QStringLiteral("b.txt")), QString());
    QCOMPARE(OConexionBasedatos::NombreFicheroPath(QStringLiteral("C:\\a\\")), QString());
    QCOMPARE(OConexionBasedatos::NombreFicheroPath(QString()), QString());

    OConexionBasedatos o;
    const QString raiz = e.carpetas().dataRoot();
    QString carpeta = raiz + u'/';
    // The argument is changed as well: the separator at the end is removed, as the next check
    // shows.
    QVERIFY(o.Existefichero(carpeta));
    QCOMPARE(carpeta, raiz);
    const QString origen = raiz + QStringLiteral("/origen.txt");
    const QString destino = raiz + QStringLiteral("/destino.txt");
    QFile f(origen);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("nuevo");
    // Closed so that the text is on the disk before the copy reads it.
    f.close();
    QFile d(destino);
    QVERIFY(d.open(QIODevice::WriteOnly));
    d.write("viejo");
    d.close();
    // Read-only on purpose: replacing the file below needs CopiarFichero() to lift this first.
    QFile::setPermissions(destino, QFileDevice::ReadOwner);
    // With false an existing target is kept and the call still succeeds. The permissions are
    // changed even so, as checked below.
    QVERIFY2(o.CopiarFichero(origen, destino, false), "no copy needed");
    QVERIFY(d.open(QIODevice::ReadOnly));
    QCOMPARE(d.readAll(), QByteArray("viejo"));
    d.close();
    QVERIFY2(QFileInfo(destino).isWritable(), "the target is made writable");
    // With true the target is replaced, although QFile::copy() by itself refuses to write over an
    // existing file.
    QVERIFY(o.CopiarFichero(origen, destino, true));
    QVERIFY(d.open(QIODevice::ReadOnly));
    QCOMPARE(d.readAll(), QByteArray("nuevo"));
    d.close();
    QString comodin = raiz + QStringLiteral("/*.txt");
    // A name with a wildcard is looked up as a pattern; both files made above match it.
    QVERIFY(o.Existefichero(comodin));
    QCOMPARE(e.mensajes().count(), 0);
}

// The version is a date kept in the database and shown as day, month and year.
void TestOConexionBasedatos::versionBaseDatos()
{
    Entorno e;
    QVERIFY(e.preparado());
    VENNICK_OPEN_TEST_DATABASE(t);
    OConexionBasedatos o;
    o.Eventos = false;
    QVERIFY(cargar(o, e, *t));
    // The database has no "version" table yet. The call answers with this fixed word, so a caller
    // compares with it before treating the text as a date.
    QCOMPARE(o.VersionBaseDatos(), QStringLiteral("VERROR"));
    QSqlQuery q(o.ConexionPersistente());
    const QString tipoFecha = t->engine() == Engine::SQLite ? QStringLiteral("TEXT") : QStringLiteral("DATE");
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE version (fechaversion ") + tipoFecha + QStringLiteral(")")));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO version (fechaversion) VALUES (?)")));
    q.addBindValue(QDate(2011, 3, 7));
    QVERIFY(q.exec());
    // Day and month have two digits: 7 March 2011 gives 07/03/2011. On SQLite the column is text,
    // so the stored date has to be turned into this form there too.
    QCOMPARE(o.VersionBaseDatos(), QStringLiteral("07/03/2011"));
}

VENNICK_TEST_MAIN(TestOConexionBasedatos)
#include "tst_oconexionbasedatos.moc"
