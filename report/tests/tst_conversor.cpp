// RTF and DOC written by LibreOffice from the flat ODF: the page set-up and
// the landscape section survive, and the text comes back out.
#include "charts/tests/support/guimain.h"
#include "common/messagerecorder.h"
#include "common/procesos.h"
#include "common/tests/support/testenvironment.h"
#include "report/conversor.h"
#include "report/conversorresidente.h"
#include "report/editortexto.h"
#include "report/guardarinforme.h"
#include "report/odfplano.h"
#include "report/tests/pdfherramientas.h"
#include "report/tests/support/formatosinforme.h"
#include "report/tests/support/informesalida.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QtTest>

#include <algorithm>
#include <csignal>
#include <memory>

namespace {

QByteArray leer(const QString &fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The values of an RTF control word, in order of appearance.
QList<int> valores(const QByteArray &rtf, const char *palabra)
{
    QList<int> out;
    const QRegularExpression re(QStringLiteral("\\\\%1(-?\\d+)").arg(QLatin1String(palabra)));
    auto it = re.globalMatch(QString::fromLatin1(rtf));
    while (it.hasNext())
        out.append(it.next().captured(1).toInt());
    return out;
}

// Processes of this user whose command line names the folder.
int procesosCon(const QString &carpeta)
{
    int n = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (f.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(f.readAll()).contains(carpeta))
            ++n;
    }
    return n;
}

// The processes of this user whose command line names the folder.
QList<qint64> pidsCon(const QString &carpeta)
{
    QList<qint64> pids;
    const QStringList entradas = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : entradas) {
        bool numero = false;
        const qint64 id = pid.toLongLong(&numero);
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (numero && f.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(f.readAll()).contains(carpeta))
            pids << id;
    }
    return pids;
}

bool cerca(int a, double b)
{
    return std::abs(a - b) <= 1.0;
}

// RTF escapes what is not ASCII; the words of plain ASCII come through.
bool contieneTexto(const QByteArray &rtf, const char *texto)
{
    return rtf.contains(texto);
}

// A long table with one header row, and one with two header rows (the
// first cell spanning both) holding a table with a header row of its own.
QString tablasConCabecera()
{
    QString html = QStringLiteral("<p>Balance de situación</p><table border=\"1\"><tr><th>Partida</th>"
                                  "<th>Importe</th></tr>");
    for (int i = 1; i <= 90; ++i)
        html += QStringLiteral("<tr><td>Fila %1</td><td>%2,00</td></tr>").arg(i).arg(i * 1000);
    html += QStringLiteral("</table><p>Flujos de caja</p><table border=\"1\"><thead><tr><th rowspan=\"2\">"
                           "Concepto</th><th>Ejercicio</th></tr><tr><th>euros</th></tr></thead>"
                           "<tr><td>Detalle</td><td><table border=\"1\"><tr><th>Interior</th></tr>"
                           "<tr><td>Cobros</td></tr><tr><td>Pagos</td></tr></table></td></tr>");
    for (int i = 1; i <= 5; ++i)
        html += QStringLiteral("<tr><td>Flujo %1</td><td>%2,00</td></tr>").arg(i).arg(i * 10);
    return html + QStringLiteral("</table>");
}

// The plain text of each RTF row (top-level or nested, cut at \row and
// \nestrow) that carries \trhdr.
QStringList filasConTrhdr(const QByteArray &rtf)
{
    static const QRegularExpression fin(QStringLiteral("\\\\(?:nest)?row(?![a-z])"));
    static const QRegularExpression control(QStringLiteral("\\\\'[0-9a-f]{2}|\\\\[a-z]+-?\\d* ?|[{}]"));
    QStringList out;
    const QString texto = QString::fromLatin1(rtf);
    qsizetype desde = 0;
    auto it = fin.globalMatch(texto);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString fila = texto.mid(desde, m.capturedStart() - desde);
        desde = m.capturedEnd();
        if (fila.contains(QStringLiteral("\\trhdr")))
            out << QString(fila).remove(control).simplified();
    }
    return out;
}

} // namespace

class TestConversor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rtfConPaginasYSeccionApaisada_data() { caminos(); }
    void rtfConPaginasYSeccionApaisada();
    void docLegibleConSuTexto_data() { caminos(); }
    void docLegibleConSuTexto();
    void rtfRepiteLasFilasDeCabecera_data() { caminos(); }
    void sustitutoSolitarioNoImpideLaConversion();
    void rtfRepiteLasFilasDeCabecera();
    void docSiguePaginasTrasTablas_data() { caminos(); }
    void docSiguePaginasTrasTablas();
    void tablaLargaSinFilaSola_data() { caminos(); }
    void tablaLargaSinFilaSola();
    void pieConSuGraficoEnDocYRtf();
    void laOficinaMantenidaHaceLaSiguiente();
    void laOficinaListaConvierteYTerminaConElObjeto();
    void sinOficinaListaConvierteSola();
    void unaOficinaColgadaSeTerminaYLaSiguienteGuarda();
    void cleanupTestCase();

private:
    report::OpcionesConversor opciones() const
    {
        report::OpcionesConversor o;
        o.carpeta = m_dir.filePath(QStringLiteral("cache"));
        return o;
    }
    // The roads of a save: an office of its own, or the office a report
    // window keeps ready.
    static void caminos()
    {
        QTest::addColumn<bool>("lista");
        QTest::newRow("an office per conversion") << false;
        QTest::newRow("the window's ready office") << true;
    }
    // The window's office, started once for the tests; false without the
    // UNO bridge or when it did not get ready.
    bool oficinaLista()
    {
        if (!m_residente) {
            m_residente = std::make_unique<report::ConversorResidente>();
            m_residente->iniciar(common::ToolRun::findProgram(QStringLiteral("soffice")),
                                 m_dir.filePath(QStringLiteral("ventana")));
            m_residente->esperarListo(report::ConversorResidente::LimiteArranqueMs, false);
        }
        return m_residente->estado() == report::ConversorResidente::Estado::Listo;
    }
    // The document saved as <nombre>.rtf and <nombre>.doc in the test's
    // folder; what went wrong, empty when both are saved without a message.
    QString guardarRtfYDoc(const report::EditorTexto &e, const QString &nombre, const report::OpcionesConversor &o,
                           QString *rtf, QString *doc)
    {
        common::MessageRecorder mensajes;
        *rtf = m_dir.filePath(nombre + QStringLiteral(".rtf"));
        *doc = m_dir.filePath(nombre + QStringLiteral(".doc"));
        if (!report::guardarInforme(e, *rtf, mensajes, o) || !report::guardarInforme(e, *doc, mensajes, o)
            || !mensajes.texts().isEmpty())
            return QStringLiteral("not saved: ") + mensajes.texts().join(u'|');
        return QString();
    }
    // The document saved as RTF and DOC (guardarRtfYDoc) and read back as
    // pages, RTF's first; empty, and *fallo said, when that failed.
    QList<QList<testsupport::PaginaLeida>> leidasDeRtfYDoc(const report::EditorTexto &e,
                                                           const QString &nombre,
                                                           const report::OpcionesConversor &o, QString *fallo)
    {
        QString rtf;
        QString doc;
        *fallo = guardarRtfYDoc(e, nombre, o, &rtf, &doc);
        if (!fallo->isEmpty())
            return {};
        const QStringList pdfs = testsupport::convertirAPdf({ rtf, doc }, m_dir.filePath(nombre));
        if (pdfs.size() != 2) {
            *fallo = QStringLiteral("not converted back to PDF");
            return {};
        }
        return { testsupport::leerPaginasPdf(pdfs.at(0)), testsupport::leerPaginasPdf(pdfs.at(1)) };
    }
    QTemporaryDir m_dir;
    std::unique_ptr<report::ConversorResidente> m_residente;
};

// The options of the row's road, `o`; the test is skipped when the window's
// office cannot run here.
#define CAMINO(o)                                                                                            \
    QFETCH(bool, lista);                                                                                     \
    report::OpcionesConversor o = opciones();                                                                \
    if (lista && !oficinaLista())                                                                            \
        QSKIP("Python's UNO bridge (python3-uno) is not installed");                                         \
    o.residente = lista ? m_residente.get() : nullptr

// The window's office needs Python's UNO bridge: the test fails without it
// in CI and is skipped elsewhere.
#define EXIGIR_PUENTE_UNO()                                                                                  \
    do {                                                                                                     \
        if (QProcess::execute(report::ConversorResidente::python(),                                          \
                              { QStringLiteral("-c"), QStringLiteral("import uno") })                        \
            != 0) {                                                                                          \
            if (testsupport::runningInCi())                                                                  \
                QFAIL("Python's UNO bridge (python3-uno) is not installed");                                 \
            QSKIP("Python's UNO bridge (python3-uno) is not installed");                                     \
        }                                                                                                    \
    } while (false)

void TestConversor::initTestCase()
{
    if (common::ToolRun::findProgram(QStringLiteral("soffice")).isEmpty())
        QSKIP("soffice (libreoffice-writer-nogui) is not installed");
}

void TestConversor::rtfConPaginasYSeccionApaisada()
{
    CAMINO(o);
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    testsupport::margenesDePrueba(e);
    const report::AtributosPagina p = report::atributosPagina(e);
    common::MessageRecorder mensajes;
    QString fichero = m_dir.filePath(QStringLiteral("a.rtf"));
    QVERIFY(report::guardarInforme(e, fichero, mensajes, o));
    QCOMPARE(mensajes.texts(), QStringList());
    const QByteArray rtf = leer(fichero);
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QVERIFY(contieneTexto(rtf, "Resultado destacado"));
    QVERIFY(contieneTexto(rtf, "Cuadro apaisado del informe"));
    QVERIFY(contieneTexto(rtf, "Ventas"));

    const auto paperw = valores(rtf, "paperw");
    const auto paperh = valores(rtf, "paperh");
    QVERIFY(!paperw.isEmpty() && !paperh.isEmpty());
    QVERIFY2(cerca(paperw.first(), p.ancho), qPrintable(QString::number(paperw.first())));
    QVERIFY2(cerca(paperh.first(), p.alto), qPrintable(QString::number(paperh.first())));
    const std::pair<const char *, double> margenes[] = {
        { "margl", p.izquierdo }, { "margt", p.superior }, { "margr", p.derecho },
        // The body's bottom margin is the section's: the page number stands inside it.
        { "margbsxn", p.inferior }
    };
    for (const auto &[palabra, twips] : margenes) {
        const auto v = valores(rtf, palabra);
        // The first page style of the list is the converter's own default,
        // unused: the bottom margin is looked for in the report's.
        const bool hallado = qstrcmp(palabra, "margbsxn") == 0
            ? std::any_of(v.begin(), v.end(), [&](int x) { return cerca(x, twips); })
            : !v.isEmpty() && cerca(v.first(), twips);
        QVERIFY2(hallado, palabra);
    }
    // The landscape page style is flagged and has the pair swapped, and the
    // body's second section uses that size.
    const qsizetype lnd = rtf.indexOf("\\lndscpsxn");
    QVERIFY(lnd > 0);
    const QByteArray estilo = rtf.mid(lnd, rtf.indexOf(';', lnd) - lnd);
    const QByteArray cuerpo = rtf.mid(rtf.indexOf("\\sect\\sectd"));
    for (const QByteArray &parte : { estilo, cuerpo }) {
        const auto pgw = valores(parte, "pgwsxn");
        const auto pgh = valores(parte, "pghsxn");
        QVERIFY2(!pgw.isEmpty() && !pgh.isEmpty(), parte.left(200).constData());
        QVERIFY2(cerca(pgw.first(), p.alto), qPrintable(QString::number(pgw.first())));
        QVERIFY2(cerca(pgh.first(), p.ancho), qPrintable(QString::number(pgh.first())));
    }
}

void TestConversor::docLegibleConSuTexto()
{
    CAMINO(o);
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    common::MessageRecorder mensajes;
    QString fichero = m_dir.filePath(QStringLiteral("a.doc"));
    QVERIFY(report::guardarInforme(e, fichero, mensajes, o));
    QCOMPARE(mensajes.texts(), QStringList());
    QVERIFY(leer(fichero).startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));

    const QString texto = testsupport::textoPorLaOficina(fichero, m_dir.filePath(QStringLiteral("perfil-cat")));
    QVERIFY(!texto.isEmpty());
    for (const QString &parte :
         { QStringLiteral("Análisis económico de la compañía Ñandú"), QStringLiteral("Resultado destacado"),
           QStringLiteral("Ventas"), QStringLiteral("Cuadro apaisado del informe") })
        QVERIFY2(texto.contains(parte), qPrintable(texto));
}

// A text block with a surrogate without its pair converts: the character
// comes as the replacement one, the rest as it is.
void TestConversor::sustitutoSolitarioNoImpideLaConversion()
{
    report::EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("Antes del fallo ") + QChar(0xd83d) + QStringLiteral(" y después"));
    for (const char *nombre : { "solitario.rtf", "solitario.doc" }) {
        common::MessageRecorder mensajes;
        QString fichero = m_dir.filePath(QString::fromLatin1(nombre));
        QVERIFY2(report::guardarInforme(e, fichero, mensajes, opciones()),
                 qPrintable(mensajes.texts().join(u'|')));
        QCOMPARE(mensajes.texts(), QStringList());
        const QString texto
            = testsupport::textoPorLaOficina(fichero, m_dir.filePath(QStringLiteral("perfil-sol")));
        QVERIFY2(texto.contains(QString::fromUtf16(u"Antes del fallo \uFFFD y después")), qPrintable(texto));
    }
}

// The RTF writer drops header rows; the saved RTF has them back, on exactly
// the header rows, with no trace of the marks that carried them.
void TestConversor::rtfRepiteLasFilasDeCabecera()
{
    REQUIERE_POPPLER();
    CAMINO(o);
    report::EditorTexto e;
    e.insertarHtml(tablasConCabecera());
    QString rtf;
    QString doc;
    const QString fallo = guardarRtfYDoc(e, QStringLiteral("cabeceras"), o, &rtf, &doc);
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));

    const QByteArray datos = leer(rtf);
    const QStringList filas = filasConTrhdr(datos);
    const QStringList cabeceras = { QStringLiteral("Partida"), QStringLiteral("Concepto"),
                                    QStringLiteral("euros"), QStringLiteral("Interior") };
    QCOMPARE(filas.size(), cabeceras.size());
    static const QRegularExpression cuerpo(QStringLiteral("(Fila|Flujo) \\d|Cobros|Pagos"));
    for (int i = 0; i < filas.size(); ++i) {
        QVERIFY2(filas.at(i).contains(cabeceras.at(i)), qPrintable(filas.join(u'|')));
        QVERIFY2(!filas.at(i).contains(cuerpo), qPrintable(filas.at(i)));
    }
    QCOMPARE(datos.count("\\trhdr"), cabeceras.size());
    QVERIFY(!datos.contains("vnkcab"));
    // DOC keeps its own header rows and was given no marks.
    QVERIFY(!leer(doc).contains(QByteArray("v\0n\0k\0c\0a\0b\0", 12)));

    // Read back, the first table runs onto a second page (DOC repeats its
    // header there: LibreOffice's RTF reader ignores \trhdr, Word's does
    // not) and no mark shows as text.
    const QStringList pdfs = testsupport::convertirAPdf({ rtf, doc }, m_dir.filePath(QStringLiteral("pdf")));
    QCOMPARE(pdfs.size(), 2);
    const QString segundaDoc = testsupport::textoPaginaPdf(pdfs.at(1), 2);
    QVERIFY2(segundaDoc.trimmed().startsWith(QStringLiteral("Partida")), qPrintable(segundaDoc.left(200)));
    const QString textoRtf
        = testsupport::ejecutarPoppler(QStringLiteral("pdftotext"), { pdfs.at(0), QStringLiteral("-") });
    QVERIFY(textoRtf.contains(QStringLiteral("Interior")));
    QVERIFY(!textoRtf.contains(QStringLiteral("vnkcab")));
}

// An annex page as the reports write it, from stored blocks: a heading,
// then twice a paragraph and a table (the editor's empty paragraph under
// it), then the closing text.
QStringList anexoConDosTablas()
{
    const QString parrafo = QStringLiteral(
        "<p style=\"margin-top:8px; margin-bottom:8px; font-size:11pt;\" align=\"justify\">%1</p>");
    QString tabla
        = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\" "
                         "style=\"border-collapse:collapse; font-size:10pt;\"><tr><th>Componente</th>"
                         "<th>Importe</th></tr>");
    for (int i = 1; i <= 6; ++i)
        tabla += QStringLiteral("<tr><td>Fila %1</td><td>%2,00</td></tr>").arg(i).arg(i * 125);
    tabla += QStringLiteral("</table>");
    return { QStringLiteral(
                 "<h3 style=\"margin-top:12px; margin-bottom:6px; font-size:12pt;\">Anexo I. Flujos</h3>")
                 + parrafo.arg(QStringLiteral("Flujos históricos:")) + tabla,
             parrafo.arg(QStringLiteral("Flujos proyectados:")) + tabla,
             parrafo.arg(QStringLiteral("Texto de cierre tras el segundo cuadro.")) };
}

// The DOC read back has its lines where the PDF has them: headings at the
// size drawn, the space between paragraphs, and under each table its empty
// paragraph, which takes no height in the pages (it put the text under each
// table some 9 points lower).
void TestConversor::docSiguePaginasTrasTablas()
{
    REQUIERE_POPPLER();
    CAMINO(o);
    report::EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("Informe"));
    for (const QString &html : anexoConDosTablas()) {
        report::EditorTexto bloque;
        bloque.cargarHtml(html);
        e.setSelectionStart(e.longitud());
        e.insertarFragmentoComoParrafos(bloque.fragmento());
    }
    const QString pdf = m_dir.filePath(QStringLiteral("tablas.pdf"));
    QString doc = m_dir.filePath(QStringLiteral("tablas.doc"));
    QString error;
    QVERIFY2(report::guardarPdf(e, pdf, &error), qPrintable(error));
    common::MessageRecorder mensajes;
    QVERIFY(report::guardarInforme(e, doc, mensajes, o));
    QCOMPARE(mensajes.texts(), QStringList());
    const QStringList convertidos
        = testsupport::convertirAPdf({ doc }, m_dir.filePath(QStringLiteral("tablas")));
    QCOMPARE(convertidos.size(), 1);
    const QList<testsupport::PaginaLeida> original = testsupport::leerPaginasPdf(pdf);
    const QList<testsupport::PaginaLeida> leido = testsupport::leerPaginasPdf(convertidos.first());
    QCOMPARE(original.size(), 1);
    QCOMPARE(leido.size(), 1);
    // Each line's top, by its text (within a couple of points: the two
    // draw a line's text at slightly different heights).
    const auto arriba = [](const testsupport::PaginaLeida &p) {
        QMap<QString, QList<double>> out;
        for (const auto &[r, s] : p.textos)
            out[s].append(r.top());
        for (QList<double> &l : out)
            std::sort(l.begin(), l.end());
        return out;
    };
    const QMap<QString, QList<double>> enPdf = arriba(original.first());
    const QMap<QString, QList<double>> enDoc = arriba(leido.first());
    QCOMPARE(enDoc.keys(), enPdf.keys());
    int lineas = 0;
    for (auto it = enPdf.cbegin(); it != enPdf.cend(); ++it) {
        const QList<double> convertida = enDoc.value(it.key());
        QCOMPARE(convertida.size(), it.value().size());
        for (qsizetype i = 0; i < convertida.size(); ++i) {
            QVERIFY2(std::abs(convertida.at(i) - it.value().at(i)) <= 2,
                     qPrintable(QStringLiteral("%1: DOC %2 pt, PDF %3 pt")
                                    .arg(it.key())
                                    .arg(convertida.at(i))
                                    .arg(it.value().at(i))));
            ++lineas;
        }
    }
    // The two headings and three paragraphs, and each table's seven rows.
    QVERIFY(lineas >= 5 + 2 * 7);
}

// Long tables (a header and 40 body rows) each on a page of its own below
// some lines of text, so that some page break falls after the first body
// row and some before the last: in DOC and RTF read back no page holds a single
// body row of a table that runs over two.
void TestConversor::tablaLargaSinFilaSola()
{
    REQUIERE_POPPLER();
    CAMINO(o);
    QString html;
    int tabla = 0;
    for (const int lineas : { 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 30, 31, 32, 33, 34, 35, 36 }) {
        ++tabla;
        html += QStringLiteral("<p style=\"page-break-before:always\">Cuadro %1</p>").arg(tabla);
        for (int l = 0; l < lineas; ++l)
            html += QStringLiteral("<p>Línea %1 antes del cuadro</p>").arg(l + 1);
        html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr><th>Concepto</th>"
                               "<th>Importe</th></tr></thead>");
        for (int f = 1; f <= 40; ++f)
            html += QStringLiteral("<tr><td>Cuadro %1 fila %2</td><td>%3,00</td></tr>").arg(tabla).arg(f).arg(f * 100);
        html += QStringLiteral("</table>");
    }
    report::EditorTexto e;
    e.insertarHtml(html);
    QString fallo;
    const QList<QList<testsupport::PaginaLeida>> leidas
        = leidasDeRtfYDoc(e, QStringLiteral("largas"), o, &fallo);
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    QStringList fallos;
    for (int i = 0; i < 2; ++i) {
        const QList<testsupport::PaginaLeida> &paginas = leidas.at(i);
        QVERIFY(paginas.size() > 17);
        fallos += testsupport::tablasQueAcabanMalEn(e, paginas, i == 0 ? QStringLiteral("RTF") : QStringLiteral("DOC"));
    }
    QVERIFY2(fallos.isEmpty(), qPrintable(fallos.join(u'\n')));
}

// Charts of growing height, each on a page of its own below some lines of
// text and followed by its caption, so that some chart would fit at the
// page's foot but for its caption: in DOC and RTF read back every caption
// shares its page with its chart, below it, and some chart went to the next
// page with its caption.
void TestConversor::pieConSuGraficoEnDocYRtf()
{
    REQUIERE_POPPLER();
    const report::OpcionesConversor o = opciones();
    constexpr int Graficos = 28;
    QString html;
    for (int k = 1; k <= Graficos; ++k) {
        html += QStringLiteral("<p%1>Gráfico %2 tras el texto</p>")
                    .arg(k > 1 ? QStringLiteral(" style=\"page-break-before:always\"") : QString())
                    .arg(k);
        for (int l = 1; l <= 24; ++l)
            html += QStringLiteral("<p>Línea %1 del texto del gráfico %2</p>").arg(l).arg(k);
        html += QStringLiteral("<p align=\"center\">@grafico@</p><p align=\"center\">Pie del gráfico %1.</p>")
                    .arg(k);
    }
    report::EditorTexto e;
    e.insertarHtml(html);
    int k = 0;
    for (int p = e.find(QStringLiteral("@grafico@"), 0); p >= 0; p = e.find(QStringLiteral("@grafico@"), p)) {
        QImage imagen(300, 200 + 6 * k++, QImage::Format_RGB32);
        imagen.fill(Qt::darkCyan);
        e.setSelectionStart(p);
        e.setSelectionLength(9);
        e.insertarImagen(imagen, 100, 100);
    }
    QCOMPARE(k, Graficos);
    QString fallo;
    const QList<QList<testsupport::PaginaLeida>> leidas
        = leidasDeRtfYDoc(e, QStringLiteral("pies"), o, &fallo);
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    QStringList fallos;
    for (int i = 0; i < 2; ++i) {
        const QString formato = i == 0 ? QStringLiteral("RTF") : QStringLiteral("DOC");
        const QList<testsupport::PaginaLeida> &paginas = leidas.at(i);
        const auto buscar = [&](const QString &texto, int *pagina) -> QRectF {
            for (int n = 0; n < paginas.size(); ++n) {
                for (const auto &[caja, linea] : paginas.at(n).textos) {
                    if (linea.contains(texto)) {
                        *pagina = n;
                        return caja;
                    }
                }
            }
            *pagina = -1;
            return {};
        };
        int llevados = 0;
        for (int g = 1; g <= Graficos; ++g) {
            int pagPie = -1;
            int pagTexto = -1;
            const QRectF pie = buscar(QStringLiteral("Pie del gráfico %1.").arg(g), &pagPie);
            buscar(QStringLiteral("Línea 24 del texto del gráfico %1").arg(g), &pagTexto);
            if (pagPie < 0 || pagTexto < 0) {
                fallos << QStringLiteral("%1: chart %2's text not found").arg(formato).arg(g);
                continue;
            }
            const auto &imagenes = paginas.at(pagPie).imagenes;
            const bool encima = std::any_of(imagenes.begin(), imagenes.end(),
                                            [&](const QRectF &r) { return r.bottom() <= pie.top() + 1; });
            if (!encima)
                fallos << QStringLiteral("%1: the caption of chart %2 alone on page %3")
                              .arg(formato)
                              .arg(g)
                              .arg(pagPie + 1);
            else if (pagTexto < pagPie)
                ++llevados;
        }
        if (llevados == 0)
            fallos << QStringLiteral("%1: no chart went to the next page with its caption").arg(formato);
    }
    QVERIFY2(fallos.isEmpty(), qPrintable(fallos.join(u'\n')));
}

// With the office kept, the next conversion goes through the same process,
// and stopping it leaves no office of that profile running.
void TestConversor::laOficinaMantenidaHaceLaSiguiente()
{
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    report::OpcionesConversor o = opciones();
    o.carpeta = m_dir.filePath(QStringLiteral("mantenida"));
    o.mantener = true;
    common::MessageRecorder mensajes;
    QString rtf = m_dir.filePath(QStringLiteral("m.rtf"));
    QVERIFY(report::guardarInforme(e, rtf, mensajes, o));
    const qint64 pid = report::ConversorDocumentos::procesoMantenido();
    QVERIFY(pid > 0);
    QString doc = m_dir.filePath(QStringLiteral("m.doc"));
    QVERIFY(report::guardarInforme(e, doc, mensajes, o));
    QCOMPARE(mensajes.texts(), QStringList());
    QCOMPARE(report::ConversorDocumentos::procesoMantenido(), pid);
    QVERIFY(leer(doc).startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
    QVERIFY(leer(rtf).startsWith("{\\rtf1"));

    report::ConversorDocumentos::pararMantenido();
    QCOMPARE(report::ConversorDocumentos::procesoMantenido(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(procesosCon(o.carpeta), 0, 10000);
}

// The office a window keeps ready converts both formats, starts no office
// per save, and ends with its object, leaving no process of its folder.
void TestConversor::laOficinaListaConvierteYTerminaConElObjeto()
{
    EXIGIR_PUENTE_UNO();
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    const QString carpeta = m_dir.filePath(QStringLiteral("lista"));
    common::MessageRecorder mensajes;
    {
        report::ConversorResidente residente;
        residente.iniciar(common::ToolRun::findProgram(QStringLiteral("soffice")), carpeta);
        QCOMPARE(residente.estado(), report::ConversorResidente::Estado::Arrancando);
        QVERIFY(residente.proceso() > 0);
        report::OpcionesConversor o = opciones();
        o.carpeta = carpeta;
        o.residente = &residente;
        // The first save waits for it to be ready.
        QString rtf = m_dir.filePath(QStringLiteral("lista.rtf"));
        QVERIFY(report::guardarInforme(e, rtf, mensajes, o));
        QCOMPARE(residente.estado(), report::ConversorResidente::Estado::Listo);
        QString doc = m_dir.filePath(QStringLiteral("lista.doc"));
        QVERIFY(report::guardarInforme(e, doc, mensajes, o));
        QCOMPARE(mensajes.texts(), QStringList());
        QVERIFY(leer(rtf).startsWith("{\\rtf1"));
        QVERIFY(contieneTexto(leer(rtf), "Cuadro apaisado del informe"));
        QVERIFY(leer(doc).startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
        QCOMPARE(report::ConversorDocumentos::procesoMantenido(), 0);
        QVERIFY(procesosCon(carpeta) >= 2); // the helper and its office
    }
    QTRY_COMPARE_WITH_TIMEOUT(procesosCon(carpeta), 0, 10000);
    QVERIFY(QDir(carpeta).entryList({ QStringLiteral("residente-*") }, QDir::Dirs).isEmpty());
}

// A ready office that cannot start (no such converter) fails, and the save
// converts with an office of its own as before.
void TestConversor::sinOficinaListaConvierteSola()
{
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    report::ConversorResidente residente;
    residente.iniciar(m_dir.filePath(QStringLiteral("no-existe/soffice")), m_dir.filePath(QStringLiteral("fallida")));
    QVERIFY(!residente.esperarListo(report::ConversorResidente::LimiteArranqueMs, false));
    QCOMPARE(residente.estado(), report::ConversorResidente::Estado::Fallido);
    report::OpcionesConversor o = opciones();
    o.residente = &residente;
    common::MessageRecorder mensajes;
    QString rtf = m_dir.filePath(QStringLiteral("sola.rtf"));
    QVERIFY(report::guardarInforme(e, rtf, mensajes, o));
    QCOMPARE(mensajes.texts(), QStringList());
    QVERIFY(leer(rtf).startsWith("{\\rtf1"));
}

// The window's office hanging (stopped) during a save is ended, with every
// process of its, once the time-out passes; the user is told once, and the
// next save of the session converts with a fresh office.
void TestConversor::unaOficinaColgadaSeTerminaYLaSiguienteGuarda()
{
    EXIGIR_PUENTE_UNO();
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    const QString carpeta = m_dir.filePath(QStringLiteral("colgada"));
    report::OpcionesConversor o = opciones();
    o.carpeta = carpeta;
    auto residente = std::make_unique<report::ConversorResidente>();
    residente->iniciar(common::ToolRun::findProgram(QStringLiteral("soffice")), carpeta);
    QVERIFY(residente->esperarListo(report::ConversorResidente::LimiteArranqueMs, false));
    o.residente = residente.get();
    common::MessageRecorder mensajes;
    QString rtf = m_dir.filePath(QStringLiteral("colgada.rtf"));
    QVERIFY(report::guardarInforme(e, rtf, mensajes, o));

    // The office hangs: the helper and its office stopped.
    const QList<qint64> colgados = pidsCon(carpeta);
    QVERIFY(colgados.size() >= 2);
    for (qint64 pid : colgados)
        ::kill(pid_t(pid), SIGSTOP);
    o.limiteMs = 3000;
    QElapsedTimer reloj;
    reloj.start();
    QVERIFY(!report::guardarInforme(e, rtf, mensajes, o));
    // One wait, not a second one with an office of its own.
    QVERIFY2(reloj.elapsed() < 6000, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(mensajes.texts(),
             QStringList { QStringLiteral("No se ha podido convertir el informe a formato RTF: el conversor no "
                                          "terminó en 3 segundos. Se ha cerrado el conversor; vuelva a guardar "
                                          "el informe y se usará uno nuevo.") });
    for (qint64 pid : colgados)
        QTRY_VERIFY2_WITH_TIMEOUT(!common::procesoEnMarcha(pid), qPrintable(QString::number(pid)), 10000);
    QCOMPARE(residente->estado(), report::ConversorResidente::Estado::Arrancando);

    mensajes.clear();
    o.limiteMs = report::ConversorDocumentos::LimitePorDefectoMs;
    QString doc = m_dir.filePath(QStringLiteral("colgada.doc"));
    QVERIFY2(report::guardarInforme(e, doc, mensajes, o), qPrintable(mensajes.texts().join(u'|')));
    QCOMPARE(mensajes.texts(), QStringList());
    QVERIFY(leer(doc).startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
    QCOMPARE(residente->estado(), report::ConversorResidente::Estado::Listo);
    residente.reset();
    QTRY_COMPARE_WITH_TIMEOUT(procesosCon(carpeta), 0, 10000);
}

void TestConversor::cleanupTestCase()
{
    m_residente.reset();
    report::ConversorDocumentos::pararMantenido();
}

VENNICK_TEST_GUI_MAIN(TestConversor)
#include "tst_conversor.moc"
