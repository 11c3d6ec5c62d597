#pragma once

// The layout table karn_griddatos of the local report database, as the
// shipped one holds it, with the rows a test gives: the line dialogs read
// each row's code, level and projection-data flag in position order.
#include "strategic/engine/tests/support/empresafixture.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace estrategiatest {

struct LineaRejilla
{
    QString campo;
    QVariant nivel; // Null: a row without level
    bool dps = false;
};

inline bool crearRejillaDPS(const QSqlDatabase &db, const QList<LineaRejilla> &lineas)
{
    if (!ejecutar(db,
                  QStringLiteral("CREATE TABLE karn_griddatos (id INTEGER, posicion INTEGER, nombre TEXT, "
                                 "campo TEXT, formula TEXT, paso TEXT, tipodps INTEGER, mostrarcero TEXT, "
                                 "editable INTEGER, nivel INTEGER, dps INTEGER, subtotal INTEGER)")))
        return false;
    int posicion = 0;
    for (const LineaRejilla &l : lineas) {
        ++posicion;
        if (!insertar(db, QStringLiteral("karn_griddatos"),
                      { { QStringLiteral("id"), posicion },
                        { QStringLiteral("posicion"), posicion * 10 },
                        { QStringLiteral("nombre"), QStringLiteral("Línea %1").arg(posicion) },
                        { QStringLiteral("campo"), l.campo },
                        { QStringLiteral("nivel"), l.nivel },
                        { QStringLiteral("dps"), l.dps ? -1 : 0 },
                        { QStringLiteral("editable"), -1 },
                        { QStringLiteral("subtotal"), -1 } }))
            return false;
    }
    return true;
}

} // namespace estrategiatest
