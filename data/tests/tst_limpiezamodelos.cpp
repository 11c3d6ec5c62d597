// The clean-up of orphan model rows on the engine under test: the orphans of
// every cleaned table go (the cost structures of an orphan model with it),
// the rows of stored companies stay, the counter and the progress as the
// window shows them, batches of many orphans, and a failure anywhere (a row
// without a company key, a table that cannot be read) that leaves every row
// and the counter as they were.
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/limpiezamodelos.h"
#include "data/sqlfailure.h"
#include "data/tests/support/limpiezafixture.h"
#include "data/transactionguard.h"

#include <QtTest>

using limpiezatest::claves;
using limpiezatest::ejecutar;
using limpiezatest::Mundo;

namespace {

struct Aviso
{
    QString texto;
    qint64 posicion;
    qint64 maximo;
    qint32 contador;
};

// Records every report of a run.
struct Avisos
{
    QList<Aviso> lista;
    data::AvisoLimpieza funcion()
    {
        return [this](const QString &texto, qint64 posicion, qint64 maximo, qint32 contador) {
            lista.append({ texto, posicion, maximo, contador });
        };
    }
    // The reports of one table.
    QList<Aviso> de(const QString &texto) const
    {
        QList<Aviso> r;
        for (const Aviso &a : lista) {
            if (a.texto == texto)
                r << a;
        }
        return r;
    }
    QStringList textos() const
    {
        QStringList r;
        for (const Aviso &a : lista) {
            if (r.isEmpty() || r.last() != a.texto)
                r << a.texto;
        }
        return r;
    }
};

} // namespace

class TestLimpiezaModelos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tablesAndTexts();
    void orphansGoAndStoredCompaniesStay();
    void nothingToCleanLeavesTheCounter();
    void rowsOfADeletedModelGo();
    void manyOrphansInBatches();
    void failureLeavesEverything_data();
    void failureLeavesEverything();
};

// The order and texts the window shows, ours after "Analizando Graficos".
void TestLimpiezaModelos::tablesAndTexts()
{
    QStringList textos;
    for (const data::TablaLimpieza &t : data::tablasLimpieza())
        textos << t.texto.toString();
    QCOMPARE(textos,
             (QStringList {
                 QStringLiteral("Analizando Mod201P4"), QStringLiteral("Analizando Mod201P5"),
                 QStringLiteral("Analizando ContableBalance"), QStringLiteral("Analizando ContablePyG"),
                 QStringLiteral("Analizando Dinamico"), QStringLiteral("Analizando Graficos"),
                 QStringLiteral("Analizando ContableBPGC"), QStringLiteral("Analizando Modelo"),
                 QStringLiteral("Analizando GraficosEvolucion"), QStringLiteral("Analizando Mobe_Datos"),
                 QStringLiteral("Analizando Mobe_Descripciones"), QStringLiteral("Analizando Mobe_Otros_Gastos"),
                 QStringLiteral("Analizando Mobe_PrestamosHipotecarios"),
                 QStringLiteral("Analizando Mobe_Presupuesto_Activo_Fijo"),
                 QStringLiteral("Analizando Mobe_Sueldos_y_Salarios"), QStringLiteral("Analizando anomodelo") }));
}

void TestLimpiezaModelos::orphansGoAndStoredCompaniesStay()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t)));
    const QSqlDatabase db = m.db();
    QVERIFY(limpiezatest::llenarCaso(db));

    qint32 contador = 0;
    Avisos avisos;
    QString error;
    QVERIFY2(data::EstructurarBasedeDatos(m.conexion(), contador, avisos.funcion(), &error),
             qPrintable(error));
    QCOMPARE(contador, 10);

    // Companies 1 and 3 keep every row; the cost structures of models 22
    // and 44 went with them, those of 11 stay.
    QCOMPARE(claves(db, QStringLiteral("mod201p4")), QList<qint64> { 101 });
    QCOMPARE(claves(db, QStringLiteral("mod201p5")), QList<qint64> { 105 });
    QCOMPARE(claves(db, QStringLiteral("contablebalance")), QList<qint64> {});
    QCOMPARE(claves(db, QStringLiteral("dinamico")), QList<qint64> {});
    QCOMPARE(claves(db, QStringLiteral("graficos")), QList<qint64> { 108 });
    QCOMPARE(claves(db, QStringLiteral("contablebpgc")), QList<qint64> {});
    QCOMPARE(claves(db, QStringLiteral("modelo")), QList<qint64> {});
    QCOMPARE(claves(db, QStringLiteral("anomodelo")), QList<qint64> { 11 });
    QCOMPARE(claves(db, QStringLiteral("estructuradecostesvariables")), (QList<qint64> { 115, 116 }));
    QCOMPARE(claves(db, QStringLiteral("empresas")).size(), 2);

    // Every table in its order; the counter as it rose.
    QStringList orden;
    for (const data::TablaLimpieza &tabla : data::tablasLimpieza())
        orden << tabla.texto.toString();
    QCOMPARE(avisos.textos(), orden);
    const QList<Aviso> p4 = avisos.de(QStringLiteral("Analizando Mod201P4"));
    QCOMPARE(p4.first().posicion, 0);
    QCOMPARE(p4.first().maximo, 4);
    QCOMPARE(p4.last().posicion, 4);
    QCOMPARE(p4.last().contador, 3);
    QCOMPARE(avisos.lista.last().contador, 10);
    // An empty table: the bar stays at 0 and the run goes on.
    for (const QString &vacia :
         { QStringLiteral("Analizando ContablePyG"), QStringLiteral("Analizando GraficosEvolucion") }) {
        for (const Aviso &a : avisos.de(vacia)) {
            QCOMPARE(a.posicion, 0);
            QCOMPARE(a.maximo, 0);
        }
    }
}

// A second run finds nothing and leaves the counter where the first left it.
void TestLimpiezaModelos::nothingToCleanLeavesTheCounter()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t)));
    QVERIFY(limpiezatest::llenarCaso(m.db()));
    qint32 contador = 0;
    QString error;
    QVERIFY(data::EstructurarBasedeDatos(m.conexion(), contador, {}, &error));
    const QStringList despues = limpiezatest::todo(m.db());
    QVERIFY2(data::EstructurarBasedeDatos(m.conexion(), contador, {}, &error), qPrintable(error));
    QCOMPARE(contador, 10);
    QCOMPARE(limpiezatest::todo(m.db()), despues);
}

// A model deleted from the workspace leaves its years and its plan's rows
// behind: they go, those of the models that stay are kept, and so is a row
// without a model key.
void TestLimpiezaModelos::rowsOfADeletedModelGo()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t)));
    const QSqlDatabase db = m.db();
    QVERIFY(ejecutar(db, QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (1, 'Uno')")));
    QVERIFY(limpiezatest::fila(db, QStringLiteral("anomodelo"), 11, 1, 0));
    struct Fila { const char *tabla; qint64 clave; qint64 modelo; };
    const Fila filas[] = {
        { "modelo", 201, 11 }, { "modelo", 202, 12 }, { "modelo", 203, 12 },
        { "mobe_datos", 301, 11 }, { "mobe_datos", 302, 12 },
        { "mobe_sueldos_y_salarios", 401, 12 }, { "mobe_prestamoshipotecarios", 501, 12 },
        { "mobe_presupuesto_activo_fijo", 601, 11 },
    };
    for (const Fila &f : filas)
        QVERIFY(limpiezatest::fila(db, QString::fromLatin1(f.tabla), f.clave, 1, f.modelo));
    QVERIFY(ejecutar(db, QStringLiteral("INSERT INTO mobe_otros_gastos (idmobe_otros_gastos, idempresa) "
                                        "VALUES (701, 1)")));

    qint32 contador = 0;
    QString error;
    QVERIFY2(data::EstructurarBasedeDatos(m.conexion(), contador, {}, &error), qPrintable(error));
    QCOMPARE(contador, 5);
    QCOMPARE(claves(db, QStringLiteral("modelo")), QList<qint64> { 201 });
    QCOMPARE(claves(db, QStringLiteral("mobe_datos")), QList<qint64> { 301 });
    QCOMPARE(claves(db, QStringLiteral("mobe_sueldos_y_salarios")), QList<qint64> {});
    QCOMPARE(claves(db, QStringLiteral("mobe_prestamoshipotecarios")), QList<qint64> {});
    QCOMPARE(claves(db, QStringLiteral("mobe_presupuesto_activo_fijo")), QList<qint64> { 601 });
    QCOMPARE(claves(db, QStringLiteral("mobe_otros_gastos")), QList<qint64> { 701 });
    QCOMPARE(claves(db, QStringLiteral("anomodelo")), QList<qint64> { 11 });
}

// More orphans than one batch holds, and orphan models with cost structures
// across batches: each is deleted and counted once; the shared connection
// answers other reads during the run.
void TestLimpiezaModelos::manyOrphansInBatches()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t)));
    const QSqlDatabase db = m.db();
    QVERIFY(ejecutar(db, QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (1, 'Uno')")));
    {
        data::TransactionGuard tx(db);
        for (qint64 i = 1; i <= 1300; ++i) {
            const qint64 empresa = i % 13 == 0 ? 1 : 2; // 100 kept, 1200 orphans
            QVERIFY(limpiezatest::fila(db, QStringLiteral("anomodelo"), i, empresa, i));
            QVERIFY(
                limpiezatest::fila(db, QStringLiteral("estructuradecostesvariables"), 10000 + i, empresa, i));
        }
        QVERIFY(tx.commit());
    }
    qint32 contador = 0;
    Avisos avisos;
    // While the window repaints something else may read on the shared
    // connection (a timer of the main window): it answers.
    int lecturasFallidas = 0;
    const data::AvisoLimpieza registrar = avisos.funcion();
    auto aviso = [&](const QString &texto, qint64 posicion, qint64 maximo, qint32 c) {
        registrar(texto, posicion, maximo, c);
        QSqlQuery q(m.conexion().ConexionPersistente());
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM empresas")) || !q.next())
            ++lecturasFallidas;
    };
    QString error;
    QVERIFY2(data::EstructurarBasedeDatos(m.conexion(), contador, aviso, &error), qPrintable(error));
    QCOMPARE(lecturasFallidas, 0);
    QCOMPARE(contador, 1200);
    QCOMPARE(claves(db, QStringLiteral("anomodelo")).size(), 100);
    QCOMPARE(claves(db, QStringLiteral("estructuradecostesvariables")).size(), 100);
    // The bar moves in hundredths, not row by row.
    const QList<Aviso> modelos = avisos.de(QStringLiteral("Analizando anomodelo"));
    QVERIFY2(modelos.size() <= 110, qPrintable(QString::number(modelos.size())));
    QCOMPARE(modelos.last().posicion, 1300);
}

void TestLimpiezaModelos::failureLeavesEverything_data()
{
    QTest::addColumn<QString>("dano"); // what breaks the run
    QTest::addColumn<QString>("esperado"); // the description
    QTest::newRow("a row without a company key")
        << QStringLiteral("null") << QStringLiteral("Uso no válido de Null");
    QTest::newRow("a table that cannot be read")
        << QStringLiteral("tabla") << data::textoFalloSql(data::FalloSql::Sentencia);
}

// The orphans of the first tables were already deleted when the run stops:
// everything comes back, and the counter too.
void TestLimpiezaModelos::failureLeavesEverything()
{
    QFETCH(QString, dano);
    QFETCH(QString, esperado);
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t)));
    const QSqlDatabase db = m.db();
    QVERIFY(limpiezatest::llenarCaso(db));
    if (dano == QLatin1String("null"))
        QVERIFY(limpiezatest::fila(db, QStringLiteral("graficos"), 900,
                                   QVariant(QMetaType::fromType<qint64>()), 11));
    else
        QVERIFY(ejecutar(db, QStringLiteral("DROP TABLE modelo")));
    const QStringList antes = dano == QLatin1String("null") ? limpiezatest::todo(db) : QStringList();

    qint32 contador = 7;
    Avisos avisos;
    QString error;
    QVERIFY(!data::EstructurarBasedeDatos(m.conexion(), contador, avisos.funcion(), &error));
    QCOMPARE(error, esperado);
    QCOMPARE(contador, 7);
    // It got past the first orphans before it stopped.
    QVERIFY(avisos.lista.last().contador > 7);
    if (!antes.isEmpty())
        QCOMPARE(limpiezatest::todo(db), antes);
    QCOMPARE(claves(db, QStringLiteral("mod201p4")).size(), 4);
    QCOMPARE(claves(db, QStringLiteral("anomodelo")).size(), 3);
    // The shared connection is usable after the rollback.
    QVERIFY(ejecutar(db, QStringLiteral("DELETE FROM mod201p4 WHERE idmod201p4 = ?"), { 101 }));
}

VENNICK_TEST_MAIN(TestLimpiezaModelos)
#include "tst_limpiezamodelos.moc"
