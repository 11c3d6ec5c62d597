/*
 * Judges whether an HTML text stays within a set of limits, and cleans or vets names, texts and
 * links to be shown. The check is one pass over the characters: tags build a flat tree of nodes
 * that mimics the reader's nesting, table cells fill a grid for their table, and visible text
 * feeds counters of unbroken runs. Text inside style elements is gathered aside and judged after
 * the pass, when the number of elements and the longest runs are known. The first limit passed
 * leaves a reason in Spanish that stops the work, and an empty reason means that no limit was
 * passed.
 */
#include "common/comprobacionhtml.h"

#include <QList>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <queue>
#include <vector>

namespace common {

namespace {

// The elements whose kind changes how the reader nests or lays out.
enum class Id {
    // Also the kind of names missing from kElementos and of the root node, so it stands for "no
    // nesting rule of its own".
    Otro,
    Table,
    Tr,
    Td,
    Th,
    Thead,
    Tbody,
    Tfoot,
    Caption,
    P,
    Li,
    Dd,
    Dt,
    Dl,
    Ul,
    Ol,
    Blockquote,
    Body,
    Head,
    Img,
    Hr,
    Br,
    Meta,
    Style,
    Script,
    Title,
    Nobr,
    Pre,
    Font,
};

// Linea flows within the current line; the other three end it when such a tag opens or closes.
// Oculto passes down to everything inside the element, whatever the kind of its descendants.
enum class Modo { Linea, Bloque, Tabla, Oculto };

// Rows are matched by exact lower-case name, so callers lower the tag's name first.
struct Elemento
{
    const char16_t *nombre;
    Id id;
    Modo modo;
};

// The reader's elements with how it shows each; any other name is an
// inline element.
constexpr Elemento kElementos[] = {
    { u"a", Id::Otro, Modo::Linea },
    { u"address", Id::Otro, Modo::Linea },
    { u"b", Id::Otro, Modo::Linea },
    { u"big", Id::Otro, Modo::Linea },
    { u"blockquote", Id::Blockquote, Modo::Bloque },
    { u"body", Id::Body, Modo::Bloque },
    { u"br", Id::Br, Modo::Linea },
    { u"caption", Id::Caption, Modo::Bloque },
    { u"center", Id::Otro, Modo::Bloque },
    { u"cite", Id::Otro, Modo::Linea },
    { u"code", Id::Otro, Modo::Linea },
    { u"dd", Id::Dd, Modo::Bloque },
    { u"dfn", Id::Otro, Modo::Linea },
    { u"div", Id::Otro, Modo::Bloque },
    { u"dl", Id::Dl, Modo::Bloque },
    { u"dt", Id::Dt, Modo::Bloque },
    { u"em", Id::Otro, Modo::Linea },
    { u"font", Id::Font, Modo::Linea },
    { u"h1", Id::Otro, Modo::Bloque },
    { u"h2", Id::Otro, Modo::Bloque },
    { u"h3", Id::Otro, Modo::Bloque },
    { u"h4", Id::Otro, Modo::Bloque },
    { u"h5", Id::Otro, Modo::Bloque },
    { u"h6", Id::Otro, Modo::Bloque },
    { u"head", Id::Head, Modo::Oculto },
    { u"hr", Id::Hr, Modo::Bloque },
    { u"html", Id::Otro, Modo::Linea },
    { u"i", Id::Otro, Modo::Linea },
    { u"img", Id::Img, Modo::Linea },
    { u"kbd", Id::Otro, Modo::Linea },
    { u"li", Id::Li, Modo::Bloque },
    { u"link", Id::Otro, Modo::Oculto },
    { u"meta", Id::Meta, Modo::Oculto },
    { u"nobr", Id::Nobr, Modo::Linea },
    { u"ol", Id::Ol, Modo::Bloque },
    { u"p", Id::P, Modo::Bloque },
    { u"pre", Id::Pre, Modo::Bloque },
    { u"qt", Id::Body, Modo::Bloque },
    { u"s", Id::Otro, Modo::Linea },
    { u"samp", Id::Otro, Modo::Linea },
    { u"script", Id::Script, Modo::Oculto },
    { u"small", Id::Otro, Modo::Linea },
    { u"span", Id::Otro, Modo::Linea },
    { u"strong", Id::Otro, Modo::Linea },
    { u"style", Id::Style, Modo::Oculto },
    { u"sub", Id::Otro, Modo::Linea },
    { u"sup", Id::Otro, Modo::Linea },
    { u"table", Id::Table, Modo::Tabla },
    { u"tbody", Id::Tbody, Modo::Tabla },
    { u"td", Id::Td, Modo::Bloque },
    { u"tfoot", Id::Tfoot, Modo::Tabla },
    { u"th", Id::Th, Modo::Bloque },
    { u"thead", Id::Thead, Modo::Tabla },
    { u"title", Id::Title, Modo::Oculto },
    { u"tr", Id::Tr, Modo::Tabla },
    { u"tt", Id::Otro, Modo::Linea },
    { u"u", Id::Otro, Modo::Linea },
    { u"ul", Id::Ul, Modo::Bloque },
    { u"var", Id::Otro, Modo::Linea },
};

// Gives null for an unknown name, which etiqueta() then treats as an inline element of kind Otro.
// The result points into the constant table, so it can be kept.
const Elemento *buscarElemento(QStringView nombre)
{
    for (const Elemento &e : kElementos) {
        if (nombre == QStringView(e.nombre))
            return &e;
    }
    return nullptr;
}

// Elements the reader never gives children.
bool sinHijos(Id id)
{
    // Used two ways in abrir(): such an element does not become the current node, and a parent of
    // this kind is climbed out of.
    return id == Id::Img || id == Id::Hr || id == Id::Br || id == Id::Meta;
}

// Where the reader lets an element stand.
bool admitidoEn(Id id, Id padre)
{
    // abrir() climbs from the current node until this holds or the root is reached. A "tr" opened
    // inside a cell thus leaves the cell and its row and lands in the table or section around
    // them.
    switch (id) {
    case Id::Dd:
    case Id::Dt:
        return padre == Id::Dl;
    case Id::Tr:
        return padre == Id::Table || padre == Id::Thead || padre == Id::Tbody || padre == Id::Tfoot;
    case Id::Td:
    case Id::Th:
        return padre == Id::Tr;
    case Id::Thead:
    case Id::Tbody:
    case Id::Tfoot:
    case Id::Caption:
        return padre == Id::Table;
    case Id::Body:
        return padre != Id::Head;
    default:
        return true;
    }
}

// The kinds counted in Nodo::sangrias, whose depth has a limit apart from the general nesting
// limit.
bool sangra(Id id)
{
    return id == Id::Ul || id == Id::Ol || id == Id::Blockquote || id == Id::Dl;
}

// A blank as the reader skips it between the parts of a tag.
bool blanco(QChar c)
{
    // The paragraph separator passes isSpace() yet is not skipped here, so it ends a word without
    // being stepped over.
    return c.isSpace() && c != QChar::ParagraphSeparator;
}

// A blank where a line may break (the no-break spaces are none).
bool cortaPalabra(QChar c)
{
    // isSpace() is true for the no-break, figure and narrow no-break spaces too, hence the three
    // exclusions; without them a long run joined by such spaces would count as short words.
    return c.isSpace() && c != QChar::Nbsp && c.unicode() != 0x2007 && c.unicode() != 0x202f;
}

// One element of the tree. Depths, margins and flags are running totals copied from the parent
// when the node is made, so a limit is checked on the new node alone, without climbing. Nodes
// refer to each other by index, and node 0 is the root, its own parent, where the climbing loops
// stop.
struct Nodo
{
    QString etiqueta;
    Id id = Id::Otro;
    Modo modo = Modo::Linea;
    int padre = 0;
    int profundidad = 0;
    int tablas = 0;
    int sangrias = 0;
    bool oculto = false;
    bool estilo = false; // in a style sheet
    int tabla = -1; // a table's own grid; a row's table
    // How its text may wrap: at blanks, never, or at line feeds only.
    int sinCorte = 0;
    // Tables and cells from the outermost down to it, and their padding,
    // spacing, borders and margins added up.
    int niveles = 0;
    // Own margins plus those of all ancestors, kept apart from what style sheets add, which is
    // only known at the end.
    qint64 margen = 0;
};

// The values do not run from lax to strict: NoCorta is the strictest although it lies in the
// middle. masEstricto() is the way to compare them.
enum Corte { CortaEnBlancos = 0, NoCorta = 1, CortaEnLineas = 2 };

// The stricter of two ways to wrap.
int masEstricto(int a, int b)
{
    // A plain maximum of NoCorta (1) and CortaEnLineas (2) would give 2 and let the text break at
    // line feeds, so NoCorta is tested first.
    if (a == NoCorta || b == NoCorta)
        return NoCorta;
    return qMax(a, b);
}

// Combining marks take no place of their own but stack on the letter before, which is why texto()
// counts them separately.
bool esMarca(QChar c)
{
    const QChar::Category k = c.category();
    return k == QChar::Mark_NonSpacing || k == QChar::Mark_SpacingCombining || k == QChar::Mark_Enclosing;
}

// The declarations of a style: "name: value" between ";", "{" and "}".
template<class F> void paraCadaDeclaracion(QStringView css, F &&f)
{
    // Calls f once for each piece that has a name before its colon: "color:red;width:5px" gives
    // ("color", "red") and ("width", "5px"). The views passed point into css, so f must not keep
    // them beyond its life.
    qsizetype i = 0;
    const qsizetype total = css.size();
    while (i <= total) {
        qsizetype fin = i;
        while (fin < total && css.at(fin) != u';' && css.at(fin) != u'{' && css.at(fin) != u'}')
            ++fin;
        const QStringView declaracion = css.sliced(i, fin - i);
        const qsizetype dos = declaracion.indexOf(u':');
        // Drops pieces with no colon (-1) or with nothing before it (0). Only the first colon
        // splits, so a value may hold others.
        if (dos > 0)
            f(declaracion.left(dos).trimmed(), declaracion.sliced(dos + 1).trimmed());
        i = fin + 1;
    }
}

// How a white-space value wraps.
int corteDe(QStringView valor)
{
    // "nowrap" may have anything after it, but "pre" must stand alone or be followed by a blank or
    // "!". Otherwise "pre-wrap" and "pre-line", which do wrap, would be taken for "pre".
    const QStringView v = valor.trimmed();
    if (v.startsWith(u"nowrap", Qt::CaseInsensitive))
        return NoCorta;
    if (v.compare(u"pre", Qt::CaseInsensitive) == 0 || v.startsWith(u"pre ", Qt::CaseInsensitive)
        || v.startsWith(u"pre!", Qt::CaseInsensitive))
        return CortaEnLineas;
    return CortaEnBlancos;
}

// Matches by prefix so that the one-sided forms count as well, such as "margin-left" or
// "border-top-width".
bool esMargen(QStringView propiedad)
{
    return propiedad.startsWith(u"padding", Qt::CaseInsensitive)
        || propiedad.startsWith(u"margin", Qt::CaseInsensitive)
        || propiedad.startsWith(u"border", Qt::CaseInsensitive);
}

bool esNombreLetra(QStringView propiedad)
{
    return propiedad.compare(u"font-family", Qt::CaseInsensitive) == 0
        || propiedad.compare(u"font", Qt::CaseInsensitive) == 0;
}

// The largest length written in a value ("1px 20px" is 20), up to tope;
// colours ("#808080") and names are no lengths.
qint64 mayorNumero(QStringView valor, qint64 tope)
{
    // Reads the leading digits and points of each word, so "12.5px" counts as 12 and a word that
    // does not start with a digit adds nothing. Gives 0 when no length is found.
    qint64 mayor = 0;
    const qsizetype total = valor.size();
    qsizetype i = 0;
    while (i < total) {
        while (i < total && (valor.at(i).isSpace() || QStringView(u",()/!").contains(valor.at(i))))
            ++i;
        const qsizetype inicio = i;
        while (i < total && !valor.at(i).isSpace() && !QStringView(u",()/!").contains(valor.at(i)))
            ++i;
        QStringView palabra = valor.sliced(inicio, i - inicio);
        if (palabra.isEmpty() || palabra.front() == u'#')
            continue;
        qsizetype cifras = 0;
        while (cifras < palabra.size() && (palabra.at(cifras).isDigit() || palabra.at(cifras) == u'.'))
            ++cifras;
        bool ok = false;
        // The comparison with tope is made as double, before the conversion, because turning a
        // double too large for qint64 into one is undefined.
        const double numero = palabra.first(cifras).toDouble(&ok);
        if (ok)
            mayor = qMax(mayor, numero >= double(tope) ? tope : qint64(numero));
    }
    return mayor;
}

// The grid of one table as the reader builds it: rows, and columns taken by
// the cells of a row and by the cells of earlier rows that span into it.
struct Rejilla
{
    // A group of columns held by a cell that spans several rows. The inverted comparison makes the
    // priority queue give the span that ends first, so nuevaFila() can drop finished spans from
    // the top.
    struct Tramo
    {
        qint64 hasta; // first row past it
        qint64 columnas;
        bool operator>(const Tramo &o) const { return hasta > o.hasta; }
    };
    // How much one cell of this grid counts in the total weight: 1 for an outermost table and
    // three times more for each table around it.
    qint64 peso = 1;
    // Is -1 until the first row opens; celda() ignores cells while it is negative.
    qint64 fila = -1;
    qint64 filas = 0;
    qint64 columnas = 0;
    // Sum of the colspans of the cells opened so far in this row, without those reaching in from
    // above.
    qint64 anchoFila = 0;
    qint64 ocupadas = 0; // columns of this row taken from above
    qint64 area = 0;
    std::priority_queue<Tramo, std::vector<Tramo>, std::greater<Tramo>> activos;
    std::vector<Tramo> nuevos; // spanning cells of this row
};

// Holds the state of a single check. It keeps a view of the text and a reference to the limits, so
// both must outlive it, and motivo() is meant to run once because the position and counters are
// not reset.
class Comprobacion
{
public:
    // The root must exist before any tag or text is read: actual starts at 0 and texto() looks at
    // that node for the very first character.
    Comprobacion(QStringView html, const LimitesHtml &limites)
        : t(html)
        , n(html.size())
        , lim(limites)
    {
        nodos.push_back(Nodo {});
    }

    QString motivo()
    {
        // Tested before anything is parsed, so that the cost of the pass is bounded by this limit.
        if (n > lim.caracteres)
            return QStringLiteral("tiene más de %1 caracteres").arg(lim.caracteres);
        // Entities in text are decoded before they are counted, so "&#65;" weighs as one letter
        // and not five. A "<" that comes from an entity goes to texto() and opens no tag.
        while (pos < n && m_motivo.isEmpty()) {
            const QChar c = t.at(pos++);
            if (c == u'<') {
                etiqueta();
            } else if (c == u'&') {
                texto(entidad());
            } else {
                texto(c);
            }
        }
        // The sheet is measured as one text after the pass, because tags or several style elements
        // may split it and a piece alone could cut a declaration in two.
        if (m_motivo.isEmpty())
            medidasCss(estilos);
        // Matching styles costs about rules times elements: 50 rules over 2,000 elements count as
        // 100,000. hojasDeEstilo() repeats the test with the finer count of selectors and
        // declarations.
        if (m_motivo.isEmpty() && reglas > 0 && reglas * elementos > lim.reglasPorElemento)
            m_motivo = QStringLiteral("sus estilos son demasiado complejos");
        if (m_motivo.isEmpty())
            hojasDeEstilo();
        return m_motivo;
    }

private:
    // --- words as the reader takes them

    void saltarBlancos()
    {
        while (pos < n && blanco(t.at(pos)))
            ++pos;
    }

    // Looks ahead without moving and is false past the end, so callers need no bounds check of
    // their own.
    bool sigue(QChar c, qsizetype adelante = 0) const
    {
        return pos + adelante < n && t.at(pos + adelante) == c;
    }

    // After "&": the character an entity stands for, or "&" with the
    // position back where it was when it is none.
    QString entidad()
    {
        // Remembers where the name starts, because a failed entity must give its characters back
        // to be read again as plain text or tags.
        const qsizetype desde = pos;
        qsizetype largo = 0;
        bool valida = true;
        while (pos < n) {
            const QChar c = t.at(pos++);
            // Counts what was read, ";" included: a tenth character or a blank means this is no
            // entity. At the end of the text a name without ";" is still accepted.
            if (c.isSpace() || pos - desde > 9) {
                valida = false;
                break;
            }
            if (c == u';')
                break;
            ++largo;
        }
        if (valida && largo > 0) {
            const QStringView nombre = t.sliced(desde, largo);
            // Numeric forms: "#65" is read in base 10 and "#x41" in base 16, both giving "A".
            // Digits that do not parse fall through to the plain "&" below.
            if (nombre.size() > 1 && nombre.front() == u'#') {
                QStringView cifras = nombre.sliced(1);
                int base = 10;
                if (!cifras.isEmpty() && cifras.front().toLower() == u'x') {
                    cifras = cifras.sliced(1);
                    base = 16;
                }
                bool ok = false;
                const uint punto = cifras.toUInt(&ok, base);
                if (ok) {
                    // Unicode ends at 0x10FFFF; a higher number counts as one replacement
                    // character instead of being converted.
                    if (punto > 0x10ffff)
                        return QString(QChar::ReplacementCharacter);
                    const char32_t c = punto;
                    return QString::fromUcs4(&c, 1);
                }
            } else if (nombreEntidad(nombre)) {
                // A named entity stands for no character that matters to a
                // name or a number: one letter for the length of a word.
                return QStringLiteral("x");
            }
        }
        // Without going back, a "<" just after a stray "&" would be swallowed and its tag missed,
        // leaving this tree different from the reader's.
        pos = desde;
        return QStringLiteral("&");
    }

    // Letters and digits, as the names of the reader's entities are; an
    // unknown name is taken as one (its text would be shorter, never longer).
    static bool nombreEntidad(QStringView nombre)
    {
        return std::all_of(nombre.begin(), nombre.end(),
                           [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 0x80; });
    }

    // A name or a value: quoted, or up to a blank, "<", ">", "=" or "/>".
    QString palabra()
    {
        // The three forms differ: double quotes and bare words decode entities, single quotes do
        // not. A quote left open runs to the end of the text. The result is empty when a bare word
        // starts on one of its own ending characters.
        QString salida;
        if (sigue(u'"')) {
            ++pos;
            while (pos < n) {
                const QChar c = t.at(pos++);
                if (c == u'"')
                    break;
                if (c == u'&')
                    salida += entidad();
                else
                    salida += c;
            }
        } else if (sigue(u'\'')) {
            ++pos;
            while (pos < n) {
                const QChar c = t.at(pos++);
                // A quote after a backslash does not close the value. The index is valid even for
                // the first character, as the opening quote stands before it.
                if (c == u'\'' && t.at(pos - 2) != u'\\')
                    break;
                salida += c;
            }
        } else {
            while (pos < n) {
                const QChar c = t.at(pos++);
                // A "/" ends a bare word only when ">" follows, so "a/b" stays one word while
                // "br/>" gives "br".
                if (c == u'>' || (c == u'/' && sigue(u'>')) || c == u'<' || c == u'=' || c.isSpace()) {
                    // The ending character is left unread, as etiqueta() and atributos() decide by
                    // it what comes next.
                    --pos;
                    break;
                }
                if (c == u'&')
                    salida += entidad();
                else
                    salida += c;
            }
        }
        return salida;
    }

    // --- tags

    // After "<".
    void etiqueta()
    {
        // A tag ends a word of a style sheet.
        if (!estilos.isEmpty() && !estilos.endsWith(u' '))
            estilos += u' ';
        // Blanks are allowed here, so "< table>" opens a table just as "<table>" does.
        saltarBlancos();
        if (sigue(u'!')) {
            ++pos;
            if (sigue(u'-') && sigue(u'-', 1)) {
                pos += 2;
                // Searches past the opening dashes; a comment that is not closed takes the rest of
                // the text with it.
                const qsizetype fin = t.indexOf(u"-->", pos);
                pos = fin < 0 ? n : fin + 3;
            } else {
                irAlCierre();
            }
            return;
        }
        // Closing tags and tags without a name count too, since each costs work; comments and
        // declarations have already returned above.
        if (++etiquetas > lim.etiquetas) {
            m_motivo = QStringLiteral("tiene más de %1 etiquetas").arg(lim.etiquetas);
            return;
        }
        if (sigue(u'/')) {
            ++pos;
            // No blank is skipped: "</ table>" ends nothing.
            const QString nombre = palabra().toLower().trimmed();
            irAlCierre();
            cerrar(nombre);
            return;
        }
        const QString nombre = palabra().toLower();
        const Elemento *elemento = buscarElemento(nombre);
        const Id id = elemento ? elemento->id : Id::Otro;
        qint64 colspan = 1;
        qint64 rowspan = 1;
        // Starts from what the element itself implies, and must be set before the attributes are
        // read, because a style attribute can only make it stricter. agregar() later moves both
        // values into the new node.
        m_corteEtiqueta = id == Id::Nobr ? NoCorta : id == Id::Pre ? CortaEnLineas : CortaEnBlancos;
        m_margenEtiqueta = 0;
        // Attributes need a blank after the name; with anything else there, the rest of the tag is
        // skipped up to ">".
        if (pos < n && t.at(pos).isSpace())
            atributos(id, &colspan, &rowspan);
        if (!m_motivo.isEmpty())
            return;
        bool cerrada = false;
        // Passes over whatever the attributes left unread. A "/" anywhere in this stretch marks
        // the element as closed by its own tag.
        while (pos < n && t.at(pos) != u'>') {
            if (t.at(pos) == u'/')
                cerrada = true;
            ++pos;
        }
        // In a tag cut short by the end of the text this leaves pos at n + 1, so end tests must be
        // "pos < n" and not "pos != n".
        ++pos;
        // A tag with no name is no element.
        if (nombre.isEmpty())
            return;
        abrir(nombre, id, elemento ? elemento->modo : Modo::Linea, cerrada, colspan, rowspan);
    }

    void irAlCierre()
    {
        while (pos < n) {
            if (t.at(pos++) == u'>')
                break;
        }
    }

    void atributos(Id id, qint64 *colspan, qint64 *rowspan)
    {
        // Stops at the first reason as well, so a later attribute does not replace the message of
        // an earlier one.
        while (pos < n && m_motivo.isEmpty()) {
            saltarBlancos();
            if (sigue(u'>') || sigue(u'/'))
                break;
            const QString clave = palabra().toLower();
            // palabra() consumes nothing on a stray "=" or "<", so going on here would loop
            // forever.
            if (clave.isEmpty())
                break;
            saltarBlancos();
            // An attribute without "=" counts as "1", so a bare "border" adds 1 to the table's
            // margin.
            QString valor = QStringLiteral("1");
            if (sigue(u'=')) {
                ++pos;
                saltarBlancos();
                valor = palabra();
            }
            if (valor.isEmpty())
                continue;
            atributo(id, clave, valor, colspan, rowspan);
        }
    }

    // Rejects excessive values on any element, even where they have no effect, but takes spans
    // from cells and margins from tables alone. Attributes outside the list are ignored.
    void atributo(Id id, const QString &clave, const QString &valor, qint64 *colspan, qint64 *rowspan)
    {
        static const QStringView medidas[] = { u"cellpadding", u"cellspacing", u"border", u"width",
                                               u"height",      u"size",        u"hspace", u"vspace" };
        if (clave == u"style") {
            medidasCss(valor);
            estiloPropio(id, valor);
            return;
        }
        if (clave == u"face" && id == Id::Font) {
            nombreLetra(valor);
            return;
        }
        const bool tramo = clave == u"colspan" || clave == u"rowspan";
        if (!tramo && std::find(std::begin(medidas), std::end(medidas), clave) == std::end(medidas))
            return;
        const qint64 maximo = tramo ? lim.tramo : lim.medida;
        // The two tests cover each other. With a maximum of 1000, "1e9" has only the runs 1 and 9
        // but is too large as a number, while "5,99999" is no number but holds a run that is too
        // large.
        if (medidaExcesiva(valor, maximo) || !cifrasDentro(valor, maximo)) {
            m_motivo = QStringLiteral("el valor %1 de %2 supera %3").arg(valor.left(20), clave).arg(maximo);
            return;
        }
        if (id == Id::Table && (clave == u"cellpadding" || clave == u"cellspacing" || clave == u"border"))
            m_margenEtiqueta += mayorNumero(valor, lim.medida);
        if (tramo && (id == Id::Td || id == Id::Th)) {
            // A span that is no whole number, such as "2px", leaves the default of 1, and zero or
            // a negative number is raised to 1, so a cell takes at least one column and one row.
            bool ok = false;
            const int numero = valor.toInt(&ok);
            if (ok)
                *(clave == u"colspan" ? colspan : rowspan) = qMax(1, numero);
        }
    }

    // Reports only when no reason exists yet, so the first one found is the one returned.
    void nombreLetra(QStringView valor)
    {
        if (valor.size() > lim.nombreLetra && m_motivo.isEmpty())
            m_motivo
                = QStringLiteral("el nombre de una letra tiene más de %1 caracteres").arg(lim.nombreLetra);
    }

    // Adds to a total shared by all style attributes and the style sheets, so many small styles
    // reach the limit just as one large style does.
    void contarDeclaraciones(qint64 cuantas)
    {
        declaraciones += cuantas;
        if (declaraciones > lim.declaracionesEstilo && m_motivo.isEmpty())
            m_motivo
                = QStringLiteral("sus estilos tienen más de %1 declaraciones").arg(lim.declaracionesEstilo);
    }

    // What an element's own style asks: its declarations, how it wraps,
    // its margins (of a table or a cell) and its font's name.
    void estiloPropio(Id id, QStringView css)
    {
        // Margins of one element are added declaration by declaration: "margin:5px;padding:1px
        // 20px" gives 5 + 20 = 25. Since wrapping only gets stricter, a "pre" with
        // "white-space:normal" still counts as breaking at line feeds.
        qint64 cuantas = 0;
        paraCadaDeclaracion(css, [&](QStringView propiedad, QStringView valor) {
            ++cuantas;
            if (propiedad.compare(u"white-space", Qt::CaseInsensitive) == 0)
                m_corteEtiqueta = masEstricto(m_corteEtiqueta, corteDe(valor));
            else if (esNombreLetra(propiedad))
                nombreLetra(valor);
            else if ((id == Id::Table || id == Id::Td || id == Id::Th) && esMargen(propiedad))
                m_margenEtiqueta += mayorNumero(valor, lim.medida);
        });
        contarDeclaraciones(cuantas);
    }

    // The style sheets, once read whole: their selectors and declarations,
    // font names, whether they stop text from wrapping, and the largest
    // margin they give a table or a cell.
    void hojasDeEstilo()
    {
        // Quoted text and url() addresses are reduced first, so that the punctuation of an address
        // does not split the sheet in the wrong places.
        const QString css = sinCadenas(estilos);
        qint64 selectores = 0;
        qint64 propias = 0;
        qint64 margenHojas = 0;
        int corte = CortaEnBlancos;
        qsizetype inicio = 0;
        const QStringView vista(css);
        for (qsizetype i = 0; i < css.size(); ++i) {
            const QChar c = css.at(i);
            if (c != u'{' && c != u'}' && c != u';')
                continue;
            const QStringView trozo = vista.sliced(inicio, i - inicio).trimmed();
            inicio = i + 1;
            if (c == u'{') {
                // "p, td.a" before a block: its selectors.
                if (!trozo.isEmpty())
                    selectores += 1 + trozo.count(u',');
                continue;
            }
            const qsizetype dos = trozo.indexOf(u':');
            if (dos <= 0)
                continue;
            // Counts what ends at ";" or "}" and has a name before its colon. The view holds no
            // brace or semicolon, because each of them closes the piece.
            ++propias;
            const QStringView propiedad = trozo.left(dos).trimmed();
            const QStringView valor = trozo.sliced(dos + 1);
            if (propiedad.compare(u"white-space", Qt::CaseInsensitive) == 0)
                corte = masEstricto(corte, corteDe(valor));
            else if (esNombreLetra(propiedad))
                nombreLetra(valor.trimmed());
            else if (esMargen(propiedad))
                margenHojas = qMax(margenHojas, mayorNumero(valor, lim.medida));
        }
        // nombreLetra() may have set a reason inside the loop, and that one must stand.
        if (!m_motivo.isEmpty())
            return;
        contarDeclaraciones(propias);
        if (!m_motivo.isEmpty())
            return;
        if (selectores > lim.selectoresEstilo) {
            m_motivo = QStringLiteral("sus estilos tienen más de %1 selectores").arg(lim.selectoresEstilo);
            return;
        }
        // Each selector and each declaration is weighed against each element: 30 selectors and 70
        // declarations over 1,000 elements give 100,000.
        if ((selectores + propias) * elementos > lim.reglasPorElemento) {
            m_motivo = QStringLiteral("sus estilos son demasiado complejos");
            return;
        }
        // Selectors are not matched to elements. If any rule stops wrapping, the longest run of
        // the whole document is judged as if the rule applied to it, which can refuse too much but
        // not too little.
        const qint64 corrida = corte == NoCorta ? mayorSinCorte : corte == CortaEnLineas ? mayorPre : 0;
        if (corrida > lim.palabra) {
            m_motivo = QStringLiteral("tiene una palabra de más de %1 caracteres").arg(lim.palabra);
            return;
        }
        // Tables past the tablasMuyAnidadas depth have a margin limit of their own, so the same
        // test runs once for each group.
        for (const bool hondo : { false, true }) {
            const std::vector<qint64> &porNivel = hondo ? margenPorNivelHondo : margenPorNivel;
            for (size_t nivel = 1; nivel < porNivel.size(); ++nivel) {
                // Supposes that the largest sheet margin falls on every table and cell around: own
                // margins of 30 at level 4 with a sheet margin of 10 give 30 + 4 * 10 = 70.
                if (porNivel[nivel] + qint64(nivel) * margenHojas > margenAdmitido(hondo)) {
                    m_motivo = margenExcesivo(hondo);
                    return;
                }
            }
        }
    }

    qint64 margenAdmitido(bool hondo) const { return hondo ? lim.margenMuyAnidado : lim.margenAnidado; }

    QString margenExcesivo(bool hondo) const
    {
        QString texto
            = QStringLiteral(
                  "los márgenes, bordes y espacios de sus tablas una dentro de otra suman más de %1")
                  .arg(margenAdmitido(hondo));
        if (hondo)
            texto += QStringLiteral(" pasadas %1 tablas").arg(lim.tablasMuyAnidadas);
        return texto;
    }

    // A line ends: a block, a table's part, a line break.
    void finDeLinea()
    {
        // The running counters restart, but mayorSinCorte and mayorPre keep their maxima for
        // hojasDeEstilo().
        palabraActual = 0;
        corridaSinCorte = 0;
        corridaPre = 0;
        marcas = 0;
    }

    // --- the tree as the reader builds it

    int agregar(const QString &etiqueta, Id id, Modo modo, int padre)
    {
        // A reference into nodos, valid only until the push_back at the end of this method, so it
        // must not be used after that call.
        const Nodo &p = nodos[size_t(padre)];
        Nodo nodo;
        nodo.etiqueta = etiqueta;
        nodo.id = id;
        nodo.modo = modo;
        nodo.padre = padre;
        nodo.profundidad = p.profundidad + 1;
        nodo.tablas = p.tablas + (id == Id::Table ? 1 : 0);
        nodo.sangrias = p.sangrias + (sangra(id) ? 1 : 0);
        nodo.oculto = p.oculto || modo == Modo::Oculto;
        nodo.estilo = p.estilo || id == Id::Style;
        nodo.sinCorte = p.sinCorte;
        nodo.niveles = p.niveles;
        nodo.margen = p.margen;
        // Wrapping and margins read from the tag go to one node only, the one abrir() makes for
        // that tag. A table or row added to hold a stray cell comes before the flag is set and
        // gets none of them.
        if (m_propioPendiente) {
            m_propioPendiente = false;
            nodo.sinCorte = masEstricto(nodo.sinCorte, m_corteEtiqueta);
            nodo.margen += m_margenEtiqueta;
        }
        // Levels count tables and cells alike, so a cell of an outermost table is at level 2. The
        // largest margin of each level is kept, because the sheets' share is a multiple of the
        // level.
        if (id == Id::Table || id == Id::Td || id == Id::Th) {
            ++nodo.niveles;
            const bool hondo = nodo.tablas > lim.tablasMuyAnidadas;
            std::vector<qint64> &porNivel = hondo ? margenPorNivelHondo : margenPorNivel;
            if (porNivel.size() <= size_t(nodo.niveles))
                porNivel.resize(size_t(nodo.niveles) + 1, 0);
            porNivel[size_t(nodo.niveles)] = qMax(porNivel[size_t(nodo.niveles)], nodo.margen);
            if (nodo.margen > margenAdmitido(hondo) && m_motivo.isEmpty())
                m_motivo = margenExcesivo(hondo);
        }
        // The order of the conditions matters: the counter rises only for images that are shown.
        if (id == Id::Img && !nodo.oculto && ++imagenes > lim.imagenes && m_motivo.isEmpty())
            m_motivo = QStringLiteral("tiene más de %1 imágenes").arg(lim.imagenes);
        ++elementos;
        if (nodo.profundidad > lim.anidamiento) {
            m_motivo = QStringLiteral("tiene más de %1 elementos uno dentro de otro").arg(lim.anidamiento);
        } else if (nodo.tablas > lim.tablasAnidadas) {
            m_motivo = QStringLiteral("tiene más de %1 tablas una dentro de otra").arg(lim.tablasAnidadas);
        } else if (nodo.sangrias > lim.sangriasAnidadas) {
            m_motivo = QStringLiteral("tiene más de %1 listas o citas una dentro de otra")
                           .arg(lim.sangriasAnidadas);
        }
        if (id == Id::Table && m_motivo.isEmpty() && fueraDeCelda(padre))
            m_motivo = QStringLiteral("tiene una tabla fuera de las celdas de otra tabla");
        if (id == Id::Table) {
            Rejilla rejilla;
            // Gives 1, 3 and 9 for the first, second and third table deep, so that nested tables
            // use up the weight limit faster.
            for (int i = 1; i < nodo.tablas; ++i)
                rejilla.peso *= 3;
            // The index is taken before the grid is added, so it is the place the grid will have.
            nodo.tabla = int(rejillas.size());
            rejillas.push_back(std::move(rejilla));
        } else if (id == Id::Tr) {
            // A row stores the grid of its nearest table, so that its cells can find it through
            // the row.
            nodo.tabla = ancestro(padre, Id::Table, &Nodo::tabla);
            if (nodo.tabla >= 0)
                nuevaFila(rejillas[size_t(nodo.tabla)]);
        }
        nodos.push_back(std::move(nodo));
        return int(nodos.size() - 1);
    }

    // A table put in another outside its cells (in its row, head, body or
    // caption): the document puts it in the last cell written, which then
    // nests deeper than the text says.
    bool fueraDeCelda(int i) const
    {
        // The nearest cell or table decides: a cell first means the table stands properly inside
        // it, a table first means it does not. Reaching the root means there is no outer table.
        for (; i > 0; i = nodos[size_t(i)].padre) {
            const Id id = nodos[size_t(i)].id;
            if (id == Id::Td || id == Id::Th)
                return false;
            if (id == Id::Table)
                return true;
        }
        return false;
    }

    // The grid of the nearest ancestor of that kind, from i up.
    int ancestro(int i, Id id, int Nodo::*campo) const
    {
        while (i > 0 && nodos[size_t(i)].id != id)
            i = nodos[size_t(i)].padre;
        // Gives -1 when the climb ends at the root, which callers test before using it as an
        // index.
        return i > 0 ? nodos[size_t(i)].*campo : -1;
    }

    // Finds the parent for a new element the way the reader does, then adds it. The order counts:
    // missing table parts are added first, then siblings leave each other, then the climb looks
    // for a parent that admits the element, and only then is the tag's own node made.
    void abrir(const QString &nombre, Id id, Modo modo, bool cerrada, qint64 colspan, qint64 rowspan)
    {
        // A line break is inline by kind but ends the line all the same.
        if (modo != Modo::Linea || id == Id::Br)
            finDeLinea();
        int p = actual;
        if (id == Id::Td) {
            int f = p;
            while (f > 0 && nodos[size_t(f)].id != Id::Tr)
                f = nodos[size_t(f)].padre;
            // A "td" with no row around it gets a table and a row of its own. Directly inside a
            // table that added table lies outside its cells, so agregar() sets a reason. A "th"
            // gets no such help and climbs to the root.
            if (f == 0) {
                const int tabla = agregar(QStringLiteral("table"), Id::Table, Modo::Tabla, p);
                p = agregar(QStringLiteral("tr"), Id::Tr, Modo::Tabla, tabla);
            }
        }
        if (id == Id::Tr) {
            int f = p;
            while (f > 0 && nodos[size_t(f)].id != Id::Table)
                f = nodos[size_t(f)].padre;
            // A row with no table around it gets one, so nuevaFila() has a grid to work on.
            if (f == 0)
                p = agregar(QStringLiteral("table"), Id::Table, Modo::Tabla, p);
        }
        if (!m_motivo.isEmpty())
            return;
        if (id == Id::P) {
            // A paragraph in a paragraph's inline element goes beside it.
            int b = p;
            while (b > 0 && nodos[size_t(b)].modo != Modo::Bloque)
                b = nodos[size_t(b)].padre;
            if (b > 0 && nodos[size_t(b)].id == Id::P)
                p = b;
        }
        // A paragraph or list item opened directly inside another of its kind closes it: in
        // "<li>a<li>b" both items become siblings and the nesting does not grow.
        if ((id == Id::P || id == Id::Li) && p > 0 && nodos[size_t(p)].id == id)
            p = nodos[size_t(p)].padre;
        while ((p > 0 && !admitidoEn(id, nodos[size_t(p)].id)) || sinHijos(nodos[size_t(p)].id))
            p = nodos[size_t(p)].padre;
        // What the document does not show holds no blocks nor tables: the
        // document skips such an element by its children, not by all that
        // is inside, and lays out what it misses out of place.
        if (nodos[size_t(p)].oculto && modo != Modo::Oculto && modo != Modo::Linea) {
            m_motivo = QStringLiteral("tiene elementos dentro de su cabecera, un estilo o un guion");
            return;
        }
        // Must be set just before this call, so that the parts added above do not take the tag's
        // wrapping and margins.
        m_propioPendiente = true;
        const int nuevo = agregar(nombre, id, modo, p);
        if (!m_motivo.isEmpty())
            return;
        if (id == Id::Td || id == Id::Th) {
            int f = p;
            while (f > 0 && nodos[size_t(f)].id != Id::Tr)
                f = nodos[size_t(f)].padre;
            // The row was reached by climbing from the parent, so the cell is counted in the grid
            // of its own row and not in that of a table it contains.
            if (f > 0 && nodos[size_t(f)].tabla >= 0)
                celda(rejillas[size_t(nodos[size_t(f)].tabla)], colspan, rowspan);
        }
        // An element without content leaves the parent found above as current, not the earlier
        // node, so whatever the climb closed stays closed.
        actual = sinHijos(id) || cerrada ? p : nuevo;
    }

    void cerrar(const QString &nombre)
    {
        if (nombre.isEmpty())
            return;
        int p = actual;
        // Closes the nearest open element of that name together with all that is open inside it:
        // "</div>" in "<div><b>x</div>" ends the "b" too. A closing tag that matches nothing open
        // is ignored.
        while (p > 0 && nodos[size_t(p)].etiqueta != nombre)
            p = nodos[size_t(p)].padre;
        if (p == 0)
            return;
        if (nodos[size_t(p)].modo != Modo::Linea)
            finDeLinea();
        actual = nodos[size_t(p)].padre;
    }

    // --- tables

    void nuevaFila(Rejilla &r)
    {
        // Spans started in the row above become active only now, since in their own row anchoFila
        // already counts them.
        ++r.fila;
        for (const Rejilla::Tramo &tramo : r.nuevos) {
            r.activos.push(tramo);
            r.ocupadas += tramo.columnas;
        }
        r.nuevos.clear();
        // A cell with rowspan 3 in row 0 has hasta = 3: it takes columns in rows 1 and 2 and is
        // removed when row 3 opens. The columns are subtracted before the pop, while the top still
        // exists.
        while (!r.activos.empty() && r.activos.top().hasta <= r.fila) {
            r.ocupadas -= r.activos.top().columnas;
            r.activos.pop();
        }
        r.anchoFila = 0;
        // An empty row counts as a row too, with the columns the table already has.
        actualizar(r, qMax(r.filas, r.fila + 1), r.columnas);
    }

    void celda(Rejilla &r, qint64 colspan, qint64 rowspan)
    {
        if (r.fila < 0)
            return;
        // colspan and rowspan arrive as 1 or more and within the limit checked in atributo(),
        // which keeps these sums small.
        r.anchoFila += colspan;
        if (rowspan > 1)
            r.nuevos.push_back({ r.fila + rowspan, colspan });
        // The columns this row takes: its own cells and those spanning into
        // it from the rows above.
        actualizar(r, qMax(r.filas, r.fila + rowspan), qMax(r.columnas, r.anchoFila + r.ocupadas));
    }

    void actualizar(Rejilla &r, qint64 filas, qint64 columnas)
    {
        r.filas = filas;
        r.columnas = columnas;
        // Only the growth is added to the totals. A grid of 2 rows going from 3 to 4 columns grows
        // from 6 to 8, which adds 2 cells and, in a table inside another, 2 * 3 = 6 of weight.
        // Rows and columns do not shrink, so delta is not negative.
        const qint64 area = filas * columnas;
        const qint64 delta = area - r.area;
        r.area = area;
        celdas += delta;
        peso += delta * r.peso;
        if (celdas > lim.celdas)
            m_motivo = QStringLiteral("tiene más de %1 celdas de tabla").arg(lim.celdas);
        else if (peso > lim.pesoTablas)
            m_motivo = QStringLiteral("sus tablas son demasiado complejas");
    }

    // --- text

    void texto(QChar c)
    {
        // Hidden text takes no part in words or marks; that of a style element is kept for the
        // checks after the pass, and the rest is dropped.
        if (nodos[size_t(actual)].oculto) {
            if (nodos[size_t(actual)].estilo) {
                estilos += c;
                if (c == u'{')
                    ++reglas;
                if (reglas > lim.reglasEstilo)
                    m_motivo = QStringLiteral("tiene más de %1 reglas de estilo").arg(lim.reglasEstilo);
            }
            return;
        }
        // Marks pile up on the letter before them.
        if (esMarca(c)) {
            if (++marcas > lim.marcasPorLetra) {
                m_motivo = QStringLiteral("tiene una letra con más de %1 marcas").arg(lim.marcasPorLetra);
                return;
            }
        } else {
            marcas = 0;
        }
        if (c == QChar::LineSeparator) {
            finDeLinea();
            return;
        }
        const bool linea = c == u'\n' || c == u'\r';
        // Both runs are measured whatever the current wrapping is, because a sheet that forbids
        // breaks may come later in the text. They stop at one past the limit, which is enough to
        // know that it was exceeded.
        corridaSinCorte = qMin(corridaSinCorte + 1, lim.palabra + 1);
        corridaPre = linea ? 0 : qMin(corridaPre + 1, lim.palabra + 1);
        mayorSinCorte = qMax(mayorSinCorte, corridaSinCorte);
        mayorPre = qMax(mayorPre, corridaPre);
        const int corte = nodos[size_t(actual)].sinCorte;
        // Under NoCorta nothing breaks, so blanks count as part of the word; under CortaEnLineas
        // blanks do the same, but a line feed or carriage return ends it.
        const bool corta = corte == CortaEnBlancos ? cortaPalabra(c) : corte == CortaEnLineas && linea;
        if (corta) {
            palabraActual = 0;
            return;
        }
        // The count goes on across inline tags, so letters split among several "b" or "span"
        // elements are still one word.
        if (++palabraActual > lim.palabra)
            m_motivo = QStringLiteral("tiene una palabra de más de %1 caracteres").arg(lim.palabra);
    }

    void texto(const QString &s)
    {
        // Works on UTF-16 units, so a character beyond the basic plane counts as two.
        for (const QChar c : s)
            texto(c);
    }

    // --- sizes

    // The reader takes a style's lengths with QString::toDouble ("1e9px",
    // "inf"), so does the check, word by word; an escape could spell any.
    void medidasCss(QStringView crudo)
    {
        // Serves both a single style attribute and the whole sheet; a reason found earlier is
        // kept.
        if (crudo.isEmpty() || !m_motivo.isEmpty())
            return;
        const QString css = sinCadenas(crudo);
        if (css.contains(u'\\')) {
            m_motivo = QStringLiteral("su estilo lleva caracteres escapados");
            return;
        }
        // Declarations: "name: value" between ";", "{" and "}".
        qsizetype i = 0;
        const qsizetype total = css.size();
        const QStringView vista(css);
        while (i < total) {
            qsizetype fin = i;
            while (fin < total && css.at(fin) != u';' && css.at(fin) != u'{' && css.at(fin) != u'}')
                ++fin;
            const QStringView declaracion = vista.sliced(i, fin - i);
            const qsizetype dos = declaracion.indexOf(u':');
            const QStringView propiedad = dos < 0 ? QStringView() : declaracion.left(dos).trimmed();
            // Properties that set the size of letters or lines have their own maximum,
            // medidaLetra.
            const bool letra = propiedad.compare(u"font-size", Qt::CaseInsensitive) == 0
                || propiedad.compare(u"font", Qt::CaseInsensitive) == 0
                || propiedad.compare(u"line-height", Qt::CaseInsensitive) == 0;
            const qint64 maximo = letra ? lim.medidaLetra : lim.medida;
            // The whole piece is examined, name and selectors included, so a number with no
            // recognised property before it is still held to the general maximum.
            if (medidasExcesivas(declaracion, maximo)) {
                m_motivo = QStringLiteral("su estilo lleva una medida de más de %1").arg(maximo);
                return;
            }
            i = fin + 1;
        }
    }

    // The style as its lengths are read: the addresses of its url() left
    // out (a port is no length), and in a quoted string an escape of a
    // character beyond ASCII (a marker's "\\2610") taken as a blank; any
    // other escape stays, and is refused.
    static QString sinCadenas(QStringView css)
    {
        QString salida;
        salida.reserve(css.size());
        const qsizetype total = css.size();
        // A null character means outside quotes; otherwise it holds the quote that will close the
        // string, so the other kind may appear inside.
        QChar comilla;
        for (qsizetype i = 0; i < total; ++i) {
            const QChar c = css.at(i);
            if (!comilla.isNull()) {
                if (c == comilla) {
                    comilla = QChar();
                } else if (c == u'\\') {
                    qsizetype j = i + 1;
                    // Takes up to six hexadecimal digits, the most a CSS escape has. "\2610" gives
                    // 0x2610 and becomes a blank, while "\22" is below 0x80, so its backslash
                    // stays and medidasCss() refuses the style.
                    while (j < total && j < i + 7 && isxdigit(css.at(j).unicode()))
                        ++j;
                    bool ok = false;
                    const uint punto = j > i + 1 ? css.sliced(i + 1, j - i - 1).toUInt(&ok, 16) : 0;
                    if (ok && punto >= 0x80) {
                        salida += u' ';
                        i = j - 1;
                        continue;
                    }
                }
                salida += c;
            } else if (c == u'"' || c == u'\'') {
                comilla = c;
                salida += c;
            } else if ((c == u'u' || c == u'U') && css.sliced(i).startsWith(u"url(", Qt::CaseInsensitive)) {
                // Resumes after the closing parenthesis, or at the end when there is none, and
                // leaves a blank so that the words on either side do not join.
                const qsizetype fin = css.indexOf(u')', i);
                i = fin < 0 ? total : fin;
                salida += u' ';
            } else {
                salida += c;
            }
        }
        return salida;
    }

    // Signs, the point and "%" are not separators, so "-5px", "1e+9" and "50%" reach
    // medidaExcesiva() whole.
    static bool separadorCss(QChar c)
    {
        return c.isSpace() || QStringView(u",;:{}()/!\"'*=<>[]").contains(c);
    }

    // Splits "margin:0 9999px" into "margin", "0" and "9999px" and stops at the first word beyond
    // the maximum.
    static bool medidasExcesivas(QStringView css, qint64 maximo)
    {
        const qsizetype total = css.size();
        qsizetype i = 0;
        while (i < total) {
            while (i < total && separadorCss(css.at(i)))
                ++i;
            const qsizetype inicio = i;
            while (i < total && !separadorCss(css.at(i)))
                ++i;
            if (i > inicio && medidaExcesiva(css.sliced(inicio, i - inicio), maximo))
                return true;
        }
        return false;
    }

    // A length as the reader takes it: a number (an exponent, "inf" and
    // "nan" too) with a unit or "%" after it; true when it is beyond maximo
    // or no finite number.
    static bool medidaExcesiva(QStringView texto, qint64 maximo)
    {
        QStringView v = texto.trimmed();
        if (v.endsWith(u'%')) {
            v.chop(1);
        } else if (v.size() > 2) {
            for (const QStringView unidad : { u"px", u"pt", u"em", u"ex" }) {
                if (v.endsWith(unidad, Qt::CaseInsensitive)) {
                    v.chop(2);
                    break;
                }
            }
        }
        bool esNumero = false;
        const double numero = v.toDouble(&esNumero);
        if (!esNumero) {
            // Digits that overflow a double are a number still for the
            // style reader, which clamps them.
            const bool cifras = std::any_of(v.begin(), v.end(), [](QChar c) { return c.isDigit(); });
            return cifras && std::all_of(v.begin(), v.end(), [](QChar c) {
                       return c.isDigit() || QStringView(u".+-eE").contains(c);
                   });
        }
        // Written as a negation because every comparison with nan is false: "numero > maximo"
        // would let nan through. The absolute value holds negative lengths to the same maximum.
        return !(std::fabs(numero) <= double(maximo));
    }

    // True when every run of digits in the text is at most maximo.
    static bool cifrasDentro(QStringView texto, qint64 maximo)
    {
        const qsizetype total = texto.size();
        qsizetype i = 0;
        while (i < total) {
            if (!texto.at(i).isDigit()) {
                ++i;
                continue;
            }
            qint64 valor = 0;
            while (i < total && texto.at(i).isDigit()) {
                // Stops at maximo + 1 so that a long run of digits cannot overflow. With a maximum
                // of 1000, "99999" goes 9, 99, 999, 1001, 1001.
                valor = qMin(maximo + 1, valor * 10 + texto.at(i).digitValue());
                ++i;
            }
            if (valor > maximo)
                return false;
        }
        return true;
    }

    QStringView t;
    qsizetype n;
    qsizetype pos = 0;
    // A reference and not a copy, so the limits must outlive this object.
    const LimitesHtml &lim;
    QString m_motivo;
    std::vector<Nodo> nodos;
    // One grid per table in order of opening; nodes keep the index and not a pointer, because the
    // vector moves its elements as it grows.
    std::vector<Rejilla> rejillas;
    // Index of the innermost open element, the one that receives text and the next tag.
    int actual = 0;
    qint64 etiquetas = 0;
    qint64 elementos = 0;
    qint64 celdas = 0;
    // Cells of all grids, each multiplied by the weight of its table; limited apart from the plain
    // count in celdas.
    qint64 peso = 0;
    qint64 palabraActual = 0;
    qint64 reglas = 0;
    // Text of all style elements joined, with a blank wherever a tag came between.
    QString estilos;
    // What the tag being read gives the element it opens.
    int m_corteEtiqueta = CortaEnBlancos;
    qint64 m_margenEtiqueta = 0;
    bool m_propioPendiente = false;
    // The longest runs of text that a style sheet's nowrap or pre would
    // make one word, and whether a sheet does.
    qint64 corridaSinCorte = 0;
    qint64 corridaPre = 0;
    qint64 mayorSinCorte = 0;
    qint64 mayorPre = 0;
    qint64 marcas = 0;
    qint64 imagenes = 0;
    qint64 declaraciones = 0;
    // For each count of tables and cells around, the largest margin added
    // up by their attributes and styles.
    std::vector<qint64> margenPorNivel;
    std::vector<qint64> margenPorNivelHondo; // past tablasMuyAnidadas tables
};

} // namespace

// Gives an empty text when the HTML is within the limits, otherwise the first reason found, worded
// in Spanish to follow a subject. The view and the limits are used only during the call.
QString motivoRechazoHtml(QStringView html, const LimitesHtml &limites)
{
    return Comprobacion(html, limites).motivo();
}

// Control characters, line and paragraph separators, and the marks that embed, override or isolate
// text direction, which could break a name over lines or show it in another order.
bool caracterProhibidoEnNombre(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 || (c >= 0x202a && c <= 0x202e)
        || (c >= 0x2066 && c <= 0x2069);
}

namespace {

// Direction marks vanish, other forbidden characters become blanks, and half of a surrogate pair
// becomes the replacement character. The result can therefore be shorter than the input but not
// longer.
QString imprimible(QStringView texto, bool lineas)
{
    QString salida;
    salida.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        const char16_t u = c.unicode();
        // Must come before the test below, which would turn these marks into blanks and leave gaps
        // inside words.
        if ((u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069))
            continue;
        // A complete pair is copied together, and the index moves over its second half so that it
        // is not taken for a lone one.
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            salida += c;
            salida += texto.at(++i);
        } else if (c.isSurrogate()) {
            salida += QChar::ReplacementCharacter;
        } else {
            // With lineas, line feeds and tabs stay, but a carriage return does not: "a\r\nb"
            // becomes "a \nb".
            const bool queda = lineas && (u == u'\n' || u == u'\t');
            salida += caracterProhibidoEnNombre(u) && !queda ? QChar(u' ') : c;
        }
    }
    return salida;
}

} // namespace

QString nombreImprimible(QStringView texto)
{
    return imprimible(texto, false);
}

QString textoImprimible(QStringView texto)
{
    return imprimible(texto, true);
}

// Accepts three schemes and refuses the rest, so an empty text or a relative address gives false.
// The left-to-right and right-to-left marks are refused here as well, although
// caracterProhibidoEnNombre() lets them pass.
bool enlaceAdmitido(QStringView direccion)
{
    const QStringView d = direccion.trimmed();
    for (const QChar c : d) {
        if (caracterProhibidoEnNombre(c.unicode()) || c.unicode() == 0x200e || c.unicode() == 0x200f)
            return false;
    }
    return d.startsWith(u"http://", Qt::CaseInsensitive) || d.startsWith(u"https://", Qt::CaseInsensitive)
        || d.startsWith(u"mailto:", Qt::CaseInsensitive);
}

} // namespace common
