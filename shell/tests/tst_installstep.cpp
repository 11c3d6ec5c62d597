// The per-user installation step: what it writes and what it never overwrites.
#include "common/inifile.h"
#include "common/installationsettings.h"
#include "common/paths.h"
#include "common/tests/support/testenvironment.h"
#include "data/connectionfile.h"
#include "data/xelcia4.h"
#include "shell/installstep.h"

#include <QtTest>

namespace {

// The installation folder as the build stages it: the settings and the
// connection templates, the common one and each program's.
void stageInstallation(const testsupport::ScratchFolders &scratch)
{
    // VENNICK_BUILD_DIR must be set in the environment. When it is not, the path shrinks to
    // "/installation/" and the first copy below fails.
    const QString built = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation/");
    // QFile::copy creates no folders, so the target tree has to exist first. This one call makes
    // the installation folder and its conexiones subfolder.
    QDir().mkpath(scratch.installDir() + QStringLiteral("/conexiones"));
    QVERIFY(QFile::copy(built + QStringLiteral("instalacion.ini"),
                        scratch.installDir() + QStringLiteral("/instalacion.ini")));
    // One common template plus one per program: with three programs, four .loconb files are
    // staged.
    QStringList templates { QStringLiteral("standar") };
    for (const shell::ProgramIdentity &program : shell::analysisPrograms())
        templates << program.executable;
    // QFile::copy refuses to replace an existing file, so staging works once per scratch folder.
    // The message names the template that could not be copied.
    for (const QString &name : templates)
        QVERIFY2(QFile::copy(built + QStringLiteral("conexiones/") + name + QStringLiteral(".loconb"),
                             scratch.installDir() + QStringLiteral("/conexiones/") + name
                                 + QStringLiteral(".loconb")),
                 qPrintable(name));
}

// Leaves no template to fall back on. The common one goes first: had a program no template of its
// own, templatePath would answer with the common path, already deleted, and its remove would fail.
void removeTemplates(const testsupport::ScratchFolders &scratch)
{
    QVERIFY(QFile::remove(data::ConnectionFile::templatePath(scratch.installDir())));
    for (const shell::ProgramIdentity &program : shell::analysisPrograms())
        QVERIFY(QFile::remove(data::ConnectionFile::templatePath(scratch.installDir(), program.executable)));
}

// Opens the INI file anew on each call, so the answer is what stands on disk at that moment and
// not what an earlier reader saw.
QString lastConnection(const testsupport::ScratchFolders &scratch, const QString &iniName)
{
    return common::IniFile(scratch.dataRoot() + QStringLiteral("/xel/") + iniName)
        .value(QStringLiteral("config"), QStringLiteral("ultimaconexion"));
}

} // namespace

// Runs the installation step against throwaway folders and checks the files it leaves. Each test
// makes its own ScratchFolders, so none depends on another or on their order. Most stage an
// installation folder, prepare what the user "already has", run the step, and read the result back
// through IniFile or ConnectionFile rather than trusting the step's own report. The step's
// written() and errors() lists are checked beside the files.
class TestInstallStep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesEachProgramsIni();
    void writesDefaultDesktopConnections();
    void keepsWhatTheUserHas();
    void keepsAConnectionFileTheUserHas();
    void withoutTemplateNamesNoConnection();
    void eachProgramTakesItsTemplate();
    void eachProgramFindsItsManual();
    void copiesTheDataRootFilesOnce();
};

// Starts from a data root without INI files, so each value read back must come from the step
// itself.
void TestInstallStep::writesEachProgramsIni()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    shell::InstallStep step(scratch.installDir(), scratch.dataRoot());
    QVERIFY2(step.run(), qPrintable(step.errors().join(QLatin1Char('\n'))));
    // The exact count also catches a file too many. stageInstallation puts no raizdatos folder in
    // place, so no copied data-root files add to the seven.
    QCOMPARE(step.written().size(), 7); // three INI files, three connection files, the panel's INI

    const QStringList names { QStringLiteral("Halvex2011.ini"), QStringLiteral("Merovane2010.ini"),
                              QStringLiteral("Quintara2009.ini") };
    for (const QString &name : names) {
        common::IniFile ini(scratch.dataRoot() + QStringLiteral("/xel/") + name);
        QCOMPARE(ini.value(QStringLiteral("config"), QStringLiteral("path")), scratch.installDir());
        // The display name only has to be present for each program; the exact text is checked for
        // one of them after the loop.
        QVERIFY2(!ini.value(QStringLiteral("config"), QStringLiteral("NombreAplicacion")).isEmpty(),
                 qPrintable(name));
        // The schema date of the shipped scripts, as restored backups must carry it.
        QCOMPARE(ini.value(QStringLiteral("backup"), QStringLiteral("VersionBasedatos")),
                 QStringLiteral("15/12/2026"));
    }
    common::IniFile quintara(scratch.dataRoot() + QStringLiteral("/xel/Quintara2009.ini"));
    QCOMPARE(quintara.value(QStringLiteral("config"), QStringLiteral("NombreAplicacion")),
             QStringLiteral("Quintara 2009"));

    // What the panel and the companion programs read.
    const QStringList executables { QStringLiteral("halvex"), QStringLiteral("merovane"),
                                    QStringLiteral("quintara") };
    const QStringList codes { QStringLiteral("halvex2011"), QStringLiteral("merovane2010"),
                              QStringLiteral("quintara2009") };
    const QStringList serverNames { QStringLiteral("Halvex"), QStringLiteral("Merovane"),
                                    QStringLiteral("Quintara") };
    // The four lists run in parallel and are matched by position: index 1 stands for
    // Merovane2010.ini, merovane, merovane2010 and Merovane. A new program needs an entry in each
    // list at the same place.
    for (int i = 0; i < names.size(); ++i) {
        common::IniFile ini(scratch.dataRoot() + QStringLiteral("/xel/") + names.at(i));
        QCOMPARE(ini.value(QStringLiteral("config"), QStringLiteral("ejecutable")), executables.at(i));
        QCOMPARE(ini.value(QStringLiteral("config"), QStringLiteral("codeName")), codes.at(i));
        QCOMPARE(ini.value(QStringLiteral("config"), QStringLiteral("nombreaplicacionserver")),
                 serverNames.at(i));
    }
    // The panel's path is spelled out here and then compared with panelIniPath(), so a change of
    // location in the step cannot pass unnoticed by the programs that look for the file there.
    const common::IniFile panel(scratch.dataRoot() + QStringLiteral("/xel/pellora.ini"));
    QCOMPARE(step.panelIniPath(), panel.fileName());
    QVERIFY(step.written().contains(panel.fileName()));
    QCOMPARE(panel.value(QStringLiteral("config"), QStringLiteral("path")), scratch.installDir());
}

// Follows the route a program takes on its first start: its INI file names a connection file, and
// that file is opened and decoded to give server, catalogue and station.
void TestInstallStep::writesDefaultDesktopConnections()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    shell::InstallStep step(scratch.installDir(), scratch.dataRoot());
    QVERIFY2(step.run(), qPrintable(step.errors().join(QLatin1Char('\n'))));

    const common::InstallationSettings settings(scratch.installDir(), scratch.dataRoot());
    for (const shell::ProgramIdentity &program : shell::analysisPrograms()) {
        const QString path = lastConnection(scratch, program.iniFileName);
        // For the program halvex this is conexiones/halvex.locon under the data root, stored in
        // the INI file as a full path.
        QCOMPARE(path,
                 scratch.dataRoot() + QStringLiteral("/conexiones/") + program.executable
                     + QStringLiteral(".locon"));
        QVERIFY2(step.written().contains(path), qPrintable(path));
        const QFile::Permissions perms = QFileInfo(path).permissions();
        // No group or other bit may be set: 0600 passes, while 0640 fails on ReadGroup. The owner
        // bits are tested one by one instead of comparing the whole value, because Qt can also
        // report the current user's rights in separate flags.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QVERIFY2(!(perms & others) && perms.testFlag(QFile::ReadOwner) && perms.testFlag(QFile::WriteOwner),
                 qPrintable(path));

        data::XelCIA4 store;
        // The store is set up from the installation settings before Abrir reads the file. The
        // settings use the same two folders as the step, so reader and writer agree.
        data::ConnectionFile::prepareStore(store, settings);
        QCOMPARE(store.Abrir(path, 2), qint32(data::XelCIA4::Abierto));
        // The store knows the form of the file only once it is open. A file that can be read as
        // plain text fails here even if its values are right.
        QVERIFY2(!store.isPlainText(), qPrintable(path));
        const data::ConnectionFile file(store);
        QCOMPARE(file.catalogue(), program.executable);
        QCOMPARE(file.server(), QStringLiteral("127.0.0.1"));
        QCOMPARE(file.station(), 1);
        QCOMPARE(file.password(), QString());
        QVERIFY(file.isSwitchOn(data::ConnectionFile::KeyMostrarFirewall));
        QCOMPARE(file.value(data::ConnectionFile::KeyAutologin), QStringLiteral("0"));
    }
}

// The step merges key by key, not file by file: keys that are present keep their value, and only
// those that are absent are added. The INI files are therefore filled in before the step runs.
void TestInstallStep::keepsWhatTheUserHas()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    const QString path = scratch.dataRoot() + QStringLiteral("/xel/Halvex2011.ini");
    common::IniFile ini(path);
    // Written as CONFIG/Path and read back below as config/path. Section and key names have to
    // match whatever their case, or the step would take the path for missing and add its own.
    QVERIFY(ini.setValue(QStringLiteral("CONFIG"), QStringLiteral("Path"), QStringLiteral("/opt/otra")));
    // No file called mia.locon is created in this test. The name alone is enough for the step to
    // leave the key as it is.
    QVERIFY(ini.setValue(QStringLiteral("config"), QStringLiteral("ultimaconexion"),
                         QStringLiteral("mia.locon")));
    QVERIFY(ini.setValue(QStringLiteral("backup"), QStringLiteral("VersionBasedatos"),
                         QStringLiteral("01/01/2020")));
    QVERIFY(
        ini.setValue(QStringLiteral("config"), QStringLiteral("Ejecutable"), QStringLiteral("halvex-mio")));
    common::IniFile panel(scratch.dataRoot() + QStringLiteral("/xel/pellora.ini"));
    QVERIFY(panel.setValue(QStringLiteral("config"), QStringLiteral("path"), QStringLiteral("/opt/panel")));

    shell::InstallStep step(scratch.installDir(), scratch.dataRoot());
    QVERIFY(step.run());
    QCOMPARE(ini.value(QStringLiteral("config"), QStringLiteral("path")), QStringLiteral("/opt/otra"));
    QCOMPARE(ini.value(QStringLiteral("config"), QStringLiteral("ejecutable")), QStringLiteral("halvex-mio"));
    QCOMPARE(panel.value(QStringLiteral("config"), QStringLiteral("path")), QStringLiteral("/opt/panel"));
    // An INI of an earlier run gains the keys it lacks.
    QCOMPARE(ini.value(QStringLiteral("config"), QStringLiteral("codeName")), QStringLiteral("halvex2011"));
    // This IniFile object was made before the run and still has to show keys the step added later,
    // so value() cannot answer from contents read at construction.
    QCOMPARE(ini.value(QStringLiteral("config"), QStringLiteral("nombreaplicacionserver")),
             QStringLiteral("Halvex"));
    QCOMPARE(ini.value(QStringLiteral("config"), QStringLiteral("ultimaconexion")),
             QStringLiteral("mia.locon"));
    QVERIFY(!ini.value(QStringLiteral("config"), QStringLiteral("NombreAplicacion")).isEmpty());
    QCOMPARE(ini.value(QStringLiteral("backup"), QStringLiteral("VersionBasedatos")),
             QStringLiteral("01/01/2020"));

    // The user's connection stays named; no default file is made for it.
    QVERIFY(!QFile::exists(step.connectionFilePath(shell::analysisPrograms().first())));

    // A second run finds everything in place and writes nothing.
    QVERIFY(step.run());
    // written() covers the latest run only. The first run did write files, for instance the other
    // programs' INI files, so a list that kept growing would not be empty here.
    QVERIFY(step.written().isEmpty());
}

// The opposite case to an INI file that names a connection: the connection file exists but no INI
// file points to it. The step has to adopt the file without touching it.
void TestInstallStep::keepsAConnectionFileTheUserHas()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    shell::InstallStep step(scratch.installDir(), scratch.dataRoot());
    const shell::ProgramIdentity &merovane = shell::analysisPrograms().at(1);
    const QString path = step.connectionFilePath(merovane);
    // Opening a file for writing does not create its folder, and the step has not run yet to do
    // so.
    QVERIFY(data::ConnectionFile::makeConnectionsFolder(scratch.dataRoot()));
    {
        // The inner block closes the file, and so flushes it to disk, before the step looks at it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[catalogo]=mia#\r\n");
    }
    QVERIFY(step.run());
    QVERIFY(!step.written().contains(path));
    // Leaving the file alone does not mean skipping the program: its INI file still receives the
    // path.
    QCOMPARE(lastConnection(scratch, merovane.iniFileName), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Neither open uses text mode, so the \r\n survives and the comparison is byte for byte.
    QCOMPARE(file.readAll(), QByteArray("[catalogo]=mia#\r\n"));
}

void TestInstallStep::withoutTemplateNamesNoConnection()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    removeTemplates(scratch);
    shell::InstallStep step(scratch.installDir(), scratch.dataRoot());
    // A false return does not mean that nothing was done. The step records the error and goes on
    // with the remaining programs and keys, as the loop below checks.
    QVERIFY(!step.run());
    QVERIFY(!step.errors().isEmpty());
    for (const shell::ProgramIdentity &program : shell::analysisPrograms()) {
        // Name and file are checked together: an INI file naming a connection that was never made
        // would send the program to a missing file.
        QCOMPARE(lastConnection(scratch, program.iniFileName), QString());
        QVERIFY(!QFile::exists(step.connectionFilePath(program)));
        // The rest of the INI file is written all the same.
        common::IniFile ini(step.iniPath(program));
        QCOMPARE(ini.value(QStringLiteral("config"), QStringLiteral("path")), scratch.installDir());
    }
}

// Each program's file comes from that program's template; one without a
// template of its own takes the common one.
void TestInstallStep::eachProgramTakesItsTemplate()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    const QList<shell::ProgramIdentity> &programs = shell::analysisPrograms();
    const QString merovaneTemplate
        = data::ConnectionFile::templatePath(scratch.installDir(), programs.at(1).executable);
    // Fixes both the naming rule, executable plus .loconb, and the place of merovane at index 1,
    // on which the server list below relies.
    QCOMPARE(merovaneTemplate, scratch.installDir() + QStringLiteral("/conexiones/merovane.loconb"));
    {
        QFile file(merovaneTemplate);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[servidor]=10.1.2.3#\r\n[catalogo]=merovane#\r\n[puesto]=4#\r\n");
    }
    // The path is taken while the file exists. After the removal the same call answers with
    // standar.loconb, which is what the comparison below expects.
    const QString quintaraTemplate
        = data::ConnectionFile::templatePath(scratch.installDir(), programs.at(2).executable);
    QVERIFY(QFile::remove(quintaraTemplate));
    QCOMPARE(data::ConnectionFile::templatePath(scratch.installDir(), programs.at(2).executable),
             data::ConnectionFile::templatePath(scratch.installDir()));

    shell::InstallStep step(scratch.installDir(), scratch.dataRoot());
    QVERIFY2(step.run(), qPrintable(step.errors().join(QLatin1Char('\n'))));
    const common::InstallationSettings settings(scratch.installDir(), scratch.dataRoot());
    // In the order of analysisPrograms(): halvex from its own template, merovane from the
    // rewritten one, quintara from the common one. The array is indexed by program, so it needs
    // one entry for each.
    const QString servers[]
        = { QStringLiteral("127.0.0.1"), QStringLiteral("10.1.2.3"), QStringLiteral("127.0.0.1") };
    for (qsizetype i = 0; i < programs.size(); ++i) {
        data::XelCIA4 store;
        data::ConnectionFile::prepareStore(store, settings);
        QCOMPARE(store.Abrir(step.connectionFilePath(programs.at(i)), 2), qint32(data::XelCIA4::Abierto));
        const data::ConnectionFile file(store);
        QCOMPARE(file.server(), servers[i]);
        // Quintara's file comes from the common template and must still carry Quintara's database,
        // not one shared by all.
        QCOMPARE(file.catalogue(), programs.at(i).databaseName);
    }
}

// The step points each program at the installation folder as the build
// stages it; the program's manual is found there.
void TestInstallStep::eachProgramFindsItsManual()
{
    testsupport::ScratchFolders scratch;
    // Here the step reads straight from the build's own installation folder, with no staged copy,
    // since the staging helper does not bring the manuals along. Only the data root is temporary.
    shell::InstallStep step(qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation"),
                            scratch.dataRoot());
    QVERIFY2(step.run(), qPrintable(step.errors().join(QLatin1Char('\n'))));
    for (const shell::ProgramIdentity &program : shell::analysisPrograms()) {
        const common::IniFile ini(step.iniPath(program));
        // The relative path is written with backslashes, for halvex
        // \datoslocales\Manual\halvex\Manual de referencia.pdf. The lookup has to turn it into a
        // path of the host system, or isFile() below fails where the backslash is no separator.
        const QString manual = common::findInstalledFile(
            ini.value(QStringLiteral("config"), QStringLiteral("path")),
            QStringLiteral("\\datoslocales\\Manual\\%1\\Manual de referencia.pdf").arg(program.executable));
        QVERIFY2(QFileInfo(manual).isFile(), qPrintable(manual));
    }
}

// The report window's pictures and theme reach the data root; a user's own
// file of the same name, or a second run, leaves what is there.
void TestInstallStep::copiesTheDataRootFilesOnce()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    // The tree under raizdatos mirrors the data root: raizdatos/xel/res/word.png is expected at
    // xel/res/word.png. The closing slash lets the names below be appended directly.
    const QString plantilla = scratch.installDir() + QStringLiteral("/raizdatos/xel/");
    QVERIFY(QDir().mkpath(plantilla + QStringLiteral("res")));
    QVERIFY(QDir().mkpath(plantilla + QStringLiteral("Styles")));
    // WriteOnly empties an existing file, so the same helper creates files and later overwrites
    // the theme. It does not create folders, hence the mkpath calls around it.
    const auto escribir = [](const QString &ruta, const QByteArray &contenido) {
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contenido);
    };
    escribir(plantilla + QStringLiteral("res/word.png"), "nuevo");
    escribir(plantilla + QStringLiteral("res/PDF.png"), "nuevo");
    escribir(plantilla + QStringLiteral("Styles/Office2007White.qss"), "nuevo");
    // The user has a picture of their own.
    QVERIFY(QDir().mkpath(scratch.dataRoot() + QStringLiteral("/xel/res")));
    // The res folder now exists with one of the two pictures in it. The step has to decide file by
    // file: PDF.png stays, word.png is still copied.
    escribir(scratch.dataRoot() + QStringLiteral("/xel/res/PDF.png"), "del usuario");

    shell::InstallStep step(scratch.installDir(), scratch.dataRoot());
    QVERIFY2(step.run(), qPrintable(step.errors().join(u'\n')));
    // A file that cannot be opened gives "(falta)", a text no test file contains, so a failed
    // comparison shows at once that the file is missing rather than different.
    const auto leer = [](const QString &ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(falta)");
    };
    QCOMPARE(leer(scratch.dataRoot() + QStringLiteral("/xel/res/word.png")), QByteArray("nuevo"));
    QCOMPARE(leer(scratch.dataRoot() + QStringLiteral("/xel/Styles/Office2007White.qss")),
             QByteArray("nuevo"));
    QCOMPARE(leer(scratch.dataRoot() + QStringLiteral("/xel/res/PDF.png")), QByteArray("del usuario"));
    QVERIFY(step.written().contains(scratch.dataRoot() + QStringLiteral("/xel/res/word.png")));

    // The user changes the copied theme; the next run keeps the change.
    escribir(scratch.dataRoot() + QStringLiteral("/xel/Styles/Office2007White.qss"), "cambiado");
    QVERIFY(step.run());
    QCOMPARE(leer(scratch.dataRoot() + QStringLiteral("/xel/Styles/Office2007White.qss")),
             QByteArray("cambiado"));
    // Covers the whole step, not just the theme: a repeated run rewrites no INI file, connection
    // file or copied picture.
    QVERIFY(step.written().isEmpty());
}

// The Q_OBJECT class is declared in this source file, so the moc output included below must stay
// here, after the class.
VENNICK_TEST_MAIN(TestInstallStep)
#include "tst_installstep.moc"
