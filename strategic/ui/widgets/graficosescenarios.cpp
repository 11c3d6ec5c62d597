/*
 * Draws the eight scenario charts of a run, stores their figures as report variables and saves
 * each picture as PNG and BMP. CalcularGraficos calls one generated method per chart; each passes
 * its row of definiciones to dibujar, which builds the data text, draws lines and bands, and then
 * fills the target columns or hands over to umbralSolvencia or umbralQuiebra. InicializarGrafico
 * has to come first, since the later steps draw on the chart in m_grafico. Columns 1 and 2 are
 * entered years, 3 to 5 projected ones, whose plan data are indexed by k - 2.
 */
#include "strategic/ui/widgets/graficosescenarios.h"

#include "charts/chart.h"
#include "charts/forecastwindow.h"
#include "charts/imagewriter.h"
#include "charts/labelformat.h"
#include "charts/xelgraficoschartdirector.h"
#include "common/errortrap.h"
#include "common/reportvariables.h"
#include "common/vbformat.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "common/xel.h"
#include "loans/cprestamos.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/runguard.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <functional>

namespace strategic {

using common::Currency;

namespace {

// Alignment codes of the chart component.
constexpr qint16 Centrado = 5;
constexpr qint16 Derecha = 6;
constexpr qint16 Izquierda = 4;
constexpr charts::Color CasiNegro = 0x000001;
constexpr charts::Color Blanco = 0xFFFFFF;
constexpr charts::Color Rojo = 0xFF0000;
// What a text may take of a projected column, of the left panel and of the
// three columns together.
constexpr qint32 AnchoColumna = 103;
constexpr qint32 AnchoPanel = 222;
constexpr qint32 AnchoFilas = 330;
// The transparent colour of the chart component as the grid colours arrive.
constexpr float Transparente = -16777216.0f;

const QString &mascaras()
{
    static const QString carpeta = QStringLiteral("datoslocales/mask/gra");
    return carpeta;
}

// The mask folder below the installation folder LocalPath.
QString carpetaMascarasDe(const QString &LocalPath)
{
    return QDir(LocalPath).filePath(mascaras());
}

// The charts' masks, in the order of their definitions.
const QStringList &mascarasGraficos()
{
    // definiciones picks these by position, so this order, the order of its push_back calls and
    // the values of Orden have to change together.
    static const QStringList nombres {
        QStringLiteral("grafico_solvencia.png"),          QStringLiteral("beneficio_neto.png"),
        QStringLiteral("grafico_importe_neto.png"),       QStringLiteral("resultado_explotacion.png"),
        QStringLiteral("rentabilidad_financiera.png"),    QStringLiteral("grafico_posibilidad_quiebra.png"),
        QStringLiteral("grafico_gastos_explotacion.png"), QStringLiteral("resultado_financiero.png")
    };
    return nombres;
}

// Figures enter the data text through these two overloads, so a Currency is written in its own
// text form and not turned into a double first.
QString numero(double v)
{
    return common::CStr(v);
}

QString numero(Currency v)
{
    return v.toString();
}

// The unit after the field of a label template ("{value|2.,} €" gives "€").
QString unidadDe(const QString &plantilla)
{
    // A template without a closing brace comes back whole: lastIndexOf gives -1, so the copy
    // starts at 0.
    return plantilla.mid(plantilla.lastIndexOf(QLatin1Char('}')) + 1).trimmed();
}

// Amounts and percentages in the charts as the report texts give them.
QString importe(Currency v, const QString &unidad)
{
    return charts::formatAmount(v.toDouble(), 2, unidad);
}

QString porcentaje(double v)
{
    return charts::formatAmount(v, 2, QStringLiteral("%"));
}

QString porcentaje(Currency v)
{
    return porcentaje(v.toDouble());
}

QVariant valor(Currency v)
{
    return QVariant::fromValue(v);
}

} // namespace

// One row per chart: what the frame draws and writes. Variable names with
// %1 take the projected year's digit (1 to 3); an empty name is not written.
struct GraficosEscenarios::Definicion
{
    // A Resultado chart fills a column with target and compliance for each projected year. The
    // other two kinds leave dibujar before that part, so objetivo, fijado, cumplimiento and
    // negativo are not read for them.
    enum class Tipo { Resultado, Solvencia, Quiebra };
    // Tells for which projected years the value with the investment is stored: none, ano2 alone,
    // or each of them. The series itself is computed in all three cases.
    enum class Inversion { Ninguna, Ultima, Todas };
    // Banda makes one highlight call at zero and BandaYLinea a second one. The threshold charts
    // leave this at Ninguna and make their calls in their own methods.
    enum class Zonas { Ninguna, Banda, BandaYLinea };

    Tipo tipo = Tipo::Resultado;
    QString clave; // statistics key
    QString imagen; // picture name (previews)
    QString mascara; // mask file, lower case
    // A(k), I(k) and T(j); A(k) of the return-on-equity chart is currency.
    std::function<double(int)> importe;
    // Set only where the figure is a Currency at its source. dibujar takes its mere presence as
    // the sign of the return-on-equity chart and then also stores two more maxima, so setting it
    // on another row changes more than the number type. importe must be set beside it, because the
    // quartile and investment series read that one.
    std::function<Currency(int)> importeMoneda;
    // Called for projected columns only, k of 3 or more. The lambdas rely on this: most of them
    // ask for the interest of year k - 2, and the return on equity also reads column k - 1.
    std::function<double(int)> inversion;
    // Takes the projected year j, 1 to 3, and not the column k. It may stay empty only in rows
    // that never reach the target columns, since calling an empty std::function throws.
    std::function<Currency(int)> objetivo;
    // Whether the plan sets that year's target; one left empty shows as such.
    std::function<bool(int)> fijado;
    bool objetivoPorcentaje = false;
    bool etiquetaPorcentaje = false;
    qint16 tamanoEtiqueta = 8;
    // Draws the bands even when the plan has no stress test; otherwise TestStress decides.
    bool bandasSiempre = false;
    Zonas zonas = Zonas::Ninguna;
    bool cumplimientoRango = false; // Rango_Percentil instead of Uno_Menos
    // estimada, maximo and minimo are stored without a test for an empty name, so each row has to
    // fill them; inversionVar is needed only when modoInversion is not Ninguna.
    QString estimada, inversionVar;
    Inversion modoInversion = Inversion::Ninguna;
    QString maximo, anoMaximo, minimo, anoMinimo, anoN, cumplimiento, negativo;
};

namespace {

using Definicion = GraficosEscenarios::Definicion;

// The calendar year of column k.
qint16 anoColumna(const CDatos &datos, int k)
{
    // Column 1 is the year of desde: with 2023 there, column 2 is 2024 and the projected columns 3
    // to 5 are 2025 to 2027.
    return qint16(datos.desde.year() + k - 1);
}

const statements::c_Operaciones_continuadas &operaciones(const CDatos &datos, int k)
{
    return datos.Estados_Financieros.pygs.Item(k)->Operaciones_continuadas;
}

// The four operating expense lines of account k, as absolute values.
double gastos(const CDatos &datos, int k)
{
    const auto &o = operaciones(datos, k);
    // The absolute value is taken line by line, so that lines entered with different signs add up
    // instead of cancelling out: -300 and 200 give 500.
    return std::abs(o.Gastos_de_Personal) + std::abs(o.Aprovisionamientos.total())
        + std::abs(o.Amortizacion_del_inmobilizado.total()) + std::abs(o.Otros_gastos_explotacion.total());
}

double fondosPropios(const CDatos &datos, int k)
{
    return datos.Estados_Financieros.Balances.Item(k)
        ->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.total();
}

const C_IndicadorEConomico &economicos(const CDatos &datos, int j)
{
    return datos.Politicas_Estrategicas.Indicadores_Estrategicos.Item(j)->Economicos;
}

const C_ObjetivosFijados &fijados(const CDatos &datos, int j)
{
    return datos.Politicas_Estrategicas.Indicadores_Estrategicos.Item(j)->Fijados;
}

// Whether the plan has a loan: external financing with a loan row (the
// fresh empty loan has no principal, and its own instalment would be -1).
bool hayPrestamo(const c_datosExtra &extra)
{
    return extra.FinanciacionExterna && extra.Prestamo && extra.Prestamo->Principal != Currency();
}

// The loan's instalment; none without a loan.
double cuotaPrestamo(const c_datosExtra &extra)
{
    if (!hayPrestamo(extra))
        return 0.0;
    // The instalment is used as money going out. A negative result would raise the cash instead,
    // so it counts as no instalment.
    const double q = extra.Prestamo->ImporteCuota();
    return q < 0.0 ? 0.0 : q;
}

Currency unoMenos(const CDatos &datos)
{
    // The share left after tax: a rate of 0.25 gives 0.75. The rate is a fraction, unlike the
    // percentages of the extra data, which the lambdas divide by 100.
    return Currency(1.0) - datos.Politicas_Estrategicas.tasa_impositiva;
}

std::vector<Definicion> definiciones(CDatos &d)
{
    using T = Definicion::Tipo;
    using I = Definicion::Inversion;
    using Z = Definicion::Zonas;
    // The lambdas keep references to d and to this part of it, so the rows must not outlive the
    // CDatos. importe is copied into the captures that need it, because each f ends with its
    // block.
    const c_datosExtra &x = d.Politicas_Estrategicas.Datos_Extra;
    std::vector<Definicion> filas;

    // Solvency: cash and cash equivalents.
    {
        Definicion f;
        f.tipo = T::Solvencia;
        f.clave = QStringLiteral("NABVI");
        f.imagen = QStringLiteral("grafico_solvencia");
        f.mascara = mascarasGraficos().at(0);
        f.importe = [&d](int k) {
            return d.Estados_Financieros.Balances.Item(k)
                ->activo.Activo_Corriente.Efectivo_y_otros_activos.total();
        };
        // Cash with the investment: the principal comes in, the taxable base of the investment and
        // a year of instalments go out, and extra income and savings enter after tax. With a
        // turnover of 1,000,000, a rise of 10 % and u at 0.75, the income term adds 75,000.
        f.inversion = [&d, &x, imp = f.importe](int k) {
            const Currency u = unoMenos(d);
            const double q = cuotaPrestamo(x);
            // A year of instalments is the loan's own number of them.
            const qint32 fr = hayPrestamo(x) ? x.Prestamo->Fraccionamiento : 0;
            // Without a loan the principal, the instalment and their number are all 0, so the
            // financing terms drop out and the formula needs no second branch.
            const Currency principal = hayPrestamo(x) ? x.Prestamo->Principal : Currency();
            double v
                = (Currency(imp(k)) + principal - x.Base_imponible_inversion() - Currency(q) * fr).toDouble();
            const auto &o = operaciones(d, k);
            v += u * (x.IncrementoIngresosNetos / 100.0 * o.Importe_neto_de_la_cifra_de_negocios);
            // Depreciation, which gastos() includes, is left out here because it moves no cash;
            // using gastos() would overstate the saving.
            v += (std::abs(o.Aprovisionamientos.total()) + std::abs(o.Gastos_de_Personal)
                  + std::abs(o.Otros_gastos_explotacion.total()))
                * std::abs(x.DisminucionGastosExplotacion / 100.0) * u;
            return (Currency(v) + u * x.InteresAnuales(qint16(k - 2))).toDouble();
        };
        f.estimada = QStringLiteral("@NABVI_ESTIMADA_ANO%1@");
        f.inversionVar = QStringLiteral("@NABVI_ESTIMADA_ANO%1_inversion@");
        f.modoInversion = I::Todas;
        f.maximo = QStringLiteral("@MAX_NABVI_ESCENARIOS@");
        f.anoMaximo = QStringLiteral("@ANO_MAX_NABVI_ESCENARIOS@");
        f.minimo = QStringLiteral("@MIN_NABVI_ESCENARIOS@");
        f.anoMinimo = QStringLiteral("@ANO_MIN_NABVI_ESCENARIOS@");
        filas.push_back(f);
    }
    // Net profit.
    {
        Definicion f;
        f.clave = QStringLiteral("PYG20");
        f.imagen = QStringLiteral("Beneficio_Neto");
        f.mascara = mascarasGraficos().at(1);
        f.importe = [&d](int k) {
            return d.Estados_Financieros.pygs.Item(k)->resultado_del_ejercicio();
        };
        // Adds the after-tax effect of the investment to the year's profit. Profit 100,000,
        // turnover 1,000,000 with a 10 % rise, expenses 400,000 with a 5 % cut, 40,000 of
        // depreciation plus interest and u at 0.75 give 100,000 + 75,000 + 15,000 - 30,000 =
        // 160,000. The cut counts as a reduction whichever sign it was entered with.
        f.inversion = [&d, &x, imp = f.importe](int k) {
            const Currency u = unoMenos(d);
            const double ud = u.toDouble();
            double v = imp(k)
                + ud
                    * (x.IncrementoIngresosNetos / 100.0
                       * operaciones(d, k).Importe_neto_de_la_cifra_de_negocios);
            v += gastos(d, k) * std::abs(x.DisminucionGastosExplotacion / 100.0) * ud;
            return (Currency(v) - u * (x.Cuota_Amortizacion() + x.InteresAnuales(qint16(k - 2)))).toDouble();
        };
        f.objetivo = [&d](int j) {
            return economicos(d, j).BeneficioNeto;
        };
        f.fijado = [&d](int j) {
            return fijados(d, j).BeneficioNeto;
        };
        f.zonas = Z::BandaYLinea;
        f.estimada = QStringLiteral("@BN_ESTIMADA_ANO_N+%1@");
        f.inversionVar = QStringLiteral("@BN_ESTIMADA_ANO_N+%1_inversion@");
        f.modoInversion = I::Todas;
        f.maximo = QStringLiteral("@MAX_BN_ESCENARIOS@");
        f.anoMaximo = QStringLiteral("@ANO_MAX_BN_ESCENARIOS@");
        f.minimo = QStringLiteral("@MIN_BN_ESCENARIOS@");
        f.anoMinimo = QStringLiteral("@ANO_MIN_BN_ESCENARIOS@");
        f.anoN = QStringLiteral("@BN_ANO_N@");
        f.cumplimiento = QStringLiteral("@PROB_CUMPLIMIENTO_BN_ANO%1@");
        f.negativo = QStringLiteral("@PROB_BN_ANO%1<0@");
        filas.push_back(f);
    }
    // Net turnover.
    {
        Definicion f;
        f.clave = QStringLiteral("PYG1");
        f.imagen = QStringLiteral("Importe_Neto");
        f.mascara = mascarasGraficos().at(2);
        f.importe = [&d](int k) {
            return operaciones(d, k).Importe_neto_de_la_cifra_de_negocios;
        };
        // Turnover moves only by the expected rise and before tax: 1,000,000 with 10 % gives
        // 1,100,000. modoInversion stays at Ninguna in this row, so the value goes into the chart
        // data but into no variable.
        f.inversion = [&x, imp = f.importe](int k) {
            return imp(k) * (1.0 + x.IncrementoIngresosNetos / 100.0);
        };
        f.objetivo = [&d](int j) {
            return economicos(d, j).IngresoNetoCifraNegocios;
        };
        f.fijado = [&d](int j) {
            return fijados(d, j).IngresoNetoCifraNegocios;
        };
        f.estimada = QStringLiteral("@INCN_ESTIMADA_ANO_N+%1@");
        f.maximo = QStringLiteral("@MAX_INCN_ESCENARIOS@");
        f.anoMaximo = QStringLiteral("@ANO_MAX_INCN_ESCENARIOS@");
        f.minimo = QStringLiteral("@MIN_INCN_ESCENARIOS@");
        f.anoMinimo = QStringLiteral("@ANO_MIN_INCN_ESCENARIOS@");
        f.anoN = QStringLiteral("@INCN_ANO_N@");
        f.cumplimiento = QStringLiteral("@PROB_CUMPLIMIENTO_INCN_ANO%1@");
        filas.push_back(f);
    }
    // Operating result.
    {
        Definicion f;
        f.clave = QStringLiteral("PYGA1");
        f.imagen = QStringLiteral("Resultado_Explotacion");
        f.mascara = mascarasGraficos().at(3);
        f.importe = [&d](int k) {
            return d.Estados_Financieros.pygs.Item(k)->Resultado_de_Explotacion();
        };
        // This result stands before interest and tax, so the tax factor and the loan interest of
        // the net profit formula do not appear. A result of 200,000 with 100,000 more income,
        // 20,000 saved and 30,000 of new depreciation gives 290,000.
        f.inversion = [&d, &x, imp = f.importe](int k) {
            const double v = imp(k)
                + operaciones(d, k).Importe_neto_de_la_cifra_de_negocios * x.IncrementoIngresosNetos / 100.0
                + gastos(d, k) * std::abs(x.DisminucionGastosExplotacion / 100.0);
            return (Currency(v) - x.Cuota_Amortizacion()).toDouble();
        };
        f.objetivo = [&d](int j) {
            return economicos(d, j).Baii;
        };
        f.fijado = [&d](int j) {
            return fijados(d, j).Baii;
        };
        f.zonas = Z::Banda;
        f.estimada = QStringLiteral("@BAII_ESTIMADA_ANO_N+%1@");
        f.inversionVar = QStringLiteral("@BAII_ESTIMADA_ANO_N+%1_inversion@");
        // Stores the value of the last column alone; with ano2 at 5 that is
        // "@BAII_ESTIMADA_ANO_N+3_inversion@".
        f.modoInversion = I::Ultima;
        f.maximo = QStringLiteral("@MAX_BAII_ESCENARIOS@");
        f.anoMaximo = QStringLiteral("@ANO_MAX_BAII_ESCENARIOS@");
        f.minimo = QStringLiteral("@MIN_BAII_ESCENARIOS@");
        f.anoMinimo = QStringLiteral("@ANO_MIN_BAII_ESCENARIOS@");
        f.anoN = QStringLiteral("@BAII_ANO_N@");
        f.cumplimiento = QStringLiteral("@PROB_CUMPLIMIENTO_BAII_ANO%1@");
        f.negativo = QStringLiteral("@PROB_BAII_ANO%1<0@");
        filas.push_back(f);
    }
    // Return on equity: every value is already a percentage.
    {
        Definicion f;
        f.clave = QStringLiteral("RentabilidadFinanciera");
        f.imagen = QStringLiteral("Rentabilidad_Financiera");
        f.mascara = mascarasGraficos().at(4);
        f.importeMoneda = [&d](int k) {
            return d.Estados_Financieros.RentabilidadFinanciera(qint16(k), d.mensajes());
        };
        // Wraps the Currency form, so that both give the same figure and only the number type
        // differs.
        f.importe = [rf = f.importeMoneda](int k) {
            return rf(k).toDouble();
        };
        f.inversion = [&d, &x, rf = f.importeMoneda](int k) {
            const Currency u = unoMenos(d);
            const double ud = u.toDouble();
            const double incn = operaciones(d, k).Importe_neto_de_la_cifra_de_negocios;
            // X gathers the yearly after-tax gain of the investment, built as in the net profit
            // row: income plus savings less depreciation and interest.
            double X = ud * (x.IncrementoIngresosNetos / 100.0 * incn);
            X += ud * (gastos(d, k) * std::abs(x.DisminucionGastosExplotacion / 100.0));
            X = (Currency(X) - u * (x.Cuota_Amortizacion() + x.InteresAnuales(qint16(k - 2)))).toDouble();
            const double R = d.Estados_Financieros.pygs.Item(k)->resultado_del_ejercicio();
            const double F1 = fondosPropios(d, k - 1);
            const double F2 = fondosPropios(d, k);
            // U / D is the factor that turns the year's return into the return with the gain X in
            // both profit and closing equity. D is 2 * R * (F1 + F2 + X) written out. With R 10, X
            // 5, F1 90 and F2 110 the return is 10 %; U is 6000 and D 4100, so the result is 14.63
            // %, the same as 100 * 15 / 102.5.
            const double U = 2 * R * F1 + 2 * X * F1 + 2 * R * F2 + 2 * X * F2;
            const double D = 2 * R * F1 + 2 * R * F2 + 2 * R * X;
            // D is also 0 when F1 + F2 + X is 0. The closed form then returns 0 too, through its
            // guard or through a media of 0, so no path divides by zero.
            if (D != 0.0)
                return common::vbMultiply(rf(k).toDouble(), common::vbDivide(U, D));
            // A result of exactly 0: the same return in its closed form,
            // under the guard of the year's return on equity.
            if (F1 < 0.0 || F2 < 0.0 || (F1 + F2) / 2.0 <= 0.0)
                return 0.0;
            const double media = (F1 + F2 + X) / 2.0;
            return media == 0.0 ? 0.0 : common::vbMultiply(100.0, common::vbDivide(R + X, media));
        };
        f.objetivo = [&d](int j) {
            return economicos(d, j).RentabilidadFinanciera;
        };
        f.fijado = [&d](int j) {
            return fijados(d, j).RentabilidadFinanciera;
        };
        f.objetivoPorcentaje = true;
        f.etiquetaPorcentaje = true;
        f.tamanoEtiqueta = 11;
        f.zonas = Z::BandaYLinea;
        f.estimada = QStringLiteral("@RF_ESTIMADA_ANO_N+%1@");
        f.inversionVar = QStringLiteral("@RF_ESTIMADA_ANO_N+%1_inversion@");
        f.modoInversion = I::Todas;
        f.maximo = QStringLiteral("@MAX_RF_ESCENARIOS@");
        f.anoMaximo = QStringLiteral("@ANO_MAX_RF_ESCENARIOS@");
        f.minimo = QStringLiteral("@MIN_RF_ESCENARIOS@");
        f.anoMinimo = QStringLiteral("@ANO_MIN_RF_ESCENARIOS@");
        f.anoN = QStringLiteral("@RF_ANO_N@");
        f.cumplimiento = QStringLiteral("@PROB_CUMPLIMIENTO_RF_ANO%1@");
        f.negativo = QStringLiteral("@PROB_RF_ANO%1<0@");
        filas.push_back(f);
    }
    // Bankruptcy: equity.
    {
        Definicion f;
        f.tipo = T::Quiebra;
        f.clave = QStringLiteral("NPA");
        f.imagen = QStringLiteral("Grafico_Posibilidad_Quiebra");
        f.mascara = mascarasGraficos().at(5);
        f.importe = [&d](int k) {
            return d.Estados_Financieros.Balances.Item(k)->Patrimonio_neto_y_Pasivo.Patrimonio_neto.total();
        };
        // The year's after-tax gain, the same as in the net profit row, is added to equity,
        // because the result of the year forms part of it.
        f.inversion = [&d, &x, imp = f.importe](int k) {
            const Currency u = unoMenos(d);
            const auto &o = operaciones(d, k);
            double v
                = imp(k) + u * (x.IncrementoIngresosNetos / 100.0 * o.Importe_neto_de_la_cifra_de_negocios);
            v += gastos(d, k) * std::abs(x.DisminucionGastosExplotacion / 100.0) * u;
            return (Currency(v) - u * (x.Cuota_Amortizacion() + x.InteresAnuales(qint16(k - 2)))).toDouble();
        };
        f.estimada = QStringLiteral("@NPA_ESTIMADA_ANO%1@");
        f.inversionVar = QStringLiteral("@NPA_ESTIMADA_ANO%1_inversion@");
        f.modoInversion = I::Todas;
        f.maximo = QStringLiteral("@MAX_NPA_ESCENARIOS@");
        f.anoMaximo = QStringLiteral("@ANO_MAX_NPA_ESCENARIOS@");
        f.minimo = QStringLiteral("@MIN_NPA_ESCENARIOS@");
        f.anoMinimo = QStringLiteral("@ANO_MIN_NPA_ESCENARIOS@");
        f.anoN = QStringLiteral("@NPA_ANO_N@");
        filas.push_back(f);
    }
    // Operating expenses.
    {
        Definicion f;
        f.clave = QStringLiteral("gastosexplotacion");
        f.imagen = QStringLiteral("Gastos_explotacion");
        f.mascara = mascarasGraficos().at(6);
        f.importe = [&d](int k) {
            return gastos(d, k);
        };
        // The saving lowers the expenses and the new depreciation raises them again: 400,000 with
        // a 5 % cut and 20,000 of depreciation gives 380,000 + 20,000 = 400,000.
        f.inversion = [&x, imp = f.importe](int k) {
            const Currency bajada((1.0 - std::abs(x.DisminucionGastosExplotacion / 100.0)) * imp(k));
            return (bajada + x.Cuota_Amortizacion()).toDouble();
        };
        f.objetivo = [&d](int j) {
            return economicos(d, j).GastosExplotacion;
        };
        f.fijado = [&d](int j) {
            return fijados(d, j).GastosExplotacion;
        };
        // An expense target is met from below, so compliance is the percentile rank itself and not
        // one minus it as for income and results.
        f.cumplimientoRango = true;
        f.estimada = QStringLiteral("@GASTOS_EXPLOTACION_ESTIMADA_ANO_N+%1@");
        f.inversionVar = QStringLiteral("@GASTOS_EXPLOTACION_ESTIMADA_ANO_N+%1_inversion@");
        f.modoInversion = I::Todas;
        f.maximo = QStringLiteral("@MAX_GASTOS_EXPLOTACION_ESCENARIOS@");
        f.anoMaximo = QStringLiteral("@ANO_MAX_GASTOS_EXPLOTACION_ESCENARIOS@");
        f.minimo = QStringLiteral("@MIN_GASTOS_EXPLOTACION_ESCENARIOS@");
        f.anoMinimo = QStringLiteral("@ANO_MIN_GASTOS_EXPLOTACION_ESCENARIOS@");
        f.anoN = QStringLiteral("@GASTOS_EXPLOTACION_ANO_N@");
        f.cumplimiento = QStringLiteral("@PROB_CUMPLIMIENTO_GASTOS_EXPLOTACION_ANO%1@");
        filas.push_back(f);
    }
    // Financial result: only the loan interest of the investment enters.
    {
        Definicion f;
        f.clave = QStringLiteral("PYGB");
        f.imagen = QStringLiteral("Resultado_financiero");
        f.mascara = mascarasGraficos().at(7);
        f.importe = [&d](int k) {
            return d.Estados_Financieros.pygs.Item(k)->Resultado_financiero();
        };
        // The interest is subtracted without the tax factor, because the financial result stands
        // before tax: -5,000 with 2,000 of interest gives -7,000.
        f.inversion = [&x, imp = f.importe](int k) {
            return (Currency(imp(k)) - x.InteresAnuales(qint16(k - 2))).toDouble();
        };
        f.objetivo = [&d](int j) {
            return economicos(d, j).ResultadoFinanciero;
        };
        f.fijado = [&d](int j) {
            return fijados(d, j).ResultadoFinanciero;
        };
        f.bandasSiempre = true;
        f.zonas = Z::BandaYLinea;
        f.estimada = QStringLiteral("@RTO_FINAN_ESTIMADO_ANO_N+%1@");
        f.inversionVar = QStringLiteral("@RTO_FINAN_ESTIMADO_ANO_N+%1_inversion@");
        f.modoInversion = I::Todas;
        f.maximo = QStringLiteral("@MAX_RTO_FINAN_ESCENARIOS@");
        f.anoMaximo = QStringLiteral("@ANO_MAX_RTO_FINAN_ESCENARIOS@");
        f.minimo = QStringLiteral("@MIN_RTO_FINAN_ESCENARIOS@");
        f.anoMinimo = QStringLiteral("@ANO_MIN_RTO_FINAN_ESCENARIOS@");
        f.anoN = QStringLiteral("@RTO_FINAN_ANO_N@");
        f.cumplimiento = QStringLiteral("@PROB_CUMPLIMIENTO_RTO_FINAN_ANO%1@");
        f.negativo = QStringLiteral("@PROB_RTO_FINAN_ANO%1<0@");
        filas.push_back(f);
    }
    return filas;
}

// Positions in the vector of definiciones, used by the GRAFICO methods. A value out of step with
// the push_back order would draw another chart under the method's name.
enum Orden {
    Solvencia,
    BeneficioNeto,
    ImporteNeto,
    ResultadoExplotacion,
    Rentabilidad,
    Quiebra,
    Gastos,
    Financiero
};

QString conAno(const QString &plantilla, int j)
{
    // With j at 2, "@BN_ESTIMADA_ANO_N+%1@" becomes "@BN_ESTIMADA_ANO_N+2@".
    return plantilla.arg(j);
}

} // namespace

GraficosEscenarios::GraficosEscenarios(Entradas entradas)
    : m_entradas(std::move(entradas))
{ }

GraficosEscenarios::~GraficosEscenarios() = default;

charts::XelGraficosChartDirector *GraficosEscenarios::grafico() const
{
    return m_grafico.get();
}

charts::XelGraficosChartDirector &GraficosEscenarios::chart() const
{
    // InicializarGrafico keeps its failures to itself, so a chart that could not be created shows
    // up here, as error 91 at the first use.
    if (!m_grafico)
        throw common::VbError(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
    return *m_grafico;
}

QString GraficosEscenarios::carpetaPreview() const
{
    return QDir(m_entradas.LocalPath_UAC).filePath(QStringLiteral("preview"));
}

QString GraficosEscenarios::carpetaMascaras() const
{
    return carpetaMascarasDe(m_entradas.LocalPath);
}

void GraficosEscenarios::leerMascarasAntes(const QString &LocalPath)
{
    // The paths are put together from the same folder and names as in dibujar, so the files read
    // ahead are the ones the charts ask for later.
    const QDir carpeta(carpetaMascarasDe(LocalPath));
    QStringList ficheros;
    for (const QString &m : mascarasGraficos())
        ficheros << carpeta.filePath(m);
    charts::readPicturesAhead(ficheros);
}

const QStringList &GraficosEscenarios::nombresPreview()
{
    // These have to match the names mostrarYGuardar builds from imagen in lower case; the 1 in
    // them is the ano1 that CalcularGraficos passes. borrarPreviews deletes by this list, so a
    // chart renamed only in its definition would leave its old picture behind.
    static const QStringList nombres = [] {
        QStringList n;
        for (const char *base :
             { "grafico_solvencia", "beneficio_neto", "importe_neto", "resultado_explotacion",
               "rentabilidad_financiera", "grafico_posibilidad_quiebra", "gastos_explotacion",
               "resultado_financiero" }) {
            n << QString::fromLatin1(base) + QStringLiteral("_1_dc.png")
              << QString::fromLatin1(base) + QStringLiteral("_1_dc.bmp");
        }
        return n;
    }();
    return nombres;
}

void GraficosEscenarios::InicializarGrafico(charts::PictureSink *Viewer, const QString &Fondo, qint32 Alto,
                                            qint32 Ancho, qint32 X1, qint32 Y1, float ColorLineasVerticales,
                                            float ColorLineasHorizontales)
{
    try {
        // The old chart goes first: if building the new one fails, none is left, and nothing is
        // drawn over the former picture.
        m_grafico.reset();
        m_grafico = std::make_unique<charts::XelGraficosChartDirector>(m_entradas.LocalPath);
        m_grafico->InicializarGrafico(Viewer, Alto, Ancho, X1, Y1, 520, 173, Fondo, ColorLineasVerticales,
                                      ColorLineasHorizontales);
    } catch (...) { }
}

void GraficosEscenarios::RotulosX_Enumerados(const QString &Valores)
{
    try {
        // The text ends each label with @, so split gives one empty part too many: "2023@2024@"
        // yields 2023, 2024 and an empty text, which is dropped.
        QStringList partes = Valores.split(QLatin1Char('@'));
        if (Valores.endsWith(QLatin1Char('@')))
            partes.removeLast();
        m_rotulosX.clear();
        for (const QString &p : partes)
            m_rotulosX << p;
        // The labels are kept in m_rotulosX even if there is no chart to put them on.
        if (m_grafico && m_grafico->Grafico)
            m_grafico->Grafico->xAxis().setLabels(partes);
    } catch (...) { }
}

void GraficosEscenarios::guardar(common::ReportVariableTable &rst, const QString &nombre,
                                 const QVariant &valor)
{
    // Name and value are copied, so that GuardarVariable gets variables of its own to work on.
    // What it reports in err is not looked at, so drawing goes on in either case.
    QString n = nombre;
    QVariant v = valor;
    bool err = false;
    common::CorvaneModule::GuardarVariable(m_entradas.variables, n, v, rst, err,
                                           &m_entradas.datos.mensajes());
}

void GraficosEscenarios::dibujar(const Definicion &d, qint32 ano1, qint32 ano2, charts::PictureSink *Viewer,
                                 QString &LabelsX, common::ReportVariableTable &rst)
{
    // The data text holds eight series parted by #, each value ended by @: 1 mean, 2 highest, 3
    // lowest, 4 to 6 the quartiles, 7 the most probable case, 8 that case with the investment. The
    // calls below name a series by this number, so inserting one means renumbering all that follow
    // it. The steps also fill LabelsX for the caller and the report variables in rst.
    CDatos &datos = m_entradas.datos;
    const C_politicasEstrategicas &pol = datos.Politicas_Estrategicas;
    // True for the solvency and bankruptcy charts, which compare one probability with a limit
    // instead of yearly targets.
    const bool umbral = d.tipo != Definicion::Tipo::Resultado;
    const bool rf = bool(d.importeMoneda);
    const auto A = [&](int k) {
        return rf ? numero(d.importeMoneda(k)) : numero(d.importe(k));
    };

    // 1-2. A fresh chart over the mask.
    LabelsX.clear();
    QString texto;
    InicializarGrafico(Viewer, QDir(carpetaMascaras()).filePath(d.mascara), 440, 1090, 42, 64, Transparente,
                       Transparente);
    const c_Estadistico &est = *datos.Estadisticos.Item(d.clave);
    const auto anual = [&](int k) {
        return est.AnalisisPorAños.Item(qint64(anoColumna(datos, k)));
    };

    // 3-5. Mean, highest and lowest of the experiments.
    for (int k = ano1; k <= ano2; ++k) {
        LabelsX += QString::number(anoColumna(datos, k)) + QLatin1Char('@');
        // Entered years carry the real figure in each series, so the lines coincide there and
        // spread out from column 3. The yearly statistics are read for projected years only.
        texto += (k <= 2 ? A(k) : numero(anual(k)->Media)) + QLatin1Char('@');
    }
    texto += QLatin1Char('#');
    RotulosX_Enumerados(LabelsX);
    for (int k = ano1; k <= ano2; ++k)
        texto += (k <= 2 ? A(k) : numero(anual(k)->maximo)) + QLatin1Char('@');
    texto += QLatin1Char('#');
    for (int k = ano1; k <= ano2; ++k) {
        texto += (k <= 2 ? A(k) : numero(anual(k)->minimo)) + QLatin1Char('@');
        // Stored here as Currency for the return on equity; the other charts store their value of
        // year N as a double further down.
        if (rf && k == 2)
            guardar(rst, d.anoN, valor(d.importeMoneda(2)));
    }

    // 6-7. Quartiles; the three outputs carry over between the calls.
    chart().RotulosY_formato(QStringLiteral("{value}"));
    const QString p1 = numero(d.importe(1));
    const QString p2 = numero(d.importe(2));
    // Each quartile gives one series of five values: the two entered years and then its three
    // projected ones, such as "#100@110@90@120@130@". This does not follow ano1 and ano2, so the
    // series line up only for the range 1 to 5.
    for (const std::array<double, 3> &a :
         est.Percentiles_X({ 25.0, 50.0, 75.0 }, datos.desde, { 0.0, 0.0, 0.0 }, datos.baseInformes())) {
        texto += QLatin1Char('#') + p1 + QLatin1Char('@') + p2 + QLatin1Char('@') + numero(a[0])
            + QLatin1Char('@') + numero(a[1]) + QLatin1Char('@') + numero(a[2]) + QLatin1Char('@');
    }
    texto += QLatin1Char('#');

    // 8. The most probable case.
    for (int k = ano1; k <= ano2; ++k) {
        texto += A(k) + QLatin1Char('@');
        if (k >= 3)
            guardar(rst, conAno(d.estimada, k - 2), rf ? valor(d.importeMoneda(k)) : QVariant(d.importe(k)));
    }
    texto += QLatin1Char('#');

    // 9. The most probable case with the investment.
    for (int k = ano1; k <= ano2; ++k) {
        // An entered year has already happened, so the investment does not change it and series 8
        // repeats the real figure.
        if (k <= 2) {
            texto += numero(d.importe(k)) + QLatin1Char('@');
            continue;
        }
        // Worked out once, so that the chart and the report variable get the same number.
        const double inv = d.inversion(k);
        texto += numero(inv) + QLatin1Char('@');
        if (d.modoInversion == Definicion::Inversion::Todas
            || (d.modoInversion == Definicion::Inversion::Ultima && k == ano2))
            guardar(rst, conAno(d.inversionVar, k - 2), inv);
    }

    // 10-11. The data, then the labels that the pictures show.
    m_datos = texto;
    chart().AñadirDatos(texto, 0, 0);
    QString rotulos;
    // The chart's second set of labels, with a leading blank, replaces the one set before the
    // data. m_rotulosX keeps the first set, because this call goes to the chart and not to this
    // class.
    for (int k = ano1; k <= ano2; ++k)
        rotulos += QLatin1Char(' ') + QString::number(anoColumna(datos, k)) + QLatin1Char('@');
    chart().RotulosX_Enumerados(rotulos);

    // 12-13. Extremes of the experiments.
    double m = 0;
    QString etiqueta;
    // m and etiqueta are overwritten by each of these calls, so every result has to be stored
    // before the next one.
    chart().MaximoSerie(2, m, etiqueta, 3);
    guardar(rst, d.maximo, m);
    if (!d.anoMaximo.isEmpty())
        guardar(rst, d.anoMaximo, etiqueta);
    chart().MinimoSerie(3, m, etiqueta, 3);
    guardar(rst, d.minimo, m);
    if (!d.anoMinimo.isEmpty())
        guardar(rst, d.anoMinimo, etiqueta);
    if (rf) {
        chart().MaximoSerie(7, m, etiqueta, 3);
        guardar(rst, QStringLiteral("@max_rf_estimada@"), m);
        chart().MaximoSerie(8, m, etiqueta, 3);
        guardar(rst, QStringLiteral("@max_rf_inversion@"), m);
    }
    if (umbral) {
        chart().MaximoSerie(7, m, etiqueta, 4);
        // The name comes from the statistics key, so the two charts write
        // "@NABVI_ESTIMADOS_ULTIMO_ANO@" and "@NPA_ESTIMADOS_ULTIMO_ANO@".
        guardar(rst, QStringLiteral("@%1_ESTIMADOS_ULTIMO_ANO@").arg(d.clave), m);
    }
    // The return on equity has stored this in the loop of the lowest values, and the solvency row
    // leaves the name empty.
    if (!rf && !d.anoN.isEmpty())
        guardar(rst, d.anoN, d.importe(2));

    // 14-18. Scale, lines and bands.
    chart().Escala(-1, false);
    const QString &L = d.etiquetaPorcentaje ? datos.LabelPorcentaje : datos.LabelMoneda;
    const qint16 z = d.tamanoEtiqueta;
    chart().DibujarSerie_Lineas(7, 0x0491FE, 0x0491FE, true, L, z);
    // Series 8 is in the data for every plan, which keeps the numbering fixed, but its line is
    // drawn only for a plan type other than 0.
    if (pol.Datos_Extra.TipoPlanEstrategico != 0)
        chart().DibujarSerie_Lineas(8, CasiNegro, CasiNegro, true, L, z);
    const bool bandas = pol.TestStress || d.bandasSiempre;
    if (bandas) {
        chart().DibujarSerie_Lineas(2, 0x54FF00, 0x54FF00, true, L, z);
        chart().DibujarSerie_Lineas(1, 0xFFCC00, 0xFFCC00, true, L, z);
        chart().DibujarSerie_Lineas(3, Rojo, Rojo, true, L, z);
        // The four bands fill the space between neighbouring series from the bottom up: lowest to
        // 25 %, 25 % to median, median to 75 %, 75 % to highest. claveBandas explains them in
        // words, so both have to change together.
        chart().Dibujar_ZonasResalte_Valores(QStringLiteral("3S"), QStringLiteral("4S"), Rojo, 150, 0);
        chart().Dibujar_ZonasResalte_Valores(QStringLiteral("4S"), QStringLiteral("5S"), 0xFFCC00, 150, 0);
        chart().Dibujar_ZonasResalte_Valores(QStringLiteral("5S"), QStringLiteral("6S"), 0xFFFF00, 200, 0);
        chart().Dibujar_ZonasResalte_Valores(QStringLiteral("6S"), QStringLiteral("2S"), 0x54FF00, 150, 0);
    }
    if (chart().Grafico)
        chart().Grafico->yAxis().setLabelStyle(QString(), 0, charts::TextColor, 0);
    rotularLineas(d.etiquetaPorcentaje ? QStringLiteral("%") : unidadDe(L), ano1, ano2);
    // The threshold charts write their large probability in the left panel, where the key would
    // stand, so they show the bands without it.
    if (bandas && !umbral)
        claveBandas();

    // Both threshold charts bring their own zones and texts. They have to save their picture
    // before returning, since they never reach the common end of this method.
    if (d.tipo == Definicion::Tipo::Solvencia) {
        umbralSolvencia(d, ano1, ano2, rst);
        mostrarYGuardar(d, ano1, Viewer);
        return;
    }
    if (d.tipo == Definicion::Tipo::Quiebra) {
        umbralQuiebra(rst);
        mostrarYGuardar(d, ano1, Viewer);
        return;
    }

    // 19. Zones at zero.
    if (d.zonas != Definicion::Zonas::Ninguna)
        chart().Dibujar_ZonasResalte_Valores(QString(), 0, Rojo, 200, 2);
    if (d.zonas == Definicion::Zonas::BandaYLinea)
        chart().Dibujar_ZonasResalte_Valores(0, 0, Rojo, 0, 2);

    // 20-23. The projected columns: year, target, compliance, below zero;
    // the targets share the largest size at which all of them fit a column.
    const QString moneda = unidadDe(datos.LabelMoneda);
    // A row without a fijado function counts as having its target set.
    const auto fijado = [&d](int j) {
        return !d.fijado || d.fijado(j);
    };
    // Filled from the first projected column on and read back with j - 1, which matches as long as
    // ano1 is 1: column 3 is entry 0.
    QStringList objetivos;
    for (int k = ano1 + 2; k <= ano2; ++k)
        objetivos << (!fijado(k - 2)             ? QStringLiteral("Sin fijar")
                          : d.objetivoPorcentaje ? porcentaje(d.objetivo(k - 2))
                                                 : importe(d.objetivo(k - 2), moneda));
    const qint32 tamanoObjetivo = chart().TamanoComun(objetivos, QStringLiteral("Verdana"), 12, AnchoColumna);
    for (int k = ano1 + 2; k <= ano2; ++k) {
        // The centres of the three columns, 111 apart: 469, 580 and 691.
        const int x = 469 + 111 * (k - 3);
        const int j = k - 2;
        chart().Texto(x, 562, 0, 0, QStringLiteral("Año ") + QString::number(anoColumna(datos, k)),
                      QStringLiteral("Arial"), 11, Blanco, Centrado);
        // Percentages are centred in the column. Amounts end at a right edge 50 further on, 519
        // for the first column, so that digits of different lengths line up.
        if (d.objetivoPorcentaje)
            chart().Texto(x, 581, 0, 0, objetivos.at(j - 1), QStringLiteral("Verdana"), tamanoObjetivo,
                          CasiNegro, Centrado);
        else
            chart().Texto(519 + 111 * (k - 3), 581, 0, 0, objetivos.at(j - 1), QStringLiteral("Verdana"),
                          tamanoObjetivo, CasiNegro, Derecha);
        const auto item = anual(k);
        const Currency r = d.cumplimientoRango ? item->Rango_Percentil : item->Uno_Menos_Rango_Percentil;
        // No probability is stated for a target nobody set.
        chart().Texto(x, 600, 0, 0, fijado(j) ? porcentaje(r) : QStringLiteral("No aplicable"),
                      QStringLiteral("Verdana"), fijado(j) ? 12 : 9, CasiNegro, Centrado);
        // Stored whether or not a target is set; only the picture replaces the figure by words.
        if (!d.cumplimiento.isEmpty())
            guardar(rst, conAno(d.cumplimiento, j), valor(r));
        if (!d.negativo.isEmpty()) {
            const Currency q = item->Probabilidad_Default;
            chart().Texto(x, 619, 0, 0, porcentaje(q), QStringLiteral("Verdana"), 12, CasiNegro, Centrado);
            guardar(rst, conAno(d.negativo, j), valor(q));
        }
    }

    // 24-26.
    textoEscenarios();
    mostrarYGuardar(d, ano1, Viewer);
}

// Each line's labels name the value they show: the entered years once, as
// the real figures, the projected ones per line; the y axis reads as
// amounts; the legend in the right panel lists the lines drawn.
void GraficosEscenarios::rotularLineas(const QString &unidad, qint32 ano1, qint32 ano2)
{
    // Each format list has one entry per column. With columns 1 to 5 the most probable line gets
    // two "Real" labels and three of its own. The other lines get empty labels for the entered
    // years, where they all lie on the same point and their texts would overprint.
    const QString valor = charts::amountTemplate(2, unidad);
    const auto formatos = [&](const QString &entrados, const QString &proyectados) {
        QStringList f;
        for (int k = ano1; k <= ano2; ++k)
            f << (k <= 2 ? entrados : proyectados);
        return f;
    };
    const auto proyectada = [&](const QString &nombre) {
        return formatos(QString(), nombre + QStringLiteral(": ") + valor);
    };
    chart().RotularSerie(
        7, QStringLiteral("Más probable"),
        formatos(QStringLiteral("Real: ") + valor, QStringLiteral("Más probable: ") + valor));
    chart().RotularSerie(8, QStringLiteral("Con la inversión"),
                         proyectada(QStringLiteral("Con la inversión")));
    chart().RotularSerie(2, QStringLiteral("Máximo"), proyectada(QStringLiteral("Máximo")));
    chart().RotularSerie(1, QStringLiteral("Media"), proyectada(QStringLiteral("Media")));
    chart().RotularSerie(3, QStringLiteral("Mínimo"), proyectada(QStringLiteral("Mínimo")));
    chart().RotulosY_Importe(unidad);
    chart().Leyenda(780, 527, QStringLiteral("Arial"), 9, Blanco);
}

// The key of the four bands in the left panel of an outcome chart, drawn
// only where the bands are.
void GraficosEscenarios::claveBandas()
{
    // The rectangles below go straight to the draw area, so there must be a chart behind it.
    if (!chart().Grafico)
        return;
    // Listed from the highest band to the lowest, as they lie in the chart. The colours are
    // separate constants from those of the bands in dibujar, so a changed band colour has to be
    // adapted here too.
    static constexpr struct
    {
        charts::Color color;
        const char16_t *texto;
    } claves[] = { { 0xA6F580, u"Percentil 75 a máximo" },
                   { 0xFFFF99, u"Mediana a percentil 75" },
                   { 0xFFDD70, u"Percentil 25 a mediana" },
                   { 0xFF8A8A, u"Mínimo a percentil 25" } };
    chart().Texto(122, 534, 0, 0, QStringLiteral("Bandas de los escenarios"), QStringLiteral("Arial"), 9,
                  0xDDE6F3, Centrado);
    charts::DrawArea &area = chart().Grafico->drawArea();
    for (int i = 0; i < 4; ++i) {
        // Rows start at 552, 575, 598 and 621; each square is 14 high and its text sits at half
        // that height.
        const int y = 552 + 23 * i;
        area.rect(20, y, 46, y + 14, charts::NoColor, claves[i].color);
        chart().Texto(54, y + 7, 0, 0, QString::fromUtf16(claves[i].texto), QStringLiteral("Arial"), 8,
                      Blanco, Izquierda);
    }
}

// The number of experiments as a figure is written: 5.000, not 5000.
void GraficosEscenarios::textoEscenarios()
{
    // The singular is used for exactly one experiment; 0 takes the plural.
    const int n = m_entradas.datos.Politicas_Estrategicas.NumeroExperimentos;
    chart().Texto(1045, 545, 0, 0,
                  QStringLiteral("(") + common::Format(double(n), QStringLiteral("#,##0"))
                      + (n == 1 ? QStringLiteral(" escenario)") : QStringLiteral(" escenarios)")),
                  QStringLiteral("Arial"), 12, Blanco, Centrado);
}

void GraficosEscenarios::umbralSolvencia(const Definicion &d, qint32 ano1, qint32 ano2,
                                         common::ReportVariableTable &rst)
{
    CDatos &datos = m_entradas.datos;
    const C_politicasEstrategicas &pol = datos.Politicas_Estrategicas;
    const c_Estadistico &est = *datos.Estadisticos.Item(d.clave);
    // Two levels of statistics are used: the yearly ones give the compliance in each column, this
    // one, taken over whole experiments, gives the default probability and the verdict on the
    // initial cash.
    const C_Analisis_por_Experimento &exp = est.AnalisisPorExperimento;

    chart().Dibujar_ZonasResalte_Valores(QString(), 0, Rojo, 200, 2);
    chart().Dibujar_ZonasResalte_Valores(0, 0, Rojo, 200, 2);
    for (int k = ano1 + 2; k <= ano2; ++k)
        chart().Texto(469 + 111 * (k - 3), 562, 0, 0,
                      QStringLiteral("Año ") + QString::number(anoColumna(datos, k)), QStringLiteral("Arial"),
                      11, Blanco, Centrado);
    const QString moneda = unidadDe(datos.LabelMoneda);
    QStringList minimos;
    // Collected before any is drawn, so that the three minimum levels share one text size. Entry k
    // - 3 belongs to column k, which again needs ano1 to be 1.
    for (int k = ano1 + 2; k <= ano2; ++k)
        minimos << importe(pol.Indicadores_Estrategicos.Item(k - 2)->Financieros.NivelMinimoTesoreria,
                           moneda);
    const qint32 tamano = chart().TamanoComun(minimos, QStringLiteral("Verdana"), 12, AnchoColumna);
    for (int k = ano1 + 2; k <= ano2; ++k)
        chart().Texto(519 + 111 * (k - 3), 581, 0, 0, minimos.at(k - 3), QStringLiteral("Verdana"), tamano,
                      CasiNegro, Derecha);
    for (int k = ano1 + 2; k <= ano2; ++k) {
        const double c
            = est.AnalisisPorAños.Item(qint64(anoColumna(datos, k)))->Uno_Menos_Rango_Percentil.toDouble();
        chart().Texto(469 + 111 * (k - 3), 600, 0, 0, porcentaje(c), QStringLiteral("Verdana"), 12, CasiNegro,
                      Centrado);
        guardar(rst, QStringLiteral("@PROB_CUMPLIMIENTO_NABVI_ANO%1@").arg(k - 2), c);
    }
    const Currency M = pol.Probabilidad_Maxima_Default;
    // 580 is the centre of the middle column, so this limit and the verdict below it stand under
    // all three columns as one statement.
    chart().Texto(580, 619, 0, 0, porcentaje(M), QStringLiteral("Verdana"), 12, CasiNegro, Centrado);
    QString inicial;
    charts::Color color = CasiNegro;
    // A verdict is needed only when the probability differs from the accepted maximum. A P of
    // -12,500 is written in red as a deficit of 12,500 and stored as 12,500.
    if (exp.Probabilidad_Default != M) {
        const Currency P = exp.Percentil;
        // A deficit is told by its size.
        if (P > Currency())
            inicial
                = QStringLiteral("Exceso de ") + importe(P, moneda) + QStringLiteral(" de tesorería inicial");
        else {
            inicial = QStringLiteral("Déficit de ") + importe(-P, moneda)
                + QStringLiteral(" de tesorería inicial");
            color = Rojo;
        }
        // The variable holds the size without its sign, so a reader of the table cannot tell
        // excess from deficit by it. When the level is correct, the sentence itself is stored in
        // place of an amount.
        guardar(rst, QStringLiteral("@NABVI_PROB_MAX_DEFAULT@"), valor(P < Currency() ? -P : P));
    } else {
        inicial = QStringLiteral("Nivel de Tesorería inicial correcto");
        guardar(rst, QStringLiteral("@NABVI_PROB_MAX_DEFAULT@"), inicial);
    }
    chart().Texto(580, 638, 0, 0, inicial, QStringLiteral("Verdana"),
                  chart().TamanoComun({ inicial }, QStringLiteral("Verdana"), 12, AnchoFilas), color,
                  Centrado);

    textoEscenarios();
    probabilidadDefault(exp, QStringLiteral("DEFAULT"), true, rst);
}

void GraficosEscenarios::umbralQuiebra(common::ReportVariableTable &rst)
{
    CDatos &datos = m_entradas.datos;
    const C_politicasEstrategicas &pol = datos.Politicas_Estrategicas;
    const C_Analisis_por_Experimento &npa
        = datos.Estadisticos.Item(QStringLiteral("NPA"))->AnalisisPorExperimento;
    // A second analysis of the same equity figure, under its own key. npa serves the capital
    // reduction verdict and this one the bankruptcy verdict.
    const C_Analisis_por_Experimento &quiebra
        = datos.Estadisticos.Item(QStringLiteral("NPA") + QStringLiteral("_default0"))
              ->AnalisisPorExperimento;
    // Two thirds of the capital of year N, column 2: a capital of 60,000 gives a limit of 40,000.
    const double L = 2.0 / 3.0
        * datos.Estados_Financieros.Balances.Item(2)
              ->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.Capitar_escriturado;
    const Currency M = pol.Probabilidad_Maxima_Quiebra;

    // The zones appear only if some probability of falling below the level exists.
    // "@lim_obli_red_capital@" is stored in this branch alone, so the table may lack it.
    if (npa.Probabilidad_Default != Currency()) {
        chart().Dibujar_ZonasResalte_Valores(QString(), 0, Rojo, 200, 2);
        chart().Dibujar_ZonasResalte_Valores(0, 0, Rojo, 200, 2);
        // With no capital the strip from 0 to L would have no height, so neither it nor its upper
        // line is drawn.
        if (L > 0.0) {
            chart().Dibujar_ZonasResalte_Valores(0, L, 0xFFCC00, 200, 2);
            guardar(rst, QStringLiteral("@lim_obli_red_capital@"), L);
            chart().Dibujar_ZonasResalte_Valores(L, L, Rojo, 200, 2);
        }
    }
    chart().Texto(580, 581, 0, 0, porcentaje(M), QStringLiteral("Verdana"), 12, CasiNegro, Centrado);
    const QString moneda = unidadDe(datos.LabelMoneda);

    // The verdict of one level: excess, deficit or correct; both verdicts
    // share the largest size at which they fit the columns' panel.
    struct Veredicto
    {
        QString texto = QStringLiteral("Nivel de Capitalización Correcto");
        charts::Color color = CasiNegro;
    };
    // Both levels are judged against the same maximum M. The caller passes the margin, because the
    // two levels measure it differently.
    const auto veredicto = [&](const C_Analisis_por_Experimento &e, const Currency &margen) {
        Veredicto v;
        if (e.Probabilidad_Default != M) {
            if (margen > Currency())
                v.texto = QStringLiteral("Exceso de ") + importe(margen, moneda)
                    + QStringLiteral(" de capitalización inicial");
            else {
                v.texto = QStringLiteral("Déficit de ") + importe(-margen, moneda)
                    + QStringLiteral(" de capitalización inicial");
                v.color = Rojo;
            }
        }
        return v;
    };
    // The reduction margin is what the percentile leaves above L: 55,000 with a limit of 40,000 is
    // an excess of 15,000, and 30,000 a deficit of 10,000. The bankruptcy margin is its percentile
    // as it stands.
    const Currency D(npa.Percentil.toDouble() - L);
    const Currency P = quiebra.Percentil;
    const Veredicto reduccion = veredicto(npa, D);
    const Veredicto disolucion = veredicto(quiebra, P);
    const qint32 tamano = chart().TamanoComun({ reduccion.texto, disolucion.texto },
                                              QStringLiteral("Verdana"), 12, AnchoFilas);
    chart().Texto(580, 600, 0, 0, reduccion.texto, QStringLiteral("Verdana"), tamano, reduccion.color,
                  Centrado);
    guardar(rst, QStringLiteral("@NPA_PROB_MAX_RED_CAPITAL@"), valor(D < Currency() ? -D : D));
    chart().Texto(580, 619, 0, 0, porcentaje(M), QStringLiteral("Verdana"), 12, CasiNegro, Centrado);
    chart().Texto(580, 638, 0, 0, disolucion.texto, QStringLiteral("Verdana"), tamano, disolucion.color,
                  Centrado);
    guardar(rst, QStringLiteral("@NPA_PROB_MAX_QUIEBRA@"), valor(P < Currency() ? -P : P));
    guardar(rst, QStringLiteral("@PROB_QUIEBRA@"), valor(quiebra.Probabilidad_Default));

    textoEscenarios();
    probabilidadDefault(npa, QStringLiteral("RED_CAPITAL"), false, rst);
}

// The big probability of a threshold chart and its interval, drawn the same
// in both; stored as "@PROB_<sufijo>@", "@LIM_INF_PROB_<sufijo>@" and
// "@LIM_SUP_PROB_<sufijo>@" (the solvency chart's upper text keeps its
// leading blank).
void GraficosEscenarios::probabilidadDefault(const C_Analisis_por_Experimento &e, const QString &sufijo,
                                             bool blancoEnSuperior, common::ReportVariableTable &rst)
{
    const QString grande = porcentaje(e.Probabilidad_Default);
    // 31 is the size asked for; TamanoComun lowers it when a long percentage would not fit the
    // left panel.
    chart().Texto(122, 575, 0, 0, grande, QStringLiteral("Arial Black"),
                  chart().TamanoComun({ grande }, QStringLiteral("Arial Black"), 31, AnchoPanel), Blanco,
                  Centrado);
    guardar(rst, QStringLiteral("@PROB_%1@").arg(sufijo), valor(e.Probabilidad_Default));
    const QString inferior = QStringLiteral("Inferior: ") + porcentaje(e.Probabilidad_default_Inferior);
    const QString superior = QStringLiteral("Superior: ") + porcentaje(e.Probabilidad_default_Superior);
    const QString intervalo = inferior + QLatin1Char(' ') + superior;
    chart().Texto(122, 626, 0, 0, intervalo, QStringLiteral("Verdana"),
                  chart().TamanoComun({ intervalo }, QStringLiteral("Verdana"), 10, AnchoPanel), Blanco,
                  Centrado);
    // Both limits are stored as the finished texts with their word in front, not as numbers, while
    // the probability itself is stored as Currency.
    guardar(rst, QStringLiteral("@LIM_INF_PROB_%1@").arg(sufijo), inferior);
    guardar(rst, QStringLiteral("@LIM_SUP_PROB_%1@").arg(sufijo),
            blancoEnSuperior ? QLatin1Char(' ') + superior : superior);
}

void GraficosEscenarios::mostrarYGuardar(const Definicion &d, qint32 ano1, charts::PictureSink *Viewer)
{
    charts::XelGraficosChartDirector &g = chart();
    // Fills in the viewer only where the chart has none, so one set by InicializarGrafico stays.
    if (!g.visor)
        g.visor = Viewer;
    // While CalcularGraficos runs, painting and writing go through its shared ImageWrites. A chart
    // method called by itself finds no such object and paints and writes directly.
    if (m_escrituras)
        g.Refrescar(*m_escrituras);
    else
        g.Refrescar();
    // Fixed names joined under the preview folder, in lower case.
    const QString base
        = d.imagen.toLower() + QLatin1Char('_') + QString::number(ano1) + QStringLiteral("_dc");
    const QDir carpeta(carpetaPreview());
    if (!carpeta.exists())
        QDir().mkpath(carpeta.path());
    // Both formats are written under one base name, such as "beneficio_neto_1_dc".
    for (const QString &fichero :
         QStringList { base + QStringLiteral(".png"), base + QStringLiteral(".bmp") }) {
        if (m_escrituras)
            g.GuardarGrafico(carpeta.filePath(fichero), *m_escrituras);
        else
            g.GuardarGrafico(carpeta.filePath(fichero));
    }
}

// Writes one public method per chart, each differing only in the row it picks. The vector of rows
// is a temporary that lives until dibujar returns, so the reference to the row stays valid for the
// whole drawing.
#define GRAFICO(nombre, orden)                                                                               \
    void GraficosEscenarios::nombre(qint32 ano1, qint32 ano2, charts::PictureSink *Viewer, QString &LabelsX, \
                                    common::ReportVariableTable &rstvariable)                                \
    {                                                                                                        \
        dibujar(definiciones(m_entradas.datos).at(orden), ano1, ano2, Viewer, LabelsX, rstvariable);         \
    }
GRAFICO(Grafico_Solvencia, Solvencia)
GRAFICO(Grafico_Beneficio_Neto, BeneficioNeto)
GRAFICO(Grafico_Importe_Neto, ImporteNeto)
GRAFICO(Grafico_Resultado_Explotacion, ResultadoExplotacion)
GRAFICO(Grafico_Rentabilidad_financiera, Rentabilidad)
GRAFICO(Grafico_Posibilidad_Quiebra, Quiebra)
GRAFICO(Grafico_Gastos_Explotacion, Gastos)
GRAFICO(Grafico_Resultado_financiero, Financiero)
#undef GRAFICO

void GraficosEscenarios::borrarPreviews()
{
    QDir carpeta(carpetaPreview());
    if (!carpeta.exists())
        QDir().mkpath(carpeta.path());
    const QStringList &nombres = nombresPreview();
    // entryList returns a finished list, so files can be deleted while it is walked. Names are
    // compared in lower case, which also catches pictures saved with capitals, and files not in
    // the list stay.
    for (const QString &f : carpeta.entryList(QDir::Files | QDir::Hidden)) {
        if (nombres.contains(f.toLower()))
            QFile::remove(carpeta.filePath(f));
    }
}

bool GraficosEscenarios::CalcularGraficos(common::ReportVariableTable &rstvariables)
{
    CDatos &datos = m_entradas.datos;
    // Checked before anything is touched: without the run guard no window opens and no old picture
    // is deleted.
    if (!RunGuard::held())
        return false;
    charts::ForecastWindow &ventana = m_entradas.ventana;
    // The pictures are painted and written while the next chart is drawn;
    // the (hidden) viewer gets each one painted by the time the next is
    // shown, the last one in any case, and all are written when this
    // returns.
    charts::ImageWrites escrituras;
    // Resets m_escrituras on every way out, exceptions included. Being declared after escrituras
    // it is destroyed before it, so the member never points to an object that is gone.
    struct Escrituras
    {
        charts::ImageWrites *&activas;
        ~Escrituras() { activas = nullptr; }
    } activas { m_escrituras };
    m_escrituras = &escrituras;
    try {
        ventana.setProgressPosition(1);
        ventana.setProgressMaximum(11);
        ventana.setProgressPosition(1);
        ventana.show();
        common::Xel::ProcesarEventos();
        // Done before the first chart, so that a run that fails midway does not leave pictures of
        // an earlier run among the new ones.
        borrarPreviews();
        charts::PictureSink *Viewer = &ventana.viewer();
        using Metodo = void (GraficosEscenarios::*)(qint32, qint32, charts::PictureSink *, QString &,
                                                    common::ReportVariableTable &);
        // The table sets the order of the charts and the progress shown for each. Position 8 is
        // skipped, and 10 is shown while the remaining report variables are worked out.
        static constexpr struct
        {
            int posicion;
            Metodo metodo;
        } orden[] = { { 1, &GraficosEscenarios::Grafico_Solvencia },
                      { 2, &GraficosEscenarios::Grafico_Beneficio_Neto },
                      { 3, &GraficosEscenarios::Grafico_Importe_Neto },
                      { 4, &GraficosEscenarios::Grafico_Resultado_Explotacion },
                      { 5, &GraficosEscenarios::Grafico_Rentabilidad_financiera },
                      { 6, &GraficosEscenarios::Grafico_Posibilidad_Quiebra },
                      { 7, &GraficosEscenarios::Grafico_Gastos_Explotacion },
                      { 9, &GraficosEscenarios::Grafico_Resultado_financiero } };
        bool primero = true;
        for (const auto &paso : orden) {
            // Called before each chart and once after the last, so that a picture already painted
            // reaches the viewer before the next one is drawn.
            escrituras.showPainted();
            if (!primero)
                ventana.setProgressPosition(paso.posicion);
            primero = false;
            (this->*paso.metodo)(1, 5, Viewer, m_labelsX, rstvariables);
        }
        escrituras.showPainted();
        ventana.setProgressPosition(10);
        // Runs after the eight charts, on the same table that already holds their variables.
        datos.CalcularVariablesGraficos(rstvariables);
        // The files are written in the background, so the wait has to come before returning true;
        // a caller may then open the pictures at once.
        escrituras.wait();
        ventana.hide();
        common::Xel::ProcesarEventos();
        return true;
    } catch (...) {
        common::showErrorWithPrefix(datos.mensajes(), u"Error en CalcularGraficos: ",
                                    common::currentErrorDescription());
        return false;
    }
}

} // namespace strategic
