/*
 * Keeps one program-wide flag that an acquired guard sets and clears again when destroyed; a guard
 * made meanwhile warns and stays unacquired.
 */
#include "valuation/engine/guardavaloracion.h"

#include "common/messageservice.h"

namespace valuation {

namespace {
bool enCurso = false;
}

GuardaValoracion::GuardaValoracion(common::MessageService &mensajes)
{
    if (enCurso) {
        common::MessageRequest aviso;
        aviso.icon = common::MessageIcon::Exclamation;
        aviso.text = QStringLiteral("Ya hay una valoración en curso. Espere a que termine.");
        mensajes.message(aviso);
        return;
    }
    enCurso = true;
    m_acquired = true;
}

GuardaValoracion::~GuardaValoracion()
{
    // A refused guard must not clear the flag, which belongs to the run still going.
    if (m_acquired)
        enCurso = false;
}

bool GuardaValoracion::held()
{
    return enCurso;
}

} // namespace valuation
