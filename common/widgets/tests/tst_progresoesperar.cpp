// The progress window and the please-wait window.
#include "common/elapsedclock.h"
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/programcontext.h"
#include "common/tests/support/scopedprogramcontext.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/esperar.h"
#include "common/widgets/progresofrm1.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <stdexcept>

using common::Esperar;
using common::ProgramId;
using common::ProgresoFRM1;

// Checks the progress window, with its estimate of the time left, and the please-wait window,
// which offers to close the program after a timer tick. The tests drive time themselves, through a
// manual clock or a shortened timer interval, so none has to wait for real delays. init() replaces
// the process terminator with one that records exit codes and sets up a program context, and
// cleanup() undoes both. The last tests cover the lifetime of the wait window: a scope object that
// owns one, and nested wait notices that share one.
class TestProgresoEsperar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void progressControlsAndProperties();
    void estimateFromTimeBetweenUpdates_data();
    void estimateFromTimeBetweenUpdates();

    void pleaseWaitControls();
    void exitOfferAfterTimerTick();
    void exitQuestion_data();
    void exitQuestion();
    void animationPerProgram_data();
    void animationPerProgram();
    void scopeUnloadsOnEveryWayOut();
    void waitNoticeShowsOneWindow();

private:
    // Exit codes the program asked for during the current test; empty means that it did not try to
    // end.
    QList<int> m_exitCodes;
    common::ProcessTerminator m_previousTerminator;
    // Held by pointer so that each test gets a new context and cleanup() can destroy it at a
    // chosen moment.
    std::unique_ptr<testsupport::ScopedProgramContext> m_program;
};

namespace {

// A missing label gives a marker text with its name instead of a null pointer, so the comparison
// fails with a readable message and the test program does not crash.
QString labelText(const QWidget &window, const char *name)
{
    auto *label = window.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

} // namespace

void TestProgresoEsperar::init()
{
    qunsetenv("VENNICK_DEPURACION");
    m_exitCodes.clear();
    // From here on a request to end the process only adds its code to the list, so a test can go
    // on after it. The previous terminator is kept for cleanup().
    m_previousTerminator = common::setProcessTerminator([this](int code) { m_exitCodes << code; });
    m_program = std::make_unique<testsupport::ScopedProgramContext>();
}

// Undoes init() in reverse order: the context goes while the recording terminator is still in
// place, so ending it cannot close the test program.
void TestProgresoEsperar::cleanup()
{
    m_program.reset();
    common::setProcessTerminator(m_previousTerminator);
}

void TestProgresoEsperar::progressControlsAndProperties()
{
    ProgresoFRM1 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Progreso"));
    // The label keeps its placeholder text until setTexto() is called.
    QCOMPARE(labelText(form, "textoint"), QStringLiteral("Label1"));
    QCOMPARE(labelText(form, "Label1"), QStringLiteral("Tiempo Estimado:"));
    QCOMPARE(labelText(form, "Label2"), QStringLiteral("00:00:00"));
    auto *bar = form.findChild<QProgressBar *>(QStringLiteral("Progreso1"));
    QVERIFY(bar);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(form.valor(), 0);

    form.setTexto(QStringLiteral("Importando asientos"));
    QCOMPARE(form.Texto(), QStringLiteral("Importando asientos"));
    QCOMPARE(labelText(form, "textoint"), QStringLiteral("Importando asientos"));
    form.setTitulo(QStringLiteral("Importación"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Importación"));
    // The value has to reach both the property and the bar.
    form.setValor(37);
    QCOMPARE(form.valor(), 37);
    QCOMPARE(bar->value(), 37);
}

// The expected texts follow from the seconds since the last update times the percentage left,
// divided by 10: 2 s at 50% gives 2 x 50 / 10 = 10 seconds.
void TestProgresoEsperar::estimateFromTimeBetweenUpdates_data()
{
    // Each step: seconds the clock moves before the update, then the value.
    QTest::addColumn<QList<double>>("seconds");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QString>("expected");

    // One update gives no interval to measure, so even 80% after 5 seconds shows only the waiting
    // text.
    QTest::newRow("first update shows Calculando whatever the value")
        << QList<double> { 5 } << QList<int> { 80 } << QStringLiteral("Calculando");
    QTest::newRow("2 s, then 50%: 10 seconds")
        << QList<double> { 0, 2 } << QList<int> { 10, 50 } << QStringLiteral("10, segundos");
    QTest::newRow("exactly 60 s is in seconds")
        << QList<double> { 0, 12 } << QList<int> { 10, 50 } << QStringLiteral("60, segundos");
    // 13 s at 50% gives 65 seconds, above the limit of 60, so it is shown as 65 / 60 = 1,08
    // minutes. The row before gives exactly 60 and stays in seconds.
    QTest::newRow("above 60 s is in minutes")
        << QList<double> { 0, 13 } << QList<int> { 10, 50 } << QStringLiteral("1,08 minutos");
    // 1 s at 95% gives 0.5. The number is written without a leading zero, just as a whole number
    // keeps its bare decimal comma in the other rows.
    QTest::newRow("fraction of a second shows decimals")
        << QList<double> { 0, 1 } << QList<int> { 10, 95 } << QStringLiteral(",5 segundos");
    // The clock goes from 2.2 to 2.6 seconds, so no whole second has passed and the estimate is
    // not recalculated, although the value changes.
    QTest::newRow("same whole second keeps the last estimate")
        << QList<double> { 0, 2, 0.4 } << QList<int> { 10, 50, 60 } << QStringLiteral("10, segundos");
    // With nothing left the formula would give 0; the last estimate stays instead.
    QTest::newRow("100% keeps the last estimate")
        << QList<double> { 0, 2, 3 } << QList<int> { 10, 50, 100 } << QStringLiteral("10, segundos");
    QTest::newRow("same second right after loading keeps Calculando")
        << QList<double> { 0, 0.2 } << QList<int> { 10, 20 } << QStringLiteral("Calculando");
}

void TestProgresoEsperar::estimateFromTimeBetweenUpdates()
{
    QFETCH(QList<double>, seconds);
    QFETCH(QList<int>, values);
    QFETCH(QString, expected);
    // Created before the window, which is not handed the clock but has its time driven by it.
    common::ManualElapsedClock clock;
    clock.advanceMilliseconds(200); // inside a whole second, not on its edge
    ProgresoFRM1 form;
    for (int i = 0; i < values.size(); ++i) {
        // The clock moves first, so the time counts as spent before the update that follows.
        clock.advanceSeconds(seconds[i]);
        form.setValor(values[i]);
    }
    // The value is stored even in the rows where the estimate does not change.
    QCOMPARE(form.valor(), values.last());
    QCOMPARE(labelText(form, "Label2"), expected);
}

void TestProgresoEsperar::pleaseWaitControls()
{
    Esperar form(ProgramId::Halvex, nullptr);
    QCOMPARE(form.windowTitle(), QStringLiteral("Accediendo a Datos."));
    QCOMPARE(labelText(form, "Label1"), QStringLiteral("Accediendo a Datos (Espere, por favor)"));
    QCOMPARE(
        labelText(form, "Label2"),
        QStringLiteral("No seleccione ninguna opción mientras se accede a datos, espere a que se complete la "
                       "operación."));
    QCOMPARE(labelText(form, "Label3"), QStringLiteral("Parece que la aplicación no responde"));
    auto *button = form.findChild<QPushButton *>(QStringLiteral("Command1"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Cerrar Aplicación"));
    QVERIFY(form.findChild<QWidget *>(QStringLiteral("Shape1")));
    QVERIFY(form.findChild<QWidget *>(QStringLiteral("Shape2")));
    QCOMPARE(form.palette().color(QPalette::Window), QColor(255, 128, 0));

    auto *timer = form.findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QCOMPARE(timer, form.Timer1());
    QCOMPARE(timer->interval(), 30000);
    // The 30 seconds count from construction: the timer is already running although the window has
    // not been shown.
    QVERIFY(timer->isActive());

    // Children of a hidden window are never visible, so the checks below mean something only once
    // the window is on screen.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!button->isVisible());
    QVERIFY(!form.findChild<QLabel *>(QStringLiteral("Label3"))->isVisible());
    // The user gets no close button in the title bar; the way out is the button that appears
    // later.
    QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
}

void TestProgresoEsperar::exitOfferAfterTimerTick()
{
    Esperar form(ProgramId::Halvex, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *button = form.findChild<QPushButton *>(QStringLiteral("Command1"));
    auto *label3 = form.findChild<QLabel *>(QStringLiteral("Label3"));
    // Shortens the wait from 30 seconds to a millisecond. Changing the interval of a running timer
    // restarts it with the new one.
    form.Timer1()->setInterval(1);
    QTRY_VERIFY(button->isVisible());
    QVERIFY(label3->isVisible());
    // Later ticks change nothing and the timer goes on.
    QTest::qWait(5);
    QVERIFY(button->isVisible() && label3->isVisible());
    QVERIFY(form.Timer1()->isActive());
}

void TestProgresoEsperar::exitQuestion_data()
{
    QTest::addColumn<common::MessageAnswer>("answer");
    QTest::addColumn<bool>("ends");
    QTest::newRow("No leaves everything as it was") << common::MessageAnswer::No << false;
    QTest::newRow("Yes ends the process") << common::MessageAnswer::Yes << true;
}

void TestProgresoEsperar::exitQuestion()
{
    QFETCH(common::MessageAnswer, answer);
    QFETCH(bool, ends);
    common::ScopedMessageRecorder recorder;
    // The question is asked and answered inside the click below, so the answer must be waiting
    // before it.
    recorder.queueAnswer(answer);
    Esperar form(ProgramId::Halvex, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Timer1()->setInterval(1);
    auto *button = form.findChild<QPushButton *>(QStringLiteral("Command1"));
    // The button cannot be clicked until a tick has shown it.
    QTRY_VERIFY(button->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(recorder.count(), 1);
    const auto record = recorder.last();
    QCOMPARE(record.text,
             QStringLiteral("¿Desea cancelar esta operación? Si responde Sí, saldrá de la aplicación. Le "
                            "recomendamos que seleccione 'No' y espere a que la operación termine."));
    QCOMPARE(record.icon, common::MessageIcon::Question);
    QCOMPARE(record.buttons, common::MessageButtons::YesNo);
    QCOMPARE(record.title, QCoreApplication::applicationName());
    // Yes asks for exit code 0 and No asks for nothing. As the terminator only records, the test
    // continues after Yes and finds window and button as they were in both cases.
    QCOMPARE(m_exitCodes, ends ? QList<int> { 0 } : QList<int> {});
    QVERIFY(form.isVisible());
    QVERIFY(button->isVisible());
}

void TestProgresoEsperar::animationPerProgram_data()
{
    QTest::addColumn<ProgramId>("program");
    QTest::addColumn<bool>("animated");
    QTest::newRow("halvex: no animation") << ProgramId::Halvex << false;
    QTest::newRow("merovane: animation in the strip") << ProgramId::Merovane << true;
    QTest::newRow("quintara: animation in the strip") << ProgramId::Quintara << true;
}

void TestProgresoEsperar::animationPerProgram()
{
    QFETCH(ProgramId, program);
    QFETCH(bool, animated);
    // A second context on top of the one from init(), so the window sees the program of this row
    // as the running one.
    testsupport::ScopedProgramContext context(program);
    context.context().programa().LocalPath = QStringLiteral("/opt/vennick");
    {
        // The inner block destroys the window before the context it was built from.
        Esperar form; // the running program decides
        auto *flash = form.findChild<QWidget *>(QStringLiteral("CalculandoPeliflash"));
        QCOMPARE(flash != nullptr, animated);
        // The path is built from LocalPath; without an animation it stays empty.
        QCOMPARE(form.movie(),
                 animated ? QStringLiteral("/opt/vennick/DatosLocales/extras/fiu.xel") : QString());
        if (flash) {
            // Over the red band at the bottom.
            const QRect band = form.findChild<QWidget *>(QStringLiteral("Shape1"))->geometry();
            QVERIFY(flash->geometry().intersects(band));
        }
        // The rest of the load is the same.
        QVERIFY(form.Timer1()->isActive());
        // The window is never shown here, so isVisible() would be false for any child. isHidden()
        // tells that the button itself was hidden.
        QVERIFY(form.findChild<QPushButton *>(QStringLiteral("Command1"))->isHidden());
    }
}

// The window must go when the scope ends normally, when an exception leaves it and when release()
// is called early.
void TestProgresoEsperar::scopeUnloadsOnEveryWayOut()
{
    QWidget owner;
    owner.show();
    // Turns null by itself when the window is deleted, so the test can ask about it after the
    // scope has gone.
    QPointer<Esperar> seen;
    {
        common::PleaseWaitScope scope(&owner);
        seen = scope.window();
        QVERIFY(seen);
        QVERIFY(seen->isVisible());
        // Having an owner does not embed it: it is still a window of its own.
        QVERIFY(seen->isWindow());
    }
    // No events are processed in between, so the window must be deleted at once and not left to a
    // deferred deletion.
    QVERIFY(!seen);

    try {
        common::PleaseWaitScope scope;
        seen = scope.window();
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error &) { }
    QVERIFY2(!seen, "a failing step still unloads the window");

    common::PleaseWaitScope scope;
    seen = scope.window();
    // After an early release the scope has no window, and its destructor still runs at the end of
    // the test.
    scope.release();
    QVERIFY(!seen);
    QVERIFY(!scope.window());
}

// The wait notice of the database object: one window while the waits last,
// however they nest, and none over a please-wait window shown already.
void TestProgresoEsperar::waitNoticeShowsOneWindow()
{
    // Counts the please-wait windows visible now, whoever opened them.
    const auto mostradas = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<Esperar *>(w) && w->isVisible() ? 1 : 0;
        return n;
    };
    QWidget owner;
    owner.show();
    QCOMPARE(mostradas(), 0);
    common::avisoEspera(true);
    QCOMPARE(mostradas(), 1);
    // Notices are counted: a second start opens no second window, and only the second end closes
    // the first.
    common::avisoEspera(true);
    QCOMPARE(mostradas(), 1);
    common::avisoEspera(false);
    QCOMPARE(mostradas(), 1);
    common::avisoEspera(false);
    QCOMPARE(mostradas(), 0);
    // An end without a start must do nothing. If it left the count below zero, the later start
    // would not show its window.
    common::avisoEspera(false);
    QCOMPARE(mostradas(), 0);

    {
        common::PleaseWaitScope propia(&owner);
        // A please-wait window is already on screen, so the notice adds none. Its end must leave
        // that window alone, since it belongs to the scope.
        common::avisoEspera(true);
        QCOMPARE(mostradas(), 1);
        common::avisoEspera(false);
        QCOMPARE(mostradas(), 1);
    }
    QCOMPARE(mostradas(), 0);
    // After the skipped notice the count must be back at zero, so a new start shows a window
    // again.
    common::avisoEspera(true);
    QCOMPARE(mostradas(), 1);
    common::avisoEspera(false);
    QCOMPARE(mostradas(), 0);
}

VENNICK_TEST_WIDGETS_MAIN(TestProgresoEsperar)
#include "tst_progresoesperar.moc"
