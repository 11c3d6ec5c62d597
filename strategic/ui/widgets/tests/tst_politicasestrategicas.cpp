// The strategic policies window driven offscreen through its controls, on
// the company database of the engine under test: a new model's defaults, the plan type and its
// third tab, the stress-test rules, the terms, bound boxes saved on every
// unload, the market analysis, and the bounded wait after a saved loan.
#include "common/messagerecorder.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"
#include "common/variants.h"
#include "common/widgets/numberbox.h"
#include "data/widgets/tooltip.h"
#include "loans/cprestamos.h"
#include "loans/widgets/financieroanadirprestamofrm.h"
#include "strategic/ui/politicasdatos.h"
#include "strategic/ui/tests/support/averia.h"
#include "strategic/ui/tests/support/politicasfixture.h"
#include "strategic/ui/widgets/politicasestrategicas.h"
#include "common/tests/support/teclasalt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using common::NumberBox;
using estrategiatest::Modelo;
using estrategiatest::Mundo;
using politicastest::filaPlan;
using strategic::PoliticasEstrategicas;

namespace {

// Compared whole, so a change of wording in the window breaks loanWaitIsBounded. That test expects
// it once, after the tenth try.
const QString kMensajeCuota
    = QStringLiteral("Error en Guardar Prestamo: No se ha encontrado la cuota del préstamo guardado.");

// Types into a box as a user does and leaves it by Enter or by Tab.
void teclear(QWidget *caja, const QString &texto, bool conEnter)
{
    // setFocus() may take effect only once the window is active, so the wait comes before any key.
    // Leaving the box means something only if it had the focus first.
    caja->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return caja->hasFocus(); }));
    // Selecting all and deleting empties the box first. Without it the new digits would join the
    // old ones: 1 typed into a box holding 50 would not give 1.
    QTest::keyClick(caja, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(caja, Qt::Key_Delete);
    QTest::keyClicks(caja, texto);
    // Enter leaves the focus in the box, while clearFocus() sends the focus-out that Tab would
    // cause, without moving to another control. A test that needs the box left after Enter must
    // clear the focus itself.
    if (conEnter)
        QTest::keyClick(caja, Qt::Key_Return);
    else
        caja->clearFocus();
}

// Looks the loan window up by its type among the application's top-level widgets, so a test can
// reach it without asking the policies window. A hidden one is passed over, and null means that
// none is on screen. The caller does not own the result.
loans::FinancieroAnadirPrestamoFRM *ventanaPrestamo()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *v = qobject_cast<loans::FinancieroAnadirPrestamoFRM *>(w); v && v->isVisible())
            return v;
    }
    return nullptr;
}

} // namespace

// Each test builds its own Mundo and Modelo, fills the database with POLITICAS_PREPARAR, changes
// rows by SQL where it needs to, and then opens the window with abrir(). Keep the window declared
// after Mundo: locals go in reverse order, so the window is destroyed while the company it was
// given still exists.
class TestPoliticasEstrategicas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newModelOpensWithTheDefaults();
    void windowLayout();
    // Qt Test runs a slot ending in _data first and then the slot of the same name once for each
    // row. The two names must stay paired, and the column names must match the QFETCH variables.
    void helpIconAsksTheBalloon_data();
    void helpIconAsksTheBalloon();
    void planTypeSwitchesTheThirdTab();
    void stressTestRules_data();
    void stressTestRules();
    void termsAndBoxesAreSaved();
    void typedZeroPercentShows();
    void marketAnalysisIsKept();
    void marketChangeOutsideItsRangeIsRefused_data();
    void marketChangeOutsideItsRangeIsRefused();
    void anotherModelStoresThisOneFirst();
    void failedSaveKeepsTheWindow();
    void failedOpeningIsShown();
    void loanWaitIsBounded_data();
    void loanWaitIsBounded();
    void everyTabOpensOnAFieldWithItsOwnAltKeys_data();
    void everyTabOpensOnAFieldWithItsOwnAltKeys();

private:
    // Loads the model before showing the window, so what the tests find on screen is already that
    // model's data. Null means that the window was not exposed in time, which is why each caller
    // checks the pointer first. The caller owns the window.
    std::unique_ptr<PoliticasEstrategicas> abrir(Mundo &mundo, const Modelo &m)
    {
        auto w = std::make_unique<PoliticasEstrategicas>(mundo.empresa(), nullptr);
        w->Inicializar(m.idano, m.idempresa);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }
    // Finds a control at any depth by its object name; an index in brackets, as in "Combo1(2)", is
    // simply part of that name. Callers mostly use the result directly, so the warning is what
    // tells which name or type did not match.
    template<class T> static T *hijo(QWidget *w, const QString &nombre)
    {
        T *h = w->findChild<T *>(nombre);
        if (!h)
            qWarning("no child %s", qPrintable(nombre));
        return h;
    }
};

void TestPoliticasEstrategicas::newModelOpensWithTheDefaults()
{
    Mundo mundo;
    Modelo m;
    // With the plan row and the loan left out of the model, the ones read further down must have
    // been made by opening the window.
    m.filaPlan = false;
    m.prestamo = false;
    POLITICAS_PREPARAR(mundo, m, QStringLiteral("Conservas Peña"));
    auto w = abrir(mundo, m);
    QVERIFY(w);
    QVERIFY2(mundo.mensajes().texts().isEmpty(), qPrintable(mundo.mensajes().texts().join(u'\n')));

    QCOMPARE(hijo<NumberBox>(w.get(), QStringLiteral("Experimentos"))->value(), QVariant(500.0));
    QVERIFY(hijo<QCheckBox>(w.get(), QStringLiteral("TestStress"))->isChecked());
    QCOMPARE(hijo<QComboBox>(w.get(), QStringLiteral("Combo1(0)"))->currentText(), QStringLiteral("Contado"));
    QCOMPARE(hijo<QComboBox>(w.get(), QStringLiteral("Combo1(2)"))->currentText(), QStringLiteral("Contado"));
    // A maximum the data check accepts (it warns above 20 %).
    QCOMPARE(hijo<NumberBox>(w.get(), QStringLiteral("Probabilidad_Maxima_Default"))->value(),
             QVariant(10.0));
    QCOMPARE(hijo<QComboBox>(w.get(), QStringLiteral("Combo2"))->currentIndex(), 0);
    QVERIFY2(!hijo<QTabWidget>(w.get(), QStringLiteral("TabControl1"))->isTabEnabled(2),
             "plan type 0: the third tab unavailable");
    QCOMPARE(hijo<QPlainTextEdit>(w.get(), QStringLiteral("Text133"))->toPlainText(), QString());
    // Read while the window is still open: the plan row and the loan "Prestamo 1" come from the
    // opening and do not wait for the save on closing.
    const QVariantMap fila = filaPlan(mundo, m);
    QCOMPARE(fila.value(QStringLiteral("empresavalorada")).toString(), QStringLiteral("Conservas Peña"));
    QCOMPARE(fila.value(QStringLiteral("tipoplanestrategico")).toInt(), 0);
    QCOMPARE(estrategiatest::primerValor(
                 mundo.dbEmpresa(),
                 QStringLiteral("SELECT nombre FROM mobe_prestamoshipotecarios WHERE idano = ?"), { m.idano })
                 .toString(),
             QStringLiteral("Prestamo 1"));

    // Closed by the title bar's box: the flag and the boxes are stored.
    w->close();
    const QVariantMap cerrada = filaPlan(mundo, m);
    // A ticked box is stored as -1 and a cleared one as 0, so a query that looks for 1 would miss
    // it.
    QCOMPARE(cerrada.value(QStringLiteral("teststress")).toInt(), -1);
    QCOMPARE(cerrada.value(QStringLiteral("experimentos")).toInt(), 500);
}

void TestPoliticasEstrategicas::windowLayout()
{
    Mundo mundo;
    const Modelo m;
    POLITICAS_PREPARAR(mundo, m, QStringLiteral("Conservas Peña"));
    auto w = abrir(mundo, m);
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("PoliticasEstrategicas"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Políticas Estratégicas"));
    QCOMPARE(w->size(), common::twipsRect(0, 0, 14505, 7230).size());
    // The icons run from ayuda(0) to ayuda(25) without a gap. A failure prints the missing number.
    for (int i = 0; i < 26; ++i)
        QVERIFY2(w->findChild<QLabel *>(QStringLiteral("ayuda(%1)").arg(i)), qPrintable(QString::number(i)));
    auto *pestanas = hijo<QTabWidget>(w.get(), QStringLiteral("TabControl1"));
    QCOMPARE(pestanas->count(), 3);
    QCOMPARE(pestanas->tabText(0), QStringLiteral("Análisis Interno"));
    QCOMPARE(pestanas->tabText(1), QStringLiteral("Análisis Externo"));
    QCOMPARE(hijo<QPushButton>(w.get(), QStringLiteral("Command1"))->text(), QStringLiteral("&Salir"));
    QCOMPARE(hijo<QPushButton>(w.get(), QStringLiteral("Prestamos"))->text(),
             QStringLiteral("&Definir condiciones del Préstamo"));
    // Display formats: amounts with two decimals, percentages with the sign.
    QCOMPARE(hijo<NumberBox>(w.get(), QStringLiteral("IngresoNetoCifraNegocios(1)"))->text(),
             QStringLiteral("540.000,00"));
    QCOMPARE(hijo<NumberBox>(w.get(), QStringLiteral("Probabilidad_Maxima_Quiebra"))->text(),
             QStringLiteral("10,00 %"));
    QCOMPARE(hijo<NumberBox>(w.get(), QStringLiteral("Experimentos"))->maxValue(), 10000.0);
    QCOMPARE(hijo<NumberBox>(w.get(), QStringLiteral("Experimentos"))->minValue(), 0.0);

    // No help icon covers the text of its frame's title.
    int enTitulos = 0;
    for (QGroupBox *caja : w->findChildren<QGroupBox *>()) {
        QStyleOptionGroupBox opcion;
        // The style is asked where it draws the title, using an option filled in as for painting.
        // The text and the label subcontrol must both be set, since the label's rectangle depends
        // on them.
        opcion.initFrom(caja);
        opcion.text = caja->title();
        opcion.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        QRect texto
            = caja->style()->subControlRect(QStyle::CC_GroupBox, &opcion, QStyle::SC_GroupBoxLabel, caja);
        const QString titulo = caja->title();
        // Leading blanks in a title leave room for an icon, so they do not count as covered text.
        // For "   Abc" this gives 6 - 3 = 3, and the left edge moves by the width of three blanks.
        // Blanks at the end would be counted too, so the sum fits titles that have them only in
        // front.
        const qsizetype blancos = titulo.size() - QStringView(titulo).trimmed().size();
        texto.setLeft(texto.left() + caja->fontMetrics().horizontalAdvance(titulo.left(blancos)));
        // Direct children only: their geometry is in this frame's coordinates, as the title's
        // rectangle is. An icon in a nested frame is measured when the loop reaches that frame.
        for (QLabel *icono : caja->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            // An icon that starts below the title's rectangle cannot cover it and is not counted.
            if (!icono->objectName().startsWith(QStringLiteral("ayuda(")) || icono->y() > texto.bottom())
                continue;
            ++enTitulos;
            QVERIFY2(!icono->geometry().intersects(texto),
                     qPrintable(caja->objectName() + QLatin1Char(' ') + icono->objectName()));
            QVERIFY2(caja->rect().contains(icono->geometry()), qPrintable(icono->objectName()));
        }
    }
    // Without this count the loop would also pass if it met no icon at all, for instance after a
    // change of names. Moving an icon into or out of a title line means changing the number.
    QCOMPARE(enTitulos, 4);
}

// The first and the last of the 26 icons, and one from between.
void TestPoliticasEstrategicas::helpIconAsksTheBalloon_data()
{
    QTest::addColumn<int>("icono");
    QTest::newRow("0: IVA soportado") << 0;
    QTest::newRow("11: net turnover") << 11;
    QTest::newRow("25: stress test") << 25;
}

void TestPoliticasEstrategicas::helpIconAsksTheBalloon()
{
    QFETCH(int, icono);
    Mundo mundo;
    const Modelo m;
    POLITICAS_PREPARAR(mundo, m, QStringLiteral("Conservas Peña"));
    auto w = abrir(mundo, m);
    QVERIFY(w);
    // A balloon still showing or about to show from before takes no request.
    data::tooltip *globo = data::tooltip::instancia();
    // The balloon is shared, so an earlier row may have left its timer running. The order matters:
    // wait for the timer to stop, then hide, as hiding first could be undone by a timer still due.
    QTRY_VERIFY_WITH_TIMEOUT(!globo->temporizadorActivo(), 5000);
    globo->hide();
    QEvent entrada(QEvent::Enter);
    // sendEvent() delivers the event before it returns, so the balloon's fields can be compared at
    // once and no real mouse pointer is needed.
    QApplication::sendEvent(hijo<QLabel>(w.get(), QStringLiteral("ayuda(%1)").arg(icono)), &entrada);
    QCOMPARE(globo->idayuda, icono);
    QCOMPARE(globo->Nombreformulario, QStringLiteral("PoliticasEstrategicas_?"));
    QVERIFY(!globo->NoAsociar);
    // The number of the icon last entered is kept on ayuda(0), whichever icon it was: for the row
    // with 25, the Tag of ayuda(0) reads "25".
    QCOMPARE(hijo<QLabel>(w.get(), QStringLiteral("ayuda(0)"))->property("Tag").toString(),
             QString::number(icono));
}

void TestPoliticasEstrategicas::planTypeSwitchesTheThirdTab()
{
    Mundo mundo;
    const Modelo m; // plan type 1, an investment of 121000
    POLITICAS_PREPARAR(mundo, m, QStringLiteral("Conservas Peña"));
    auto w = abrir(mundo, m);
    QVERIFY(w);
    auto *tipo = hijo<QComboBox>(w.get(), QStringLiteral("Combo2"));
    auto *pestanas = hijo<QTabWidget>(w.get(), QStringLiteral("TabControl1"));
    auto *importe = hijo<NumberBox>(w.get(), QStringLiteral("ImporteInversion(0)"));
    QCOMPARE(tipo->currentIndex(), 1);
    QVERIFY(pestanas->isTabEnabled(2));
    QCOMPARE(importe->value(), QVariant(121000.0));

    // Plan type 2 keeps the tab open but disables the five investment boxes and sets them to zero.
    tipo->setCurrentIndex(2);
    QVERIFY(pestanas->isTabEnabled(2));
    for (const char *nombre : { "ImporteInversion(0)", "TipoIVAInversion", "AñosAmortizacionInversion",
                                "TDBNumber123", "TDBNumber233" }) {
        // One of the names has an ñ, so the bytes of the literal are read as UTF-8; read as
        // Latin-1 they would match no control.
        auto *c = hijo<NumberBox>(w.get(), QString::fromUtf8(nombre));
        QVERIFY2(!c->isEnabled() && c->value() == QVariant(0.0), nombre);
    }
    // Both values are read with the window still open: choosing a plan type saves the row at once,
    // the cleared investment included.
    QCOMPARE(filaPlan(mundo, m).value(QStringLiteral("tipoplanestrategico")).toInt(), 2);
    QCOMPARE(filaPlan(mundo, m).value(QStringLiteral("importeinversion")).toDouble(), 0.0);

    tipo->setCurrentIndex(1);
    QVERIFY(importe->isEnabled());
    // Going back to type 1 enables the box but does not bring back the 121000, which was replaced
    // by 0 under type 2.
    QCOMPARE(importe->value(), QVariant(0.0));
    importe->setValue(5000.0);
    tipo->setCurrentIndex(0);
    QVERIFY(!pestanas->isTabEnabled(2));
    // Unlike type 2, type 0 leaves the figures alone: the tab is disabled and the 5000 stays in
    // its box.
    QCOMPARE(importe->value(), QVariant(5000.0));
    QCOMPARE(filaPlan(mundo, m).value(QStringLiteral("tipoplanestrategico")).toInt(), 0);
}

// The last column is expected both in the box and in the stored row. The rows lie on either side
// of the limits: 0 and 1 clear the flag, 2 leaves it ticked, and 10001 is one above the box's
// maximum of 10000.
void TestPoliticasEstrategicas::stressTestRules_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<bool>("conEnter");
    QTest::addColumn<bool>("marcado");
    QTest::addColumn<double>("experimentos");
    QTest::newRow("1 clears it, by Enter") << QStringLiteral("1") << true << false << 1.0;
    QTest::newRow("0 clears it, by leaving") << QStringLiteral("0") << false << false << 0.0;
    QTest::newRow("2 ticks it") << QStringLiteral("2") << false << true << 2.0;
    QTest::newRow("beyond 10000 is not taken") << QStringLiteral("10001") << true << true << 50.0;
}

void TestPoliticasEstrategicas::stressTestRules()
{
    QFETCH(QString, tecleado);
    QFETCH(bool, conEnter);
    QFETCH(bool, marcado);
    QFETCH(double, experimentos);
    Mundo mundo;
    Modelo m;
    m.testStress = false; // 50 experiments stored, the flag off
    POLITICAS_PREPARAR(mundo, m, QStringLiteral("Conservas Peña"));
    auto w = abrir(mundo, m);
    QVERIFY(w);
    auto *caja = hijo<NumberBox>(w.get(), QStringLiteral("Experimentos"));
    auto *test = hijo<QCheckBox>(w.get(), QStringLiteral("TestStress"));
    QVERIFY(!test->isChecked());
    QCOMPARE(caja->value(), QVariant(50.0));
    // Ticking the test with 50 experiments raises them to 100.
    QTest::mouseClick(test, Qt::LeftButton);
    QVERIFY(test->isChecked());
    QCOMPARE(caja->value(), QVariant(100.0));
    // Back to 50, so that the refused 10001 has a value to fall back on that differs from the 100
    // set by the tick.
    caja->setValue(50.0);

    teclear(caja, tecleado, conEnter);
    QCOMPARE(test->isChecked(), marcado);
    // The -1 stands in for an empty box, which therefore cannot pass for the 0 expected in the
    // second row.
    QCOMPARE(caja->valueOr(-1), experimentos);
    w->close();
    const QVariantMap fila = filaPlan(mundo, m);
    QCOMPARE(fila.value(QStringLiteral("teststress")).toInt(), marcado ? -1 : 0);
    QCOMPARE(fila.value(QStringLiteral("experimentos")).toDouble(), experimentos);
}

void TestPoliticasEstrategicas::termsAndBoxesAreSaved()
{
    Mundo mundo;
    const Modelo m; // clients 30 days, suppliers 60
    POLITICAS_PREPARAR(mundo, m, QStringLiteral("Conservas Peña"));
    // The row is changed before the window opens, as the window reads it then. 45 days is a term
    // the list does not offer.
    QVERIFY(estrategiatest::ejecutar(
        mundo.dbEmpresa(),
        QStringLiteral("UPDATE mobe_datos SET politica_cobros_pagos_proveedores = 45 WHERE idano = ?"),
        { m.idano }));
    auto w = abrir(mundo, m);
    QVERIFY(w);
    auto *cobros = hijo<QComboBox>(w.get(), QStringLiteral("Combo1(0)"));
    auto *pagos = hijo<QComboBox>(w.get(), QStringLiteral("Combo1(2)"));
    QCOMPARE(cobros->currentText(), QStringLiteral("A 30 Días"));
    QCOMPARE(pagos->currentIndex(), -1); // 45 days: no entry

    // A choice goes into the hidden box and the row is saved at once.
    cobros->setFocus();
    // One step down the list, from 30 to 60 days, made with the keyboard as a user would. The text
    // shown and the number of days stored are checked separately.
    QTest::keyClick(cobros, Qt::Key_Down);
    QCOMPARE(cobros->currentText(), QStringLiteral("A 60 Días"));
    QCOMPARE(filaPlan(mundo, m).value(QStringLiteral("politica_cobros_pagos_clientes")).toInt(), 60);
    // The suppliers' list shows no choice, yet saving the clients' term must not overwrite the 45
    // days with an empty or default term.
    QCOMPARE(filaPlan(mundo, m).value(QStringLiteral("politica_cobros_pagos_proveedores")).toInt(), 45);

    // Bound boxes are stored by the unload, also a value still being typed.
    teclear(hijo<NumberBox>(w.get(), QStringLiteral("BeneficioNeto(2)")), QStringLiteral("1.234,5"), false);
    auto *iva = hijo<NumberBox>(w.get(), QStringLiteral("TDBNumber1"));
    // teclear() is not used here because it would leave the box. The focus stays in it, so closing
    // the window has to take the 18 from an edit not yet finished.
    iva->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return iva->hasFocus(); }));
    QTest::keyClick(iva, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(iva, QStringLiteral("18"));
    w->close();
    const QVariantMap fila = filaPlan(mundo, m);
    QCOMPARE(fila.value(QStringLiteral("pyg20_2")).toDouble(), 1234.5);
    QCOMPARE(fila.value(QStringLiteral("iva_soportado")).toDouble(), 18.0);
}

// A 0 % typed in a policy box shows "0,00 %", as a 0 target shows "0,00";
// only a field never filled stays empty.
void TestPoliticasEstrategicas::typedZeroPercentShows()
{
    Mundo mundo;
    const Modelo m;
    POLITICAS_PREPARAR(mundo, m, QStringLiteral("Conservas Peña"));
    // Two columns at 0 and one at NULL, so the same opening shows both cases: a stored zero is
    // written out, a NULL leaves its box empty.
    QVERIFY(estrategiatest::ejecutar(mundo.dbEmpresa(),
                                     QStringLiteral("UPDATE mobe_datos SET stock_seguridad = 0, tasa_impositiva = 0, "
                                                    "iva_soportado = NULL WHERE idano = ?"),
                                     { m.idano }));
    auto w = abrir(mundo, m);
    QVERIFY(w);
    QCOMPARE(hijo<NumberBox>(w.get(), QStringLiteral("TDBNumber3"))->text(), QStringLiteral("0,00 %"));
    QCOMPARE(hijo<NumberBox>(w.get(), QStringLiteral("tasa_impositiva"))->text(), QStringLiteral("0,00 %"));
    QCOMPARE(hijo<NumberBox>(w.get(), QStringLiteral("TDBNumber1"))->text(), QString());
    // The accepted maximums write their zero as their other figures.
    QVERIFY(estrategiatest::ejecutar(
        mundo.dbEmpresa(), QStringLiteral("UPDATE mobe_datos SET probabilidad_maxima_quiebra = 0 WHERE idano = ?"),
        { m.idano }));
    // Loading the same model again reads the row anew. Nothing was typed in the window, so the 0
    // written directly to the table is what shows, not the figure loaded before.
    w->Inicializar(m.idano, m.idempresa);
    QCOMPARE(hijo<NumberBox>(w.get(), QStringLiteral("Probabilidad_Maxima_Quiebra"))->text(), QStringLiteral("0,00 %"));
}

void TestPoliticasEstrategicas::marketAnalysisIsKept()
{
    Mundo mundo;
    Modelo m;
    // The model starts without projection definitions, so the row read at the end was made by the
    // window's save.
    m.definiciones = false;
    POLITICAS_PREPARAR(mundo, m, QStringLiteral("Conservas Peña"));
    auto w = abrir(mundo, m);
    QVERIFY(w);
    hijo<QTabWidget>(w.get(), QStringLiteral("TabControl1"))->setCurrentIndex(1);
    // 5, 10 and 15 are already in order, so no message may come, not even while the year is still
    // half filled.
    teclear(hijo<NumberBox>(w.get(), QStringLiteral("MinCantidad(0)")), QStringLiteral("5"), false);
    teclear(hijo<NumberBox>(w.get(), QStringLiteral("ProbableCantidad(0)")), QStringLiteral("10"), false);
    teclear(hijo<NumberBox>(w.get(), QStringLiteral("MaxCantidad(0)")), QStringLiteral("15"), false);
    QVERIFY2(mundo.mensajes().texts().isEmpty(), qPrintable(mundo.mensajes().texts().join(u'\n')));
    // Leaving a box orders its year: 5, 1, 3 becomes 5, 5, 5, and says so
    // where it was typed, with the year and the figures.
    teclear(hijo<NumberBox>(w.get(), QStringLiteral("MinCantidad(1)")), QStringLiteral("5"), false);
    teclear(hijo<NumberBox>(w.get(), QStringLiteral("ProbableCantidad(1)")), QStringLiteral("1"), false);
    // The figures are put in order when the year has its third one. The single message quotes the
    // probable 1,00 % as typed, so leaving the first two boxes changed nothing. The maximum 3 is
    // below the minimum 5, and all three become 5.
    teclear(hijo<NumberBox>(w.get(), QStringLiteral("MaxCantidad(1)")), QStringLiteral("3"), false);
    QCOMPARE(hijo<NumberBox>(w.get(), QStringLiteral("ProbableCantidad(1)"))->value(), QVariant(5.0));
    QCOMPARE(hijo<NumberBox>(w.get(), QStringLiteral("MaxCantidad(1)"))->value(), QVariant(5.0));
    QCOMPARE(mundo.mensajes().texts(),
             QStringList { QStringLiteral("Año n+2, variación de las cantidades vendidas: el máximo (3,00 %) es "
                                          "menor que el mínimo (5,00 %), así que el intervalo se cierra en la "
                                          "primera cifra. Mínimo, más probable y máximo pasan de 5,00 % / 1,00 % / "
                                          "3,00 % a 5,00 % / 5,00 % / 5,00 %.") });
    QCOMPARE(mundo.mensajes().last().icon, common::MessageIcon::Exclamation);
    QTest::mouseClick(hijo<QPushButton>(w.get(), QStringLiteral("Command1")), Qt::LeftButton);
    QVERIFY(!w->isVisible());
    // Still the one message from the ordering: closing with the button finds nothing more to
    // report.
    QCOMPARE(mundo.mensajes().count(), 1);

    const QVariantMap fila = estrategiatest::unaFila(
        mundo.dbEmpresa(),
        QStringLiteral("SELECT * FROM karn_definicion_proyecciones WHERE idano = ? AND campo = ?"),
        { m.idano, QStringLiteral("PYG1") });
    // The boxes hold percentages and the table holds fractions: 5 is stored as 0.05, 10 as 0.10
    // and 15 as 0.15. The index (0) of the boxes goes to the columns of year 1.
    QCOMPARE(fila.value(QStringLiteral("año1_cantidad_minimo")).toDouble(), 0.05);
    QCOMPARE(fila.value(QStringLiteral("masprobable_cantidad1")).toDouble(), 0.10);
    QCOMPARE(fila.value(QStringLiteral("año1_cantidad_maximo")).toDouble(), 0.15);

    // A second window has to get its figures from the table, so this checks the way back as well:
    // 0.05 shows as "5,00%".
    auto otra = abrir(mundo, m);
    QVERIFY(otra);
    QCOMPARE(hijo<NumberBox>(otra.get(), QStringLiteral("MinCantidad(0)"))->text(), QStringLiteral("5,00%"));
    QCOMPARE(hijo<NumberBox>(otra.get(), QStringLiteral("ProbableCantidad(0)"))->value(), QVariant(10.0));
    QCOMPARE(hijo<NumberBox>(otra.get(), QStringLiteral("MaxCantidad(0)"))->value(), QVariant(15.0));
}

void TestPoliticasEstrategicas::marketChangeOutsideItsRangeIsRefused_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("conEnter");
    QTest::newRow("a slip of the keyboard, by Tab") << QStringLiteral("2100000") << false;
    // The smallest step above the upper limit with two decimals; the limit of 1000 itself is
    // accepted at the end of the test.
    QTest::newRow("above 1000 %, by Enter") << QStringLiteral("1000,01") << true;
    QTest::newRow("below -100 %") << QStringLiteral("-150") << false;
    QTest::newRow("not a number") << QStringLiteral("cinco") << false;
}

// The market boxes say their unit and refuse, with the cause, a growth that
// is no number between -100 % and 1000 %; the box keeps its value.
void TestPoliticasEstrategicas::marketChangeOutsideItsRangeIsRefused()
{
    QFETCH(QString, texto);
    QFETCH(bool, conEnter);
    Mundo mundo;
    Modelo m;
    m.definiciones = false;
    POLITICAS_PREPARAR(mundo, m, QStringLiteral("Conservas Peña"));
    auto w = abrir(mundo, m);
    QVERIFY(w);
    hijo<QTabWidget>(w.get(), QStringLiteral("TabControl1"))->setCurrentIndex(1);
    QStringList cabeceras;
    for (const QLabel *l : hijo<QGroupBox>(w.get(), QStringLiteral("Frame10(0)"))->findChildren<QLabel *>())
        cabeceras << l->text();
    // Sorted so that the check does not depend on the order in which the labels were created. The
    // expected list follows the character codes, where á comes before í.
    cabeceras.sort();
    QCOMPARE(cabeceras,
             QStringList({ QStringLiteral("Máximo (%)"), QStringLiteral("Mínimo (%)"),
                           QStringLiteral("Probable (%)") }));

    NumberBox *caja = hijo<NumberBox>(w.get(), QStringLiteral("MaxCantidad(0)"));
    // An accepted value goes in first, so that a refusal has something to go back to other than an
    // empty box.
    teclear(caja, QStringLiteral("12"), false);
    teclear(caja, texto, conEnter);
    // One message for each refusal, whether by Enter or by leaving, with the text taken from the
    // same function the program offers for it.
    QCOMPARE(mundo.mensajes().texts(), QStringList { strategic::mensajeCambioFueraDeRango() });
    QCOMPARE(mundo.mensajes().last().icon, common::MessageIcon::Exclamation);
    QCOMPARE(caja->value(), QVariant(12.0));
    // After Enter the box still has the focus, and the text with its sign is checked once it is
    // left. Leaving it now must not raise the message again, which the final count of 1 confirms.
    caja->clearFocus();
    QCOMPARE(caja->text(), QStringLiteral("12,00%"));
    // A value inside the range is taken without a word.
    teclear(caja, QStringLiteral("1000"), false);
    QCOMPARE(caja->value(), QVariant(1000.0));
    QCOMPARE(mundo.mensajes().count(), 1);
}

// Inicializar for another model stores what the window holds for this one,
// and the other model's boxes show only its own data.
void TestPoliticasEstrategicas::anotherModelStoresThisOneFirst()
{
    Mundo mundo;
    const Modelo a;
    POLITICAS_PREPARAR(mundo, a, QStringLiteral("Conservas Peña"));
    // A second model in the same database with neither plan row nor definitions, so any figure
    // seen under it later can only be a default or one left over from the first model.
    Modelo b = politicastest::modeloApartado(1);
    b.definiciones = false;
    b.filaPlan = false;
    QString porque;
    QVERIFY2(estrategiatest::insertarModelo(mundo.dbEmpresa(), b, &porque), qPrintable(porque));
    auto w = abrir(mundo, a);
    QVERIFY(w);
    teclear(hijo<NumberBox>(w.get(), QStringLiteral("BeneficioNeto(1)")), QStringLiteral("777"), true);
    hijo<QTabWidget>(w.get(), QStringLiteral("TabControl1"))->setCurrentIndex(1);
    teclear(hijo<NumberBox>(w.get(), QStringLiteral("MinCantidad(0)")), QStringLiteral("-3"), true);

    // The window stays open and changes model, without a close in between to do the saving.
    w->Inicializar(b.idano, b.idempresa);
    QVERIFY2(mundo.mensajes().texts().isEmpty(), qPrintable(mundo.mensajes().texts().join(u'\n')));
    QCOMPARE(filaPlan(mundo, a).value(QStringLiteral("pyg20_1")).toDouble(), 777.0);
    // The market figures are saved on the change of model as well, as a fraction: -3 becomes
    // -0.03.
    QCOMPARE(estrategiatest::primerValor(
                 mundo.dbEmpresa(),
                 QStringLiteral("SELECT año1_cantidad_minimo FROM karn_definicion_proyecciones"
                                " WHERE idano = ? AND campo = ?"),
                 { a.idano, QStringLiteral("PYG1") })
                 .toDouble(),
             -0.03);
    // Checked as null and not as 0, since a zero would be a figure entered for this model.
    QVERIFY(hijo<NumberBox>(w.get(), QStringLiteral("MinCantidad(0)"))->isNull());
    // The other model's new plan row sets no target: the box is empty.
    QVERIFY(hijo<NumberBox>(w.get(), QStringLiteral("BeneficioNeto(1)"))->isNull());
    QCOMPARE(hijo<NumberBox>(w.get(), QStringLiteral("Experimentos"))->value(), QVariant(500.0));

    // Nothing typed for the other model: its definition rows are not made.
    w->close();
    QCOMPARE(estrategiatest::primerValor(
                 mundo.dbEmpresa(),
                 QStringLiteral("SELECT COUNT(*) FROM karn_definicion_proyecciones WHERE idano = ?"),
                 { b.idano })
                 .toInt(),
             0);
    // Closing under the second model must leave the first one's row as it was saved.
    QCOMPARE(filaPlan(mundo, a).value(QStringLiteral("pyg20_1")).toDouble(), 777.0);
}

// A save that fails (the company database's link broken): closing asks and
// Cancelar keeps the window with what was typed, another model is not
// opened over it, and once the link is back closing stores it.
void TestPoliticasEstrategicas::failedSaveKeepsTheWindow()
{
    Mundo mundo;
    const Modelo a;
    POLITICAS_PREPARAR(mundo, a, QStringLiteral("Conservas Peña"));
    Modelo b = politicastest::modeloApartado(1);
    QString porque;
    QVERIFY2(estrategiatest::insertarModelo(mundo.dbEmpresa(), b, &porque), qPrintable(porque));
    averiatest::Averia averia;
    // Prepared before the window opens, so that the opening and the typing still work; the failure
    // starts at romper().
    QVERIFY(averia.preparar(mundo.empresa(), averiatest::falloDelMotor()));
    auto w = abrir(mundo, a);
    QVERIFY(w);
    auto *beneficio = hijo<NumberBox>(w.get(), QStringLiteral("BeneficioNeto(1)"));
    teclear(beneficio, QStringLiteral("777"), true);
    QVERIFY2(mundo.mensajes().texts().isEmpty(), qPrintable(mundo.mensajes().texts().join(u'\n')));

    QVERIFY(averia.romper());
    // The answers are used in order: Ok for the error message, then Cancel for the question
    // whether to close. That makes the two messages counted below.
    mundo.mensajes().queueAnswer(common::MessageAnswer::Ok);
    mundo.mensajes().queueAnswer(common::MessageAnswer::Cancel);
    // close() returns false when the window refuses the close event, which is how Cancelar shows
    // here.
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QCOMPARE(mundo.mensajes().count(), 2);
    QCOMPARE(mundo.mensajes().records().last().buttons, common::MessageButtons::YesNoCancel);

    // The change of model has to save first, and the link is still broken. It adds one message and
    // gives up, so the box keeps the 777.
    w->Inicializar(b.idano, b.idempresa);
    QCOMPARE(mundo.mensajes().count(), 3);
    QCOMPARE(beneficio->value(), QVariant(777.0));

    QVERIFY(averia.reparar());
    // The recorder is emptied so that the check after closing sees just the messages of that last
    // save.
    mundo.mensajes().clear();
    QVERIFY(w->close());
    QVERIFY2(mundo.mensajes().texts().isEmpty(), qPrintable(mundo.mensajes().texts().join(u'\n')));
    QCOMPARE(filaPlan(mundo, a).value(QStringLiteral("pyg20_1")).toDouble(), 777.0);
}

// A plan row that cannot be read or made is reported; the loan button does
// nothing and closing stores nothing.
void TestPoliticasEstrategicas::failedOpeningIsShown()
{
    Mundo mundo;
    const Modelo m;
    POLITICAS_PREPARAR(mundo, m, QStringLiteral("Conservas Peña"));
    // Dropping the table before the window opens makes both reading the plan row and creating it
    // fail.
    QVERIFY(estrategiatest::ejecutar(mundo.dbEmpresa(), QStringLiteral("DROP TABLE mobe_datos")));
    auto w = abrir(mundo, m);
    QVERIFY(w);
    const QStringList textos = mundo.mensajes().texts();
    QCOMPARE(textos.size(), 1);
    QVERIFY2(textos.first().startsWith(QStringLiteral("Error en Inicializar Políticas Estratégicas: ")),
             qPrintable(textos.first()));
    hijo<QPushButton>(w.get(), QStringLiteral("Prestamos"))->click();
    QVERIFY(!ventanaPrestamo());
    w->close();
    // A save on closing would fail on the dropped table and be reported, so a count still at 1
    // shows that none was tried.
    QCOMPARE(mundo.mensajes().texts().size(), 1);
}

void TestPoliticasEstrategicas::loanWaitIsBounded_data()
{
    QTest::addColumn<bool>("cuotaGuardada");
    QTest::newRow("the instalment shows at once") << true;
    QTest::newRow("never: ten tries on the timer, then the message") << false;
}

void TestPoliticasEstrategicas::loanWaitIsBounded()
{
    QFETCH(bool, cuotaGuardada);
    Mundo mundo;
    Modelo m;
    // Without a loan or external financing the check box starts clear, and the click below ticks
    // it instead of clearing it.
    m.prestamo = false;
    m.financiacionExterna = false;
    POLITICAS_PREPARAR(mundo, m, QStringLiteral("Conservas Peña"));
    auto w = abrir(mundo, m);
    QVERIFY(w);
    hijo<QTabWidget>(w.get(), QStringLiteral("TabControl1"))->setCurrentIndex(2);
    auto *financiacion = hijo<QCheckBox>(w.get(), QStringLiteral("Check1"));
    auto *boton = hijo<QPushButton>(w.get(), QStringLiteral("Prestamos"));
    // Ticking the external financing enables the button and opens the loan window.
    QTest::mouseClick(financiacion, Qt::LeftButton);
    QVERIFY(boton->isEnabled());
    // The loan window may appear only after the event loop has run, so it is polled for and not
    // expected at once.
    QTRY_VERIFY(ventanaPrestamo());
    loans::FinancieroAnadirPrestamoFRM *prestamo = ventanaPrestamo();
    QCOMPARE(prestamo->windowTitle(), QStringLiteral("Modificar el Préstamo"));
    QCOMPARE(prestamo->Prestamos()->Idano, m.idano);
    QCOMPARE(prestamo->Prestamos()->Nombre, QStringLiteral("Prestamo 1"));
    const qint64 clave = prestamo->Prestamos()->idprestamo;
    // The loan already has its key when the window shows it. The update below needs that key to
    // reach the row.
    QVERIFY(clave != 0);
    // A second press keeps the one window.
    QTest::mouseClick(boton, Qt::LeftButton);
    QCOMPARE(ventanaPrestamo(), prestamo);

    const double cuota = prestamo->Prestamos()->ImporteCuota();
    // Puts the stored instalment in place of a real save. Equal to the loan's own amount, it is
    // found on the first try; 1.0 more, it never matches and the wait runs to its end.
    QVERIFY(estrategiatest::ejecutar(
        mundo.dbEmpresa(),
        QStringLiteral("UPDATE mobe_prestamoshipotecarios SET importecuota = ? WHERE idprestamo = ?"),
        { cuotaGuardada ? cuota : cuota + 1.0, clave }));
    Q_EMIT prestamo->GuardarPrestamo(prestamo->Prestamos());
    // Raised twice, as the loan window does: released once.
    Q_EMIT prestamo->Descargado();
    Q_EMIT prestamo->Descargado();
    // The guard is set after both signals, so the loan window must still exist here: it has to be
    // released later by the event loop, not while it is emitting. The guard turns null when that
    // happens.
    QPointer<QWidget> liberada(prestamo);
    QTRY_VERIFY(!liberada);

    auto *espera = w->findChild<QTimer *>(QStringLiteral("esperaPrestamo"));
    QVERIFY(espera);
    QCOMPARE(espera->interval(), 500);
    if (cuotaGuardada) {
        // The first try is made when the loan is saved, before any tick, so a matching instalment
        // never leaves the timer running.
        QVERIFY(!espera->isActive());
        QVERIFY(mundo.mensajes().texts().isEmpty());
        return;
    }
    QVERIFY2(espera->isActive(), "the wait runs on the timer");
    // The window answers meanwhile.
    hijo<QTabWidget>(w.get(), QStringLiteral("TabControl1"))->setCurrentIndex(0);
    QCoreApplication::processEvents();
    // The ticks are raised by hand to avoid waiting half a second for each. With the try made on
    // saving, these eight make nine, and there must be no message yet.
    for (int tic = 1; tic <= 8; ++tic)
        QMetaObject::invokeMethod(espera, "timeout");
    QVERIFY(mundo.mensajes().texts().isEmpty());
    QVERIFY(espera->isActive());
    QMetaObject::invokeMethod(espera, "timeout"); // the tenth try
    QCOMPARE(mundo.mensajes().texts(), QStringList { kMensajeCuota });
    QVERIFY(!espera->isActive());
    // A tick that arrives after the wait has ended must not repeat the message.
    QMetaObject::invokeMethod(espera, "timeout");
    QCOMPARE(mundo.mensajes().texts().size(), 1);
}

void TestPoliticasEstrategicas::everyTabOpensOnAFieldWithItsOwnAltKeys_data()
{
    QTest::addColumn<int>("pestana");
    QTest::newRow("análisis interno") << 0;
    QTest::newRow("análisis externo") << 1;
    QTest::newRow("tercera") << 2;
}

// The window opens with the keyboard on its first field, not on the tab bar
// where the letters typed at once are lost; each tab shows buttons with Alt
// keys of their own.
void TestPoliticasEstrategicas::everyTabOpensOnAFieldWithItsOwnAltKeys()
{
    QFETCH(int, pestana);
    Mundo mundo;
    const Modelo m;
    POLITICAS_PREPARAR(mundo, m, QStringLiteral("Conservas Peña"));
    auto w = abrir(mundo, m);
    QVERIFY(w);
    w->activateWindow();
    // Without an active window the application has no focus widget, and the check on the first
    // field would have nothing to look at.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTRY_VERIFY(QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget()));
    QWidget *foco = QApplication::focusWidget();
    QVERIFY2(!qobject_cast<QTabBar *>(foco) && !qobject_cast<QAbstractButton *>(foco),
             foco->metaObject()->className());
    auto *pestanas = hijo<QTabWidget>(w.get(), QStringLiteral("TabControl1"));
    // The third tab is closed under plan type 0; type 1 opens it. A model that already has the tab
    // enabled keeps its plan type.
    if (!pestanas->isTabEnabled(pestana))
        hijo<QComboBox>(w.get(), QStringLiteral("Combo2"))->setCurrentIndex(1);
    QVERIFY(pestanas->isTabEnabled(pestana));
    pestanas->setCurrentIndex(pestana);
    // Called after the change of tab, so that the buttons of that tab are the ones on show. Each
    // problem found is one text in the list, and a failure prints them all.
    const QStringList faltas = testsupport::faltasDeTeclas(*w);
    QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'|')));
}

// The moc file is included below because the Q_OBJECT class is declared in this .cpp and not in a
// header.
VENNICK_TEST_WIDGETS_MAIN(TestPoliticasEstrategicas)
#include "tst_politicasestrategicas.moc"
