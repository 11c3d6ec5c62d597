#pragma once

namespace strategic {

class CDatos;

// One projection run at a time in the program. The entry that starts a run
// (the data-entry window's Calcular, a test, the benchmark) holds a guard
// for the whole run. Taking it while another guard is held is refused with
// "Ya hay un cálculo en curso. Espere a que termine." (exclamation icon,
// through the message service of datos) and acquired() is false. While
// held, the messages of the run are kept back by the message filter of
// datos and shown, each distinct one once, when the guard goes.
class RunGuard
{
public:
    explicit RunGuard(CDatos &datos);
    ~RunGuard();
    RunGuard(const RunGuard &) = delete;
    RunGuard &operator=(const RunGuard &) = delete;

    bool acquired() const { return m_acquired; }
    // A guard is held somewhere in the program.
    static bool held();

private:
    CDatos &m_datos;
    bool m_acquired = false;
};

} // namespace strategic
