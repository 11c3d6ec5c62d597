#include "workspace/datospendientes.h"

#include "common/cvariablesentorno.h"
#include "data/comprobacionvalores.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/transactionguard.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <cmath>

#include <vector>

namespace workspace {

namespace {

const QString kSeccion = QStringLiteral("config");
const QString kClaveFlag = QStringLiteral("capturardatos");

struct TablaInterfaz
{
    QString nombre;
    QString clave;
};

// In this order: companies, their models, the models' yearly rows.
const QList<TablaInterfaz> &tablasInterfaz()
{
    static const QList<TablaInterfaz> tablas { { QStringLiteral("empresas"), QStringLiteral("idempresa") },
                                               { QStringLiteral("anomodelo"), QStringLiteral("idano") },
                                               { QStringLiteral("modelo"), QStringLiteral("idmodelo") } };
    return tablas;
}

// The interface file, opened read-only: the connection goes with the object.
class FicheroInterfaz
{
public:
    FicheroInterfaz()
        : m_nombre(QStringLiteral("datospendientes-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    { }
    ~FicheroInterfaz()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_nombre, false);
            if (db.isValid())
                db.close();
        }
        if (QSqlDatabase::contains(m_nombre))
            QSqlDatabase::removeDatabase(m_nombre);
    }
    FicheroInterfaz(const FicheroInterfaz &) = delete;
    FicheroInterfaz &operator=(const FicheroInterfaz &) = delete;

    bool abrir(const QString &fichero, QString *error)
    {
        if (!QFileInfo(fichero).isFile()) {
            *error = QStringLiteral("El fichero no existe: ") + fichero;
            return false;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nombre);
        db.setDatabaseName(fichero);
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

// Copies one table by key: the program table's columns, in its order, from
// the source columns of the same names. Gives the largest key copied.
bool copiarTabla(const QSqlDatabase &origen, const QSqlDatabase &destino, const TablaInterfaz &tabla,
                 qint64 *mayor, QString *error)
{
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(destino);
    const QList<data::SqlDialect::DeclaredColumn> declaradas
        = dialecto.declaredColumns(destino, tabla.nombre);
    if (declaradas.isEmpty()) {
        *error = QStringLiteral("La tabla %1 no existe en la base de datos del programa").arg(tabla.nombre);
        return false;
    }

    QSqlQuery lectura(origen);
    lectura.setForwardOnly(true);
    if (!lectura.exec(QStringLiteral("SELECT * FROM ")
                      + data::SqlDialect::forDatabase(origen).quoteIdentifier(tabla.nombre))) {
        *error = QStringLiteral("No se puede leer la tabla %1 del fichero de datos pendientes: %2")
                     .arg(tabla.nombre, textoFallo(lectura));
        return false;
    }
    const QSqlRecord campos = lectura.record();
    auto campoOrigen = [&campos](const QString &nombre) {
        for (int i = 0; i < campos.count(); ++i) {
            if (campos.fieldName(i).compare(nombre, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };

    // The program table's columns, quoted, each with its source column.
    QString columnaClave;
    int origenClave = -1;
    QStringList resto;
    QStringList nombresResto;
    std::vector<int> origenResto;
    // The widths of the schema, so that every engine refuses the same texts.
    std::vector<data::AnchoColumna> anchos;
    for (const data::SqlDialect::DeclaredColumn &c : declaradas) {
        const int i = campoOrigen(c.name);
        if (i < 0) {
            *error = QStringLiteral("Falta la columna %1 en la tabla %2 del fichero de datos pendientes")
                         .arg(c.name, tabla.nombre);
            return false;
        }
        if (c.name.compare(tabla.clave, Qt::CaseInsensitive) == 0) {
            columnaClave = dialecto.quoteIdentifier(c.name);
            origenClave = i;
        } else {
            resto << dialecto.quoteIdentifier(c.name);
            nombresResto << c.name;
            origenResto.push_back(i);
            anchos.push_back(data::anchoColumna(tabla.nombre, c.name));
        }
    }
    if (origenClave < 0) {
        *error = QStringLiteral("La tabla %1 del programa no tiene la columna %2")
                     .arg(tabla.nombre, tabla.clave);
        return false;
    }

    const QString nombreTabla = dialecto.quoteIdentifier(tabla.nombre);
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
    if (preparadas && !resto.isEmpty())
        preparadas = cambio.prepare(QStringLiteral("UPDATE ") + nombreTabla + QStringLiteral(" SET ")
                                    + resto.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? WHERE ")
                                    + columnaClave + QStringLiteral(" = ?"));
    if (!preparadas) {
        const QSqlQuery &fallida
            = !existe.lastError().isValid() ? (alta.lastError().isValid() ? alta : cambio) : existe;
        *error = textoFallo(fallida);
        return false;
    }

    while (lectura.next()) {
        const QVariant valorClave = lectura.value(origenClave);
        const std::optional<qint64> clave = valorClave.isNull() ? std::nullopt : claveEntera(valorClave);
        if (!clave) {
            *error = QStringLiteral("La clave '") + valorClave.toString() + QStringLiteral("' de la tabla ")
                + tabla.nombre + QStringLiteral(" no es numérica");
            return false;
        }
        *mayor = qMax(*mayor, *clave);
        existe.bindValue(0, *clave);
        if (!existe.exec()) {
            *error = textoFallo(existe);
            return false;
        }
        const bool hay = existe.next();
        existe.finish();
        if (hay && resto.isEmpty())
            continue;
        QSqlQuery &escritura = hay ? cambio : alta;
        int n = 0;
        if (!hay)
            escritura.bindValue(n++, *clave);
        for (size_t j = 0; j < origenResto.size(); ++j) {
            const QVariant valor = lectura.value(origenResto[j]);
            const data::FalloSql rechazo = data::comprobarValor(valor, anchos[j]);
            if (rechazo != data::FalloSql::Ninguno) {
                *error = QStringLiteral("Tabla %1, clave %2, columna %3: %4")
                             .arg(tabla.nombre)
                             .arg(*clave)
                             .arg(nombresResto.at(qsizetype(j)), data::textoValorRechazado(rechazo));
                return false;
            }
            escritura.bindValue(n++, valor);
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
    const bool hay = q.next();
    q.finish();
    QSqlQuery escritura(db);
    bool ok = false;
    if (!hay) {
        ok = escritura.prepare(QStringLiteral("INSERT INTO ") + tabla
                               + QStringLiteral(" (id, ultimaclave) VALUES (1, ?)"));
        escritura.addBindValue(qMax(clave, data::OConexionBasedatos::sueloClaves()));
    } else {
        // Only upwards: another connection may have moved it on meanwhile.
        ok = escritura.prepare(QStringLiteral("UPDATE ") + tabla
                               + QStringLiteral(" SET ultimaclave = ? WHERE id = 1 AND ultimaclave < ?"));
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
    return ajustes.LeerClave(kSeccion, kClaveFlag).trimmed() == QLatin1String("1");
}

QString FicheroDatosPendientes(common::CVariablesEntorno &ajustes)
{
    QString carpeta = ajustes.LeerClave(kSeccion, QStringLiteral("path")).trimmed();
    while (carpeta.size() > 1 && (carpeta.endsWith(u'/') || carpeta.endsWith(u'\\')))
        carpeta.chop(1);
    return carpeta + QStringLiteral("/datos/quintara2009int");
}

bool ImportarDatosPendientes(common::CVariablesEntorno &ajustes, data::OConexionBasedatos &conexion,
                             QString *error)
{
    QString fallo;
    auto terminar = [&](bool ok) {
        if (!ok && error)
            *error = fallo;
        return ok;
    };
    // Nothing announced: nothing is read.
    if (!HayDatosPendientes(ajustes))
        return true;

    FicheroInterfaz interfaz;
    if (!interfaz.abrir(FicheroDatosPendientes(ajustes), &fallo))
        return terminar(false);

    QSqlDatabase destino = conexion.ConexionPersistente();
    if (!destino.isValid() || !destino.isOpen()) {
        fallo = QStringLiteral("No hay conexión con la base de datos del programa");
        return terminar(false);
    }
    // The counter table is made outside the transaction (MariaDB commits
    // at any CREATE TABLE); DameKey makes it when missing.
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(destino);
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
        qint64 mayor = 0;
        for (const TablaInterfaz &tabla : tablasInterfaz()) {
            if (!copiarTabla(interfaz.db(), destino, tabla, &mayor, &fallo))
                return terminar(false);
        }
        if (mayor > 0 && !subirContador(destino, mayor, &fallo))
            return terminar(false);
        if (!transaccion.commit()) {
            fallo = transaccion.textoFallo();
            return terminar(false);
        }
    }
    ajustes.GuardarClave(kSeccion, kClaveFlag, QStringLiteral("0"));
    return true;
}

} // namespace workspace
