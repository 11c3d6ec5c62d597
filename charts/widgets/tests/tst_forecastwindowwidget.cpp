// The forecast window's status line: its look when made, and Informacion,
// which shows a text in it and lets pending events run; the window's frame
// and its painting when shown.
#include "charts/widgets/chartviewer.h"
#include "charts/widgets/forecastwindowwidget.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWindow>
#include <QtTest>

class TestForecastWindowWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusLineWhenMade();
    void informacionShowsTheTextAndLetsEventsRun_data();
    void informacionShowsTheTextAndLetsEventsRun();
    void fixedToolWindowPaintedWhenShown();
};

namespace {

// Counts the paint events of one widget.
class Pinturas : public QObject
{
public:
    int veces = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++veces;
        return false;
    }
};

} // namespace

void TestForecastWindowWidget::statusLineWhenMade()
{
    charts::ForecastWindowWidget ventana;
    const QLabel &texto = ventana.Texto();
    QCOMPARE(texto.text(), QStringLiteral("Calculando..."));
    QCOMPARE(texto.alignment(), Qt::AlignCenter);
    QVERIFY(texto.autoFillBackground());
    QCOMPARE(texto.palette().color(QPalette::Window), QColor(0x00, 0x00, 0xC0));
    QCOMPARE(texto.palette().color(QPalette::WindowText), QColor(Qt::white));
    // Above the progress bar, which keeps its start.
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QVERIFY(texto.isVisible());
    QVERIFY(texto.geometry().bottom() < ventana.progressBar().geometry().top());
    QCOMPARE(ventana.progressBar().maximum(), 13);
    QCOMPARE(ventana.progressBar().value(), 0);
}

void TestForecastWindowWidget::informacionShowsTheTextAndLetsEventsRun_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a step of the run") << QStringLiteral("Creando Gráficos");
    // Shown as the text it is, not as markup.
    QTest::newRow("markup") << QStringLiteral("<b>Calculando</b> Balance & <i>Cuenta</i>");
}

void TestForecastWindowWidget::informacionShowsTheTextAndLetsEventsRun()
{
    QFETCH(QString, text);
    charts::ForecastWindowWidget ventana;
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    bool corrido = false;
    QTimer::singleShot(0, &ventana, [&] { corrido = true; });
    charts::ForecastWindow &comoVentana = ventana;
    comoVentana.Informacion(text);
    QVERIFY(corrido);
    QCOMPARE(ventana.Texto().text(), text);
    QCOMPARE(ventana.Texto().textFormat(), Qt::PlainText);
}

// The fixed tool window of 7665 x 1725 twips, with no minimise or maximise
// button; show returns with the window painted, before any work follows.
void TestForecastWindowWidget::fixedToolWindowPaintedWhenShown()
{
    charts::ForecastWindowWidget ventana;
    QVERIFY(ventana.windowFlags().testFlag(Qt::Tool));
    QVERIFY(!ventana.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!ventana.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(ventana.size(), common::twipsRect(0, 0, 7665, 1725).size());
    QCOMPARE(ventana.minimumSize(), ventana.maximumSize());
    Pinturas pinturas;
    ventana.installEventFilter(&pinturas);
    ventana.show();
    QVERIFY(ventana.windowHandle()->isExposed());
    QVERIFY(pinturas.veces > 0);
    QVERIFY(!ventana.chartViewer().isVisible());
    QVERIFY(ventana.rect().contains(ventana.progressBar().geometry()));
    QVERIFY(ventana.rect().contains(ventana.Texto().geometry()));
}

VENNICK_TEST_WIDGETS_MAIN(TestForecastWindowWidget)
#include "tst_forecastwindowwidget.moc"
