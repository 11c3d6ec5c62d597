// Speed of opening the strategic policies window (building it, the plan
// row, the loans list, the terms, the plan type and the market analysis)
// for a model of a company with 20 models on SQLite: the first opening, the
// median of ten more, and the opening of a model that gets its new plan row
// and loan. Built, not run by CTest. With "--mostrar [tab]" a model's window
// stays on the screen for a few seconds afterwards, to be looked at.
#include "common/tests/support/testenvironment.h"
#include "strategic/ui/tests/support/politicasfixture.h"
#include "strategic/ui/widgets/politicasestrategicas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace estrategiatest;

namespace {

constexpr int NumeroModelos = 20;

using politicastest::modeloApartado;

double abrir(Mundo &mundo, const Modelo &m,
             std::unique_ptr<strategic::PoliticasEstrategicas> *ventana = nullptr)
{
    QElapsedTimer reloj;
    reloj.start();
    auto w = std::make_unique<strategic::PoliticasEstrategicas>(mundo.empresa(), nullptr);
    w->Inicializar(m.idano, m.idempresa);
    w->show();
    QCoreApplication::processEvents();
    const double ms = double(reloj.nsecsElapsed()) / 1e6;
    if (ventana)
        *ventana = std::move(w);
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool mostrar = argc > 1 && QByteArray(argv[1]) == "--mostrar";
    if (!mostrar)
        testsupport::preferOffscreenPlatform();
    QApplication app(argc, argv);
    testsupport::initTestProcess("bench_politicasestrategicas");
    int salida = 0;
    {
        Mundo mundo;
        QString porque;
        Modelo primero = modeloApartado(0);
        if (!mundo.prepararConModelo(primero, &porque)
            || !politicastest::conEmpresa(mundo, primero, QStringLiteral("Conservas Peña"), &porque)) {
            std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
            return 1;
        }
        for (int i = 1; i < NumeroModelos; ++i) {
            Modelo m = modeloApartado(i);
            // The last model has neither plan row nor loan yet.
            m.filaPlan = m.prestamo = i != NumeroModelos - 1;
            if (!insertarModelo(mundo.dbEmpresa(), m, &porque)) {
                std::fprintf(stderr, "model %d: %s\n", i, qPrintable(porque));
                return 1;
            }
        }

        const Modelo medio = modeloApartado(NumeroModelos / 2);
        const double frio = abrir(mundo, medio);
        std::vector<double> tiempos;
        for (int i = 0; i < 10; ++i)
            tiempos.push_back(abrir(mundo, medio));
        std::sort(tiempos.begin(), tiempos.end());
        std::unique_ptr<strategic::PoliticasEstrategicas> ventana;
        const double nuevo = abrir(mundo, modeloApartado(NumeroModelos - 1), &ventana);
        std::printf("PoliticasEstrategicas, company of %d models on SQLite (target under 300 ms):\n",
                    NumeroModelos);
        std::printf("  first opening:                 %8.2f ms\n", frio);
        std::printf("  median of ten more openings:   %8.2f ms\n", (tiempos[4] + tiempos[5]) / 2);
        std::printf("  opening with a new plan row:   %8.2f ms\n", nuevo);
        if (!mundo.mensajes().texts().isEmpty()) {
            std::fprintf(stderr, "messages: %s\n", qPrintable(mundo.mensajes().texts().join(u'\n')));
            salida = 1;
        }
        if (mostrar) {
            // The model of plan type 1, on the tab given after the option.
            ventana.reset();
            abrir(mundo, medio, &ventana);
            if (auto *pestanas = ventana->findChild<QTabWidget *>(QStringLiteral("TabControl1")))
                pestanas->setCurrentIndex(argc > 2 ? QByteArray(argv[2]).toInt() : 0);
            ventana->move(20, 20);
            QTimer::singleShot(6000, &app, &QCoreApplication::quit);
            app.exec();
        }
    }
    return salida;
}
