#pragma once

#include "common/messageservice.h"

#include <QList>

namespace common {

// A message service over another one that, while held, filters the boxes
// with only an OK button, each distinct icon, title and text counting once.
// Held to keep back (the first mode), it keeps them and shows the kept ones
// in first-seen order when it is released: long runs use it so that a
// warning repeated by every experiment is read once, after the run, and the
// run is not stopped by it. Held to pass the first (the second mode), the
// first of each distinct box passes at once and its repeats are dropped: a
// check repeated by a timer shows a failure once, not at every tick.
// Questions, input boxes and file dialogs pass at once. Not held, everything
// passes at once.
class MessageFilter final : public MessageService
{
public:
    enum class Mode {
        KeepBack, // kept until release
        FirstOnly, // the first passes at once, repeats are dropped
    };

    explicit MessageFilter(MessageService &base);
    ~MessageFilter() override;

    MessageService &base() const { return m_base; }
    bool isHeld() const { return m_held; }
    Mode mode() const { return m_mode; }
    // Starts filtering in the mode given (an earlier hold in the other mode
    // is released first; nothing when already held in that mode).
    void hold(Mode mode = Mode::KeepBack);
    // Shows the kept boxes in order through the base service, forgets the
    // boxes seen and lets every later box pass.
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
    // The boxes passed in the second mode.
    QList<MessageRequest> m_seen;
    bool m_held = false;
    Mode m_mode = Mode::KeepBack;
};

} // namespace common
