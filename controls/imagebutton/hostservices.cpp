/*
 * Routes the library's message boxes to a function supplied by the host and keeps the installation
 * folder it names. Both live in function-local statics, created on first use. Installing a handler
 * registers the one forwarding service with the common code, and an empty handler unregisters it.
 */
#include "controls/imagebutton/hostservices.h"

namespace imagebutton {

namespace {

// Hands the library's message boxes to the host's handler.
class ForwardingService final : public common::MessageService
{
public:
    MessageHandler handler;

protected:
    common::MessageAnswer showMessage(const common::MessageRequest &request) override
    {
        // The default answer covers a request that arrives while no handler is set.
        return handler ? handler(request) : common::defaultAnswer(request.buttons, request.defaultButton);
    }
    // The handler takes message boxes only, so input and file requests get empty text.
    QString showInputBox(const common::InputRequest &) override { return QString(); }
    QString showOpenFileDialog(const common::FileDialogRequest &) override { return QString(); }
    QString showSaveFileDialog(const common::FileDialogRequest &) override { return QString(); }
    QString showFolderDialog(const common::FolderRequest &) override { return QString(); }
};

ForwardingService &forwarder()
{
    static ForwardingService service;
    return service;
}

QString &folderSetting()
{
    static QString folder;
    return folder;
}

} // namespace

MessageHandler setMessageHandler(MessageHandler handler)
{
    ForwardingService &service = forwarder();
    // The old handler is moved out first, because the next line overwrites it.
    MessageHandler previous = std::move(service.handler);
    service.handler = std::move(handler);
    common::setMessageService(service.handler ? &service : nullptr);
    return previous;
}

void setInstallationFolder(const QString &folder)
{
    folderSetting() = folder;
}

QString installationFolder()
{
    return folderSetting();
}

} // namespace imagebutton
