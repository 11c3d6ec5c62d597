// merovane's wizard window on a fixture model: its steps and controls, the
// failed opening, the term lists, the sales and margin mirrors, the percent
// and money boxes, the step help and its right, the descriptions and the
// closing while a run holds the program's guard.
#include "businessplan/calc/runguard.h"
#include "businessplan/entry/widgets/columnasrejilla.h"
#include "businessplan/entry/widgets/pasocostes.h"
#include "businessplan/entry/widgets/pasoinversion.h"
#include "businessplan/entry/widgets/tests/wizardfixture.h"
#include "common/messagerecorder.h"
#include "common/numberreader.h"
#include "common/tests/support/sesionprueba.h"
#include "common/tests/support/teclasalt.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"
#include "common/widgets/teclado.h"
#include "common/widgets/numberbox.h"
#include "data/modelovigente.h"
#include "data/recordsetmodel.h"
#include "data/widgets/rejillaregistros.h"
#include "report/editortexto.h"
#include "report/widgets/vistatexto.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QShortcut>
#include <QToolButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <utility>

using namespace asistentetest;
using businessplan::IntroducirDatosFRM1;
using businessplan::mismoValor;

namespace {

template<class T> T *control(QWidget &v, const QString &nombre)
{
    T *c = v.findChild<T *>(nombre);
    if (!c)
        qWarning("no control %s", qPrintable(nombre));
    return c;
}

common::NumberBox *caja(QWidget &v, const QString &nombre)
{
    return control<common::NumberBox>(v, nombre);
}

// Types text into a box as the user does and takes it as the box's value.
bool escribir(common::NumberBox *c, const QString &texto)
{
    c->selectAll();
    QTest::keyClick(c, Qt::Key_Backspace);
    if (!texto.isEmpty())
        QTest::keyClicks(c, texto);
    return c->commitText();
}

QTabWidget *pasos(QWidget &v)
{
    return control<QTabWidget>(v, QStringLiteral("TabControl1"));
}

// A click on the tab of step `paso`, as the user changes step.
void clicPaso(QWidget &v, int paso)
{
    QTabBar *barra = pasos(v)->tabBar();
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(paso).center());
}

// The window shown and active, so that the focus moves as the user moves it.
bool mostrarActiva(QWidget &v)
{
    v.show();
    v.activateWindow();
    return QTest::qWaitForWindowExposed(&v) && QTest::qWaitFor([&] { return v.isActiveWindow(); });
}

// The window on the fixture model, opened, shown and active; null when it
// does not open. Its messages go to `mensajes` when given.
std::unique_ptr<IntroducirDatosFRM1> abiertaYActiva(Mundo &mundo, common::MessageService *mensajes = nullptr)
{
    auto v = mundo.ventana(mensajes);
    if (!v->Inicializar(IdEmpresa, IdAno) || !mostrarActiva(*v))
        return nullptr;
    return v;
}

// The description view focused, `texto` typed at its end.
bool escribirAlFinal(report::VistaTexto *vista, const QString &texto)
{
    vista->setFocus();
    if (!QTest::qWaitFor([vista] { return vista->hasFocus(); }))
        return false;
    QTest::keyClick(vista, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(vista, texto);
    return true;
}

// Into the box, its text typed over what it shows; the focus stays in it.
bool entrarYTeclear(common::NumberBox *c, const QString &texto)
{
    c->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([c] { return c->hasFocus(); }))
        return false;
    c->selectAll();
    QTest::keyClicks(c, texto);
    return true;
}

// The plan-row value of a column of the fixture model.
QVariant delPlan(Mundo &mundo, const QString &columna)
{
    return mundo.valor(QStringLiteral("SELECT %1 FROM mobe_datos WHERE idano = ?").arg(columna), { IdAno });
}

// The wizard's messages, the close's question answered with `respuesta`
// after `antesDeResponder` has run (the database mended while the user
// reads); any later question answers Cancelar, so that no retry loops.
class PreguntaDelCierre : public common::MessageRecorder
{
public:
    common::MessageAnswer respuesta = common::MessageAnswer::Cancel;
    std::function<void()> antesDeResponder;

protected:
    common::MessageAnswer showMessage(const common::MessageRequest &pregunta) override
    {
        if (pregunta.buttons == common::MessageButtons::YesNoCancel) {
            queueAnswer(std::exchange(respuesta, common::MessageAnswer::Cancel));
            if (antesDeResponder)
                std::exchange(antesDeResponder, {})();
        }
        return MessageRecorder::showMessage(pregunta);
    }
};

// Every write of the table's rows (the plan row by default) refused by the
// database while it stands.
bool prohibirEscritura(Mundo &mundo, bool prohibir, const QString &tabla = QStringLiteral("mobe_datos"))
{
    return plantest::ejecutar(mundo.db(),
                              prohibir
                                  ? QStringLiteral("CREATE TRIGGER sin_escritura BEFORE UPDATE ON %1 "
                                                   "BEGIN SELECT RAISE(ABORT, 'escritura prohibida'); END")
                                        .arg(tabla)
                                  : QStringLiteral("DROP TRIGGER sin_escritura"),
                              {});
}

bool esPreguntaDelCierre(const QString &texto)
{
    return texto.startsWith(QStringLiteral("Los datos introducidos no se han guardado."));
}

// The window closes at once, asking nothing.
bool cierraSinPreguntar(QWidget &v, PreguntaDelCierre &mensajes)
{
    mensajes.clear();
    const bool cerrada = v.close();
    const QStringList textos = mensajes.texts();
    if (std::any_of(textos.begin(), textos.end(), esPreguntaDelCierre))
        qWarning("the close asked: %s", qPrintable(textos.join(u'|')));
    return cerrada && std::none_of(textos.begin(), textos.end(), esPreguntaDelCierre);
}

// The message just before the close's question, the failure it follows,
// is `prefijo` and a cause.
bool diceElMotivo(const QStringList &textos, const QString &prefijo)
{
    const auto pregunta = std::find_if(textos.begin(), textos.end(), esPreguntaDelCierre);
    if (pregunta == textos.begin() || pregunta == textos.end())
        return false;
    const QString &motivo = *(pregunta - 1);
    return motivo.startsWith(prefijo) && motivo.size() > prefijo.size();
}


} // namespace

class TestIntroducirDatosFRM1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stepsAndControlsNamedAsTheWindow();
    void failedOpeningShowsItsErrorAndAnswersFalse();
    void openingMakesOnePlanRowAndListsEachTermOnce();
    void anotherModelOpensOnItsFirstStep();
    void openingPutsTheKeyboardOnTheFirstField();
    void boxesAreStoredAsTheKeyboardLeavesThem();
    void anEmptiedGrowthBoxIsStoredAsZero();
    void aRefusedSaveOnLeavingIsToldOnceAndKeptForTheClose();
    void helpBandTakesNoTyping();
    void tabPassesTheHelpBandBy_data();
    void tabPassesTheHelpBandBy();
    void termChoiceStoresMirrorsAndMarksTheChart();
    void storedTermOutsideTheListSelectsNothing();
    void salesAndMarginMirrorsSettleAfterOneExchange_data();
    void salesAndMarginMirrorsSettleAfterOneExchange();
    void boxesFormatPercentLiterallyAndMoneyWithFixedSeparators();
    void matrixBoxesRangeAndFocusColours();
    void stepHelpShownAndStoredOnlyWithTheRight_data();
    void stepHelpShownAndStoredOnlyWithTheRight();
    void helpRightOfTheSignedInUser_data();
    void helpRightOfTheSignedInUser();
    void editingNoticeKeepsTheStepButShowsTheTargetsHelp();
    void stepZeroHidesTheHelpAndShowsThePrefilledDescription();
    void descriptionPictureFromOutsideIsNeitherShownNorFetched();
    void descriptionPageFollowsTheLocale_data();
    void descriptionPageFollowsTheLocale();
    void runInProgressKeepsTheStepAndTheWindow();
    void typedEntryIsCheckedWhereItIsTyped_data();
    void typedEntryIsCheckedWhereItIsTyped();
    void escAndTheCloseBoxStoreTheBoxBeingTyped_data();
    void escAndTheCloseBoxStoreTheBoxBeingTyped();
    void salirTrasUnGuardadoFallido_data();
    void salirTrasUnGuardadoFallido();
    void refusedDescriptionIsToldAndKeptAtTheClose();
    void salirTrasUnaLineaNoGuardada_data();
    void salirTrasUnaLineaNoGuardada();
    void refusedTextKeepsTheStepAndTheRun();
    void hostilePasteIsRefusedWithItsReason();
    void descriptionIsStoredAsItsStepIsLeft();
    void descriptionPageFitsItsViewAndTypingUndoes();
    void stepFourShowsTheFundingOfTheDataAsTheyAreNow();
    void helpBandShowsEachStepsHelp_data();
    void helpBandShowsEachStepsHelp();
    void everyButtonOfAStepHasItsOwnAltKey_data();
    void everyButtonOfAStepHasItsOwnAltKey();
    void formatButtonsAnswerTheKeysTheirTooltipsName();
    void ctrlTabChangesTheStepFromAComboAndAGrid_data();
    void ctrlTabChangesTheStepFromAComboAndAGrid();
};

void TestIntroducirDatosFRM1::stepsAndControlsNamedAsTheWindow()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QCOMPARE(v->objectName(), QStringLiteral("IntroducirDatosFRM1"));
    QCOMPARE(v->size(), common::twipsRect(0, 0, 16800, 10050).size());
    QTabWidget *t = pasos(*v);
    QVERIFY(t);
    const QStringList titulos { QStringLiteral("Datos Iniciales"),
                                QStringLiteral("Paso 1: Estructura de Costes"),
                                QStringLiteral("Paso 2: Presupuesto de Inversión"),
                                QStringLiteral("Paso 3: Proyecciones de ingresos y gastos"),
                                QStringLiteral("Paso 4: Estructura Financiera"),
                                QStringLiteral("Paso 5: CMI") };
    QCOMPARE(t->count(), 6);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(t->tabText(i), titulos[i]);
    QCOMPARE(t->widget(1), static_cast<QWidget *>(&v->pasoCostes()));
    for (const char *n : { "empresavaloradora", "EmpresaValorada" })
        QVERIFY(control<QLineEdit>(*v, QString::fromLatin1(n)));
    QVERIFY(control<QCheckBox>(*v, QStringLiteral("autoempleo")));
    for (const char *n : { "tasa_impositiva", "tasa_libre_riesgo", "ventas_mensuales", "c5(2)",
                           "Porcentaje_iva_soportado", "porcentaje_iva_repercutido", "c51(2)", "c51(17)",
                           "TDBNumber4", "margen_contribucion1", "ventas_mensuales1" })
        QVERIFY(caja(*v, QString::fromLatin1(n)));
    for (int i = 0; i < 4; ++i)
        QVERIFY(control<QComboBox>(*v, QStringLiteral("Combo1(%1)").arg(i)));
    for (int i = 0; i <= 20; ++i)
        QVERIFY(control<QLabel>(*v, QStringLiteral("ayuda(%1)").arg(i)));
    auto *descripciones = control<QTabBar>(*v, QStringLiteral("TabDescripciones"));
    QVERIFY(descripciones);
    QCOMPARE(descripciones->tabText(0), QStringLiteral("Descripción del Proyecto"));
    QCOMPARE(descripciones->tabText(1), QStringLiteral("Descripción del Producto"));
    QCOMPARE(control<QPushButton>(*v, QStringLiteral("CalcularGrafico"))->text(),
             QStringLiteral("&Calcular Gráfico"));
    auto *informe = control<QPushButton>(*v, QStringLiteral("InformeCliente"));
    QCOMPARE(informe->text(), QStringLiteral("&Informe para el Emprendedor"));
    QVERIFY(!informe->isEnabled());
    for (const char *n : { "Copiar", "Pegar", "Cortar" })
        QVERIFY(control<QPushButton>(*v, QString::fromLatin1(n)));
    QVERIFY(control<report::VistaTexto>(*v, QStringLiteral("Texto")));
}

void TestIntroducirDatosFRM1::failedOpeningShowsItsErrorAndAnswersFalse()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    // Without its staff table the entry cannot bind the model.
    QVERIFY(plantest::ejecutar(mundo.db(), QStringLiteral("DROP TABLE mobe_sueldos_y_salarios")));
    auto v = mundo.ventana();
    QVERIFY(!v->Inicializar(IdEmpresa, IdAno));
    const auto ultimo = mundo.mensajes().last();
    QVERIFY2(ultimo.text.startsWith(QStringLiteral("Error en Inicializar: ")), qPrintable(ultimo.text));
    QVERIFY(ultimo.text.size() > QStringLiteral("Error en Inicializar: ").size());
    QCOMPARE(ultimo.icon, common::MessageIcon::Critical);
    QVERIFY(!v->isVisible());
}

// The one window bound again to another model starts on Datos Iniciales,
// not on the step the last model was left on; the same model again keeps
// its step.
void TestIntroducirDatosFRM1::anotherModelOpensOnItsFirstStep()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    clicPaso(*v, 3);
    QCOMPARE(pasos(*v)->currentIndex(), 3);
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    QCOMPARE(pasos(*v)->currentIndex(), 3);
    QVERIFY(plantest::ejecutar(mundo.db(),
                               QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (?, ?)"),
                               { IdAno + 100, IdEmpresa }));
    QVERIFY(v->Inicializar(IdEmpresa, IdAno + 100));
    QCOMPARE(pasos(*v)->currentIndex(), 0);
}

// What is typed as soon as the window opens lands in its first field (not
// in the steps' tab bar, where it went nowhere).
void TestIntroducirDatosFRM1::openingPutsTheKeyboardOnTheFirstField()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    auto *valoradora = control<QLineEdit>(*v, QStringLiteral("empresavaloradora"));
    QVERIFY(valoradora);
    QTRY_COMPARE(QApplication::focusWidget(), valoradora);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Asesores Pisuerga"));
    QCOMPARE(valoradora->text(), QStringLiteral("Asesores Pisuerga"));
}

// What is typed in a box of the plan row is in the database once the
// keyboard leaves the box, with the window still open (a program that ends
// before its window closes keeps it): a text, a tax rate, and the margin of
// step 1 reached by Ctrl+PgDown.
void TestIntroducirDatosFRM1::boxesAreStoredAsTheKeyboardLeavesThem()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    const auto guardado = [&mundo](const char *columna) {
        return mundo.valor(QStringLiteral("SELECT %1 FROM mobe_datos WHERE idano = ?").arg(QLatin1String(columna)),
                           { IdAno });
    };
    auto *valoradora = control<QLineEdit>(*v, QStringLiteral("empresavaloradora"));
    QTRY_COMPARE(QApplication::focusWidget(), valoradora);
    QTest::keyClicks(valoradora, QStringLiteral("Gestoria Najerilla"));
    QTest::keyClick(valoradora, Qt::Key_Tab);
    QCOMPARE(guardado("empresavaloradora").toString(), QStringLiteral("Gestoria Najerilla"));
    QWidget *tasa = caja(*v, QStringLiteral("tasa_impositiva"));
    QVERIFY(tasa);
    tasa->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(tasa, QStringLiteral("15"));
    QTest::keyClick(tasa, Qt::Key_Tab);
    QCOMPARE(guardado("tasa_impositiva").toDouble(), 15.0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    QTRY_COMPARE(pasos(*v)->currentIndex(), 1);
    QWidget *margen = v->pasoCostes().margen_contribucion();
    margen->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(margen, QStringLiteral("62"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(guardado("margen_contribucion").toDouble(), 62.0);
    for (const QString &t : mundo.mensajes().texts())
        QVERIFY2(!t.startsWith(QStringLiteral("Error")), qPrintable(t));
}

// A growth box shows 0 as an empty box: emptied by the user it stores 0, as
// it looks, not a missing value that would stop the plan's run at its year.
void TestIntroducirDatosFRM1::anEmptiedGrowthBoxIsStoredAsZero()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    clicPaso(*v, 3);
    QTRY_COMPARE(pasos(*v)->currentIndex(), 3);
    const auto guardado = [&mundo] {
        return mundo.valor(QStringLiteral("SELECT generales1 FROM mobe_datos WHERE idano = ?"), { IdAno });
    };
    common::NumberBox *generales = caja(*v, QStringLiteral("c51(14)"));
    QVERIFY(generales);
    generales->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(generales, QStringLiteral("3"));
    QTest::keyClick(generales, Qt::Key_Tab);
    QCOMPARE(guardado().toDouble(), 3.0);
    generales->setFocus(Qt::TabFocusReason);
    QTest::keyClick(generales, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(generales, Qt::Key_Backspace);
    QTest::keyClick(generales, Qt::Key_Tab);
    const QVariant vacio = guardado();
    QVERIFY2(!vacio.isNull(), "an emptied growth box stored a missing value");
    QCOMPARE(vacio.toDouble(), 0.0);
    QCOMPARE(generales->text(), QString());
}

// A database that refuses the plan row: leaving the typed box tells it once;
// moving on through the boxes tells nothing more and loses nothing: what was
// typed stays held, and the close stores it once writing works again.
void TestIntroducirDatosFRM1::aRefusedSaveOnLeavingIsToldOnceAndKeptForTheClose()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo, true);
    PreguntaDelCierre mensajes;
    auto v = abiertaYActiva(mundo, &mensajes);
    QVERIFY(v);
    clicPaso(*v, 3);
    QTRY_COMPARE(pasos(*v)->currentIndex(), 3);
    const auto errores = [&mensajes] {
        int n = 0;
        for (const QString &t : mensajes.texts())
            n += t.contains(QStringLiteral("Error en UPDATE: ")) ? 1 : 0;
        return n;
    };
    QVERIFY(prohibirEscritura(mundo, true));
    mensajes.clear();
    common::NumberBox *ventas = caja(*v, QStringLiteral("ventas_mensuales"));
    QVERIFY(entrarYTeclear(ventas, QStringLiteral("777")));
    QTest::keyClick(ventas, Qt::Key_Tab);
    QCOMPARE(errores(), 1);
    common::NumberBox *generales = caja(*v, QStringLiteral("c51(14)"));
    QVERIFY(entrarYTeclear(generales, QStringLiteral("2")));
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(errores(), 1);
    QVERIFY(prohibirEscritura(mundo, false));
    QVERIFY(cierraSinPreguntar(*v, mensajes));
    QCOMPARE(delPlan(mundo, QStringLiteral("ventas_mensuales")).toDouble(), 777.0);
    QCOMPARE(delPlan(mundo, QStringLiteral("generales1")).toDouble(), 2.0);
}

// Keys typed into the help band, also by one with the right to store help
// when help is not being written, leave the step's help as it is.
void TestIntroducirDatosFRM1::helpBandTakesNoTyping()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    mundo.derechoAyuda = true;
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    clicPaso(*v, 3);
    auto *ayuda = control<QTextEdit>(*v, QStringLiteral("textoayuda"));
    QVERIFY(ayuda && ayuda->isVisible());
    const QString antes = ayuda->toPlainText();
    QTest::mouseClick(ayuda->viewport(), Qt::LeftButton);
    QTest::keyClick(ayuda, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(ayuda, QStringLiteral("xyz"));
    QCOMPARE(ayuda->toPlainText(), antes);
}

void TestIntroducirDatosFRM1::tabPassesTheHelpBandBy_data()
{
    QTest::addColumn<int>("paso");
    QTest::addColumn<QString>("ultimo");
    QTest::addColumn<bool>("escribiendo");
    QTest::newRow("step 3") << 3 << "c51(17)" << false;
    QTest::newRow("step 1, a button last") << 1 << "EliminarTrabajdor" << false;
    QTest::newRow("step 4") << 4 << "PrestamosBancarios" << false;
    // Help being written: the band takes typing, yet Tab moves on.
    QTest::newRow("step 3, help being written") << 3 << "c51(17)" << true;
}

// The help band is read, not filled in: Tab from the step's last control
// goes on without stopping there, and Tab or Shift+Tab in the band (reached
// by a click) leaves it as from any control, its text untouched.
void TestIntroducirDatosFRM1::tabPassesTheHelpBandBy()
{
    QFETCH(int, paso);
    QFETCH(QString, ultimo);
    QFETCH(bool, escribiendo);
    common::instalarEnterEnBotones(*QCoreApplication::instance());
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    mundo.derechoAyuda = escribiendo;
    common::ProgramContext &contexto = common::ProgramContext::current();
    contexto.programa().EscribiendoAyuda = escribiendo;
    const auto restaurar = qScopeGuard([&] { contexto.programa().EscribiendoAyuda = false; });
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    clicPaso(*v, paso);
    QTRY_COMPARE(pasos(*v)->currentIndex(), paso);
    auto *ayuda = control<QTextEdit>(*v, QStringLiteral("textoayuda"));
    QVERIFY(ayuda && ayuda->isVisible());
    QCOMPARE(ayuda->isReadOnly(), !escribiendo);
    const QString texto = ayuda->toPlainText();

    auto *w = control<QWidget>(*v, ultimo);
    QVERIFY(w);
    w->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(w->hasFocus());
    QTest::keyClick(w, Qt::Key_Tab);
    QWidget *siguiente = QApplication::focusWidget();
    QVERIFY(siguiente && siguiente != w);
    QVERIFY2(siguiente != ayuda, "Tab stopped in the help band");
    // Back the other way from there: the last control again.
    QTest::keyClick(siguiente, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), w);

    for (const auto &[tecla, modificadores] :
         { std::pair { Qt::Key_Tab, Qt::KeyboardModifiers() },
           std::pair { Qt::Key_Backtab, Qt::KeyboardModifiers(Qt::ShiftModifier) } }) {
        QTest::mouseClick(ayuda->viewport(), Qt::LeftButton);
        QTRY_VERIFY(ayuda->hasFocus());
        QTest::keyClick(ayuda, tecla, modificadores);
        QTRY_VERIFY2(!ayuda->hasFocus(), qPrintable(QKeySequence(tecla | modificadores).toString()));
        QCOMPARE(ayuda->toPlainText(), texto);
    }
}

void TestIntroducirDatosFRM1::openingMakesOnePlanRowAndListsEachTermOnce()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QVERIFY2(v->Inicializar(IdEmpresa, IdAno), qPrintable(mundo.mensajes().texts().join(u'|')));
    QVERIFY2(v->Inicializar(IdEmpresa, IdAno), qPrintable(mundo.mensajes().texts().join(u'|')));
    QCOMPARE(
        mundo.valor(QStringLiteral("SELECT COUNT(*) FROM mobe_datos WHERE idano = ?"), { IdAno }).toInt(), 1);
    // The valued company shows in its bound box, the terms as "Contado".
    QCOMPARE(control<QLineEdit>(*v, QStringLiteral("EmpresaValorada"))->text(), NombreEmpresa);
    QCOMPARE(caja(*v, QStringLiteral("TDBNumber4"))->value().toDouble(), 10.0);
    for (int i = 0; i < 4; ++i) {
        QComboBox *c = control<QComboBox>(*v, QStringLiteral("Combo1(%1)").arg(i));
        QCOMPARE(c->count(), 4);
        QCOMPARE(c->currentText(), QStringLiteral("Contado"));
    }
}

void TestIntroducirDatosFRM1::termChoiceStoresMirrorsAndMarksTheChart()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    auto *image8 = control<QLabel>(*v, QStringLiteral("Image8"));
    image8->setPixmap(QPixmap(10, 10));
    auto *informe = control<QPushButton>(*v, QStringLiteral("InformeCliente"));
    informe->setEnabled(true);
    QComboBox *proveedores = control<QComboBox>(*v, QStringLiteral("Combo1(2)"));
    QCOMPARE(proveedores->itemText(3), QStringLiteral("A 90 Días"));
    proveedores->setCurrentIndex(3);
    Q_EMIT proveedores->activated(3);
    QCOMPARE(control<QComboBox>(*v, QStringLiteral("Combo1(3)"))->currentIndex(), 3);
    QCOMPARE(control<QComboBox>(*v, QStringLiteral("Combo1(1)"))->currentIndex(), 0);
    QVERIFY(image8->pixmap().isNull());
    QVERIFY(!informe->isEnabled());
    QCOMPARE(
        mundo
            .valor(QStringLiteral("SELECT politica_cobros_pagos_proveedores FROM mobe_datos WHERE idano = ?"),
                   { IdAno })
            .toInt(),
        90);
    QCOMPARE(
        mundo
            .valor(QStringLiteral("SELECT politica_cobros_pagos_clientes FROM mobe_datos WHERE idano = ?"),
                   { IdAno })
            .toInt(),
        1);
}

void TestIntroducirDatosFRM1::storedTermOutsideTheListSelectsNothing()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    QComboBox *clientes = control<QComboBox>(*v, QStringLiteral("Combo1(0)"));
    clientes->setCurrentIndex(2);
    QVERIFY(plantest::ejecutar(
        mundo.db(),
        QStringLiteral("UPDATE mobe_datos SET politica_cobros_pagos_clientes = 45 WHERE idano = ?"),
        { IdAno }));
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    // Emptied and filled again, then no choice shown for 45 days in either
    // list of the pair, and the stored 45 kept through the closing.
    QCOMPARE(clientes->count(), 4);
    QCOMPARE(clientes->currentIndex(), -1);
    QCOMPARE(control<QComboBox>(*v, QStringLiteral("Combo1(1)"))->currentIndex(), -1);
    QCOMPARE(control<QComboBox>(*v, QStringLiteral("Combo1(2)"))->currentText(), QStringLiteral("Contado"));
    QCOMPARE(caja(*v, QStringLiteral("Politica_CobrosPagos_clientes"))->value().toInt(), 45);
    v->show();
    QVERIFY(v->close());
    QCOMPARE(delPlan(mundo, QStringLiteral("politica_cobros_pagos_clientes")).toInt(), 45);
}

void TestIntroducirDatosFRM1::salesAndMarginMirrorsSettleAfterOneExchange_data()
{
    QTest::addColumn<QString>("escrita");
    QTest::addColumn<QString>("espejo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("esperado");
    // The changes each box reports: an emptied box gets its 0 back.
    QTest::addColumn<int>("cambiosEscrita");
    QTest::addColumn<int>("cambiosEspejo");
    QTest::newRow("ventas en el paso 3") << "ventas_mensuales"
                                         << "ventas_mensuales1"
                                         << "4000" << 4000.0 << 1 << 1;
    QTest::newRow("ventas en el paso 5") << "ventas_mensuales1"
                                         << "ventas_mensuales"
                                         << "4000" << 4000.0 << 1 << 1;
    QTest::newRow("ventas vaciadas en el paso 3") << "ventas_mensuales"
                                                  << "ventas_mensuales1"
                                                  << "" << 0.0 << 2 << 2;
    QTest::newRow("ventas vaciadas en el paso 5") << "ventas_mensuales1"
                                                  << "ventas_mensuales"
                                                  << "" << 0.0 << 2 << 1;
    QTest::newRow("margen en el paso 1") << "margen_contribucion"
                                         << "margen_contribucion1"
                                         << "35" << 35.0 << 1 << 1;
    QTest::newRow("margen vaciado en el paso 5") << "margen_contribucion1"
                                                 << "margen_contribucion"
                                                 << "" << 0.0 << 2 << 1;
}

void TestIntroducirDatosFRM1::salesAndMarginMirrorsSettleAfterOneExchange()
{
    QFETCH(QString, escrita);
    QFETCH(QString, espejo);
    QFETCH(QString, texto);
    QFETCH(double, esperado);
    QFETCH(int, cambiosEscrita);
    QFETCH(int, cambiosEspejo);
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    v->show();
    common::NumberBox *a = caja(*v, escrita);
    common::NumberBox *b = caja(*v, espejo);
    QVERIFY(a && b);
    QVERIFY(escribir(a, QStringLiteral("12")));
    auto *informe = control<QPushButton>(*v, QStringLiteral("InformeCliente"));
    informe->setEnabled(true);
    QSignalSpy cambiosA(a, &common::NumberBox::valueChanged);
    QSignalSpy cambiosB(b, &common::NumberBox::valueChanged);
    QVERIFY(escribir(a, texto));
    QCOMPARE(a->value().toDouble(), esperado);
    QCOMPARE(b->value().toDouble(), esperado);
    QVERIFY(!a->isNull() && !b->isNull());
    QCOMPARE(cambiosA.count(), cambiosEscrita);
    QCOMPARE(cambiosB.count(), cambiosEspejo);
    QVERIFY(!informe->isEnabled());
    if (escrita.startsWith(u"ventas"))
        QCOMPARE(caja(*v, QStringLiteral("c5(2)"))->value().toDouble(), 12 * esperado);
}

void TestIntroducirDatosFRM1::boxesFormatPercentLiterallyAndMoneyWithFixedSeparators()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    common::NumberBox *iva = caja(*v, QStringLiteral("Porcentaje_iva_soportado"));
    iva->setValue(16.0);
    QCOMPARE(iva->text(), QStringLiteral("16,00 %"));
    common::NumberBox *ventas = caja(*v, QStringLiteral("ventas_mensuales"));
    const QList<QPair<QVariant, QString>> casos { { 1234.5, QStringLiteral("1.234,50 €") },
                                                  { -3.0, QStringLiteral("-3,00 €") },
                                                  { 0.0, QStringLiteral("0,00 €") } };
    for (const auto &[valor, textoEsperado] : casos) {
        ventas->setValue(valor);
        QCOMPARE(ventas->text(), textoEsperado);
        if (valor.toDouble() == -3.0)
            QCOMPARE(caja(*v, QStringLiteral("c5(2)"))->text(), QStringLiteral("-36,00 €"));
    }
}

void TestIntroducirDatosFRM1::matrixBoxesRangeAndFocusColours()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    pasos(*v)->setCurrentIndex(3);
    v->show();
    QVERIFY(QTest::qWaitForWindowExposed(v.get()));
    common::NumberBox *c = caja(*v, QStringLiteral("c51(7)"));
    for (const QString &t : { QStringLiteral("-99"), QStringLiteral("1000") })
        QVERIFY2(escribir(c, t), qPrintable(t));
    QVERIFY(!escribir(c, QStringLiteral("-99,01")));
    QCOMPARE(c->value().toDouble(), 1000.0);
    // The refused text mended, or the window would keep it open.
    QVERIFY(escribir(c, QStringLiteral("1000")));

    v->activateWindow();
    c->setFocus();
    QTRY_VERIFY(c->hasFocus());
    QCOMPARE(c->palette().color(QPalette::Base), QColor(0, 0, 255));
    QCOMPARE(c->palette().color(QPalette::Text), QColor(255, 255, 255));
    QTRY_COMPARE(c->selectedText(), c->text());
    caja(*v, QStringLiteral("c51(8)"))->setFocus();
    QTRY_VERIFY(!c->hasFocus());
    QCOMPARE(c->palette().color(QPalette::Base), QColor(255, 255, 255));
    QCOMPARE(c->palette().color(QPalette::Text), QColor(0, 0, 0));
    // The value typed went into the plan row (mmpp2).
    v->close();
    QCOMPARE(
        mundo.valor(QStringLiteral("SELECT mmpp2 FROM mobe_datos WHERE idano = ?"), { IdAno }).toDouble(),
        1000.0);
}

void TestIntroducirDatosFRM1::stepHelpShownAndStoredOnlyWithTheRight_data()
{
    QTest::addColumn<bool>("derecho");
    QTest::newRow("con el derecho") << true;
    QTest::newRow("sin el derecho") << false;
}

void TestIntroducirDatosFRM1::stepHelpShownAndStoredOnlyWithTheRight()
{
    QFETCH(bool, derecho);
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    mundo.derechoAyuda = derecho;
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    auto *ayuda = control<QTextEdit>(*v, QStringLiteral("textoayuda"));
    ayuda->setPlainText(QStringLiteral("antes"));
    v->PonerTextoAyuda(3, 0);
    QVERIFY(ayuda->document()->isEmpty());
    QVERIFY(!ayuda->isHidden());

    pasos(*v)->setCurrentIndex(1);
    v->pasoCostes().TabControl3()->setCurrentIndex(2);
    const int pitidos = mundo.mensajes().beepCount();
    const auto contar = [&] {
        return mundo.valor(QStringLiteral("SELECT COUNT(*) FROM ayuda WHERE nombreformulario = 'paso12'"))
            .toInt();
    };
    for (const QString &texto : { QStringLiteral("Primera ayuda"), QStringLiteral("Segunda ayuda") }) {
        ayuda->setPlainText(texto);
        QTest::keyClick(ayuda, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(contar(), derecho ? 1 : 0);
        if (derecho)
            QVERIFY(mundo.valor(QStringLiteral("SELECT texto FROM ayuda WHERE nombreformulario = 'paso12'"))
                        .toString()
                        .contains(texto));
    }
    QCOMPARE(mundo.mensajes().beepCount() - pitidos, derecho ? 2 : 0);
    // The text the key left stays as it was either way.
    QCOMPARE(ayuda->toPlainText(), QStringLiteral("Segunda ayuda"));
}

void TestIntroducirDatosFRM1::helpRightOfTheSignedInUser_data()
{
    QTest::addColumn<bool>("escribiendo");
    QTest::addColumn<bool>("conectado");
    QTest::addColumn<bool>("administrador");
    QTest::addColumn<bool>("derecho");
    QTest::newRow("usuario") << false << true << false << false;
    QTest::newRow("administrador") << false << true << true << true;
    QTest::newRow("administrador sin sesión") << false << false << true << false;
    QTest::newRow("escritura de ayudas") << true << true << false << true;
}

void TestIntroducirDatosFRM1::helpRightOfTheSignedInUser()
{
    QFETCH(bool, escribiendo);
    QFETCH(bool, conectado);
    QFETCH(bool, administrador);
    QFETCH(bool, derecho);
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    testsupport::SesionPrueba sesion;
    sesion.conectado = conectado;
    sesion.administrador = administrador;
    common::ProgramContext &contexto = common::ProgramContext::current();
    contexto.setSession(&sesion);
    contexto.programa().EscribiendoAyuda = escribiendo;
    const auto restaurar = qScopeGuard([&] {
        contexto.setSession(nullptr);
        contexto.programa().EscribiendoAyuda = false;
    });
    QCOMPARE(IntroducirDatosFRM1::derechoAyudaPrograma(), derecho);
}

void TestIntroducirDatosFRM1::editingNoticeKeepsTheStepButShowsTheTargetsHelp()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    QVERIFY(plantest::ejecutar(
        mundo.db(), QStringLiteral("INSERT INTO ayuda (idayuda, nombreformulario, texto) VALUES (?, ?, ?)"),
        { 7001, QStringLiteral("paso30"), QStringLiteral("<p>Las ventas del primer año</p>") }));
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    QTabWidget *t = pasos(*v);
    t->setCurrentIndex(1);
    control<QLabel>(*v, QStringLiteral("Label37"))->show();
    QVERIFY(v->pasoCostes().avisoEdicionVisible());
    t->setCurrentIndex(3);
    QCOMPARE(t->currentIndex(), 1);
    auto *ayuda = control<QTextEdit>(*v, QStringLiteral("textoayuda"));
    QCOMPARE(ayuda->toPlainText(), QStringLiteral("Las ventas del primer año"));
    control<QLabel>(*v, QStringLiteral("Label37"))->hide();
    t->setCurrentIndex(3);
    QCOMPARE(t->currentIndex(), 3);
}

void TestIntroducirDatosFRM1::stepZeroHidesTheHelpAndShowsThePrefilledDescription()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    QTabWidget *t = pasos(*v);
    t->setCurrentIndex(3);
    auto *ayuda = control<QTextEdit>(*v, QStringLiteral("textoayuda"));
    QVERIFY(!ayuda->isHidden());
    t->setCurrentIndex(0);
    QVERIFY(ayuda->isHidden());
    report::EditorTexto &texto = control<report::VistaTexto>(*v, QStringLiteral("Texto"))->editor();
    QCOMPARE(texto.texto().trimmed(), QStringLiteral("El proyecto consiste en..."));
    control<QTabBar>(*v, QStringLiteral("TabDescripciones"))->setCurrentIndex(1);
    QCOMPARE(texto.texto().trimmed(), QStringLiteral("El producto es..."));
    // An edit is stored when the window closes.
    texto.insertarTextoPlano(QStringLiteral(" Piezas de madera."));
    v->show();
    v->close();
    QVERIFY(
        mundo
            .valor(QStringLiteral("SELECT descripcion FROM mobe_descripciones WHERE idano = ? AND tipo = 1"),
                   { IdAno })
            .toString()
            .contains(QStringLiteral("Piezas de madera.")));
}

void TestIntroducirDatosFRM1::descriptionPictureFromOutsideIsNeitherShownNorFetched()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    // A picture outside the two folders, on disk and on the network.
    const QString fuera = mundo.carpeta() + QStringLiteral("/fuera.png");
    QImage(8, 8, QImage::Format_RGB32).save(fuera);
    const QString html
        = QStringLiteral("<p>Con foto <img src=\"file://%1\"><img src=\"http://127.0.0.1:9/x.png\"></p>")
              .arg(fuera);
    QVERIFY(plantest::ejecutar(
        mundo.db(),
        QStringLiteral("INSERT INTO mobe_descripciones (idmobe_descripciones, idempresa, idano, "
                       "tipo, descripcion) VALUES (?, ?, ?, 0, ?)"),
        { 9100, IdEmpresa, IdAno, html }));
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    pasos(*v)->setCurrentIndex(3);
    pasos(*v)->setCurrentIndex(0);
    report::EditorTexto &texto = control<report::VistaTexto>(*v, QStringLiteral("Texto"))->editor();
    QVERIFY(texto.texto().contains(QStringLiteral("Con foto")));
    QTextDocument *doc = texto.documento();
    for (const QString &ref :
         { QString(QStringLiteral("file://") + fuera), QStringLiteral("http://127.0.0.1:9/x.png") }) {
        const QVariant r = doc->resource(QTextDocument::ImageResource, QUrl(ref));
        QVERIFY2(!r.isValid() || r.value<QImage>().isNull() || r.value<QImage>().size() != QSize(8, 8),
                 qPrintable(ref));
    }
}

void TestIntroducirDatosFRM1::descriptionPageFollowsTheLocale_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<int>("ancho");
    QTest::addColumn<int>("alto");
    QTest::newRow("España: A4") << "es_ES" << 11906 << 16837;
    QTest::newRow("Estados Unidos: carta") << "en_US" << 12240 << 15840;
}

void TestIntroducirDatosFRM1::descriptionPageFollowsTheLocale()
{
    QFETCH(QString, idioma);
    QFETCH(int, ancho);
    QFETCH(int, alto);
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    const QLocale previo;
    QLocale::setDefault(QLocale(idioma));
    const auto restaurar = qScopeGuard([&] { QLocale::setDefault(previo); });
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    report::EditorTexto &texto = control<report::VistaTexto>(*v, QStringLiteral("Texto"))->editor();
    QCOMPARE(texto.PageWidth(), ancho);
    QCOMPARE(texto.PageHeight(), alto);
}

void TestIntroducirDatosFRM1::runInProgressKeepsTheStepAndTheWindow()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo, true);
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    v->show();
    QVERIFY(QTest::qWaitForWindowExposed(v.get()));
    {
        businessplan::CDatos calculo(mundo.plan().entradas());
        businessplan::RunGuard guardia(calculo);
        QVERIFY(guardia.acquired());
        pasos(*v)->setCurrentIndex(3);
        QCOMPARE(pasos(*v)->currentIndex(), 0);
        QVERIFY(!v->close());
        QVERIFY(v->isVisible());
        QTRY_VERIFY(!pasos(*v)->widget(0)->isEnabled());
    }
    QTRY_VERIFY(pasos(*v)->widget(0)->isEnabled());
    pasos(*v)->setCurrentIndex(3);
    QCOMPARE(pasos(*v)->currentIndex(), 3);
    QVERIFY(v->close());
}

// What is typed in a box is read as the window shows numbers and checked
// against the box's limits as it is left: a refused text says why, keeps
// the focus and changes nothing, in the box, its mirror or the plan row.
void TestIntroducirDatosFRM1::typedEntryIsCheckedWhereItIsTyped_data()
{
    QTest::addColumn<int>("paso");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("espejo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QVariant>("valor"); // invalid: refused
    QTest::addColumn<QString>("mensaje");
    // The message names the field and its range. A margin is a share of a
    // sale: 0 to 100 %.
    const QString rango = QStringLiteral("El stock de seguridad debe estar entre 0 % y 100 %.");
    const QString margen = QStringLiteral("El margen de contribución debe estar entre 0 % y 100 %.");
    QTest::newRow("margen del paso 1 a 250 %") << 1 << "margen_contribucion"
                                               << "margen_contribucion"
                                               << "margen_contribucion1"
                                               << "250" << QVariant() << margen;
    QTest::newRow("margen del paso 1 a -30 %") << 1 << "margen_contribucion"
                                               << "margen_contribucion"
                                               << "margen_contribucion1"
                                               << "-30" << QVariant() << margen;
    QTest::newRow("stock de seguridad a 250 %")
        << 1 << "stock_seguridad" << "stock_seguridad" << "" << "250" << QVariant() << rango;
    QTest::newRow("stock de seguridad a -30 %")
        << 1 << "stock_seguridad" << "stock_seguridad" << "" << "-30" << QVariant() << rango;
    QTest::newRow("margen del paso 5 a 250 %") << 5 << "margen_contribucion1"
                                               << "margen_contribucion"
                                               << "margen_contribucion"
                                               << "250" << QVariant() << margen;
    QTest::newRow("margen del paso 5 a -30 %") << 5 << "margen_contribucion1"
                                               << "margen_contribucion"
                                               << "margen_contribucion"
                                               << "-30" << QVariant() << margen;
    QTest::newRow("IVA soportado a 150 %") << 3 << "Porcentaje_iva_soportado"
                                           << "iva_soportado"
                                           << ""
                                           << "150" << QVariant()
                                           << "El IVA soportado debe estar entre 0 % y 100 %.";
    QTest::newRow("IVA repercutido a -5 %") << 3 << "porcentaje_iva_repercutido"
                                            << "iva_repercutido"
                                            << ""
                                            << "-5" << QVariant()
                                            << "El IVA repercutido debe estar entre 0 % y 100 %.";
    QTest::newRow("tasa impositiva a -10 %") << 0 << "tasa_impositiva" << "tasa_impositiva" << ""
                                             << "-10" << QVariant()
                                             << "La tasa impositiva debe estar entre 0 % y 100 %.";
    QTest::newRow("margen ilegible") << 1 << "margen_contribucion" << "margen_contribucion"
                                     << "margen_contribucion1" << "2x5" << QVariant()
                                     << common::typedNumberMessage(QStringLiteral("2x5"));
    QTest::newRow("margen en el límite") << 1 << "margen_contribucion"
                                         << "margen_contribucion"
                                         << "margen_contribucion1"
                                         << "0" << QVariant(0.0) << "";
    QTest::newRow("margen con coma decimal") << 5 << "margen_contribucion1" << "margen_contribucion"
                                             << "margen_contribucion" << "45,5" << QVariant(45.5) << "";
    QTest::newRow("variación con punto decimal")
        << 3 << "c51(2)" << "ventas1" << "" << "2.5" << QVariant(2.5) << "";
    QTest::newRow("ventas con miles") << 3 << "ventas_mensuales" << "ventas_mensuales"
                                      << "ventas_mensuales1" << "12.000" << QVariant(12000.0) << "";
}

void TestIntroducirDatosFRM1::typedEntryIsCheckedWhereItIsTyped()
{
    QFETCH(int, paso);
    QFETCH(QString, nombre);
    QFETCH(QString, columna);
    QFETCH(QString, espejo);
    QFETCH(QString, texto);
    QFETCH(QVariant, valor);
    QFETCH(QString, mensaje);
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    clicPaso(*v, paso);
    QCOMPARE(pasos(*v)->currentIndex(), paso);
    common::NumberBox *c = caja(*v, nombre);
    QVERIFY(c);
    const QVariant antes = c->value();
    mundo.mensajes().clear();
    QVERIFY(entrarYTeclear(c, texto));
    QTest::keyClick(c, Qt::Key_Tab);
    if (!valor.isValid()) {
        QTRY_COMPARE(mundo.mensajes().texts(), QStringList { mensaje });
        QCOMPARE(mundo.mensajes().last().icon, common::MessageIcon::Exclamation);
        QTRY_VERIFY(c->hasFocus());
        QCOMPARE(c->text(), texto);
        QVERIFY(mismoValor(c->value(), antes));
        if (!espejo.isEmpty())
            QVERIFY(mismoValor(caja(*v, espejo)->value(), antes));
        QVERIFY(mismoValor(delPlan(mundo, columna), antes));
        return;
    }
    QVERIFY(!c->hasFocus());
    QCOMPARE(c->value().toDouble(), valor.toDouble());
    if (!espejo.isEmpty())
        QCOMPARE(caja(*v, espejo)->value().toDouble(), valor.toDouble());
    QVERIFY2(mundo.mensajes().texts().isEmpty(), qPrintable(mundo.mensajes().texts().join(u'|')));
    QVERIFY(v->close());
    QCOMPARE(delPlan(mundo, columna).toDouble(), valor.toDouble());
}

// Esc and the title-bar X close the window with the text of the box being
// typed in stored, as a grid cell's is; a text the box cannot read keeps
// the window open with the box's message.
void TestIntroducirDatosFRM1::escAndTheCloseBoxStoreTheBoxBeingTyped_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("cierra");
    QTest::newRow("Esc") << true << "33,5" << true;
    QTest::newRow("aspa") << false << "33,5" << true;
    QTest::newRow("Esc sobre un texto ilegible") << true << "3x" << false;
    QTest::newRow("aspa sobre un texto ilegible") << false << "3x" << false;
}

void TestIntroducirDatosFRM1::escAndTheCloseBoxStoreTheBoxBeingTyped()
{
    QFETCH(bool, escape);
    QFETCH(QString, texto);
    QFETCH(bool, cierra);
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    mundo.mensajes().clear(); // the opening's funding finds no staff
    common::NumberBox *tasa = caja(*v, QStringLiteral("tasa_impositiva"));
    QVERIFY(entrarYTeclear(tasa, texto));
    if (escape)
        QTest::keyClick(tasa, Qt::Key_Escape);
    else
        v->close(); // what the title bar's X asks
    if (cierra) {
        QVERIFY(!v->isVisible());
        QCOMPARE(delPlan(mundo, QStringLiteral("tasa_impositiva")).toDouble(), 33.5);
        QVERIFY(!mundo.mensajes().texts().contains(common::typedNumberMessage(texto)));
        return;
    }
    QVERIFY(v->isVisible());
    QCOMPARE(mundo.mensajes().texts().join(u'|'), common::typedNumberMessage(texto));
    QVERIFY(tasa->hasFocus());
    QCOMPARE(tasa->text(), texto);
    QCOMPARE(delPlan(mundo, QStringLiteral("tasa_impositiva")).toDouble(), 0.0);
}

// A close whose save is refused says why and asks: Sí tries again (the
// database takes it by then), No closes and stores nothing, Cancelar stays
// with the figure in its box, which a later close stores. The funding the
// close runs fails too on the way, and keeps the figure as well.
void TestIntroducirDatosFRM1::salirTrasUnGuardadoFallido_data()
{
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<bool>("cierra");
    QTest::addColumn<bool>("guarda");
    QTest::newRow("Sí") << int(common::MessageAnswer::Yes) << true << true;
    QTest::newRow("No") << int(common::MessageAnswer::No) << true << false;
    QTest::newRow("Cancelar") << int(common::MessageAnswer::Cancel) << false << false;
}

void TestIntroducirDatosFRM1::salirTrasUnGuardadoFallido()
{
    QFETCH(int, respuesta);
    QFETCH(bool, cierra);
    QFETCH(bool, guarda);
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo, true);
    PreguntaDelCierre mensajes;
    auto v = abiertaYActiva(mundo, &mensajes);
    QVERIFY(v);
    const double antes = delPlan(mundo, QStringLiteral("ventas_mensuales")).toDouble();
    QVERIFY(antes != 777.0);
    QVERIFY(prohibirEscritura(mundo, true));
    mensajes.respuesta = common::MessageAnswer(respuesta);
    if (mensajes.respuesta == common::MessageAnswer::Yes)
        mensajes.antesDeResponder = [&] {
            prohibirEscritura(mundo, false);
        };
    clicPaso(*v, 3);
    common::NumberBox *ventas = caja(*v, QStringLiteral("ventas_mensuales"));
    QVERIFY(entrarYTeclear(ventas, QStringLiteral("777")));
    mensajes.clear();

    v->close(); // what the title bar's X asks
    const QStringList textos = mensajes.texts();
    QVERIFY2(diceElMotivo(textos, QStringLiteral("Error en UPDATE: ")), qPrintable(textos.join(u'|')));
    QCOMPARE(v->isVisible(), !cierra);
    QCOMPARE(delPlan(mundo, QStringLiteral("ventas_mensuales")).toDouble(), guarda ? 777.0 : antes);
    if (cierra)
        return;
    QCOMPARE(ventas->value().toDouble(), 777.0);
    QVERIFY(prohibirEscritura(mundo, false));
    QVERIFY(cierraSinPreguntar(*v, mensajes));
    QCOMPARE(delPlan(mundo, QStringLiteral("ventas_mensuales")).toDouble(), 777.0);
}

// A description the database refuses at the close is named in the message
// before the question; Cancelar keeps it in the editor, and the next close
// stores it.
void TestIntroducirDatosFRM1::refusedDescriptionIsToldAndKeptAtTheClose()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo, true);
    PreguntaDelCierre mensajes;
    auto v = abiertaYActiva(mundo, &mensajes);
    QVERIFY(v);
    auto *vista = control<report::VistaTexto>(*v, QStringLiteral("Texto"));
    QVERIFY(escribirAlFinal(vista, QStringLiteral(" Talleres de madera")));
    QVERIFY(prohibirEscritura(mundo, true, QStringLiteral("mobe_descripciones")));
    mensajes.clear();
    QVERIFY(!v->close());
    const QStringList textos = mensajes.texts();
    QVERIFY2(diceElMotivo(textos, QStringLiteral("No se ha podido guardar la descripción: ")),
             qPrintable(textos.join(u'|')));
    QVERIFY(vista->editor().texto().contains(QStringLiteral("Talleres de madera")));

    QVERIFY(prohibirEscritura(mundo, false));
    QVERIFY(v->close());
    QVERIFY(
        mundo
            .valor(QStringLiteral("SELECT descripcion FROM mobe_descripciones WHERE idano = ? AND tipo = 0"),
                   { IdAno })
            .toString()
            .contains(QStringLiteral("Talleres de madera")));
}

void TestIntroducirDatosFRM1::salirTrasUnaLineaNoGuardada_data()
{
    salirTrasUnGuardadoFallido_data();
}

// A net pay typed in the staff grid of a model deleted from another
// workstation is not written and says why; the close tells one failure
// and asks: Sí tries again (the model is back by then) and stores it, No
// closes without it, Cancelar stays with it pending, which a later close
// stores.
void TestIntroducirDatosFRM1::salirTrasUnaLineaNoGuardada()
{
    QFETCH(int, respuesta);
    QFETCH(bool, cierra);
    QFETCH(bool, guarda);
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo, true);
    PreguntaDelCierre mensajes;
    auto v = abiertaYActiva(mundo, &mensajes);
    QVERIFY(v);
    clicPaso(*v, 1);
    auto *costes = v->findChild<businessplan::PasoCostes *>();
    QVERIFY(costes);
    costes->TabControl3()->setCurrentIndex(0);
    costes->anadirTrabajador()->click();
    const auto modelo = [&](bool esta) {
        return plantest::ejecutar(
            mundo.db(),
            esta ? QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (?, ?)")
                 : QStringLiteral("DELETE FROM anomodelo WHERE idano = ? AND idempresa = ?"),
            { IdAno, IdEmpresa });
    };
    const auto sueldo = [&] {
        return mundo
            .valor(QStringLiteral("SELECT MAX(sueldo_liquido_mensual) FROM mobe_sueldos_y_salarios "
                                  "WHERE idano = ?"),
                   { IdAno })
            .toDouble();
    };
    QCOMPARE(sueldo(), 0.0);
    QVERIFY(modelo(false));
    mensajes.clear();
    data::RejillaRegistros *rejilla = costes->sueldosgrid();
    const QModelIndex celda = rejilla->model()->index(
        rejilla->model()->rowCount() - 1,
        businessplan::columnaDe(*static_cast<data::RecordsetModel *>(rejilla->model()),
                                QStringLiteral("sueldo_liquido_mensual")));
    rejilla->setCurrentIndex(celda);
    rejilla->edit(celda);
    auto *editor = qobject_cast<common::NumberBox *>(rejilla->editorAbierto());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("1.400"));
    QTest::keyClick(editor, Qt::Key_Return);
    const QString motivo
        = QStringLiteral("No se ha podido guardar el trabajador: ") + data::textoModeloBorrado();
    QTRY_VERIFY2(mensajes.texts().contains(motivo), qPrintable(mensajes.texts().join(u'|')));
    QCOMPARE(sueldo(), 0.0);
    mensajes.respuesta = common::MessageAnswer(respuesta);
    if (mensajes.respuesta == common::MessageAnswer::Yes)
        mensajes.antesDeResponder = [&] {
            modelo(true);
        };
    mensajes.clear();
    v->close();
    // One failure told before the question, the model's (the plan row's
    // save fails first, then nothing more is tried).
    const QStringList textos = mensajes.texts();
    const auto pregunta = std::find_if(textos.begin(), textos.end(), esPreguntaDelCierre);
    QVERIFY2(pregunta - textos.begin() == 1 && textos.first().endsWith(data::textoModeloBorrado()),
             qPrintable(textos.join(u'|')));
    QCOMPARE(v->isVisible(), !cierra);
    QCOMPARE(sueldo(), guarda ? 1400.0 : 0.0);
    if (cierra)
        return;
    QVERIFY(modelo(true));
    QVERIFY(cierraSinPreguntar(*v, mensajes));
    QCOMPARE(sueldo(), 1400.0);
}

// A box left with a text it refused keeps its step (the step change is
// undone, the box gets the focus back) and stops the plan run.
void TestIntroducirDatosFRM1::refusedTextKeepsTheStepAndTheRun()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    mundo.mensajes().clear(); // the opening's funding finds no staff
    clicPaso(*v, 1);
    common::NumberBox *margen = caja(*v, QStringLiteral("margen_contribucion"));
    QVERIFY(entrarYTeclear(margen, QStringLiteral("250")));
    clicPaso(*v, 3);
    QCOMPARE(pasos(*v)->currentIndex(), 1);
    QTRY_COMPARE(mundo.mensajes().texts().join(u'|'),
                 QStringLiteral("El margen de contribución debe estar entre 0 % y 100 %."));
    QTRY_VERIFY(margen->hasFocus());
    QCOMPARE(margen->text(), QStringLiteral("250"));

    // A margin it takes lets the step change; on step 5 the run does not
    // start over a refused margin (no run, no question).
    mundo.mensajes().clear();
    QVERIFY(entrarYTeclear(margen, QStringLiteral("40")));
    QTest::keyClick(margen, Qt::Key_Tab);
    clicPaso(*v, 5);
    QCOMPARE(pasos(*v)->currentIndex(), 5);
    common::NumberBox *margen1 = caja(*v, QStringLiteral("margen_contribucion1"));
    QCOMPARE(margen1->value().toDouble(), 40.0);
    QVERIFY(entrarYTeclear(margen1, QStringLiteral("250")));
    v->CalcularGrafico_Click();
    QCOMPARE(mundo.mensajes().texts(),
             QStringList { QStringLiteral("El margen de contribución debe estar entre 0 % y 100 %.") });
    QVERIFY(margen1->hasFocus());
    QCOMPARE(margen->value().toDouble(), 40.0);
}

// A description typed and left by a change of step is in the database at
// once, where the report reads it.
// HTML copied from a web page that the reader cannot take safely is not
// pasted into the description: the reason is said, the text stays.
void TestIntroducirDatosFRM1::hostilePasteIsRefusedWithItsReason()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    auto *vista = control<report::VistaTexto>(*v, QStringLiteral("Texto"));
    const QString antes = vista->editor().texto();
    auto *datos = new QMimeData;
    datos->setHtml(QStringLiteral("<table><tr><td></ table>").repeated(3000));
    QGuiApplication::clipboard()->setMimeData(datos);
    mundo.mensajes().clear();
    QTest::mouseClick(control<QPushButton>(*v, QStringLiteral("Pegar")), Qt::LeftButton);
    QCOMPARE(mundo.mensajes().count(), 1);
    QVERIFY2(
        mundo.mensajes().last().text.startsWith(QStringLiteral("No se pega el texto copiado: tiene más de 10 "
                                                               "tablas una dentro de otra")),
        qPrintable(mundo.mensajes().last().text));
    QCOMPARE(vista->editor().texto(), antes);
}

void TestIntroducirDatosFRM1::descriptionIsStoredAsItsStepIsLeft()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    auto *vista = control<report::VistaTexto>(*v, QStringLiteral("Texto"));
    QVERIFY(escribirAlFinal(vista, QStringLiteral(" Talleres de madera")));
    const auto guardada = [&] {
        return mundo
            .valor(QStringLiteral("SELECT descripcion FROM mobe_descripciones WHERE idano = ? AND tipo = 0"),
                   { IdAno })
            .toString();
    };
    QVERIFY(!guardada().contains(QStringLiteral("Talleres de madera")));
    clicPaso(*v, 2);
    QCOMPARE(pasos(*v)->currentIndex(), 2);
    QVERIFY2(guardada().contains(QStringLiteral("Talleres de madera")), qPrintable(guardada()));
}

// The page of the description shows whole in its view, with no sideways
// scrolling; what is typed undoes back to the text as loaded, and redoes.
void TestIntroducirDatosFRM1::descriptionPageFitsItsViewAndTypingUndoes()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    auto *vista = control<report::VistaTexto>(*v, QStringLiteral("Texto"));
    QTRY_VERIFY(vista->rectanguloPagina(1).width() > 0);
    QVERIFY2(vista->rectanguloPagina(1).right() <= vista->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2")
                            .arg(vista->rectanguloPagina(1).right())
                            .arg(vista->viewport()->width())));
    QTRY_COMPARE(vista->horizontalScrollBar()->maximum(), 0);

    report::EditorTexto &texto = vista->editor();
    const QString cargado = texto.texto();
    QVERIFY(escribirAlFinal(vista, QStringLiteral(" y sus clientes")));
    QVERIFY(texto.texto().contains(QStringLiteral("y sus clientes")));
    for (int i = 0; i < 20 && texto.texto() != cargado; ++i)
        QTest::keyClick(vista, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(texto.texto(), cargado);
    // Nothing before the loaded text to undo.
    QTest::keyClick(vista, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(texto.texto(), cargado);
    QTest::keyClick(vista, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(texto.texto() != cargado);
}

// Arriving at step 4 shows the funding of the data as they are then: a
// change of sales on step 3 gives another bank loan, the one stored.
void TestIntroducirDatosFRM1::stepFourShowsTheFundingOfTheDataAsTheyAreNow()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo, true);
    QVERIFY(completarParaFinanciar(mundo.db()));
    // Two months of stock: the purchases, and so the sales, weigh on the
    // treasury to be funded.
    QVERIFY(plantest::ejecutar(mundo.db(), QStringLiteral("UPDATE mobe_datos SET mmp = 2 WHERE idano = ?"),
                               { IdAno }));
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    auto *banco = caja(*v, QStringLiteral("PrincipalBancos"));
    const auto guardado = [&] {
        return mundo
            .valor(QStringLiteral("SELECT principal FROM mobe_prestamoshipotecarios WHERE idano = ? AND "
                                  "nombre = 'Prestamos Bancarios'"),
                   { IdAno })
            .toDouble();
    };
    const double alAbrir = banco->value().toDouble();
    QCOMPARE(alAbrir, guardado());
    clicPaso(*v, 3);
    common::NumberBox *ventas = caja(*v, QStringLiteral("ventas_mensuales"));
    QVERIFY(entrarYTeclear(ventas, QStringLiteral("60.000")));
    QTest::keyClick(ventas, Qt::Key_Tab);
    QCOMPARE(guardado(), alAbrir); // nothing funded yet
    clicPaso(*v, 4);
    QCOMPARE(pasos(*v)->currentIndex(), 4);
    QVERIFY2(guardado() != alAbrir, qPrintable(QString::number(alAbrir)));
    QCOMPARE(banco->value().toDouble(), guardado());
    QVERIFY2(mundo.mensajes().texts().isEmpty(), qPrintable(mundo.mensajes().texts().join(u'|')));
}

// The band under the steps shows the help of the step (and sub-step) the
// user goes to, laid out so that it is painted.
void TestIntroducirDatosFRM1::helpBandShowsEachStepsHelp_data()
{
    QTest::addColumn<int>("paso");
    QTest::addColumn<int>("subpaso");
    QTest::newRow("sueldos") << 1 << 0;
    QTest::newRow("tributos") << 1 << 2;
    QTest::newRow("inversión") << 2 << 0;
    QTest::newRow("proyecciones") << 3 << 0;
    QTest::newRow("financiación") << 4 << 0;
    QTest::newRow("cuadro de mando") << 5 << 0;
}

void TestIntroducirDatosFRM1::helpBandShowsEachStepsHelp()
{
    QFETCH(int, paso);
    QFETCH(int, subpaso);
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    // Plain text, as the installed help is.
    int clave = 7100;
    for (const char *nombre : { "paso10", "paso11", "paso12", "paso20", "paso30", "paso40", "paso50" })
        QVERIFY(plantest::ejecutar(
            mundo.db(),
            QStringLiteral("INSERT INTO ayuda (idayuda, nombreformulario, texto) VALUES (?, ?, ?)"),
            { clave++, QString::fromLatin1(nombre),
              QStringLiteral("Ayuda de %1: qué se escribe «aquí».").arg(QLatin1String(nombre)) }));
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    clicPaso(*v, paso);
    if (subpaso > 0) {
        QTabBar *sub = v->pasoCostes().TabControl3()->tabBar();
        QTest::mouseClick(sub, Qt::LeftButton, {}, sub->tabRect(subpaso).center());
    }
    auto *ayuda = control<QTextEdit>(*v, QStringLiteral("textoayuda"));
    QVERIFY(ayuda->isVisible());
    QCOMPARE(ayuda->toPlainText(),
             QStringLiteral("Ayuda de paso%1%2: qué se escribe «aquí».").arg(paso).arg(subpaso));
    QVERIFY(ayuda->document()->size().height() > 0);
    // Painted: the band's picture holds the text's dark pixels.
    const QImage imagen = ayuda->viewport()->grab().toImage();
    bool oscuro = false;
    for (int y = 0; y < imagen.height() && !oscuro; ++y)
        for (int x = 0; x < imagen.width() && !oscuro; ++x)
            oscuro = qGray(imagen.pixel(x, y)) < 100;
    QVERIFY(oscuro);
    // Step 0 hides it again.
    clicPaso(*v, 0);
    QVERIFY(ayuda->isHidden());
}

void TestIntroducirDatosFRM1::everyButtonOfAStepHasItsOwnAltKey_data()
{
    QTest::addColumn<int>("paso");
    QTest::addColumn<int>("subpaso");
    QTest::newRow("datos iniciales") << 0 << -1;
    QTest::newRow("paso 1, sueldos") << 1 << 0;
    QTest::newRow("paso 1, servicios") << 1 << 1;
    QTest::newRow("paso 1, tributos") << 1 << 2;
    QTest::newRow("paso 2") << 2 << -1;
    QTest::newRow("paso 3") << 3 << -1;
    QTest::newRow("paso 4") << 4 << -1;
    QTest::newRow("paso 5") << 5 << -1;
}

// What a step shows is reached by Alt keys of its own.
void TestIntroducirDatosFRM1::everyButtonOfAStepHasItsOwnAltKey()
{
    QFETCH(int, paso);
    QFETCH(int, subpaso);
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    clicPaso(*v, paso);
    QTRY_COMPARE(pasos(*v)->currentIndex(), paso);
    if (subpaso >= 0) {
        QTabBar *barra = v->pasoCostes().TabControl3()->tabBar();
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(subpaso).center());
        QTRY_COMPARE(v->pasoCostes().TabControl3()->currentIndex(), subpaso);
    }
    const QStringList faltas = testsupport::faltasDeTeclas(*v);
    QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'|')));
}

// Bold, italics and underlining by key while the description is typed.
void TestIntroducirDatosFRM1::formatButtonsAnswerTheKeysTheirTooltipsName()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    auto *vista = control<report::VistaTexto>(*v, QStringLiteral("Texto"));
    QVERIFY(vista);
    for (const char *nombre : { "Negrita", "Cursiva", "Subrayado", "Centrar" }) {
        auto *b = control<QToolButton>(*v, QString::fromLatin1(nombre));
        QVERIFY(b);
        const auto *atajo = control<QShortcut>(*v, QStringLiteral("atajo(%1)").arg(QLatin1String(nombre)));
        QVERIFY(atajo);
        QVERIFY2(b->toolTip().contains(atajo->key().toString(QKeySequence::NativeText)), qPrintable(b->toolTip()));
        vista->setFocus();
        QTRY_VERIFY(vista->hasFocus());
        const bool antes = b->isChecked();
        QTest::keySequence(vista, atajo->key());
        QTRY_COMPARE(b->isChecked(), !antes);
    }
}

void TestIntroducirDatosFRM1::ctrlTabChangesTheStepFromAComboAndAGrid_data()
{
    QTest::addColumn<int>("paso");
    QTest::addColumn<QString>("donde");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<int>("destino");
    QTest::addColumn<int>("subdestino");
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("combo, Ctrl+Tab") << 0 << "Combo1(2)" << int(Qt::Key_Tab) << ctrl << 1 << -1;
    QTest::newRow("combo, Ctrl+PgDown") << 0 << "Combo1(2)" << int(Qt::Key_PageDown) << ctrl << 1 << -1;
    QTest::newRow("combo, Ctrl+Shift+Tab") << 5 << "Combo1(1)" << int(Qt::Key_Backtab) << ctrlShift << 4 << -1;
    QTest::newRow("combo, Ctrl+PgUp") << 5 << "Combo1(1)" << int(Qt::Key_PageUp) << ctrl << 4 << -1;
    QTest::newRow("grid, Ctrl+PgDown") << 2 << "TDBGrid1" << int(Qt::Key_PageDown) << ctrl << 3 << -1;
    QTest::newRow("grid, Ctrl+PgUp") << 2 << "TDBGrid1" << int(Qt::Key_PageUp) << ctrl << 1 << -1;
    // In a grid Ctrl+Tab leaves the grid (Tab goes from cell to cell): the
    // step stays.
    QTest::newRow("grid, Ctrl+Tab leaves it") << 2 << "TDBGrid1" << int(Qt::Key_Tab) << ctrl << 2 << -1;
    QTest::newRow("grid, Ctrl+Shift+Tab leaves it")
        << 2 << "TDBGrid1" << int(Qt::Key_Backtab) << ctrlShift << 2 << -1;
    // The staff grid sits in the sub-steps of step 1: they change, as the
    // innermost tabs do.
    QTest::newRow("sub-step grid, Ctrl+PgDown") << 1 << "sueldosgrid" << int(Qt::Key_PageDown) << ctrl << 1 << 1;
    // Past the last sub-step or before the first, the steps go on.
    QTest::newRow("last sub-step, Ctrl+PgDown goes on to step 2")
        << 1 << "TributosGrid" << int(Qt::Key_PageDown) << ctrl << 2 << -1;
    QTest::newRow("first sub-step, Ctrl+PgUp goes back to the initial data")
        << 1 << "sueldosgrid" << int(Qt::Key_PageUp) << ctrl << 0 << -1;
    // From a box too, which Qt's tab widget leaves to Ctrl+Tab; above the
    // sub-steps it is the steps'.
    QTest::newRow("box, Ctrl+PgDown") << 0 << "tasa_impositiva" << int(Qt::Key_PageDown) << ctrl << 1 << -1;
    QTest::newRow("box, Ctrl+PgUp") << 3 << "ventas_mensuales" << int(Qt::Key_PageUp) << ctrl << 2 << -1;
    QTest::newRow("box above the sub-steps, Ctrl+PgDown")
        << 1 << "stock_seguridad" << int(Qt::Key_PageDown) << ctrl << 2 << -1;
    // From the help band, which stands below the steps: the steps change,
    // as a box's keys change them; the band then shows the new step's help.
    QTest::newRow("help band, Ctrl+PgDown") << 3 << "textoayuda" << int(Qt::Key_PageDown) << ctrl << 4 << -1;
    QTest::newRow("help band, Ctrl+PgUp") << 3 << "textoayuda" << int(Qt::Key_PageUp) << ctrl << 2 << -1;
    QTest::newRow("help band, Ctrl+Tab") << 4 << "textoayuda" << int(Qt::Key_Tab) << ctrl << 5 << -1;
    QTest::newRow("help band, Ctrl+Shift+Tab")
        << 2 << "textoayuda" << int(Qt::Key_Backtab) << ctrlShift << 1 << -1;
    QTest::newRow("help band of a sub-step, Ctrl+PgDown")
        << 1 << "textoayuda" << int(Qt::Key_PageDown) << ctrl << 2 << -1;
}

// As in any tab widget, wherever the keyboard is (a list, a grid, a box);
// the suite's own key filter (Ctrl+Tab leaves a grid elsewhere) installed as
// the program has it.
void TestIntroducirDatosFRM1::ctrlTabChangesTheStepFromAComboAndAGrid()
{
    QFETCH(int, paso);
    QFETCH(QString, donde);
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QFETCH(int, destino);
    QFETCH(int, subdestino);
    common::instalarEnterEnBotones(*QCoreApplication::instance());
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = abiertaYActiva(mundo);
    QVERIFY(v);
    clicPaso(*v, paso);
    QTRY_COMPARE(pasos(*v)->currentIndex(), paso);
    QWidget *w = nullptr;
    int valor = -1;
    if (auto *combo = v->findChild<QComboBox *>(donde)) {
        QVERIFY(combo->count() > 1);
        combo->setCurrentIndex(0);
        w = combo;
    } else if (auto *caja = v->findChild<common::NumberBox *>(donde)) {
        w = caja;
    } else if (auto *ayuda = v->findChild<QTextEdit *>(donde)) {
        // Reached as the user reaches it, by a click.
        QTest::mouseClick(ayuda->viewport(), Qt::LeftButton);
        w = ayuda;
    } else {
        auto *rejilla = v->findChild<data::RejillaRegistros *>(donde);
        QVERIFY(rejilla);
        if (paso == 2) {
            QTest::mouseClick(v->pasoInversion().AnadirActivoFijo(), Qt::LeftButton);
            QTRY_VERIFY(rejilla->model()->rowCount() > 0);
        }
        if (rejilla->model()->rowCount() > 0)
            rejilla->setCurrentIndex(rejilla->model()->index(0, 1));
        w = rejilla;
    }
    // The sub-step that holds it is shown first.
    for (QWidget *p = w; p && p != v.get(); p = p->parentWidget()) {
        QWidget *pila = p->parentWidget();
        auto *t = pila ? qobject_cast<QTabWidget *>(pila->parentWidget()) : nullptr;
        if (t && t != pasos(*v) && t->indexOf(p) >= 0)
            t->setCurrentIndex(t->indexOf(p));
    }
    w->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(w->hasFocus());
    if (auto *combo = qobject_cast<QComboBox *>(w))
        valor = combo->currentIndex();
    QTest::keyClick(w, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
    QTRY_COMPARE(pasos(*v)->currentIndex(), destino);
    if (destino == paso)
        QTRY_VERIFY(!w->hasFocus());
    if (subdestino >= 0)
        QCOMPARE(v->pasoCostes().TabControl3()->currentIndex(), subdestino);
    if (auto *combo = qobject_cast<QComboBox *>(w))
        QCOMPARE(combo->currentIndex(), valor);
}

VENNICK_TEST_WIDGETS_MAIN(TestIntroducirDatosFRM1)
#include "tst_introducirdatosfrm1.moc"
