#include "report/ribbon/commandbars.h"

#include "report/ribbon/gallery.h"
#include "report/ribbon/iconstore.h"
#include "report/ribbon/ribbonbar.h"
#include "report/ribbon/statusbar.h"

#include "report/ribbon/ribbonwidgets_p.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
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
    QPointer<RibbonWidget> ribbonWidget;
    QPointer<QMenu> menu;
    QPointer<BarWidget> miniBar;
    QList<QLabel *> tips;
    QString typed;
    bool tipsShown = false;
    bool altAlone = false;
    QRect lastClient;
};

namespace {

// The keyboard tip of a control: its own, else the access letter of its caption.
QString tipOf(const Control *c)
{
    if (!c->keyboardTip().isEmpty())
        return c->keyboardTip().toUpper();
    const QString caption = c->caption();
    const int amp = int(caption.indexOf(QLatin1Char('&')));
    if (amp >= 0 && amp + 1 < caption.size())
        return caption.mid(amp + 1, 1).toUpper();
    return {};
}

Control *controlOf(QWidget *w)
{
    if (auto *b = qobject_cast<ControlButton *>(w))
        return b->control();
    if (auto *c = qobject_cast<ControlCombo *>(w))
        return c->control();
    return nullptr;
}

} // namespace

CommandBars::CommandBars(QWidget *host)
    : QObject(host)
    , d(std::make_unique<Private>())
{
    d->host = host;
    if (host)
        host->installEventFilter(this);
    // The keys for the tips reach the host's children first.
    qApp->installEventFilter(this);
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
    if (!d->host)
        return;
    auto *atajo = new QShortcut(QKeySequence(modifiers | key), d->host);
    atajo->setContext(Qt::WindowShortcut);
    connect(atajo, &QShortcut::activated, this, [this, commandId] {
        // The ribbon's control of the identifier runs as its button would;
        // without one, a control of the identifier and no caption, made for the call.
        if (Control *propio = d->ribbon ? d->ribbon->findControl(commandId) : nullptr) {
            execute(propio);
            return;
        }
        Control control(ControlKind::Button, commandId, QString());
        QPointer<CommandBars> self(this);
        Q_EMIT executed(&control);
        if (self)
            refresh();
    });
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
        d->statusBar->installEventFilter(this);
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
    CommandBar *bar = contextMenu(index);
    if (!bar)
        return;
    hidePopups();
    if (withMiniBar)
        showMiniBar(globalPos - QPoint(0, 8), true);
    auto *menu = new QMenu(d->host);
    menu->setObjectName(QStringLiteral("ribbonContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTitle(bar->name());
    menu->setStyleSheet(d->styleSheet);
    for (Control *c : bar->controls()) {
        Q_EMIT updateRequested(c);
        QAction *a = menu->addAction(iconFor(*this, c, QSize(16, 16)), c->caption());
        a->setEnabled(c->enabled());
        a->setProperty("ribbonId", c->id());
        connect(a, &QAction::triggered, this, [this, c] { execute(c); });
    }
    d->menu = menu;
    menu->popup(globalPos);
}

void CommandBars::showMiniBar(const QPoint &globalPos)
{
    showMiniBar(globalPos, false);
}

void CommandBars::showMiniBar(const QPoint &globalPos, bool above)
{
    CommandBar *bar = contextMenu(2);
    if (!bar || !d->host)
        return;
    if (!d->miniBar) {
        d->miniBar = new BarWidget(*this, bar, d->host,
                                   Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        d->miniBar->setStyleSheet(d->styleSheet);
    }
    for (QWidget *w : d->miniBar->controlWidgets())
        if (Control *c = controlOf(w))
            Q_EMIT updateRequested(c);
    d->miniBar->adjustSize();
    QPoint pos = globalPos + QPoint(8, 8);
    if (above)
        pos = globalPos - QPoint(0, d->miniBar->height());
    d->miniBar->move(pos);
    d->miniBar->show();
    d->miniBar->raise();
}

void CommandBars::hidePopups()
{
    if (d->menu)
        d->menu->close();
    if (d->miniBar)
        d->miniBar->hide();
}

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
    if (d->ribbonWidget)
        d->ribbonWidget->setStyleSheet(d->styleSheet);
    if (d->statusBar)
        d->statusBar->setStyleSheet(d->styleSheet);
    if (d->miniBar)
        d->miniBar->setStyleSheet(d->styleSheet);
    return true;
}

QString CommandBars::styleSheet() const
{
    return d->styleSheet;
}

void CommandBars::recalcLayout()
{
    if (!d->host)
        return;
    if (d->ribbon && !d->ribbonWidget) {
        d->ribbonWidget = new RibbonWidget(*this, d->ribbon, d->host);
        d->ribbonWidget->show();
    }
    if (d->ribbonWidget)
        d->ribbonWidget->setStyleSheet(d->styleSheet);
    if (d->statusBar)
        d->statusBar->setStyleSheet(d->styleSheet);
    layoutBars();
    refresh();
}

void CommandBars::layoutBars()
{
    if (!d->host)
        return;
    const QRect area = d->host->rect();
    int top = 0;
    int bottom = 0;
    if (d->ribbonWidget) {
        top = d->ribbonWidget->sizeHint().height();
        d->ribbonWidget->setGeometry(0, 0, area.width(), top);
        d->ribbonWidget->raise();
    }
    if (d->statusBar && !d->statusBar->isHidden()) {
        bottom = d->statusBar->sizeHint().height();
        d->statusBar->setGeometry(0, area.height() - bottom, area.width(), bottom);
        d->statusBar->raise();
    }
    // The host's own layout keeps its client below the ribbon and above the
    // status bar.
    if (QLayout *layout = d->host->layout()) {
        const QMargins m(0, top, 0, bottom);
        if (layout->contentsMargins() != m)
            layout->setContentsMargins(m);
    }
    const QRect client = clientRect();
    if (client != d->lastClient) {
        d->lastClient = client;
        Q_EMIT resized();
    }
}

QRect CommandBars::clientRect() const
{
    if (!d->host)
        return {};
    QRect r = d->host->rect();
    if (d->ribbonWidget)
        r.setTop(d->ribbonWidget->geometry().bottom() + 1);
    if (d->statusBar && !d->statusBar->isHidden())
        r.setBottom(d->statusBar->geometry().top() - 1);
    return r;
}

void CommandBars::refresh()
{
    if (d->ribbonWidget) {
        // Once a control: a group is drawn in several forms.
        QSet<Control *> vistos;
        for (QWidget *w : d->ribbonWidget->controlWidgets())
            if (Control *c = controlOf(w); c && !w->isHidden() && !vistos.contains(c)) {
                vistos.insert(c);
                Q_EMIT updateRequested(c);
            }
    }
    if (d->miniBar && d->miniBar->isVisible())
        for (QWidget *w : d->miniBar->controlWidgets())
            if (Control *c = controlOf(w))
                Q_EMIT updateRequested(c);
}

void CommandBars::execute(Control *control)
{
    if (!control)
        return;
    hideKeyboardTips();
    QPointer<CommandBars> self(this);
    Q_EMIT executed(control);
    // The handler may have closed the window.
    if (self)
        refresh();
}

QWidget *CommandBars::ribbonWidget() const
{
    return d->ribbonWidget;
}

QWidget *CommandBars::contextMenuWidget() const
{
    return d->menu;
}

QWidget *CommandBars::miniBarWidget() const
{
    return d->miniBar;
}

void CommandBars::showKeyboardTips()
{
    hideKeyboardTips();
    if (!d->ribbonWidget)
        return;
    for (QWidget *w : d->ribbonWidget->controlWidgets()) {
        Control *c = controlOf(w);
        // Only the form of its group that shows (the ribbon keeps narrower ones).
        if (!c || !w->isVisibleTo(d->ribbonWidget))
            continue;
        const QString tip = tipOf(c);
        if (tip.isEmpty())
            continue;
        auto *l = new QLabel(tip, d->ribbonWidget);
        l->setObjectName(QStringLiteral("ribbonKeyTip"));
        l->setProperty("ribbonId", c->id());
        l->adjustSize();
        const QPoint p = w->mapTo(d->ribbonWidget,
                                  QPoint(w->width() / 2 - l->width() / 2, w->height() - l->height() / 2));
        l->move(p);
        l->show();
        l->raise();
        d->tips.append(l);
    }
    d->tipsShown = true;
    d->typed.clear();
}

void CommandBars::hideKeyboardTips()
{
    qDeleteAll(d->tips);
    d->tips.clear();
    d->tipsShown = false;
    d->typed.clear();
}

bool CommandBars::keyboardTipsShown() const
{
    return d->tipsShown;
}

bool CommandBars::typeKeyboardTip(const QString &letters)
{
    if (!d->tipsShown || !d->ribbonWidget)
        return false;
    d->typed += letters.toUpper();
    bool prefix = false;
    for (QWidget *w : d->ribbonWidget->controlWidgets()) {
        Control *c = controlOf(w);
        // Only the form of its group that shows (the ribbon keeps narrower ones).
        if (!c || !w->isVisibleTo(d->ribbonWidget))
            continue;
        const QString tip = tipOf(c);
        if (tip == d->typed) {
            hideKeyboardTips();
            if (auto *combo = qobject_cast<ControlCombo *>(w))
                combo->setFocus();
            else if (c->enabled())
                execute(c);
            return true;
        }
        if (tip.startsWith(d->typed))
            prefix = true;
    }
    // A group narrowed to its drop-down button keeps its controls' tips: when
    // no shown tip fits, the one control of the bar that has it runs.
    if (!prefix) {
        QList<Control *> ocultos;
        for (QWidget *w : d->ribbonWidget->controlWidgets()) {
            Control *c = controlOf(w);
            if (!c || qobject_cast<ControlCombo *>(w) || ocultos.contains(c))
                continue;
            const QString tip = tipOf(c);
            if (tip == d->typed)
                ocultos.append(c);
            else if (tip.startsWith(d->typed))
                prefix = true;
        }
        if (ocultos.size() == 1) {
            hideKeyboardTips();
            if (ocultos.first()->enabled())
                execute(ocultos.first());
            return true;
        }
    }
    if (!prefix)
        hideKeyboardTips();
    return prefix;
}

bool CommandBars::eventFilter(QObject *watched, QEvent *event)
{
    const auto relayout = [this] {
        QTimer::singleShot(0, this, [self = QPointer<CommandBars>(this)] {
            if (self)
                self->layoutBars();
        });
    };
    if (watched == d->host && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        relayout();
    if (d->statusBar && watched == d->statusBar
        && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        relayout();

    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && d->keyboardTips
        && d->ribbonWidget) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *w = qobject_cast<QWidget *>(watched);
        const bool ours = w && d->host && (w == d->host || d->host->isAncestorOf(w));
        if (ours && !key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress) {
                if (key->key() == Qt::Key_Alt) {
                    d->altAlone = true;
                } else {
                    d->altAlone = false;
                    if (d->tipsShown) {
                        if (!key->text().isEmpty() && key->text().at(0).isLetterOrNumber())
                            typeKeyboardTip(key->text());
                        else
                            hideKeyboardTips();
                        return true;
                    }
                }
            } else if (key->key() == Qt::Key_Alt && d->altAlone) {
                d->altAlone = false;
                if (d->tipsShown)
                    hideKeyboardTips();
                else
                    showKeyboardTips();
                return true;
            }
        }
    }

    // A click elsewhere puts the mini bar away.
    if (event->type() == QEvent::MouseButtonPress && d->miniBar && d->miniBar->isVisible()) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == d->host)
            d->miniBar->hide();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ribbon
