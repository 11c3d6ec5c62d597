// A Qt warning that an object was used from another thread fails the test
// that caused it.
#include "common/tests/support/testenvironment.h"

#include <QProcess>
#include <QThread>
#include <QTimer>

#include <memory>

// Checks the thread-warning watch at three levels: the recognition of message texts, a real misuse
// inside this process, and whole runs of a helper executable judged by exit code and output.
class TestAvisosHilos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reconoceAvisos_data()
    {
        // The texts follow Qt's own wording, including one with a line break and object addresses.
        // The last two rows guard the other side: an unrelated Qt warning and an empty message
        // must not count.
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<bool>("deHilos");
        QTest::newRow("basic timer")
            << "QBasicTimer::stop: Failed. Possibly trying to stop from a different thread" << true;
        QTest::newRow("kill") << "QObject::killTimer: Timers cannot be stopped from another thread" << true;
        QTest::newRow("start") << "QObject::startTimer: Timers cannot be started from another thread" << true;
        QTest::newRow("children")
            << "QObject: Cannot create children for a parent that is in a different thread.\n"
               "(Parent is QTextDocument(0x1), parent's thread is QThread(0x2), current "
               "thread is QThread(0x3)"
            << true;
        QTest::newRow("notifier")
            << "QSocketNotifier: Socket notifiers cannot be enabled or disabled from another "
               "thread"
            << true;
        QTest::newRow("pixmap") << "QPixmap: It is not safe to use pixmaps outside the GUI thread" << true;
        QTest::newRow("ajeno") << "QFont::setPointSizeF: Point size <= 0 (0.000000), must be greater than 0"
                               << false;
        QTest::newRow("vacío") << QString() << false;
    }
    void reconoceAvisos()
    {
        QFETCH(QString, mensaje);
        QFETCH(bool, deHilos);
        QCOMPARE(testsupport::esAvisoDeHilos(mensaje), deHilos);
    }

    // In this process: the failure is expected, so the run stays green.
    void temporizadorParadoDesdeOtroHiloFalla()
    {
        QTimer temporizador;
        // An hour is far longer than the test, so the timer is still running when the other thread
        // tries to stop it and does not fire by itself.
        temporizador.start(3600 * 1000);
        std::unique_ptr<QThread> hilo(QThread::create([&] { temporizador.stop(); }));
        hilo->start();
        // The wait keeps `temporizador`, captured by reference, alive while the thread uses it,
        // and a QThread must not be deleted while running.
        hilo->wait();
        // The warning reaches this thread with its events; without the
        // failure, the expectation left open fails the test.
        QEXPECT_FAIL("", "a timer stopped from another thread fails the test", Continue);
        QCoreApplication::processEvents();
    }

    // Without the expectation, each misuse fails its run; a plain warning does not.
    void procesoHijo_data()
    {
        // `funcion` is the helper's test function to run, `falla` whether that run must fail, and
        // `aviso` a piece of text its output must contain. The "tardío" row covers a warning
        // outside every test, which must still fail the run.
        QTest::addColumn<QString>("funcion");
        QTest::addColumn<bool>("falla");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("parar") << "pararTemporizador" << true
                               << "Timers cannot be stopped from another thread";
        QTest::newRow("arrancar") << "arrancarTemporizador" << true
                                  << "Timers cannot be started from another thread";
        QTest::newRow("hijo") << "hijoDeOtroHilo" << true << "Cannot create children for a parent";
        QTest::newRow("tardío") << "avisoTardio" << true << "aviso de hilos fuera de toda prueba";
        QTest::newRow("corriente") << "avisoCorriente" << false << "nada tiene que ver con hilos";
    }
    void procesoHijo()
    {
        QFETCH(QString, funcion);
        QFETCH(bool, falla);
        QFETCH(QString, aviso);
        QProcess hijo;
        // Test results and warnings may go to different streams; merged, both are found by the
        // single readAll() below.
        hijo.setProcessChannelMode(QProcess::MergedChannels);
        // QtTest runs just the functions named on its command line, so each row sees the outcome
        // of one misuse.
        hijo.start(QStringLiteral(VENNICK_AVISOSHILOS_HIJO), { funcion });
        // Also false when the helper cannot be started, so a wrong path fails here and not in the
        // checks below.
        QVERIFY(hijo.waitForFinished(60000));
        const QString salida = QString::fromLocal8Bit(hijo.readAll());
        // Checked before the exit code, which means something only after a normal exit; otherwise
        // a crash could pass for the expected failure.
        QCOMPARE(hijo.exitStatus(), QProcess::NormalExit);
        // QtTest returns the number of failures, so any non-zero code counts as failing, not just
        // 1.
        QVERIFY2((hijo.exitCode() != 0) == falla, qPrintable(salida));
        QVERIFY2(salida.contains(aviso), qPrintable(salida));
        // A non-zero code could have other causes; the "FAIL!" line shows that a failure was
        // really reported.
        if (falla)
            QVERIFY2(salida.contains(QLatin1String("FAIL!")), qPrintable(salida));
    }
};

// This main starts the watch for thread warnings after QTest::qInit(). Under a plain QTEST_MAIN
// the stopped timer would cause no failure, and the open expectation would fail its test.
VENNICK_TEST_MAIN(TestAvisosHilos)
#include "tst_avisoshilos.moc"
