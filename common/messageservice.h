#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace common {

// The icon of a message box; the values are VB's flag values.
enum class MessageIcon {
    None = 0,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
};

// The button set of a message box; the values are VB's flag values.
enum class MessageButtons {
    OkOnly = 0,
    OkCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
};

// Which button of the set is the default one; the values are VB's flag values.
enum class MessageDefaultButton {
    First = 0,
    Second = 256,
    Third = 512,
};

// The button the user pressed; the values are VB's answer values.
enum class MessageAnswer {
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
};

// VB's flag constants, so that flag sums read as they do in VB:
// msgBox(text, vbYesNo + vbQuestion) == vbYes.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;

// VB's answer constants.
inline constexpr MessageAnswer vbOK = MessageAnswer::Ok;
inline constexpr MessageAnswer vbCancel = MessageAnswer::Cancel;
inline constexpr MessageAnswer vbAbort = MessageAnswer::Abort;
inline constexpr MessageAnswer vbRetry = MessageAnswer::Retry;
inline constexpr MessageAnswer vbIgnore = MessageAnswer::Ignore;
inline constexpr MessageAnswer vbYes = MessageAnswer::Yes;
inline constexpr MessageAnswer vbNo = MessageAnswer::No;

// Icon, buttons and default button of a message box.
struct MessageStyle
{
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::OkOnly;
    MessageDefaultButton defaultButton = MessageDefaultButton::First;
};

// Splits a VB flag sum (buttons + icon + default button). Bits that are none
// of these (modality, foreground) are ignored; an unknown button set gives OK
// only and an unknown icon gives none.
MessageStyle fromVbFlags(int flags);
int toVbFlags(MessageIcon icon, MessageButtons buttons,
              MessageDefaultButton defaultButton = MessageDefaultButton::First);

// The answers of a button set in the order the buttons are shown.
QList<MessageAnswer> answersOf(MessageButtons buttons);
// The answer of the default button; a default past the last button means the first.
MessageAnswer defaultAnswer(MessageButtons buttons, MessageDefaultButton defaultButton);

struct MessageRequest
{
    MessageIcon icon = MessageIcon::None;
    QString title; // empty: the program's title
    QString text;
    MessageButtons buttons = MessageButtons::OkOnly;
    MessageDefaultButton defaultButton = MessageDefaultButton::First;

    static MessageRequest fromVb(const QString &text, int flags = 0, const QString &title = QString());
    int vbFlags() const { return toVbFlags(icon, buttons, defaultButton); }
};

struct InputRequest
{
    QString prompt;
    QString title; // empty: the program's title
    QString defaultText;
    // The typed text is echoed as a password (one mark per character).
    bool masked = false;
};

// A file dialog set up as the VB common dialog is.
struct FileDialogRequest
{
    QString title;
    QString initialFolder;
    QString filter; // VB form: "Descripción (*.ext)|*.ext|Todos (*.*)|*.*"
    int filterIndex = 1; // 1-based, as VB's FilterIndex
    QString defaultExtension; // without the dot; added to a name typed without one
    QString fileName; // proposed name, may be empty
    bool confirmOverwrite = true; // save dialog only
};

struct FolderRequest
{
    QString title;
    QString initialFolder;
};

// A printer dialog set up as the VB common dialog is (Copies, FromPage,
// ToPage, Min, Max and the flags that hide the selection and print-to-file
// choices). Pages count from 1.
struct PrinterDialogRequest
{
    QString title; // empty: the dialog's own
    int copies = 1;
    int fromPage = 1;
    int toPage = 1;
    int minPage = 1;
    int maxPage = 1;
    bool offerSelection = false;
    bool offerPrintToFile = false;
};

// What the user chose. A cancel gives accepted false and the rest untouched.
// rangeChosen: the user asked for fromPage..toPage rather than every page.
// outputFile non-empty: print to that PDF file rather than to printerName.
struct PrinterDialogAnswer
{
    bool accepted = false;
    int copies = 1;
    bool rangeChosen = false;
    int fromPage = 1;
    int toPage = 1;
    QString printerName;
    QString outputFile;
};

// Every message box, question, input box and file dialog goes through the
// current service. The public entries fill in what VB's runtime
// filled in (the program's title when none is given) and hand the request to
// the implementation. File and folder dialogs answer an empty path when the
// user cancels; a choice is never empty.
class MessageService
{
public:
    MessageService() = default;
    MessageService(const MessageService &) = delete;
    MessageService &operator=(const MessageService &) = delete;
    virtual ~MessageService();

    MessageAnswer message(const MessageRequest &request);
    // Empty text when the user cancels, as VB's InputBox.
    QString inputBox(const InputRequest &request);
    QString openFileName(const FileDialogRequest &request);
    QString saveFileName(const FileDialogRequest &request);
    QString chooseFolder(const FolderRequest &request);
    PrinterDialogAnswer printerDialog(const PrinterDialogRequest &request);
    // A short warning sound (VB's Beep).
    void beep();

protected:
    virtual MessageAnswer showMessage(const MessageRequest &request) = 0;
    virtual QString showInputBox(const InputRequest &request) = 0;
    virtual QString showOpenFileDialog(const FileDialogRequest &request) = 0;
    virtual QString showSaveFileDialog(const FileDialogRequest &request) = 0;
    virtual QString showFolderDialog(const FolderRequest &request) = 0;
    // A service that cannot show one answers cancelled.
    virtual PrinterDialogAnswer showPrinterDialog(const PrinterDialogRequest &request);
    // A service without a speaker stays silent.
    virtual void soundBeep();
};

// The program's title as the user sees it ("Halvex"), put on message and
// input boxes that carry no title of their own. Until a program sets one:
// the application's display name (a QGuiApplication's applicationDisplayName
// property), else its application name ("halvex", which names settings and
// folders and so stays lower case).
void setProgramTitle(const QString &title);
QString programTitle();

// The current service. Without one installed, a fallback writes each message
// to the log and answers the default button (dialogs: cancelled, input boxes:
// empty), so that engines used without windows never block.
MessageService *messages();
// Installs a service (nullptr: back to the fallback) and returns the one
// installed before (nullptr when that was the fallback). A service that is
// destroyed while installed uninstalls itself.
MessageService *setMessageService(MessageService *service);

MessageAnswer msgBox(const QString &text, int flags = 0, const QString &title = QString());
QString inputBox(const QString &prompt, const QString &title = QString(),
                 const QString &defaultText = QString());
// The beep of the current service (a test's recorder counts it).
void beep();

// The VB filter text as Qt name filters, one per description and pattern pair:
// "Todos (*.*)|*.*" gives "Todos (*.*)", "Textos|*.txt;*.log" gives "Textos (*.txt *.log)".
QStringList vbFilterToQt(QStringView filter);

} // namespace common
