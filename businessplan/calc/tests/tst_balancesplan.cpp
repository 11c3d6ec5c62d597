// The projection of the plan's balance sheets, on statements made in memory:
// inventory, equity, trade terms, the cash that squares each year, VAT,
// profit tax, fixed assets and the loans' maturities, the traps of the
// steps and the collections' look-ups.
#include "businessplan/calc/entorno.h"
#include "businessplan/calc/estadosplan.h"
#include "businessplan/calc/lecturaplan.h"
#include "common/currency.h"
#include "common/findings.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "loans/cprestamos.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace businessplan;

namespace {

using Linea = std::function<double &(C_Balance_Situacion &)>;

// A plan row with every column 0 and both terms cash: each test sets what it reads.
LecturaPlan planNeutro()
{
    // A LecturaPlan as constructed counts as having no plan row, the state noPlanRowStops starts
    // from. Filling the columns is what lets the projection run at all.
    LecturaPlan plan;
    // Runs over the enum up to Count, so a column added before Count starts at 0 here too. A
    // column left Null would throw InvalidUseOfNull in the steps that read it, and tests
    // unconcerned with it would fail.
    for (int c = 0; c < int(Col::Count); ++c)
        plan.fila.fijar(Col(c), 0.0);
    // A term of 1 means cash and leaves nothing owed, while 0 still leaves a month's worth (see
    // terms_data). Without these two lines a test that sets sales or purchases would also find
    // customers and suppliers on its sheets, and a different cash.
    plan.fila.fijar(Col::politica_cobros_pagos_clientes, 1.0);
    plan.fila.fijar(Col::politica_cobros_pagos_proveedores, 1.0);
    return plan;
}

QVariant nulo()
{
    return QVariant(QMetaType::fromType<double>());
}

// The opening and five closing balance sheets and five accounts, all empty.
struct Estados
{
    // Positions count from 1 in both collections but are one year apart: balance 1 is the opening
    // sheet (year 0) and balance y + 1 closes year y, while account y is year y itself. The tests
    // lean on this shift throughout.
    C_Balances_Situacion balances;
    C_PYGs pygs;

    Estados()
    {
        // The sheets and accounts are added here because CargarDatos fills the ones it finds and
        // creates none, as onlyTheOpeningSheet checks.
        for (int a = 0; a <= 5; ++a)
            balances.Add(std::make_shared<C_Balance_Situacion>(), QStringLiteral("Año %1").arg(a));
        for (int a = 1; a <= 5; ++a)
            pygs.Add(std::make_shared<C_PYG>(), QStringLiteral("Año %1").arg(a));
    }

    // Takes a position, not a year: balance(2) closes year 1. A position outside 1 to 6 throws
    // SubscriptOutOfRange from Item rather than giving back a null pointer to follow.
    C_Balance_Situacion &balance(int posicion) { return *balances.Item(posicion); }
    C_PYG &cuenta(int año) { return *pygs.Item(año); }

    // A line at positions `desde` to 6.
    QList<double> linea(const Linea &l, int desde = 2)
    {
        // From the default position 2 this gives five values, the closings of years 1 to 5. From 1
        // it gives six, with the opening sheet first, and from 4 three, years 3 to 5. Expected
        // lists must have that same length, since difieren also compares sizes.
        QList<double> v;
        for (int p = desde; p <= balances.Count(); ++p)
            v << l(balance(p));
        return v;
    }
};

// --- the lines ----------------------------------------------------------------------

double &existencias(C_Balance_Situacion &b)
{
    // Handed out by reference so that one accessor serves both to set a line before the
    // projection, as cashSquares does, and to read it afterwards through Estados::linea.
    return b.activo.Activo_Corriente.Existencias;
}
double &tesoreria(C_Balance_Situacion &b)
{
    return b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria;
}
double &clientes(C_Balance_Situacion &b)
{
    return b.activo.Activo_Corriente.Deudores.Clientes_por_ventas;
}
double &deudorIVA(C_Balance_Situacion &b)
{
    return b.activo.Activo_Corriente.Deudores.deudor_por_IVA;
}
double &diferido(C_Balance_Situacion &b)
{
    return b.activo.Activo_No_Corriente.Activos_por_impuesto_diferido;
}
double &aplicaciones(C_Balance_Situacion &b)
{
    return b.activo.Activo_No_Corriente.Inmovilizado_intangible.Aplicaciones_informaticas;
}
double &otroIntangible(C_Balance_Situacion &b)
{
    return b.activo.Activo_No_Corriente.Inmovilizado_intangible.Otro_inmovilizado_intangible;
}
double &terrenos(C_Balance_Situacion &b)
{
    return b.activo.Activo_No_Corriente.Inmovilizado_material.Terrenos_y_Construcciones;
}
double &instalaciones(C_Balance_Situacion &b)
{
    return b.activo.Activo_No_Corriente.Inmovilizado_material
        .Instalaciones_tecnicas_y_otro_inmovilizado_material;
}
c_Fondos_propios &fondos(C_Balance_Situacion &b)
{
    // Gives the whole group instead of one amount, so that the capital, the year's result and the
    // two accumulated lines below are reached by the same path.
    return b.Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios;
}
double &remanente(C_Balance_Situacion &b)
{
    return fondos(b).Resultados_de_ejercicios_anteriores.Remanente;
}
double &negativos(C_Balance_Situacion &b)
{
    // Holds past losses with their minus sign: a loss of 200 stands here as -200 and lowers equity
    // by being added in.
    return fondos(b).Resultados_de_ejercicios_anteriores.Resultados_negativos_de_ejercicios_anteriores;
}
c_Acree_comer_y_otra_cuenta &acreedores(C_Balance_Situacion &b)
{
    return b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales;
}
double &proveedores(C_Balance_Situacion &b)
{
    return acreedores(b).Proveedores;
}
double &acreedorIVA(C_Balance_Situacion &b)
{
    return acreedores(b).Acreedores_por_IVA;
}
double &impuestoAPagar(C_Balance_Situacion &b)
{
    return acreedores(b).Acreedores_por_impuesto_de_sociedades;
}
c_Deudas &corto(C_Balance_Situacion &b)
{
    // The loans use two fields of this group: the bank's goes in Deudas_con_entidades_de_credito
    // and the suppliers' in Otros_Pasivos_financieros. The long-term group below is split the same
    // way.
    return b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto;
}
c_Deudas &largo(C_Balance_Situacion &b)
{
    return b.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_a_largo;
}

// Every amount of a sheet by name, to tell what a step changed.
QList<QPair<QString, double>> foto(const C_Balance_Situacion &b)
{
    // Copies the amounts, so a picture taken before a step stays as it was while the sheet
    // changes. The order of the list is fixed, and cambios pairs two pictures by index. An amount
    // not listed here can change without any check on pictures noticing, so a new field of the
    // sheet needs its entry.
    const C_Activo_No_Corriente &anc = b.activo.Activo_No_Corriente;
    const C_Activo_Corriente &ac = b.activo.Activo_Corriente;
    const c_Fondos_propios &f = b.Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios;
    const c_Deudas &l = b.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_a_largo;
    const c_Deudas &c = b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto;
    const c_Acree_comer_y_otra_cuenta &a = b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales;
    return {
        { QStringLiteral("Desarrollo"), anc.Inmovilizado_intangible.Desarrollo },
        { QStringLiteral("Concesiones"), anc.Inmovilizado_intangible.Concesiones },
        { QStringLiteral("Patentes_licencias"), anc.Inmovilizado_intangible.Patentes_licencias },
        { QStringLiteral("Aplicaciones_informaticas"),
          anc.Inmovilizado_intangible.Aplicaciones_informaticas },
        { QStringLiteral("Otro_inmovilizado_intangible"),
          anc.Inmovilizado_intangible.Otro_inmovilizado_intangible },
        { QStringLiteral("Terrenos_y_Construcciones"), anc.Inmovilizado_material.Terrenos_y_Construcciones },
        { QStringLiteral("Instalaciones"),
          anc.Inmovilizado_material.Instalaciones_tecnicas_y_otro_inmovilizado_material },
        { QStringLiteral("Inmovilizado_en_curso"),
          anc.Inmovilizado_material.Inmovilizado_en_curso_y_anticipos },
        { QStringLiteral("Activos_por_impuesto_diferido"), anc.Activos_por_impuesto_diferido },
        { QStringLiteral("Existencias"), ac.Existencias },
        { QStringLiteral("Clientes_por_ventas"), ac.Deudores.Clientes_por_ventas },
        { QStringLiteral("Otros_creditos"), ac.Deudores.Otros_creditos },
        { QStringLiteral("deudor_por_IVA"), ac.Deudores.deudor_por_IVA },
        { QStringLiteral("Tesoreria"), ac.Efectivo_y_otros_activos.Tesoreria },
        { QStringLiteral("Otros_activos_liquidos"),
          ac.Efectivo_y_otros_activos.Otros_activos_liquidos_Equivalentes },
        { QStringLiteral("Capital"), f.Capital },
        { QStringLiteral("Reservas"), f.Reservas.Legal_y_estatutarias },
        { QStringLiteral("Remanente"), f.Resultados_de_ejercicios_anteriores.Remanente },
        { QStringLiteral("Resultados_negativos"),
          f.Resultados_de_ejercicios_anteriores.Resultados_negativos_de_ejercicios_anteriores },
        { QStringLiteral("resultado_del_ejercicio"), f.resultado_del_ejercicio },
        { QStringLiteral("Dividendo_a_cuenta"), f.Dividendo_a_cuenta.Dividendo_a_cuenta },
        { QStringLiteral("largo entidades"), l.Deudas_con_entidades_de_credito },
        { QStringLiteral("largo otros"), l.Otros_Pasivos_financieros },
        { QStringLiteral("corto entidades"), c.Deudas_con_entidades_de_credito },
        { QStringLiteral("corto otros"), c.Otros_Pasivos_financieros },
        { QStringLiteral("Proveedores"), a.Proveedores },
        { QStringLiteral("Acreedores_varios"), a.Acreedores_varios },
        { QStringLiteral("Acreedores_por_IVA"), a.Acreedores_por_IVA },
        { QStringLiteral("Acreedores_por_impuesto_de_sociedades"), a.Acreedores_por_impuesto_de_sociedades },
    };
}

// Each check below answers what failed, with its inputs; empty when it holds.
#define VERIFICAR(comprobacion)                                                                              \
    do {                                                                                                     \
        const QString fallo_ = (comprobacion);                                                               \
        QVERIFY2(fallo_.isEmpty(), qPrintable(fallo_));                                                      \
    } while (false)

// The lines that differ between two pictures of a sheet.
QString cambios(const QString &que, const QList<QPair<QString, double>> &antes,
                const QList<QPair<QString, double>> &despues)
{
    // Both pictures must come from foto, since names and amounts are paired by index and only the
    // first list's size is looked at. The comparison is exact on purpose: a line that no step
    // touched keeps the very same double, so even a tiny difference means that something wrote to
    // it.
    QStringList c;
    for (qsizetype i = 0; i < antes.size(); ++i) {
        if (antes.at(i).second != despues.at(i).second)
            c << QStringLiteral("%1 %2 -> %3")
                     .arg(antes.at(i).first)
                     .arg(antes.at(i).second, 0, 'f', 4)
                     .arg(despues.at(i).second, 0, 'f', 4);
    }
    return c.isEmpty() ? QString() : que + QStringLiteral(": ") + c.join(QStringLiteral("; "));
}

QString texto(const QList<double> &v)
{
    // Four decimals show fractions of a cent, but difieren's usual margin is finer still. Two
    // lists that differ by, say, 0.00001 fail and yet print alike.
    QStringList t;
    for (double x : v)
        t << QString::number(x, 'f', 4);
    return t.join(QStringLiteral(", "));
}

// "what: got ..., expected ..." when a value differs by more than `margen`; empty when they agree.
QString difieren(const QString &que, const QList<double> &actual, const QList<double> &esperado,
                 double margen = 1e-6)
{
    // Lists of different length differ at once, and the loop then never starts, so esperado is not
    // read past its end. A NaN also counts as a difference, because no comparison with it is true.
    bool iguales = actual.size() == esperado.size();
    for (qsizetype i = 0; iguales && i < actual.size(); ++i)
        iguales = std::abs(actual.at(i) - esperado.at(i)) <= margen;
    if (iguales)
        return QString();
    return QStringLiteral("%1: got %2, expected %3").arg(que, texto(actual), texto(esperado));
}

// The projected years whose two sides differ.
QString descuadres(Estados &e, const QString &entrada)
{
    QStringList d;
    // Starts at position 2 because a test may give an opening sheet that does not square, as
    // cashSquares does. The two totals are compared without a margin, so a residue far below a
    // cent is reported too. That is why the cash is printed with six decimals.
    for (int p = 2; p <= e.balances.Count(); ++p) {
        C_Balance_Situacion &b = e.balance(p);
        if (b.activo.total() != b.Patrimonio_neto_y_Pasivo.total())
            d << QStringLiteral("position %1: assets %2, equity and liabilities %3, cash %4")
                     .arg(p)
                     .arg(b.activo.total(), 0, 'f', 4)
                     .arg(b.Patrimonio_neto_y_Pasivo.total(), 0, 'f', 4)
                     .arg(tesoreria(b), 0, 'f', 6);
    }
    return d.isEmpty() ? QString()
                       : entrada + QStringLiteral(" does not square: ") + d.join(QStringLiteral("; "));
}

// The number of the common::VbError that `f` throws; 0 when it throws none.
template<class F> int errorDe(F &&f)
{
    // Catches VbError alone. An exception of another type goes on to QtTest and fails the test
    // there instead of being taken for a VB error number.
    try {
        f();
    } catch (const common::VbError &e) {
        return e.number();
    }
    return 0;
}

// A loan of the plan with its schedule.
std::unique_ptr<PrestamoPlan> prestamo(common::MessageService &mensajes, double principal, double tipo,
                                       double anos, int fraccionamiento)
{
    // The terms of the loan must be set before CalcularCuadrodeAmortizacion, which works from them
    // and fills p->cuadro. Messages go to the recorder passed in, so a schedule that complains
    // shows up in a later sinMensajes().
    auto p = std::make_unique<PrestamoPlan>(loans::CPrestamos::Entradas { nullptr, 0, QString(), mensajes });
    p->prestamo.Principal = common::Currency(principal);
    // The loan takes the rate as a fraction and the plan row's copy keeps the percentage: for a
    // tipo of 6.0, interesnominal is 0.06 and interesNominalFila is 6.0.
    p->prestamo.interesnominal = common::Currency(tipo / 100.0);
    p->prestamo.anosprestamo = float(anos);
    p->prestamo.Fraccionamiento = fraccionamiento;
    p->interesNominalFila = tipo;
    p->prestamo.CalcularCuadrodeAmortizacion(p->cuadro);
    return p;
}

// Capital outstanding after instalment n; 0 past the schedule.
double pendiente(const PrestamoPlan &p, qsizetype n)
{
    // Row 0 is the state before the first instalment, so pendiente(p, 0) is the principal and row
    // n follows instalment n. With 12 instalments a year the end of year 2 is row 24. The 0 past
    // the end lets callers ask about year 5 of a two-year loan without a test of their own.
    return n < p.cuadro.size() ? p.cuadro.at(n).at(loans::CPrestamos::ColPendiente) : 0.0;
}

} // namespace

// QtTest keeps data columns as metatypes, and fixedAssets_data has a column of QList<Elemento>.
// The macro must stand outside any namespace, hence its place after the anonymous one and the
// qualified name.
Q_DECLARE_METATYPE(businessplan::PresupuestoInversion::Elemento)

class TestBalancesPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void crossStatementPairsToTheCent_data();
    void crossStatementPairsToTheCent();

    void inventory_data();
    void inventory();
    void inventoryNullColumnThrows_data();
    void inventoryNullColumnThrows();

    void equity_data();
    void equity();

    void terms_data();
    void terms();
    void termsNullColumn();

    void cashSquares_data();
    void cashSquares();
    void cashSquaresOverThePipeline_data();
    void cashSquaresOverThePipeline();

    void vatFirstYear_data();
    void vatFirstYear();
    void vatCarried_data();
    void vatCarried();
    void vatServicesGrow();
    void vatNullColumn_data();
    void vatNullColumn();

    void profitTax_data();
    void profitTax();

    void fixedAssets_data();
    void fixedAssets();

    void loans_data();
    void loans();

    void onlyTheOpeningSheet();
    void keysAndPositions();
    void noPlanRowStops();

private:
    // Built anew for each call around the same recorder and findings, so whatever message a step
    // shows can be read in m_mensajes once the call returns.
    Entorno entorno() { return { m_mensajes, m_hallazgos }; }
    // Nothing was shown; else the messages shown.
    QString sinMensajes() const;
    // Only `texto` was shown, with the critical icon; else the messages shown.
    QString unMensaje(const QString &texto) const;

    // Shared by the test functions, which run on one object: it receives the messages of the
    // projection and those of the loan schedules that prestamo calculates.
    common::ScopedMessageRecorder m_mensajes;
    common::MemoryFindings m_hallazgos;
};

void TestBalancesPlan::init()
{
    // QtTest calls init before each test function and again before each of its data rows. Without
    // the clearing, the checks for no message or for exactly one would count what an earlier row
    // left behind.
    m_mensajes.clear();
    m_hallazgos.clear();
}

namespace {

QString mostrados(const common::MessageRecorder &m)
{
    // Marks the messages whose icon is not critical, because unMensaje also fails on the icon.
    // Otherwise its report could show the expected text and the same text again, with no visible
    // reason for the failure.
    QStringList t;
    for (const common::MessageRecorder::Record &r : m.records())
        t << (r.icon == common::MessageIcon::Critical ? r.text : QStringLiteral("(not critical) ") + r.text);
    return QStringLiteral("messages shown: ") + t.join(QStringLiteral(" | "));
}

} // namespace

// --- what two statements both say ---------------------------------------------------------

void TestBalancesPlan::crossStatementPairsToTheCent_data()
{
    // The costs are chosen so that the monthly charge is no whole number of cents: 7777.77 over 7
    // years is 92.5925 a month and 1111.11 a year, and 11300.83 over 3 years is 313.9119... a
    // month. Twelve rounded months and one rounded year then disagree, which is where a stray cent
    // would come from.
    QTest::addColumn<double>("neto"); // a machine's cost, written off over `anos` years
    QTest::addColumn<double>("anos");
    QTest::addColumn<double>("proveedores"); // supplier loan over 2 years
    QTest::addColumn<double>("bancos"); // bank loan over 4 years
    // Monthly charges and instalments of fractions of a cent: each printed
    // line rounded on its own used to leave a cent between the statements.
    QTest::newRow("odd cents") << 7777.77 << 7.0 << 9452.61 << 23456.78;
    // Three years end inside the projection, so this row also covers years 4 and 5, when the
    // machine is written off and both statements must show no further charge.
    QTest::newRow("thirds") << 11300.83 << 3.0 << 4726.31 << 31415.93;
    QTest::newRow("round figures") << 12000.0 << 5.0 << 6000.0 << 20000.0;
}

// The account's depreciation is what the fixed assets lose and what the cash
// flow adds back; a year repays the short-term debt of the sheet that opens
// it; what leaves the long term is what the short term holds, loan by loan;
// a repaid loan leaves nothing behind. To the cent, every year.
void TestBalancesPlan::crossStatementPairsToTheCent()
{
    QFETCH(double, neto);
    QFETCH(double, anos);
    QFETCH(double, proveedores);
    QFETCH(double, bancos);
    LecturaPlan plan = planNeutro();
    plan.fila.fijar(Col::ventas_mensuales, 9000.0);
    plan.fila.fijar(Col::margen_contribucion, 55.0);
    plan.fila.fijar(Col::gastos_sys_anual_total, 30000.0);
    plan.fila.fijar(Col::fondos_propios, 20000.0);
    plan.fila.fijar(Col::tasa_impositiva, 25.0);
    // The fields are the element, the total with VAT, the VAT in it and the monthly depreciation.
    // The sheet carries the cost without VAT, here neto again: for 12000 over 5 years the entry is
    // 14520, 2520 and 200 a month.
    plan.presupuesto.elementos = { { 8, neto * 1.21, neto * 0.21, neto / anos / 12.0 } };
    plan.proveedores = prestamo(m_mensajes, proveedores, 4.5, 2.0, 12);
    plan.bancario = prestamo(m_mensajes, bancos, 6.35, 4.0, 12);
    // The opening sheet as the funding stores it: year 1's capital short term.
    const double cortoP = plan.proveedores->capitalAño(1);
    // The long-term part below is the principal less this amount, rounded to the cent, so that a
    // subtraction of doubles leaves no residue and the two parts still add up to the loan.
    const double cortoB = plan.bancario->capitalAño(1);
    plan.fila.fijar(Col::proveedores_corto_plazo, cortoP);
    plan.fila.fijar(Col::proveedores_largo_plazo, common::roundToCent(proveedores - cortoP));
    plan.fila.fijar(Col::prestamos_corto_plazo, cortoB);
    plan.fila.fijar(Col::prestamos_largo_plazo, common::roundToCent(bancos - cortoB));
    Estados e;
    // The order matters. CargarExistencias reads the sales that Cargar_ImporteNetoCifradeNegocio
    // puts in the accounts, and writes the change in inventory back into them. The accounts are
    // then completed and passed through alCentimo before the sheets and the cash flows read them,
    // so that both work from the same figures.
    e.balance(1).Cargar_Datos(plan.fila, plan.presupuesto);
    e.pygs.Cargar_ImporteNetoCifradeNegocio(plan);
    e.balances.CargarExistencias(e.pygs, plan);
    e.pygs.CargarDatos(plan, entorno());
    for (int a = 1; a <= 5; ++a)
        e.cuenta(a).alCentimo();
    e.balances.CargarDatos(plan, e.pygs, entorno());
    // Keys and positions start together here, so position 2 has the key "Año 2" although it holds
    // the flow of year 1. The flows are therefore read below by position, año + 1, the same as the
    // closing sheet.
    C_Cashflows_indirectos flujos;
    for (int k = 1; k <= 6; ++k)
        flujos.Add(std::make_shared<C_Cashflow_indirecto>(), QStringLiteral("Año %1").arg(k));
    flujos.CargarDatos(e.pygs, e.balances, false, entorno());
    VERIFICAR(sinMensajes());

    QStringList fallos;
    // Collects the differences instead of stopping at the first, so that one run shows which years
    // and which pairs are off. The limit is a tenth of a cent, enough for the noise of doubles but
    // not for a cent. Written as a negated "less than", it also reports a NaN.
    const auto igual = [&](const QString &que, int año, double a, double b) {
        if (!(std::abs(a - b) < 0.001))
            fallos << QStringLiteral("year %1, %2: %3 against %4").arg(año).arg(que).arg(a, 0, 'f', 4).arg(b, 0, 'f', 4);
    };
    // Adds the intangible and tangible groups only. The deferred tax asset is a non-current asset
    // as well, but it moves with the profit tax and would spoil the comparison with the
    // depreciation.
    const auto fijo = [](const C_Balance_Situacion &b) {
        return b.activo.Activo_No_Corriente.Inmovilizado_intangible.total()
            + b.activo.Activo_No_Corriente.Inmovilizado_material.total();
    };
    for (int año = 1; año <= 5; ++año) {
        // The sheet at position año closes the year before and so opens this one; año + 1 closes
        // it. Year 1 compares the opening sheet with position 2.
        const C_Balance_Situacion &antes = e.balance(año);
        const C_Balance_Situacion &ahora = e.balance(año + 1);
        const C_Cashflow_indirecto &f = *flujos.Item(año + 1);
        // The account holds the depreciation as a negative amount. The sign is turned once here,
        // so that it can be set against the fall in the assets and the amount the cash flow adds
        // back, both positive.
        const double cargo = -e.cuenta(año).Operaciones_continuadas.Amortizacion_del_inmobilizado;
        igual(QStringLiteral("fixed assets lost against the account"), año, fijo(antes) - fijo(ahora), cargo);
        igual(QStringLiteral("cash flow against the account"), año,
              f.A_Flujo_de_efectivo_explotacion.Ajuste_del_Resultado.Amortizacion_del_inmovilizado, cargo);
        // The cash flow's repayment line is named after the banks but is compared with the total
        // of the short-term group, so it has to hold the suppliers' instalments as well.
        const c_Deudas &cortoAntes = antes.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto;
        igual(QStringLiteral("repaid against the short term before"), año,
              -f.C_Flujo_de_efectivo_financiacion.Cobros_y_pagos_por_instrumentos_de_pasivo_financiero
                   .Devolucion_y_amortizacion.Deudas_con_entidades_de_credito,
              cortoAntes.total());
        const c_Deudas &largoAntes = antes.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_a_largo;
        const c_Deudas &largo = ahora.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_a_largo;
        const c_Deudas &corto = ahora.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto;
        // At each closing the short term is the capital due next year, and the long term the rest.
        // What year y takes out of the long term is thus the capital due in year y + 1, which is
        // just what its closing short term holds. Bank and suppliers are checked apart, because
        // opposite errors of a cent would cancel out in a sum.
        igual(QStringLiteral("bank: long term gone against short term come"), año,
              largoAntes.Deudas_con_entidades_de_credito - largo.Deudas_con_entidades_de_credito,
              corto.Deudas_con_entidades_de_credito);
        igual(QStringLiteral("suppliers: long term gone against short term come"), año,
              largoAntes.Otros_Pasivos_financieros - largo.Otros_Pasivos_financieros, corto.Otros_Pasivos_financieros);
        igual(QStringLiteral("closing cash against the sheet's"), año, f.Efectivo_o_equivalentes_al_final_del_ejercicio,
              ahora.activo.Activo_Corriente.Efectivo_y_otros_activos.total());
    }
    // Repaid: the supplier loan after year 2, the bank loan after year 4.
    const c_Patrimonio_neto_y_Pasivo &ultimo = e.balance(6).Patrimonio_neto_y_Pasivo;
    // Both loans end within the five years, so position 6, the close of year 5, must owe nothing.
    // Rounding each year's instalments without settling the difference would leave a cent here.
    igual(QStringLiteral("debt left"), 5,
          ultimo.Pasivo_no_corriente.Deudas_a_largo.total() + ultimo.Pasivo_corriente.Deudas_a_corto.total(), 0.0);
    QVERIFY2(fallos.isEmpty(), qPrintable(fallos.join(u'\n')));
}

QString TestBalancesPlan::sinMensajes() const
{
    return m_mensajes.count() == 0 ? QString() : mostrados(m_mensajes);
}

QString TestBalancesPlan::unMensaje(const QString &texto) const
{
    // The count is tested first, so last() is not asked of an empty recorder.
    const bool bien = m_mensajes.count() == 1 && m_mensajes.last().text == texto
        && m_mensajes.last().icon == common::MessageIcon::Critical;
    return bien ? QString()
                : QStringLiteral("expected only \"%1\" (critical); ").arg(texto) + mostrados(m_mensajes);
}

// --- inventory ------------------------------------------------------------------------

void TestBalancesPlan::inventory_data()
{
    // The stock is the sales at cost times the safety percentage: 40000 at a 25 % margin cost
    // 30000, and 20 % of that is 6000. The change is the stock less the year before's, with the
    // opening at 0: 6000 in year 1, then 4500 - 6000 = -1500.
    QTest::addColumn<double>("stock");
    QTest::addColumn<double>("margen");
    QTest::addColumn<QList<double>>("ventas");
    QTest::addColumn<QList<double>>("existencias");
    QTest::addColumn<QList<double>>("variacion");

    QTest::newRow("20 % stock at 25 % margin, sales falling and rising")
        << 20.0 << 25.0 << QList<double> { 40000, 30000, 30000, 50000, 20000 }
        << QList<double> { 6000, 4500, 4500, 7500, 3000 } << QList<double> { 6000, -1500, 0, 3000, -4500 };
    QTest::newRow("no safety stock: no stock, no change")
        << 0.0 << 25.0 << QList<double> { 40000, 30000, 30000, 50000, 20000 }
        << QList<double> { 0, 0, 0, 0, 0 } << QList<double> { 0, 0, 0, 0, 0 };
    QTest::newRow("no margin: the stock at the sales' value")
        << 10.0 << 0.0 << QList<double> { 1000, 2000, 3000, 4000, 5000 }
        << QList<double> { 100, 200, 300, 400, 500 } << QList<double> { 100, 100, 100, 100, 100 };
}

void TestBalancesPlan::inventory()
{
    QFETCH(double, stock);
    QFETCH(double, margen);
    QFETCH(QList<double>, ventas);
    QFETCH(QList<double>, existencias);
    QFETCH(QList<double>, variacion);
    LecturaPlan plan = planNeutro();
    plan.fila.fijar(Col::stock_seguridad, stock);
    plan.fila.fijar(Col::margen_contribucion, margen);
    Estados e;
    // Only the sales are filled in, since the step takes the rest from the plan row. The lists
    // count from 0 and the accounts from 1.
    for (int y = 1; y <= 5; ++y)
        e.cuenta(y).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = ventas.at(y - 1);

    e.balances.CargarExistencias(e.pygs, plan);

    const QString entrada
        = QStringLiteral("stock %1 %, margin %2 %, sales %3").arg(stock).arg(margen).arg(texto(ventas));
    // The leading :: picks the accessor function. QFETCH has declared a local list of the same
    // name that hides it, and the same happens in the other tests that write an accessor this way.
    VERIFICAR(difieren(QStringLiteral("stock of years 1 to 5 (") + entrada + u')', e.linea(::existencias),
                       existencias));
    QList<double> cambio;
    for (int y = 1; y <= 5; ++y)
        cambio << e.cuenta(y).Operaciones_continuadas.Variacion_de_existencias_de_productos;
    VERIFICAR(difieren(QStringLiteral("change in inventory (") + entrada + u')', cambio, variacion));
    QCOMPARE(e.balance(1).activo.Activo_Corriente.Existencias, 0.0);
}

void TestBalancesPlan::inventoryNullColumnThrows_data()
{
    QTest::addColumn<int>("columna");
    QTest::newRow("safety stock Null") << int(Col::stock_seguridad);
    QTest::newRow("margin Null") << int(Col::margen_contribucion);
}

void TestBalancesPlan::inventoryNullColumnThrows()
{
    QFETCH(int, columna);
    LecturaPlan plan = planNeutro();
    plan.fila.fijar(Col::stock_seguridad, 20.0);
    plan.fila.fijar(Col::margen_contribucion, 25.0);
    // Set last, over one of the two valid values above, so that exactly one column is Null and the
    // error can come from no other.
    plan.fila.fijar(Col(columna), nulo());
    Estados e;
    e.cuenta(1).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = 40000.0;

    // This step lets the error out to its caller and shows no message, unlike the VAT step inside
    // CargarDatos, which traps its error and shows it (see vatNullColumn). Hence the check of the
    // number here and of an empty recorder below.
    const int n = errorDe([&] { e.balances.CargarExistencias(e.pygs, plan); });
    QVERIFY2(n == common::VbError::InvalidUseOfNull,
             qPrintable(QStringLiteral("%1 Null: error %2").arg(nombreColumna(Col(columna))).arg(n)));
    QCOMPARE(m_mensajes.count(), 0);
}

// --- equity ---------------------------------------------------------------------------

void TestBalancesPlan::equity_data()
{
    // A year's result reaches the accumulated lines one year later, so both lists open with 0 and
    // year 5's result appears in neither. In the first row the 300 of year 1 enters Remanente in
    // year 2, the -200 of year 2 enters the negative line in year 3, and the 100 of year 4 lifts
    // Remanente to 400 in year 5.
    QTest::addColumn<QList<double>>("resultados");
    QTest::addColumn<QList<double>>("remanente");
    QTest::addColumn<QList<double>>("negativos");

    // A zero result goes to the negative line, and adds nothing there.
    QTest::newRow("profit, loss, zero, profit, profit")
        << QList<double> { 300, -200, 0, 100, 50 } << QList<double> { 0, 300, 300, 300, 400 }
        << QList<double> { 0, 0, -200, -200, -200 };
    QTest::newRow("losses every year")
        << QList<double> { -100, -100, -100, -100, -100 } << QList<double> { 0, 0, 0, 0, 0 }
        << QList<double> { 0, -100, -200, -300, -400 };
    QTest::newRow("profits every year")
        << QList<double> { 10, 20, 30, 40, 50 } << QList<double> { 0, 10, 30, 60, 100 }
        << QList<double> { 0, 0, 0, 0, 0 };
}

void TestBalancesPlan::equity()
{
    QFETCH(QList<double>, resultados);
    QFETCH(QList<double>, remanente);
    QFETCH(QList<double>, negativos);
    const LecturaPlan plan = planNeutro();
    Estados e;
    // Set on the opening sheet alone: the projection has to carry the capital into each of the
    // five years.
    fondos(e.balance(1)).Capital = 30000.0;
    for (int y = 1; y <= 5; ++y) {
        // The result after the financial expense and the tax: 2r - r/2 - r/2.
        const double r = resultados.at(y - 1);
        // The financial expense is stored positive and taken away, the tax stored negative and
        // added. For r = 300 the account has sales of 600, an expense of 150 and a tax of -150,
        // which leaves 300. A sheet reading an earlier subtotal would show 600 or 450 instead.
        C_PYG &c = e.cuenta(y);
        c.Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = 2.0 * r;
        c.Gastos_financieros.Por_deudas_con_Terceros = r / 2.0;
        c.Impuestos_sobre_beneficios = -r / 2.0;
    }

    e.balances.CargarDatos(plan, e.pygs, entorno());

    const QString entrada = QStringLiteral(" (results %1)").arg(texto(resultados));
    QList<double> capital;
    QList<double> resultado;
    for (int p = 2; p <= 6; ++p) {
        capital << fondos(e.balance(p)).Capital;
        resultado << fondos(e.balance(p)).resultado_del_ejercicio;
    }
    // The checks run in this order and the first to fail ends the test, so a wrong capital is
    // reported before the lines that build on the results.
    for (const QString &s :
         { difieren(QStringLiteral("Capital") + entrada, capital, QList<double>(5, 30000.0)),
           difieren(QStringLiteral("resultado_del_ejercicio") + entrada, resultado, resultados),
           difieren(QStringLiteral("Remanente") + entrada, e.linea(::remanente), remanente),
           difieren(QStringLiteral("Resultados negativos") + entrada, e.linea(::negativos), negativos) })
        VERIFICAR(s);
    QCOMPARE(m_mensajes.count(), 0);
}

// --- trade terms ----------------------------------------------------------------------

void TestBalancesPlan::terms_data()
{
    // The debt is a month's trade with VAT times days / 30 + 1. For customers at 60 days, 120000
    // with 10 % VAT is 11000 a month, times 3 gives 33000; for suppliers at 30 days, 36000 with 21
    // % is 3630 a month, times 2 gives 7260. Purchases are negative in the account, the debt to
    // suppliers positive.
    QTest::addColumn<double>("diasClientes");
    QTest::addColumn<double>("ivaRepercutido");
    QTest::addColumn<double>("ventas");
    QTest::addColumn<double>("diasProveedores");
    QTest::addColumn<double>("ivaSoportado");
    QTest::addColumn<double>("mercaderias");
    QTest::addColumn<double>("materias");
    QTest::addColumn<double>("clientes");
    QTest::addColumn<double>("proveedores");

    QTest::newRow("customers 60 days at 10 %, suppliers 30 days at 21 %")
        << 60.0 << 10.0 << 120000.0 << 30.0 << 21.0 << -36000.0 << 0.0 << 33000.0 << 7260.0;
    // The one term outside the formula: 1 stands for cash and leaves no balance at all, whereas a
    // term of 0 goes through the formula and leaves one month, 36000 / 12 = 3000.
    QTest::newRow("cash on both sides (term 1)")
        << 1.0 << 10.0 << 120000.0 << 1.0 << 21.0 << -36000.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("90 days at 21 % on both sides")
        << 90.0 << 21.0 << 360000.0 << 90.0 << 21.0 << -360000.0 << 0.0 << 145200.0 << 145200.0;
    QTest::newRow("term 0 days: a month's worth")
        << 0.0 << 0.0 << 36000.0 << 0.0 << 0.0 << -36000.0 << 0.0 << 3000.0 << 3000.0;
    // Both supply lines count together: 20000 + 16000 is again 36000, so the suppliers' debt is
    // the same 7260 as in the first row. With sales at 0 and cash terms, customers stay at 0.
    QTest::newRow("purchases from both supply lines")
        << 1.0 << 0.0 << 0.0 << 30.0 << 21.0 << -20000.0 << -16000.0 << 0.0 << 7260.0;
}

void TestBalancesPlan::terms()
{
    QFETCH(double, diasClientes);
    QFETCH(double, ivaRepercutido);
    QFETCH(double, ventas);
    QFETCH(double, diasProveedores);
    QFETCH(double, ivaSoportado);
    QFETCH(double, mercaderias);
    QFETCH(double, materias);
    QFETCH(double, clientes);
    QFETCH(double, proveedores);
    LecturaPlan plan = planNeutro();
    plan.fila.fijar(Col::politica_cobros_pagos_clientes, diasClientes);
    plan.fila.fijar(Col::politica_cobros_pagos_proveedores, diasProveedores);
    plan.fila.fijar(Col::iva_repercutido, ivaRepercutido);
    plan.fila.fijar(Col::iva_soportado, ivaSoportado);
    Estados e;
    // Year y trades y times the row's amounts, so that each year reads its own account.
    QList<double> esperadoClientes;
    QList<double> esperadoProveedores;
    // Scaling by the year makes the five expected amounts differ. With equal years, a sheet that
    // read its neighbour's account would still pass.
    for (int y = 1; y <= 5; ++y) {
        c_Operaciones_continuadas &o = e.cuenta(y).Operaciones_continuadas;
        o.Importe_neto_de_la_cifra_de_negocios = y * ventas;
        o.Aprovisionamientos.Consumo_de_mercaderias = y * mercaderias;
        o.Aprovisionamientos.Consumo_de_materias_primas_y_otras_materias_consumemibles = y * materias;
        esperadoClientes << y * clientes;
        esperadoProveedores << y * proveedores;
    }

    e.balances.CargarDatos(plan, e.pygs, entorno());

    const QString entrada
        = QStringLiteral(" (customers %1 days, VAT %2 %, sales %3; suppliers %4 days, VAT %5 %, "
                         "purchases %6 + %7, times the year)")
              .arg(diasClientes)
              .arg(ivaRepercutido)
              .arg(ventas)
              .arg(diasProveedores)
              .arg(ivaSoportado)
              .arg(mercaderias)
              .arg(materias);
    VERIFICAR(
        difieren(QStringLiteral("Clientes_por_ventas") + entrada, e.linea(::clientes), esperadoClientes));
    VERIFICAR(difieren(QStringLiteral("Proveedores") + entrada, e.linea(::proveedores), esperadoProveedores));
}

void TestBalancesPlan::termsNullColumn()
{
    LecturaPlan plan = planNeutro();
    plan.fila.fijar(Col::politica_cobros_pagos_clientes, nulo());
    // A valid term that would leave 6000 / 12 x 2 = 1000 owed to suppliers each year. The expected
    // 0 shows that a Null in the customers' term drops the suppliers' side as well.
    plan.fila.fijar(Col::politica_cobros_pagos_proveedores, 30.0);
    Estados e;
    fondos(e.balance(1)).Capital = 10000.0;
    for (int y = 1; y <= 5; ++y) {
        e.cuenta(y).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = 12000.0;
        e.cuenta(y).Operaciones_continuadas.Aprovisionamientos.Consumo_de_mercaderias = -6000.0;
    }

    e.balances.CargarDatos(plan, e.pygs, entorno());

    const QList<double> ceros(5, 0.0);
    VERIFICAR(
        difieren(QStringLiteral("Clientes_por_ventas, customers' term Null"), e.linea(clientes), ceros));
    VERIFICAR(difieren(QStringLiteral("Proveedores, customers' term Null"), e.linea(proveedores), ceros));
    VERIFICAR(sinMensajes());
    // The cash plug still squares: capital plus the year's result.
    VERIFICAR(descuadres(e, QStringLiteral("customers' term Null")));
    // With no trade debts and no stock, the cash of year 1 is the capital plus the result: 10000 +
    // 12000 - 6000 = 16000.
    QCOMPARE(tesoreria(e.balance(2)), 16000.0);
}

// --- the cash plug --------------------------------------------------------------------

void TestBalancesPlan::cashSquares_data()
{
    // The cash is what makes the two sides equal: capital plus other creditors, less stock and
    // other debtors. In the third row 30000 + 3000 - 1000 - 2000 gives 30000. It may turn
    // negative, as 1000 - 5000 = -4000 does, and is then left on the asset side.
    QTest::addColumn<double>("capital");
    QTest::addColumn<double>("stock");
    QTest::addColumn<double>("otrosCreditos");
    QTest::addColumn<double>("acreedoresVarios");
    QTest::addColumn<double>("caja");

    QTest::newRow("assets below equity: positive cash") << 30000.0 << 1000.0 << 0.0 << 0.0 << 29000.0;
    QTest::newRow("assets above equity: negative cash") << 1000.0 << 5000.0 << 0.0 << 0.0 << -4000.0;
    QTest::newRow("lines no step sets count too") << 30000.0 << 1000.0 << 2000.0 << 3000.0 << 30000.0;
    // A line ending in half a cent goes to the cent it prints, 1000,13, and
    // the cash takes the rest: the sheet is the sum of its printed lines.
    QTest::newRow("stock with half a cent") << 30000.01 << 1000.125 << 0.0 << 0.0 << 28999.88;
    // 1000.005 and 2000.245 are held a hair below their half cent, and print
    // 1000,01 and 2000,25: so they go.
    QTest::newRow("stock a hair below half a cent") << 30000.0 << 1000.005 << 0.0 << 0.0 << 28999.99;
    // Each line is taken at its printed cent before the cash is worked out: 30000 + 2000.25 -
    // 1000.01 = 31000.24.
    QTest::newRow("both sides a hair below half a cent")
        << 30000.0 << 1000.005 << 0.0 << 2000.245 << 31000.24;
}

void TestBalancesPlan::cashSquares()
{
    QFETCH(double, capital);
    QFETCH(double, stock);
    QFETCH(double, otrosCreditos);
    QFETCH(double, acreedoresVarios);
    QFETCH(double, caja);
    const LecturaPlan plan = planNeutro();
    Estados e;
    // An opening sheet that does not square, so that a plug there would show.
    fondos(e.balance(1)).Capital = capital;
    tesoreria(e.balance(1)) = 100.0;
    // These amounts are put straight on the projected sheets because the run does not overwrite
    // them: the stock comes from CargarExistencias, which is not called here. The accounts stay
    // empty, so the result is 0 and the cash depends on these lines and the capital alone.
    for (int p = 2; p <= 6; ++p) {
        C_Balance_Situacion &b = e.balance(p);
        existencias(b) = stock;
        b.activo.Activo_Corriente.Deudores.Otros_creditos = otrosCreditos;
        acreedores(b).Acreedores_varios = acreedoresVarios;
    }
    const auto apertura = foto(e.balance(1));

    e.balances.CargarDatos(plan, e.pygs, entorno());

    const QString entrada = QStringLiteral("capital %1, stock %2, other debtors %3, other creditors %4")
                                .arg(capital, 0, 'f', 3)
                                .arg(stock, 0, 'f', 3)
                                .arg(otrosCreditos)
                                .arg(acreedoresVarios);
    // Squaring is checked before the amount, because cash that squares can still be wrong if
    // another line was changed along with it.
    VERIFICAR(descuadres(e, entrada));
    VERIFICAR(difieren(QStringLiteral("cash (") + entrada + u')', e.linea(tesoreria), QList<double>(5, caja),
                       1e-6));
    VERIFICAR(cambios(QStringLiteral("opening sheet changed"), apertura, foto(e.balance(1))));
}

void TestBalancesPlan::cashSquaresOverThePipeline_data()
{
    QTest::addColumn<double>("ventasMensuales");
    QTest::addColumn<double>("gastosPersonal");

    QTest::newRow("a profitable plan") << 10000.0 << 30000.0;
    QTest::newRow("a plan making losses") << 2000.0 << 60000.0;
}

void TestBalancesPlan::cashSquaresOverThePipeline()
{
    QFETCH(double, ventasMensuales);
    QFETCH(double, gastosPersonal);
    LecturaPlan plan = planNeutro();
    // Gives the steps something to work on together: stock, terms on both sides, VAT, profit tax,
    // growth rates, fixed assets and two loans. No amounts are expected in this test. It asks that
    // each projected sheet squares, that no message is shown and that the opening sheet stays as
    // it was.
    const QList<QPair<Col, double>> columnas {
        { Col::ventas_mensuales, ventasMensuales },
        { Col::ventas1, 10.0 },
        { Col::ventas2, 8.0 },
        { Col::ventas3, 5.0 },
        { Col::ventas4, 5.0 },
        { Col::margen_contribucion, 25.0 },
        { Col::stock_seguridad, 10.0 },
        { Col::gastos_sys_anual_total, gastosPersonal },
        { Col::ss_mensual_total, 750.0 },
        { Col::personal1, 3.0 },
        { Col::personal2, 3.0 },
        { Col::personal3, 2.0 },
        { Col::personal4, 2.0 },
        { Col::tesoreria_gastos_iniciales, 3000.0 },
        { Col::servicios_exteriores_total, 12000.0 },
        { Col::generales1, 2.0 },
        { Col::generales2, 2.0 },
        { Col::generales3, 2.0 },
        { Col::generales4, 2.0 },
        { Col::tributos_total, 600.0 },
        { Col::total_dotacion_mensual, 250.0 },
        { Col::tasa_impositiva, 25.0 },
        { Col::iva_soportado, 21.0 },
        { Col::iva_repercutido, 21.0 },
        { Col::total_iva_mensual, 210.0 },
        { Col::politica_cobros_pagos_clientes, 30.0 },
        { Col::politica_cobros_pagos_proveedores, 60.0 },
        { Col::tesoreria_inicial_mmpp, 6000.0 },
        { Col::tesoreria_inicial_ciclo_explotacion, 9000.0 },
        { Col::tesoreria_inicial_pago_prestamo, 2000.0 },
        { Col::iva_inversion, 4200.0 },
        { Col::fondos_propios, 30000.0 },
        { Col::prestamos_largo_plazo, 16000.0 },
        { Col::prestamos_corto_plazo, 4000.0 },
        { Col::proveedores_largo_plazo, 3000.0 },
        { Col::proveedores_corto_plazo, 3000.0 },
    };
    for (const auto &[c, v] : columnas)
        plan.fila.fijar(c, v);
    // The costs are 7260 - 1260 = 6000 and 16940 - 2940 = 14000, both at 1500 a year. The first is
    // written off after year 4 and the second outlasts the projection, so the cash must square
    // with and without a charge on the first. The two VAT amounts add up to the 4200 of
    // iva_inversion.
    plan.presupuesto.elementos = { { 4, 7260.0, 1260.0, 125.0 }, { 8, 16940.0, 2940.0, 125.0 } };
    plan.proveedores = prestamo(m_mensajes, 6000.0, 5.0, 2.0, 12);
    plan.bancario = prestamo(m_mensajes, 20000.0, 6.0, 5.0, 12);
    Estados e;
    e.balance(1).Cargar_Datos(plan.fila, plan.presupuesto);
    // Taken after the opening sheet is loaded and before anything is projected, so the last check
    // compares against the loaded amounts and not an empty sheet.
    const auto apertura = foto(e.balance(1));

    // The same order as in crossStatementPairsToTheCent but without alCentimo, so here the sheets
    // must square even when the accounts carry fractions of a cent.
    e.pygs.Cargar_ImporteNetoCifradeNegocio(plan);
    e.balances.CargarExistencias(e.pygs, plan);
    e.pygs.CargarDatos(plan, entorno());
    e.balances.CargarDatos(plan, e.pygs, entorno());

    VERIFICAR(sinMensajes());
    VERIFICAR(
        descuadres(e, QStringLiteral("monthly sales %1, staff %2").arg(ventasMensuales).arg(gastosPersonal)));
    VERIFICAR(cambios(QStringLiteral("opening sheet changed"), apertura, foto(e.balance(1))));
}

// --- VAT ------------------------------------------------------------------------------

void TestBalancesPlan::vatFirstYear_data()
{
    // The year's deductible VAT is the purchases' plus twelve times the monthly amount; the sales'
    // VAT is set against it. In the first row 21000 - 7400 = 13600 is due and a quarter, 3400, is
    // still payable at the close. When the net is recoverable, the whole of it stays as a
    // receivable.
    QTest::addColumn<double>("compras");
    QTest::addColumn<double>("soportado");
    QTest::addColumn<double>("mensual");
    QTest::addColumn<double>("ventas");
    QTest::addColumn<double>("repercutido");
    QTest::addColumn<double>("deudor");
    QTest::addColumn<double>("acreedor");

    // B = 5000 + 2400, C = 21000: a quarter of 13600 payable.
    QTest::newRow("net VAT due: a quarter payable")
        << -50000.0 << 10.0 << 200.0 << 100000.0 << 21.0 << 0.0 << 3400.0;
    // B = 21000 + 1200, C = 5000: 17200 receivable, held whole.
    QTest::newRow("net VAT recoverable: held whole")
        << -100000.0 << 21.0 << 100.0 << 50000.0 << 10.0 << 17200.0 << 0.0;
    QTest::newRow("services' VAT alone: recoverable") << 0.0 << 21.0 << 250.0 << 0.0 << 21.0 << 3000.0 << 0.0;
}

void TestBalancesPlan::vatFirstYear()
{
    QFETCH(double, compras);
    QFETCH(double, soportado);
    QFETCH(double, mensual);
    QFETCH(double, ventas);
    QFETCH(double, repercutido);
    QFETCH(double, deudor);
    QFETCH(double, acreedor);
    LecturaPlan plan = planNeutro();
    plan.fila.fijar(Col::iva_soportado, soportado);
    plan.fila.fijar(Col::iva_repercutido, repercutido);
    plan.fila.fijar(Col::total_iva_mensual, mensual);
    Estados e;
    e.cuenta(1).Operaciones_continuadas.Aprovisionamientos.Consumo_de_mercaderias = compras;
    e.cuenta(1).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = ventas;

    e.balances.CargarDatos(plan, e.pygs, entorno());

    // Receivable and payable are checked as a pair, so an amount on the right line does not hide
    // another left on the opposite one.
    VERIFICAR(difieren(QStringLiteral("year 1 VAT receivable and payable (purchases %1 at %2 %, monthly "
                                      "%3, sales %4 at %5 %)")
                           .arg(compras)
                           .arg(soportado)
                           .arg(mensual)
                           .arg(ventas)
                           .arg(repercutido),
                       { deudorIVA(e.balance(2)), acreedorIVA(e.balance(2)) }, { deudor, acreedor }));
}

void TestBalancesPlan::vatCarried_data()
{
    // What is carried is set off before the quarter is taken. Sales of 40000 at 20 % owe 8000;
    // less the 5000 carried that leaves 3000, of which 750 is payable. Taking a quarter of the
    // 8000 first would give 2000 and no debt at all.
    QTest::addColumn<double>("arrastre");
    QTest::addColumn<double>("compras");
    QTest::addColumn<double>("ventas");
    QTest::addColumn<double>("deudor");
    QTest::addColumn<double>("acreedor");

    // Year 2 at 10 % on purchases and 20 % on sales, no services' VAT.
    QTest::newRow("carrying 5000, 3000 due: 2000 receivable") << 5000.0 << 0.0 << 15000.0 << 2000.0 << 0.0;
    QTest::newRow("carrying 5000, 8000 due: a quarter of 3000 payable")
        << 5000.0 << 0.0 << 40000.0 << 0.0 << 750.0;
    QTest::newRow("carrying 5000, 1000 recoverable: 6000 receivable")
        << 5000.0 << -10000.0 << 0.0 << 6000.0 << 0.0;
    QTest::newRow("carrying nothing, 4000 due: 1000 payable") << 0.0 << 0.0 << 20000.0 << 0.0 << 1000.0;
    QTest::newRow("carrying 5000, 5000 due: nothing either way") << 5000.0 << 0.0 << 25000.0 << 0.0 << 0.0;
    // A rise in stock beyond the year's cost leaves positive purchases, counted by their size.
    QTest::newRow("carrying nothing, positive purchases") << 0.0 << 10000.0 << 0.0 << 1000.0 << 0.0;
}

void TestBalancesPlan::vatCarried()
{
    QFETCH(double, arrastre);
    QFETCH(double, compras);
    QFETCH(double, ventas);
    QFETCH(double, deudor);
    QFETCH(double, acreedor);
    LecturaPlan plan = planNeutro();
    plan.fila.fijar(Col::iva_soportado, 10.0);
    plan.fila.fijar(Col::iva_repercutido, 20.0);
    Estados e;
    // Year 1 recovers `arrastre`.
    e.cuenta(1).Operaciones_continuadas.Aprovisionamientos.Consumo_de_mercaderias = -10.0 * arrastre;
    e.cuenta(2).Operaciones_continuadas.Aprovisionamientos.Consumo_de_mercaderias = compras;
    e.cuenta(2).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = ventas;

    e.balances.CargarDatos(plan, e.pygs, entorno());

    const QString entrada = QStringLiteral(" (carrying %1; year 2 purchases %2 at 10 %, sales %3 at 20 %)")
                                .arg(arrastre)
                                .arg(compras)
                                .arg(ventas);
    VERIFICAR(
        difieren(QStringLiteral("year 1 receivable") + entrada, { deudorIVA(e.balance(2)) }, { arrastre }));
    VERIFICAR(difieren(QStringLiteral("year 2 receivable and payable") + entrada,
                       { deudorIVA(e.balance(3)), acreedorIVA(e.balance(3)) }, { deudor, acreedor }));
    // Years without VAT keep the receivable they are carried.
    VERIFICAR(difieren(QStringLiteral("receivable of years 3 to 5") + entrada, e.linea(deudorIVA, 4),
                       QList<double>(3, deudor)));
    // A payable is not carried on as a receivable is: the 750 of year 2 is gone from the sheet of
    // year 3. Position 4 is the close of year 3.
    VERIFICAR(difieren(QStringLiteral("payable of years 3 to 5") + entrada, e.linea(acreedorIVA, 4),
                       QList<double>(3, 0.0)));
}

void TestBalancesPlan::vatServicesGrow()
{
    // Only the services' VAT: 1200 in year 1, then grown by generales1 to generales4;
    // year 5 grows no further.
    LecturaPlan plan = planNeutro();
    // 100 a month makes 1200 a year. The growth compounds on the year before's VAT, and generales1
    // is first applied in year 2: 1200 x 1.1 = 1320, then x 1.2 = 1584, x 1 = 1584 and x 1.5 =
    // 2376. With no sales to set it off, each year adds to the receivable.
    plan.fila.fijar(Col::total_iva_mensual, 100.0);
    plan.fila.fijar(Col::generales1, 10.0);
    plan.fila.fijar(Col::generales2, 20.0);
    plan.fila.fijar(Col::generales3, 0.0);
    plan.fila.fijar(Col::generales4, 50.0);
    Estados e;

    e.balances.CargarDatos(plan, e.pygs, entorno());

    // 1200, +1320, +1584, +1584, +2376.
    VERIFICAR(difieren(QStringLiteral("VAT receivable (monthly 100, growth 10, 20, 0, 50 %)"),
                       e.linea(deudorIVA), { 1200, 2520, 4104, 5688, 8064 }));
    VERIFICAR(sinMensajes());
}

void TestBalancesPlan::vatNullColumn_data()
{
    // The second column is how many years are written before the Null is reached. generales1 is
    // needed to pass from year 1 to year 2, so year 1 stays; generales3 leads from year 3 to year
    // 4, so three years stay.
    QTest::addColumn<int>("columna");
    QTest::addColumn<int>("años");

    QTest::newRow("monthly VAT Null: no year") << int(Col::total_iva_mensual) << 0;
    QTest::newRow("growth after year 1 Null: year 1 kept") << int(Col::generales1) << 1;
    QTest::newRow("growth after year 3 Null: years 1 to 3 kept") << int(Col::generales3) << 3;
}

void TestBalancesPlan::vatNullColumn()
{
    QFETCH(int, columna);
    QFETCH(int, años);
    LecturaPlan plan = planNeutro();
    plan.fila.fijar(Col::total_iva_mensual, 100.0);
    plan.fila.fijar(Col::generales1, 10.0);
    plan.fila.fijar(Col::generales2, 20.0);
    plan.fila.fijar(Col::generales4, 50.0);
    // Gives a step other than the VAT something to show: 36000 of sales is 3000 a month, times 3
    // for 60 days makes 9000. The sales' VAT rate stays at 0, so these sales do not alter the
    // receivable.
    plan.fila.fijar(Col::politica_cobros_pagos_clientes, 60.0);
    plan.fila.fijar(Col(columna), nulo());
    Estados e;
    for (int y = 1; y <= 5; ++y)
        e.cuenta(y).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = 36000.0;

    e.balances.CargarDatos(plan, e.pygs, entorno());

    const QString nombre = nombreColumna(Col(columna)).toString();
    // The step's own trap shows its name and the VB error's description, not the column that was
    // Null. The column's name is used only in this test's failure texts.
    const QString esperado
        = QStringLiteral("Error en Cargar_IVAS: ") + common::VbError::invalidUseOfNull().description();
    VERIFICAR(unMensaje(esperado));
    const QList<double> completo { 1200, 2520, 4104, 5688, 8064 };
    // Years the step did not reach stay at 0 and do not take over the last receivable. With
    // generales3 Null the list is 1200, 2520, 4104, 0, 0.
    QList<double> esperados(5, 0.0);
    for (int y = 0; y < años; ++y)
        esperados[y] = completo.at(y);
    VERIFICAR(difieren(nombre + QStringLiteral(" Null: VAT receivable"), e.linea(deudorIVA), esperados));
    // The steps after it run: the customers' term and the cash.
    VERIFICAR(difieren(nombre + QStringLiteral(" Null: Clientes_por_ventas"), e.linea(clientes),
                       QList<double>(5, 9000.0)));
    VERIFICAR(descuadres(e, nombre + QStringLiteral(" Null")));
}

// --- profit tax -----------------------------------------------------------------------

void TestBalancesPlan::profitTax_data()
{
    // A positive tax in the account is a credit and joins the deferred asset; a negative one is a
    // charge, which uses up that asset before anything becomes payable. In the first row the 2000
    // falls to 1500, the charge of 2500 takes those 1500 and leaves 1000 payable, and the later
    // 300 finds no credit. The payable is not carried to the next year.
    QTest::addColumn<QList<double>>("impuestos");
    QTest::addColumn<QList<double>>("diferido");
    QTest::addColumn<QList<double>>("aPagar");

    QTest::newRow("a loss's credit used up by later charges")
        << QList<double> { 2000, -500, -2500, 0, -300 } << QList<double> { 2000, 1500, 0, 0, 0 }
        << QList<double> { 0, 0, 1000, 0, 300 };
    QTest::newRow("a charge in year 1: payable")
        << QList<double> { -700, 0, 0, 0, 0 } << QList<double> { 0, 0, 0, 0, 0 }
        << QList<double> { 700, 0, 0, 0, 0 };
    QTest::newRow("no tax and nothing carried")
        << QList<double>(5, 0.0) << QList<double>(5, 0.0) << QList<double>(5, 0.0);
    QTest::newRow("credits add up, a charge equal to them leaves nothing")
        << QList<double> { 100, 200, -50, -250, 400 } << QList<double> { 100, 300, 250, 0, 400 }
        << QList<double> { 0, 0, 0, 0, 0 };
}

void TestBalancesPlan::profitTax()
{
    QFETCH(QList<double>, impuestos);
    QFETCH(QList<double>, diferido);
    QFETCH(QList<double>, aPagar);
    const LecturaPlan plan = planNeutro();
    Estados e;
    // Only the tax line is set, so the accounts are not consistent ones: a tax without a profit or
    // a loss behind it is enough for this step.
    for (int y = 1; y <= 5; ++y)
        e.cuenta(y).Impuestos_sobre_beneficios = impuestos.at(y - 1);

    e.balances.CargarDatos(plan, e.pygs, entorno());

    const QString entrada = QStringLiteral(" (taxes %1)").arg(texto(impuestos));
    VERIFICAR(difieren(QStringLiteral("deferred tax asset") + entrada, e.linea(::diferido), diferido));
    VERIFICAR(difieren(QStringLiteral("profit tax payable") + entrada, e.linea(impuestoAPagar), aPagar));
    QCOMPARE(m_mensajes.count(), 0);
}

// --- fixed assets ---------------------------------------------------------------------

void TestBalancesPlan::fixedAssets_data()
{
    using E = PresupuestoInversion::Elemento;
    // Each list has six values, from the opening sheet to the close of year 5. The cost is the
    // total less its VAT and the charge twelve times the monthly amount: software at 1452 - 252 =
    // 1200 loses 300 a year and reaches 0 in year 4.
    QTest::addColumn<QList<E>>("presupuesto");
    QTest::addColumn<QList<double>>("software");
    QTest::addColumn<QList<double>>("terrenos");
    QTest::addColumn<QList<double>>("instalaciones");
    QTest::addColumn<QList<double>>("otros");

    const QList<double> ceros(6, 0.0);
    // The depreciation stops at the cost: year 5 charges only what is left.
    const QList<double> software { 1200, 900, 600, 300, 0, 0 };
    // Two elements share this line: 3000 + 2000 of cost, and 60 + 40 a month, 1200 a year. After
    // year 4 there are 200 left, and year 5 takes those 200 instead of going down to -1000. The
    // rows for 7 and 9, 8 and 14, and 7 and 13 all lead here.
    const QList<double> inst { 5000, 3800, 2600, 1400, 200, 0 };
    QTest::newRow("software 1200 at 25 a month")
        << QList<E> { { 4, 1452, 252, 25 } } << software << ceros << ceros << ceros;
    QTest::newRow("installations 7 and 9 at 60 and 40 a month")
        << QList<E> { { 7, 3000, 0, 60 }, { 9, 2420, 420, 40 } } << ceros << ceros << inst << ceros;
    QTest::newRow("installations 8 and 14, the ends of the range")
        << QList<E> { { 8, 3000, 0, 60 }, { 14, 2000, 0, 40 } } << ceros << ceros << inst << ceros;
    QTest::newRow("land and buildings, element 6")
        << QList<E> { { 6, 10000, 0, 50 } } << ceros << QList<double> { 10000, 9400, 8800, 8200, 7600, 7000 }
        << ceros << ceros;
    QTest::newRow("other intangibles, element 15")
        << QList<E> { { 15, 1210, 210, 10 } } << ceros << ceros << ceros
        << QList<double> { 1000, 880, 760, 640, 520, 400 };
    QTest::newRow("element 3 enters nothing")
        << QList<E> { { 3, 5000, 0, 100 } } << ceros << ceros << ceros << ceros;
    QTest::newRow("no budget") << QList<E> {} << ceros << ceros << ceros << ceros;
    // Two rows of tools: 4.000 over 4 years, 6.000 over 10; the first is
    // written off in year 4 and charges nothing in year 5.
    E herramientas { 9, 12100, 2100, 4000.0 / 48 + 50 };
    // The partidas give the cost and the monthly charge of each budget row. Years 1 to 4 charge
    // 1000 + 600, and year 5 only the 600 of the second row, which leaves 3000. Judged by the
    // element's totals alone, there would still be cost to write off, and year 5 would charge 1600
    // and leave 2000.
    herramientas.partidas = { { 4000, 4000.0 / 48 }, { 6000, 50 } };
    QTest::newRow("two rows of one element, 4 and 10 years")
        << QList<E> { herramientas } << ceros << ceros << QList<double> { 10000, 8400, 6800, 5200, 3600, 3000 }
        << ceros;
    QTest::newRow("every kind at once")
        << QList<E> { { 3, 5000, 0, 100 }, { 4, 1452, 252, 25 }, { 6, 10000, 0, 50 },
                      { 7, 3000, 0, 60 },  { 13, 2000, 0, 40 },  { 15, 1210, 210, 10 } }
        << software << QList<double> { 10000, 9400, 8800, 8200, 7600, 7000 } << inst
        << QList<double> { 1000, 880, 760, 640, 520, 400 };
}

void TestBalancesPlan::fixedAssets()
{
    using E = PresupuestoInversion::Elemento;
    QFETCH(QList<E>, presupuesto);
    QFETCH(QList<double>, software);
    QFETCH(QList<double>, terrenos);
    QFETCH(QList<double>, instalaciones);
    QFETCH(QList<double>, otros);
    LecturaPlan plan = planNeutro();
    plan.presupuesto.elementos = presupuesto;
    Estados e;
    // Puts the cost of the budget on the opening sheet, the value from which each later year is
    // written down.
    e.balance(1).Cargar_Datos(plan.fila, plan.presupuesto);

    // The accounts are left empty, yet the assets fall: the sheets take the depreciation from the
    // budget, not from the account's line. That the two agree is checked in
    // crossStatementPairsToTheCent.
    e.balances.CargarDatos(plan, e.pygs, entorno());

    QStringList elementos;
    for (const E &el : presupuesto)
        elementos << QStringLiteral("%1: %2 (VAT %3) at %4 a month")
                         .arg(el.idelemento)
                         .arg(el.total)
                         .arg(el.cuotaiva)
                         .arg(el.amortizacionMensual);
    const QString entrada
        = QStringLiteral(", years 0 to 5 (budget ") + elementos.join(QStringLiteral("; ")) + u')';
    for (const QString &s :
         { difieren(QStringLiteral("Aplicaciones_informaticas") + entrada, e.linea(aplicaciones, 1),
                    software),
           difieren(QStringLiteral("Terrenos_y_Construcciones") + entrada, e.linea(::terrenos, 1), terrenos),
           difieren(QStringLiteral("Instalaciones") + entrada, e.linea(::instalaciones, 1), instalaciones),
           difieren(QStringLiteral("Otro_inmovilizado_intangible") + entrada, e.linea(otroIntangible, 1),
                    otros) })
        VERIFICAR(s);
}

// --- loans ----------------------------------------------------------------------------

void TestBalancesPlan::loans_data()
{
    // Years and instalments a year of each loan; 0 years: the plan has no such loan.
    QTest::addColumn<double>("anosBanco");
    QTest::addColumn<int>("fBanco");
    QTest::addColumn<double>("anosProveedores");
    QTest::addColumn<int>("fProveedores");

    QTest::newRow("bank 2 years monthly, suppliers 5 years monthly") << 2.0 << 12 << 5.0 << 12;
    QTest::newRow("bank 5 years monthly, suppliers 3 years quarterly") << 5.0 << 12 << 3.0 << 4;
    // Runs past the projection: at the close of year 5 the capital of year 6 must still be
    // short-term and that of year 7 long-term, although neither year has a sheet.
    QTest::newRow("bank 7 years monthly: year 6 due at year 5") << 7.0 << 12 << 2.0 << 12;
    QTest::newRow("bank 4 years half-yearly, no suppliers' loan") << 4.0 << 2 << 0.0 << 0;
    QTest::newRow("no bank loan, suppliers 3 years quarterly") << 0.0 << 0 << 3.0 << 4;
    QTest::newRow("no loans") << 0.0 << 0 << 0.0 << 0;
}

void TestBalancesPlan::loans()
{
    QFETCH(double, anosBanco);
    QFETCH(int, fBanco);
    QFETCH(double, anosProveedores);
    QFETCH(int, fProveedores);
    LecturaPlan plan = planNeutro();
    // Without this the pointer stays null, which is how the plan says that it has no such loan.
    if (anosBanco > 0.0)
        plan.bancario = prestamo(m_mensajes, 24000.0, 6.0, anosBanco, fBanco);
    if (anosProveedores > 0.0)
        plan.proveedores = prestamo(m_mensajes, 6000.0, 5.0, anosProveedores, fProveedores);
    VERIFICAR(sinMensajes());
    Estados e;

    // Lets one loop check both loans. The member pointer tells which field of the debt groups the
    // loan uses, the same one for short and long term. The loan itself is borrowed from the plan,
    // which must outlive the list.
    struct Caso
    {
        QString nombre;
        const PrestamoPlan *prestamo;
        double anos;
        int f;
        double c_Deudas::*linea;
    };
    const QList<Caso> casos {
        { QStringLiteral("bank loan (%1 years, %2 a year)").arg(anosBanco).arg(fBanco), plan.bancario.get(),
          anosBanco, fBanco, &c_Deudas::Deudas_con_entidades_de_credito },
        { QStringLiteral("suppliers' loan (%1 years, %2 a year)").arg(anosProveedores).arg(fProveedores),
          plan.proveedores.get(), anosProveedores, fProveedores, &c_Deudas::Otros_Pasivos_financieros },
    };
    // The opening sheet: year 1's capital short-term, the rest long-term; without a
    // loan, amounts of the plan row's own.
    for (const Caso &c : casos) {
        if (c.prestamo) {
            const double principal = pendiente(*c.prestamo, 0);
            // Row f is the end of year 1, when f instalments have been paid. What is still owed
            // then is long-term today, and the difference from the principal is what year 1
            // repays.
            largo(e.balance(1)).*c.linea = pendiente(*c.prestamo, c.f);
            corto(e.balance(1)).*c.linea = principal - pendiente(*c.prestamo, c.f);
        } else {
            // Without a schedule the long-term amount is carried unchanged, while the short-term
            // one counts as repaid in year 1: the projected years expect 1500 and 0. The amounts
            // differ from 0 so that both effects can be seen.
            largo(e.balance(1)).*c.linea = 1500.0;
            corto(e.balance(1)).*c.linea = 700.0;
        }
    }

    e.balances.CargarDatos(plan, e.pygs, entorno());

    VERIFICAR(sinMensajes());
    for (const Caso &c : casos) {
        QList<double> cortoEsperado;
        QList<double> largoEsperado;
        for (int y = 1; y <= 5; ++y) {
            if (!c.prestamo) {
                cortoEsperado << 0.0;
                largoEsperado << 1500.0;
                continue;
            }
            // Short-term: what the next year repays, while the loan runs into it;
            // long-term: the rest of what is owed at the year's end.
            const double debido = pendiente(*c.prestamo, qsizetype(y) * c.f);
            const double proximo
                = double(y + 1) <= c.anos ? debido - pendiente(*c.prestamo, qsizetype(y + 1) * c.f) : 0.0;
            cortoEsperado << proximo;
            largoEsperado << debido - proximo;
        }
        // The lambdas state their return type because Linea needs a reference to the field;
        // without it they would return a copy. The margin is a cent, as the schedule's amounts
        // need not be whole cents while the sheet's lines are.
        for (const QString &s :
             { difieren(c.nombre + QStringLiteral(": short-term, years 1 to 5"),
                        e.linea([&](C_Balance_Situacion &b) -> double & { return corto(b).*c.linea; }),
                        cortoEsperado, 0.01),
               difieren(c.nombre + QStringLiteral(": long-term, years 1 to 5"),
                        e.linea([&](C_Balance_Situacion &b) -> double & { return largo(b).*c.linea; }),
                        largoEsperado, 0.01) })
            VERIFICAR(s);
    }
}

// --- collections and the trap ---------------------------------------------------------

void TestBalancesPlan::onlyTheOpeningSheet()
{
    LecturaPlan plan = planNeutro();
    plan.fila.fijar(Col::fondos_propios, 30000.0);
    plan.fila.fijar(Col::tesoreria_inicial_mmpp, 5000.0);
    plan.fila.fijar(Col::prestamos_largo_plazo, 8000.0);
    plan.presupuesto.elementos = { { 4, 1452, 252, 25 } };
    plan.bancario = prestamo(m_mensajes, 10000.0, 6.0, 2.0, 12);
    // A collection of its own, since Estados always adds the five projected sheets. The Estados
    // below lends only its accounts.
    C_Balances_Situacion balances;
    // The collection and this pointer share the sheet, so its amounts can be read here after the
    // run.
    auto apertura = std::make_shared<C_Balance_Situacion>();
    apertura->Cargar_Datos(plan.fila, plan.presupuesto);
    balances.Add(apertura, QStringLiteral("Año 0"));
    Estados e;
    // A tax to pay in year 1, which together with the budget and the loan would show at once if
    // the projection wrote to the opening sheet for want of a later one.
    e.cuenta(1).Impuestos_sobre_beneficios = -500.0;
    const auto antes = foto(*apertura);

    balances.CargarDatos(plan, e.pygs, entorno());

    QCOMPARE(balances.Count(), 1);
    VERIFICAR(cambios(QStringLiteral("opening sheet changed"), antes, foto(*apertura)));
    VERIFICAR(sinMensajes());
}

void TestBalancesPlan::keysAndPositions()
{
    Estados e;
    // Compares the pointers, not the amounts: six empty sheets are all alike, and only the address
    // tells that the key and the position lead to the same one.
    QVERIFY(e.balances.Item(QStringLiteral("Año 5")) == e.balances.Item(6));
    QVERIFY(e.balances.Item(QStringLiteral("Año 0")) == e.balances.Item(1));
    // The two look-ups fail differently: an unknown key throws InvalidProcedureCall, a position
    // out of range SubscriptOutOfRange. Position 0 is out of range as well, because counting
    // starts at 1.
    QCOMPARE(errorDe([&] { e.balances.Item(QStringLiteral("Año 6")); }),
             int(common::VbError::InvalidProcedureCall));
    QCOMPARE(errorDe([&] { e.balances.Item(7); }), int(common::VbError::SubscriptOutOfRange));
    QCOMPARE(errorDe([&] { e.balances.Item(0); }), int(common::VbError::SubscriptOutOfRange));
    // The accounts have no year 0, so the key that finds the opening sheet finds nothing here, and
    // their last position is 5.
    QCOMPARE(errorDe([&] { e.pygs.Item(QStringLiteral("Año 0")); }),
             int(common::VbError::InvalidProcedureCall));
    QCOMPARE(errorDe([&] { e.pygs.Item(6); }), int(common::VbError::SubscriptOutOfRange));
}

void TestBalancesPlan::noPlanRowStops()
{
    LecturaPlan plan; // no plan row
    // The loan, the capital, the long-term debt, the sales and the tax are there so that any step
    // that still ran would leave a mark on the projected sheets.
    plan.bancario = prestamo(m_mensajes, 10000.0, 6.0, 2.0, 12);
    Estados e;
    fondos(e.balance(1)).Capital = 30000.0;
    largo(e.balance(1)).Deudas_con_entidades_de_credito = 5000.0;
    for (int y = 1; y <= 5; ++y) {
        e.cuenta(y).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = 10000.0;
        e.cuenta(y).Impuestos_sobre_beneficios = -2500.0;
    }
    const auto apertura = foto(e.balance(1));
    // A sheet fresh from its constructor, the state in which the five projected years must remain.
    const auto vacia = foto(C_Balance_Situacion());

    e.balances.CargarDatos(plan, e.pygs, entorno());

    // This text comes from the trap around the whole projection, not from that of a single step as
    // in vatNullColumn. After it nothing more runs, not even the cash that squares the sheets.
    const QString esperado
        = QStringLiteral("error en Cargar Datos:") + common::VbError::noCurrentRecord().description();
    VERIFICAR(unMensaje(esperado));
    // No equity, tax, loan, VAT, term nor cash reaches a projected year.
    for (int p = 2; p <= 6; ++p)
        VERIFICAR(cambios(QStringLiteral("position %1 projected").arg(p), vacia, foto(e.balance(p))));
    VERIFICAR(cambios(QStringLiteral("opening sheet changed"), apertura, foto(e.balance(1))));
}

// The .moc file is included after the class because Q_OBJECT is used in a .cpp: the code that moc
// generates needs the full class definition above it, and without it the test would not link.
VENNICK_TEST_MAIN(TestBalancesPlan)
#include "tst_balancesplan.moc"
