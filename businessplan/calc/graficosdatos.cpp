/*
 * Builds the texts that feed the plan's charts from the statements held by a CDatos. The chart
 * functions pick a figure for each year, turn it into text and pass it through serie, which joins
 * the five years; several series are then joined with "#". cuentas and balances guard the way to
 * the statements and throw when there is no usable load, so the code after them dereferences the
 * collections without further checks. Accounts are read at position y for plan year y, balance
 * sheets at y + 1 for its end. porcentajeUmbralPlan takes its percentage from the database
 * instead.
 */
#include "businessplan/calc/graficosdatos.h"

#include "businessplan/calc/cdatos.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbformat.h"
#include "common/vbmath.h"
#include "common/xel.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"

#include <cmath>
#include <functional>

namespace businessplan {

namespace {

constexpr int Años = 5;

const C_PYGs &cuentas(const CDatos &datos)
{
    if (!datos.cargado() || !datos.pygs)
        throw common::VbError::objectNotSet();
    return *datos.pygs;
}

const C_Balances_Situacion &balances(const CDatos &datos)
{
    if (!datos.cargado() || !datos.Balances)
        throw common::VbError::objectNotSet();
    return *datos.Balances;
}

// The five values of one series, each followed by "@".
QString serie(const std::function<QString(int)> &valorAño)
{
    QString texto;
    for (int año = 1; año <= Años; ++año)
        texto += valorAño(año) + u'@';
    return texto;
}

// A number as the chart reads it; no "-0".
QString texto(double valor)
{
    return common::CStr(valor + 0.0);
}

} // namespace

QString rotulosAñosPlan()
{
    return serie([](int año) { return QStringLiteral("Año %1").arg(año); });
}

// The value goes through a text of seven significant digits and back to a number, because widening
// a float to double brings up digits the single never held: 0.1f widens to 0.10000000149 and would
// print that way.
QString textoPrecisionSimple(float valor)
{
    const double v = double(valor);
    // Zero and non-finite values skip the digit rounding below, and -0 comes out as plain 0.
    if (v == 0.0 || !std::isfinite(v))
        return texto(v == 0.0 ? 0.0 : v);
    // Seven significant digits, the precision a single holds.
    return texto(QString::number(v, 'g', 7).toDouble());
}

QString textoRentabilidadAño(double resultado, double patrimonioMedio)
{
    if (patrimonioMedio == 0.0)
        return QStringLiteral("0");
    const QString t = common::Format(resultado / patrimonioMedio * 100.0, QStringLiteral("##.##"));
    // ",", "-,": a return that rounds to nothing has no digit to read.
    for (const QChar c : t) {
        if (c.isDigit())
            return t;
    }
    return QStringLiteral("0");
}

double umbralInsolvenciaAño(double pasivoCorriente, double porcentaje)
{
    // Liabilities of 1234.56 at 10 percent give 123.456, which comes back from the text as 123.46.
    const QString dinero = common::Xel::FormatoMoneda(pasivoCorriente * (porcentaje / 100.0), false, true);
    return common::CDbl(dinero);
}

double porcentajeUmbralPlan(data::OConexionBasedatos &programa, qint64 idano)
{
    data::Recordset fila;
    if (!fila.open(programa.ConexionPersistente(),
                   QStringLiteral("SELECT porcentaje_umbral_insolvencia FROM mobe_datos WHERE idano = ?"),
                   { idano }))
        throw common::VbError::providerError(fila.lastErrorText());
    // No row: 3021 from the read.
    const QVariant valor = fila.value(u"porcentaje_umbral_insolvencia");
    return common::CDbl(common::Xel::SiesNulo_Poner_valor(valor, 10));
}

QString datosEvolucionGastos(const CDatos &datos)
{
    const C_PYGs &p = cuentas(datos);
    // Each amount is made positive first and single precision next, so expenses plot upwards
    // whatever their sign in the accounts.
    const auto gasto = [&](const std::function<double(const C_PYG &)> &importe) {
        return serie(
            [&](int año) { return textoPrecisionSimple(common::CSng(std::abs(importe(*p.Item(año))))); });
    };
    return gasto([](const C_PYG &c) { return c.Operaciones_continuadas.Aprovisionamientos.total(); }) + u'#'
        + gasto([](const C_PYG &c) { return c.Operaciones_continuadas.Gastos_de_Personal.total(); }) + u'#'
        + gasto([](const C_PYG &c) { return c.Operaciones_continuadas.Otros_gastos_explotacion.total(); })
        + u'#' + gasto([](const C_PYG &c) { return c.Gastos_financieros.total(); });
}

QString datosEvolucionVentas(const CDatos &datos)
{
    const C_PYGs &p = cuentas(datos);
    return serie([&](int año) {
        return texto(p.Item(año)->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios);
    });
}

QString datosRentabilidades(CDatos &datos)
{
    const C_PYGs &p = cuentas(datos);
    const C_Balances_Situacion &b = balances(datos);
    const auto patrimonio = [&](int posicion) {
        return b.Item(posicion)->Patrimonio_neto_y_Pasivo.Patrimonio_neto.total();
    };
    const QString anuales = serie([&](int año) {
        // The mean of the equity at the start and the end of the year; year 1 uses positions 1 and
        // 2. With 100 and 140 the mean is 120, and a result of 30 is then a return of 25 percent.
        const double medio = (patrimonio(año) + patrimonio(año + 1)) / 2.0;
        return textoRentabilidadAño(p.Item(año)->resultado_del_ejercicio(), medio);
    });
    // Taken once, outside the series, so that RentabilidadMedia, which can write warnings, does
    // not run five times.
    const QString media = common::Format(datos.RentabilidadMedia(), QStringLiteral("#0.0#"));
    return anuales + u'#' + serie([&](int) { return media; });
}

QString datosSolvencia(const CDatos &datos, double porcentaje)
{
    const C_Balances_Situacion &b = balances(datos);
    const QString umbral = serie([&](int año) {
        return texto(umbralInsolvenciaAño(b.Item(año + 1)->Patrimonio_neto_y_Pasivo.Pasivo_corriente.total(),
                                          porcentaje));
    });
    const QString tesoreria = serie([&](int año) {
        return texto(b.Item(año + 1)->activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria);
    });
    return umbral + u'#' + tesoreria + u'#' + serie([](int) { return QStringLiteral("0"); });
}

QString datosSolvencia(const CDatos &datos)
{
    // Called for its check alone: a plan without a load fails here, before the database is queried
    // for the percentage.
    balances(datos);
    return datosSolvencia(datos, porcentajeUmbralPlan(datos.programa(), datos.Idano));
}

} // namespace businessplan
