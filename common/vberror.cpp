/*
 * Builds run-time errors that pair a number with a description: one factory for each known case
 * fixes both, while a provider failure takes its text from the caller. The factories return the
 * error by value and leave the throw to the caller, as in `throw VbError::overflow()`.
 */
#include "common/vberror.h"

namespace common {

// The text is kept twice: as UTF-8 in the base class for what(), and as a QString for
// description().
VbError::VbError(int number, const QString &description)
    : std::runtime_error(description.toStdString())
    , m_number(number)
    , m_description(description)
{ }

VbError VbError::overflow()
{
    return VbError(Overflow, QStringLiteral("Desbordamiento"));
}

VbError VbError::typeMismatch()
{
    return VbError(TypeMismatch, QStringLiteral("No coinciden los tipos"));
}

VbError VbError::divisionByZero()
{
    return VbError(DivisionByZero, QStringLiteral("División por cero"));
}

VbError VbError::invalidProcedureCall()
{
    return VbError(InvalidProcedureCall, QStringLiteral("Llamada a procedimiento o argumento no válido"));
}

VbError VbError::invalidUseOfNull()
{
    return VbError(InvalidUseOfNull, QStringLiteral("Uso no válido de Null"));
}

VbError VbError::subscriptOutOfRange()
{
    return VbError(SubscriptOutOfRange, QStringLiteral("Subíndice fuera del intervalo"));
}

VbError VbError::noCurrentRecord()
{
    return VbError(NoCurrentRecord, QStringLiteral("No hay registro actual"));
}

VbError VbError::objectNotSet()
{
    return VbError(ObjectNotSet, QStringLiteral("Variable de objeto o bloque With no establecida"));
}

VbError VbError::providerError(const QString &description)
{
    return VbError(ProviderError, description);
}

} // namespace common
