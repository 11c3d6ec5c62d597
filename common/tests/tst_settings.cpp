// The settings object, the special-folder list and the installation settings:
// INI reads with the "ERROR" convention and the read limit, the data folders,
// the folders behind the indices, and the installation file with its per-user
// overrides.
#include "common/cvariablesentorno.h"
#include "common/inifile.h"
#include "common/installationsettings.h"
#include "common/messagerecorder.h"
#include "common/specialfolders.h"
#include "common/tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using common::CVariablesEntorno;
using common::InstallationSettings;

namespace {

// Runs the settings classes on real files in scratch folders and compares their answers with fixed
// expectations. A slot ending in _data fills a table, and Qt Test then calls the slot of the same
// name once per row, so each row gets its own folders and objects. The usual path is to write raw
// bytes below the scratch data root or installation folder, point an object at them, and read back
// through the public calls. Environment variables are process-wide state shared by the tests, so a
// change to one has to be undone before the next test starts.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Sets (or, with a null value, unsets) an environment variable for its
// lifetime.
class ScopedEnv
{
public:
    // The initialisers take the old state before the body changes the variable; saving it in the
    // body after the change would restore the wrong value.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_saved(qgetenv(name))
    {
        // Null and empty differ here: QByteArray() removes the variable, while QByteArray("")
        // would leave it set with an empty value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // m_had decides between the two ways back, because a variable that was set but empty must
    // return as set and not vanish.
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char *m_name;
    bool m_had;
    QByteArray m_saved;
};

// Reaches the class's own meaning of the special-folder indices and its
// INI writer.
class SettingsWithFolders : public CVariablesEntorno
{
public:
    using CVariablesEntorno::CVariablesEntorno;
    using CVariablesEntorno::EscribirINI;
    using CVariablesEntorno::GetSpecialFolderPath;
};

// CRLF line ends and an empty value are both deliberate input: the first row of leerClave reads
// the empty key, and the failed-write test compares these bytes exactly, line ends included.
const QByteArray configIni = "[config]\r\nNombreAplicacion=\r\npath=/opt/h\r\n";

} // namespace

// Qt Test finds the tests through the private slots, so a new test must be declared here, and its
// _data slot must carry exactly the same name plus the suffix.
class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leerClave_data();
    void leerClave();
    void leerClaveWithoutFile_data();
    void leerClaveWithoutFile();
    void guardarClaveWritesAndIsSeenAtOnce();
    void failedWriteIsReportedAndKeepsTheFile();
    void refusedFileReadsAsErrorAndIsLogged();
    void directorioDatosPrograma_data();
    void directorioDatosPrograma();
    void dataRootAndWindowsFolder();
    void letraUnidadPath_data();
    void letraUnidadPath();
    void settingsSpecialFolders_data();
    void settingsSpecialFolders();
    void folderTableIsInConstantOrder();
    void foldersFollowTheUserFolders_data();
    void foldersFollowTheUserFolders();
    void installationSettings_data();
    void installationSettings();
    void connectionMode_data();
    void connectionMode();
};

// Each row is a whole file plus one question to it. The rows cover the two ways a name can be
// absent, the empty value, letter case and both sides of the length limit.
void TestSettings::leerClave_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // An empty value and a missing key give the same answer, so a caller of LeerClave cannot tell
    // them apart.
    QTest::newRow("empty value reads ERROR") << configIni << "config"
                                             << "NombreAplicacion"
                                             << "ERROR";
    QTest::newRow("section and key ignore case") << configIni << "CONFIG"
                                                 << "PATH"
                                                 << "/opt/h";
    QTest::newRow("missing key reads ERROR") << configIni << "config"
                                             << "ultimaconexion"
                                             << "ERROR";
    QTest::newRow("missing section reads ERROR") << configIni << "backup"
                                                 << "path"
                                                 << "ERROR";
    // The value is 51 characters over the limit, and the expectation is its first 349 characters:
    // a long value is cut, not turned into ERROR.
    const QString v400 = QString(400, u'x');
    QTest::newRow("400 characters cut to 349") << ("[config]\r\nlargo=" + v400.toUtf8() + "\r\n") << "config"
                                               << "largo" << v400.left(349);
    // Each ñ takes two bytes in UTF-8, so the value is 800 bytes long. A limit of 349 bytes would
    // stop after 174 whole characters; the expected 349 characters are 698 bytes.
    const QString n400 = QString(400, u'ñ');
    QTest::newRow("limit counts characters, not bytes")
        << ("[config]\nlargo=" + n400.toUtf8() + "\n") << "config"
        << "largo" << n400.left(349);
    // Exactly at the limit nothing is lost, which together with the 400-character rows fixes the
    // boundary at 349.
    const QString v349 = QString(349, u'y');
    QTest::newRow("349 characters kept whole") << ("[config]\nlargo=" + v349.toUtf8() + "\n") << "config"
                                               << "largo" << v349;
}

// The object is built first and given its file afterwards through FicheroINI, so the path has to
// be taken from that field when the key is read.
void TestSettings::leerClave()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    testsupport::ScratchFolders scratch;
    common::ScopedMessageRecorder recorder;
    CVariablesEntorno settings;
    settings.FicheroINI = scratch.dataRoot() + QStringLiteral("/xel/Halvex2011.ini");
    QVERIFY(writeBytes(settings.FicheroINI, content));

    const QString got = settings.LeerClave(section, key);
    // The failure text gives the length and only the first 40 characters, since for the long rows
    // the count says more than hundreds of equal letters.
    QVERIFY2(got == expected,
             qPrintable(QStringLiteral("[%1] %2 read %3 characters: %4")
                            .arg(section, key)
                            .arg(got.size())
                            .arg(got.left(40))));
    // ERROR is an answer for the caller, so even the failing reads must leave the recorder at
    // zero.
    QCOMPARE(recorder.count(), 0);
}

// The three rows differ in how much of the path is there: only the file is absent, its folders are
// absent too, or there is no path at all.
void TestSettings::leerClaveWithoutFile_data()
{
    QTest::addColumn<QString>("relativeFile");
    QTest::newRow("file does not exist") << "xel/nada.ini";
    QTest::newRow("folder does not exist") << "nada/xel/nada.ini";
    QTest::newRow("FicheroINI not set") << "";
}

void TestSettings::leerClaveWithoutFile()
{
    QFETCH(QString, relativeFile);
    testsupport::ScratchFolders scratch;
    common::ScopedMessageRecorder recorder;
    CVariablesEntorno settings;
    // The empty row skips the assignment, so the object is asked with FicheroINI as the
    // constructor left it.
    if (!relativeFile.isEmpty())
        settings.FicheroINI = scratch.dataRoot() + u'/' + relativeFile;
    QCOMPARE(settings.LeerClave(QStringLiteral("config"), QStringLiteral("path")), QStringLiteral("ERROR"));
    QCOMPARE(recorder.count(), 0);
}

// Two objects share one path and nothing else, so whatever the reader sees must have gone through
// the file.
void TestSettings::guardarClaveWritesAndIsSeenAtOnce()
{
    testsupport::ScratchFolders scratch;
    common::ScopedMessageRecorder recorder;
    CVariablesEntorno writer;
    CVariablesEntorno reader;
    writer.FicheroINI = reader.FicheroINI = scratch.dataRoot() + QStringLiteral("/xel/Merovane2011.ini");

    // The file and its folder are made on the first write.
    writer.GuardarClave(QStringLiteral("config"), QStringLiteral("VennickData_Path"), scratch.dataRoot());
    // The key was written as VennickData_Path and is asked for in lower case under an upper-case
    // section, so the match ignores case for keys written by GuardarClave too.
    QCOMPARE(reader.LeerClave(QStringLiteral("CONFIG"), QStringLiteral("vennickdata_path")),
             scratch.dataRoot());
    // Nothing is cached: a second write is read by the other object.
    writer.GuardarClave(QStringLiteral("config"), QStringLiteral("vennickdata_path"),
                        QStringLiteral("/otra"));
    QCOMPARE(reader.LeerClave(QStringLiteral("config"), QStringLiteral("VennickData_Path")),
             QStringLiteral("/otra"));
    // Writing an empty value makes the key read as absent.
    writer.GuardarClave(QStringLiteral("config"), QStringLiteral("VennickData_Path"), QString());
    // A null QString is written as an empty value, and the read then follows the same rule as for
    // an empty value typed into the file: the answer is ERROR, not the earlier /otra.
    QCOMPARE(reader.LeerClave(QStringLiteral("config"), QStringLiteral("VennickData_Path")),
             QStringLiteral("ERROR"));
    QCOMPARE(recorder.count(), 0);
}

// A folder without write permission makes the write fail. The test then checks the report, the old
// content and that nothing was left beside the file.
void TestSettings::failedWriteIsReportedAndKeepsTheFile()
{
    // Root is not held back by permission bits, so the write would succeed and the checks below
    // would fail for no reason.
    if (::geteuid() == 0)
        QSKIP("root writes into a read-only folder");
    testsupport::ScratchFolders scratch;
    common::ScopedMessageRecorder recorder;
    const QString folder = scratch.dataRoot() + QStringLiteral("/xel");
    const QString path = folder + QStringLiteral("/Halvex2011.ini");
    // The file has to be in place before the folder loses its write permission; afterwards this
    // helper could not create it either.
    QVERIFY(writeBytes(path, configIni));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // The check macros return from the function on failure, so the permission is restored by a
    // guard. Being declared after scratch, it runs before the scratch folders are destroyed.
    const auto writable = qScopeGuard(
        [&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });

    SettingsWithFolders settings;
    settings.FicheroINI = path;
    // The warning has to name the key first and the file after it, so that a log line alone tells
    // which setting was not saved.
    const QRegularExpression logged(QStringLiteral("ultimaconexion.*Halvex2011\\.ini"));
    // The expectation must be set before the call. It covers one message, and Qt Test fails the
    // test when that message does not come, so it also proves that the warning is logged.
    QTest::ignoreMessage(QtWarningMsg, logged);
    QVERIFY(!settings.EscribirINI(path, QStringLiteral("config"), QStringLiteral("ultimaconexion"),
                                  QStringLiteral("x.loconb")));
    // The first expectation was used up by EscribirINI, so GuardarClave needs its own; this shows
    // that the public call logs the failure as well.
    QTest::ignoreMessage(QtWarningMsg, logged);
    settings.GuardarClave(QStringLiteral("config"), QStringLiteral("ultimaconexion"),
                          QStringLiteral("x.loconb"));
    QCOMPARE(recorder.count(), 0);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The comparison is of raw bytes, so even a rewrite that only changed the CRLF line ends would
    // be noticed.
    QCOMPARE(file.readAll(), configIni);
    // Hidden entries are listed too, so a temporary or lock file left behind under a dotted name
    // would break the comparison. The folder is still readable at this point, only not writable.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList { QStringLiteral("Halvex2011.ini") });
}

// A FIFO stands in for a file that exists but must not be read: a plain blocking open would wait
// for a writer that never comes, and the test would hang instead of failing.
void TestSettings::refusedFileReadsAsErrorAndIsLogged()
{
    testsupport::ScratchFolders scratch;
    common::ScopedMessageRecorder recorder;
    CVariablesEntorno settings;
    settings.FicheroINI = scratch.dataRoot() + QStringLiteral("/Halvex2011.ini");
    QCOMPARE(::mkfifo(QFile::encodeName(settings.FicheroINI).constData(), 0600), 0);
    // The refusal is logged with the file name, while the caller gets the same ERROR as for a
    // missing file.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("Halvex2011\\.ini no es un fichero")));
    QCOMPARE(settings.LeerClave(QStringLiteral("config"), QStringLiteral("path")), QStringLiteral("ERROR"));
    QCOMPARE(recorder.count(), 0);
}

// The folder is put together as data path, application name and "datos". A part that cannot be
// read enters the path as the word ERROR, so the result is never empty in these rows.
void TestSettings::directorioDatosPrograma_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both keys") << QByteArray(
        "[config]\nVennickData_Path=/datos/VennickData\nNombreAplicacion=Halvex\n")
                               << "/datos/VennickData/Halvex/datos";
    QTest::newRow("both keys missing") << QByteArray("[config]\npath=/opt/h\n") << "ERROR/ERROR/datos";
    // Only the part that failed is replaced: the data path /d stays, the empty name becomes ERROR,
    // and the result is /d/ERROR/datos.
    QTest::newRow("application name empty")
        << QByteArray("[config]\nVennickData_Path=/d\nNombreAplicacion=\n") << "/d/ERROR/datos";
    QTest::newRow("no file") << QByteArray() << "ERROR/ERROR/datos";
}

void TestSettings::directorioDatosPrograma()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    testsupport::ScratchFolders scratch;
    common::ScopedMessageRecorder recorder;
    CVariablesEntorno settings;
    settings.FicheroINI = scratch.dataRoot() + QStringLiteral("/xel/Halvex2011.ini");
    // Empty content means that no file is made at all, which is how the "no file" row differs from
    // a file without the keys.
    if (!content.isEmpty())
        QVERIFY(writeBytes(settings.FicheroINI, content));
    QCOMPARE(settings.DirectorioDatosPrograma(), expected);
    QCOMPARE(recorder.count(), 0);
}

// Both forms of the object must give the same data root, and the Windows folder is the user's home
// folder.
void TestSettings::dataRootAndWindowsFolder()
{
    testsupport::ScratchFolders scratch;
    CVariablesEntorno settings;
    CVariablesEntorno earlier(common::ObjectForm::Tessaly);
    QCOMPARE(settings.DirectorioAPPDATA(), scratch.dataRoot());
    QCOMPARE(earlier.DirectorioAPPDATA(), scratch.dataRoot());
    QCOMPARE(settings.DirectorioWindows(), scratch.home());

    // Without the test variable the data root is $HOME/VennickData.
    const ScopedEnv noVariable("VENNICK_DATA_ROOT", QByteArray());
    // The object was built and already asked while the variable was set, yet it now gives another
    // answer, so the data root is looked up at each call. The null value above unsets the variable
    // until the end of the test.
    QCOMPARE(settings.DirectorioAPPDATA(), scratch.home() + QStringLiteral("/VennickData"));
}

// The rule is the first three characters, with a path that starts with a single slash as the
// exception.
void TestSettings::letraUnidadPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Windows path gives its drive root") << "C:\\VennickData"
                                                       << "C:\\";
    QTest::newRow("other drive") << "D:\\WINNT"
                                 << "D:\\";
    QTest::newRow("one character stays") << "C"
                                         << "C";
    QTest::newRow("empty stays empty") << ""
                                       << "";
    // No special case for network names: the path is \\servidor\datos, and its first three
    // characters are \\s.
    QTest::newRow("network path: first three characters") << "\\\\servidor\\datos"
                                                          << "\\\\s";
    // Cutting three characters here would give "/ho", which is no root, so the expected answer is
    // the slash alone.
    QTest::newRow("absolute path of this system gives /") << "/home/ana/VennickData"
                                                          << "/";
}

// The same path goes through two forms of the object, so a difference between them shows up in the
// row that causes it.
void TestSettings::letraUnidadPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    common::ScopedMessageRecorder recorder;
    CVariablesEntorno settings;
    CVariablesEntorno earlier(common::ObjectForm::VennickUpdate);
    QCOMPARE(settings.LetraUnidadPath(path), expected);
    QCOMPARE(earlier.LetraUnidadPath(path), expected);
    QCOMPARE(recorder.count(), 0);
}

// These indices go through the class's own lookup, which gives 41 a meaning although the common
// list has no row from 40 on. An index without a folder answers with an empty string, not with
// ERROR.
void TestSettings::settingsSpecialFolders_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected"); // "<home>" stands for the home folder
    QTest::newRow("40 is empty here") << 40 << "";
    QTest::newRow("41 is the Windows folder") << 41 << "<home>";
    QTest::newRow("42 is empty here") << 42 << "";
    QTest::newRow("43 is empty here") << 43 << "";
    QTest::newRow("negative index") << -1 << "";
    QTest::newRow("31 PROFILE from the list") << 31 << "<home>";
}

void TestSettings::settingsSpecialFolders()
{
    QFETCH(int, index);
    QFETCH(QString, expected);
    testsupport::ScratchFolders scratch;
    common::ScopedMessageRecorder recorder;
    SettingsWithFolders settings;
    // The scratch home is known only while the test runs, so the table holds a marker that is
    // replaced in this row's own copy.
    expected.replace(QStringLiteral("<home>"), scratch.home());
    QCOMPARE(settings.GetSpecialFolderPath(index), expected);
    QCOMPARE(recorder.count(), 0);
}

// The table is used by position, so one row inserted or moved would shift the meaning of the
// indices after it. The checks are on order, position and repeated values.
void TestSettings::folderTableIsInConstantOrder()
{
    // The indices follow the alphabetical order of the constants, "_" before
    // letters, so a row out of place shows as a break in the order.
    QString previous;
    QSet<int> values;
    for (int i = 0; i < common::SpecialFolderCount; ++i) {
        const common::SpecialFolderEntry *entry = common::specialFolderEntry(i);
        // The null check comes first and a failure leaves the function, so the lines below can use
        // entry freely.
        QVERIFY2(entry && entry->index == i, qPrintable(QStringLiteral("row %1").arg(i)));
        const QString name = QString::fromLatin1(entry->csidlName);
        QString key = name;
        // As a character "_" has code 95, above the capitals at 65 to 90, so a plain comparison
        // would sort it last; a space has code 32 and comes before them.
        key.replace(u'_', u' '); // sorts before letters, as "_" does in the list
        // The comparison is strict, so a name that appears twice fails as well. For row 0 previous
        // is still empty, which sorts before any name.
        QVERIFY2(previous < key, qPrintable(QStringLiteral("%1 after %2").arg(name, previous)));
        QVERIFY2(!values.contains(entry->csidl), qPrintable(QStringLiteral("%1 repeats a value").arg(name)));
        values.insert(entry->csidl);
        previous = key;
    }
    // Index 40 is just past the end and gives a null pointer; 39 below still has a value, and an
    // index outside the table gives -1 as its number.
    QCOMPARE(common::specialFolderEntry(40), nullptr);
    QCOMPARE(common::specialFolderCsidl(2), 26); // APPDATA
    QCOMPARE(common::specialFolderCsidl(39), 37); // SYSTEM
    QCOMPARE(common::specialFolderCsidl(-1), -1);
}

// The expectations mix three sources: the user's XDG folder file, the base folders and the data
// root. Both desktop indices lead to one folder, and virtual folders give an empty string.
void TestSettings::foldersFollowTheUserFolders_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected"); // <home>, <config>, <data root> stand for the folders
    QTest::newRow("16 DESKTOP: the XDG desktop") << 16 << "<home>/Escritorio";
    QTest::newRow("17 DESKTOPDIRECTORY: the XDG desktop") << 17 << "<home>/Escritorio";
    QTest::newRow("28 PERSONAL: the XDG documents") << 28 << "<home>/Documentos";
    // The accented name checks that the user's folder file is read as UTF-8.
    QTest::newRow("25 MYPICTURES: the XDG pictures") << 25 << "<home>/Imágenes";
    QTest::newRow("2 APPDATA: the config folder") << 2 << "<config>";
    QTest::newRow("24 LOCAL_APPDATA: the data folder") << 24 << "<home>/.local/share";
    QTest::newRow("5 COMMON_APPDATA: the data root") << 5 << "<data root>";
    QTest::newRow("31 PROFILE: the home folder") << 31 << "<home>";
    QTest::newRow("38 STARTUP: the autostart folder") << 38 << "<config>/autostart";
    QTest::newRow("0 ADMINTOOLS: nothing here") << 0 << "";
    QTest::newRow("18 DRIVES: virtual, nothing") << 18 << "";
    QTest::newRow("29 PRINTERS: virtual, nothing") << 29 << "";
}

// The lookup depends on the environment and on a file in the config folder, so both are prepared
// before the only call under test.
void TestSettings::foldersFollowTheUserFolders()
{
    QFETCH(int, index);
    QFETCH(QString, expected);
    testsupport::ScratchFolders scratch;
    const ScopedEnv noDataHome("XDG_DATA_HOME", QByteArray());
    const ScopedEnv noCacheHome("XDG_CACHE_HOME", QByteArray());
    // $HOME stays unexpanded in the file, so the expected paths come out only if the lookup
    // replaces it with the scratch home.
    QVERIFY(writeBytes(scratch.configDir() + QStringLiteral("/user-dirs.dirs"),
                       "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n"
                       "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n"
                       "XDG_PICTURES_DIR=\"$HOME/Imágenes\"\n"
                       "XDG_TEMPLATES_DIR=\"$HOME/Plantillas\"\n"));
    // The markers become the folders of this run; for index 38, "<config>/autostart" turns into
    // the autostart folder below the scratch config folder.
    expected.replace(QStringLiteral("<home>"), scratch.home())
        .replace(QStringLiteral("<config>"), scratch.configDir())
        .replace(QStringLiteral("<data root>"), scratch.dataRoot());
    QCOMPARE(common::specialFolderPath(index), expected);
}

// The user's file is laid over the shipped one key by key: naming one key of a section leaves the
// others of that section as shipped.
void TestSettings::installationSettings_data()
{
    QTest::addColumn<QByteArray>("userFile"); // empty: none
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<shipped>": the installation file's value

    QTest::newRow("shipped value without override") << QByteArray() << "administrador"
                                                    << "usuario"
                                                    << "<shipped>";
    QTest::newRow("user's key overrides") << QByteArray("[administrador]\nusuario=jefe\n") << "administrador"
                                          << "usuario"
                                          << "jefe";
    QTest::newRow("other keys of the section stay shipped")
        << QByteArray("[administrador]\nusuario=jefe\n") << "administrador"
        << "contrasena"
        << "<shipped>";
    QTest::newRow("names ignore case") << QByteArray("[ALMACEN]\nFraseClave=otra frase\n") << "almacen"
                                       << "fraseclave"
                                       << "otra frase";
    QTest::newRow("key in neither file is empty") << QByteArray("[x]\ny=1\n") << "basesdatos"
                                                  << "usuario"
                                                  << "";
    // A key that is present but empty still wins over the shipped value. This differs from
    // LeerClave, where an empty value counts as absent.
    QTest::newRow("user's empty value overrides too")
        << QByteArray("[almacen]\nclavesecundaria=\n") << "almacen"
        << "clavesecundaria"
        << "";
}

// The shipped file is copied from the source tree, so these rows also check the real installation
// file and not just a sample.
void TestSettings::installationSettings()
{
    QFETCH(QByteArray, userFile);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    testsupport::ScratchFolders scratch;
    // The test needs this variable in its environment; without it the path starts at /installdata,
    // the copy fails and the message shows that path.
    const QString shipped
        = qEnvironmentVariable("VENNICK_SOURCE_DIR") + QStringLiteral("/installdata/instalacion.ini");
    QVERIFY2(QFile::copy(shipped, scratch.installDir() + QStringLiteral("/instalacion.ini")),
             qPrintable(shipped));
    if (!userFile.isEmpty())
        QVERIFY(writeBytes(scratch.dataRoot() + QStringLiteral("/xel/instalacion.ini"), userFile));

    // Both files are in place before the object is built, so the test does not depend on when the
    // object reads them.
    const InstallationSettings settings(scratch.installDir());
    QCOMPARE(settings.installationFile(), scratch.installDir() + QStringLiteral("/instalacion.ini"));
    QCOMPARE(settings.userFile(), scratch.dataRoot() + QStringLiteral("/xel/instalacion.ini"));
    // The expected value is read from the source file, so a change to the shipped settings does
    // not need a change here.
    if (expected == QLatin1String("<shipped>")) {
        expected = common::IniFile(shipped).value(section, key);
        // Without this check a key missing from the shipped file would compare empty with empty
        // and pass.
        QVERIFY2(!expected.isEmpty(), qPrintable(section + u'/' + key));
    }
    QCOMPARE(settings.value(section, key), expected);
    // The shipped file makes a desktop installation.
    QCOMPARE(settings.edition(), QStringLiteral("desktop"));
    QCOMPARE(settings.postgresAccountName(), QStringLiteral("PostgresXel"));
}

// The rows cover the spellings accepted for the mode and how the edition is normalised; a missing
// edition reads as an empty string and a missing mode as off.
void TestSettings::connectionMode_data()
{
    QTest::addColumn<QByteArray>("installationFile");
    QTest::addColumn<QByteArray>("userFile");
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("connectionMode");

    // Desktop with the mode off is the common start, so in the rows that add a user file only
    // modoconexion changes and the edition must still come from this text.
    const QByteArray base = "[instalacion]\nedicion=desktop\nmodoconexion=0\n";
    QTest::newRow("shipped desktop, local only") << base << QByteArray() << "desktop" << false;
    QTest::newRow("edition trimmed and lower case")
        << QByteArray("[instalacion]\nedicion=  Profesional \nmodoconexion=1\n") << QByteArray()
        << "profesional" << true;
    // Any reading that accepted only 1 would fail here: -1 counts as on, and so does the word in
    // the next row.
    QTest::newRow("user turns the mode on with -1")
        << base << QByteArray("[instalacion]\nmodoconexion=-1\n") << "desktop" << true;
    QTest::newRow("user turns the mode on with Sí")
        << base << QByteArray("[instalacion]\nmodoconexion=Sí\n") << "desktop" << true;
    QTest::newRow("\"no\" is off") << QByteArray("[instalacion]\nmodoconexion=no\n") << QByteArray() << ""
                                   << false;
    QTest::newRow("no installation file") << QByteArray() << QByteArray() << "" << false;
}

// An empty column means that the file is not written, so the last row asks an installation folder
// without any settings file.
void TestSettings::connectionMode()
{
    QFETCH(QByteArray, installationFile);
    QFETCH(QByteArray, userFile);
    QFETCH(QString, edition);
    QFETCH(bool, connectionMode);

    testsupport::ScratchFolders scratch;
    if (!installationFile.isEmpty())
        QVERIFY(writeBytes(scratch.installDir() + QStringLiteral("/instalacion.ini"), installationFile));
    if (!userFile.isEmpty())
        QVERIFY(writeBytes(scratch.dataRoot() + QStringLiteral("/xel/instalacion.ini"), userFile));
    const InstallationSettings settings(scratch.installDir());
    QCOMPARE(settings.edition(), edition);
    QCOMPARE(settings.connectionMode(), connectionMode);
}

// The class is declared in a source file, so its generated meta-object code has to be included
// after it; without that the slots would not be found or linked.
VENNICK_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
