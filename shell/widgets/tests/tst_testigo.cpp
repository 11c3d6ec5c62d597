// The marker window and the splash process: the hidden marker with its
// caption registered while it is loaded, the splash started from the
// installation and ended again (by its title or by unloading the marker),
// and a missing or unusable splash program that is simply ignored; a program
// ended by a signal takes its splash with it.
#include "common/programcontext.h"
#include "common/singleinstance.h"
#include "common/tests/support/widgetsmain.h"
#include "shell/widgets/testigo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <signal.h>

using shell::Testigo;

namespace {

constexpr int kEsperaMs = 15000;

// The program context of a test, installed while it lives.
class Contexto
{
public:
    explicit Contexto(const QString &localPath)
    {
        m_contexto.programa().LocalPath = localPath;
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
    }
    ~Contexto() { common::ProgramContext::setCurrent(m_previo); }
    common::ProgramContext &contexto() { return m_contexto; }

private:
    common::ProgramContext m_contexto { common::ProgramId::Halvex };
    common::ProgramContext *m_previo = nullptr;
};

QString instalacionConstruida()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
}

bool procesoExiste(qint64 pid)
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Runs, not yet reaped: its /proc entry exists and is no zombie.
bool procesoVivo(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray linea = stat.readAll();
    const qsizetype fin = linea.lastIndexOf(')');
    return fin > 0 && linea.mid(fin + 2, 1) != "Z";
}

} // namespace

class TestTestigo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void markerWindowIsHiddenAndFoundWhileLoaded();
    void splashStartsAndEnds_data();
    void splashStartsAndEnds();
    void splashEndsWithAProgramEndedBySignal_data();
    void splashEndsWithAProgramEndedBySignal();
    void unusableSplashIsIgnored_data();
    void unusableSplashIsIgnored();
};

void TestTestigo::markerWindowIsHiddenAndFoundWhileLoaded()
{
    testsupport::ScratchFolders carpetas;
    Contexto entorno(carpetas.installDir());
    common::SingleInstance canal(QStringLiteral("halvex"), carpetas.dataRoot());
    entorno.contexto().singleInstance = &canal;
    const QString marcador = QStringLiteral("Halvex Plan 2011 Vennick Kelvane-Testigo");

    Testigo testigo;
    testigo.setWindowTitle(marcador);
    testigo.label1()->setText(QStringLiteral("Cargando Programa"));
    QVERIFY(!testigo.isVisible());
    QVERIFY(testigo.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(testigo.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QCOMPARE(testigo.size(), QSize(521, 214));
    QCOMPARE(testigo.findChild<QLabel *>(QStringLiteral("Label1")), testigo.label1());
    QCOMPARE(testigo.InstanceToWnd(QCoreApplication::applicationPid()), qint64(0));

    QVERIFY2(canal.titles().contains(marcador), qPrintable(canal.titles().join(u'|')));
    testigo.close();
    QVERIFY2(!canal.titles().contains(marcador), "the marker title stays registered after unloading");
    entorno.contexto().singleInstance = nullptr;
}

void TestTestigo::splashStartsAndEnds_data()
{
    QTest::addColumn<int>("como");
    QTest::addColumn<bool>("arrancado");

    QTest::newRow("CerrarProceso with the splash title") << 0 << true;
    QTest::newRow("unloading the marker window") << 1 << true;
    QTest::newRow("before an error message") << 2 << true;
    // A quick start-up is over before the splash process has told that it
    // started.
    QTest::newRow("CerrarProceso right after the start") << 0 << false;
}

// However it is ended, the splash has gone by the time the call returns: the
// start-up shows the main window right after, and a message must not be
// covered.
void TestTestigo::splashStartsAndEnds()
{
    QFETCH(int, como);
    QFETCH(bool, arrancado);

    Contexto entorno(instalacionConstruida());
    const QString programa = Testigo::ficheroSplash(instalacionConstruida());
    QVERIFY2(QFileInfo(programa).isExecutable(), qPrintable(programa + QStringLiteral(" is not built")));

    Testigo testigo;
    QSignalSpy iniciado(&testigo, &Testigo::splashIniciado);
    QSignalSpy terminado(&testigo, &Testigo::splashTerminado);
    testigo.VerTestigoAsincrono();
    QVERIFY(testigo.splashEnMarcha());
    const qint64 pid = testigo.pidSplash();
    if (arrancado) {
        QVERIFY(iniciado.count() == 1 || iniciado.wait(kEsperaMs));
        QVERIFY2(procesoExiste(pid), qPrintable(QStringLiteral("pid %1").arg(pid)));
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath(),
                 QFileInfo(programa).canonicalFilePath());

        // A second start while it runs starts nothing; another title ends nothing.
        testigo.VerTestigoAsincrono();
        testigo.CerrarProceso(QStringLiteral("Halvex Plan 2011 - Vennick Kelvane"));
        QCOMPARE(testigo.pidSplash(), pid);
        QCOMPARE(iniciado.count(), 1);
        QCOMPARE(terminado.count(), 0);
    }

    if (como == 0)
        testigo.CerrarProceso(QStringLiteral("Dravo Splash"));
    else if (como == 1)
        testigo.close();
    else
        testigo.terminarSplash();
    QCOMPARE(terminado.count(), 1);
    QVERIFY(!testigo.splashEnMarcha());
    QCOMPARE(testigo.pidSplash(), qint64(0));
    QVERIFY2(!procesoExiste(pid), qPrintable(QStringLiteral("pid %1 still exists").arg(pid)));

    // Nothing left to close: no effect.
    testigo.CerrarProceso(QStringLiteral("Dravo Splash"));
    QCOMPARE(terminado.count(), 1);
}

void TestTestigo::splashEndsWithAProgramEndedBySignal_data()
{
    QTest::addColumn<int>("senal");

    QTest::newRow("loading, SIGTERM") << int(SIGTERM);
    QTest::newRow("loading, SIGKILL") << int(SIGKILL);
}

// The program never gets to end its splash: the splash must not stay up for
// its own time limit.
void TestTestigo::splashEndsWithAProgramEndedBySignal()
{
    QFETCH(int, senal);

    QProcess programa;
    programa.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    programa.start(QStringLiteral(VENNICK_PROBE_PATH), { instalacionConstruida() });
    QVERIFY(programa.waitForStarted(kEsperaMs));
    QByteArray salida;
    while (!salida.contains('\n') && programa.waitForReadyRead(kEsperaMs))
        salida += programa.readAllStandardOutput();
    const qint64 pid = salida.trimmed().toLongLong();
    QVERIFY2(procesoVivo(pid), salida.constData());

    QVERIFY(::kill(pid_t(programa.processId()), senal) == 0);
    QVERIFY(programa.waitForFinished(kEsperaMs));
    QCOMPARE(programa.exitStatus(), QProcess::CrashExit);
    // Well within the splash's own limit of a minute.
    QTRY_VERIFY2_WITH_TIMEOUT(!procesoVivo(pid), qPrintable(QStringLiteral("pid %1 still runs").arg(pid)),
                              kEsperaMs);
}

void TestTestigo::unusableSplashIsIgnored_data()
{
    QTest::addColumn<QString>("forma");

    QTest::newRow("no splash program") << QString();
    QTest::newRow("a file that is not executable") << QStringLiteral("fichero");
    QTest::newRow("a folder named splash") << QStringLiteral("carpeta");
}

void TestTestigo::unusableSplashIsIgnored()
{
    QFETCH(QString, forma);

    testsupport::ScratchFolders carpetas;
    Contexto entorno(carpetas.installDir());
    const QString ruta = carpetas.installDir() + QStringLiteral("/datoslocales/extras/splash");
    QVERIFY(QDir().mkpath(QFileInfo(ruta).absolutePath()));
    if (forma == u"fichero") {
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    } else if (forma == u"carpeta") {
        QVERIFY(QDir().mkpath(ruta));
    }

    Testigo testigo;
    QSignalSpy iniciado(&testigo, &Testigo::splashIniciado);
    testigo.VerTestigoAsincrono();
    QVERIFY2(!testigo.splashEnMarcha(), qPrintable(forma));
    QCOMPARE(testigo.pidSplash(), qint64(0));
    testigo.CerrarProceso(QStringLiteral("Dravo Splash"));
    testigo.close();
    QCOMPARE(iniciado.count(), 0);
}

VENNICK_TEST_WIDGETS_MAIN(TestTestigo)
#include "tst_testigo.moc"
