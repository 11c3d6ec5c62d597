#pragma once

#include <QSqlDatabase>
#include <QString>

namespace data {

// What a save says when its model was deleted from another workstation.
QString textoModeloBorrado();

// The check of a save of model `idano`, run inside the save's open
// transaction before anything is written: true when the model's row of
// anomodelo still exists. The servers lock that row (SELECT ... FOR UPDATE)
// and SQLite takes the file's write lock at once, so a delete from another
// workstation waits for the save to end and cannot slip in between. False
// with textoModeloBorrado() in *error when the row is gone, or with the
// database's reason when the check fails (or no transaction is open on db);
// the caller then rolls back and writes nothing.
bool modeloVigente(const QSqlDatabase &db, qint64 idano, QString *error);

} // namespace data
