/*
 * Holds the state of one pane and announces changes; it draws nothing itself. Setters store the
 * value and emit changed, which StatusBar connects to its repaint. A slider's position is kept
 * within its range by both setRange and setPosition, so the range should be set first: with the
 * default 0 to 100, setPosition(150) stores 100, and widening the range later does not bring the
 * 150 back.
 */
#include "report/ribbon/statusbar.h"

namespace ribbon {

struct StatusPane::Private
{
    // The id and the slider flag are fixed by the constructor; neither has a setter.
    int id = 0;
    bool slider = false;
    QString text;
    QString caption;
    QString value;
    bool button = false;
    QMargins padding;
    bool beginGroup = false;
    QString tooltip;
    bool stretch = false;
    bool borders = true;
    bool visible = true;
    // Read by the bar for slider panes only, where 0 or less means its default of 130; text panes
    // are measured from their text.
    int width = 0;
    int minimum = 0;
    int maximum = 100;
    // Invariant: minimum <= position <= maximum.
    int position = 0;
    QString tooltipDecrease;
    QString tooltipIncrease;
};

StatusPane::StatusPane(int id, bool slider, QObject *parent)
    : QObject(parent)
    , d(new Private)
{
    d->id = id;
    d->slider = slider;
}

StatusPane::~StatusPane()
{
    delete d;
}

int StatusPane::id() const
{
    return d->id;
}
bool StatusPane::isSlider() const
{
    return d->slider;
}
QString StatusPane::text() const
{
    return d->text;
}
QString StatusPane::caption() const
{
    return d->caption;
}
QString StatusPane::value() const
{
    return d->value;
}
bool StatusPane::button() const
{
    return d->button;
}
QMargins StatusPane::padding() const
{
    return d->padding;
}
bool StatusPane::beginGroup() const
{
    return d->beginGroup;
}
QString StatusPane::tooltip() const
{
    return d->tooltip;
}
bool StatusPane::stretch() const
{
    return d->stretch;
}
bool StatusPane::borders() const
{
    return d->borders;
}
bool StatusPane::visible() const
{
    return d->visible;
}
int StatusPane::width() const
{
    return d->width;
}
int StatusPane::minimum() const
{
    return d->minimum;
}
int StatusPane::maximum() const
{
    return d->maximum;
}
int StatusPane::position() const
{
    return d->position;
}
QString StatusPane::tooltipDecrease() const
{
    return d->tooltipDecrease;
}
QString StatusPane::tooltipIncrease() const
{
    return d->tooltipIncrease;
}

// Setting an equal value emits nothing, which spares a repaint and ends any loop in which a slot
// of changed sets the same value again.
#define RIBBON_PANE_SETTER(name, member, type)                                                               \
    void StatusPane::name(type v)                                                                            \
    {                                                                                                        \
        if (d->member == v)                                                                                  \
            return;                                                                                          \
        d->member = v;                                                                                       \
        Q_EMIT changed();                                                                                    \
    }

RIBBON_PANE_SETTER(setText, text, const QString &)
RIBBON_PANE_SETTER(setCaption, caption, const QString &)
RIBBON_PANE_SETTER(setValue, value, const QString &)
RIBBON_PANE_SETTER(setButton, button, bool)
RIBBON_PANE_SETTER(setPadding, padding, const QMargins &)
RIBBON_PANE_SETTER(setBeginGroup, beginGroup, bool)
RIBBON_PANE_SETTER(setTooltip, tooltip, const QString &)
RIBBON_PANE_SETTER(setStretch, stretch, bool)
RIBBON_PANE_SETTER(setBorders, borders, bool)
RIBBON_PANE_SETTER(setVisible, visible, bool)
RIBBON_PANE_SETTER(setWidth, width, int)

#undef RIBBON_PANE_SETTER

void StatusPane::setRange(int minimum, int maximum)
{
    d->minimum = minimum;
    // A maximum below the minimum is raised to it: setRange(50, 20) gives 50 to 50, and the
    // position becomes 50.
    d->maximum = qMax(minimum, maximum);
    d->position = qBound(d->minimum, d->position, d->maximum);
    // Emitted once, after all three fields agree, and even when none of them changed.
    Q_EMIT changed();
}

void StatusPane::setPosition(int position)
{
    // Clamped before the comparison, so asking for 120 when already at a maximum of 100 counts as
    // no change and emits nothing.
    position = qBound(d->minimum, position, d->maximum);
    if (d->position == position)
        return;
    d->position = position;
    Q_EMIT changed();
}

void StatusPane::setEndTooltips(const QString &decrease, const QString &increase)
{
    d->tooltipDecrease = decrease;
    d->tooltipIncrease = increase;
    // One signal covers both texts, without comparing them to the old ones.
    Q_EMIT changed();
}

} // namespace ribbon
