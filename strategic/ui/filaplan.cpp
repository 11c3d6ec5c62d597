/*
 * Returns the key of a model's row in mobe_datos, creating the row when there is none. A new row
 * is built in layers on one recordset: a start value by declared type for each column, then the
 * fixed defaults, then Null for the target columns, and last the insert. The layers must keep this
 * order, because each overwrites values the one before it wrote. The failures checked here leave
 * as std::runtime_error, so the caller gets either a key or an exception.
 */
#include "strategic/ui/filaplan.h"

#include "common/variants.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "strategic/engine/politicas.h"
#include "strategic/ui/columnastabla.h"

#include <QHash>
#include <QSqlDatabase>
#include <QVariant>

#include <stdexcept>

namespace strategic {

namespace {

// What a column of a new row starts with by its declared type: text empty,
// numbers 0, dates and binaries Null.
QVariant valorInicial(const QString &tipoDeclarado)
{
    // Substring tests, text first: "VARCHAR(50)" gives an empty text and "timestamp" gives Null
    // through "time". A type that matches nothing, an empty one included, falls through to 0.
    const QString t = tipoDeclarado.toLower();
    if (t.contains(u"char") || t.contains(u"text") || t.contains(u"clob"))
        return QStringLiteral("");
    if (t.contains(u"date") || t.contains(u"time") || t.contains(u"blob") || t.contains(u"bytea")
        || t.contains(u"binary"))
        return common::nullValue();
    return 0;
}

// A company without a row, or with a missing name, gives an empty text; only a failed query
// throws.
QString nombreEmpresa(const QSqlDatabase &db, qint64 idempresa)
{
    data::Recordset empresa;
    if (!empresa.open(db, QStringLiteral("SELECT nombre FROM empresas WHERE idempresa = ?"), { idempresa }))
        throw std::runtime_error(empresa.lastErrorText().toStdString());
    const QVariant nombre = empresa.hasCurrentRow() ? empresa.value(0) : QVariant();
    return common::isMissingValue(nombre) ? QStringLiteral("") : nombre.toString();
}

} // namespace

qint64 asegurarFilaPlan(data::OConexionBasedatos &empresa, qint64 idano, qint64 idempresa)
{
    const QSqlDatabase db = conexionAbierta(empresa);

    data::Recordset plan;
    if (!plan.open(db, QStringLiteral("SELECT * FROM mobe_datos WHERE idano = ? ORDER BY idmobe_datos"),
                   { idano }))
        throw std::runtime_error(plan.lastErrorText().toStdString());
    // With several rows for the model the lowest key wins. The row found is returned unchanged,
    // and idempresa is not used.
    if (plan.hasCurrentRow())
        return plan.value(u"idmobe_datos").toLongLong();

    const QString valorada = nombreEmpresa(db, idempresa);
    const qint64 clave = empresa.DameKey();
    if (clave == 0)
        throw std::runtime_error("No se ha podido obtener una clave nueva.");

    // Every column first 0 (text empty), by the table's own declaration.
    QHash<QString, QString> tipos;
    QString fallo;
    // Names are lower-cased here and again at the lookup, so the two sources may differ in case.
    for (const data::SqlDialect::DeclaredColumn &c :
         data::SqlDialect::forDatabase(db).declaredColumns(db, QStringLiteral("mobe_datos"), &fallo))
        tipos.insert(c.name.toLower(), c.type);
    if (!fallo.isEmpty())
        throw std::runtime_error(
            QStringLiteral("No se pueden leer las columnas de la tabla mobe_datos: %1").arg(fallo).toStdString());
    if (!plan.addNew())
        throw std::runtime_error(plan.lastErrorText().toStdString());
    for (int i = 0; i < plan.fieldCount(); ++i)
        plan.setValue(i, valorInicial(tipos.value(plan.fieldName(i).toLower())));

    const QList<QPair<QStringView, QVariant>> valores {
        { u"idmobe_datos", clave },
        { u"idano", idano },
        { u"idempresa", idempresa },
        { u"porcentaje_umbral_insolvencia", 10 },
        { u"autoempleo", data::SqlDialect::falseValue() },
        { u"politica_cobros_pagos_clientes", 1 },
        { u"politica_cobros_pagos_proveedores", 1 },
        { u"tasa_libre_riesgo", 3.75 },
        { u"min_de_grado_autonomia_exigido", 39 },
        { u"empresavaloradora", QStringLiteral("") },
        { u"empresavalorada", valorada },
        { u"probabilidad_maxima_default", 10 },
        { u"teststress", data::SqlDialect::trueValue() },
        { u"experimentos", 500 },
    };
    // Replaces the start values of these columns only; the others keep the one their type gave
    // them.
    for (const auto &[columna, valor] : valores)
        plan.setValue(columna, valor);
    // The targets start left empty, not as targets of 0.
    for (QStringView prefijo : PrefijosObjetivo) {
        for (int k = 1; k <= 3; ++k)
            plan.setValue(QString(prefijo + QString::number(k)), common::nullValue());
    }
    if (!plan.update()) {
        // The error text is copied before cancelUpdate, so that cancelling cannot replace it.
        const QString error = plan.lastErrorText();
        plan.cancelUpdate();
        throw std::runtime_error(error.toStdString());
    }
    return clave;
}

} // namespace strategic
