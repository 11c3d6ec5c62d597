// The data side of the statements entry on each engine: loading the entered
// years, the markers and the stress-test settings; saving them in one
// transaction; the projected years; the commit of an edit and the accrual
// reset it brings; the stress-test and year-box rules.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/uniformsource.h"
#include "strategic/engine/runguard.h"
#include "strategic/ui/contenidogrid.h"
#include "strategic/ui/entradaestados.h"
#include "strategic/ui/filaplan.h"
#include "strategic/ui/tests/rejillaprueba.h"
#include "strategic/ui/tests/support/politicasfixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using strategic::EntradaEstados;
using strategic::textoImporte;
namespace columna = strategic::columna;
using estrategiatest::primerValor;
using rejillaprueba::Linea;
using rejillaprueba::linea;

// The column "valor" of commitSavesOnlyAChangedAmount_data() holds an optional amount, and Qt Test
// stores it in a QVariant, which needs this declaration. It stands at global scope because it
// specializes a Qt template.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The currency text that textoImporte() puts behind an amount, as in "7,00 €". leerImporte() is
// given the same text to read a cell back.
const QString Euro = QStringLiteral("€");

// The rows of the test layout.
enum Fila {
    // Starts at 1 because row 0 of the grid is its header. The other values count on from here and
    // must follow the order of the list in lineas(), since the tests address cells by position and
    // not by the line's id or code. A line added in the middle has to be added in both places.
    Cabecera = 1,
    Total, // nta = naai + NABI
    Intangible, // naai
    Existencias, // NABI
    Subvenciones, // NPA3, accrual marker
    AcreedoresNC, // npbvi, accrual marker
    DeudaEspecial, // npbvii, accrual marker
    Periodificaciones, // "NPBV": no accrual policy
    Cifra, // PYG1, projection marker
    Resultado, // "@PYG20": projected years only
    Imputacion, // pyg9, not typed
    Clave, // "idano": no amount column
};

// Builds the layout, one line for each kind of row the entry treats differently. The codes mix
// upper and lower case, so the tests also check that a code finds its column and its policy
// whatever its case.
QList<Linea> lineas()
{
    Linea cabecera = linea(10, QStringLiteral("ACTIVO"), QVariant(), 0);
    cabecera.nivel = 0;
    // The formula names line ids, not codes or grid rows: "30+40" adds the lines with the ids 30
    // and 40, that is naai and NABI. The 0 before it makes the line one that cannot be typed.
    Linea total = linea(20, QStringLiteral("Total"), QStringLiteral("nta"), 0, QStringLiteral("30+40"));
    total.nivel = 1;
    // Sets the flag, stored as -1 for true, that asks for a marker on the line. It alone does not
    // bring one: the line "NPBV" has the flag and still ends without a marker.
    const auto marcada = [](int id, const QString &nombre, const QString &campo) {
        Linea l = linea(id, nombre, campo);
        l.dps = -1;
        return l;
    };
    Linea cifra = marcada(90, QStringLiteral("Cifra de negocios"), QStringLiteral("PYG1"));
    cifra.tipodps = 2;
    return { cabecera,
             total,
             linea(30, QStringLiteral("Inmovilizado intangible"), QStringLiteral("naai")),
             linea(40, QStringLiteral("Existencias"), QStringLiteral("NABI")),
             marcada(50, QStringLiteral("Subvenciones"), QStringLiteral("NPA3")),
             marcada(60, QStringLiteral("Acreedores comerciales no corrientes"), QStringLiteral("npbvi")),
             marcada(70, QStringLiteral("Deuda especial"), QStringLiteral("npbvii")),
             marcada(80, QStringLiteral("Periodificaciones a largo plazo"), QStringLiteral("NPBV")),
             cifra,
             linea(100, QStringLiteral("Resultado"), QStringLiteral("@PYG20")),
             linea(110, QStringLiteral("Imputación"), QStringLiteral("pyg9"), 0),
             linea(120, QStringLiteral("Clave"), QStringLiteral("idano")) };
}

// A company model (the engine tests' world) with its anomodelo row, the
// test layout in the local report database and an entry on it.
class Entrada
{
public:
    // Returns false with the reason in why. sinServidor separates a missing server, which may skip
    // the test, from a real failure. The model is prepared first, because the rows inserted
    // afterwards carry its keys, and the entry is made last, because it reads the layout at once.
    bool preparar(QString *why, bool *sinServidor)
    {
        if (!mundo.prepararConModelo(modelo, why, sinServidor))
            return false;
        const QSqlDatabase db = mundo.dbEmpresa();
        // The steps are joined by ||, so the first failure ends the chain and why keeps that
        // step's text. The start date 2000-01-01 differs from the model's own, which lets the save
        // tests see whether the date was written.
        if (!datatest::crearTablaEsquema(db, mundo.motor(), QStringLiteral("anomodelo"), why)
            || !politicastest::conEmpresa(mundo, modelo, QStringLiteral("Conservas del Norte"), why)
            || !estrategiatest::insertar(db, QStringLiteral("anomodelo"),
                                         { { QStringLiteral("idano"), modelo.idano },
                                           { QStringLiteral("idempresa"), modelo.idempresa },
                                           { QStringLiteral("fechainicio"), QDate(2000, 1, 1) } },
                                         why)
            || !rejillaprueba::crearTablas(mundo.dbInformes(), why)
            || !rejillaprueba::insertar(mundo.dbInformes(), rejillaprueba::Definicion(), lineas(), why))
            return false;
        e = std::make_unique<EntradaEstados>(EntradaEstados::Entradas {
            mundo.empresa(), mundo.informes(), mundo.mensajes(), common::fixedSeedSource(),
            common::ProgramContext::current().programa() });
        // These fields are public and have to be set before the first load, which finds the model
        // by them. The period covers five years from its start; yearBoxReloadsOnlyANewYear()
        // expects the same distance after the year has changed.
        e->IdanoModelo = modelo.idano;
        e->idempresa = modelo.idempresa;
        e->desde = modelo.fechaInicio();
        e->hasta = e->desde.addYears(5);
        // The entry reports its failures as messages, so their texts are handed on as the reason
        // for the macro to show.
        if (!e->cargarRejilla()) {
            *why = mundo.mensajes().texts().join(u'\n');
            return false;
        }
        return true;
    }

    strategic::ContenidoGrid &grid() { return e->grid(); }
    common::MessageRecorder &mensajes() { return mundo.mensajes(); }
    QSqlDatabase db() const { return mundo.dbEmpresa(); }

    // A column of the model's entered row of a year.
    QVariant importe(const QString &columna, int ano) const
    {
        // Reads the database and not the grid, so a test can tell what was stored from what is
        // shown.
        const data::SqlDialect &d = data::SqlDialect::forDatabase(db());
        return primerValor(db(),
                           QStringLiteral("SELECT %1 FROM contablebpgc WHERE idano = ? AND ano = ?")
                               .arg(d.quoteIdentifier(columna)),
                           { modelo.idano, ano });
    }
    // Changes the stored amount without telling the entry: the grid keeps the old amount until it
    // is loaded again. Tests use this to find out whether a load or a save has really taken place.
    bool ponerImporte(const QString &columna, int ano, double valor) const
    {
        const data::SqlDialect &d = data::SqlDialect::forDatabase(db());
        return estrategiatest::ejecutar(
            db(),
            QStringLiteral("UPDATE contablebpgc SET %1 = ? WHERE idano = ? AND ano = ?")
                .arg(d.quoteIdentifier(columna)),
            { valor, modelo.idano, ano });
    }
    QVariant politica(const QString &columna) const
    {
        // Quoting is required here: the policy columns begin with a digit, as in 1npbvi, and would
        // not be read as a name without quotes.
        const data::SqlDialect &d = data::SqlDialect::forDatabase(db());
        return primerValor(db(),
                           QStringLiteral("SELECT %1 FROM karn_politicas_estrategicas WHERE idano = ?")
                               .arg(d.quoteIdentifier(columna)),
                           { modelo.idano });
    }
    // The list puts an "@" before and after a code, and two neighbours share one:
    // "@npbvi@npbvii@". A list without codes is a single "@". To reach the markers it has to be
    // set before Confirmar_Click().
    bool ponerModificado(const QString &lista) const
    {
        return estrategiatest::ejecutar(
            db(), QStringLiteral("UPDATE karn_politicas_estrategicas SET modificado = ? WHERE idano = ?"),
            { lista, modelo.idano });
    }
    int anoNmenos1() const { return modelo.anoNmenos1; }
    // The amount the fixture gave a column, used as the expected value. Position 1 is year N-1 and
    // position 2 is year N.
    double lineaAno(const QString &columna, int posicion) const
    {
        return estrategiatest::valorDe(estrategiatest::lineasAno(posicion), columna).toDouble();
    }

    // Members are destroyed in reverse order, so e goes before mundo, whose databases and message
    // recorder it was given. The order of the declarations therefore matters.
    estrategiatest::Mundo mundo;
    estrategiatest::Modelo modelo;
    std::unique_ptr<EntradaEstados> e;
};

// Prepares entry x (an Entrada whose modelo may be set first); skips the
// test when the engine's server is missing, except under CI.
#define PREPARAR_ENTRADA(x)                                                                                  \
    do {                                                                                                     \
        QString porque_;                                                                                     \
        bool sinServidor_ = false;                                                                           \
        if (!(x).preparar(&porque_, &sinServidor_)) {                                                        \
            if (sinServidor_ && !testsupport::runningInCi())                                                 \
                QSKIP(qPrintable(porque_));                                                                  \
            QFAIL(qPrintable(porque_));                                                                      \
        }                                                                                                    \
    } while (false)

// Declares the variable in the test itself, which is why it is not wrapped in a block. QSKIP and
// QFAIL return from the function they stand in, so both macros belong directly in a test function
// and not in a helper. Tests that change modelo first declare the Entrada themselves and use
// PREPARAR_ENTRADA.
#define ENTRADA(x)                                                                                           \
    Entrada x;                                                                                               \
    PREPARAR_ENTRADA(x)

} // namespace

// Each test makes its own Entrada, and Qt Test calls the function anew for each data row, so a
// test may drop tables or change rows without clearing up its objects. The order of the slots
// carries no meaning.
class TestEntradaEstados : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadShowsTheEnteredYearsAndMarkers_data();
    void loadShowsTheEnteredYearsAndMarkers();
    void loadAddsTheMissingYears();
    void modelWithoutPlanRowGetsOne();
    void saveWritesTheGrid();
    void failedSaveWritesNothing();
    void projectionsFillTheProjectedYears();
    void commitSavesOnlyAChangedAmount_data();
    void commitSavesOnlyAChangedAmount();
    void updateAfterReloadKeepsTheLoadedAmount();
    void editStartsOnlyOnEnteredCellsOfEditableRows_data();
    void editStartsOnlyOnEnteredCellsOfEditableRows();
    void resetReplacesExactlyTheLinesToken();
    void stressSettingsFollowTheirRules_data();
    void stressSettingsFollowTheirRules();
    void yearBoxReloadsOnlyANewYear();
    void failuresShowTheirMessages_data();
    void failuresShowTheirMessages();
};

// A line with an accrual policy has marker 5 when its code is in the list and 4 when it is not.
// The third row is the delicate one: the text "@npbvii@" contains "npbvi", so a plain search for
// the code would wrongly give that line a 5 too.
void TestEntradaEstados::loadShowsTheEnteredYearsAndMarkers_data()
{
    QTest::addColumn<QString>("modificado");
    QTest::addColumn<int>("marcaSubvenciones");
    QTest::addColumn<int>("marcaAcreedores");
    QTest::addColumn<int>("marcaDeuda");
    QTest::newRow("nothing changed") << QStringLiteral("@") << 4 << 4 << 4;
    QTest::newRow("NPA3 listed") << QStringLiteral("@NPA3@") << 5 << 4 << 4;
    QTest::newRow("a longer code does not list npbvi") << QStringLiteral("@npbvii@") << 4 << 4 << 5;
    QTest::newRow("codes without regard to case") << QStringLiteral("@NPBVI@") << 4 << 5 << 4;
}

// Confirmar_Click titles the years, loads the coded lines of N-1 and N (not
// "@" lines, not a key column), sums the formula rows, covers the projected
// columns and sets every marker and the stress-test settings.
void TestEntradaEstados::loadShowsTheEnteredYearsAndMarkers()
{
    QFETCH(QString, modificado);
    ENTRADA(x);
    QVERIFY(x.ponerModificado(modificado));
    // Gives PYG1's projection definition the state 3. The marker of that line must then be 3 as
    // well, and the name of its picture ends in the same number.
    QVERIFY(estrategiatest::ejecutar(
        x.db(),
        QStringLiteral(
            "UPDATE karn_definicion_proyecciones SET modificado = 3 WHERE idano = ? AND campo = ?"),
        { x.modelo.idano, QStringLiteral("PYG1") }));
    x.e->Confirmar_Click();
    QCOMPARE(x.mensajes().texts(), QStringList());
    strategic::ContenidoGrid &g = x.grid();
    const int y = x.anoNmenos1();
    // The year columns follow one another from AnoN_1 to AnoN3, so the offset k serves for the
    // column and the year alike: k = 4 is AnoN3 and the year y + 4.
    for (int k = 0; k < 5; ++k)
        QCOMPARE(g.cabecera().titulos.at(columna::AnoN_1 + k), QStringLiteral("Año %1").arg(y + k));
    QCOMPARE(g.text(Intangible, columna::AnoN_1), textoImporte(x.lineaAno(QStringLiteral("naai"), 1), Euro));
    QCOMPARE(g.text(Existencias, columna::AnoN), textoImporte(x.lineaAno(QStringLiteral("nabi"), 2), Euro));
    // The formula row has no amount of its own here: the expected text is the sum of the two lines
    // for year N, formatted once after adding.
    QCOMPARE(
        g.text(Total, columna::AnoN),
        textoImporte(x.lineaAno(QStringLiteral("naai"), 2) + x.lineaAno(QStringLiteral("nabi"), 2), Euro));
    // No projection has been read yet, so even the sum stays empty in year N+1 instead of showing
    // 0.
    QCOMPARE(g.text(Total, columna::AnoN1), QString());
    QCOMPARE(g.text(Resultado, columna::AnoN_1), QString());
    // idano is a real column of the table, but a key. Its line must stay empty rather than show
    // the model's number as an amount.
    QCOMPARE(g.text(Clave, columna::AnoN_1), QString());
    QVERIFY(x.e->proyeccionesOcultas());
    QVERIFY(!x.e->verEscenariosHabilitado());

    QCOMPARE(g.marca(Cifra), 3);
    QCOMPARE(g.aspecto(Cifra).imagenMarca, QStringLiteral("\\datoslocales\\mask\\mod\\dps_3.xel"));
    // QTEST compares with the named column of the current data row, so these expected values need
    // no QFETCH.
    QTEST(g.marca(Subvenciones), "marcaSubvenciones");
    QTEST(g.marca(AcreedoresNC), "marcaAcreedores");
    QTEST(g.marca(DeudaEspecial), "marcaDeuda");
    QCOMPARE(g.aspecto(DeudaEspecial).imagenMarca,
             strategic::ContenidoGrid::imagenDeMarca(g.marca(DeudaEspecial)));
    // "NPBV" has no accrual policy: no marker, and its amounts go at every load.
    QCOMPARE(g.marca(Periodificaciones), -1);
    QCOMPARE(g.aspecto(Periodificaciones).imagenMarca, QString());
    // The three policy amounts are in columns that begin with 1, 2 and 3, here 1npbv to 3npbv.
    for (int k = 1; k <= 3; ++k)
        QCOMPARE(x.politica(QStringLiteral("%1npbv").arg(k)).toDouble(), 0.0);
    // The neighbour npbvi begins with the same letters as npbv and must keep its amount, so the
    // clearing has to go by whole names.
    QCOMPARE(x.politica(QStringLiteral("1npbvi")).toDouble(),
             estrategiatest::importePolitica(QStringLiteral("npbvi"), 1));

    // Both values were stored with the model and reach the entry through the load; the test has
    // not set them.
    QVERIFY(x.e->testStress());
    QCOMPARE(x.e->experimentos(), x.modelo.experimentos);
}

// A model without stored years gets both rows, projection 0 written, and
// the grid shows 0 on every coded line.
void TestEntradaEstados::loadAddsTheMissingYears()
{
    // The flags have to be set before PREPARAR_ENTRADA, which writes the model's rows. ENTRADA
    // would declare and prepare in one go and leave no room for them.
    Entrada x;
    x.modelo.filaNmenos1 = false;
    x.modelo.filaN = false;
    PREPARAR_ENTRADA(x);
    x.e->Confirmar_Click();
    for (int k = 0; k < 2; ++k) {
        const QVariantMap fila = datatest::unaFila(
            x.db(),
            QStringLiteral(
                "SELECT idempresa, proyeccion, naai FROM contablebpgc WHERE idano = ? AND ano = ?"),
            { x.modelo.idano, x.anoNmenos1() + k });
        QCOMPARE(fila.value(QStringLiteral("idempresa")).toLongLong(), x.modelo.idempresa);
        // A Null would also read as 0 through toInt(), so the column is first checked to hold a
        // value at all.
        QVERIFY(!common::isNullValue(fila.value(QStringLiteral("proyeccion"))));
        QCOMPARE(fila.value(QStringLiteral("proyeccion")).toInt(), 0);
        QCOMPARE(x.grid().text(Intangible, columna::AnoN_1 + k), QStringLiteral("0,00 €"));
    }
    // Exactly two rows for the model: the load adds what is missing and does not add a year twice.
    QCOMPARE(primerValor(x.db(), QStringLiteral("SELECT COUNT(*) FROM contablebpgc WHERE idano = ?"),
                         { x.modelo.idano })
                 .toInt(),
             2);
}

// The policy window's routine gives a model without a plan row its row
// before the engine loads, so that saving keeps the stress-test settings.
void TestEntradaEstados::modelWithoutPlanRowGetsOne()
{
    Entrada x;
    x.modelo.filaPlan = false;
    PREPARAR_ENTRADA(x);
    x.e->Confirmar_Click();
    const int filas = primerValor(x.db(), QStringLiteral("SELECT COUNT(*) FROM mobe_datos WHERE idano = ?"),
                                  { x.modelo.idano })
                          .toInt();
    // One row and no message: the plan row is made quietly, without an error from the engine about
    // its absence.
    QCOMPARE(filas, 1);
    QCOMPARE(x.mensajes().texts(), QStringList());
    // The engine loaded the new row: its defaults reach the boxes.
    QVERIFY(x.e->testStress());
    QCOMPARE(x.e->experimentos(), 500);
    // The test is on, so 30 is kept as typed. Saving it needs the new row:
    // failedSaveWritesNothing() shows that a save without a plan row fails as a whole.
    x.e->setExperimentos(30);
    QVERIFY(x.e->GuardarDatos());
    QCOMPARE(x.mensajes().texts(), QStringList());
    QCOMPARE(primerValor(x.db(), QStringLiteral("SELECT experimentos FROM mobe_datos WHERE idano = ?"),
                         { x.modelo.idano })
                 .toInt(),
             30);
}

// "1.234,56 €" stores 1234.56; an empty cell keeps the stored amount; an
// "@" line and a line whose code is no amount column write nothing; the
// stress-test settings (1 experiment with the test off) and the start date
// go with them, and the workspace is told.
void TestEntradaEstados::saveWritesTheGrid()
{
    ENTRADA(x);
    x.e->Confirmar_Click();
    int avisos = 0;
    // The callback counts how often the workspace is told of a saved model: once for this save,
    // and in failedSaveWritesNothing() not at all.
    x.e->setModeloGuardado([&avisos] { ++avisos; });
    strategic::ContenidoGrid &g = x.grid();
    const int y = x.anoNmenos1();
    // Read before the save, because the amount has to be compared with itself afterwards: the
    // 99,00 € put into the "@" line must not replace it.
    const QVariant resultado = x.importe(QStringLiteral("pyg20"), y);
    // setText() fills the cell directly, without an edit and its commit, so nothing is saved at
    // this point and GuardarDatos() meets these texts first.
    g.setText(Intangible, columna::AnoN_1, QStringLiteral("1.234,56 €"));
    g.setText(Existencias, columna::AnoN_1, QString());
    g.setText(Existencias, columna::AnoN, QStringLiteral("-7,00 €"));
    g.setText(Resultado, columna::AnoN_1, QStringLiteral("99,00 €"));
    g.setText(Clave, columna::AnoN_1, QStringLiteral("5,00 €"));
    // Switching the test off leaves the number in the entry as it was, so the 1 found in the plan
    // row below is put there by the save and is not the number in the box.
    x.e->setTestStress(false);
    x.e->desde = QDate(y, 3, 15);
    QVERIFY(x.e->GuardarDatos());
    QCOMPARE(x.mensajes().texts(), QStringList());
    QCOMPARE(avisos, 1);
    QCOMPARE(x.importe(QStringLiteral("naai"), y).toDouble(), 1234.56);
    // The cell was emptied, yet the amount of the fixture is still there: empty means "leave it",
    // and a zero has to be written as an amount.
    QCOMPARE(x.importe(QStringLiteral("nabi"), y).toDouble(), x.lineaAno(QStringLiteral("nabi"), 1));
    QCOMPARE(x.importe(QStringLiteral("nabi"), y + 1).toDouble(), -7.0);
    QCOMPARE(x.importe(QStringLiteral("pyg20"), y), resultado);
    // The 5,00 € typed on the key line must not reach the column idano, or the row would move to
    // another model.
    QCOMPARE(x.importe(QStringLiteral("idano"), y).toLongLong(), x.modelo.idano);
    const QVariantMap plan = datatest::unaFila(
        x.db(), QStringLiteral("SELECT teststress, experimentos FROM mobe_datos WHERE idano = ?"),
        { x.modelo.idano });
    QCOMPARE(plan.value(QStringLiteral("teststress")).toInt(), 0);
    QCOMPARE(plan.value(QStringLiteral("experimentos")).toInt(), 1);
    QCOMPARE(primerValor(x.db(), QStringLiteral("SELECT fechainicio FROM anomodelo WHERE idano = ?"),
                         { x.modelo.idano })
                 .toDate(),
             QDate(y, 3, 15));
}

// A failing step leaves none of the writes and says so.
void TestEntradaEstados::failedSaveWritesNothing()
{
    ENTRADA(x);
    x.e->Confirmar_Click();
    int avisos = 0;
    x.e->setModeloGuardado([&avisos] { ++avisos; });
    // Without the plan row the stress-test settings have nowhere to go, and that has to count as a
    // failure, although in SQL an UPDATE that matches no row is no error.
    QVERIFY(estrategiatest::ejecutar(x.db(), QStringLiteral("DELETE FROM mobe_datos WHERE idano = ?"),
                                     { x.modelo.idano }));
    const int y = x.anoNmenos1();
    // An amount and the start date are both changed, so the checks below can see a partial save in
    // either table.
    x.grid().setText(Intangible, columna::AnoN_1, QStringLiteral("1,00 €"));
    x.e->desde = QDate(y, 6, 1);
    x.mensajes().clear();
    QVERIFY(!x.e->GuardarDatos());
    // The recorder was cleared just before the save, so the one message is the save's own.
    QCOMPARE(x.mensajes().count(), 1);
    QVERIFY2(x.mensajes().last().text.startsWith(QStringLiteral("No se han podido guardar los datos: ")),
             qPrintable(x.mensajes().last().text));
    QCOMPARE(x.mensajes().last().icon, common::MessageIcon::Critical);
    QCOMPARE(avisos, 0);
    // The database still has the amount of the fixture and not 1.00, and further down the start
    // date is still the one inserted by preparar().
    QCOMPARE(x.importe(QStringLiteral("naai"), y).toDouble(), x.lineaAno(QStringLiteral("naai"), 1));
    QCOMPARE(primerValor(x.db(), QStringLiteral("SELECT fechainicio FROM anomodelo WHERE idano = ?"),
                         { x.modelo.idano })
                 .toDate(),
             QDate(2000, 1, 1));
}

// The most probable case or one experiment fills N+1 to N+3; an "@" line
// reads the column after its "@"; a year without a row shows 0; the formula
// rows sum the projections and the projected columns are uncovered.
void TestEntradaEstados::projectionsFillTheProjectedYears()
{
    ENTRADA(x);
    x.e->Confirmar_Click();
    const QSqlDatabase informes = x.mundo.dbInformes();
    const int y = x.anoNmenos1();
    // Source of the primary keys: the lambda raises it before each use, so the rows get 9001, 9002
    // and so on.
    qint64 clave = 9000;
    // Inserts one projected year. The amounts are tied together so that each line can be
    // recognized: nabi is 1 in each row and pyg20 is twice naai. A row belongs either to the most
    // probable case, with experiment 0, or to a numbered experiment.
    const auto fila = [&](int experimento, bool masProbable, int ano, double valor) {
        return estrategiatest::insertar(informes, QStringLiteral("contablebpgc"),
                                        { { QStringLiteral("idcontablebpgc"), ++clave },
                                          { QStringLiteral("idempresa"), x.modelo.idempresa },
                                          { QStringLiteral("idano"), x.modelo.idano },
                                          { QStringLiteral("ano"), ano },
                                          { QStringLiteral("proyeccion"), -1 },
                                          { QStringLiteral("masprobable"), masProbable ? -1 : 0 },
                                          { QStringLiteral("idexperimento"), experimento },
                                          { QStringLiteral("naai"), valor },
                                          { QStringLiteral("nabi"), 1.0 },
                                          { QStringLiteral("pyg20"), valor * 2 } });
    };
    // Years N+1 to N+3 are y + 2 to y + 4. The most probable case gets 10, 11 and 12; experiment 3
    // gets 100 and 101 and no row for N+3.
    for (int k = 0; k < 3; ++k) {
        QVERIFY(fila(0, true, y + 2 + k, 10.0 + k));
        if (k < 2)
            QVERIFY(fila(3, false, y + 2 + k, 100.0 + k));
    }
    // Made after the first load, so it counts just the signals of the projections.
    QSignalSpy cubiertas(x.e.get(), &EntradaEstados::proyeccionesOcultasCambiado);
    x.e->CargarProyecciones(true, 0);
    strategic::ContenidoGrid &g = x.grid();
    // N+2 has naai 11. For N+3 the "@" line shows pyg20, 12 x 2 = 24. The total of N+1 is 10 + 1 =
    // 11.
    QCOMPARE(g.text(Intangible, columna::AnoN2), QStringLiteral("11,00 €"));
    QCOMPARE(g.text(Resultado, columna::AnoN3), QStringLiteral("24,00 €"));
    QCOMPARE(g.text(Total, columna::AnoN1), QStringLiteral("11,00 €"));
    QVERIFY(!x.e->proyeccionesOcultas());
    QVERIFY(x.e->verEscenariosHabilitado());
    QCOMPARE(cubiertas.size(), 1);
    QCOMPARE(cubiertas.first().first().toBool(), false);

    // Loading another case replaces the figures shown: N+1 is 100, and the "@" line of N+2 is 101
    // x 2 = 202. The year without a row shows 0,00 € and not the 12 left from the case before.
    x.e->CargarProyecciones(false, 3);
    QCOMPARE(g.text(Intangible, columna::AnoN1), QStringLiteral("100,00 €"));
    QCOMPARE(g.text(Resultado, columna::AnoN2), QStringLiteral("202,00 €"));
    QCOMPARE(g.text(Intangible, columna::AnoN3), QStringLiteral("0,00 €"));
    // The key line shows 0 in a projected year, whereas it stays empty in an entered one.
    QCOMPARE(g.text(Clave, columna::AnoN1), QStringLiteral("0,00 €"));
    QCOMPARE(x.mensajes().texts(), QStringList());
}

// The list of changed policies is "@NPA3@", so Subvenciones is the marker 5 line and AcreedoresNC
// the marker 4 line. The last row commits 0.0: a zero is an amount like others and is saved,
// unlike an empty box.
void TestEntradaEstados::commitSavesOnlyAChangedAmount_data()
{
    QTest::addColumn<int>("fila");
    QTest::addColumn<std::optional<double>>("valor"); // none: the box is empty
    QTest::addColumn<bool>("mismo"); // the box gives back the cell's amount (Escape)
    QTest::addColumn<bool>("guardado");
    QTest::addColumn<bool>("anulada"); // the line's accrual policy reset
    const std::optional<double> vacia;
    QTest::newRow("a new amount") << int(Intangible) << std::optional<double>(7.0) << false << true << false;
    QTest::newRow("the same amount") << int(Intangible) << vacia << true << false << false;
    QTest::newRow("an empty box") << int(Intangible) << vacia << false << false << false;
    QTest::newRow("a new amount on a marker 5 line")
        << int(Subvenciones) << std::optional<double>(123.45) << false << true << true;
    QTest::newRow("Escape on a marker 5 line") << int(Subvenciones) << vacia << true << false << false;
    QTest::newRow("a new amount on a marker 4 line")
        << int(AcreedoresNC) << std::optional<double>(0.0) << false << true << true;
}

// The commit writes the box's value, covers the projections and sums the
// formulas; only a changed amount is saved and resets the line's accrual
// policy (with a beep), so Escape keeps it.
void TestEntradaEstados::commitSavesOnlyAChangedAmount()
{
    QFETCH(int, fila);
    QFETCH(std::optional<double>, valor);
    QFETCH(bool, mismo);
    QFETCH(bool, guardado);
    QFETCH(bool, anulada);
    ENTRADA(x);
    QVERIFY(x.ponerModificado(QStringLiteral("@NPA3@")));
    x.e->Confirmar_Click();
    strategic::ContenidoGrid &g = x.grid();
    const int y = x.anoNmenos1();
    // The code is put in lower case to form the names of the policy columns and to look up the
    // fixture's amounts.
    const QString codigo = g.text(fila, columna::Campo).toLower();
    const QString antes = g.text(fila, columna::AnoN_1);
    // Escape hands back what the cell shows, so the value is read from the text of the cell and
    // not from the database.
    if (mismo)
        valor = strategic::leerImporte(antes, Euro);
    // A change behind the grid's back that a save would overwrite.
    QVERIFY(x.ponerImporte(QStringLiteral("nabi"), y, 1.0));
    // Of the lines in the data rows Intangible alone has no accrual policy, so the policy columns
    // are left out for it.
    const bool conPolitica = fila != Intangible;
    const double politicaAntes = conPolitica ? x.politica(u'1' + codigo).toDouble() : 0.0;
    x.mensajes().clear();
    x.e->iniciarEdicion(fila, columna::AnoN_1);
    QVERIFY(x.e->edicionEnCurso());
    x.e->confirmarEdicion(valor);
    QVERIFY(!x.e->edicionEnCurso());
    QVERIFY(x.e->proyeccionesOcultas());
    if (guardado)
        QCOMPARE(g.text(fila, columna::AnoN_1), textoImporte(*valor, Euro));
    else
        QCOMPARE(g.text(fila, columna::AnoN_1), antes);
    // A save writes the whole grid, so it puts the loaded nabi back over the 1.0 written above. If
    // the 1.0 is still there, no save has run.
    QCOMPARE(x.importe(QStringLiteral("nabi"), y).toDouble(),
             guardado ? x.lineaAno(QStringLiteral("nabi"), 1) : 1.0);
    QCOMPARE(x.importe(codigo, y).toDouble(), guardado ? *valor : x.lineaAno(codigo, 1));
    // The grid still has the nabi it loaded, so the total adds that amount and not the 1.0 in the
    // database. The edited line is read from its cell, which covers the changed and the unchanged
    // case in one check.
    QCOMPARE(g.text(Total, columna::AnoN_1),
             textoImporte(strategic::leerImporte(g.text(Intangible, columna::AnoN_1), Euro).value()
                              + x.lineaAno(QStringLiteral("nabi"), 1),
                          Euro));
    QCOMPARE(x.mensajes().beepCount(), anulada ? 1 : 0);
    if (!conPolitica)
        return;
    for (int k = 1; k <= 3; ++k) {
        const double esperado = anulada ? 0.0 : estrategiatest::importePolitica(codigo, k);
        QCOMPARE(x.politica(QString::number(k) + codigo).toDouble(), esperado);
    }
    // Makes sure the policy held an amount to begin with; otherwise the zeros above would prove
    // nothing.
    QVERIFY(politicaAntes != 0.0);
    const QString lista = x.politica(QStringLiteral("modificado")).toString();
    // Resetting NPA3 takes its code out and leaves a single "@". AcreedoresNC was not in the list,
    // so its reset leaves the list as it was.
    QCOMPARE(lista, anulada && codigo == u"npa3" ? QStringLiteral("@") : QStringLiteral("@NPA3@"));
    // After a reset the picture is set on its own and no longer follows from the marker's number,
    // which keeps its value until the next load.
    QCOMPARE(g.aspecto(fila).imagenMarca,
             anulada ? QStringLiteral("\\datoslocales\\mask\\mod\\dps_off.xel")
                     : strategic::ContenidoGrid::imagenDeMarca(g.marca(fila)));
}

// "Actualizar" after a reload: the box still holds the last edit, which
// must not overwrite the freshly loaded amount.
void TestEntradaEstados::updateAfterReloadKeepsTheLoadedAmount()
{
    ENTRADA(x);
    x.e->Confirmar_Click();
    const int y = x.anoNmenos1();
    x.e->iniciarEdicion(Intangible, columna::AnoN_1);
    x.e->confirmarEdicion(7.0);
    QCOMPARE(x.importe(QStringLiteral("naai"), y).toDouble(), 7.0);
    // 500 differs both from the fixture's amount and from the 7 in the box, so the final checks
    // show which of the three has won.
    QVERIFY(x.ponerImporte(QStringLiteral("naai"), y, 500.0));
    x.e->Confirmar_Click();
    // The reload has ended the edit, so this commit has no cell to go to and must change neither
    // the grid nor the database.
    x.e->confirmarEdicion(7.0); // the box left again, with its old value
    QCOMPARE(x.grid().text(Intangible, columna::AnoN_1), QStringLiteral("500,00 €"));
    QCOMPARE(x.importe(QStringLiteral("naai"), y).toDouble(), 500.0);
}

void TestEntradaEstados::editStartsOnlyOnEnteredCellsOfEditableRows_data()
{
    QTest::addColumn<int>("fila");
    QTest::addColumn<int>("columna");
    QTest::addColumn<bool>("edita");
    QTest::newRow("year N-1 of a typed line") << int(Intangible) << int(columna::AnoN_1) << true;
    QTest::newRow("year N") << int(Existencias) << int(columna::AnoN) << true;
    QTest::newRow("a line not typed") << int(Imputacion) << int(columna::AnoN_1) << false;
    QTest::newRow("a total") << int(Total) << int(columna::AnoN) << false;
    QTest::newRow("a projected year") << int(Intangible) << int(columna::AnoN1) << false;
    QTest::newRow("the caption") << int(Intangible) << int(columna::Nombre) << false;
    // Row 0 is the header, which lies before the first value of Fila.
    QTest::newRow("the header") << 0 << int(columna::AnoN_1) << false;
}

// Typing on a row that cannot be edited only beeps; on an entered cell the
// edit starts, "7" commits "7,00 €", and Down goes to the next typed line.
void TestEntradaEstados::editStartsOnlyOnEnteredCellsOfEditableRows()
{
    QFETCH(int, fila);
    QFETCH(int, columna);
    QFETCH(bool, edita);
    ENTRADA(x);
    x.e->Confirmar_Click();
    x.mensajes().clear();
    x.e->iniciarEdicion(fila, columna);
    QCOMPARE(x.e->edicionEnCurso(), edita);
    QCOMPARE(x.mensajes().beepCount(), edita ? 0 : 1);
    if (!edita) {
        const QString antes = x.grid().text(fila, columna);
        // No edit has started, so a commit must leave the cell as it is.
        x.e->confirmarEdicion(7.0);
        QCOMPARE(x.grid().text(fila, columna), antes);
        return;
    }
    QCOMPARE(x.e->filaEditada(), fila);
    QCOMPARE(x.e->columnaEditada(), columna);
    x.e->confirmarEdicion(7.0);
    QCOMPARE(x.grid().text(fila, columna), QStringLiteral("7,00 €"));
    // The rows that reach this point are Intangible and Existencias, and the line below each of
    // them can be typed too, hence fila + 1.
    QCOMPARE(x.grid().filaAbajo(fila), fila + 1);
    // The "@" line below Cifra counts as a typed line for the Down key, although its entered years
    // are not loaded or saved.
    QCOMPARE(x.grid().filaAbajo(Cifra), int(Resultado));

    // No edit starts while a run holds the guard.
    {
        // The guard works on the engine that the entry itself uses. It is held until the end of
        // the block, and acquired() has to be checked, because a guard that was refused would
        // protect nothing.
        strategic::RunGuard guardia(x.e->Tdatos());
        QVERIFY(guardia.acquired());
        x.e->iniciarEdicion(fila, columna);
        QVERIFY(!x.e->edicionEnCurso());
    }
}

// "@npbvi@npbvii@": resetting npbvi leaves "@npbvii@" and its three
// amounts at 0; npbvii keeps its own.
void TestEntradaEstados::resetReplacesExactlyTheLinesToken()
{
    ENTRADA(x);
    x.e->Confirmar_Click();
    // The list is written after the load, so the markers in the grid know nothing of it: the reset
    // has to work on the stored list.
    QVERIFY(x.ponerModificado(QStringLiteral("@npbvi@npbvii@")));
    // The code is given in capitals while the list has it in small letters, so the comparison
    // ignores case. Removing the bare text "npbvi" would also damage "npbvii"; the "@" on both
    // sides marks the end of a code.
    x.e->AnularPoliticaPeriodificacion(x.modelo.idano, QStringLiteral("NPBVI"), AcreedoresNC);
    QCOMPARE(x.politica(QStringLiteral("modificado")).toString(), QStringLiteral("@npbvii@"));
    for (int k = 1; k <= 3; ++k) {
        QCOMPARE(x.politica(QStringLiteral("%1npbvi").arg(k)).toDouble(), 0.0);
        QCOMPARE(x.politica(QStringLiteral("%1npbvii").arg(k)).toDouble(),
                 estrategiatest::importePolitica(QStringLiteral("npbvii"), k));
    }
    QCOMPARE(x.grid().aspecto(AcreedoresNC).imagenMarca,
             QStringLiteral("\\datoslocales\\mask\\mod\\dps_off.xel"));
    QCOMPARE(x.grid().marca(AcreedoresNC), 4); // the state is the loader's and the dialog's
    // A code without policy columns changes nothing and reports nothing.
    x.mensajes().clear();
    x.e->AnularPoliticaPeriodificacion(x.modelo.idano, QStringLiteral("naai"), Intangible);
    QCOMPARE(x.politica(QStringLiteral("modificado")).toString(), QStringLiteral("@npbvii@"));
    QCOMPARE(x.mensajes().count(), 0);
}

// Checking sets 100 even when a typed 30 caused it, so that 30 is not kept. Once checked, a number
// is taken as typed within 0 to 10000, and 0 or 1 takes the check away again; -5 is first raised
// to 0 and so unchecks too.
void TestEntradaEstados::stressSettingsFollowTheirRules_data()
{
    QTest::addColumn<bool>("marcadoAntes");
    QTest::addColumn<int>("numeroAntes");
    QTest::addColumn<QString>("accion"); // "marcar", "desmarcar" or a number typed
    QTest::addColumn<bool>("marcado");
    QTest::addColumn<int>("numero");
    QTest::newRow("checking sets 100") << false << 1 << QStringLiteral("marcar") << true << 100;
    QTest::newRow("unchecking keeps the number")
        << true << 250 << QStringLiteral("desmarcar") << false << 250;
    QTest::newRow("1 unchecks") << true << 250 << QStringLiteral("1") << false << 1;
    QTest::newRow("0 unchecks") << true << 250 << QStringLiteral("0") << false << 0;
    QTest::newRow("30 while unchecked checks: 100") << false << 1 << QStringLiteral("30") << true << 100;
    QTest::newRow("30 while checked") << true << 250 << QStringLiteral("30") << true << 30;
    QTest::newRow("at most 10000") << true << 250 << QStringLiteral("20000") << true << 10000;
    QTest::newRow("not below 0") << true << 250 << QStringLiteral("-5") << false << 0;
}

void TestEntradaEstados::stressSettingsFollowTheirRules()
{
    QFETCH(bool, marcadoAntes);
    QFETCH(int, numeroAntes);
    QFETCH(QString, accion);
    ENTRADA(x);
    // The check comes before the number, because checking sets 100: true and then 250 ends at 250.
    // The two comparisons that follow make sure that the starting point was really reached.
    x.e->setTestStress(marcadoAntes);
    x.e->setExperimentos(numeroAntes);
    QCOMPARE(x.e->testStress(), marcadoAntes);
    QCOMPARE(x.e->experimentos(), numeroAntes);
    // Made after the starting values are set, so just the action under test is recorded.
    QSignalSpy ajustes(x.e.get(), &EntradaEstados::ajustesEstresCambiados);
    if (accion == u"marcar")
        x.e->setTestStress(true);
    else if (accion == u"desmarcar")
        x.e->setTestStress(false);
    else
        x.e->setExperimentos(accion.toInt());
    QTEST(x.e->testStress(), "marcado");
    QTEST(x.e->experimentos(), "numero");
    // An action may send more than one signal while the check and the number adjust each other.
    // What counts is that the last one carries the final state of both.
    QVERIFY(!ajustes.isEmpty());
    QCOMPARE(ajustes.last().at(0).toBool(), x.e->testStress());
    QCOMPARE(ajustes.last().at(1).toInt(), x.e->experimentos());
}

// The same year reloads nothing; another titles and loads its years (adding
// the rows that are missing); a cleared box takes the current year.
void TestEntradaEstados::yearBoxReloadsOnlyANewYear()
{
    ENTRADA(x);
    x.e->Confirmar_Click();
    const int y = x.anoNmenos1();
    QSignalSpy anos(x.e.get(), &EntradaEstados::anoCambiado);
    // The 3.0 is a trap: if the same year caused a load, the grid would show it instead of the
    // fixture's amount.
    QVERIFY(x.ponerImporte(QStringLiteral("naai"), y, 3.0));
    x.e->cambiarAno(QDate(y, 7, 1));
    QCOMPARE(anos.size(), 0);
    QCOMPARE(x.grid().text(Intangible, columna::AnoN_1),
             textoImporte(x.lineaAno(QStringLiteral("naai"), 1), Euro));

    // Moves the window by one year. The old year N becomes N-1, so its column shows the fixture's
    // second position; the new N is y + 2, which had no row and gets one with zeros.
    x.e->cambiarAno(QDate(y + 1, 1, 1));
    QCOMPARE(anos.size(), 1);
    QCOMPARE(x.e->desde, QDate(y + 1, 1, 1));
    // The end stays five years after the start: y + 1 + 5 = y + 6. The last title is that of N+3,
    // four years after the start, so y + 5.
    QCOMPARE(x.e->hasta.year(), y + 6);
    QCOMPARE(x.grid().cabecera().titulos.at(columna::AnoN_1), QStringLiteral("Año %1").arg(y + 1));
    QCOMPARE(x.grid().cabecera().titulos.at(columna::AnoN3), QStringLiteral("Año %1").arg(y + 5));
    QCOMPARE(x.grid().text(Intangible, columna::AnoN_1),
             textoImporte(x.lineaAno(QStringLiteral("naai"), 2), Euro));
    QCOMPARE(x.grid().text(Intangible, columna::AnoN), QStringLiteral("0,00 €"));
    QCOMPARE(primerValor(x.db(),
                         QStringLiteral("SELECT COUNT(*) FROM contablebpgc WHERE idano = ? AND ano = ?"),
                         { x.modelo.idano, y + 2 })
                 .toInt(),
             1);

    // Neither the year nor a reload while a run holds the guard.
    {
        strategic::RunGuard guardia(x.e->Tdatos());
        QVERIFY(guardia.acquired());
        x.mensajes().clear();
        // Again an amount that a load would bring into the grid. It shows that Confirmar_Click()
        // has read nothing while the guard is held.
        QVERIFY(x.ponerImporte(QStringLiteral("naai"), y + 1, 9.0));
        x.e->cambiarAno(QDate(y + 3, 1, 1));
        x.e->Confirmar_Click();
        QCOMPARE(x.e->desde, QDate(y + 1, 1, 1));
        QCOMPARE(x.grid().text(Intangible, columna::AnoN_1),
                 textoImporte(x.lineaAno(QStringLiteral("naai"), 2), Euro));
        // One beep for each refused call, the change of year and the reload.
        QCOMPARE(x.mensajes().beepCount(), 2);
    }

    // The guard was released at the end of the block above, so this change goes through. QDate()
    // is the null date that stands for a cleared box.
    x.e->cambiarAno(QDate());
    QCOMPARE(x.e->desde.year(), QDate::currentDate().year());
    QCOMPARE(x.grid().cabecera().titulos.at(columna::AnoN_1),
             QStringLiteral("Año %1").arg(QDate::currentDate().year()));
}

// The table contablebpgc exists in both databases, with the entered years in the company's and the
// projected years in the report database; the first column therefore decides which one loses it.
// "paso" selects the call to make.
void TestEntradaEstados::failuresShowTheirMessages_data()
{
    QTest::addColumn<bool>("informes"); // the table dropped is the report database's
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("paso");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("layout") << true << QStringLiteral("karn_griddatos") << QStringLiteral("rejilla")
                            << QStringLiteral("Load Error:");
    QTest::newRow("entered years") << false << QStringLiteral("contablebpgc") << QStringLiteral("datos")
                                   << QStringLiteral("Error en CargarDatos: ");
    QTest::newRow("projections") << true << QStringLiteral("contablebpgc") << QStringLiteral("proyecciones")
                                 << QStringLiteral("Error en CargarProyecciones: ");
    QTest::newRow("markers") << false << QStringLiteral("karn_definicion_proyecciones")
                             << QStringLiteral("dps") << QStringLiteral("Error en CargarDPS: ");
}

// Each step reports its own failure with its text and the reason, and the
// projected columns stay covered when the projections could not be read.
void TestEntradaEstados::failuresShowTheirMessages()
{
    QFETCH(bool, informes);
    QFETCH(QString, tabla);
    QFETCH(QString, paso);
    QFETCH(QString, mensaje);
    ENTRADA(x);
    // A complete load comes first, so the dropped table is the one thing wrong when the step runs.
    x.e->Confirmar_Click();
    QVERIFY(estrategiatest::ejecutar(informes ? x.mundo.dbInformes() : x.db(),
                                     QStringLiteral("DROP TABLE ") + tabla));
    x.mensajes().clear();
    // The steps are called directly and not through Confirmar_Click(), so the first message
    // belongs to the step under test. cargarRejilla() also returns its failure; the other three
    // are judged by their messages.
    if (paso == u"rejilla")
        QVERIFY(!x.e->cargarRejilla());
    else if (paso == u"datos")
        x.e->CargarDatos();
    else if (paso == u"proyecciones")
        x.e->CargarProyecciones(true, 0);
    else
        x.e->CargarDPS();
    QVERIFY(x.mensajes().count() >= 1);
    const common::MessageRecorder::Record r = x.mensajes().records().first();
    // The text must be longer than its fixed beginning: the reason has to follow it.
    QVERIFY2(r.text.startsWith(mensaje) && r.text.size() > mensaje.size(), qPrintable(r.text));
    QVERIFY(x.e->proyeccionesOcultas());
    QCOMPARE(x.grid().tag(), QString());
}

// The moc output for the class above has to be included in this .cpp, because the Q_OBJECT class
// is defined here and not in a header.
VENNICK_TEST_MAIN(TestEntradaEstados)
#include "tst_entradaestados.moc"
