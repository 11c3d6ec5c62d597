/*
 * Keeps the projection settings of a year's lines in step with their database table and draws the
 * price and quantity changes used for projected years. Loading reads the year's rows, inserts a
 * row for each keyed definition that has none, reads the table again and copies the rows into the
 * definitions, matched by key without regard to case. Drawing is separate: a definition remembers
 * one value per projected year and kind of change until it is reset. Loading does not clear those
 * values, so a reset must follow it before new bounds take effect on years already drawn.
 */
#include "statements/definicionproyeccion.h"

#include "common/errortrap.h"
#include "common/textcompare.h"
#include "common/uniformsource.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "data/comprobacionvalores.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/transactionguard.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <array>
#include <vector>

namespace statements {

namespace {

using common::VbError;

// Callers throw the returned error themselves; the number and text are those VB uses for this
// case.
VbError usoNoValidoDeNull()
{
    return VbError(94, QStringLiteral("Uso no válido de Null"));
}

// Generic failure of the data provider, with the database's own text.
VbError falloBaseDatos(const QString &texto)
{
    return VbError(-2147467259, texto);
}

// Columns of karn_definicion_proyecciones, in the order the loader selects them.
enum Columna {
    // These values index the column names, a Fila, the SELECT result and the INSERT placeholders
    // alike. A new column must take the same position here and in columnas(), before NumColumnas,
    // which supplies the size.
    ColId,
    ColIdano,
    ColVarKey,
    ColCampo,
    ColProyectar,
    ColPonderacion,
    ColVariabilidad,
    ColElasticidad,
    ColAño1PrecioMinimo,
    ColAño1PrecioMaximo,
    ColAño1CantidadMinimo,
    ColAño1CantidadMaximo,
    ColAño2PrecioMinimo,
    ColAño2PrecioMaximo,
    ColAño2CantidadMinimo,
    ColAño2CantidadMaximo,
    ColAño3PrecioMinimo,
    ColAño3PrecioMaximo,
    ColAño3CantidadMinimo,
    ColAño3CantidadMaximo,
    ColMasProbablePrecio1,
    ColMasProbablePrecio2,
    ColMasProbablePrecio3,
    ColMasProbableCantidad1,
    ColMasProbableCantidad2,
    ColMasProbableCantidad3,
    ColParteFija,
    ColParteVariable,
    ColModificado,
    NumColumnas
};

const std::array<QString, NumColumnas> &columnas()
{
    // The order must match Columna. A name too many does not compile, but a name too few does and
    // leaves an empty string at the end.
    static const std::array<QString, NumColumnas> nombres {
        QStringLiteral("id"),
        QStringLiteral("idano"),
        QStringLiteral("varkey"),
        QStringLiteral("campo"),
        QStringLiteral("proyectar"),
        QStringLiteral("porcentaje_ponderacion"),
        QStringLiteral("porcentaje_variabilidad_respecto_incn"),
        QStringLiteral("porcentaje_elasticidad"),
        QStringLiteral("año1_precio_minimo"),
        QStringLiteral("año1_precio_maximo"),
        QStringLiteral("año1_cantidad_minimo"),
        QStringLiteral("año1_cantidad_maximo"),
        QStringLiteral("año2_precio_minimo"),
        QStringLiteral("año2_precio_maximo"),
        QStringLiteral("año2_cantidad_minimo"),
        QStringLiteral("año2_cantidad_maximo"),
        QStringLiteral("año3_precio_minimo"),
        QStringLiteral("año3_precio_maximo"),
        QStringLiteral("año3_cantidad_minimo"),
        QStringLiteral("año3_cantidad_maximo"),
        QStringLiteral("masprobable_precio1"),
        QStringLiteral("masprobable_precio2"),
        QStringLiteral("masprobable_precio3"),
        QStringLiteral("masprobable_cantidad1"),
        QStringLiteral("masprobable_cantidad2"),
        QStringLiteral("masprobable_cantidad3"),
        QStringLiteral("partefija"),
        QStringLiteral("partevariable"),
        QStringLiteral("modificado"),
    };
    return nombres;
}

const QString &tabla()
{
    // The bare name, kept unquoted because the column width look-up takes it as well as
    // tablaCitada.
    static const QString nombre = QStringLiteral("karn_definicion_proyecciones");
    return nombre;
}

// The table and its columns as the engine quotes them.
QString tablaCitada(const QSqlDatabase &db)
{
    return data::SqlDialect::forDatabase(db).quoteIdentifier(tabla());
}

QString columnasCitadas(const QSqlDatabase &db)
{
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
    QStringList nombres;
    // SELECT and INSERT both use this list, which is why one set of positions serves reading and
    // writing.
    for (const QString &c : columnas())
        nombres << dialecto.quoteIdentifier(c);
    return nombres.join(u", ");
}

using Fila = std::array<QVariant, NumColumnas>;

// A number column: Null is an invalid use of Null, text that is no number a
// type mismatch.
double numero(const QVariant &valor)
{
    // Null has to be caught before the conversion, so that it is reported as such and not as a
    // type mismatch or a plain 0.
    if (common::isMissingValue(valor))
        throw usoNoValidoDeNull();
    bool ok = false;
    const double x = valor.toDouble(&ok);
    if (!ok)
        throw VbError::typeMismatch();
    return x;
}

// The same, with Null read as 0.
double numeroONulo(const QVariant &valor)
{
    // Only Null is forgiven; text that is no number still ends in a type mismatch.
    return common::isMissingValue(valor) ? 0.0 : numero(valor);
}

// A Single column (VB's CSng: an overflow error beyond the range).
float columnaSingle(const QVariant &valor)
{
    return common::CSng(numero(valor));
}

// A change of price or quantity, a fraction: the two decimals of a percentage
// point the projection dialog takes (3,5 % is 0.035, not 0.04).
constexpr int DecimalesCambio = 4;

float redondeadoSingle(const QVariant &valor)
{
    // Rounds as a Double and narrows afterwards: 0.03456 becomes 0.0346, and the exact half
    // 0.03125 goes to the even digit, 0.0312.
    return common::CSng(common::roundHalfEven(numero(valor), DecimalesCambio));
}

QString texto(const QVariant &valor)
{
    if (common::isMissingValue(valor))
        throw usoNoValidoDeNull();
    return valor.toString();
}

// The model's rows, in key order.
std::vector<Fila> leerFilas(QSqlDatabase &db, qint64 idano)
{
    QSqlQuery q(db);
    // The rows are read once from first to last, so the driver need not keep earlier ones.
    q.setForwardOnly(true);
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
    // The order by id decides which row wins when two share a key, because IndiceFilas keeps the
    // first it meets.
    q.prepare(QStringLiteral("SELECT ") + columnasCitadas(db) + QStringLiteral(" FROM ") + tablaCitada(db)
              + QStringLiteral(" WHERE ") + dialecto.quoteIdentifier(columnas()[ColIdano])
              + QStringLiteral(" = ? ORDER BY ") + dialecto.quoteIdentifier(columnas()[ColId]));
    q.addBindValue(idano);
    if (!q.exec())
        throw falloBaseDatos(data::textoFalloUsuario(q));
    std::vector<Fila> filas;
    while (q.next()) {
        Fila f;
        // The position in the result equals the Columna value, as the SELECT list was built from
        // columnas().
        for (int i = 0; i < NumColumnas; ++i)
            f[i] = q.value(i);
        filas.push_back(std::move(f));
    }
    return filas;
}

// The rows by varkey without regard to case, the first row of each key:
// one look-up per definition, where a search folded every row's key again.
class IndiceFilas
{
public:
    // The index holds pointers into the vector and copies no rows. The vector must outlive it and
    // must not be reassigned or resized while the index is in use.
    explicit IndiceFilas(const std::vector<Fila> &filas)
    {
        m_filas.reserve(qsizetype(filas.size()));
        for (const Fila &f : filas) {
            // A row without a key can match no definition.
            if (common::isMissingValue(f[ColVarKey]))
                continue;
            const QString clave = common::foldCase(f[ColVarKey].toString());
            // QHash::insert would replace the earlier entry, so the test is what keeps the first
            // row. With id 5 as "Ventas" and id 9 as "VENTAS", both fold to one key and id 5
            // stays.
            if (!m_filas.contains(clave))
                m_filas.insert(clave, &f);
        }
    }
    // Answers a null pointer when no row has the key.
    const Fila *buscar(const QString &varKey) const { return m_filas.value(common::foldCase(varKey)); }

private:
    QHash<QString, const Fila *> m_filas;
};

// A new row for a definition that has none: its current settings, weight 1
// and status 2.
void insertarFila(QSqlQuery &q, qint64 id, qint64 idano, const c_Definicion_Proyeccion &d)
{
    const c_evolucion_partida &e = d.Evolucion_partida;
    // Widening keeps the exact value of the Single, so 0.1 is stored as about 0.100000001. Reading
    // narrows it back to the same Single, and the bounds are also rounded to four decimals.
    const auto single = [](float x) {
        return QVariant(static_cast<double>(x));
    };
    Fila f;
    f[ColId] = id;
    f[ColIdano] = idano;
    f[ColVarKey] = d.VarKey;
    f[ColCampo] = d.campo;
    f[ColProyectar] = data::SqlDialect::booleanValue(d.proyectar);
    // The definition's own Porcentaje_ponderacion is not consulted. When the row is loaded back,
    // the definition takes this 1, and likewise the status 2 as its Modificado.
    f[ColPonderacion] = 1.0;
    f[ColVariabilidad] = single(d.Porcentaje_Variabilidad_respecto_INCN);
    f[ColElasticidad] = single(d.Porcentaje_elasticidad);
    f[ColAño1PrecioMinimo] = single(e.Año1_Precio_minimo);
    f[ColAño1PrecioMaximo] = single(e.Año1_Precio_maximo);
    f[ColAño1CantidadMinimo] = single(e.Año1_Cantidad_minimo);
    f[ColAño1CantidadMaximo] = single(e.Año1_Cantidad_maximo);
    f[ColAño2PrecioMinimo] = single(e.Año2_Precio_minimo);
    f[ColAño2PrecioMaximo] = single(e.Año2_Precio_maximo);
    f[ColAño2CantidadMinimo] = single(e.Año2_Cantidad_minimo);
    f[ColAño2CantidadMaximo] = single(e.Año2_Cantidad_maximo);
    f[ColAño3PrecioMinimo] = single(e.Año3_Precio_minimo);
    f[ColAño3PrecioMaximo] = single(e.Año3_Precio_maximo);
    f[ColAño3CantidadMinimo] = single(e.Año3_Cantidad_minimo);
    f[ColAño3CantidadMaximo] = single(e.Año3_Cantidad_maximo);
    f[ColMasProbablePrecio1] = d.MasProbable_precio1;
    f[ColMasProbablePrecio2] = d.MasProbable_precio2;
    f[ColMasProbablePrecio3] = d.MasProbable_precio3;
    f[ColMasProbableCantidad1] = d.MasProbable_cantidad1;
    f[ColMasProbableCantidad2] = d.MasProbable_cantidad2;
    f[ColMasProbableCantidad3] = d.MasProbable_cantidad3;
    f[ColParteFija] = d.ParteFija;
    f[ColParteVariable] = d.ParteVariable;
    f[ColModificado] = 2;
    // NaN or infinity is an overflow, as in the value layer; a text the
    // column cannot hold is refused alike on every engine.
    for (int i = 0; i < NumColumnas; ++i) {
        // The whole row is checked before anything is bound or executed, so a refused value stops
        // the insert of this row.
        const data::FalloSql rechazo = data::comprobarValor(f[i], data::anchoColumna(tabla(), columnas()[i]));
        if (rechazo == data::FalloSql::Desbordamiento)
            throw VbError::overflow();
        if (rechazo != data::FalloSql::Ninguno)
            throw falloBaseDatos(data::textoValorRechazado(rechazo));
    }
    // Each call binds every placeholder anew, so the statement can be reused without a value of
    // the previous row staying behind.
    for (int i = 0; i < NumColumnas; ++i)
        q.bindValue(i, f[i]);
    // The exception leaves CargarDPS before it reaches the commit, so one failed row stops the
    // whole batch.
    if (!q.exec())
        throw falloBaseDatos(data::textoFalloUsuario(q));
}

// Copies a stored row into the definition. Bounds and most probable changes
// are rounded to whole percentage points; a line that varies wholly with
// turnover has no quantity changes of its own.
void cargarFila(const Fila &f, c_Definicion_Proyeccion &d)
{
    // Members are assigned one at a time, so an error in a later column leaves the earlier members
    // with their new values.
    c_evolucion_partida &e = d.Evolucion_partida;
    // Any number other than 0 counts as true, so 1 and -1 read alike.
    d.proyectar = numero(f[ColProyectar]) != 0.0;
    d.Porcentaje_Variabilidad_respecto_INCN = columnaSingle(f[ColVariabilidad]);
    d.Porcentaje_elasticidad = columnaSingle(f[ColElasticidad]);
    e.Año1_Precio_minimo = redondeadoSingle(f[ColAño1PrecioMinimo]);
    e.Año1_Precio_maximo = redondeadoSingle(f[ColAño1PrecioMaximo]);
    e.Año2_Precio_minimo = redondeadoSingle(f[ColAño2PrecioMinimo]);
    e.Año2_Precio_maximo = redondeadoSingle(f[ColAño2PrecioMaximo]);
    e.Año3_Precio_minimo = redondeadoSingle(f[ColAño3PrecioMinimo]);
    e.Año3_Precio_maximo = redondeadoSingle(f[ColAño3PrecioMaximo]);
    // The exact comparison works because 1 has an exact Single form; 0.9999 takes the other
    // branch. Here the stored quantity columns are not read at all, so a Null in them is no error.
    if (d.Porcentaje_Variabilidad_respecto_INCN == 1.0f) {
        e.Año1_Cantidad_minimo = e.Año1_Cantidad_maximo = 0.0f;
        e.Año2_Cantidad_minimo = e.Año2_Cantidad_maximo = 0.0f;
        e.Año3_Cantidad_minimo = e.Año3_Cantidad_maximo = 0.0f;
        d.MasProbable_cantidad1 = d.MasProbable_cantidad2 = d.MasProbable_cantidad3 = 0.0;
    } else {
        e.Año1_Cantidad_minimo = redondeadoSingle(f[ColAño1CantidadMinimo]);
        e.Año1_Cantidad_maximo = redondeadoSingle(f[ColAño1CantidadMaximo]);
        e.Año2_Cantidad_minimo = redondeadoSingle(f[ColAño2CantidadMinimo]);
        e.Año2_Cantidad_maximo = redondeadoSingle(f[ColAño2CantidadMaximo]);
        e.Año3_Cantidad_minimo = redondeadoSingle(f[ColAño3CantidadMinimo]);
        e.Año3_Cantidad_maximo = redondeadoSingle(f[ColAño3CantidadMaximo]);
        // A Null most probable change reads as 0, while a Null in a minimum or maximum ends the
        // load with an error.
        d.MasProbable_cantidad1
            = common::roundHalfEven(numeroONulo(f[ColMasProbableCantidad1]), DecimalesCambio);
        d.MasProbable_cantidad2
            = common::roundHalfEven(numeroONulo(f[ColMasProbableCantidad2]), DecimalesCambio);
        d.MasProbable_cantidad3
            = common::roundHalfEven(numeroONulo(f[ColMasProbableCantidad3]), DecimalesCambio);
    }
    d.MasProbable_precio1 = common::roundHalfEven(numeroONulo(f[ColMasProbablePrecio1]), DecimalesCambio);
    d.MasProbable_precio2 = common::roundHalfEven(numeroONulo(f[ColMasProbablePrecio2]), DecimalesCambio);
    d.MasProbable_precio3 = common::roundHalfEven(numeroONulo(f[ColMasProbablePrecio3]), DecimalesCambio);
    // The fixed and variable parts are rounded to two decimals, not to the four used for changes,
    // and may not be Null.
    d.ParteFija = common::roundHalfEven(numero(f[ColParteFija]), 2);
    d.ParteVariable = common::roundHalfEven(numero(f[ColParteVariable]), 2);
    d.campo = texto(f[ColCampo]);
    d.Modificado = common::CInt(numero(f[ColModificado]));
    d.Porcentaje_ponderacion = columnaSingle(f[ColPonderacion]);
}

} // namespace

// --- c_Definicion_Proyeccion --------------------------------------------------

void c_Definicion_Proyeccion::Aleatorios_Reiniciar(bool EscenarioMasProbable)
{
    // Forgets the remembered draws, so the next request for each year works out a new value. The
    // scenario flag set below applies to those new values.
    for (Sorteo &s : m_precio)
        s = {};
    for (Sorteo &s : m_cantidad)
        s = {};
    m_escenarioMasProbable = EscenarioMasProbable;
}

namespace {

// The members of one kind of change (price or quantity) for projected years 1 to 3.
struct MiembrosDelCambio
{
    // Pointers to members let sortear pick the right fields by year and kind from a table instead
    // of branching over every combination.
    double c_Definicion_Proyeccion::*masProbable;
    float c_evolucion_partida::*minimo;
    float c_evolucion_partida::*maximo;
};

using E = c_evolucion_partida;
using D = c_Definicion_Proyeccion;
// Index 0 is the first projected year, which callers pass as year 3, so the entries serve years 3,
// 4 and 5 in that order.
constexpr MiembrosDelCambio kPrecio[3] = {
    { &D::MasProbable_precio1, &E::Año1_Precio_minimo, &E::Año1_Precio_maximo },
    { &D::MasProbable_precio2, &E::Año2_Precio_minimo, &E::Año2_Precio_maximo },
    { &D::MasProbable_precio3, &E::Año3_Precio_minimo, &E::Año3_Precio_maximo },
};
constexpr MiembrosDelCambio kCantidad[3] = {
    { &D::MasProbable_cantidad1, &E::Año1_Cantidad_minimo, &E::Año1_Cantidad_maximo },
    { &D::MasProbable_cantidad2, &E::Año2_Cantidad_minimo, &E::Año2_Cantidad_maximo },
    { &D::MasProbable_cantidad3, &E::Año3_Cantidad_minimo, &E::Año3_Cantidad_maximo },
};

} // namespace

double c_Definicion_Proyeccion::sortear(qint16 año, bool cantidad, common::UniformSource &aleatorios)
{
    // Years outside 3 to 5 have no change: they answer 0, take no random number and remember
    // nothing. The check also keeps the index año - 3 within 0 to 2.
    if (año < 3 || año > 5)
        return 0.0;
    Sorteo &sorteo = (cantidad ? m_cantidad : m_precio)[año - 3];
    // A repeated request answers the value already drawn, so all calculations for that year
    // between two resets see the same change.
    if (sorteo.sorteado)
        return sorteo.valor;
    const MiembrosDelCambio &m = (cantidad ? kCantidad : kPrecio)[año - 3];
    // The most probable scenario uses this value as it stands and takes nothing from the random
    // source.
    double valor = this->*m.masProbable;
    if (!m_escenarioMasProbable) {
        // Bounds in the order given, widened before the arithmetic: a
        // minimum above the maximum still gives a value between the two.
        const double r = aleatorios.nextSingle();
        // With bounds -0.02 and 0.04 and r = 0.5 the result is 0.01. With the bounds swapped and r
        // = 0.25 it is 0.04 + 0.25 * (-0.06) = 0.025, still between the two.
        const double min = Evolucion_partida.*m.minimo;
        const double max = Evolucion_partida.*m.maximo;
        valor = min + r * (max - min);
    }
    // Outside the most probable scenario each first request uses up one random number, so the
    // order of first requests decides which number goes to which year and kind.
    sorteo.valor = valor;
    sorteo.sorteado = true;
    return valor;
}

double c_Definicion_Proyeccion::Aleatorio_Evolucion_Precio(qint16 año, common::UniformSource &aleatorios)
{
    return sortear(año, false, aleatorios);
}

// Quantity draws are remembered apart from price draws, so asking for one does not fix the other.
double c_Definicion_Proyeccion::Aleatorio_Evolucion_Cantidad(qint16 año, common::UniformSource &aleatorios)
{
    return sortear(año, true, aleatorios);
}

// --- c_Definicion_Proyecciones ------------------------------------------------

// The copies keep the keys they were added under, whatever their VarKey holds now.
c_Definicion_Proyecciones::c_Definicion_Proyecciones(const c_Definicion_Proyecciones &other)
    : m_items(other.m_items.copiaDeElementos())
{ }

c_Definicion_Proyecciones &c_Definicion_Proyecciones::operator=(const c_Definicion_Proyecciones &other)
{
    if (this != &other) {
        // The copy is completed before this object is touched, so a failure while copying leaves
        // the old contents in place.
        c_Definicion_Proyecciones copia(other);
        *this = std::move(copia);
    }
    return *this;
}

c_Definicion_Proyecciones::~c_Definicion_Proyecciones() = default;

c_Definicion_Proyeccion &c_Definicion_Proyecciones::Add(std::shared_ptr<c_Definicion_Proyeccion> item,
                                                        const QString &campo, const QString &key)
{
    // A null item is refused here because the next lines write through the pointer.
    if (!item)
        throw VbError::invalidProcedureCall();
    // The key and field name given here overwrite those the item carried. The item is shared, not
    // copied: the caller's pointer and the returned reference name the same object.
    item->VarKey = key;
    item->campo = campo;
    m_items.Add(item, key);
    return *item;
}

// Puts the whole collection in the same scenario, so one projection does not mix remembered draws
// of an earlier run with new ones.
void c_Definicion_Proyecciones::Aleatorios_Reiniciar(bool EscenarioMasProbable)
{
    for (c_Definicion_Proyeccion &d : *this)
        d.Aleatorios_Reiniciar(EscenarioMasProbable);
}

bool c_Definicion_Proyecciones::Contiene(const QString &key) const
{
    return m_items.contains(key);
}

void c_Definicion_Proyecciones::CargarDPS(qint64 idano, data::OConexionBasedatos &conexion,
                                          common::MessageService &mensajes)
{
    // The whole load runs inside the trap, so an error at any step ends it there and the steps
    // after it do not run.
    common::trapped(mensajes, u"CargarDPS", [&] {
        QSqlDatabase db = conexion.ConexionPersistente();
        if (!db.isValid() || !db.isOpen())
            throw falloBaseDatos(
                QStringLiteral("No se puede abrir la base de datos %1").arg(conexion.descripcionConexion()));

        const qint32 total = Count();
        std::vector<Fila> filas = leerFilas(db, idano);

        // Rows for the definitions that have none, all in one transaction;
        // the keys are taken first (on SQLite they come from this connection).
        std::vector<qint32> sinFila;
        // This index points into filas and is valid only until filas is read again below, which is
        // why a second one is built for the copying.
        const IndiceFilas leidas(filas);
        for (qint32 i = 1; i <= total; ++i) {
            const c_Definicion_Proyeccion &d = Item(i);
            // Definitions without a key get no row. The search through sinFila stops two
            // definitions whose keys compare equal from inserting two rows; they share the first
            // one's.
            if (!d.VarKey.isEmpty() && !leidas.buscar(d.VarKey)
                && std::none_of(sinFila.begin(), sinFila.end(),
                                [&](qint32 j) { return common::textEquals(Item(j).VarKey, d.VarKey); }))
                sinFila.push_back(i);
        }
        if (!sinFila.empty()) {
            std::vector<qint64> claves;
            for (std::size_t n = 0; n < sinFila.size(); ++n) {
                const qint64 clave = conexion.DameKey();
                // A key of 0 means none was obtained. Since the transaction is not open yet,
                // nothing has been inserted at this point.
                if (clave == 0)
                    throw falloBaseDatos(QStringLiteral("No se pudo obtener una clave nueva"));
                claves.push_back(clave);
            }
            data::TransactionGuard transaccion(db);
            if (!transaccion.isActive())
                throw falloBaseDatos(transaccion.textoFallo());
            // One placeholder per column, bound by position in insertarFila.
            QStringList marcas;
            for (int i = 0; i < NumColumnas; ++i)
                marcas << QStringLiteral("?");
            QSqlQuery q(db);
            // Prepared once and executed for each missing row.
            if (!q.prepare(QStringLiteral("INSERT INTO ") + tablaCitada(db) + QStringLiteral(" (")
                           + columnasCitadas(db) + QStringLiteral(") VALUES (") + marcas.join(u", ") + u')'))
                throw falloBaseDatos(data::textoFalloUsuario(q));
            for (std::size_t n = 0; n < sinFila.size(); ++n)
                insertarFila(q, claves[n], idano, Item(sinFila[n]));
            // Releases the statement before the commit, so that it is no longer active on the
            // connection when the transaction ends.
            q.finish();
            if (!transaccion.commit())
                throw falloBaseDatos(transaccion.textoFallo());
            // The added rows are loaded back like every other row.
            filas = leerFilas(db, idano);
        }

        // Built only after filas has its final contents, whether or not rows were added.
        const IndiceFilas indice(filas);
        for (qint32 i = 1; i <= total; ++i) {
            c_Definicion_Proyeccion &d = Item(i);
            // A definition without a key keeps the settings it has.
            if (d.VarKey.isEmpty())
                continue;
            const Fila *f = indice.buscar(d.VarKey);
            // The missing rows were just added, so a key still without one is treated as an error.
            // Definitions earlier in the collection have been loaded by then and keep their new
            // values.
            if (!f)
                throw falloBaseDatos(QStringLiteral("No se encuentra la definición %1").arg(d.VarKey));
            cargarFila(*f, d);
        }
    });
}

} // namespace statements
