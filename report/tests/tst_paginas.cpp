// The report's pages as a reader gets them: the page number in the footer
// of every page but the cover (PDF and flat ODF), pictures no wider than
// the text, the spacing of a paragraph under a table, the contents line's
// leader and right-aligned number.

#include "charts/tests/support/guimain.h"
#include "report/editortexto.h"
#include "report/odfplano.h"
#include "report/paginador.h"
#include "report/renderizadorpaginas.h"
#include "report/tests/pdfherramientas.h"

#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QtTest/QtTest>

using report::EditorTexto;

namespace {

// Three pages: the cover, then two of text.
void tresPaginas(EditorTexto &e)
{
    const QChar salto = common::TextEditor::PageBreak;
    e.insertarTextoPlano(QStringLiteral("Portada del informe") + salto
                         + QStringLiteral("Texto de la página dos") + salto
                         + QStringLiteral("Texto de la página tres"));
}

// The lines of a pdftotext page that hold only a number.
QStringList lineasNumericas(const QString &texto)
{
    QStringList out;
    static const QRegularExpression numero(QStringLiteral("^\\s*(\\d+)\\s*$"));
    for (const QString &l : texto.split(u'\n')) {
        const auto m = numero.match(l);
        if (m.hasMatch())
            out << m.captured(1);
    }
    return out;
}

// The width of the first picture of the document, in pixels.
double anchoImagen(const EditorTexto &e)
{
    for (QTextBlock b = e.documento()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                return it.fragment().charFormat().toImageFormat().width();
        }
    }
    return -1;
}

QImage imagen(int ancho, int alto)
{
    QImage i(ancho, alto, QImage::Format_RGB32);
    i.fill(Qt::blue);
    return i;
}

} // namespace

class TestPaginas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberOnEveryPageButTheCover();
    void flatOdfNumbersThePagesButTheCover();
    void picturesFitTheText_data();
    void picturesFitTheText();
    void paragraphUnderATableKeepsItsSpace_data();
    void paragraphUnderATableKeepsItsSpace();
    void contentsNumberFlushRightAfterALeader();
};

void TestPaginas::numberOnEveryPageButTheCover()
{
    REQUIERE_POPPLER();
    EditorTexto e;
    tresPaginas(e);
    QCOMPARE(e.paginas(), 3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("numeros.pdf"));
    {
        QPdfWriter w(pdf);
        QVERIFY(report::RenderizadorPaginas(e).imprimir(w));
    }
    QCOMPARE(lineasNumericas(testsupport::textoPaginaPdf(pdf, 1)), QStringList());
    QCOMPARE(lineasNumericas(testsupport::textoPaginaPdf(pdf, 2)), QStringList { "2" });
    QCOMPARE(lineasNumericas(testsupport::textoPaginaPdf(pdf, 3)), QStringList { "3" });
    // Under the text, inside the bottom margin.
    const report::RenderizadorPaginas r(e);
    const QRectF pie = r.rectanguloPie(2);
    QCOMPARE(pie.bottom(), e.paginador().tamanoPagina(2).height());
    QCOMPARE(pie.height(), e.PageMarginB());
}

void TestPaginas::flatOdfNumbersThePagesButTheCover()
{
    EditorTexto e;
    tresPaginas(e);
    const QString odf = QString::fromUtf8(report::odfPlano(e, report::atributosPagina(e)));
    const QString rtf = QString::fromUtf8(report::odfPlano(e, report::atributosPagina(e), true));
    // Each orientation's master page has the number field in its footer.
    static const QRegularExpression conPie(QStringLiteral(
        "<style:master-page style:name=\"(Vertical|Horizontal)\"[^>]*><style:footer><text:p[^>]*>"
        "<text:page-number text:select-page=\"current\"/></text:p></style:footer></style:master-page>"));
    QCOMPARE(odf.count(conPie), 2);
    QCOMPARE(rtf.count(conPie), 2);
    // For RTF the cover's footer is empty and it hands over to the portrait
    // one; for DOC, which the converter kept running writes without laying
    // pages out, the cover's own style numbers all its pages but the first.
    QVERIFY(
        rtf.contains(QStringLiteral("<style:master-page style:name=\"Portada\" "
                                    "style:page-layout-name=\"pmV\" style:next-style-name=\"Vertical\">"
                                    "<style:footer><text:p text:style-name=\"NumeroPagina\"/></style:footer>"
                                    "</style:master-page>")));
    QVERIFY(odf.contains(
        QStringLiteral("<style:master-page style:name=\"Portada\" style:page-layout-name=\"pmV\">"
                       "<style:footer><text:p text:style-name=\"NumeroPagina\"><text:page-number "
                       "text:select-page=\"current\"/></text:p></style:footer>"
                       "<style:footer-first><text:p text:style-name=\"NumeroPagina\"/></style:footer-first>"
                       "</style:master-page>")));
    static const QRegularExpression primerParrafo(
        QStringLiteral("<style:style style:name=\"(P\\d+)\" style:family=\"paragraph\" "
                       "style:master-page-name=\"Portada\">"));
    QCOMPARE(odf.count(primerParrafo), 1);
}

void TestPaginas::picturesFitTheText_data()
{
    QTest::addColumn<int>("ancho");
    QTest::addColumn<int>("escala");
    QTest::addColumn<bool>("enTabla");
    QTest::newRow("narrower: its own size") << 200 << 100 << false;
    QTest::newRow("wider than the text") << 1400 << 100 << false;
    QTest::newRow("enlarged past the text") << 500 << 200 << false;
    QTest::newRow("in a cell of two columns") << 600 << 100 << true;
}

void TestPaginas::picturesFitTheText()
{
    QFETCH(int, ancho);
    QFETCH(int, escala);
    QFETCH(bool, enTabla);
    EditorTexto e;
    double disponible = e.anchoTexto() / 15.0;
    if (enTabla) {
        e.insertarTabla(1, 2);
        e.irACelda(1, 1, 1);
        disponible /= 2;
    }
    e.insertarImagen(imagen(ancho, ancho / 2), escala, escala);
    const double esperado = std::min<double>(ancho * escala / 100.0, disponible);
    const double puesto = anchoImagen(e);
    QVERIFY2(puesto <= disponible + 0.01, qPrintable(QStringLiteral("%1 > %2").arg(puesto).arg(disponible)));
    if (!enTabla)
        QCOMPARE(puesto, esperado);
    // The proportions stay.
    for (QTextBlock b = e.documento()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat())
                QCOMPARE(qRound(f.toImageFormat().height() * 2), qRound(f.toImageFormat().width()));
        }
    }
}

// The space between the last line of a table's cell and the next paragraph's
// first line, in pixels.
double huecoBajoTabla(const EditorTexto &e, const QString &celda, const QString &parrafo)
{
    const QRectF rCelda = e.paginador().rectanguloCaret(e.texto().indexOf(celda));
    const QRectF rParrafo = e.paginador().rectanguloCaret(e.texto().indexOf(parrafo));
    return (rParrafo.top() - rCelda.bottom()) / 15.0;
}

void TestPaginas::paragraphUnderATableKeepsItsSpace_data()
{
    QTest::addColumn<int>("margen");
    QTest::addColumn<double>("esperado");
    QTest::newRow("no margin of its own: a paragraph's space") << 0 << 8.0;
    QTest::newRow("its own wider margin stays") << 20 << 20.0;
}

void TestPaginas::paragraphUnderATableKeepsItsSpace()
{
    QFETCH(int, margen);
    QFETCH(double, esperado);
    const QString tabla = QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\" "
        "style=\"border-collapse:collapse; font-size:10pt;\"><tr><td>celda</td></tr></table>");
    const QString parrafo = QStringLiteral("<p style=\"margin-top:%1px; margin-bottom:8px;\">%2</p>");
    // Stored blocks as the report takes them: within one block, and a block
    // that ends in a table followed by one that starts with a paragraph.
    EditorTexto informe;
    informe.insertarTextoPlano(QStringLiteral("Inicio"));
    for (const QString &html : QStringList {
             QStringLiteral("<p>Antes</p>") + tabla + parrafo.arg(margen).arg(QStringLiteral("Dentro")),
             QStringLiteral("<p>Otro bloque</p>")
                 + QString(tabla).replace(QStringLiteral("celda"), QStringLiteral("final")),
             parrafo.arg(margen).arg(QStringLiteral("Siguiente")) }) {
        EditorTexto bloque;
        bloque.cargarHtml(html);
        informe.setSelectionStart(informe.longitud());
        informe.insertarFragmentoComoParrafos(bloque.fragmento());
    }
    for (const auto &[celda, texto] :
         { std::pair { "celda", "Dentro" }, std::pair { "final", "Siguiente" } }) {
        const QString t = QString::fromLatin1(texto);
        // The cell's padding and border, then the margin.
        const double hueco = huecoBajoTabla(informe, QString::fromLatin1(celda), t);
        QVERIFY2(hueco >= esperado + 4, qPrintable(QStringLiteral("%1: %2").arg(t).arg(hueco)));
    }
}

void TestPaginas::contentsNumberFlushRightAfterALeader()
{
    EditorTexto e;
    // The margins of the report window.
    e.setPageMarginL(963.9);
    e.setPageMarginR(850.5);
    e.insertarHtml(
        QStringLiteral("<p style=\"margin-top:0px; margin-bottom:4px; margin-left:0px; font-size:11pt; "
                       "white-space:pre-wrap;\">1. Introducción 0.  </p>"
                       "<p style=\"margin-left:24px; font-size:11pt;\">1.1. Un apartado 0.  </p>"));
    const QString entradas[] = { QStringLiteral("1. Introducción"), QStringLiteral("1.1. Un apartado") };
    QList<EditorTexto::NumeroConRelleno> lineas;
    for (const QString &entrada : entradas)
        lineas.append({ e.find(entrada, 0) + int(entrada.size()), QStringLiteral("12") });
    e.escribirNumerosConRelleno(lineas);
    QList<double> derechas;
    for (const QString &entrada : entradas) {
        const QTextBlock b = e.documento()->findBlock(e.find(entrada, 0));
        // One line: the entry, a blank, dots, the tab and the number.
        QVERIFY2(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(entrada)
                                    + QStringLiteral(" \\.{10,}\\t12$"))
                     .match(b.text())
                     .hasMatch(),
                 qPrintable(b.text()));
        const int fin = b.position() + b.length() - 1;
        QCOMPARE(e.posicionDe(fin).linea, e.posicionDe(b.position()).linea);
        derechas << e.paginador().rectanguloCaret(fin).left();
        // The dots reach the number but for a little play.
        const int tab = b.position() + int(b.text().indexOf(u'\t'));
        const double hueco
            = e.paginador().rectanguloCaret(tab + 1).left() - e.paginador().rectanguloCaret(tab).left();
        QVERIFY2(hueco < 20 * 15, qPrintable(QString::number(hueco)));
    }
    // Both numbers end at the right margin (within a rounding), whatever the indent.
    const double margen = e.PageMarginL() + e.anchoTexto();
    for (double d : derechas)
        QVERIFY2(std::abs(d - margen) <= 3 * 15,
                 qPrintable(QStringLiteral("%1 against %2").arg(d).arg(margen)));
    // The flat ODF has a right tab stop with a dotted leader, not the dots.
    const QString odf = QString::fromUtf8(report::odfPlano(e, report::atributosPagina(e)));
    QVERIFY(odf.contains(QStringLiteral("style:type=\"right\" style:leader-style=\"dotted\"")));
    QVERIFY(!odf.contains(QStringLiteral("....")));
    QVERIFY2(odf.contains(QRegularExpression(
                 QStringLiteral("1\\. Introducción(</text:span><text:span[^>]*>)?<text:tab/>12"))),
             qPrintable(odf.mid(odf.indexOf(QStringLiteral("Introducción")) - 200, 400)));
    // Numbered again, the lines are the same.
    const QString antes = e.texto();
    e.escribirNumerosConRelleno(
        { { e.find(entradas[0], 0) + int(entradas[0].size()), QStringLiteral("12") },
          { e.find(entradas[1], 0) + int(entradas[1].size()), QStringLiteral("12") } });
    QCOMPARE(e.texto(), antes);
}

VENNICK_TEST_GUI_MAIN(TestPaginas)
#include "tst_paginas.moc"
