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
    // Each orientation's master page has the number field in its footer;
    // the cover's has no footer and hands over to the portrait one.
    static const QRegularExpression conPie(QStringLiteral(
        "<style:master-page style:name=\"(Vertical|Horizontal)\"[^>]*><style:footer><text:p[^>]*>"
        "<text:page-number text:select-page=\"current\"/></text:p></style:footer></style:master-page>"));
    QCOMPARE(odf.count(conPie), 2);
    QVERIFY(
        odf.contains(QStringLiteral("<style:master-page style:name=\"Portada\" "
                                    "style:page-layout-name=\"pmV\" style:next-style-name=\"Vertical\"/>")));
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

void TestPaginas::paragraphUnderATableKeepsItsSpace()
{
    // The stored blocks give the paragraph under a table its own top margin.
    EditorTexto e;
    e.insertarHtml(QStringLiteral("<p style=\"margin-top:0px; margin-bottom:8px;\">Antes</p>"
                                  "<table border=\"1\" width=\"100%\"><tr><td>celda</td></tr></table>"
                                  "<p style=\"margin-top:8px; margin-bottom:8px;\">Después de la tabla</p>"));
    const int celda = e.find(QStringLiteral("celda"), 0);
    const int despues = e.find(QStringLiteral("Después"), 0);
    QVERIFY(celda >= 0 && despues > celda);
    const QRectF rCelda = e.paginador().rectanguloCaret(celda);
    const QRectF rDespues = e.paginador().rectanguloCaret(despues);
    // The cell's line, its padding and border, then at least the 8 px margin.
    const double hueco = (rDespues.top() - rCelda.bottom()) / 15.0;
    QVERIFY2(hueco >= 8.0, qPrintable(QString::number(hueco)));
    const QTextBlock b = e.documento()->findBlock(despues);
    QCOMPARE(b.blockFormat().topMargin(), 8.0);
}

void TestPaginas::contentsNumberFlushRightAfterALeader()
{
    EditorTexto e;
    e.insertarHtml(
        QStringLiteral("<p style=\"font-size:11pt;\">1. Introducción 0.  </p>"
                       "<p style=\"margin-left:24px; font-size:11pt;\">1.1. Un apartado 0.  </p>"));
    const QString entradas[] = { QStringLiteral("1. Introducción"), QStringLiteral("1.1. Un apartado") };
    QList<double> derechas;
    for (const QString &entrada : entradas) {
        const int desde = e.find(entrada, 0) + int(entrada.size());
        e.escribirNumeroConRelleno(desde, QStringLiteral("12"));
        const QTextBlock b = e.documento()->findBlock(desde);
        // One line: the entry, a blank, dots, the tab and the number.
        QVERIFY2(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(entrada)
                                    + QStringLiteral(" \\.{10,}\\t12$"))
                     .match(b.text())
                     .hasMatch(),
                 qPrintable(b.text()));
        const int fin = b.position() + b.length() - 1;
        QCOMPARE(e.posicionDe(fin).linea, e.posicionDe(b.position()).linea);
        derechas << e.paginador().rectanguloCaret(fin).left();
    }
    // Both numbers end at the right margin, whatever the indent.
    const double margen = e.PageMarginL() + e.anchoTexto();
    for (double d : derechas)
        QVERIFY2(std::abs(d - margen) <= 2 * 15,
                 qPrintable(QStringLiteral("%1 against %2").arg(d).arg(margen)));
    // The flat ODF has a right tab stop with a dotted leader, not the dots.
    const QString odf = QString::fromUtf8(report::odfPlano(e, report::atributosPagina(e)));
    QVERIFY(odf.contains(QStringLiteral("style:type=\"right\" style:leader-style=\"dotted\"")));
    QVERIFY(!odf.contains(QStringLiteral("....")));
    QVERIFY2(odf.contains(QRegularExpression(
                 QStringLiteral("1\\. Introducción(</text:span><text:span[^>]*>)?<text:tab/>12"))),
             qPrintable(odf.mid(odf.indexOf(QStringLiteral("Introducción")) - 200, 400)));
    // Numbered again, the line is the same.
    const QString antes = e.texto();
    const int desde = e.find(entradas[0], 0) + int(entradas[0].size());
    e.escribirNumeroConRelleno(desde, QStringLiteral("12"));
    QCOMPARE(e.texto(), antes);
}

VENNICK_TEST_GUI_MAIN(TestPaginas)
#include "tst_paginas.moc"
