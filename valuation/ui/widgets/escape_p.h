#pragma once

#include <QEvent>
#include <QKeyEvent>

namespace valuation {

// While a tool window is active Qt lets its owner's window shortcuts act:
// the workspace's Escape would close the workspace behind it. Accepting the
// shortcut override keeps Escape for the tool window, whose focus widget
// then gets the key. True when the event was that override.
inline bool reservarEscape(QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
        return false;
    event->accept();
    return true;
}

} // namespace valuation
