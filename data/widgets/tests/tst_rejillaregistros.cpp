// The grid's column looks and editors: read-only columns, list and check-box
// columns, number editors and formats, and the editing signals.
#include "common/messagerecorder.h"
#include "common/numberlocale.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/numberbox.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"
#include "data/widgets/rejillaregistros.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using data::RejillaRegistros;

namespace {

// The connection name is shared by the fixture and its direct queries. Two fixtures must not be
// alive at once, since adding a connection under a name in use replaces the earlier one.
const QString Conexion = QStringLiteral("tst-rejilla");
// Four sections divided by semicolons: positive, negative, zero and null. The comma and point are
// pattern symbols for thousands and decimals; the cell shows 1234.5 as "1.234,50 €".
const QString Moneda = QStringLiteral("###,###,###,##0.00 €;-###,###,###,##0.00 €;0.00 €;0.00 €");

// An SQLite table of three rows bound to a grid: id, tipo (a list 1/2),
// cargo, prorrateo (a check box), importe (a money editor), calculado
// (read-only).
class Fixture
{
public:
    // The order matters: the recordset is opened before the model gets it, and the model is filled
    // before the grid shows it. Column settings go by position, from 0 for id to 5 for calculado.
    Fixture()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Conexion);
        // An in-memory database lasts as long as its connection, so each fixture starts with the
        // same three rows whatever an earlier test stored.
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE filas (id INTEGER PRIMARY KEY, tipo INTEGER, cargo VARCHAR(50), "
                              "prorrateo SMALLINT, importe DOUBLE, calculado DOUBLE)"));
        q.exec(QStringLiteral("INSERT INTO filas VALUES (1, 2, 'Gerente', 1, 1234.5, -3)"));
        q.exec(QStringLiteral("INSERT INTO filas VALUES (2, 2, 'Peón', 0, 0, 0)"));
        q.exec(QStringLiteral("INSERT INTO filas VALUES (3, 1, 'Socio', 0, NULL, NULL)"));
        // The sort makes grid row n the record with id n + 1; the tests use this to match a cell
        // with its stored value.
        rs.open(db, QStringLiteral("SELECT * FROM filas ORDER BY id"));
        modelo.setRecordset(&rs);
        modelo.setAllowUpdate(true);
        // The items are added with value 2 first, so list position 0 means value 2 and position 1
        // means value 1. Position and value must not be confused.
        modelo.addValueItem(1, 2, QStringLiteral("Cuenta Ajena"));
        modelo.addValueItem(1, 1, QStringLiteral("Autónomo"));
        modelo.setTranslate(1, true);
        rejilla.setModel(&modelo);
        // Done after setModel, because a view gets a new selection model when its model is set;
        // one fetched earlier would no longer be the grid's.
        modelo.followSelection(rejilla.selectionModel());
        rejilla.setColumnaLista(1, true);
        rejilla.setLongitudMaxima(2, 10);
        rejilla.setColumnaCasilla(3, true);
        // The number editor gets the first two sections of the pattern, positive and negative,
        // while the cell's display below uses all four.
        rejilla.setEditorNumerico(4, Moneda, Moneda.section(u';', 0, 1), true);
        rejilla.setFormatoColumna(4, Moneda, true);
        rejilla.setFormatoColumna(5, Moneda, true);
        rejilla.setColumnaSoloLectura(5, true);
        // Mouse clicks and colour samples go by cell rectangles, so the cells used must lie inside
        // the visible viewport.
        rejilla.resize(700, 200);
        rejilla.show();
    }
    // The recordset is closed before its connection is removed, since Qt warns about a connection
    // still in use and its queries stop working. This body runs before the members are destroyed,
    // so the close has to be explicit.
    ~Fixture()
    {
        rs.close();
        QSqlDatabase::removeDatabase(Conexion);
    }

    // Asks the database itself, past the recordset and the model, so it proves that a value was
    // really stored. The column name is joined into the text because a placeholder can't stand for
    // a name. A missing row gives an invalid value, which reads as 0.
    QVariant guardado(const QString &columna, int id)
    {
        QSqlQuery q(QSqlDatabase::database(Conexion));
        q.prepare(QStringLiteral("SELECT ") + columna + QStringLiteral(" FROM filas WHERE id = ?"));
        q.addBindValue(id);
        q.exec();
        return q.next() ? q.value(0) : QVariant();
    }

    QModelIndex celda(int fila, int columna) { return modelo.index(fila, columna); }

    // Opens the editor of a cell as a double click does.
    // Opens a cell's editor as a double click does; the editor open.
    QWidget *abrir(int fila, int columna)
    {
        rejilla.setCurrentIndex(celda(fila, columna));
        rejilla.edit(celda(fila, columna));
        return rejilla.editorAbierto();
    }

    // Members are destroyed in reverse order: the grid before its model, the model before its
    // recordset. Keep them declared this way, as each is given a pointer to the one above it. The
    // recorder comes first, so it covers the whole setup.
    common::ScopedMessageRecorder mensajes;
    data::Recordset rs;
    data::RecordsetModel modelo;
    RejillaRegistros rejilla;
};

} // namespace

class TestRejillaRegistros : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formattedColumnsShowTheirPattern_data();
    void formattedColumnsShowTheirPattern();
    void readOnlyColumnsOpenNoEditorAndArePaintedBlue();
    void listPickStoresTheItemValueAtOnce();
    void checkBoxColumnStoresTheOpposite();
    void moneyEditorReadsFixedSeparatorsAndSignalsTheStore();
    void refusedCellKeepsTheKeysAfterAClickElsewhere_data();
    void refusedCellKeepsTheKeysAfterAClickElsewhere();
    void escapeInTheEditorIsSignalled();
    void plainGridKeepsItsOwnEditors();
};

void TestRejillaRegistros::formattedColumnsShowTheirPattern_data()
{
    QTest::addColumn<int>("fila");
    QTest::addColumn<int>("columna");
    QTest::addColumn<QString>("texto");
    QTest::newRow("amount") << 0 << 4 << QStringLiteral("1.234,50 €");
    QTest::newRow("negative") << 0 << 5 << QStringLiteral("-3,00 €");
    // A stored 0 takes the third section, and the NULL in the next row the fourth. Both read "0,00
    // €".
    QTest::newRow("zero") << 1 << 4 << QStringLiteral("0,00 €");
    QTest::newRow("empty like zero") << 2 << 4 << QStringLiteral("0,00 €");
    // The third row stores 1, which is the second item in the list.
    QTest::newRow("list shows the item") << 2 << 1 << QStringLiteral("Autónomo");
    QTest::newRow("check box shows no text") << 0 << 3 << QString();
}

void TestRejillaRegistros::formattedColumnsShowTheirPattern()
{
    QFETCH(int, fila);
    QFETCH(int, columna);
    QFETCH(QString, texto);
    Fixture f;
    QCOMPARE(f.rejilla.textoCelda(f.celda(fila, columna)), texto);

    // A percent pattern keeps "%" literal: the value is a percentage already.
    f.rejilla.setFormatoColumna(5, QStringLiteral("##0.00 %;;Null"));
    // Row 0 holds -3 in this column. The new value is set in the recordset without an update call,
    // and the cell must show it already.
    f.rs.moveToRow(0);
    f.rs.setValue(u"calculado", 16.0);
    QCOMPARE(f.rejilla.textoCelda(f.celda(0, 5)), QStringLiteral("16,00 %"));
}

void TestRejillaRegistros::readOnlyColumnsOpenNoEditorAndArePaintedBlue()
{
    Fixture f;
    QSignalSpy iniciada(&f.rejilla, &RejillaRegistros::edicionIniciada);
    f.rejilla.setCurrentIndex(f.celda(0, 5));
    // Qt prints this warning when edit() is called on a cell that can't be edited. Announcing it
    // keeps the log quiet and also requires it: the test fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    f.rejilla.edit(f.celda(0, 5));
    QVERIFY(!f.rejilla.editando());
    QCOMPARE(iniciada.count(), 0);

    const QImage imagen = f.rejilla.viewport()->grab().toImage();
    const QRect r = f.rejilla.visualRect(f.celda(1, 5));
    // The sample comes from row 1 because row 0 holds the current cell, whose highlight could hide
    // the background. Three pixels in from the left is clear of the figures at the right.
    QCOMPARE(QColor(imagen.pixel(r.left() + 3, r.center().y())), RejillaRegistros::colorSoloLectura());
    const QRect editable = f.rejilla.visualRect(f.celda(1, 2));
    // "Peón" is short and starts at the left, so the right end of this cell shows plain
    // background.
    QVERIFY(QColor(imagen.pixel(editable.right() - 3, editable.center().y()))
            != RejillaRegistros::colorSoloLectura());

    f.rejilla.edit(f.celda(0, 2));
    QVERIFY(f.rejilla.editando());
    // The editable cell proves that the spy works, so the count of 0 above means that no editing
    // began.
    QCOMPARE(iniciada.count(), 1);
    QCOMPARE(iniciada.at(0).at(0).toInt(), 2);
}

void TestRejillaRegistros::listPickStoresTheItemValueAtOnce()
{
    Fixture f;
    QSignalSpy elegido(&f.rejilla, &RejillaRegistros::elementoElegido);
    QSignalSpy guardado(&f.rejilla, &RejillaRegistros::valorGuardado);
    auto *combo = qobject_cast<QComboBox *>(f.abrir(0, 1));
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), QStringLiteral("Autónomo"));
    QCOMPARE(combo->currentIndex(), 0); // stored 2: "Cuenta Ajena"
    // Emitting activated stands for a pick by the user; setCurrentIndex on the box would not emit
    // it. Position 1 is "Autónomo", so the stored 2 becomes 1.
    QVERIFY(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 1)));
    // Stored before the editor closes.
    QCOMPARE(elegido.count(), 1);
    QCOMPARE(elegido.at(0).at(0).toInt(), 1);
    QCOMPARE(f.guardado(QStringLiteral("tipo"), 1).toInt(), 1);
    QVERIFY(f.rejilla.editando());
    // Closing it stores nothing twice.
    f.rejilla.setCurrentIndex(f.celda(1, 2));
    QVERIFY(!f.rejilla.editando());
    // A pick is announced by elementoElegido alone. A valorGuardado here would mean that closing
    // the editor had stored the value a second time.
    QCOMPARE(guardado.count(), 0);
    QCOMPARE(f.rejilla.textoCelda(f.celda(0, 1)), QStringLiteral("Autónomo"));
}

void TestRejillaRegistros::checkBoxColumnStoresTheOpposite()
{
    Fixture f;
    QSignalSpy guardado(&f.rejilla, &RejillaRegistros::valorGuardado);
    const QRect r = f.rejilla.visualRect(f.celda(1, 3));
    // The click goes to the viewport, whose coordinates visualRect uses.
    QTest::mouseClick(f.rejilla.viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(guardado.count(), 1);
    QCOMPARE(guardado.at(0).at(0).toInt(), 3);
    // Row 1 starts at 0 and the click must make it true. Any value other than 0 is accepted, as
    // the number used for true is not the point here.
    QCOMPARE(f.guardado(QStringLiteral("prorrateo"), 2).toInt() != 0, true);
    QVERIFY(!f.rejilla.editando());
    f.rejilla.setCurrentIndex(f.celda(1, 3));
    // Keys go to the grid, not its viewport, and act on the current cell. The second change brings
    // the value back to 0.
    QTest::keyClick(&f.rejilla, Qt::Key_Space);
    QCOMPARE(guardado.count(), 2);
    QCOMPARE(f.guardado(QStringLiteral("prorrateo"), 2).toInt(), 0);
}

void TestRejillaRegistros::moneyEditorReadsFixedSeparatorsAndSignalsTheStore()
{
    // Whatever the locale setting says.
    const common::NumberLocale saved = common::NumberLocale::current();
    common::NumberLocale english = saved;
    english.decimalSeparator = QStringLiteral(".");
    english.thousandsSeparator = QStringLiteral(",");
    common::NumberLocale::setCurrent(english);
    // The setting is shared by the whole process, so it is restored even when a failed check
    // returns early. Declared before the fixture, the guard runs after the grid is gone.
    const auto restore = qScopeGuard([&] { common::NumberLocale::setCurrent(saved); });

    Fixture f;
    QSignalSpy guardado(&f.rejilla, &RejillaRegistros::valorGuardado);
    auto *caja = qobject_cast<common::NumberBox *>(f.abrir(1, 4));
    QVERIFY(caja);
    QVERIFY(caja->fixedSeparators());
    caja->selectAll();
    // With the English setting a point would be the decimal mark. The editor must still read the
    // point as thousands and the comma as decimals, giving 1234.5.
    QTest::keyClicks(caja, QStringLiteral("1.234,5"));
    QTest::keyClick(caja, Qt::Key_Return);
    // The editor may close in a later pass of the event loop, so this waits instead of checking
    // once.
    QTRY_VERIFY(!f.rejilla.editando());
    QCOMPARE(f.guardado(QStringLiteral("importe"), 2).toDouble(), 1234.5);
    QCOMPARE(guardado.count(), 1);
    QCOMPARE(guardado.at(0).at(0).toInt(), 4);
    QCOMPARE(f.rejilla.textoCelda(f.celda(1, 4)), QStringLiteral("1.234,50 €"));

    // Text that is no number keeps the editor open and stores nothing.
    caja = qobject_cast<common::NumberBox *>(f.abrir(1, 4));
    QVERIFY(caja);
    caja->selectAll();
    QTest::keyClicks(caja, QStringLiteral("doce"));
    QTest::keyClick(caja, Qt::Key_Return);
    // Waiting comes first here because the check is that nothing changes. Tested at once, the
    // editor would still look open even if its closing were already queued.
    QTest::qWait(20);
    QVERIFY(f.rejilla.editando());
    QCOMPARE(f.guardado(QStringLiteral("importe"), 2).toDouble(), 1234.5);
    QCOMPARE(guardado.count(), 1);
}

void TestRejillaRegistros::refusedCellKeepsTheKeysAfterAClickElsewhere_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("row"); // the cell clicked
    QTest::addColumn<int>("column");
    // The text is built from the limits and the name that the test gives to setEditorNumerico: 0,
    // 10000 and "El importe".
    const QString rango = QStringLiteral("El importe debe estar entre 0 € y 10.000 €.");
    QTest::newRow("out of range, another row") << QStringLiteral("-5") << rango << 2 << 4;
    // A click within the same row leaves the record unchanged, unlike the row above, so the
    // refusal can't depend on moving to another record.
    QTest::newRow("out of range, a text cell of the row") << QStringLiteral("-5") << rango << 1 << 2;
    // An empty message means that the wording is not checked; one message must still appear.
    QTest::newRow("no number, a list cell") << QStringLiteral("doce") << QString() << 0 << 1;
}

// A refused text, then a click on another cell: the message, and the editor
// stays open on its cell with the focus, so the figures typed next land
// there and nowhere else.
void TestRejillaRegistros::refusedCellKeepsTheKeysAfterAClickElsewhere()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, row);
    QFETCH(int, column);
    Fixture f;
    f.rejilla.setEditorNumerico(4, Moneda, Moneda.section(u';', 0, 1), true, 0, 10000,
                                QStringLiteral("El importe"));
    // With these triggers the click elsewhere would itself open an editor on the clicked cell,
    // which is the hardest case for keeping the refused one.
    f.rejilla.setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Focus is given to widgets of the active window, so the focus checks below depend on this.
    QVERIFY(QTest::qWaitForWindowActive(&f.rejilla));
    const QPoint esta = f.rejilla.visualRect(f.celda(1, 4)).center();
    QTest::mouseClick(f.rejilla.viewport(), Qt::LeftButton, {}, esta);
    // The first click may just make the cell current; the double click then opens the editor.
    if (!f.rejilla.editando())
        QTest::mouseDClick(f.rejilla.viewport(), Qt::LeftButton, {}, esta);
    auto *caja = qobject_cast<common::NumberBox *>(f.rejilla.editorAbierto());
    QVERIFY(caja);
    QTRY_COMPARE(QApplication::focusWidget(), caja);
    QTest::keyClick(caja, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(caja, typed);
    // Read before the click, to show at the end that neither the refused text nor the later
    // figures reached the clicked cell.
    const QVariant antes = f.modelo.data(f.celda(row, column), Qt::EditRole);
    const QPoint otra = f.rejilla.visualRect(f.celda(row, column)).center();
    QTest::mouseClick(f.rejilla.viewport(), Qt::LeftButton, {}, otra);
    QTRY_COMPARE(f.mensajes.count(), 1);
    if (!message.isEmpty())
        QCOMPARE(f.mensajes.last().text, message);
    QTRY_COMPARE(QApplication::focusWidget(), caja);
    QVERIFY(f.rejilla.editando());
    QCOMPARE(f.rejilla.editorAbierto(), caja);
    QCOMPARE(f.rejilla.currentIndex(), f.celda(1, 4));
    QCOMPARE(f.guardado(QStringLiteral("importe"), 2).toDouble(), 0.0);

    // The next keys go to the refused cell, whose text is selected.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("77"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!f.rejilla.editando());
    // 77 replaces the refused text because that text is selected, and it lies within 0 to 10000,
    // so it is stored without a second message.
    QCOMPARE(f.guardado(QStringLiteral("importe"), 2).toDouble(), 77.0);
    QCOMPARE(f.modelo.data(f.celda(row, column), Qt::EditRole), antes);
    QCOMPARE(f.mensajes.count(), 1);
}

void TestRejillaRegistros::escapeInTheEditorIsSignalled()
{
    Fixture f;
    QSignalSpy escape(&f.rejilla, &RejillaRegistros::escapePulsado);
    QSignalSpy guardado(&f.rejilla, &RejillaRegistros::valorGuardado);
    QWidget *editor = f.abrir(0, 2);
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("Jefe de ventas y mas"));
    // Twenty characters are typed and ten remain, whatever the editor held when it opened.
    QCOMPARE(qobject_cast<QLineEdit *>(editor)->text().size(), 10); // the column's maximum
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!f.rejilla.editando());
    QCOMPARE(escape.count(), 1);
    // Escape drops the text: the editor closes, nothing is announced as stored and "Gerente" stays
    // in the table.
    QCOMPARE(guardado.count(), 0);
    QCOMPARE(f.guardado(QStringLiteral("cargo"), 1).toString(), QStringLiteral("Gerente"));
    // And in the grid itself.
    QTest::keyClick(&f.rejilla, Qt::Key_Escape);
    QCOMPARE(escape.count(), 2);
}

void TestRejillaRegistros::plainGridKeepsItsOwnEditors()
{
    // The second grid shares the fixture's model but gets no column settings, so what differs
    // between the two comes from the grid and not from the model. Declared later, it is destroyed
    // before the model.
    Fixture f;
    RejillaRegistros llana;
    llana.setModel(&f.modelo);
    llana.show();
    llana.setCurrentIndex(f.celda(0, 4));
    llana.edit(f.celda(0, 4));
    QVERIFY(llana.editando());
    QVERIFY(!qobject_cast<common::NumberBox *>(QApplication::focusWidget()));
    // Without a pattern the cell shows the model's own text for the value.
    QCOMPARE(llana.textoCelda(f.celda(0, 4)), f.modelo.data(f.celda(0, 4)).toString());
    llana.setCurrentIndex(f.celda(0, 5));
    llana.edit(f.celda(0, 5));
    QVERIFY(llana.editando()); // not read-only here
}

VENNICK_TEST_WIDGETS_MAIN(TestRejillaRegistros)
#include "tst_rejillaregistros.moc"
