// The updater's remote file against the FTPS test server: downloads and
// uploads of sizes around the block of 1024 bytes with their blocks,
// counters and refreshes, a data connection cut mid-way, the local file's
// failures, a refused upload, deletion and renaming, the size query over
// HTTPS, the status texts and the byte conversion.
#include "common/messagerecorder.h"
#include "common/tests/support/servidorprueba.h"
#include "common/tests/support/testenvironment.h"
#include "common/vberror.h"
#include "programs/vennickupdate/cconnection.h"
#include "programs/vennickupdate/cremotefile.h"
#include "programs/vennickupdate/tests/support/servidorftp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <signal.h>

using testsupport::OpcionesFtp;
using testsupport::RespuestaHttp;
using testsupport::ServidorFtpPrueba;
using testsupport::ServidorPrueba;
using vennickupdate::cConnection;
using vennickupdate::ContadoresTransferencia;
using vennickupdate::cRemoteFile;
namespace pruebatls = testsupport::pruebatls;

namespace {

// Both ends use it: arrancar gives it to the server and conectar logs in with it.
const QString kClave = QStringLiteral("Clave-de-prueba-4407");

using Estados = QList<QPair<qint32, QString>>;

// Random content makes a lost, repeated or misplaced block show up when the files are compared. A
// size of 0 gives an empty array.
QByteArray azar(qint64 tamano)
{
    QByteArray b(tamano, Qt::Uninitialized);
    for (char &c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// WriteOnly truncates, so an older and longer file leaves no tail behind. The result is false for
// a short write as well as for a failed open.
bool escribir(const QString &ruta, const QByteArray &bytes)
{
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The marker text keeps a file that cannot be opened apart from an empty one, which the transfers
// of 0 bytes need.
QByteArray leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
}

// A remote file with its events and the blocks its hook saw.
struct Prueba
{
    // contadores is declared before fichero, so it already exists when fichero is built on it. The
    // handlers capture this, so the object has to stay where it was built.
    Prueba(common::MessageService &mensajes)
        : fichero(contadores, mensajes)
    {
        QObject::connect(&fichero, &cRemoteFile::StatusChanged, &fichero,
                         [this](qint32 &codigo, QString &texto) {
                             estados.append({ codigo, texto });
                         });
        QObject::connect(&fichero, &cRemoteFile::ProgressChanged, &fichero,
                         [this](qint32 &n) { progresos << n; });
        // A block's size is the growth of CurrentBytes since the previous call: 1500 bytes seen at
        // 1024 and then at 1500 are recorded as 1024 and 476. A test that sets its own hook
        // replaces this one, and bloques then stays empty.
        fichero.setProgreso([this] {
            bloques << contadores.CurrentBytes - anterior;
            anterior = contadores.CurrentBytes;
        });
    }
    // Hands over the events and empties the list, so each check sees just what happened since the
    // one before.
    Estados tomar() { return std::exchange(estados, {}); }

    ContadoresTransferencia contadores;
    cRemoteFile fichero;
    Estados estados;
    QList<qint64> bloques;
    QList<qint32> progresos;
    // The CurrentBytes of the last hook call. It is not reset between transfers, so bloques can be
    // read for one transfer per object.
    qint64 anterior = 0;
};

// The blocks of a transfer of `tamano` bytes: whole blocks, then for a
// download the remainder (0 after a whole number of blocks).
QList<qint64> bloquesDescarga(qint64 tamano)
{
    // 1500 gives 1024 and 476, 2048 gives 1024, 1024 and 0, and 0 gives a single 0. The
    // parentheses matter: they ask for tamano / 1024 copies of 1024, where braces would make a
    // list of those two numbers.
    QList<qint64> b(tamano / 1024, 1024);
    b << tamano % 1024;
    return b;
}

// Differs from the download at whole multiples: 1024 gives one block with no 0 after it, and 1025
// gives 1024 and 1. An empty file still counts as one block of 0, so the hook is expected to run
// once.
QList<qint64> bloquesSubida(qint64 tamano)
{
    QList<qint64> b(tamano / 1024, 1024);
    if (tamano % 1024 || tamano == 0)
        b << tamano % 1024;
    return b;
}

} // namespace

// The tests share one server, its home folder and one message recorder. Files stay from one test
// to the next, hence the different names, and a test that provokes a message has to clear the
// recorder because descargaFallida requires it to be empty.
class TstFicheroRemoto : public QObject
{
    Q_OBJECT

private:
    // The authority file, the server's home and the local folder all hang from its root, so it has
    // to outlive the server.
    std::unique_ptr<testsupport::ScratchFolders> m_scratch;
    QString m_autoridad;
    QString m_casa;
    QString m_local;
    std::unique_ptr<ServidorFtpPrueba> m_servidor;
    common::MessageRecorder m_mensajes;

    // Extra servers serve the same m_casa as the shared one, so a test can write its remote file
    // there before choosing which server to use. m_casa must be set by then.
    std::unique_ptr<ServidorFtpPrueba> arrancar(OpcionesFtp opciones)
    {
        opciones.contrasena = kClave;
        return ServidorFtpPrueba::enMarcha(m_casa, std::move(opciones));
    }

    // A failed login just warns and the unconnected object is returned, since QVERIFY cannot be
    // used in a function that returns a value. The calling test then fails at its own checks.
    std::unique_ptr<cConnection> conectar(ServidorFtpPrueba &servidor)
    {
        auto c = std::make_unique<cConnection>(m_autoridad, m_mensajes);
        if (!c->CreateConnection(true, servidor.hostPuerto(), QStringLiteral("vennickupdate"), kClave))
            qWarning("no connection: %s", qPrintable(c->GetLastResponseInfo()));
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_scratch = std::make_unique<testsupport::ScratchFolders>();
        m_autoridad = m_scratch->root() + QStringLiteral("/autoridad.pem");
        QVERIFY(pruebatls::escribirAutoridad(m_autoridad));
        m_casa = m_scratch->root() + QStringLiteral("/ftp");
        m_local = m_scratch->root() + QStringLiteral("/local");
        QVERIFY(QDir().mkpath(m_casa));
        QVERIFY(QDir().mkpath(m_local));
        // Comes after the home folder is made, as arrancar passes m_casa on to the server. An
        // empty address is treated as a server that did not start.
        m_servidor = arrancar(OpcionesFtp());
        QVERIFY(!m_servidor->hostPuerto().isEmpty());
    }

    void cleanupTestCase()
    {
        // The server goes first because its home lies inside the scratch folders.
        m_servidor.reset();
        m_scratch.reset();
    }

    void descarga_data()
    {
        QTest::addColumn<qint64>("tamano");
        QTest::addColumn<bool>("sobreUnoMayor");
        // Below one block, exactly one, one and a part, exactly two, and many: 70000 is 68 blocks
        // and 368 bytes.
        for (const qint64 t : { 0, 476, 1024, 1500, 2048, 70000 })
            QTest::addRow("%lld bytes", t) << t << false;
        // Same size and file name as the 1500 row, but written over a local file of 5000 bytes,
        // which must end up with 1500.
        QTest::newRow("sobre un fichero mayor") << qint64(1500) << true;
    }
    void descarga()
    {
        QFETCH(qint64, tamano);
        QFETCH(bool, sobreUnoMayor);
        const QByteArray bytes = azar(tamano);
        const QString nombre = QStringLiteral("d%1.bin").arg(tamano);
        QVERIFY(escribir(m_casa + QLatin1Char('/') + nombre, bytes));
        const QString destino = m_local + QLatin1Char('/') + nombre;
        // Two rows share d1500.bin, so a copy left by the earlier one must not pass for this
        // download.
        QFile::remove(destino);
        if (sobreUnoMayor)
            QVERIFY(escribir(destino, azar(5000)));
        auto c = conectar(*m_servidor);
        Prueba p(m_mensajes);
        // Stands for bytes of earlier files. GetFile adds to BytesDone but counts CurrentBytes for
        // this file alone: 1500 bytes end as 1600 and 1500.
        p.contadores.BytesDone = 100;
        p.fichero.RemoteFile = nombre;
        QVERIFY(p.fichero.GetFile(*c, destino));
        // The codes are those of FormatMessage: 2 is the start and 4 the success, both with an
        // empty text.
        QCOMPARE(p.tomar(), (Estados { { 2, {} }, { 4, {} } }));
        QCOMPARE(p.bloques, bloquesDescarga(tamano));
        QCOMPARE(p.progresos.size(), p.bloques.size());
        // ProgressChanged carries the running total with the initial 100 included, not the bytes
        // of this file.
        QCOMPARE(p.progresos.last(), qint32(100 + tamano));
        QCOMPARE(p.contadores.BytesDone, 100 + tamano);
        QCOMPARE(p.contadores.CurrentBytes, tamano);
        QVERIFY(leer(destino) == bytes);
        // Owner-only, never executable.
        const QFileDevice::Permissions otros = QFileDevice::ExeOwner | QFileDevice::ExeUser
            | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // The owner's read and write bits are not in the mask, so the check says that none of the
        // listed bits is set.
        QCOMPARE(QFile::permissions(destino) & otros, QFileDevice::Permissions());
        QVERIFY(m_servidor->ordenes().contains(QStringLiteral("TYPE I")));
    }

    void descargaFallida_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("conexión cortada") << "cortada";
        QTest::newRow("fichero remoto que falta") << "falta";
        QTest::newRow("sesión desconectada") << "desconectada";
        QTest::newRow("sesión sin FTP") << "sinftp";
        QTest::newRow("nombre con salto de línea") << "salto";
    }
    void descargaFallida()
    {
        QFETCH(QString, caso);
        const QByteArray bytes = azar(5000);
        QVERIFY(escribir(m_casa + QStringLiteral("/cinco.bin"), bytes));
        std::unique_ptr<ServidorFtpPrueba> cortador;
        // This case needs a server of its own that cuts the data connection after 2500 bytes,
        // which is two whole blocks and 452 bytes of a third.
        if (caso == QLatin1String("cortada")) {
            OpcionesFtp o;
            o.cortarTrasBytes = 2500;
            cortador = arrancar(o);
        }
        auto c = conectar(cortador ? *cortador : *m_servidor);
        if (caso == QLatin1String("desconectada"))
            c->Disconnect();
        // Opening again without FTP replaces the session that conectar made. This is accepted here
        // because no transfer is running.
        if (caso == QLatin1String("sinftp"))
            QVERIFY(c->CreateConnection(false));
        Prueba p(m_mensajes);
        // In the last case the line break would turn one name into two orders if it reached the
        // control connection as it stands, and the second would delete cinco.bin. The check near
        // the end that the file still exists covers this.
        p.fichero.RemoteFile = caso == QLatin1String("falta") ? QStringLiteral("no-esta.bin")
            : caso == QLatin1String("salto")                  ? QStringLiteral("cinco.bin\nDELE cinco.bin")
                                                              : QStringLiteral("cinco.bin");
        // One destination per case, so that the check for a file that was not created cannot meet
        // one left by another row.
        const QString destino = m_local + QStringLiteral("/cinco-") + caso;
        QVERIFY(!p.fichero.GetFile(*c, destino));
        if (caso == QLatin1String("cortada")) {
            QCOMPARE(p.tomar(),
                     (Estados { { 2, {} }, { 3, QStringLiteral("Error while reading the remote file.") } }));
            // The whole blocks that arrived stay.
            const QByteArray llegado = leer(destino);
            QVERIFY(llegado.size() <= 2500);
            // CurrentBytes and the file must agree after a cut too: what is counted is what was
            // written.
            QCOMPARE(llegado.size(), p.contadores.CurrentBytes);
            QVERIFY(bytes.startsWith(llegado));
        } else if (caso == QLatin1String("desconectada")) {
            // Without a session the download is refused before it starts, so there is no code 2.
            // This text has no full stop, unlike the one QueryFileSize gives.
            QCOMPARE(p.tomar(), (Estados { { 3, QStringLiteral("Not connected") } }));
        } else {
            QCOMPARE(p.tomar(),
                     (Estados { { 2, {} }, { 3, QStringLiteral("Unable to open the specified URL.") } }));
            // Nothing is created before the remote file opens.
            QVERIFY(!QFileInfo::exists(destino));
        }
        QVERIFY(QFileInfo::exists(m_casa + QStringLiteral("/cinco.bin")));
        // These failures are reported through StatusChanged alone and show the user no message.
        QVERIFY(m_mensajes.records().isEmpty());
    }

    void desconexionDuranteLaDescarga()
    {
        QVERIFY(escribir(m_casa + QStringLiteral("/largo.bin"), azar(200000)));
        auto c = conectar(*m_servidor);
        Prueba p(m_mensajes);
        // The progress window's events may disconnect, or connect again,
        // in the middle of a transfer.
        p.fichero.setProgreso([&] {
            // The first call finds the session connected: a new connection must be refused while
            // the transfer runs, and then the session is closed. Later calls would do nothing. A
            // QVERIFY that fails in here leaves the lambda, not the test.
            if (c->Connected) {
                QVERIFY(!c->CreateConnection(true, m_servidor->hostPuerto(), QStringLiteral("vennickupdate"),
                                             kClave));
                c->Disconnect();
            }
        });
        p.fichero.RemoteFile = QStringLiteral("largo.bin");
        QVERIFY(!p.fichero.GetFile(*c, m_local + QStringLiteral("/largo.bin")));
        // The hook runs once the first block has been counted, and the disconnect takes effect
        // before a second one is.
        QCOMPARE(p.contadores.CurrentBytes, 1024);
        // The file holds what was counted, though more had arrived.
        QCOMPARE(QFileInfo(m_local + QStringLiteral("/largo.bin")).size(), 1024);
        QCOMPARE(p.tomar(),
                 (Estados { { 2, {} }, { 3, QStringLiteral("Error while reading the remote file.") } }));
        QVERIFY(!c->Connected);
        // The session can be opened again afterwards.
        p.fichero.setProgreso({});
        QVERIFY(c->CreateConnection(true, m_servidor->hostPuerto(), QStringLiteral("vennickupdate"), kClave));
        QVERIFY(p.fichero.GetFile(*c, m_local + QStringLiteral("/largo.bin")));
    }

    void descargaSinFicheroLocal_data()
    {
        QTest::addColumn<QString>("destino");
        QTest::addColumn<bool>("aviso");
        // /sys refuses new files to everybody, root included.
        QTest::newRow("acceso denegado") << "/sys/vennick-prueba.bin" << true;
        // A relative path, which the test completes with the scratch root. The local folder exists
        // but falta does not, so opening the file fails for a reason other than access.
        QTest::newRow("carpeta que falta") << "local/falta/x.bin" << false;
    }
    void descargaSinFicheroLocal()
    {
        QFETCH(QString, destino);
        QFETCH(bool, aviso);
        if (!destino.startsWith(QLatin1Char('/')))
            destino = m_scratch->root() + QLatin1Char('/') + destino;
        QVERIFY(escribir(m_casa + QStringLiteral("/uno.bin"), azar(3000)));
        auto c = conectar(*m_servidor);
        Prueba p(m_mensajes);
        p.fichero.RemoteFile = QStringLiteral("uno.bin");
        // Messages from earlier tests would upset the count below.
        m_mensajes.clear();
        QVERIFY(!p.fichero.GetFile(*c, destino));
        // A local file that cannot be opened ends the operation with neither 3 nor 4. The false
        // result is the caller's sign of it.
        QCOMPARE(p.tomar(), (Estados { { 2, {} } }));
        // Denied access warns the user once, while a missing folder fails without a message.
        QCOMPARE(m_mensajes.records().size(), aviso ? 1 : 0);
        if (aviso) {
            const auto &m = m_mensajes.records().first();
            QCOMPARE(m.icon, common::MessageIcon::Exclamation);
            QCOMPARE(
                m.text,
                QStringLiteral("Error en obtener el fichero: Acceso denegado. Intente la descarga más tarde, "
                               "puede que necesite reiniciar el ordenador para poder descargar la "
                               "actualización."));
        }
        // Leaves the recorder empty for the tests that require it so.
        m_mensajes.clear();
        // The session goes on.
        QVERIFY(p.fichero.GetFile(*c, m_local + QStringLiteral("/uno.bin")));
    }

    void subida_data()
    {
        QTest::addColumn<qint64>("tamano");
        // The sizes on both sides of one block show that a whole block is not followed by an empty
        // one, and 0 that an empty file is still created on the server.
        for (const qint64 t : { 0, 1, 1024, 1025, 3000 })
            QTest::addRow("%lld bytes", t) << t;
    }
    void subida()
    {
        QFETCH(qint64, tamano);
        const QByteArray bytes = azar(tamano);
        const QString nombre = QStringLiteral("s%1.bin").arg(tamano);
        QVERIFY(escribir(m_local + QLatin1Char('/') + nombre, bytes));
        auto c = conectar(*m_servidor);
        Prueba p(m_mensajes);
        p.fichero.RemoteFile = nombre;
        QVERIFY(p.fichero.UploadFile(*c, m_local + QLatin1Char('/') + nombre));
        QCOMPARE(p.tomar(), (Estados { { 2, {} }, { 4, {} } }));
        QCOMPARE(p.bloques, bloquesSubida(tamano));
        QCOMPARE(p.contadores.BytesDone, tamano);
        QCOMPARE(p.contadores.CurrentBytes, tamano);
        QVERIFY(leer(m_casa + QLatin1Char('/') + nombre) == bytes);
    }

    void subidaEnAscii()
    {
        const QByteArray texto("uno\r\ndos\r\n");
        QVERIFY(escribir(m_local + QStringLiteral("/texto.txt"), texto));
        auto c = conectar(*m_servidor);
        // Both uploads go over one connection, so the type has to change between them: 1 is ASCII
        // and 2 is binary.
        for (const qint32 tipo : { 1, 2 }) {
            Prueba p(m_mensajes);
            p.contadores.TransferType = tipo;
            p.fichero.RemoteFile = QStringLiteral("texto%1.txt").arg(tipo);
            QVERIFY(p.fichero.UploadFile(*c, m_local + QStringLiteral("/texto.txt")));
        }
        // Each upload in its type: the server was told before each STOR.
        const QStringList ordenes = m_servidor->ordenes();
        // indexOf gives -1 for an order that was not received, which the check below rejects along
        // with the wrong order of the two.
        const qsizetype ascii = ordenes.indexOf(QStringLiteral("STOR texto1.txt"));
        const qsizetype binario = ordenes.indexOf(QStringLiteral("STOR texto2.txt"));
        QVERIFY(ascii > 0 && binario > ascii);
        QCOMPARE(ordenes.mid(0, ascii).filter(QStringLiteral("TYPE ")).last(), QStringLiteral("TYPE A"));
        QCOMPARE(ordenes.mid(ascii, binario - ascii).filter(QStringLiteral("TYPE ")).last(),
                 QStringLiteral("TYPE I"));
        // The ASCII copy is not compared, as that type lets the line endings change on the way.
        QCOMPARE(leer(m_casa + QStringLiteral("/texto2.txt")), texto);
    }

    void subidaFallida_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("sesión sin FTP") << "sinftp";
        QTest::newRow("después de desconectar") << "desconectada";
        QTest::newRow("servidor que rechaza") << "rechazo";
    }
    void subidaFallida()
    {
        QFETCH(QString, caso);
        std::unique_ptr<ServidorFtpPrueba> rechazador;
        if (caso == QLatin1String("rechazo")) {
            OpcionesFtp o;
            o.rechazarStor = true;
            rechazador = arrancar(o);
        }
        // The case without FTP starts from an object that has had no session. The others replace
        // it with a connected one.
        auto c = std::make_unique<cConnection>(m_autoridad, m_mensajes);
        if (caso == QLatin1String("sinftp"))
            QVERIFY(c->CreateConnection(false));
        else
            c = conectar(rechazador ? *rechazador : *m_servidor);
        if (caso == QLatin1String("desconectada"))
            c->Disconnect();
        Prueba p(m_mensajes);
        p.fichero.RemoteFile = QStringLiteral("rechazada.bin");
        // The local file does not exist: it is opened only once the remote
        // file is, so no error comes of it here.
        const QStringList antes = (rechazador ? rechazador : m_servidor)->ordenes();
        QVERIFY(!p.fichero.UploadFile(*c, m_local + QStringLiteral("/no-existe.bin")));
        if (caso == QLatin1String("sinftp")) {
            QCOMPARE(p.tomar(), (Estados { { 3, QStringLiteral("Not an FTP session.") } }));
            QCOMPARE(m_servidor->ordenes(), antes);
        } else {
            // An upload after Disconnect does start, with code 2, and fails on creating the remote
            // file. GetFile in the same state stops at once with "Not connected".
            QCOMPARE(p.tomar(),
                     (Estados { { 2, {} }, { 3, QStringLiteral("Unable to create the remote file.") } }));
        }
        QVERIFY(!QFileInfo::exists(m_casa + QStringLiteral("/rechazada.bin")));
        // The hook is not called when no block was sent.
        QVERIFY(p.bloques.isEmpty());
    }

    void subidaSinFicheroLocal()
    {
        const QString local = m_local + QStringLiteral("/se-va.bin");
        QVERIFY(escribir(local, azar(2000)));
        auto c = conectar(*m_servidor);
        Prueba p(m_mensajes);
        p.fichero.RemoteFile = QStringLiteral("se-va.bin");
        // The local file goes once the upload has started.
        const auto quitar = QObject::connect(&p.fichero, &cRemoteFile::StatusChanged, &p.fichero,
                                             [&](qint32 &codigo, QString &) {
                                                 if (codigo == 2)
                                                     QFile::remove(local);
                                             });
        try {
            p.fichero.UploadFile(*c, local);
            QFAIL("no error");
        } catch (const common::VbError &e) {
            // Error 53 is the file that was not found. It leaves UploadFile as an exception, so
            // the status list holds the 2 and no 3.
            QCOMPARE(e.number(), 53);
            QCOMPARE(e.description(), QStringLiteral("No se ha encontrado el archivo"));
        }
        QCOMPARE(p.tomar(), (Estados { { 2, {} } }));
        // The remote file had been created.
        QVERIFY(QFileInfo::exists(m_casa + QStringLiteral("/se-va.bin")));
        // And the session goes on.
        QObject::disconnect(quitar);
        QVERIFY(escribir(local, "x"));
        QVERIFY(p.fichero.UploadFile(*c, local));
    }

    void borrarYRenombrar()
    {
        QVERIFY(escribir(m_casa + QStringLiteral("/viejo.txt"), "v"));
        auto c = conectar(*m_servidor);
        Prueba p(m_mensajes);
        p.fichero.RemoteFile = QStringLiteral("viejo.txt");
        p.fichero.RenameFile(*c, QStringLiteral("nuevo.txt"));
        // A rename does not move RemoteFile to the new name. The next rename therefore still asks
        // for viejo.txt, which is gone, and must fail.
        QCOMPARE(p.fichero.RemoteFile, QStringLiteral("viejo.txt"));
        QVERIFY(QFileInfo::exists(m_casa + QStringLiteral("/nuevo.txt")));
        p.fichero.RenameFile(*c, QStringLiteral("otro.txt"));
        p.fichero.RemoteFile = QStringLiteral("nuevo.txt");
        p.fichero.DeleteFile(*c);
        QVERIFY(!QFileInfo::exists(m_casa + QStringLiteral("/nuevo.txt")));
        // Deleting the same name a second time gives the failure at the end of the list below.
        p.fichero.DeleteFile(*c);
        QCOMPARE(p.tomar(),
                 (Estados { { 2, {} },
                            { 4, {} },
                            { 2, {} },
                            { 3, QStringLiteral("Error while renaming the file.") },
                            { 2, {} },
                            { 4, {} },
                            { 2, {} },
                            { 3, QStringLiteral("Error while deleting the file.") } }));
        // Once disconnected, both operations stop before the start: a single 3 each, with no 2.
        c->Disconnect();
        p.fichero.DeleteFile(*c);
        p.fichero.RenameFile(*c, QStringLiteral("x"));
        QCOMPARE(p.tomar(),
                 (Estados { { 3, QStringLiteral("Not an FTP session.") },
                            { 3, QStringLiteral("Not an FTP session.") } }));
    }

    // A server that stops answering in the middle of an exchange (its
    // process stopped): the exchange ends after the session's silence, or
    // at once when an event disconnects meanwhile, and the caller's events
    // keep running through the stall.
    void servidorDetenido_data()
    {
        QTest::addColumn<QString>("momento");
        QTest::addColumn<bool>("cancelar");
        // The names have accents, so they are read back as UTF-8. Each moment gives two rows, one
        // ended by the silence and one by a disconnect.
        for (const char *momento : { "conexión", "bajada", "subida" }) {
            QTest::addRow("%s, silencio", momento) << QString::fromUtf8(momento) << false;
            QTest::addRow("%s, cancelada", momento) << QString::fromUtf8(momento) << true;
        }
    }
    void servidorDetenido()
    {
        QFETCH(QString, momento);
        QFETCH(bool, cancelar);
        // 48 MiB against blocks of 1024 bytes: nearly all of the file is still to be moved when
        // the server stops at the first one.
        constexpr qint64 Grande = 48ll * 1024 * 1024;
        QVERIFY(escribir(m_casa + QStringLiteral("/detenido.bin"), QByteArray(Grande, 'd')));
        QVERIFY(escribir(m_local + QStringLiteral("/detenido.bin"), QByteArray(Grande, 's')));
        // A server of its own, because the shared one must not be left stopped for the other
        // tests.
        auto servidor = arrancar(OpcionesFtp());
        const pid_t pid = pid_t(servidor->idProceso());
        // kill treats 0 and negative numbers as groups of processes, so a missing id must not get
        // as far as the signal.
        QVERIFY(pid > 0);
        bool detenido = false;
        // SIGSTOP freezes the process but leaves its sockets open, so the client meets silence and
        // not a closed connection. The flag is set once the signal has been accepted, and later
        // calls do nothing.
        auto detener = [&] {
            if (!detenido)
                detenido = ::kill(pid, SIGSTOP) == 0;
        };
        cConnection c(m_autoridad, m_mensajes);
        // Cancelled: the silence would last long; the event ends it.
        c.setPlazoSilencioMs(cancelar ? 60000 : 1000);
        QElapsedTimer reloj;
        // The time of the disconnect on reloj, or -1 while it has not happened.
        qint64 cancelada = -1;
        QTimer cancelacion;
        cancelacion.setSingleShot(true);
        // The timer can fire during the blocking call only if events are still processed there, so
        // a value in cancelada also proves that the caller's events ran.
        QObject::connect(&cancelacion, &QTimer::timeout, &c, [&] {
            cancelada = reloj.elapsed();
            c.Disconnect();
        });
        Prueba p(m_mensajes);
        // Stops the server at the first block. The timer is started once: it is not restarted
        // while active, nor after cancelada has a value.
        p.fichero.setProgreso([&] {
            detener();
            if (cancelar && !cancelacion.isActive() && cancelada < 0)
                cancelacion.start(300);
        });
        bool hecho = false;
        reloj.start();
        // Here the server is already stopped when the connection begins, so the stall falls inside
        // CreateConnection, where the progress hook plays no part and the timer must be started by
        // hand.
        if (momento == QLatin1String("conexión")) {
            detener();
            if (cancelar)
                cancelacion.start(300);
            hecho = c.CreateConnection(true, servidor->hostPuerto(), QStringLiteral("vennickupdate"), kClave);
        } else {
            QVERIFY(
                c.CreateConnection(true, servidor->hostPuerto(), QStringLiteral("vennickupdate"), kClave));
            // Leaves the login out of the measured time.
            reloj.restart();
            p.fichero.RemoteFile = QStringLiteral("detenido.bin");
            hecho = momento == QLatin1String("bajada")
                ? p.fichero.GetFile(c, m_local + QStringLiteral("/detenido-bajado.bin"))
                : p.fichero.UploadFile(c, m_local + QStringLiteral("/detenido.bin"));
        }
        // Taken before the process is woken. SIGCONT comes ahead of the checks because a failing
        // one returns at once and would leave the server stopped, and the new session at the end
        // needs it running.
        const qint64 fin = reloj.elapsed();
        ::kill(pid, SIGCONT);
        QVERIFY(detenido);
        QVERIFY(!hecho);
        if (cancelar) {
            QVERIFY(cancelada >= 0);
            // Ended by the disconnect, not by the minute of silence.
            qInfo("ended %lld ms after the disconnect", fin - cancelada);
            // The limit lies far below the 60000 ms of allowed silence, so only the disconnect can
            // explain an end this early.
            QVERIFY2(fin - cancelada < 5000, qPrintable(QString::number(fin - cancelada)));
            // Tells the two endings apart: it is true after a silence and stays false when the
            // caller disconnected.
            QVERIFY(!c.servidorCallado());
        } else {
            // Ended by the silence, long before libcurl's own limits.
            qInfo("ended after %lld ms", fin);
            // The allowed silence is 1000 ms here, and the limit leaves wide room for a slow
            // machine.
            QVERIFY2(fin < 15000, qPrintable(QString::number(fin)));
            QVERIFY(c.servidorCallado());
        }
        QVERIFY(p.contadores.CurrentBytes < Grande);
        // A new session clears the state.
        QVERIFY(c.CreateConnection(true, servidor->hostPuerto(), QStringLiteral("vennickupdate"), kClave));
        QVERIFY(!c.servidorCallado());
    }

    void tamanoPorHttps_data()
    {
        QTest::addColumn<QByteArray>("cabeceras");
        QTest::addColumn<QString>("certificado");
        QTest::addColumn<qint32>("tamano");
        QTest::addColumn<qint32>("codigo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("con longitud")
            << QByteArray("Content-Length: 12345\r\n") << "servidor" << 12345 << 7 << "";
        QTest::newRow("sin longitud")
            << QByteArray() << "servidor" << -1 << 8 << "Unable to query information.";
        // 5000000000 does not fit in the qint32 result, whose maximum is 2147483647, so it is
        // reported like a missing length: -1 with code 8.
        QTest::newRow("más de 32 bits") << QByteArray("Content-Length: 5000000000\r\n") << "servidor" << -1
                                        << 8 << "Unable to query information.";
        // Its text differs from the two rows above because the connection itself fails, before a
        // length could be read.
        QTest::newRow("certificado no fiable") << QByteArray("Content-Length: 1\r\n") << "autofirmado" << -1
                                               << 8 << "Unable to open the specified URL.";
    }
    void tamanoPorHttps()
    {
        QFETCH(QByteArray, cabeceras);
        QFETCH(QString, certificado);
        QFETCH(qint32, tamano);
        QFETCH(qint32, codigo);
        QFETCH(QString, texto);
        ServidorPrueba https(ServidorPrueba::Modo::Https,
                             certificado == QLatin1String("servidor") ? pruebatls::kServidor
                                                                      : pruebatls::kAutofirmado);
        // The answer has headers and no body, which suits a HEAD request. cabeceras is captured by
        // reference and lives until the end of the test.
        https.setResponder([&](const testsupport::PeticionHttp &) {
            return RespuestaHttp { "HTTP/1.1 200 OK\r\n" + cabeceras + "Connection: close\r\n\r\n", true };
        });
        QVERIFY(https.escuchar());
        cConnection c(m_autoridad, m_mensajes);
        // The size query needs a session, but not an FTP one.
        QVERIFY(c.CreateConnection(false));
        Prueba p(m_mensajes);
        // For this query RemoteFile is a full URL, where the FTP tests give a plain name.
        p.fichero.RemoteFile
            = QStringLiteral("https://") + https.hostPuerto() + QStringLiteral("/paquete/setup.ini");
        QCOMPARE(p.fichero.QueryFileSize(c), tamano);
        QCOMPARE(p.tomar(), (Estados { { 6, {} }, { codigo, texto } }));
        // The row with the self-signed certificate has no request to look at, since the handshake
        // fails before one is sent.
        if (certificado == QLatin1String("servidor")) {
            QCOMPARE(https.peticiones().size(), 1);
            QCOMPARE(https.peticiones().first().metodo, QByteArray("HEAD"));
        }
        c.Disconnect();
        // After Disconnect the query does not start: -1 and a single 3, with no 6 before it.
        QCOMPARE(p.fichero.QueryFileSize(c), -1);
        QCOMPARE(p.tomar(), (Estados { { 3, QStringLiteral("Not connected.") } }));
    }

    void textos()
    {
        // The position in the list is the status code. The texts are compared letter by letter, so
        // "Suceeded" has to stay spelled as it is.
        const QStringList esperados { "Connected",        "Connection Failed",  "Operation Started",
                                      "Operation Failed", "Operation Suceeded", "Disconnected",
                                      "Query Sent",       "Query Completed",    "Query Failed" };
        for (qint32 i = 0; i <= 8; ++i)
            QCOMPARE(cRemoteFile::FormatMessage(i), esperados.at(i));
        QVERIFY(cRemoteFile::FormatMessage(9).isEmpty());
        QVERIFY(cRemoteFile::FormatMessage(-1).isEmpty());
        // The earlier content shows that the conversion replaces the string and does not append to
        // it.
        QString salida = QStringLiteral("antes");
        cRemoteFile::ConvertBytes2String(QByteArray("abc"), salida);
        QCOMPARE(salida, QStringLiteral("abc"));
        // The explicit size of 5 carries the conversion past the zero byte, where a plain C string
        // would end. The bytes 0x80 and 0xf1 must come out as € and ñ, as in Windows-1252, and the
        // zero as a null character.
        cRemoteFile::ConvertBytes2String(QByteArray("a\x80\xf1\x00z", 5), salida);
        QCOMPARE(salida, QStringLiteral("a€ñ") + QChar(u'\0') + QLatin1Char('z'));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it.
VENNICK_TEST_MAIN(TstFicheroRemoto)
#include "tst_ficheroremoto.moc"
