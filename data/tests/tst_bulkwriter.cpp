// The bulk writer on the engine under test: rows read back exactly, a failing
// row rolls the whole write back and is named, and names the table lacks are
// refused before anything is written.
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/bulkwriter.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/tests/support/programfixture.h"
#include "data/transactionguard.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using data::BulkWriter;
using data::SqlDialect;
using data::TransactionGuard;

namespace {

// With id, nombre and cuenta this makes 153 columns, so a full row carries 153 values.
// createTable(), allColumns() and the cell loops all take the width from here and so stay in step.
constexpr int kDoubles = 150;

// Padded with zeros to three digits: 0 gives "v000", 149 gives "v149". Tests that write "v000" out
// by hand rely on this padding.
QString doubleColumn(int i)
{
    return QStringLiteral("v%1").arg(i, 3, 10, QLatin1Char('0'));
}

// id BIGINT key, nombre text, cuenta BIGINT, then v000..v149 doubles.
bool createTable(const QSqlDatabase &db, const QString &table, const QString &extra = QString())
{
    // The type name for doubles and the clause after the closing bracket come from the dialect of
    // the connection; the rest of the statement is the same text on each engine.
    const SqlDialect &dialect = SqlDialect::forDatabase(db);
    QString sql = QStringLiteral("CREATE TABLE ") + table
        + QStringLiteral(" (id BIGINT NOT NULL PRIMARY KEY, nombre VARCHAR(40), cuenta BIGINT");
    for (int i = 0; i < kDoubles; ++i)
        sql += QStringLiteral(", ") + doubleColumn(i) + QLatin1Char(' ') + dialect.doubleType();
    // `extra` lands inside the bracket after the last column, so it must bring its own leading
    // comma, as in ", CHECK (cuenta >= 0)".
    sql += extra + QLatin1Char(')') + dialect.tableOptions();
    QSqlQuery q(db);
    return q.exec(sql);
}

// The order is that of createTable(). The round-trip test relies on it for writing and for its
// SELECT: position 0 is id, 1 nombre, 2 cuenta, and 3 + c the double c.
QStringList allColumns()
{
    QStringList columns { QStringLiteral("id"), QStringLiteral("nombre"), QStringLiteral("cuenta") };
    for (int i = 0; i < kDoubles; ++i)
        columns << doubleColumn(i);
    return columns;
}

// Gives -1 when the query fails, so a table that cannot be read is not taken for an empty one by
// the checks against 0.
qint64 rowCount(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// Cell (row, column) of the fixture: every 7th cell Null, the others doubles
// over the whole range, with full 17-digit mantissas.
bool isNullCell(int row, int column)
{
    // 31 leaves 3 when divided by 7, so the pattern shifts from row to row: row 0 has Null in
    // columns 0, 7, 14, row 1 in 4, 11, 18, row 2 in 1, 8, 15. Each column thus goes to Null and
    // back again many times over the rows.
    return (row * 31 + column) % 7 == 0;
}

// Each call draws the next number from the generator, so a second call for the same cell gives
// another value. The caller has to keep the result it wants to compare later.
double cellValue(QRandomGenerator &random, int column)
{
    const double mantissa = random.generateDouble() * 2 - 1;
    // The column alone picks the scale: column 4 stays within [-1, 1), column 5 reaches 1e300 in
    // size, column 6 lies at 1e-300 or below, and column 7 goes up to 2^60. ldexp() changes only
    // the exponent, so the random digits are kept.
    switch (column % 4) {
    case 0:
        return mantissa;
    case 1:
        return mantissa * 1e300;
    case 2:
        return mantissa * 1e-300;
    default:
        return std::ldexp(mantissa, 60);
    }
}

} // namespace

// Qt Test runs each private slot as a test of its own; one whose name ends in _data supplies rows
// to its namesake, which then runs once for each row. The tests create the tables they need
// themselves, so none builds on what another wrote.
class TestBulkWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsReadBackExactly();
    void cellsLikeTheRowBeforeReadBackExactly();
    void failingRowRollsEverythingBack_data();
    void failingRowRollsEverythingBack();
    void rowOfTheWrongWidthIsNamed();
    void unfinishedRowsAreNotKept();
    void namesAreCheckedBeforeWriting_data();
    void namesAreCheckedBeforeWriting();
    void refusedValueFailsItsRow_data();
    void refusedValueFailsItsRow();
};

// The check before binding, as the recordset makes it: the same refusal on
// every engine, for the row that carries the value.
void TestBulkWriter::refusedValueFailsItsRow_data()
{
    // QFETCH finds these columns by name and type. The expected failure travels as int, so the
    // enum needs no registration with the meta-type system.
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("numero");
    QTest::addColumn<int>("fallo");
    // One character more than the column holds. The good rows of the test carry exactly 50, so the
    // limit is tried from both sides.
    QTest::newRow("51 characters in text(50)") << QString(51, u'x') << 1.0 << int(data::FalloSql::TextoLargo);
    // 0xDC00 is the second half of a surrogate pair with no first half before it, so it stands for
    // no character.
    QTest::newRow("lone surrogate") << QString(QChar(0xDC00)) << 1.0 << int(data::FalloSql::TextoNoValido);
    QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0)) << 1.0
                         << int(data::FalloSql::TextoNoValido);
    // The text is a good one here, so only the number can cause the refusal; in the text rows the
    // number is a plain 1.0 for the same reason.
    QTest::newRow("NaN") << QStringLiteral("bien") << std::numeric_limits<double>::quiet_NaN()
                         << int(data::FalloSql::Desbordamiento);
    QTest::newRow("infinity") << QStringLiteral("bien") << std::numeric_limits<double>::infinity()
                              << int(data::FalloSql::Desbordamiento);
}

void TestBulkWriter::refusedValueFailsItsRow()
{
    QFETCH(QString, texto);
    QFETCH(double, numero);
    QFETCH(int, fallo);
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    const QString tabla = QStringLiteral("karn_definicion_proyecciones");
    QString why;
    QVERIFY2(datatest::crearTablaEsquema(db, t->engine(), tabla, &why), qPrintable(why));
    // Declared before the writer, so it is destroyed after it: the writer works inside this
    // transaction up to its own end.
    TransactionGuard guard(db);
    BulkWriter writer(
        guard, db, tabla,
        { QStringLiteral("id"), QStringLiteral("campo"), QStringLiteral("porcentaje_ponderacion") });
    QVERIFY2(writer.isValid(), qPrintable(writer.lastErrorText()));
    // "ñ" takes two bytes in UTF-8, so this is 50 characters but 100 bytes. It must pass, which
    // shows that the limit counts characters.
    const QString bien = QString(50, u'ñ');
    for (qint64 r = 1; r <= 3; ++r)
        QVERIFY2(writer.addRow({ r, bien, 0.5 }), qPrintable(writer.lastErrorText()));
    // The refusal has to come from addRow() itself. No finish() is called, so a value found bad
    // only when a batch is sent would fail the test.
    QVERIFY(!writer.addRow({ qint64(4), texto, numero }));
    QCOMPARE(int(data::clasificarFalloSql(db, writer.lastError())), fallo);
    // The row is named by its place among the addRow() calls, counted from 1, and the message must
    // end with the fixed text for that kind of refusal.
    QVERIFY2(writer.lastErrorText().endsWith(QStringLiteral("fila 4: ")
                                             + data::textoValorRechazado(data::FalloSql(fallo))),
             qPrintable(writer.lastErrorText()));
    // The refused row is not counted. The three rows before it are, although the checks below
    // expect none of them in the table.
    QCOMPARE(writer.rowCount(), 3);
    QVERIFY(!guard.commit());
    QCOMPARE(rowCount(db, tabla), 0);
}

void TestBulkWriter::rowsReadBackExactly()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QVERIFY(createTable(db, QStringLiteral("resultados")));
    constexpr int rows = 1000;
    // 2^40 is 1099511627776, far beyond 32 bits, so a key cut to an int on its way would not
    // compare equal.
    const qint64 firstKey = qint64(1) << 40;
    QList<QList<double>> expected;
    // A fixed seed, so each run writes the same values and a failure can be repeated.
    QRandomGenerator random(20261215);
    {
        // The block ends the writer and then the guard before the same connection is used to read
        // the rows back.
        TransactionGuard guard(db);
        // The column list in another case than the table's.
        QStringList columns = allColumns();
        columns[1] = QStringLiteral("NOMBRE");
        BulkWriter writer(guard, db, QStringLiteral("Resultados"), columns);
        QVERIFY2(writer.isValid(), qPrintable(writer.lastErrorText()));
        // One buffer serves all rows. Each round assigns every cell anew, so no value of the row
        // before stays by accident.
        std::vector<BulkWriter::Value> cells(size_t(columns.size()));
        QString name;
        for (int r = 0; r < rows; ++r) {
            cells[0] = firstKey + r;
            name = QStringLiteral("fila ñ %1").arg(r);
            cells[1] = r % 10 == 0 ? BulkWriter::Value::null() : BulkWriter::Value(name);
            // Row 4 already gives -4000000028, below the range of 32 bits, so a narrowed cuenta
            // would show.
            cells[2] = r % 3 == 0 ? BulkWriter::Value::null() : BulkWriter::Value(-qint64(r) * 1000000007LL);
            QList<double> values(kDoubles);
            for (int c = 0; c < kDoubles; ++c) {
                // The value is drawn once, kept here and reused for the cell below. NaN only fills
                // the place of a Null: the reading loop asks isNullCell() first and never compares
                // it.
                values[c]
                    = isNullCell(r, c) ? std::numeric_limits<double>::quiet_NaN() : cellValue(random, c);
                cells[size_t(3 + c)]
                    = isNullCell(r, c) ? BulkWriter::Value::null() : BulkWriter::Value(values[c]);
            }
            expected << values;
            QVERIFY2(writer.addRow(cells), qPrintable(writer.lastErrorText()));
        }
        // Must come before the commit, as it sends the rows still waiting in a partial batch.
        QVERIFY2(writer.finish(), qPrintable(writer.lastErrorText()));
        QCOMPARE(writer.rowCount(), qint64(rows));
        QVERIFY2(guard.commit(), qPrintable(guard.lastError().text()));
    }
    // Read as text: MariaDB's prepared reads give some doubles one unit off
    // in the last place (the stored value is exact).
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QVERIFY2(q.exec(QStringLiteral("SELECT ") + allColumns().join(QStringLiteral(", "))
                    + QStringLiteral(" FROM resultados ORDER BY id")),
             qPrintable(q.lastError().text()));
    // Declared outside the loop because the loop ends quietly when rows are missing; the count
    // after it catches that.
    int r = 0;
    for (; q.next(); ++r) {
        QCOMPARE(q.value(0).toLongLong(), firstKey + r);
        if (r % 10 == 0)
            QVERIFY(q.value(1).isNull());
        else
            QCOMPARE(q.value(1).toString(), QStringLiteral("fila ñ %1").arg(r));
        if (r % 3 == 0)
            QVERIFY(q.value(2).isNull());
        else
            QCOMPARE(q.value(2).toLongLong(), -qint64(r) * 1000000007LL);
        for (int c = 0; c < kDoubles; ++c) {
            const QVariant v = q.value(3 + c);
            if (isNullCell(r, c)) {
                QVERIFY2(v.isNull(), qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(c)));
                continue;
            }
            bool ok = false;
            const double read = v.toDouble(&ok);
            // Compared with ==, as QCOMPARE accepts small differences between doubles. The message
            // prints 17 digits, enough to tell any two doubles apart.
            QVERIFY2(ok && read == expected.at(r).at(c),
                     qPrintable(QStringLiteral("row %1 column %2: %3 read as %4")
                                    .arg(r)
                                    .arg(c)
                                    .arg(expected.at(r).at(c), 0, 'g', 17)
                                    .arg(read, 0, 'g', 17)));
        }
    }
    QCOMPARE(r, rows);
}

// A cell equal to the one above it, or changing to or from Null, reads back
// as given: a statement bound again for each row keeps no value of the row
// before that the next row changed.
void TestBulkWriter::cellsLikeTheRowBeforeReadBackExactly()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QVERIFY(createTable(db, QStringLiteral("resultados")));
    using V = BulkWriter::Value;
    // The index in the list is the id. An empty optional means Null, which keeps it apart from
    // zero: between rows 2 and 3 cuenta goes from Null to 0 and v0 from 1.5 to 0.0.
    struct Fila
    {
        const char *nombre; // nullptr: Null
        std::optional<qint64> cuenta;
        std::optional<double> v0, v1;
    };
    // Each row against the one before: the same, Null, back from Null, changed.
    const std::vector<Fila> filas {
        { "a", 5, 1.5, std::nullopt },
        { "a", 5, 1.5, std::nullopt },
        { nullptr, std::nullopt, 1.5, 2.5 },
        { "b", 0, 0.0, 2.5 },
        { "b", 7, -1.5, std::nullopt },
        { "c", 7, -1.5, 1e-300 },
    };
    const QStringList columns { QStringLiteral("id"), QStringLiteral("nombre"), QStringLiteral("cuenta"),
                                doubleColumn(0), doubleColumn(1) };
    {
        TransactionGuard guard(db);
        BulkWriter writer(guard, db, QStringLiteral("resultados"), columns);
        QVERIFY2(writer.isValid(), qPrintable(writer.lastErrorText()));
        for (size_t r = 0; r < filas.size(); ++r) {
            const Fila &f = filas[r];
            // A new text each row, at a new address or the old one.
            const QString nombre = f.nombre ? QString::fromLatin1(f.nombre) : QString();
            const auto numero = [](const std::optional<double> &v) { return v ? V(*v) : V::null(); };
            QVERIFY2(writer.addRow({ V(qint64(r)), f.nombre ? V(nombre) : V::null(),
                                     f.cuenta ? V(*f.cuenta) : V::null(), numero(f.v0), numero(f.v1) }),
                     qPrintable(writer.lastErrorText()));
        }
        QVERIFY2(writer.finish(), qPrintable(writer.lastErrorText()));
        QVERIFY2(guard.commit(), qPrintable(guard.lastError().text()));
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QVERIFY2(q.exec(QStringLiteral("SELECT id, nombre, cuenta, %1, %2 FROM resultados ORDER BY id")
                        .arg(doubleColumn(0), doubleColumn(1))),
             qPrintable(q.lastError().text()));
    size_t r = 0;
    for (; q.next(); ++r) {
        // Checked before the index is used, so a surplus row fails the test instead of reading
        // past the end. Missing rows are caught by the count after the loop.
        QVERIFY(r < filas.size());
        const Fila &f = filas[r];
        const QString fila = QStringLiteral("row %1").arg(r);
        QCOMPARE(q.value(0).toLongLong(), qint64(r));
        // Both sides are booleans: the cell must be Null exactly when the row gave no text, so a
        // stale text and a lost text both fail.
        QVERIFY2(q.value(1).isNull() == !f.nombre, qPrintable(fila));
        if (f.nombre)
            QCOMPARE(q.value(1).toString(), QString::fromLatin1(f.nombre));
        QVERIFY2(q.value(2).isNull() == !f.cuenta, qPrintable(fila));
        if (f.cuenta)
            QCOMPARE(q.value(2).toLongLong(), *f.cuenta);
        for (int c = 0; c < 2; ++c) {
            const std::optional<double> &esperado = c == 0 ? f.v0 : f.v1;
            const QVariant v = q.value(3 + c);
            QVERIFY2(v.isNull() == !esperado, qPrintable(fila));
            if (esperado)
                QVERIFY2(v.toDouble() == *esperado,
                         qPrintable(fila + QStringLiteral(": %1 read as %2").arg(*esperado).arg(v.toDouble())));
        }
    }
    QCOMPARE(r, filas.size());
}

void TestBulkWriter::failingRowRollsEverythingBack_data()
{
    // Where the failing row falls among the server's batches: batch number
    // and place in it (-1: the last row of the write, in the final partial
    // batch that finish() sends).
    QTest::addColumn<int>("batch");
    QTest::addColumn<int>("offset");

    // The 3 must match the number of columns the test writes, since the batch size is asked for by
    // column count. With another count the rows below would not fall where their names say.
    const int b = BulkWriter::batchRows(3);
    QTest::newRow("first row of the write") << 0 << 0;
    QTest::newRow("first row of a batch") << 1 << 0;
    QTest::newRow("middle of a batch") << 1 << b / 2 + 1;
    QTest::newRow("last row of a full batch") << 1 << b - 1;
    // A negative offset makes the test pick the very last row; the batch number is not used then.
    QTest::newRow("last row of the final partial batch") << 2 << -1;
}

void TestBulkWriter::failingRowRollsEverythingBack()
{
    QFETCH(int, batch);
    QFETCH(int, offset);
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    // The check is in the table, so the engine itself refuses the row when it receives it.
    QVERIFY(createTable(db, QStringLiteral("resultados"), QStringLiteral(", CHECK (cuenta >= 0)")));
    const QStringList columns { QStringLiteral("id"), QStringLiteral("cuenta"), QStringLiteral("v000") };
    const qint64 b = BulkWriter::batchRows(int(columns.size()));
    // Two full batches and a half one. If a batch held 100 rows this would be 250, the last 50 of
    // them left for finish().
    const qint64 rows = 2 * b + b / 2;
    // Counted from 1. With batches of 100, batch 1 and offset 0 give row 101, offset 51 gives 152
    // and offset 99 gives 200, the last of the second batch.
    const qint64 failing = offset < 0 ? rows : batch * b + offset + 1;

    TransactionGuard guard(db);
    // A row the caller wrote in the same transaction goes as well.
    QSqlQuery before(db);
    // Key 0 lies outside the writer's keys, which start at 1, so this row never collides with
    // them.
    QVERIFY(before.exec(QStringLiteral("INSERT INTO resultados (id, cuenta) VALUES (0, 0)")));
    BulkWriter writer(guard, db, QStringLiteral("resultados"), columns);
    QVERIFY2(writer.isValid(), qPrintable(writer.lastErrorText()));
    qint64 r = 1;
    for (; r <= rows; ++r) {
        // The failing row breaks the check.
        if (!writer.addRow({ r, r == failing ? qint64(-1) : r, 0.5 }))
            break;
    }
    // Found when its batch is sent: never before it was given.
    QVERIFY(r >= failing);
    // When the loop took all rows, the bad one was still waiting in a batch, and finish() is the
    // call that must report it.
    if (r > rows)
        QVERIFY(!writer.finish());
    const QString error = writer.lastErrorText();
    // The message must name the bad row, not the later one at which the failure came to light.
    const QString named = QStringLiteral("fila %1: ").arg(failing);
    QVERIFY2(error.contains(QStringLiteral("resultados")) && error.contains(named), qPrintable(error));
    // The driver's own words follow.
    QVERIFY2(error.section(named, 1).size() > 3, qPrintable(error));
    QVERIFY(!writer.isValid());
    // The failure has ended the transaction, so there is nothing left for the caller to commit.
    QVERIFY(!guard.isActive());
    // The failed state is final: good rows and a further finish() are refused too.
    QVERIFY(!writer.addRow({ rows + 1, qint64(1), 0.5 }));
    QVERIFY(!writer.finish());
    // Counts the rows before the failing one, although they have been rolled back.
    QCOMPARE(writer.rowCount(), failing - 1);
    QVERIFY(!guard.commit());
    QCOMPARE(rowCount(db, QStringLiteral("resultados")), 0);
}

void TestBulkWriter::rowOfTheWrongWidthIsNamed()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QVERIFY(createTable(db, QStringLiteral("resultados")));
    TransactionGuard guard(db);
    BulkWriter narrow(guard, db, QStringLiteral("resultados"),
                      { QStringLiteral("id"), QStringLiteral("cuenta"), QStringLiteral("v000") });
    QVERIFY(narrow.addRow({ qint64(1), qint64(1), 0.5 }));
    // Two values for three columns. The row is refused at once, and the good row before it goes
    // with the transaction.
    QVERIFY(!narrow.addRow({ qint64(2), qint64(1) }));
    QVERIFY2(narrow.lastErrorText().contains(QStringLiteral("fila 2: ")), qPrintable(narrow.lastErrorText()));
    QVERIFY(!guard.isActive());
    QCOMPARE(rowCount(db, QStringLiteral("resultados")), 0);
}

void TestBulkWriter::unfinishedRowsAreNotKept()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QVERIFY(createTable(db, QStringLiteral("resultados")));
    const QStringList columns { QStringLiteral("id"), QStringLiteral("v000") };
    // Outlives the writer's block, so the state the writer leaves behind can be looked at after
    // its end.
    TransactionGuard guard(db);
    {
        BulkWriter writer(guard, db, QStringLiteral("resultados"), columns);
        // A finished part, then rows without their finish().
        for (qint64 r = 1; r <= 3; ++r)
            QVERIFY(writer.addRow({ r, 0.5 }));
        // finish() does not close the writer: more rows may follow, but they need a finish() of
        // their own.
        QVERIFY2(writer.finish(), qPrintable(writer.lastErrorText()));
        for (qint64 r = 4; r <= 6; ++r)
            QVERIFY(writer.addRow({ r, 0.5 }));
        // Set before the block closes, because the message comes when the writer is destroyed. It
        // counts rows 4 to 6 only, and the test fails if it never appears.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("resultados.*3 rows not finished")));
    }
    // The commit does not keep part of the write.
    QVERIFY(!guard.isActive());
    QVERIFY(!guard.commit());
    QCOMPARE(rowCount(db, QStringLiteral("resultados")), 0);
}

void TestBulkWriter::namesAreCheckedBeforeWriting_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("named");

    QTest::newRow("column the table lacks")
        << "resultados" << QStringList { "id", "v000", "nohay" } << "nohay";
    QTest::newRow("column with SQL in it")
        << "resultados" << QStringList { "id", "v000) VALUES (1, 2); DROP TABLE resultados; --" }
        << "DROP TABLE";
    QTest::newRow("table that does not exist") << "nohay" << QStringList { "id" } << "nohay";
    QTest::newRow("table with SQL in it")
        << "resultados; DROP TABLE resultados" << QStringList { "id" } << "DROP TABLE";
    // With no column to blame, the message names the table.
    QTest::newRow("no columns") << "resultados" << QStringList() << "resultados";
}

void TestBulkWriter::namesAreCheckedBeforeWriting()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QString, named);
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QVERIFY(createTable(db, QStringLiteral("resultados")));
    {
        TransactionGuard guard(db);
        QSqlQuery mine(db);
        // A row of the caller's own, written before the writer exists. It must survive the
        // refusal.
        QVERIFY(mine.exec(QStringLiteral("INSERT INTO resultados (id) VALUES (7)")));
        BulkWriter writer(guard, db, table, columns);
        QVERIFY(!writer.isValid());
        QVERIFY2(writer.lastErrorText().contains(named), qPrintable(writer.lastErrorText()));
        QVERIFY(!writer.addRow({ qint64(1) }));
        QCOMPARE(writer.rowCount(), qint64(0));
        // The caller's transaction is left to the caller.
        QVERIFY(guard.isActive());
        QVERIFY(guard.commit());
    }
    // The caller's row 7 and nothing else. A name refused up front leaves the transaction usable,
    // unlike a row that fails during the write.
    QCOMPARE(rowCount(db, QStringLiteral("resultados")), 1);
}

VENNICK_TEST_MAIN(TestBulkWriter)
#include "tst_bulkwriter.moc"
