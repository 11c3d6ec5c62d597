#pragma once

#include <QMetaType>
#include <QVariant>

namespace common {

// VB's Variant states over QVariant:
// - Empty (never set): an invalid QVariant, QVariant();
// - Null (no value, as a database column): a valid QVariant that isNull(),
//   such as QVariant::fromValue(nullptr) or what QSqlQuery::value() gives for
//   a NULL column (a QVariant of the column's type holding no value);
// - an error value (VB's CVErr): a QVariant holding an ErrorValue;
// - any other QVariant is a value.
struct ErrorValue
{
    int number = 0;

    friend bool operator==(const ErrorValue &, const ErrorValue &) = default;
};

bool isEmptyValue(const QVariant &value);
bool isNullValue(const QVariant &value);
bool isErrorValue(const QVariant &value);
// Empty, Null or an error value: no usable value.
bool isMissingValue(const QVariant &value);

QVariant emptyValue();
QVariant nullValue();
QVariant errorValue(int number);

// `fallback` when `value` is Empty, Null or an error value, else `value`.
QVariant nz(const QVariant &value, const QVariant &fallback);

// True for the metatypes of whole and floating-point numbers (chars included,
// bool and text excluded).
bool isNumberType(int metaTypeId);

} // namespace common

Q_DECLARE_METATYPE(common::ErrorValue)
