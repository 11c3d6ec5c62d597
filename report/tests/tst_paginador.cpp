// The paginator after an edit lays out again only the pages the edit
// reaches; its answers must be those of a layout of the whole document.

#include "charts/tests/support/guimain.h"
#include "report/editortexto.h"
#include "report/guardarinforme.h"
#include "report/odfplano.h"
#include "report/paginador.h"
#include "report/tests/pdfherramientas.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QXmlStreamReader>
#include <QtTest/QtTest>

#include <functional>

using report::EditorTexto;
using report::PosicionPagina;

namespace {

QString parrafos(int n, const QString &prefijo)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << prefijo + QString::number(i) + QStringLiteral(" texto de relleno para llenar la línea entera");
    return l.join(QLatin1Char('\n'));
}

// Three sections (portrait, landscape, portrait), page breaks in the first
// and the last, a table in the second: eight pages.
void llenar(EditorTexto &e)
{
    e.insertarTextoPlano(parrafos(60, QStringLiteral("uno ")));
    e.insertarSaltoPagina();
    e.insertarTextoPlano(parrafos(30, QStringLiteral("dos ")));
    e.insertarSaltoPagina();
    e.insertarTextoPlano(parrafos(5, QStringLiteral("tres ")));
    e.insertarSaltoSeccion(e.longitud());
    e.setSelectionStart(e.longitud());
    e.setOrientacion(1);
    e.insertarTextoPlano(parrafos(20, QStringLiteral("apaisado ")) + QLatin1Char('\n'));
    e.insertarTabla(3, 2);
    e.setTextoCelda(1, 2, 2, QStringLiteral("celda"));
    e.setSelectionStart(e.longitud());
    e.insertarTextoPlano(QStringLiteral("\n") + parrafos(20, QStringLiteral("tras la tabla ")));
    e.insertarSaltoSeccion(e.longitud());
    e.setSelectionStart(e.longitud());
    e.setOrientacion(0);
    e.insertarTextoPlano(parrafos(70, QStringLiteral("cuatro ")));
    e.insertarSaltoPagina();
    e.insertarTextoPlano(QStringLiteral("cierre"));
}

// One section without page breaks: long paragraphs of three lines or so,
// so that pages start inside paragraphs as well as at their start; margins
// that are no whole number of pixels.
void llenarSinSaltos(EditorTexto &e)
{
    e.setPageMarginT(1134);
    e.setPageMarginB(1001);
    QStringList l;
    for (int i = 0; i < 260; ++i)
        l << parrafos(3, QStringLiteral("largo %1.").arg(i)).replace(QLatin1Char('\n'), QLatin1Char(' '));
    e.insertarTextoPlano(l.join(QLatin1Char('\n')));
}

// Every answer of the paginator, as text so that a difference reads well.
QStringList respuestas(const EditorTexto &e, int paso = 7)
{
    const report::Paginador &p = e.paginador();
    QStringList out;
    out << QStringLiteral("paginas %1").arg(p.paginas());
    for (int s = 1; s <= e.numeroSecciones(); ++s)
        out << QStringLiteral("seccion %1 desde %2").arg(s).arg(p.primeraPaginaDeSeccion(s));
    for (int pag = 1; pag <= p.paginas(); ++pag) {
        const QSizeF t = p.tamanoPagina(pag);
        out << QStringLiteral("pagina %1: %2x%3 seccion %4 offsets %5 %6 %7")
                   .arg(pag)
                   .arg(t.width())
                   .arg(t.height())
                   .arg(p.seccionDePagina(pag))
                   .arg(p.offsetDe({ pag, 1, 0 }))
                   .arg(p.offsetDe({ pag, 4, 3 }))
                   .arg(p.offsetEn(pag, QPointF(2000, 3000)));
    }
    QList<int> offsets;
    for (int off = 0; off < e.longitud(); off += paso)
        offsets << off;
    offsets << e.longitud();
    for (int off : offsets) {
        const PosicionPagina pos = p.posicionDe(off);
        int pagina = 0;
        const QRectF r = p.rectanguloCaret(off, &pagina);
        out << QStringLiteral("%1: %2/%3/%4 caret %5 %6,%7 %8")
                   .arg(off)
                   .arg(pos.pagina)
                   .arg(pos.linea)
                   .arg(pos.columna)
                   .arg(pagina)
                   .arg(r.x())
                   .arg(r.y())
                   .arg(r.height());
    }
    return out;
}

// The answers after the edits, then those of a layout of everything (a
// margin set to its own value lays the whole document out again).
void compararConTodo(EditorTexto &e, int paso = 7)
{
    const int antes = e.paginador().maquetaciones();
    const QStringList parcial = respuestas(e, paso);
    QCOMPARE(e.paginador().maquetaciones(), antes + 1);
    e.setPageMarginL(e.PageMarginL());
    const QStringList todo = respuestas(e, paso);
    QCOMPARE(parcial.size(), todo.size());
    for (qsizetype i = 0; i < parcial.size(); ++i)
        QCOMPARE(parcial.at(i), todo.at(i));
}

int offsetDeTexto(EditorTexto &e, const QString &texto)
{
    const int p = e.find(texto, 0);
    if (p < 0)
        qFatal("no se encuentra %s", qPrintable(texto));
    return p;
}

// About two thirds of page 1 in paragraphs, a picture alto pixels high with
// its caption, then what follows it: "texto" (paragraphs), "titulo" (a
// heading, then paragraphs), "negrita" (the same with a line in bold type for
// heading), "salto" (a page break, then paragraphs), "tituloAntes"
// (paragraphs, with a heading right before the picture) or "dosPuntos" (the
// paragraph before it introduces it with a colon).
void conImagen(EditorTexto &e, const QString &despues, int alto)
{
    const QString parrafo = QStringLiteral("<p style=\"margin-top:0px; margin-bottom:4px;\">%1 %2 texto de "
                                           "relleno para llenar la línea</p>");
    QString html;
    for (int i = 0; i < 30; ++i)
        html += parrafo.arg(QStringLiteral("antes")).arg(i);
    if (despues == u"tituloAntes")
        html += QStringLiteral("<h3>Un título</h3>");
    else if (despues == u"dosPuntos")
        html += QStringLiteral("<p style=\"margin-top:0px; margin-bottom:4px;\">y la fórmula que sigue:</p>");
    html += QStringLiteral("<p align=\"center\" style=\"margin-top:6px;\">@grafico@</p>"
                           "<p align=\"center\"><i>Gráfico: el pie de la imagen.</i></p>");
    if (despues == u"titulo")
        html += QStringLiteral("<h3>Un título</h3>");
    else if (despues == u"negrita")
        html += QStringLiteral("<p><b>Un título en negrita</b></p>");
    for (int i = 0; i < 40; ++i)
        html += parrafo.arg(QStringLiteral("despues")).arg(i);
    e.cargarHtml(html);
    if (despues == u"salto") {
        e.setSelectionStart(offsetDeTexto(e, QStringLiteral("despues 0 ")));
        e.insertarSaltoPagina();
    }
    e.setSelectionStart(offsetDeTexto(e, QStringLiteral("@grafico@")));
    e.setSelectionLength(9);
    QImage foto(400, alto, QImage::Format_RGB32);
    foto.fill(QColor(0, 128, 128));
    e.insertarImagen(foto, 100, 100);
}

// conImagen's document with escrito typed right after the picture, as the
// keys type it (Enter is "\n").
void conImagenYEscrito(EditorTexto &e, const QString &documento, int alto, const QString &escrito)
{
    conImagen(e, documento, alto);
    if (!escrito.isEmpty()) {
        e.setSelectionStart(int(e.texto().indexOf(QChar::ObjectReplacementCharacter)) + 1);
        e.setSelectedText(escrito);
    }
}

// Whether that picture would fit at page 1's foot but for its caption: as it
// lies when its caption is no caption (not centred).
bool cabeSinSuPie(const QString &documento, int alto, const QString &escrito)
{
    EditorTexto e;
    conImagenYEscrito(e, documento, alto, escrito);
    QTextCursor c(e.documento());
    c.setPosition(offsetDeTexto(e, QStringLiteral("Gráfico:")));
    QTextBlockFormat izquierda;
    izquierda.setAlignment(Qt::AlignLeft);
    c.mergeBlockFormat(izquierda);
    const report::Paginador &p = e.paginador();
    return p.posicionDe(int(e.texto().indexOf(QChar::ObjectReplacementCharacter))).pagina == 1
        && p.posicionDe(offsetDeTexto(e, QStringLiteral("Gráfico:"))).pagina == 2;
}

// Loads html and puts a picture ancho x alto pixels at each "@grafico@".
void cargarConImagenes(EditorTexto &e, const QString &html, int ancho, int alto, const QColor &color)
{
    e.cargarHtml(html);
    QImage imagen(ancho, alto, QImage::Format_RGB32);
    imagen.fill(color);
    for (int p = e.find(QStringLiteral("@grafico@"), 0); p >= 0; p = e.find(QStringLiteral("@grafico@"), p)) {
        e.setSelectionStart(p);
        e.setSelectionLength(9);
        e.insertarImagen(imagen, 100, 100);
    }
}

// A paragraph "b%1 p%2 " of two lines.
QString parrafoDeDosLineas()
{
    return QStringLiteral(
        "<p style=\"margin-bottom:4px;\">b%1 p%2 texto de relleno que ocupa algo más de una línea entera de la "
        "página, para que los párrafos tengan dos líneas</p>");
}

// One section without page breaks where nearly every page starts with a
// floated chart: twelve runs of paragraphs ("b3 p4 " the fifth of the fourth),
// each followed by a chart more than half a page high, every other one with a caption
// ("Gráfico 3."), and the third run by a heading.
void graficosSinSaltos(EditorTexto &e)
{
    const QString parrafo = parrafoDeDosLineas();
    QString html;
    for (int k = 0; k < 12; ++k) {
        for (int i = 0; i < 9 + k % 3; ++i)
            html += parrafo.arg(k).arg(i);
        if (k == 3)
            html += QStringLiteral("<h3>Título</h3>");
        html += QStringLiteral("<p align=\"center\">@grafico@</p>");
        if (k % 2 == 0)
            html += QStringLiteral("<p align=\"center\">Gráfico %1.</p>").arg(k);
    }
    cargarConImagenes(e, html, 400, 540, Qt::darkBlue);
}

// The paragraph of run k that the heading of the run goes before.
int titulo(int k)
{
    return (4 * k) % (9 + k % 3);
}

// Twelve runs of paragraphs ("b3 p4 " the fifth of the fourth), each followed
// by a chart alto pixels high (every other one with a caption), and a
// heading ("Título 3") in each run before its paragraph titulo(k), so that
// the text that floats move brings some headings to a page's foot.
void titulosEntreGraficos(EditorTexto &e, int alto)
{
    const QString parrafo = parrafoDeDosLineas();
    QString html;
    for (int k = 0; k < 12; ++k) {
        for (int i = 0; i < 9 + k % 3; ++i) {
            if (i == titulo(k))
                html += QStringLiteral("<h3>Título %1</h3>").arg(k);
            html += parrafo.arg(k).arg(i);
        }
        html += QStringLiteral("<p align=\"center\">@grafico@</p>");
        if (k % 2 == 0)
            html += QStringLiteral("<p align=\"center\">Gráfico %1.</p>").arg(k);
    }
    cargarConImagenes(e, html, 400, alto, Qt::darkBlue);
}

// Six pictures, each after a run of paragraphs of its own length and
// followed by its caption and paragraphs (the third by a heading).
void conImagenes(EditorTexto &e)
{
    const QString parrafo
        = QStringLiteral("<p style=\"margin-bottom:4px;\">p%1 relleno para llenar la línea</p>");
    QString html;
    for (int k = 0; k < 6; ++k) {
        for (int i = 0; i < 17 + 7 * k; ++i)
            html += parrafo.arg(i);
        html += QStringLiteral("<p align=\"center\">@grafico@</p><p align=\"center\">Gráfico %1.</p>").arg(k);
        if (k == 2)
            html += QStringLiteral("<h3>Título</h3>");
        for (int i = 0; i < 12; ++i)
            html += parrafo.arg(i);
    }
    cargarConImagenes(e, html, 300, 420, Qt::darkCyan);
}

// Every offset has a place of its own on a page, and that place gives it back.
void cadaOffsetEnSuSitio(const EditorTexto &e)
{
    const report::Paginador &p = e.paginador();
    QSet<QString> vistos;
    for (int off = 0; off <= e.longitud(); ++off) {
        const PosicionPagina pos = p.posicionDe(off);
        QVERIFY2(pos.pagina >= 1 && pos.pagina <= p.paginas(), qPrintable(QString::number(off)));
        QCOMPARE(p.offsetDe(pos), off);
        const QString donde = QStringLiteral("%1/%2/%3").arg(pos.pagina).arg(pos.linea).arg(pos.columna);
        QVERIFY2(!vistos.contains(donde), qPrintable(donde));
        vistos.insert(donde);
    }
}

// Per page, how many pixels of the picture's colour it paints.
QList<int> pixelesDeImagen(const EditorTexto &e)
{
    QList<int> out;
    for (int pag = 1; pag <= e.paginador().paginas(); ++pag) {
        const QSizeF t = e.paginador().tamanoPagina(pag) / 15.0;
        QImage img(t.toSize(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        painter.scale(1 / 15.0, 1 / 15.0);
        e.paginador().pintarPagina(painter, pag);
        painter.end();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == qRgb(0, 128, 128);
        out << n;
    }
    return out;
}

using Edicion = std::function<void(EditorTexto &)>;

// Writes texto where donde starts.
Edicion escribirEn(const QString &donde, const QString &texto)
{
    return [=](EditorTexto &e) {
        e.setSelectionStart(offsetDeTexto(e, donde));
        e.setSelectedText(texto);
    };
}

} // namespace

Q_DECLARE_METATYPE(Edicion)

class TestPaginador : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editionMatchesWholeLayout_data();
    void editionMatchesWholeLayout();
    void randomEditsMatchWholeLayout_data();
    void randomEditsMatchWholeLayout();
    void typingPutOffMatchesWholeLayout_data();
    void typingPutOffMatchesWholeLayout();
    void spacingAtThePageTop_data();
    void spacingAtThePageTop();
    void pictureThatDoesNotFitLetsTextFill_data();
    void pictureThatDoesNotFitLetsTextFill();
    void tableKeepsItsFirstRowsTogether();
    void tableLeavesNoRowAloneNorSplitsOne();
    void floatsMatchWholeLayout_data();
    void floatsMatchWholeLayout();
    void captionKeepsWithItsPictureBesideTypedText_data();
    void captionKeepsWithItsPictureBesideTypedText();
    void captionNeverStartsAPageAlone_data();
    void captionNeverStartsAPageAlone();
    void savedDocumentsKeepAChartWithItsCaption();
    void headingKeepsWithWhatFollowsOnTheFloatedPage_data();
    void headingKeepsWithWhatFollowsOnTheFloatedPage();
};

void TestPaginador::editionMatchesWholeLayout_data()
{
    QTest::addColumn<Edicion>("edicion");
    const auto borrarEntre = [](const QString &desde, const QString &hasta) {
        return Edicion([=](EditorTexto &e) {
            const int a = offsetDeTexto(e, desde);
            e.setSelectionStart(a);
            e.setSelectionLength(offsetDeTexto(e, hasta) - a);
            e.deleteSelection();
        });
    };
    QTest::newRow("typing inside a page") << escribirEn(QStringLiteral("uno 30 "), QStringLiteral("x"));
    QTest::newRow("a word replaced by a wider one of its length") << Edicion([](EditorTexto &e) {
        e.setSelectionStart(offsetDeTexto(e, QStringLiteral("uno 30 ")));
        e.setSelectionLength(40);
        e.setSelectedText(QString(40, QLatin1Char('M')));
    });
    QTest::newRow("typing a paragraph that takes a new page")
        << escribirEn(QStringLiteral("dos 29 "), parrafos(40, QStringLiteral("nuevo ")) + QLatin1Char('\n'));
    QTest::newRow("typing at the start of a page after a break")
        << escribirEn(QStringLiteral("dos 0 "), QStringLiteral("y"));
    QTest::newRow("typing in a table cell") << escribirEn(QStringLiteral("celda"), QStringLiteral("otra "));
    QTest::newRow("deleting across a page break")
        << borrarEntre(QStringLiteral("uno 59 "), QStringLiteral("dos 3 "));
    QTest::newRow("deleting across a section boundary")
        << borrarEntre(QStringLiteral("tres 2 "), QStringLiteral("apaisado 4 "));
    QTest::newRow("deleting the whole landscape section")
        << borrarEntre(QStringLiteral("apaisado 0 "), QStringLiteral("cuatro 0 "));
    QTest::newRow("inserting a page break") << Edicion([](EditorTexto &e) {
        e.setSelectionStart(offsetDeTexto(e, QStringLiteral("uno 20 ")));
        e.insertarSaltoPagina();
    });
    QTest::newRow("inserting a section break") << Edicion(
        [](EditorTexto &e) { e.insertarSaltoSeccion(offsetDeTexto(e, QStringLiteral("cuatro 10 "))); });
    QTest::newRow("changing a section's size") << Edicion([](EditorTexto &e) {
        e.setSeccionActual(2);
        e.setPageHeight(e.PageHeight() - 2000);
    });
    QTest::newRow("turning the last section landscape") << Edicion([](EditorTexto &e) {
        e.setSeccionActual(3);
        e.setOrientacion(1);
    });
    QTest::newRow("two edits before the next question") << Edicion([](EditorTexto &e) {
        e.setSelectionStart(offsetDeTexto(e, QStringLiteral("cuatro 60 ")));
        e.setSelectedText(QStringLiteral("más texto "));
        e.setSelectionStart(offsetDeTexto(e, QStringLiteral("uno 5 ")));
        e.setSelectionLength(300);
        e.deleteSelection();
    });
    QTest::newRow("appending at the end") << Edicion([](EditorTexto &e) {
        e.setSelectionStart(e.longitud());
        e.setSelectedText(QStringLiteral("\n") + parrafos(50, QStringLiteral("final ")));
    });
}

void TestPaginador::editionMatchesWholeLayout()
{
    QFETCH(Edicion, edicion);
    EditorTexto e;
    llenar(e);
    QVERIFY(e.paginas() >= 8);
    edicion(e);
    compararConTodo(e);
}

void TestPaginador::randomEditsMatchWholeLayout_data()
{
    QTest::addColumn<QString>("documento");
    QTest::addColumn<quint32>("semilla");
    QTest::newRow("sections and page breaks") << "saltos" << 20261216u;
    QTest::newRow("one long run of paragraphs") << "parrafos" << 20261216u;
    QTest::newRow("pictures that float") << "imagenes" << 20261216u;
    QTest::newRow("a floated chart on nearly every page") << "graficos" << 20261216u;
    QTest::newRow("headings between floated charts") << "titulos" << 20261216u;
    // Runs where a heading's place depended on the layout before the
    // pictures floated, from the start of the section.
    for (const quint32 semilla : { 21u, 22u })
        QTest::addRow("pictures that float, seed %u", semilla) << "imagenes" << semilla;
    for (const quint32 semilla : { 15u, 22u, 25u, 33u, 37u })
        QTest::addRow("a floated chart on nearly every page, seed %u", semilla) << "graficos" << semilla;
}

// Short runs of random edits (typing, paragraph ends, deletions, page breaks),
// each run followed by the comparison.
void TestPaginador::randomEditsMatchWholeLayout()
{
    QFETCH(QString, documento);
    QFETCH(quint32, semilla);
    EditorTexto e;
    if (documento == u"saltos")
        llenar(e);
    else if (documento == u"parrafos")
        llenarSinSaltos(e);
    else if (documento == u"graficos")
        graficosSinSaltos(e);
    else if (documento == u"titulos")
        titulosEntreGraficos(e, 580);
    else
        conImagenes(e);
    QVERIFY(e.paginas() >= 6);
    QRandomGenerator azar(semilla);
    for (int ronda = 0; ronda < 25; ++ronda) {
        const int ediciones = 1 + int(azar.bounded(3));
        QStringList hechas;
        for (int k = 0; k < ediciones; ++k) {
            const int donde = int(azar.bounded(e.longitud() + 1));
            e.setSelectionStart(donde);
            switch (azar.bounded(5)) {
            case 0:
                e.setSelectedText(QStringLiteral("palabra "));
                hechas << QStringLiteral("escribir en %1").arg(donde);
                break;
            case 1:
                e.setSelectedText(QStringLiteral("\n"));
                hechas << QStringLiteral("párrafo en %1").arg(donde);
                break;
            case 2: {
                const int n = std::min(int(azar.bounded(1, 400)), e.longitud() - donde);
                e.setSelectionLength(n);
                e.deleteSelection();
                hechas << QStringLiteral("borrar %1 en %2").arg(n).arg(donde);
                break;
            }
            case 3:
                if (!e.caretInTable()) {
                    e.insertarSaltoPagina();
                    hechas << QStringLiteral("salto en %1").arg(donde);
                }
                break;
            default:
                e.setSelectedText(parrafos(8, QStringLiteral("relleno ")));
                hechas << QStringLiteral("relleno en %1").arg(donde);
                break;
            }
        }
        compararConTodo(e, 23);
        if (QTest::currentTestFailed()) {
            qWarning().noquote() << QStringLiteral("ronda %1:").arg(ronda)
                                 << hechas.join(QStringLiteral(", "));
            return;
        }
    }
}

void TestPaginador::typingPutOffMatchesWholeLayout_data()
{
    QTest::addColumn<QString>("documento");
    QTest::addColumn<bool>("avanzar"); // the view's steps lay the rest out, else a question outside
    for (const bool avanzar : { true, false }) {
        const char *como = avanzar ? "laid out by steps" : "laid out by a question";
        QTest::addRow("one long run of paragraphs, %s", como) << "parrafos" << avanzar;
        QTest::addRow("sections and page breaks, %s", como) << "saltos" << avanzar;
        QTest::addRow("pictures that float, %s", como) << "imagenes" << avanzar;
        QTest::addRow("headings between floated charts, %s", como) << "titulos" << avanzar;
    }
}

// Typing as the page view asks (the layout after each key put off past a few
// pages): where the text is typed the answers are the final ones at once,
// and once the pages put off are laid out, by the view's steps or by a
// question outside the view, every answer is that of a whole layout.
void TestPaginador::typingPutOffMatchesWholeLayout()
{
    QFETCH(QString, documento);
    QFETCH(bool, avanzar);
    EditorTexto e;
    if (documento == u"saltos")
        llenar(e);
    else if (documento == u"parrafos")
        llenarSinSaltos(e);
    else if (documento == u"titulos")
        titulosEntreGraficos(e, 580);
    else
        conImagenes(e);
    QVERIFY(e.paginas() >= 6);
    const report::Paginador &p = e.paginador();
    QRandomGenerator azar(20261225u);
    bool aplazado = false;
    for (int ronda = 0; ronda < 3; ++ronda) {
        // A word at a time, on a page well before the end, till lines wrap.
        int donde = e.offsetDe({ 1 + int(azar.bounded(std::max(1, e.paginas() / 2))), 3, 5 });
        for (int k = 0; k < 30; ++k) {
            e.setSelectionStart(donde);
            e.insertarTextoPlano(QStringLiteral("palabra "));
            donde += 8;
            PosicionPagina vista;
            {
                const report::Paginador::Provisional provisional(p);
                vista = e.posicionEntrada();
                aplazado = aplazado || p.pendiente();
            }
            // Where the caret is, the answer is already the final one.
            if (k % 13 == 0) {
                const PosicionPagina final = e.posicionEntrada();
                QCOMPARE(vista.pagina, final.pagina);
                QCOMPARE(vista.linea, final.linea);
                QCOMPARE(vista.columna, final.columna);
            }
        }
        if (avanzar) {
            int pasos = 0;
            while (p.avanzar())
                QVERIFY(++pasos < 1000);
            QVERIFY(!p.pendiente());
        }
        const QStringList parcial = respuestas(e, 23);
        QVERIFY(!p.pendiente());
        e.setPageMarginL(e.PageMarginL());
        const QStringList todo = respuestas(e, 23);
        QCOMPARE(parcial.size(), todo.size());
        for (qsizetype i = 0; i < parcial.size(); ++i)
            QCOMPARE(parcial.at(i), todo.at(i));
    }
    // In one long run the typing wraps lines and the layout is put off.
    if (documento == u"parrafos")
        QVERIFY(aplazado);
}

void TestPaginador::spacingAtThePageTop_data()
{
    QTest::addColumn<QString>("antes"); // what comes before "dos": "parrafo", "tabla" or "seccion"
    QTest::addColumn<int>("espacioDespues"); // pixels after the paragraph before
    QTest::addColumn<int>("espacioAntes"); // pixels before "dos"
    QTest::addColumn<int>("arriba"); // pixels from the page's top to the first line
    // The top margin is 1440 twips, 96 pixels.
    QTest::newRow("no spacing") << "parrafo" << 0 << 0 << 96;
    QTest::newRow("space before") << "parrafo" << 0 << 10 << 106;
    QTest::newRow("space after the previous") << "parrafo" << 40 << 0 << 136;
    QTest::newRow("the larger of both") << "parrafo" << 40 << 10 << 136;
    QTest::newRow("after a table") << "tabla" << 40 << 10 << 96;
    QTest::newRow("a section's start") << "seccion" << 40 << 10 << 96;
}

// The first line after a page break lies where a layout of the whole
// section puts it: below the top margin by the paragraph spacing there.
void TestPaginador::spacingAtThePageTop()
{
    QFETCH(QString, antes);
    QFETCH(int, espacioDespues);
    QFETCH(int, espacioAntes);
    QFETCH(int, arriba);
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("uno"));
    if (antes == u"tabla") {
        // "dos" right after the table, with a page break before it.
        e.insertarTextoPlano(QStringLiteral("\n"));
        e.insertarTabla(1, 1);
        e.setSelectionStart(e.longitud());
        e.insertarTextoPlano(QStringLiteral("dos"));
        QTextCursor c(e.documento());
        c.setPosition(offsetDeTexto(e, QStringLiteral("dos")));
        QTextBlockFormat salto;
        salto.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        c.mergeBlockFormat(salto);
    } else {
        e.insertarTextoPlano(QStringLiteral("\ndos"));
        const int dos = offsetDeTexto(e, QStringLiteral("dos"));
        if (antes == u"seccion") {
            e.insertarSaltoSeccion(dos);
        } else {
            e.setSelectionStart(dos);
            e.insertarSaltoPagina();
        }
    }
    QTextCursor c(e.documento());
    c.setPosition(offsetDeTexto(e, QStringLiteral("dos")));
    QTextBlockFormat f;
    f.setTopMargin(espacioAntes);
    c.mergeBlockFormat(f);
    c.movePosition(QTextCursor::PreviousBlock);
    f = QTextBlockFormat();
    f.setBottomMargin(espacioDespues);
    c.mergeBlockFormat(f);

    const int pos = offsetDeTexto(e, QStringLiteral("dos"));
    int pagina = 0;
    const QRectF r = e.paginador().rectanguloCaret(pos, &pagina);
    QCOMPARE(pagina, 2);
    QVERIFY2(std::abs(r.y() - arriba * 15.0) < 1, qPrintable(QString::number(r.y())));
    QCOMPARE(e.paginas(), 2);
    QCOMPARE(e.paginador().offsetDe({ 2, 1, 0 }), pos);
    QCOMPARE(e.paginador().offsetEn(2, QPointF(1000, r.center().y())), pos);
}

void TestPaginador::pictureThatDoesNotFitLetsTextFill_data()
{
    QTest::addColumn<QString>("despues");
    QTest::addColumn<int>("alto"); // pixels; a page holds 930
    QTest::addColumn<int>("paginaImagen");
    QTest::addColumn<int>("paginaTexto"); // of the first paragraph after it
    QTest::addColumn<bool>("llena"); // the text after it fills the page before
    QTest::newRow("body text after it fills the page") << "texto" << 500 << 2 << 1 << true;
    QTest::newRow("a picture that fits stays in place") << "texto" << 100 << 1 << 1 << false;
    QTest::newRow("a heading after it") << "titulo" << 500 << 2 << 2 << false;
    // The text fills the page after the heading, which keeps with it there.
    QTest::newRow("a heading right before it") << "tituloAntes" << 500 << 2 << 1 << true;
    QTest::newRow("a line in bold type after it") << "negrita" << 500 << 2 << 2 << false;
    QTest::newRow("a page break after it") << "salto" << 500 << 2 << 3 << false;
    QTest::newRow("a picture taller than a page") << "texto" << 1000 << 1 << 2 << false;
    // "…la fórmula que sigue:": the text after the picture does not go before it.
    QTest::newRow("introduced by a colon") << "dosPuntos" << 500 << 2 << 2 << false;
}

// The picture starts the next page; the body text after it takes the space
// it left, in its order, nothing lost or shown twice; the editor's text keeps
// its order.
void TestPaginador::pictureThatDoesNotFitLetsTextFill()
{
    QFETCH(QString, despues);
    QFETCH(int, alto);
    QFETCH(int, paginaImagen);
    QFETCH(int, paginaTexto);
    QFETCH(bool, llena);
    EditorTexto e;
    conImagen(e, despues, alto);
    const QString texto = e.texto();
    const report::Paginador &p = e.paginador();
    const bool cabe = alto < 930;
    const int imagen = int(texto.indexOf(QChar::ObjectReplacementCharacter));
    const int inicioPie = offsetDeTexto(e, QStringLiteral("Gráfico:"));
    const PosicionPagina enImagen = p.posicionDe(imagen);
    QCOMPARE(enImagen.pagina, paginaImagen);
    if (paginaImagen > 1)
        QCOMPARE(enImagen.linea, 1);
    const PosicionPagina pie = p.posicionDe(inicioPie);
    if (cabe) {
        QCOMPARE(pie.pagina, paginaImagen);
        QCOMPARE(pie.linea, enImagen.linea + 1);
    }
    QCOMPARE(p.posicionDe(offsetDeTexto(e, QStringLiteral("despues 0 "))).pagina, paginaTexto);

    // The paragraphs but the picture and its caption, in their order on the
    // pages; those on the picture's page after it.
    QList<int> inicios;
    for (qsizetype i = 0; i < texto.size(); i = texto.indexOf(QLatin1Char('\n'), i) + 1) {
        if (i != imagen && i != inicioPie)
            inicios << int(i);
        if (texto.indexOf(QLatin1Char('\n'), i) < 0)
            break;
    }
    for (qsizetype k = 1; k < inicios.size(); ++k) {
        const PosicionPagina a = p.posicionDe(inicios.at(k - 1));
        const PosicionPagina b = p.posicionDe(inicios.at(k));
        QVERIFY2(b.pagina > a.pagina || (b.pagina == a.pagina && b.linea > a.linea),
                 qPrintable(texto.mid(inicios.at(k), 12)));
        if (cabe && b.pagina == paginaImagen && inicios.at(k) > imagen)
            QVERIFY(b.linea > pie.linea);
    }
    if (llena) {
        // The page before holds text down to its foot: less than two lines are left.
        const int ultima = p.offsetDe({ paginaImagen - 1, 999, 0 });
        const QRectF r = p.rectanguloCaret(ultima);
        QVERIFY2(r.bottom() > e.PageHeight() - e.PageMarginB() - 2 * r.height(),
                 qPrintable(QString::number(r.bottom())));
    }
    cadaOffsetEnSuSitio(e);
    if (cabe) {
        const QList<int> pixeles = pixelesDeImagen(e);
        for (int pag = 1; pag <= pixeles.size(); ++pag)
            QCOMPARE(pixeles.at(pag - 1), pag == paginaImagen ? 400 * alto : 0);
    }
    QCOMPARE(e.texto(), texto);
}

// A table never leaves its header, or its header and first row, alone at a
// page's foot, wherever the text before it ends: a header and one row, and
// a header and six rows.
void TestPaginador::tableKeepsItsFirstRowsTogether()
{
    const QString parrafo
        = QStringLiteral("<p style=\"margin-top:0px; margin-bottom:4px;\">relleno %1 texto de "
                         "relleno para llenar la línea</p>");
    for (int filas : { 1, 6 }) {
        for (int n = 30; n < 60; ++n) {
            QString html;
            for (int i = 0; i < n; ++i)
                html += parrafo.arg(i);
            html += QStringLiteral("<table border=\"1\"><tr><th>cabecera</th><th>2024</th></tr>");
            for (int f = 1; f <= filas; ++f)
                html += QStringLiteral("<tr><td>fila%1</td><td>1.000</td></tr>").arg(f);
            html += QStringLiteral("</table><p>fin</p>");
            EditorTexto e;
            e.cargarHtml(html);
            const report::Paginador &p = e.paginador();
            const int cabecera = p.posicionDe(offsetDeTexto(e, QStringLiteral("cabecera"))).pagina;
            const QString tercera = QStringLiteral("fila%1").arg(std::min(2, filas));
            const int fila = p.posicionDe(offsetDeTexto(e, tercera)).pagina;
            QVERIFY2(cabecera == fila, qPrintable(QStringLiteral("%1 filas, %2 párrafos").arg(filas).arg(n)));
        }
    }
}

// Wherever a table falls, no row is split across two pages and a break
// inside a table leaves two rows or more on either side: rows of one line
// and rows whose cells run over three lines, a table that fits a page and
// one that runs over two or three.
void TestPaginador::tableLeavesNoRowAloneNorSplitsOne()
{
    for (const int filas : { 9, 44 }) {
        const QString parrafo
            = QStringLiteral("<p style=\"margin-top:0px; margin-bottom:4px;\">relleno %1 texto de "
                             "relleno para llenar la línea</p>");
        const QString largo
            = QStringLiteral("concepto de la fila con un texto que ocupa varias líneas de su celda");
        // "altas": the first cells run over three lines; "grandes": the
        // first cells' line is taller than the figures' beside it.
        for (const QString &filasDe : { QStringLiteral("de una línea"), QStringLiteral("altas"),
                                        QStringLiteral("grandes") }) {
            const bool altas = filasDe == u"altas";
            for (int n = 25; n < 60; ++n) {
                QString html;
                for (int i = 0; i < n; ++i)
                    html += parrafo.arg(i);
                html += QStringLiteral(
                    "<table border=\"1\" width=\"300\"><tr><th>cabecera</th><th>2024</th></tr>");
                for (int f = 1; f <= filas; ++f)
                    html += QStringLiteral("<tr><td%3>inicio%1 %2 fin%1</td><td>cifra%1</td></tr>")
                                .arg(f)
                                .arg(altas ? largo : QString())
                                .arg(filasDe == u"grandes" ? QStringLiteral(" style=\"font-size:18pt\"")
                                                            : QString());
                html += QStringLiteral("</table><p>fin</p>");
                EditorTexto e;
                e.cargarHtml(html);
                const report::Paginador &p = e.paginador();
                const QString caso = QStringLiteral("%1 párrafos, %2 filas %3")
                                         .arg(n)
                                         .arg(filas)
                                         .arg(filasDe);
                QList<int> paginas;
                for (int f = 1; f <= filas; ++f) {
                    const int inicio
                        = p.posicionDe(offsetDeTexto(e, QStringLiteral("inicio%1 ").arg(f))).pagina;
                    const int fin = p.posicionDe(offsetDeTexto(e, QStringLiteral("fin%1").arg(f))).pagina;
                    const int cifra = p.posicionDe(offsetDeTexto(e, QStringLiteral("cifra%1").arg(f))).pagina;
                    QVERIFY2(inicio == fin && fin == cifra,
                             qPrintable(caso + QStringLiteral(": fila %1 partida").arg(f)));
                    paginas << inicio;
                }
                // Each page's run of rows, when the table breaks, holds two or more.
                for (int f = 0, desde = 0; f <= filas; ++f) {
                    if (f < filas && paginas.at(f) == paginas.at(desde))
                        continue;
                    QVERIFY2(
                        f - desde >= 2 || paginas.first() == paginas.last(),
                        qPrintable(caso + QStringLiteral(": la fila %1 sola en su página").arg(desde + 1)));
                    desde = f;
                }
            }
        }
    }
}

void TestPaginador::floatsMatchWholeLayout_data()
{
    QTest::addColumn<QString>("documento"); // "una": one picture; "graficos": a chart on nearly every page
    QTest::addColumn<Edicion>("edicion");
    const auto borrar = [](const QString &desde, int n) {
        return Edicion([=](EditorTexto &e) {
            e.setSelectionStart(offsetDeTexto(e, desde));
            e.setSelectionLength(n);
            e.deleteSelection();
        });
    };
    const auto enGraficos = [](const char *nombre, const Edicion &edicion) {
        QTest::newRow(nombre) << QStringLiteral("graficos") << edicion;
    };
    enGraficos("typing in the text a chart heads", escribirEn(QStringLiteral("b6 p8 "), QStringLiteral("x")));
    enGraficos("typing in the text moved before a chart", escribirEn(QStringLiteral("b6 p1 "), QStringLiteral("x")));
    enGraficos("a paragraph in the text moved before a chart",
               escribirEn(QStringLiteral("b6 p1 "), parrafos(2, QStringLiteral("nuevo ")) + QLatin1Char('\n')));
    enGraficos("typing in a caption", escribirEn(QStringLiteral("Gráfico 6."), QStringLiteral("Otro ")));
    enGraficos("deleting a caption", borrar(QStringLiteral("Gráfico 6."), 11));
    enGraficos("deleting a chart", Edicion([](EditorTexto &e) {
        e.setSelectionStart(offsetDeTexto(e, QStringLiteral("Gráfico 6.")) - 2);
        e.setSelectionLength(1);
        e.deleteSelection();
    }));
    enGraficos("deleting across a chart", Edicion([](EditorTexto &e) {
        const int a = offsetDeTexto(e, QStringLiteral("b5 p7 "));
        e.setSelectionStart(a);
        e.setSelectionLength(offsetDeTexto(e, QStringLiteral("b6 p2 ")) - a);
        e.deleteSelection();
    }));
    enGraficos("typing the last paragraphs of a run", escribirEn(QStringLiteral("b8 p8 "), QString(300, u'y')));
    enGraficos("typing in the heading", escribirEn(QStringLiteral("Título"), QStringLiteral("Nuevo ")));
    enGraficos("a page break before a chart", Edicion([](EditorTexto &e) {
        e.setSelectionStart(offsetDeTexto(e, QStringLiteral("b7 p3 ")));
        e.insertarSaltoPagina();
    }));
    enGraficos("typing on two pages", Edicion([](EditorTexto &e) {
        escribirEn(QStringLiteral("b9 p2 "), QStringLiteral("más "))(e);
        escribirEn(QStringLiteral("b4 p5 "), QStringLiteral("otra "))(e);
    }));
    const auto enUna = [](const char *nombre, const Edicion &edicion) {
        QTest::newRow(nombre) << QStringLiteral("una") << edicion;
    };
    enUna("typing before the picture", escribirEn(QStringLiteral("antes 3 "), QStringLiteral("una palabra ")));
    enUna("a paragraph before it: less text fills",
          escribirEn(QStringLiteral("antes 3 "), parrafos(4, QStringLiteral("nuevo ")) + QLatin1Char('\n')));
    enUna("typing in the text that fills", escribirEn(QStringLiteral("despues 2 "), QStringLiteral("otra ")));
    enUna("typing after the picture", escribirEn(QStringLiteral("despues 35 "), QStringLiteral("x")));
    enUna("deleting text before: the picture fits", Edicion([](EditorTexto &e) {
        const int a = offsetDeTexto(e, QStringLiteral("antes 2 "));
        e.setSelectionStart(a);
        e.setSelectionLength(offsetDeTexto(e, QStringLiteral("antes 25 ")) - a);
        e.deleteSelection();
    }));
    enUna("deleting the picture", Edicion([](EditorTexto &e) {
        e.setSelectionStart(int(e.texto().indexOf(QChar::ObjectReplacementCharacter)));
        e.setSelectionLength(1);
        e.deleteSelection();
    }));
    enUna("a page break in the text that fills", Edicion([](EditorTexto &e) {
        e.setSelectionStart(offsetDeTexto(e, QStringLiteral("despues 4 ")));
        e.insertarSaltoPagina();
    }));
}

// With floated pictures the layout after an edit answers as one of the whole
// document.
void TestPaginador::floatsMatchWholeLayout()
{
    QFETCH(QString, documento);
    QFETCH(Edicion, edicion);
    EditorTexto e;
    if (documento == u"graficos") {
        graficosSinSaltos(e);
        // The fixture holds what it is for: pages that a floated chart starts.
        int conGrafico = 0;
        for (int pag = 2; pag <= e.paginas(); ++pag)
            conGrafico += e.texto().at(e.paginador().offsetDe({ pag, 1, 0 })) == QChar::ObjectReplacementCharacter;
        QVERIFY2(conGrafico >= 6 && e.paginador().flotados().size() >= 6, qPrintable(QString::number(conGrafico)));
    } else {
        conImagen(e, QStringLiteral("texto"), 500);
        e.setSelectionStart(e.longitud());
        e.setSelectedText(QStringLiteral("\n") + parrafos(120, QStringLiteral("cola ")));
    }
    (void)e.paginas();
    edicion(e);
    compararConTodo(e, 3);
}

// Text typed beside a picture that moves to the next page, as the keys type
// it (Enter is "\n"): the caption stays with its picture, whatever was typed
// before or after the picture, in its paragraph or in one of its own.
void TestPaginador::captionKeepsWithItsPictureBesideTypedText_data()
{
    QTest::addColumn<QString>("donde"); // before or after the picture
    QTest::addColumn<QString>("escrito");
    const QString frase = QStringLiteral("Texto escrito junto al gráfico por el usuario");
    QTest::newRow("a paragraph after the picture") << "tras" << QStringLiteral("\n") + frase;
    QTest::newRow("a paragraph before the picture") << "antes" << frase + QStringLiteral("\n");
    QTest::newRow("in the picture's line, after it") << "tras" << QStringLiteral(" ") + frase;
    QTest::newRow("in the picture's line, before it") << "antes" << frase + QStringLiteral(" ");
    QTest::newRow("two paragraphs after the picture")
        << "tras" << QStringLiteral("\n") + frase + QStringLiteral("\n") + frase;
}

void TestPaginador::captionKeepsWithItsPictureBesideTypedText()
{
    QFETCH(QString, donde);
    QFETCH(QString, escrito);
    EditorTexto e;
    conImagen(e, QStringLiteral("texto"), 500);
    const int imagen = int(e.texto().indexOf(QChar::ObjectReplacementCharacter));
    e.setSelectionStart(donde == u"tras" ? imagen + 1 : imagen);
    e.setSelectionLength(0);
    e.setSelectedText(escrito);
    const report::Paginador &p = e.paginador();
    const PosicionPagina enImagen = p.posicionDe(int(e.texto().indexOf(QChar::ObjectReplacementCharacter)));
    const PosicionPagina pie = p.posicionDe(offsetDeTexto(e, QStringLiteral("Gráfico:")));
    QCOMPARE(enImagen.pagina, 2);
    QCOMPARE(pie.pagina, enImagen.pagina);
    QVERIFY(pie.linea > enImagen.linea);
    cadaOffsetEnSuSitio(e);
}

void TestPaginador::captionNeverStartsAPageAlone_data()
{
    QTest::addColumn<QString>("documento"); // conImagen's: what stands before or after the chart
    QTest::addColumn<QString>("escrito"); // typed after the chart, as the keys type it
    QTest::addColumn<bool>("llena"); // the body text after the caption fills the page before
    QTest::newRow("nothing typed") << "texto" << QString() << true;
    QTest::newRow("a paragraph typed after the chart")
        << "texto" << QStringLiteral("\nTexto escrito junto al gráfico") << true;
    QTest::newRow("typed in the chart's line")
        << "texto" << QStringLiteral(" escrito junto al gráfico") << true;
    // The text fills the page after the heading, which keeps with it there.
    QTest::newRow("a heading right before the chart") << "tituloAntes" << QString() << true;
    // No text can fill: the page before ends short.
    QTest::newRow("a heading after the caption") << "titulo" << QString() << false;
}

// Charts of every height from one that leaves its caption well up the page
// to one that does not fit: wherever the chart's foot falls, the caption
// starts no page without it. A chart that would fit at the page's foot but
// for its caption (as one whose caption is no caption, not centred, shows)
// starts the next page with it, as one that does not fit; the layout after
// typing before it is that of the whole document.
void TestPaginador::captionNeverStartsAPageAlone()
{
    QFETCH(QString, documento);
    QFETCH(QString, escrito);
    QFETCH(bool, llena);
    int llevados = 0; // charts that fitted at the foot of page 1 and went to page 2
    for (int alto = 150; alto <= 420; alto += 5) {
        const QString caso = QStringLiteral("%1 px").arg(alto);
        EditorTexto e;
        conImagenYEscrito(e, documento, alto, escrito);
        const report::Paginador &p = e.paginador();
        const int imagen = int(e.texto().indexOf(QChar::ObjectReplacementCharacter));
        const PosicionPagina enImagen = p.posicionDe(imagen);
        const PosicionPagina pie = p.posicionDe(offsetDeTexto(e, QStringLiteral("Gráfico:")));
        QVERIFY2(pie.pagina == enImagen.pagina && pie.linea > enImagen.linea, qPrintable(caso));
        if (!cabeSinSuPie(documento, alto, escrito))
            continue;
        ++llevados;
        QCOMPARE(enImagen.pagina, 2);
        QCOMPARE(enImagen.linea, 1);
        const PosicionPagina sigue = p.posicionDe(offsetDeTexto(e, QStringLiteral("despues 0 ")));
        if (llena) {
            QVERIFY2(sigue.pagina == 1, qPrintable(caso));
        } else {
            // Page 1 ends with the text before the chart.
            QVERIFY2(p.offsetDe({ 1, 999, 0 }) < imagen, qPrintable(caso));
            QVERIFY2(sigue.pagina == 2 && sigue.linea > pie.linea, qPrintable(caso));
        }
        cadaOffsetEnSuSitio(e);
        QCOMPARE(pixelesDeImagen(e), QList<int>({ 0, 400 * alto, 0 }).mid(0, e.paginas()));
        escribirEn(QStringLiteral("antes 3 "), QStringLiteral("x"))(e);
        compararConTodo(e);
    }
    QVERIFY(llevados > 0);

    // A chart that with its caption is taller than a page starts the next
    // page and leaves its caption to the one after, as it did.
    EditorTexto e;
    conImagen(e, documento, 920);
    const PosicionPagina grande
        = e.paginador().posicionDe(int(e.texto().indexOf(QChar::ObjectReplacementCharacter)));
    QVERIFY(grande.pagina >= 2);
    QCOMPARE(grande.linea, 1);
    QCOMPARE(e.paginador().posicionDe(offsetDeTexto(e, QStringLiteral("Gráfico:"))).pagina,
             grande.pagina + 1);
}

// The saved documents of a chart that fits at a page's foot but for its
// caption, with a paragraph typed between the two: the PDF prints the pages
// as shown, and the flat ODF that DOC and RTF are made from keeps the chart
// and the typed paragraph with the next one, the caption with nothing.
void TestPaginador::savedDocumentsKeepAChartWithItsCaption()
{
    const QString escrito = QStringLiteral("\nTexto escrito junto al gráfico");
    int alto = 150;
    while (alto <= 420 && !cabeSinSuPie(QStringLiteral("texto"), alto, escrito))
        alto += 5;
    QVERIFY(alto <= 420);
    EditorTexto e;
    conImagenYEscrito(e, QStringLiteral("texto"), alto, escrito);

    // Per paragraph of the flat ODF, in its order: its text (the chart's is
    // "[imagen]") and whether its style keeps it with the next.
    const QByteArray odf = report::odfPlano(e, report::atributosPagina(e));
    QSet<QString> conLaSiguiente;
    QStringList parrafos;
    QXmlStreamReader r(odf);
    while (!r.atEnd()) {
        if (!r.readNextStartElement())
            continue;
        if (r.name() == u"style") {
            const QString nombre = r.attributes().value(QLatin1String("style:name")).toString();
            while (r.readNextStartElement()) {
                if (r.name() == u"paragraph-properties"
                    && r.attributes().value(QLatin1String("fo:keep-with-next")) == u"always")
                    conLaSiguiente.insert(nombre);
                r.skipCurrentElement();
            }
        } else if (r.name() == u"p") {
            const QString estilo = r.attributes().value(QLatin1String("text:style-name")).toString();
            QString texto;
            for (int nivel = 1; nivel > 0 && !r.atEnd();) {
                r.readNext();
                if (r.isStartElement() && r.name() == u"frame") {
                    texto += QStringLiteral("[imagen]");
                    r.skipCurrentElement(); // its picture's data
                } else if (r.isStartElement()) {
                    ++nivel;
                } else if (r.isEndElement()) {
                    --nivel;
                } else if (r.isCharacters()) {
                    texto += r.text();
                }
            }
            parrafos << (conLaSiguiente.contains(estilo) ? QStringLiteral("+ ") : QStringLiteral("- "))
                    + texto;
        }
    }
    const qsizetype imagen = parrafos.indexOf(QStringLiteral("+ [imagen]"));
    QVERIFY2(imagen >= 0, qPrintable(parrafos.join(u'\n')));
    QCOMPARE(parrafos.mid(imagen, 3),
             QStringList({ QStringLiteral("+ [imagen]"), QStringLiteral("+ Texto escrito junto al gráfico"),
                           QStringLiteral("- Gráfico: el pie de la imagen.") }));

    REQUIERE_POPPLER();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("pie.pdf"));
    QString error;
    QVERIFY2(report::guardarPdf(e, pdf, &error), qPrintable(error));
    // Ligatures (the PDF's "ﬁ") read as their letters.
    const auto pagina = [&](int n) {
        return testsupport::textoPaginaPdf(pdf, n).normalized(QString::NormalizationForm_KC);
    };
    QVERIFY(pagina(1).contains(QStringLiteral("despues 0 ")));
    QVERIFY(!pagina(1).contains(QStringLiteral("Gráfico:")));
    QVERIFY(pagina(2).contains(QStringLiteral("Gráfico:")));
    // pdfimages -list: a header of two lines, then one line per picture with its page first.
    const QStringList imagenes
        = testsupport::ejecutarPoppler(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf })
              .split(u'\n', Qt::SkipEmptyParts)
              .mid(2);
    QCOMPARE(imagenes.size(), 1);
    QCOMPARE(imagenes.first().simplified().section(u' ', 0, 0), QStringLiteral("2"));
}

void TestPaginador::headingKeepsWithWhatFollowsOnTheFloatedPage_data()
{
    QTest::addColumn<int>("alto"); // the charts' height, pixels
    // Heights at which three charts or more float.
    for (int alto : { 480, 500, 550, 560, 580, 600, 620, 640 })
        QTest::addRow("charts %d px high", alto) << alto;
}

void TestPaginador::headingKeepsWithWhatFollowsOnTheFloatedPage()
{
    QFETCH(int, alto);
    EditorTexto e;
    titulosEntreGraficos(e, alto);
    const report::Paginador &p = e.paginador();
    QVERIFY2(p.flotados().size() >= 3, qPrintable(QString::number(p.flotados().size())));
    for (int k = 0; k < 12; ++k) {
        const PosicionPagina t = p.posicionDe(offsetDeTexto(e, QStringLiteral("Título %1").arg(k)));
        const PosicionPagina sigue
            = p.posicionDe(offsetDeTexto(e, QStringLiteral("b%1 p%2 ").arg(k).arg(titulo(k))));
        QVERIFY2(sigue.pagina == t.pagina || t.linea == 1, qPrintable(QStringLiteral("Título %1").arg(k)));
    }
}

VENNICK_TEST_GUI_MAIN(TestPaginador)
#include "tst_paginador.moc"
