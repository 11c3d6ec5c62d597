// The statement row on the engine under test: the shipped contablebpgc holds
// every column; a Null row reads as zeros and stays Null, with the blocks'
// definitions loaded; a full projected year written and read back into new
// statements; the sheet squared once on writing; the written totals and
// cash-flow columns; rows without a current row.
#include "common/currency.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "statements/estadosanuales.h"
#include "statements/filacontable.h"
#include "statements/tests/support/statementsfixture.h"
#include "statements/tests/support/vberrorof.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <cmath>
#include <limits>
#include <tuple>

using data::Recordset;
using statements::C_Balance_Situacion;
using statements::C_Cashflow_indirecto;
using statements::C_PYG;
using statementstest::ejecutar;
using statementstest::Mundo;
using statementstest::vbErrorOf;

namespace {

// This number goes into the column idano, which holds the model. The year has its own column, ano,
// and a row is found by the two together.
constexpr qint32 kModelo = 41;
constexpr qint32 kEmpresa = 9;

// The tables the row and the definitions it loads need.
bool preparar(Mundo &mundo, std::unique_ptr<testsupport::TestDatabase> t)
{
    // The test database is handed over to the fixture, which creates the two tables named here. A
    // test that needs another table has to create it itself.
    return mundo.preparar(std::move(t), QStringLiteral("fila.locon"),
                          { QStringLiteral("contablebpgc"), QStringLiteral("karn_definicion_proyecciones") });
}

// --- the members the row carries, as the statements name them ---------------

template<class T> struct Miembro
{
    // Ties the text of a member's path, used in failure messages, to a function that reaches the
    // member in whatever statement it is given. One list can thus fill a statement, check it and
    // compare it with a second one. The function gives a writable reference, so it needs a
    // statement that is not const.
    const char *ruta;
    double &(*ref)(T &);
};
using MiembroBalance = Miembro<C_Balance_Situacion>;
using MiembroPYG = Miembro<C_PYG>;

// The path is written once and serves both as text and as code, so the two cannot drift apart.
// Where a path is broken over two lines, the text gets a blank before the dot; compare the end of
// the text, not the whole of it. The lambda captures nothing, which lets it convert to the plain
// function pointer.
#define BAL(ruta)                                                                                            \
    MiembroBalance                                                                                           \
    {                                                                                                        \
#ruta, [](C_Balance_Situacion & b) -> double & {                                                     \
            return b.ruta;                                                                                   \
        }                                                                                                    \
    }
// The same for the profit-and-loss account. Both macros are undefined again after the lists.
#define PYG(ruta)                                                                                            \
    MiembroPYG                                                                                               \
    {                                                                                                        \
#ruta, [](C_PYG & p) -> double & {                                                                   \
            return p.ruta;                                                                                   \
        }                                                                                                    \
    }

// The 44 balance members that are read from a row.
const QList<MiembroBalance> &balanceLeido()
{
    // Built on the first call and shared afterwards. The position in the list decides the amount a
    // member gets from importe, so a new entry in the middle changes the amounts of those after
    // it.
    static const QList<MiembroBalance> m {
        BAL(activo.Activo_No_Corriente.Inmovilizado_intangible.Otro_inmovilizado_intangible),
        BAL(activo.Activo_No_Corriente.Inmovilizado_material.Otro_inmovilizado_material),
        BAL(activo.Activo_No_Corriente.Inversiones_Inmobiliarias),
        BAL(activo.Activo_No_Corriente.Inversiones_empresas_grupo_largo_plazo),
        BAL(activo.Activo_No_Corriente.Inversiones_financieras_largo_plazo),
        BAL(activo.Activo_No_Corriente.Activos_por_impuesto_diferido),
        BAL(activo.Activo_No_Corriente.Deudas_comerciales_no_corrientes),
        BAL(activo.Activo_Corriente.Existencias),
        BAL(activo.Activo_Corriente.Deudores.Clientes_por_ventas),
        BAL(activo.Activo_Corriente.Deudores.Accionistas_Socios_por_desembolsos_exigidos),
        BAL(activo.Activo_Corriente.Deudores.Otros_Deudores),
        BAL(activo.Activo_Corriente.Inversiones_empresas_grupo_y_asociadas_corto_plazo),
        BAL(activo.Activo_Corriente.Inversiones_financieras_corto_plazo),
        BAL(activo.Activo_Corriente.Periodificaciones),
        BAL(activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria),
        BAL(Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.Capitar_escriturado),
        BAL(Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.Capital_no_exigido),
        BAL(Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Prima_emision),
        BAL(Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Reservas.Legal_y_estatutarias),
        BAL(Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Acciones_y_participaciones_en_patrimonio),
        BAL(Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Resultados_de_ejercicios_anteriores
                .Resultados_negativos_de_ejercicios_anteriores),
        BAL(Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Otras_aportaciones_socios),
        BAL(Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.resultado_del_ejercicio),
        BAL(Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Dividendo_a_cuenta.Dividendo_a_cuenta),
        BAL(Patrimonio_neto_y_Pasivo.Patrimonio_neto.Ajustes_patrimonio_neto),
        BAL(Patrimonio_neto_y_Pasivo.Patrimonio_neto.Subvenciones_donaciones_y_legados),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Provisiones_largo_plazo),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_a_largo.Deudas_con_entidades_de_credito),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_a_largo
                .Acreedores_por_arrendamiento_financiero),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_a_largo.Otros_Pasivos_financieros),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_con_empresas_grupo_largo_plazo),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Pasivos_impuestos_diferido),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Periodificaciones_largo_plazo),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Acreedores_comerciales_no_corrientes),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_caracteristicas_especiales_largo_plazo),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_corriente.Provisiones_corto_plazo),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto.Deudas_con_entidades_de_credito),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto.Acreedores_arrendamiento_financiero),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto.Otros_Pasivos_financieros),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_empresas_grupo_corto_plazo),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales.Proveedores),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales.Acreedores_variosN),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_corriente.Periodificaciones),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_especiales_a_corto_plazo),
    };
    return m;
}

// Balance members that no column carries.
const QList<MiembroBalance> &balanceSinColumna()
{
    // Reading a row leaves these members as they were. The prior-year remainder and the two tax
    // creditors still reach the row when it is written, as part of the columns npa1V and npcv2.
    static const QList<MiembroBalance> m {
        BAL(activo.Activo_No_Corriente.Inmovilizado_intangible.Desarrollo),
        BAL(activo.Activo_No_Corriente.Inmovilizado_material.Terrenos_y_Construcciones),
        BAL(activo.Activo_Corriente.Deudores.Otros_creditos),
        BAL(activo.Activo_Corriente.Deudores.deudor_por_IVA),
        BAL(activo.Activo_Corriente.Efectivo_y_otros_activos.Otros_activos_liquidos_Equivalentes),
        BAL(Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Resultados_de_ejercicios_anteriores
                .Remanente),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales.Acreedores_por_IVA),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales
                .Acreedores_por_impuesto_de_sociedades),
        BAL(Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales
                .Otras_deudas_con_las_Administraciones_publicas),
    };
    return m;
}

// The profit-and-loss members that a projection writes and the reader reads.
const QList<MiembroPYG> &pygLeidoYEscrito()
{
    // These must come back exactly as they were written. The year's round trip fills them by
    // position, as it does the balance members.
    static const QList<MiembroPYG> m {
        PYG(Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios),
        PYG(Operaciones_continuadas.Variacion_de_existencias_de_productos),
        PYG(Operaciones_continuadas.Trabajos_realizados),
        PYG(Operaciones_continuadas.Aprovisionamientos.i600_compras_mercaderias),
        PYG(Operaciones_continuadas.Aprovisionamientos.i601_compras_materias_primas),
        PYG(Operaciones_continuadas.Aprovisionamientos.i602_compras_otros_aprovisionamientos),
        PYG(Operaciones_continuadas.Aprovisionamientos.i4_otros),
        PYG(Operaciones_continuadas.Otros_ingresos_explotacion),
        PYG(Operaciones_continuadas.Gastos_de_Personal),
        PYG(Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales
                .i620_Gastos_investigacion_y_desarrollo),
        PYG(Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales
                .i621_Arrendamientos_y_canones),
        PYG(Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales
                .i622_Reparaciones_Y_conservacion),
        PYG(Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales
                .i623_Servicios_de_PRofesionales),
        PYG(Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales
                .i624_Transportes),
        PYG(Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales
                .i625_Primas_de_seguros),
        PYG(Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales
                .i626_Servicios_Bancarios),
        PYG(Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales
                .i627_Publicidad_propaganda),
        PYG(Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales
                .i628_Suministros),
        PYG(Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales
                .i629_otros_servicios),
        PYG(Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales
                .i631_otros_tributos),
        PYG(Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.Otros),
        PYG(Operaciones_continuadas.Amortizacion_del_inmobilizado
                .i680_Amortizacion_del_inmobilizado_intangible),
        PYG(Operaciones_continuadas.Amortizacion_del_inmobilizado
                .i681_amortizacion_del_inmobilizado_materias),
        PYG(Operaciones_continuadas.Amortizacion_del_inmobilizado
                .i682_amortizacion_inversiones_inmobiliarias),
        PYG(Operaciones_continuadas.Amortizacion_del_inmobilizado.Otros),
        PYG(Operaciones_continuadas.Imputaciones_Subvenciones_inmovilizado_no_financiero),
        PYG(Ingresos_Financieros.a_Imputacion_subvenciones),
        PYG(Ingresos_Financieros.b_Otros_ingresos_financieros),
        PYG(Gastos_financieros.i660_Gastos_financieros_actualizacion_de_provisiones),
        PYG(Gastos_financieros.i661_Intereses_Obliaciones_bonos),
        PYG(Gastos_financieros.i662_Intereses_deudas),
        PYG(Gastos_financieros.i664_Dividendos_Acciones_Participaciones),
        PYG(Gastos_financieros.i665_Intereses_Descuento_Efectos),
        PYG(Gastos_financieros.i669_Otros_gastos_financieros),
        PYG(Impuestos_sobre_beneficios),
    };
    return m;
}

// Read, but never written by a projection.
const QList<MiembroPYG> &pygSoloLeido()
{
    // A projection leaves the columns of these members Null, so whatever the account held before
    // writing, they are read back as 0.
    static const QList<MiembroPYG> m {
        PYG(Operaciones_continuadas.Exceso_provisiones),
        PYG(Operaciones_continuadas.Deterioro_resultado_enajenaciones_inmovilizado),
        PYG(Operaciones_continuadas.Otros_resultados),
        PYG(Variacion_valor_razonable),
        PYG(Diferencias_Cambio),
        PYG(Deterioro_resultado_enajenaciones),
    };
    return m;
}

#undef BAL
#undef PYG

// A distinct, signed amount with cents and a tenth of a cent per member.
double importe(int i)
{
    // For i = 0, 1 and 2 this gives 100.251, 200.502 and -300.753. No two members share an amount,
    // so swapped columns show up, and the thousandths show any rounding to cents on the way to the
    // table and back.
    const double v = 100.25 * (i + 1) + 0.001 * (i + 1);
    return i % 3 == 2 ? -v : v;
}

// A cash-flow statement with every column's member set.
C_Cashflow_indirecto flujoCompleto()
{
    // The amounts are multiples of a quarter, which a double holds exactly, so the flows built
    // from them can be compared without a tolerance. The operating flow is 220 + 71.5 - 20.25 - 79
    // = 192.25.
    C_Cashflow_indirecto c;
    c.Efectivo_o_equivalentes_al_comienzo_del_Ejercicio = 321.5;
    auto &a = c.A_Flujo_de_efectivo_explotacion;
    a.i1_Resultado_del_ejercicio_antes_de_impuestos = 220;
    a.i2_Ajuste_del_Resultado.a_Amortizacion_del_inmovilizado = 50;
    a.i2_Ajuste_del_Resultado.d_imputacion_subvenciones = -4;
    a.i2_Ajuste_del_Resultado.g_ingresos_financieros = -6;
    a.i2_Ajuste_del_Resultado.h_Gastos_financieros = 30;
    // It can be seen only in the sum of the adjustments, efta2: 50 - 4 - 6 + 30 + 1.5 = 71.5.
    a.i2_Ajuste_del_Resultado.k_otros_ingresos_gastos = 1.5; // no column of its own
    a.i3_Cambios_en_el_capital_corriente.a_Existencias = -30;
    a.i3_Cambios_en_el_capital_corriente.b_Deudores_y_otras_cuentas_a_cobrar = -12.25;
    a.i3_Cambios_en_el_capital_corriente.c_Otros_activos_corrientes = -1;
    a.i3_Cambios_en_el_capital_corriente.d_Acreedores_y_otras_cuentas_a_pagas = 18;
    a.i3_Cambios_en_el_capital_corriente.e_otros_pasivos_corrientes = 2;
    a.i3_Cambios_en_el_capital_corriente.f_otros_activos_pasivos_no_corrientes = 3;
    a.i4_Otros_flujos_de_efectivo_de_las_actividades_de_explotacion.a_Pagos_de_intereses = -30;
    a.i4_Otros_flujos_de_efectivo_de_las_actividades_de_explotacion.c_Cobros_intereses = 6;
    a.i4_Otros_flujos_de_efectivo_de_las_actividades_de_explotacion.d_Cobros_pagos_impuestos_beneficios = -55;
    auto &b = c.B_Flujo_de_efectivo_inversion;
    // -200 + 15 + 25 = -160 is the investment flow, expected in eftb8.
    b.i6_Pagos_por_inversiones.c_inmovilizado_material = -200;
    b.i7_Cobros_por_desinversiones.a_empresas_del_grupo = 15;
    b.i7_Cobros_por_desinversiones.e_otros_activos_financieros = 25;
    auto &f = c.C_Flujo_de_efectivo_financiacion;
    // Together with the lines below, the financing flow is -8 + (100 - 40 - 5 - 7) - 10 = 30.
    f.i09_Cobros_y_pagos_por_instrumentos_de_patrimonio.b_Amortizacion_Instrumentos_Patrimonio = -8;
    f.i10_Cobros_y_pagos_por_instrumentos_de_pasivo_financiero.Emision
        .i2_Deudas_con_entidades_de_credito_y_otros_pasivos_financieros
        = 100;
    auto &d = f.i10_Cobros_y_pagos_por_instrumentos_de_pasivo_financiero.Devolucion_y_amortizacion;
    d.i2_Deudas_con_entidades_de_credito = -40;
    d.i3_deudas_con_empresas_del_grupo = -5;
    d.i4_otras_deudas = -7;
    // Held positive and subtracted by the financing flow, unlike the payments above, which are
    // held negative.
    f.i11_Pagos_dividendos_remuneraciones_instrumentos_patrimonio.a2_Dividendos_a_cuenta = 10;
    return c;
}

// The one row of the model and year, open and updatable.
bool abrirFila(Recordset &rs, QSqlDatabase db, qint32 ano)
{
    // Opening succeeds even when no row matches; the recordset then stands at its end. A caller
    // that needs a row has to look at eof as well.
    return rs.open(db, QStringLiteral("SELECT * FROM contablebpgc WHERE idano = ? AND ano = ?"),
                   { kModelo, ano });
}

// Every column of the model's row of that year, by lower-case name.
QVariantMap leerFila(QSqlDatabase db, qint32 ano)
{
    // Reads with a query of its own and not through the recordset under test, so it shows what the
    // database really holds.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM contablebpgc WHERE idano = ? AND ano = ?"));
    q.addBindValue(kModelo);
    q.addBindValue(ano);
    QVariantMap fila;
    if (!q.exec() || !q.next()) {
        // The caller gets an empty map, in which any column looks like an invalid value. The
        // warning tells this case from a row of Nulls.
        qWarning("no row: %s", qPrintable(q.lastError().text()));
        return fila;
    }
    // The names are put in lower case so that the checks can name a column in one way whatever the
    // engine reports.
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        fila.insert(r.fieldName(i).toLower(), q.value(i));
    return fila;
}

qint64 contarDefiniciones(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM karn_definicion_proyecciones WHERE idano = ?"));
    q.addBindValue(kModelo);
    // -1 cannot be a count, so a failed query is not taken for an empty table.
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

// Each slot that uses the database opens its own and builds the tables anew, so no slot depends on
// rows left by another. For a slot with a data table this happens for each row.
class TestFilaContable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tablaTieneCadaColumna();
    void filaNulaSeLeeComoCeros();
    void anoCompletoIdaYVuelta();
    void guardarCuadraUnaVez();
    void escritorDesbordaComoLaCuenta_data();
    void escritorDesbordaComoLaCuenta();
    void sinFilaActual_data();
    void sinFilaActual();
    void cargaAntiguaDelPlan_data();
    void cargaAntiguaDelPlan();
};

void TestFilaContable::tablaTieneCadaColumna()
{
    Mundo mundo;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(preparar(mundo, std::move(t)));

    // Asks the database for the columns it really has, as the engine under test created them.
    const QSqlRecord r = mundo.db().record(QStringLiteral("contablebpgc"));
    QStringList fisicas;
    for (int i = 0; i < r.count(); ++i)
        fisicas << r.fieldName(i);
    QStringList esperadas = statements::columnasContableBPGC();
    // 147 columns in all. A column added to the list needs its count changed here and the table
    // extended to match.
    QCOMPARE(esperadas.size(), 7 + 55 + 52 + 33);
    QStringList ordenadas = fisicas;
    // Only the set of names matters and not their order in the table, so both lists are sorted.
    // The names are compared exactly, including their case.
    ordenadas.sort();
    esperadas.sort();
    QVERIFY2(ordenadas == esperadas,
             qPrintable(
                 QStringLiteral("%1: [%2]").arg(testsupport::engineName(mundo.motor()), fisicas.join(u','))));
}

// A row with nothing but its keys is read into statements that already hold amounts. The reader
// has to replace the members it covers with zeros, leave the others alone and write nothing back
// into the row.
void TestFilaContable::filaNulaSeLeeComoCeros()
{
    Mundo mundo;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(preparar(mundo, std::move(t)));
    QSqlDatabase db = mundo.db();
    // Every column not named here is left at Null. The key, 1 shifted by 40 bits, is beyond 32
    // bits and needs a 64-bit column.
    QVERIFY(ejecutar(db,
                     QStringLiteral("INSERT INTO contablebpgc (idcontablebpgc, idano, ano) VALUES (?, ?, ?)"),
                     { qint64(1) << 40, kModelo, 2009 }));

    // Statements whose read members hold something, so that a 0 is seen.
    C_Balance_Situacion b;
    // 7.5 has to be overwritten and 1.25 below has to survive, so a member placed in the wrong
    // list is found out.
    for (const MiembroBalance &m : balanceLeido())
        m.ref(b) = 7.5;
    for (const MiembroBalance &m : balanceSinColumna())
        m.ref(b) = 1.25;
    C_PYG p(mundo.mensajes());
    for (const auto *lista : { &pygLeidoYEscrito(), &pygSoloLeido() }) {
        for (const MiembroPYG &m : *lista)
            m.ref(p) = 7.5;
    }

    Recordset rs;
    QVERIFY2(abrirFila(rs, db, 2009), qPrintable(rs.lastErrorText()));
    // The account takes the year and the connection as well, since reading it also loads the
    // blocks' definitions for the model.
    b.Cargar_Datos(rs, kModelo, mundo.mensajes());
    p.Cargar_Datos(rs, kModelo, 2009, mundo.conexion(), mundo.mensajes());
    QVERIFY2(mundo.mensajes().count() == 0, qPrintable(mundo.mensajes().texts().join(u'|')));

    // An exact comparison with 0: a Null must not leave the former 7.5 nor any remainder of it.
    for (const MiembroBalance &m : balanceLeido())
        QVERIFY2(m.ref(b) == 0.0,
                 qPrintable(QStringLiteral("%1 = %2").arg(QLatin1String(m.ruta)).arg(m.ref(b))));
    for (const MiembroBalance &m : balanceSinColumna())
        QVERIFY2(m.ref(b) == 1.25, qPrintable(QStringLiteral("%1 changed").arg(QLatin1String(m.ruta))));
    for (const auto *lista : { &pygLeidoYEscrito(), &pygSoloLeido() }) {
        for (const MiembroPYG &m : *lista)
            QVERIFY2(m.ref(p) == 0.0,
                     qPrintable(QStringLiteral("%1 = %2").arg(QLatin1String(m.ruta)).arg(m.ref(p))));
    }

    // The recordset's row and the database keep their Nulls.
    QCOMPARE(rs.editMode(), Recordset::EditMode::None);
    QVERIFY(common::isNullValue(rs.value(u"NABVI")));
    // Fetches the row again before the database itself is read through a separate query.
    QVERIFY(rs.requery());
    const QVariantMap fila = leerFila(db, 2009);
    // Without this an empty map, the answer to a failed read, would pass the loop below unnoticed.
    QCOMPARE(fila.size(), statements::columnasContableBPGC().size());
    for (auto it = fila.cbegin(); it != fila.cend(); ++it) {
        // These three were given values by the insert, so they cannot be Null.
        if (it.key() == QLatin1String("idcontablebpgc") || it.key() == QLatin1String("idano")
            || it.key() == QLatin1String("ano"))
            continue;
        QVERIFY2(common::isNullValue(it.value()),
                 qPrintable(QStringLiteral("%1 is no longer Null").arg(it.key())));
    }

    // The three blocks loaded their definitions for the model: 25 + 2 + 6 rows.
    QCOMPARE(contarDefiniciones(db), qint64(33));
}

// Writes a whole year as a run does, reads it back and checks it in three ways: member by member
// against a second set of statements, value by value against a sink that records what the writers
// send, and column by column for the totals that no reader takes back.
void TestFilaContable::anoCompletoIdaYVuelta()
{
    Mundo mundo;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(preparar(mundo, std::move(t)));
    QSqlDatabase db = mundo.db();

    // A balanced projected year: cash balances the sheet before it is written.
    C_Balance_Situacion b;
    // The amount depends on the position, so each of the 44 members gets its own. Some of them are
    // replaced below.
    for (int i = 0; i < balanceLeido().size(); ++i)
        balanceLeido().at(i).ref(b) = importe(i);
    auto &fp = b.Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios;
    auto &acreedores = b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales;
    fp.Resultados_de_ejercicios_anteriores.Remanente = 40;
    // Cleared so that the creditors' column holds the tax amounts alone: 21.5 + 55 = 76.5. Reading
    // puts that sum into this same member.
    acreedores.Acreedores_variosN = 0;
    acreedores.Acreedores_por_IVA = 21.5;
    acreedores.Acreedores_por_impuesto_de_sociedades = 55;
    // The returned total is not needed; the call is made because it squares the cash. Writing
    // squares too, but then finds nothing to correct.
    b.Total_Activo();
    // Taken before writing, to be compared afterwards: a balanced sheet must not have its cash
    // changed by being saved.
    const double tesoreria = b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria;

    C_PYG p(mundo.mensajes());
    const QList<MiembroPYG> &pygRW = pygLeidoYEscrito();
    // The sign is turned, so most lines are negative as expenses are, and every third one is
    // positive.
    for (int i = 0; i < pygRW.size(); ++i)
        pygRW.at(i).ref(p) = -importe(i);
    // Replaces the amount that the loop gave to the first member.
    p.Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = 25000.75;
    // 3 and not 0, so that reading back 0 shows that the writers left these columns out.
    for (const MiembroPYG &m : pygSoloLeido())
        m.ref(p) = 3; // not written: back as 0
    const C_Cashflow_indirecto c = flujoCompleto();
    // Has four decimals, which have to come back from the column unchanged.
    const common::Currency rentabilidad = common::Currency::fromDouble(12.3456);

    // Written in the order of the saving of a run.
    Recordset rs;
    // No row has the key -1. The query serves to open an empty recordset with all the columns of
    // the table, to which a row can be added.
    QVERIFY(
        rs.open(db, QStringLiteral("SELECT * FROM contablebpgc WHERE idcontablebpgc = ?"), { qint64(-1) }));
    QVERIFY2(rs.addNew(), qPrintable(rs.lastErrorText()));
    rs.setValue(u"idcontablebpgc", qint64(1) << 41);
    rs.setValue(u"idempresa", kEmpresa);
    // Stored as -1, the number Visual Basic uses for true, and checked as such further down.
    rs.setValue(u"proyeccion", true);
    rs.setValue(u"Ano", 2011);
    rs.setValue(u"Idano", kModelo);
    rs.setValue(u"idexperimento", 3);
    rs.setValue(u"MasProbable", false);
    // The four writers fill the same pending row, and nothing reaches the table before the update.
    // The balance is not const for its writer, because saving may correct its cash.
    statements::GuardarColumnasPYG(p, rs);
    b.Guardar_Datos(rs, kModelo, mundo.mensajes());
    c.Guardar_Datos(rs, kModelo, mundo.mensajes());
    statements::GuardarColumnasPYGFinales(p, rs, rentabilidad);
    QVERIFY2(rs.update(), qPrintable(rs.lastErrorText()));
    // The balance and cash-flow writers report their errors as messages, so a silent recorder is
    // part of the success.
    QVERIFY2(mundo.mensajes().count() == 0, qPrintable(mundo.mensajes().texts().join(u'|')));
    QCOMPARE(b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria, tesoreria);

    // Read back into new statements.
    C_Balance_Situacion b2;
    C_PYG p2(mundo.mensajes());
    Recordset lectura;
    // A new recordset on the stored row, so that the values come from the database and not from
    // the row just edited.
    QVERIFY2(abrirFila(lectura, db, 2011), qPrintable(lectura.lastErrorText()));
    b2.Cargar_Datos(lectura, kModelo, mundo.mensajes());
    p2.Cargar_Datos(lectura, kModelo, 2011, mundo.conexion(), mundo.mensajes());
    QVERIFY2(mundo.mensajes().count() == 0, qPrintable(mundo.mensajes().texts().join(u'|')));

    // A row sink gets each value at its position in the writer's list: the
    // value the recordset stored under the list's column name.
    struct Grabadora final : statements::DestinoFila
    {
        // Keeps the list, the position in it and the value of each call, in the order of the
        // calls.
        QList<std::tuple<statements::ListaFila, int, double>> valores;
        void poner(statements::ListaFila lista, int posicion, double valor) override
        {
            valores.append({ lista, posicion, valor });
        }
    } grabadora;
    // The same four calls with the same statements as for the recordset, so both targets must have
    // been given the same values.
    statements::GuardarColumnasPYG(p, grabadora);
    b.Guardar_Datos(grabadora, kModelo, mundo.mensajes());
    c.Guardar_Datos(grabadora, kModelo, mundo.mensajes());
    statements::GuardarColumnasPYGFinales(p, grabadora, rentabilidad);
    // The lengths of the four lists are added up. A writer that skips a column changes the number
    // of recorded values.
    qsizetype columnas = 0;
    for (const auto lista : { statements::ListaFila::PYG, statements::ListaFila::Balance,
                              statements::ListaFila::Cashflow, statements::ListaFila::PYGFinales })
        columnas += statements::columnasLista(lista).size();
    QCOMPARE(grabadora.valores.size(), columnas);
    Recordset escrita;
    QVERIFY2(abrirFila(escrita, db, 2011), qPrintable(escrita.lastErrorText()));
    for (const auto &[lista, posicion, valor] : grabadora.valores) {
        // The position counts from 0 and is the index into the list's column names. If a list and
        // its writer got out of step, the value would be compared with the wrong column.
        const QString columna = statements::columnasLista(lista).at(posicion);
        // Compared exactly: the column has to hold every bit of the double that the writer sent.
        QVERIFY2(escrita.value(columna).toDouble() == valor,
                 qPrintable(QStringLiteral("%1: %2, sink %3")
                                .arg(columna, escrita.value(columna).toString())
                                .arg(valor)));
    }

    const QString motor = testsupport::engineName(mundo.motor());
    for (const MiembroBalance &m : balanceLeido()) {
        double esperado = m.ref(b);
        const QString ruta = QLatin1String(m.ruta);
        // The remainder has no column of its own. Its 40 is written together with the negative
        // results and comes back inside this member.
        if (ruta.endsWith(QLatin1String("Resultados_negativos_de_ejercicios_anteriores")))
            esperado += 40; // npa1V carries the whole prior-year block
        // Takes the place of the 0 this member was given: 21.5 of VAT and 55 of corporate tax were
        // written in its column.
        if (ruta.endsWith(QLatin1String("Acreedores_variosN")))
            esperado = 76.5; // npcv2 carries the tax creditors
        QVERIFY2(m.ref(b2) == esperado,
                 qPrintable(
                     QStringLiteral("%1 %2: %3, written %4").arg(motor, ruta).arg(m.ref(b2)).arg(esperado)));
    }
    // New statements start at 0 and the reader does not touch these members, so the 40, 21.5 and
    // 55 set above are not found here.
    for (const MiembroBalance &m : balanceSinColumna())
        QVERIFY2(m.ref(b2) == 0.0,
                 qPrintable(QStringLiteral("%1 = %2").arg(QLatin1String(m.ruta)).arg(m.ref(b2))));
    // The parents of the two remapped columns keep their totals.
    QCOMPARE(b2.Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Resultados_de_ejercicios_anteriores
                 .total(),
             fp.Resultados_de_ejercicios_anteriores.total());
    QCOMPARE(b2.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales.total(), acreedores.total());
    // With both remapped blocks at their old totals, the whole side of the sheet has to agree as
    // well.
    QCOMPARE(b2.Total_Patrimonio_neto_y_Pasivo(), b.Total_Patrimonio_neto_y_Pasivo());

    for (const MiembroPYG &m : pygRW)
        QVERIFY2(m.ref(p2) == m.ref(p),
                 qPrintable(QStringLiteral("%1 %2: %3, written %4")
                                .arg(motor, QLatin1String(m.ruta))
                                .arg(m.ref(p2))
                                .arg(m.ref(p))));
    for (const MiembroPYG &m : pygSoloLeido())
        QVERIFY2(m.ref(p2) == 0.0,
                 qPrintable(QStringLiteral("%1 = %2").arg(QLatin1String(m.ruta)).arg(m.ref(p2))));

    // The written-only columns, as the row holds them.
    const QVariantMap fila = leerFila(db, 2011);
    // A Null would turn into 0 here. The columns that have to stay Null are therefore checked on
    // the raw value at the end.
    const auto columna = [&fila](const char *nombre) {
        return fila.value(QLatin1String(nombre)).toDouble();
    };
    const auto &oc = p.Operaciones_continuadas;
    // Flags and identifiers are given as numbers, as the row holds them. Totals of the balance and
    // the account are taken from the statements that were written, while the cash flow is given as
    // worked figures: 50 - 4 - 6 + 30 + 1.5 = 71.5 for efta2, 100 - 52 = 48 for eftc10 and 321.5 +
    // 62.25 = 383.75 for the closing cash. The adjustments without a column are visible only in
    // their total.
    const QList<QPair<const char *, double>> escritas {
        { "proyeccion", -1 },
        { "masprobable", 0 },
        { "idexperimento", 3 },
        { "idempresa", kEmpresa },
        { "pyg4", oc.Aprovisionamientos.total() },
        { "pyg7", oc.Otros_gastos_explotacion.total() },
        { "pyg8", oc.Amortizacion_del_inmobilizado.total() },
        { "pyg13", p.Ingresos_Financieros.total() },
        { "pyg14", p.Gastos_financieros.total() },
        { "pyga1", p.Resultado_de_Explotacion() },
        { "pygb", p.Resultado_financiero() },
        { "bai", p.Resultado_antes_de_impuestos() },
        { "pyg19", p.Impuestos_sobre_beneficios },
        { "pyg20", p.Resultado_antes_de_impuestos() + p.Impuestos_sobre_beneficios },
        { "rentabilidadfinanciera", 12.3456 },
        { "gastosexplotacion",
          std::abs(oc.Gastos_de_Personal) + std::abs(oc.Amortizacion_del_inmobilizado.total())
              + std::abs(oc.Otros_gastos_explotacion.total()) + std::abs(oc.Aprovisionamientos.total()) },
        { "nabii", b.activo.Activo_Corriente.Deudores.total() },
        { "nta", b.Total_Patrimonio_neto_y_Pasivo() },
        { "ntp", b.Total_Patrimonio_neto_y_Pasivo() },
        { "npa", b.Patrimonio_neto_y_Pasivo.Patrimonio_neto.total() },
        { "npa1", fp.total() },
        { "npa1i", fp.Capital.total() },
        { "npb", b.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.total() },
        { "npbii", b.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_a_largo.total() },
        { "npc", b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.total() },
        { "npcii", b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto.total() },
        { "npciv", acreedores.total() },
        // Cash flow: detail columns, then the flows and the cash.
        { "efta1", 220 },
        { "efta2a", 50 },
        { "efta2d", -4 },
        { "efta2g", -6 },
        { "efta2h", 30 },
        { "efta3a", -30 },
        { "efta3b", -12.25 },
        { "efta3c", -1 },
        { "efta3d", 18 },
        { "efta3e", 2 },
        { "efta3f", 3 },
        { "efta4a", -30 },
        { "efta4c", 6 },
        { "efta4d", -55 },
        { "eftb7a", 15 },
        { "eftb7e", 25 },
        { "eftc10b2", -40 },
        { "eftc10b3", -5 },
        { "eftc10b4", -7 },
        { "eft_inicial", 321.5 },
        { "efta2", 71.5 },
        { "efta3", -20.25 },
        { "efta4", -79 },
        { "efta5", 192.25 },
        { "eftb7", 40 },
        { "eftb8", -160 },
        { "eftc10", 48 },
        { "eftc10b", -52 },
        { "eftc12", 30 },
        { "efte", 62.25 },
        { "eft_final", 383.75 },
        { "eftc11a2", 10 },
        { "eftc9", -8 },
    };
    // Seventeen significant digits tell any two doubles apart, so a message about a failed exact
    // comparison shows the difference.
    for (const auto &[nombre, esperado] : escritas)
        QVERIFY2(columna(nombre) == esperado,
                 qPrintable(QStringLiteral("%1 %2: %3, expected %4")
                                .arg(motor, QLatin1String(nombre))
                                .arg(columna(nombre), 0, 'g', 17)
                                .arg(esperado, 0, 'g', 17)));
    // 321.5 + 62.25 = 383.75: the row has to agree with itself, not just with the statements.
    QCOMPARE(columna("eft_final"), columna("eft_inicial") + columna("efte"));
    // 192.25 - 160 + 30 = 62.25. No exchange-rate effect was set, so the three flows make up the
    // whole change.
    QCOMPARE(columna("efte"), columna("efta5") + columna("eftb8") + columna("eftc12"));
    // Never written by a projection: the table's default (Null).
    for (const char *nombre : { "pyg10", "pyg11", "pyg12", "pyg15", "pyg16", "pyg17" })
        QVERIFY2(common::isNullValue(fila.value(QLatin1String(nombre))), nombre);
}

// Saves a sheet that does not balance, without asking for its total first, so that the correction
// has to come from the saving itself.
void TestFilaContable::guardarCuadraUnaVez()
{
    Mundo mundo;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(preparar(mundo, std::move(t)));
    QSqlDatabase db = mundo.db();

    // Equity and liabilities 1000.00 against assets 990.00.
    C_Balance_Situacion b;
    // Assets are 950 + 40 = 990, so the missing 10 has to raise the cash from 40 to 50.
    b.Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.Capitar_escriturado = 1000;
    b.activo.Activo_Corriente.Existencias = 950;
    b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria = 40;

    Recordset rs;
    QVERIFY(
        rs.open(db, QStringLiteral("SELECT * FROM contablebpgc WHERE idcontablebpgc = ?"), { qint64(-1) }));
    QVERIFY(rs.addNew());
    // Beyond the key, only the model and the year are set, because the row is looked up by them
    // afterwards.
    rs.setValue(u"idcontablebpgc", 77);
    rs.setValue(u"Idano", kModelo);
    rs.setValue(u"Ano", 2012);
    b.Guardar_Datos(rs, kModelo, mundo.mensajes());
    QVERIFY2(rs.update(), qPrintable(rs.lastErrorText()));
    // Saving changes the sheet in memory too: the caller finds 50 here and not the 40 it had set.
    QCOMPARE(b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria, 50.0);

    // The cash column holds the squared cash, so the row agrees with its totals.
    const QVariantMap fila = leerFila(db, 2012);
    // The cash has to be squared before its column is written. Otherwise the row would hold 40 of
    // cash beside a total of 1000, and its details would add up to 990.
    QCOMPARE(fila.value(QStringLiteral("nabvi")).toDouble(), 50.0);
    QCOMPARE(fila.value(QStringLiteral("nta")).toDouble(), 1000.0);
    QCOMPARE(fila.value(QStringLiteral("ntp")).toDouble(), 1000.0);
    QCOMPARE(mundo.mensajes().count(), 0);
}

// The first column picks the writer. The last two name the column that must already be filled when
// the error comes and the one whose value could not be worked out.
void TestFilaContable::escritorDesbordaComoLaCuenta_data()
{
    QTest::addColumn<bool>("finales");
    QTest::addColumn<double>("cifraNegocios");
    QTest::addColumn<double>("impuesto");
    QTest::addColumn<double>("personal");
    QTest::addColumn<double>("tributos");
    QTest::addColumn<QString>("previa");
    QTest::addColumn<QString>("columna");

    constexpr double kMax = std::numeric_limits<double>::max();
    // The turnover alone brings the result before tax to the largest double, which is still in
    // range, so the columns before are written. Adding a positive tax of the same size is what
    // overflows.
    QTest::newRow("pyg20: result before tax plus a tax income beyond the range")
        << false << kMax << kMax << 0.0 << 0.0 << QStringLiteral("PYG19") << QStringLiteral("pyg20");
    // The sum is made of absolute values, so two negative expenses do not cancel out but add up
    // beyond the range.
    QTest::newRow("gastosexplotacion: personnel and other expenses beyond the range")
        << true << 0.0 << 0.0 << -kMax << -kMax << QStringLiteral("rentabilidadfinanciera")
        << QStringLiteral("gastosexplotacion");
}

// The writers used here do not turn the error into a message but let it out to the caller. The
// checks show how far the row had been filled by then.
void TestFilaContable::escritorDesbordaComoLaCuenta()
{
    QFETCH(bool, finales);
    QFETCH(double, cifraNegocios);
    QFETCH(double, impuesto);
    QFETCH(double, personal);
    QFETCH(double, tributos);
    QFETCH(QString, previa);
    QFETCH(QString, columna);

    Mundo mundo;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(preparar(mundo, std::move(t)));
    Recordset rs;
    QVERIFY(rs.open(mundo.db(), QStringLiteral("SELECT * FROM contablebpgc WHERE idcontablebpgc = ?"),
                    { qint64(-1) }));
    // No key, model or year is set, as this row is meant to be dropped and not stored.
    QVERIFY(rs.addNew());

    C_PYG p(mundo.mensajes());
    p.Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = cifraNegocios;
    p.Impuestos_sobre_beneficios = impuesto;
    p.Operaciones_continuadas.Gastos_de_Personal = personal;
    p.Operaciones_continuadas.Otros_gastos_explotacion.Tributos = tributos;
    // A Double sum out of range is VB's overflow, which reaches the saving's trap.
    const int error = vbErrorOf([&] {
        // The profitability passed is an ordinary amount and is written before the sum that fails.
        if (finales)
            statements::GuardarColumnasPYGFinales(p, rs, common::Currency::fromDouble(1.5));
        else
            statements::GuardarColumnasPYG(p, rs);
    });
    const QString entrada = QStringLiteral("turnover %1, tax %2, personnel %3, taxes %4")
                                .arg(cifraNegocios)
                                .arg(impuesto)
                                .arg(personal)
                                .arg(tributos);
    QVERIFY2(error == int(common::VbError::Overflow),
             qPrintable(entrada + QStringLiteral(": error %1").arg(error)));
    // The column before the failing one is filled, so the writer had come that far and did not
    // fail at an earlier sum.
    QVERIFY2(!common::isNullValue(rs.value(previa)), qPrintable(entrada + u' ' + previa));
    // The failing column must still be Null and not hold an infinity.
    QVERIFY2(common::isNullValue(rs.value(columna)),
             qPrintable(entrada + QStringLiteral(": %1 = %2").arg(columna, rs.value(columna).toString())));
    // Drops the half-filled row; nothing has been sent to the table.
    QVERIFY(rs.cancelUpdate());
}

// The message is the beginning of the expected report; an empty one means that nothing may be
// reported. The balance and the account differ here: read at the end of a recordset, the first
// does nothing and the second reports an error.
void TestFilaContable::sinFilaActual_data()
{
    QTest::addColumn<QString>("operacion");
    QTest::addColumn<QString>("mensaje");

    QTest::newRow("balance read at EOF: nothing, silently") << QStringLiteral("balance leer") << QString();
    QTest::newRow("account read at EOF: its error")
        << QStringLiteral("pyg leer") << QStringLiteral("Error en CargarDatos PYG: ");
    QTest::newRow("balance written without a row")
        << QStringLiteral("balance guardar") << QStringLiteral("Error en Guardar_Datos: ");
    QTest::newRow("cash flow written without a row")
        << QStringLiteral("flujo guardar") << QStringLiteral("Error en CFI Guardar_Datos: ");
}

void TestFilaContable::sinFilaActual()
{
    QFETCH(QString, operacion);
    QFETCH(QString, mensaje);

    Mundo mundo;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(preparar(mundo, std::move(t)));
    Recordset rs;
    // No row has been stored for 1999, so the recordset opens without error and stands at its end
    // at once.
    QVERIFY(abrirFila(rs, mundo.db(), 1999));
    QVERIFY(rs.eof());

    // The reports go to the service passed in, not to the installed one.
    common::MessageRecorder pasado;
    // Both statements are made for every row of the table, though an operation uses at most one of
    // them. The other simply has to keep its amount.
    C_Balance_Situacion b;
    b.activo.Activo_Corriente.Existencias = 5;
    C_PYG p(pasado);
    p.Gastos_financieros.i662_Intereses_deudas = -5;
    if (operacion == QLatin1String("balance leer"))
        b.Cargar_Datos(rs, kModelo, pasado);
    else if (operacion == QLatin1String("pyg leer"))
        p.Cargar_Datos(rs, kModelo, 1999, mundo.conexion(), pasado);
    else if (operacion == QLatin1String("balance guardar"))
        b.Guardar_Datos(rs, kModelo, pasado);
    else
        flujoCompleto().Guardar_Datos(rs, kModelo, pasado);

    // A missing row is not a row of Nulls: the members keep their amounts and are not set to 0.
    QCOMPARE(b.activo.Activo_Corriente.Existencias, 5.0);
    QCOMPARE(p.Gastos_financieros.i662_Intereses_deudas, -5.0);
    // Writing without a row must not add one.
    QCOMPARE(rs.recordCount(), 0);
    QVERIFY2(mundo.mensajes().count() == 0, qPrintable(mundo.mensajes().texts().join(u'|')));
    if (mensaje.isEmpty()) {
        QVERIFY2(pasado.count() == 0, qPrintable(pasado.texts().join(u'|')));
        // The silent case ends here; the checks below need a message to look at.
        return;
    }
    QCOMPARE(pasado.count(), 1);
    // Only the beginning is compared, because the description of the error follows it.
    QVERIFY2(pasado.last().text.startsWith(mensaje), qPrintable(pasado.last().text));
    QCOMPARE(pasado.last().icon, common::MessageIcon::Critical);
    QCOMPARE(pasado.last().title, QCoreApplication::applicationName());
}

// The last two columns are the turnover and the stock variation expected afterwards. They start at
// 3 and 5, so these figures in a row mean that the loader left the member alone.
void TestFilaContable::cargaAntiguaDelPlan_data()
{
    QTest::addColumn<qint32>("modelo");
    QTest::addColumn<qint32>("anoPlan");
    QTest::addColumn<QVariant>("ventasMensuales");
    QTest::addColumn<double>("cifraNegocios");
    QTest::addColumn<double>("variacionExistencias");

    // The monthly 1000 makes 12000 a year. The 720 agrees with a safety stock of 10 percent of
    // that, 1200, valued at cost after a margin of 40 percent: 1200 x 0.60.
    QTest::newRow("plan year 1: turnover and the safety stock at cost")
        << kModelo << 1 << QVariant(1000.0) << 12000.0 << 720.0;
    // In the second year the stock variation keeps its 5, while the turnover is loaded as in the
    // first.
    QTest::newRow("plan year 2: the turnover only") << kModelo << 2 << QVariant(1000.0) << 12000.0 << 5.0;
    // The table holds a row for kModelo alone, so the next number finds none.
    QTest::newRow("no plan row for the model: nothing, silently")
        << kModelo + 1 << 1 << QVariant(1000.0) << 3.0 << 5.0;
    // An invalid QVariant stands for Null in this table; the test turns it into a typed Null when
    // it inserts the row.
    QTest::newRow("Null monthly sales: nothing, silently") << kModelo << 1 << QVariant() << 3.0 << 5.0;
}

void TestFilaContable::cargaAntiguaDelPlan()
{
    QFETCH(qint32, modelo);
    QFETCH(qint32, anoPlan);
    QFETCH(QVariant, ventasMensuales);
    QFETCH(double, cifraNegocios);
    QFETCH(double, variacionExistencias);

    Mundo mundo;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(preparar(mundo, std::move(t)));
    QSqlDatabase db = mundo.db();
    // The dialect supplies the type name and the table options, so that the same statement works
    // on whichever engine the test runs.
    const data::SqlDialect &d = data::SqlDialect::forDatabase(db);
    // Only the plan columns this loader reads.
    QVERIFY(ejecutar(db,
                     QStringLiteral("CREATE TABLE mobe_datos (idmobe_datos BIGINT PRIMARY KEY, idano BIGINT,"
                                    " ventas_mensuales %1, stock_seguridad %1, margen_contribucion %1)")
                             .arg(d.doubleType())
                         + d.tableOptions()));
    // The values follow the order of the columns in the statement above: key, model, monthly
    // sales, safety stock of 10 and margin of 40. The Null is given the type double so that it is
    // bound as a number.
    QVERIFY(ejecutar(db, QStringLiteral("INSERT INTO mobe_datos VALUES (?, ?, ?, ?, ?)"),
                     { 1, kModelo,
                       ventasMensuales.isValid() ? ventasMensuales : QVariant(QMetaType::fromType<double>()),
                       10.0, 40.0 }));

    C_PYG p(mundo.mensajes());
    // Neither amount is 0, so a loader that cleared the members without finding data would be
    // noticed.
    p.Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = 3;
    p.Operaciones_continuadas.Variacion_de_existencias_de_productos = 5;
    // No recordset is passed: this loader gets its figures from the plan table through the
    // connection.
    p.Cargar_Datos_old(nullptr, modelo, anoPlan, mundo.conexion());
    QCOMPARE(p.Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios, cifraNegocios);
    QCOMPARE(p.Operaciones_continuadas.Variacion_de_existencias_de_productos, variacionExistencias);
    // The two rows without usable data must be silent as well, not only leave the amounts as they
    // were.
    QVERIFY2(mundo.mensajes().count() == 0, qPrintable(mundo.mensajes().texts().join(u'|')));
}

// The moc file follows because the test class is declared in this source file.
VENNICK_TEST_MAIN(TestFilaContable)
#include "tst_filacontable.moc"
