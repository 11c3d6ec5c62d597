// The result charts on the real canvas, over the results model and a copy of
// quintara's built report database: one structural golden record per kind of
// picture (each saved opaque at its mask's size, the efficiency chart's title
// in the saved picture only), and a run of the forecast window that writes
// exactly the chart pictures the report's picture table names.
#include "charts/tests/support/golden.h"
#include "charts/widgets/chartviewer.h"
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/testenvironment.h"
#include "common/tests/support/widgetsmain.h"
#include "valuation/engine/tests/support/resultadosfixture.h"
#include "valuation/report/widgets/caminoquintara.h"
#include "valuation/ui/widgets/graficofrm1.h"
#include "valuation/ui/widgets/lienzovaloracion.h"
#include "valuation/ui/widgets/tests/resultadosventana.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSpinBox>
#include <QtTest>

#include <stdexcept>

using valuation::LienzoValoracion;

namespace {

const QString kGolden = QStringLiteral("valuation/ui/widgets/tests/golden");

// The real canvas keeping the record and the picture shown of each picture
// it saves.
class LienzoConRegistros final : public LienzoValoracion
{
public:
    explicit LienzoConRegistros(charts::ChartViewer &visor)
        : LienzoValoracion(&visor)
        , m_visor(visor)
    { }
    QHash<QString, QStringList> registros;
    QHash<QString, QImage> mostradas;
    void GuardarGraficoPNG(const QString &fichero) override
    {
        LienzoValoracion::GuardarGraficoPNG(fichero);
        registros.insert(QFileInfo(fichero).fileName(), registro());
        mostradas.insert(QFileInfo(fichero).fileName(), m_visor.picture());
    }

private:
    charts::ChartViewer &m_visor;
};

// The forecast window lending that canvas; it runs no step of its own.
class Ventana final : public valuation::GraficoFRM1
{
public:
    Ventana()
        : GraficoFRM1([]() -> valuation::OPrediccion::Entradas { throw std::runtime_error("sin entradas"); })
    { }
    LienzoConRegistros lienzo { Viewer() };
    valuation::ChartCanvas *canvas() override { return &lienzo; }
};

QSet<QString> ficherosEn(const QString &carpeta)
{
    const QStringList nombres = QDir(carpeta).entryList(QDir::Files);
    return QSet<QString>(nombres.begin(), nombres.end());
}

} // namespace

class TestLienzoValoracion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registrosDorados_data();
    void registrosDorados();
    void faltaUnaImagenInstalada_data();
    void faltaUnaImagenInstalada();
    void unaValoracionEscribeLasImagenesDelInforme();
};

void TestLienzoValoracion::registrosDorados_data()
{
    QTest::addColumn<QString>("imagen");
    QTest::addColumn<QString>("golden");
    const auto fila = [](const char *clase, const char *imagen) {
        QTest::newRow(clase) << QString::fromUtf8(imagen)
                             << QString::fromLatin1(clase) + QStringLiteral(".txt");
    };
    fila("barras-con-media", "graficohistoricoflteresultadoneto_dc.png");
    fila("lineas-con-limites", "Grafico_historico_flte_dot_amortizacion_dc.png");
    fila("barras-superpuestas", "grafico_historico_%obsolescencia_dc.png");
    fila("barras-apiladas", "grafico_evolucion_af_dc.png");
    fila("mercado-con-zonas", "Grafico_Evolucion_Per_Bolsa_dc.png");
    fila("eficiencia-con-titulo", "grafico_eficiencia_renovacionactivos_dc.png");
    fila("medidor", "cmivaloracion_dc.png");
}

void TestLienzoValoracion::registrosDorados()
{
    QFETCH(QString, imagen);
    QFETCH(QString, golden);
    valoraciontest::Valoracion v;
    RESULTADOS_PREPARAR(v.mundo, v.modelo, v.datos);
    QVERIFY(v.cargar());
    const common::OMiPrograma &programa = common::ProgramContext::current().programa();
    QVERIFY(valoraciontest::instalarMascarasResultados(programa.LocalPath));
    Ventana ventana;
    v.prediccion->Viewer = &ventana;
    v.prediccion->LocalPath = programa.LocalPath;
    v.prediccion->LocalPath_UAC = programa.LocalPath_UAC;
    QVERIFY(v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));
    // The meter again with values net of loans and ranks past both ends.
    v.prediccion->ValorMinimoEmpresa_menosPrestamos = 3550;
    v.prediccion->ValorMedioEmpresa_menosPrestamos = 4437.5;
    v.prediccion->ValorMaximoEmpresa_menosPrestamos = 1234567.891;
    v.prediccion->Garfico_CMIValoracion(-5, 105, 50);
    QCOMPARE(v.mundo.mensajes().texts(), QStringList());

    const QString fichero = programa.LocalPath_UAC + QStringLiteral("/preview/") + imagen;
    const QImage guardada(fichero);
    QVERIFY2(!guardada.isNull(), qPrintable(fichero));
    // Opaque on its mask, at the mask's size.
    QVERIFY(!guardada.hasAlphaChannel());
    QVERIFY(ventana.lienzo.registros.contains(imagen));
    QStringList registro = ventana.lienzo.registros.value(imagen);
    const QString superficie = registro.value(0);
    QCOMPARE(superficie, QStringLiteral("surface %1 %2").arg(guardada.width()).arg(guardada.height()));
    if (imagen.startsWith(QLatin1String("grafico_eficiencia"))) {
        // The title lies in the saved picture, not in the one shown.
        const QColor titulo = valoraciontest::colorTituloEficiencia();
        QCOMPARE(guardada.pixelColor(100, 20), titulo);
        const QImage mostrada = ventana.lienzo.mostradas.value(imagen);
        QCOMPARE(mostrada.size(), guardada.size());
        QVERIFY(mostrada.pixelColor(100, 20) != titulo);
    }
    testsupport::pictureFolder();
    QFile::remove(testsupport::pictureFolder() + u'/' + imagen);
    QVERIFY(QFile::copy(fichero, testsupport::pictureFolder() + u'/' + imagen));
    registro.replaceInStrings(programa.LocalPath, QStringLiteral("<instalación>"));
    testsupport::compareGolden(registro, golden, kGolden);
}

void TestLienzoValoracion::faltaUnaImagenInstalada_data()
{
    QTest::addColumn<QString>("falta");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<int>("icono");
    QTest::addColumn<QString>("imagen");
    QTest::newRow("título de la eficiencia")
        << QStringLiteral("grafico_eficiencia_renovacionactivos_titulo.png")
        << QStringLiteral("Error en Grado_eficiencia_renovacionActivos: ")
        << int(common::MessageIcon::Exclamation)
        << QStringLiteral("grafico_eficiencia_renovacionactivos_dc.png");
    QTest::newRow("esfera del medidor")
        << QStringLiteral("cmivaloracion.png") << QStringLiteral("Error en Garfico_CMIValoracion: ")
        << int(common::MessageIcon::None) << QStringLiteral("cmivaloracion_dc.png");
}

void TestLienzoValoracion::faltaUnaImagenInstalada()
{
    // The component's error with the chart's own message, no picture of the
    // chart, and the step goes on to the charts after it.
    QFETCH(QString, falta);
    QFETCH(QString, mensaje);
    QFETCH(int, icono);
    QFETCH(QString, imagen);
    valoraciontest::Valoracion v;
    RESULTADOS_PREPARAR(v.mundo, v.modelo, v.datos);
    QVERIFY(v.cargar());
    const common::OMiPrograma &programa = common::ProgramContext::current().programa();
    QVERIFY(valoraciontest::instalarMascarasConstruidas(programa.LocalPath));
    const QString ruta = programa.LocalPath + QStringLiteral("/datoslocales/mask/gra/") + falta;
    QVERIFY(QFile::remove(ruta));
    Ventana ventana;
    v.prediccion->Viewer = &ventana;
    v.prediccion->LocalPath = programa.LocalPath;
    v.prediccion->LocalPath_UAC = programa.LocalPath_UAC;
    QVERIFY(v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));
    QCOMPARE(v.mundo.mensajes().texts(),
             QStringList { mensaje + QStringLiteral("No se encuentra la imagen '") + ruta + u'\'' });
    QCOMPARE(int(v.mundo.mensajes().records().value(0).icon), icono);
    const QString vista = programa.LocalPath_UAC + QStringLiteral("/preview/");
    QVERIFY(!QFileInfo::exists(vista + imagen));
    QVERIFY(QFileInfo::exists(vista + QStringLiteral("Grafico_Evolucion_Per_Bolsa_dc.png")));
    QCOMPARE(ficherosEn(vista).size(), 13);
}

void TestLienzoValoracion::unaValoracionEscribeLasImagenesDelInforme()
{
    // The forecast window's run, every step real: each chart row of the
    // report's picture table names a picture the run wrote, and the run
    // wrote no other.
    valoraciontest::Mundo mundo;
    const valoraciontest::Modelo m = valoraciontest::modeloResultados();
    const valoraciontest::Resultados datos;
    RESULTADOS_PREPARAR(mundo, m, datos);
    common::ProgramContext &contexto = common::ProgramContext::current();
    contexto.Miconexion = &mundo.programa();
    contexto.baseDatosInformes = &mundo.informes();
    const auto almacen = valoraciontest::almacenResultados(mundo);
    almacen->MostrarVariablesNoEncontradas = false;
    contexto.variablesInformes = almacen.get();
    const common::OMiPrograma &programa = contexto.programa();
    QVERIFY(valoraciontest::instalarMascarasConstruidas(programa.LocalPath));
    const QString vista = programa.LocalPath_UAC + QStringLiteral("/preview");
    // A picture of an earlier model that this run draws again must go.
    QVERIFY(QDir().mkpath(vista));
    QImage antigua(10, 10, QImage::Format_RGB32);
    antigua.fill(Qt::red);
    QVERIFY(antigua.save(vista + QStringLiteral("/cmivaloracion_dc.png")));

    valuation::GraficoFRM1 w(&valuation::GraficoFRM1::entradasDelPrograma);
    w.CargarModelo(valoraciontest::modeloVentana(m));
    w.Escenarios().setValue(50);
    QVERIFY(w.Calcular());
    QCOMPARE(mundo.mensajes().texts(), QStringList());
    contexto.variablesInformes = nullptr;

    QSet<QString> esperadas;
    const QString prefijo = QDir::cleanPath(vista) + u'/';
    for (const auto &[marcador, fichero] :
         informevaloracion::CaminoQuintara::graficosValoracion(programa.LocalPath, programa.LocalPath_UAC))
        if (QDir::cleanPath(fichero).startsWith(prefijo))
            esperadas << QFileInfo(fichero).fileName();
    // 16 pictures for the 17 chart rows: the market chart fills two.
    QCOMPARE(esperadas.size(), 16);
    QCOMPARE(ficherosEn(vista), esperadas);
    // Each at its mask's size, opaque; the viewer keeps the last chart
    // shown, the market's.
    const QString gra = programa.LocalPath + QStringLiteral("/datoslocales/mask/gra/");
    for (const QString &f : esperadas) {
        const QImage imagen(vista + u'/' + f);
        QVERIFY2(!imagen.hasAlphaChannel(), qPrintable(f));
        const QString mascara
            = QString(f).remove(QStringLiteral("_dc.png")).toLower() + QStringLiteral(".png");
        QCOMPARE(imagen.size(), QImage(gra + mascara).size());
        QFile::remove(testsupport::pictureFolder() + QStringLiteral("/ventana-") + f);
        QVERIFY(
            QFile::copy(vista + u'/' + f, testsupport::pictureFolder() + QStringLiteral("/ventana-") + f));
    }
    QCOMPARE(w.Viewer().picture().size(),
             QImage(gra + QStringLiteral("grafico_evolucion_per_bolsa.png")).size());
}

VENNICK_TEST_WIDGETS_MAIN(TestLienzoValoracion)
#include "tst_lienzovaloracion.moc"
