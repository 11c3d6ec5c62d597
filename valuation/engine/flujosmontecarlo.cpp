/*
 * Reads the flte values of montecarlo in idmontecarlo order; an empty table gives an empty list.
 */
#include "valuation/engine/flujosmontecarlo.h"

#include "valuation/engine/consulta_p.h"

#include <QSqlError>

namespace valuation {

QList<double> FlujosMontecarlo(const QSqlDatabase &informes)
{
    QSqlQuery q(informes);
    q.setForwardOnly(true);
    ejecutar(q, QStringLiteral("SELECT flte FROM montecarlo ORDER BY idmontecarlo"));
    QList<double> flujos;
    while (q.next())
        flujos.append(q.value(0).toDouble());
    // next() returns false both at the end and on an error, so a broken read would otherwise pass
    // as a shorter list.
    if (q.lastError().isValid())
        throw falloSql(q);
    return flujos;
}

} // namespace valuation
