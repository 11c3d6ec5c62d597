#pragma once

#include "common/messageservice.h"

namespace common {

// The message service of the programs: modal QMessageBox, QInputDialog and
// QFileDialog with Spanish button texts, parented to the active window; the focus
// goes back where it was when each closes (RetornoFoco). Use it from the GUI
// thread only.
class WidgetMessageService : public MessageService
{
public:
    WidgetMessageService() = default;

protected:
    MessageAnswer showMessage(const MessageRequest &request) override;
    QString showInputBox(const InputRequest &request) override;
    QString showOpenFileDialog(const FileDialogRequest &request) override;
    QString showSaveFileDialog(const FileDialogRequest &request) override;
    QString showFolderDialog(const FolderRequest &request) override;
    // QPrintDialog on a high-resolution printer.
    PrinterDialogAnswer showPrinterDialog(const PrinterDialogRequest &request) override;
    void soundBeep() override;
};

} // namespace common
