// SQL literals, the recordset test, the schema script and the file helpers.

#include "data/oconexionbasedatos.h"

#include "common/dayserial.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/paths.h"
#include "common/variants.h"
#include "common/xel.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringDecoder>

#include <cmath>

namespace data {

namespace {

// The decision rests on the stored type of the variant, not on its content.
bool esNumero(const QVariant &valor)
{
    return common::isNumberType(valor.metaType().id());
}

// Gives an invalid QDate when no date can be read, which Fecha turns into an empty string. Text
// returns from its own case, so the string "45000" is never taken as a serial number, while a
// numeric 45000 is.
QDate fechaDe(const QVariant &valor)
{
    switch (valor.metaType().id()) {
    case QMetaType::QDate:
        return valor.toDate();
    case QMetaType::QDateTime:
        return valor.toDateTime().date();
    case QMetaType::QString: {
        const QString texto = valor.toString().trimmed();
        // Only the first ten characters are tried, so "2024-03-05 14:30:00" gives its date through
        // the first format. Slashed dates are read day first: "5/3/2024" is 5 March.
        for (const QString &formato : { QStringLiteral("yyyy-MM-dd"), QStringLiteral("d/M/yyyy") }) {
            const QDate fecha = QDate::fromString(texto.left(10), formato);
            if (fecha.isValid())
                return fecha;
        }
        const QDateTime momento = QDateTime::fromString(texto, Qt::ISODate);
        return momento.isValid() ? momento.date() : QDate();
    }
    default:
        break;
    }
    if (esNumero(valor)) {
        const double serie = valor.toDouble();
        // NaN and infinity have no day, so they end as an invalid date instead of reaching the
        // conversion.
        if (std::isfinite(serie))
            return common::dateFromSerial(serie);
    }
    return QDate();
}

// Gives an invalid QTime when neither a time nor a date can be read. A value that holds only a
// date counts as midnight.
QTime horaDe(const QVariant &valor)
{
    switch (valor.metaType().id()) {
    case QMetaType::QTime:
        return valor.toTime();
    case QMetaType::QDateTime:
        return valor.toDateTime().time();
    case QMetaType::QDate:
        // An invalid date must not pass for midnight, hence the check before 00:00 is given.
        return valor.toDate().isValid() ? QTime(0, 0) : QTime();
    case QMetaType::QString: {
        const QString texto = valor.toString().trimmed();
        for (const QString &formato : { QStringLiteral("H:mm:ss"), QStringLiteral("H:mm") }) {
            const QTime hora = QTime::fromString(texto, formato);
            if (hora.isValid())
                return hora;
        }
        // Ten characters is the length of a bare date such as "2024-03-05", which is left to the
        // midnight rule below. Longer text such as "2024-03-05T14:30:00" gives 14:30.
        if (texto.size() > 10) {
            const QDateTime momento = QDateTime::fromString(texto, Qt::ISODate);
            if (momento.isValid())
                return momento.time();
        }
        // A date alone is midnight.
        return fechaDe(valor).isValid() ? QTime(0, 0) : QTime();
    }
    default:
        break;
    }
    if (esNumero(valor)) {
        const double serie = valor.toDouble();
        if (std::isfinite(serie))
            return common::dateTimeFromSerial(serie).time();
    }
    return QTime();
}

bool terminaEnSeparador(const QString &ruta)
{
    return ruta.endsWith(QLatin1Char('\\')) || ruta.endsWith(QLatin1Char('/'));
}

} // namespace

// The result has three forms: an unquoted NULL for an empty or null value, a quoted ISO date, or
// an empty string for a value that is no date. Text "5/3/2024" gives '2024-03-05' with its quotes.
// A caller that builds a statement has to tell the empty string apart, since it would leave a gap
// in the SQL.
QString OConexionBasedatos::Fecha(const QVariant &fechaValor) const
{
    if (common::isEmptyValue(fechaValor) || common::isNullValue(fechaValor))
        return QStringLiteral("NULL");
    const QDate fecha = fechaDe(fechaValor);
    if (!fecha.isValid())
        return QString();
    return QLatin1Char('\'') + fecha.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

// Follows the same three forms as Fecha: "9:05" gives '09:05:00' with its quotes, and a date alone
// gives '00:00:00'.
QString OConexionBasedatos::hora(const QVariant &FechaHora) const
{
    if (common::isEmptyValue(FechaHora) || common::isNullValue(FechaHora))
        return QStringLiteral("NULL");
    const QTime valor = horaDe(FechaHora);
    if (!valor.isValid())
        return QString();
    return QLatin1Char('\'') + valor.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('\'');
}

bool OConexionBasedatos::EsTablaVacia(const Recordset *recordset) const
{
    if (!recordset || !recordset->isOpen())
        return true;
    // The test looks at the current position, so a recordset moved past either end also counts as
    // empty.
    return recordset->bof() || recordset->eof();
}

// QSqlQuery is valid only while it stands on a record. A query just executed therefore reads as
// empty until next() or first() has been called on it.
bool OConexionBasedatos::EsTablaVacia(const QSqlQuery &query) const
{
    return !query.isActive() || !query.isValid();
}

// An empty FicheroDDL is filled in with the path of the schema for the current engine, and the
// caller keeps that path afterwards. A path already given is used as it is. An empty result can
// mean an unreadable file or an empty one.
QString OConexionBasedatos::SQLScript(QString &FicheroDDL) const
{
    if (FicheroDDL.isEmpty()) {
        QStringView esquema = EsquemaPostgreSQL;
        // Tested before MySQL, so m_access decides when both are set.
        if (m_access)
            esquema = EsquemaSQLite;
        else if (MySQL)
            esquema = EsquemaMySQL;
        FicheroDDL = common::findInstalledFile(programa().LocalPath,
                                               CarpetaEsquemas.toString() + QLatin1Char('/') + esquema);
    }
    QFile fichero(FicheroDDL);
    if (!fichero.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = fichero.readAll();
    // readAll returns whatever it got before an error; without this check a truncated script would
    // pass for a whole one.
    if (fichero.error() != QFileDevice::NoError)
        return QString();
    return QString::fromUtf8(bytes);
}

// A path with no separator gives an empty string, not the path itself: "copia.zip" gives nothing,
// "datos/copia.zip" gives "copia.zip". A path that ends in a separator also gives an empty string.
QString OConexionBasedatos::NombreFicheroPath(const QString &path)
{
    // lastIndexOf gives -1 for a separator that is absent, so the larger index is the last
    // separator of either kind, even in a mixed path.
    const qsizetype corte = qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    if (corte < 0)
        return QString();
    return path.mid(corte + 1);
}

// Without Sobreescribir, a destination that already exists is left alone and the result is still
// true: true does not prove that a copy was made.
bool OConexionBasedatos::CopiarFichero(const QString &origen, const QString &Destino, bool Sobreescribir)
{
    bool hecho = true;
    if (Sobreescribir) {
        hecho = common::Xel::CopiarFicheroAPI(origen, Destino, 0);
    } else {
        // Existefichero may shorten the string it receives, so it works on a copy and Destino
        // stays as the caller gave it.
        QString destino = Destino;
        if (!Existefichero(destino))
            hecho = common::Xel::CopiarFicheroAPI(origen, Destino, 1);
    }
    // Runs whether the copy succeeded, failed or was skipped, and does not alter the result.
    MarcarFicheroComoLecturaEscritura(Destino);
    return hecho;
}

// Adds read and write for the owner and keeps the other permissions. When that fails, the user
// gets a message but the caller is told nothing.
void OConexionBasedatos::MarcarFicheroComoLecturaEscritura(const QString &PathFichero)
{
    const QFileInfo info(PathFichero);
    // A missing file is no refusal.
    if (!info.exists())
        return;
    const QFileDevice::Permissions permisos = info.permissions();
    const QFileDevice::Permissions normales = permisos | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The permission bits alone are not enough: a file on a read-only volume can carry them and
    // still refuse writes.
    if (permisos == normales && info.isWritable())
        return;
    // A new QFileInfo is needed because `info` may still hold the state cached before the change.
    if (QFile::setPermissions(PathFichero, normales) && QFileInfo(PathFichero).isWritable())
        return;
    common::msgBox(
        QStringLiteral(
            "ATENCIÓN: Los ficheros de copia de seguridad están marcados como de 'Sólo Lectura', por lo "
            "tanto no se puede restaurar la copia de seguridad, si el directorio donde se encuentra la "
            "copia de seguridad está en una unidad de CD-ROM o unidad de RED, copie este directorio")
            + QStringLiteral(
                " en el disco duro, una vez copiado al disco duro, seleccione el directorio con el "
                "botón derecho del ratón y en el menú contextual seleccione propiedades, desmarque la "
                "casilla 'Sólo Lectura' y pulse sobre 'Aplicar'. Si le pregunta si aplicar los cambios "
                "a todos los archivos del directorio, seleccione 'Sí'")
            + QStringLiteral(
                ". Una vez que los archivos de este directorio ya no son de 'Sólo Lectura', restaure la "
                "copia de seguridad desde este directorio y no desde el CD-ROM o unidad de RED."),
        common::vbOKOnly);
}

// Changes the caller's string: one trailing separator is removed, so "datos/" becomes "datos". A
// lone "/" becomes empty and gives false.
bool OConexionBasedatos::Existefichero(QString &PathFichero)
{
    if (terminaEnSeparador(PathFichero))
        PathFichero.chop(1);
    if (PathFichero.isEmpty())
        return false;
    return programa().Existefichero(PathFichero);
}

bool OConexionBasedatos::Existefichero(QString &&PathFichero)
{
    // A named rvalue reference is an lvalue, so this calls the overload above and not itself.
    return Existefichero(PathFichero);
}

bool OConexionBasedatos::update(Recordset *recordset, bool MostrarError) const
{
    return updateWithRetries(recordset, MostrarError);
}

bool OConexionBasedatos::CopiarRegistro(Recordset *origen, Recordset *Destino) const
{
    // The data:: qualifier is required here and in the wrappers below: without it the name would
    // resolve to the member itself and recurse without end.
    return data::CopiarRegistro(origen, Destino);
}

bool OConexionBasedatos::MoverSiguiente(Recordset *recordset, bool SoloPregunta) const
{
    return data::MoverSiguiente(recordset, SoloPregunta);
}

bool OConexionBasedatos::MoverAnterior(Recordset *recordset, bool SoloPregunta) const
{
    return data::MoverAnterior(recordset, SoloPregunta);
}

bool OConexionBasedatos::MoverPrimero(Recordset *recordset) const
{
    return data::MoverPrimero(recordset);
}

void OConexionBasedatos::CrearValueItems(RecordsetModel *grid, Recordset *recordset,
                                         const QString &NombreCampoID, const QString &NombreCampoValor,
                                         const QVariant &NombreoNumeroColumna, bool Resetear) const
{
    data::CrearValueItems(grid, recordset, NombreCampoID, NombreCampoValor, NombreoNumeroColumna, Resetear);
}

// The column is given as a string here, where CrearValueItems takes a variant. Both pass their
// pointers on unchecked.
void OConexionBasedatos::CrearValueItemsAñadir(RecordsetModel *grid, Recordset *recordset,
                                               const QString &NombreCampoID, const QString &NombreCampoValor,
                                               const QString &NombreColumna, const QVariant &ValorVisible,
                                               const QVariant &Valorreal) const
{
    data::CrearValueItemsAñadir(grid, recordset, NombreCampoID, NombreCampoValor, NombreColumna, ValorVisible,
                                Valorreal);
}

} // namespace data
