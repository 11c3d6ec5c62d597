/*
 * Fits a straight trend to the projected cash flows and writes a prediction band around it for
 * each row of the trend table. Ajustar has to fill the slope, intercept and standard error before
 * LimitedePrediccion uses them; an unfitted trend of zeros gives a band of zeros.
 * LimitedePrediccion reads the rows, computes in memory and writes last, so a failure in the
 * arithmetic reaches no row. The helpers report failure by throwing, and the trap in
 * LimitedePrediccion turns that into a message and false.
 */
#include "valuation/engine/limites.h"
#include "valuation/engine/consulta_p.h"

#include "common/errortrap.h"
#include "common/leastsquares.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "data/transactionguard.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <vector>

namespace valuation {

namespace {

const QString kSinLimites = QStringLiteral(
    "No se pueden calcular los limites de predicción, debe comprobar los datos introducidos en el Paso 3. "
    "La descricpión del error es:");

// One row of the trend table and what is written on it.
struct FilaTendencia
{
    // Kept as the variant that was read, so the update finds the same row by its key.
    QVariant idgrafico;
    qint16 x = 0;
    float yp = 0;
    double inferior = 0;
    double superior = 0;
};

std::vector<FilaTendencia> leerFilas(const QSqlDatabase &informes)
{
    QSqlQuery q(informes);
    if (!q.exec(QStringLiteral("SELECT idgrafico, x FROM tendencia")))
        throw falloSql(q);
    std::vector<FilaTendencia> filas;
    while (q.next()) {
        const QVariant x = q.value(1);
        if (x.isNull())
            throw common::VbError::invalidUseOfNull();
        filas.push_back({ q.value(0), common::CInt(x.toDouble()) });
    }
    // The mean of x of an empty table is Null.
    if (filas.empty())
        throw common::VbError::invalidUseOfNull();
    return filas;
}

void escribirFilas(const QSqlDatabase &informes, const std::vector<FilaTendencia> &filas)
{
    data::TransactionGuard transaccion(informes);
    if (!transaccion.isActive())
        throw falloSql(transaccion.textoFallo());
    QSqlQuery q(informes);
    if (!q.prepare(QStringLiteral(
            "UPDATE tendencia SET yp = ?, limiteinferior = ?, limitesuperior = ? WHERE idgrafico = ?")))
        throw falloSql(q);
    for (const FilaTendencia &f : filas) {
        q.addBindValue(double(f.yp));
        q.addBindValue(f.inferior);
        q.addBindValue(f.superior);
        q.addBindValue(f.idgrafico);
        if (!q.exec())
            throw falloSql(q);
    }
    if (!transaccion.commit())
        throw falloSql(transaccion.textoFallo());
}

} // namespace

bool TendenciaValoracion::Ajustar(const QList<double> &x, const QList<double> &y)
{
    const std::optional<common::LeastSquares> linea = common::leastSquares(x, y);
    if (!linea)
        return false;
    Correlacion = float(linea->correlation);
    Pendiente = float(linea->slope);
    Ordenada = float(linea->intercept);
    ErrorEstandar = float(linea->standardError);
    return true;
}

double TStudent(const QSqlDatabase &informes, int NumeroObservaciones)
{
    QSqlQuery q(informes);
    if (!q.prepare(QStringLiteral("SELECT t025 FROM tstudent WHERE gl = ?")))
        throw falloSql(q);
    // Slope and intercept use up two degrees of freedom: 5 points look up gl = 3.
    q.addBindValue(NumeroObservaciones - 2);
    if (!q.exec())
        throw falloSql(q);
    if (!q.next())
        throw common::VbError::noCurrentRecord();
    const QVariant t = q.value(0);
    if (t.isNull())
        throw common::VbError::invalidUseOfNull();
    return t.toDouble();
}

bool LimitedePrediccion(const QSqlDatabase &informes, common::MessageService &mensajes,
                        TendenciaValoracion &tendencia)
{
    return common::trappedWithPrefix(mensajes, kSinLimites, false, [&] {
        std::vector<FilaTendencia> filas = leerFilas(informes);
        // The row count is an Integer; the mean and the sums are Singles.
        const qint16 n = common::CInt(double(filas.size()));
        double sumaX = 0;
        float sumaX2 = 0;
        for (const FilaTendencia &f : filas) {
            sumaX += f.x;
            sumaX2 += float(f.x) * float(f.x);
        }
        const float mediaX = float(sumaX / n);
        const float sumaXCuadrado = float(sumaX * sumaX);
        // The sum of squared deviations from the mean, by its shortcut form: for x = 0, 1, 2 it is
        // 5 - 9 / 3 = 2. It is 0 when all x are equal, and the division by it below then fails.
        const float sxx = float(double(sumaX2) - double(sumaXCuadrado) / n);
        // Two projected years lie on their own line (no residual, no degree
        // of freedom): the limits are the line itself.
        const double t = n == 2 ? 0.0 : TStudent(informes, n);

        for (FilaTendencia &f : filas) {
            f.yp = tendencia.Pendiente * float(f.x) + tendencia.Ordenada;
            const double d = float(float(f.x) - mediaX);
            // The band widens away from the mean: for x = 0, 1, 2 the radicand is 1 + 1/3 + 0/2 =
            // 1.33 at x = 1 and 1 + 1/3 + 1/2 = 1.83 at either end.
            const double radicando = 1.0 + 1.0 / n + common::vbDivide(d * d, double(sxx));
            // Rounding to single precision can push sxx below 0; std::sqrt of a negative radicand
            // would give NaN rather than an error.
            if (radicando < 0)
                throw common::VbError::invalidProcedureCall();
            const double w = common::vbMultiply(double(tendencia.ErrorEstandar), std::sqrt(radicando));
            f.inferior = common::vbSubtract(f.yp, common::vbMultiply(t, w));
            f.superior = common::vbAdd(f.yp, common::vbMultiply(t, w));
        }
        // leerFilas refuses an empty table, so there is a first row to start from.
        double maximo = filas.front().superior;
        double minimo = filas.front().inferior;
        for (const FilaTendencia &f : filas) {
            maximo = std::max(maximo, f.superior);
            minimo = std::min(minimo, f.inferior);
        }
        // Narrowed before the write, so a failed conversion leaves the table untouched.
        const float limiteMaximo = common::CSng(maximo);
        const float limiteMinimo = common::CSng(minimo);

        escribirFilas(informes, filas);
        // Set only once the rows are committed, so the scale matches the stored limits.
        tendencia.LimiteMaximo = limiteMaximo;
        tendencia.LimiteMinimo = limiteMinimo;
        return true;
    });
}

} // namespace valuation
