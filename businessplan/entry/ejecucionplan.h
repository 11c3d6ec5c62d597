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
// calculation object from `crear`, loaded with the plan as stored before the
// run; then the budget totals and the funding
// (EntradaPlan::CalcularPresupuestoInversion_Totales); then the statements
// built once more from the plan row as now stored, on collections that are
// dropped, so that what lasts of them is what they report (the data checks).
// The progress texts go to `progreso` (none: no texts); it neither shows nor
// hides any window. Answers the fresh object, loaded, for the caller to keep.
std::unique_ptr<CDatos> CalcularPresupuestoInversion_Totales_cmd(EntradaPlan &entrada, const CrearCalculo &crear,
                                                                 Progreso *progreso);

} // namespace businessplan
