/*
 * Builds a whole halvex session in memory and in scratch folders, so that a test or bench can
 * drive the real workspace. `prepararBase` comes first, because `abrir` and the SQL helpers use
 * the company database it obtains. `abrir` then builds upwards: folders, context, company rows,
 * report database, variable store and finally the windows, and it returns false at the first step
 * that fails. Those objects reach one another through raw pointers and references, so `cerrar`
 * takes them down from the top. The company database outlives `cerrar` and serves another `abrir`,
 * until `soltarBase` lets it go.
 */
#pragma once

// halvex's workspace over the fixture company of the strategic engine's
// tests: the program schema on the engine under test (loaded once), the
// company, its model and the model's rows; the local report database
// (SQLite) with the run table and a grid layout (the small one of the
// entry's tests or the one halvex ships), its installed copy; a store with
// the built report variables; the main window and the workspace, signed in,
// with the windows of its steps when the test gives them.
#include "common/memoryreportvariables.h"
#include "common/programcontext.h"
#include "common/randomsource.h"
#include "common/sessioninfo.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "common/uniformsource.h"
#include "data/cargafilas.h"
#include "data/oconexionbasedatos.h"
#include "data/reposicionlocal.h"
#include "data/tests/support/programfixture.h"
#include "data/xelcia4.h"
#include "shell/ologin.h"
#include "shell/widgets/form1.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/engine/tests/support/variablesinstaladas.h"
#include "strategic/ui/entradaestados.h"
#include "strategic/ui/tests/support/entradafixture.h"
#include "workspace/widgets/empresas1.h"
#include "workspace/widgets/tests/support/recorridoinforme.h"
#include "workspace/widgets/ventanasmodelo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <memory>

namespace caminotest {

using estrategiatest::Modelo;

// The default company name of `abrir`. Being an inline variable, it is one object shared by the
// sources that include this header.
inline const QString kEmpresa = QStringLiteral("Conservas del Norte");

// A fixed session: signed in, not an administrator, always the same user. `abrir` gives the
// context a pointer to the one held by the fixture, so no login dialog has to supply it.
class SesionPrueba final : public common::SessionInfo
{
public:
    bool isSignedIn() const override { return true; }
    bool isAdministrator() const override { return false; }
    qint64 userId() const override { return 7; }
    QString userName() const override { return QStringLiteral("ana"); }
};

// Which layout the report database holds.
enum class Rejilla { Pequena, Instalada };

// Owns the databases, the context and the windows of one session. The usual order is
// `prepararBase`, `abrir`, the test's work, `cerrar`, `soltarBase`. The accessors dereference
// their pointers unchecked: `db`, `motor` and `ejecutar` need only `prepararBase`, while the
// context, the store, the report database and the windows exist only after `abrir`.
class Halvex
{
public:
    // The program schema on the engine under test.
    bool prepararBase(QString *why, bool *sinServidor)
    {
        // A null result is the failure signal; `why` and `sinServidor` are handed on so the caller
        // can tell the reason.
        m_base = recorridotest::basePrograma(why, sinServidor);
        return m_base != nullptr;
    }
    // Separate from `cerrar` so that the loaded schema can be reused by several openings. Call it
    // after `cerrar`, since the connection objects are built over this database.
    void soltarBase() { m_base.reset(); }

    // The context, the company with `modelo` (its name `nombre` and its
    // activity `actividad`, Null by default),
    // the report database and the workspace.
    bool abrir(const Modelo &modelo, Rejilla rejilla, QString *why, const QVariant &nombre = kEmpresa,
               const QVariant &actividad = QVariant(QMetaType(QMetaType::Int)))
    {
        // Kept as a copy, so `modelo()` still answers when the caller's own object is gone.
        m_modelo = modelo;
        // The folders come before everything else because the context and both connection files
        // are set up inside them.
        m_carpetas = std::make_unique<testsupport::ScratchFolders>();
        m_contexto = std::make_unique<common::ProgramContext>(common::ProgramId::Halvex);
        datatest::prepararPrograma(*m_contexto, *m_carpetas);
        // The current context is a program-wide pointer to an object this fixture owns; `cerrar`
        // sets it back to null before that object is destroyed.
        common::ProgramContext::setCurrent(m_contexto.get());
        m_conexion = std::make_unique<data::OConexionBasedatos>();
        m_conexion->setPrograma(&m_contexto->programa());
        if (!datatest::cargarConexion(*m_conexion, *m_base, *m_carpetas, QStringLiteral("camino.loconb"))) {
            *why = QStringLiteral("the program database object could not be set up");
            return false;
        }
        m_contexto->Miconexion = m_conexion.get();
        m_contexto->setSession(&m_sesion);

        const QSqlDatabase db = m_base->database();
        // The schema is loaded once and kept between openings, so rows of an earlier company or
        // model may still be here. Emptying these tables first keeps them from mixing with, or
        // clashing with, the rows inserted below.
        for (const char *tabla :
             { "empresas", "anomodelo", "contablebpgc", "karn_politicas_estrategicas",
               "karn_definicion_proyecciones", "mobe_datos", "mobe_prestamoshipotecarios" }) {
            if (!estrategiatest::ejecutar(db, QStringLiteral("DELETE FROM ") + QLatin1String(tabla), {}, why))
                return false;
        }
        // The model's year row is derived from `anoNmenos1`: the year starts one later and the
        // final date closes the fifth year after it. With `anoNmenos1` = 2007, `ano` is 2008-01-01
        // and `fechafinal` is 2012-12-31. The company and the year row take their ids from
        // `modelo`, so they match the rows `insertarModelo` writes.
        if (!estrategiatest::insertarModelo(db, modelo, why)
            || !estrategiatest::insertar(db, QStringLiteral("empresas"),
                                         { { QStringLiteral("idempresa"), modelo.idempresa },
                                           { QStringLiteral("nombre"), nombre },
                                           { QStringLiteral("nif"), QStringLiteral("B00000001") },
                                           { QStringLiteral("tipoactividad"), actividad },
                                           { QStringLiteral("observacion"), 0 } },
                                         why)
            || !estrategiatest::insertar(
                db, QStringLiteral("anomodelo"),
                { { QStringLiteral("idano"), modelo.idano },
                  { QStringLiteral("idempresa"), modelo.idempresa },
                  { QStringLiteral("tipomodelo"), 2 },
                  { QStringLiteral("ano"), QDate(modelo.anoNmenos1 + 1, 1, 1) },
                  { QStringLiteral("trimestre"), 5 },
                  { QStringLiteral("fechainicio"), modelo.fechaInicio() },
                  { QStringLiteral("fechafinal"), QDate(modelo.anoNmenos1 + 5, 12, 31) } },
                why))
            return false;

        // The report database: its run table, the layout and the data-check
        // tables, copied as the installed database each run starts from;
        // then the store.
        m_bdInformes = testsupport::TestDatabase::create(testsupport::Engine::SQLite, why);
        if (!m_bdInformes)
            return false;
        m_informes = std::make_unique<data::OConexionBasedatos>();
        m_informes->Eventos = false;
        if (!datatest::cargarConexion(*m_informes, *m_bdInformes, *m_carpetas,
                                      QStringLiteral("informes.loconb"))) {
            *why = QStringLiteral("the report database object could not be set up");
            return false;
        }
        const QSqlDatabase informes = m_bdInformes->database();
        // The run table is not created from the test schema like `contadorclaves`, but from the
        // statements stored in the built report database; see `crearTablaRun`.
        if (!estrategiatest::crearTablas(informes, testsupport::Engine::SQLite,
                                         { QStringLiteral("contadorclaves") }, why)
            || !crearTablaRun(informes, why))
            return false;
        // Both branches must leave the layout tables in the report database before the file is
        // copied further down.
        const bool conRejilla = rejilla == Rejilla::Pequena ? entradatest::crearRejilla(informes, why)
                                                            : copiarRejilla(informes, why);
        if (!conRejilla
            || !estrategiatest::ejecutar(
                informes,
                QStringLiteral("CREATE TABLE tipoerrores (idtipoerror BIGINT NOT NULL PRIMARY "
                               "KEY, tipoerror SMALLINT, descripcion TEXT, ayuda TEXT)"),
                {}, why)
            || !estrategiatest::ejecutar(
                informes,
                QStringLiteral("CREATE TABLE errores (iderror INTEGER PRIMARY KEY "
                               "AUTOINCREMENT, tipoerror SMALLINT, descripcion TEXT, "
                               "ayuda TEXT, numero VARCHAR(20))"),
                {}, why))
            return false;
        // `CadenaConexion` fills both strings; only the file's path is used here. The copy is
        // taken once all the tables above exist, so it holds the run table, the layout and the
        // empty check tables. A table added to this database later in `abrir` would be absent from
        // the installed copy.
        QString nombreBase;
        QString fichero;
        m_informes->CadenaConexion(nombreBase, fichero);
        const QString copia
            = data::carpetaLocalesInstalada(m_contexto->programa().LocalPath, common::ProgramId::Halvex)
            + QStringLiteral("/v2008.xel");
        // `QFile::copy` neither creates folders nor replaces an existing file, so the folder is
        // made first and the target must not exist yet. An empty path means there is no file to
        // copy and counts as a failure.
        QDir().mkpath(QFileInfo(copia).absolutePath());
        if (fichero.isEmpty() || !QFile::copy(fichero, copia)) {
            *why = QStringLiteral("the installed copy could not be made from ") + fichero;
            return false;
        }
        m_store = std::make_unique<common::MemoryReportVariables>(common::ProgramId::Halvex);
        if (!variablestest::cargarFilasInstaladas(*m_store, why))
            return false;
        // The small layout has codes of its own, which the installed rows need not contain. For
        // each slot, a code such as `ABC` is looked up as `@ABC@` and gets a row with the text `M`
        // only if it has none, so installed rows keep their content.
        if (rejilla == Rejilla::Pequena) {
            for (int slot = 0; slot < common::ReportVariableStore::Slots; ++slot) {
                for (const QString &codigo : entradatest::codigosRejilla()) {
                    if (!m_store->row(slot, u'@' + codigo + u'@'))
                        m_store->addRow(slot, u'@' + codigo + u'@', QStringLiteral("M"));
                }
            }
        }
        // The context receives plain pointers; the fixture keeps the ownership. They are set
        // before the windows are built, because those are constructed with this context.
        m_contexto->baseDatosInformes = m_informes.get();
        m_contexto->variablesInformes = m_store.get();
        common::RandomSource::resetForTests();

        // The order follows the constructor arguments: the main window takes the context, the
        // login and the store of `XelCIA4`, and the workspace takes the main window. `cerrar`
        // undoes it in reverse.
        m_login = std::make_unique<shell::OLogin>(m_conexion.get());
        m_almacen = std::make_unique<data::XelCIA4>();
        m_principal = std::make_unique<shell::Form1>(*m_contexto, *m_login, *m_almacen);
        m_principal->setMiconexion(m_conexion.get());
        m_contexto->variablesEntorno().GuardarClave(QStringLiteral("config"), QStringLiteral("capturardatos"),
                                                    QStringLiteral("0"));
        m_ventana = std::make_unique<workspace::Empresas1>(*m_principal, *m_contexto, *m_conexion,
                                                           m_store.get(), m_ventanas);
        m_ventana->ConectarDatos(QStringLiteral("empresas"), QStringLiteral(" order by nombre"));
        return true;
    }

    // The windows the workspace's steps open, for the next `abrir`; none by default.
    void setVentanas(workspace::VentanasModelo *ventanas) { m_ventanas = ventanas; }

    // The report's blocks and contents rows as the creation run loads them
    // on a server, the header and the covers as installed.
    bool cargarContenido(QString *why)
    {
        // `VENNICK_BUILD_DIR` must point to a build tree with its `installation` folder; the block
        // files and the pictures are read from there.
        const QString instalacion
            = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
        // Both tables are emptied first, so calling this again does not add the same blocks twice.
        bool ok = ejecutar(QStringLiteral("DELETE FROM cuerpoanalisis"), {}, why)
            && ejecutar(QStringLiteral("DELETE FROM toc"), {}, why);
        QSqlDatabase base = db();
        const QDir staged(instalacion + QStringLiteral("/datoslocales/BBDD/halvex/informe"));
        // The files are loaded in name order, which makes the sequence repeatable. After the first
        // failure `ok` skips the rest, so `why` keeps that file's reason.
        for (const QString &f : staged.entryList({ QStringLiteral("*.filas") }, QDir::Files, QDir::Name))
            ok = ok && data::cargarFilas(base, staged.filePath(f), why);
        return ok
            && recorridotest::copiarCarpeta(instalacion + QStringLiteral("/datoslocales/mask"),
                                            m_contexto->programa().LocalPath
                                                + QStringLiteral("/datoslocales/mask"));
    }

    // Everything `abrir` made, the last made first.
    void cerrar()
    {
        // The workspace goes before the main window, and that before the login and the connections
        // they were built on. `m_base`, the model and the pointer set by `setVentanas` stay for
        // the next `abrir`.
        m_ventana.reset();
        m_principal.reset();
        m_almacen.reset();
        m_login.reset();
        m_informes.reset();
        m_bdInformes.reset();
        m_conexion.reset();
        m_store.reset();
        // Cleared while the context still exists, so the program-wide pointer never refers to a
        // destroyed object. The class has no destructor that does this, so `cerrar` has to be
        // called.
        common::ProgramContext::setCurrent(nullptr);
        m_contexto.reset();
        m_carpetas.reset();
    }

    // A statements entry over these databases, as the program makes it.
    std::unique_ptr<strategic::EntradaEstados> crearEntrada()
    {
        // Needs a finished `abrir`, and the entry should be gone before `cerrar` destroys the
        // databases and the store given to it. The fixed-seed source keeps the random draws
        // repeatable from one run to the next.
        return std::make_unique<strategic::EntradaEstados>(strategic::EntradaEstados::Entradas {
            *m_conexion, *m_informes, *common::messages(), common::fixedSeedSource(), m_contexto->programa(),
            m_store.get() });
    }

    // Runs on the company database, not on the report database; for that one use `dbInformes`.
    // `why` may be left out when the caller does not need the reason.
    bool ejecutar(const QString &sql, const QVariantList &valores = {}, QString *why = nullptr)
    {
        return estrategiatest::ejecutar(m_base->database(), sql, valores, why);
    }

    QSqlDatabase db() const { return m_base->database(); }
    QSqlDatabase dbInformes() const { return m_bdInformes->database(); }
    testsupport::Engine motor() const { return m_base->engine(); }
    const Modelo &modelo() const { return m_modelo; }
    common::ProgramContext &contexto() { return *m_contexto; }
    data::OConexionBasedatos &conexion() { return *m_conexion; }
    common::MemoryReportVariables &store() { return *m_store; }
    workspace::Empresas1 &ventana() { return *m_ventana; }
    shell::Form1 &principal() { return *m_principal; }
    testsupport::ScratchFolders &carpetas() { return *m_carpetas; }

private:
    static QString reportDatabaseInstalada(QString *why)
    {
        // An empty string is the failure result, with the reason in `why`; both callers test for
        // it before they attach the file.
        const QString instalada = qEnvironmentVariable("VENNICK_BUILD_DIR")
            + QStringLiteral("/installation/datoslocales/halvex/v2008.xel");
        if (!QFile::exists(instalada)) {
            *why = QStringLiteral("the built report database is missing: ") + instalada;
            return QString();
        }
        return instalada;
    }

    // The run table as the built report database holds it (its key and
    // indexes are the local database's, not the company database's): the
    // road's queries on it take the plans they take after an installation.
    static bool crearTablaRun(const QSqlDatabase &db, QString *why)
    {
        const QString instalada = reportDatabaseInstalada(why);
        if (instalada.isEmpty()
            || !estrategiatest::ejecutar(db, QStringLiteral("ATTACH DATABASE ? AS instalada"), { instalada },
                                         why))
            return false;
        // The statements are collected first and run after the detach. The inner block destroys
        // the query before that, since SQLite refuses to detach a database that a statement is
        // still reading.
        QStringList sentencias;
        {
            // `type = 'table'` is 1 for the table and 0 for an index, so descending order puts the
            // table ahead of the indexes that need it. Indexes SQLite makes by itself for a key
            // have a null `sql`; they are left out because creating the table makes them again.
            QSqlQuery q(db);
            // The table first, then its indexes.
            if (q.exec(QStringLiteral("SELECT sql FROM instalada.sqlite_master WHERE tbl_name = "
                                      "'contablebpgc' AND sql IS NOT NULL ORDER BY type = 'table' DESC")))
                while (q.next())
                    sentencias << q.value(0).toString();
        }
        bool ok = !sentencias.isEmpty();
        if (!ok)
            *why = QStringLiteral("the built report database has no run table");
        // The detach stands on the left of `&&`, so it runs even when no statement was found and
        // the connection is not left with the file attached.
        ok = estrategiatest::ejecutar(db, QStringLiteral("DETACH DATABASE instalada"), {}, why) && ok;
        // The stored SQL is run word for word, which brings the key and the indexes along with the
        // columns.
        for (const QString &sentencia : sentencias)
            ok = ok && estrategiatest::ejecutar(db, sentencia, {}, why);
        return ok;
    }

    // The layout halvex ships; only the layout, the store is the fixture's.
    static bool copiarRejilla(const QSqlDatabase &db, QString *why)
    {
        const QString instalada = reportDatabaseInstalada(why);
        if (instalada.isEmpty())
            return false;
        bool ok = estrategiatest::ejecutar(db, QStringLiteral("ATTACH DATABASE ? AS instalada"),
                                           { instalada }, why);
        // `CREATE TABLE AS SELECT` copies columns and rows but no keys or indexes, unlike the run
        // table, whose definition is replayed. A failed table skips the next one, yet the detach
        // below still runs.
        for (const char *tabla : { "karn_definiciongriddatos", "karn_griddatos" }) {
            ok = ok
                && estrategiatest::ejecutar(db,
                                            QStringLiteral("CREATE TABLE %1 AS SELECT * FROM instalada.%1")
                                                .arg(QLatin1String(tabla)),
                                            {}, why);
        }
        return estrategiatest::ejecutar(db, QStringLiteral("DETACH DATABASE instalada"), {}, why) && ok;
    }

    // The only owned database that `cerrar` leaves alone. Declared first, it is also destroyed
    // last if the caller never releases it.
    std::unique_ptr<testsupport::TestDatabase> m_base;
    Modelo m_modelo;
    SesionPrueba m_sesion;
    std::unique_ptr<common::MemoryReportVariables> m_store;
    std::unique_ptr<testsupport::ScratchFolders> m_carpetas;
    std::unique_ptr<common::ProgramContext> m_contexto;
    std::unique_ptr<data::OConexionBasedatos> m_conexion;
    std::unique_ptr<testsupport::TestDatabase> m_bdInformes;
    std::unique_ptr<data::OConexionBasedatos> m_informes;
    std::unique_ptr<shell::OLogin> m_login;
    std::unique_ptr<data::XelCIA4> m_almacen;
    std::unique_ptr<shell::Form1> m_principal;
    std::unique_ptr<workspace::Empresas1> m_ventana;
    // Not owned: the test keeps the windows alive while a workspace uses them. `abrir` reads it
    // when it builds the workspace, so setting it afterwards has no effect on one already open.
    workspace::VentanasModelo *m_ventanas = nullptr;
};

} // namespace caminotest
