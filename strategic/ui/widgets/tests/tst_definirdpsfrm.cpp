// The projection data dialog driven through its controls on the fixture
// company (SQLite) and a layout in the local report database: its look;
// the sliders by keyboard; a year's range ordered when a box is left; the
// line switched off; the short layout; the group copy; "Salir" and the
// title-bar box, after which the dialog is gone ("Salir" whose save fails
// keeps it).
#include "common/programcontext.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"
#include "common/widgets/numberbox.h"
#include "data/widgets/tooltip.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/ui/tests/support/averia.h"
#include "strategic/ui/tests/support/rejilladps.h"
#include "strategic/ui/widgets/definirdpsfrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <cmath>

using common::NumberBox;
using estrategiatest::Modelo;
using estrategiatest::Mundo;
using strategic::DefinirDPS_FRM;

namespace {

// The layout: PYG1 alone at level 2, then a level-3 run PYG6, 600, 601.
bool crearRejilla(const QSqlDatabase &db)
{
    // The three level-3 lines are the set the group copy works on. PYG1 before them at level 2 and
    // PYGB after them at level 1 mark where that set must stop.
    return estrategiatest::crearRejillaDPS(db,
                                           { { QStringLiteral("PYG1"), 2, true },
                                             { QStringLiteral("PYG6"), 3, true },
                                             { QStringLiteral("600"), 3, true },
                                             { QStringLiteral("601"), 3, true },
                                             { QStringLiteral("PYGB"), 1, false } });
}

// Reads one stored value of a line straight from the company database, so the tests compare what
// was saved and not what the dialog shows. A column name cannot be bound as a parameter and is put
// into the text as a quoted identifier, which names such as año1_precio_minimo need; the model and
// the field are bound.
QVariant columna(const QSqlDatabase &db, const Modelo &m, const QString &campo, const QString &nombre)
{
    return estrategiatest::primerValor(
        db,
        QStringLiteral("SELECT %1 FROM karn_definicion_proyecciones WHERE idano = ? "
                       "AND campo = ?")
            .arg(data::SqlDialect::forDatabase(db).quoteIdentifier(nombre)),
        { m.idano, campo });
}

// Selecting first makes the typed text replace the old figure. The focus stays in the box, so the
// figure is not yet committed, nor the year ordered, until the caller moves on.
void teclear(NumberBox *caja, const QString &texto)
{
    caja->setFocus();
    caja->selectAll();
    QTest::keyClicks(caja, texto);
}

} // namespace

// Each test works on a company, model and layout of its own. The dialogs belong to nobody here:
// they delete themselves after closing, which is why the tests follow them with a QPointer and
// wait for it to become null.
class TestDefinirDPS_FRM : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void looksAsDesigned();
    void slidersBoxesAndSalir();
    void typedLeftToRightStaysAsTyped_data();
    void typedLeftToRightStaysAsTyped();
    void salirWithAFailedSaveStays();
    void aFigureOutOfRangeWaitsAsTyped();
    void aLineSwitchedOffIsCovered();
    void shortLayoutHidesAndKeeps();
    void groupCopyAndTitleBarBox();

private:
    DefinirDPS_FRM *abrir(const QString &campo, qint16 modificado, qint16 tipo);

    // Held by pointer so that init can build a new one for each test function.
    std::unique_ptr<Mundo> m_mundo;
    // Its idano is the key both for opening the dialogs and for reading the stored rows back.
    Modelo m_modelo;
};

// QtTest runs this before each test function and each data row, so no test sees another's saved
// values or messages.
void TestDefinirDPS_FRM::init()
{
    m_mundo = std::make_unique<Mundo>();
    QString porque;
    QVERIFY2(m_mundo->prepararConModelo(m_modelo, &porque), qPrintable(porque));
    QVERIFY(crearRejilla(m_mundo->dbInformes()));
    // Has to be set again each time, since the report database belongs to the Mundo just made.
    common::ProgramContext::current().baseDatosInformes = &m_mundo->informes();
}

// Runs after failed tests too, so the next one starts without leftovers.
void TestDefinirDPS_FRM::cleanup()
{
    m_mundo.reset();
}

// Opens the dialog and returns it once it is the active window, or null when the wait times out;
// callers check that before use. Being active matters because keyboard focus, on which most of
// these tests rest, is only given in the active window. modificado is the marker state the line
// comes in with; tipo 1 gives the full layout and 2 the short one.
DefinirDPS_FRM *TestDefinirDPS_FRM::abrir(const QString &campo, qint16 modificado, qint16 tipo)
{
    auto *dialogo = new DefinirDPS_FRM(m_mundo->empresa(), nullptr);
    dialogo->Inicializar(m_modelo.idano, campo, QStringLiteral("Gastos de personal"), modificado, tipo);
    dialogo->show();
    if (!QTest::qWaitForWindowExposed(dialogo))
        return nullptr;
    dialogo->activateWindow();
    if (!QTest::qWaitForWindowActive(dialogo))
        return nullptr;
    return dialogo;
}

void TestDefinirDPS_FRM::looksAsDesigned()
{
    DefinirDPS_FRM *d = abrir(QStringLiteral("PYG6"), 0, 1);
    QVERIFY(d);
    // Turns null when the dialog is deleted; d itself would be left pointing at freed memory.
    QPointer<DefinirDPS_FRM> vivo(d);
    QCOMPARE(d->objectName(), QStringLiteral("DefinirDPS_FRM"));
    QCOMPARE(d->windowTitle(), QStringLiteral("Datos para las Proyecciones"));
    // The design sizes are in twips, 1440 to the inch: at 96 dots per inch 11745 by 7500 are 783
    // by 500 pixels.
    QCOMPARE(d->size(), QSize(common::twipsToWholePixels(11745), common::twipsToWholePixels(7500)));
    QCOMPARE(d->findChild<QLabel *>(QStringLiteral("Epigrafe(1)"))->text(),
             QStringLiteral("Gastos de personal"));
    // Name, maximum and expected value. The sliders count whole percent while the table stores
    // fractions, so 0.5 reads 50 and an elasticity of 1.0 reads 100 on a scale that goes to 200.
    const QList<std::tuple<QString, int, int>> deslizadores {
        { QStringLiteral("Porcentaje_ponderacion"), 100, 50 },
        { QStringLiteral("Porcentaje_Variabilidad_respecto_INCN"), 100, 50 },
        { QStringLiteral("Porcentaje_elasticidad"), 200, 100 }
    };
    for (const auto &[nombre, maximo, valor] : deslizadores) {
        auto *s = d->findChild<QSlider *>(nombre);
        QVERIFY2(s, qPrintable(nombre));
        QCOMPARE(s->minimum(), 0);
        QCOMPARE(s->maximum(), maximo);
        QCOMPARE(s->singleStep(), 1);
        QCOMPARE(s->pageStep(), 5);
        QCOMPARE(s->value(), valor); // the fixture's 0.5, 0.5 and 1.0
    }
    for (int i = 0; i < 6; ++i)
        QVERIFY(d->findChild<QLabel *>(QStringLiteral("ayuda(%1)").arg(i)));
    // The pointer over help icon 3 asks the balloon for text 3 of the window's key.
    QEvent entra(QEvent::Enter);
    // The event is sent to the label directly, so the result does not depend on where the pointer
    // is.
    QApplication::sendEvent(d->findChild<QLabel *>(QStringLiteral("ayuda(3)")), &entra);
    data::tooltip *globo = data::tooltip::instancia();
    QCOMPARE(globo->idayuda, 3);
    QCOMPARE(globo->Nombreformulario, QStringLiteral("DefinirDPS_FRM_?"));
    // The text is not up at once: entering the icon starts a timer.
    QVERIFY(globo->temporizadorActivo());
    // The Tag is a number of its own, not the icon's index: icon 0 carries 3.
    QCOMPARE(d->findChild<QLabel *>(QStringLiteral("ayuda(0)"))->property("Tag").toString(),
             QStringLiteral("3"));
    // The index in a box's name is the year, 0 for N+1 up to 2 for N+3.
    for (const QString &n : { QStringLiteral("MinPrecio(2)"), QStringLiteral("ProbableCantidad(0)"),
                              QStringLiteral("MaxCantidad(1)") })
        QVERIFY(d->findChild<NumberBox *>(n));
    QVERIFY(d->findChild<QCheckBox *>(QStringLiteral("Check1"))->isVisible()); // level 3
    QVERIFY(!d->findChild<QCheckBox *>(QStringLiteral("Check1"))->isChecked());
    QVERIFY(d->findChild<QCheckBox *>(QStringLiteral("proyectar"))->isChecked());
    QVERIFY(!d->findChild<QWidget *>(QStringLiteral("tapar"))->isVisible());
    // The caption ends in a space after the percent sign, which the comparison needs.
    QCOMPARE(d->findChild<QLabel *>(QStringLiteral("Label3"))->text(),
             QStringLiteral("Peso del segundo año para la realización de la proyección: 50 % "));
    // The fixture's N+1 price range of this line: -3 %, 1 %, 5 %.
    QCOMPARE(d->findChild<NumberBox *>(QStringLiteral("MaxPrecio(0)"))->valueOr(0), 5.0);
    d->close();
    // The deletion happens in the event loop after close() returns, so it has to be waited for.
    QTRY_VERIFY(vivo.isNull());
}

// One whole session on a line: the sliders by key, two years put in order, then Salir. At the end
// the stored row, an untouched neighbour and the messages are checked together.
void TestDefinirDPS_FRM::slidersBoxesAndSalir()
{
    DefinirDPS_FRM *d = abrir(QStringLiteral("PYG6"), 0, 1);
    QVERIFY(d);
    QPointer<DefinirDPS_FRM> vivo(d);
    QSignalSpy modificado(d, &DefinirDPS_FRM::Modificado);
    QSignalSpy descargado(d, &DefinirDPS_FRM::Descargado);

    auto *ponderacion = d->findChild<QSlider *>(QStringLiteral("Porcentaje_ponderacion"));
    ponderacion->setFocus();
    // Right adds the single step and Page Up the page step: 50, 51, 56. Each key is one change and
    // so one Modificado signal, two in all.
    QTest::keyClick(ponderacion, Qt::Key_Right);
    QTest::keyClick(ponderacion, Qt::Key_PageUp);
    QCOMPARE(ponderacion->value(), 56);
    QCOMPARE(modificado.count(), 2);
    QCOMPARE(d->findChild<QLabel *>(QStringLiteral("Label3"))->text(),
             QStringLiteral("Peso del segundo año para la realización de la proyección: 56 % "));

    // Variability 100 hides the quantities; 0 disables the elasticity.
    auto *variabilidad = d->findChild<QSlider *>(QStringLiteral("Porcentaje_Variabilidad_respecto_INCN"));
    variabilidad->setFocus();
    // End jumps to the maximum, 100.
    QTest::keyClick(variabilidad, Qt::Key_End);
    QVERIFY(!d->findChild<QGroupBox *>(QStringLiteral("Frame5"))->isVisible());
    QVERIFY(d->findChild<QLabel *>(QStringLiteral("Label1"))->text().endsWith(QStringLiteral(": 100 % ")));
    // Home goes to 0. The quantities' frame comes back here, so it follows the slider's value and
    // is not hidden for good.
    QTest::keyClick(variabilidad, Qt::Key_Home);
    QVERIFY(!d->findChild<QSlider *>(QStringLiteral("Porcentaje_elasticidad"))->isEnabled());
    QVERIFY(d->findChild<QGroupBox *>(QStringLiteral("Frame5"))->isVisible());

    // Leaving a price box orders the year: 5, 1, 3 gives 5, 5, 5.
    const int antes = int(modificado.count());
    teclear(d->findChild<NumberBox *>(QStringLiteral("MinPrecio(1)")), QStringLiteral("5"));
    teclear(d->findChild<NumberBox *>(QStringLiteral("ProbablePrecio(1)")), QStringLiteral("1"));
    teclear(d->findChild<NumberBox *>(QStringLiteral("MaxPrecio(1)")), QStringLiteral("3"));
    // Moving to a box of N+1 leaves the row of N+2, and that is what puts the three figures in
    // order.
    d->findChild<NumberBox *>(QStringLiteral("MinPrecio(0)"))->setFocus();
    // One signal for each box typed in; the ordering that follows adds none.
    QCOMPARE(modificado.count(), antes + 3);
    for (const QString &n : { QStringLiteral("MinPrecio(1)"), QStringLiteral("ProbablePrecio(1)"),
                              QStringLiteral("MaxPrecio(1)") })
        QCOMPARE(d->findChild<NumberBox *>(n)->valueOr(0), 5.0);
    // 1, 7, 3 for the quantities of N+3 gives 1, 3, 3 (Enter commits too).
    teclear(d->findChild<NumberBox *>(QStringLiteral("MinCantidad(2)")), QStringLiteral("1"));
    teclear(d->findChild<NumberBox *>(QStringLiteral("ProbableCantidad(2)")), QStringLiteral("7"));
    teclear(d->findChild<NumberBox *>(QStringLiteral("MaxCantidad(2)")), QStringLiteral("3"));
    // Return commits the figure but leaves the row where it is; the ordering comes with the focus
    // change on the next line.
    QTest::keyClick(d->findChild<NumberBox *>(QStringLiteral("MaxCantidad(2)")), Qt::Key_Return);
    d->findChild<NumberBox *>(QStringLiteral("MinPrecio(0)"))->setFocus();
    // The most probable value, 7, lies above the maximum and comes down to it, 3.
    QCOMPARE(d->findChild<NumberBox *>(QStringLiteral("ProbableCantidad(2)"))->valueOr(0), 3.0);

    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    // Descargado is sent during the click, so it can be checked at once; the deletion comes later.
    // The line came in with state 0 and goes out with 3, the same number that is stored in
    // modificado.
    QCOMPARE(descargado.count(), 1);
    QCOMPARE(descargado.first().first().toInt(), 3);
    QTRY_VERIFY(vivo.isNull());
    const QSqlDatabase db = m_mundo->dbEmpresa();
    // 56 percent on the slider is stored as the fraction 0.56.
    QCOMPARE(
        columna(db, m_modelo, QStringLiteral("PYG6"), QStringLiteral("porcentaje_ponderacion")).toDouble(),
        0.56);
    // Box index 1 belongs to the columns ending in 2, as the boxes count from 0 and the columns
    // from 1; 5 % is stored as 0.05.
    QCOMPARE(columna(db, m_modelo, QStringLiteral("PYG6"), QStringLiteral("masprobable_precio2")).toDouble(),
             0.05);
    QCOMPARE(
        columna(db, m_modelo, QStringLiteral("PYG6"), QStringLiteral("masprobable_cantidad3")).toDouble(),
        0.03);
    QCOMPARE(columna(db, m_modelo, QStringLiteral("PYG6"), QStringLiteral("modificado")).toInt(), 3);
    // Without the group copy its level-mates are untouched.
    QCOMPARE(
        columna(db, m_modelo, QStringLiteral("600"), QStringLiteral("porcentaje_ponderacion")).toDouble(),
        0.5);
    // Each ordered year said so where it was typed, with the figures.
    QCOMPARE(m_mundo->mensajes().texts(),
             QStringList({ QStringLiteral("Año N+2, variación del precio: el máximo (3,00 %) es menor que el mínimo "
                                          "(5,00 %), así que el intervalo se cierra en la primera cifra. Mínimo, más "
                                          "probable y máximo pasan de 5,00 % / 1,00 % / 3,00 % a 5,00 % / 5,00 % / "
                                          "5,00 %."),
                           QStringLiteral("Año N+3, variación de la cantidad: el valor más probable (7,00 %) queda "
                                          "fuera del intervalo de 1,00 % a 3,00 %. Mínimo, más probable y máximo "
                                          "pasan de 1,00 % / 7,00 % / 3,00 % a 1,00 % / 3,00 % / 3,00 %.") }));
}

// Minimum, most probable and maximum typed left to right with Tab: nothing
// moves while the year's boxes are being typed; the order applies once the
// row is left (to another year's box, or with Salir), and what is stored is
// what the boxes show.
void TestDefinirDPS_FRM::typedLeftToRightStaysAsTyped_data()
{
    QTest::addColumn<QStringList>("tecleado");
    QTest::addColumn<QList<double>>("mientras"); // shown before the row is left
    QTest::addColumn<QList<double>>("despues"); // shown and stored after
    QTest::addColumn<bool>("conSalir");
    QTest::addColumn<QString>("aviso"); // what the order says, before the dialog closes
    // Figures already in order must come through unchanged, and the empty notice means that no
    // message at all is expected.
    QTest::newRow("consistent, kept") << QStringList { "1", "2", "3" } << QList<double> { 1, 2, 3 }
                                      << QList<double> { 1, 2, 3 } << false << QString();
    // The decimal comma is typed as a user would: "3,5" is 3.5.
    QTest::newRow("with decimals, kept") << QStringList { "1", "2", "3,5" } << QList<double> { 1, 2, 3.5 }
                                         << QList<double> { 1, 2, 3.5 } << false << QString();
    // Only the most probable value is out of place: 7 is above 3 and takes that bound, while
    // minimum and maximum stay.
    QTest::newRow("most probable above the maximum, ordered on leaving")
        << QStringList { "1", "7", "3" } << QList<double> { 1, 7, 3 } << QList<double> { 1, 3, 3 } << false
        << QStringLiteral("Año N+1, variación del precio: el valor más probable (7,00 %) queda fuera del intervalo "
                          "de 1,00 % a 3,00 %. Mínimo, más probable y máximo pasan de 1,00 % / 7,00 % / 3,00 % a "
                          "1,00 % / 3,00 % / 3,00 %.");
    // With the maximum under the minimum there is no interval to keep, so all three take the first
    // figure, 5. Here Salir itself leaves the row, so the ordering has to happen before the save.
    QTest::newRow("maximum below the minimum, ordered by Salir")
        << QStringList { "5", "6", "2" } << QList<double> { 5, 6, 2 } << QList<double> { 5, 5, 5 } << true
        << QStringLiteral("Año N+1, variación del precio: el máximo (2,00 %) es menor que el mínimo (5,00 %), así "
                          "que el intervalo se cierra en la primera cifra. Mínimo, más probable y máximo pasan de "
                          "5,00 % / 6,00 % / 2,00 % a 5,00 % / 5,00 % / 5,00 %.");
    // The 0 is a typed figure like any other and not an empty box: it counts as a maximum below
    // 2,5.
    QTest::newRow("reversed in hundredths, ordered by Salir")
        << QStringList { "2,5", "1,25", "0" } << QList<double> { 2.5, 1.25, 0 } << QList<double> { 2.5, 2.5, 2.5 }
        << true
        << QStringLiteral("Año N+1, variación del precio: el máximo (0,00 %) es menor que el mínimo (2,50 %), así "
                          "que el intervalo se cierra en la primera cifra. Mínimo, más probable y máximo pasan de "
                          "2,50 % / 1,25 % / 0,00 % a 2,50 % / 2,50 % / 2,50 %.");
}

// Types one data row into the N+1 price boxes, leaves the row by one of two ways and compares the
// boxes, the stored columns and the messages. The dialog is closed by Salir in both ways, so each
// data row also goes through a save.
void TestDefinirDPS_FRM::typedLeftToRightStaysAsTyped()
{
    QFETCH(QStringList, tecleado);
    QFETCH(QList<double>, mientras);
    QFETCH(QList<double>, despues);
    QFETCH(bool, conSalir);
    QFETCH(QString, aviso);
    DefinirDPS_FRM *d = abrir(QStringLiteral("PYG6"), 0, 1);
    QVERIFY(d);
    QPointer<DefinirDPS_FRM> vivo(d);
    const QStringList nombres { QStringLiteral("MinPrecio(0)"), QStringLiteral("ProbablePrecio(0)"),
                                QStringLiteral("MaxPrecio(0)") };
    // Looks the box up by name at each call, so it may be used only while the dialog exists.
    const auto caja = [&](int k) {
        return d->findChild<NumberBox *>(nombres.at(k));
    };
    caja(0)->setFocus();
    for (int k = 0; k < 3; ++k) {
        // Checks the tab order too: minimum, most probable, maximum.
        QCOMPARE(QApplication::focusWidget(), caja(k));
        QTest::keyClicks(caja(k), tecleado.at(k));
        // No Tab after the third box, as that would leave the row and order it too early; how the
        // row is left is decided below.
        if (k < 2)
            QTest::keyClick(caja(k), Qt::Key_Tab);
        // The boxes already left in this row show what was typed in them.
        for (int j = 0; j < k; ++j)
            QCOMPARE(caja(j)->valueOr(-1), mientras.at(j));
    }
    // The last box is still being edited and may show more than was typed, so only the beginning
    // of its text is compared.
    QCOMPARE(caja(2)->text().trimmed().left(tecleado.at(2).size()), tecleado.at(2));
    if (!conSalir)
        d->findChild<NumberBox *>(QStringLiteral("MinPrecio(1)"))->setFocus();
    else
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    // The boxes can be read after the ordering only when the focus merely moved to another year.
    // With Salir the dialog closes, and the stored columns below have to show the result.
    if (!conSalir) {
        for (int k = 0; k < 3; ++k)
            QCOMPARE(caja(k)->valueOr(-1), despues.at(k));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    }
    QTRY_VERIFY(vivo.isNull());
    const QSqlDatabase db = m_mundo->dbEmpresa();
    // In the same order as the box names, so index k means the same figure in both lists.
    const QStringList columnas { QStringLiteral("año1_precio_minimo"), QStringLiteral("masprobable_precio1"),
                                 QStringLiteral("año1_precio_maximo") };
    // Compared in whole millionths, so binary rounding does not count and zero needs no special
    // case: 3,5 % is 0.035 and becomes 35000 on both sides.
    for (int k = 0; k < 3; ++k)
        QCOMPARE(std::round(columna(db, m_modelo, QStringLiteral("PYG6"), columnas.at(k)).toDouble() * 1e6),
                 std::round(despues.at(k) / 100.0 * 1e6));
    // The whole list is compared, so an extra or repeated message fails the test as well.
    QCOMPARE(m_mundo->mensajes().texts(), aviso.isEmpty() ? QStringList() : QStringList { aviso });
}

// A figure beyond the boxes' range typed as a year's maximum: leaving it says
// why and brings the focus back with the text as typed; the year is not
// ordered over the refused figure (the most probable value stays), "Salir"
// stores nothing while it is there, and the mended figure is stored.
void TestDefinirDPS_FRM::aFigureOutOfRangeWaitsAsTyped()
{
    // Uses the price boxes of N+3, whose columns end in 3, and goes through three stages: the
    // figure refused on Tab, refused again by Salir, then mended and saved.
    DefinirDPS_FRM *d = abrir(QStringLiteral("PYG6"), 0, 1);
    QVERIFY(d);
    QPointer<DefinirDPS_FRM> vivo(d);
    QSignalSpy descargado(d, &DefinirDPS_FRM::Descargado);
    auto *minimo = d->findChild<NumberBox *>(QStringLiteral("MinPrecio(2)"));
    auto *probable = d->findChild<NumberBox *>(QStringLiteral("ProbablePrecio(2)"));
    auto *maximo = d->findChild<NumberBox *>(QStringLiteral("MaxPrecio(2)"));
    teclear(minimo, QStringLiteral("2"));
    QTest::keyClick(minimo, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), probable);
    QTest::keyClicks(probable, QStringLiteral("3"));
    QTest::keyClick(probable, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), maximo);
    // 150000 is above the limit of 99999 that the message names.
    QTest::keyClicks(maximo, QStringLiteral("150000"));
    QTest::keyClick(maximo, Qt::Key_Tab);
    const QStringList porque { QStringLiteral("El valor debe estar entre -99999 y 99999.") };
    // The message and the returning focus may arrive only once the event loop runs, so both are
    // waited for.
    QTRY_COMPARE(m_mundo->mensajes().texts(), porque);
    QTRY_COMPARE(QApplication::focusWidget(), maximo);
    // The refused text stays in the box, so the user can mend it instead of typing it again.
    QCOMPARE(maximo->text().trimmed(), QStringLiteral("150000"));
    QCOMPARE(minimo->valueOr(-1), 2.0);
    QCOMPARE(probable->valueOr(-1), 3.0);

    // Salir takes the focus from the box, which says why once more.
    m_mundo->mensajes().clear();
    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    QTRY_COMPARE(m_mundo->mensajes().texts(), porque);
    // The dialog is still there and, by the next line, has not announced that it closed.
    QVERIFY(vivo);
    QCOMPARE(descargado.count(), 0);
    QCOMPARE(probable->valueOr(-1), 3.0);
    QTRY_COMPARE(QApplication::focusWidget(), maximo);

    m_mundo->mensajes().clear();
    // teclear selects the refused text first, so the new figure replaces it and is not added to
    // it.
    teclear(maximo, QStringLiteral("4,5"));
    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    // 2, 3 and 4,5 are in range and in order, so the same button now saves and closes without
    // asking anything.
    QCOMPARE(descargado.count(), 1);
    QTRY_VERIFY(vivo.isNull());
    const QSqlDatabase db = m_mundo->dbEmpresa();
    const QList<std::pair<QString, double>> guardado { { QStringLiteral("año3_precio_minimo"), 0.02 },
                                                       { QStringLiteral("masprobable_precio3"), 0.03 },
                                                       { QStringLiteral("año3_precio_maximo"), 0.045 } };
    for (const auto &[nombre, valor] : guardado)
        QCOMPARE(std::round(columna(db, m_modelo, QStringLiteral("PYG6"), nombre).toDouble() * 1e6),
                 std::round(valor * 1e6));
    // The messages were emptied before the mended figure, so an empty list shows that the last
    // save was silent.
    QCOMPARE(m_mundo->mensajes().texts(), QStringList());
}

// "Salir" whose save fails (the file locked by another program) says so and
// leaves the dialog open with what was typed; once the file is free it saves.
void TestDefinirDPS_FRM::salirWithAFailedSaveStays()
{
    // The switch that makes the company's database fail. It is prepared before the dialog opens
    // and stays harmless until romper, so the opening still reads the line normally.
    averiatest::Averia averia;
    QVERIFY(averia.preparar(m_mundo->empresa(), averiatest::falloDelMotor()));
    DefinirDPS_FRM *d = abrir(QStringLiteral("PYG6"), 0, 1);
    QVERIFY(d);
    QPointer<DefinirDPS_FRM> vivo(d);
    QSignalSpy descargado(d, &DefinirDPS_FRM::Descargado);
    auto *ponderacion = d->findChild<QSlider *>(QStringLiteral("Porcentaje_ponderacion"));
    ponderacion->setFocus();
    // A change to lose: 50 goes to 56 by a single step of 1 and a page step of 5.
    QTest::keyClick(ponderacion, Qt::Key_Right);
    QTest::keyClick(ponderacion, Qt::Key_PageUp);
    QCOMPARE(ponderacion->value(), 56);

    // From here to reparar the saves fail; the dialog already has its data.
    QVERIFY(averia.romper());
    auto *salir = d->findChild<QPushButton *>(QStringLiteral("Command1"));
    QTest::mouseClick(salir, Qt::LeftButton);
    // Exactly one message for the failed save. Its text comes from the database engine's fault and
    // is not compared.
    QCOMPARE(m_mundo->mensajes().count(), 1);
    QVERIFY(d->isVisible());
    // Descargado must not be sent yet, because the window over which the dialog stands would take
    // the line as finished.
    QCOMPARE(descargado.count(), 0);
    QCOMPARE(ponderacion->value(), 56);

    QVERIFY(averia.reparar());
    m_mundo->mensajes().clear();
    // The same dialog and the same button again, with nothing retyped: the 56 saved below is what
    // survived the failed attempt.
    QTest::mouseClick(salir, Qt::LeftButton);
    QCOMPARE(descargado.count(), 1);
    QTRY_VERIFY(vivo.isNull());
    QCOMPARE(m_mundo->mensajes().texts(), QStringList());
    QCOMPARE(columna(m_mundo->dbEmpresa(), m_modelo, QStringLiteral("PYG6"),
                     QStringLiteral("porcentaje_ponderacion"))
                 .toDouble(),
             0.56);
}

// Covers both moments of a line left out of the projection: switching it off in an open dialog,
// and opening it when it is already stored as off.
void TestDefinirDPS_FRM::aLineSwitchedOffIsCovered()
{
    DefinirDPS_FRM *d = abrir(QStringLiteral("600"), 2, 1);
    QVERIFY(d);
    QSignalSpy descargado(d, &DefinirDPS_FRM::Descargado);
    QSignalSpy modificado(d, &DefinirDPS_FRM::Modificado);
    auto *proyectar = d->findChild<QCheckBox *>(QStringLiteral("proyectar"));
    // A check box takes clicks on its mark and caption, not on the empty space beside them. A
    // point 8 pixels from the left, at half height, hits the mark whatever the width of the
    // control.
    QTest::mouseClick(proyectar, Qt::LeftButton, {}, QPoint(8, proyectar->height() / 2));
    QVERIFY(!proyectar->isChecked());
    QCOMPARE(modificado.count(), 1);
    QVERIFY(d->findChild<QWidget *>(QStringLiteral("tapar"))->isVisible());
    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    // The state sent out is 1 although the line came in with 2, and the column modificado below
    // holds 0: for a switched-off line the two numbers differ.
    QCOMPARE(descargado.first().first().toInt(), 1);
    const QSqlDatabase db = m_mundo->dbEmpresa();
    QCOMPARE(columna(db, m_modelo, QStringLiteral("600"), QStringLiteral("proyectar")).toInt(), 0);
    QCOMPARE(columna(db, m_modelo, QStringLiteral("600"), QStringLiteral("modificado")).toInt(), 0);

    // Opened again: covered at once, state 1.
    DefinirDPS_FRM *otra = abrir(QStringLiteral("600"), 0, 1);
    QVERIFY(otra);
    QSignalSpy otraDescarga(otra, &DefinirDPS_FRM::Descargado);
    QVERIFY(otra->findChild<QWidget *>(QStringLiteral("tapar"))->isVisible());
    QTest::mouseClick(otra->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    // This time the line came in with 0 and 1 comes out again, so the state follows the stored
    // proyectar and not the value passed in.
    QCOMPARE(otraDescarga.first().first().toInt(), 1);
}

void TestDefinirDPS_FRM::shortLayoutHidesAndKeeps()
{
    // Neither value is a whole percent. A slider could only hold 33 and 125, so a save that took
    // them from the hidden sliders would store 0.33 and 1.25, and the exact comparison at the end
    // would notice.
    QVERIFY(
        estrategiatest::ejecutar(m_mundo->dbEmpresa(),
                                 QStringLiteral("UPDATE karn_definicion_proyecciones SET "
                                                "porcentaje_variabilidad_respecto_incn = ?, "
                                                "porcentaje_elasticidad = ? WHERE idano = ? AND campo = ?"),
                                 { 0.333, 1.254, m_modelo.idano, QStringLiteral("PYG1") }));
    DefinirDPS_FRM *d = abrir(QStringLiteral("PYG1"), 2, 2);
    QVERIFY(d);
    // The short layout is 5760 twips high where the full one has 7500: 384 pixels against 500 at
    // 96 dots per inch.
    QCOMPARE(d->height(), common::twipsToWholePixels(5760));
    auto *frame2 = d->findChild<QGroupBox *>(QStringLiteral("Frame2"));
    QCOMPARE(frame2->y(), common::twipsToWholePixels(2070));
    QVERIFY(!d->findChild<QCheckBox *>(QStringLiteral("Check1"))->isVisible()); // level 2
    // The frame lies over both sliders and is above them.
    for (const QString &n : { QStringLiteral("Porcentaje_Variabilidad_respecto_INCN"),
                              QStringLiteral("Porcentaje_elasticidad") }) {
        // Both sliders still exist in the short layout; they are covered, not removed.
        auto *s = d->findChild<QSlider *>(n);
        QVERIFY(frame2->geometry().contains(s->geometry()));
        // childAt gives the topmost child at a point, so anything but the slider there shows that
        // the frame lies above it and takes the mouse.
        QCOMPARE(d->childAt(s->geometry().center()) == s, false);
    }
    auto *ponderacion = d->findChild<QSlider *>(QStringLiteral("Porcentaje_ponderacion"));
    // The weighting slider is the one that stays in use, so the moved frame must not touch it.
    QVERIFY(!frame2->geometry().intersects(ponderacion->geometry()));
    ponderacion->setFocus();
    // One real change, 50 to 49, so that Salir has something to store while the two covered values
    // must stay as they are.
    QTest::keyClick(ponderacion, Qt::Key_Left);
    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    const QSqlDatabase db = m_mundo->dbEmpresa();
    QCOMPARE(
        columna(db, m_modelo, QStringLiteral("PYG1"), QStringLiteral("porcentaje_variabilidad_respecto_incn"))
            .toDouble(),
        0.333);
    QCOMPARE(
        columna(db, m_modelo, QStringLiteral("PYG1"), QStringLiteral("porcentaje_elasticidad")).toDouble(),
        1.254);
    QCOMPARE(
        columna(db, m_modelo, QStringLiteral("PYG1"), QStringLiteral("porcentaje_ponderacion")).toDouble(),
        0.49);
}

// Sets the two ways of closing side by side on the same line: first the title-bar box, which drops
// the change, then Salir with the group box ticked, which writes it to the whole level-3 run.
void TestDefinirDPS_FRM::groupCopyAndTitleBarBox()
{
    DefinirDPS_FRM *d = abrir(QStringLiteral("600"), 2, 1);
    QVERIFY(d);
    QPointer<DefinirDPS_FRM> vivo(d);
    QSignalSpy descargado(d, &DefinirDPS_FRM::Descargado);
    auto *elasticidad = d->findChild<QSlider *>(QStringLiteral("Porcentaje_elasticidad"));
    elasticidad->setFocus();
    // One page step down, from 100 to 95.
    QTest::keyClick(elasticidad, Qt::Key_PageDown);
    // The title-bar box: nothing saved, the state that came in.
    d->close();
    QCOMPARE(descargado.first().first().toInt(), 2);
    QTRY_VERIFY(vivo.isNull());
    const QSqlDatabase db = m_mundo->dbEmpresa();
    // The row still has the fixture's elasticity, 1.0, and not the 0.95 that was on the slider. It
    // also makes sure the second half starts from the original value.
    QCOMPARE(
        columna(db, m_modelo, QStringLiteral("600"), QStringLiteral("porcentaje_elasticidad")).toDouble(),
        1.0);

    DefinirDPS_FRM *otra = abrir(QStringLiteral("600"), 2, 1);
    QVERIFY(otra);
    elasticidad = otra->findChild<QSlider *>(QStringLiteral("Porcentaje_elasticidad"));
    elasticidad->setFocus();
    // From 100 to 95 again, because the reopened dialog read the unchanged 1.0.
    QTest::keyClick(elasticidad, Qt::Key_PageDown);
    auto *grupo = otra->findChild<QCheckBox *>(QStringLiteral("Check1"));
    // Clicked on the mark itself, near the left edge, as the middle of the control may be empty
    // space.
    QTest::mouseClick(grupo, Qt::LeftButton, {}, QPoint(8, grupo->height() / 2));
    QVERIFY(grupo->isChecked());
    QTest::mouseClick(otra->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    // The dialog was opened on 600, the middle line of the run, so the copy has to reach backwards
    // to PYG6 as well as forwards to 601.
    for (const QString &c : { QStringLiteral("PYG6"), QStringLiteral("600"), QStringLiteral("601") })
        QCOMPARE(columna(db, m_modelo, c, QStringLiteral("porcentaje_elasticidad")).toDouble(), 0.95);
    // PYG1 stands right before the run but at level 2, and the copy must stop short of it.
    QCOMPARE(
        columna(db, m_modelo, QStringLiteral("PYG1"), QStringLiteral("porcentaje_elasticidad")).toDouble(),
        1.0);
}

// Supplies main for the test class. The moc include after it is needed because a class with
// Q_OBJECT is defined in this source file and not in a header.
VENNICK_TEST_WIDGETS_MAIN(TestDefinirDPS_FRM)
#include "tst_definirdpsfrm.moc"
