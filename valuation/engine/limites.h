#pragma once

#include <QList>
#include <QSqlDatabase>

namespace common {
class MessageService;
}

namespace valuation {

// The trend of the projected free cash flows and the vertical scale that its
// prediction limits give, as the forecast window keeps them between runs (all
// start at 0), in single precision.
struct TendenciaValoracion
{
    float Correlacion = 0;
    float Pendiente = 0;
    float Ordenada = 0;
    float ErrorEstandar = 0;
    float LimiteMaximo = 0; // the largest upper limit
    float LimiteMinimo = 0; // the smallest lower limit

    // Fits y on x by least squares into the four trend values. With no line
    // (fewer than two distinct x) the values stay and the answer is false.
    bool Ajustar(const QList<double> &x, const QList<double> &y);
};

// Student's t of the prediction limits for NumeroObservaciones points: `t025`
// of the `tstudent` row whose `gl` is NumeroObservaciones - 2. Throws
// common::VbError: 3021 "No hay registro actual" when there is no such row,
// or the failed query's reason.
double TStudent(const QSqlDatabase &informes, int NumeroObservaciones);

// The 95 % prediction limits of every `tendencia` row of the local report
// database around the trend's line: `yp` on the line, `limiteinferior` and
// `limitesuperior`, written by key in one transaction; then LimiteMaximo and
// LimiteMinimo. Any failure (no Student's t for the row count, all x equal, a
// database error) shows "No se pueden calcular los limites de predicción, ..."
// with the description (error icon), changes nothing and answers false.
bool LimitedePrediccion(const QSqlDatabase &informes, common::MessageService &mensajes,
                        TendenciaValoracion &tendencia);

} // namespace valuation
