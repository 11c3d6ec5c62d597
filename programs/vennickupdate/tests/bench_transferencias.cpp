// Times a 50 MB download and upload over loopback FTPS with the progress
// hook after every block of 1024 bytes: once with an empty hook, once with a
// hook that lets events run (as the progress window does). Goal: above
// 20 MB/s with the empty hook.
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "programs/vennickupdate/cconnection.h"
#include "programs/vennickupdate/cremotefile.h"
#include "programs/vennickupdate/tests/support/servidorftp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>

namespace {

constexpr qint64 Tamano = 50ll * 1024 * 1024;
const QString kClave = QStringLiteral("clave-del-banco-de-pruebas");

double mbPorSegundo(qint64 bytes, qint64 ms)
{
    return ms > 0 ? double(bytes) / (1024.0 * 1024.0) / (double(ms) / 1000.0) : 0.0;
}

int medir()
{
    testsupport::ScratchFolders carpetas(QStringLiteral("bench"));
    const QString autoridad = carpetas.root() + QStringLiteral("/autoridad.pem");
    const QString casa = carpetas.root() + QStringLiteral("/ftp");
    const QString local = carpetas.root() + QStringLiteral("/local");
    if (!testsupport::pruebatls::escribirAutoridad(autoridad) || !QDir().mkpath(casa)
        || !QDir().mkpath(local))
        return 1;
    {
        QByteArray bytes(Tamano, Qt::Uninitialized);
        QRandomGenerator(52).fillRange(reinterpret_cast<quint32 *>(bytes.data()), Tamano / 4);
        QFile f(casa + QStringLiteral("/grande.bin"));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != Tamano)
            return 1;
    }
    testsupport::OpcionesFtp opciones;
    opciones.contrasena = kClave;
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
    const bool objetivo = [&] {
        bool cumplido = true;
        for (const bool eventos : { false, true }) {
            vennickupdate::ContadoresTransferencia contadores;
            vennickupdate::cRemoteFile fichero(contadores, mensajes);
            qint64 refrescos = 0;
            fichero.setProgreso([&] {
                ++refrescos;
                if (eventos)
                    QCoreApplication::processEvents();
            });
            QElapsedTimer reloj;
            reloj.start();
            fichero.RemoteFile = QStringLiteral("grande.bin");
            const bool bajado = fichero.GetFile(c, local + QStringLiteral("/grande.bin"));
            const qint64 bajada = reloj.restart();
            fichero.RemoteFile = QStringLiteral("subido.bin");
            const bool subido = fichero.UploadFile(c, local + QStringLiteral("/grande.bin"));
            const qint64 subida = reloj.elapsed();
            if (!bajado || !subido) {
                std::fprintf(stderr, "transferencia fallida: %s\n", qPrintable(c.GetLastResponseInfo()));
                return false;
            }
            const double mbBajada = mbPorSegundo(Tamano, bajada);
            const double mbSubida = mbPorSegundo(Tamano, subida);
            std::printf("%s: bajada %lld ms (%.1f MB/s), subida %lld ms (%.1f MB/s), %lld refrescos\n",
                        eventos ? "con eventos" : "gancho vacío", static_cast<long long>(bajada), mbBajada,
                        static_cast<long long>(subida), mbSubida, static_cast<long long>(refrescos));
            if (!eventos)
                cumplido = mbBajada > 20 && mbSubida > 20;
        }
        return cumplido;
    }();
    std::printf("  objetivo: > 20 MB/s con el gancho vacío: %s\n", objetivo ? "cumplido" : "NO cumplido");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    testsupport::initTestProcess("bench_transferencias");
    const int rc = medir();
    testsupport::cleanupTestProcess();
    return rc;
}
