/*
 * Puts a grid layout into a test database in one of two ways. For a layout made by hand,
 * crearTablas runs the table script first and insertar then writes one definition and its lines;
 * for the shipped layout, copiarRejillaInstalada creates the tables itself, so it needs a database
 * that does not have them yet. The functions return false when a step fails and pass why on for
 * the reason.
 */
#pragma once

// Grid layouts for the tests of the statements grid: the layout tables of
// the local report database (installdata/localdb/v2008.sql) in a test
// database, a definition row and the rows of a small layout, every value
// bound.
#include "installdata/tools/sqlscript.h"
#include "strategic/engine/tests/support/empresafixture.h"

#include <QFile>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace rejillaprueba {

using estrategiatest::Campos;

// The script is found through VENNICK_SOURCE_DIR, which the test's environment has to set. The
// connection is passed by value, but a QSqlDatabase copy works on the same connection.
inline bool crearTablas(QSqlDatabase db, QString *why)
{
    QFile f(qEnvironmentVariable("VENNICK_SOURCE_DIR") + QStringLiteral("/installdata/localdb/v2008.sql"));
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("installdata/localdb/v2008.sql cannot be read");
        return false;
    }
    return installdata::runSqlScript(db, QString::fromUtf8(f.readAll()), why);
}

// The defaults describe seven columns: formato has seven titles parted by "|" and anchos seven
// widths parted by "@", the last with a decimal part. A test that changes the number of columns
// has to keep both in step.
struct Definicion
{
    QString nombre = QStringLiteral("Karn_GridDatos");
    int control = 7;
    int datos = 7;
    QVariant formato = QStringLiteral("<Partidas|^|>Año N-1|>Año N|>Año N+1|>Año N+2|>Año N+3");
    QVariant anchos = QStringLiteral("5900@400@1750@1750@1750@1750@1750.6");
};

// One layout row; Null where a value is not given.
struct Linea
{
    // The default-constructed QVariants (campo, formula, tipodps) are bound as NULL.
    int id = 0;
    QString nombre;
    QVariant campo;
    QVariant formula;
    QVariant editable = -1;
    QVariant nivel = 2;
    QVariant dps = 0;
    QVariant subtotal = -1;
    QVariant tipodps;
};

// Shorthand for the fields that vary most. editable comes before formula, so a line with a formula
// has to give both; nivel, dps, subtotal and tipodps keep their defaults unless set on the result.
inline Linea linea(int id, const QString &nombre, const QVariant &campo, const QVariant &editable = -1,
                   const QVariant &formula = QVariant())
{
    Linea l;
    l.id = id;
    l.nombre = nombre;
    l.campo = campo;
    l.editable = editable;
    l.formula = formula;
    return l;
}

// The definition and the rows, posicion in list order.
inline bool insertar(QSqlDatabase db, const Definicion &d, const QList<Linea> &lineas, QString *why)
{
    using estrategiatest::insertar;
    // The using declaration above is needed: this function's own name would otherwise hide the
    // insertar that takes a table and its fields.
    if (!insertar(db, QStringLiteral("karn_definiciongriddatos"),
                  { { QStringLiteral("nombregrid"), d.nombre },
                    { QStringLiteral("columnascontrol"), d.control },
                    { QStringLiteral("columnasdatos"), d.datos },
                    { QStringLiteral("formatstring"), d.formato },
                    { QStringLiteral("anchoscolumnas"), d.anchos } },
                  why))
        return false;
    // Positions count from 1 and do not depend on the ids: lines with ids 5 and 3, in that order,
    // get positions 1 and 2.
    int posicion = 0;
    for (const Linea &l : lineas) {
        if (!insertar(db, QStringLiteral("karn_griddatos"),
                      { { QStringLiteral("id"), l.id },
                        { QStringLiteral("posicion"), ++posicion },
                        { QStringLiteral("nombre"), l.nombre },
                        { QStringLiteral("campo"), l.campo },
                        { QStringLiteral("formula"), l.formula },
                        { QStringLiteral("paso"), 0 },
                        { QStringLiteral("tipodps"), l.tipodps },
                        { QStringLiteral("mostrarcero"), 0 },
                        { QStringLiteral("editable"), l.editable },
                        { QStringLiteral("nivel"), l.nivel },
                        { QStringLiteral("dps"), l.dps },
                        { QStringLiteral("subtotal"), l.subtotal } },
                      why))
            return false;
    }
    return true;
}

// The layout halvex ships (and its six report-variable tables) copied from
// the built report database into db.
inline bool copiarRejillaInstalada(QSqlDatabase db, QString *why)
{
    const QString instalada = qEnvironmentVariable("VENNICK_BUILD_DIR")
        + QStringLiteral("/installation/datoslocales/halvex/v2008.xel");
    // Checked first because SQLite's ATTACH can create a missing file, and the copy would then
    // fail later with a less clear reason.
    if (!QFile::exists(instalada)) {
        *why = QStringLiteral("the built report database is missing: ") + instalada;
        return false;
    }
    if (!estrategiatest::ejecutar(db, QStringLiteral("ATTACH DATABASE ? AS instalada"), { instalada }, why))
        return false;
    bool ok = true;
    for (const char *tabla : { "karn_definiciongriddatos", "karn_griddatos", "variables", "variablesn_1",
                               "variablesn_2", "variablesn_3", "variablesn_4", "variablesn_5" }) {
        // After a failed table the others are skipped, but the loop still ends at the DETACH.
        // CREATE TABLE AS copies columns and rows without keys or indexes.
        ok = ok
            && estrategiatest::ejecutar(
                 db,
                 QStringLiteral("CREATE TABLE %1 AS SELECT * FROM instalada.%1").arg(QLatin1String(tabla)),
                 {}, why);
    }
    // DETACH stands before ok so that it runs even after a failed copy; otherwise the name
    // instalada would stay taken on this connection.
    return estrategiatest::ejecutar(db, QStringLiteral("DETACH DATABASE instalada"), {}, why) && ok;
}

} // namespace rejillaprueba
