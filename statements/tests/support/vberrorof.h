#pragma once

#include "common/vberror.h"

#include <functional>

namespace statementstest {

// The number of the common::VbError that `call` throws, 0 when it throws none.
inline int vbErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const common::VbError &e) {
        return e.number();
    }
    return 0;
}

} // namespace statementstest
