#pragma once

#include "report/ribbon/control.h"

#include <QList>
#include <QObject>
#include <QString>

namespace ribbon {

class CommandBar;

// A group of a tab. Its flags arrange its small controls in clusters (a
// control with the begins-group flag starts a new one) and centre them.
class RibbonGroup : public QObject
{
    Q_OBJECT

public:
    RibbonGroup(const QString &caption, int id, QObject *parent = nullptr);
    ~RibbonGroup() override;

    QString caption() const;
    int id() const;

    Control *addControl(ControlKind kind, int id, const QString &caption);
    // Adds an existing free control; the group takes it over.
    Control *addControl(Control *control);
    const QList<Control *> &controls() const;
    Control *findControl(int id) const;
    Control *findControl(ControlKind kind, int id) const;

    bool clusters() const;
    void setClusters(bool on);
    bool centred() const;
    void setCentred(bool on);

Q_SIGNALS:
    void changed();

private:
    QString m_caption;
    int m_id;
    bool m_clusters = false;
    bool m_centred = false;
    QList<Control *> m_controls;
};

class RibbonTab : public QObject
{
    Q_OBJECT

public:
    RibbonTab(const QString &caption, int id, QObject *parent = nullptr);
    ~RibbonTab() override;

    QString caption() const;
    int id() const;
    void setId(int id);

    RibbonGroup *addGroup(const QString &caption, int id);
    const QList<RibbonGroup *> &groups() const;

Q_SIGNALS:
    void changed();

private:
    QString m_caption;
    int m_id;
    QList<RibbonGroup *> m_groups;
};

// The ribbon: the system button with its popup, a caption line beside it,
// and the tabs with their groups.
class RibbonBar : public QObject
{
    Q_OBJECT

public:
    explicit RibbonBar(const QString &name, QObject *parent = nullptr);
    ~RibbonBar() override;

    QString name() const;

    // The system button (a popup control; its popup bar holds the system menu).
    Control *addSystemButton();
    Control *systemButton() const;

    RibbonTab *insertTab(int position, const QString &caption);
    const QList<RibbonTab *> &tabs() const;

    // The line shown beside the system button (the window's title).
    QString captionText() const;
    void setCaptionText(const QString &text);
    bool showCaption() const;
    void setShowCaption(bool show);

    // Every control of the bar, its groups and popups, the system menu
    // included, with the identifier.
    QList<Control *> findControls(int id) const;
    Control *findControl(int id) const;
    Control *findControl(ControlKind kind, int id) const;

Q_SIGNALS:
    void changed();

private:
    QString m_name;
    Control *m_systemButton = nullptr;
    QList<RibbonTab *> m_tabs;
    QString m_captionText;
    bool m_showCaption = false;
};

} // namespace ribbon
