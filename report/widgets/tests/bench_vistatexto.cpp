// How the report view keeps up with a long document: a report of about 100
// pages in the window, then the time to show it, to type a character and
// to take the caret to the last page. Built, not run by CTest.
//   bench_vistatexto [paragraphs]
#include "common/memoryreportvariables.h"
#include "common/tests/support/testenvironment.h"
#include "report/editortexto.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "report/widgets/vistatexto.h"
#include "statements/tests/support/statementsfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Set before initTestProcess and the database set-up; a folder already given in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("VENNICK_BUILD_DIR"))
        qputenv("VENNICK_BUILD_DIR", BENCH_BUILD_DIR);
    if (qEnvironmentVariableIsEmpty("VENNICK_SOURCE_DIR"))
        qputenv("VENNICK_SOURCE_DIR", BENCH_SOURCE_DIR);
    testsupport::preferOffscreenPlatform();
    QApplication app(argc, argv);
    testsupport::initTestProcess("bench_vistatexto");
    // toInt gives 0 for an argument that is not a number, and the loop below then leaves the
    // report empty.
    const int parrafos = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1500;
    {
        // The inner block destroys the window, the variables and the database before
        // cleanupTestProcess runs. Within it the window is declared last, so it goes before what
        // its inputs were taken from.
        statementstest::Mundo mundo;
        if (!mundo.preparar(testsupport::TestDatabase::create(testsupport::Engine::SQLite, nullptr),
                            QStringLiteral("bench.locon"), { QStringLiteral("cuerpoanalisis") }))
            return 1;
        common::MemoryReportVariables variables(common::ProgramId::Halvex);
        report::DocumentoInforme::Entradas entradas {
            mundo.conexion(),          mundo.conexion(), variables, mundo.mensajes(),
            common::ProgramId::Halvex, QString(),        QString(), false
        };
        report::Corvane_AnalisisFRM w(entradas);
        QString texto;
        for (int i = 0; i < parrafos; ++i)
            texto += QStringLiteral(
                         "Párrafo %1 del informe, con el texto de un análisis que ocupa una línea.\n")
                         .arg(i);
        // The text goes in before the clock starts, so building and inserting it is not part of
        // the time to show.
        w.Texto().setSelectedText(texto);

        QElapsedTimer reloj;
        reloj.start();
        w.MostrarTexto(0);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            return 1;
        // Exposure alone may leave events pending; running them counts the work they hold in the
        // showing time.
        QCoreApplication::processEvents();
        const qint64 mostrar = reloj.elapsed();
        const int paginas = w.Texto().paginas();

        // The result of the wait is dropped on purpose: the keys below are sent straight to the
        // view, so the bench goes on even if the window system withholds activation.
        w.activateWindow();
        (void)QTest::qWaitForWindowActive(&w);
        w.vistaTexto()->setFocus();
        reloj.restart();
        const int teclas = 20;
        // Events run after each key, so the text cannot gather several characters into one update.
        // The figure is an average: 300 ms for the 20 keys prints as 15.0.
        for (int i = 0; i < teclas; ++i) {
            QTest::keyClick(w.vistaTexto(), Qt::Key_A);
            QCoreApplication::processEvents();
        }
        const double porTecla = reloj.elapsed() / double(teclas);

        // Restarted so the jump to the last page is timed without the typing before it.
        reloj.restart();
        w.UltimaPagina();
        QCoreApplication::processEvents();
        const qint64 ultima = reloj.elapsed();

        std::printf("%d pages: shown in %lld ms, %.1f ms a keystroke, last page in %lld ms\n", paginas,
                    static_cast<long long>(mostrar), porTecla, static_cast<long long>(ultima));
        w.MostrarTexto(0);
    }
    // Runs once the block above has closed the window and the database.
    testsupport::cleanupTestProcess();
    return 0;
}
