/*
 * Ties a ribbon, context menus, a mini bar and a status bar to one host widget, and turns menu
 * entries, shortcuts and key tips into the executed signal. updateRequested asks the application
 * for a control's current state before it is shown and after a command has run. recalcLayout
 * builds the ribbon's widget, so it has to follow addRibbonBar; later size changes reach
 * layoutBars through eventFilter. The key tips share one state in Private (the tips with their
 * actions, their labels and the letters typed so far), which mostrar fills and hideKeyboardTips
 * empties.
 */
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
#include <QToolButton>
#include <QWidget>
#include <QWidgetAction>

#include <functional>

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
    // Lets eventFilter react to Alt and to typed letters; tipsShown tells whether tips are on
    // screen now.
    bool keyboardTips = false;
    TooltipStyle tooltipStyle;
    QString styleSheet;
    QPointer<RibbonWidget> ribbonWidget;
    QPointer<QMenu> menu;
    QPointer<BarWidget> miniBar;
    // The labels are children of the ribbon's widget or of a menu and may be deleted with it,
    // hence the guarded pointers.
    QList<QPointer<QLabel>> tips;
    // Upper-case letters typed since the tips appeared, compared with the start of each tip.
    QString typed;
    bool tipsShown = false;
    // True from a press of Alt until another key is pressed, so that releasing Alt after Alt and a
    // letter does not toggle the tips.
    bool altAlone = false;
    // The client rectangle last announced with resized.
    QRect lastClient;

    // A key tip: its letters, the widget it stands on (a part of it: zona)
    // and what typing it does.
    struct Punta
    {
        QString tip;
        QPointer<QWidget> donde;
        // In the coordinates of donde: the whole widget on the ribbon, one entry's rectangle in a
        // menu.
        QRect zona;
        // Called after the tips have been hidden, so it may show new ones.
        std::function<void()> accion;
    };
    CommandBars *kit = nullptr;
    QList<Punta> puntas;
    // The menu whose entries show the tips (a folded group's, a popup's).
    QPointer<QMenu> menuPuntas;

    QList<Punta> puntasDeLaCinta();
    QList<Punta> puntasDelMenu(QMenu *menu);
    void mostrar(const QList<Punta> &nuevas, QWidget *capa);
    void activar(QWidget *w, Control *c);
    void abrirMenu(QMenu *menu, QWidget *boton);
    // The tips on the entries of a menu that shows.
    void conPuntas(QMenu *menu);
};

namespace {

// The access letter of a caption ("&Principal": P), upper case; empty without one.
QString letraDeAcceso(const QString &caption)
{
    const int amp = int(caption.indexOf(QLatin1Char('&')));
    if (amp >= 0 && amp + 1 < caption.size())
        return caption.mid(amp + 1, 1).toUpper();
    return {};
}

// The keyboard tip of a control: its own, else the access letter of its caption.
QString tipOf(const Control *c)
{
    if (!c->keyboardTip().isEmpty())
        return c->keyboardTip().toUpper();
    return letraDeAcceso(c->caption());
}

// Null for a widget that is neither a button nor a combo of the kit; callers skip those.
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
    d->kit = this;
    // The host's own events pass eventFilter twice, through the application's filter and through
    // this one, so its handling must bear repeating. A second relayout does no harm, since
    // layoutBars emits resized just when the client has changed.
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

// There is one ribbon a kit: a second call returns the first one and ignores the new name.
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
    // A reference into the hash: an unknown identifier gets a null entry, and the assignment below
    // stores the new gallery in it.
    GalleryItems *&items = d->galleries[id];
    if (!items)
        items = new GalleryItems(id, this);
    return items;
}

// The control stands in no bar until CommandBar::addControl lists it and becomes its parent.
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
    // Recorded even without a host, so keyBindings can still report it; the shortcut itself needs
    // a host to live on.
    d->bindings.append({ modifiers, key, commandId });
    if (!d->host)
        return;
    // Give a combination one binding only: with two enabled shortcuts on the same keys Qt emits
    // activatedAmbiguously instead of activated, and neither command runs.
    auto *atajo = new QShortcut(QKeySequence(modifiers | key), d->host);
    atajo->setContext(Qt::WindowShortcut);
    connect(atajo, &QShortcut::activated, this, [this, commandId] {
        // The ribbon's control of the identifier runs as its button would;
        // without one, a control of the identifier and no caption, made for the call.
        if (Control *propio = d->ribbon ? d->ribbon->findControl(commandId) : nullptr) {
            execute(propio);
            return;
        }
        // This control lives on the stack for the length of the signal, so a receiver must not
        // keep the pointer or take it through a queued connection. The guarded pointer covers a
        // handler that deletes the kit.
        Control control(ControlKind::Button, commandId, QString());
        QPointer<CommandBars> self(this);
        Q_EMIT executed(&control);
        if (self)
            refresh();
    });
}

// The combinations are in the form QKeySequence takes, in the order they were bound; the list is
// empty for a command without keys.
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
        // Made on first use and hidden, so it takes no room until the caller shows it. The filter
        // then sees the show or hide and lays the bars out again.
        d->statusBar = new StatusBar(d->host);
        d->statusBar->hide();
        d->statusBar->installEventFilter(this);
    }
    return d->statusBar;
}

// Asks without creating the bar, unlike statusBar.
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
    // The mini bar goes into the same list as the context menus and counts in their numbering.
    // showMiniBar takes entry 2, so the mini bar has to be the second one added.
    d->contextMenus.append(bar);
    return bar;
}

int CommandBars::contextMenuCount() const
{
    return int(d->contextMenus.size());
}

CommandBar *CommandBars::contextMenu(int index) const
{
    // Indexes run from 1 to contextMenuCount; others give null.
    return index >= 1 && index <= d->contextMenus.size() ? d->contextMenus.at(index - 1) : nullptr;
}

void CommandBars::showContextMenu(int index, const QPoint &globalPos, bool withMiniBar)
{
    CommandBar *bar = contextMenu(index);
    if (!bar)
        return;
    // Has to come before the mini bar is shown, since it hides that too.
    hidePopups();
    if (withMiniBar)
        showMiniBar(globalPos - QPoint(0, 8), true);
    auto *menu = new QMenu(d->host);
    menu->setObjectName(QStringLiteral("ribbonContextMenu"));
    // Closing the menu deletes it, and the guarded pointer d->menu turns null by itself.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTitle(bar->name());
    menu->setStyleSheet(d->styleSheet);
    for (Control *c : bar->controls()) {
        // The handler may change the control here, so the signal comes before the icon, caption
        // and enabled state are read.
        Q_EMIT updateRequested(c);
        QAction *a = menu->addAction(iconFor(*this, c, QSize(16, 16)), c->caption());
        a->setEnabled(c->enabled());
        a->setProperty("ribbonId", c->id());
        connect(a, &QAction::triggered, this, [this, c] { execute(c); });
    }
    d->menu = menu;
    // popup returns at once; the chosen entry arrives later through triggered.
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
    // Made once and then reused, hidden between uses.
    if (!d->miniBar) {
        // A window of its own that does not take the focus, so typing stays where it was.
        d->miniBar = new BarWidget(*this, bar, d->host,
                                   Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        d->miniBar->setStyleSheet(d->styleSheet);
    }
    for (QWidget *w : d->miniBar->controlWidgets())
        if (Control *c = controlOf(w))
            Q_EMIT updateRequested(c);
    // The update requests may have changed the contents, and height() below needs the resulting
    // size.
    d->miniBar->adjustSize();
    // Alone, the bar stands 8 pixels right of and below the point. Above a context menu its lower
    // edge meets the point: for a click at (100, 200) the caller passes (100, 192), and a bar 30
    // high goes to (100, 162), clear of the menu.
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

// A file that cannot be opened returns false and leaves the earlier sheet in force. Menus and bars
// created later take the stored sheet when they are made or at the next recalcLayout.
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
    // The widget is built on the first call after addRibbonBar; later calls reuse it and renew the
    // style, the layout and the control states.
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

// Places the ribbon at the top and the status bar at the bottom and leaves the rest to the client.
// In a host of 1000 by 700 with a ribbon 120 high and a status bar 24 high, the status bar starts
// at 676, the margins are 120 and 24, and the client is 1000 by 556.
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
    // isHidden tests the bar's own state, so a bar meant to show counts even while the host is not
    // yet visible.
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
        // Stored before the signal, so a handler that causes another layout does not get the same
        // change announced again.
        d->lastClient = client;
        Q_EMIT resized();
    }
}

QRect CommandBars::clientRect() const
{
    if (!d->host)
        return {};
    QRect r = d->host->rect();
    // QRect's bottom is its last row inside: a ribbon 120 high ends at row 119 and the client
    // starts at 120. The bars' geometry is read as layoutBars last set it, so after a resize it is
    // current once that has run.
    if (d->ribbonWidget)
        r.setTop(d->ribbonWidget->geometry().bottom() + 1);
    if (d->statusBar && !d->statusBar->isHidden())
        r.setBottom(d->statusBar->geometry().top() - 1);
    return r;
}

// Requests the state of the controls on the ribbon and, while it is visible, on the mini bar; a
// context menu asks for its own when it opens.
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

// The signal runs its direct receivers before returning, so the refresh after it shows the state
// the command left. A null control is ignored.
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

// The caller makes sure that the ribbon's widget exists. Tabs, controls and folded groups are
// added in that order, and with equal tips the first one added wins.
QList<CommandBars::Private::Punta> CommandBars::Private::puntasDeLaCinta()
{
    QList<Punta> out;
    RibbonWidget *cinta = ribbonWidget;
    // The tabs: typing one shows its groups' tips.
    for (QLabel *l : cinta->findChildren<QLabel *>(QStringLiteral("ribbonTab"))) {
        // A missing or outdated index gives a null tab, which then gets no tip.
        const RibbonTab *tab = ribbon ? ribbon->tabs().value(l->property("ribbonTabIndex").toInt()) : nullptr;
        const QString tip = tab ? letraDeAcceso(tab->caption()) : QString();
        if (!tip.isEmpty() && l->isVisibleTo(cinta))
            out.append({ tip, l, l->rect(), [k = QPointer<CommandBars>(kit)] {
                            if (k)
                                k->showKeyboardTips();
                        } });
    }
    for (QWidget *w : cinta->controlWidgets()) {
        // The actions hold their widgets by guarded pointer, since the ribbon may drop one while
        // the tips show.
        Control *c = controlOf(w);
        // Only the form of its group that shows (the ribbon keeps narrower ones).
        if (!c || !w->isVisibleTo(cinta))
            continue;
        const QString tip = tipOf(c);
        if (!tip.isEmpty())
            out.append({ tip, w, w->rect(), [this, p = QPointer<QWidget>(w), c] {
                            if (p)
                                activar(p, c);
                        } });
    }
    // A group folded into its button: Z and the group's access letter open
    // its menu, whose entries show their controls' tips.
    for (QToolButton *b : cinta->findChildren<QToolButton *>(QStringLiteral("ribbonGroupButton"))) {
        // The caption "&Fuente", for example, gives ZF: Z alone just narrows the choice and F then
        // opens the group.
        const QString letra = letraDeAcceso(b->property("ribbonGroupCaption").toString());
        if (!letra.isEmpty() && b->menu() && b->isVisibleTo(cinta))
            out.append({ QStringLiteral("Z") + letra, b, b->rect(), [this, p = QPointer<QToolButton>(b)] {
                            if (p)
                                abrirMenu(p->menu(), p);
                        } });
    }
    return out;
}

QList<CommandBars::Private::Punta> CommandBars::Private::puntasDelMenu(QMenu *menu)
{
    QList<Punta> out;
    for (QAction *a : menu->actions()) {
        // Entries get their place from the menu's layout, so conPuntas calls this after the menu
        // has been popped up.
        const QRect zona = menu->actionGeometry(a);
        if (a->isSeparator() || !a->isVisible() || zona.isEmpty())
            continue;
        // Of the entries that hold a widget, just combos get a tip, and it moves the focus into
        // the combo instead of triggering the action.
        if (auto *caja = qobject_cast<QWidgetAction *>(a)) {
            auto *combo = qobject_cast<ControlCombo *>(caja->defaultWidget());
            const QString tip = combo ? tipOf(combo->control()) : QString();
            if (!tip.isEmpty())
                out.append({ tip, menu, zona, [p = QPointer<ControlCombo>(combo)] {
                                if (p)
                                    p->setFocus(Qt::ShortcutFocusReason);
                            } });
            continue;
        }
        // An entry of a control without a tip of its own (a popup's
        // "Cerrar", "Auto"): its access letter, else its first letter.
        const Control *c = controlDeAccion(a);
        QString tip = c ? tipOf(c) : QString();
        if (tip.isEmpty())
            tip = letraDeAcceso(a->text());
        if (tip.isEmpty() && !a->text().isEmpty())
            tip = a->text().left(1).toUpper();
        if (tip.isEmpty())
            continue;
        out.append({ tip, menu, zona, [this, m = QPointer<QMenu>(menu), e = QPointer<QAction>(a)] {
                        // The menu or the entry may be gone by the time the letter is typed; a
                        // disabled entry does nothing.
                        if (!m || !e || !e->isEnabled())
                            return;
                        if (QMenu *sub = e->menu()) {
                            // A submenu opens as the arrow key opens it, with its own tips.
                            m->setActiveAction(e);
                            // This key passes through eventFilter as well. typeKeyboardTip has
                            // already hidden the tips, so the filter does not swallow it and the
                            // menu receives it.
                            QKeyEvent derecha(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
                            QCoreApplication::sendEvent(m, &derecha);
                            if (sub->isVisible())
                                conPuntas(sub);
                            return;
                        }
                        // Typing takes the place of the click that would have closed the menu, so
                        // the menu is hidden here before the entry runs.
                        m->hide();
                        e->trigger();
                    } });
    }
    return out;
}

// Replaces the current tips and puts a label for each into capa, which becomes the labels' parent.
// Callers run hideKeyboardTips first; otherwise the old labels would stay beside the new ones.
void CommandBars::Private::mostrar(const QList<Punta> &nuevas, QWidget *capa)
{
    puntas = nuevas;
    for (const Punta &p : std::as_const(puntas)) {
        if (!p.donde)
            continue;
        auto *l = new QLabel(p.tip, capa);
        l->setObjectName(QStringLiteral("ribbonKeyTip"));
        if (Control *c = controlOf(p.donde))
            l->setProperty("ribbonId", c->id());
        // The position below is worked out from the label's final size.
        l->adjustSize();
        // On a ribbon control, centred on its lower edge; on a menu entry,
        // at its right end, clear of its text.
        const QPoint centro = qobject_cast<QMenu *>(capa)
            ? QPoint(p.zona.right() - l->width() - 4, p.zona.center().y() - l->height() / 2)
            : QPoint(p.zona.center().x() - l->width() / 2, p.zona.bottom() - l->height() / 2);
        // On a ribbon button of 40 by 20 a label of 12 by 14 lands at (13, 12), half of it over
        // the lower edge. mapTo then turns that into the layer's coordinates and needs the layer
        // to be an ancestor of the widget; a menu entry's rectangle is in them already.
        const QPoint en = p.donde == capa ? centro : p.donde->mapTo(capa, centro);
        // Inside the layer, whatever the widget's place.
        l->move(qBound(0, en.x(), qMax(0, capa->width() - l->width())),
                qBound(0, en.y(), qMax(0, capa->height() - l->height())));
        l->show();
        l->raise();
        tips.append(l);
    }
    // Set even when no tip was found, so the next letter or other key still ends the mode through
    // the filter.
    tipsShown = true;
    typed.clear();
}

// Does what typing a control's tip means for its kind: a combo takes the focus, a button that is
// all menu opens it, and the rest execute when enabled. A split button counts among the rest, so
// its tip runs the command and does not open the menu.
void CommandBars::Private::activar(QWidget *w, Control *c)
{
    if (auto *combo = qobject_cast<ControlCombo *>(w)) {
        combo->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // A popup's button opens its menu as a click does.
    auto *boton = qobject_cast<QToolButton *>(w);
    if (boton && boton->menu() && boton->popupMode() == QToolButton::InstantPopup) {
        abrirMenu(boton->menu(), boton);
        return;
    }
    if (c->enabled())
        kit->execute(c);
}

void CommandBars::Private::abrirMenu(QMenu *menu, QWidget *boton)
{
    // The ribbon's tips go before the menu gets its own.
    kit->hideKeyboardTips();
    if (!menu || !boton)
        return;
    // Not exec(): the keys keep coming through the kit's filter.
    menu->popup(boton->mapToGlobal(QPoint(0, boton->height())));
    // After popup, because the tips are placed by the geometry of the entries.
    conPuntas(menu);
}

void CommandBars::Private::conPuntas(QMenu *menu)
{
    kit->hideKeyboardTips();
    // The same menu may open many times; the property marks it as connected, so the handler is not
    // added again on each opening.
    if (!menu->property("ribbonKeyTips").toBool()) {
        menu->setProperty("ribbonKeyTips", true);
        QObject::connect(menu, &QMenu::aboutToHide, kit, [this, m = QPointer<QMenu>(menu)] {
            // When a submenu has taken the tips over, the hiding of its parent menu must leave
            // them alone.
            if (menuPuntas && menuPuntas == m)
                kit->hideKeyboardTips();
        });
    }
    // Set after hideKeyboardTips, which clears it. While it is set, eventFilter accepts keys from
    // this menu and typeKeyboardTip does not search the ribbon.
    menuPuntas = menu;
    mostrar(puntasDelMenu(menu), menu);
}

// Starts afresh from the ribbon as it looks now; without a ribbon widget it just hides what was
// shown.
void CommandBars::showKeyboardTips()
{
    hideKeyboardTips();
    if (!d->ribbonWidget)
        return;
    d->mostrar(d->puntasDeLaCinta(), d->ribbonWidget);
}

// Ends the mode and resets its whole state. It empties puntas, so nobody may use a reference into
// that list after this call.
void CommandBars::hideKeyboardTips()
{
    // Later: a tip may go while its menu hides.
    for (const QPointer<QLabel> &l : std::as_const(d->tips)) {
        if (l) {
            // The name goes at once, so a search for ribbonKeyTip does not find a label that still
            // waits for deletion.
            l->setObjectName(QString());
            l->hide();
            l->deleteLater();
        }
    }
    d->tips.clear();
    d->puntas.clear();
    d->menuPuntas = nullptr;
    d->tipsShown = false;
    d->typed.clear();
}

bool CommandBars::keyboardTipsShown() const
{
    return d->tipsShown;
}

// Adds the letters to those typed before and returns true when they ran a tip or still begin one.
// With the tips P, ZF and ZG, typing Z returns true and keeps the tips up, F then runs ZF, and an
// X that fits nothing hides them and returns false. An exact match runs at once, so a tip must not
// be the beginning of another.
bool CommandBars::typeKeyboardTip(const QString &letters)
{
    if (!d->tipsShown || !d->ribbonWidget)
        return false;
    d->typed += letters.toUpper();
    bool prefix = false;
    for (const Private::Punta &p : std::as_const(d->puntas)) {
        if (p.tip == d->typed) {
            // Copied, because hideKeyboardTips destroys the list that p refers to. Hiding comes
            // first, since the action may show tips of its own that must stay.
            const std::function<void()> accion = p.accion;
            hideKeyboardTips();
            if (accion)
                accion();
            return true;
        }
        if (p.tip.startsWith(d->typed))
            prefix = true;
    }
    // A group narrowed to its drop-down button keeps its controls' tips: when
    // no shown tip fits, the one control of the bar that has it runs.
    if (!prefix && !d->menuPuntas) {
        QList<Control *> ocultos;
        for (QWidget *w : d->ribbonWidget->controlWidgets()) {
            Control *c = controlOf(w);
            // Combos are left out, as their tip would need a visible widget to focus. A control
            // drawn in several forms counts once.
            if (!c || qobject_cast<ControlCombo *>(w) || ocultos.contains(c))
                continue;
            const QString tip = tipOf(c);
            if (tip == d->typed)
                ocultos.append(c);
            else if (tip.startsWith(d->typed))
                prefix = true;
        }
        // Two different controls with the same tip are ambiguous and neither runs. A single
        // disabled one uses up the letters without running.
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
        // Put off until the event has been handled, so the bars are laid out with the host's new
        // size and the status bar's new state.
        QTimer::singleShot(0, this, [self = QPointer<CommandBars>(this)] {
            if (self)
                self->layoutBars();
        });
    };
    if (watched == d->host && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        relayout();
    // These events tell that the status bar itself was shown or hidden, even while the host is not
    // visible.
    if (d->statusBar && watched == d->statusBar
        && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        relayout();

    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && d->keyboardTips
        && d->ribbonWidget) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *w = qobject_cast<QWidget *>(watched);
        // The open menu of the tips is a window of its own.
        const bool enMenu = w && d->menuPuntas && (w == d->menuPuntas || d->menuPuntas->isAncestorOf(w));
        // Keys meant for other windows, such as dialogs, and objects that are not widgets are left
        // alone.
        const bool ours = enMenu || (w && d->host && (w == d->host || d->host->isAncestorOf(w)));
        // A held Alt repeats its press and release; counting those would toggle the tips over and
        // over.
        if (ours && !key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress) {
                if (key->key() == Qt::Key_Alt) {
                    // Alt inside the menu of the tips does not arm the toggle.
                    d->altAlone = !enMenu;
                } else {
                    d->altAlone = false;
                    if (d->tipsShown) {
                        // Letters and digits are swallowed while tips show, fitting or not, so
                        // they never end up in the text being edited.
                        if (!key->text().isEmpty() && key->text().at(0).isLetterOrNumber()) {
                            typeKeyboardTip(key->text());
                            return true;
                        }
                        // Another key ends the mode; outside a menu it is swallowed too.
                        hideKeyboardTips();
                        // In a menu the key goes on: Esc closes it, the arrows move in it.
                        return !enMenu;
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
        // The mini bar is a window of its own, so clicks inside it do not count. The press is not
        // consumed and still reaches the widget under it.
        if (w && w->window() == d->host)
            d->miniBar->hide();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ribbon
