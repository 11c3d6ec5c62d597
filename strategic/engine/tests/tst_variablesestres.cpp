// The report variables of the stress test over the rows of halvex's built
// report database, held in memory: the grid lines of five year slots with
// the locale's money texts, the reset of every slot, the investment,
// financing and loan variables of all six tables, the failures reported and
// passed over, the guard, and the 49 settings the chart run writes last.
#include "common/currency.h"
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "loans/cprestamos.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/runguard.h"
#include "strategic/engine/runprogress.h"
#include "strategic/engine/tests/support/proyeccionfixture.h"
#include "strategic/engine/tests/support/variablesinstaladas.h"

#include <QtTest>

#include <cmath>

using common::Currency;
using common::MemoryReportVariables;
using common::ReportVariableRow;
using common::ReportVariableStore;
using common::ReportVariableTable;
using strategic::RunGuard;
using variablestest::TablaResultados;

namespace {

// Messages about a failed cell or table start with this text, so filtering by it separates them
// from the reports of missing names.
const QString kPrefijo = QStringLiteral("Error en CalcularVariables: ");
const QString kNoEncontrada = QStringLiteral("Variable no encontrada");
// Grid codes the tests' lines use; the data-entry layout gives every line
// its row in the six tables.
const QStringList kCodigos { QStringLiteral("PYG1"), QStringLiteral("PYGA1"), QStringLiteral("NABVI") };

// The steps a run shows.
class PasosGrabados final : public strategic::RunProgress
{
public:
    QStringList pasos;
    void step(const QString &text) override { pasos << text; }
    void processEvents() override { }
    void mostProbableDone() override { }
    void experimentDone(int, int) override { }
    void experimentsDone() override { }
    void beforeStatistics() override { }
    void beforeFinalProjection() override { }
};

// A store over another whose table of one slot cannot be opened, or opens
// and refuses its reset, as a locked database would.
class TiendaConFallo final : public ReportVariableStore
{
public:
    // Apertura makes open return null with an error text; Reset lets the table open and then
    // refuses only its reset.
    enum class Fallo { Apertura, Reset };

    // The base store is kept by reference and must outlive this one. The flag is set here as well
    // because the calculation object is given this store, not the base whose flag Mundo sets.
    TiendaConFallo(ReportVariableStore &base, int slot, Fallo fallo)
        : ReportVariableStore(base.program())
        , m_base(base)
        , m_slot(slot)
        , m_fallo(fallo)
    {
        MostrarVariablesNoEncontradas = true;
    }

    std::unique_ptr<ReportVariableTable> open(int slot, QString *error) override
    {
        // The caller may pass no error pointer, so it is tested before the text is stored.
        if (slot == m_slot && m_fallo == Fallo::Apertura) {
            if (error)
                *error = QStringLiteral("la base de datos está bloqueada");
            return nullptr;
        }
        std::unique_ptr<ReportVariableTable> t = m_base.open(slot, error);
        // An Apertura failure has already returned above, so reaching the chosen slot here means
        // Reset. A null table from the base is passed on as it is, not wrapped.
        if (slot == m_slot && t)
            return std::make_unique<SinReset>(std::move(t));
        return t;
    }
    void dropIndexes() override { }

private:
    // Passes everything except reset on to the real table. Writes still work on purpose: if the
    // calculation carried on after the refusal, the values would land in the base store and the
    // test would see them.
    class SinReset final : public ReportVariableTable
    {
    public:
        explicit SinReset(std::unique_ptr<ReportVariableTable> t)
            : m_t(std::move(t))
        { }
        int slot() const override { return m_t->slot(); }
        QString tableName() const override { return m_t->tableName(); }
        bool isEmpty() const override { return m_t->isEmpty(); }
        std::optional<ReportVariableRow> find(const QString &nombre) const override
        {
            return m_t->find(nombre);
        }
        bool write(const QString &nombre, const std::optional<Currency> &valor,
                   const std::optional<QString> &valortexto, bool err, QString *error) override
        {
            return m_t->write(nombre, valor, valortexto, err, error);
        }
        QList<ReportVariableRow> rows() const override { return m_t->rows(); }
        // The wrapped table is not touched, so its rows keep the values they had before the call.
        bool reset(bool, QString *error, bool) override
        {
            if (error)
                *error = QStringLiteral("la base de datos está bloqueada");
            return false;
        }

    private:
        std::unique_ptr<ReportVariableTable> m_t;
    };

    ReportVariableStore &m_base;
    int m_slot;
    Fallo m_fallo;
};

// A calculation object with five empty statements and the installed rows.
struct Mundo
{
    // Declared before f, so it is destroyed after it: f is handed a pointer to this store in
    // preparar.
    MemoryReportVariables store { common::ProgramId::Halvex };
    strategictest::ProyeccionFixture f;

    // Loads the rows into store in either case; otra only replaces the store that the calculation
    // object receives. On failure it returns false with the reason in why, which must not be null.
    bool preparar(QString *why, ReportVariableStore *otra = nullptr)
    {
        store.MostrarVariablesNoEncontradas = true;
        if (!variablestest::cargarFilasInstaladas(store, why))
            return false;
        // Slot 5 gets these rows too, although the grid has no amount for it, so that the tests
        // can see them stay at their reset there.
        for (int slot = 0; slot < ReportVariableStore::Slots; ++slot) {
            for (const QString &c : kCodigos)
                store.addRow(slot, u'@' + c + u'@', QStringLiteral("M"));
        }
        if (!f.preparar(otra ? otra : &store)) {
            *why = QStringLiteral("the test database could not be opened");
            return false;
        }
        return true;
    }

    // Every row of every table as a run leaves a used report: a value, the
    // marks set and a text.
    void usarFilas()
    {
        for (int slot = 0; slot < ReportVariableStore::Slots; ++slot) {
            const std::unique_ptr<ReportVariableTable> t = store.open(slot);
            // rows() returns its list by value, so the loop walks a copy while addRow works on the
            // store.
            for (const ReportVariableRow &r : t->rows()) {
                // addRow is given the name and format the row already has and returns a reference,
                // so the assignments below change the stored row. The values are chosen to differ
                // from a reset: amount 99 instead of 0, err false instead of true, and both other
                // marks set.
                ReportVariableRow &fila = store.addRow(slot, r.nombre, r.formato);
                fila.valor = Currency(99.0);
                fila.err = false;
                fila.rellena = true;
                fila.pastel = true;
                fila.valortexto = QStringLiteral("previo");
            }
        }
    }

    // CalcularVariables under a guard of its own; the run's messages reach
    // the recorder when the guard goes.
    void calcular(const TablaResultados &grid, strategic::RunProgress *progreso = nullptr)
    {
        RunGuard guardia(f.datos());
        // A failed QVERIFY returns from this helper only; the calling test goes on and fails at
        // its own checks.
        QVERIFY(guardia.acquired());
        f.datos().CalcularVariables(grid, progreso);
    }

    // A name without a row gives a default-constructed row. The warning names it, since a
    // comparison with a zero amount might not reveal that the row is missing.
    ReportVariableRow fila(int slot, const QString &nombre) const
    {
        const std::optional<ReportVariableRow> r = store.row(slot, nombre);
        if (!r)
            qWarning("no row %s in slot %d", qPrintable(nombre), slot);
        return r.value_or(ReportVariableRow {});
    }
    // The names of the rows written (rellena) in a table.
    QStringList escritas(int slot)
    {
        QStringList n;
        // The table from open is a temporary that is gone before the first pass of the loop. This
        // works because rows() returns its list by value; a reference into the table would dangle.
        for (const ReportVariableRow &r : store.open(slot)->rows()) {
            if (r.rellena)
                n << r.nombre.toUpper();
        }
        // Upper case and sorting make the result comparable with mayusculas, whatever the order of
        // the rows or the case of their names.
        n.sort();
        return n;
    }
    QStringList textos() { return f.mensajes().texts(); }
};

// A macro and not a function because QFAIL must return from the test itself. With no extra store
// given, ## drops the comma before the empty argument list.
#define PREPARAR_MUNDO(m, ...)                                                                               \
    do {                                                                                                     \
        QString porque_;                                                                                     \
        if (!(m).preparar(&porque_, ##__VA_ARGS__))                                                          \
            QFAIL(qPrintable(porque_));                                                                      \
    } while (false)

// A grid with a header and one line PYG1 with an amount in each year column.
TablaResultados gridPYG1(const QString &celdaN = QStringLiteral("2,00 €"))
{
    TablaResultados g;
    g.filas << QStringList(11);
    // The amounts are 1 to 5 for slots 0 to 4, so the tests expect slot + 1 in each table. The
    // parameter replaces the second one, which belongs to slot 1.
    g.linea(QStringLiteral("PYG1"),
            { QStringLiteral("1,00 €"), celdaN, QStringLiteral("3,00 €"), QStringLiteral("4,00 €"),
              QStringLiteral("5,00 €") });
    return g;
}

QStringList mayusculas(const QStringList &l)
{
    QStringList n;
    for (const QString &s : l)
        n << s.toUpper();
    n.sort();
    return n;
}

// A row read back: the text of a "T" row, else its amount.
QVariant leido(const ReportVariableRow &r)
{
    if (r.formato == u"T" || r.formato == u"E") // kept as text
        return r.valortexto;
    return r.valor.toDouble();
}

bool igual(const QVariant &leidoValor, const QVariant &esperado)
{
    // The type of the expected value decides how to compare: a string as text, anything else as
    // Currency. Going through Currency on both sides drops the digits it does not keep, such as
    // those of a computed instalment or of a float percentage.
    if (esperado.metaType().id() == QMetaType::QString)
        return leidoValor.toString() == esperado.toString();
    return Currency(leidoValor.toDouble()) == Currency(esperado.toDouble());
}

} // namespace

// Each test builds its own store, and where it calculates its own fixture, so rows and messages do
// not carry over from one test to the next.
class TestVariablesEstres : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void celdaDeImporte_data();
    void celdaDeImporte();
    void lineasQueNoSeEscriben();
    void reseteoDeRanuras();
    void variablesDeInversion();
    void financiacionYCuota_data();
    void financiacionYCuota();
    void textosDePaso();
    void sinGuardiaNoEscribe();
    void ranuraQueFalla_data();
    void ranuraQueFalla();
    void ajustesDeGraficos();
    void todoNombreTieneSuFila();
};

void TestVariablesEstres::celdaDeImporte_data()
{
    QTest::addColumn<QString>("celda");
    QTest::addColumn<double>("esperado");
    QTest::addColumn<bool>("escrita");

    QTest::newRow("grouping, decimal comma, blank and euro sign")
        << QStringLiteral("1.234,56 €") << 1234.56 << true;
    QTest::newRow("negative amount") << QStringLiteral("-2.500,00 €") << -2500.0 << true;
    QTest::newRow("no symbol") << QStringLiteral("17,5") << 17.5 << true;
    // Empty and blank cells are amounts of 0 and count as written, with rellena set and err false.
    // The amount alone would not tell them from the skipped cell below, which also ends at 0.
    QTest::newRow("empty cell counts 0") << QString() << 0.0 << true;
    QTest::newRow("blank cell counts 0") << QStringLiteral("  ") << 0.0 << true;
    // The text cannot be converted, so the row must keep the reset amount of 0 and the err mark.
    QTest::newRow("no amount: skipped") << QStringLiteral("abc") << 0.0 << false;
}

// The year-N cell goes to variablesn_1; a cell that is no amount is left at
// its reset with one message, and the other slots are written all the same.
void TestVariablesEstres::celdaDeImporte()
{
    QFETCH(QString, celda);
    QFETCH(double, esperado);
    QFETCH(bool, escrita);
    Mundo m;
    PREPARAR_MUNDO(m);
    m.calcular(gridPYG1(celda));

    const ReportVariableRow r = m.fila(1, QStringLiteral("@PYG1@"));
    QCOMPARE(r.valor, Currency(esperado));
    QCOMPARE(r.rellena, escrita);
    // The two marks are opposites: a written row has rellena true and err false, a row left at its
    // reset the reverse.
    QCOMPARE(r.err.toBool(), !escrita);
    const QStringList errores = m.textos().filter(kPrefijo);
    if (escrita)
        QCOMPARE(errores, QStringList());
    else
        QCOMPARE(errores, QStringList { kPrefijo + QStringLiteral("No coinciden los tipos") });
    QCOMPARE(m.fila(0, QStringLiteral("@PYG1@")).valor, Currency(1.0));
    // Slot 1 is left out because it holds the cell under test; slot 2 expects 3, slot 3 expects 4
    // and slot 4 expects 5.
    for (int slot = 2; slot <= 4; ++slot)
        QCOMPARE(m.fila(slot, QStringLiteral("@PYG1@")).valor, Currency(double(slot + 1)));
    QCOMPARE(m.textos().filter(kNoEncontrada), QStringList());
}

// The header, lines without a code and lines filled from another field
// write nothing; only the coded line does.
void TestVariablesEstres::lineasQueNoSeEscriben()
{
    Mundo m;
    PREPARAR_MUNDO(m);
    TablaResultados g;
    g.filas << QStringList(11);
    // The header is given an amount in the year-N column and a code in column 10, where a line's
    // code is looked for. If the header were not skipped, NABVI would be written with 8.
    g.filas[0][3] = QStringLiteral("8,00 €");
    g.filas[0][10] = QStringLiteral("NABVI");
    g.linea(QString(), { QStringLiteral("1,00 €"), QStringLiteral("1,00 €") });
    // A code that already starts with @ marks a line filled from another field. Row @PYG1@ exists,
    // so a wrong match would show up as an amount of 2.
    g.linea(QStringLiteral("@PYG1"), { QStringLiteral("2,00 €"), QStringLiteral("2,00 €") });
    g.linea(QStringLiteral("PYGA1"), { QStringLiteral("7,00 €"), QStringLiteral("7,00 €") });
    m.calcular(g);

    // Slot 1 must hold the investment variables and @PYGA1@ and nothing else; comparing the whole
    // list also catches a row written by mistake.
    QStringList esperadas = mayusculas(variablestest::nombresInversion());
    esperadas << QStringLiteral("@PYGA1@");
    esperadas.sort();
    QCOMPARE(m.escritas(1), esperadas);
    QCOMPARE(m.fila(1, QStringLiteral("@PYGA1@")).valor, Currency(7.0));
    // The err mark left by the reset shows that the row exists and was not written.
    QCOMPARE(m.fila(1, QStringLiteral("@NABVI@")).err, QVariant(true));
    QCOMPARE(m.fila(1, QStringLiteral("@PYG1@")).valor, Currency());
    // Lines passed over are no failure, so they must leave no message.
    QCOMPARE(m.textos(), QStringList());
}

// Every row of every table starts from the reset; the rows the run does not
// write keep it, and variablesn_5 gets its investment variables only (the
// grid's seventh column is the editable flag, not an amount).
void TestVariablesEstres::reseteoDeRanuras()
{
    Mundo m;
    PREPARAR_MUNDO(m);
    // The rows are dirtied first. On freshly loaded rows a missing reset could go unnoticed.
    m.usarFilas();
    m.calcular(gridPYG1());

    const QStringList inversion = mayusculas(variablestest::nombresInversion());
    for (int slot = 0; slot < ReportVariableStore::Slots; ++slot) {
        for (const ReportVariableRow &r : m.store.open(slot)->rows()) {
            // Investment variables are expected in the six tables, the PYG1 line only in the first
            // five.
            const bool escrita
                = inversion.contains(r.nombre.toUpper()) || (slot < 5 && r.nombre == u"@PYG1@");
            QCOMPARE(r.rellena, escrita);
            // Nothing in this calculation sets pastel, so it must be cleared on written and
            // unwritten rows alike.
            QCOMPARE(r.pastel, false);
            QCOMPARE(r.err, QVariant(!escrita));
            // The reset sets the amount to 0 but leaves the text, so "previo" survives in a row
            // that was not written.
            if (!escrita) {
                QCOMPARE(r.valor, Currency());
                QCOMPARE(r.valortexto, QStringLiteral("previo"));
            }
        }
    }
    const ReportVariableRow ultima = m.fila(5, QStringLiteral("@PYG1@"));
    QCOMPARE(ultima.valor, Currency());
    QCOMPARE(ultima.err, QVariant(true));
    QCOMPARE(m.escritas(5), inversion);
}

// The same fifteen values in every table.
void TestVariablesEstres::variablesDeInversion()
{
    Mundo m;
    PREPARAR_MUNDO(m);
    strategic::c_datosExtra &e = m.f.politicas().Datos_Extra;
    // Together with the principal of 150000 set below this gives the financed share: 150000 /
    // 200000 = 75 %.
    e.ImporteInversion = Currency(200000.0);
    e.AnosInversion = 10.0;
    e.IncrementoIngresosNetos = 10.0;
    e.DisminucionGastosExplotacion = 5.0;
    e.DescripcionInversion = QStringLiteral("Nave de almacén");
    e.FinanciacionExterna = true;
    e.Prestamo->Principal = Currency(150000.0);
    // The rate is held as a fraction and reported as a percentage: 0.045 becomes 4.5.
    e.Prestamo->interesnominal = Currency(0.045);
    e.Prestamo->anosprestamo = 5.0f;
    e.Prestamo->Fraccionamiento = 12;
    // Balance 1 is year N-1 and balance 2 year N. The treasury variable is the total of the
    // heading, so N expects 60000 + 500 = 60500.
    m.f.balance(1).activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria = 50000.0;
    m.f.balance(2).activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria = 60000.0;
    m.f.balance(2).activo.Activo_Corriente.Efectivo_y_otros_activos.Otros_activos_liquidos_Equivalentes
        = 500.0;
    // Statements 3 to 5 are N+1 to N+3 with turnovers of 1, 2 and 3 million. The growth of 10 %
    // applies once to each and does not compound: 1100000, 2200000 and 3300000.
    for (int k = 3; k <= 5; ++k)
        m.f.pyg(k).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = 1000000.0 * (k - 2);
    m.calcular(gridPYG1());

    // 150000 at 4.5 % a year over 60 monthly instalments.
    const double r = 0.045 / 12.0;
    // The constant-instalment formula with a monthly rate of 0.00375 gives about 2796.45.
    const double cuota = 150000.0 * r / (1.0 - std::pow(1.0 + r, -60.0));
    const QList<QPair<QString, QVariant>> esperados {
        { QStringLiteral("@IMPORTE_INVERSION@"), 200000.0 },
        { QStringLiteral("@anos_amortizacion_inversion@"), QStringLiteral("10") },
        { QStringLiteral("@%CRECIMIENTO_ESTIMADO_VENTAS@"), 10.0 },
        { QStringLiteral("@%disminucion_gastos@"), 5.0 },
        { QStringLiteral("@IMPORTE_A_FINANCIAR@"), 150000.0 },
        { QStringLiteral("@descripcion_INVERSION@"), QStringLiteral("Nave de almacén") },
        { QStringLiteral("@%FINANCIACION@"), 75.0 },
        { QStringLiteral("@N_ANO_PRESTAMO@"), QStringLiteral("5") },
        { QStringLiteral("@INTERES_PRESTAMO@"), 4.5 },
        { QStringLiteral("@CUOTA_PRESTAMO@"), cuota },
        { QStringLiteral("@NABVI_ANO_n-1@"), 50000.0 },
        { QStringLiteral("@INCN_ESTIMADA_ANO_N+1_inversion@"), 1100000.0 },
        { QStringLiteral("@INCN_ESTIMADA_ANO_N+2_inversion@"), 2200000.0 },
        { QStringLiteral("@INCN_ESTIMADA_ANO_N+3_inversion@"), 3300000.0 },
        { QStringLiteral("@NABVI_ANO_N@"), 60500.0 },
    };
    // The loop below checks only the names in this list, so the sizes must match or a new variable
    // would go unchecked.
    QCOMPARE(esperados.size(), variablestest::nombresInversion().size());
    for (int slot = 0; slot < ReportVariableStore::Slots; ++slot) {
        for (const auto &[nombre, valor] : esperados) {
            const ReportVariableRow fila = m.fila(slot, nombre);
            QVERIFY2(
                igual(leido(fila), valor),
                qPrintable(
                    QStringLiteral("%1 in slot %2: %3").arg(nombre).arg(slot).arg(leido(fila).toString())));
            QCOMPARE(fila.err, QVariant(false));
        }
    }
    QCOMPARE(m.textos(), QStringList());
}

void TestVariablesEstres::financiacionYCuota_data()
{
    QTest::addColumn<bool>("financiada");
    QTest::addColumn<double>("importe");
    QTest::addColumn<double>("principal");
    QTest::addColumn<double>("financiacion");
    QTest::addColumn<bool>("conCuota");

    QTest::newRow("half lent") << true << 300000.0 << 150000.0 << 50.0 << true;
    QTest::newRow("all lent") << true << 80000.0 << 80000.0 << 100.0 << true;
    // With an investment of 0 the percentage must be 0 and not the result of a division, while the
    // instalment is still worked out from the loan.
    QTest::newRow("no investment amount: nothing divided") << true << 0.0 << 150000.0 << 0.0 << true;
    // The loader's fresh loan: its own instalment would be the failure value -1.
    QTest::newRow("no external financing, empty loan") << false << 300000.0 << 0.0 << 0.0 << false;
}

void TestVariablesEstres::financiacionYCuota()
{
    QFETCH(bool, financiada);
    QFETCH(double, importe);
    QFETCH(double, principal);
    QFETCH(double, financiacion);
    QFETCH(bool, conCuota);
    Mundo m;
    PREPARAR_MUNDO(m);
    strategic::c_datosExtra &e = m.f.politicas().Datos_Extra;
    e.ImporteInversion = Currency(importe);
    e.FinanciacionExterna = financiada;
    // Without external financing the loan stays as the fixture made it, which is the case the last
    // data row is about.
    if (financiada) {
        e.Prestamo->Principal = Currency(principal);
        e.Prestamo->interesnominal = Currency(0.06);
        e.Prestamo->anosprestamo = 1.0f;
        e.Prestamo->Fraccionamiento = 12;
    }
    m.calcular(gridPYG1());

    QCOMPARE(m.fila(3, QStringLiteral("@%FINANCIACION@")).valor, Currency(financiacion));
    const Currency cuota = m.fila(3, QStringLiteral("@CUOTA_PRESTAMO@")).valor;
    // Interest makes an instalment larger than a plain twelfth of the principal. For 150000 at 6 %
    // over 12 months it is about 12910 against 12500, so this bound shows that a real instalment
    // was written.
    if (conCuota)
        QVERIFY2(cuota > Currency(principal / 12.0), qPrintable(QString::number(cuota.toDouble())));
    else
        QCOMPARE(cuota, Currency());
}

// Each slot shows its step before its investment variables; without a
// progress the slots are written all the same.
void TestVariablesEstres::textosDePaso()
{
    Mundo conPasos;
    PREPARAR_MUNDO(conPasos);
    PasosGrabados pasos;
    conPasos.calcular(gridPYG1(), &pasos);
    QStringList esperados;
    // The texts count from 1 to 6 while the slots run from 0 to 5.
    for (int k = 1; k <= 6; ++k)
        esperados << QStringLiteral("Calculando Variables Vorenta del año: %1").arg(k);
    QCOMPARE(pasos.pasos, esperados);
    // The text spelled out in full pins the wording on its own, without going through arg().
    QCOMPARE(pasos.pasos.at(2), QStringLiteral("Calculando Variables Vorenta del año: 3"));

    Mundo sinPasos;
    PREPARAR_MUNDO(sinPasos);
    sinPasos.calcular(gridPYG1());
    // Only the names of the written rows are compared: the progress must not change which rows are
    // written.
    for (int slot = 0; slot < ReportVariableStore::Slots; ++slot)
        QCOMPARE(sinPasos.escritas(slot), conPasos.escritas(slot));
}

// Outside a run nothing is reset or written.
void TestVariablesEstres::sinGuardiaNoEscribe()
{
    Mundo m;
    PREPARAR_MUNDO(m);
    m.usarFilas();
    // held() is static, so a guard left over from another test would make this one meaningless.
    QVERIFY(!RunGuard::held());
    // QtTest fails the test if the announced warning does not arrive, so this line also checks
    // that the refusal is logged.
    QTest::ignoreMessage(QtWarningMsg, "CalcularVariables without its guard");
    // Called directly, because Mundo::calcular would take a guard of its own.
    m.f.datos().CalcularVariables(gridPYG1(), nullptr);
    for (int slot = 0; slot < ReportVariableStore::Slots; ++slot) {
        for (const ReportVariableRow &r : m.store.open(slot)->rows()) {
            // A reset alone would already turn these into 0 and true, so both steps are ruled out.
            QCOMPARE(r.valor, Currency(99.0));
            QCOMPARE(r.err, QVariant(false));
        }
    }
    QCOMPARE(m.textos(), QStringList());
}

void TestVariablesEstres::ranuraQueFalla_data()
{
    QTest::addColumn<int>("fallo");
    // The case travels as an int, a type QtTest columns accept without further registration; the
    // test casts it back to Fallo.
    QTest::newRow("table that does not open") << int(TiendaConFallo::Fallo::Apertura);
    QTest::newRow("reset refused") << int(TiendaConFallo::Fallo::Reset);
}

// A slot whose table fails is reported once and left; the others are written.
void TestVariablesEstres::ranuraQueFalla()
{
    QFETCH(int, fallo);
    Mundo m;
    // Slot 2 fails because it lies between others, so the checks cover tables handled before and
    // after it.
    TiendaConFallo tienda(m.store, 2, TiendaConFallo::Fallo(fallo));
    PREPARAR_MUNDO(m, &tienda);
    m.usarFilas();
    m.calcular(gridPYG1());

    // The whole list is compared, so a second message for the same slot, or one for another slot,
    // fails the test.
    QCOMPARE(m.textos(), QStringList { kPrefijo + QStringLiteral("la base de datos está bloqueada") });
    // The rows are read from the base store because tienda may not open this slot. The values of
    // usarFilas must still be there, neither reset nor overwritten.
    for (const ReportVariableRow &r : m.store.open(2)->rows()) {
        QCOMPARE(r.valor, Currency(99.0));
        QCOMPARE(r.err, QVariant(false));
    }
    for (int slot : { 0, 1, 3, 4 })
        QCOMPARE(m.fila(slot, QStringLiteral("@PYG1@")).valor, Currency(double(slot + 1)));
    QCOMPARE(m.escritas(5), mayusculas(variablestest::nombresInversion()));
}

// The 49 settings, in the table the chart run hands over.
void TestVariablesEstres::ajustesDeGraficos()
{
    Mundo m;
    PREPARAR_MUNDO(m);
    strategic::CDatos &d = m.f.datos();
    strategic::C_politicasEstrategicas &p = m.f.politicas();
    // Amounts grow with j and use a different base for each indicator, so a swapped year or
    // indicator gives a wrong number.
    for (int j = 1; j <= 3; ++j) {
        strategic::C_Indicador_Estrategico &i = *p.Indicadores_Estrategicos.Item(j);
        i.Financieros.NivelMinimoTesoreria = Currency(1000.0 * j);
        i.Economicos.IngresoNetoCifraNegocios = Currency(2000.0 * j);
        i.Economicos.GastosExplotacion = Currency(3000.0 * j);
        i.Economicos.Baii = Currency(4000.0 * j);
        i.Economicos.RentabilidadFinanciera = Currency(5.5 * j);
        // A financial result may be required to stay above a loss.
        i.Economicos.ResultadoFinanciero = Currency(-700.0 * j);
        i.Economicos.BeneficioNeto = Currency(6000.0 * j);
        // The targets of N+3 left empty.
        const bool fijado = j < 3;
        // The third year keeps its amounts although its flags are off. The amount variables still
        // expect them, and only the target texts change.
        i.Fijados = { fijado, fijado, fijado, fijado, fijado, fijado, fijado, fijado };
    }
    // No scenario breaches the capital-reduction limit: it is written all the same.
    m.f.balance(2).Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.Capitar_escriturado
        = 300000.0;
    p.Probabilidad_Maxima_Default = Currency(12.5);
    p.Probabilidad_Maxima_Quiebra = Currency(7.25);
    p.NumeroExperimentos = 500;
    // The three items are 100, 20 and 3, so the expected sum of 123 shows that each one is
    // counted, and once.
    auto &corriente = m.f.balance(5).activo.Activo_Corriente;
    corriente.Inversiones_empresas_grupo_y_asociadas_corto_plazo = 100.0;
    corriente.Deudores.Accionistas_Socios_por_desembolsos_exigidos = 20.0;
    corriente.Inversiones_financieras_corto_plazo = 3.0;
    d.desde = QDate(2009, 1, 1);
    m.f.pyg(1).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = 800000.0;
    m.f.pyg(2).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = 1000000.0;
    statements::c_Definicion_Proyeccion &v
        = m.f.definicion(3, QStringLiteral("Importe_neto_de_la_cifra_de_negocios"));
    // Weights year N at 75 % and leaves 25 % for N-1: 0.25 * 800000 + 0.75 * 1000000 = 950000.
    v.Porcentaje_ponderacion = 0.75f;
    // Each of the six figures of year 1 differs, so exchanged limits or an exchange of quantity
    // and price would show. For years 2 and 3 only a few are set, and the rest must come out as 0.
    v.Evolucion_partida.Año1_Cantidad_maximo = 0.01f;
    v.MasProbable_cantidad1 = 0.02;
    v.Evolucion_partida.Año1_Cantidad_minimo = -0.03f;
    v.Evolucion_partida.Año1_Precio_maximo = 0.04f;
    v.MasProbable_precio1 = 0.015;
    v.Evolucion_partida.Año1_Precio_minimo = -0.06f;
    v.Evolucion_partida.Año2_Cantidad_maximo = 0.05f;
    v.MasProbable_precio3 = 0.0125;
    v.Evolucion_partida.Año3_Precio_minimo = -0.5f;

    const std::unique_ptr<ReportVariableTable> tabla = m.store.open(0);
    // CalcularVariables is not called here, so the test does the reset itself. The later
    // comparison of written rows needs a table with no mark left from before.
    tabla->reset(true, nullptr);
    d.CalcularVariablesGraficos(*tabla);

    QList<QVariant> esperados;
    // Seven indicators by three years make the first 21 values, including those of the year whose
    // targets are not fixed.
    for (double base : { 1000.0, 2000.0, 3000.0, 4000.0, 5.5, -700.0, 6000.0 }) {
        for (int j = 1; j <= 3; ++j)
            esperados << base * j;
    }
    // Set: 1, the amount and the (unwritten, 0) probability; left empty: 0 and
    // the texts that say so.
    const struct
    {
        QStringList importes;
    } objetivos[] = {
        { { QStringLiteral("1.000,00"), QStringLiteral("2.000,00") } },
        { { QStringLiteral("2.000,00"), QStringLiteral("4.000,00") } },
        { { QStringLiteral("3.000,00"), QStringLiteral("6.000,00") } },
        { { QStringLiteral("4.000,00"), QStringLiteral("8.000,00") } },
        { { QStringLiteral("5,50"), QStringLiteral("11,00") } },
        // The minus sign as the report prints it.
        { { QChar(0x2212) + QStringLiteral("700,00"), QChar(0x2212) + QStringLiteral("1.400,00") } },
        { { QStringLiteral("6.000,00"), QStringLiteral("12.000,00") } },
    };
    // Each indicator adds nine values, three for each year. The fixed years give the flag, the
    // formatted amount and a probability of 0,00 because no experiments were run.
    for (const auto &o : objetivos) {
        for (const QString &importe : o.importes)
            esperados << 1.0 << importe << QStringLiteral("0,00");
        esperados << 0.0 << QStringLiteral("sin fijar") << QStringLiteral("no aplicable");
    }
    // A capital of 300000 gives the limit of 200000, two thirds of it. The five years start from
    // desde, 2009, and the weights are reported as percentages, 75 and 25.
    esperados << 12.5 << 7.25 << 7.25 << 200000.0 << 123.0 << QStringLiteral("500") << QStringLiteral("2009")
              << QStringLiteral("2010") << QStringLiteral("2011") << QStringLiteral("2012")
              << QStringLiteral("2013") << 0.25 * 800000.0 + 0.75 * 1000000.0 << 75.0 << 25.0;
    // One line for each year, with maximum, most probable and minimum, first of quantity and then
    // of price. Fractions are reported as percentages: -0.03 becomes -3 and, in the third year,
    // 0.0125 becomes 1.25.
    esperados << 1.0 << 2.0 << -3.0 << 4.0 << 1.5 << -6.0;
    esperados << 5.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    esperados << 0.0 << 0.0 << 0.0 << 0.0 << 1.25 << -50.0;
    const QStringList &nombres = variablestest::nombresAjustes();
    // 21 amounts, 63 target values, 14 single settings and 18 projection figures make 116. Values
    // and names are paired by position, so an entry added to one list must go into the same place
    // in the other.
    QCOMPARE(esperados.size(), nombres.size());
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        const ReportVariableRow fila = m.fila(0, nombres.at(i));
        QVERIFY2(igual(leido(fila), esperados.at(i)),
                 qPrintable(QStringLiteral("%1: %2").arg(nombres.at(i), leido(fila).toString())));
        QCOMPARE(fila.err, QVariant(false));
    }
    // No row outside the list of settings may have been written.
    QCOMPARE(m.escritas(0), mayusculas(nombres));
    QCOMPARE(m.textos(), QStringList());
}

// Every name the engine and the charts write has its row in the built
// report database: the investment variables in all six tables, the charts'
// variables and the settings in `variables`.
void TestVariablesEstres::todoNombreTieneSuFila()
{
    MemoryReportVariables instaladas(common::ProgramId::Halvex);
    QString porque;
    QVERIFY2(variablestest::cargarFilasInstaladas(instaladas, &porque), qPrintable(porque));
    // The counts are fixed on purpose: adding or removing a name in one of the lists means
    // changing its number here.
    QCOMPARE(variablestest::nombresInversion().size(), 15);
    QCOMPARE(variablestest::nombresAjustes().size(), 116);
    QCOMPARE(variablestest::nombresGraficos().size(), 128);
    QStringList graficos = variablestest::nombresGraficos();
    // removeDuplicates returns how many entries it dropped, so 0 means that each name occurs once.
    QCOMPARE(graficos.removeDuplicates(), 0);
    // Missing names are collected and compared at the end, so a single failure lists them together
    // with their tables.
    QStringList faltan;
    for (int slot = 0; slot < ReportVariableStore::Slots; ++slot) {
        QStringList nombres = variablestest::nombresInversion();
        // Settings and chart variables are looked for only in slot 0, the one table they are
        // written to.
        if (slot == 0)
            nombres << variablestest::nombresAjustes() << variablestest::nombresGraficos();
        for (const QString &n : nombres) {
            if (!instaladas.row(slot, n.toUpper()))
                faltan << QStringLiteral("%1 (%2)").arg(n, ReportVariableStore::tableName(slot));
        }
    }
    QCOMPARE(faltan, QStringList());
}

VENNICK_TEST_MAIN(TestVariablesEstres)
#include "tst_variablesestres.moc"
