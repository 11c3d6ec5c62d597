#pragma once

#include "loans/cprestamos.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>

namespace common {
class MessageService;
}

namespace data {
class OConexionBasedatos;
class Recordset;
} // namespace data

namespace businessplan {

// The columns of the plan row (mobe_datos) that the statement pipeline reads.
enum class Col : int {
    idano,
    tasa_libre_riesgo,
    porcentaje_umbral_insolvencia,
    autoempleo,
    ventas_mensuales,
    ventas1, ventas2, ventas3, ventas4,
    margen_contribucion,
    stock_seguridad,
    gastos_sys_anual_total,
    ss_mensual_total,
    personal1, personal2, personal3, personal4,
    tesoreria_gastos_iniciales,
    servicios_exteriores_total,
    generales1, generales2, generales3, generales4,
    tributos_total,
    total_dotacion_mensual,
    tasa_impositiva,
    iva_soportado,
    iva_repercutido,
    total_iva_mensual,
    politica_cobros_pagos_clientes,
    politica_cobros_pagos_proveedores,
    tesoreria_inicial_mmpp,
    tesoreria_inicial_ciclo_explotacion,
    tesoreria_inicial_pago_prestamo,
    iva_inversion,
    fondos_propios,
    prestamos_largo_plazo,
    prestamos_corto_plazo,
    proveedores_largo_plazo,
    proveedores_corto_plazo,
    Count
};

// The name of a column as the table spells it.
QStringView nombreColumna(Col columna);
// The growth columns of the year after year k (1 to 4): "ventas" + k,
// "personal" + k, "generales" + k, from the fixed list; k outside 1 to 4 is
// VB's error 3265 (no such field).
Col columnaVentas(int k);
Col columnaPersonal(int k);
Col columnaGenerales(int k);

// The plan row of a model as it was stored when the run read it. Reading a
// value follows the recordset's rules: without a row it is "no current
// record" (3021), a column the table lacks is 3265; numeric reads raise
// "invalid use of Null" on a Null and an overflow on a value that is not
// finite (common::VbError).
class FilaPlan
{
public:
    FilaPlan();

    // Takes the current row of `rs` (none: an empty plan row).
    void tomar(const data::Recordset &rs);
    // Sets one value, for tests and callers that build a row in memory; the
    // row then exists.
    void fijar(Col columna, const QVariant &valor);

    bool existe() const { return m_existe; }

    QVariant valor(Col columna) const;
    // CDbl of the value.
    double numero(Col columna) const;
    // The value, or `porDefecto` when it is Empty, Null or an error value
    // (Xel.SiesNulo_Poner_valor); a row that is missing still raises 3021.
    double numeroODefecto(Col columna, double porDefecto) const;
    bool esNulo(Col columna) const;

    // Every column of the row by name (without regard to case), for the
    // report variables that read columns beyond the pipeline's.
    QVariant valor(QStringView columna) const;

private:
    bool m_existe = false;
    std::array<QVariant, int(Col::Count)> m_valores;
    std::array<bool, int(Col::Count)> m_presentes {};
    QStringList m_nombres; // folded
    QList<QVariant> m_todos;
};

// The investment budget summed per element (idelemento_inversion), in
// ascending element order. Sums of rows whose amounts are all Null are 0.
class PresupuestoInversion
{
public:
    // One budget row: its cost without VAT and its monthly depreciation.
    struct Partida
    {
        double neto = 0.0;
        double amortizacionMensual = 0.0;
    };

    struct Elemento
    {
        qint64 idelemento = 0;
        double total = 0.0; // with VAT
        double cuotaiva = 0.0;
        double amortizacionMensual = 0.0;
        // The element's rows; none: the sums above stand for one row.
        QList<Partida> partidas;

        // The depreciation of plan year `año` (1-based): twelve months of
        // each row's charge until the row's cost is written off, the last
        // year only what is left of it.
        double dotacionAño(int año) const;
    };

    QList<Elemento> elementos;

    bool vacio() const { return elementos.isEmpty(); }
    // The element's sums, or null when the budget has none of it.
    const Elemento *buscar(qint64 idelemento) const;

    // The elements the opening balance sheet carries (4, 6, 7 to 14, 15),
    // the only ones depreciated.
    static bool enBalance(qint64 idelemento);
    // The depreciation of plan year `año` over those elements: what the
    // profit-and-loss account charges and the fixed assets lose.
    double dotacionAño(int año) const;
};

// One of the plan's two loans: the row it was read from and its schedule.
struct PrestamoPlan
{
    explicit PrestamoPlan(loans::CPrestamos::Entradas entradas)
        : prestamo(entradas)
    { }

    loans::CPrestamos prestamo;
    // interesnominal of the row as stored (percent), Null included.
    QVariant interesNominalFila;
    loans::CuadroAmortizacion cuadro;

    // The stored rate is Null or the marker 0.0001: no rate was entered. A
    // stored 0 is a loan without interest (suppliers often give one).
    bool sinTipo() const;
    // Interest (column 4) and capital repaid (column 3) of the loan's year
    // `año` (1-based): the schedule periods (año - 1)·f + 1 to año·f, f the
    // loan's instalments a year, while the loan's term reaches that year;
    // otherwise, or with f below 1, 0. Periods past the schedule add nothing.
    double interesAño(int año) const;
    double capitalAño(int año) const;

private:
    double sumaAño(int año, int columna) const;
};

// Everything a pipeline run reads of the database, read once when the run
// begins: the plan row, the budget by element and the two loans (found by
// name, bound; of several rows of one name the lowest key). A missing loan
// row leaves that loan out (null).
class LecturaPlan
{
public:
    static const QString NombrePrestamoProveedores; // "Prestamo a Proveedores"
    static const QString NombrePrestamoBancario; // "Prestamos Bancarios"

    LecturaPlan();
    ~LecturaPlan();
    LecturaPlan(LecturaPlan &&) noexcept;
    LecturaPlan &operator=(LecturaPlan &&) noexcept;

    qint64 idano = 0;
    FilaPlan fila;
    PresupuestoInversion presupuesto;
    std::unique_ptr<PrestamoPlan> proveedores;
    std::unique_ptr<PrestamoPlan> bancario;

    // Reads the model's plan row, budget and loans through the database
    // object's shared connection, every value bound. A failed query of the
    // plan row or the loans throws common::VbError (the database's reason,
    // no connection details); a failed budget query shows "Error en
    // Cargar_Datos: " and the reason (critical icon) through `mensajes` and
    // answers false. A loan that loads or schedules badly reports through
    // the loan object.
    bool leer(data::OConexionBasedatos &programa, qint64 idano, common::MessageService &mensajes,
              const QString &carpetaInstalacion);
};

} // namespace businessplan
