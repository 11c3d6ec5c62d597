// How the text flows over the pages, for every amount of text before the
// case: a table's header row on each page it runs onto, a heading never
// alone at a page's foot, a table never left with its header alone, no
// blank page before a page break nor a lost end of the paragraph before it,
// and the PDF's title; the flat ODF asks
// the same of the converter.

#include "charts/tests/support/guimain.h"
#include "report/editortexto.h"
#include "report/guardarinforme.h"
#include "report/odfplano.h"
#include "report/tests/pdfherramientas.h"

#include <QTemporaryDir>
#include <QtTest/QtTest>

using report::EditorTexto;

namespace {

QString relleno(int parrafos)
{
    QString html;
    for (int i = 1; i <= parrafos; ++i)
        html += QStringLiteral("<p>Párrafo %1 de relleno del informe, con texto suficiente para ocupar dos "
                               "líneas del ancho de la página en el tamaño de letra del documento.</p>")
                    .arg(i);
    return html;
}

QString tabla(int filas)
{
    QString html = QStringLiteral("<table border=\"1\"><tr><th>Partida</th><th>Importe</th></tr>");
    for (int i = 1; i <= filas; ++i)
        html += QStringLiteral("<tr><td>Fila %1</td><td>%2,00</td></tr>").arg(i).arg(i * 1000);
    return html + QStringLiteral("</table>");
}

int paginaDe(const EditorTexto &e, const QString &texto)
{
    const int p = const_cast<EditorTexto &>(e).buscar(texto, 0, true);
    return p < 0 ? -1 : e.posicionDe(p).pagina;
}

} // namespace

class TestFlujoPaginas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tablaRepiteSuCabecera();
    void tituloConLoQueLeSigue();
    void tablaNoQuedaConSuCabeceraSola();
    void sinPaginaEnBlancoAntesDeUnSalto();
    void ultimoParrafoAntesDeUnSaltoEntero();
    void tituloDelPdf();
};

void TestFlujoPaginas::tablaRepiteSuCabecera()
{
    REQUIERE_POPPLER();
    EditorTexto e;
    e.insertarHtml(QStringLiteral("<p>Balance de situación</p>") + tabla(120));
    QVERIFY2(e.paginas() >= 3, qPrintable(QString::number(e.paginas())));
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("tabla.pdf"));
    QString error;
    QVERIFY2(report::guardarPdf(e, fichero, &error), qPrintable(error));
    // Every page after the first starts with the header row.
    for (int p = 2; p <= e.paginas(); ++p) {
        const QStringList lineas = testsupport::textoPaginaPdf(fichero, p).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(!lineas.isEmpty() && lineas.first().contains(QStringLiteral("Partida"))
                     && lineas.first().contains(QStringLiteral("Importe")),
                 qPrintable(QStringLiteral("page %1: %2").arg(p).arg(lineas.value(0))));
    }
    // The flat ODF marks it as the table's header rows.
    const QString odf = QString::fromUtf8(report::odfPlano(e, report::atributosPagina(e)));
    const QRegularExpression cabecera(
        QStringLiteral("<table:table-header-rows><table:table-row[^>]*>.*?Partida.*?</table:table-row>"
                       "</table:table-header-rows>"));
    QVERIFY(cabecera.match(odf).hasMatch());
}

void TestFlujoPaginas::tituloConLoQueLeSigue()
{
    // For each amount of text before it the heading lands somewhere else on
    // the page, down to its last line.
    int arribaDePagina = 0;
    for (int n = 10; n <= 60; ++n) {
        EditorTexto e;
        e.insertarHtml(relleno(n) + QStringLiteral("<p><b>3.2. Gastos de explotación</b></p>")
                       + QStringLiteral("<p>Texto que sigue al título del apartado.</p>"));
        const int titulo = paginaDe(e, QStringLiteral("3.2. Gastos"));
        QCOMPARE(paginaDe(e, QStringLiteral("Texto que sigue")), titulo);
        if (e.posicionDe(e.buscar(QStringLiteral("3.2. Gastos"), 0, true)).linea == 1)
            ++arribaDePagina;
    }
    // The heading went to the next page's top where it would have ended one.
    QVERIFY(arribaDePagina > 0);
    EditorTexto e;
    e.insertarHtml(QStringLiteral("<p><b>Título</b></p><p>Texto</p>"));
    const QString odf = QString::fromUtf8(report::odfPlano(e, report::atributosPagina(e)));
    QVERIFY(odf.contains(QStringLiteral("fo:keep-with-next=\"always\"")));
}

void TestFlujoPaginas::tablaNoQuedaConSuCabeceraSola()
{
    for (int n = 10; n <= 60; ++n) {
        EditorTexto e;
        e.insertarHtml(relleno(n) + tabla(6));
        QCOMPARE(paginaDe(e, QStringLiteral("Fila 1")), paginaDe(e, QStringLiteral("Partida")));
    }
}

void TestFlujoPaginas::sinPaginaEnBlancoAntesDeUnSalto()
{
    for (int n = 10; n <= 60; ++n) {
        EditorTexto e;
        e.insertarHtml(relleno(n) + QStringLiteral("<p></p><p></p>"));
        e.setSelectionStart(e.longitud());
        e.insertarSaltoPagina();
        e.insertarTextoPlano(QStringLiteral("Anexo siguiente"));
        const int ultimo = paginaDe(e, QStringLiteral("Párrafo %1 ").arg(n));
        QCOMPARE(paginaDe(e, QStringLiteral("Anexo siguiente")), ultimo + 1);
        QCOMPARE(e.paginas(), ultimo + 1);
    }
}

// The last paragraph before a page break that runs onto the next page keeps
// that page: its end is printed, then the break.
void TestFlujoPaginas::ultimoParrafoAntesDeUnSaltoEntero()
{
    REQUIERE_POPPLER();
    QTemporaryDir dir;
    for (int n = 10; n <= 60; n += 2) {
        EditorTexto e;
        QString largo = QStringLiteral("<p>Comienzo del último párrafo");
        for (int i = 0; i < 12; ++i)
            largo += QStringLiteral(", una frase más del último párrafo antes del salto de página");
        largo += QStringLiteral(" y cierre del último párrafo.</p>");
        e.insertarHtml(relleno(n) + largo);
        e.setSelectionStart(e.longitud());
        e.insertarSaltoPagina();
        e.insertarTextoPlano(QStringLiteral("Anexo siguiente"));
        const int cola = paginaDe(e, QStringLiteral("y cierre del último"));
        QCOMPARE(paginaDe(e, QStringLiteral("Anexo siguiente")), cola + 1);
        QCOMPARE(e.paginas(), cola + 1);
        const QString fichero = dir.filePath(QStringLiteral("cruce%1.pdf").arg(n));
        QVERIFY(report::guardarPdf(e, fichero));
        const QString texto
            = testsupport::ejecutarPoppler(QStringLiteral("pdftotext"), { fichero, QStringLiteral("-") }).simplified();
        QVERIFY2(texto.contains(QStringLiteral("y cierre del último párrafo.")), qPrintable(QString::number(n)));
        QVERIFY2(texto.contains(QStringLiteral("Anexo siguiente")), qPrintable(QString::number(n)));
    }
}

void TestFlujoPaginas::tituloDelPdf()
{
    REQUIERE_POPPLER();
    EditorTexto e;
    e.insertarHtml(QStringLiteral("<p></p><p>Informe de valoración de la empresa</p><p>Texto</p>"));
    QCOMPARE(report::tituloInforme(e), QStringLiteral("Informe de valoración de la empresa"));
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("titulo.pdf"));
    QVERIFY(report::guardarPdf(e, fichero));
    const QString info = testsupport::ejecutarPoppler(QStringLiteral("pdfinfo"), { fichero });
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Informe de valoración de la empresa\n"))),
             qPrintable(info));
}

VENNICK_TEST_GUI_MAIN(TestFlujoPaginas)
#include "tst_flujopaginas.moc"
