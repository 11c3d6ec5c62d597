#pragma once

#include "common/messageservice.h"
#include "controls/imagebutton/export.h"

#include <QString>

#include <functional>

namespace imagebutton {

// The library carries its own private copy of the suite's common code, so
// the host hands it what must be the host's: where message boxes go and
// which folder is the installation folder.

// Shows one message box for the library and gives the answer. Without one,
// the library's messages go to its own fallback (the log).
using MessageHandler = std::function<common::MessageAnswer(const common::MessageRequest &request)>;
// Installs a handler (an empty one: back to the fallback) and returns the one
// installed before.
XELBOTON_EXPORT MessageHandler setMessageHandler(MessageHandler handler);

// The installation folder (the programs' LocalPath) in which CargarRecursos
// looks for resource bundles. Empty until set: bundles are then looked for in
// the working folder.
XELBOTON_EXPORT void setInstallationFolder(const QString &folder);
XELBOTON_EXPORT QString installationFolder();

// Connects the library to the calling host: its message service and its
// installation folder. Inline, so that it runs with the host's copy of the
// common code.
inline void connectHost(const QString &installationFolder)
{
    setMessageHandler(
        [](const common::MessageRequest &request) { return common::messages()->message(request); });
    setInstallationFolder(installationFolder);
}

} // namespace imagebutton
