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
            continue;
        case common::MessageAnswer::No:
            return true;
        default:
            return false;
        }
    }
    return true;
}

} // namespace common
