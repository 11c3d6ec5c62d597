// Benchmark of opening the two line dialogs of the statements window for a
// model of a company with 20 models, on SQLite: the projection data dialog
// (layout read, definition read, window shown) and the accrual dialog.
// "--mirar" leaves both open for ten seconds, to be looked at on a display.
#include "common/programcontext.h"
#include "common/tests/support/testenvironment.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/ui/tests/support/rejilladps.h"
#include "strategic/ui/widgets/definirdpsfrm.h"
#include "strategic/ui/widgets/politicasestrategicasdpsfrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace estrategiatest;

namespace {

// Two positions have a special part below: model 19, the last, starts without definition rows, and
// model 10 (kModelos / 2) is the one opened in the repeated measurements.
constexpr int kModelos = 20;

// Model i of the company, its keys apart from every other model's.
Modelo modelo(int i)
{
    // Seven keys move by the same step, while the company id stays as the fixture sets it, so the
    // models belong to one company. Model 0 keeps the fixture's keys and model 10 has 100000 added
    // to each. The step has to stay larger than the spread of the keys within one model, or two
    // models would collide.
    Modelo m;
    const qint64 salto = 10000 * i;
    m.idano += salto;
    m.claveNmenos1 += salto;
    m.claveN += salto;
    m.clavePolitica += salto;
    m.clavePlan += salto;
    m.clavePrestamo += salto;
    m.primeraClaveDefinicion += salto;
    return m;
}

// The profit-and-loss lines of the layout at level 3, under headings of level 2.
QList<LineaRejilla> rejilla()
{
    QList<LineaRejilla> lineas;
    for (int bloque = 0; bloque < 4; ++bloque) {
        lineas.append({ QStringLiteral("PYGH%1").arg(bloque), 2, false });
        for (const auto &tabla :
             { statements::tablaOperacionesContinuadas(), statements::tablaIngresosFinancieros(),
               statements::tablaGastosFinancieros() }) {
            for (const statements::RegistroDefinicion &r : tabla)
                lineas.append(
                    { r.campo.toString() + (bloque ? QString::number(bloque) : QString()), 3, true });
        }
    }
    return lineas;
}

// Times each run apart and prints the median, which one slow run hardly moves, beside the slowest.
// With 20 runs ms[10] is the upper of the two middle values. veces must be at least 1, as an empty
// vector has no element to read.
void medir(const char *que, int veces, const std::function<void()> &paso)
{
    std::vector<double> ms;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        paso();
        ms.push_back(double(reloj.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-60s median %8.2f ms, slowest %8.2f ms (%d runs)\n", que, ms[ms.size() / 2], ms.back(),
                veces);
}

} // namespace

int main(int argc, char *argv[])
{
    // QApplication chooses its platform plugin while it is constructed, so the preference has to
    // be set before.
    testsupport::preferOffscreenPlatform();
    QApplication app(argc, argv);
    testsupport::initTestProcess("bench_definirdps");
    const bool mirar = app.arguments().contains(QStringLiteral("--mirar"));
    {
        // Lives in an inner block so that the databases are closed down before cleanupTestProcess,
        // while the application object still exists.
        Mundo mundo;
        QString porque;
        if (!mundo.preparar(&porque)) {
            std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
            return 1;
        }
        for (int i = 0; i < kModelos; ++i) {
            // The last model has no definition rows yet.
            Modelo mi = modelo(i);
            mi.definiciones = i + 1 < kModelos;
            if (!insertarModelo(mundo.dbEmpresa(), mi, &porque)) {
                std::fprintf(stderr, "model %d: %s\n", i, qPrintable(porque));
                return 1;
            }
        }
        // The layout goes into the report database, apart from the company's models, so one table
        // serves all 20.
        if (!crearRejillaDPS(mundo.dbInformes(), rejilla())) {
            std::fprintf(stderr, "layout table\n");
            return 1;
        }
        common::ProgramContext &contexto = common::ProgramContext::current();
        // The dialogs are only handed the company; the report database has to be in the context
        // before the first of them opens. The pointer refers to a member of mundo and is good only
        // as long as this block.
        contexto.baseDatosInformes = &mundo.informes();
        if (mirar)
            contexto.programa().LocalPath
                = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
        const Modelo m = modelo(kModelos / 2);

        medir("DefinirDPS_FRM: created, Inicializar, shown (full layout)", 20, [&] {
            auto *d = new strategic::DefinirDPS_FRM(mundo.empresa(), nullptr);
            d->Inicializar(m.idano, QStringLiteral("PYG6"), QStringLiteral("Gastos de personal"), 2, 1);
            d->show();
            // Delivers the show and paint events, so the first paint is part of the measured time.
            QCoreApplication::processEvents();
            d->close();
            // close() leaves the deletion pending, and processEvents does not carry out deferred
            // deletes. Sending them by hand frees each dialog within its own run instead of
            // letting 20 pile up.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        medir("DefinirDPS_FRM: the same, left with Salir (the line saved)", 20, [&] {
            auto *d = new strategic::DefinirDPS_FRM(mundo.empresa(), nullptr);
            d->Inicializar(m.idano, QStringLiteral("600"), QStringLiteral("Compras"), 2, 1);
            d->show();
            QCoreApplication::processEvents();
            // The button is clicked by method name, without a mouse event, so no pointer handling
            // enters the figure.
            QMetaObject::invokeMethod(d->findChild<QObject *>(QStringLiteral("Command1")), "click");
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        const Modelo sinFilas = modelo(kModelos - 1);
        // Measured once because the opening itself makes the missing rows: a second run would find
        // them and time the ordinary case.
        medir("DefinirDPS_FRM: a model without definition rows (rows made)", 1, [&] {
            auto *d = new strategic::DefinirDPS_FRM(mundo.empresa(), nullptr);
            d->Inicializar(sinFilas.idano, QStringLiteral("PYG6"), QStringLiteral("Gastos de personal"), 1,
                           1);
            d->show();
            QCoreApplication::processEvents();
            d->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        medir("PoliticasEstrategicasDPS_FRM: created, Inicializar, shown", 20, [&] {
            auto *d = new strategic::PoliticasEstrategicasDPS_FRM(mundo.empresa(), nullptr);
            // 18000 is the line's year-N balance, the cap for the three yearly amounts.
            d->Inicializar(18000.0, m.idano, QStringLiteral("NPA3"), QStringLiteral("Subvenciones"), 4);
            d->show();
            QCoreApplication::processEvents();
            d->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });

        if (mirar) {
            auto *d = new strategic::DefinirDPS_FRM(mundo.empresa(), nullptr);
            d->Inicializar(m.idano, QStringLiteral("PYG6"), QStringLiteral("Gastos de personal"), 2, 1);
            d->move(0, 0);
            d->show();
            auto *corto = new strategic::DefinirDPS_FRM(mundo.empresa(), nullptr);
            corto->Inicializar(m.idano, QStringLiteral("PYG1"),
                               QStringLiteral("Importe neto de la cifra de negocio"), 2, 2);
            corto->move(790, 0);
            corto->show();
            auto *p = new strategic::PoliticasEstrategicasDPS_FRM(mundo.empresa(), nullptr);
            p->Inicializar(18000.0, m.idano, QStringLiteral("NPA3"),
                           QStringLiteral("Subvenciones, donaciones y legados recibidos"), 4);
            p->move(790, 420);
            p->show();
            // Ends the event loop after ten seconds, even if nobody closes the windows.
            QTimer::singleShot(10000, &app, &QCoreApplication::quit);
            app.exec();
        }
        // Messages the dialogs raised are listed for the reader; they do not change the exit code.
        std::printf("messages: %lld\n", static_cast<long long>(mundo.mensajes().count()));
        for (const QString &t : mundo.mensajes().texts())
            std::printf("  %s\n", qPrintable(t));
    }
    testsupport::cleanupTestProcess();
    return 0;
}
