#pragma once

#include <QPointer>
#include <QWidget>

class QCoreApplication;

namespace common {

// The keyboard focus back where it was once a modal box closes. The window
// manager activates whichever window it likes when a box goes (often the
// main window), and the figures typed next would land there or nowhere.
// Made before the box: remembers the widget holding the focus (or the one
// named; with no focus anywhere, the window last active, see below); gone
// after it: its window active again and the focus on it. A widget gone or
// hidden meanwhile is left alone. GUI thread only.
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

// Which window is under which, as the user opened them. Installed once on the
// application by the shell, it remembers the windows in the order they were
// last active, and when the active window hides or closes it activates the
// one under it: the nearest shown window it was opened from (report, company
// list, main window), else the one active before it; unless another window
// was shown meanwhile, which takes the activation itself.
void seguirVentanasActivas(QCoreApplication &aplicacion);

// The window shown and not minimised that was active last (none before
// seguirVentanasActivas): where a box with no active window comes from.
QWidget *ventanaActivaReciente();

} // namespace common
