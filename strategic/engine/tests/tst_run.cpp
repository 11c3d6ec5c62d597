// A projection run on the fixture company, with the company database on
// the engine under test and the run database on SQLite: the preparation
// with its progress texts and the emptying of the run table, the run of the
// experiments through the seam the window uses (its calls in order, the
// rows committed before experimentsDone), the rows with their keys from one
// block, the most probable statements left in the object, the nine
// statistics against the queries over the run table, a second run, the
// messages of a run shown once after it, and the refusals of the guard.
#include "common/randomsource.h"
#include "common/uniformsource.h"
#include "common/vberror.h"
#include "statements/filacontable.h"
#include "statements/tests/support/vberrorof.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/runguard.h"
#include "strategic/engine/runprogress.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/engine/tests/support/filasrun.h"

#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <set>

using namespace estrategiatest;
using strategic::CDatos;
using strategic::RunGuard;

namespace {

// Compared word for word in guardiaRechaza, accents included, so a change to the engine's text has
// to be made here too.
const QString kYaEnCurso = QStringLiteral("Ya hay un cálculo en curso. Espere a que termine.");
// The upper bound is the largest value of a signed 16-bit integer; experimentosFueraDeRango tries
// the values on both sides of the range.
const QString kExperimentos
    = QStringLiteral("El número de experimentos del test de estrés debe estar entre 1 y 32767.");

// The calls of a run as the window receives them; `alConfirmar` runs when
// experiment n is committed, `alPrimero` when experiment 0 is stored.
class ProgresoGrabado final : public strategic::RunProgress
{
public:
    // One text per call, in order of arrival. Comparing the whole list checks the order, the
    // number and the arguments of the calls at once.
    QStringList llamadas;
    // Both hooks are optional. Calling an empty std::function throws, so each override tests its
    // hook before using it.
    std::function<void()> alPrimero;
    std::function<void()> alConfirmar;

    void step(const QString &text) override { llamadas << QStringLiteral("step ") + text; }
    // Recorded although llamadasEsperadas lists no such entry: a run that called it would fail the
    // comparison in corridaCompleta.
    void processEvents() override { llamadas << QStringLiteral("events"); }
    void mostProbableDone() override
    {
        llamadas << QStringLiteral("mostProbableDone");
        if (alPrimero)
            alPrimero();
    }
    void experimentDone(int i, int n) override
    {
        llamadas << QStringLiteral("experimentDone %1/%2").arg(i).arg(n);
    }
    void experimentsDone() override
    {
        llamadas << QStringLiteral("experimentsDone");
        if (alConfirmar)
            alConfirmar();
    }
    void beforeStatistics() override { llamadas << QStringLiteral("beforeStatistics"); }
    void beforeFinalProjection() override { llamadas << QStringLiteral("beforeFinalProjection"); }
};

// `donde` is appended to the statement as it stands, so it must begin with a space and its own
// WHERE; `valores` fill its placeholders in order. Without them the whole run table is counted.
qint64 filasRun(const QSqlDatabase &db, const QString &donde = QString(), const QVariantList &valores = {})
{
    return primerValor(db, QStringLiteral("SELECT COUNT(*) FROM contablebpgc") + donde, valores).toLongLong();
}

// The columns of a stored row by name, for one experiment and year.
QVariantMap fila(const QSqlDatabase &db, int experimento, int ano)
{
    // SELECT * makes the map hold all columns, which lets mismasCifras compare two rows without a
    // list of names to maintain.
    return unaFila(db, QStringLiteral("SELECT * FROM contablebpgc WHERE idexperimento = ? AND ano = ?"),
                   { experimento, ano });
}

// A world with the fixture company and a calculation object loaded on it.
struct Corrida
{
    // Public and filled with defaults, so that a test can change the model before preparar hands
    // it to the world; later changes to it do not go through preparar.
    Modelo modelo;
    Mundo mundo;
    // Declared last and therefore destroyed first: the object is built on the entries of `mundo`,
    // which has to outlive it.
    std::unique_ptr<CDatos> datos;

    bool preparar(QString *why, bool *sinServidor)
    {
        if (!mundo.prepararConModelo(modelo, why, sinServidor))
            return false;
        // Reset before the object is built on a fixed seed, so that the draws of a test do not
        // depend on the tests that ran before it.
        common::RandomSource::resetForTests();
        datos = std::make_unique<CDatos>(mundo.entradas(common::fixedSeedSource()));
        // Called with no guard held; guardiaRechaza shows that the same call is refused while a
        // run is on.
        datos->CargarDatos(modelo.idano, modelo.idempresa, modelo.fechaInicio(), false);
        // A message during loading counts as a failed preparation. The tests rely on this: they
        // start from an empty message list and later compare exact counts and texts.
        if (mundo.mensajes().count() != 0) {
            *why = QStringLiteral("loading the model: ") + mundo.mensajes().texts().join(u'|');
            return false;
        }
        return true;
    }

    // Prepares and runs n experiments under a guard of its own.
    bool correr(int n, ProgresoGrabado &progreso)
    {
        // Held over both calls, because each of them refuses to work without it. It is released on
        // return, so a test that reads the messages after correr also sees those kept back during
        // the run, and a second correr can acquire it again.
        RunGuard guardia(*datos);
        if (!guardia.acquired())
            return false;
        // Must come before runProjections: it reloads the data and empties the run table, which is
        // why a second run leaves none of the first one's rows.
        datos->Inicializar_Calcular_Proyecciones(progreso);
        return datos->runProjections(n, progreso);
    }
};

// The full list for a run that succeeds: ten fixed entries, one for each experiment and three
// closing ones. For n = 5 that makes 18.
QStringList llamadasEsperadas(int n)
{
    QStringList l { QStringLiteral("step Cargando Datos"),
                    QStringLiteral("step Cargando Estados Financieros Año N+1"),
                    QStringLiteral("step Cargando Estados Financieros Año N+2"),
                    QStringLiteral("step Cargando Estados Financieros Año N+3"),
                    QStringLiteral("step Cargando Definición de Proyecciones Año N+1"),
                    QStringLiteral("step Cargando Definición de Proyecciones Año N+2"),
                    QStringLiteral("step Cargando Definición de Proyecciones Año N+3"),
                    QStringLiteral("step Cargando Políticas Estratégicas"),
                    QStringLiteral("step Borrando Datos Temporales"),
                    QStringLiteral("mostProbableDone") };
    // Starts at 1 because experiment 0, the most probable case, is announced by mostProbableDone.
    // The last projection, n + 1, has no experimentDone either.
    for (int i = 1; i <= n; ++i)
        l << QStringLiteral("experimentDone %1/%2").arg(i).arg(n);
    l << QStringLiteral("experimentsDone") << QStringLiteral("beforeStatistics")
      << QStringLiteral("beforeFinalProjection");
    return l;
}

// The columns that a most probable row shares with another one.
bool mismasCifras(const QVariantMap &a, const QVariantMap &b, QString *diferencia)
{
    // Walks the columns of `a` only, which is enough for two rows of the same table. An empty `a`
    // would compare as equal, so the row must exist.
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        // The key, the experiment number and the flag may differ between two rows with the same
        // figures.
        if (it.key() == u"idcontablebpgc" || it.key() == u"idexperimento" || it.key() == u"masprobable")
            continue;
        // Exact comparison with no tolerance: both projections have to reach the same stored
        // value, not merely a close one.
        if (it.value() != b.value(it.key())) {
            *diferencia = QStringLiteral("%1: %2 / %3")
                              .arg(it.key(), it.value().toString(), b.value(it.key()).toString());
            return false;
        }
    }
    return true;
}

} // namespace

// Each test builds its own Corrida and so its own world. The slots ending in _data supply the rows
// for the test of the same name.
class TestRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void corridaCompleta();
    void segundaCorridaSoloSusFilas();
    void rangosColapsadosRepitenElMasProbable();
    void avisoDePuntoMuertoUnaVez();
    void guardiaRechaza_data();
    void guardiaRechaza();
    void experimentosFueraDeRango_data();
    void experimentosFueraDeRango();
    void tablaQueNoSeVacia();
    void sinBloqueDeClavesNoEmpieza();
};

void TestRun::corridaCompleta()
{
    Corrida c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    // An odd number, so that the median is a stored row and not a mean of two: with five
    // experiments it is the third in order.
    constexpr int n = 5;
    const QSqlDatabase run = c.mundo.dbInformes();
    ProgresoGrabado progreso;
    // -1 is no possible count, so the comparison also fails if the hook never ran.
    qint64 visiblesAlPrimero = -1;
    qint64 visiblesAlConfirmar = -1;
    // Seen from another connection: nothing before the commit, everything up to experiment n after it.
    progreso.alPrimero = [&] {
        visiblesAlPrimero = filasRun(run);
    };
    progreso.alConfirmar = [&] {
        visiblesAlConfirmar = filasRun(run);
    };
    QVERIFY(c.correr(n, progreso));
    QCOMPARE(progreso.llamadas, llamadasEsperadas(n));
    QCOMPARE(visiblesAlPrimero, 0);
    // Experiments 0 to 5 for three years, 18 rows. The last projection is still to come at this
    // point.
    QCOMPARE(visiblesAlConfirmar, 3 * (n + 1));
    QCOMPARE(c.datos->Politicas_Estrategicas.NumeroExperimentos, n);

    // 3 x (n + 2) rows, each with its own key from one block.
    QCOMPARE(filasRun(run), 3 * (n + 2));
    // The order by key is what gives the later is_sorted check its meaning.
    QSqlQuery q(run);
    QVERIFY(
        q.exec(QStringLiteral("SELECT idcontablebpgc, idexperimento, ano, masprobable, proyeccion, idano, "
                              "idempresa FROM contablebpgc ORDER BY idcontablebpgc")));
    std::set<qint64> claves;
    QList<int> experimentos;
    while (q.next()) {
        claves.insert(q.value(0).toLongLong());
        const int e = q.value(1).toInt();
        experimentos << e;
        // True is stored as -1, as in Visual Basic. Only the first and the last projection carry
        // the flag.
        QCOMPARE(q.value(3).toInt(), (e == 0 || e == n + 1) ? -1 : 0);
        QCOMPARE(q.value(4).toInt(), -1);
        QCOMPARE(q.value(5).toLongLong(), c.modelo.idano);
        QCOMPARE(q.value(6).toLongLong(), c.modelo.idempresa);
        // Counted from year N-1, the projected years N+1 to N+3 are +2 to +4.
        QVERIFY(q.value(2).toInt() >= c.modelo.anoNmenos1 + 2
                && q.value(2).toInt() <= c.modelo.anoNmenos1 + 4);
    }
    // A set drops duplicates, so its size equals the number of rows only if no key repeats. It
    // also proves the set is not empty before begin() and rbegin() are read.
    QCOMPARE(qsizetype(claves.size()), qsizetype(3 * (n + 2)));
    QVERIFY(*claves.begin() > data::OConexionBasedatos::SueloClavesInstalacion);
    // With 21 distinct keys, a distance of 20 between the lowest and the highest leaves no gap:
    // they are one consecutive block.
    QCOMPARE(*claves.rbegin() - *claves.begin(), qint64(3 * (n + 2) - 1));
    // Stored in the run's order: the keys rise with the experiments.
    QVERIFY(std::is_sorted(experimentos.begin(), experimentos.end()));
    // The next key handed out lies beyond the block, so the counter has moved past all the keys of
    // the run.
    QVERIFY(c.mundo.informes().DameKey() > *claves.rbegin());

    // The last projection is the most probable case again, and its statements stay in the object.
    const int n1 = c.modelo.anoNmenos1 + 2;
    for (int ano = n1; ano < n1 + 3; ++ano) {
        QString diferencia;
        QVERIFY2(mismasCifras(fila(run, 0, ano), fila(run, n + 1, ano), &diferencia), qPrintable(diferencia));
    }
    // The opposite check: an experiment has to differ from the most probable case, or equal rows
    // above would prove nothing about the draws.
    QVERIFY(fila(run, 1, n1).value(QStringLiteral("pyg1")) != fila(run, 0, n1).value(QStringLiteral("pyg1")));
    // `k` is the position of the year in the object's collections: 3 is N+1 and 5 is N+3, hence
    // the year anoNmenos1 + k - 1.
    for (qint32 k = 3; k <= 5; ++k) {
        const QVariantMap f = fila(run, n + 1, c.modelo.anoNmenos1 + k - 1);
        const auto pyg = c.datos->Estados_Financieros.pygs.Item(k);
        QCOMPARE(f.value(QStringLiteral("pyg1")).toDouble(),
                 pyg->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios);
        QCOMPARE(f.value(QStringLiteral("pyg20")).toDouble(), pyg->resultado_del_ejercicio());
        QCOMPARE(
            f.value(QStringLiteral("npa")).toDouble(),
            c.datos->Estados_Financieros.Balances.Item(k)->Patrimonio_neto_y_Pasivo.Patrimonio_neto.total());
        QCOMPARE(
            f.value(QStringLiteral("rentabilidadfinanciera")).toDouble(),
            c.datos->Estados_Financieros.RentabilidadFinanciera(qint16(k), c.mundo.mensajes()).toDouble());
        QCOMPARE(f.value(QStringLiteral("pygb")).toDouble(), pyg->Resultado_financiero());
        // Every column a writer writes is filled; the lines a projection never writes stay Null.
        static const QStringList nulas { QStringLiteral("pyg10"), QStringLiteral("pyg11"),
                                         QStringLiteral("pyg12"), QStringLiteral("pyg15"),
                                         QStringLiteral("pyg16"), QStringLiteral("pyg17") };
        // Comparing the two booleans checks both directions: a column outside the list must have a
        // value, and one in the list must be Null.
        for (const QString &columna : statements::columnasContableBPGC())
            QVERIFY2(f.value(columna).isNull() == nulas.contains(columna), qPrintable(columna));
        QCOMPARE(f.value(QStringLiteral("nabvi")).toDouble(),
                 c.datos->Estados_Financieros.Balances.Item(k)
                     ->activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria);
    }

    // The nine statistics are those of the queries over the run table.
    const QStringList diferencias
        = comparaConConsultas(*c.datos, run, c.mundo.dbEmpresa(), false, 2.0 / 3.0 * 200000.0);
    // The differences come as a list, so a failure prints them all together.
    QVERIFY2(diferencias.isEmpty(), qPrintable(diferencias.join(u'\n')));
    double a1 = 0;
    double a2 = 0;
    double a3 = 0;
    // The three results come back through the reference arguments; only the first, for N+1, is
    // compared below. The filter on masprobable leaves five rows, and OFFSET 2 picks the third,
    // the 50th percentile.
    c.datos->Estadisticos.Item(QStringLiteral("PYG1"))
        ->Percentil_X(50.0, c.datos->desde, a1, a2, a3, c.mundo.informes());
    QCOMPARE(a1,
             primerValor(run,
                         QStringLiteral("SELECT pyg1 FROM contablebpgc WHERE ano = ? AND masprobable = 0 "
                                        "ORDER BY pyg1 LIMIT 1 OFFSET 2"),
                         { n1 })
                 .toDouble());
    // Other messages are allowed after the run; only a text containing "Error" fails the test.
    QVERIFY2(!c.mundo.mensajes().texts().join(u'|').contains(QStringLiteral("Error")),
             qPrintable(c.mundo.mensajes().texts().join(u'|')));
}

void TestRun::segundaCorridaSoloSusFilas()
{
    Corrida c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    ProgresoGrabado primero;
    QVERIFY(c.correr(4, primero));
    // Read before the second run, which deletes these rows. The first run stored 3 x (4 + 2) = 18
    // of them.
    const qint64 ultimaPrimera
        = primerValor(c.mundo.dbInformes(), QStringLiteral("SELECT MAX(idcontablebpgc) FROM contablebpgc"))
              .toLongLong();
    ProgresoGrabado segundo;
    QVERIFY(c.correr(2, segundo));
    // 3 x (2 + 2) rows: only those of the second run, not 18 + 12.
    QCOMPARE(filasRun(c.mundo.dbInformes()), 12);
    // No key up to the old maximum remains, so the old rows are gone and the new ones took a fresh
    // block instead of reusing numbers.
    QCOMPARE(filasRun(c.mundo.dbInformes(), QStringLiteral(" WHERE idcontablebpgc <= ?"), { ultimaPrimera }),
             0);
    // With n = 2 the highest experiment is the last projection, number 3; the first run went up to
    // 5.
    QCOMPARE(filasRun(c.mundo.dbInformes(), QStringLiteral(" WHERE idexperimento > 3")), 0);
    // Nine again and not eighteen: the statistics are replaced, not added to those of the first
    // run.
    QCOMPARE(c.datos->Estadisticos.Count(), 9);
    QCOMPARE(c.datos->Politicas_Estrategicas.NumeroExperimentos, 2);
}

void TestRun::rangosColapsadosRepitenElMasProbable()
{
    Corrida c;
    // Ranges exact in binary (0.25, -0.5) collapsed onto the most probable changes.
    c.modelo.rangosColapsados = true;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    ProgresoGrabado progreso;
    QVERIFY(c.correr(3, progreso));
    const int n1 = c.modelo.anoNmenos1 + 2;
    // Stops at 3 because number 4 is the last projection, which is the most probable case in a
    // normal run too.
    for (int e = 1; e <= 3; ++e) {
        for (int ano = n1; ano < n1 + 3; ++ano) {
            QString diferencia;
            QVERIFY2(mismasCifras(fila(c.mundo.dbInformes(), 0, ano), fila(c.mundo.dbInformes(), e, ano),
                                  &diferencia),
                     qPrintable(QStringLiteral("experiment %1, %2: %3").arg(e).arg(ano).arg(diferencia)));
        }
    }
    // The flag tells which projection a row belongs to, not whether its figures match.
    // mismasCifras skips it, so it is checked here.
    QCOMPARE(fila(c.mundo.dbInformes(), 1, n1).value(QStringLiteral("masprobable")).toInt(), 0);
}

void TestRun::avisoDePuntoMuertoUnaVez()
{
    Corrida c;
    // The object is loaded before the tables are changed below. The changes still take effect
    // because the preparation inside correr reads the definitions and the policies again.
    ESTRATEGIA_PREPARAR_OBJETO(c);
    // Every operating income of N+2 falls to 0: its price change is -100 %.
    QVERIFY(ejecutar(c.mundo.dbEmpresa(),
                     QStringLiteral("UPDATE karn_definicion_proyecciones SET año2_precio_minimo = -1, "
                                    "año2_precio_maximo = -1, masprobable_precio2 = -1 WHERE campo IN "
                                    "('pyg1', 'PYG1', 'pyg3', 'PYG3', 'pyg5', 'PYG5', 'pyg9', 'PYG9')")));
    // The column name begins with a digit, so it has to be quoted, and the quoting depends on the
    // database the company tables are on.
    QVERIFY(ejecutar(c.mundo.dbEmpresa(),
                     QStringLiteral("UPDATE karn_politicas_estrategicas SET %1 = 0")
                         .arg(data::SqlDialect::forDatabase(c.mundo.dbEmpresa()).quoteIdentifier(u"2npa3"))));
    ProgresoGrabado progreso;
    const QString aviso = QStringLiteral("Los ingresos de explotación para el año N+2 son cero");
    int vistosDurante = -1;
    progreso.alConfirmar = [&] {
        // Read while the guard is still held: after all the experiments the count must still be 0,
        // since messages wait for the end of the run.
        vistosDurante = int(c.mundo.mensajes().count());
    };
    QVERIFY(c.correr(50, progreso));
    QCOMPARE(vistosDurante, 0);
    int veces = 0;
    for (const QString &t : c.mundo.mensajes().texts())
        veces += t.startsWith(aviso) ? 1 : 0;
    // The 52 projections of this run (0 to 51) share the prices that cause the message, yet it may
    // appear only once.
    QVERIFY2(veces == 1, qPrintable(c.mundo.mensajes().texts().join(u'|')));
    QCOMPARE(filasRun(c.mundo.dbInformes()), 3 * 52);
}

void TestRun::guardiaRechaza_data()
{
    // False tries a second guard, true a call to CargarDatos. Both have to end in the same single
    // message.
    QTest::addColumn<bool>("cargarDatos");
    QTest::newRow("a second start") << false;
    QTest::newRow("the public CargarDatos") << true;
}

void TestRun::guardiaRechaza()
{
    QFETCH(bool, cargarDatos);
    Corrida c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    {
        RunGuard guardia(*c.datos);
        QVERIFY(guardia.acquired() && RunGuard::held());
        if (cargarDatos) {
            // Emptied first so that the refusal shows: a load that went ahead would fill the
            // balances again, and the count would not stay 0.
            c.datos->Estados_Financieros.Balances.Clear();
            c.datos->CargarDatos(c.modelo.idano, c.modelo.idempresa, c.modelo.fechaInicio(), false);
            QCOMPARE(c.datos->Estados_Financieros.Balances.Count(), 0);
        } else {
            // Destroyed at the end of this branch. The check after it makes sure that a guard that
            // was refused does not release the one that holds the run.
            RunGuard segunda(*c.datos);
            QVERIFY(!segunda.acquired());
        }
        QVERIFY(RunGuard::held());
        // Kept back while the run lasts.
        QCOMPARE(c.mundo.mensajes().count(), 0);
    }
    QVERIFY(!RunGuard::held());
    // Shown once the guard has left its scope. The whole list is compared, so a second message
    // would fail as well.
    QCOMPARE(c.mundo.mensajes().texts(), QStringList { kYaEnCurso });
    QCOMPARE(c.mundo.mensajes().last().icon, common::MessageIcon::Exclamation);
    // Without a guard the run refuses to start.
    ProgresoGrabado progreso;
    // The two calls refuse in different ways: the preparation raises an error, while
    // runProjections returns false. Neither gets as far as a call to the progress object.
    QVERIFY(statementstest::vbErrorOf([&] { c.datos->Inicializar_Calcular_Proyecciones(progreso); }) != 0);
    QVERIFY(!c.datos->runProjections(1, progreso));
    QVERIFY(progreso.llamadas.isEmpty());
}

void TestRun::experimentosFueraDeRango_data()
{
    QTest::addColumn<int>("n");
    // 0 and 32768 are the nearest values outside the accepted range; -1 adds a negative one.
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("32768") << 32768;
}

void TestRun::experimentosFueraDeRango()
{
    QFETCH(int, n);
    Corrida c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    ProgresoGrabado progreso;
    {
        // The inner scope ends the guard before the messages are checked; inside it they would
        // still be kept back.
        RunGuard guardia(*c.datos);
        c.datos->Inicializar_Calcular_Proyecciones(progreso);
        // Drops the steps of the preparation, so that an empty list afterwards proves that
        // runProjections itself made no call.
        progreso.llamadas.clear();
        QVERIFY(!c.datos->runProjections(n, progreso));
    }
    QVERIFY(progreso.llamadas.isEmpty());
    // Not even experiment 0 was stored: the number is checked before any row is written.
    QCOMPARE(filasRun(c.mundo.dbInformes()), 0);
    QCOMPARE(c.mundo.mensajes().texts(), QStringList { kExperimentos });
    QCOMPARE(c.mundo.mensajes().last().icon, common::MessageIcon::Exclamation);
}

void TestRun::tablaQueNoSeVacia()
{
    Corrida c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    const QSqlDatabase run = c.mundo.dbInformes();
    // The trigger below fires once for each deleted row, so the table needs some. Rows 11 and 12
    // come back as 1011 and 1012, and it still holds two after the delete.
    QVERIFY(insertarFilaRun(run, 11, 2030, 1, false, {}));
    QVERIFY(insertarFilaRun(run, 12, 2030, 2, false, {}));
    // Whatever is deleted comes back under another key.
    QVERIFY(ejecutar(
        run,
        QStringLiteral("CREATE TRIGGER vuelve AFTER DELETE ON contablebpgc BEGIN "
                       "INSERT INTO contablebpgc (idcontablebpgc) VALUES (old.idcontablebpgc + 1000); END")));
    ProgresoGrabado progreso;
    // Needed to reach the emptying at all, since without a guard the preparation fails earlier
    // with another error.
    RunGuard guardia(*c.datos);
    QString texto;
    // If nothing is thrown, `texto` stays empty and the comparison below fails.
    try {
        c.datos->Inicializar_Calcular_Proyecciones(progreso);
    } catch (const common::VbError &e) {
        texto = e.description();
    }
    QCOMPARE(texto, QStringLiteral("No se ha podido vaciar la tabla de proyecciones."));
    // Counted once: the preparation ends at its last step.
    QCOMPARE(progreso.llamadas.last(), QStringLiteral("step Borrando Datos Temporales"));
}

void TestRun::sinBloqueDeClavesNoEmpieza()
{
    Corrida c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    const QSqlDatabase run = c.mundo.dbInformes();
    // A counter that cannot move.
    QVERIFY(ejecutar(run,
                     QStringLiteral("CREATE TRIGGER parado BEFORE UPDATE ON contadorclaves BEGIN "
                                    "SELECT RAISE(ABORT, 'contador parado'); END")));
    ProgresoGrabado progreso;
    {
        RunGuard guardia(*c.datos);
        // Goes through although the counter is blocked: the keys are not taken here but in
        // runProjections, before its first progress call.
        c.datos->Inicializar_Calcular_Proyecciones(progreso);
        progreso.llamadas.clear();
        QVERIFY(!c.datos->runProjections(3, progreso));
    }
    QVERIFY(progreso.llamadas.isEmpty());
    QCOMPARE(filasRun(run), 0);
    // Only the number of messages is checked, not the text: the failure has to be reported exactly
    // once.
    QCOMPARE(c.mundo.mensajes().count(), 1);
}

// The moc file is included after it because a class with Q_OBJECT defined in a .cpp needs its
// generated code in the same translation unit.
VENNICK_TEST_MAIN(TestRun)
#include "tst_run.moc"
