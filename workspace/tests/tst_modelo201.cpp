// Tax form 201 on the engine under test, inside the caller's transaction:
// the page rows made from the statement rows with the boxes' sums, fresh
// keys and links; Null statement columns saved as 0; a second run rewrites
// the first row by key of the model and adds none; a page-5 table without
// c460 fails with the message and, rolled back, leaves the four tables as
// they were.
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "common/variants.h"
#include "data/recordset.h"
#include "data/tests/support/programfixture.h"
#include "data/transactionguard.h"
#include "statements/tests/support/statementsfixture.h"
#include "workspace/modelo201.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using data::Recordset;
using datatest::contenido;
using datatest::unaFila;
using statementstest::ejecutar;
using statementstest::Mundo;

namespace {

// The four numbers differ from one another, so a key written into the wrong column shows up in the
// comparisons instead of matching by chance. kModelo is the value of the idano column.
constexpr qint64 kEmpresa = 9;
constexpr qint64 kModelo = 41;
constexpr qint64 kBalance = 501;
constexpr qint64 kPyG = 601;

const QStringList &tablas()
{
    // Built once on the first call and then shared by reference. The last test takes its before
    // and after snapshots in this order, so the two lists line up table by table.
    static const QStringList t { QStringLiteral("contablebalance"), QStringLiteral("contablepyg"),
                                 QStringLiteral("mod201p4"), QStringLiteral("mod201p5") };
    return t;
}

// The statement rows of the model: figures in some columns, Null elsewhere.
bool insertarEstados(const QSqlDatabase &db)
{
    // The Nulls are abi in the first row and h2 and h6 in the second; the later checks on 0 depend
    // on them. The && stops at a failed first insert, so true means that both rows are in.
    return ejecutar(
               db,
               QStringLiteral("INSERT INTO contablebalance (idcontablebalance, idempresa, idano, aa, abi, "
                              "tgactivo, totalfondospropios, tgpasivo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               { kBalance, kEmpresa, kModelo, 12.5, QVariant(), 900.75, 300.0, 900.75 })
        && ejecutar(
               db,
               QStringLiteral("INSERT INTO contablepyg (idcontablepyg, idempresa, idano, d1, d2, h2, d3a, "
                              "d3b, h1, h3, h4, h5, h6, h7, d16, dividendosentregados, prestamos) VALUES "
                              "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               { kPyG, kEmpresa, kModelo, 1250.5, 300.25, QVariant(), 40.0, 60.25, 5000.0, 120.0, 30.0, 10.0,
                 QVariant(), 2.5, -7.25, 800.0, 450.5 });
}

// The two statement rows, open on the program database's shared connection
// (the caller's transaction runs there).
bool abrirEstados(Mundo &m, Recordset &balance, Recordset &pyg)
{
    const QSqlDatabase db = m.conexion().ConexionPersistente();
    return balance.open(db, QStringLiteral("SELECT * FROM contablebalance WHERE idcontablebalance = ?"),
                        { kBalance })
        && pyg.open(db, QStringLiteral("SELECT * FROM contablepyg WHERE idcontablepyg = ?"), { kPyG });
}

// Finds the row by company and model, columns that both the statement tables and the page tables
// have, so one query serves all four. The table name goes into the text with arg() because SQL
// placeholders can stand for values but not for names.
QVariantMap filaModelo(const QSqlDatabase &db, const QString &tabla)
{
    return unaFila(db, QStringLiteral("SELECT * FROM %1 WHERE idempresa = ? AND idano = ?").arg(tabla),
                   { kEmpresa, kModelo });
}

qint64 contar(const QSqlDatabase &db, const QString &tabla)
{
    return datatest::primerValor(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla)).toLongLong();
}

} // namespace

// QtTest runs each private slot as a separate test. Each one prepares its own database and Mundo,
// so no test relies on rows or messages left by another and their order does not matter.
class TestModelo201 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void generaLasFilas();
    void rescribeLaPrimeraFila();
    void sinColumnaNoCambiaNada();
};

// Runs the generation once over empty page tables, commits, and then reads everything back from
// the tables, so the checks see what was stored and not what the recordsets hold in memory.
void TestModelo201::generaLasFilas()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t), QStringLiteral("modelo201.locon"), tablas()));
    QVERIFY(insertarEstados(m.db()));

    Recordset balance;
    Recordset pyg;
    QVERIFY(abrirEstados(m, balance, pyg));
    // The guard takes the same connection on which abrirEstados opened the recordsets; on another
    // connection it would not cover their writes. The commit has to come before the rows are read
    // back below.
    data::TransactionGuard transaccion(m.conexion().ConexionPersistente());
    QVERIFY(transaccion.isActive());
    QVERIFY(workspace::CorvaneModule::GenerarModelo201Dual(balance, pyg, m.conexion(), m.mensajes()));
    QVERIFY(transaccion.commit());
    // Success must also be silent. If messages did arrive, their texts are joined with a bar so
    // that the test log shows all of them.
    QVERIFY2(m.mensajes().count() == 0, qPrintable(m.mensajes().texts().join(u'|')));

    const QSqlDatabase db = m.db();
    QCOMPARE(contar(db, QStringLiteral("mod201p4")), 1);
    QCOMPARE(contar(db, QStringLiteral("mod201p5")), 1);
    const QVariantMap p4 = filaModelo(db, QStringLiteral("mod201p4"));
    const QVariantMap p5 = filaModelo(db, QStringLiteral("mod201p5"));

    // Fresh keys, linked to the statement rows.
    const qint64 clave4 = p4.value(QStringLiteral("idmod201p4")).toLongLong();
    const qint64 clave5 = p5.value(QStringLiteral("idmod201p5")).toLongLong();
    // A page row that took over the key of its statement row would still look linked, so the new
    // keys are compared with kBalance and kPyG as well as with each other.
    QVERIFY(clave4 > 0 && clave5 > 0 && clave4 != clave5);
    QVERIFY(clave4 != kBalance && clave5 != kPyG);
    QCOMPARE(p4.value(QStringLiteral("idcontablebalance")).toLongLong(), kBalance);
    QCOMPARE(p5.value(QStringLiteral("idcontablepyg")).toLongLong(), kPyG);

    // From the balance row: aa 12.5 reaches c101, tgactivo 900.75 reaches c190, and the Null abi
    // goes with a 0 in c102. The figures here and on page 5 are multiples of 0.25, which a double
    // holds exactly, so the loops can compare with == and need no tolerance.
    const QList<QPair<QString, double>> pagina4 {
        { QStringLiteral("c101"), 12.5 },  { QStringLiteral("c102"), 0.0 },
        { QStringLiteral("c114"), 0.0 },   { QStringLiteral("c190"), 900.75 },
        { QStringLiteral("c220"), 300.0 }, { QStringLiteral("c273"), 900.75 },
    };
    for (const auto &[casilla, valor] : pagina4)
        QVERIFY2(p4.value(casilla).toDouble() == valor && !common::isNullValue(p4.value(casilla)),
                 qPrintable(casilla + u'=' + p4.value(casilla).toString()));
    // The sums follow from the inserted figures: c306 is 1250.5 + 300.25 = 1550.75, c314 is 40 +
    // 60.25 = 100.25, c414 is 120 + 30 = 150, c415 is 5000 + 150 = 5150, and c433 is 10 + 2.5 =
    // 12.5 with the Null h6 counted as 0. The negative d16 keeps its sign in c349.
    const QList<QPair<QString, double>> pagina5 {
        { QStringLiteral("c306"), 1550.75 },    { QStringLiteral("c312"), 40.0 },
        { QStringLiteral("c313"), 60.25 },      { QStringLiteral("c314"), 100.25 },
        { QStringLiteral("c405"), 5000.0 },     { QStringLiteral("c414"), 150.0 },
        { QStringLiteral("c415"), 5150.0 },     { QStringLiteral("c433"), 12.5 },
        { QStringLiteral("c349"), -7.25 },      { QStringLiteral("c460"), 800.0 },
        { QStringLiteral("prestamos"), 450.5 }, { QStringLiteral("c440"), 0.0 },
    };
    for (const auto &[casilla, valor] : pagina5)
        QVERIFY2(p5.value(casilla).toDouble() == valor && !common::isNullValue(p5.value(casilla)),
                 qPrintable(casilla + u'=' + p5.value(casilla).toString()));

    // The statement rows keep no Null.
    const QVariantMap filaBalance = filaModelo(db, QStringLiteral("contablebalance"));
    const QVariantMap filaPyG = filaModelo(db, QStringLiteral("contablepyg"));
    for (const QVariantMap *fila : { &filaBalance, &filaPyG }) {
        // Without this check a row that was not found would pass, since the loop over its columns
        // would have nothing to test.
        QVERIFY(!fila->isEmpty());
        for (auto it = fila->begin(); it != fila->end(); ++it)
            QVERIFY2(!common::isNullValue(it.value()), qPrintable(it.key() + QStringLiteral(" is Null")));
    }
    QCOMPARE(filaPyG.value(QStringLiteral("h2")).toDouble(), 0.0);
    QCOMPARE(filaPyG.value(QStringLiteral("d1")).toDouble(), 1250.5);
}

// Runs the generation twice on the same model. Page 4 already has rows, so both runs rewrite one
// of them; page 5 starts empty, so the first run adds its row and the second rewrites it.
void TestModelo201::rescribeLaPrimeraFila()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t), QStringLiteral("modelo201.locon"), tablas()));
    const QSqlDatabase db = m.db();
    QVERIFY(insertarEstados(db));
    // Two page-4 rows of the model (the second by key inserted first) and one
    // of another model with a lower key.
    const QString p4 = QStringLiteral("INSERT INTO mod201p4 (idmod201p4, idempresa, idano, "
                                      "idcontablebalance, c101) VALUES (?, ?, ?, ?, ?)");
    // The c101 values 1, 2 and 3 mark the rows. Key 200 is the lowest of this model although 300
    // was inserted earlier, and key 100 is lower still but belongs to kModelo + 1, so choosing by
    // insertion order or by key alone would hit the wrong row.
    QVERIFY(ejecutar(db, p4, { qint64(300), kEmpresa, kModelo, kBalance, 1.0 }));
    QVERIFY(ejecutar(db, p4, { qint64(200), kEmpresa, kModelo, kBalance, 2.0 }));
    QVERIFY(ejecutar(db, p4, { qint64(100), kEmpresa, kModelo + 1, qint64(77), 3.0 }));

    for (const double d1 : { 1250.5, 2000.0 }) {
        QVERIFY(ejecutar(m.db(), QStringLiteral("UPDATE contablepyg SET d1 = ?"), { d1 }));
        // The recordsets are new in each round and open after the UPDATE, so the second run reads
        // d1 as 2000.
        Recordset balance;
        Recordset pyg;
        QVERIFY(abrirEstados(m, balance, pyg));
        data::TransactionGuard transaccion(m.conexion().ConexionPersistente());
        QVERIFY(workspace::CorvaneModule::GenerarModelo201Dual(balance, pyg, m.conexion(), m.mensajes()));
        QVERIFY(transaccion.commit());
    }
    QCOMPARE(m.mensajes().count(), 0);

    QCOMPARE(contar(db, QStringLiteral("mod201p4")), 3);
    QCOMPARE(contar(db, QStringLiteral("mod201p5")), 1);
    auto c101 = [&](qint64 clave) {
        return datatest::primerValor(db, QStringLiteral("SELECT c101 FROM mod201p4 WHERE idmod201p4 = ?"),
                                     { clave })
            .toDouble();
    };
    // Key 200 changed from 2 to the 12.5 of aa, while the other two rows keep their marks.
    QCOMPARE(c101(200), 12.5);
    QCOMPARE(c101(300), 1.0);
    QCOMPARE(c101(100), 3.0);
    // 2000 + 300.25 = 2300.25; the first run's 1550.75 here would mean that the second run did not
    // rewrite the row.
    QCOMPARE(filaModelo(db, QStringLiteral("mod201p5")).value(QStringLiteral("c306")).toDouble(), 2300.25);
}

// mod201p5 is left out of the tables to prepare because this test creates it by hand without one
// column.
void TestModelo201::sinColumnaNoCambiaNada()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(
        std::move(t), QStringLiteral("modelo201.locon"),
        { QStringLiteral("contablebalance"), QStringLiteral("contablepyg"), QStringLiteral("mod201p4") }));
    const QSqlDatabase db = m.db();

    // mod201p5 as the schema makes it, less c460.
    const QString esquema = datatest::esquemaPrograma(m.motor());
    const qsizetype inicio = esquema.indexOf(QStringLiteral("CREATE TABLE mod201p5 ("));
    QVERIFY(inicio >= 0);
    // Cuts the statement from CREATE TABLE up to its semicolon and splits it into lines. This
    // relies on the schema text giving c460 a line of its own.
    QStringList lineas
        = esquema.mid(inicio, esquema.indexOf(QStringLiteral(";"), inicio) - inicio).split(u'\n');
    const qsizetype quitadas
        = lineas.removeIf([](const QString &l) { return l.trimmed().startsWith(u"c460"); });
    // Exactly one line must go: with 0 the table would still have c460, and with more it would
    // lack other columns too.
    QCOMPARE(quitadas, 1);
    QVERIFY(ejecutar(db, lineas.join(u'\n')));

    QVERIFY(insertarEstados(db));
    QVERIFY(ejecutar(
        db,
        QStringLiteral("INSERT INTO mod201p4 (idmod201p4, idempresa, idano, idcontablebalance, c101) "
                       "VALUES (?, ?, ?, ?, ?)"),
        { qint64(300), kEmpresa, kModelo, kBalance, 1.0 }));
    // The snapshot comes after the inserts and before the recordsets open, so it holds the marked
    // page-4 row with c101 at 1. A rewrite of that row that survived would show in the comparison.
    QStringList antes;
    for (const QString &tabla : tablas())
        antes << contenido(db, tabla);

    Recordset balance;
    Recordset pyg;
    QVERIFY(abrirEstados(m, balance, pyg));
    {
        // The inner block ends the guard's life without a commit, before the tables are read
        // again. The false result alone does not undo anything written earlier in the run.
        data::TransactionGuard transaccion(m.conexion().ConexionPersistente());
        QVERIFY(transaccion.isActive());
        QVERIFY(!workspace::CorvaneModule::GenerarModelo201Dual(balance, pyg, m.conexion(), m.mensajes()));
    }
    QCOMPARE(m.mensajes().count(), 1);
    QCOMPARE(m.mensajes().last().icon, common::MessageIcon::Critical);
    QVERIFY2(m.mensajes().last().text.startsWith(
                 QStringLiteral("Error al generar el Modelo 201 Dual de este modelo contable: ")),
             qPrintable(m.mensajes().last().text));
    // The text must be longer than the fixed prefix, so some detail of the error follows it.
    QVERIFY(m.mensajes().last().text.size()
            > QStringLiteral("Error al generar el Modelo 201 Dual de este modelo contable: ").size());

    QStringList despues;
    for (const QString &tabla : tablas())
        despues << contenido(db, tabla);
    QCOMPARE(despues, antes);
}

// The moc include after this line is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
VENNICK_TEST_MAIN(TestModelo201)
#include "tst_modelo201.moc"
