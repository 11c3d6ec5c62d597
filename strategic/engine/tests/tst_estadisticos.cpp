// The results model and the statistics of a run over rows of the run table
// written by hand: the percentile of a year (from the table and from the
// run's copy of the measures), the share of experiments below a threshold
// with its band, the lowest and highest of the years, the keys of the
// per-year collection, and every figure of the nine statistics against the
// queries over the table. The plan row lives in the company database (the
// engine under test); the run table in SQLite.
#include "common/randomsource.h"
#include "common/uniformsource.h"
#include "common/vberror.h"
#include "statements/tests/support/vberrorof.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/medidasrun.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/engine/tests/support/filasrun.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

using namespace estrategiatest;
using strategic::CDatos;

namespace {

constexpr int kAnoNmenos1 = 2024;
constexpr int kN1 = kAnoNmenos1 + 2;

// A calculation object on a world whose run table the test fills.
struct Caso
{
    Mundo mundo;
    common::ScriptedSource aleatorios { {} };
    std::unique_ptr<CDatos> datos;
    qint64 clave = 1;

    bool preparar(QString *why, bool *sinServidor)
    {
        Modelo m;
        m.anoNmenos1 = kAnoNmenos1;
        m.filaNmenos1 = m.filaN = m.definiciones = m.filaPolitica = m.prestamo = false;
        if (!mundo.prepararConModelo(m, why, sinServidor))
            return false;
        datos = std::make_unique<CDatos>(mundo.entradas(aleatorios));
        datos->desde = m.fechaInicio();
        datos->Idano = m.idano;
        datos->idempresa = m.idempresa;
        auto &p = datos->Politicas_Estrategicas;
        p.TestStress = true;
        p.Probabilidad_Maxima_Default = common::Currency(5.0);
        p.Probabilidad_Maxima_Quiebra = common::Currency(10.0);
        // Years N-1 and N: the capital of N gives the threshold of "NPA".
        for (const char *k : { "Año N-1", "Año N" }) {
            auto b = std::make_shared<statements::C_Balance_Situacion>();
            b->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.Capitar_escriturado = 300000.0;
            datos->Estados_Financieros.Balances.Add(b, QString::fromUtf8(k));
        }
        return true;
    }

    // One row per (experiment, year) with the value of `valor` in every
    // measure column, inside one transaction.
    bool filas(int experimentos, const std::function<double(int, int)> &valor, bool conMasProbable = true)
    {
        QSqlDatabase db = mundo.dbInformes();
        if (!db.transaction())
            return false;
        for (int e = conMasProbable ? 0 : 1; e <= experimentos; ++e) {
            for (int ano = kN1; ano < kN1 + 3; ++ano) {
                Campos medidas;
                for (const EstadisticoEsperado &x : nueveEstadisticos())
                    medidas << qMakePair(x.columna, QVariant(valor(e, ano)));
                medidas.removeLast(); // npa twice
                if (!insertarFilaRun(db, clave++, ano, e, e == 0, medidas))
                    return false;
            }
        }
        return db.commit();
    }
};

// 1..n in a shuffled order, so that the k-th smallest value is k.
std::vector<double> barajados(int n, quint32 semilla)
{
    std::vector<double> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), 1.0);
    QRandomGenerator g(semilla);
    std::shuffle(v.begin(), v.end(), g);
    return v;
}

} // namespace

class TestEstadisticos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void percentilX_data();
    void percentilX();
    void percentilXFallos();
    void seleccionComoOrdenCompleto_data();
    void seleccionComoOrdenCompleto();
    void porExperimento_data();
    void porExperimento();
    void semiancho_data();
    void semiancho();
    void minimoMaximoAbsoluto_data();
    void minimoMaximoAbsoluto();
    void itemPorNumeroYTexto();
    void coincideConConsultas();
    void percentilDePoliticaFueraDeByte();
    void sinFilasDelTipo();
    void sinTestDeEstres_data();
    void sinTestDeEstres();
};

void TestEstadisticos::percentilX_data()
{
    QTest::addColumn<int>("filas");
    QTest::addColumn<double>("porcentaje");
    QTest::addColumn<double>("esperado");
    QTest::addColumn<bool>("deLaCopia");

    for (const bool copia : { false, true }) {
        const char *f = copia ? "run's copy" : "run table";
        QTest::addRow("%s: 25 over 100 rows gives the 26th", f) << 100 << 25.0 << 26.0 << copia;
        QTest::addRow("%s: 50 over 7 rows gives the 4th", f) << 7 << 50.0 << 4.0 << copia;
        QTest::addRow("%s: 0 gives the smallest", f) << 10 << 0.0 << 1.0 << copia;
        QTest::addRow("%s: 99.9 over 10 gives the largest", f) << 10 << 99.9 << 10.0 << copia;
    }
}

void TestEstadisticos::percentilX()
{
    QFETCH(int, filas);
    QFETCH(double, porcentaje);
    QFETCH(double, esperado);
    QFETCH(bool, deLaCopia);
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    // Years N+1 and N+2 have `filas` stress-test values; N+3 has none. The
    // most probable rows lie below everything and must not count.
    const std::vector<double> v1 = barajados(filas, 11);
    const std::vector<double> v2 = barajados(filas, 12);
    const QSqlDatabase db = c.mundo.dbInformes();
    for (int i = 0; i < filas; ++i) {
        QVERIFY(
            insertarFilaRun(db, c.clave++, kN1, i + 1, false, { { QStringLiteral("pyg1"), v1[size_t(i)] } }));
        QVERIFY(insertarFilaRun(db, c.clave++, kN1 + 1, i + 1, false,
                                { { QStringLiteral("pyg1"), 100.0 + v2[size_t(i)] } }));
    }
    QVERIFY(insertarFilaRun(db, c.clave++, kN1, 0, true, { { QStringLiteral("pyg1"), -50.0 } }));
    QVERIFY(insertarFilaRun(db, c.clave++, kN1 + 1, 0, true, { { QStringLiteral("pyg1"), -50.0 } }));

    std::shared_ptr<strategic::c_Estadistico> estadistico;
    if (deLaCopia) {
        c.datos->Politicas_Estrategicas.NumeroExperimentos = qint16(filas);
        c.datos->CalcularEstadisticos();
        estadistico = c.datos->Estadisticos.Item(QStringLiteral("pyg1"));
        // Emptied behind the copy: the figures still come from the copy.
        QVERIFY(ejecutar(db, QStringLiteral("DELETE FROM contablebpgc")));
    } else {
        estadistico = std::make_shared<strategic::c_Estadistico>();
        estadistico->variable = QStringLiteral("PYG1");
    }
    double a1 = -1.0;
    double a2 = -1.0;
    double a3 = -1.0;
    estadistico->Percentil_X(porcentaje, c.datos->desde, a1, a2, a3, c.mundo.informes());
    QCOMPARE(a1, esperado);
    QCOMPARE(a2, 100.0 + esperado);
    QCOMPARE(a3, -1.0);

    // Several percentages over the values read once give what one call
    // after another gives, the outputs carried over.
    std::array<double, 3> salidas { -1.0, -1.0, -1.0 };
    std::vector<std::array<double, 3>> unaAUna;
    for (const double p : { 75.0, porcentaje, 25.0 }) {
        estadistico->Percentil_X(p, c.datos->desde, salidas[0], salidas[1], salidas[2], c.mundo.informes());
        unaAUna.push_back(salidas);
    }
    const std::vector<std::array<double, 3>> juntas = estadistico->Percentiles_X(
        { 75.0, porcentaje, 25.0 }, c.datos->desde, { -1.0, -1.0, -1.0 }, c.mundo.informes());
    QVERIFY(juntas == unaAUna);
    QCOMPARE(juntas.at(1).at(0), esperado);
}

void TestEstadisticos::percentilXFallos()
{
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    QVERIFY(insertarFilaRun(c.mundo.dbInformes(), 1, kN1, 1, false, { { QStringLiteral("npa"), 5.0 } }));
    strategic::c_Estadistico e;
    e.variable = QStringLiteral("npa");
    double a1 = -1.0;
    double a2 = -1.0;
    double a3 = -1.0;
    // A percentage of 100 leaves no current row.
    QCOMPARE(statementstest::vbErrorOf(
                 [&] { e.Percentil_X(100.0, c.datos->desde, a1, a2, a3, c.mundo.informes()); }),
             3021);
    QCOMPARE(a1, -1.0);
    // A column that is no measure never reaches SQL.
    e.variable = QStringLiteral("npa; DROP TABLE contablebpgc");
    QVERIFY(statementstest::vbErrorOf(
                [&] { e.Percentil_X(50.0, c.datos->desde, a1, a2, a3, c.mundo.informes()); })
            != 0);
    QCOMPARE(primerValor(c.mundo.dbInformes(), QStringLiteral("SELECT COUNT(*) FROM contablebpgc")).toInt(),
             1);
    e.variable = QStringLiteral("pyg2");
    QVERIFY(statementstest::vbErrorOf(
                [&] { e.Percentil_X(50.0, c.datos->desde, a1, a2, a3, c.mundo.informes()); })
            != 0);
}

void TestEstadisticos::seleccionComoOrdenCompleto_data()
{
    QTest::addColumn<int>("n");
    // 0: distinct values; 1: a handful of values, many ties; 2: distinct
    // values with a tenth of them Null.
    QTest::addColumn<int>("forma");
    for (const int n : { 1, 2, 3, 4, 7, 10, 101, 1000, 10000, 32767 }) {
        for (const int forma : { 0, 1, 2 })
            QTest::addRow("%d values, shape %d", n, forma) << n << forma;
    }
}

// The value picked by selection is, to the last bit, the one at the same
// position of the values sorted in full (Nulls first, then ascending); a
// Null there is the same error.
void TestEstadisticos::seleccionComoOrdenCompleto()
{
    QFETCH(int, n);
    QFETCH(int, forma);
    QRandomGenerator g(quint32(n * 3 + forma));
    std::vector<double> valores(static_cast<size_t>(n));
    for (double &v : valores) {
        if (forma == 2 && g.bounded(10) == 0)
            v = std::nan("");
        else if (forma == 1)
            v = double(g.bounded(5)) * 1234.5 - 3000.0;
        else
            v = (g.generateDouble() - 0.3) * 1e6;
    }
    std::vector<double> ordenados = valores;
    std::stable_sort(ordenados.begin(), ordenados.end(), [](double a, double b) {
        return std::isnan(a) ? !std::isnan(b) : (!std::isnan(b) && a < b);
    });
    for (const double p : { 0.0, 1.0, 5.0, 10.0, 33.3, 50.0, 66.7, 90.0, 99.0, 99.9, 99.99 }) {
        const qint64 k = qint64(std::floor(p / 100.0 * double(n)));
        std::vector<double> copia = valores;
        if (std::isnan(ordenados[size_t(k)])) {
            QCOMPARE(statementstest::vbErrorOf([&] { strategic::valorEnPercentil(copia, p); }), 94);
            continue;
        }
        const double elegido = strategic::valorEnPercentil(copia, p);
        QVERIFY2(elegido == ordenados[size_t(k)],
                 qPrintable(QStringLiteral("%1 %: %2 against %3")
                                .arg(p)
                                .arg(elegido, 0, 'g', 17)
                                .arg(ordenados[size_t(k)], 0, 'g', 17)));
    }
    // 100 % lies past the last value.
    std::vector<double> copia = valores;
    QCOMPARE(statementstest::vbErrorOf([&] { strategic::valorEnPercentil(copia, 100.0); }), 3021);
}

void TestEstadisticos::porExperimento_data()
{
    QTest::addColumn<QList<int>>("bajoEnN1");
    QTest::addColumn<QList<int>>("bajoEnN2");
    QTest::addColumn<double>("probabilidad");
    QTest::addColumn<double>("inferior");
    QTest::addColumn<double>("superior");

    // Experiment 3 is below 0 in two years: once in the share of the
    // experiments, once in each year's share.
    QTest::newRow("7 below in some year")
        << QList<int> { 1, 2, 3, 4 } << QList<int> { 3, 5, 6, 7 } << 7.0 << 0.0 << 16.8;
    QList<int> todos(100);
    std::iota(todos.begin(), todos.end(), 1);
    QTest::newRow("all below") << todos << QList<int> {} << 100.0 << 90.2 << 100.0;
    QTest::newRow("none below: only the upper bound, not capped")
        << QList<int> {} << QList<int> {} << 0.0 << 0.0 << 9.8;
}

void TestEstadisticos::porExperimento()
{
    QFETCH(QList<int>, bajoEnN1);
    QFETCH(QList<int>, bajoEnN2);
    QFETCH(double, probabilidad);
    QFETCH(double, inferior);
    QFETCH(double, superior);
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    c.datos->Politicas_Estrategicas.NumeroExperimentos = 100;
    QVERIFY(c.filas(100, [&](int e, int ano) {
        if ((ano == kN1 && bajoEnN1.contains(e)) || (ano == kN1 + 1 && bajoEnN2.contains(e)))
            return -10.0 - e;
        return 1000.0 + e;
    }));
    c.datos->CalcularEstadisticos();
    QCOMPARE(c.mundo.mensajes().count(), 0);
    const auto e = c.datos->Estadisticos.Item(QStringLiteral("PYG20"));
    const auto &x = e->AnalisisPorExperimento;
    QCOMPARE(x.Probabilidad_Default.toDouble(), probabilidad);
    QCOMPARE(x.Probabilidad_default_Inferior.toDouble(), inferior);
    QCOMPARE(x.Probabilidad_default_Superior.toDouble(), superior);
    QCOMPARE(e->AnalisisPorAños.Item(kN1)->Probabilidad_Default.toDouble(), double(bajoEnN1.size()));
    QCOMPARE(e->AnalisisPorAños.Item(kN1 + 1)->Probabilidad_Default.toDouble(), double(bajoEnN2.size()));
    QCOMPARE(e->AnalisisPorAños.Item(kN1 + 2)->Probabilidad_Default.toDouble(), 0.0);
}

void TestEstadisticos::semiancho_data()
{
    QTest::addColumn<int>("experimentos");
    QTest::addColumn<double>("semiancho");
    QTest::newRow("N = 1") << 1 << 98.0;
    QTest::newRow("N = 100") << 100 << 9.8;
    QTest::newRow("N = 1000") << 1000 << 3.099;
}

void TestEstadisticos::semiancho()
{
    QFETCH(int, experimentos);
    QFETCH(double, semiancho);
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    c.datos->Politicas_Estrategicas.NumeroExperimentos = qint16(experimentos);
    // One experiment below 0: the band around its share.
    QVERIFY(c.filas(
        1, [](int, int) { return -1.0; }, false));
    c.datos->CalcularEstadisticos();
    const auto &x = c.datos->Estadisticos.Item(QStringLiteral("NABVI"))->AnalisisPorExperimento;
    const double p = common::Currency(100.0 / experimentos).toDouble();
    QCOMPARE(x.Probabilidad_Default.toDouble(), p);
    QCOMPARE(x.Probabilidad_default_Superior.toDouble(), std::min(100.0, cuatroDecimales(p + semiancho)));
    QCOMPARE(x.Probabilidad_default_Inferior.toDouble(), std::max(0.0, cuatroDecimales(p - semiancho)));
}

void TestEstadisticos::minimoMaximoAbsoluto_data()
{
    QTest::addColumn<QList<double>>("minimos");
    QTest::addColumn<QList<double>>("maximos");
    QTest::addColumn<double>("minimo");
    QTest::addColumn<double>("maximo");
    QTest::newRow("maxima -5 and -3 give 0")
        << QList<double> { -9, -8 } << QList<double> { -5, -3 } << -9.0 << 0.0;
    QTest::newRow("minima 4 and 7 give 0")
        << QList<double> { 4, 7 } << QList<double> { 10, 12 } << 0.0 << 12.0;
    QTest::newRow("minima -2 and 3 give -2")
        << QList<double> { -2, 3 } << QList<double> { 1, 5 } << -2.0 << 5.0;
    QTest::newRow("no years give 0") << QList<double> {} << QList<double> {} << 0.0 << 0.0;
}

void TestEstadisticos::minimoMaximoAbsoluto()
{
    QFETCH(QList<double>, minimos);
    QFETCH(QList<double>, maximos);
    QFETCH(double, minimo);
    QFETCH(double, maximo);
    strategic::c_analisis_Por_Añoses anos;
    for (int i = 0; i < minimos.size(); ++i) {
        auto item = std::make_shared<strategic::C_Analisis_Por_Anos>();
        item->minimo = common::Currency(minimos[i]);
        item->maximo = common::Currency(maximos[i]);
        anos.Add(item, 2011 + i);
    }
    QCOMPARE(anos.Minimo_Absoluto().toDouble(), minimo);
    QCOMPARE(anos.Maximo_Absoluto().toDouble(), maximo);
}

void TestEstadisticos::itemPorNumeroYTexto()
{
    strategic::c_analisis_Por_Añoses anos;
    auto a = std::make_shared<strategic::C_Analisis_Por_Anos>();
    anos.Add(a, 2011);
    anos.Add(std::make_shared<strategic::C_Analisis_Por_Anos>(), QStringLiteral("2012"));
    QCOMPARE(a->Año, QStringLiteral("2011"));
    QCOMPARE(anos.Item(2011), a);
    QCOMPARE(anos.Item(QStringLiteral("2011")), a);
    // A number is a key, never a position.
    QVERIFY(statementstest::vbErrorOf([&] { anos.Item(1); }) != 0);
    QVERIFY(statementstest::vbErrorOf([&] { anos.Add(a, 2011); }) != 0);
}

void TestEstadisticos::coincideConConsultas()
{
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    // 40 experiments of seeded values around the plan's targets, some below
    // 0 and some below two thirds of the capital; two Nulls in one year.
    constexpr int n = 40;
    c.datos->Politicas_Estrategicas.NumeroExperimentos = n;
    QRandomGenerator g(20261215);
    QVERIFY(c.filas(n, [&](int, int) { return -60000.0 + 710000.0 * g.generateDouble(); }));
    QVERIFY(ejecutar(
        c.mundo.dbInformes(),
        QStringLiteral("UPDATE contablebpgc SET pygb = NULL WHERE idexperimento IN (5, 6) AND ano = ?"),
        { kN1 + 1 }));
    c.datos->CalcularEstadisticos();
    QCOMPARE(c.mundo.mensajes().count(), 0);
    const QStringList diferencias
        = comparaConConsultas(*c.datos, c.mundo.dbInformes(), c.mundo.dbEmpresa(), false, 200000.0);
    QVERIFY2(diferencias.isEmpty(), qPrintable(diferencias.join(u'\n')));
    QCOMPARE(c.datos->Estadisticos.Item(QStringLiteral("nabvi"))->AnalisisPorExperimento.Percentil_a_Calcular,
             5);
    QCOMPARE(c.datos->Estadisticos.Item(QStringLiteral("NPA_default0"))->variable, QStringLiteral("NPA"));

    // A second step sees nothing of the first.
    c.datos->CalcularEstadisticos();
    QCOMPARE(c.datos->Estadisticos.Count(), 9);
    QVERIFY(
        comparaConConsultas(*c.datos, c.mundo.dbInformes(), c.mundo.dbEmpresa(), false, 200000.0).isEmpty());
}

void TestEstadisticos::percentilDePoliticaFueraDeByte()
{
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    c.datos->Politicas_Estrategicas.NumeroExperimentos = 2;
    c.datos->Politicas_Estrategicas.Probabilidad_Maxima_Default = common::Currency(300.0);
    QVERIFY(c.filas(2, [](int e, int) { return 10.0 * e; }));
    c.datos->CalcularEstadisticos();
    // Stopped silently when the percentile was set: the first statistic
    // has its per-year analysis only.
    QCOMPARE(c.mundo.mensajes().count(), 0);
    QCOMPARE(c.datos->Estadisticos.Count(), 1);
    const auto e = c.datos->Estadisticos.Item(1);
    QCOMPARE(e->AnalisisPorAños.Count(), 3);
    QCOMPARE(e->AnalisisPorExperimento.Percentil_a_Calcular, 50);
    QCOMPARE(e->AnalisisPorExperimento.Probabilidad_default_Superior.toDouble(), 0.0);
}

void TestEstadisticos::sinFilasDelTipo()
{
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    c.datos->Politicas_Estrategicas.NumeroExperimentos = 5;
    // Only the most probable case is stored; the run is a stress test.
    QVERIFY(insertarFilaRun(c.mundo.dbInformes(), 1, kN1, 0, true, { { QStringLiteral("pyg1"), 5.0 } }));
    c.datos->CalcularEstadisticos();
    QCOMPARE(c.datos->Estadisticos.Count(), 9);
    const QStringList textos = c.mundo.mensajes().texts();
    QCOMPARE(textos.size(), 9);
    QCOMPARE(textos.first(),
             QStringLiteral("Error en AnalisisPorAñosINT:Llamada a procedimiento o argumento no válido"));
    QCOMPARE(c.mundo.mensajes().records().first().icon, common::MessageIcon::Critical);
    // The per-experiment analysis finds no group: the upper bound only.
    QCOMPARE(c.datos->Estadisticos.Item(QStringLiteral("PYG1"))
                 ->AnalisisPorExperimento.Probabilidad_default_Superior.toDouble(),
             common::Round(std::sqrt(0.25 / 5) * 196.0, 4));
}

void TestEstadisticos::sinTestDeEstres_data()
{
    QTest::addColumn<double>("valorN2");
    QTest::addColumn<double>("probabilidad");
    QTest::addColumn<double>("superior");
    QTest::newRow("below 0 in N+2: the one group counts") << -5.0 << 100.0 << 100.0;
    QTest::newRow("never below: the band of one experiment") << 5.0 << 0.0 << 98.0;
}

void TestEstadisticos::sinTestDeEstres()
{
    QFETCH(double, valorN2);
    QFETCH(double, probabilidad);
    QFETCH(double, superior);
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    // Without the stress test the figures come from the most probable case alone.
    c.datos->Politicas_Estrategicas.TestStress = false;
    c.datos->Politicas_Estrategicas.NumeroExperimentos = 1;
    QVERIFY(c.filas(1, [&](int e, int ano) { return e == 1 ? -1000.0 : (ano == kN1 + 1 ? valorN2 : 40.0); }));
    c.datos->CalcularEstadisticos();
    QCOMPARE(c.mundo.mensajes().count(), 0);
    const auto e = c.datos->Estadisticos.Item(QStringLiteral("PYGA1"));
    const auto n2 = e->AnalisisPorAños.Item(kN1 + 1);
    QCOMPARE(n2->DesviacionTipica.toDouble(), 0.0);
    QCOMPARE(n2->Media.toDouble(), valorN2);
    QCOMPARE(n2->maximo.toDouble(), valorN2);
    QCOMPARE(n2->minimo.toDouble(), valorN2);
    QCOMPARE(n2->Percentil.toDouble(), valorN2);
    QCOMPARE(n2->Probabilidad_Default.toDouble(), valorN2 < 0 ? 100.0 : 0.0);
    QCOMPARE(e->AnalisisPorExperimento.Probabilidad_Default.toDouble(), probabilidad);
    QCOMPARE(e->AnalisisPorExperimento.Probabilidad_default_Superior.toDouble(), superior);
    QCOMPARE(e->AnalisisPorExperimento.Percentil.toDouble(), std::min(40.0, valorN2));
}

VENNICK_TEST_MAIN(TestEstadisticos)
#include "tst_estadisticos.moc"
