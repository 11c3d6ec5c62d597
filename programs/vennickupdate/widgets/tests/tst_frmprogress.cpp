// The download progress window: its frame, controls, places and first
// texts, its background picture, the update from the queue state (nothing
// while hidden, calcularProgreso's texts once shown), the cancel question on
// every close request, and the minimise button.
#include "common/elapsedclock.h"
#include "common/messagerecorder.h"
#include "common/tests/support/widgetsmain.h"
#include "programs/vennickupdate/mdlmodule.h"
#include "programs/vennickupdate/progreso.h"
#include "programs/vennickupdate/widgets/frmprogress.h"
#include "programs/vennickupdate/widgets/pelicula.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using vennickupdate::frmProgress;
using vennickupdate::mdlModule;

namespace {

// The window is expected to carry these two texts until an update replaces them, so the tests
// compare against them both right after construction and after an update that must change nothing.
const QString kCaptionInicial = QStringLiteral("Vennick Update :: Progreso de Descarga");
const QString kTiempoInicial = QStringLiteral("Tiempo Estimado: 0 s - Tasa Transferencia: 0,00 KB/s");

// A window over its own queue, clock and recorder, counting the process ends
// it asks for.
struct Banco
{
    // The window works on the very queue and recorder held here, so a test changes cola directly
    // and then calls UpdateProgress.
    Banco()
        : cola(&reloj)
        , ventana(
              cola, mensajes, [this] { ++muertes; }, QString())
    { }
    // The declaration order matters. Members are built from top to bottom, and cola needs the
    // address of reloj, while ventana needs cola, mensajes and muertes. Destruction runs the other
    // way, so the window goes before what it uses.
    common::ManualElapsedClock reloj;
    mdlModule cola;
    common::ScopedMessageRecorder mensajes;
    int muertes = 0;
    frmProgress ventana;
};

// A run of 10 entries, the 3rd running, after `ms` milliseconds.
void enCurso(Banco &b, qint64 hecho, qint64 total, qint64 ms, float tasa)
{
    // Ten entries share the total equally: with a total of 100000 each one is 10000 bytes.
    for (int i = 1; i <= 10; ++i)
        b.cola.AddToQueue(vennickupdate::Bajada, QStringLiteral("f%1.bin").arg(i), QStringLiteral("/tmp/"),
                          total / 10);
    b.cola.TotalBytes = total;
    // The start is taken before the clock advances, so the elapsed time is exactly `ms`. The
    // manual clock moves only when told to, which keeps the computed times repeatable.
    b.cola.StartTick = b.reloj.nowMilliseconds();
    b.reloj.advanceMilliseconds(ms);
    b.cola.CurrentIndex = 3;
    b.cola.CurrentFile = QStringLiteral("f3.bin");
    b.cola.CurrentSize = total / 10;
    // The bytes of the current file are the remainder within one entry: 5000 done of 100000 gives
    // 5000, while 40000 gives 0. The total must be at least 10, or this divides by zero.
    b.cola.contadores.CurrentBytes = hecho % (total / 10);
    b.cola.contadores.BytesDone = hecho;
    b.cola.TransferRate = tasa;
}

} // namespace

// Tests that need a window build their own Banco, so no queue state, message or window state
// passes from one to the next.
class TstFrmProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ventanaYControles_data()
    {
        // Each row gives a control's object name, its first text and its rectangle in twips. The
        // text is compared for labels and buttons only; for the picture and the bars the column
        // stays empty.
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QRect>("twips");
        QTest::newRow("peli") << "peli"
                              << "" << QRect(765, 1245, 6975, 1965);
        QTest::newRow("Label1") << "Label1"
                                << "Descargando fichero:" << QRect(990, 3615, 4965, 210);
        QTest::newRow("lblFileCount") << "lblFileCount"
                                      << "(0/0)" << QRect(6165, 3780, 945, 225);
        QTest::newRow("lblCurrentFile") << "lblCurrentFile"
                                        << "" << QRect(975, 3810, 5670, 240);
        QTest::newRow("Progreso1") << "Progreso1"
                                   << "" << QRect(990, 4050, 6105, 285);
        QTest::newRow("lblTimeLeft") << "lblTimeLeft" << kTiempoInicial << QRect(1005, 4395, 4935, 195);
        QTest::newRow("Progreso2") << "Progreso2"
                                   << "" << QRect(1005, 4635, 6075, 285);
        QTest::newRow("Command1") << "Command1"
                                  << "Minimizar mientras se descarga la actualización"
                                  << QRect(2265, 4980, 3645, 345);
    }
    void ventanaYControles()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, texto);
        QFETCH(QRect, twips);
        Banco b;
        frmProgress &w = b.ventana;
        QVERIFY(w.isWindow() && !w.parentWidget());
        QCOMPARE(w.windowTitle(), kCaptionInicial);
        QCOMPARE(w.size(), QSize(599, 417));
        // Equal minimum and maximum sizes are what makes the window impossible to resize.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        const Qt::WindowFlags banderas = w.windowFlags();
        QVERIFY(banderas & Qt::WindowCloseButtonHint);
        QVERIFY(banderas & Qt::WindowStaysOnTopHint);
        QVERIFY(!(banderas & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // With this attribute the window appears without taking the focus from the program in use.
        QVERIFY(w.testAttribute(Qt::WA_ShowWithoutActivating));

        // The lookup goes by objectName, so renaming a control's object breaks its row even when
        // the layout is unchanged.
        auto *c = w.findChild<QWidget *>(nombre);
        QVERIFY2(c, qPrintable(nombre));
        // There are 15 twips to a pixel at 96 dpi. The picture's 765, 1245, 6975, 1965 become 51,
        // 83, 465, 131; the values in the table all divide without a remainder.
        QCOMPARE(c->geometry(),
                 QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
        // The kind of control decides the check. What is neither label, button nor bar can only be
        // the picture, which must be the same object that peli() returns.
        if (auto *l = qobject_cast<QLabel *>(c))
            QCOMPARE(l->text(), texto);
        else if (auto *p = qobject_cast<QPushButton *>(c))
            QCOMPARE(p->text(), texto);
        else if (auto *barra = qobject_cast<QProgressBar *>(c))
            QCOMPARE(barra->value(), 0);
        else
            QCOMPARE(c, static_cast<QWidget *>(w.peli()));
    }

    void etiquetasConFormato()
    {
        Banco b;
        QLabel *l = b.ventana.Label1();
        QCOMPARE(l->font().pointSizeF(), 8.25);
        QCOMPARE(l->font().family(), QStringLiteral("Verdana"));
        // The text takes the palette's selection colour, whatever the style sets it to, so no
        // fixed colour is expected here.
        QCOMPARE(l->palette().color(QPalette::WindowText), l->palette().color(QPalette::Highlight));
        QVERIFY(l->autoFillBackground());
        QCOMPARE(l->palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(b.ventana.lblFileCount()->alignment() & Qt::AlignRight);
        // Unlike Label1, this label paints no background of its own, so what lies behind it shows
        // through.
        QVERIFY(!b.ventana.lblTimeLeft()->autoFillBackground());
    }

    void fondo()
    {
        const QImage f = frmProgress::fondo();
        // The picture is one pixel taller than the window, 418 against 417, so the two sizes
        // cannot stand in for each other.
        QCOMPARE(f.size(), QSize(599, 418));
        // The panel behind the texts is white; the rest is not.
        QCOMPARE(f.pixelColor(300, 300), QColor(Qt::white));
        QVERIFY(f.pixelColor(5, 5) != QColor(Qt::white));
    }

    // The update

    void ocultaNoCambiaNada()
    {
        Banco b;
        // The queue holds real progress, so an update that ignored the hidden state would show up
        // in the texts below.
        enCurso(b, 40000, 100000, 2000, 3.5f);
        b.ventana.UpdateProgress();
        // The rate is compared as well because calculating the texts can change it in the queue. A
        // hidden window must skip the calculation, not just the drawing.
        QCOMPARE(b.cola.TransferRate, 3.5f);
        QCOMPARE(b.ventana.windowTitle(), kCaptionInicial);
        QCOMPARE(b.ventana.lblFileCount()->text(), QStringLiteral("(0/0)"));
        QCOMPARE(b.ventana.lblTimeLeft()->text(), kTiempoInicial);
        QCOMPARE(b.ventana.lblCurrentFile()->text(), QString());
        QCOMPARE(b.ventana.Label1()->text(), QStringLiteral("Descargando fichero:"));
        QCOMPARE(b.ventana.Progreso2()->value(), 0);
    }

    void mostradaPoneLosTextos_data()
    {
        QTest::addColumn<qint64>("hecho");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<bool>("tiempo");
        // An estimate needs both bytes received and time elapsed. The two middle rows each lack
        // one of them and expect none.
        QTest::newRow("a medias") << qint64(40000) << qint64(100000) << qint64(2000) << true;
        QTest::newRow("sin bytes aún") << qint64(0) << qint64(100000) << qint64(2000) << false;
        QTest::newRow("sin tiempo aún") << qint64(5000) << qint64(100000) << qint64(0) << false;
        QTest::newRow("más bytes que el total") << qint64(150000) << qint64(100000) << qint64(1000) << true;
    }
    void mostradaPoneLosTextos()
    {
        QFETCH(qint64, hecho);
        QFETCH(qint64, total);
        QFETCH(qint64, ms);
        QFETCH(bool, tiempo);
        Banco b;
        // The window must be on screen before the update, since UpdateProgress does nothing while
        // it is hidden.
        b.ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b.ventana));
        enCurso(b, hecho, total, ms, 12.0f);
        // An odd maximum shows that the update itself sets the range back to 100.
        b.ventana.Progreso1()->setMaximum(7);
        // The expected texts come from a copy because calcularProgreso may write a new
        // TransferRate into the queue it receives. Running it on b.cola would make UpdateProgress
        // start from a rate already changed.
        mdlModule copia = b.cola;
        const vennickupdate::TextosProgreso t
            = vennickupdate::calcularProgreso(copia, b.reloj.nowMilliseconds());
        QCOMPARE(t.lblTimeLeft.has_value(), tiempo);
        b.ventana.UpdateProgress();
        QCOMPARE(b.cola.TransferRate, copia.TransferRate);
        QCOMPARE(b.ventana.Progreso1()->maximum(), 100);
        QCOMPARE(b.ventana.Progreso2()->maximum(), 100);
        // A progress bar's value cannot pass its maximum, so the row with 150000 of 100000 bytes
        // also requires calculated values of no more than 100.
        QCOMPARE(b.ventana.Progreso1()->value(), t.Progreso1);
        QCOMPARE(b.ventana.Progreso2()->value(), t.Progreso2);
        QCOMPARE(b.ventana.lblFileCount()->text(), t.lblFileCount);
        // Without an estimate the label is left alone, which here means that it still shows its
        // first text.
        QCOMPARE(b.ventana.lblTimeLeft()->text(), t.lblTimeLeft.value_or(kTiempoInicial));
        QCOMPARE(b.ventana.windowTitle(), t.caption);
        QCOMPARE(b.ventana.Label1()->text(), t.Label1);
        QCOMPARE(b.ventana.lblCurrentFile()->text(), t.lblCurrentFile);
        QCOMPARE(b.mensajes.count(), 0);
    }

    void actualizacionFinalGuardaLaEstimacion()
    {
        Banco b;
        b.ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b.ventana));
        enCurso(b, 40000, 100000, 2000, 0);
        b.ventana.UpdateProgress();
        const QString estimacion = b.ventana.lblTimeLeft()->text();
        QVERIFY(estimacion.startsWith(QLatin1String("Tiempo Estimado: ")));
        // The state after a run.
        mdlModule vacia(&b.reloj);
        // The contents are replaced in place, as the window keeps working on this same object.
        // With totals of 1 and nothing done, the expected progress is 0 of 1.
        b.cola = vacia;
        b.cola.TotalBytes = 1;
        b.cola.CurrentSize = 1;
        b.ventana.UpdateProgress();
        QCOMPARE(b.ventana.lblFileCount()->text(), QStringLiteral("(0/0)"));
        QCOMPARE(b.ventana.Progreso1()->value(), 0);
        QCOMPARE(b.ventana.Progreso2()->value(), 0);
        QVERIFY(b.ventana.windowTitle().endsWith(QLatin1String(" 0%")));
        // This update has no estimate to give, so the one from the run stays on screen instead of
        // being cleared.
        QCOMPARE(b.ventana.lblTimeLeft()->text(), estimacion);
    }

    // Close and minimise

    void cerrarPregunta_data()
    {
        QTest::addColumn<bool>("si");
        QTest::addColumn<bool>("escape"); // Escape instead of the close button
        QTest::newRow("No: sigue") << false << false;
        QTest::newRow("Sí: se acaba") << true << false;
        QTest::newRow("Escape, No: sigue") << false << true;
        QTest::newRow("Escape, Sí: se acaba") << true << true;
    }
    void cerrarPregunta()
    {
        QFETCH(bool, si);
        QFETCH(bool, escape);
        Banco b;
        b.ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b.ventana));
        // The answer has to be queued before the close request, because the question is asked and
        // answered within it.
        b.mensajes.queueAnswer(si ? common::MessageAnswer::Yes : common::MessageAnswer::No);
        // close() returns false for both answers: the window refuses the close event and, on Yes,
        // hides itself. A key click returns nothing, so the Escape rows rely on the checks below.
        if (escape)
            QTest::keyClick(&b.ventana, Qt::Key_Escape);
        else
            QVERIFY(!b.ventana.close());
        QCOMPARE(b.mensajes.count(), 1);
        const auto r = b.mensajes.last();
        QCOMPARE(r.text, QStringLiteral("¿Está seguro de desear cancelar la descarga de actualizaciones?"));
        QCOMPARE(r.title, QStringLiteral("Vennick Update"));
        QCOMPARE(r.icon, common::MessageIcon::Question);
        QCOMPARE(r.buttons, common::MessageButtons::YesNo);
        QCOMPARE(b.ventana.isVisible(), !si);
        // The end of the process is only counted here. Yes must ask for it exactly once, and No
        // must not ask at all.
        QCOMPARE(b.muertes, si ? 1 : 0);
        QCOMPARE(b.mensajes.unscriptedCount(), 0);
    }

    void minimizar()
    {
        Banco b;
        b.ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b.ventana));
        QTest::mouseClick(b.ventana.Command1(), Qt::LeftButton);
        // The window system may apply the minimised state later, so the check is repeated until it
        // holds or times out.
        QTRY_VERIFY(b.ventana.isMinimized());
        // Qt still counts a minimised window as visible, which is why the hidden test in
        // UpdateProgress does not stop its updates.
        QVERIFY(b.ventana.isVisible());
        // Minimised, it still shows the run.
        enCurso(b, 40000, 100000, 2000, 0);
        b.ventana.UpdateProgress();
        QCOMPARE(b.ventana.lblFileCount()->text(), QStringLiteral("(3/10)"));
    }
};

VENNICK_TEST_WIDGETS_MAIN(TstFrmProgress)
#include "tst_frmprogress.moc"
