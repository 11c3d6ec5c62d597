// Times a 50 MB download and upload over loopback FTPS with the progress
// hook after every block of 1024 bytes: once with an empty hook, once with a
// hook that lets events run (as the progress window does), and the same two
// transfers by the curl program on the same server, each the best of five
// runs (the loopback server's own pace varies from run to run). Goals:
// above 20 MB/s with the empty hook, and each direction within 1.2 times
// curl's time.
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "programs/vennickupdate/cconnection.h"
#include "programs/vennickupdate/cremotefile.h"
#include "programs/vennickupdate/tests/support/servidorftp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cstdio>

namespace {

constexpr qint64 Tamano = 50ll * 1024 * 1024;
constexpr int Veces = 5;
const QString kClave = QStringLiteral("clave-del-banco-de-pruebas");

// 50 MB in 2000 ms give 25. A time of 0 ms gives 0 instead of a division by zero, and so counts as
// missing the speed goal.
double mbPorSegundo(qint64 bytes, qint64 ms)
{
    return ms > 0 ? double(bytes) / (1024.0 * 1024.0) / (double(ms) / 1000.0) : 0.0;
}

// The curl program's time for one transfer, the account handed on its
// standard input; -1 when it is missing or fails.
qint64 tiempoCurl(const QStringList &argumentos, const QString &usuario)
{
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (programa.isEmpty())
        return -1;
    QProcess curl;
    curl.setProgram(programa);
    // "-K -" makes curl read its configuration from standard input, which keeps the password out
    // of the process arguments. With --ssl-reqd curl fails rather than go on without TLS.
    curl.setArguments(QStringList { QStringLiteral("-sS"), QStringLiteral("--ssl-reqd"), QStringLiteral("-K"),
                                    QStringLiteral("-") }
                      + argumentos);
    // The time covers the whole life of the process: its start, the login and the transfer. The
    // cConnection below is opened before its own timing begins.
    QElapsedTimer reloj;
    reloj.start();
    curl.start();
    curl.write(QStringLiteral("user = \"%1:%2\"\n").arg(usuario, kClave).toUtf8());
    // Marks the end of the configuration. Without it curl would go on waiting for more input until
    // the time limit below.
    curl.closeWriteChannel();
    // A run over two minutes counts as a failure, the same as a nonzero exit code.
    if (!curl.waitForFinished(120000) || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl: %s\n", curl.readAllStandardError().constData());
        return -1;
    }
    return reloj.elapsed();
}

int medir()
{
    testsupport::ScratchFolders carpetas(QStringLiteral("bench"));
    // This one certificate file serves both clients: cConnection receives its path, and curl gets
    // it through --cacert.
    const QString autoridad = carpetas.root() + QStringLiteral("/autoridad.pem");
    const QString casa = carpetas.root() + QStringLiteral("/ftp");
    const QString local = carpetas.root() + QStringLiteral("/local");
    if (!testsupport::pruebatls::escribirAutoridad(autoridad) || !QDir().mkpath(casa)
        || !QDir().mkpath(local))
        return 1;
    {
        // The block closes the file, and so flushes it, before the server has to read it, and
        // frees the 50 MB buffer before anything is timed.
        QByteArray bytes(Tamano, Qt::Uninitialized);
        QRandomGenerator(52).fillRange(reinterpret_cast<quint32 *>(bytes.data()), Tamano / 4);
        QFile f(casa + QStringLiteral("/grande.bin"));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != Tamano)
            return 1;
    }
    testsupport::OpcionesFtp opciones;
    opciones.contrasena = kClave;
    // The server's root is the folder that holds grande.bin, so the remote names used below are
    // relative to it. Downloads go to the separate local folder.
    testsupport::ServidorFtpPrueba servidor(casa, opciones);
    QString error;
    if (!servidor.arrancar(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    common::MessageRecorder mensajes;
    vennickupdate::cConnection c(autoridad, mensajes);
    if (!c.CreateConnection(true, servidor.hostPuerto(), opciones.usuario, kClave)) {
        std::fprintf(stderr, "sin conexión: %s\n", qPrintable(c.GetLastResponseInfo()));
        return 1;
    }
    // Declared outside the lambda because the comparison with curl at the end needs the times of
    // the empty hook.
    qint64 bajadaVacia = 0;
    qint64 subidaVacia = 0;
    // A lambda, so that a failed transfer can leave both loops with one return. Its result is the
    // speed goal of the empty-hook pass.
    const bool objetivo = [&] {
        bool cumplido = true;
        for (const bool eventos : { false, true }) {
            vennickupdate::ContadoresTransferencia contadores;
            vennickupdate::cRemoteFile fichero(contadores, mensajes);
            qint64 refrescos = 0;
            // The counter adds up over all rounds and both directions, which is why the line
            // printed below also gives the number of rounds.
            fichero.setProgreso([&] {
                ++refrescos;
                if (eventos)
                    QCoreApplication::processEvents();
            });
            qint64 bajada = -1;
            qint64 subida = -1;
            bool bajado = true;
            bool subido = true;
            for (int vez = 0; vez < Veces; ++vez) {
                QElapsedTimer reloj;
                reloj.start();
                // The download has to come first in each round: it writes the local file that the
                // upload then sends. The remote name is set anew before each call because one
                // object serves both directions.
                fichero.RemoteFile = QStringLiteral("grande.bin");
                // The call stands to the left of &&, so it runs even after an earlier failure,
                // while the flag, once false, stays false.
                bajado = fichero.GetFile(c, local + QStringLiteral("/grande.bin")) && bajado;
                // restart returns the download's time and starts the upload's in one step.
                const qint64 b = reloj.restart();
                fichero.RemoteFile = QStringLiteral("subido.bin");
                subido = fichero.UploadFile(c, local + QStringLiteral("/grande.bin")) && subido;
                const qint64 sub = reloj.elapsed();
                // -1 means no time yet, so the first round is taken as it is and later ones only
                // when shorter: 900, 850 and 870 leave 850.
                bajada = bajada < 0 ? b : qMin(bajada, b);
                subida = subida < 0 ? sub : qMin(subida, sub);
            }
            if (!bajado || !subido) {
                std::fprintf(stderr, "transferencia fallida: %s\n", qPrintable(c.GetLastResponseInfo()));
                return false;
            }
            const double mbBajada = mbPorSegundo(Tamano, bajada);
            const double mbSubida = mbPorSegundo(Tamano, subida);
            std::printf(
                "%s: bajada %lld ms (%.1f MB/s), subida %lld ms (%.1f MB/s), %lld refrescos en %d vueltas\n",
                eventos ? "con eventos" : "gancho vacío", static_cast<long long>(bajada), mbBajada,
                static_cast<long long>(subida), mbSubida, static_cast<long long>(refrescos), Veces);
            // Only the pass with the empty hook decides the goal and supplies the times set
            // against curl; the pass that processes events is just printed.
            if (!eventos) {
                cumplido = mbBajada > 20 && mbSubida > 20;
                bajadaVacia = bajada;
                subidaVacia = subida;
            }
        }
        return cumplido;
    }();
    std::printf("  objetivo: > 20 MB/s con el gancho vacío: %s\n", objetivo ? "cumplido" : "NO cumplido");

    const QString base = QStringLiteral("ftp://") + servidor.hostPuerto() + u'/';
    const QStringList tls { QStringLiteral("--cacert"), autoridad };
    qint64 curlBajada = -1;
    qint64 curlSubida = -1;
    for (int vez = 0; vez < Veces; ++vez) {
        // curl downloads to a file of its own, leaving the local grande.bin untouched as the
        // source of the upload below.
        const qint64 b
            = tiempoCurl(tls
                             + QStringList { QStringLiteral("-o"), local + QStringLiteral("/curl.bin"),
                                             base + QStringLiteral("grande.bin") },
                         opciones.usuario);
        const qint64 sub
            = tiempoCurl(tls
                             + QStringList { QStringLiteral("-T"), local + QStringLiteral("/grande.bin"),
                                             base + QStringLiteral("curl-subido.bin") },
                         opciones.usuario);
        // Covers the -1 of a failed run and also a reading of 0 ms, which could not serve as a
        // divisor. One bad round discards the earlier ones too, so no figure rests on fewer than
        // five.
        if (b <= 0 || sub <= 0) {
            curlBajada = curlSubida = -1;
            break;
        }
        curlBajada = curlBajada < 0 ? b : qMin(curlBajada, b);
        curlSubida = curlSubida < 0 ? sub : qMin(curlSubida, sub);
    }
    // curl may not be installed, so its absence is reported but the benchmark still ends with 0.
    if (curlBajada <= 0 || curlSubida <= 0) {
        std::printf("  curl: no se ha podido medir\n");
        return 0;
    }
    // Below 1 means faster than curl: 1100 ms against 1000 ms gives 1.10 and meets the goal, 1300
    // ms gives 1.30 and misses it.
    const double veces = double(bajadaVacia) / double(curlBajada);
    const double vecesSubida = double(subidaVacia) / double(curlSubida);
    std::printf("curl: bajada %lld ms, subida %lld ms\n", static_cast<long long>(curlBajada),
                static_cast<long long>(curlSubida));
    std::printf("  objetivo: bajada <= 1,2 × curl: %.2f × (%s)\n", veces,
                veces <= 1.2 ? "cumplido" : "NO cumplido");
    std::printf("  objetivo: subida <= 1,2 × curl: %.2f × (%s)\n", vecesSubida,
                vecesSubida <= 1.2 ? "cumplido" : "NO cumplido");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    testsupport::initTestProcess("bench_transferencias");
    // The connection, the server and the scratch folders are locals of medir and are destroyed
    // when it returns, before the process cleanup and while the application object still exists.
    const int rc = medir();
    testsupport::cleanupTestProcess();
    return rc;
}
