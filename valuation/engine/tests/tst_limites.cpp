// The trend of the projected flows and its prediction limits over a copy of
// quintara's built report database: the fit and the limits of a known case
// with the shipped Student's t, and the failures (no t for the row count, all
// x equal, one row, an empty table, a write refused half way) that show their
// message and change nothing.
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "data/tests/support/programfixture.h"
#include "valuation/engine/limites.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using valuation::TendenciaValoracion;

namespace {

const QString kSinLimites = QStringLiteral(
    "No se pueden calcular los limites de predicción, debe comprobar los datos introducidos en el Paso 3. "
    "La descricpión del error es:");
const QString kConexion = QStringLiteral("limites");

QString builtFile()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR")
        + QStringLiteral("/installation/datoslocales/quintara/v2008.xel");
}

// A row of `tendencia` as read back, in x order.
struct Fila
{
    int x = 0;
    double y = 0;
    QVariant yp;
    QVariant inferior;
    QVariant superior;
};

QList<Fila> filas(const QSqlDatabase &db)
{
    QList<Fila> r;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT x, y, yp, limiteinferior, limitesuperior FROM tendencia ORDER BY x, idgrafico")))
        qWarning("tendencia: %s", qPrintable(q.lastError().text()));
    while (q.next())
        r.push_back({ q.value(0).toInt(), q.value(1).toDouble(), q.value(2), q.value(3), q.value(4) });
    return r;
}

// What step 2 hands to the fit: the x and y of every row.
void puntosDe(const QList<Fila> &f, QList<double> *x, QList<double> *y)
{
    for (const Fila &fila : f) {
        *x << fila.x;
        *y << fila.y;
    }
}

using Puntos = QList<QPair<int, double>>;

bool cerca(double a, double b)
{
    return std::abs(a - b) <= 1e-6;
}

} // namespace

class TestLimites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void trendAndLimitsOfTheKnownCase();
    void failuresChangeNothing_data();
    void failuresChangeNothing();

private:
    QSqlDatabase db() const { return QSqlDatabase::database(kConexion, false); }
    // Empties `tendencia` and adds one row per (x, y), with old values in
    // the written columns.
    bool llenar(const Puntos &puntos);

    std::unique_ptr<testsupport::ScratchFolders> m_scratch;
};

void TestLimites::init()
{
    m_scratch = std::make_unique<testsupport::ScratchFolders>();
    const QString copia = m_scratch->root() + QStringLiteral("/v2008.xel");
    QVERIFY2(QFile::copy(builtFile(), copia), qPrintable(builtFile()));
    QVERIFY(QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner));
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexion);
    d.setDatabaseName(copia);
    QVERIFY(d.open());
}

void TestLimites::cleanup()
{
    QSqlDatabase::database(kConexion, false).close();
    QSqlDatabase::removeDatabase(kConexion);
    m_scratch.reset();
}

bool TestLimites::llenar(const Puntos &puntos)
{
    bool ok = datatest::ejecutar(db(), QStringLiteral("DELETE FROM tendencia"));
    qint64 clave = 5000000000;
    for (const auto &[x, y] : puntos)
        ok = ok
            && datatest::ejecutar(
                 db(),
                 QStringLiteral("INSERT INTO tendencia (idgrafico, x, y, resultado, yp, limiteinferior, "
                                "limitesuperior) VALUES (?, ?, ?, 0, -1, -2, -3)"),
                 { clave--, x, y });
    return ok;
}

// The shipped t of 2 degrees of freedom, the fit of four points and the
// limits written on every row with their extremes.
void TestLimites::trendAndLimitsOfTheKnownCase()
{
    QVERIFY(cerca(valuation::TStudent(db(), 4), 4.3026527));
    // Keys in the reverse order of x: the rows are written by key.
    QVERIFY(llenar({ { 0, 2 }, { 1, 4 }, { 2, 5 }, { 3, 9 } }));
    QList<double> x;
    QList<double> y;
    puntosDe(filas(db()), &x, &y);
    TendenciaValoracion tendencia;
    QVERIFY(tendencia.Ajustar(x, y));
    QCOMPARE(tendencia.Pendiente, 2.2f);
    QCOMPARE(tendencia.Ordenada, 1.7f);
    QVERIFY(cerca(tendencia.ErrorEstandar, 0.9486833));

    common::MessageRecorder mensajes;
    QVERIFY(valuation::LimitedePrediccion(db(), mensajes, tendencia));
    QCOMPARE(mensajes.texts(), QStringList());
    const QList<Fila> f = filas(db());
    QCOMPARE(f.size(), 4);
    const double yp[] = { 1.7, 3.9, 6.1, 8.3 };
    const double inferior[] = { -3.6220876, -0.7540305, 1.4459698, 2.9779126 };
    const double superior[] = { 7.0220877, 8.5540307, 10.7540310, 13.6220878 };
    for (int i = 0; i < 4; ++i) {
        // yp is worked out in Single.
        QVERIFY2(cerca(f.at(i).yp.toDouble(), yp[i]), qPrintable(f.at(i).yp.toString()));
        QCOMPARE(f.at(i).yp.toDouble(), double(float(f.at(i).yp.toDouble())));
        QVERIFY2(cerca(f.at(i).inferior.toDouble(), inferior[i]), qPrintable(f.at(i).inferior.toString()));
        QVERIFY2(cerca(f.at(i).superior.toDouble(), superior[i]), qPrintable(f.at(i).superior.toString()));
    }
    QVERIFY(cerca(tendencia.LimiteMaximo, 13.622087));
    QVERIFY(cerca(tendencia.LimiteMinimo, -3.622087));
    // Symmetric about the line: narrowest next to the mean of x.
    QVERIFY(f.at(1).superior.toDouble() - f.at(1).yp.toDouble()
            < f.at(0).superior.toDouble() - f.at(0).yp.toDouble());
}

void TestLimites::failuresChangeNothing_data()
{
    QTest::addColumn<Puntos>("puntos");
    QTest::addColumn<QString>("preparacion"); // SQL run after the rows are in
    QTest::addColumn<bool>("hayLinea");
    QTest::addColumn<QString>("descripcion");
    const Puntos cuatro { { 0, 2 }, { 1, 4 }, { 2, 5 }, { 3, 9 } };
    QTest::newRow("no t of 2 degrees of freedom")
        << cuatro << QStringLiteral("DELETE FROM tstudent WHERE gl = 2") << true
        << QStringLiteral("No hay registro actual");
    // The spread of x is 0: 0 / 0.
    QTest::newRow("all x equal") << Puntos { { 1, 2 }, { 1, 4 }, { 1, 5 }, { 1, 9 } } << QString() << false
                                 << QStringLiteral("Desbordamiento");
    // No t for -1 degrees of freedom comes first.
    QTest::newRow("one row") << Puntos { { 0, 7 } } << QString() << false
                             << QStringLiteral("No hay registro actual");
    QTest::newRow("empty table") << Puntos {} << QString() << false
                                 << QStringLiteral("Uso no válido de Null");
    // The third row's write is refused: the two before it go back.
    QTest::newRow("write refused half way")
        << cuatro
        << QStringLiteral("CREATE TRIGGER rechazo BEFORE UPDATE ON tendencia WHEN NEW.x = 2 "
                          "BEGIN SELECT RAISE(ABORT, 'rechazada'); END")
        << true << QString();
}

void TestLimites::failuresChangeNothing()
{
    QFETCH(Puntos, puntos);
    QFETCH(QString, preparacion);
    QFETCH(bool, hayLinea);
    QFETCH(QString, descripcion);
    QVERIFY(llenar(puntos));
    if (!preparacion.isEmpty())
        QVERIFY(datatest::ejecutar(db(), preparacion));
    const QList<Fila> antes = filas(db());

    TendenciaValoracion tendencia { 0.5f, 1.5f, 2.5f, 3.5f, 77.f, -77.f };
    QList<double> x;
    QList<double> y;
    puntosDe(antes, &x, &y);
    QCOMPARE(tendencia.Ajustar(x, y), hayLinea);
    if (!hayLinea) {
        // No line: the trend values stay.
        QCOMPARE(tendencia.Pendiente, 1.5f);
        QCOMPARE(tendencia.Ordenada, 2.5f);
        QCOMPARE(tendencia.ErrorEstandar, 3.5f);
        QCOMPARE(tendencia.Correlacion, 0.5f);
    }

    common::MessageRecorder mensajes;
    QVERIFY(!valuation::LimitedePrediccion(db(), mensajes, tendencia));
    QCOMPARE(mensajes.count(), 1);
    QCOMPARE(mensajes.records().at(0).icon, common::MessageIcon::Critical);
    const QString texto = mensajes.texts().at(0);
    QVERIFY2(texto.startsWith(kSinLimites), qPrintable(texto));
    if (!descripcion.isEmpty())
        QCOMPARE(texto, kSinLimites + descripcion);
    else
        QVERIFY2(texto.size() > kSinLimites.size(), qPrintable(texto));
    QCOMPARE(tendencia.LimiteMaximo, 77.f);
    QCOMPARE(tendencia.LimiteMinimo, -77.f);
    const QList<Fila> despues = filas(db());
    QCOMPARE(despues.size(), antes.size());
    for (const Fila &f : despues) {
        QCOMPARE(f.yp.toDouble(), -1.0);
        QCOMPARE(f.inferior.toDouble(), -2.0);
        QCOMPARE(f.superior.toDouble(), -3.0);
    }
}

VENNICK_TEST_MAIN(TestLimites)
#include "tst_limites.moc"
