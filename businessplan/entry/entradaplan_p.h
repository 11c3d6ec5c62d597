#pragma once

// EntradaPlan's private part, shared by its source files.
#include "businessplan/entry/entradaplan.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"

namespace businessplan {

struct EntradaPlan::Privado
{
    explicit Privado(Entradas entradas)
        : e(entradas)
    { }

    Entradas e;
    qint64 idempresa = 0;
    qint64 idano = 0;
    data::Recordset datos;
    data::Recordset sueldos;
    data::Recordset formas;
    data::Recordset servicios;
    data::Recordset tributos;
    data::Recordset elementos;
    data::Recordset presupuesto;
    data::Recordset prestamos;
    data::Recordset descripciones;
    TablasNomina tablas;
    // The tests' failure inside the funding store (pruebaTrasPrestamos).
    PruebaAlmacen pruebaTrasPrestamos;
    // The tests' step before a row save commits (ponerPruebaAntesDeConfirmar).
    std::function<void()> pruebaAntesDeConfirmar;
    // The last failure to make a description row, told to the user.
    QString falloDescripcion;

    // Opens `rs` on the model's rows of `tabla` (its key the primary key),
    // ordered by the column `orden` when one is given.
    bool abrirDelModelo(data::Recordset &rs, const QString &tabla, QString *error, const QString &orden = {})
    {
        rs.setBaseTable(tabla);
        QString sql = QStringLiteral("SELECT * FROM %1 WHERE idano = ?").arg(tabla);
        if (!orden.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + orden;
        if (rs.open(e.programa.ConexionPersistente(), sql, { idano }))
            return true;
        *error = rs.lastErrorText();
        return false;
    }
};

// Writes the pending row of `rs` (a row of model `idano`) after checking, in
// the same transaction, that the model still exists (data::modeloVigente):
// in the transaction open on its connection, else in one of its own. False
// with the reason in *error, nothing written; the pending edit stays, also
// when its own transaction fails to commit after the write. In its own
// transaction `antesDeConfirmar` (tests only) runs just before the commit.
bool guardarFilaDelModelo(data::Recordset &rs, qint64 idano, QString *error,
                          const std::function<void()> &antesDeConfirmar = {});
// The same around any write of a row of `rs` (`escribir`, which gives its
// failure's reason in its argument).
bool escribirFilaDelModelo(data::Recordset &rs, qint64 idano, QString *error,
                           const std::function<bool(QString *error)> &escribir,
                           const std::function<void()> &antesDeConfirmar = {});

} // namespace businessplan
