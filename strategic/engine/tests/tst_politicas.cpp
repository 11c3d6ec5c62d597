// The policy loader on the engine under test: the yearly policy amounts, the
// plan row's terms, rates, targets, thresholds, stress test and investment,
// the investment's loan; the policy row made when missing; the errors that
// stop a load; the smallest key of several rows; a fresh loan at every load.
#include "common/currency.h"
#include "common/tests/support/testenvironment.h"
#include "common/vberror.h"
#include "data/sqldialect.h"
#include "loans/cprestamos.h"
#include "strategic/engine/politicas.h"
#include "strategic/engine/tests/support/empresafixture.h"

#include <QtTest>

using common::Currency;
using estrategiatest::Modelo;
using estrategiatest::Mundo;
using strategic::C_politicasEstrategicas;

namespace {

// Start of the loader's error texts. Two tests compare the whole message, prefix and cause
// together, so a change of wording in the loader, the colon and the final space included, has to
// be made here too.
const QString kPrefijo = QStringLiteral("Error en CargarPoliticasEstrategicas: ");

// The member of a policy item (position 3 to 5) that a code's column fills.
double miembroPolitica(const C_politicasEstrategicas &p, int posicion, const QString &codigo)
{
    const strategic::C_NADPNCB &l = *p.Politicas_Pasivo.Item(posicion);
    const strategic::C_ANC &a = *p.Politicas_Activo_corriente.Item(posicion);
    const QHash<QString, double> valores {
        { QStringLiteral("npa3"), l.A3_Subvenciones_donaciones_y_Legados },
        { QStringLiteral("npbi"), l.I_Provisiones_a_Corto_plazo },
        { QStringLiteral("npbii1"), l.II_Deudas_a_Corto_plazo.Deudas_con_entidades_de_credito },
        { QStringLiteral("npbii2"), l.II_Deudas_a_Corto_plazo.Acreedores_arrendamiento_financiero },
        { QStringLiteral("npbii3"), l.II_Deudas_a_Corto_plazo.Otros_Pasivos_financieros },
        { QStringLiteral("npbiii"), l.III_Deudas_con_empresas_del_grupo_a_Corto },
        { QStringLiteral("npbiv"), l.IV_Pasivos_impuestos_diferidos },
        { QStringLiteral("npbv"), l.V_Periodificaciones_corto_plazo },
        { QStringLiteral("npbvi"), l.VI_Acreedores_comerciales_no_corrientes },
        { QStringLiteral("npbvii"), l.VII_Deudas_con_caracteristicas_especiales_largo },
        { QStringLiteral("nabiii"), a.III_Inversiones_grupo_corto_plazo },
        { QStringLiteral("nabiv"), a.IV_Inversiones_Financieras_corto },
        { QStringLiteral("nabii2"), a.II_2_Accionistas_por_desembolsos_Exigidos },
    };
    // A code without an entry gives -1.0 and not 0, so that a mistyped or new code fails the
    // comparison instead of passing for an amount that was left at zero.
    return valores.value(codigo, -1.0);
}

// Every amount of a liability and a current-asset item.
QList<double> importesDelAno(const C_politicasEstrategicas &p, int posicion)
{
    const strategic::C_NADPNCB &l = *p.Politicas_Pasivo.Item(posicion);
    const strategic::C_ANC &a = *p.Politicas_Activo_corriente.Item(posicion);
    return { l.A3_Subvenciones_donaciones_y_Legados,
             l.I_Provisiones_a_largo_plazo,
             l.II_Deudas_a_Largo_plazo.Deudas_con_entidades_de_credito,
             l.II_Deudas_a_Largo_plazo.Otros_Pasivos_financieros,
             l.II_Deudas_a_Largo_plazo.Acreedores_por_arrendamiento_financiero,
             l.III_Deudas_con_empresas_del_grupo_a_largo,
             l.IV_Pasivos_impuestos_diferidos,
             l.V_Periodificaciones_largo_plazo,
             l.VI_Acreedores_comerciales_no_corrientes,
             l.VII_Deudas_con_caracteristicas_especiales_largo,
             l.I_Provisiones_a_Corto_plazo,
             l.II_Deudas_a_Corto_plazo.Deudas_con_entidades_de_credito,
             l.II_Deudas_a_Corto_plazo.Otros_Pasivos_financieros,
             l.II_Deudas_a_Corto_plazo.Acreedores_arrendamiento_financiero,
             l.III_Deudas_con_empresas_del_grupo_a_Corto,
             l.V_Periodificaciones_corto_plazo,
             l.VII_Deudas_con_caracteristicas_especiales_Corto,
             a.III_Inversiones_grupo_corto_plazo,
             a.IV_Inversiones_Financieras_corto,
             a.II_2_Accionistas_por_desembolsos_Exigidos };
}

// A plan member by name, as a number.
double miembroPlan(const C_politicasEstrategicas &p, const QString &nombre)
{
    const QHash<QString, double> valores {
        { QStringLiteral("IVa_Repercutido"), p.IVa_Repercutido.toDouble() },
        { QStringLiteral("Iva_Soportado"), p.Iva_Soportado.toDouble() },
        { QStringLiteral("tasa_impositiva"), p.tasa_impositiva.toDouble() },
        { QStringLiteral("Stock_Seguridad"), p.Stock_Seguridad.toDouble() },
        { QStringLiteral("Dias_cobro_clientes"), p.Dias_cobro_clientes },
        { QStringLiteral("Dias_pago_Proveedores"), p.Dias_pago_Proveedores },
        { QStringLiteral("Probabilidad_Maxima_Default"), p.Probabilidad_Maxima_Default.toDouble() },
        { QStringLiteral("Probabilidad_Maxima_Quiebra"), p.Probabilidad_Maxima_Quiebra.toDouble() },
        { QStringLiteral("CuentasCredito_Remanente"), p.CuentasCredito_Remanente().toDouble() },
        { QStringLiteral("TestStress"), p.TestStress ? 1.0 : 0.0 },
        { QStringLiteral("NumeroExperimentos"), double(p.NumeroExperimentos) },
        { QStringLiteral("TipoPlanEstrategico"), double(p.Datos_Extra.TipoPlanEstrategico) },
        { QStringLiteral("Base_imponible_inversion"), p.Datos_Extra.Base_imponible_inversion().toDouble() },
        { QStringLiteral("Cuota_Amortizacion"), p.Datos_Extra.Cuota_Amortizacion().toDouble() },
    };
    // An impossible value marks an unknown name. Zero would not do, because some rows of
    // planValues_data expect 0, and negative results such as -2500 are expected too.
    return valores.value(nombre, -12345.0);
}

// Sets columns of a table's rows of the model; the names are the test's own,
// quoted by the dialect.
bool cambiar(const QSqlDatabase &db, const QString &tabla, const QVariantMap &valores, qint64 idano)
{
    // The quoting is taken from the connection's own dialect. It is needed for policy columns such
    // as 2npbv, because a plain SQL name cannot begin with a digit.
    const data::SqlDialect &d = data::SqlDialect::forDatabase(db);
    QStringList asignaciones;
    QVariantList binds;
    // Assignments and binds are added in the same pass, so they stay in step although QVariantMap
    // sorts its keys. For teststress 0 and experimentos 500 the order is experimentos, then
    // teststress, with binds 500, 0 and the model's key.
    for (auto i = valores.cbegin(); i != valores.cend(); ++i) {
        asignaciones << d.quoteIdentifier(i.key()) + QStringLiteral(" = ?");
        binds << i.value();
    }
    // The model's key goes last because the placeholder of WHERE comes after those of SET.
    binds << idano;
    return estrategiatest::ejecutar(
        db,
        QStringLiteral("UPDATE %1 SET %2 WHERE idano = ?")
            .arg(d.quoteIdentifier(tabla), asignaciones.join(QStringLiteral(", "))),
        binds);
}

// A Null that still carries the type double, so the bind has a type for a numeric column. An empty
// QVariant would have none.
QVariant nulo()
{
    return QVariant(QMetaType::fromType<double>());
}

} // namespace

// Each test builds its own Mundo and loader, so tables altered or dropped by one test do not reach
// another and the order of the slots does not matter. The tests lean on the order in which the
// loader reads its columns: moving a read can change what a stopped load leaves behind.
class TestPoliticas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void collectionsHoldTheirItems();
    void policyAmountsGoToTheirYears();
    void planValues_data();
    void planValues();
    void nullTargetGivesZeroForThatTargetOnly();
    void missingTargetColumnStopsTheLoad();
    void missingPolicyRowIsCreatedAndReadBack();
    void failedPolicyRowCreationStopsTheLoad();
    void nullPolicyAmountStopsTheLoad();
    void smallestKeyOfSeveralRowsIsTaken();
    void financingWithoutLoanRows();
    void loanIsFreshAtEveryLoad();
    void remainingCreditOverflowReachesTheReader();
};

// Checks the state after construction, with no model prepared and no load made. Positions start at
// 1, so 0 and Count() + 1 are errors, and a text key leads to the same item as its number.
void TestPoliticas::collectionsHoldTheirItems()
{
    Mundo mundo;
    C_politicasEstrategicas p(mundo.empresa(), mundo.mensajes(), mundo.carpetaInstalacion());
    QCOMPARE(p.Politicas_Pasivo.Count(), 5);
    QCOMPARE(p.Politicas_Activo_corriente.Count(), 5);
    QCOMPARE(p.Indicadores_Estrategicos.Count(), 3);
    // The text key and the position must give the same shared item, not an equal copy, since the
    // loader and its readers may reach an item by either way.
    QCOMPARE(p.Politicas_Pasivo.Item(QStringLiteral("año 4")), p.Politicas_Pasivo.Item(4));
    QCOMPARE(p.Indicadores_Estrategicos.Item(QStringLiteral("2")), p.Indicadores_Estrategicos.Item(2));
    QVERIFY_THROWS_EXCEPTION(common::VbError, p.Politicas_Pasivo.Item(6));
    QVERIFY_THROWS_EXCEPTION(common::VbError, p.Politicas_Activo_corriente.Item(0));
    QVERIFY_THROWS_EXCEPTION(common::VbError, p.Indicadores_Estrategicos.Item(QStringLiteral("4")));
    // An empty loan from the start.
    QVERIFY(p.Datos_Extra.Prestamo);
    QCOMPARE(p.Datos_Extra.Prestamo->Principal, Currency());
}

// Loads the complete model and compares it with the amounts and targets the fixture generates for
// each code and year, so that two columns swapped in the loader show up as a difference.
void TestPoliticas::policyAmountsGoToTheirYears()
{
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    C_politicasEstrategicas p(mundo.empresa(), mundo.mensajes(), mundo.carpetaInstalacion());

    // The second turn loads over the same object: the amounts must be replaced, not added up, and
    // the items must stay at their positions.
    for (int vez = 0; vez < 2; ++vez) {
        p.CargarPoliticasEstrategicas(m.idano, m.anoNmenos1 + 1);
        // Comparing the texts with an empty list, and not the count with 0, makes a failure print
        // the message the loader gave. The loader reports its errors as messages instead of
        // throwing them, so without this check a stopped load would surface only as wrong figures.
        QCOMPARE(mundo.mensajes().texts(), QStringList());
        for (int k = 1; k <= 3; ++k) {
            for (const QString &codigo : estrategiatest::codigosPolitica())
                QCOMPARE(miembroPolitica(p, k + 2, codigo), estrategiatest::importePolitica(codigo, k));
            // The short-term special debt is never loaded.
            QCOMPARE(p.Politicas_Pasivo.Item(k + 2)->VII_Deudas_con_caracteristicas_especiales_Corto, 0.0);
        }
        // Years N-1 and N keep zero amounts.
        const QList<double> ceros(importesDelAno(p, 1).size(), 0.0);
        // The year passed to the load is N, yet the policies begin at N+1. A loader off by one
        // position would put amounts in item 2 and fail here.
        QCOMPARE(importesDelAno(p, 1), ceros);
        QCOMPARE(importesDelAno(p, 2), ceros);
    }
    // The investment and its loan.
    const strategic::c_datosExtra &e = p.Datos_Extra;
    QCOMPARE(e.DescripcionInversion, QStringLiteral("Nueva línea de envasado"));
    QCOMPARE(e.ImporteInversion, Currency(121000.0));
    // The amount includes VAT: 121000 / 1.21 = 100000. The yearly depreciation on the next line is
    // a tenth of this base, not of the full amount.
    QCOMPARE(e.Base_imponible_inversion(), Currency(100000.0));
    QCOMPARE(e.Cuota_Amortizacion(), Currency(10000.0));
    QCOMPARE(e.IncrementoIngresosNetos, 5.0);
    QCOMPARE(e.DisminucionGastosExplotacion, 2.0);
    QVERIFY(e.FinanciacionExterna);
    QCOMPARE(e.Prestamo->Principal, Currency(100000.0));
    // The nominal interest is held as a fraction, 0.05 for 5 %, in the same way as the VAT and tax
    // rates and unlike the probabilities, which stay as percentages.
    QCOMPARE(e.Prestamo->interesnominal, Currency(0.05));
    QCOMPARE(e.Prestamo->Fraccionamiento, 12);
    // Only the shape of the interest is checked, not its amounts: it falls from the first year to
    // the second and is still above zero in the third, so the loan outlasts the three years of the
    // plan.
    QVERIFY(e.InteresAnuales(1) > e.InteresAnuales(2));
    QVERIFY(e.InteresAnuales(3) > Currency());
    // The targets of each year.
    for (int k = 1; k <= 3; ++k) {
        const strategic::C_Indicador_Estrategico &o = *p.Indicadores_Estrategicos.Item(k);
        // Builds the column name from prefix and year, for instance pyga1 and 2 give pyga1_2, and
        // wraps the expected value in Currency so that both sides are rounded to four decimals
        // before they are compared.
        const auto objetivo = [k](const char *prefijo) {
            return Currency(
                estrategiatest::objetivo(QStringLiteral("%1_%2").arg(QLatin1String(prefijo)).arg(k)));
        };
        QCOMPARE(o.Economicos.Baii, objetivo("pyga1"));
        QCOMPARE(o.Economicos.BeneficioNeto, objetivo("pyg20"));
        QCOMPARE(o.Economicos.IngresoNetoCifraNegocios, objetivo("pyg1"));
        QCOMPARE(o.Economicos.RentabilidadFinanciera, objetivo("rentabilidadfinanciera"));
        QCOMPARE(o.Economicos.GastosExplotacion, objetivo("gastosexplotacion"));
        QCOMPARE(o.Economicos.ResultadoFinanciero, objetivo("pygb"));
        QCOMPARE(o.Financieros.NivelMinimoTesoreria, objetivo("nabvi"));
        QCOMPARE(o.Financieros.NivelMinimoFondosPropios, objetivo("npa"));
    }
}

// Each row changes the listed columns of the fixture's plan row and names the one member to look
// at; the other columns keep the model's values.
void TestPoliticas::planValues_data()
{
    QTest::addColumn<QVariantMap>("columnas");
    QTest::addColumn<QString>("miembro");
    QTest::addColumn<double>("esperado");

    const auto fila
        = [](const char *nombre, const QVariantMap &columnas, const char *miembro, double esperado) {
              QTest::newRow(nombre) << columnas << QString::fromLatin1(miembro) << esperado;
          };
    // Rates are stored as percentages and held as fractions: 16 / 100 = 0.16. The same division
    // applies to input VAT, tax and safety stock.
    fila("output VAT 16", { { QStringLiteral("iva_repercutido"), 16.0 } }, "IVa_Repercutido", 0.16);
    fila("input VAT 10", { { QStringLiteral("iva_soportado"), 10.0 } }, "Iva_Soportado", 0.1);
    fila("tax 25", { { QStringLiteral("tasa_impositiva"), 25.0 } }, "tasa_impositiva", 0.25);
    fila("safety stock 12.5", { { QStringLiteral("stock_seguridad"), 12.5 } }, "Stock_Seguridad", 0.125);
    // 33.333333 / 100 is 0.33333333, and Currency keeps four decimals, which leaves 0.3333.
    fila("a rate to four decimals", { { QStringLiteral("tasa_impositiva"), 33.333333 } }, "tasa_impositiva",
         0.3333);
    fila("customers' term", { { QStringLiteral("politica_cobros_pagos_clientes"), 90.0 } },
         "Dias_cobro_clientes", 90.0);
    fila("suppliers' term cash", { { QStringLiteral("politica_cobros_pagos_proveedores"), 1.0 } },
         "Dias_pago_Proveedores", 1.0);
    // The two probabilities are not divided by 100: 5 stays 5.0. Code that compares them with a
    // rate has to allow for the difference in scale.
    fila("default probability stays a percent", { { QStringLiteral("probabilidad_maxima_default"), 5.0 } },
         "Probabilidad_Maxima_Default", 5.0);
    fila("null default probability", { { QStringLiteral("probabilidad_maxima_default"), nulo() } },
         "Probabilidad_Maxima_Default", 0.0);
    fila("bankruptcy probability", { { QStringLiteral("probabilidad_maxima_quiebra"), 12.0 } },
         "Probabilidad_Maxima_Quiebra", 12.0);
    // With the stress test off the 500 in the row is ignored and the run has one experiment.
    fila("stress test off: one experiment",
         { { QStringLiteral("teststress"), 0 }, { QStringLiteral("experimentos"), 500 } },
         "NumeroExperimentos", 1.0);
    // The tick is stored as -1, the Basic value of True, so the loader has to take any such
    // nonzero value as on and not test for 1.
    fila("stress test on: its experiments",
         { { QStringLiteral("teststress"), -1 }, { QStringLiteral("experimentos"), 500 } },
         "NumeroExperimentos", 500.0);
    // A Null that was read into the number would stop the load with a message, so this row also
    // proves that the column is skipped and not merely overwritten afterwards.
    fila("stress test off: experiments not read",
         { { QStringLiteral("teststress"), 0 },
           { QStringLiteral("experimentos"), QVariant(QMetaType::fromType<int>()) } },
         "NumeroExperimentos", 1.0);
    // The remainder is limit minus amount drawn, 10000 - 12500 = -2500. It is not cut off at zero.
    fila("credit drawn beyond the limit",
         { { QStringLiteral("cuentascredito_limitemaximo"), 10000.0 },
           { QStringLiteral("cuentascredito_importeactual"), 12500.0 } },
         "CuentasCredito_Remanente", -2500.0);
    // With the limit Null the sum is 0 - 300 = -300, and the load goes on. This differs from the
    // policy amounts, where a Null is an error.
    fila("null credit counts as 0",
         { { QStringLiteral("cuentascredito_limitemaximo"), nulo() },
           { QStringLiteral("cuentascredito_importeactual"), 300.0 } },
         "CuentasCredito_Remanente", -300.0);
    fila("plan type", { { QStringLiteral("tipoplanestrategico"), 2 } }, "TipoPlanEstrategico", 2.0);
    // At a VAT rate of 0 the base equals the full 121000, where the model's own rate gives 100000.
    fila("investment without VAT", { { QStringLiteral("tipoivainversion"), 0.0 } },
         "Base_imponible_inversion", 121000.0);
}

void TestPoliticas::planValues()
{
    QFETCH(QVariantMap, columnas);
    QFETCH(QString, miembro);
    QFETCH(double, esperado);
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    // The row has to be changed before the load, because the loader copies the values into its
    // members and later changes to the table do not show until the next load.
    QVERIFY(cambiar(mundo.dbEmpresa(), QStringLiteral("mobe_datos"), columnas, m.idano));
    C_politicasEstrategicas p(mundo.empresa(), mundo.mensajes(), mundo.carpetaInstalacion());

    p.CargarPoliticasEstrategicas(m.idano, m.anoNmenos1 + 1);

    QCOMPARE(mundo.mensajes().texts(), QStringList());
    QCOMPARE(miembroPlan(p, miembro), esperado);
}

// In a target, Null means left empty: the value becomes zero, its Fijados flag is off and the load
// continues. Readers need the flag to tell an empty target from one set to 0.
void TestPoliticas::nullTargetGivesZeroForThatTargetOnly()
{
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    QVERIFY(cambiar(mundo.dbEmpresa(), QStringLiteral("mobe_datos"),
                    { { QStringLiteral("pyg20_2"), nulo() } }, m.idano));
    C_politicasEstrategicas p(mundo.empresa(), mundo.mensajes(), mundo.carpetaInstalacion());
    // Given a value beforehand so that the zero expected below must have been written by the load.
    // On a new object the check would pass even if the loader skipped the column.
    p.Indicadores_Estrategicos.Item(2)->Economicos.BeneficioNeto = Currency(1.0);

    p.CargarPoliticasEstrategicas(m.idano, m.anoNmenos1 + 1);

    QCOMPARE(mundo.mensajes().texts(), QStringList());
    QCOMPARE(p.Indicadores_Estrategicos.Item(2)->Economicos.BeneficioNeto, Currency());
    // A Null target is one left empty; the others are set.
    QVERIFY(!p.Indicadores_Estrategicos.Item(2)->Fijados.BeneficioNeto);
    QVERIFY(p.Indicadores_Estrategicos.Item(1)->Fijados.BeneficioNeto);
    QVERIFY(p.Indicadores_Estrategicos.Item(2)->Fijados.Baii);
    QCOMPARE(p.Indicadores_Estrategicos.Item(1)->Economicos.BeneficioNeto,
             Currency(estrategiatest::objetivo(QStringLiteral("pyg20_1"))));
    QCOMPARE(p.Indicadores_Estrategicos.Item(2)->Economicos.Baii,
             Currency(estrategiatest::objetivo(QStringLiteral("pyga1_2"))));
    QCOMPARE(p.Indicadores_Estrategicos.Item(3)->Financieros.NivelMinimoFondosPropios,
             Currency(estrategiatest::objetivo(QStringLiteral("npa_3"))));
    // A plan value that is not a target is loaded too, so the Null did not cut the load short.
    QCOMPARE(p.Probabilidad_Maxima_Default, Currency(5.0));
}

// A missing column, unlike a Null in it, ends the load at that point. Nothing is rolled back: the
// object keeps what was read so far, and the caller learns of it through the message alone.
void TestPoliticas::missingTargetColumnStopsTheLoad()
{
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    QVERIFY(estrategiatest::ejecutar(
        mundo.dbEmpresa(), QStringLiteral("ALTER TABLE mobe_datos DROP COLUMN gastosexplotacion_3")));
    C_politicasEstrategicas p(mundo.empresa(), mundo.mensajes(), mundo.carpetaInstalacion());

    p.CargarPoliticasEstrategicas(m.idano, m.anoNmenos1 + 1);

    QCOMPARE(mundo.mensajes().texts(),
             QStringList { kPrefijo + QStringLiteral("No se encuentra el campo 'gastosexplotacion_3'") });
    QCOMPARE(mundo.mensajes().last().icon, common::MessageIcon::Critical);
    // What came before the column is loaded, what comes after is not.
    QCOMPARE(p.tasa_impositiva, Currency(0.25));
    // Within year 3 pyga1 is read before gastosexplotacion, and pygb after it. These checks fix
    // that order, so rearranging the reads of the targets breaks them.
    QCOMPARE(p.Indicadores_Estrategicos.Item(3)->Economicos.Baii,
             Currency(estrategiatest::objetivo(QStringLiteral("pyga1_3"))));
    QCOMPARE(p.Indicadores_Estrategicos.Item(3)->Economicos.ResultadoFinanciero, Currency());
    QCOMPARE(p.CuentasCredito_limiteMaximo, Currency());
    // Zero is the value of a new object. A load that got as far as the stress test would have left
    // at least 1 here.
    QCOMPARE(p.NumeroExperimentos, qint16(0));
}

// With no policy row for the model, the first load inserts one filled with zeros and goes on to
// the plan without reading it back into the items. The second load finds that row and reads it
// like any other.
void TestPoliticas::missingPolicyRowIsCreatedAndReadBack()
{
    Mundo mundo;
    Modelo m;
    m.filaPolitica = false;
    ESTRATEGIA_PREPARAR(mundo, m);
    C_politicasEstrategicas p(mundo.empresa(), mundo.mensajes(), mundo.carpetaInstalacion());
    // Marks on the first and last policy years, 3 and 5, one in each collection. They survive the
    // first load and turn to 0 in the second, which tells the two paths apart.
    p.Politicas_Pasivo.Item(3)->A3_Subvenciones_donaciones_y_Legados = 77.0;
    p.Politicas_Activo_corriente.Item(5)->II_2_Accionistas_por_desembolsos_Exigidos = 78.0;

    p.CargarPoliticasEstrategicas(m.idano, m.anoNmenos1 + 1);

    QCOMPARE(mundo.mensajes().texts(), QStringList());
    const QString cuenta = QStringLiteral("SELECT COUNT(*) FROM karn_politicas_estrategicas WHERE idano = ?");
    QCOMPARE(estrategiatest::primerValor(mundo.dbEmpresa(), cuenta, { m.idano }).toLongLong(), 1);
    const QVariantMap fila = estrategiatest::unaFila(
        mundo.dbEmpresa(), QStringLiteral("SELECT * FROM karn_politicas_estrategicas WHERE idano = ?"),
        { m.idano });
    // The key of the new row must lie above the floor constant, so a plain count from 1 would not
    // do.
    QVERIFY(fila.value(QStringLiteral("idkarn_politicas_estrategicas")).toLongLong()
            > data::OConexionBasedatos::SueloClavesInstalacion);
    QCOMPARE(fila.value(QStringLiteral("modificado")).toString(), QStringLiteral("@"));
    for (const QString &columna : estrategiatest::columnasPolitica()) {
        const QVariant v = fila.value(columna);
        // The Null test is needed as well, since a Null converts to 0.0 and would pass the
        // comparison. A Null stored here would stop the next load with an error.
        QVERIFY2(!common::isNullValue(v) && v.toDouble() == 0.0, qPrintable(columna));
    }
    // The items were not loaded from the new row; the plan was.
    QCOMPARE(p.Politicas_Pasivo.Item(3)->A3_Subvenciones_donaciones_y_Legados, 77.0);
    QCOMPARE(p.Politicas_Activo_corriente.Item(5)->II_2_Accionistas_por_desembolsos_Exigidos, 78.0);
    // The model's 21 % as a fraction: after making the row, the same call carried on to the plan.
    QCOMPARE(p.IVa_Repercutido, Currency(0.21));

    // A second load reads the zeros and adds no row.
    p.CargarPoliticasEstrategicas(m.idano, m.anoNmenos1 + 1);
    QCOMPARE(mundo.mensajes().texts(), QStringList());
    QCOMPARE(p.Politicas_Pasivo.Item(3)->A3_Subvenciones_donaciones_y_Legados, 0.0);
    QCOMPARE(p.Politicas_Activo_corriente.Item(5)->II_2_Accionistas_por_desembolsos_Exigidos, 0.0);
    QCOMPARE(estrategiatest::primerValor(mundo.dbEmpresa(), cuenta, { m.idano }).toLongLong(), 1);
}

// Both conditions are needed: without a policy row the loader tries to insert one, and without the
// column 3nabii2 that insert fails. With the row present the load would take the reading path
// instead.
void TestPoliticas::failedPolicyRowCreationStopsTheLoad()
{
    Mundo mundo;
    Modelo m;
    m.filaPolitica = false;
    ESTRATEGIA_PREPARAR(mundo, m);
    const data::SqlDialect &d = data::SqlDialect::forDatabase(mundo.dbEmpresa());
    QVERIFY(estrategiatest::ejecutar(mundo.dbEmpresa(),
                                     QStringLiteral("ALTER TABLE karn_politicas_estrategicas DROP COLUMN %1")
                                         .arg(d.quoteIdentifier(u"3nabii2"))));
    C_politicasEstrategicas p(mundo.empresa(), mundo.mensajes(), mundo.carpetaInstalacion());

    p.CargarPoliticasEstrategicas(m.idano, m.anoNmenos1 + 1);

    // The failed write is reported and ends the load; no row is left.
    QCOMPARE(mundo.mensajes().count(), 1);
    // What follows the prefix comes from the database engine and differs between engines, so the
    // test asks for the prefix and for some text after it, not for exact words.
    QVERIFY2(mundo.mensajes().last().text.startsWith(kPrefijo), qPrintable(mundo.mensajes().last().text));
    QVERIFY(mundo.mensajes().last().text.size() > kPrefijo.size());
    QCOMPARE(mundo.mensajes().last().icon, common::MessageIcon::Critical);
    QCOMPARE(estrategiatest::primerValor(mundo.dbEmpresa(),
                                         QStringLiteral("SELECT COUNT(*) FROM karn_politicas_estrategicas"))
                 .toLongLong(),
             0);
    // Still zero, where a load that reached the plan row would have given 0.21.
    QCOMPARE(p.IVa_Repercutido, Currency());
}

// A Null policy amount stops the load, whereas a Null target or credit amount counts as zero. The
// digit before the code is the year, so 2npbv belongs to year N+2, at position 4.
void TestPoliticas::nullPolicyAmountStopsTheLoad()
{
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    QVERIFY(cambiar(mundo.dbEmpresa(), QStringLiteral("karn_politicas_estrategicas"),
                    { { QStringLiteral("2npbv"), nulo() } }, m.idano));
    C_politicasEstrategicas p(mundo.empresa(), mundo.mensajes(), mundo.carpetaInstalacion());
    // A value other than the model's 0.21, so that finding it unchanged after the load proves the
    // plan row was not read.
    p.IVa_Repercutido = Currency(0.5);

    p.CargarPoliticasEstrategicas(m.idano, m.anoNmenos1 + 1);

    QCOMPARE(mundo.mensajes().texts(), QStringList { kPrefijo + QStringLiteral("Uso no válido de Null") });
    QCOMPARE(mundo.mensajes().last().icon, common::MessageIcon::Critical);
    // Year N+1 and year N+2 up to the null amount are loaded; nothing of the plan.
    QCOMPARE(miembroPolitica(p, 3, QStringLiteral("nabii2")),
             estrategiatest::importePolitica(QStringLiteral("nabii2"), 1));
    // The amounts are read year by year and, within a year, npbiv before npbv before npbvi. The
    // first is therefore filled, the Null stops the second, and the third keeps its zero.
    QCOMPARE(miembroPolitica(p, 4, QStringLiteral("npbiv")),
             estrategiatest::importePolitica(QStringLiteral("npbiv"), 2));
    QCOMPARE(miembroPolitica(p, 4, QStringLiteral("npbvi")), 0.0);
    QCOMPARE(p.IVa_Repercutido, Currency(0.5));
    QVERIFY(!p.TestStress);
    QCOMPARE(p.Datos_Extra.ImporteInversion, Currency());
}

// With several rows for one model the loader must choose by key and not by the order in which they
// were stored. The rows expected to win have smaller keys but are inserted last, so taking the
// first row stored or the largest key would fail.
void TestPoliticas::smallestKeyOfSeveralRowsIsTaken()
{
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    // Rows with smaller keys, added after the fixture's, in a database made
    // before the keys of one plan row and one loan of a name per model.
    QVERIFY(datatest::quitarIndice(mundo.dbEmpresa(), testsupport::engineUnderTest(),
                                   QStringLiteral("mobe_datos"), QStringLiteral("mobe_datos_idano_unique")));
    QVERIFY(datatest::quitarIndice(mundo.dbEmpresa(), testsupport::engineUnderTest(),
                                   QStringLiteral("mobe_prestamoshipotecarios"),
                                   QStringLiteral("mobe_prestamoshipotecarios_idano_nombre_unique")));
    // A copy of the model with the same idano and each key one lower, so both sets of rows match
    // the loader's search and differ by key alone.
    Modelo otro = m;
    otro.clavePolitica = m.clavePolitica - 1;
    otro.clavePlan = m.clavePlan - 1;
    otro.clavePrestamo = m.clavePrestamo - 1;
    QString porque;
    QVERIFY2(estrategiatest::insertarPolitica(mundo.dbEmpresa(), otro, &porque), qPrintable(porque));
    estrategiatest::Campos plan = estrategiatest::camposPlan(otro);
    // The names c and v refer to the entry itself, so the assignment changes the list that is
    // inserted below. With a copy in place of the reference the row would go in with the model's
    // own rate.
    for (auto &[c, v] : plan) {
        if (c == u"iva_repercutido")
            v = 16.0;
    }
    QVERIFY2(estrategiatest::insertar(mundo.dbEmpresa(), QStringLiteral("mobe_datos"), plan, &porque),
             qPrintable(porque));
    estrategiatest::Campos prestamo = estrategiatest::camposPrestamo(otro);
    for (auto &[c, v] : prestamo) {
        if (c == u"principal")
            v = 50000.0;
    }
    QVERIFY2(estrategiatest::insertar(mundo.dbEmpresa(), QStringLiteral("mobe_prestamoshipotecarios"),
                                      prestamo, &porque),
             qPrintable(porque));
    // The row is picked by its own key here: cambiar filters by idano and would set 4321 in both
    // rows, and the test could no longer tell which one was read.
    QVERIFY(estrategiatest::ejecutar(
        mundo.dbEmpresa(),
        QStringLiteral(
            "UPDATE karn_politicas_estrategicas SET %1 = ? WHERE idkarn_politicas_estrategicas = ?")
            .arg(data::SqlDialect::forDatabase(mundo.dbEmpresa()).quoteIdentifier(u"1npa3")),
        { 4321.0, otro.clavePolitica }));
    C_politicasEstrategicas p(mundo.empresa(), mundo.mensajes(), mundo.carpetaInstalacion());

    p.CargarPoliticasEstrategicas(m.idano, m.anoNmenos1 + 1);

    QCOMPARE(mundo.mensajes().texts(), QStringList());
    // Each of the three tables has its own telling value: 4321 for the policy, 0.16 against 0.21
    // for the plan, and 50000 against 100000 for the loan.
    QCOMPARE(p.Politicas_Pasivo.Item(3)->A3_Subvenciones_donaciones_y_Legados, 4321.0);
    QCOMPARE(p.IVa_Repercutido, Currency(0.16));
    QCOMPARE(p.Datos_Extra.Prestamo->Principal, Currency(50000.0));
}

// The plan asks for external financing but the model has no loan. This is a notice and not an
// error: it comes without the error prefix, with the information icon, and the object then behaves
// as if there were no financing.
void TestPoliticas::financingWithoutLoanRows()
{
    Mundo mundo;
    Modelo m;
    m.prestamo = false;
    ESTRATEGIA_PREPARAR(mundo, m);
    C_politicasEstrategicas p(mundo.empresa(), mundo.mensajes(), mundo.carpetaInstalacion());

    p.CargarPoliticasEstrategicas(m.idano, m.anoNmenos1 + 1);

    QCOMPARE(
        mundo.mensajes().texts(),
        QStringList { QStringLiteral("Atención: Se ha marcado la casilla de financiación externa (préstamo), "
                                     "pero no se han definido las condiciones del préstamo.") });
    QCOMPARE(mundo.mensajes().last().icon, common::MessageIcon::Information);
    // The loader clears the flag in memory alone, so the notice would come back at the next load
    // while the table stays as it is.
    QVERIFY(!p.Datos_Extra.FinanciacionExterna);
    QCOMPARE(p.Datos_Extra.InteresAnuales(1), Currency());
    // The plan row keeps its tick.
    QCOMPARE(estrategiatest::primerValor(
                 mundo.dbEmpresa(),
                 QStringLiteral("SELECT financiacionexterna FROM mobe_datos WHERE idano = ?"), { m.idano })
                 .toInt(),
             -1);
}

// The second load on the same object must drop the loan read by the first. Otherwise principal and
// instalments of a financing since switched off would remain in the figures.
void TestPoliticas::loanIsFreshAtEveryLoad()
{
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    C_politicasEstrategicas p(mundo.empresa(), mundo.mensajes(), mundo.carpetaInstalacion());
    p.CargarPoliticasEstrategicas(m.idano, m.anoNmenos1 + 1);
    QCOMPARE(p.Datos_Extra.Prestamo->Principal, Currency(100000.0));

    // Clears the tick but leaves the loan's row in its table, so the empty loan below follows from
    // the tick and not from missing data.
    QVERIFY(cambiar(mundo.dbEmpresa(), QStringLiteral("mobe_datos"),
                    { { QStringLiteral("financiacionexterna"), 0 } }, m.idano));
    p.CargarPoliticasEstrategicas(m.idano, m.anoNmenos1 + 1);

    QCOMPARE(mundo.mensajes().texts(), QStringList());
    QVERIFY(!p.Datos_Extra.FinanciacionExterna);
    // The loan object is replaced by an empty one and never left null, so callers can read through
    // the pointer without a check, as they can right after construction.
    QVERIFY(p.Datos_Extra.Prestamo);
    QCOMPARE(p.Datos_Extra.Prestamo->Principal, Currency());
    QCOMPARE(p.Datos_Extra.Prestamo->Fraccionamiento, 0);
}

// The remainder is computed when asked for, not during the load, so its overflow is thrown to the
// caller and does not become a message as load errors do.
void TestPoliticas::remainingCreditOverflowReachesTheReader()
{
    Mundo mundo;
    C_politicasEstrategicas p(mundo.empresa(), mundo.mensajes(), mundo.carpetaInstalacion());
    p.CuentasCredito_limiteMaximo = Currency::max();
    // Subtracting -1 adds 1 to the largest Currency value, which no longer fits. The smallest
    // whole step is enough to show that the result is neither wrapped round nor capped.
    p.CuentasCredito_ImporteActual = Currency(-1.0);
    QVERIFY_THROWS_EXCEPTION(common::VbError, p.CuentasCredito_Remanente());
}

// The test class with Q_OBJECT is declared in a .cpp, so its generated moc code has to be included
// after the class; without that include the link would fail.
VENNICK_TEST_MAIN(TestPoliticas)
#include "tst_politicas.moc"
