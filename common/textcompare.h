#pragma once

#include <QString>
#include <QStringView>

namespace common {

// VB's text comparison (vbTextCompare): letter case is ignored, for accented
// and other non-ASCII letters too ("AÑO" = "año", "ÁRBOL" = "árbol"), but
// accents are not: "Á" differs from "A".
QString foldCase(QStringView text);
bool textEquals(QStringView a, QStringView b);

// Order for sorting in the Spanish way: by letters without accents first
// ("ñ" sorts after "n" as a letter of its own), then unaccented before
// accented; equal (0) exactly when textEquals. Negative, 0 or positive.
int textCompare(QStringView a, QStringView b);

} // namespace common
