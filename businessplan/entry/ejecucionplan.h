#pragma once

#include <functional>
#include <memory>

namespace businessplan {

class CDatos;
class EntradaPlan;
class Progreso;

// Makes the calculation object of a run (the window's factory).
using CrearCalculo = std::function<std::unique_ptr<CDatos>()>;

// CalcularPresupuestoInversion_Totales_cmd_Click without its window: a fresh
// calculation object from `crear`; the budget totals and the funding
// (EntradaPlan::CalcularPresupuestoInversion_Totales); then the object loaded
// with the plan as the funding stored it, and the statements built once more
// on collections that are dropped, so that what lasts of them is what they
// report (the data checks). The progress texts go to `progreso` (none: no
// texts); it neither shows nor hides any window. Answers the fresh object,
// loaded, for the caller to keep; null when the funding was refused (its
// message told why), nothing loaded or checked.
std::unique_ptr<CDatos> CalcularPresupuestoInversion_Totales_cmd(EntradaPlan &entrada, const CrearCalculo &crear,
                                                                 Progreso *progreso);

} // namespace businessplan
