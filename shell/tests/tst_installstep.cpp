// The per-user installation step: what it writes and what it never overwrites.
#include "common/inifile.h"
#include "common/tests/support/testenvironment.h"
#include "shell/installstep.h"

#include <QtTest>

class TestInstallStep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesEachProgramsIni();
    void keepsWhatTheUserHas();
};

void TestInstallStep::writesEachProgramsIni()
{
    testsupport::ScratchFolders scratch;
    shell::InstallStep step(scratch.installDir(), scratch.dataRoot());
    QVERIFY2(step.run(), qPrintable(step.errors().join(QLatin1Char('\n'))));
    QCOMPARE(step.written().size(), 3);

    const QStringList names { QStringLiteral("Halvex2011.ini"), QStringLiteral("Merovane2010.ini"),
                              QStringLiteral("Quintara2009.ini") };
    for (const QString &name : names) {
        common::IniFile ini(scratch.dataRoot() + QStringLiteral("/xel/") + name);
        QCOMPARE(ini.value(QStringLiteral("config"), QStringLiteral("path")), scratch.installDir());
        QVERIFY2(!ini.value(QStringLiteral("config"), QStringLiteral("NombreAplicacion")).isEmpty(),
                 qPrintable(name));
    }
    common::IniFile quintara(scratch.dataRoot() + QStringLiteral("/xel/Quintara2009.ini"));
    QCOMPARE(quintara.value(QStringLiteral("config"), QStringLiteral("NombreAplicacion")),
             QStringLiteral("Quintara 2009"));
}

void TestInstallStep::keepsWhatTheUserHas()
{
    testsupport::ScratchFolders scratch;
    const QString path = scratch.dataRoot() + QStringLiteral("/xel/Halvex2011.ini");
    common::IniFile ini(path);
    QVERIFY(ini.setValue(QStringLiteral("CONFIG"), QStringLiteral("Path"), QStringLiteral("/opt/otra")));
    QVERIFY(ini.setValue(QStringLiteral("config"), QStringLiteral("ultimaconexion"),
                         QStringLiteral("mia.locon")));

    shell::InstallStep step(scratch.installDir(), scratch.dataRoot());
    QVERIFY(step.run());
    QCOMPARE(ini.value(QStringLiteral("config"), QStringLiteral("path")), QStringLiteral("/opt/otra"));
    QCOMPARE(ini.value(QStringLiteral("config"), QStringLiteral("ultimaconexion")),
             QStringLiteral("mia.locon"));
    QVERIFY(!ini.value(QStringLiteral("config"), QStringLiteral("NombreAplicacion")).isEmpty());

    // A second run finds everything in place and writes nothing.
    QVERIFY(step.run());
    QVERIFY(step.written().isEmpty());
}

VENNICK_TEST_MAIN(TestInstallStep)
#include "tst_installstep.moc"
