// Times the download road for a 50 MB package over loopback: the update
// check, the download of every file with the progress window refreshed after
// every block of 1024 bytes, the package's verification and the installer's
// swap on a scratch installation. Goal: under 15 s in all.
//
// Under a display (QT_QPA_PLATFORM=xcb) the progress window shows as a user
// sees it.
#include "common/elapsedclock.h"
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/tests/support/servidorprueba.h"
#include "common/tests/support/testenvironment.h"
#include "programs/vennickupdate/paquete.h"
#include "programs/vennickupdate/tests/paquetesprueba.h"
#include "programs/vennickupdate/tests/support/servidorftp.h"
#include "programs/vennickupdate/widgets/frmmain.h"
#include "programs/vennickupdate/widgets/frmprogress.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

namespace {

// 52,428,800 bytes; it must stay a multiple of 4, since the random fill below writes whole 32-bit
// words.
constexpr qint64 Tamano = 50ll * 1024 * 1024;
// The served folder pub/23 and the update service's answer spell this number out, so all of them
// change together.
constexpr qint64 Id = 23;
const QString kContrasena = QStringLiteral("clave-del-banco-de-descarga");

// A recorder that notes when each message came.
class Cronista : public common::ScopedMessageRecorder
{
public:
    QElapsedTimer reloj;
    QList<qint64> momentos;

protected:
    common::MessageAnswer showMessage(const common::MessageRequest &request) override
    {
        // Noted before the recorder answers, so each entry marks when the message was asked for.
        // The times count from the start of reloj, and momentos runs parallel to the recorded
        // messages.
        momentos << reloj.elapsed();
        return MessageRecorder::showMessage(request);
    }
};

// Prepares the signed package and both servers, drives the real window through one update and
// prints the time of each stage. Returns 1 when the preparation or the run fails, 0 otherwise.
int medir()
{
    testsupport::ScratchFolders carpetas(QStringLiteral("bench"));
    const QString raiz = carpetas.root();
    const QString autoridad = raiz + QStringLiteral("/autoridad.pem");
    const QString instalacion = carpetas.installDir() + QStringLiteral("/vennick");
    const QString casa = raiz + QStringLiteral("/ftp");
    const QString remota = casa + QStringLiteral("/pub/23");
    auto clave = paquetesprueba::claveNueva(raiz + QStringLiteral("/clave"));
    if (!clave || !testsupport::pruebatls::escribirAutoridad(autoridad)
        || !paquetesprueba::escribirClaveInstalacion(instalacion, clave->publica)
        || !QFile::copy(QStringLiteral(VENNICK_CON_NOTA), instalacion + QStringLiteral("/halvex"))
        || !QFile::copy(QStringLiteral(VENNICK_CON_NOTA), raiz + QStringLiteral("/halvex")))
        return 1;
    {
        // The fixed seed 53 gives the same bytes on each run, so timings compare. The fill takes a
        // count of words: 52,428,800 / 4 = 13,107,200. The block frees the buffer before anything
        // is timed.
        QByteArray bytes(Tamano, Qt::Uninitialized);
        QRandomGenerator(53).fillRange(reinterpret_cast<quint32 *>(bytes.data()), Tamano / 4);
        if (!testsupport::writeTestFile(raiz + QStringLiteral("/grande.bin"), bytes))
            return 1;
    }
    // Built straight into the folder the FTP server hands out, so no separate upload step is
    // needed. The halvex packed here is a copy of the same file already placed in the
    // installation; datos/grande.bin is new there, which is why its arrival can mark the end of
    // the installation.
    const paquetesprueba::Salida hecho = paquetesprueba::hacerPaquete(
        remota, Id, *clave, QStringLiteral("halvex"),
        { { raiz + QStringLiteral("/grande.bin"), QStringLiteral("datos/grande.bin") },
          { raiz + QStringLiteral("/halvex"), QStringLiteral("halvex") } });
    if (hecho.estado != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(hecho.errores));
        return 1;
    }
    QElapsedTimer verificar;
    verificar.start();
    // Timed alone here because the later figure covers download and verification together; the two
    // are printed side by side.
    const bool valido = bool(vennickupdate::VerificarPaquete(remota, Id, clave->publica));
    const qint64 msVerificacion = verificar.elapsed();

    testsupport::OpcionesFtp opciones;
    opciones.contrasena = kContrasena;
    testsupport::ServidorFtpPrueba ftp(casa, opciones);
    QString error;
    if (!valido || !ftp.arrancar(&error)) {
        std::fprintf(stderr, "sin paquete o sin servidor: %s\n", qPrintable(error));
        return 1;
    }
    testsupport::ServidorPrueba https(testsupport::ServidorPrueba::Modo::Https,
                                      testsupport::pruebatls::kServidor);
    if (!https.escuchar())
        return 1;
    // Whatever the request, the answer is the same: update 23, to be fetched from pub/23, the
    // folder the package was written to under the FTP root.
    https.setResponder([](const testsupport::PeticionHttp &) {
        return testsupport::RespuestaHttp {
            testsupport::ServidorPrueba::respuesta200("#idactualizacion=23#directorio=pub/23#"), true
        };
    });

    vennickupdate::Ejecucion e;
    e.NombrePublicoPrograma = QStringLiteral("Halvex 2011");
    e.codeName = QStringLiteral("halvex2011");
    e.version = QStringLiteral("1000000");
    e.NombreAplicacion = QStringLiteral("halvex");
    e.LocalPath = instalacion;
    e.carpetaDatos = carpetas.dataRoot();
    e.carpetaActualizador
        = QStringLiteral(VENNICK_INSTALLATION_DIR) + QStringLiteral("/vennickupdate/halvex");
    e.ajustes.servidor = https.hostPuerto();
    e.ajustes.ftp = ftp.hostPuerto();
    e.ajustes.usuarioftp = opciones.usuario;
    e.ajustes.contrasenaftp = kContrasena;
    e.ajustes.clavepublica = clave->publica;
    e.ajustes.certificados = autoridad;

    // Stands in for message boxes from here on, so the run goes ahead without a person to answer.
    Cronista cronista;
    QList<int> fines;
    // Ending the process would end the benchmark too, so the exit code is only noted. The previous
    // terminator is put back once the window is gone.
    const common::ProcessTerminator previo
        = common::setProcessTerminator([&](int codigo) { fines << codigo; });
    qint64 refrescos = 0;
    {
        vennickupdate::frmMain v(e);
        v.show();
        QCoreApplication::processEvents();
        // Counts the calls, not the repaints: UpdateProgress itself refreshes the controls at most
        // every 40 ms within a file, so the printed number is far above the refreshes seen on the
        // screen.
        v.vista().rfFile.setProgreso([&] {
            ++refrescos;
            v.progreso()->UpdateProgress();
        });
        // Started once the window is up, so building it is not counted.
        cronista.reloj.start();
        // No event loop runs after this call, so the check, the download and the start of the
        // installer must all have happened by the time it returns.
        v.Command1_Click();
    }
    common::setProcessTerminator(previo);
    // Read after the block, so it also includes the destruction of the window.
    const qint64 msHastaCompleta = cronista.reloj.elapsed();
    // The installer runs on its own: until the installation holds the new
    // file (under a display its last message then waits for a click).
    const QString nuevo = instalacion + QStringLiteral("/datos/grande.bin");
    QDeadlineTimer limite(60000);
    // A new QFileInfo each turn reads the size afresh. The 10 ms pause is also the grain of the
    // installation figure; after 60 s the loop gives up and instalado stays false.
    while (QFileInfo(nuevo).size() != Tamano && !limite.hasExpired())
        QThread::msleep(10);
    const qint64 msTotal = cronista.reloj.elapsed();
    const bool instalado = QFileInfo(nuevo).size() == Tamano;

    const QList<qint64> &m = cronista.momentos;
    // A complete run has at least two messages, one single termination with code 0 and the new
    // file at full size. The check also guards the reads of m.at(0) and m.at(1) below.
    if (m.size() < 2 || fines != QList<int> { 0 } || !instalado) {
        std::fprintf(stderr, "el camino no llegó a su fin: %s\n", qPrintable(cronista.texts().join(u'|')));
        return 1;
    }
    // The messages: the offer once the package's folder is listed (answered
    // at once), then the completion message after the download and the
    // verification.
    const qint64 msConsulta = m.at(0);
    // For example, messages at 300 ms and 4300 ms give 4000 ms for this stage.
    const qint64 msBajadaYVerificacion = m.at(1) - m.at(0);
    std::printf("consulta, conexión y listado: %lld ms\n", static_cast<long long>(msConsulta));
    std::printf(
        "descarga de %lld MB con %lld refrescos, y verificación: %lld ms (la verificación sola: %lld ms)\n",
        static_cast<long long>(Tamano / (1024 * 1024)), static_cast<long long>(refrescos),
        static_cast<long long>(msBajadaYVerificacion), static_cast<long long>(msVerificacion));
    std::printf("segunda verificación e inicio del instalador: %lld ms\n",
                static_cast<long long>(msHastaCompleta - m.at(1)));
    std::printf("instalación (intercambio): %lld ms\n", static_cast<long long>(msTotal - msHastaCompleta));
    // Missing the goal only changes the printed word; the exit status still reports a completed
    // run.
    std::printf("en total: %lld ms; objetivo < 15000 ms: %s\n", static_cast<long long>(msTotal),
                msTotal < 15000 ? "cumplido" : "NO cumplido");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    testsupport::initTestProcess("bench_descarga");
    // The locals of medir, the servers and scratch folders among them, are gone when it returns,
    // before the test process is cleaned up.
    const int rc = medir();
    testsupport::cleanupTestProcess();
    return rc;
}
