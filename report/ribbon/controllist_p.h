#pragma once

// Looking up a control in a list of controls; private to the kit.

#include "report/ribbon/control.h"

#include <QList>

namespace ribbon {

inline Control *firstOf(const QList<Control *> &controls, int id)
{
    for (Control *c : controls)
        if (c->id() == id)
            return c;
    return nullptr;
}

inline Control *firstOf(const QList<Control *> &controls, ControlKind kind, int id)
{
    for (Control *c : controls)
        if (c->id() == id && c->kind() == kind)
            return c;
    return nullptr;
}

} // namespace ribbon
