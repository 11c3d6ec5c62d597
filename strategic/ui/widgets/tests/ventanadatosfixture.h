/*
 * Sets up the grid layout, the model's year row and the window itself for tests of the statements
 * window. A test picks a layout with insertarRejillaPequena or copiarRejillaInstalada; both call
 * crearTablasRejilla before they insert, so no separate create step is needed. insertarAnoModelo
 * adds the year row, and crearVentana then joins the world's connections and messages into a
 * window. The database helpers return false on failure and hand why on to the execute and insert
 * calls beneath them.
 */
#pragma once

// The statements window on the engine fixture's company: the company
// database of the engine under test with the model's rows and its
// anomodelo row, and the run database (SQLite) with a grid layout. The
// layout is the shipped one of halvex when the build's report database has
// it, else the small layout below.
#include "common/uniformsource.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/ui/entradaestados.h"
#include "strategic/ui/widgets/introducirdatosfrm1.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ventanatest {

using estrategiatest::Campos;
using estrategiatest::ejecutar;
using estrategiatest::insertar;

// One row of the small layout.
struct FilaRejilla
{
    int id;
    const char *nombre;
    const char *campo;
    // Refers to other rows by id, not by position: "10+11" in row 12 means the rows with ids 10
    // and 11, which stand second and third in the grid.
    const char *formula;
    // A variant rather than an int so that a row can carry no value at all: {} is an invalid
    // QVariant, which is not the same as 0.
    QVariant tipodps;
    QVariant editable;
    int nivel;
    bool dps;
    bool subtotal;
};

// Rows 1 to 6 of the grid: a purple heading, two typed lines with markers
// (a projection line and an accrual line), a formula total, a separator
// and a typed line one level deeper.
inline const QList<FilaRejilla> &rejillaPequena()
{
    // The order here is the order in the grid, since posicion is counted from it. The texts are
    // narrow literals that insertarRejillaPequena decodes as UTF-8, which matters for the accents.
    static const QList<FilaRejilla> filas {
        { 1, "BALANCE", "", "", {}, 0, 0, false, true },
        { 10, "Importe neto de la cifra de negocios", "pyg1", "", 2, -1, 1, true, true },
        { 11, "Acreedores comerciales no corrientes", "npbvi", "", {}, -1, 1, true, true },
        { 12, "Total", "", "10+11", {}, 0, 1, false, true },
        { 13, "", "", "", {}, 0, 1, false, false },
        { 14, "Deudas con características especiales", "npbvii", "", {}, -1, 2, false, true },
    };
    return filas;
}

// Seven column titles parted by "|", the second one blank. The width list in
// insertarRejillaPequena also has seven entries, so a column added here needs a width there and
// new column counts.
inline const QString &formatoCabecera()
{
    static const QString f = QStringLiteral(">Epígrafe|^|^Año N-1|^Año N|^N+1|^N+2|^N+3");
    return f;
}

// Tables that already exist are left as they are, rows included. The second statement runs only if
// the first succeeds.
inline bool crearTablasRejilla(const QSqlDatabase &db, QString *why)
{
    return ejecutar(
               db,
               QStringLiteral("CREATE TABLE IF NOT EXISTS karn_definiciongriddatos (nombregrid VARCHAR(50), "
                              "columnascontrol INTEGER, columnasdatos INTEGER, formatstring TEXT, "
                              "anchoscolumnas TEXT)"),
               {}, why)
        && ejecutar(db,
                    QStringLiteral("CREATE TABLE IF NOT EXISTS karn_griddatos (id INTEGER, posicion INTEGER, "
                                   "nombre VARCHAR(255), campo VARCHAR(50), formula VARCHAR(255), paso "
                                   "VARCHAR(50), tipodps INTEGER, mostrarcero VARCHAR(10), editable INTEGER, "
                                   "nivel INTEGER, dps INTEGER, subtotal INTEGER)"),
                    {}, why);
}

// Adds to whatever the tables hold: they have no key, so a second call gives a second definition
// row and the six grid rows twice.
inline bool insertarRejillaPequena(const QSqlDatabase &db, QString *why)
{
    if (!crearTablasRejilla(db, why)
        || !insertar(
            db, QStringLiteral("karn_definiciongriddatos"),
            { { QStringLiteral("nombregrid"), QStringLiteral("Karn_GridDatos") },
              { QStringLiteral("columnascontrol"), 7 },
              { QStringLiteral("columnasdatos"), 7 },
              { QStringLiteral("formatstring"), formatoCabecera() },
              { QStringLiteral("anchoscolumnas"), QStringLiteral("4500@300@2000@2000@2000@2000@2000") } },
            why))
        return false;
    // Incremented before use, so positions run from 1 to 6: id 1 gets position 1, id 10 gets 2 and
    // id 14 gets 6.
    int posicion = 0;
    for (const FilaRejilla &f : rejillaPequena()) {
        // The columns paso and mostrarcero are not named here, so they stay null in the small
        // layout.
        if (!insertar(db, QStringLiteral("karn_griddatos"),
                      { { QStringLiteral("id"), f.id },
                        { QStringLiteral("posicion"), ++posicion },
                        { QStringLiteral("nombre"), QString::fromUtf8(f.nombre) },
                        { QStringLiteral("campo"), QString::fromUtf8(f.campo) },
                        { QStringLiteral("formula"), QString::fromUtf8(f.formula) },
                        { QStringLiteral("tipodps"), f.tipodps },
                        { QStringLiteral("editable"), f.editable },
                        { QStringLiteral("nivel"), f.nivel },
                        { QStringLiteral("dps"), f.dps ? 1 : 0 },
                        { QStringLiteral("subtotal"), f.subtotal ? 1 : 0 } },
                      why))
            return false;
    }
    return true;
}

// The shipped layout of halvex, copied from the build's report database;
// false (nothing copied) when that database has none.
inline bool copiarRejillaInstalada(const QSqlDatabase &destino, QString *why)
{
    // With the variable unset the path begins at "/installation", and the existence check below
    // normally ends the copy there.
    const QString fichero = qEnvironmentVariable("VENNICK_BUILD_DIR")
        + QStringLiteral("/installation/datoslocales/halvex/v2008.xel");
    // A missing file, a database that does not open or one without a definition row returns false
    // with why untouched, so an empty why does not mean success.
    if (!QFile::exists(fichero))
        return false;
    // Declared outside the block because the result must outlive the source connection and its
    // queries.
    bool hecho = false;
    {
        // The connection has a name of its own, so the program's default connection is not
        // replaced.
        QSqlDatabase origen
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rejillaInstalada"));
        origen.setDatabaseName(fichero);
        // Read only, so a test cannot change the build's own database. The option has to be set
        // before open() to take effect.
        origen.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (origen.open()) {
            QSqlQuery def(origen);
            // The destination tables are created only once a definition row has been found, so a
            // source without a layout leaves the destination as it was.
            if (def.exec(QStringLiteral("SELECT nombregrid, columnascontrol, columnasdatos, formatstring, "
                                        "anchoscolumnas FROM karn_definiciongriddatos"))
                && def.next() && crearTablasRejilla(destino, why)) {
                Campos c;
                // Column names come from the query's record, so the select list alone decides what
                // is copied; its names must exist in crearTablasRejilla's tables.
                for (int i = 0; i < def.record().count(); ++i)
                    c << qMakePair(def.record().fieldName(i), def.value(i));
                hecho = insertar(destino, QStringLiteral("karn_definiciongriddatos"), c, why);
                QSqlQuery filas(origen);
                filas.exec(
                    QStringLiteral("SELECT id, posicion, nombre, campo, formula, paso, tipodps, mostrarcero, "
                                   "editable, nivel, dps, subtotal FROM karn_griddatos"));
                // The first insert that fails ends the loop and becomes the function's result.
                while (hecho && filas.next()) {
                    Campos f;
                    for (int i = 0; i < filas.record().count(); ++i)
                        f << qMakePair(filas.record().fieldName(i), filas.value(i));
                    hecho = insertar(destino, QStringLiteral("karn_griddatos"), f, why);
                }
            }
        }
    }
    // Must come after the block: Qt expects the database handle and the queries on a connection to
    // be gone before it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("rejillaInstalada"));
    return hecho;
}

// The model's anomodelo row.
inline bool insertarAnoModelo(const QSqlDatabase &db, testsupport::Engine motor,
                              const estrategiatest::Modelo &m, QString *why)
{
    // The table step comes first and a failure there skips the insert. The final date is 31
    // December five years after anoNmenos1: 2007 gives 31 December 2012.
    return datatest::crearTablaEsquema(db, motor, QStringLiteral("anomodelo"), why)
        && insertar(db, QStringLiteral("anomodelo"),
                    { { QStringLiteral("idano"), m.idano },
                      { QStringLiteral("idempresa"), m.idempresa },
                      { QStringLiteral("fechainicio"), m.fechaInicio() },
                      { QStringLiteral("fechafinal"), QDate(m.anoNmenos1 + 5, 12, 31) } },
                    why);
}

// A statements window over the world's databases.
inline std::unique_ptr<strategic::IntroducirDatosFRM1>
crearVentana(estrategiatest::Mundo &mundo, common::ReportVariableStore *variables = nullptr)
{
    // The program object comes from the context current at this call, not from mundo, so a test
    // that needs another context must set it first.
    common::ProgramContext &contexto = common::ProgramContext::current();
    // Filled by position, so the values must keep the order of the members of Entradas. variables
    // may be null, which is the default.
    strategic::EntradaEstados::Entradas e { mundo.empresa(),           mundo.informes(),    mundo.mensajes(),
                                            common::fixedSeedSource(), contexto.programa(), variables };
    return std::make_unique<strategic::IntroducirDatosFRM1>(std::make_unique<strategic::EntradaEstados>(e),
                                                            nullptr);
}

} // namespace ventanatest
