/*
 * Admits one guard at a time through a flag shared by the whole process, and holds the message
 * service from acquisition to destruction.
 */
#include "strategic/engine/runguard.h"

#include "common/messageservice.h"
#include "strategic/engine/cdatos.h"

namespace strategic {

namespace {
bool enCurso = false;
}

RunGuard::RunGuard(CDatos &datos)
    : m_datos(datos)
{
    if (enCurso) {
        common::MessageRequest aviso;
        aviso.icon = common::MessageIcon::Exclamation;
        aviso.text = QStringLiteral("Ya hay un cálculo en curso. Espere a que termine.");
        datos.mensajes().message(aviso);
        return;
    }
    enCurso = true;
    m_acquired = true;
    m_datos.mensajes().hold();
}

RunGuard::~RunGuard()
{
    // A refused guard must leave the flag and the held messages to the guard that owns them.
    if (!m_acquired)
        return;
    m_datos.mensajes().release();
    enCurso = false;
}

bool RunGuard::held()
{
    return enCurso;
}

} // namespace strategic
