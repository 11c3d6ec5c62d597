#include "report/ribbon/statusbar.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace ribbon {

struct StatusBar::Private
{
    QList<StatusPane *> panes;
    bool customizable = false;
};

StatusBar::StatusBar(QWidget *parent)
    : QWidget(parent)
    , d(new Private)
{
    setObjectName(QStringLiteral("ribbonStatusBar"));
    setAttribute(Qt::WA_StyledBackground);
}

StatusBar::~StatusBar()
{
    delete d;
}

StatusPane *StatusBar::addPane(int id)
{
    auto *pane = new StatusPane(id, false, this);
    d->panes.append(pane);
    connect(pane, &StatusPane::changed, this, qOverload<>(&QWidget::update));
    update();
    return pane;
}

StatusPane *StatusBar::addSliderPane(int id)
{
    auto *pane = new StatusPane(id, true, this);
    d->panes.append(pane);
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

void StatusBar::showCustomizeMenu(const QPoint &globalPos)
{
    Q_UNUSED(globalPos)
}

QSize StatusBar::sizeHint() const
{
    return { 200, fontMetrics().height() + 8 };
}

void StatusBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
               d->panes.isEmpty() ? QString() : d->panes.first()->text());
}

void StatusBar::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
}
void StatusBar::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
}
void StatusBar::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
}
void StatusBar::contextMenuEvent(QContextMenuEvent *event)
{
    QWidget::contextMenuEvent(event);
}
bool StatusBar::event(QEvent *event)
{
    return QWidget::event(event);
}

} // namespace ribbon
