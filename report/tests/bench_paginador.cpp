// Pagination times of a 100-page report: the first layout, then the caret's
// page asked again and again (answered from the layout already made), the
// layout after an edit, keystrokes on page 50 (each one followed by the
// caret's page, as the view asks), and the layout after a merge's
// replacements and after a change of margins (the whole document).
// The typing is timed again in the same report without page breaks (one
// run of text laid out again at every keystroke), and in one whose tall
// charts float (the text after them fills the page before), so that nearly
// every page starts with a chart: with a page break every ten pages or so,
// then without page breaks, then without them and with headings among the
// paragraphs.
// Every keystroke, and every step of the layout put off after one, should
// take less than 16 ms (a frame).
// Built, not run by CTest: bench_paginador [runs]

#include "report/editortexto.h"
#include "report/paginador.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Runs of prose paragraphs, each run followed by a page break (every
// saltoCada-th run; 0: none) or a paragraph end; a small table after every
// tablaCada-th run, the picture after every imagenCada-th run (0: none).
struct Relleno
{
    int vueltas = 100;
    QString parrafo;
    int parrafos = 9;
    int tablaCada = 0;
    QImage imagen;
    int imagenCada = 0;
    int saltoCada = 0;
};

void llenar(report::EditorTexto &e, const Relleno &r)
{
    for (int k = 0; k < r.vueltas; ++k) {
        e.setSelectionStart(e.longitud());
        QString texto;
        for (int p = 0; p < r.parrafos; ++p)
            texto += r.parrafo + QLatin1Char('\n');
        e.insertarTextoPlano(texto);
        if (r.tablaCada > 0 && k % r.tablaCada == 0) {
            e.insertarTabla(4, 3);
            for (int f = 1; f <= 4; ++f)
                for (int c = 1; c <= 3; ++c)
                    e.setTextoCelda(e.numeroTablas(), f, c, QStringLiteral("@c%1@").arg(f * 10 + c));
            e.setSelectionStart(e.longitud());
        }
        if (r.imagenCada > 0 && k % r.imagenCada == 0)
            e.insertarImagen(r.imagen, 100, 100);
        e.setSelectionStart(e.longitud());
        if (r.saltoCada > 0 && k % r.saltoCada == r.saltoCada - 1)
            e.insertarSaltoPagina();
        else
            e.insertarTextoPlano(QStringLiteral("\n"));
    }
}

// About 100 A4 pages: prose paragraphs, a small table every ten pages and
// a picture now and then; with saltos a page break after every page.
void llenar(report::EditorTexto &e, bool saltos)
{
    const QString frase = QStringLiteral(
        "El resultado de explotación del ejercicio mejora gracias al crecimiento de las ventas y a la "
        "contención de los gastos de personal, que crecen menos que la cifra de negocios. ");
    QImage foto(200, 120, QImage::Format_RGB32);
    foto.fill(Qt::darkCyan);
    llenar(e, { 100, frase + frase, 9, 10, foto, 25, saltos ? 1 : 0 });
}

// About 90 pages: prose and, after every 13 paragraphs, a chart half a page
// high; with saltos a page break after every eighth chart.
void llenarConGraficos(report::EditorTexto &e, bool saltos)
{
    QImage grafico(500, 470, QImage::Format_RGB32);
    grafico.fill(Qt::darkBlue);
    llenar(e,
           { 90,
             QStringLiteral("La rentabilidad económica del plan se mantiene por encima del coste de la deuda "
                            "en los tres ejercicios, de modo que el endeudamiento adicional eleva la "
                            "rentabilidad financiera. "),
             13, 0, grafico, 1, saltos ? 8 : 0 });
}

// About 90 pages as llenarConGraficos without page breaks, with a heading
// in every run at a place of its own, so that the floats bring headings to
// a page's foot that then keep with what follows.
void llenarConTitulos(report::EditorTexto &e)
{
    const QString parrafo = QStringLiteral(
        "<p>La rentabilidad económica del plan se mantiene por encima del coste de la deuda en los tres "
        "ejercicios, de modo que el endeudamiento adicional eleva la rentabilidad financiera.</p>");
    QString html;
    for (int k = 0; k < 90; ++k) {
        for (int p = 0; p < 13; ++p) {
            if (p == (5 * k) % 13)
                html += QStringLiteral("<h3>Epígrafe %1</h3>").arg(k);
            html += parrafo;
        }
        html += QStringLiteral("<p align=\"center\">@grafico@</p>");
    }
    e.cargarHtml(html);
    QImage grafico(500, 470, QImage::Format_RGB32);
    grafico.fill(Qt::darkBlue);
    for (int p = e.find(QStringLiteral("@grafico@"), 0); p >= 0; p = e.find(QStringLiteral("@grafico@"), p)) {
        e.setSelectionStart(p);
        e.setSelectionLength(9);
        e.insertarImagen(grafico, 100, 100);
    }
}

// Keystroke times: the median, the 99th percentile and the worst, as a
// keystroke that stalls now and then is what the user feels.
QString resumen(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const auto percentil = [&](double p) {
        return ms[std::min(ms.size() - 1, std::size_t(std::ceil(p * double(ms.size()))) - 1)];
    };
    return QString::asprintf("median %.2f ms, 99th percentile %.2f ms, worst %.2f ms (%zu keystrokes)",
                             percentil(0.5), percentil(0.99), ms.back(), ms.size());
}

// Keystrokes from offset desde on, each followed by the caret's page as the
// page view asks it (the layout put off past a few pages), then the pages
// put off laid out as the view does while the user pauses, a step at a time.
struct Tecleo
{
    std::vector<double> teclas;
    std::vector<double> pasos; // each step of the layout put off
};

Tecleo teclear(report::EditorTexto &e, int desde, int teclas)
{
    (void)e.posicionEntrada();
    Tecleo out;
    QElapsedTimer t;
    for (int k = 0; k < teclas; ++k) {
        t.start();
        e.setSelectionStart(desde + k);
        e.insertarTextoPlano(QStringLiteral("x"));
        {
            const report::Paginador::Provisional vista(e.paginador());
            (void)e.posicionEntrada();
        }
        out.teclas.push_back(t.nsecsElapsed() / 1e6);
        for (bool queda = e.paginador().pendiente(); queda;) {
            t.restart();
            queda = e.paginador().avanzar();
            out.pasos.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    return out;
}

QString resumen(const Tecleo &t)
{
    QString s = resumen(t.teclas);
    if (!t.pasos.empty())
        s += QStringLiteral("; pages put off laid out in %1 steps, worst %2 ms")
                 .arg(t.pasos.size())
                 .arg(*std::max_element(t.pasos.begin(), t.pasos.end()), 0, 'f', 2);
    return s;
}

// 200 keystrokes in the middle page, each followed by the caret's page.
void teclearEnMedio(report::EditorTexto &e, int vuelta, const char *que)
{
    const int medio = e.offsetDe({ e.paginas() / 2, 5, 10 });
    const Tecleo ms = teclear(e, medio, 200);
    std::printf("run %d: %s (%d pages), keystroke on page %d: %s\n", vuelta, que, e.paginas(),
                e.posicionDe(medio).pagina, qPrintable(resumen(ms)));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int vueltas = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    for (int v = 0; v < vueltas; ++v) {
        report::EditorTexto e;
        llenar(e, true);
        QElapsedTimer t;
        t.start();
        const int paginas = e.paginas();
        const double primera = t.nsecsElapsed() / 1e6;

        const int maquetaciones = e.paginador().maquetaciones();
        t.restart();
        const int preguntas = 10000;
        int suma = 0;
        for (int i = 0; i < preguntas; ++i) {
            e.setSelectionStart((i * 7919) % e.longitud());
            suma += e.posicionEntrada().pagina;
        }
        const double porPregunta = t.nsecsElapsed() / 1e3 / preguntas;
        const bool sinMaquetar = e.paginador().maquetaciones() == maquetaciones;

        e.setSelectionStart(100);
        e.insertarTextoPlano(QStringLiteral("cambio "));
        t.restart();
        (void)e.posicionEntrada();
        const double trasCambio = t.nsecsElapsed() / 1e6;

        // Merge-style work: find a placeholder, replace it, find the next.
        t.restart();
        int reemplazos = 0;
        for (int k = 0; k < 1800; ++k) {
            const QString marca = QStringLiteral("@c%1@").arg(11 + k % 3);
            const int p = e.find(marca, 0);
            if (p >= 0) {
                e.setSelectedText(QStringLiteral("@c%1@").arg(11 + (k + 1) % 3));
                ++reemplazos;
            }
        }
        const double reemplazar = t.nsecsElapsed() / 1e6;
        t.restart();
        (void)e.paginas();
        const double trasCombinar = t.nsecsElapsed() / 1e6;
        std::printf("run %d: 1800 finds with %d replacements in %.1f ms, then the layout %.1f ms\n", v + 1,
                    reemplazos, reemplazar, trasCombinar);

        // Typing on page 50: a character, then the caret's page.
        const int desde = e.offsetDe({ 50, 5, 10 });
        const Tecleo ms = teclear(e, desde, 200);
        std::printf("run %d: keystroke on page %d: %s\n", v + 1, e.posicionDe(desde).pagina,
                    qPrintable(resumen(ms)));

        // The whole document again: the margins change.
        e.setPageMarginL(e.PageMarginL() + 15);
        t.restart();
        (void)e.paginas();
        std::printf("run %d: whole layout after a change of margins %.1f ms\n", v + 1,
                    t.nsecsElapsed() / 1e6);

        std::printf("run %d: %d pages, %d characters; first pagination %.1f ms; caret's page %.2f us "
                    "each (%s); after an edit %.1f ms (%d)\n",
                    v + 1, paginas, e.longitud(), primera, porPregunta,
                    sinMaquetar ? "no new layout" : "LAID OUT AGAIN", trasCambio, suma % 10);

        report::EditorTexto sinSaltos;
        llenar(sinSaltos, false);
        teclearEnMedio(sinSaltos, v + 1, "without page breaks");
        for (const bool saltos : { true, false }) {
            report::EditorTexto graficos;
            llenarConGraficos(graficos, saltos);
            teclearEnMedio(graficos, v + 1,
                           saltos ? "charts that float, page breaks" : "charts that float, no page breaks");
        }
        report::EditorTexto titulos;
        llenarConTitulos(titulos);
        teclearEnMedio(titulos, v + 1, "charts that float, headings, no page breaks");
    }
    return 0;
}
