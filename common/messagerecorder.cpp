/*
 * Answers message service calls from four first-in, first-out scripts and keeps a record of each
 * box or dialog. A test queues its answers before running the code that asks for them, then reads
 * the records and counters. Each show method fills a record, takes a scripted answer or the
 * fallback one, and appends the record before returning. Beeps are only counted. The scoped
 * variant also installs itself as the current service while it lives.
 */
#include "common/messagerecorder.h"

#include <QDebug>

namespace common {

void MessageRecorder::queueAnswer(MessageAnswer answer)
{
    m_answers.enqueue(answer);
}

void MessageRecorder::queueInput(const QString &text)
{
    m_inputs.enqueue(text);
}

void MessageRecorder::queueFileName(const QString &path)
{
    // One queue serves open, save and folder dialogs alike, so paths must be queued in the order
    // the dialogs come up, whatever their kind.
    m_paths.enqueue(path);
}

void MessageRecorder::queuePrinter(const PrinterDialogAnswer &answer)
{
    m_printers.enqueue(answer);
}

MessageRecorder::Record MessageRecorder::last() const
{
    // Returned by value, so the result stays valid after later calls or clear().
    return m_records.isEmpty() ? Record() : m_records.constLast();
}

qsizetype MessageRecorder::count(Kind kind) const
{
    qsizetype n = 0;
    for (const Record &record : m_records) {
        if (record.kind == kind)
            ++n;
    }
    return n;
}

QStringList MessageRecorder::texts() const
{
    QStringList result;
    for (const Record &record : m_records) {
        // File, folder and printer dialogs are left out, as their records carry a title but no
        // text.
        if (record.kind == Kind::Message || record.kind == Kind::InputBox)
            result.append(record.text);
    }
    return result;
}

qsizetype MessageRecorder::pendingScript() const
{
    // Zero at the end of a test means that every queued answer was used, whichever queue it was
    // in.
    return m_answers.size() + m_inputs.size() + m_paths.size() + m_printers.size();
}

void MessageRecorder::clear()
{
    m_records.clear();
    m_answers.clear();
    m_inputs.clear();
    m_paths.clear();
    m_printers.clear();
    m_unscripted = 0;
    // The beep count starts again too, so a recorder can be reused between the steps of one test.
    m_beeps = 0;
}

MessageAnswer MessageRecorder::showMessage(const MessageRequest &request)
{
    Record record;
    record.kind = Kind::Message;
    record.icon = request.icon;
    record.title = request.title;
    record.text = request.text;
    record.buttons = request.buttons;
    record.defaultButton = request.defaultButton;
    if (m_answers.isEmpty()) {
        record.answer = defaultAnswer(request.buttons, request.defaultButton);
        ++m_unscripted;
    } else {
        record.answer = m_answers.dequeue();
        record.scripted = true;
        // An answer the box does not offer, such as Yes for an OK-only box, is logged but still
        // recorded and returned, so the caller may take a branch no user could reach.
        if (!answersOf(request.buttons).contains(record.answer))
            qWarning().noquote() << "MessageRecorder: scripted answer" << int(record.answer)
                                 << "is no button of the box" << request.text;
    }
    m_records.append(record);
    return record.answer;
}

QString MessageRecorder::showInputBox(const InputRequest &request)
{
    Record record;
    record.kind = Kind::InputBox;
    record.title = request.title;
    record.text = request.prompt;
    record.buttons = MessageButtons::OkCancel;
    record.defaultText = request.defaultText;
    record.masked = request.masked;
    if (m_inputs.isEmpty()) {
        ++m_unscripted;
    } else {
        record.answerText = m_inputs.dequeue();
        record.scripted = true;
    }
    // Empty text counts as a cancel whether it was scripted or came from an empty queue; the
    // scripted flag tells the two apart.
    record.answer = record.answerText.isEmpty() ? MessageAnswer::Cancel : MessageAnswer::Ok;
    m_records.append(record);
    return record.answerText;
}

QString MessageRecorder::showOpenFileDialog(const FileDialogRequest &request)
{
    return recordFileDialog(Kind::OpenFile, request);
}

QString MessageRecorder::showSaveFileDialog(const FileDialogRequest &request)
{
    return recordFileDialog(Kind::SaveFile, request);
}

QString MessageRecorder::showFolderDialog(const FolderRequest &request)
{
    Record record;
    record.kind = Kind::Folder;
    record.title = request.title;
    record.initialFolder = request.initialFolder;
    // The path must be taken before the record is appended: the list stores a copy, which would
    // miss the answer.
    const QString path = nextPath(record);
    m_records.append(record);
    return path;
}

PrinterDialogAnswer MessageRecorder::showPrinterDialog(const PrinterDialogRequest &request)
{
    Record record;
    record.kind = Kind::Printer;
    record.title = request.title;
    record.printer = request;
    record.buttons = MessageButtons::OkCancel;
    if (m_printers.isEmpty()) {
        // An unscripted dialog is a cancel: accepted keeps its default of false, while copies and
        // pages come back as the caller proposed them.
        record.printerAnswer.copies = request.copies;
        record.printerAnswer.fromPage = request.fromPage;
        record.printerAnswer.toPage = request.toPage;
        ++m_unscripted;
    } else {
        record.printerAnswer = m_printers.dequeue();
        record.scripted = true;
    }
    record.answer = record.printerAnswer.accepted ? MessageAnswer::Ok : MessageAnswer::Cancel;
    m_records.append(record);
    return record.printerAnswer;
}

QString MessageRecorder::recordFileDialog(Kind kind, const FileDialogRequest &request)
{
    Record record;
    record.kind = kind;
    record.title = request.title;
    record.initialFolder = request.initialFolder;
    record.filter = request.filter;
    record.filterIndex = request.filterIndex;
    record.defaultExtension = request.defaultExtension;
    record.fileName = request.fileName;
    record.confirmOverwrite = request.confirmOverwrite;
    const QString path = nextPath(record);
    m_records.append(record);
    return path;
}

// Answers for the open, save and folder dialogs: completes the caller's record from the shared
// path queue and returns the path. With an empty queue the path stays empty, which reads as
// Cancel, and the call counts as unscripted.
QString MessageRecorder::nextPath(Record &record)
{
    if (m_paths.isEmpty()) {
        ++m_unscripted;
    } else {
        record.answerText = m_paths.dequeue();
        record.scripted = true;
    }
    record.buttons = MessageButtons::OkCancel;
    record.answer = record.answerText.isEmpty() ? MessageAnswer::Cancel : MessageAnswer::Ok;
    return record.answerText;
}

// The recorder base is fully built before this initializer installs it, so its queues are ready
// for the first call. The service replaced is remembered for the destructor.
ScopedMessageRecorder::ScopedMessageRecorder()
    : m_previous(setMessageService(this))
{ }

ScopedMessageRecorder::~ScopedMessageRecorder()
{
    // Puts back whatever was installed before, null meaning the fallback. Nested recorders must
    // therefore go in reverse order of creation, and the earlier service must still exist.
    setMessageService(m_previous);
}

} // namespace common
