#pragma once

#include <QList>
#include <QMargins>
#include <QMenu>
#include <QPair>
#include <QRect>
#include <QString>
#include <QWidget>

namespace ribbon {

class StatusBar;

// A pane of the status bar. A slider pane has in addition a range, a value
// and two end buttons.
class StatusPane : public QObject
{
    Q_OBJECT

public:
    StatusPane(int id, bool slider, QObject *parent = nullptr);
    ~StatusPane() override;

    int id() const;
    bool isSlider() const;

    QString text() const;
    void setText(const QString &text);
    // The name in the status bar's own menu ("&" marks the access letter);
    // a pane without one is not listed there.
    QString caption() const;
    void setCaption(const QString &caption);
    // Shown beside the caption in that menu.
    QString value() const;
    void setValue(const QString &value);
    bool button() const;
    void setButton(bool button);
    QMargins padding() const;
    void setPadding(const QMargins &margins);
    bool beginGroup() const;
    void setBeginGroup(bool begin);
    QString tooltip() const;
    void setTooltip(const QString &tooltip);
    // Stretches over the free width.
    bool stretch() const;
    void setStretch(bool stretch);
    bool borders() const;
    void setBorders(bool borders);
    bool visible() const;
    void setVisible(bool visible);

    // Slider panes.
    int width() const;
    void setWidth(int width);
    int minimum() const;
    int maximum() const;
    void setRange(int minimum, int maximum);
    int position() const;
    void setPosition(int position);
    QString tooltipDecrease() const;
    QString tooltipIncrease() const;
    void setEndTooltips(const QString &decrease, const QString &increase);

Q_SIGNALS:
    void changed();

private:
    struct Private;
    Private *d;
};

// The window's status bar: panes left to right, a stretching pane in
// between, and its own menu (right click) listing the panes by caption with
// their values, to hide and show them.
class StatusBar : public QWidget
{
    Q_OBJECT

public:
    // The slider's command codes, as a scroll bar's.
    enum SliderCode {
        LineDown = 0, // the "Zoom Out" end button
        LineUp = 1, // the "Zoom In" end button
        PageDown = 2, // click on the track before the thumb
        PageUp = 3, // click on the track after the thumb
        ThumbEnd = 4, // thumb released
        ThumbTrack = 5, // thumb dragged (position passed)
        Start = 6,
        End = 7,
    };

    explicit StatusBar(QWidget *parent = nullptr);
    ~StatusBar() override;

    StatusPane *addPane(int id);
    StatusPane *addSliderPane(int id);
    const QList<StatusPane *> &panes() const;
    StatusPane *findPane(int id) const;
    // The first pane (index 0).
    StatusPane *pane(int index) const;

    // The status bar's own menu lists the panes to hide and show.
    bool customizable() const;
    void setCustomizable(bool on);
    // Shows the own menu at a global position (the right click does it).
    void showCustomizeMenu(const QPoint &globalPos);
    // That menu: a checked entry per pane with a caption ("caption\tvalue").
    QMenu *customizeMenu();
    // Where each pane is drawn.
    QList<QPair<StatusPane *, QRect>> paneRects() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void paneClicked(ribbon::StatusPane *pane);
    // code: SliderCode; position: the thumb's position for ThumbTrack.
    void sliderScroll(ribbon::StatusPane *pane, int code, int position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;

private:
    StatusPane *addPane(int id, bool slider);
    struct Private;
    Private *d;
};

} // namespace ribbon
