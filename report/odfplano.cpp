#include "report/odfplano.h"

#include "charts/imagewriter.h"
#include "report/cabecerasrtf.h"
#include "report/editortexto.h"
#include "report/paginador.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>

namespace report {

namespace {

// Layout units are pixels at 96 dpi.
constexpr double PuntosPorPixel = 0.75;
// Body rows of a table short enough to be kept on one page.
constexpr int FilasDeTablaCorta = 20;
// What the page layout puts between a bordered table's first or last line
// and the text next to it, beyond the cell's padding and the border the
// converter draws (1 px): pixels.
constexpr double OrillaTablaConBorde = 1.5;
// The line of an empty paragraph that takes no height (the converter wants
// some).
constexpr double LineaPlana = 0.05;

const QString NsOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString MasterVertical = QStringLiteral("Vertical");
const QString MasterHorizontal = QStringLiteral("Horizontal");
// The first page, the cover: no number in its footer.
const QString MasterPortada = QStringLiteral("Portada");

QString pt(double puntos)
{
    return QString::number(puntos, 'f', 2) + QStringLiteral("pt");
}

QString ptDeTwips(double twips)
{
    return pt(twips / 20.0);
}

QString color(const QBrush &brush)
{
    return brush.color().name(QColor::HexRgb);
}

// Text as ODF wants it: runs of blanks, tabs and line breaks as elements,
// characters XML cannot carry dropped, and a surrogate without its pair
// (which XML cannot carry either) as the replacement character.
void escribirTexto(QXmlStreamWriter &w, const QString &texto)
{
    QString pendiente;
    auto volcar = [&] {
        if (!pendiente.isEmpty())
            w.writeCharacters(pendiente);
        pendiente.clear();
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u' ') {
            qsizetype n = 1;
            while (i + n < texto.size() && texto.at(i + n) == u' ')
                ++n;
            pendiente += u' ';
            if (n > 1) {
                volcar();
                w.writeEmptyElement(QStringLiteral("text:s"));
                w.writeAttribute(QStringLiteral("text:c"), QString::number(n - 1));
            }
            i += n - 1;
        } else if (c == u'\t') {
            volcar();
            w.writeEmptyElement(QStringLiteral("text:tab"));
        } else if (c == QChar::LineSeparator || c == u'\n') {
            volcar();
            w.writeEmptyElement(QStringLiteral("text:line-break"));
        } else if (c == QChar::ObjectReplacementCharacter || c == QChar::ParagraphSeparator
                   || (c.unicode() < 0x20) || c == u'\xfffe' || c == u'\xffff') {
            // nothing: pictures and paragraph ends are written elsewhere
        } else if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            pendiente += c;
            pendiente += texto.at(++i);
        } else if (c.isSurrogate()) {
            pendiente += QChar::ReplacementCharacter;
        } else {
            pendiente += c;
        }
    }
    volcar();
}

class EscritorOdf
{
public:
    EscritorOdf(const EditorTexto &editor, const AtributosPagina &pagina, bool marcasCabecera)
        : m_editor(editor)
        , m_doc(*editor.documento())
        , m_pagina(pagina)
        , m_marcasCabecera(marcasCabecera)
    {
        for (const SeccionTexto &s : editor.secciones())
            m_inicioSeccion.insert(s.inicio, s.orientacion() == 1 ? MasterHorizontal : MasterVertical);
        m_anchoTexto = (pagina.ancho - pagina.izquierdo - pagina.derecho) / 20.0;
    }

    QByteArray escribir()
    {
        // First pass names the styles the body uses; the second writes them
        // ahead of the body.
        {
            QByteArray descarte;
            QBuffer b(&descarte);
            b.open(QIODevice::WriteOnly);
            QXmlStreamWriter w(&b);
            cuerpo(w);
        }
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("office:document"));
        const std::pair<const char *, const char *> espacios[] = {
            { "office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0" },
            { "style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0" },
            { "text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0" },
            { "table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0" },
            { "draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" },
            { "fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" },
            { "svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" },
            { "xlink", "http://www.w3.org/1999/xlink" },
        };
        for (const auto &[prefijo, uri] : espacios)
            w.writeAttribute(QStringLiteral("xmlns:") + QLatin1String(prefijo), QLatin1String(uri));
        w.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));
        w.writeAttribute(QStringLiteral("office:mimetype"),
                         QStringLiteral("application/vnd.oasis.opendocument.text"));
        estilosPorDefecto(w);
        estilosAutomaticos(w);
        paginasMaestras(w);
        cuerpo(w);
        w.writeEndElement();
        w.writeEndDocument();
        return out;
    }

private:
    void estilosPorDefecto(QXmlStreamWriter &w)
    {
        const QFont f = m_doc.defaultFont();
        w.writeStartElement(QStringLiteral("office:styles"));
        w.writeStartElement(QStringLiteral("style:default-style"));
        w.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
        // Lines break over pages as the page renderer breaks them: no
        // widow or orphan control.
        w.writeEmptyElement(QStringLiteral("style:paragraph-properties"));
        w.writeAttribute(QStringLiteral("fo:widows"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("fo:orphans"), QStringLiteral("0"));
        w.writeEmptyElement(QStringLiteral("style:text-properties"));
        if (!f.family().isEmpty())
            w.writeAttribute(QStringLiteral("fo:font-family"), f.family());
        if (f.pointSizeF() > 0)
            w.writeAttribute(QStringLiteral("fo:font-size"), pt(f.pointSizeF()));
        w.writeEndElement();
        // The page number: centred, 9 points, as the page renderer draws it.
        w.writeStartElement(QStringLiteral("style:style"));
        w.writeAttribute(QStringLiteral("style:name"), QStringLiteral("NumeroPagina"));
        w.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
        // A line of its own height, so that it fits the margin it stands in.
        w.writeEmptyElement(QStringLiteral("style:paragraph-properties"));
        w.writeAttribute(QStringLiteral("fo:text-align"), QStringLiteral("center"));
        w.writeAttribute(QStringLiteral("fo:line-height"), pt(9));
        w.writeAttribute(QStringLiteral("fo:margin-top"), pt(0));
        w.writeAttribute(QStringLiteral("fo:margin-bottom"), pt(0));
        w.writeEmptyElement(QStringLiteral("style:text-properties"));
        w.writeAttribute(QStringLiteral("fo:font-size"), pt(9));
        w.writeEndElement();
        w.writeEndElement();
    }

    void disposicion(QXmlStreamWriter &w, const QString &nombre, double ancho, double alto, bool apaisada)
    {
        w.writeStartElement(QStringLiteral("style:page-layout"));
        w.writeAttribute(QStringLiteral("style:name"), nombre);
        w.writeEmptyElement(QStringLiteral("style:page-layout-properties"));
        w.writeAttribute(QStringLiteral("fo:page-width"), ptDeTwips(ancho));
        w.writeAttribute(QStringLiteral("fo:page-height"), ptDeTwips(alto));
        w.writeAttribute(QStringLiteral("style:print-orientation"),
                         apaisada ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        w.writeAttribute(QStringLiteral("fo:margin-left"), ptDeTwips(m_pagina.izquierdo));
        w.writeAttribute(QStringLiteral("fo:margin-top"), ptDeTwips(m_pagina.superior));
        w.writeAttribute(QStringLiteral("fo:margin-right"), ptDeTwips(m_pagina.derecho));
        // The number stands in the bottom margin, as the page renderer draws
        // it: the footer takes the margin's lower three quarters, so that
        // the text ends where the PDF's does.
        w.writeAttribute(QStringLiteral("fo:margin-bottom"), ptDeTwips(m_pagina.inferior / 4));
        w.writeStartElement(QStringLiteral("style:footer-style"));
        w.writeEmptyElement(QStringLiteral("style:header-footer-properties"));
        w.writeAttribute(QStringLiteral("fo:min-height"), ptDeTwips(m_pagina.inferior * 3 / 4));
        w.writeAttribute(QStringLiteral("fo:margin-top"), pt(0));
        w.writeAttribute(QStringLiteral("style:dynamic-spacing"), QStringLiteral("false"));
        w.writeEndElement();
        w.writeEndElement();
    }

    void estilosAutomaticos(QXmlStreamWriter &w)
    {
        w.writeStartElement(QStringLiteral("office:automatic-styles"));
        disposicion(w, QStringLiteral("pmV"), m_pagina.ancho, m_pagina.alto, false);
        disposicion(w, QStringLiteral("pmH"), m_pagina.alto, m_pagina.ancho, true);
        for (const auto &[nombre, xml] : std::as_const(m_estilos)) {
            Q_UNUSED(nombre);
            xml(w);
        }
        w.writeEndElement();
    }

    // The two orientations number their pages in the footer; the cover
    // takes its section's orientation and passes on to it.
    void paginasMaestras(QXmlStreamWriter &w)
    {
        w.writeStartElement(QStringLiteral("office:master-styles"));
        for (const QString &nombre : { MasterVertical, MasterHorizontal }) {
            w.writeStartElement(QStringLiteral("style:master-page"));
            w.writeAttribute(QStringLiteral("style:name"), nombre);
            w.writeAttribute(QStringLiteral("style:page-layout-name"),
                             nombre == MasterVertical ? QStringLiteral("pmV") : QStringLiteral("pmH"));
            numeroDePagina(w, QStringLiteral("style:footer"));
            w.writeEndElement();
        }
        // The cover's footer is there, empty: its page has the others'
        // geometry (RTF takes the body's section from the first page). For
        // RTF the cover's style passes on to the first section's; for DOC
        // it numbers its pages with an empty footer on its first, since the
        // converter kept running lays no pages out and its DOC keeps the
        // cover's footer on the first section's pages otherwise.
        const QString primera = m_inicioSeccion.value(0, MasterVertical);
        w.writeStartElement(QStringLiteral("style:master-page"));
        w.writeAttribute(QStringLiteral("style:name"), MasterPortada);
        w.writeAttribute(QStringLiteral("style:page-layout-name"),
                         primera == MasterVertical ? QStringLiteral("pmV") : QStringLiteral("pmH"));
        if (m_marcasCabecera) {
            w.writeAttribute(QStringLiteral("style:next-style-name"), primera);
            w.writeStartElement(QStringLiteral("style:footer"));
            w.writeEmptyElement(QStringLiteral("text:p"));
            w.writeAttribute(QStringLiteral("text:style-name"), QStringLiteral("NumeroPagina"));
            w.writeEndElement();
        } else {
            numeroDePagina(w, QStringLiteral("style:footer"));
            w.writeStartElement(QStringLiteral("style:footer-first"));
            w.writeEmptyElement(QStringLiteral("text:p"));
            w.writeAttribute(QStringLiteral("text:style-name"), QStringLiteral("NumeroPagina"));
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
    }

    // A footer (element) with the page's number.
    static void numeroDePagina(QXmlStreamWriter &w, const QString &elemento)
    {
        w.writeStartElement(elemento);
        w.writeStartElement(QStringLiteral("text:p"));
        w.writeAttribute(QStringLiteral("text:style-name"), QStringLiteral("NumeroPagina"));
        w.writeStartElement(QStringLiteral("text:page-number"));
        w.writeAttribute(QStringLiteral("text:select-page"), QStringLiteral("current"));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    }

    void cuerpo(QXmlStreamWriter &w)
    {
        m_listaAbierta = nullptr;
        m_marcas = 0;
        m_margenAnterior = -1;
        w.writeStartElement(QStringLiteral("office:body"));
        w.writeStartElement(QStringLiteral("office:text"));
        marco(w, m_doc.rootFrame(), true);
        w.writeEndElement();
        w.writeEndElement();
    }

    // Blocks and tables of a frame, in order; in the main text a picture
    // that the pages show after the paragraphs that follow it (it did not fit
    // at a page's foot) comes after them here too, so that the converted
    // pages break as the PDF's do.
    void marco(QXmlStreamWriter &w, QTextFrame *f, bool raiz)
    {
        std::vector<QTextFrame::iterator> orden;
        for (auto it = f->begin(); !it.atEnd(); ++it)
            orden.push_back(it);
        if (raiz)
            reordenar(orden);
        for (std::size_t i = 0; i < orden.size(); ++i) {
            const QTextFrame::iterator &it = orden[i];
            if (raiz && vacioAntesDeSalto(orden, i))
                continue;
            if (QTextFrame *hijo = it.currentFrame()) {
                cerrarLista(w);
                m_margenAnterior = -1;
                if (auto *t = qobject_cast<QTextTable *>(hijo))
                    tabla(w, t);
                else
                    marco(w, hijo, false);
                m_margenAnterior = -1;
            } else if (it.currentBlock().isValid()) {
                // The tables right before and after it in the main text.
                const auto tablaEn = [&](std::size_t j) {
                    return raiz && j < orden.size() ? qobject_cast<QTextTable *>(orden[j].currentFrame())
                                                    : nullptr;
                };
                bloque(w, it.currentBlock(), raiz, i > 0 ? tablaEn(i - 1) : nullptr, tablaEn(i + 1));
            }
        }
        cerrarLista(w);
    }

    static double orilla(const QTextTable *t) { return t->format().border() > 0 ? OrillaTablaConBorde : 0; }

    // A paragraph of the main text next to a table, spaced as the page
    // layout spaces it: it takes the table's margin and none of its own on
    // the table's side, and an empty one right under a table takes no
    // height (plano).
    static QTextBlockFormat formatoJuntoATablas(const QTextBlock &b, const QTextTable *antes,
                                                const QTextTable *despues, bool *plano)
    {
        QTextBlockFormat f = b.blockFormat();
        *plano = false;
        if (antes) {
            f.setTopMargin(antes->format().bottomMargin() + orilla(antes));
            *plano = b.length() <= 1 && !b.textList();
        }
        if (despues)
            f.setBottomMargin(despues->format().topMargin() + orilla(despues));
        return f;
    }

    // The height the page layout gives the paragraph's lines, in pixels:
    // that of its tallest font (the paragraph mark's when it has no text).
    double altoDeLinea(const QTextBlock &b)
    {
        double alto = 0;
        bool texto = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid() || frag.charFormat().isImageFormat())
                continue;
            texto = true;
            alto = std::max(alto, altoDeLinea(frag.charFormat().font()));
        }
        return texto ? alto : altoDeLinea(b.charFormat().font());
    }

    // A line of the font as the page layout makes it (whole pixels, on a
    // device of 96 dots per inch), measured once per font.
    double altoDeLinea(const QFont &formato)
    {
        const QFont fuente = formato.resolve(m_doc.defaultFont());
        const QString clave = fuente.key();
        if (const auto hit = m_altos.constFind(clave); hit != m_altos.constEnd())
            return hit.value();
        QTextDocument d;
        d.setUndoRedoEnabled(false);
        d.setDefaultFont(fuente);
        d.setPlainText(QStringLiteral("Xg"));
        d.documentLayout()->setPaintDevice(&dispositivo96());
        (void)d.pageCount();
        const QTextLayout *tl = d.begin().layout();
        const double alto = tl && tl->lineCount() > 0 ? tl->lineAt(0).height() : 0;
        m_altos.insert(clave, alto);
        return alto;
    }

    // An empty paragraph of the main text with only empty ones between it
    // and the next page break, section or the end: on a full page it would
    // run onto a blank page of its own (the pages drop it likewise).
    bool vacioAntesDeSalto(const std::vector<QTextFrame::iterator> &orden, std::size_t i) const
    {
        for (std::size_t j = i; j < orden.size(); ++j) {
            if (orden[j].currentFrame())
                return false;
            const QTextBlock b = orden[j].currentBlock();
            const bool salto = b.position() == 0 || m_inicioSeccion.contains(b.position())
                || (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
            if (j > i && salto)
                return true;
            if (salto || b.textList() || !b.text().trimmed().isEmpty())
                return false;
        }
        return true;
    }

    static int posicion(const QTextFrame::iterator &it)
    {
        return it.currentFrame() ? it.currentFrame()->firstPosition() - 1 : it.currentBlock().position();
    }

    void reordenar(std::vector<QTextFrame::iterator> &orden) const
    {
        const QList<Paginador::Flotado> flotados = m_editor.paginador().flotados();
        for (const Paginador::Flotado &fl : flotados) {
            const auto en = [&](int desde, int hasta) {
                return [=](const QTextFrame::iterator &it) {
                    const int p = posicion(it);
                    return p >= desde && p < hasta;
                };
            };
            const auto i0 = std::find_if(orden.begin(), orden.end(), en(fl.imagen, fl.texto));
            const auto i1 = std::find_if(orden.begin(), orden.end(), en(fl.texto, fl.fin));
            const auto i2 = std::find_if(i1, orden.end(), [&](const QTextFrame::iterator &it) {
                return posicion(it) >= fl.fin;
            });
            if (i0 == orden.end() || i1 == orden.end() || !(i0 < i1))
                continue;
            std::rotate(i0, i1, i2);
        }
    }

    void cerrarLista(QXmlStreamWriter &w)
    {
        if (!m_listaAbierta)
            return;
        w.writeEndElement(); // text:list
        m_listaAbierta = nullptr;
    }

    void bloque(QXmlStreamWriter &w, const QTextBlock &b, bool raiz, const QTextTable *antes = nullptr,
                const QTextTable *despues = nullptr)
    {
        QTextList *lista = b.textList();
        if (lista != m_listaAbierta) {
            cerrarLista(w);
            if (lista) {
                w.writeStartElement(QStringLiteral("text:list"));
                w.writeAttribute(QStringLiteral("text:style-name"), estiloLista(lista->format()));
                m_listaAbierta = lista;
            }
        }
        if (lista)
            w.writeStartElement(QStringLiteral("text:list-item"));
        const QString master = raiz ? masterDe(b) : QString();
        w.writeStartElement(QStringLiteral("text:p"));
        bool plano = false;
        QTextBlockFormat formato = formatoJuntoATablas(b, antes, despues, &plano);
        // The layout keeps the larger of the space after a paragraph and the
        // space before the next; the converter adds them. A paragraph that
        // starts a page keeps its own.
        const bool abrePagina
            = !master.isEmpty() || (formato.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
        if (m_margenAnterior >= 0 && !abrePagina)
            formato.setTopMargin(std::max(0.0, formato.topMargin() - m_margenAnterior));
        m_margenAnterior = formato.bottomMargin();
        // Line breaks that end a justified paragraph: the converter (and Word)
        // would stretch the line before them over the full width; their empty
        // lines become space below the paragraph.
        const int finales = formato.alignment() & Qt::AlignJustify ? saltosFinales(b) : 0;
        if (finales > 0)
            formato.setBottomMargin(formato.bottomMargin() + finales * altoDeLinea(b));
        const int limite = b.position() + b.length() - 1 - finales;
        const double linea = plano ? -LineaPlana : altoDeLinea(b) * PuntosPorPixel;
        w.writeAttribute(QStringLiteral("text:style-name"),
                         estiloParrafo(formato, master, tamanoDe(b),
                                       (raiz && (esTitulo(b) || antesDeSuPie(b))) || m_conLaSiguiente,
                                       linea));
        if (!m_marcaPendiente.isEmpty()) {
            w.writeEmptyElement(QStringLiteral("text:bookmark"));
            w.writeAttribute(QStringLiteral("text:name"), m_marcaPendiente);
            m_marcaPendiente.clear();
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat cf = frag.charFormat();
            // A leader is the tab stop's: its dots are not text.
            if (cf.boolProperty(EditorTexto::PropRelleno))
                continue;
            if (cf.isImageFormat()) {
                for (int i = 0; i < frag.length(); ++i)
                    imagen(w, cf.toImageFormat());
                continue;
            }
            // A contents entry's heading and its number: a bookmark and a
            // page reference to it, which the converter fills with the page
            // of its own layout.
            const QString destino = cf.stringProperty(EditorTexto::PropDestino);
            if (!destino.isEmpty()) {
                w.writeEmptyElement(QStringLiteral("text:bookmark"));
                w.writeAttribute(QStringLiteral("text:name"), destino);
            }
            const QString referencia = cf.stringProperty(EditorTexto::PropReferencia);
            const QString estilo = estiloTexto(cf);
            if (!estilo.isEmpty()) {
                w.writeStartElement(QStringLiteral("text:span"));
                w.writeAttribute(QStringLiteral("text:style-name"), estilo);
            }
            if (!referencia.isEmpty()) {
                w.writeStartElement(QStringLiteral("text:bookmark-ref"));
                w.writeAttribute(QStringLiteral("text:reference-format"), QStringLiteral("page"));
                w.writeAttribute(QStringLiteral("text:ref-name"), referencia);
            }
            escribirTexto(w, frag.text().left(std::max(0, limite - frag.position())));
            if (!referencia.isEmpty())
                w.writeEndElement();
            if (!estilo.isEmpty())
                w.writeEndElement();
        }
        w.writeEndElement(); // text:p
        if (lista)
            w.writeEndElement(); // text:list-item
    }

    static int saltosFinales(const QTextBlock &b)
    {
        const QString t = b.text();
        int n = 0;
        while (n < t.size() && (t.at(t.size() - 1 - n) == QChar::LineSeparator || t.at(t.size() - 1 - n) == u'\n'))
            ++n;
        return n;
    }

    QString masterDe(const QTextBlock &b) const
    {
        if (b.position() == 0)
            return MasterPortada;
        return m_inicioSeccion.value(b.position());
    }

    void imagen(QXmlStreamWriter &w, const QTextImageFormat &f)
    {
        const QVariant v = m_doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
        const QImage img = v.userType() == QMetaType::QImage ? v.value<QImage>() : QImage();
        if (img.isNull())
            return;
        const double ancho = (f.width() > 0 ? f.width() : img.width()) * PuntosPorPixel;
        const double alto = (f.height() > 0 ? f.height() : img.height()) * PuntosPorPixel;
        // Each picture encoded once for both passes and all its uses.
        auto hecho = m_png.constFind(f.name());
        if (hecho == m_png.constEnd())
            hecho = m_png.insert(f.name(), charts::pngBytes(img).toBase64());
        const QByteArray &png = hecho.value();
        // As a character of its paragraph, with no graphic style: a frame
        // that carries position attributes goes into RTF as a floating shape
        // that readers lay over the text.
        w.writeStartElement(QStringLiteral("draw:frame"));
        w.writeAttribute(QStringLiteral("draw:name"), QStringLiteral("Imagen%1").arg(++m_imagenes));
        w.writeAttribute(QStringLiteral("text:anchor-type"), QStringLiteral("as-char"));
        w.writeAttribute(QStringLiteral("svg:width"), pt(ancho));
        w.writeAttribute(QStringLiteral("svg:height"), pt(alto));
        w.writeStartElement(QStringLiteral("draw:image"));
        w.writeTextElement(QStringLiteral("office:binary-data"), QString::fromLatin1(png));
        w.writeEndElement();
        w.writeEndElement();
    }

    void tabla(QXmlStreamWriter &w, QTextTable *t)
    {
        const QTextTableFormat tf = t->format();
        const int columnas = t->columns();
        QList<double> anchos(columnas, 0);
        const QList<QTextLength> restricciones = tf.columnWidthConstraints();
        double total = m_anchoTexto;
        if (tf.width().type() == QTextLength::FixedLength)
            total = tf.width().rawValue() * PuntosPorPixel;
        else if (tf.width().type() == QTextLength::PercentageLength)
            total = m_anchoTexto * tf.width().rawValue() / 100.0;
        double fijo = 0;
        int libres = 0;
        for (int c = 0; c < columnas; ++c) {
            const QTextLength l = c < restricciones.size() ? restricciones.at(c) : QTextLength();
            if (l.type() == QTextLength::FixedLength)
                anchos[c] = l.rawValue() * PuntosPorPixel;
            else if (l.type() == QTextLength::PercentageLength)
                anchos[c] = total * l.rawValue() / 100.0;
            else
                ++libres;
            fijo += anchos[c];
        }
        for (int c = 0; c < columnas; ++c) {
            if (anchos[c] <= 0)
                anchos[c] = libres ? std::max(total - fijo, 18.0 * libres) / libres : 18.0;
        }
        // The widths the page renderer laid the table out at, when it has:
        // the converted pages then wrap the cells as the PDF does.
        const QList<double> medidos = m_editor.paginador().anchosColumnas(t->firstPosition());
        if (medidos.size() == columnas) {
            for (int c = 0; c < columnas; ++c)
                anchos[c] = medidos.at(c) * PuntosPorPixel;
        }
        double suma = 0;
        for (double a : std::as_const(anchos))
            suma += a;

        // The header rows repeat on every page the table runs onto.
        const int cabecera = filasDeCabecera(t);
        // A short table goes whole to the next page rather than leave a row
        // or two alone on either side (the converter has no orphan rule for
        // rows).
        const bool entera = t->rows() - cabecera <= FilasDeTablaCorta;

        w.writeStartElement(QStringLiteral("table:table"));
        w.writeAttribute(QStringLiteral("table:name"), QStringLiteral("Tabla%1").arg(++m_tablas));
        w.writeAttribute(QStringLiteral("table:style-name"), estiloTabla(suma, tf.alignment(), entera));
        for (int c = 0; c < columnas; ++c) {
            w.writeEmptyElement(QStringLiteral("table:table-column"));
            w.writeAttribute(QStringLiteral("table:style-name"), estiloColumna(anchos.at(c)));
        }
        const QString celdaEstilo = estiloCelda(tf.border() > 0 ? tf.border() * PuntosPorPixel : 0,
                                                tf.cellPadding() * PuntosPorPixel);
        // The converter has no rule for rows that keep with the next one,
        // but Word keeps a row with the next when its paragraphs keep with
        // the next paragraph, and the converter reads DOC and RTF so: the
        // header rows, the first body row and the next-to-last one keep with
        // the row after them, which leaves at least two body rows on either
        // side of a page break; a short table keeps every row but its last.
        const auto conLaSiguiente = [&](int r) {
            if (r + 1 >= t->rows())
                return false;
            return entera || r <= cabecera || r + 2 == t->rows();
        };
        const bool antesConLaSiguiente = m_conLaSiguiente;
        for (int r = 0; r < t->rows(); ++r) {
            m_conLaSiguiente = conLaSiguiente(r);
            if (r == 0 && cabecera > 0)
                w.writeStartElement(QStringLiteral("table:table-header-rows"));
            w.writeStartElement(QStringLiteral("table:table-row"));
            w.writeAttribute(QStringLiteral("table:style-name"), estiloFila());
            bool marcada = !m_marcasCabecera || r >= cabecera;
            for (int c = 0; c < columnas; ++c) {
                const QTextTableCell celda = t->cellAt(r, c);
                if (celda.row() != r || celda.column() != c) {
                    w.writeEmptyElement(QStringLiteral("table:covered-table-cell"));
                    continue;
                }
                // The row's mark starts its first cell of its own.
                if (!marcada) {
                    m_marcaPendiente = marcaCabeceraRtf(++m_marcas);
                    marcada = true;
                }
                w.writeStartElement(QStringLiteral("table:table-cell"));
                w.writeAttribute(QStringLiteral("table:style-name"), celdaEstilo);
                w.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("string"));
                if (celda.columnSpan() > 1)
                    w.writeAttribute(QStringLiteral("table:number-columns-spanned"),
                                     QString::number(celda.columnSpan()));
                if (celda.rowSpan() > 1)
                    w.writeAttribute(QStringLiteral("table:number-rows-spanned"),
                                     QString::number(celda.rowSpan()));
                m_margenAnterior = -1;
                for (auto it = celda.begin(); !it.atEnd(); ++it) {
                    if (QTextFrame *hijo = it.currentFrame()) {
                        cerrarLista(w);
                        m_margenAnterior = -1;
                        if (auto *anidada = qobject_cast<QTextTable *>(hijo))
                            tabla(w, anidada);
                        else
                            marco(w, hijo, false);
                        m_margenAnterior = -1;
                    } else if (it.currentBlock().isValid()) {
                        bloque(w, it.currentBlock(), false);
                    }
                }
                cerrarLista(w);
                m_marcaPendiente.clear();
                w.writeEndElement(); // table:table-cell
            }
            w.writeEndElement(); // table:table-row
            if (r + 1 == cabecera)
                w.writeEndElement(); // table:table-header-rows
        }
        m_conLaSiguiente = antesConLaSiguiente;
        w.writeEndElement(); // table:table
    }

    // --- automatic styles, named by their contents so that equal formats share one

    using Escritor = std::function<void(QXmlStreamWriter &)>;

    QString registrar(const QString &clave, const QString &prefijo,
                      const std::function<Escritor(QString)> &hacer)
    {
        auto hit = m_claves.constFind(clave);
        if (hit != m_claves.constEnd())
            return hit.value();
        const QString nombre = prefijo + QString::number(++m_contador);
        m_claves.insert(clave, nombre);
        m_estilos.append({ nombre, hacer(nombre) });
        return nombre;
    }

    static QString alineacion(Qt::Alignment a)
    {
        if (a & Qt::AlignHCenter)
            return QStringLiteral("center");
        if (a & Qt::AlignRight)
            return QStringLiteral("end");
        if (a & Qt::AlignJustify)
            return QStringLiteral("justify");
        return QStringLiteral("start");
    }

    // The size of a paragraph's largest text (its own when it has none):
    // the paragraph mark takes it, as Word sizes a last line by its mark.
    double tamanoDe(const QTextBlock &b) const
    {
        double tamano = 0;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && !f.charFormat().isImageFormat())
                tamano = std::max(tamano, tamanoDe(f.charFormat()));
        }
        if (tamano <= 0)
            tamano = tamanoDe(b.charFormat());
        return tamano;
    }

    // The size the page layout draws the format's text at (a heading's size
    // step takes the place of its points there), 0 when it sets none.
    double tamanoDe(const QTextCharFormat &f) const
    {
        if (!f.hasProperty(QTextFormat::FontPointSize) && !f.hasProperty(QTextFormat::FontSizeAdjustment))
            return 0;
        return std::max(0.0, f.font().resolve(m_doc.defaultFont()).pointSizeF());
    }

    // linea: the lines' height in points, at least (the converter's own
    // metrics are not rounded to whole pixels); below zero, exactly.
    QString estiloParrafo(const QTextBlockFormat &f, const QString &master, double tamano, bool conLaSiguiente,
                          double linea)
    {
        const bool salto = f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
        const QList<QTextOption::Tab> tabulaciones = f.tabPositions();
        QString clave = QStringLiteral("P|%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11")
                            .arg(master, alineacion(f.alignment()))
                            .arg(f.leftMargin())
                            .arg(f.rightMargin())
                            .arg(f.textIndent())
                            .arg(f.topMargin())
                            .arg(f.bottomMargin())
                            .arg(salto ? 1 : 0)
                            .arg(tamano)
                            .arg(conLaSiguiente ? 1 : 0)
                            .arg(linea);
        for (const QTextOption::Tab &t : tabulaciones)
            clave += QStringLiteral("|t%1:%2").arg(t.position).arg(int(t.type));
        return registrar(clave, QStringLiteral("P"), [=](const QString &nombre) -> Escritor {
            return [=](QXmlStreamWriter &w) {
                w.writeStartElement(QStringLiteral("style:style"));
                w.writeAttribute(QStringLiteral("style:name"), nombre);
                w.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
                if (!master.isEmpty())
                    w.writeAttribute(QStringLiteral("style:master-page-name"), master);
                w.writeStartElement(QStringLiteral("style:paragraph-properties"));
                w.writeAttribute(QStringLiteral("fo:text-align"), alineacion(f.alignment()));
                w.writeAttribute(QStringLiteral("fo:margin-left"), pt(f.leftMargin() * PuntosPorPixel));
                w.writeAttribute(QStringLiteral("fo:margin-right"), pt(f.rightMargin() * PuntosPorPixel));
                w.writeAttribute(QStringLiteral("fo:text-indent"), pt(f.textIndent() * PuntosPorPixel));
                w.writeAttribute(QStringLiteral("fo:margin-top"), pt(f.topMargin() * PuntosPorPixel));
                w.writeAttribute(QStringLiteral("fo:margin-bottom"), pt(f.bottomMargin() * PuntosPorPixel));
                if (salto && master.isEmpty())
                    w.writeAttribute(QStringLiteral("fo:break-before"), QStringLiteral("page"));
                if (conLaSiguiente)
                    w.writeAttribute(QStringLiteral("fo:keep-with-next"), QStringLiteral("always"));
                if (linea < 0)
                    w.writeAttribute(QStringLiteral("fo:line-height"), pt(-linea));
                else if (linea > 0)
                    w.writeAttribute(QStringLiteral("style:line-height-at-least"), pt(linea));
                tabuladores(w, tabulaciones);
                w.writeEndElement(); // style:paragraph-properties
                if (tamano > 0) {
                    w.writeEmptyElement(QStringLiteral("style:text-properties"));
                    w.writeAttribute(QStringLiteral("fo:font-size"), pt(tamano));
                }
                w.writeEndElement();
            };
        });
    }

    // The paragraph's tab stops, from its left indent; a right one (the
    // contents' page numbers) with a dotted leader.
    static void tabuladores(QXmlStreamWriter &w, const QList<QTextOption::Tab> &tabulaciones)
    {
        if (tabulaciones.isEmpty())
            return;
        w.writeStartElement(QStringLiteral("style:tab-stops"));
        for (const QTextOption::Tab &t : tabulaciones) {
            w.writeEmptyElement(QStringLiteral("style:tab-stop"));
            w.writeAttribute(QStringLiteral("style:position"), pt(t.position * PuntosPorPixel));
            if (t.type == QTextOption::RightTab) {
                w.writeAttribute(QStringLiteral("style:type"), QStringLiteral("right"));
                w.writeAttribute(QStringLiteral("style:leader-style"), QStringLiteral("dotted"));
                w.writeAttribute(QStringLiteral("style:leader-text"), QStringLiteral("."));
            } else if (t.type == QTextOption::CenterTab) {
                w.writeAttribute(QStringLiteral("style:type"), QStringLiteral("center"));
            }
        }
        w.writeEndElement();
    }

    // Empty when the fragment carries nothing beyond the defaults.
    QString estiloTexto(const QTextCharFormat &f)
    {
        QList<std::pair<QString, QString>> atributos;
        const QStringList familias = f.fontFamilies().toStringList();
        if (!familias.isEmpty() && !familias.first().isEmpty())
            atributos.append({ QStringLiteral("fo:font-family"), familias.first() });
        if (const double tamano = tamanoDe(f); tamano > 0)
            atributos.append({ QStringLiteral("fo:font-size"), pt(tamano) });
        if (f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::DemiBold)
            atributos.append({ QStringLiteral("fo:font-weight"), QStringLiteral("bold") });
        if (f.fontItalic())
            atributos.append({ QStringLiteral("fo:font-style"), QStringLiteral("italic") });
        if (f.fontUnderline()) {
            atributos.append({ QStringLiteral("style:text-underline-style"), QStringLiteral("solid") });
            atributos.append({ QStringLiteral("style:text-underline-width"), QStringLiteral("auto") });
            atributos.append({ QStringLiteral("style:text-underline-color"), QStringLiteral("font-color") });
        }
        if (f.fontStrikeOut())
            atributos.append({ QStringLiteral("style:text-line-through-style"), QStringLiteral("solid") });
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            atributos.append({ QStringLiteral("fo:color"), color(f.foreground()) });
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            atributos.append({ QStringLiteral("fo:background-color"), color(f.background()) });
        if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            atributos.append({ QStringLiteral("style:text-position"), QStringLiteral("sub 58%") });
        else if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            atributos.append({ QStringLiteral("style:text-position"), QStringLiteral("super 58%") });
        else if (f.hasProperty(QTextFormat::TextBaselineOffset) && f.baselineOffset() != 0)
            atributos.append({ QStringLiteral("style:text-position"),
                               QStringLiteral("%1% 100%").arg(f.baselineOffset()) });
        if (atributos.isEmpty())
            return {};
        QString clave = QStringLiteral("T");
        for (const auto &[k, v] : std::as_const(atributos))
            clave += u'|' + k + u'=' + v;
        return registrar(clave, QStringLiteral("T"), [=](const QString &nombre) -> Escritor {
            return [=](QXmlStreamWriter &w) {
                w.writeStartElement(QStringLiteral("style:style"));
                w.writeAttribute(QStringLiteral("style:name"), nombre);
                w.writeAttribute(QStringLiteral("style:family"), QStringLiteral("text"));
                w.writeEmptyElement(QStringLiteral("style:text-properties"));
                for (const auto &[k, v] : atributos)
                    w.writeAttribute(k, v);
                w.writeEndElement();
            };
        });
    }

    QString estiloLista(const QTextListFormat &f)
    {
        const QTextListFormat::Style estilo = f.style();
        const bool numerada = estilo == QTextListFormat::ListDecimal
            || estilo == QTextListFormat::ListLowerAlpha || estilo == QTextListFormat::ListUpperAlpha
            || estilo == QTextListFormat::ListLowerRoman || estilo == QTextListFormat::ListUpperRoman;
        QString formato = QStringLiteral("1");
        if (estilo == QTextListFormat::ListLowerAlpha)
            formato = QStringLiteral("a");
        else if (estilo == QTextListFormat::ListUpperAlpha)
            formato = QStringLiteral("A");
        else if (estilo == QTextListFormat::ListLowerRoman)
            formato = QStringLiteral("i");
        else if (estilo == QTextListFormat::ListUpperRoman)
            formato = QStringLiteral("I");
        QString vineta = QStringLiteral("•");
        if (estilo == QTextListFormat::ListCircle)
            vineta = QStringLiteral("◦");
        else if (estilo == QTextListFormat::ListSquare)
            vineta = QStringLiteral("▪");
        const double sangria = std::max(1, f.indent()) * m_doc.indentWidth() * PuntosPorPixel;
        const QString clave
            = QStringLiteral("L|%1|%2|%3").arg(numerada ? formato : vineta).arg(numerada).arg(sangria);
        return registrar(clave, QStringLiteral("L"), [=](const QString &nombre) -> Escritor {
            return [=](QXmlStreamWriter &w) {
                w.writeStartElement(QStringLiteral("text:list-style"));
                w.writeAttribute(QStringLiteral("style:name"), nombre);
                w.writeStartElement(numerada ? QStringLiteral("text:list-level-style-number")
                                             : QStringLiteral("text:list-level-style-bullet"));
                w.writeAttribute(QStringLiteral("text:level"), QStringLiteral("1"));
                if (numerada) {
                    w.writeAttribute(QStringLiteral("style:num-format"), formato);
                    w.writeAttribute(QStringLiteral("style:num-suffix"), QStringLiteral("."));
                } else {
                    w.writeAttribute(QStringLiteral("text:bullet-char"), vineta);
                }
                w.writeStartElement(QStringLiteral("style:list-level-properties"));
                w.writeAttribute(QStringLiteral("text:list-level-position-and-space-mode"),
                                 QStringLiteral("label-alignment"));
                w.writeEmptyElement(QStringLiteral("style:list-level-label-alignment"));
                w.writeAttribute(QStringLiteral("text:label-followed-by"), QStringLiteral("listtab"));
                w.writeAttribute(QStringLiteral("text:list-tab-stop-position"), pt(sangria));
                w.writeAttribute(QStringLiteral("fo:text-indent"), pt(-sangria / 2));
                w.writeAttribute(QStringLiteral("fo:margin-left"), pt(sangria));
                w.writeEndElement();
                w.writeEndElement();
                w.writeEndElement();
            };
        });
    }

    QString estiloTabla(double ancho, Qt::Alignment a, bool entera)
    {
        const QString alin = (a & Qt::AlignHCenter) ? QStringLiteral("center")
            : (a & Qt::AlignRight)                  ? QStringLiteral("right")
                                                    : QStringLiteral("left");
        return registrar(QStringLiteral("Tb|%1|%2|%3").arg(ancho).arg(alin).arg(entera), QStringLiteral("Tb"),
                         [=](const QString &nombre) -> Escritor {
                             return [=](QXmlStreamWriter &w) {
                                 w.writeStartElement(QStringLiteral("style:style"));
                                 w.writeAttribute(QStringLiteral("style:name"), nombre);
                                 w.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table"));
                                 w.writeEmptyElement(QStringLiteral("style:table-properties"));
                                 w.writeAttribute(QStringLiteral("style:width"), pt(ancho));
                                 w.writeAttribute(QStringLiteral("table:align"), alin);
                                 if (entera)
                                     w.writeAttribute(QStringLiteral("style:may-break-between-rows"),
                                                      QStringLiteral("false"));
                                 w.writeEndElement();
                             };
                         });
    }

    // A row never runs over two pages.
    QString estiloFila()
    {
        return registrar(QStringLiteral("F"), QStringLiteral("Fila"), [](const QString &nombre) -> Escritor {
            return [=](QXmlStreamWriter &w) {
                w.writeStartElement(QStringLiteral("style:style"));
                w.writeAttribute(QStringLiteral("style:name"), nombre);
                w.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-row"));
                w.writeEmptyElement(QStringLiteral("style:table-row-properties"));
                w.writeAttribute(QStringLiteral("fo:keep-together"), QStringLiteral("always"));
                w.writeEndElement();
            };
        });
    }

    QString estiloColumna(double ancho)
    {
        return registrar(
            QStringLiteral("C|%1").arg(ancho), QStringLiteral("Col"), [=](const QString &nombre) -> Escritor {
                return [=](QXmlStreamWriter &w) {
                    w.writeStartElement(QStringLiteral("style:style"));
                    w.writeAttribute(QStringLiteral("style:name"), nombre);
                    w.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-column"));
                    w.writeEmptyElement(QStringLiteral("style:table-column-properties"));
                    w.writeAttribute(QStringLiteral("style:column-width"), pt(ancho));
                    w.writeEndElement();
                };
            });
    }

    QString estiloCelda(double borde, double relleno)
    {
        return registrar(QStringLiteral("Ce|%1|%2").arg(borde).arg(relleno), QStringLiteral("Ce"),
                         [=](const QString &nombre) -> Escritor {
                             return [=](QXmlStreamWriter &w) {
                                 w.writeStartElement(QStringLiteral("style:style"));
                                 w.writeAttribute(QStringLiteral("style:name"), nombre);
                                 w.writeAttribute(QStringLiteral("style:family"),
                                                  QStringLiteral("table-cell"));
                                 w.writeEmptyElement(QStringLiteral("style:table-cell-properties"));
                                 w.writeAttribute(QStringLiteral("fo:padding"), pt(relleno));
                                 w.writeAttribute(QStringLiteral("fo:border"),
                                                  borde > 0 ? pt(borde) + QStringLiteral(" solid #000000")
                                                            : QStringLiteral("none"));
                                 w.writeEndElement();
                             };
                         });
    }

    const EditorTexto &m_editor;
    const QTextDocument &m_doc;
    AtributosPagina m_pagina;
    bool m_marcasCabecera = false;
    // The paragraphs being written keep with the next (a table row that keeps with the next row).
    bool m_conLaSiguiente = false;
    int m_marcas = 0;
    QString m_marcaPendiente; // for the next paragraph
    QHash<int, QString> m_inicioSeccion;
    double m_anchoTexto = 0;
    QTextList *m_listaAbierta = nullptr;
    double m_margenAnterior = -1; // the previous paragraph's space after, in the same flow
    int m_imagenes = 0;
    int m_tablas = 0;
    int m_contador = 0;
    QHash<QString, QString> m_claves;
    QHash<QString, QByteArray> m_png; // base64, by resource name
    QHash<QString, double> m_altos; // line heights, by font
    QList<std::pair<QString, Escritor>> m_estilos;
};

} // namespace

AtributosPagina atributosPagina(const EditorTexto &editor)
{
    const int a = editor.PageWidth();
    const int b = editor.PageHeight();
    AtributosPagina p;
    p.ancho = std::min(a, b);
    p.alto = std::max(a, b);
    p.izquierdo = editor.PageMarginL();
    p.superior = editor.PageMarginT();
    p.derecho = editor.PageMarginR();
    p.inferior = editor.PageMarginB();
    return p;
}

QByteArray odfPlano(const EditorTexto &editor, const AtributosPagina &pagina, bool marcasCabecera)
{
    return EscritorOdf(editor, pagina, marcasCabecera).escribir();
}

} // namespace report
