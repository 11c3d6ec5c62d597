/*
 * Keeps a layer's picture, fits the layer to it when it does not stretch, and paints it on
 * request.
 */
#include "controls/imagebutton/picturelayer.h"

#include <QPainter>

namespace imagebutton {

PictureLayer::PictureLayer(bool stretch, QWidget *parent)
    : QWidget(parent)
    , m_stretch(stretch)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PictureLayer::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    // The size is in device-independent pixels: a 200 by 100 picture with ratio 2 makes the layer
    // 100 by 50.
    if (!m_stretch && !picture.isNull())
        resize(picture.deviceIndependentSize().toSize());
    update();
}

void PictureLayer::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    if (m_stretch)
        painter.drawPixmap(rect(), m_picture);
    else
        painter.drawPixmap(0, 0, m_picture);
}

void PictureLayer::hideEvent(QHideEvent *event)
{
    ++m_hideCount;
    QWidget::hideEvent(event);
}

} // namespace imagebutton
