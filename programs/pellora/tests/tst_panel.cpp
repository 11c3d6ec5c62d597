// The panel's settings and the location of the newest installed version of
// each program of its list.
#include "common/inifile.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "programs/pellora/mantenimientoprogramas.h"
#include "programs/pellora/panel.h"
#include "programs/pellora/tests/support/ficherosprueba.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// A panel INI naming the scratch installation, and a program list there.
void writePanel(const testsupport::ScratchFolders &scratch, const QString &lista)
{
    // The path written here is what leads the panel to the list below, so both files must name the
    // same installation folder.
    QVERIFY(pelloratest::escribirTexto(scratch.dataRoot() + QStringLiteral("/xel/pellora.ini"),
                                       QStringLiteral("[config]\npath=") + scratch.installDir() + u'\n'));
    QVERIFY(pelloratest::escribirTexto(scratch.installDir() + QStringLiteral("/datoslocales/prog/prog.ini"),
                                       lista));
}

// The name may carry a folder part such as "sub/" or "../"; escribirTexto makes the folder, so the
// file really exists where a prefix of that kind would point.
void writeVersion(const testsupport::ScratchFolders &scratch, const QString &name, const QString &text)
{
    QVERIFY(pelloratest::escribirTexto(scratch.dataRoot() + QStringLiteral("/xel/") + name, text));
}

} // namespace

// Each test that needs files makes its own scratch folders and writes the INIs before LeerAjustes,
// which must run before the program count is read or a program is located.
class TestPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each test function and each data row, so the check for no messages
    // speaks of the current row alone.
    void init() { m_messages.clear(); }
    void readsItsSettings();
    void withoutPanelIniEverythingPointsNowhere();
    void numeroProgramas_data();
    void numeroProgramas();
    void locatesTheNewestVersion_data();
    void locatesTheNewestVersion();
    void triesOnlyTheVersionsOfTheRange();

private:
    // Lets the tests require that absent or malformed settings are handled silently, by values
    // such as "ERROR", 0 or an empty path, and not by a message.
    common::ScopedMessageRecorder m_messages;
};

void TestPanel::readsItsSettings()
{
    testsupport::ScratchFolders scratch;
    writePanel(scratch, QStringLiteral("[General]\nurl=datoslocales/prog/inicio.html\nprogramas=3\n"));
    pellora::Panel panel;
    panel.LeerAjustes();
    QCOMPARE(panel.programa.KeyPrograma, QStringLiteral("pellora.ini"));
    QCOMPARE(panel.programa.LocalPath, scratch.installDir());
    // From here on the settings object points at the program list, not at the panel's own INI, and
    // the address and the count are read from that list.
    QCOMPARE(panel.variables.FicheroINI,
             scratch.installDir() + QStringLiteral("/datoslocales/prog/prog.ini"));
    QCOMPARE(panel.direccionInicio, QStringLiteral("datoslocales/prog/inicio.html"));
    // Neither INI written above names an image extension, so this value has to come without a
    // setting.
    QCOMPARE(panel.extensionImagenes, QStringLiteral("jpg"));
    // The count is not filled by the settings check above; it takes this second call, which relies
    // on the list located by LeerAjustes.
    panel.LeerNumeroProgramas();
    QCOMPARE(panel.numeroProgramas, 3);
    QVERIFY(m_messages.records().isEmpty());
}

// No panel INI: the folder and the address are "ERROR", no button shows, and
// no program list is read from below the current folder.
void TestPanel::withoutPanelIniEverythingPointsNowhere()
{
    testsupport::ScratchFolders scratch;
    const QString current = QDir::currentPath();
    // "ERROR" used as a folder would be a relative path. Making the scratch root the current
    // folder turns the list written next into one that such a path would reach.
    QVERIFY(QDir::setCurrent(scratch.root()));
    // A decoy: had it been read, the address would be "x", the count 2 and section op0 would lead
    // to P1.ini.
    QVERIFY(pelloratest::escribirTexto(
        scratch.root() + QStringLiteral("/ERROR/datoslocales/prog/prog.ini"),
        QStringLiteral("[General]\nurl=x\nprogramas=2\n[op0]\ndesde=1\nhasta=1\nsufijoini=P\n")));
    // Gives the decoy's op0 a version to find, so an empty path below cannot be due to a version
    // INI that is simply absent.
    writeVersion(scratch, QStringLiteral("P1.ini"), QStringLiteral("[config]\npath=/x\nejecutable=p\n"));
    pellora::Panel panel;
    panel.LeerAjustes();
    panel.LeerNumeroProgramas();
    pellora::MantenimientoProgramas programas(panel);
    const QString ruta = programas.RutaEjecutablePrograma(0);
    // Done before the comparisons, because a failing QCOMPARE returns at once and would leave the
    // process in the scratch folder for the tests that follow.
    QDir::setCurrent(current);
    QCOMPARE(panel.programa.LocalPath, QStringLiteral("ERROR"));
    QCOMPARE(panel.direccionInicio, QStringLiteral("ERROR"));
    QCOMPARE(panel.numeroProgramas, 0);
    QCOMPARE(ruta, QString());
    QVERIFY(m_messages.records().isEmpty());
}

void TestPanel::numeroProgramas_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("numero");
    // The plain literals fit a QString column because Qt Test converts a const char * to QString
    // when it is streamed into a row.
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("2") << "2" << 2;
    QTest::newRow("4, the last button") << "4" << 4;
    QTest::newRow("blanks around") << " 3 " << 3;
    // "ERROR" is the text a missing setting reads as, so it must count as no programs and not as a
    // fault.
    QTest::newRow("missing") << "ERROR" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("not a number") << "x" << 0;
    QTest::newRow("a fraction") << "2.5" << 0;
    QTest::newRow("negative") << "-1" << 0;
    // A number above 4 gives 0 and is not cut down to 4, so a wrong setting shows no buttons at
    // all.
    QTest::newRow("more than the buttons") << "5" << 0;
    // Far above 2147483647, the largest 32-bit int; the conversion has to fail and not wrap to
    // some small number that would pass.
    QTest::newRow("too large for any width") << "99999999999" << 0;
}

void TestPanel::numeroProgramas()
{
    QFETCH(QString, texto);
    QFETCH(int, numero);
    QCOMPARE(pellora::Panel::numeroProgramasDe(texto), numero);
}

// One section [op1] and the version INIs present; "@" in the expected path
// stands for the scratch installation folder, "" for not installed.
void TestPanel::locatesTheNewestVersion_data()
{
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QStringList>("versiones"); // version INIs present, each with path and ejecutable
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QString>("fichero"); // the INI found, "" when none

    // Shared by the rows that vary only the files present; both ends belong to the range, so 2008,
    // 2009, 2010 and 2011 are tried.
    const QString rango = QStringLiteral("desde=2008\nhasta=2011\nsufijoini=Halvex\n");
    // 2011 and 2010 are absent, so the walk down from hasta stops at 2009 and 2008 is not reached.
    QTest::newRow("the highest installed in the range wins")
        << rango << QStringList { "Halvex2008.ini", "Halvex2009.ini" } << "@/halvex2009"
        << "Halvex2009.ini";
    QTest::newRow("a version above the range does not count")
        << rango << QStringList { "Halvex2008.ini", "Halvex2012.ini" } << "@/halvex2008"
        << "Halvex2008.ini";
    QTest::newRow("none in the range") << rango << QStringList { "Halvex2007.ini" } << ""
                                       << "";
    QTest::newRow("desde equal to hasta") << QStringLiteral("desde=2009\nhasta=2009\nsufijoini=Halvex\n")
                                          << QStringList { "Halvex2009.ini" } << "@/halvex2009"
                                          << "Halvex2009.ini";
    // The file lies between the two numbers, so the row shows that reversed limits are not
    // swapped.
    QTest::newRow("hasta below desde") << QStringLiteral("desde=2011\nhasta=2008\nsufijoini=Halvex\n")
                                       << QStringList { "Halvex2009.ini" } << ""
                                       << "";
    // The "!noexe" mark is for the test alone, which strips it and leaves the key out. The INI
    // still counts as installed, and the missing name turns into the last part of the path.
    QTest::newRow("a version INI without ejecutable")
        << rango << QStringList { "Halvex2010.ini!noexe" } << "@/ERROR"
        << "Halvex2010.ini";
    QTest::newRow("desde missing") << QStringLiteral("hasta=2011\nsufijoini=Halvex\n")
                                   << QStringList { "Halvex2009.ini" } << ""
                                   << "";
    QTest::newRow("hasta not a whole number")
        << QStringLiteral("desde=2008\nhasta=2011.5\nsufijoini=Halvex\n") << QStringList { "Halvex2009.ini" }
        << ""
        << "";
    // 40000 is over 32767. The 2009 file is present, so cutting the limit down to the largest
    // 16-bit value would find it; the whole section must be refused instead.
    QTest::newRow("hasta beyond 16 bits") << QStringLiteral("desde=2008\nhasta=40000\nsufijoini=Halvex\n")
                                          << QStringList { "Halvex2009.ini" } << ""
                                          << "";
    // A null string, not an empty one, tells the test to leave out the [op1] heading too.
    QTest::newRow("no section") << QString() << QStringList { "Halvex2009.ini" } << ""
                                << "";
    // The file is really written one folder up, so the empty result comes from refusing the prefix
    // and not from a failed search.
    QTest::newRow("a prefix with a folder") << QStringLiteral("desde=2008\nhasta=2011\nsufijoini=../Halvex\n")
                                            << QStringList { "../Halvex2009.ini" } << ""
                                            << "";
    QTest::newRow("a prefix with a slash") << QStringLiteral("desde=2008\nhasta=2011\nsufijoini=sub/Halvex\n")
                                           << QStringList { "sub/Halvex2009.ini" } << ""
                                           << "";
    QTest::newRow("a prefix with a backslash")
        << QStringLiteral("desde=2008\nhasta=2011\nsufijoini=sub\\Halvex\n")
        << QStringList { "Halvex2009.ini" } << ""
        << "";
    // A name pattern "*2009.ini" would match the file present; the prefix must not be used as one.
    QTest::newRow("a wildcard prefix")
        << QStringLiteral("desde=2008\nhasta=2011\nsufijoini=*\n") << QStringList { "Halvex2009.ini" } << ""
        << "";
    // "2009.ini" is exactly what an empty prefix would build for that year, so only a check of the
    // prefix keeps it from being found.
    QTest::newRow("an empty prefix") << QStringLiteral("desde=2008\nhasta=2011\nsufijoini=\n")
                                     << QStringList { "2009.ini" } << ""
                                     << "";
}

void TestPanel::locatesTheNewestVersion()
{
    QFETCH(QString, seccion);
    QFETCH(QStringList, versiones);
    QFETCH(QString, esperado);
    QFETCH(QString, fichero);
    testsupport::ScratchFolders scratch;
    // An op0 with no installed version always comes first, so asking for program 1 also shows that
    // the index picks the section and not the first one in the list.
    writePanel(scratch,
               QStringLiteral("[General]\nprogramas=2\n[op0]\ndesde=1\nhasta=9\nsufijoini=Otro\n")
                   + (seccion.isNull() ? QString() : QStringLiteral("[op1]\n") + seccion));
    for (QString version : versiones) {
        const bool sinEjecutable = version.endsWith(QStringLiteral("!noexe"));
        version.remove(QStringLiteral("!noexe"));
        // Takes the bare name without folder or extension: "../Halvex2009.ini" gives "Halvex2009",
        // and its lower-case form becomes the ejecutable, which ties the expected path to one
        // particular INI.
        const QString numero = version.mid(version.lastIndexOf(u'/') + 1).remove(QStringLiteral(".ini"));
        writeVersion(scratch, version,
                     QStringLiteral("[config]\npath=") + scratch.installDir()
                         + (sinEjecutable ? QStringLiteral("\n")
                                          : QStringLiteral("\nejecutable=") + numero.toLower() + u'\n'));
    }
    pellora::Panel panel;
    panel.LeerAjustes();
    pellora::MantenimientoProgramas programas(panel);
    // The data rows are made before this scratch folder exists, so its path can only be filled in
    // here.
    esperado.replace(u'@', scratch.installDir());
    QCOMPARE(programas.RutaEjecutablePrograma(1), esperado);
    QCOMPARE(programas.FicheroVersionInstalada(1),
             fichero.isEmpty() ? QString() : scratch.dataRoot() + QStringLiteral("/xel/") + fichero);
    // Being installed depends on an INI having been found, not on its contents: the row without
    // ejecutable counts as installed.
    QCOMPARE(programas.Ubicacion(1).instalado(), !fichero.isEmpty());
    // The settings object stays on the program list.
    QCOMPARE(panel.variables.FicheroINI, panel.ficheroLista());
    QVERIFY(m_messages.records().isEmpty());
}

// The range is walked from hasta down and stops at the first file found:
// a folder of that name counts, as any existing name does.
void TestPanel::triesOnlyTheVersionsOfTheRange()
{
    testsupport::ScratchFolders scratch;
    // The widest 16-bit range, with its one file at the very bottom: 65536 names are tried before
    // it is found, so a walk that left out the last value would return nothing.
    writePanel(scratch,
               QStringLiteral("[op0]\ndesde=-32768\nhasta=32767\nsufijoini=Todo\n"
                              "[op1]\ndesde=5\nhasta=5\nsufijoini=Uno\n"));
    writeVersion(scratch, QStringLiteral("Todo-32768.ini"),
                 QStringLiteral("[config]\npath=/bajo\nejecutable=todo\n"));
    // A folder has no settings to read, so both the path and the program name come out as "ERROR",
    // which gives "ERROR/ERROR" below.
    QVERIFY(QDir().mkpath(scratch.dataRoot() + QStringLiteral("/xel/Uno5.ini")));
    // One below the range 5 to 5 and perfectly readable; if the walk went on after the folder, the
    // result would be "/x/uno".
    writeVersion(scratch, QStringLiteral("Uno4.ini"), QStringLiteral("[config]\npath=/x\nejecutable=uno\n"));
    pellora::Panel panel;
    panel.LeerAjustes();
    pellora::MantenimientoProgramas programas(panel);
    QCOMPARE(programas.RutaEjecutablePrograma(0), QStringLiteral("/bajo/todo"));
    QCOMPARE(programas.RutaEjecutablePrograma(1), QStringLiteral("ERROR/ERROR"));
}

VENNICK_TEST_MAIN(TestPanel)
#include "tst_panel.moc"
