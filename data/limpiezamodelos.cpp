/*
 * Cleans the model tables in two independent ways, each as one transaction. EstructurarBasedeDatos
 * collects the stored companies and the models that belong to them, then walks kTablas and deletes
 * the rows that point to neither. quitarFilasRepetidas merges the rows of `modelo` that share
 * model and year into the one with the lowest key and deletes the others; filasRepetidas works out
 * the same merge without writing it, so its list tells what would go. Inner failures travel as
 * exceptions up to enTransaccion, or to filasRepetidas, and leave as a text for the user.
 */
#include "data/limpiezamodelos.h"

#include "common/currency.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/transactionguard.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace data {

namespace {

// Tables in the order they are cleaned. The fourth value, where given, is the column with the key
// of the model the row belongs to. The keys that stay are read before the first deletion, so the
// verdict on a row does not depend on its table's place; `anomodelo` is last, so rows that point
// to a model go before the model. The names enter the SQL unquoted and must be plain identifiers.
constexpr TablaLimpieza kTablas[] = {
    { u"mod201p4", u"idmod201p4", u"Analizando Mod201P4" },
    { u"mod201p5", u"idmod201p5", u"Analizando Mod201P5" },
    { u"contablebalance", u"idcontablebalance", u"Analizando ContableBalance" },
    { u"contablepyg", u"idcontablepyg", u"Analizando ContablePyG" },
    { u"dinamico", u"iddinamico", u"Analizando Dinamico" },
    { u"graficos", u"idgrafico", u"Analizando Graficos" },
    { u"contablebpgc", u"idcontablebpgc", u"Analizando ContableBPGC" },
    { u"modelo", u"idmodelo", u"Analizando Modelo", u"idanomodelo" },
    { u"graficosevolucion", u"idevolucion", u"Analizando GraficosEvolucion" },
    { u"mobe_datos", u"idmobe_datos", u"Analizando Mobe_Datos", u"idano" },
    { u"mobe_descripciones", u"idmobe_descripciones", u"Analizando Mobe_Descripciones", u"idano" },
    { u"mobe_otros_gastos", u"idmobe_otros_gastos", u"Analizando Mobe_Otros_Gastos", u"idano" },
    { u"mobe_prestamoshipotecarios", u"idprestamo", u"Analizando Mobe_PrestamosHipotecarios", u"idano" },
    { u"mobe_presupuesto_activo_fijo", u"idmobe_presupuesto_activo_fijo",
      u"Analizando Mobe_Presupuesto_Activo_Fijo", u"idano" },
    { u"mobe_sueldos_y_salarios", u"idmobe_sueldos_y_salarios", u"Analizando Mobe_Sueldos_y_Salarios",
      u"idano" },
    { u"anomodelo", u"idano", u"Analizando anomodelo" },
};

// Orphans go in batches of bound keys: few statements, each bound.
constexpr qsizetype kLote = 500;

// A failure that stops the run, with what the user reads of it.
struct Fallo
{
    // Text for the user, taken from the query at the moment it failed.
    QString descripcion;
};

// Call it while `q` still holds its error, before it is prepared or executed again. As it never
// returns, callers need no exit of their own after it.
[[noreturn]] void fallar(const QSqlQuery &q)
{
    throw Fallo { textoFalloUsuario(q) };
}

// Reads the companies once for the whole run. If none is stored the set is empty, and then each
// row that has a company key counts as an orphan.
QSet<qint64> clavesEmpresas(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT idempresa FROM empresas")))
        fallar(q);
    QSet<qint64> claves;
    while (q.next()) {
        if (!common::isNullValue(q.value(0)))
            claves.insert(q.value(0).toLongLong());
    }
    return claves;
}

// Row count used as the end of the progress scale. `tabla` is pasted into the statement, so it
// must come from kTablas and not from input.
qint64 filasDe(const QSqlDatabase &db, const QString &tabla)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + tabla) || !q.next())
        fallar(q);
    return q.value(0).toLongLong();
}

// The models that stay: those of a stored company.
QSet<qint64> clavesModelos(const QSqlDatabase &db, const QSet<qint64> &empresas)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT idano, idempresa FROM anomodelo")))
        fallar(q);
    QSet<qint64> claves;
    while (q.next()) {
        // A model without company is left out, so rows of other tables that point to it are
        // orphans. Its own row later stops the run in claveEmpresa, and the rollback brings those
        // others back.
        if (!common::isNullValue(q.value(0)) && !common::isNullValue(q.value(1))
            && empresas.contains(q.value(1).toLongLong()))
            claves.insert(q.value(0).toLongLong());
    }
    return claves;
}

// The company key of a row as a number: Null and text that is no whole
// number stop the run as they would have stopped the original.
qint64 claveEmpresa(const QVariant &valor)
{
    if (common::isNullValue(valor))
        throw common::VbError::invalidUseOfNull();
    bool ok = false;
    const qint64 clave = valor.toLongLong(&ok);
    if (!ok)
        throw common::VbError::typeMismatch();
    return clave;
}

// Deletes the rows of `tabla` whose `columna` is one of `claves`, a batch
// at a time; `alBorrar` gets the rows each batch removed.
void borrarPorClave(const QSqlDatabase &db, const QString &tabla, const QString &columna,
                    const std::vector<qint64> &claves, const std::function<void(qint64)> &alBorrar)
{
    const QString inicio = QStringLiteral("DELETE FROM ") + tabla + QStringLiteral(" WHERE ") + columna
        + QStringLiteral(" IN (");
    QSqlQuery lote(db);
    qsizetype preparado = 0;
    for (size_t desde = 0; desde < claves.size(); desde += kLote) {
        const qsizetype n = qsizetype(qMin<size_t>(kLote, claves.size() - desde));
        // The statement depends only on the number of marks, so it is prepared again just when
        // that number changes: 1200 keys run as 500, 500 and 200, three executions with two
        // preparations.
        if (n != preparado) {
            const QString marcas = QStringList(n, QStringLiteral("?")).join(u',');
            if (!lote.prepare(inicio + marcas + u')'))
                fallar(lote);
            preparado = n;
        }
        for (qsizetype i = 0; i < n; ++i)
            lote.bindValue(int(i), claves[desde + size_t(i)]);
        if (!lote.exec())
            fallar(lote);
        // Qt gives -1 when the number of rows cannot be determined; the size of the batch then
        // stands for it.
        const int borradas = lote.numRowsAffected();
        if (alBorrar)
            alBorrar(borradas >= 0 ? borradas : n);
    }
}

// One table: its rows read whole, each company key tested, the orphans
// deleted by their key. The rows are read in the table's own order: inside
// the one transaction the order changes nothing, and reading along an index
// of the company would fetch every row a second time.
void limpiarTabla(const QSqlDatabase &db, const TablaLimpieza &t, const QSet<qint64> &empresas,
                  const QSet<qint64> &modelos, qint32 &contador, const AvisoLimpieza &aviso)
{
    const QString tabla = t.tabla.toString();
    const QString clave = t.clave.toString();
    const QString texto = t.texto.toString();
    const qint64 maximo = filasDe(db, tabla);
    // Reads `contador` at each call, so the caller sees the running total over the tables done so
    // far. An empty `aviso` is allowed.
    auto avisar = [&](qint64 posicion) {
        if (aviso)
            aviso(texto, posicion, maximo, contador);
    };
    avisar(0);

    // Keys are gathered first and deleted after the block has closed the query, so no row is
    // deleted from a table while it is still being read.
    std::vector<qint64> huerfanas;
    {
        QSqlQuery q(db);
        // A server hands the whole answer over first, so that the
        // connection is free while the caller repaints (a timer may query);
        // SQLite steps through its file without holding anything up.
        q.setForwardOnly(SqlDialect::forDatabase(db).engine() == SqlDialect::Engine::SQLite);
        const bool deModelo = !t.modelo.isEmpty();
        if (!q.exec(QStringLiteral("SELECT ") + clave + QStringLiteral(", idempresa")
                    + (deModelo ? QStringLiteral(", ") + t.modelo.toString() : QString()) + QStringLiteral(" FROM ")
                    + tabla))
            fallar(q);
        // About a hundred reports a table: 1234 rows give a step of 12. Below 100 rows the
        // division gives 0, and the minimum of 1 keeps the remainder below from dividing by zero.
        const qint64 paso = qMax<qint64>(1, maximo / 100);
        qint64 posicion = 0;
        while (q.next()) {
            // Evaluated for each row before the model is looked at, so a Null company ends the run
            // even where the model alone would have made the row an orphan.
            const bool sinEmpresa = !empresas.contains(claveEmpresa(q.value(1)));
            // Unlike the company, a Null model is accepted: the row is then judged by its company
            // alone.
            const bool sinModelo = deModelo && !common::isNullValue(q.value(2))
                && !modelos.contains(q.value(2).toLongLong());
            if (sinEmpresa || sinModelo)
                huerfanas.push_back(q.value(0).toLongLong());
            ++posicion;
            // The last row is left to the report after the loop; otherwise the end would be told
            // twice.
            if (posicion % paso == 0 && posicion < maximo)
                avisar(posicion);
        }
        // next() returns false at the end and on an error alike. Without this test a reading cut
        // short would pass for a complete one.
        if (q.lastError().isValid())
            fallar(q);
        avisar(posicion);
    }
    if (huerfanas.empty())
        return;

    const bool sonModelos = t.tabla == u"anomodelo";
    // The cost structures of a batch of orphan models go before the models.
    const QString columnaModelo = QStringLiteral("idano");
    const QString costes = QStringLiteral("estructuradecostesvariables");
    // The split is made here, although borrarPorClave has its own, so that the cost structures and
    // the models of the same keys go together. Each part fits in a single batch there.
    for (size_t desde = 0; desde < huerfanas.size(); desde += kLote) {
        const std::vector<qint64> parte(huerfanas.begin() + qsizetype(desde),
                                        huerfanas.begin() + qsizetype(qMin(desde + kLote, huerfanas.size())));
        // The empty callback keeps the cost structures out of `contador`: only rows of the tables
        // in kTablas are counted.
        if (sonModelos)
            borrarPorClave(db, costes, columnaModelo, parte, {});
        // Reading has already brought the position to the end, so from here on only the count
        // moves in the report.
        borrarPorClave(db, tabla, clave, parte, [&](qint64 borradas) {
            contador += qint32(borradas);
            avisar(maximo);
        });
    }
}

} // namespace

// The span looks at a constant array with static storage, so it stays valid for as long as the
// program runs.
std::span<const TablaLimpieza> tablasLimpieza()
{
    return kTablas;
}

namespace {

// The figures the history window stores for a year, and those it works out
// of them (each the sum of its parts; a sum of empty cells stays empty).
struct CifraModelo
{
    QStringView columna;
    QStringView rotulo; // the history grid's caption
};
// This list drives the merge from end to end: leerRepetidas selects and reads the columns in this
// order, unirAno compares and writes them. A column used as a part in kSumasModelo must be here
// too, or its value would always be missing from the sum.
constexpr CifraModelo kCifrasModelo[] = {
    { u"activofijointangible", u"Inmovilizado intangible neto" },
    { u"aaactivointangible", u"Amortización acumulada del inmovilizado intangible" },
    { u"activofijomaterial", u"Inmovilizado material neto" },
    { u"aaactivomaterial", u"Amortización acumulada del inmovilizado material" },
    { u"inversionescontrol", u"Inversiones en empresas del grupo y asociadas" },
    { u"ext", u"Existencias" },
    { u"cli", u"Deudores comerciales y otras cuentas a cobrar" },
    { u"neto", u"Patrimonio neto" },
    { u"resultado", u"Resultado del ejercicio" },
    { u"prestamos", u"Deudas con entidades de crédito" },
    { u"acreedores", u"Acreedores comerciales y otras cuentas a pagar" },
    { u"dai", u"Amortización del inmovilizado" },
    { u"intereses", u"Gastos financieros" },
};
// `partes` does not own its elements. They live as long as kSumasModelo does; a copy taken from a
// temporary Suma would be left pointing at nothing.
struct Suma
{
    QStringView columna;
    std::initializer_list<QStringView> partes;
};
// `cc_explotacion` is not here because it is a difference, not a sum; unirAno works it out from
// the two totals.
const Suma kSumasModelo[] = {
    { u"activofijofuncionalneto", { u"activofijointangible", u"activofijomaterial", u"inversionescontrol" } },
    { u"acexplotacion", { u"ext", u"cli" } },
    { u"pcexplotacion", { u"acreedores" } },
};

using CifrasAno = QHash<QString, QVariant>;

// A row as read. `fila` is what the caller finally receives; the other two serve only the merge.
struct FilaLeida
{
    FilaRepetida fila;
    bool visible = false;
    CifrasAno cifras;
};

// A year's kept row after the merge: its key, the values to write (none when
// nothing moved into it) and the rows that go.
struct UnionAno
{
    qint64 conservada = 0;
    // Column name to new value. It can hold `visible` alone, when no figure moved but a hidden
    // kept row takes over the visibility of another.
    CifrasAno escribir;
    QList<FilaRepetida> quitadas;
};

// A missing column and a Null both give nullopt. Zero is a figure like any other: in the kept row
// it stays and is not filled from elsewhere.
std::optional<double> cifra(const CifrasAno &c, QStringView columna)
{
    const QVariant v = c.value(columna.toString());
    if (common::isNullValue(v) || !v.isValid())
        return std::nullopt;
    return v.toDouble();
}

QString textoCifra(double v)
{
    return QLocale(QLocale::Spanish, QLocale::Spain).toString(v, 'f', 2);
}

// One year's rows, the lowest key first: the lowest is the row the history
// window and the valuation read and write, so it stays; a figure it lacks
// comes from the last saved row that has it, a figure it holds stays (a
// different one of another row is named), and the sums are worked out again
// when a figure moved.
UnionAno unirAno(QList<FilaLeida> &filas)
{
    // `filas` must hold at least one row and come sorted by key, as the query of leerRepetidas
    // delivers it; the first is taken as the lowest without a test.
    FilaLeida &base = filas.first();
    UnionAno u;
    u.conservada = base.fila.idmodelo;
    bool movida = false;
    bool visible = base.visible;
    // From the highest key down, so the latest row that has a figure fills the gap and the earlier
    // ones are compared with it. With rows 10, 14 and 20, where `ext` is empty, 300 and 250, row
    // 20 passes its 250 and row 14 is listed with 300 as a different figure, 250 staying.
    for (qsizetype i = filas.size() - 1; i >= 1; --i) {
        FilaLeida &otra = filas[i];
        visible = visible || otra.visible;
        otra.fila.conservada = base.fila.idmodelo;
        for (const CifraModelo &cm : kCifrasModelo) {
            const QStringView c = cm.columna;
            const std::optional<double> suya = cifra(otra.cifras, c);
            if (!suya)
                continue;
            const std::optional<double> nuestra = cifra(base.cifras, c);
            if (!nuestra) {
                // Written into the base at once: the rows still to come must find the gap filled.
                base.cifras.insert(c.toString(), *suya);
                otra.fila.cifrasPasadas << cm.rotulo.toString();
                movida = true;
            } else if (*nuestra != *suya) {
                otra.fila.cifrasDistintas << QStringLiteral("%1 %2 (queda %3)")
                                                 .arg(cm.rotulo, textoCifra(*suya), textoCifra(*nuestra));
            }
        }
    }
    // A second pass, in ascending key order, because the copies must be taken after the lists of
    // passed and different figures are complete.
    for (qsizetype i = 1; i < filas.size(); ++i)
        u.quitadas << filas.at(i).fila;
    // All figures are written, also those that did not move, so that they and the sums based on
    // them are stored together.
    if (movida) {
        for (const CifraModelo &cm : kCifrasModelo)
            u.escribir.insert(cm.columna.toString(), base.cifras.value(cm.columna.toString()));
        for (const Suma &s : kSumasModelo) {
            common::Currency total;
            bool alguna = false;
            for (QStringView parte : s.partes) {
                if (const std::optional<double> v = cifra(base.cifras, parte)) {
                    total += common::Currency(*v);
                    alguna = true;
                }
            }
            // With `ext` empty and `cli` 500, `acexplotacion` becomes 500; with both empty it
            // becomes a Null typed as double, not 0.
            u.escribir.insert(s.columna.toString(),
                              alguna ? QVariant(total.toDouble()) : QVariant(QMetaType::fromType<double>()));
        }
        // Reads the totals just stored in `escribir`, so it must follow the loop of sums. 500 less
        // 120 gives 380; a single missing side counts as 0, and two missing sides give Null.
        const std::optional<double> ac = cifra(u.escribir, u"acexplotacion");
        const std::optional<double> pc = cifra(u.escribir, u"pcexplotacion");
        u.escribir.insert(QStringLiteral("cc_explotacion"),
                          ac || pc ? QVariant((common::Currency(ac.value_or(0)) - common::Currency(pc.value_or(0)))
                                                  .toDouble())
                                   : QVariant(QMetaType::fromType<double>()));
    }
    // `visible` starts from the kept row and is only joined by "or", so a visible kept row never
    // becomes hidden.
    if (visible != base.visible || movida)
        u.escribir.insert(QStringLiteral("visible"), visible ? SqlDialect::trueValue() : SqlDialect::falseValue());
    return u;
}

// Every row of a year that has more than one, with its figures, and what
// the clean-up does with each year.
QList<UnionAno> leerRepetidas(const QSqlDatabase &db)
{
    const SqlDialect &dialecto = SqlDialect::forDatabase(db);
    QStringList columnas;
    for (const CifraModelo &cm : kCifrasModelo)
        columnas << QStringLiteral("m.") + dialecto.quoteIdentifier(cm.columna.toString());
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The order is part of the method: grouping below compares neighbours, and unirAno needs the
    // lowest key first. The LEFT JOIN keeps rows whose company is gone, with an empty name. A Null
    // model or year equals nothing in SQL, so such rows are not taken as repeated.
    if (!q.exec(QStringLiteral("SELECT m.idmodelo, m.idanomodelo, m.ano, e.nombre, m.visible, %1 FROM modelo m "
                               "LEFT JOIN empresas e ON e.idempresa = m.idempresa "
                               "WHERE EXISTS (SELECT 1 FROM modelo o WHERE o.idanomodelo = m.idanomodelo "
                               "AND o.ano = m.ano AND o.idmodelo <> m.idmodelo) "
                               "ORDER BY m.idanomodelo, m.ano, m.idmodelo")
                    .arg(columnas.join(u", "))))
        fallar(q);
    QList<UnionAno> anos;
    QList<FilaLeida> ano;
    // Merges the group gathered so far and empties it for the next. It runs at each change of
    // model or year and once more after the loop, since nothing follows the last group to close
    // it.
    const auto cerrar = [&] {
        if (ano.size() > 1)
            anos << unirAno(ano);
        ano.clear();
    };
    while (q.next()) {
        FilaLeida f;
        f.fila.idmodelo = q.value(0).toLongLong();
        f.fila.idanomodelo = q.value(1).toLongLong();
        f.fila.ano = q.value(2).toLongLong();
        f.fila.empresa = q.value(3).toString();
        f.visible = !common::isNullValue(q.value(4)) && q.value(4).toInt() != 0;
        // Five columns stand before the figures in the SELECT; a column added there must move this
        // start.
        int i = 5;
        for (const CifraModelo &cm : kCifrasModelo)
            f.cifras.insert(cm.columna.toString(), q.value(i++));
        if (!ano.isEmpty()
            && (ano.first().fila.idanomodelo != f.fila.idanomodelo || ano.first().fila.ano != f.fila.ano))
            cerrar();
        ano << f;
    }
    // Tested before the last group is closed: a reading cut short could leave out rows of that
    // year, and a wrong merge would follow.
    if (q.lastError().isValid())
        fallar(q);
    cerrar();
    return anos;
}

QList<FilaRepetida> quitadasDe(const QList<UnionAno> &anos)
{
    QList<FilaRepetida> filas;
    for (const UnionAno &u : anos)
        filas << u.quitadas;
    return filas;
}

// Runs `trabajo` in one transaction on the shared connection: committed when
// it returns, rolled back when it throws; the description of a failure in
// the return value, nullopt on success.
std::optional<QString> enTransaccion(OConexionBasedatos &conexion,
                                     const std::function<void(QSqlDatabase &)> &trabajo)
{
    // The connection is tested first, so a closed one gives a plain message and no transaction is
    // attempted. It is the presence of the returned value that means failure, not its text.
    QSqlDatabase db = conexion.ConexionPersistente();
    if (!db.isValid() || !db.isOpen())
        return QStringLiteral("No hay conexión con la base de datos.");
    TransactionGuard transaccion(db);
    if (!transaccion.isActive())
        return transaccion.textoFallo();
    // Only these two kinds of exception become a text; another one passes on to the caller.
    try {
        trabajo(db);
    } catch (const Fallo &f) {
        transaccion.rollback();
        return f.descripcion;
    } catch (const common::VbError &e) {
        transaccion.rollback();
        return e.description();
    }
    // A commit that fails is a failure of the whole work, so callers hand over their results only
    // after this has returned nullopt.
    if (!transaccion.commit())
        return transaccion.textoFallo();
    return std::nullopt;
}

} // namespace

// Reads only, hence without enTransaccion. The list is emptied first, so after a failure it is
// empty. `filas` must not be null, while `error` may be.
bool filasRepetidas(OConexionBasedatos &conexion, QList<FilaRepetida> *filas, QString *error)
{
    filas->clear();
    QSqlDatabase db = conexion.ConexionPersistente();
    if (!db.isValid() || !db.isOpen()) {
        if (error)
            *error = QStringLiteral("No hay conexión con la base de datos.");
        return false;
    }
    try {
        *filas = quitadasDe(leerRepetidas(db));
    } catch (const Fallo &f) {
        if (error)
            *error = f.descripcion;
        return false;
    }
    return true;
}

// Works the merge out again inside the transaction instead of accepting a list from the caller, so
// what is written and deleted follows from the rows as they are now.
bool quitarFilasRepetidas(OConexionBasedatos &conexion, QList<FilaRepetida> *quitadas, QString *error)
{
    quitadas->clear();
    QList<FilaRepetida> filas;
    const std::optional<QString> fallo = enTransaccion(conexion, [&filas](QSqlDatabase &db) {
        const QList<UnionAno> anos = leerRepetidas(db);
        const SqlDialect &dialecto = SqlDialect::forDatabase(db);
        QSqlQuery q(db);
        for (const UnionAno &u : anos) {
            if (u.escribir.isEmpty())
                continue;
            QStringList asignaciones;
            QVariantList valores;
            // Assignments and values are collected in the same pass, so each mark meets its own
            // value; the key of the kept row is bound last, for the WHERE.
            for (auto c = u.escribir.cbegin(); c != u.escribir.cend(); ++c) {
                asignaciones << dialecto.quoteIdentifier(c.key()) + QStringLiteral(" = ?");
                valores << c.value();
            }
            // Prepared for each year, because the set of columns differs: sometimes all the
            // figures, sometimes `visible` alone.
            if (!q.prepare(QStringLiteral("UPDATE modelo SET %1 WHERE idmodelo = ?").arg(asignaciones.join(u", "))))
                fallar(q);
            for (const QVariant &v : valores)
                q.addBindValue(v);
            q.addBindValue(u.conservada);
            if (!q.exec())
                fallar(q);
        }
        filas = quitadasDe(anos);
        std::vector<qint64> claves;
        claves.reserve(size_t(filas.size()));
        for (const FilaRepetida &f : filas)
            claves.push_back(f.idmodelo);
        // The kept rows already carry the figures at this point. Should the deletion fail, the
        // updates are rolled back with it.
        borrarPorClave(db, QStringLiteral("modelo"), QStringLiteral("idmodelo"), claves, {});
    });
    if (fallo) {
        if (error)
            *error = *fallo;
        return false;
    }
    *quitadas = filas;
    return true;
}

QString textoFilasRepetidas(const QList<FilaRepetida> &filas, qsizetype maximo)
{
    QStringList lineas;
    for (qsizetype i = 0; i < filas.size() && i < maximo; ++i) {
        const FilaRepetida &f = filas.at(i);
        // The name is cut at 150 characters to keep a line readable; an empty one is what the LEFT
        // JOIN leaves for a company no longer stored.
        const QString empresa = f.empresa.isEmpty()
            ? QStringLiteral("Empresa borrada")
            : QStringLiteral("Empresa «") + f.empresa.left(150) + u'»';
        // The numbers are put into the literal before it is joined to the name, so a "%1" in a
        // company's name stays as it is.
        QString linea = empresa
            + QStringLiteral(", modelo %1, año %2: fila %3").arg(f.idanomodelo).arg(f.ano).arg(f.idmodelo);
        if (f.conservada != 0)
            linea += QStringLiteral(", se une a la fila %1").arg(f.conservada);
        if (!f.cifrasPasadas.isEmpty())
            linea += QStringLiteral("; pasan sus cifras de ") + f.cifrasPasadas.join(u", ");
        if (!f.cifrasDistintas.isEmpty())
            linea += QStringLiteral("; cifras distintas que no pasan: ") + f.cifrasDistintas.join(u", ");
        lineas << linea;
    }
    // With 25 rows and a maximum of 20, twenty lines are followed by "y 5 filas más."
    if (filas.size() > maximo)
        lineas << QStringLiteral("y %1 filas más.").arg(filas.size() - maximo);
    return lineas.join(u'\n');
}

bool EstructurarBasedeDatos(OConexionBasedatos &conexion, qint32 &contador, const AvisoLimpieza &aviso,
                            QString *error)
{
    // The counter grows while batches are deleted, but a failure rolls all of them back, also
    // those of tables already finished. With 5 on entry and 7 rows deleted before the failure it
    // stood at 12 and returns to 5.
    const qint32 antes = contador;
    const std::optional<QString> fallo = enTransaccion(conexion, [&](QSqlDatabase &db) {
        // Both sets are read within the transaction and before the first deletion; the models
        // depend on the companies, so this order is needed.
        const QSet<qint64> empresas = clavesEmpresas(db);
        const QSet<qint64> modelos = clavesModelos(db, empresas);
        for (const TablaLimpieza &t : kTablas)
            limpiarTabla(db, t, empresas, modelos, contador, aviso);
    });
    if (fallo) {
        contador = antes;
        if (error)
            *error = *fallo;
        return false;
    }
    return true;
}

} // namespace data
