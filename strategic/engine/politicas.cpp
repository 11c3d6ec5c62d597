/*
 * Loads a model's strategic policies, plan targets and investment data from the company database
 * into memory, and derives a few investment and credit figures from them. A load starts with a
 * fresh loan object, reads the yearly policy row or creates one filled with zeros, then reads the
 * plan row, and fetches loan terms only if the plan asks for external financing. The plan
 * therefore has to be read before the loan. Errors during a load are reported through the message
 * service under one prefix, while the investment calculations answer 0 when something throws.
 */
#include "strategic/engine/politicas.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "common/xel.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "loans/cprestamos.h"
#include "strategic/engine/filanueva_p.h"

#include <array>

namespace strategic {

namespace {

using common::Currency;

// The balance codes of a yearly policy, as the policy table names its
// columns after the year digit (1 to 3).
constexpr std::array<QStringView, 13> codigosPolitica { u"npa3",   u"npbi",  u"npbii1", u"npbii2", u"npbii3",
                                                        u"npbiii", u"npbiv", u"npbv",   u"npbvi",  u"npbvii",
                                                        u"nabiii", u"nabiv", u"nabii2" };

// Year 2 with code npbi gives "2npbi". A name that begins with a digit has to be quoted wherever
// it enters SQL text, which insertarFilaNueva does.
QString columnaPolitica(int k, QStringView codigo)
{
    return QString::number(k) + codigo;
}

// A value read without a default: Null is an "invalid use of Null".
double numero(const data::Recordset &rs, QStringView columna)
{
    return common::CDbl(rs.value(columna));
}

bool booleano(const data::Recordset &rs, QStringView columna)
{
    // Any nonzero number counts as true, so -1 and 1 both do. Null is an error here, not false.
    return numero(rs, columna) != 0.0;
}

// A percent column held as a fraction.
Currency fraccion(const data::Recordset &rs, QStringView columna)
{
    // A stored 21 becomes 0.21.
    return Currency(common::vbDivide(numero(rs, columna), 100.0));
}

// A value whose missing value is 0 (a column that does not exist is still
// an error).
Currency importeOCero(const data::Recordset &rs, QStringView columna)
{
    return Currency(common::CDbl(common::Xel::SiesNulo_Poner_valor(rs.value(columna), 0)));
}

// A target: its amount and whether the plan sets it (Null is left empty).
void objetivo(const data::Recordset &rs, const QString &columna, Currency &valor, bool &fijado)
{
    const QVariant v = rs.value(columna);
    // The flag is what tells a target of 0 apart from no target, since both leave an amount of 0.
    fijado = !common::isMissingValue(v);
    valor = fijado ? Currency(common::CDbl(v)) : Currency();
}

// The first row of a model's rows in `tabla`, the one with the smallest key.
QString consultaModelo(const QSqlDatabase &db, QStringView tabla, QStringView clave)
{
    const data::SqlDialect &d = data::SqlDialect::forDatabase(db);
    // The ordering makes the choice repeatable when several rows share one idano. The placeholder
    // is bound by abrirModelo.
    return QStringLiteral("SELECT * FROM %1 WHERE idano = ? ORDER BY %2")
               .arg(d.quoteIdentifier(tabla), d.quoteIdentifier(clave))
        + d.limitClause(1);
}

// Opens the model's first row, or throws the database's error.
void abrirModelo(data::Recordset &rs, const QSqlDatabase &db, QStringView tabla, QStringView clave,
                 qint64 idano)
{
    if (!rs.open(db, consultaModelo(db, tabla, clave), { idano }))
        throw common::VbError(-2147467259, rs.lastErrorText());
}

} // namespace

// --- investment extras -----------------------------------------------------------

c_datosExtra::c_datosExtra() = default;
c_datosExtra::~c_datosExtra() = default;

Currency c_datosExtra::Base_imponible_inversion() const
{
    try {
        // Takes the tax out of a gross amount: 121 at a rate of 21 is 121 / 1.21 = 100. The rate
        // is expected as a percentage, unlike the plan's other tax rates, which are held as
        // fractions.
        return Currency(common::vbDivide(ImporteInversion.toDouble(),
                                         common::vbAdd(common::vbDivide(TipoIVAInversion, 100.0), 1.0)));
    } catch (...) {
        return {};
    }
}

Currency c_datosExtra::Cuota_Amortizacion() const
{
    try {
        // Spreads the net amount evenly, so 100 over 4 years gives 25 a year.
        return Currency(common::vbDivide(Base_imponible_inversion().toDouble(), AnosInversion));
    } catch (...) {
        return {};
    }
}

// Obtains one year's interest as the difference between two running totals of the loan, the
// interest paid up to the end of that year and up to the end of the year before. A plan without
// external financing, or a year outside 1 to 3, gives 0.
Currency c_datosExtra::InteresAnuales(qint16 año) const
{
    try {
        if (!FinanciacionExterna || !Prestamo || año < 1 || año > 3)
            return {};
        // A year is the loan's own number of instalments a year.
        const qint32 f = Prestamo->Fraccionamiento;
        // Without at least one instalment a year, the instalment counts below would not mark out
        // years.
        if (f < 1)
            return {};
        const auto pagados = [this](qint32 cuotas) {
            qint16 n = common::CInt(double(cuotas));
            return Prestamo->interesespagadoshastalafecha(n, Currency(), Currency(), Currency(), qint16(0));
        };
        if (año == 1)
            return pagados(f);
        // With 12 instalments a year, year 3 is the total after 36 instalments less the total
        // after 24. Year 1 is handled above, so the loan is never asked for the total after 0
        // instalments.
        return pagados(año * f) - pagados((año - 1) * f);
    } catch (...) {
        return {};
    }
}

// --- policies ---------------------------------------------------------------------

C_politicasEstrategicas::C_politicasEstrategicas(data::OConexionBasedatos &empresa,
                                                 common::MessageService &mensajes, QString carpetaInstalacion)
    : m_empresa(empresa)
    , m_mensajes(mensajes)
    , m_carpetaInstalacion(std::move(carpetaInstalacion))
{
    // Five entries are made although the policy row covers only three years: leerFilaPolitica
    // fills positions 3 to 5 and leaves 1 and 2 alone. It finds them by position, so they have to
    // be added in this order.
    for (int i = 1; i <= 5; ++i) {
        Politicas_Pasivo.Add(std::make_shared<C_NADPNCB>(), QStringLiteral("Año %1").arg(i));
        Politicas_Activo_corriente.Add(std::make_shared<C_ANC>(), QStringLiteral("Año %1").arg(i));
    }
    for (int i = 1; i <= 3; ++i)
        Indicadores_Estrategicos.Add(std::make_shared<C_Indicador_Estrategico>(), QString::number(i));
    // Gives the investment data a loan object from the start, before any load has run.
    Datos_Extra.Prestamo = nuevoPrestamo();
}

C_politicasEstrategicas::~C_politicasEstrategicas() = default;

std::unique_ptr<loans::CPrestamos> C_politicasEstrategicas::nuevoPrestamo() const
{
    return std::make_unique<loans::CPrestamos>(
        loans::EntradasPrestamo { &m_empresa, 0, m_carpetaInstalacion, m_mensajes });
}

void C_politicasEstrategicas::CargarPoliticasEstrategicas(qint64 idano, qint32 ano_N)
{
    Q_UNUSED(ano_N);
    // The steps write straight into the members, so an error partway leaves in place whatever had
    // been loaded by then.
    common::trappedWithPrefix(m_mensajes, u"Error en CargarPoliticasEstrategicas: ", [&] {
        // No earlier load's loan reaches a run that this load does not finance.
        Datos_Extra.Prestamo = nuevoPrestamo();
        const QSqlDatabase db = m_empresa.ConexionPersistente();
        {
            // The inner block ends this recordset's life before the plan is opened.
            data::Recordset politica;
            abrirModelo(politica, db, u"karn_politicas_estrategicas", u"idkarn_politicas_estrategicas",
                        idano);
            if (m_empresa.EsTablaVacia(politica))
                crearFilaPolitica(db, idano);
            else
                leerFilaPolitica(politica);
        }
        data::Recordset plan;
        abrirModelo(plan, db, u"mobe_datos", u"idmobe_datos", idano);
        leerFilaPlan(plan);
        plan.close();
        // The flag was set by leerFilaPlan just above, which is why this test cannot move earlier.
        if (Datos_Extra.FinanciacionExterna)
            cargarPrestamo(db, idano);
    });
}

// Stores a first policy row for a model that has none: 3 years by 13 codes gives 39 columns at 0,
// besides idano and modificado. The zeros matter because leerFilaPolitica reads these columns
// without a default and would stop at a Null. The key column is added by insertarFilaNueva, which
// commits the row in its own transaction.
void C_politicasEstrategicas::crearFilaPolitica(const QSqlDatabase &db, qint64 idano)
{
    QList<QPair<QString, QVariant>> campos { { QStringLiteral("idano"), idano },
                                             { QStringLiteral("modificado"), QStringLiteral("@") } };
    for (int k = 1; k <= 3; ++k) {
        for (QStringView codigo : codigosPolitica)
            campos.append({ columnaPolitica(k, codigo), 0.0 });
    }
    detail::insertarFilaNueva(m_empresa, db, QStringLiteral("karn_politicas_estrategicas"),
                              QStringLiteral("idkarn_politicas_estrategicas"), campos);
}

void C_politicasEstrategicas::leerFilaPolitica(const data::Recordset &rs)
{
    for (int k = 1; k <= 3; ++k) {
        // Year digit k belongs to position k + 2, so the columns starting with 1 go to position 3
        // and those starting with 3 go to position 5. The references point at the stored items, so
        // assigning through them updates the collections. A code read here also has to be listed
        // in codigosPolitica, or newly created rows would not receive its zero.
        C_NADPNCB &p = *Politicas_Pasivo.Item(k + 2);
        p.A3_Subvenciones_donaciones_y_Legados = numero(rs, columnaPolitica(k, u"npa3"));
        p.I_Provisiones_a_Corto_plazo = numero(rs, columnaPolitica(k, u"npbi"));
        p.II_Deudas_a_Corto_plazo.Deudas_con_entidades_de_credito = numero(rs, columnaPolitica(k, u"npbii1"));
        p.II_Deudas_a_Corto_plazo.Acreedores_arrendamiento_financiero
            = numero(rs, columnaPolitica(k, u"npbii2"));
        p.II_Deudas_a_Corto_plazo.Otros_Pasivos_financieros = numero(rs, columnaPolitica(k, u"npbii3"));
        p.III_Deudas_con_empresas_del_grupo_a_Corto = numero(rs, columnaPolitica(k, u"npbiii"));
        p.IV_Pasivos_impuestos_diferidos = numero(rs, columnaPolitica(k, u"npbiv"));
        p.V_Periodificaciones_corto_plazo = numero(rs, columnaPolitica(k, u"npbv"));
        p.VI_Acreedores_comerciales_no_corrientes = numero(rs, columnaPolitica(k, u"npbvi"));
        p.VII_Deudas_con_caracteristicas_especiales_largo = numero(rs, columnaPolitica(k, u"npbvii"));
        C_ANC &a = *Politicas_Activo_corriente.Item(k + 2);
        a.III_Inversiones_grupo_corto_plazo = numero(rs, columnaPolitica(k, u"nabiii"));
        a.IV_Inversiones_Financieras_corto = numero(rs, columnaPolitica(k, u"nabiv"));
        a.II_2_Accionistas_por_desembolsos_Exigidos = numero(rs, columnaPolitica(k, u"nabii2"));
    }
}

void C_politicasEstrategicas::leerFilaPlan(const data::Recordset &rs)
{
    // The day counts are taken as stored, while the four rates after them are turned from
    // percentages into fractions.
    Dias_cobro_clientes = numero(rs, u"politica_cobros_pagos_clientes");
    Dias_pago_Proveedores = numero(rs, u"politica_cobros_pagos_proveedores");
    IVa_Repercutido = fraccion(rs, u"iva_repercutido");
    Iva_Soportado = fraccion(rs, u"iva_soportado");
    Stock_Seguridad = fraccion(rs, u"stock_seguridad");
    tasa_impositiva = fraccion(rs, u"tasa_impositiva");

    for (int k = 1; k <= 3; ++k) {
        C_Indicador_Estrategico &o = *Indicadores_Estrategicos.Item(k);
        // Here the year digit follows the name, as in "pyga1_2", whereas the policy columns put it
        // in front. The stated return type makes the result a QString at once; with Qt's string
        // builder, a deduced type could still refer to the temporary number text.
        const auto columna = [k](QStringView prefijo) -> QString {
            return prefijo + QString::number(k);
        };
        // Amounts go to Economicos or Financieros, and whether each one was set goes to the field
        // of the same name in Fijados, so each pair has to stay matched.
        C_ObjetivosFijados &f = o.Fijados;
        objetivo(rs, columna(u"pyga1_"), o.Economicos.Baii, f.Baii);
        objetivo(rs, columna(u"pyg20_"), o.Economicos.BeneficioNeto, f.BeneficioNeto);
        objetivo(rs, columna(u"pyg1_"), o.Economicos.IngresoNetoCifraNegocios, f.IngresoNetoCifraNegocios);
        objetivo(rs, columna(u"rentabilidadfinanciera_"), o.Economicos.RentabilidadFinanciera,
                 f.RentabilidadFinanciera);
        objetivo(rs, columna(u"gastosexplotacion_"), o.Economicos.GastosExplotacion, f.GastosExplotacion);
        objetivo(rs, columna(u"pygb_"), o.Economicos.ResultadoFinanciero, f.ResultadoFinanciero);
        objetivo(rs, columna(u"nabvi_"), o.Financieros.NivelMinimoTesoreria, f.NivelMinimoTesoreria);
        objetivo(rs, columna(u"npa_"), o.Financieros.NivelMinimoFondosPropios, f.NivelMinimoFondosPropios);
    }

    // These four may be missing and then count as 0. The columns read through numero, here and
    // above, stop the load when they are Null.
    CuentasCredito_limiteMaximo = importeOCero(rs, u"cuentascredito_limitemaximo");
    CuentasCredito_ImporteActual = importeOCero(rs, u"cuentascredito_importeactual");
    Probabilidad_Maxima_Default = importeOCero(rs, u"probabilidad_maxima_default");
    Probabilidad_Maxima_Quiebra = importeOCero(rs, u"probabilidad_maxima_quiebra");

    TestStress = booleano(rs, u"teststress");
    // Without a stress test the experiment column is not even read, so it may be Null, and the run
    // has a single experiment.
    NumeroExperimentos = TestStress ? common::CInt(numero(rs, u"experimentos")) : qint16(1);

    c_datosExtra &e = Datos_Extra;
    e.DescripcionInversion = common::CStr(rs.value(u"descripcioninversion"));
    e.DisminucionGastosExplotacion = numero(rs, u"disminuciongastosexplotacion");
    // Provisional at this point: cargarPrestamo clears it again if the model has no loan row.
    e.FinanciacionExterna = booleano(rs, u"financiacionexterna");
    e.ImporteInversion = Currency(numero(rs, u"importeinversion"));
    e.IncrementoIngresosNetos = numero(rs, u"incrementoingresosnetos");
    e.AnosInversion = numero(rs, u"anosinversion");
    // Kept as a percentage because Base_imponible_inversion does the division by 100 itself.
    e.TipoIVAInversion = numero(rs, u"tipoivainversion");
    e.TipoPlanEstrategico = common::CLng(numero(rs, u"tipoplanestrategico"));
}

void C_politicasEstrategicas::cargarPrestamo(const QSqlDatabase &db, qint64 idano)
{
    data::Recordset prestamos;
    abrirModelo(prestamos, db, u"mobe_prestamoshipotecarios", u"idprestamo", idano);
    // Financing marked without loan terms does not stop the load. The user is told, and the plan
    // carries on as one without external financing.
    if (m_empresa.EsTablaVacia(prestamos)) {
        common::MessageRequest aviso;
        aviso.icon = common::MessageIcon::Information;
        aviso.text
            = QStringLiteral("Atención: Se ha marcado la casilla de financiación externa (préstamo), pero "
                             "no se han definido las condiciones del préstamo.");
        m_mensajes.message(aviso);
        // Changes only the value in memory, not the plan row, so the notice returns at the next
        // load until a loan is defined or the mark is removed. With the flag off, InteresAnuales
        // gives 0.
        Datos_Extra.FinanciacionExterna = false;
        return;
    }
    // Fills the object created at the start of this load, so no terms from an earlier model remain
    // in it.
    Datos_Extra.Prestamo->CargarenPrestamo(prestamos, QString());
}

// A limit of 1000 with 300 drawn leaves 700. The result is not held at 0, so a drawn amount above
// the limit gives a negative remainder.
Currency C_politicasEstrategicas::CuentasCredito_Remanente() const
{
    return CuentasCredito_limiteMaximo - CuentasCredito_ImporteActual;
}

} // namespace strategic
