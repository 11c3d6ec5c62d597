#pragma once

#include <QHash>
#include <QString>

namespace charts {

// A chart label template filled in: "{value}" (CStr of the value),
// "{value|N}" (N decimals, the program-wide locale's decimal separator, no
// grouping), "{value|NTD}" (N decimals, T the thousands and D the decimal
// separator: "{value|2.,}"), "{={value}}" (as "{value}"; other expressions
// are left as written), and any other field named in `fields` ("{x}",
// "{slope|4}", "{intercept|4}") formatted the same way; literal text around
// them stays. Rounding as Format's: half away from zero on the decimal value.
QString formatLabel(const QString &pattern, double value, const QHash<QString, double> &fields = {});

// One number as a field of a template would show it: `decimals` < 0 for
// "{value}", else that many decimals with the separators given (empty
// thousands: no grouping; empty decimal: the locale's).
QString formatNumber(double value, int decimals, const QString &thousands = QString(),
                     const QString &decimal = QString());

} // namespace charts
