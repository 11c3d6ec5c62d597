/*
 * Puts the questions that come before a window closes: one function repeats a caller's save until
 * it succeeds or the user gives up, the other asks a single yes or no. Both ask through the
 * MessageService passed in and answer true when the close may go on.
 */
#include "common/guardarantesdecerrar.h"

#include "common/messageservice.h"

namespace common {

bool guardarAntesDeCerrar(MessageService &mensajes, const std::function<bool()> &guardar)
{
    while (!guardar()) {
        common::MessageRequest pregunta;
        pregunta.icon = common::MessageIcon::Exclamation;
        pregunta.text = QStringLiteral(
            "Los datos introducidos no se han guardado.\n\n"
            "Pulse Sí para intentarlo de nuevo, No para cerrar sin guardar (se pierde lo introducido) "
            "o Cancelar para volver a la ventana.");
        pregunta.buttons = common::MessageButtons::YesNoCancel;
        switch (mensajes.message(pregunta)) {
        case common::MessageAnswer::Yes:
            // This continues the while loop, not the switch, so guardar runs again.
            continue;
        case common::MessageAnswer::No:
            return true;
        // Any answer but Yes or No keeps the window open.
        default:
            return false;
        }
    }
    return true;
}

bool preguntarCierre(MessageService &mensajes, const QString &que, const QString &consecuencia, bool sePierde)
{
    common::MessageRequest pregunta;
    pregunta.icon = common::MessageIcon::Question;
    pregunta.text = QStringLiteral("¿Desea cerrar %1?\n\n%2").arg(que, consecuencia);
    pregunta.buttons = common::MessageButtons::YesNo;
    if (sePierde)
        pregunta.defaultButton = common::MessageDefaultButton::Second;
    return mensajes.message(pregunta) == common::MessageAnswer::Yes;
}

} // namespace common
