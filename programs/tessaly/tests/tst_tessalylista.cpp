// The connection list's rules without the window: which files a listing
// shows and how, and what the command line asks.
#include "common/installationsettings.h"
#include "common/tests/support/testenvironment.h"
#include "data/connectionfile.h"
#include "data/xelcia4.h"
#include "programs/tessaly/listaconexiones.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Checks listarConexiones and interpretarLineaComandos against real files in a scratch folder. The
// listing test fills a connections folder with one enciphered file, several plain ones and some
// entries that must be left out, then looks each result up by file name. The error test lists a
// folder that does not exist and reads the title and text made from the error. The command line
// test runs once for each row of lineaComandos_data, whose paths hold a placeholder until the test
// knows its scratch folder. The tests share no state, as each makes its own folders.
class TestTessalyLista : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsTheConnectionFiles();
    void anUnreadableFolderStopsTheListing();
    void lineaComandos_data();
    void lineaComandos();
};

void TestTessalyLista::listsTheConnectionFiles()
{
    testsupport::ScratchFolders scratch;
    // The settings below are built on the scratch installation folder, so the INI file has to be
    // there before prepareStore runs. VENNICK_SOURCE_DIR must point at the source tree; otherwise
    // the copy fails and the test stops here.
    QVERIFY(QFile::copy(qEnvironmentVariable("VENNICK_SOURCE_DIR")
                            + QStringLiteral("/installdata/instalacion.ini"),
                        scratch.installDir() + QStringLiteral("/instalacion.ini")));
    const QString folder = scratch.dataRoot() + QStringLiteral("/conexiones");
    data::XelCIA4 store;
    data::ConnectionFile::prepareStore(
        store, common::InstallationSettings(scratch.installDir(), scratch.dataRoot()));
    // One enciphered by the store, as the programs write them.
    QCOMPARE(store.Abrir(folder + QStringLiteral("/cifrada.locon"), 0), qint32(data::XelCIA4::NoExiste));
    // Abrir has answered NoExiste, yet the store keeps the path: the Escribir calls below make the
    // file. Its folder must exist before the first of them.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY2(store.Escribir(QStringLiteral("nombre"), QStringLiteral("Cifrada")),
             qPrintable(store.lastError()));
    QVERIFY(store.Escribir(QStringLiteral("sistema"), QStringLiteral("N")));
    // The same store object goes to listarConexiones below, so the file written here is closed
    // first.
    store.Cerrar();
    // Plain ones, as a template gives them.
    QVERIFY(testsupport::writeTestFile(folder + QStringLiteral("/n.locon"),
                                       "[nombre]=Mayúscula#\n[sistema]=N#\n[catalogo]= Quintara #\n"));
    // A lower case "n" must not count as "N": this file is expected with sistemaN false. The last
    // entry ends at its "#", without a line break.
    QVERIFY(testsupport::writeTestFile(folder + QStringLiteral("/minuscula.locon"),
                                       "[nombre]=Minúscula#\n[sistema]=n#\n[catalogo]=empresas#"));
    // The extension in capitals is matched too, and a sistema other than "N" leaves sistemaN
    // false.
    QVERIFY(
        testsupport::writeTestFile(folder + QStringLiteral("/y.LOCON"), "[nombre]=Sistema#\n[sistema]=Y#"));
    // A name with a leading dot is hidden from an ordinary folder listing, but is expected here.
    // Without a sistema entry sistemaN is false.
    QVERIFY(testsupport::writeTestFile(folder + QStringLiteral("/.oculta.locon"), "[nombre]=Oculta#"));
    // Readable but without a name: the list shows "#Error#" in its place and still takes sistemaN
    // from the file.
    QVERIFY(testsupport::writeTestFile(folder + QStringLiteral("/sinnombre.locon"), "[sistema]=N#"));
    // The length is given because the bytes are no plain text: two control bytes, "VKC1", a blank
    // and "roto" make 2 + 4 + 1 + 4 = 11.
    QVERIFY(testsupport::writeTestFile(folder + QStringLiteral("/danada.locon"),
                                       QByteArray("\x01\x02VKC1 roto", 11)));
    // From here on come the three entries that must not be listed: another extension, an extension
    // that merely begins with "locon", and a folder named like a connection file.
    QVERIFY(testsupport::writeTestFile(folder + QStringLiteral("/otra.txt"), "[nombre]=Otra#"));
    QVERIFY(testsupport::writeTestFile(folder + QStringLiteral("/plantilla.loconb"), "[nombre]=Plantilla#"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/carpeta.locon")));

    const tessaly::ListadoConexiones listado = tessaly::listarConexiones(store, folder);
    QCOMPARE(listado.error, 0);
    // Keyed by file name, so that the checks do not depend on the order in which the folder is
    // read.
    QHash<QString, tessaly::ConexionListada> porFichero;
    for (int i = 0; i < listado.conexiones.size(); ++i) {
        const tessaly::ConexionListada &c = listado.conexiones.at(i);
        // Positions count from 1 and the key follows them: the first entry is 1 with "XelCIA1",
        // the second 2 with "XelCIA2".
        QCOMPARE(c.posicion, i + 1);
        QCOMPARE(c.clave, QStringLiteral("XelCIA") + QString::number(i + 1));
        porFichero.insert(QFileInfo(c.ruta).fileName(), c);
        QCOMPARE(QFileInfo(c.ruta).absolutePath(), folder);
    }
    // Ten entries lie in the folder; without the text file, the template and the subfolder seven
    // remain.
    QCOMPARE(porFichero.keys().size(), 7);
    // A failed check inside the lambda returns from the lambda alone, so the files after it are
    // still compared.
    const auto check = [&porFichero](const QString &file, const QString &name, bool plain) {
        QVERIFY2(porFichero.contains(file), qPrintable(file));
        QCOMPARE(porFichero.value(file).nombre, name);
        QCOMPARE(porFichero.value(file).sistemaN, plain);
    };
    check(QStringLiteral("cifrada.locon"), QStringLiteral("Cifrada"), true);
    check(QStringLiteral("n.locon"), QStringLiteral("Mayúscula"), true);
    check(QStringLiteral("minuscula.locon"), QStringLiteral("Minúscula"), false);
    check(QStringLiteral("y.LOCON"), QStringLiteral("Sistema"), false);
    check(QStringLiteral(".oculta.locon"), QStringLiteral("Oculta"), false);
    check(QStringLiteral("sinnombre.locon"), QStringLiteral("#Error#"), true);
    // Damaged: listed without its keys, never with another file's.
    check(QStringLiteral("danada.locon"), QStringLiteral("#Error#"), false);
    // The program whose database a connection names; none for another.
    QCOMPARE(porFichero.value(QStringLiteral("n.locon")).programa, QStringLiteral("quintara"));
    // "n.locon" names its catalogue as " Quintara " and gives "quintara", trimmed and in lower
    // case. "empresas" belongs to no program and gives an empty text, as does the damaged file.
    QCOMPARE(porFichero.value(QStringLiteral("minuscula.locon")).programa, QString());
    QCOMPARE(porFichero.value(QStringLiteral("danada.locon")).programa, QString());
}

void TestTessalyLista::anUnreadableFolderStopsTheListing()
{
    testsupport::ScratchFolders scratch;
    data::XelCIA4 store;
    // The store is left unprepared: the result expected here comes from the missing folder, not
    // from reading a file.
    const tessaly::ListadoConexiones listado
        = tessaly::listarConexiones(store, scratch.root() + QStringLiteral("/no-existe"));
    QVERIFY(listado.conexiones.isEmpty());
    // Error 52 has a title and a text of its own, which speak of the server instead of the folder.
    QCOMPARE(listado.error, 52);
    QCOMPARE(listado.tituloError(), QStringLiteral("Error en acceso al servidor de Fotografías"));
    QCOMPARE(
        listado.textoError(),
        QStringLiteral("Error: No hay conexión con el servidor de fotografías, compruebe que está encendido. "
                       "Código de error: 52 - Nombre o número de archivo incorrecto"));
    // Filled by hand, to show that another number gets the general title and a text made of the
    // number and descripcion: "Error: 5 - ...".
    tessaly::ListadoConexiones otro;
    otro.error = 5;
    otro.descripcion = QStringLiteral("Llamada a procedimiento o argumento no válidos");
    QCOMPARE(otro.tituloError(), QStringLiteral("Unexpected Error"));
    QCOMPARE(otro.textoError(), QStringLiteral("Error: 5 - Llamada a procedimiento o argumento no válidos"));
}

// "@" in a line stands for itself; "%" for the scratch folder.
void TestTessalyLista::lineaComandos_data()
{
    // linea is what the program is given. ocultar, ruta, abre and atendida are what must come out:
    // whether the summary is hidden, the path read, whether that path is to be opened, and whether
    // the line is done with.
    QTest::addColumn<QString>("linea");
    QTest::addColumn<bool>("ocultar");
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<bool>("abre");
    QTest::addColumn<bool>("atendida");
    QTest::newRow("an existing file") << "editar@%/a.locon" << true << "%/a.locon" << true << true;
    QTest::newRow("in capitals") << "EDITAR@%/a.locon" << true << "%/a.locon" << true << true;
    QTest::newRow("a second @ ends the path")
        << "editar@%/a.locon@resto" << true << "%/a.locon" << true << true;
    // "con blanco.locon" does exist in the scratch folder, but the path ends at the blank, and
    // "%/con" is no file. The line still counts as attended.
    QTest::newRow("a path with a blank: the part before it")
        << "editar@%/con blanco.locon" << true << "%/con" << false << true;
    QTest::newRow("a missing file is dropped")
        << "editar@%/falta.locon" << true << "%/falta.locon" << false << true;
    // The path exists, but a folder is not opened.
    QTest::newRow("a folder is dropped") << "editar@%" << true << "%" << false << true;
    // The word alone hides the summary, yet the line is not attended, unlike one whose file is
    // missing.
    QTest::newRow("editar without @") << "editar" << true << "" << false << false;
    QTest::newRow("another word") << "abrir@%/a.locon" << false << "" << false << false;
    QTest::newRow("no @") << "%/a.locon" << false << "" << false << false;
    QTest::newRow("empty") << "" << false << "" << false << false;
}

void TestTessalyLista::lineaComandos()
{
    QFETCH(QString, linea);
    QFETCH(bool, ocultar);
    QFETCH(QString, ruta);
    QFETCH(bool, abre);
    QFETCH(bool, atendida);
    testsupport::ScratchFolders scratch;
    // The two files the rows count on; "falta.locon" is left out on purpose.
    QVERIFY(testsupport::writeTestFile(scratch.root() + QStringLiteral("/a.locon"), "[nombre]=A#"));
    QVERIFY(testsupport::writeTestFile(scratch.root() + QStringLiteral("/con blanco.locon"), "[nombre]=B#"));
    // The placeholder is replaced in the input and in the expected path alike. The scratch path
    // itself must hold no blank and no "@", as either would end the path early.
    linea.replace(u'%', scratch.root());
    ruta.replace(u'%', scratch.root());
    const tessaly::PeticionLineaComandos peticion = tessaly::interpretarLineaComandos(linea);
    QCOMPARE(peticion.ocultarResumen, ocultar);
    QCOMPARE(peticion.ruta, ruta);
    // ruta keeps the path read even when it is not opened; abrir carries it for an existing file
    // and is empty otherwise.
    QCOMPARE(peticion.abrir, abre ? ruta : QString());
    QCOMPARE(peticion.atendida, atendida);
}

// The test class is declared in this source file, so its moc output is included at the end, after
// the declaration.
VENNICK_TEST_MAIN(TestTessalyLista)
#include "tst_tessalylista.moc"
