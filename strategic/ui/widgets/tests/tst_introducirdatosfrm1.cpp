// The statements window driven through its controls, offscreen, on the
// fixture company: typing and committing amounts, the keyboard moves, the
// markers and their dialogs, the commands during a run, the year box, the
// stress settings, the outline and the spreadsheet export.
#include "common/memoryreportvariables.h"
#include "common/randomsource.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"
#include "common/widgets/datebox.h"
#include "common/widgets/numberbox.h"
#include "data/reposicionlocal.h"
#include "data/widgets/tooltip.h"
#include "strategic/engine/runguard.h"
#include "strategic/engine/tests/support/variablesinstaladas.h"
#include "strategic/ui/contenidogrid.h"
#include "strategic/ui/widgets/calculando.h"
#include "strategic/ui/widgets/definirdpsfrm.h"
#include "strategic/ui/widgets/graficoscmi.h"
#include "strategic/ui/widgets/politicasestrategicasdpsfrm.h"
#include "common/tests/support/teclasalt.h"
#include "strategic/ui/widgets/tests/ventanadatosfixture.h"
#include "strategic/ui/widgets/verescenariosfrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QToolButton>
#include <QXmlStreamReader>

using namespace estrategiatest;
using namespace ventanatest;
using strategic::ContenidoGrid;
using strategic::IntroducirDatosFRM1;
namespace columna = strategic::columna;

namespace {

// Grid rows of the small layout.
constexpr int FilaTitulo = 1;
// Rows are numbered as ContenidoGrid numbers them, with the column headings as row 0. The view's
// model leaves that row out, so each use of these constants on a view or a model index subtracts
// 1: FilaImporte is 2 in the grid and 1 in the view.
constexpr int FilaImporte = 2; // pyg1, projection marker
constexpr int FilaAcreedores = 3; // npbvi, accrual marker
constexpr int FilaTotal = 4; // formula, not typed
constexpr int FilaSeparador = 5;
// This is the last row. Together with row 0 it makes the 7 rows that init() checks, and the "Down
// on the last row stays" case depends on nothing editable following it.
constexpr int FilaDeudas = 6; // npbvii, level 2

// A sheet read back from an .xlsx: cell texts and numbers by "A1" names.
struct Hoja
{
    // A cell lands here or in numeros according to its type attribute. A cell without a value is
    // in neither, which is how exportarHoja() recognises an empty one.
    QHash<QString, QString> textos;
    QHash<QString, double> numeros;
};

// Returns one member of the archive as raw bytes. If unzip cannot start or takes longer than 10
// seconds the result is empty; the XML reader then stops at once with an error and leerHoja()
// gives back an empty sheet, so the comparisons fail instead of hanging.
QByteArray descomprimir(const QString &xlsx, const QString &parte)
{
    QProcess unzip;
    // With -p the member goes to standard output, so nothing is written to disk. The arguments
    // travel as a list and not through a shell, so a path with spaces needs no quoting.
    unzip.start(QStringLiteral("unzip"), { QStringLiteral("-p"), xlsx, parte });
    if (!unzip.waitForFinished(10000))
        return {};
    return unzip.readAllStandardOutput();
}

// Reads the workbook in two passes, because text cells in the sheet hold just an index into the
// shared strings. The strings have to be collected first so that the second pass can resolve those
// indexes.
Hoja leerHoja(const QString &xlsx)
{
    QStringList compartidos;
    QXmlStreamReader s(descomprimir(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    while (!s.atEnd()) {
        // The position in the list serves as the string's index, which holds as long as each
        // shared string has a single t element. A string split into several formatted runs would
        // shift the ones after it.
        if (s.readNext() == QXmlStreamReader::StartElement && s.name() == u"t")
            compartidos << s.readElementText();
    }
    Hoja hoja;
    QXmlStreamReader x(descomprimir(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString celda;
    QString tipo;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The cell's name and type sit on the c element and its value in a v element inside it, so
        // both are kept in variables until the v arrives.
        if (x.name() == u"c") {
            celda = x.attributes().value(QStringLiteral("r")).toString();
            tipo = x.attributes().value(QStringLiteral("t")).toString();
        } else if (x.name() == u"v") {
            // For a cell of type "s" the value is an index: r="A3" with the value 4 stores the
            // fifth shared string under "A3". An index out of range gives an empty text and no
            // crash. Values of other types are read as numbers, with a point as the decimal sign
            // whatever the locale.
            const QString v = x.readElementText();
            if (tipo == u"s")
                hoja.textos.insert(celda, compartidos.value(v.toInt()));
            else
                hoja.numeros.insert(celda, v.toDouble());
        }
    }
    return hoja;
}

// Turns counts from zero into a sheet name: row 2, column 3 gives "D3". The column is a single
// letter, so it must stay between 0 and 25.
QString nombreCelda(int fila, int col)
{
    return QString(QChar(u'A' + col)) + QString::number(fila + 1);
}

} // namespace

// QtTest calls init() and cleanup() around every test function and every row of its data, so each
// case starts with its own databases, message recorder and open window. The cases act mostly
// through keys and clicks and then compare up to three places: the text in the grid, the value
// stored in the database and the messages or beeps recorded.
class TestIntroducirDatosFRM1 : public QObject
{
    Q_OBJECT

private:
    // Declared before m_ventana so that it is destroyed after it: the window is created on this
    // object and works with its databases. cleanup() keeps the same order by hand.
    std::unique_ptr<Mundo> m_mundo;
    Modelo m_modelo;
    std::unique_ptr<IntroducirDatosFRM1> m_ventana;

    // Looks the control up by object name at any depth. A wrong name gives null, which most
    // callers dereference directly, so the warning is what tells which control was missing when a
    // case crashes.
    template<class T> T *control(const QString &nombre) const
    {
        T *c = m_ventana->findChild<T *>(nombre);
        if (!c)
            qWarning("no control %s", qPrintable(nombre));
        return c;
    }
    QTableView *rejilla() const { return control<QTableView>(QStringLiteral("grid")); }
    common::NumberBox *caja() const { return control<common::NumberBox>(QStringLiteral("txt")); }
    // Fetched from the window at each call, so after m_ventana is replaced, as
    // calcularDesdeLaVentana() does, it refers to the grid of the new window.
    ContenidoGrid &contenido() const { return m_ventana->entrada().grid(); }
    // The expected text goes through the same formatter and currency symbol as the window, so the
    // cases compare amounts without fixing the format themselves.
    QString importe(double v) const
    {
        return strategic::textoImporte(v, m_ventana->entrada().simboloMoneda());
    }

    // Sets the current cell directly, without the skipping that the arrow keys do, so a case can
    // also start on a row that cannot be edited. The focus goes to the grid because the keys that
    // follow are meant for it.
    void irA(int fila, int col)
    {
        rejilla()->setCurrentIndex(rejilla()->model()->index(fila - 1, col));
        rejilla()->setFocus();
    }
    // With no current cell the view's row is -1 and the result is 0, the number of the headings
    // row, so it cannot be mistaken for one of the Fila constants.
    int filaActual() const { return rejilla()->currentIndex().row() + 1; }

    // A column name cannot be a bound parameter, so it is put into the text of the query; the
    // callers pass literals. The year selects the grid column: anoNmenos1 is the row behind
    // AnoN_1.
    QVariant guardado(const QString &columnaBd, int ano)
    {
        return datatest::primerValor(
            m_mundo->dbEmpresa(),
            QStringLiteral("SELECT %1 FROM contablebpgc WHERE idano = ? AND ano = ?").arg(columnaBd),
            { m_modelo.idano, ano });
    }

    // A click on the marker of a row (the fixed columns take the mouse).
    void clicMarca(int fila)
    {
        // The marker belongs to a second view laid over the left columns of the grid. The
        // rectangle from visualRect() is in viewport coordinates, so the mouse events have to go
        // to the viewport and not to the view itself.
        auto *fijas = control<QTableView>(QStringLiteral("columnasFijas"));
        const QRect r = fijas->visualRect(fijas->model()->index(fila - 1, columna::Marca));
        QTest::mousePress(fijas->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseRelease(fijas->viewport(), Qt::LeftButton, {}, r.center());
    }

private Q_SLOTS:
    void init()
    {
        // Removes a leftover window before m_mundo is replaced on the next line. Without this, the
        // assignment would destroy the databases while a window still used them.
        cleanup();
        m_mundo = std::make_unique<Mundo>();
        QString why;
        bool sinServidor = false;
        if (!m_mundo->prepararConModelo(m_modelo, &why, &sinServidor)) {
            // A missing database server skips the case on a developer's machine but fails it in
            // CI, so a broken CI setup cannot pass as a row of skipped cases. Other preparation
            // errors fail in both places.
            if (sinServidor && !testsupport::runningInCi())
                QSKIP(qPrintable(why));
            QFAIL(qPrintable(why));
        }
        QVERIFY2(insertarAnoModelo(m_mundo->dbEmpresa(), m_mundo->motor(), m_modelo, &why), qPrintable(why));
        QVERIFY2(insertarRejillaPequena(m_mundo->dbInformes(), &why), qPrintable(why));
        // The cell of the cases: N-1 of the turnover line at 1.234,56.
        QVERIFY(ejecutar(m_mundo->dbEmpresa(),
                         QStringLiteral("UPDATE contablebpgc SET pyg1 = ? WHERE idano = ? AND ano = ?"),
                         { 1234.56, m_modelo.idano, m_modelo.anoNmenos1 }));
        m_ventana = crearVentana(*m_mundo);
        // The model runs from N-1 to the end of the fifth year after it. With anoNmenos1 at 2020
        // that is up to 31/12/2025, while the last column, AnoN3, is 2024. pasosDelAno() checks
        // that this distance is kept when the year moves.
        m_ventana->abrirModelo(m_modelo.idano, m_modelo.idempresa, m_modelo.fechaInicio(),
                               QDate(m_modelo.anoNmenos1 + 5, 12, 31));
        m_ventana->show();
        m_ventana->activateWindow();
        // The cases read and set the keyboard focus, which a window gets only once it is active,
        // so init() waits for that here.
        QVERIFY(QTest::qWaitForWindowActive(m_ventana.get()));
        QCOMPARE(contenido().rowCount(), 7);
        // Drops whatever opening the window recorded, so the counts of messages and beeps in each
        // case start from zero.
        m_mundo->mensajes().clear();
    }

    // The window goes first because it still refers to the databases and the recorder held by
    // m_mundo. Both resets do nothing on a null pointer, so init() can call this before the first
    // case.
    void cleanup()
    {
        m_ventana.reset();
        m_mundo.reset();
    }

    // Opened, the keyboard is on a field (what is typed at once is not
    // lost); the buttons, with the run panel shown, answer Alt keys of their
    // own, the year pictures the arrow keys of the year box.
    void tecladoDeLaVentana()
    {
        auto v = crearVentana(*m_mundo);
        v->abrirModelo(m_modelo.idano, m_modelo.idempresa, m_modelo.fechaInicio(),
                       QDate(m_modelo.anoNmenos1 + 5, 12, 31));
        v->show();
        v->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v.get()));
        // The focus arrives through the event loop, hence the retry. The window from init() is
        // open as well, so it is not enough that some widget has the focus: it must lie inside
        // this window.
        QTRY_VERIFY(QApplication::focusWidget() && v->isAncestorOf(QApplication::focusWidget()));
        QWidget *foco = QApplication::focusWidget();
        // A button would take the focus but drop typed digits, which is the loss this case guards
        // against.
        QVERIFY2(!qobject_cast<QAbstractButton *>(foco), foco->metaObject()->className());
        QVERIFY(v->findChild<QLabel *>(QStringLiteral("TaparProyecciones"))->isVisible());
        // The helper returns the problems it found with the Alt keys as a list. An empty list
        // passes, and otherwise the joined list becomes the failure message.
        const QStringList faltas = testsupport::faltasDeTeclas(*v);
        QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'|')));
    }

    void ventana()
    {
        QCOMPARE(m_ventana->windowTitle(), QStringLiteral("Estados Financieros"));
        // A twip is 1/1440 of an inch, so at 96 dpi this size would be 1026 by 507 pixels. The
        // expectation uses the conversion function instead of pixel numbers, so it follows the
        // same rounding.
        QCOMPARE(m_ventana->size(), common::twipsRect(0, 0, 15390, 7605).size());
        QCOMPARE(rejilla()->model()->headerData(columna::AnoN_1, Qt::Horizontal).toString(),
                 QStringLiteral("Año %1").arg(m_modelo.anoNmenos1));
        // Total is used as an exclusive upper bound here: the columns from Editable up to the one
        // before it belong to the model but must not be shown.
        for (int c = columna::Editable; c < columna::Total; ++c)
            QVERIFY(rejilla()->isColumnHidden(c));
        // The heading's looks reach the view: purple, white text, 290 twips.
        const QModelIndex titulo = rejilla()->model()->index(FilaTitulo - 1, 0);
        QCOMPARE(titulo.data(Qt::BackgroundRole).value<QColor>(), QColor(82, 0, 74));
        QCOMPARE(titulo.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 255, 255));
        QCOMPARE(rejilla()->rowHeight(FilaTitulo - 1), common::twipsToWholePixels(290));
        QCOMPARE(rejilla()->rowHeight(FilaSeparador - 1), common::twipsToWholePixels(50));
        QCOMPARE(contenido().text(FilaImporte, columna::AnoN_1), importe(1234.56));
        // No run has been made yet, so the panel covers the projected columns and the export is
        // off. calcularDesdeLaVentana() checks the opposite of both after a run.
        QVERIFY(control<QLabel>(QStringLiteral("TaparProyecciones"))->isVisible());
        QVERIFY(!control<QPushButton>(QStringLiteral("ExcelBoton"))->isEnabled());
    }

    // Taller on demand, never narrower or shorter than designed: the grid and
    // the panel over the projected columns take the extra height.
    void agrandarLaVentana()
    {
        const QSize diseno = m_ventana->size();
        const int alto = rejilla()->height();
        auto *panel = control<QLabel>(QStringLiteral("TaparProyecciones"));
        const int altoPanel = panel->height();
        QCOMPARE(m_ventana->minimumSize(), diseno);
        QCOMPARE(m_ventana->maximumWidth(), diseno.width());
        m_ventana->resize(diseno.width(), diseno.height() + 300);
        // A resize of a top-level window may take effect only after the window system answers, so
        // the height is polled. The child sizes are compared after that, once the layout has
        // followed.
        QTRY_COMPARE(m_ventana->height(), diseno.height() + 300);
        QCOMPARE(rejilla()->height(), alto + 300);
        QCOMPARE(panel->height(), altoPanel + 300);
        QVERIFY(m_ventana->rect().contains(rejilla()->geometry()));
        // The fixed columns must be as tall as the heading plus the visible rows and no more.
        // Counting the grid's full height would include its frame and a horizontal scroll bar, and
        // the two views would no longer show the same rows.
        QCOMPARE(control<QTableView>(QStringLiteral("columnasFijas"))->height(),
                 rejilla()->viewport()->height() + rejilla()->horizontalHeader()->height());
    }

    // Each row gives the key sent to the grid, the text and caret position the box then shows, and
    // the amount that remains after Enter.
    void teclear_data()
    {
        QTest::addColumn<QString>("tecla");
        QTest::addColumn<QString>("enCaja");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<double>("queda");
        QTest::newRow("a digit replaces the amount") << "7"
                                                     << "7" << 1 << 7.0;
        // The box shows the bare number, without currency symbol or thousands separator: "1234,56"
        // has 7 characters, so a caret at 7 is at the end.
        QTest::newRow("a space keeps it, caret at the end") << " "
                                                            << "1234,56" << 7 << 1234.56;
        // The box holds just the sign, and Enter on a lone minus counts as no change: the stored
        // 1234.56 stays and no beep is recorded.
        QTest::newRow("a minus opens the sign") << "-"
                                                << "-" << 1 << 1234.56;
    }
    void teclear()
    {
        QFETCH(QString, tecla);
        QFETCH(QString, enCaja);
        QFETCH(int, cursor);
        QFETCH(double, queda);
        irA(FilaImporte, columna::AnoN_1);
        // The key goes to the grid, which opens the box and passes the first character on. From
        // then on the box has to receive the keys, so the Enter below is sent to it.
        QTest::keyClicks(rejilla(), tecla);
        QVERIFY(caja()->isVisible());
        QCOMPARE(caja()->text(), enCaja);
        QCOMPARE(caja()->cursorPosition(), cursor);
        QTest::keyClick(caja(), Qt::Key_Return);
        QVERIFY(!caja()->isVisible());
        QCOMPARE(contenido().text(FilaImporte, columna::AnoN_1), importe(queda));
        // Enter alone has to write the amount to the database, without leaving the window or
        // pressing a save button.
        QCOMPARE(guardado(QStringLiteral("pyg1"), m_modelo.anoNmenos1).toDouble(), queda);
        // Enter moves to the next editable row down.
        QCOMPARE(filaActual(), FilaAcreedores);
        QCOMPARE(m_mundo->mensajes().beepCount(), 0);
    }

    // One case for each way a cell can refuse typing: two rows that are not editable in a
    // historical column, and a projected column on a row that is editable elsewhere.
    void teclearEnFilaNoEditable_data()
    {
        QTest::addColumn<int>("fila");
        QTest::addColumn<int>("col");
        QTest::newRow("a formula row") << FilaTotal << int(columna::AnoN_1);
        QTest::newRow("a heading") << FilaTitulo << int(columna::AnoN);
        QTest::newRow("a projected column") << FilaImporte << int(columna::AnoN1);
    }
    void teclearEnFilaNoEditable()
    {
        QFETCH(int, fila);
        QFETCH(int, col);
        irA(fila, col);
        // Cleared after moving to the cell, so that the single beep expected below can come only
        // from the refused key.
        m_mundo->mensajes().clear();
        const QString antes = contenido().text(fila, col);
        QTest::keyClicks(rejilla(), QStringLiteral("7"));
        QVERIFY(!caja()->isVisible());
        QCOMPARE(m_mundo->mensajes().beepCount(), 1);
        QCOMPARE(contenido().text(fila, col), antes);
    }

    // The editable rows of the small layout are 2, 3 and 6. Down from 3 therefore passes 4 and 5
    // and lands on 6, and Up from 6 returns to 3.
    void moverConTeclado_data()
    {
        QTest::addColumn<int>("desde");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("hasta");
        QTest::newRow("Down past the total and the separator")
            << FilaAcreedores << int(Qt::Key_Down) << FilaDeudas;
        QTest::newRow("Enter as Down") << FilaImporte << int(Qt::Key_Return) << FilaAcreedores;
        QTest::newRow("Down on the last row stays") << FilaDeudas << int(Qt::Key_Down) << FilaDeudas;
        QTest::newRow("Up past the separator and the total")
            << FilaDeudas << int(Qt::Key_Up) << FilaAcreedores;
        // Going up is not symmetrical with going down: with no editable row above, the cursor
        // moves on to the heading in row 1, whereas Down on the last editable row does not move.
        QTest::newRow("Up stops at row 1") << FilaImporte << int(Qt::Key_Up) << FilaTitulo;
        QTest::newRow("Up on row 1 stays") << FilaTitulo << int(Qt::Key_Up) << FilaTitulo;
    }
    void moverConTeclado()
    {
        QFETCH(int, desde);
        QFETCH(int, tecla);
        QFETCH(int, hasta);
        irA(desde, columna::AnoN_1);
        m_mundo->mensajes().clear();
        QTest::keyClick(rejilla(), Qt::Key(tecla));
        QCOMPARE(filaActual(), hasta);
        // The keyboard moves past rows that cannot be edited without a beep.
        QCOMPARE(m_mundo->mensajes().beepCount(), 0);
    }

    // Tab into the grid with nothing current there yet: the first editable
    // row's N-1 cell is current and a digit typed at once edits it; Tab out
    // and back, the cell the user left stays current.
    void entrarPorTab()
    {
        auto *ano = control<QWidget>(QStringLiteral("desde"));
        QVERIFY(ano);
        ano->setFocus(Qt::OtherFocusReason);
        // The starting condition of the case. The test for a valid index comes first so that
        // FilaEditable() is not asked about row 0, which is what filaActual() gives when no cell
        // is current.
        QVERIFY(!rejilla()->currentIndex().isValid() || !contenido().FilaEditable(filaActual()));
        // Tab is sent to whichever widget holds the focus, as the keyboard would do. The limit of
        // 20 ends the loop if the grid is not reachable by Tab, and the comparison after it then
        // fails.
        for (int i = 0; i < 20 && QApplication::focusWidget() != rejilla(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), rejilla());
        QCOMPARE(filaActual(), FilaImporte);
        QCOMPARE(rejilla()->currentIndex().column(), int(columna::AnoN_1));
        QTest::keyClicks(rejilla(), QStringLiteral("8"));
        QVERIFY(caja()->isVisible());
        QTest::keyClick(caja(), Qt::Key_Return);
        QCOMPARE(guardado(QStringLiteral("pyg1"), m_modelo.anoNmenos1).toDouble(), 8.0);
        QCOMPARE(filaActual(), FilaAcreedores);
        // Moves off the N-1 column so that the remembered cell, row 3 in AnoN, differs in both row
        // and column from the cell a first entry picks, row 2 in AnoN_1. Otherwise returning to
        // the old cell could not be told from choosing the first one again.
        QTest::keyClick(rejilla(), Qt::Key_Right);
        for (int i = 0; i < 20 && QApplication::focusWidget() == rejilla(); ++i)
            QTest::keyClick(rejilla(), Qt::Key_Tab);
        for (int i = 0; i < 20 && QApplication::focusWidget() != rejilla(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), rejilla());
        QCOMPARE(filaActual(), FilaAcreedores);
        QCOMPARE(rejilla()->currentIndex().column(), int(columna::AnoN));
    }

    void moverDesdeLaCaja()
    {
        irA(FilaAcreedores, columna::AnoN_1);
        QTest::keyClicks(rejilla(), QStringLiteral("5"));
        // Down inside the box does two things: it commits the 5 to row 3 and then moves as it does
        // in the grid, past rows 4 and 5 to row 6. The 8 typed next belongs to that row.
        QTest::keyClick(caja(), Qt::Key_Down);
        QVERIFY(!caja()->isVisible());
        QCOMPARE(filaActual(), FilaDeudas);
        QCOMPARE(contenido().text(FilaAcreedores, columna::AnoN_1), importe(5));
        // Right with the caret at the end leaves the box for the next column.
        QTest::keyClicks(rejilla(), QStringLiteral("8"));
        QTest::keyClick(caja(), Qt::Key_Right);
        QCOMPARE(rejilla()->currentIndex().column(), int(columna::AnoN));
        QCOMPARE(contenido().text(FilaDeudas, columna::AnoN_1), importe(8));
    }

    // A text that is no amount, left by a key or a click on another cell:
    // the message, then the box still on its cell with the focus; what is
    // typed next, wherever the focus is, lands in that cell and the next.
    void rechazoYSigueTecleando_data()
    {
        QTest::addColumn<int>("salida");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("Right at the end") << int(Qt::Key_Right);
        // Zero means that no key is sent; the test body takes it as the order to click another
        // cell instead.
        QTest::newRow("a click on another cell") << 0;
    }
    void rechazoYSigueTecleando()
    {
        QFETCH(int, salida);
        irA(FilaImporte, columna::AnoN_1);
        // The first character opens the box from the grid and the next two are typed into the box,
        // which gives the text "12x" quoted in the message.
        QTest::keyClicks(rejilla(), QStringLiteral("1"));
        QTest::keyClicks(caja(), QStringLiteral("2x"));
        if (salida) {
            QTest::keyClick(caja(), Qt::Key(salida));
        } else {
            const QRect otra
                = rejilla()->visualRect(rejilla()->model()->index(FilaDeudas - 1, columna::AnoN));
            QTest::mouseClick(rejilla()->viewport(), Qt::LeftButton, {}, otra.center());
        }
        // The refusal may be reported only after control returns to the event loop, so both the
        // message and the return of the focus are waited for.
        QTRY_COMPARE(m_mundo->mensajes().texts().size(), 1);
        QVERIFY2(m_mundo->mensajes().texts().first().startsWith(QStringLiteral("«12x» no es un número")),
                 qPrintable(m_mundo->mensajes().texts().first()));
        QTRY_COMPARE(QApplication::focusWidget(), caja());
        QVERIFY(caja()->isVisible());
        QCOMPARE(filaActual(), FilaImporte);
        QCOMPARE(contenido().text(FilaImporte, columna::AnoN_1), importe(1234.56));
        // Key by key to whatever holds the focus, as the keyboard sends them.
        for (const char *cifra : { "55", "66" }) {
            // The focus is read again for every key because it changes on the way: the first 55
            // goes to the box in row 2, Enter commits it and moves down, and the first 6 then
            // reaches the grid, which opens the box on row 3.
            for (const char *c = cifra; *c; ++c)
                QTest::keyClick(QApplication::focusWidget(), *c);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(contenido().text(FilaImporte, columna::AnoN_1), importe(55));
        QCOMPARE(contenido().text(FilaAcreedores, columna::AnoN_1), importe(66));
        QCOMPARE(guardado(QStringLiteral("pyg1"), m_modelo.anoNmenos1).toDouble(), 55.0);
        // Still the one message from the refused text: the two amounts typed afterwards are
        // accepted without another.
        QCOMPARE(m_mundo->mensajes().texts().size(), 1);
    }

    void escapeEnLaCaja()
    {
        // The accrual line keeps its amount, its stored policy and its marker.
        QCOMPARE(contenido().marca(FilaAcreedores), strategic::marca::Periodificacion);
        const QString antes = contenido().text(FilaAcreedores, columna::AnoN);
        // The stored policy is read before and after, since the amount on the screen alone would
        // not show a change made in the database when the box opened or closed. The column name
        // starts with a digit, so SQL needs it in double quotes.
        const QVariant politica = datatest::primerValor(
            m_mundo->dbEmpresa(),
            QStringLiteral("SELECT \"1npbvi\" FROM karn_politicas_estrategicas WHERE idano = ?"),
            { m_modelo.idano });
        irA(FilaAcreedores, columna::AnoN);
        QTest::keyClicks(rejilla(), QStringLiteral("9"));
        QTest::keyClicks(caja(), QStringLiteral("9"));
        QCOMPARE(caja()->text(), QStringLiteral("99"));
        QTest::keyClick(caja(), Qt::Key_Escape);
        QVERIFY(!caja()->isVisible());
        QCOMPARE(contenido().text(FilaAcreedores, columna::AnoN), antes);
        QCOMPARE(m_mundo->mensajes().beepCount(), 0);
        QCOMPARE(datatest::primerValor(
                     m_mundo->dbEmpresa(),
                     QStringLiteral("SELECT \"1npbvi\" FROM karn_politicas_estrategicas WHERE idano = ?"),
                     { m_modelo.idano })
                     .toDouble(),
                 politica.toDouble());
        QCOMPARE(contenido().marca(FilaAcreedores), strategic::marca::Periodificacion);
    }

    // The last two columns are the number of dialogs of each type expected after one click on the
    // marker, so each case also checks that the other type did not open.
    void marcasAbrenSuDialogo_data()
    {
        QTest::addColumn<int>("fila");
        QTest::addColumn<int>("definir");
        QTest::addColumn<int>("politicas");
        QTest::newRow("a projection line") << FilaImporte << 1 << 0;
        QTest::newRow("an accrual line") << FilaAcreedores << 0 << 1;
        QTest::newRow("a line without a marker") << FilaTotal << 0 << 0;
    }
    void marcasAbrenSuDialogo()
    {
        QFETCH(int, fila);
        QFETCH(int, definir);
        QFETCH(int, politicas);
        clicMarca(fila);
        // The count is cast because QCOMPARE needs both sides to have the same type, and
        // findChildren() returns a list whose size is not an int.
        QCOMPARE(int(m_ventana->findChildren<strategic::DefinirDPS_FRM *>().size()), definir);
        QCOMPARE(int(m_ventana->findChildren<strategic::PoliticasEstrategicasDPS_FRM *>().size()), politicas);
    }

    void cadaDialogoActualizaSuFila()
    {
        // Both dialogs stay open together, so the window cannot rely on the row clicked last. The
        // accrual dialog is opened first and reports last, which would mark row 2 if the window
        // kept a single row for both.
        clicMarca(FilaAcreedores);
        clicMarca(FilaImporte);
        const auto politicas = m_ventana->findChildren<strategic::PoliticasEstrategicasDPS_FRM *>();
        const auto definir = m_ventana->findChildren<strategic::DefinirDPS_FRM *>();
        QCOMPARE(politicas.size(), 1);
        QCOMPARE(definir.size(), 1);
        // Read once both dialogs are open, so the comparison below covers only the effect of the
        // signal from the accrual dialog.
        const int marcaImporte = contenido().marca(FilaImporte);
        // The accrual dialog, opened first, closes last: it marks its own row.
        Q_EMIT politicas.first()->Descargado(strategic::marca::PeriodificacionModificada);
        QCOMPARE(contenido().marca(FilaAcreedores), strategic::marca::PeriodificacionModificada);
        QCOMPARE(contenido().marca(FilaImporte), marcaImporte);
        QCOMPARE(contenido().aspecto(FilaAcreedores).imagenMarca,
                 ContenidoGrid::imagenDeMarca(strategic::marca::PeriodificacionModificada));
        // A change in an open dialog covers the projected columns.
        m_ventana->entrada().OcultarProyecciones(false);
        // The columns were uncovered just before, so finding them hidden afterwards can come only
        // from this signal.
        Q_EMIT definir.first()->Modificado();
        QVERIFY(m_ventana->entrada().proyeccionesOcultas());
    }

    void ordenesDuranteElCalculo()
    {
        // Holding the guard and emitting the signal puts the window in the state of a run without
        // calculating anything. The guard lasts until the end of the function, so it is released
        // before cleanup() destroys the window.
        strategic::RunGuard guardia(m_ventana->entrada().Tdatos());
        QVERIFY(guardia.acquired());
        Q_EMIT m_ventana->entrada().calculoEnCurso(true);
        for (const char *nombre : { "CalcularProyecciones(0)", "CalcularProyecciones(1)" })
            QVERIFY(!control<QPushButton>(QString::fromLatin1(nombre))->isEnabled());
        QVERIFY(!control<common::DateBox>(QStringLiteral("desde"))->isEnabled());
        QVERIFY(!control<QToolButton>(QStringLiteral("desdeArriba"))->isEnabled());
        irA(FilaImporte, columna::AnoN_1);
        // The cell is editable and accepts a 7 in teclear(); the run is what makes the grid refuse
        // it here.
        QTest::keyClicks(rejilla(), QStringLiteral("7"));
        QVERIFY(!caja()->isVisible());
        QCOMPARE(contenido().text(FilaImporte, columna::AnoN_1), importe(1234.56));
        clicMarca(FilaImporte);
        // The same click opens one dialog in marcasAbrenSuDialogo(), so an empty list shows that
        // markers are ignored during a run.
        QVERIFY(m_ventana->findChildren<strategic::DefinirDPS_FRM *>().isEmpty());
        // A window in the middle of a run does not close.
        QVERIFY(!m_ventana->close());

        // The controls follow the signal and not the guard, which is still held at this point.
        Q_EMIT m_ventana->entrada().calculoEnCurso(false);
        QVERIFY(control<QPushButton>(QStringLiteral("CalcularProyecciones(0)"))->isEnabled());
        QVERIFY(control<common::DateBox>(QStringLiteral("desde"))->isEnabled());
    }

    void pasosDelAno()
    {
        auto *desde = control<common::DateBox>(QStringLiteral("desde"));
        const int y = m_modelo.anoNmenos1;
        desde->setFocus();
        QTest::keyClick(desde, Qt::Key_Up);
        // With y at 2020, one step up gives a start in 2021, an end in 2026 and 2025 as the
        // heading of the last column: the whole range moves by a year and keeps its length.
        QCOMPARE(m_ventana->entrada().desde.year(), y + 1);
        QCOMPARE(desde->date().year(), y + 1);
        QCOMPARE(m_ventana->entrada().hasta.year(), y + 6);
        QCOMPARE(rejilla()->model()->headerData(columna::AnoN3, Qt::Horizontal).toString(),
                 QStringLiteral("Año %1").arg(y + 5));
        // The new year N (y + 2) had no stored row: the load made it.
        QCOMPARE(datatest::primerValor(
                     m_mundo->dbEmpresa(),
                     QStringLiteral("SELECT COUNT(*) FROM contablebpgc WHERE idano = ? AND ano = ?"),
                     { m_modelo.idano, y + 2 })
                     .toInt(),
                 1);
        // Two steps down from y + 1 give y - 1, so the year can also go below the one the model
        // was opened with.
        QTest::mouseClick(control<QToolButton>(QStringLiteral("desdeAbajo")), Qt::LeftButton);
        QTest::mouseClick(control<QToolButton>(QStringLiteral("desdeAbajo")), Qt::LeftButton);
        QCOMPARE(m_ventana->entrada().desde.year(), y - 1);
        QCOMPARE(rejilla()->model()->headerData(columna::AnoN_1, Qt::Horizontal).toString(),
                 QStringLiteral("Año %1").arg(y - 1));
        // A cleared box falls back to this year when left.
        desde->setFocus();
        desde->selectAll();
        QTest::keyClick(desde, Qt::Key_Delete);
        // Moving the focus away is what makes the box settle on a date; deleting the text does not
        // do it alone.
        rejilla()->setFocus();
        QCOMPARE(m_ventana->entrada().desde.year(), QDate::currentDate().year());
        QCOMPARE(desde->date().year(), QDate::currentDate().year());
    }

    // The number and the check drive each other. A number of 0 or 1 turns the check off and is
    // kept as typed; a larger one turns it on.
    void ajustesDeEstres_data()
    {
        QTest::addColumn<bool>("marcadoAntes");
        QTest::addColumn<QString>("escrito");
        QTest::addColumn<bool>("marcado");
        QTest::addColumn<int>("numero");
        QTest::newRow("1 unchecks") << true << "1" << false << 1;
        QTest::newRow("0 unchecks") << true << "0" << false << 0;
        // The 30 itself is not kept: turning the check on sets the number to 100. In the next case
        // the check is already on, so the 250 stays.
        QTest::newRow("30 while unchecked checks and sets 100") << false << "30" << true << 100;
        QTest::newRow("250 while checked stays") << true << "250" << true << 250;
    }
    void ajustesDeEstres()
    {
        QFETCH(bool, marcadoAntes);
        QFETCH(QString, escrito);
        QFETCH(bool, marcado);
        QFETCH(int, numero);
        auto *test = control<QCheckBox>(QStringLiteral("TestStress"));
        auto *experimentos = control<common::NumberBox>(QStringLiteral("Experimentos"));
        // Through the box: unchecked, then checked again when asked (100).
        if (test->isChecked())
            QTest::mouseClick(test, Qt::LeftButton);
        QVERIFY(!test->isChecked());
        if (marcadoAntes) {
            QTest::mouseClick(test, Qt::LeftButton);
            QVERIFY(test->isChecked());
            // The -1 stands in for a box without a number and matches none of the expected values,
            // so an empty box fails the comparison.
            QCOMPARE(experimentos->valueOr(-1), 100.0);
        }
        experimentos->setFocus();
        experimentos->selectAll();
        QTest::keyClicks(experimentos, escrito);
        QTest::keyClick(experimentos, Qt::Key_Return);
        QCOMPARE(test->isChecked(), marcado);
        QCOMPARE(experimentos->valueOr(-1), double(numero));
        // The controls and the data behind them are compared separately, because a box could show
        // the right number without having passed it on.
        QCOMPARE(m_ventana->entrada().testStress(), marcado);
        QCOMPARE(m_ventana->entrada().experimentos(), numero);
    }

    void botonesDelContorno()
    {
        // This button folds the outline so that level 2 rows disappear, and a hidden row stops
        // being editable too, which keeps the keyboard from landing on it. Grupo(5) unfolds it and
        // restores both.
        QTest::mouseClick(control<QPushButton>(QStringLiteral("Grupo(0)")), Qt::LeftButton);
        QVERIFY(rejilla()->isRowHidden(FilaDeudas - 1));
        QVERIFY(!contenido().FilaEditable(FilaDeudas));
        QVERIFY(!rejilla()->isRowHidden(FilaImporte - 1));
        QTest::mouseClick(control<QPushButton>(QStringLiteral("Grupo(5)")), Qt::LeftButton);
        QVERIFY(!rejilla()->isRowHidden(FilaDeudas - 1));
        QVERIFY(contenido().FilaEditable(FilaDeudas));
    }

    void exportarHoja()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip is not installed");
        const QString primero = m_ventana->exportarHoja();
        // A second export straight after the first must get a name of its own and not overwrite a
        // sheet that may still be open.
        const QString segundo = m_ventana->exportarHoja();
        QVERIFY(!primero.isEmpty());
        QVERIFY(QFile::exists(primero) && QFile::exists(segundo));
        QVERIFY(primero != segundo);
        QCOMPARE(QFileInfo(primero).dir().dirName(), QStringLiteral("preview"));
        QVERIFY(QFileInfo(primero).fileName().startsWith(u"Proyeccion"));
        QVERIFY(primero.endsWith(u".xlsx"));
        // No program opens .xlsx in the scratch desktop: the message names
        // the kind and where the sheet was saved.
        QCOMPARE(
            m_mundo->mensajes().texts().value(0),
            QStringLiteral("No hay ningún programa asociado a este tipo de archivos (*.xlsx). La hoja de "
                           "cálculo se ha guardado en «%1».")
                .arg(QDir::toNativeSeparators(primero)));

        const Hoja hoja = leerHoja(primero);
        const ContenidoGrid &g = contenido();
        // Compares the sheet cell by cell with what the grid shows. Row 0 takes its texts from the
        // headings, and the columns after AnoN3 are not exported, so the loop stops there.
        for (int fila = 0; fila < g.rowCount(); ++fila) {
            for (int c = 0; c <= columna::AnoN3; ++c) {
                const QString celda = nombreCelda(fila, c);
                const QString texto = fila == 0 ? g.cabecera().titulos.value(c) : g.text(fila, c);
                // Markers are pictures in the grid and empty texts have nothing to write, so the
                // sheet must have no value at all in these cells, not even an empty text or a
                // zero.
                if (c == columna::Marca || texto.isEmpty()) {
                    QVERIFY2(!hoja.textos.contains(celda) && !hoja.numeros.contains(celda),
                             qPrintable(celda));
                } else if (fila > 0 && c >= columna::AnoN_1) {
                    // Amounts must be stored as numbers, so the formatted text is read back before
                    // comparing. The default of -1e99 makes an absent cell fail where 0 could
                    // match by chance. Every non-empty text in these columns has to parse, since
                    // the result is dereferenced directly.
                    QCOMPARE(hoja.numeros.value(celda, -1e99),
                             *strategic::leerImporte(texto, m_ventana->entrada().simboloMoneda()));
                } else {
                    QCOMPARE(hoja.textos.value(celda), texto);
                }
            }
        }
        // The loop takes its expectations from the grid itself. This line compares one cell with
        // the amount that init() stored, so an error shared by grid and sheet would still show.
        QCOMPARE(hoja.numeros.value(nombreCelda(FilaImporte, columna::AnoN_1)), 1234.56);
    }

    void exportarSinCarpeta()
    {
        // The preview folder is a file: the write fails with its message.
        const QString uac = common::ProgramContext::current().programa().LocalPath_UAC;
        QDir().mkpath(uac);
        // With a plain file under the name of the folder, the folder cannot be created and nothing
        // can be written inside it, whatever rights the user has.
        QFile bloqueo(uac + QStringLiteral("/preview"));
        QVERIFY(bloqueo.open(QIODevice::WriteOnly));
        bloqueo.close();
        QVERIFY(m_ventana->exportarHoja().isEmpty());
        const QString texto = m_mundo->mensajes().texts().value(0);
        QVERIFY2(texto.startsWith(QStringLiteral("Error al guardar la hoja de cálculo '") + uac
                                  + QStringLiteral("/preview/Proyeccion")),
                 qPrintable(texto));
        QVERIFY(texto.contains(u".xlsx': "));
    }

    // A run from the window's button: the commands off while it runs, the
    // progress window up, then the projected columns shown and the viewer.
    void calcularDesdeLaVentana()
    {
        // The installed copy of the report database that the run puts back.
        QString nombre;
        QString fichero;
        m_mundo->informes().CadenaConexion(nombre, fichero);
        const QString instalada
            = data::carpetaLocalesInstalada(common::ProgramContext::current().programa().LocalPath,
                                            common::ProgramId::Halvex)
            + QStringLiteral("/v2008.xel");
        QVERIFY(QDir().mkpath(QFileInfo(instalada).absolutePath()));
        // QFile::copy() does not overwrite, so this also requires that no installed copy exists
        // yet in the folder of this case.
        QVERIFY(QFile::copy(fichero, instalada));
        // The window receives the address of this local object, so it has to be destroyed before
        // the function ends; the reset on the last line of the case does that.
        common::MemoryReportVariables variables { common::ProgramId::Halvex };
        QString why;
        QVERIFY2(variablestest::cargarFilasInstaladas(variables, &why), qPrintable(why));
        // The small layout uses three codes that may be absent from the installed rows. They are
        // added in every slot where they are missing, and existing rows stay as they are.
        for (int slot = 0; slot < common::ReportVariableStore::Slots; ++slot) {
            for (const char *codigo : { "pyg1", "npbvi", "npbvii" }) {
                const QString v = u'@' + QString::fromLatin1(codigo) + u'@';
                if (!variables.row(slot, v))
                    variables.addRow(slot, v, QStringLiteral("M"));
            }
        }
        common::RandomSource::resetForTests();
        m_ventana = crearVentana(*m_mundo, &variables);
        m_ventana->abrirModelo(m_modelo.idano, m_modelo.idempresa, m_modelo.fechaInicio(),
                               QDate(m_modelo.anoNmenos1 + 5, 12, 31));
        m_ventana->show();
        QVERIFY(QTest::qWaitForWindowActive(m_ventana.get()));
        auto *test = control<QCheckBox>(QStringLiteral("TestStress"));
        if (test->isChecked())
            QTest::mouseClick(test, Qt::LeftButton);
        m_mundo->mensajes().clear();

        // Holds the state of three controls at the moment a run is announced. Comparing it with
        // exactly three false values also proves that the start was signalled once: no signal
        // would leave it empty, and two would leave six values.
        QList<bool> ordenes;
        bool progresoVisible = false;
        // Slots run in the order they were connected, so this one reads the controls after the
        // handlers connected earlier have done their work.
        connect(&m_ventana->entrada(), &strategic::EntradaEstados::calculoEnCurso, this, [&](bool curso) {
            if (!curso)
                return;
            ordenes << control<QPushButton>(QStringLiteral("CalcularProyecciones(0)"))->isEnabled()
                    << control<QPushButton>(QStringLiteral("CalcularProyecciones(1)"))->isEnabled()
                    << control<common::DateBox>(QStringLiteral("desde"))->isEnabled();
        });
        // The click below returns only when the run is over, so the progress window has to be
        // observed from inside it. The value kept is the one from the last change of the cover.
        connect(
            &m_ventana->entrada(), &strategic::EntradaEstados::proyeccionesOcultasCambiado, this,
            [&](bool) { progresoVisible = m_ventana->findChild<strategic::Calculando *>()->isVisible(); });
        QTest::mouseClick(control<QPushButton>(QStringLiteral("CalcularProyecciones(1)")), Qt::LeftButton);
        QVERIFY2(m_mundo->mensajes().texts().isEmpty(), qPrintable(m_mundo->mensajes().texts().join(u'|')));
        QCOMPARE(ordenes, (QList<bool> { false, false, false }));
        QVERIFY(progresoVisible);

        QVERIFY(!m_ventana->findChild<strategic::Calculando *>()->isVisible());
        QVERIFY(control<QPushButton>(QStringLiteral("CalcularProyecciones(0)"))->isEnabled());
        QVERIFY(!control<QLabel>(QStringLiteral("TaparProyecciones"))->isVisible());
        QVERIFY(control<QPushButton>(QStringLiteral("ExcelBoton"))->isEnabled());
        QVERIFY(control<QPushButton>(QStringLiteral("verescenariosCMD"))->isEnabled());
        // Checks that the projected cell now holds text that reads as an amount, without fixing
        // its value.
        QVERIFY(strategic::leerImporte(contenido().text(FilaImporte, columna::AnoN1),
                                       m_ventana->entrada().simboloMoneda()));
        // Kept to recognise the return from a single experiment to the most probable case further
        // down.
        const QString masProbable = contenido().text(FilaImporte, columna::AnoN1);
        const auto visores = m_ventana->findChildren<strategic::GraficosCMI *>();
        QCOMPARE(visores.size(), 1);
        QVERIFY(visores.first()->isVisible());

        // "Ver escenarios" opens the finder; the experiment it picks fills
        // the projected columns with that experiment's rows.
        QTest::mouseClick(control<QPushButton>(QStringLiteral("verescenariosCMD")), Qt::LeftButton);
        const auto buscadores = m_ventana->findChildren<strategic::VerEscenariosFRM *>();
        QCOMPARE(buscadores.size(), 1);
        QVERIFY(buscadores.first()->isVisible());
        // AnoN1 is two years after N-1: with N-1 at 2020, N is 2021 and this is 2022.
        const int anoN1 = m_modelo.anoNmenos1 + 2;
        const QVariant experimento1 = datatest::primerValor(
            m_mundo->dbInformes(),
            QStringLiteral("SELECT pyg1 FROM contablebpgc WHERE idexperimento = ? AND ano = ? AND idano = ?"),
            { 1, anoN1, m_modelo.idano });
        QVERIFY(experimento1.isValid());
        // Covered again first, so that finding the panel gone shows that displaying an experiment
        // uncovers the columns by itself.
        m_ventana->entrada().OcultarProyecciones(true);
        Q_EMIT buscadores.first()->MostrarEscenario(1);
        QCOMPARE(contenido().text(FilaImporte, columna::AnoN1), importe(experimento1.toDouble()));
        QVERIFY(!control<QLabel>(QStringLiteral("TaparProyecciones"))->isVisible());
        // The finder closed after showing one: the most probable case again.
        QVERIFY(importe(experimento1.toDouble()) != masProbable);
        Q_EMIT buscadores.first()->MostrarMasProbable();
        QCOMPARE(contenido().text(FilaImporte, columna::AnoN1), masProbable);
        // Closed with Descargado, the next click makes a new finder.
        Q_EMIT buscadores.first()->Descargado();
        buscadores.first()->close();
        // The closed finder is deleted through a deferred event, which is delivered here at once.
        // Without it the old finder would still be a child of the window and the count below would
        // include it. The pointers in buscadores must not be used after this line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(control<QPushButton>(QStringLiteral("verescenariosCMD")), Qt::LeftButton);
        QCOMPARE(m_ventana->findChildren<strategic::VerEscenariosFRM *>().size(), 1);
        // Destroyed here and not in cleanup(), because the window uses variables and its signals
        // are connected to lambdas that capture locals by reference.
        m_ventana.reset();
    }

    // The pointer over a help icon: the balloon's request for that icon's
    // text under the window's key, the icon's number in the tag of ayuda(0).
    void iconosDeAyuda()
    {
        auto *icono = control<QLabel>(QStringLiteral("ayuda(2)"));
        QVERIFY(icono);
        // The event is built by hand and sent to the label, so the case does not depend on where
        // the real pointer is.
        QEnterEvent entrada(QPointF(2, 2), QPointF(2, 2), icono->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(icono, &entrada);
        // The number of the icon under the pointer is kept on ayuda(0) whichever icon it is, so
        // entering ayuda(2) leaves "2" there.
        QCOMPARE(control<QLabel>(QStringLiteral("ayuda(0)"))->property("Tag").toString(),
                 QStringLiteral("2"));
        data::tooltip *globo = data::tooltip::instancia();
        QVERIFY(globo);
        QCOMPARE(globo->idayuda, 2);
        QCOMPARE(globo->Nombreformulario, QStringLiteral("IntroducirDatosFRM1_?"));
        // The balloon is one shared object that outlives this window, so it is hidden before the
        // next case.
        globo->Unvisibleme();
    }

    // "Salir" saves the settings as the boxes show them and closes.
    void salir()
    {
        // One click leaves the check off, so the case relies on the model opening with the stress
        // test on.
        QTest::mouseClick(control<QCheckBox>(QStringLiteral("TestStress")), Qt::LeftButton);
        QVERIFY(!m_ventana->entrada().testStress());
        QTest::mouseClick(control<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(!m_ventana->isVisible());
        const auto plan = [this](const char *columnaBd) {
            return datatest::primerValor(m_mundo->dbEmpresa(),
                                         QStringLiteral("SELECT %1 FROM mobe_datos WHERE idano = ?")
                                             .arg(QString::fromLatin1(columnaBd)),
                                         { m_modelo.idano });
        };
        // Turning the check off leaves 1 as the number of experiments, and that is the value saved
        // with it.
        QCOMPARE(plan("experimentos").toInt(), 1);
        QVERIFY(!plan("teststress").toBool());
        QCOMPARE(datatest::primerValor(m_mundo->dbEmpresa(),
                                       QStringLiteral("SELECT fechainicio FROM anomodelo WHERE idano = ?"),
                                       { m_modelo.idano })
                     .toDate()
                     .year(),
                 m_modelo.anoNmenos1);
        QVERIFY(m_mundo->mensajes().texts().isEmpty());
    }

    // A save that fails (the plan row gone): the typed amount stays in the
    // grid; "Salir" asks, Cancelar keeps the window, No closes without saving.
    void salirConGuardadoFallido()
    {
        // With its row gone, saving the plan has nothing to update and fails. Rows of the other
        // tables stay, so the window goes on working.
        QVERIFY(ejecutar(m_mundo->dbEmpresa(), QStringLiteral("DELETE FROM mobe_datos WHERE idano = ?"),
                         { m_modelo.idano }));
        irA(FilaImporte, columna::AnoN_1);
        QTest::keyClicks(rejilla(), QStringLiteral("8"));
        QTest::keyClicks(caja(), QStringLiteral("8"));
        QTest::keyClick(caja(), Qt::Key_Return);
        common::MessageRecorder &m = m_mundo->mensajes();
        // Enter tries to save at once, which gives the first message. The 88 stays in the grid
        // although it was not stored.
        QCOMPARE(m.count(), 1);
        QVERIFY2(m.texts().first().startsWith(QStringLiteral("No se han podido guardar los datos: ")),
                 qPrintable(m.texts().first()));
        QCOMPARE(contenido().text(FilaImporte, columna::AnoN_1), importe(88.0));

        auto *boton = control<QPushButton>(QStringLiteral("Command1"));
        // Answers are used in the order they are queued: Ok closes the message about the failed
        // save and Cancel answers the question that follows. Those two messages take the count
        // from 1 to 3, and the second attempt takes it to 5.
        m.queueAnswer(common::MessageAnswer::Ok);
        m.queueAnswer(common::MessageAnswer::Cancel);
        QTest::mouseClick(boton, Qt::LeftButton);
        QVERIFY(m_ventana->isVisible());
        QCOMPARE(m.count(), 3);
        QCOMPARE(m.records().last().buttons, common::MessageButtons::YesNoCancel);
        QCOMPARE(contenido().text(FilaImporte, columna::AnoN_1), importe(88.0));

        m.queueAnswer(common::MessageAnswer::Ok);
        m.queueAnswer(common::MessageAnswer::No);
        QTest::mouseClick(boton, Qt::LeftButton);
        QVERIFY(!m_ventana->isVisible());
        QCOMPARE(m.count(), 5);
        // Neither failed save left the amount half stored: the database still has the value from
        // init(), while the grid showed 88 until the window closed.
        QCOMPARE(guardado(QStringLiteral("pyg1"), m_modelo.anoNmenos1).toDouble(), 1234.56);
    }

    // The progress window is tested alone, with no run behind it: values are set by hand and read
    // back.
    void ventanaDeProgreso()
    {
        strategic::Calculando c;
        c.CargarFondo(QString());
        QCOMPARE(c.windowTitle(), QStringLiteral("Calculando Proyecciones "));
        QCOMPARE(c.size(), common::twipsRect(0, 0, 8310, 2145).size());
        QVERIFY(c.windowFlags() & Qt::FramelessWindowHint);
        // Label1 is the lower of the two texts, as the comparison after setTextoInferior() shows;
        // the upper one is read through its own getter.
        auto *label1 = c.findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(label1);
        QCOMPARE(label1->font().family(), QStringLiteral("Verdana"));
        QCOMPARE(label1->font().pointSize(), 12);
        QVERIFY(label1->alignment() & Qt::AlignHCenter);
        c.setMaximo(10);
        c.setValor(4);
        c.setTextoSuperior(QStringLiteral("Calculando Test de Stress"));
        c.setTextoInferior(QStringLiteral("Tiempo estimado:  17 Segundos "));
        QCOMPARE(c.maximo(), 10);
        QCOMPARE(c.valor(), 4);
        QCOMPARE(c.textoSuperior(), QStringLiteral("Calculando Test de Stress"));
        QCOMPARE(label1->text(), QStringLiteral("Tiempo estimado:  17 Segundos "));
        c.mostrar();
        QVERIFY(c.isVisible());
        c.ocultar();
        QVERIFY(!c.isVisible());
    }
};

// The class with Q_OBJECT is declared in this .cpp and not in a header, so the generated moc file
// has to be included after it; without that include the program would not link.
VENNICK_TEST_WIDGETS_MAIN(TestIntroducirDatosFRM1)
#include "tst_introducirdatosfrm1.moc"
