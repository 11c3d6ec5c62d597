// Focus styles of input fields, window centring and skins.
#include "common/tests/support/testenvironment.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/focusstyle.h"
#include "common/widgets/skinframework.h"
#include "common/widgets/teclado.h"
#include "common/widgets/ventanas.h"

#include <QComboBox>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QDialog>
#include <QPushButton>
#include <QShortcut>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <memory>

// Palette, position and style sheet are checked on widgets that are never shown, since the values
// can be read back directly. The keyboard tests do show their windows and wait until they are
// active, because focus and shortcuts depend on that.
class TestWindowHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shapeBorderFollowsSelection();
    void textColoursAndSelection();
    void controlColours_data();
    void controlColours();
    void centresOverOwnerOrScreen();
    void escapeClosesOnlyTheWindowWithTheFocus();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void tabLeavesTables_data();
    void tabLeavesTables();
    void altKeysOfTheActiveWindow_data();
    void altKeysOfTheActiveWindow();
    void skins_data();
    void skins();
};

void TestWindowHelpers::shapeBorderFollowsSelection()
{
    QFrame frame;
    // 0x00BBGGRR: pure red is 0x0000FF.
    common::ShapeSeleccionado(&frame, true, 0x0000FF);
    QCOMPARE(frame.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // The same red is passed again, but an unselected shape gets mid grey in place of it.
    common::ShapeSeleccionado(&frame, false, 0x0000FF);
    QCOMPARE(frame.palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    common::ShapeSeleccionado(nullptr, true, 0); // no crash
}

void TestWindowHelpers::textColoursAndSelection()
{
    QLineEdit edit(QStringLiteral("1.234,50"));
    // Starts with nothing selected, so the full selection found afterwards can only come from
    // TextoSeleccionado().
    edit.setSelection(0, 0);
    common::TextoSeleccionado(&edit, true, true);
    // Names the Active group explicitly, because the edit is never shown and its current group
    // need not be the active one.
    QCOMPARE(edit.palette().color(QPalette::Active, QPalette::Text), QColor(Qt::white));
    QCOMPARE(edit.selectedText(), QStringLiteral("1.234,50"));

    common::TextoSeleccionado(&edit, false, false);
    QCOMPARE(edit.palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
    QCOMPARE(edit.palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
}

void TestWindowHelpers::controlColours_data()
{
    // Colours go in as numbers and are expected as QColor. For 0x0080FF the low byte FF is red, 80
    // is green and 00 is blue, which gives QColor(255, 128, 0).
    QTest::addColumn<int>("fondo");
    QTest::addColumn<int>("texto");
    QTest::addColumn<QColor>("fondoEsperado");
    QTest::addColumn<QColor>("textoEsperado");
    // 0x00BBGGRR: red in the low byte.
    QTest::newRow("orange with white text (a box left empty)")
        << 0x0080FF << 0xFFFFFF << QColor(255, 128, 0) << QColor(Qt::white);
    // The byte order shows best here: 0xFF0000 would be red in the usual web notation, but here it
    // is blue.
    QTest::newRow("blue with white text (the focused box)")
        << 0xFF0000 << 0xFFFFFF << QColor(0, 0, 255) << QColor(Qt::white);
    QTest::newRow("white with black text (a filled box)")
        << 0xFFFFFF << 0x000000 << QColor(Qt::white) << QColor(Qt::black);
}

void TestWindowHelpers::controlColours()
{
    QFETCH(int, fondo);
    QFETCH(int, texto);
    QFETCH(QColor, fondoEsperado);
    QFETCH(QColor, textoEsperado);
    // The conversion is checked by itself first, so a wrong byte order is not taken for a fault in
    // the colouring of the controls.
    QCOMPARE(common::fromVbColour(fondo), fondoEsperado);

    QLineEdit caja;
    QComboBox lista;
    // The casts give both pointers one type, which the braced list needs in order to be looped
    // over.
    for (QWidget *control : { static_cast<QWidget *>(&caja), static_cast<QWidget *>(&lista) }) {
        common::ColorearControl(control, fondo, texto);
        const QPalette p = control->palette();
        // Covers the three groups, so that a box keeps its colours when its window loses the
        // activation or the box is disabled.
        for (const QPalette::ColorGroup group :
             { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
            // Says which control and group failed, for example "QLineEdit, group 0" for the active
            // group. Base and Text are checked together with Button and ButtonText, as a combo box
            // may be painted with either pair.
            const QString where
                = QStringLiteral("%1, group %2").arg(control->metaObject()->className()).arg(group);
            QVERIFY2(p.color(group, QPalette::Base) == fondoEsperado, qPrintable(where));
            QVERIFY2(p.color(group, QPalette::Button) == fondoEsperado, qPrintable(where));
            QVERIFY2(p.color(group, QPalette::Text) == textoEsperado, qPrintable(where));
            QVERIFY2(p.color(group, QPalette::ButtonText) == textoEsperado, qPrintable(where));
        }
        QVERIFY(control->autoFillBackground());
    }
    common::ColorearControl(nullptr, fondo, texto); // no crash
}

void TestWindowHelpers::centresOverOwnerOrScreen()
{
    QWidget owner;
    // The owner's centre is about (399, 299), so a form of 200 by 100 belongs with its corner near
    // (300, 250).
    owner.setGeometry(100, 100, 600, 400);
    QWidget form;
    form.resize(200, 100);
    common::DefinicionesGenerales::CentrarFormulario(&form, &owner);
    const QPoint ownerCentre = owner.frameGeometry().center();
    const QPoint formCentre = form.frameGeometry().center();
    // manhattanLength() adds the distances in x and y: 10 pixels off in each direction still
    // passes, 15 in each does not.
    QVERIFY2((ownerCentre - formCentre).manhattanLength() <= 20,
             qPrintable(QStringLiteral("owner centre %1,%2 form centre %3,%4")
                            .arg(ownerCentre.x())
                            .arg(ownerCentre.y())
                            .arg(formCentre.x())
                            .arg(formCentre.y())));

    QWidget alone;
    alone.resize(200, 100);
    common::DefinicionesGenerales::CentrarFormulario(&alone, nullptr);
    // The available area leaves out task bars and the like, so this centre can differ from that of
    // the whole screen. The tolerance is twice the one used above.
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY((screenCentre - alone.frameGeometry().center()).manhattanLength() <= 40);
}

// A skin names its style sheet; any fault in it leaves the window as it was.
// Escape closes the window that has the focus; typed in one of its tool
// windows it reaches the box there and closes nothing behind.
void TestWindowHelpers::escapeClosesOnlyTheWindowWithTheFocus()
{
    QWidget dueno;
    dueno.resize(400, 300);
    // Set on the owner only. The tool window created next gets no handling of its own, so anything
    // that closes on its Escape would have to come from the owner.
    common::DefinicionesGenerales::CerrarConEscape(&dueno);
    auto *herramienta = new QWidget(&dueno, Qt::Tool);
    auto *caja = new QLineEdit(herramienta);
    // Counts the Escape presses that reach the box and returns false, so each one goes on to the
    // box as usual. The struct only overrides a virtual method, so it needs no Q_OBJECT, which a
    // local class could not have.
    struct Escapes : QObject
    {
        int vistos = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
                ++vistos;
            return false;
        }
    } escapes;
    caja->installEventFilter(&escapes);
    dueno.show();
    QVERIFY(QTest::qWaitForWindowActive(&dueno));
    herramienta->show();
    // A tool window counts as active with its owner: its own window has the focus.
    herramienta->windowHandle()->requestActivate();
    QTRY_COMPARE(QGuiApplication::focusWindow(), herramienta->windowHandle());
    caja->setFocus();
    QTest::keyClick(caja, Qt::Key_Escape);
    // Exactly one: the key arrived at the box and was not taken on the way by the owner's
    // handling.
    QCOMPARE(escapes.vistos, 1);
    QVERIFY(dueno.isVisible());
    QVERIFY(herramienta->isVisible());
    // Second half: with the tool window hidden and the focus back on the owner, the same key must
    // close the owner.
    herramienta->hide();
    dueno.windowHandle()->requestActivate();
    QTRY_COMPARE(QGuiApplication::focusWindow(), dueno.windowHandle());
    QTest::keyClick(&dueno, Qt::Key_Escape);
    QVERIFY(!dueno.isVisible());
}

void TestWindowHelpers::enterPressesTheFocusedButton_data()
{
    // "pulsaciones" is the number of clicks expected from one key press. Qt has two codes for the
    // key, Key_Return for the main one and Key_Enter for the keypad, so both have a row.
    QTest::addColumn<bool>("dialogo");
    QTest::addColumn<bool>("autoDefecto");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<bool>("habilitado");
    QTest::addColumn<int>("pulsaciones");
    QTest::newRow("window, Return") << false << false << int(Qt::Key_Return) << true << 1;
    QTest::newRow("window, keypad Enter") << false << false << int(Qt::Key_Enter) << true << 1;
    QTest::newRow("dialog, button not auto-default (a wizard's Aceptar)")
        << true << false << int(Qt::Key_Return) << true << 1;
    // The dialog presses it itself: once, not twice.
    QTest::newRow("dialog, auto-default button") << true << true << int(Qt::Key_Return) << true << 1;
    QTest::newRow("window, disabled button") << false << false << int(Qt::Key_Return) << false << 0;
    QTest::newRow("window, another key") << false << false << int(Qt::Key_A) << true << 0;
}

// Enter on a focused push button presses it, in a window as in a dialog.
void TestWindowHelpers::enterPressesTheFocusedButton()
{
    QFETCH(bool, dialogo);
    QFETCH(bool, autoDefecto);
    QFETCH(int, tecla);
    QFETCH(bool, habilitado);
    QFETCH(int, pulsaciones);
    common::instalarEnterEnBotones(*QCoreApplication::instance());
    common::instalarEnterEnBotones(*QCoreApplication::instance()); // once is enough
    // Held as a QWidget in either case; the destructor is virtual, so a QDialog is destroyed
    // properly through it.
    std::unique_ptr<QWidget> ventana(dialogo ? new QDialog : new QWidget);
    auto *caja = new QLineEdit(ventana.get());
    auto *boton = new QPushButton(QStringLiteral("Aceptar"), ventana.get());
    boton->move(0, 40);
    // Set explicitly because a push button inside a QDialog is auto-default unless told otherwise,
    // and the wizard's row needs one that is not.
    boton->setAutoDefault(autoDefecto);
    int vistas = 0;
    connect(boton, &QPushButton::clicked, boton, [&vistas] { ++vistas; });
    ventana->show();
    QVERIFY(QTest::qWaitForWindowActive(ventana.get()));
    boton->setFocus();
    QTRY_VERIFY(boton->hasFocus());
    // Disabled only after it has the focus, since a disabled widget cannot take it. The key below
    // is sent to the button itself, wherever the focus went meanwhile.
    boton->setEnabled(habilitado);
    QTest::keyClick(boton, Qt::Key(tecla), tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QTest::qWait(200); // the click is animated
    QCOMPARE(vistas, pulsaciones);
    // Enter in a box is the box's, not the button's (but a dialog's default).
    if (autoDefecto)
        return;
    // Enabled again so that, in the disabled row too, the button could answer: an unchanged count
    // then means that Enter stayed with the box.
    boton->setEnabled(true);
    caja->setFocus();
    QTRY_VERIFY(caja->hasFocus());
    QTest::keyClick(caja, Qt::Key_Return);
    QTest::qWait(200);
    QCOMPARE(vistas, pulsaciones);
}

void TestWindowHelpers::tabLeavesTables_data()
{
    // The table's edit triggers are all on or all off according to this column. Whether the cells
    // themselves can be edited is decided apart, by the row's name.
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<bool>("sale"); // the focus goes to the box after the table
    QTest::newRow("a list to pick from, Tab") << false << int(Qt::NoModifier) << true;
    QTest::newRow("a list to pick from, Ctrl+Tab") << false << int(Qt::ControlModifier) << true;
    QTest::newRow("a grid typed in, Tab: the next cell") << true << int(Qt::NoModifier) << false;
    QTest::newRow("a grid typed in, Ctrl+Tab") << true << int(Qt::ControlModifier) << true;
    // Edit keys set, but its cells are not editable (the data check's list).
    QTest::newRow("a list whose cells are not editable, Tab") << true << int(Qt::NoModifier) << true;
}

void TestWindowHelpers::tabLeavesTables()
{
    QFETCH(bool, editable);
    QFETCH(int, modificadores);
    QFETCH(bool, sale);
    common::instalarEnterEnBotones(*QCoreApplication::instance());
    QWidget ventana;
    // Created before the line edit: the tab order follows creation, which makes "caja" the next
    // stop after the table.
    auto *tabla = new QTableView(&ventana);
    QStandardItemModel modelo(3, 3);
    // Only the row whose name contains "not editable" fills the model, so keep these words if the
    // row is renamed. In the other rows the positions have no item, and QStandardItemModel reports
    // such cells as editable.
    if (QByteArray(QTest::currentDataTag()).contains("not editable"))
        for (int f = 0; f < 3; ++f)
            for (int c = 0; c < 3; ++c) {
                auto *item = new QStandardItem(QStringLiteral("Aviso"));
                item->setEditable(false);
                // The model takes ownership of the item, so nothing here deletes it.
                modelo.setItem(f, c, item);
            }
    tabla->setModel(&modelo);
    tabla->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    auto *caja = new QLineEdit(&ventana);
    caja->move(0, 200);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowActive(&ventana));
    tabla->setFocus();
    // Fixes the starting cell: a Tab that stays in the table must then lead from (0, 0) to (0, 1).
    tabla->setCurrentIndex(modelo.index(0, 0));
    QTRY_VERIFY(tabla->hasFocus());
    QTest::keyClick(tabla, Qt::Key_Tab, Qt::KeyboardModifiers(modificadores));
    QCOMPARE(caja->hasFocus(), sale);
    if (!sale)
        QCOMPARE(tabla->currentIndex(), modelo.index(0, 1));
}

void TestWindowHelpers::altKeysOfTheActiveWindow_data()
{
    // Every button and shortcut here answers to Alt+A: "Rep&arar" in the main window, "&Añadir
    // Empresa", "&Abrir" or a plain shortcut in the list.
    QTest::addColumn<QString>("activa");
    QTest::addColumn<QString>("enLaLista"); // what answers Alt+A in the list
    QTest::addColumn<QString>("pulsado"); // who answers, after two presses
    // The main window's "Rep&arar" against the list's own Alt+A.
    QTest::newRow("list active, its button") << "lista" << "boton" << "lista";
    QTest::newRow("list active, its shortcut") << "lista" << "atajo" << "lista";
    QTest::newRow("main window active") << "principal" << "boton" << "principal";
    // Two owners in the list itself: ambiguous, nothing is pressed.
    QTest::newRow("list active, two of its own") << "lista" << "dos" << "";
}

// An Alt key that the active tool window and the window under it both use
// is the active window's.
void TestWindowHelpers::altKeysOfTheActiveWindow()
{
    QFETCH(QString, activa);
    QFETCH(QString, enLaLista);
    QFETCH(QString, pulsado);
    common::instalarEnterEnBotones(*QCoreApplication::instance());
    QWidget principal;
    principal.setGeometry(20, 20, 600, 400);
    auto *reparar = new QPushButton(QStringLiteral("Rep&arar"), &principal);
    auto *lista = new QWidget(&principal, Qt::Tool);
    lista->setGeometry(60, 60, 400, 300);
    new QLineEdit(lista);
    QStringList vistos;
    // Each answer adds the name of its window, so the list records who answered and how many
    // times.
    connect(reparar, &QPushButton::clicked, &principal, [&vistos] { vistos << QStringLiteral("principal"); });
    if (enLaLista == u"atajo") {
        auto *atajo = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_A), lista);
        connect(atajo, &QShortcut::activated, lista, [&vistos] { vistos << QStringLiteral("lista"); });
    } else {
        // "dos" makes two buttons and "boton" one. The second is placed at 40 + 30 = 70, clear of
        // the first.
        for (int i = 0; i < (enLaLista == u"dos" ? 2 : 1); ++i) {
            auto *anadir = new QPushButton(i == 0 ? QStringLiteral("&Añadir Empresa") : QStringLiteral("&Abrir"), lista);
            anadir->move(0, 40 + 30 * i);
            connect(anadir, &QPushButton::clicked, lista, [&vistos] { vistos << QStringLiteral("lista"); });
        }
    }
    principal.show();
    QVERIFY(QTest::qWaitForWindowActive(&principal));
    QTRY_COMPARE(QApplication::activeWindow(), &principal);
    // The list is shown only in the rows where it is the active one. In the main window's row it
    // exists with its button but stays hidden.
    QWidget *ventana = &principal;
    if (activa == u"lista") {
        lista->show();
        lista->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(lista));
        QTRY_COMPARE(QApplication::activeWindow(), lista);
        ventana = lista;
    }
    // Pressed twice because Qt passes an ambiguous key round its candidates in turn: a first press
    // going to the right window would not prove that the second does.
    for (int i = 0; i < 2; ++i) {
        // Looked up anew for each press, as the first may have moved the focus. With no focus
        // widget, the window itself gets the key.
        QWidget *destino = QApplication::focusWidget() ? QApplication::focusWidget() : ventana;
        QTest::keyClick(destino, Qt::Key_A, Qt::AltModifier);
        QTest::qWait(150); // the click is animated
    }
    // One name stands for two equal answers: "lista" becomes two entries. An empty name means that
    // nothing may have been pressed at all.
    const QStringList esperados = pulsado.isEmpty() ? QStringList() : QStringList { pulsado, pulsado };
    QCOMPARE(vistos, esperados);
}

void TestWindowHelpers::skins_data()
{
    QTest::addColumn<QString>("descripcion"); // the description file's text; empty: no file
    QTest::addColumn<QString>("nombre"); // the name the program asks for
    QTest::addColumn<bool>("aplicada");
    const QString sheet = QStringLiteral("[Aspecto]\nHojaDeEstilo=normalblue.qss\n");
    QTest::newRow("the shipped form") << sheet << "Normalblue.ini" << true;
    // Section, key, sheet name and description name all differ in case from what is on disk, where
    // the files are Normalblue.ini and normalblue.qss. They must be found even on a file system
    // that tells the cases apart.
    QTest::newRow("names in another case")
        << QStringLiteral("[aspecto]\nhojadeestilo=NORMALBLUE.QSS\n") << "NORMALBLUE.INI" << true;
    QTest::newRow("no description") << QString() << "Normalblue.ini" << false;
    QTest::newRow("no sheet named") << QStringLiteral("[Aspecto]\n") << "Normalblue.ini" << false;
    QTest::newRow("a missing sheet") << QStringLiteral("[Aspecto]\nHojaDeEstilo=otra.qss\n") << "Normalblue.ini"
                                     << false;
    // The test does write this sheet one level up, so the refusal is due to where it lies and not
    // to a missing file.
    QTest::newRow("a sheet outside the folder")
        << QStringLiteral("[Aspecto]\nHojaDeEstilo=../fuera.qss\n") << "Normalblue.ini" << false;
    // Also present on disk, and it names a sheet that lies beside it. Only the step out of the
    // skin's folder makes it unacceptable.
    QTest::newRow("a description outside the folder") << sheet << "../Normalblue.ini" << false;
}

void TestWindowHelpers::skins()
{
    QFETCH(QString, descripcion);
    QFETCH(QString, nombre);
    QFETCH(bool, aplicada);
    testsupport::ScratchFolders scratch;
    const QString folder = scratch.dataRoot() + QStringLiteral("/xel/datoslocales/STYLES/LE5");
    QVERIFY(QDir().mkpath(folder));
    // True only if every byte was written. The size is taken from the UTF-8 form, as one character
    // may need several bytes. The file is closed when the local QFile goes out of scope.
    const auto write = [](const QString &path, const QString &text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    };
    const QString rule = QStringLiteral("QWidget { background: #123456; }");
    QVERIFY(write(folder + QStringLiteral("/normalblue.qss"), rule));
    // This sheet and the description after it lie one level above the skin's folder and are
    // complete, so a path leading out would find a working skin there.
    QVERIFY(write(scratch.dataRoot() + QStringLiteral("/xel/datoslocales/STYLES/fuera.qss"), rule));
    QVERIFY(write(scratch.dataRoot() + QStringLiteral("/xel/datoslocales/STYLES/Normalblue.ini"),
                  QStringLiteral("[Aspecto]\nHojaDeEstilo=fuera.qss\n")));
    // An empty text stands for no file at all, which is how the "no description" row is made.
    if (!descripcion.isEmpty())
        QVERIFY(write(folder + QStringLiteral("/Normalblue.ini"), descripcion));

    QWidget window;
    // A style of the window's own, so the test can tell a window left alone from one whose style
    // sheet was emptied.
    window.setStyleSheet(QStringLiteral("QWidget { color: red; }"));
    common::SkinFramework skin;
    QCOMPARE(skin.LoadSkin(folder, nombre), aplicada);
    skin.ApplyOptions = 0;
    // Called after a failed load as well: with no skin loaded it must leave the window's own style
    // in place.
    skin.ApplyWindow(&window);
    QCOMPARE(window.styleSheet(), aplicada ? rule : QStringLiteral("QWidget { color: red; }"));
}

VENNICK_TEST_WIDGETS_MAIN(TestWindowHelpers)
#include "tst_windowhelpers.moc"
