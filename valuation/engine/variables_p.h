#pragma once

// Writing the run's report variables.
#include "common/reportvariables.h"

#include <QString>
#include <QVariant>

namespace common {
class MessageService;
}

namespace valuation {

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
    common::CorvaneModule::GuardarVariable(*store, n, v, rst, err, &mensajes);
}

} // namespace valuation
