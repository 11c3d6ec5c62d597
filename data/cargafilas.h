#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace data {

// Content rows kept as reviewable text (".filas" files) and loaded with
// bound inserts. A file holds rows for one or more tables:
//
//     # a comment (whole lines starting with "#")
//     tabla <table>
//     columnas <column>:<type> <column>:<type> ...
//
//     <column>: <value>
//     <column>: <value>
//                        (a blank line ends a record)
//
// Types: entero (a whole number, may be negative), decimal (a number with
// "." as the decimal point and no exponent, may be negative, stored as a
// double: rates and amounts such as 0.065 or 12450.50), marca (true or false,
// stored -1 or 0), texto (the rest of the line after ": ", trailing blanks
// cut, may be empty) and fichero (a path relative to the folder of the
// .filas file and below it, read as UTF-8 and stored as text). Every record
// gives every declared column exactly once; a new "tabla" line starts
// another table.
enum class TipoColumnaFilas { Entero, Decimal, Marca, Texto, Fichero };

struct ColumnaFilas
{
    QString nombre;
    TipoColumnaFilas tipo = TipoColumnaFilas::Texto;
    friend bool operator==(const ColumnaFilas &, const ColumnaFilas &) = default;
};

struct RegistroFilas
{
    int linea = 0; // the record's first line, from 1
    // In the order of the columns: qint64 for entero, double for decimal,
    // bool for marca,
    // QString for texto and fichero (the file's text).
    QVariantList valores;
};

struct TablaFilas
{
    QString nombre;
    int linea = 0; // the "tabla" line
    QList<ColumnaFilas> columnas;
    QList<RegistroFilas> registros;
};

// Reads and checks a whole file. False, with a Spanish message naming the
// file and the line in *error, on the first fault; *tablas is then empty.
bool leerFilas(const QString &ruta, QList<TablaFilas> *tablas, QString *error);

// Reads the file and inserts its rows, all in one transaction on the
// connection, with every value bound and the table and column names quoted
// by the engine's dialect. Nothing is written when the file is refused, and
// nothing is left when a row fails (the message names the file, the line of
// the record and the engine's answer).
bool cargarFilas(QSqlDatabase &db, const QString &ruta, QString *error);
// The same for the tables leerFilas read from `ruta` (named in messages).
bool cargarFilas(QSqlDatabase &db, const QList<TablaFilas> &tablas, const QString &ruta, QString *error);

} // namespace data
