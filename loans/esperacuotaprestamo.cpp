/*
 * Runs the bounded retry that follows saving a loan, as a small state machine driven by its
 * caller. empezar arms it and resets the count, then each intentar rereads the instalment and
 * either ends the wait or asks for another try. A result other than Esperar leaves it disarmed.
 */
#include "loans/esperacuotaprestamo.h"

#include "common/errortrap.h"

#include <cmath>
#include <utility>

namespace loans {

void EsperaCuotaPrestamo::empezar(qint64 idprestamo, double cuota, LeerCuota leer)
{
    m_leer = std::move(leer);
    m_idprestamo = idprestamo;
    m_cuota = cuota;
    m_intentos = 0;
    m_activa = true;
}

void EsperaCuotaPrestamo::cancelar()
{
    m_activa = false;
    m_leer = nullptr;
}

bool EsperaCuotaPrestamo::mismaCuota(double guardada, double calculada)
{
    return std::fabs(guardada - calculada) < Tolerancia;
}

EsperaCuotaPrestamo::Resultado EsperaCuotaPrestamo::intentar(common::MessageService &mensajes)
{
    if (!m_activa)
        return Resultado::Agotada;
    ++m_intentos;
    try {
        // An empty reader counts as nothing found, so the try is spent like any other.
        const std::optional<double> guardada = m_leer ? m_leer(m_idprestamo) : std::nullopt;
        if (guardada && mismaCuota(*guardada, m_cuota)) {
            cancelar();
            return Resultado::Encontrada;
        }
    } catch (...) {
        cancelar();
        common::showErrorWithPrefix(mensajes, u"Error en Guardar Prestamo: ",
                                    common::currentErrorDescription());
        return Resultado::Fallo;
    }
    // Tries 1 to 9 give Esperar; the tenth falls through and ends the wait.
    if (m_intentos < MaximoIntentos)
        return Resultado::Esperar;
    cancelar();
    common::showErrorWithPrefix(mensajes, u"Error en Guardar Prestamo: ",
                                u"No se ha encontrado la cuota del préstamo guardado.");
    return Resultado::Agotada;
}

} // namespace loans
