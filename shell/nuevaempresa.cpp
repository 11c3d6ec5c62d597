/*
 * Computes default dates for the new-company wizard, keeps its two years a fixed distance apart
 * and reads the period types from the database. The date rules depend only on their arguments,
 * with today passed in as hoy. Both coupling functions go through acoplar, differing only in the
 * sign of the distance.
 */
#include "shell/nuevaempresa.h"

#include "data/oconexionbasedatos.h"
#include "data/sqlfailure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace shell::NuevaEmpresa {

namespace {

// d with its year replaced; 29 February becomes the 28th in a common year.
QDate conAno(QDate d, int ano)
{
    QDate r(ano, d.month(), d.day());
    // With d valid, the same day and month can be missing only for 29 February: 29-02-2020 moved
    // to 2019 becomes 28-02-2019.
    if (!r.isValid())
        r = QDate(ano, d.month(), 28);
    return r;
}

QDate acoplar(QDate cambiada, QDate otra, int anos)
{
    if (!cambiada.isValid())
        return otra;
    const int ano = cambiada.year() + anos;
    return otra.isValid() ? conAno(otra, ano) : QDate(ano, 1, 1);
}

} // namespace

QDate hastaPorDefecto(QDate hoy)
{
    return QDate(hoy.year() - 1, 1, 1);
}

QDate desdePorDefecto(common::ProgramId programa, QDate hoy)
{
    // halvex's start is year N, the last closed year; its model starts at N-1.
    if (programa == common::ProgramId::Halvex)
        return QDate(hoy.year() - 1, 12, 31);
    // For hoy 10-05-2024 the default end is 01-01-2023, so this gives 31-12-2018.
    return QDate(hastaPorDefecto(hoy).year() - AnosAcoplados, 12, 31);
}

bool muestraFechas(common::ProgramId programa)
{
    return programa == common::ProgramId::Quintara;
}

bool fondoBlanco(common::ProgramId programa)
{
    return programa == common::ProgramId::Halvex;
}

QDate hastaAcoplado(QDate desde, QDate hastaActual)
{
    return acoplar(desde, hastaActual, AnosAcoplados);
}

QDate desdeAcoplado(QDate hasta, QDate desdeActual)
{
    return acoplar(hasta, desdeActual, -AnosAcoplados);
}

QList<TipoTrimestre> leerTiposTrimestre(QSqlDatabase db, QString *error)
{
    QList<TipoTrimestre> tipos;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT nombre, valor FROM tipotrimestres ORDER BY valor"))) {
        if (error) {
            *error = data::textoFalloUsuario(q);
            // A blank description is replaced, so a failed query leaves text in *error while an
            // empty table leaves it empty.
            if (error->trimmed().isEmpty())
                *error = QStringLiteral("no se pudo leer la tabla tipotrimestres");
        }
        return {};
    }
    while (q.next())
        tipos.append({ q.value(0).toString(), q.value(1).toInt() });
    if (error)
        error->clear();
    return tipos;
}

QList<TipoTrimestre> leerTiposTrimestre(data::OConexionBasedatos &conexion, QString *error)
{
    return leerTiposTrimestre(conexion.ConexionPersistente(), error);
}

} // namespace shell::NuevaEmpresa
