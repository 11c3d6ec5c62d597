#pragma once

#include <QList>
#include <QSqlDatabase>

namespace valuation {

// The free cash flows of every Monte-Carlo experiment in table `montecarlo`
// of the local report database, in `idmontecarlo` order: the years of the
// first experiment, then those of the next. A Null flow reads as 0. Throws
// common::VbError with the database's reason when the query fails.
QList<double> FlujosMontecarlo(const QSqlDatabase &informes);

} // namespace valuation
