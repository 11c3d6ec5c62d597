// The ribbon kit offscreen: the icon store cuts strips cell by cell, a
// missing picture leaves a control without image, the shortcuts pass a
// control of their identifier, keyboard tips run their control, the status
// bar's slider raises the scroll-bar codes and its own menu hides panes.
#include "common/tests/support/widgetsmain.h"
#include "report/ribbon/ribbon.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QLabel>
#include <QtTest>

using namespace ribbon;

namespace {

// A strip of n cells of 16 px, cell i filled with colour i.
QString strip(const QTemporaryDir &dir, const QString &name, const QList<QColor> &colores, bool alfa)
{
    // Picks the pixel format by case: RGB32 carries no transparency, ARGB32 does. Three colours
    // give an image of 48 x 16 px.
    QImage img(16 * int(colores.size()), 16, alfa ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int i = 0; i < colores.size(); ++i)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                img.setPixelColor(i * 16 + x, y, colores.at(i));
    const QString path = dir.filePath(name);
    // QImage::save takes the file format from the suffix of the path, so the name passed in
    // decides between BMP and PNG.
    img.save(path);
    return path;
}

// Finds a drawn button by its dynamic property ribbonId, or returns null. A button without the
// property reads as 0, so 0 is no usable identifier here. The tests call recalcLayout before the
// first lookup.
QToolButton *boton(QWidget *ribbon, int id)
{
    for (QToolButton *b : ribbon->findChildren<QToolButton *>())
        if (b->property("ribbonId").toInt() == id)
            return b;
    return nullptr;
}

// A host window with a client widget in a layout, as the report window has.
struct Anfitrion
{
    // Declared before kit, which takes its address: members are built in this order and destroyed
    // in reverse, so the window is there for the whole life of the kit.
    QWidget ventana;
    QWidget *cliente;
    CommandBars kit { &ventana };
    Anfitrion()
    {
        auto *l = new QVBoxLayout(&ventana);
        cliente = new QWidget(&ventana);
        l->addWidget(cliente);
        ventana.resize(800, 500);
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the rows for the test
// of the same name. Each test builds its own store or host window, so none depends on the order of
// the others.
class TestRibbon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cutsStripsUnderTheirIdentifiers_data();
    void cutsStripsUnderTheirIdentifiers();
    void keepsSeveralSizesOfOneIdentifier();
    void missingPictureLeavesNoImage();
    void shortcutRunsItsControlOrPassesItsIdentifier();
    void buttonRaisesExecuteWithItsControl();
    void keyboardTipRunsItsControl();
    void sliderRaisesScrollCodes_data();
    void sliderRaisesScrollCodes();
    void ownMenuHidesAPane();
    void clientAreaLiesBetweenTheBars();
};

void TestRibbon::cutsStripsUnderTheirIdentifiers_data()
{
    QTest::addColumn<bool>("alfa");
    QTest::newRow("bmp on magenta") << false;
    QTest::newRow("png with alpha") << true;
}

// Cell i under identifier i; the cell width is the strip width / the count;
// magenta is transparent in pictures without alpha.
void TestRibbon::cutsStripsUnderTheirIdentifiers()
{
    QFETCH(bool, alfa);
    QTemporaryDir dir;
    const QList<QColor> colores { Qt::red, QColor(255, 0, 255), Qt::blue };
    const QString path = strip(dir, alfa ? QStringLiteral("s.png") : QStringLiteral("s.bmp"), colores, alfa);
    IconStore store;
    // Three identifiers over a strip 48 px wide make cells of 48 / 3 = 16 px, the size checked
    // next.
    QVERIFY(store.loadStrip(path, { 10, 20, 30 }));
    QCOMPARE(store.sizes(10), QList<QSize>({ QSize(16, 16) }));
    QCOMPARE(store.pixmap(10, QSize(16, 16)).toImage().pixelColor(8, 8), QColor(Qt::red));
    QCOMPARE(store.pixmap(30, QSize(16, 16)).toImage().pixelColor(0, 0), QColor(Qt::blue));
    // The middle cell is the magenta one. From the BMP it has to come back with alpha 0, from the
    // PNG as plain opaque magenta, since there the alpha channel already tells what is
    // transparent.
    const QColor medio = store.pixmap(20, QSize(16, 16)).toImage().pixelColor(8, 8);
    if (alfa)
        QCOMPARE(medio, QColor(255, 0, 255));
    else
        QCOMPARE(medio.alpha(), 0);
    QVERIFY(!store.contains(40));
}

void TestRibbon::keepsSeveralSizesOfOneIdentifier()
{
    QTemporaryDir dir;
    IconStore store;
    // Identifier 1 gets a red cell of 16 px here and a blue picture of 32 px below; the second
    // load has to add a size, not replace the first.
    QVERIFY(store.loadStrip(strip(dir, QStringLiteral("a.png"), { Qt::red, Qt::green }, true), { 1, 2 }));
    QImage grande(32, 32, QImage::Format_ARGB32);
    grande.fill(Qt::blue);
    grande.save(dir.filePath(QStringLiteral("g.png")));
    QVERIFY(store.loadPicture(dir.filePath(QStringLiteral("g.png")), 1));
    QCOMPARE(store.sizes(1).size(), 2);
    QCOMPARE(store.pixmap(1, QSize(16, 16)).toImage().pixelColor(4, 4), QColor(Qt::red));
    QCOMPARE(store.pixmap(1, QSize(32, 32)).toImage().pixelColor(4, 4), QColor(Qt::blue));
    // A size between: the larger one, scaled down.
    QCOMPARE(store.pixmap(1, QSize(24, 24)).size(), QSize(24, 24));
    // Blue tells which source was used: an enlarged 16 px cell would be red.
    QCOMPARE(store.pixmap(1, QSize(24, 24)).toImage().pixelColor(4, 4), QColor(Qt::blue));
}

void TestRibbon::missingPictureLeavesNoImage()
{
    Anfitrion a;
    // The failed load is part of the case: the control added below uses the same identifier, 3601,
    // and must still get a button with its text.
    QVERIFY(!a.kit.icons().loadPicture(QStringLiteral("/nonexistent/word.png"), 3601));
    RibbonBar *bar = a.kit.addRibbonBar(QStringLiteral("The Ribbon"));
    RibbonGroup *g = bar->insertTab(0, QStringLiteral("&Principal"))->addGroup(QStringLiteral("G"), 1);
    g->addControl(ControlKind::Button, 3601, QStringLiteral("Word"));
    a.kit.recalcLayout();
    QToolButton *b = boton(a.kit.ribbonWidget(), 3601);
    QVERIFY(b);
    QVERIFY(b->icon().isNull());
    QCOMPARE(b->text(), QStringLiteral("Word"));
}

void TestRibbon::shortcutRunsItsControlOrPassesItsIdentifier()
{
    Anfitrion a;
    // Bound while the kit has no ribbon bar, so no ribbon control answers to 4010 and the signal
    // has to carry one made up from the identifier alone.
    a.kit.addKeyBinding(Qt::ControlModifier, Qt::Key_S, 4010);
    a.ventana.show();
    a.ventana.activateWindow();
    // Qt matches shortcuts against the active window, so the key click has to wait for activation.
    QVERIFY(QTest::qWaitForWindowActive(&a.ventana));
    int id = -1;
    QString caption = QStringLiteral("(none)");
    // Copies the values during the signal instead of keeping the pointer, so the checks don't
    // depend on how long the passed control lives.
    connect(&a.kit, &CommandBars::executed, this, [&](Control *c) {
        id = c->id();
        caption = c->caption();
    });
    QTest::keyClick(&a.ventana, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(id, 4010);
    // Empty, not the initial "(none)": the handler ran, and the control it got has no caption.
    QCOMPARE(caption, QString());

    // Bound to a control of the ribbon, the shortcut runs that control.
    RibbonBar *bar = a.kit.addRibbonBar(QStringLiteral("The Ribbon"));
    RibbonGroup *g = bar->insertTab(0, QStringLiteral("&Principal"))->addGroup(QStringLiteral("G"), 1);
    Control *guardar = g->addControl(ControlKind::Button, 3605, QStringLiteral("Guardar"));
    a.kit.recalcLayout();
    a.kit.addKeyBinding(Qt::ControlModifier, Qt::Key_G, 3605);
    Control *recibido = nullptr;
    // The first connection stays in place, so this key press also updates caption, which is
    // checked last.
    connect(&a.kit, &CommandBars::executed, this, [&](Control *c) { recibido = c; });
    QTest::keyClick(&a.ventana, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(recibido, guardar);
    QCOMPARE(caption, QStringLiteral("Guardar"));
}

void TestRibbon::buttonRaisesExecuteWithItsControl()
{
    Anfitrion a;
    RibbonBar *bar = a.kit.addRibbonBar(QStringLiteral("The Ribbon"));
    RibbonGroup *g = bar->insertTab(0, QStringLiteral("&Principal"))->addGroup(QStringLiteral("G"), 1);
    Control *c = g->addControl(ControlKind::Button, 2792, QStringLiteral("Aumentar Fuente"));
    Control *off = g->addControl(ControlKind::Button, 4004, QStringLiteral("&Cortar"));
    // Disabled before the layout, so the button has to be drawn disabled from the start.
    off->setEnabled(false);
    a.kit.recalcLayout();
    a.ventana.show();
    QSignalSpy ejecutado(&a.kit, &CommandBars::executed);
    QSignalSpy actualizado(&a.kit, &CommandBars::updateRequested);
    QTest::mouseClick(boton(a.kit.ribbonWidget(), 2792), Qt::LeftButton);
    QCOMPARE(ejecutado.size(), 1);
    QCOMPARE(ejecutado.at(0).at(0).value<Control *>(), c);
    // After a command the visible controls are asked for their state.
    QVERIFY(actualizado.size() >= 2);
    // A disabled control does not run.
    QVERIFY(!boton(a.kit.ribbonWidget(), 4004)->isEnabled());
    QTest::mouseClick(boton(a.kit.ribbonWidget(), 4004), Qt::LeftButton);
    // Still 1: the count from the first click has not moved.
    QCOMPARE(ejecutado.size(), 1);
    // The handler's state reaches the drawing.
    off->setEnabled(true);
    // No recalcLayout comes between: setEnabled alone has to reach the drawing. The button is
    // looked up again, so the test holds even if it was replaced.
    QVERIFY(boton(a.kit.ribbonWidget(), 4004)->isEnabled());
}

void TestRibbon::keyboardTipRunsItsControl()
{
    Anfitrion a;
    RibbonBar *bar = a.kit.addRibbonBar(QStringLiteral("The Ribbon"));
    RibbonGroup *g = bar->insertTab(0, QStringLiteral("&Principal"))->addGroup(QStringLiteral("G"), 1);
    g->addControl(ControlKind::Button, 4003, QStringLiteral("&Copiar"));
    Control *pegar = g->addControl(ControlKind::Button, 4001, QStringLiteral("&Pegar"));
    // An explicit tip takes the place of the access letter: this control answers to V, not to the
    // P of its caption.
    pegar->setKeyboardTip(QStringLiteral("V"));
    a.kit.setKeyboardTips(true);
    a.kit.recalcLayout();
    a.ventana.show();
    a.ventana.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&a.ventana));
    QSignalSpy ejecutado(&a.kit, &CommandBars::executed);
    // Alt alone shows the tips, the tab's among them; the tip's letter runs the control.
    QTest::keyClick(a.cliente, Qt::Key_Alt);
    QVERIFY(a.kit.keyboardTipsShown());
    QStringList letras;
    // findChildren goes through the whole ribbon tree, so tips of tabs and of controls are
    // gathered alike by their object name.
    for (QLabel *l : a.kit.ribbonWidget()->findChildren<QLabel *>(QStringLiteral("ribbonKeyTip")))
        letras << l->text();
    letras.sort();
    // C comes from "&Copiar", P from the tab "&Principal" and V from the explicit tip. Had the tip
    // of "&Pegar" been ignored, there would be two P and no V.
    QCOMPARE(letras, QStringList({ QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("V") }));
    // The key goes to the client widget, not to the ribbon: while tips are shown, the kit has to
    // pick up keys typed elsewhere in the window.
    QTest::keyClick(a.cliente, Qt::Key_V);
    QCOMPARE(ejecutado.size(), 1);
    QCOMPARE(ejecutado.at(0).at(0).value<Control *>()->id(), 4001);
    // Running a control ends the tip mode, which is why Alt is pressed again below.
    QVERIFY(!a.kit.keyboardTipsShown());
    // The access letter serves as the tip of a control without one.
    QTest::keyClick(a.cliente, Qt::Key_Alt);
    QTest::keyClick(a.cliente, Qt::Key_C);
    QCOMPARE(ejecutado.size(), 2);
    QCOMPARE(ejecutado.at(1).at(0).value<Control *>()->id(), 4003);
}

void TestRibbon::sliderRaisesScrollCodes_data()
{
    QTest::addColumn<double>("donde"); // fraction of the slider pane's width
    QTest::addColumn<int>("codigo");
    QTest::newRow("zoom out button") << 0.04 << int(StatusBar::LineDown);
    QTest::newRow("zoom in button") << 0.96 << int(StatusBar::LineUp);
    QTest::newRow("track before the thumb") << 0.25 << int(StatusBar::PageDown);
    QTest::newRow("track after the thumb") << 0.75 << int(StatusBar::PageUp);
}

void TestRibbon::sliderRaisesScrollCodes()
{
    QFETCH(double, donde);
    QFETCH(int, codigo);
    Anfitrion a;
    StatusBar *sb = a.kit.statusBar();
    StatusPane *texto = sb->addPane(220);
    texto->setText(QStringLiteral("Página: 1 de 1"));
    StatusPane *s = sb->addSliderPane(229);
    s->setWidth(130);
    s->setRange(0, 200);
    // Half of the range 0 to 200 puts the thumb mid-track, so the rows at 0.25 and 0.75 fall on
    // either side of it.
    s->setPosition(100);
    sb->show();
    a.ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a.ventana));
    // Stays a null rectangle if the pane is not listed; the width check below then fails before
    // any click is sent.
    QRect r;
    for (const auto &[p, rect] : sb->paneRects())
        if (p == s)
            r = rect;
    QVERIFY(r.width() == 130);
    QSignalSpy scroll(sb, &StatusBar::sliderScroll);
    // With a width of 130, 0.04 lands 5 px from the left edge, 0.25 at 32, 0.75 at 97 and 0.96 at
    // 124.
    QTest::mouseClick(sb, Qt::LeftButton, {}, QPoint(r.left() + int(r.width() * donde), r.center().y()));
    QCOMPARE(scroll.size(), 1);
    // The code is the second argument of the signal.
    QCOMPARE(scroll.at(0).at(1).toInt(), codigo);
}

void TestRibbon::ownMenuHidesAPane()
{
    Anfitrion a;
    StatusBar *sb = a.kit.statusBar();
    StatusPane *pagina = sb->addPane(220);
    pagina->setCaption(QStringLiteral("&Page Number"));
    pagina->setValue(QStringLiteral("1 de 1"));
    sb->addPane(0)->setStretch(true);
    sb->addPane(228)->setCaption(QStringLiteral("&Zoom"));
    sb->setCustomizable(true);
    // The test takes ownership of the menu and deletes it at the end of the scope.
    std::unique_ptr<QMenu> menu(sb->customizeMenu());
    // An entry is the caption, then a tab and the value when the pane has one: "&Zoom" has no
    // value and so no tab.
    QStringList textos;
    for (QAction *act : menu->actions())
        textos << act->text();
    // The stretching pane has no name there.
    QCOMPARE(textos, QStringList({ QStringLiteral("&Page Number\t1 de 1"), QStringLiteral("&Zoom") }));
    // Triggers the entry for the page pane directly, without opening the menu, which would block
    // the test.
    menu->actions().first()->trigger();
    QVERIFY(!pagina->visible());
}

void TestRibbon::clientAreaLiesBetweenTheBars()
{
    Anfitrion a;
    a.kit.addRibbonBar(QStringLiteral("The Ribbon"))->insertTab(0, QStringLiteral("&Principal"));
    a.kit.statusBar()->show();
    QSignalSpy resized(&a.kit, &CommandBars::resized);
    a.kit.recalcLayout();
    a.ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a.ventana));
    // Geometry settles through events after the window is shown, so this condition is polled
    // instead of checked once.
    QTRY_VERIFY(a.cliente->geometry().top() >= a.kit.ribbonWidget()->geometry().bottom());
    const QRect client = a.kit.clientRect();
    // QRect::bottom() is the last row inside the rectangle: a ribbon at 0 with height 100 ends at
    // 99, and the client area starts at 100. The same holds for the status bar below.
    QCOMPARE(client.top(), a.kit.ribbonWidget()->geometry().bottom() + 1);
    QCOMPARE(client.bottom(), a.kit.statusBar()->geometry().top() - 1);
    QVERIFY(a.cliente->geometry().bottom() < a.kit.statusBar()->geometry().top());
    QVERIFY(resized.size() >= 1);
}

VENNICK_TEST_WIDGETS_MAIN(TestRibbon)
#include "tst_ribbon.moc"
