// The page margins window and the company search window, driven through
// their controls.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/scopedprogramcontext.h"
#include "common/tests/support/widgetsmain.h"
#include "common/variants.h"
#include "common/widgets/buscarempresafrm.h"
#include "common/widgets/imprimirmodelo.h"
#include "common/widgets/margins.h"
#include "common/widgets/numberbox.h"
#include "common/widgets/textbox.h"

#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using common::BuscarEmpresaFRM;
using common::Margenes;
using common::NumberBox;

namespace {

// Returns null after a warning when no child has both this object name and the type T. Most
// callers use the pointer at once, so the warning is what tells which control was missing.
template<typename T> T *control(QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qWarning("no control %s", qPrintable(name));
    return found;
}

// A window that deletes itself with deleteLater() stays alive until the event loop handles the
// request, and a test slot does not return to the loop by itself. This delivers the pending
// deletions at once, for every object because the receiver is null, so that a QPointer can then be
// checked.
void deletePending()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Drives three windows through their buttons and boxes and checks the signals with which they
// report to their owner. The margins window hands over four numbers, the search window a text, and
// both announce their closing with a signal of its own. Tests about that closing hold the window
// in a QPointer and call deletePending() before they check that it is gone; others delete it
// themselves or keep it on the stack.
class TestCommonDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void margenesLayout();
    void margenesStep_data();
    void margenesStep();
    void margenesApplyReadsTypedValues();
    void margenesBadTextWarns();
    void margenesDescargarOnce();
    void buscarHandsTextOn_data();
    void buscarHandsTextOn();
    void buscarClosedRaisesDescargadoOnly();
    void buscarLayoutAndPicture();
    void imprimirModeloPreviewAtFullSize();
};

void TestCommonDialogs::margenesLayout()
{
    auto *w = new Margenes;
    QCOMPARE(w->windowTitle(), QStringLiteral("Márgenes de Impresión"));
    QCOMPARE(control<QGroupBox>(w, QStringLiteral("Frame1"))->title(), QStringLiteral("Márgenes de Página"));
    for (const char *name : { "Superior", "inferior", "izquierdo", "Derecho" })
        QVERIFY2(control<NumberBox>(w, QString::fromLatin1(name)), name);
    // The buttons carry their index in the object name, as in "Mas(0)". margenesStep reads the
    // index back from that name, so the two must keep the same form.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(control<QPushButton>(w, QStringLiteral("Mas(%1)").arg(i))->text(), QStringLiteral("+"));
        QCOMPARE(control<QPushButton>(w, QStringLiteral("Menos(%1)").arg(i))->text(), QStringLiteral("-"));
    }
    QCOMPARE(control<QPushButton>(w, QStringLiteral("Aplicar"))->text(), QStringLiteral("Aplicar"));
    // The button index picks the margin: 0 top, 1 right, 2 bottom, 3 left.
    QCOMPARE(w->caja(0)->objectName(), QStringLiteral("Superior"));
    QCOMPARE(w->caja(1)->objectName(), QStringLiteral("Derecho"));
    QCOMPARE(w->caja(2)->objectName(), QStringLiteral("inferior"));
    QCOMPARE(w->caja(3)->objectName(), QStringLiteral("izquierdo"));
    delete w;
}

void TestCommonDialogs::margenesStep_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("after"); // Null: the box stays empty
    QTest::addColumn<float>("passed");

    const QVariant null = common::nullValue();
    QTest::newRow("top 5, plus gives 5.1") << "Mas(0)" << QVariant(5.0) << QVariant(5.1) << 5.1f;
    QTest::newRow("top 5.1, plus changes nothing") << "Mas(0)" << QVariant(5.1) << QVariant(5.1) << 5.1f;
    QTest::newRow("left 0.5, minus gives 0.4") << "Menos(3)" << QVariant(0.5) << QVariant(0.4) << 0.4f;
    QTest::newRow("left 0.4, minus changes nothing") << "Menos(3)" << QVariant(0.4) << QVariant(0.4) << 0.4f;
    QTest::newRow("bottom empty, plus gives 0.1") << "Mas(2)" << null << QVariant(0.1) << 0.1f;
    QTest::newRow("right empty, minus leaves it empty") << "Menos(1)" << null << null << 0.0f;
    QTest::newRow("right 7, plus leaves 7") << "Mas(1)" << QVariant(7.0) << QVariant(7.0) << 7.0f;
    QTest::newRow("right 7, minus gives 6.9") << "Menos(1)" << QVariant(7.0) << QVariant(6.9) << 6.9f;
    QTest::newRow("bottom 2.3, plus gives 2.4") << "Mas(2)" << QVariant(2.3) << QVariant(2.4) << 2.4f;
}

// Fills the four boxes with different values, puts the row's value in the box under test, clicks
// once and compares both the box and the four arguments of the signal. With 1, 2, 3 and 4 in the
// boxes, a margin passed in the wrong position shows up at once.
void TestCommonDialogs::margenesStep()
{
    QFETCH(QString, button);
    QFETCH(QVariant, before);
    QFETCH(QVariant, after);
    QFETCH(float, passed);

    auto *w = new Margenes;
    w->Superior()->setValue(1.0);
    w->inferior()->setValue(2.0);
    w->izquierdo()->setValue(3.0);
    w->Derecho()->setValue(4.0);
    // Takes the one digit after the bracket: in "Menos(3)" the bracket is at 5, so the character
    // at 6 gives 3. An index of two digits would be cut short.
    const int index = button.mid(button.indexOf(u'(') + 1, 1).toInt();
    NumberBox *box = w->caja(index);
    box->setValue(before);

    // Connected after the boxes are filled, so the count covers the click alone.
    QSignalSpy applied(w, &Margenes::AplicarMargenes);
    control<QPushButton>(w, button)->click();

    QVERIFY2(applied.count() == 1, qPrintable(button));
    // An empty box is checked apart, as it has no number to compare. qFuzzyCompare does not work
    // against zero, so a new row should not expect 0 in the box.
    if (common::isNullValue(after)) {
        QVERIFY2(box->isNull(), qPrintable(box->text()));
    } else {
        QVERIFY2(qFuzzyCompare(box->value().toDouble(), after.toDouble()),
                 qPrintable(QStringLiteral("%1 gave %2").arg(button).arg(box->value().toDouble())));
    }
    float expected[4] = { 1.0f, 2.0f, 3.0f, 4.0f }; // top, bottom, left, right
    // The buttons run top, right, bottom, left, but the signal passes top, bottom, left, right.
    // Button 1 is therefore argument 3: for "right 7, minus gives 6.9" the expected arguments are
    // 1, 2, 3 and 6.9.
    const int argumentOf[4] = { 0, 3, 1, 2 }; // button index -> argument position
    expected[argumentOf[index]] = passed;
    // Taking the entry out empties the spy, so the count of 1 after the second click belongs to
    // that click.
    const QList<QVariant> args = applied.takeFirst();
    for (int i = 0; i < 4; ++i)
        QVERIFY2(args.at(i).toFloat() == expected[i],
                 qPrintable(QStringLiteral("argument %1: %2, wanted %3")
                                .arg(i)
                                .arg(args.at(i).toFloat())
                                .arg(expected[i])));

    // A second click applies again, with no more than one step.
    control<QPushButton>(w, button)->click();
    QCOMPARE(applied.count(), 1);
    delete w;
}

// Three boxes are set by code and one is typed with a decimal comma, and "1,75" has to arrive as
// 1.75. The arguments are read in the order of the signal: top, bottom, left, right.
void TestCommonDialogs::margenesApplyReadsTypedValues()
{
    common::ScopedMessageRecorder recorder;
    auto *w = new Margenes;
    w->Superior()->setValue(1.5);
    w->izquierdo()->setValue(2.0);
    w->Derecho()->setValue(2.5);
    QTest::keyClicks(w->inferior(), QStringLiteral("1,75"));

    QSignalSpy applied(w, &Margenes::AplicarMargenes);
    control<QPushButton>(w, QStringLiteral("Aplicar"))->click();
    QCOMPARE(applied.count(), 1);
    const QList<QVariant> args = applied.takeFirst();
    QCOMPARE(args.at(0).toFloat(), 1.5f);
    QCOMPARE(args.at(1).toFloat(), 1.75f);
    QCOMPARE(args.at(2).toFloat(), 2.0f);
    QCOMPARE(args.at(3).toFloat(), 2.5f);
    QCOMPARE(recorder.count(), 0);

    // A box emptied by the user is passed as 0.
    w->Superior()->selectAll();
    QTest::keyClick(w->Superior(), Qt::Key_Delete);
    control<QPushButton>(w, QStringLiteral("Aplicar"))->click();
    QCOMPARE(applied.takeFirst().at(0).toFloat(), 0.0f);
    delete w;
}

// Text that is not a number stops the whole change: no signal is raised and one warning appears.
// The word is typed with key events, since setValue would not leave such text in the box.
void TestCommonDialogs::margenesBadTextWarns()
{
    common::ScopedMessageRecorder recorder;
    auto *w = new Margenes;
    w->Superior()->setValue(1.0);
    QTest::keyClicks(w->izquierdo(), QStringLiteral("dos"));
    QSignalSpy applied(w, &Margenes::AplicarMargenes);

    control<QPushButton>(w, QStringLiteral("Aplicar"))->click();
    QCOMPARE(applied.count(), 0);
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.last().text,
             QStringLiteral("No se puede aplicar el cambio de márgenes, compruebe que son correctos."));
    QCOMPARE(recorder.last().icon, common::MessageIcon::Exclamation);

    // Stepping that box ends silently; stepping another still applies and
    // meets the bad text.
    control<QPushButton>(w, QStringLiteral("Mas(3)"))->click();
    QCOMPARE(applied.count(), 0);
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(w->izquierdo()->text(), QStringLiteral("dos"));
    // The top box holds a valid 1.0, so its step goes through and the window tries to apply. That
    // reads the four boxes, meets the bad text and warns a second time.
    control<QPushButton>(w, QStringLiteral("Mas(0)"))->click();
    QCOMPARE(applied.count(), 0);
    QCOMPARE(recorder.count(), 2);
    delete w;
}

// Counts the signal after the close and again after the object is destroyed, because both moments
// could raise it. The spy keeps its entries when the window is gone.
void TestCommonDialogs::margenesDescargarOnce()
{
    QPointer<Margenes> w = new Margenes;
    QSignalSpy gone(w.data(), &Margenes::descargar);
    w->show();
    QVERIFY(w->close());
    QCOMPARE(gone.count(), 1);
    deletePending();
    QVERIFY2(w.isNull(), "the window deletes itself when closed");
    QCOMPARE(gone.count(), 1);
}

void TestCommonDialogs::buscarHandsTextOn_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("beginning of a name") << QStringLiteral("Ferr");
    QTest::newRow("accents and quote unchanged") << QStringLiteral("Peña O'Neill");
    QTest::newRow("empty text passed on") << QString();
}

// Puts both signals in one list to check their order: the search is announced while the window is
// still visible, and Descargado follows. The row with the empty text gives
// "BuscarEmpresa::visible", so an empty search is handed on and not dropped.
void TestCommonDialogs::buscarHandsTextOn()
{
    QFETCH(QString, typed);
    testsupport::ScopedProgramContext program;
    QPointer<BuscarEmpresaFRM> w = new BuscarEmpresaFRM;
    QStringList events;
    // The window is also the context object of the connection, so the lambda, which reads w,
    // cannot run once the window is destroyed.
    connect(w.data(), &BuscarEmpresaFRM::BuscarEmpresa, w.data(), [&](const QString &empresa) {
        // The window is still there while the owner searches.
        events << QStringLiteral("BuscarEmpresa:") + empresa
                + (w->isVisible() ? QStringLiteral(":visible") : QString());
    });
    connect(w.data(), &BuscarEmpresaFRM::Descargado, w.data(),
            [&] { events << QStringLiteral("Descargado"); });
    w->show();
    // Typed as the user would enter it (key events carry ASCII only).
    control<common::TextBox>(w, QStringLiteral("nombre"))->insert(typed);
    control<QPushButton>(w, QStringLiteral("Buscar"))->click();

    QCOMPARE(events,
             QStringList({ QStringLiteral("BuscarEmpresa:") + typed + QStringLiteral(":visible"),
                           QStringLiteral("Descargado") }));
    deletePending();
    QVERIFY(w.isNull());
    QCOMPARE(events.size(), 2);
}

// Text is typed before closing, so the test shows that closing drops it: Descargado is raised once
// and no search is started.
void TestCommonDialogs::buscarClosedRaisesDescargadoOnly()
{
    testsupport::ScopedProgramContext program;
    QPointer<BuscarEmpresaFRM> w = new BuscarEmpresaFRM;
    QSignalSpy search(w.data(), &BuscarEmpresaFRM::BuscarEmpresa);
    QSignalSpy gone(w.data(), &BuscarEmpresaFRM::Descargado);
    w->show();
    QTest::keyClicks(w->nombre(), QStringLiteral("Ferr"));
    QVERIFY(w->close());
    QCOMPARE(search.count(), 0);
    QCOMPARE(gone.count(), 1);
    deletePending();
    QVERIFY(w.isNull());
    QCOMPARE(gone.count(), 1);
}

// Opens the window twice, without and with a background picture in a temporary installation
// folder. The program context is set up first because the picture is looked for below its
// LocalPath.
void TestCommonDialogs::buscarLayoutAndPicture()
{
    QTemporaryDir install;
    QVERIFY(install.isValid());
    testsupport::ScopedProgramContext program(common::ProgramId::Merovane);
    program.context().programa().LocalPath = install.path();

    {
        // No picture installed: the window opens without it.
        BuscarEmpresaFRM w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Búsqueda de Empresas"));
        QCOMPARE(control<QLabel>(&w, QStringLiteral("Label1(0)"))->text(),
                 QStringLiteral("Buscar empresas que comiencen por ..."));
        QCOMPARE(control<QLabel>(&w, QStringLiteral("Label5(1)"))->text(),
                 QStringLiteral(
                     "Introduzca el comienzo del nombre de la empresa que desea buscar. Corvane buscará las "
                     "empresas que comiencen por el texto introducido."));
        QCOMPARE(control<QPushButton>(&w, QStringLiteral("Buscar"))->text(), QStringLiteral("Buscar"));
        QVERIFY(w.palette().brush(QPalette::Window).texture().isNull());
    }

    QVERIFY(QDir(install.path()).mkpath(QStringLiteral("datoslocales/mask/busemp")));
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 200));
    // The format is passed by name, as the suffix xel gives QImage nothing to choose one by.
    QVERIFY(picture.save(install.filePath(QStringLiteral("datoslocales/mask/busemp/front.xel")), "BMP"));
    {
        BuscarEmpresaFRM w;
        // The picture is expected as the texture of the palette's Window brush. Its size of 20 by
        // 10 shows that it is used unscaled.
        const QPixmap fondo = w.palette().brush(QPalette::Window).texture();
        QCOMPARE(fondo.size(), QSize(20, 10));
        QVERIFY(w.autoFillBackground());
    }
}

void TestCommonDialogs::imprimirModeloPreviewAtFullSize()
{
    common::ImprimirModelo w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Previsualización para impresión del Modelo 201"));
    auto *prt = control<QPrintPreviewWidget>(&w, QStringLiteral("prt"));
    QVERIFY(prt);
    // In the other zoom modes the preview works out the factor from the size of the widget. Custom
    // zoom with a factor of 1.0 keeps the page at full size.
    QCOMPARE(prt->zoomMode(), QPrintPreviewWidget::CustomZoom);
    QCOMPARE(prt->zoomFactor(), 1.0);
    QVERIFY(w.windowFlags().testFlag(Qt::Tool));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.size(), QSize(812, 713));
}

VENNICK_TEST_WIDGETS_MAIN(TestCommonDialogs)
#include "tst_commondialogs.moc"
