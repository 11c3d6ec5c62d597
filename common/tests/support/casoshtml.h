#pragma once

// HTML that asks too much of Qt's rich text reader or its layout, and HTML
// that only looks like it, for every door where HTML enters a document: each
// case is either refused with a reason that holds `motivo`, or taken.

#include <QList>
#include <QString>

namespace common::pruebas {

struct CasoHtml
{
    const char *nombre;
    QString html;
    bool admitido;
    QString motivo; // part of the reason of a refused case
};

inline QString repetido(const char *trozo, int veces)
{
    return QString::fromUtf8(trozo).repeated(veces);
}

inline QList<CasoHtml> casosHtml()
{
    const QString tablas = QStringLiteral("tablas una dentro de otra");
    const QString elementos = QStringLiteral("elementos uno dentro de otro");
    const QString palabra = QStringLiteral("palabra de más de");
    const QString oculto = QStringLiteral("dentro de su cabecera, un estilo o un guion");
    return {
        // End tags the reader does not take as such: what they seem to close stays open.
        { "blank after </, 3000 times", repetido("<table><tr><td></ table>", 3000), false, tablas },
        { "blank after </, 25 times", repetido("<table><tr><td></ table>", 25), false, tablas },
        { "tab after </", repetido("<table><tr><td></\ttable>", 25), false, tablas },
        { "line end after </", repetido("<table><tr><td></\ntable>", 25), false, tablas },
        { "upper case, blank after </", repetido("<TABLE><TR><TD></ TABLE>", 25), false, tablas },
        { "upper case end tags", repetido("<TABLE><TR><TD>x</TD></TR></TABLE>", 500), true, QString() },
        { "blanks before > of the end tag", repetido("<table><tr><td>x</td ></tr\n></table\t>", 500), true,
          QString() },
        { "quoted end tag name", repetido("<table><tr><td>x</td></tr></\"table\">", 500), true, QString() },
        { "entity in the tag names", repetido("<t&#97;ble><tr><td>", 25), false, tablas },
        // Comments, declarations and CDATA end where the reader ends them.
        { "tables in a comment", repetido("<!-- <table><tr><td> -->", 3000), true, QString() },
        { "tables in a spaced comment", repetido("< !-- <table><tr><td> -->", 3000), true, QString() },
        { "tables after a comment", repetido("<!-- x --><table><tr><td>", 25), false, tablas },
        { "tables after CDATA", repetido("<![CDATA[x]]><table><tr><td>", 25), false, tablas },
        { "CDATA ends at the first >", repetido("<![CDATA[<div>]]><div>", 200), false, elementos },
        { "entities are text", repetido("&lt;table&gt; &lt;tr&gt; &lt;td&gt; ", 3000), true, QString() },
        // No raw text: tags in a style sheet, a script or a title are read.
        { "tables in a style element", QStringLiteral("<style>") + repetido("<table><tr><td>", 5000), false,
          oculto },
        { "tables in a script", QStringLiteral("<script>") + repetido("<table><tr><td>", 25), false, oculto },
        { "divs in a title", QStringLiteral("<title>") + repetido("<div>", 200), false, oculto },
        { "bold in a title", QStringLiteral("<head><title>Pe<b>llo</b>ra</title></head><p>x</p>"), true,
          QString() },
        { "a head, its title and style",
          QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Inicio</title>"
                         "<style>td > p { margin: 2px }</style></head><body><p>x</p></body></html>"),
          true, QString() },
        { "a table in a row", QStringLiteral("<table><tr><table><tr><td>x</td></tr></table></tr></table>"),
          false, QStringLiteral("fuera de las celdas") },
        { "style sheet of many rules",
          QStringLiteral("<style>") + repetido("p.a { color: red }\n", 2000)
              + QStringLiteral("</style><p>x</p>"),
          false, QStringLiteral("reglas de estilo") },
        // Nesting as the reader builds it.
        { "ten nested tables",
          repetido("<table><tr><td>", 10) + QStringLiteral("x") + repetido("</td></tr></table>", 10), true,
          QString() },
        { "eleven nested tables", repetido("<table><tr><td>", 11), false, tablas },
        { "cells alone imply a table", repetido("<td>", 11) + repetido("<table><td>", 11), true, QString() },
        { "rows alone imply a table", repetido("<tr><td><table>", 11), false, tablas },
        { "paragraphs in bold do not nest", repetido("<p><b>uno", 3000), true, QString() },
        { "items do not nest", repetido("<li>uno", 3000), true, QString() },
        { "items in italics nest", repetido("<li><i>dos", 200), false, elementos },
        { "paragraphs and cells with no end tag",
          repetido("<p>uno", 500) + QStringLiteral("<table>") + repetido("<tr><td>a<td>b", 500)
              + QStringLiteral("</table>"),
          true, QString() },
        { "tags closed at once", repetido("<table/><div/><b/>", 5000), true, QString() },
        { "deep divs", repetido("<div>", 101), false, elementos },
        { "deep unknown tags", repetido("<x-y>", 101), false, elementos },
        { "20000 nested bold", repetido("<b>", 20000) + QStringLiteral("x"), false, elementos },
        { "deep lists", repetido("<ul><li>", 17), false, QStringLiteral("listas o citas") },
        { "lists 16 deep", repetido("<ul><li>", 16) + QStringLiteral("x"), true, QString() },
        { "deep quotes", repetido("<blockquote>", 17), false, QStringLiteral("listas o citas") },
        // Table grids: spans count, and each table around a cell weighs three times more.
        { "span product",
          QStringLiteral("<table>") + repetido("<tr><td colspan=\"100\" rowspan=\"100\">x</td></tr>", 3)
              + QStringLiteral("</table>"),
          false, QStringLiteral("celdas") },
        { "one cell of 100 by 100",
          QStringLiteral("<table><tr><td colspan=100 rowspan=100>x</td></tr></table>"), true, QString() },
        { "spans in nested tables", repetido("<table><tr><td colspan=\"30\" rowspan=\"30\">", 5), false,
          QStringLiteral("demasiado complejas") },
        { "colspan over its bound", QStringLiteral("<table><tr><td colspan=\"100000\">x</td></tr></table>"),
          false, QStringLiteral("colspan") },
        { "rowspan in entities",
          QStringLiteral("<table><tr><td rowspan=\"&#57;&#57;&#57;&#57;\">x</td></tr></table>"), false,
          QStringLiteral("rowspan") },
        { "too many cells", QStringLiteral("<table>") + repetido("<tr><td>x</td></tr>", 20000), false,
          QStringLiteral("celdas") },
        { "ten nested tables, four cells in the last",
          repetido("<table><tr><td>", 9) + QStringLiteral("<table><tr>") + repetido("<td>x</td>", 4)
              + QStringLiteral("</tr></table>"),
          true, QString() },
        { "ten nested tables, five cells in the last",
          repetido("<table><tr><td>", 9) + QStringLiteral("<table><tr>") + repetido("<td>x</td>", 5)
              + QStringLiteral("</tr></table>"),
          false, QStringLiteral("demasiado complejas") },
        { "many tables eight deep",
          QString(repetido("<table><tr><td>", 8) + repetido("</td></tr></table>", 8)).repeated(200), false,
          QStringLiteral("demasiado complejas") },
        // Sizes.
        { "cellpadding at the integer limit",
          QStringLiteral("<table cellpadding=\"2147483647\"><tr><td>x</td></tr></table>"), false,
          QStringLiteral("cellpadding") },
        { "cellspacing, unquoted, spaced tag",
          QStringLiteral("< TABLE CellSpacing = 99999999><tr><td>x</td></tr></table>"), false,
          QStringLiteral("cellspacing") },
        { "width of infinite per cent", QStringLiteral("<table width=\"inf%\"><tr><td>x</td></tr></table>"),
          false, QStringLiteral("width") },
        { "font size in a style", QStringLiteral("<p style=\"font-size: 5000px\">x</p>"), false,
          QStringLiteral("medida de más de 1000") },
        { "padding in a style sheet",
          QStringLiteral("<style>td { padding: 2147483647px }</style><table><tr><td>x</td></tr></table>"),
          false, QStringLiteral("estilo") },
        { "a margin of 400 digits",
          QStringLiteral("<p style=\"margin-bottom:") + QString(400, u'9') + QStringLiteral("px\">x</p>"),
          false, QStringLiteral("medida de más de") },
        { "an escape in a style", QStringLiteral("<p style=\"padding: \\31 e9px\">x</p>"), false,
          QStringLiteral("escapados") },
        { "an escape of a digit in a string",
          QStringLiteral("<style>p { padding: \"\\32 147483647px\" }</style>"), false,
          QStringLiteral("escapados") },
        { "Qt's own style sheet",
          QStringLiteral("<style type=\"text/css\">p, li { white-space: pre-wrap; } "
                         "li.checked::marker { content: \"\\2612\"; }</style><p>x</p>"),
          true, QString() },
        { "an address in a style",
          QStringLiteral("<style>@import url(\"http://127.0.0.1:45123/e.css\");</style>"
                         "<p style=\"background-image: url(http://h:65000/f.png)\">x</p>"),
          true, QString() },
        { "sizes of an ordinary page",
          QStringLiteral(
              "<style>h1 { color: #112233; margin: 12px; font-size: 24pt } td { padding: 4px }</style>"
              "<table width=\"100%\" border=\"1\" cellpadding=\"3\" cellspacing=\"0\">"
              "<tr><td colspan=\"2\" style=\"width: 250px\">a</td></tr><tr><td>b</td><td>c</td></tr>"
              "</table>"),
          true, QString() },
        // Words: up to a blank or the end of a paragraph; inline tags and no-break spaces do not end them.
        { "a word of 1 MB", QString(1024 * 1024, u'x'), false, palabra },
        { "a word over its bound", QString(10001, u'x'), false, palabra },
        { "a word at its bound", QString(10000, u'x'), true, QString() },
        { "a word through bold", repetido("<b>x</b>", 10001), false, palabra },
        { "a word of no-break spaces", repetido("x&nbsp;", 5001), false, palabra },
        { "paragraphs end words",
          repetido("<p>", 1) + QString(9000, u'x') + QStringLiteral("<p>") + QString(9000, u'x'), true,
          QString() },
        { "many short words", repetido("palabra ", 20000), true, QString() },
        { "too many tags", repetido("<br>", 60000), false, QStringLiteral("etiquetas") },
    };
}

} // namespace common::pruebas
