/*
 * Builds a statements entry that is loaded and ready to calculate, with every source it reads
 * under the test's control. Entrada::preparar fills the company database, copies the report
 * database file as the installed copy, and only then changes the working one, so that the marker
 * and the stale row tell the two apart. It then completes the variable store, loads the grid and
 * the years, and attaches the recording window last. Tests call it through the ENTRADA macro,
 * write amounts with poner and read the results back with filasRun, guardado and plan.
 */
#pragma once

// The statements entry over the fixture company for the run's tests and
// benchmark: the company database (the engine under test) with the model's
// rows and its anomodelo row; the local report database (SQLite) with a
// small layout of four lines, a stale run row and a marker "viejo"; its
// installed copy (the empty run table and the marker "nuevo"); a store with
// the built report variables; a progress window that records its calls.
#include "common/memoryreportvariables.h"
#include "common/programcontext.h"
#include "common/randomsource.h"
#include "common/uniformsource.h"
#include "data/reposicionlocal.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/engine/tests/support/variablesinstaladas.h"
#include "strategic/ui/contenidogrid.h"
#include "strategic/ui/entradaestados.h"
#include "strategic/ui/pantallacalculo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <functional>
#include <memory>
#include <optional>

namespace entradatest {

using namespace estrategiatest;
namespace columna = strategic::columna;
using strategic::CDatos;
using strategic::EntradaEstados;

inline const QString kEuro = QStringLiteral("€");
inline const QString kYaEnCurso = QStringLiteral("Ya hay un cálculo en curso. Espere a que termine.");

// The progress window as the run writes it.
class PantallaGrabada final : public strategic::PantallaCalculo
{
public:
    // The calls in order, each text after its prefix: setMaximo(5) adds "maximo 5". Bar values and
    // event passes are not listed, so a test can compare the list without counting them.
    QStringList llamadas;
    bool visible = false;
    int max = 0;
    int val = 0;
    // Called on each event pass, so a test can act in the middle of a run, for instance by asking
    // for a second one. Left empty, a pass does nothing.
    std::function<void()> alProcesar;

    void mostrar() override
    {
        visible = true;
        llamadas << QStringLiteral("mostrar");
    }
    void ocultar() override
    {
        visible = false;
        llamadas << QStringLiteral("ocultar");
    }
    void setTextoSuperior(const QString &t) override { llamadas << QStringLiteral("superior ") + t; }
    void setTextoInferior(const QString &t) override { llamadas << QStringLiteral("inferior ") + t; }
    void setMaximo(int m) override
    {
        max = m;
        llamadas << QStringLiteral("maximo %1").arg(m);
    }
    void setValor(int v) override { val = v; }
    int maximo() const override { return max; }
    int valor() const override { return val; }
    // Runs only the test's own function and not Qt's event loop, so nothing pending gets in
    // between.
    void processEvents() override
    {
        if (alProcesar)
            alProcesar();
    }
};

// The four lines of the small layout: two balance lines, the turnover and
// one line outside every check.
inline const QStringList &codigosRejilla()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order gives the ids and positions in crearRejilla.
    static const QStringList c { QStringLiteral("naaii"), QStringLiteral("npa1i1"), QStringLiteral("pyg1"),
                                 QStringLiteral("pyg2") };
    return c;
}

// Creates both layout tables, so it fails on a database that already has them. preparar calls it
// after the file copy, which leaves the installed copy without a layout.
inline bool crearRejilla(const QSqlDatabase &db, QString *why)
{
    if (!ejecutar(
            db,
            QStringLiteral("CREATE TABLE karn_definiciongriddatos (nombregrid VARCHAR(50), columnascontrol "
                           "INTEGER, columnasdatos INTEGER, formatstring VARCHAR(255), anchoscolumnas "
                           "VARCHAR(255))"),
            {}, why)
        || !ejecutar(db, QStringLiteral("INSERT INTO karn_definiciongriddatos VALUES (?, ?, ?, ?, ?)"),
                     { QStringLiteral("Karn_GridDatos"), 7, 7,
                       QStringLiteral("<Concepto|^|>N-1|>N|>N+1|>N+2|>N+3"),
                       QStringLiteral("3000@300@1500@1500@1500@1500@1500") },
                     why)
        || !ejecutar(
            db,
            QStringLiteral("CREATE TABLE karn_griddatos (id INTEGER, posicion INTEGER, nombre "
                           "VARCHAR(100), campo VARCHAR(50), formula VARCHAR(255), paso INTEGER, tipodps "
                           "INTEGER, mostrarcero INTEGER, editable INTEGER, nivel INTEGER, dps INTEGER, "
                           "subtotal INTEGER)"),
            {}, why))
        return false;
    int id = 1;
    for (const QString &codigo : codigosRejilla()) {
        if (!ejecutar(
                db,
                QStringLiteral("INSERT INTO karn_griddatos VALUES (?, ?, ?, ?, NULL, 0, 0, 0, -1, 2, 0, -1)"),
                QVariantList { id, id, QString(QStringLiteral("Línea ") + codigo), codigo }, why))
            return false;
        ++id;
    }
    return true;
}

// The grid row of a line code.
inline int filaDe(const strategic::ContenidoGrid &g, const QString &codigo)
{
    // The search starts at 1 because row 0 is the heading. Case is ignored, and a code that is not
    // in the grid gives -1.
    for (int f = 1; f < g.rowCount(); ++f) {
        if (g.text(f, columna::Campo).compare(codigo, Qt::CaseInsensitive) == 0)
            return f;
    }
    return -1;
}

// The entered years of a case: the balance and turnover lines of N-1 and N.
struct Anos
{
    // Index 0 is year N-1 and index 1 is year N. preparar stores the three pairs in naaii, npa1i1
    // and pyg1, and sets pyg2 to 0.
    double activo[2];
    double pasivo[2];
    double ventas[2];
};

// The fixture company with a statements entry over it, the report database
// with the small layout and a stale run, and its installed copy.
struct Entrada
{
    Modelo modelo;
    Mundo mundo;
    common::MemoryReportVariables store { common::ProgramId::Halvex };
    // Declared after mundo and store, so it is destroyed before them; the entry is given a pointer
    // to store and the databases of mundo.
    std::unique_ptr<EntradaEstados> entrada;
    PantallaGrabada pantalla;
    QString copiaInstalada;

    Entrada()
    {
        // With N-1 at 2007, year N is 2008. Five experiments keep a run short.
        modelo.anoNmenos1 = 2007;
        modelo.experimentos = 5;
    }

    bool preparar(QString *why, bool *sinServidor, const std::optional<Anos> &anos = std::nullopt)
    {
        // The fixture's own rows for N-1 and N are switched off before the model is written,
        // because the rows below take the same keys and years.
        if (anos)
            modelo.filaNmenos1 = modelo.filaN = false;
        if (!mundo.prepararConModelo(modelo, why, sinServidor))
            return false;
        const QSqlDatabase empresa = mundo.dbEmpresa();
        if (anos) {
            // i = 0 writes 2007 and i = 1 writes 2008 with the default model. proyeccion 0 makes
            // them entered years, which is what guardado looks for.
            for (int i = 0; i < 2; ++i) {
                if (!insertar(
                        empresa, QStringLiteral("contablebpgc"),
                        { { QStringLiteral("idcontablebpgc"), i == 0 ? modelo.claveNmenos1 : modelo.claveN },
                          { QStringLiteral("idempresa"), modelo.idempresa },
                          { QStringLiteral("idano"), modelo.idano },
                          { QStringLiteral("ano"), modelo.anoNmenos1 + i },
                          { QStringLiteral("proyeccion"), 0 },
                          { QStringLiteral("naaii"), anos->activo[i] },
                          { QStringLiteral("npa1i1"), anos->pasivo[i] },
                          { QStringLiteral("pyg1"), anos->ventas[i] },
                          { QStringLiteral("pyg2"), 0.0 } },
                        why))
                    return false;
            }
        }
        // The start date is a fixed one and is not taken from modelo.fechaInicio(), which the
        // entry's desde receives further down.
        if (!datatest::crearTablaEsquema(empresa, mundo.motor(), QStringLiteral("anomodelo"), why)
            || !insertar(empresa, QStringLiteral("anomodelo"),
                         { { QStringLiteral("idano"), modelo.idano },
                           { QStringLiteral("idempresa"), modelo.idempresa },
                           { QStringLiteral("fechainicio"), QDate(2000, 1, 1) } },
                         why))
            return false;

        // The installed copy: the empty run table and a marker "nuevo".
        const QSqlDatabase informes = mundo.dbInformes();
        // The marker has to be written before the file is copied: the copy keeps "nuevo", and the
        // working database is changed to "viejo" afterwards.
        if (!ejecutar(informes, QStringLiteral("CREATE TABLE marca (valor VARCHAR(20))"), {}, why)
            || !ejecutar(informes, QStringLiteral("INSERT INTO marca (valor) VALUES (?)"),
                         { QStringLiteral("nuevo") }, why))
            return false;
        QString nombre;
        QString fichero;
        mundo.informes().CadenaConexion(nombre, fichero);
        copiaInstalada = data::carpetaLocalesInstalada(mundo.carpetaInstalacion(), common::ProgramId::Halvex)
            + QStringLiteral("/v2008.xel");
        // QFile::copy does not create folders, so the path is made first. It does not overwrite
        // either: an installed copy already in that place makes the preparation fail.
        QDir().mkpath(QFileInfo(copiaInstalada).absolutePath());
        if (fichero.isEmpty() || !QFile::copy(fichero, copiaInstalada)) {
            *why = QStringLiteral("the installed copy could not be made from ") + fichero;
            return false;
        }
        // The working copy: the layout, a stale run row and the marker "viejo".
        if (!crearRejilla(informes, why)
            || !ejecutar(informes, QStringLiteral("UPDATE marca SET valor = ?"), { QStringLiteral("viejo") },
                         why)
            || !insertar(informes, QStringLiteral("contablebpgc"),
                         { { QStringLiteral("idcontablebpgc"), 1 },
                           { QStringLiteral("idexperimento"), 99 },
                           { QStringLiteral("ano"), 2009 } },
                         why))
            return false;
        // The built variables come first, so that the loop below only fills gaps.
        if (!variablestest::cargarFilasInstaladas(store, why))
            return false;
        // Every slot gets a row for each code of the small layout, looked up between "@" signs, as
        // in "@naaii@". Rows already loaded are left as they are.
        for (int slot = 0; slot < common::ReportVariableStore::Slots; ++slot) {
            for (const QString &codigo : codigosRejilla()) {
                if (!store.row(slot, u'@' + codigo + u'@'))
                    store.addRow(slot, u'@' + codigo + u'@', QStringLiteral("M"));
            }
        }

        // Reset before the entry is made, so that together with the fixed seed each test starts
        // from the same random state.
        common::RandomSource::resetForTests();
        entrada = std::make_unique<EntradaEstados>(EntradaEstados::Entradas {
            mundo.empresa(), mundo.informes(), mundo.mensajes(), common::fixedSeedSource(),
            common::ProgramContext::current().programa(), &store });
        // The model and its dates are set before anything is loaded. The order after that matters
        // too: cargarRejilla lays out the rows, and Confirmar_Click loads the two years into them.
        entrada->IdanoModelo = modelo.idano;
        entrada->idempresa = modelo.idempresa;
        entrada->desde = modelo.fechaInicio();
        entrada->hasta = modelo.fechaInicio().addYears(5);
        if (!entrada->cargarRejilla()) {
            *why = QStringLiteral("layout: ") + mundo.mensajes().texts().join(u'|');
            return false;
        }
        entrada->Confirmar_Click();
        // Attached after the loading, so llamadas is still empty when the test starts its run.
        entrada->setPantallaCalculo(&pantalla);
        // Confirmar_Click gives no result here, so a failed load shows only through its messages.
        // This check also means that a test starts with no messages recorded.
        if (mundo.mensajes().count() != 0) {
            *why = QStringLiteral("loading the model: ") + mundo.mensajes().texts().join(u'|');
            return false;
        }
        return true;
    }

    strategic::ContenidoGrid &grid() { return entrada->grid(); }
    // Writes the amount as text straight into the cell, without iniciarEdicion and
    // confirmarEdicion. The code has to be one of the layout's, since the row from filaDe is used
    // as it comes.
    void poner(const QString &codigo, int columnaAno, double importe)
    {
        grid().setText(filaDe(grid(), codigo), columnaAno, strategic::textoImporte(importe, kEuro));
    }
    // donde is joined to the statement as it is, so it has to begin with a space, as in " WHERE
    // ano = ?", with its values in valores. Without arguments the stale row counts too, so the
    // result just after preparar is 1.
    qint64 filasRun(const QString &donde = QString(), const QVariantList &valores = {})
    {
        return primerValor(mundo.dbInformes(), QStringLiteral("SELECT COUNT(*) FROM contablebpgc") + donde,
                           valores)
            .toLongLong();
    }
    // A stored amount of an entered year.
    double guardado(const QString &columna, int ano)
    {
        // A column name cannot be bound as a value, so it is quoted for the engine in use. A NULL
        // proyeccion also counts as an entered year, and the lowest key wins if several rows
        // match. A stored NULL comes back as 0.0, just like a stored zero.
        return primerValor(
                   mundo.dbEmpresa(),
                   QStringLiteral("SELECT %1 FROM contablebpgc WHERE idano = ? AND ano = ? AND "
                                  "(proyeccion = 0 OR proyeccion IS NULL) ORDER BY idcontablebpgc")
                       .arg(data::SqlDialect::forDatabase(mundo.dbEmpresa()).quoteIdentifier(columna)),
                   { modelo.idano, ano })
            .toDouble();
    }
    // The value is returned unconverted, so a test can tell NULL from zero, which guardado does
    // not allow.
    QVariant plan(const QString &columna)
    {
        return primerValor(
            mundo.dbEmpresa(),
            QStringLiteral("SELECT %1 FROM mobe_datos WHERE idano = ?")
                .arg(data::SqlDialect::forDatabase(mundo.dbEmpresa()).quoteIdentifier(columna)),
            { modelo.idano });
    }
};

} // namespace entradatest

// Lets Anos be a column of a Qt Test data table; the macro has to stand outside the namespace.
Q_DECLARE_METATYPE(entradatest::Anos)

// Prepares `e` (an entradatest::Entrada), with the entered years of an
// entradatest::Anos when given; skips the test when the engine's server is
// missing, except under CI.
#define ENTRADA(e, ...)                                                                                      \
    do {                                                                                                     \
        QString porque_;                                                                                     \
        bool sinServidor_ = false;                                                                           \
        if (!(e).preparar(&porque_, &sinServidor_ __VA_OPT__(, ) __VA_ARGS__)) {                             \
            if (sinServidor_ && !testsupport::runningInCi())                                                 \
                QSKIP(qPrintable(porque_));                                                                  \
            QFAIL(qPrintable(porque_));                                                                      \
        }                                                                                                    \
    } while (false)
