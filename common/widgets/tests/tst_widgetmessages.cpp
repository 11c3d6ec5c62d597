/*
 * Opens message boxes, input boxes and file dialogs for real, then checks what they showed, what
 * they returned and which window and widget have the focus afterwards. One service object is
 * registered before the first test and unregistered after the last. A call that opens a dialog
 * blocks until the dialog ends, so each test first arms a timer that will act on it. The timer's
 * function copies what it sees into the test's local variables and ends the dialog; the
 * comparisons come after the blocking call returns. The window order tests build a chain of owned
 * windows and check that activation falls back along it.
 */
#include "common/messageservice.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/retornofoco.h"
#include "common/widgets/traduccionesqt.h"
#include "common/widgets/widgetmessageservice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

using namespace common;

// Lets the answer travel in a QVariant, which addColumn<MessageAnswer>() and QFETCH need. It has
// to stand at global scope and before the first use of the type in a test table.
Q_DECLARE_METATYPE(common::MessageAnswer)

namespace {

// Runs action on the modal dialog as soon as it is shown (the caller then
// blocks in the dialog's exec()).
void whenModalShows(std::function<void(QWidget *)> action)
{
    // Parented to the application, so the timer outlives this call and keeps ticking in the
    // dialog's own event loop. Arm it right before the one call that opens a dialog: it goes on
    // polling until some modal widget appears, and acts on whichever that is.
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        QWidget *modal = QApplication::activeModalWidget();
        // No dialog yet: leave the timer running and look again at the next tick, 10 ms later.
        if (!modal)
            return;
        // Stopped before the action runs, because an action may spin the event loop itself (the
        // file dialog test waits for the folder to be read) and another tick would then start it a
        // second time.
        timer->stop();
        // Not a plain delete: this code runs inside the timer's own timeout signal.
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

// Returns the captions sorted, since the order of buttons in a dialog depends on the platform's
// layout. The lists of expected texts must therefore be written in sorted order too: "Anular",
// "Omitir", "Reintentar".
QStringList buttonTexts(const QList<QAbstractButton *> &buttons)
{
    QStringList texts;
    for (const QAbstractButton *button : buttons)
        texts.append(button->text());
    texts.sort();
    return texts;
}

// Compares the whole caption, so a mnemonic "&" in it would count as a difference. Gives nullptr
// when no button matches, and the caller then closes the box instead of clicking.
QAbstractButton *buttonWithText(const QList<QAbstractButton *> &buttons, const QString &text)
{
    for (QAbstractButton *button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// QtTest runs each slot with a _data partner once per row of that partner's table, and QFETCH
// reads the columns by name, so a column renamed in one must be renamed in the other.
class TestWidgetMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The service is registered by address. It is a member, so it is still alive when
    // cleanupTestCase() takes it out again.
    void initTestCase() { setMessageService(&m_service); }
    void cleanupTestCase() { setMessageService(nullptr); }

    void messageBoxBelongsOverTheModalDialog();
    void focusComesBackAfterEachBox_data();
    void focusComesBackAfterEachBox();
    void windowsStayInTheirOrder_data();
    void windowsStayInTheirOrder();
    void messageBoxShowsSpanishButtonsAndAnswers_data();
    void messageBoxShowsSpanishButtonsAndAnswers();
    void inputBoxGivesTypedTextOrEmptyOnCancel_data();
    void inputBoxGivesTypedTextOrEmptyOnCancel();
    void saveDialogTakesTheVbSetUp();
    void fileDialogSpeaksSpanishAndShowsWholeColumns();

private:
    WidgetMessageService m_service;
};

// With no active window (a frameless dialog the window manager left
// unfocused), the box still belongs over the modal dialog being run.
void TestWidgetMessages::messageBoxBelongsOverTheModalDialog()
{
    QDialog owner;
    owner.setGeometry(100, 80, 500, 400);
    // open() shows the dialog as modal and returns at once, unlike exec(), so the test can go on
    // and raise a message box while this dialog is still running.
    owner.open();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QApplication::setActiveWindow(nullptr);
    // The starting point the test needs: no window is active, yet the owner is still the modal
    // dialog being run. Without this check a wrong parent could come from a wrong set-up.
    QCOMPARE(QApplication::activeModalWidget(), &owner);
    QWidget *parent = nullptr; // the box's
    // whenModalShows() takes any active modal widget, and here the owner is one already. This
    // timer looks for a visible QMessageBox instead, so it cannot mistake the owner for the box.
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &parent] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                timer->stop();
                timer->deleteLater();
                // Read while the box is still open, and before accept() lets msgBox() return.
                parent = box->parentWidget();
                box->accept();
                return;
            }
        }
    });
    timer->start();
    common::msgBox(QStringLiteral("Contraseña cambiada con éxito."), common::vbInformation);
    QCOMPARE(parent, &owner);
    owner.close();
}

// The window manager may activate the main window when a box goes: the
// focus comes back to the box the user was typing in, and what is typed
// next lands there.
void TestWidgetMessages::focusComesBackAfterEachBox_data()
{
    // Picks the call to make: 0 for msgBox(), 1 for inputBox(), anything else for the save dialog.
    QTest::addColumn<int>("kind");
    QTest::newRow("message box") << 0;
    QTest::newRow("input box") << 1;
    QTest::newRow("save dialog") << 2;
}

void TestWidgetMessages::focusComesBackAfterEachBox()
{
    QFETCH(int, kind);
    QWidget principal;
    principal.setGeometry(40, 40, 600, 500);
    auto *otra = new QLineEdit(&principal);
    principal.show();
    QWidget datos;
    datos.setGeometry(120, 120, 400, 300);
    auto *primera = new QLineEdit(&datos);
    // The second box of the window, not the first. If the focus merely fell to the window's first
    // field on return, it would land in "primera" and the test would notice.
    auto *celda = new QLineEdit(&datos);
    celda->move(0, 40);
    datos.show();
    QVERIFY(QTest::qWaitForWindowExposed(&datos));
    datos.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&datos));
    celda->setFocus();
    QCOMPARE(QApplication::focusWidget(), celda);
    whenModalShows([&](QWidget *modal) {
        // Plays the window manager's part: while the dialog is still up, the main window is
        // activated and its own box asks for the focus. Only then does the dialog close, so the
        // return has something to undo.
        principal.activateWindow();
        otra->setFocus();
        modal->close();
    });
    if (kind == 0)
        common::msgBox(QStringLiteral("«x» no es un número."), common::vbExclamation);
    else if (kind == 1)
        common::inputBox(QStringLiteral("Nombre"));
    else
        messages()->saveFileName(FileDialogRequest {});
    // Activation arrives through events after the call has returned, hence the retrying compare.
    // Once the window is active the focus widget can be compared directly.
    QTRY_COMPARE(QApplication::activeWindow(), &datos);
    QCOMPARE(QApplication::focusWidget(), celda);
    // Typed into whichever widget has the focus, not into "celda" by name, so that a misplaced
    // focus shows up as text in the wrong box.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("55"));
    QCOMPARE(celda->text(), QStringLiteral("55"));
    QVERIFY(primera->text().isEmpty() && otra->text().isEmpty());
}

void TestWidgetMessages::windowsStayInTheirOrder_data()
{
    // The body picks its branch by this exact text, or by its beginning for the rows that start
    // with "cerrar informe". The second column is compared with the objectName of the active
    // window.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("activa"); // the window active afterwards
    // A window that hides to do its work, then a box (a refusal, the next
    // step's notice): the box and the activation go back to the window under it.
    QTest::newRow("box after the definition window hides") << "definicion oculta, aviso" << "lista";
    QTest::newRow("box from the report") << "aviso del informe" << "informe";
    QTest::newRow("box while the report is open, from the list") << "aviso de la lista" << "lista";
    QTest::newRow("report closed") << "cerrar informe" << "lista";
    QTest::newRow("report closed, then the list") << "cerrar informe y lista" << "principal";
    QTest::newRow("report hidden") << "ocultar informe" << "lista";
    // The report goes while its viewer, a window of its own, is active:
    // both hide and are deleted before the activation moves.
    QTest::newRow("report closed from its viewer") << "visor, cerrar informe" << "lista";
    // A window shown meanwhile keeps the activation it took.
    QTest::newRow("report closed as another opens") << "cerrar y abrir" << "nueva";
}

// The main window, the company list over it, the report opened from the
// list: which window is active after a box or a close.
void TestWidgetMessages::windowsStayInTheirOrder()
{
    QFETCH(QString, caso);
    QFETCH(QString, activa);
    // Called again for each row with the same application object, so the test also relies on
    // repeated calls doing no harm.
    seguirVentanasActivas(*QCoreApplication::instance());
    QWidget principal;
    principal.setObjectName(QStringLiteral("principal"));
    principal.setGeometry(20, 20, 700, 560);
    new QLineEdit(&principal);
    principal.show();
    principal.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &principal);
    // With Qt::Tool a child widget is a window of its own, yet still owned by its parent. The
    // chain is principal, then lista, then definicion or informe, and the expected windows follow
    // it: when informe goes, lista is next, and after lista comes principal.
    auto *lista = new QWidget(&principal, Qt::Tool);
    lista->setObjectName(QStringLiteral("lista"));
    lista->setGeometry(60, 60, 500, 400);
    auto *filtro = new QLineEdit(lista);
    lista->show();
    lista->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), lista);
    filtro->setFocus();
    auto *definicion = new QWidget(lista, Qt::Tool);
    definicion->setObjectName(QStringLiteral("definicion"));
    definicion->setGeometry(100, 100, 300, 200);
    auto *informe = new QWidget(lista, Qt::Window);
    informe->setObjectName(QStringLiteral("informe"));
    informe->setGeometry(80, 80, 600, 450);
    auto *texto = new QLineEdit(informe);
    // Declared outside the branches so that the new window is still open when the active one is
    // compared at the end. It has no parent, so nothing else would delete it.
    std::unique_ptr<QWidget> nueva;
    // Must be called before msgBox(), which does not return until something closes the box.
    const auto cerrarCaja = [] { whenModalShows([](QWidget *modal) { modal->close(); }); };
    // Tells whether the window really became active before the wait ran out. The caller wraps it
    // in QVERIFY, because a failed QVERIFY inside a lambda would leave only the lambda and not the
    // test.
    const auto activar = [](QWidget *w) {
        w->show();
        w->raise();
        w->activateWindow();
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; });
    };
    if (caso == u"definicion oculta, aviso") {
        QVERIFY(activar(definicion));
        // msgBox() follows with no event loop turn between the two, so the box opens before the
        // activation has moved on to the list.
        definicion->hide();
        // Before the list is active again: no window is.
        cerrarCaja();
        common::msgBox(QStringLiteral("No hay datos."), common::vbExclamation);
    } else if (caso == u"aviso del informe") {
        QVERIFY(activar(informe));
        texto->setFocus();
        cerrarCaja();
        common::msgBox(QStringLiteral("Guardado."), common::vbInformation);
        QTRY_COMPARE(QApplication::focusWidget(), texto);
    } else if (caso == u"aviso de la lista") {
        QVERIFY(activar(informe));
        // The report stays open but is no longer active. The box must give the activation back to
        // the list, which had it last, and not to the report.
        QVERIFY(activar(lista));
        cerrarCaja();
        common::msgBox(QStringLiteral("Elija una empresa."), common::vbInformation);
    } else if (caso.startsWith(u"cerrar informe")) {
        // Takes two rows, "cerrar informe" and "cerrar informe y lista". The viewer's row only
        // contains these words further on, so it does not match here.
        QVERIFY(activar(informe));
        informe->close();
        if (caso.endsWith(u"lista")) {
            // Wait for the first hand-over, from report to list, before closing the list.
            // Otherwise the second one, from list to principal, would be tested with no window
            // active yet.
            QTRY_COMPARE(QApplication::activeWindow(), lista);
            lista->close();
        }
    } else if (caso == u"visor, cerrar informe") {
        // Closing the report deletes it, and the viewer goes with it as its child. Both were made
        // with new, so deleting them this way is allowed, and they drop out of their parents'
        // lists of children.
        informe->setAttribute(Qt::WA_DeleteOnClose);
        auto *visor = new QWidget(informe, Qt::Tool);
        visor->setObjectName(QStringLiteral("visor"));
        visor->setAttribute(Qt::WA_DeleteOnClose);
        visor->setGeometry(140, 140, 300, 200);
        auto *salir = new QLineEdit(visor);
        QVERIFY(activar(informe));
        QVERIFY(activar(visor));
        salir->setFocus();
        // Becomes null when the report is destroyed, which lets the test wait for the deletion
        // without touching a dead object.
        QPointer<QWidget> ido(informe);
        // Closes from the event loop, once QTRY_VERIFY below starts to process events, and not in
        // the middle of this function.
        QTimer::singleShot(0, informe, [informe] { informe->close(); });
        QTRY_VERIFY(!ido);
    } else if (caso == u"ocultar informe") {
        QVERIFY(activar(informe));
        informe->hide();
    } else if (caso == u"cerrar y abrir") {
        QVERIFY(activar(informe));
        // Built before the report closes but shown after it. It asks for the activation just when
        // the list might be given it, and the window that asked must keep it.
        nueva = std::make_unique<QWidget>();
        nueva->setObjectName(QStringLiteral("nueva"));
        nueva->setGeometry(200, 200, 300, 200);
        informe->close();
        nueva->show();
        nueva->activateWindow();
    }
    // Waits until some window is active, which also means that the objectName() call below has a
    // window to work on.
    QTRY_VERIFY(QApplication::activeWindow());
    QTest::qWait(50); // nothing moves the activation afterwards
    QCOMPARE(QApplication::activeWindow()->objectName(), activa);
}

void TestWidgetMessages::messageBoxShowsSpanishButtonsAndAnswers_data()
{
    // "texts" is sorted like the result of buttonTexts(), while the default button goes by the
    // order of the answers in the flag's name. With Yes/No/Cancel and the second default it is
    // "No", although "Cancelar" comes first in the sorted list.
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QString>("press");
    QTest::addColumn<MessageAnswer>("expected");
    QTest::addColumn<int>("icon");

    QTest::newRow("Yes/No question, No pressed")
        << vbYesNo + vbQuestion << QStringList { QStringLiteral("No"), QStringLiteral("Sí") }
        << QStringLiteral("Sí") << QStringLiteral("No") << vbNo << int(QMessageBox::Question);
    QTest::newRow("Yes/No/Cancel exclamation, second default, Cancel pressed")
        << vbYesNoCancel + vbExclamation + vbDefaultButton2
        << QStringList { QStringLiteral("Cancelar"), QStringLiteral("No"), QStringLiteral("Sí") }
        << QStringLiteral("No") << QStringLiteral("Cancelar") << vbCancel << int(QMessageBox::Warning);
    // No default is asked for here, so the first answer has it: Abort, shown as "Anular". The same
    // goes for "Sí" in the first row and "Aceptar" in the last.
    QTest::newRow("Abort/Retry/Ignore critical, Retry pressed")
        << vbAbortRetryIgnore + vbCritical
        << QStringList { QStringLiteral("Anular"), QStringLiteral("Omitir"), QStringLiteral("Reintentar") }
        << QStringLiteral("Anular") << QStringLiteral("Reintentar") << vbRetry << int(QMessageBox::Critical);
    QTest::newRow("OK/Cancel information, OK pressed")
        << vbOKCancel + vbInformation << QStringList { QStringLiteral("Aceptar"), QStringLiteral("Cancelar") }
        << QStringLiteral("Aceptar") << QStringLiteral("Aceptar") << vbOK << int(QMessageBox::Information);
}

void TestWidgetMessages::messageBoxShowsSpanishButtonsAndAnswers()
{
    QFETCH(int, flags);
    QFETCH(QStringList, texts);
    QFETCH(QString, defaultText);
    QFETCH(QString, press);
    QFETCH(MessageAnswer, expected);
    QFETCH(int, icon);

    const QString text = QStringLiteral("¿Eliminar elemento?");
    const QString title = QStringLiteral("Tablas");
    QString seenTitle, seenText, seenDefault;
    QStringList seenButtons;
    // Not the value of any QMessageBox icon, so the comparison fails if the box was never looked
    // at.
    int seenIcon = -1;
    bool pressed = false;
    whenModalShows([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // Some other dialog came up. It is closed all the same, or msgBox() would never return;
        // "pressed" stays false and the test fails instead of hanging.
        if (!box) {
            modal->close();
            return;
        }
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = int(box->icon());
        seenButtons = buttonTexts(box->buttons());
        seenDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
        // Everything has been read by now, as the click ends the box. Control still comes back
        // here before msgBox() returns, so "pressed" is set in time for the check.
        if (QAbstractButton *button = buttonWithText(box->buttons(), press)) {
            button->click();
            pressed = true;
        } else {
            box->close();
        }
    });

    const MessageAnswer answer = msgBox(text, flags, title);

    // Checked before the rest: if the wanted button was missing, this message lists the captions
    // found, which says more than a wrong answer would.
    QVERIFY2(pressed,
             qPrintable(QStringLiteral("no button \"%1\" among %2").arg(press, seenButtons.join(u','))));
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenText, text);
    QCOMPARE(seenIcon, icon);
    QCOMPARE(seenButtons, texts);
    QCOMPARE(seenDefault, defaultText);
    QCOMPARE(answer, expected);
}

void TestWidgetMessages::inputBoxGivesTypedTextOrEmptyOnCancel_data()
{
    // "accept" decides how the dialog ends and "masked" goes into the request. The same text is
    // typed in all three rows.
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QString>("expected");

    QTest::newRow("typed text accepted") << true << false << QStringLiteral("informes2008");
    QTest::newRow("cancelled: empty text") << false << false << QString();
    QTest::newRow("masked: echoed as a password") << true << true << QStringLiteral("informes2008");
}

void TestWidgetMessages::inputBoxGivesTypedTextOrEmptyOnCancel()
{
    QFETCH(bool, accept);
    QFETCH(bool, masked);
    QFETCH(QString, expected);

    QString seenDefault, seenPrompt, seenTitle;
    // Neither of the two modes expected below, so a dialog without a line edit cannot pass by
    // accident.
    QLineEdit::EchoMode seenEcho = QLineEdit::NoEcho;
    QStringList seenButtons;
    whenModalShows([&](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        seenTitle = dialog->windowTitle();
        seenPrompt = dialog->labelText();
        if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
            seenButtons = buttonTexts(buttons->buttons());
        auto *edit = dialog->findChild<QLineEdit *>();
        if (edit) {
            seenEcho = edit->echoMode();
            seenDefault = edit->text();
            // The proposed "nueva" is removed before typing, otherwise the new text could be added
            // to it. The cancelled row types as well, so its empty answer shows that cancelling
            // drops what was typed.
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("informes2008"));
        }
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });

    // Goes through the service with a filled request, because the test sets "masked" and the
    // default text as well as the prompt.
    InputRequest request;
    request.prompt = QStringLiteral("Enter new local directory name:");
    request.title = QStringLiteral("FTP");
    request.defaultText = QStringLiteral("nueva");
    request.masked = masked;
    const QString answer = messages()->inputBox(request);

    QCOMPARE(seenTitle, QStringLiteral("FTP"));
    QCOMPARE(seenPrompt, QStringLiteral("Enter new local directory name:"));
    QCOMPARE(seenDefault, QStringLiteral("nueva"));
    // The extra parentheses keep the commas of the list from being read as separate macro
    // arguments.
    QCOMPARE(seenButtons, (QStringList { QStringLiteral("Aceptar"), QStringLiteral("Cancelar") }));
    QCOMPARE(seenEcho, masked ? QLineEdit::Password : QLineEdit::Normal);
    // A null QString equals an empty one here, so the cancelled row does not tell the two apart.
    QCOMPARE(answer, expected);
}

void TestWidgetMessages::saveDialogTakesTheVbSetUp()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    FileDialogRequest request;
    request.title = QStringLiteral("Guardar Fichero de Copia de Seguridad");
    request.initialFolder = folder.path();
    // Visual Basic's form: descriptions and patterns in turn, parted by "|". These four pieces
    // must become two name filters, shown by their descriptions, as compared below.
    request.filter = QStringLiteral("Copias de Seguridad Xel (*.tarxel)|*.tarxel|Todos (*.*)|*.*");
    request.defaultExtension = QStringLiteral("tarxel");
    request.fileName = QStringLiteral("Copia_Halvex_PC1");

    QString seenTitle, seenSuffix, seenFolder, seenFilter;
    QStringList seenFilters;
    whenModalShows([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        seenTitle = dialog->windowTitle();
        seenSuffix = dialog->defaultSuffix();
        seenFolder = dialog->directory().absolutePath();
        seenFilters = dialog->nameFilters();
        seenFilter = dialog->selectedNameFilter();
        // QFileDialog declares accept() protected, while it is public in QDialog. The call is
        // virtual, so the file dialog's own version still runs through the cast.
        static_cast<QDialog *>(dialog)->accept(); // the proposed name, no extension typed
    });
    const QString chosen = messages()->saveFileName(request);

    QCOMPARE(seenTitle, request.title);
    QCOMPARE(seenSuffix, QStringLiteral("tarxel"));
    QCOMPARE(seenFolder, QDir(folder.path()).absolutePath());
    QCOMPARE(seenFilters,
             (QStringList { QStringLiteral("Copias de Seguridad Xel (*.tarxel)"),
                            QStringLiteral("Todos (*.*)") }));
    // value(0) gives an empty string for an empty list, where an index would be out of range. The
    // first filter is the one expected to be preselected.
    QCOMPARE(seenFilter, seenFilters.value(0));
    // The proposed name has no extension, so "Copia_Halvex_PC1" must come back with the default
    // one added and the initial folder in front.
    QCOMPARE(chosen, QDir(folder.path()).filePath(QStringLiteral("Copia_Halvex_PC1.tarxel")));

    // Armed afresh, since each timer serves a single dialog. The same request as before now ends
    // without a choice.
    whenModalShows([](QWidget *modal) { modal->close(); });
    QVERIFY2(messages()->saveFileName(request).isEmpty(), "a cancelled dialog gives an empty name");
}

void TestWidgetMessages::fileDialogSpeaksSpanishAndShowsWholeColumns()
{
    // What every program installs at start-up.
    QVERIFY2(instalarTraduccionesQt(*QCoreApplication::instance()),
             qPrintable(QStringLiteral("no qtbase_es in ") + carpetaTraduccionesQt()));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The only entry in the folder. It does not match the *.tarxel filter, but folders are listed
    // whatever the filter says, and its type column supplies the word checked at the end.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("copias")));
    FileDialogRequest request;
    request.title = QStringLiteral("Abrir Fichero de Copia de Seguridad");
    request.initialFolder = folder.path();
    request.filter = QStringLiteral("Copias de Seguridad Xel (*.tarxel)|*.tarxel");

    QStringList captions, tips, buttons;
    QStringList cut;
    QString kind; // of the one entry, a folder
    whenModalShows([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        // "treeView" is the object name used inside Qt's own file dialog. A dialog without that
        // view is closed at once, and the empty lists then fail the comparisons.
        auto *view = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
        if (!view) {
            modal->close();
            return;
        }
        QHeaderView *header = view->header();
        // A column narrower than its caption is noted in "cut", not failed on the spot: a check
        // that left this lambda early would leave the dialog open and the caller blocked.
        for (int section = 0; section < header->count(); ++section) {
            const QString caption = view->model()->headerData(section, Qt::Horizontal).toString();
            captions.append(caption);
            if (header->sectionSize(section) < header->fontMetrics().horizontalAdvance(caption))
                cut.append(caption);
        }
        // The places list shows its entries whole ("Equipo" and the home
        // folder).
        if (auto *sidebar = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
            sidebar && sidebar->viewport()->width() < sidebar->sizeHintForColumn(0))
            cut.append(QStringLiteral("places list: %1 < %2 px")
                           .arg(sidebar->viewport()->width())
                           .arg(sidebar->sizeHintForColumn(0)));
        // The folder's entries are read in the background.
        for (int i = 0; i < 500 && view->model()->rowCount(view->rootIndex()) == 0; ++i)
            QTest::qWait(10);
        // Column 2 is the type, "Tipo" in the captions. The loop above waits at most 500 times 10
        // ms, about five seconds; if no entry came, the index is invalid, the text stays empty and
        // the last comparison fails.
        kind = view->model()->index(0, 2, view->rootIndex()).data().toString();
        // The columns fit side by side in the view: no sideways scrolling.
        if (header->length() > view->viewport()->width())
            cut.append(QStringLiteral("all columns: %1 > %2 px")
                           .arg(header->length())
                           .arg(view->viewport()->width()));
        // The tips are kept in the order of these names, unlike the button captions, which are
        // sorted. The expected list below must follow the same order.
        for (const char *name : { "backButton", "forwardButton", "toParentButton", "newFolderButton",
                                  "listModeButton", "detailModeButton" })
            tips.append(dialog->findChild<QToolButton *>(QString::fromLatin1(name))->toolTip());
        for (QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
            buttons.append(button->text());
        buttons.sort();
        // Comes last because it ends the dialog, and with it the view and header read above. It
        // also makes openFileName() return the empty name that is expected.
        dialog->reject();
    });
    QVERIFY(messages()->openFileName(request).isEmpty());

    QCOMPARE(captions,
             (QStringList { QStringLiteral("Nombre"), QStringLiteral("Tamaño"), QStringLiteral("Tipo"),
                            QStringLiteral("Última modificación") }));
    QCOMPARE(tips,
             (QStringList { QStringLiteral("Atrás"), QStringLiteral("Siguiente"),
                            QStringLiteral("Directorio superior"), QStringLiteral("Crear nueva carpeta"),
                            QStringLiteral("Vista de lista"), QStringLiteral("Vista detallada") }));
    QCOMPARE(buttons, (QStringList { QStringLiteral("Abrir"), QStringLiteral("Cancelar") }));
    // Holds one entry for each thing that did not fit, so a single failure message names them
    // together.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u',')));
    QCOMPARE(kind, QStringLiteral("Carpeta"));
}

// Supplies the program's main(). The .moc include after it is needed because a class with Q_OBJECT
// is defined in this .cpp and not in a header.
VENNICK_TEST_WIDGETS_MAIN(TestWidgetMessages)
#include "tst_widgetmessages.moc"
