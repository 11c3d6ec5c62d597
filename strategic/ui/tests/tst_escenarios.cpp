// The scenario finder's search over rows of the run table written by hand,
// on the engine under test: the percentile's position (against a reference
// that steps through every candidate row in order), the pooled years, the
// order of equal values and of Nulls, the most probable rows left out, the
// capitalisation test on the equity total, no experiment found, and the
// failures with their message. Also the years list.
#include "common/messagerecorder.h"
#include "data/sqlfailure.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/engine/tests/support/filasrun.h"
#include "strategic/ui/escenarios.h"

#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using namespace estrategiatest;
using strategic::IDExperimento_Percentil_X;

namespace {

constexpr int kN1 = 2009; // the first projected year of a model whose N-1 is 2007

// The value of experiment e in year ano: distinct within a year, repeated
// across the years (so that the pooled years hold equal values).
double valorDe(int e, int ano)
{
    return double((e * 37 + (ano - kN1) * 11) % 101) - 50.25;
}

// A candidate row as the reference sees it.
struct Candidata
{
    std::optional<double> valor;
    qint64 experimento = 0;
    int ano = 0;
};

// The search runs on the database object it is given: here the company
// database of the world, which is the engine under test (the run database of
// a world is SQLite on every engine).
struct Caso
{
    Mundo mundo;
    qint64 clave = 1;

    bool preparar(QString *why, bool *sinServidor)
    {
        Modelo m;
        m.filaNmenos1 = m.filaN = m.definiciones = m.filaPolitica = m.filaPlan = m.prestamo = false;
        return mundo.prepararConModelo(m, why, sinServidor);
    }

    QSqlDatabase db() const { return mundo.dbEmpresa(); }

    // One row per experiment 1 to n and year, the experiments written in a
    // scrambled order; valor(e, ano) gives the searched column's value, or
    // nothing for Null. Most probable rows (experiments 0 and n + 1) go in
    // with values below every experiment's.
    bool filas(int n, const QList<int> &anos, const QString &columna,
               const std::function<std::optional<double>(int, int)> &valor)
    {
        QSqlDatabase bd = db();
        if (!bd.transaction())
            return false;
        QList<int> orden;
        for (int e = 1; e <= n; ++e)
            orden << e;
        // (e × 7) mod (n + 3) is one-to-one for the sizes used here.
        std::sort(orden.begin(), orden.end(),
                  [n](int a, int b) { return (a * 7) % (n + 3) < (b * 7) % (n + 3); });
        QString why;
        for (int ano : anos) {
            for (int e : orden) {
                const std::optional<double> v = valor(e, ano);
                if (!insertarFilaRun(
                        bd, clave++, ano, e, false,
                        { { columna, v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double)) } }, &why)) {
                    qWarning("%s", qPrintable(why));
                    bd.rollback();
                    return false;
                }
            }
            for (int e : { 0, n + 1 }) {
                if (!insertarFilaRun(bd, clave++, ano, e, true, { { columna, -1.0e9 } }, &why)) {
                    qWarning("%s", qPrintable(why));
                    bd.rollback();
                    return false;
                }
            }
        }
        return bd.commit();
    }

    // The answer by stepping: every candidate row, ordered by the value
    // (Nulls first), the experiment and the year, then k steps from the first.
    qint64 pasoAPaso(const QString &columna, int ano, double p) const
    {
        QSqlQuery q(db());
        QString sql = QStringLiteral("SELECT %1, idexperimento, ano FROM contablebpgc WHERE masprobable = ?")
                          .arg(columna);
        if (ano != 0)
            sql += QStringLiteral(" AND ano = ?");
        q.prepare(sql);
        q.addBindValue(0);
        if (ano != 0)
            q.addBindValue(ano);
        if (!q.exec())
            return -1;
        QList<Candidata> filas;
        while (q.next()) {
            Candidata c;
            if (!q.value(0).isNull())
                c.valor = q.value(0).toDouble();
            c.experimento = q.value(1).toLongLong();
            c.ano = q.value(2).toInt();
            filas << c;
        }
        std::sort(filas.begin(), filas.end(), [](const Candidata &a, const Candidata &b) {
            if (a.valor.has_value() != b.valor.has_value())
                return !a.valor.has_value();
            if (a.valor && *a.valor != *b.valor)
                return *a.valor < *b.valor;
            if (a.experimento != b.experimento)
                return a.experimento < b.experimento;
            return a.ano < b.ano;
        });
        qint64 k = 0;
        const double limite = std::floor(p / 100.0 * double(filas.size()));
        auto it = filas.cbegin();
        while (double(k) < limite && it != filas.cend()) {
            ++it;
            ++k;
        }
        return it == filas.cend() ? 0 : it->experimento;
    }
};

} // namespace

class TestEscenarios : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void posicion_data();
    void posicion();
    void percentilUnAno_data();
    void percentilUnAno();
    void todosLosAnos_data();
    void todosLosAnos();
    void ordenDeIguales_data();
    void ordenDeIguales();
    void nulosPrimero_data();
    void nulosPrimero();
    void capitalizacionBuscaFondosPropios();
    void variableSinDistinguirMayusculas();
    void sinExperimentos_data();
    void sinExperimentos();
    void fallos_data();
    void fallos();
    void sinBaseDeInformes();
    void listaAnos();
};

void TestEscenarios::posicion_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<qint64>("n");
    QTest::addColumn<qint64>("esperada");
    QTest::newRow("p 50 of 100: the 51st row") << 50.0 << qint64(100) << qint64(50);
    QTest::newRow("p 57 of 100: 57 / 100 × 100 lies below 57") << 57.0 << qint64(100) << qint64(56);
    QTest::newRow("p 29 of 100: below 29 as well") << 29.0 << qint64(100) << qint64(28);
    QTest::newRow("p 0: the first row") << 0.0 << qint64(100) << qint64(0);
    QTest::newRow("p 100: past the last row") << 100.0 << qint64(100) << qint64(-1);
    QTest::newRow("p 99.99 of 100: the last row") << 99.99 << qint64(100) << qint64(99);
    QTest::newRow("p 50 of 300 pooled rows") << 50.0 << qint64(300) << qint64(150);
    QTest::newRow("no rows") << 0.0 << qint64(0) << qint64(-1);
    QTest::newRow("a negative percentile") << -1.0 << qint64(100) << qint64(-1);
    QTest::newRow("not a number") << std::nan("") << qint64(100) << qint64(-1);
}

void TestEscenarios::posicion()
{
    QFETCH(double, p);
    QFETCH(qint64, n);
    QFETCH(qint64, esperada);
    QCOMPARE(strategic::posicionPercentil(p, n), esperada);
}

void TestEscenarios::percentilUnAno_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<int>("posicion");
    QTest::newRow("p 50") << 50.0 << 50;
    QTest::newRow("p 57") << 57.0 << 56;
    QTest::newRow("p 29") << 29.0 << 28;
    QTest::newRow("p 0: the lowest") << 0.0 << 0;
    QTest::newRow("p 99.5: the highest") << 99.5 << 99;
}

void TestEscenarios::percentilUnAno()
{
    QFETCH(double, p);
    QFETCH(int, posicion);
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    QVERIFY(c.filas(100, { kN1, kN1 + 1, kN1 + 2 }, QStringLiteral("nabvi"),
                    [](int e, int ano) { return valorDe(e, ano); }));
    for (int ano : { kN1, kN1 + 1, kN1 + 2 }) {
        // The experiment whose value is the (posicion + 1)-th lowest of that year.
        QList<QPair<double, int>> delAno;
        for (int e = 1; e <= 100; ++e)
            delAno << qMakePair(valorDe(e, ano), e);
        std::sort(delAno.begin(), delAno.end());
        bool fallo = true;
        const qint64 id = IDExperimento_Percentil_X(c.mundo.empresa(), c.mundo.mensajes(), p,
                                                    QStringLiteral("NABVI"), ano, &fallo);
        QVERIFY(!fallo);
        QCOMPARE(id, qint64(delAno.at(posicion).second));
        QCOMPARE(id, c.pasoAPaso(QStringLiteral("nabvi"), ano, p));
    }
    QCOMPARE(c.mundo.mensajes().count(), 0);
}

void TestEscenarios::todosLosAnos_data()
{
    QTest::addColumn<double>("p");
    QTest::newRow("p 0") << 0.0;
    QTest::newRow("p 29") << 29.0;
    QTest::newRow("p 50") << 50.0;
    QTest::newRow("p 57") << 57.0;
    QTest::newRow("p 99.9") << 99.9;
}

void TestEscenarios::todosLosAnos()
{
    QFETCH(double, p);
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    QVERIFY(c.filas(100, { kN1, kN1 + 1, kN1 + 2 }, QStringLiteral("pyg20"),
                    [](int e, int ano) { return valorDe(e, ano); }));
    QCOMPARE(datatest::primerValor(c.db(),
                                   QStringLiteral("SELECT COUNT(*) FROM contablebpgc WHERE masprobable = 0"))
                 .toInt(),
             300);
    // Among all 300 rows: ranked by value, then experiment, then year.
    QList<std::tuple<double, int, int>> todas;
    for (int ano : { kN1, kN1 + 1, kN1 + 2 }) {
        for (int e = 1; e <= 100; ++e)
            todas << std::make_tuple(valorDe(e, ano), e, ano);
    }
    std::sort(todas.begin(), todas.end());
    const qint64 k = strategic::posicionPercentil(p, 300);
    QVERIFY(k >= 0);
    const qint64 id
        = IDExperimento_Percentil_X(c.mundo.empresa(), c.mundo.mensajes(), p, QStringLiteral("pyg20"), 0);
    QCOMPARE(id, qint64(std::get<1>(todas.at(k))));
    QCOMPARE(id, c.pasoAPaso(QStringLiteral("pyg20"), 0, p));
    QCOMPARE(c.mundo.mensajes().count(), 0);
}

void TestEscenarios::ordenDeIguales_data()
{
    QTest::addColumn<int>("ano");
    QTest::addColumn<double>("p");
    QTest::addColumn<qint64>("esperado");
    // Ten experiments all at one value: the position counts experiments in
    // their order, whatever order they went in.
    QTest::newRow("one year, p 0") << kN1 << 0.0 << qint64(1);
    QTest::newRow("one year, p 50") << kN1 << 50.0 << qint64(6);
    QTest::newRow("one year, p 95") << kN1 << 95.0 << qint64(10);
    // Pooled: each experiment's three years follow one another.
    QTest::newRow("pooled, p 0") << 0 << 0.0 << qint64(1);
    QTest::newRow("pooled, position 5") << 0 << 5.0 / 30.0 * 100.0 + 0.001 << qint64(2);
    QTest::newRow("pooled, position 29") << 0 << 99.0 << qint64(10);
}

void TestEscenarios::ordenDeIguales()
{
    QFETCH(int, ano);
    QFETCH(double, p);
    QFETCH(qint64, esperado);
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    QVERIFY(c.filas(10, { kN1 + 2, kN1, kN1 + 1 }, QStringLiteral("pyg1"), [](int, int) { return 1000.0; }));
    QCOMPARE(IDExperimento_Percentil_X(c.mundo.empresa(), c.mundo.mensajes(), p, QStringLiteral("PYG1"), ano),
             esperado);
    QCOMPARE(c.pasoAPaso(QStringLiteral("pyg1"), ano, p), esperado);
}

void TestEscenarios::nulosPrimero_data()
{
    QTest::addColumn<QList<int>>("sinValor");
    QTest::addColumn<double>("p");
    QTest::addColumn<qint64>("esperado");
    // Experiments without a value come first on every engine, in their order.
    QTest::newRow("two Nulls, p 0") << QList<int> { 4, 9 } << 0.0 << qint64(4);
    QTest::newRow("two Nulls, p 10") << QList<int> { 4, 9 } << 10.0 << qint64(9);
    QTest::newRow("two Nulls, p 20: the lowest value") << QList<int> { 4, 9 } << 20.0 << qint64(-1);
    QTest::newRow("two Nulls, p 90: the highest value") << QList<int> { 4, 9 } << 90.0 << qint64(-1);
    // Past the middle, counted from the far end: the Nulls still come first.
    QTest::newRow("eight Nulls, p 50") << QList<int> { 1, 2, 3, 5, 6, 7, 8, 10 } << 50.0 << qint64(7);
    QTest::newRow("eight Nulls, p 70") << QList<int> { 1, 2, 3, 5, 6, 7, 8, 10 } << 70.0 << qint64(10);
}

void TestEscenarios::nulosPrimero()
{
    QFETCH(QList<int>, sinValor);
    QFETCH(double, p);
    QFETCH(qint64, esperado);
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    QVERIFY(c.filas(10, { kN1 }, QStringLiteral("pyga1"), [&](int e, int ano) -> std::optional<double> {
        if (sinValor.contains(e))
            return std::nullopt;
        return valorDe(e, ano);
    }));
    const qint64 id
        = IDExperimento_Percentil_X(c.mundo.empresa(), c.mundo.mensajes(), p, QStringLiteral("pyga1"), kN1);
    QCOMPARE(id, c.pasoAPaso(QStringLiteral("pyga1"), kN1, p));
    if (esperado > 0)
        QCOMPARE(id, esperado);
    else
        QVERIFY(!sinValor.contains(int(id)));
}

void TestEscenarios::capitalizacionBuscaFondosPropios()
{
    // The option of the capitalisation test searches npa: its values rank
    // the experiments the other way round from those of the return on equity.
    const auto &variables = strategic::variablesEscenario();
    const auto opcion = std::find_if(variables.cbegin(), variables.cend(),
                                     [](const strategic::VariableEscenario &v) { return v.indice == 5; });
    QVERIFY(opcion != variables.cend());
    QCOMPARE(opcion->titulo, QStringLiteral("Saldo Fondos Propios (Test de Capitalización)"));
    QCOMPARE(opcion->columna.toLower(), QStringLiteral("npa"));

    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    QSqlDatabase bd = c.db();
    QVERIFY(bd.transaction());
    for (int e = 1; e <= 20; ++e) {
        QVERIFY(insertarFilaRun(bd, c.clave++, kN1, e, false,
                                { { QStringLiteral("npa"), 1000.0 * e },
                                  { QStringLiteral("rentabilidadfinanciera"), -double(e) } }));
    }
    QVERIFY(bd.commit());
    QCOMPARE(IDExperimento_Percentil_X(c.mundo.empresa(), c.mundo.mensajes(), 0.0, opcion->columna, kN1),
             qint64(1));
    QCOMPARE(IDExperimento_Percentil_X(c.mundo.empresa(), c.mundo.mensajes(), 0.0,
                                       QStringLiteral("RentabilidadFinanciera"), kN1),
             qint64(20));
}

void TestEscenarios::variableSinDistinguirMayusculas()
{
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    QVERIFY(c.filas(30, { kN1 }, QStringLiteral("rentabilidadfinanciera"),
                    [](int e, int ano) { return valorDe(e, ano); }));
    const qint64 esperado = c.pasoAPaso(QStringLiteral("rentabilidadfinanciera"), kN1, 40.0);
    QVERIFY(esperado > 0);
    for (const char *nombre :
         { "RentabilidadFinanciera", "rentabilidadfinanciera", "RENTABILIDADFINANCIERA" }) {
        QCOMPARE(IDExperimento_Percentil_X(c.mundo.empresa(), c.mundo.mensajes(), 40.0,
                                           QString::fromLatin1(nombre), kN1),
                 esperado);
    }
    QCOMPARE(c.mundo.mensajes().count(), 0);
}

void TestEscenarios::sinExperimentos_data()
{
    QTest::addColumn<int>("experimentos");
    QTest::addColumn<int>("ano");
    QTest::addColumn<double>("p");
    QTest::newRow("p 100 of one year") << 100 << kN1 << 100.0;
    QTest::newRow("p 100 pooled") << 100 << 0 << 100.0;
    QTest::newRow("a year the run did not make") << 100 << kN1 + 3 << 50.0;
    QTest::newRow("only the most probable case") << 0 << 0 << 0.0;
}

void TestEscenarios::sinExperimentos()
{
    QFETCH(int, experimentos);
    QFETCH(int, ano);
    QFETCH(double, p);
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    QVERIFY(c.filas(experimentos, { kN1, kN1 + 1, kN1 + 2 }, QStringLiteral("nabvi"),
                    [](int e, int a) { return valorDe(e, a); }));
    bool fallo = true;
    QCOMPARE(IDExperimento_Percentil_X(c.mundo.empresa(), c.mundo.mensajes(), p, QStringLiteral("nabvi"), ano,
                                       &fallo),
             qint64(0));
    QVERIFY(!fallo);
    QCOMPARE(c.mundo.mensajes().count(), 0);
}

void TestEscenarios::fallos_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<bool>("sinTabla");
    QTest::addColumn<QString>("mensaje");
    const QString prefijo = QStringLiteral("Error en IDExperimento_Percentil_X: ");
    const QString noValida = prefijo + QStringLiteral("La variable de búsqueda no es válida: ");
    QTest::newRow("a column outside the list")
        << QStringLiteral("idcontablebpgc") << false << noValida + QStringLiteral("idcontablebpgc");
    QTest::newRow("SQL in the variable")
        << QStringLiteral("nabvi FROM contablebpgc; DROP TABLE contablebpgc; --") << false
        << noValida + QStringLiteral("nabvi FROM contablebpgc; DROP TABLE contablebpgc; --");
    QTest::newRow("a quoted name") << QStringLiteral("\"nabvi\"") << false
                                   << noValida + QStringLiteral("\"nabvi\"");
    QTest::newRow("no variable") << QString() << false << noValida;
    QTest::newRow("no run table") << QStringLiteral("nabvi") << true
                                  << prefijo + data::textoFalloSql(data::FalloSql::Sentencia);
}

void TestEscenarios::fallos()
{
    QFETCH(QString, variable);
    QFETCH(bool, sinTabla);
    QFETCH(QString, mensaje);
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    QVERIFY(c.filas(10, { kN1 }, QStringLiteral("nabvi"), [](int e, int a) { return valorDe(e, a); }));
    if (sinTabla)
        QVERIFY(datatest::ejecutar(c.db(), QStringLiteral("DROP TABLE contablebpgc")));
    bool fallo = false;
    QCOMPARE(IDExperimento_Percentil_X(c.mundo.empresa(), c.mundo.mensajes(), 0.0, variable, kN1, &fallo),
             qint64(0));
    QVERIFY(fallo);
    QCOMPARE(c.mundo.mensajes().texts(), QStringList { mensaje });
    QCOMPARE(c.mundo.mensajes().last().icon, common::MessageIcon::Critical);
    if (!sinTabla) {
        // Nothing of the variable reached the database: ten experiments and
        // the two most probable rows are there still.
        QCOMPARE(datatest::primerValor(c.db(), QStringLiteral("SELECT COUNT(*) FROM contablebpgc")).toInt(),
                 12);
    }
}

void TestEscenarios::sinBaseDeInformes()
{
    // A report database object whose file is gone (a run that could not
    // put it back): the failure is told, nothing is found.
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    data::OConexionBasedatos informes;
    informes.Eventos = false;
    informes.setAccess(true);
    informes.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
    informes.BaseDatos_NombreBaseDatos = c.mundo.carpetaInstalacion() + QStringLiteral("/no/v2008.xel");
    bool fallo = false;
    QCOMPARE(
        IDExperimento_Percentil_X(informes, c.mundo.mensajes(), 50.0, QStringLiteral("nabvi"), 0, &fallo),
        qint64(0));
    QVERIFY(fallo);
    QCOMPARE(c.mundo.mensajes().texts(),
             QStringList { QStringLiteral("Error en IDExperimento_Percentil_X: ")
                           + data::textoFalloSql(data::FalloSql::ConexionFallida) });
}

void TestEscenarios::listaAnos()
{
    const QList<strategic::EntradaAño> entradas = strategic::entradasAños(QDate(2007, 1, 1));
    QStringList textos;
    QList<qint32> datos;
    for (const auto &e : entradas) {
        textos << e.texto;
        datos << e.ano;
    }
    QCOMPARE(textos,
             (QStringList { QStringLiteral("Todos los Años"), QStringLiteral("Año N+1 (2009)"),
                            QStringLiteral("Año N+2 (2010)"), QStringLiteral("Año N+3 (2011)") }));
    QCOMPARE(datos, (QList<qint32> { 0, 2009, 2010, 2011 }));
    // The date's day and month do not count.
    QCOMPARE(strategic::entradasAños(QDate(2007, 12, 31)).at(3).ano, 2011);
}

VENNICK_TEST_MAIN(TestEscenarios)
#include "tst_escenarios.moc"
