// The pictures of quintara's report as the build leaves them: its three
// title pictures in its own folder, apart from halvex's covers of the same
// names; the twelve formula pictures, each a legible drawing sized for a
// portrait page; and the formula tool's refusal of a faulty file, naming the
// file and the line, before it writes any picture.
#include "common/tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QtTest>

namespace {

QString buildDir()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR");
}

QString installation()
{
    return buildDir() + QStringLiteral("/installation");
}

// The share of pixels darker than mid grey, and the width their columns span.
struct Tinta
{
    double proporcion = 0;
    int ancho = 0;
};

Tinta tinta(const QImage &imagen)
{
    qint64 oscuros = 0;
    int primera = imagen.width();
    int ultima = -1;
    for (int y = 0; y < imagen.height(); ++y) {
        for (int x = 0; x < imagen.width(); ++x) {
            if (qGray(imagen.pixel(x, y)) < 128) {
                ++oscuros;
                primera = qMin(primera, x);
                ultima = qMax(ultima, x);
            }
        }
    }
    return { double(oscuros) / double(qint64(imagen.width()) * imagen.height()),
             qMax(0, ultima - primera + 1) };
}

} // namespace

class TestImagenesValoracion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void portadasPropias_data();
    void portadasPropias();
    void formulas_data();
    void formulas();
    void formulasConFallo_data();
    void formulasConFallo();
};

void TestImagenesValoracion::portadasPropias_data()
{
    QTest::addColumn<QString>("nombre");
    for (const char *nombre : { "titulo.png", "anexo1.png", "anexo2.png" })
        QTest::newRow(nombre) << QString::fromLatin1(nombre);
}

// Each a band of the suite's blue (17 cm at 150 dpi), not halvex's cover of
// the same name: the title's with light words on it, the annexes' without
// (their heading is the text that follows the band, not said twice).
void TestImagenesValoracion::portadasPropias()
{
    QFETCH(QString, nombre);
    const QString ruta = installation() + QStringLiteral("/datoslocales/quintara/mask/gra/") + nombre;
    const QImage imagen(ruta);
    QVERIFY2(!imagen.isNull(), qPrintable(ruta));
    QCOMPARE(imagen.width(), 1000);
    QVERIFY(imagen.height() >= 150 && imagen.height() <= 300);
    QCOMPARE(imagen.dotsPerMeterX(), 5906);
    const QColor banda = imagen.pixelColor(imagen.width() / 4, 40);
    QVERIFY2(qGray(banda.rgb()) < 100 && banda.blue() > banda.red(), qPrintable(banda.name()));
    int blancos = 0;
    for (int y = 60; y < 170; ++y)
        for (int x = 40; x < 700; ++x)
            blancos += qGray(imagen.pixel(x, y)) > 200 ? 1 : 0;
    if (nombre.startsWith(QLatin1String("anexo")))
        QVERIFY2(blancos < 100, qPrintable(QString::number(blancos)));
    else
        QVERIFY2(blancos > 1000, qPrintable(QString::number(blancos)));
    const QImage deHalvex(installation() + QStringLiteral("/datoslocales/mask/gra/") + nombre);
    if (!deHalvex.isNull())
        QVERIFY(imagen != deHalvex);
}

void TestImagenesValoracion::formulas_data()
{
    QTest::addColumn<QString>("nombre");
    for (const char *nombre :
         { "f_%dot_amortizacion", "f_indice_obsolescencia", "f_Ke", "f_per", "f_per_quintara", "f_suloga",
           "f_valor_actual_flujos_caja_esperados", "f_valor_continuacion", "f_valor_empresa", "f_wacc",
           "f_wacc_anexo", "f_flujos_caja_esperados" })
        QTest::newRow(nombre) << QString::fromLatin1(nombre);
}

// 12 cm wide at 150 dpi, from 2.5 to 5 cm high, on white, with ink across
// most of the width and no more than a picture of text holds.
void TestImagenesValoracion::formulas()
{
    QFETCH(QString, nombre);
    const QString ruta = installation() + QStringLiteral("/datoslocales/mask/gra/formulas/") + nombre
        + QStringLiteral(".png");
    const QImage imagen(ruta);
    QVERIFY2(!imagen.isNull(), qPrintable(ruta));
    QCOMPARE(imagen.width(), 709);
    QVERIFY2(imagen.height() >= 148 && imagen.height() <= 295, qPrintable(QString::number(imagen.height())));
    QCOMPARE(imagen.dotsPerMeterX(), 5906);
    QCOMPARE(imagen.dotsPerMeterY(), 5906);
    for (const QPoint esquina : { QPoint(0, 0), QPoint(imagen.width() - 1, imagen.height() - 1) })
        QCOMPARE(imagen.pixelColor(esquina), QColor(Qt::white));
    const Tinta t = tinta(imagen);
    QVERIFY2(t.proporcion > 0.01 && t.proporcion < 0.3, qPrintable(QString::number(t.proporcion)));
    QVERIFY2(t.ancho > imagen.width() / 2, qPrintable(QString::number(t.ancho)));
}

void TestImagenesValoracion::formulasConFallo_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensaje"); // after "<file>, "
    const QString bien = QStringLiteral("[f_bien]\nVA = VC\n");
    QTest::newRow("marca desconocida") << bien + QStringLiteral("[f_mal]\nVA = \\raro{x}\n")
                                       << QStringLiteral("línea 4: marca desconocida \\raro");
    QTest::newRow("llave sin cerrar") << bien + QStringLiteral("[f_mal]\n~ K_{e = PR\n")
                                      << QStringLiteral("línea 4: falta la llave \"}\" que cierra un grupo");
    QTest::newRow("fracción sin denominador") << bien + QStringLiteral("[f_mal]\nVC = \\frac{a}\n")
                                              << QStringLiteral("línea 4: falta el argumento de una marca");
    QTest::newRow("línea demasiado ancha") << bien + QStringLiteral("[f_mal]\n") + QString(80, u'W') + u'\n'
                                           << QStringLiteral("línea 4: la línea mide");
    QTest::newRow("línea sin imagen") << QStringLiteral("VA = VC\n") + bien
                                      << QStringLiteral("línea 1: una línea antes del primer [nombre]");
    QTest::newRow("imagen repetida") << bien + QStringLiteral("[f_bien]\nVC = VA\n")
                                     << QStringLiteral("línea 3: la imagen «f_bien» ya está definida");
    QTest::newRow("nombre con carpeta") << bien + QStringLiteral("[../f_mal]\nVC = VA\n")
                                        << QStringLiteral("línea 3: «../f_mal» no es un nombre de imagen");
}

void TestImagenesValoracion::formulasConFallo()
{
    QFETCH(QString, texto);
    QFETCH(QString, mensaje);
    testsupport::ScratchFolders scratch;
    const QString fichero = scratch.root() + QStringLiteral("/formulas.txt");
    {
        QFile f(fichero);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
    }
    const QString salida = scratch.root() + QStringLiteral("/formulas");
    QProcess p;
    p.start(buildDir() + QStringLiteral("/installdata/pictures/vennick-makeformulas"), { salida, fichero });
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 1);
    const QString errores = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(
        errores.contains(QStringLiteral("vennick-makeformulas: ") + fichero + QStringLiteral(", ") + mensaje),
        qPrintable(errores));
    // Nothing written, not even the sound picture before the fault.
    QVERIFY(QDir(salida).entryList(QDir::Files).isEmpty());
}

VENNICK_TEST_MAIN(TestImagenesValoracion)
#include "tst_imagenesvaloracion.moc"
