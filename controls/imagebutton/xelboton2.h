#pragma once

#include "controls/imagebutton/export.h"

#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>

class QMouseEvent;

namespace imagebutton {

class PictureLayer;
class cLibrary;
class cMouseTrack;

// The three-state image button: a button drawn entirely from pictures, with a
// normal look, an over look while the pointer is on it and a pressed look.
// The host gives the pictures as files (Imagen_Normal, Imagen_over,
// Imagen_down) or names a resource bundle (CargarRecursos), then calls
// BotonNormal.
//
// Parts, back to front: "Shape1" the dotted focus rectangle, "boton(0)" the
// main layer, the hidden holders "down" (stretching), "Normal" (570 x 900
// twips at first) and "over", and "boton(1)" the pressed layer (stretching),
// a smaller copy shown while pressed. The control always has the size of its
// main layer: whatever size a host gives it, it returns at once to that size,
// and the main layer then shows Fondo until a look is shown.
//
// Pointer input over a shown layer counts as input on that layer; both layers
// are handled alike. A layer reports a click for a press and a release on it
// while it stayed shown, after the release has been handled; the second press
// of a double click shows the pressed look and raises nothing.
//
// Events are signals, raised synchronously from inside the control's own
// handling; arguments are references. Button is 1 left, 2 right, 4 middle;
// Shift has the bits 1 Shift, 2 Ctrl, 4 Alt; x and y are twips from the
// top-left corner of the layer that reports them. Up, KeyDown, KeyPress and
// KeyUp are never raised, and KeyActions is only stored.
//
// The display name under which CargarRecursos looks for the pictures is the
// objectName ("op(0)" for element 0 of a control array "op").
class XELBOTON_EXPORT XelBoton2 : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool KeyActions READ KeyActions WRITE setKeyActions)
    Q_PROPERTY(bool CancelTrack READ CancelTrack WRITE setCancelTrack)
    Q_PROPERTY(QPixmap Fondo READ Fondo WRITE setFondo)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setControlEnabled)

public:
    explicit XelBoton2(QWidget *parent = nullptr);
    // Detaches the tracker and unloads the resource bundle held.
    ~XelBoton2() override;

    bool KeyActions() const { return m_keyActions; }
    void setKeyActions(bool value) { m_keyActions = value; }
    // True from the first pointer movement over the control until the
    // pointer leaves; the control never reads it.
    bool CancelTrack() const { return m_cancelTrack; }
    void setCancelTrack(bool value) { m_cancelTrack = value; }
    // Shown by the main layer after every resize; empty at first.
    QPixmap Fondo() const { return m_fondo; }
    void setFondo(const QPixmap &picture) { m_fondo = picture; }
    // The control's own enabled state: while False it takes no pointer
    // input. (QWidget's enabled state is left to the host.)
    bool Enabled() const { return m_enabled; }
    void setControlEnabled(bool value) { m_enabled = value; }

    // Shows (True) or hides the dotted rectangle.
    Q_INVOKABLE void setBorde(bool value);
    // Pictures from the resource bundle of fichero (cLibrary): display name +
    // "-101", "-102" and "-103" for the normal, over and pressed pictures, and
    // the control's own background Fondo ("104": the resource of identifier
    // 104). A failure shows "Error en cargar el fichero de recursos: " and its
    // description; what was done before it stays done.
    Q_INVOKABLE void CargarRecursos(const QString &fichero, bool Borde = false,
                                    const QString &Fondo = QStringLiteral("104"));
    // Picture files of the three looks. A file that cannot be loaded leaves
    // the previous picture; only Imagen_down says so ("No se ha encontrado el
    // fichero: " and the name). An empty name clears the picture.
    Q_INVOKABLE void setImagen_Normal(const QString &file);
    Q_INVOKABLE void setImagen_over(const QString &file);
    Q_INVOKABLE void setImagen_down(const QString &file);

    Q_INVOKABLE void BotonDown();
    Q_INVOKABLE void BotonNormal();
    // Shows the over look and raises MouseEnter.
    Q_INVOKABLE void BotonOver();

    // The display name (objectName).
    QString displayName() const { return objectName(); }

    // Size and place in twips, for hosts that work in twips; a size set here
    // is handled as any other resize.
    int widthTwips() const;
    int heightTwips() const;
    void setWidthTwips(double twips);
    void setHeightTwips(double twips);
    // Where the pressed layer lies, in twips, as last computed from the main
    // layer (90 % of it, 5.5 % in from the top and the left); the layer itself
    // lies at the nearest whole pixels.
    QRectF pressedLayerTwips() const { return m_pressedTwips; }

    // The parts, for hosts and tests that look at them.
    PictureLayer *mainLayer() const { return m_boton0; }
    PictureLayer *pressedLayer() const { return m_boton1; }
    QWidget *focusRectangle() const { return m_shape; }
    QPixmap backgroundPicture() const { return m_background; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void Click();
    void Up(qint16 &Button, qint16 &Shift, float &x, float &y);
    void Mousedown(qint16 &Button, qint16 &Shift, float &x, float &y);
    void KeyDown(qint16 &KeyCode, qint16 &Shift, bool &cancel);
    void KeyPress(qint16 &KeyAscii);
    void KeyUp(qint16 &KeyCode, qint16 &Shift);
    void MouseUp(qint16 &Button, qint16 &Shift, float &x, float &y);
    void MouseLeave();
    void MouseEnter();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void resizeHandling();
    void hostResize(const QSize &size);
    void placePressedLayer();
    // The shown layer at a point of the control, the top one first.
    PictureLayer *layerAt(const QPoint &pos) const;
    void layerMoved(QMouseEvent *event);
    void layerPressed(PictureLayer *layer, QMouseEvent *event);
    void layerReleased(PictureLayer *layer, QMouseEvent *event);
    void trackerLeft();

    QWidget *m_shape = nullptr;
    PictureLayer *m_boton0 = nullptr;
    PictureLayer *m_down = nullptr;
    PictureLayer *m_normal = nullptr;
    PictureLayer *m_over = nullptr;
    PictureLayer *m_boton1 = nullptr;
    cMouseTrack *m_track = nullptr;
    std::unique_ptr<cLibrary> m_library;

    bool m_keyActions = false;
    bool m_cancelTrack = false;
    bool m_enabled = true;
    bool m_pressing = false;
    // The press being handled: its layer (none for a double click) and how
    // often that layer had been hidden when it was pressed.
    bool m_pressPending = false;
    PictureLayer *m_pressLayer = nullptr;
    quint64 m_pressHideCount = 0;
    QString m_ownTag;
    QSize m_handledSize;
    QPixmap m_fondo;
    QPixmap m_background;
    bool m_backgroundOpaque = false;
    QRectF m_pressedTwips;
};

// The analysis programs' older button of the same interface.
using XelBoton = XelBoton2;

} // namespace imagebutton
