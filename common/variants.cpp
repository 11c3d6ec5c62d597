/*
 * Tells apart VB's Empty, Null and error states held in a QVariant, makes each of them, and lets
 * nz swap any of them for a fallback.
 */
#include "common/variants.h"

namespace common {

bool isEmptyValue(const QVariant &value)
{
    return !value.isValid();
}

bool isNullValue(const QVariant &value)
{
    // QVariant().isNull() is true as well, so the isValid() test is what keeps Empty from counting
    // as Null.
    return value.isValid() && value.isNull();
}

bool isErrorValue(const QVariant &value)
{
    // The type must match exactly, so a plain Int 13 is not taken for an error value.
    return value.metaType() == QMetaType::fromType<ErrorValue>();
}

bool isMissingValue(const QVariant &value)
{
    return !value.isValid() || value.isNull() || isErrorValue(value);
}

QVariant emptyValue()
{
    return QVariant();
}

QVariant nullValue()
{
    return QVariant::fromValue(nullptr);
}

QVariant errorValue(int number)
{
    return QVariant::fromValue(ErrorValue { number });
}

QVariant nz(const QVariant &value, const QVariant &fallback)
{
    return isMissingValue(value) ? fallback : value;
}

bool isNumberType(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace common
