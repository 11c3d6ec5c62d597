// The program object and the process services: folders by index, file and
// drive tests, shell start, account and grant checks, long dates, the own
// process end, processes started and awaited, and the program context with
// its session and clock.
#include "common/elapsedclock.h"
#include "common/errortrap.h"
#include "common/messagerecorder.h"
#include "common/numberlocale.h"
#include "common/omiprograma.h"
#include "common/procesos.h"
#include "common/programcontext.h"
#include "common/tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

using common::OMiPrograma;

namespace {

// Creates the missing folders first, so tests can write to a nested path directly. The file is
// closed when the function returns, so its content is there for the next reader or process.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives an empty list, which lets a test poll for output that does
// not exist yet. Empty lines are dropped too, so an empty argument would not show up here.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// A helper program whose path the build supplies. Its first argument picks what it does: "args"
// writes its working folder and the remaining arguments to a file, one per line, and
// "wait-then-write" writes a file once another one exists.
QString probe()
{
    return QStringLiteral(VENNICK_PROBE_PATH);
}

// A shell script made executable, for the tool runs.
QString script(const QString &path, const QByteArray &body)
{
    // The body gets its "#!" line here, so callers pass only commands. A failed write gives a null
    // path.
    if (!writeBytes(path, "#!/bin/sh\n" + body))
        return QString();
    // Linux refuses to run a file that is still open for writing; writeBytes has already closed it
    // at this point.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A document opener that records its calls and answers as told.
struct RecordingOpener
{
    QStringList opened;
    // Read when the opener is called, not when it is installed, so a test can still change it
    // after construction.
    bool answer = true;
    common::DocumentOpener previous;

    // Installs a lambda that points back to this object and keeps the one it replaces. The object
    // must therefore stay where it is while installed; the destructor puts the old opener back,
    // also after a failed check.
    RecordingOpener()
    {
        previous = common::setDocumentOpener([this](const QString &document) {
            opened.append(document);
            return answer;
        });
    }
    ~RecordingOpener() { common::setDocumentOpener(previous); }
};

// A mount table in the kernel's format, and a sysfs with one removable USB
// disk (sdb) and one fixed disk (sda).
const QByteArray mountInfoFixture
    = "21 1 0:20 / / rw,relatime shared:1 - overlay overlay rw,lowerdir=/l,upperdir=/u,workdir=/w\n"
      "22 21 0:21 / /mnt/nfs rw,relatime shared:2 - nfs4 servidor:/export rw,vers=4.2\n"
      "23 21 0:22 / /mnt/ram rw,nosuid - tmpfs tmpfs rw,size=1024k\n"
      "24 21 8:17 / /media/usb rw,nosuid,nodev shared:5 - vfat /dev/sdb1 rw,uid=1000\n"
      "25 21 8:1 / /datos rw,relatime - ext4 /dev/sda1 rw\n"
      "26 21 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
      "27 21 0:30 / /mnt/compartido rw - cifs //servidor/compartido rw\n"
      "28 21 8:2 / /media/mi\\040disco rw - ext4 /dev/sda2 rw\n"
      "29 21 0:31 / /mnt/ssh rw - fuse.sshfs ana@servidor:/ rw\n";

// Builds the part of /sys/block the probe needs. The "removable" flag lies in the folder of the
// whole disk and the partitions are folders below it, so for /dev/sdb1 the answer has to come from
// sdb.
void makeFakeSys(const QString &sys)
{
    QDir().mkpath(sys + QStringLiteral("/block/sdb/sdb1"));
    QDir().mkpath(sys + QStringLiteral("/block/sda/sda1"));
    QDir().mkpath(sys + QStringLiteral("/block/sda/sda2"));
    QDir().mkpath(sys + QStringLiteral("/block/sr0"));
    writeBytes(sys + QStringLiteral("/block/sdb/removable"), "1\n");
    writeBytes(sys + QStringLiteral("/block/sda/removable"), "0\n");
    // The CD drive is flagged removable as well, yet its row in driveTypes_data expects another
    // answer than the USB stick: it has to be told apart by something other than this flag.
    writeBytes(sys + QStringLiteral("/block/sr0/removable"), "1\n");
}

} // namespace

// Lets Outcome be used as a test column and with QFETCH. It has to stand at global scope and
// before its first use as a column type.
Q_DECLARE_METATYPE(common::ToolRun::Outcome)

class TestProgramObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultOpenerAnswer_data();
    void defaultOpenerAnswer();
    void specialFolders_data();
    void specialFolders();
    void fechaLarga_data();
    void fechaLarga();
    void simboloMonedaIsKeptAfterTheFirstCall();
    void existefichero_data();
    void existefichero();
    void borrarFichero_data();
    void borrarFichero();
    void existeComponente_data();
    void existeComponente();
    void driveTypes_data();
    void driveTypes();
    void unreadableMountTableCountsAsNetwork();
    void scratchFoldersLieOnAFixedDisk();
    void shellDocuments_data();
    void shellDocuments();
    void shellStartsProgramWithSplitParameters();
    void concederPermisosXel_data();
    void concederPermisosXel();
    void account();
    void killPrograma_data();
    void killPrograma();
    void procesoActivo_data();
    void procesoActivo();
    void ejecutarYEsperar();
    void ejecutarYEsperarLeavesARunningProcessRunning();
    void esperarProceso();
    void toolRunKeepsTheArgumentListExactly();
    void toolRunGivesNoStandardInput();
    void toolRunCapturesOutputAndExitStatus_data();
    void toolRunCapturesOutputAndExitStatus();
    void toolRunTimeLimitKillsAndReports();
    void toolRunStopsOnRequest();
    void toolRunReportsAMissingProgram_data();
    void toolRunReportsAMissingProgram();
    void toolRunStartsDetached();
    void programaEnCarpeta_data();
    void programaEnCarpeta();
    void iniciarProgramaEnCarpeta();
    void programContext();
    void programContextMissingIsAnError();
    void elapsedClock();
};

// The form travels as an int and is cast back in specialFolders. The two expected columns differ
// where GetSpecialFolderPath and DirectorioSistema part ways, which in these rows is index 43.
void TestProgramObject::specialFolders_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("special"); // GetSpecialFolderPath
    QTest::addColumn<QString>("system"); // DirectorioSistema
    // <home>, <temp>, <data root> stand for the folders.
    const int current = int(common::ObjectForm::Current);
    const int updater = int(common::ObjectForm::VennickUpdate);
    // The one folder here that ends in a separator; 41 and 42 come without it, so code joining a
    // file name has to know which index it used.
    QTest::newRow("40 the temporary folder with its separator") << current << 40 << "<temp>/"
                                                                << "<temp>/";
    QTest::newRow("41 the templates folder") << current << 41 << "<home>/Plantillas"
                                             << "<home>/Plantillas";
    QTest::newRow("42 the Windows folder is the home folder") << current << 42 << "<home>"
                                                              << "<home>";
    // DirectorioSistema answers with VennickData_Path, but only in the Current form: the next row
    // asks the same index with the updater form and gets an empty text from both methods.
    QTest::newRow("43 the data root for DirectorioSistema only") << current << 43 << ""
                                                                 << "<data root>";
    QTest::newRow("43 unknown to the updater") << updater << 43 << ""
                                               << "";
    QTest::newRow("31 PROFILE from the list") << current << 31 << "<home>"
                                              << "<home>";
    QTest::newRow("44 nothing") << current << 44 << ""
                                << "";
    QTest::newRow("negative nothing") << current << -5 << ""
                                      << "";
}

void TestProgramObject::specialFolders()
{
    QFETCH(int, form);
    QFETCH(int, index);
    QFETCH(QString, special);
    QFETCH(QString, system);

    testsupport::ScratchFolders scratch;
    // Collects the messages the code would show; the count of 0 at the end proves that an unknown
    // index gives an empty text silently.
    common::ScopedMessageRecorder recorder;
    // The templates folder comes from this file of the desktop's user folders, where $HOME has to
    // be replaced. The name "Plantillas" proves that the file was read and no default name was
    // used.
    QVERIFY(writeBytes(scratch.configDir() + QStringLiteral("/user-dirs.dirs"),
                       "XDG_TEMPLATES_DIR=\"$HOME/Plantillas\"\n"));
    OMiPrograma programa { common::ObjectForm(form) };
    programa.VennickData_Path = scratch.dataRoot();
    // Works through pointers, so the placeholders are replaced in the fetched variables
    // themselves. The scratch paths exist only now and could not be written in the table.
    for (QString *text : { &special, &system }) {
        text->replace(QStringLiteral("<home>"), scratch.home())
            .replace(QStringLiteral("<temp>"), QDir::tempPath())
            .replace(QStringLiteral("<data root>"), scratch.dataRoot());
        text->replace(QStringLiteral("//"), QStringLiteral("/")); // a temporary folder of "/"
    }
    QCOMPARE(programa.GetSpecialFolderPath(index), special);
    QCOMPARE(programa.DirectorioSistema(index), system);
    QCOMPARE(recorder.count(), 0);
}

void TestProgramObject::fechaLarga_data()
{
    QTest::addColumn<QDate>("date");
    // A QVariant column, because an invalid date must give an empty variant, which is not the same
    // as an empty text.
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("day with two digits")
        << QDate(2009, 1, 5) << QVariant(QStringLiteral("05 de enero de 2009"));
    QTest::newRow("last day of the year")
        << QDate(1999, 12, 31) << QVariant(QStringLiteral("31 de diciembre de 1999"));
    // The year is filled up to four digits, 812 to 0812, just as the day is filled up to two.
    QTest::newRow("year with four digits")
        << QDate(812, 9, 1) << QVariant(QStringLiteral("01 de septiembre de 0812"));
    QTest::newRow("invalid date gives Empty") << QDate() << QVariant();
}

void TestProgramObject::fechaLarga()
{
    QFETCH(QDate, date);
    QFETCH(QVariant, expected);
    OMiPrograma programa;
    QCOMPARE(programa.FechaLarga(date), expected);
}

void TestProgramObject::simboloMonedaIsKeptAfterTheFirstCall()
{
    const common::NumberLocale spanish = common::NumberLocale::spanish();
    OMiPrograma asked;
    // This first call fixes the symbol for this object. The later change of locale must reach the
    // object created afterwards but not this one.
    QCOMPARE(asked.SimboloMoneda(), QStringLiteral("€"));

    common::NumberLocale dollars = spanish;
    dollars.currencySymbol = QStringLiteral("$");
    common::NumberLocale::setCurrent(dollars);
    OMiPrograma fresh;
    // Both answers are taken and the Spanish locale is set again before anything is compared: a
    // failing QCOMPARE returns at once and would leave the dollar locale to the tests that follow.
    const QString kept = asked.SimboloMoneda();
    const QString newOne = fresh.SimboloMoneda();
    common::NumberLocale::setCurrent(spanish);
    QCOMPARE(kept, QStringLiteral("€"));
    QCOMPARE(newOne, QStringLiteral("$"));
}

void TestProgramObject::existefichero_data()
{
    QTest::addColumn<QString>("relative"); // below the scratch folder; "<abs>" keeps it absolute
    QTest::addColumn<bool>("expected");
    QTest::newRow("exact name") << "datos.txt" << true;
    QTest::newRow("name in another case") << "DATOS.TXT" << true;
    QTest::newRow("star ignores case") << "*.pdf" << true;
    QTest::newRow("question mark") << "Inf?rme.PDF" << true;
    // Follows the DOS rule: the pattern matches every name, also one without a dot.
    QTest::newRow("star dot star matches all") << "*.*" << true;
    QTest::newRow("no match") << "*.doc" << false;
    // A folder counts when it is named without a trailing separator. Two rows further on, "sub/"
    // has no name after the separator and gives false although the folder exists.
    QTest::newRow("a folder counts") << "sub" << true;
    QTest::newRow("backslash separates") << "sub\\dentro.xel" << true;
    QTest::newRow("path ending in a separator") << "sub/" << false;
    QTest::newRow("missing file") << "nada.txt" << false;
    // The file a.txt exists in the test folder, so this row would turn true if brackets were read
    // as a set of characters.
    QTest::newRow("brackets are no wildcards") << "[ab].txt" << false;
    // The marker makes the test pass a null path instead of one below the scratch folder.
    QTest::newRow("empty path") << "<abs>" << false;
}

void TestProgramObject::existefichero()
{
    QFETCH(QString, relative);
    QFETCH(bool, expected);
    testsupport::ScratchFolders scratch;
    common::ScopedMessageRecorder recorder;
    const QString folder = scratch.dataRoot() + QStringLiteral("/ficheros");
    QVERIFY(writeBytes(folder + QStringLiteral("/datos.txt"), "x"));
    QVERIFY(writeBytes(folder + QStringLiteral("/Informe.PDF"), "x"));
    QVERIFY(writeBytes(folder + QStringLiteral("/a.txt"), "x"));
    QVERIFY(writeBytes(folder + QStringLiteral("/sub/dentro.xel"), "x"));
    const QString path = relative == QLatin1String("<abs>") ? QString() : folder + u'/' + relative;
    OMiPrograma programa;
    QVERIFY2(programa.Existefichero(path) == expected, qPrintable(path));
    QCOMPARE(recorder.count(), 0);
}

// The "left" column lists what must remain, sorted without regard to case, in the order entryList
// gives in borrarFichero.
void TestProgramObject::borrarFichero_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QStringList>("left"); // what remains in the folder
    // Matching ignores case, so b.TMP goes as well. The return value is true when something was
    // deleted and false when nothing matched.
    QTest::newRow("wildcard deletes every match") << "*.tmp" << true << QStringList { "c.txt", "sub" };
    QTest::newRow("one file") << "c.txt" << true << QStringList { "a.tmp", "b.TMP", "sub" };
    QTest::newRow("nothing matches") << "nada.*" << false << QStringList { "a.tmp", "b.TMP", "c.txt", "sub" };
    QTest::newRow("a folder is not deleted")
        << "sub" << false << QStringList { "a.tmp", "b.TMP", "c.txt", "sub" };
}

void TestProgramObject::borrarFichero()
{
    QFETCH(QString, pattern);
    QFETCH(bool, expected);
    QFETCH(QStringList, left);
    testsupport::ScratchFolders scratch;
    const QString folder = scratch.dataRoot() + QStringLiteral("/borrar");
    // The file below "sub" also fits *.tmp. It must survive each row, which shows that deletion
    // does not go down into folders.
    for (const char *name : { "a.tmp", "b.TMP", "c.txt", "sub/d.tmp" })
        QVERIFY(writeBytes(folder + u'/' + QLatin1String(name), "x"));
    OMiPrograma programa;
    QCOMPARE(programa.BorrarFichero(folder + u'/' + pattern), expected);
    // Sorting by name without case makes the order independent of the capitals in b.TMP, so the
    // list can be compared as a whole.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase),
             left);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/sub/d.tmp")));
}

void TestProgramObject::existeComponente_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    // Two ways of naming a library are accepted: the full file name with its version, and in the
    // next row the short name without "lib" and ending.
    QTest::newRow("the C library") << "libc.so.6" << true;
    QTest::newRow("Qt's core library by short name") << "Qt6Core" << true;
    QTest::newRow("a Windows control") << "MSCOMCTL.OCX" << false;
    QTest::newRow("empty name") << "" << false;
}

void TestProgramObject::existeComponente()
{
    QFETCH(QString, name);
    QFETCH(bool, expected);
    OMiPrograma programa;
    QVERIFY2(programa.ExisteComponente(name) == expected, qPrintable(name));
}

// The two answers cover different cases. InstaladoEnUnidaddeRED is true for remote, CD and
// removable drives; EsUnidaddeRED is true for remote and CD drives and for a path without a root,
// but not for a USB stick.
void TestProgramObject::driveTypes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("instalado"); // InstaladoEnUnidaddeRED with LocalPath = path
    QTest::addColumn<bool>("esRed"); // EsUnidaddeRED(path)
    QTest::newRow("overlay root is fixed") << "/opt/vennick" << false << false;
    QTest::newRow("ext4 disk is fixed") << "/datos/VennickData" << false << false;
    QTest::newRow("the mount point itself") << "/datos" << false << false;
    QTest::newRow("nfs is remote") << "/mnt/nfs/halvex" << true << true;
    QTest::newRow("cifs is remote") << "/mnt/compartido/x" << true << true;
    QTest::newRow("sshfs is remote") << "/mnt/ssh/x" << true << true;
    QTest::newRow("tmpfs counts as fixed") << "/mnt/ram/halvex" << false << false;
    // /dev/sdb1 belongs to sdb, whose flag is 1. An installation there is refused as on a network
    // drive, while the path itself is not called a network one.
    QTest::newRow("USB stick is removable") << "/media/usb/halvex" << true << false;
    QTest::newRow("CD-ROM") << "/media/cdrom/setup" << true << true;
    QTest::newRow("escaped blank in a mount point") << "/media/mi disco/x" << false << false;
    // Comparing plain text beginnings would find /mnt/nfs here and answer true twice. The match
    // has to stop at a separator, so the path falls back to the fixed root.
    QTest::newRow("prefix must end at a separator") << "/mnt/nfsotra/x" << false << false;
    // Without a root no drive can be looked up, and the methods then differ: not installed on a
    // network drive, but counted as one by EsUnidaddeRED. The relative path in the next row
    // behaves alike.
    QTest::newRow("empty path has no root") << "" << false << true;
    QTest::newRow("relative path has no root") << "datos/x" << false << true;
}

void TestProgramObject::driveTypes()
{
    QFETCH(QString, path);
    QFETCH(bool, instalado);
    QFETCH(bool, esRed);
    testsupport::ScratchFolders scratch;
    const QString mountInfo = scratch.root() + QStringLiteral("/mountinfo");
    QVERIFY(writeBytes(mountInfo, mountInfoFixture));
    makeFakeSys(scratch.root() + QStringLiteral("/sys"));

    OMiPrograma programa;
    // The probe is given its mount table and its sysfs folder, so the answers come from the
    // fixtures and not from the machine the test runs on.
    programa.setDriveTypeProbe(common::DriveTypeProbe(mountInfo, scratch.root() + QStringLiteral("/sys")));
    programa.LocalPath = path;
    QVERIFY2(programa.InstaladoEnUnidaddeRED() == instalado, qPrintable(path));
    QVERIFY2(programa.EsUnidaddeRED(path) == esRed, qPrintable(path));
}

// When the table cannot be read, both methods answer true. The same path is fixed under the
// fixture table, so the missing file alone makes the difference.
void TestProgramObject::unreadableMountTableCountsAsNetwork()
{
    testsupport::ScratchFolders scratch;
    OMiPrograma programa;
    programa.setDriveTypeProbe(
        common::DriveTypeProbe(scratch.root() + QStringLiteral("/no-mountinfo"), scratch.root()));
    programa.LocalPath = QStringLiteral("/opt/vennick");
    QVERIFY(programa.InstaladoEnUnidaddeRED());
    QVERIFY(programa.EsUnidaddeRED(QStringLiteral("/opt/vennick")));
}

void TestProgramObject::scratchFoldersLieOnAFixedDisk()
{
    // The running system: test folders lie on a disk (overlay or ext4 in the
    // CI containers), so an installation there may run.
    testsupport::ScratchFolders scratch;
    OMiPrograma programa;
    programa.LocalPath = scratch.installDir();
    // No probe is set here, so the object's own one reads the running system. The value is checked
    // before it is used because typeOf may give none.
    const auto type = programa.driveTypeProbe().typeOf(scratch.installDir());
    QVERIFY(type.has_value());
    QVERIFY2(!programa.InstaladoEnUnidaddeRED(), qPrintable(QString::number(int(*type))));
    QVERIFY(!programa.EsUnidaddeRED(scratch.dataRoot()));
}

void TestProgramObject::shellDocuments_data()
{
    QTest::addColumn<QString>("app"); // <dir> stands for the scratch folder
    QTest::addColumn<bool>("openerAnswer");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QStringList>("opened");
    // The document has a folder in its path but does not exist, so Shell answers false without
    // asking the opener, even though that would say yes.
    QTest::newRow("missing document is False, nothing opened")
        << "<dir>/no/manual.pdf" << true << false << QStringList();
    QTest::newRow("existing document goes to the opener")
        << "<dir>/manual.pdf" << true << true << QStringList { "<dir>/manual.pdf" };
    // The opener is asked and its refusal becomes the answer of Shell, so the list of opened
    // documents is filled although the result is false.
    QTest::newRow("opener fails") << "<dir>/manual.pdf" << false << false
                                  << QStringList { "<dir>/manual.pdf" };
    QTest::newRow("folder goes to the opener") << "<dir>" << true << true << QStringList { "<dir>" };
    // Handed over unchanged and without a test for a file, which could not succeed for an address.
    QTest::newRow("web address goes to the opener")
        << "https://example.org/ayuda" << true << true << QStringList { "https://example.org/ayuda" };
    // A bare name is looked for as a program. When none is found, it must not reach the opener as
    // if it were a document.
    QTest::newRow("unknown program is False")
        << "programa_que_no_existe_zz" << true << false << QStringList();
    QTest::newRow("empty is False") << "" << true << false << QStringList();
}

void TestProgramObject::shellDocuments()
{
    QFETCH(QString, app);
    QFETCH(bool, openerAnswer);
    QFETCH(bool, expected);
    QFETCH(QStringList, opened);
    testsupport::ScratchFolders scratch;
    common::ScopedMessageRecorder recorder;
    const QString dir = scratch.dataRoot();
    QVERIFY(writeBytes(dir + QStringLiteral("/manual.pdf"), "%PDF"));
    // The scratch folder differs between runs, so the marker is replaced both in the argument and
    // in the list of expected calls.
    app.replace(QStringLiteral("<dir>"), dir);
    opened.replaceInStrings(QStringLiteral("<dir>"), dir);

    // Installed before Shell is called, so that nothing is opened on the desktop while the test
    // runs.
    RecordingOpener opener;
    opener.answer = openerAnswer;
    OMiPrograma programa;
    QCOMPARE(programa.Shell(app, 0, QString()), expected);
    QCOMPARE(opener.opened, opened);
    QCOMPARE(recorder.count(), 0);
}

// The default opener reads xdg-open's answer: a document nothing can open
// is a failure, not a silent success.
void TestProgramObject::defaultOpenerAnswer_data()
{
    QTest::addColumn<QString>("script"); // body of the stand-in xdg-open; empty: none in PATH
    QTest::addColumn<bool>("expected");
    QTest::newRow("opened") << "exit 0" << true;
    QTest::newRow("no program for it") << "exit 3" << false;
    QTest::newRow("no xdg-open") << "" << false;
}

void TestProgramObject::defaultOpenerAnswer()
{
    QFETCH(QString, script);
    QFETCH(bool, expected);
    testsupport::ScratchFolders scratch;
    const QString bin = scratch.dataRoot() + QStringLiteral("/bin");
    QVERIFY(QDir().mkpath(bin));
    const QString marker = scratch.dataRoot() + QStringLiteral("/opened.txt");
    if (!script.isEmpty()) {
        QFile tool(bin + QStringLiteral("/xdg-open"));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n%2\n").arg(marker, script).toUtf8());
        tool.close();
        QVERIFY(tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + (script.isEmpty() ? QByteArray() : QByteArray(":/usr/bin:/bin")));
    // An empty function brings back the default opener, the code under test here. The one replaced
    // is kept and set again below.
    const common::DocumentOpener previous = common::setDocumentOpener({});
    const bool answer = common::openDocument(QStringLiteral("/tmp/documento.pdf"));
    // Opener and PATH are put back before the comparison, because a failing QCOMPARE returns and
    // the next tests would run with a changed PATH.
    common::setDocumentOpener(previous);
    qputenv("PATH", path);
    QCOMPARE(answer, expected);
    // The document must arrive whole and as the one argument; this also proves that a false answer
    // came from the exit code and not from a tool that was not started.
    if (!script.isEmpty())
        QCOMPARE(readLines(marker), QStringList { QStringLiteral("/tmp/documento.pdf") });
}

// Covers the splitting of a parameter text: quotes group words and are removed, and the rest
// splits at blanks. "tres;rm" stays one argument because no shell reads it.
void TestProgramObject::shellStartsProgramWithSplitParameters()
{
    testsupport::ScratchFolders scratch;
    RecordingOpener opener;
    const QString out = scratch.dataRoot() + QStringLiteral("/args.txt");
    OMiPrograma programa;
    // A parameter text with quotes and a character a shell would act on.
    QVERIFY(programa.Shell(probe(), 0, QStringLiteral("args \"%1\" \"dos palabras\" tres;rm").arg(out)));
    // Shell does not wait for the program, so the output is polled. Waiting for three lines, and
    // not just for the file, avoids reading it half written.
    QTRY_VERIFY_WITH_TIMEOUT(readLines(out).size() == 3, 30000);
    // The first line is the probe's working folder: a program started through Shell runs in "/".
    // The "args" word and the file name are used up by the probe and do not appear.
    QCOMPARE(
        readLines(out),
        (QStringList { QStringLiteral("/"), QStringLiteral("dos palabras"), QStringLiteral("tres;rm") }));
    QVERIFY(opener.opened.isEmpty());
}

void TestProgramObject::concederPermisosXel_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("message");
    // The first four names are refused with one message. Blanks count as no name, and a double
    // quote is refused wherever it stands, also around an otherwise good name.
    QTest::newRow("empty name") << "" << true;
    QTest::newRow("blanks only") << "    " << true;
    QTest::newRow("double quote inside") << "ana\"x" << true;
    QTest::newRow("quoted name") << "\"ana\"" << true;
    QTest::newRow("valid name: no message, nothing granted") << "ana" << false;
}

void TestProgramObject::concederPermisosXel()
{
    QFETCH(QString, account);
    QFETCH(bool, message);
    testsupport::ScratchFolders scratch;
    common::ScopedMessageRecorder recorder;
    const QString installed = scratch.installDir() + QStringLiteral("/fichero.xel");
    QVERIFY(writeBytes(installed, "x"));
    // Taken before the call and compared at the end for all rows, so neither a refused nor an
    // accepted account may change the rights of the file.
    const QFile::Permissions before = QFile::permissions(installed);
    OMiPrograma programa;
    programa.LocalPath = scratch.installDir();
    programa.ConcederPermisosXel(account);
    QCOMPARE(recorder.count(), message ? 1 : 0);
    // The last message is read only in the rows that expect one, since the recorder is empty in
    // the others.
    if (message) {
        QCOMPARE(recorder.last().text, QStringLiteral("Debes introducir un nombre de cuenta válido"));
        QCOMPARE(recorder.last().icon, common::MessageIcon::Information);
    }
    QCOMPARE(QFile::permissions(installed), before);
}

void TestProgramObject::account()
{
    OMiPrograma programa;
    const QString name = programa.Windows_NombreCuenta();
    QVERIFY(!name.isEmpty());
    // The account owns the files it writes.
    testsupport::ScratchFolders scratch;
    // The owner the file system reports for a folder just created is an independent source for the
    // account name.
    QCOMPARE(QFileInfo(scratch.home()).owner(), name);
    // Effective user 0 has to count as administrator. For other accounts the test makes no demand.
    if (::geteuid() == 0)
        QVERIFY(programa.Windows_UsuarioAdministrador());
}

void TestProgramObject::killPrograma_data()
{
    QTest::addColumn<QByteArray>("depuracion");
    QTest::addColumn<bool>("terminated");
    // A null byte array means the variable is removed, which is not the same as setting it to an
    // empty text.
    QTest::newRow("normal run ends at once with code 0") << QByteArray() << true;
    QTest::newRow("flag 0 is a normal run") << QByteArray("0") << true;
    QTest::newRow("development run ends through the event loop") << QByteArray("1") << false;
}

void TestProgramObject::killPrograma()
{
    QFETCH(QByteArray, depuracion);
    QFETCH(bool, terminated);
    // qgetenv gives null for a variable that is not set; that difference decides below between
    // removing the variable and writing the old value back.
    const QByteArray saved = qgetenv("VENNICK_DEPURACION");
    if (depuracion.isNull())
        qunsetenv("VENNICK_DEPURACION");
    else
        qputenv("VENNICK_DEPURACION", depuracion);
    QList<int> codes;
    // Replaces the function that ends the process, so that KillPrograma leaves the test running
    // and the exit code it would have used is recorded.
    const common::ProcessTerminator previous
        = common::setProcessTerminator([&codes](int code) { codes.append(code); });
    OMiPrograma programa;
    // Asked while the variable still has the row's value; once it is restored the answer could be
    // another one.
    const bool debugging = programa.Depuracion();
    programa.KillPrograma();
    common::setProcessTerminator(previous);
    if (saved.isNull())
        qunsetenv("VENNICK_DEPURACION");
    else
        qputenv("VENNICK_DEPURACION", saved);

    QCOMPARE(debugging, !terminated);
    // A normal run calls the terminator exactly once with code 0. A development run must not call
    // it at all, so the list stays empty.
    QCOMPARE(codes, terminated ? QList<int> { 0 } : QList<int>());
}

void TestProgramObject::procesoActivo_data()
{
    // The test program's own file name is the one process name sure to be running now.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("own program") << self << true;
    // The comparison ignores case and the .EXE ending, so names kept from Windows still find the
    // process.
    QTest::newRow("upper case with .EXE") << self.toUpper() + QStringLiteral(".EXE") << true;
    // Only a bare file name is compared. The full path belongs to this very process and still
    // finds nothing, and the same holds for a Windows folder in front.
    QTest::newRow("name with a folder finds nothing") << QCoreApplication::applicationFilePath() << false;
    QTest::newRow("Windows folder finds nothing") << QStringLiteral("C:\\bin\\") + self << false;
    QTest::newRow("no such program") << "pg_dump_que_no_existe.exe" << false;
    QTest::newRow("empty name") << "" << false;
}

void TestProgramObject::procesoActivo()
{
    QFETCH(QString, name);
    QFETCH(bool, expected);
    QVERIFY2(common::ShellSincrono::ProcesoActivo(name) == expected, qPrintable(name));
}

void TestProgramObject::ejecutarYEsperar()
{
    testsupport::ScratchFolders scratch;
    using common::ShellSincrono::EjecutarYEsperar;
    // False means that the start failed: here the program is missing, and in the next call the
    // working folder.
    QVERIFY(!EjecutarYEsperar(scratch.root() + QStringLiteral("/no/programa"), {}, QString(), 1000));
    QVERIFY(!EjecutarYEsperar(probe(), {}, scratch.root() + QStringLiteral("/no/carpeta"), 1000));

    // The arguments arrive one by one, in the folder given; the wait has no
    // limit, so the file is there when the call returns.
    const QString out = scratch.dataRoot() + QStringLiteral("/args.txt");
    qint64 pid = 0;
    // Starts the probe in the given folder and waits with -1, without a limit. "$HOME" has to
    // arrive as written, since no shell expands it, and "a b" stays one argument.
    QVERIFY(EjecutarYEsperar(probe(),
                             { QStringLiteral("args"), out, QStringLiteral("a b"), QStringLiteral("$HOME") },
                             scratch.installDir(), -1, 0, 128, &pid));
    QVERIFY(pid > 0);
    QCOMPARE(readLines(out),
             (QStringList { scratch.installDir(), QStringLiteral("a b"), QStringLiteral("$HOME") }));
}

// With a wait of 0 the call returns at once and still answers true, because the start succeeded.
// The process must go on after that.
void TestProgramObject::ejecutarYEsperarLeavesARunningProcessRunning()
{
    testsupport::ScratchFolders scratch;
    const QString trigger = scratch.dataRoot() + QStringLiteral("/seguir");
    const QString out = scratch.dataRoot() + QStringLiteral("/hecho");
    QVERIFY(common::ShellSincrono::EjecutarYEsperar(
        probe(), { QStringLiteral("wait-then-write"), trigger, out }, QString(), 0));
    // Cannot fail through bad timing: the probe writes this file only after the trigger exists,
    // and that is created in the next step.
    QVERIFY(!QFileInfo::exists(out));
    // Releases the probe. The file that then appears proves that the process outlived the call.
    QVERIFY(writeBytes(trigger, "x"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 30000);
}

void TestProgramObject::esperarProceso()
{
    using common::ShellSincrono::EsperarProceso;
    testsupport::ScratchFolders scratch;
    common::ScopedMessageRecorder recorder;
    // -1 stands for 15 s, and the caller's variable says so afterwards; a
    // process identifier 0 returns at once.
    int wait = -1;
    EsperarProceso(0, wait);
    QCOMPARE(wait, 15000);
    int other = 250;
    EsperarProceso(0, other);
    QCOMPARE(other, 250);

    // A process that has ended is not waited for: with no limit the call
    // would otherwise never return.
    QProcess child;
    child.start(probe(), { QStringLiteral("args"), scratch.dataRoot() + QStringLiteral("/nada.txt") });
    QVERIFY(child.waitForStarted());
    const qint64 pid = child.processId();
    // Collects the ended child, so that its identifier no longer belongs to a process, not even to
    // one waiting to be collected.
    QVERIFY(child.waitForFinished());
    // The limit is about 24 days in milliseconds. A call that waited for the ended process would
    // hang the test, so returning is the result being checked.
    EsperarProceso(pid, std::numeric_limits<int>::max());
    QCOMPARE(recorder.count(), 0);

    QVERIFY(!common::ApisdeRED::NombreOrdenador().isEmpty());
}

// Each argument arrives as given: no shell sees it, none is split or joined.
void TestProgramObject::toolRunKeepsTheArgumentListExactly()
{
    testsupport::ScratchFolders scratch;
    // Ends each argument with a NUL, the one character an argument cannot contain. Lines would not
    // do, because one of the arguments has a line break inside.
    const QString program = script(scratch.root() + QStringLiteral("/args"),
                                   "for a in \"$@\"; do printf '%s\\0' \"$a\"; done\n");
    // Holds what a shell or a joined command line would change: blanks, an empty argument, a
    // variable, backquotes, quotes, a backslash, a line break, accents and a star.
    const QStringList arguments { QStringLiteral("a b"),        QString(),
                                  QStringLiteral("$HOME"),      QStringLiteral("`id`; rm -rf x"),
                                  QStringLiteral("\"'\\"),      QStringLiteral("línea\nsegunda"),
                                  QStringLiteral("--opción=ñ"), QStringLiteral("*") };
    common::ToolRun run(program, arguments);
    QCOMPARE(run.run(), common::ToolRun::Outcome::Finished);
    QVERIFY(run.succeeded());
    QStringList seen;
    // The eight arguments give nine pieces, as an empty one follows the last NUL. The empty second
    // argument is a piece of its own and must be kept.
    for (const QByteArray &piece : run.output().split('\0'))
        seen.append(QString::fromUtf8(piece));
    seen.removeLast(); // after the last NUL
    QCOMPARE(seen, arguments);
    QCOMPARE(run.program(), program);
}

void TestProgramObject::toolRunGivesNoStandardInput()
{
    testsupport::ScratchFolders scratch;
    // $$ is the shell's own process number, so the link names its standard input. "read" then
    // meets the end of input at once and prints "fin"; with an inherited terminal it would wait
    // for a key.
    const QString program = script(scratch.root() + QStringLiteral("/stdin"),
                                   "readlink /proc/$$/fd/0\nif read x; then echo leido; else echo fin; fi\n");
    common::ToolRun run(program);
    QCOMPARE(run.run(), common::ToolRun::Outcome::Finished);
    QCOMPARE(run.output(), QByteArray("/dev/null\nfin\n"));
}

// The row with events running repeats the first one with the other way of waiting, and both must
// give the same output and exit code.
void TestProgramObject::toolRunCapturesOutputAndExitStatus_data()
{
    QTest::addColumn<bool>("merged");
    QTest::addColumn<bool>("letEventsRun");
    QTest::newRow("separate channels") << false << false;
    QTest::newRow("separate channels, events running") << false << true;
    QTest::newRow("merged channels") << true << false;
}

void TestProgramObject::toolRunCapturesOutputAndExitStatus()
{
    QFETCH(bool, merged);
    QFETCH(bool, letEventsRun);
    testsupport::ScratchFolders scratch;
    // Writes to both channels and ends with 7. The pause between the two error lines gives them
    // the chance to arrive in separate pieces at the handler.
    const QString program
        = script(scratch.root() + QStringLiteral("/out"),
                 "pwd\necho \"$VNK_PRUEBA\"\necho uno >&2\nsleep 0.2\necho dos >&2\nexit 7\n");
    common::ToolRun run(program);
    run.setWorkingFolder(scratch.installDir());
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("VNK_PRUEBA"), QStringLiteral("valor ñ"));
    run.setEnvironment(environment);
    run.setMergedOutput(merged);
    run.setLetEventsRun(letEventsRun);
    int started = 0;
    run.setStartedHandler([&] { ++started; });
    QByteArray pieces;
    // Receives the error output while the program runs. The pieces may be cut anywhere, so they
    // are joined and compared as a whole, not counted.
    run.setErrorOutputHandler([&](const QByteArray &piece) { pieces += piece; });

    QCOMPARE(run.run(), common::ToolRun::Outcome::Finished);
    QCOMPARE(run.exitCode(), 7);
    // Finished means that the program ran to its end, whatever its exit code; succeeded() also
    // requires that code to be good, and 7 is not.
    QVERIFY(!run.succeeded());
    QCOMPARE(started, 1);
    const QByteArray lines = QFile::encodeName(scratch.installDir()) + "\nvalor ñ\n";
    // Merged, the error lines come after the two normal ones in the order written, and the
    // separate error output stays empty.
    if (merged) {
        QCOMPARE(run.output(), lines + "uno\ndos\n");
        QCOMPARE(run.errorOutput(), QByteArray());
    } else {
        QCOMPARE(run.output(), lines);
        QCOMPARE(run.errorOutput(), QByteArray("uno\ndos\n"));
        QCOMPARE(pieces, run.errorOutput());
    }
}

void TestProgramObject::toolRunTimeLimitKillsAndReports()
{
    testsupport::ScratchFolders scratch;
    const QString mark = scratch.root() + QStringLiteral("/despues");
    // Prints a line, sleeps far longer than the limit of 300 milliseconds, and would then create
    // the file named by its argument.
    const QString program
        = script(scratch.root() + QStringLiteral("/lento"), "echo antes\nsleep 20\necho x > \"$1\"\n");
    common::ToolRun run(program, { mark });
    run.setTimeLimit(300);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(run.run(), common::ToolRun::Outcome::TimedOut);
    // Ten seconds lie well above the limit and well below the script's 20 seconds: a slow machine
    // passes, but waiting for the script to end does not.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // A killed program has no exit code of its own, so -1 stands in its place.
    QCOMPARE(run.exitCode(), -1);
    QVERIFY(!run.succeeded());
    // What was written before the kill is kept and can still be read.
    QCOMPARE(run.output(), QByteArray("antes\n"));
    QVERIFY(!QFileInfo::exists(mark));
}

void TestProgramObject::toolRunStopsOnRequest()
{
    common::ToolRun run(QStringLiteral("sleep"), { QStringLiteral("20") });
    // Without a time limit, the stop request is what ends this run before the 20 seconds are over.
    run.setTimeLimit(-1);
    // The timer below fires from the event loop, which has to go on working inside run();
    // otherwise stop() would not be called in time.
    run.setLetEventsRun(true);
    // Declared after run and so destroyed before it. Its end cancels a timer still waiting, which
    // would otherwise use a run that is gone.
    QObject context;
    QTimer::singleShot(100, &context, [&run] { run.stop(); });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(run.run(), common::ToolRun::Outcome::Stopped);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(run.exitCode(), -1);
    // The program was given as a bare name; afterwards program() gives the path at which it was
    // found.
    QVERIFY(run.program().endsWith(QLatin1String("/sleep")));
}

void TestProgramObject::toolRunReportsAMissingProgram_data()
{
    QTest::addColumn<QString>("program"); // "@" stands for the scratch folder
    QTest::addColumn<common::ToolRun::Outcome>("outcome");
    using Outcome = common::ToolRun::Outcome;
    QTest::newRow("no such name in PATH") << "vennick-no-existe" << Outcome::NotFound;
    QTest::newRow("no such path") << "@/no/existe" << Outcome::NotFound;
    // A file without the right to be executed counts as not found, like a folder or an empty name,
    // so no start is tried for it.
    QTest::newRow("a file that is not executable") << "@/texto" << Outcome::NotFound;
    QTest::newRow("a folder") << "@" << Outcome::NotFound;
    QTest::newRow("empty") << "" << Outcome::NotFound;
    // Passes the search, because the file exists and is executable, but the system cannot run its
    // content. That is a failure of the start itself and has its own outcome.
    QTest::newRow("an executable that cannot run") << "@/roto" << Outcome::NotStarted;
}

void TestProgramObject::toolRunReportsAMissingProgram()
{
    QFETCH(QString, program);
    QFETCH(common::ToolRun::Outcome, outcome);
    testsupport::ScratchFolders scratch;
    QVERIFY(writeBytes(scratch.root() + QStringLiteral("/texto"), "echo no\n"));
    // The text is split in two because E is also a hexadecimal digit: written in one piece, the
    // escape would swallow it and give a wrong first byte.
    QVERIFY(writeBytes(scratch.root() + QStringLiteral("/roto"),
                       "\x7f"
                       "ELF roto"));
    QFile::setPermissions(scratch.root() + QStringLiteral("/roto"), QFile::ReadOwner | QFile::ExeOwner);
    program.replace(u'@', scratch.root());
    common::ToolRun run(program, { QStringLiteral("x") });
    QCOMPARE(run.run(), outcome);
    QCOMPARE(run.exitCode(), -1);
    QVERIFY(!run.succeeded());
    QVERIFY(!run.errorText().isEmpty());
    // For a program that was not found, the message must name it as it was asked for, so that the
    // reader can see which path or name is wrong.
    if (outcome == common::ToolRun::Outcome::NotFound)
        QVERIFY2(run.errorText().contains(program), qPrintable(run.errorText()));
    // The detached start has no outcome to read, so all these cases must show up as a plain false.
    QVERIFY(!common::ToolRun::startDetached(program, {}));
}

// Detached: the argument list as given, no standard input, and the call
// returns while the program goes on.
void TestProgramObject::toolRunStartsDetached()
{
    testsupport::ScratchFolders scratch;
    const QString trigger = scratch.root() + QStringLiteral("/seguir");
    const QString out = scratch.root() + QStringLiteral("/hecho");
    // Waits for the trigger, writes its three lines to a temporary name and then renames it. The
    // output file therefore appears complete, and the test can poll for its existence alone.
    const QString program = script(scratch.root() + QStringLiteral("/suelto"),
                                   "while [ ! -e \"$1\" ]; do sleep 0.05; done\n"
                                   "{ readlink /proc/$$/fd/0; pwd; printf '%s\\n' \"$3\"; } > \"$2.tmp\"\n"
                                   "mv \"$2.tmp\" \"$2\"\n");
    qint64 pid = 0;
    QVERIFY(common::ToolRun::startDetached(program, { trigger, out, QStringLiteral("a b; $HOME") },
                                           scratch.installDir(), &pid));
    QVERIFY(pid > 0);
    // The program is still waiting for the trigger, so this shows that the call came back before
    // the program had finished.
    QVERIFY(!QFileInfo::exists(out));
    QVERIFY(writeBytes(trigger, "x"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 30000);
    QCOMPARE(
        readLines(out),
        (QStringList { QStringLiteral("/dev/null"), scratch.installDir(), QStringLiteral("a b; $HOME") }));
}

// What a settings file names as folder and file name is started only when it
// is an executable file lying directly in that folder.
void TestProgramObject::programaEnCarpeta_data()
{
    QTest::addColumn<QString>("carpeta"); // "@" stands for the scratch folder
    QTest::addColumn<QString>("ejecutable");
    QTest::addColumn<bool>("aceptado");
    QTest::newRow("an executable in the folder") << "@/inst"
                                                 << "prog" << true;
    QTest::newRow("the folder with a trailing slash") << "@/inst/"
                                                      << "prog" << true;
    // The link is accepted because its target lies in the same folder; the path returned is that
    // of the link, not of its target.
    QTest::newRow("a link in the folder to a file in it") << "@/inst"
                                                          << "enlace" << true;
    QTest::newRow("ERROR for the name") << "@/inst"
                                        << "ERROR" << false;
    QTest::newRow("ERROR for the folder") << "ERROR"
                                          << "prog" << false;
    QTest::newRow("empty name") << "@/inst"
                                << "" << false;
    // The path put together would lead to a real executable, so the row shows that the separator
    // inside the name is what gets it refused.
    QTest::newRow("a name with a folder") << "@"
                                          << "inst/prog" << false;
    // Also leads to an existing program, one folder higher. The name must not leave the folder it
    // is paired with.
    QTest::newRow("a name going up") << "@/inst/sub"
                                     << "../prog" << false;
    QTest::newRow("an absolute name") << "@/inst"
                                      << "/bin/sh" << false;
    // The file is executable and lies directly in the folder; the leading dot alone is the ground
    // for refusal.
    QTest::newRow("a hidden name") << "@/inst"
                                   << ".oculto" << false;
    QTest::newRow("not executable") << "@/inst"
                                    << "texto" << false;
    QTest::newRow("missing") << "@/inst"
                             << "falta" << false;
    QTest::newRow("a folder") << "@/inst"
                              << "sub" << false;
    // The link itself lies in the folder, but its target "otro" is one level above. The check has
    // to follow the link, as looking at the name would accept it.
    QTest::newRow("a link out of the folder") << "@/inst"
                                              << "fuera" << false;
}

void TestProgramObject::programaEnCarpeta()
{
    QFETCH(QString, carpeta);
    QFETCH(QString, ejecutable);
    QFETCH(bool, aceptado);
    testsupport::ScratchFolders scratch;
    const QString inst = scratch.root() + QStringLiteral("/inst");
    QVERIFY(QDir().mkpath(inst + QStringLiteral("/sub")));
    // The scripts do nothing but end, so a row that started one by mistake would do no harm;
    // "texto" has the same content but lacks the right to be executed.
    script(inst + QStringLiteral("/prog"), "exit 0\n");
    script(inst + QStringLiteral("/.oculto"), "exit 0\n");
    script(scratch.root() + QStringLiteral("/otro"), "exit 0\n");
    QVERIFY(writeBytes(inst + QStringLiteral("/texto"), "exit 0\n"));
    QVERIFY(QFile::link(inst + QStringLiteral("/prog"), inst + QStringLiteral("/enlace")));
    QVERIFY(QFile::link(scratch.root() + QStringLiteral("/otro"), inst + QStringLiteral("/fuera")));
    carpeta.replace(u'@', scratch.root());
    const QString ruta = common::programaEnCarpeta(carpeta, ejecutable);
    QCOMPARE(ruta.isEmpty(), !aceptado);
    // The result is the cleaned folder, one slash and the name, so "@/inst/" gives the same path
    // as "@/inst". A refused pair gives an empty path and must not be started by
    // iniciarProgramaEnCarpeta either.
    if (aceptado)
        QCOMPARE(ruta, QDir::cleanPath(carpeta) + u'/' + ejecutable);
    else
        QVERIFY(!common::iniciarProgramaEnCarpeta(carpeta, ejecutable));
}

// Started detached with its argument list, in its own folder.
void TestProgramObject::iniciarProgramaEnCarpeta()
{
    testsupport::ScratchFolders scratch;
    const QString out = scratch.root() + QStringLiteral("/hecho");
    // Writes its working folder and second argument under a temporary name and renames the file at
    // the end, so the poll below cannot see half of it.
    script(scratch.installDir() + QStringLiteral("/prog"),
           "{ pwd; printf '%s\\n' \"$2\"; } > \"$1.tmp\"\nmv \"$1.tmp\" \"$1\"\n");
    qint64 pid = 0;
    // No working folder is passed: the program has to run in the folder it was found in, which the
    // first output line confirms.
    QVERIFY(common::iniciarProgramaEnCarpeta(scratch.installDir(), QStringLiteral("prog"),
                                             { out, QStringLiteral("a b; $HOME") }, &pid));
    QVERIFY(pid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 30000);
    QCOMPARE(readLines(out), (QStringList { scratch.installDir(), QStringLiteral("a b; $HOME") }));
}

void TestProgramObject::programContext()
{
    testsupport::ScratchFolders scratch;
    // Used directly, without being installed as the current context, so the checks on its members
    // do not depend on setCurrent.
    common::ProgramContext context(common::ProgramId::Tessaly);
    QCOMPARE(context.programName(), QStringLiteral("tessaly"));
    // The context turns its program identifier into the form and gives it to both objects it
    // holds, which must agree.
    QCOMPARE(context.programa().form(), common::ObjectForm::Tessaly);
    QCOMPARE(context.variablesEntorno().form(), common::ObjectForm::Tessaly);
    QVERIFY(!common::isAnalysisProgram(context.program()));
    QCOMPARE(common::objectFormOf(common::ProgramId::Quintara), common::ObjectForm::Current);
    QCOMPARE(context.Miconexion, nullptr);

    // The help icons are formed below LocalPath once the start-up asks.
    QVERIFY(context.helpIcon().isEmpty());
    context.programa().LocalPath = scratch.installDir();
    // Has to come after LocalPath is set, because the two icon paths are built from its value at
    // this moment. Before the call they are empty.
    context.setHelpIconPaths();
    QCOMPARE(context.helpIcon(), scratch.installDir() + QStringLiteral("/datoslocales/mask/h/ho.xel"));
    QCOMPARE(context.helpIconHighlighted(),
             scratch.installDir() + QStringLiteral("/datoslocales/mask/h/h.xel"));

    // Nobody is signed in until a session is set.
    QVERIFY(!context.session().isSignedIn());
    QVERIFY(!context.session().isAdministrator());
    QCOMPARE(context.session().userId(), qint64(0));
    struct Admin final : common::SessionInfo
    {
        bool isSignedIn() const override { return true; }
        bool isAdministrator() const override { return true; }
        // Larger than 32 bits can hold: cut to 32 bits it would become 705032704, and the
        // comparison below would fail.
        qint64 userId() const override { return 5000000000LL; }
        QString userName() const override { return QStringLiteral("admin"); }
    } admin;
    // The context gets a pointer to a local object and does not own it; whoever sets a session has
    // to keep it alive while it is in use.
    context.setSession(&admin);
    QCOMPARE(context.session().userId(), 5000000000LL);

    // Installed, it is the current context; gone, there is none.
    {
        common::ProgramContext installed(common::ProgramId::Merovane);
        // setCurrent returns the context installed before, and null shows that there was none. The
        // tests in this file have to leave it that way.
        QCOMPARE(common::ProgramContext::setCurrent(&installed), nullptr);
        QCOMPARE(&common::ProgramContext::current(), &installed);
    }
    // The installed context went out of scope just above. Null here proves that its destructor
    // removed it, so no dangling pointer is left behind.
    QCOMPARE(common::ProgramContext::setCurrent(nullptr), nullptr);
}

void TestProgramObject::programContextMissingIsAnError()
{
#ifndef NDEBUG
    // The build type decides what a missing context does, so the checks that expect an exception
    // are compiled for builds with NDEBUG only.
    QSKIP("Debug builds stop on a missing context; the error is the release builds' behaviour");
#else
    // Makes sure that no context is installed, which the rest of the test relies on.
    QCOMPARE(common::ProgramContext::setCurrent(nullptr), nullptr);
    // Logged and thrown, both naming the caller (this function).
    QTest::ignoreMessage(
        QtCriticalMsg,
        QRegularExpression(QStringLiteral("^No hay un contexto de programa instalado \\(pedido "
                                          "desde .*programContextMissingIsAnError.*tst_"
                                          "programobject\\.cpp:\\d+\\)$")));
    QString what;
    try {
        // Throws instead of returning a reference to nothing. The logged line expected above has
        // to be announced before this call, or it would not be matched.
        common::ProgramContext::current();
    } catch (const std::logic_error &error) {
        what = QString::fromUtf8(error.what());
    }
    // The exception text must name the calling function, since the place of the throw itself would
    // not tell who asked too early.
    QVERIFY2(what.contains(u"programContextMissingIsAnError"), qPrintable(what));

    // The procedures' error traps report it like any other error.
    common::ScopedMessageRecorder recorder;
    // The trap catches the exception, reports it with the procedure name "Prueba" in front, and
    // returns an empty value, so the caller goes on without a program name.
    const QString program = common::trapped(u"Prueba", QString(),
                                            [] { return common::ProgramContext::current().programName(); });
    QVERIFY(program.isEmpty());
    QVERIFY2(recorder.last().text.startsWith(u"Error en Prueba: No hay un contexto de programa instalado"),
             qPrintable(recorder.last().text));
#endif
}

void TestProgramObject::elapsedClock()
{
    // The address of the normal clock, kept to check at the end that it is in use again.
    common::ElapsedClock *steady = &common::elapsedClock();
    {
        // Takes the place of the shared clock for as long as it lives, so time moves only through
        // the advance calls and the checks can be exact.
        common::ManualElapsedClock clock;
        QCOMPARE(&common::elapsedClock(), &clock);
        common::ElapsedMark mark;
        // Whole seconds are cut and not rounded: 299.9 counts as 299. Another 100 milliseconds
        // make exactly 300.
        clock.advanceSeconds(299.9);
        QCOMPARE(mark.elapsedWholeSeconds(), qint64(299));
        clock.advanceMilliseconds(100);
        QCOMPARE(mark.elapsedWholeSeconds(), qint64(300));
        QCOMPARE(mark.elapsedSeconds(), 300.0);
        // The clock never goes back.
        clock.advanceMilliseconds(-5000);
        // Negative steps are ignored. Had they been applied, 6000 of the 300000 milliseconds would
        // be missing in the next check.
        clock.advanceSeconds(-1.0);
        QCOMPARE(mark.elapsedMilliseconds(), qint64(300000));
        mark.restart();
        QCOMPARE(mark.elapsedMilliseconds(), qint64(0));
    }
    // With the block left, the manual clock is gone and the earlier one is back; a mark taken from
    // it below must not give a negative time.
    QCOMPARE(&common::elapsedClock(), steady);
    const common::ElapsedMark mark;
    QVERIFY(mark.elapsedMilliseconds() >= 0);
}

VENNICK_TEST_MAIN(TestProgramObject)
#include "tst_programobject.moc"
