// The cost step's page on an opened entry: the staff buttons and the delete
// question, a stored net pay and a pick of the employment type recomputing
// the row in the database, the editing notice, the service totals shown in
// their boxes, and the set-up of the money columns and boxes; the
// investment page's layout on the same entry.
#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/formatosplan.h"
#include "businessplan/entry/tests/support/entradafixture.h"
#include "businessplan/entry/widgets/columnasrejilla.h"
#include "businessplan/entry/widgets/pasocostes.h"
#include "businessplan/entry/widgets/pasoinversion.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/numberbox.h"
#include "data/modelovigente.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"
#include "data/widgets/rejillaregistros.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using businessplan::PasoCostes;
using entradatest::MundoEntrada;

namespace {

// The page on an opened new model, set up as the window does.
struct Pagina
{
    // Declaration order matters here. Members are destroyed in reverse, so the page goes before
    // the entry it refers to, and the entry before the world holding the database and the message
    // recorder.
    MundoEntrada m;
    std::unique_ptr<businessplan::EntradaPlan> e;
    std::unique_ptr<PasoCostes> paso;
    // Filled by abrir(); the tests use it as the key of the model's rows, so it means nothing
    // before that call.
    qint64 idano = 0;

    // Returns false with `paso` still null when the entry doesn't open, so a caller must stop
    // there. On success the page gets its formats, is bound to the entry and is then shown, in
    // that order.
    bool abrir(QString *error)
    {
        e = m.abierta(&idano, error);
        if (!e)
            return false;
        paso = std::make_unique<PasoCostes>(*e, m.mensajes());
        paso->InicializarCasillas(QStringLiteral("€"));
        paso->enlazar();
        paso->resize(1000, 560);
        paso->show();
        return true;
    }

    // Reads the row from the database rather than from the entry's recordset, so a check on it
    // proves the value was stored. Table and column names are pasted into the SQL and must be
    // plain literals of the tests; just the value is bound.
    QVariantMap fila(const QString &tabla, const QString &clave, const QVariant &valor)
    {
        return datatest::unaFila(m.db(), QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(tabla, clave),
                                 { valor });
    }

    // The open editor of a cell of `rejilla`.
    QWidget *editar(data::RejillaRegistros *rejilla, int fila, int columna)
    {
        // The cell becomes the current one before its editor is opened. The result is whatever
        // editor the grid then reports, so callers cast it to the expected type and check for
        // null.
        const QModelIndex i = rejilla->model()->index(fila, columna);
        rejilla->setCurrentIndex(i);
        rejilla->edit(i);
        return rejilla->editorAbierto();
    }
};

// A macro and not a function, because QVERIFY2 returns from the function it is written in. Inside
// a helper it would end the helper alone, and the test would run on with a null page.
#define ABRIR(p)                                                                                             \
    LINEAS_PREPARAR((p).m);                                                                                  \
    do {                                                                                                     \
        QString error_;                                                                                      \
        QVERIFY2((p).abrir(&error_), qPrintable(error_));                                                    \
    } while (false)

} // namespace

// QtTest runs the private slots as tests, and the one ending in _data feeds rows to its namesake.
// Each test builds its own Pagina, so a row added or deleted in one isn't seen by the others.
class TestPasoCostes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageHoldsItsNamedControls();
    void deleteAsksAndNoDeletesNothing();
    void altAddPutsTheKeyboardOnTheNewRow();
    void storedNetPayRecomputesTheRowAndTheNoticeHides();
    void pickOfSelfEmployedStoresOneAndRecomputes();
    void serviceAmountRecomputesAndTheTotalsShow();
    void aFigureOfADeletedModelIsToldAndKept_data();
    void aFigureOfADeletedModelIsToldAndKept();
    void setUpGivesTheMoneyFormats();
    void investmentPageHoldsItsGridAndFormats();
};

void TestPasoCostes::pageHoldsItsNamedControls()
{
    // The controls are looked up by object name, through the whole child tree, so those on tabs
    // not in front are found too. Renaming a control breaks this test even when its accessor still
    // works.
    Pagina p;
    ABRIR(p);
    QTabWidget *tab = p.paso->TabControl3();
    QCOMPARE(tab->objectName(), QStringLiteral("TabControl3"));
    QCOMPARE(tab->count(), 3);
    QCOMPARE(tab->tabText(0), QStringLiteral("Sueldos y Salarios"));
    QCOMPARE(tab->tabText(1), QStringLiteral("Servicios Exteriores"));
    QCOMPARE(tab->tabText(2), QStringLiteral("Tributos"));
    // The names go through fromUtf8 because "añadirTrabajador" isn't plain ASCII.
    for (const char *nombre :
         { "sueldosgrid", "otrosGastosGrid", "TributosGrid", "Label37", "añadirTrabajador",
           "EliminarTrabajdor", "Total_Servicios_Exteriores", "total_iva_mensual", "TDBNumber5",
           "Total_tributos", "margen_contribucion", "stock_seguridad" })
        QVERIFY2(p.paso->findChild<QWidget *>(QString::fromUtf8(nombre)), nombre);
    QCOMPARE(p.paso->anadirTrabajador()->text(), QStringLiteral("&Añadir"));
    QCOMPARE(p.paso->Label37()->text(),
             QStringLiteral(
                 "Modificando una columna. Pulsa 'Enter' o cambia de columna para guardar los cambios"));
    // The label has its text from the start; what changes during editing is whether the notice is
    // visible.
    QVERIFY(!p.paso->avisoEdicionVisible());
    // The default lines of the new model are in their grids.
    QVERIFY(p.paso->otrosGastosGrid()->model()->rowCount() > 0);
    QVERIFY(p.paso->TributosGrid()->model()->rowCount() > 0);
    QCOMPARE(p.paso->fondosSubpaginas().size(), 3);
}

void TestPasoCostes::deleteAsksAndNoDeletesNothing()
{
    Pagina p;
    ABRIR(p);
    p.paso->anadirTrabajador()->click();
    // Adding writes the row at once: the count comes from the database, and no save was called in
    // between.
    QCOMPARE(p.m.cuenta(QStringLiteral("mobe_sueldos_y_salarios"), p.idano), 1);
    QCOMPARE(p.paso->sueldosgrid()->model()->rowCount(), 1);

    // Cleared so that last() below can only be the delete question.
    p.m.mensajes().clear();
    // The answer has to be queued before the click, since the question is asked and answered while
    // click() runs.
    p.m.mensajes().queueAnswer(common::MessageAnswer::No);
    p.paso->EliminarTrabajdor()->click();
    QCOMPARE(p.m.cuenta(QStringLiteral("mobe_sueldos_y_salarios"), p.idano), 1);
    const auto pregunta = p.m.mensajes().last();
    QCOMPARE(pregunta.text, QStringLiteral("¿Eliminar el trabajador seleccionado de la lista?"));
    QCOMPARE(pregunta.icon, common::MessageIcon::Question);
    QCOMPARE(pregunta.buttons, common::MessageButtons::YesNo);

    // Same button with the other answer: the row goes from the database before click() returns, as
    // the count right after shows.
    p.m.mensajes().queueAnswer(common::MessageAnswer::Yes);
    p.paso->EliminarTrabajdor()->click();
    QCOMPARE(p.m.cuenta(QStringLiteral("mobe_sueldos_y_salarios"), p.idano), 0);
}

// Alt+A from the margin box adds a worker and leaves the keyboard on the new
// row's first column: the job typed next (Right, F2, the text, Enter) is the
// new row's.
void TestPasoCostes::altAddPutsTheKeyboardOnTheNewRow()
{
    Pagina p;
    ABRIR(p);
    // Keyboard focus and shortcuts need an active window, so the test waits for activation before
    // it puts the focus in the margin box.
    p.paso->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.paso.get()));
    QWidget *margen = p.paso->findChild<QWidget *>(QStringLiteral("margen_contribucion"));
    QVERIFY(margen);
    margen->setFocus(Qt::OtherFocusReason);
    // Alt+A is the mnemonic of the button text "&Añadir", so changing that ampersand changes the
    // key this test presses.
    QTest::keyClick(margen, Qt::Key_A, Qt::AltModifier);
    data::RejillaRegistros *rejilla = p.paso->sueldosgrid();
    // The QTRY checks let the event loop run, as the new row and the move of the focus need not be
    // complete when keyClick returns.
    QTRY_COMPARE(p.m.cuenta(QStringLiteral("mobe_sueldos_y_salarios"), p.idano), 1);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rejilla));
    QCOMPARE(rejilla->currentIndex().row(), 0);
    QCOMPARE(rejilla->currentIndex().column(), 2); // Tipo Relación Laboral
    // Right goes from the employment type to the job column, and F2 opens its editor. The check on
    // `cargo` at the end fails if the columns between them change.
    QTest::keyClick(rejilla, Qt::Key_Right);
    QTest::keyClick(rejilla, Qt::Key_F2);
    QWidget *editor = rejilla->editorAbierto();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("Hornera"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!rejilla->editando());
    const QVariantMap fila
        = p.fila(QStringLiteral("mobe_sueldos_y_salarios"), QStringLiteral("idano"), p.idano);
    QCOMPARE(fila.value(QStringLiteral("cargo")).toString(), QStringLiteral("Hornera"));
}

void TestPasoCostes::storedNetPayRecomputesTheRowAndTheNoticeHides()
{
    Pagina p;
    ABRIR(p);
    p.paso->anadirTrabajador()->click();
    // Column 6 is the net pay, and its editor must be a NumberBox; column 7, checked further down,
    // is the gross worked out from it.
    auto *caja = qobject_cast<common::NumberBox *>(p.editar(p.paso->sueldosgrid(), 0, 6));
    QVERIFY(caja);
    QVERIFY(p.paso->avisoEdicionVisible());
    caja->selectAll();
    // The dot is the thousands separator of the box, so this is 1400 and not 1.4. Enter commits
    // it.
    QTest::keyClicks(caja, QStringLiteral("1.400"));
    QTest::keyClick(caja, Qt::Key_Return);
    QTRY_VERIFY(!p.paso->sueldosgrid()->editando());
    QVERIFY(!p.paso->avisoEdicionVisible());
    // Employee, 1400 net, spread, one person.
    const QVariantMap fila
        = p.fila(QStringLiteral("mobe_sueldos_y_salarios"), QStringLiteral("idano"), p.idano);
    QCOMPARE(fila.value(QStringLiteral("sueldo_liquido_mensual")).toDouble(), 1400.0);
    // Compared in whole cents: 1625.85 * 100 rounds to 162585, so digits beyond the cent in the
    // stored figure don't matter.
    QCOMPARE(qRound(fila.value(QStringLiteral("sueldo_bruto_mensual")).toDouble() * 100), 162585);
    QCOMPARE(p.paso->sueldosgrid()->textoCelda(p.paso->sueldosgrid()->model()->index(0, 7)),
             QStringLiteral("1.625,85 €"));
    QCOMPARE(p.m.mensajes().texts(), QStringList());

    // Esc while editing hides the notice and stores nothing.
    QWidget *editor = p.editar(p.paso->sueldosgrid(), 0, 3);
    QVERIFY(p.paso->avisoEdicionVisible());
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!p.paso->avisoEdicionVisible());
}

void TestPasoCostes::pickOfSelfEmployedStoresOneAndRecomputes()
{
    Pagina p;
    ABRIR(p);
    p.paso->anadirTrabajador()->click();
    data::Recordset &sueldos = p.e->sueldos();
    // The net pay is stored through the recordset, so the pick below is the one cell edit in this
    // test.
    sueldos.setValue(u"sueldo_liquido_mensual", 1200.0);
    QVERIFY(sueldos.update());
    auto *combo = qobject_cast<QComboBox *>(p.editar(p.paso->sueldosgrid(), 0, 2));
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("Cuenta Ajena"));
    QVERIFY(p.paso->avisoEdicionVisible());
    // QComboBox emits `activated` for a user's choice and not when code sets the index, so the
    // signal is raised by name to stand for the pick.
    QVERIFY(QMetaObject::invokeMethod(combo, "activated",
                                      Q_ARG(int, combo->findText(QStringLiteral("Autónomo")))));
    // Checked without waiting: the pick ends the edit by itself, with no Enter and no change of
    // cell.
    QVERIFY(!p.paso->avisoEdicionVisible());
    // Self-employed, 1200 net, spread: gross 1565.40, no company SS.
    const QVariantMap fila
        = p.fila(QStringLiteral("mobe_sueldos_y_salarios"), QStringLiteral("idano"), p.idano);
    // The row stores the number 1 while the list shows "Autónomo".
    QCOMPARE(fila.value(QStringLiteral("tipo")).toInt(), 1);
    QCOMPARE(qRound(fila.value(QStringLiteral("sueldo_bruto_mensual")).toDouble() * 100), 156540);
    QCOMPARE(fila.value(QStringLiteral("ss_anual")).toDouble(), 0.0);
}

void TestPasoCostes::serviceAmountRecomputesAndTheTotalsShow()
{
    Pagina p;
    ABRIR(p);
    data::RejillaRegistros *rejilla = p.paso->otrosGastosGrid();
    // The services grid is on the second tab, which is brought to the front before one of its
    // cells is edited.
    p.paso->TabControl3()->setCurrentIndex(1);
    // 240 at 21 % every two months on the first line.
    data::Recordset &lineas = p.e->serviciosExteriores();
    // Rate and period are stored first, so that the amount typed next is the last input the
    // calculation needs.
    QVERIFY(lineas.moveFirst());
    lineas.setValue(u"iva", 21.0);
    lineas.setValue(u"periodicidad", 2);
    QVERIFY(lineas.update());
    auto *caja = qobject_cast<common::NumberBox *>(p.editar(rejilla, 0, 5));
    QVERIFY(caja);
    caja->selectAll();
    QTest::keyClicks(caja, QStringLiteral("240"));
    QTest::keyClick(caja, Qt::Key_Return);
    QTRY_VERIFY(!rejilla->editando());
    // Looked up by the line's own key, because a new model already has default service lines and
    // `idano` alone may match several.
    const QVariantMap linea
        = p.fila(QStringLiteral("mobe_otros_gastos"), QStringLiteral("idmobe_otros_gastos"),
                 lineas.value(u"idmobe_otros_gastos"));
    // 240 every 2 months is 240 / 2 = 120 a month and 120 * 12 = 1440 a year; the monthly VAT is
    // 120 * 0.21 = 25.20. The boxes show this line's figures, so the other lines add nothing.
    QCOMPARE(linea.value(QStringLiteral("prorrateo_mensual_bi")).toDouble(), 120.0);
    QCOMPARE(linea.value(QStringLiteral("total_anual_bi")).toDouble(), 1440.0);
    QCOMPARE(p.paso->Total_Servicios_Exteriores()->text(), QStringLiteral("1.440,00 €"));
    QCOMPARE(p.paso->TDBNumber5()->text(), QStringLiteral("120,00 €"));
    QCOMPARE(p.paso->total_iva_mensual()->text(), QStringLiteral("25,20 €"));
    const QVariantMap plan = p.fila(QStringLiteral("mobe_datos"), QStringLiteral("idano"), p.idano);
    // The yearly total is also written to the plan row, not just shown in its box.
    QCOMPARE(plan.value(QStringLiteral("servicios_exteriores_total")).toDouble(), 1440.0);

    // A pick of the periodicity recomputes at once: "Anual".
    auto *combo = qobject_cast<QComboBox *>(p.editar(rejilla, 0, 4));
    QVERIFY(combo);
    QVERIFY(
        QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, combo->findText(QStringLiteral("Anual")))));
    // Once a year, 240 counts a single time, so the total falls from 1440 to 240 without Enter
    // being pressed.
    QCOMPARE(p.paso->Total_Servicios_Exteriores()->text(), QStringLiteral("240,00 €"));

    // The step made anew over the model shows the monthly base its lines
    // hold, not 0 until a cell is edited.
    p.paso = std::make_unique<PasoCostes>(*p.e, p.m.mensajes());
    p.paso->InicializarCasillas(QStringLiteral("€"));
    p.paso->enlazar();
    // 240 / 12 = 20 a month, worked out while the page is bound, since no cell of the new page has
    // been edited.
    QCOMPARE(p.paso->TDBNumber5()->text(), QStringLiteral("20,00 €"));
    QCOMPARE(p.paso->Total_Servicios_Exteriores()->text(), QStringLiteral("240,00 €"));
}

// `rejilla` is the tab's index and also selects the grid and its recordset in the test. Each
// prefix ends in a space, as the reason is appended to it directly.
void TestPasoCostes::aFigureOfADeletedModelIsToldAndKept_data()
{
    QTest::addColumn<int>("rejilla");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("prefijo");
    QTest::newRow("staff") << 0 << QStringLiteral("sueldo_liquido_mensual")
                           << QStringLiteral("No se ha podido guardar el trabajador: ");
    QTest::newRow("services") << 1 << QStringLiteral("importe")
                              << QStringLiteral("No se ha podido guardar el servicio exterior: ");
    QTest::newRow("taxes") << 2 << QStringLiteral("importe")
                           << QStringLiteral("No se ha podido guardar el tributo: ");
}

// A figure typed in a grid of a model deleted from another workstation is
// not written: the user reads why, the row in the database stays as it was
// and the figure stays pending in its row, which the close's save stores
// once the model is there again.
void TestPasoCostes::aFigureOfADeletedModelIsToldAndKept()
{
    QFETCH(int, rejilla);
    QFETCH(QString, campo);
    QFETCH(QString, prefijo);
    Pagina p;
    ABRIR(p);
    // Staff lines start empty, unlike the services and taxes, so a worker is added to have a row
    // to edit.
    if (rejilla == 0)
        p.paso->anadirTrabajador()->click();
    p.paso->TabControl3()->setCurrentIndex(rejilla);
    data::RejillaRegistros *grid = rejilla == 0 ? p.paso->sueldosgrid()
        : rejilla == 1                          ? p.paso->otrosGastosGrid()
                                                : p.paso->TributosGrid();
    data::Recordset &lineas = rejilla == 0 ? p.e->sueldos()
        : rejilla == 1                     ? p.e->serviciosExteriores()
                                           : p.e->tributos();
    // Services and taxes are kept in the same table, so just the staff case differs. The key
    // column is "id" followed by the table's name.
    const QString tabla
        = rejilla == 0 ? QStringLiteral("mobe_sueldos_y_salarios") : QStringLiteral("mobe_otros_gastos");
    const QString clave = QStringLiteral("id") + tabla;
    QVERIFY(lineas.moveFirst());
    // The key is taken before the model is deleted, and the lambda queries the database anew at
    // each call, so it can be compared before and after.
    const QVariant fila = lineas.value(clave);
    const auto guardado = [&] {
        return p.fila(tabla, clave, fila).value(campo).toDouble();
    };
    QCOMPARE(guardado(), 0.0);
    // Deleted behind the entry's back: its recordsets stay open and still hold the lines. The
    // line's row outlives this delete, as the last check finds the figure there once the model is
    // restored.
    QVERIFY(
        datatest::ejecutar(p.m.db(), QStringLiteral("DELETE FROM anomodelo WHERE idano = ?"), { p.idano }));
    p.m.mensajes().clear();

    // The amount's position differs between the grids, so the column is found by its field name.
    const int columna = businessplan::columnaDe(*static_cast<data::RecordsetModel *>(grid->model()), campo);
    auto *caja = qobject_cast<common::NumberBox *>(p.editar(grid, 0, columna));
    QVERIFY(caja);
    caja->selectAll();
    QTest::keyClicks(caja, QStringLiteral("1.400"));
    QTest::keyClick(caja, Qt::Key_Return);
    // Waits for the exact message, prefix plus reason; on failure the output lists all the
    // messages recorded.
    QTRY_VERIFY2(p.m.mensajes().texts().contains(prefijo + data::textoModeloBorrado()),
                 qPrintable(p.m.mensajes().texts().join(u'|')));
    QCOMPARE(guardado(), 0.0);
    // Still in Edit mode with 1400 in the field: the refused write neither cancelled the edit nor
    // dropped the figure, which is what allows the later save.
    QCOMPARE(lineas.editMode(), data::Recordset::EditMode::Edit);
    QCOMPARE(lineas.value(campo).toDouble(), 1400.0);

    // The model back (another workstation restored it): the close's save
    // of the lines stores the figure.
    QVERIFY(datatest::ejecutar(p.m.db(),
                               QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (?, ?)"),
                               { p.idano, entradatest::kIdempresa }));
    QVERIFY(p.e->guardarLineasPendientes());
    QCOMPARE(guardado(), 1400.0);
}

void TestPasoCostes::setUpGivesTheMoneyFormats()
{
    Pagina p;
    ABRIR(p);
    const QString moneda = businessplan::formatoMonedaPresentacion(QStringLiteral("€"));
    QCOMPARE(p.paso->caja(QStringLiteral("BImask"))->displayFormat(), moneda);
    QVERIFY(p.paso->caja(QStringLiteral("Bimask1"))->fixedSeparators());
    QCOMPARE(p.paso->Total_tributos()->displayFormat(), moneda);
    QCOMPARE(p.paso->Total_tributos()->text(), QStringLiteral("0,00 €"));
    data::RejillaRegistros *sueldos = p.paso->sueldosgrid();
    // Columns 6 to 13 are the money columns; 5, just before them, must have no format.
    for (int c = 6; c <= 13; ++c)
        QCOMPARE(sueldos->formatoColumna(c), moneda);
    QVERIFY(sueldos->formatoColumna(5).isEmpty());
    QVERIFY(sueldos->editorNumerico(6));
    QVERIFY(p.paso->TributosGrid()->editorNumerico(5));
    QCOMPARE(p.paso->TributosGrid()->formatoColumna(7), moneda);
    // The services' VAT rate is shown in percent as stored.
    data::RejillaRegistros *servicios = p.paso->otrosGastosGrid();
    QCOMPARE(servicios->textoCelda(servicios->model()->index(0, 6)), QStringLiteral("0,00 %"));
    data::Recordset &lineas = p.e->serviciosExteriores();
    QVERIFY(lineas.moveFirst());
    // The cell shows 16 before any update(), so the grid reads the recordset's pending value. The
    // rate is stored as 16 and not 0.16, so the format must not multiply by 100.
    lineas.setValue(u"iva", 16.0);
    QCOMPARE(servicios->textoCelda(servicios->model()->index(0, 6)), QStringLiteral("16,00 %"));
    // Drops the pending rate, so the line is left as it was.
    lineas.cancelUpdate();
    // A Euro-less symbol is used as given.
    p.paso->InicializarCasillas(QStringLiteral("$"));
    // The set-up can run again on a bound page, and the new symbol replaces the earlier format.
    QCOMPARE(sueldos->formatoColumna(7), businessplan::formatoMonedaPresentacion(QStringLiteral("$")));
}

void TestPasoCostes::investmentPageHoldsItsGridAndFormats()
{
    Pagina p;
    ABRIR(p);
    // Declared after `p`, so it is destroyed before the entry it refers to.
    businessplan::PasoInversion inversion(*p.e, p.m.mensajes());
    inversion.InicializarCasillas(QStringLiteral("€"));
    inversion.enlazar();
    inversion.show();
    for (const char *nombre : { "TDBGrid1", "BiMask4", "IVAMask1", "anosmask", "TotalIVA", "TotalBI",
                                "TotalDotacion", "TDBText1", "frame2" })
        QVERIFY2(inversion.findChild<QWidget *>(QString::fromUtf8(nombre)), nombre);
    QVERIFY(inversion.anosmask()->isHidden());
    data::RejillaRegistros *rejilla = inversion.TDBGrid1();
    auto *modelo = qobject_cast<data::RecordsetModel *>(rejilla->model());
    QVERIFY(modelo);
    // The checks below address columns by number, so a column added or moved has to be followed up
    // in them.
    QCOMPARE(modelo->columnCount(), 15);
    QCOMPARE(modelo->headerData(3, Qt::Horizontal).toString(),
             QStringLiteral("Tipo de Elemento de Inversión"));
    QVERIFY(rejilla->columnaLista(3));
    // The drop-down lists the shipped elements by their descripcion.
    const QList<data::ValueItem> elementos = modelo->valueItems(3);
    QCOMPARE(elementos.size(), p.e->elementosInversion().recordCount());
    // Shown text and stored value are the same here: the row keeps the description itself, not a
    // key.
    QVERIFY(std::any_of(elementos.cbegin(), elementos.cend(), [](const data::ValueItem &i) {
        return i.displayValue == QLatin1String("Maquinaria")
            && i.value.toString() == QLatin1String("Maquinaria");
    }));
    const QString moneda = businessplan::formatoMonedaPresentacion(QStringLiteral("€"));
    QCOMPARE(rejilla->formatoColumna(6), moneda);
    QCOMPARE(rejilla->formatoColumna(7), QString::fromUtf16(businessplan::FormatoPorcentajeIva));
    QCOMPARE(rejilla->formatoColumna(8), QString::fromUtf16(businessplan::FormatoAnos));
    QCOMPARE(rejilla->formatoColumna(11), QString::fromUtf16(businessplan::FormatoDotacion));
    QVERIFY(rejilla->columnaSoloLectura(9));
    QVERIFY(rejilla->isColumnHidden(13));
    QVERIFY(rejilla->editorNumerico(6));
    QCOMPARE(inversion.TotalBI()->displayFormat(), moneda);
    QCOMPARE(inversion.TotalBI()->text(), QStringLiteral("0,00 €"));
}

// Supplies the program's main(). The moc output is included after it because the Q_OBJECT class is
// defined in this .cpp and must be known by then.
VENNICK_TEST_WIDGETS_MAIN(TestPasoCostes)
#include "tst_pasocostes.moc"
