#pragma once

#include <QString>

namespace common {

// What a user typed into a number box or a grid cell, read the way the
// suite shows numbers (the locale setting, Spanish by default): "." groups
// thousands in threes and "," marks the decimals, so "12.000" is 12000 and
// "1.234,5" is 1234.5. A single "." that cannot be a thousands mark ("2.5",
// "4.75") is read as the decimal point, never as a thousands mark. A sign in
// front or behind, parentheses for a negative, and "%" or the currency sign
// behind the number are allowed; nothing else is.
struct TypedNumber
{
    enum Status { Empty, Ok, NotNumeric };
    Status status = Empty;
    double value = 0.0;

    bool isEmpty() const { return status == Empty; }
    bool isOk() const { return status == Ok; }
};

TypedNumber readTypedNumber(const QString &text);

// The message for a text that is not a number: it quotes the text (cut when
// long) and shows the expected form with the current separators.
QString typedNumberMessage(const QString &text);

// The message for a number outside [minimum, maximum].
QString typedNumberRangeMessage(double minimum, double maximum);
// The same naming the field, a singular subject with its article ("El
// margen de contribución"), the bounds grouped in thousands and followed by
// the unit when there is one ("%", "€"): "El margen de contribución debe
// estar entre 0 % y 100 %.". A bound at the double's limit is no bound: the
// message gives only the other. An empty field gives the message above.
QString typedNumberRangeMessage(double minimum, double maximum, const QString &field, const QString &unit);

} // namespace common
