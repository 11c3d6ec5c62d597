// Leaving never waits for the try of a server marked away: a program that
// returns from main while the try waits on a server that never answers ends
// at once, on both server engines.
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

class TestSalidaSondeo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void salidaSinEsperarAlSondeo_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("MariaDB") << QStringLiteral("QMYSQL");
        QTest::newRow("PostgreSQL") << QStringLiteral("QPSQL");
    }
    void salidaSinEsperarAlSondeo()
    {
        QFETCH(QString, driver);
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(VENNICK_SALIDA_SONDEO), { driver });
        QVERIFY(p.waitForStarted());
        QByteArray salida;
        while (!salida.contains("sondeando") && p.waitForReadyRead(15000))
            salida += p.readAllStandardOutput();
        QVERIFY2(salida.contains("sondeando"), salida.constData());
        QElapsedTimer reloj;
        reloj.start();
        const bool terminado = p.waitForFinished(20000);
        const qint64 ms = reloj.elapsed();
        if (!terminado)
            p.kill();
        QVERIFY2(terminado, "the program did not end");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // The try's connect time-out is 3 s: an exit that waited for it
        // would take that long.
        QVERIFY2(ms < 1500, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    }
};

QTEST_GUILESS_MAIN(TestSalidaSondeo)
#include "tst_salidasondeo.moc"
