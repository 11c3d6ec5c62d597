/*
 * Fills one mod201p4 row and one mod201p5 row from a balance row and its companion statement row.
 * generar() finds or adds both page rows, turns Nulls in the statement rows into zeros and saves
 * them, then copies or adds up columns as two static lists of Casilla direct. Failed steps throw
 * through falloBaseDatos(), and GenerarModelo201Dual() turns whatever is thrown into a message and
 * false. No transaction is opened here, so writes made before a failure are left for the caller to
 * roll back.
 */
#include "workspace/modelo201.h"

#include "common/errortrap.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "statements/filacontable.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringView>
#include <QVariant>

namespace workspace {

namespace {

// The provider's error number of a failed database operation.
constexpr int ErrorProveedor = -2147467259;

// One box: the column it fills and the statement columns it receives, a
// single one copied as it is, several added up, `resta` taken off.
struct Casilla
{
    // These views point at string literals, which last as long as the program. A view of a
    // temporary QString would dangle in the static lists below.
    QStringView destino;
    // With exactly one entry and no `resta`, the value is copied without conversion; otherwise the
    // entries are added as Doubles.
    QList<QStringView> sumandos;
    // Empty when nothing is taken off.
    QStringView resta = {};
};

// Page 4: every box a copy of one balance column.
const QList<Casilla> &casillasPagina4()
{
    // Built on the first call and shared afterwards. Each entry has a single source and no
    // `resta`, so the whole page takes the copying branch of escribirCasillas().
    static const QList<Casilla> casillas {
        { u"c101", { u"aa" } },
        { u"c102", { u"abi" } },
        { u"c114", { u"abii" } },
        { u"c134", { u"abiii" } },
        { u"c154", { u"abiv" } },
        { u"c155", { u"abv" } },
        { u"c156", { u"abvi" } },
        { u"c157", { u"ac" } },
        { u"c158", { u"adi" } },
        { u"c166", { u"adii" } },
        { u"c175", { u"adiii" } },
        { u"c185", { u"adiv" } },
        { u"c186", { u"adv" } },
        { u"c188", { u"advi" } },
        { u"c189", { u"advii" } },
        { u"c190", { u"tgactivo" } },
        { u"c201", { u"pai" } },
        { u"c202", { u"paii" } },
        { u"c204", { u"paiii" } },
        { u"c210", { u"paiv" } },
        { u"c214", { u"pav" } },
        { u"c215", { u"pavi" } },
        { u"c216", { u"pavii" } },
        { u"c217", { u"paviii" } },
        { u"c220", { u"totalfondospropios" } },
        { u"c225", { u"pb" } },
        { u"c231", { u"pc" } },
        { u"c248", { u"pdi" } },
        { u"c271", { u"pe" } },
        { u"c272", { u"pf" } },
        { u"c273", { u"tgpasivo" } },
    };
    return casillas;
}

// Page 5, in the order the boxes are written.
const QList<Casilla> &casillasPagina5()
{
    // Example: with d1 = 100, d2 = 20 and h2 = 30, c306 receives 100 + 20 - 30 = 90. Totals are
    // computed from the statement columns and not from other boxes: c415 adds h1, h3 and h4 again
    // instead of c405 and c414, so no entry depends on an earlier one.
    static const QList<Casilla> casillas {
        { u"c306", { u"d1", u"d2" }, u"h2" },
        { u"c312", { u"d3a" } },
        { u"c460", { u"dividendosentregados" } },
        { u"prestamos", { u"prestamos" } },
        { u"c313", { u"d3b" } },
        { u"c314", { u"d3a", u"d3b" } },
        { u"c320", { u"d4" } },
        { u"c326", { u"d5" } },
        { u"c333", { u"d6" } },
        { u"c340", { u"d7" } },
        { u"c341", { u"d8" } },
        { u"c342", { u"d9" } },
        { u"c343", { u"d10" } },
        { u"c344", { u"d11" } },
        { u"c345", { u"d12" } },
        { u"c346", { u"d13" } },
        { u"c347", { u"d14" } },
        { u"c348", { u"d15" } },
        { u"c349", { u"d16" } },
        { u"c405", { u"h1" } },
        { u"c414", { u"h3", u"h4" } },
        { u"c415", { u"h1", u"h3", u"h4" } },
        { u"c433", { u"h5", u"h6", u"h7" } },
        { u"c434", { u"h8" } },
        { u"c435", { u"h9" } },
        { u"c436", { u"h10" } },
        { u"c437", { u"h11" } },
        { u"c438", { u"h12" } },
        { u"c439", { u"h13" } },
        { u"c350", { u"dvi" } },
        { u"c440", { u"hvi" } },
    };
    return casillas;
}

[[noreturn]] void falloBaseDatos(const QString &texto)
{
    // Never returns, which lets the callers go on without passing a status back; the text carries
    // the cause up to GenerarModelo201Dual().
    throw common::VbError(ErrorProveedor, texto);
}

// The page rows of the company and model, the first by key first.
void abrirPagina(data::Recordset &pagina, const QSqlDatabase &db, QStringView tabla, QStringView clave,
                 const QVariant &idempresa, const QVariant &idano)
{
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
    if (!pagina.setBaseTable(tabla.toString(), clave.toString()))
        falloBaseDatos(pagina.lastErrorText());
    // Table and column names cannot be bound, so they are quoted into the text, while the two ids
    // are bound. Ordering by key makes the choice stable when several rows match.
    const QString sql = QStringLiteral("SELECT * FROM ") + dialecto.quoteIdentifier(tabla)
        + QStringLiteral(" WHERE ") + dialecto.quoteIdentifier(u"idempresa") + QStringLiteral(" = ? AND ")
        + dialecto.quoteIdentifier(u"idano") + QStringLiteral(" = ? ORDER BY ")
        + dialecto.quoteIdentifier(clave);
    if (!pagina.open(db, sql, { idempresa, idano }))
        falloBaseDatos(pagina.lastErrorText());
}

// A new page row, keyed and linked to its statement row.
void anadirPagina(data::Recordset &pagina, QStringView clave, QStringView enlace, const QVariant &idenlace,
                  const QVariant &idempresa, const QVariant &idano, data::OConexionBasedatos &conexion)
{
    // Leaves the new row pending. Key, link and boxes are saved together by the update at the end
    // of escribirCasillas().
    if (!pagina.addNew())
        falloBaseDatos(pagina.lastErrorText());
    pagina.setValue(u"idano", idano);
    pagina.setValue(u"idempresa", idempresa);
    pagina.setValue(enlace, idenlace);
    // A key of 0 means that none could be obtained, and the row must not be saved under it.
    const qint64 id = conexion.DameKey();
    if (id == 0)
        falloBaseDatos(QStringLiteral("No se pudo obtener una clave nueva"));
    pagina.setValue(clave, id);
}

void guardar(data::Recordset &rs)
{
    // Turns a false from update() into an exception, so a save that fails stops the run.
    if (!rs.update())
        falloBaseDatos(rs.lastErrorText());
}

// The boxes from the statement row, then the page row saved. A copy keeps
// the value as the database gave it; sums and differences are plain Doubles.
void escribirCasillas(data::Recordset &pagina, const data::Recordset &fila, const QList<Casilla> &casillas)
{
    for (const Casilla &c : casillas) {
        if (c.sumandos.size() == 1 && c.resta.isEmpty()) {
            pagina.setValue(c.destino, fila.value(c.sumandos.front()));
            continue;
        }
        // Reached by c306, c314, c414, c415 and c433. generar() has already replaced the Nulls of
        // the row, so the conversions work on zeros instead.
        double total = 0;
        for (QStringView s : c.sumandos)
            total += common::CDbl(fila.value(s));
        if (!c.resta.isEmpty())
            total -= common::CDbl(fila.value(c.resta));
        pagina.setValue(c.destino, total);
    }
    // One save after all the boxes, which for an added page also writes its key and link.
    guardar(pagina);
}

// The order matters: page rows first, then the statement rows without Nulls, and the boxes last,
// because they read those cleaned values.
void generar(data::Recordset &filaBalance, data::Recordset &filaPyG, data::OConexionBasedatos &conexion)
{
    const QSqlDatabase db = filaBalance.database();
    if (!db.isValid() || !db.isOpen())
        falloBaseDatos(QStringLiteral("No hay conexión con la base de datos"));
    // Company and model come from the balance row alone and are not compared with `filaPyG`, so
    // the caller must have both recordsets on the same model.
    const QVariant idempresa = filaBalance.value(u"idempresa");
    const QVariant idano = filaBalance.value(u"idano");

    data::Recordset pagina4;
    data::Recordset pagina5;
    abrirPagina(pagina4, db, u"mod201p4", u"idmod201p4", idempresa, idano);
    abrirPagina(pagina5, db, u"mod201p5", u"idmod201p5", idempresa, idano);
    // An existing page row keeps its key and its link; only its boxes are rewritten further down.
    if (conexion.EsTablaVacia(pagina4))
        anadirPagina(pagina4, u"idmod201p4", u"idcontablebalance", filaBalance.value(u"idcontablebalance"),
                     idempresa, idano, conexion);
    if (conexion.EsTablaVacia(pagina5))
        anadirPagina(pagina5, u"idmod201p5", u"idcontablepyg", filaPyG.value(u"idcontablepyg"), idempresa,
                     idano, conexion);

    // Must precede escribirCasillas(): a copied box takes its column as it stands, so a Null left
    // here would go straight into the page.
    statements::ponerNulosACero(filaBalance);
    guardar(filaBalance);
    statements::ponerNulosACero(filaPyG);
    guardar(filaPyG);

    // Each call saves its own page. If the second one fails, the first is already written and
    // depends on the caller's rollback.
    escribirCasillas(pagina4, filaBalance, casillasPagina4());
    escribirCasillas(pagina5, filaPyG, casillasPagina5());
}

void descartarEdicion(data::Recordset &rs)
{
    // Cancels only when an edit or an addition is pending; a row that was already saved is left
    // alone.
    if (rs.editMode() != data::Recordset::EditMode::None)
        rs.cancelUpdate();
}

} // namespace

namespace CorvaneModule {

bool GenerarModelo201Dual(data::Recordset &filaBalance, data::Recordset &filaPyG,
                          data::OConexionBasedatos &conexion, common::MessageService &mensajes)
{
    // The handler catches every exception type, so none raised while generating gets past this
    // function.
    try {
        generar(filaBalance, filaPyG, conexion);
        return true;
    } catch (...) {
        // Read while the exception is being handled and before the pending edits are dropped, so
        // that it describes the original failure.
        const QString descripcion = common::currentErrorDescription();
        // A pending edit would be written by the caller's next move, after
        // its rollback.
        descartarEdicion(filaBalance);
        descartarEdicion(filaPyG);
        common::showErrorWithPrefix(
            mensajes, u"Error al generar el Modelo 201 Dual de este modelo contable: ", descripcion);
    }
    return false;
}

} // namespace CorvaneModule

} // namespace workspace
