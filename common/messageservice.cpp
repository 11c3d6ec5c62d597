/*
 * Routes message boxes, input boxes, dialogs and beeps to one current service for the whole
 * process, and converts between VB's flag and filter forms and the types used here. Free functions
 * such as msgBox build a request and give it to messages(); the service's public entry completes
 * it and calls the virtual method that shows it. A null current pointer stands for a built-in
 * fallback that logs and answers without waiting. The current pointer is atomic and the program
 * title has its own lock.
 */
#include "common/messageservice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <atomic>

namespace common {

namespace {

// Guards g_programTitle, since a QString may not be read in one thread while another assigns it.
QMutex g_titleLock;
QString g_programTitle;

QString programTitleOr(const QString &title)
{
    return title.isEmpty() ? programTitle() : title;
}

// Used while no service is installed: never blocks, never shows anything.
class FallbackMessageService final : public MessageService
{
protected:
    MessageAnswer showMessage(const MessageRequest &request) override
    {
        // Both texts go in with a single arg call, so a "%2" inside the title is not taken for a
        // placeholder.
        qWarning().noquote() << QStringLiteral("[%1] %2").arg(request.title, request.text);
        return defaultAnswer(request.buttons, request.defaultButton);
    }
    QString showInputBox(const InputRequest &request) override
    {
        qWarning().noquote() << QStringLiteral("[%1] %2 (sin respuesta)").arg(request.title, request.prompt);
        return QString();
    }
    QString showOpenFileDialog(const FileDialogRequest &request) override
    {
        qWarning().noquote() << QStringLiteral("[%1] diálogo de fichero cancelado").arg(request.title);
        return QString();
    }
    QString showSaveFileDialog(const FileDialogRequest &request) override
    {
        qWarning().noquote() << QStringLiteral("[%1] diálogo de fichero cancelado").arg(request.title);
        return QString();
    }
    QString showFolderDialog(const FolderRequest &request) override
    {
        qWarning().noquote() << QStringLiteral("[%1] diálogo de carpeta cancelado").arg(request.title);
        return QString();
    }
};

// Null means that the fallback is in use; the fallback's own address is never stored here.
std::atomic<MessageService *> g_current { nullptr };

MessageService *fallbackService()
{
    // Built on first use, so a message sent during static initialization also finds it ready.
    static FallbackMessageService fallback;
    return &fallback;
}

} // namespace

// Each part has its own bits and is masked out separately: 292 gives 4 (YesNo) from the low four
// bits, 32 (Question) from 0x70 and 256 (Second) from 0xF00.
MessageStyle fromVbFlags(int flags)
{
    MessageStyle style;
    const int buttons = flags & 0x0F;
    // Values 6 to 15 fit the mask but name no button set, so the style keeps OkOnly.
    if (buttons >= int(MessageButtons::OkOnly) && buttons <= int(MessageButtons::RetryCancel))
        style.buttons = MessageButtons(buttons);

    switch (flags & 0x70) {
    case vbCritical:
    case vbQuestion:
    case vbExclamation:
    case vbInformation:
        // The cast is sound because the cases let through only values that MessageIcon also has; a
        // mix such as 16 + 64 = 80 goes to the default.
        style.icon = MessageIcon(flags & 0x70);
        break;
    default:
        style.icon = MessageIcon::None;
        break;
    }

    switch (flags & 0xF00) {
    case vbDefaultButton2:
        style.defaultButton = MessageDefaultButton::Second;
        break;
    case vbDefaultButton3:
        style.defaultButton = MessageDefaultButton::Third;
        break;
    default:
        style.defaultButton = MessageDefaultButton::First;
        break;
    }
    return style;
}

int toVbFlags(MessageIcon icon, MessageButtons buttons, MessageDefaultButton defaultButton)
{
    // Adding works as a bitwise or here because the three enums share no bits: 32 + 4 + 256 gives
    // 292, which fromVbFlags splits back into the same parts.
    return int(icon) + int(buttons) + int(defaultButton);
}

QList<MessageAnswer> answersOf(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkOnly:
        return { MessageAnswer::Ok };
    case MessageButtons::OkCancel:
        return { MessageAnswer::Ok, MessageAnswer::Cancel };
    case MessageButtons::AbortRetryIgnore:
        return { MessageAnswer::Abort, MessageAnswer::Retry, MessageAnswer::Ignore };
    case MessageButtons::YesNoCancel:
        return { MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Cancel };
    case MessageButtons::YesNo:
        return { MessageAnswer::Yes, MessageAnswer::No };
    case MessageButtons::RetryCancel:
        return { MessageAnswer::Retry, MessageAnswer::Cancel };
    }
    // Reached only by a value cast from outside the enum; the list is never empty, which
    // defaultAnswer relies on when it takes the first entry.
    return { MessageAnswer::Ok };
}

MessageAnswer defaultAnswer(MessageButtons buttons, MessageDefaultButton defaultButton)
{
    const QList<MessageAnswer> answers = answersOf(buttons);
    // The enum values are multiples of 256, so dividing gives a zero-based position: Third is 512
    // / 256 = 2. YesNo has two answers, so 2 is past its end and Yes is returned.
    const qsizetype index = int(defaultButton) / 256;
    return index < answers.size() ? answers.at(index) : answers.first();
}

MessageRequest MessageRequest::fromVb(const QString &text, int flags, const QString &title)
{
    const MessageStyle style = fromVbFlags(flags);
    MessageRequest request;
    request.icon = style.icon;
    request.title = title;
    request.text = text;
    request.buttons = style.buttons;
    request.defaultButton = style.defaultButton;
    return request;
}

MessageService::~MessageService()
{
    MessageService *self = this;
    // Clears the pointer only if it still names this object; when another service has been
    // installed since, the exchange fails and that one stays.
    g_current.compare_exchange_strong(self, nullptr);
}

MessageAnswer MessageService::message(const MessageRequest &request)
{
    // The title is filled in on a copy, so the caller's request is unchanged and implementations
    // get the title to show. A service that forwards to another one passes this title along, and
    // it is not replaced again.
    MessageRequest shown = request;
    shown.title = programTitleOr(request.title);
    return showMessage(shown);
}

QString MessageService::inputBox(const InputRequest &request)
{
    InputRequest shown = request;
    shown.title = programTitleOr(request.title);
    return showInputBox(shown);
}

QString MessageService::openFileName(const FileDialogRequest &request)
{
    // Unlike boxes, dialogs get no program title here: an empty title reaches the implementation
    // as it is.
    return showOpenFileDialog(request);
}

QString MessageService::saveFileName(const FileDialogRequest &request)
{
    return showSaveFileDialog(request);
}

QString MessageService::chooseFolder(const FolderRequest &request)
{
    return showFolderDialog(request);
}

PrinterDialogAnswer MessageService::printerDialog(const PrinterDialogRequest &request)
{
    return showPrinterDialog(request);
}

void MessageService::beep()
{
    soundBeep();
}

void MessageService::soundBeep()
{ }

PrinterDialogAnswer MessageService::showPrinterDialog(const PrinterDialogRequest &request)
{
    qWarning().noquote() << QStringLiteral("[%1] diálogo de impresora cancelado").arg(request.title);
    // Accepted stays false, so this is a cancel; copies and page range repeat the request instead
    // of falling back to 1.
    PrinterDialogAnswer answer;
    answer.copies = request.copies;
    answer.fromPage = request.fromPage;
    answer.toPage = request.toPage;
    return answer;
}

void setProgramTitle(const QString &title)
{
    const QMutexLocker lock(&g_titleLock);
    g_programTitle = title;
}

QString programTitle()
{
    {
        // The inner block frees the lock before the application object is asked, so no Qt call
        // runs while it is held.
        const QMutexLocker lock(&g_titleLock);
        if (!g_programTitle.isEmpty())
            return g_programTitle;
    }
    // Read as a property so that this engine needs no Gui module.
    if (const QCoreApplication *app = QCoreApplication::instance()) {
        const QString shown = app->property("applicationDisplayName").toString();
        if (!shown.isEmpty())
            return shown;
    }
    return QCoreApplication::applicationName();
}

MessageService *messages()
{
    // The pointer is loaded once and then tested, so a change in another thread between test and
    // return cannot yield null.
    MessageService *current = g_current.load();
    return current ? current : fallbackService();
}

MessageService *setMessageService(MessageService *service)
{
    // A caller may pass back what messages() gave it, which can be the fallback; storing null
    // instead keeps one single form for "none installed".
    if (service == fallbackService())
        service = nullptr;
    // Swapping in one atomic step makes the returned service exactly the one replaced, ready to be
    // put back later. Ownership does not move: the caller keeps the service alive while it is
    // installed.
    return g_current.exchange(service);
}

MessageAnswer msgBox(const QString &text, int flags, const QString &title)
{
    return messages()->message(MessageRequest::fromVb(text, flags, title));
}

QString inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    InputRequest request;
    request.prompt = prompt;
    request.title = title;
    request.defaultText = defaultText;
    return messages()->inputBox(request);
}

void beep()
{
    messages()->beep();
}

QStringList vbFilterToQt(QStringView filter)
{
    // Commas and blanks count as well as semicolons, because descriptions are written for people,
    // as in "Textos (*.txt, *.log)".
    static const QRegularExpression listSeparators(QStringLiteral("[;,\\s]+"));

    QStringList result;
    const QList<QStringView> parts = filter.split(u'|');
    // Parts are read in pairs, description then patterns; a last part without a partner is
    // dropped, so a text with no bar gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (QStringView pattern : parts.at(i + 1).split(u';')) {
            pattern = pattern.trimmed();
            if (!pattern.isEmpty())
                patterns.append(pattern.toString());
        }
        if (patterns.isEmpty())
            patterns.append(QStringLiteral("*"));
        const QString qtPatterns = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');

        const QString description = parts.at(i).trimmed().toString();
        if (description.isEmpty()) {
            // With no description the patterns serve as the text: "|*.txt" gives "*.txt (*.txt)".
            result.append(patterns.join(QLatin1Char(' ')) + QLatin1Char(' ') + qtPatterns);
            continue;
        }

        // A description that already ends with its own patterns keeps its text;
        // only the list inside the brackets takes Qt's form (blank-separated).
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (description.endsWith(QLatin1Char(')')) && open >= 0) {
            const QString inner = description.mid(open + 1, description.size() - open - 2);
            const QStringList listed = inner.split(listSeparators, Qt::SkipEmptyParts);
            // The lists match only with the same patterns in the same order, letter case aside;
            // the size test also keeps patterns.at(k) within range.
            bool same = listed.size() == patterns.size();
            for (qsizetype k = 0; same && k < listed.size(); ++k)
                same = listed.at(k).compare(patterns.at(k), Qt::CaseInsensitive) == 0;
            if (same) {
                result.append(description.left(open) + qtPatterns);
                continue;
            }
        }
        // Brackets holding something else are part of the description and stay: "Textos
        // (notas)|*.txt" gives "Textos (notas) (*.txt)".
        result.append(description + QLatin1Char(' ') + qtPatterns);
    }
    return result;
}

} // namespace common
