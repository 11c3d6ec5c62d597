/*
 * Keeps the keyboard focus and the active window where the user expects them when windows close.
 * An event filter on the application records activations in order and, when the active window
 * hides, activates the one beneath it. RetornoFoco does the same for a single box by scope: its
 * constructor notes a widget and its destructor brings back that widget's window and focus. It
 * falls back on the filter's record when no widget has the focus.
 */
#include "common/widgets/retornofoco.h"

#include <QApplication>
#include <QList>
#include <QTimer>

namespace common {

namespace {

// Popups, tooltips and other window types do not count, so a menu opening or closing does not
// disturb the record.
bool ventanaDeUsuario(const QWidget *w)
{
    if (!w || !w->isWindow())
        return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

bool mostrada(const QWidget *w)
{
    return w && w->isVisible() && !w->isMinimized();
}

class VentanasActivas : public QObject
{
public:
    using QObject::QObject;

    // Most recent last.
    QList<QPointer<QWidget>> orden;
    // Counts Show events of user windows. Comparing it with an earlier reading tells whether one
    // was shown in between.
    quint64 mostradas = 0;

    QWidget *reciente() const
    {
        for (qsizetype i = orden.size() - 1; i >= 0; --i)
            if (mostrada(orden[i]))
                return orden[i];
        return nullptr;
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        const QEvent::Type tipo = evento->type();
        if (tipo != QEvent::WindowActivate && tipo != QEvent::Show && tipo != QEvent::Hide)
            return false;
        auto *w = qobject_cast<QWidget *>(objeto);
        // The application's filter also receives the events of child widgets, whose Show events
        // would otherwise raise the count.
        if (!ventanaDeUsuario(w))
            return false;
        if (tipo == QEvent::WindowActivate) {
            // Removing the window before appending it keeps one entry per window. Entries whose
            // window was deleted have become null and go at the same time.
            orden.removeAll(w);
            orden.removeAll(nullptr);
            orden.append(w);
        } else if (tipo == QEvent::Show) {
            ++mostradas;
        } else if (QApplication::activeWindow() == w
                   || (!QApplication::activeWindow() && !orden.isEmpty() && orden.last() == w)) {
            // The window under it takes the activation once it is gone,
            // unless one shown meanwhile took it. The windows it was opened
            // from are kept now: it may be deleted with its owner by then.
            const quint64 antes = mostradas;
            QPointer<QWidget> ido(w);
            QList<QPointer<QWidget>> origen;
            // Collects the owners from nearest to farthest: for a report opened from a list that
            // was opened from the main window, the list and then the main window.
            for (QWidget *p = w->parentWidget(); p; p = p->window()->parentWidget())
                origen.append(p->window());
            // Waits for the event loop so that the hide is complete and the window manager's or
            // another window's activation can be seen before choosing.
            QTimer::singleShot(0, this, [this, ido, origen, antes] {
                if (mostradas != antes || mostrada(ido))
                    return;
                QWidget *activa = QApplication::activeWindow();
                // Another visible window already has the activation, so it is left there.
                if (activa && activa != ido && mostrada(activa))
                    return;
                QWidget *debajo = nullptr;
                for (const QPointer<QWidget> &p : origen)
                    if (!debajo && mostrada(p))
                        debajo = p;
                if (!debajo)
                    debajo = reciente();
                if (debajo && debajo != ido) {
                    debajo->raise();
                    debajo->activateWindow();
                }
            });
        }
        // The filter only watches; the event goes on to its receiver in each case.
        return false;
    }
};

// The pointer turns null when the application deletes its follower, so later callers find none
// instead of a dangling one.
QPointer<VentanasActivas> &seguidor()
{
    static QPointer<VentanasActivas> s;
    return s;
}

} // namespace

void seguirVentanasActivas(QCoreApplication &aplicacion)
{
    if (seguidor())
        return;
    seguidor() = new VentanasActivas(&aplicacion);
    aplicacion.installEventFilter(seguidor());
    // A window active before the filter was installed sent its activation unseen, so it is entered
    // by hand.
    if (QWidget *activa = QApplication::activeWindow())
        seguidor()->orden.append(activa);
}

QWidget *ventanaActivaReciente()
{
    return seguidor() ? seguidor()->reciente() : nullptr;
}

RetornoFoco::RetornoFoco()
    : RetornoFoco(QApplication::focusWidget() ? QApplication::focusWidget() : ventanaActivaReciente())
{ }

RetornoFoco::RetornoFoco(QWidget *destino)
    : m_destino(destino)
{ }

RetornoFoco::~RetornoFoco()
{
    QWidget *destino = m_destino.data();
    if (!destino || !destino->isVisible() || !destino->isEnabled())
        return;
    QWidget *ventana = destino->window();
    if (ventana->isMinimized())
        return;
    if (QApplication::activeWindow() != ventana) {
        ventana->raise();
        ventana->activateWindow();
    }
    // When the remembered widget is the window itself, as with the fallback, activating it is
    // enough.
    if (destino != ventana && QApplication::focusWidget() != destino)
        destino->setFocus(Qt::OtherFocusReason);
}

} // namespace common
