/*
 * Reads and writes the data behind the strategic policies screen: the plan row in mobe_datos, the
 * loans in mobe_prestamoshipotecarios and the turnover forecast in karn_definicion_proyecciones.
 * conectar() comes first, because it sets the model and company ids that the other queries and
 * inserts use and opens the plan row. The plan row and the loans live in two recordsets kept
 * between calls, so edits and row position are shared with whoever holds them; the forecast is
 * opened afresh for each load or save. Small free functions hold the rules on plan types, payment
 * terms and value ranges and touch no database. descargar() ties the saves together when the
 * window closes.
 */
#include "strategic/ui/politicasdatos.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "strategic/ui/definiciondps.h"
#include "strategic/ui/filaplan.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace strategic {

namespace {

// The turnover line's code in karn_definicion_proyecciones.
constexpr QStringView CampoCifraNegocio = u"pyg1";

// The three columns of year k (1 to 3): minimum, most probable, maximum.
struct ColumnasAno
{
    QString minimo;
    QString probable;
    QString maximo;
};

// The year number sits inside the first and last names but ends the middle one: k = 2 gives
// año2_cantidad_minimo, masprobable_cantidad2 and año2_cantidad_maximo. Loading and saving both
// take their names from here, so they cannot drift apart.
ColumnasAno columnasAno(int k)
{
    const QString n = QString::number(k);
    return { QStringLiteral("año") + n + QStringLiteral("_cantidad_minimo"),
             QStringLiteral("masprobable_cantidad") + n,
             QStringLiteral("año") + n + QStringLiteral("_cantidad_maximo") };
}

// A stored fraction shown as percent: 100 times it, without the binary
// noise of the product (0.15 shows as 15, not 15.000000000000002).
QVariant comoPorcentaje(const QVariant &fraccion)
{
    if (common::isMissingValue(fraccion))
        return common::nullValue();
    const double p = common::CDbl(fraccion) * 100.0;
    // Nine decimals are kept, so a typed 7.25, stored as 0.0725, comes back as 7.25.
    return std::round(p * 1e9) / 1e9;
}

// An empty box stores no change (0): the statements' loader of the row takes
// no Null in its ranges.
double comoFraccion(const QVariant &porcentaje)
{
    // Since 0 is stored, a box left empty shows 0 rather than blank after the next load.
    if (common::isMissingValue(porcentaje))
        return 0.0;
    return common::CDbl(porcentaje) / 100.0;
}

// Turns a recordset's last error into an exception. Inside a trapped body it ends as a message
// with that method's prefix; conectar() and cuotaGuardada() have no trap, so there it reaches
// their caller.
[[noreturn]] void fallo(const data::Recordset &rs)
{
    throw std::runtime_error(rs.lastErrorText().toStdString());
}

// The column is lowered before the comparison, so the constant itself must stay in lower case or
// nothing would match. Ordering by id makes loading and saving settle on the same row, the lowest
// id, should several match.
bool abrirDefinicionCifraNegocio(data::Recordset &rs, data::OConexionBasedatos &empresa, qint64 idano)
{
    return rs.open(
        empresa.ConexionPersistente(),
        QStringLiteral("SELECT * FROM karn_definicion_proyecciones WHERE idano = ? AND LOWER(campo) = ?"
                       " ORDER BY id"),
        { idano, CampoCifraNegocio.toString() });
}

} // namespace

// The order is part of the stored data: a text's index is the number kept in tipoplanestrategico,
// so a new text may only go at the end.
const QStringList &textosTipoPlan()
{
    static const QStringList textos { QStringLiteral("Plan Estratégico Normal: Proyección"),
                                      QStringLiteral("Plan Estratégico con inversión y mejora organizativa"),
                                      QStringLiteral("Plan Estratégico solicitud préstamo mejora liquidez") };
    return textos;
}

EfectoTipoPlan efectoTipoPlan(int posicion)
{
    switch (posicion) {
    case PlanInversionMejora:
        return { true, EfectoTipoPlan::Cajas::Habilitadas };
    case PlanPrestamoLiquidez:
        return { true, EfectoTipoPlan::Cajas::DeshabilitadasACero };
    default:
        // Position 0 lands here, and so does any value outside the list, such as -1: no third tab,
        // boxes left alone.
        return { false, EfectoTipoPlan::Cajas::SinCambio };
    }
}

// aplicarTipoPlan() writes 0 into each of these, so every name must be a column of the plan row.
const QStringList &columnasInversion()
{
    static const QStringList columnas { QStringLiteral("importeinversion"),
                                        QStringLiteral("tipoivainversion"), QStringLiteral("anosinversion"),
                                        QStringLiteral("incrementoingresosnetos"),
                                        QStringLiteral("disminuciongastosexplotacion") };
    return columnas;
}

const QList<PlazoCobroPago> &plazosCobroPago()
{
    static const QList<PlazoCobroPago> plazos { { QStringLiteral("Contado"), 1 },
                                                { QStringLiteral("A 30 Días"), 30 },
                                                { QStringLiteral("A 60 Días"), 60 },
                                                { QStringLiteral("A 90 Días"), 90 } };
    return plazos;
}

// Returns an index into plazosCobroPago(), not a number of days: 60 gives 2, 45 gives -1, and Null
// or a blank text is first turned into 1 and gives 0.
int posicionPlazo(const QVariant &dias)
{
    QVariant v = dias;
    if (common::isMissingValue(v) || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        v = 1;
    if (!common::IsNumeric(v))
        return -1;
    // Compared as a double, so a stored 30.5 matches no term instead of being cut to 30.
    const double n = common::CDbl(v);
    const QList<PlazoCobroPago> &plazos = plazosCobroPago();
    for (qsizetype i = 0; i < plazos.size(); ++i) {
        if (n == plazos.at(i).dias)
            return int(i);
    }
    return -1;
}

// The minimum is never altered; the other two move to fit it. With 5, 3, 2 the maximum rises to 5
// and takes the most probable with it, giving 5, 5, 5. With 2, 9, 6 only the most probable
// changes, to 6. The maximum has to be settled first, because the last step uses it as the upper
// limit.
void ajustarCambio(CambioCantidad &c)
{
    if (common::isMissingValue(c.minimo) || common::isMissingValue(c.probable)
        || common::isMissingValue(c.maximo))
        return;
    const double minimo = common::CDbl(c.minimo);
    if (common::CDbl(c.maximo) < minimo) {
        c.maximo = minimo;
        c.probable = c.maximo;
    }
    if (common::CDbl(c.probable) < minimo)
        c.probable = minimo;
    if (common::CDbl(c.probable) > common::CDbl(c.maximo))
        c.probable = c.maximo;
}

QString nombrePrestamoPlan()
{
    return QStringLiteral("Prestamo 1");
}

// --- PoliticasDatos ----------------------------------------------------------

struct PoliticasDatos::Datos
{
    Datos(data::OConexionBasedatos &e, common::MessageService &m)
        : empresa(e)
        , mensajes(m)
    { }

    // Both are held by reference, so the connection and the message service must outlive the
    // PoliticasDatos object.
    data::OConexionBasedatos &empresa;
    common::MessageService &mensajes;
    qint64 idano = 0;
    qint64 idempresa = 0;
    data::Recordset datos;
    data::Recordset prestamos;
};

PoliticasDatos::PoliticasDatos(data::OConexionBasedatos &empresa, common::MessageService &mensajes)
    : d(std::make_unique<Datos>(empresa, mensajes))
{ }

// Defined here because the header only declares Datos, and unique_ptr needs the complete type to
// destroy it.
PoliticasDatos::~PoliticasDatos() = default;

void PoliticasDatos::conectar(qint64 idano, qint64 idempresa)
{
    d->idano = idano;
    d->idempresa = idempresa;
    // Must run before the query below, which would otherwise find no row for a new model and leave
    // the other methods without one to edit.
    asegurarFilaPlan(d->empresa, idano, idempresa);
    if (!d->datos.open(d->empresa.ConexionPersistente(),
                       QStringLiteral("SELECT * FROM mobe_datos WHERE idano = ? ORDER BY idmobe_datos"),
                       { idano }))
        fallo(d->datos);
}

qint64 PoliticasDatos::idano() const
{
    return d->idano;
}

qint64 PoliticasDatos::idempresa() const
{
    return d->idempresa;
}

data::Recordset &PoliticasDatos::datos()
{
    return d->datos;
}

data::Recordset &PoliticasDatos::prestamosHipotecarios()
{
    return d->prestamos;
}

bool PoliticasDatos::guardarFila()
{
    if (!d->datos.isOpen())
        return false;
    if (d->datos.update())
        return true;
    // The pending edit is not cancelled, so the typed values stay in the row for another attempt.
    common::showErrorWithPrefix(d->mensajes, u"Error Guardando datos: ", d->datos.lastErrorText());
    return false;
}

int PoliticasDatos::tipoPlanInicial()
{
    // Without a row the normal plan is reported and nothing is written.
    if (!d->datos.hasCurrentRow())
        return PlanNormal;
    const QVariant tipo = d->datos.value(u"tipoplanestrategico");
    if (common::isMissingValue(tipo)) {
        d->datos.setValue(u"tipoplanestrategico", PlanInversionMejora);
        // A failed save has said so; the row keeps the type for the next one.
        static_cast<void>(guardarFila());
        return PlanInversionMejora;
    }
    return int(common::CDbl(tipo));
}

void PoliticasDatos::aplicarTipoPlan(int posicion)
{
    if (!d->datos.hasCurrentRow())
        return;
    // The zeros replace the stored amounts and are saved with the new type, so going from position
    // 2 back to 1 does not bring the earlier figures back.
    if (efectoTipoPlan(posicion).cajas == EfectoTipoPlan::Cajas::DeshabilitadasACero) {
        for (const QString &columna : columnasInversion())
            d->datos.setValue(columna, 0);
    }
    d->datos.setValue(u"tipoplanestrategico", posicion);
    // A failed save has said so; the row keeps the change for the next one.
    static_cast<void>(guardarFila());
}

void PoliticasDatos::escribirTestStress(bool marcado)
{
    if (d->datos.hasCurrentRow())
        d->datos.setValue(u"teststress", data::SqlDialect::booleanValue(marcado));
}

bool PoliticasDatos::ConectarDatosPrestamos()
{
    return common::trappedWithPrefix(
        d->mensajes, u"Error en ConectarDatosPrestamos: ", false,
        [&] {
            if (!d->prestamos.open(d->empresa.ConexionPersistente(),
                                   QStringLiteral("SELECT * FROM mobe_prestamoshipotecarios WHERE idano = ?"
                                                  " ORDER BY nombre"),
                                   { d->idano }))
                fallo(d->prestamos);
            // CrearPrestamo() adds into the recordset just opened, so this order matters. It traps
            // its own errors and returns false, so a failure there is shown once, under its own
            // prefix.
            if (!d->prestamos.hasCurrentRow())
                return CrearPrestamo(nombrePrestamoPlan());
            return true;
        },
        common::MessageIcon::Exclamation);
}

bool PoliticasDatos::CrearPrestamo(const QString &nombre)
{
    return common::trappedWithPrefix(
        d->mensajes, u"Error en CrearPrestamo: ", false,
        [&] {
            // The key is fetched before addNew(), so failing to get one leaves no half-made row in
            // the list. A key of 0 counts as failure.
            const qint64 clave = d->empresa.DameKey();
            if (clave == 0)
                throw std::runtime_error("No se ha podido obtener una clave nueva.");
            data::Recordset &p = d->prestamos;
            if (!p.addNew())
                fallo(p);
            p.setValue(u"idano", d->idano);
            p.setValue(u"idempresa", d->idempresa);
            p.setValue(u"idprestamo", clave);
            p.setValue(u"tipoprestamo", 0);
            p.setValue(u"nombre", nombre);
            p.setValue(u"interesvariable", data::SqlDialect::falseValue());
            p.setValue(u"diferencial", 0);
            p.setValue(u"interesnominal", 5);
            p.setValue(u"anosprestamo", 5);
            p.setValue(u"fraccionamiento", 12);
            if (!p.update()) {
                // The text is copied before cancelUpdate(), which could replace the recordset's
                // last error. Cancelling drops the new row so that it does not stay pending in the
                // shared list.
                const QString error = p.lastErrorText();
                p.cancelUpdate();
                throw std::runtime_error(error.toStdString());
            }
            return true;
        },
        common::MessageIcon::Exclamation);
}

// Searches the list as last opened, without querying again. On success the found loan is the
// current row of prestamosHipotecarios().
bool PoliticasDatos::buscarPrestamo(const QString &nombre)
{
    data::Recordset &p = d->prestamos;
    p.moveFirst();
    return p.find(data::Recordset::fieldEquals(QStringLiteral("nombre"), nombre));
}

std::optional<double> PoliticasDatos::cuotaGuardada(qint64 idprestamo)
{
    // This is the shared loans list, not a private copy: reopening it moves the current row for
    // everyone using it, to the loan found or past the end.
    data::Recordset &p = d->prestamos;
    if (!p.open(d->empresa.ConexionPersistente(),
                QStringLiteral("SELECT * FROM mobe_prestamoshipotecarios WHERE idano = ? ORDER BY nombre"),
                { d->idano }))
        fallo(p);
    p.moveFirst();
    if (!p.find(data::Recordset::fieldEquals(QStringLiteral("idprestamo"), idprestamo)))
        return std::nullopt;
    const QVariant guardada = p.value(u"importecuota");
    if (common::isMissingValue(guardada))
        return std::nullopt;
    return common::CDbl(guardada);
}

std::optional<AnalisisMercado> PoliticasDatos::CargarAnalisisExterno()
{
    return common::trappedWithPrefix(
        d->mensajes, u"Error en CargarAnalisisExterno: ", std::optional<AnalisisMercado>(),
        [&]() -> std::optional<AnalisisMercado> {
            data::Recordset rs;
            if (!abrirDefinicionCifraNegocio(rs, d->empresa, d->idano))
                fallo(rs);
            // An empty result therefore means either no row yet or a failure; only the failure
            // shows a message.
            if (!rs.hasCurrentRow())
                return std::nullopt;
            AnalisisMercado a;
            for (int k = 1; k <= 3; ++k) {
                const ColumnasAno c = columnasAno(k);
                // Years count from 1 and the array from 0, so year N+1 goes into slot 0.
                a[k - 1] = { comoPorcentaje(rs.value(c.minimo)), comoPorcentaje(rs.value(c.probable)),
                             comoPorcentaje(rs.value(c.maximo)) };
            }
            return a;
        });
}

bool PoliticasDatos::GuardarAnalisisExterno(const AnalisisMercado &analisis)
{
    return common::trappedWithPrefix(d->mensajes, u"Error en GuardarAnalisisExterno: ", false, [&] {
        data::Recordset rs;
        if (!abrirDefinicionCifraNegocio(rs, d->empresa, d->idano))
            fallo(rs);
        if (!rs.hasCurrentRow()) {
            // Nothing typed: nothing to keep, no rows made.
            if (std::all_of(analisis.begin(), analisis.end(), [](const CambioCantidad &c) {
                    // Only when all nine values are empty is the save skipped; a single typed one
                    // is enough to create the rows.
                    return common::isMissingValue(c.minimo) && common::isMissingValue(c.probable)
                        && common::isMissingValue(c.maximo);
                }))
                return true;
            // The block's missing rows, as the statements' loader makes them
            // (VarKey, campo, defaults, Modificado 2): the loader later finds
            // this same row by its VarKey.
            asegurarFilasDefinicion(d->empresa, d->idano, CampoCifraNegocio.toString(), d->mensajes);
            // The first query ran before the rows existed, so it has to be repeated to get one to
            // edit.
            if (!abrirDefinicionCifraNegocio(rs, d->empresa, d->idano))
                fallo(rs);
            if (!rs.hasCurrentRow())
                throw std::runtime_error("No se encuentra la definición de la cifra de negocio del modelo.");
        }
        // Each of the nine columns is written on every save: a typed 5 is stored as 0.05, and an
        // empty box overwrites an earlier figure with 0.
        for (int k = 1; k <= 3; ++k) {
            const ColumnasAno c = columnasAno(k);
            const CambioCantidad &v = analisis[k - 1];
            rs.setValue(c.minimo, comoFraccion(v.minimo));
            rs.setValue(c.probable, comoFraccion(v.probable));
            rs.setValue(c.maximo, comoFraccion(v.maximo));
        }
        if (!rs.update())
            fallo(rs);
        return true;
    });
}

bool PoliticasDatos::descargar(const AnalisisMercado &analisis, bool testStress)
{
    // With no plan row ever opened there is nothing to store, so unloading counts as successful.
    if (!d->datos.isOpen())
        return true;
    // A failure here stops before the stress flag and the plan row are touched. The analysis has
    // its own update, so it stays stored even if the plan row then fails to save.
    if (!GuardarAnalisisExterno(analisis))
        return false;
    escribirTestStress(testStress);
    return guardarFila();
}

} // namespace strategic
