// merovane's report variables of a plan on the engine under test, written
// into a copy of the shipped local report database: what each year's table
// holds after a run and where the chart step comes in, the rows' formats,
// and the plan's own variables (payment terms, months covered, break-even,
// insolvency lists, debt shares, loans).
#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/pasograficosplan.h"
#include "businessplan/calc/rellenotablasplan.h"
#include "businessplan/calc/tests/support/planfixture.h"
#include "common/currency.h"
#include "common/messagerecorder.h"
#include "common/reportvariables.h"
#include "common/tests/support/testenvironment.h"
#include "common/vberror.h"
#include "data/oconexionbasedatos.h"
#include "workspace/localreportvariables.h"

#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using businessplan::CDatos;
using businessplan::RellenoTablasPlan;
using common::Currency;
using common::MessageIcon;
using common::ReportVariableRow;
using plantest::MundoPlan;
using plantest::planConDeudas;
using plantest::PlanPrueba;

namespace {

// The loan name handed to quitarPrestamo in bankLoanWithoutTheSupplierRow, to take the supplier
// loan out of a plan before it is stored.
const QString kProveedores = QStringLiteral("Prestamo a Proveedores");

// Two staff rows, three people.
QList<plantest::OtraFila> personal()
{
    // The amounts of people are 2 and 1 so that a sum and a count of rows differ:
    // "@n_trabajadores@" is expected to read "3" in fixtureRunTables, where counting the rows
    // would give 2.
    QList<plantest::OtraFila> filas;
    for (double personas : { 2.0, 1.0 }) {
        filas.append({ QStringLiteral("mobe_sueldos_y_salarios"),
                       { { QStringLiteral("tipo"), 0 },
                         { QStringLiteral("cargo"), QStringLiteral("Técnico") },
                         { QStringLiteral("prorrateo"), 0 },
                         { QStringLiteral("personas"), personas },
                         { QStringLiteral("sueldo_bruto_mensual"), 1500.0 } } });
    }
    return filas;
}

// A copy of merovane's shipped local report database with the store over
// it, both gone with the object.
class Informes
{
public:
    // Nothing is thrown or asserted here: a failed copy, permission change or open ends up in
    // m_ok, so a test has to check ok() before it uses the store.
    explicit Informes(const QString &carpeta)
    {
        // The number goes into both the connection name and the file name. Several of these
        // objects live at once, the fixture run's and a test's own, and Qt replaces a connection
        // when a second one is added under the same name.
        static int n = 0;
        m_conexion = QStringLiteral("informes%1").arg(++n);
        m_ruta = carpeta + QStringLiteral("/v2008-%1.xel").arg(n);
        const QString &ruta = m_ruta;
        // With the variable unset the path starts at "/installation", the copy finds no source
        // there and ok() gives false.
        const QString origen = qEnvironmentVariable("VENNICK_BUILD_DIR")
            + QStringLiteral("/installation/datoslocales/merovane/v2008.xel");
        // QFile::copy does not overwrite, so a file already at that path would make the copy fail.
        QFile::remove(ruta);
        // The copy takes over the permissions of its source; write access is set explicitly
        // because a shipped file may be read-only and the tests write to this one.
        m_ok = QFile::copy(origen, ruta) && QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_conexion);
        db.setDatabaseName(ruta);
        // The open is tried only after a good copy: SQLite creates a database that does not exist,
        // and an empty one would otherwise pass for the report database.
        m_ok = m_ok && db.open();
        // The store is given a way to fetch the connection by name, not a handle. The name is
        // captured by value, so the function does not depend on this object's members.
        m_store = std::make_unique<workspace::LocalReportVariables>(
            common::ProgramId::Merovane, [c = m_conexion]() { return QSqlDatabase::database(c); });
    }
    // The order matters. The store goes first because it works on the connection; then the
    // connection is closed through a temporary handle that is gone by the end of its statement,
    // since Qt warns and breaks queries when a connection is removed while a handle to it is
    // alive. The false keeps database() from opening it again just to close it.
    ~Informes()
    {
        m_store.reset();
        QSqlDatabase::database(m_conexion, false).close();
        QSqlDatabase::removeDatabase(m_conexion);
    }
    // A copy would share the connection name, and the first of the two destroyed would take the
    // connection from the other.
    Informes(const Informes &) = delete;
    Informes &operator=(const Informes &) = delete;

    bool ok() const { return m_ok; }
    QString ruta() const { return m_ruta; }
    // Gives the connection as it is, without opening it. tablesCommittedOnTheReportConnection uses
    // it as the second, independent view of a file that the run writes through another connection.
    QSqlDatabase db() const { return QSqlDatabase::database(m_conexion, false); }
    workspace::LocalReportVariables &store() { return *m_store; }

    // Opens the table of one report year. Report years count from 1 and the store's slots from 0,
    // so year 1 is slot 0 and year 6 is slot 5. On failure the reason goes to the test log and the
    // result is null, which callers have to check.
    std::unique_ptr<common::ReportVariableTable> tabla(int año)
    {
        QString error;
        auto t = m_store->open(año - 1, &error);
        if (!t)
            qWarning("open(%d): %s", año - 1, qPrintable(error));
        return t;
    }
    // The row of report year `año` (1 to 6); an empty row when it has none.
    ReportVariableRow fila(int año, const QString &nombre)
    {
        // The table is opened anew for each read, so a row fetched after a run does not come from
        // a table object kept from before it. A table that cannot be opened gives the same empty
        // row as an unknown name; sinRellenar and rellenada both refuse it by its empty name.
        auto t = tabla(año);
        return t ? t->find(nombre).value_or(ReportVariableRow()) : ReportVariableRow();
    }
    // A value as an earlier run left it.
    void escribir(int año, const QString &nombre, const QVariant &valor)
    {
        // GuardarVariable is called with local copies because the parameters are const. A failed
        // write only logs a warning, which is why initTestCase reads "Epi7" back before it relies
        // on it.
        auto t = tabla(año);
        QString n = nombre;
        QVariant v = valor;
        bool err = false;
        common::MessageRecorder r;
        if (t)
            common::CorvaneModule::GuardarVariable(*m_store, n, v, *t, err, &r);
        if (r.count())
            qWarning("%s", qPrintable(r.texts().join(u'|')));
    }

private:
    QString m_conexion;
    QString m_ruta;
    bool m_ok = false;
    std::unique_ptr<workspace::LocalReportVariables> m_store;
};

// The chart step of a run: records each call with whether the table was
// already reset then ("@NTA@", set before the run, back to 0), and writes
// "@posicion@" 55 as the scorecard would; "@epi_cmi@" it leaves alone.
class GraficosGrabados final : public businessplan::PasoGraficosPlan
{
public:
    struct Llamada
    {
        // Kept only to compare its address with the object that made the run; it is not owned.
        const CDatos *datos;
        // Counted from 0, as the store counts: report year 1 is slot 0.
        int slot;
        bool reiniciada;
    };
    // One entry for each call, in call order, so that its size shows how often the chart step ran.
    QList<Llamada> llamadas;

    void CalcularGraficos(CDatos &datos, common::ReportVariableTable &tabla) override
    {
        // Looked up before anything is written. initTestCase put 123 into this row, so a value of
        // 0 with rellena off can only be seen between the table's reset and the fill of the
        // balance sheet: before the reset the value would be 123, after the fill rellena would be
        // on.
        const std::optional<ReportVariableRow> nta = tabla.find(QStringLiteral("@NTA@"));
        llamadas.append({ &datos, tabla.slot(), nta && !nta->rellena && nta->valor == Currency() });
        QString nombre = QStringLiteral("@posicion@");
        QVariant valor(55.0);
        bool err = false;
        // Written through the store the calculation object was given, into the table passed in, so
        // that the row shares the fate of the run's own rows: a later reset of table 1 would wipe
        // the 55 that chartStepOnceOnTableOneAfterItsReset looks for.
        common::CorvaneModule::GuardarVariable(*datos.entradas().variables, nombre, valor, tabla, err,
                                               &datos.mensajes());
    }
    // Left empty on purpose for these tests: a call to it would not show in llamadas.
    void Garfico_CMIValoracion(CDatos &, common::ReportVariableTable *) override { }
};

// The captions a fill shows.
class Rotulos final : public businessplan::Progreso
{
public:
    // In the order shown; captionsOfAYear compares the whole list, so an extra, lost or moved
    // caption fails.
    QStringList textos;
    void Informacion(const QString &texto) override { textos << texto; }
};

// A row as the reset leaves it.
bool sinRellenar(const ReportVariableRow &f)
{
    // The error flag is on after a reset, not off, so a row that was written with 0 and a row that
    // was not written can be told apart. The name check keeps an absent row from passing as a
    // reset one. The text is not looked at here; the test of "@epi_cmi@" checks it on its own.
    return !f.nombre.isEmpty() && f.valor == Currency() && f.err == QVariant(true) && !f.rellena;
}

// A row written by the run with the error flag off.
bool rellenada(const ReportVariableRow &f)
{
    // A row can be written with the flag on, as for a division by a total of 0. Tests of such rows
    // check rellena and err separately and do not use this function.
    return !f.nombre.isEmpty() && f.rellena && f.err == QVariant(false);
}

// Used for failure messages. The text and the error flag go in with one two-argument call, which
// fills both places in a single pass: a "%4" inside the row's text is then not taken for the place
// of the flag.
QString describir(const ReportVariableRow &f)
{
    return QStringLiteral("%1 valor %2 texto '%3' err %4 rellena %5")
        .arg(f.nombre.isEmpty() ? QStringLiteral("(no row)") : f.nombre)
        .arg(f.valor.toDouble())
        .arg(f.valortexto, f.err.toString())
        .arg(f.rellena);
}

// One statement line the tests compare with its variable.
struct Linea
{
    // Spelled in UTF-8, the reader has to decode it with fromUtf8.
    const char *nombre;
    char estado; // 'B' balance sheet, 'P' profit and loss, 'C' cash flow
    std::function<double(const CDatos &, int)> valor; // of report year `año`
};

// The table behind statementLines: a variable's name paired with the expression that takes its
// amount from the calculated statements. To cover a further line, add an entry; the data function
// makes its rows from the list. The three small wrappers hold the one thing that differs between
// statements, which item belongs to a report year.
const QList<Linea> &lineas()
{
    using B = businessplan::C_Balance_Situacion;
    using P = businessplan::C_PYG;
    using C = businessplan::C_Cashflow_indirecto;
    // Balance sheets are numbered like the tables: item 1 is the opening sheet and belongs to
    // table 1, item 2 is the end of year 1 and belongs to table 2.
    const auto b = [](std::function<double(const B &)> f) {
        return [f](const CDatos &d, int año) {
            return f(*d.Balances->Item(año));
        };
    };
    // Profit and loss accounts run one behind the tables, since the opening has none: table 3
    // takes item 2, the account of year 2. Called for table 1 this would ask for item 0, so the
    // data function starts these lines at table 2.
    const auto p = [](std::function<double(const P &)> f) {
        return [f](const CDatos &d, int año) {
            return f(*d.pygs->Item(año - 1));
        };
    };
    // Cash flows have an item for the opening table too, so the number is used unchanged.
    const auto c = [](std::function<double(const C &)> f) {
        return [f](const CDatos &d, int año) {
            return f(*d.CFIs->Item(año));
        };
    };
    // Built on the first call and kept, so references into the list, such as those the test takes,
    // stay valid.
    static const QList<Linea> l {
        { "@NABVII1@", 'B',
          b([](const B &x) { return x.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria; }) },
        { "@NAAII@", 'B',
          b([](const B &x) { return x.activo.Activo_No_Corriente.Inmovilizado_material.total(); }) },
        { "@NTA@", 'B', b([](const B &x) { return x.activo.total(); }) },
        { "@NPA1VII@", 'B', b([](const B &x) {
              return x.Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.resultado_del_ejercicio;
          }) },
        { "@NPBII2@", 'B', b([](const B &x) {
              return x.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_a_largo
                  .Deudas_con_entidades_de_credito;
          }) },
        { "@NPCV6@", 'B', b([](const B &x) {
              return x.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales
                  .Otras_deudas_con_las_Administraciones_publicas();
          }) },
        { "@NTP@", 'B', b([](const B &x) { return x.Patrimonio_neto_y_Pasivo.total(); }) },
        { "@PYG1@", 'P',
          p([](const P &x) { return x.Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios; }) },
        // The consumption of goods and materials, their stock change inside.
        { "@PYG4a@", 'P', p([](const P &x) {
              return x.Operaciones_continuadas.Aprovisionamientos.Consumo_de_mercaderias
                  + x.Operaciones_continuadas.Variacion_de_existencias_de_productos;
          }) },
        { "@PYG6@", 'P', p([](const P &x) { return x.Operaciones_continuadas.Gastos_de_Personal.total(); }) },
        { "@PYG8@", 'P',
          p([](const P &x) { return x.Operaciones_continuadas.Amortizacion_del_inmobilizado; }) },
        { "@BAII@", 'P', p([](const P &x) { return x.Resultado_de_Explotacion(); }) },
        // An expense, with its minus sign.
        { "@PYG15@", 'P', p([](const P &x) { return -x.Gastos_financieros.total(); }) },
        { "@PYGA5@", 'P', p([](const P &x) { return x.resultado_del_ejercicio(); }) },
        { "@EFE_A5@", 'C', c([](const C &x) { return x.A_Flujo_de_efectivo_explotacion.total(); }) },
        { "@EFE_B6@", 'C',
          c([](const C &x) { return x.B_Flujo_de_efectivo_inversion.Pagos_por_inversiones.total(); }) },
        { "@EFE_INICIAL@", 'C',
          c([](const C &x) { return x.Efectivo_o_equivalentes_al_comienzo_del_Ejercicio; }) },
        { "@EFE_FINAL@", 'C',
          c([](const C &x) { return x.Efectivo_o_equivalentes_al_final_del_ejercicio; }) },
    };
    return l;
}

// The names with rellena false in one table.
QSet<QString> sinRellenarEn(Informes &inf, int año)
{
    // A table that cannot be opened gives an empty set, the same as a table with every row filled.
    // The caller therefore checks that the set of table 1 is not empty before it compares.
    QSet<QString> nombres;
    auto t = inf.tabla(año);
    if (!t)
        return nombres;
    for (const ReportVariableRow &f : t->rows()) {
        if (!f.rellena)
            nombres.insert(f.nombre);
    }
    return nombres;
}

// A QSet has no fixed order, so the names are sorted before they are joined. Comparing the joined
// text rather than the sets makes a failed QCOMPARE print the names.
QString lista(const QSet<QString> &s)
{
    QStringList l(s.begin(), s.end());
    l.sort();
    return l.join(u' ');
}

} // namespace

// Two kinds of test share one program database. The first kind only reads what a single full run,
// made in initTestCase, left in m_fijo. The second makes its own Informes, loads a plan into a new
// CDatos, often changes the loaded statements by hand, and calls vorenta to write just the plan's
// variables of one table. Since each test loads its own object, such changes do not reach m_datos
// or other tests.
class TestVariablesPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void fixtureRunTables_data();
    void fixtureRunTables();
    void rowsLeftOfEachYearAreThoseOfTheOtherYears();
    void statementLines_data();
    void statementLines();
    void chartStepOnceOnTableOneAfterItsReset();
    void everyNameHasItsRow();
    void tablesCommittedOnTheReportConnection();
    void captionsOfAYear();
    void percentValuesReadBackWithThePercentageFlag_data();
    void percentValuesReadBackWithThePercentageFlag();
    void paymentTermWords_data();
    void paymentTermWords();
    void paymentTermsOfAPlan();
    void paymentTermOverflowEndsTheTable();
    void monthsCovered_data();
    void monthsCovered();
    void breakEven_data();
    void breakEven();
    void insolvencyLists_data();
    void insolvencyLists();
    void nullThresholdIsTenPercent();
    void openingDebtShares_data();
    void openingDebtShares();
    void financialReturnOfTheYear_data();
    void financialReturnOfTheYear();
    void bankLoanWithoutTheSupplierRow();
    void bankLoanLessTheOpeningBankDebts();

private:
    // Writes a further model, the base plan changed by `cambiar`, into the
    // shared database; its model key, or 0 with the reason in m_porque.
    qint64 añadirModelo(const std::function<void(PlanPrueba &)> &cambiar);
    // A calculation object writing into `inf`, loaded with model `idano`;
    // none with the reason in m_porque.
    std::unique_ptr<CDatos> cargado(Informes &inf, qint64 idano);
    // The same for a further model, the base plan changed by `cambiar`.
    std::unique_ptr<CDatos> modeloCargado(Informes &inf, const std::function<void(PlanPrueba &)> &cambiar);
    // The plan variables of report year `año` of `datos`, the table reset
    // first as a run resets it.
    bool vorenta(Informes &inf, CDatos &datos, int año);

    // The program database the plans are stored in. The calculation objects are built from its
    // entradas(), so it has to outlive them.
    std::unique_ptr<MundoPlan> m_mundo;
    // Its root takes the copies of the report database that Informes makes.
    testsupport::ScratchFolders m_carpetas;
    // Shared by the fixture run and the direct calls. It is built without a connection, unlike the
    // one in tablesCommittedOnTheReportConnection.
    RellenoTablasPlan m_relleno;
    // Counts the further models, so that each gets a number of its own in the shared database.
    int m_modelos = 0;
    // Holds the reason of the last failure of añadirModelo or cargado. It is not cleared on
    // success, so it means something only right after a null or 0 result.
    QString m_porque;

    // The fixture run: its report database, chart step, object and messages.
    std::unique_ptr<Informes> m_fijo;
    // Used by the fixture run alone; the objects made by cargado are not given a chart step by
    // this class.
    GraficosGrabados m_graficos;
    // Kept after the run because statementLines compares the written rows with the statements
    // inside it.
    std::unique_ptr<CDatos> m_datos;
    bool m_ejecutado = false;
    // Copied right after the run, because init empties the recorder before the tests.
    QStringList m_mensajesEjecucion;
    // Whether the store's warning of unknown names was still on when the run ended.
    bool m_avisosSiguen = false;
};

// Makes the one full run that the reading tests share. If a check in here fails, Qt Test does not
// go on to the test functions, so they can take a finished run for granted.
void TestVariablesPlan::initTestCase()
{
    m_mundo = std::make_unique<MundoPlan>();
    PlanPrueba plan = planConDeudas();
    plan.otrasFilas = personal();
    PLAN_PREPARAR(*m_mundo, plan);

    // The fixture run, the store's missing-variable warning on, with what an
    // earlier run left: an epigraph text and a total in table 1.
    m_fijo = std::make_unique<Informes>(m_carpetas.root());
    QVERIFY(m_fijo->ok());
    // Both values exist to be wiped: the text shows that a reset clears texts the run does not
    // rewrite, the 123 lets the chart step tell whether the reset had happened.
    m_fijo->escribir(1, QStringLiteral("@epi_cmi@"), QStringLiteral("Epi7"));
    m_fijo->escribir(1, QStringLiteral("@NTA@"), 123.0);
    QCOMPARE(m_fijo->fila(1, QStringLiteral("@epi_cmi@")).valortexto, QStringLiteral("Epi7"));
    // Switched on for the run so that a variable name without a row in the shipped file is
    // reported; everyNameHasItsRow then needs no list of names and just expects silence.
    m_fijo->store().MostrarVariablesNoEncontradas = true;
    // The object receives pointers to the store, the filler and the chart step, not their
    // ownership. The store's pointer is why m_datos has to go before m_fijo.
    CDatos::Entradas e = m_mundo->entradas(&m_relleno);
    e.variables = &m_fijo->store();
    e.graficos = &m_graficos;
    m_datos = std::make_unique<CDatos>(e);
    QVERIFY(m_datos->CargarDatos(plan.idano, false));
    // Messages of the load are dropped here so that the list kept below holds those of the run
    // alone.
    m_mundo->mensajes().clear();
    // Run without a progress object; the captions have their own test.
    m_ejecutado = m_datos->CalcularVariables(nullptr);
    m_mensajesEjecucion = m_mundo->mensajes().texts();
    m_avisosSiguen = m_fijo->store().MostrarVariablesNoEncontradas;
    // Read back from the file, not from the store's index.
    m_fijo->store().dropIndexes();
    // Checked last, once messages and flag are saved and the index is dropped.
    QVERIFY(m_ejecutado);
}

// Qt Test calls this before each test function and before each row of a data-driven one, so a test
// can expect a message count of 0 without clearing the recorder itself.
void TestVariablesPlan::init()
{
    m_mundo->mensajes().clear();
}

// Released in order of dependence: the calculation object points to the report store and to the
// program database's helpers, so it goes first and the database last.
void TestVariablesPlan::cleanupTestCase()
{
    m_datos.reset();
    m_fijo.reset();
    m_mundo.reset();
}

// The columns of the debt plan are copied first and `cambiar` runs after, so a test's change wins
// over the base value. Just the columns are copied, not other rows: the staff added in
// initTestCase is not in these models, which is why bankLoanWithoutTheSupplierRow expects 0
// workers.
qint64 TestVariablesPlan::añadirModelo(const std::function<void(PlanPrueba &)> &cambiar)
{
    PlanPrueba p = PlanPrueba::modelo(++m_modelos);
    p.columnas = planConDeudas().columnas;
    cambiar(p);
    return m_mundo->añadir(p, &m_porque) ? p.idano : 0;
}

// The object returned keeps a pointer to the store of `inf`, so `inf` has to live longer. The
// tests declare it first, and C++ destroys locals in reverse order.
std::unique_ptr<CDatos> TestVariablesPlan::cargado(Informes &inf, qint64 idano)
{
    CDatos::Entradas e = m_mundo->entradas(&m_relleno);
    e.variables = &inf.store();
    auto datos = std::make_unique<CDatos>(e);
    if (!datos->CargarDatos(idano, false)) {
        m_porque = QStringLiteral("load of %1: ").arg(idano) + m_mundo->mensajes().texts().join(u'|');
        return nullptr;
    }
    return datos;
}

// A key of 0 means the model was not stored; loading is then skipped, and the reason that
// añadirModelo left in m_porque is kept.
std::unique_ptr<CDatos> TestVariablesPlan::modeloCargado(Informes &inf,
                                                         const std::function<void(PlanPrueba &)> &cambiar)
{
    const qint64 idano = añadirModelo(cambiar);
    return idano ? cargado(inf, idano) : nullptr;
}

// Calls the plan-variable step directly, without the statements or the chart step of a full run.
// Resetting first makes sinRellenar meaningful afterwards: a row in that state was not written by
// this call. True says only that the table was open and reset. An error inside the calculation is
// reported as a message, so tests check the recorder too; paymentTermOverflowEndsTheTable gets
// true from a calculation that stopped halfway.
bool TestVariablesPlan::vorenta(Informes &inf, CDatos &datos, int año)
{
    auto t = inf.tabla(año);
    QString error;
    if (!t || !t->reset(true, &error, true))
        return false;
    m_relleno.CalcularVariablesVorenta(datos, datos.Idano, *t, año);
    return true;
}

// ---------------------------------------------------------------------------
// The six tables after a run

void TestVariablesPlan::fixtureRunTables_data()
{
    QTest::addColumn<QString>("nombre");
    // One digit per table 1 to 6: 1 filled by the run, 0 left as the reset.
    QTest::addColumn<QString>("rellenas");
    // What table 1 reads back (invalid: not checked).
    QTest::addColumn<QVariant>("enTabla1");

    // An invalid QVariant, which makes the test skip the read of table 1.
    const QVariant nada;
    // The variable's name doubles as the row's tag. In the digits, "011111" reads: left as reset
    // in table 1, filled in tables 2 to 6.
    const auto fila = [](const char *nombre, const char *rellenas, const QVariant &v) {
        QTest::newRow(nombre) << QString::fromUtf8(nombre) << QString::fromLatin1(rellenas) << v;
    };
    // Profit and loss of years 1 to 5 only, and the year's financial return.
    fila("@PYG1@", "011111", nada);
    fila("@PYG6@", "011111", nada);
    fila("@PYG15b@", "011111", nada);
    fila("@BAII@", "011111", nada);
    fila("@PYGA5@", "011111", nada);
    fila("@%rf@", "011111", nada);
    // Loans, break-even and workers in table 1 only.
    fila("@PROV_0@", "100000", 6000.0);
    fila("@años_prov@", "100000", QStringLiteral("2"));
    fila("@prestamos@", "100000", 20000.0);
    fila("@%i_pre@", "100000", 6.0);
    // The plan's opening sheet already holds the whole bank loan of 20000 as debt, so nothing is
    // left over for the next row, which expects 0. bankLoanLessTheOpeningBankDebts shows the split
    // when the two differ.
    fila("@prestamos_balance@", "100000", 20000.0);
    fila("@gastos_pres@", "100000", 0.0);
    fila("@puntomuerto_mensual@", "100000", nada);
    fila("@costesfijos@", "100000", nada);
    fila("@margen_pm_anual@", "100000", nada);
    // The two people and the one person of personal(), read back as text.
    fila("@n_trabajadores@", "100000", QStringLiteral("3"));
    // Every table.
    fila("@NTA@", "111111", nada);
    fila("@NPA1I@", "111111", 30000.0);
    fila("@EFE_FINAL@", "111111", nada);
    fila("@ventas_anuales1@", "111111", 120000.0);
    fila("@dias_pagos@", "111111", QStringLiteral("60 días"));
    fila("@dias_cobro@", "111111", QStringLiteral("30 días"));
    fila("@%tasa_libre_riesgo@", "111111", 4.5);
    fila("@LIMITE_SUPERIOR_RENTABILIDAD@", "111111", 18.0);
    fila("@umbral_insolvencia@", "111111", nada);
    fila("@%umbral_insolvencia/pc@", "111111", 20.0);
    fila("@años_insolvencia@", "111111", nada);
}

// Checks both sides of the pattern: a row marked 0 must be exactly as the reset left it, so a
// value written into a table where it does not belong fails as well as one left out.
void TestVariablesPlan::fixtureRunTables()
{
    QFETCH(QString, nombre);
    QFETCH(QString, rellenas);
    QFETCH(QVariant, enTabla1);

    for (int año = 1; año <= 6; ++año) {
        const ReportVariableRow f = m_fijo->fila(año, nombre);
        const QString donde = QStringLiteral("table %1: ").arg(año) + describir(f);
        // The string is indexed from 0 and the tables from 1.
        if (rellenas.at(año - 1) == u'1')
            QVERIFY2(rellenada(f), qPrintable(donde));
        else
            QVERIFY2(sinRellenar(f), qPrintable(donde));
    }
    if (enTabla1.isValid()) {
        auto t = m_fijo->tabla(1);
        QVERIFY(t);
        QString n = nombre;
        common::MessageRecorder r;
        // Read through DevolverVariable, not from the row, so that the kind of value a reader gets
        // is checked as well as the amount.
        const QVariant leido = common::CorvaneModule::DevolverVariable(n, *t, &r);
        // A text must match in type and content: "3" is not accepted as the number 3. Numbers are
        // compared as Currency, the type the rows hold, so that differences below its precision do
        // not count.
        if (enTabla1.typeId() == QMetaType::QString)
            QCOMPARE(leido, enTabla1);
        else
            QCOMPARE(Currency(leido.toDouble()), Currency(enTabla1.toDouble()));
    }
}

// The rows a year's table leaves unfilled and the other years fill are the
// profit and loss and the financial return (table 1), or the loans, the
// break-even and the workers (tables 2 to 6); the chart step's own rows
// are unfilled in both and drop out.
void TestVariablesPlan::rowsLeftOfEachYearAreThoseOfTheOtherYears()
{
    // The two differences of these sets tell which rows belong to one side. "@PYG1@" is unfilled
    // in table 1 and filled in table 2, so it is in t1 - t2; "@PROV_0@" is the reverse. A row
    // unfilled in both, such as "@epi_cmi@", is in neither difference.
    const QSet<QString> t1 = sinRellenarEn(*m_fijo, 1);
    const QSet<QString> t2 = sinRellenarEn(*m_fijo, 2);
    QVERIFY(!t1.isEmpty());
    // With tables 3 to 6 equal to table 2, comparing table 1 with table 2 is enough for the rest.
    for (int año = 3; año <= 6; ++año)
        QCOMPARE(lista(sinRellenarEn(*m_fijo, año)), lista(t2));

    // Filled in table 1 alone, so expected in t2 - t1. A new variable written for table 1 only has
    // to be added here.
    QSet<QString> soloTabla1;
    for (const char *n :
         { "@PROV_0@", "@%i_prov@", "@años_prov@", "@cprov@", "@prestamos@", "@%i_pre@", "@años_pres@",
           "@cpres@", "@%gastos_pres@", "@prestamos_balance@", "@gastos_pres@", "@puntomuerto_mensual@",
           "@puntomuerto_anual@", "@PYG6_mensual@", "@PYG7_mensual@", "@PYG8_mensual@", "@PYG15b_mensual@",
           "@PYG6_anual@", "@PYG7_anual@", "@PYG8_anual@", "@PYG15b_anual@",
           "@costesfijos_mensuales@", "@costesfijos@", "@cv_pm_mensual@", "@cv_pm_anual@",
           "@margen_pm_mensual@", "@margen_pm_anual@", "@n_trabajadores@",
           // written by the chart step of table 1
           "@posicion@" })
        soloTabla1.insert(QString::fromUtf8(n));
    // Filled from table 2 on, so expected in t1 - t2.
    QSet<QString> sinTabla1;
    for (const char *n :
         { "@PYG1@",   "@PYG2@",  "@PYG4@",   "@PYG4a@",  "@PYG4b@", "@PYG6@", "@PYG6a@", "@PYG6b@",
           "@PYG7@",   "@PYG7a@", "@PYG7a1@", "@PYG7a2@", "@PYG7b@", "@PYG8@", "@BAII@",  "@PYG15@",
           "@PYG15b@", "@PYGA2@", "@PYGA3@",  "@PYGA19@", "@PYGA5@", "@%rf@" })
        sinTabla1.insert(QString::fromUtf8(n));

    // The rows keep the letter case of the shipped file; compare folded.
    const auto plegar = [](const QSet<QString> &s) {
        QSet<QString> r;
        for (const QString &n : s)
            r.insert(n.toCaseFolded());
        return r;
    };
    // Whole sets are compared, not single names, so a variable that begins or stops being written
    // in one table fails even if no other test knows it.
    QCOMPARE(lista(plegar(t1 - t2)), lista(plegar(sinTabla1)));
    QCOMPARE(lista(plegar(t2 - t1)), lista(plegar(soloTabla1)));
}

// Makes one row for each line and table. The column carries the index into lineas() and not the
// line, since a Linea with its function is not a type registered for QTest columns.
void TestVariablesPlan::statementLines_data()
{
    QTest::addColumn<int>("linea");
    QTest::addColumn<int>("año");
    // The fixture has a negative amount there.
    QTest::addColumn<bool>("negativo");

    for (int i = 0; i < lineas().size(); ++i) {
        const Linea &l = lineas().at(i);
        // These three costs are known to be below 0 in the fixture, and statementLines demands it,
        // so that keeping the sign is really put to the test.
        const bool coste = QByteArray(l.nombre) == "@PYG4a@" || QByteArray(l.nombre) == "@PYG6@"
            || QByteArray(l.nombre) == "@PYG8@";
        // Table 1 belongs to the opening, which has no profit and loss account, so those lines
        // start at table 2.
        for (int año = l.estado == 'P' ? 2 : 1; año <= 6; ++año)
            QTest::addRow("%s table %d", l.nombre, año) << i << año << coste;
    }
}

// Each value as the statement object of its year gives it, sign kept.
void TestVariablesPlan::statementLines()
{
    QFETCH(int, linea);
    QFETCH(int, año);
    QFETCH(bool, negativo);
    const Linea &l = lineas().at(linea);
    // Taken from the very object that made the run. The test thus covers the way from statement to
    // row, the right line, year and sign, and not the calculation of the statement.
    const double esperado = l.valor(*m_datos, año);
    // If the amount were 0 or above, a fill that dropped the sign would pass unnoticed.
    if (negativo)
        QVERIFY2(esperado < 0.0, qPrintable(QString::number(esperado)));
    const ReportVariableRow f = m_fijo->fila(año, QString::fromUtf8(l.nombre));
    QVERIFY2(rellenada(f), qPrintable(describir(f)));
    // The row holds a Currency, so the expected double is converted the same way before comparing.
    QCOMPARE(f.valor, Currency(esperado));
}

void TestVariablesPlan::chartStepOnceOnTableOneAfterItsReset()
{
    // One call for the whole run, although six tables are filled.
    QCOMPARE(m_graficos.llamadas.size(), 1);
    const GraficosGrabados::Llamada &l = m_graficos.llamadas.first();
    QVERIFY(l.datos == m_datos.get());
    // Slot 0 is the table of report year 1.
    QCOMPARE(l.slot, 0);
    QVERIFY2(l.reiniciada, "the chart step ran before the table's reset");
    // What the chart step wrote stays; what it did not write reads empty.
    const ReportVariableRow posicion = m_fijo->fila(1, QStringLiteral("@posicion@"));
    // The value is still there after the whole run, so table 1 was not reset again after the chart
    // step.
    QVERIFY2(rellenada(posicion), qPrintable(describir(posicion)));
    QCOMPARE(posicion.valor, Currency(55.0));
    const ReportVariableRow epi = m_fijo->fila(1, QStringLiteral("@epi_cmi@"));
    QVERIFY2(sinRellenar(epi), qPrintable(describir(epi)));
    // The "Epi7" written before the run must be gone. sinRellenar does not look at the text, hence
    // this check.
    QCOMPARE(epi.valortexto, QString());
    auto t = m_fijo->tabla(1);
    QString nombre = QStringLiteral("@epi_cmi@");
    // A reader gets an empty text for such a row, not an invalid QVariant, and not the number 0
    // either.
    QCOMPARE(common::CorvaneModule::DevolverVariable(nombre, *t), QVariant(QString()));
}

// With the warning on, silence means that no name was reported as lacking a row. The second check
// is needed because a run that switched the warning off and left it so would also be silent.
void TestVariablesPlan::everyNameHasItsRow()
{
    QVERIFY2(m_mensajesEjecucion.isEmpty(), qPrintable(m_mensajesEjecucion.join(u'|')));
    QVERIFY(m_avisosSiguen);
}

// The program's way: the store and the fill on the local report database
// object's connection, each table in one transaction; another connection
// to the file sees every table written and can write after the run.
void TestVariablesPlan::tablesCommittedOnTheReportConnection()
{
    // Serves for its copied file and for its own connection to it. Its store is not used: the run
    // below writes through `informes`.
    Informes otra(m_carpetas.root());
    QVERIFY(otra.ok());
    data::OConexionBasedatos informes;
    informes.Eventos = false;
    informes.setAccess(true);
    // The database name set next is the whole path of the copy, not a name within a subdirectory.
    informes.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
    informes.BaseDatos_NombreBaseDatos = otra.ruta();
    {
        // Store and filler are given the same connection object, as the two have to write within
        // the same transaction. The inner block ends their life, and that of the calculation
        // object, before the connection is closed below.
        workspace::LocalReportVariables store(common::ProgramId::Merovane, informes);
        RellenoTablasPlan relleno(&informes);
        CDatos::Entradas e = m_mundo->entradas(&relleno);
        e.variables = &store;
        CDatos datos(e);
        QVERIFY(datos.CargarDatos(planConDeudas().idano, false));
        QVERIFY(datos.CalcularVariables(nullptr));
        QVERIFY2(m_mundo->mensajes().count() == 0, qPrintable(m_mundo->mensajes().texts().join(u'|')));

        // Another connection to a SQLite file does not see changes that are not yet committed.
        // Reading here while the run's objects are still alive proves that the commit came from
        // the run and not from closing its connection.
        const QSqlDatabase db = otra.db();
        for (int año = 1; año <= 6; ++año) {
            QSqlQuery q(db);
            // The table name cannot be a bound value in SQL, so it is joined into the text; the
            // variable's name is bound.
            q.prepare(QStringLiteral("SELECT valor, rellena FROM ")
                      + common::ReportVariableStore::tableName(año - 1)
                      + QStringLiteral(" WHERE nombre = ?"));
            q.addBindValue(QStringLiteral("@NABVII1@"));
            QVERIFY2(q.exec() && q.next(), qPrintable(QString::number(año)));
            QCOMPARE(
                Currency(q.value(0).toDouble()),
                Currency(
                    datos.Balances->Item(año)->activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria));
            QVERIFY(q.value(1).toInt() != 0);
        }
        // SQLite allows one writer at a time. If the run had left a transaction open on its
        // connection, this update would fail.
        QSqlQuery escritura(db);
        QVERIFY2(escritura.exec(QStringLiteral("UPDATE variables SET valor = 1 WHERE nombre = '@NTA@'")),
                 "the file is still locked by the run");
    }
    // Closed explicitly, after the objects that used the connection are gone.
    informes.ConexionPersistenteCerrar();
}

// Calls the fill of one table directly, so the captions of a single year can be compared without
// those of the other tables.
void TestVariablesPlan::captionsOfAYear()
{
    Informes inf(m_carpetas.root());
    QVERIFY(inf.ok());
    auto datos = cargado(inf, planConDeudas().idano);
    QVERIFY2(datos, qPrintable(m_porque));
    Rotulos rotulos;
    m_relleno.RellenarTablasVariables(*datos, 3, &rotulos);
    // The list is compared in order and so fixes the order of the steps too: assets, liabilities,
    // profit and loss, cash flow, and the plan's variables last.
    QCOMPARE(rotulos.textos,
             (QStringList { QStringLiteral("Calculando Activo del Balance del Año: 3"),
                            QStringLiteral("Calculando Pasivo del Balance del Año: 3"),
                            QStringLiteral("Calculando Cuenta de Pérdidas y Ganancias del Año: 3"),
                            QStringLiteral("Calculando Cash-Flow Indirecto: 3"),
                            QStringLiteral("Calculando Variables Vorenta del año: 3") }));
    QVERIFY(rellenada(inf.fila(3, QStringLiteral("@EFE_FINAL@"))));
}

// ---------------------------------------------------------------------------
// Formats

void TestVariablesPlan::percentValuesReadBackWithThePercentageFlag_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<double>("esperado");

    // The plan of this test demands an autonomy of 45, and the dependency of the next row is what
    // remains to 100: 100 - 45 = 55.
    QTest::newRow("autonomy") << QStringLiteral("@%grado_autonomia_inicial@") << 45.0;
    QTest::newRow("dependency") << QStringLiteral("@%grado_dependencia_inicial@") << 55.0;
    QTest::newRow("risk-free rate") << QStringLiteral("@%tasa_libre_riesgo@") << 4.5;
    QTest::newRow("threshold") << QStringLiteral("@%umbral_insolvencia/pc@") << 20.0;
    QTest::newRow("sales change") << QStringLiteral("@%var_ventas_ano2@") << 10.0;
    QTest::newRow("margin") << QStringLiteral("@margen_contribucion@") << 40.0;
    QTest::newRow("safety stock") << QStringLiteral("@stock_seguridad@") << 10.0;
}

void TestVariablesPlan::percentValuesReadBackWithThePercentageFlag()
{
    QFETCH(QString, nombre);
    QFETCH(double, esperado);
    Informes inf(m_carpetas.root());
    QVERIFY(inf.ok());
    // Set before the fill and still on for the read. The figures must come back as whole
    // percentages, 45 and not 0.45. The fixture run, which does not set it here, reads the same
    // 4.5 and 20 for the risk-free rate and the threshold.
    inf.store().BPGC = true;
    auto datos = modeloCargado(
        inf, [](PlanPrueba &p) { p.fijar(QStringLiteral("min_de_grado_autonomia_exigido"), 45.0); });
    QVERIFY2(datos, qPrintable(m_porque));
    QVERIFY(vorenta(inf, *datos, 1));
    QVERIFY2(m_mundo->mensajes().count() == 0, qPrintable(m_mundo->mensajes().texts().join(u'|')));
    auto t = inf.tabla(1);
    QString n = nombre;
    QCOMPARE(common::CorvaneModule::DevolverVariable(n, *t).toDouble(), esperado);
}

// ---------------------------------------------------------------------------
// Payment terms

void TestVariablesPlan::paymentTermWords_data()
{
    // Four terms have words: 1, 30, 60 and 90. The other rows show that a term is matched exactly:
    // 45 is not rounded to a neighbour, and -30 does not pass for 30; they give an empty text.
    QTest::addColumn<int>("dias");
    QTest::addColumn<QString>("texto");

    QTest::newRow("1") << 1 << QStringLiteral("al contado");
    QTest::newRow("30") << 30 << QStringLiteral("30 días");
    QTest::newRow("60") << 60 << QStringLiteral("60 días");
    QTest::newRow("90") << 90 << QStringLiteral("90 días");
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("15") << 15 << QString();
    QTest::newRow("45") << 45 << QString();
    QTest::newRow("-30") << -30 << QString();
}

void TestVariablesPlan::paymentTermWords()
{
    QFETCH(int, dias);
    QFETCH(QString, texto);
    // The function takes a 16-bit number, the same limit that paymentTermOverflowEndsTheTable runs
    // into.
    QCOMPARE(RellenoTablasPlan::TextoPoliticaCobrosPagos(qint16(dias)), texto);
}

void TestVariablesPlan::paymentTermsOfAPlan()
{
    Informes inf(m_carpetas.root());
    QVERIFY(inf.ok());
    auto datos = modeloCargado(inf, [](PlanPrueba &p) {
        // Two different terms are used so that a swap would show: the suppliers' term has to reach
        // "@dias_pagos@" and the clients' term "@dias_cobro@".
        p.fijar(QStringLiteral("politica_cobros_pagos_proveedores"), 90.0);
        p.fijar(QStringLiteral("politica_cobros_pagos_clientes"), 1.0);
    });
    QVERIFY2(datos, qPrintable(m_porque));
    // Table 1 has variables of its own, such as the loans, and table 4 does not; the terms must be
    // the same in both.
    for (int año : { 1, 4 }) {
        QVERIFY(vorenta(inf, *datos, año));
        QCOMPARE(inf.fila(año, QStringLiteral("@dias_pagos@")).valortexto, QStringLiteral("90 días"));
        QCOMPARE(inf.fila(año, QStringLiteral("@dias_cobro@")).valortexto, QStringLiteral("al contado"));
    }
    QCOMPARE(m_mundo->mensajes().count(), 0);
}

// A term past the 16-bit range stops the table's plan variables at the
// conversion; what came before it stays written.
void TestVariablesPlan::paymentTermOverflowEndsTheTable()
{
    Informes inf(m_carpetas.root());
    QVERIFY(inf.ok());
    // 40000 is above 32767, the largest signed 16-bit number. The plan itself loads without
    // trouble, since the amount is converted only when the words are looked up.
    auto datos = modeloCargado(
        inf, [](PlanPrueba &p) { p.fijar(QStringLiteral("politica_cobros_pagos_proveedores"), 40000.0); });
    QVERIFY2(datos, qPrintable(m_porque));
    // Whatever the load reported is dropped, so the comparison below sees just the one message of
    // the calculation.
    m_mundo->mensajes().clear();
    QVERIFY(vorenta(inf, *datos, 1));
    QCOMPARE(m_mundo->mensajes().texts(),
             QStringList { QStringLiteral("Error en CalcularVariablesVorenta: ")
                           + common::VbError::overflow().description() });
    QCOMPARE(m_mundo->mensajes().last().icon, MessageIcon::Critical);
    // These two lists fix the order of the calculation: the first names are written before the
    // payment terms, the second after them. Moving a variable across that point changes which list
    // it belongs to. Nothing is rolled back for the rows already written.
    for (const char *antes : { "@ventas_anuales1@", "@var_costesgenerales5@", "@prestamos@" })
        QVERIFY2(rellenada(inf.fila(1, QString::fromUtf8(antes))), antes);
    for (const char *despues : { "@dias_pagos@", "@dias_cobro@", "@total_circulante@", "@%tasa_libre_riesgo@",
                                 "@n_trabajadores@", "@%umbral_insolvencia/pc@" })
        QVERIFY2(sinRellenar(inf.fila(1, QString::fromUtf8(despues))), despues);
}

// ---------------------------------------------------------------------------
// Opening treasury and the months it covers

void TestVariablesPlan::monthsCovered_data()
{
    // The expected months are the total over the sum of the monthly amounts, each amount divided
    // by its own months. In the first row 6000 / 2 + 1500 / 3 is 3500 a month, the loans having no
    // months add nothing, and 8400 / 3500 is 2.4. The second is 5000 / (1000 + 1000) = 2.5.
    QTest::addColumn<QVariantList>("plan"); // three amounts, then three months
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("meses");

    const QVariant sin = plantest::nulo();
    QTest::newRow("loans without months")
        << QVariantList { 6000.0, 1500.0, 900.0, 2.0, 3.0, 0.0 } << 8400.0 << 2.4;
    QTest::newRow("nothing for loans")
        << QVariantList { 3000.0, 2000.0, 0.0, 3.0, 2.0, 0.0 } << 5000.0 << 2.5;
    // A Null counts as no months: 6000 still belongs to the total but gives no monthly amount, so
    // 8400 / 500 = 16.8.
    QTest::newRow("stock months empty")
        << QVariantList { 6000.0, 1500.0, 900.0, sin, 3.0, 0.0 } << 8400.0 << 16.8;
    // With no monthly amount at all there is nothing to divide by; the result is 0 and the row is
    // still written without the error flag.
    QTest::newRow("no months at all")
        << QVariantList { 6000.0, 1500.0, 900.0, 0.0, 0.0, 0.0 } << 8400.0 << 0.0;
    // 1000 over 3 months does not divide evenly. Taken as 333.33 a month it gives 3.00003, which
    // has to read as 3.
    QTest::newRow("to two decimals") << QVariantList { 1000.0, 0.0, 0.0, 3.0, 0.0, 0.0 } << 1000.0 << 3.0;
    QTest::newRow("amounts to cents")
        << QVariantList { 1000.004, 2000.016, 0.0, 1.0, 1.0, 0.0 } << 3000.02 << 1.0;
}

void TestVariablesPlan::monthsCovered()
{
    QFETCH(QVariantList, plan);
    QFETCH(double, total);
    QFETCH(double, meses);
    // Same order as the `plan` column of the data: the months at position i + 3 belong to the
    // amount at position i.
    static const char *const columnas[] = { "tesoreria_inicial_mmpp",
                                            "tesoreria_inicial_ciclo_explotacion",
                                            "tesoreria_inicial_pago_prestamo",
                                            "mmp",
                                            "gastos_generales",
                                            "deudas_financieras" };
    Informes inf(m_carpetas.root());
    QVERIFY(inf.ok());
    auto datos = modeloCargado(inf, [&](PlanPrueba &p) {
        for (int i = 0; i < 6; ++i)
            p.fijar(QString::fromLatin1(columnas[i]), plan.at(i));
    });
    QVERIFY2(datos, qPrintable(m_porque));
    QVERIFY(vorenta(inf, *datos, 2));
    QCOMPARE(m_mundo->mensajes().count(), 0);
    const ReportVariableRow t = inf.fila(2, QStringLiteral("@total_circulante@"));
    QVERIFY2(rellenada(t), qPrintable(describir(t)));
    QCOMPARE(t.valor, Currency(total));
    // rellenada also demands the error flag off, so the row without months must not be marked as a
    // failed division.
    const ReportVariableRow m = inf.fila(2, QStringLiteral("@meses_inversion_activo_circulante@"));
    QVERIFY2(rellenada(m), qPrintable(describir(m)));
    QCOMPARE(m.valor, Currency(meses));
}

// ---------------------------------------------------------------------------
// Break-even of year 1

void TestVariablesPlan::breakEven_data()
{
    QTest::addColumn<QVariant>("margen");
    QTest::addColumn<QList<double>>("costes"); // staff, other operating, depreciation, interest
    // In the order written: break-even a month and a year, the four costs a
    // month, fixed costs a month and a year, variable costs a month and a
    // year, the margin a month and a year.
    QTest::addColumn<QList<double>>("esperado");

    // Worked through: the yearly costs over 12 are 3000, 2000, 1000 and 200, together 6200 a month
    // and 74400 a year. At a margin of 25 % the break-even is 6200 / 0.25 = 24800 a month, 297600
    // a year. Variable costs are the rest, 24800 - 6200 = 18600, and the margin at that point
    // equals the fixed costs.
    QTest::newRow("margin 25") << QVariant(25.0) << QList<double> { -36000.0, -24000.0, -12000.0, 2400.0 }
                               << QList<double> { 24800, 297600, 3000,  2000,   1000, 200,
                                                  6200,  74400,  18600, 223200, 6200, 74400 };
    // The same amounts with opposite signs give the same result: the calculation works with their
    // absolute values.
    QTest::newRow("signs dropped") << QVariant(25.0) << QList<double> { 36000.0, 24000.0, 12000.0, -2400.0 }
                                   << QList<double> { 24800, 297600, 3000,  2000,   1000, 200,
                                                      6200,  74400,  18600, 223200, 6200, 74400 };
    // Here the fixed costs are 3600 a month, the break-even 3600 / 0.4 = 9000 and the variable
    // costs 5400.
    QTest::newRow("margin 40") << QVariant(40.0) << QList<double> { -24000.0, -12000.0, -6000.0, 1200.0 }
                               << QList<double> { 9000, 108000, 2000, 1000,  500,  100,
                                                  3600, 43200,  5400, 64800, 3600, 43200 };
    // With no margin there is no break-even to reach. It, the variable costs and the margin are 0,
    // while the fixed costs are still written, and without the error flag.
    QTest::newRow("margin 0") << QVariant(0.0) << QList<double> { -36000.0, -24000.0, -12000.0, 2400.0 }
                              << QList<double> { 0, 0, 3000, 2000, 1000, 200, 6200, 74400, 0, 0, 0, 0 };
}

void TestVariablesPlan::breakEven()
{
    QFETCH(QVariant, margen);
    QFETCH(QList<double>, costes);
    QFETCH(QList<double>, esperado);
    Informes inf(m_carpetas.root());
    QVERIFY(inf.ok());
    auto datos
        = modeloCargado(inf, [&](PlanPrueba &p) { p.fijar(QStringLiteral("margen_contribucion"), margen); });
    QVERIFY2(datos, qPrintable(m_porque));

    // The loaded account of year 1 is changed in place; vorenta reads the statements from this
    // object, so nothing has to be stored again.
    businessplan::C_PYG &primero = *datos->pygs->Item(1);
    businessplan::c_Operaciones_continuadas &o = primero.Operaciones_continuadas;
    // Each group is emptied before one amount is set, because the calculation may take the group's
    // total and the plan's other amounts would add to it.
    o.Gastos_de_Personal = {};
    o.Gastos_de_Personal.Sueldos_salarios_y_asimilados = costes.at(0);
    o.Otros_gastos_explotacion = {};
    o.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales = costes.at(1);
    o.Amortizacion_del_inmobilizado = costes.at(2);
    primero.Gastos_financieros = {};
    primero.Gastos_financieros.Por_deudas_con_Terceros = costes.at(3);
    // Year 2 differs, so that a break-even of another year shows.
    datos->pygs->Item(2)->Operaciones_continuadas.Amortizacion_del_inmobilizado = -99000.0;
    // Table 1 has no profit and loss rows of its own, yet it is the one that carries the
    // break-even, taken from the account of year 1.
    QVERIFY(vorenta(inf, *datos, 1));
    QCOMPARE(m_mundo->mensajes().count(), 0);

    // In the order of the `esperado` column; the two are matched by position.
    static const char *const nombres[]
        = { "@puntomuerto_mensual@", "@puntomuerto_anual@", "@PYG6_mensual@",          "@PYG7_mensual@",
            "@PYG8_mensual@",        "@PYG15b_mensual@",    "@costesfijos_mensuales@", "@costesfijos@",
            "@cv_pm_mensual@",       "@cv_pm_anual@",       "@margen_pm_mensual@",     "@margen_pm_anual@" };
    for (int i = 0; i < 12; ++i) {
        const ReportVariableRow f = inf.fila(1, QString::fromLatin1(nombres[i]));
        QVERIFY2(rellenada(f), qPrintable(describir(f)));
        QVERIFY2(f.valor == Currency(esperado.at(i)),
                 qPrintable(describir(f) + QStringLiteral(" expected %1").arg(esperado.at(i))));
    }
    // Each fixed cost's year is 12 of its months: the year of the account.
    static const char *const anuales[] = { "@PYG6_anual@", "@PYG7_anual@", "@PYG8_anual@", "@PYG15b_anual@" };
    // The monthly costs are at positions 2 to 5 of `esperado`. For staff in the first row 12 *
    // 3000 = 36000, which is also the absolute value of the -36000 put into the account.
    for (int i = 0; i < 4; ++i) {
        const ReportVariableRow f = inf.fila(1, QString::fromLatin1(anuales[i]));
        QVERIFY2(rellenada(f), qPrintable(describir(f)));
        QVERIFY2(f.valor == Currency(12.0 * esperado.at(2 + i)),
                 qPrintable(describir(f) + QStringLiteral(" expected %1").arg(12.0 * esperado.at(2 + i))));
        QVERIFY2(f.valor == Currency(std::abs(costes.at(i))), qPrintable(describir(f)));
    }
}

// ---------------------------------------------------------------------------
// Insolvency

void TestVariablesPlan::insolvencyLists_data()
{
    // In the first row 50 is under the threshold of 100 and puts year 1 in the second list, while
    // -20 and -5 put years 2 and 5 in the first. A year goes into one list at most. The 0 of year
    // 4 is in neither: it is not negative, and it is not counted as short.
    QTest::addColumn<QList<double>>("caja"); // years 1 to 5
    QTest::addColumn<QString>("negativa");
    QTest::addColumn<QString>("insuficiente");

    // Current liabilities 1000 and a threshold of 10 %: 100.
    QTest::newRow("negative twice, short once")
        << QList<double> { 50, -20, 150, 0, -5 } << QStringLiteral("Año 2, Año 5") << QStringLiteral("Año 1");
    // The limit itself is enough: 100 is not short, 20 is. The negative years are left out of the
    // second list although they are below the threshold too.
    QTest::newRow("cash equal to the threshold") << QList<double> { 100, -50, 20, -10, 300 }
                                                 << QStringLiteral("Año 2, Año 4") << QStringLiteral("Año 3");
    // Covers the edges that must stay out of both lists, 0 and 100 among them. With no years to
    // name the texts are empty, and the rows are still written.
    QTest::newRow("neither") << QList<double> { 100, 0, 1000, 100.01, 5000 } << QString() << QString();
    // 99.99 is one cent under the threshold and still counts as short.
    QTest::newRow("short every year") << QList<double> { 1, 2, 3, 4, 99.99 } << QString()
                                      << QStringLiteral("Año 1, Año 2, Año 3, Año 4, Año 5");
}

void TestVariablesPlan::insolvencyLists()
{
    QFETCH(QList<double>, caja);
    QFETCH(QString, negativa);
    QFETCH(QString, insuficiente);
    Informes inf(m_carpetas.root());
    QVERIFY(inf.ok());
    auto datos = modeloCargado(
        inf, [](PlanPrueba &p) { p.fijar(QStringLiteral("porcentaje_umbral_insolvencia"), 10.0); });
    QVERIFY2(datos, qPrintable(m_porque));
    // Sheet 1 is the opening one and sheet k is the end of year k - 1, so year 1 of the lists,
    // caja.at(0), is sheet 2.
    for (int k = 1; k <= 6; ++k) {
        businessplan::C_Balance_Situacion &b = *datos->Balances->Item(k);
        // The opening sheet is no year of the lists: its cash is negative and
        // its threshold (that of table 1) five times the others.
        b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria = k == 1 ? -7.0 : caja.at(k - 2);
        // Emptied first so that the bank debt set next is the whole of the current liabilities and
        // the threshold comes out round.
        b.Patrimonio_neto_y_Pasivo.Pasivo_corriente = {};
        b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto.Deudas_con_entidades_de_credito
            = k == 1 ? 5000.0 : 1000.0;
    }
    // The lists cover all five years and must read the same in both tables. The threshold is that
    // of the table's own sheet: 10 % of 5000 is 500 in table 1, 10 % of 1000 is 100 in table 3.
    for (int año : { 1, 3 }) {
        QVERIFY(vorenta(inf, *datos, año));
        const ReportVariableRow n = inf.fila(año, QStringLiteral("@años_tesoreria_negativa@"));
        const ReportVariableRow i = inf.fila(año, QStringLiteral("@años_insolvencia@"));
        QVERIFY2(rellenada(n) && rellenada(i), qPrintable(describir(n) + u' ' + describir(i)));
        QCOMPARE(n.valortexto, negativa);
        QCOMPARE(i.valortexto, insuficiente);
        QCOMPARE(inf.fila(año, QStringLiteral("@umbral_insolvencia@")).valor,
                 Currency(año == 1 ? 500.0 : 100.0));
        QCOMPARE(inf.fila(año, QStringLiteral("@%umbral_insolvencia/pc@")).valor, Currency(10.0));
    }
    // The object keeps the lists as well. It has been through the calculation twice by now, so
    // equality also shows that the second pass did not append to the first.
    QCOMPARE(datos->ListaTesoreriaNegativa, negativa);
    QCOMPARE(datos->ListaTesoreriaInsuficiente, insuficiente);
    QCOMPARE(m_mundo->mensajes().count(), 0);
}

void TestVariablesPlan::nullThresholdIsTenPercent()
{
    Informes inf(m_carpetas.root());
    QVERIFY(inf.ok());
    auto datos = modeloCargado(inf, [](PlanPrueba &p) {
        p.fijar(QStringLiteral("porcentaje_umbral_insolvencia"), plantest::nulo());
    });
    QVERIFY2(datos, qPrintable(m_porque));
    // The current liabilities are reduced to a single debt of 2500, of a kind other than bank
    // debt, so this group has to count too: 10 % of 2500 is 250.
    datos->Balances->Item(2)->Patrimonio_neto_y_Pasivo.Pasivo_corriente = {};
    datos->Balances->Item(2)
        ->Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto.Otros_Pasivos_financieros
        = 2500.0;
    QVERIFY(vorenta(inf, *datos, 2));
    QCOMPARE(m_mundo->mensajes().count(), 0);
    const ReportVariableRow u = inf.fila(2, QStringLiteral("@%umbral_insolvencia/pc@"));
    QVERIFY2(rellenada(u), qPrintable(describir(u)));
    // The 10 is also written as the percentage, so a report shows the value used and not an empty
    // one.
    QCOMPARE(u.valor, Currency(10.0));
    QCOMPARE(inf.fila(2, QStringLiteral("@umbral_insolvencia@")).valor, Currency(250.0));
}

// ---------------------------------------------------------------------------
// Autonomy and debt at the start

void TestVariablesPlan::openingDebtShares_data()
{
    QTest::addColumn<QList<double>>("apertura"); // capital, bank short and long, other short and long
    QTest::addColumn<double>("otros");
    QTest::addColumn<double>("bancos");
    QTest::addColumn<bool>("err");

    // 50000 + 10000 + 20000 + 5000 + 15000 is 100000. Other debts are 5000 + 15000, so 20 %, and
    // bank debts 10000 + 20000, so 30 %: short and long term are added.
    QTest::newRow("total 100000") << QList<double> { 50000, 10000, 20000, 5000, 15000 } << 20.0 << 30.0
                                  << false;
    // A share of nothing cannot be calculated: the row is written with 0 and the error flag on.
    QTest::newRow("total 0") << QList<double> { 0, 0, 0, 0, 0 } << 0.0 << 0.0 << true;
    // A negative capital of 40000 cancels debts of 40000. The debts are there, but it is the total
    // that decides, so the result is the same as for an empty sheet.
    QTest::newRow("total 0 with debts")
        << QList<double> { -40000, 10000, 20000, 5000, 5000 } << 0.0 << 0.0 << true;
}

void TestVariablesPlan::openingDebtShares()
{
    QFETCH(QList<double>, apertura);
    QFETCH(double, otros);
    QFETCH(double, bancos);
    QFETCH(bool, err);
    Informes inf(m_carpetas.root());
    QVERIFY(inf.ok());
    // Loads the fixture's own plan again, into a new object; the sheet changed below is this
    // object's, not that of the fixture run.
    auto datos = cargado(inf, planConDeudas().idano);
    QVERIFY(datos);
    businessplan::c_Patrimonio_neto_y_Pasivo &p = datos->Balances->Item(1)->Patrimonio_neto_y_Pasivo;
    // The whole side is emptied so that its total is the sum of the five amounts and nothing else.
    p = {};
    p.Patrimonio_neto.Fondos_Propios.Capital = apertura.at(0);
    p.Pasivo_corriente.Deudas_a_corto.Deudas_con_entidades_de_credito = apertura.at(1);
    p.Pasivo_no_corriente.Deudas_a_largo.Deudas_con_entidades_de_credito = apertura.at(2);
    p.Pasivo_corriente.Deudas_a_corto.Otros_Pasivos_financieros = apertura.at(3);
    p.Pasivo_no_corriente.Deudas_a_largo.Otros_Pasivos_financieros = apertura.at(4);
    // The year-1 sheet keeps its own figures: the shares are of the opening one.
    QVERIFY(vorenta(inf, *datos, 2));
    const ReportVariableRow o = inf.fila(2, QStringLiteral("@%prov_inmo_iniciales@"));
    const ReportVariableRow b = inf.fila(2, QStringLiteral("@%pretamos_iniciales@"));
    for (const ReportVariableRow &f : { o, b }) {
        // rellenada would refuse the rows with the error flag on, so the two properties are
        // checked one by one.
        QVERIFY2(f.rellena, qPrintable(describir(f)));
        QCOMPARE(f.err, QVariant(err));
    }
    QCOMPARE(o.valor, Currency(otros));
    QCOMPARE(b.valor, Currency(bancos));
    // The rest of the table is still written.
    QVERIFY(rellenada(inf.fila(2, QStringLiteral("@años_insolvencia@"))));
    // Without opening capital the average return warns; the table goes on.
    for (const QString &t : m_mundo->mensajes().texts())
        QVERIFY2(!t.startsWith(QStringLiteral("Error en")), qPrintable(t));
}

void TestVariablesPlan::financialReturnOfTheYear_data()
{
    QTest::addColumn<double>("resultado"); // of year 2
    QTest::addColumn<double>("antes"); // equity at the end of year 1
    QTest::addColumn<double>("despues"); // and of year 2
    QTest::addColumn<double>("rf");
    QTest::addColumn<bool>("err");

    // The average equity is (9000 + 11000) / 2 = 10000, and 1000 over it is 10 %. Using just one
    // of the two sheets would give about 11.1 or 9.1.
    QTest::newRow("10 %") << 1000.0 << 9000.0 << 11000.0 << 10.0 << false;
    // A loss keeps its sign: -500 over an average of 10000 is -5 %.
    QTest::newRow("a loss") << -500.0 << 12000.0 << 8000.0 << -5.0 << false;
    // -5000 and 5000 average 0, so there is nothing to divide by: 0 is written with the error flag
    // on.
    QTest::newRow("average equity 0") << 1000.0 << -5000.0 << 5000.0 << 0.0 << true;
}

// "@%rf@" of table 3: year 2's result over the average equity of the
// sheets of years 1 and 2.
void TestVariablesPlan::financialReturnOfTheYear()
{
    QFETCH(double, resultado);
    QFETCH(double, antes);
    QFETCH(double, despues);
    QFETCH(double, rf);
    QFETCH(bool, err);
    Informes inf(m_carpetas.root());
    QVERIFY(inf.ok());
    auto datos = cargado(inf, planConDeudas().idano);
    QVERIFY2(datos, qPrintable(m_porque));
    // Table 3 belongs to year 2, whose account is item 2; the sheets before and after that year
    // are items 2 and 3.
    businessplan::C_PYG &año2 = *datos->pygs->Item(2);
    // With operations, financial expenses and tax emptied, the sales set below are the whole
    // result of the year.
    año2.Operaciones_continuadas = {};
    año2.Gastos_financieros = {};
    año2.Impuestos_sobre_beneficios = 0.0;
    año2.Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = resultado;
    // Checks the preparation itself: if some other amount still counted in the result, the
    // expected return would be wrong for a reason unrelated to the variable.
    QCOMPARE(año2.resultado_del_ejercicio(), resultado);
    const double patrimonios[] = { antes, despues };
    for (int k : { 2, 3 }) {
        businessplan::c_Patrimonio_neto &p
            = datos->Balances->Item(k)->Patrimonio_neto_y_Pasivo.Patrimonio_neto;
        // Equity is emptied so that the capital is all of it; k - 2 turns sheets 2 and 3 into
        // positions 0 and 1.
        p = {};
        p.Fondos_Propios.Capital = patrimonios[k - 2];
    }
    QVERIFY(vorenta(inf, *datos, 3));
    const ReportVariableRow f = inf.fila(3, QStringLiteral("@%rf@"));
    QVERIFY2(f.rellena, qPrintable(describir(f)));
    QCOMPARE(f.err, QVariant(err));
    QCOMPARE(f.valor, Currency(rf));
}

// ---------------------------------------------------------------------------
// Loans

void TestVariablesPlan::bankLoanWithoutTheSupplierRow()
{
    Informes inf(m_carpetas.root());
    QVERIFY(inf.ok());
    // The loan is taken out before the model is stored, so the plan is loaded without it from the
    // start.
    auto datos = modeloCargado(inf, [](PlanPrueba &p) { p.quitarPrestamo(kProveedores); });
    QVERIFY2(datos, qPrintable(m_porque));
    QVERIFY(vorenta(inf, *datos, 1));
    QCOMPARE(m_mundo->mensajes().count(), 0);
    // Without the loan its four variables are not written at all: they stay as reset, flag on, and
    // are not filled with 0.
    for (const char *n : { "@PROV_0@", "@%i_prov@", "@años_prov@", "@cprov@" })
        QVERIFY2(sinRellenar(inf.fila(1, QString::fromUtf8(n))),
                 qPrintable(describir(inf.fila(1, QString::fromUtf8(n)))));
    // The fixture has no staff: none, written as 0.
    const ReportVariableRow trabajadores = inf.fila(1, QStringLiteral("@n_trabajadores@"));
    QVERIFY2(rellenada(trabajadores), qPrintable(describir(trabajadores)));
    QCOMPARE(trabajadores.valor, Currency(0.0));
    // The bank loan keeps its own figures; the supplier loan's absence must not shift or empty
    // them.
    QCOMPARE(inf.fila(1, QStringLiteral("@prestamos@")).valor, Currency(20000.0));
    QCOMPARE(inf.fila(1, QStringLiteral("@%i_pre@")).valor, Currency(6.0));
    QCOMPARE(inf.fila(1, QStringLiteral("@años_pres@")).valortexto, QStringLiteral("5"));
    // These names reach from the loans to the insolvency lists, to show that the calculation went
    // on to its end.
    for (const char *n : { "@prestamos@", "@cpres@", "@%gastos_pres@", "@gastos_pres@", "@dias_pagos@",
                           "@puntomuerto_anual@", "@%tasa_libre_riesgo@", "@años_insolvencia@" })
        QVERIFY2(rellenada(inf.fila(1, QString::fromUtf8(n))), n);
}

void TestVariablesPlan::bankLoanLessTheOpeningBankDebts()
{
    Informes inf(m_carpetas.root());
    QVERIFY(inf.ok());
    auto datos = cargado(inf, planConDeudas().idano);
    QVERIFY(datos);
    // The bank debts of the opening sheet are set to 3000 + 14000 = 17000, less than the loan of
    // 20000.
    businessplan::c_Patrimonio_neto_y_Pasivo &apertura = datos->Balances->Item(1)->Patrimonio_neto_y_Pasivo;
    apertura.Pasivo_corriente.Deudas_a_corto.Deudas_con_entidades_de_credito = 3000.0;
    apertura.Pasivo_no_corriente.Deudas_a_largo.Deudas_con_entidades_de_credito = 14000.0;
    // Other years' bank debts do not count.
    datos->Balances->Item(2)
        ->Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto.Deudas_con_entidades_de_credito
        = 50000.0;
    QVERIFY(vorenta(inf, *datos, 1));
    QCOMPARE(inf.fila(1, QStringLiteral("@prestamos@")).valor, Currency(20000.0));
    // The part of the loan found in the opening sheet, short and long term together.
    QCOMPARE(inf.fila(1, QStringLiteral("@prestamos_balance@")).valor, Currency(17000.0));
    const ReportVariableRow g = inf.fila(1, QStringLiteral("@gastos_pres@"));
    QVERIFY2(rellenada(g), qPrintable(describir(g)));
    // What the sheet does not show of the loan: 20000 - 17000 = 3000. If the 50000 of the second
    // sheet counted, this would not come out.
    QCOMPARE(g.valor, Currency(3000.0));
    QCOMPARE(m_mundo->mensajes().count(), 0);
}

VENNICK_TEST_MAIN(TestVariablesPlan)
#include "tst_variablesplan.moc"
