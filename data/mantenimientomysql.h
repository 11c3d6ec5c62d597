#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace data {

// One row of a table statement's answer, as the server gives it.
struct ResultadoTabla
{
    QString Table;
    QString Op;
    QString Msg_type;
    QString Msg_text;
};

// The table maintenance of a database on a MySQL (MariaDB) server: the list of
// its tables, read with SHOW TABLE STATUS, and one table statement per table
// (check, repair, optimise) whose answer is kept as the server gives it.
//
// Identifiers are quoted between backquotes; a table is only ever named when
// the server listed it, so a name from anywhere else is refused. The server's
// backup and restore statements do not exist on current servers and have no
// action here.
class MantenimientoMySQL
{
public:
    enum class Operacion { Comprobar, Reparar, Optimizar };

    // connectionName: a QSqlDatabase connection to the server (opened when
    // needed).
    explicit MantenimientoMySQL(QString connectionName = QString());

    QString conexion() const { return m_conexion; }
    void setConexion(const QString &connectionName) { m_conexion = connectionName; }

    // The name between backquotes, a backquote inside it doubled, or nothing
    // when the server would refuse it as a name: empty, longer than 64
    // characters, holding a NUL or a character outside the basic plane, or
    // ending in a blank.
    static std::optional<QString> identificador(QStringView nombre);

    // "SHOW TABLE STATUS FROM `db`"; nothing when the name is refused.
    static std::optional<QString> sentenciaEstado(QStringView baseDatos);
    // "CHECK TABLE `db`.`t` EXTENDED", "REPAIR TABLE `db`.`t` EXTENDED" or
    // "OPTIMIZE TABLE `db`.`t`" (MariaDB takes no EXTENDED there); nothing
    // when a name is refused.
    static std::optional<QString> sentencia(Operacion operacion, QStringView baseDatos, QStringView tabla);

    // Reads the tables of baseDatos, in the server's order. False on any
    // failure: the list keeps what was read (nothing when the statement
    // failed) and lastError() says why.
    bool CargarTablas(const QString &baseDatos);
    QString baseDatos() const { return m_baseDatos; }
    QStringList tablas() const { return m_tablas; }
    // The list as text: the count, then ",name" per table ("3,a,b,c");
    // empty text when the statement failed.
    QString Tablas() const;
    bool tablasLeidas() const { return m_leidas; }

    // Runs the operation on one table of the list and gives the first row of
    // the answer. Nothing, with lastError(), for a table the server did not
    // list, a refused name or a failing statement.
    std::optional<ResultadoTabla> ejecutar(Operacion operacion, const QString &tabla);

    // Runs the operation on every table of the list, in the list's order,
    // handing each answer to porTabla (with the count done so far) as it
    // comes, and gives the answers. Stops at the first table that fails;
    // nothing, with lastError(), then or when no list was read.
    std::optional<QList<ResultadoTabla>>
    ejecutarTodas(Operacion operacion,
                  const std::function<void(int hechas, const ResultadoTabla &fila)> &porTabla = {});

    QString lastError() const { return m_error; }

private:
    QString m_conexion;
    QString m_baseDatos;
    QStringList m_tablas;
    bool m_leidas = false;
    QString m_error;
};

} // namespace data
