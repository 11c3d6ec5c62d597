// The list window's creation and deletion rules without the window.
#include "common/installationsettings.h"
#include "common/tests/support/testenvironment.h"
#include "data/connectionfile.h"
#include "data/xelcia4.h"
#include "programs/tessaly/reglaslista.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <unistd.h>

// Checks how a connection file is made from the template and how the selected one is deleted, both
// on real files. creation runs once for each row of creation_data: the case word decides what is
// left out or put in the way, then crearFicheroConexion is called with a fixed time and its result
// is compared with the disk. deletion needs neither store nor template; it sets the selection in
// EstadoLista by hand. prepare is private and not a slot, so the test runner does not take it for
// a test.
class TestTessalyReglas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void creation_data();
    void creation();
    void deletion();

private:
    void prepare(testsupport::ScratchFolders &scratch, data::XelCIA4 &store);
};

// Copies the INI file before the settings are built on that folder. A check that fails here leaves
// this method alone: the calling test goes on, already marked as failed.
void TestTessalyReglas::prepare(testsupport::ScratchFolders &scratch, data::XelCIA4 &store)
{
    QVERIFY(QFile::copy(qEnvironmentVariable("VENNICK_SOURCE_DIR")
                            + QStringLiteral("/installdata/instalacion.ini"),
                        scratch.installDir() + QStringLiteral("/instalacion.ini")));
    data::ConnectionFile::prepareStore(
        store, common::InstallationSettings(scratch.installDir(), scratch.dataRoot()));
}

// 14 December 2026 at 10:00:00 names the file 46370-36000.locon.
void TestTessalyReglas::creation_data()
{
    // caso picks the preparation in creation(), creada tells whether a new file must result, and
    // mensaje whether the user gets a text. Of the four cases without a new file, just the refused
    // write has one.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("creada");
    QTest::addColumn<bool>("mensaje");
    QTest::newRow("from the template") << "plantilla" << true << false;
    QTest::newRow("no template: nothing, silently") << "sinplantilla" << false << false;
    QTest::newRow("no folder: nothing, silently") << "sincarpeta" << false << false;
    QTest::newRow("a file of that name stays") << "existe" << false << false;
    QTest::newRow("a folder that refuses the write") << "sololectura" << false << true;
}

void TestTessalyReglas::creation()
{
    QFETCH(QString, caso);
    QFETCH(bool, creada);
    QFETCH(bool, mensaje);
    // Permissions do not hold back the superuser, so the refusal this case waits for would not
    // come.
    if (caso == u"sololectura" && geteuid() == 0)
        QSKIP("the superuser writes into a read-only folder");
    testsupport::ScratchFolders scratch;
    data::XelCIA4 store;
    prepare(scratch, store);
    const QString carpeta = scratch.dataRoot() + QStringLiteral("/conexiones");
    const QString plantilla = scratch.installDir() + QStringLiteral("/conexiones/standar.loconb");
    // The name is the day number and the second of the day: 14 December 2026 lies 46370 days after
    // 30 December 1899, and 10:00:00 is 10 × 3600 = 36000.
    const QString esperado = carpeta + QStringLiteral("/46370-36000.locon");
    if (caso != u"sinplantilla")
        QVERIFY(testsupport::writeTestFile(plantilla, "[nombre]=Conexión local de Halvex#\n[sistema]=N#\n"));
    if (caso != u"sincarpeta")
        QVERIFY(QDir().mkpath(carpeta));
    // A different name in the file already there lets the check below tell it from a copy of the
    // template.
    if (caso == u"existe")
        QVERIFY(testsupport::writeTestFile(esperado, "[nombre]=Anterior#"));
    // The folder can be read and entered but takes no new entry. This comes last, once the folder
    // itself has been made.
    if (caso == u"sololectura")
        QVERIFY(QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::ExeOwner));

    const tessaly::CreacionConexion c = tessaly::crearFicheroConexion(
        store, plantilla, carpeta, QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    // Write permission comes back before the first check, because a failing check returns at once
    // and would leave the folder locked. Where the folder was not made, the call just fails, and
    // its result is not needed.
    QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(c.creada, creada);
    QCOMPARE(!c.mensaje.isEmpty(), mensaje);
    if (mensaje)
        QVERIFY2(c.mensaje.startsWith(QStringLiteral("Error al crear el fichero de conexión: ")),
                 qPrintable(c.mensaje));
    // Compared byte for byte: the older file is neither replaced nor enciphered.
    if (caso == u"existe")
        QCOMPARE(testsupport::readTestFile(esperado), QByteArray("[nombre]=Anterior#"));
    if (!creada) {
        // Without a new file the result carries no path, even when a file of that name exists; in
        // the other cases nothing may be left on disk, not even after the refused write.
        QVERIFY(c.ruta.isEmpty());
        if (caso != u"existe")
            QVERIFY(!QFileInfo::exists(esperado));
        return;
    }
    QCOMPARE(c.ruta, esperado);
    // Enciphered from the start: the name is not in the file's bytes, the
    // store reads it back.
    QVERIFY(!testsupport::readTestFile(esperado).contains("Halvex"));
    QCOMPARE(store.Abrir(esperado, 2), qint32(data::XelCIA4::Abierto));
    // The template is plain text, so this shows that the file was enciphered when made and not
    // just copied.
    QVERIFY(!store.isPlainText());
    QCOMPARE(store.Leer(QStringLiteral("nombre")), QStringLiteral("Conexión local de Halvex"));
    store.Cerrar();
}

void TestTessalyReglas::deletion()
{
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("46370-36000.locon"));
    QVERIFY(testsupport::writeTestFile(fichero, "[nombre]=Uno#"));
    tessaly::EstadoLista estado;
    // Nothing selected yet: the question names nobody, nothing is deleted.
    QCOMPARE(estado.preguntaEliminar(), QStringLiteral("¿Eliminar la conexión ''?"));
    QVERIFY(!estado.eliminarSeleccionado());
    // The same two fields the window fills when a list item is selected.
    estado.FicheroSeleccionado = fichero;
    estado.NombreSeleccionado = QStringLiteral("Uno");
    QVERIFY(estado.eliminarSeleccionado());
    QVERIFY(!QFileInfo::exists(fichero));
    // The remembered path still names the deleted file: a second deletion
    // deletes nothing.
    QVERIFY(!estado.eliminarSeleccionado());
    // A folder of that name is never removed.
    QVERIFY(QDir().mkpath(fichero));
    // The path is the one deleted above, now a folder: the deletion must answer false and leave it
    // in place.
    QVERIFY(!estado.eliminarSeleccionado());
    QVERIFY(QFileInfo(fichero).isDir());
}

VENNICK_TEST_MAIN(TestTessalyReglas)
#include "tst_tessalyreglas.moc"
