#pragma once

#include "strategic/engine/cdatos.h"

#include <array>

namespace statements {
class C_PYG;
class c_Definicion_Proyeccion;
} // namespace statements

namespace strategic {

// What the projection of the accounts resolved once per run: the accounts of
// the five years and, for every projected year, the definition of each line
// it projects, so that an experiment looks up no path.
struct CDatos::PlanPYG
{
    // The lines set by a line procedure, in the order of the projection.
    static constexpr int kLineas = 31;

    // A block's collection as it was when resolved: its count and first
    // definition. A changed block makes the plan be resolved again.
    struct Huella
    {
        qint32 cuenta = -1;
        const void *primera = nullptr;
    };

    bool preparado = false;
    // The accounts of positions 1 to 5.
    std::array<statements::C_PYG *, 5> pygs {};
    // Per projected year (index k - 3): the turnover definition and the
    // definition of each line (null where the block lacks it).
    std::array<statements::c_Definicion_Proyeccion *, 3> cifraNegocios {};
    std::array<std::array<statements::c_Definicion_Proyeccion *, kLineas>, 3> lineas {};
    // Per projected year: the operating, financial-income and
    // financial-expense blocks.
    std::array<std::array<Huella, 3>, 3> huellas {};
};

// The run's key block, row writer and measures.
struct CDatos::EstadoRun
{
};

} // namespace strategic
