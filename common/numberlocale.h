#pragma once

#include <QString>
#include <QStringList>

namespace common {

// The program-wide locale setting for number and date texts: separators,
// currency symbol, month and day names and the named date patterns. It is
// never taken from the system locale, so that every run (and CI) writes the
// same texts. The default is Spanish.
struct NumberLocale
{
    QString decimalSeparator;
    QString thousandsSeparator;
    QString currencySymbol;
    QString dateSeparator;
    QString timeSeparator;
    QStringList monthNames; // 12 entries, January first
    QStringList shortMonthNames; // 12 entries
    QStringList dayNames; // 7 entries, Sunday first (as VB's Weekday)
    QStringList shortDayNames; // 7 entries, Sunday first
    QString trueText; // CStr(True)
    QString falseText; // CStr(False)
    // Named formats, written in VB's own pattern language (see vbformat.h).
    QString shortDatePattern;
    QString longDatePattern;
    QString longTimePattern;
    QString shortTimePattern;

    // Spanish: "," decimal, "." thousands, "€"; "dd/mm/yyyy"; "1.234,50 €".
    static NumberLocale spanish();

    static const NumberLocale &current();
    static void setCurrent(const NumberLocale &locale);
};

} // namespace common
