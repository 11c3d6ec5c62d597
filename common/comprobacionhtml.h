#pragma once

#include <QString>
#include <QStringView>

namespace common {

// What an HTML text may ask of Qt's rich text reader and its layout, which
// run on the GUI thread with no bound of their own: nested tables cost about
// three times more each level, deep nesting overflows the stack, a cell
// padding near the integer limit or a very long word never ends.
struct LimitesHtml
{
    // About a second of layout and printing for ordinary text.
    qint64 caracteres = 1024 * 1024;
    // Start and end tags.
    qint64 etiquetas = 50000;
    // Elements one inside another, as the reader nests them (a table, its
    // row and its cell are three).
    int anidamiento = 100;
    int tablasAnidadas = 10;
    // Lists, quotes and definition lists one inside another.
    int sangriasAnidadas = 16;
    // The cells of the tables' grids (rows by columns, spans counted), and
    // the same weighed by three for every table around each.
    qint64 celdas = 10000;
    qint64 pesoTablas = 100000;
    // A colspan or a rowspan.
    qint64 tramo = 100;
    // Any size: a size attribute (cellpadding, width…) or a number in a style.
    qint64 medida = 10000;
    // A font size or a line height in a style.
    qint64 medidaLetra = 1000;
    // Characters of a word, up to a blank or the end of its paragraph
    // (a megabyte of words this long is about a second of printing).
    qint64 palabra = 5000;
    // Rules of the style sheets, and those by the elements they are matched to.
    qint64 reglasEstilo = 1000;
    qint64 reglasPorElemento = 5000000;
    // Selectors and declarations of the style sheets ("p, td { a: 1; b: 2 }"
    // is two and two); selectors and declarations together by the elements
    // they are matched to count against reglasPorElemento. Declarations of
    // the style attributes count with those of the sheets.
    qint64 selectoresEstilo = 2000;
    qint64 declaracionesEstilo = 20000;
    // Padding, spacing, border and margins of the tables and cells one
    // inside another, added up from the outermost (attributes, a cell's or
    // table's style, and the largest such length of the style sheets at each
    // level); past tablasMuyAnidadas tables, margenMuyAnidado (the PDF's
    // page breaks through deep tables cost more the wider they are).
    qint64 margenAnidado = 2000;
    int tablasMuyAnidadas = 6;
    qint64 margenMuyAnidado = 300;
    // Pictures (<img>) of the text.
    qint64 imagenes = 1000;
    // A font's name (face, font-family).
    qint64 nombreLetra = 200;
    // Combining marks on one letter.
    qint64 marcasPorLetra = 32;
};

// Why the HTML text may not be given to the reader, in Spanish ("tiene más
// de 10 tablas una dentro de otra"); empty when it may. The bounds keep what
// it admits within about a second of layout and printing: a run that may not
// wrap (<nobr>, <pre>, white-space nowrap or pre) counts as one word. One bounded pass that
// reads the text as Qt's reader does: the same tags (a blank after "</" makes
// no end tag, entities in names count, "<x/>" closes at once, comments,
// declarations and CDATA up to where the reader ends them, no raw text in
// <style> or <script>) and the same nesting (end tags close up to the element
// they name, implied tables and rows, paragraphs and list items that do not
// nest, cells and rows that go up to their row and table). Where it cannot
// tell, it counts more than the reader, never less.
QString motivoRechazoHtml(QStringView html, const LimitesHtml &limites = {});

// Whether a link of a document may stay: an http, https or mailto address
// with no control or direction character in it.
bool enlaceAdmitido(QStringView direccion);

// Whether c may not stand in a one-line name: C0 and C1 control characters
// (line feed, tab, page break…), DEL, the line and paragraph separators, and
// the characters that change the direction of the text around them
// (embeddings, overrides and isolates).
bool caracterProhibidoEnNombre(char16_t c);

// The text without those characters: a control character or separator
// becomes a blank, a direction character goes, a surrogate without its pair
// becomes the replacement character; for names printed in a report,
// a title or a file's properties.
QString nombreImprimible(QStringView texto);
// The same for a text of several lines: line feeds and tabs stay.
QString textoImprimible(QStringView texto);

} // namespace common
