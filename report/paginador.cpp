#include "report/paginador.h"

#include "common/twips.h"

#include "report/documentotexto.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace report {

namespace {

// After an edit, a layout put off goes this many characters (about a page
// and a half of prose) past it before it cuts.
constexpr int kAplazarCaracteres = 4000;

// One line of the layout: where it starts in its piece's layout document,
// how long it is, its page (from 0, within its piece) and its number on that
// page (from 1).
struct Linea
{
    int inicio = 0;
    int longitud = 0;
    int pagina = 0;
    int numero = 1;
};

// A run of a layout document that a float moved: the characters that follow
// one another in the piece from `texto` stand from `doc` in the document (the
// positions of the piece as the document would hold them without floats).
struct Tramo
{
    int texto = 0;
    int doc = 0;
    int longitud = 0;
};
using Tramos = std::vector<Tramo>;

int enDocumento(const Tramos &tramos, int texto)
{
    for (const Tramo &t : tramos) {
        if (texto >= t.texto && texto < t.texto + t.longitud)
            return texto - t.texto + t.doc;
    }
    return texto;
}

int enTexto(const Tramos &tramos, int doc)
{
    for (const Tramo &t : tramos) {
        if (doc >= t.doc && doc < t.doc + t.longitud)
            return doc - t.doc + t.texto;
    }
    return doc;
}

// A part of the layout: a piece of a section that starts a page of its own
// (the section's start or a page break), or a part of one from a paragraph
// that starts a page (an anchor) to the next anchor. Its pages depend on its
// text, its page size and the margins only (an anchor's, too, as long as the
// text before it in its piece stays as it was), so an edit lays out again only
// the parts it touches, from the anchor before it to an anchor after it that
// lands at a page's top again. Parts laid out together share their document.
// A page that starts with a floated picture has its anchor where the text
// moved before the picture ends: the part shows the picture (and its caption,
// text of the part before) first, and is laid out from the picture on.
struct Maqueta
{
    std::shared_ptr<QTextDocument> doc;
    int inicio = 0; // offset of the part in the editor
    int fin = 0; // offset of the next part (or the end of the text)
    int seccion = 0; // from 0
    int delta = 0; // position in doc = offset - inicio + delta
    int base = 0; // pages of doc before the part's first one
    int primeraPagina = 0; // from 0, over the whole document
    int paginas = 1;
    QSizeF pagina; // pixels
    bool ultima = false; // in the last piece of the document
    bool inicioSeccion = true; // a piece's start: a section's (else a page break's)
    bool ancla = false; // starts at an anchor, not at a piece's start
    bool tocada = false; // an edit reached it since it was laid out
    // Laid out before an edit above it: its first line may no longer start a
    // page. Shown as it was until laid out again (Paginador::Provisional).
    bool provisional = false;
    std::vector<Linea> lineas; // in document order
    std::vector<std::vector<int>> lineasDePagina; // per page: indices into lineas
    std::shared_ptr<const Tramos> tramos; // doc's floated runs, shared like doc (null: none)
    // The floated picture that heads the first page: [semilla, finSemilla) in
    // the editor (before inicio), from localSemilla in doc; -1: none.
    int semilla = -1;
    int finSemilla = -1;
    int localSemilla = 0;

    bool muestraSemilla(int offset) const { return semilla >= 0 && offset >= semilla && offset < finSemilla; }
    // Where the part's first line is in doc.
    int primeroEnDoc() const { return semilla >= 0 ? localSemilla : delta; }
    int local(int offset) const
    {
        if (muestraSemilla(offset))
            return localSemilla + offset - semilla;
        const int lineal = offset - inicio + delta;
        return std::clamp(tramos ? enDocumento(*tramos, lineal) : lineal, 0, doc->characterCount() - 1);
    }
    int offset(int local) const
    {
        if (semilla >= 0 && local >= localSemilla && local < localSemilla + finSemilla - semilla)
            return semilla + local - localSemilla;
        return std::clamp((tramos ? enTexto(*tramos, local) : local) - delta + inicio, inicio, fin);
    }
    const std::vector<int> &lineasEn(int paginaGlobal) const
    {
        return lineasDePagina.at(paginaGlobal - primeraPagina);
    }
};

// Where a piece goes: its range, section and page size (pixels).
struct Trozo
{
    int inicio = 0;
    int fin = 0;
    int seccion = 0;
    QSizeF pagina;
    bool ultima = false;
    bool inicioSeccion = true;
    // Laid out up to an anchor: when it does not land at a page's top, the
    // lines before it are kept all the same (the parts after it provisional).
    bool cortado = false;
};

// Editor offsets [inicio, fin) of a floated picture that heads a part.
struct Semilla
{
    int inicio = -1;
    int fin = -1;
};

// Where the layout puts page n's top: n times the page height in its own
// fixed point (64ths of a pixel), so that a part laid out from a page's top
// lines up with one laid out from further back.
double arribaDePagina(int n, const QSizeF &pagina)
{
    return n * (std::floor(pagina.height() * 64) / 64);
}

// The page (from 0) whose text starts at height y, or -1 when y starts none:
// a page's text starts margen below its top, in the layout's rounding.
int paginaQueEmpieza(double y, const QSizeF &pagina, double margen)
{
    const int pag = int(y / pagina.height());
    return std::abs(y - (arribaDePagina(pag, pagina) + margen)) < 1.0 / 128 ? pag : -1;
}

// The top of the paragraph's line (from 0; -1: its last one).
double arribaDeLinea(const QAbstractTextDocumentLayout &layout, const QTextBlock &b, int linea)
{
    const double arriba = layout.blockBoundingRect(b).top(); // lays b out first
    const QTextLayout *tl = b.layout();
    if (linea < 0)
        linea = tl->lineCount() - 1;
    return arriba + (linea >= 0 && linea < tl->lineCount() ? tl->lineAt(linea).y() : 0.0);
}

// A table's own cells (a spanned one once, at its first row and column)
// with the heights of their first line and last line as laid out; each
// paragraph's place is asked for once (most cells hold one paragraph).
struct CeldaColocada
{
    int fila = 0;
    int columna = 0;
    int filas = 1; // the rows it spans in the table
    bool unaFila = true; // it asks for one row
    double primera = 0; // the top of its first line
    double ultima = 0; // the top of its last line
};

std::vector<CeldaColocada> celdasColocadas(const QAbstractTextDocumentLayout &layout, const QTextTable &t)
{
    const int filas = t.rows();
    const int columnas = t.columns();
    const QTextDocument &doc = *t.document();
    std::vector<bool> cubierta(std::size_t(filas) * std::size_t(columnas), false);
    std::vector<CeldaColocada> out;
    out.reserve(cubierta.size());
    const auto linea = [](const QTextBlock &b, double arriba, bool ultima) {
        const QTextLayout *tl = b.layout();
        const int n = ultima ? tl->lineCount() - 1 : 0;
        return arriba + (n >= 0 && n < tl->lineCount() ? tl->lineAt(n).y() : 0.0);
    };
    for (int fila = 0; fila < filas; ++fila) {
        for (int c = 0; c < columnas; ++c) {
            if (cubierta[std::size_t(fila) * std::size_t(columnas) + std::size_t(c)])
                continue;
            const QTextTableCell celda = t.cellAt(fila, c);
            const QTextTableCellFormat formato = celda.format().toTableCellFormat();
            const int alto = std::clamp(formato.tableCellRowSpan(), 1, filas - fila);
            const int ancho = std::clamp(formato.tableCellColumnSpan(), 1, columnas - c);
            for (int f = fila; f < fila + alto; ++f)
                for (int k = c; k < c + ancho; ++k)
                    cubierta[std::size_t(f) * std::size_t(columnas) + std::size_t(k)] = true;
            const QTextBlock primero = doc.findBlock(celda.firstPosition());
            const QTextBlock ultimo = doc.findBlock(celda.lastPosition());
            const double arriba = layout.blockBoundingRect(primero).top(); // lays it out first
            const double arribaUltimo = ultimo == primero ? arriba : layout.blockBoundingRect(ultimo).top();
            out.push_back({ fila, c, alto, formato.tableCellRowSpan() == 1, linea(primero, arriba, false),
                            linea(ultimo, arribaUltimo, true) });
        }
    }
    return out;
}

bool enRaiz(const QTextBlock &b)
{
    return b.isValid() && b.document()->frameAt(b.position()) == b.document()->rootFrame();
}

// A paragraph that holds pictures and nothing else but blanks.
bool esImagen(const QTextBlock &b)
{
    bool imagen = false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.charFormat().isImageFormat())
            imagen = true;
        else if (!f.text().trimmed().isEmpty())
            return false;
    }
    return imagen;
}

// Body text a picture lets go before it: a paragraph of the main text that
// is no heading (marked or by its look), list item, picture or page break.
bool esTextoSeguido(const QTextBlock &b)
{
    const QTextBlockFormat f = b.blockFormat();
    return enRaiz(b) && !b.textList() && f.headingLevel() == 0
        && f.pageBreakPolicy() == QTextFormat::PageBreak_Auto && !esImagen(b) && !esTitulo(b);
}

// The paragraphs typed beside a picture that may stand between it and its
// caption.
constexpr int MaxEscritosAntesDelPie = 3;

// A picture's caption: a centred paragraph of text right after it, or after
// the paragraphs typed beside the picture.
bool esPie(const QTextBlock &b)
{
    return esTextoSeguido(b) && (b.blockFormat().alignment() & Qt::AlignHCenter)
        && !b.text().trimmed().isEmpty();
}

} // namespace

QTextBlock pieDeImagen(const QTextBlock &b)
{
    // The cheapest test first: it runs for every paragraph laid out.
    if (!esImagen(b) || b.textList() || !enRaiz(b))
        return {};
    QTextBlock t = b.next();
    for (int escritos = 0; escritos < MaxEscritosAntesDelPie && esTextoSeguido(t) && !esPie(t); ++escritos)
        t = t.next();
    return esPie(t) ? t : QTextBlock();
}

bool antesDeSuPie(const QTextBlock &b)
{
    // The picture is b or one of the few paragraphs before it.
    QTextBlock t = b;
    for (int k = 0; k <= MaxEscritosAntesDelPie && t.isValid(); ++k, t = t.previous()) {
        if (const QTextBlock pie = pieDeImagen(t); pie.isValid())
            return pie.position() > b.position();
    }
    return false;
}

namespace {

// From the top of the paragraph's first line to the bottom of its last,
// without the gaps where pages break it.
double altoDe(const QAbstractTextDocumentLayout &layout, const QTextBlock &b, double altoPagina)
{
    const QTextLayout *tl = b.layout();
    const double arriba = layout.blockBoundingRect(b).top();
    const auto paginaDe = [&](int l) {
        return int((arriba + tl->lineAt(l).y()) / altoPagina);
    };
    double alto = 0;
    for (int l = 0, n = tl ? tl->lineCount() : 0; l < n;) {
        int u = l;
        while (u + 1 < n && paginaDe(u + 1) == paginaDe(l))
            ++u;
        alto += tl->lineAt(u).y() + tl->lineAt(u).height() - tl->lineAt(l).y();
        l = u + 1;
    }
    return alto;
}

// Where the main text's element that ends with paragraph b ends (b, or the
// table b closes), and the space it asks after it.
std::pair<double, double> finDe(const QAbstractTextDocumentLayout &layout, const QTextBlock &b)
{
    if (enRaiz(b)) {
        const double arriba = arribaDeLinea(layout, b, -1);
        const QTextLayout *tl = b.layout();
        const double fin = tl->lineCount() == 0 ? layout.blockBoundingRect(b).bottom()
                                                : arriba + tl->lineAt(tl->lineCount() - 1).height();
        return { fin, b.blockFormat().bottomMargin() };
    }
    QTextFrame *marco = b.document()->frameAt(b.position());
    while (marco->parentFrame() && marco->parentFrame() != b.document()->rootFrame())
        marco = marco->parentFrame();
    return { layout.frameBoundingRect(marco).bottom(), 0.0 };
}

// Moves the paragraphs [desde, hasta) of doc to after the paragraph that
// ends at tras (hasta <= tras), keeping their formats.
void moverDetras(QTextDocument &doc, int desde, int hasta, int tras)
{
    struct Parrafo
    {
        QTextBlockFormat formato;
        QTextCharFormat caracteres;
        std::vector<std::pair<QString, QTextCharFormat>> trozos;
    };
    std::vector<Parrafo> parrafos;
    for (QTextBlock b = doc.findBlock(desde); b.isValid() && b.position() < hasta; b = b.next()) {
        Parrafo p { b.blockFormat(), b.charFormat(), {} };
        for (auto it = b.begin(); !it.atEnd(); ++it)
            p.trozos.emplace_back(it.fragment().text(), it.fragment().charFormat());
        parrafos.push_back(std::move(p));
    }
    QTextCursor c(&doc);
    c.beginEditBlock();
    c.setPosition(desde);
    c.setPosition(hasta, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.setPosition(tras - (hasta - desde));
    for (const Parrafo &p : parrafos) {
        c.insertBlock(p.formato, p.caracteres);
        for (const auto &[texto, formato] : p.trozos)
            c.insertText(texto, formato);
    }
    c.endEditBlock();
}

// The main text's elements in their order: its paragraphs and tables.
std::vector<QTextFrame::iterator> elementos(const QTextDocument &doc)
{
    std::vector<QTextFrame::iterator> items;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it)
        items.push_back(it);
    return items;
}

int inicioDe(const QTextFrame::iterator &it)
{
    return it.currentFrame() ? it.currentFrame()->firstPosition() : it.currentBlock().position();
}

// A picture that does not fit in what is left of a page goes to the next
// page's top, and so does one that fits there while its caption would start
// the next page alone; the body text after it fills the space it left, as
// much as fits there, and the picture (with its caption and the text typed
// between the two) comes after that text, still at the next page's top. The
// text taken stops at a heading, a list, a table, another picture or the
// document's end (a piece ends at a page break or a section's end); a
// picture with its caption taller than a page stays where it is. Only the
// layout document changes: the runs moved are answered, so that offsets of
// the editor find their place. Where the text after the floated picture goes
// on; -1: the picture stays.
int flotar(QTextDocument &doc, const QTextBlock &b, int desde, const QSizeF &pagina,
           const QMarginsF &margenes, double margen, Tramos &tramos)
{
    const QAbstractTextDocumentLayout &layout = *doc.documentLayout();
    const double alto = pagina.height();
    const QTextBlock previo = b.previous();
    if (!previo.isValid() || previo.position() < desde || !enRaiz(b) || b.textList() || !esImagen(b))
        return -1;
    // The picture goes with its caption, and with the paragraphs typed
    // between the two (a few at most; they take the body's format).
    const QTextBlock pie = pieDeImagen(b);
    const QTextBlock ultimo = pie.isValid() ? pie : b;
    int pag = paginaQueEmpieza(arribaDeLinea(layout, b, 0), pagina, margen);
    // One that fits at the page's foot while its caption starts the next
    // page goes there with it.
    if (pag < 0 && pie.isValid()
        && int(arribaDeLinea(layout, pie, 0) / alto) > int(arribaDeLinea(layout, b, -1) / alto))
        pag = int(arribaDeLinea(layout, pie, 0) / alto);
    auto [fin, margenDespues] = finDe(layout, previo);
    if (pag <= 0 || int(fin / alto) != pag - 1)
        return -1;
    if (finDe(layout, ultimo).first > arribaDePagina(pag + 1, pagina) - margenes.bottom())
        return -1; // taller than a page
    // The paragraphs after it that fit in the space left.
    const double limite = arribaDePagina(pag, pagina) - margenes.bottom();
    std::vector<int> finales;
    for (QTextBlock t = ultimo.next(); esTextoSeguido(t); t = t.next()) {
        const QTextBlockFormat f = t.blockFormat();
        const double abajo = fin + std::max(margenDespues, f.topMargin()) + altoDe(layout, t, alto);
        if (abajo > limite + 0.5)
            break;
        fin = abajo;
        margenDespues = f.bottomMargin();
        finales.push_back(t.position() + t.length() - 1);
    }
    if (finales.empty())
        return -1;
    // Moved, then checked against the layout: fewer paragraphs while the
    // last one does not end on the page, the picture leaves the top or its
    // caption the picture's page.
    const int u0 = b.position();
    const int u1 = ultimo.position() + ultimo.length();
    const int n = u1 - u0;
    doc.setUndoRedoEnabled(true);
    int tras = -1;
    for (; !finales.empty() && tras < 0; finales.pop_back()) {
        const int e = finales.back();
        moverDetras(doc, u0, u1, e);
        const QTextBlock imagen = doc.findBlock(e - n + 1);
        const QTextBlock texto = doc.findBlock(e - n);
        if (paginaQueEmpieza(arribaDeLinea(layout, imagen, 0), pagina, margen) == pag
            && int(arribaDeLinea(layout, texto, -1) / alto) == pag - 1
            && int(finDe(layout, doc.findBlock(e)).first / alto) == pag)
            tras = e;
        else
            doc.undo();
    }
    doc.setUndoRedoEnabled(false);
    if (tras < 0)
        return -1;
    tramos.push_back({ u1, u0, tras + 1 - u1 });
    tramos.push_back({ u0, tras + 1 - n, n });
    return tras + 1;
}

// The pages of the main text from desde, made in its order: each element
// is placed once what comes before it is, and what is done to it looks at
// its own page and the one before only, so that a layout from any page's
// top (an anchor) places what follows as a layout from further back does.
// Headings that end a page while what follows them starts the next, and
// tables that would leave only their header, or their header and first row,
// at a page's foot, start the next page: a heading keeps with what follows it (with the
// headings right before it on its page), a table keeps its first rows
// together, a picture keeps with its caption. Pictures that do not fit
// float (flotar), save those their paragraph introduces with a colon. The
// runs floats moved.
Tramos repartir(QTextDocument &doc, int desde, const QSizeF &tamano, const QMarginsF &margenes, double margen)
{
    QAbstractTextDocumentLayout &layout = *doc.documentLayout();
    const auto pagina = [&](double y) {
        return int(y / tamano.height());
    };
    const auto arriba = [&](QTextFrame::iterator it) {
        if (QTextFrame *f = it.currentFrame())
            return layout.frameBoundingRect(f).top();
        return arribaDeLinea(layout, it.currentBlock(), 0);
    };
    // A table that would show only its first row or two on its page, or
    // that fits a page and would leave its last row alone on the next one or
    // run a row over two pages, starts the next one (unless nothing of the
    // part comes before it).
    const auto mantenerTabla = [&](const std::vector<QTextFrame::iterator> &items, std::size_t i) {
        auto *t = qobject_cast<QTextTable *>(items[i].currentFrame());
        if (!t || t->rows() < 2 || i == 0
            || (t->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            return false;
        const QTextBlock antes = items[i - 1].currentBlock();
        // Neither the header alone nor the header with one row stays at the
        // page's foot: the second body row (the third row) shares the top's page.
        const int corte = std::min(std::max(2, t->format().headerRowCount() + 1), t->rows() - 1);
        const QRectF marco = layout.frameBoundingRect(t);
        const int primera = pagina(marco.top());
        const bool cabe = marco.height() <= tamano.height() - margenes.top() - margenes.bottom();
        // A table that fits a page is looked at cell by cell: its cells are
        // placed in one go, and each row's page is its first column's.
        const std::vector<CeldaColocada> celdas
            = cabe ? celdasColocadas(layout, *t) : std::vector<CeldaColocada>();
        std::vector<int> paginasFilas(std::size_t(cabe ? t->rows() : 0), 0);
        for (const CeldaColocada &k : celdas) {
            if (k.columna == 0)
                for (int f = k.fila; f < k.fila + k.filas; ++f)
                    paginasFilas[std::size_t(f)] = pagina(k.primera);
        }
        const auto paginaFila = [&](int fila) {
            if (cabe)
                return paginasFilas[std::size_t(fila)];
            return pagina(arribaDeLinea(layout, t->cellAt(fila, 0).firstCursorPosition().block(), 0));
        };
        // Nor does a table that fits a page leave its last row alone at the
        // next page's top.
        const int ultima = t->rows() - 1;
        const bool solaAbajo = cabe && t->rows() > 2 && paginaFila(ultima) > primera
            && paginaFila(ultima - 1) < paginaFila(ultima);
        // Nor one of its rows runs over two pages.
        const auto partida = [&] {
            return std::any_of(celdas.begin(), celdas.end(), [&](const CeldaColocada &k) {
                return pagina(k.ultima) != paginaFila(k.fila);
            });
        };
        if ((paginaFila(corte) <= primera && !solaAbajo && !partida()) || !antes.isValid()
            || antes.position() < desde)
            return false;
        QTextTableFormat tf = t->format();
        tf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        t->setFormat(tf);
        (void)doc.pageCount();
        return true;
    };
    // Inside a table that runs over pages, a row split by a page's foot
    // starts the next page, and a page that would hold the table's last body
    // row alone takes the row before it too (the header rows repeat above
    // them), so long as two body rows or more stay before the break. Whether
    // a break inside the table moved.
    const auto cortarTabla = [&](const std::vector<QTextFrame::iterator> &items, std::size_t i) {
        auto *t = qobject_cast<QTextTable *>(items[i].currentFrame());
        if (!t || t->rows() < 2)
            return false;
        const int cabecera = std::min(t->format().headerRowCount(), t->rows());
        // The row's first cell of its own.
        const auto primeraCelda = [&](int fila) {
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell celda = t->cellAt(fila, c);
                if (celda.row() == fila && celda.column() == c)
                    return celda;
            }
            return QTextTableCell();
        };
        // A break after the row before moves the whole row (one before the
        // row's own first cell would move that cell alone).
        const auto romperAntes = [&](int fila) {
            const QTextTableCell celda = primeraCelda(fila - 1);
            if (!celda.isValid())
                return false;
            QTextCursor cursor = celda.lastCursorPosition();
            QTextBlockFormat f = cursor.blockFormat();
            if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter)
                return false;
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
            cursor.setBlockFormat(f);
            // A break moved up a row: the row goes on with the next one.
            if (const QTextTableCell propia = primeraCelda(fila); propia.isValid()) {
                QTextCursor despues = propia.lastCursorPosition();
                QTextBlockFormat g = despues.blockFormat();
                if (g.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) {
                    g.setPageBreakPolicy(g.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysAfter);
                    despues.setBlockFormat(g);
                }
            }
            (void)doc.pageCount();
            return true;
        };
        bool cambiada = false;
        // Each pass moves one break down the table, so the passes end.
        for (int pasada = 0; pasada < 2 * t->rows(); ++pasada) {
            std::vector<int> paginas(std::size_t(t->rows()), -1);
            std::vector<bool> partidas(std::size_t(t->rows()), false);
            for (const CeldaColocada &k : celdasColocadas(layout, *t)) {
                // The layout moves each cell's lines past a page's foot on
                // their own: the cells of a row may start on two pages.
                const int arribaCelda = pagina(k.primera);
                int &pag = paginas[std::size_t(k.fila)];
                if (pag >= 0 && pag != arribaCelda)
                    partidas[std::size_t(k.fila)] = true;
                if (pag < 0 || arribaCelda < pag)
                    pag = arribaCelda;
                if (k.unaFila && pagina(k.ultima) != arribaCelda)
                    partidas[std::size_t(k.fila)] = true;
            }
            const int cuerpo = cabecera; // the first body row
            int mover = -1;
            for (int fila = cuerpo + 1; fila < t->rows() && mover < 0; ++fila) {
                if (partidas[std::size_t(fila)] && paginas[std::size_t(fila - 1)] >= 0)
                    mover = fila;
            }
            // The breaks between body rows: the first row of each page after
            // the table's first.
            std::vector<int> saltos;
            for (int fila = cuerpo + 1; fila < t->rows(); ++fila) {
                if (paginas[std::size_t(fila)] > paginas[std::size_t(fila - 1)]
                    && paginas[std::size_t(fila - 1)] >= 0)
                    saltos.push_back(fila);
            }
            for (std::size_t k = 0; k < saltos.size() && mover < 0; ++k) {
                const int siguiente = k + 1 < saltos.size() ? saltos[k + 1] : t->rows();
                const int desdeFila = k > 0 ? saltos[k - 1] : cuerpo;
                if (siguiente - saltos[k] < 2 && saltos[k] - 1 - desdeFila >= 2)
                    mover = saltos[k] - 1;
            }
            if (mover < 0 || !romperAntes(mover))
                break;
            cambiada = true;
        }
        return cambiada;
    };
    // Element i with the headings right before it on its page pag, to go to
    // the next page: the first of them; -1 when they already start a page
    // (or one of their own), with nothing to gain.
    const auto conSusTitulos
        = [&](const std::vector<QTextFrame::iterator> &items, std::size_t i, int pag) -> int {
        std::size_t primero = i;
        while (primero > 0 && !items[primero - 1].currentFrame()
               && esTitulo(items[primero - 1].currentBlock())
               && items[primero - 1].currentBlock().position() >= desde
               && pagina(arribaDeLinea(layout, items[primero - 1].currentBlock(), -1)) == pag)
            --primero;
        const QTextBlock inicio = items[primero].currentBlock();
        if (inicio.position() <= desde
            || (inicio.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            || pagina(arribaDeLinea(layout, inicio.previous(), -1)) != pag)
            return -1;
        return int(primero);
    };
    // A heading that ends its page while what follows starts the next one:
    // the first of its run of headings that goes to the next page; -1: none.
    const auto mantenerTitulo = [&](const std::vector<QTextFrame::iterator> &items, std::size_t i) -> int {
        const QTextBlock b = items[i].currentBlock();
        if (items[i].currentFrame() || !b.isValid() || b.position() < desde || !esTitulo(b)
            || b.text().trimmed().isEmpty())
            return -1;
        const int pag = pagina(arribaDeLinea(layout, b, -1));
        const QTextFrame::iterator sig = items[i + 1];
        int pagSig = pagina(arriba(sig));
        // A table goes on with its first row only: it counts from its second.
        if (auto *t = qobject_cast<QTextTable *>(sig.currentFrame()); t && t->rows() > 1)
            pagSig = pagina(arribaDeLinea(layout, t->cellAt(1, 0).firstCursorPosition().block(), 0));
        if (pagSig <= pag)
            return -1;
        const int primero = conSusTitulos(items, i, pag);
        if (primero < 0)
            return -1;
        const QTextBlock inicio = items[std::size_t(primero)].currentBlock();
        QTextBlockFormat f = inicio.blockFormat();
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(inicio).setBlockFormat(f);
        (void)doc.pageCount();
        return primero;
    };

    // A picture that ends its page while its caption starts the next one,
    // and that no text can follow there (flotar), starts that page too, with
    // the headings right before it on its page (the page before ends short),
    // unless they and the caption do not fit on one page. The first element
    // that moved; -1: none.
    const auto mantenerPie = [&](const std::vector<QTextFrame::iterator> &items, std::size_t i) -> int {
        const QTextBlock b = items[i].currentBlock();
        if (items[i].currentFrame() || !b.isValid() || b.position() <= desde)
            return -1;
        const QTextBlock pie = pieDeImagen(b);
        if (!pie.isValid())
            return -1;
        const int pag = pagina(arribaDeLinea(layout, b, 0));
        if (pagina(arribaDeLinea(layout, pie, 0)) <= pag)
            return -1;
        const int primero = conSusTitulos(items, i, pag);
        if (primero < 0)
            return -1;
        const QTextBlock inicio = items[std::size_t(primero)].currentBlock();
        // Moved, then checked: the caption ends on the picture's page, else
        // all stays.
        const QTextBlockFormat antes = inicio.blockFormat();
        QTextBlockFormat f = antes;
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // Alone, at the page's top as a picture that does not fit (which may
        // float then).
        if (std::size_t(primero) == i)
            f.setTopMargin(0);
        QTextCursor(inicio).setBlockFormat(f);
        (void)doc.pageCount();
        if (pagina(arribaDeLinea(layout, pie, -1)) == pagina(arribaDeLinea(layout, b, 0)))
            return primero;
        QTextCursor(inicio).setBlockFormat(antes);
        (void)doc.pageCount();
        return -1;
    };

    Tramos tramos;
    // A picture paragraph that has not floated (where one went is the
    // second run of its float): it floats once.
    const auto porFlotar = [&](const QTextFrame::iterator &it) {
        const QTextBlock b = it.currentBlock();
        if (it.currentFrame() || !b.isValid() || !esImagen(b))
            return false;
        // A picture its paragraph introduces ("…:") stays right after it:
        // the text that follows the picture does not go before it.
        if (const QTextBlock antes = b.previous(); antes.isValid() && antes.text().trimmed().endsWith(u':'))
            return false;
        for (std::size_t k = 1; k < tramos.size(); k += 2) {
            if (tramos[k].doc == b.position())
                return false;
        }
        return true;
    };
    std::vector<QTextFrame::iterator> items = elementos(doc);
    for (std::size_t i = 0; i < items.size();) {
        // Where to go on after a change (the elements from there may have moved).
        int reanudar = -1;
        const bool titulo = !items[i].currentFrame() && items[i].currentBlock().isValid()
            && esTitulo(items[i].currentBlock());
        const bool movida = i + 1 < items.size() && mantenerTabla(items, i);
        if ((i + 1 < items.size() && cortarTabla(items, i)) || movida) {
            reanudar = inicioDe(items[i + 1]);
        } else if (titulo && i + 1 < items.size() && porFlotar(items[i + 1])
                   && flotar(doc, items[i + 1].currentBlock(), desde, tamano, margenes, margen, tramos)
                       >= 0) {
            // A picture right after a heading floats first: the text that
            // fills the page before it then follows the heading there.
            reanudar = inicioDe(items[i]);
        } else if (const int primero = i + 1 < items.size() ? mantenerTitulo(items, i) : -1; primero >= 0) {
            reanudar = inicioDe(items[primero]);
        } else if (porFlotar(items[i])) {
            reanudar = flotar(doc, items[i].currentBlock(), desde, tamano, margenes, margen, tramos);
        }
        if (reanudar < 0) {
            if (const int movido = mantenerPie(items, i); movido >= 0)
                reanudar = inicioDe(items[movido]);
        }
        if (reanudar < 0) {
            ++i;
            continue;
        }
        items = elementos(doc);
        i = std::size_t(
            std::partition_point(items.begin(), items.end(),
                                 [&](const QTextFrame::iterator &it) { return inicioDe(it) < reanudar; })
            - items.begin());
    }
    return tramos;
}

bool flotado(const Tramos &tramos, int doc)
{
    return std::any_of(tramos.begin(), tramos.end(),
                       [&](const Tramo &t) { return doc >= t.doc && doc < t.doc + t.longitud; });
}

} // namespace

struct Paginador::Privado
{
    explicit Privado(const EditorTexto &e)
        : editor(e)
    { }

    const EditorTexto &editor;
    bool valido = false;
    int provisionales = 0; // parts still provisional
    int admitir = 0; // Provisional scopes open
    bool todo = true; // nothing of the layout may be kept
    int maquetaciones = 0;
    QMarginsF margenes; // pixels, as the pieces were laid out
    std::vector<Maqueta> trozos;
    // Per page (from 0): its piece.
    std::vector<int> trozoDePagina;
    // Per section (from 0): its first page.
    std::vector<int> primeraDeSeccion;

    // aplazar: after an edit, the parts the edit reached and a few pages past
    // them are laid out again, the rest of the piece is kept provisional.
    void maquetar(bool aplazar = false);
    std::vector<Trozo> trozosNuevos(const QList<SeccionTexto> &lista) const;
    // Lays out the piece t from offset desde (its start or an anchor, headed
    // by the floated picture arriba when there is one) to its end, or to the
    // paragraph at offset hasta when that lands at a page's top again (after
    // the floated picture abajo when there is one; *alcanzado then),
    // appending the parts to out.
    void maquetarDesde(const Trozo &t, int desde, Semilla arriba, int hasta, Semilla abajo,
                       std::vector<Maqueta> &out, bool *alcanzado) const;
    // maquetarDesde in two steps: what it reads of the editor, then the
    // layout, which reads the editor only for a Pedido made without
    // conArranques.
    struct Pedido;
    Pedido pedir(const Trozo &t, int desde, Semilla arriba, int hasta, Semilla abajo,
                 bool conArranques) const;
    void maquetarPedido(const Pedido &p, std::vector<Maqueta> &out, bool *alcanzado) const;
    // Whether a part may start at the editor's offset: a paragraph of the
    // main text out of lists starts there.
    bool arranque(const Pedido &p, int offset) const;
    // Every piece from its start.
    void maquetarTodos(const std::vector<Trozo> &lista);
    void cambio(int pos, int quitados, int puestos);

    const Maqueta &trozoDe(int offset) const
    {
        auto it = std::upper_bound(trozos.begin(), trozos.end(), offset,
                                   [](int o, const Maqueta &m) { return o < m.inicio; });
        if (it == trozos.begin())
            return trozos.front();
        // The picture a part shows at its top belongs to the text before it.
        return it != trozos.end() && it->muestraSemilla(offset) ? *it : *(it - 1);
    }
    const Maqueta &trozoDePaginaGlobal(int i) const { return trozos.at(trozoDePagina.at(i)); }
    int indiceLinea(const Maqueta &m, int local) const
    {
        auto it = std::upper_bound(m.lineas.begin(), m.lineas.end(), local,
                                   [](int l, const Linea &ln) { return l < ln.inicio; });
        return it == m.lineas.begin() ? 0 : int(it - m.lineas.begin()) - 1;
    }
};

// The pieces of the document as it is now: each section cut at the
// paragraphs of the main text that start with a page break.
std::vector<Trozo> Paginador::Privado::trozosNuevos(const QList<SeccionTexto> &lista) const
{
    std::vector<Trozo> out;
    const QTextDocument *origen = editor.documento();
    QTextFrame *raiz = origen->rootFrame();
    auto it = raiz->begin();
    for (qsizetype i = 0; i < lista.size(); ++i) {
        const SeccionTexto &s = lista.at(i);
        const QSizeF pagina(s.ancho / common::kTwipsPerPixel, s.alto / common::kTwipsPerPixel);
        int desde = s.inicio;
        for (; !it.atEnd(); ++it) {
            const QTextBlock b = it.currentBlock();
            if (!b.isValid())
                continue;
            const int pos = b.position();
            if (pos >= s.fin && i + 1 < lista.size())
                break;
            if (pos <= desde || !(b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
                continue;
            out.push_back(Trozo { desde, pos, int(i), pagina, false, desde == s.inicio });
            desde = pos;
        }
        out.push_back(Trozo { desde, s.fin, int(i), pagina, false, desde == s.inicio });
    }
    out.back().ultima = true;
    return out;
}

// A piece's layout document, made from the editor's text but not laid out
// yet, and what its layout needs besides: with conArranques the layout
// reads nothing more of the editor.
struct Paginador::Privado::Pedido
{
    Trozo t;
    int desde = 0;
    Semilla arriba;
    int hasta = -1;
    Semilla abajo;
    int final = 0;
    std::shared_ptr<QTextDocument> documento;
    int delta = 0; // where the editor's offset desde is in documento
    bool semilla = false; // an empty paragraph with the previous one's format goes first
    // Where a part may start after a floated picture: the paragraphs of the
    // main text out of lists from desde to the piece's end; read from the
    // editor when not listed.
    bool conArranques = false;
    std::vector<int> arranques;
};

Paginador::Privado::Pedido Paginador::Privado::pedir(const Trozo &t, int desde, Semilla arriba, int hasta,
                                                     Semilla abajo, bool conArranques) const
{
    const auto *origen = static_cast<const DocumentoTexto *>(editor.documento());
    Pedido p;
    p.t = t;
    p.desde = desde;
    p.arriba = arriba;
    p.abajo = abajo;
    const bool inicioTrozo = desde == t.inicio;
    // The paragraphs, without the paragraph end before the next piece (but
    // with the end of a table the next one follows at once); up to an anchor,
    // with the anchor's paragraph, to see where it lands.
    p.final = t.fin;
    const QTextBlock bloqueHasta = hasta >= 0 ? origen->findBlock(hasta) : QTextBlock();
    bool finTabla = false;
    if (bloqueHasta.isValid()) {
        p.hasta = hasta;
        p.final = std::min(t.fin, bloqueHasta.position() + bloqueHasta.length() - 1);
    } else {
        finTabla = t.fin > 0 && origen->characterAt(t.fin - 1) == QChar(0xFDD1) /* a frame ends */;
        if (!t.ultima && !finTabla)
            p.final = std::max(desde, t.fin - 1);
    }
    const int final = p.final;
    // A part headed by a floated picture is laid out from the picture on
    // (with its caption), then the text after the text moved before it.
    const bool conSemilla = arriba.inicio >= 0;
    const int inicioTexto = conSemilla ? arriba.inicio : desde;
    QTextCursor c(const_cast<DocumentoTexto *>(origen));
    c.setPosition(inicioTexto);
    c.setPosition(final, QTextCursor::KeepAnchor);
    const QTextDocumentFragment fragmento(c);

    p.documento = std::make_shared<QTextDocument>();
    QTextDocument &doc = *p.documento;
    doc.setUndoRedoEnabled(false);
    // No layout until the page size is set, once the text is in.
    doc.setPageSize(QSizeF(0, 0));
    doc.setDefaultFont(origen->defaultFont());
    doc.setDefaultTextOption(origen->defaultTextOption());
    const QHash<QString, QImage> imagenes = origen->imagenesEntre(inicioTexto, final);
    for (auto it = imagenes.cbegin(); it != imagenes.cend(); ++it)
        doc.addResource(QTextDocument::ImageResource, urlImagen(it.key()), QVariant(it.value()));
    QTextFrameFormat raiz = doc.rootFrame()->frameFormat();
    raiz.setLeftMargin(margenes.left());
    raiz.setRightMargin(margenes.right());
    raiz.setTopMargin(margenes.top());
    raiz.setBottomMargin(margenes.bottom());
    doc.rootFrame()->setFrameFormat(raiz);
    QTextCursor destino(&doc);

    // After a page break the first line lies below the page's top by the
    // larger of the paragraph's space before and the previous paragraph's
    // space after, as in a layout of the whole section: an empty paragraph
    // with the previous one's format goes first, on a page of its own.
    const QTextBlock bloqueDesde = origen->findBlock(desde);
    QTextBlockFormat primero = bloqueDesde.blockFormat();
    if (bloqueDesde.position() != desde)
        primero.setTextIndent(0); // a paragraph's later line
    const QTextBlock previo = !inicioTrozo || t.inicioSeccion ? QTextBlock() : origen->findBlock(desde - 1);
    const bool semilla = previo.isValid() && QTextCursor(previo).currentFrame() == origen->rootFrame()
        && (previo.blockFormat().bottomMargin() > 0 || primero.topMargin() > 0);
    p.semilla = semilla;
    if (semilla) {
        QTextBlockFormat f = previo.blockFormat();
        f.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        destino.setBlockFormat(f);
        destino.insertBlock();
    }
    destino.insertFragment(fragmento);
    // A table's header rows repeat on each page it runs onto.
    for (QTextTable *tabla : doc.findChildren<QTextTable *>(Qt::FindDirectChildrenOnly)) {
        if (tabla->parentFrame() && tabla->parentFrame() != doc.rootFrame())
            continue;
        const int cabecera = filasDeCabecera(tabla);
        if (cabecera > 0 && tabla->format().headerRowCount() != cabecera) {
            QTextTableFormat tf = tabla->format();
            tf.setHeaderRowCount(cabecera);
            tabla->setFormat(tf);
        }
    }
    if (finTabla && !t.ultima) {
        // The paragraph after the table carries the next piece's break.
        QTextBlockFormat f = doc.lastBlock().blockFormat();
        f.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        QTextCursor(doc.lastBlock()).setBlockFormat(f);
    }

    // Where the first character landed.
    const int n = final - desde;
    int delta = 0;
    if (conSemilla) {
        delta = desde - arriba.inicio; // until the moved text goes
    } else if (semilla) {
        delta = 1;
    } else {
        const QString textoDoc = doc.toPlainText();
        const QString textoOrigen = editor.texto();
        const QStringView esperado = QStringView(textoOrigen).mid(desde, n);
        if (QStringView(textoDoc).left(n) != esperado && QStringView(textoDoc).mid(1, n) == esperado)
            delta = 1;
    }
    // The first paragraph starts the page: it needs no break (but the one
    // after the empty paragraph), and keeps the paragraph format it has in
    // the editor.
    primero.setPageBreakPolicy(semilla ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto);
    QTextCursor(doc.findBlock(delta)).setBlockFormat(primero);
    if (conSemilla) // the picture's paragraph keeps its format too
        QTextCursor(doc.begin()).setBlockFormat(origen->findBlock(arriba.inicio).blockFormat());
    if (delta > 0 && !semilla && !conSemilla) {
        QTextBlockFormat f = doc.begin().blockFormat();
        f.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        QTextCursor(doc.begin()).setBlockFormat(f);
    }

    if (conSemilla) {
        // The text moved before the picture (shown on the page before) goes;
        // the part's first paragraph keeps its formats, which go with the
        // paragraph end before it.
        const QTextBlock primerBloque = doc.findBlock(delta);
        const QTextBlockFormat formato = primerBloque.blockFormat();
        const QTextCharFormat caracteres = primerBloque.charFormat();
        QTextCursor movido(&doc);
        movido.setPosition(arriba.fin - arriba.inicio);
        movido.setPosition(delta, QTextCursor::KeepAnchor);
        movido.removeSelectedText();
        delta = arriba.fin - arriba.inicio;
        QTextCursor(doc.findBlock(delta)).setBlockFormat(formato);
        QTextCursor(doc.findBlock(delta)).setBlockCharFormat(caracteres);
    }
    p.delta = delta;

    p.conArranques = conArranques;
    if (conArranques) {
        for (QTextBlock b = bloqueDesde; b.isValid() && b.position() < t.fin; b = b.next()) {
            if (enRaiz(b) && !b.textList())
                p.arranques.push_back(b.position());
        }
    }
    return p;
}

bool Paginador::Privado::arranque(const Pedido &p, int offset) const
{
    if (p.conArranques)
        return std::binary_search(p.arranques.begin(), p.arranques.end(), offset);
    const QTextBlock b = editor.documento()->findBlock(offset);
    return b.position() == offset && enRaiz(b) && !b.textList();
}

void Paginador::Privado::maquetarDesde(const Trozo &t, int desde, Semilla arriba, int hasta, Semilla abajo,
                                       std::vector<Maqueta> &out, bool *alcanzado) const
{
    maquetarPedido(pedir(t, desde, arriba, hasta, abajo, false), out, alcanzado);
}

void Paginador::Privado::maquetarPedido(const Pedido &p, std::vector<Maqueta> &out, bool *alcanzado) const
{
    const Trozo &t = p.t;
    const int desde = p.desde;
    const Semilla arriba = p.arriba;
    const int hasta = p.hasta;
    const Semilla abajo = p.abajo;
    const bool inicioTrozo = desde == t.inicio;
    const bool conSemilla = arriba.inicio >= 0;
    const bool semilla = p.semilla;
    const int base = semilla ? 1 : 0;
    int delta = p.delta;
    const std::shared_ptr<QTextDocument> &documento = p.documento;
    QTextDocument &doc = *documento;
    // The whole layout, on its device, at the piece's page size.
    doc.documentLayout()->setPaintDevice(&dispositivo96());
    doc.setPageSize(t.pagina);
    (void)doc.pageCount();
    const double alto = t.pagina.height();
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    // Whether a line is at a page's top: its page then. A page's text starts
    // where the document's first line is, in the layout's rounding.
    double margen = margenes.top();
    if (const QTextLayout *tl = doc.begin().layout(); tl && tl->lineCount() > 0)
        margen = layout->blockBoundingRect(doc.begin()).top() + tl->lineAt(0).y();
    const auto paginaArriba = [&](const QRectF &r, const QTextLine &line) {
        return paginaQueEmpieza(r.top() + line.y(), t.pagina, margen);
    };
    // Headings and tables keep with what follows, pictures that do not fit
    // at a page's foot float; no anchor falls in the runs floats move (the
    // picture heading a part floated before it).
    auto tramos
        = std::make_shared<const Tramos>(repartir(doc, conSemilla ? 0 : delta, t.pagina, margenes, margen));
    const int paginasDoc = std::max(1, doc.pageCount());

    // The anchors: lines of the main text's paragraphs (not in lists) that
    // start a page, and floated pictures that start one; each begins a part.
    struct Corte
    {
        int local;
        int pagina;
        int flotado = -1; // the tramo of the floated picture that heads its page
    };
    std::vector<Corte> cortes { { delta, base } };
    const auto enEditor = [&](int lineal) {
        return lineal - delta + desde;
    };
    // A floated picture at a page's top: its tramo (the one before it holds
    // the text moved before it, the part starts after that text), or -1. The
    // part's text must start a paragraph of the main text out of lists,
    // before the piece's end.
    const auto imagenArriba = [&](int inicioLinea) {
        for (std::size_t i = 1; i < tramos->size(); i += 2) {
            if ((*tramos)[i].doc != inicioLinea)
                continue;
            const Tramo &movido = (*tramos)[i - 1];
            const int inicio = enEditor(movido.texto + movido.longitud);
            if (inicio >= t.fin || !arranque(p, inicio))
                return -1;
            return int(i);
        }
        return -1;
    };
    const int localHasta = hasta >= 0 ? hasta - desde + delta : -1;
    int localFin = localHasta; // where the lines kept end in doc
    if (alcanzado)
        *alcanzado = false;
    // An anchor a float took before its picture lands at no page's top.
    if (localHasta >= 0 && enDocumento(*tramos, localHasta) != localHasta && !t.cortado)
        return;
    int paginaFin = paginasDoc;
    // Empty paragraphs at the piece's end that run onto a page of their own
    // (a page break or a section after a full page) make no blank page: the
    // pages end with the last thing shown.
    int ultimoVisible = -1;
    int paginaVisible = -1;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *f = it.currentFrame()) {
            ultimoVisible = f->lastPosition();
            // A table's last page is where its frame ends.
            paginaVisible = std::max(paginaVisible, int((layout->frameBoundingRect(f).bottom() - 1) / alto));
        } else if (it.currentBlock().isValid() && !it.currentBlock().text().trimmed().isEmpty()) {
            // Its last character: a paragraph that runs onto the next page
            // keeps that page.
            ultimoVisible = it.currentBlock().position() + it.currentBlock().length() - 1;
        }
    }
    // Calls f(block's rectangle, line, the line's start) for each line of the
    // paragraph while f answers true; false when it stopped.
    const auto recorrer = [&](const QTextBlock &b, const auto &f) {
        const QTextLayout *tl = b.layout();
        if (!tl)
            return true;
        const QRectF r = layout->blockBoundingRect(b);
        for (int l = 0; l < tl->lineCount(); ++l) {
            const QTextLine line = tl->lineAt(l);
            if (!f(r, line, b.position() + line.textStart()))
                return false;
        }
        return true;
    };
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        const QTextBlock b = it.currentBlock();
        if (!b.isValid() || b.position() + b.length() <= delta || b.textList())
            continue;
        const bool sigue = recorrer(b, [&](const QRectF &r, const QTextLine &line, int inicioLinea) {
            if (inicioLinea <= ultimoVisible)
                paginaVisible = std::max(paginaVisible, int((r.top() + line.y()) / alto));
            const int pag = paginaArriba(r, line);
            const int tras = pag > 0 && line.textStart() == 0 ? imagenArriba(inicioLinea) : -1;
            // Where the part starts in the text without floats.
            int lineal = inicioLinea;
            if (tras >= 0)
                lineal = (*tramos)[tras - 1].texto + (*tramos)[tras - 1].longitud;
            else if (inicioLinea <= delta || flotado(*tramos, inicioLinea))
                return true;
            if (localHasta < 0 && inicioLinea > ultimoVisible && ultimoVisible >= 0)
                return true;
            if (localHasta >= 0 && lineal >= localHasta) {
                // The anchor starts its page as it did: after the same floated
                // picture, or after none; a picture there might float with
                // the text after it, which this layout does not hold.
                const bool comoAntes = tras < 0 ? abajo.inicio < 0 && !esImagen(doc.findBlock(inicioLinea))
                                                : enEditor((*tramos)[tras].texto) == abajo.inicio
                        && enEditor((*tramos)[tras].texto + (*tramos)[tras].longitud) == abajo.fin;
                if (lineal == localHasta && pag > cortes.back().pagina && comoAntes) {
                    paginaFin = pag;
                    localFin = inicioLinea;
                    if (alcanzado)
                        *alcanzado = true;
                }
                return false;
            }
            if (pag > cortes.back().pagina)
                cortes.push_back({ lineal, pag, tras });
            return true;
        });
        if (!sigue)
            break;
    }
    if (localHasta >= 0 && !(alcanzado && *alcanzado)) {
        // The anchor did not land at a page's top: nothing of this layout is
        // kept, or, cut, the lines before it.
        if (!t.cortado)
            return;
        localFin = localHasta;
        int ultimaPagina = cortes.back().pagina;
        const QTextBlock antes = doc.findBlock(localHasta).previous();
        if (const QTextLayout *tl = antes.isValid() ? antes.layout() : nullptr; tl && tl->lineCount() > 0)
            ultimaPagina = std::max(
                ultimaPagina,
                int((layout->blockBoundingRect(antes).top() + tl->lineAt(tl->lineCount() - 1).y()) / alto));
        paginaFin = ultimaPagina + 1;
    } else if (localHasta < 0 && paginaVisible >= 0) {
        paginaFin = std::clamp(paginaVisible + 1, cortes.back().pagina + 1, paginaFin);
    }

    const std::size_t primeraParte = out.size();
    for (std::size_t k = 0; k < cortes.size(); ++k) {
        Maqueta m;
        m.doc = documento;
        m.inicio = cortes[k].local - delta + desde;
        m.fin = k + 1 < cortes.size() ? cortes[k + 1].local - delta + desde : (hasta >= 0 ? hasta : t.fin);
        m.delta = cortes[k].local;
        m.base = cortes[k].pagina;
        m.paginas = std::max(1, (k + 1 < cortes.size() ? cortes[k + 1].pagina : paginaFin) - m.base);
        m.pagina = t.pagina;
        m.ultima = t.ultima;
        m.inicioSeccion = t.inicioSeccion;
        m.ancla = k > 0 || !inicioTrozo;
        m.seccion = t.seccion;
        if (!tramos->empty())
            m.tramos = tramos;
        if (k == 0 && conSemilla) {
            m.semilla = arriba.inicio;
            m.finSemilla = arriba.fin;
            m.localSemilla = 0;
        } else if (const int f = cortes[k].flotado; f >= 0) {
            const Tramo &imagen = (*tramos)[f];
            m.semilla = enEditor(imagen.texto);
            m.finSemilla = enEditor(imagen.texto + imagen.longitud);
            m.localSemilla = imagen.doc;
        }
        m.lineasDePagina.resize(m.paginas);
        out.push_back(std::move(m));
    }
    // The lines, each to its part.
    std::size_t parte = primeraParte;
    for (QTextBlock b = semilla ? doc.begin().next() : doc.begin(); b.isValid(); b = b.next()) {
        const bool sigue = recorrer(b, [&](const QRectF &r, const QTextLine &line, int inicioLinea) {
            if (localFin >= 0 && inicioLinea >= localFin)
                return false;
            while (parte + 1 < out.size() && inicioLinea >= out[parte + 1].primeroEnDoc())
                ++parte;
            Maqueta &m = out[parte];
            Linea ln;
            ln.inicio = inicioLinea;
            ln.longitud = line.textLength();
            ln.pagina = std::clamp(int((r.top() + line.y()) / alto) - m.base, 0, m.paginas - 1);
            auto &enPagina = m.lineasDePagina.at(ln.pagina);
            ln.numero = int(enPagina.size()) + 1;
            enPagina.push_back(int(m.lineas.size()));
            m.lineas.push_back(ln);
            return true;
        });
        if (!sigue)
            break;
    }
    for (std::size_t k = primeraParte; k < out.size(); ++k) {
        Maqueta &m = out[k];
        if (m.lineas.empty()) {
            m.lineas.push_back(Linea { m.delta, 0, 0, 1 });
            m.lineasDePagina.front().push_back(0);
        }
    }
}

void Paginador::Privado::maquetarTodos(const std::vector<Trozo> &lista)
{
    // On this thread, each piece's document made, laid out and kept here.
    for (const Trozo &t : lista)
        maquetarPedido(pedir(t, t.inicio, {}, -1, {}, true), trozos, nullptr);
}

void Paginador::Privado::maquetar(bool aplazar)
{
    ++maquetaciones;
    // The sections first: finding them may tidy paragraph formats, which
    // comes back here as edits.
    const QList<SeccionTexto> lista = editor.secciones();
    const QMarginsF ahora(
        editor.PageMarginL() / common::kTwipsPerPixel, editor.PageMarginT() / common::kTwipsPerPixel,
        editor.PageMarginR() / common::kTwipsPerPixel, editor.PageMarginB() / common::kTwipsPerPixel);
    if (ahora != margenes) {
        margenes = ahora;
        todo = true;
    }
    const std::vector<Trozo> nuevos = trozosNuevos(lista);

    // A part is kept when no edit reached it and it covers the same text at
    // the same page size; the rest is laid out again from the last kept
    // part's anchor before it to the next kept part that lands at a page's
    // top again.
    std::vector<Maqueta> antes = std::move(trozos);
    trozos.clear();
    trozos.reserve(nuevos.size());
    if (todo)
        maquetarTodos(nuevos);
    // After an edit, piece by piece.
    const std::span<const Trozo> porPartes = todo ? std::span<const Trozo>() : std::span<const Trozo>(nuevos);
    std::size_t viejo = 0;
    for (const Trozo &t : porPartes) {
        // Provisional parts are kept only once one of them lands at a page's
        // top again (confirmadas), or as provisional ones after a cut.
        enum class Estado { Normal, Confirmadas, Aplazadas } estado = Estado::Normal;
        // The untouched parts keep their order: the touched ones are skipped.
        const auto libre = [&](int pos) -> Maqueta * {
            while (viejo < antes.size() && (antes[viejo].tocada || antes[viejo].inicio < pos))
                ++viejo;
            if (viejo == antes.size())
                return nullptr;
            Maqueta &m = antes[viejo];
            const bool inicio = pos == t.inicio;
            if (m.inicio != pos || m.fin > t.fin || m.pagina != t.pagina || m.ultima != t.ultima
                || m.ancla == inicio || (inicio && m.inicioSeccion != t.inicioSeccion)
                || (m.provisional && estado == Estado::Normal))
                return nullptr;
            m.provisional = estado == Estado::Aplazadas;
            return &m;
        };
        // Where to cut the layout after an edit: the start of an old part
        // kAplazarCaracteres or more past pos and past every part the edit
        // reached, with as much text after it in the piece, and no picture in
        // the two pages or so before it (a picture that floats takes the text
        // after it up to a page).
        const auto corte = [&](int pos, int desde) -> const Maqueta * {
            std::size_t k = viejo;
            for (std::size_t j = viejo; j < antes.size() && antes[j].inicio < t.fin; ++j)
                if (antes[j].tocada)
                    k = j + 1;
            const auto *origen = static_cast<const DocumentoTexto *>(editor.documento());
            for (; k < antes.size(); ++k) {
                const Maqueta &m = antes[k];
                if (m.inicio < pos + kAplazarCaracteres)
                    continue;
                if (m.inicio + kAplazarCaracteres > t.fin || m.fin > t.fin)
                    return nullptr;
                if (m.ancla && m.semilla < 0 && m.pagina == t.pagina && m.ultima == t.ultima
                    && origen->imagenesEntre(std::max(desde, m.inicio - 2 * kAplazarCaracteres), m.inicio)
                           .isEmpty())
                    return &m;
            }
            return nullptr;
        };
        // The next kept anchor after pos in the piece.
        const auto siguienteAncla = [&](int pos) -> Maqueta * {
            for (std::size_t k = viejo; k < antes.size(); ++k) {
                Maqueta &m = antes[k];
                if (m.tocada || m.inicio <= pos)
                    continue;
                if (m.inicio >= t.fin)
                    return nullptr;
                if (m.ancla && m.pagina == t.pagina && m.ultima == t.ultima && m.fin <= t.fin)
                    return &m;
            }
            return nullptr;
        };
        const std::size_t primeraDelTrozo = trozos.size();
        int pos = t.inicio;
        do {
            while (Maqueta *m = libre(pos)) {
                pos = m->fin;
                m->seccion = t.seccion;
                trozos.push_back(std::move(*m));
                ++viejo;
                if (pos >= t.fin)
                    break;
            }
            if (pos >= t.fin && trozos.size() > primeraDelTrozo)
                break;
            // From the start of the last kept part: its anchor holds, the
            // paragraphs after it may not.
            int desde = t.inicio;
            Semilla arriba;
            if (trozos.size() > primeraDelTrozo) {
                desde = trozos.back().inicio;
                arriba = { trozos.back().semilla, trozos.back().finSemilla };
                trozos.pop_back();
            }
            const std::size_t hechas = trozos.size();
            // Put off: to a cut a few pages past the edit, which tells too
            // whether the pages after it stand; what is left provisional after
            // an edit is tried there at once.
            const Maqueta *hasta = aplazar && estado == Estado::Normal ? corte(pos, desde) : nullptr;
            bool alcanzado = false;
            for (int intento = 0; intento < (hasta ? 1 : 3) && !alcanzado; ++intento) {
                Maqueta *ancla = siguienteAncla(pos);
                if (!ancla || (hasta && (ancla->provisional || ancla->inicio >= hasta->inicio)))
                    break;
                maquetarDesde(t, desde, arriba, ancla->inicio, { ancla->semilla, ancla->finSemilla }, trozos,
                              &alcanzado);
                pos = ancla->inicio;
                if (!alcanzado)
                    pos = ancla->fin;
                else if (ancla->provisional && estado == Estado::Normal)
                    estado = Estado::Confirmadas;
            }
            if (!alcanzado && hasta) {
                Trozo cortado = t;
                cortado.cortado = true;
                maquetarDesde(cortado, desde, arriba, hasta->inicio, { hasta->semilla, hasta->finSemilla },
                              trozos, &alcanzado);
                pos = hasta->inicio;
                if (!alcanzado)
                    estado = Estado::Aplazadas;
                else if (hasta->provisional)
                    estado = Estado::Confirmadas;
            } else if (!alcanzado) {
                // No anchor lands as it did (a line more or less moves every
                // page top after it): the rest of the piece.
                maquetarDesde(t, desde, arriba, -1, {}, trozos, nullptr);
                pos = t.fin;
                if (estado == Estado::Aplazadas)
                    for (std::size_t k = hechas; k < trozos.size(); ++k)
                        trozos[k].provisional = true;
            }
        } while (pos < t.fin);
    }

    trozoDePagina.clear();
    primeraDeSeccion.assign(lista.size(), 0);
    int pagina = 0;
    for (int i = 0; i < int(trozos.size()); ++i) {
        Maqueta &m = trozos[i];
        m.primeraPagina = pagina;
        if (i == 0 || trozos[i - 1].seccion != m.seccion)
            primeraDeSeccion.at(m.seccion) = pagina;
        trozoDePagina.insert(trozoDePagina.end(), m.paginas, i);
        pagina += m.paginas;
    }
    provisionales
        = int(std::count_if(trozos.begin(), trozos.end(), [](const Maqueta &m) { return m.provisional; }));
    todo = false;
    valido = true;
}

// The characters [pos, pos + quitados) became puestos new ones: the pieces
// they reach (and their neighbours' paragraph ends) are laid out again, the
// later ones move.
void Paginador::Privado::cambio(int pos, int quitados, int puestos)
{
    valido = false;
    if (todo)
        return;
    if (pos < 0 || quitados < 0 || puestos < 0) {
        todo = true;
        return;
    }
    const int desplazamiento = puestos - quitados;
    for (Maqueta &m : trozos) {
        if (m.fin < pos)
            continue;
        // A part headed by a floated picture is laid out from the picture on.
        if ((m.semilla >= 0 ? m.semilla : m.inicio) - 1 > pos + quitados) {
            m.inicio += desplazamiento;
            m.fin += desplazamiento;
            if (m.semilla >= 0) {
                m.semilla += desplazamiento;
                m.finSemilla += desplazamiento;
            }
        } else {
            m.tocada = true;
        }
    }
}

Paginador::Paginador(const EditorTexto &editor)
    : d(std::make_unique<Privado>(editor))
{ }

Paginador::~Paginador() = default;

void Paginador::invalidar()
{
    d->valido = false;
    d->todo = true;
}

void Paginador::cambio(int pos, int quitados, int puestos)
{
    d->cambio(pos, quitados, puestos);
}

namespace {

// Inside a Provisional scope, the layout after an edit is put off past a few
// pages; outside, every page is laid out.
template<class P> P &maquetado(P &d)
{
    if (d.admitir > 0) {
        if (!d.valido)
            d.maquetar(true);
    } else if (!d.valido || d.provisionales > 0) {
        d.maquetar(false);
    }
    return d;
}

} // namespace

int Paginador::paginas() const
{
    return int(maquetado(*d).trozoDePagina.size());
}

PosicionPagina Paginador::posicionDe(int offset) const
{
    const Privado &p = maquetado(*d);
    const Maqueta &m = p.trozoDe(offset);
    const int local = m.local(offset);
    const Linea &ln = m.lineas.at(p.indiceLinea(m, local));
    return { m.primeraPagina + ln.pagina + 1, ln.numero, std::max(0, local - ln.inicio) };
}

int Paginador::offsetDe(const PosicionPagina &posicion) const
{
    const Privado &p = maquetado(*d);
    const int total = int(p.trozoDePagina.size());
    int pagina = std::clamp(posicion.pagina, 1, total) - 1;
    while (pagina + 1 < total && p.trozoDePaginaGlobal(pagina).lineasEn(pagina).empty())
        ++pagina;
    const Maqueta &m = p.trozoDePaginaGlobal(pagina);
    const auto &lineas = m.lineasEn(pagina);
    if (lineas.empty())
        return m.inicio;
    const int numero = std::clamp(posicion.linea, 1, int(lineas.size()));
    const Linea &ln = m.lineas.at(lineas.at(numero - 1));
    return m.offset(ln.inicio + std::clamp(posicion.columna, 0, ln.longitud));
}

QSizeF Paginador::tamanoPagina(int pagina) const
{
    const Privado &p = maquetado(*d);
    const int i = std::clamp(pagina, 1, int(p.trozoDePagina.size())) - 1;
    return p.trozoDePaginaGlobal(i).pagina * common::kTwipsPerPixel;
}

int Paginador::seccionDePagina(int pagina) const
{
    const Privado &p = maquetado(*d);
    const int i = std::clamp(pagina, 1, int(p.trozoDePagina.size())) - 1;
    return p.trozoDePaginaGlobal(i).seccion + 1;
}

int Paginador::primeraPaginaDeSeccion(int seccion) const
{
    const Privado &p = maquetado(*d);
    const int i = std::clamp(seccion, 1, int(p.primeraDeSeccion.size())) - 1;
    return p.primeraDeSeccion.at(i) + 1;
}

QRectF Paginador::rectanguloCaret(int offset, int *pagina) const
{
    const Privado &p = maquetado(*d);
    const Maqueta &m = p.trozoDe(offset);
    const int local = m.local(offset);
    const Linea &ln = m.lineas.at(p.indiceLinea(m, local));
    if (pagina)
        *pagina = m.primeraPagina + ln.pagina + 1;
    const QTextBlock b = m.doc->findBlock(local);
    const QTextLayout *tl = b.layout();
    if (!tl || tl->lineCount() == 0)
        return {};
    QTextLine line = tl->lineForTextPosition(local - b.position());
    if (!line.isValid())
        line = tl->lineAt(tl->lineCount() - 1);
    const QRectF r = m.doc->documentLayout()->blockBoundingRect(b);
    const double arriba = arribaDePagina(ln.pagina + m.base, m.pagina);
    const double x = r.left() + line.cursorToX(local - b.position());
    const double y = r.top() + line.y() - arriba;
    return QRectF(x * common::kTwipsPerPixel, y * common::kTwipsPerPixel, common::kTwipsPerPixel,
                  line.height() * common::kTwipsPerPixel);
}

QList<Paginador::Flotado> Paginador::flotados() const
{
    const Privado &p = maquetado(*d);
    QList<Flotado> out;
    const Tramos *visto = nullptr;
    for (const Maqueta &m : p.trozos) {
        if (!m.tramos || m.tramos.get() == visto)
            continue;
        visto = m.tramos.get();
        // Two runs a float: the text that went before the picture, then the picture.
        const int aEditor = m.inicio - m.delta;
        for (std::size_t i = 0; i + 1 < visto->size(); i += 2) {
            const Tramo &texto = (*visto)[i];
            const Tramo &imagen = (*visto)[i + 1];
            out.append(
                { imagen.texto + aEditor, texto.texto + aEditor, texto.texto + texto.longitud + aEditor });
        }
    }
    return out;
}

QList<double> Paginador::anchosColumnas(int offset) const
{
    const Privado &p = maquetado(*d);
    const Maqueta &m = p.trozoDe(offset);
    QTextCursor c(m.doc.get());
    c.setPosition(m.local(offset));
    const QTextTable *t = c.currentTable();
    if (!t)
        return {};
    const QAbstractTextDocumentLayout *layout = m.doc->documentLayout();
    const QRectF marco = layout->frameBoundingRect(const_cast<QTextTable *>(t));
    // Each column's left edge: where its cells' text starts, less the first
    // cell's inset.
    QList<double> izquierdas(t->columns(), -1);
    for (int r = 0; r < t->rows(); ++r) {
        for (int col = 0; col < t->columns(); ++col) {
            const QTextTableCell celda = t->cellAt(r, col);
            if (izquierdas[col] >= 0 || celda.column() != col || celda.columnSpan() != 1)
                continue;
            izquierdas[col] = layout->blockBoundingRect(celda.firstCursorPosition().block()).left();
        }
    }
    if (izquierdas.contains(-1) || marco.width() <= 0)
        return {};
    const double inset = izquierdas.first() - marco.left();
    QList<double> anchos;
    for (int col = 0; col < t->columns(); ++col) {
        const double siguiente = col + 1 < t->columns() ? izquierdas[col + 1] : marco.right() + inset;
        anchos << std::max(1.0, siguiente - izquierdas[col]);
    }
    return anchos;
}

int Paginador::offsetEn(int pagina, const QPointF &punto) const
{
    const Privado &p = maquetado(*d);
    const int i = std::clamp(pagina, 1, int(p.trozoDePagina.size())) - 1;
    const Maqueta &m = p.trozoDePaginaGlobal(i);
    const double arriba = arribaDePagina(i - m.primeraPagina + m.base, m.pagina);
    const QPointF px(punto.x() / common::kTwipsPerPixel, punto.y() / common::kTwipsPerPixel + arriba);
    const int local = m.doc->documentLayout()->hitTest(px, Qt::FuzzyHit);
    return m.offset(std::max(0, local));
}

void Paginador::pintarPagina(QPainter &painter, int pagina) const
{
    const Privado &p = maquetado(*d);
    const int i = std::clamp(pagina, 1, int(p.trozoDePagina.size())) - 1;
    const Maqueta &m = p.trozoDePaginaGlobal(i);
    const double arriba = arribaDePagina(i - m.primeraPagina + m.base, m.pagina);
    painter.save();
    painter.scale(common::kTwipsPerPixel, common::kTwipsPerPixel);
    painter.translate(0, -arriba);
    const QRectF recorte(0, arriba, m.pagina.width(), m.pagina.height());
    painter.setClipRect(recorte, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = recorte;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    m.doc->documentLayout()->draw(&painter, ctx);
    painter.restore();
}

int Paginador::maquetaciones() const
{
    return d->maquetaciones;
}

Paginador::Provisional::Provisional(const Paginador &paginador)
    : m_paginador(paginador)
{
    ++m_paginador.d->admitir;
}

Paginador::Provisional::~Provisional()
{
    --m_paginador.d->admitir;
}

bool Paginador::pendiente() const
{
    return d->valido && d->provisionales > 0;
}

bool Paginador::avanzar() const
{
    if (!d->valido || d->provisionales > 0)
        d->maquetar(true);
    return d->provisionales > 0;
}

QImage &dispositivo96()
{
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return img;
}

} // namespace report
