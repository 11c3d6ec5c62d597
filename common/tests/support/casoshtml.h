/*
 * Builds two tables of test input: pieces of HTML, each with the verdict expected for it and, for
 * a refusal, a piece of the message. The first table covers how tags, nesting, grids, sizes and
 * words are read; the second covers cost, with many cases set close on both sides of a bound.
 * Small helpers repeat fragments to reach a given depth, count or length, so the numbers of a case
 * come from their arguments. Nothing is kept between calls: each call builds its list anew, the
 * largest texts holding about a million characters.
 */
#pragma once

// HTML that asks too much of Qt's rich text reader or its layout, and HTML
// that only looks like it, for every door where HTML enters a document: each
// case is either refused with a reason that holds `motivo`, or taken.

#include <QList>
#include <QString>

namespace common::pruebas {

// One row of the tables. The lists fill it by position, so the order of the fields matters: html
// and motivo have the same type, and swapping them would still compile.
struct CasoHtml
{
    // Not owned. The lists give string literals, which outlive every copy of the row; a name built
    // at run time would have to be kept alive by its maker.
    const char *nombre;
    QString html;
    // Goes together with motivo: the rows set to true leave the reason empty, and the rows set to
    // false give one.
    bool admitido;
    // To be looked for inside the message, not compared with the whole of it: several rows give a
    // single word, such as "colspan" or "celdas".
    QString motivo; // part of the reason of a refused case
};

// Joins veces copies of a UTF-8 fragment with nothing between them. When the fragment leaves its
// tags open, the count is also the depth: "<div>" 101 times gives 101 divs one inside another.
// Balanced nesting takes two calls with the same count, one for the opening tags and one for the
// closing tags. A count of zero or less gives an empty text.
inline QString repetido(const char *trozo, int veces)
{
    return QString::fromUtf8(trozo).repeated(veces);
}

// Cases about what the reader makes of the markup. Many come in pairs that differ in one detail,
// so that a check which is too strict fails as surely as one which is too lax: ten nested tables
// are taken and eleven refused, lists 16 deep are taken and 17 refused. When a bound changes, both
// rows of its pair have to move with it.
inline QList<CasoHtml> casosHtml()
{
    // Ten levels are taken, eleven refused. The short cases use 25 copies of a table, a row and a
    // cell, which leaves at most 75 elements open, fewer than the 101 of "deep divs", so the depth
    // of the tables is what they exceed. The case of 3000 copies passes both depths and still
    // expects this reason.
    const QString tablas = QStringLiteral("tablas una dentro de otra");
    // Expected where the depth comes from elements other than tables, from 101 divs or unknown
    // tags up to 20000 bold tags. Items show the difference between count and depth: 3000 plain
    // items are taken, as each closes the one before, while 200 items holding an open italic tag
    // are refused.
    const QString elementos = QStringLiteral("elementos uno dentro de otro");
    // The bound is 5000 characters: 5000 are taken and 5001 refused. Markup does not count but
    // what it shows does, so "x&nbsp;" 2501 times makes 5002 characters. Two runs of 4500 in
    // separate paragraphs are taken, although they add up to 9000.
    const QString palabra = QStringLiteral("palabra de más de");
    // Shared by the cases that open a style, script or title element and put tables or divs in it.
    // A title holding only bold text is taken, so markup in a title is not refused as such.
    const QString oculto = QStringLiteral("dentro de su cabecera, un estilo o un guion");
    // For the grids, let a cell of the outermost table weigh 1 and each table around it multiply
    // that by 3. Nine nested tables of one cell add up to 9841, and a cell of the tenth weighs
    // 19683. Four cells there make 88573 in all, which is taken; five make 108256, which is
    // refused. Spans multiply too: five nested cells of 30 by 30 weigh 900 × 121 = 108900. Some
    // sizes are written indirectly: "&#57;" is the digit 9, so the rowspan reads 9999, and the CSS
    // escape "\31 " is the digit 1, which turns the padding into 1e9px.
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
        { "a word of 1 MB", QString(1000000, u'x'), false, palabra },
        { "a word over its bound", QString(5001, u'x'), false, palabra },
        { "a word at its bound", QString(5000, u'x'), true, QString() },
        { "a word through bold", repetido("<b>x</b>", 5001), false, palabra },
        { "a word of no-break spaces", repetido("x&nbsp;", 2501), false, palabra },
        { "paragraphs end words",
          repetido("<p>", 1) + QString(4500, u'x') + QStringLiteral("<p>") + QString(4500, u'x'), true,
          QString() },
        { "many short words", repetido("palabra ", 20000), true, QString() },
        { "too many tags", repetido("<br>", 60000), false, QStringLiteral("etiquetas") },
    };
}

// The shapes whose cost grows past a second of layout or printing, each at
// its bound (taken) and past it (refused): padding, spacing and borders of
// nested tables, selectors and declarations of a style sheet, pictures, a
// run that may not wrap, a font's name, marks on a letter.
inline QList<CasoHtml> casosCoste()
{
    // The room for each table shrinks with depth. Six tables of 111 + 111 + 111 = 333 add up to
    // 1998 and are taken, while six of 334 make 2004 and are refused. At ten levels 30 each is
    // taken and 31 refused, though the sums are only 300 and 310. A single table may have a border
    // of 2000.
    const QString margen = QStringLiteral("márgenes, bordes y espacios de sus tablas");
    // The same fragment as in casosHtml, here for text that may not wrap: its blanks no longer end
    // a word, so a whole run counts against the 5000 characters.
    const QString palabra = QStringLiteral("palabra de más de");
    // Nests veces tables of one cell, all with the same attributes. The return type is written out
    // because + on strings may give a QStringBuilder that refers to temporaries; converting it
    // here yields a QString of its own.
    auto tablas = [](const char *atributos, int veces) -> QString {
        // The attributes go on the table tag, not on the cell. An empty string leaves "<table >",
        // used where the padding comes from a style sheet put in front.
        const QString abre
            = QStringLiteral("<table ") + QString::fromUtf8(atributos) + QStringLiteral("><tr><td>");
        // Closes as many levels as were opened, with one letter in the innermost cell, so these
        // cases differ in their sizes and depth and not in unclosed tags.
        return abre.repeated(veces) + QStringLiteral("x") + repetido("</td></tr></table>", veces);
    };
    // One rule with many selectors, followed by paragraphs to match them against. The cost is the
    // product of both: 2000 × 2400 = 4.8 million is taken and 2000 × 3000 = 6 million refused.
    // 100000 selectors over 10 paragraphs make only 1 million, and are refused for the number of
    // selectors.
    auto selectores = [](int cuantos, int parrafos) -> QString {
        QString css = QStringLiteral("<style>");
        // Writes a comma after every selector but the last, since a comma before the brace would
        // make the rule invalid. For three selectors the text is "p.a0, p.a1, p.a2".
        for (int i = 0; i < cuantos; ++i)
            css += QStringLiteral("p.a%1%2").arg(i).arg(i + 1 < cuantos ? QStringLiteral(", ") : QString());
        // Every paragraph has the class of the second selector, so cuantos must be at least 2 for
        // the rule to apply. The other selectors match nothing, but still have to be tried.
        return css + QStringLiteral(" { color: red }</style>")
            + repetido("<p class=\"a1\">texto</p>", parrafos);
    };
    // The counterpart of selectores: one selector with many declarations, applied to every
    // paragraph. The cases named for 20000 pass 19999. Over 240 paragraphs that is about 4.8
    // million declarations applied, which is taken; over 1000 it is about 20 million, which is
    // refused.
    auto declaraciones = [](int cuantas, int parrafos) -> QString {
        // Repeats one property, so the declarations add work without changing the result: each
        // paragraph ends up with a margin of 1px.
        return QStringLiteral("<style>p { ") + repetido("margin-left: 1px; ", cuantas)
            + QStringLiteral("}</style>") + repetido("<p>texto</p>", parrafos);
    };
    // Gives letras characters of text, the blanks included, in words of four letters. Where
    // wrapping is allowed no word comes near the bound; inside nobr, or on one line of pre, the
    // whole text is one run.
    auto palabras = [](int letras) -> QString {
        // The division drops a remainder, so pass multiples of 5: 5005 gives 1001 words, while
        // 5007 would give the same text.
        return QString(QStringLiteral("abcd ")).repeated(letras / 5);
    };
    // Gives letras letters, each carrying porLetra combining accents. 32 marks are taken even on
    // 30800 letters, and 33 are refused on a single one, so the bound is on the marks of one
    // letter and not on their total.
    auto marcas = [](int porLetra, int letras) -> QString {
        // The blank ends the word after each letter. With 32 marks a word has 33 characters, far
        // below 5000, so only the marks are put to the test.
        const QString letra = QStringLiteral("a") + QString(porLetra, QChar(0x0301)) + QLatin1Char(' ');
        return QStringLiteral("<p>") + letra.repeated(letras) + QStringLiteral("</p>");
    };
    // The last cases also fix the size of a whole document. 1040 paragraphs of 1000 characters are
    // taken, and so are 30800 letters with 32 marks and a blank, 34 × 30800 = 1047200 characters;
    // 1050 paragraphs, 1050000 characters, are refused. The other cases of about 1 MB stay below
    // that, so those refused must be refused for their own reason. "1 MB of marks" is also a word
    // far over 5000 characters, yet it expects the reason about marks, so the order in which the
    // bounds are reported matters here.
    return {
        // Ten tables one inside another, their padding, spacing and borders added up.
        { "six nested tables of 333 each",
          tablas("cellpadding=\"111\" cellspacing=\"111\" border=\"111\"", 6), true, QString() },
        { "six nested tables of 334 each",
          tablas("cellpadding=\"111\" cellspacing=\"111\" border=\"112\"", 6), false, margen },
        { "ten nested borders of 30", tablas("border=\"30\"", 10), true, QString() },
        { "ten nested tables of 30 each", tablas("cellpadding=\"10\" cellspacing=\"10\" border=\"10\"", 10),
          true, QString() },
        { "ten nested borders of 31", tablas("border=\"31\"", 10), false, margen },
        { "a table of border 2000", tablas("border=\"2000\"", 1), true, QString() },
        { "ten nested tables of large padding", tablas("cellpadding=\"9999\" border=\"9999\"", 10), false,
          margen },
        { "nested cells padded by their style", tablas("style=\"padding: 150px 300px\"", 7), false, margen },
        { "nested cells padded by the style sheet",
          QStringLiteral("<style>td { padding: 120px }</style>") + tablas("", 9), false, margen },
        { "nested tables of a colour and a small border",
          QStringLiteral("<style>td { border: 1px solid #808080 }</style>")
              + tablas("style=\"border-color: #999999\" border=\"1\"", 10),
          true, QString() },
        // Style sheets: selectors and declarations, by the elements they are matched to.
        { "2000 selectors in one rule", selectores(2000, 1000), true, QString() },
        { "100000 selectors in one rule", selectores(100000, 10), false, QStringLiteral("selectores") },
        { "2000 selectors over 2400 paragraphs", selectores(2000, 2400), true, QString() },
        { "2000 selectors over 3000 paragraphs", selectores(2000, 3000), false,
          QStringLiteral("demasiado complejos") },
        { "20000 declarations in one rule", declaraciones(19999, 200), true, QString() },
        { "20001 declarations in one rule", declaraciones(20001, 1), false, QStringLiteral("declaraciones") },
        { "20000 declarations over 240 paragraphs", declaraciones(19999, 240), true, QString() },
        { "20000 declarations over 1000 paragraphs", declaraciones(19999, 1000), false,
          QStringLiteral("demasiado complejos") },
        { "20001 declarations in style attributes", repetido("<p style=\"margin-left: 1px\">x</p>", 20001),
          false, QStringLiteral("declaraciones") },
        // Pictures.
        { "1000 pictures", repetido("<img src=\"a.png\">", 1000), true, QString() },
        { "20000 pictures", repetido("<img src=\"a.png\">", 20000), false, QStringLiteral("imágenes") },
        // A run that may not wrap is one word.
        { "nobr round 5000 characters of words",
          QStringLiteral("<nobr>") + palabras(5000) + QStringLiteral("</nobr>"), true, QString() },
        { "nobr round 1 MB of words",
          QStringLiteral("<nobr>") + palabras(1000000) + QStringLiteral("</nobr>"), false, palabra },
        { "nobr round 5005 characters through bold",
          QStringLiteral("<nobr>") + palabras(2500) + QStringLiteral("<b>") + palabras(2505)
              + QStringLiteral("</b></nobr>"),
          false, palabra },
        { "pre of one line of 5005", QStringLiteral("<pre>") + palabras(5005) + QStringLiteral("</pre>"),
          false, palabra },
        { "pre of short lines",
          QStringLiteral("<pre>") + QString(palabras(60) + QLatin1Char('\n')).repeated(2000)
              + QStringLiteral("</pre>"),
          true, QString() },
        { "white-space nowrap in an attribute",
          QStringLiteral("<p style=\"white-space: nowrap\">") + palabras(5005) + QStringLiteral("</p>"),
          false, palabra },
        { "white-space nowrap in the style sheet",
          QStringLiteral("<style>p { white-space: nowrap }</style><p>") + palabras(5005)
              + QStringLiteral("</p>"),
          false, palabra },
        { "white-space pre-wrap in the style sheet",
          QStringLiteral("<style>p, li { white-space: pre-wrap }</style><p>") + palabras(100000)
              + QStringLiteral("</p>"),
          true, QString() },
        { "nobr ended by a paragraph",
          QString(QStringLiteral("<p><nobr>") + palabras(4500) + QStringLiteral("</nobr>")).repeated(40),
          true, QString() },
        { "1 MB of nobr runs at their bound",
          QString(QStringLiteral("<p><nobr>") + palabras(5000) + QStringLiteral("</nobr>")).repeated(208),
          true, QString() },
        // Names of fonts.
        { "a font's name of 200",
          QStringLiteral("<p style=\"font-family: ") + QString(200, u'F') + QStringLiteral("\">x</p>"), true,
          QString() },
        { "a font's name of 1 MB",
          QStringLiteral("<p style=\"font-family: '") + QString(1000000, u'F') + QStringLiteral("'\">x</p>"),
          false, QStringLiteral("nombre de una letra") },
        { "a font face of 201",
          QStringLiteral("<font face=\"") + QString(201, u'F') + QStringLiteral("\">x</font>"), false,
          QStringLiteral("nombre de una letra") },
        { "a font's name in the style sheet",
          QStringLiteral("<style>p { font-family: ") + QString(5000, u'F')
              + QStringLiteral(" }</style><p>x</p>"),
          false, QStringLiteral("nombre de una letra") },
        // Marks on a letter.
        { "32 marks on each letter", marcas(32, 2000), true, QString() },
        { "32 marks on each letter, 1 MB", marcas(32, 30800), true, QString() },
        { "33 marks on a letter", marcas(33, 1), false, QStringLiteral("marcas") },
        { "1 MB of marks", QStringLiteral("a") + QString(1000000, QChar(0x0301)), false,
          QStringLiteral("marcas") },
        // Characters in all.
        { "1 MB of paragraphs",
          QString(QStringLiteral("<p>") + palabras(1000) + QStringLiteral("</p>")).repeated(1040), true,
          QString() },
        { "past 1 MB of paragraphs",
          QString(QStringLiteral("<p>") + palabras(1000) + QStringLiteral("</p>")).repeated(1050), false,
          QStringLiteral("caracteres") },
    };
}

} // namespace common::pruebas
