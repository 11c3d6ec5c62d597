#pragma once

#include "report/ribbon/control.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

namespace ribbon {

class GalleryItems;

enum class BarKind {
    Popup, // a drop-down menu
    PopupToolbar, // a popup laid out as a small toolbar (the colour popups)
    ComboGalleryPopup, // the drop-down of a combo box holding a gallery
    ContextMenu,
    MiniBar,
};

// A list of controls: a popup, a context menu or the mini bar. It owns the
// controls added to it.
class CommandBar : public QObject
{
    Q_OBJECT

public:
    CommandBar(BarKind kind, const QString &name, int id = 0, QObject *parent = nullptr);
    ~CommandBar() override;

    BarKind kind() const;
    void setKind(BarKind kind);
    QString name() const;
    int id() const;

    // Adds a new control of the kind at the end (or before position, 0-based).
    Control *addControl(ControlKind kind, int id, const QString &caption, int position = -1,
                        bool temporary = false);
    // Adds an existing free control; the bar takes it over.
    Control *addControl(Control *control, int position = -1);
    const QList<Control *> &controls() const;
    // The first control with the identifier (and kind, when given).
    Control *findControl(int id) const;
    Control *findControl(ControlKind kind, int id) const;

    // Pixels; 0 = the kit's own.
    int width() const;
    void setWidth(int width);
    // An empty size: the kit's default.
    QSize iconSize() const;
    void setIconSize(const QSize &size);

Q_SIGNALS:
    void changed();

private:
    BarKind m_kind;
    QString m_name;
    int m_id;
    int m_width = 0;
    QSize m_iconSize;
    QList<Control *> m_controls;
};

} // namespace ribbon
