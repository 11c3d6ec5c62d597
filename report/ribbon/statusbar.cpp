/*
 * Lays out and paints a row of StatusPane objects and turns mouse input on them into signals.
 * paneRects works the layout out afresh on each call, and painting, clicks, drags and tips all
 * start from it, so what is drawn and what is hit agree; sliderParts does the same inside a slider
 * pane. Slider input is only reported, through sliderScroll: the thumb moves once something calls
 * setPosition on the pane, whose changed signal then repaints the bar.
 */
#include "report/ribbon/statusbar.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace ribbon {

struct StatusBar::Private
{
    // In the order they were added, which is also their order from left to right. The panes are
    // QObject children of the bar; this list does not own them.
    QList<StatusPane *> panes;
    bool customizable = false;
    // The slider being dragged.
    StatusPane *dragging = nullptr;
};

namespace {

constexpr int kButton = 14; // the slider's end buttons

struct SliderParts
{
    QRect minus, track, plus, thumb;
};

// Shared by painting and hit testing. For a pane at x 2 to 131, minus covers 4 to 17, plus starts
// at 115 and the track is 90 wide from 21; position 50 of 0 to 100 puts x at 21 + 50 * 90 / 100 =
// 66, and the thumb spans 62 to 70.
SliderParts sliderParts(const QRect &r, const StatusPane *pane)
{
    SliderParts s;
    const int cy = r.center().y();
    s.minus = QRect(r.left() + 2, cy - kButton / 2, kButton, kButton);
    s.plus = QRect(r.right() - 2 - kButton, cy - kButton / 2, kButton, kButton);
    s.track = QRect(s.minus.right() + 4, cy - 1, s.plus.left() - s.minus.right() - 8, 3);
    // A range whose ends are equal would divide by zero below; with 1 the thumb rests at the
    // track's left end.
    const int span = qMax(1, pane->maximum() - pane->minimum());
    const int x = s.track.left() + (pane->position() - pane->minimum()) * s.track.width() / span;
    s.thumb = QRect(x - 4, cy - 7, 9, 14);
    return s;
}

// The inverse of the thumb's x in sliderParts: on a track 90 wide from 21, x 66 gives 45 * 100 /
// 90 = 50. An x beyond either end of the track, usual while dragging, is held to the range.
int positionAt(const QRect &track, const StatusPane *pane, int x)
{
    const int span = pane->maximum() - pane->minimum();
    const int w = qMax(1, track.width());
    return qBound(pane->minimum(), pane->minimum() + (x - track.left()) * span / w, pane->maximum());
}

} // namespace

StatusBar::StatusBar(QWidget *parent)
    : QWidget(parent)
    , d(new Private)
{
    setObjectName(QStringLiteral("ribbonStatusBar"));
    setAttribute(Qt::WA_StyledBackground);
    // Without tracking, moves would arrive only while a button is down, and mouseMoveEvent could
    // not keep the tooltip up to date.
    setMouseTracking(true);
}

StatusBar::~StatusBar()
{
    // The panes are not deleted here; the base class destructor deletes them as children of the
    // bar.
    delete d;
}

StatusPane *StatusBar::addPane(int id)
{
    return addPane(id, false);
}

StatusPane *StatusBar::addSliderPane(int id)
{
    return addPane(id, true);
}

StatusPane *StatusBar::addPane(int id, bool slider)
{
    auto *pane = new StatusPane(id, slider, this);
    d->panes.append(pane);
    // Any change to a pane repaints the whole bar, since a new text or visibility can shift the
    // panes beside it.
    connect(pane, &StatusPane::changed, this, qOverload<>(&QWidget::update));
    update();
    return pane;
}

const QList<StatusPane *> &StatusBar::panes() const
{
    return d->panes;
}

StatusPane *StatusBar::findPane(int id) const
{
    // Ids are not checked when panes are added; of several with the same id, the first added is
    // found.
    for (StatusPane *p : d->panes)
        if (p->id() == id)
            return p;
    return nullptr;
}

StatusPane *StatusBar::pane(int index) const
{
    return index >= 0 && index < d->panes.size() ? d->panes.at(index) : nullptr;
}

bool StatusBar::customizable() const
{
    return d->customizable;
}

void StatusBar::setCustomizable(bool on)
{
    d->customizable = on;
}

// Builds a new menu on each call, so captions, values and checks are those of the moment. It stays
// a child of the bar until someone deletes it, as showCustomizeMenu arranges for its own.
QMenu *StatusBar::customizeMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ribbonStatusMenu"));
    for (StatusPane *p : d->panes) {
        if (p->caption().isEmpty())
            continue;
        QAction *a = menu->addAction(p->caption());
        a->setCheckable(true);
        // Set before toggled is connected, so that filling the menu does not call setVisible on
        // the panes.
        a->setChecked(p->visible());
        a->setProperty("paneId", p->id());
        // The value shows right-aligned.
        a->setText(p->value().isEmpty() ? p->caption() : p->caption() + u'\t' + p->value());
        connect(a, &QAction::toggled, p, &StatusPane::setVisible);
    }
    return menu;
}

void StatusBar::showCustomizeMenu(const QPoint &globalPos)
{
    if (!d->customizable)
        return;
    QMenu *menu = customizeMenu();
    // popup returns at once, so the menu has to delete itself on closing; otherwise each right
    // click would leave one more child on the bar.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

QSize StatusBar::sizeHint() const
{
    return { 200, qMax(22, fontMetrics().height() + 8) };
}

// Two passes: the first adds up the fixed widths and counts the stretching panes, the second
// shares out what is left. With a width of 400 and 200 taken, 400 - 200 - 4 = 196 is free, or 98
// for each of two stretching panes. Sliders keep their own width even if marked to stretch. When
// nothing is left, stretching panes get width 0.
QList<QPair<StatusPane *, QRect>> StatusBar::paneRects() const
{
    QList<QPair<StatusPane *, QRect>> out;
    const QFontMetrics fm = fontMetrics();
    int fijo = 0;
    int estirables = 0;
    QList<int> anchos;
    for (StatusPane *p : d->panes) {
        int w = 0;
        if (!p->visible())
            w = 0;
        else if (p->isSlider())
            w = p->width() > 0 ? p->width() : 130;
        else if (p->stretch())
            ++estirables;
        else
            w = fm.horizontalAdvance(p->text()) + p->padding().left() + p->padding().right() + 6;
        // Added for hidden panes too, as 0, because the second pass reads this list by pane index.
        anchos.append(w);
        fijo += w;
    }
    const int libre = qMax(0, width() - fijo - 4);
    int x = 2;
    for (int i = 0; i < d->panes.size(); ++i) {
        StatusPane *p = d->panes.at(i);
        int w = anchos.at(i);
        if (p->visible() && p->stretch() && !p->isSlider())
            w = estirables ? libre / estirables : 0;
        out.append({ p, QRect(x, 1, w, height() - 2) });
        x += w;
    }
    return out;
}

void StatusBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor borde(0xB6, 0xBC, 0xCC);
    const QColor texto = palette().color(QPalette::WindowText);
    for (const auto &[pane, r] : paneRects()) {
        if (!pane->visible() || r.width() <= 0)
            continue;
        if (pane->isSlider()) {
            const SliderParts s = sliderParts(r, pane);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(texto, 1.4));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(s.minus.adjusted(1, 1, -1, -1));
            p.drawEllipse(s.plus.adjusted(1, 1, -1, -1));
            const QPoint cm = s.minus.center();
            const QPoint cp = s.plus.center();
            p.drawLine(cm.x() - 3, cm.y(), cm.x() + 3, cm.y());
            p.drawLine(cp.x() - 3, cp.y(), cp.x() + 3, cp.y());
            p.drawLine(cp.x(), cp.y() - 3, cp.x(), cp.y() + 3);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x8A, 0x92, 0xA6));
            p.drawRect(s.track);
            // The middle mark.
            p.drawRect(QRect(s.track.center().x(), s.track.top() - 3, 1, 9));
            p.setBrush(QColor(0xF4, 0xF6, 0xFA));
            p.setPen(QPen(QColor(0x5A, 0x63, 0x7A), 1));
            p.drawRoundedRect(s.thumb, 2, 2);
            // Switched off again so that the separator lines of the panes that follow are not
            // smoothed.
            p.setRenderHint(QPainter::Antialiasing, false);
            continue;
        }
        if (pane->borders() && !pane->stretch()) {
            p.setPen(borde);
            p.drawLine(r.topRight(), r.bottomRight());
        }
        p.setPen(texto);
        p.drawText(r.marginsRemoved(pane->padding()), Qt::AlignVCenter | Qt::AlignLeft, pane->text());
    }
}

void StatusBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    for (const auto &[pane, r] : paneRects()) {
        if (!pane->visible() || !r.contains(pos))
            continue;
        if (!pane->isSlider()) {
            if (pane->button())
                Q_EMIT paneClicked(pane);
            return;
        }
        const SliderParts s = sliderParts(r, pane);
        // The order matters: at the minimum the thumb, with its margin of 2 pixels, overlaps the
        // minus button, and the button wins. Whatever is left counts as a click before or after
        // the thumb, at any height in the pane.
        if (s.minus.contains(pos))
            Q_EMIT sliderScroll(pane, LineDown, pane->position());
        else if (s.plus.contains(pos))
            Q_EMIT sliderScroll(pane, LineUp, pane->position());
        else if (s.thumb.adjusted(-2, -2, 2, 2).contains(pos))
            d->dragging = pane;
        else if (pos.x() < s.thumb.left())
            Q_EMIT sliderScroll(pane, PageDown, pane->position());
        else if (pos.x() > s.thumb.right())
            Q_EMIT sliderScroll(pane, PageUp, pane->position());
        return;
    }
}

void StatusBar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (d->dragging) {
        // Only x counts here, so the drag goes on when the pointer strays above or below the bar.
        for (const auto &[pane, r] : paneRects())
            if (pane == d->dragging)
                Q_EMIT sliderScroll(pane, ThumbTrack, positionAt(sliderParts(r, pane).track, pane, pos.x()));
        return;
    }
    // The tooltip of what is under the pointer.
    QString tip;
    for (const auto &[pane, r] : paneRects()) {
        if (!pane->visible() || !r.contains(pos))
            continue;
        tip = pane->tooltip();
        if (pane->isSlider()) {
            const SliderParts s = sliderParts(r, pane);
            if (s.minus.contains(pos))
                tip = pane->tooltipDecrease();
            else if (s.plus.contains(pos))
                tip = pane->tooltipIncrease();
        }
    }
    // Over no pane the tip is empty, which clears the one set before.
    setToolTip(tip);
}

void StatusBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (d->dragging && event->button() == Qt::LeftButton) {
        StatusPane *pane = d->dragging;
        // Cleared before the signal, so a slot that lets further mouse events in no longer finds a
        // drag under way.
        d->dragging = nullptr;
        Q_EMIT sliderScroll(pane, ThumbEnd, pane->position());
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void StatusBar::contextMenuEvent(QContextMenuEvent *event)
{
    showCustomizeMenu(event->globalPos());
}

bool StatusBar::event(QEvent *event)
{
    return QWidget::event(event);
}

} // namespace ribbon
