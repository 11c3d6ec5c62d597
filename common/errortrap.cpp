/*
 * Builds error messages and sends them to a message service, and turns the exception being handled
 * into text. The overloads without a service fetch the current one and pass on to those that take
 * it. The traps in the header join both halves: inside their catch block they ask for the
 * description, then show it.
 */
#include "common/errortrap.h"

#include "common/vberror.h"

#include <exception>

namespace common {

void showError(MessageService &mensajes, QStringView procedure, QStringView description)
{
    showErrorWithPrefix(mensajes, QString(u"Error en " + procedure + u": "), description,
                        MessageIcon::Critical);
}

void showErrorWithPrefix(MessageService &mensajes, QStringView prefix, QStringView description,
                         MessageIcon icon)
{
    // An empty title: the service fills in the program's title.
    MessageRequest request;
    request.icon = icon;
    request.text = prefix + description;
    request.buttons = MessageButtons::OkOnly;
    mensajes.message(request);
}

void showError(QStringView procedure, QStringView description)
{
    showError(*messages(), procedure, description);
}

void showErrorWithPrefix(QStringView prefix, QStringView description, MessageIcon icon)
{
    showErrorWithPrefix(*messages(), prefix, description, icon);
}

QString currentErrorDescription()
{
    const std::exception_ptr current = std::current_exception();
    // Outside a catch block there is nothing to rethrow, and rethrowing a null pointer is
    // undefined.
    if (!current)
        return QString();
    try {
        // Throwing it again lets the handlers below pick by type. VbError stands first so that its
        // own description is used.
        std::rethrow_exception(current);
    } catch (const VbError &error) {
        return error.description();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        // Not one of ours: there is no description to give.
        return QStringLiteral("Error inesperado");
    }
}

} // namespace common
