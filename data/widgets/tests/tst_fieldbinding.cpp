// Boxes bound to recordset fields: they show the current row, follow moves,
// and the user's changes go into the row and are saved when it is left.
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/widgetsmain.h"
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

bool prepareTable(const QSqlDatabase &db, QString *why)
{
    QSqlQuery q(db);
    if (!q.exec(
            QStringLiteral("CREATE TABLE fichas (id BIGINT PRIMARY KEY, nombre VARCHAR(50), activo SMALLINT,"
                           " fecha DATE, importe DOUBLE PRECISION, tipo INTEGER)"))) {
        *why = q.lastError().text();
        return false;
    }
    q.prepare(QStringLiteral("INSERT INTO fichas VALUES (?, ?, ?, ?, ?, ?)"));
    const QList<QVariantList> rows {
        { 1, QStringLiteral("Peña"), -1, QDate(2023, 12, 31), 12.5, 2 },
        { 2, QStringLiteral("Ortiz"), 0, QVariant(QMetaType::fromType<QDate>()),
          QVariant(QMetaType::fromType<double>()), 0 },
    };
    for (const QVariantList &row : rows) {
        for (const QVariant &v : row)
            q.addBindValue(v);
        if (!q.exec()) {
            *why = q.lastError().text();
            return false;
        }
    }
    return true;
}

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
        fecha->setSpecialValueText(QStringLiteral(" "));
        importe->setRange(-1e9, 1e9);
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
    FieldBinding nombre(b.nombre, &rs, QStringLiteral("NOMBRE"));
    FieldBinding activo(b.activo, &rs, QStringLiteral("activo"));
    FieldBinding fecha(b.fecha, &rs, QStringLiteral("fecha"));
    FieldBinding importe(b.importe, &rs, QStringLiteral("importe"));
    FieldBinding tipo(b.tipo, &rs, QStringLiteral("tipo"));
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
    QVERIFY2(rs.editMode() == Recordset::EditMode::None, "showing a row does not edit it");

    QVERIFY(rs.MoveNext());
    QVERIFY2(b.nombre->text().isEmpty(), "without a current row the box is cleared");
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
    b.nombre->selectAll();
    QTest::keyClicks(b.nombre, QStringLiteral("Ruiz Gil"));
    QCOMPARE(rs.value(QStringLiteral("nombre")).toString(), QStringLiteral("Ruiz Gil"));
    QVERIFY(rs.editMode() == Recordset::EditMode::Edit);
    QTest::mouseClick(b.activo, Qt::LeftButton);
    QCOMPARE(rs.value(QStringLiteral("activo")).toInt(), -1);
    b.fecha->setDate(QDate(2024, 6, 30));
    QCOMPARE(rs.value(QStringLiteral("fecha")).toDate(), QDate(2024, 6, 30));

    QVERIFY2(rs.MovePrevious(), qPrintable(rs.lastErrorText()));
    QCOMPARE(b.nombre->text(), QStringLiteral("Peña"));
    QSqlQuery q(t->database());
    QVERIFY(q.exec(QStringLiteral("SELECT nombre, activo, fecha FROM fichas WHERE id = 2")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Ruiz Gil"));
    QCOMPARE(q.value(1).toInt(), -1);
    QCOMPARE(q.value(2).toDate(), QDate(2024, 6, 30));
}

VENNICK_TEST_WIDGETS_MAIN(TestFieldBinding)
#include "tst_fieldbinding.moc"
