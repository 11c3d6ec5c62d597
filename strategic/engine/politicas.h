#pragma once

#include "common/currency.h"
#include "statements/balancesituacion.h"
#include "statements/keyedcollection.h"

#include <QString>

#include <array>
#include <memory>

namespace common {
class MessageService;
}

class QSqlDatabase;

namespace data {
class OConexionBasedatos;
class Recordset;
} // namespace data

namespace loans {
class CPrestamos;
}

namespace strategic {

// Current-asset policy of one year: by how much each line decreases.
class C_ANC
{
public:
    double III_Inversiones_grupo_corto_plazo = 0.0;
    double IV_Inversiones_Financieras_corto = 0.0;
    double II_2_Accionistas_por_desembolsos_Exigidos = 0.0;
};

// Liability policy of one year: the part of each non-current liability that
// runs off or falls due in the year.
class C_NADPNCB
{
public:
    double A3_Subvenciones_donaciones_y_Legados = 0.0;
    double I_Provisiones_a_largo_plazo = 0.0;
    statements::c_Deudas_a_largo II_Deudas_a_Largo_plazo;
    double III_Deudas_con_empresas_del_grupo_a_largo = 0.0;
    double IV_Pasivos_impuestos_diferidos = 0.0;
    double V_Periodificaciones_largo_plazo = 0.0;
    double VI_Acreedores_comerciales_no_corrientes = 0.0;
    double VII_Deudas_con_caracteristicas_especiales_largo = 0.0;
    double I_Provisiones_a_Corto_plazo = 0.0;
    statements::c_deudas_a_corto II_Deudas_a_Corto_plazo;
    double III_Deudas_con_empresas_del_grupo_a_Corto = 0.0;
    double V_Periodificaciones_corto_plazo = 0.0;
    double VII_Deudas_con_caracteristicas_especiales_Corto = 0.0;
};

class C_IndicadorEConomico
{
public:
    common::Currency IngresoNetoCifraNegocios;
    common::Currency Baii;
    common::Currency BeneficioNeto;
    common::Currency RentabilidadFinanciera;
    common::Currency ResultadoFinanciero;
    common::Currency GastosExplotacion;
};

class c_IndicadorFinanciero
{
public:
    common::Currency NivelMinimoTesoreria;
    common::Currency NivelMinimoFondosPropios;
};

// Which targets of a year the plan sets: a target left empty (Null in its
// column) is none, and its amount above stays 0.
class C_ObjetivosFijados
{
public:
    bool IngresoNetoCifraNegocios = false;
    bool Baii = false;
    bool BeneficioNeto = false;
    bool RentabilidadFinanciera = false;
    bool ResultadoFinanciero = false;
    bool GastosExplotacion = false;
    bool NivelMinimoTesoreria = false;
    bool NivelMinimoFondosPropios = false;
};

// The targets of one projected year.
class C_Indicador_Estrategico
{
public:
    C_IndicadorEConomico Economicos;
    c_IndicadorFinanciero Financieros;
    C_ObjetivosFijados Fijados;
};

// The plan row's target columns that the policy window edits, by prefix (the
// year 1 to 3 follows): Null is a target left empty, and a new row has them
// Null.
inline constexpr std::array<QStringView, 7> PrefijosObjetivo {
    u"pyg1_", u"gastosexplotacion_", u"pyga1_", u"pygb_", u"pyg20_", u"rentabilidadfinanciera_", u"nabvi_"
};

// Five items keyed "Año 1" to "Año 5" (year positions of the run).
class c_naDPNCBs : public statements::KeyedCollection<C_NADPNCB>
{
};
class c_anCs : public statements::KeyedCollection<C_ANC>
{
};
// Three items keyed "1" to "3" (years N+1 to N+3).
class c_indicadores_Estrategicos : public statements::KeyedCollection<C_Indicador_Estrategico>
{
};

// The investment of a plan and its financing.
class c_datosExtra
{
public:
    c_datosExtra();
    ~c_datosExtra();
    c_datosExtra(const c_datosExtra &) = delete;
    c_datosExtra &operator=(const c_datosExtra &) = delete;

    common::Currency ImporteInversion; // with VAT
    double TipoIVAInversion = 0.0; // percent
    double AnosInversion = 0.0;
    bool FinanciacionExterna = false;
    double IncrementoIngresosNetos = 0.0; // percent
    double DisminucionGastosExplotacion = 0.0; // percent
    QString DescripcionInversion;
    // The loan of the investment; a fresh, empty loan at every load of the
    // policies, loaded from the model's first loan row when financing is ticked.
    std::unique_ptr<loans::CPrestamos> Prestamo;
    qint32 TipoPlanEstrategico = 0;

    // The amount without VAT; 0 when the arithmetic fails.
    common::Currency Base_imponible_inversion() const;
    // The yearly straight-line depreciation of the base; 0 when it fails.
    common::Currency Cuota_Amortizacion() const;
    // Interest paid on the loan in projected year año (1 to 3), counting
    // the loan's own number of instalments a year; 0 without financing, for
    // any other year, or when the arithmetic fails.
    common::Currency InteresAnuales(qint16 año) const;
};

// Everything a run needs of a model besides its statements and projection
// definitions: the yearly policies, targets, terms, rates, thresholds, the
// stress-test settings and the investment extras.
class C_politicasEstrategicas
{
public:
    // empresa: the company database object; mensajes: where the loader's
    // messages go; carpetaInstalacion: the installation folder the loan of
    // the investment is made with. All three outlive the object.
    C_politicasEstrategicas(data::OConexionBasedatos &empresa, common::MessageService &mensajes,
                            QString carpetaInstalacion);
    ~C_politicasEstrategicas();
    C_politicasEstrategicas(const C_politicasEstrategicas &) = delete;
    C_politicasEstrategicas &operator=(const C_politicasEstrategicas &) = delete;

    double Dias_pago_Proveedores = 0.0;
    double Dias_cobro_clientes = 0.0;
    double Num_anos_desaparicion_activo_circulante_no_comercial = 0.0;
    c_naDPNCBs Politicas_Pasivo;
    c_anCs Politicas_Activo_corriente;
    double Porcentaje_payOut = 0.0;
    common::Currency Iva_Soportado;
    common::Currency IVa_Repercutido;
    common::Currency tasa_impositiva;
    common::Currency Stock_Seguridad;
    bool Modificado = false;
    c_indicadores_Estrategicos Indicadores_Estrategicos;
    common::Currency CuentasCredito_limiteMaximo;
    common::Currency CuentasCredito_ImporteActual;
    common::Currency Probabilidad_Maxima_Default;
    common::Currency Probabilidad_Maxima_Quiebra;
    c_datosExtra Datos_Extra;
    bool TestStress = false;
    qint16 NumeroExperimentos = 0;

    // Loads every policy of model idano from the company database, creating
    // the model's policy row when it is missing. ano_N is not used. Errors
    // end the load with "Error en CargarPoliticasEstrategicas: " + description.
    void CargarPoliticasEstrategicas(qint64 idano, qint32 ano_N);

    // Limit minus the amount drawn; an overflow reaches the reader.
    common::Currency CuentasCredito_Remanente() const;

private:
    // A new, empty loan of the company database.
    std::unique_ptr<loans::CPrestamos> nuevoPrestamo() const;
    // The steps of the load; each throws the error that ends it.
    void crearFilaPolitica(const QSqlDatabase &db, qint64 idano);
    void leerFilaPolitica(const data::Recordset &rs);
    void leerFilaPlan(const data::Recordset &rs);
    void cargarPrestamo(const QSqlDatabase &db, qint64 idano);

    data::OConexionBasedatos &m_empresa;
    common::MessageService &m_mensajes;
    QString m_carpetaInstalacion;
};

} // namespace strategic
