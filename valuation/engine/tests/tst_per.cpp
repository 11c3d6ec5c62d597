// The price-earnings analysis: the market's variables from per_bolsa (a
// copy of quintara's built report database) in its stored order, the ranks
// of the company's three ratios, and the failures that end it with its own
// message while the caller goes on. Every name is looked up among the rows
// of the shipped variables table.
#include "common/tests/support/testenvironment.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/tests/support/resultadosfixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>
#include <optional>

using common::MessageIcon;
using valoraciontest::Modelo;
using valoraciontest::Mundo;
using valuation::OPrediccion;

namespace {

// One year of the market series.
struct AnoBolsa
{
    int ano = 0;
    QVariant valor;
};

// A market stored in this order, not by year nor by value.
const QList<AnoBolsa> kMercado { { 2015, 18 }, { 2016, 12 }, { 2017, 22 },
                                 { 2018, 14 }, { 2019, 26 }, { 2020, 16 } };

// Replaces per_bolsa's rows: keys from 1 in list order, inserted last key
// first so that only the key orders them; the derived columns as given.
bool sembrar(Mundo &mundo, const QList<AnoBolsa> &anos, double q1 = 14, double q3 = 22, double rango = 50)
{
    QSqlQuery q(mundo.dbInformes());
    if (!q.exec(QStringLiteral("DELETE FROM per_bolsa")))
        return false;
    for (qsizetype k = anos.size() - 1; k >= 0; --k) {
        q.prepare(QStringLiteral("INSERT INTO per_bolsa (id, ano, valor, per_q1_bolsa, per_q3_bolsa, "
                                 "rangopercentilermediobolsa) VALUES (?, ?, ?, ?, ?, ?)"));
        const QVariant valor
            = anos[k].valor.isValid() ? anos[k].valor : QVariant(QMetaType::fromType<double>());
        for (const QVariant &v : QVariantList { k + 1, anos[k].ano, valor, q1, q3, rango })
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning("per_bolsa: %s", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

// A world whose per_bolsa holds the years given, the program's store over
// its report database and a valuation object writing into it.
struct Bolsa
{
    Mundo mundo;
    std::unique_ptr<workspace::LocalReportVariables> store;
    std::unique_ptr<common::ReportVariableTable> rst;
    std::unique_ptr<OPrediccion> prediccion;
    void crear()
    {
        store = valoraciontest::almacenResultados(mundo);
        rst = store->open(0);
        auto entradas = mundo.entradas({ 0.5 });
        entradas.variables = store.get();
        prediccion = std::make_unique<OPrediccion>(entradas);
    }
    void calcular(double medio, double minimo, double maximo)
    {
        prediccion->GuardarResultados_PER(*rst, medio, minimo, maximo);
    }
    // The row, when this run wrote it.
    std::optional<common::ReportVariableRow> escrita(const QString &nombre)
    {
        const std::optional<common::ReportVariableRow> f = rst->find(nombre.toUpper());
        return f && f->rellena ? f : std::nullopt;
    }
};

#define PREPARAR_BOLSA(bolsa, anos)                                                                          \
    VALORACION_PREPARAR((bolsa).mundo, Modelo());                                                            \
    QVERIFY(sembrar((bolsa).mundo, (anos)));                                                                 \
    (bolsa).crear()

const QStringList kVariables {
    QStringLiteral("@ano_inicial_per@"),
    QStringLiteral("@per_q1_bolsa@"),
    QStringLiteral("@per_q3_bolsa@"),
    QStringLiteral("@rangopercentil_per_medio_bolsa@"),
    QStringLiteral("@ano_final_per@"),
    QStringLiteral("@PER_MAX_BOLSA@"),
    QStringLiteral("@año_PER_MAX_BOLSA@"),
    QStringLiteral("@PER_medio_BOLSA@"),
    QStringLiteral("@PER_MIN_BOLSA@"),
    QStringLiteral("@año_PER_MIN_BOLSA@"),
    QStringLiteral("@rangopercentil_per_medio@"),
};

// The ranks are compared to 1e-6 absolute: the step's single precision
// shows in the seventh decimal.
bool mismoRango(double a, double b)
{
    return std::abs(a - b) <= 1e-6;
}

#define QCOMPARE_RANGO(actual, esperado)                                                                     \
    QVERIFY2(mismoRango((actual), (esperado)),                                                               \
             qPrintable(QStringLiteral("%1: %2, expected %3")                                                \
                            .arg(QStringLiteral(#actual))                                                    \
                            .arg((actual), 0, 'g', 12)                                                       \
                            .arg((esperado), 0, 'g', 12)))

} // namespace

class TestPer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marketVariablesAndTheThreeRanks();
    void ranks_data();
    void ranks();
    void storedOrderGivesTheYearsAndBreaksTies();
    void failuresShowTheirMessageAndKeepTheRanks_data();
    void failuresShowTheirMessageAndKeepTheRanks();
};

void TestPer::marketVariablesAndTheThreeRanks()
{
    Bolsa b;
    PREPARAR_BOLSA(b, kMercado);

    b.calcular(20, 16, 24);

    QCOMPARE(b.mundo.mensajes().texts(), QStringList());
    const struct
    {
        const char *nombre;
        QVariant valor; // a text for the years
    } esperadas[] = {
        { "@ano_inicial_per@", QStringLiteral("2015") },
        { "@per_q1_bolsa@", 14.0 },
        { "@per_q3_bolsa@", 22.0 },
        { "@rangopercentil_per_medio_bolsa@", 50.0 },
        { "@ano_final_per@", QStringLiteral("2020") },
        { "@PER_MAX_BOLSA@", 26.0 },
        { "@año_PER_MAX_BOLSA@", QStringLiteral("2019") },
        { "@PER_medio_BOLSA@", 18.0 },
        { "@PER_MIN_BOLSA@", 12.0 },
        { "@año_PER_MIN_BOLSA@", QStringLiteral("2016") },
        { "@rangopercentil_per_medio@", 75.0 }, // the store keeps four decimals
    };
    for (const auto &e : esperadas) {
        const QString nombre = QString::fromUtf8(e.nombre);
        const auto fila = b.escrita(nombre);
        QVERIFY2(fila, qPrintable(nombre + QStringLiteral(" not written")));
        QVERIFY2(!fila->err.toBool(), qPrintable(nombre));
        if (e.valor.typeId() == QMetaType::QString)
            QCOMPARE(fila->valortexto, e.valor.toString());
        else
            QVERIFY2(fila->valor.toDouble() == e.valor.toDouble(),
                     qPrintable(nombre + QStringLiteral(": ") + fila->valor.toString()));
    }
    QCOMPARE_RANGO(b.prediccion->percentilPerMedio(), 75.00000223517418);
    QCOMPARE_RANGO(b.prediccion->percentilPerMin(), 50.0);
    QCOMPARE_RANGO(b.prediccion->percentilPerMax(), 91.66667088866234);
}

void TestPer::ranks_data()
{
    QTest::addColumn<QList<AnoBolsa>>("mercado");
    QTest::addColumn<double>("per");
    QTest::addColumn<double>("rango");
    // Walk and interpolation, k steps of a single-precision 1/N.
    QTest::newRow("mean") << kMercado << 20.0 << 75.00000223517418;
    QTest::newRow("on a value") << kMercado << 16.0 << 50.0;
    QTest::newRow("upper") << kMercado << 24.0 << 91.66667088866234;
    QTest::newRow("just above the lowest") << kMercado << 12.5 << 20.83333395421505;
    // The sentinels are not scaled.
    QTest::newRow("lowest") << kMercado << 12.0 << 0.0;
    QTest::newRow("highest") << kMercado << 26.0 << 100.0;
    QTest::newRow("below") << kMercado << 11.0 << -5.0;
    QTest::newRow("above") << kMercado << 27.0 << 105.0;
    // Equal market years are all counted once p reaches them.
    const QList<AnoBolsa> empates { { 2001, 10 }, { 2002, 20 }, { 2003, 20 }, { 2004, 30 } };
    QTest::newRow("at a tie") << empates << 20.0 << 75.0;
    QTest::newRow("past a tie") << empates << 25.0 << 87.5;
    // One year: lowest and highest at once, the last test wins.
    const QList<AnoBolsa> uno { { 2001, 15 } };
    QTest::newRow("one year, equal") << uno << 15.0 << 100.0;
    QTest::newRow("one year, below") << uno << 14.0 << -5.0;
    QTest::newRow("one year, above") << uno << 16.0 << 105.0;
}

// The same rule for the mean, lower and upper ratio.
void TestPer::ranks()
{
    QFETCH(QList<AnoBolsa>, mercado);
    QFETCH(double, per);
    QFETCH(double, rango);
    Bolsa b;
    PREPARAR_BOLSA(b, mercado);

    b.calcular(per, per, per);

    QCOMPARE(b.mundo.mensajes().texts(), QStringList());
    QCOMPARE_RANGO(b.prediccion->percentilPerMedio(), rango);
    QCOMPARE_RANGO(b.prediccion->percentilPerMin(), rango);
    QCOMPARE_RANGO(b.prediccion->percentilPerMax(), rango);
}

void TestPer::storedOrderGivesTheYearsAndBreaksTies()
{
    Bolsa b;
    const QList<AnoBolsa> anos { { 2020, 15 }, { 2015, 30 }, { 2018, 10 }, { 2016, 30 }, { 2019, 10 } };
    PREPARAR_BOLSA(b, anos);

    b.calcular(20, 16, 24);

    QCOMPARE(b.mundo.mensajes().texts(), QStringList());
    QCOMPARE(b.escrita(QStringLiteral("@ano_inicial_per@"))->valortexto, QStringLiteral("2020"));
    QCOMPARE(b.escrita(QStringLiteral("@ano_final_per@"))->valortexto, QStringLiteral("2019"));
    QCOMPARE(b.escrita(QStringLiteral("@año_PER_MAX_BOLSA@"))->valortexto, QStringLiteral("2015"));
    QCOMPARE(b.escrita(QStringLiteral("@año_PER_MIN_BOLSA@"))->valortexto, QStringLiteral("2018"));
    QCOMPARE(b.escrita(QStringLiteral("@PER_medio_BOLSA@"))->valor.toDouble(), 19.0);
}

void TestPer::failuresShowTheirMessageAndKeepTheRanks_data()
{
    QTest::addColumn<QString>("rotura"); // SQL run on the report database after a good run
    QTest::addColumn<QList<AnoBolsa>>("mercado"); // then sown, unless the table is gone
    QTest::addColumn<QString>("descripcion"); // empty: the database's
    QTest::addColumn<int>("escritas"); // of kVariables, in order
    QTest::newRow("empty table") << QStringLiteral("DELETE FROM per_bolsa") << QList<AnoBolsa>()
                                 << QStringLiteral("No hay registro actual") << 0;
    QTest::newRow("null value") << QString() << QList<AnoBolsa> { { 2015, 18 }, { 2016, QVariant() } }
                                << QStringLiteral("Uso no válido de Null") << 5;
    QTest::newRow("no table") << QStringLiteral("DROP TABLE per_bolsa") << QList<AnoBolsa>() << QString()
                              << 0;
}

// Variables stored stay, ranks not reached keep their values, and no
// error leaves the method.
void TestPer::failuresShowTheirMessageAndKeepTheRanks()
{
    QFETCH(QString, rotura);
    QFETCH(QList<AnoBolsa>, mercado);
    QFETCH(QString, descripcion);
    QFETCH(int, escritas);
    Bolsa b;
    PREPARAR_BOLSA(b, kMercado);
    b.calcular(20, 16, 24);
    QCOMPARE(b.mundo.mensajes().texts(), QStringList());
    QString error;
    QVERIFY2(b.rst->reset(false, &error), qPrintable(error));

    QSqlQuery q(b.mundo.dbInformes());
    if (!rotura.isEmpty())
        QVERIFY2(q.exec(rotura), qPrintable(q.lastError().text()));
    if (!mercado.isEmpty())
        QVERIFY(sembrar(b.mundo, mercado));
    b.calcular(12.5, 11, 27);

    const QString prefijo = QStringLiteral("Error en Guardarresultados_PER:");
    QCOMPARE(b.mundo.mensajes().count(), 1);
    const auto mensaje = b.mundo.mensajes().last();
    QCOMPARE(mensaje.icon, MessageIcon::Critical);
    if (descripcion.isEmpty()) {
        // The description follows the colon directly.
        QVERIFY2(mensaje.text.startsWith(prefijo) && mensaje.text.size() > prefijo.size()
                     && mensaje.text.at(prefijo.size()) != u' ',
                 qPrintable(mensaje.text));
    } else {
        QCOMPARE(mensaje.text, prefijo + descripcion);
    }
    for (qsizetype i = 0; i < kVariables.size(); ++i)
        QVERIFY2(b.escrita(kVariables[i]).has_value() == (i < escritas), qPrintable(kVariables[i]));
    QCOMPARE_RANGO(b.prediccion->percentilPerMedio(), 75.00000223517418);
    QCOMPARE_RANGO(b.prediccion->percentilPerMin(), 50.0);
    QCOMPARE_RANGO(b.prediccion->percentilPerMax(), 91.66667088866234);
}

VENNICK_TEST_MAIN(TestPer)
#include "tst_per.moc"
