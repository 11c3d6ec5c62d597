#pragma once

#include "report/ribbon/commandbar.h"
#include "report/ribbon/control.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

class QWidget;

namespace ribbon {

class GalleryItems;
class IconStore;
class RibbonBar;
class StatusBar;

// The look of the tooltips.
struct TooltipStyle
{
    bool showTitle = true;
    bool showDescription = true;
    bool showIcon = false;
    int margin = 2;
    int maxWidth = 180;
};

// The ribbon kit of one window: the ribbon bar at the top, the status bar at
// the bottom, the icon store, the keyboard bindings, the context menus and
// the mini bar. It holds no logic of its own: it raises execute when a
// control is run and update when a control is about to be shown, passing the
// control, and the window's handlers answer them.
class CommandBars : public QObject
{
    Q_OBJECT

public:
    // The host gets the ribbon above and the status bar below its client area.
    explicit CommandBars(QWidget *host);
    ~CommandBars() override;

    QWidget *host() const;

    // The ribbon bar, docked at the top over the whole width; one per kit.
    RibbonBar *addRibbonBar(const QString &name);
    RibbonBar *ribbonBar() const;

    IconStore &icons();
    // The item collection under the identifier, created on first use.
    GalleryItems *galleryItems(int id);

    // A free control (not yet in a bar or group).
    Control *createControl(ControlKind kind, int id, const QString &caption = QString());
    // A new popup bar (a colour popup's, a combo box's drop-down).
    CommandBar *addPopupBar(const QString &name, BarKind kind);

    // Ctrl+key and the like: runs the ribbon's control of that identifier,
    // else raises execute with a control of that identifier and an empty
    // caption.
    void addKeyBinding(int modifiers, int key, int commandId);
    QList<int> keyBindings(int commandId) const;

    // The status bar, created on first use (hidden until shown).
    StatusBar *statusBar();
    bool hasStatusBar() const;

    // Entry 1 is the context menu, entry 2 the mini bar (1-based, as used).
    CommandBar *addContextMenu(int id, const QString &title);
    CommandBar *addMiniBar(const QString &name);
    int contextMenuCount() const;
    CommandBar *contextMenu(int index) const;
    // Shows a context menu at a global position, with the mini bar above it.
    void showContextMenu(int index, const QPoint &globalPos, bool withMiniBar);
    void showMiniBar(const QPoint &globalPos);
    void hidePopups();

    // Keyboard tips shown while Alt is held; typing a tip runs its control.
    bool keyboardTips() const;
    void setKeyboardTips(bool on);
    TooltipStyle tooltipStyle() const;
    void setTooltipStyle(const TooltipStyle &style);
    // A Qt style sheet for the ribbon, the status bar and the popups; false
    // when it cannot be read (the kit keeps its own look).
    bool loadStyleFile(const QString &path);
    QString styleSheet() const;

    // Lays the bars out again (after building or a change of style).
    void recalcLayout();
    // What the ribbon and the status bar leave free, in host coordinates.
    QRect clientRect() const;

    // Raises update for every visible control.
    void refresh();
    // Raises execute for the control (a click, a tip, a gallery choice).
    void execute(Control *control);

    // Keyboard tips (Alt shows and hides them while they are on).
    void showKeyboardTips();
    void hideKeyboardTips();
    bool keyboardTipsShown() const;
    // Types letters of a tip; a whole tip runs its control (a box takes the
    // focus). False when no tip begins with what was typed (the tips go).
    bool typeKeyboardTip(const QString &letters);

    // The widgets, for tests and the window's layout.
    QWidget *ribbonWidget() const;
    QWidget *contextMenuWidget() const;
    QWidget *miniBarWidget() const;

Q_SIGNALS:
    void executed(ribbon::Control *control);
    void updateRequested(ribbon::Control *control);
    // The client rectangle changed.
    void resized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutBars();
    void showMiniBar(const QPoint &globalPos, bool above);
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace ribbon
