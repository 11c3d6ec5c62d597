#include "report/paginador.h"

#include "common/twips.h"

#include "report/documentotexto.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <vector>

namespace report {

namespace {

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

// A piece of a section that starts a page of its own (the section's start or
// a page break), laid out on its own pages. A piece's pages depend on its
// text, its page size and the margins only, so an edit lays out again only
// the pieces it touches.
struct Maqueta
{
    std::unique_ptr<QTextDocument> doc;
    int inicio = 0; // offset of the piece in the editor
    int fin = 0; // offset of the next piece (or the end of the text)
    int seccion = 0; // from 0
    int delta = 0; // position in doc = offset - inicio + delta
    int base = 0; // pages of doc before the piece's first one
    int primeraPagina = 0; // from 0, over the whole document
    int paginas = 1;
    QSizeF pagina; // pixels
    bool ultima = false; // the last piece of the document
    bool inicioSeccion = true; // else it starts at a page break
    bool tocada = false; // an edit reached it since it was laid out
    std::vector<Linea> lineas; // in document order
    std::vector<std::vector<int>> lineasDePagina; // per page: indices into lineas

    int local(int offset) const { return std::clamp(offset - inicio + delta, 0, doc->characterCount() - 1); }
    int offset(int local) const { return std::clamp(local - delta + inicio, inicio, fin); }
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
};

// The device layouts are made for: 96 dots per inch, whatever the screen.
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

} // namespace

struct Paginador::Privado
{
    explicit Privado(const EditorTexto &e)
        : editor(e)
    { }

    const EditorTexto &editor;
    bool valido = false;
    bool todo = true; // nothing of the layout may be kept
    int maquetaciones = 0;
    QMarginsF margenes; // pixels, as the pieces were laid out
    std::vector<Maqueta> trozos;
    // Per page (from 0): its piece.
    std::vector<int> trozoDePagina;
    // Per section (from 0): its first page.
    std::vector<int> primeraDeSeccion;

    void maquetar();
    std::vector<Trozo> trozosNuevos(const QList<SeccionTexto> &lista) const;
    void maquetarTrozo(Maqueta &m) const;
    void cambio(int pos, int quitados, int puestos);

    const Maqueta &trozoDe(int offset) const
    {
        auto it = std::upper_bound(trozos.begin(), trozos.end(), offset,
                                   [](int o, const Maqueta &m) { return o < m.inicio; });
        return it == trozos.begin() ? trozos.front() : *(it - 1);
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

void Paginador::Privado::maquetarTrozo(Maqueta &m) const
{
    const auto *origen = static_cast<const DocumentoTexto *>(editor.documento());
    // The piece's paragraphs, without the paragraph end before the next one
    // (but with the end of a table the next one follows at once).
    const bool finTabla = m.fin > 0 && origen->characterAt(m.fin - 1) == QChar(0xFDD1) /* a frame ends */;
    const int hasta = m.ultima || finTabla ? m.fin : std::max(m.inicio, m.fin - 1);
    QTextCursor c(const_cast<DocumentoTexto *>(origen));
    c.setPosition(m.inicio);
    c.setPosition(hasta, QTextCursor::KeepAnchor);
    const QTextDocumentFragment fragmento(c);

    m.doc = std::make_unique<QTextDocument>();
    m.lineas.clear();
    m.lineasDePagina.clear();
    QTextDocument &doc = *m.doc;
    doc.setUndoRedoEnabled(false);
    doc.documentLayout()->setPaintDevice(&dispositivo96());
    doc.setDefaultFont(origen->defaultFont());
    doc.setDefaultTextOption(origen->defaultTextOption());
    const QHash<QString, QImage> imagenes = origen->imagenesEntre(m.inicio, hasta);
    for (auto it = imagenes.cbegin(); it != imagenes.cend(); ++it)
        doc.addResource(QTextDocument::ImageResource, urlImagen(it.key()), QVariant(it.value()));
    QTextFrameFormat raiz = doc.rootFrame()->frameFormat();
    raiz.setLeftMargin(margenes.left());
    raiz.setRightMargin(margenes.right());
    raiz.setTopMargin(margenes.top());
    raiz.setBottomMargin(margenes.bottom());
    doc.rootFrame()->setFrameFormat(raiz);
    doc.setPageSize(m.pagina);
    QTextCursor destino(&doc);

    // After a page break the first line lies below the page's top by the
    // larger of the paragraph's space before and the previous paragraph's
    // space after, as in a layout of the whole section: an empty paragraph
    // with the previous one's format goes first, on a page of its own.
    QTextBlockFormat primero = origen->findBlock(m.inicio).blockFormat();
    const QTextBlock previo = m.inicioSeccion ? QTextBlock() : origen->findBlock(m.inicio - 1);
    const bool semilla = previo.isValid() && QTextCursor(previo).currentFrame() == origen->rootFrame()
        && (previo.blockFormat().bottomMargin() > 0 || primero.topMargin() > 0);
    if (semilla) {
        QTextBlockFormat f = previo.blockFormat();
        f.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        destino.setBlockFormat(f);
        destino.insertBlock();
    }
    destino.insertFragment(fragmento);
    if (finTabla && !m.ultima) {
        // The paragraph after the table carries the next piece's break.
        QTextBlockFormat f = doc.lastBlock().blockFormat();
        f.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        QTextCursor(doc.lastBlock()).setBlockFormat(f);
    }

    // Where the piece's first character landed.
    const int n = hasta - m.inicio;
    m.delta = 0;
    m.base = semilla ? 1 : 0;
    if (semilla) {
        m.delta = 1;
    } else {
        const QString textoDoc = doc.toPlainText();
        const QString textoOrigen = editor.texto();
        const QStringView esperado = QStringView(textoOrigen).mid(m.inicio, n);
        if (QStringView(textoDoc).left(n) != esperado && QStringView(textoDoc).mid(1, n) == esperado)
            m.delta = 1;
    }
    // The piece starts its own page: its first paragraph needs no break
    // (but the one after the empty paragraph), and keeps the paragraph format
    // it has in the editor.
    primero.setPageBreakPolicy(semilla ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto);
    QTextCursor(doc.findBlock(m.delta)).setBlockFormat(primero);
    if (m.delta > 0 && !semilla) {
        QTextBlockFormat f = doc.begin().blockFormat();
        f.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        QTextCursor(doc.begin()).setBlockFormat(f);
    }

    m.paginas = std::max(1, doc.pageCount() - m.base);
    m.lineasDePagina.resize(m.paginas);
    const double alto = m.pagina.height();
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    for (QTextBlock b = semilla ? doc.begin().next() : doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout *tl = b.layout();
        if (!tl)
            continue;
        const QRectF r = layout->blockBoundingRect(b);
        for (int l = 0; l < tl->lineCount(); ++l) {
            const QTextLine line = tl->lineAt(l);
            Linea ln;
            ln.inicio = b.position() + line.textStart();
            ln.longitud = line.textLength();
            const double y = r.top() + line.y();
            ln.pagina = std::clamp(int(y / alto) - m.base, 0, m.paginas - 1);
            auto &enPagina = m.lineasDePagina.at(ln.pagina);
            ln.numero = int(enPagina.size()) + 1;
            enPagina.push_back(int(m.lineas.size()));
            m.lineas.push_back(ln);
        }
    }
    if (m.lineas.empty()) {
        m.lineas.push_back(Linea { 0, 0, 0, 1 });
        m.lineasDePagina.front().push_back(0);
    }
    m.tocada = false;
}

void Paginador::Privado::maquetar()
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

    // A piece is kept when no edit reached it and it covers the same text at
    // the same page size; the rest is laid out again.
    std::vector<Maqueta> antes = std::move(trozos);
    trozos.clear();
    trozos.reserve(nuevos.size());
    auto viejo = antes.begin();
    for (const Trozo &t : nuevos) {
        // The untouched pieces keep their order: the touched ones are skipped.
        while (!todo && viejo != antes.end() && (viejo->tocada || viejo->inicio < t.inicio))
            ++viejo;
        Maqueta m;
        if (!todo && viejo != antes.end() && viejo->inicio == t.inicio && viejo->fin == t.fin
            && viejo->pagina == t.pagina && viejo->ultima == t.ultima
            && viejo->inicioSeccion == t.inicioSeccion) {
            m = std::move(*viejo);
            ++viejo;
        } else {
            m.inicio = t.inicio;
            m.fin = t.fin;
            m.pagina = t.pagina;
            m.ultima = t.ultima;
            m.inicioSeccion = t.inicioSeccion;
            maquetarTrozo(m);
        }
        m.seccion = t.seccion;
        trozos.push_back(std::move(m));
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
        if (m.inicio - 1 > pos + quitados) {
            m.inicio += desplazamiento;
            m.fin += desplazamiento;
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

template<class P> P &maquetado(P &d)
{
    if (!d.valido)
        d.maquetar();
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
    const double arriba = (ln.pagina + m.base) * m.pagina.height();
    const double x = r.left() + line.cursorToX(local - b.position());
    const double y = r.top() + line.y() - arriba;
    return QRectF(x * common::kTwipsPerPixel, y * common::kTwipsPerPixel, common::kTwipsPerPixel,
                  line.height() * common::kTwipsPerPixel);
}

int Paginador::offsetEn(int pagina, const QPointF &punto) const
{
    const Privado &p = maquetado(*d);
    const int i = std::clamp(pagina, 1, int(p.trozoDePagina.size())) - 1;
    const Maqueta &m = p.trozoDePaginaGlobal(i);
    const double arriba = (i - m.primeraPagina + m.base) * m.pagina.height();
    const QPointF px(punto.x() / common::kTwipsPerPixel, punto.y() / common::kTwipsPerPixel + arriba);
    const int local = m.doc->documentLayout()->hitTest(px, Qt::FuzzyHit);
    return m.offset(std::max(0, local));
}

void Paginador::pintarPagina(QPainter &painter, int pagina) const
{
    const Privado &p = maquetado(*d);
    const int i = std::clamp(pagina, 1, int(p.trozoDePagina.size())) - 1;
    const Maqueta &m = p.trozoDePaginaGlobal(i);
    const double arriba = (i - m.primeraPagina + m.base) * m.pagina.height();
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

} // namespace report
