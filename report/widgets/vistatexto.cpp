/*
 * Shows an EditorTexto as a scrolling column of pages and turns keys, input methods and the mouse
 * into changes to it. Changes to the text or the view raise m_pendiente, and asegurarDisposicion()
 * rebuilds the page rectangles at the next question or paint. Those rectangles are pixels of the
 * whole column; the scroll bar values are subtracted to get view positions. Edits run inside the
 * editor's protegido() and end in seguirCaret(). While the editor suspends redrawing, the layout
 * stands still and a frozen picture is shown. Zero-interval timers gather caret notices and lay
 * out remaining pages step by step.
 */
#include "report/widgets/vistatexto.h"

#include "common/twips.h"

#include "report/editortexto.h"
#include "report/paginador.h"
#include "report/renderizadorpaginas.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr int kMargen = 16; // pixels around and between pages
constexpr int kSeleccionMaxima = 20000; // characters highlighted one by one
const QColor kFondo(0x9A, 0xA5, 0xB4);
const QColor kSombra(0x2A, 0x33, 0x40, 70);
// Translucent, because paintEvent() lays it over text already painted.
const QColor kSeleccion(0x33, 0x77, 0xCC, 80);
const QColor kMarcas(0x4A, 0x7C, 0xC0);

} // namespace

VistaTexto::VistaTexto(EditorTexto &editor, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_editor(editor)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute Qt does not deliver input method events, and inputMethodEvent() would
    // not run.
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    connect(&m_editor, &EditorTexto::contenidoCambiado, this, &VistaTexto::redibujar);
    connect(&m_editor, &EditorTexto::vistaCambiada, this, &VistaTexto::redibujar);
    // A moved caret leaves the pages as they are, so this repaints without raising m_pendiente.
    connect(&m_editor, &EditorTexto::caretCambiado, this, [this] {
        if (!m_editor.redibujoSuspendido() && isVisible()) {
            viewport()->update();
            m_aviso.start();
        }
    });
    // Many changes in a row (a merge, a pasted block) are followed once.
    m_aviso.setSingleShot(true);
    // An interval of 0 fires once control is back in the event loop. Each start() before that
    // restarts the same timer, so a hundred changes in one go give a single caretMovido.
    m_aviso.setInterval(0);
    connect(&m_aviso, &QTimer::timeout, this, [this] {
        if (isVisible() && !m_editor.redibujoSuspendido())
            Q_EMIT caretMovido();
    });
    m_resto.setSingleShot(true);
    m_resto.setInterval(0);
    // Lays out one more step and returns to the event loop, so typing and scrolling go on during a
    // long document. If redrawing is suspended the chain stops here; the next full paint takes it
    // up again through seguirMaquetando().
    connect(&m_resto, &QTimer::timeout, this, [this] {
        if (m_editor.redibujoSuspendido() || !m_editor.paginador().pendiente())
            return;
        m_editor.paginador().avanzar();
        // The step may have added pages, so the rectangles and the scroll range have to be worked
        // out again.
        m_pendiente = true;
        viewport()->update();
        // The page count of the status line too, once every page is laid out.
        if (m_editor.paginador().pendiente())
            m_resto.start();
        else
            m_aviso.start();
    });
}

// Called at the end of each full paint, so what is in view appears before the rest is laid out. A
// timer already running is left alone.
void VistaTexto::seguirMaquetando()
{
    if (m_editor.paginador().pendiente() && !m_resto.isActive())
        m_resto.start();
}

double VistaTexto::escala() const
{
    // Pixels per twip: at zoom 100 it is 1 / kTwipsPerPixel, at 50 half of that. A zoom of 0 or
    // less counts as 1, so the divisions by this value elsewhere stay finite.
    return std::max(1, m_editor.zoom()) / 100.0 / common::kTwipsPerPixel;
}

// Pages count from 1. The rectangle is in pixels of the whole column, before scrolling, and is
// null for a page that is not there; callers test for that.
QRectF VistaTexto::rectanguloPagina(int pagina) const
{
    asegurarDisposicion();
    return pagina >= 1 && pagina <= m_paginas.size() ? m_paginas.at(pagina - 1) : QRectF();
}

// The caret's page wins as long as any part of it is in view; otherwise it is the page at the
// middle of the view. 0 means that there are no pages.
int VistaTexto::paginaVisible(int paginaCaret) const
{
    asegurarDisposicion();
    if (m_paginas.isEmpty())
        return 0;
    // A view not laid out on screen yet shows the caret's page.
    if (!isVisible() || viewport()->height() <= 0)
        return paginaCaret;
    const double arriba = verticalScrollBar()->value();
    const double abajo = arriba + viewport()->height();
    const QRectF caret = rectanguloPagina(paginaCaret);
    if (!caret.isNull() && caret.bottom() > arriba && caret.top() < abajo)
        return paginaCaret;
    const double centro = (arriba + abajo) / 2;
    int pagina = 1;
    // Takes the last page that starts at or above the centre. With tops at 16, 1032 and 2048 and
    // the centre at 1500, that is page 2. A centre in the gap between two pages gives the upper
    // one.
    for (int i = 1; i < m_paginas.size() && m_paginas.at(i).top() <= centro; ++i)
        pagina = i + 1;
    return pagina;
}

void VistaTexto::redibujar()
{
    if (m_editor.redibujoSuspendido()) {
        // What shows now stays until the flag is lowered.
        if (m_congelada.isNull() && isVisible())
            m_congelada = viewport()->grab();
        m_pendiente = true;
        return;
    }
    m_congelada = QPixmap();
    // Laid out again when next asked or painted; nothing while out of sight.
    m_pendiente = true;
    if (isVisible()) {
        viewport()->update();
        m_aviso.start();
    }
}

void VistaTexto::asegurarDisposicion() const
{
    if (!m_pendiente || m_editor.redibujoSuspendido())
        return;
    // Lowered before the work starts, so that a question asked meanwhile, say by a listener to the
    // scroll bars, does not start it again. The rectangles are a cache, which is why const methods
    // may fill it.
    m_pendiente = false;
    const_cast<VistaTexto *>(this)->rehacerDisposicion();
}

void VistaTexto::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // Changes made while hidden only raised the flag, so the layout catches up here and listeners
    // are told.
    asegurarDisposicion();
    m_aviso.start();
}

void VistaTexto::rehacerDisposicion()
{
    const Paginador &paginador = m_editor.paginador();
    const Paginador::Provisional provisional(paginador);
    // While the paginator has work pending this can be fewer pages than the document will have;
    // the m_resto timer raises m_pendiente after each step, which brings the layout back here.
    const int n = paginador.paginas();
    const double k = escala();
    QList<QSizeF> tamanos;
    double anchoMaximo = 0;
    for (int i = 1; i <= n; ++i) {
        const QSizeF t = paginador.tamanoPagina(i) * k;
        tamanos << t;
        anchoMaximo = std::max(anchoMaximo, t.width());
    }
    // Each page centred in the view, or from the left margin when wider.
    const double anchoVista = viewport()->width();
    const double anchoTotal = std::max<double>(anchoMaximo + 2 * kMargen, anchoVista);
    m_paginas.clear();
    double y = kMargen;
    for (const QSizeF &t : tamanos) {
        // A page 800 pixels wide in a view of 1000 starts at 100. In a view of 700 the centred
        // position would be -50, so it starts at the margin, 16; the total width is then 832 and
        // the horizontal bar gets a range of 132.
        const double x = std::max<double>(kMargen, (anchoVista - t.width()) / 2);
        m_paginas << QRectF(x, y, t.width(), t.height());
        // A first page 1000 pixels high starts at 16 and the next at 1032. After the last page y
        // includes the margin below it and serves as the height of the column.
        y += t.height() + kMargen;
    }
    m_tamano = QSizeF(anchoTotal, y);
    actualizarBarras();
}

void VistaTexto::actualizarBarras()
{
    const QSize vista = viewport()->size();
    // A range of 0 when the pages fit. Qt brings the current value back into the new range, so a
    // document that shrinks does not leave the view beyond its end.
    horizontalScrollBar()->setRange(0, std::max(0, int(m_tamano.width()) - vista.width()));
    horizontalScrollBar()->setPageStep(vista.width());
    verticalScrollBar()->setRange(0, std::max(0, int(m_tamano.height()) - vista.height()));
    verticalScrollBar()->setPageStep(vista.height());
    verticalScrollBar()->setSingleStep(20);
}

// The view position where the text of the caret's page begins on the left. It depends on the page,
// because pages of different widths are centred separately. Without such a page it is 0.
int VistaTexto::origenTexto() const
{
    asegurarDisposicion();
    const Paginador::Provisional provisional(m_editor.paginador());
    int pagina = 1;
    m_editor.paginador().rectanguloCaret(m_editor.selectionStart(), &pagina);
    const QRectF r = rectanguloPagina(pagina);
    if (r.isNull())
        return 0;
    return int(r.left() + m_editor.PageMarginL() * escala()) - horizontalScrollBar()->value();
}

QRectF VistaTexto::rectanguloCaretVista(int offset) const
{
    asegurarDisposicion();
    const Paginador::Provisional provisional(m_editor.paginador());
    int pagina = 1;
    // The paginator gives the caret in twips within its page, and the page's number. Scaling,
    // adding the page's corner and subtracting the scroll values gives view pixels, which are
    // negative for text scrolled out above or to the left.
    const QRectF caret = m_editor.paginador().rectanguloCaret(offset, &pagina);
    const QRectF r = rectanguloPagina(pagina);
    if (r.isNull())
        return QRectF();
    const double k = escala();
    return QRectF(r.left() + caret.left() * k - horizontalScrollBar()->value(),
                  r.top() + caret.top() * k - verticalScrollBar()->value(), std::max(1.0, caret.width() * k),
                  caret.height() * k);
}

int VistaTexto::offsetEnPunto(const QPoint &puntoVista) const
{
    asegurarDisposicion();
    const Paginador::Provisional provisional(m_editor.paginador());
    if (m_paginas.isEmpty())
        return 0;
    const QPointF punto(puntoVista.x() + horizontalScrollBar()->value(),
                        puntoVista.y() + verticalScrollBar()->value());
    // The page under the point, or the nearest one across a gap.
    int pagina = 1;
    double mejor = -1;
    for (int i = 0; i < m_paginas.size(); ++i) {
        const QRectF &r = m_paginas.at(i);
        // Only the height decides the page. With one page ending at 1016 and the next starting at
        // 1032, a click at 1030 is 14 from the first and 2 from the second, so it goes to page 2.
        // At equal distances the earlier page stays.
        const double distancia = punto.y() < r.top() ? r.top() - punto.y()
            : punto.y() > r.bottom()                 ? punto.y() - r.bottom()
                                                     : 0;
        if (mejor < 0 || distancia < mejor) {
            mejor = distancia;
            pagina = i + 1;
        }
        if (distancia == 0)
            break;
    }
    const QRectF r = m_paginas.at(pagina - 1);
    const double k = escala();
    // A point beside the page is moved to its edge before going back to twips, so any position
    // gives a place in the text. The Home and End keys count on this.
    const QPointF enPagina(std::clamp(punto.x() - r.left(), 0.0, r.width()) / k,
                           std::clamp(punto.y() - r.top(), 0.0, r.height()) / k);
    return m_editor.paginador().offsetEn(pagina, enPagina);
}

void VistaTexto::mostrarCaret()
{
    // A view not on screen has no size to keep the caret in.
    if (!isVisible())
        return;
    const QRectF caret = rectanguloCaretVista(m_editor.selectionStart() + m_editor.selectionLength());
    if (caret.isNull())
        return;
    const QRect vista = viewport()->rect();
    // The caret is relative to the view, so its distance is added to the current value. With the
    // bar at 500 and the caret 40 above the view, the new value is 500 - 40 - 16 = 444, which
    // leaves it one margin below the top edge.
    if (caret.top() < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + int(caret.top()) - kMargen);
    else if (caret.bottom() > vista.bottom())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + int(caret.bottom() - vista.bottom())
                                      + kMargen);
    if (caret.left() < 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(caret.left()) - kMargen);
    else if (caret.right() > vista.right())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(caret.right() - vista.right())
                                        + kMargen);
}

void VistaTexto::seguirCaret()
{
    if (m_editor.redibujoSuspendido())
        return;
    mostrarCaret();
    viewport()->update();
    Q_EMIT caretMovido();
}

void VistaTexto::moverCaret(int posicion, bool extender)
{
    m_editor.protegido([&] {
        // Callers need not check the ends: the left arrow at the start passes -1 and the caret
        // stays at 0.
        posicion = std::clamp(posicion, 0, m_editor.longitud());
        if (extender) {
            const int inicio = m_editor.selectionStart();
            const int fin = inicio + m_editor.selectionLength();
            // The end that moves is the one away from where the selection began.
            const int ancla = m_ancla >= 0 && (m_ancla == inicio || m_ancla == fin) ? m_ancla : inicio;
            m_ancla = ancla;
            m_editor.setSelectionStart(std::min(ancla, posicion));
            m_editor.setSelectionLength(std::abs(posicion - ancla));
            m_extremo = posicion;
        } else {
            m_editor.setSelectionStart(posicion);
            m_ancla = posicion;
            m_extremo = posicion;
        }
    });
    seguirCaret();
}

void VistaTexto::escribir(const QString &texto)
{
    m_editor.protegido([&] { m_editor.setSelectedText(texto); });
    m_ancla = m_extremo = m_editor.selectionStart();
    seguirCaret();
}

void VistaTexto::borrar(bool haciaAtras)
{
    m_editor.protegido([&] {
        if (m_editor.selectionLength() == 0) {
            const int posicion = m_editor.selectionStart();
            if (haciaAtras) {
                // Leaves the lambda only: the anchor is still reset and the view still follows the
                // caret below.
                if (posicion == 0)
                    return;
                m_editor.setSelectionStart(posicion - 1);
            } else if (posicion >= m_editor.longitud()) {
                return;
            }
            // With nothing selected, the character to delete is selected first, so that both cases
            // end in the same deleteSelection().
            m_editor.setSelectionLength(1);
        }
        m_editor.deleteSelection();
    });
    m_ancla = m_extremo = m_editor.selectionStart();
    seguirCaret();
}

int VistaTexto::caret() const
{
    const int inicio = m_editor.selectionStart();
    const int fin = inicio + m_editor.selectionLength();
    // The end last moved, if the selection still has it, and otherwise its far end. For 4 to 10
    // extended backwards this is 4; if the editor has since selected 20 to 25, it is 25.
    return m_extremo == inicio || m_extremo == fin ? m_extremo : fin;
}

bool VistaTexto::event(QEvent *event)
{
    // Tab belongs to the text, not to the focus chain.
    if (event->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(event);
        // QWidget::event() would use Tab to move the focus before keyPressEvent() saw it. With
        // Ctrl or Alt it is left to the base class.
        if (tecla->key() == Qt::Key_Tab && !(tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(tecla);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void VistaTexto::keyPressEvent(QKeyEvent *event)
{
    const bool extender = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int posicion = caret();
    // Turns a step in pixels from the middle of the caret into an offset in the text, which is how
    // the keys that depend on lines find their target.
    auto enLinea = [&](double dx, double dy) {
        const QRectF r = rectanguloCaretVista(posicion);
        return offsetEnPunto(QPointF(r.center().x() + dx, r.center().y() + dy).toPoint());
    };
    const QRectF r = rectanguloCaretVista(posicion);
    switch (event->key()) {
    case Qt::Key_Tab:
        escribir(QStringLiteral("\t"));
        break;
    case Qt::Key_Backspace:
        borrar(true);
        break;
    case Qt::Key_Delete:
        borrar(false);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        escribir(QStringLiteral("\n"));
        break;
    case Qt::Key_Left:
        moverCaret(posicion - 1, extender);
        break;
    case Qt::Key_Right:
        moverCaret(posicion + 1, extender);
        break;
    case Qt::Key_Up:
        moverCaret(enLinea(0, -r.height()), extender);
        break;
    case Qt::Key_Down:
        moverCaret(enLinea(0, r.height()), extender);
        break;
    case Qt::Key_PageUp:
        moverCaret(enLinea(0, -viewport()->height()), extender);
        break;
    case Qt::Key_PageDown:
        moverCaret(enLinea(0, viewport()->height()), extender);
        break;
    case Qt::Key_Home:
        // A million pixels to the side lies beyond any page, and offsetEnPunto() brings it back to
        // the page's edge at the same height, which is the start or the end of the line.
        moverCaret(control ? 0 : enLinea(-1e6, 0), extender);
        break;
    case Qt::Key_End:
        moverCaret(control ? m_editor.longitud() : enLinea(1e6, 0), extender);
        break;
    default:
        // Sets the anchor and the caret itself and does not call seguirCaret(), so selecting
        // everything does not scroll to the end of the text.
        if (event->matches(QKeySequence::SelectAll)) {
            m_editor.protegido([&] {
                m_editor.setSelectionStart(0);
                m_editor.setSelectionLength(m_editor.longitud());
            });
            m_ancla = 0;
            m_extremo = m_editor.longitud();
        } else if (event->matches(QKeySequence::Copy)) {
            // In this and the next two branches the action number is 2 to copy, 1 to cut and 3 to
            // paste. A cut asks the same question as a copy.
            m_editor.protegido([&] {
                if (m_editor.puedeCopiar())
                    m_editor.accionPortapapeles(2);
            });
        } else if (event->matches(QKeySequence::Cut)) {
            m_editor.protegido([&] {
                if (m_editor.puedeCopiar())
                    m_editor.accionPortapapeles(1);
            });
        } else if (event->matches(QKeySequence::Paste)) {
            m_editor.protegido([&] {
                if (m_editor.puedePegar())
                    m_editor.accionPortapapeles(3);
            });
        } else if (!control && !event->text().isEmpty() && event->text().at(0).isPrint()) {
            escribir(event->text());
        } else {
            // The return skips accept() below, so a key that nothing here uses can go on to the
            // parent widget.
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
    }
    event->accept();
}

void VistaTexto::inputMethodEvent(QInputMethodEvent *event)
{
    // Only finished text is inserted; what is still being composed is not shown in the page.
    if (!event->commitString().isEmpty())
        escribir(event->commitString());
    event->accept();
}

void VistaTexto::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    moverCaret(offsetEnPunto(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void VistaTexto::mouseMoveEvent(QMouseEvent *event)
{
    // buttons() and not button(): during a move the latter names no button. The press has set the
    // anchor, so dragging extends the selection from there.
    if (event->buttons() & Qt::LeftButton)
        moverCaret(offsetEnPunto(event->position().toPoint()), true);
}

void VistaTexto::focusInEvent(QFocusEvent *event)
{
    // Decides whether paintEvent() draws the caret.
    m_conFoco = true;
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void VistaTexto::focusOutEvent(QFocusEvent *event)
{
    m_conFoco = false;
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

void VistaTexto::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The pages centre again: the ruler follows.
    m_pendiente = true;
    m_aviso.start();
}

// Paragraph ends, tabs and blanks of the pages in view, as marks of their own.
void VistaTexto::pintarMarcas(QPainter &p, const QRectF &visible) const
{
    // Pages count from 1, so 0 means that none was found in view.
    int primera = 0;
    int ultima = 0;
    for (int i = 0; i < m_paginas.size(); ++i) {
        const QRectF &r = m_paginas.at(i);
        if (r.bottom() < visible.top() || r.top() > visible.bottom())
            continue;
        if (primera == 0)
            primera = i + 1;
        ultima = i + 1;
    }
    if (primera == 0)
        return;
    const Paginador &paginador = m_editor.paginador();
    const Paginador::Provisional provisional(paginador);
    // The text to go through runs from the top left corner of the first page in view to the bottom
    // right of the last, which spares the rest of a long document.
    const int desde = paginador.offsetEn(primera, QPointF(0, 0));
    const QSizeF final = paginador.tamanoPagina(ultima);
    const int hasta = paginador.offsetEn(ultima, QPointF(final.width(), final.height()));
    const QString texto = m_editor.texto();
    p.save();
    p.setPen(kMarcas);
    QFont f = font();
    // 180 twips are 9 points; the marks grow with the zoom but never go below 6 pixels.
    f.setPixelSize(std::max(6, int(std::lround(180 * escala()))));
    p.setFont(f);
    for (int o = std::max(0, desde); o <= std::min<int>(hasta, int(texto.size()) - 1); ++o) {
        const QChar c = texto.at(o);
        if (c != u'\n' && c != u'\t' && c != u' ')
            continue;
        const QRectF aqui = rectanguloCaretVista(o);
        if (aqui.isNull())
            continue;
        if (c == u'\n') {
            p.drawText(QPointF(aqui.left() + 1, aqui.bottom() - aqui.height() * 0.2),
                       QStringLiteral("\u00B6"));
            continue;
        }
        const QRectF siguiente = rectanguloCaretVista(o + 1);
        // The mark is centred in the space up to the next character. When that one is on another
        // line, its left edge says nothing about this blank, so 4 pixels are used.
        const double derecha = qAbs(siguiente.top() - aqui.top()) < 0.5 ? siguiente.left() : aqui.left() + 4;
        const QRectF caja(aqui.left(), aqui.top(), std::max(2.0, derecha - aqui.left()), aqui.height());
        p.drawText(caja, Qt::AlignCenter, c == u'\t' ? QStringLiteral("\u2192") : QStringLiteral("\u00B7"));
    }
    p.restore();
}

void VistaTexto::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    if (m_editor.redibujoSuspendido() && !m_congelada.isNull()) {
        p.drawPixmap(0, 0, m_congelada);
        return;
    }
    const Paginador::Provisional provisional(m_editor.paginador());
    asegurarDisposicion();
    p.fillRect(event->rect(), kFondo);
    const QPointF desplazamiento(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    // The area to paint moved into column coordinates, to be compared with the page rectangles.
    const QRectF visible = QRectF(event->rect()).translated(-desplazamiento);
    const Paginador &paginador = m_editor.paginador();
    const RenderizadorPaginas renderizador(m_editor);
    const double k = escala();
    for (int i = 0; i < m_paginas.size(); ++i) {
        const QRectF r = m_paginas.at(i);
        // The 4 extra pixels cover the shadow, which falls 3 below the page.
        if (r.bottom() + 4 < visible.top() || r.top() > visible.bottom())
            continue;
        const QRectF enVista = r.translated(desplazamiento);
        p.fillRect(enVista.translated(3, 3), kSombra);
        p.fillRect(enVista, Qt::white);
        p.save();
        p.setClipRect(enVista);
        p.translate(enVista.topLeft());
        // From here the painter works in twips from the page's corner, so the page size is passed
        // unscaled.
        p.scale(k, k);
        // The page as the output paints it, its number included.
        renderizador.pintarPagina(p, i + 1, QRectF(QPointF(0, 0), paginador.tamanoPagina(i + 1)));
        p.restore();
    }

    if (m_editor.marcasFormato())
        pintarMarcas(p, visible);

    // The selection, line by line, then the caret.
    const int inicio = m_editor.selectionStart();
    // A longer selection is highlighted over its first part only; the selection itself is not cut.
    const int largo = std::min(m_editor.selectionLength(), kSeleccionMaxima);
    if (largo > 0) {
        QRectF linea;
        // Runs to the offset after the last character, because its caret gives that character's
        // right edge.
        for (int o = inicio; o <= inicio + largo; ++o) {
            const QRectF c = rectanguloCaretVista(o);
            // Offsets at the same height widen one rectangle; a new height paints it and starts
            // the next. A rectangle with a height but no width is not null, so the test singles
            // out the first turn.
            if (!linea.isNull() && qAbs(c.top() - linea.top()) < 0.5) {
                linea.setRight(c.left());
                continue;
            }
            if (linea.width() > 0)
                p.fillRect(linea, kSeleccion);
            linea = QRectF(c.left(), c.top(), 0, c.height());
        }
        if (linea.width() > 0)
            p.fillRect(linea, kSeleccion);
    } else if (m_conFoco) {
        // Drawn only with the focus and without a selection. Its width is 15 twips at the current
        // zoom and at least one pixel.
        const QRectF c = rectanguloCaretVista(inicio);
        if (!c.isNull())
            p.fillRect(QRectF(c.left(), c.top(), std::max(1.0, k * 15), c.height()), palette().text());
    }
    // Not reached while the frozen picture is shown, so no layout is started during a suspension.
    seguirMaquetando();
}

} // namespace report
