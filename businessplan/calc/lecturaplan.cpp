/*
 * Reads the inputs of a plan run once and answers questions about them. LecturaPlan::leer fills
 * three parts in order: the plan row, the investment budget grouped by element, and the two named
 * loans with their repayment schedules. FilaPlan then serves the columns and raises the error for
 * a missing row or column when it is read, not at load. PresupuestoInversion works out the yearly
 * depreciation, and PrestamoPlan the yearly interest and capital. Numbers converted from the plan
 * row and the budget pass through finito, so a NaN or an infinity stops as an overflow error.
 */
#include "businessplan/calc/lecturaplan.h"

#include "common/errortrap.h"
#include "common/textcompare.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace businessplan {

namespace {

using common::vbAdd;
using common::vbMultiply;
using common::vbSubtract;

// One name per Col enumerator, in the order of the enumeration, since tomar and nombreColumna
// index it by the enumerator's value. A name out of place would silently read another column.
constexpr std::array<QStringView, int(Col::Count)> nombres {
    u"idano",
    u"tasa_libre_riesgo",
    u"porcentaje_umbral_insolvencia",
    u"autoempleo",
    u"ventas_mensuales",
    u"ventas1", u"ventas2", u"ventas3", u"ventas4",
    u"margen_contribucion",
    u"stock_seguridad",
    u"gastos_sys_anual_total",
    u"ss_mensual_total",
    u"personal1", u"personal2", u"personal3", u"personal4",
    u"tesoreria_gastos_iniciales",
    u"servicios_exteriores_total",
    u"generales1", u"generales2", u"generales3", u"generales4",
    u"tributos_total",
    u"total_dotacion_mensual",
    u"tasa_impositiva",
    u"iva_soportado",
    u"iva_repercutido",
    u"total_iva_mensual",
    u"politica_cobros_pagos_clientes",
    u"politica_cobros_pagos_proveedores",
    u"tesoreria_inicial_mmpp",
    u"tesoreria_inicial_ciclo_explotacion",
    u"tesoreria_inicial_pago_prestamo",
    u"iva_inversion",
    u"fondos_propios",
    u"prestamos_largo_plazo",
    u"prestamos_corto_plazo",
    u"proveedores_largo_plazo",
    u"proveedores_corto_plazo",
};

constexpr int errSinCampo = 3265;

[[noreturn]] void sinCampo(QStringView nombre)
{
    throw common::VbError(errSinCampo, QStringLiteral("No se encuentra el campo '%1'").arg(nombre));
}

// The k-th (1 to 4) of four consecutive columns from `primera`.
Col columnaDeCrecimiento(Col primera, QStringView raiz, int k)
{
    // The sum below relies on the four enumerators being consecutive: k = 3 from ventas1 is
    // ventas3. Outside 1 to 4 it would land on an unrelated column, so it fails like a missing
    // field, naming for example ventas5.
    if (k < 1 || k > 4)
        sinCampo(QString(raiz.toString() + QString::number(k)));
    return Col(int(primera) + k - 1);
}

double finito(double x)
{
    if (!std::isfinite(x))
        throw common::VbError::overflow();
    return x;
}

// A sum of the budget query: Null (rows whose amounts are all empty) is 0.
double sumaOCero(const data::Recordset &rs, QStringView campo)
{
    return finito(common::CDbl(common::nz(rs.value(campo), 0.0)));
}

} // namespace

QStringView nombreColumna(Col columna)
{
    return nombres.at(std::size_t(columna));
}

Col columnaVentas(int k)
{
    return columnaDeCrecimiento(Col::ventas1, u"ventas", k);
}

Col columnaPersonal(int k)
{
    return columnaDeCrecimiento(Col::personal1, u"personal", k);
}

Col columnaGenerales(int k)
{
    return columnaDeCrecimiento(Col::generales1, u"generales", k);
}

// --- the plan row ---------------------------------------------------------------------

FilaPlan::FilaPlan() = default;

void FilaPlan::tomar(const data::Recordset &rs)
{
    // Everything is reset before the fields are read, so an object used again keeps nothing of its
    // former row, even when the new one does not exist.
    m_existe = rs.hasCurrentRow();
    m_presentes.fill(false);
    m_valores.fill(QVariant());
    m_nombres.clear();
    m_todos.clear();
    if (!m_existe)
        return;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        // Every field is kept under its case-folded name, which lets valor find by name the
        // columns that have no Col enumerator.
        m_nombres << common::foldCase(rs.fieldName(i));
        m_todos << rs.value(i);
    }
    for (int c = 0; c < int(Col::Count); ++c) {
        const int i = rs.fieldIndex(nombres.at(std::size_t(c)));
        // A column the table lacks is no error here; it stays marked as not present and fails only
        // when valor asks for it.
        if (i >= 0) {
            m_presentes.at(std::size_t(c)) = true;
            m_valores.at(std::size_t(c)) = m_todos.at(i);
        }
    }
}

// Sets a value without a recordset. It brings the row into existence if there was none and updates
// both stores, the one by enumerator and the one by name.
void FilaPlan::fijar(Col columna, const QVariant &valor)
{
    m_existe = true;
    m_presentes.at(std::size_t(columna)) = true;
    m_valores.at(std::size_t(columna)) = valor;
    const QString nombre = nombreColumna(columna).toString();
    const qsizetype i = m_nombres.indexOf(nombre);
    if (i >= 0) {
        m_todos[i] = valor;
    } else {
        m_nombres << nombre;
        m_todos << valor;
    }
}

QVariant FilaPlan::valor(Col columna) const
{
    if (!m_existe)
        throw common::VbError::noCurrentRecord();
    if (!m_presentes.at(std::size_t(columna)))
        sinCampo(nombreColumna(columna));
    return m_valores.at(std::size_t(columna));
}

double FilaPlan::numero(Col columna) const
{
    return finito(common::CDbl(valor(columna)));
}

double FilaPlan::numeroODefecto(Col columna, double porDefecto) const
{
    return finito(common::CDbl(common::nz(valor(columna), porDefecto)));
}

bool FilaPlan::esNulo(Col columna) const
{
    return common::isMissingValue(valor(columna));
}

QVariant FilaPlan::valor(QStringView columna) const
{
    if (!m_existe)
        throw common::VbError::noCurrentRecord();
    const qsizetype i = m_nombres.indexOf(common::foldCase(columna.toString()));
    if (i < 0)
        sinCampo(columna);
    return m_todos.at(i);
}

// --- the budget -------------------------------------------------------------------------

const PresupuestoInversion::Elemento *PresupuestoInversion::buscar(qint64 idelemento) const
{
    for (const Elemento &e : elementos) {
        if (e.idelemento == idelemento)
            return &e;
    }
    return nullptr;
}

double PresupuestoInversion::Elemento::dotacionAño(int año) const
{
    // An element without rows of its own is charged as a single row: its total less VAT, at its
    // own monthly amount.
    const QList<Partida> filas = partidas.isEmpty()
        ? QList<Partida> { Partida { vbSubtract(total, cuotaiva), amortizacionMensual } }
        : partidas;
    double suma = 0.0;
    for (const Partida &p : filas) {
        // Each year's charge to the cent, once, here: the account charges it
        // and the fixed assets lose it, and the cash flow adds it back.
        const double anual = common::roundToCent(vbMultiply(12.0, p.amortizacionMensual));
        const double neto = common::roundToCent(p.neto);
        if (anual <= 0.0 || neto <= 0.0)
            continue;
        // What the years before left of the cost; the last year takes the
        // rest, so that the charges add up to the cost.
        const double pendiente = common::roundToCent(vbSubtract(neto, vbMultiply(anual, double(año - 1))));
        // A cost of 1000 at 25 a month is charged 300 in years 1 to 3 and 100 in year 4; in year 5
        // the remainder is -200 and the row is skipped.
        if (pendiente < 0.005)
            continue;
        suma = common::roundToCent(vbAdd(suma, std::min(anual, pendiente)));
    }
    return suma;
}

// Elements 4 and 6 to 15 count towards the plan's depreciation; 5 and the numbers outside that
// range are left out of the yearly sum.
bool PresupuestoInversion::enBalance(qint64 idelemento)
{
    return idelemento == 4 || (idelemento >= 6 && idelemento <= 15);
}

double PresupuestoInversion::dotacionAño(int año) const
{
    double suma = 0.0;
    for (const Elemento &e : elementos) {
        if (enBalance(e.idelemento))
            suma = common::roundToCent(vbAdd(suma, e.dotacionAño(año)));
    }
    return suma;
}

// --- the loans --------------------------------------------------------------------------

bool PrestamoPlan::sinTipo() const
{
    // A Null rate and the exact value 0.0001 both count as no rate; a text that is not a number
    // does not, because ok is then false.
    if (common::isMissingValue(interesNominalFila))
        return true;
    bool ok = false;
    const double tipo = interesNominalFila.toDouble(&ok);
    return ok && tipo == 0.0001;
}

double PrestamoPlan::sumaAño(int año, int columna) const
{
    const qint32 f = prestamo.Fraccionamiento;
    // A loan shorter than the year asked for has nothing to add, and with fewer than one payment a
    // year there is no range of rows to sum.
    if (f < 1 || double(prestamo.anosprestamo) < double(año))
        return 0.0;
    double suma = 0.0;
    // Row 0 is left out: with 12 payments a year, year 2 sums rows 13 to 24. The upper bound stops
    // at the last row, and for an empty schedule it is -1, so the loop does not run.
    const qsizetype ultimo = std::min<qsizetype>(qsizetype(año) * f, cuadro.size() - 1);
    for (qsizetype n = qsizetype(año - 1) * f + 1; n <= ultimo; ++n)
        suma = common::vbAdd(suma, cuadro.at(n).at(std::size_t(columna)));
    return suma;
}

double PrestamoPlan::interesAño(int año) const
{
    return sumaAño(año, loans::CPrestamos::ColInteres);
}

double PrestamoPlan::capitalAño(int año) const
{
    return common::roundToCent(sumaAño(año, loans::CPrestamos::ColCapital));
}

// --- one read per run -----------------------------------------------------------------------

const QString LecturaPlan::NombrePrestamoProveedores = QStringLiteral("Prestamo a Proveedores");
const QString LecturaPlan::NombrePrestamoBancario = QStringLiteral("Prestamos Bancarios");

LecturaPlan::LecturaPlan() = default;
LecturaPlan::~LecturaPlan() = default;
LecturaPlan::LecturaPlan(LecturaPlan &&) noexcept = default;
LecturaPlan &LecturaPlan::operator=(LecturaPlan &&) noexcept = default;

// Failures take two routes: a failed plan or loan query throws the provider's error, while a
// failed budget query shows a message and returns false before the loans are touched.
bool LecturaPlan::leer(data::OConexionBasedatos &programa, qint64 idanoLeido, common::MessageService &mensajes,
                       const QString &carpetaInstalacion)
{
    idano = idanoLeido;
    const QSqlDatabase db = programa.ConexionPersistente();
    const data::SqlDialect &d = data::SqlDialect::forDatabase(db);

    // The plan row; of several rows of a model the one with the lowest key.
    data::Recordset plan;
    if (!plan.open(db,
                   QStringLiteral("SELECT * FROM mobe_datos WHERE idano = ? ORDER BY idmobe_datos") + d.limitClause(1),
                   { idano }))
        throw common::VbError::providerError(plan.lastErrorText());
    // An empty result is no failure at this point; fila records that there is no row and throws
    // when a column is read.
    fila.tomar(plan);

    // The budget by element alone, so that rows of one element under two
    // concepts all count and no result depends on the order of the rows;
    // each row kept with its cost and charge, for the depreciation that
    // stops at it. Sums of rows whose amounts are all empty are 0.
    presupuesto.elementos.clear();
    data::Recordset budget;
    const QString sqlPresupuesto
        = QStringLiteral("SELECT idelemento_inversion, %1, cuotaiva, amortizacion_mensual FROM "
                         "mobe_presupuesto_activo_fijo WHERE idano = ? ORDER BY idmobe_presupuesto_activo_fijo")
              .arg(d.quoteIdentifier(u"total"));
    if (!budget.open(db, sqlPresupuesto, { idano })) {
        common::showErrorWithPrefix(mensajes, u"Error en Cargar_Datos: ", budget.lastErrorText());
        return false;
    }
    // The map is ordered by key, so elementos comes out in ascending idelemento whatever the order
    // of the rows.
    QMap<qint64, PresupuestoInversion::Elemento> porElemento;
    for (bool hay = budget.hasCurrentRow(); hay; hay = budget.moveNext() && budget.hasCurrentRow()) {
        const QVariant elemento = budget.value(u"idelemento_inversion");
        if (common::isMissingValue(elemento))
            continue;
        PresupuestoInversion::Elemento &e = porElemento[elemento.toLongLong()];
        e.idelemento = elemento.toLongLong();
        const double total = sumaOCero(budget, u"total");
        const double cuotaiva = sumaOCero(budget, u"cuotaiva");
        const double mensual = sumaOCero(budget, u"amortizacion_mensual");
        e.total = finito(vbAdd(e.total, total));
        e.cuotaiva = finito(vbAdd(e.cuotaiva, cuotaiva));
        e.amortizacionMensual = finito(vbAdd(e.amortizacionMensual, mensual));
        // A row of 121 with 21 of VAT is kept as a cost of 100, the net amount that dotacionAño
        // writes off.
        e.partidas.append({ vbSubtract(total, cuotaiva), mensual });
    }
    presupuesto.elementos = porElemento.values();

    // The two loans by name (compared without regard to case, as on every
    // engine), the lowest key of each.
    proveedores.reset();
    bancario.reset();
    data::Recordset prestamos;
    if (!prestamos.open(db,
                        QStringLiteral("SELECT * FROM mobe_prestamoshipotecarios WHERE idano = ? ORDER BY idprestamo"),
                        { idano }))
        throw common::VbError::providerError(prestamos.lastErrorText());
    const loans::CPrestamos::Entradas entradas { &programa, 0, carpetaInstalacion, mensajes };
    const auto cargar = [&](const QString &nombre) -> std::unique_ptr<PrestamoPlan> {
        // Both searches share one recordset, so each starts again from the first row; otherwise
        // the second would depend on where the first ended.
        prestamos.moveFirst();
        if (!prestamos.find(data::Recordset::fieldEquals(QStringLiteral("nombre"), nombre)))
            return nullptr;
        auto p = std::make_unique<PrestamoPlan>(entradas);
        p->prestamo.Idano = idano;
        // The raw field is kept beside the loan object because sinTipo has to tell a Null from a
        // number.
        p->interesNominalFila = prestamos.value(u"interesnominal");
        // A loan that fails to load is still returned, without a calculated schedule; nullptr is
        // kept for a name that has no row.
        if (p->prestamo.CargarenPrestamo(prestamos, QString()))
            p->prestamo.CalcularCuadrodeAmortizacion(p->cuadro);
        return p;
    };
    proveedores = cargar(NombrePrestamoProveedores);
    bancario = cargar(NombrePrestamoBancario);
    return true;
}

} // namespace businessplan
