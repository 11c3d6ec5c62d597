// Loading a valuation model on the program database of the engine under
// test: the derived yearly columns, the means of each weighting method, the
// projections in tendencia and the first financing figures; and the failed
// loads, which change nothing.
#include "common/tests/support/testenvironment.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/tests/support/valoracionfixture.h"

#include <QtTest>

#include <cmath>

using valoraciontest::Modelo;
using valoraciontest::Mundo;
using valuation::OPrediccion;

namespace {

// The modelo rows of the fixture's model in year order, columns by name.
QList<QVariantMap> filasModelo(Mundo &mundo, const Modelo &m)
{
    // Tests address these rows by position, so the year order matters: with the fixture's years
    // 2019 to 2022, index 0 is the base year and index 3 the last. The filter is the model alone,
    // so doubled years and rows without figures come back too.
    return valoraciontest::filasPorNombre(
        mundo.dbPrograma(), QStringLiteral("SELECT * FROM modelo WHERE idanomodelo = ? ORDER BY ano"),
        { m.idano });
}

// tendencia as "idgrafico|x|y|resultado" rows, in x order.
QStringList tendencia(Mundo &mundo)
{
    QSqlQuery q(mundo.dbInformes());
    QStringList filas;
    // A query that fails returns its error text as the single row, so a comparison in the calling
    // test prints the database's reason rather than an unexplained empty list.
    if (!q.exec(QStringLiteral("SELECT idgrafico, x, y, resultado FROM tendencia ORDER BY x")))
        return { q.lastError().text() };
    while (q.next())
        filas << QStringLiteral("%1|%2|%3|%4")
                     .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString());
    return filas;
}

// A row of another model's trend, which a load must not leave behind.
bool sembrarTendencia(Mundo &mundo)
{
    // x is 7, outside the 0 to 2 a load writes, so the row stands out if it survives. A good load
    // must remove it and a failed load must leave it.
    return datatest::ejecutar(
        mundo.dbInformes(),
        QStringLiteral("INSERT INTO tendencia (idgrafico, x, y, resultado) VALUES (?, ?, ?, ?)"),
        { qint64(5), 7, 1.5, 2.5 });
}

// Taken from the engine's own constant, so rewording the message there does not break the
// comparison here.
const QString kSinDatos = valuation::SinDatosHistoricos.toString();

} // namespace

// The class holds no state between tests. Those that load a model build their own Mundo, fill it
// through the fixture, damage it where the case asks for it, and then check the return value, the
// recorded messages, the stored rows and the members of OPrediccion. The damage has to follow the
// fixture, which needs intact tables to write into.
class TestOPrediccionCarga : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void creationDefaults();
    // Qt Test pairs a _data slot with its test by name and runs the test once per row, so renaming
    // one of the two without the other cuts the test off from its rows.
    void loadsTheModelByMethod_data();
    void loadsTheModelByMethod();
    void growthIsFormedInSinglePrecision();
    void failedLoadChangesNothing_data();
    void failedLoadChangesNothing();
    void yearsWithoutFiguresAreNoHistory_data();
    void yearsWithoutFiguresAreNoHistory();
    void yearsThatCannotBeValued_data();
    void yearsThatCannotBeValued();
};

void TestOPrediccionCarga::creationDefaults()
{
    Mundo mundo;
    OPrediccion prediccion(mundo.entradas({}));
    // This is the value before any load; loading the fixture's model replaces it with 0.035, as
    // loadsTheModelByMethod checks.
    QCOMPARE(prediccion.RF, 0.0477);
    QCOMPARE(prediccion.WACC, 0.0);
    QCOMPARE(prediccion.numeroAnos(), 0);
    QVERIFY(prediccion.flteHistorico().isEmpty());
    // Nothing sets the inflation limits: the rate is the uniform drawn.
    OPrediccion conValor(mundo.entradas({ 0.25 }));
    QCOMPARE(conValor.Inflaccion(), 0.25);
    // A source with nothing left: 0, no exception.
    QCOMPARE(prediccion.PrimaRiesgo(), 0.0);
}

void TestOPrediccionCarga::loadsTheModelByMethod_data()
{
    // Column names and types must match the QFETCH calls of the test. The method travels as an int
    // and is narrowed to qint16 only at the call to CargarDatos.
    QTest::addColumn<int>("metodo");
    QTest::addColumn<double>("ponderadaFlte");
    QTest::addColumn<double>("grafico");
    QTest::addColumn<QList<double>>("y");
    QTest::addColumn<QList<double>>("resultado");

    // Unweighted figures, shared by the last two rows. The three years after the base year give an
    // FLTE mean of (170 + 245 + 265) / 3 = 226.67, and growth of 25 % projects 226.67 * 1.25 =
    // 283.33, then 354.17 and 442.71. The result starts from 253.33 in the same way.
    const double a = 253.333333333333;
    const QList<double> yA { 283.333333333333, 354.166666666667, 442.708333333333 };
    const QList<double> rA { 316.666666666667, 395.833333333333, 494.791666666667 };
    // Method 1 puts the 50 % weight on the first year after the base and shares the rest equally:
    // 0.5 * 170 + 0.25 * (245 + 265) = 212.5. The projection starts from that mean, so the first y
    // is 212.5 * 1.25 = 265.625.
    QTest::newRow("primer año") << 1 << 212.5 << 240.0 << QList<double> { 265.625, 332.03125, 415.0390625 }
                                << QList<double> { 300, 375, 468.75 };
    // Method 2 gives the 50 % to the last year instead: 0.5 * 265 + 0.25 * (170 + 245) = 236.25,
    // and 236.25 * 1.25 = 295.3125.
    QTest::newRow("último año") << 2 << 236.25 << 270.0
                                << QList<double> { 295.3125, 369.140625, 461.42578125 }
                                << QList<double> { 337.5, 421.875, 527.34375 };
    QTest::newRow("sin ponderar") << 3 << 0.0 << a << yA << rA;
    // A method outside 1 to 3 still projects from the plain means, as method 3 does, but the mean
    // kept for the chart stays at 0.
    QTest::newRow("otro método") << 0 << 0.0 << 0.0 << yA << rA;
}

void TestOPrediccionCarga::loadsTheModelByMethod()
{
    QFETCH(int, metodo);
    QFETCH(double, ponderadaFlte);
    QFETCH(double, grafico);
    QFETCH(QList<double>, y);
    QFETCH(QList<double>, resultado);

    Mundo mundo;
    const Modelo m;
    VALORACION_PREPARAR(mundo, m);
    // Sown before the load, so that the later count of three rows also proves that the old trend
    // was cleared.
    QVERIFY(sembrarTendencia(mundo));
    OPrediccion prediccion(mundo.entradas({ 0.5 }));

    QVERIFY(prediccion.CargarDatos(m.idano, qint16(metodo), 25.0f, QStringLiteral("Valorada"),
                                   QStringLiteral("Valoradora"), QStringLiteral("Solicitante")));
    QCOMPARE(mundo.mensajes().texts(), QStringList());

    // The derived yearly columns.
    const QList<QVariantMap> filas = filasModelo(mundo, m);
    // QCOMPARE leaves the test on failure, which keeps the indexing below within the list.
    QCOMPARE(filas.size(), 4);
    const double ahorro[] = { 30, 60, 45, 75 };
    const double bruto[] = { 1700, 1860, 1970, 2180 };
    const double acexp[] = { 800, 860, 890, 980 };
    const double nof[] = { 0, -30, -40, -40 };
    // Each change is the earlier year minus the later one, so growth in fixed assets is negative:
    // 1700 - 1860 = -160. The sign lets FLTE be formed by adding.
    const double variacion[] = { 0, -160, -110, -210 };
    // For the first year after the base, result 200, DAI 100, interest saving 60, nof -30 and
    // fixed asset change -160 add up to 170. The base year has no earlier year to subtract, hence
    // the 0 that stands in the object's list but not in the database.
    const double flte[] = { 0, 170, 245, 265 };
    const bool ponderado = metodo == 1 || metodo == 2;
    for (int k = 0; k < 4; ++k) {
        const QVariantMap &f = filas[k];
        const auto v = [&](const char *c) {
            return f.value(QLatin1String(c)).toDouble();
        };
        const auto nula = [&](const char *c) {
            return common::isNullValue(f.value(QLatin1String(c)));
        };
        QCOMPARE_CERCA(v("ahorrointereses"), ahorro[k]);
        QCOMPARE_CERCA(v("activofijofuncionalbruto"), bruto[k]);
        QCOMPARE_CERCA(v("acexplotacion"), acexp[k]);
        QCOMPARE_CERCA(v("pcexplotacion"), m.anos[k].acreedores);
        if (k == 0) {
            // The base year's changes are not written, so its FLTE is empty.
            QVERIFY(nula("nof") && nula("variacionactivofijofuncional") && nula("flte"));
        } else {
            QCOMPARE_CERCA(v("nof"), nof[k]);
            QCOMPARE_CERCA(v("variacionactivofijofuncional"), variacion[k]);
            QCOMPARE_CERCA(v("flte"), flte[k]);
        }
        // The correction factor is written on the last year's row only.
        QCOMPARE(nula("pr_factorcorreccion"), k != 3);
        // The means belong to the whole model and are repeated on each of its rows, the base
        // year's included.
        QCOMPARE_CERCA(v("mediaaritmetica_flte"), 226.666666666667);
        QCOMPARE_CERCA(v("mediaponderada_flte"), ponderadaFlte);
        // With method 3 this weighted column holds the plain mean, 253.33, although nothing was
        // weighted; with method 0 it holds 0.
        QCOMPARE_CERCA(v("mediaponderada_resultado"), grafico);
        if (ponderado) {
            QVERIFY(nula("mediaaritmetica_resultado"));
        } else {
            QCOMPARE_CERCA(v("mediaaritmetica_resultado"), 253.333333333333);
            QCOMPARE_CERCA(v("mediaaritmetica_dai"), 110.0);
            // Without weighting these columns are written as zeros rather than left null, so both
            // conditions are checked.
            for (const char *c : { "mediaponderada_dai", "mediaponderada_ahorrointereses",
                                   "mediaponderada_nof", "mediaponderada_variacionactivofijofuncional" }) {
                QVERIFY2(!nula(c) && v(c) == 0.0, c);
            }
        }
    }
    QCOMPARE_CERCA(filas[3].value(QStringLiteral("pr_factorcorreccion")).toDouble(), 0.1875);
    if (metodo == 1)
        QCOMPARE_CERCA(filas[0].value(QStringLiteral("mediaponderada_dai")).toDouble(),
                       0.5 * 100 + 0.25 * (110 + 120));

    // The object's state.
    QCOMPARE(prediccion.numeroAnos(), 4);
    // Five entries for four years: the base year's 0 comes first, and one further 0 follows the
    // last year.
    QCOMPARE(prediccion.flteHistorico(), (QList<double> { 0, 170, 245, 265, 0 }));
    QCOMPARE(prediccion.MetodoPonderacion, metodo);
    QCOMPARE(prediccion.Porcentajeponderacion, 50.0f);
    QCOMPARE(prediccion.inicioActividad, 2009);
    QCOMPARE(prediccion.desde, m.fechaInicio);
    QCOMPARE(prediccion.hasta, m.fechaFinal);
    QCOMPARE(prediccion.EmpresaSolicitante, QStringLiteral("Solicitante"));
    QCOMPARE_CERCA(prediccion.GraficoMediaResultadoneto, grafico);
    QCOMPARE_CERCA(prediccion.T, 0.25);
    QCOMPARE_CERCA(prediccion.Kd, 0.05);
    QCOMPARE_CERCA(prediccion.RF, 0.035);
    QCOMPARE_CERCA(prediccion.Bonos, 0.035);
    QCOMPARE(prediccion.Prestamos, 1000.0);
    QCOMPARE(prediccion.NETO, 3000.0);
    QCOMPARE_CERCA(prediccion.PR_factorcorreccion, 0.1875);
    // Uniform 0.5: the premium 0.07125 on top of the bonds.
    QCOMPARE_CERCA(prediccion.Ke, 0.10625);
    // Loans of 1000 and equity of 3000 weigh 0.25 and 0.75, and the debt counts after tax: 0.75 *
    // 0.10625 + 0.25 * 0.05 * (1 - 0.25) = 0.0796875 + 0.009375 = 0.0890625.
    QCOMPARE_CERCA(prediccion.WACC, 0.0890625);
    for (int x = 0; x < 3; ++x) {
        // value() gives 0 beyond the end of the list, so a projection that is too short fails the
        // comparison instead of stopping the program.
        QCOMPARE_CERCA(prediccion.flteEstimado().value(x), y[x]);
        QCOMPARE_CERCA(prediccion.resultadoEstimado().value(x), resultado[x]);
    }

    // tendencia holds this model's three projected years only, keyed from
    // the report database's counter.
    const QStringList filasTendencia = tendencia(mundo);
    QCOMPARE(filasTendencia.size(), 3);
    for (int x = 0; x < 3; ++x) {
        const QStringList c = filasTendencia[x].split(u'|');
        QVERIFY(c[0].toLongLong() > data::OConexionBasedatos::SueloClavesInstalacion);
        QCOMPARE(c[1].toInt(), x);
        QCOMPARE_CERCA(c[2].toDouble(), y[x]);
        QCOMPARE_CERCA(c[3].toDouble(), resultado[x]);
    }

    // A second load redoes everything from the database, drawing afresh.
    QVERIFY(prediccion.CargarDatos(m.idano, qint16(metodo), 25.0f, QString(), QString(), QString()));
    // Three rows and not six: a load replaces the trend instead of adding to it, and the modelo
    // rows come out identical.
    QCOMPARE(tendencia(mundo).size(), 3);
    QCOMPARE(filasModelo(mundo, m), filas);
    QCOMPARE_CERCA(prediccion.Ke, 0.10625);
}

// f = 1 + g / 100 as a Single: g 10 projects with 1.10000002384..., not 1.1
// (and a stored start of activity is read as it is).
void TestOPrediccionCarga::growthIsFormedInSinglePrecision()
{
    Mundo mundo;
    Modelo m;
    m.inicioActividad = QStringLiteral("1998");
    VALORACION_PREPARAR(mundo, m);
    OPrediccion prediccion(mundo.entradas({ 0.5 }));
    QVERIFY(prediccion.CargarDatos(m.idano, 1, 10.0f, QString(), QString(), QString()));
    QCOMPARE(prediccion.inicioActividad, 1998);
    const double f = double(1.0f + 0.1f);
    QCOMPARE(f, double(1.10000002384185791015625));
    // Only the factor is rounded to single precision; the products are formed in double. The first
    // year is about 233.750005, where a double 1.1 would give 233.75, and the check below keeps
    // the two apart.
    QCOMPARE(prediccion.flteEstimado(), (QList<double> { 212.5 * f, 212.5 * f * f, 212.5 * f * f * f }));
    QVERIFY(prediccion.flteEstimado()[0] != 233.75);
}

void TestOPrediccionCarga::failedLoadChangesNothing_data()
{
    // caso selects the damage done in the test. An empty mensaje stands for a run-time error,
    // whose text depends on the database, so only its prefix is compared.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<int>("metodo");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<int>("icono");

    const int error = int(common::MessageIcon::Critical);
    QTest::newRow("no row in the period")
        << "periodo" << 1 << kSinDatos << int(common::MessageIcon::Exclamation);
    // Told what to do, no run-time text.
    QTest::newRow("empty start date")
        << "fecha" << 1 << valuation::SinPeriodoHistorico.toString() << int(common::MessageIcon::Exclamation);
    // The period is cut to the two years as well, so the message names 2019–2020 and no year
    // counts as empty.
    QTest::newRow("two years, fewer than the valuation needs")
        << "dos" << 2
        << QStringLiteral("No se puede valorar la empresa: en el periodo 2019–2020 sólo tienen datos los años "
                          "2019 y 2020. La valoración necesita al menos tres años seguidos con datos (el "
                          "primero es la base de las variaciones). Introduzca los datos de los años que "
                          "faltan en los Datos Históricos de la Empresa.")
        << int(common::MessageIcon::Exclamation);
    // Rows doubled in a database made before the table's key: no year is
    // valued twice, whether its second row has figures or not.
    QTest::newRow("a year with two rows")
        << "repetido" << 1
        << QStringLiteral("No se puede valorar la empresa: los datos históricos del modelo tienen más de una "
                          "fila del año 2021. Cada año debe tener una sola fila; con años repetidos la "
                          "valoración sería errónea.")
        << int(common::MessageIcon::Exclamation);
    QTest::newRow("two years with an empty second row")
        << "repetidosvacios" << 1
        << QStringLiteral(
               "No se puede valorar la empresa: los datos históricos del modelo tienen más de una "
               "fila de los años 2019 y 2022. Cada año debe tener una sola fila; con años repetidos "
               "la valoración sería errónea.")
        << int(common::MessageIcon::Exclamation);
    QTest::newRow("no model row") << "modelo" << 1 << QString() << error;
    QTest::newRow("trend table refused") << "tendencia" << 1 << QString() << error;
}

void TestOPrediccionCarga::failedLoadChangesNothing()
{
    QFETCH(QString, caso);
    QFETCH(int, metodo);
    QFETCH(QString, mensaje);
    QFETCH(int, icono);

    Mundo mundo;
    Modelo m;
    if (caso == u"periodo") {
        m.fechaInicio = QDate(2030, 1, 1);
        m.fechaFinal = QDate(2031, 12, 31);
    } else if (caso == u"dos") {
        // Dropping the last two years leaves 2019 and 2020, the base year and a single change.
        m.anos.resize(2);
        m.fechaFinal = QDate(2020, 12, 31);
    }
    VALORACION_PREPARAR(mundo, m);
    QVERIFY(sembrarTendencia(mundo));
    if (caso == u"fecha")
        QVERIFY(datatest::ejecutar(mundo.dbPrograma(),
                                   QStringLiteral("UPDATE anomodelo SET fechainicio = NULL WHERE idano = ?"),
                                   { m.idano }));
    // The prefix matches both doubled cases. The unique key on model and year has to go first, or
    // the database would refuse the copies; adding 100 to idmodelo gives them row keys of their
    // own.
    if (caso.startsWith(u"repetido")) {
        QVERIFY(datatest::quitarIndice(mundo.dbPrograma(), testsupport::engineUnderTest(),
                                       QStringLiteral("modelo"),
                                       QStringLiteral("modelo_idanomodelo_ano_unique")));
        // The first copy repeats 2021 with some of its figures; the second repeats 2019 and 2022
        // with none, so duplicates must be found before rows without figures are skipped.
        const QString copia = caso == u"repetido"
            ? QStringLiteral(
                "INSERT INTO modelo (idmodelo, idanomodelo, idempresa, ano, visible, ext, cli, "
                "acreedores, resultado) SELECT idmodelo + 100, idanomodelo, idempresa, ano, visible, "
                "ext, cli, acreedores, resultado FROM modelo WHERE idanomodelo = ? AND ano = 2021")
            : QStringLiteral("INSERT INTO modelo (idmodelo, idanomodelo, idempresa, ano, visible) SELECT "
                             "idmodelo + 100, idanomodelo, idempresa, ano, visible FROM modelo "
                             "WHERE idanomodelo = ? AND (ano = 2019 OR ano = 2022)");
        QVERIFY(datatest::ejecutar(mundo.dbPrograma(), copia, { m.idano }));
    }
    // SQLite's ABORT undoes only the refused statement and leaves the transaction open, so the
    // load itself has to roll back, in both databases. The trigger is created after the sown row,
    // which it would otherwise refuse, and it does not stop deletions, so that row returns only
    // through the rollback.
    if (caso == u"tendencia") {
        // The trend table refuses a row: the modelo rows are rolled back too.
        QVERIFY(datatest::ejecutar(mundo.dbInformes(),
                                   QStringLiteral("CREATE TRIGGER sin_filas BEFORE INSERT ON tendencia "
                                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    }
    // Read after the damage, so that the doubled rows or the trigger do not count as changes made
    // by the load.
    const QList<QVariantMap> antes = filasModelo(mundo, m);
    const QStringList tendenciaAntes = tendencia(mundo);
    OPrediccion prediccion(mundo.entradas({ 0.5 }));

    // The next id has no model row, while the rows compared afterwards are still those of the
    // fixture's model.
    const qint64 idano = caso == u"modelo" ? m.idano + 1 : m.idano;
    QVERIFY(!prediccion.CargarDatos(idano, qint16(metodo), 25.0f, QString(), QString(), QString()));

    const auto &registros = mundo.mensajes().records();
    // One message per failure, no more. The check also guards the indexing of the first record
    // below.
    QCOMPARE(registros.size(), 1);
    if (mensaje.isEmpty())
        QVERIFY2(registros[0].text.startsWith(u"Error en cargarDatos:"), qPrintable(registros[0].text));
    else
        QCOMPARE(registros[0].text, mensaje);
    QCOMPARE(int(registros[0].icon), icono);
    QCOMPARE(filasModelo(mundo, m), antes);
    QCOMPARE(tendencia(mundo), tendenciaAntes);
    // The sown row must be present in the snapshot; two empty lists would also compare equal and
    // prove nothing.
    QCOMPARE(tendenciaAntes.size(), 1);
}

// The years of the period in which nothing was typed (rows left empty by
// the history window, or zeros stored by an older one) are skipped: the load
// values the years with figures exactly as a model of those years alone,
// and an empty cell of a year with figures counts as 0.
void TestOPrediccionCarga::yearsWithoutFiguresAreNoHistory_data()
{
    QTest::addColumn<bool>("ceros");
    QTest::newRow("empty rows") << false;
    QTest::newRow("rows of zeros") << true;
}

void TestOPrediccionCarga::yearsWithoutFiguresAreNoHistory()
{
    QFETCH(bool, ceros);
    // Results of a model holding just the four years with figures, copied out before its Mundo
    // goes out of scope, to be compared with the wider period below.
    QList<double> flteSolos;
    QList<double> resultadoSolos;
    double waccSolos = 0;
    {
        Mundo mundo;
        const Modelo m;
        VALORACION_PREPARAR(mundo, m);
        OPrediccion solos(mundo.entradas({ 0.5 }));
        QVERIFY(solos.CargarDatos(m.idano, 1, 25.0f, QString(), QString(), QString()));
        flteSolos = solos.flteHistorico();
        resultadoSolos = solos.resultadoEstimado();
        waccSolos = solos.WACC;
    }

    Mundo mundo;
    Modelo m;
    // The period now reaches two years beyond the figures on each side, 2017 to 2024, so the load
    // has to narrow it itself.
    m.fechaInicio = QDate(2017, 1, 1);
    m.fechaFinal = QDate(2024, 12, 31);
    if (ceros) {
        // The zero years are appended after 2022, so the list is no longer in year order.
        for (int ano : { 2017, 2018, 2023, 2024 })
            m.anos.append({ ano, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0, 0.0 });
    }
    VALORACION_PREPARAR(mundo, m);
    if (!ceros) {
        qint64 clave = 9001;
        for (int ano : { 2017, 2018, 2023, 2024 })
            QVERIFY(datatest::ejecutar(mundo.dbPrograma(),
                                       QStringLiteral("INSERT INTO modelo (idmodelo, idanomodelo, idempresa, ano, "
                                                      "visible) VALUES (?, ?, ?, ?, -1)"),
                                       { clave++, m.idano, m.idempresa, ano }));
    }
    OPrediccion prediccion(mundo.entradas({ 0.5 }));
    QVERIFY(prediccion.CargarDatos(m.idano, 1, 25.0f, QString(), QString(), QString()));
    QCOMPARE(mundo.mensajes().texts(), QStringList());
    QCOMPARE(prediccion.numeroAnos(), 4);
    // desde and hasta follow the years that were valued, not the period stored with the model.
    QCOMPARE(prediccion.desde.year(), 2019);
    QCOMPARE(prediccion.hasta.year(), 2022);
    QCOMPARE(prediccion.flteHistorico(), flteSolos);
    QCOMPARE(prediccion.resultadoEstimado(), resultadoSolos);
    QCOMPARE_CERCA(prediccion.WACC, waccSolos);
    QCOMPARE(tendencia(mundo).size(), 3);
    // The rows without figures are not written.
    for (const QVariantMap &f : filasModelo(mundo, m)) {
        // Rows of zeros are checked in the same way as empty ones: a null flte shows that the load
        // passed over the row, where a 0 would show that it was written.
        const int ano = f.value(QStringLiteral("ano")).toInt();
        if (ano < 2019 || ano > 2022)
            QVERIFY2(common::isNullValue(f.value(QStringLiteral("flte"))), qPrintable(QString::number(ano)));
    }

    // An empty cell of a year with figures is 0: no loans in the last year.
    QVERIFY(datatest::ejecutar(mundo.dbPrograma(),
                               QStringLiteral("UPDATE modelo SET prestamos = NULL, ext = NULL WHERE "
                                              "idanomodelo = ? AND ano = 2022"),
                               { m.idano }));
    // Loading again with the same object must overwrite the earlier state: the loans were 1000 and
    // come from the last year, so they fall to 0, while the year still counts because its other
    // cells have figures.
    QVERIFY(prediccion.CargarDatos(m.idano, 1, 25.0f, QString(), QString(), QString()));
    QCOMPARE(mundo.mensajes().texts(), QStringList());
    QCOMPARE(prediccion.Prestamos, 0.0);
    QCOMPARE(prediccion.numeroAnos(), 4);
    // The customers alone are the operating current assets (600, not 0).
    QCOMPARE_CERCA(filasModelo(mundo, m).at(5).value(QStringLiteral("acexplotacion")).toDouble(), 600.0);
}

void TestOPrediccionCarga::yearsThatCannotBeValued_data()
{
    QTest::addColumn<QList<int>>("anos");
    QTest::addColumn<QString>("mensaje");
    // An empty text means the years can be valued. Empty years before the first one with figures,
    // here 2019 to 2021, are no obstacle.
    QTest::newRow("three in a row") << QList<int> { 2022, 2023, 2024 } << QString();
    QTest::newRow("one")
        << QList<int> { 2024 }
        << QStringLiteral("No se puede valorar la empresa: en el periodo 2019–2024 sólo tiene datos el año "
                          "2024. La valoración necesita al menos tres años seguidos con datos (el primero es "
                          "la base de las variaciones). Introduzca los datos de los años que faltan en los "
                          "Datos Históricos de la Empresa.");
    // Four years would be enough by number, but they do not follow one another; the message lists
    // just the empty years between the first and the last with figures.
    QTest::newRow("a gap")
        << QList<int> { 2019, 2021, 2022, 2024 }
        << QStringLiteral("No se puede valorar la empresa: en el periodo 2019–2024 tienen datos los años 2019, "
                          "2021, 2022 y 2024, pero no los años 2020 y 2023, que quedan entre ellos. Los años "
                          "valorados deben seguirse: introduzca sus datos o acorte el periodo.");
}

void TestOPrediccionCarga::yearsThatCannotBeValued()
{
    QFETCH(QList<int>, anos);
    QFETCH(QString, mensaje);
    // The rule is called directly with the list of years and the limits of the period, so no
    // database is needed.
    QCOMPARE(valuation::faltanAnos(anos, 2019, 2024), mensaje);
}

// The class is declared in this source and not in a header, so the moc output has to be included
// here, after the declaration.
VENNICK_TEST_MAIN(TestOPrediccionCarga)
#include "tst_oprediccioncarga.moc"
