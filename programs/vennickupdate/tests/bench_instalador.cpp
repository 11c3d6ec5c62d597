// Times the installation of a 50 MB package into a 200 MB installation
// (400 files of 512 KiB in 20 folders): the check again, the staging copy,
// the writes and their hashes, the swap, the check of the new tree and the
// removal of the old one. Prints the time of each step.
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "programs/vennickupdate/instalador.h"
#include "programs/vennickupdate/tests/paquetesprueba.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

using namespace paquetesprueba;
using namespace vennickupdate::instalador;

namespace {

// The same seed gives the same bytes in every run, so runs work on equal data.
QByteArray bytesAlAzar(qsizetype tamano, quint32 semilla)
{
    QByteArray bytes(tamano, Qt::Uninitialized);
    QRandomGenerator azar(semilla);
    // Fills whole 32-bit words, so the size must be a multiple of 4; otherwise the last bytes
    // would stay uninitialized.
    azar.fillRange(reinterpret_cast<quint32 *>(bytes.data()), tamano / 4);
    return bytes;
}

int medir()
{
    testsupport::ScratchFolders carpetas(QStringLiteral("bench"));
    const auto clave = claveNueva(carpetas.root() + QStringLiteral("/clave"));
    if (!clave)
        return 1;
    const QString instalacion = carpetas.installDir() + QStringLiteral("/vennick");
    // The installation gets the public half of the same key pair that hacerPaquete receives below.
    escribirClaveInstalacion(instalacion, clave->publica);
    // File i goes to folder i % 20, so file 25 lies in carpeta5 and each folder holds 20 files.
    // The seeds are 0 to 399.
    for (int i = 0; i < 400; ++i)
        testsupport::writeTestFile(instalacion
                                       + QStringLiteral("/carpeta%1/fichero%2.bin").arg(i % 20).arg(i),
                                   bytesAlAzar(512 * 1024, quint32(i)));
    // The literal is split because a hex escape takes in every hex digit that follows: in one
    // piece, the E would be read as part of the escape.
    testsupport::writeTestFile(instalacion + QStringLiteral("/halvex"),
                               "\x7f"
                               "ELF");

    // The package replaces 100 of those files (50 MB) and the executable.
    const QString fuentes = carpetas.root() + QStringLiteral("/fuentes/");
    QList<Fichero> ficheros;
    // Names and folders follow the same i % 20 rule as above, so each entry meets an existing
    // file. The seeds start at 1000, which gives the replacements other contents than the files
    // they replace.
    for (int i = 0; i < 100; ++i) {
        const QString nombre = QStringLiteral("fichero%1.bin").arg(i);
        testsupport::writeTestFile(fuentes + nombre, bytesAlAzar(512 * 1024, quint32(1000 + i)));
        ficheros.append({ fuentes + nombre, QStringLiteral("carpeta%1/").arg(i % 20) + nombre });
    }
    testsupport::writeTestFile(fuentes + QStringLiteral("halvex"),
                               "\x7f"
                               "ELF nuevo");
    ficheros.append({ fuentes + QStringLiteral("halvex"), QStringLiteral("halvex") });
    const QString paquete = carpetas.dataRoot() + QStringLiteral("/update/9");
    const Salida hecho = hacerPaquete(paquete, 9, *clave, QStringLiteral("halvex"), ficheros);
    if (hecho.estado != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(hecho.errores));
        return 1;
    }

    QElapsedTimer reloj;
    QList<QPair<const char *, qint64>> pasos;
    Opciones opciones;
    // Accepts whatever it is asked about, since the executables here are stubs of a few bytes with
    // no version note.
    opciones.notaVersionLegible = [](const QString &, const QString &) {
        return true;
    };
    bool escrito = false;
    // Each reading is the time since the start, not the length of the step. A stage other than the
    // first two only sets the flag that is checked after the run.
    opciones.alPasar = [&](Etapa etapa) {
        if (etapa == Etapa::Copiada)
            pasos.append({ "comprobación del paquete y copia de la instalación", reloj.elapsed() });
        else if (etapa == Etapa::Intercambiada)
            pasos.append({ "escritura, resúmenes y sincronización con el disco", reloj.elapsed() });
        else
            escrito = true;
    };
    common::ScopedMessageRecorder mensajes;
    // Started only now, so that making the files and the package stays out of the measurement.
    reloj.start();
    const Resultado resultado = Instalar({ instalacion, paquete }, opciones);
    const qint64 total = reloj.elapsed();
    // The flag is required as well as the result, so a run that never reported the last stage is
    // not printed as a measurement.
    if (resultado != Resultado::Instalada || !escrito) {
        std::fprintf(stderr, "no instalado: %s\n", qPrintable(mensajes.texts().join(u'\n')));
        return 1;
    }
    std::printf("Instalar un paquete de 50 MB en una instalación de 200 MB: %lld ms\n",
                static_cast<long long>(total));
    // Subtracting the previous reading turns running times into step lengths: readings of 300 and
    // 900 with a total of 1000 print 300, 600 and, for the rest, 100.
    qint64 antes = 0;
    for (const auto &[paso, ms] : pasos) {
        std::printf("  %s: %lld ms\n", paso, static_cast<long long>(ms - antes));
        antes = ms;
    }
    std::printf("  comprobación del árbol nuevo y retirada del antiguo: %lld ms\n",
                static_cast<long long>(total - antes));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    testsupport::initTestProcess("bench_instalador");
    // The scratch folders and the message recorder are locals of medir, so they are gone before
    // the process cleanup runs.
    const int rc = medir();
    testsupport::cleanupTestProcess();
    return rc;
}
