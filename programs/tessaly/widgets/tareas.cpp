/*
 * Draws a scrolling pane of foldable groups, each a painted title band above a body that holds
 * clickable link rows and wrapped text labels. A group has to be added before its contents,
 * because rows and texts are attached by group key and dropped when the key is unknown. A click on
 * a row leaves the pane as tareaPulsada, while a click on a band goes to GrupoTareas::setPlegado,
 * the same path plegar takes. Keys double as object names, which the row and label lookups search.
 * Qt parentage owns the widgets.
 */
#include "programs/tessaly/widgets/tareas.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace tessaly {

namespace {

// The pane's colours: a blue-grey ground, white-to-blue title bands (the
// highlighted one deep blue), pale bodies with a white rim.
const QColor kFondoArriba(0x8C, 0xAA, 0xE6);
const QColor kFondoAbajo(0x64, 0x82, 0xD2);
const QColor kBandaClara(0xFF, 0xFF, 0xFF);
const QColor kBandaAzul(0xC6, 0xD3, 0xF7);
const QColor kBandaFuerte(0x00, 0x48, 0xB8);
const QColor kBandaFuerteClara(0x3A, 0x80, 0xE8);
const QColor kTituloNormal(0x21, 0x5D, 0xC6);
const QColor kCuerpo(0xD6, 0xDF, 0xF7);
const QColor kCuerpoDestacado(0xEF, 0xF3, 0xFF);
const QColor kEnlace(0x21, 0x5D, 0xC6);
const QColor kEnlaceEncima(0x42, 0x8E, 0xFF);

constexpr int kAnchoImagenTitulo = 32;
constexpr int kAltoBanda = 25;
constexpr int kMargen = 12;

} // namespace

// The title band of a group: its picture (reaching above the band), title
// and fold mark. A click folds the body.
class TituloGrupo : public QWidget
{
public:
    TituloGrupo(const QString &titulo, const QPixmap &imagen, bool destacado, QWidget *parent)
        : QWidget(parent)
        , m_titulo(titulo)
        , m_imagen(imagen)
        , m_destacado(destacado)
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // With a picture the band gets at least 7 pixels of headroom: no picture gives 25, a
        // 16-pixel one max(32, 16) = 32, and a 48-pixel one 48.
        const int alto = std::max(kAltoBanda + (m_imagen.isNull() ? 0 : 7), m_imagen.height());
        return { 180, alto };
    }

    // Written by GrupoTareas::setPlegado, which also hides the body; setting it alone would only
    // turn the chevron at the next repaint.
    bool plegado = false;
    // Plain callback in place of a signal, since the class has no Q_OBJECT. It may be empty, and
    // calling an empty std::function throws, hence the test before the call.
    std::function<void()> alPulsar;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The band keeps to the bottom 25 pixels whatever the widget's height; at height 32 it
        // starts at y 7.5, and the picture uses the space above.
        const QRectF banda(0.5, height() - kAltoBanda + 0.5, width() - 1.0, kAltoBanda - 1.0);
        QPainterPath forma;
        // The shape runs 6 pixels past the band and the clip cuts that off, so only the top
        // corners look round and the bottom edge meets the body squarely. The clip is undone
        // before the picture is drawn, or the part above the band would be lost.
        forma.addRoundedRect(banda.adjusted(0, 0, 0, 6), 5, 5);
        p.save();
        p.setClipRect(banda.adjusted(-1, -1, 1, 1));
        QLinearGradient degradado(banda.topLeft(), banda.topRight());
        degradado.setColorAt(0, m_destacado ? kBandaFuerte : kBandaClara);
        degradado.setColorAt(1, m_destacado ? kBandaFuerteClara : kBandaAzul);
        p.fillPath(forma, degradado);
        p.restore();

        int izquierda = 10;
        if (!m_imagen.isNull()) {
            p.drawPixmap(4, height() - m_imagen.height(), m_imagen);
            izquierda = 4 + m_imagen.width() + 6;
        }
        QFont negrita = font();
        negrita.setBold(true);
        p.setFont(negrita);
        p.setPen(m_destacado ? QColor(Qt::white) : kTituloNormal);
        // The 26 pixels kept free on the right hold the fold button, which reaches 20 pixels in
        // from the band's edge (centre at 12, radius 8), plus a gap of 6.
        const QRectF texto(izquierda, banda.top(), banda.right() - izquierda - 26, banda.height());
        p.drawText(texto, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(m_titulo, Qt::ElideRight, int(texto.width())));

        // The fold mark: a round button with a chevron up (shown) or down.
        const QPointF centro(banda.right() - 12, banda.center().y());
        p.setPen(QPen(m_destacado ? QColor(0xA8, 0xC4, 0xF0) : QColor(0xB0, 0xC0, 0xE8), 1));
        p.setBrush(m_destacado ? QColor(0x1C, 0x60, 0xCC) : QColor(Qt::white));
        p.drawEllipse(centro, 8, 8);
        p.setPen(QPen(m_destacado ? QColor(Qt::white) : kTituloNormal, 1.6));
        // The sign mirrors the chevrons vertically. Folded, with the centre at y 12, the first
        // stroke pair has its ends at 7.5 and its tip at 11, pointing down; shown, its ends lie at
        // 17 and its tip at 13.5, pointing up.
        const double s = plegado ? 1 : -1;
        for (const double dy : { -2.5, 1.5 }) {
            const double y = centro.y() + dy * s + (plegado ? 0 : 0.5);
            p.drawLine(QPointF(centro.x() - 3.5, y - 2 * s), QPointF(centro.x(), y + 1.5 * s));
            p.drawLine(QPointF(centro.x(), y + 1.5 * s), QPointF(centro.x() + 3.5, y - 2 * s));
        }
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release and only inside the band, so a press can be cancelled by dragging off
        // before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && alPulsar)
            alPulsar();
    }

private:
    QString m_titulo;
    QPixmap m_imagen;
    bool m_destacado;
};

// The body of a group: its rows on a pale ground inside a white rim.
class CuerpoGrupo : public QWidget
{
public:
    CuerpoGrupo(bool destacado, QWidget *parent)
        : QWidget(parent)
        , m_destacado(destacado)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_destacado ? kCuerpoDestacado : kCuerpo);
        p.setPen(Qt::white);
        // The top edge is placed at y -1, outside the widget, so no white line separates body and
        // band. The -1 on the right allows for drawRect reaching one pixel beyond the rectangle's
        // width.
        p.drawRect(rect().adjusted(0, -1, -1, -1));
    }

private:
    bool m_destacado;
};

// One group: the band stacked on the body with no gap. New rows and labels go into filas, the
// body's layout, so they fold away with it.
class GrupoTareas : public QWidget
{
public:
    GrupoTareas(const QString &clave, const QString &titulo, const QString &consejo, const QPixmap &imagen,
                bool destacado, QWidget *parent)
        : QWidget(parent)
        , clave(clave)
        , titulo(titulo)
    {
        setObjectName(clave);
        banda = new TituloGrupo(titulo, imagen, destacado, this);
        banda->setObjectName(clave + QStringLiteral("_titulo"));
        banda->setToolTip(consejo);
        banda->alPulsar = [this] {
            setPlegado(!banda->plegado);
        };
        cuerpo = new CuerpoGrupo(destacado, this);
        filas = new QVBoxLayout(cuerpo);
        filas->setContentsMargins(kMargen, 9, kMargen, 10);
        filas->setSpacing(5);
        auto *columna = new QVBoxLayout(this);
        columna->setContentsMargins(0, 0, 0, 0);
        columna->setSpacing(0);
        columna->addWidget(banda);
        columna->addWidget(cuerpo);
    }

    // Keeps the band's flag and the body's visibility in step. A hidden body takes no room in the
    // column layout, so the groups below move up.
    void setPlegado(bool plegado)
    {
        banda->plegado = plegado;
        cuerpo->setVisible(!plegado);
        banda->update();
    }

    QString clave;
    QString titulo;
    TituloGrupo *banda = nullptr;
    CuerpoGrupo *cuerpo = nullptr;
    QVBoxLayout *filas = nullptr;
};

FilaTarea::FilaTarea(const QString &texto, const QPixmap &imagen, QWidget *parent)
    : QAbstractButton(parent)
    , m_imagen(imagen)
{
    setText(texto);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the row but a mouse click does not give it focus, so clicking does not bring up
    // the dotted frame.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize FilaTarea::sizeHint() const
{
    const QFontMetrics fm(font());
    const int imagen = m_imagen.isNull() ? 0 : m_imagen.width() + 6;
    return { imagen + fm.horizontalAdvance(text()) + 4, std::max(fm.height() + 4, m_imagen.height()) };
}

// The small minimum width lets a narrow pane squeeze the row, and paintEvent then elides the text.
// Demanding the full text width would push the content past the viewport, where no horizontal
// scroll bar could reach it.
QSize FilaTarea::minimumSizeHint() const
{
    return { 40, sizeHint().height() };
}

void FilaTarea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    int izquierda = 0;
    if (!m_imagen.isNull()) {
        p.drawPixmap(0, (height() - m_imagen.height()) / 2, m_imagen);
        // Must match the 6-pixel gap in sizeHint: a 16-pixel picture puts the text at x 22 in
        // both.
        izquierda = m_imagen.width() + 6;
    }
    QFont letra = font();
    letra.setUnderline(m_encima);
    p.setFont(letra);
    p.setPen(m_encima ? kEnlaceEncima : kEnlace);
    const QRect zona(izquierda, 0, width() - izquierda, height());
    p.drawText(zona, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, zona.width()));
    if (hasFocus()) {
        p.setPen(QPen(kEnlace, 1, Qt::DotLine));
        p.drawRect(zona.adjusted(0, 0, -1, -1));
    }
}

void FilaTarea::enterEvent(QEnterEvent *event)
{
    m_encima = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FilaTarea::leaveEvent(QEvent *event)
{
    m_encima = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// The pane's ground.
class FondoTareas : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Spans the whole content height rather than the visible part, so the shading scrolls
        // along with the groups.
        QLinearGradient degradado(0, 0, 0, height());
        degradado.setColorAt(0, kFondoArriba);
        degradado.setColorAt(1, kFondoAbajo);
        p.fillRect(rect(), degradado);
    }
};

Tareas::Tareas(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_contenido = new FondoTareas(this);
    m_contenido->setObjectName(QStringLiteral("contenidoTareas"));
    m_columna = new QVBoxLayout(m_contenido);
    m_columna->setContentsMargins(kMargen, kMargen, kMargen, kMargen);
    m_columna->setSpacing(15);
    // Takes up the spare height below the groups and keeps them at the top. It must stay the last
    // item, as agregarGrupo inserts at count() - 1: index 0 for the first group, 1 for the second.
    m_columna->addStretch();
    // Comes after the layout is installed, as QScrollArea requires; the scroll area takes
    // ownership of the content here.
    setWidget(m_contenido);
}

Tareas::~Tareas() = default;

// Keys are not checked for duplicates: a second group with the same key is shown, but lookups by
// key keep finding the first.
void Tareas::agregarGrupo(const QString &clave, const QString &titulo, const QString &consejo,
                          const QPixmap &imagen, bool destacado)
{
    auto *grupo = new GrupoTareas(clave, titulo, consejo, imagen, destacado, m_contenido);
    // Before the closing stretch.
    m_columna->insertWidget(m_columna->count() - 1, grupo);
    m_grupos.append(grupo);
}

GrupoTareas *Tareas::buscarGrupo(const QString &clave) const
{
    for (GrupoTareas *grupo : m_grupos) {
        if (grupo->clave == clave)
            return grupo;
    }
    return nullptr;
}

void Tareas::agregarTarea(const QString &grupo, const QString &clave, const QString &texto,
                          const QString &consejo, const QPixmap &imagen)
{
    GrupoTareas *g = buscarGrupo(grupo);
    if (!g)
        return;
    auto *fila = new FilaTarea(texto, imagen, g->cuerpo);
    fila->setObjectName(clave);
    fila->setToolTip(consejo);
    // The key is copied into the lambda, while the text is read at the time of the click, so a row
    // relabelled later reports its new text.
    connect(fila, &QAbstractButton::clicked, this,
            [this, clave, fila] { Q_EMIT tareaPulsada(clave, fila->text()); });
    g->filas->addWidget(fila);
}

void Tareas::agregarTexto(const QString &grupo, const QString &clave, const QString &texto,
                          const QFont &fuente)
{
    GrupoTareas *g = buscarGrupo(grupo);
    if (!g)
        return;
    auto *etiqueta = new QLabel(texto, g->cuerpo);
    etiqueta->setObjectName(clave);
    etiqueta->setWordWrap(true);
    etiqueta->setFont(fuente);
    // Shows markup characters in the text literally instead of letting QLabel detect rich text.
    etiqueta->setTextFormat(Qt::PlainText);
    QPalette paleta = etiqueta->palette();
    paleta.setColor(QPalette::WindowText, QColor(0x21, 0x3A, 0x7A));
    etiqueta->setPalette(paleta);
    g->filas->addWidget(etiqueta);
}

void Tareas::plegar(const QString &grupo, bool plegado)
{
    if (GrupoTareas *g = buscarGrupo(grupo))
        g->setPlegado(plegado);
}

bool Tareas::plegado(const QString &grupo) const
{
    const GrupoTareas *g = buscarGrupo(grupo);
    // Reads the flag instead of the body's isVisible(), which is also false while the pane itself
    // is not shown. An unknown group counts as not folded.
    return g && g->banda->plegado;
}

// Keys in the order the groups were added, which is also their order from top to bottom.
QStringList Tareas::grupos() const
{
    QStringList claves;
    for (const GrupoTareas *grupo : m_grupos)
        claves << grupo->clave;
    return claves;
}

QWidget *Tareas::tituloGrupo(const QString &clave) const
{
    const GrupoTareas *g = buscarGrupo(clave);
    return g ? g->banda : nullptr;
}

QString Tareas::textoGrupo(const QString &clave) const
{
    const GrupoTareas *g = buscarGrupo(clave);
    return g ? g->titulo : QString();
}

// Searches the bodies in group order and returns the first match, or nullptr. Rows in folded
// groups are found too, since hiding a body does not remove its children.
FilaTarea *Tareas::tarea(const QString &clave) const
{
    for (const GrupoTareas *grupo : m_grupos) {
        if (auto *fila = grupo->cuerpo->findChild<FilaTarea *>(clave, Qt::FindDirectChildrenOnly))
            return fila;
    }
    return nullptr;
}

// The type takes part in the match, so a label and a row may share a key without being confused.
QLabel *Tareas::texto(const QString &clave) const
{
    for (const GrupoTareas *grupo : m_grupos) {
        if (auto *etiqueta = grupo->cuerpo->findChild<QLabel *>(clave, Qt::FindDirectChildrenOnly))
            return etiqueta;
    }
    return nullptr;
}

} // namespace tessaly
