// Times the check of a 50 MB package (one 48 MB file and 64 small ones),
// made by the built packaging tool: VerificarPaquete reads and hashes every
// byte. Goal: under 1 s.
#include "common/tests/support/testenvironment.h"
#include "programs/vennickupdate/paquete.h"
#include "programs/vennickupdate/tests/paquetesprueba.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

using namespace paquetesprueba;

namespace {

// The size must be a multiple of 4, because only whole 32-bit words are filled. The seed is fixed,
// so calls with the same size return the same bytes.
QByteArray bytesAlAzar(qsizetype tamano)
{
    QByteArray bytes(tamano, Qt::Uninitialized);
    QRandomGenerator azar(51);
    azar.fillRange(reinterpret_cast<quint32 *>(bytes.data()), tamano / 4);
    return bytes;
}

int medir(int repeticiones)
{
    testsupport::ScratchFolders carpetas(QStringLiteral("bench"));
    const auto clave = claveNueva(carpetas.root() + QStringLiteral("/clave"));
    if (!clave)
        return 1;
    const QString fuentes = carpetas.root() + QStringLiteral("/fuentes/");
    QList<Fichero> ficheros;
    // 48 MB here and 64 files of 32 KB below, which are 2 MB, add up to the 50 MB.
    testsupport::writeTestFile(fuentes + QStringLiteral("grande.bin"), bytesAlAzar(48 * 1024 * 1024));
    ficheros.append({ fuentes + QStringLiteral("grande.bin"), QStringLiteral("grande.bin") });
    for (int i = 0; i < 64; ++i) {
        const QString nombre = QStringLiteral("dato%1.txt").arg(i);
        testsupport::writeTestFile(fuentes + nombre, bytesAlAzar(32 * 1024));
        ficheros.append({ fuentes + nombre, QStringLiteral("datos/") + nombre });
    }
    const QString paquete = carpetas.root() + QStringLiteral("/update/9");
    // The folder name, the version given to the tool and the version asked of VerificarPaquete are
    // all 9; change them together.
    const Salida hecho = hacerPaquete(paquete, 9, *clave, QStringLiteral("halvex"), ficheros);
    if (hecho.estado != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(hecho.errores));
        return 1;
    }
    // Measured on the finished package folder rather than on the sources, so the printed size
    // includes whatever else the tool put beside them.
    qint64 total = 0;
    for (const QString &nombre : QDir(paquete).entryList(QDir::Files))
        total += QFileInfo(paquete + u'/' + nombre).size();

    qint64 peor = 0;
    qint64 suma = 0;
    // Each round has its own timer, read before the result is looked at, so that reporting does
    // not count.
    for (int i = 0; i < repeticiones; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        const vennickupdate::ResultadoVerificacion resultado
            = vennickupdate::VerificarPaquete(paquete, 9, clave->publica);
        const qint64 ms = reloj.elapsed();
        // A rejected package ends the benchmark: a check that stopped early would make the times
        // look better than they are.
        if (!resultado) {
            std::fprintf(stderr, "paquete rechazado: %s\n", qPrintable(resultado.texto()));
            return 1;
        }
        peor = std::max(peor, ms);
        suma += ms;
    }
    // The mean is an integer division: 5 rounds adding up to 1204 ms print 240.
    std::printf(
        "VerificarPaquete de un paquete de %.1f MB (%lld ficheros): %d veces, media %lld ms, peor %lld ms\n",
        double(total) / (1024 * 1024), static_cast<long long>(QDir(paquete).entryList(QDir::Files).size()),
        repeticiones, suma / repeticiones, peor);
    // The goal is judged by the slowest round, not the mean, and missing it does not change the
    // exit code.
    std::printf("  objetivo: < 1000 ms: %s\n", peor < 1000 ? "cumplido" : "NO cumplido");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    testsupport::initTestProcess("bench_paquete");
    const QStringList args = app.arguments();
    // Text that is not a number converts to 0 and is raised to 1, so the mean is never divided by
    // zero.
    const int rc = medir(args.size() > 1 ? std::max(1, args.at(1).toInt()) : 5);
    testsupport::cleanupTestProcess();
    return rc;
}
