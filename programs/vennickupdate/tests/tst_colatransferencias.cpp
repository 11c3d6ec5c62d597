// The updater's transfer queue: what it keeps and skips, its runs against
// the FTPS test server (every entry once, entries added meanwhile, a failed
// transfer and an error, the state after a run), and the progress window's
// texts read from its state.
#include "common/elapsedclock.h"
#include "common/messagerecorder.h"
#include "common/numberlocale.h"
#include "common/tests/support/testenvironment.h"
#include "programs/vennickupdate/cconnection.h"
#include "programs/vennickupdate/cremotefile.h"
#include "programs/vennickupdate/mdlmodule.h"
#include "programs/vennickupdate/progreso.h"
#include "programs/vennickupdate/tests/support/servidorftp.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>
#include <memory>

using testsupport::OpcionesFtp;
using testsupport::ServidorFtpPrueba;
using vennickupdate::Bajada;
using vennickupdate::cConnection;
using vennickupdate::cRemoteFile;
using vennickupdate::mdlModule;
using vennickupdate::Subida;
namespace pruebatls = testsupport::pruebatls;

namespace {

// The server is started with this password and the connections of the run tests log in with it, so
// both sides have to use the same constant.
const QString kClave = QStringLiteral("Clave-de-la-cola-9120");

// The view's side of a run: what it was asked and when.
struct Anfitrion : vennickupdate::AnfitrionCola
{
    // Only a reference to the queue is kept, so the queue has to outlive its Anfitrion. The tests
    // declare the queue first for that reason.
    explicit Anfitrion(mdlModule &c)
        : cola(c)
    { }
    void UpdateStatus() override
    {
        // The call is noted before the hook runs, so the order in llamadas stays right whatever
        // the hook does to the queue.
        llamadas << QStringLiteral("estado");
        if (alEstado)
            alEstado();
    }
    void FillRemoteListView() override { llamadas << QStringLiteral("listado"); }
    void UpdateProgress() override
    {
        llamadas << QStringLiteral("progreso");
        // The values are copied during the call because the queue goes on changing: after a run
        // TotalBytes is 0, while the last update still saw 1. The order is jobs, total bytes,
        // bytes done, size of the current file, bytes of the current file.
        ultimo
            = { cola.JobCount(), cola.TotalBytes, cola.BytesDone(), cola.CurrentSize, cola.CurrentBytes() };
    }
    void QueueDone() override
    {
        llamadas << QStringLiteral("fin");
        // Busy is noted here because it is already false once Start returns. This is how a test
        // can see that QueueDone comes before the queue is released.
        ocupadaAlFinal = cola.Busy;
    }

    mdlModule &cola;
    QStringList llamadas;
    std::function<void()> alEstado;
    QList<qint64> ultimo;
    bool ocupadaAlFinal = false;
};

} // namespace

// The queue is tested alone for what it keeps, then in runs against one FTPS server shared by the
// whole class, and last through calcularProgreso and its text functions, which need no server.
// Each test makes its own queue, but the server's folder and m_local are shared, so files left by
// one test are still there for the next; file names have to be chosen with that in mind.
class TstColaTransferencias : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::ScratchFolders> m_scratch;
    QString m_autoridad;
    QString m_casa;
    QString m_local;
    std::unique_ptr<ServidorFtpPrueba> m_servidor;

private Q_SLOTS:
    void initTestCase()
    {
        m_scratch = std::make_unique<testsupport::ScratchFolders>();
        m_autoridad = m_scratch->root() + QStringLiteral("/autoridad.pem");
        QVERIFY(pruebatls::escribirAutoridad(m_autoridad));
        m_casa = m_scratch->root() + QStringLiteral("/ftp");
        // The final slash matters: the tests build paths by adding the file name directly to
        // m_local.
        m_local = m_scratch->root() + QStringLiteral("/local/");
        QVERIFY(QDir().mkpath(m_casa));
        QVERIFY(QDir().mkpath(m_local));
        OpcionesFtp opciones;
        opciones.contrasena = kClave;
        m_servidor = ServidorFtpPrueba::enMarcha(m_casa, opciones);
        // enMarcha returns an object even when the server did not start, so the port is what
        // tells.
        QVERIFY(m_servidor->puerto() != 0);
    }

    void cleanupTestCase()
    {
        // The server goes first, as its home folder lies inside the scratch folder that the next
        // line removes.
        m_servidor.reset();
        m_scratch.reset();
    }

    // What AddToQueue keeps and NextPending answers, without a run.
    void cola_data()
    {
        QTest::addColumn<QStringList>("entradas"); // "direction|name|folder|size"
        QTest::addColumn<QStringList>("nombres");
        QTest::addColumn<qint64>("total");
        QTest::newRow("empty") << QStringList {} << QStringList {} << qint64(0);
        // The name alone decides what counts as a repeat. The second a.bin is dropped although its
        // direction and folder differ, and its 70 bytes are not added: 100 + 5 = 105.
        QTest::newRow("the same name twice, in the other direction and folder: once")
            << QStringList { "2|a.bin|/x/|100", "1|a.bin|/y/|70", "2|b.bin|/x/|5" }
            << QStringList { "a.bin", "b.bin" } << qint64(105);
        QTest::newRow("names that differ only in case are two entries")
            << QStringList { "2|Setup.ini|/x/|10", "2|setup.ini|/x/|20" }
            << QStringList { "Setup.ini", "setup.ini" } << qint64(30);
        // The sum, 9000000000, is above the 4294967295 that 32 unsigned bits can hold, so a
        // narrower total or size would show here.
        QTest::newRow("sizes beyond 32 bits")
            << QStringList { "2|grande|/x/|5000000000", "2|otro|/x/|4000000000" }
            << QStringList { "grande", "otro" } << qint64(9000000000);
    }
    void cola()
    {
        QFETCH(QStringList, entradas);
        QFETCH(QStringList, nombres);
        QFETCH(qint64, total);
        mdlModule c;
        // -1 is the answer for nothing pending. It cannot be mistaken for an entry, as indexes
        // start at 1.
        QCOMPARE(c.NextPending(), -1);
        // Each text is split into the four arguments of AddToQueue: "2|b.bin|/x/|5" becomes
        // direction 2, name b.bin, folder /x/ and size 5.
        for (const QString &e : std::as_const(entradas)) {
            const QStringList p = e.split(u'|');
            c.AddToQueue(quint8(p[0].toInt()), p[1], p[2], p[3].toLongLong());
        }
        QCOMPARE(c.JobCount(), qint32(nombres.size()));
        // Jobs counts from 1 and the list of names from 0, hence the i - 1.
        for (qint32 i = 1; i <= c.JobCount(); ++i) {
            QCOMPARE(c.Jobs(i).FileName, nombres.at(i - 1));
            QVERIFY(!c.Jobs(i).Done);
        }
        QCOMPARE(c.TotalBytes, total);
        QCOMPARE(c.NextPending(), nombres.isEmpty() ? -1 : 1);
        // One past the last entry must raise an error and not return an empty entry. With an empty
        // queue this asks for Jobs(1).
        QVERIFY_THROWS_EXCEPTION(common::VbError, c.Jobs(c.JobCount() + 1));
    }

    // A run: every entry once in index order into its folder, an entry added
    // during the run transferred in it, a failing one marked done while the
    // run goes on; then the queue empty, the last update with the reset state,
    // QueueDone, and the next entry at index 1.
    void corrida()
    {
        // Three files are put on the server, but falta.bin is not, so its download is the one that
        // fails. The sizes and letters differ, so that swapped contents would be noticed.
        QVERIFY(testsupport::writeTestFile(m_casa + QStringLiteral("/uno.bin"), QByteArray(3000, 'u')));
        QVERIFY(testsupport::writeTestFile(m_casa + QStringLiteral("/dos.bin"), QByteArray(10, 'd')));
        QVERIFY(testsupport::writeTestFile(m_casa + QStringLiteral("/tarde.bin"), QByteArray(1500, 't')));
        common::MessageRecorder mensajes;
        common::ManualElapsedClock reloj;
        // The clock moves only by hand, so StartTick can be compared with exactly 5000 further
        // down.
        reloj.advanceMilliseconds(5000);
        mdlModule c(&reloj);
        cConnection conexion(m_autoridad, mensajes);
        QVERIFY(conexion.CreateConnection(true, m_servidor->hostPuerto(), QStringLiteral("vennickupdate"),
                                          kClave));
        // The transfer object is built on the queue's own contadores, the same counters that the
        // progress figures are read from.
        cRemoteFile fichero(c.contadores, mensajes);
        Anfitrion anfitrion(c);
        QList<bool> ocupada;
        anfitrion.alEstado = [&] {
            ocupada << c.Busy;
            // The index is 1 only while the first entry is being handled, so tarde.bin joins the
            // queue in the middle of the run, behind the three entries already there.
            if (c.CurrentIndex == 1)
                c.AddToQueue(Bajada, QStringLiteral("tarde.bin"), m_local, 1500);
        };
        c.AddToQueue(Bajada, QStringLiteral("uno.bin"), m_local, 3000);
        c.AddToQueue(Bajada, QStringLiteral("falta.bin"), m_local, 40);
        c.AddToQueue(Bajada, QStringLiteral("dos.bin"), m_local, 10);
        // Start returns only when the run is over, which is why the results can be checked right
        // after it.
        c.Start(fichero, conexion, anfitrion, mensajes);

        QCOMPARE(testsupport::readTestFile(m_local + QStringLiteral("uno.bin")), QByteArray(3000, 'u'));
        QCOMPARE(testsupport::readTestFile(m_local + QStringLiteral("dos.bin")), QByteArray(10, 'd'));
        QCOMPARE(testsupport::readTestFile(m_local + QStringLiteral("tarde.bin")), QByteArray(1500, 't'));
        QVERIFY(!QFile::exists(m_local + QStringLiteral("falta.bin")));
        // Four "estado" calls stand for uno, falta, dos and the late tarde: the failed entry gets
        // its call like the others. The remote listing is refreshed once, after the last transfer
        // and not after each one.
        QCOMPARE(anfitrion.llamadas,
                 (QStringList { "estado", "estado", "estado", "estado", "listado", "progreso", "fin" }));
        QCOMPARE(ocupada, (QList<bool> { true, true, true, true }));
        QVERIFY(anfitrion.ocupadaAlFinal);
        QVERIFY(!c.Busy);
        // falta.bin failed and two good transfers came after it, so a later success must not clear
        // the flag.
        QVERIFY(c.TransferenciaFallida);
        QCOMPARE(c.StartTick, qint64(5000));
        // The last update: no entry, totals of 1 so that the bars read 0.
        QCOMPARE(anfitrion.ultimo, (QList<qint64> { 0, 1, 0, 1, 0 }));
        QCOMPARE(c.JobCount(), 0);
        // The failed entry is not left behind for a retry: it was marked done and went away with
        // the rest.
        QCOMPARE(c.NextPending(), -1);
        QCOMPARE(c.CurrentFile, QString());
        QCOMPARE(c.TotalBytes, qint64(0));

        // The name was already used in the first run. It is accepted again because the emptied
        // queue no longer holds it, and the file to send is the one downloaded above.
        c.AddToQueue(Subida, QStringLiteral("uno.bin"), m_local, 3000);
        QCOMPARE(c.JobCount(), 1);
        QCOMPARE(c.Jobs(1).FileName, QStringLiteral("uno.bin"));
        QCOMPARE(c.TotalBytes, qint64(3000));
        QCOMPARE(c.NextPending(), 1);

        // A run of good transfers only is not failed.
        c.Start(fichero, conexion, anfitrion, mensajes);
        QVERIFY(!c.TransferenciaFallida);
        // This covers both runs: a file missing on the server marks the run as failed but shows no
        // message.
        QCOMPARE(mensajes.count(), 0);
    }

    // A run that stops at its first failed transfer: the rest is dropped,
    // not tried, and the run ends as any other.
    void corridaQueSeDetiene()
    {
        // This file can be downloaded without trouble, so its absence at the end can only mean
        // that it was not tried.
        QVERIFY(testsupport::writeTestFile(m_casa + QStringLiteral("/tras.bin"), QByteArray(20, 't')));
        common::MessageRecorder mensajes;
        mdlModule c;
        // This has to be set before Start. In corrida() it keeps its default, and there the run
        // goes on after a failure.
        c.DetenerAlFallar = true;
        cConnection conexion(m_autoridad, mensajes);
        QVERIFY(conexion.CreateConnection(true, m_servidor->hostPuerto(), QStringLiteral("vennickupdate"),
                                          kClave));
        cRemoteFile fichero(c.contadores, mensajes);
        Anfitrion anfitrion(c);
        c.AddToQueue(Bajada, QStringLiteral("no-esta.bin"), m_local, 40);
        c.AddToQueue(Bajada, QStringLiteral("tras.bin"), m_local, 20);
        c.Start(fichero, conexion, anfitrion, mensajes);
        QVERIFY(c.TransferenciaFallida);
        QVERIFY(!QFile::exists(m_local + QStringLiteral("tras.bin")));
        // A single "estado" shows that the second entry was not begun. The closing calls are the
        // same three, in the same order, as in a run that went through the whole queue.
        QCOMPARE(anfitrion.llamadas, (QStringList { "estado", "listado", "progreso", "fin" }));
        QVERIFY(!c.Busy);
        QCOMPARE(c.JobCount(), 0);
    }

    // An error in a transfer ends the run with "Error en Start: ", the rest
    // pending and the run failed; an empty queue starts nothing.
    void errorEnLaCorrida()
    {
        common::MessageRecorder mensajes;
        mdlModule c;
        cConnection conexion(m_autoridad, mensajes);
        QVERIFY(conexion.CreateConnection(true, m_servidor->hostPuerto(), QStringLiteral("vennickupdate"),
                                          kClave));
        cRemoteFile fichero(c.contadores, mensajes);
        Anfitrion anfitrion(c);
        // With nothing queued not even QueueDone is called, so a host must not wait for it after
        // starting an empty queue.
        c.Start(fichero, conexion, anfitrion, mensajes);
        QVERIFY(anfitrion.llamadas.isEmpty());
        QVERIFY(!c.Busy);

        // Uploading a local file that does not exist raises an error, unlike a download missing on
        // the server, which is only marked as failed. The second entry is there to show that the
        // run stops.
        c.AddToQueue(Subida, QStringLiteral("no-existe.bin"), m_local, 10);
        c.AddToQueue(Subida, QStringLiteral("otro.bin"), m_local, 10);
        c.Start(fichero, conexion, anfitrion, mensajes);
        QCOMPARE(mensajes.count(), 1);
        QVERIFY2(mensajes.last().text.startsWith(QStringLiteral("Error en Start: ")),
                 qPrintable(mensajes.last().text));
        // The prefix alone is not enough; the text of the error has to follow it.
        QVERIFY(mensajes.last().text.size() > QStringLiteral("Error en Start: ").size());
        QCOMPARE(mensajes.last().icon, common::MessageIcon::None);
        QCOMPARE(mensajes.last().title, QStringLiteral("Vennick Update"));
        QVERIFY(!c.Busy);
        QVERIFY(c.TransferenciaFallida);
        // The entry that raised is not marked done either.
        QCOMPARE(c.JobCount(), 2);
        QCOMPARE(c.NextPending(), 1);
        QVERIFY(!anfitrion.llamadas.contains(QStringLiteral("fin")));
    }

    // The texts of the progress window over a queue state, at a clock time.
    void textos_data()
    {
        // Each row sets the state of a queue directly and gives the texts expected from it. barra1
        // is the share of the current file and barra2 that of the whole queue: in the first row
        // 333 of 1000 bytes give 33, and 512000 of 1024000 give 50. Rates divide by 1000 and sizes
        // by 1024, so the same 512000 bytes appear as 500,00 KB.
        QTest::addColumn<qint32>("trabajos");
        QTest::addColumn<qint32>("indice");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("hecho");
        QTest::addColumn<qint64>("tamano");
        QTest::addColumn<qint64>("actual");
        QTest::addColumn<qint64>("transcurrido"); // ms since StartTick
        QTest::addColumn<float>("tasaPrevia");
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<int>("barra1");
        QTest::addColumn<int>("barra2");
        QTest::addColumn<QString>("tiempo"); // "-": kept
        QTest::addColumn<float>("tasa");
        QTest::addColumn<QString>("fichero");

        // 512000 of 1024000 bytes in 2 s: 256 KB/s halved from 0 to 128.
        QTest::newRow("half way, the first update of a file")
            << 2 << 1 << "setup.ini" << qint64(1024000) << qint64(512000) << qint64(1000) << qint64(333)
            << qint64(2000) << 0.0f << "(1/2)" << 33 << 50
            << "Tiempo Estimado: 4 s - Tasa Transferencia: 128,00 KB/s" << 128.0f
            << "setup.ini :: Recibido: 500,00 KB de 1.000,00 KB";
        // 128 bytes are 0.125 KB: a half that rounds to the even 0.12.
        QTest::newRow("two decimals, a half to even; a rate below 1")
            << 1 << 1 << "a" << qint64(1000128) << qint64(128) << qint64(1000128) << qint64(128)
            << qint64(1000) << 0.0f << "(1/1)" << 0 << 0
            << "Tiempo Estimado: 4h 20 m 24 s - Tasa Transferencia: 0,06 KB/s" << 0.064f
            << "a :: Recibido: 0,12 KB de 976,69 KB";
        // 60000 bytes in 1 s are 60 KB/s; half way from the previous 20 is 40. The 60000 bytes
        // left at 40 KB/s would take 1.5 s, shown as 1 s because fractions of a second are cut
        // off. The same cut gives the 24 s of the row above, where the rate as a float is slightly
        // over 0.064 and the time falls just short of 15625 s.
        QTest::newRow("the rate moves half way towards the average")
            << 3 << 3 << "c" << qint64(120000) << qint64(60000) << qint64(100) << qint64(100) << qint64(1000)
            << 20.0f << "(3/3)" << 100 << 50 << "Tiempo Estimado: 1 s - Tasa Transferencia: 40,00 KB/s"
            << 40.0f << "c :: Recibido: 58,59 KB de 117,19 KB";
        // With no bytes moved there is no speed to work from. The previous rate stays at 3.5 and
        // is not halved towards 0, and no new text for the time left is given.
        QTest::newRow("nothing moved yet: the time left kept")
            << 1 << 1 << "x" << qint64(10) << qint64(0) << qint64(10) << qint64(0) << qint64(1000) << 3.5f
            << "(1/1)" << 0 << 0 << "-" << 3.5f << "x :: Recibido: 0,00 KB de 0,01 KB";
        // With no time passed the average would be a division by zero, so the rate stays as it was
        // although 5 bytes have moved. The bars do not need the clock and show 50.
        QTest::newRow("no time passed: the time left kept")
            << 1 << 1 << "x" << qint64(10) << qint64(5) << qint64(10) << qint64(5) << qint64(0) << 3.5f
            << "(1/1)" << 50 << 50 << "-" << 3.5f << "x :: Recibido: 0,00 KB de 0,01 KB";
        // The average is 2 KB/s and the rate, coming from 0, moves to 1. Nothing is left, and the
        // text is "0 s".
        QTest::newRow("exactly done: zero seconds")
            << 1 << 1 << "x" << qint64(2000) << qint64(2000) << qint64(2000) << qint64(2000) << qint64(1000)
            << 0.0f << "(1/1)" << 100 << 100 << "Tiempo Estimado: 0 s - Tasa Transferencia: 1,00 KB/s" << 1.0f
            << "x :: Recibido: 1,95 KB de 1,95 KB";
        // A listing that announced less than the server sends.
        QTest::newRow("more moved than queued: zero seconds, bars at their maximum")
            << 1 << 1 << "x" << qint64(1000) << qint64(3000) << qint64(1000) << qint64(3000) << qint64(1000)
            << 0.0f << "(1/1)" << 100 << 100 << "Tiempo Estimado: 0 s - Tasa Transferencia: 1,50 KB/s" << 1.5f
            << "x :: Recibido: 2,93 KB de 0,98 KB";
        // This is the state after the queue was emptied: the index still says 3 but the count must
        // read "(0/0)". The totals of 1 keep the division for the bars valid and give 0 of 1, that
        // is 0 percent.
        QTest::newRow("the final update after a run")
            << 0 << 3 << "" << qint64(1) << qint64(0) << qint64(1) << qint64(0) << qint64(1000) << 7.0f
            << "(0/0)" << 0 << 0 << "-" << 7.0f << " :: Recibido: 0,00 KB de 0,00 KB";
    }
    void textos()
    {
        QFETCH(qint32, trabajos);
        QFETCH(qint32, indice);
        QFETCH(QString, nombre);
        QFETCH(qint64, total);
        QFETCH(qint64, hecho);
        QFETCH(qint64, tamano);
        QFETCH(qint64, actual);
        QFETCH(qint64, transcurrido);
        QFETCH(float, tasaPrevia);
        QFETCH(QString, cuenta);
        QFETCH(int, barra1);
        QFETCH(int, barra2);
        QFETCH(QString, tiempo);
        QFETCH(float, tasa);
        QFETCH(QString, fichero);
        mdlModule c;
        for (qint32 i = 1; i <= trabajos; ++i)
            c.AddToQueue(Bajada, QStringLiteral("f%1").arg(i), QStringLiteral("/x/"), 0);
        c.CurrentIndex = indice;
        c.CurrentFile = nombre;
        c.TotalBytes = total;
        // The counters are set by hand in place of a transfer, so the row's numbers reach
        // calcularProgreso exactly as written.
        c.contadores.BytesDone = hecho;
        c.CurrentSize = tamano;
        c.contadores.CurrentBytes = actual;
        // A start other than 0 makes sure that the elapsed time is taken as a difference. The
        // clock value passed below is this start plus the row's milliseconds.
        c.StartTick = 1000;
        c.TransferRate = tasaPrevia;
        const vennickupdate::TextosProgreso t = vennickupdate::calcularProgreso(c, 1000 + transcurrido);
        QCOMPARE(t.lblFileCount, cuenta);
        QCOMPARE(t.Progreso1, barra1);
        QCOMPARE(t.Progreso2, barra2);
        // lblTimeLeft is optional: without a value the window keeps the text it has, which the
        // rows write as "-".
        QCOMPARE(t.lblTimeLeft.value_or(QStringLiteral("-")), tiempo);
        // calcularProgreso also writes the new rate into the queue, where the next update takes it
        // as the previous one. Calling it twice for one state would therefore move the rate twice.
        QCOMPARE(c.TransferRate, tasa);
        // The caption shows the share of the whole queue, not that of the current file. Only %1 is
        // replaced; the last percent sign is plain text.
        QCOMPARE(t.caption, QStringLiteral("Vennick Update:: Progreso Descarga %1%").arg(barra2));
        QCOMPARE(t.Label1, QStringLiteral("Descargando Fichero: "));
        QCOMPARE(t.lblCurrentFile, fichero);
    }

    void duracion_data()
    {
        QTest::addColumn<qint64>("segundos");
        QTest::addColumn<QString>("texto");
        // 3725 is 3600 + 2 * 60 + 5. Parts that are zero are left out, as the rows below show.
        QTest::newRow("hours, minutes and seconds") << qint64(3725) << "1h 2 m 5 s";
        // The blank belongs to the minutes part and stays when no seconds follow, so the expected
        // text has to end with it.
        QTest::newRow("whole minutes keep their blank") << qint64(60) << "1 m ";
        QTest::newRow("whole hours") << qint64(7200) << "2h ";
        QTest::newRow("hours and seconds") << qint64(3601) << "1h 1 s";
        QTest::newRow("seconds") << qint64(59) << "59 s";
        // The progress window shows "0 s" for the same value, so the zero case is not covered by
        // this text alone.
        QTest::newRow("zero: nothing") << qint64(0) << "";
        // A negative time is not split into hours and minutes; the whole number is given as
        // seconds.
        QTest::newRow("negative: seconds only") << qint64(-3725) << "-3725 s";
    }
    void duracion()
    {
        QFETCH(qint64, segundos);
        QFETCH(QString, texto);
        QCOMPARE(vennickupdate::textoDuracion(segundos), texto);
    }

    void tasaYKB_data()
    {
        // Each row tests two separate functions, one for the rate and one for the size. They share
        // the rows because they look alike but round halves differently, so one must not be
        // replaced by the other.
        QTest::addColumn<float>("tasa");
        QTest::addColumn<QString>("textoTasa");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("kb");
        QTest::newRow("whole") << 12.0f << "12,00" << qint64(1024) << "1,00";
        QTest::newRow("below 1, a leading zero") << 0.5f << "0,50" << qint64(512) << "0,50";
        // 1029 bytes are 1.0049 KB, which rounds down to 1,00.
        QTest::newRow("two decimals, rounded") << 3.14159f << "3,14" << qint64(1029) << "1,00";
        QTest::newRow("zero") << 0.0f << "0,00" << qint64(0) << "0,00";
        // 2.125 is exact in binary, so this is a true half and the rate goes up to 2,13; rounding
        // to even would give 2,12. The 1546 bytes are 1.5098 KB, an ordinary rounding to 1,51.
        QTest::newRow("a rate half rounds away from zero") << 2.125f << "2,13" << qint64(1546) << "1,51";
        // 2.5 hundredths exactly: 0.125 KB = 128 bytes -> 0.12; 0.375 KB = 384 bytes -> 0.38.
        QTest::newRow("KB halves to even, down") << 1.0f << "1,00" << qint64(128) << "0,12";
        // Here the even neighbour lies above: 0.375 goes to 0,38. Together with the row before,
        // this tells rounding to even from always rounding down.
        QTest::newRow("KB halves to even, up") << 1.0f << "1,00" << qint64(384) << "0,38";
        // Thousands in groups, as every amount of the programs.
        QTest::newRow("thousands") << 1234.5f << "1.234,50" << qint64(176313344) << "172.181,00";
    }
    void tasaYKB()
    {
        QFETCH(float, tasa);
        QFETCH(QString, textoTasa);
        QFETCH(qint64, bytes);
        QFETCH(QString, kb);
        QCOMPARE(vennickupdate::textoTasa(tasa), textoTasa);
        QCOMPARE(vennickupdate::textoKB(bytes), kb);
    }
};

VENNICK_TEST_MAIN(TstColaTransferencias)
#include "tst_colatransferencias.moc"
