// Start-up without windows: the program's settings, the data folders, the
// connection file that cannot be read, the automatic sign-in from the
// connection file, and the temporary copies.
#include "common/inifile.h"
#include "common/messagerecorder.h"
#include "common/userkeys.h"
#include "data/connectionfile.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/xelcia4.h"
#include "shell/arranque.h"
#include "shell/tests/support/sesionfixture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>

// Runs the start-up functions against real files in scratch folders and checks what they leave on
// disk, in the program object and in the recorded messages. A test first lays out the installed
// files, the settings and any obstacle, then calls the function under test, and the folder tests
// often call it again to play a later start. The file helpers work on plain bytes, because the
// copying is judged by content and by file number; only the report and sign-in tests use real
// databases. Folders, context and recorder are locals of each test, so rows and tests do not
// depend on each other. The metatype declaration lets a program id be a column of test data.
Q_DECLARE_METATYPE(common::ProgramId)

namespace {

// Makes the missing parent folders first, so callers can name a deep path straight away; if that
// fails, the open fails and the result is false. An existing file is cut to nothing before the
// write, and a short write counts as failure.
bool escribir(const QString &ruta, const QByteArray &contenido)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contenido) == contenido.size();
}

// A missing file, a folder and an empty file all give an empty array, so a test that must tell
// them apart also asks whether the path exists.
QByteArray leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A SQLite file holding table marca with one row.
bool crearBaseConMarca(const QString &ruta, const QString &marca)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    const QString nombre = QStringLiteral("tst-arranque-marca");
    // The inner block ends the life of the query and the database handle before removeDatabase. Qt
    // warns that the connection is still in use, and its queries stop working, when a handle
    // outlives the removal.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(ruta);
        QSqlQuery q(db);
        // The steps are chained, so the first failure skips the rest and leaves ok false; binding
        // the value afterwards does no harm, because the insert runs only while ok still holds.
        ok = db.open() && q.exec(QStringLiteral("CREATE TABLE marca (valor VARCHAR(20))"))
            && q.prepare(QStringLiteral("INSERT INTO marca (valor) VALUES (?)"));
        q.addBindValue(marca);
        ok = ok && q.exec();
        // Releases the statement so that closing the database finds no query active on it.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
    return ok;
}

// The program's installation and data root in the scratch folders, its
// settings naming the application folder "app".
bool enCarpetas(common::ProgramContext &contexto, const testsupport::ScratchFolders &carpetas)
{
    // The folders go straight into the program object, but the application name goes only into the
    // settings file. PrepararCarpetasDatos therefore has to read it from there, and the data it
    // prepares ends up below "app" in the data root.
    common::OMiPrograma &p = contexto.programa();
    p.LocalPath = carpetas.installDir();
    p.VennickData_Path = carpetas.dataRoot();
    contexto.variablesEntorno().FicheroINI = carpetas.dataRoot() + QStringLiteral("/xel/programa.ini");
    return common::IniFile(contexto.variablesEntorno().FicheroINI)
        .setValue(QStringLiteral("config"), QStringLiteral("NombreAplicacion"), QStringLiteral("app"));
}

// The file number: a replaced file gets another one.
quint64 numeroFichero(const QString &ruta)
{
    struct stat s
    {
    };
    // A file written in place keeps its number, while one that is deleted and made again or
    // renamed over gets its own, which shows a replacement even when the bytes are equal. Zero
    // stands for a file that cannot be examined. The name is encoded because stat takes the bytes
    // of the file system, not a QString.
    return ::stat(QFile::encodeName(ruta).constData(), &s) == 0 ? quint64(s.st_ino) : 0;
}

} // namespace

class TstArranque : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots in the order of declaration and calls the slot with the _data
    // suffix first, then the test of the same name once for each row.
    void configuracionConRaizPorDefecto();
    void carpetasDeDatos();
    void juegoDelPrograma_data();
    void juegoDelPrograma();
    void copiaSoloSiCambia_data();
    void copiaSoloSiCambia();
    void nombresQueNoSonFicheros();
    void informesPorSuObjeto();
    void ficheroConexionIlegible_data();
    void ficheroConexionIlegible();
    void inicioAutomatico_data();
    void inicioAutomatico();
    void copiaTemporal_data();
    void copiaTemporal();
    void carpetaQueNoSePuedeUsar_data();
    void carpetaQueNoSePuedeUsar();
    void sinInstalacion_data();
    void sinInstalacion();
};

void TstArranque::configuracionConRaizPorDefecto()
{
    testsupport::ScratchFolders carpetas;
    common::ProgramContext contexto(common::ProgramId::Quintara);
    common::ScopedMessageRecorder mensajes;
    const QString ini = carpetas.dataRoot() + QStringLiteral("/xel/Quintara2009.ini");
    QDir().mkpath(carpetas.dataRoot() + QStringLiteral("/xel"));
    // Only the installation folder is stored. The data root is left out on purpose, so that
    // reading the settings has to fall back on its default.
    QVERIFY(common::IniFile(ini).setValue(QStringLiteral("config"), QStringLiteral("path"),
                                          carpetas.installDir()));

    // The context gets no path beforehand: the settings file name comes from the program id, here
    // Quintara2009.ini, and its place from the default data root, which the scratch folders are
    // expected to supply.
    shell::LeerConfiguracion(contexto);
    QCOMPARE(contexto.programa().KeyPrograma, QStringLiteral("Quintara2009.ini"));
    QCOMPARE(contexto.variablesEntorno().FicheroINI, ini);
    QCOMPARE(contexto.programa().LocalPath, carpetas.installDir());
    // The missing key is written with the default and read back.
    QCOMPARE(contexto.programa().VennickData_Path, carpetas.dataRoot());
    // Reads through a new settings object, which shows that the default reached the file and not
    // only the program object.
    QCOMPARE(common::IniFile(ini).value(QStringLiteral("config"), QStringLiteral("VennickData_Path")),
             carpetas.dataRoot());
}

void TstArranque::carpetasDeDatos()
{
    testsupport::ScratchFolders carpetas;
    common::ProgramContext contexto(common::ProgramId::Quintara);
    common::ScopedMessageRecorder mensajes;
    common::OMiPrograma &p = contexto.programa();
    p.LocalPath = carpetas.installDir();
    p.VennickData_Path = carpetas.dataRoot();
    contexto.variablesEntorno().FicheroINI = carpetas.dataRoot() + QStringLiteral("/xel/Quintara2009.ini");
    const QString inst = carpetas.installDir();
    for (const char *nombre : { "a2008.xel", "v2008.xel", "h2008" })
        QVERIFY(escribir(inst + QStringLiteral("/datoslocales/quintara/") + QLatin1String(nombre), "nuevo"));
    // The installed program database carries the suffix "vista", which its copy loses:
    // "datos/quintaravista" in the installation becomes "datos/quintara" below the application
    // folder.
    QVERIFY(escribir(inst + QStringLiteral("/datos/quintaravista"), "instalada"));

    // First start: quintara writes its application name; everything is made.
    QVERIFY(shell::PrepararCarpetasDatos(contexto, QStringLiteral("quintara")));
    // The settings hold no application name here. Quintara supplies its own, and the folder
    // checked next is built from it; Halvex without a name refuses to start, as sinInstalacion
    // shows.
    QCOMPARE(p.NombreAplicacion, QStringLiteral("Quintara 2009"));
    const QString app = carpetas.dataRoot() + QStringLiteral("/Quintara 2009");
    QCOMPARE(p.LocalPath_UAC, app);
    for (const char *carpeta : { "datoslocales", "datos", "preview", "temp" })
        QVERIFY2(QFileInfo(app + u'/' + QLatin1String(carpeta)).isDir(), carpeta);
    QCOMPARE(leer(app + QStringLiteral("/datos/quintara")), QByteArray("instalada"));

    // Later start: the local files are replaced, the program database stays.
    QVERIFY(escribir(app + QStringLiteral("/datoslocales/v2008.xel"), "del usuario"));
    QVERIFY(escribir(app + QStringLiteral("/datos/quintara"), "datos del usuario"));
    QVERIFY(shell::PrepararCarpetasDatos(contexto, QStringLiteral("quintara")));
    QCOMPARE(leer(app + QStringLiteral("/datoslocales/v2008.xel")), QByteArray("nuevo"));
    QCOMPARE(leer(app + QStringLiteral("/datoslocales/h2008")), QByteArray("nuevo"));
    QCOMPARE(leer(app + QStringLiteral("/datos/quintara")), QByteArray("datos del usuario"));
    QVERIFY(mensajes.records().isEmpty());
}

void TstArranque::juegoDelPrograma_data()
{
    QTest::addColumn<common::ProgramId>("programa");
    QTest::newRow("halvex") << common::ProgramId::Halvex;
    QTest::newRow("merovane") << common::ProgramId::Merovane;
    QTest::newRow("quintara") << common::ProgramId::Quintara;
}

// Each program copies its own set of local databases, under the names the
// programs open.
void TstArranque::juegoDelPrograma()
{
    QFETCH(common::ProgramId, programa);
    testsupport::ScratchFolders carpetas;
    common::ProgramContext contexto(programa);
    common::ScopedMessageRecorder mensajes;
    common::OMiPrograma &p = contexto.programa();
    QVERIFY(enCarpetas(contexto, carpetas));
    const QStringList ficheros { QStringLiteral("a2008.xel"), QStringLiteral("v2008.xel"),
                                 QStringLiteral("h2008") };
    // All sets are installed, not just the one wanted, and each file holds its set and its own
    // name, for example "merovane v2008.xel". A copy taken from the wrong set or under the wrong
    // name then shows in its content.
    for (const char *otro : { "halvex", "merovane", "quintara" }) {
        for (const QString &nombre : ficheros)
            QVERIFY(escribir(carpetas.installDir() + QStringLiteral("/datoslocales/") + QLatin1String(otro)
                                 + u'/' + nombre,
                             QByteArray(otro) + ' ' + nombre.toUtf8()));
    }
    // The name of the program id is also the name of its folder in the installation, so a new
    // program needs both to agree.
    QCOMPARE(shell::CarpetaDatosLocalesPrograma(p.LocalPath, programa),
             carpetas.installDir() + QStringLiteral("/datoslocales/") + common::programIdName(programa));

    QVERIFY(shell::PrepararCarpetasDatos(contexto, common::programIdName(programa)));
    for (const QString &nombre : ficheros)
        QCOMPARE(leer(carpetas.dataRoot() + QStringLiteral("/app/datoslocales/") + nombre),
                 common::programIdName(programa).toUtf8() + ' ' + nombre.toUtf8());
    QVERIFY(mensajes.records().isEmpty());
}

void TstArranque::copiaSoloSiCambia_data()
{
    QTest::addColumn<QString>("cambio");
    // Tells whether the copy must end up as another file, judged by its file number and not by its
    // content.
    QTest::addColumn<bool>("copiada");
    // The cases that change content keep its length: "instalada", "del usuar" and "renovada!" are
    // nine bytes each. A check that compared sizes alone would miss them.
    QTest::newRow("nothing changed") << "" << false;
    QTest::newRow("the copy written, same size") << "copia" << true;
    QTest::newRow("the installed file changed, same size") << "instalada" << true;
    QTest::newRow("the copy deleted") << "borrada" << true;
    QTest::newRow("a journal beside the copy") << "diario" << true;
}

// A later start replaces a local database only when the copy may differ
// from its installed file: a copy that is still the installed file is left
// alone, every other one is replaced as before.
void TstArranque::copiaSoloSiCambia()
{
    QFETCH(QString, cambio);
    QFETCH(bool, copiada);
    testsupport::ScratchFolders carpetas;
    common::ProgramContext contexto(common::ProgramId::Merovane);
    common::ScopedMessageRecorder mensajes;
    QVERIFY(enCarpetas(contexto, carpetas));
    const QString instalada = carpetas.installDir() + QStringLiteral("/datoslocales/merovane/");
    for (const char *nombre : { "a2008.xel", "v2008.xel", "h2008" })
        QVERIFY(escribir(instalada + QLatin1String(nombre), "instalada"));
    QVERIFY(shell::PrepararCarpetasDatos(contexto, QStringLiteral("merovane")));
    const QString locales = carpetas.dataRoot() + QStringLiteral("/app/datoslocales/");
    const QString copia = locales + QStringLiteral("v2008.xel");
    QCOMPARE(leer(copia), QByteArray("instalada"));
    // Taken after the first start and before the change. The number of h2008 serves as a control:
    // no row touches that file, so it must stay the same even when its neighbour is replaced.
    const quint64 antes = numeroFichero(copia);
    const quint64 otraAntes = numeroFichero(locales + QStringLiteral("h2008"));

    QByteArray esperado = "instalada";
    if (cambio == u"copia") {
        QVERIFY(escribir(copia, "del usuar"));
    } else if (cambio == u"instalada") {
        QVERIFY(escribir(instalada + QStringLiteral("v2008.xel"), "renovada!"));
        esperado = "renovada!";
    } else if (cambio == u"borrada") {
        QVERIFY(QFile::remove(copia));
    } else if (cambio == u"diario") {
        // SQLite takes a journal beside a database for an interrupted transaction and may roll it
        // back into the file. The copy is thus in doubt although its own bytes are untouched, and
        // the journal must be gone after the start, or it would be applied to the fresh copy.
        QVERIFY(escribir(copia + QStringLiteral("-journal"), "diario"));
    }
    QVERIFY(shell::PrepararCarpetasDatos(contexto, QStringLiteral("merovane")));
    QCOMPARE(leer(copia), esperado);
    // A deleted file's number may come back: there the content tells.
    if (cambio != u"borrada")
        QCOMPARE(numeroFichero(copia) != antes, copiada);
    QVERIFY(!QFileInfo::exists(copia + QStringLiteral("-journal")));
    // Replacement is decided file by file, so one changed database does not cause the whole set to
    // be copied.
    QCOMPARE(numeroFichero(locales + QStringLiteral("h2008")), otraAntes);
    QVERIFY(mensajes.records().isEmpty());

    // Once replaced, the next start leaves it.
    const quint64 despues = numeroFichero(copia);
    QVERIFY(shell::PrepararCarpetasDatos(contexto, QStringLiteral("merovane")));
    QCOMPARE(numeroFichero(copia), despues);
}

void TstArranque::nombresQueNoSonFicheros()
{
    testsupport::ScratchFolders carpetas;
    common::ProgramContext contexto(common::ProgramId::Halvex);
    common::OMiPrograma &p = contexto.programa();
    p.LocalPath = carpetas.installDir();
    p.VennickData_Path = carpetas.dataRoot();
    contexto.variablesEntorno().FicheroINI = carpetas.dataRoot() + QStringLiteral("/xel/Halvex2011.ini");
    QVERIFY(common::IniFile(contexto.variablesEntorno().FicheroINI)
                .setValue(QStringLiteral("config"), QStringLiteral("NombreAplicacion"),
                          QStringLiteral("halvex")));
    // Baits lie where the climbing name would lead, with and without the suffix "vista" that the
    // installed database carries. Without them the test would pass merely because there was
    // nothing to copy.
    QVERIFY(escribir(carpetas.root() + QStringLiteral("/secreto"), "x"));
    // The path is cleaned first because "datos" need not exist: "datos/../../secretovista"
    // resolves by text alone to a file beside the installation folder.
    QVERIFY(
        escribir(QDir::cleanPath(carpetas.installDir() + QStringLiteral("/datos/../../secretovista")), "x"));
    // A database name that climbs out of "datos" is not copied.
    QVERIFY(shell::PrepararCarpetasDatos(contexto, QStringLiteral("../../secreto")));
    // From "halvex/datos" below the data root, two steps up lead to the data root itself, so this
    // is where a copy would have landed. The refused name does not stop the start-up, which still
    // succeeds and makes the remaining folders.
    QVERIFY(!QFileInfo::exists(carpetas.dataRoot() + QStringLiteral("/secreto")));
    QVERIFY(QFileInfo(carpetas.dataRoot() + QStringLiteral("/halvex/preview")).isDir());
}

// With the report database object in the context, its open connection and
// a recordset opened before read the installed copy afterwards.
void TstArranque::informesPorSuObjeto()
{
    testsupport::ScratchFolders carpetas;
    common::ProgramContext contexto(common::ProgramId::Halvex);
    common::ScopedMessageRecorder mensajes;
    common::OMiPrograma &p = contexto.programa();
    // enCarpetas writes the name only to the settings file, while here the local databases are
    // prepared before PrepararCarpetasDatos runs, so the program object is given the name by hand.
    p.NombreAplicacion = QStringLiteral("app");
    QVERIFY(enCarpetas(contexto, carpetas));
    const QString instalados = shell::CarpetaDatosLocalesPrograma(p.LocalPath, common::ProgramId::Halvex);
    QVERIFY(crearBaseConMarca(instalados + QStringLiteral("/v2008.xel"), QStringLiteral("nuevo")));
    for (const char *otro : { "a2008.xel", "h2008" })
        QVERIFY(escribir(instalados + u'/' + QLatin1String(otro), "instalado"));
    // An older copy stands in the data folder with other content than the installed file, so the
    // value read tells which of the two files a connection is using.
    QVERIFY(crearBaseConMarca(carpetas.dataRoot() + QStringLiteral("/app/datoslocales/v2008.xel"),
                              QStringLiteral("viejo")));

    // The recordset is declared after the connections and is therefore destroyed before them, and
    // all of them go before the context and the folders.
    data::OConexionBasedatos informes;
    data::OConexionBasedatos ayuda;
    informes.Eventos = false;
    data::prepararBasesDatosLocales(contexto, informes, ayuda);
    data::Recordset rs;
    QVERIFY(rs.open(informes.ConexionPersistente(), QStringLiteral("SELECT valor FROM marca")));
    QCOMPARE(rs.value(u"valor").toString(), QStringLiteral("viejo"));

    // The copy is replaced while the connection and the recordset are open. A connection that
    // simply stayed on the old file would go on answering "viejo", so the same recordset must
    // requery with success and read "nuevo".
    QVERIFY(shell::PrepararCarpetasDatos(contexto, QStringLiteral("halvex")));
    QVERIFY(rs.requery());
    QCOMPARE(rs.value(u"valor").toString(), QStringLiteral("nuevo"));
    QCOMPARE(leer(carpetas.dataRoot() + QStringLiteral("/app/datoslocales/h2008")), QByteArray("instalado"));
    QVERIFY(mensajes.records().isEmpty());
}

void TstArranque::ficheroConexionIlegible_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("legible");
    // Empty for the readable rows, where the test expects no message at all.
    QTest::addColumn<QString>("mensaje"); // %1: the file
    QTest::newRow("missing: the template makes it") << "falta" << true << QString();
    QTest::newRow("plain file of the line form") << "plano" << true << QString();
    QTest::newRow("damaged header") << "danado" << false
                                    << QStringLiteral("El fichero de conexión está dañado: %1");
    QTest::newRow("folder") << "carpeta" << false << QStringLiteral("%1 no es un fichero normal; no se lee.");
}

void TstArranque::ficheroConexionIlegible()
{
    QFETCH(QString, caso);
    QFETCH(bool, legible);
    QFETCH(QString, mensaje);
    testsupport::ScratchFolders carpetas;
    common::ScopedMessageRecorder mensajes;
    common::ProgramContext contexto(common::ProgramId::Halvex);
    common::OMiPrograma &p = contexto.programa();
    p.LocalPath = carpetas.installDir();
    p.VennickData_Path = carpetas.dataRoot();
    data::OConexionBasedatos c;
    c.setPrograma(&p);
    c.ficheroConexion = data::ConnectionFile::connectionsFolder() + QStringLiteral("/ultima.locon");
    // Stays empty for the missing file and for the folder; in both cases no file is written below.
    QByteArray bytes;
    if (caso == QLatin1String("plano"))
        bytes = "[servidor]=127.0.0.1#\r\n[catalogo]=halvex#\r\n";
    else if (caso == QLatin1String("danado"))
        bytes = QByteArray("VNKCIB4\x01\x02\0\0\0\0\x40\0\0", 16) + QByteArray(80, 'x');
    if (!bytes.isEmpty())
        QVERIFY(escribir(c.ficheroConexion, bytes));
    if (caso == QLatin1String("carpeta"))
        QVERIFY(QDir().mkpath(c.ficheroConexion));

    data::XelCIA4 almacen;
    QCOMPARE(shell::FicheroConexionLegible(c, almacen), legible);
    // The check hands the store back closed whatever the outcome, so the caller can open it
    // afterwards.
    QVERIFY(!almacen.isOpen());
    if (legible) {
        QVERIFY(mensajes.records().isEmpty());
    } else {
        QCOMPARE(mensajes.count(), 1);
        QCOMPARE(mensajes.records().last().icon, common::MessageIcon::Critical);
        // The path is compared in the separators of the platform, the form in which the message
        // shows it.
        QCOMPARE(mensajes.records().last().text, mensaje.arg(QDir::toNativeSeparators(c.ficheroConexion)));
    }
    // Nothing is made or changed by the check.
    QCOMPARE(leer(c.ficheroConexion), bytes);
    QCOMPARE(QFileInfo::exists(c.ficheroConexion), caso != QLatin1String("falta"));
}

void TstArranque::inicioAutomatico_data()
{
    QTest::addColumn<QString>("autologin");
    QTest::addColumn<bool>("cifrada");
    QTest::addColumn<bool>("entra");
    // The value left in the session, which is not the same as being signed in: the last row keeps
    // 1 although nobody enters.
    QTest::addColumn<int>("autoLogin");
    QTest::newRow("autologin 1, enciphered password") << "1" << true << true << 1;
    QTest::newRow("autologin 0") << "0" << true << false << 0;
    QTest::newRow("autologin empty") << "" << true << false << 0;
    QTest::newRow("autologin not a number") << "sí" << true << false << 0;
    QTest::newRow("password in the clear signs nobody in") << "1" << false << false << 1;
}

void TstArranque::inicioAutomatico()
{
    QFETCH(QString, autologin);
    QFETCH(bool, cifrada);
    QFETCH(bool, entra);
    QFETCH(int, autoLogin);
    // The macro contains checks that return from the function they stand in, so it has to be used
    // directly in the test body. It runs for every row, which gives each one a new database.
    SHELL_PREPARE_SESSION(f);
    // The stored value is the hash of the normalised password, so "Clave-9" here and "clave-9" in
    // the connection file are meant to match.
    f.crearUsuario(QStringLiteral("marta"), QStringLiteral("Clave-9"), false);
    data::OConexionBasedatos &c = f.conexion();
    data::XelCIA4 almacen;
    data::ConnectionFile::prepareStore(
        almacen, common::InstallationSettings(f.carpetas().installDir(), f.carpetas().dataRoot()));
    QCOMPARE(almacen.Abrir(c.ficheroConexion, 0), qint32(data::XelCIA4::Abierto));
    almacen.Escribir(QStringLiteral("autologin"), autologin);
    // The leading blank and the capital differ from the stored user "marta". The sign-in must find
    // the user all the same, and the session keeps the name as the file has it.
    almacen.Escribir(QStringLiteral("usuarioprograma"), QStringLiteral(" Marta"));
    almacen.Escribir(QStringLiteral("passprograma"),
                     cifrada ? common::encipherForUser(QStringLiteral("clave-9"))
                             : QStringLiteral("clave-9"));
    // The store reaches AutoLoginInicio closed, with the values already in the connection file.
    almacen.Cerrar();

    shell::AutoLoginInicio(c, almacen, f.sesion());
    QCOMPARE(f.sesion().Logueado(), entra);
    QCOMPARE(f.sesion().AutoLogin, autoLogin);
    if (entra)
        QCOMPARE(f.sesion().NombreUsuario, QStringLiteral(" Marta"));
    // A refused automatic sign-in is silent: no row may leave a message, not even the one with the
    // unusable password.
    QVERIFY(f.mensajes().records().isEmpty());
}

void TstArranque::copiaTemporal_data()
{
    QTest::addColumn<QString>("carpeta");
    QTest::addColumn<QString>("fichero");
    QTest::newRow("plain folder") << "datos"
                                  << "halvex";
    // Dots in the folder names must not be taken for the start of a file extension when the name
    // of the copy is built.
    QTest::newRow("folder with dots") << "v1.2/datos.old"
                                      << "v2008.xel";
}

void TstArranque::copiaTemporal()
{
    QFETCH(QString, carpeta);
    QFETCH(QString, fichero);
    testsupport::ScratchFolders carpetas;
    const QString dir = carpetas.root() + u'/' + carpeta;
    QVERIFY(escribir(dir + u'/' + fichero, "base"));
    // The temporary copy is the file's own name with a tilde in front, in the same folder:
    // "~v2008.xel" beside "v2008.xel". Only the first may be deleted.
    QVERIFY(escribir(dir + QStringLiteral("/~") + fichero, "copia"));
    QVERIFY(shell::BorrarCopiaTemporal(dir, fichero));
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/~") + fichero));
    QVERIFY(QFileInfo::exists(dir + u'/' + fichero));
    // Nothing left to delete is no failure.
    QVERIFY(shell::BorrarCopiaTemporal(dir, fichero));
}

// A data folder that cannot be made or written, or a local database that
// cannot be copied, stops the start-up with a message naming the folder.
void TstArranque::carpetaQueNoSePuedeUsar_data()
{
    QTest::addColumn<QString>("estorbo"); // what stands in the way, below the data root
    QTest::addColumn<QString>("nombrada"); // the folder the message names, below the data root
    QTest::newRow("data root below a file") << QString() << QString();
    QTest::newRow("application folder is a file") << QStringLiteral("app") << QStringLiteral("app");
    QTest::newRow("local databases folder is a file")
        << QStringLiteral("app/datoslocales") << QStringLiteral("app/datoslocales");
    // The closing slash asks for a folder at the place of the database file. The message is still
    // expected to name the folder that holds it, not the file.
    QTest::newRow("a local database cannot be replaced")
        << QStringLiteral("app/datoslocales/v2008.xel/") << QStringLiteral("app/datoslocales");
    QTest::newRow("preview folder is a file")
        << QStringLiteral("app/preview") << QStringLiteral("app/preview");
}

void TstArranque::carpetaQueNoSePuedeUsar()
{
    QFETCH(QString, estorbo);
    QFETCH(QString, nombrada);
    testsupport::ScratchFolders carpetas;
    common::ProgramContext contexto(common::ProgramId::Halvex);
    common::ScopedMessageRecorder mensajes;
    QVERIFY(enCarpetas(contexto, carpetas));
    const QString instalados
        = shell::CarpetaDatosLocalesPrograma(contexto.programa().LocalPath, common::ProgramId::Halvex);
    QVERIFY(QDir().mkpath(instalados));
    // The installed set is complete, so the obstacle is the only thing that can make the start-up
    // fail.
    for (const char *nombre : { "a2008.xel", "v2008.xel", "h2008" })
        QVERIFY(escribir(instalados + u'/' + QLatin1String(nombre), "instalado"));
    QString raiz = carpetas.dataRoot();
    if (estorbo.isEmpty()) {
        // The data root itself lies below a file.
        QVERIFY(escribir(carpetas.root() + QStringLiteral("/fichero"), "x"));
        // No folder can be made below a plain file, so even the first level of the data root is
        // out of reach.
        raiz = carpetas.root() + QStringLiteral("/fichero/datos");
        contexto.programa().VennickData_Path = raiz;
    } else if (estorbo.endsWith(u'/')) {
        // The folder gets a folder inside it, because an empty one might simply be removed to make
        // room for the copy.
        QVERIFY(QDir().mkpath(raiz + u'/' + estorbo + QStringLiteral("contenido")));
    } else {
        // Only the parent is made; the file then takes the place of the folder itself. For
        // "app/preview" this gives the folder "app" with a plain file named "preview" in it.
        QVERIFY(QDir().mkpath(QFileInfo(raiz + u'/' + estorbo).absolutePath()));
        QVERIFY(escribir(raiz + u'/' + estorbo, "x"));
    }
    QVERIFY(!shell::PrepararCarpetasDatos(contexto, QStringLiteral("halvex")));
    QCOMPARE(mensajes.count(), 1);
    const QString carpeta = nombrada.isEmpty() ? raiz : raiz + u'/' + nombrada;
    // The quotes belong to the search: with the closing one, 'app/datoslocales' cannot pass for
    // 'app', so the message has to name exactly the folder that failed.
    QVERIFY2(mensajes.last().text.contains(u'\'' + carpeta + u'\''), qPrintable(mensajes.last().text));
}

void TstArranque::sinInstalacion_data()
{
    // The scratch folders do not exist yet when the rows are built, so a sign takes the place of
    // the real path until the test runs.
    QTest::addColumn<QString>("carpeta"); // "@" stands for the installation folder
    QTest::addColumn<QString>("nombre"); // empty: not in the settings
    // The settings key, in quotes, that the message must name so that the user learns which entry
    // is missing.
    QTest::addColumn<QString>("clave");
    QTest::newRow("no installation folder") << "ERROR"
                                            << "app"
                                            << "'path'";
    QTest::newRow("an empty installation folder") << ""
                                                  << "app"
                                                  << "'path'";
    QTest::newRow("no application name") << "@" << QString() << "'NombreAplicacion'";
}

// A program started before its installation says so and makes no folder.
void TstArranque::sinInstalacion()
{
    QFETCH(QString, carpeta);
    QFETCH(QString, nombre);
    QFETCH(QString, clave);
    testsupport::ScratchFolders carpetas;
    common::ProgramContext contexto(common::ProgramId::Halvex);
    common::ScopedMessageRecorder mensajes;
    common::OMiPrograma &p = contexto.programa();
    p.LocalPath = carpeta == u"@" ? carpetas.installDir() : carpeta;
    p.VennickData_Path = carpetas.dataRoot();
    const QString ini = carpetas.dataRoot() + QStringLiteral("/xel/Halvex2011.ini");
    contexto.variablesEntorno().FicheroINI = ini;
    // The settings need this folder, and it is the only one that may exist below the data root at
    // the end.
    QVERIFY(QDir().mkpath(carpetas.dataRoot() + QStringLiteral("/xel")));
    QVERIFY(common::IniFile(ini).setValue(QStringLiteral("config"), QStringLiteral("VennickData_Path"),
                                          carpetas.dataRoot()));
    // The test is for null and not for empty: only the row with a default QString leaves the key
    // out, while an empty text would be written as a value.
    if (!nombre.isNull())
        QVERIFY(common::IniFile(ini).setValue(QStringLiteral("config"), QStringLiteral("NombreAplicacion"),
                                              nombre));

    QVERIFY(!shell::PrepararCarpetasDatos(contexto, QStringLiteral("halvex")));
    QCOMPARE(mensajes.count(), 1);
    const QString texto = mensajes.last().text;
    QVERIFY2(texto.startsWith(QStringLiteral("El programa no está instalado")), qPrintable(texto));
    QVERIFY2(texto.contains(u'\'' + ini + u'\''), qPrintable(texto));
    QVERIFY2(texto.contains(clave), qPrintable(texto));
    // The list has to match exactly, so an application folder made before the settings were
    // checked would fail here.
    QCOMPARE(QDir(carpetas.dataRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList { "xel" });
}

// The class with Q_OBJECT is defined in a source file, so its moc output is included by hand
// below; without it the meta-object code would not be linked in.
VENNICK_TEST_MAIN(TstArranque)
#include "tst_arranque.moc"
