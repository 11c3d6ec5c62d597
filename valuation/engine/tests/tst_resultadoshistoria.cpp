// The results step's history statistics, ratios and year lists on the
// program database of the engine under test and the report variables of
// quintara's built "v2008.xel", and the list-join rule.
#include "common/findings.h"
#include "common/tests/support/testenvironment.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/tests/support/resultadosfixture.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Message the hidden-rows test expects to be absent: with every year hidden the step already fails
// on a trend line, before it could report an empty history.
const QString kSinDatos = QStringLiteral("No existen datos para este modelo");
// Complete text of the message shown when the step meets a Null where it needs a number. The part
// before the colon names the step and the rest is the cause, so a change to either part breaks the
// comparison.
const QString kNull = QStringLiteral("Error en GuardarResultados: Uso no válido de Null");
// A missing value in a column table.
constexpr double kFalta = std::numeric_limits<double>::quiet_NaN();

// Turns the NaN marker into a Null that still has the type double, so one list of doubles can hold
// both numbers and blank cells. The test has to be isnan, because NaN compares unequal even to
// itself.
QVariant comoColumna(double v)
{
    return std::isnan(v) ? QVariant(QMetaType::fromType<double>()) : QVariant(v);
}

// The fixture model loaded; the history's rows can then be changed before
// the results step reads them.
struct Historia : valoraciontest::Valoracion
{
    // Sets `columna` of the years from 2018 on (a NaN stores Null).
    bool cambiar(const QString &columna, const QList<double> &valores)
    {
        // Position k in the list stands for year 2018 + k, so the third value goes to 2020 and a
        // shorter list leaves the later years as they were. The column name is spliced into the
        // statement because SQL placeholders bind values, not identifiers. The first failing
        // update stops the loop, with the earlier years already changed.
        for (qsizetype k = 0; k < valores.size(); ++k)
            if (!datatest::ejecutar(
                    mundo.dbPrograma(),
                    QStringLiteral("UPDATE modelo SET %1 = ? WHERE idanomodelo = ? AND ano = ?").arg(columna),
                    { comoColumna(valores[k]), modelo.idano, 2018 + int(k) }))
                return false;
        return true;
    }

    // Takes years out of the visible history without deleting their rows. Call it after loading
    // and before guardarResultados(), which is when the rows are read. An empty list changes
    // nothing and succeeds, which the table rows without hidden years rely on.
    bool ocultar(const QList<int> &anos)
    {
        for (int ano : anos)
            if (!datatest::ejecutar(
                    mundo.dbPrograma(),
                    QStringLiteral("UPDATE modelo SET visible = 0 WHERE idanomodelo = ? AND ano = ?"),
                    { modelo.idano, ano }))
                return false;
        return true;
    }

    // Runs the step under test with the method held in `datos`, so a test that wants another
    // method must set it there before the model is prepared and loaded.
    bool guardarResultados() { return prediccion->GuardarResultados(1, datos.metodo, modelo.idano); }

    // Looks a variable up in slot 0, opening the table on each call so that the row reflects the
    // latest run. Names are written in lower case in the tests and upper-cased here for the
    // search. If the table does not open or has no such row, a warning names the variable and a
    // default row comes back, so callers need no check for absence.
    common::ReportVariableRow fila(const QString &nombre) const
    {
        const auto tabla = store->open(0);
        const std::optional<common::ReportVariableRow> f
            = tabla ? tabla->find(nombre.toUpper()) : std::nullopt;
        if (!f)
            qWarning("no row %s", qPrintable(nombre));
        return f.value_or(common::ReportVariableRow {});
    }
    double valor(const QString &nombre) const { return fila(nombre).valor.toDouble(); }
    bool escrita(const QString &nombre) const { return fila(nombre).rellena; }
    // The error flag is stored apart from the value: a figure can be written and hold a number
    // while still being marked as one that cannot be computed.
    bool marcada(const QString &nombre) const { return fila(nombre).err.toBool(); }

    // Codes of the findings recorded so far, in their stored order and with repeats kept. The
    // tests ask whether code 5 is among them, the check raised for a negative historical mean.
    QList<int> hallazgos()
    {
        QList<int> codigos;
        for (const auto &h : mundo.hallazgos().findings())
            codigos << h.numero;
        return codigos;
    }
};

// The store keeps four decimals.
bool cuatroDecimales(double actual, double esperado)
{
    // Rounding to four decimals moves a value by at most 0.00005, and the limit sits just above
    // that to absorb floating-point noise. For 1250/1500 the store holds 0.8333 against
    // 0.83333..., a difference of about 0.000033, which passes. A NaN on either side fails, since
    // the comparison is then false.
    return std::abs(actual - esperado) < 5.1e-5;
}

// Checks that a variable was written, then its value, then its error flag. It is a macro so that a
// failing QVERIFY2 returns from the test itself and reports the caller's line; inside a function
// it would only leave that function. The do/while wrapper makes it one statement, which lets it be
// the body of a for without braces.
#define QCOMPARE_VARIABLE(h, nombre, esperado, err)                                                          \
    do {                                                                                                     \
        const double actual_ = (h).valor(nombre);                                                            \
        QVERIFY2((h).escrita(nombre), qPrintable(QStringLiteral("%1 not written").arg(nombre)));             \
        QVERIFY2(cuatroDecimales(actual_, (esperado)),                                                       \
                 qPrintable(QStringLiteral("%1: %2, expected %3")                                            \
                                .arg(nombre)                                                                 \
                                .arg(actual_, 0, 'g', 12)                                                    \
                                .arg(double(esperado), 0, 'g', 12)));                                        \
        QVERIFY2((h).marcada(nombre) == (err), qPrintable(QStringLiteral("%1: error flag").arg(nombre)));    \
    } while (false)

// Prepares the fixture and loads the model into the engine. It expands to several statements
// without a wrapper, so use it on a line of its own inside a block, never as the body of an
// unbraced if or for. Anything to be changed in `datos` must be set before it; changes to the
// history's rows come after it.
#define HISTORIA_CARGAR(h)                                                                                   \
    RESULTADOS_PREPARAR((h).mundo, (h).modelo, (h).datos);                                                   \
    QVERIFY((h).cargar())

// A column's values over 2018 on, for a table row.
struct Cambio
{
    QString columna;
    // The first value belongs to 2018, and kFalta leaves that year's cell blank.
    QList<double> valores;
};

} // namespace

// Lets Qt Test carry the list of changes through addColumn and QFETCH. It specialises a Qt
// template, so it must stand outside the anonymous namespace and ahead of the first use of the
// type.
Q_DECLARE_METATYPE(QList<Cambio>)

class TestResultadosHistoria : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the
    // slot of the same name, so the two names must be changed together. The tests that need a
    // model build their own Historia, so changes to its rows do not carry over from one to the
    // next.
    void writesTheStatisticsOfTheFixture();
    void yearLists_data();
    void yearLists();
    void meansFollowTheMethod_data();
    void meansFollowTheMethod();
    void historicalMeanZeroOrNegative_data();
    void historicalMeanZeroOrNegative();
    void figuresWithoutABaseAreNotAvailable();
    void blankTypedCellIsZero_data();
    void blankTypedCellIsZero();
    void missingValueWhereANumberIsNeeded_data();
    void missingValueWhereANumberIsNeeded();
    void hiddenRowsEndTheStep();
    void listJoinRule_data();
    void listJoinRule();
};

// Pins the figures for the unchanged fixture, where the first valued year carries the extra
// weight. For the fixed-asset investments, 300 in 2020 and 200 in the other four years, the mean
// is 0.25 × 200 + 0.1875 × (200 + 300 + 200 + 200) = 218.75.
void TestResultadosHistoria::writesTheStatisticsOfTheFixture()
{
    Historia h;
    HISTORIA_CARGAR(h);
    QVERIFY(h.guardarResultados());
    QCOMPARE(h.preguntasSinFila(), QStringList());
    // Finding 5 belongs to a negative historical mean; the fixture's is 184.
    QVERIFY(!h.hallazgos().contains(5));

    const struct
    {
        const char *nombre;
        double valor;
        // Expected error flag, not a sign of a wrong figure: the two increments have correct
        // values, 230/184 - 1 = 0.25 and 0.25/5 = 0.05, and are still expected to carry it.
        bool err;
    } esperados[] = {
        { "@graficomaxresultadoneto@", 350, false },
        { "@graficominresultadoneto@", -50, false },
        { "@graficomediaresultadoneto@", 221.875, false },
        // The charge the history window stores (dai), not the empty amortizacion.
        { "@grafico_max_dot_amortizacion@", 200, false },
        { "@grafico_min_dot_amortizacion@", 160, false },
        { "@grafico_max_nof@", 20, false },
        { "@grafico_min_nof@", -50, false },
        { "@grafico_max_var_fijo@", 300, false },
        { "@grafico_min_var_fijo@", 200, false },
        // The weighted mean the projection starts from, as an investment.
        { "@flte_var_fijo_media_historica@", 218.75, false },
        { "@grafico_max_evolucion_af@", 4200, false },
        { "@grafico_min_evolucion_af@", 3300, false },
        { "@interes_max@", 49, false },
        { "@interes_min@", 14, false },
        { "@media_prestamos@", 1300, false },
        { "@%ponderacionmedia@", 0.25, false },
        { "@1-%ponderacionmedia/n@", 0.1875, false },
        { "@flteresultadonetomediaproyeccion@", 221.875, false },
        { "@flte_dot_amortizacion_media_proyeccion@", 178.75, false },
        { "@flte_media_ponderada@", 184, false },
        { "@flte_media_historica@", 184, false },
        { "@flte_media_proyeccion@", 230, false },
        { "@media_proyeccion/media_historica@", 1.25, false },
        { "@%incremento_media_proyeccion/media_historica@", 0.25, true },
        { "@%incremento_medio_anual_proyeccion/media_historica@", 0.05, true },
        { "@%obsolescencia_inicial@", 0.203125, false },
        { "@%obsolescencia_final@", 0.3125, false },
        { "@cc_explotacion_inicial@", 550, false },
        { "@cc_explotacion_final@", 640, false },
        { "@af_inicial@", 3300, false },
        { "@af_final@", 4200, false },
        { "@graficoultimoanoresultadoneto@", 350, false },
    };
    // The first mismatch ends the test, so the figures after it in the table go unchecked in that
    // run.
    for (const auto &e : esperados)
        QCOMPARE_VARIABLE(h, QString::fromUtf8(e.nombre), e.valor, e.err);
    // The blanks at both ends are part of the stored text and count in the comparison.
    QCOMPARE(h.fila(QStringLiteral("@PONDERACION_ANOS@")).valortexto, QStringLiteral(" el primer año "));
}

// A row gives the column changes, the years to hide and the texts expected afterwards; lists it
// does not name are not checked. Some columns are listed with their sign turned: the fixture's
// investment of 300 is stored as -300, so 2020 appears under the positive years and as the
// maximum. Net results and free cash flows keep their sign.
void TestResultadosHistoria::yearLists_data()
{
    QTest::addColumn<QList<Cambio>>("cambios");
    QTest::addColumn<QList<int>>("ocultos");
    QTest::addColumn<QVariantMap>("listas");

    QTest::newRow("fixture") << QList<Cambio> {} << QList<int> {}
                             << QVariantMap {
                                    { "@anos_var_fijo_negativo@", "" },
                                    { "@anos_var_fijo_positivo@", "2018, 2019, 2020, 2021 y 2022" },
                                    { "@anos_var_fijo_cero@", "" },
                                    { "@grafico_max_ano_var_fijo@", "2020" },
                                    { "@grafico_min_ano_var_fijo@", "2018, 2019, 2021 y 2022" },
                                    { "@anos_nof_negativo@", "2020" },
                                    { "@anos_nof_positivo@", "2018, 2019, 2021 y 2022" },
                                    { "@grafico_max_ano_nof@", "2018 y 2022" },
                                    { "@grafico_min_ano_nof@", "2020" },
                                    { "@graficomaxanoresultadoneto@", "2022" },
                                    { "@graficominanoresultadoneto@", "2019" },
                                    { "@grafico_max_ano_dot_amortizacion@", "2022" },
                                    { "@grafico_min_ano_dot_amortizacion@", "2018" },
                                    { "@interes_ano_max@", "2019" },
                                    { "@interes_ano_min@", "2022" },
                                    { "@grafico_max_ano_evolucion_af@", "2022" },
                                    { "@grafico_min_ano_evolucion_af@", "2018" },
                                    { "@anos_flte_negativo@", "2019" },
                                    { "@anos_flte_positivo@", "2018, 2020, 2021 y 2022" },
                                    { "@anos_flte_cero@", "" },
                                };
    // v is minus the column: 0, 30, 0, 30, -10; the zero list is not joined.
    QTest::newRow("changes of fixed assets")
        << QList<Cambio> { { "variacionactivofijofuncional", { 0, -30, 0, -30, 10 } } } << QList<int> {}
        << QVariantMap {
               { "@anos_var_fijo_positivo@", "2019 y 2021" }, { "@anos_var_fijo_negativo@", "2022" },
               { "@anos_var_fijo_cero@", "2018, 2020" },      { "@grafico_max_ano_var_fijo@", "2019 y 2021" },
               { "@grafico_min_ano_var_fijo@", "2022" },
           };
    // A later missing change is left out of every list.
    QTest::newRow("change of fixed assets missing later")
        << QList<Cambio> { { "variacionactivofijofuncional", { -200, -200, kFalta, -200, -200 } } }
        << QList<int> {}
        << QVariantMap { { "@anos_var_fijo_positivo@", "2018, 2019, 2021 y 2022" },
                         { "@grafico_max_ano_var_fijo@", "2018, 2019, 2021 y 2022" },
                         { "@grafico_min_ano_var_fijo@", "2018, 2019, 2021 y 2022" } };
    // Only the visible years: v is -100, -50, -80.
    QTest::newRow("working capital, two years hidden")
        << QList<Cambio> { { "nof", { 100, 50, 80, 0, 0 } } } << QList<int> { 2021, 2022 }
        << QVariantMap { { "@anos_nof_negativo@", "2018, 2019 y 2020" },
                         { "@anos_nof_positivo@", "" },
                         { "@anos_nof_cero@", "" },
                         { "@grafico_max_ano_nof@", "2019" },
                         { "@grafico_min_ano_nof@", "2018" } };
    // Ties are listed in full: the 30 of 2019, 2020 and 2022 is the shared maximum, and the -5 of
    // 2021 stands alone as the minimum.
    QTest::newRow("equal highest net results")
        << QList<Cambio> { { "resultado", { 10, 30, 30, -5, 30 } } } << QList<int> {}
        << QVariantMap { { "@graficomaxanoresultadoneto@", "2019, 2020 y 2022" },
                         { "@graficominanoresultadoneto@", "2021" } };
    // The hidden years also hold 0, so they would turn up in the zero list if they were read.
    // Unlike the zero list of the fixed assets, this one does get its last comma changed to "y".
    QTest::newRow("free cash flows, two years hidden")
        << QList<Cambio> { { "flte", { 0, 50, 0, 0, 0 } } } << QList<int> { 2021, 2022 }
        << QVariantMap { { "@anos_flte_cero@", "2018 y 2020" },
                         { "@anos_flte_positivo@", "2019" },
                         { "@anos_flte_negativo@", "" } };
    // A blank charge of a valued year is a charge of 0, in every row.
    QTest::newRow("blank amortisation charges")
        << QList<Cambio> { { "dai", { kFalta, 170, kFalta, 170, 150 } } } << QList<int> {}
        << QVariantMap { { "@grafico_max_ano_dot_amortizacion@", "2019 y 2021" },
                         { "@grafico_min_ano_dot_amortizacion@", "2018 y 2020" } };
    // A blank result counting as 0 lies between -5 and 30, so 2018 and 2020 appear in neither
    // list.
    QTest::newRow("blank net results")
        << QList<Cambio> { { "resultado", { kFalta, 30, kFalta, -5, 30 } } } << QList<int> {}
        << QVariantMap { { "@graficomaxanoresultadoneto@", "2019 y 2022" },
                         { "@graficominanoresultadoneto@", "2021" } };
}

// The order matters: load the model, alter and hide rows, put old texts into the lists, then run
// the step. Seeding the lists first means that one the step skipped would still read "antes" and
// fail the comparison, even where the expected text is empty.
void TestResultadosHistoria::yearLists()
{
    QFETCH(QList<Cambio>, cambios);
    QFETCH(QList<int>, ocultos);
    QFETCH(QVariantMap, listas);
    Historia h;
    HISTORIA_CARGAR(h);
    for (const Cambio &c : cambios)
        QVERIFY(h.cambiar(c.columna, c.valores));
    QVERIFY(h.ocultar(ocultos));
    // Texts of an earlier run: every list is written, empty ones included.
    const auto tabla = h.store->open(0);
    for (auto it = listas.cbegin(); it != listas.cend(); ++it)
        QVERIFY(tabla->write(it.key().toUpper(), std::nullopt, QStringLiteral("antes"), false, nullptr));

    QVERIFY(h.guardarResultados());
    for (auto it = listas.cbegin(); it != listas.cend(); ++it) {
        const common::ReportVariableRow f = h.fila(it.key());
        QVERIFY2(f.rellena, qPrintable(it.key()));
        // Format "T" marks a row that holds a text, so the list is read from valortexto and not
        // from valor.
        QCOMPARE(f.formato, QStringLiteral("T"));
        QCOMPARE(f.valortexto, it.value().toString());
        // An empty list is an empty text: a Null reads "0" in the report's rules.
        QVERIFY2(!f.valortexto.isNull(), qPrintable(it.key()));
    }
}

// The expected means follow from the totals. Net results sum to 1100 over five years, so the
// arithmetic mean is 220. With 18.75 % on each year and 6.25 % more on the last, whose result is
// 350, method 2 gives 206.25 + 21.875 = 228.125.
void TestResultadosHistoria::meansFollowTheMethod_data()
{
    QTest::addColumn<int>("metodo");
    QTest::addColumn<double>("resultado");
    QTest::addColumn<double>("dai");
    QTest::addColumn<double>("flte");
    QTest::addColumn<QString>("ponderacion");
    // Weight 25 % on the last valued year, 18.75 % on each other.
    QTest::newRow("2: last year") << 2 << 228.125 << 181.25 << 191.0 << QStringLiteral(" el último año ");
    // Arithmetic means; the text of an earlier run stays.
    QTest::newRow("3: arithmetic") << 3 << 220.0 << 180.0 << 182.8 << QStringLiteral("antes");
}

void TestResultadosHistoria::meansFollowTheMethod()
{
    QFETCH(int, metodo);
    QFETCH(double, resultado);
    QFETCH(double, dai);
    QFETCH(double, flte);
    QFETCH(QString, ponderacion);
    Historia h;
    // Must come before the load: the preparation receives `datos`, and guardarResultados() reads
    // the method from it again.
    h.datos.metodo = qint16(metodo);
    HISTORIA_CARGAR(h);
    const QString nombre = QStringLiteral("@PONDERACION_ANOS@");
    // Seeds the weighting text so that both outcomes show: method 2 replaces it, while under
    // method 3 finding "antes" afterwards proves that the step did not write it.
    QVERIFY(h.store->open(0)->write(nombre.toUpper(), std::nullopt, QStringLiteral("antes"), false, nullptr));

    QVERIFY(h.guardarResultados());
    QCOMPARE_VARIABLE(h, QStringLiteral("@flteresultadonetomediaproyeccion@"), resultado, false);
    QCOMPARE_VARIABLE(h, QStringLiteral("@flte_dot_amortizacion_media_proyeccion@"), dai, false);
    QCOMPARE_VARIABLE(h, QStringLiteral("@flte_media_ponderada@"), flte, false);
    QCOMPARE_VARIABLE(h, QStringLiteral("@flte_media_historica@"), flte, false);
    // The projected mean stays at 230 whatever the method, so the ratio moves with the historical
    // mean alone: 230/191 is about 1.2042 for method 2.
    QCOMPARE_VARIABLE(h, QStringLiteral("@media_proyeccion/media_historica@"), 230 / flte, false);
    QCOMPARE(h.fila(nombre).valortexto, ponderacion);
}

// With a mean of -100 the ratio is 230/-100 = -2.3 and the increment -2.3 - 1 = -3.3; both are
// written and finding 5 is raised. With a mean of 0 there is nothing to divide by, so the ratio is
// stored as 0 with the error flag, and finding 5 stays out.
void TestResultadosHistoria::historicalMeanZeroOrNegative_data()
{
    QTest::addColumn<double>("media");
    QTest::addColumn<double>("cociente");
    QTest::addColumn<double>("incremento");
    QTest::addColumn<bool>("cocienteMarcado");
    QTest::addColumn<bool>("hallazgo5");
    QTest::newRow("zero: not available") << 0.0 << 0.0 << 0.0 << true << false;
    QTest::newRow("negative: check 5") << -100.0 << -2.3 << -3.3 << false << true;
}

void TestResultadosHistoria::historicalMeanZeroOrNegative()
{
    QFETCH(double, media);
    QFETCH(double, cociente);
    QFETCH(double, incremento);
    QFETCH(bool, cocienteMarcado);
    QFETCH(bool, hallazgo5);
    Historia h;
    HISTORIA_CARGAR(h);
    // The parentheses matter: they build five copies of the mean, one for each year from 2018 to
    // 2022. With braces the list would hold the two values 5 and `media`.
    QVERIFY(h.cambiar(QStringLiteral("mediaponderada_flte"), QList<double>(5, media)));

    QVERIFY(h.guardarResultados());
    QCOMPARE(h.hallazgos().contains(5), hallazgo5);
    QCOMPARE_VARIABLE(h, QStringLiteral("@flte_media_historica@"), media, false);
    QCOMPARE_VARIABLE(h, QStringLiteral("@flte_media_proyeccion@"), 230.0, false);
    QCOMPARE_VARIABLE(h, QStringLiteral("@media_proyeccion/media_historica@"), cociente, cocienteMarcado);
    // The increments carry the flag in every case.
    QCOMPARE_VARIABLE(h, QStringLiteral("@%incremento_media_proyeccion/media_historica@"), incremento, true);
    // The yearly increment is the total divided evenly by five, not a compound rate: -3.3 becomes
    // -0.66.
    QCOMPARE_VARIABLE(h, QStringLiteral("@%incremento_medio_anual_proyeccion/media_historica@"),
                      incremento / 5, true);
}

void TestResultadosHistoria::figuresWithoutABaseAreNotAvailable()
{
    // No fixed assets in the first year: its obsolescence has no base. The
    // last year's tangible assets left blank are 0, not a missing figure.
    Historia h;
    HISTORIA_CARGAR(h);
    QVERIFY(h.cambiar(QStringLiteral("activofijointangible"), { 0, 400, 350, 300, 250 }));
    QVERIFY(h.cambiar(QStringLiteral("activofijomaterial"), { 0, 2200, 2300, 2400, kFalta }));

    QVERIFY(h.guardarResultados());
    // Flagged although @af_inicial@ below still comes to 750 with both asset columns at 0, so a
    // non-zero gross figure is not enough to give the first year a base.
    QCOMPARE_VARIABLE(h, QStringLiteral("@%obsolescencia_inicial@"), 0.0, true);
    // The blank tangible assets count as 0, leaving 250 of intangible assets plus 1250 of
    // depreciation as the base of 1500. The 1700 of @af_final@ adds the 200 of group investments,
    // which the obsolescence leaves out.
    QCOMPARE_VARIABLE(h, QStringLiteral("@%obsolescencia_final@"), 1250.0 / 1500.0, false);
    QCOMPARE_VARIABLE(h, QStringLiteral("@af_inicial@"), 750.0, false);
    QCOMPARE_VARIABLE(h, QStringLiteral("@af_final@"), 1700.0, false);
    QCOMPARE_VARIABLE(h, QStringLiteral("@cc_explotacion_final@"), 640.0, false);
}

// The figures guard against both runs agreeing on a wrong result. Without the group investments,
// for example, the first year's gross fixed assets drop from 3300 to 3200 and the last year's from
// 4200 to 4000. The list of all years starts at 2017, one year before the first valued one.
void TestResultadosHistoria::blankTypedCellIsZero_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QList<int>>("anos");
    QTest::addColumn<QVariantMap>("cifras"); // what the blank run must print
    const QList<int> todos { 2017, 2018, 2019, 2020, 2021, 2022 };
    // The group investments most small companies leave blank: the gross
    // fixed assets of the first and last valued year without them.
    QTest::newRow("group investments, every year")
        << "inversionescontrol" << todos << QVariantMap { { "@af_inicial@", 3200.0 }, { "@af_final@", 4000.0 } };
    QTest::newRow("intangible assets, every year")
        << "activofijointangible" << todos << QVariantMap { { "@af_inicial@", 2850.0 } };
    QTest::newRow("intangible depreciation, every year")
        << "aaactivointangible" << todos << QVariantMap { { "@af_final@", 3850.0 } };
    // The minimum stays at -50 because that is the result of 2019; the 0 of 2018 is above it.
    QTest::newRow("net result, first valued year")
        << "resultado" << QList<int> { 2018 } << QVariantMap { { "@graficominresultadoneto@", -50.0 } };
    QTest::newRow("net result, last year")
        << "resultado" << QList<int> { 2022 } << QVariantMap { { "@graficoultimoanoresultadoneto@", 0.0 } };
    QTest::newRow("interest, every year") << "intereses" << todos << QVariantMap { { "@interes_max@", 0.0 } };
    QTest::newRow("loans, every year") << "prestamos" << todos << QVariantMap { { "@media_prestamos@", 0.0 } };
    // The final figure falls from 640 to 140, so the stocks account for 500 of it.
    QTest::newRow("stocks, last year") << "ext" << QList<int> { 2022 }
                                       << QVariantMap { { "@cc_explotacion_final@", 140.0 } };
    QTest::newRow("amortisation charge, first valued year")
        << "dai" << QList<int> { 2018 } << QVariantMap { { "@grafico_min_dot_amortizacion@", 0.0 } };
}

// The history step after a load, with `columna` of `anos` typed as 0 and
// then left blank: every variable the step writes is the same, and the
// blank run prints the figures of the table.
void TestResultadosHistoria::blankTypedCellIsZero()
{
    QFETCH(QString, columna);
    QFETCH(QList<int>, anos);
    QFETCH(QVariantMap, cifras);
    Historia h;
    HISTORIA_CARGAR(h);
    // Runs the whole sequence for one cell value and returns the written variables as
    // "value|text|flag" by name. A failure along the way returns an empty map, which the checks
    // after the runs turn into a test failure.
    const auto correr = [&](const QVariant &valor) {
        QMap<QString, QString> escritas;
        for (int ano : anos)
            if (!datatest::ejecutar(
                    h.mundo.dbPrograma(),
                    QStringLiteral("UPDATE modelo SET %1 = ? WHERE idanomodelo = ? AND ano = ?").arg(columna),
                    { valor, h.modelo.idano, ano }))
                return escritas;
        QString porque;
        // Clears the variables, texts included, so that nothing left by the previous run can pass
        // for output of this one.
        if (!h.store->open(0)->reset(false, &porque, true))
            return escritas;
        h.mundo.mensajes().clear();
        // The model is loaded again because the cells have just changed in the database; running
        // the step alone would leave out what the load does with blank cells.
        if (!h.prediccion->CargarDatos(h.modelo.idano, h.datos.metodo, float(h.datos.g), h.datos.valorada,
                                       h.datos.valoradora, h.datos.solicitante)
            || !h.guardarResultados())
            return escritas;
        for (const common::ReportVariableRow &f : h.store->open(0)->rows())
            if (f.rellena)
                escritas.insert(f.nombre, QStringLiteral("%1|%2|%3")
                                              .arg(f.valor.toString(), f.valortexto, f.err.toString()));
        return escritas;
    };
    const QMap<QString, QString> conCero = correr(0.0);
    // Without this check two failed runs would give two empty maps and compare as equal.
    QVERIFY(!conCero.isEmpty());
    // The blank run has to be the last one, since the figures at the end of the test are read from
    // what it leaves in the store.
    const QMap<QString, QString> enBlanco = correr(comoColumna(kFalta));
    QCOMPARE(h.mundo.mensajes().texts().filter(QStringLiteral("Error")), QStringList());
    // Comparing the names first catches a variable that one run wrote and the other did not; the
    // loop below walks only the names of the zero run.
    QCOMPARE(enBlanco.keys(), conCero.keys());
    for (auto it = conCero.cbegin(); it != conCero.cend(); ++it)
        QVERIFY2(enBlanco.value(it.key()) == it.value(),
                 qPrintable(it.key() + u' ' + enBlanco.value(it.key()) + QStringLiteral(" against ") + it.value()));
    for (auto it = cifras.cbegin(); it != cifras.cend(); ++it)
        QCOMPARE_VARIABLE(h, it.key(), it.value().toDouble(), false);
}

// Each row blanks one cell and names two variables, the last one written before the step stops and
// the first one left unwritten. Together they fix the point of failure, so changing the order of
// the step's writes means changing this table.
void TestResultadosHistoria::missingValueWhereANumberIsNeeded_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<int>("ano");
    QTest::addColumn<QString>("ultimaEscrita");
    QTest::addColumn<QString>("primeraSinEscribir");
    QTest::newRow("historical mean") << "mediaponderada_flte" << 2018 << "@flte_media_ponderada@"
                                     << "@flte_media_historica@";
    QTest::newRow("first change of fixed assets")
        << "variacionactivofijofuncional" << 2018 << "@graficoultimoanoresultadoneto@"
        << "@anos_var_fijo_negativo@";
    // The blank is in 2021, not in the first year, and still ends the step. The change of fixed
    // assets differs: a blank in a later year is just left out of its lists.
    QTest::newRow("working capital, any row") << "nof" << 2021 << "@grafico_min_ano_var_fijo@"
                                              << "@anos_nof_negativo@";
    // The charts that draw these columns end the step first.
    QTest::newRow("first interest saving") << "ahorrointereses" << 2018 << "@pendiente_flte@"
                                           << "@pendiente_intereses@";
    QTest::newRow("first gross fixed assets") << "activofijofuncionalbruto" << 2018 << "@interes_ano_min@"
                                              << "@grafico_max_ano_evolucion_af@";
}

void TestResultadosHistoria::missingValueWhereANumberIsNeeded()
{
    QFETCH(QString, columna);
    QFETCH(int, ano);
    QFETCH(QString, ultimaEscrita);
    QFETCH(QString, primeraSinEscribir);
    Historia h;
    HISTORIA_CARGAR(h);
    QVERIFY(datatest::ejecutar(
        h.mundo.dbPrograma(),
        QStringLiteral("UPDATE modelo SET %1 = ? WHERE idanomodelo = ? AND ano = ?").arg(columna),
        { comoColumna(kFalta), h.modelo.idano, ano }));

    // The failure is reported twice, by the return value and by a message, and the message must be
    // the last one shown.
    QVERIFY(!h.guardarResultados());
    QCOMPARE(h.mundo.mensajes().texts().last(), kNull);
    QCOMPARE(h.mundo.mensajes().records().last().icon, common::MessageIcon::Exclamation);
    // What was written stays; nothing after it is.
    QVERIFY(h.escrita(ultimaEscrita));
    QVERIFY(!h.escrita(primeraSinEscribir));
    // These two stay unwritten wherever the step stopped, so in all the rows of the table the
    // failure comes before them.
    QVERIFY(!h.escrita(QStringLiteral("@PONDERACION_ANOS@")));
    QVERIFY(!h.escrita(QStringLiteral("@n_anos_historicos@")));
}

// Hides all six years, 2017 included, so the first trend line has no points at all, while it needs
// at least two different x values.
void TestResultadosHistoria::hiddenRowsEndTheStep()
{
    Historia h;
    HISTORIA_CARGAR(h);
    QVERIFY(h.ocultar({ 2017, 2018, 2019, 2020, 2021, 2022 }));

    // The first chart that reads a slope without a trend line ends the step
    // before the history is read.
    QVERIFY(!h.guardarResultados());
    QCOMPARE(
        h.mundo.mensajes().texts().last(),
        QStringLiteral("Error en GuardarResultados: La línea de tendencia necesita al menos dos valores de "
                       "x distintos"));
    QVERIFY(!h.mundo.mensajes().texts().contains(kSinDatos));
    // Names taken from different parts of the step, to show that none of its history figures was
    // written before it stopped.
    for (const char *nombre : { "@graficomaxresultadoneto@", "@media_prestamos@", "@1-%ponderacionmedia/n@",
                                "@flteresultadonetomediaproyeccion@", "@flte_media_historica@", "@af_final@",
                                "@anos_flte_cero@", "@PONDERACION_ANOS@", "@n_anos_historicos@" })
        QVERIFY2(!h.escrita(QString::fromUtf8(nombre)), nombre);
}

// The rule replaces the last comma by " y" and keeps the rest, so the blank after the comma
// becomes the one after the "y". A text without a comma, the empty one included, comes back
// unchanged.
void TestResultadosHistoria::listJoinRule_data()
{
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("unida");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("one year") << "2004"
                              << "2004";
    QTest::newRow("two years") << "2004, 2005"
                               << "2004 y 2005";
    QTest::newRow("three years") << "2004, 2005, 2007"
                                 << "2004, 2005 y 2007";
    // Only the last comma; what followed it stays as it was.
    QTest::newRow("no blank after it") << "2004,2005"
                                       << "2004 y2005";
    QTest::newRow("comma at the end") << "2004, 2005,"
                                      << "2004, 2005 y";
}

void TestResultadosHistoria::listJoinRule()
{
    QFETCH(QString, lista);
    QFETCH(QString, unida);
    // Calls the rule directly, so this test needs neither a model nor a database.
    QCOMPARE(valuation::CambiarUltimaComaPorY(lista), unida);
}

// The include after it brings in the code moc generates for this test class, which is needed
// because the class with Q_OBJECT is declared in a .cpp and not in a header.
VENNICK_TEST_MAIN(TestResultadosHistoria)
#include "tst_resultadoshistoria.moc"
