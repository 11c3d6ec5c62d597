// Speed of opening the statements window on SQLite: a company with 20
// models, the shipped layout of halvex (the small test layout when the
// build's report database has none), then for one model the window made
// (FormatoGrid), abrirModelo (Confirmar_Click with both years, the engine's
// load and the markers) and its first paint; apart, one cell's commit
// (three formula passes and the save). Built, not run by CTest. A second
// argument keeps one window on the screen that many seconds (to look at it).
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/numberbox.h"
#include "strategic/ui/contenidogrid.h"
#include "strategic/ui/widgets/calculando.h"
#include "strategic/ui/widgets/tests/ventanadatosfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>

#include <cstdio>

using namespace estrategiatest;
using namespace ventanatest;

namespace {

// The company's size; the model opened in the measurements is number 10, from the middle.
constexpr int Modelos = 20;

// Keys apart for each model: number 10 has idano 8010 and base 11000, so its rows use 11001 to
// 11005 and its definitions start at 11050. The next model's definitions start at 11150, which
// leaves room for 100.
Modelo modeloNumero(int i)
{
    Modelo m;
    m.idano = 8000 + i;
    const qint64 base = 10000 + qint64(i) * 100;
    m.claveNmenos1 = base + 1;
    m.claveN = base + 2;
    m.clavePolitica = base + 3;
    m.clavePlan = base + 4;
    m.clavePrestamo = base + 5;
    m.primeraClaveDefinicion = base + 50;
    return m;
}

} // namespace

int main(int argc, char *argv[])
{
    testsupport::preferOffscreenPlatform();
    QApplication app(argc, argv);
    testsupport::initTestProcess("bench_introducirdatosfrm1");
    // atoi gives 0 for text that is no number and qMax lifts that to 1, so the averages at the end
    // never divide by zero.
    const int veces = argc > 1 ? qMax(1, atoi(argv[1])) : 10;
    // 0, the value without a second argument, skips the part that keeps a window on the screen.
    const int segundosEnPantalla = argc > 2 ? atoi(argv[2]) : 0;
    int rc = 0;
    {
        Mundo mundo;
        QString why;
        if (!mundo.preparar(&why)) {
            std::fprintf(stderr, "set-up failed: %s\n", qPrintable(why));
            return 1;
        }
        for (int i = 0; i < Modelos; ++i) {
            const Modelo m = modeloNumero(i);
            // The steps run in this order and stop at the first failure, whose reason is then in
            // why. The anomodelo table is created once, in the pass of model 0, and before the
            // first row goes into it.
            if (!insertarModelo(mundo.dbEmpresa(), m, &why)
                || (i == 0
                    && !datatest::crearTablaEsquema(mundo.dbEmpresa(), mundo.motor(),
                                                    QStringLiteral("anomodelo"), &why))
                || !insertar(mundo.dbEmpresa(), QStringLiteral("anomodelo"),
                             { { QStringLiteral("idano"), m.idano },
                               { QStringLiteral("idempresa"), m.idempresa },
                               { QStringLiteral("fechainicio"), m.fechaInicio() } },
                             &why)) {
                std::fprintf(stderr, "model %d: %s\n", i, qPrintable(why));
                return 1;
            }
        }
        // A missing shipped layout is no error: the small one takes its place and the heading line
        // says which was used. The row count, and with it the times, depend on that choice.
        const bool instalada = copiarRejillaInstalada(mundo.dbInformes(), &why);
        if (!instalada && !insertarRejillaPequena(mundo.dbInformes(), &why)) {
            std::fprintf(stderr, "layout: %s\n", qPrintable(why));
            return 1;
        }
        const Modelo m = modeloNumero(Modelos / 2);
        std::printf("statements window, SQLite, %d models, %s layout, %d openings\n", Modelos,
                    instalada ? "shipped" : "small test", veces);

        double abrir = 0;
        double pintar = 0;
        double confirmar = 0;
        int filas = 0;
        for (int vez = 0; vez < veces; ++vez) {
            QElapsedTimer reloj;
            reloj.start();
            // A new window for each pass, so its construction is inside the opening time. It is
            // destroyed at the end of the pass, when no figure is being taken.
            std::unique_ptr<strategic::IntroducirDatosFRM1> ventana = crearVentana(mundo);
            // The closing date is 31 December five years after N-1, that is, of N+4.
            ventana->abrirModelo(m.idano, m.idempresa, m.fechaInicio(), QDate(m.anoNmenos1 + 5, 12, 31));
            abrir += double(reloj.nsecsElapsed()) / 1e6;
            reloj.restart();
            ventana->show();
            // Without it the paint event would still be waiting in the queue and the figure would
            // cover show() alone.
            QCoreApplication::processEvents();
            pintar += double(reloj.nsecsElapsed()) / 1e6;
            strategic::ContenidoGrid &g = ventana->entrada().grid();
            // One less than rowCount, as row 0 is the heading.
            filas = g.rowCount() - 1;

            // One typed amount on the first editable line, committed.
            int fila = 1;
            while (fila < g.rowCount() && !g.FilaEditable(fila))
                ++fila;
            auto *rejilla = ventana->findChild<QTableView *>(QStringLiteral("grid"));
            // The grid counts its heading as row 0 and the table's model does not, so grid row 1
            // is model row 0.
            rejilla->setCurrentIndex(rejilla->model()->index(fila - 1, strategic::columna::AnoN_1));
            rejilla->setFocus();
            // The same model is opened in each pass and keeps what the last one saved, so the
            // amount changes each time (100, 101, 102) and each commit has something new to store.
            // Typing in the cell also brings up the edit box that the next line looks for.
            QTest::keyClicks(rejilla, QString::number(100 + vez));
            auto *caja = ventana->findChild<common::NumberBox *>(QStringLiteral("txt"));
            // Restarted after the typing, so only what the Return key sets off is counted.
            reloj.restart();
            QTest::keyClick(caja, Qt::Key_Return);
            confirmar += double(reloj.nsecsElapsed()) / 1e6;
            // Looked at after the first pass alone; a message there means the opening or the
            // commit complained, and the exit code becomes 1.
            if (vez == 0 && !mundo.mensajes().texts().isEmpty()) {
                std::fprintf(stderr, "messages: %s\n", qPrintable(mundo.mensajes().texts().join(u" | ")));
                rc = 1;
            }
        }
        if (segundosEnPantalla > 0) {
            std::unique_ptr<strategic::IntroducirDatosFRM1> ventana = crearVentana(mundo);
            ventana->abrirModelo(m.idano, m.idempresa, m.fechaInicio(), QDate(m.anoNmenos1 + 5, 12, 31));
            ventana->show();
            // An amount being typed on the third editable line.
            strategic::ContenidoGrid &g = ventana->entrada().grid();
            int fila = 1;
            for (int editables = 0; fila < g.rowCount(); ++fila) {
                if (g.FilaEditable(fila) && ++editables == 3)
                    break;
            }
            auto *rejilla = ventana->findChild<QTableView *>(QStringLiteral("grid"));
            // Waits half a second so that the window is up and can take the focus. With the window
            // as context the timer is dropped if the window goes first.
            QTimer::singleShot(500, ventana.get(), [rejilla, fila] {
                rejilla->setCurrentIndex(rejilla->model()->index(fila - 1, strategic::columna::AnoN));
                rejilla->setFocus();
                QTest::keyClicks(rejilla, QStringLiteral("7"));
            });
            // The progress window as a run writes it, halfway through the experiments.
            strategic::Calculando calculando(ventana.get());
            calculando.CargarFondo(common::ProgramContext::current().programa().LocalPath);
            calculando.setMaximo(10);
            calculando.setValor(4);
            calculando.setTextoSuperior(QStringLiteral("Calculando Test de Stress"));
            calculando.setTextoInferior(QStringLiteral("Tiempo estimado:  17 Segundos "));
            // Comes a second after the typing, so the progress window appears over a grid that is
            // already being edited. The lambda refers to calculando, which stays alive because
            // exec() below does not return until the loop ends.
            QTimer::singleShot(1500, &calculando, [&calculando] { calculando.mostrar(); });
            QTimer::singleShot(segundosEnPantalla * 1000, &app, &QCoreApplication::quit);
            app.exec();
        }
        std::printf("  grid rows: %d\n", filas);
        // The three times are sums over the passes and are printed as averages, not medians, so a
        // slow first opening weighs on them.
        std::printf("  open (FormatoGrid, Confirmar_Click, load, markers): %.2f ms (target < 300 ms)\n",
                    abrir / veces);
        std::printf("  show and first paint: %.2f ms\n", pintar / veces);
        std::printf("  one cell's commit (three formula passes and the save): %.2f ms (target < 50 ms)\n",
                    confirmar / veces);
    }
    testsupport::cleanupTestProcess();
    return rc;
}
