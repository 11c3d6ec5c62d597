// The chart viewer driven offscreen through its list: captions, size and
// names, the eight charts in order, each entry showing the picture the chart
// step saved (under the step's own lower-case names), a missing or unreadable
// picture (an empty viewer and a message), and an opening after a new run
// showing the new pictures; closed by its keys.
#include "common/messagerecorder.h"
#include "common/tests/support/scopedprogramcontext.h"
#include "common/tests/support/teclasalt.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"
#include "strategic/ui/widgets/graficoscmi.h"
#include "strategic/ui/widgets/graficosescenarios.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using strategic::GraficosCMI;

namespace {

// The bases of the names that the chart step writes, in the viewer's order.
const QStringList &basesDelPaso()
{
    static const QStringList b { QStringLiteral("grafico_posibilidad_quiebra"),
                                 QStringLiteral("grafico_solvencia"),
                                 QStringLiteral("beneficio_neto"),
                                 QStringLiteral("importe_neto"),
                                 QStringLiteral("rentabilidad_financiera"),
                                 QStringLiteral("resultado_explotacion"),
                                 QStringLiteral("gastos_explotacion"),
                                 QStringLiteral("resultado_financiero") };
    return b;
}

QRgb colorDe(int indice, int tanda)
{
    return QColor::fromHsv((indice * 45 + tanda * 20) % 360, 200, 200).rgb();
}

struct Caso
{
    testsupport::ScratchFolders carpetas;
    testsupport::ScopedProgramContext contexto;
    common::ScopedMessageRecorder mensajes;
    QDir preview { carpetas.dataRoot() + QStringLiteral("/halvex/preview") };
    std::unique_ptr<GraficosCMI> ventana;

    Caso()
    {
        QDir().mkpath(preview.path());
        ventana = std::make_unique<GraficosCMI>(preview.path(), nullptr);
    }

    // The eight pictures as the chart step names them, one colour each.
    bool guardar(int tanda)
    {
        for (int i = 0; i < basesDelPaso().size(); ++i) {
            if (!guardarUno(basesDelPaso().at(i) + QStringLiteral("_1_dc.bmp"), colorDe(i, tanda)))
                return false;
        }
        return true;
    }
    bool guardarUno(const QString &nombre, QRgb color)
    {
        QImage imagen(300, 160, QImage::Format_RGB32);
        imagen.fill(color);
        return imagen.save(preview.filePath(nombre), "BMP");
    }

    QComboBox *lista() const { return ventana->findChild<QComboBox *>(QStringLiteral("Graficos")); }
    QLabel *picture1() const { return ventana->findChild<QLabel *>(QStringLiteral("Picture1")); }
    // The colour the viewer shows, 0 when it shows nothing.
    QRgb mostrado() const
    {
        const QPixmap p = picture1()->pixmap();
        return p.isNull() ? 0 : p.toImage().pixel(10, 10);
    }
    bool abrir()
    {
        ventana->show();
        return QTest::qWaitForWindowExposed(ventana.get());
    }
};

} // namespace

class TestGraficosCMI : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aspecto();
    void listaAlAbrir();
    void cadaGrafico_data();
    void cadaGrafico();
    void nombresDelPasoDeGraficos();
    void graficoQueFalta_data();
    void graficoQueFalta();
    void abrirTrasOtroCalculo();
    void salir();
    void salirConTeclas_data();
    void salirConTeclas();
};

void TestGraficosCMI::aspecto()
{
    Caso c;
    QVERIFY(c.guardar(0));
    QVERIFY(c.abrir());
    QCOMPARE(c.ventana->windowTitle(), QStringLiteral("Visualizador de los Test de Estrés realizados"));
    QCOMPARE(c.ventana->size(), common::twipsRect(0, 0, 17775, 10425).size());
    QVERIFY(c.ventana->windowFlags() & Qt::Tool);
    QVERIFY(!(c.ventana->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(c.ventana->findChild<QLabel *>(QStringLiteral("Label1"))->text(),
             QStringLiteral("Mostrar Test"));
    QCOMPARE(c.ventana->findChild<QPushButton *>(QStringLiteral("Command2"))->text(),
             QStringLiteral("&Salir"));
    QCOMPARE(c.picture1()->size(), common::twipsRect(0, 0, 17670, 9885).size());
    // The picture box lies under the list.
    QVERIFY(c.picture1()->y() >= c.lista()->geometry().bottom());
}

void TestGraficosCMI::listaAlAbrir()
{
    Caso c;
    QVERIFY(c.guardar(0));
    QVERIFY(c.abrir());
    QStringList textos;
    QVariantList datos;
    for (int i = 0; i < c.lista()->count(); ++i) {
        textos << c.lista()->itemText(i);
        datos << c.lista()->itemData(i);
    }
    QCOMPARE(textos,
             (QStringList {
                 QStringLiteral("Test de Capitalización"), QStringLiteral("Test de Solvencia"),
                 QStringLiteral("Beneficio Neto"), QStringLiteral("Importe Neto de la cifra de negocios"),
                 QStringLiteral("Rentabilidad Financiera"), QStringLiteral("Resultado de Explotación"),
                 QStringLiteral("Gastos de Explotación"), QStringLiteral("Resultado Financiero") }));
    QCOMPARE(datos, (QVariantList { 1, 2, 3, 4, 5, 6, 7, 8 }));
    // The first chart shows as soon as the window opens.
    QCOMPARE(c.lista()->currentIndex(), 0);
    QCOMPARE(c.mostrado(), colorDe(0, 0));
    QCOMPARE(c.mensajes.count(), 0);
}

void TestGraficosCMI::cadaGrafico_data()
{
    QTest::addColumn<int>("entrada");
    for (int i = 0; i < basesDelPaso().size(); ++i)
        QTest::newRow(qPrintable(basesDelPaso().at(i))) << i;
}

void TestGraficosCMI::cadaGrafico()
{
    QFETCH(int, entrada);
    Caso c;
    QVERIFY(c.guardar(0));
    QVERIFY(c.abrir());
    // Chosen in the list as a user does: the picture changes at once.
    c.lista()->setCurrentIndex(entrada);
    QCOMPARE(c.mostrado(), colorDe(entrada, 0));
    QCOMPARE(c.mensajes.count(), 0);
}

void TestGraficosCMI::nombresDelPasoDeGraficos()
{
    // Every bitmap the chart step writes is a chart of the list.
    QStringList bitmaps;
    for (const QString &n : strategic::GraficosEscenarios::nombresPreview()) {
        if (n.endsWith(QStringLiteral(".bmp")))
            bitmaps << n;
    }
    QStringList esperados;
    for (const QString &b : basesDelPaso())
        esperados << b + QStringLiteral("_1_dc.bmp");
    bitmaps.sort();
    esperados.sort();
    QCOMPARE(bitmaps, esperados);

    // A picture under the list's own spelling is found as well.
    Caso c;
    QVERIFY(c.guardarUno(QStringLiteral("Grafico_Posibilidad_Quiebra_1_dc.bmp"), qRgb(0, 128, 0)));
    QVERIFY(c.abrir());
    QCOMPARE(c.mostrado(), qRgb(0, 128, 0));
}

void TestGraficosCMI::graficoQueFalta_data()
{
    QTest::addColumn<bool>("ilegible");
    QTest::newRow("no picture") << false;
    QTest::newRow("a file that is no picture") << true;
}

void TestGraficosCMI::graficoQueFalta()
{
    QFETCH(bool, ilegible);
    Caso c;
    QVERIFY(c.guardar(0));
    const QString fichero = c.preview.filePath(QStringLiteral("resultado_explotacion_1_dc.bmp"));
    QVERIFY(QFile::remove(fichero));
    if (ilegible) {
        QFile f(fichero);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no es un mapa de bits");
    }
    QVERIFY(c.abrir());
    c.lista()->setCurrentIndex(5);
    QCOMPARE(c.mostrado(), QRgb(0));
    QCOMPARE(c.mensajes.texts(),
             QStringList { QStringLiteral("No se ha encontrado el gráfico del último cálculo: "
                                          "Resultado_Explotacion_1_dc.bmp") });
    QCOMPARE(c.mensajes.last().icon, common::MessageIcon::Information);
    // The next chart shows again.
    c.lista()->setCurrentIndex(6);
    QCOMPARE(c.mostrado(), colorDe(6, 0));
}

void TestGraficosCMI::abrirTrasOtroCalculo()
{
    Caso c;
    // Before any run: the opening says so once, for the first chart.
    c.ventana->CargarComboGraficos();
    QVERIFY(c.abrir());
    QCOMPARE(c.mensajes.count(), 1);
    QCOMPARE(c.mostrado(), QRgb(0));
    c.ventana->close();

    // A run saves its charts; the next opening shows them.
    QVERIFY(c.guardar(1));
    QVERIFY(c.abrir());
    QCOMPARE(c.mostrado(), colorDe(0, 1));
    c.lista()->setCurrentIndex(3);
    c.ventana->close();

    QVERIFY(c.guardar(2));
    QVERIFY(c.abrir());
    QCOMPARE(c.lista()->currentIndex(), 0);
    QCOMPARE(c.mostrado(), colorDe(0, 2));
    QCOMPARE(c.mensajes.count(), 1);
}

void TestGraficosCMI::salir()
{
    Caso c;
    QVERIFY(c.guardar(0));
    QVERIFY(c.abrir());
    c.ventana->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    QVERIFY(!c.ventana->isVisible());
}

void TestGraficosCMI::salirConTeclas_data()
{
    QTest::addColumn<QKeySequence>("tecla");
    QTest::newRow("Alt+S") << QKeySequence(Qt::ALT | Qt::Key_S);
    QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
}

// Shown by a run, the viewer holds the keyboard: its keys close it, from
// whatever has the focus in it.
void TestGraficosCMI::salirConTeclas()
{
    QFETCH(QKeySequence, tecla);
    Caso c;
    QVERIFY(c.guardar(0));
    QVERIFY(c.abrir());
    c.ventana->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(c.ventana.get()));
    const QStringList faltas = testsupport::faltasDeTeclas(*c.ventana);
    QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'|')));
    QWidget *destino = QApplication::focusWidget() ? QApplication::focusWidget() : c.ventana.get();
    QTest::keySequence(destino, tecla);
    QTRY_VERIFY(!c.ventana->isVisible());
}

VENNICK_TEST_WIDGETS_MAIN(TestGraficosCMI)
#include "tst_graficoscmi.moc"
