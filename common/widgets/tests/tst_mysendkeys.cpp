// Keystrokes posted to the program's focused box: what they type and select,
// the modifiers and text of each event, the box that has the focus when a
// key arrives, calls made while keys arrive, the wait, and no active window.
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/mysendkeys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using common::MySendkeysMOD::EnviarTeclas;

namespace {

// A window with two boxes, shown and active, the first one focused.
struct Ventana {
    // Must stay the first member. The boxes below are created with this window as parent, and
    // members are initialised in the order of declaration. As their parent it also deletes them.
    QWidget ventana;
    QLineEdit *primera = new QLineEdit(&ventana);
    QLineEdit *segunda = new QLineEdit(&ventana);

    Ventana()
    {
        auto *capas = new QVBoxLayout(&ventana);
        capas->addWidget(primera);
        capas->addWidget(segunda);
    }
    // Returns false when the window does not become active or the box does not take the focus.
    // Callers check the result, since keys sent without a focused box would prove nothing.
    bool abrir()
    {
        ventana.show();
        ventana.activateWindow();
        if (!QTest::qWaitForWindowActive(&ventana))
            return false;
        primera->setFocus(Qt::OtherFocusReason);
        return primera->hasFocus();
    }
};

// The key events a box receives, as "press Key_A [Shift] 'A'"; `alPulsar`
// runs on each press.
class Escucha : public QObject {
public:
    // One line per key event in order of arrival, presses and releases mixed.
    QStringList vistos;
    // Optional; an empty function is skipped. It runs after the press is recorded and before the
    // box handles the key.
    std::function<void(const QKeyEvent &)> alPulsar;

    // Only watches: it returns false on every path, so the box still receives each key and the
    // tests can check the resulting text too.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto *k = static_cast<QKeyEvent *>(event);
        QStringList mods;
        if (k->modifiers() & Qt::ShiftModifier)
            mods << QStringLiteral("Shift");
        if (k->modifiers() & Qt::ControlModifier)
            mods << QStringLiteral("Ctrl");
        if (k->modifiers() & Qt::AltModifier)
            mods << QStringLiteral("Alt");
        // A capital A sent with Shift is written as press A [Shift] 'A' vk65. The first arg() call
        // fills its four places in one pass, so a percent sign in the key's text is not taken for
        // a place marker; the code number goes in afterwards.
        vistos << QStringLiteral("%1 %2 [%3] '%4' vk%5")
                      .arg(event->type() == QEvent::KeyPress ? "press" : "release",
                           QKeySequence(k->key()).toString(), mods.join(u','), k->text())
                      .arg(k->nativeVirtualKey());
        if (event->type() == QEvent::KeyPress && alPulsar)
            alPulsar(*k);
        return false;
    }
};

} // namespace

// EnviarTeclas() with false only posts the keys, and the tests deliver them with processEvents().
// With true it returns once they are delivered. In the key text, + is Shift, ^ is Ctrl and % is
// Alt, each applied to the next key or group, and braces hold named keys.
class TestMySendkeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void seleccionaElTexto();
    void tecleado_data();
    void tecleado();
    void modificadoresYTexto();
    void cadaTeclaAlFocoDeSuMomento();
    void llamadaDuranteLaEntregaVaDetras();
    void teclasDelFocoEnLaMismaRonda();
    void esperaHastaEntregar();
    void sinVentanaActivaNoEnvia();
};

void TestMySendkeys::seleccionaElTexto()
{
    Ventana v;
    QVERIFY(v.abrir());
    v.primera->setText(QStringLiteral("usuario"));
    // Home goes to the start, then Shift+End selects to the end. Key names are accepted in either
    // case.
    EnviarTeclas(QStringLiteral("{HOME}+{end}"), false);
    // Posted: nothing has arrived yet.
    QVERIFY(!v.primera->hasSelectedText());
    QCoreApplication::processEvents();
    QCOMPARE(v.primera->selectedText(), QStringLiteral("usuario"));
    QCOMPARE(v.primera->selectionStart(), 0);
    // The caret ends behind the seventh letter with the selection starting at 0, so the selection
    // was made from left to right.
    QCOMPARE(v.primera->cursorPosition(), 7);
}

// Each row gives the text before, the keys and the text after. The caret starts at the end, where
// setText() leaves it.
void TestMySendkeys::tecleado_data()
{
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("teclas");
    QTest::addColumn<QString>("despues");

    QTest::newRow("plain letters") << QString() << QStringLiteral("hola") << QStringLiteral("hola");
    QTest::newRow("Shift sign on one letter") << QString() << QStringLiteral("+hola") << QStringLiteral("Hola");
    // Parentheses hold Shift over the whole group; without them, as in the row above, only the h
    // is shifted.
    QTest::newRow("Shift held over a group") << QString() << QStringLiteral("+(hola)") << QStringLiteral("HOLA");
    // The + is not typed here: it shifts the 1 behind it, which gives an exclamation mark.
    // Capitals and signs such as the inverted question mark are typed as they are.
    QTest::newRow("capitals and shifted signs of the layout") << QString()
        << QStringLiteral("A\u00f1o 1+1, \u00bfs?") << QStringLiteral("A\u00f1o 1!, \u00bfs?");
    QTest::newRow("repeat count") << QString() << QStringLiteral("{a 3}") << QStringLiteral("aaa");
    QTest::newRow("backspace") << QStringLiteral("ab") << QStringLiteral("{BS}") << QStringLiteral("a");
    QTest::newRow("arrow moves the caret") << QStringLiteral("ab") << QStringLiteral("{LEFT}c")
        << QStringLiteral("acb");
    // Ctrl covers only the a, so the x arrives as plain text and replaces the selection.
    QTest::newRow("Ctrl+A selects, typing replaces") << QStringLiteral("abc") << QStringLiteral("^ax")
        << QStringLiteral("x");
    QTest::newRow("selection deleted") << QStringLiteral("abc") << QStringLiteral("{HOME}+{END}{DEL}")
        << QString();
    // A request with too many keys is dropped whole. Even two backspaces would have emptied the
    // box, so the unchanged ab shows that not one was sent.
    QTest::newRow("keys that do not fit: nothing") << QStringLiteral("ab") << QStringLiteral("{BS 300}")
        << QStringLiteral("ab");
}

void TestMySendkeys::tecleado()
{
    QFETCH(QString, antes);
    QFETCH(QString, teclas);
    QFETCH(QString, despues);
    Ventana v;
    QVERIFY(v.abrir());
    v.primera->setText(antes);
    EnviarTeclas(teclas, false);
    QCoreApplication::processEvents();
    QCOMPARE(v.primera->text(), despues);
}

void TestMySendkeys::modificadoresYTexto()
{
    Ventana v;
    QVERIFY(v.abrir());
    Escucha escucha;
    v.primera->installEventFilter(&escucha);
    EnviarTeclas(QStringLiteral("+a^b%{F4}"), false);
    QCoreApplication::processEvents();
    // A modifier is pressed before its key and released after it. Its own press already carries
    // its flag and its release no longer does. Keys under Ctrl carry no text here, which is why
    // only the A ends up in the box.
    QCOMPARE(escucha.vistos, (QStringList {
        QStringLiteral("press Shift [Shift] '' vk16"),
        QStringLiteral("press A [Shift] 'A' vk65"),
        QStringLiteral("release A [Shift] 'A' vk65"),
        QStringLiteral("release Shift [] '' vk16"),
        QStringLiteral("press Control [Ctrl] '' vk17"),
        QStringLiteral("press B [Ctrl] '' vk66"),
        QStringLiteral("release B [Ctrl] '' vk66"),
        QStringLiteral("release Control [] '' vk17"),
        QStringLiteral("press Alt [Alt] '' vk18"),
        QStringLiteral("press F4 [Alt] '' vk115"),
        QStringLiteral("release F4 [Alt] '' vk115"),
        QStringLiteral("release Alt [] '' vk18"),
    }));
    QCOMPARE(v.primera->text(), QStringLiteral("A"));
}

// The target of each key is looked up when the key is delivered, not when it is posted: Tab moves
// the focus, and Home and x then go to the second box.
void TestMySendkeys::cadaTeclaAlFocoDeSuMomento()
{
    Ventana v;
    QVERIFY(v.abrir());
    v.primera->setText(QStringLiteral("uno"));
    v.segunda->setText(QStringLiteral("dos"));
    EnviarTeclas(QStringLiteral("{TAB}{HOME}x"), false);
    QCoreApplication::processEvents();
    QVERIFY(v.segunda->hasFocus());
    QCOMPARE(v.segunda->text(), QStringLiteral("xdos"));
    QCOMPARE(v.primera->text(), QStringLiteral("uno"));
    // The caret is still behind uno, so Home did not reach the first box.
    QCOMPARE(v.primera->cursorPosition(), 3);
}

void TestMySendkeys::llamadaDuranteLaEntregaVaDetras()
{
    Ventana v;
    QVERIFY(v.abrir());
    Escucha escucha;
    // Sends b from inside the delivery of a. It reacts to a alone, so the b does not start another
    // call.
    escucha.alPulsar = [](const QKeyEvent &k) {
        if (k.text() == QStringLiteral("a"))
            EnviarTeclas(QStringLiteral("b"), false);
    };
    v.primera->installEventFilter(&escucha);
    EnviarTeclas(QStringLiteral("ac"), false);
    // Events posted while posted ones are delivered wait for the next round.
    QCoreApplication::processEvents();
    // The c was queued before the b was posted, so the b comes last: acb and not abc. This second
    // round delivers it.
    QCoreApplication::processEvents();
    QCOMPARE(v.primera->text(), QStringLiteral("acb"));
}

// Keys a box sends when a Tab gives it the focus arrive with the keys of
// that Tab, not a round later.
void TestMySendkeys::teclasDelFocoEnLaMismaRonda()
{
    Ventana v;
    QVERIFY(v.abrir());
    v.segunda->setText(QStringLiteral("dos"));
    // Sends keys of its own as soon as the watched box gains the focus, that is, in the middle of
    // the delivery of the Tab.
    struct AlEntrar : QObject {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::FocusIn)
                EnviarTeclas(QStringLiteral("{HOME}+{end}"), false);
            return false;
        }
    } alEntrar;
    v.segunda->installEventFilter(&alEntrar);
    // End clears any selection, so the final one can only come from the keys sent on focus, and
    // only if they arrive after End. A single processEvents() must be enough for both sets.
    EnviarTeclas(QStringLiteral("{TAB}{END}"), false);
    QCoreApplication::processEvents();
    QVERIFY(v.segunda->hasFocus());
    QCOMPARE(v.segunda->selectedText(), QStringLiteral("dos"));
    QCOMPARE(v.segunda->selectionStart(), 0);
}

void TestMySendkeys::esperaHastaEntregar()
{
    Ventana v;
    QVERIFY(v.abrir());
    // There is no processEvents() here on purpose: the text must be complete as soon as the
    // waiting call returns.
    EnviarTeclas(QStringLiteral("+hola"), true);
    QCOMPARE(v.primera->text(), QStringLiteral("Hola"));
}

void TestMySendkeys::sinVentanaActivaNoEnvia()
{
    Ventana v;
    // The test needs a program without an active window, so the window is built but not yet shown.
    QVERIFY(!QApplication::activeWindow());
    EnviarTeclas(QStringLiteral("abc"), false);
    // The waiting form must also return when there is nobody to receive the keys.
    EnviarTeclas(QStringLiteral("def"), true);
    // Keys posted anyway would reach the box once its window is active.
    QVERIFY(v.abrir());
    QCoreApplication::processEvents();
    QCOMPARE(v.primera->text(), QString());
}

VENNICK_TEST_WIDGETS_MAIN(TestMySendkeys)
#include "tst_mysendkeys.moc"
