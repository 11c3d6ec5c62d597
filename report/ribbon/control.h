#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

namespace ribbon {

class CommandBar;
class GalleryItems;

// What a control is; the handlers tell a combo box from the gallery that
// shares its identifier by this.
enum class ControlKind {
    Button,
    SplitButtonPopup,
    Popup,
    ComboBox,
    Gallery,
    PopupColor,
    ColorSelector,
    Bitmap,
    Label,
};

enum class DisplayStyle {
    Automatic,
    CaptionOnly,
    IconOnly,
};

// One command of a bar, a group, a popup or a menu. The kit draws it and
// passes it to the execute and update notifications; the handlers read its
// identifier, caption, kind and text and set its enabled and checked state.
// Identifiers are not unique: a split button and the button of its popup,
// a combo box and its gallery, may share one.
class Control : public QObject
{
    Q_OBJECT

public:
    Control(ControlKind kind, int id, const QString &caption, QObject *parent = nullptr);
    ~Control() override;

    ControlKind kind() const;
    int id() const;
    void setId(int id);
    QString caption() const;
    void setCaption(const QString &caption);

    bool enabled() const;
    void setEnabled(bool enabled);
    bool checked() const;
    void setChecked(bool checked);
    bool visible() const;
    void setVisible(bool visible);

    // The typed or chosen value of a combo box.
    QString text() const;
    void setText(const QString &text);
    // 0x00BBGGRR; -1 for none (a colour selector, a colour popup).
    qint32 color() const;
    void setColor(qint32 color);

    // The title of the tooltip (the caption when empty) and its body.
    QString tooltipText() const;
    void setTooltipText(const QString &text);
    QString description() const;
    void setDescription(const QString &text);
    // One or two letters shown while keyboard tips are on.
    QString keyboardTip() const;
    void setKeyboardTip(const QString &tip);

    bool beginGroup() const;
    void setBeginGroup(bool begin);
    DisplayStyle displayStyle() const;
    void setDisplayStyle(DisplayStyle style);
    // Pixels; 0 = the kit's own.
    int width() const;
    void setWidth(int width);
    int height() const;
    void setHeight(int height);
    // An empty size: the kit's default for where the control is drawn.
    QSize iconSize() const;
    void setIconSize(const QSize &size);
    // The identifier the icon store is asked for (the control's own by default).
    int iconId() const;
    void setIconId(int id);

    // Split buttons, popups, colour popups and combo boxes: the bar that drops
    // down. The control does not own it unless it is its child.
    CommandBar *popupBar() const;
    void setPopupBar(CommandBar *bar);

    // Combo boxes.
    bool editable() const;
    void setEditable(bool editable);
    bool autoComplete() const;
    void setAutoComplete(bool autoComplete);

    // Galleries.
    GalleryItems *items() const;
    void setItems(GalleryItems *items);
    bool resizeWidth() const;
    bool resizeHeight() const;
    void setResizable(bool width, bool height);

Q_SIGNALS:
    // Any property that the drawing shows changed.
    void changed();

private:
    struct Private;
    Private *d;
};

} // namespace ribbon
