#pragma once

#include "common/messageservice.h"

#include <QList>

namespace common {

// A message service over another one that, while held, keeps back every box
// with only an OK button (each distinct icon, title and text once) and shows
// the kept ones in first-seen order when it is released. Questions, input
// boxes and file dialogs pass at once. Not held, everything passes at once.
// Long runs use it so that a warning repeated by every experiment is read
// once, after the run, and the run is not stopped by it.
class MessageFilter final : public MessageService
{
public:
    explicit MessageFilter(MessageService &base);
    ~MessageFilter() override;

    MessageService &base() const { return m_base; }
    bool isHeld() const { return m_held; }
    // Starts keeping boxes back (nothing when already held).
    void hold();
    // Shows the kept boxes in order through the base service and lets
    // every later box pass.
    void release();
    // The boxes kept so far, in first-seen order.
    const QList<MessageRequest> &kept() const { return m_kept; }

protected:
    MessageAnswer showMessage(const MessageRequest &request) override;
    QString showInputBox(const InputRequest &request) override;
    QString showOpenFileDialog(const FileDialogRequest &request) override;
    QString showSaveFileDialog(const FileDialogRequest &request) override;
    QString showFolderDialog(const FolderRequest &request) override;
    PrinterDialogAnswer showPrinterDialog(const PrinterDialogRequest &request) override;
    void soundBeep() override;

private:
    MessageService &m_base;
    QList<MessageRequest> m_kept;
    bool m_held = false;
};

} // namespace common
