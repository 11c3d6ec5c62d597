/*
 * Keeps an ordered list of controls with the settings of the bar that shows them. Adding a control
 * makes the bar its parent and passes the control's changed signal on as the bar's own, so a
 * listener needs to watch just the bar.
 */
#include "report/ribbon/commandbar.h"

#include "report/ribbon/controllist_p.h"

namespace ribbon {

CommandBar::CommandBar(BarKind kind, const QString &name, int id, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_name(name)
    , m_id(id)
{ }

CommandBar::~CommandBar() = default;

BarKind CommandBar::kind() const
{
    return m_kind;
}
void CommandBar::setKind(BarKind kind)
{
    m_kind = kind;
}
QString CommandBar::name() const
{
    return m_name;
}
int CommandBar::id() const
{
    return m_id;
}

Control *CommandBar::addControl(ControlKind kind, int id, const QString &caption, int position,
                                bool temporary)
{
    Q_UNUSED(temporary) // nothing of this kit is saved, so every control is temporary
    return addControl(new Control(kind, id, caption), position);
}

Control *CommandBar::addControl(Control *control, int position)
{
    // As the parent, the bar deletes the control with itself; an earlier parent loses it here.
    control->setParent(this);
    // Negative positions and those at or past the end append: with three controls, 1 inserts
    // before the second and 3 appends.
    if (position < 0 || position >= m_controls.size())
        m_controls.append(control);
    else
        m_controls.insert(position, control);
    connect(control, &Control::changed, this, &CommandBar::changed);
    Q_EMIT changed();
    return control;
}

const QList<Control *> &CommandBar::controls() const
{
    return m_controls;
}

Control *CommandBar::findControl(int id) const
{
    return firstOf(m_controls, id);
}

Control *CommandBar::findControl(ControlKind kind, int id) const
{
    return firstOf(m_controls, kind, id);
}

int CommandBar::width() const
{
    return m_width;
}
void CommandBar::setWidth(int width)
{
    m_width = width;
}
QSize CommandBar::iconSize() const
{
    return m_iconSize;
}
void CommandBar::setIconSize(const QSize &size)
{
    m_iconSize = size;
}

} // namespace ribbon
