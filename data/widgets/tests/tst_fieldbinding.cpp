// Boxes bound to recordset fields: they show the current row, follow moves,
// and the user's changes go into the row and are saved when it is left.
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/widgetsmain.h"
#include "common/variants.h"
#include "common/widgets/numberbox.h"
#include "data/recordset.h"
#include "data/widgets/fieldbinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using data::FieldBinding;
using data::Recordset;

namespace {

// Each test fills a fresh table through prepareTable, opens a Recordset ordered by id and ties
// boxes to its fields with FieldBinding objects. Data goes from the current row to the boxes on
// every move, and from the boxes to the row's buffer as the user edits. The two editing tests then
// move off the row and read the table with a separate QSqlQuery, so they check what was saved and
// not what the recordset holds. The bindings are declared after the recordset and the boxes, so
// they are destroyed before them.
bool prepareTable(const QSqlDatabase &db, QString *why)
{
    QSqlQuery q(db);
    if (!q.exec(
            QStringLiteral("CREATE TABLE fichas (id BIGINT PRIMARY KEY, nombre VARCHAR(50), activo SMALLINT,"
                           " fecha DATE, importe DOUBLE PRECISION, tipo INTEGER)"))) {
        *why = q.lastError().text();
        return false;
    }
    // The INSERT names no columns, so the values must keep the column order of CREATE TABLE.
    q.prepare(QStringLiteral("INSERT INTO fichas VALUES (?, ?, ?, ?, ?, ?)"));
    // Row 1 has a value in every column. Row 2 has Nulls that still carry their type in fecha and
    // importe, but a real 0 in activo and tipo, so the tests can tell Null from zero.
    const QList<QVariantList> rows {
        { 1, QStringLiteral("Peña"), -1, QDate(2023, 12, 31), 12.5, 2 },
        { 2, QStringLiteral("Ortiz"), 0, QVariant(QMetaType::fromType<QDate>()),
          QVariant(QMetaType::fromType<double>()), 0 },
    };
    for (const QVariantList &row : rows) {
        // Executing restarts the positions addBindValue fills, so one prepared statement serves
        // both rows.
        for (const QVariant &v : row)
            q.addBindValue(v);
        if (!q.exec()) {
            *why = q.lastError().text();
            return false;
        }
    }
    return true;
}

// The window owns the boxes and deletes them. It must stay the first member, because the
// initializers below use its address.
struct Boxes
{
    QWidget window;
    QLineEdit *nombre = new QLineEdit(&window);
    QCheckBox *activo = new QCheckBox(&window);
    QDateEdit *fecha = new QDateEdit(&window);
    QDoubleSpinBox *importe = new QDoubleSpinBox(&window);
    QComboBox *tipo = new QComboBox(&window);

    Boxes()
    {
        fecha->setMinimumDate(QDate(1900, 1, 1));
        // Qt shows this text at the minimum date; it is a space because an empty string would turn
        // the feature off.
        fecha->setSpecialValueText(QStringLiteral(" "));
        // With the default minimum of 0 a Null amount would look like a real zero; here it shows
        // as -1e9.
        importe->setRange(-1e9, 1e9);
        // The positions match the stored numbers: tipo 2 selects "Dos".
        tipo->addItems({ QStringLiteral("Cero"), QStringLiteral("Uno"), QStringLiteral("Dos") });
    }
};

} // namespace

class TestFieldBinding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxesShowTheCurrentRowAndFollowMoves();
    void userChangesGoIntoTheRowAndAreSavedOnMove();
    void numberBoxesBindTheirValue_data();
    void numberBoxesBindTheirValue();
};

void TestFieldBinding::boxesShowTheCurrentRowAndFollowMoves()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QString why;
    QVERIFY2(prepareTable(t->database(), &why), qPrintable(why));
    Recordset rs;
    QVERIFY(rs.open(t->database(), QStringLiteral("SELECT * FROM fichas ORDER BY id")));

    Boxes b;
    // The column was created in lower case, so this also requires field names to match in any
    // case.
    FieldBinding nombre(b.nombre, &rs, QStringLiteral("NOMBRE"));
    FieldBinding activo(b.activo, &rs, QStringLiteral("activo"));
    FieldBinding fecha(b.fecha, &rs, QStringLiteral("fecha"));
    FieldBinding importe(b.importe, &rs, QStringLiteral("importe"));
    FieldBinding tipo(b.tipo, &rs, QStringLiteral("tipo"));
    // The mode is set after binding and no move follows before the check, so the setter itself
    // must refresh the box.
    tipo.setComboValue(FieldBinding::ComboValue::Index);

    QCOMPARE(b.nombre->text(), QStringLiteral("Peña"));
    QVERIFY(b.activo->isChecked());
    QCOMPARE(b.fecha->date(), QDate(2023, 12, 31));
    QCOMPARE(b.importe->value(), 12.5);
    QCOMPARE(b.tipo->currentIndex(), 2);

    QVERIFY(rs.MoveNext());
    QCOMPARE(b.nombre->text(), QStringLiteral("Ortiz"));
    QVERIFY(!b.activo->isChecked());
    QVERIFY2(b.fecha->date() == b.fecha->minimumDate(), "a Null date shows the special value");
    QCOMPARE(b.importe->value(), b.importe->minimum());
    QCOMPARE(b.tipo->currentIndex(), 0);
    // Filling the boxes changes them, and the binding must not take that for user input, or merely
    // browsing would start edits.
    QVERIFY2(rs.editMode() == Recordset::EditMode::None, "showing a row does not edit it");

    // Stepping past the last row still returns true; it leaves the recordset without a current
    // row.
    QVERIFY(rs.MoveNext());
    QVERIFY2(b.nombre->text().isEmpty(), "without a current row the box is cleared");
    // No selection at all, unlike index 0, which row 2 showed for its stored zero.
    QCOMPARE(b.tipo->currentIndex(), -1);
}

void TestFieldBinding::userChangesGoIntoTheRowAndAreSavedOnMove()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QString why;
    QVERIFY2(prepareTable(t->database(), &why), qPrintable(why));
    Recordset rs;
    QVERIFY(rs.open(t->database(), QStringLiteral("SELECT * FROM fichas ORDER BY id")));

    Boxes b;
    FieldBinding nombre(b.nombre, &rs, QStringLiteral("nombre"));
    FieldBinding activo(b.activo, &rs, QStringLiteral("activo"));
    FieldBinding fecha(b.fecha, &rs, QStringLiteral("fecha"));
    b.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b.window));

    QVERIFY(rs.MoveNext());
    // Typing replaces the selection; without it "Ortiz" would stay in the text.
    b.nombre->selectAll();
    QTest::keyClicks(b.nombre, QStringLiteral("Ruiz Gil"));
    // A line edit passes its text on while it still has the focus; the number box below waits
    // until it is left.
    QCOMPARE(rs.value(QStringLiteral("nombre")).toString(), QStringLiteral("Ruiz Gil"));
    QVERIFY(rs.editMode() == Recordset::EditMode::Edit);
    QTest::mouseClick(b.activo, Qt::LeftButton);
    // A tick is stored as -1, the same true value the table was filled with.
    QCOMPARE(rs.value(QStringLiteral("activo")).toInt(), -1);
    b.fecha->setDate(QDate(2024, 6, 30));
    QCOMPARE(rs.value(QStringLiteral("fecha")).toDate(), QDate(2024, 6, 30));

    // The move saves the pending edit of row 2 before row 1 is shown.
    QVERIFY2(rs.MovePrevious(), qPrintable(rs.lastErrorText()));
    QCOMPARE(b.nombre->text(), QStringLiteral("Peña"));
    QSqlQuery q(t->database());
    QVERIFY(q.exec(QStringLiteral("SELECT nombre, activo, fecha FROM fichas WHERE id = 2")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Ruiz Gil"));
    QCOMPARE(q.value(1).toInt(), -1);
    QCOMPARE(q.value(2).toDate(), QDate(2024, 6, 30));
}

void TestFieldBinding::numberBoxesBindTheirValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored"); // invalid: the row keeps 12.5
    QTest::newRow("a number in the locale setting") << QStringLiteral("1.234,5") << QVariant(1234.5);
    // The sign is dropped without dividing: 21 % is stored as 21, not 0.21.
    QTest::newRow("with a percent sign") << QStringLiteral("21 %") << QVariant(21.0);
    QTest::newRow("an empty box is Null") << QString() << common::nullValue();
    QTest::newRow("outside the range: not taken") << QStringLiteral("500000") << QVariant();
    QTest::newRow("no number: not taken") << QStringLiteral("doce") << QVariant();
}

// A number box is bound by its value, not by the text it shows: the
// display format's text never reaches the row, and a typed value goes in
// when the box is left.
void TestFieldBinding::numberBoxesBindTheirValue()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QString why;
    QVERIFY2(prepareTable(t->database(), &why), qPrintable(why));
    Recordset rs;
    QVERIFY(rs.open(t->database(), QStringLiteral("SELECT * FROM fichas ORDER BY id")));

    QWidget window;
    auto *importe = new common::NumberBox(&window);
    // The sections are for positive, negative and zero values, so 12.5 shows as "12,50 €".
    importe->setDisplayFormat(QStringLiteral("###,###,##0.00 €;-###,###,##0.00 €;0.00 €"));
    importe->setRange(-100000, 100000);
    auto *otro = new QLineEdit(&window);
    FieldBinding binding(importe, &rs, QStringLiteral("importe"));
    QCOMPARE(importe->value(), QVariant(12.5));
    QCOMPARE(importe->text(), QStringLiteral("12,50 €"));
    // Going to row 2 and back shows the Null and leaves row 1 current for the edit.
    QVERIFY(rs.MoveNext());
    QVERIFY2(importe->isNull() && importe->text().isEmpty(), "a Null field empties the box");
    QVERIFY(rs.MovePrevious());
    QVERIFY2(rs.editMode() == Recordset::EditMode::None, "showing a value does not edit the row");

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    importe->setFocus();
    // Focus can arrive late, and keys sent earlier could miss the box.
    QVERIFY(QTest::qWaitFor([&] { return importe->hasFocus(); }));
    importe->selectAll();
    QTest::keyClick(importe, Qt::Key_Delete);
    QTest::keyClicks(importe, typed);
    // Nothing reaches the row while the box has the focus.
    QCOMPARE(rs.value(QStringLiteral("importe")), QVariant(12.5));
    otro->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return otro->hasFocus(); }));

    // An invalid variant means the input was refused; a Null counts as valid here and is expected
    // as such.
    const QVariant expected = stored.isValid() ? stored : QVariant(12.5);
    const QVariant inRow = rs.value(QStringLiteral("importe"));
    QCOMPARE(common::isNullValue(inRow), common::isNullValue(expected));
    if (!common::isNullValue(expected))
        QCOMPARE(inRow.toDouble(), expected.toDouble());
    QVERIFY2(rs.MoveNext(), qPrintable(rs.lastErrorText()));
    QSqlQuery q(t->database());
    QVERIFY(q.exec(QStringLiteral("SELECT importe FROM fichas WHERE id = 1")) && q.next());
    QCOMPARE(q.value(0).isNull(), common::isNullValue(expected));
    if (!common::isNullValue(expected))
        QCOMPARE(q.value(0).toDouble(), expected.toDouble());
}

VENNICK_TEST_WIDGETS_MAIN(TestFieldBinding)
#include "tst_fieldbinding.moc"
