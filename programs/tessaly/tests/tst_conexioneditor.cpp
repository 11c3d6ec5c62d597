// The connection editor's rules without the window: loading a connection
// file into the fields, saving them back through the store, and "Reset
// Internet".
#include "common/installationsettings.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "data/connectionfile.h"
#include "data/xelcia4.h"
#include "programs/tessaly/conexioneditor.h"
#include "programs/tessaly/listaconexiones.h"
#include "programs/tessaly/module1.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

using tessaly::CamposConexion;

namespace {

// A complete plain connection file, as a template gives it; extra lines
// go first, so that they win over the defaults (the first entry of a key
// counts).
QByteArray plainFile(const QByteArray &extra = QByteArray())
{
    // Each entry is [key]=value closed by #. With extra "[puerto]=abc#\n" the file holds two
    // puerto entries, abc and then 5432, and a load sees abc.
    return extra
        + "[nombre]=Conexión de prueba#\n[Nombreultimaconexion]=Conexión de prueba#\n"
          "[servidorvennicknet]=127.0.0.1#\n[puerto]=5432#\n[puesto]=3#\n[UID]=ana#\n"
          "[PWD]=Clave-Vieja#\n[servidor]=db.lan#\n[ide]=pru#\n[PostgresPath]=/usr/lib/pg#\n"
          "[cluster]=/var/pg#\n[catalogo]=halvex#\n[sgbd]=#\n[sistema]=N#\n";
}

// A scratch installation with the shipped settings and the connections
// folder; an internet server other than empty goes into the user's file.
struct Instalacion
{
    // A constructor cannot make the test fail through QVERIFY, so the outcome of each step is
    // gathered in ok, which the tests check before going on.
    explicit Instalacion(const QString &servidorInternet = QString())
    {
        ok = QFile::copy(qEnvironmentVariable("VENNICK_SOURCE_DIR")
                             + QStringLiteral("/installdata/instalacion.ini"),
                         scratch.installDir() + QStringLiteral("/instalacion.ini"))
            && QDir().mkpath(carpeta());
        // Without a server no user's file is written, so the shipped settings stand alone; the "no
        // server" row of resetInternet depends on that.
        if (!servidorInternet.isEmpty())
            ok = ok
                && testsupport::writeTestFile(scratch.dataRoot() + QStringLiteral("/xel/instalacion.ini"),
                                              "[conexiones]\nservidorinternet=" + servidorInternet.toUtf8()
                                                  + "\n");
    }
    common::InstallationSettings ajustes() const
    {
        // Built anew at each call from the two folders, so a test can change the files between
        // calls.
        return common::InstallationSettings(scratch.installDir(), scratch.dataRoot());
    }
    QString carpeta() const { return scratch.dataRoot() + QStringLiteral("/conexiones"); }
    QString fichero(const QString &nombre) const { return carpeta() + u'/' + nombre; }

    testsupport::ScratchFolders scratch;
    bool ok = false;
};

// The file's value of a key, read by a store of its own.
QString leerClave(const Instalacion &inst, const QString &ruta, const QString &clave)
{
    // A separate store makes the answer come from the file on disk and not from what the store
    // under test still holds in memory.
    data::XelCIA4 store;
    data::ConnectionFile::prepareStore(store, inst.ajustes());
    // A text that no test expects as a value, so a file that does not open shows up in the
    // comparison instead of passing for an empty key.
    if (store.Abrir(ruta, 0) != data::XelCIA4::Abierto)
        return QStringLiteral("(no se abre)");
    return store.Leer(clave);
}

} // namespace

// Every test works on its own scratch installation with real files, and a message recorder stands
// in for the boxes where messages matter. Qt Test runs a slot once for each row of the slot of the
// same name ending in _data.
class TestConexionEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadAndSave_data();
    void loadAndSave();
    void theEmptyPathLoadsTheTemplate();
    void aSecondFileReplacesEveryField();
    void theFilesBoundIsTheWaitOfItsServer_data();
    void theFilesBoundIsTheWaitOfItsServer();
    void aFailedSaveSaysTheStoresReason();
    void anUnreadableFileSaysWhyAndIsReplaced_data();
    void anUnreadableFileSaysWhyAndIsReplaced();
    void resetInternet_data();
    void resetInternet();
    void editingUidPwdOrHostEndsTheSystemConnection();
};

// Each row: a file, what the load shows, what the user types, what the save
// stores. An empty "tecleada" leaves the password as loaded; " " stands for
// the blanks the user typed.
void TestConexionEditor::loadAndSave_data()
{
    QTest::addColumn<QByteArray>("contenido");
    // Also the port expected after the save: unlike the station, an empty port is stored empty and
    // gets no default.
    QTest::addColumn<QString>("puertoCargado");
    QTest::addColumn<QString>("puestoCargado");
    // Expected both for the MySQL check and for the visibility of the accounts button, which
    // follow each other on load.
    QTest::addColumn<bool>("mysql");
    QTest::addColumn<bool>("sistema");
    QTest::addColumn<QString>("tecleada");
    QTest::addColumn<QString>("pwdGuardada");
    QTest::addColumn<QString>("puestoGuardado");
    QTest::addColumn<QString>("sgbdGuardado");
    QTest::addColumn<QString>("sistemaGuardado");

    // Three blanks are typed. The file and the fields get the word "vacía", while Module2 gets an
    // empty password.
    QTest::newRow("a blank password is stored as vacía") << plainFile() << "5432"
                                                         << "3" << false << false << "   "
                                                         << "vacía"
                                                         << "3"
                                                         << ""
                                                         << "N";
    // Blanks around a password that has other characters belong to it and must survive the save.
    QTest::newRow("a typed password is stored as typed") << plainFile() << "5432"
                                                         << "3" << false << false << " Otra Clave "
                                                         << " Otra Clave "
                                                         << "3"
                                                         << ""
                                                         << "N";
    QTest::newRow("no station: the save writes 1") << plainFile("[puesto]=#\n") << "5432"
                                                   << "" << false << false << ""
                                                   << "Clave-Vieja"
                                                   << "1"
                                                   << ""
                                                   << "N";
    // A bare # would end the value, so the two in the text are written as %23; the value read is
    // #Error#, which is not a number.
    QTest::newRow("a station of #Error# loads empty") << plainFile("[puesto]=%23Error%23#\n") << "5432"
                                                      << "" << false << false << ""
                                                      << "Clave-Vieja"
                                                      << "1"
                                                      << ""
                                                      << "N";
    QTest::newRow("a station of 7 loads") << plainFile("[puesto]=7#\n") << "5432"
                                          << "7" << false << false << ""
                                          << "Clave-Vieja"
                                          << "7"
                                          << ""
                                          << "N";
    // Out of range is treated like missing: the field loads empty and the save then writes station
    // 1, not 101.
    QTest::newRow("a station of 101 loads empty") << plainFile("[puesto]=101#\n") << "5432"
                                                  << "" << false << false << ""
                                                  << "Clave-Vieja"
                                                  << "1"
                                                  << ""
                                                  << "N";
    // The bad port must not stop the load. The keys after it in the file still have to reach their
    // fields, which the test body checks with the user, host and catalogue.
    QTest::newRow("a port abc loads empty and the load goes on") << plainFile("[puerto]=abc#\n") << ""
                                                                 << "3" << false << false << ""
                                                                 << "Clave-Vieja"
                                                                 << "3"
                                                                 << ""
                                                                 << "N";
    // One above 65535, the highest TCP port.
    QTest::newRow("a port 65536 loads empty") << plainFile("[puerto]=65536#\n") << ""
                                              << "3" << false << false << ""
                                              << "Clave-Vieja"
                                              << "3"
                                              << ""
                                              << "N";
    // Case does not matter when reading, and the save writes the lower-case form. With the check
    // off the key is stored empty.
    QTest::newRow("sgbd MySQL") << plainFile("[sgbd]=MySQL#\n") << "5432"
                                << "3" << true << false << ""
                                << "Clave-Vieja"
                                << "3"
                                << "mysql"
                                << "N";
    QTest::newRow("sistema Y stays Y") << plainFile("[sistema]=Y#\n") << "5432"
                                       << "3" << false << true << ""
                                       << "Clave-Vieja"
                                       << "3"
                                       << ""
                                       << "Y";
    // Here case does matter: y loads as an ordinary connection, so the save rewrites it as N.
    QTest::newRow("sistema y is no system connection") << plainFile("[sistema]=y#\n") << "5432"
                                                       << "3" << false << false << ""
                                                       << "Clave-Vieja"
                                                       << "3"
                                                       << ""
                                                       << "N";
}

// Loads the file, checks the fields, types a password if the row has one, saves with the same
// store and then reads the file back with other stores.
void TestConexionEditor::loadAndSave()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QString, puertoCargado);
    QFETCH(QString, puestoCargado);
    QFETCH(bool, mysql);
    QFETCH(bool, sistema);
    QFETCH(QString, tecleada);
    QFETCH(QString, pwdGuardada);
    QFETCH(QString, puestoGuardado);
    QFETCH(QString, sgbdGuardado);
    QFETCH(QString, sistemaGuardado);

    Instalacion inst;
    QVERIFY(inst.ok);
    common::ScopedMessageRecorder recorder;
    const QString ruta = inst.fichero(QStringLiteral("prueba.locon"));
    QVERIFY(testsupport::writeTestFile(ruta, contenido));

    data::XelCIA4 store;
    // The last two arguments, the path remembered so far and the template, are for an empty path;
    // here a path is given and becomes the remembered one.
    tessaly::ConexionCargada carga
        = tessaly::AbrirConexion(store, inst.ajustes(), ruta, QString(), QString());
    QVERIFY(carga.leida);
    QCOMPARE(carga.rutaRecordada, ruta);
    // A reference into carga, so the edit and the save below change the loaded connection itself.
    CamposConexion &campos = carga.campos;
    QCOMPARE(campos.NombreConexion, QStringLiteral("Conexión de prueba"));
    QCOMPARE(campos.puertoServidor, puertoCargado);
    // Mind the names: Puerto holds the station, the file's "puesto", while the server's port is in
    // puertoServidor.
    QCOMPARE(campos.Puerto, puestoCargado);
    QCOMPARE(campos.Check1, mysql);
    QCOMPARE(carga.usuariosVisible, mysql);
    QCOMPARE(campos.sistema, sistema);
    // The accounts button is disabled for a system connection and enabled for any other.
    QCOMPARE(carga.usuariosHabilitado, !sistema);
    // Keys after a bad port still load.
    QCOMPARE(campos.uid, QStringLiteral("ana"));
    QCOMPARE(campos.pwd, QStringLiteral("Clave-Vieja"));
    QCOMPARE(campos.Host, QStringLiteral("db.lan"));
    QCOMPARE(campos.catalogo, QStringLiteral("halvex"));
    QCOMPARE(campos.cluster, QStringLiteral("/var/pg"));

    // The blanks of the first row are not empty, so they do go through editar; an empty text means
    // that the user typed nothing.
    if (!tecleada.isEmpty())
        campos.editar(CamposConexion::Campo::pwd, tecleada);
    tessaly::Module2 module2;
    const tessaly::ConexionGuardada guardado
        = tessaly::GuardarConexion(store, inst.ajustes(), carga.rutaRecordada, campos, module2);
    QVERIFY2(guardado.guardada, qPrintable(guardado.mensaje));
    QCOMPARE(recorder.count(), 0);
    QCOMPARE(guardado.sistema, sistemaGuardado == u"Y");
    // The save writes the stored form back into the fields, so after blanks the field itself reads
    // "vacía".
    QCOMPARE(campos.pwd, pwdGuardada);
    QCOMPARE(module2.UsuarioUltimaConexion, QStringLiteral("ana"));
    // "vacía" is a marker for the file. What Module2 keeps for the next connection is the real
    // password, which is then empty.
    QCOMPARE(module2.PasswordUltimaConexion, pwdGuardada == u"vacía" ? QString() : pwdGuardada);

    QCOMPARE(leerClave(inst, ruta, QStringLiteral("PWD")), pwdGuardada);
    QCOMPARE(leerClave(inst, ruta, QStringLiteral("puesto")), puestoGuardado);
    QCOMPARE(leerClave(inst, ruta, QStringLiteral("puerto")), puertoCargado);
    QCOMPARE(leerClave(inst, ruta, QStringLiteral("sgbd")), sgbdGuardado);
    QCOMPARE(leerClave(inst, ruta, QStringLiteral("sistema")), sistemaGuardado);
    QCOMPARE(leerClave(inst, ruta, QStringLiteral("Nombreultimaconexion")),
             QStringLiteral("Conexión de prueba"));

    // Enciphered on disk, and the password enciphered once more for the
    // user: neither the bytes nor the store's content hold it in clear.
    const QByteArray bytes = testsupport::readTestFile(ruta);
    // Just the plain ASCII start of the name is searched, so the encoding of the accented letter
    // cannot hide a match.
    QVERIFY(!bytes.contains("Conexi"));
    QVERIFY(!bytes.contains(pwdGuardada.toUtf8()));
    QVERIFY(!bytes.contains("Clave-Vieja"));
    // Opening the file removes the outer cipher, so the name is readable in the content but the
    // password is not. Leer gives it in clear, as the comparison of PWD above showed.
    data::XelCIA4 otro;
    data::ConnectionFile::prepareStore(otro, inst.ajustes());
    QCOMPARE(otro.Abrir(ruta, 0), qint32(data::XelCIA4::Abierto));
    QVERIFY(!otro.isPlainText());
    QVERIFY(!otro.Contenido().contains(pwdGuardada));
    QVERIFY(otro.Contenido().contains(QStringLiteral("Conexión de prueba")));
}

// An empty path means a new connection: the fields come from the template, but the remembered path
// stays that of the file loaded earlier, and a save goes there.
void TestConexionEditor::theEmptyPathLoadsTheTemplate()
{
    Instalacion inst;
    QVERIFY(inst.ok);
    common::ScopedMessageRecorder recorder;
    const QString plantillas = inst.scratch.installDir() + QStringLiteral("/conexiones");
    // The common template has to exist next to the program's own, so that picking halvex.loconb is
    // a real choice and the last check has something to fall back to.
    QVERIFY(testsupport::writeTestFile(plantillas + QStringLiteral("/standar.loconb"),
                                       "[nombre]=Conexión local#\n"));
    QVERIFY(testsupport::writeTestFile(
        plantillas + QStringLiteral("/halvex.loconb"),
        "[nombre]=Conexión local de Halvex#\n[puerto]=5432#\n[PWD]=vacía#\n[catalogo]=halvex#\n"));

    // The served program's template, through its INI's "ejecutable".
    tessaly::Module1 modulo;
    // The templates are looked for in the "conexiones" folder below LocalPath, under the name
    // given by "ejecutable": halvex leads to conexiones/halvex.loconb.
    modulo.programa().LocalPath = inst.scratch.installDir();
    const QString ini = inst.scratch.dataRoot() + QStringLiteral("/xel/Halvex2011.ini");
    QVERIFY(testsupport::writeTestFile(ini, "[config]\nejecutable=halvex\n"));
    modulo.variables().FicheroINI = ini;
    const QString plantilla = tessaly::plantillaConexion(modulo);
    QCOMPARE(plantilla, plantillas + QStringLiteral("/halvex.loconb"));

    const QString anterior = inst.fichero(QStringLiteral("anterior.locon"));
    QVERIFY(testsupport::writeTestFile(anterior, plainFile()));
    data::XelCIA4 store;
    // This load is there for its remembered path, which the next call passes on.
    const tessaly::ConexionCargada primera
        = tessaly::AbrirConexion(store, inst.ajustes(), anterior, QString(), plantilla);
    tessaly::ConexionCargada carga
        = tessaly::AbrirConexion(store, inst.ajustes(), QString(), primera.rutaRecordada, plantilla);
    QVERIFY(carga.leida);
    QCOMPARE(carga.rutaRecordada, anterior);
    QCOMPARE(carga.campos.NombreConexion, QStringLiteral("Conexión local de Halvex"));
    QCOMPARE(carga.campos.catalogo, QStringLiteral("halvex"));
    // The template has no UID and no servidor. Had the fields of the file loaded before leaked
    // through, these would be "ana" and "db.lan".
    QCOMPARE(carga.campos.uid, QString());
    QCOMPARE(carga.campos.Host, QString());

    // The save writes into the file loaded before; the template stays plain.
    tessaly::Module2 module2;
    QVERIFY(
        tessaly::GuardarConexion(store, inst.ajustes(), carga.rutaRecordada, carga.campos, module2).guardada);
    QCOMPARE(leerClave(inst, anterior, QStringLiteral("nombre")), QStringLiteral("Conexión local de Halvex"));
    // Compared byte by byte: a save into the template would have enciphered it and spoiled it for
    // the next new connection.
    QCOMPARE(
        testsupport::readTestFile(plantilla),
        QByteArray("[nombre]=Conexión local de Halvex#\n[puerto]=5432#\n[PWD]=vacía#\n[catalogo]=halvex#\n"));

    // No program template: the common one.
    QVERIFY(testsupport::writeTestFile(ini, "[config]\nejecutable=merovane\n"));
    // There is no merovane.loconb in the folder, so the choice falls back to standar.loconb.
    QCOMPARE(tessaly::plantillaConexion(modulo), plantillas + QStringLiteral("/standar.loconb"));
}

// The same store opens two files in turn. A key missing from the second must empty its field and
// not keep the first file's value, or a save would mix two connections.
void TestConexionEditor::aSecondFileReplacesEveryField()
{
    Instalacion inst;
    QVERIFY(inst.ok);
    const QString primero = inst.fichero(QStringLiteral("primero.locon"));
    const QString segundo = inst.fichero(QStringLiteral("segundo.locon"));
    // The extra entries turn on both flags and give a station, so each has something to lose when
    // the second file is loaded.
    QVERIFY(testsupport::writeTestFile(primero, plainFile("[sgbd]=mysql#\n[sistema]=Y#\n[puesto]=7#\n")));
    QVERIFY(testsupport::writeTestFile(segundo, "[nombre]=Solo el nombre#\n"));

    data::XelCIA4 store;
    tessaly::ConexionCargada carga
        = tessaly::AbrirConexion(store, inst.ajustes(), primero, QString(), QString());
    QVERIFY(carga.campos.Check1 && carga.campos.sistema);
    // The remembered path passed here is the first file's; as a path is given, it is replaced by
    // the second's.
    carga = tessaly::AbrirConexion(store, inst.ajustes(), segundo, carga.rutaRecordada, QString());
    QVERIFY(carga.leida);
    QCOMPARE(carga.rutaRecordada, segundo);
    const CamposConexion &campos = carga.campos;
    QCOMPARE(campos.NombreConexion, QStringLiteral("Solo el nombre"));
    // Every text field except the name. The two flags and the state of the accounts button that
    // depends on them are checked after the loop.
    for (const auto campo :
         { CamposConexion::Campo::Host, CamposConexion::Campo::uid, CamposConexion::Campo::pwd,
           CamposConexion::Campo::puertoServidor, CamposConexion::Campo::catalogo,
           CamposConexion::Campo::PostgresPath, CamposConexion::Campo::cluster, CamposConexion::Campo::IDE,
           CamposConexion::Campo::HostVennicknet, CamposConexion::Campo::Puerto })
        QVERIFY2(campos.texto(campo).isEmpty(), qPrintable(campos.texto(campo)));
    QVERIFY(!campos.Check1);
    QVERIFY(!carga.usuariosVisible);
    QVERIFY(!campos.sistema);
    QVERIFY(carga.usuariosHabilitado);
}

void TestConexionEditor::theFilesBoundIsTheWaitOfItsServer_data()
{
    QTest::addColumn<QByteArray>("linea");
    QTest::addColumn<int>("segundos");
    QTest::newRow("no key: 10 s") << QByteArray() << 10;
    QTest::newRow("2 s") << QByteArray("[tiempoconsulta]=2#\n") << 2;
    QTest::newRow("the longest, 300 s") << QByteArray("[tiempoconsulta]=300#\n") << 300;
    // Too large a value falls back to the default of 10 seconds; it is not cut down to 300.
    QTest::newRow("out of bounds: 10 s") << QByteArray("[tiempoconsulta]=999999999#\n") << 10;
}

// The accounts window and the test of the connection wait for the server
// as long as the file's "tiempoconsulta" says, the programs' own bound.
void TestConexionEditor::theFilesBoundIsTheWaitOfItsServer()
{
    QFETCH(QByteArray, linea);
    QFETCH(int, segundos);
    Instalacion inst;
    QVERIFY(inst.ok);
    const QString ruta = inst.fichero(QStringLiteral("espera.locon"));
    QVERIFY(testsupport::writeTestFile(ruta, plainFile(linea)));
    data::XelCIA4 store;
    const tessaly::ConexionCargada carga = tessaly::AbrirConexion(store, inst.ajustes(), ruta, QString(), QString());
    QVERIFY(carga.leida);
    QCOMPARE(carga.campos.tiempoConsulta, segundos);
    // The next file's bound replaces it.
    const QString otro = inst.fichero(QStringLiteral("otro.locon"));
    QVERIFY(testsupport::writeTestFile(otro, plainFile("[tiempoconsulta]=7#\n")));
    // The same store is used again on purpose, so that a bound kept from the previous file would
    // show.
    QCOMPARE(tessaly::AbrirConexion(store, inst.ajustes(), otro, QString(), QString()).campos.tiempoConsulta, 7);
}

// A save can fail before the store is touched, for want of a path, or in the store itself. Both
// must leave the result marked as not saved.
void TestConexionEditor::aFailedSaveSaysTheStoresReason()
{
    Instalacion inst;
    QVERIFY(inst.ok);
    common::ScopedMessageRecorder recorder;

    data::XelCIA4 store;
    // With no path, no remembered path and no template there is nothing to read; the call just
    // provides a set of fields to fill in.
    tessaly::ConexionCargada carga
        = tessaly::AbrirConexion(store, inst.ajustes(), QString(), QString(), QString());
    carga.campos.NombreConexion = QStringLiteral("Nueva");
    carga.campos.pwd = QStringLiteral("NoMostrar-1");
    tessaly::Module2 module2;
    tessaly::ConexionGuardada guardado;

    // Nothing remembered yet.
    recorder.clear();
    // With an empty path there is nowhere to write. The reason comes back in mensaje, after a
    // fixed beginning that the test relies on.
    guardado = tessaly::GuardarConexion(store, inst.ajustes(), QString(), carga.campos, module2);
    QVERIFY(!guardado.guardada);
    QVERIFY(guardado.mensaje.startsWith(QStringLiteral("Error en GuardarConexion: ")));

    // A store without the installation's keys writes nothing; the message
    // names no value.
    recorder.clear();
    // These scratch folders get no instalacion.ini, unlike those of Instalacion, so settings built
    // over them have no keys to encipher with.
    testsupport::ScratchFolders vacia;
    const QString ruta = inst.fichero(QStringLiteral("nueva.locon"));
    guardado
        = tessaly::GuardarConexion(store, common::InstallationSettings(vacia.installDir(), vacia.dataRoot()),
                                   ruta, carga.campos, module2);
    QVERIFY(!guardado.guardada);
    QVERIFY(!QFile::exists(ruta));
    // Exactly one message, and neither the password nor the connection's name may appear in it, as
    // the two checks after this one require.
    QCOMPARE(recorder.count(), 1);
    QVERIFY(!recorder.last().text.contains(QStringLiteral("NoMostrar-1")));
    QVERIFY(!recorder.last().text.contains(QStringLiteral("Nueva")));
    // The typed password stays in the fields after the failure, so the user can save again without
    // retyping it.
    QCOMPARE(carga.campos.pwd, QStringLiteral("NoMostrar-1"));
}

// Files the store cannot read: the listing shows "#Error#" with the reason,
// the editor loads them empty and silently, and Guardar writes a new file
// with the fields, keeping the unreadable one beside it as it was.
void TestConexionEditor::anUnreadableFileSaysWhyAndIsReplaced_data()
{
    // caso picks the way the file is made in the test body; motivo is the exact text expected in
    // the listing.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("motivo");
    // Random, altered and shortened content share one reason: from the bytes the store cannot tell
    // damage from a file enciphered with other keys.
    QTest::newRow("random bytes") << "azar" << "dañado o cifrado con otras claves";
    QTest::newRow("sealed, one byte changed") << "alterado" << "dañado o cifrado con otras claves";
    QTest::newRow("sealed, cut short") << "cortado" << "dañado o cifrado con otras claves";
    // Opening a FIFO for reading normally waits until someone writes to it, so the store has to
    // find out the kind of file without blocking; otherwise this row would hang.
    QTest::newRow("FIFO") << "fifo" << "no es un fichero normal";
    QTest::newRow("60 MB") << "grande" << "demasiado grande";
}

// Makes the bad file, lists it, loads it, saves over it, and finally does the same with a second
// bad file to see that the first one set aside is kept.
void TestConexionEditor::anUnreadableFileSaysWhyAndIsReplaced()
{
    QFETCH(QString, caso);
    QFETCH(QString, motivo);
    Instalacion inst;
    QVERIFY(inst.ok);
    common::ScopedMessageRecorder recorder;
    const QString ruta = inst.fichero(QStringLiteral("mala.locon"));
    QByteArray antes;
    if (caso == u"azar") {
        antes = QByteArray("\x01\x02VKC1 roto\xff\xfe");
    } else if (caso == u"alterado" || caso == u"cortado") {
        // A good sealed file first.
        data::XelCIA4 sellador;
        data::ConnectionFile::prepareStore(sellador, inst.ajustes());
        // NoExiste is no failure here: the store keeps the path and the first Escribir creates the
        // file, enciphered.
        QCOMPARE(sellador.Abrir(ruta, 0), data::XelCIA4::NoExiste);
        QVERIFY(sellador.Escribir(QStringLiteral("nombre"), QStringLiteral("Buena")));
        // Closed before the bytes are read, so that the copy to be damaged is the finished file.
        sellador.Cerrar();
        antes = testsupport::readTestFile(ruta);
        // Makes sure that there is enough to damage: after cutting 20 bytes more than 40 remain,
        // so the file is shortened and not nearly empty.
        QVERIFY(antes.size() > 60);
        // The exclusive or flips a single bit, so the byte is sure to differ whatever its value
        // was.
        if (caso == u"alterado")
            antes[antes.size() - 5] = char(antes.at(antes.size() - 5) ^ 0x20);
        else
            antes.chop(20);
    } else if (caso == u"grande") {
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sets the length to 62914560 bytes without writing content. antes stays empty for this
        // case, so the write below is skipped and the file keeps its size.
        QVERIFY(f.resize(qint64(60) * 1024 * 1024));
    }
    // The FIFO is made at the path itself and must not be written to as a file; antes is empty for
    // it too.
    if (caso == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(ruta).constData(), 0600), 0);
    else if (!antes.isEmpty())
        QVERIFY(testsupport::writeTestFile(ruta, antes));

    // The listing names the reason.
    data::XelCIA4 lista;
    data::ConnectionFile::prepareStore(lista, inst.ajustes());
    const tessaly::ListadoConexiones listado = tessaly::listarConexiones(lista, inst.carpeta());
    // An unreadable file still counts as an entry, so the user sees it in the list instead of
    // missing it.
    QCOMPARE(listado.conexiones.size(), 1);
    QCOMPARE(listado.conexiones.constFirst().nombre, QStringLiteral("#Error#"));
    QCOMPARE(listado.conexiones.constFirst().motivo, motivo);
    QVERIFY(!listado.conexiones.constFirst().detalle.isEmpty());

    data::XelCIA4 store;
    tessaly::ConexionCargada carga = tessaly::AbrirConexion(store, inst.ajustes(), ruta, QString(), QString());
    // The load fails, yet the path is remembered: that is what lets the save below write to the
    // same place.
    QVERIFY(!carga.leida);
    QCOMPARE(carga.rutaRecordada, ruta);
    // The editor stays silent on load; the user has already seen the reason in the list.
    QCOMPARE(recorder.count(), 0);
    carga.campos.NombreConexion = QStringLiteral("Rehecha");
    carga.campos.Host = QStringLiteral("db.lan");
    tessaly::Module2 module2;
    const tessaly::ConexionGuardada guardado
        = tessaly::GuardarConexion(store, inst.ajustes(), carga.rutaRecordada, carga.campos, module2);
    QVERIFY2(guardado.guardada, qPrintable(guardado.mensaje));
    // The old file is moved to the same name with .dañado added: mala.locon becomes
    // mala.locon.dañado, and the path is returned in apartado.
    QCOMPARE(guardado.apartado, ruta + QStringLiteral(".dañado"));
    QCOMPARE(leerClave(inst, ruta, QStringLiteral("nombre")), QStringLiteral("Rehecha"));
    QCOMPARE(leerClave(inst, ruta, QStringLiteral("servidor")), QStringLiteral("db.lan"));
    // The unreadable one beside it, as it was.
    const QFileInfo aparte(guardado.apartado);
    // The FIFO has no content to compare, so it is enough that what was set aside exists and is
    // still no regular file. For the big one the size stands for the content, as antes is empty.
    if (caso == u"fifo")
        QVERIFY(aparte.exists() && !aparte.isFile());
    else if (caso == u"grande")
        QCOMPARE(aparte.size(), qint64(60) * 1024 * 1024);
    else
        QCOMPARE(testsupport::readTestFile(guardado.apartado), antes);
    // The user is told, naming both files.
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.last().icon, common::MessageIcon::Information);
    QVERIFY2(recorder.last().text.contains(ruta) && recorder.last().text.contains(guardado.apartado),
             qPrintable(recorder.last().text));

    // A second damaged file goes beside the first.
    QVERIFY(QFile::remove(ruta));
    QVERIFY(testsupport::writeTestFile(ruta, QByteArray("\x01otra vez", 9)));
    // The name .dañado is taken, so the next one gets a number, starting at 2, and nothing set
    // aside earlier is overwritten.
    QCOMPARE(tessaly::GuardarConexion(store, inst.ajustes(), ruta, carga.campos, module2).apartado,
             ruta + QStringLiteral(".dañado.2"));
}

// "null" in contrasena: no password box is expected.
void TestConexionEditor::resetInternet_data()
{
    // textos lists the boxes in the order shown, so a row also fixes how far the reset gets before
    // it stops.
    QTest::addColumn<bool>("si");
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<QString>("contrasena");
    QTest::addColumn<int>("resultado");
    QTest::addColumn<QStringList>("textos");

    using R = tessaly::ResultadoResetInternet;
    const QString pregunta = tessaly::PreguntaResetInternet.toString();
    const QString pide = tessaly::PideContrasenaInternet.toString();
    QTest::newRow("answered No") << false << "datos.vennick.example" << QString() << int(R::NoConfirmado)
                                 << QStringList { pregunta };
    // The server is looked up after the confirmation, so the question appears first and no
    // password is asked for.
    QTest::newRow("no server in the installation")
        << true << "" << QString() << int(R::SinServidor)
        << QStringList { pregunta, tessaly::SinServidorInternet.toString() };
    // An empty text that is not null: the box is shown and gives back nothing, which is how a
    // cancelled box is seen.
    QTest::newRow("the password box cancelled")
        << true << "datos.vennick.example"
        << "" << int(R::SinContrasena) << QStringList { pregunta, pide };
    // Blanks alone count as no password, as with the cancelled box, and the connection is left
    // alone.
    QTest::newRow("only blanks typed") << true << "datos.vennick.example"
                                       << "   " << int(R::SinContrasena) << QStringList { pregunta, pide };
    QTest::newRow("server and password")
        << true << "datos.vennick.example"
        << "Emitida-42" << int(R::Restablecido) << QStringList { pregunta, pide };
}

// Scripts the answers, runs the reset and checks the result, the boxes shown and the fields, which
// must either all be as before or all be those of the hosted service.
void TestConexionEditor::resetInternet()
{
    QFETCH(bool, si);
    QFETCH(QString, servidor);
    QFETCH(QString, contrasena);
    QFETCH(int, resultado);
    QFETCH(QStringList, textos);

    Instalacion inst(servidor);
    QVERIFY(inst.ok);
    QCOMPARE(tessaly::servidorInternet(inst.ajustes()), servidor);
    common::ScopedMessageRecorder recorder;
    recorder.queueAnswer(si ? common::vbYes : common::vbNo);
    // isNull and not isEmpty: the cancelled box has an empty text that must still be queued, while
    // a null one means that no box may appear.
    if (!contrasena.isNull())
        recorder.queueInput(contrasena);

    CamposConexion campos;
    campos.NombreConexion = QStringLiteral("Mi conexión");
    campos.uid = QStringLiteral("cliente7");
    campos.pwd = QStringLiteral("propia");
    campos.Host = QStringLiteral("db.lan");
    campos.IDE = QStringLiteral("pru");
    const CamposConexion antes = campos;

    // Compared as int because the data column holds the enumeration's value as one.
    QCOMPARE(int(tessaly::ResetInternet(campos, inst.ajustes())), resultado);
    QCOMPARE(recorder.texts(), textos);
    // Nothing may be left in the queue; an answer not consumed would mean that an expected box was
    // never shown.
    QCOMPARE(recorder.pendingScript(), 0);
    QCOMPARE(recorder.records().first().buttons, common::MessageButtons::YesNo);
    QCOMPARE(recorder.records().first().icon, common::MessageIcon::Question);
    // The password box comes last when it is shown, so the last record is its own; what is typed
    // must be hidden.
    if (recorder.count(common::MessageRecorder::Kind::InputBox) > 0)
        QVERIFY(recorder.last().masked);

    // Every outcome but Restablecido leaves the connection untouched, so a reset given up halfway
    // cannot leave a foreign host with the user's own password.
    if (resultado != int(tessaly::ResultadoResetInternet::Restablecido)) {
        QCOMPARE(campos.pwd, antes.pwd);
        QCOMPARE(campos.Host, antes.Host);
        QCOMPARE(campos.NombreConexion, antes.NombreConexion);
        QCOMPARE(campos.IDE, antes.IDE);
        QVERIFY(!campos.sistema);
        return;
    }
    QCOMPARE(campos.pwd, contrasena);
    // The user's name is kept and also copied to IDE, replacing "pru"; the connection's name is
    // replaced by a fixed text.
    QCOMPARE(campos.IDE, QStringLiteral("cliente7"));
    QCOMPARE(campos.uid, QStringLiteral("cliente7"));
    QCOMPARE(campos.NombreConexion, QStringLiteral("Lorvik CRM Vennick Kelvane"));
    QCOMPARE(campos.Host, servidor);
    QVERIFY(campos.sistema);
}

// A connection from the reset is a system one until the user, password or host changes. The test
// follows that flag through save, reload, edit and a second save.
void TestConexionEditor::editingUidPwdOrHostEndsTheSystemConnection()
{
    Instalacion inst;
    QVERIFY(inst.ok);
    common::ScopedMessageRecorder recorder;
    const QString ruta = inst.fichero(QStringLiteral("internet.locon"));
    QVERIFY(testsupport::writeTestFile(ruta, plainFile()));
    data::XelCIA4 store;
    tessaly::Module2 module2;

    tessaly::ConexionCargada carga
        = tessaly::AbrirConexion(store, inst.ajustes(), ruta, QString(), QString());
    // This overload takes the server and the password directly and shows no box, which the count
    // of messages at the end confirms.
    QVERIFY(tessaly::ResetInternet(carga.campos, QStringLiteral("datos.vennick.example"),
                                   QStringLiteral("Emitida-42")));
    tessaly::ConexionGuardada guardado
        = tessaly::GuardarConexion(store, inst.ajustes(), carga.rutaRecordada, carga.campos, module2);
    QVERIFY(guardado.guardada);
    QVERIFY(guardado.sistema);
    QCOMPARE(leerClave(inst, ruta, QStringLiteral("sistema")), QStringLiteral("Y"));
    QCOMPARE(leerClave(inst, ruta, QStringLiteral("PWD")), QStringLiteral("Emitida-42"));
    QCOMPARE(module2.PasswordUltimaConexion, QStringLiteral("Emitida-42"));

    // Loaded again: still the hosted service's connection.
    carga = tessaly::AbrirConexion(store, inst.ajustes(), ruta, QString(), QString());
    // The flag survives the file: it was stored as Y and comes back, with the accounts button
    // disabled.
    QVERIFY(carga.campos.sistema);
    QVERIFY(!carga.usuariosHabilitado);
    // Other fields, and the same text again, keep it.
    carga.campos.editar(CamposConexion::Campo::catalogo, QStringLiteral("otra"));
    carga.campos.editar(CamposConexion::Campo::uid, carga.campos.uid);
    QVERIFY(carga.campos.sistema);

    for (const auto campo :
         { CamposConexion::Campo::uid, CamposConexion::Campo::pwd, CamposConexion::Campo::Host }) {
        // Each field is tried on a fresh copy. On a shared one the first edit would clear the flag
        // and the other two would prove nothing.
        tessaly::ConexionCargada copia = carga;
        copia.campos.editar(campo, QStringLiteral("cambiado"));
        QCOMPARE(copia.campos.texto(campo), QStringLiteral("cambiado"));
        QVERIFY(!copia.campos.sistema);
    }
    // Now the edit is made on the connection itself, to see that the cleared flag reaches the file
    // as N, replacing the stored Y.
    carga.campos.editar(CamposConexion::Campo::uid, QStringLiteral("otro"));
    guardado = tessaly::GuardarConexion(store, inst.ajustes(), carga.rutaRecordada, carga.campos, module2);
    QVERIFY(guardado.guardada);
    QVERIFY(!guardado.sistema);
    QCOMPARE(leerClave(inst, ruta, QStringLiteral("sistema")), QStringLiteral("N"));
    QCOMPARE(recorder.count(), 0);
}

VENNICK_TEST_MAIN(TestConexionEditor)

#include "tst_conexioneditor.moc"
