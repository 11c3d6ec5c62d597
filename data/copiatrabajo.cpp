#include "data/copiatrabajo.h"

#include "data/sqldialect.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

namespace data {

namespace {

Q_LOGGING_CATEGORY(lcCopiaTrabajo, "vennick.data.workingcopy")

} // namespace

void sinEsperaDeDisco(const QSqlDatabase &db)
{
    if (SqlDialect::forDatabase(db).engine() != SqlDialect::Engine::SQLite)
        return;
    QSqlQuery q(db);
    for (const char *pragma :
         { "PRAGMA journal_mode = MEMORY", "PRAGMA synchronous = OFF", "PRAGMA secure_delete = FAST" }) {
        if (!q.exec(QLatin1String(pragma)))
            qCWarning(lcCopiaTrabajo) << pragma << ":" << q.lastError().text();
    }
}

} // namespace data
