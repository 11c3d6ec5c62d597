/*
 * Holds the state of one ribbon command and announces changes to it. The getters read a
 * heap-allocated Private; the setters store the new value first and emit changed afterwards, so a
 * connected slot that reads the control back sees the new state. Simple values go through assign,
 * which stays quiet when nothing differs, while the popup bar, the items and the resize flags
 * notify on every call. Values are stored as given, without range checks, and drawing or running
 * the command is left to others.
 */
#include "report/ribbon/control.h"

#include "report/ribbon/commandbar.h"
#include "report/ribbon/gallery.h"

#include <QPointer>

namespace ribbon {

struct Control::Private
{
    // Written only by the constructor; there is no setter, so code may branch on it for the
    // control's whole life.
    ControlKind kind = ControlKind::Button;
    int id = 0;
    QString caption;
    bool enabled = true;
    bool checked = false;
    bool visible = true;
    QString text;
    qint32 color = -1;
    QString tooltipText;
    QString description;
    QString keyboardTip;
    bool beginGroup = false;
    DisplayStyle displayStyle = DisplayStyle::Automatic;
    int width = 0;
    int height = 0;
    QSize iconSize;
    int iconId = 0;
    // Tells a chosen icon identifier from none, because 0 can also be chosen.
    bool iconIdSet = false;
    // Guarded pointer: it turns null when the bar is destroyed elsewhere, and it does not keep the
    // bar alive.
    QPointer<CommandBar> popupBar;
    bool editable = false;
    bool autoComplete = false;
    QPointer<GalleryItems> items;
    bool resizeWidth = false;
    bool resizeHeight = false;
};

Control::Control(ControlKind kind, int id, const QString &caption, QObject *parent)
    : QObject(parent)
    , d(new Private)
{
    d->kind = kind;
    d->id = id;
    d->caption = caption;
}

Control::~Control()
{
    // Frees the private state only. Child objects go later, in the QObject destructor, so they
    // must not call this control's getters while being destroyed.
    delete d;
}

ControlKind Control::kind() const
{
    return d->kind;
}
int Control::id() const
{
    return d->id;
}
QString Control::caption() const
{
    return d->caption;
}
bool Control::enabled() const
{
    return d->enabled;
}
bool Control::checked() const
{
    return d->checked;
}
bool Control::visible() const
{
    return d->visible;
}
QString Control::text() const
{
    return d->text;
}
qint32 Control::color() const
{
    return d->color;
}
QString Control::tooltipText() const
{
    return d->tooltipText;
}
QString Control::description() const
{
    return d->description;
}
QString Control::keyboardTip() const
{
    return d->keyboardTip;
}
bool Control::beginGroup() const
{
    return d->beginGroup;
}
DisplayStyle Control::displayStyle() const
{
    return d->displayStyle;
}
int Control::width() const
{
    return d->width;
}
int Control::height() const
{
    return d->height;
}
QSize Control::iconSize() const
{
    return d->iconSize;
}
int Control::iconId() const
{
    // With id 12 and no setIconId call this gives 12 and follows a later setId; after setIconId(0)
    // it gives 0.
    return d->iconIdSet ? d->iconId : d->id;
}
CommandBar *Control::popupBar() const
{
    return d->popupBar;
}
bool Control::editable() const
{
    return d->editable;
}
bool Control::autoComplete() const
{
    return d->autoComplete;
}
GalleryItems *Control::items() const
{
    return d->items;
}
bool Control::resizeWidth() const
{
    return d->resizeWidth;
}
bool Control::resizeHeight() const
{
    return d->resizeHeight;
}

// Each setter notifies only on a real change, so that an update pass that
// sets the same state again does not repaint.
template<typename T> static bool assign(T &member, const T &value)
{
    // Equality is the type's own: a null and an empty QString compare equal, so setting an empty
    // caption on a control without one emits nothing.
    if (member == value)
        return false;
    member = value;
    return true;
}

void Control::setId(int id)
{
    if (assign(d->id, id))
        Q_EMIT changed();
}
void Control::setCaption(const QString &caption)
{
    if (assign(d->caption, caption))
        Q_EMIT changed();
}
void Control::setEnabled(bool enabled)
{
    if (assign(d->enabled, enabled))
        Q_EMIT changed();
}
void Control::setChecked(bool checked)
{
    if (assign(d->checked, checked))
        Q_EMIT changed();
}
void Control::setVisible(bool visible)
{
    if (assign(d->visible, visible))
        Q_EMIT changed();
}
void Control::setText(const QString &text)
{
    if (assign(d->text, text))
        Q_EMIT changed();
}
void Control::setColor(qint32 color)
{
    if (assign(d->color, color))
        Q_EMIT changed();
}
void Control::setTooltipText(const QString &text)
{
    if (assign(d->tooltipText, text))
        Q_EMIT changed();
}
void Control::setDescription(const QString &text)
{
    if (assign(d->description, text))
        Q_EMIT changed();
}
void Control::setKeyboardTip(const QString &tip)
{
    if (assign(d->keyboardTip, tip))
        Q_EMIT changed();
}
void Control::setBeginGroup(bool begin)
{
    if (assign(d->beginGroup, begin))
        Q_EMIT changed();
}
void Control::setDisplayStyle(DisplayStyle style)
{
    if (assign(d->displayStyle, style))
        Q_EMIT changed();
}
void Control::setWidth(int width)
{
    if (assign(d->width, width))
        Q_EMIT changed();
}
void Control::setHeight(int height)
{
    if (assign(d->height, height))
        Q_EMIT changed();
}
void Control::setIconSize(const QSize &size)
{
    if (assign(d->iconSize, size))
        Q_EMIT changed();
}
void Control::setIconId(int id)
{
    d->iconIdSet = true;
    if (assign(d->iconId, id))
        Q_EMIT changed();
}
void Control::setPopupBar(CommandBar *bar)
{
    d->popupBar = bar;
    // Emitted even for the same bar, so a slot on changed that calls this again would recurse.
    Q_EMIT changed();
}
void Control::setEditable(bool editable)
{
    if (assign(d->editable, editable))
        Q_EMIT changed();
}
void Control::setAutoComplete(bool autoComplete)
{
    if (assign(d->autoComplete, autoComplete))
        Q_EMIT changed();
}
void Control::setItems(GalleryItems *items)
{
    // Guarded like the popup bar: several controls may point to one collection, and items() gives
    // null once it is destroyed.
    d->items = items;
    Q_EMIT changed();
}
void Control::setResizable(bool width, bool height)
{
    d->resizeWidth = width;
    d->resizeHeight = height;
    // One signal after both flags are stored, so listeners never see half of the pair.
    Q_EMIT changed();
}

} // namespace ribbon
