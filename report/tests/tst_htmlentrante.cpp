// HTML where it enters the report's editor: a paste the gate refuses goes in
// not at all and says why, read as Qt reads it; links that could run
// something are dropped from the document, its PDF and its HTML; a surrogate
// without its pair and a name's control characters reach no output.
#include "charts/tests/support/guimain.h"
#include "common/comprobacionhtml.h"
#include "common/tests/support/casoshtml.h"
#include "report/editortexto.h"
#include "report/guardarinforme.h"
#include "report/odfplano.h"
#include "report/tests/pdfherramientas.h"

#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QXmlStreamReader>
#include <QtTest/QtTest>

#include <random>

using report::EditorTexto;

namespace {

// How many tables deep the document's tables go.
int tablasAnidadas(QTextFrame *marco)
{
    int hondo = 0;
    for (QTextFrame *hijo : marco->childFrames())
        hondo = qMax(hondo, tablasAnidadas(hijo) + (qobject_cast<QTextTable *>(hijo) ? 1 : 0));
    return hondo;
}

} // namespace

class TestHtmlEntrante : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pegar_data();
    void pegar();
    void pdfDeLoAdmitido();
    void leidoComoQt();
    void enlaces();
    void sustitutoSolitario();
    void tituloSinControles();
};

void TestHtmlEntrante::pegar_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("admitido");
    QTest::addColumn<QString>("motivo");
    for (const common::pruebas::CasoHtml &caso : common::pruebas::casosHtml())
        QTest::newRow(caso.nombre) << caso.html << caso.admitido << caso.motivo;
}

// HTML copied from a web page: refused, the text stays as it was and the
// reason comes out through the editor's error; taken, it goes in.
void TestHtmlEntrante::pegar()
{
    QFETCH(QString, html);
    QFETCH(bool, admitido);
    QFETCH(QString, motivo);
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("antes"));
    auto *datos = new QMimeData;
    datos->setHtml(html);
    QGuiApplication::clipboard()->setMimeData(datos);
    QVERIFY(e.puedePegar());
    QSignalSpy errores(&e, &EditorTexto::error);
    e.protegido([&] { e.paste(); });
    if (admitido) {
        QVERIFY2(errores.isEmpty(), qPrintable(errores.value(0).value(1).toString()));
        return;
    }
    QCOMPARE(errores.count(), 1);
    const QString descripcion = errores.at(0).at(1).toString();
    QVERIFY2(descripcion.startsWith(QStringLiteral("No se pega el texto copiado: ")),
             qPrintable(descripcion));
    QVERIFY2(descripcion.contains(motivo), qPrintable(descripcion));
    QCOMPARE(e.texto(), QStringLiteral("antes"));
}

// What the gate takes lays out and prints: each case goes to a PDF.
void TestHtmlEntrante::pdfDeLoAdmitido()
{
    for (const common::pruebas::CasoHtml &caso : common::pruebas::casosHtml()) {
        if (!caso.admitido)
            continue;
        EditorTexto e;
        const QString motivo = e.insertarHtml(caso.html);
        QVERIFY2(motivo.isEmpty(),
                 qPrintable(QString::fromUtf8(caso.nombre) + QStringLiteral(": ") + motivo));
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        QVERIFY2(report::escribirPdf(e, pdf), caso.nombre);
        QVERIFY2(pdf.data().startsWith("%PDF"), caso.nombre);
    }
}

// Seeded variations of tags the reader and a naive scan part on: whenever the
// gate takes a text with at most k tables one inside another, Qt's document
// of it has no more.
void TestHtmlEntrante::leidoComoQt()
{
    const QStringList trozos {
        QStringLiteral("<table>"),
        QStringLiteral("<tr>"),
        QStringLiteral("<td>"),
        QStringLiteral("</table>"),
        QStringLiteral("</ table>"),
        QStringLiteral("</\ttable>"),
        QStringLiteral("</TABLE >"),
        QStringLiteral("</td>"),
        QStringLiteral("</tr>"),
        QStringLiteral("<t&#97;ble>"),
        QStringLiteral("</t&#97;ble>"),
        QStringLiteral("<!--"),
        QStringLiteral("-->"),
        QStringLiteral("<![CDATA["),
        QStringLiteral("]]>"),
        QStringLiteral("<style>"),
        QStringLiteral("</style>"),
        QStringLiteral("<table/>"),
        QStringLiteral("<b>"),
        QStringLiteral("</b>"),
        QStringLiteral("<p>"),
        QStringLiteral("<li>"),
        QStringLiteral("<th>"),
        QStringLiteral("<thead>"),
        QStringLiteral("<div>"),
        QStringLiteral("</div>"),
        QStringLiteral("x"),
        QStringLiteral(" "),
        QStringLiteral("<"),
        QStringLiteral(">"),
        QStringLiteral("\""),
        QStringLiteral("<td colspan=2>"),
        QStringLiteral("<b title=\"a>\">"),
        QStringLiteral("< table>"),
        // What once let a table nest deeper in the document than in the text.
        QStringLiteral("<tbody>"),
        QStringLiteral("<caption>"),
        QStringLiteral("<dl>"),
        QStringLiteral("<dt>"),
        QStringLiteral("<head>"),
        QStringLiteral("<title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<ul>"),
    };
    std::mt19937 azar(20261225);
    std::uniform_int_distribution<qsizetype> cual(0, trozos.size() - 1);
    std::uniform_int_distribution<int> largo(1, 60);
    int comparados = 0;
    for (int vez = 0; vez < 2000; ++vez) {
        QString html;
        for (int i = largo(azar); i > 0; --i)
            html += trozos.at(cual(azar));
        QTextDocument documento;
        documento.setHtml(html);
        const int deQt = tablasAnidadas(documento.rootFrame());
        for (int k = 0; k <= 4; ++k) {
            common::LimitesHtml limites;
            limites.tablasAnidadas = k;
            if (common::motivoRechazoHtml(html, limites).isEmpty()) {
                QVERIFY2(deQt <= k, qPrintable(QStringLiteral("%1 > %2: %3").arg(deQt).arg(k).arg(html)));
                ++comparados;
                break;
            }
        }
    }
    QVERIFY(comparados > 300);
}

// Only http, https and mailto links stay: in the document, its PDF's link
// actions and its saved HTML.
void TestHtmlEntrante::enlaces()
{
    EditorTexto e;
    QVERIFY(e
                .insertarHtml(QStringLiteral(
                    "<p><a href=\"javascript:alert(1)\">uno</a> <a href=\" VBScript:msgbox(1)\">dos</a> "
                    "<a href=\"file:///etc/passwd\">tres</a> <a href=\"https://www.ejemplo.es/informe\">"
                    "cuatro</a> <a href=\"mailto:info@ejemplo.es\">cinco</a> "
                    "<a href=\"java&#9;script:alert(2)\">seis</a></p>"))
                .isEmpty());
    QCOMPARE(e.texto(), QStringLiteral("uno dos tres cuatro cinco seis"));
    const QString html = report::htmlAutonomo(e);
    for (const char *prohibido : { "javascript", "vbscript", "file:", "script:" })
        QVERIFY2(!html.contains(QLatin1String(prohibido), Qt::CaseInsensitive), prohibido);
    QVERIFY(html.contains(QStringLiteral("https://www.ejemplo.es/informe")));
    QVERIFY(html.contains(QStringLiteral("mailto:info@ejemplo.es")));

    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QVERIFY(report::escribirPdf(e, pdf));
    const QByteArray bytes = pdf.data();
    QVERIFY(!bytes.contains("javascript") && !bytes.contains("passwd") && !bytes.contains("msgbox"));
    QVERIFY(bytes.contains("https://www.ejemplo.es/informe"));
}

// A surrogate without its pair goes to the converter as the replacement
// character, in XML it can read.
void TestHtmlEntrante::sustitutoSolitario()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("alto ") + QChar(0xd83d) + QStringLiteral(" bajo ") + QChar(0xde00)
                         + QStringLiteral(" par ") + QString::fromUtf16(u"\U0001F600"));
    const QByteArray odf = report::odfPlano(e, report::atributosPagina(e));
    QXmlStreamReader lector(odf);
    QString texto;
    while (!lector.atEnd()) {
        if (lector.readNext() == QXmlStreamReader::Characters)
            texto += lector.text();
    }
    QVERIFY2(!lector.hasError(), qPrintable(lector.errorString()));
    QVERIFY(texto.contains(QString::fromUtf16(u"alto \uFFFD bajo \uFFFD par \U0001F600")));
}

// The PDF title of a report whose first line is a company's name with a
// control character and a direction override in it: whole, plain.
void TestHtmlEntrante::tituloSinControles()
{
    EditorTexto e;
    e.insertarTextoPlano(QString::fromUtf16(u"Ferreterías\u0007López \u202Eexe.fdp\u202C S.L.\ndetalle"));
    QCOMPARE(report::tituloInforme(e), QStringLiteral("Ferreterías López exe.fdp S.L."));
    // Whole in the PDF's properties, too.
    if (testsupport::hayPoppler()) {
        QTemporaryDir carpeta;
        const QString fichero = carpeta.filePath(QStringLiteral("informe.pdf"));
        QVERIFY(report::guardarPdf(e, fichero));
        const QString info = testsupport::ejecutarPoppler(QStringLiteral("pdfinfo"), { fichero });
        QVERIFY2(info.contains(QStringLiteral("Title:           Ferreterías López exe.fdp S.L.\n")),
                 qPrintable(info));
    }
    e.documento()->setMetaInformation(QTextDocument::DocumentTitle,
                                      QString::fromUtf16(u"Informe\u0007 \u2067anual"));
    QCOMPARE(report::tituloInforme(e), QStringLiteral("Informe anual"));
}

VENNICK_TEST_GUI_MAIN(TestHtmlEntrante)
#include "tst_htmlentrante.moc"
