/*
 * Rewrites a SQLite file in compact form, and copies databases table by table between a server and
 * a desktop file, in both directions. The two whole-database copies open the connections, list the
 * tables and hand each one to a per-table method, which supplies its own value conversion. Both
 * conversions run inside copiarFilasTabla, which replaces the content of one destination table
 * within a transaction. Progress travels back through callbacks that write to the shared
 * m_ventana, so the copies report to one window. Connections are passed between methods by name,
 * and must be open before a table is copied.
 */
#include "data/compactacion.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/paths.h"
#include "common/textcompare.h"
#include "common/xel.h"
#include "data/conexionesfichero.h"
#include "data/conexionpropia.h"
#include "data/creacionbasedatos.h"
#include "data/ficherodanado.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/transactionguard.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace data {

namespace {

// The default of a column as the catalogue writes it, bare: "'-1'::smallint"
// and "(0)" both give the number.
QString defectoDesnudo(QString texto)
{
    // The cast is cut before the quotes and brackets go, so "('0'::smallint)" becomes "('0'" and
    // then "0". The result only serves for the comparison with 0 and -1 in columnaDe: a text
    // default containing "::" or brackets would not survive intact.
    texto = texto.trimmed();
    const qsizetype cast = texto.indexOf(QStringLiteral("::"));
    if (cast >= 0)
        texto.truncate(cast);
    texto.remove(QLatin1Char('\'')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    return texto.trimmed();
}

// Sorts a declared type into the kinds the copy treats differently. The tests run in order and the
// first match wins; a type that matches none, such as a plain integer, keeps the default kind of
// ColumnaEsquema.
ColumnaEsquema columnaDe(const QString &nombre, const QString &tipoDeclarado, int longitud,
                         const QString &defecto)
{
    ColumnaEsquema c;
    c.nombre = nombre;
    const QString tipo = tipoDeclarado.trimmed().toLower();
    // Only a length written straight after the type is read here: "varchar(50)" gives 50.
    // "character varying(50)" does not match, because "varying" stands before the bracket, and
    // falls to the next branch, which takes the length from the catalogue's own figure.
    static const QRegularExpression conLongitud(QStringLiteral("^(?:var)?char(?:acter)?\\s*\\((\\d+)\\)"));
    const QRegularExpressionMatch m = conLongitud.match(tipo);
    if (m.hasMatch()) {
        c.tipo = ColumnaEsquema::Tipo::Texto;
        c.longitud = m.captured(1).toInt();
    } else if (tipo.startsWith(QLatin1String("character varying"))
               || tipo.startsWith(QLatin1String("varchar")) || tipo == QLatin1String("character")
               || tipo == QLatin1String("char")) {
        c.tipo = ColumnaEsquema::Tipo::Texto;
        // A negative length becomes 0, which the copy to the desktop file reads as "no limit".
        c.longitud = qMax(0, longitud);
    } else if (tipo.contains(QLatin1String("text")) || tipo == QLatin1String("clob")) {
        c.tipo = ColumnaEsquema::Tipo::TextoLargo;
    } else if (tipo.contains(QLatin1String("blob")) || tipo == QLatin1String("bytea")
               || tipo.contains(QLatin1String("binary"))) {
        c.tipo = ColumnaEsquema::Tipo::Binario;
    } else if (tipo == QLatin1String("date")) {
        c.tipo = ColumnaEsquema::Tipo::Fecha;
    } else if (tipo.startsWith(QLatin1String("timestamp")) || tipo.startsWith(QLatin1String("datetime"))) {
        c.tipo = ColumnaEsquema::Tipo::FechaHora;
    }
    const QString d = defectoDesnudo(defecto);
    // A flag column has no type of its own in the schema, so it is recognised by a smallint with a
    // default of 0 or -1. A smallint with no default, or with 5, stays a number, and its nulls are
    // then copied as nulls.
    c.booleana = tipo == QLatin1String("smallint") && (d == QLatin1String("0") || d == QLatin1String("-1"));
    return c;
}

// Turns a date held as text into a real date value. Nulls, values that are not strings and text
// that cannot be parsed come back unchanged, so a bad date is left for the destination engine to
// accept or refuse.
QVariant aFecha(const ColumnaEsquema &columna, const QVariant &valor)
{
    if (valor.isNull() || valor.metaType().id() != QMetaType::QString)
        return valor;
    const QString t = valor.toString().trimmed();
    if (columna.tipo == ColumnaEsquema::Tipo::Fecha) {
        // Only the first ten characters count for a date column, so "2024-03-05 00:00:00" gives
        // 2024-03-05 and the time is dropped.
        const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : valor;
    }
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A text of ten characters can only be a date alone, and it becomes the start of that day. An
    // invalid date stays invalid here and the original text is returned below.
    if (!dt.isValid() && t.size() == 10)
        dt = QDate::fromString(t, Qt::ISODate).startOfDay();
    return dt.isValid() ? QVariant(dt) : valor;
}

QString textoError(const QSqlError &e)
{
    return e.text().trimmed();
}

} // namespace

QList<ColumnaEsquema> columnasEsquema(const QSqlDatabase &db, const QString &tabla, QString *error)
{
    QList<ColumnaEsquema> columnas;
    for (const SqlDialect::DeclaredColumn &c : SqlDialect::forDatabase(db).declaredColumns(db, tabla, error))
        columnas << columnaDe(c.name, c.type, c.length, c.defaultText);
    return columnas;
}

// Replaces all rows of the destination table with those of the source table of the same name. It
// returns false with *error filled in, and *errorSql too when the engine gave the reason; both
// pointers may be null. The source columns decide what is inserted: each must exist in the
// destination, while a destination column the source lacks is left out of the INSERT and takes its
// default.
bool copiarFilasTabla(const QSqlDatabase &origen, const QSqlDatabase &destino, const QString &tabla,
                      const OpcionesCopiaTabla &opciones, QString *error, QSqlError *errorSql)
{
    const auto fallo = [&](const QString &texto, const QSqlError &sql = QSqlError()) {
        if (error)
            *error = texto;
        if (errorSql)
            *errorSql = sql;
        return false;
    };
    const SqlDialect &dOrigen = SqlDialect::forDatabase(origen);
    const SqlDialect &dDestino = SqlDialect::forDatabase(destino);
    // The table name goes into the SQL text, where it cannot be bound, so it is first checked
    // against the tables each connection really has. The checked form is the one used in the
    // statements below.
    const auto nombreOrigen = dOrigen.checkedIdentifier(tabla, origen.tables());
    QString falloColumnas;
    const QList<ColumnaEsquema> columnas = columnasEsquema(destino, tabla, &falloColumnas);
    if (!falloColumnas.isEmpty())
        return fallo(QStringLiteral("no se pueden leer las columnas de la tabla %1: %2").arg(tabla, falloColumnas));
    const auto nombreDestino = dDestino.checkedIdentifier(tabla, destino.tables());
    if (!nombreOrigen || !nombreDestino || columnas.isEmpty())
        return fallo(QStringLiteral("la tabla no existe en %1").arg(opciones.nombreDestino));

    // The count only feeds the progress callbacks. If it fails, total stays 0 and the copy goes
    // on.
    int total = 0;
    {
        QSqlQuery cuenta(origen);
        if (cuenta.exec(QStringLiteral("SELECT COUNT(*) FROM ") + *nombreOrigen) && cuenta.next())
            total = cuenta.value(0).toInt();
    }
    if (opciones.inicio)
        opciones.inicio(total);

    QSqlQuery lectura(origen);
    // Forward-only must be set before exec. The rows are read once and in order, so the query need
    // not keep those already passed.
    lectura.setForwardOnly(true);
    if (!lectura.exec(QStringLiteral("SELECT * FROM ") + *nombreOrigen))
        return fallo(textoError(lectura.lastError()), lectura.lastError());
    const QSqlRecord fuente = lectura.record();
    // These pointers refer to elements of columnas, which is const and outlives them. Position i
    // is the same in destinos, nombres, marcas and the source record, and the binding by index
    // below depends on that.
    QList<const ColumnaEsquema *> destinos;
    QStringList nombres;
    QStringList marcas;
    for (int i = 0; i < fuente.count(); ++i) {
        const ColumnaEsquema *encontrada = nullptr;
        for (const ColumnaEsquema &c : columnas)
            if (common::textEquals(c.nombre, fuente.fieldName(i)))
                encontrada = &c;
        if (!encontrada)
            return fallo(QStringLiteral("el campo %1 no existe en %2")
                             .arg(fuente.fieldName(i), opciones.nombreDestino));
        destinos << encontrada;
        nombres << dDestino.quoteIdentifier(encontrada->nombre);
        marcas << QStringLiteral("?");
    }

    // The transaction starts before the DELETE, so that a row that fails later brings back the old
    // content instead of leaving the table empty or half filled.
    TransactionGuard transaccion(destino);
    if (!transaccion.isActive())
        return fallo(textoError(transaccion.lastError()), transaccion.lastError());
    QSqlQuery escritura(destino);
    if (!escritura.exec(QStringLiteral("DELETE FROM ") + *nombreDestino))
        return fallo(textoError(escritura.lastError()), escritura.lastError());
    // The three texts are given to a single arg call, which replaces them in one pass, so a "%1"
    // inside a column name is not taken for a placeholder. For columns a and b the marks are
    // "?,?".
    if (!escritura.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(*nombreDestino, nombres.join(QLatin1Char(',')), marcas.join(QLatin1Char(',')))))
        return fallo(textoError(escritura.lastError()), escritura.lastError());
    int posicion = 0;
    while (lectura.next()) {
        ++posicion;
        if (opciones.fila)
            opciones.fila(posicion, total);
        for (int i = 0; i < fuente.count(); ++i) {
            if (opciones.campo)
                opciones.campo(fuente.fieldName(i));
            const ColumnaEsquema &c = *destinos.at(i);
            QVariant valor = lectura.value(i);
            // Dates are parsed before the caller's conversion runs, so convertir receives a QDate
            // or QDateTime whenever the text could be read, whatever form the source stored it in.
            if (c.tipo == ColumnaEsquema::Tipo::Fecha || c.tipo == ColumnaEsquema::Tipo::FechaHora)
                valor = aFecha(c, valor);
            if (opciones.convertir)
                valor = opciones.convertir(c, valor);
            escritura.bindValue(i, valor);
        }
        if (!escritura.exec()) {
            // The error is copied first, because finish and rollback come before it is reported
            // and could replace it.
            const QSqlError e = escritura.lastError();
            escritura.finish();
            transaccion.rollback();
            return fallo(textoError(e), e);
        }
    }
    // next() returns false both at the end of the rows and on a read error. Without this check a
    // read cut short would be committed as if the table were complete.
    if (lectura.lastError().isValid()) {
        const QSqlError e = lectura.lastError();
        escritura.finish();
        transaccion.rollback();
        return fallo(textoError(e), e);
    }
    escritura.finish();
    if (!transaccion.commit())
        return fallo(textoError(transaccion.lastError()), transaccion.lastError());
    return true;
}

// --- Mysql2Acces --------------------------------------------------------------

Mysql2Acces::Mysql2Acces(QObject *parent)
    : QObject(parent)
{ }

void Mysql2Acces::mostrar()
{
    m_visible = true;
    Q_EMIT mostrada();
    Q_EMIT cambiado();
}

// Closing a window that is not visible does nothing, so cerrada is emitted once for each time it
// was shown, however often this is called.
void Mysql2Acces::cerrar()
{
    if (!m_visible)
        return;
    m_visible = false;
    Q_EMIT cerrada();
}

// --- Compactacion --------------------------------------------------------------

Compactacion::Compactacion(OConexionBasedatos &principal, QObject *parent)
    : QObject(parent)
    , m_principal(principal)
{ }

Compactacion::~Compactacion() = default;

QString Compactacion::ficheroFotoTemporal() const
{
    return common::joinPath(m_principal.programa().LocalPath_UAC,
                            QStringLiteral("preview/tmpguardarfoto.jpg"));
}

QString Compactacion::fondoCopiaDesdeServidor() const
{
    return common::joinPath(m_principal.programa().LocalPath,
                            QStringLiteral("datoslocales/mask/sinc/seg.xel"));
}

QString Compactacion::fondoCopiaHaciaServidor() const
{
    return common::joinPath(m_principal.programa().LocalPath,
                            QStringLiteral("datoslocales/mask/sinc/resta.xel"));
}

// Writes a compacted copy beside the database and then renames it over the original. The original
// is not touched until that last step, so a failure before it leaves the data as it was. Once the
// connections have been closed, each way out must call reabrir first.
bool Compactacion::Compactar(const QString &txtNombreBase)
{
    const auto avisar = [](qint64 numero, const QString &descripcion) {
        const QString titulo = QStringLiteral("Error al compactar la base de datos");
        common::msgBox(titulo + QStringLiteral(":\n") + QString::number(numero) + QLatin1Char(' ')
                           + descripcion,
                       common::vbExclamation, titulo);
        return false;
    };
    const QFileInfo info(txtNombreBase);
    // The canonical path is empty for a file that does not exist, and it resolves symbolic links.
    // The rename therefore replaces the real file and not a link that points to it.
    const QString fichero = info.canonicalFilePath();
    if (fichero.isEmpty() || !info.isFile())
        return avisar(53, QStringLiteral("No se ha encontrado el archivo '%1'").arg(txtNombreBase));

    // The damage check comes before the connections are closed, so this exit has nothing to
    // reopen.
    if (danoFicheroSQLite(fichero, true)) {
        common::msgBox(textoFicheroDanado(fichero), common::vbExclamation,
                       QStringLiteral("Error al compactar la base de datos"));
        return false;
    }
    // Every open connection of this program to the file is released first.
    const QStringList cerradas = cerrarConexionesA(fichero);
    const auto reabrir = [&cerradas] {
        reabrirConexiones(cerradas);
    };

    QString temporal;
    {
        // The temporary is created in the database's own folder because rename cannot move a file
        // between file systems. Automatic removal is off since the file must outlive this object,
        // and the block closes it while still empty: VACUUM INTO accepts an existing file only if
        // it has no content.
        QTemporaryFile reserva(fichero + QStringLiteral(".XXXXXX.tmp"));
        reserva.setAutoRemove(false);
        if (!reserva.open()) {
            reabrir();
            return avisar(75,
                          QStringLiteral("No se puede crear un fichero temporal junto a '%1': %2")
                              .arg(fichero, reserva.errorString()));
        }
        temporal = reserva.fileName();
    }
    qint64 numero = 0;
    QString descripcion;
    {
        // The private connection and its query live only in this block, so they are gone before
        // the file is replaced.
        ConexionPropia conexion;
        QSqlDatabase db = conexion.db();
        db.setDatabaseName(fichero);
        if (!db.open()) {
            numero = db.lastError().nativeErrorCode().toLongLong();
            descripcion = textoError(db.lastError());
        } else {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("VACUUM INTO ?"));
            q.addBindValue(temporal);
            if (!q.exec()) {
                numero = q.lastError().nativeErrorCode().toLongLong();
                descripcion = textoError(q.lastError());
                // From here on an empty descripcion means success. A failed statement without any
                // engine text must therefore be given one, or the rename below would put an
                // unfilled temporary over the database.
                if (descripcion.isEmpty())
                    descripcion = QStringLiteral("VACUUM INTO");
            }
        }
    }
    if (descripcion.isEmpty()
        && std::rename(QFile::encodeName(temporal).constData(), QFile::encodeName(fichero).constData())
            != 0) {
        numero = 75;
        descripcion = QStringLiteral("No se puede sustituir '%1': %2")
                          .arg(fichero, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!descripcion.isEmpty()) {
        QFile::remove(temporal);
        reabrir();
        return avisar(numero, descripcion);
    }
    reabrir();
    return true;
}

void Compactacion::BorrarFichero(const QString &fichero)
{
    // exists() follows links and is false for a link whose target is gone; the second test catches
    // that case, so the dangling link is removed as well. A file that is simply absent is not an
    // error.
    if (!QFileInfo::exists(fichero) && !QFileInfo(fichero).isSymLink())
        return;
    QFile f(fichero);
    if (!f.remove())
        common::showErrorWithPrefix(u"Error: ", f.errorString());
}

// Passes the picture through a file at a fixed path and stores what is read back in the given
// field of the current record. A null or invalid value returns at once and leaves the destination
// as it was. Failures are thrown inside the lambda and handled by trappedWithPrefix.
void Compactacion::GuardarFoto(const QVariant &rsOrigen, Recordset &rsDestino, const QString &Nombrecampo)
{
    if (rsOrigen.isNull() || !rsOrigen.isValid())
        return;
    common::trappedWithPrefix(u"Error en GuardarLogo: ", [&] {
        const QString temporal = ficheroFotoTemporal();
        BorrarFichero(temporal);
        QDir().mkpath(QFileInfo(temporal).absolutePath());
        {
            // The block closes the output file before it is read again. While it is open, the last
            // bytes may still be in its buffer and the picture could be read back cut short.
            QFile salida(temporal);
            if (!salida.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || salida.write(rsOrigen.toByteArray()) != rsOrigen.toByteArray().size())
                throw std::runtime_error(salida.errorString().toStdString());
        }
        QFile entrada(temporal);
        if (!entrada.open(QIODevice::ReadOnly))
            throw std::runtime_error(entrada.errorString().toStdString());
        rsDestino.setValue(Nombrecampo, entrada.readAll());
        if (!rsDestino.update())
            throw std::runtime_error(rsDestino.lastErrorText().toStdString());
    });
}

bool Compactacion::Error_ExisteRegistro(const QSqlError &ErrorNumber)
{
    // The error does not name its engine: a duplicate on any of them.
    for (const SqlDialect::Engine motor :
         { SqlDialect::Engine::SQLite, SqlDialect::Engine::PostgreSQL, SqlDialect::Engine::MySQL }) {
        if (clasificarFalloSql(motor, ErrorNumber) == FalloSql::ClaveDuplicada)
            return true;
    }
    return false;
}

bool Compactacion::Error_ExisteRegistro(qint64 ErrorNumber)
{
    return ErrorNumber == -2147467259LL || ErrorNumber == -2147217873LL;
}

// Builds the callbacks that move the window's bars during one table. They capture this, so the
// options must not outlive the object. inicio resets the row counter, which keeps one table's
// remainder out of the next.
OpcionesCopiaTabla Compactacion::opcionesProgreso(bool conCampos)
{
    OpcionesCopiaTabla o;
    o.inicio = [this](int total) {
        m_ventana.ProgresoRegistros.maximo = total;
        m_ventana.ProgresoRegistros.posicion = 0;
        m_contadorFilas = 0;
        m_ventana.avisar();
    };
    o.fila = [this](int, int) {
        // The records bar moves by 100 once every 101 rows.
        if (m_contadorFilas == 100) {
            // With 250 rows, the counter reaches 100 at row 100, the bar moves to 100 at row 101
            // and to 200 at row 202, and there it stays.
            m_ventana.ProgresoRegistros.posicion += 100;
            m_contadorFilas = 0;
            m_ventana.avisar();
        } else {
            ++m_contadorFilas;
        }
        m_ventana.ProgresoCampo.posicion = 0;
    };
    if (conCampos)
        o.campo = [this](const QString &campo) {
            m_ventana.LabelCampo = QStringLiteral("Copiando Campo ") + campo;
        };
    return o;
}

bool Compactacion::CopiarMySQL2Access(const QString &BasedatosMysql, const QString &FicheroDestino)
{
    OConexionBasedatos origen;
    // The main connection's settings are copied and then altered, so the user's own connection
    // keeps its database while this one points to another on the same server.
    m_principal.Copiar(origen);
    origen.BaseDatos_NombreBaseDatos = BasedatosMysql;
    origen.Basedatos_Subdirectorio.clear();
    origen.setAccess(false);
    origen.setPrograma(&m_principal.programa());

    m_ventana.imagenFondo = fondoCopiaDesdeServidor();
    m_ventana.LabelBaseDatos = QStringLiteral("Copiando Base de Datos: ") + BasedatosMysql;
    m_ventana.mostrar();

    const QString nombre = origen.CadenaConexion(QString(BasedatosMysql));
    QSqlDatabase db = nombre.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(nombre);
    if (!db.isValid() || !db.isOpen()) {
        common::showErrorWithPrefix(u"Error en CopiarMySQL2Access: ",
                                    db.isValid() ? textoError(db.lastError()) : origen.descripcionConexion());
        return false;
    }
    const QStringList tablas = db.tables(QSql::Tables);
    if (!QFileInfo(FicheroDestino).isFile()) {
        common::showErrorWithPrefix(
            u"Error en CopiarMySQL2Access: ",
            QStringLiteral("No se ha encontrado el archivo '%1'").arg(FicheroDestino));
        return false;
    }
    if (!tablas.isEmpty()) {
        m_ventana.ProgresoTabla.maximo = int(tablas.size());
        m_ventana.ProgresoTabla.posicion = 1;
    }
    bool todo = true;
    for (const QString &tabla : tablas) {
        m_ventana.labeltabla = QStringLiteral("Copiando Tabla ") + tabla;
        m_ventana.ProgresoTabla.posicion += 1;
        m_ventana.avisar();
        // A table that fails does not stop the rest. Each has its own transaction, so a false
        // result can still mean that the other tables were copied and kept.
        if (!CopiarMySQL_Tabla2Access_Tabla(nombre, FicheroDestino, tabla))
            todo = false;
    }
    m_ventana.cerrar();
    common::Xel::ProcesarEventos();
    db.close();
    return todo;
}

// Opens the desktop file for this one table and closes it after the copy. The source connection
// must already be open: it is fetched by name with opening turned off.
bool Compactacion::CopiarMySQL_Tabla2Access_Tabla(const QString &conexionOrigen,
                                                  const QString &FicheroDestino, const QString &tabla)
{
    OConexionBasedatos destino;
    destino.BaseDatos_NombreBaseDatos = FicheroDestino;
    destino.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
    destino.setAccess(true);
    destino.setPrograma(&m_principal.programa());
    const auto mostrar = [&tabla](const QString &descripcion) {
        common::showErrorWithPrefix(u"Error en CopiarMySQL_Tabla2Access_Tabla: ",
                                    QString(QStringLiteral("En la tabla '") + tabla
                                            + QStringLiteral("'. Descripción del Error: ") + descripcion));
        return false;
    };
    const QString nombre = destino.CadenaConexion();
    QSqlDatabase dbDestino = nombre.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(nombre);
    if (!dbDestino.isValid() || !dbDestino.isOpen())
        return mostrar(dbDestino.isValid() ? textoError(dbDestino.lastError()) : FicheroDestino);

    m_ventana.LabelRegistro = QStringLiteral("Copiando ") + tabla + QStringLiteral("...");
    OpcionesCopiaTabla opciones = opcionesProgreso(true);
    opciones.nombreDestino = QStringLiteral("el fichero de destino");
    opciones.convertir = [](const ColumnaEsquema &c, const QVariant &valor) -> QVariant {
        if (c.booleana && valor.isNull())
            return SqlDialect::falseValue();
        if (c.tipo == ColumnaEsquema::Tipo::Texto) {
            // The desktop file keeps one blank for an empty text.
            QString texto = valor.isNull() ? QString() : valor.toString();
            if (texto.isEmpty())
                texto = QStringLiteral(" ");
            // A zero length means no known limit. Otherwise the text is cut to fit, counted in
            // UTF-16 units: "Madrid" in a column of 3 is stored as "Mad", without any warning.
            if (c.longitud > 0 && texto.size() > c.longitud)
                texto.truncate(c.longitud);
            return texto;
        }
        // The date and time is stored as text to the second: 09:07:02.450 becomes "09:07:02". A
        // text that aFecha could not parse is not a QDateTime and passes through as it came.
        if (c.tipo == ColumnaEsquema::Tipo::FechaHora && valor.metaType().id() == QMetaType::QDateTime)
            return valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return valor;
    };
    QString error;
    const bool ok
        = copiarFilasTabla(QSqlDatabase::database(conexionOrigen, false), dbDestino, tabla, opciones, &error);
    dbDestino.close();
    return ok ? true : mostrar(error);
}

bool Compactacion::CopiarAcces2Mysql(const QString &BasedatosMysql, const QString &FicheroAccess)
{
    OConexionBasedatos origen;
    m_principal.Copiar(origen);
    origen.BaseDatos_NombreBaseDatos = FicheroAccess;
    origen.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
    origen.setAccess(true);
    origen.BaseDatos_PassWord.clear();
    origen.setPrograma(&m_principal.programa());

    m_ventana.imagenFondo = fondoCopiaHaciaServidor();
    m_ventana.LabelBaseDatos = QStringLiteral("Copiando Base de Datos: ") + BasedatosMysql;
    m_ventana.mostrar();
    common::Xel::ProcesarEventos();

    const auto fallo = [](const QString &descripcion) {
        common::showErrorWithPrefix(u"Error en CopiarAccess2Mysql: ", descripcion);
        return false;
    };
    // The connection is asked for only if the file exists. Otherwise nombre is empty, db is
    // invalid and the failure below names the missing file.
    const QString nombre = QFileInfo(FicheroAccess).isFile() ? origen.CadenaConexion() : QString();
    QSqlDatabase db = nombre.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(nombre);
    if (!db.isValid() || !db.isOpen())
        return fallo(db.isValid() ? textoError(db.lastError())
                                  : QStringLiteral("No se ha encontrado el archivo '%1'").arg(FicheroAccess));
    const QStringList sistema = db.tables(QSql::SystemTables);
    // System tables are added so that they count in the progress bar's maximum; the loop below
    // steps over them without copying.
    const QStringList tablas = db.tables(QSql::Tables) + sistema;
    if (!tablas.isEmpty()) {
        m_ventana.ProgresoTabla.maximo = int(tablas.size());
        m_ventana.ProgresoTabla.posicion = 1;
    }

    // The server side, created from the program schema when it is missing.
    OConexionBasedatos servidor;
    m_principal.Copiar(servidor);
    servidor.BaseDatos_NombreBaseDatos = BasedatosMysql;
    servidor.Basedatos_Subdirectorio.clear();
    servidor.setAccess(false);
    servidor.setPrograma(&m_principal.programa());
    if (!servidor.ExisteBaseDatos(QString(BasedatosMysql))) {
        OConexionBasedatos mantenimiento;
        servidor.Copiar(mantenimiento);
        mantenimiento.setPrograma(&m_principal.programa());
        // A database cannot be created through a connection to itself, so a second set of settings
        // points to template1, which a PostgreSQL server has by default.
        mantenimiento.BaseDatos_NombreBaseDatos = QStringLiteral("template1");
        CreacionBaseDatos creacion(mantenimiento);
        if (creacion.ejecutar(BasedatosMysql) != CreacionBaseDatos::Resultado::Creada)
            return fallo(QStringLiteral("No se ha podido crear la base de datos '%1'").arg(BasedatosMysql));
        // The name is taken back from the creation object, so the connection below opens the
        // database under the name it reports and not the one requested.
        servidor.BaseDatos_NombreBaseDatos = creacion.nombre();
    }
    const QString conexionServidor = servidor.CadenaConexion();
    QSqlDatabase dbServidor
        = conexionServidor.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(conexionServidor);
    if (!dbServidor.isValid() || !dbServidor.isOpen())
        return fallo(dbServidor.isValid() ? textoError(dbServidor.lastError())
                                          : servidor.descripcionConexion());

    bool todo = true;
    for (const QString &tabla : tablas) {
        // SQLite reserves the "sqlite_" prefix for its own tables, such as sqlite_sequence, which
        // have no place on the server.
        if (!sistema.contains(tabla) && !tabla.startsWith(QLatin1String("sqlite_"))) {
            m_ventana.labeltabla = QStringLiteral("Copiando Tabla ") + tabla;
            if (!CopiarAccess_Tabla2MySQL_Tabla(conexionServidor, nombre, tabla))
                todo = false;
        }
        m_ventana.ProgresoTabla.posicion += 1;
        m_ventana.avisar();
    }
    m_ventana.cerrar();
    common::Xel::ProcesarEventos();
    db.close();
    dbServidor.close();
    return todo;
}

// The server connection comes first here, whereas copiarFilasTabla takes the source first. Both
// are plain strings, so swapping them would compile and would empty the desktop table in place of
// the server's. Neither connection is opened here; the caller keeps both open for the whole loop.
bool Compactacion::CopiarAccess_Tabla2MySQL_Tabla(const QString &conexionServidor,
                                                  const QString &conexionEscritorio, const QString &tabla)
{
    m_ventana.LabelRegistro = QStringLiteral("Copiando ") + tabla + QStringLiteral("...");
    m_ventana.avisar();
    common::Xel::ProcesarEventos();
    OpcionesCopiaTabla opciones = opcionesProgreso(false);
    opciones.nombreDestino = QStringLiteral("la base de datos del servidor");
    opciones.convertir = [](const ColumnaEsquema &c, const QVariant &valor) -> QVariant {
        if (c.booleana && valor.isNull())
            return SqlDialect::falseValue();
        if (c.tipo == ColumnaEsquema::Tipo::Binario && valor.metaType().id() == QMetaType::QString) {
            // A long text into a binary column: its bytes in the Windows code page.
            QStringEncoder ansi("windows-1252");
            if (!ansi.isValid())
                return valor.toString().toLatin1();
            return QByteArray(ansi(valor.toString()));
        }
        return valor;
    };
    QString error;
    const bool ok
        = copiarFilasTabla(QSqlDatabase::database(conexionEscritorio, false),
                           QSqlDatabase::database(conexionServidor, false), tabla, opciones, &error);
    if (!ok)
        common::showErrorWithPrefix(u"Error en CopiarAccess_Tabla2MySQL_Tabla: ", error);
    return ok;
}

} // namespace data
