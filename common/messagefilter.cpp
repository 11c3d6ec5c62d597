#include "common/messagefilter.h"

#include <algorithm>
#include <utility>

namespace common {

MessageFilter::MessageFilter(MessageService &base)
    : m_base(base)
{ }

MessageFilter::~MessageFilter()
{
    release();
}

void MessageFilter::hold()
{
    m_held = true;
}

void MessageFilter::release()
{
    if (!m_held)
        return;
    m_held = false;
    const QList<MessageRequest> kept = std::exchange(m_kept, {});
    for (const MessageRequest &request : kept)
        m_base.message(request);
}

MessageAnswer MessageFilter::showMessage(const MessageRequest &request)
{
    if (!m_held || request.buttons != MessageButtons::OkOnly)
        return m_base.message(request);
    const bool seen = std::any_of(m_kept.cbegin(), m_kept.cend(), [&](const MessageRequest &k) {
        return k.icon == request.icon && k.title == request.title && k.text == request.text;
    });
    if (!seen)
        m_kept.append(request);
    return MessageAnswer::Ok;
}

QString MessageFilter::showInputBox(const InputRequest &request)
{
    return m_base.inputBox(request);
}

QString MessageFilter::showOpenFileDialog(const FileDialogRequest &request)
{
    return m_base.openFileName(request);
}

QString MessageFilter::showSaveFileDialog(const FileDialogRequest &request)
{
    return m_base.saveFileName(request);
}

QString MessageFilter::showFolderDialog(const FolderRequest &request)
{
    return m_base.chooseFolder(request);
}

PrinterDialogAnswer MessageFilter::showPrinterDialog(const PrinterDialogRequest &request)
{
    return m_base.printerDialog(request);
}

void MessageFilter::soundBeep()
{
    m_base.beep();
}

} // namespace common
