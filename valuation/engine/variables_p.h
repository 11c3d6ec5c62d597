#pragma once

// Writing the run's report variables.
#include "common/reportvariables.h"
#include "valuation/engine/consulta_p.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace common {
class MessageService;
}

namespace valuation {

// The results step's table: every write goes through to `tabla`, and the
// first that fails is kept, so that the step ends in failure with it.
class TablaVigilada final : public common::ReportVariableTable
{
public:
    explicit TablaVigilada(common::ReportVariableTable &tabla)
        : m_tabla(tabla)
    { }

    const std::optional<QString> &fallo() const { return m_fallo; }

    int slot() const override { return m_tabla.slot(); }
    QString tableName() const override { return m_tabla.tableName(); }
    bool isEmpty() const override { return m_tabla.isEmpty(); }
    std::optional<common::ReportVariableRow> find(const QString &nombre) const override
    {
        return m_tabla.find(nombre);
    }
    bool write(const QString &nombre, const std::optional<common::Currency> &valor,
               const std::optional<QString> &valortexto, bool err, QString *error) override
    {
        QString motivo;
        if (m_tabla.write(nombre, valor, valortexto, err, &motivo))
            return true;
        if (!m_fallo)
            m_fallo = nombre + QStringLiteral(": ") + motivo;
        if (error)
            *error = motivo;
        return false;
    }
    QList<common::ReportVariableRow> rows() const override { return m_tabla.rows(); }
    bool reset(bool err, QString *error, bool vaciarTextos = false) override
    {
        return m_tabla.reset(err, error, vaciarTextos);
    }

private:
    common::ReportVariableTable &m_tabla;
    std::optional<QString> m_fallo;
};

// The cause the results step fails with after a variable was not written.
inline QString textoVariableNoGuardada(const QString &fallo)
{
    return QStringLiteral("no se ha podido guardar la variable del informe ") + fallo;
}

// Stores one report variable into rst through the store of the run (a number
// or, for a "T" row, a text); without a store nothing is written. err marks
// a value that cannot be computed. An empty text (a name not given, a list
// of no years) is stored empty: stored Null, the report's rules would read
// it "0", as if it held something.
inline void guardar(common::ReportVariableStore *store, common::MessageService &mensajes,
                    common::ReportVariableTable &rst, const QString &nombre, const QVariant &valor,
                    bool err = false)
{
    if (!store)
        return;
    QString n = nombre;
    QVariant v = valor;
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        v = QStringLiteral("");
    // In the results step a variable not written ends the step: nothing
    // more is written after it.
    const auto *vigilada = dynamic_cast<const TablaVigilada *>(&rst);
    const auto seguir = [&] {
        if (vigilada && vigilada->fallo())
            throw falloSql(textoVariableNoGuardada(*vigilada->fallo()));
    };
    seguir();
    common::CorvaneModule::GuardarVariable(*store, n, v, rst, err, &mensajes);
    seguir();
}

} // namespace valuation
