/*
 * Shows a chart image in a label and gives tooltips for the polygon areas laid over it. setPicture
 * stores the image together with its areas, and a later tooltip event looks up the area under the
 * cursor. Areas are in picture coordinates, so the contents offset is subtracted for lookup and
 * added back for the tooltip.
 */
#include "charts/widgets/chartviewer.h"

#include <QHelpEvent>
#include <QPixmap>
#include <QTextDocument>
#include <QToolTip>

namespace charts {

ChartViewer::ChartViewer(QWidget *parent)
    : QLabel(parent)
{
    // Pins the picture to the contents corner that areaAt subtracts; centring would shift it away
    // from its areas in a larger widget.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

void ChartViewer::setPicture(const QImage &picture, const QList<ImageMapArea> &imageMap)
{
    m_picture = picture;
    // A null picture drops its areas too, so no tooltip appears over an empty label.
    m_imageMap = picture.isNull() ? QList<ImageMapArea>() : imageMap;
    if (picture.isNull())
        clear();
    else
        setPixmap(QPixmap::fromImage(picture));
    adjustSize();
}

// The pointer refers into m_imageMap, so don't keep it past the next setPicture.
const ImageMapArea *ChartViewer::areaAt(const QPoint &widgetPoint) const
{
    // With contents starting at (4, 4), widget point (14, 9) becomes picture point (10, 5).
    const QPoint at = widgetPoint - contentsRect().topLeft();
    // The last area drawn lies over the earlier ones.
    for (qsizetype i = m_imageMap.size() - 1; i >= 0; --i) {
        if (m_imageMap.at(i).shape.containsPoint(at, Qt::OddEvenFill))
            return &m_imageMap.at(i);
    }
    return nullptr;
}

bool ChartViewer::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QLabel::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const ImageMapArea *area = areaAt(help->pos());
    if (!area || area->title.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Titles are the programs' texts, never markup.
    const QString text = Qt::mightBeRichText(area->title)
        ? QStringLiteral("<p style='white-space:pre'>%1</p>").arg(area->title.toHtmlEscaped())
        : area->title;
    QRect rect = area->shape.boundingRect();
    rect.translate(contentsRect().topLeft());
    // Qt hides the tip once the cursor leaves rect, which must be in widget coordinates.
    QToolTip::showText(help->globalPos(), text, this, rect);
    return true;
}

} // namespace charts
