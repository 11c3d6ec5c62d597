/*
 * Builds the button from stacked child widgets: the main layer displays the current look, hidden
 * holders keep the pictures, and a smaller pressed layer lies with them. Mouse events reach the
 * control itself, which finds the layer under the pointer, switches the look and raises its
 * signals synchronously, so host code runs in the middle of these methods. The tracker reports
 * when the pointer has left, which brings back the normal look. Each resize ends in
 * resizeHandling, which puts Fondo into the main layer, so a look must be shown again afterwards.
 * The flags m_pressing, m_enabled and m_ownTag keep nested calls from disturbing the step in
 * progress.
 */
#include "controls/imagebutton/xelboton2.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/twips.h"
#include "controls/imagebutton/clibrary.h"
#include "controls/imagebutton/cmousetrack.h"
#include "controls/imagebutton/mresource.h"
#include "controls/imagebutton/picturelayer.h"
#include "controls/imagebutton/serverstate.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace imagebutton {

namespace {

// The dotted blue rectangle, drawn as the pen merged with the inverted
// screen.
class FocusRectangle final : public QWidget
{
public:
    explicit FocusRectangle(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The mode computes pen OR NOT screen: over white the line is blue (0, 0, 255), over black
        // it is white. Paint engines without raster operations draw plain blue.
        if (painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
            painter.setCompositionMode(QPainter::RasterOp_SourceOrNotDestination);
        QPen pen(QColor(0, 0, 255));
        pen.setStyle(Qt::DotLine);
        // Width 0 is a cosmetic pen, one pixel wide under any scaling.
        pen.setWidth(0);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the rectangle's width and height, so
        // without the reduction the right and bottom edges would fall outside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// Held buttons add up: left and right together give 3. Other buttons give 0, which layerMoved
// takes as none held.
qint16 vbButton(Qt::MouseButtons buttons)
{
    return qint16((buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
                  | (buttons & Qt::MiddleButton ? 4 : 0));
}

qint16 vbShift(Qt::KeyboardModifiers modifiers)
{
    return qint16((modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
                  | (modifiers & Qt::AltModifier ? 4 : 0));
}

int toPixels(double twips)
{
    return int(std::lround(common::twipsToPixels(twips)));
}

} // namespace

// Creation order is the stacking order, and layerAt reads it from the child list, so the parts
// must not be created in another order.
XelBoton2::XelBoton2(QWidget *parent)
    : QWidget(parent)
{
    // The parts, back to front.
    m_shape = new FocusRectangle(this);
    m_shape->setObjectName(QStringLiteral("Shape1"));
    m_boton0 = new PictureLayer(false, this);
    m_boton0->setObjectName(QStringLiteral("boton(0)"));
    m_down = new PictureLayer(true, this);
    m_down->setObjectName(QStringLiteral("down"));
    m_down->hide();
    m_normal = new PictureLayer(false, this);
    m_normal->setObjectName(QStringLiteral("Normal"));
    // This size seeds the control: the main layer takes it below, and the control takes the main
    // layer's.
    m_normal->resize(toPixels(570), toPixels(900));
    m_normal->hide();
    m_over = new PictureLayer(false, this);
    m_over->setObjectName(QStringLiteral("over"));
    m_over->hide();
    m_boton1 = new PictureLayer(true, this);
    m_boton1->setObjectName(QStringLiteral("boton(1)"));
    // Without tracking, moves would arrive only while a button is held, and the over look would
    // not appear on hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    serverstate::objectCreated();

    m_fondo = QPixmap();
    m_track = new cMouseTrack(this);
    m_track->AttachMouseTrackingEX(this, -1);
    connect(m_track, &cMouseTrack::MouseLeave, this, &XelBoton2::trackerLeft);
    m_boton0->move(0, 0);
    m_boton0->resize(m_normal->size());
    m_boton0->setPicture(m_normal->picture());
    resize(m_boton0->size());
    // Called directly because a widget not yet shown gets no resize event from resize.
    resizeHandling();
    m_pressing = false;
    m_keyActions = false;
    m_down->setPicture(m_over->picture());
    placePressedLayer();
    m_boton1->setPicture(m_down->picture());
}

XelBoton2::~XelBoton2()
{
    m_track->DetachMouseTracking();
    m_library.reset();
    // Pairs with objectCreated in the constructor; the library may be unloaded only when no
    // control is left.
    serverstate::objectDestroyed();
}

void XelBoton2::setBorde(bool value)
{
    m_shape->setVisible(value);
}

void XelBoton2::CargarRecursos(const QString &fichero, bool Borde, const QString &Fondo)
{
    common::trappedWithPrefix(u"Error al cargar el fichero de recursos: ", [&] {
        setBorde(Borde);
        m_library.reset();
        m_library = std::make_unique<cLibrary>();
        m_library->setFilename(fichero);
        const qint32 module = m_library->hModule();
        const QString name = displayName();
        // A control named "op(0)" asks for "op(0)-101" here, so the object name must be set before
        // the call.
        m_normal->setPicture(LoadResourcePicture(module, name + QStringLiteral("-101"), ResBitmap));
        m_over->setPicture(LoadResourcePicture(module, name + QStringLiteral("-102"), ResBitmap));
        m_down->setPicture(LoadResourcePicture(module, name + QStringLiteral("-103"), ResBitmap));
        m_background = LoadResourcePicture(module, Fondo, ResBitmap);
        m_boton1->setPicture(m_over->picture());
        m_boton0->setPicture(m_normal->picture());
        placePressedLayer();
        m_boton0->resize(m_normal->size());
        m_boton0->setPicture(m_normal->picture());
        m_boton0->move(0, 0);
        m_backgroundOpaque = !m_background.isNull();
        update();
        resizeHandling();
        // Must come last: resizeHandling has just put Fondo into the main layer, and this brings
        // the normal picture back.
        BotonNormal();
    });
}

void XelBoton2::setImagen_Normal(const QString &file)
{
    QPixmap picture;
    if (!file.isEmpty() && !picture.load(file))
        return;
    m_normal->setPicture(picture);
    m_boton0->resize(m_normal->size());
    // Leaves Fondo in the main layer; the new picture is seen once BotonNormal is called.
    resizeHandling();
}

void XelBoton2::setImagen_over(const QString &file)
{
    QPixmap picture;
    if (!file.isEmpty() && !picture.load(file))
        return;
    // Only the holder changes; the main layer picks the picture up at the next BotonOver.
    m_over->setPicture(picture);
}

void XelBoton2::setImagen_down(const QString &file)
{
    QPixmap picture;
    if (!file.isEmpty() && !picture.load(file)) {
        common::msgBox(QStringLiteral("No se ha encontrado el fichero: ") + file, common::vbCritical);
        return;
    }
    m_down->setPicture(picture);
}

void XelBoton2::BotonDown()
{
    // While this is set, BotonNormal and BotonOver return at once, so nothing run by the repaint
    // below can replace the pressed look.
    m_pressing = true;
    try {
        m_boton1->show();
        if (m_down->hasPicture()) {
            m_boton0->setPicture(m_down->picture());
            m_boton0->show();
        } else {
            // With no pressed picture the main layer gives way to the pressed layer behind it.
            // Hiding it also changes its hide count, which mouseReleaseEvent compares.
            m_boton0->hide();
        }
        // Paints before returning, so the pressed look is on screen before the host's Mousedown
        // handler runs.
        repaint();
    } catch (...) { }
    m_pressing = false;
}

void XelBoton2::BotonNormal()
{
    if (m_pressing)
        return;
    // Moves the main layer to the end of the child list, so it covers the pressed layer and
    // layerAt finds it first.
    m_boton0->raise();
    m_boton0->setPicture(m_normal->picture());
    m_boton0->show();
}

void XelBoton2::BotonOver()
{
    if (m_pressing)
        return;
    m_boton0->raise();
    m_boton0->setPicture(m_over->picture());
    m_boton0->show();
    m_boton1->hide();
    Q_EMIT MouseEnter();
}

int XelBoton2::widthTwips() const
{
    return int(std::lround(common::pixelsToTwips(width())));
}

int XelBoton2::heightTwips() const
{
    return int(std::lround(common::pixelsToTwips(height())));
}

void XelBoton2::setWidthTwips(double twips)
{
    hostResize(QSize(toPixels(twips), height()));
}

void XelBoton2::setHeightTwips(double twips)
{
    hostResize(QSize(width(), toPixels(twips)));
}

QSize XelBoton2::sizeHint() const
{
    // The handled size is invalid until resizeHandling has run once.
    return m_handledSize.isValid() ? m_handledSize : m_boton0->size();
}

// Asking a 38 x 60 control for 100 x 60 ends at the main layer's size again. If shown, resizeEvent
// has done that inside resize, and the sizes already match below.
void XelBoton2::hostResize(const QSize &size)
{
    resize(size);
    // A hidden widget gets its resize event only when shown.
    if (this->size() != m_handledSize)
        resizeHandling();
}

void XelBoton2::resizeHandling()
{
    // The resize below can call resizeEvent before m_handledSize is updated; the tag stops that
    // inner call from starting over.
    if (m_ownTag == u"Cancel")
        return;
    m_ownTag = QStringLiteral("Cancel");
    m_boton0->setPicture(m_fondo);
    resize(m_boton0->size());
    m_ownTag.clear();
    m_shape->setGeometry(0, 0, width(), height());
    m_handledSize = size();
    // Tells a surrounding layout to read sizeHint again.
    updateGeometry();
}

void XelBoton2::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A widget resized while hidden gets its event on being shown. Skipping a size already handled
    // keeps that event from replacing the current look with Fondo.
    if (size() != m_handledSize)
        resizeHandling();
}

void XelBoton2::placePressedLayer()
{
    const float w = float(common::pixelsToTwips(m_boton0->width()));
    const float h = float(common::pixelsToTwips(m_boton0->height()));
    const float width = w - w * 0.1f;
    const float height = h - h * 0.1f;
    const float top = h * 0.055f;
    const float left = w * 0.055f;
    m_pressedTwips = QRectF(left, top, width, height);
    // For a main layer of 570 x 900 twips the values are left 31.35, top 49.5, width 513 and
    // height 810, which round to 2, 3, 34 and 54 pixels.
    m_boton1->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

void XelBoton2::paintEvent(QPaintEvent *)
{
    if (!m_backgroundOpaque)
        return;
    QPainter painter(this);
    // Fills first, so the button colour shows through transparent parts of the picture and beyond
    // its edges.
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.drawPixmap(0, 0, m_background);
}

void XelBoton2::focusInEvent(QFocusEvent *event)
{
    // Focus shows the rectangle even after setBorde(false), and losing focus hides it even after
    // setBorde(true).
    m_shape->show();
    QWidget::focusInEvent(event);
}

void XelBoton2::focusOutEvent(QFocusEvent *event)
{
    m_shape->hide();
    QWidget::focusOutEvent(event);
}

PictureLayer *XelBoton2::layerAt(const QPoint &pos) const
{
    // Qt keeps child widgets in stacking order and raise moves one to the end, so the higher index
    // is the one on top.
    const QObjectList &parts = children();
    const bool mainOnTop = parts.indexOf(m_boton0) > parts.indexOf(m_boton1);
    for (PictureLayer *layer : { mainOnTop ? m_boton0 : m_boton1, mainOnTop ? m_boton1 : m_boton0 }) {
        if (layer->isVisible() && layer->geometry().contains(pos))
            return layer;
    }
    return nullptr;
}

void XelBoton2::mousePressEvent(QMouseEvent *event)
{
    PictureLayer *layer = layerAt(event->position().toPoint());
    if (!layer) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Accepted even while the control is disabled, so the press does not pass on to the parent
    // widget.
    event->accept();
    if (!m_enabled)
        return;
    layerPressed(layer, event);
}

void XelBoton2::mouseDoubleClickEvent(QMouseEvent *event)
{
    PictureLayer *layer = layerAt(event->position().toPoint());
    if (!layer) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    if (!m_enabled)
        return;
    // No event, and no click from the layer after the release.
    m_pressPending = true;
    m_pressLayer = nullptr;
    BotonDown();
}

void XelBoton2::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A release belongs to the layer that took the press, wherever the pointer is now. After a
    // double click that layer is null, and the main layer stands in for the coordinates.
    PictureLayer *layer = m_pressPending ? m_pressLayer : layerAt(pos);
    if (!m_pressPending && !layer) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (!m_enabled)
        return;
    // Copied and cleared before layerReleased, because its signals run host code that may bring in
    // new pointer input.
    PictureLayer *pressed = m_pressLayer;
    // A layer hidden since the press gives no click, even if it is shown again by now.
    const bool clickable = pressed && pressed->hideCount() == m_pressHideCount;
    m_pressPending = false;
    m_pressLayer = nullptr;
    layerReleased(layer ? layer : m_boton0, event);
    if (clickable && m_enabled && pressed->isVisible() && pressed->geometry().contains(pos))
        Q_EMIT Click();
}

void XelBoton2::mouseMoveEvent(QMouseEvent *event)
{
    if (!(m_pressPending ? m_pressLayer : layerAt(event->position().toPoint()))) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    if (m_enabled)
        layerMoved(event);
}

void XelBoton2::layerMoved(QMouseEvent *event)
{
    m_cancelTrack = true;
    // Tracking already runs for the rest of the stay, so the over look and MouseEnter come with
    // the first move only.
    if (m_track->Tracking())
        return;
    // Entering with a button held starts tracking but leaves the look alone.
    if (vbButton(event->buttons()) == 0)
        BotonOver();
    m_track->StartMouseTracking();
}

void XelBoton2::layerPressed(PictureLayer *layer, QMouseEvent *event)
{
    m_pressPending = true;
    m_pressLayer = layer;
    // Taken before BotonDown, which may hide this very layer; that hiding has to count.
    m_pressHideCount = layer->hideCount();
    BotonDown();
    const QPointF at = event->position() - layer->pos();
    // The signal passes references, so it needs variables; what a receiver writes into them is not
    // used.
    qint16 button = vbButton(event->button());
    qint16 shift = vbShift(event->modifiers());
    float x = float(common::pixelsToTwips(at.x()));
    float y = float(common::pixelsToTwips(at.y()));
    Q_EMIT Mousedown(button, shift, x, y);
}

void XelBoton2::layerReleased(PictureLayer *layer, QMouseEvent *event)
{
    // Pointer input that arrives while the signals run, say from a dialog the host opens, is
    // ignored.
    m_enabled = false;
    const QPointF at = event->position() - layer->pos();
    qint16 button = vbButton(event->button());
    qint16 shift = vbShift(event->modifiers());
    float x = float(common::pixelsToTwips(at.x()));
    float y = float(common::pixelsToTwips(at.y()));
    Q_EMIT MouseUp(button, shift, x, y);
    // Without a pressed picture BotonDown hid the main layer, so mouseReleaseEvent raises no click
    // for a press on it and the click comes from here.
    if (!m_down->hasPicture())
        Q_EMIT Click();
    // Also raises MouseEnter, so the host receives that signal after each release.
    BotonOver();
    m_enabled = true;
}

void XelBoton2::trackerLeft()
{
    // Raised before the look changes, so the host's handler still finds the old look.
    Q_EMIT MouseLeave();
    BotonNormal();
    m_cancelTrack = false;
}

} // namespace imagebutton
