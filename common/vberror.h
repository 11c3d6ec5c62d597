#pragma once

#include <QString>

#include <stdexcept>

namespace common {

// A run-time error with the number and Spanish description that VB's
// runtime gave it. Engines throw it; the error trap at a procedure boundary
// turns it into "Error en <procedure>: <description>".
class VbError : public std::runtime_error
{
public:
    enum Number {
        DivisionByZero = 11,
        Overflow = 6,
        TypeMismatch = 13,
        InvalidProcedureCall = 5,
        InvalidUseOfNull = 94,
        SubscriptOutOfRange = 9,
        NoCurrentRecord = 3021,
        ObjectNotSet = 91,
        ProviderError = -2147467259,
    };

    VbError(int number, const QString &description);

    int number() const noexcept { return m_number; }
    QString description() const { return m_description; }

    static VbError overflow();
    static VbError typeMismatch();
    static VbError divisionByZero();
    static VbError invalidProcedureCall();
    static VbError invalidUseOfNull();
    // An index outside a list, array or collection.
    static VbError subscriptOutOfRange();
    // A read past the last row of a recordset or query.
    static VbError noCurrentRecord();
    // An object used before it was made (statements not computed).
    static VbError objectNotSet();
    // A failure the database gave; the description is what the user reads.
    static VbError providerError(const QString &description);

private:
    int m_number;
    QString m_description;
};

} // namespace common
