#pragma once

#include <QString>

namespace businessplan {

// The wizard's money display format: four sections (positive, negative,
// zero, empty), two decimals, thousands grouped, a blank and the symbol:
// "###,###,###,##0.00 €;-###,###,###,##0.00 €;0.00 €;0.00 €".
QString formatoMonedaPresentacion(const QString &simbolo);
// Its edit format: the first two sections.
QString formatoMonedaEdicion(const QString &simbolo);

// The percent formats of the wizard: the values are stored in percent, so
// "%" is a literal (NumberBox's rule) and nothing is multiplied by 100.
inline constexpr char16_t FormatoPorcentaje[] = u"##0.00 %;;Null";
inline constexpr char16_t FormatoPorcentajeMatriz[] = u"##0.00%;;Null";
inline constexpr char16_t FormatoPorcentajeIva[] = u"% ###,###,###,##0.00";
inline constexpr char16_t FormatoAnos[] = u"###,###,###,##0 Años";
inline constexpr char16_t FormatoDotacion[] = u"% ###,###,###,##0.00 ";

} // namespace businessplan
