/*
 * Filters the events of one watched widget and turns them into a single hover or leave notice per
 * request. Attaching picks the method and installs the filters, and StartMouseTracking then arms
 * either the hover timer or a mouse grab. Without capture, movements restart the timer and its
 * timeout decides between hover and leave; with capture, each movement and release is judged by
 * position. m_tracking marks an open request and is cleared before a notice goes out, so a handler
 * can ask for the next one at once.
 */
#include "controls/imagebutton/cmousetrack.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>

namespace imagebutton {

namespace {

// Only these buttons count as held or released in capture mode; extra buttons, such as back and
// forward, are ignored.
constexpr Qt::MouseButtons kTrackedButtons = Qt::LeftButton | Qt::MiddleButton | Qt::RightButton;

} // namespace

cMouseTrack::cMouseTrack(QObject *parent)
    : QObject(parent)
{
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(HoverTimeMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, &cMouseTrack::hoverTimeout);
}

cMouseTrack::~cMouseTrack()
{
    DetachMouseTracking();
}

void cMouseTrack::chooseMethod(qint32 eForceMethod)
{
    m_commonControls = false;
    m_capture = false;
    if (eForceMethod == -1) {
        // The toolkit's own enter and leave notices are always there.
        m_method = 0;
        return;
    }
    m_method = eForceMethod;
    m_commonControls = eForceMethod == 1;
    m_capture = eForceMethod == 2;
}

void cMouseTrack::AttachMouseTracking(QWidget *objTo, qint32 eForceMethod)
{
    chooseMethod(eForceMethod);
    DetachMouseTracking();
    if (!objTo)
        return;
    m_parentWidget = objTo->parentWidget();
    attach(objTo);
}

void cMouseTrack::AttachMouseTrackingEX(QWidget *hwnd, qint32 eForceMethod)
{
    chooseMethod(eForceMethod);
    DetachMouseTracking();
    if (!hwnd)
        return;
    attach(hwnd);
}

void cMouseTrack::attach(QWidget *widget)
{
    m_watched = widget;
    // A pointer that is already over the widget sends no new enter event, so the starting state is
    // asked for here.
    m_inside = widget->underMouse();
    if (m_capture) {
        // A capture sees every movement, also with no button held.
        m_hadMouseTracking = widget->hasMouseTracking();
        widget->setMouseTracking(true);
        watch(widget);
        if (m_parentWidget)
            watch(m_parentWidget);
    } else {
        // Movements over a child are delivered to the child, so the whole tree has to be filtered.
        watchTree(widget);
    }
}

void cMouseTrack::watch(QObject *object)
{
    object->installEventFilter(this);
    m_filtered.append(object);
}

void cMouseTrack::watchTree(QWidget *widget)
{
    watch(widget);
    const QList<QWidget *> children = widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        watchTree(child);
}

void cMouseTrack::StartMouseTracking()
{
    if (m_tracking)
        return;
    // With no widget watched the request is still recorded, but no timer or grab is started.
    if (m_watched) {
        if (m_capture) {
            if (m_watched->isVisible())
                m_watched->grabMouse();
        } else {
            // The rest position starts at the last movement seen, not at a fresh reading of the
            // cursor.
            m_restPos = m_lastPos;
            m_hoverTimer.start();
        }
    }
    m_tracking = true;
}

void cMouseTrack::DetachMouseTracking()
{
    m_hoverTimer.stop();
    if (m_watched && m_capture) {
        // Another widget may have taken the grab meanwhile, so only the watched widget's own grab
        // is released.
        if (QWidget::mouseGrabber() == m_watched)
            m_watched->releaseMouse();
        m_watched->setMouseTracking(m_hadMouseTracking);
    }
    for (const QPointer<QObject> &object : std::as_const(m_filtered)) {
        // The list holds QPointers, so widgets destroyed while being watched read as null and are
        // skipped.
        if (object)
            object->removeEventFilter(this);
    }
    m_filtered.clear();
    m_watched = nullptr;
}

// Returns false on each path, so the filter only observes and the widgets still receive their
// events.
bool cMouseTrack::eventFilter(QObject *object, QEvent *event)
{
    if (!m_watched)
        return false;
    if (m_capture) {
        handleCaptureEvent(object, event);
        return false;
    }
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        // Children added after attaching are watched with their own subtrees, so that movements
        // over them count too.
        if (child->isWidgetType())
            watchTree(static_cast<QWidget *>(child));
        break;
    }
    case QEvent::Enter:
        if (object == m_watched)
            m_inside = true;
        break;
    case QEvent::Leave:
        // Filtered children send their own leave events; those do not mean that the pointer has
        // left the watched widget.
        if (object == m_watched) {
            m_inside = false;
            if (m_tracking)
                endWithLeave();
        }
        break;
    case QEvent::MouseMove:
        noteMovement(object, event);
        break;
    default:
        break;
    }
    return false;
}

void cMouseTrack::noteMovement(QObject *, QEvent *event)
{
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // The event may come from a child with coordinates of its own, so the global position is
    // mapped to the watched widget.
    const QPoint pos = m_watched->mapFromGlobal(mouse->globalPosition()).toPoint();
    m_lastPos = pos;
    if (m_watched->rect().contains(pos))
        m_inside = true;
    if (!m_tracking || !m_hoverTimer.isActive())
        return;
    // From a rest at (10, 10), a move to (12, 8) lets the timer run on, while (13, 10) restarts it
    // and becomes the new rest position.
    if (std::abs(pos.x() - m_restPos.x()) > HoverSlackPixels
        || std::abs(pos.y() - m_restPos.y()) > HoverSlackPixels) {
        m_restPos = pos;
        m_hoverTimer.start();
    }
}

void cMouseTrack::handleCaptureEvent(QObject *object, QEvent *event)
{
    if (object == m_watched) {
        const bool move = event->type() == QEvent::MouseMove;
        const bool release = event->type() == QEvent::MouseButtonRelease
            && (static_cast<QMouseEvent *>(event)->button() & kTrackedButtons);
        if (!move && !release)
            return;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool inRect = m_watched->rect().contains(mouse->position().toPoint());
        // The rectangle alone is not enough: another window may cover the widget at this point.
        QWidget *under = QApplication::widgetAt(mouse->globalPosition().toPoint());
        const bool onWindow = under && (under == m_watched || m_watched->isAncestorOf(under));
        if (onWindow && inRect) {
            if (release) {
                // StartMouseTracking returns at once while m_tracking is set, so it is cleared
                // first to let the widget grab the mouse again.
                m_tracking = false;
                StartMouseTracking();
            }
        } else if (!(mouse->buttons() & kTrackedButtons)) {
            endWithLeave();
        }
        return;
    }
    if (object == m_parentWidget
        && (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)) {
        if (m_tracking)
            endWithLeave();
    }
}

void cMouseTrack::hoverTimeout()
{
    if (!m_tracking || !m_watched)
        return;
    if (!m_inside) {
        endWithLeave();
        return;
    }
    m_tracking = false;
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    // Left and middle held together give 1 + 4 = 5. The signal passes these locals by reference,
    // so changes made by a handler are dropped on return.
    qint32 button = (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
        | (buttons & Qt::MiddleButton ? 4 : 0);
    qint32 shift = (modifiers & Qt::ControlModifier ? 2 : 0) | (modifiers & Qt::ShiftModifier ? 1 : 0);
    // Reports where the rest began, which can differ from the pointer by up to HoverSlackPixels on
    // each axis.
    float x = float(m_restPos.x());
    float y = float(m_restPos.y());
    Q_EMIT MouseHover(button, shift, x, y);
}

void cMouseTrack::endWithLeave()
{
    m_tracking = false;
    // Stopping the timer keeps a hover from following the leave for the same request.
    m_hoverTimer.stop();
    if (m_capture && m_watched && QWidget::mouseGrabber() == m_watched)
        m_watched->releaseMouse();
    Q_EMIT MouseLeave();
}

} // namespace imagebutton
