// One experiment: the profit-and-loss projection with its line procedures,
// the depreciation caps and the order of the steps, the break-even analysis
// and the average return.
#include "strategic/engine/cdatos.h"

#include "common/currency.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "strategic/engine/cdatos_p.h"

#include <array>
#include <cmath>

namespace strategic {

using statements::c_Definicion_Proyeccion;
using statements::c_Definicion_Proyecciones;
using statements::C_PYG;

namespace {

// The values 0 to 2 are also used as numbers: they index the fingerprints of the plan, and
// lineaPorRuta receives them as int. A new block must follow on from 2 and needs room in
// PlanPYG::huellas.
enum class Bloque : quint8 { Operaciones, Ingresos, Gastos };

// A line that a line procedure projects: its path (the definition's key),
// its block and the member it reads and writes in an account.
struct Linea
{
    // Used to find the definition when the plan is resolved, to match the path given to a named
    // procedure, and in the text of an error.
    QStringView ruta;
    Bloque bloque;
    // Returns a reference, so one entry serves both to read the base of an earlier year and to
    // store the projected amount.
    double &(*miembro)(C_PYG &);
};

// The lambda captures nothing and so converts to the plain function pointer of Linea. The empty
// u"" in front turns the joined path into a UTF-16 literal.
#define VENNICK_LINEA(bloque, ruta, miembro)                                                                 \
    Linea                                                                                                    \
    {                                                                                                        \
        u"" ruta, Bloque::bloque, [](C_PYG &p) -> double & {                                                 \
            return p.miembro;                                                                                \
        }                                                                                                    \
    }
// The key and the member come from the same token, so they cannot drift apart. Renaming a member
// therefore changes the key under which its definition is looked up.
#define VENNICK_GG(nombre)                                                                                   \
    VENNICK_LINEA(                                                                                           \
        Operaciones, "Otros_gastos_explotacion.Servicios_exteriores.gastos_generales." #nombre,              \
        Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.nombre)
#define VENNICK_AMORT(nombre)                                                                                \
    VENNICK_LINEA(Operaciones, "Amortizacion_del_inmobilizado." #nombre,                                     \
                  Operaciones_continuadas.Amortizacion_del_inmobilizado.nombre)
#define VENNICK_APROV(nombre)                                                                                \
    VENNICK_LINEA(Operaciones, "Aprovisionamientos." #nombre,                                                \
                  Operaciones_continuadas.Aprovisionamientos.nombre)
#define VENNICK_INGRESO(nombre)                                                                              \
    VENNICK_LINEA(Ingresos, "Ingresos_Financieros." #nombre, Ingresos_Financieros.nombre)
#define VENNICK_GASTO(nombre) VENNICK_LINEA(Gastos, "Gastos_financieros." #nombre, Gastos_financieros.nombre)

// In the order of the projection: the operating lines (steps 3 to 25), then,
// after the grants (step 26), the financial income and expenses (27 to 34).
constexpr int kOperativas = 23;
// The position in this table is the line's index in PlanPYG::lineas. The first kOperativas entries
// must be the operating ones, since the projection sets the grants between the two groups; adding
// an operating line means raising that constant and PlanPYG::kLineas too. The order is also the
// one in which the lines ask for their random changes.
const std::array<Linea, 31> kLineas { {
    VENNICK_LINEA(Operaciones, "Trabajos_realizados", Operaciones_continuadas.Trabajos_realizados),
    VENNICK_APROV(i4_otros),
    VENNICK_APROV(i600_compras_mercaderias),
    VENNICK_APROV(i601_compras_materias_primas),
    VENNICK_APROV(i602_compras_otros_aprovisionamientos),
    VENNICK_LINEA(Operaciones, "Otros_ingresos_explotacion",
                  Operaciones_continuadas.Otros_ingresos_explotacion),
    VENNICK_LINEA(Operaciones, "Gastos_de_Personal", Operaciones_continuadas.Gastos_de_Personal),
    VENNICK_GG(i620_Gastos_investigacion_y_desarrollo),
    VENNICK_GG(i621_Arrendamientos_y_canones),
    VENNICK_GG(i622_Reparaciones_Y_conservacion),
    VENNICK_GG(i623_Servicios_de_PRofesionales),
    VENNICK_GG(i624_Transportes),
    VENNICK_GG(i625_Primas_de_seguros),
    VENNICK_GG(i626_Servicios_Bancarios),
    VENNICK_GG(i627_Publicidad_propaganda),
    VENNICK_GG(i628_Suministros),
    VENNICK_GG(i629_otros_servicios),
    VENNICK_GG(i631_otros_tributos),
    VENNICK_GG(Otros),
    VENNICK_AMORT(i680_Amortizacion_del_inmobilizado_intangible),
    VENNICK_AMORT(i681_amortizacion_del_inmobilizado_materias),
    VENNICK_AMORT(i682_amortizacion_inversiones_inmobiliarias),
    VENNICK_AMORT(Otros),
    VENNICK_INGRESO(a_Imputacion_subvenciones),
    VENNICK_INGRESO(b_Otros_ingresos_financieros),
    VENNICK_GASTO(i660_Gastos_financieros_actualizacion_de_provisiones),
    VENNICK_GASTO(i661_Intereses_Obliaciones_bonos),
    VENNICK_GASTO(i662_Intereses_deudas),
    VENNICK_GASTO(i664_Dividendos_Acciones_Participaciones),
    VENNICK_GASTO(i665_Intereses_Descuento_Efectos),
    VENNICK_GASTO(i669_Otros_gastos_financieros),
} };

#undef VENNICK_LINEA
#undef VENNICK_GG
#undef VENNICK_AMORT
#undef VENNICK_APROV
#undef VENNICK_INGRESO
#undef VENNICK_GASTO

// Turnover is not in the table because it has its own procedure, but its definition is found in
// the operating block by this key.
constexpr QStringView kCifraNegocios = u"Importe_neto_de_la_cifra_de_negocios";

QStringView prefijoDe(Bloque bloque)
{
    switch (bloque) {
    case Bloque::Ingresos:
        return u"Error en Epigrafe_Proyeccion_ingresos_Financieros: Epigrafe";
    case Bloque::Gastos:
        return u"Error en Epigrafe_Proyeccion_Gastos_financieros: Epigrafe";
    case Bloque::Operaciones:
        break;
    }
    return u"Error en Epigrafe_Proyeccion: Epigrafe";
}

// Returns the collection inside the account itself, so changes made through it, such as restarting
// the random changes, reach the account.
c_Definicion_Proyecciones &bloqueDe(C_PYG &p, Bloque bloque)
{
    switch (bloque) {
    case Bloque::Ingresos:
        return p.Ingresos_Financieros.DPS;
    case Bloque::Gastos:
        return p.Gastos_financieros.DPS;
    case Bloque::Operaciones:
        break;
    }
    return p.Operaciones_continuadas.DPS;
}

// The definition under a key, or null when the block has none.
c_Definicion_Proyeccion *buscar(c_Definicion_Proyecciones &DPS, QStringView clave)
{
    // A missing key gives null instead of an error here, so one absent definition does not stop
    // the whole plan from being resolved. The pointer belongs to the collection and is good only
    // while the collection is unchanged.
    const QString texto = clave.toString();
    return DPS.Contiene(texto) ? &DPS.Item(texto) : nullptr;
}

// A Double result as VB leaves it: out of range is an overflow.
double finito(double x)
{
    // Catches NaN as well as infinity, so neither can reach the statements and spread into the
    // totals.
    if (!std::isfinite(x))
        throw common::VbError::overflow();
    return x;
}

// The definition a line needs; a missing one is the collection's error.
c_Definicion_Proyeccion &definicion(c_Definicion_Proyeccion *d)
{
    // The plan stores null for a missing definition, and the error is raised here, when the line
    // is projected. proyectarLinea catches it, so that one line becomes 0.
    if (!d)
        throw common::VbError::invalidProcedureCall();
    return *d;
}

void mostrar(common::MessageService &mensajes, common::MessageIcon icono, const QString &texto)
{
    common::MessageRequest aviso;
    aviso.icon = icono;
    aviso.text = texto;
    mensajes.message(aviso);
}

int indiceDe(Bloque bloque, const QString &epigrafe)
{
    for (int i = 0; i < int(kLineas.size()); ++i) {
        // The block has to match too, so a financial path asked for through the operating
        // procedure is not found.
        if (kLineas[i].bloque == bloque && kLineas[i].ruta == epigrafe)
            return i;
    }
    return -1;
}

} // namespace

// --- the plan of a run ------------------------------------------------------------

void CDatos::prepararProyeccionPYG()
{
    // The header fixes the size of the plan's arrays without seeing the table, so a line added to
    // one and not to the other fails to compile.
    static_assert(PlanPYG::kLineas == int(kLineas.size()));
    if (!m_planPYG)
        m_planPYG = std::make_unique<PlanPYG>();
    PlanPYG &plan = *m_planPYG;
    // Cleared first, so that an early return or an error leaves a plan marked as not prepared
    // rather than a mixture of old and new pointers.
    plan = PlanPYG {};
    statements::C_PYGs &pygs = Estados_Financieros.pygs;
    // Not an error yet: planPYG finds the plan unprepared and raises it.
    if (pygs.Count() < 5)
        return;
    // The collection counts from 1 and the array from 0. The pointers do not own the accounts,
    // which stay with Estados_Financieros.
    for (int i = 0; i < 5; ++i)
        plan.pygs[i] = pygs.Item(i + 1).get();
    for (int a = 0; a < 3; ++a) {
        // Index a is a projected year: a = 0 is position 3, which is entry 2 of the array.
        C_PYG &p = *plan.pygs[a + 2];
        plan.cifraNegocios[a] = buscar(p.Operaciones_continuadas.DPS, kCifraNegocios);
        for (int i = 0; i < PlanPYG::kLineas; ++i)
            plan.lineas[a][i] = buscar(bloqueDe(p, kLineas[i].bloque), kLineas[i].ruta);
        for (int b = 0; b < 3; ++b) {
            c_Definicion_Proyecciones &DPS = bloqueDe(p, Bloque(b));
            // An empty block has no first definition to point at, so its count is tested before
            // Item(1) is taken.
            plan.huellas[a][b] = { DPS.Count(), DPS.Count() > 0 ? &DPS.Item(1) : nullptr };
        }
    }
    // Set last, after the lookups that could throw.
    plan.preparado = true;
}

// The way to the plan for the projection. It compares a few pointers and counts on each call and
// resolves the definitions again only when something differs, so callers need not prepare it
// themselves.
CDatos::PlanPYG &CDatos::planPYG()
{
    const auto vigente = [this] {
        if (!m_planPYG || !m_planPYG->preparado)
            return false;
        const PlanPYG &plan = *m_planPYG;
        const statements::C_PYGs &pygs = Estados_Financieros.pygs;
        // Tested before the walk below, which moves an iterator over five accounts and would
        // otherwise run past the end.
        if (pygs.Count() < 5)
            return false;
        auto it = pygs.begin();
        for (int i = 0; i < 5; ++i, ++it) {
            if (it->get() != plan.pygs[i])
                return false;
        }
        // Comes after the check of the accounts, because it follows the plan's own pointers, which
        // may be used only once they are known to be the current accounts.
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) {
                c_Definicion_Proyecciones &DPS = bloqueDe(*plan.pygs[a + 2], Bloque(b));
                const PlanPYG::Huella &h = plan.huellas[a][b];
                if (DPS.Count() != h.cuenta || (h.cuenta > 0 && &DPS.Item(1) != h.primera))
                    return false;
            }
        }
        return true;
    };
    if (!vigente())
        prepararProyeccionPYG();
    // Still unprepared after the attempt means there are fewer than five accounts.
    if (!m_planPYG->preparado)
        throw common::VbError::subscriptOutOfRange();
    return *m_planPYG;
}

// --- one experiment -----------------------------------------------------------------

void CDatos::Calcular_Proyecciones(qint32 idexperimento)
{
    // The sheets follow the accounts, and the caps below need both: the charges from the accounts
    // and the net values from the sheets.
    Calcular_Proyecciones_PYG(idexperimento);
    Calcular_Proyecciones_Balance(idexperimento);

    // Depreciation caps: a charge larger than the net value its asset had at
    // the close of the year before is cut to that value, and the later years
    // charge nothing. The tax of the capped accounts stays as computed.
    try {
        using D = statements::C_Amortizacion_inmo;
        using A = statements::C_Activo_No_Corriente;
        // Pairs a depreciation charge with the net value that limits it, so that the three kinds
        // of asset go through the same code.
        struct Par
        {
            double D::*cargo;
            double (*valor)(const A &);
        };
        static constexpr Par pares[] = {
            { &D::i680_Amortizacion_del_inmobilizado_intangible,
              [](const A &a) {
                  return a.Inmovilizado_intangible.total();
              } },
            { &D::i681_amortizacion_del_inmobilizado_materias,
              [](const A &a) {
                  return a.Inmovilizado_material.total();
              } },
            { &D::i682_amortizacion_inversiones_inmobiliarias,
              [](const A &a) {
                  return a.Inversiones_Inmobiliarias;
              } },
        };
        // The sheets are rebuilt once after the loop and not at each cut. The net values read
        // meanwhile still hold, because a capped asset has no charge left in the later years and
        // is skipped there.
        bool topado = false;
        for (qint16 k = 3; k <= 5; ++k) {
            D &amortizacion
                = Estados_Financieros.pygs.Item(k)->Operaciones_continuadas.Amortizacion_del_inmobilizado;
            const A &activo = Estados_Financieros.Balances.Item(k - 1)->activo.Activo_No_Corriente;
            for (const Par &par : pares) {
                // Charges are negative and net values are compared as positive amounts, so the
                // sign is dropped here and put back when the cut charge is stored.
                const double cargo = std::abs(amortizacion.*par.cargo);
                const double valor = par.valor(activo);
                // Suppose an asset worth 100 at the close of N, with no additions, is charged 60 a
                // year. N+1 passes; N+2 finds 40 left and is cut to -40; N+3 is set to 0. The test
                // for 0 then skips N+3 instead of capping it again.
                if (cargo != 0.0 && cargo > valor) {
                    amortizacion.*par.cargo = -aCentimos(valor);
                    for (qint16 j = k + 1; j <= 5; ++j)
                        Estados_Financieros.pygs.Item(j)
                                ->Operaciones_continuadas.Amortizacion_del_inmobilizado
                            .*par.cargo
                            = 0.0;
                    topado = true;
                }
            }
        }
        // The sheets were built with the uncut charges and would no longer agree with the
        // accounts.
        if (topado)
            Calcular_Proyecciones_Balance(idexperimento);
    } catch (...) {
        // An error of the caps ends the experiment without a message.
        return;
    }

    // The cash flow compares the sheets, so it waits for their last calculation, and the row is
    // saved after it.
    Calcular_CFI(idexperimento);
    GuardarProyecciones(idexperimento);
}

void CDatos::Calcular_Proyecciones_PYG(qint32)
{
    common::trappedWithPrefix(mensajes(), u"Error Calcular_Proyecciones_PYG: ", [&] {
        PlanPYG &plan = planPYG();
        // The random changes of the three years are restarted before any line is projected.
        // Restarting a block later would separate the lines from the quantity change their year's
        // turnover has already used.
        for (int a = 0; a < 3; ++a) {
            C_PYG &p = *plan.pygs[a + 2];
            p.Operaciones_continuadas.DPS.Aleatorios_Reiniciar(MasProbable);
            p.Ingresos_Financieros.DPS.Aleatorios_Reiniciar(MasProbable);
            p.Gastos_financieros.DPS.Aleatorios_Reiniciar(MasProbable);
        }
        const common::Currency stock = Politicas_Estrategicas.Stock_Seguridad;
        // The years must go upwards, since each takes the one before as its base. Within a year
        // the turnover comes first, because the stock variation is worked out from it.
        for (qint16 k = 3; k <= 5; ++k) {
            C_PYG &p = *plan.pygs[k - 1];
            statements::c_Operaciones_continuadas &oc = p.Operaciones_continuadas;
            // Every line to the cent, as the balance sheet carries it.
            oc.Importe_neto_de_la_cifra_de_negocios = aCentimos(Importe_neto_de_la_cifra_de_negocios_P(k));
            // The stock kept at the close less the stock at the opening, each
            // as the balance sheets hold it.
            const double inicial = aCentimos(
                k == 3
                    ? Estados_Financieros.Balances.Item(2)->activo.Activo_Corriente.Existencias
                    : stock * plan.pygs[k - 2]->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios);
            // With a safety stock of 0.1 and turnover rising from 1,000 to 1,200, the closing
            // stock is 120, the opening stock 100 and the variation 20. Rounding both before
            // subtracting keeps the account equal to the difference between the sheets.
            oc.Variacion_de_existencias_de_productos = aCentimos(
                common::vbSubtract(aCentimos(stock * oc.Importe_neto_de_la_cifra_de_negocios), inicial));
            for (int i = 0; i < kOperativas; ++i)
                kLineas[i].miembro(p) = aCentimos(proyectarLinea(plan, k, i));
            // Read from the year's liability policy as it stands; no definition and no random
            // change takes part.
            oc.Imputaciones_Subvenciones_inmovilizado_no_financiero = aCentimos(
                Politicas_Estrategicas.Politicas_Pasivo.Item(k)->A3_Subvenciones_donaciones_y_Legados);
            for (int i = kOperativas; i < PlanPYG::kLineas; ++i)
                kLineas[i].miembro(p) = aCentimos(proyectarLinea(plan, k, i));
            // Comes last, because the tax is worked out on the result before tax, which depends on
            // the lines set above.
            p.Impuestos_sobre_beneficios = aCentimos(ImpuestosBeneficios(k));
        }
    });
}

// Splits the base into a fixed part, which follows the line's own quantity change, and a variable
// part, which follows the turnover's. For a base of -1,000, v = 0.4, e = 0.5, P = 0.02, Q = 0 and
// QT = 0.1, the fixed part is -600 × 1.02 = -612, the variable part -1,050 × 1.02 × 0.4 = -428.4,
// and the line -1,040.4. It returns the amount unrounded, and the caller stores it.
double CDatos::proyectarLinea(PlanPYG &plan, qint16 año, int linea)
{
    const Linea &l = kLineas[linea];
    try {
        c_Definicion_Proyeccion &D = definicion(plan.lineas[año - 3][linea]);
        // A line that is not to be projected gives 0; it does not repeat the previous year's
        // amount.
        if (!D.proyectar)
            return 0.0;
        double B;
        if (año == 3) {
            // The weight goes to the later of the two historical years: with p = 0.75 and amounts
            // of 100 and 200, the base is 25 + 150 = 175.
            const double p = D.Porcentaje_ponderacion;
            B = finito((1.0 - p) * l.miembro(*plan.pygs[0]) + p * l.miembro(*plan.pygs[1]));
        } else {
            // The index año - 2 is the position just before año, already projected and rounded in
            // this experiment.
            B = l.miembro(*plan.pygs[año - 2]);
        }
        const double P = D.Aleatorio_Evolucion_Precio(año, aleatorios());
        const double Q = D.Aleatorio_Evolucion_Cantidad(año, aleatorios());
        // The turnover's quantity change of this same year, as its turnover used it.
        const double QT
            = definicion(plan.cifraNegocios[año - 3]).Aleatorio_Evolucion_Cantidad(año, aleatorios());
        // The share of the line that moves with turnover: at 0 the line is wholly fixed, at 1
        // wholly variable.
        const double v = D.Porcentaje_Variabilidad_respecto_INCN;
        // Scales the effect of turnover: with 0.5, a 10 % rise in quantity sold raises the
        // variable part by 5 % before the price change.
        const double e = D.Porcentaje_elasticidad;
        const double F = finito(((1.0 - v) * B) * (1.0 + P) * (1.0 + Q));
        const double W = finito(((1.0 + e * QT) * B) * (1.0 + P) * v);
        if (l.bloque == Bloque::Operaciones)
            D.Media = B;
        // Analisis_Punto_Muerto later reads both parts from the operating definitions, so they
        // have to be kept here and not just added up.
        D.ParteFija = F;
        D.ParteVariable = W;
        // Two finite parts can still overflow when added, so the sum is tested as well.
        return finito(W + F);
    } catch (...) {
        // Caught line by line: the message names the block and the path, the line becomes 0, and
        // the projection goes on with the next one.
        common::showErrorWithPrefix(mensajes(), QString(prefijoDe(l.bloque) + l.ruta + u" : "),
                                    common::currentErrorDescription());
    }
    return 0.0;
}

// Applies the price and quantity changes to the year's base: 1,000 with P = 0.02 and Q = 0.1 gives
// 1,122. It fetches the plan itself, so it can be called outside the projection. It does not store
// the amount, and an error gives 0.
double CDatos::Importe_neto_de_la_cifra_de_negocios_P(qint16 año)
{
    return common::trappedWithPrefix(
        mensajes(), u"Error en Importe_neto_de_la_cifra_de_negocios_P: ", 0.0, [&] {
            PlanPYG &plan = planPYG();
            // The year is used as an array index below, so it is tested before the definition is
            // taken.
            if (año < 3 || año > 5)
                throw common::VbError::subscriptOutOfRange();
            c_Definicion_Proyeccion &DK = definicion(plan.cifraNegocios[año - 3]);
            // Takes positions counted from 1, as in the collection, and shifts them to the array.
            const auto T = [&](int j) {
                return plan.pygs[j - 1]->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios;
            };
            double B;
            if (año == 3) {
                const double p = DK.Porcentaje_ponderacion;
                // The same weighting as in proyectarLinea: p on position 2 and the rest on
                // position 1.
                B = finito(p * T(2) + (1.0 - p) * T(1));
            } else {
                B = T(año - 1);
            }
            const double P = DK.Aleatorio_Evolucion_Precio(año, aleatorios());
            // The lines ask this definition again for the quantity change of the same year to move
            // their variable part.
            const double Q = DK.Aleatorio_Evolucion_Cantidad(año, aleatorios());
            return finito(((1.0 + Q) * (1.0 + P)) * B);
        });
}

// The named line procedures: the line of the plan under that path.
double CDatos::lineaPorRuta(int bloque, qint16 año, const QString &epigrafe)
{
    try {
        const int i = indiceDe(Bloque(bloque), epigrafe);
        if (i < 0 || año < 3 || año > 5)
            throw common::VbError::invalidProcedureCall();
        // proyectarLinea handles its own errors, so the catch below deals with an unknown path, a
        // year outside 3 to 5, or a plan that cannot be resolved. The account is not changed, but
        // the parts kept in the definition are.
        return proyectarLinea(planPYG(), año, i);
    } catch (...) {
        common::showErrorWithPrefix(mensajes(), QString(prefijoDe(Bloque(bloque)) + epigrafe + u" : "),
                                    common::currentErrorDescription());
    }
    return 0.0;
}

// The block travels as an int because Bloque is local to this file and the class declaration
// cannot name it.
double CDatos::Epigrafe_Proyeccion(qint16 año, const QString &epigrafe)
{
    return lineaPorRuta(int(Bloque::Operaciones), año, epigrafe);
}

double CDatos::Epigrafe_Proyeccion_ingresos_Financieros(qint16 año, const QString &epigrafe)
{
    return lineaPorRuta(int(Bloque::Ingresos), año, epigrafe);
}

double CDatos::Epigrafe_Proyeccion_Gastos_financieros(qint16 año, const QString &epigrafe)
{
    return lineaPorRuta(int(Bloque::Gastos), año, epigrafe);
}

// The tax takes the opposite sign to the result: at a rate of 0.25, a profit of 1,000 gives -250
// and a loss of 400 gives +100. The year's other lines must already be in the account.
double CDatos::ImpuestosBeneficios(qint16 año)
{
    return common::trappedWithPrefix(mensajes(), u"Error en ImpuestosBeneficios: ", 0.0, [&] {
        const double resultado = Estados_Financieros.pygs.Item(año)->Resultado_antes_de_impuestos();
        return -Politicas_Estrategicas.tasa_impositiva * resultado;
    });
}

// --- break-even -----------------------------------------------------------------------

void CDatos::Analisis_Punto_Muerto()
{
    // Works on the accounts and on the fixed and variable parts left in the definitions by the
    // latest projection, so a projection has to come first.
    common::trapped(mensajes(), u"Analisis_Punto_Muerto", [&] {
        using common::vbAdd;
        using common::vbDivide;
        for (qint16 k = 3; k <= 5; ++k) {
            C_PYG &P = *Estados_Financieros.pygs.Item(k);
            const statements::c_Operaciones_continuadas &OC = P.Operaciones_continuadas;
            C_AnalisisPM &A = *Analisis_PM.Item(k);

            double I = OC.Importe_neto_de_la_cifra_de_negocios;
            // A fall in stock is left out instead of lowering the income: 1,000 of turnover with a
            // variation of -50 still counts as 1,000.
            I = vbAdd(I,
                      OC.Variacion_de_existencias_de_productos >= 0.0
                          ? OC.Variacion_de_existencias_de_productos
                          : 0.0);
            I = vbAdd(I, OC.Trabajos_realizados);
            I = vbAdd(I, OC.Otros_ingresos_explotacion);
            I = vbAdd(I, OC.Imputaciones_Subvenciones_inmovilizado_no_financiero);
            A.Ingresos_Explotacion = I;
            // The income is the divisor of the ratios below. The return leaves the whole analysis,
            // so the years after this one are not calculated either.
            if (I == 0.0) {
                mostrar(
                    mensajes(), common::MessageIcon::Exclamation,
                    QStringLiteral("Los ingresos de explotación para el año N+") + QString::number(k - 2)
                        + QStringLiteral(" son cero por lo tanto no se puede realizar el cálculo del Punto "
                                         "Muerto, revise los datos"));
                return;
            }

            // Only the parts of expense lines count: positive parts drop out.
            double CF = 0.0;
            double CV = 0.0;
            for (const c_Definicion_Proyeccion &d : OC.DPS) {
                // Expenses are negative, so both sums end at 0 or below, and the formulas take
                // their absolute value.
                CF = vbAdd(CF, d.ParteFija <= 0.0 ? d.ParteFija : 0.0);
                CV = vbAdd(CV, d.ParteVariable <= 0.0 ? d.ParteVariable : 0.0);
            }
            A.Costes_fijos = CF;
            A.Costes_Variables = CV;
            A.Total_Costes = vbAdd(CF, CV);
            // With an income of 1,000, variable costs of -400 and fixed costs of -300, the margin
            // is 1 - 0.4 = 0.6 and the break-even point 300 / 0.6 = 500.
            A.Margen_Contribucion = common::vbSubtract(1.0, vbDivide(std::abs(CV), I));
            if (A.Margen_Contribucion != 0.0)
                A.Punto_Muerto = vbDivide(std::abs(CF), A.Margen_Contribucion);
            // In that example the fixed costs absorb 500 / 1,000 = 0.5 of the income, and the
            // ratio after this one is the remaining 0.5.
            A.Indice_absorcion_cargas_fijas = vbDivide(A.Punto_Muerto, I);
            A.Indice_Eficiencia_Comercial = vbDivide(common::vbSubtract(I, A.Punto_Muerto), I);
            const double resultado = P.Resultado_de_Explotacion();
            // Without variable costs the ratio has no divisor; the fixed costs are guarded in the
            // same way below.
            if (CV != 0.0)
                A.Indice_Seguridad_costes_variables = vbDivide(resultado, std::abs(CV));
            if (CF != 0.0)
                A.Indice_Seguridad_Cargas_estructura = vbDivide(resultado, std::abs(CF));
        }
    });
}

// --- average return -------------------------------------------------------------------

double CDatos::RentabilidadMedia()
{
    // No rate of a plan lies a thousand points beyond 0: the search stops there.
    constexpr int kPasosMaximos = 1000000;
    double r = 0.0;
    try {
        // The search starts from the capital in the sheet of position 1 and aims at the equity in
        // position 6, so Balances must reach that far.
        const double C = Estados_Financieros.Balances.Item(1)
                             ->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.total();
        // With no capital no rate could move x away from 0, so the user is told and the result is
        // 0.
        if (C == 0.0) {
            mostrar(mensajes(), common::MessageIcon::Exclamation,
                    QStringLiteral("No existe inversión en activos fijos y circulantes. Revise los datos "
                                   "introducidos en el Paso 2 (Presupuesto de Inversión)"));
            return 0.0;
        }
        const double E = Estados_Financieros.Balances.Item(6)
                             ->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.total();
        const common::Currency objetivo(E);
        // The rate moves in steps of 0.001 points, upwards if the equity has grown and downwards
        // if it has shrunk. With equal amounts the first test already ends the loop and the rate
        // stays 0.
        const double paso = C < E ? 0.001 : -0.001;
        double x = C;
        for (int n = 0; n < kPasosMaximos; ++n) {
            const common::Currency actual(x);
            // Stops once the target is reached or passed, since a search in steps would rarely
            // meet it exactly.
            if (paso > 0 ? !(actual < objetivo) : !(actual > objetivo))
                break;
            // Compounds the capital over the five years between the two sheets: 100 at 10 %
            // becomes about 161.05. The odd power lets a positive capital go below zero once r is
            // under -100, so a negative equity can be reached too. An overflow is thrown here and
            // ends the search.
            x = finito(C * std::pow(1.0 + r / 100.0, 5));
            r += paso;
        }
    } catch (...) {
        // The rate reached so far.
    }
    return r;
}

} // namespace strategic
