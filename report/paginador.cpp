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

// One line of the layout: where it starts in its section's layout document,
// how long it is, its page (from 0, over the whole document) and its number
// on that page (from 1).
struct Linea
{
    int inicio = 0;
    int longitud = 0;
    int pagina = 0;
    int numero = 1;
};

// One section laid out on its own pages.
struct Maqueta
{
    std::unique_ptr<QTextDocument> doc;
    int inicio = 0; // offset of the section in the editor
    int fin = 0;
    int delta = 0; // position in doc = offset - inicio + delta
    int primeraPagina = 0; // from 0
    int paginas = 1;
    QSizeF pagina; // pixels
    std::vector<Linea> lineas; // in document order

    int local(int offset) const { return std::clamp(offset - inicio + delta, 0, doc->characterCount() - 1); }
    int offset(int local) const { return std::clamp(local - delta + inicio, inicio, fin); }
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
    int maquetaciones = 0;
    std::vector<Maqueta> secciones;
    // Per page (from 0): its section and its lines (indices into the section's lines).
    std::vector<int> seccionDePagina;
    std::vector<std::vector<int>> lineasDePagina;

    void maquetar();
    const Maqueta &seccionDe(int offset) const
    {
        auto it = std::upper_bound(secciones.begin(), secciones.end(), offset,
                                   [](int o, const Maqueta &m) { return o < m.inicio; });
        return it == secciones.begin() ? secciones.front() : *(it - 1);
    }
    int indiceLinea(const Maqueta &m, int local) const
    {
        auto it = std::upper_bound(m.lineas.begin(), m.lineas.end(), local,
                                   [](int l, const Linea &ln) { return l < ln.inicio; });
        return it == m.lineas.begin() ? 0 : int(it - m.lineas.begin()) - 1;
    }
};

void Paginador::Privado::maquetar()
{
    secciones.clear();
    seccionDePagina.clear();
    lineasDePagina.clear();
    ++maquetaciones;

    const auto *origen = static_cast<const DocumentoTexto *>(editor.documento());
    const QString textoOrigen = editor.texto();
    const QList<SeccionTexto> lista = editor.secciones();
    const double mL = editor.PageMarginL() / common::kTwipsPerPixel;
    const double mT = editor.PageMarginT() / common::kTwipsPerPixel;
    const double mR = editor.PageMarginR() / common::kTwipsPerPixel;
    const double mB = editor.PageMarginB() / common::kTwipsPerPixel;

    int pagina = 0;
    for (qsizetype i = 0; i < lista.size(); ++i) {
        const SeccionTexto &s = lista.at(i);
        // The section's paragraphs, without the paragraph end before the next one.
        const int hasta = i + 1 < lista.size() ? std::max(s.inicio, s.fin - 1) : s.fin;
        QTextCursor c(const_cast<DocumentoTexto *>(origen));
        c.setPosition(s.inicio);
        c.setPosition(hasta, QTextCursor::KeepAnchor);
        const QTextDocumentFragment fragmento(c);

        Maqueta m;
        m.inicio = s.inicio;
        m.fin = s.fin;
        m.doc = std::make_unique<QTextDocument>();
        QTextDocument &doc = *m.doc;
        doc.setUndoRedoEnabled(false);
        doc.documentLayout()->setPaintDevice(&dispositivo96());
        doc.setDefaultFont(origen->defaultFont());
        doc.setDefaultTextOption(origen->defaultTextOption());
        const QHash<QString, QImage> imagenes = origen->imagenesEntre(s.inicio, hasta);
        for (auto it = imagenes.cbegin(); it != imagenes.cend(); ++it)
            doc.addResource(QTextDocument::ImageResource, urlImagen(it.key()), QVariant(it.value()));
        QTextFrameFormat raiz = doc.rootFrame()->frameFormat();
        raiz.setLeftMargin(mL);
        raiz.setRightMargin(mR);
        raiz.setTopMargin(mT);
        raiz.setBottomMargin(mB);
        doc.rootFrame()->setFrameFormat(raiz);
        m.pagina = QSizeF(s.ancho / common::kTwipsPerPixel, s.alto / common::kTwipsPerPixel);
        doc.setPageSize(m.pagina);
        QTextCursor destino(&doc);
        destino.insertFragment(fragmento);

        // Where the section's first character landed.
        const int n = hasta - s.inicio;
        const QString textoDoc = doc.toPlainText();
        const QStringView esperado = QStringView(textoOrigen).mid(s.inicio, n);
        m.delta = 0;
        if (QStringView(textoDoc).left(n) != esperado && QStringView(textoDoc).mid(1, n) == esperado)
            m.delta = 1;
        // The section starts its own page: its first paragraph needs no break,
        // and keeps the paragraph format it has in the editor.
        QTextBlockFormat primero = origen->findBlock(s.inicio).blockFormat();
        primero.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        QTextCursor(doc.findBlock(m.delta)).setBlockFormat(primero);
        if (m.delta > 0) {
            QTextBlockFormat f = doc.begin().blockFormat();
            f.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            QTextCursor(doc.begin()).setBlockFormat(f);
        }

        m.paginas = std::max(1, doc.pageCount());
        m.primeraPagina = pagina;
        const double alto = m.pagina.height();
        const int idx = int(secciones.size());
        for (int p = 0; p < m.paginas; ++p) {
            seccionDePagina.push_back(idx);
            lineasDePagina.emplace_back();
        }
        QAbstractTextDocumentLayout *layout = doc.documentLayout();
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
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
                ln.pagina = pagina + std::clamp(int(y / alto), 0, m.paginas - 1);
                auto &enPagina = lineasDePagina.at(ln.pagina);
                ln.numero = int(enPagina.size()) + 1;
                enPagina.push_back(int(m.lineas.size()));
                m.lineas.push_back(ln);
            }
        }
        if (m.lineas.empty())
            m.lineas.push_back(Linea { 0, 0, pagina, 1 });
        pagina += m.paginas;
        secciones.push_back(std::move(m));
    }
    valido = true;
}

Paginador::Paginador(const EditorTexto &editor)
    : d(std::make_unique<Privado>(editor))
{ }

Paginador::~Paginador() = default;

void Paginador::invalidar()
{
    d->valido = false;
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
    return int(maquetado(*d).seccionDePagina.size());
}

PosicionPagina Paginador::posicionDe(int offset) const
{
    const Privado &p = maquetado(*d);
    const Maqueta &m = p.seccionDe(offset);
    const int local = m.local(offset);
    const Linea &ln = m.lineas.at(p.indiceLinea(m, local));
    return { ln.pagina + 1, ln.numero, std::max(0, local - ln.inicio) };
}

int Paginador::offsetDe(const PosicionPagina &posicion) const
{
    const Privado &p = maquetado(*d);
    const int total = int(p.seccionDePagina.size());
    int pagina = std::clamp(posicion.pagina, 1, total) - 1;
    while (pagina + 1 < total && p.lineasDePagina.at(pagina).empty())
        ++pagina;
    const Maqueta &m = p.secciones.at(p.seccionDePagina.at(pagina));
    const auto &lineas = p.lineasDePagina.at(pagina);
    if (lineas.empty())
        return m.inicio;
    const int numero = std::clamp(posicion.linea, 1, int(lineas.size()));
    const Linea &ln = m.lineas.at(lineas.at(numero - 1));
    return m.offset(ln.inicio + std::clamp(posicion.columna, 0, ln.longitud));
}

QSizeF Paginador::tamanoPagina(int pagina) const
{
    const Privado &p = maquetado(*d);
    const int i = std::clamp(pagina, 1, int(p.seccionDePagina.size())) - 1;
    return p.secciones.at(p.seccionDePagina.at(i)).pagina * common::kTwipsPerPixel;
}

int Paginador::seccionDePagina(int pagina) const
{
    const Privado &p = maquetado(*d);
    const int i = std::clamp(pagina, 1, int(p.seccionDePagina.size())) - 1;
    return p.seccionDePagina.at(i) + 1;
}

int Paginador::primeraPaginaDeSeccion(int seccion) const
{
    const Privado &p = maquetado(*d);
    const int i = std::clamp(seccion, 1, int(p.secciones.size())) - 1;
    return p.secciones.at(i).primeraPagina + 1;
}

QRectF Paginador::rectanguloCaret(int offset, int *pagina) const
{
    const Privado &p = maquetado(*d);
    const Maqueta &m = p.seccionDe(offset);
    const int local = m.local(offset);
    const Linea &ln = m.lineas.at(p.indiceLinea(m, local));
    if (pagina)
        *pagina = ln.pagina + 1;
    const QTextBlock b = m.doc->findBlock(local);
    const QTextLayout *tl = b.layout();
    if (!tl || tl->lineCount() == 0)
        return {};
    QTextLine line = tl->lineForTextPosition(local - b.position());
    if (!line.isValid())
        line = tl->lineAt(tl->lineCount() - 1);
    const QRectF r = m.doc->documentLayout()->blockBoundingRect(b);
    const double arriba = (ln.pagina - m.primeraPagina) * m.pagina.height();
    const double x = r.left() + line.cursorToX(local - b.position());
    const double y = r.top() + line.y() - arriba;
    return QRectF(x * common::kTwipsPerPixel, y * common::kTwipsPerPixel, common::kTwipsPerPixel,
                  line.height() * common::kTwipsPerPixel);
}

int Paginador::offsetEn(int pagina, const QPointF &punto) const
{
    const Privado &p = maquetado(*d);
    const int i = std::clamp(pagina, 1, int(p.seccionDePagina.size())) - 1;
    const Maqueta &m = p.secciones.at(p.seccionDePagina.at(i));
    const double arriba = (i - m.primeraPagina) * m.pagina.height();
    const QPointF px(punto.x() / common::kTwipsPerPixel, punto.y() / common::kTwipsPerPixel + arriba);
    const int local = m.doc->documentLayout()->hitTest(px, Qt::FuzzyHit);
    return m.offset(std::max(0, local));
}

void Paginador::pintarPagina(QPainter &painter, int pagina) const
{
    const Privado &p = maquetado(*d);
    const int i = std::clamp(pagina, 1, int(p.seccionDePagina.size())) - 1;
    const Maqueta &m = p.secciones.at(p.seccionDePagina.at(i));
    const double arriba = (i - m.primeraPagina) * m.pagina.height();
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
