// The test harness itself: per-test folders and a real database per engine.
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"

#include <QDate>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <linux/magic.h>
#include <sys/vfs.h>

// Tests the harness the way the other tests use it: an object from testsupport is built in a
// block, and the checks after the block look at what its destructor left behind. Paths and names
// needed later are copied out before the block closes. The database tests build their
// ScratchFolders first, so the database object is destroyed before the folders.
class TestSupport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scratchFoldersAreFreshAndRestored();
    void databaseRoundTripsBoundValues();
    void databaseIsDroppedAfterUse();
};

void TestSupport::scratchFoldersAreFreshAndRestored()
{
    const QByteArray outerHome = qgetenv("HOME");
    QString root;
    QString runtime;
    {
        testsupport::ScratchFolders s(QStringLiteral("inner"));
        root = s.root();
        runtime = s.runtimeDir();
        // Short wherever the build tree lies, so that sockets fit in it.
        QVERIFY2(runtime.startsWith(QLatin1String("/tmp/")) && runtime.size() < 30, qPrintable(runtime));
        QCOMPARE(qEnvironmentVariable("VENNICK_DATA_ROOT"), s.dataRoot());
        QCOMPARE(qEnvironmentVariable("XDG_CONFIG_HOME"), s.configDir());
        QCOMPARE(qEnvironmentVariable("XDG_RUNTIME_DIR"), s.runtimeDir());
        QVERIFY(QDir(s.installDir()).exists());
        // Scratch folders lie on a disk file system, never on a tmpfs.
        struct statfs fs
        {
        };
        QCOMPARE(statfs(QFile::encodeName(root).constData(), &fs), 0);
        QVERIFY2(fs.f_type != TMPFS_MAGIC, qPrintable(root));
        // Masks the mode down to the two read bits; an empty result means that neither the group
        // nor others can list the folder. Write and search bits are not looked at.
        QCOMPARE(QFile::permissions(s.runtimeDir()) & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
    }
    QCOMPARE(qgetenv("HOME"), outerHome);
    QVERIFY(!QDir(root).exists());
    QVERIFY(!QDir(runtime).exists());
}

void TestSupport::databaseRoundTripsBoundValues()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    // Declared after t and so destroyed before it: the query must not outlive the connection it
    // runs on.
    QSqlQuery q(t->database());
    QVERIFY2(q.exec(QStringLiteral("CREATE TABLE prueba (id BIGINT PRIMARY KEY, nombre VARCHAR(50), "
                                   "importe DOUBLE PRECISION, fecha DATE)")),
             qPrintable(q.lastError().text()));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO prueba (id, nombre, importe, fecha) VALUES (?, ?, ?, ?)")));
    // Needs more than 32 bits, so a driver that bound or read it as an int would change it.
    const qint64 key = 46371123456789LL;
    q.addBindValue(key);
    // The quote and the semicolon would break the statement if the value were pasted into the SQL
    // text, and the ñ shows that the encoding survives both ways.
    q.addBindValue(QStringLiteral("Año 'N' ; DROP"));
    q.addBindValue(1234.5);
    q.addBindValue(QDate(2026, 12, 15));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));

    QVERIFY(q.exec(QStringLiteral("SELECT id, nombre, importe, fecha FROM prueba")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), key);
    QCOMPARE(q.value(1).toString(), QStringLiteral("Año 'N' ; DROP"));
    QCOMPARE(q.value(2).toDouble(), 1234.5);
    QCOMPARE(q.value(3).toDate(), QDate(2026, 12, 15));
}

void TestSupport::databaseIsDroppedAfterUse()
{
    testsupport::ScratchFolders scratch;
    QString name;
    QString file;
    {
        VENNICK_OPEN_TEST_DATABASE(t);
        name = t->databaseName();
        file = t->filePath();
    }
    QString why;
    // The first database is gone by now, so a second one supplies the connection through which the
    // server's catalogue is asked about the first.
    auto probe = testsupport::TestDatabase::create(testsupport::engineUnderTest(), &why);
    QVERIFY2(probe, qPrintable(why));
    if (probe->engine() == testsupport::Engine::SQLite) {
        QVERIFY(!QFile::exists(file));
        return;
    }
    QSqlQuery q(probe->database());
    const QString sql = probe->engine() == testsupport::Engine::PostgreSQL
        ? QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?")
        : QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = ?");
    QVERIFY(q.prepare(sql));
    q.addBindValue(name);
    QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
    QCOMPARE(q.value(0).toInt(), 0);
}

VENNICK_TEST_MAIN(TestSupport)
#include "tst_testsupport.moc"
