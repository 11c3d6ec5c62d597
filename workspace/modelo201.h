#pragma once

namespace common {
class MessageService;
}

namespace data {
class OConexionBasedatos;
class Recordset;
} // namespace data

namespace workspace {

namespace CorvaneModule {

// Derives the model's rows of mod201p4 and mod201p5 from its statement rows:
// `filaBalance` and `filaPyG`, updatable recordsets on the program database
// positioned on the model's contablebalance and contablepyg rows. The page
// rows are selected by the balance row's idempresa and idano (the first by
// key is rewritten; a missing one is added with a key from `conexion` and the
// link to its statement row); Null statement columns become 0 and both
// statement rows are saved. Writes on filaBalance's connection, inside the
// caller's transaction: on a failure it shows "Error al generar el Modelo 201
// Dual de este modelo contable: " + description (critical icon) through
// `mensajes`, drops the edits still pending on the two statement rows and
// answers false, for the caller to roll back.
bool GenerarModelo201Dual(data::Recordset &filaBalance, data::Recordset &filaPyG,
                          data::OConexionBasedatos &conexion, common::MessageService &mensajes);

} // namespace CorvaneModule

} // namespace workspace
