#include "strategic/report/corvane2008.h"

#include "common/errortrap.h"
#include "common/findings.h"
#include "common/paths.h"
#include "common/reportvariables.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "data/recordset.h"
#include "strategic/engine/cdatos.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace informeplan {

namespace {

constexpr QStringView PrefijoError = u"Error en la imposición del Texto del análisis 2008: ";

// The annex blocks, in the order they are appended.
constexpr std::array<qint32, 5> BloquesAnexo { 5, 4, 1, 2, 3 };

enum class Comparacion { Mayor, Igual, Menor };

// A against B: equal only when exactly equal.
Comparacion comparar(double a, double b)
{
    if (a > b)
        return Comparacion::Mayor;
    if (a == b)
        return Comparacion::Igual;
    return Comparacion::Menor;
}

// A result against an earlier one, told as a reader reads it: a rise that
// is still negative is a loss that narrows, a fall from a loss a loss that
// deepens, and a profit that becomes a loss (or a loss a profit) a change of
// sign. A nil year followed by a loss closes in loss as a profit would; one
// followed by a profit is a plain rise.
enum class Evolucion { Sube, Igual, Baja, PerdidaMenor, PerdidaMayor, APerdida, ABeneficio };

Evolucion evolucionResultado(double actual, double anterior)
{
    switch (comparar(actual, anterior)) {
    case Comparacion::Mayor:
        if (anterior < 0 && actual > 0)
            return Evolucion::ABeneficio;
        return actual < 0 ? Evolucion::PerdidaMenor : Evolucion::Sube;
    case Comparacion::Igual:
        return Evolucion::Igual;
    case Comparacion::Menor:
        break;
    }
    if (anterior >= 0 && actual < 0)
        return Evolucion::APerdida;
    return anterior < 0 ? Evolucion::PerdidaMayor : Evolucion::Baja;
}

qint32 segun(Comparacion c, qint32 mayor, qint32 igual, qint32 menor)
{
    switch (c) {
    case Comparacion::Mayor:
        return mayor;
    case Comparacion::Igual:
        return igual;
    case Comparacion::Menor:
        break;
    }
    return menor;
}

// The band of a percentage: 0 certain (exactly 100), 1 likely (above 50,
// below 100), 2 unlikely (50 or less); none above 100.
std::optional<qint32> banda(double porcentaje)
{
    const double p = porcentaje / 100.0;
    if (p == 1.0)
        return 0;
    if (p > 0.5 && p < 1.0)
        return 1;
    if (p <= 0.5)
        return 2;
    return std::nullopt;
}

// What a result has of its own for each outcome that is no plain rise, fall
// or no change; none for those.
template<typename T>
const T *propioDe(Evolucion ev, const T &perdidaMenor, const T &perdidaMayor, const T &aPerdida,
                  const T &aBeneficio)
{
    switch (ev) {
    case Evolucion::PerdidaMenor:
        return &perdidaMenor;
    case Evolucion::PerdidaMayor:
        return &perdidaMayor;
    case Evolucion::APerdida:
        return &aPerdida;
    case Evolucion::ABeneficio:
        return &aBeneficio;
    default:
        return nullptr;
    }
}

// A result's paragraph of its own for one outcome, with the year's target
// set and without it.
struct ParrafoPropio
{
    qint32 conObjetivo = 0;
    qint32 sinObjetivo = 0;
};

// A result's losses that narrow or deepen and its changes of sign, told by
// paragraphs of their own rather than as a plain rise or fall.
struct Propios
{
    ParrafoPropio perdidaMenor;
    ParrafoPropio perdidaMayor;
    ParrafoPropio aPerdida;
    ParrafoPropio aBeneficio;

    const ParrafoPropio *de(Evolucion ev) const
    {
        return propioDe(ev, perdidaMenor, perdidaMayor, aPerdida, aBeneficio);
    }
};

// A projected figure against the year before. With the year's target set,
// the paragraph is chosen within its outcome by the band of the year's
// probability (the epigraphs are the first of each outcome's three); without
// it, one paragraph per outcome that states no probability (sinObjetivo,
// then the two after it).
struct ReglaAnual
{
    const char16_t *valor;
    const char16_t *anterior;
    const char16_t *probabilidad;
    const char16_t *fijado;
    qint32 mayor;
    qint32 igual;
    qint32 menor;
    qint32 sinObjetivo;
    // None for a figure that is no result (all 0).
    Propios propios = {};

    bool esResultado() const { return propios.perdidaMenor.conObjetivo != 0; }
};

constexpr std::array<ReglaAnual, 3> ReglasIncn { {
    { u"@INCN_ESTIMADA_ANO_N+1@", u"@INCN_ANO_N@", u"@PROB_CUMPLIMIENTO_INCN_ANO1@",
      u"@OBJETIVO_FIJADO_INCN_ANO1@", 5, 8, 11, 185 },
    { u"@INCN_ESTIMADA_ANO_N+2@", u"@INCN_ESTIMADA_ANO_N+1@", u"@PROB_CUMPLIMIENTO_INCN_ANO2@",
      u"@OBJETIVO_FIJADO_INCN_ANO2@", 14, 17, 20, 188 },
    { u"@INCN_ESTIMADA_ANO_N+3@", u"@INCN_ESTIMADA_ANO_N+2@", u"@PROB_CUMPLIMIENTO_INCN_ANO3@",
      u"@OBJETIVO_FIJADO_INCN_ANO3@", 23, 26, 29, 191 },
} };

constexpr std::array<ReglaAnual, 3> ReglasBaii { {
    { u"@BAII_ESTIMADA_ANO_N+1@", u"@BAII_ANO_N@", u"@PROB_CUMPLIMIENTO_BAII_ANO1@",
      u"@OBJETIVO_FIJADO_BAII_ANO1@", 64, 67, 70, 194, Propios { 220, 226, 241, 244, 255, 258, 261, 264 } },
    { u"@BAII_ESTIMADA_ANO_N+2@", u"@BAII_ESTIMADA_ANO_N+1@", u"@PROB_CUMPLIMIENTO_BAII_ANO2@",
      u"@OBJETIVO_FIJADO_BAII_ANO2@", 73, 76, 79, 197, Propios { 221, 227, 242, 245, 256, 259, 262, 265 } },
    { u"@BAII_ESTIMADA_ANO_N+3@", u"@BAII_ESTIMADA_ANO_N+2@", u"@PROB_CUMPLIMIENTO_BAII_ANO3@",
      u"@OBJETIVO_FIJADO_BAII_ANO3@", 82, 85, 88, 200, Propios { 222, 228, 243, 246, 257, 260, 263, 266 } },
} };

constexpr std::array<ReglaAnual, 3> ReglasBn { {
    { u"@BN_ESTIMADA_ANO_N+1@", u"@BN_ANO_N@", u"@PROB_CUMPLIMIENTO_BN_ANO1@", u"@OBJETIVO_FIJADO_BN_ANO1@",
      103, 106, 109, 203, Propios { 223, 229, 247, 250, 267, 270, 273, 276 } },
    { u"@BN_ESTIMADA_ANO_N+2@", u"@BN_ESTIMADA_ANO_N+1@", u"@PROB_CUMPLIMIENTO_BN_ANO2@",
      u"@OBJETIVO_FIJADO_BN_ANO2@", 112, 115, 118, 206, Propios { 224, 230, 248, 251, 268, 271, 274, 277 } },
    { u"@BN_ESTIMADA_ANO_N+3@", u"@BN_ESTIMADA_ANO_N+2@", u"@PROB_CUMPLIMIENTO_BN_ANO3@",
      u"@OBJETIVO_FIJADO_BN_ANO3@", 121, 124, 127, 209, Propios { 225, 231, 249, 252, 269, 272, 275, 278 } },
} };

// The targets the closing conclusions look at: set in some year or none.
constexpr std::array<const char16_t *, 7> RaicesObjetivo {
    u"INCN", u"GASTOS_EXPLOTACION", u"BAII", u"RTO_FINAN", u"BN", u"RF", u"NABVI"
};

// Two figures and a paragraph per outcome of A against B.
struct Comparada
{
    const char16_t *a;
    const char16_t *b;
    qint32 mayor;
    qint32 igual;
    qint32 menor;
};

// The comparisons of plan type 1: the first number of each outcome when A
// is above 0, the second otherwise.
struct ComparadaPorSigno
{
    const char16_t *a;
    const char16_t *b;
    std::array<qint32, 2> mayor;
    std::array<qint32, 2> igual;
    std::array<qint32, 2> menor;
};

constexpr std::array<ComparadaPorSigno, 3> ComparacionesInversion { {
    { u"@RF_ESTIMADA_ANO_N+3_inversion@", u"@RF_ESTIMADA_ANO_N+3@", { 3, 12 }, { 4, 13 }, { 5, 14 } },
    { u"@NABVI_ESTIMADA_ANO3_inversion@", u"@NABVI_ESTIMADA_ANO3@", { 6, 15 }, { 7, 16 }, { 8, 17 } },
    { u"@NPA_ESTIMADA_ANO3_inversion@", u"@NPA_ESTIMADA_ANO3@", { 9, 18 }, { 10, 19 }, { 11, 20 } },
} };

// A collection or payment term as the report says it: 1 day (and none) is
// cash, as the policies window stores "Contado".
QString textoPlazo(double dias)
{
    if (dias <= 1)
        return QStringLiteral("al contado");
    return QStringLiteral("a %1 días").arg(common::textoConFormato(dias, u"E"));
}

// The policies the projection applies, for the introduction: the terms of
// collection and payment, the tax rate and the average VAT rates.
void escribirPoliticas(const strategic::C_politicasEstrategicas &p, common::ReportVariableTable &variables)
{
    const std::pair<const char16_t *, double> tipos[] = {
        { u"@%TASA_IMPOSITIVA@", p.tasa_impositiva.toDouble() * 100.0 },
        { u"@%IVA_SOPORTADO@", p.Iva_Soportado.toDouble() * 100.0 },
        { u"@%IVA_REPERCUTIDO@", p.IVa_Repercutido.toDouble() * 100.0 },
    };
    QString error;
    for (const auto &[nombre, valor] : tipos)
        variables.write(QString::fromUtf16(nombre), common::Currency(valor), std::nullopt, false, &error);
    variables.write(QStringLiteral("@PLAZO_COBRO_CLIENTES@"), std::nullopt, textoPlazo(p.Dias_cobro_clientes),
                    false, &error);
    variables.write(QStringLiteral("@PLAZO_PAGO_PROVEEDORES@"), std::nullopt,
                    textoPlazo(p.Dias_pago_Proveedores), false, &error);
}

// What moves the first projected year, from the run's most probable
// projection (the last one the run makes), for the paragraphs on the result
// and the debt: the change in inventories the safety-stock policy books, the
// stock it sets, the bank debt of both terms and the financial expenses, of
// year N and of N+1. A row the table lacks is left out; a year missing
// throws the collection's error.
void escribirPrimerAno(const strategic::CDatos &datos, common::ReportVariableTable &variables)
{
    const auto &ef = datos.Estados_Financieros;
    const auto &balanceN = *ef.Balances.Item(2);
    const auto &balance1 = *ef.Balances.Item(3);
    const auto cp = [](const statements::C_Balance_Situacion &b) {
        return b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto.Deudas_con_entidades_de_credito;
    };
    const auto lp = [](const statements::C_Balance_Situacion &b) {
        return b.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_a_largo.Deudas_con_entidades_de_credito;
    };
    const std::pair<const char16_t *, double> valores[] = {
        { u"@VARIACION_EXISTENCIAS_ANO1@",
          ef.pygs.Item(3)->Operaciones_continuadas.Variacion_de_existencias_de_productos },
        { u"@EXISTENCIAS_ANO_N@", balanceN.activo.Activo_Corriente.Existencias },
        { u"@EXISTENCIAS_ESTIMADA_ANO1@", balance1.activo.Activo_Corriente.Existencias },
        { u"@%STOCK_SEGURIDAD@", datos.Politicas_Estrategicas.Stock_Seguridad.toDouble() * 100.0 },
        { u"@DEUDA_BANCARIA_CP_ANO_N@", cp(balanceN) },
        { u"@DEUDA_BANCARIA_CP_ESTIMADA_ANO1@", cp(balance1) },
        { u"@DEUDA_BANCARIA_LP_ANO_N@", lp(balanceN) },
        { u"@DEUDA_BANCARIA_LP_ESTIMADA_ANO1@", lp(balance1) },
        { u"@GASTOS_FINANCIEROS_ANO_N@", ef.pygs.Item(2)->Gastos_financieros.total() },
        { u"@GASTOS_FINANCIEROS_ESTIMADA_ANO1@", ef.pygs.Item(3)->Gastos_financieros.total() },
    };
    for (const auto &[nombre, valor] : valores) {
        QString error;
        variables.write(QString::fromUtf16(nombre), common::Currency(valor), std::nullopt, false, &error);
    }
    {
        QString error;
        variables.write(QStringLiteral("@MOVIMIENTOS_TESORERIA_ANO1@"), std::nullopt,
                        movimientosTesoreria(*ef.CFIs.Item(3)), false, &error);
    }
    escribirPoliticas(datos.Politicas_Estrategicas, variables);
}

} // namespace

QString movimientosTesoreria(const statements::C_Cashflow_indirecto &flujos)
{
    const auto &a = flujos.A_Flujo_de_efectivo_explotacion;
    const auto &capital = a.i3_Cambios_en_el_capital_corriente;
    const auto &c = flujos.C_Flujo_de_efectivo_financiacion;
    // The result with what it does not pay or collect (amortisation, grants)
    // and what it pays apart (interest, tax) is one movement: the activity's.
    const double actividad = a.i1_Resultado_del_ejercicio_antes_de_impuestos
        + a.i2_Ajuste_del_Resultado.total()
        + a.i4_Otros_flujos_de_efectivo_de_las_actividades_de_explotacion.total();
    QList<std::pair<QString, double>> movimientos {
        { QStringLiteral("el resultado de la actividad, con sus amortizaciones, intereses e impuesto"),
          actividad },
        { QStringLiteral("los clientes y otros deudores"), capital.b_Deudores_y_otras_cuentas_a_cobrar },
        { QStringLiteral("los proveedores y otros acreedores"),
          capital.d_Acreedores_y_otras_cuentas_a_pagas },
        { QStringLiteral("las existencias"), capital.a_Existencias },
        { QStringLiteral("otros activos y pasivos de explotación"),
          capital.c_Otros_activos_corrientes + capital.e_otros_pasivos_corrientes
              + capital.f_otros_activos_pasivos_no_corrientes },
        { QStringLiteral("las inversiones y desinversiones"),
          flujos.B_Flujo_de_efectivo_inversion.i8_Flujo_Efectivo_activiades_inversion() },
        { QStringLiteral("la deuda financiera recibida y devuelta"),
          c.i10_Cobros_y_pagos_por_instrumentos_de_pasivo_financiero.total() },
        // Dividends paid are subtracted; an interim dividend booked on both
        // sides nets to nothing.
        { QStringLiteral("las aportaciones y los dividendos de los socios"),
          c.i09_Cobros_y_pagos_por_instrumentos_de_patrimonio.total()
              - c.i11_Pagos_dividendos_remuneraciones_instrumentos_patrimonio.total() },
    };
    // Below a cent nothing moves.
    movimientos.removeIf([](const auto &m) { return std::abs(m.second) < 0.005; });
    std::stable_sort(movimientos.begin(), movimientos.end(),
                     [](const auto &x, const auto &y) { return std::abs(x.second) > std::abs(y.second); });
    QStringList partes;
    for (qsizetype i = 0; i < std::min<qsizetype>(movimientos.size(), 4); ++i) {
        const auto &[nombre, importe] = movimientos.at(i);
        partes << QStringLiteral("%1 (%2 €)").arg(nombre, common::textoConFormato(importe, u"M"));
    }
    if (partes.size() < 2)
        return partes.join(QString());
    const QString ultima = partes.takeLast();
    return partes.join(QStringLiteral(", ")) + QStringLiteral(" y ") + ultima;
}

namespace {

// One run of the strategic-plan rules: reads each variable when its rule is
// reached and appends as it goes. Failures come out as exceptions.
class Reglas
{
public:
    Reglas(const AjustesPlan &plan, common::ReportVariableTable &variables,
           workspace::BloquesInforme *bloques, common::MessageService *mensajes, common::Findings &hallazgos)
        : m_plan(plan)
        , m_variables(variables)
        , m_bloques(bloques)
        , m_mensajes(mensajes)
        , m_hallazgos(hallazgos)
    { }

    void ejecutar()
    {
        seccionTipoPlan();
        seccionResultados();
        seccionSolvencia();
    }

    // The closing conclusions (group 0): the result, the solvency, the
    // liquidity and the capitalisation of year N+3, and whether the plan
    // sets targets, each paragraph true to the figures it quotes.
    void conclusiones()
    {
        constexpr qint32 g = 0;
        const double bn3 = valor(u"@BN_ESTIMADA_ANO_N+3@");
        const double bn = valor(u"@BN_ANO_N@");
        // A profit after a loss is no mere "not below" it.
        if (bn3 > 0)
            anadir(g, bn < 0 ? 14 : bn3 >= bn ? 1 : 2);
        else
            anadir(g, 3);
        const double pd = valor(u"@PROB_DEFAULT@");
        const double pm = valor(u"@PROB_MAX_DEFAULT@");
        if (pd == 0)
            anadir(g, 4);
        else
            anadir(g, pd <= pm ? 5 : 6);
        anadir(g, valor(u"@NABVI_ESTIMADA_ANO3@") > 0 ? 7 : 8);
        const double f = valor(u"@NPA_ESTIMADA_ANO3@");
        if (f <= 0)
            anadir(g, 9);
        else
            anadir(g, valor(u"@PROB_QUIEBRA@") <= valor(u"@PROB_MAX_QUIEBRA@") ? 10 : 11);
        bool algunObjetivo = false;
        for (const char16_t *raiz : RaicesObjetivo) {
            for (int j = 1; j <= 3; ++j)
                algunObjetivo = algunObjetivo || fijado(QString::fromUtf16(raiz), j);
        }
        anadir(g, algunObjetivo ? 12 : 13);
    }

private:
    // The value as a Double: 0 for a missing value or name (after the
    // store's warning); a text that is not a number is a type mismatch.
    double valor(QString nombre)
    {
        return common::CDbl(common::CorvaneModule::DevolverVariable(nombre, m_variables, m_mensajes));
    }
    double valor(const char16_t *nombre) { return valor(QString::fromUtf16(nombre)); }

    // Whether the plan sets the target of `raiz` for projected year j.
    bool fijado(const QString &raiz, int j)
    {
        return valor(QStringLiteral("@OBJETIVO_FIJADO_%1_ANO%2@").arg(raiz).arg(j)) != 0;
    }

    void anadir(qint32 grupo, qint32 epigrafe)
    {
        workspace::AnadirTexto(m_bloques, grupo, epigrafe, m_mensajes);
    }
    void aviso(int codigo) { m_hallazgos.AñadirError(codigo, QString()); }

    bool conInversion() const { return m_plan.TipoPlanEstrategico != 0; }

    void comparada(qint32 grupo, const Comparada &c)
    {
        const double a = valor(c.a);
        const double b = valor(c.b);
        anadir(grupo, segun(comparar(a, b), c.mayor, c.igual, c.menor));
    }

    void anual(const ReglaAnual &r)
    {
        const double actual = valor(r.valor);
        const double anterior = valor(r.anterior);
        const Evolucion ev = r.esResultado() ? evolucionResultado(actual, anterior) : Evolucion::Igual;
        const bool conObjetivo = valor(r.fijado) != 0;
        const std::optional<qint32> b = conObjetivo ? banda(valor(r.probabilidad)) : std::nullopt;
        if (conObjetivo && !b)
            return;
        if (const ParrafoPropio *p = r.propios.de(ev)) {
            anadir(3, conObjetivo ? p->conObjetivo : p->sinObjetivo);
            return;
        }
        const Comparacion c = comparar(actual, anterior);
        if (!conObjetivo) {
            const qint32 e = r.sinObjetivo;
            anadir(3, segun(c, e, e + 1, e + 2));
            return;
        }
        anadir(3, segun(c, r.mayor, r.igual, r.menor) + *b);
    }

    // A result of N+3 against N (or the plan's against the plain
    // projection): up, unchanged or down, or a loss that narrows or deepens
    // and a change of sign, told by their own paragraphs instead.
    struct Tendencia
    {
        std::array<qint32, 3> bloques;
        qint32 perdidaMenor;
        qint32 perdidaMayor;
        qint32 aPerdida;
        qint32 aBeneficio;

        const qint32 *de(Evolucion ev) const
        {
            return propioDe(ev, perdidaMenor, perdidaMayor, aPerdida, aBeneficio);
        }
    };
    void tendencia(const char16_t *a, const char16_t *b, const Tendencia &t)
    {
        const double actual = valor(a);
        const double anterior = valor(b);
        if (const qint32 *e = t.de(evolucionResultado(actual, anterior)))
            anadir(3, *e);
        else
            anadir(3, segun(comparar(actual, anterior), t.bloques[0], t.bloques[1], t.bloques[2]));
    }

    void seccionTipoPlan()
    {
        constexpr qint32 g = 1;
        switch (m_plan.TipoPlanEstrategico) {
        case 0:
            anadir(g, 0);
            break;
        case 1:
            anadir(g, m_plan.FinanciacionExterna ? 1 : 2);
            for (const ComparadaPorSigno &c : ComparacionesInversion) {
                const double a = valor(c.a);
                const double b = valor(c.b);
                const std::size_t signo = a > 0 ? 0 : 1;
                anadir(g, segun(comparar(a, b), c.mayor[signo], c.igual[signo], c.menor[signo]));
            }
            break;
        case 2: {
            anadir(g, 21);
            const double e1 = valor(u"@NPA_ESTIMADA_ANO1@");
            const double e2 = valor(u"@NPA_ESTIMADA_ANO2@");
            const double e3 = valor(u"@NPA_ESTIMADA_ANO3@");
            const double c = valor(u"@NABVI_ESTIMADA_ANO3_inversion@");
            const double d = valor(u"@NABVI_ESTIMADA_ANO3@");
            const bool positivos = e1 > 0 && e2 > 0 && e3 > 0;
            const bool algunoNegativo = e1 < 0 || e2 < 0 || e3 < 0;
            if (positivos && c > d)
                anadir(g, 22);
            if (algunoNegativo && c > d && c > 0)
                anadir(g, 23);
            if (algunoNegativo && c > d && c < 0)
                anadir(g, 24);
            break;
        }
        default:
            break;
        }
    }

    void seccionResultados()
    {
        constexpr qint32 g = 3;
        anadir(g, 0);
        comparada(g, { u"@INCN_ESTIMADA_ANO_N+3@", u"@INCN_ANO_N@", 2, 3, 4 });
        for (const ReglaAnual &r : ReglasIncn)
            anual(r);
        if (conInversion())
            comparada(g, { u"@INCN_ESTIMADA_ANO_N+3_inversion@", u"@INCN_ESTIMADA_ANO_N+3@", 167, 168, 169 });

        // Expenses, split by whether the operating result goes up.
        {
            const double gastos = valor(u"@GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3@");
            const double gastosN = valor(u"@GASTOS_EXPLOTACION_ANO_N@");
            const double baii = valor(u"@BAII_ESTIMADA_ANO_N+3@");
            const bool sube = baii > valor(u"@BAII_ANO_N@");
            const qint32 e = segun(comparar(gastos, gastosN), 161, 163, 165);
            anadir(g, sube ? e : e + 1);
        }
        // The reverse order of the other comparisons: lower comes first.
        if (conInversion())
            comparada(g,
                      { u"@GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3_inversion@",
                        u"@GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3@", 172, 171, 170 });

        tendencia(u"@BAII_ESTIMADA_ANO_N+3@", u"@BAII_ANO_N@", { { 61, 62, 63 }, 232, 239, 279, 280 });
        for (const ReglaAnual &r : ReglasBaii)
            anual(r);
        // The change in inventories the safety-stock policy books in N+1,
        // named when it moves the operating result by a tenth of year N's
        // or more.
        {
            const double variacion = valor(u"@VARIACION_EXISTENCIAS_ANO1@");
            if (variacion != 0 && std::abs(variacion) * 10 >= std::abs(valor(u"@BAII_ANO_N@")))
                anadir(g, variacion < 0 ? 212 : 213);
        }
        if (conInversion())
            tendencia(u"@BAII_ESTIMADA_ANO_N+3_inversion@", u"@BAII_ESTIMADA_ANO_N+3@",
                      { { 173, 174, 175 }, 235, 253, 283, 284 });

        // The financial result is mostly a net cost: told as one that falls,
        // grows or appears, like a loss.
        tendencia(u"@RTO_FINAN_ESTIMADO_ANO_N+3@", u"@RTO_FINAN_ANO_N@",
                  { { 92, 93, 94 }, 287, 288, 289, 290 });
        {
            const double maximo = valor(u"@MAX_RTO_FINAN_ESCENARIOS@");
            const double minimo = valor(u"@Min_RTO_FINAN_ESCENARIOS@");
            if (maximo < 0)
                anadir(g, 95);
            if (minimo > 0)
                anadir(g, 96);
            if (maximo > 0 && minimo < 0)
                anadir(g, 97);
            if (maximo == 0 && minimo == 0)
                anadir(g, 137);
        }
        // The financial-result minimum of each year the plan sets.
        for (int j = 1; j <= 3; ++j) {
            if (fijado(QStringLiteral("RTO_FINAN"), j))
                anadir(g, 216 + j);
        }
        // The cash of N+1 against N's, with what moves it by size: the debt
        // repaid is one of those movements, not the whole explanation.
        {
            const double antes = valor(u"@NABVI_ANO_N@");
            const double despues = valor(u"@NABVI_ESTIMADA_ANO1@");
            if (despues != antes)
                anadir(g, despues < antes ? 237 : 238);
        }
        // Short-term bank debt repaid in full in N+1: the long-term debt
        // beside it, and the interest that follows the activity, not the debt.
        if (valor(u"@DEUDA_BANCARIA_CP_ANO_N@") > 0 && valor(u"@DEUDA_BANCARIA_CP_ESTIMADA_ANO1@") == 0) {
            const bool igual
                = valor(u"@DEUDA_BANCARIA_LP_ANO_N@") == valor(u"@DEUDA_BANCARIA_LP_ESTIMADA_ANO1@");
            anadir(g, igual ? 214 : 215);
            if (valor(u"@GASTOS_FINANCIEROS_ESTIMADA_ANO1@") != 0)
                anadir(g, 216);
        }
        if (conInversion())
            tendencia(u"@RTO_FINAN_ESTIMADO_ANO_N+3_inversion@", u"@RTO_FINAN_ESTIMADO_ANO_N+3@",
                      { { 176, 177, 178 }, 291, 292, 293, 294 });

        tendencia(u"@BN_ESTIMADA_ANO_N+3@", u"@BN_ANO_N@", { { 100, 101, 102 }, 233, 240, 281, 282 });
        for (const ReglaAnual &r : ReglasBn)
            anual(r);
        anadir(g, 130);
        if (conInversion())
            tendencia(u"@BN_ESTIMADA_ANO_N+3_inversion@", u"@BN_ESTIMADA_ANO_N+3@",
                      { { 179, 180, 181 }, 236, 254, 285, 286 });

        // A return of N+3 of 0 beside a result that is not: the engine's nil
        // for own funds that are not positive, no improvement on year N.
        const double rf = valor(u"@RF_ESTIMADA_ANO_N+3@");
        if (rf == 0 && valor(u"@BN_ESTIMADA_ANO_N+3@") != 0)
            anadir(g, 139);
        else {
            // A negative return is told as one, like a loss. A lower return
            // beside equity that does not grow comes from the result, not
            // from more own funds.
            constexpr Tendencia Rentabilidad { { 131, 132, 133 }, 295, 296, 297, 298 };
            const double rfN = valor(u"@RF_ANO_N@");
            const Comparacion c = comparar(rf, rfN);
            if (const qint32 *e = Rentabilidad.de(evolucionResultado(rf, rfN)))
                anadir(g, *e);
            else if (c == Comparacion::Menor && valor(u"@NPA_ESTIMADA_ANO3@") <= valor(u"@NPA_ANO_N@"))
                anadir(g, 234);
            else
                anadir(g, segun(c, 131, 132, 133));
        }
        {
            // Bounds not strict here, and no paragraph of its own for both 0.
            const double maximo = valor(u"@MAX_RF_ESCENARIOS@");
            const double minimo = valor(u"@Min_RF_ESCENARIOS@");
            if (maximo <= 0)
                anadir(g, 134);
            if (minimo >= 0)
                anadir(g, 135);
            // A nil lowest value may also be negative equity's nil return.
            if (minimo == 0)
                anadir(g, 138);
            if (maximo > 0 && minimo < 0)
                anadir(g, 136);
        }
        if (conInversion())
            tendencia(u"@RF_ESTIMADA_ANO_N+3_inversion@", u"@RF_ESTIMADA_ANO_N+3@",
                      { { 182, 183, 184 }, 299, 300, 301, 302 });
    }

    // The codes of an accepted maximum: above 50, or above 20 up to 50.
    void maximoAceptado(double maximo, int codigoHasta50, int codigoMas50)
    {
        if (maximo > 50)
            aviso(codigoMas50);
        else if (maximo > 20)
            aviso(codigoHasta50);
    }

    void seccionSolvencia()
    {
        constexpr qint32 g = 2;
        anadir(g, 0);
        const double pm = valor(u"@PROB_MAX_DEFAULT@");
        maximoAceptado(pm, 1, 2);
        const double pd = valor(u"@PROB_DEFAULT@");
        if (pd > pm)
            aviso(6);
        const double y = valor(u"@NABVI_ANO_N@");
        if (y < 0) {
            aviso(8);
            anadir(g, 18);
        }
        {
            const double a = valor(u"@AC_FINANCIERO_VENDER@");
            const double c = valor(u"@NABVI_PROB_MAX_DEFAULT@");
            if (pd == 0)
                anadir(g, 1);
            else if (pd <= pm)
                anadir(g, 2);
            else if (a > 0)
                anadir(g, a >= c ? 3 : 16);
            else
                anadir(g, 17);
        }
        const double x = valor(u"@NABVI_ESTIMADA_ANO3@");
        if (x > 0)
            anadir(g, x < y ? 4 : 5);
        else
            anadir(g, 6);
        anadir(g, fijado(QStringLiteral("NABVI"), 3) ? 25 : 26);
        if (conInversion())
            anadir(g, segun(comparar(valor(u"@NABVI_ESTIMADA_ANO3_inversion@"), x), 19, 20, 21));

        anadir(g, 7);
        const double qm = valor(u"@PROB_MAX_QUIEBRA@");
        maximoAceptado(qm, 3, 4);
        const double e = valor(u"@NPA_ANO_N@");
        if (e < valor(u"@lim_obli_red_capital@")) {
            aviso(9);
            anadir(g, e > 0 ? 19 : 20);
        }
        const double r = valor(u"@PROB_RED_CAPITAL@");
        const double rm = valor(u"@PROB_MAX_RED_CAPITAL@");
        const double q = valor(u"@PROB_QUIEBRA@");
        if (r == 0)
            anadir(g, 8);
        else if (r > 0 && r < rm)
            anadir(g, q != 0 ? 10 : 9);
        else if (r > 0)
            anadir(g, q > qm ? 12 : 11);
        const double f = valor(u"@NPA_ESTIMADA_ANO3@");
        if (f > 0)
            anadir(g, f > e ? 13 : 14);
        else
            anadir(g, 15);
        if (conInversion())
            anadir(g, segun(comparar(valor(u"@NPA_ESTIMADA_ANO3_inversion@"), f), 22, 23, 24));
        if (m_plan.NumeroExperimentos < 1000)
            aviso(5);
        if (r > rm)
            aviso(11);
    }

    AjustesPlan m_plan;
    common::ReportVariableTable &m_variables;
    workspace::BloquesInforme *m_bloques;
    common::MessageService *m_mensajes;
    common::Findings &m_hallazgos;
};

// Whether a row of the chosen analyses is analysis `id`: a Null or Empty
// field is none; a text that is not a number is a type mismatch.
bool esAnalisis(const QVariant &campo, double id)
{
    if (common::isEmptyValue(campo) || common::isNullValue(campo))
        return false;
    return common::CDbl(campo) == id;
}

} // namespace

std::optional<AjustesPlan> ajustesPlan(const strategic::CDatos *datos)
{
    if (!datos)
        return std::nullopt;
    const strategic::C_politicasEstrategicas &p = datos->Politicas_Estrategicas;
    AjustesPlan a;
    a.TipoPlanEstrategico = p.Datos_Extra.TipoPlanEstrategico;
    a.FinanciacionExterna = p.Datos_Extra.FinanciacionExterna;
    a.NumeroExperimentos = p.NumeroExperimentos;
    return a;
}

Corvane2008::Corvane2008() = default;

Corvane2008::Corvane2008(Entradas entradas)
    : m_entradas(entradas)
{ }

Corvane2008::~Corvane2008() = default;

void Corvane2008::setDatos(const strategic::CDatos *datos)
{
    m_datos = datos;
}

const strategic::CDatos *Corvane2008::datos() const
{
    return m_datos;
}

void Corvane2008::RedactarInforme(const workspace::ValoresTextoInforme &valores)
{
    ImponerTextoAnalisis2008(m_datos, valores);
}

void Corvane2008::ImponerTextoAnalisis2008(const strategic::CDatos *datos,
                                           const workspace::ValoresTextoInforme &valores)
{
    common::MessageService &mensajes = m_entradas.mensajes ? *m_entradas.mensajes : *common::messages();
    common::trappedWithPrefix(mensajes, PrefijoError, [&] {
        data::Recordset &elegidos = workspace::analisisElegidos(valores.Analisisdata);
        workspace::moverAnalisis(elegidos, true);
        while (!elegidos.eof()) {
            if (esAnalisis(elegidos.value(u"idanalisis"), 1))
                workspace::AnadirTexto(valores.bloques, 0, 0, m_entradas.mensajes);
            workspace::moverAnalisis(elegidos, false);
        }

        // A run without its projected years (none made yet) writes none.
        if (datos && valores.variables) {
            try {
                escribirPrimerAno(*datos, *valores.variables);
            } catch (...) { }
        }
        bool conPlan = false;
        workspace::moverAnalisis(elegidos, true);
        while (!elegidos.eof()) {
            const QVariant id = elegidos.value(u"idanalisis");
            if (esAnalisis(id, 1)) {
                conPlan = conPlan || valores.variables != nullptr;
                // Without the variables table the rules cannot run: they end
                // as on any other failure of theirs.
                if (valores.variables)
                    SeleccionarTextosPlanEstrategico(ajustesPlan(datos), *valores.variables, valores.bloques);
            } else if (esAnalisis(id, 2)) {
                for (const qint32 epigrafe : BloquesAnexo)
                    workspace::AnadirTexto(valores.bloques, 4, epigrafe, m_entradas.mensajes);
            }
            workspace::moverAnalisis(elegidos, false);
        }

        workspace::AnadirTexto(valores.bloques, 0, -1, m_entradas.mensajes);
        if (conPlan)
            Conclusiones(ajustesPlan(datos), *valores.variables, valores.bloques);
        workspace::AnadirTexto(valores.bloques, 0, -3, m_entradas.mensajes);
        elegidos.moveFirst();
        QCoreApplication::processEvents();
    });
}

void Corvane2008::SeleccionarTextosPlanEstrategico(const std::optional<AjustesPlan> &plan,
                                                   common::ReportVariableTable &variables,
                                                   workspace::BloquesInforme *bloques)
{
    if (!plan)
        return;
    common::Findings &hallazgos = m_entradas.hallazgos ? *m_entradas.hallazgos : *common::findings();
    try {
        Reglas(*plan, variables, bloques, m_entradas.mensajes, hallazgos).ejecutar();
    } catch (...) {
        // Ends the rules; what was appended and listed stays.
    }
}

void Corvane2008::Conclusiones(const std::optional<AjustesPlan> &plan, common::ReportVariableTable &variables,
                               workspace::BloquesInforme *bloques)
{
    if (!plan)
        return;
    common::Findings &hallazgos = m_entradas.hallazgos ? *m_entradas.hallazgos : *common::findings();
    try {
        Reglas(*plan, variables, bloques, m_entradas.mensajes, hallazgos).conclusiones();
    } catch (...) {
        // Ends the conclusions; what was appended stays.
    }
}

void Corvane2008::RellenarTablaOperacionesContinuadas(common::TextEditor *Texto,
                                                      const strategic::CDatos *datos)
{
    if (!Texto || !datos)
        return;
    try {
        datos->Estados_Financieros.pygs.Item(3)->Operaciones_continuadas.RellenarTabla(*Texto);
    } catch (...) {
        // The markers stay in the document.
    }
}

QString Corvane2008::CadenaConexionMdb(const QString &fichero, const QString &carpeta)
{
    if (fichero.toLower() != u"tablas.mdb")
        return QString();
    // The loan passes the folder in the Windows form, "...\\datoslocales\\data\\".
    return common::findInstalledFile(QString(carpeta).replace(u'\\', u'/'), QStringLiteral("tablas.mdb"));
}

} // namespace informeplan
