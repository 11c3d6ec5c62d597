// The accrual policy of one balance line: the caps of the three yearly
// amounts; the load and save of the model's policy row on the engine under
// test, with the line's marker and the "Modificado" list; the refusals.
#include "common/currency.h"
#include "common/tests/support/testenvironment.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/ui/periodificacion.h"
#include "strategic/ui/tests/support/averia.h"

#include <QtTest>

using common::Currency;
using estrategiatest::Modelo;
using estrategiatest::Mundo;
using strategic::PoliticaPeriodificacion;
using strategic::SaldosPeriodificacion;

namespace {

// A typed amount: year k and value.
using Entrada = QPair<int, double>;
using Entradas = QList<Entrada>;

// Years count from 1 and the list from 0: element 1 is the amount of year 2.
QList<double> importes(const SaldosPeriodificacion &s)
{
    return { s.importe(1).toDouble(), s.importe(2).toDouble(), s.importe(3).toDouble() };
}

// One element more than the amounts: element 0 is the starting balance, element k what is left
// after year k.
QList<double> saldos(const SaldosPeriodificacion &s)
{
    return { s.saldo(0).toDouble(), s.saldo(1).toDouble(), s.saldo(2).toDouble(), s.saldo(3).toDouble() };
}

// The policy row of the model: its amounts of a code and its list.
struct FilaGuardada
{
    QList<double> importes;
    QString modificado;
};

// The amount columns are named by year and code, such as 1npa3. A column name cannot be a bound
// value, and this one starts with a digit, so the connection's dialect quotes it. If the query
// fails or the model has no row, the result has an empty amount list and a null text; check that
// before indexing.
FilaGuardada leer(const QSqlDatabase &db, const Modelo &m, const QString &codigo)
{
    const data::SqlDialect &d = data::SqlDialect::forDatabase(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1, %2, %3, modificado FROM karn_politicas_estrategicas WHERE idano = ?")
                  .arg(d.quoteIdentifier(QString(QStringLiteral("1") + codigo)),
                       d.quoteIdentifier(QString(QStringLiteral("2") + codigo)),
                       d.quoteIdentifier(QString(QStringLiteral("3") + codigo))));
    q.addBindValue(m.idano);
    FilaGuardada f;
    if (q.exec() && q.next())
        f = { { q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble() },
              q.value(3).toString() };
    return f;
}

// A QVERIFY that fails here returns from this helper alone: the test is marked as failed, but its
// caller runs on.
void ponerModificado(const QSqlDatabase &db, const Modelo &m, const QString &lista)
{
    QVERIFY(estrategiatest::ejecutar(db,
                                     QStringLiteral("UPDATE karn_politicas_estrategicas SET modificado = ? "
                                                    "WHERE idano = ?"),
                                     { lista, m.idano }));
}

} // namespace

class TestPoliticaPeriodificacion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void capsKeepEveryYearWithinTheBalanceLeft_data();
    void capsKeepEveryYearWithinTheBalanceLeft();

    void loadingNeverMarksTheLine();
    void aChangedLineIsListedOnceHoweverOftenItIsSaved_data();
    void aChangedLineIsListedOnceHoweverOftenItIsSaved();

    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void aLostLinkIsNoMissingTable();
};

void TestPoliticaPeriodificacion::capsKeepEveryYearWithinTheBalanceLeft_data()
{
    QTest::addColumn<double>("saldoN");
    QTest::addColumn<Entradas>("tecleado");
    QTest::addColumn<QList<double>>("importes");
    QTest::addColumn<QList<double>>("saldos");

    QTest::newRow("three amounts inside the balance")
        << 1000.0 << Entradas { { 1, 300 }, { 2, 300 }, { 3, 300 } } << QList<double> { 300, 300, 300 }
        << QList<double> { 1000, 700, 400, 100 };
    // The second 300 is replaced by 800, but year 1 leaves 1000 - 300 = 700, so 700 is kept. That
    // leaves 0, and the 300 already stored for year 3 is cut to 0 without being typed again.
    QTest::newRow("800 in the second year becomes 700, the third 0")
        << 1000.0 << Entradas { { 1, 300 }, { 2, 300 }, { 3, 300 }, { 2, 800 } }
        << QList<double> { 300, 700, 0 } << QList<double> { 1000, 700, 0, 0 };
    QTest::newRow("an amount equal to the balance left is accepted")
        << 1000.0 << Entradas { { 1, 1000 } } << QList<double> { 1000, 0, 0 }
        << QList<double> { 1000, 0, 0, 0 };
    // The cap is a plain upper limit, also below zero: 200 is more than -500, so year 1 becomes
    // -500. What is left is -500 - (-500) = 0, which caps the 100 and the 50 at 0.
    QTest::newRow("a negative balance caps a positive amount at it")
        << -500.0 << Entradas { { 1, 200 }, { 2, 100 }, { 3, 50 } } << QList<double> { -500, 0, 0 }
        << QList<double> { -500, 0, 0, 0 };
    // In doubles 0.3 - 0.1 falls just short of 0.2 and would cut the second amount; Currency
    // leaves exactly 0.2, and then 0 for the third year.
    QTest::newRow("cents are exact") << 0.3 << Entradas { { 1, 0.1 }, { 2, 0.2 }, { 3, 0.01 } }
                                     << QList<double> { 0.1, 0.2, 0 } << QList<double> { 0.3, 0.2, 0, 0 };
    QTest::newRow("a smaller balance later cuts the stored amounts")
        << 1000.0 << Entradas { { 1, 600 }, { 2, 300 } } << QList<double> { 600, 300, 0 }
        << QList<double> { 1000, 400, 100, 100 };
}

void TestPoliticaPeriodificacion::capsKeepEveryYearWithinTheBalanceLeft()
{
    QFETCH(double, saldoN);
    QFETCH(Entradas, tecleado);
    QFETCH(QList<double>, importes);
    QFETCH(QList<double>, saldos);

    SaldosPeriodificacion s;
    // The balance goes in first because the amounts are capped against it as they are typed.
    s.setSaldoN(Currency(saldoN));
    for (const auto &[k, v] : tecleado)
        s.setImporte(k, Currency(v));
    // The fetched columns hide the two helpers of the same name, hence the :: before the calls.
    QCOMPARE(::importes(s), importes);
    QCOMPARE(::saldos(s), saldos);
}

void TestPoliticaPeriodificacion::loadingNeverMarksTheLine()
{
    // Stored 1000, 1100, 1200 for npa3; a balance of 1500 cuts the second
    // year to 500 and the third to 0 when loading.
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    PoliticaPeriodificacion p(mundo.empresa(), mundo.mensajes());
    QVERIFY(p.Inicializar(1500.0, m.idano, QStringLiteral("NPA3"), 4));
    QCOMPARE(mundo.mensajes().texts(), QStringList());
    // Year 1 fits and leaves 1500 - 1000 = 500; 1100 is cut to that, and nothing remains for 1200.
    QCOMPARE(::importes(p.saldos()), (QList<double> { 1000, 500, 0 }));
    QCOMPARE(::saldos(p.saldos()), (QList<double> { 1500, 500, 0, 0 }));
    // The cuts made by the load do not count as an edit, so the marker stays at the 4 it was
    // given.
    QCOMPARE(p.marca(), qint16(4));

    // Leaving unchanged writes the capped amounts and lists nothing.
    QVERIFY(p.GuardarDatos());
    const FilaGuardada f = leer(mundo.dbEmpresa(), m, QStringLiteral("npa3"));
    QCOMPARE(f.importes, (QList<double> { 1000, 500, 0 }));
    QCOMPARE(f.modificado, QStringLiteral("@"));

    // The same amount typed again is no change.
    p.cambiarImporte(1, 1000.0);
    QCOMPARE(p.marca(), qint16(4));
}

// Marker 4 stands for an untouched line and 5 for a changed one: a change turns 4 into 5, and a
// save under 5 puts the code in the list unless it is there already. A save under 4 leaves the
// list as it was.
void TestPoliticaPeriodificacion::aChangedLineIsListedOnceHoweverOftenItIsSaved_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("listaAntes");
    QTest::addColumn<int>("marca");
    QTest::addColumn<bool>("cambio");
    QTest::addColumn<int>("marcaDespues");
    QTest::addColumn<QString>("listaDespues");

    QTest::newRow("marker 4 changed") << "NPA3"
                                      << "@" << 4 << true << 5 << "@NPA3@";
    QTest::newRow("marker 4 unchanged") << "NPA3"
                                        << "@" << 4 << false << 4 << "@";
    // The list is compared without regard to case, and the entry keeps the spelling it had.
    QTest::newRow("marker 5 already listed, other case") << "NPA3"
                                                         << "@npa3@" << 5 << false << 5 << "@npa3@";
    QTest::newRow("a longer code does not count") << "npbvi"
                                                  << "@npbvii@" << 4 << true << 5 << "@npbvii@npbvi@";
    // Nothing is typed here, yet the code gets listed: the save goes by the marker, not by whether
    // an amount changed since the load.
    QTest::newRow("marker 5 not yet listed") << "nabiv"
                                             << "@npbi@" << 5 << false << 5 << "@npbi@nabiv@";
    QTest::newRow("empty list") << "npbi"
                                << "" << 4 << true << 5 << "@npbi@";
}

void TestPoliticaPeriodificacion::aChangedLineIsListedOnceHoweverOftenItIsSaved()
{
    QFETCH(QString, codigo);
    QFETCH(QString, listaAntes);
    QFETCH(int, marca);
    QFETCH(bool, cambio);
    QFETCH(int, marcaDespues);
    QFETCH(QString, listaDespues);

    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    ponerModificado(mundo.dbEmpresa(), m, listaAntes);

    // Three rounds of load, change and save, each on a new policy object. From the second round on
    // the line comes in with the marker the first one left, as 5 if it was changed, and the list
    // must not grow again.
    for (int vez = 0; vez < 3; ++vez) {
        PoliticaPeriodificacion p(mundo.empresa(), mundo.mensajes());
        // The balance is far above the typed amounts, so no cap alters what the test reads back.
        QVERIFY(p.Inicializar(1e6, m.idano, codigo, qint16(vez == 0 ? marca : marcaDespues)));
        // Adding the round number makes the amount differ from the one saved before; the same
        // amount typed again would be no change.
        if (cambio)
            p.cambiarImporte(2, 123.45 + vez);
        QCOMPARE(p.marca(), qint16(marcaDespues));
        QVERIFY(p.GuardarDatos());
        // The columns carry the code in lower case, and a quoted name can be case-sensitive, so
        // the code is folded before reading.
        const FilaGuardada f = leer(mundo.dbEmpresa(), m, codigo.toLower());
        QCOMPARE(f.modificado, listaDespues);
        if (cambio)
            QCOMPARE(f.importes.at(1), 123.45 + vez);
    }
    QCOMPARE(mundo.mensajes().texts(), QStringList());
}

void TestPoliticaPeriodificacion::refusalsWriteNothing_data()
{
    QTest::addColumn<bool>("filaPolitica");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("descripcion");

    QTest::newRow("no policy row") << false << "NPA3"
                                   << "El modelo no tiene fila de políticas estratégicas";
    QTest::newRow("a code without columns")
        << true << "NPBX"
        << "No existe la columna 1NPBX en la tabla karn_politicas_estrategicas";
    // The quote in this code would end a quoted identifier early if it went into a statement as it
    // stands. It is refused like other names that are no column, and the message repeats it
    // unaltered.
    QTest::newRow("a code that is no name")
        << true << "npa3\" = 0, modificado = 'x' --"
        << "No existe la columna 1npa3\" = 0, modificado = 'x' -- en la tabla karn_politicas_estrategicas";
}

void TestPoliticaPeriodificacion::refusalsWriteNothing()
{
    QFETCH(bool, filaPolitica);
    QFETCH(QString, codigo);
    QFETCH(QString, descripcion);

    Mundo mundo;
    Modelo m;
    m.filaPolitica = filaPolitica;
    ESTRATEGIA_PREPARAR(mundo, m);
    // Read through npa3 and not through the code under test, which may have no columns. Without a
    // policy row both readings are empty and still have to agree.
    const FilaGuardada antes = leer(mundo.dbEmpresa(), m, QStringLiteral("npa3"));

    PoliticaPeriodificacion p(mundo.empresa(), mundo.mensajes());
    QVERIFY(!p.Inicializar(1000.0, m.idano, codigo, 4));
    QVERIFY(!p.cargada());
    QCOMPARE(::importes(p.saldos()), (QList<double> { 0, 0, 0 }));
    // An amount typed after a refused load must not make the save go through: it is refused for
    // the same reason, under its own prefix.
    p.cambiarImporte(1, 10.0);
    QVERIFY(!p.GuardarDatos());
    QCOMPARE(mundo.mensajes().texts(),
             (QStringList { QStringLiteral("Error en Inicializar: ") + descripcion,
                            QStringLiteral("Error en GuardarDatos: ") + descripcion }));
    const FilaGuardada despues = leer(mundo.dbEmpresa(), m, QStringLiteral("npa3"));
    QCOMPARE(despues.importes, antes.importes);
    QCOMPARE(despues.modificado, antes.modificado);
}

// A link that fails under the read of the table's columns is told as that
// failure with its cause, not as a table missing from the model; mended, the
// policy loads again.
void TestPoliticaPeriodificacion::aLostLinkIsNoMissingTable()
{
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    averiatest::Averia averia;
    QVERIFY(averia.preparar(mundo.empresa(), averiatest::falloDelMotor()));
    PoliticaPeriodificacion p(mundo.empresa(), mundo.mensajes());
    // A load that works with the fault prepared but not yet set off shows that the later refusal
    // comes from the break.
    QVERIFY2(p.Inicializar(1e6, m.idano, QStringLiteral("NPA3"), 4),
             qPrintable(mundo.mensajes().texts().join(u'|')));

    QVERIFY(averia.romper());
    QVERIFY(!p.Inicializar(1e6, m.idano, QStringLiteral("NPA3"), 4));
    // Mended before the messages are examined, as they were recorded during the failed load and
    // need no link.
    QVERIFY(averia.reparar());
    QVERIFY(!p.cargada());
    const QStringList textos = mundo.mensajes().texts();
    QCOMPARE(textos.size(), 1);
    const QString prefijo = QStringLiteral(
        "Error en Inicializar: No se pueden leer las columnas de la tabla karn_politicas_estrategicas: ");
    // The text must be longer than the prefix, so that a message without the cause does not pass.
    QVERIFY2(textos.first().startsWith(prefijo) && textos.first().size() > prefijo.size(),
             qPrintable(textos.first()));

    // Emptied so that, should the reload fail, the output shows the messages of the reload alone.
    mundo.mensajes().clear();
    QVERIFY2(p.Inicializar(1e6, m.idano, QStringLiteral("NPA3"), 4),
             qPrintable(mundo.mensajes().texts().join(u'|')));
    // The stored amounts come back uncut, as 1000 + 1100 + 1200 is far below the balance of 1e6,
    // and the same object recovers from its failed load.
    QCOMPARE(::importes(p.saldos()), (QList<double> { 1000, 1100, 1200 }));
}

VENNICK_TEST_MAIN(TestPoliticaPeriodificacion)
#include "tst_politicaperiodificacion.moc"
