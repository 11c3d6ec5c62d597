#pragma once

#include "controls/imagebutton/export.h"

#include <QPixmap>
#include <QWidget>

namespace imagebutton {

// A picture box of the image button: a layer that shows a picture, or a
// hidden holder that keeps one. One that does not stretch takes the size of
// every non-empty picture given to it and keeps its size when given an empty
// one; one that stretches keeps its size and scales its picture into it.
// Where it has no picture it paints nothing, so what lies behind shows.
//
// Pointer input passes through to the button, which tells its layers apart
// itself: a layer hidden during a press would otherwise lose the release.
class XELBOTON_EXPORT PictureLayer : public QWidget
{
    Q_OBJECT
public:
    explicit PictureLayer(bool stretch, QWidget *parent = nullptr);

    bool stretches() const { return m_stretch; }
    QPixmap picture() const { return m_picture; }
    // A picture is present when it is not null.
    bool hasPicture() const { return !m_picture.isNull(); }
    void setPicture(const QPixmap &picture);
    // How many times the layer has been hidden.
    quint64 hideCount() const { return m_hideCount; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_stretch;
    QPixmap m_picture;
    quint64 m_hideCount = 0;
};

} // namespace imagebutton
