// The valuation charts' masks in the built installation: each found under
// the name its chart spells through the installed-file lookup, at a size
// that holds what the chart places on it, and opaque, so that the chart's
// picture is written on the fast opaque path.

#include "common/paths.h"
#include "common/tests/support/testenvironment.h"

#include <QFileInfo>
#include <QImage>
#include <QTest>

class TestMascarasValoracion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void maskIsInstalledOpaqueAtItsSize_data();
    void maskIsInstalledOpaqueAtItsSize();
};

void TestMascarasValoracion::maskIsInstalledOpaqueAtItsSize_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QSize>("minimo");
    // The history charts' plot area reaches (565, 185) and takes its axis
    // labels below it; the forecast charts are 1125 x 630; the efficiency
    // chart's plot area reaches (228, 272), its first chart's the history
    // charts'; the meter's texts lie at y 354.
    const QSize historico(580, 215);
    const QSize prevision(1125, 630);
    const struct
    {
        const char *nombre;
        QSize minimo;
    } casos[] = {
        { "flte_grafico_flte_proyectados", prevision },
        { "flte_grafico_montecarlo", prevision },
        { "grafico_historico_flte_nof", historico },
        { "cc_explotacion", historico },
        { "Grafico_historico_var_fijo", historico },
        { "graficohistoricoflteresultadoneto", historico },
        { "grafico_historico_intereses", historico },
        { "Grafico_historico_flte_dot_amortizacion", historico },
        { "Grafico_historico_flte", historico },
        { "grafico_evolucion_af", historico },
        { "grafico_historico_prestamos", historico },
        { "Grafico_Dotacion_Amortizacion", historico },
        { "grafico_historico_%obsolescencia", historico },
        { "Grafico_Evolucion_Per_Bolsa", historico },
        { "grafico_eficiencia_renovacionactivos", QSize(580, 285) },
        { "grafico_eficiencia_renovacionactivos_titulo", QSize(240, 40) },
        { "cmivaloracion", QSize(640, 400) },
    };
    for (const auto &c : casos)
        QTest::newRow(c.nombre) << QString::fromLatin1(c.nombre) << c.minimo;
}

void TestMascarasValoracion::maskIsInstalledOpaqueAtItsSize()
{
    QFETCH(QString, nombre);
    QFETCH(QSize, minimo);
    const QString instalacion = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
    const QString fichero = common::findInstalledFile(
        instalacion, QStringLiteral("datoslocales/mask/gra/") + nombre + QStringLiteral(".png"));
    QVERIFY2(QFileInfo::exists(fichero), qPrintable(fichero));
    // Installed in lower case, whatever case the chart spells.
    QCOMPARE(QFileInfo(fichero).fileName(), QFileInfo(fichero).fileName().toLower());

    const QImage mascara(fichero);
    QVERIFY2(!mascara.isNull(), qPrintable(fichero));
    QVERIFY2(mascara.width() >= minimo.width() && mascara.height() >= minimo.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(mascara.width()).arg(mascara.height())));
    // The forecast charts keep their size: their mask is exactly as large.
    if (nombre.startsWith(QLatin1String("flte_")))
        QCOMPARE(mascara.size(), minimo);
    QVERIFY2(!mascara.hasAlphaChannel(), qPrintable(fichero));
}

VENNICK_TEST_MAIN(TestMascarasValoracion)
#include "tst_mascarasvaloracion.moc"
