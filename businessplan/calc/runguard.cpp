/*
 * One flag for the whole process, taken by the constructor and given back by the destructor, which
 * does nothing for a refused guard.
 */
#include "businessplan/calc/runguard.h"

#include "businessplan/calc/cdatos.h"
#include "common/messageservice.h"

namespace businessplan {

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
        datos.mensajes().base().message(aviso);
        return;
    }
    enCurso = true;
    m_acquired = true;
    m_datos.mensajes().hold();
    m_datos.hallazgos().hold();
}

RunGuard::~RunGuard()
{
    if (!m_acquired)
        return;
    // The flag falls last, so a run started while the kept boxes are being shown is still refused.
    m_datos.hallazgos().release();
    m_datos.mensajes().release();
    enCurso = false;
}

bool RunGuard::held()
{
    return enCurso;
}

} // namespace businessplan
