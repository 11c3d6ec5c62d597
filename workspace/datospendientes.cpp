/*
 * Merges three tables of a SQLite file into the program database when a settings flag asks for it.
 * ImportarDatosPendientes drives the run: it tests the flag and the file size, opens the file
 * through FicheroInterfaz, hands the tables to copiarTabla in order, lifts the key counter with
 * subirContador, commits and clears the flag. copiarTabla passes the non-key values through
 * valorParaColumna, so a bad value stops the import with a message before the database sees it.
 * Failures are of two kinds: content that is refused clears the flag, while other failures leave
 * it set so that a later call tries again.
 */
#include "workspace/datospendientes.h"

#include "common/cvariablesentorno.h"
#include "data/comprobacionvalores.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/transactionguard.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <cmath>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

namespace workspace {

namespace {

const QString kSeccion = QStringLiteral("config");
const QString kClaveFlag = QStringLiteral("capturardatos");

// The same table name and key column are looked up in the file and in the program database,
// without regard to case for the columns.
struct TablaInterfaz
{
    QString nombre;
    QString clave;
};

// In this order: companies, their models, the models' yearly rows.
const QList<TablaInterfaz> &tablasInterfaz()
{
    // Companies come first because the rows of the other two tables carry a company key; a company
    // is thus written before what refers to it.
    static const QList<TablaInterfaz> tablas { { QStringLiteral("empresas"), QStringLiteral("idempresa") },
                                               { QStringLiteral("anomodelo"), QStringLiteral("idano") },
                                               { QStringLiteral("modelo"), QStringLiteral("idmodelo") } };
    return tablas;
}

// The interface file, opened read-only: the connection goes with the object.
class FicheroInterfaz
{
public:
    // Qt keeps its connections in one registry by name, so a fresh UUID keeps this connection from
    // replacing another one.
    FicheroInterfaz()
        : m_nombre(QStringLiteral("datospendientes-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    { }
    ~FicheroInterfaz()
    {
        {
            // The inner block ends the life of this handle before removeDatabase runs; Qt warns
            // and leaves queries unusable when a connection is removed while still in use. Queries
            // on db() must be gone by then too. The `false` stops the lookup from opening the
            // connection.
            QSqlDatabase db = QSqlDatabase::database(m_nombre, false);
            if (db.isValid())
                db.close();
        }
        // abrir may have returned before it registered the connection, so there may be nothing to
        // remove.
        if (QSqlDatabase::contains(m_nombre))
            QSqlDatabase::removeDatabase(m_nombre);
    }
    // Two objects with one name would both close and remove the same connection.
    FicheroInterfaz(const FicheroInterfaz &) = delete;
    FicheroInterfaz &operator=(const FicheroInterfaz &) = delete;

    bool abrir(const QString &fichero, QString *error)
    {
        // Checked before the connection is registered, so that a missing path, or a directory,
        // gets its own message instead of a driver error.
        if (!QFileInfo(fichero).isFile()) {
            *error = QStringLiteral("El fichero no existe: ") + fichero;
            return false;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nombre);
        db.setDatabaseName(fichero);
        // The options count at open(), so they have to be set before it. Read-only mode also keeps
        // SQLite from creating a file that is not there.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            *error = QStringLiteral("No se puede abrir el fichero ") + fichero + QStringLiteral(": ")
                + data::textoFalloUsuario(db, db.lastError());
            return false;
        }
        return true;
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_nombre, false); }

private:
    QString m_nombre;
};

// A key of the interface file as a whole number, or none.
std::optional<qint64> claveEntera(const QVariant &valor)
{
    // Integer variants are converted directly; texts and doubles go through their text form. A
    // text " 12 " gives 12, and "1.0" fails as an integer but passes below as a double; "1.5" and
    // "abc" give none. The range of the key is left to copiarTabla.
    const QMetaType::Type tipo = QMetaType::Type(valor.metaType().id());
    if (tipo == QMetaType::LongLong || tipo == QMetaType::Int || tipo == QMetaType::ULongLong
        || tipo == QMetaType::UInt)
        return valor.toLongLong();
    bool ok = false;
    const qint64 clave = valor.toString().trimmed().toLongLong(&ok);
    if (ok)
        return clave;
    // A whole number held as a double (1.0).
    const double d = valor.toString().trimmed().toDouble(&ok);
    if (ok && d == double(qint64(d)) && std::abs(d) < 9.0e18)
        return qint64(d);
    return std::nullopt;
}

QString textoFallo(const QSqlQuery &q)
{
    return data::textoFalloUsuario(q);
}

// What the import reads at most: a table of more rows, or a larger file, is
// refused before anything is written.
constexpr qint64 kMaxFilasTabla = 200000;
// 268,435,456 bytes; a file of exactly this size is still read.
constexpr qint64 kMaxBytesFichero = 256 * 1024 * 1024;
// The keys taken: positive, and far enough below the 64-bit range that the
// key counter, raised past them, still hands out blocks of new keys.
constexpr qint64 kMaxClave = qint64(1) << 62;

// The value quoted in a message: short, on one line.
QString citado(const QVariant &valor)
{
    // simplified() turns line breaks and runs of blanks into single spaces. Text over 40
    // characters is cut to 40 plus an ellipsis, so the result has at most 43 characters with its
    // quotes.
    QString texto = valor.toString().simplified();
    if (texto.size() > 40)
        texto = texto.left(40) + QChar(0x2026);
    return u'\'' + texto + u'\'';
}

// How a program column takes its values, by its declared type on the engine.
enum class Clase { Texto, Entero16, Entero32, Entero64, Real, Fecha };

// The order of the tests matters: "bigint" and "smallint" also contain "int" and would be taken
// for 32-bit columns if that test came first. "tinyint" does end there. Only a bare "date" is a
// date; "datetime", like an unknown type, is treated as text.
Clase claseDeColumna(const QString &tipoDeclarado)
{
    const QString tipo = tipoDeclarado.trimmed().toLower();
    if (tipo.startsWith(u"bigint"))
        return Clase::Entero64;
    if (tipo.startsWith(u"smallint"))
        return Clase::Entero16;
    if (tipo.contains(u"int"))
        return Clase::Entero32;
    if (tipo.contains(u"double") || tipo.contains(u"float") || tipo.contains(u"real")
        || tipo.contains(u"numeric") || tipo.contains(u"decimal"))
        return Clase::Real;
    if (tipo == u"date")
        return Clase::Fecha;
    return Clase::Texto;
}

// A number as SQLite gives it: an integer, a double, or a text holding a
// plain number (digits, one point, an exponent); none for anything else.
std::optional<QVariant> numeroDe(const QVariant &valor)
{
    // The result holds either a LongLong or a Double, and valorParaColumna relies on that to tell
    // exact integers from doubles. Blobs and other types fall to the default and give none.
    switch (valor.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return QVariant(valor.toLongLong());
    case QMetaType::ULongLong:
        // An unsigned value beyond the signed range becomes a double instead of wrapping to a
        // negative number; an integer column then refuses it by size.
        if (valor.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return QVariant(valor.toDouble());
        return QVariant(valor.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(valor.toDouble());
    case QMetaType::QString: {
        // The pattern is checked before Qt's own conversions so that words such as "nan" or "inf"
        // are not taken for numbers. "5.", ".5" and "1e3" pass; "1,5" does not.
        static const QRegularExpression forma(
            QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
        const QString texto = valor.toString().trimmed();
        if (!forma.match(texto).hasMatch())
            return std::nullopt;
        bool ok = false;
        // The integer reading is tried first because a double cannot hold all 64-bit integers
        // exactly. "12.0", "1e3" and digit strings too long for 64 bits go on to the double
        // reading.
        const qint64 entero = texto.toLongLong(&ok);
        if (ok)
            return QVariant(entero);
        const double d = texto.toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// A date as SQLite holds it: ISO text ("2024-12-31", optionally with a time
// of day), of a day that exists.
std::optional<QDate> fechaDe(const QVariant &valor)
{
    if (valor.metaType().id() == QMetaType::QDate)
        return valor.toDate().isValid() ? std::optional<QDate>(valor.toDate()) : std::nullopt;
    if (valor.metaType().id() != QMetaType::QString)
        return std::nullopt;
    // The date is captured apart from the optional time, which is dropped: "2024-12-31 23:59"
    // gives 2024-12-31. A zone suffix such as "Z" does not match.
    static const QRegularExpression forma(
        QStringLiteral("^([0-9]{4}-[0-9]{2}-[0-9]{2})(?:[T ][0-9]{2}:[0-9]{2}(?::[0-9]{2}(?:\\.[0-9]+)?)?)?$"));
    const QRegularExpressionMatch m = forma.match(valor.toString().trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern fixes the shape alone; this conversion rejects days that do not exist, such as
    // 2024-02-30.
    const QDate d = QDate::fromString(m.captured(1), Qt::ISODate);
    if (!d.isValid() || d.year() < 1)
        return std::nullopt;
    return d;
}

// The value to bind into a column of that class, or why it is refused.
std::variant<QVariant, QString> valorParaColumna(const QVariant &valor, Clase clase, data::AnchoColumna ancho)
{
    // A null goes through for any class. Whether the column accepts it is settled by the database
    // when the row is written, and such an error counts as a database failure, not as refused
    // content.
    if (valor.isNull())
        return valor;
    switch (clase) {
    case Clase::Texto: {
        // The value is tested against the column's width but bound as it came, without conversion
        // to text.
        const data::FalloSql rechazo = data::comprobarValor(valor, ancho);
        if (rechazo != data::FalloSql::Ninguno)
            return data::textoValorRechazado(rechazo);
        return valor;
    }
    case Clase::Fecha: {
        const std::optional<QDate> d = fechaDe(valor);
        if (!d)
            return QStringLiteral("el valor ") + citado(valor) + QStringLiteral(" no es una fecha válida");
        // Bound as a QDate instead of the file's text, so the driver writes it in the form its
        // engine expects.
        return QVariant(*d);
    }
    case Clase::Real: {
        const std::optional<QVariant> n = numeroDe(valor);
        if (!n)
            return QStringLiteral("el valor ") + citado(valor) + QStringLiteral(" no es un número");
        const double d = n->toDouble();
        // numeroDe passes an infinite double on unchanged, so it has to be stopped here.
        if (!std::isfinite(d))
            return data::textoValorRechazado(data::FalloSql::Desbordamiento);
        return QVariant(d);
    }
    case Clase::Entero16:
    case Clase::Entero32:
    case Clase::Entero64: {
        const std::optional<QVariant> n = numeroDe(valor);
        if (!n)
            return QStringLiteral("el valor ") + citado(valor) + QStringLiteral(" no es un número");
        // An exact LongLong is taken as it is. A double has to be whole: 12.0 becomes 12, 12.5 is
        // refused.
        qint64 entero = 0;
        if (n->metaType().id() == QMetaType::LongLong) {
            entero = n->toLongLong();
        } else {
            const double d = n->toDouble();
            if (!std::isfinite(d) || d != std::trunc(d))
                return QStringLiteral("el valor ") + citado(valor) + QStringLiteral(" no es un número entero");
            // The size is tested before the cast, since converting a double outside the 64-bit
            // range is undefined. The bound lies a little under 2^63 (about 9.223e18), so doubles
            // just below that limit are refused as well.
            if (std::abs(d) >= 9.2e18)
                return QStringLiteral("el valor ") + citado(valor)
                    + QStringLiteral(" está fuera del intervalo de la columna");
            entero = qint64(d);
        }
        // The limits follow the column's class: 40000 is refused for a smallint (-32768 to 32767)
        // and accepted for a 32-bit column.
        const qint64 minimo = clase == Clase::Entero16 ? std::numeric_limits<qint16>::min()
            : clase == Clase::Entero32                 ? std::numeric_limits<qint32>::min()
                                                       : std::numeric_limits<qint64>::min();
        const qint64 maximo = clase == Clase::Entero16 ? std::numeric_limits<qint16>::max()
            : clase == Clase::Entero32                 ? std::numeric_limits<qint32>::max()
                                                       : std::numeric_limits<qint64>::max();
        if (entero < minimo || entero > maximo)
            return QStringLiteral("el valor %1 está fuera del intervalo de la columna (de %2 a %3)")
                .arg(entero)
                .arg(minimo)
                .arg(maximo);
        return QVariant(entero);
    }
    }
    // The cases above return for all values of Clase; this line gives the function a result after
    // the switch.
    return valor;
}

// Copies one table by key: the program table's columns, in its order, from
// the source columns of the same names, each value checked against its
// column's type. Gives the largest key copied. *rechazado: the file's
// content is at fault (importing it again would fail the same way), not the
// database or the reading.
bool copiarTabla(const QSqlDatabase &origen, const QSqlDatabase &destino, const TablaInterfaz &tabla,
                 qint64 *mayor, QString *error, bool *rechazado)
{
    // Marks the failure as the file's fault and returns false, so that it can stand in a return
    // statement. Paths that set *error without it are failures of reading or of the database, and
    // the caller keeps the flag for those.
    const auto rechazar = [&](const QString &texto) {
        *error = texto;
        *rechazado = true;
        return false;
    };
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(destino);
    QString falloColumnas;
    // The program's columns decide what is copied: extra columns in the file are ignored, and a
    // missing one is refused further down.
    const QList<data::SqlDialect::DeclaredColumn> declaradas
        = dialecto.declaredColumns(destino, tabla.nombre, &falloColumnas);
    // The text tells a failed read of the schema from an empty list, which means that the table is
    // not there.
    if (!falloColumnas.isEmpty()) {
        *error = QStringLiteral("No se pueden leer las columnas de la tabla %1 de la base de datos del programa: %2")
                     .arg(tabla.nombre, falloColumnas);
        return false;
    }
    if (declaradas.isEmpty()) {
        *error = QStringLiteral("La tabla %1 no existe en la base de datos del programa").arg(tabla.nombre);
        return false;
    }

    // Only a table of the file is read: a view (or a virtual table) may
    // give rows without end.
    const QString tablaOrigen = data::SqlDialect::forDatabase(origen).quoteIdentifier(tabla.nombre);
    {
        // The name is compared without case, as SQLite itself does for table names. The block
        // releases the query before the table is read.
        QSqlQuery clase(origen);
        clase.setForwardOnly(true);
        if (!clase.prepare(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name = ? COLLATE NOCASE"))) {
            *error = textoFallo(clase);
            return false;
        }
        clase.addBindValue(tabla.nombre);
        if (!clase.exec()) {
            *error = QStringLiteral("No se puede leer la tabla %1 del fichero de datos pendientes: %2")
                         .arg(tabla.nombre, textoFallo(clase));
            return false;
        }
        if (!clase.next())
            return rechazar(
                QStringLiteral("Falta la tabla %1 en el fichero de datos pendientes").arg(tabla.nombre));
        // SQLite lists virtual tables with type "table" too, so their CREATE statement is what
        // gives them away.
        if (clase.value(0).toString() != u"table"
            || clase.value(1).toString().trimmed().startsWith(u"CREATE VIRTUAL", Qt::CaseInsensitive))
            return rechazar(QStringLiteral("%1 no es una tabla de datos en el fichero de datos pendientes")
                                .arg(tabla.nombre));
    }
    {
        // Counted up to one past the bound, so that the count itself is bounded.
        QSqlQuery cuenta(origen);
        // The inner LIMIT is 200,001: a count of 200,000 is accepted, and 200,001 means "more"
        // without scanning the rest.
        cuenta.setForwardOnly(true);
        if (!cuenta.exec(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM ") + tablaOrigen
                         + QStringLiteral(" LIMIT %1)").arg(kMaxFilasTabla + 1))
            || !cuenta.next()) {
            *error = QStringLiteral("No se puede leer la tabla %1 del fichero de datos pendientes: %2")
                         .arg(tabla.nombre, textoFallo(cuenta));
            return false;
        }
        if (cuenta.value(0).toLongLong() > kMaxFilasTabla)
            return rechazar(QStringLiteral("La tabla %1 del fichero de datos pendientes tiene más de %2 filas")
                                .arg(tabla.nombre)
                                .arg(kMaxFilasTabla));
    }

    // The read carries the same limit as the count, and the loop counts its rows again, so the
    // bound also holds if the file changes between the two queries.
    QSqlQuery lectura(origen);
    lectura.setForwardOnly(true);
    if (!lectura.exec(QStringLiteral("SELECT * FROM ") + tablaOrigen
                      + QStringLiteral(" LIMIT %1").arg(kMaxFilasTabla + 1))) {
        *error = QStringLiteral("No se puede leer la tabla %1 del fichero de datos pendientes: %2")
                     .arg(tabla.nombre, textoFallo(lectura));
        return false;
    }
    const QSqlRecord campos = lectura.record();
    // Gives the position of a column in the source row, or -1 when the file lacks it.
    auto campoOrigen = [&campos](const QString &nombre) {
        for (int i = 0; i < campos.count(); ++i) {
            if (campos.fieldName(i).compare(nombre, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };

    // The program table's columns, quoted, each with its source column.
    QString columnaClave;
    // -1 until the key column is found among the program's columns.
    int origenClave = -1;
    QStringList resto;
    QStringList nombresResto;
    // resto, nombresResto, origenResto, anchos and clases run in parallel: index j means the same
    // column in all of them, so they have to grow together in the loop below.
    std::vector<int> origenResto;
    // The widths of the schema, so that every engine refuses the same texts.
    std::vector<data::AnchoColumna> anchos;
    std::vector<Clase> clases;
    for (const data::SqlDialect::DeclaredColumn &c : declaradas) {
        const int i = campoOrigen(c.name);
        // A missing column is refused outright; filling in a default or keeping the old value
        // would import half a row unnoticed.
        if (i < 0)
            return rechazar(QStringLiteral("Falta la columna %1 en la tabla %2 del fichero de datos pendientes")
                                .arg(c.name, tabla.nombre));
        // The key is kept apart because it leads the INSERT but closes the UPDATE, in its WHERE.
        if (c.name.compare(tabla.clave, Qt::CaseInsensitive) == 0) {
            columnaClave = dialecto.quoteIdentifier(c.name);
            origenClave = i;
        } else {
            resto << dialecto.quoteIdentifier(c.name);
            nombresResto << c.name;
            origenResto.push_back(i);
            anchos.push_back(data::anchoColumna(tabla.nombre, c.name));
            clases.push_back(claseDeColumna(c.type));
        }
    }
    // Here the program's own table is at fault, so the file is not refused and the flag stays.
    if (origenClave < 0) {
        *error = QStringLiteral("La tabla %1 del programa no tiene la columna %2")
                     .arg(tabla.nombre, tabla.clave);
        return false;
    }

    const QString nombreTabla = dialecto.quoteIdentifier(tabla.nombre);
    // The three statements are prepared once and run again with new values for the rows that
    // follow.
    QSqlQuery existe(destino);
    QSqlQuery alta(destino);
    QSqlQuery cambio(destino);
    existe.setForwardOnly(true);
    QStringList todas = resto;
    todas.prepend(columnaClave);
    const QString marcas = QStringList(todas.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    bool preparadas = existe.prepare(QStringLiteral("SELECT 1 FROM ") + nombreTabla
                                     + QStringLiteral(" WHERE ") + columnaClave + QStringLiteral(" = ?"))
        && alta.prepare(QStringLiteral("INSERT INTO ") + nombreTabla + QStringLiteral(" (")
                        + todas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marcas + u')');
    // With the columns a and b and the key k this gives "SET a = ?, b = ? WHERE k = ?". A table
    // with nothing but its key has no UPDATE to prepare.
    if (preparadas && !resto.isEmpty())
        preparadas = cambio.prepare(QStringLiteral("UPDATE ") + nombreTabla + QStringLiteral(" SET ")
                                    + resto.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? WHERE ")
                                    + columnaClave + QStringLiteral(" = ?"));
    if (!preparadas) {
        // The statements are prepared in the order existe, alta, cambio, and preparation stops at
        // the first failure, so the first one holding an error is the one to report.
        const QSqlQuery &fallida
            = !existe.lastError().isValid() ? (alta.lastError().isValid() ? alta : cambio) : existe;
        *error = textoFallo(fallida);
        return false;
    }

    // Counts the file's rows from 1 in reading order, for the limit and for the messages.
    qint64 fila = 0;
    while (lectura.next()) {
        if (++fila > kMaxFilasTabla)
            return rechazar(QStringLiteral("La tabla %1 del fichero de datos pendientes tiene más de %2 filas")
                                .arg(tabla.nombre)
                                .arg(kMaxFilasTabla));
        const QVariant valorClave = lectura.value(origenClave);
        // A null key becomes none and is refused like a text that is no number, before any
        // conversion can turn it into 0.
        const std::optional<qint64> clave = valorClave.isNull() ? std::nullopt : claveEntera(valorClave);
        if (!clave)
            return rechazar(QStringLiteral("La clave ") + citado(valorClave) + QStringLiteral(" de la tabla ")
                            + tabla.nombre + QStringLiteral(" (fila %1) no es numérica").arg(fila));
        if (*clave < 1 || *clave > kMaxClave)
            return rechazar(
                QStringLiteral("La clave %1 de la tabla %2 (fila %3) está fuera del intervalo admitido (de 1 a %4)")
                    .arg(*clave)
                    .arg(tabla.nombre)
                    .arg(fila)
                    .arg(kMaxClave));
        *mayor = qMax(*mayor, *clave);
        existe.bindValue(0, *clave);
        if (!existe.exec()) {
            *error = textoFallo(existe);
            return false;
        }
        // The lookup runs on the connection that writes, so it sees rows added earlier in this
        // transaction: when a key comes twice in the file, the second row updates the first.
        // finish() then frees the cursor before the write.
        const bool hay = existe.next();
        existe.finish();
        // The row is there and has no other columns, so nothing needs changing.
        if (hay && resto.isEmpty())
            continue;
        QSqlQuery &escritura = hay ? cambio : alta;
        // Position of the next placeholder. With three other columns the INSERT takes the key at 0
        // and the values at 1 to 3; the UPDATE takes the values at 0 to 2 and the key at 3.
        int n = 0;
        if (!hay)
            escritura.bindValue(n++, *clave);
        for (size_t j = 0; j < origenResto.size(); ++j) {
            const std::variant<QVariant, QString> valor
                = valorParaColumna(lectura.value(origenResto[j]), clases[j], anchos[j]);
            // The variant holds a text when the value is refused. The first bad value ends the
            // import, and the message adds the table, key, column and row to that reason.
            if (const QString *por = std::get_if<QString>(&valor))
                return rechazar(QStringLiteral("Tabla %1, clave %2, columna %3 (fila %4 del fichero): %5")
                                    .arg(tabla.nombre)
                                    .arg(*clave)
                                    .arg(nombresResto.at(qsizetype(j)))
                                    .arg(fila)
                                    .arg(*por));
            escritura.bindValue(n++, std::get<QVariant>(valor));
        }
        if (hay)
            escritura.bindValue(n++, *clave);
        if (!escritura.exec()) {
            *error = QStringLiteral("Tabla %1, clave %2: %3")
                         .arg(tabla.nombre)
                         .arg(*clave)
                         .arg(textoFallo(escritura));
            return false;
        }
    }
    // next() returns false at the end and also on a read error. Without this test a table read
    // halfway would count as complete and be committed.
    if (lectura.lastError().isValid()) {
        *error = textoFallo(lectura);
        return false;
    }
    return true;
}

// Raises the record-key counter to at least `clave`, inside the caller's
// transaction; the row is made when the table has none.
bool subirContador(const QSqlDatabase &db, qint64 clave, QString *error)
{
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
    const QString tabla = dialecto.quoteIdentifier(data::OConexionBasedatos::ContadorClaves);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ultimaclave FROM ") + tabla + QStringLiteral(" WHERE id = 1"))) {
        *error = textoFallo(q);
        return false;
    }
    // The counter lives in the single row with id 1.
    const bool hay = q.next();
    q.finish();
    QSqlQuery escritura(db);
    bool ok = false;
    if (!hay) {
        ok = escritura.prepare(QStringLiteral("INSERT INTO ") + tabla
                               + QStringLiteral(" (id, ultimaclave) VALUES (1, ?)"));
        // A new counter starts no lower than sueloClaves(), even when the imported keys are small.
        escritura.addBindValue(qMax(clave, data::OConexionBasedatos::sueloClaves()));
    } else {
        // Only upwards: another connection may have moved it on meanwhile.
        ok = escritura.prepare(QStringLiteral("UPDATE ") + tabla
                               + QStringLiteral(" SET ultimaclave = ? WHERE id = 1 AND ultimaclave < ?"));
        // The key is bound twice, for SET and for the condition. With 500 as the key, a counter at
        // 300 moves to 500; one at 900 matches no row and stays, which is still a success.
        escritura.addBindValue(clave);
        escritura.addBindValue(clave);
    }
    if (!ok || !escritura.exec()) {
        *error = textoFallo(escritura);
        return false;
    }
    return true;
}

} // namespace

bool HayDatosPendientes(common::CVariablesEntorno &ajustes)
{
    // Any value other than "1" after trimming counts as nothing pending.
    return ajustes.LeerClave(kSeccion, kClaveFlag).trimmed() == QLatin1String("1");
}

QString FicheroDatosPendientes(common::CVariablesEntorno &ajustes)
{
    QString carpeta = ajustes.LeerClave(kSeccion, QStringLiteral("path")).trimmed();
    // Trailing separators of either kind go, so "/opt/q//" gives "/opt/q/datos/quintara2009int".
    // The size test keeps at least one character.
    while (carpeta.size() > 1 && (carpeta.endsWith(u'/') || carpeta.endsWith(u'\\')))
        carpeta.chop(1);
    return carpeta + QStringLiteral("/datos/quintara2009int");
}

bool ImportarDatosPendientes(common::CVariablesEntorno &ajustes, data::OConexionBasedatos &conexion,
                             QString *error)
{
    QString fallo;
    // The helpers write into the local `fallo`, so they need no null test; the caller may pass a
    // null `error`, which is filled here and on failure alone.
    auto terminar = [&](bool ok) {
        if (!ok && error)
            *error = fallo;
        return ok;
    };
    // Nothing announced: nothing is read.
    if (!HayDatosPendientes(ajustes))
        return true;

    // A refused file is not read again at the next load: the flag goes.
    bool rechazado = false;
    // Clears the flag and reports the failure. Once a transaction has begun, it has to be rolled
    // back before this is called.
    const auto rechazar = [&] {
        ajustes.GuardarClave(kSeccion, kClaveFlag, QStringLiteral("0"));
        return terminar(false);
    };
    const QString fichero = FicheroDatosPendientes(ajustes);
    // The size is tested before SQLite opens the file. A missing file passes this test and fails
    // in abrir instead, which leaves the flag set.
    if (QFileInfo(fichero).isFile() && QFileInfo(fichero).size() > kMaxBytesFichero) {
        fallo = QStringLiteral("El fichero %1 es demasiado grande (%2 MB; se leen como mucho %3 MB)")
                    .arg(fichero)
                    .arg(QFileInfo(fichero).size() / (1024 * 1024))
                    .arg(kMaxBytesFichero / (1024 * 1024));
        return rechazar();
    }
    // Declared outside the transaction's block, so the file stays open until the copy has ended.
    FicheroInterfaz interfaz;
    if (!interfaz.abrir(fichero, &fallo))
        return terminar(false);

    QSqlDatabase destino = conexion.ConexionPersistente();
    if (!destino.isValid() || !destino.isOpen()) {
        fallo = QStringLiteral("No hay conexión con la base de datos del programa");
        return terminar(false);
    }
    // The counter table is made outside the transaction (MariaDB commits
    // at any CREATE TABLE); DameKey makes it when missing.
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(destino);
    // DameKey is called here for the table it makes; the key it returns is not used, and 0 means
    // failure.
    if (!dialecto.tableExists(destino, data::OConexionBasedatos::ContadorClaves.toString())
        && conexion.DameKey() == 0) {
        fallo = QStringLiteral("No se puede preparar el contador de claves");
        return terminar(false);
    }

    {
        data::TransactionGuard transaccion(destino);
        if (!transaccion.isActive()) {
            fallo = transaccion.textoFallo();
            return terminar(false);
        }
        // One maximum runs across the three tables, because a single counter covers their keys.
        qint64 mayor = 0;
        for (const TablaInterfaz &tabla : tablasInterfaz()) {
            if (!copiarTabla(interfaz.db(), destino, tabla, &mayor, &fallo, &rechazado)) {
                if (!rechazado)
                    return terminar(false);
                // The rollback comes first, so the rows already copied are undone before the flag
                // is written.
                transaccion.rollback();
                return rechazar();
            }
        }
        // `mayor` stays 0 when the three tables are empty, and the counter is then left alone.
        // Raising it inside the transaction ties it to the rows: both are kept or neither.
        if (mayor > 0 && !subirContador(destino, mayor, &fallo))
            return terminar(false);
        if (!transaccion.commit()) {
            fallo = transaccion.textoFallo();
            return terminar(false);
        }
    }
    // Written after the commit: cleared any earlier, a failed commit would lose the announcement
    // of data not yet imported. If the flag should stay set, the next run overwrites the same
    // keys.
    ajustes.GuardarClave(kSeccion, kClaveFlag, QStringLiteral("0"));
    return true;
}

} // namespace workspace
