// Times what the HTML gate admits: each shape of the cost corpus at and past
// its bound goes through the gate; each admitted one is then laid out and
// painted as the panel's page view shows it, and put in a report's text and
// saved as PDF. Goal: every admitted text renders in about a second (the
// slowest admitted render is printed last, beside the goal).
// Built, not run by CTest: bench_costehtml [file of HTML to time instead]
#include "common/comprobacionhtml.h"
#include "common/tests/support/casoshtml.h"
#include "report/editortexto.h"
#include "report/guardarinforme.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <cstdio>

namespace {

// A document that reads nothing a text names.
class Documento : public QTextDocument
{
protected:
    QVariant loadResource(int tipo, const QUrl &) override
    {
        if (tipo == QTextDocument::ImageResource) {
            QImage punto(1, 1, QImage::Format_ARGB32);
            punto.fill(Qt::transparent);
            return punto;
        }
        return tipo == QTextDocument::StyleSheetResource ? QVariant(QString()) : QVariant(QByteArray());
    }
};

// The page view: parsed, laid out at the frame's width, its first screen painted.
qint64 vista(const QString &html)
{
    QElapsedTimer reloj;
    reloj.start();
    Documento d;
    d.setHtml(html);
    d.setTextWidth(505);
    d.documentLayout()->documentSize();
    QImage pantalla(505, 271, QImage::Format_RGB32);
    pantalla.fill(Qt::white);
    QPainter p(&pantalla);
    d.drawContents(&p, QRectF(0, 0, 505, 271));
    return reloj.elapsed();
}

// The report: the text put in the editor, then saved as PDF.
qint64 informe(const QString &html, bool *hecho)
{
    QElapsedTimer reloj;
    reloj.start();
    report::EditorTexto editor;
    *hecho = editor.insertarHtml(html).isEmpty();
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    *hecho = *hecho && report::escribirPdf(editor, pdf);
    return reloj.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc > 1) {
        QFile f(QString::fromLocal8Bit(argv[1]));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QString html = QString::fromUtf8(f.readAll());
        bool hecho = false;
        const QString motivo = common::motivoRechazoHtml(html);
        const qint64 enVista = vista(html);
        const qint64 enPdf = informe(html, &hecho);
        std::printf("%s: vista %lld ms, PDF %lld ms\n", motivo.isEmpty() ? "admitido" : qPrintable(motivo),
                    static_cast<long long>(enVista), static_cast<long long>(enPdf));
        return 0;
    }
    qint64 peor = 0;
    QString peorNombre;
    for (const common::pruebas::CasoHtml &caso : common::pruebas::casosCoste()) {
        QElapsedTimer reloj;
        reloj.start();
        const QString motivo = common::motivoRechazoHtml(caso.html);
        const qint64 puerta = reloj.elapsed();
        if (!motivo.isEmpty()) {
            std::printf("%-48s %8lld car. puerta %4lld ms  rechazado: %s\n", caso.nombre,
                        static_cast<long long>(caso.html.size()), static_cast<long long>(puerta),
                        qPrintable(motivo));
            continue;
        }
        const qint64 enVista = vista(caso.html);
        bool hecho = false;
        const qint64 enPdf = informe(caso.html, &hecho);
        std::printf("%-48s %8lld car. puerta %4lld ms  vista %5lld ms  PDF %5lld ms%s\n", caso.nombre,
                    static_cast<long long>(caso.html.size()), static_cast<long long>(puerta),
                    static_cast<long long>(enVista), static_cast<long long>(enPdf),
                    hecho ? "" : "  (PDF fallido)");
        const qint64 total = qMax(enVista, enPdf);
        if (total > peor) {
            peor = total;
            peorNombre = QString::fromUtf8(caso.nombre);
        }
    }
    std::printf("el más lento de lo admitido: %s, %lld ms; objetivo: unos 1000 ms (%s)\n",
                qPrintable(peorNombre), static_cast<long long>(peor),
                peor <= 1500 ? "cumplido" : "NO cumplido");
    return 0;
}
