#pragma once

#include <QVariant>

namespace common {
class MessageService;
}

namespace data {
class OConexionBasedatos;
class Recordset;
} // namespace data

namespace businessplan {

// mobe_otros_gastos.tipogasto
inline constexpr int TipoServicios = 1;
inline constexpr int TipoTributos = 2;

// The monthly factor of a periodicity code: 1 -> 1, 2 -> 1/2, 3 -> 1/3,
// 4 -> 1/4, 5 -> 1/6, 6 -> 1/12; anything else (and a value that is not a
// number) 0. Never throws.
double FactorPeriodicidad(const QVariant &periodicidad);

// The periodicity list of the grids, in the order shown: 6 "Anual",
// 5 "Semestral", 4 "Cuatrimestral", 3 "Trimestral", 2 "Bimensual",
// 1 "Mensual".
struct Periodicidad
{
    int codigo;
    const char16_t *texto;
};
inline constexpr Periodicidad Periodicidades[] = {
    { 6, u"Anual" },      { 5, u"Semestral" }, { 4, u"Cuatrimestral" },
    { 3, u"Trimestral" }, { 2, u"Bimensual" }, { 1, u"Mensual" },
};

// The totals of the model's lines of one type.
struct TotalesServicios
{
    double totalAnualBi = 0.0; // Total_Servicios_Exteriores -> servicios_exteriores_total
    double ivaMensual = 0.0; // total_iva_mensual
    double mensualBi = 0.0; // TDBNumber5, shown only
};

// The model's lines of one type (1 services, 2 taxes), bound to the model:
// "select * from mobe_otros_gastos where idano=? and tipogasto=? order by
// idgasto". When the model has none, the lines of the catalogue
// mobe_otros_gastos_tipos of that type are created, in idgasto order, in one
// transaction: every column 0, key from DameKey, idempresa and idano of the
// model, idgasto, concepto, periodicidad 1, tipogasto; none for a model
// deleted from another workstation meanwhile. On a failure shows
// "Error en ServiciosExterioes_init: " or "Error en tributos_init: " + the
// description (critical) and answers false; lines already written by a
// failed transaction are rolled back.
bool AbrirOtrosGastos(data::Recordset &lineas, data::OConexionBasedatos &programa, qint64 idempresa,
                      qint64 idano, int tipogasto, common::MessageService &mensajes);

// CalculoServiciosExteriores: the current service line (cuotaiva,
// prorrateo_mensual_bi, prorrateo_mensual_iva, total_anual_bi,
// total_con_iva), then the totals over every line held (a walk over the
// rows, the current row untouched). The line is not saved. A failure (no
// current line, a Null amount) shows "Error en CalculoServiciosExteriores: "
// + the description (critical) and gives no totals.
bool CalculoServiciosExteriores(data::Recordset &lineas, TotalesServicios *totales,
                                common::MessageService &mensajes);

// The monthly base of the service lines held (the sum of their
// prorrateo_mensual_bi, as stored), for the total shown beside them when the
// model opens; nothing is written.
double MensualServicios(const data::Recordset &lineas);

// Calculotributos: the current tax line (prorrateo_mensual_bi,
// total_anual_bi) and the sum of total_anual_bi over every line held.
// "Error en Calculotributos: " on a failure.
bool Calculotributos(data::Recordset &lineas, double *totalTributos, common::MessageService &mensajes);

} // namespace businessplan
