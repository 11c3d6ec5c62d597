/*
 * Holds the ribbon's model: a bar owns tabs, a tab owns groups and a group owns controls, each
 * through QObject parenting, so deleting the bar deletes the whole tree. A change announced by a
 * control climbs from group to tab to bar as changed(), so a view can listen to the bar alone.
 * Lookups by identifier walk this tree together with the popup bars that hang from its controls.
 */
#include "report/ribbon/ribbonbar.h"

#include "report/ribbon/commandbar.h"
#include "report/ribbon/controllist_p.h"

namespace ribbon {

RibbonGroup::RibbonGroup(const QString &caption, int id, QObject *parent)
    : QObject(parent)
    , m_caption(caption)
    , m_id(id)
{ }

RibbonGroup::~RibbonGroup() = default;

QString RibbonGroup::caption() const
{
    return m_caption;
}
int RibbonGroup::id() const
{
    return m_id;
}

Control *RibbonGroup::addControl(ControlKind kind, int id, const QString &caption)
{
    return addControl(new Control(kind, id, caption));
}

Control *RibbonGroup::addControl(Control *control)
{
    // The new parent makes the group delete the control. Nothing checks for a control already in
    // the list: it would be listed twice and its changes announced twice.
    control->setParent(this);
    m_controls.append(control);
    connect(control, &Control::changed, this, &RibbonGroup::changed);
    Q_EMIT changed();
    return control;
}

const QList<Control *> &RibbonGroup::controls() const
{
    return m_controls;
}
Control *RibbonGroup::findControl(int id) const
{
    return firstOf(m_controls, id);
}
Control *RibbonGroup::findControl(ControlKind kind, int id) const
{
    return firstOf(m_controls, kind, id);
}

bool RibbonGroup::clusters() const
{
    return m_clusters;
}
void RibbonGroup::setClusters(bool on)
{
    m_clusters = on;
    Q_EMIT changed();
}
bool RibbonGroup::centred() const
{
    return m_centred;
}
void RibbonGroup::setCentred(bool on)
{
    m_centred = on;
    Q_EMIT changed();
}

RibbonTab::RibbonTab(const QString &caption, int id, QObject *parent)
    : QObject(parent)
    , m_caption(caption)
    , m_id(id)
{ }

RibbonTab::~RibbonTab() = default;

QString RibbonTab::caption() const
{
    return m_caption;
}
int RibbonTab::id() const
{
    return m_id;
}
void RibbonTab::setId(int id)
{
    m_id = id;
}

RibbonGroup *RibbonTab::addGroup(const QString &caption, int id)
{
    auto *group = new RibbonGroup(caption, id, this);
    m_groups.append(group);
    connect(group, &RibbonGroup::changed, this, &RibbonTab::changed);
    Q_EMIT changed();
    return group;
}

const QList<RibbonGroup *> &RibbonTab::groups() const
{
    return m_groups;
}

RibbonBar::RibbonBar(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{ }

RibbonBar::~RibbonBar() = default;

QString RibbonBar::name() const
{
    return m_name;
}

Control *RibbonBar::addSystemButton()
{
    // Creates the button on the first call; later calls return the same one. The menu bar is a
    // child of the button and goes with it, and its own changed() is connected straight to the
    // ribbon.
    if (!m_systemButton) {
        m_systemButton = new Control(ControlKind::Popup, 0, QString(), this);
        auto *menu = new CommandBar(BarKind::Popup, QStringLiteral("System"), 0, m_systemButton);
        m_systemButton->setPopupBar(menu);
        connect(m_systemButton, &Control::changed, this, &RibbonBar::changed);
        connect(menu, &CommandBar::changed, this, &RibbonBar::changed);
    }
    return m_systemButton;
}

Control *RibbonBar::systemButton() const
{
    return m_systemButton;
}

RibbonTab *RibbonBar::insertTab(int position, const QString &caption)
{
    auto *tab = new RibbonTab(caption, 0, this);
    // A position outside 0..size appends: with two tabs, -1 and 5 both become 2.
    if (position < 0 || position > m_tabs.size())
        position = int(m_tabs.size());
    m_tabs.insert(position, tab);
    connect(tab, &RibbonTab::changed, this, &RibbonBar::changed);
    Q_EMIT changed();
    return tab;
}

const QList<RibbonTab *> &RibbonBar::tabs() const
{
    return m_tabs;
}

QString RibbonBar::captionText() const
{
    return m_captionText;
}
void RibbonBar::setCaptionText(const QString &text)
{
    m_captionText = text;
    Q_EMIT changed();
}
bool RibbonBar::showCaption() const
{
    return m_showCaption;
}
void RibbonBar::setShowCaption(bool show)
{
    m_showCaption = show;
    Q_EMIT changed();
}

// A control and the controls of the bar that drops down from it, depth first.
static void collect(Control *control, QList<Control *> &out)
{
    // A control goes in before the contents of its popup, at any depth. The popups must form a
    // tree: a bar that led back to one of its own ancestors would make this recursion endless.
    out.append(control);
    if (CommandBar *popup = control->popupBar())
        for (Control *c : popup->controls())
            collect(c, out);
}

QList<Control *> RibbonBar::findControls(int id) const
{
    // The system button and its menu come first, then tabs, groups and controls in their order,
    // which decides what findControl(id) returns when several controls share an identifier.
    QList<Control *> all;
    if (m_systemButton)
        collect(m_systemButton, all);
    for (RibbonTab *tab : m_tabs)
        for (RibbonGroup *group : tab->groups())
            for (Control *c : group->controls())
                collect(c, all);
    QList<Control *> found;
    for (Control *c : all)
        if (c->id() == id)
            found.append(c);
    return found;
}

Control *RibbonBar::findControl(int id) const
{
    const QList<Control *> found = findControls(id);
    return found.isEmpty() ? nullptr : found.first();
}

Control *RibbonBar::findControl(ControlKind kind, int id) const
{
    return firstOf(findControls(id), kind, id);
}

} // namespace ribbon
