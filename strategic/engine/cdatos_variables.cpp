/*
 * Turns the results of the strategic plan into named report variables. CalcularVariables goes
 * through the slots of the variable store: each table is reset, receives the amounts of its grid
 * column if it has one, and then the investment and loan figures. CalcularVariablesGraficos adds
 * targets, limits, calendar years and turnover ranges to a table that the caller passes in, and
 * reads back probabilities that must already be there. Names are written between @ signs, and the
 * values come from the loaded statements and policies.
 */
#include "common/errortrap.h"
#include "common/programcontext.h"
#include "common/reportvariables.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "loans/cprestamos.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/resultgrid.h"
#include "strategic/engine/runguard.h"
#include "strategic/engine/runprogress.h"

#include <QLoggingCategory>

#include <array>

Q_LOGGING_CATEGORY(lcVariables, "vennick.strategic.variables")

namespace strategic {

// Defined here, out of line, which gives the interface's virtual table a home in this unit.
ResultGrid::~ResultGrid() = default;

namespace {

constexpr QStringView PrefijoVariables = u"Error en CalcularVariables: ";
constexpr QStringView PrefijoVorenta = u"Error en CalcularVariablesVorenta: ";

// Column 10 of a grid line holds its field code.
constexpr int ColumnaCodigo = 10;
// The grid has amount columns for slots 1 to 5 only (N-1 to N+3); the
// column after N+3 holds the line's editable flag.
constexpr int UltimaRanuraConImportes = 5;

using Escritor = common::EscritorVariables;

// An amount cell of the grid: money text of the locale; an empty cell is 0.
// A text that is no amount throws the conversion's error.
common::Currency importeDeCelda(const QString &celda)
{
    if (celda.trimmed().isEmpty())
        return common::Currency();
    return common::CCur(celda);
}

} // namespace

void CDatos::CalcularVariables(const ResultGrid &grid, RunProgress *progress)
{
    // Without the guard nothing is written or reset; the caller learns of it only through the log.
    if (!RunGuard::held()) {
        qCWarning(lcVariables) << "CalcularVariables without its guard";
        return;
    }
    // The variable store is optional input; without one there is nothing to fill.
    if (!m_entradas.variables)
        return;
    // Slots are handled one by one, and a slot that cannot be opened or reset does not keep the
    // next ones from being tried.
    for (quint8 k = 1; k <= common::ReportVariableStore::Slots; ++k)
        CalcularVariablesAno(grid, k, progress);
}

void CDatos::CalcularVariablesAno(const ResultGrid &grid, quint8 k, RunProgress *progress)
{
    common::ReportVariableStore &store = *m_entradas.variables;
    QString error;
    // Slots count from 1 here and from 0 in the store, so k = 1 opens table 0.
    const std::unique_ptr<common::ReportVariableTable> rst = store.open(int(k) - 1, &error);
    // The table's own reset: every row to valor 0, err true, rellena and
    // pastel false, seen at once by the handle that receives the values.
    if (!rst || !rst->reset(true, &error)) {
        // Covers both a table that did not open and a reset that failed. Going on would mix new
        // values with those of an earlier calculation.
        common::showErrorWithPrefix(mensajes(), PrefijoVariables, error);
        return;
    }
    if (progress)
        progress->processEvents();

    // Later slots have no amount column, so they skip the grid but still get the variables written
    // at the end.
    if (k <= UltimaRanuraConImportes) {
        Escritor escribir(store, *rst, mensajes());
        // Slot 1 (N-1) reads column 2 and slot 5 (N+3) reads column 6. Slot 6 would read column 7,
        // the editable flag.
        const int columna = int(k) + 1;
        // Starts at 1, so row 0 of the grid is never read as an amount.
        for (int r = 1; r < grid.rowCount(); ++r) {
            const QString nombre = grid.text(r, ColumnaCodigo);
            // Lines without a code have no variable to fill. Codes that already begin with @ are
            // left out too, as the write below adds the signs itself: NABVI becomes @NABVI@.
            if (nombre.isEmpty() || nombre.startsWith(u'@'))
                continue;
            common::Currency valor;
            try {
                valor = importeDeCelda(grid.text(r, columna));
            } catch (...) {
                // One unreadable amount is reported and costs only its own line; that variable
                // keeps what the reset gave it, and the loop goes on.
                common::showErrorWithPrefix(mensajes(), PrefijoVariables, common::currentErrorDescription());
                continue;
            }
            escribir.moneda(u'@' + nombre + u'@', valor);
        }
    }

    if (progress) {
        progress->step(QStringLiteral("Calculando Variables Vorenta del año: ") + QString::number(k));
        progress->processEvents();
    }
    // Takes only the table and not the slot number: the values come from the plan and the
    // statements, whichever slot is being filled.
    CalcularVariablesVorenta(*rst);
}

void CDatos::CalcularVariablesVorenta(common::ReportVariableTable &rst)
{
    // An error in the middle is reported under its own prefix. Variables written before it stay,
    // and those after it are left as the reset made them.
    common::trappedWithPrefix(mensajes(), PrefijoVorenta, [&] {
        Escritor escribir(*m_entradas.variables, rst, mensajes());
        const c_datosExtra &extra = Politicas_Estrategicas.Datos_Extra;
        loans::CPrestamos *prestamo = extra.Prestamo.get();
        // Without external financing the run has no loan: a fresh, empty one
        // at most, whose instalment would come out as the failure value -1.
        const bool conPrestamo = extra.FinanciacionExterna && prestamo;
        const auto &balances = Estados_Financieros.Balances;
        const auto &pygs = Estados_Financieros.pygs;
        // Positions count from N-1, so 1 is N-1 and 2 is N, the two years read below.
        const auto tesoreria = [&](qint32 posicion) {
            return balances.Item(posicion)->activo.Activo_Corriente.Efectivo_y_otros_activos.total();
        };
        // The increase is held in percent: 10 on a turnover of 200000 gives 1.1 * 200000 = 220000.
        // Positions 3 to 5 give N+1 to N+3.
        const auto ventasConInversion = [&](qint32 posicion) {
            return (1.0 + extra.IncrementoIngresosNetos / 100.0)
                * pygs.Item(posicion)->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios;
        };

        escribir.moneda(QStringLiteral("@IMPORTE_INVERSION@"), extra.ImporteInversion);
        escribir.doble(QStringLiteral("@anos_amortizacion_inversion@"), extra.AnosInversion);
        escribir.doble(QStringLiteral("@%CRECIMIENTO_ESTIMADO_VENTAS@"), extra.IncrementoIngresosNetos);
        escribir.doble(QStringLiteral("@%disminucion_gastos@"), extra.DisminucionGastosExplotacion);
        // Principal, years and interest depend on the loan object alone, while the share and the
        // instalment below also require external financing to be switched on.
        escribir.moneda(QStringLiteral("@IMPORTE_A_FINANCIAR@"),
                        prestamo ? prestamo->Principal : common::Currency());
        escribir.texto(QStringLiteral("@descripcion_INVERSION@"), extra.DescripcionInversion);
        // The share of the investment lent from outside, in percent.
        double financiacion = 0.0;
        // An investment of 0 would be a division by zero, so the share stays 0 then. A loan of
        // 60000 for an investment of 80000 gives 75.
        if (conPrestamo && extra.ImporteInversion != common::Currency())
            financiacion = 100.0 * (prestamo->Principal / extra.ImporteInversion);
        escribir.doble(QStringLiteral("@%FINANCIACION@"), financiacion);
        escribir.simple(QStringLiteral("@N_ANO_PRESTAMO@"), prestamo ? prestamo->anosprestamo : 0.0f);
        // The rate is kept as a fraction and shown in percent: 0.05 is written as 5.
        escribir.moneda(QStringLiteral("@INTERES_PRESTAMO@"),
                        prestamo ? prestamo->interesnominal * 100 : common::Currency());
        // The test comes first, so ImporteCuota() is not asked of a loan that the plan does not
        // use.
        escribir.doble(QStringLiteral("@CUOTA_PRESTAMO@"), conPrestamo ? prestamo->ImporteCuota() : 0.0);
        escribir.doble(QStringLiteral("@NABVI_ANO_n-1@"), tesoreria(1));
        escribir.doble(QStringLiteral("@INCN_ESTIMADA_ANO_N+1_inversion@"), ventasConInversion(3));
        escribir.doble(QStringLiteral("@INCN_ESTIMADA_ANO_N+2_inversion@"), ventasConInversion(4));
        escribir.doble(QStringLiteral("@INCN_ESTIMADA_ANO_N+3_inversion@"), ventasConInversion(5));
        escribir.doble(QStringLiteral("@NABVI_ANO_N@"), tesoreria(2));
    });
}

void CDatos::CalcularVariablesGraficos(common::ReportVariableTable &rstvariables)
{
    // Without a store nothing is written, although the caller did pass a table.
    if (!m_entradas.variables)
        return;
    Escritor escribir(*m_entradas.variables, rstvariables, mensajes());
    const C_politicasEstrategicas &politicas = Politicas_Estrategicas;
    const auto &indicadores = politicas.Indicadores_Estrategicos;
    // Builds the names of the three projected years: the root @BN_MINIMA_EXIGIDA_ANO with the
    // ending @ gives @BN_MINIMA_EXIGIDA_ANO1@ to @BN_MINIMA_EXIGIDA_ANO3@.
    const auto anos = [](const char *raiz, const char *fin) {
        std::array<QString, 3> n;
        for (int j = 1; j <= 3; ++j)
            n[size_t(j - 1)] = QLatin1String(raiz) + QString::number(j) + QLatin1String(fin);
        return n;
    };

    // 1. Required minimums of N+1 to N+3, row by row; then, per target,
    // whether it is set and the texts the report's tables show of it: the
    // amount and its probability of compliance (written by the charts
    // before), or that the plan sets none.
    using Indicador = const C_Indicador_Estrategico &;
    // One target per row: the root of its minimum's name, the key used in the other variable
    // names, and two functions that read the amount and whether it is set. The lambdas capture
    // nothing, which is what lets them convert to plain function pointers.
    struct Minimo
    {
        const char *raiz;
        const char *clave;
        common::Currency (*valor)(Indicador);
        bool (*fijado)(Indicador);
    };
    // In each row both functions must read the same target, or a text would show one target's
    // amount under another's condition. A new row gets all its variables from the two loops below.
    const Minimo minimos[] = {
        { "@NABVI_MINIMA_EXIGIDA_ANO", "NABVI",
          [](Indicador i) { return i.Financieros.NivelMinimoTesoreria; },
          [](Indicador i) {
              return i.Fijados.NivelMinimoTesoreria;
          } },
        { "@INCN_MINIMA_EXIGIDA_ANO", "INCN",
          [](Indicador i) { return i.Economicos.IngresoNetoCifraNegocios; },
          [](Indicador i) {
              return i.Fijados.IngresoNetoCifraNegocios;
          } },
        { "@GASTOS_EXPLOTACION_MIN_EXIGIDO_ANO", "GASTOS_EXPLOTACION",
          [](Indicador i) { return i.Economicos.GastosExplotacion; },
          [](Indicador i) {
              return i.Fijados.GastosExplotacion;
          } },
        { "@BAII_MINIMA_EXIGIDA_ANO", "BAII", [](Indicador i) { return i.Economicos.Baii; },
          [](Indicador i) {
              return i.Fijados.Baii;
          } },
        { "@RF_MINIMA_EXIGIDA_ANO", "RF", [](Indicador i) { return i.Economicos.RentabilidadFinanciera; },
          [](Indicador i) {
              return i.Fijados.RentabilidadFinanciera;
          } },
        { "@RTO_FINAN_MINIMO_EXIGIDO_ANO", "RTO_FINAN",
          [](Indicador i) { return i.Economicos.ResultadoFinanciero; },
          [](Indicador i) {
              return i.Fijados.ResultadoFinanciero;
          } },
        { "@BN_MINIMA_EXIGIDA_ANO", "BN", [](Indicador i) { return i.Economicos.BeneficioNeto; },
          [](Indicador i) {
              return i.Fijados.BeneficioNeto;
          } },
    };
    // The minimums are written whether or not the target is set; the flag written in the next loop
    // tells the two cases apart.
    for (const Minimo &m : minimos) {
        const auto nombres = anos(m.raiz, "@");
        for (qint32 j = 1; j <= 3; ++j)
            escribir.moneda(nombres[size_t(j - 1)], m.valor(*indicadores.Item(j)));
    }
    // Amounts and probabilities go through the same format code, so both texts of a target are
    // shaped alike.
    const auto formato = [this](const QVariant &v) {
        QString m = QStringLiteral("M");
        return common::CorvaneModule::DevolverFormato(v, m, common::ProgramId::Halvex, &mensajes());
    };
    for (const Minimo &m : minimos) {
        const QString clave = QLatin1String(m.clave);
        for (qint32 j = 1; j <= 3; ++j) {
            const C_Indicador_Estrategico &i = *indicadores.Item(j);
            const bool fijado = m.fijado(i);
            // Completes the names: the key NABVI and year 1 give @OBJETIVO_FIJADO_NABVI_ANO1@.
            const QString ano = QStringLiteral("_ANO%1@").arg(j);
            escribir.doble(QStringLiteral("@OBJETIVO_FIJADO_") + clave + ano, fijado ? 1.0 : 0.0);
            // Read back from the table being filled, so the charts' probabilities must be in it
            // before this call. The lookup runs only for a target that is set.
            QString probabilidad = QStringLiteral("@PROB_CUMPLIMIENTO_") + clave + ano;
            escribir.texto(QStringLiteral("@OBJETIVO_") + clave + ano,
                           fijado ? formato(QVariant::fromValue(m.valor(i))) : QStringLiteral("sin fijar"));
            escribir.texto(QStringLiteral("@CUMPLIMIENTO_") + clave + ano,
                           fijado ? formato(common::CorvaneModule::DevolverVariable(
                               probabilidad, rstvariables, &mensajes()))
                                  : QStringLiteral("no aplicable"));
        }
    }

    // 2. Policy settings; the capital reduction has no setting of its own.
    escribir.moneda(QStringLiteral("@PROB_MAX_DEFAULT@"), politicas.Probabilidad_Maxima_Default);
    escribir.moneda(QStringLiteral("@PROB_MAX_QUIEBRA@"), politicas.Probabilidad_Maxima_Quiebra);
    escribir.moneda(QStringLiteral("@PROB_MAX_RED_CAPITAL@"), politicas.Probabilidad_Maxima_Quiebra);

    // The legal capital-reduction limit, two thirds of the subscribed
    // capital at the close of year N, whether or not a scenario breaches it.
    escribir.doble(
        QStringLiteral("@LIMITE_REDUCCION_CAPITAL@"),
        2.0 / 3.0
            * Estados_Financieros.Balances.Item(2)
                  ->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.Capitar_escriturado);

    // 3. Financial current assets of N+3 that could be sold.
    const auto &corriente = Estados_Financieros.Balances.Item(5)->activo.Activo_Corriente;
    escribir.doble(QStringLiteral("@AC_FINANCIERO_VENDER@"),
                   corriente.Inversiones_empresas_grupo_y_asociadas_corto_plazo
                       + corriente.Deudores.Accionistas_Socios_por_desembolsos_exigidos
                       + corriente.Inversiones_financieras_corto_plazo);

    // 4. and 5. Scenarios and calendar years.
    escribir.entero(QStringLiteral("@N_ESCENARIOS@"), politicas.NumeroExperimentos);
    // The year of desde is N-1: with 2020 the five variables run from 2020 to 2024.
    const qint32 ano = desde.year();
    escribir.entero(QStringLiteral("@ano_n-1@"), ano);
    escribir.entero(QStringLiteral("@ano_n@"), ano + 1);
    escribir.entero(QStringLiteral("@ano_n+1@"), ano + 2);
    escribir.entero(QStringLiteral("@ano_n+2@"), ano + 3);
    escribir.entero(QStringLiteral("@ano_n+3@"), ano + 4);

    // 6. Weighting of the base turnover: p weighs year N.
    const auto &pygs = Estados_Financieros.pygs;
    // The turnover definition of position 3 (N+1) supplies the weighting here and also the ranges
    // of all three years in section 7.
    const statements::c_Definicion_Proyeccion &ventas = pygs.Item(3)->Operaciones_continuadas.DPS.Item(
        QStringLiteral("Importe_neto_de_la_cifra_de_negocios"));
    const float p = ventas.Porcentaje_ponderacion;
    const double incn1 = pygs.Item(1)->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios;
    const double incn2 = pygs.Item(2)->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios;
    // The weights add up to 1. With p = 0.75, 100000 in N-1 and 120000 in N, the base is 25000 +
    // 90000 = 115000.
    escribir.doble(QStringLiteral("@media_historica_INCN@"), (1.0 - double(p)) * incn1 + double(p) * incn2);
    // The name with 1-% receives p, the weight of year N, and the next one the weight of N-1. For
    // p = 0.75 they are 75 and 25.
    escribir.simple(QStringLiteral("@1-%ponderacion_ano1@"), p * 100.0f);
    escribir.simple(QStringLiteral("@%ponderacion_ano1@"), (1.0f - p) * 100.0f);

    // 7. Ranges of the turnover changes of N+1, N+2 and N+3, in percent.
    const statements::c_evolucion_partida &e = ventas.Evolucion_partida;
    // One row per projected year; within it quantity comes before price, each as maximum, most
    // probable and minimum.
    const std::array<std::array<double, 6>, 3> rangos { {
        { e.Año1_Cantidad_maximo, ventas.MasProbable_cantidad1, e.Año1_Cantidad_minimo, e.Año1_Precio_maximo,
          ventas.MasProbable_precio1, e.Año1_Precio_minimo },
        { e.Año2_Cantidad_maximo, ventas.MasProbable_cantidad2, e.Año2_Cantidad_minimo, e.Año2_Precio_maximo,
          ventas.MasProbable_precio2, e.Año2_Precio_minimo },
        { e.Año3_Cantidad_maximo, ventas.MasProbable_cantidad3, e.Año3_Cantidad_minimo, e.Año3_Precio_maximo,
          ventas.MasProbable_precio3, e.Año3_Precio_minimo },
    } };
    // Must keep the column order of rangos, because the same index i picks both the name and the
    // value.
    static const char *const raices[6]
        = { "@%var_max_Q_incn_n+", "@%var_probable_Q_incn_n+", "@%var_min_Q_incn_n+",
            "@%var_max_P_incn_n+", "@%var_probable_P_incn_n+", "@%var_min_P_incn_n+" };
    // The ranges are fractions and are written in percent. For j = 1 and i = 0, a maximum of 0.05
    // goes out as 5 under @%var_max_Q_incn_n+1@.
    for (int j = 1; j <= 3; ++j) {
        for (size_t i = 0; i < 6; ++i)
            escribir.doble(QLatin1String(raices[i]) + QString::number(j) + u'@',
                           rangos[size_t(j - 1)][i] * 100.0);
    }
}

} // namespace strategic
