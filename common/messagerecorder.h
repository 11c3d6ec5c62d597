#pragma once

#include "common/messageservice.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

namespace common {

// A message service for tests: keeps every call in order and answers from a
// script. Without a scripted answer a message box answers its default button,
// an input box empty text and a dialog "cancelled", and the call is counted
// as unscripted.
class MessageRecorder : public MessageService
{
public:
    enum class Kind { Message, InputBox, OpenFile, SaveFile, Folder, Printer };

    struct Record
    {
        Kind kind = Kind::Message;
        // Message boxes; input boxes fill title, text (the prompt) and defaultText.
        MessageIcon icon = MessageIcon::None;
        QString title;
        QString text;
        MessageButtons buttons = MessageButtons::OkOnly;
        MessageDefaultButton defaultButton = MessageDefaultButton::First;
        QString defaultText;
        // Input boxes: the typed text was echoed as a password.
        bool masked = false;
        // File and folder dialogs (title above).
        QString initialFolder;
        QString filter;
        int filterIndex = 1;
        QString defaultExtension;
        QString fileName;
        bool confirmOverwrite = true;
        // Printer dialogs (title above): the request and the answer given.
        PrinterDialogRequest printer;
        PrinterDialogAnswer printerAnswer;
        // What was answered.
        MessageAnswer answer = MessageAnswer::Ok;
        QString answerText; // input text or chosen path
        bool scripted = false;

        int vbFlags() const { return toVbFlags(icon, buttons, defaultButton); }
    };

    MessageRecorder() = default;

    // The next message box answers this.
    void queueAnswer(MessageAnswer answer);
    // The next input box answers this.
    void queueInput(const QString &text);
    // The next file or folder dialog chooses this; empty means cancelled.
    void queueFileName(const QString &path);
    // The next printer dialog answers this (accepted or not as it says).
    void queuePrinter(const PrinterDialogAnswer &answer);

    const QList<Record> &records() const { return m_records; }
    // The last record, or an empty one when nothing was recorded.
    Record last() const;
    qsizetype count() const { return m_records.size(); }
    qsizetype count(Kind kind) const;
    // The texts of the message boxes and the prompts of the input boxes, in order.
    QStringList texts() const;
    // Calls answered without a script entry.
    int unscriptedCount() const { return m_unscripted; }
    // Beeps sounded through the service.
    int beepCount() const { return m_beeps; }
    // Script entries not used yet.
    qsizetype pendingScript() const;
    // Forgets records, script and the unscripted count.
    void clear();

protected:
    MessageAnswer showMessage(const MessageRequest &request) override;
    QString showInputBox(const InputRequest &request) override;
    QString showOpenFileDialog(const FileDialogRequest &request) override;
    QString showSaveFileDialog(const FileDialogRequest &request) override;
    QString showFolderDialog(const FolderRequest &request) override;
    PrinterDialogAnswer showPrinterDialog(const PrinterDialogRequest &request) override;
    void soundBeep() override { ++m_beeps; }

private:
    QString recordFileDialog(Kind kind, const FileDialogRequest &request);
    QString nextPath(Record &record);

    QList<Record> m_records;
    QQueue<MessageAnswer> m_answers;
    QQueue<QString> m_inputs;
    QQueue<QString> m_paths;
    QQueue<PrinterDialogAnswer> m_printers;
    int m_unscripted = 0;
    int m_beeps = 0;
};

// A recorder installed as the current service for its lifetime; the service
// installed before comes back when it goes.
class ScopedMessageRecorder : public MessageRecorder
{
public:
    ScopedMessageRecorder();
    ~ScopedMessageRecorder() override;

private:
    MessageService *m_previous = nullptr;
};

} // namespace common
