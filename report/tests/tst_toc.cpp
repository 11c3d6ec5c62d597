// The table of contents of a report on the engine under test: the pages of
// the headings stored in toc and written into the contents lines, agreeing
// with the PDF the page renderer writes.

#include "charts/tests/support/guimain.h"
#include "common/memoryreportvariables.h"
#include "report/documentoinforme.h"
#include "report/editortexto.h"
#include "report/renderizadorpaginas.h"
#include "report/tests/pdfherramientas.h"
#include "statements/tests/support/statementsfixture.h"

#include <QPdfWriter>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest/QtTest>

using report::DocumentoInforme;
using statementstest::ejecutar;
using statementstest::Mundo;

namespace {

const QString kIndice = QStringLiteral("Índice\n"
                                       "Introducción 1.  \n"
                                       "Resultados 3.  \n"
                                       "Anexo X.  \n"
                                       "Ausente 4.  \n"
                                       "Fin del índice");

// Page 1 the contents, page 2 the introduction (whose prose names the
// results in lower case), pages 3 to 6 filler, page 7 the results, page 8
// the annex and the closing.
QString cuerpo()
{
    const QChar salto = common::TextEditor::PageBreak;
    QString t
        = kIndice + salto + QStringLiteral("INTRODUCCIÓN\nHablamos de los resultados del plan más adelante.");
    for (int i = 3; i <= 6; ++i)
        t += salto + QStringLiteral("Relleno de la página %1").arg(i);
    t += salto + QStringLiteral("RESULTADOS DEL PLAN\nLas ventas crecen.");
    t += salto + QStringLiteral("ANEXO\nCIERRE");
    return t;
}

struct Informe
{
    Mundo &mundo;
    common::MemoryReportVariables variables { common::ProgramId::Halvex };
    DocumentoInforme documento;

    explicit Informe(Mundo &m)
        : mundo(m)
        , documento(DocumentoInforme::Entradas { m.conexion(), m.conexion(), variables, m.mensajes() },
                    nullptr)
    { }
};

bool insertarEntrada(const QSqlDatabase &db, qint64 id, const QString &texto, const QString &textoToc)
{
    return ejecutar(db,
                    QStringLiteral("INSERT INTO toc (idtoc, texto, textotoc, numpagina) VALUES (?, ?, ?, ?)"),
                    { id, texto, textoToc, 99 });
}

QMap<qint64, int> paginas(const QSqlDatabase &db)
{
    QMap<qint64, int> out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT idtoc, numpagina FROM toc")))
        return out;
    while (q.next())
        out.insert(q.value(0).toLongLong(), q.value(1).toInt());
    return out;
}

} // namespace

#define ABRIR(m)                                                                                             \
    VENNICK_OPEN_TEST_DATABASE(t);                                                                           \
    Mundo m;                                                                                                 \
    QVERIFY(m.preparar(std::move(t), QStringLiteral("toc.locon"), { QStringLiteral("toc") }))

class TestToc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesOfTheHeadings();
    void contentsLinesThatReadAsTheirHeadings();
    void emptyTocStillCountsThePages();
    void missingTableKeepsTheOldCount();
};

void TestToc::pagesOfTheHeadings()
{
    ABRIR(m);
    const QSqlDatabase db = m.db();
    // Inserted out of key order: the walk goes by idtoc.
    QVERIFY(insertarEntrada(db, 5, QStringLiteral("NO ESTÁ"), QStringLiteral("Ausente")));
    QVERIFY(insertarEntrada(db, 2, QStringLiteral("RESULTADOS DEL PLAN"), QStringLiteral("Resultados")));
    QVERIFY(insertarEntrada(db, 1, QStringLiteral("INTRODUCCIÓN"), QStringLiteral("Introducción")));
    QVERIFY(insertarEntrada(db, 3, QStringLiteral("ANEXO"), QStringLiteral("Anexo")));
    QVERIFY(insertarEntrada(db, 4, QStringLiteral("CIERRE"), QStringLiteral("Sin línea")));

    Informe inf(m);
    report::EditorTexto &texto = inf.documento.Texto();
    texto.insertarTextoPlano(cuerpo());
    QCOMPARE(texto.paginas(), 8);
    texto.setSelectionStart(texto.longitud());

    inf.documento.CrearToc();
    const QString indice = texto.texto().left(texto.texto().indexOf(QStringLiteral("Fin del índice")));
    // Each numbered line: its text, a dotted leader, a tab to the right edge
    // and the page.
    static const QRegularExpression lider(QStringLiteral(" \\.{10,}\\t"));
    QCOMPARE(QString(indice).replace(lider, QStringLiteral("|")),
             QStringLiteral("Índice\n"
                            "Introducción|2\n"
                            "Resultados|7\n"
                            "Anexo X\n")); // not a number: only the dot and blanks go
    // The line of a heading the document lacks is gone; its row keeps 0.
    const QMap<qint64, int> esperadas { { 1, 2 }, { 2, 7 }, { 3, 8 }, { 4, 0 }, { 5, 0 } };
    QCOMPARE(paginas(db), esperadas);
    QCOMPARE(inf.documento.PaginasToc(), 8);
    QVERIFY(!texto.redibujoSuspendido());
    QCOMPARE(texto.selectionStart(), 0);
    QCOMPARE(texto.selectionLength(), 0);

    // Laid out again on the same pages, nothing changes.
    const QString antes = texto.texto();
    inf.documento.CrearToc();
    QCOMPARE(texto.texto(), antes);
    QCOMPARE(paginas(db), esperadas);

    // The PDF of the page renderer has the heading on the page given.
    REQUIERE_POPPLER();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("toc.pdf"));
    {
        QPdfWriter w(pdf);
        QVERIFY(report::RenderizadorPaginas(texto).imprimir(w));
    }
    QCOMPARE(testsupport::tamanosPaginasPdf(pdf).size(), 8);
    QVERIFY(testsupport::textoPaginaPdf(pdf, 7).contains(QStringLiteral("RESULTADOS DEL PLAN")));
    QVERIFY(!testsupport::textoPaginaPdf(pdf, 6).contains(QStringLiteral("RESULTADOS DEL PLAN")));
    QVERIFY(QRegularExpression(QStringLiteral("Resultados \\.{10,}\\s*7\\n"))
                .match(testsupport::textoPaginaPdf(pdf, 1))
                .hasMatch());
}

void TestToc::contentsLinesThatReadAsTheirHeadings()
{
    ABRIR(m);
    const QSqlDatabase db = m.db();
    for (const auto &[id, titulo] : { std::pair { 1, "1. Introducción" }, std::pair { 2, "2. Resultados" },
                                      std::pair { 3, "3. Anexo ausente" } }) {
        QVERIFY(insertarEntrada(db, id, QString::fromUtf8(titulo), QString::fromUtf8(titulo)));
    }
    const QChar salto = common::TextEditor::PageBreak;
    Informe inf(m);
    report::EditorTexto &texto = inf.documento.Texto();
    texto.insertarTextoPlano(QStringLiteral("Índice\n1. Introducción 0.  \n2. Resultados 0.  \n"
                                            "3. Anexo ausente 0.  \nFin del índice")
                             + salto + QStringLiteral("1. Introducción\nTexto.") + salto
                             + QStringLiteral("Relleno") + salto + QStringLiteral("2. Resultados\nCifras."));
    QCOMPARE(texto.paginas(), 4);

    inf.documento.CrearToc();
    // The headings' pages, not those of their contents lines; the line of
    // the absent heading is gone although it reads as that heading.
    static const QRegularExpression lider(QStringLiteral(" \\.{10,}\\t"));
    const QString indice = texto.texto().left(texto.texto().indexOf(QStringLiteral("Fin del índice")));
    QCOMPARE(QString(indice).replace(lider, QStringLiteral("|")),
             QStringLiteral("Índice\n1. Introducción|2\n2. Resultados|4\n"));
    const QMap<qint64, int> esperadas { { 1, 2 }, { 2, 4 }, { 3, 0 } };
    QCOMPARE(paginas(db), esperadas);
}

void TestToc::emptyTocStillCountsThePages()
{
    ABRIR(m);
    Informe inf(m);
    report::EditorTexto &texto = inf.documento.Texto();
    texto.insertarTextoPlano(cuerpo());
    texto.setSelectionStart(texto.longitud());
    inf.documento.CrearToc();
    QCOMPARE(inf.documento.PaginasToc(), 8);
    QCOMPARE(texto.selectionStart(), 0);
    QCOMPARE(texto.texto(), cuerpo().replace(common::TextEditor::PageBreak, QLatin1Char('\n')));
}

void TestToc::missingTableKeepsTheOldCount()
{
    ABRIR(m);
    Informe inf(m);
    report::EditorTexto &texto = inf.documento.Texto();
    texto.insertarTextoPlano(cuerpo());
    inf.documento.CrearToc();
    QCOMPARE(inf.documento.PaginasToc(), 8);
    QVERIFY(ejecutar(m.db(), QStringLiteral("DROP TABLE toc")));
    texto.insertarSaltoPagina();
    inf.documento.CrearToc();
    QCOMPARE(inf.documento.PaginasToc(), 8);
    QCOMPARE(texto.paginas(), 9);
    QVERIFY(!texto.redibujoSuspendido());
}

VENNICK_TEST_GUI_MAIN(TestToc)
#include "tst_toc.moc"
