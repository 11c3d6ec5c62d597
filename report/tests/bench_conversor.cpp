// Output times of a report of 22 and of 203 pages unless told (a picture
// every five, a statement over two pages): the flat ODF, the PDF through the
// page renderer, and the saves to RTF and DOC by the three roads, alternated
// save by save: an office per conversion (cold, on its kept profile), the
// office kept running between conversions, and the office a report window
// keeps ready. The first save of each road is reported apart. Then, against
// the targets, the warm save of the short report (under 300 ms) and how much
// the window's office grows from the short to the long one next to the cold
// conversion's growth (no faster); then the mending of an RTF's header rows
// alone, on the converter's RTF of the report or on the RTF given.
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

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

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
            foto.fill(QColor::fromHsv(pagina * 3 % 360, 160, 200));
            e.insertarImagen(foto, 100, 100);
        }
        e.setSelectionStart(e.longitud());
        e.insertarSaltoPagina();
    }
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

enum Camino { Frio, Mantenida, Lista };
constexpr const char *kCaminos[] = { "an office per conversion", "office kept running", "office kept ready" };
constexpr int kVueltas = 3;

// The medians of the warm saves of one report, by road and format.
using Medianas = std::map<std::pair<int, QString>, double>;

// The report's saves by the three roads, alternated; false when one failed.
bool guardarAlternando(const report::EditorTexto &e, QTemporaryDir &dir,
                       report::ConversorResidente &residente, Medianas *medianas)
{
    common::MessageRecorder mensajes;
    const auto opciones = [&](int camino) {
        report::OpcionesConversor o;
        o.carpeta = dir.filePath(camino == Frio            ? QStringLiteral("sola")
                                     : camino == Mantenida ? QStringLiteral("mantenida")
                                                           : QStringLiteral("residente"));
        o.mantener = camino == Mantenida;
        o.residente = camino == Lista ? &residente : nullptr;
        return o;
    };
    std::map<std::pair<int, QString>, std::vector<double>> tiempos;
    for (int vuelta = 0; vuelta <= kVueltas; ++vuelta) {
        for (const QString formato : { QStringLiteral("rtf"), QStringLiteral("doc") }) {
            for (const int camino : { Frio, Mantenida, Lista }) {
                // A user saves again some seconds later.
                QThread::sleep(2);
                QString fichero = dir.filePath(QStringLiteral("informe.") + formato);
                QElapsedTimer t;
                t.start();
                const bool ok = report::guardarInforme(e, fichero, mensajes, opciones(camino));
                const double ms = double(t.elapsed());
                if (!ok) {
                    std::printf("%s, %s: failed: %s\n", qPrintable(formato), kCaminos[camino],
                                qPrintable(mensajes.last().text));
                    return false;
                }
                if (vuelta == 0)
                    std::printf("%s, %s, first save: %.0f ms\n", qPrintable(formato), kCaminos[camino], ms);
                else
                    tiempos[{ camino, formato }].push_back(ms);
            }
        }
    }
    for (const auto &[clave, ms] : tiempos) {
        (*medianas)[clave] = mediana(ms);
        std::printf("%s, %s: median %.0f ms (min %.0f, max %.0f, %d saves)\n", qPrintable(clave.second),
                    kCaminos[clave.first], mediana(ms), *std::min_element(ms.begin(), ms.end()),
                    *std::max_element(ms.begin(), ms.end()), int(ms.size()));
    }
    report::ConversorDocumentos::pararMantenido();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::vector<int> tamanos
        = argc > 1 ? std::vector<int> { std::max(1, atoi(argv[1])) } : std::vector<int> { 22, 203 };
    QTemporaryDir dir;
    // The office a report window keeps ready: started when it opens, each
    // save handed to it.
    report::ConversorResidente residente;
    QElapsedTimer t;
    t.start();
    residente.iniciar(common::ToolRun::findProgram(QStringLiteral("soffice")),
                      dir.filePath(QStringLiteral("residente")));
    const bool listo = residente.esperarListo(report::ConversorResidente::LimiteArranqueMs, false);
    std::printf("office kept ready by the window: %s in %lld ms\n", listo ? "ready" : "failed", t.elapsed());
    if (!listo)
        return 1;

    std::vector<Medianas> porTamano;
    std::vector<int> paginas;
    std::unique_ptr<report::EditorTexto> ultimo;
    for (const int tamano : tamanos) {
        auto e = std::make_unique<report::EditorTexto>();
        llenar(*e, tamano);
        paginas.push_back(e->paginas());
        std::printf("\npages: %d, pictures: %d\n", e->paginas(), e->numeroImagenes());
        t.restart();
        const QByteArray fodt = report::odfPlano(*e, report::atributosPagina(*e));
        std::printf("flat ODF: %lld ms (%lld KiB)\n", t.elapsed(),
                    static_cast<long long>(fodt.size() / 1024));
        if (argc > 2)
            report::guardarBytes(QString::fromLocal8Bit(argv[2]), fodt);
        QByteArray pdf;
        QBuffer b(&pdf);
        b.open(QIODevice::WriteOnly);
        t.restart();
        const bool pdfOk = report::escribirPdf(*e, b);
        std::printf("PDF: %lld ms (%s, %lld KiB)\n", t.elapsed(), pdfOk ? "ok" : "failed",
                    static_cast<long long>(pdf.size() / 1024));
        Medianas m;
        if (!guardarAlternando(*e, dir, residente, &m))
            return 1;
        porTamano.push_back(m);
        ultimo = std::move(e);
    }

    std::printf("\n");
    for (const QString formato : { QStringLiteral("rtf"), QStringLiteral("doc") }) {
        const double corto = porTamano.front()[{ Lista, formato }];
        if (paginas.front() <= 30)
            std::printf(
                "%s, warm save of %d pages through the window's office: %.0f ms  target < 300 ms: %s\n",
                qPrintable(formato), paginas.front(), corto, corto < 300 ? "met" : "MISSED");
        if (porTamano.size() < 2)
            continue;
        const double crece = porTamano.back()[{ Lista, formato }] - corto;
        const double creceFrio = porTamano.back()[{ Frio, formato }] - porTamano.front()[{ Frio, formato }];
        const double creceMantenida
            = porTamano.back()[{ Mantenida, formato }] - porTamano.front()[{ Mantenida, formato }];
        std::printf("%s, growth from %d to %d pages: window's office +%.0f ms, office kept running +%.0f ms, "
                    "cold +%.0f ms  target: no faster than cold: %s\n",
                    qPrintable(formato), paginas.front(), paginas.back(), crece, creceMantenida, creceFrio,
                    crece <= creceFrio ? "met" : "MISSED");
    }

    // The mending alone, on the RTF as the converter wrote it (marks and all).
    const report::EditorTexto &e = *ultimo;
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
