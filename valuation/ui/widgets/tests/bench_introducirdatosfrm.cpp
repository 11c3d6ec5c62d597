// Speed of the history window, offscreen, on SQLite files on disk and one
// core: opening it on a 20-year model whose rows do not exist yet
// (Confirmar_Click: the load, the rows created, the layout) and once they
// are stored, and one commit through the editor (recomputed rows and the
// one-year save). Medians of several runs. Built, not run by CTest.
//
// Usage: bench_introducirdatosfrm [runs]
//        bench_introducirdatosfrm --mirar [seconds]   the window on the
//        model, shown on the current display for a look
#include "common/tests/support/testenvironment.h"
#include "valuation/engine/tests/support/valoracionfixture.h"
#include "valuation/ui/historicomodelo.h"
#include "valuation/ui/widgets/introducirdatosfrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using valoraciontest::Modelo;
using valoraciontest::Mundo;

namespace {

// Takes the vector by value, so the sort leaves the caller's samples in run order. For an even
// count the upper middle value is returned, and an empty vector gives 0.
double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Runs the callable once and returns the elapsed wall-clock time in milliseconds; whatever the
// callable returns is discarded.
template<class F> double ms(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The comparison is strict and uses the unrounded median, so 150.001 ms against 150 prints as
// 150.00 and still reads MISSED.
void linea(const char *que, const std::vector<double> &v, double objetivo)
{
    const double m = mediana(v);
    std::printf("%-52s median %7.2f ms (%zu runs)  target < %.0f ms: %s\n", que, m, v.size(), objetivo,
                m < objetivo ? "met" : "MISSED");
}

// The three steps build on each other: the databases, then the empresas table, then the row for
// the model's company. The first failure skips the rest and its reason is printed.
bool preparar(Mundo &w, const Modelo &m)
{
    QString why;
    bool sinServidor = false;
    if (!w.preparar(m, testsupport::Engine::SQLite, &why, &sinServidor)
        || !datatest::crearTablaEsquema(w.dbPrograma(), testsupport::Engine::SQLite,
                                        QStringLiteral("empresas"), &why)
        || !datatest::ejecutar(w.dbPrograma(),
                               QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (?, ?)"),
                               { m.idempresa, QStringLiteral("Acme, S.L.") }, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return false;
    }
    return true;
}

QString instalacion()
{
    // With the variable unset the path becomes "/installation".
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
}

} // namespace

int main(int argc, char **argv)
{
    const bool mirar = argc > 1 && std::strcmp(argv[1], "--mirar") == 0;
    // Has to happen before the QApplication is constructed, because that is when Qt picks its
    // platform. A platform already set is respected, and the --mirar mode keeps the real display.
    if (!mirar && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    QApplication app(argc, argv);
    testsupport::initTestProcess("bench_introducirdatosfrm");

    if (mirar) {
        Mundo w;
        Modelo m;
        if (!preparar(w, m))
            return 1;
        valuation::IntroducirdatosFRM v(w.programa(), w.mensajes(), instalacion());
        v.abrirModelo(m.idano, m.idempresa, m.fechaInicio, m.fechaFinal);
        v.show();
        auto *grid = v.findChild<QTableView *>(QStringLiteral("grid"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Right);
        // The argument is in seconds, so 5 gives 5000 ms; without it the window stays for 20
        // seconds.
        QTimer::singleShot(argc > 2 ? std::atoi(argv[2]) * 1000 : 20000, &app, &QApplication::quit);
        return app.exec();
    }

    // Text that is not a number, zero and negative counts all end up as one run.
    const int veces = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    cpu_set_t uno;
    CPU_ZERO(&uno);
    CPU_SET(sched_getcpu(), &uno);
    // Ties this thread to the core it is running on at this moment; 0 stands for the calling
    // thread.
    sched_setaffinity(0, sizeof uno, &uno);

    std::vector<double> aperturaNueva, apertura, commit;
    for (int i = 0; i < veces; ++i) {
        Mundo w;
        Modelo m;
        // With no stored years, the first opening has to create the rows.
        m.anos.clear();
        if (!preparar(w, m))
            return 1;
        valuation::IntroducirdatosFRM v(w.programa(), w.mensajes(), instalacion());
        v.show();
        // Both end years count: 2001 to 2020 makes 20.
        const QDate desde(2001, 1, 1), hasta(2020, 12, 31);
        aperturaNueva.push_back(ms([&] { v.abrirModelo(m.idano, m.idempresa, desde, hasta); }));
        // Runs on the same window and database as the opening before it, so the rows now exist;
        // swapping the two would change what each measures.
        apertura.push_back(ms([&] { v.Confirmar_Click(); }));
        auto *grid = v.findChild<QTableView *>(QStringLiteral("grid"));
        auto *txt = v.findChild<QLineEdit *>(QStringLiteral("txt"));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(8, 10));
        // Typing the digit stays outside the clock; the timed part is the Return key that commits
        // it.
        QTest::keyClick(grid, '7');
        commit.push_back(ms([&] { QTest::keyClick(txt, Qt::Key_Return); }));
        // The key went to grid row 8 but the text is read from row 7 of the history, so the check
        // covers more than the edited cell. Any failure ends the benchmark without figures.
        if (!v.historico().DatosCargados() || w.mensajes().count() > 0
            || v.historico().texto(7, 10) != QStringLiteral("7,00")) {
            std::fprintf(stderr, "the model did not load or save: %s\n",
                         qPrintable(w.mensajes().texts().join(u'\n')));
            return 1;
        }
    }
    linea("open the window, 20 years, rows created", aperturaNueva, 150);
    linea("open the window, 20 years stored", apertura, 150);
    linea("one commit through the editor", commit, 20);
    return 0;
}
