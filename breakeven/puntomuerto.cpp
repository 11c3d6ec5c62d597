/*
 * Computes a break-even model: six cost items are split into variable and fixed parts, summed, and
 * turned into a contribution margin, a break-even point, ratios and a forecast at the planned
 * sales. One base class holds the arithmetic, while a plan record chosen by the derived
 * constructor supplies the sign of the costs, the rounding and the table and variable names.
 * Amounts, shares and sales must be filled in before CalcularVariables, which stores the totals
 * and margin that PuntoMuerto, BaiiPM and the index methods read. A VbError becomes 0 in those
 * readers, but in CalcularVariables it ends the run partway and may bring up a warning.
 */
#include "breakeven/puntomuerto.h"

#include "common/drawingsurface.h"
#include "common/drawingsurfaceowner.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/vberror.h"
#include "common/vbmath.h"

#include <cmath>
#include <limits>

namespace breakeven {

using common::vbAdd;
using common::vbDivide;
using common::vbMultiply;
using common::vbSubtract;

namespace {

double r2(double x)
{
    return common::roundHalfEven(x, 2);
}

double suma(const std::array<double, Partidas> &valores)
{
    // Summing through vbAdd rather than + lets a fault in the addition surface as a VbError, which
    // the callers here catch.
    double total = 0.0;
    for (double v : valores)
        total = vbAdd(total, v);
    return total;
}

// A percentage as a four-decimal fixed-point value; a fault gives 0.
common::Currency indice(const std::function<double()> &porcentaje)
{
    try {
        // Four decimals are kept by scaling: 12.34567 becomes 123456.7, is rounded to 123457 and
        // stands for 12.3457.
        const double diezmilesimas = common::roundHalfEven(vbMultiply(porcentaje(), 10000.0), 0);
        // The limit lies just under the largest qint64, so the cast below cannot overflow. The
        // negated comparison also sends NaN to the zero result.
        if (!(std::abs(diezmilesimas) < 9.2e18))
            return common::Currency();
        return common::Currency::fromRaw(qint64(diezmilesimas));
    } catch (const common::VbError &) {
        return common::Currency();
    }
}

} // namespace

const PlanPuntoMuerto &PlanPuntoMuerto::plan1990()
{
    // Built once on first use and alive until the program ends, so the pointer each model keeps to
    // its plan stays valid.
    static const PlanPuntoMuerto plan = [] {
        PlanPuntoMuerto p;
        p.tabla = QStringLiteral("estructuradecostesvariables");
        p.clave = QStringLiteral("idestructuradecostesvariables");
        p.columnas = { QStringLiteral("consumosexplotacion"), QStringLiteral("sueldosysalarios"),
                       QStringLiteral("cargassociales"),      QStringLiteral("amortizaciones"),
                       QStringLiteral("provisionestrafico"),  QStringLiteral("otrosgastos") };
        p.variables
            = { QStringLiteral("@CEXP201@"), QStringLiteral("@SYS201@"), QStringLiteral("@SS201@"),
                QStringLiteral("@DAI201@"),  QStringLiteral("@VPT201@"), QStringLiteral("@OGEX201@") };
        // Positions in the arrays above, not values: amortizaciones (3) is read first and
        // consumosexplotacion (0) last. Each index from 0 to 5 must appear once, or an item would
        // keep its old amount.
        p.ordenLectura = { 3, 1, 2, 4, 5, 0 };
        p.variableVentas = QStringLiteral("@IEXP201@");
        p.variableFinanciero = QStringLiteral("@RFI201@");
        p.repartoInicial = { 100, 0, 0, 0, 100, 50 };
        p.repartoGuardar = p.repartoInicial;
        return p;
    }();
    return plan;
}

const PlanPuntoMuerto &PlanPuntoMuerto::plan2008()
{
    static const PlanPuntoMuerto plan = [] {
        PlanPuntoMuerto p;
        // The three flags go together: costs carry a minus sign, forecast parts stay unrounded,
        // and the forecast margin is a fraction such as 0.4 instead of 40.
        p.costesNegativos = true;
        p.redondearPrevision = false;
        p.margenPrevisionPorcentaje = false;
        p.tabla = QStringLiteral("estructuracostesvariables2008");
        p.clave = QStringLiteral("idestructuracostesvariables2008");
        p.columnas = { QStringLiteral("pyg4"), QStringLiteral("pyg2"), QStringLiteral("pyg6"),
                       QStringLiteral("pyg7"), QStringLiteral("pyg8"), QStringLiteral("pyg11") };
        p.variables = { QStringLiteral("@PYG4@"), QStringLiteral("@PYG2@"), QStringLiteral("@pyg6@"),
                        QStringLiteral("@PYG7@"), QStringLiteral("@PYG8@"), QStringLiteral("@PYG11@") };
        // Marks items 1 (pyg2) and 5 (pyg11), whose positive readings do not count as costs.
        p.soloNegativo = { false, true, false, false, false, true };
        p.ordenLectura = { 0, 1, 2, 3, 4, 5 };
        p.variableVentas = QStringLiteral("@INGRESOSEXPLOTACION@");
        p.repartoInicial = { 100, 100, 0, 50, 0, 0 };
        // Differs from repartoInicial: a row first created by saving starts with zero shares, one
        // created by loading scenario 1 with the shares above.
        p.repartoGuardar = { 0, 0, 0, 0, 0, 0 };
        p.columnaPyg12 = true;
        return p;
    }();
    return plan;
}

// Keeps a pointer to the plan, which must outlive the object, and a copy of the environment, whose
// raw pointers stay owned by the caller.
Corvanevalorespuntomuertobase::Corvanevalorespuntomuertobase(const PlanPuntoMuerto &plan,
                                                             const EntornoPuntoMuerto &entorno,
                                                             QObject *parent)
    : QObject(parent)
    , m_plan(&plan)
    , m_entorno(entorno)
{ }

Corvanevalorespuntomuertobase::~Corvanevalorespuntomuertobase() = default;

// The named reference members of the class bind to the base's arrays, which exist by then because
// the base is constructed first.
Corvanevalorespuntomuerto::Corvanevalorespuntomuerto(const EntornoPuntoMuerto &entorno, QObject *parent)
    : Corvanevalorespuntomuertobase(PlanPuntoMuerto::plan1990(), entorno, parent)
{ }

Corvanevalorespuntomuerto2008::Corvanevalorespuntomuerto2008(const EntornoPuntoMuerto &entorno,
                                                             QObject *parent)
    : Corvanevalorespuntomuertobase(PlanPuntoMuerto::plan2008(), entorno, parent)
{ }

// The scenario number, the forecast results and the percentages are not carried over, so the
// target needs its own CalcularVariables call to have a forecast for the copied inputs. Array
// elements are copied by value, so the target's named references still point into its own arrays.
void Corvanevalorespuntomuertobase::Copiar(Corvanevalorespuntomuertobase &destino) const
{
    destino.C312 = C312;
    destino.c313 = c313;
    destino.c320 = c320;
    destino.c326 = c326;
    destino.c333 = c333;
    destino.c415 = c415;
    destino.NumeroDiasPeriodo = NumeroDiasPeriodo;
    destino.compartido = compartido;
    destino.variable = variable;
    destino.fijo = fijo;
    destino.importe = importe;
    destino.Idano = Idano;
    destino.idempresa = idempresa;
    destino.CostesFijos = CostesFijos;
    destino.CostesVariables = CostesVariables;
    destino.CostesTotales = CostesTotales;
    destino.ResultadosFinancieros = ResultadosFinancieros;
    destino.setMargenContribucion(MargenContribucion());
    destino.ventas = ventas;
    destino.PrevisionVentas = PrevisionVentas;
}

// Gives a fraction despite the name: variable costs of 60 on sales of 200 return 0.3.
double Corvanevalorespuntomuertobase::PorcentajeCostesvariablessobreventas() const
{
    // Written as a negated comparison so that zero, negative and NaN sales all leave before the
    // division.
    if (!(ventas > 0.0))
        return 0.0;
    const double cv = m_plan->costesNegativos ? std::abs(CostesVariables) : CostesVariables;
    return vbDivide(cv, ventas);
}

double Corvanevalorespuntomuertobase::PuntoMuerto() const
{
    try {
        const double cf = m_plan->costesNegativos ? std::abs(CostesFijos) : CostesFijos;
        return vbDivide(cf, m_margen);
    } catch (const common::VbError &) {
        return 0.0;
    }
}

double Corvanevalorespuntomuertobase::BaiiPM() const
{
    try {
        // Both signs lead to the same profit: sales 100 less costs 80, or sales 100 plus costs
        // -80, give 20.
        return r2(m_plan->costesNegativos ? vbAdd(CostesTotales, ventas) : vbSubtract(ventas, CostesTotales));
    } catch (const common::VbError &) {
        return 0.0;
    }
}

common::Currency Corvanevalorespuntomuertobase::IndiceEficienciaComercial() const
{
    // Share of the sales lying beyond the break-even point: sales 200 and a break-even of 150 give
    // 25. The division runs inside indice, so zero sales yield 0 instead of an exception.
    return indice([this] { return vbMultiply(vbDivide(vbSubtract(ventas, PuntoMuerto()), ventas), 100.0); });
}

common::Currency Corvanevalorespuntomuertobase::IndiceAbsorcionCargasFijas() const
{
    // Complement of the index above: with sales 200 and a break-even of 150 it gives 75, and the
    // two add up to 100.
    return indice([this] { return vbMultiply(vbDivide(PuntoMuerto(), ventas), 100.0); });
}

common::Currency Corvanevalorespuntomuertobase::IndiceSeguridadCostesVariables() const
{
    return indice([this] {
        // The absolute value keeps the index's sign equal to that of the profit, even when the
        // plan stores costs as negatives.
        const double cv = m_plan->costesNegativos ? std::abs(CostesVariables) : CostesVariables;
        return vbMultiply(vbDivide(BaiiPM(), cv), 100.0);
    });
}

common::Currency Corvanevalorespuntomuertobase::IndiceSeguridadCargasEstructura() const
{
    return indice([this] {
        const double cf = m_plan->costesNegativos ? std::abs(CostesFijos) : CostesFijos;
        return vbMultiply(vbDivide(BaiiPM(), cf), 100.0);
    });
}

// Works strictly in order, each step reading members set by earlier ones. A fault leaves what was
// already stored and skips the rest, so later members keep the values of the previous run.
void Corvanevalorespuntomuertobase::CalcularVariables()
{
    const PlanPuntoMuerto &p = *m_plan;
    try {
        for (int i = 0; i < Partidas; ++i)
            variable[i] = vbMultiply(vbDivide(compartido[i], 100.0), importe[i]);
        // With a share of 60 and an amount of 100 the variable part is 60 and the fixed part 40;
        // the two together restore the amount.
        for (int i = 0; i < Partidas; ++i)
            fijo[i] = vbMultiply(vbSubtract(1.0, vbDivide(compartido[i], 100.0)), importe[i]);
        CostesFijos = suma(fijo);
        CostesVariables = suma(variable);
        CostesTotales = vbAdd(CostesVariables, CostesFijos);
        // Zero sales get a margin of 0 here, but the next division by ventas still faults and ends
        // the calculation.
        if (ventas != 0.0)
            m_margen = p.costesNegativos ? vbAdd(1.0, vbDivide(CostesVariables, ventas))
                                         : vbSubtract(1.0, vbDivide(CostesVariables, ventas));
        else
            m_margen = 0.0;
        // This is the forecast as a percentage of current sales, not the growth alone: 120 against
        // 100 gives 120, and equal sales give 100.
        PorcentajeIncrementodeVentas = vbMultiply(vbDivide(PrevisionVentas, ventas), 100.0);
        PorcentajeCostesFijosSobreCostesTotales = vbMultiply(vbDivide(CostesFijos, CostesTotales), 100.0);
        PorcentajeCostesVariablesSobreCostesTotales
            = vbMultiply(vbDivide(CostesVariables, CostesTotales), 100.0);
        PorcentajeCostesTotales
            = vbAdd(PorcentajeCostesFijosSobreCostesTotales, PorcentajeCostesVariablesSobreCostesTotales);
        // Without forecasts the current split, totals and percentages are already complete, and
        // the forecast members stay as they were.
        if (!CalcularPrevisiones)
            return;

        // The fixed part stays, the variable part grows with the sales.
        const double r = PorcentajeIncrementodeVentas;
        for (int i = 0; i < Partidas; ++i) {
            double f = vbMultiply(vbDivide(vbSubtract(100.0, compartido[i]), 100.0), importe[i]);
            // A share of 60, an amount of 100 and r of 120 give 1.2 * 0.6 * 100 = 72; with the
            // fixed 40 the item's forecast is 112.
            double v = vbMultiply(vbMultiply(vbDivide(r, 100.0), vbDivide(compartido[i], 100.0)), importe[i]);
            if (p.redondearPrevision) {
                f = r2(f);
                v = r2(v);
            }
            previsionItemF[i] = f;
            previsionItemV[i] = v;
            const double total = vbAdd(f, v);
            previsionItem[i] = p.redondearPrevision ? r2(total) : total;
        }
        PrevisiondeCostes = suma(previsionItem);
        PrevisionCostesFijos = suma(previsionItemF);
        PrevisionCostesVariables = suma(previsionItemV);
        PrevisionCostesTotales = vbAdd(PrevisionCostesVariables, PrevisionCostesFijos);
        PrevisionPorcentajeCostesfijosSobreTotalCostes
            = vbMultiply(vbDivide(PrevisionCostesFijos, PrevisionCostesTotales), 100.0);
        PrevisionPorcentajeCostesVariablesSobreTotalCostes
            = vbMultiply(vbDivide(PrevisionCostesVariables, PrevisionCostesTotales), 100.0);
        PrevisionPorcentajeCostesTotales = vbAdd(PrevisionPorcentajeCostesfijosSobreTotalCostes,
                                                 PrevisionPorcentajeCostesVariablesSobreTotalCostes);
        // The unit depends on the plan. Forecast variable costs of 72 on sales of 120 give 40 in
        // percentage form, while -72 on 120 gives 0.4 in the other.
        m_previsionMargen = p.margenPrevisionPorcentaje
            ? vbMultiply(vbSubtract(1.0, vbDivide(PrevisionCostesVariables, PrevisionVentas)), 100.0)
            : vbAdd(vbDivide(PrevisionCostesVariables, PrevisionVentas), 1.0);
        // Undoes the percentage first where the plan uses one, so 40 / (40 / 100) and |-40| / 0.4
        // both give 100.
        PrevisionPuntoMuerto = p.margenPrevisionPorcentaje
            ? vbDivide(PrevisionCostesFijos, vbDivide(m_previsionMargen, 100.0))
            : vbDivide(std::abs(PrevisionCostesFijos), m_previsionMargen);
        PrevisionIndiceEficienciaComercial
            = vbMultiply(vbDivide(vbSubtract(PrevisionVentas, PrevisionPuntoMuerto), PrevisionVentas), 100.0);
        PrevisionIndiceAbsorcionCargasFijas
            = vbMultiply(vbDivide(PrevisionPuntoMuerto, PrevisionVentas), 100.0);
        BaiiEscenario = r2(p.costesNegativos ? vbAdd(PrevisionCostesTotales, PrevisionVentas)
                                             : vbSubtract(PrevisionVentas, PrevisionCostesTotales));
        const double cv = p.costesNegativos ? std::abs(PrevisionCostesVariables) : PrevisionCostesVariables;
        const double cf = p.costesNegativos ? std::abs(PrevisionCostesFijos) : PrevisionCostesFijos;
        // A zero cost total faults in these last two divisions, after both forecast totals are
        // stored, which lets avisarSinCostes tell which kind is missing.
        PrevisionIndiceSeguridadCostesVariables = vbMultiply(vbDivide(BaiiEscenario, cv), 100.0);
        PrevisionIndiceSeguridadCargasEstructura = vbMultiply(vbDivide(BaiiEscenario, cf), 100.0);
    } catch (const common::VbError &error) {
        // Any other arithmetic fault, such as an overflow, ends the calculation without a message.
        if (error.number() == common::VbError::DivisionByZero)
            avisarSinCostes();
    }
}

void Corvanevalorespuntomuertobase::avisarSinCostes()
{
    common::MessageService *servicio = m_entorno.mensajes ? m_entorno.mensajes : common::messages();
    const auto avisar = [servicio](const QString &falta, const QString &ejemplos) {
        // The examples supply their own leading space or comma, since the template runs straight
        // into %3. Lowercasing and the added s turn VARIABLE into variables and FIJO into fijos.
        servicio->message(common::MessageRequest::fromVb(
            QStringLiteral(
                "ATENCIÓN: En la estructura de costes de la empresa que está introduciendo no está "
                "considerando ningún tipo de coste %1, le recordamos que esta situación no se puede "
                "dar en ninguna empresa, ya que toda empresa tiene algún tipo de costes %2s en su ciclo "
                "de explotación, como por ejemplo%3")
                .arg(falta, falta.toLower(), ejemplos),
            common::vbExclamation + common::vbOKOnly));
    };
    // Each total is tested on its own, so one call can show both warnings, one, or none.
    if (PrevisionCostesVariables == 0.0)
        avisar(QStringLiteral("VARIABLE"),
               QStringLiteral(", 'Materias Primas', 'Mercaderías', 'Luz', 'Teléfono', etc..."));
    if (PrevisionCostesFijos == 0.0)
        avisar(QStringLiteral("FIJO"),
               QStringLiteral(
                   " 'Amortización de inmovilizado', 'Sueldos y Salarios', 'Tasas Municipales', etc..."));
}

QString Corvanevalorespuntomuertobase::rutaSelector() const
{
    if (!m_entorno.objetoPrograma)
        return QString();
    return m_entorno.objetoPrograma->LocalPath + QStringLiteral("/datoslocales/mask/pm/sel.xel");
}

// May be called again to move to another surface: existing labels are kept and only rebound. The
// owner and its surface are held as plain pointers and must outlive their use here.
void Corvanevalorespuntomuertobase::Inicializar(common::DrawingSurfaceOwner &owner)
{
    padre = &owner;
    VD = &owner.drawingSurface();
    // The chart places its texts by their top-left corner.
    VD->setTextAlignment(common::TextAlignment::Left);
    for (std::unique_ptr<XelLabel> *label : { &LabelBeneficio, &LabelCT, &LabelCV, &LabelPrevision }) {
        if (!*label)
            *label = std::make_unique<XelLabel>(rutaSelector());
        (*label)->setVD(VD);
    }
}

} // namespace breakeven
