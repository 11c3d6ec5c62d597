/*
 * Opens the expense lines of a model for one type, makes the default lines when there are none,
 * and recalculates the current line and the column totals. AbrirOtrosGastos comes first, since it
 * fills the recordset that both calculations read and write. The calculations set cells of the
 * current row and leave its saving to the caller. Database failures are thrown through fallo, and
 * the wrapper around opening and calculating reports them under a prefix and answers false.
 */
#include "otrosgastos.h"

#include "common/errortrap.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "data/modelovigente.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"

#include <QSet>
#include <QSqlDatabase>

namespace businessplan {

namespace {

[[noreturn]] void fallo(const QString &texto)
{
    throw common::VbError::providerError(texto);
}

// A read with its values bound; throws on a failure.
void consultar(data::Recordset &rs, const QSqlDatabase &db, const QString &sql, const QVariantList &valores)
{
    if (!rs.open(db, sql, valores))
        fallo(rs.lastErrorText());
}

// How many lines of that type the model holds in the database.
qint64 lineasGuardadas(const QSqlDatabase &db, qint64 idano, int tipogasto)
{
    data::Recordset rs;
    consultar(rs, db,
              QStringLiteral("SELECT COUNT(*) FROM mobe_otros_gastos WHERE idano = ? AND tipogasto = ?"),
              { idano, tipogasto });
    return rs.hasCurrentRow() ? rs.value(0).toLongLong() : 0;
}

// The number columns of the lines by the table's declaration (SQLite's
// driver types them as text).
QSet<QString> columnasNumericas(const QSqlDatabase &db)
{
    QSet<QString> columnas;
    QString error;
    for (const data::SqlDialect::DeclaredColumn &c :
         data::SqlDialect::forDatabase(db).declaredColumns(db, QStringLiteral("mobe_otros_gastos"), &error)) {
        // Matching a part of the name covers forms such as BIGINT or DECIMAL(10,2) in any letter
        // case. Columns of other types are left out and get no 0 in a new line.
        const QString tipo = c.type.toLower();
        if (tipo.contains(u"int") || tipo.contains(u"double") || tipo.contains(u"float")
            || tipo.contains(u"real") || tipo.contains(u"numeric") || tipo.contains(u"decimal"))
            columnas.insert(c.name.toLower());
    }
    // A partial list would leave number cells of the new lines without their 0, so the creation
    // stops instead.
    if (!error.isEmpty())
        fallo(QStringLiteral("No se pueden leer las columnas de la tabla mobe_otros_gastos: %1").arg(error));
    return columnas;
}

// The default lines of a model without lines of that type, in one
// transaction held exclusively for the model and type: a second workstation
// that opens the model at the same time finds them made and adds none, and a
// model deleted meanwhile gets none.
void crearLineas(data::Recordset &lineas, data::OConexionBasedatos &programa, const QSqlDatabase &db,
                 qint64 idempresa, qint64 idano, int tipogasto)
{
    data::Recordset conceptos;
    consultar(conceptos, db,
              QStringLiteral("SELECT idgasto, concepto FROM mobe_otros_gastos_tipos WHERE tipogasto = ? "
                             "ORDER BY idgasto"),
              { tipogasto });
    // A type without concepts is no failure: the model just opens with no lines.
    if (conceptos.recordCount() == 0)
        return;
    // The keys first: their counter is written on a connection of its own,
    // which an open write transaction on the same SQLite file would block.
    const qint64 primera = programa.reservarClaves(conceptos.recordCount());
    // The call gives the first key of a run, one for each concept: with 3 concepts and 41
    // returned, the lines take 41, 42 and 43.
    if (primera == 0)
        fallo(programa.ErrorString);
    // The key joins model and type, as in "7/1", so the two types of one model do not wait for
    // each other. The slash keeps model 1 with type 12 apart from model 11 with type 2.
    data::TransactionGuard transaccion(
        db, { QStringLiteral("mobe_otros_gastos"), QStringLiteral("%1/%2").arg(idano).arg(tipogasto) });
    if (!transaccion.isActive())
        fallo(transaccion.textoFallo());
    // The caller found no lines before the exclusive hold began, so the count is repeated under
    // it. When another workstation was first, the reserved keys go unused and its lines are read
    // instead.
    if (lineasGuardadas(db, idano, tipogasto) > 0) {
        transaccion.rollback();
        if (!lineas.requery())
            fallo(lineas.lastErrorText());
        return;
    }
    // A model deleted from another workstation gets no lines.
    QString motivo;
    if (!data::modeloVigente(db, idano, &motivo))
        fallo(motivo);
    const QSet<QString> numericas = columnasNumericas(db);
    qint64 clave = primera;
    for (int fila = 0; fila < conceptos.recordCount(); ++fila) {
        if (!lineas.addNew())
            fallo(lineas.lastErrorText());
        // The zeros must come before the named fields below; set afterwards, they would wipe the
        // keys and the periodicity.
        for (int c = 0; c < lineas.fieldCount(); ++c) {
            if (numericas.contains(lineas.fieldName(c).toLower()))
                lineas.setValue(c, 0);
        }
        lineas.setValue(u"idmobe_otros_gastos", clave++);
        lineas.setValue(u"idempresa", idempresa);
        lineas.setValue(u"idano", idano);
        lineas.setValue(u"idgasto", conceptos.valueAt(fila, 0));
        lineas.setValue(u"concepto", conceptos.valueAt(fila, 1));
        // Code 1 has factor 1, so a new line's amount counts as monthly until the user changes it.
        lineas.setValue(u"periodicidad", 1);
        lineas.setValue(u"tipogasto", tipogasto);
        if (!lineas.update())
            fallo(lineas.lastErrorText());
    }
    if (!transaccion.commit())
        fallo(transaccion.textoFallo());
    // The calculations work on the current row, so the recordset is left on its first line, not on
    // the last one added.
    lineas.moveFirst();
}

// The sum of a column over every line held, the current row untouched; an
// empty cell counts 0.
double suma(const data::Recordset &lineas, QStringView campo)
{
    // The column is looked up once, and the loop then reads by row and column number without
    // moving the cursor.
    const int c = lineas.fieldIndex(campo);
    if (c < 0)
        (void)lineas.value(campo); // the recordset's error for a missing field
    double total = 0.0;
    for (int fila = 0; fila < lineas.recordCount(); ++fila) {
        const QVariant v = lineas.valueAt(fila, c);
        if (!common::isMissingValue(v))
            total = common::vbAdd(total, common::CDbl(v));
    }
    return total;
}

double leer(const data::Recordset &rs, QStringView campo)
{
    // Unlike suma, it puts no 0 in place of an empty cell; the value goes to CDbl as it is.
    return common::CDbl(rs.value(campo));
}

} // namespace

double FactorPeriodicidad(const QVariant &periodicidad)
{
    // An empty, unreadable or unknown code, such as 7 or 2.5, gives 0 instead of an error, so the
    // line adds nothing to the monthly and yearly figures.
    if (common::isMissingValue(periodicidad))
        return 0.0;
    double codigo = 0.0;
    try {
        codigo = common::CDbl(periodicidad);
    } catch (const common::VbError &) {
        return 0.0;
    }
    if (codigo == 1.0)
        return 1.0;
    if (codigo == 2.0)
        return 1.0 / 2.0;
    if (codigo == 3.0)
        return 1.0 / 3.0;
    if (codigo == 4.0)
        return 1.0 / 4.0;
    // From here the code is no longer the number of months: 5 spreads the amount over 6 and 6 over
    // 12. An amount of 600 gives 100 a month with code 5 and 50 with code 6.
    if (codigo == 5.0)
        return 1.0 / 6.0;
    if (codigo == 6.0)
        return 1.0 / 12.0;
    return 0.0;
}

bool AbrirOtrosGastos(data::Recordset &lineas, data::OConexionBasedatos &programa, qint64 idempresa,
                      qint64 idano, int tipogasto, common::MessageService &mensajes)
{
    // Any type other than TipoServicios is reported under the taxes prefix.
    const QStringView prefijo
        = tipogasto == TipoServicios ? u"Error en ServiciosExterioes_init: " : u"Error en tributos_init: ";
    return common::trappedWithPrefix(mensajes, prefijo, false, [&] {
        const QSqlDatabase db = programa.ConexionPersistente();
        if (!db.isValid() || !db.isOpen())
            fallo(programa.ErrorString);
        if (!lineas.open(db,
                         QStringLiteral("SELECT * FROM mobe_otros_gastos WHERE idano = ? AND tipogasto = ? "
                                        "ORDER BY idgasto"),
                         { idano, tipogasto }))
            fallo(lineas.lastErrorText());
        if (!programa.EsTablaVacia(lineas))
            return true;
        try {
            crearLineas(lineas, programa, db, idempresa, idano, tipogasto);
        } catch (...) {
            // The transaction is rolled back: the rows held follow the database.
            if (lineas.editMode() != data::Recordset::EditMode::None)
                lineas.cancelUpdate();
            // Its result is ignored so that the first failure, thrown again below, is the one the
            // user is told.
            lineas.requery();
            throw;
        }
        return true;
    });
}

bool CalculoServiciosExteriores(data::Recordset &lineas, TotalesServicios *totales,
                                common::MessageService &mensajes)
{
    using namespace common;
    return trappedWithPrefix(mensajes, u"Error en CalculoServiciosExteriores: ", false, [&] {
        // Each step reads cells written by an earlier one, so the order matters. With amount 600,
        // VAT 21 and code 3: VAT 126, monthly base 200, monthly VAT 42, yearly base 2400 and 2904
        // with VAT.
        lineas.setValue(u"cuotaiva",
                        vbMultiply(vbDivide(leer(lineas, u"iva"), 100.0), leer(lineas, u"importe")));
        const double factor = FactorPeriodicidad(lineas.value(u"periodicidad"));
        lineas.setValue(u"prorrateo_mensual_bi", vbMultiply(leer(lineas, u"importe"), factor));
        lineas.setValue(u"prorrateo_mensual_iva", vbMultiply(leer(lineas, u"cuotaiva"), factor));
        lineas.setValue(u"total_anual_bi", vbMultiply(leer(lineas, u"prorrateo_mensual_bi"), 12.0));
        lineas.setValue(u"total_con_iva",
                        vbAdd(vbMultiply(leer(lineas, u"prorrateo_mensual_bi"), 12.0),
                              vbMultiply(12.0, leer(lineas, u"prorrateo_mensual_iva"))));
        // Filled by position: yearly base, monthly VAT, monthly base. This order must stay in step
        // with the fields of TotalesServicios.
        const TotalesServicios t { suma(lineas, u"total_anual_bi"), suma(lineas, u"prorrateo_mensual_iva"),
                                   suma(lineas, u"prorrateo_mensual_bi") };
        // Reached only when everything before succeeded; after a failure the caller's totals are
        // unchanged, though some cells of the row may already be set.
        if (totales)
            *totales = t;
        return true;
    });
}

double MensualServicios(const data::Recordset &lineas)
{
    // A closed recordset counts as 0. No wrapper stands here, so an error from the sum reaches the
    // caller.
    return lineas.isOpen() ? suma(lineas, u"prorrateo_mensual_bi") : 0.0;
}

bool Calculotributos(data::Recordset &lineas, double *totalTributos, common::MessageService &mensajes)
{
    using namespace common;
    return trappedWithPrefix(mensajes, u"Error en Calculotributos: ", false, [&] {
        const double factor = FactorPeriodicidad(lineas.value(u"periodicidad"));
        // Taxes carry no VAT, so only the two base columns are written. An amount of 1200 with
        // code 6 gives 100 a month and 1200 a year.
        lineas.setValue(u"prorrateo_mensual_bi", vbMultiply(factor, leer(lineas, u"importe")));
        lineas.setValue(u"total_anual_bi", vbMultiply(12.0, leer(lineas, u"prorrateo_mensual_bi")));
        // The total handed back is yearly, while the funding calculation takes the monthly column
        // of the same lines.
        const double total = suma(lineas, u"total_anual_bi");
        if (totalTributos)
            *totalTributos = total;
        return true;
    });
}

} // namespace businessplan
