/*
 * Stands between callers and a base message service and, while held, keeps back OK-only boxes or
 * drops their repeats. Requests arrive through the public MessageService entries, which fill in an
 * empty title first, so boxes are compared with the title they would show. Other requests go on to
 * the base at once.
 */
#include "common/messagefilter.h"

#include <algorithm>
#include <utility>

namespace common {

MessageFilter::MessageFilter(MessageService &base)
    : m_base(base)
{ }

MessageFilter::~MessageFilter()
{
    // Boxes still kept are shown here, so the base service must outlive the filter.
    release();
}

namespace {

bool contains(const QList<MessageRequest> &list, const MessageRequest &request)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const MessageRequest &k) {
        // Buttons need no comparing: only OK-only boxes enter either list.
        return k.icon == request.icon && k.title == request.title && k.text == request.text;
    });
}

} // namespace

void MessageFilter::hold(Mode mode)
{
    if (m_held && m_mode != mode)
        release();
    m_held = true;
    m_mode = mode;
}

void MessageFilter::release()
{
    if (!m_held)
        return;
    m_held = false;
    m_seen.clear();
    // Hold and lists are reset before the replay, so a box raised through this filter meanwhile
    // passes and cannot change the list being walked.
    const QList<MessageRequest> kept = std::exchange(m_kept, {});
    for (const MessageRequest &request : kept)
        m_base.message(request);
}

MessageAnswer MessageFilter::showMessage(const MessageRequest &request)
{
    if (!m_held || request.buttons != MessageButtons::OkOnly)
        return m_base.message(request);
    if (m_mode == Mode::FirstOnly) {
        if (contains(m_seen, request))
            return MessageAnswer::Ok;
        m_seen.append(request);
        return m_base.message(request);
    }
    if (!contains(m_kept, request))
        m_kept.append(request);
    // OK is the one answer such a box can give, so the caller goes on as if it had been read.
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
