#pragma once

namespace businessplan {

class CDatos;

// One plan calculation at a time in the program. The entry that starts a
// run (the wizard's run, the report road, a test) holds a guard for the
// whole run; the loads inside it do not take one. Taking it while another
// guard is held is refused with "Ya hay un cálculo en curso. Espere a que
// termine." (exclamation icon, at once, through the message service that
// datos was given) and acquired() is false. While held, the boxes of datos are kept back and
// shown, each distinct one once, when the guard goes, and each distinct
// data check (code and text) is listed once.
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

} // namespace businessplan
