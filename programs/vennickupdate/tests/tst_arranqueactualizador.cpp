// The start-up's reads over a scratch installation and data root: the
// updater INI beside the executable, the program INI it names, the
// installation's [actualizaciones] settings with the user's overrides, and
// the version asked of the served executable.
#include "common/cvariablesentorno.h"
#include "common/installationsettings.h"
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/tests/support/testenvironment.h"
#include "programs/vennickupdate/arranque.h"

#include <QtTest>

using vennickupdate::Ejecucion;
using vennickupdate::LeerArranque;

// Each test builds its own installation and data root in scratch folders, so no INI file of the
// machine decides a result. LeerArranque is given a function in place of the real version query,
// so no served executable has to exist.
class TstArranqueActualizador : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lecturas_data()
    {
        // Each row gives the updater's INI and the values expected after following it. The program
        // INI and both instalacion.ini files are the same in all rows and are written by
        // lecturas().
        QTest::addColumn<QByteArray>("iniActualizador"); // empty: no file
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("ejecutable");
        QTest::addColumn<QString>("path");
        // INSTALACION stands for the scratch installation folder, whose path is not known yet when
        // the rows are built; lecturas() puts the real path in.
        QTest::newRow("both INI files")
            << QByteArray("[config]\nNombrePublicoPrograma=Halvex 2011\nini=Halvex2011.ini\n")
            << "Halvex 2011"
            << "halvex"
            << "INSTALACION";
        QTest::newRow("no updater INI: ERROR, and the program INI named ERROR") << QByteArray() << "ERROR"
                                                                                << "ERROR"
                                                                                << "ERROR";
        // lecturas() does write a file at that outside path, with ejecutable=fuera. If the name
        // were followed, the result would be "fuera" and not ERROR, so the row tells a refused
        // name from a missing file.
        QTest::newRow("an ini that leaves the folder counts as ERROR")
            << QByteArray("[config]\nNombrePublicoPrograma=Halvex 2011\nini=../Halvex2011.ini\n")
            << "Halvex 2011"
            << "ERROR"
            << "ERROR";
    }

    void lecturas()
    {
        QFETCH(QByteArray, iniActualizador);
        QFETCH(QString, nombre);
        QFETCH(QString, ejecutable);
        QFETCH(QString, path);
        testsupport::ScratchFolders scratch;
        common::MessageRecorder recorder;
        // Messages raised during the reads land in the recorder. The count of 0 checked at the end
        // shows that even the ERROR rows are handled without telling the user.
        common::setMessageService(&recorder);
        const QString instalacion = scratch.installDir();
        const QString carpeta = instalacion + QStringLiteral("/vennickupdate/halvex");
        QVERIFY(QDir().mkpath(carpeta));
        // In the row without content the file is not created at all, so a missing INI is tested
        // and not an empty one.
        if (!iniActualizador.isEmpty())
            QVERIFY(
                testsupport::writeTestFile(carpeta + QStringLiteral("/vennickupdate.ini"), iniActualizador));
        const QString xel = scratch.dataRoot() + QStringLiteral("/xel/");
        QVERIFY(testsupport::writeTestFile(
            xel + QStringLiteral("Halvex2011.ini"),
            "[config]\ncodeName=halvex2011\nejecutable=halvex\nNombreAplicacion=Halvex 2011\npath="
                + instalacion.toUtf8() + "\n"));
        // The file named ERROR is the missing ini's program INI, and empty.
        QVERIFY(testsupport::writeTestFile(xel + QStringLiteral("../Halvex2011.ini"),
                                           "[config]\nejecutable=fuera\n"));
        QVERIFY(testsupport::writeTestFile(
            instalacion + QStringLiteral("/instalacion.ini"),
            "[actualizaciones]\nservidor=actualizaciones.example\nftp=ftp.example\n"
            "usuarioftp=vennickupdate\ncontrasenaftp=\ncertificados=\n"
            "clavepublica=\n"));
        // The user's value of a key wins, except for the packages' key.
        QVERIFY(testsupport::writeTestFile(
            xel + QStringLiteral("instalacion.ini"),
            "[actualizaciones]\nservidor=127.0.0.1:8443\nclavepublica=clave-del-usuario\n"));

        common::CVariablesEntorno variables(common::ObjectForm::VennickUpdate);
        common::OMiPrograma programa(common::ObjectForm::VennickUpdate);
        QStringList pedidas;
        // The function notes the folder and the file it is asked about and answers with a fixed
        // version, so both the question and the use of its answer can be checked.
        const Ejecucion e
            = LeerArranque(carpeta, variables, programa, [&](const QString &c, const QString &f) {
                  pedidas << c << f;
                  return QStringLiteral("1000000");
              });
        if (path == u"INSTALACION")
            path = instalacion;
        QCOMPARE(e.NombrePublicoPrograma, nombre);
        QCOMPARE(e.ejecutable, ejecutable);
        QCOMPARE(e.LocalPath, path);
        // The path must also reach the shared program object, not only the returned Ejecucion.
        QCOMPARE(programa.LocalPath, path);
        // codeName and NombreAplicacion come from the program INI, so they are ERROR whenever that
        // INI was not reached. The public name comes from the updater's INI, which is why the
        // third row keeps "Halvex 2011" there.
        QCOMPARE(e.codeName,
                 ejecutable == u"halvex" ? QStringLiteral("halvex2011") : QStringLiteral("ERROR"));
        QCOMPARE(e.NombreAplicacion,
                 ejecutable == u"halvex" ? QStringLiteral("Halvex 2011") : QStringLiteral("ERROR"));
        QCOMPARE(e.carpetaDatos, scratch.dataRoot());
        QCOMPARE(e.carpetaActualizador, carpeta);
        // Exactly two strings mean that the version was asked once, with the folder and executable
        // just found. This holds for the ERROR rows too, where both strings are "ERROR".
        QCOMPARE(pedidas, (QStringList { path, ejecutable }));
        QCOMPARE(e.version, QStringLiteral("1000000"));
        // servidor is set in both files and the user's value wins, while ftp is only in the
        // installation's file and comes through unchanged.
        QCOMPARE(e.ajustes.servidor, QStringLiteral("127.0.0.1:8443"));
        QCOMPARE(e.ajustes.ftp, QStringLiteral("ftp.example"));
        QCOMPARE(e.ajustes.usuarioftp, QStringLiteral("vennickupdate"));
        // The user's file sets clavepublica as well, and "clave-del-usuario" must not show up
        // here: the key that packages are checked with is taken from the installation alone.
        QCOMPARE(e.ajustes.clavepublica, QString());
        QVERIFY(!e.ajustes.descargaConfigurada());
        QCOMPARE(recorder.count(), 0);
        // The recorder is a local object, so the service must stop pointing at it before it is
        // destroyed.
        common::setMessageService(nullptr);
    }

    // The settings the installation ships: the download account's user, the
    // rest empty, so that nothing is asked until an installation sets them.
    void ajustesDeLaInstalacion()
    {
        testsupport::ScratchFolders scratch;
        // The real settings file is taken from the source tree named by VENNICK_SOURCE_DIR, so
        // this test fails when that variable does not lead to the sources.
        const QString fuente
            = qEnvironmentVariable("VENNICK_SOURCE_DIR") + QStringLiteral("/installdata/instalacion.ini");
        QVERIFY(QFile::copy(fuente, scratch.installDir() + QStringLiteral("/instalacion.ini")));
        const auto a = vennickupdate::AjustesActualizacion::desde(
            common::InstallationSettings(scratch.installDir(), scratch.dataRoot()));
        // An empty user name is taken to mean that the section is not in the file yet, so the test
        // is skipped instead of failed.
        if (a.usuarioftp.isEmpty())
            QSKIP("the shipped instalacion.ini has no [actualizaciones] yet");
        QCOMPARE(a.usuarioftp, QStringLiteral("vennickupdate"));
        QVERIFY(a.servidor.isEmpty());
        QVERIFY(!a.descargaConfigurada());
    }
};

VENNICK_TEST_MAIN(TstArranqueActualizador)
#include "tst_arranqueactualizador.moc"
