// The investment step's page on an opened entry: its controls and the plan
// row's funding inputs (the start-up expenses read-only), "Añadir" of the
// current element without totals, an amount stored in the grid computing the
// row and asking for the totals, the period kept within its bounds, the
// element's choice from the drop-down, "Eliminar" and the totals shown from
// a run.
#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/financiacion.h"
#include "businessplan/entry/presupuestoplan.h"
#include "businessplan/entry/tests/support/entradafixture.h"
#include "businessplan/entry/widgets/pasoinversion.h"
#include "common/numberreader.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/numberbox.h"
#include "data/recordset.h"
#include "data/widgets/rejillaregistros.h"

#include <QComboBox>
#include <QLabel>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using businessplan::PasoInversion;
using entradatest::MundoEntrada;

namespace {

const QString kAplicaciones = QStringLiteral("Aplicaciones informáticas"); // 3 to 6 years
const QString kMaquinaria = QStringLiteral("Maquinaria"); // 9 to 18 years

// Grid columns.
constexpr int ColConcepto = 3;
constexpr int ColCantidad = 5;
constexpr int ColBi = 6;
constexpr int ColIva = 7;
constexpr int ColPeriodo = 8;
constexpr int ColTotal = 10;

// The page on a new model of the shared world, set up as the window does.
struct Pagina
{
    explicit Pagina(MundoEntrada &mundo)
        : m(mundo)
    { }

    MundoEntrada &m;
    std::unique_ptr<businessplan::EntradaPlan> e;
    std::unique_ptr<PasoInversion> paso;
    std::unique_ptr<QSignalSpy> pedidos;
    qint64 idano = 0;

    bool abrir(QString *error)
    {
        e = m.abierta(&idano, error);
        if (!e)
            return false;
        paso = std::make_unique<PasoInversion>(*e, m.mensajes());
        paso->InicializarCasillas(QStringLiteral("€"));
        paso->enlazar();
        paso->resize(1110, 520);
        paso->show();
        pedidos = std::make_unique<QSignalSpy>(paso.get(), &PasoInversion::totalesPedidos);
        return true;
    }

    data::Recordset &rs() { return e->presupuestoActivoFijo(); }
    data::RejillaRegistros *rejilla() { return paso->TDBGrid1(); }

    // "Añadir" with the element list on the element named so.
    bool anadir(const QString &elemento)
    {
        const int fila = businessplan::filaElementoInversion(*e, elemento);
        if (fila < 0 || !e->elementosInversion().moveToRow(fila))
            return false;
        const int antes = rs().recordCount();
        paso->AnadirActivoFijo()->click();
        return rs().recordCount() == antes + 1;
    }
    bool poner(std::initializer_list<std::pair<const char16_t *, QVariant>> valores)
    {
        for (const auto &[campo, valor] : valores)
            rs().setValue(campo, valor);
        return rs().update();
    }
    QVariantMap guardada()
    {
        return datatest::unaFila(
            m.db(),
            QStringLiteral(
                "SELECT * FROM mobe_presupuesto_activo_fijo WHERE idmobe_presupuesto_activo_fijo = ?"),
            { rs().value(u"idmobe_presupuesto_activo_fijo") });
    }
    qint64 filas() { return m.cuenta(QStringLiteral("mobe_presupuesto_activo_fijo"), idano); }

    QWidget *editar(int fila, int columna)
    {
        const QModelIndex i = rejilla()->model()->index(fila, columna);
        rejilla()->setCurrentIndex(i);
        rejilla()->edit(i);
        return rejilla()->editorAbierto();
    }
    // Types `texto` into the cell's number editor and stores it.
    bool teclear(int fila, int columna, const QString &texto)
    {
        auto *caja = qobject_cast<common::NumberBox *>(editar(fila, columna));
        if (!caja || paso->Label38()->isHidden())
            return false;
        caja->selectAll();
        if (texto.isEmpty())
            QTest::keyClick(caja, Qt::Key_Delete);
        else
            QTest::keyClicks(caja, texto);
        QTest::keyClick(caja, Qt::Key_Return);
        return QTest::qWaitFor([this] { return !rejilla()->editando(); });
    }
};

#define ABRIR(p)                                                                                             \
    do {                                                                                                     \
        QString error_;                                                                                      \
        QVERIFY2((p).abrir(&error_), qPrintable(error_));                                                    \
    } while (false)

double numero(const QVariantMap &fila, const char *columna)
{
    return fila.value(QString::fromLatin1(columna)).toDouble();
}

} // namespace

class TestPasoInversion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void pageHoldsItsControlsAndTheFundingInputs();
    void addTakesTheCurrentElementWithoutTotals();
    void addPutsTheKeyboardOnTheNewRow();
    void descriptionFollowsTheRowAndIsStoredOnLeaving();
    void storedAmountComputesTheRowAndAsksForTotals();
    void storedPeriodIsKeptWithinTheRowsBounds();
    void cellEditorsReadNumbersAsShown_data();
    void cellEditorsReadNumbersAsShown();
    void editingNoticeGoesWithTheEditor();
    void elementChoiceTakesTheLongestPeriodAndComputes();
    void elementTypedLetterByLetterIsChosenOnce();
    void deleteAsksFirstAndReTotals();
    void totalsShowWhatARunGives();

private:
    std::unique_ptr<MundoEntrada> m_mundo;
};

void TestPasoInversion::initTestCase()
{
    m_mundo = std::make_unique<MundoEntrada>();
    LINEAS_PREPARAR(*m_mundo);
}

void TestPasoInversion::init()
{
    if (m_mundo)
        m_mundo->mensajes().clear();
}

void TestPasoInversion::cleanupTestCase()
{
    m_mundo.reset();
}

void TestPasoInversion::pageHoldsItsControlsAndTheFundingInputs()
{
    Pagina p(*m_mundo);
    ABRIR(p);
    for (const char *nombre :
         { "TDBGrid1", "AñadirActivoFijo", "EliminarActivoFijo", "Label38", "frame2", "TDBText1", "TotalBI",
           "TotalIVA", "TotalDotacion", "mmp", "gastos_generales", "TDBNumber3", "TDBNumber1" })
        QVERIFY2(p.paso->findChild<QWidget *>(QString::fromUtf8(nombre)), nombre);
    QCOMPARE(p.paso->AnadirActivoFijo()->text(), QStringLiteral("&Añadir"));
    QCOMPARE(p.paso->EliminarActivoFijo()->text(), QStringLiteral("&Eliminar"));
    QCOMPARE(p.paso->Label38()->text(),
             QStringLiteral(
                 "Modificando una columna. Pulsa 'Enter' o cambia de columna para guardar los cambios"));
    QVERIFY(p.paso->Label38()->isHidden());
    // No row yet: the heading waits, the description takes nothing.
    QVERIFY(p.paso->frame2()->isHidden());
    QCOMPARE(p.paso->frame2()->text(), QStringLiteral("Descripción del elemento"));
    QVERIFY(!p.paso->TDBText1()->isEnabled());

    // The funding inputs show the plan row and write into it.
    data::Recordset &datos = p.e->datos();
    datos.setValue(u"mmp", 2.0);
    datos.setValue(u"gastos_generales", 3.0);
    datos.setValue(u"deudas_financieras", 1.0);
    datos.setValue(u"tesoreria_gastos_iniciales", 500.0);
    QVERIFY(datos.update());
    QCOMPARE(p.paso->mmp()->value().toDouble(), 2.0);
    QCOMPARE(p.paso->gastos_generales()->value().toDouble(), 3.0);
    QCOMPARE(p.paso->TDBNumber3()->value().toDouble(), 1.0);
    QCOMPARE(p.paso->TDBNumber1()->text(), QStringLiteral("500,00 €"));
    p.paso->TDBNumber3()->setValue(4.0);
    QCOMPARE(datos.value(u"deudas_financieras").toDouble(), 4.0);
    QVERIFY(datos.update());

    // The start-up expenses are the run's: typing changes nothing.
    common::NumberBox *inicio = p.paso->TDBNumber1();
    QVERIFY(inicio->isReadOnly());
    inicio->setFocus();
    QTest::keyClicks(inicio, QStringLiteral("7"));
    QTest::keyClick(inicio, Qt::Key_Tab);
    QCOMPARE(datos.value(u"tesoreria_gastos_iniciales").toDouble(), 500.0);
    QCOMPARE(datos.editMode(), data::Recordset::EditMode::None);
    QCOMPARE(p.pedidos->count(), 0);
}

// "Añadir": a row of the element the list stands on, not computed, and no
// totals asked for.
void TestPasoInversion::addTakesTheCurrentElementWithoutTotals()
{
    Pagina p(*m_mundo);
    ABRIR(p);
    QVERIFY(p.anadir(kAplicaciones));
    QCOMPARE(p.filas(), 1);
    QCOMPARE(p.rejilla()->model()->rowCount(), 1);
    const QVariantMap fila = p.guardada();
    QCOMPARE(fila.value(QStringLiteral("concepto")).toString(), kAplicaciones);
    QCOMPARE(numero(fila, "cantidad"), 1.0);
    QCOMPARE(numero(fila, "periodo_amortizacion"), 3.0);
    QCOMPARE(numero(fila, "total"), 0.0);
    QCOMPARE(p.pedidos->count(), 0);
    QVERIFY(p.paso->frame2()->isVisible());
    QCOMPARE(p.paso->frame2()->text(), QStringLiteral("Descripción para ") + kAplicaciones);
    QVERIFY(p.paso->TDBText1()->isEnabled());
    QCOMPARE(p.m.mensajes().texts(), QStringList());
}

// After "Añadir" the keyboard is in the grid, on the new row's first shown
// column, also when rows were there before.
void TestPasoInversion::addPutsTheKeyboardOnTheNewRow()
{
    Pagina p(*m_mundo);
    ABRIR(p);
    p.paso->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.paso.get()));
    for (const QString &elemento : { kAplicaciones, kMaquinaria }) {
        p.paso->AnadirActivoFijo()->setFocus(Qt::OtherFocusReason);
        QVERIFY(p.anadir(elemento));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(p.rejilla()));
        const QModelIndex actual = p.rejilla()->currentIndex();
        QCOMPARE(actual.row(), p.rs().currentRow());
        QVERIFY(!p.rejilla()->isColumnHidden(actual.column()));
        for (int c = 0; c < actual.column(); ++c)
            QVERIFY(p.rejilla()->isColumnHidden(c));
        QCOMPARE(p.rs().value(u"concepto").toString(), elemento);
    }
}

void TestPasoInversion::descriptionFollowsTheRowAndIsStoredOnLeaving()
{
    Pagina p(*m_mundo);
    ABRIR(p);
    QVERIFY(p.anadir(kAplicaciones));
    QVERIFY(p.anadir(kMaquinaria));
    QPlainTextEdit *texto = p.paso->TDBText1();
    texto->setFocus();
    QTest::keyClicks(texto, QStringLiteral("Torno de control"));
    texto->insertPlainText(QStringLiteral(" numérico"));
    QFocusEvent salida(QEvent::FocusOut);
    QApplication::sendEvent(texto, &salida);
    QCOMPARE(p.guardada().value(QStringLiteral("descripcion")).toString(),
             QStringLiteral("Torno de control numérico"));
    // No longer than the column.
    texto->setPlainText(QString(300, u'x'));
    QCOMPARE(texto->toPlainText().size(), 250);

    // The other row: its heading and its (empty) description.
    p.rejilla()->setCurrentIndex(p.rejilla()->model()->index(0, ColConcepto));
    QCOMPARE(p.rs().value(u"concepto").toString(), kAplicaciones);
    QCOMPARE(p.paso->frame2()->text(), QStringLiteral("Descripción para ") + kAplicaciones);
    QCOMPARE(texto->toPlainText(), QString());
    // The edit held was written by the move.
    QCOMPARE(datatest::primerValor(p.m.db(),
                                   QStringLiteral("SELECT descripcion FROM mobe_presupuesto_activo_fijo "
                                                  "WHERE concepto = ? AND idano = ?"),
                                   { kMaquinaria, p.idano })
                 .toString(),
             QString(250, u'x'));
}

// 3 units at 800 with 21 % over 4 years: the row computed and stored as the
// amount is stored, the notice gone, the totals asked for once.
void TestPasoInversion::storedAmountComputesTheRowAndAsksForTotals()
{
    Pagina p(*m_mundo);
    ABRIR(p);
    QVERIFY(p.anadir(kAplicaciones));
    QVERIFY(p.poner({ { u"cantidad", 3.0 }, { u"iva", 21.0 }, { u"periodo_amortizacion", 4.0 } }));
    QVERIFY(p.teclear(0, ColBi, QStringLiteral("800")));
    QVERIFY(p.paso->Label38()->isHidden());
    const QVariantMap fila = p.guardada();
    QCOMPARE(numero(fila, "bi"), 800.0);
    QCOMPARE(numero(fila, "dotacion_amortizacion"), 25.0);
    QCOMPARE(numero(fila, "cuotaiva"), 504.0);
    QCOMPARE(numero(fila, "total"), 2904.0);
    QCOMPARE(numero(fila, "amortizacion_mensual"), 50.0);
    QCOMPARE(p.rejilla()->textoCelda(p.rejilla()->model()->index(0, ColTotal)), QStringLiteral("2.904,00 €"));
    // The rate is read whole in its column.
    const QString tasa = p.rejilla()->textoCelda(p.rejilla()->model()->index(0, ColIva));
    QCOMPARE(tasa, QStringLiteral("% 21,00"));
    QVERIFY(p.rejilla()->columnWidth(ColIva) > QFontMetrics(p.rejilla()->font()).horizontalAdvance(tasa) + 6);
    QCOMPARE(p.pedidos->count(), 1);
    QCOMPARE(p.m.mensajes().texts(), QStringList());

    // Esc while editing hides the notice and computes nothing.
    QWidget *editor = p.editar(0, ColBi);
    QVERIFY(editor && p.paso->Label38()->isVisible());
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(p.paso->Label38()->isHidden());
    QCOMPARE(p.pedidos->count(), 1);
}

void TestPasoInversion::storedPeriodIsKeptWithinTheRowsBounds()
{
    Pagina p(*m_mundo);
    ABRIR(p);
    QVERIFY(p.anadir(kAplicaciones));
    QVERIFY(p.poner({ { u"cantidad", 1.0 }, { u"bi", 1200.0 }, { u"iva", 21.0 } }));
    QVERIFY(p.teclear(0, ColPeriodo, QStringLiteral("9")));
    QCOMPARE(p.m.mensajes().texts(), QStringList { QStringLiteral("El valor no puede ser superior a 6") });
    QCOMPARE(p.m.mensajes().last().icon, common::MessageIcon::Information);
    QCOMPARE(numero(p.guardada(), "periodo_amortizacion"), 6.0);
    QCOMPARE(numero(p.guardada(), "amortizacion_mensual"), 1200.0 / 6.0 / 12.0);
    QCOMPARE(p.pedidos->count(), 1);

    // An empty period ends the handling: nothing said, computed or asked.
    p.m.mensajes().clear();
    QVERIFY(p.teclear(0, ColPeriodo, QString()));
    QCOMPARE(p.m.mensajes().texts(), QStringList());
    QCOMPARE(numero(p.guardada(), "amortizacion_mensual"), 1200.0 / 6.0 / 12.0);
    QCOMPARE(p.pedidos->count(), 1);
    QVERIFY(p.paso->Label38()->isHidden());
}

// The drop-down's pick: the element's longest period and bounds, the row
// computed, the heading renamed, the totals asked for; a new row then takes
// the list's element, not a copy of the type just chosen.
void TestPasoInversion::elementChoiceTakesTheLongestPeriodAndComputes()
{
    Pagina p(*m_mundo);
    ABRIR(p);
    QVERIFY(p.anadir(kAplicaciones));
    QVERIFY(p.poner({ { u"cantidad", 3.0 }, { u"bi", 800.0 }, { u"iva", 21.0 } }));
    auto *combo = qobject_cast<QComboBox *>(p.editar(0, ColConcepto));
    QVERIFY(combo);
    QVERIFY(p.paso->Label38()->isVisible());
    QVERIFY(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, combo->findText(kMaquinaria))));
    QVERIFY(p.paso->Label38()->isHidden());
    // The element is chosen once, when the list closes.
    QCOMPARE(p.pedidos->count(), 0);
    QTest::keyClick(combo, Qt::Key_Return);
    QTRY_VERIFY(!p.rejilla()->editando());
    QTRY_COMPARE(p.pedidos->count(), 1);
    const QVariantMap fila = p.guardada();
    QCOMPARE(fila.value(QStringLiteral("concepto")).toString(), kMaquinaria);
    QCOMPARE(fila.value(QStringLiteral("idelemento_inversion")).toInt(), 8);
    QCOMPARE(numero(fila, "periodo_amortizacion"), 18.0);
    QCOMPARE(numero(fila, "min"), 9.0);
    QCOMPARE(numero(fila, "max"), 18.0);
    QCOMPARE(numero(fila, "total"), 2904.0);
    QCOMPARE(numero(fila, "dotacion_amortizacion"), 100.0 / 18.0);
    QCOMPARE(p.paso->frame2()->text(), QStringLiteral("Descripción para ") + kMaquinaria);
    QCOMPARE(p.pedidos->count(), 1);

    p.paso->AnadirActivoFijo()->click();
    QCOMPARE(p.rs().value(u"concepto").toString(), kAplicaciones);
    QCOMPARE(p.rs().value(u"periodo_amortizacion").toDouble(), 3.0);
    // The change of element said that the row's 3 years became 18.
    QTRY_COMPARE(p.m.mensajes().texts(),
             QStringList {
                 QStringLiteral("Los años de amortización de la fila pasan de 3 a 18, los del elemento «%1».")
                     .arg(kMaquinaria) });
}

// A name typed into the closed list passes over other elements on the way
// ("M" is another one first): nothing is chosen or told until the list
// closes, then the element typed, once.
void TestPasoInversion::elementTypedLetterByLetterIsChosenOnce()
{
    Pagina p(*m_mundo);
    ABRIR(p);
    QVERIFY(p.anadir(kAplicaciones));
    QVERIFY(p.poner({ { u"cantidad", 1.0 }, { u"bi", 800.0 }, { u"iva", 21.0 } }));
    auto *combo = qobject_cast<QComboBox *>(p.editar(0, ColConcepto));
    QVERIFY(combo);
    p.m.mensajes().clear();
    for (const QChar c : kMaquinaria) {
        QTest::keyClick(combo, char(c.unicode()));
        QCoreApplication::processEvents();
    }
    QCOMPARE(combo->currentText(), kMaquinaria);
    QCOMPARE(p.m.mensajes().texts(), QStringList());
    QCOMPARE(p.pedidos->count(), 0);
    QTest::keyClick(combo, Qt::Key_Return);
    QTRY_VERIFY(!p.rejilla()->editando());
    QTRY_COMPARE(p.pedidos->count(), 1);
    QCOMPARE(p.guardada().value(QStringLiteral("idelemento_inversion")).toInt(), 8);
    QTRY_COMPARE(p.m.mensajes().texts(),
                 QStringList { QStringLiteral("Los años de amortización de la fila pasan de 3 a 18, los del "
                                              "elemento «%1».")
                                   .arg(kMaquinaria) });
}

// The cell editors read what is typed as the grid shows numbers: "." groups
// thousands, "," marks decimals, a lone "." with other than three digits
// behind it is the decimal point; a text that is no number is refused.
void TestPasoInversion::cellEditorsReadNumbersAsShown_data()
{
    QTest::addColumn<int>("columna");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("aceptado");
    QTest::addColumn<double>("valor");
    QTest::newRow("cantidad con miles") << ColCantidad << "1.000" << true << 1000.0;
    QTest::newRow("cantidad con coma") << ColCantidad << "2,5" << true << 2.5;
    QTest::newRow("cantidad con punto decimal") << ColCantidad << "2.5" << true << 2.5;
    QTest::newRow("cantidad no numérica") << ColCantidad << "2x5" << false << 1.0;
    QTest::newRow("base con miles y decimales") << ColBi << "1.234,56" << true << 1234.56;
    QTest::newRow("base con miles") << ColBi << "12.000" << true << 12000.0;
    QTest::newRow("iva con coma") << ColIva << "2,5" << true << 2.5;
}

void TestPasoInversion::cellEditorsReadNumbersAsShown()
{
    QFETCH(int, columna);
    QFETCH(QString, texto);
    QFETCH(bool, aceptado);
    QFETCH(double, valor);
    Pagina p(*m_mundo);
    ABRIR(p);
    QVERIFY(p.anadir(kAplicaciones));
    QVERIFY(p.poner({ { u"bi", 1.0 }, { u"iva", 1.0 } }));
    p.paso->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.paso.get()));
    auto *caja = qobject_cast<common::NumberBox *>(p.editar(0, columna));
    QVERIFY2(caja, "the cell's editor is a number box");
    caja->selectAll();
    QTest::keyClicks(caja, texto);
    QTest::keyClick(caja, Qt::Key_Return);
    const char *campo = columna == ColCantidad ? "cantidad" : columna == ColBi ? "bi" : "iva";
    if (aceptado) {
        QVERIFY(QTest::qWaitFor([&] { return !p.rejilla()->editando(); }));
        QCOMPARE(numero(p.guardada(), campo), valor);
        QCOMPARE(p.m.mensajes().beepCount(), 0);
    } else {
        // The editor says why and stays open over the text; nothing is stored.
        QTRY_COMPARE(p.m.mensajes().texts(), QStringList { common::typedNumberMessage(texto) });
        QVERIFY(p.rejilla()->editando());
        QCOMPARE(caja->text(), texto);
        QCOMPARE(numero(p.guardada(), campo), valor);
        QVERIFY(p.paso->Label38()->isVisible());
    }
}

// The notice shows while a cell is edited and goes with its editor, also
// when the editor closes without a new value (a list left as it was).
void TestPasoInversion::editingNoticeGoesWithTheEditor()
{
    Pagina p(*m_mundo);
    ABRIR(p);
    p.paso->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.paso.get()));
    QVERIFY(p.anadir(kAplicaciones));
    QWidget *lista = p.editar(0, ColConcepto);
    QVERIFY(qobject_cast<QComboBox *>(lista));
    QVERIFY(p.paso->Label38()->isVisible());
    // The focus goes elsewhere: the cell keeps the element it had.
    p.paso->TDBText1()->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return !p.rejilla()->editando(); }));
    QTRY_VERIFY(p.paso->Label38()->isHidden());
    QCOMPARE(p.rs().value(u"concepto").toString(), kAplicaciones);
}

// "Eliminar" asks as the deletion of a worker does; No keeps the row, Yes
// deletes it and asks for the totals; with no row it asks nothing.
void TestPasoInversion::deleteAsksFirstAndReTotals()
{
    Pagina p(*m_mundo);
    ABRIR(p);
    QVERIFY(p.anadir(kAplicaciones));
    QVERIFY(p.anadir(kMaquinaria));
    const QString pregunta = QStringLiteral("¿Eliminar el elemento de inversión seleccionado de la lista?");
    p.m.mensajes().queueAnswer(common::MessageAnswer::No);
    p.paso->EliminarActivoFijo()->click();
    QCOMPARE(p.filas(), 2);
    QCOMPARE(p.pedidos->count(), 0);
    QCOMPARE(p.m.mensajes().texts(), QStringList { pregunta });
    QCOMPARE(p.m.mensajes().last().icon, common::MessageIcon::Question);
    p.m.mensajes().queueAnswer(common::MessageAnswer::Yes);
    p.paso->EliminarActivoFijo()->click();
    QCOMPARE(p.filas(), 1);
    QCOMPARE(p.rejilla()->model()->rowCount(), 1);
    QCOMPARE(p.pedidos->count(), 1);
    QVERIFY(p.rs().moveFirst());
    p.m.mensajes().queueAnswer(common::MessageAnswer::Yes);
    p.paso->EliminarActivoFijo()->click();
    QCOMPARE(p.filas(), 0);
    QCOMPARE(p.pedidos->count(), 2);
    QVERIFY(!p.paso->TDBText1()->isEnabled());
    // No row, no description of one.
    QVERIFY2(p.paso->frame2()->isHidden(), qPrintable(p.paso->frame2()->text()));
    p.paso->EliminarActivoFijo()->click();
    QCOMPARE(p.pedidos->count(), 2);
    QCOMPARE(p.m.mensajes().count(), 3);
}

void TestPasoInversion::totalsShowWhatARunGives()
{
    Pagina p(*m_mundo);
    ABRIR(p);
    businessplan::ResultadoFinanciacion r;
    r.presupuesto.hayFilas = true;
    r.presupuesto.totalBI = 2904.0;
    r.presupuesto.totalIVA = 504.0;
    r.presupuesto.totalDotacion = 50.0;
    Q_EMIT p.e->totalesCalculados(r);
    QCOMPARE(p.paso->TotalBI()->text(), QStringLiteral("2.904,00 €"));
    QCOMPARE(p.paso->TotalIVA()->text(), QStringLiteral("504,00 €"));
    QCOMPARE(p.paso->TotalDotacion()->text(), QStringLiteral("50,00 €"));
    // A run without rows shows 0 in the three.
    p.e->CalcularPresupuestoInversion_Totales();
    for (common::NumberBox *c : { p.paso->TotalBI(), p.paso->TotalIVA(), p.paso->TotalDotacion() })
        QCOMPARE(c->text(), QStringLiteral("0,00 €"));
}

VENNICK_TEST_WIDGETS_MAIN(TestPasoInversion)
#include "tst_pasoinversion.moc"
