#pragma once

#include <QtGlobal>

#include <functional>

namespace common {
class MessageService;
class ReportVariableStore;
} // namespace common

namespace businessplan {

class CDatos;

// Where the preliminary report's text blocks go: the block of
// cuerpoanalisis with that idanalisis and epigrafe, appended in call order.
using AnadirBloque = std::function<void(qint32 idanalisis, qint32 epigrafe)>;

// The text group of the scorecard blocks and the opening block.
inline constexpr qint32 GrupoTextosCMI = 2;
inline constexpr qint32 GrupoTextoInicial = 0;
inline constexpr qint32 EpigrafeTextoInicial = -2;

// AñadirTextoInicial: the opening block (0, -2).
void AñadirTextoInicial(const AnadirBloque &anadir);

// SeleccionarTextosCMI: the scorecard blocks of group 2 chosen from table
// "variables" of `variables` and the opening balance sheet of `datos`, in
// order: 0; the block of "@epi_cmi@" (compared in lower case; epi4 to epi6
// split by "@posicion@" not above 50 / above it); the financing block of
// "@%grado_autonomia_inicial@" (100 or more: 19) or else of the short-term
// other financial debts and bank debts (both: 16, only the first: 17, only
// the bank: 18, neither: none); then 20, 21 and 22. A missing variable is
// warned of by the lookup and reads empty. Any error (the table, the
// balance sheet, the append) sounds a beep through `mensajes` and appends no
// further block.
void SeleccionarTextosCMI(common::ReportVariableStore &variables, const CDatos &datos,
                          const AnadirBloque &anadir, common::MessageService &mensajes);

} // namespace businessplan
