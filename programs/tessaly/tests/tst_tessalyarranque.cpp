// The connection manager's start-up: which program a copy serves, from the
// app.ini beside it and that program's INI below the data root.
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "programs/tessaly/module1.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestTessalyArranque : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheServedProgram_data();
    void readsTheServedProgram();
    void anotherAppIniServesAnotherProgram();
    void permissions_data();
    void permissions();
    void copiarFichero();
};

// "@" in the expected values stands for the scratch installation folder.
void TestTessalyArranque::readsTheServedProgram_data()
{
    QTest::addColumn<QByteArray>("app"); // app.ini's text; empty: no file
    QTest::addColumn<bool>("servedIni"); // Halvex2011.ini and "halvex" exist below the data root
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("path");

    const QByteArray app("[config]\nkeyprograma=Halvex2011.ini\n");
    QTest::newRow("app.ini and the served INI") << app << true << "Halvex2011.ini"
                                                << "@";
    QTest::newRow("the served INI missing") << app << false << "Halvex2011.ini"
                                            << "ERROR";
    QTest::newRow("no app.ini") << QByteArray() << true << "ERROR"
                                << "ERROR";
    QTest::newRow("no keyprograma") << QByteArray("[config]\nnada=1\n") << true << "ERROR"
                                    << "ERROR";
    QTest::newRow("a keyprograma with a folder")
        << QByteArray("[config]\nkeyprograma=../xel/Halvex2011.ini\n") << true << "ERROR"
        << "ERROR";
    // The value is a file name as it stands: no extension is added.
    QTest::newRow("a keyprograma without extension")
        << QByteArray("[config]\nkeyprograma=halvex\n") << true << "halvex"
        << "/sin/extension";
}

void TestTessalyArranque::readsTheServedProgram()
{
    QFETCH(QByteArray, app);
    QFETCH(bool, servedIni);
    QFETCH(QString, key);
    QFETCH(QString, path);
    testsupport::ScratchFolders scratch;
    common::ScopedMessageRecorder messages;
    const QString copy = scratch.installDir() + QStringLiteral("/tessaly/halvex");
    QVERIFY(QDir().mkpath(copy));
    if (!app.isEmpty())
        QVERIFY(testsupport::writeTestFile(copy + QStringLiteral("/app.ini"), app));
    if (servedIni) {
        QVERIFY(testsupport::writeTestFile(scratch.dataRoot() + QStringLiteral("/xel/Halvex2011.ini"),
                                           "[config]\npath=" + scratch.installDir().toUtf8()
                                               + "\nejecutable=halvex\n"));
        QVERIFY(testsupport::writeTestFile(scratch.dataRoot() + QStringLiteral("/xel/halvex"),
                                           "[config]\npath=/sin/extension\n"));
    }
    // One below the installation, which a name with a folder would reach.
    QVERIFY(testsupport::writeTestFile(scratch.installDir() + QStringLiteral("/xel/Halvex2011.ini"),
                                       "[config]\npath=/fuera\n"));

    tessaly::Module1 module;
    QCOMPARE(module.programa().form(), common::ObjectForm::Tessaly);
    QVERIFY(!module.contexto().session().isSignedIn());
    module.LeerArranque(copy);
    path.replace(u'@', scratch.installDir());
    QCOMPARE(module.KeyPrograma, key);
    QCOMPARE(module.variables().FicheroINI, scratch.dataRoot() + QStringLiteral("/xel/") + key);
    QCOMPARE(module.PathPrograma, path);
    QCOMPARE(module.programa().LocalPath, path);
    QVERIFY(!module.CrearDB && !module.CambiarServidor);
    QCOMPARE(messages.count(), 0);
}

void TestTessalyArranque::anotherAppIniServesAnotherProgram()
{
    testsupport::ScratchFolders scratch;
    const QString copy = scratch.installDir() + QStringLiteral("/tessaly/x");
    QVERIFY(testsupport::writeTestFile(scratch.dataRoot() + QStringLiteral("/xel/Halvex2011.ini"),
                                       "[config]\npath=/uno\n"));
    QVERIFY(testsupport::writeTestFile(scratch.dataRoot() + QStringLiteral("/xel/Quintara2009.ini"),
                                       "[config]\npath=/dos\n"));
    QVERIFY(testsupport::writeTestFile(copy + QStringLiteral("/app.ini"),
                                       "[config]\nkeyprograma=Halvex2011.ini\n"));
    tessaly::Module1 first;
    first.LeerArranque(copy);
    QCOMPARE(first.PathPrograma, QStringLiteral("/uno"));
    QVERIFY(testsupport::writeTestFile(copy + QStringLiteral("/app.ini"),
                                       "[config]\nkeyprograma=Quintara2009.ini\n"));
    tessaly::Module1 second;
    second.LeerArranque(copy);
    QCOMPARE(second.PathPrograma, QStringLiteral("/dos"));
}

void TestTessalyArranque::permissions_data()
{
    QTest::addColumn<QByteArray>("settings"); // the installation's instalacion.ini
    QTest::addColumn<bool>("crear");
    QTest::addColumn<bool>("cambiar");
    QTest::newRow("both on") << QByteArray("[conexiones]\ncreardb=1\ncambiarservidor=1\n") << true << true;
    QTest::newRow("one on") << QByteArray("[conexiones]\ncreardb=0\ncambiarservidor=1\n") << false << true;
    QTest::newRow("other texts are off")
        << QByteArray("[conexiones]\ncreardb=-1\ncambiarservidor=si\n") << false << false;
    QTest::newRow("missing") << QByteArray("[otra]\ncreardb=1\n") << false << false;
}

void TestTessalyArranque::permissions()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, crear);
    QFETCH(bool, cambiar);
    testsupport::ScratchFolders scratch;
    QVERIFY(testsupport::writeTestFile(scratch.installDir() + QStringLiteral("/instalacion.ini"), settings));
    tessaly::Module1 module;
    module.programa().LocalPath = scratch.installDir();
    module.LeerPermisos();
    QCOMPARE(module.CrearDB, crear);
    QCOMPARE(module.CambiarServidor, cambiar);
}

void TestTessalyArranque::copiarFichero()
{
    testsupport::ScratchFolders scratch;
    const QString from = scratch.root() + QStringLiteral("/origen");
    const QString to = scratch.root() + QStringLiteral("/destino");
    QVERIFY(testsupport::writeTestFile(from, "nuevo"));
    QVERIFY(testsupport::writeTestFile(to, "antiguo"));
    QVERIFY(tessaly::Module1::CopiarFichero(from, to));
    QCOMPARE(testsupport::readTestFile(to), QByteArray("nuevo"));
    QVERIFY(testsupport::writeTestFile(to, "antiguo"));
    QVERIFY(!tessaly::Module1::CopiarFichero(scratch.root() + QStringLiteral("/no-existe"), to));
    QCOMPARE(testsupport::readTestFile(to), QByteArray("antiguo"));
    QVERIFY(!tessaly::Module1::CopiarFichero(from, scratch.root() + QStringLiteral("/no/hay/carpeta")));
    QVERIFY(!tessaly::Module1::CopiarFichero(scratch.root(), to));
}

VENNICK_TEST_MAIN(TestTessalyArranque)
#include "tst_tessalyarranque.moc"
