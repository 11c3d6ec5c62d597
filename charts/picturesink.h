#pragma once

#include <QImage>
#include <QList>
#include <QPolygon>
#include <QString>

namespace charts {

// One area of a chart's image map and its title (placeholders filled).
struct ImageMapArea
{
    QPolygon shape; // pixels of the picture
    QString title;
    QString target; // where a click on the area leads; empty: nowhere
};

// Where a chart object shows its picture (its viewer control): the
// widgets side implements it with ChartViewer, tests with a recording sink.
class PictureSink
{
public:
    virtual ~PictureSink() = default;
    // Shows the picture (an empty one clears it) with its image map.
    virtual void setPicture(const QImage &picture, const QList<ImageMapArea> &imageMap = {}) = 0;
};

} // namespace charts
