#pragma once

#include "charts/picturesink.h"

#include <QLabel>

namespace charts {

// Shows a chart's picture at its own size, from the top-left, and the title
// of the image-map area under the mouse as a tooltip (plain text).
class ChartViewer : public QLabel, public PictureSink
{
    Q_OBJECT

public:
    explicit ChartViewer(QWidget *parent = nullptr);

    void setPicture(const QImage &picture, const QList<ImageMapArea> &imageMap = {}) override;

    QImage picture() const { return m_picture; }
    QList<ImageMapArea> imageMap() const { return m_imageMap; }

    // The area at a point of the widget; null when there is none.
    const ImageMapArea *areaAt(const QPoint &widgetPoint) const;

protected:
    bool event(QEvent *event) override;

private:
    QImage m_picture;
    QList<ImageMapArea> m_imageMap;
};

} // namespace charts
