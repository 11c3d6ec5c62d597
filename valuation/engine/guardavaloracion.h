#pragma once

namespace common {
class MessageService;
}

namespace valuation {

// One valuation at a time in the program. The entry that starts a valuation
// (the forecast window's Calcular, a test, a benchmark) holds a guard for
// the whole run: the run lets events run, so another road can reach the
// entry meanwhile. Taking a guard while another one is held is refused with
// "Ya hay una valoración en curso. Espere a que termine." (exclamation icon,
// through the message service given) and acquired() is false.
class GuardaValoracion
{
public:
    explicit GuardaValoracion(common::MessageService &mensajes);
    ~GuardaValoracion();
    GuardaValoracion(const GuardaValoracion &) = delete;
    GuardaValoracion &operator=(const GuardaValoracion &) = delete;

    bool acquired() const { return m_acquired; }
    // A guard is held somewhere in the program.
    static bool held();

private:
    bool m_acquired = false;
};

} // namespace valuation
