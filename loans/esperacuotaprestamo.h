#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

namespace common {
class MessageService;
}

namespace loans {

// The bounded wait after a saved loan: at most MaximoIntentos tries, PausaMs
// apart. The caller runs the pause on its own timer, so its window stays
// responsive; each try rereads the loans through the given reader and
// compares the stored instalment with the computed one.
class EsperaCuotaPrestamo
{
public:
    static constexpr int MaximoIntentos = 10;
    static constexpr int PausaMs = 500;
    // Stored and computed instalments closer than this are the same.
    static constexpr double Tolerancia = 0.00005;
    enum class Resultado { Encontrada, Esperar, Agotada, Fallo };

    // Rereads the loans and gives the stored instalment of the loan with
    // that key; nothing while the loan or its instalment is not there yet.
    // Throws on a failure.
    using LeerCuota = std::function<std::optional<double>(qint64 idprestamo)>;

    // A new wait for the loan and its instalment, taken when it was saved.
    void empezar(qint64 idprestamo, double cuota, LeerCuota leer);
    bool activa() const { return m_activa; }
    int intentos() const { return m_intentos; }
    // One try. Agotada after the last failing try shows "Error en Guardar
    // Prestamo: No se ha encontrado la cuota del préstamo guardado."; Fallo
    // shows "Error en Guardar Prestamo: " and the failure. Both end the wait,
    // as Encontrada does; Esperar asks for another try after the pause.
    Resultado intentar(common::MessageService &mensajes);
    void cancelar();

    // Whether a stored instalment stands for the computed one.
    static bool mismaCuota(double guardada, double calculada);

private:
    LeerCuota m_leer;
    qint64 m_idprestamo = 0;
    double m_cuota = 0.0;
    int m_intentos = 0;
    bool m_activa = false;
};

} // namespace loans
