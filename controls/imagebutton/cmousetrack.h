#pragma once

#include "controls/imagebutton/export.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace imagebutton {

// Tells its owner when the pointer, having entered a widget, rests on it
// (MouseHover) and when it leaves it (MouseLeave), once per request made with
// StartMouseTracking.
//
// Methods (Method):
// - 0, and 1, which behaves the same: the widget's enter and leave events,
//   and a single-shot hover timer of HoverTimeMs, restarted whenever the
//   pointer moves more than two pixels from where it rested (movements over
//   the widget's children count too);
// - 2: emulation by capture: the widget grabs the pointer and the tracker
//   judges each movement and button release itself; activation changes of
//   the parent widget end the tracking. No hover notice.
// Automatic choice (-1) gives 0. Any other forced value becomes Method as
// given and works as 0 unless it is 1 or 2.
//
// A request whose hover time runs out while the pointer is no longer on the
// widget reports the leave instead.
class XELBOTON_EXPORT cMouseTrack : public QObject
{
    Q_OBJECT
public:
    // The system's hover time, in milliseconds.
    static constexpr int HoverTimeMs = 400;
    // Half the side of the square within which a resting pointer may move.
    static constexpr int HoverSlackPixels = 2;

    explicit cMouseTrack(QObject *parent = nullptr);
    // Detaches.
    ~cMouseTrack() override;

    qint32 Method() const { return m_method; }
    // Watches objTo, whose parent widget is the one whose activation ends a
    // capture.
    void AttachMouseTracking(QWidget *objTo, qint32 eForceMethod = -1);
    // The same for a widget given bare: the parent held from an earlier
    // AttachMouseTracking is kept.
    void AttachMouseTrackingEX(QWidget *hwnd, qint32 eForceMethod = -1);
    // Asks for the next hover and leave notice; nothing while tracking.
    void StartMouseTracking();
    // Stops watching; Tracking is left as it is.
    void DetachMouseTracking();
    bool Tracking() const { return m_tracking; }

    // The widget watched, or null.
    QWidget *watchedWidget() const { return m_watched; }

Q_SIGNALS:
    // Button: 1 left, 2 right, 4 middle; Shift: 1 Shift, 2 Ctrl; x and y in
    // pixels from the watched widget's top-left corner.
    void MouseHover(qint32 &Button, qint32 &Shift, float &x, float &y);
    void MouseLeave();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseMethod(qint32 eForceMethod);
    void attach(QWidget *widget);
    void watch(QObject *object);
    void watchTree(QWidget *widget);
    void hoverTimeout();
    void endWithLeave();
    void handleCaptureEvent(QObject *object, QEvent *event);
    void noteMovement(QObject *object, QEvent *event);

    qint32 m_method = 0;
    bool m_commonControls = false;
    bool m_capture = false;
    bool m_tracking = false;
    bool m_inside = false;
    bool m_hadMouseTracking = false;
    QPointer<QWidget> m_watched;
    QPointer<QWidget> m_parentWidget;
    QList<QPointer<QObject>> m_filtered;
    QTimer m_hoverTimer;
    QPoint m_lastPos; // pointer, in the watched widget's pixels
    QPoint m_restPos;
};

} // namespace imagebutton
