#include "report/ribbon/commandbars.h"

#include "report/ribbon/gallery.h"
#include "report/ribbon/iconstore.h"
#include "report/ribbon/ribbonbar.h"
#include "report/ribbon/statusbar.h"

#include <QEvent>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace ribbon {

struct CommandBars::Private
{
    QWidget *host = nullptr;
    RibbonBar *ribbon = nullptr;
    IconStore icons;
    QHash<int, GalleryItems *> galleries;
    QList<CommandBar *> popups;
    struct Binding
    {
        int modifiers;
        int key;
        int id;
    };
    QList<Binding> bindings;
    QPointer<StatusBar> statusBar;
    QList<CommandBar *> contextMenus;
    bool keyboardTips = false;
    TooltipStyle tooltipStyle;
    QString styleSheet;
};

CommandBars::CommandBars(QWidget *host)
    : QObject(host)
    , d(std::make_unique<Private>())
{
    d->host = host;
    if (host)
        host->installEventFilter(this);
}

CommandBars::~CommandBars() = default;

QWidget *CommandBars::host() const
{
    return d->host;
}

RibbonBar *CommandBars::addRibbonBar(const QString &name)
{
    if (!d->ribbon)
        d->ribbon = new RibbonBar(name, this);
    return d->ribbon;
}

RibbonBar *CommandBars::ribbonBar() const
{
    return d->ribbon;
}

IconStore &CommandBars::icons()
{
    return d->icons;
}

GalleryItems *CommandBars::galleryItems(int id)
{
    GalleryItems *&items = d->galleries[id];
    if (!items)
        items = new GalleryItems(id, this);
    return items;
}

Control *CommandBars::createControl(ControlKind kind, int id, const QString &caption)
{
    return new Control(kind, id, caption, this);
}

CommandBar *CommandBars::addPopupBar(const QString &name, BarKind kind)
{
    auto *bar = new CommandBar(kind, name, 0, this);
    d->popups.append(bar);
    return bar;
}

void CommandBars::addKeyBinding(int modifiers, int key, int commandId)
{
    d->bindings.append({ modifiers, key, commandId });
}

QList<int> CommandBars::keyBindings(int commandId) const
{
    QList<int> out;
    for (const auto &b : d->bindings)
        if (b.id == commandId)
            out.append(b.modifiers | b.key);
    return out;
}

StatusBar *CommandBars::statusBar()
{
    if (!d->statusBar) {
        d->statusBar = new StatusBar(d->host);
        d->statusBar->hide();
    }
    return d->statusBar;
}

bool CommandBars::hasStatusBar() const
{
    return !d->statusBar.isNull();
}

CommandBar *CommandBars::addContextMenu(int id, const QString &title)
{
    auto *bar = new CommandBar(BarKind::ContextMenu, title, id, this);
    d->contextMenus.append(bar);
    return bar;
}

CommandBar *CommandBars::addMiniBar(const QString &name)
{
    auto *bar = new CommandBar(BarKind::MiniBar, name, 0, this);
    d->contextMenus.append(bar);
    return bar;
}

int CommandBars::contextMenuCount() const
{
    return int(d->contextMenus.size());
}

CommandBar *CommandBars::contextMenu(int index) const
{
    return index >= 1 && index <= d->contextMenus.size() ? d->contextMenus.at(index - 1) : nullptr;
}

void CommandBars::showContextMenu(int index, const QPoint &globalPos, bool withMiniBar)
{
    Q_UNUSED(index)
    Q_UNUSED(globalPos)
    Q_UNUSED(withMiniBar)
}

void CommandBars::showMiniBar(const QPoint &globalPos)
{
    Q_UNUSED(globalPos)
}
void CommandBars::hidePopups()
{ }

bool CommandBars::keyboardTips() const
{
    return d->keyboardTips;
}
void CommandBars::setKeyboardTips(bool on)
{
    d->keyboardTips = on;
}
TooltipStyle CommandBars::tooltipStyle() const
{
    return d->tooltipStyle;
}
void CommandBars::setTooltipStyle(const TooltipStyle &style)
{
    d->tooltipStyle = style;
}

bool CommandBars::loadStyleFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    d->styleSheet = QString::fromUtf8(file.readAll());
    return true;
}

QString CommandBars::styleSheet() const
{
    return d->styleSheet;
}

void CommandBars::recalcLayout()
{ }

QRect CommandBars::clientRect() const
{
    return d->host ? d->host->rect() : QRect();
}

void CommandBars::refresh()
{ }

void CommandBars::execute(Control *control)
{
    if (control)
        Q_EMIT executed(control);
}

QWidget *CommandBars::ribbonWidget() const
{
    return nullptr;
}
QWidget *CommandBars::contextMenuWidget() const
{
    return nullptr;
}
QWidget *CommandBars::miniBarWidget() const
{
    return nullptr;
}

bool CommandBars::eventFilter(QObject *watched, QEvent *event)
{
    return QObject::eventFilter(watched, event);
}

} // namespace ribbon
