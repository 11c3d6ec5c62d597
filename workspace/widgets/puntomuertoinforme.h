#pragma once

#include <QtGlobal>

#include <functional>

namespace workspace {

class EspacioInforme;

// Whether the model holds the data its break-even chart needs; the check
// shows its own message when it does not. `bpgc`: the store's flag (the
// accounts of the 2007 plan).
using DatosPuntoMuerto = std::function<bool(EspacioInforme &espacio, bool bpgc)>;

// The break-even step of a report road: when the chosen analyses hold the
// break-even analysis (13) and `hayDatos` passes, the model's break-even
// chart is drawn on the report window's surface and saved as the picture of
// scenario 1 ("\preview\pm1"), the pictures of earlier runs deleted first.
// `tablaVariables` is the variables table the chart reads (5 the period's
// own, 4 the next year's: a business plan's year 1). True when the chart
// was saved; any failure gives false.
bool IncluirPuntoMuerto(EspacioInforme &espacio, const DatosPuntoMuerto &hayDatos, qint16 tablaVariables);

} // namespace workspace
