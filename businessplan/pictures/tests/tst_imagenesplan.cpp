// merovane's chart pictures in the built installation: each under its exact
// name below datoslocales/merovane/mask/gra at its designed size and drawn
// on; the dial large enough for the lights, verdicts and epigraph the chart
// merges over it, with the scale's zones where the meter's positions fall;
// the lookup the charts use finding merovane's own copy, not halvex's
// stress-test mask of the same name; and the tool refusing a caption list
// that lacks a text or gives one twice.

#include "businessplan/calc/cuadromando.h"
#include "businessplan/calc/imagenesplan.h"
#include "common/tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <cmath>

namespace {

// The root comes from the environment. With the variable unset the path becomes "/installation",
// and the tests fail on files that are not there.
QString instalacion()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
}

QString propia(const QString &relativo)
{
    return instalacion() + QStringLiteral("/datoslocales/merovane/mask/gra/") + relativo;
}

QImage leer(const QString &relativo)
{
    // A file that is absent or cannot be decoded gives a null image, whose size is 0 x 0, so
    // callers that read pixels check isNull() first.
    return QImage(propia(relativo));
}

// Where the chart merges its pictures over the dial (top-left corners).
constexpr int UltimaLuzX = 595;
// These positions are written out again here and not shared with the drawing code, so a change of
// layout has to be made in both places. The last light follows from the step: 5 * 65 + 270 = 595.
constexpr int LuzY = 124;
constexpr int PasoLuces = 65;
constexpr int DiagnosticoY = 346;
constexpr int DiagnosticoFinancieroX = 339;
constexpr int EpigrafeY = 389;

// The order matters: lightsShowTheirColour_data() picks red, orange and green by index 0, 1 and 2.
const char *const Luces[] = { "semaforo/rojo.png", "semaforo/Naranja.png", "semaforo/verde.png" };
const char *const Diagnosticos[] = { "Rechazo",    "PosibleRechazo",    "Aceptacion", "Execelente",
                                     "Insolvente", "RiesgoInsolvencia", "Solvente" };

// The meter's point at position `posicion` (0 to 100 over 270 to 450
// degrees, 0 at twelve o'clock, clockwise) at `radio` from its centre.
QPoint puntoDial(double posicion, double radio)
{
    // Position 0 gives 270 degrees, the point (165 - radio, 288) at the left end; position 50
    // gives 360 degrees, the top at (165, 288 - radio). The cosine is subtracted because y grows
    // downwards in an image.
    const double a = (270 + posicion * 1.8) * M_PI / 180.0;
    return QPoint(int(std::lround(165 + radio * std::sin(a))), int(std::lround(288 - radio * std::cos(a))));
}

enum class Tono { Rojo, Ambar, Verde, VerdeOscuro, Otro };

// Sorts a pixel into one of the scale's colours by hue, leaving gaps between the ranges so that a
// blend of two neighbours falls to Otro instead of passing for either.
Tono tono(QRgb rgb)
{
    const QColor c(rgb);
    const int h = c.hsvHue();
    // This has to come before the hue tests: a grey has no hue and Qt reports -1 for it, which
    // would otherwise pass as red through h < 12.
    if (c.hsvSaturation() < 120 || c.value() < 60)
        return Tono::Otro;
    if (h < 12 || h > 345)
        return Tono::Rojo;
    if (h >= 30 && h <= 50)
        return Tono::Ambar;
    // Both greens lie in this hue range and only brightness parts them: Verde has a value of 176
    // (0xB0) and VerdeOscuro 107 (0x6B), on either side of 150.
    if (h >= 90 && h <= 150)
        return c.value() < 150 ? Tono::VerdeOscuro : Tono::Verde;
    return Tono::Otro;
}

} // namespace

// Lets Tono be stored in the QVariant cells of the test tables. The macro specialises a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Tono)

class TestImagenesPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row that one adds, so the two names must change together.
    void installedUnderItsExactNameAtItsSize_data();
    void installedUnderItsExactNameAtItsSize();
    void dialHoldsWhatTheChartMergesOverIt_data();
    void dialHoldsWhatTheChartMergesOverIt();
    void dialZonesFallWhereTheMeterPlacesPositions_data();
    void dialZonesFallWhereTheMeterPlacesPositions();
    void lightsShowTheirColour_data();
    void lightsShowTheirColour();
    void everyWordTheScorecardNamesHasItsPicture();
    void solvencyBackgroundIsMerovanesNotHalvexs();
    void wizardPicturesAreLightPngUnderTheirNames_data();
    void wizardPicturesAreLightPngUnderTheirNames();
    void toolNeedsEveryTextOnce_data();
    void toolNeedsEveryTextOnce();
};

// One row for each picture, 28 in all: four backgrounds, two dials, three lights, seven verdicts
// and twelve epigraphs. The file name serves as the row's name, so a failure says which picture is
// wrong.
void TestImagenesPlan::installedUnderItsExactNameAtItsSize_data()
{
    QTest::addColumn<QString>("fichero");
    QTest::addColumn<QSize>("tamaño");
    // The chart backgrounds hold the plot area (65, 85) to (565, 185) with
    // its axis labels and the key under it.
    const QSize fondo(600, 270);
    for (const char *f : { "Grafico_Evolucion_gastos.png", "Grafico_evolucion_ventas.png",
                           "grafico_rentabilidades.png", "grafico_solvencia.png" })
        QTest::newRow(f) << QString::fromLatin1(f) << fondo;
    for (const char *f : { "cmivaloracion.png", "cmivaloracion1.png" })
        QTest::newRow(f) << QString::fromLatin1(f) << QSize(668, 470);
    for (const char *f : Luces)
        QTest::newRow(f) << QString::fromLatin1(f) << QSize(60, 60);
    for (const char *d : Diagnosticos) {
        const QString f = QStringLiteral("epis/%1.png").arg(QLatin1String(d));
        QTest::newRow(qPrintable(f)) << f << QSize(320, 40);
    }
    for (int n = 1; n <= 12; ++n) {
        const QString f = QStringLiteral("epis/Epi%1.png").arg(n);
        QTest::newRow(qPrintable(f)) << f << QSize(668, 81);
    }
}

void TestImagenesPlan::installedUnderItsExactNameAtItsSize()
{
    QFETCH(QString, fichero);
    QFETCH(QSize, tamaño);
    const QString ruta = propia(fichero);
    // The exact spelling is on disk, not only one the lookup would match.
    QVERIFY2(QDir(QFileInfo(ruta).path()).entryList(QDir::Files).contains(QFileInfo(ruta).fileName()),
             qPrintable(ruta));
    const QImage imagen(ruta);
    QVERIFY2(!imagen.isNull(), qPrintable(ruta));
    QCOMPARE(imagen.size(), tamaño);
    // Drawn on: text and shading give many colours, a blank picture one.
    QSet<QRgb> colores;
    // Every second pixel is enough of a sample. The count is looked at only between rows, so the
    // set may end above 64, but a richly coloured picture is left after a few rows.
    for (int y = 0; y < imagen.height() && colores.size() < 64; y += 2)
        for (int x = 0; x < imagen.width(); x += 2)
            colores.insert(imagen.pixel(x, y));
    QVERIFY2(colores.size() >= 64, qPrintable(QStringLiteral("%1 colours").arg(colores.size())));
}

void TestImagenesPlan::dialHoldsWhatTheChartMergesOverIt_data()
{
    QTest::addColumn<QString>("dial");
    QTest::newRow("plan") << QStringLiteral("cmivaloracion.png");
    QTest::newRow("autoempleo") << QStringLiteral("cmivaloracion1.png");
}

void TestImagenesPlan::dialHoldsWhatTheChartMergesOverIt()
{
    QFETCH(QString, dial);
    const QImage fondo = leer(dial);
    QVERIFY(!fondo.isNull());

    // The first light stands for all three in the checks below, which is why the loop first
    // requires the others to have the same size.
    const QSize luz = leer(QLatin1String(Luces[0])).size();
    for (const char *l : Luces)
        QCOMPARE(leer(QLatin1String(l)).size(), luz);
    // Side by side without overlapping, the last within the dial.
    QVERIFY(luz.width() <= PasoLuces - 5);
    // With lights of 60 x 60 the last one ends at 595 + 60 = 655 of the dial's 668 pixels, and
    // their lower edge at 124 + 60 = 184, well above the verdicts at 346.
    QVERIFY(UltimaLuzX + luz.width() <= fondo.width());
    QVERIFY(LuzY + luz.height() <= DiagnosticoY);

    for (const char *d : Diagnosticos) {
        const QSize s = leer(QStringLiteral("epis/%1.png").arg(QLatin1String(d))).size();
        // For a verdict of 320 x 40 the left one ends at 9 + 320 = 329, short of 339; the right
        // one ends at 339 + 320 = 659 of 668, and both end at 346 + 40 = 386, above the epigraph
        // at 389.
        QVERIFY2(9 + s.width() < DiagnosticoFinancieroX, d); // the two side by side
        QVERIFY2(DiagnosticoFinancieroX + s.width() <= fondo.width(), d);
        QVERIFY2(DiagnosticoY + s.height() <= EpigrafeY, d); // above the epigraph
    }
    for (int n = 1; n <= 12; ++n) {
        const QSize s = leer(QStringLiteral("epis/Epi%1.png").arg(n)).size();
        QVERIFY(s.width() <= fondo.width());
        // There is no slack here: 389 + 81 = 470, exactly the height of the dial, so an epigraph
        // one pixel taller would be cut off.
        QVERIFY(EpigrafeY + s.height() <= fondo.height());
    }
}

// The positions lie three to either side of the borders at 25, 50 and 75, so a zone that is
// shifted or swapped shows up. The self-employment dial has no amber zone: 28 and 47 are amber on
// the first dial and green on this one.
void TestImagenesPlan::dialZonesFallWhereTheMeterPlacesPositions_data()
{
    QTest::addColumn<QString>("dial");
    QTest::addColumn<double>("posicion");
    QTest::addColumn<Tono>("esperado");
    // Inside the meter's radius of 150, where the pointer's tip reaches.
    const struct
    {
        const char *dial;
        double posicion;
        Tono tono;
    } casos[] = {
        { "cmivaloracion.png", 3, Tono::Rojo },          { "cmivaloracion.png", 22, Tono::Rojo },
        { "cmivaloracion.png", 28, Tono::Ambar },        { "cmivaloracion.png", 47, Tono::Ambar },
        { "cmivaloracion.png", 53, Tono::Verde },        { "cmivaloracion.png", 72, Tono::Verde },
        { "cmivaloracion.png", 78, Tono::VerdeOscuro },  { "cmivaloracion.png", 97, Tono::VerdeOscuro },
        { "cmivaloracion1.png", 22, Tono::Rojo },        { "cmivaloracion1.png", 28, Tono::Verde },
        { "cmivaloracion1.png", 47, Tono::Verde },       { "cmivaloracion1.png", 72, Tono::Verde },
        { "cmivaloracion1.png", 78, Tono::VerdeOscuro },
    };
    for (const auto &c : casos)
        QTest::addRow("%s %g", c.dial, c.posicion) << QString::fromLatin1(c.dial) << c.posicion << c.tono;
}

void TestImagenesPlan::dialZonesFallWhereTheMeterPlacesPositions()
{
    QFETCH(QString, dial);
    QFETCH(double, posicion);
    QFETCH(Tono, esperado);
    const QImage imagen = leer(dial);
    QVERIFY(!imagen.isNull());
    // 146 lies within the coloured band, which is drawn from 118 to 150. The zone names sit
    // further in and the ticks start outside the band, so neither can cover the sampled pixel.
    const QPoint punto = puntoDial(posicion, 146);
    QCOMPARE(tono(imagen.pixel(punto)), esperado);
    // The face beyond the meter's radius carries no zone.
    QCOMPARE(tono(imagen.pixel(puntoDial(posicion, 175))), Tono::Otro);
}

void TestImagenesPlan::lightsShowTheirColour_data()
{
    QTest::addColumn<QString>("luz");
    QTest::addColumn<Tono>("esperado");
    QTest::newRow("rojo") << QString::fromLatin1(Luces[0]) << Tono::Rojo;
    // The orange light is expected as Ambar because tono() has no orange of its own: the light's
    // colour, 255, 165, 0, has a hue of about 39, inside the range 30 to 50.
    QTest::newRow("Naranja") << QString::fromLatin1(Luces[1]) << Tono::Ambar;
    QTest::newRow("verde") << QString::fromLatin1(Luces[2]) << Tono::Verde;
}

void TestImagenesPlan::lightsShowTheirColour()
{
    QFETCH(QString, luz);
    QFETCH(Tono, esperado);
    const QImage imagen = leer(luz);
    QVERIFY(!imagen.isNull());
    // The sample is taken below and to the right of the middle because the lamp's pale highlight
    // lies up and to the left. From the highlight at about (22.3, 22.3) to (36, 36) is some 19 of
    // the gradient's 30.8 pixels, just past the stop at 0.55 that carries the plain colour.
    QCOMPARE(tono(imagen.pixel(imagen.width() / 2 + 6, imagen.height() / 2 + 6)), esperado);
}

void TestImagenesPlan::everyWordTheScorecardNamesHasItsPicture()
{
    using namespace businessplan;
    const QString raiz = instalacion();
    // cleanPath() drops the trailing slash, so it is put back; without it the prefix test would
    // also accept a sibling folder whose name merely begins with "gra".
    const QString propias = QDir::cleanPath(propia(QString())) + u'/';
    // Gives an empty string when the lookup leads to an existing file in merovane's own folder,
    // and otherwise the path it returned, which then serves as the failure message.
    const auto encontrada = [&](const QString &nombre) {
        // The fragment has backslashes and no "merovane" in it, as in the other lookups of this
        // test; the path that comes back must nevertheless lie in merovane's folder.
        const QString fragmento
            = QStringLiteral("\\datoslocales\\mask\\gra\\epis\\") + nombre + QStringLiteral(".png");
        const QString ruta = rutaImagenPlan(raiz, fragmento);
        return QFileInfo::exists(ruta) && QDir::cleanPath(ruta).startsWith(propias) ? QString() : ruta;
    };
    const DiagnosticoEconomico economicos[]
        = { DiagnosticoEconomico::Rechazo, DiagnosticoEconomico::PosibleRechazo,
            DiagnosticoEconomico::Aceptacion, DiagnosticoEconomico::Excelente };
    const DiagnosticoFinanciero financieros[]
        = { DiagnosticoFinanciero::Insolvente, DiagnosticoFinanciero::RiesgoInsolvencia,
            DiagnosticoFinanciero::Solvente };
    // A set drops repeats, so the final count of 12 holds only if each of the 4 x 3 pairs of
    // verdicts leads to an epigraph number of its own.
    QSet<int> epigrafes;
    for (DiagnosticoEconomico e : economicos) {
        QVERIFY2(encontrada(nombreDiagnostico(e)).isEmpty(), qPrintable(encontrada(nombreDiagnostico(e))));
        for (DiagnosticoFinanciero f : financieros) {
            const QString epi = nombreEpigrafe(epigrafe(f, e));
            QVERIFY2(encontrada(epi).isEmpty(), qPrintable(encontrada(epi)));
            epigrafes.insert(epigrafe(f, e));
        }
    }
    for (DiagnosticoFinanciero f : financieros)
        QVERIFY2(encontrada(nombreDiagnostico(f)).isEmpty(), qPrintable(encontrada(nombreDiagnostico(f))));
    QCOMPARE(epigrafes.size(), 12);
    for (const char *nombre : { "cmivaloracion.png", "cmivaloracion1.png", "semaforo\\rojo.png",
                                "semaforo\\Naranja.png", "semaforo\\verde.png" }) {
        const QString fragmento = QStringLiteral("\\datoslocales\\mask\\gra\\") + QLatin1String(nombre);
        const QString ruta = rutaImagenPlan(raiz, fragmento);
        QVERIFY2(QDir::cleanPath(ruta).startsWith(propias) && QFileInfo::exists(ruta), qPrintable(ruta));
    }
}

void TestImagenesPlan::solvencyBackgroundIsMerovanesNotHalvexs()
{
    const QString ruta
        = businessplan::rutaImagenPlan(instalacion(), u"\\datoslocales\\mask\\gra\\grafico_solvencia.png");
    // Both sides are cleaned so that a difference in separators or dots alone does not fail the
    // comparison. The size check after it tells the two pictures of this name apart by content:
    // 600 x 270 here against 1130 x 660.
    QCOMPARE(QDir::cleanPath(ruta), QDir::cleanPath(propia(QStringLiteral("grafico_solvencia.png"))));
    QCOMPARE(QImage(ruta).size(), QSize(600, 270));
    // halvex's stress-test mask of the same name stays as its program draws it.
    const QImage halvex(instalacion() + QStringLiteral("/datoslocales/mask/gra/grafico_solvencia.png"));
    QCOMPARE(halvex.size(), QSize(1130, 660));
}

// The ten step pictures fill 960 x 600 and the header strip is only 64 pixels high. The names
// carry no extension, and the files must be stored that way.
void TestImagenesPlan::wizardPicturesAreLightPngUnderTheirNames_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QSize>("tamaño");
    for (const char *n :
         { "fondo", "fondo1", "p1f1", "paso0", "paso11", "paso12", "paso13", "paso2", "paso3", "paso4" })
        QTest::newRow(n) << QString::fromLatin1(n) << QSize(960, 600);
    QTest::newRow("cabeza") << QStringLiteral("cabeza") << QSize(960, 64);
}

void TestImagenesPlan::wizardPicturesAreLightPngUnderTheirNames()
{
    QFETCH(QString, nombre);
    QFETCH(QSize, tamaño);
    // The window asks for the name as it is, no extension added.
    const QString ruta = businessplan::rutaImagenPlan(
        instalacion(), QString(QStringLiteral("\\datoslocales\\mask\\cmi\\") + nombre));
    QCOMPARE(QFileInfo(ruta).fileName(), nombre);
    QVERIFY2(ruta.contains(QStringLiteral("/merovane/")), qPrintable(ruta));
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // With no extension to tell the format, the file's first eight bytes are compared with the PNG
    // signature.
    QCOMPARE(f.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    f.close();
    const QImage imagen(ruta, "PNG");
    QCOMPARE(imagen.size(), tamaño);
    if (nombre == QLatin1String("cabeza"))
        return; // the header is the accent band
    // Light enough for the inputs over it: the mean lightness near white,
    // no pixel darker than the title's tone.
    double suma = 0;
    int minimo = 255;
    for (int y = 0; y < imagen.height(); y += 4) {
        for (int x = 0; x < imagen.width(); x += 4) {
            const int l = QColor(imagen.pixel(x, y)).lightness();
            suma += l;
            minimo = std::min(minimo, l);
        }
    }
    // The divisor equals the number of samples only because both sides are multiples of the step
    // of 4: 150 rows of 240 make 36000. A size that is not would visit more pixels than it divides
    // by.
    const double media = suma / ((imagen.height() / 4) * (imagen.width() / 4));
    QVERIFY2(media > 235, qPrintable(QString::number(media)));
    QVERIFY2(minimo > 90, qPrintable(QString::number(minimo)));
}

// Each row edits a copy of the real caption list: `quitar` is the beginning of the line to drop,
// `añadir` a line to append. `salida` is the exit code expected and `aviso` a piece of the tool's
// stderr.
void TestImagenesPlan::toolNeedsEveryTextOnce_data()
{
    QTest::addColumn<QString>("quitar");
    QTest::addColumn<QString>("añadir");
    QTest::addColumn<int>("salida");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("completa") << QString() << QString() << 0 << QString();
    // The " =" belongs to the prefix so that a key cannot match a longer one that starts alike. A
    // missing text is noticed only when its picture asks for it, so in these rows the tool draws
    // everything before it exits with 1.
    QTest::newRow("sin un epígrafe") << QStringLiteral("Epi7 =") << QString() << 1 << QStringLiteral("Epi7");
    QTest::newRow("sin un título de paso")
        << QStringLiteral("asistente.paso2 =") << QString() << 1 << QStringLiteral("asistente.paso2");
    QTest::newRow("sin una palabra") << QStringLiteral("diagnostico.Execelente =") << QString() << 1
                                     << QStringLiteral("diagnostico.Execelente");
    // A repeated key, like a line without "=", is refused while the list is read, so the tool
    // exits with 1 before it draws anything.
    QTest::newRow("repetida") << QString() << QStringLiteral("gastos.titulo = Otra") << 1
                              << QStringLiteral("gastos.titulo given twice");
    QTest::newRow("sin igual") << QString() << QStringLiteral("cuadro.titulo Cuadro") << 1
                               << QStringLiteral("no \"key = text\"");
}

void TestImagenesPlan::toolNeedsEveryTextOnce()
{
    QFETCH(QString, quitar);
    QFETCH(QString, añadir);
    QFETCH(int, salida);
    QFETCH(QString, aviso);
    QFile fuente(qEnvironmentVariable("VENNICK_SOURCE_DIR")
                 + QStringLiteral("/installdata/pictures/merovane_cuadromando.txt"));
    QVERIFY(fuente.open(QIODevice::ReadOnly));
    QStringList lineas = QString::fromUtf8(fuente.readAll()).split(u'\n');
    const qsizetype antes = lineas.size();
    if (!quitar.isEmpty())
        lineas.removeIf([&](const QString &l) { return l.startsWith(quitar); });
    // Exactly one line must have gone. If the source list were spaced differently the prefix would
    // match nothing, and the row would run the tool on an unaltered list.
    QCOMPARE(lineas.size(), antes - (quitar.isEmpty() ? 0 : 1));
    if (!añadir.isEmpty())
        lineas.append(añadir);

    testsupport::ScratchFolders scratch;
    const QString lista = scratch.root() + QStringLiteral("/textos.txt");
    QFile f(lista);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(lineas.join(u'\n').toUtf8());
    f.close();
    // The folder does not exist yet; the tool makes it. The wizard's pictures go to "../cmi" from
    // there, which is why they are looked for under scratch.root() further down.
    const QString carpeta = scratch.root() + QStringLiteral("/gra");
    QProcess herramienta;
    herramienta.start(qEnvironmentVariable("VENNICK_MAKEPLANPICTURES"), { carpeta, lista });
    // waitForFinished() also returns false when the program could not be started, for instance
    // with the variable unset, so the process's own error text goes into the message.
    QVERIFY2(herramienta.waitForFinished(20000), qPrintable(herramienta.errorString()));
    const QString errores = QString::fromLocal8Bit(herramienta.readAllStandardError());
    QCOMPARE(herramienta.exitCode(), salida);
    QVERIFY2(errores.contains(aviso), qPrintable(errores));
    if (salida == 0) {
        // One picture from each output folder shows that the accepted list led to files, not just
        // to an exit code of 0. The step picture has no extension, so its format is named.
        QCOMPARE(QImage(carpeta + QStringLiteral("/epis/Epi7.png")).size(), QSize(668, 81));
        QCOMPARE(QImage(scratch.root() + QStringLiteral("/cmi/paso2"), "PNG").size(), QSize(960, 600));
    }
}

VENNICK_TEST_MAIN(TestImagenesPlan)
#include "tst_imagenesplan.moc"
