#pragma once

// The report variables a valuation leaves for the working-capital chart, in
// a store in memory.
#include "common/memoryreportvariables.h"

#include <QList>
#include <utility>

namespace capitaltest {

// A balance sheet of 1,000,000 €: assets 40 % fixed and 60 % current; net
// worth 50 %, long-term debts 20 %, current debts 30 %.
inline void llenarMasas(common::MemoryReportVariables &store)
{
    const QList<std::pair<QString, double>> filas {
        { QStringLiteral("@%af@"), 40 },    { QStringLiteral("@%ac@"), 60 },
        { QStringLiteral("@%n@"), 50 },     { QStringLiteral("@%idve@"), 0 },
        { QStringLiteral("@%pryg@"), 0 },   { QStringLiteral("@%pf@"), 20 },
        { QStringLiteral("@%pc@"), 30 },    { QStringLiteral("@af@"), 400000 },
        { QStringLiteral("@ac@"), 600000 }, { QStringLiteral("@n@"), 500000 },
        { QStringLiteral("@idve@"), 0 },    { QStringLiteral("@pryg@"), 0 },
        { QStringLiteral("@pf@"), 200000 }, { QStringLiteral("@pc@"), 300000 },
    };
    for (const auto &[nombre, valor] : filas)
        store.addRow(0, nombre, QStringLiteral("M")).valor = common::Currency(valor);
}

} // namespace capitaltest
