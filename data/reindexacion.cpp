/*
 * Moves a company and its models to new record keys inside one transaction. The run reads the
 * typed codes, refuses those already taken and changes the company row, then builds prepared
 * updates from a fixed list plus whatever key columns the database catalogue shows. Those updates
 * run once per model, and four tables are then renumbered by the company key that the passes have
 * just written, so the two stages cannot be swapped. One Ejecucion carries the connection and the
 * error text through the run, and each early return leaves without a commit.
 */
#include "data/reindexacion.h"

#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/transactionguard.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariantList>

#include <algorithm>
#include <vector>

namespace data {

namespace {

// How a statement of a model's pass changes its column: the model key (N
// where K), the company key (C where the old company key), or the company
// key of the rows already on the model's new key (C where idano is N).
enum class Cambio { Modelo, Empresa, EmpresaDelModelo };

// Holds no SQL of its own: the WHERE column and the two bound values of the UPDATE follow from
// cambio.
struct SentenciaFija
{
    QStringView tabla;
    QStringView columna;
    Cambio cambio;
};

// The statements of a model's pass, in their order.
constexpr SentenciaFija kPasoModelo[] = {
    { u"anomodelo", u"idano", Cambio::Modelo },
    { u"anomodelo", u"idempresa", Cambio::Empresa },
    { u"analisis", u"idempresa", Cambio::Empresa },
    { u"contablebalance", u"idano", Cambio::Modelo },
    { u"contablebalance", u"idempresa", Cambio::EmpresaDelModelo },
    { u"contablepyg", u"idano", Cambio::Modelo },
    { u"contablepyg", u"idempresa", Cambio::EmpresaDelModelo },
    { u"mod201p4", u"idano", Cambio::Modelo },
    { u"mod201p4", u"idempresa", Cambio::EmpresaDelModelo },
    { u"mod201p5", u"idano", Cambio::Modelo },
    { u"mod201p5", u"idempresa", Cambio::EmpresaDelModelo },
    { u"dinamico", u"idano", Cambio::Modelo },
    { u"dinamico", u"idempresa", Cambio::Empresa },
    { u"estructuradecostesvariables", u"idano", Cambio::Modelo },
    { u"graficos", u"idempresa", Cambio::Empresa },
};

// The rows given fresh keys after the passes: the table, its key, and the
// table and column that point at that key (carried along), with that
// table's own key.
struct ClavesNuevas
{
    // Handed to pasoFallido once the table is done, so a test can stop the run after exactly this
    // table.
    Reindexacion::Paso paso;
    QStringView tabla;
    QStringView clave;
    QStringView tablaQueApunta;
    QStringView columnaQueApunta;
    // The update of a pointing row goes by this key and not by the old pointer value, so a row
    // already moved to a fresh key cannot match a second time.
    QStringView claveQueApunta;
};

// The two pages come before the statement tables, so when a pointer is carried along, the page row
// is already read under its fresh key.
constexpr ClavesNuevas kClavesNuevas[] = {
    { Reindexacion::Paso::ClavesMod201p4, u"mod201p4", u"idmod201p4", {}, {}, {} },
    { Reindexacion::Paso::ClavesMod201p5, u"mod201p5", u"idmod201p5", {}, {}, {} },
    { Reindexacion::Paso::ClavesContablePyG, u"contablepyg", u"idcontablepyg", u"mod201p5", u"idcontablepyg",
      u"idmod201p5" },
    { Reindexacion::Paso::ClavesContableBalance, u"contablebalance", u"idcontablebalance", u"mod201p4",
      u"idcontablebalance", u"idmod201p4" },
};

bool esColumnaModelo(const QString &columna)
{
    return columna.compare(u"idano", Qt::CaseInsensitive) == 0
        || columna.compare(u"idanomodelo", Qt::CaseInsensitive) == 0;
}

// The key column of that name as the catalogue spells it; empty when the
// table has none.
QString columnaDe(const Reindexacion::TablaConClaves &t, QStringView nombre)
{
    // Case is ignored because the names asked for are lower-case literals, while the catalogue may
    // report, say, IdEmpresa; its spelling is the one that gets quoted.
    if (t.columnaEmpresa.compare(nombre, Qt::CaseInsensitive) == 0)
        return t.columnaEmpresa;
    for (const QString &c : t.columnasModelo) {
        if (c.compare(nombre, Qt::CaseInsensitive) == 0)
            return c;
    }
    return QString();
}

// One run: the connection, its dialect and the first failure's text.
class Ejecucion
{
public:
    explicit Ejecucion(const QSqlDatabase &db)
        : m_db(db)
        , m_dialecto(SqlDialect::forDatabase(db))
    { }

    const QString &error() const { return m_error; }
    void fallar(const QString &texto) { m_error = texto; }

    // Values are bound later, so one prepared query can serve many rows. On failure nothing is
    // returned and the text is in m_error.
    std::optional<QSqlQuery> preparar(const QString &sql)
    {
        QSqlQuery q(m_db);
        // Results are read once from first to last, and this mode has to be set before the query
        // is prepared.
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            m_error = textoFalloUsuario(q);
            return std::nullopt;
        }
        return q;
    }

    // Binds by position, so valores must follow the order of the question marks: in the updates
    // the new value, then the one to match. It can be called again on the same query with other
    // values.
    bool ejecutar(QSqlQuery &q, const QVariantList &valores)
    {
        for (int i = 0; i < valores.size(); ++i)
            q.bindValue(i, valores.at(i));
        if (!q.exec()) {
            m_error = textoFalloUsuario(q);
            return false;
        }
        return true;
    }

    // The first value of each row of a bound query, as keys.
    std::optional<QList<qint64>> claves(const QString &sql, const QVariantList &valores)
    {
        // No value means that the query failed; an empty list means that it ran and found no rows.
        // Callers treat the two differently.
        std::optional<QSqlQuery> q = preparar(sql);
        if (!q || !ejecutar(*q, valores))
            return std::nullopt;
        QList<qint64> lista;
        while (q->next())
            lista << q->value(0).toLongLong();
        return lista;
    }

    bool ejecutar(const QString &sql, const QVariantList &valores)
    {
        std::optional<QSqlQuery> q = preparar(sql);
        return q && ejecutar(*q, valores);
    }

    QString nombre(const QString &identificador) const { return m_dialecto.quoteIdentifier(identificador); }

private:
    // A QSqlDatabase copy is a handle on the same connection, so the statements of a run fall
    // inside the transaction opened on it.
    QSqlDatabase m_db;
    const SqlDialect &m_dialecto;
    QString m_error;
};

struct Preparada
{
    // Prepared once and executed again in later passes with other values.
    QSqlQuery consulta;
    Cambio cambio;
};

// The statements of a model's pass on the tables the database has: the fixed
// ones first, then every other company or model key the catalogue finds.
std::optional<std::vector<Preparada>> prepararPaso(Ejecucion &e,
                                                   const QList<Reindexacion::TablaConClaves> &tablas)
{
    QHash<QString, const Reindexacion::TablaConClaves *> porNombre;
    for (const Reindexacion::TablaConClaves &t : tablas)
        porNombre.insert(t.tabla.toLower(), &t);
    // Lower-case "table.column" of the columns the fixed statements change.
    QSet<QString> hechas { QStringLiteral("empresas.idempresa") };
    std::vector<Preparada> lista;
    // Prepares one UPDATE and notes its column in hechas, so the catalogue loop does not change
    // that column twice. False means that preparing failed, with the text in e.
    auto anadir = [&](const QString &tabla, const QString &columna, Cambio cambio,
                      const QString &columnaModelo) -> bool {
        const QString t = e.nombre(tabla);
        const QString c = e.nombre(columna);
        // With company 3 going to 50 and model 5 to 100, contablebalance first gets idano = 100
        // where idano = 5, then idempresa = 50 where idano = 100. The second finds its rows only
        // because the first ran before it.
        const QString condicion = cambio == Cambio::EmpresaDelModelo ? e.nombre(columnaModelo) : c;
        std::optional<QSqlQuery> q
            = e.preparar(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + c
                         + QStringLiteral(" = ? WHERE ") + condicion + QStringLiteral(" = ?"));
        if (!q)
            return false;
        lista.push_back({ std::move(*q), cambio });
        hechas.insert(tabla.toLower() + u'.' + columna.toLower());
        return true;
    };
    for (const SentenciaFija &s : kPasoModelo) {
        const Reindexacion::TablaConClaves *t = porNombre.value(s.tabla.toString());
        if (!t)
            continue;
        // A column the table lacks: its statement has nothing to change
        // (the program database's `analisis` carries no company key).
        const QString columna = columnaDe(*t, s.columna);
        const QString columnaModelo
            = s.cambio == Cambio::EmpresaDelModelo ? columnaDe(*t, u"idano") : QString();
        // A table with idempresa but no idano loses its EmpresaDelModelo statement here. Its
        // column is then not in hechas, so the loop below adds an update that goes by the old
        // company key.
        if (columna.isEmpty() || (s.cambio == Cambio::EmpresaDelModelo && columnaModelo.isEmpty()))
            continue;
        if (!anadir(t->tabla, columna, s.cambio, columnaModelo))
            return std::nullopt;
    }
    // Picks up key columns that kPasoModelo does not name, such as an idanomodelo, so a table
    // added to the database takes part without a new entry there.
    for (const Reindexacion::TablaConClaves &t : tablas) {
        for (const QString &columna : t.columnasModelo) {
            if (!hechas.contains(t.tabla.toLower() + u'.' + columna.toLower())
                && !anadir(t.tabla, columna, Cambio::Modelo, QString()))
                return std::nullopt;
        }
        if (!t.columnaEmpresa.isEmpty()
            && !hechas.contains(t.tabla.toLower() + u'.' + t.columnaEmpresa.toLower())
            && !anadir(t.tabla, t.columnaEmpresa, Cambio::Empresa, QString()))
            return std::nullopt;
    }
    return lista;
}

// Fresh keys for the company's rows of one table, in key order, and the rows
// that point at them carried along. One block of keys for the table.
bool darClavesNuevas(Ejecucion &e, OConexionBasedatos &conexion, const ClavesNuevas &c, qint64 idEmpresa)
{
    const QString tabla = c.tabla.toString();
    const QString clave = c.clave.toString();
    // idEmpresa has to be the company's new key, because the passes have already rewritten
    // idempresa on these rows.
    const std::optional<QList<qint64>> antiguas
        = e.claves(QStringLiteral("SELECT ") + clave + QStringLiteral(" FROM ") + tabla
                       + QStringLiteral(" WHERE idempresa = ? ORDER BY ") + clave,
                   { idEmpresa });
    if (!antiguas)
        return false;
    if (antiguas->isEmpty())
        return true;
    // The rows that point at one of them, by their own key.
    QList<QPair<qint64, qint64>> queApuntan;
    if (!c.tablaQueApunta.isEmpty()) {
        // Read before any key changes, while the pointers still match the old keys in the
        // subquery. Each pair is the pointing row's own key and the old key it points at.
        std::optional<QSqlQuery> q = e.preparar(
            QStringLiteral("SELECT ") + c.claveQueApunta + QStringLiteral(", ") + c.columnaQueApunta
            + QStringLiteral(" FROM ") + c.tablaQueApunta + QStringLiteral(" WHERE ") + c.columnaQueApunta
            + QStringLiteral(" IN (SELECT ") + clave + QStringLiteral(" FROM ") + tabla
            + QStringLiteral(" WHERE idempresa = ?)"));
        if (!q || !e.ejecutar(*q, { idEmpresa }))
            return false;
        while (q->next())
            queApuntan.append({ q->value(0).toLongLong(), q->value(1).toLongLong() });
    }
    // One call reserves as many consecutive keys as there are rows. Its failure value is 0, which
    // leaves no query error behind, so the text is set by hand.
    const qint64 primera = conexion.reservarClaves(antiguas->size());
    if (primera == 0) {
        e.fallar(QStringLiteral("No se ha podido obtener una clave nueva."));
        return false;
    }
    QHash<qint64, qint64> nuevas;
    std::optional<QSqlQuery> cambio
        = e.preparar(QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + clave
                     + QStringLiteral(" = ? WHERE ") + clave + QStringLiteral(" = ?"));
    if (!cambio)
        return false;
    // Fresh keys follow the order of the old ones: 12, 15 and 40 with primera 901 become 901, 902
    // and 903.
    for (qsizetype i = 0; i < antiguas->size(); ++i) {
        const qint64 nueva = primera + i;
        nuevas.insert(antiguas->at(i), nueva);
        if (!e.ejecutar(*cambio, { nueva, antiguas->at(i) }))
            return false;
    }
    if (queApuntan.isEmpty())
        return true;
    std::optional<QSqlQuery> arrastre = e.preparar(
        QStringLiteral("UPDATE ") + c.tablaQueApunta + QStringLiteral(" SET ") + c.columnaQueApunta
        + QStringLiteral(" = ? WHERE ") + c.claveQueApunta + QStringLiteral(" = ?"));
    if (!arrastre)
        return false;
    // Both queries filter by the same company, so apuntada is expected in nuevas; value() would
    // give 0 for a key that is not there.
    for (const auto &[fila, apuntada] : queApuntan) {
        if (!e.ejecutar(*arrastre, { nuevas.value(apuntada), fila }))
            return false;
    }
    return true;
}

Reindexacion::Salida salida(Reindexacion::Resultado resultado, const QString &mensaje)
{
    Reindexacion::Salida s;
    s.resultado = resultado;
    s.mensaje = mensaje;
    return s;
}

} // namespace

// Only a reference is kept, so the connection object must outlive this one.
Reindexacion::Reindexacion(OConexionBasedatos &conexion)
    : m_conexion(conexion)
{ }

std::optional<qint64> Reindexacion::leerCodigo(const QString &texto)
{
    // Spaces around the code are allowed: " 007 " gives 7, while "+5", "1.5", "0" and an empty
    // text give nothing.
    const QString limpio = texto.trimmed();
    // Digits are checked by hand because toLongLong alone would also take a sign.
    if (limpio.isEmpty()
        || !std::all_of(limpio.cbegin(), limpio.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    // Overflow shows up in ok: 9223372036854775807 passes, 9223372036854775808 does not.
    const qint64 valor = limpio.toLongLong(&ok);
    if (!ok || valor <= 0)
        return std::nullopt;
    return valor;
}

QList<Reindexacion::TablaConClaves> Reindexacion::tablasConClaves(const QSqlDatabase &db, QString *error)
{
    // Cleared first because the list can also be empty without a failure; the text is what tells
    // the two apart.
    if (error)
        error->clear();
    const SqlDialect &dialecto = SqlDialect::forDatabase(db);
    QStringList nombres = db.tables(QSql::Tables);
    std::sort(nombres.begin(), nombres.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QList<TablaConClaves> tablas;
    for (const QString &nombre : nombres) {
        // Names are quoted as the catalogue spells them; none of ours needs more.
        if (!SqlDialect::isPlainIdentifier(nombre))
            continue;
        TablaConClaves t;
        t.tabla = nombre;
        QString fallo;
        const QList<SqlDialect::DeclaredColumn> columnas = dialecto.declaredColumns(db, nombre, &fallo);
        // One unreadable table drops the whole list, since a partial one would leave that table's
        // rows on their old keys.
        if (!fallo.isEmpty()) {
            if (error)
                *error = QStringLiteral("No se pueden leer las columnas de la tabla %1: %2").arg(nombre, fallo);
            return {};
        }
        for (const SqlDialect::DeclaredColumn &columna : columnas) {
            if (!SqlDialect::isPlainIdentifier(columna.name))
                continue;
            if (columna.name.compare(u"idempresa", Qt::CaseInsensitive) == 0)
                t.columnaEmpresa = columna.name;
            else if (esColumnaModelo(columna.name))
                t.columnasModelo << columna.name;
        }
        if (!t.columnaEmpresa.isEmpty() || !t.columnasModelo.isEmpty())
            tablas << t;
    }
    return tablas;
}

// A company without models gives an empty list, not a failure; *error is written only on failure.
std::optional<QList<qint64>> Reindexacion::modelosDeEmpresa(qint64 idEmpresa, QString *error)
{
    QSqlDatabase db = m_conexion.ConexionPersistente();
    if (!db.isValid() || !db.isOpen()) {
        if (error)
            *error = QStringLiteral("No hay conexión con la base de datos.");
        return std::nullopt;
    }
    Ejecucion e(db);
    std::optional<QList<qint64>> modelos = e.claves(
        QStringLiteral("SELECT idano FROM anomodelo WHERE idempresa = ? ORDER BY idano"), { idEmpresa });
    if (!modelos && error)
        *error = e.error();
    return modelos;
}

// The codes are checked before any row changes. From then on c is the company's new key and n the
// new key of the model in hand.
Reindexacion::Salida Reindexacion::ejecutar(const Entradas &entradas)
{
    const std::optional<qint64> empresa = leerCodigo(entradas.codigoEmpresa);
    if (!empresa)
        return salida(Resultado::CodigoEmpresaNoValido, TextoCodigoEmpresa.toString());
    const std::optional<qint64> ano = leerCodigo(entradas.codigoAno);
    if (!ano)
        return salida(Resultado::CodigoAnoNoValido, TextoCodigoAno.toString());
    const qint64 c = *empresa;
    const qint64 antigua = entradas.idEmpresaAntigua;
    auto fallo = [](const QString &descripcion) {
        return salida(Resultado::Fallo, PrefijoError + descripcion);
    };

    QSqlDatabase db = m_conexion.ConexionPersistente();
    if (!db.isValid() || !db.isOpen())
        return fallo(QStringLiteral("No hay conexión con la base de datos."));
    // On SQLite the keys are drawn on this same connection, inside the
    // transaction; on the servers on a connection of their own.
    TransactionGuard transaccion(db);
    if (!transaccion.isActive())
        return fallo(transaccion.textoFallo());
    // Declared after transaccion and so destroyed before it, as are the queries below: none is
    // left when the guard ends the transaction.
    Ejecucion e(db);
    // True only when fallarEn is set and answers with a text. The text goes into e, so a forced
    // failure is reported through e.error() like a real one.
    auto pasoFallido = [&](Paso paso) {
        const QString texto = entradas.fallarEn ? entradas.fallarEn(paso) : QString();
        if (!texto.isEmpty())
            e.fallar(texto);
        return !texto.isEmpty();
    };

    // Codes already taken by another company or model.
    const std::optional<QList<qint64>> otraEmpresa
        = e.claves(QStringLiteral("SELECT idempresa FROM empresas WHERE idempresa = ? AND idempresa <> ?"),
                   { c, antigua });
    if (!otraEmpresa)
        return fallo(e.error());
    // A row here belongs to another company. With c equal to antigua the query finds nothing, so a
    // company may keep its code.
    if (!otraEmpresa->isEmpty())
        return salida(Resultado::EmpresaEnUso, PrefijoEmpresaEnUso + QString::number(c) + u'.');
    if (!entradas.modelos.isEmpty()) {
        // Only the first model takes the typed code. A hit can also be a later model of the same
        // company: with models 5 and 8, typing 8 is refused because the check excepts just 5.
        const std::optional<QList<qint64>> otroModelo
            = e.claves(QStringLiteral("SELECT idano FROM anomodelo WHERE idano = ? AND idano <> ?"),
                       { *ano, entradas.modelos.first() });
        if (!otroModelo)
            return fallo(e.error());
        if (!otroModelo->isEmpty())
            return salida(Resultado::ModeloEnUso, PrefijoModeloEnUso + QString::number(*ano) + u'.');
    }

    // The company row is changed apart from the passes, which is why prepararPaso starts with this
    // column marked as done.
    if (!e.ejecutar(QStringLiteral("UPDATE empresas SET idempresa = ? WHERE idempresa = ?"), { c, antigua })
        || pasoFallido(Paso::Empresa))
        return fallo(e.error());

    QString falloTablas;
    const QList<TablaConClaves> tablas = tablasConClaves(db, &falloTablas);
    if (!falloTablas.isEmpty())
        return fallo(falloTablas);
    std::optional<std::vector<Preparada>> paso = prepararPaso(e, tablas);
    if (!paso)
        return fallo(e.error());
    // Its resultado is Fallo until the commit has succeeded, and it is returned only from the end.
    Salida hecha;
    // The company-wide statements change rows in the first pass only; with no
    // model they run once all the same.
    auto pasada = [&](bool primera, qint64 k, qint64 n) {
        for (Preparada &p : *paso) {
            // One run is enough: the condition is the old company key, so it takes in the rows of
            // every model at once.
            if (p.cambio == Cambio::Empresa && !primera)
                continue;
            // k is 0 in the run for a company without models, where there is no model key to
            // match.
            if (p.cambio != Cambio::Empresa && k == 0)
                continue;
            // The SET value comes first, then the WHERE value. EmpresaDelModelo matches on n and
            // not on k, because its rows have already been moved to n in this pass.
            const QVariantList valores = p.cambio == Cambio::Modelo ? QVariantList { n, k }
                : p.cambio == Cambio::Empresa                       ? QVariantList { c, antigua }
                                                                    : QVariantList { c, n };
            if (!e.ejecutar(p.consulta, valores))
                return false;
        }
        return true;
    };
    if (entradas.modelos.isEmpty() && !pasada(true, 0, 0))
        return fallo(e.error());
    // With models 5 and 8 and the typed code 100, model 5 becomes 100; if DameKey then gives 201,
    // model 8 becomes 201, and one more key is drawn at the end.
    qint64 n = *ano;
    for (qsizetype i = 0; i < entradas.modelos.size(); ++i) {
        if (!pasada(i == 0, entradas.modelos.at(i), n))
            return fallo(e.error());
        hecha.modelos << n;
        // The next model's key, drawn after each pass (the last one's stays
        // unused).
        n = m_conexion.DameKey();
        // 0 is the failure value of DameKey and ends the run, after the last model too.
        if (n == 0)
            return fallo(QStringLiteral("No se ha podido obtener una clave nueva."));
        if (entradas.claveSiguiente)
            entradas.claveSiguiente(n);
    }
    if (pasoFallido(Paso::Modelos))
        return fallo(e.error());

    for (const ClavesNuevas &claves : kClavesNuevas) {
        if (!darClavesNuevas(e, m_conexion, claves, c) || pasoFallido(claves.paso))
            return fallo(e.error());
    }
    if (!transaccion.commit())
        return fallo(transaccion.textoFallo());
    hecha.resultado = Resultado::Hecho;
    hecha.idEmpresa = c;
    return hecha;
}

} // namespace data
