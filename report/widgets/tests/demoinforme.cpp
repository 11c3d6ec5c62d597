// A finished report in the report window, to look at it as a user would:
// a portrait section with a heading, prose, a table and a chart picture,
// then a landscape section with a wide table. Not a test: it shows the
// window until it is closed (or for the seconds given with --segundos).
//   demoinforme [--panel] [--segundos N] [--zoom N] [--final] [--cinta] [--ancho N]
// --panel leaves the progress panel in front, as while a report is made;
// --final puts the caret at the end (the landscape page); --ancho the
// window's width in pixels (the ribbon at 800, say).
// --cinta finishes the report as a merge does (ribbon, status bar) with the
// build's data-root files, and shows the mini bar over a selection.
#include "common/memoryreportvariables.h"
#include "common/tests/support/testenvironment.h"
#include "report/editortexto.h"
#include "report/ribbon/commandbars.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "report/widgets/vistatexto.h"
#include "statements/tests/support/statementsfixture.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

namespace {

QImage grafico()
{
    QImage imagen(480, 240, QImage::Format_RGB32);
    imagen.fill(Qt::white);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0xB0, 0xBC, 0xCC));
    p.drawLine(40, 210, 460, 210);
    p.drawLine(40, 20, 40, 210);
    const double valores[] = { 0.42, 0.55, 0.61, 0.74, 0.88 };
    for (int i = 0; i < 5; ++i) {
        QLinearGradient barra(0, 20, 0, 210);
        barra.setColorAt(0, QColor(0x5B, 0x8F, 0xD0));
        barra.setColorAt(1, QColor(0x1F, 0x4E, 0x8C));
        p.fillRect(QRectF(70 + i * 78, 210 - 180 * valores[i], 44, 180 * valores[i]), barra);
        p.setPen(QColor(0x3A, 0x46, 0x57));
        p.drawText(QRectF(60 + i * 78, 214, 64, 20), Qt::AlignCenter, QStringLiteral("Año %1").arg(i + 1));
    }
    return imagen;
}

void rellenarTabla(report::EditorTexto &t, int tabla, const QList<QStringList> &filas)
{
    for (int f = 0; f < filas.size(); ++f)
        for (int c = 0; c < filas.at(f).size(); ++c)
            t.setTextoCelda(tabla, f + 1, c + 1, filas.at(f).at(c));
}

void rellenar(report::EditorTexto &t)
{
    t.insertarHtml(QStringLiteral(
        "<h1 style=\"color:#1F4E8C\">Análisis económico-financiero</h1>"
        "<p>El presente informe resume la evolución de la empresa en los tres últimos ejercicios. "
        "La cifra de negocio crece de forma sostenida y el resultado de explotación mejora en "
        "cada periodo, mientras que el endeudamiento se mantiene en niveles moderados.</p>"
        "<h2 style=\"color:#1F4E8C\">Cuenta de resultados</h2>"));
    t.insertarTabla(4, 3);
    rellenarTabla(t, 1,
                  { { QStringLiteral("Partida"), QStringLiteral("Año N-1"), QStringLiteral("Año N") },
                    { QStringLiteral("Importe neto de la cifra de negocio"), QStringLiteral("1.234.567,00"),
                      QStringLiteral("1.402.118,50") },
                    { QStringLiteral("Resultado de explotación"), QStringLiteral("98.450,25"),
                      QStringLiteral("121.906,10") },
                    { QStringLiteral("Resultado del ejercicio"), QStringLiteral("61.200,00"),
                      QStringLiteral("- 3.450,75") } });
    t.setSelectionStart(t.longitud());
    t.insertarTextoPlano(QStringLiteral("Evolución prevista de las ventas:\n"));
    t.insertarImagen(grafico(), 100, 100);
    t.insertarTextoPlano(
        QStringLiteral("\nLa rentabilidad financiera se sitúa por encima de la media del sector.\n"));
    const int corte = t.longitud();
    t.insertarHtml(QStringLiteral("<h2 style=\"color:#1F4E8C\">Proyección a cinco años</h2>"
                                  "<p>Cuadro apaisado con los cinco ejercicios proyectados.</p>"));
    t.insertarSaltoSeccion(corte);
    t.setSeccionActual(2);
    t.setOrientacion(1);
    t.setSelectionStart(t.longitud());
    t.insertarTabla(3, 6);
    rellenarTabla(t, 2,
                  { { QStringLiteral("Magnitud"), QStringLiteral("N+1"), QStringLiteral("N+2"),
                      QStringLiteral("N+3"), QStringLiteral("N+4"), QStringLiteral("N+5") },
                    { QStringLiteral("Ventas"), QStringLiteral("1.480.000"), QStringLiteral("1.560.000"),
                      QStringLiteral("1.645.000"), QStringLiteral("1.730.000"), QStringLiteral("1.820.000") },
                    { QStringLiteral("Beneficio neto"), QStringLiteral("70.100"), QStringLiteral("78.900"),
                      QStringLiteral("85.300"), QStringLiteral("92.000"), QStringLiteral("99.400") } });
}

} // namespace

int main(int argc, char *argv[])
{
    // The build tree holds the schema scripts and the installation folder,
    // the source tree the connection template.
    if (qEnvironmentVariableIsEmpty("VENNICK_BUILD_DIR"))
        qputenv("VENNICK_BUILD_DIR", DEMO_BUILD_DIR);
    if (qEnvironmentVariableIsEmpty("VENNICK_SOURCE_DIR"))
        qputenv("VENNICK_SOURCE_DIR", DEMO_SOURCE_DIR);
    QApplication app(argc, argv);
    testsupport::initTestProcess("demoinforme");
    const QStringList argumentos = app.arguments();
    const bool panel = argumentos.contains(QStringLiteral("--panel"));
    const int i = argumentos.indexOf(QStringLiteral("--segundos"));
    const int segundos = i > 0 ? argumentos.value(i + 1).toInt() : 0;
    int rc = 0;
    {
        statementstest::Mundo mundo;
        if (!mundo.preparar(testsupport::TestDatabase::create(testsupport::Engine::SQLite, nullptr),
                            QStringLiteral("demo.locon"),
                            { QStringLiteral("cuerpoanalisis"), QStringLiteral("toc") }))
            return 1;
        common::MemoryReportVariables variables(common::ProgramId::Halvex);
        common::OMiPrograma &p = common::ProgramContext::current().programa();
        report::DocumentoInforme::Entradas entradas { mundo.conexion(),
                                                      mundo.conexion(),
                                                      variables,
                                                      mundo.mensajes(),
                                                      common::ProgramId::Halvex,
                                                      qEnvironmentVariable("VENNICK_BUILD_DIR")
                                                          + QStringLiteral("/installation"),
                                                      p.LocalPath_UAC,
                                                      false };
        const bool cinta = argumentos.contains(QStringLiteral("--cinta"));
        if (cinta)
            p.VennickData_Path
                = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation/raizdatos");
        auto *w = new report::Corvane_AnalisisFRM(entradas);
        rellenar(w->Texto());
        const int z = argumentos.indexOf(QStringLiteral("--zoom"));
        if (z > 0)
            w->Texto().setZoom(argumentos.value(z + 1).toInt());
        const int a = argumentos.indexOf(QStringLiteral("--ancho"));
        w->setGeometry(10, 30, a > 0 ? argumentos.value(a + 1).toInt() : 1200, 840);
        w->show();
        if (cinta) {
            w->Combinar_Finalizado(false);
            w->Texto().setSelectionStart(3);
            w->Texto().setSelectionLength(40);
            QTimer::singleShot(800, w,
                               [w] { w->CommandBars()->showMiniBar(w->mapToGlobal(QPoint(420, 250))); });
        } else if (!panel) {
            w->MostrarTexto(0);
        }
        // The window widens to its page once finished: narrowed again after.
        if (a > 0)
            QTimer::singleShot(400, w, [w, ancho = argumentos.value(a + 1).toInt()] { w->resize(ancho, w->height()); });
        if (argumentos.contains(QStringLiteral("--final"))) {
            w->Texto().setSelectionStart(w->Texto().longitud());
            w->vistaTexto()->seguirCaret();
        }
        if (segundos > 0)
            QTimer::singleShot(segundos * 1000, &app, [w] {
                w->MostrarTexto(0);
                w->close();
            });
        rc = app.exec();
    }
    testsupport::cleanupTestProcess();
    return rc;
}
