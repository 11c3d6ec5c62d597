#pragma once

#include "controls/imagebutton/export.h"

#include <QString>

namespace imagebutton {

// The system's message text for an error number (errno), as the C library
// gives it; empty text for 0.
XELBOTON_EXPORT QString WinError(qint32 lError);

} // namespace imagebutton
