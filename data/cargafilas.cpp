// The ".filas" content files: read and checked whole, then inserted with
// bound values in one transaction.

#include "data/cargafilas.h"

#include "common/settingsfile.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/transactionguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringConverter>
#include <QStringDecoder>

#include <cmath>

#include <optional>

namespace data {

namespace {

// Keywords are matched in lower case and need a blank after them, so a column may still be called
// "tabla": the line "tabla: 5" is read as a field.
const QString kPalabraTabla = QStringLiteral("tabla");
const QString kPalabraColumnas = QStringLiteral("columnas");

// "<file>, línea <n>: <text>", in one pass (a "%" in the path stays).
QString enLinea(const QString &ruta, int linea, const QString &texto)
{
    return QStringLiteral("%1, línea %2: %3").arg(ruta, QString::number(linea), texto);
}

// Type names must match exactly: "Texto" is unknown, although column names are accepted in any
// case.
std::optional<TipoColumnaFilas> tipoPorNombre(const QString &nombre)
{
    if (nombre == QLatin1String("entero"))
        return TipoColumnaFilas::Entero;
    if (nombre == QLatin1String("decimal"))
        return TipoColumnaFilas::Decimal;
    if (nombre == QLatin1String("marca"))
        return TipoColumnaFilas::Marca;
    if (nombre == QLatin1String("texto"))
        return TipoColumnaFilas::Texto;
    if (nombre == QLatin1String("fichero"))
        return TipoColumnaFilas::Fichero;
    return std::nullopt;
}

// The UTF-8 text of a file; nothing when it cannot be read or is not UTF-8
// (then *lineaMala, when given, is the first line that is not).
std::optional<QString> leerUtf8(const QString &ruta, QString *motivo, qsizetype *lineaMala = nullptr)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        *motivo = QStringLiteral("no se puede leer");
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    // Stateless: a file cut inside a character is an error, not a character
    // kept for more bytes.
    QStringDecoder decodificador(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString texto = decodificador.decode(bytes);
    if (decodificador.hasError()) {
        *motivo = QStringLiteral("no es texto UTF-8 válido");
        // leerFichero passes no lineaMala, because its message gives the line of the .filas file
        // that names the bad file.
        if (lineaMala)
            *lineaMala = common::firstNonUtf8Line(bytes);
        return std::nullopt;
    }
    // never a null string: an empty file is stored empty, not Null
    if (texto.isNull())
        texto = QStringLiteral("");
    return texto;
}

// The line's text after a keyword and a blank, or nothing when the line does
// not start so.
std::optional<QString> trasPalabra(const QString &linea, const QString &palabra)
{
    // The first blank is skipped and the rest trimmed: "tabla  Clientes " gives "Clientes". The
    // keyword alone on its line gives nothing and goes on to leerCampo, which refuses it.
    if (linea.size() > palabra.size() && linea.startsWith(palabra) && linea.at(palabra.size()).isSpace())
        return linea.mid(palabra.size() + 1).trimmed();
    return std::nullopt;
}

QString quitarBlancosFinales(const QString &s)
{
    qsizetype fin = s.size();
    while (fin > 0 && s.at(fin - 1).isSpace())
        --fin;
    return s.left(fin);
}

// Reads line by line with little state: the last table in the caller's list, whether that table
// still lacks its columns, and the record being filled. Each line either changes that state or
// stops the reading with m_error set. An object serves for one text, as nothing resets the state,
// and the list must start empty and outlive it.
class Lector
{
public:
    Lector(const QString &ruta, QList<TablaFilas> *tablas)
        : m_ruta(ruta)
        , m_carpeta(QFileInfo(ruta).absolutePath())
        , m_tablas(tablas)
    { }

    bool leer(const QString &texto)
    {
        const QStringList lineas = texto.split(u'\n');
        for (qsizetype i = 0; i < lineas.size(); ++i) {
            m_linea = int(i + 1);
            QString linea = lineas.at(i);
            // Files with CRLF line ends are accepted; the split at "\n" leaves the "\r" on the
            // line.
            if (linea.endsWith(u'\r'))
                linea.chop(1);
            // A comment needs its "#" in the first column. It does not end the record, so comments
            // may stand between two fields.
            if (!linea.trimmed().isEmpty() && linea.startsWith(u'#'))
                continue;
            if (!procesar(linea))
                return false;
        }
        ++m_linea;
        // A blank line normally ends a record; this call stores the last one when the file ends
        // right after its final field.
        return cerrarRegistro();
    }

    QString error() const { return m_error; }

private:
    // Returns false so that a bool method can report and leave in one statement. convertir and
    // leerFichero return an optional, so they call it and then return nullopt.
    bool fallo(int linea, const QString &texto)
    {
        m_error = enLinea(m_ruta, linea, texto);
        return false;
    }
    bool fallo(const QString &texto) { return fallo(m_linea, texto); }

    bool procesar(const QString &linea)
    {
        // Several blank lines in a row do no harm, because cerrarRegistro does nothing when no
        // record is open.
        if (linea.trimmed().isEmpty())
            return cerrarRegistro();
        if (const auto nombre = trasPalabra(linea, kPalabraTabla))
            return empezarTabla(*nombre);
        if (const auto columnas = trasPalabra(linea, kPalabraColumnas))
            return declararColumnas(*columnas);
        return leerCampo(linea);
    }

    bool empezarTabla(const QString &nombre)
    {
        // The open record belongs to the previous table and is checked against m_tablas->last(),
        // so it must be closed before the new table is appended.
        if (!cerrarRegistro())
            return false;
        // Reported at the line of the earlier table, where the columns are missing, not at the
        // line being read.
        if (m_tablaSinColumnas)
            return fallo(
                m_tablas->last().linea,
                QStringLiteral("la tabla «%1» no tiene línea «columnas»").arg(m_tablas->last().nombre));
        if (!SqlDialect::isPlainIdentifier(nombre))
            return fallo(QStringLiteral("«%1» no es un nombre de tabla válido").arg(nombre));
        TablaFilas tabla;
        tabla.nombre = nombre.toLower();
        tabla.linea = m_linea;
        // A name seen before is not refused: it opens another entry with its own columns and
        // records.
        m_tablas->append(tabla);
        m_tablaSinColumnas = true;
        return true;
    }

    bool declararColumnas(const QString &lista)
    {
        if (m_tablas->isEmpty())
            return fallo(QStringLiteral("línea «columnas» antes de la primera línea «tabla»"));
        // The columns of a table are fixed once declared, since the values of its records are
        // matched to them by position.
        if (!m_tablaSinColumnas)
            return fallo(QStringLiteral("la tabla «%1» ya tiene sus columnas").arg(m_tablas->last().nombre));
        QList<ColumnaFilas> columnas;
        // Only the space character separates columns; a tab stays inside the piece and makes its
        // name or type invalid.
        for (const QString &par : lista.split(u' ', Qt::SkipEmptyParts)) {
            // "Nombre:texto" gives the name "nombre" and the type "texto". Without a colon the
            // index is -1, left() returns the whole piece, and the check below refuses it.
            const qsizetype dosPuntos = par.indexOf(u':');
            const QString nombre = par.left(dosPuntos).toLower();
            const QString tipo = dosPuntos < 0 ? QString() : par.mid(dosPuntos + 1);
            if (dosPuntos < 0 || !SqlDialect::isPlainIdentifier(nombre))
                return fallo(QStringLiteral("«%1» no es una columna válida (nombre:tipo)").arg(par));
            const auto t = tipoPorNombre(tipo);
            if (!t)
                return fallo(QStringLiteral("tipo de columna desconocido «%1» en «%2»").arg(tipo, par));
            // Names are compared after lowering, so "Id:entero id:texto" counts as a duplicate.
            for (const ColumnaFilas &c : std::as_const(columnas)) {
                if (c.nombre == nombre)
                    return fallo(QStringLiteral("la columna «%1» está declarada dos veces").arg(nombre));
            }
            columnas.append(ColumnaFilas { nombre, *t });
        }
        if (columnas.isEmpty())
            return fallo(QStringLiteral("la línea «columnas» no declara ninguna columna"));
        m_tablas->last().columnas = columnas;
        m_tablaSinColumnas = false;
        return true;
    }

    bool leerCampo(const QString &linea)
    {
        if (m_tablas->isEmpty() || m_tablaSinColumnas)
            return fallo(QStringLiteral("línea de datos antes de las líneas «tabla» y «columnas»"));
        // Only the first colon separates, so a value may contain more: "hora: 10:30" gives
        // "10:30".
        const qsizetype dosPuntos = linea.indexOf(u':');
        const QString nombre = linea.left(dosPuntos).toLower();
        if (dosPuntos < 0 || !SqlDialect::isPlainIdentifier(nombre))
            return fallo(QStringLiteral("se esperaba «columna: valor»"));
        QString valor = linea.mid(dosPuntos + 1);
        // "nombre:" with nothing after it is a valid empty value. Otherwise exactly one space is
        // required and removed; further leading blanks belong to the value.
        if (!valor.isEmpty()) {
            if (valor.at(0) != u' ')
                return fallo(QStringLiteral("falta el blanco tras «%1:»").arg(nombre));
            valor.remove(0, 1);
        }
        // Trailing blanks are lost for every type. A text that must end in blanks has to come from
        // a "fichero" column, whose content is kept as read.
        valor = quitarBlancosFinales(valor);

        const TablaFilas &tabla = m_tablas->last();
        // The value is stored at the position of its declaration, so the fields of a record may
        // come in any order.
        qsizetype indice = -1;
        for (qsizetype i = 0; i < tabla.columnas.size(); ++i) {
            if (tabla.columnas.at(i).nombre == nombre)
                indice = i;
        }
        if (indice < 0)
            return fallo(QStringLiteral("la columna «%1» no está declarada en la tabla «%2»")
                             .arg(nombre, tabla.nombre));
        // An empty list means that no record is open. The first field sizes it to the number of
        // columns, which declararColumnas guarantees is at least one, so the test stays reliable.
        if (m_valores.isEmpty()) {
            m_valores.resize(tabla.columnas.size());
            m_inicioRegistro = m_linea;
        }
        if (m_valores.at(indice).has_value())
            return fallo(QStringLiteral("la columna «%1» se repite en el registro").arg(nombre));
        const auto v = convertir(tabla.columnas.at(indice), valor);
        // convertir has already set the error with its own reason.
        if (!v)
            return false;
        m_valores[indice] = *v;
        return true;
    }

    // Returns nullopt after recording the error. No type produces Null: an empty value is refused
    // for numbers, marks and files, and is stored as an empty string for text.
    std::optional<QVariant> convertir(const ColumnaFilas &columna, const QString &valor)
    {
        switch (columna.tipo) {
        case TipoColumnaFilas::Entero: {
            bool ok = false;
            // Values outside 64 bits are refused: 9223372036854775807 is accepted and
            // 9223372036854775808 is not. Leading zeros are allowed and stay decimal, so "010" is
            // 10.
            const qint64 n = valor.toLongLong(&ok);
            // digits with an optional minus: no "+", blanks or other bases
            const bool forma = !valor.isEmpty() && (valor.at(0) == u'-' || valor.at(0).isDigit());
            if (!ok || !forma) {
                fallo(QStringLiteral("«%1» no es un número entero válido para «%2»")
                          .arg(valor, columna.nombre));
                return std::nullopt;
            }
            return QVariant(n);
        }
        case TipoColumnaFilas::Decimal: {
            // digits, at most one "." between digits, an optional minus: no
            // "+", comma, exponent, blanks, "inf" or "nan"
            static const QRegularExpression forma(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
            bool ok = false;
            const double x = forma.match(valor).hasMatch() ? valor.toDouble(&ok) : 0.0;
            if (!ok || !std::isfinite(x)) {
                fallo(QStringLiteral("«%1» no es un número decimal válido para «%2»")
                          .arg(valor, columna.nombre));
                return std::nullopt;
            }
            return QVariant(x);
        }
        // Kept as a bool here; cargarFilas turns it into the value used for the database.
        case TipoColumnaFilas::Marca:
            if (valor == QLatin1String("true"))
                return QVariant(true);
            if (valor == QLatin1String("false"))
                return QVariant(false);
            fallo(QStringLiteral("«%1» no es true ni false para «%2»").arg(valor, columna.nombre));
            return std::nullopt;
        case TipoColumnaFilas::Texto:
            // an empty value is stored empty, not Null
            return QVariant(valor.isNull() ? QStringLiteral("") : valor);
        case TipoColumnaFilas::Fichero:
            return leerFichero(columna, valor);
        }
        return std::nullopt;
    }

    // A file below the folder of the .filas file: no absolute path, no
    // ".." and, once links are followed, still below the folder.
    std::optional<QVariant> leerFichero(const ColumnaFilas &columna, const QString &valor)
    {
        const auto refusar = [&](const QString &motivo) -> std::optional<QVariant> {
            fallo(QStringLiteral("el fichero «%1» de «%2» %3").arg(valor, columna.nombre, motivo));
            return std::nullopt;
        };
        if (valor.isEmpty())
            return refusar(QStringLiteral("no tiene nombre"));
        // A drive prefix such as "C:datos.txt" is relative for QDir on Unix, so it is looked for
        // explicitly and refused on every platform.
        const bool unidad = valor.size() >= 2 && valor.at(1) == u':';
        if (QDir::isAbsolutePath(valor) || valor.startsWith(u'/') || valor.startsWith(u'\\') || unidad)
            return refusar(QStringLiteral("no puede ser una ruta absoluta"));
        // Backslashes count as separators for this check only, so "a\..\b" is refused on Unix too.
        // Whole parts are compared: "a..b" is an acceptable name. The file is opened with the
        // value as written.
        const QStringList partes = QString(valor).replace(u'\\', u'/').split(u'/');
        if (partes.contains(QStringLiteral("..")))
            return refusar(QStringLiteral("no puede salir de la carpeta del fichero de filas («..»)"));
        const QFileInfo info(m_carpeta + u'/' + valor);
        if (!info.exists() || !info.isFile())
            return refusar(QStringLiteral("no existe"));
        // Both sides are resolved, since the folder itself may be reached through a link;
        // comparing a resolved path with an unresolved one would refuse valid files.
        const QString carpeta = QFileInfo(m_carpeta).canonicalFilePath();
        // The added "/" matters: without it the folder /datos/ini would also accept
        // /datos/ini2/x.txt.
        if (!info.canonicalFilePath().startsWith(carpeta + u'/'))
            return refusar(QStringLiteral("está fuera de la carpeta del fichero de filas"));
        QString motivo;
        const auto texto = leerUtf8(info.filePath(), &motivo);
        if (!texto)
            return refusar(motivo);
        return QVariant(*texto);
    }

    bool cerrarRegistro()
    {
        if (m_valores.isEmpty())
            return true;
        const TablaFilas &tabla = m_tablas->last();
        QVariantList valores;
        for (qsizetype i = 0; i < m_valores.size(); ++i) {
            // Every declared column needs a value in every record. The error points to the first
            // line of the record, as the missing field has no line.
            if (!m_valores.at(i).has_value())
                return fallo(
                    m_inicioRegistro,
                    QStringLiteral("al registro le falta la columna «%1»").arg(tabla.columnas.at(i).nombre));
            valores.append(*m_valores.at(i));
        }
        // The starting line is stored with the values so that cargarFilas can name it when the
        // insert fails.
        m_tablas->last().registros.append(RegistroFilas { m_inicioRegistro, valores });
        // Emptying the list is what marks the record as closed; the next field then opens a new
        // one.
        m_valores.clear();
        return true;
    }

    QString m_ruta;
    QString m_carpeta;
    QList<TablaFilas> *m_tablas;
    QList<std::optional<QVariant>> m_valores; // the record being read
    // Line of the first field of the open record; it has no meaning while m_valores is empty.
    int m_inicioRegistro = 0;
    int m_linea = 0;
    // Set by empezarTabla and cleared by declararColumnas; while it is true, data lines are
    // refused.
    bool m_tablaSinColumnas = false;
    QString m_error;
};

} // namespace

// On failure the list is left empty and *error is set; on success *error is not touched. A table
// without records is accepted, but the file must contain at least one table.
bool leerFilas(const QString &ruta, QList<TablaFilas> *tablas, QString *error)
{
    tablas->clear();
    QString motivo;
    qsizetype lineaMala = 0;
    const auto texto = leerUtf8(ruta, &motivo, &lineaMala);
    if (!texto) {
        *error = lineaMala > 0 ? enLinea(ruta, int(lineaMala), motivo)
                               : QStringLiteral("%1: %2").arg(ruta, motivo);
        return false;
    }
    Lector lector(ruta, tablas);
    // The last two conditions cover what the reader cannot see line by line: a file without
    // tables, and a last table whose columns never came. In both cases lector.error() is empty and
    // the message is built here.
    if (lector.leer(*texto) && !tablas->isEmpty() && !tablas->last().columnas.isEmpty())
        return true;
    *error = lector.error().isEmpty()
        ? (tablas->isEmpty()
               ? enLinea(ruta, int(texto->count(u'\n') + 1),
                         QStringLiteral("no contiene ninguna línea «tabla» (fin del fichero)"))
               : enLinea(
                   ruta, tablas->last().linea,
                   QStringLiteral("la tabla «%1» no tiene línea «columnas»").arg(tablas->last().nombre)))
        : lector.error();
    tablas->clear();
    return false;
}

bool cargarFilas(QSqlDatabase &db, const QString &ruta, QString *error)
{
    QList<TablaFilas> tablas;
    // The database is not touched until the whole file has been read and accepted.
    return leerFilas(ruta, &tablas, error) && cargarFilas(db, tablas, ruta, error);
}

// Inserts tables and records in list order, so with foreign keys checked at each insert a
// referenced table must come before those that refer to it. The list must hold only plain
// identifiers, as leerFilas ensures: the results of checkedIdentifier are dereferenced without a
// test. An early return leaves without committing.
bool cargarFilas(QSqlDatabase &db, const QList<TablaFilas> &tablas, const QString &ruta, QString *error)
{
    const SqlDialect &dialecto = SqlDialect::forDatabase(db);
    TransactionGuard transaccion(db);
    if (!transaccion.isActive()) {
        *error = QStringLiteral("%1: no se puede iniciar la transacción: %2")
                     .arg(ruta, transaccion.textoFallo());
        return false;
    }
    for (const TablaFilas &tabla : tablas) {
        // the reader let only plain identifiers through
        QStringList columnas;
        QStringList marcas;
        for (const ColumnaFilas &c : tabla.columnas) {
            columnas << *dialecto.checkedIdentifier(c.nombre);
            marcas << QStringLiteral("?");
        }
        // Names become part of the SQL text while values are bound; a table with two columns ends
        // in "VALUES (?, ?)".
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(*dialecto.checkedIdentifier(tabla.nombre),
                                     columnas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
        // One statement per table, prepared once and run again for each of its records.
        QSqlQuery q(db);
        if (!q.prepare(sql)) {
            *error = enLinea(ruta, tabla.linea,
                             QStringLiteral("tabla «%1»: %2").arg(tabla.nombre, textoFalloUsuario(q)));
            return false;
        }
        for (const RegistroFilas &registro : tabla.registros) {
            // Values were stored in the order of the columns, so position i fits both lists. Each
            // exec() makes addBindValue start again at the first mark, which lets the next record
            // reuse the query.
            for (qsizetype i = 0; i < registro.valores.size(); ++i) {
                const QVariant &v = registro.valores.at(i);
                q.addBindValue(tabla.columnas.at(i).tipo == TipoColumnaFilas::Marca
                                   ? SqlDialect::booleanValue(v.toBool())
                                   : v);
            }
            if (!q.exec()) {
                *error = enLinea(ruta, registro.linea,
                                 QStringLiteral("tabla «%1»: %2").arg(tabla.nombre, textoFalloUsuario(q)));
                return false;
            }
        }
    }
    // A failure here concerns the whole load, so the message names the file without a line.
    if (!transaccion.commit()) {
        *error = QStringLiteral("%1: %2").arg(ruta, transaccion.textoFallo());
        return false;
    }
    return true;
}

} // namespace data
