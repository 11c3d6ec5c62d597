#pragma once

namespace loans {

// An optional in/out argument of the loan operations. Made from a variable
// (a non-const lvalue of exactly T) it refers to it, so that the operation
// writes the value it ends with (a marker replaced by the loan's own field)
// back into the caller's variable; made from a value (a literal, a const, a
// variable of another type) it carries a copy that the operation may change
// without the caller seeing it.
//
//   qint16 k = 500;
//   prestamo.interesespagadoshastalafecha(k);   // k now holds the last instalment
//   prestamo.GradoEndeudamientoFinanciero(Currency(30000.0), Currency(-1.0));
template<class T> class InOut
{
public:
    InOut(T &variable)
        : m_variable(&variable)
    { }
    InOut(const T &value)
        : m_value(value)
    { }

    T &get() { return m_variable ? *m_variable : m_value; }
    operator T &() { return get(); }
    // True when the argument refers to a caller's variable.
    bool writesBack() const { return m_variable != nullptr; }

private:
    T *m_variable = nullptr;
    T m_value {};
};

} // namespace loans
