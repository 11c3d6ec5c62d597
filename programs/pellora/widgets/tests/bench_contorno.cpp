// Times the building of the panel's window region from the outline table at
// 96, 120 and 192 dots per inch; the goal is well under 5 ms a build.
#include "programs/pellora/contorno.h"
#include "programs/pellora/widgets/regioncontorno.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int repeticiones = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    pellora::tablaContorno(); // read once, as the program does before its first build

    struct Densidad
    {
        const char *nombre;
        double twips;
    };
    for (const Densidad d :
         { Densidad { "96 dpi (15 twips/px)", 15.0 }, Densidad { "120 dpi (12 twips/px)", 12.0 },
           Densidad { "192 dpi (7.5 twips/px)", 7.5 } }) {
        qint64 masLento = 0;
        qint64 total = 0;
        int rectangulos = 0;
        for (int i = 0; i < repeticiones; ++i) {
            QElapsedTimer reloj;
            reloj.start();
            const QRegion region = pellora::regionContorno(d.twips, d.twips);
            const qint64 ns = reloj.nsecsElapsed();
            total += ns;
            masLento = std::max(masLento, ns);
            rectangulos = region.rectCount();
        }
        std::printf(
            "%-24s %4d builds: %.3f ms each on average, %.3f ms the slowest; region of %d rectangles\n",
            d.nombre, repeticiones, double(total) / repeticiones / 1e6, double(masLento) / 1e6, rectangulos);
    }
    return 0;
}
