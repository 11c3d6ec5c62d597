// The halvex program as a user starts it: after the installation step it
// comes up on its desktop database, copied from the installation into the
// data folder, its splash gone before its main window shows, and a second
// start ends at once, leaving the first running.
#include "common/singleinstance.h"
#include "common/tests/support/testenvironment.h"
#include "shell/arranque.h"
#include "shell/installstep.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

namespace {

QString programa()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/programs/halvex/halvex");
}

QString instalacion()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
}

void prepararProceso(QProcess &p)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProgram(programa());
    p.setProcessChannelMode(QProcess::ForwardedChannels);
}

} // namespace

class TstHalvex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arrancaYRechazaUnaSegundaCopia();
};

void TstHalvex::arrancaYRechazaUnaSegundaCopia()
{
    testsupport::ScratchFolders carpetas;
    QVERIFY2(QFileInfo(programa()).isExecutable(), qPrintable(programa()));
    shell::InstallStep paso(instalacion(), carpetas.dataRoot());
    QVERIFY2(paso.run(), qPrintable(paso.errors().join(u'\n')));

    QProcess primera;
    prepararProceso(primera);
    // The start-up's steps, the splash watcher's end among them, in order.
    QProcessEnvironment env = primera.processEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vennick.shell.startup.timing.debug=true"));
    primera.setProcessEnvironment(env);
    primera.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    primera.start();
    QVERIFY(primera.waitForStarted());
    const QString titulo = shell::valoresPrograma(common::ProgramId::Halvex).tituloPrincipal;
    QTRY_VERIFY_WITH_TIMEOUT(
        common::findRegisteredWindow(titulo, common::ShowRequest::None, carpetas.dataRoot(), 500), 30000);
    QByteArray pasos;
    QTRY_VERIFY_WITH_TIMEOUT((pasos += primera.readAllStandardError()).contains("main window shown"), 10000);
    const qsizetype splashAcabado = pasos.indexOf("startup timing: splash ended");
    QVERIFY2(splashAcabado >= 0 && splashAcabado < pasos.indexOf("main window shown"), pasos.constData());
    QVERIFY(QFileInfo(carpetas.dataRoot() + QStringLiteral("/Halvex 2011/datos/halvex")).isFile());
    QVERIFY(QFileInfo(carpetas.dataRoot() + QStringLiteral("/Halvex 2011/datoslocales/v2008.xel")).isFile());

    QProcess segunda;
    prepararProceso(segunda);
    segunda.start();
    QVERIFY(segunda.waitForFinished(20000));
    QCOMPARE(segunda.exitStatus(), QProcess::NormalExit);
    QCOMPARE(segunda.exitCode(), 0);
    QCOMPARE(primera.state(), QProcess::Running);

    primera.terminate();
    if (!primera.waitForFinished(10000)) {
        primera.kill();
        primera.waitForFinished(5000);
    }
}

VENNICK_TEST_MAIN(TstHalvex)
#include "tst_halvex.moc"
