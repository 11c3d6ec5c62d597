// The forecast window's two charts on the real chart component, offscreen:
// the projected-flow chart of a known trend before and after its prediction
// limits (scale, points, line and bands, labels, image map, picture, trend
// values read back bit for bit), the Monte-Carlo chart's line per
// experiment in key order, the retry of the projected-flow chart, the x
// labels, and a run whose mask is missing, which leaves no picture.
#include "charts/tests/support/golden.h"
#include "charts/widgets/chartviewer.h"
#include "common/programcontext.h"
#include "common/tests/support/testenvironment.h"
#include "common/tests/support/widgetsmain.h"
#include "common/vberror.h"
#include "valuation/engine/tests/support/valoracionfixture.h"
#include "valuation/ui/widgets/graficofrm1.h"
#include "valuation/ui/widgets/tests/resultadosventana.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSpinBox>
#include <QtTest>

#include <bit>

using valoraciontest::Modelo;
using valoraciontest::Mundo;
using valuation::GraficoFRM1;

namespace {

const QString kMascaras = QStringLiteral("/datoslocales/mask/gra/");
const QString kProyectados = QStringLiteral("flte_grafico_flte_proyectados");
const QString kMontecarlo = QStringLiteral("flte_grafico_montecarlo");

// The trend whose limits are known: four projected years after 2023.
const QList<double> kX { 0, 1, 2, 3 };
const QList<double> kY { 2, 4, 5, 9 };
const QString kRotulos = QStringLiteral("2024@2025@2026@2027");

common::OMiPrograma &programa()
{
    return common::ProgramContext::current().programa();
}

QString imagen(const QString &nombre)
{
    return programa().LocalPath_UAC + QStringLiteral("/preview/") + nombre + QStringLiteral("_dc.png");
}

bool ponerMascaras()
{
    return valoraciontest::instalarMascarasConstruidas(programa().LocalPath);
}

void conectar(Mundo &mundo)
{
    common::ProgramContext &contexto = common::ProgramContext::current();
    contexto.Miconexion = &mundo.programa();
    contexto.baseDatosInformes = &mundo.informes();
}

// The fixture's model as the road hands it over.
workspace::ModeloValoracion valoracionDe(const Modelo &m)
{
    workspace::ModeloValoracion v;
    v.IdanoModelo = m.idano;
    v.MetodoPonderacion = 1;
    v.desde = QStringLiteral("2019");
    v.hasta = QStringLiteral("2022");
    v.g = 25;
    return v;
}

bool mismoBit(float a, float b)
{
    return std::bit_cast<quint32>(a) == std::bit_cast<quint32>(b);
}

// The record line that starts with `inicio`, or empty.
QString linea(const QStringList &registro, const QString &inicio)
{
    for (const QString &l : registro)
        if (l.startsWith(inicio))
            return l;
    return {};
}

// The record's thin experiment lines, each as its list of flows.
QStringList lineasFinas(const QStringList &registro)
{
    QStringList r;
    for (const QString &l : registro)
        if (l.contains(QLatin1String(" trend ")) && l.contains(QLatin1String("color #00ffb500"))
            && l.contains(QLatin1String(" width 1 ")))
            r << l.section(QLatin1String(" y "), 1).section(QLatin1Char(']'), 0, 0) + u']';
    return r;
}

// The record with the scratch folders named by their role.
QStringList sinCarpetas(QStringList registro)
{
    for (QString &l : registro)
        l.replace(programa().LocalPath, QStringLiteral("<instalacion>"));
    return registro;
}

// The Monte-Carlo rows: experiment e's year c has the flow 10 e + c. Written
// in the key order or against it.
bool escribirMontecarlo(const QSqlDatabase &db, int experimentos, int anos, int sobrantes, bool alReves)
{
    bool ok = datatest::ejecutar(db, QStringLiteral("DELETE FROM montecarlo"));
    QList<QVariantList> filas;
    qint64 clave = 0;
    for (int e = 0; e < experimentos; ++e)
        for (int c = 0; c < anos; ++c)
            filas.append({ ++clave, e, c, 10.0 * e + c });
    for (int c = 0; c < sobrantes; ++c)
        filas.append({ ++clave, experimentos, c, -50.0 });
    if (alReves)
        std::reverse(filas.begin(), filas.end());
    for (const QVariantList &f : filas)
        ok = ok
            && datatest::ejecutar(
                 db,
                 QStringLiteral(
                     "INSERT INTO montecarlo (idmontecarlo, idexperimento, x, flte) VALUES (?, ?, ?, ?)"),
                 f);
    return ok;
}

// The window whose label call fails on its first `fallos` calls, as any
// step of the drawing may.
class Ventana final : public GraficoFRM1
{
public:
    using GraficoFRM1::GraficoFRM1;
    int llamadas = 0;
    int fallos = 0;

    void RotulosX_Enumerados(const QString &Valores) override
    {
        if (++llamadas <= fallos)
            throw common::VbError(5, QStringLiteral("Fallo del dibujo"));
        GraficoFRM1::RotulosX_Enumerados(Valores);
    }

protected:
    bool GuardarResultados(qint16, qint32, qint64) override { return true; }
};

} // namespace

#define PREPARAR(mundo, modelo)                                                                              \
    VALORACION_PREPARAR(mundo, modelo);                                                                      \
    conectar(mundo)

class TestGraficosPrevision : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void proyectadosAntesYDespuesDeLosLimites();
    void montecarloUnaLineaPorExperimento_data();
    void montecarloUnaLineaPorExperimento();
    void proyectadosReintentaUnaVez_data();
    void proyectadosReintentaUnaVez();
    void rotulosX_data();
    void rotulosX();
    void valoracionConSusGraficos();
    void mascaraQueFalta();
};

void TestGraficosPrevision::proyectadosAntesYDespuesDeLosLimites()
{
    Mundo mundo;
    PREPARAR(mundo, Modelo());
    QVERIFY(ponerMascaras());
    QVERIFY(datatest::ejecutar(mundo.dbInformes(), QStringLiteral("DELETE FROM tendencia")));
    for (int i = 0; i < kX.size(); ++i)
        QVERIFY(datatest::ejecutar(mundo.dbInformes(),
                                   QStringLiteral("INSERT INTO tendencia (idgrafico, x, y) VALUES (?, ?, ?)"),
                                   { 900 + i, kX[i], kY[i] }));
    GraficoFRM1 w(&GraficoFRM1::entradasDelPrograma);
    w.RotulosEjeX = QList<QVariant>(kX.size() + 1);
    // The values the window sets before the chart, by the engine's fit.
    QVERIFY(w.Tendencia.Ajustar(kX, kY));
    const valuation::TendenciaValoracion motor = w.Tendencia;
    w.Tendencia.Pendiente = w.Tendencia.Ordenada = w.Tendencia.Correlacion = w.Tendencia.ErrorEstandar = 0;

    // The first drawing of a program: the scale of 0 to 0, drawn widened.
    QVERIFY(w.createChart1_Proyectados(w.Viewer(), QString(), kX, kY, kRotulos, 100, 4));
    QVERIFY(linea(w.registroGrafico(), QStringLiteral("yaxis "))
                .startsWith(QStringLiteral("yaxis min 0 max 1 ")));
    QVERIFY(mismoBit(w.Tendencia.Pendiente, motor.Pendiente));
    QVERIFY(mismoBit(w.Tendencia.Ordenada, motor.Ordenada));
    QVERIFY(mismoBit(w.Tendencia.Correlacion, motor.Correlacion));
    QVERIFY(mismoBit(w.Tendencia.ErrorEstandar, motor.ErrorEstandar));

    // The second one, on the limits.
    QVERIFY(w.LimitedePrediccion());
    QVERIFY(w.createChart1_Proyectados(w.Viewer(), QString(), kX, kY, kRotulos, 100, 4));
    const QStringList registro = w.registroGrafico();
    const QStringList eje = linea(registro, QStringLiteral("yaxis ")).split(u' ');
    QVERIFY(qAbs(eje.value(2).toDouble() - -3.622087) < 1e-5);
    QVERIFY(qAbs(eje.value(4).toDouble() - 13.622087) < 1e-5);
    QVERIFY(linea(registro, QStringLiteral("xaxis "))
                .endsWith(QStringLiteral("labels \"2024\" \"2025\" \"2026\" \"2027\" \"\"")));
    QVERIFY(linea(registro, QStringLiteral("layer 0 scatter x [0 1 2 3] y [2 4 5 9]"))
                .contains(QStringLiteral("symbol 7 11 #0000ffff")));
    QVERIFY(!linea(registro, QStringLiteral("layer 1 trend")).isEmpty());
    QVERIFY(!linea(registro, QStringLiteral("band 1 prediction confidence 0.95 fill #8066ff66")).isEmpty());
    QVERIFY(!linea(registro, QStringLiteral("band 1 confidence confidence 0.95 fill #806666ff")).isEmpty());
    QVERIFY(linea(registro, QStringLiteral("legend ")).endsWith(QStringLiteral("entries ")));
    QVERIFY(mismoBit(w.Tendencia.Pendiente, motor.Pendiente));
    QVERIFY(mismoBit(w.Tendencia.ErrorEstandar, motor.ErrorEstandar));
    testsupport::compareGolden(sinCarpetas(registro), QStringLiteral("valuation-forecast.txt"));

    // The viewer's picture and map, and the same picture in the preview folder.
    const QImage enVisor = w.Viewer().picture();
    QCOMPARE(enVisor.size(), QSize(1125, 630));
    const QList<charts::ImageMapArea> mapa = w.Viewer().imageMap();
    QCOMPARE(mapa.size(), 5);
    QCOMPARE(mapa.first().title, QStringLiteral("Response time at 0 TPS: 2 sec"));
    QCOMPARE(mapa.last().title, QStringLiteral("Slope = 2,2000 sec/TPS; Intercept = 1,7000 sec"));
    for (const charts::ImageMapArea &a : mapa)
        QCOMPARE(a.target, QStringLiteral("clickable"));
    QImage guardada(imagen(kProyectados));
    QCOMPARE(guardada.size(), QSize(1125, 630));
    QCOMPARE(guardada.convertToFormat(QImage::Format_RGB32), enVisor.convertToFormat(QImage::Format_RGB32));
    guardada.save(testsupport::pictureFolder() + QStringLiteral("/valuation-forecast.png"));
    QVERIFY(mundo.mensajes().texts().isEmpty());
}

void TestGraficosPrevision::montecarloUnaLineaPorExperimento_data()
{
    QTest::addColumn<int>("sobrantes");
    QTest::addColumn<bool>("alReves");
    QTest::newRow("in key order") << 0 << false;
    QTest::newRow("stored against the key order") << 0 << true;
    QTest::newRow("an incomplete last experiment") << 3 << false;
}

void TestGraficosPrevision::montecarloUnaLineaPorExperimento()
{
    QFETCH(int, sobrantes);
    QFETCH(bool, alReves);
    Mundo mundo;
    PREPARAR(mundo, Modelo());
    QVERIFY(ponerMascaras());
    // 20 experiments are 21 drawn, of four years each.
    QVERIFY(escribirMontecarlo(mundo.dbInformes(), 21, 4, sobrantes, alReves));
    GraficoFRM1 w(&GraficoFRM1::entradasDelPrograma);
    w.RotulosEjeX = QList<QVariant>(5);
    w.Tendencia.Ajustar(kX, kY);
    w.Tendencia.LimiteMinimo = -10;
    w.Tendencia.LimiteMaximo = 220;
    QVERIFY(w.createChart_Montecarlo(w.Viewer(), QString(), kX, kY, kRotulos, 100, 4));

    const QStringList registro = w.registroGrafico();
    QStringList esperadas;
    for (int e = 0; e < 21; ++e)
        esperadas
            << QStringLiteral("[%1 %2 %3 %4]").arg(10 * e).arg(10 * e + 1).arg(10 * e + 2).arg(10 * e + 3);
    QCOMPARE(lineasFinas(registro), esperadas);
    // Under the main line: the scatter first, then the experiments, then it.
    QVERIFY(linea(registro, QStringLiteral("layer 0 scatter")).size() > 0);
    QVERIFY(linea(registro, QStringLiteral("layer 22 trend")).contains(QStringLiteral("width 3")));
    QCOMPARE(QImage(imagen(kMontecarlo)).size(), QSize(1125, 630));
    if (!alReves && sobrantes == 0) {
        testsupport::compareGolden(sinCarpetas(registro), QStringLiteral("valuation-montecarlo.txt"));
        QImage(imagen(kMontecarlo))
            .save(testsupport::pictureFolder() + QStringLiteral("/valuation-montecarlo.png"));
    }
}

void TestGraficosPrevision::proyectadosReintentaUnaVez_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<int>("fallos"); // failing label calls
    QTest::addColumn<int>("llamadas");
    QTest::addColumn<QString>("error");
    const QString fallo = QStringLiteral("Fallo del dibujo");
    QTest::newRow("the second pass draws") << QString() << 1 << 2 << QString();
    QTest::newRow("the second pass fails too") << QString() << 2 << 2 << fallo;
    // A preview folder that cannot be made: both passes get to the picture.
    QTest::newRow("no preview folder")
        << QStringLiteral("sin carpeta") << 0 << 2 << QStringLiteral("No se puede guardar la imagen '%1'");
    // One projected year: no line to read back, before the labels.
    QTest::newRow("one point") << QStringLiteral("un punto") << 0 << 0
                               << QStringLiteral(
                                      "La línea de tendencia necesita al menos dos valores de x distintos");
}

void TestGraficosPrevision::proyectadosReintentaUnaVez()
{
    QFETCH(QString, caso);
    QFETCH(int, fallos);
    QFETCH(QString, error);
    Mundo mundo;
    PREPARAR(mundo, Modelo());
    QVERIFY(ponerMascaras());
    const QString carpeta = programa().LocalPath_UAC + QStringLiteral("/preview");
    if (caso == u"sin carpeta") {
        // A file where the folder should be.
        QDir().mkpath(programa().LocalPath_UAC);
        QFile estorbo(carpeta);
        QVERIFY(estorbo.open(QIODevice::WriteOnly));
        error = error.arg(imagen(kProyectados));
    } else {
        // A picture of an earlier run: gone whatever the outcome.
        QDir().mkpath(carpeta);
        QVERIFY(QFile::copy(programa().LocalPath + kMascaras + kProyectados + QStringLiteral(".png"),
                            imagen(kProyectados)));
    }
    const QList<double> x = caso == u"un punto" ? QList<double> { 0 } : kX;
    const QList<double> y = caso == u"un punto" ? QList<double> { 5 } : kY;
    Ventana w(&GraficoFRM1::entradasDelPrograma);
    w.fallos = fallos;
    w.RotulosEjeX = QList<QVariant>(x.size() + 1);
    QString fallado;
    bool dibujado = false;
    try {
        dibujado = w.createChart1_Proyectados(w.Viewer(), QString(), x, y, kRotulos, 100, int(x.size()));
    } catch (const common::VbError &e) {
        fallado = e.description();
    }
    QCOMPARE(fallado, error);
    QCOMPARE(dibujado, error.isEmpty());
    QTEST(w.llamadas, "llamadas");
    QCOMPARE(QFileInfo(imagen(kProyectados)).isFile(), dibujado);
}

void TestGraficosPrevision::rotulosX_data()
{
    QTest::addColumn<QString>("valores");
    QTest::addColumn<int>("entradas");
    QTest::addColumn<QStringList>("rotulos");
    QTest::newRow("no final @") << QStringLiteral("A1@A2@A3") << 4
                                << QStringList { QStringLiteral("A1"), QStringLiteral("A2"),
                                                 QStringLiteral("A3"), QString() };
    QTest::newRow("a final @ gives no last label")
        << QStringLiteral("A1@A2@A3@") << 4
        << QStringList { QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QString() };
    // More labels than entries: those that fit are kept, the chart gets none.
    QTest::newRow("more labels than entries")
        << QStringLiteral("A1@A2@A3") << 2 << QStringList { QStringLiteral("A1"), QStringLiteral("A2") };
}

void TestGraficosPrevision::rotulosX()
{
    QFETCH(QString, valores);
    QFETCH(int, entradas);
    GraficoFRM1 w(
        []() -> valuation::OPrediccion::Entradas { throw std::runtime_error("sin base de datos"); });
    w.RotulosEjeX = QList<QVariant>(entradas);
    // No chart being drawn: the list is filled all the same, silently.
    w.RotulosX_Enumerados(valores);
    QStringList r;
    for (const QVariant &v : std::as_const(w.RotulosEjeX))
        r << v.toString();
    QTEST(r, "rotulos");
}

void TestGraficosPrevision::valoracionConSusGraficos()
{
    // The unattended run draws both charts on the component: the second
    // projected-flow chart on the limits, the Monte-Carlo chart with a thin
    // line per experiment.
    Mundo mundo;
    const Modelo m;
    PREPARAR(mundo, m);
    QVERIFY(ponerMascaras());
    Ventana w(&GraficoFRM1::entradasDelPrograma);
    w.CargarModelo(valoracionDe(m));
    w.Escenarios().setValue(20);
    QVERIFY(w.Calcular());
    QVERIFY(mundo.mensajes().texts().isEmpty());
    QCOMPARE(w.llamadas, 3);
    QCOMPARE(lineasFinas(w.registroGrafico()).size(), 20);
    const QStringList eje = linea(w.registroGrafico(), QStringLiteral("yaxis ")).split(u' ');
    QVERIFY(qAbs(eje.value(2).toDouble() - w.Tendencia.LimiteMinimo) < 1e-5);
    QVERIFY(qAbs(eje.value(4).toDouble() - w.Tendencia.LimiteMaximo) < 1e-5);
    QVERIFY(w.Tendencia.LimiteMaximo > w.Tendencia.LimiteMinimo);
    for (const QString &nombre : { kProyectados, kMontecarlo }) {
        const QImage guardada(imagen(nombre));
        QCOMPARE(guardada.size(), QSize(1125, 630));
        guardada.save(testsupport::pictureFolder() + QStringLiteral("/valuation-run-") + nombre
                      + QStringLiteral(".png"));
    }
}

void TestGraficosPrevision::mascaraQueFalta()
{
    // No mask: the chart starts once more and the step shows its failure;
    // the valuation ends false and an earlier picture is gone.
    Mundo mundo;
    const Modelo m;
    PREPARAR(mundo, m);
    QDir().mkpath(programa().LocalPath_UAC + QStringLiteral("/preview"));
    QFile anterior(imagen(kProyectados));
    QVERIFY(anterior.open(QIODevice::WriteOnly));
    anterior.close();
    Ventana w(&GraficoFRM1::entradasDelPrograma);
    w.CargarModelo(valoracionDe(m));
    QVERIFY(!w.Calcular());
    const QString mascara = programa().LocalPath + kMascaras + kProyectados + QStringLiteral(".png");
    QCOMPARE(
        mundo.mensajes().texts(),
        QStringList { QStringLiteral("Error en Paso 3: No se encuentra la imagen '") + mascara + u'\'' });
    QCOMPARE(mundo.mensajes().last().icon, common::MessageIcon::Critical);
    QCOMPARE(w.llamadas, 0);
    QVERIFY(!QFile::exists(imagen(kProyectados)));
}

VENNICK_TEST_WIDGETS_MAIN(TestGraficosPrevision)
#include "tst_graficosprevision.moc"
