// The evolution models of a report definition on the engine under test: the
// rebuild of a company's rows (all or nothing), the report's own model, the
// list and the lookup per kind of model, the result texts and ES_BPGC.
#include "data/sqldialect.h"
#include "statements/tests/support/statementsfixture.h"
#include "workspace/evolucionmodelos.h"

#include <QSqlQuery>
#include <QtTest>

using statementstest::ejecutar;
using statementstest::Mundo;

namespace {

// The tests rebuild and read the evolution rows of kEmpresa. kOtraEmpresa owns one model and one
// seeded row, which show that work on one company leaves the other's rows alone.
constexpr qint64 kEmpresa = 12;
constexpr qint64 kOtraEmpresa = 13;

// ABRIR_MUNDO hands this list to preparar. A test that touches a further table has to name it here
// as well. contadorclaves is listed although no statement in these tests addresses it directly.
QStringList tablas()
{
    return { QStringLiteral("contadorclaves"), QStringLiteral("anomodelo"),
             QStringLiteral("graficosevolucion"), QStringLiteral("contablebpgc"),
             QStringLiteral("mod201p4") };
}

// The argument order differs from the column order: callers pass the quarter before the date,
// while the INSERT binds the date before the quarter. The value list below makes the swap, so it
// must change together with the column list.
bool modelo(const QSqlDatabase &db, qint64 idano, int tipo, int trimestre, const QDate &ano,
            qint64 idempresa = kEmpresa)
{
    return ejecutar(
        db,
        QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, trimestre) VALUES (?, "
                       "?, ?, ?, ?)"),
        { idano, idempresa, tipo, ano, trimestre });
}

// One statement row of the model in the 2007-plan table or in page 4 of
// the tax form.
bool datos(const QSqlDatabase &db, qint64 idano, bool bpgc)
{
    // The offsets keep the row keys of the two tables apart and tie them to the model: 503 becomes
    // 5503 in contablebpgc and 6503 in mod201p4. One row per model and table is enough, and a
    // second call for the same pair would repeat the key.
    if (bpgc)
        return ejecutar(
            db,
            QStringLiteral("INSERT INTO contablebpgc (idcontablebpgc, idempresa, idano, ano, proyeccion, "
                           "idexperimento) VALUES (?, ?, ?, 2020, 0, 1)"),
            { 5000 + idano, kEmpresa, idano });
    return ejecutar(
        db,
        QStringLiteral("INSERT INTO mod201p4 (idmod201p4, idempresa, idano, idcontablebalance) VALUES (?, "
                       "?, ?, 1)"),
        { 6000 + idano, kEmpresa, idano });
}

// The company's models: quarterly 501 (3T 2007), 502 (4T 2007), 503 (2T
// 2008), 504 (1T 2009, later), 505 (0, 2007, no statements); yearly 601
// (2006), 602 (2008); dated 701 (2008). All with statements but 505, in
// both tables.
bool modelosDeLaEmpresa(const QSqlDatabase &db)
{
    // One row of the fixture. trimestre is 1 to 4 for a quarter, 0 for the initial one, 5 for a
    // yearly model and 6 for a dated one; conDatos tells whether statement rows are written too.
    struct M
    {
        qint64 idano;
        int trimestre;
        QDate ano;
        bool conDatos;
    };
    const M modelos[] = {
        { 501, 3, QDate(2007, 7, 1), true },  { 502, 4, QDate(2007, 10, 1), true },
        { 503, 2, QDate(2008, 4, 1), true },  { 504, 1, QDate(2009, 1, 1), true },
        { 505, 0, QDate(2007, 1, 1), false }, { 601, 5, QDate(2006, 1, 1), true },
        { 602, 5, QDate(2008, 1, 1), true },  { 701, 6, QDate(2008, 6, 1), true },
    };
    // Rows go in until the first insert fails, and the false result then stops the test at its
    // QVERIFY. The model row is written before its statements.
    for (const M &m : modelos) {
        if (!modelo(db, m.idano, 2, m.trimestre, m.ano))
            return false;
        // Writing both tables lets the same fixture serve reports with bpgc true and false. A test
        // that needs one plan alone empties the other table afterwards.
        if (m.conDatos && !(datos(db, m.idano, true) && datos(db, m.idano, false)))
            return false;
    }
    // Another company's quarterly model with statements.
    return modelo(db, 801, 2, 1, QDate(2007, 1, 1), kOtraEmpresa) && datos(db, 801, true);
}

// Reads the stored rows in date order, not in insertion or key order, so the expected lists must
// be written by date. It goes straight to the table and does not depend on the functions under
// test.
QList<qint64> filasEvolucion(const QSqlDatabase &db, qint64 idempresa)
{
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("SELECT idano FROM graficosevolucion WHERE idempresa = ? ORDER BY ano, trimestre"));
    q.addBindValue(idempresa);
    QList<qint64> r;
    // An empty list is a valid expectation in several tests, so a failed query returns -1, which
    // is no model's key, and the comparison fails.
    if (!q.exec())
        return { -1 };
    while (q.next())
        r << q.value(0).toLongLong();
    return r;
}

// Keeps the order of the rows, so comparing the result also checks how leerEvolucion sorts them.
QList<qint64> idanos(const QList<workspace::FilaEvolucion> &filas)
{
    QList<qint64> r;
    for (const auto &f : filas)
        r << f.idano;
    return r;
}

// Takes the quarter before the date, like modelo, but fills the structure with the date first. The
// company is fixed to kEmpresa, and bpgc defaults to true, the 2007 plan.
workspace::ModeloInforme informe(qint64 idano, int trimestre, const QDate &ano, bool bpgc = true)
{
    return { kEmpresa, idano, ano, trimestre, bpgc };
}

} // namespace

// A macro and not a function, because QVERIFY leaves the function it stands in: inside a helper it
// would end the helper and let the test run on without a database. It also declares m in the
// test's own scope. The database t is moved into m and must not be used afterwards. The caller's
// semicolon ends the last statement.
#define ABRIR_MUNDO(m)                                                                                       \
    VENNICK_OPEN_TEST_DATABASE(t);                                                                           \
    Mundo m;                                                                                                 \
    QVERIFY(m.preparar(std::move(t), QStringLiteral("evolucion.locon"), tablas()))

// addColumn and QFETCH carry their values through Qt's meta-type system, which has to know this
// type before its first use in a column. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(workspace::ModeloInforme)

class TestEvolucionModelos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the data of a slot by its name plus _data and runs that slot first. Renaming
    // one of the pair alone leaves the test without the columns it fetches.
    void reconstruyePorTipoDeModelo_data();
    void reconstruyePorTipoDeModelo();
    void reconstruccionFallidaNoCambiaNada();
    void anadePeriodoUnaVez();
    void consultaDelSelectorDePeriodos_data();
    void consultaDelSelectorDePeriodos();
    void esBpgc_data();
    void esBpgc();
    void textoDeModelos_data();
    void textoDeModelos();
};

// construidas is what the rebuild leaves in the table; lista is what leerEvolucion returns once
// the report's own model has been ensured. For 503 the rebuild leaves out 504, which is later
// (2009), and 505, which has no statements.
void TestEvolucionModelos::reconstruyePorTipoDeModelo_data()
{
    QTest::addColumn<workspace::ModeloInforme>("modelo");
    QTest::addColumn<bool>("soloPlan2007");
    QTest::addColumn<QList<qint64>>("construidas");
    QTest::addColumn<QList<qint64>>("lista");
    // Quarterly: the earlier quarterly models with statements and itself.
    QTest::newRow("trimestral") << informe(503, 2, QDate(2008, 4, 1)) << false
                                << QList<qint64> { 501, 502, 503 } << QList<qint64> { 501, 502, 503 };
    // Without statements of the model's plan, only itself (added to the list).
    QTest::newRow("trimestral, datos en la otra tabla")
        << informe(503, 2, QDate(2008, 4, 1), false) << true << QList<qint64> {} << QList<qint64> { 503 };
    // The yearly report collects models of code 5 alone: the quarterly ones of 2007 lie between
    // 601 and 602 but stay out.
    QTest::newRow("anual") << informe(602, 5, QDate(2008, 1, 1)) << false << QList<qint64> { 601, 602 }
                           << QList<qint64> { 601, 602 };
    // A dated model is compared with the yearly ones; the list shows code 6
    // only, so it holds the model alone.
    QTest::newRow("entre fechas") << informe(701, 6, QDate(2008, 6, 1)) << false << QList<qint64> { 601, 602 }
                                  << QList<qint64> { 701 };
    // The initial quarter without statements has no earlier model.
    QTest::newRow("inicial sin datos")
        << informe(505, 0, QDate(2007, 1, 1)) << false << QList<qint64> {} << QList<qint64> { 505 };
}

// Follows the order a report needs: rebuild the company's rows, add the report's own model if the
// rebuild left it out, then read the list.
void TestEvolucionModelos::reconstruyePorTipoDeModelo()
{
    QFETCH(workspace::ModeloInforme, modelo);
    QFETCH(bool, soloPlan2007);
    QFETCH(QList<qint64>, construidas);
    QFETCH(QList<qint64>, lista);
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    QVERIFY(modelosDeLaEmpresa(db));
    // Empties the tax form table, so the models keep statements in contablebpgc alone. A report
    // with bpgc false then finds none, which is the case its data row describes.
    if (soloPlan2007)
        QVERIFY(ejecutar(db, QStringLiteral("DELETE FROM mod201p4")));
    // Rows of an earlier definition go; the other company's stay.
    QVERIFY(ejecutar(
        db,
        QStringLiteral("INSERT INTO graficosevolucion (idevolucion, idempresa, idano, trimestre, ano) "
                       "VALUES (1, ?, 504, 1, ?), (2, ?, 801, 1, ?)"),
        { kEmpresa, QDate(2009, 1, 1), kOtraEmpresa, QDate(2007, 1, 1) }));
    QString error;
    QVERIFY2(workspace::CargarModelosEvolucion(m.conexion(), modelo, &error), qPrintable(error));
    // The seeded row for 504 appears in no expected list, so it would show up here if the rebuild
    // did not delete the old rows first.
    QCOMPARE(filasEvolucion(db, kEmpresa), construidas);
    QCOMPARE(filasEvolucion(db, kOtraEmpresa), QList<qint64> { 801 });
    bool anadido = false;
    QVERIFY2(workspace::AsegurarModeloActual(m.conexion(), modelo, &anadido, &error), qPrintable(error));
    // The flag must be true exactly when the rebuild left the model out: false for 503 in 501,
    // 502, 503, and true for 701, since the rebuild gave 601 and 602.
    QCOMPARE(anadido, !construidas.contains(modelo.idano));
    const auto leidas = workspace::leerEvolucion(m.conexion(), modelo, &error);
    QVERIFY2(leidas, qPrintable(error));
    QCOMPARE(idanos(*leidas), lista);
    // A valid date shows that the value survived the way into the database and back.
    for (const auto &f : *leidas) {
        QCOMPARE(f.idempresa, kEmpresa);
        QVERIFY(f.ano.isValid());
    }
    // A second time it is there already.
    QVERIFY(workspace::AsegurarModeloActual(m.conexion(), modelo, &anadido, &error));
    // Where the first call set the flag to true, the second has to write false into it; leaving it
    // untouched would fail here.
    QVERIFY(!anadido);
}

// Covers the all-or-nothing rule: a rebuild that fails halfway must leave the table as the last
// successful one left it.
void TestEvolucionModelos::reconstruccionFallidaNoCambiaNada()
{
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    QVERIFY(modelosDeLaEmpresa(db));
    const workspace::ModeloInforme trimestral = informe(503, 2, QDate(2008, 4, 1));
    QString error;
    // This first rebuild gives the table rows to lose. On an empty table the comparison at the end
    // would hold even without a rollback.
    QVERIFY(workspace::CargarModelosEvolucion(m.conexion(), trimestral, &error));
    const QStringList antes = datatest::contenido(db, QStringLiteral("graficosevolucion"));
    // The statements read fails after the company's rows were deleted.
    QVERIFY(ejecutar(db, QStringLiteral("DROP TABLE contablebpgc")));
    QVERIFY(!workspace::CargarModelosEvolucion(m.conexion(), trimestral, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(datatest::contenido(db, QStringLiteral("graficosevolucion")), antes);
}

// Follows one period through adding, adding again and removing. The flag starts as true so that
// the first call has to write false into it, and the second has to write true.
void TestEvolucionModelos::anadePeriodoUnaVez()
{
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    QVERIFY(modelosDeLaEmpresa(db));
    bool yaEsta = true;
    QString error;
    QVERIFY2(workspace::AnadirPeriodo(m.conexion(), kEmpresa, 504, 1, QDate(2009, 1, 1), &yaEsta, &error),
             qPrintable(error));
    QVERIFY(!yaEsta);
    QVERIFY(workspace::AnadirPeriodo(m.conexion(), kEmpresa, 504, 1, QDate(2009, 1, 1), &yaEsta, &error));
    QVERIFY(yaEsta);
    // One single 504 shows that the second call reported the period as present and inserted
    // nothing.
    QCOMPARE(filasEvolucion(db, kEmpresa), QList<qint64> { 504 });
    const qint64 clave
        = datatest::primerValor(db, QStringLiteral("SELECT idevolucion FROM graficosevolucion")).toLongLong();
    QCOMPARE(datatest::primerValor(db, QStringLiteral("SELECT observacion FROM graficosevolucion")).toInt(),
             0);
    // Removal goes by the key of the evolution row, not by the model's idano, hence the lookup of
    // idevolucion above. That lookup needs no condition because the table holds one row.
    QVERIFY(workspace::QuitarPeriodo(m.conexion(), clave, &error));
    QCOMPARE(filasEvolucion(db, kEmpresa), QList<qint64> {});
}

// The selector does not ask for statements, so 505 is offered here although the rebuild skips it.
// It also comes first, because the order is by date: January 2007, July, October, then 2009.
void TestEvolucionModelos::consultaDelSelectorDePeriodos_data()
{
    QTest::addColumn<workspace::ModeloInforme>("modelo");
    QTest::addColumn<QList<qint64>>("esperados");
    // Any date, never the model itself, never dated models.
    QTest::newRow("trimestral") << informe(503, 2, QDate(2008, 4, 1)) << QList<qint64> { 505, 501, 502, 504 };
    QTest::newRow("anual") << informe(602, 5, QDate(2008, 1, 1)) << QList<qint64> { 601 };
    QTest::newRow("entre fechas") << informe(701, 6, QDate(2008, 6, 1)) << QList<qint64> {};
}

// The function under test returns the SQL and its values without running them, so the test
// executes the query itself. The values are bound by position and must keep the order of the
// placeholders; the result is read by column name.
void TestEvolucionModelos::consultaDelSelectorDePeriodos()
{
    QFETCH(workspace::ModeloInforme, modelo);
    QFETCH(QList<qint64>, esperados);
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    QVERIFY(modelosDeLaEmpresa(db));
    const workspace::ConsultaSql consulta = workspace::consultaAnadirPeriodo(modelo);
    QSqlQuery q(db);
    QVERIFY(q.prepare(consulta.sql));
    for (const QVariant &v : consulta.valores)
        q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QList<qint64> leidos;
    while (q.next())
        leidos << q.value(QStringLiteral("idano")).toLongLong();
    QCOMPARE(leidos, esperados);
}

// The text alone does not tell the outcome, so the state is checked beside it. It travels as an
// int, which spares the enumeration a meta-type declaration.
void TestEvolucionModelos::esBpgc_data()
{
    QTest::addColumn<qint64>("idano");
    QTest::addColumn<bool>("sinTabla");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<int>("estado");
    QTest::newRow("plan de 2007") << qint64(1) << false << QStringLiteral("1")
                                  << int(workspace::EstadoBpgc::Encontrado);
    QTest::newRow("plan de 1990") << qint64(2) << false << QStringLiteral("0")
                                  << int(workspace::EstadoBpgc::Encontrado);
    QTest::newRow("modelo 201") << qint64(3) << false << QStringLiteral("0")
                                << int(workspace::EstadoBpgc::Encontrado);
    QTest::newRow("no existe") << qint64(9) << false << QString() << int(workspace::EstadoBpgc::NoEncontrado);
    QTest::newRow("error") << qint64(1) << true << QStringLiteral("False")
                           << int(workspace::EstadoBpgc::Error);
}

// The keys 1, 2 and 3 match the data rows and differ in tipomodelo: 2 gives the text 1, while 1
// and 0 both give 0. Key 9 is not inserted, so it takes the not-found path.
void TestEvolucionModelos::esBpgc()
{
    QFETCH(qint64, idano);
    QFETCH(bool, sinTabla);
    QFETCH(QString, esperado);
    QFETCH(int, estado);
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    QVERIFY(modelo(db, 1, 2, 5, QDate(2008, 1, 1)));
    QVERIFY(modelo(db, 2, 1, 5, QDate(2008, 1, 1)));
    QVERIFY(modelo(db, 3, 0, 5, QDate(2008, 1, 1)));
    // The table goes after the inserts, which need it, so that the failure falls on the lookup
    // itself.
    if (sinTabla)
        QVERIFY(ejecutar(db, QStringLiteral("DROP TABLE anomodelo")));
    workspace::EstadoBpgc leido {};
    QString error;
    QCOMPARE(workspace::ES_BPGC(m.conexion(), idano, &leido, &error), esperado);
    QCOMPARE(int(leido), estado);
    // A model that is not found is no error: that case must leave the message empty, and the
    // dropped table alone must fill it.
    QCOMPARE(error.isEmpty(), !sinTabla);
}

// An entry reads company, model, period and plan, separated by colons and closed by #, as in
// 12:501:3T 2007:1#. Without the charts the plan field is dropped and the report's own model is
// written alone, even when three rows are given.
void TestEvolucionModelos::textoDeModelos_data()
{
    using workspace::FilaEvolucion;
    QTest::addColumn<QList<FilaEvolucion>>("filas");
    QTest::addColumn<bool>("incluir");
    QTest::addColumn<workspace::ModeloInforme>("modelo");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<int>("periodos");
    const QList<FilaEvolucion> tres { { 1, kEmpresa, 501, 3, QDate(2007, 7, 1) },
                                      { 2, kEmpresa, 502, 4, QDate(2007, 10, 1) },
                                      { 3, kEmpresa, 503, 2, QDate(2008, 4, 1) } };
    const workspace::ModeloInforme m503 = informe(503, 2, QDate(2008, 4, 1));
    QTest::newRow("tres trimestres") << tres << true << m503
                                     << QStringLiteral("12:501:3T 2007:1#12:502:4T 2007:1#12:503:2T 2008:1#")
                                     << 3;
    QTest::newRow("sin gráficos: el modelo solo, tres campos")
        << tres << false << m503 << QStringLiteral("12:503:2T 2008#") << 1;
    QTest::newRow("anual: código vacío")
        << QList<FilaEvolucion> { { 1, kEmpresa, 602, 5, QDate(2008, 1, 1) } } << true
        << informe(602, 5, QDate(2008, 1, 1)) << QStringLiteral("12:602: 2008:0#") << 1;
    QTest::newRow("inicial") << QList<FilaEvolucion> { { 1, kEmpresa, 505, 0, QDate(2007, 1, 1) } } << false
                             << informe(505, 0, QDate(2007, 1, 1)) << QStringLiteral("12:505:TI 2007#") << 1;
    QTest::newRow("sin filas") << QList<FilaEvolucion> {} << false << m503 << QString() << 1;
}

// The lookup is passed in as a function, so the text can be tested without a database. This one
// answers 0 for 602 and 1 for other models, in the same text form that ES_BPGC returns.
void TestEvolucionModelos::textoDeModelos()
{
    QFETCH(QList<workspace::FilaEvolucion>, filas);
    QFETCH(bool, incluir);
    QFETCH(workspace::ModeloInforme, modelo);
    QFETCH(QString, esperado);
    QFETCH(int, periodos);
    const auto esBpgc = [](qint64 idano) {
        return idano == 602 ? QStringLiteral("0") : QStringLiteral("1");
    };
    QCOMPARE(workspace::idmodelos(filas, incluir, modelo, esBpgc), esperado);
    // The number of periods is the row count when the charts are included and 1 otherwise: three
    // rows give 3 or 1, and an empty list without charts still gives 1.
    QCOMPARE(workspace::NumPeriodos(filas.size(), incluir), periodos);
}

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it, under this file's own name.
VENNICK_TEST_MAIN(TestEvolucionModelos)
#include "tst_evolucionmodelos.moc"
