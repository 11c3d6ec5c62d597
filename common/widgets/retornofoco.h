#pragma once

#include <QPointer>
#include <QWidget>

namespace common {

// The keyboard focus back where it was once a modal box closes. The window
// manager activates whichever window it likes when a box goes (often the
// main window), and the figures typed next would land there or nowhere.
// Made before the box: remembers the widget holding the focus (or the one
// named); gone after it: its window active again and the focus on it. A
// widget gone or hidden meanwhile is left alone. GUI thread only.
class RetornoFoco
{
public:
    RetornoFoco();
    explicit RetornoFoco(QWidget *destino);
    ~RetornoFoco();

    RetornoFoco(const RetornoFoco &) = delete;
    RetornoFoco &operator=(const RetornoFoco &) = delete;

private:
    QPointer<QWidget> m_destino;
};

} // namespace common
