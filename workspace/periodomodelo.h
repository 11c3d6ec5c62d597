#pragma once

#include "common/programcontext.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace workspace {

// The period of a model as the workspace and the report show it.
struct PeriodoModelo
{
    QString texto; // "(Tercer Trimestre)", " del 01/02/2024 al 01/03/2024"...
    qint32 dias = 360; // NumeroDiasPeriodo
};

// The period text and length of a model from its period code (`trimestre`)
// and, for code 6, its dates (the short date format of the program-wide
// locale; days are end minus start). merovane writes "trimestre" in lower
// case. A code outside 0..6: "(No definido el Periodo)", 360. Dates that
// are no dates for code 6: none (the caller keeps its days).
std::optional<PeriodoModelo> TextoPeriodoModelo(common::ProgramId programa, const QVariant &trimestre,
                                                const QVariant &fechaInicio, const QVariant &fechaFinal);

} // namespace workspace
