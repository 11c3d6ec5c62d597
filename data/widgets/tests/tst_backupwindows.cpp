// The backup window and the MySQL maintenance window, offscreen: what the
// user sees (no empty box, no doubled label), the place over the owner, the
// wiring of the buttons to the runs, the wait panel and the refusal to close
// (also by Escape) while a run is going, a file chosen first and the backup
// started by its button on SQLite, a failed backup that leaves the window as
// it was, and the table list and check answers on MariaDB.
#include "common/installationsettings.h"
#include "common/messagerecorder.h"
#include "common/nodisponible.h"
#include "common/omiprograma.h"
#include "common/procesos.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/widgetsmain.h"
#include "data/connectionfile.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/programfixture.h"
#include "data/widgets/backupmysql.h"
#include "data/widgets/backuppostgres.h"
#include "data/xelcia4.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <functional>

using common::MessageAnswer;
using common::MessageIcon;
using common::MessageRecorder;
using data::BackupMySQL;
using data::BackUPPostgres;
using data::ConnectionFile;
using data::OConexionBasedatos;
using data::XelCIA4;
using testsupport::Engine;

namespace {

using datatest::sourceFile;

// A recorder that lets the test look at the window while each message is up,
// that is while the run that shows it is still going.
class Registro : public MessageRecorder
{
public:
    // Empty unless a test sets it. The lambdas assigned to it capture test locals by reference, so
    // a test that goes on showing messages after it has finished looking sets it back to nullptr
    // first.
    std::function<void(const common::MessageRequest &)> alMostrar;

protected:
    // The hook runs first and the base class then handles the request and supplies the answer. The
    // code that asked for the message is still waiting in this call, so the hook sees the window
    // in the middle of its run.
    MessageAnswer showMessage(const common::MessageRequest &request) override
    {
        // Calling an empty std::function throws, hence the test before the call.
        if (alMostrar)
            alMostrar(request);
        return MessageRecorder::showMessage(request);
    }
};

// One test's world: scratch folders, a program context with the shipped
// installation settings and connection template, the program's INI and the
// recorder as the message service.
class Entorno
{
public:
    // The context is prepared before it becomes the current one. The previous context and message
    // service are kept so that the destructor can put them back, which leaves nothing of one test
    // behind for the next.
    Entorno()
        : m_contexto(common::ProgramId::Halvex)
    {
        datatest::prepararPrograma(m_contexto, m_carpetas);
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
        m_servicioPrevio = common::setMessageService(&m_mensajes);
    }
    // Undoes the constructor in reverse order. Members are destroyed only after this body has run,
    // so neither global is left pointing at a dead context or recorder.
    ~Entorno()
    {
        common::setMessageService(m_servicioPrevio);
        common::ProgramContext::setCurrent(m_previo);
    }

    const testsupport::ScratchFolders &carpetas() const { return m_carpetas; }
    common::ProgramContext &contexto() { return m_contexto; }
    Registro &mensajes() { return m_mensajes; }

    // Stores the database version the program expects, written day first: the restore test passes
    // 01/02/2008 to match the QDate(2008, 2, 1) that prepararDatos puts in the version table.
    void versionEsperada(const QString &valor)
    {
        m_contexto.variablesEntorno().GuardarClave(QStringLiteral("backup"),
                                                   QStringLiteral("VersionBasedatos"), valor);
    }

    // Loads the object from a connection file for the test database; SQLite
    // objects are desktop objects on the test file.
    bool cargar(OConexionBasedatos &o, const testsupport::TestDatabase &t)
    {
        return datatest::cargarConexion(o, t, m_carpetas, QStringLiteral("ventana.locon"));
    }

private:
    // Declared before the context, so the folders exist when the context is built and outlive it
    // on the way out.
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    Registro m_mensajes;
    common::MessageService *m_servicioPrevio = nullptr;
};

// Runs one statement with its values bound by position. A failure is logged with the SQL and the
// driver's text and comes back as false, so callers can chain statements with && or wrap the call
// in QVERIFY. The QSqlDatabase passed by value is only a handle to the same connection.
bool ejecutar(QSqlDatabase db, const QString &sql, const QVariantList &valores = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    // Values go to the "?" marks in list order, the first value to the first mark.
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// The version table and one data table with one row.
bool prepararDatos(QSqlDatabase db)
{
    // The && chain stops at the first statement that fails, so no later one runs on a half-made
    // schema. The client id 3000000001 is above 2147483647, the largest signed 32-bit number,
    // hence BIGINT and qint64.
    return ejecutar(db, QStringLiteral("CREATE TABLE version (fechaversion DATE, version VARCHAR(50))"))
        && ejecutar(db, QStringLiteral("INSERT INTO version (fechaversion, version) VALUES (?, ?)"),
                    { QDate(2008, 2, 1), QStringLiteral("uno") })
        && ejecutar(
               db, QStringLiteral("CREATE TABLE clientes (idcliente BIGINT PRIMARY KEY, nombre VARCHAR(50))"))
        && ejecutar(db, QStringLiteral("INSERT INTO clientes (idcliente, nombre) VALUES (?, ?)"),
                    { qint64(3000000001), QStringLiteral("original") });
}

// Returns the name of the one client row. When the query fails or finds no row it returns a marker
// text instead of an empty string, so a failing QCOMPARE shows what went wrong.
QString nombreCliente(QSqlDatabase db)
{
    QSqlQuery q(db);
    // A query that has just run stands before its first row, so next() is needed before value().
    // It is tried only when exec() succeeded.
    if (!q.exec(QStringLiteral("SELECT nombre FROM clientes WHERE idcliente = 3000000001")) || !q.next())
        return QStringLiteral("<sin fila: %1>").arg(q.lastError().text());
    return q.value(0).toString();
}

// The client row as read from a backup file.
QString nombreEnCopia(const QString &fichero)
{
    // A connection name of its own keeps this read apart from the connections the test already has
    // open.
    const QString nombre = QStringLiteral("lectura_copia");
    QString valor;
    {
        // The inner block ends the life of db before removeDatabase is called. Qt warns that the
        // connection is still in use if a handle to it remains. The result is therefore held in
        // valor, outside the block.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(fichero);
        // Must be set before open(). Without the read-only option SQLite would create a missing
        // file and open it empty; with it, open() fails and the error text becomes the result.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        valor = db.open() ? nombreCliente(db) : db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
    return valor;
}

// Finds a descendant at any depth by object name and type; the brackets in names such as Label2(0)
// are simply part of the name. A missing child, or one of another type, gives null after a
// warning. Many callers use the result directly, so that warning is what explains a crash right
// after it.
template<typename T> T *hijo(QWidget &ventana, const QString &nombre)
{
    T *w = ventana.findChild<T *>(nombre);
    if (!w)
        qWarning("no child %s", qPrintable(nombre));
    return w;
}

// Reads the caption of a child whatever its kind: text for buttons and labels, title for group
// boxes. A missing child or one of another kind gives a marker text, so the comparison fails with
// a readable message rather than on a null pointer.
QString textoDe(QWidget &ventana, const QString &nombre)
{
    QObject *o = ventana.findChild<QObject *>(nombre);
    if (auto *b = qobject_cast<QAbstractButton *>(o))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(o))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(o))
        return g->title();
    return QStringLiteral("<no child %1>").arg(nombre);
}

// Each test asks this before it builds its Entorno, so a skipped test opens no database and
// installs no context. QSKIP leaves the test function at once.
bool engineIs(Engine engine)
{
    return testsupport::engineUnderTest() == engine;
}

// Shown at the end of a successful desktop backup; the text must match exactly.
const QString kExitoEscritorio = QStringLiteral("Copia de seguridad realizada con éxito");

// Builds the firewall notice expected on each tab, which differs only in the tool's name and the
// ending. With "pg_dump" and "no se podrá realizar con éxito." the text ends in "la copia de
// seguridad no se podrá realizar con éxito."
QString antivirus(const QString &programa, const QString &final)
{
    return QStringLiteral("ATENCIÓN: Si hay un cortafuegos entre este equipo y el servidor de base de datos, "
                          "debe permitir que el programa de PostgreSQL ")
        + programa + QStringLiteral(" se conecte al servidor; de lo contrario, la copia de seguridad ")
        + final;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot of the same name ending in _data supplies
// its rows. Each test builds its own Entorno, database and window, so the tests do not depend on
// their order.
class TestBackupWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // BackUPPostgres
    void backupWindowTexts_data();
    void backupWindowTexts();
    void backupWindowCentresOverOwner();
    void backupChosenFileThenButton();
    void backupWithoutFileOnlyWarns();
    void backupFailureLeavesWindowAsItWas();
    void restoreFromWindowBringsRowBack();
    void closeRefusedWhileCommand1Disabled();
    void synchroniseButton_data();
    void synchroniseButton();
    void openFolderButton_data();
    void openFolderButton();
    void mysqlRestoreRefusedFromWindow();
    // BackupMySQL
    void maintenanceWindowTexts();
    void maintenanceListsTablesAndChecks();
    void maintenanceWithoutTableList_data();
    void maintenanceWithoutTableList();
};

// ---------------------------------------------------------------------------
// The backup window

void TestBackupWindows::backupWindowTexts_data()
{
    // QFETCH finds these columns by name and needs the same type, and the values of each row
    // follow the order in which the columns are added.
    QTest::addColumn<QString>("edicion");
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<bool>("sincronizarVisible");
    QTest::newRow("desktop edition on the desktop file") << QStringLiteral("Desktop") << false << false;
    QTest::newRow("network edition on PostgreSQL") << QStringLiteral("red") << true << true;
}

// Checks the captions, the initial state and which parts are shown, once for each edition. The
// PostgreSQL row also runs in the SQLite executable, because its connection object is only filled
// in and never loaded from a file.
void TestBackupWindows::backupWindowTexts()
{
    QFETCH(QString, edicion);
    QFETCH(bool, postgres);
    QFETCH(bool, sincronizarVisible);
    if (!engineIs(Engine::SQLite))
        QSKIP("runs in the SQLite executable only");
    Entorno e;
    e.contexto().programa().version = edicion;
    // Stays null in the PostgreSQL row, which is how the expected folder is chosen further down.
    // It is declared before the connection object and the window, so it is destroyed after both.
    std::unique_ptr<testsupport::TestDatabase> t;
    OConexionBasedatos o;
    o.setPrograma(&e.contexto().programa());
    if (postgres) {
        // Nothing reaches a server: the window only asks for the engine and
        // the file path when it loads.
        o.BaseDatos_Servidor = QStringLiteral("127.0.0.1");
        o.BaseDatos_Puerto = 1;
        o.BaseDatos_NombreBaseDatos = QStringLiteral("programa");
    } else {
        // The macro declares its variable inside this block, so ownership moves to t. Otherwise
        // the test database would be gone before the window is built.
        VENNICK_OPEN_TEST_DATABASE(abierta);
        t = std::move(abierta);
        QVERIFY(e.cargar(o, *t));
    }
    BackUPPostgres ventana(o);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    QCOMPARE(ventana.windowTitle(), QStringLiteral("Copia de Seguridad de la Base de Datos"));
    QVERIFY(!ventana.isModal());
    auto *solapa = hijo<QTabWidget>(ventana, QStringLiteral("Solapa1"));
    QVERIFY(solapa);
    QCOMPARE(solapa->count(), 2);
    // The trailing space belongs to the caption, as the comparison is exact.
    QCOMPARE(solapa->tabText(0), QStringLiteral("Crear Copia de Seguridad "));
    QCOMPARE(solapa->tabText(1), QStringLiteral("Restaurar Copia de Seguridad"));

    const QList<QPair<QString, QString>> textos {
        { QStringLiteral("Label2(0)"), QStringLiteral("Guardar la copia de seguridad en:") },
        { QStringLiteral("Browsedestination"), QStringLiteral("Examinar...") },
        { QStringLiteral("Label2(9)"), QStringLiteral("Ruta física del fichero de datos:") },
        { QStringLiteral("Command6"), QStringLiteral("Abrir Carpeta") },
        { QStringLiteral("Command1"), QStringLiteral("Realizar Copia de Seguridad") },
        { QStringLiteral("verproceso"), QStringLiteral("Ver ventana de proceso") },
        { QStringLiteral("Label2(1)"), QStringLiteral("Recuperar la copia de seguridad desde:") },
        { QStringLiteral("Command3"), QStringLiteral("Examinar...") },
        { QStringLiteral("Command4"),
          QStringLiteral("Restaurar Copia de Seguridad Total (Sustituye una base de datos por otra)") },
        { QStringLiteral("Command5"),
          QStringLiteral("Sincronizar Bases de Datos (Sincroniza los datos de la base de datos original y de "
                         "la copia)") },
        { QStringLiteral("Command2"), QStringLiteral("Salir") },
        { QStringLiteral("Label2(5)"),
          antivirus(QStringLiteral("pg_dump"), QStringLiteral("no se podrá realizar con éxito.")) },
        { QStringLiteral("Label2(4)"),
          antivirus(QStringLiteral("pg_restore"), QStringLiteral("no podrá restaurarse con éxito.")) },
    };
    // QVERIFY2 rather than QCOMPARE, so that a failure names the child along with the text found,
    // which a loop over many children would otherwise hide.
    for (const auto &[nombre, texto] : textos)
        QVERIFY2(textoDe(ventana, nombre) == texto, qPrintable(nombre + u'=' + textoDe(ventana, nombre)));
    for (const QString &nombre : { QStringLiteral("Browsedestination"), QStringLiteral("Command3") })
        QCOMPARE(hijo<QPushButton>(ventana, nombre)->toolTip(),
                 QStringLiteral("Permite cambiar el directorio de la copia de seguridad"));

    auto *destino = hijo<QLineEdit>(ventana, QStringLiteral("Destino"));
    QVERIFY(destino->text().isEmpty());
    QVERIFY(destino->isReadOnly());
    QVERIFY(hijo<QPushButton>(ventana, QStringLiteral("Command1"))->isEnabled());
    QVERIFY(hijo<QPushButton>(ventana, QStringLiteral("Command2"))->isEnabled());
    QVERIFY(hijo<QWidget>(ventana, QStringLiteral("Picture2"))->isHidden());
    // isHidden() looks at the widget's own flag and not at its parents. It therefore gives the
    // right answer for a child on the tab page that is not in front, where isVisible() would be
    // false in any case.
    QCOMPARE(!hijo<QWidget>(ventana, QStringLiteral("Command5"))->isHidden(), sincronizarVisible);
    // The PostgreSQL notices and the process check box only for PostgreSQL.
    for (const QString &nombre :
         { QStringLiteral("Shape1(1)"), QStringLiteral("Shape1(0)"), QStringLiteral("verproceso") })
        QVERIFY2(hijo<QWidget>(ventana, nombre)->isHidden() != postgres, qPrintable(nombre));

    // The folder above the database file's folder; empty on a server.
    const QString esperado
        = t ? QFileInfo(QFileInfo(t->filePath()).absolutePath()).absolutePath() + u'/' : QString();
    // For a file /a/b/datos.db the inner absolutePath() gives /a/b and the outer one /a, so the
    // box must show /a/ with the closing slash.
    QCOMPARE(hijo<QLineEdit>(ventana, QStringLiteral("Text1"))->text(), esperado);
    // No empty box: the folder row only with a database file, the copy panel
    // only once a copy of the tables runs, and no label repeating Label2(0).
    for (const QString &nombre :
         { QStringLiteral("Label2(9)"), QStringLiteral("Text1"), QStringLiteral("Command6") })
        QVERIFY2(hijo<QWidget>(ventana, nombre)->isHidden() == postgres, qPrintable(nombre));
    QVERIFY(hijo<QWidget>(ventana, QStringLiteral("CreandoCopia"))->isHidden());
    QStringList visibles;
    // isVisibleTo() tells whether a label would show if the window did, which leaves out hidden
    // labels and those on the tab page behind. The count below must be exactly 1: 0 would mean a
    // lost caption and 2 a doubled one.
    for (const QLabel *l : ventana.findChildren<QLabel *>()) {
        if (l->isVisibleTo(&ventana) && !l->text().isEmpty())
            visibles << l->text();
    }
    QCOMPARE(visibles.count(QStringLiteral("Guardar la copia de seguridad en:")), 1);
    QCOMPARE(e.mensajes().count(), 0);
}

// Checks the position of the window when it has an owner on screen.
void TestBackupWindows::backupWindowCentresOverOwner()
{
    if (!engineIs(Engine::SQLite))
        QSKIP("runs in the SQLite executable only");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    OConexionBasedatos o;
    QVERIFY(e.cargar(o, *t));
    QWidget dueno;
    dueno.setGeometry(40, 30, 760, 560);
    dueno.show();
    // The owner deletes this window when it goes out of scope at the end of the test. The
    // connection object is declared before the owner and so outlives the window that refers to it.
    auto *ventana = new BackUPPostgres(o, &dueno);
    ventana->show();
    QVERIFY(QTest::qWaitForWindowExposed(ventana));
    // Centred when shown, 250 twips (17 pixels) above the owner's middle.
    const QPoint centro = ventana->frameGeometry().center();
    // A twip is 1/1440 inch, so at 96 pixels per inch 250 twips are 16.67 pixels, rounded to 17.
    // Leaving window frames aside, the owner's centre is (419, 309) and the window's should be
    // near (419, 292). One pixel of slack covers integer halving.
    QVERIFY2(qAbs(centro.x() - dueno.frameGeometry().center().x()) <= 1
                 && qAbs(centro.y() - (dueno.frameGeometry().center().y() - 17)) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(centro.x()).arg(centro.y())));
}

// Follows a whole backup from the file dialog to the finished copy. The state during the run is
// captured from the message hook and compared afterwards.
void TestBackupWindows::backupChosenFileThenButton()
{
    if (!engineIs(Engine::SQLite))
        QSKIP("runs in the SQLite executable only");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(prepararDatos(t->database()));
    OConexionBasedatos o;
    QVERIFY(e.cargar(o, *t));
    BackUPPostgres ventana(o);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    // What the window shows while the success message is up.
    struct Vista
    {
        // The defaults are the opposite of what the test expects, so a value that was not filled
        // in cannot pass by accident.
        bool visibleTrasCerrar = false;
        bool command1 = true;
        bool command2 = true;
        bool espera = false;
        QString textoEspera;
    };
    // The snapshots are judged after the run, because a QVERIFY that fails inside the lambda would
    // return only from the lambda and the test would carry on.
    QList<Vista> vistas;
    e.mensajes().alMostrar = [&](const common::MessageRequest &) {
        // Tries to close the window in mid-run; the isVisible() taken next shows whether the
        // attempt was refused. The values must follow the order of the fields in Vista.
        ventana.close();
        vistas.append({ ventana.isVisible(),
                        hijo<QPushButton>(ventana, QStringLiteral("Command1"))->isEnabled(),
                        hijo<QPushButton>(ventana, QStringLiteral("Command2"))->isEnabled(),
                        hijo<QWidget>(ventana, QStringLiteral("Picture2"))->isVisible(),
                        hijo<QLabel>(ventana, QStringLiteral("label1"))->text() });
    };

    const QString elegido = e.carpetas().home() + QStringLiteral("/Copia elegida.tarxel");
    // The name has to be queued before the click, since mouseClick returns only after the button's
    // handler has run, dialog included.
    e.mensajes().queueFileName(elegido);
    QTest::mouseClick(hijo<QPushButton>(ventana, QStringLiteral("Browsedestination")), Qt::LeftButton);

    // The save dialog as set up by the window.
    QCOMPARE(e.mensajes().count(MessageRecorder::Kind::SaveFile), 1);
    const MessageRecorder::Record dialogo = e.mensajes().records().first();
    QCOMPARE(dialogo.kind, MessageRecorder::Kind::SaveFile);
    QCOMPARE(dialogo.title, QStringLiteral("Guardar Fichero de Copia de Seguridad"));
    QCOMPARE(dialogo.filter, QStringLiteral("Copias de Seguridad Xel (*.tarxel)|*.tarxel"));
    QCOMPARE(dialogo.defaultExtension, QStringLiteral("tarxel"));
    // The proposed name carries no extension; that is given to the dialog separately as the
    // default extension.
    QCOMPARE(dialogo.fileName, QStringLiteral("Copia_halvex_") + common::ApisdeRED::NombreOrdenador());
    QVERIFY(dialogo.confirmOverwrite);

    // Choosing only fills the path in.
    auto *destino = hijo<QLineEdit>(ventana, QStringLiteral("Destino"));
    QCOMPARE(destino->text(), elegido);
    // Still just the dialog's own record: choosing a file shows no message, and the copy is not
    // written until Command1 is pressed.
    QCOMPARE(e.mensajes().count(), 1);
    QVERIFY(!QFile::exists(elegido));
    QVERIFY(ventana.isVisible());

    // A second dialog cancelled keeps the chosen file.
    e.mensajes().queueFileName(QString());
    QTest::mouseClick(hijo<QPushButton>(ventana, QStringLiteral("Browsedestination")), Qt::LeftButton);
    QCOMPARE(destino->text(), elegido);

    // Drops the dialog records, so that the check on the texts sees only what the backup itself
    // shows.
    e.mensajes().clear();
    QTest::mouseClick(hijo<QPushButton>(ventana, QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(e.mensajes().texts(), QStringList { kExitoEscritorio });
    QCOMPARE(e.mensajes().last().icon, MessageIcon::Information);
    // Opens the chosen file as a database and reads the client row, which proves that the data was
    // copied and not merely that a file was made.
    QCOMPARE(nombreEnCopia(elegido), QStringLiteral("original"));
    // The chosen file must be the only one listed in the folder, so a leftover working file under
    // a visible name would fail here.
    QCOMPARE(QDir(e.carpetas().home()).entryList(QDir::Files),
             QStringList { QStringLiteral("Copia elegida.tarxel") });

    // During the run: the wait panel with the backup text, both buttons
    // off, and a close refused.
    QCOMPARE(vistas.size(), 1);
    QVERIFY(vistas.first().visibleTrasCerrar);
    QVERIFY(!vistas.first().command1);
    QVERIFY(!vistas.first().command2);
    QVERIFY(vistas.first().espera);
    QCOMPARE(vistas.first().textoEspera, QStringLiteral("Creando copia de seguridad, espere..."));

    // The window stays open, ready for another run.
    e.mensajes().alMostrar = nullptr;
    // The close tried in the middle of the run must not take effect later, once the run is over.
    QVERIFY(ventana.isVisible());
    QCOMPARE(destino->text(), elegido);
    QVERIFY(hijo<QPushButton>(ventana, QStringLiteral("Command1"))->isEnabled());
    QVERIFY(hijo<QWidget>(ventana, QStringLiteral("Picture2"))->isHidden());
    QCOMPARE(e.mensajes().pendingScript(), 0);
}

// Presses Command1 with Destino still empty. The run must end at the warning, with the wait panel
// down and the button usable again.
void TestBackupWindows::backupWithoutFileOnlyWarns()
{
    if (!engineIs(Engine::SQLite))
        QSKIP("runs in the SQLite executable only");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(prepararDatos(t->database()));
    OConexionBasedatos o;
    QVERIFY(e.cargar(o, *t));
    BackUPPostgres ventana(o);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    QTest::mouseClick(hijo<QPushButton>(ventana, QStringLiteral("Command1")), Qt::LeftButton);

    // The warning only: no file dialog opens by itself.
    const QList<MessageRecorder::Record> &r = e.mensajes().records();
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.at(0).kind, MessageRecorder::Kind::Message);
    QCOMPARE(r.at(0).icon, MessageIcon::Exclamation);
    QCOMPARE(r.at(0).text,
             QStringLiteral("No ha seleccionado ningún fichero para la copia de seguridad. Seleccione "
                            "'Examinar' y seleccione dónde guardar la copia de seguridad"));
    QVERIFY(hijo<QLineEdit>(ventana, QStringLiteral("Destino"))->text().isEmpty());
    QVERIFY(hijo<QPushButton>(ventana, QStringLiteral("Command1"))->isEnabled());
    QVERIFY(ventana.isVisible());
    QVERIFY(hijo<QWidget>(ventana, QStringLiteral("Picture2"))->isHidden());
}

// Makes the run itself fail by choosing a path that cannot be written, then checks that the window
// can be used again and still holds the path.
void TestBackupWindows::backupFailureLeavesWindowAsItWas()
{
    if (!engineIs(Engine::SQLite))
        QSKIP("runs in the SQLite executable only");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(prepararDatos(t->database()));
    OConexionBasedatos o;
    QVERIFY(e.cargar(o, *t));
    BackUPPostgres ventana(o);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    // A file in a folder that does not exist.
    const QString elegido = e.carpetas().home() + QStringLiteral("/no/existe/copia.tarxel");
    e.mensajes().queueFileName(elegido);
    QTest::mouseClick(hijo<QPushButton>(ventana, QStringLiteral("Browsedestination")), Qt::LeftButton);
    // Removes the record of the file dialog, so that the first record below is the one from the
    // backup run.
    e.mensajes().clear();
    QTest::mouseClick(hijo<QPushButton>(ventana, QStringLiteral("Command1")), Qt::LeftButton);

    const QList<MessageRecorder::Record> &r = e.mensajes().records();
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.at(0).kind, MessageRecorder::Kind::Message);
    QCOMPARE(r.at(0).icon, MessageIcon::Critical);
    // The failed run must not leave a file at the chosen path.
    QVERIFY(!QFile::exists(elegido));
    QVERIFY(ventana.isVisible());
    QCOMPARE(hijo<QLineEdit>(ventana, QStringLiteral("Destino"))->text(), elegido);
    // Both buttons were switched off for the run. If a failure left Command1 off, the window could
    // no longer be closed, as closeRefusedWhileCommand1Disabled shows.
    QVERIFY(hijo<QPushButton>(ventana, QStringLiteral("Command1"))->isEnabled());
    QVERIFY(hijo<QPushButton>(ventana, QStringLiteral("Command2"))->isEnabled());
    QVERIFY(hijo<QWidget>(ventana, QStringLiteral("Picture2"))->isHidden());
}

// Makes a backup, changes the row in the live database, restores through a second window and
// expects the old value back. Going from "original" to "cambiado" and back shows that the data
// really came from the copy.
void TestBackupWindows::restoreFromWindowBringsRowBack()
{
    if (!engineIs(Engine::SQLite))
        QSKIP("runs in the SQLite executable only");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(prepararDatos(t->database()));
    // The same date as the row in the version table, so the expected and the stored version agree.
    e.versionEsperada(QStringLiteral("01/02/2008"));
    OConexionBasedatos o;
    QVERIFY(e.cargar(o, *t));
    const QString copia = e.carpetas().home() + QStringLiteral("/restaurar.tarxel");
    {
        // The first window lives only in this block, so it is gone before the data is changed and
        // the second window opens.
        BackUPPostgres ventana(o);
        ventana.show();
        e.mensajes().queueFileName(copia);
        QTest::mouseClick(hijo<QPushButton>(ventana, QStringLiteral("Browsedestination")), Qt::LeftButton);
        QTest::mouseClick(hijo<QPushButton>(ventana, QStringLiteral("Command1")), Qt::LeftButton);
        // If no copy was made, the failure prints the messages shown, joined by bars, since they
        // hold the reason.
        QVERIFY2(QFile::exists(copia), qPrintable(e.mensajes().texts().join(u'|')));
    }
    // Has no WHERE and so changes every row, which here is the single client row.
    QVERIFY(ejecutar(o.ConexionPersistente(), QStringLiteral("UPDATE clientes SET nombre = ?"),
                     { QStringLiteral("cambiado") }));
    e.mensajes().clear();

    BackUPPostgres ventana(o);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    // Command3, origen and Command4 are used with the restore tab in front, as a user would reach
    // them.
    hijo<QTabWidget>(ventana, QStringLiteral("Solapa1"))->setCurrentIndex(1);
    e.mensajes().queueFileName(copia);
    QTest::mouseClick(hijo<QPushButton>(ventana, QStringLiteral("Command3")), Qt::LeftButton);
    const MessageRecorder::Record dialogo = e.mensajes().last();
    QCOMPARE(dialogo.kind, MessageRecorder::Kind::OpenFile);
    QCOMPARE(dialogo.title, QStringLiteral("Abrir Fichero de Copia de Seguridad"));
    QCOMPARE(dialogo.filter, QStringLiteral("Copias de Seguridad Xel (*.tarxel)|*.tarxel"));
    // Unlike the save dialog, the open dialog proposes no file name.
    QVERIFY(dialogo.fileName.isEmpty());
    QCOMPARE(hijo<QLineEdit>(ventana, QStringLiteral("origen"))->text(), copia);

    QStringList esperaDurante;
    QList<bool> visibleDurante;
    // Messages that come before the wait panel is up, such as the question answered with Yes, are
    // passed over. Only those shown while the restore is running are noted, and there must be
    // exactly one.
    e.mensajes().alMostrar = [&](const common::MessageRequest &) {
        auto *espera = hijo<QWidget>(ventana, QStringLiteral("Picture2"));
        if (!espera->isVisible())
            return;
        ventana.close();
        visibleDurante.append(ventana.isVisible());
        esperaDurante.append(hijo<QLabel>(ventana, QStringLiteral("label1"))->text());
    };
    e.mensajes().clear();
    // Queued before the click, because the whole restore, its question included, runs inside
    // mouseClick.
    e.mensajes().queueAnswer(MessageAnswer::Yes);
    QTest::mouseClick(hijo<QPushButton>(ventana, QStringLiteral("Command4")), Qt::LeftButton);

    // Takes the last text, as the question comes earlier in the list.
    QCOMPARE(e.mensajes().texts().last(), QStringLiteral("Copia de Seguridad Restaurada con éxito"));
    QCOMPARE(nombreCliente(o.ConexionPersistente()), QStringLiteral("original"));
    // The success message comes while the restore is still running.
    QCOMPARE(visibleDurante, QList<bool> { true });
    QCOMPARE(esperaDurante, QStringList { QStringLiteral("Restaurando Copia de seguridad, espere...") });
    // A successful desktop restore closes the window.
    QVERIFY(!ventana.isVisible());
}

// Switches Command1 off by hand, with no run going, to show that the window goes by that button's
// state when it decides whether it may close.
void TestBackupWindows::closeRefusedWhileCommand1Disabled()
{
    if (!engineIs(Engine::SQLite))
        QSKIP("runs in the SQLite executable only");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    OConexionBasedatos o;
    QVERIFY(e.cargar(o, *t));
    BackUPPostgres ventana(o);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    auto *command1 = hijo<QPushButton>(ventana, QStringLiteral("Command1"));

    command1->setEnabled(false);
    // QWidget::close() returns false when the close event was refused. Escape is tried separately
    // because a dialog handles that key on a path of its own.
    QVERIFY(!ventana.close());
    QVERIFY(ventana.isVisible());
    QTest::keyClick(&ventana, Qt::Key_Escape);
    QVERIFY(ventana.isVisible());

    // With the button on again the same key must work, which proves that the refusal came from the
    // button and not from Escape being ignored.
    command1->setEnabled(true);
    QTest::keyClick(&ventana, Qt::Key_Escape);
    QVERIFY(!ventana.isVisible());
    // Closing only hid the window, which lives on the stack, so it can be shown again to try the
    // Command2 way out.
    ventana.show();
    QTest::mouseClick(hijo<QPushButton>(ventana, QStringLiteral("Command2")), Qt::LeftButton);
    QVERIFY(!ventana.isVisible());
    QCOMPARE(e.mensajes().count(), 0);
}

void TestBackupWindows::openFolderButton_data()
{
    QTest::addColumn<bool>("abre");
    QTest::newRow("the folder opens: nothing more") << true;
    QTest::newRow("nothing opens it: said") << false;
}

// Replaces the document opener with one that notes the path and returns the row's answer, so no
// file manager is started.
void TestBackupWindows::openFolderButton()
{
    QFETCH(bool, abre);
    if (!engineIs(Engine::SQLite))
        QSKIP("a server database has no folder to open");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    OConexionBasedatos o;
    QVERIFY(e.cargar(o, *t));
    BackUPPostgres ventana(o);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    const QString carpeta = hijo<QLineEdit>(ventana, QStringLiteral("Text1"))->text();
    // The comparison further down would say little if the folder were empty.
    QVERIFY(!carpeta.isEmpty());
    QStringList abiertos;
    const common::DocumentOpener previo = common::setDocumentOpener([&](const QString &documento) {
        abiertos << documento;
        return abre;
    });
    QTest::mouseClick(hijo<QPushButton>(ventana, QStringLiteral("Command6")), Qt::LeftButton);
    // Put back before anything is checked. A failing check returns from the test, and the opener
    // left behind would hold references to locals that no longer exist.
    common::setDocumentOpener(previo);
    // Opened exactly once, with the path just as Text1 shows it.
    QCOMPARE(abiertos, QStringList { carpeta });
    if (abre) {
        QCOMPARE(e.mensajes().count(), 0);
        return;
    }
    QCOMPARE(e.mensajes().count(), 1);
    // Only the start of the text is compared, as the folder differs from run to run.
    QVERIFY2(e.mensajes().last().text.startsWith(QStringLiteral("No se puede abrir la carpeta ")),
             qPrintable(e.mensajes().last().text));
    QCOMPARE(e.mensajes().last().icon, MessageIcon::Exclamation);
}

void TestBackupWindows::synchroniseButton_data()
{
    // Whether a backup path is already filled in when Command5 is pressed.
    QTest::addColumn<bool>("conOrigen");
    QTest::newRow("no backup chosen: the notice, then the open dialog") << false;
    QTest::newRow("a backup chosen: not in this version") << true;
}

// Presses Command5 with and without a backup chosen. The network edition is set before the window
// is built, because Command5 is expected to show there.
void TestBackupWindows::synchroniseButton()
{
    QFETCH(bool, conOrigen);
    if (!engineIs(Engine::SQLite))
        QSKIP("runs in the SQLite executable only");
    Entorno e;
    e.contexto().programa().version = QStringLiteral("red");
    VENNICK_OPEN_TEST_DATABASE(t);
    OConexionBasedatos o;
    QVERIFY(e.cargar(o, *t));
    BackUPPostgres ventana(o);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    hijo<QTabWidget>(ventana, QStringLiteral("Solapa1"))->setCurrentIndex(1);
    auto *origen = hijo<QLineEdit>(ventana, QStringLiteral("origen"));
    const QString elegida = e.carpetas().home() + QStringLiteral("/otra.tarxel");
    // Set straight into the box, without the dialog. The path need not exist, since this case ends
    // at a notice.
    if (conOrigen)
        origen->setText(QStringLiteral("/ya/elegida.tarxel"));
    // Queued in both cases, but only the case without a backup may open a dialog. In the other one
    // the box must keep its own path, which shows that the queued name was not taken.
    e.mensajes().queueFileName(elegida);
    QTest::mouseClick(hijo<QPushButton>(ventana, QStringLiteral("Command5")), Qt::LeftButton);

    if (conOrigen) {
        QCOMPARE(e.mensajes().texts(), QStringList { common::TextoNoDisponible.toString() });
        QCOMPARE(origen->text(), QStringLiteral("/ya/elegida.tarxel"));
        return;
    }
    // Two records, the notice first and the dialog second; the order matters as much as the
    // number.
    QCOMPARE(e.mensajes().count(), 2);
    QCOMPARE(e.mensajes().records().at(0).text,
             QStringLiteral("Debe seleccionar una copia de seguridad previamente creada."));
    QCOMPARE(e.mensajes().records().at(0).icon, MessageIcon::Information);
    QCOMPARE(e.mensajes().records().at(1).kind, MessageRecorder::Kind::OpenFile);
    QCOMPARE(origen->text(), elegida);
    QVERIFY(ventana.isVisible());
}

// Checks that a full restore is refused on a MySQL connection and that the refusal leaves the
// window ready for use.
void TestBackupWindows::mysqlRestoreRefusedFromWindow()
{
    if (!engineIs(Engine::MariaDB))
        QSKIP("runs in the MariaDB executable only");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    OConexionBasedatos o;
    QVERIFY(e.cargar(o, *t));
    // Makes sure the loaded connection really is a MySQL one; otherwise the refusal below would be
    // tested on the wrong engine.
    QVERIFY(o.MySQL);
    BackUPPostgres ventana(o);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    for (const QString &nombre :
         { QStringLiteral("Shape1(1)"), QStringLiteral("Shape1(0)"), QStringLiteral("verproceso") })
        QVERIFY2(hijo<QWidget>(ventana, nombre)->isHidden(), qPrintable(nombre));
    QVERIFY(hijo<QLineEdit>(ventana, QStringLiteral("Text1"))->text().isEmpty());

    hijo<QTabWidget>(ventana, QStringLiteral("Solapa1"))->setCurrentIndex(1);
    // A path is filled in so that the refusal cannot come from a missing file name.
    hijo<QLineEdit>(ventana, QStringLiteral("origen"))
        ->setText(e.carpetas().home() + QStringLiteral("/c.tarxel"));
    QTest::mouseClick(hijo<QPushButton>(ventana, QStringLiteral("Command4")), Qt::LeftButton);
    // The complete list of messages: the refusal comes alone, with no question before it.
    QCOMPARE(e.mensajes().texts(),
             QStringList { QStringLiteral("En la versión en red, sólo se pueden sincronizar los datos. "
                                          "Seleccione 'Sincronizar Base de Datos'") });
    QVERIFY(ventana.isVisible());
    QVERIFY(hijo<QPushButton>(ventana, QStringLiteral("Command1"))->isEnabled());
    QVERIFY(hijo<QPushButton>(ventana, QStringLiteral("Command2"))->isEnabled());
    QVERIFY(hijo<QWidget>(ventana, QStringLiteral("Picture2"))->isHidden());
}

// ---------------------------------------------------------------------------
// The MySQL maintenance window

namespace {

// Quotes a table name for MySQL. Backticks inside are doubled first and the outer pair is added
// afterwards, otherwise the outer ones would be doubled too: a`b becomes `a``b`.
QString entreComillas(const QString &nombre)
{
    QString t = nombre;
    t.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + t + QLatin1Char('`');
}

// One plain name and one with a space and an accented letter, which works only where names are
// quoted. Neither may hold a comma, since the list test splits Tablas at commas. The static list
// is built once and returned by reference.
const QStringList &tablasPrueba()
{
    static const QStringList nombres { QStringLiteral("cuentas"), QStringLiteral("Año 2008") };
    return nombres;
}

// Creates each test table with one row and gives up at the first statement that fails. The id 1
// and the text are bound, but the table name cannot be, so it is quoted into the SQL.
bool crearTablasPrueba(QSqlDatabase db)
{
    for (const QString &n : tablasPrueba()) {
        const QString t = entreComillas(n);
        if (!ejecutar(db,
                      QStringLiteral("CREATE TABLE ") + t
                          + QStringLiteral(" (id BIGINT PRIMARY KEY, texto VARCHAR(40)) ENGINE=InnoDB"))
            || !ejecutar(db, QStringLiteral("INSERT INTO ") + t + QStringLiteral(" VALUES (?, ?)"),
                         { 1, QStringLiteral("uno") }))
            return false;
    }
    return true;
}

// The hidden buttons of backup, restore and folder choice.
QStringList ocultosVisibles(QWidget &ventana)
{
    // Collects the names that break the rule, so an empty list is the good result and a failing
    // comparison prints the culprits. A button that is missing counts as a breach too.
    QStringList visibles;
    for (const QString &nombre :
         { QStringLiteral("Command1"), QStringLiteral("Command2"), QStringLiteral("BuscarDirectorio") }) {
        auto *b = hijo<QPushButton>(ventana, nombre);
        if (!b || !b->isHidden())
            visibles << nombre;
    }
    return visibles;
}

// Serves both as the expected text and as the mark by which the hook recognises the closing
// message of a check.
const QString kCierreComprobar = QStringLiteral(
    "Comprobadas las tablas de la base de datos, si en la columna de 'Resultado de Operación' de alguna "
    "tabla no aparece 'OK', pulse sobre 'Reparar' y posteriormente sobre 'Optimizar'. Si todas las "
    "tablas aparecen como 'OK', pulse 'Salir'");

} // namespace

// Opens the window on an empty database and checks captions, hidden buttons, column headings and
// position. Nothing is run, so no message may appear.
void TestBackupWindows::maintenanceWindowTexts()
{
    if (!engineIs(Engine::MariaDB))
        QSKIP("runs in the MariaDB executable only");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    OConexionBasedatos o;
    QVERIFY(e.cargar(o, *t));
    QWidget dueno;
    dueno.setGeometry(40, 30, 760, 560);
    dueno.show();
    BackupMySQL ventana(o, &dueno);
    // Both values are set before show(), because the window takes the table list and the folder
    // from them when it loads.
    ventana.BaseDatos = t->databaseName();
    ventana.DirectorioBackup = QStringLiteral("/srv/copias/");
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    QCOMPARE(ventana.windowTitle(), QStringLiteral("Opciones de Mantenimiento de la Base de Datos."));
    QVERIFY(!ventana.isModal());
    const QList<QPair<QString, QString>> textos {
        { QStringLiteral("Chequear"), QStringLiteral("ComprobarTablas") },
        { QStringLiteral("Reparar"), QStringLiteral("Reparar Tablas") },
        { QStringLiteral("optimizar"), QStringLiteral("Optimizar Tablas") },
        { QStringLiteral("Salir"), QStringLiteral("Salir") },
        { QStringLiteral("Rut"), QStringLiteral("Ruta de Acceso de la copia de seguridad") },
        { QStringLiteral("Frame1"), QStringLiteral("Resultados Tablas") },
    };
    for (const auto &[nombre, texto] : textos)
        QVERIFY2(textoDe(ventana, nombre) == texto, qPrintable(nombre + u'=' + textoDe(ventana, nombre)));
    QCOMPARE(ocultosVisibles(ventana), QStringList());
    auto *ruta = hijo<QLineEdit>(ventana, QStringLiteral("rutaSeguridad"));
    QCOMPARE(ruta->text(), QStringLiteral("/srv/copias/"));
    // The folder is shown for information only and cannot be edited here.
    QVERIFY(!ruta->isEnabled());
    // Visible while there are no results; after a check the test below expects it to be gone.
    QVERIFY(hijo<QWidget>(ventana, QStringLiteral("Tapar"))->isVisible());

    QStandardItemModel *m = ventana.resultados();
    QCOMPARE(m->columnCount(), 4);
    QStringList cabeceras;
    for (int c = 0; c < 4; ++c)
        cabeceras << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(
        cabeceras,
        (QStringList { QStringLiteral("Tabla"), QStringLiteral("Operación"),
                       QStringLiteral("Tipo de Mensaje"), QStringLiteral("Resultado de la Operación") }));
    QCOMPARE(m->rowCount(), 0);
    // An empty database lists no tables.
    QCOMPARE(ventana.Tablas, QStringLiteral("0"));
    // Centred, 250 twips (17 pixels) above the owner's middle.
    const QPoint centro = ventana.frameGeometry().center();
    QVERIFY(qAbs(centro.x() - dueno.frameGeometry().center().x()) <= 1);
    QVERIFY(qAbs(centro.y() - (dueno.frameGeometry().center().y() - 17)) <= 1);

    QTest::mouseClick(hijo<QPushButton>(ventana, QStringLiteral("Salir")), Qt::LeftButton);
    QVERIFY(!ventana.isVisible());
    QCOMPARE(e.mensajes().count(), 0);
}

// Runs a check twice and a repair once on two real tables, comparing the list, the result rows,
// the progress bar and the state of the buttons.
void TestBackupWindows::maintenanceListsTablesAndChecks()
{
    if (!engineIs(Engine::MariaDB))
        QSKIP("runs in the MariaDB executable only");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    // The tables must exist before show(), since the window reads its list then.
    QVERIFY(crearTablasPrueba(t->database()));
    OConexionBasedatos o;
    QVERIFY(e.cargar(o, *t));
    BackupMySQL ventana(o);
    ventana.BaseDatos = t->databaseName();
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    // The list read at load, in the server's order.
    QStringList lista = ventana.Tablas.split(u',');
    // Tablas holds the number of tables and then their names, separated by commas, for example
    // "2,cuentas,Año 2008". The number is compared first and removed, so that only names remain.
    QCOMPARE(lista.value(0), QString::number(tablasPrueba().size()));
    lista.removeFirst();
    QStringList esperadas = tablasPrueba();
    // Both lists are sorted because the order in which the server names its tables is not part of
    // the check.
    std::sort(lista.begin(), lista.end());
    std::sort(esperadas.begin(), esperadas.end());
    QCOMPARE(lista, esperadas);

    // While the closing message of the check is up the strip is off and the
    // window refuses to close.
    QList<bool> visibleDurante;
    QList<bool> tiraDurante;
    // Passes over other messages and acts only on the closing one, the moment when the run is
    // nearly done but the window must still count as busy.
    e.mensajes().alMostrar = [&](const common::MessageRequest &r) {
        if (r.text != kCierreComprobar)
            return;
        ventana.close();
        visibleDurante.append(ventana.isVisible());
        tiraDurante.append(hijo<QWidget>(ventana, QStringLiteral("Frame2"))->isEnabled());
    };

    // Twice: the second run's rows replace the first's.
    for (int vuelta = 1; vuelta <= 2; ++vuelta) {
        e.mensajes().clear();
        QTest::mouseClick(hijo<QPushButton>(ventana, QStringLiteral("Chequear")), Qt::LeftButton);
        QCOMPARE(e.mensajes().texts(), QStringList { kCierreComprobar });
        QCOMPARE(e.mensajes().last().icon, MessageIcon::Information);

        QStandardItemModel *m = ventana.resultados();
        // One row for each table, so 2 in both rounds; rows added to the old ones would make 4 in
        // the second.
        QCOMPARE(m->rowCount(), int(tablasPrueba().size()));
        QStringList vistas;
        for (int f = 0; f < m->rowCount(); ++f) {
            // UserRole holds the server's own words, while DisplayRole holds the text for the
            // user, as the "status" column below shows with both.
            const QString tabla = m->index(f, 0).data(Qt::UserRole).toString();
            // The server answers with database.table, and section with -1 keeps what follows the
            // last dot: "x.cuentas" gives "cuentas".
            vistas << tabla.section(u'.', -1);
            QCOMPARE(m->index(f, 1).data(Qt::UserRole).toString(), QStringLiteral("check"));
            QCOMPARE(m->index(f, 2).data(Qt::UserRole).toString(), QStringLiteral("status"));
            QCOMPARE(m->index(f, 2).data(Qt::DisplayRole).toString(),
                     QStringLiteral("Estado de la Operación"));
            QCOMPARE(m->index(f, 3).data(Qt::UserRole).toString(), QStringLiteral("OK"));
        }
        std::sort(vistas.begin(), vistas.end());
        QCOMPARE(vistas, esperadas);
        // The grid shows the rows.
        auto *grid = hijo<QTableView>(ventana, QStringLiteral("ListaResultados"));
        // QCOMPARE wants both sides of the same type, hence the cast to the base class.
        QCOMPARE(grid->model(), static_cast<QAbstractItemModel *>(m));
        QVERIFY(grid->isVisible());
        QVERIFY(!hijo<QWidget>(ventana, QStringLiteral("Tapar"))->isVisible());
        auto *barra = hijo<QProgressBar>(ventana, QStringLiteral("Progreso"));
        // The bar counts tables, so it must end full at 2 of 2.
        QCOMPARE(barra->maximum(), int(tablasPrueba().size()));
        QCOMPARE(barra->value(), int(tablasPrueba().size()));
        QVERIFY(hijo<QWidget>(ventana, QStringLiteral("Frame2"))->isEnabled());
        QVERIFY(!ventana.ocupado());
    }
    // One entry for each round: the window stayed open and the strip was off both times.
    QCOMPARE(visibleDurante, (QList<bool> { true, true }));
    QCOMPARE(tiraDurante, (QList<bool> { false, false }));

    // Repair from its public method: the notice first, then the answers and
    // the closing message; the hidden buttons stay hidden throughout.
    e.mensajes().alMostrar = nullptr;
    e.mensajes().clear();
    ventana.Reparar_Click();
    QCOMPARE(e.mensajes().texts(),
             (QStringList { QStringLiteral("Atención: Esta operación puede tardar varios minutos, no debe "
                                           "existir ningún programa accediendo a los datos"),
                            QStringLiteral("Base de Datos Correctamente Reparada, pulse sobre 'Salir'") }));
    QCOMPARE(ventana.resultados()->rowCount(), int(tablasPrueba().size()));
    // Only the operation is compared here, to show that the rows come from the repair and are not
    // left over from the check.
    QCOMPARE(ventana.resultados()->index(0, 1).data(Qt::UserRole).toString(), QStringLiteral("repair"));
    QCOMPARE(ocultosVisibles(ventana), QStringList());
    QVERIFY(ventana.isVisible());
}

void TestBackupWindows::maintenanceWithoutTableList_data()
{
    // accion picks the method to call, prefijo is how its error text begins, and avisosPrevios
    // counts the messages shown before the error: none for a check, one for repair and optimise.
    QTest::addColumn<int>("accion");
    QTest::addColumn<QString>("prefijo");
    QTest::addColumn<int>("avisosPrevios");
    QTest::newRow("check") << 0 << QStringLiteral("Error en Comprobar Tablas: ") << 0;
    QTest::newRow("repair") << 1 << QStringLiteral("Error en Reparar Tabla: ") << 1;
    QTest::newRow("optimise") << 2 << QStringLiteral("Error en Optimizar Tablas: ") << 1;
}

// Runs each action on a window that got no table list and expects one error with a reason, no
// rows, and a window that can still be closed.
void TestBackupWindows::maintenanceWithoutTableList()
{
    QFETCH(int, accion);
    QFETCH(QString, prefijo);
    QFETCH(int, avisosPrevios);
    if (!engineIs(Engine::MariaDB))
        QSKIP("runs in the MariaDB executable only");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    OConexionBasedatos o;
    QVERIFY(e.cargar(o, *t));
    BackupMySQL ventana(o);
    // A database the server does not have: no list is delivered.
    ventana.BaseDatos = t->databaseName() + QStringLiteral("_no_existe");
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    // Empty is different from "0": "0" is the answer for a database without tables, while empty
    // means no answer came.
    QVERIFY2(ventana.Tablas.isEmpty(), qPrintable(ventana.Tablas));
    // No backup folder: no empty box for it.
    QVERIFY(hijo<QWidget>(ventana, QStringLiteral("Rut"))->isHidden());

    // The methods are called directly, with the numbers as given in the data rows.
    switch (accion) {
    case 0:
        ventana.Chequear_Click();
        break;
    case 1:
        ventana.Reparar_Click();
        break;
    default:
        ventana.optimizar_Click();
        break;
    }
    const QStringList textos = e.mensajes().texts();
    // The earlier notices plus the error itself: 1 message for a check, 2 for repair and optimise.
    QCOMPARE(textos.size(), avisosPrevios + 1);
    // The text must be longer than the prefix, so an error without any detail after the colon
    // fails.
    QVERIFY2(textos.last().startsWith(prefijo) && textos.last().size() > prefijo.size(),
             qPrintable(textos.last()));
    QCOMPARE(e.mensajes().last().icon, MessageIcon::Critical);
    QCOMPARE(ventana.resultados()->rowCount(), 0);
    QVERIFY(hijo<QWidget>(ventana, QStringLiteral("Frame2"))->isEnabled());
    // The failed action must clear the busy state, or the Escape at the end would be refused.
    QVERIFY(!ventana.ocupado());
    QCOMPARE(ocultosVisibles(ventana), QStringList());
    QTest::keyClick(&ventana, Qt::Key_Escape);
    QVERIFY(!ventana.isVisible());
}

// The class with Q_OBJECT is declared in this .cpp, so moc's output has to be included below.
// Without it the class would have no meta-object code and the program would not link.
VENNICK_TEST_WIDGETS_MAIN(TestBackupWindows)

#include "tst_backupwindows.moc"
