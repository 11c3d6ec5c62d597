// Output times of a report (18 pages unless told, a picture every five, a
// statement over two pages): the flat ODF, the PDF through the page renderer,
// and LibreOffice's conversion to RTF and DOC, first and second time, each
// process on its own (cold: a new profile, then the kept one) and with the
// office kept running between conversions (warm); then the mending of an RTF's
// header rows alone, on the converter's RTF of the report or on the RTF given.
// Built, not run by CTest: bench_conversor [pages [copy of the flat ODF [RTF]]]

#include "common/messagerecorder.h"
#include "common/procesos.h"
#include "report/cabecerasrtf.h"
#include "report/conversor.h"
#include "report/conversorresidente.h"
#include "report/editortexto.h"
#include "report/guardarinforme.h"
#include "report/odfplano.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

void llenar(report::EditorTexto &e, int paginas)
{
    const QString parrafo = QStringLiteral(
        "El resultado de explotación del ejercicio mejora gracias al crecimiento de las ventas y a la "
        "contención de los gastos de personal, que crecen menos que la cifra de negocios. ");
    for (int pagina = 0; pagina < paginas; ++pagina) {
        e.setSelectionStart(e.longitud());
        QString texto;
        for (int p = 0; p < 8; ++p)
            texto += parrafo + parrafo + QLatin1Char('\n');
        e.insertarTextoPlano(texto);
        if (pagina % 10 == 0) {
            e.insertarTabla(4, 3);
            for (int f = 1; f <= 4; ++f)
                for (int c = 1; c <= 3; ++c)
                    e.setTextoCelda(e.numeroTablas(), f, c, QString::number(f * 1000 + c));
            e.setSelectionStart(e.longitud());
        }
        if (pagina == 1) {
            // A statement that runs onto the next page, its header row repeated.
            QString tabla
                = QStringLiteral("<table border=\"1\"><tr><th>Partida</th><th>Año 1</th><th>Año 2</th></tr>");
            for (int f = 1; f <= 60; ++f)
                tabla += QStringLiteral("<tr><td>Partida %1</td><td>%2,00</td><td>%3,00</td></tr>")
                             .arg(f)
                             .arg(f * 1000)
                             .arg(f * 1100);
            e.insertarHtml(tabla + QStringLiteral("</table>"));
            e.setSelectionStart(e.longitud());
        }
        if (pagina % 5 == 0) {
            QImage foto(240, 140, QImage::Format_RGB32);
            foto.fill(QColor::fromHsv(pagina * 3, 160, 200));
            e.insertarImagen(foto, 100, 100);
        }
        e.setSelectionStart(e.longitud());
        e.insertarSaltoPagina();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    report::EditorTexto e;
    llenar(e, argc > 1 ? std::max(1, atoi(argv[1])) : 18);
    std::printf("pages: %d, pictures: %d\n", e.paginas(), e.numeroImagenes());

    QElapsedTimer t;
    t.start();
    const QByteArray fodt = report::odfPlano(e, report::atributosPagina(e));
    std::printf("flat ODF: %lld ms (%lld KiB)\n", t.elapsed(), static_cast<long long>(fodt.size() / 1024));
    if (argc > 2)
        report::guardarBytes(QString::fromLocal8Bit(argv[2]), fodt);

    QByteArray pdf;
    QBuffer b(&pdf);
    b.open(QIODevice::WriteOnly);
    t.restart();
    const bool pdfOk = report::escribirPdf(e, b);
    std::printf("PDF: %lld ms (%s, %lld KiB)\n", t.elapsed(), pdfOk ? "ok" : "failed",
                static_cast<long long>(pdf.size() / 1024));

    QTemporaryDir dir;
    common::MessageRecorder mensajes;
    for (const bool mantener : { false, true }) {
        report::OpcionesConversor opciones;
        opciones.carpeta = dir.filePath(mantener ? QStringLiteral("mantenida") : QStringLiteral("sola"));
        opciones.mantener = mantener;
        for (const char *formato : { "rtf", "doc" }) {
            for (int vez = 1; vez <= 2; ++vez) {
                // A user saves again some seconds later.
                QThread::sleep(3);
                QString fichero = dir.filePath(QStringLiteral("informe.") + QLatin1String(formato));
                t.restart();
                const bool ok = report::guardarInforme(e, fichero, mensajes, opciones);
                std::printf("%s, %s run %d: %lld ms (%s)\n", formato,
                            mantener ? "office kept running" : "an office per conversion", vez, t.elapsed(),
                            ok ? "ok" : qPrintable(mensajes.last().text));
            }
        }
        report::ConversorDocumentos::pararMantenido();
    }

    // The office a report window keeps ready: started when it opens, each
    // save handed to it.
    report::ConversorResidente residente;
    t.restart();
    residente.iniciar(common::ToolRun::findProgram(QStringLiteral("soffice")),
                      dir.filePath(QStringLiteral("residente")));
    const bool listo = residente.esperarListo(report::ConversorResidente::LimiteArranqueMs, false);
    std::printf("office kept ready by the window: %s in %lld ms\n", listo ? "ready" : "failed", t.elapsed());
    report::OpcionesConversor opciones;
    opciones.carpeta = dir.filePath(QStringLiteral("residente"));
    opciones.residente = &residente;
    for (const char *formato : { "rtf", "doc" }) {
        for (int vez = 1; vez <= 3; ++vez) {
            QString fichero = dir.filePath(QStringLiteral("listo.") + QLatin1String(formato));
            t.restart();
            const bool ok = report::guardarInforme(e, fichero, mensajes, opciones);
            std::printf("%s, office kept ready, save %d: %lld ms (%s)\n", formato, vez, t.elapsed(),
                        ok ? "ok" : qPrintable(mensajes.last().text));
        }
    }

    // The mending alone, on the RTF as the converter wrote it (marks and all).
    const QString marcado = dir.filePath(QStringLiteral("marcado.fodt"));
    QString crudo = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    if (crudo.isEmpty()
        && report::guardarBytes(marcado, report::odfPlano(e, report::atributosPagina(e), true))) {
        crudo = dir.filePath(QStringLiteral("crudo.rtf"));
        QString detalle;
        if (!residente.convertir(marcado, crudo, QStringLiteral("rtf"), 60000, false, &detalle))
            crudo.clear();
    }
    QFile f(crudo);
    if (!crudo.isEmpty() && f.open(QIODevice::ReadOnly)) {
        const QByteArray rtf = f.readAll();
        t.restart();
        const QByteArray hecho = report::repetirCabecerasRtf(rtf);
        const qint64 ms = t.elapsed();
        std::printf("RTF header rows mended: %lld ms over %lld KiB, %lld rows\n", ms,
                    static_cast<long long>(rtf.size() / 1024),
                    static_cast<long long>(hecho.count("\\trhdr") - rtf.count("\\trhdr")));
    }
    return 0;
}
