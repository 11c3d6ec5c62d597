// Time of the connection list's listing of 50 enciphered connection files:
// the first listing of the process (one key derivation per file) and ten
// later ones (the keys kept by the store's key cache). Built, not run by
// CTest.
//
// Usage: bench_listado [files] [later listings]
#include "common/installationsettings.h"
#include "common/tests/support/testenvironment.h"
#include "data/connectionfile.h"
#include "data/xelcia4.h"
#include "programs/tessaly/listaconexiones.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {

// Milliseconds of one listing; -1 when it did not list every file.
double listar(data::XelCIA4 &store, const QString &carpeta, int ficheros)
{
    // The clock stops right after the listing call, so the checks below cost nothing in the
    // measured time.
    QElapsedTimer reloj;
    reloj.start();
    const tessaly::ListadoConexiones listado = tessaly::listarConexiones(store, carpeta);
    const double ms = double(reloj.nsecsElapsed()) / 1e6;
    if (listado.error != 0 || listado.conexiones.size() != ficheros)
        return -1;
    // The count alone would not notice a file that could not be read, since such a file is still
    // listed, under "#Error#". Requiring the name written by medir proves that each file was
    // really deciphered.
    for (const tessaly::ConexionListada &c : listado.conexiones) {
        if (!c.nombre.startsWith(QStringLiteral("Conexión ")))
            return -1;
    }
    return ms;
}

// Writes the files, empties the key cache, then lists once cold and repeticiones times warm.
// Returns 0 or 1 as the process exit code; missing the target time is printed but does not change
// that code.
int medir(int ficheros, int repeticiones)
{
    testsupport::ScratchFolders scratch(QStringLiteral("listado"));
    if (!QFile::copy(qEnvironmentVariable("VENNICK_SOURCE_DIR")
                         + QStringLiteral("/installdata/instalacion.ini"),
                     scratch.installDir() + QStringLiteral("/instalacion.ini"))) {
        std::fprintf(stderr, "no se encuentra installdata/instalacion.ini (VENNICK_SOURCE_DIR)\n");
        return 1;
    }
    const QString carpeta = scratch.dataRoot() + QStringLiteral("/conexiones");
    data::XelCIA4 store;
    data::ConnectionFile::prepareStore(
        store, common::InstallationSettings(scratch.installDir(), scratch.dataRoot()));
    for (int n = 1; n <= ficheros; ++n) {
        // The number is padded to two digits: 7 gives conexion07.locon, 100 gives
        // conexion100.locon.
        const QString ruta = carpeta + QStringLiteral("/conexion%1.locon").arg(n, 2, 10, QLatin1Char('0'));
        store.Abrir(ruta, 0);
        if (!store.Escribir(QStringLiteral("nombre"), QStringLiteral("Conexión %1").arg(n))
            || !store.Escribir(QStringLiteral("sistema"), n % 2 ? QStringLiteral("N") : QStringLiteral("S"))
            || !store.Escribir(QStringLiteral("pwd"), QStringLiteral("secreta"))) {
            std::fprintf(stderr, "no se pudo escribir %s\n", qPrintable(ruta));
            return 1;
        }
    }
    // The cache is static, shared by all stores of the process, so the keys derived while writing
    // would otherwise make the first listing look like a later one.
    store.Cerrar();
    // As a program just started: no key kept.
    data::XelCIA4::clearKeyCache();

    // The counter belongs to the process and already includes the writing above, so each phase is
    // taken as a difference.
    const quint64 antes = data::XelCIA4::keyDerivations();
    const double primera = listar(store, carpeta, ficheros);
    const quint64 derivacionesPrimera = data::XelCIA4::keyDerivations() - antes;
    double suma = 0;
    double peor = 0;
    for (int i = 0; i < repeticiones; ++i) {
        const double ms = listar(store, carpeta, ficheros);
        // The first listing's failure is noticed here too, which relies on the loop running at
        // least once; main guarantees that.
        if (ms < 0 || primera < 0) {
            std::fprintf(stderr, "el listado no dio todos los ficheros\n");
            return 1;
        }
        suma += ms;
        peor = std::max(peor, ms);
    }
    const quint64 derivacionesLuego = data::XelCIA4::keyDerivations() - antes - derivacionesPrimera;
    std::printf("listado de %d ficheros cifrados\n", ficheros);
    std::printf("  primer listado:     %9.1f ms (%llu derivaciones)\n", primera,
                static_cast<unsigned long long>(derivacionesPrimera));
    std::printf("  %d listados más:    media %7.2f ms, el más lento %7.2f ms (%llu derivaciones)\n",
                repeticiones, suma / repeticiones, peor, static_cast<unsigned long long>(derivacionesLuego));
    // The target is judged by the slowest later listing, not by the mean.
    std::printf("  objetivo de los siguientes: < 200 ms: %s\n", peor < 200 ? "cumplido" : "NO cumplido");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    testsupport::initTestProcess("bench_listado");
    const QStringList args = app.arguments();
    // toInt gives 0 for text that is no number, so "abc" or "-3" means 1 file, not the default 50.
    // The lower bound also keeps the division by repeticiones in medir valid.
    const int ficheros = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 50;
    const int repeticiones = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 10;
    // The result is kept so that the cleanup runs before returning, on failure as well.
    const int rc = medir(ficheros, repeticiones);
    testsupport::cleanupTestProcess();
    return rc;
}
