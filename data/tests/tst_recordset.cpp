// The recordset layer on each engine: positions and moves, finds, fields by
// name, writes with bound values, failures, the prefix match, the transaction
// guard, checked identifiers, and the grid model with its value lists.
#include "common/messagerecorder.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/tests/support/programfixture.h"
#include "data/transactionguard.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using data::FalloSql;
using data::Recordset;
using data::RecordsetModel;
using data::SqlDialect;

namespace {

// One row of the test table as makeTable inserts it. The columns fecha and activo have no member
// here, so they start as Null in each seeded row.
struct Seed
{
    qint64 id;
    QString codigo;
    // The two nullable columns are variants so that a seed can carry Null;
    // filterSortBookmarkAndRequery does this with a null variant of string type.
    QVariant nombre;
    QVariant importe;
};

// Runs one statement and returns whether it succeeded. Values are bound by position, one per
// question mark. On failure the statement and the driver's text go into why, if given; on success
// why is left as it was.
bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {}, QString *why = nullptr)
{
    QSqlQuery q(db);
    // PostgreSQL prepares no DDL: statements without values run directly.
    bool ok = binds.isEmpty() ? q.exec(sql) : q.prepare(sql);
    // A failed prepare skips the binding and the second exec, so the error read below is still
    // that of the prepare.
    if (ok && !binds.isEmpty()) {
        for (const QVariant &v : binds)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok && why)
        *why = sql + QStringLiteral(": ") + q.lastError().text();
    return ok;
}

// The test table, with rows; MariaDB tables get the dialect's options (InnoDB).
bool makeTable(const QSqlDatabase &db, const QList<Seed> &rows, QString *why)
{
    // The dialect supplies the parts of CREATE TABLE that differ by engine: the type of importe
    // and the text after the closing parenthesis.
    const SqlDialect &d = SqlDialect::forDatabase(db);
    if (!exec(db,
              QStringLiteral("CREATE TABLE rsprueba (id BIGINT PRIMARY KEY, codigo VARCHAR(40) NOT NULL,"
                             " nombre VARCHAR(100), importe %1, fecha DATE, activo SMALLINT)")
                      .arg(d.doubleType())
                  + d.tableOptions(),
              {}, why))
        return false;
    // Stops at the first row that is refused and leaves its reason in why. Because the values are
    // bound, names such as O'Brien or 50% dto reach the table unchanged.
    for (const Seed &s : rows) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO rsprueba (id, codigo, nombre, importe) VALUES (?, ?, ?, ?)"),
                  { s.id, s.codigo, s.nombre, s.importe }, why))
            return false;
    }
    return true;
}

// The ids run 1, 2, 3, so with ORDER BY id a row's id equals its absolute position. Several tests
// compare the two directly; a seed added here must keep that, and the row counts written in the
// tests depend on there being three.
QList<Seed> threeRows()
{
    return { { 1, QStringLiteral("A"), QStringLiteral("Primero"), 10.5 },
             { 2, QStringLiteral("B"), QStringLiteral("Segundo"), 20.0 },
             { 3, QStringLiteral("C"), QStringLiteral("Tercero"), 30.25 } };
}

// The first count seeds: 0 gives an empty list and so an empty table, 1 gives only row A. A count
// above three still gives three.
QList<Seed> seedsOf(int count)
{
    return threeRows().mid(0, count);
}

// Counts on the connection itself, so the result is what the database holds and not what a
// recordset keeps in memory. The where text is glued to the table name and must begin with a
// space.
int countRows(const QSqlDatabase &db, const QString &where = QString(), const QVariantList &binds = {})
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM rsprueba") + where);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    // A failed query gives -1, which matches no expected count. Returning 0 here would let a
    // broken query pass for an empty table.
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Position and both end flags in one text for failure messages. The flags are needed beside the
// number because BOF and EOF hold together on an empty or closed set.
QString positionText(const Recordset &rs)
{
    return QStringLiteral("pos %1 bof %2 eof %3").arg(rs.absolutePosition()).arg(rs.bof()).arg(rs.eof());
}

} // namespace

// Qt Test calls the private slots one by one. A slot whose name ends in _data fills a table first,
// and the slot of the same name without the ending then runs once per table row, so the two names
// must stay in step. Each test opens its own database and creates its tables with a plain CREATE
// TABLE; none relies on what another left behind.
class TestRecordset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void navigationOnEmptyAndFilledSets_data();
    void navigationOnEmptyAndFilledSets();
    void moverHelpersStayOnTheirRow();
    void findForwardAndBackward_data();
    void findForwardAndBackward();
    void fieldsByNameWithoutRegardToCase();
    void writesRoundTripWithBoundValues();
    void failedUpdateIsReportedAndStaysPending();
    void keptStatementsWriteEachColumnSet();
    void keptStatementsSurviveAReopenedConnection();
    void updateWithRetriesAsksAfterTheLastTry();
    void singleLineNamesRefuseBreaks_data();
    void singleLineNamesRefuseBreaks();
    void filterSortBookmarkAndRequery();
    void prefixMatchIsLiteralAndCaseInsensitive_data();
    void prefixMatchIsLiteralAndCaseInsensitive();
    void transactionGuardRollsBackUnlessCommitted_data();
    void transactionGuardRollsBackUnlessCommitted();
    void identifiersAreCheckedAndQuoted_data();
    void identifiersAreCheckedAndQuoted();
    void modelFollowsTheRecordset();
    void modelValueItemsTranslateColumns();
    void refusedValuesAreTheSameOnEveryEngine_data();
    void refusedValuesAreTheSameOnEveryEngine();
    void gridShowsRefusalAndWritesNothing_data();
    void gridShowsRefusalAndWritesNothing();
};

namespace {

// Shared by the refused-value test and the grid test, which both build this table with
// crearTablaEsquema rather than makeTable.
const QString Definiciones = QStringLiteral("karn_definicion_proyecciones");
// The column order matters: the grid test addresses id as column 0 and campo as column 1. Ordering
// by id puts the row with id 2 at grid row 1.
const QString ConsultaDefiniciones = QStringLiteral(
    "SELECT id, campo, porcentaje_ponderacion FROM karn_definicion_proyecciones ORDER BY id");

// Reads campo straight from the database, past any recordset, so a comparison with it proves what
// was stored and not what is pending.
QString campoDe(const QSqlDatabase &db, qint64 id)
{
    return datatest::primerValor(
               db, QStringLiteral("SELECT campo FROM karn_definicion_proyecciones WHERE id = ?"), { id })
        .toString();
}

} // namespace

// Texts too long for the schema's width, invalid text and NaN: the same
// refusal on every engine, checked before binding, for inserts and updates.
void TestRecordset::refusedValuesAreTheSameOnEveryEngine_data()
{
    // One row per value: the field it goes into, the value, and the kind of refusal expected,
    // where Ninguno means that the write must succeed.
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<int>("fallo");
    // The failure kind travels as an int, so the comparisons in the test work on plain numbers and
    // print them when they differ.
    const auto fila = [](const char *name, const QString &campo, const QVariant &valor, FalloSql fallo) {
        QTest::newRow(name) << campo << valor << int(fallo);
    };
    // One character over the width of 50, the smallest text that must be refused.
    fila("51 characters in text(50)", QStringLiteral("campo"), QString(51, u'x'), FalloSql::TextoLargo);
    // 1 << 20 is 1,048,576 characters. A text this far over the width gets the same answer as one
    // that is a single character too long.
    fila("1 MB name", QStringLiteral("campo"), QString(1 << 20, u'n'), FalloSql::TextoLargo);
    // 49 letters and one emoji are 50 characters but 51 UTF-16 units, so QString::size() would say
    // 51. The row fails if the width is checked against that size instead of counting a surrogate
    // pair once.
    fila("50 characters, one a surrogate pair, fit", QStringLiteral("campo"),
         QString(QString(49, u'x') + QString::fromUtf16(u"\U0001F600")), FalloSql::Ninguno);
    // Each ñ takes two bytes in UTF-8, so this text is 100 bytes long. It must still fit, because
    // the width counts characters and not bytes.
    fila("50 accented characters fit", QStringLiteral("campo"), QString(50, u'ñ'), FalloSql::Ninguno);
    // A high surrogate must be followed by a low one; here the letter a follows, so the text is
    // not valid UTF-16.
    fila("lone high surrogate", QStringLiteral("campo"), QString(QString(QChar(0xD83D)) + u"abc"),
         FalloSql::TextoNoValido);
    // The opposite case: a low surrogate at the end with no high one before it.
    fila("lone low surrogate", QStringLiteral("campo"), QString(QStringLiteral("abc") + QChar(0xDE00)),
         FalloSql::TextoNoValido);
    // The NUL sits between two letters. It is added as a QChar because a text literal read as a C
    // string would end there.
    fila("NUL", QStringLiteral("campo"), QString(QStringLiteral("a") + QChar(0) + u'b'),
         FalloSql::TextoNoValido);
    // Neither NaN nor an infinity is a finite number. Both count as Desbordamiento, and the
    // negative sign below shows that the check is not only for large positive values.
    fila("NaN", QStringLiteral("porcentaje_ponderacion"), qQNaN(), FalloSql::Desbordamiento);
    fila("infinity", QStringLiteral("porcentaje_ponderacion"), -qInf(), FalloSql::Desbordamiento);
}

void TestRecordset::refusedValuesAreTheSameOnEveryEngine()
{
    QFETCH(QString, campo);
    QFETCH(QVariant, valor);
    QFETCH(int, fallo);
    // Declared before the database, so it is destroyed after it. The other tests keep the same
    // order.
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(datatest::crearTablaEsquema(db, t->engine(), Definiciones, &why), qPrintable(why));
    // The row for the second half, where the same value is tried as an edit. It holds a known
    // text, so an edit that slipped through would show.
    QVERIFY(datatest::ejecutar(
        db, QStringLiteral("INSERT INTO karn_definicion_proyecciones (id, campo) VALUES (?, ?)"),
        { 1, QStringLiteral("antes") }));
    const bool aceptado = FalloSql(fallo) == FalloSql::Ninguno;

    Recordset rs;
    QVERIFY2(rs.open(db, ConsultaDefiniciones), qPrintable(rs.lastErrorText()));
    // First half: the value arrives in a new row. addNew only starts the row; nothing reaches the
    // table before update.
    QVERIFY(rs.addNew());
    rs.setValue(u"id", 2);
    rs.setValue(campo, valor);
    QCOMPARE(rs.update(), aceptado);
    // Checked for accepted values as well: after a successful update the last error must classify
    // as Ninguno, so no earlier error may linger.
    QCOMPARE(int(data::clasificarFalloSql(db, rs.lastError())), fallo);
    // The text shown to the user comes from the failure kind alone, so it is the same whichever
    // engine runs the test.
    QCOMPARE(rs.lastErrorText(), data::textoValorRechazado(FalloSql(fallo)));
    // The seeded row is always there; the second one exists only if the insert was accepted.
    QCOMPARE(datatest::primerValor(db, QStringLiteral("SELECT COUNT(*) FROM karn_definicion_proyecciones"))
                 .toInt(),
             aceptado ? 2 : 1);
    // Reads back the accepted text, which would reveal a value cut short or changed on its way to
    // the table.
    if (aceptado && campo == QLatin1String("campo"))
        QCOMPARE(campoDe(db, 2), valor.toString());
    // A refused row is still pending after update. It has to be dropped here, or leaving it would
    // try to write it again.
    rs.cancelUpdate();

    // Second half: the set is read again so that the first row is the seeded one, with id 1.
    QVERIFY(rs.requery());
    QVERIFY(rs.moveFirst());
    // Setting a value on an existing row starts an edit by itself, without a call such as addNew.
    rs.setValue(campo, valor);
    QCOMPARE(rs.update(), aceptado);
    QCOMPARE(int(data::clasificarFalloSql(db, rs.lastError())), fallo);
    // For the two numeric rows campo was never touched, so it must read antes there too, just as
    // after a refused text.
    QCOMPARE(campoDe(db, 1),
             aceptado && campo == QLatin1String("campo") ? valor.toString() : QStringLiteral("antes"));
}

// A grid edit that the database (or the check before binding) refuses shows
// the refusal's Spanish text; the row and the cell keep what they held.
void TestRecordset::gridShowsRefusalAndWritesNothing_data()
{
    // The column is a grid column, which here follows the field order of ConsultaDefiniciones: 0
    // is id and 1 is campo.
    QTest::addColumn<int>("columna");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("mensaje");
    // The test edits the row with id 2, so writing 1 into its key collides with the other row.
    QTest::newRow("duplicate key") << 0 << QVariant(qint64(1))
                                   << QStringLiteral("Ya existe un registro con ese valor.");
    // An empty variant stands for Null and goes into the primary key.
    QTest::newRow("Null in NOT NULL")
        << 0 << QVariant() << QStringLiteral("El campo no admite valores vacíos.");
    QTest::newRow("over-long text") << 1 << QVariant(QString(51, u'x'))
                                    << QStringLiteral("El texto es demasiado largo para el campo.");
    // A high surrogate alone. This value and the over-long one need the check before binding,
    // while the key value 1 is a perfectly good number that only the table's contents rule out.
    QTest::newRow("lone surrogate") << 1 << QVariant(QString(QChar(0xD800)))
                                    << QStringLiteral("El texto contiene caracteres no válidos.");
}

void TestRecordset::gridShowsRefusalAndWritesNothing()
{
    QFETCH(int, columna);
    QFETCH(QVariant, valor);
    QFETCH(QString, mensaje);
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(datatest::crearTablaEsquema(db, t->engine(), Definiciones, &why), qPrintable(why));
    // Two rows are needed: one to edit and one whose key the duplicate case can hit.
    for (int id : { 1, 2 })
        QVERIFY(datatest::ejecutar(
            db, QStringLiteral("INSERT INTO karn_definicion_proyecciones (id, campo) VALUES (?, ?)"),
            { id, QStringLiteral("campo %1").arg(id) }));
    // The model receives the recorder in its constructor and reports through it, so the test can
    // read the messages. It is declared before the model and so outlives it.
    common::MessageRecorder mensajes;
    Recordset rs;
    QVERIFY(rs.open(db, ConsultaDefiniciones));
    RecordsetModel model(mensajes);
    model.setRecordset(&rs);
    // Without this setData refuses every edit before trying to write, and the test would see no
    // message at all.
    model.setAllowUpdate(true);
    // Grid rows count from 0, so row 1 is the record with id 2.
    const QModelIndex celda = model.index(1, columna);
    // The edit role gives the stored value and not a display text, so the later comparison shows
    // whether the cell really went back.
    const QVariant antes = model.data(celda, Qt::EditRole);

    QVERIFY(!model.setData(celda, valor));
    // Comparing the whole list also proves that the refusal was shown once and not by two layers
    // in turn.
    QCOMPARE(mensajes.texts(), QStringList { mensaje });
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Exclamation);
    QCOMPARE(model.data(celda, Qt::EditRole), antes);
    // Recordset::update alone leaves a failed edit pending. The model has to cancel it, or the
    // next change of row would try the refused value again.
    QCOMPARE(rs.editMode(), Recordset::EditMode::None);
    QCOMPARE(campoDe(db, 2), QStringLiteral("campo 2"));
    // For the two key cases this shows that the row still has its old id.
    QCOMPARE(datatest::primerValor(
                 db, QStringLiteral("SELECT COUNT(*) FROM karn_definicion_proyecciones WHERE id = 2"))
                 .toInt(),
             1);

    // A value the database takes is written and shows no message.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("nuevo")));
    // Still the one message from the refused edit above.
    QCOMPARE(mensajes.count(), 1);
    QCOMPARE(campoDe(db, 2), QStringLiteral("nuevo"));
}

void TestRecordset::navigationOnEmptyAndFilledSets_data()
{
    // The sizes cover the boundaries: no row at all, one row that is both first and last, and
    // three rows with one in the middle.
    QTest::addColumn<int>("rows");
    QTest::newRow("empty set: BOF and EOF at once") << 0;
    QTest::newRow("one row") << 1;
    QTest::newRow("three rows") << 3;
}

void TestRecordset::navigationOnEmptyAndFilledSets()
{
    QFETCH(int, rows);
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(makeTable(db, seedsOf(rows), &why), qPrintable(why));

    Recordset rs;
    // The condition id > 0 holds for each seed, so it filters nothing; it is there to open the set
    // through a bound value.
    QVERIFY2(rs.open(db, QStringLiteral("SELECT * FROM rsprueba WHERE id > ? ORDER BY id"), { 0 }),
             qPrintable(rs.lastErrorText()));
    QCOMPARE(rs.State(), 1);
    QCOMPARE(rs.RecordCount(), rows);

    if (rows == 0) {
        // With no rows both flags hold together. On a filled set the checks below require one to
        // be false whenever the other is true.
        QVERIFY(rs.bof() && rs.eof());
        QVERIFY(!rs.hasCurrentRow());
        // With both ends true the position is neither BOF nor EOF, and has its own value.
        QCOMPARE(rs.AbsolutePosition(), int(Recordset::adPosUnknown));
        // On an empty set all four moves report failure by returning false; they do not throw.
        // Reading a value does throw.
        QVERIFY(!rs.MoveFirst());
        QVERIFY(!rs.MoveLast());
        QVERIFY(!rs.MoveNext());
        QVERIFY(!rs.MovePrevious());
        QVERIFY_THROWS_EXCEPTION(common::VbError, rs.value(QStringLiteral("id")));
        // What follows assumes at least one row.
        return;
    }

    // Forward through every row to EOF.
    QCOMPARE(rs.AbsolutePosition(), 1);
    QVERIFY(!rs.BOF() && !rs.eof());
    // MoveNext succeeds on the last row as well, because stepping onto EOF is a valid move. With
    // three rows the positions are 1, 2, 3 and then EOF, and all three moves return true.
    for (int i = 1; i <= rows; ++i) {
        QVERIFY2(rs.AbsolutePosition() == i, qPrintable(positionText(rs)));
        QCOMPARE(rs.value(QStringLiteral("id")).toLongLong(), qint64(i));
        QVERIFY(rs.MoveNext());
    }
    QVERIFY2(rs.eof() && !rs.bof(), qPrintable(positionText(rs)));
    QCOMPARE(rs.AbsolutePosition(), int(Recordset::adPosEOF));
    // Only the move after that fails, and it leaves the set on EOF.
    QVERIFY2(!rs.MoveNext(), "a move past EOF fails");
    QVERIFY(rs.eof());

    // Back from EOF to the last row, then before the first.
    QVERIFY(rs.MovePrevious());
    QCOMPARE(rs.AbsolutePosition(), rows);
    QVERIFY(rs.MoveFirst());
    // BOF mirrors EOF: stepping before the first row succeeds, and the next step back fails.
    QVERIFY(rs.MovePrevious());
    QVERIFY2(rs.bof() && !rs.eof(), qPrintable(positionText(rs)));
    QCOMPARE(rs.AbsolutePosition(), int(Recordset::adPosBOF));
    QVERIFY2(!rs.MovePrevious(), "a move before BOF fails");
    // Reading by column number throws without a current row, just as reading by name does.
    QVERIFY_THROWS_EXCEPTION(common::VbError, rs.value(0));

    // Absolute positions and relative moves.
    QVERIFY(rs.setAbsolutePosition(rows));
    QCOMPARE(rs.value(QStringLiteral("id")).toLongLong(), qint64(rows));
    // A position outside that range is refused and the current row stays, unlike Move below, which
    // accepts a distance that is too long.
    QVERIFY(!rs.setAbsolutePosition(rows + 1));
    QVERIFY(!rs.setAbsolutePosition(0));
    QCOMPARE(rs.AbsolutePosition(), rows);
    QVERIFY(rs.MoveLast());
    // From the last row back to the first: with three rows a move of -2, from 3 to 1. With one row
    // it is a move of 0, which must succeed and stay.
    QVERIFY(rs.Move(-(rows - 1)));
    QCOMPARE(rs.AbsolutePosition(), 1);
    // With three rows this is 1 + 8 = 9, far past the end. The move still returns true and stops
    // at EOF.
    QVERIFY(rs.Move(rows + 5));
    QVERIFY2(rs.eof(), "a move beyond the end stops at EOF");

    // A closed set looks like an empty one through its flags and position; State tells the two
    // apart.
    rs.close();
    QCOMPARE(rs.State(), 0);
    QVERIFY(rs.bof() && rs.eof());
    QCOMPARE(rs.AbsolutePosition(), int(Recordset::adPosUnknown));
}

void TestRecordset::moverHelpersStayOnTheirRow()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(makeTable(db, threeRows(), &why), qPrintable(why));
    Recordset rs;
    QVERIFY(rs.open(db, QStringLiteral("SELECT id FROM rsprueba ORDER BY id")));

    // The second argument true only asks whether there is a next row: the position is still 1
    // afterwards. With false the helper also moves.
    QVERIFY2(data::MoverSiguiente(&rs, true), "a next row exists");
    QCOMPARE(rs.AbsolutePosition(), 1);
    QVERIFY(data::MoverSiguiente(&rs, false));
    QCOMPARE(rs.AbsolutePosition(), 2);
    QVERIFY(data::MoverSiguiente(&rs, false));
    // Here the helper differs from MoveNext, which would step onto EOF and return true. It returns
    // false and stays on row 3, so its caller keeps a current row.
    QVERIFY2(!data::MoverSiguiente(&rs, false), "no row after the last");
    QCOMPARE(rs.AbsolutePosition(), 3);

    QVERIFY2(data::MoverPrimero(&rs), "MoverPrimero goes one row back");
    QCOMPARE(rs.AbsolutePosition(), 2);

    // From row 2: the question leaves the position alone, the first real move goes to row 1, and
    // the second is refused there.
    QVERIFY(data::MoverAnterior(&rs, true));
    QCOMPARE(rs.AbsolutePosition(), 2);
    QVERIFY(data::MoverAnterior(&rs, false));
    QVERIFY2(!data::MoverAnterior(&rs, false), "no row before the first");
    QCOMPARE(rs.AbsolutePosition(), 1);

    // Without a current row, on a closed recordset and on none: False.
    rs.MovePrevious();
    QVERIFY(!data::MoverSiguiente(&rs, false));
    QVERIFY(!data::MoverPrimero(&rs));
    rs.close();
    QVERIFY(!data::MoverSiguiente(&rs, false));
    QVERIFY(!data::MoverAnterior(&rs, false));
    QVERIFY(!data::MoverPrimero(&rs));
    // A null pointer is accepted and answers false like a closed set, so these helpers can be
    // called before a recordset exists.
    QVERIFY(!data::MoverSiguiente(nullptr, false));
    QVERIFY(!data::MoverPrimero(nullptr));
}

void TestRecordset::findForwardAndBackward_data()
{
    // The names searched are Primero, Ñandú segundo and Tercero at positions 1 to 3.
    QTest::addColumn<int>("start"); // absolute position; 0 = BOF, 4 = EOF
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("expected"); // absolute position after the find

    // From BOF the search passes rows 1 and 2 and stops at Tercero.
    QTest::newRow("forward from BOF finds the first match") << 0 << false << QStringLiteral("ter") << 3;
    // The current row is tested first, so a caller that wants the next match has to move one row
    // on before searching again. The capital Ñ must match as well.
    QTest::newRow("forward includes the current row") << 2 << false << QStringLiteral("ÑAN") << 2;
    // The only match is row 2, behind the start. The search does not wrap round to it.
    QTest::newRow("forward past the match gives EOF")
        << 3 << false << QStringLiteral("ñan") << int(Recordset::adPosEOF);
    // From EOF the search runs through 3 and 2 to row 1.
    QTest::newRow("backward from EOF starts at the last row") << 4 << true << QStringLiteral("pri") << 1;
    QTest::newRow("backward includes the current row") << 3 << true << QStringLiteral("TER") << 3;
    QTest::newRow("backward before the match gives BOF")
        << 1 << true << QStringLiteral("ter") << int(Recordset::adPosBOF);
    QTest::newRow("accented prefix without regard to case") << 0 << false << QStringLiteral("ñandú s") << 2;
    // Case is folded but accents are not: n and ñ are different letters.
    QTest::newRow("accents count: no match")
        << 0 << false << QStringLiteral("nandu") << int(Recordset::adPosEOF);
}

void TestRecordset::findForwardAndBackward()
{
    QFETCH(int, start);
    QFETCH(bool, backward);
    QFETCH(QString, prefix);
    QFETCH(int, expected);
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QList<Seed> rows = threeRows();
    // Gives the middle row accented letters; the seeds have none.
    rows[1].nombre = QStringLiteral("Ñandú segundo");
    QVERIFY2(makeTable(db, rows, &why), qPrintable(why));
    Recordset rs;
    QVERIFY(rs.open(db, QStringLiteral("SELECT id, nombre FROM rsprueba ORDER BY id")));
    // The set opens on row 1, so one step back reaches BOF, and a move of 3 gives 1 + 3 = 4, one
    // past the last row, which is EOF.
    if (start == 0)
        rs.MovePrevious();
    else if (start == 4)
        rs.Move(3);
    else
        rs.setAbsolutePosition(start);

    // The predicate names the field in capitals although the query spells it in lower case; field
    // lookup ignores case here too.
    const bool found
        = rs.Find(Recordset::fieldBeginsWith(QStringLiteral("NOMBRE"), prefix),
                  backward ? Recordset::SearchDirection::Backward : Recordset::SearchDirection::Forward);
    QVERIFY2(
        rs.AbsolutePosition() == expected,
        qPrintable(QStringLiteral("find '%1' from %2: %3").arg(prefix).arg(start).arg(positionText(rs))));
    // Rows have positions from 1 up, and the special BOF and EOF values are not positive. A
    // positive expectation therefore means that Find must return true.
    QCOMPARE(found, expected > 0);
}

void TestRecordset::fieldsByNameWithoutRegardToCase()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(makeTable(db, threeRows(), &why), qPrintable(why));
    Recordset rs;
    // Codigo is written in mixed case on purpose. PostgreSQL folds unquoted names to lower case,
    // so the name that comes back depends on the engine and callers must not rely on its spelling.
    QVERIFY(rs.open(db, QStringLiteral("SELECT id, Codigo, nombre FROM rsprueba WHERE codigo = ?"),
                    { QStringLiteral("B") }));
    QCOMPARE(rs.RecordCount(), 1);
    for (const QString &name :
         { QStringLiteral("nombre"), QStringLiteral("NOMBRE"), QStringLiteral("Nombre") })
        QVERIFY2(rs.value(name).toString() == QLatin1String("Segundo"), qPrintable(name));
    // Field indexes count from 0, while row positions count from 1.
    QCOMPARE(rs.fieldIndex(u"CODIGO"), 1);
    QCOMPARE(rs.fieldCount(), 3);
    // The table has importe, but only the fields of the query exist in the set.
    QVERIFY(!rs.hasField(u"importe"));

    try {
        rs.value(QStringLiteral("importe"));
        QFAIL("a missing field must raise an error");
    } catch (const common::VbError &e) {
        // The number tells the two failures apart: 3265 for a field the set lacks, 3021 for
        // reading with no current row. The description has to name the missing field.
        QCOMPARE(e.number(), 3265);
        QVERIFY2(e.description().contains(QLatin1String("importe")), qPrintable(e.description()));
    }
    // The query gave one row, so this step reaches EOF. The field exists now and only the row is
    // missing.
    rs.MoveNext();
    try {
        rs.value(QStringLiteral("nombre"));
        QFAIL("no current row must raise an error");
    } catch (const common::VbError &e) {
        QCOMPARE(e.number(), 3021);
    }
}

void TestRecordset::writesRoundTripWithBoundValues()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(makeTable(db, {}, &why), qPrintable(why));

    // Above 2^53: a key that a double would round.
    const qint64 bigKey = Q_INT64_C(9007199254740993);
    // Contains both kinds of quote, a semicolon and a comment mark, each of which would break a
    // statement built by pasting the text in.
    const QString codigo = QStringLiteral("O'Brien \"x\"; --");
    const QString nombre = QStringLiteral("Peña Álvarez, ñÑ €");
    const QDate fecha(2024, 2, 29);

    Recordset rs;
    // The table is empty, so no row comes back, yet the query still gives the set its fields, and
    // that is enough to add a row.
    QVERIFY(rs.open(db, QStringLiteral("SELECT * FROM rsprueba WHERE id = ?"), { bigKey }));
    QVERIFY2(rs.isUpdatable(), "the table and its primary key come from the query");
    QCOMPARE(rs.keyField().toLower(), QStringLiteral("id"));
    QVERIFY(rs.AddNew());
    QVERIFY(rs.editMode() == Recordset::EditMode::Add);
    // The pending row already counts, although the table has none before Update.
    QCOMPARE(rs.RecordCount(), 1);
    rs.setValue(QStringLiteral("id"), bigKey);
    rs.setValue(QStringLiteral("CODIGO"), codigo);
    rs.setValue(QStringLiteral("nombre"), nombre);
    // A Null set on purpose, to show that it returns as Null and not as 0.
    rs.setValue(QStringLiteral("importe"), common::nullValue());
    rs.setValue(QStringLiteral("fecha"), fecha);
    rs.setValue(QStringLiteral("activo"), true);
    QVERIFY2(rs.Update(), qPrintable(rs.lastErrorText()));
    QVERIFY(rs.editMode() == Recordset::EditMode::None);

    // A second recordset reads the row, so the values come from the database and not from what the
    // first one kept in memory.
    Recordset back;
    QVERIFY(back.open(db, QStringLiteral("SELECT * FROM rsprueba WHERE id = ?"), { bigKey }));
    QCOMPARE(back.RecordCount(), 1);
    QCOMPARE(back.value(QStringLiteral("id")).toLongLong(), bigKey);
    QCOMPARE(back.value(QStringLiteral("codigo")).toString(), codigo);
    QCOMPARE(back.value(QStringLiteral("nombre")).toString(), nombre);
    QVERIFY2(common::isNullValue(back.value(QStringLiteral("importe"))),
             qPrintable(back.value(QStringLiteral("importe")).toString()));
    const QVariant readDate = back.value(QStringLiteral("fecha"));
    // The type is checked before the value. SQLite has no date type and stores text, and toDate()
    // would turn such text into a date and hide the difference.
    QVERIFY2(readDate.metaType() == QMetaType::fromType<QDate>(), readDate.metaType().name());
    QCOMPARE(readDate.toDate(), fecha);
    // The field was set to true but reads as -1: that is how a true value is stored in a SMALLINT
    // column.
    QCOMPARE(back.value(QStringLiteral("activo")).toInt(), -1);

    // Edit: only the key finds the row; quotes in the value stay data.
    back.setValue(QStringLiteral("nombre"), QStringLiteral("x' OR '1'='1"));
    // 1234.5 has an exact binary form, so the count below may compare importe with an equals sign.
    back.setValue(QStringLiteral("importe"), 1234.5);
    QVERIFY(back.editMode() == Recordset::EditMode::Edit);
    QVERIFY2(back.Update(), qPrintable(back.lastErrorText()));
    QCOMPARE(countRows(db, QStringLiteral(" WHERE nombre = ? AND importe = ?"),
                       { QStringLiteral("x' OR '1'='1"), 1234.5 }),
             1);

    // A pending edit is written when the row is left.
    QVERIFY(back.Requery());
    back.setValue(QStringLiteral("nombre"), QStringLiteral("Ñandú"));
    QVERIFY(back.MoveNext());
    QCOMPARE(countRows(db, QStringLiteral(" WHERE nombre = ?"), { QStringLiteral("Ñandú") }), 1);

    // Delete.
    QVERIFY(back.MoveFirst());
    // The deleted row was the only one, so the set ends on EOF with a count of 0. It remains
    // usable: AddNew follows on the same recordset.
    QVERIFY2(back.Delete(), qPrintable(back.lastErrorText()));
    QVERIFY(back.eof());
    QCOMPARE(back.RecordCount(), 0);
    QCOMPARE(countRows(db), 0);

    // A new row dropped by CancelUpdate leaves nothing behind.
    QVERIFY(back.AddNew());
    back.setValue(QStringLiteral("id"), 5);
    QVERIFY(back.CancelUpdate());
    QCOMPARE(back.RecordCount(), 0);
    // With the new row dropped the set is empty again, so there is no first row to go to.
    QVERIFY(back.MoveFirst() == false);
    QCOMPARE(countRows(db), 0);
}

void TestRecordset::failedUpdateIsReportedAndStaysPending()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(makeTable(db, threeRows(), &why), qPrintable(why));
    Recordset rs;
    QVERIFY(rs.open(db, QStringLiteral("SELECT id, codigo FROM rsprueba ORDER BY id")));

    // A key that another row has: the write fails.
    rs.setValue(QStringLiteral("id"), 2);
    QVERIFY2(!rs.Update(), "a duplicate key must be refused");
    QVERIFY(rs.hasError());
    QVERIFY(!rs.lastErrorText().isEmpty());
    QVERIFY2(rs.editMode() == Recordset::EditMode::Edit, "the edit stays pending");
    // Because a pending edit is written on leaving the row, one that cannot be written holds the
    // set where it is until it is corrected or cancelled.
    QVERIFY2(!rs.MoveNext(), "leaving the row tries to write it and fails");
    QCOMPARE(rs.AbsolutePosition(), 1);

    QVERIFY(rs.CancelUpdate());
    // Cancelling restores the value read from the database, and only then does the move below
    // succeed.
    QCOMPARE(rs.value(QStringLiteral("id")).toLongLong(), qint64(1));
    QVERIFY(rs.MoveNext());
    QCOMPARE(countRows(db, QStringLiteral(" WHERE id = ?"), { 1 }), 1);

    // A new row with a taken key.
    QVERIFY(rs.AddNew());
    rs.setValue(QStringLiteral("id"), 3);
    rs.setValue(QStringLiteral("codigo"), QStringLiteral("Z"));
    QVERIFY(!rs.Update());
    QVERIFY(rs.editMode() == Recordset::EditMode::Add);
    // The failed row is still pending with its codigo, so correcting the key is enough. The second
    // Update inserts it and the table has 3 + 1 = 4 rows.
    rs.setValue(QStringLiteral("id"), 4);
    QVERIFY2(rs.Update(), qPrintable(rs.lastErrorText()));
    QCOMPARE(countRows(db), 4);

    // Without a known table nothing is written, and that is said.
    Recordset joined;
    QVERIFY(joined.open(
        db, QStringLiteral("SELECT a.id, b.codigo FROM rsprueba a JOIN rsprueba b ON a.id = b.id")));
    // The join reads from two table references, so no single table and key can be taken from the
    // query. AddNew then fails at once instead of starting a row that could never be saved.
    QVERIFY(!joined.isUpdatable());
    QVERIFY(!joined.AddNew());
    QVERIFY(joined.hasError());
}

// Writes of different column sets, by name and by position, interleaved: each
// goes through its own kept statement, also after a failed one.
void TestRecordset::keptStatementsWriteEachColumnSet()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(makeTable(db, {}, &why), qPrintable(why));
    Recordset rs;
    QVERIFY(rs.open(db, QStringLiteral("SELECT id, codigo, nombre, importe FROM rsprueba ORDER BY id")));
    // The six rows use four column sets: rows 1 and 5 write id and codigo, 2 and 4 add nombre, 3
    // adds importe, and 6 writes all four. A statement reused for the wrong set would put values
    // in the wrong columns or leave old ones behind.
    for (int i = 1; i <= 6; ++i) {
        QVERIFY(rs.AddNew());
        rs.setValue(0, i);
        rs.setValue(u"CODIGO", QStringLiteral("c%1").arg(i));
        if (i % 2 == 0)
            rs.setValue(2, QStringLiteral("n%1").arg(i));
        if (i % 3 == 0)
            rs.setValue(u"importe", i * 1.25);
        QVERIFY2(rs.Update(), qPrintable(rs.lastErrorText()));
    }
    // A taken key fails; the same statement then writes the next try.
    QVERIFY(rs.AddNew());
    rs.setValue(0, 6);
    rs.setValue(1, QStringLiteral("repetido"));
    QVERIFY(!rs.Update());
    rs.setValue(0, 7);
    QVERIFY2(rs.Update(), qPrintable(rs.lastErrorText()));
    // Edits of one field, then of another, then of the first again.
    QVERIFY(rs.MoveFirst());
    // Odd rows get a new nombre and even rows a new importe, so the written column changes at each
    // step. There is no call to Update: MoveNext writes the edit as it leaves the row, and the
    // seventh one reaches EOF.
    for (int i = 1; i <= 7; ++i) {
        if (i % 2 == 0)
            rs.setValue(3, i * 10.0);
        else
            rs.setValue(u"nombre", QStringLiteral("e%1").arg(i));
        QVERIFY(rs.MoveNext());
    }
    QVERIFY(rs.eof());

    Recordset back;
    QVERIFY(back.open(db, QStringLiteral("SELECT id, codigo, nombre, importe FROM rsprueba ORDER BY id")));
    QCOMPARE(back.RecordCount(), 7);
    for (int i = 1; i <= 7; ++i, back.MoveNext()) {
        const QString row = QStringLiteral("row %1").arg(i);
        QCOMPARE(back.value(0).toInt(), i);
        // Row 7 keeps the codigo that was set before its first, failed try.
        QCOMPARE(back.value(1).toString(),
                 i == 7 ? QStringLiteral("repetido") : QStringLiteral("c%1").arg(i));
        const QVariant nombre = back.value(2);
        // Odd rows carry the edited name. Even rows must still have the name from their insert,
        // which the later edit of importe may not touch.
        if (i % 2 == 1)
            QCOMPARE(nombre.toString(), QStringLiteral("e%1").arg(i));
        else
            QCOMPARE(nombre.toString(), QStringLiteral("n%1").arg(i));
        const QVariant importe = back.value(3);
        // The order of the tests matters. Row 6 is even and a multiple of 3: it was inserted with
        // 7.5 and then edited to 60, so the even case has to come first. Row 3 keeps 3.75, and
        // rows 1, 5 and 7 never had a value.
        if (i % 2 == 0)
            QVERIFY2(importe.toDouble() == i * 10.0, qPrintable(row));
        else if (i % 3 == 0)
            QVERIFY2(importe.toDouble() == i * 1.25, qPrintable(row));
        else
            QVERIFY2(common::isNullValue(importe), qPrintable(row));
    }
    // By position as by name: a column out of range is error 3265.
    QVERIFY(back.MoveFirst());
    // The set has four fields, 0 to 3, so 4 is the first number out of range. Writing is checked
    // here; reading an unknown name gives the same error elsewhere.
    try {
        back.setValue(4, 1);
        QFAIL("a column out of range must raise an error");
    } catch (const common::VbError &e) {
        QCOMPARE(e.number(), 3265);
    }
}

// A statement kept from before the connection was closed and opened again is
// never used on the new session: the write works, and a transaction begun on
// the new session is not spoilt by it.
void TestRecordset::keptStatementsSurviveAReopenedConnection()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(makeTable(db, threeRows(), &why), qPrintable(why));
    Recordset rs;
    QVERIFY(rs.open(db, QStringLiteral("SELECT id, codigo, nombre FROM rsprueba ORDER BY id")));
    // One edit and one insert before the connection closes, so that the recordset already holds a
    // statement of each kind that belongs to the old session.
    rs.setValue(u"nombre", QStringLiteral("antes"));
    QVERIFY2(rs.Update(), qPrintable(rs.lastErrorText()));
    QVERIFY(rs.AddNew());
    rs.setValue(0, 10);
    rs.setValue(1, QStringLiteral("X"));
    QVERIFY2(rs.Update(), qPrintable(rs.lastErrorText()));

    // Two rounds, because the second one closes a session whose statements were prepared inside a
    // transaction after the first reopening.
    for (int round = 0; round < 2; ++round) {
        // A QSqlDatabase is a handle to a named connection that its copies share, so closing it
        // here also closes the connection under the recordset.
        db.close();
        QVERIFY(db.open());
        // The transaction starts before the first write. On PostgreSQL one failed statement makes
        // the whole transaction unusable, so an attempt with an old statement would spoil the
        // later writes even if it were tried again.
        data::TransactionGuard guard(db);
        QVERIFY(guard.isActive());
        QVERIFY(rs.MoveFirst());
        rs.setValue(u"nombre", QStringLiteral("después %1").arg(round));
        QVERIFY2(rs.Update(), qPrintable(rs.lastErrorText()));
        QVERIFY(rs.AddNew());
        // The new keys are 11 and 12; key 10 was used before the first close.
        rs.setValue(0, 11 + round);
        rs.setValue(1, QStringLiteral("Y"));
        QVERIFY2(rs.Update(), qPrintable(rs.lastErrorText()));
        QVERIFY2(guard.commit(), qPrintable(guard.lastError().text()));
    }
    // Both rounds edit the first row, so only the text of the second remains.
    QCOMPARE(countRows(db, QStringLiteral(" WHERE nombre = ?"), { QStringLiteral("después 1") }), 1);
    // Three seeds, the row with key 10 and one row per round: 3 + 1 + 2 = 6.
    QCOMPARE(countRows(db), 6);
}

// A company's name and NIF are single-line: a break or a control character
// in them is refused before binding on every engine, with its own message;
// the notes keep their line breaks.
void TestRecordset::singleLineNamesRefuseBreaks_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<bool>("aceptado");
    // Eight texts are refused and three accepted. The refused ones go beyond \n and \r: U+2028 and
    // U+2029 are separators and not control characters, and U+0085 is a control character above
    // ASCII. The direction mark U+200F and the zero-width space U+200B are neither and must pass.
    // The last row has breaks like the refused ones, so the rule depends on the field and not on
    // the text alone.
    const struct
    {
        const char *caso;
        const char16_t *campo;
        QString valor;
        bool aceptado;
    } casos[] = {
        { "line feed", u"nombre", QStringLiteral("linea1\nlinea2"), false },
        { "carriage return", u"nombre", QStringLiteral("a\rb"), false },
        { "page break", u"nombre", QStringLiteral("a\fpagina"), false },
        { "tab", u"nif", QStringLiteral("B\t123"), false },
        { "paragraph separator", u"nombre", QString(QStringLiteral("x") + QChar(0x2029) + u'y'), false },
        { "line separator", u"nif", QString(QStringLiteral("x") + QChar(0x2028)), false },
        { "C1 next line", u"nombre", QString(QStringLiteral("x") + QChar(0x85) + u'y'), false },
        { "DEL", u"nombre", QString(QStringLiteral("x") + QChar(0x7f)), false },
        { "accents, RTL and zero-width marks pass", u"nombre",
          QString(QStringLiteral("Ñandú ") + QChar(0x200F) + QChar(0x200B) + QStringLiteral("שלום")), true },
        { "markup passes as text", u"nombre", QStringLiteral("<b>ACME</b> @ventas@"), true },
        { "notes keep their breaks", u"observaciones", QStringLiteral("una\r\notra\fpágina"), true },
    };
    for (const auto &c : casos)
        QTest::newRow(c.caso) << QString::fromUtf16(c.campo) << c.valor << c.aceptado;
}

void TestRecordset::singleLineNamesRefuseBreaks()
{
    QFETCH(QString, campo);
    QFETCH(QString, valor);
    QFETCH(bool, aceptado);
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(datatest::crearTablaEsquema(db, t->engine(), QStringLiteral("empresas"), &why), qPrintable(why));
    Recordset rs;
    // The table and its key are named before the set is opened, instead of being taken from the
    // query as in the tests on rsprueba.
    QVERIFY(rs.setBaseTable(QStringLiteral("empresas"), QStringLiteral("idempresa")));
    QVERIFY2(rs.open(db, QStringLiteral("SELECT idempresa, nombre, nif, observaciones FROM empresas")),
             qPrintable(rs.lastErrorText()));
    QVERIFY(rs.addNew());
    rs.setValue(u"idempresa", 1);
    // The name is set first and then replaced when the row under test is for nombre. In the other
    // rows it stays ACME, so nothing but the tested field can cause a refusal.
    rs.setValue(u"nombre", QStringLiteral("ACME"));
    rs.setValue(campo, valor);
    QCOMPARE(rs.update(), aceptado);
    const FalloSql esperado = aceptado ? FalloSql::Ninguno : FalloSql::NombreConSaltos;
    QCOMPARE(int(data::clasificarFalloSql(db, rs.lastError())), int(esperado));
    if (!aceptado) {
        // The fixed text speaks of the name, and the rows for nif must get that same text.
        QCOMPARE(rs.lastErrorText(),
                 QStringLiteral("El nombre no puede contener saltos de línea ni caracteres de control."));
        rs.cancelUpdate();
    }
    QCOMPARE(datatest::primerValor(db, QStringLiteral("SELECT COUNT(*) FROM empresas")).toInt(),
             aceptado ? 1 : 0);
    // Accepted texts come back unchanged, marks and breaks included. The column name is joined
    // into the query because an identifier cannot be bound as a value.
    if (aceptado)
        QCOMPARE(
            datatest::primerValor(db, QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM empresas"))
                .toString(),
            valor);
}

void TestRecordset::updateWithRetriesAsksAfterTheLastTry()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(makeTable(db, threeRows(), &why), qPrintable(why));
    Recordset rs;
    QVERIFY(rs.open(db, QStringLiteral("SELECT id, codigo FROM rsprueba ORDER BY id")));
    // Records the messages that updateWithRetries and CopiarRegistro show, since neither takes a
    // recorder as an argument.
    common::ScopedMessageRecorder recorder;

    // A refusal can never pass on a later try: it answers at once, without
    // the pauses, and does not offer to try again.
    const data::UpdateRetry slow { 5, 1000 };
    // Each case has one thing wrong: key 3 is taken while its text is fine, and key 8 is free
    // while its text holds a NUL.
    const struct
    {
        const char *caso;
        QVariant id;
        QVariant codigo;
    } refusals[] = {
        { "duplicate key", 3, QStringLiteral("X") },
        { "text with a NUL", 8, QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) },
    };
    for (const auto &r : refusals) {
        // Both cases edit the same pending row. Each sets both fields, so nothing of the case
        // before is left and no CancelUpdate is needed between them.
        rs.setValue(QStringLiteral("id"), r.id);
        rs.setValue(QStringLiteral("codigo"), r.codigo);
        QElapsedTimer clock;
        clock.start();
        // With false the function fails silently; with true the same failure shows a message.
        QVERIFY2(!data::updateWithRetries(&rs, false, slow), r.caso);
        QVERIFY2(clock.elapsed() < 1000, r.caso);
        QCOMPARE(recorder.count(), 0);
        QVERIFY2(!data::updateWithRetries(&rs, true, slow), r.caso);
        // The clock was not restarted, so the limit covers both calls together.
        QVERIFY2(clock.elapsed() < 1000, r.caso);
        QCOMPARE(recorder.count(), 1);
        const auto shown = recorder.last();
        // No question mark and only an OK button: the user is told of the refusal but not asked to
        // try again.
        QVERIFY2(shown.text.startsWith(QLatin1String("Error en UPDATE: ")) && !shown.text.contains(u'?'),
                 qPrintable(shown.text));
        QVERIFY(shown.buttons == common::MessageButtons::OkOnly);
        // Emptied so that the next case can again expect no message and then exactly one.
        recorder.clear();
    }

    // A lost link may come back: every try is made, then Yes tries again and
    // No gives up.
    const data::UpdateRetry quick { 2, 0 };
    // Valid values this time, so only the connection can make the write fail.
    rs.setValue(QStringLiteral("id"), 7);
    rs.setValue(QStringLiteral("codigo"), QStringLiteral("Z"));
    // A closed connection is opened again by the write: the link stays away
    // while its database cannot be reached.
    const QString nombreBase = db.databaseName();
    db.close();
    // SQLite creates a missing file when it opens one, so the path has to lie in a folder that
    // does not exist. For the other engines a database name unknown to the server is enough.
    db.setDatabaseName(db.driverName() == QLatin1String("QSQLITE")
                           ? QStringLiteral("/no-existe/rsprueba.sqlite")
                           : QStringLiteral("no_existe_rsprueba"));
    // The answers are queued before the call because the questions come up inside it. Yes starts
    // another round of tries, which fails too, and No ends it: two messages in all.
    recorder.queueAnswer(common::MessageAnswer::Yes);
    recorder.queueAnswer(common::MessageAnswer::No);
    QVERIFY(!data::updateWithRetries(&rs, true, quick));
    QCOMPARE(recorder.count(), 2);
    const auto last = recorder.last();
    QVERIFY2(last.text.startsWith(QLatin1String("Error en UPDATE: "))
                 && last.text.endsWith(QStringLiteral(". ¿Desea volver a intentar la operación?")),
             qPrintable(last.text));
    QVERIFY(last.icon == common::MessageIcon::Critical);
    QVERIFY(last.buttons == common::MessageButtons::YesNo);

    // Once the link is back the first try saves the row.
    db.setDatabaseName(nombreBase);
    // Giving up did not drop the edit. The row is still pending with key 7, so the same call now
    // saves it, and it opens the connection again by itself.
    QVERIFY2(data::updateWithRetries(&rs, true, quick), qPrintable(rs.lastErrorText()));
    QCOMPARE(recorder.count(), 2);
    QCOMPARE(countRows(db, QStringLiteral(" WHERE id = ?"), { 7 }), 1);

    // CopiarRegistro: into a recordset that lacks a field, with the message.
    Recordset narrow;
    QVERIFY(narrow.open(db, QStringLiteral("SELECT id FROM rsprueba ORDER BY id")));
    // The source has id and codigo and the target only id, so the copy cannot be completed.
    QVERIFY(!data::CopiarRegistro(&rs, &narrow));
    QVERIFY2(recorder.last().text.startsWith(QLatin1String("Error en copiarregistro: ")),
             qPrintable(recorder.last().text));
    QVERIFY(recorder.last().icon == common::MessageIcon::Exclamation);
    // The id had been copied before the missing field stopped the copy, so the target is left with
    // a half-filled pending row. The caller has to cancel it, as the next step does.
    QCOMPARE(narrow.value(0).toLongLong(), qint64(7));
    narrow.CancelUpdate();
}

void TestRecordset::filterSortBookmarkAndRequery()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QList<Seed> rows = threeRows();
    // Row 4 ties with row B on importe and has an accented name; row 5 has Null for a name.
    rows << Seed { 4, QStringLiteral("D"), QStringLiteral("álamo"), 20.0 }
         << Seed { 5, QStringLiteral("E"), QVariant(QMetaType::fromType<QString>()), 5.0 };
    QVERIFY2(makeTable(db, rows, &why), qPrintable(why));
    Recordset rs;
    QVERIFY(rs.open(db, QStringLiteral("SELECT * FROM rsprueba ORDER BY id")));

    // By importe the order is C 30.25, then D and B with 20.0, A 10.5 and E 5.0. The name settles
    // the tie: álamo goes before Segundo, so á must sort near a. By code point it would come after
    // every plain letter and B would win.
    QVERIFY(rs.setSort(QStringLiteral("importe DESC, NOMBRE")));
    QStringList order;
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext())
        order << rs.value(QStringLiteral("codigo")).toString();
    QCOMPARE(order, QStringList({ "C", "D", "B", "A", "E" }));
    // An unknown field is refused and the sort in force stays as it was.
    QVERIFY(!rs.setSort(QStringLiteral("desconocido")));
    QCOMPARE(rs.sort(), QStringLiteral("importe DESC, NOMBRE"));

    // Position 2 of the sorted set is row D, which the bookmark must find again after the move to
    // the end.
    QVERIFY(rs.setAbsolutePosition(2));
    const QVariant mark = rs.Bookmark();
    rs.MoveLast();
    QVERIFY(rs.setBookmark(mark));
    QCOMPARE(rs.value(QStringLiteral("codigo")).toString(), QStringLiteral("D"));

    // Rows with 20.0 or more are C, D and B. The filter works on the rows already read and moves
    // the set to the first one that passes.
    QVERIFY(
        rs.setFilter([](const data::RecordView &row) { return row.value(u"importe").toDouble() >= 20.0; }));
    QCOMPARE(rs.RecordCount(), 3);
    QCOMPARE(rs.AbsolutePosition(), 1);
    // Added behind the recordset's back, so it cannot appear in the set before it is read again.
    exec(db, QStringLiteral("INSERT INTO rsprueba (id, codigo, importe) VALUES (?, ?, ?)"),
         { 6, QStringLiteral("F"), 99.0 });
    // Reading again keeps both the filter and the sort: F with 99.0 passes and goes first, which
    // makes four rows.
    QVERIFY(rs.Requery());
    QCOMPARE(rs.RecordCount(), 4);
    QCOMPARE(rs.value(QStringLiteral("codigo")).toString(), QStringLiteral("F"));
    QVERIFY(rs.clearFilter());
    // Without the filter the five seeded rows and the new one are all there.
    QCOMPARE(rs.RecordCount(), 6);
}

void TestRecordset::prefixMatchIsLiteralAndCaseInsensitive_data()
{
    // Most names come in pairs that a careless pattern would confuse. The expected lists follow
    // the order of the ids, since the comparison is sensitive to order.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");

    // Taken as a wildcard, the percent sign would also let in 50 dto.
    QTest::newRow("percent matches itself") << QStringLiteral("50%") << QStringList { "50% dto" };
    // Taken as a wildcard for one character, the underscore would also match axb.
    QTest::newRow("underscore matches itself") << QStringLiteral("a_") << QStringList { "a_b" };
    QTest::newRow("backslash matches itself") << QStringLiteral("c\\") << QStringList { "c\\d" };
    // Finds alvarez but not ÁLVAREZ; the next row is the reverse. Each engine must fold case
    // without folding accents.
    QTest::newRow("upper-case ASCII prefix") << QStringLiteral("ALV") << QStringList { "alvarez" };
    QTest::newRow("accented capitals fold, accents count")
        << QStringLiteral("álv") << QStringList { "ÁLVAREZ" };
    QTest::newRow("eñe folds") << QStringLiteral("ñ") << QStringList { "Ñandú" };
    QTest::newRow("quote in the prefix") << QStringLiteral("o'b") << QStringList { "O'Brien" };
    QTest::newRow("empty prefix: every row")
        << QString() << QStringList { "50% dto", "50 dto",  "a_b",     "axb",   "c\\d",
                                      "cxd",     "ÁLVAREZ", "alvarez", "Ñandú", "O'Brien" };
}

void TestRecordset::prefixMatchIsLiteralAndCaseInsensitive()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    const QStringList names { "50% dto", "50 dto",  "a_b",     "axb",   "c\\d",
                              "cxd",     "ÁLVAREZ", "alvarez", "Ñandú", "O'Brien" };
    QList<Seed> rows;
    // Ids follow the list, so ORDER BY id returns the names in the order written above.
    for (qsizetype i = 0; i < names.size(); ++i)
        rows << Seed { i + 1, QStringLiteral("k"), names.at(i), 0.0 };
    QVERIFY2(makeTable(db, rows, &why), qPrintable(why));

    const SqlDialect &d = SqlDialect::forDatabase(db);
    const auto column = d.checkedIdentifier(u"nombre");
    // The result is empty for a refused name, so it is checked before it is dereferenced below.
    QVERIFY(column);
    Recordset rs;
    // The column is part of the statement and comes already quoted; the prefix is turned into a
    // pattern by prefixPattern and then bound. The two calls belong together, since the condition
    // is written for patterns made that way.
    QVERIFY2(rs.open(db,
                     QStringLiteral("SELECT nombre FROM rsprueba WHERE ") + d.prefixCondition(db, *column)
                         + QStringLiteral(" ORDER BY id"),
                     { SqlDialect::prefixPattern(prefix) }),
             qPrintable(rs.lastErrorText()));
    QStringList found;
    for (; !rs.eof(); rs.MoveNext())
        found << rs.value(0).toString();
    QVERIFY2(found == expected, qPrintable(QStringLiteral("'%1' found: %2").arg(prefix, found.join(u'|'))));

    // The client-side predicate agrees.
    QVERIFY(rs.open(db, QStringLiteral("SELECT nombre FROM rsprueba ORDER BY id")));
    // The same prefix is now tested in memory over all rows. Both ways must give the same list, or
    // a search in a form would disagree with one done by the database.
    QVERIFY(rs.setFilter(Recordset::fieldBeginsWith(QStringLiteral("nombre"), prefix)));
    QStringList filtered;
    for (; !rs.eof(); rs.MoveNext())
        filtered << rs.value(0).toString();
    QCOMPARE(filtered, expected);
}

void TestRecordset::transactionGuardRollsBackUnlessCommitted_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("guard left without commit: rolled back") << false;
    QTest::newRow("committed: kept") << true;
}

void TestRecordset::transactionGuardRollsBackUnlessCommitted()
{
    QFETCH(bool, commit);
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(makeTable(db, threeRows(), &why), qPrintable(why));
    {
        // The guard's scope is the block: leaving it without commit undoes the work done inside.
        data::TransactionGuard guard(db);
        QVERIFY2(guard.isActive(), qPrintable(guard.lastError().text()));
        QVERIFY(exec(db, QStringLiteral("INSERT INTO rsprueba (id, codigo) VALUES (?, ?)"),
                     { 10, QStringLiteral("T") }));
        // Writes through a recordset take part too.
        Recordset rs;
        // Declared after the guard, so it is destroyed before the guard ends the transaction.
        QVERIFY(rs.open(db, QStringLiteral("SELECT * FROM rsprueba WHERE id = ?"), { 1 }));
        QVERIFY(rs.Delete());
        // One row added and one deleted: 3 + 1 - 1 = 3. The total is also 3 after a rollback, so
        // the count alone proves nothing and the checks after the block look for each of the two
        // rows.
        QCOMPARE(countRows(db), 3);
        if (commit)
            QVERIFY2(guard.commit(), qPrintable(guard.lastError().text()));
    }
    QCOMPARE(countRows(db), 3);
    QCOMPARE(countRows(db, QStringLiteral(" WHERE id = ?"), { 10 }), commit ? 1 : 0);
    QCOMPARE(countRows(db, QStringLiteral(" WHERE id = ?"), { 1 }), commit ? 0 : 1);
}

void TestRecordset::identifiersAreCheckedAndQuoted_data()
{
    // Rows with an empty expected name must be refused. The expectation is unquoted because the
    // quote character depends on the engine.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("known");
    QTest::addColumn<QString>("expected"); // unquoted; empty when refused

    // Accepted names come back in lower case, the spelling used for the tables here.
    QTest::newRow("plain name, lower case")
        << QStringLiteral("Nombre") << QStringList() << QStringLiteral("nombre");
    QTest::newRow("underscore and digits")
        << QStringLiteral("_campo2") << QStringList() << QStringLiteral("_campo2");
    QTest::newRow("statement after the name refused")
        << QStringLiteral("x; DROP") << QStringList() << QString();
    QTest::newRow("quote refused") << QStringLiteral("a\"b") << QStringList() << QString();
    QTest::newRow("backtick refused") << QStringLiteral("a`b") << QStringList() << QString();
    QTest::newRow("leading digit refused") << QStringLiteral("1abc") << QStringList() << QString();
    QTest::newRow("empty refused") << QString() << QStringList() << QString();
    // The dash is not part of a plain name; the name passes because the list of known names holds
    // it. It is matched without regard to case and returned as the list spells it.
    QTest::newRow("known name with a dash, as the list spells it")
        << QStringLiteral("VARIABLESN-1") << QStringList { "variablesn-1" } << QStringLiteral("variablesn-1");
}

void TestRecordset::identifiersAreCheckedAndQuoted()
{
    QFETCH(QString, name);
    QFETCH(QStringList, known);
    QFETCH(QString, expected);
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    const SqlDialect &d = SqlDialect::forDatabase(db);
    const auto quoted = d.checkedIdentifier(name, known);
    if (expected.isEmpty()) {
        QVERIFY2(!quoted, qPrintable(name));
        Recordset rs;
        // setBaseTable must refuse the same names. The empty one is passed as a single space,
        // which is not a valid name either.
        QVERIFY(!rs.setBaseTable(name.isEmpty() ? QStringLiteral(" ") : name));
        return;
    }
    QVERIFY2(quoted, qPrintable(name));
    // The expected name is quoted by the same dialect, so the comparison holds whatever quote
    // character the engine uses.
    QCOMPARE(*quoted, d.quoteIdentifier(expected));
    // The quoted name works as an identifier on the engine.
    QString why;
    QVERIFY2(
        exec(db,
             QStringLiteral("CREATE TABLE ") + *quoted + QStringLiteral(" (id BIGINT)") + d.tableOptions(),
             {}, &why),
        qPrintable(why));
    // tableExists takes the plain name, without quotes. The check below shows that it does not
    // simply answer true.
    QVERIFY(d.tableExists(db, expected));
    QVERIFY(!d.tableExists(db, QStringLiteral("no_existe")));
}

void TestRecordset::modelFollowsTheRecordset()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(makeTable(db, threeRows(), &why), qPrintable(why));
    Recordset rs;
    // Declared after the recordset, so it is destroyed first and never points to a recordset that
    // is gone.
    RecordsetModel model;
    // The tester listens to the model's signals and checks its structure at each change, failing
    // the test on a contradiction. It is attached before the recordset is set, so that each later
    // change is watched.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The recordset is still closed here; the model has to fill itself when it is opened.
    model.setRecordset(&rs);
    QVERIFY(rs.open(db, QStringLiteral("SELECT id, codigo, nombre FROM rsprueba ORDER BY id")));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 3);
    model.setCaption(2, QStringLiteral("Descripción"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Descripción"));
    // A column without its own caption shows the field name. It is lowered first because its
    // spelling can differ between engines.
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString().toLower(), QStringLiteral("codigo"));
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("Segundo"));

    // Current row and current index follow each other.
    QItemSelectionModel selection(&model);
    model.followSelection(&selection);
    // Model rows count from 0 and recordset positions from 1, so position 1 is row 0.
    QCOMPARE(selection.currentIndex().row(), 0);
    rs.MoveLast();
    QCOMPARE(selection.currentIndex().row(), 2);
    // The link works in both directions: here the selection moves first and the recordset follows.
    selection.setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(rs.AbsolutePosition(), 2);

    // Editing writes through the recordset only when allowed.
    QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(model.index(0, 2), QStringLiteral("x")));
    model.setAllowUpdate(true);
    QVERIFY(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    // The current row is row 1, but the edit is for row 0. The recordset has to go to that row to
    // write it, and the selection follows, as checked below.
    QVERIFY2(model.setData(model.index(0, 2), QStringLiteral("Uno bis")), qPrintable(rs.lastErrorText()));
    QCOMPARE(countRows(db, QStringLiteral(" WHERE nombre = ?"), { QStringLiteral("Uno bis") }), 1);
    QCOMPARE(selection.currentIndex().row(), 0);
    QVERIFY2(!model.setData(model.index(1, 0), 3), "a duplicate key is refused and undone");
    // The key is back to 2, so the failed edit is not left pending in the cell.
    QCOMPARE(model.data(model.index(1, 0)).toLongLong(), qint64(2));

    // Rows added, removed, filtered, sorted and read again.
    QVERIFY(rs.AddNew());
    // The pending row appears in the grid at once, at the end, and becomes the current one.
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(selection.currentIndex().row(), 3);
    rs.setValue(QStringLiteral("id"), 8);
    rs.setValue(QStringLiteral("codigo"), QStringLiteral("H"));
    QVERIFY(rs.Update());
    QCOMPARE(model.data(model.index(3, 1)).toString(), QStringLiteral("H"));
    QVERIFY(rs.MoveFirst());
    QVERIFY(rs.Delete());
    // The rows left have the codes B, C and H, so sorting in descending order puts H first.
    QCOMPARE(model.rowCount(), 3);
    QVERIFY(rs.setSort(QStringLiteral("codigo DESC")));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("H"));
    // The filter asks for a small b and finds B: fieldEquals ignores case as well.
    QVERIFY(rs.setFilter(Recordset::fieldEquals(QStringLiteral("codigo"), QStringLiteral("b"))));
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(rs.Requery());
    rs.close();
    QCOMPARE(model.rowCount(), 0);
}

void TestRecordset::modelValueItemsTranslateColumns()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(makeTable(db, threeRows(), &why), qPrintable(why));
    const SqlDialect &d = SqlDialect::forDatabase(db);
    QVERIFY2(exec(db,
                  QStringLiteral("CREATE TABLE rstipos (id BIGINT PRIMARY KEY, texto VARCHAR(40))")
                      + d.tableOptions(),
                  {}, &why),
             qPrintable(why));
    // All three rows get 2 and then the third gets 1, so the grid's activo column holds 2, 2 and
    // 1.
    exec(db, QStringLiteral("UPDATE rsprueba SET activo = ?"), { 2 });
    exec(db, QStringLiteral("UPDATE rsprueba SET activo = ? WHERE id = ?"), { 1, 3 });
    // The third type gets a Null text, chosen by its id; its empty text in the list is not used.
    for (const auto &[id, text] : { std::pair { 1, "Uno" }, std::pair { 2, "Dos" }, std::pair { 3, "" } })
        exec(db, QStringLiteral("INSERT INTO rstipos (id, texto) VALUES (?, ?)"),
             { id, id == 3 ? QVariant(QMetaType::fromType<QString>()) : QVariant(QString::fromUtf8(text)) });

    Recordset rs;
    RecordsetModel model;
    // The error texts at the end of this test name the grid by this object name.
    model.setObjectName(QStringLiteral("Lista"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRecordset(&rs);
    // The grid shows two of the query's six fields, in this order. The column numbers used from
    // here on are grid columns: codigo is 0 and activo is 1, whatever their place in the query.
    model.setColumns({ QStringLiteral("codigo"), QStringLiteral("activo") });
    QVERIFY(rs.open(db, QStringLiteral("SELECT * FROM rsprueba ORDER BY id")));
    QCOMPARE(model.columnCount(), 2);

    Recordset tipos;
    QVERIFY(tipos.open(db, QStringLiteral("SELECT id, texto FROM rstipos ORDER BY id")));
    common::ScopedMessageRecorder recorder;
    // Each row of the second recordset becomes one item that turns its id into its text. The field
    // and the column are named in a different case than they were declared, and both must be
    // found.
    data::CrearValueItems(&model, &tipos, QStringLiteral("id"), QStringLiteral("TEXTO"),
                          QStringLiteral("Activo"), true);
    QCOMPARE(recorder.count(), 0);
    // The list was read to its end. The calls below use it again from there and still get three
    // items, so the function goes back to the first row by itself.
    QVERIFY(tipos.eof());
    QVERIFY(model.translates(1));
    QCOMPARE(model.valueItems(1).size(), 3);
    QCOMPARE(model.valueItems(1).at(2).displayValue, QString()); // Null shown as empty text
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Dos"));
    QCOMPARE(model.data(model.index(2, 1)).toString(), QStringLiteral("Uno"));
    // The display role gives the translated text and the edit role the stored number.
    QCOMPARE(model.data(model.index(0, 1), Qt::EditRole).toInt(), 2);

    // Resetear clears before adding; without it the list grows.
    data::CrearValueItems(&model, &tipos, QStringLiteral("id"), QStringLiteral("texto"), 1, false);
    // Without the reset the same three items are added again: 3 + 3 = 6. The column is given by
    // number this time.
    QCOMPARE(model.valueItems(1).size(), 6);
    data::CrearValueItems(&model, &tipos, QStringLiteral("id"), QStringLiteral("texto"), 1, true);
    QCOMPARE(model.valueItems(1).size(), 3);

    // One item added by hand; a value without item shows itself.
    data::CrearValueItemsAñadir(&model, nullptr, QString(), QString(), QStringLiteral("codigo"),
                                QStringLiteral("Código A"), QStringLiteral("A"));
    QVERIFY(model.translates(0));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("Código A"));
    // Only A has an item, so B is shown as stored.
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("B"));

    // A translated column takes an item's text when edited.
    model.setAllowUpdate(true);
    // The text uno matches the item Uno without regard to case, and what is written is the item's
    // value 1 and not the text.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("uno")));
    QCOMPARE(countRows(db, QStringLiteral(" WHERE id = ? AND activo = ?"), { 2, 1 }), 1);

    // Errors show the recordset layer's own texts.
    data::CrearValueItems(&model, &tipos, QStringLiteral("id"), QStringLiteral("texto"),
                          QStringLiteral("nada"), true);
    // The message repeats the column as the caller gave it: nada here, and the number 1 in the
    // next case, where the missing field is in the list and not in the grid.
    QCOMPARE(recorder.last().text,
             QStringLiteral("Error al crear los ValueItems Columna nada en la tabla Lista"));
    data::CrearValueItems(&model, &tipos, QStringLiteral("id"), QStringLiteral("falta"), 1, true);
    QCOMPARE(recorder.last().text,
             QStringLiteral("Error al crear los ValueItems Columna 1 en la tabla Lista"));
    data::CrearValueItemsAñadir(&model, nullptr, QString(), QString(), QStringLiteral("nada"),
                                QStringLiteral("x"), 1);
    QCOMPARE(recorder.last().text,
             QStringLiteral("Error al crear los CrearValueItemsAñadir Columna nada en la tabla Lista"));
    // Three failures, three messages: none of the calls that worked showed one.
    QCOMPARE(recorder.count(), 3);
}

// Supplies the program's main for this class. The moc file is included below because a Q_OBJECT
// class declared in a .cpp file needs its generated code in the same translation unit.
VENNICK_TEST_MAIN(TestRecordset)
#include "tst_recordset.moc"
