// Time to write the PDF of a 100-page report with twenty pictures through
// the page renderer. Built, not run by CTest: bench_salidainforme [runs [copy.pdf]]

#include "report/editortexto.h"
#include "report/guardarinforme.h"
#include "report/widgets/pdfinforme.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// About 100 A4 pages of prose, a picture every fifth page.
void llenar(report::EditorTexto &e)
{
    // Each page repeats this one text: nine paragraphs of it doubled, so a page holds it 18 times.
    const QString parrafo = QStringLiteral(
        "El resultado de explotación del ejercicio mejora gracias al crecimiento de las ventas y a la "
        "contención de los gastos de personal, que crecen menos que la cifra de negocios. ");
    for (int pagina = 0; pagina < 100; ++pagina) {
        // Moving the caret to the end makes the next text land after the previous page's break.
        e.setSelectionStart(e.longitud());
        QString texto;
        for (int p = 0; p < 9; ++p)
            texto += parrafo + parrafo + QLatin1Char('\n');
        e.insertarTextoPlano(texto);
        if (pagina % 5 == 0) {
            // A chart-like picture, different each time.
            QImage foto(900, 500, QImage::Format_RGB32);
            foto.fill(Qt::white);
            QPainter p(&foto);
            // A bar's top is 460 less its height, so all twelve stand on one base line. On page 0,
            // b = 11 gives 407 % 400 = 7: top 453, height 7, at x = 810.
            for (int b = 0; b < 12; ++b)
                p.fillRect(40 + b * 70, 460 - (b * 37 + pagina) % 400, 50, (b * 37 + pagina) % 400,
                           QColor::fromHsv((b * 30 + pagina) % 360, 200, 220));
            // The painter is still in scope here, so it is ended by hand to let go of foto before
            // the picture is inserted.
            p.end();
            e.setSelectionStart(e.longitud());
            e.insertarImagen(foto, 50, 50);
        }
        e.setSelectionStart(e.longitud());
        e.insertarSaltoPagina();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks the platform while QApplication is constructed, so the default is set before it. A
    // value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, which max raises to one run.
    const int vueltas = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    report::EditorTexto e;
    llenar(e);
    std::printf("pages %d, pictures %d\n", e.paginas(), e.numeroImagenes());
    for (int v = 0; v < vueltas; ++v) {
        // A fresh buffer for each run keeps destino.size() to that run's PDF alone.
        QBuffer destino;
        destino.open(QIODevice::WriteOnly);
        QElapsedTimer t;
        t.start();
        QString error;
        const bool ok = report::escribirPdf(e, destino, &error);
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("run %d: %s, %.1f ms, %.1f MB (goal: under 3000 ms)\n", v + 1,
                    ok ? "written" : qPrintable(error), ms, destino.size() / 1048576.0);
    }
    // The copy is written after the timed runs, so disk time stays out of the figures.
    if (argc > 2) {
        QFile copia(QString::fromLocal8Bit(argv[2]));
        if (copia.open(QIODevice::WriteOnly | QIODevice::Truncate))
            report::escribirPdf(e, copia);
    }
    return 0;
}
