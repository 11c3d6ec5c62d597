#pragma once

#include <QHash>
#include <QString>

namespace charts {

// A chart label template filled in: "{value}" (the value as it reads on a
// chart: thousands grouped, whole units from a thousand on, below that at
// most two decimals without trailing zeros: "94.250", "12,5"),
// "{value|N}" (N decimals, the program-wide locale's decimal separator, no
// grouping), "{value|NTD}" (N decimals, T the thousands and D the decimal
// separator: "{value|2.,}"), "{={value}}" (as "{value}"; other expressions
// are left as written), and any other field named in `fields` ("{x}",
// "{slope|4}", "{intercept|4}") formatted the same way; literal text around
// them stays. Rounding as Format's: half away from zero on the decimal value.
QString formatLabel(const QString &pattern, double value, const QHash<QString, double> &fields = {});

// One number as a field of a template would show it: `decimals` < 0 for
// "{value}" (the thousands separator empty: the locale's), else that many decimals with the separators given (empty
// thousands: no grouping; empty decimal: the locale's).
QString formatNumber(double value, int decimals, const QString &thousands = QString(),
                     const QString &decimal = QString());

// Amounts as the charts and the report texts show them: the locale's
// thousands and decimal separators, `decimals` decimals and a non-breaking
// space before the unit ("2.250.000,00\u00A0€", "19,30\u00A0%"); no unit,
// no space. amountTemplate is the same as a label template for formatLabel.
QString formatAmount(double value, int decimals, const QString &unit);
QString amountTemplate(int decimals, const QString &unit);

// The decimals an axis step needs to be told apart, at most two: none for
// whole steps (axes of amounts show whole euros when their steps allow).
int stepDecimals(double step);

} // namespace charts
