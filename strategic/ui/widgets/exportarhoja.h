#pragma once

#include <QString>

namespace strategic {

class ContenidoGrid;

// The statements grid as a spreadsheet (.xlsx): every row with its seven
// shown columns: the captions as text, the marker column empty and the five
// years as numbers in the amount format. False with the reason in *motivo.
bool escribirHojaCalculo(const ContenidoGrid &contenido, const QString &simboloMoneda, const QString &fichero,
                         QString *motivo);

} // namespace strategic
