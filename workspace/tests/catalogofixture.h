#pragma once

// The tables of the local catalogue of analyses on a test database (the
// catalogue is a local file in a run; its writes are the same SQL on every
// engine) and small rows for them.
#include "data/sqldialect.h"
#include "data/tests/support/programfixture.h"

#include <QSqlDatabase>
#include <QStringList>

namespace catalogotest {

using datatest::ejecutar;

inline bool crearCatalogo(const QSqlDatabase &db)
{
    const QString opciones = data::SqlDialect::forDatabase(db).tableOptions();
    const QStringList tablas {
        QStringLiteral("CREATE TABLE grupoanalisis (idgrupoanalisis BIGINT NOT NULL PRIMARY KEY, "
                       "nombregrupo VARCHAR(255), posicion INTEGER, seleccionado SMALLINT DEFAULT 0, "
                       "observacion TEXT)"),
        QStringLiteral("CREATE TABLE grupoanalisis2analisis (idgrupoanalisis BIGINT NOT NULL, "
                       "idanalisis BIGINT NOT NULL, PRIMARY KEY (idgrupoanalisis, idanalisis))"),
        QStringLiteral("CREATE TABLE analisis_a_realizar (id BIGINT NOT NULL PRIMARY KEY, idempresa BIGINT, "
                       "idanalisis BIGINT, epigrafe INTEGER, nombre VARCHAR(255), posicion INTEGER, "
                       "observacion SMALLINT DEFAULT 0, observaciones TEXT)"),
    };
    for (const QString &t : tablas) {
        if (!ejecutar(db, t + opciones))
            return false;
    }
    return true;
}

// The shipped tables the catalogue's operations read besides its own.
inline QStringList tablasPrograma()
{
    return { QStringLiteral("contadorclaves"), QStringLiteral("analisis") };
}

inline bool analisis(const QSqlDatabase &db, qint64 id, const QString &nombre, int posicion, int epigrafe = 1,
                     int tipo = 0)
{
    return ejecutar(
        db,
        QStringLiteral("INSERT INTO analisis (idanalisis, epigrafe, nombre, posicion, idtipoanalisis) "
                       "VALUES (?, ?, ?, ?, ?)"),
        { id, epigrafe, nombre, posicion, tipo });
}

// A group; `seleccionado` may be a typed Null.
inline bool grupo(const QSqlDatabase &db, qint64 id, int posicion, const QVariant &seleccionado,
                  const QList<qint64> &miembros)
{
    if (!ejecutar(
            db,
            QStringLiteral("INSERT INTO grupoanalisis (idgrupoanalisis, nombregrupo, posicion, seleccionado) "
                           "VALUES (?, ?, ?, ?)"),
            { id, QStringLiteral("Grupo %1").arg(id), posicion, seleccionado }))
        return false;
    for (qint64 a : miembros) {
        if (!ejecutar(db,
                      QStringLiteral(
                          "INSERT INTO grupoanalisis2analisis (idgrupoanalisis, idanalisis) VALUES (?, ?)"),
                      { id, a }))
            return false;
    }
    return true;
}

// The list as "nombre@posicion", in the order the workspace reads it.
inline QStringList lista(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    QStringList filas;
    if (!q.exec(QStringLiteral("SELECT nombre, posicion FROM analisis_a_realizar ORDER BY posicion, nombre")))
        return { q.lastError().text() };
    while (q.next())
        filas << q.value(0).toString() + u'@' + q.value(1).toString();
    return filas;
}

} // namespace catalogotest
