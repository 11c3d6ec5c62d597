#pragma once

#include <QString>

namespace common {

// The one data root of the suite: $HOME/VennickData, or the folder named by
// VENNICK_DATA_ROOT (tests and special installations).
QString defaultDataRoot();

// The user's configuration folder ($XDG_CONFIG_HOME or $HOME/.config).
QString userConfigFolder();

// The user's runtime folder ($XDG_RUNTIME_DIR, else a 0700 folder below
// the config folder).
QString userRuntimeFolder();

} // namespace common
