// Times the HTML gate over large texts, ordinary and hostile; run by hand,
// not by CTest: bench_comprobacionhtml [runs]. The goal: well under a
// second for any text up to the gate's own bound of characters (1 MiB; a
// page pellora fetches, up to 2 MB, is refused past it at once).
#include "common/comprobacionhtml.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const int veces = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString fila
        = QStringLiteral("<tr><td class=\"a\">Ventas netas</td><td align=\"right\">1.234.567,89 €</td>"
                         "<td style=\"padding: 2px; color: #112233\">12,5 %</td></tr>\n");
    struct Texto
    {
        const char *nombre;
        QString html;
    };
    const Texto textos[] = {
        { "1 MB of paragraphs",
          QString(QStringLiteral("<p>") + QStringLiteral("Una línea corriente de un informe. ").repeated(30)
                  + QStringLiteral("<b>negrita</b></p>\n"))
              .repeated(1024 * 1024 / 1070) },
        { "a table of 3,000 rows",
          QStringLiteral("<table>") + fila.repeated(3000) + QStringLiteral("</table>") },
        { "1 MB of one word", QString(1024 * 1024, u'x') },
        { "1 MB of end tags in 99 bold",
          QStringLiteral("<b>").repeated(99) + QStringLiteral("</zz>").repeated(200000) },
        { "1 MB of entities", QStringLiteral("&amp; &#x41;&nbsp;").repeated(1024 * 1024 / 19) },
        { "1 MB of a style sheet",
          QStringLiteral("<style>")
              + QStringLiteral("p{margin:1px 2px 3px 4px;color:red} ").repeated(27000) },
        { "1 MB in one style rule",
          QStringLiteral("<style>p{") + QStringLiteral("margin:1px;").repeated(95000) },
        { "past the bound: 4 MB of paragraphs",
          QString(QStringLiteral("<p>") + QStringLiteral("Una línea corriente de un informe. ").repeated(30)
                  + QStringLiteral("</p>\n"))
              .repeated(4 * 1024 * 1024 / 1060) },
    };
    for (const Texto &t : textos) {
        qint64 mejor = -1;
        QString motivo;
        for (int i = 0; i < veces; ++i) {
            QElapsedTimer reloj;
            reloj.start();
            motivo = common::motivoRechazoHtml(t.html);
            const qint64 ms = reloj.elapsed();
            mejor = mejor < 0 ? ms : std::min(mejor, ms);
        }
        std::printf("%-30s %8lld chars %6lld ms  %s\n", t.nombre, static_cast<long long>(t.html.size()),
                    static_cast<long long>(mejor), motivo.isEmpty() ? "taken" : qPrintable(motivo));
    }
    return 0;
}
