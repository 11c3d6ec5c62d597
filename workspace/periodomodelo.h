#pragma once

#include "common/programcontext.h"

#include <QDate>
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

// A date column of a model row as the engines give it: a QDate, a
// QDateTime or SQLite's ISO text; none for Null, Empty or what is no date.
std::optional<QDate> fechaModelo(const QVariant &valor);

// The period text and length of a model from its period code (`trimestre`)
// and, for code 6, its dates (the short date format of the program-wide
// locale; days are end minus start). merovane writes "trimestre" in lower
// case; the other programs (halvex too, which shows no period text) get
// the capitalised texts. A code outside 0..6: "(No definido el Periodo)",
// 360. A Null code, or dates that are no dates for code 6: none (the caller
// keeps its days).
std::optional<PeriodoModelo> TextoPeriodoModelo(common::ProgramId programa, const QVariant &trimestre,
                                                const QVariant &fechaInicio, const QVariant &fechaFinal);

} // namespace workspace
