// Saving a report by its file name: the writers, the flat ODF handed to the
// converter, the converter runner with stand-in programs, and the failures.
#include "charts/tests/support/guimain.h"
#include "common/messagerecorder.h"
#include "common/procesos.h"
#include "report/conversor.h"
#include "report/editortexto.h"
#include "report/guardarinforme.h"
#include "report/odfplano.h"
#include "report/tests/pdfherramientas.h"
#include "report/tests/support/informesalida.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest/QtTest>

#include <csignal>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>

using report::FormatoGuardado;

namespace {

// A file that can't be opened gives the same empty result as an empty file, so the callers compare
// with known content that isn't empty.
QByteArray leer(const QString &fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held. QVERIFY returns from this helper only: a failure marks the test
// as failed, but the calling slot runs on to its next line.
void escribir(const QString &fichero, const QByteArray &datos)
{
    QFile f(fichero);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

// A stand-in converter: a shell script with the body given.
QString guion(const QTemporaryDir &dir, const QString &nombre, const QByteArray &cuerpo)
{
    // The body is wrapped as a /bin/sh script and made executable for its owner. An empty path
    // comes back when the file can't be opened.
    const QString ruta = dir.filePath(nombre);
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + cuerpo + "\n");
    // Closed before anyone runs it: this flushes the buffered text, and Linux refuses to execute a
    // file that is still open for writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return ruta;
}

// What the tests ask of a flat ODF, reduced to maps and lists that can be compared. Following a
// paragraph to its page size takes three lookups: its style, that style's master page, and that
// master page's layout.
struct Odf
{
    QHash<QString, QHash<QString, QString>> disposiciones; // page layout -> attributes
    QHash<QString, QString> maestras; // master page -> layout
    // Holds only the styles that name a master page, so contains() tells whether a paragraph
    // starts on one.
    QHash<QString, QString> maestraDeEstilo; // paragraph style -> master page
    QHash<QString, QString> pesoDeEstilo; // text style -> font weight
    // In document order of their end tags. The text of a span is part of its paragraph's entry
    // too.
    QStringList parrafos; // "style|text"
    QStringList spans; // "style|text"
    int tablas = 0;
    // Counts table:table-column elements, so columns written as one repeated element would count
    // once.
    int columnas = 0;
    // Counts only pictures that decode as a PNG of 20 by 10 pixels, the size the HTML test also
    // expects; any other picture leaves it as it is.
    int imagenes = 0;
    QString error;
};

// Reads the XML in one pass. Properties come as child elements of their layout or style, so the
// name last seen is kept in disposicion, estilo and familia and used as the key when the child
// arrives. On malformed XML it returns what was read so far, with error set, so callers check
// error first.
Odf analizar(const QByteArray &xml)
{
    Odf o;
    QXmlStreamReader r(xml);
    QString disposicion, estilo, familia;
    // Paragraph and span being read: style and text so far.
    std::optional<std::pair<QString, QString>> parrafo, span;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isCharacters()) {
            // Text goes to both open readers: for a paragraph with "a" followed by a span "b", the
            // paragraph ends as "ab" and the span as "b". Text outside both is dropped.
            if (parrafo)
                parrafo->second += r.text();
            if (span)
                span->second += r.text();
            continue;
        }
        if (r.isEndElement()) {
            const QStringView n = r.qualifiedName();
            // The entry is stored at the end tag, once all its pieces have arrived; the reset
            // stops later text, such as white space between elements, from being added to it.
            if (n == u"text:p" && parrafo) {
                o.parrafos.append(parrafo->first + u'|' + parrafo->second);
                parrafo.reset();
            } else if (n == u"text:span" && span) {
                o.spans.append(span->first + u'|' + span->second);
                span.reset();
            }
            continue;
        }
        if (!r.isStartElement())
            continue;
        const auto a = r.attributes();
        const QString n = r.qualifiedName().toString();
        if (n == u"style:page-layout") {
            disposicion = a.value(QStringLiteral("style:name")).toString();
        } else if (n == u"style:page-layout-properties") {
            for (const auto &at : a)
                o.disposiciones[disposicion].insert(at.qualifiedName().toString(), at.value().toString());
        } else if (n == u"style:master-page") {
            o.maestras.insert(a.value(QStringLiteral("style:name")).toString(),
                              a.value(QStringLiteral("style:page-layout-name")).toString());
        } else if (n == u"style:style") {
            estilo = a.value(QStringLiteral("style:name")).toString();
            familia = a.value(QStringLiteral("style:family")).toString();
            if (a.hasAttribute(QStringLiteral("style:master-page-name")))
                o.maestraDeEstilo.insert(estilo,
                                         a.value(QStringLiteral("style:master-page-name")).toString());
        } else if (n == u"style:text-properties" && familia == u"text") {
            // The family check leaves out the text properties of paragraph styles, so the map
            // speaks of span styles alone. A style without a weight is stored with an empty
            // string.
            o.pesoDeEstilo.insert(estilo, a.value(QStringLiteral("fo:font-weight")).toString());
        } else if (n == u"text:p") {
            parrafo.emplace(a.value(QStringLiteral("text:style-name")).toString(), QString());
        } else if (n == u"text:span") {
            span.emplace(a.value(QStringLiteral("text:style-name")).toString(), QString());
        } else if (n == u"table:table") {
            ++o.tablas;
        } else if (n == u"table:table-column") {
            ++o.columnas;
        } else if (n == u"office:binary-data") {
            // readElementText() also consumes the element's content and end tag. Otherwise the
            // base64 would come back as characters and be added to the paragraph that holds the
            // picture.
            const QByteArray datos = QByteArray::fromBase64(r.readElementText().toLatin1());
            const QImage img = QImage::fromData(datos, "PNG");
            if (img.size() == QSize(20, 10))
                ++o.imagenes;
        }
    }
    // atEnd() is true after an error as well, so the loop ends in both cases and only this check
    // tells a complete document from a broken one.
    if (r.hasError())
        o.error = r.errorString();
    return o;
}

// The number of a length in points: "595.3pt" gives 595.3. Another unit or a missing attribute
// gives -1, which matches none of the sizes and margins expected here.
double puntos(const QString &longitud)
{
    if (!longitud.endsWith(u"pt"))
        return -1;
    return longitud.chopped(2).toDouble();
}

} // namespace

// Each test builds its own editor and temporary folder, so none depends on what another left
// behind. The slots ending in _data supply the rows for the slot of the same name, which runs once
// per row.
class TestGuardarInforme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatoPorNombre_data();
    void formatoPorNombre();
    void htmlLlevaSusImagenes();
    void textoEnUtf8();
    void pdfConLasPaginasDelEditor();
    void odfPlanoConDosPaginasMaestras();
    void saltoAlFinalDeUnParrafoJustificado_data();
    void saltoAlFinalDeUnParrafoJustificado();
    void odfPlanoNoParteFilasNiTablasCortas();
    void carpetaSinPermisoConservaElFichero_data();
    void carpetaSinPermisoConservaElFichero();
    void conversorAusente_data();
    void conversorAusente();
    void fallosDelConversor_data();
    void fallosDelConversor();
    void conversorConSuPerfilYSusArgumentos();
    void unaConversionALaVez();
    void unaOficinaColgadaSeTerminaYLaSiguienteGuarda();
};

// The rows fix the rule for names: blanks around the name and letter case don't count, and a name
// that matches no known ending falls to the editor's own format, the empty name included.
void TestGuardarInforme::formatoPorNombre_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<FormatoGuardado>("formato");
    QTest::newRow("rtf") << "a.rtf" << FormatoGuardado::Rtf;
    QTest::newRow("rtf en mayúsculas con blancos") << "  C:/x/A.RTF  " << FormatoGuardado::Rtf;
    QTest::newRow("htm") << "a.htm" << FormatoGuardado::Html;
    QTest::newRow("html") << "a.html" << FormatoGuardado::Html;
    QTest::newRow("HTML") << "informe.HTML" << FormatoGuardado::Html;
    QTest::newRow("txt") << "a.Txt" << FormatoGuardado::Texto;
    QTest::newRow("doc") << "a.doc" << FormatoGuardado::Doc;
    QTest::newRow("pdf") << "a.pdf" << FormatoGuardado::Pdf;
    // No dot is needed: the last three characters, "pdf", decide.
    QTest::newRow("tres últimas sin punto") << "informepdf" << FormatoGuardado::Pdf;
    // The last three characters are "ocx", so this must not be taken for a DOC.
    QTest::newRow("docx") << "a.docx" << FormatoGuardado::Editor;
    QTest::newRow("odt") << "a.odt" << FormatoGuardado::Editor;
    QTest::newRow("sin extensión") << "informe" << FormatoGuardado::Editor;
    QTest::newRow("vacío") << "" << FormatoGuardado::Editor;
}

void TestGuardarInforme::formatoPorNombre()
{
    QFETCH(QString, nombre);
    QFETCH(FormatoGuardado, formato);
    QCOMPARE(report::formatoDeNombre(nombre), formato);
}

// The exported page must stand alone, so the picture is checked inside the file itself: found as a
// data URL, decoded, and compared by size and by the colour of one pixel, which a blank picture of
// the right size would fail.
void TestGuardarInforme::htmlLlevaSusImagenes()
{
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    QTemporaryDir dir;
    common::MessageRecorder mensajes;
    QString fichero = dir.filePath(QStringLiteral("a.htm"));
    QVERIFY(report::guardarInforme(e, fichero, mensajes));
    QCOMPARE(mensajes.count(), 0);
    const QString html = QString::fromUtf8(leer(fichero));
    const QRegularExpression img(QStringLiteral("<img src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\""));
    const auto m = img.match(html);
    // Only the first 2000 characters are shown on failure, as the embedded picture can make the
    // page very long.
    QVERIFY2(m.hasMatch(), qPrintable(html.left(2000)));
    const QImage decodificada = QImage::fromData(QByteArray::fromBase64(m.captured(1).toLatin1()), "PNG");
    QCOMPARE(decodificada.size(), QSize(20, 10));
    QCOMPARE(decodificada.pixelColor(5, 5), QColor(200, 30, 30));
    QVERIFY(html.contains(QStringLiteral("Ñandú")));
    // The editor keeps its own picture names.
    QVERIFY(!e.html().contains(QStringLiteral("data:image")));

    // Read elsewhere, the picture comes along.
    QTextDocument otro;
    // This document shares no resources with the editor, so it can only get the picture from the
    // HTML text.
    otro.setHtml(html);
    QVERIFY(otro.toHtml().contains(QStringLiteral("data:image/png;base64,")));
}

void TestGuardarInforme::textoEnUtf8()
{
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    QTemporaryDir dir;
    common::MessageRecorder mensajes;
    // The name is passed by reference and comes back without its surrounding blanks, so the caller
    // then holds the name really written; the comparison after the save checks this.
    QString fichero = QStringLiteral("  ") + dir.filePath(QStringLiteral("a.txt")) + QStringLiteral(" ");
    QVERIFY(report::guardarInforme(e, fichero, mensajes));
    QCOMPARE(fichero, dir.filePath(QStringLiteral("a.txt")));
    const QByteArray bytes = leer(fichero);
    // Byte for byte the editor's text: the writer adds nothing of its own and changes no line
    // ends.
    QCOMPARE(bytes, e.texto().toUtf8());
    // The literal is split because a hexadecimal escape takes in all the hex digits after it: the
    // "a" of "and" would otherwise be read as part of \x91.
    QVERIFY(bytes.contains("\xc3\x91"
                           "and\xc3\xba"));
    QVERIFY(bytes.contains("Cuadro apaisado del informe"));
}

// The PDF must have as many pages as the editor counts, and keep each section's orientation: the
// first page is upright and the last one landscape. The capital extension also takes the name rule
// through a real save.
void TestGuardarInforme::pdfConLasPaginasDelEditor()
{
    if (!testsupport::hayPoppler())
        QSKIP("pdfinfo is not installed");
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    QTemporaryDir dir;
    common::MessageRecorder mensajes;
    QString fichero = dir.filePath(QStringLiteral("a.PDF"));
    QVERIFY(report::guardarInforme(e, fichero, mensajes));
    const QList<QSizeF> tamanos = testsupport::tamanosPaginasPdf(fichero);
    QCOMPARE(tamanos.size(), e.paginas());
    QVERIFY(tamanos.first().width() < tamanos.first().height());
    QVERIFY(tamanos.last().width() > tamanos.last().height());
}

void TestGuardarInforme::saltoAlFinalDeUnParrafoJustificado_data()
{
    // The alignment travels as an int and is turned back into Qt::Alignment in the test. conSalto
    // says whether the final line break must still be in the ODF.
    QTest::addColumn<int>("alineacion");
    QTest::addColumn<bool>("conSalto");
    QTest::newRow("justificado") << int(Qt::AlignJustify) << false;
    QTest::newRow("a la izquierda") << int(Qt::AlignLeft) << true;
}

// A line break that ends a justified paragraph makes the converter (and
// Word) stretch the line before it over the full width ("necesite
// financiación adicional." spread across the page): the paragraph is written
// without it, its empty line kept as space below. Any other paragraph keeps
// its break.
void TestGuardarInforme::saltoAlFinalDeUnParrafoJustificado()
{
    QFETCH(int, alineacion);
    QFETCH(bool, conSalto);
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    testsupport::margenesDePrueba(e);
    QTextDocument *doc = e.documento();
    QTextBlock b = doc->find(QStringLiteral("Fin de la parte vertical")).block();
    QVERIFY(b.isValid());
    QTextCursor c(b);
    c.movePosition(QTextCursor::EndOfBlock);
    // The line separator breaks the line inside the same block. A plain newline would start a new
    // paragraph, and the case of a paragraph ending in a break would not arise.
    c.insertText(QString(QChar::LineSeparator));
    // setBlockFormat() replaces the whole format, so the alignment is changed on a copy of the
    // current one to keep the paragraph's other properties.
    QTextBlockFormat f = b.blockFormat();
    f.setAlignment(Qt::Alignment(alineacion));
    c.setBlockFormat(f);
    const QByteArray odf = report::odfPlano(e, report::atributosPagina(e));
    const Odf o = analizar(odf);
    QVERIFY2(o.error.isEmpty(), qPrintable(o.error));
    // Matches a break that is the last thing in the paragraph, whether it was written inside the
    // span or after it, so the test doesn't depend on how the text is cut into spans.
    const QRegularExpression finDeParrafo(QStringLiteral("vertical(</text:span>)?<text:line-break/>(</text:span>)?</text:p>"));
    QCOMPARE(finDeParrafo.match(QString::fromUtf8(odf)).hasMatch(), conSalto);
    // Leaving out the break must not take the text with it; without this check a lost paragraph
    // would pass the justified case.
    QVERIFY(QString::fromUtf8(odf).contains(QStringLiteral("Fin de la parte vertical")));
}

// The converted pages (DOC, RTF) break tables as the PDF does: no row runs
// over two pages, and a table short enough for a page goes whole to the next
// one rather than leave a row alone on either side; a long one may break
// between its rows.
void TestGuardarInforme::odfPlanoNoParteFilasNiTablasCortas()
{
    // Two tables, one on each side of the limit: 12 rows that fit on a page and 40 that may break.
    // Style names are gathered first and their properties looked up afterwards, so the order of
    // styles and tables in the file doesn't matter.
    report::EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("Riesgos del plan\n"));
    e.insertarTabla(12, 2); // a risk table, "Quiebra" its last row
    e.setTextoCelda(1, 12, 1, QStringLiteral("Quiebra"));
    // Moves the caret to the end of the document, so that the next text and table go after the
    // first table and not inside it.
    e.setSelectionStart(e.longitud());
    e.insertarTextoPlano(QStringLiteral("\nMovimientos del ejercicio\n"));
    e.insertarTabla(40, 2);
    const QByteArray xml = report::odfPlano(e, report::atributosPagina(e));
    QXmlStreamReader r(xml);
    QHash<QString, QHash<QString, QString>> propiedades; // style -> its properties
    QString estilo;
    QStringList tablas; // each table's style
    QList<QStringList> filas; // each table's rows' styles
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = r.attributes();
        const QStringView n = r.qualifiedName();
        if (n == u"style:style") {
            estilo = a.value(QStringLiteral("style:name")).toString();
        } else if (n == u"style:table-properties" || n == u"style:table-row-properties") {
            for (const QXmlStreamAttribute &x : a)
                propiedades[estilo].insert(x.qualifiedName().toString(), x.value().toString());
        } else if (n == u"table:table") {
            tablas << a.value(QStringLiteral("table:style-name")).toString();
            // Opens a new list of rows for this table; the rows that follow go to the last list,
            // so the index in filas matches the one in tablas.
            filas.append(QStringList());
        } else if (n == u"table:table-row") {
            filas.last() << a.value(QStringLiteral("table:style-name")).toString();
        }
    }
    QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    QCOMPARE(tablas.size(), 2);
    QCOMPARE(filas.at(0).size(), 12);
    QCOMPARE(filas.at(1).size(), 40);
    // Holds for both tables: a long one may break between rows, but not within one.
    for (const QStringList &estilos : std::as_const(filas))
        for (const QString &fila : estilos)
            QCOMPARE(propiedades.value(fila).value(QStringLiteral("fo:keep-together")), QStringLiteral("always"));
    QCOMPARE(propiedades.value(tablas.at(0)).value(QStringLiteral("style:may-break-between-rows")),
             QStringLiteral("false"));
    // The long table must not carry the attribute at all, rather than carry it with another value.
    QVERIFY(!propiedades.value(tablas.at(1)).contains(QStringLiteral("style:may-break-between-rows")));
}

// Follows the page set-up from the editor to the ODF. The editor's numbers are twentieths of a
// point: a width of 11906 must come out as 11906 / 20 = 595.3pt, and a left margin of 1000 as
// 50pt.
void TestGuardarInforme::odfPlanoConDosPaginasMaestras()
{
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    testsupport::margenesDePrueba(e);
    const report::AtributosPagina p = report::atributosPagina(e);
    QCOMPARE(p.ancho, 11906);
    QCOMPARE(p.alto, 16837);
    QCOMPARE(p.izquierdo, 1000.0);
    QCOMPARE(p.inferior, 1300.0);
    // The caret in the landscape section gives the same upright pair.
    e.setSeccionActual(2);
    QCOMPARE(report::atributosPagina(e).ancho, p.ancho);
    QCOMPARE(report::atributosPagina(e).alto, p.alto);

    const Odf o = analizar(report::odfPlano(e, p));
    QVERIFY2(o.error.isEmpty(), qPrintable(o.error));
    // The two orientations and the cover's, which has no page number.
    QCOMPARE(o.maestras.size(), 3);
    const auto vertical = o.disposiciones.value(o.maestras.value(QStringLiteral("Vertical")));
    const auto horizontal = o.disposiciones.value(o.maestras.value(QStringLiteral("Horizontal")));
    QCOMPARE(puntos(vertical.value(QStringLiteral("fo:page-width"))), 11906 / 20.0);
    QCOMPARE(puntos(vertical.value(QStringLiteral("fo:page-height"))), 16837 / 20.0);
    // The landscape page is the upright one with width and height exchanged; the margins checked
    // below are the same for both and do not turn with the page.
    QCOMPARE(puntos(horizontal.value(QStringLiteral("fo:page-width"))), 16837 / 20.0);
    QCOMPARE(puntos(horizontal.value(QStringLiteral("fo:page-height"))), 11906 / 20.0);
    for (const auto &d : { vertical, horizontal }) {
        QCOMPARE(puntos(d.value(QStringLiteral("fo:margin-left"))), 50.0);
        QCOMPARE(puntos(d.value(QStringLiteral("fo:margin-top"))), 55.0);
        QCOMPARE(puntos(d.value(QStringLiteral("fo:margin-right"))), 60.0);
        // The footer with the page number takes three quarters of the bottom margin.
        QCOMPARE(puntos(d.value(QStringLiteral("fo:margin-bottom"))), 65.0 / 4);
    }
    QCOMPARE(horizontal.value(QStringLiteral("style:print-orientation")), QStringLiteral("landscape"));

    // Each section's first paragraph names its master page; no other does.
    QStringList conMaestra;
    // Each entry is cut at its first bar: the style before it, and all the rest as text, even if
    // the text has bars of its own.
    for (const QString &par : o.parrafos) {
        const QString estilo = par.section(u'|', 0, 0);
        if (o.maestraDeEstilo.contains(estilo))
            conMaestra << o.maestraDeEstilo.value(estilo) + u':' + par.section(u'|', 1);
    }
    // Compared as a whole list, so an extra paragraph naming a master page fails as much as a lost
    // one: it would force a page break where the report has none.
    QCOMPARE(conMaestra,
             QStringList({ QStringLiteral("Portada:Análisis económico de la compañía Ñandú"),
                           QStringLiteral("Horizontal:Cuadro apaisado del informe") }));
    QCOMPARE(o.tablas, 1);
    QCOMPARE(o.columnas, 2);
    QCOMPARE(o.imagenes, 1);
    // The cell's paragraph may have a style or not. Without one its entry is exactly "|Ventas";
    // with one, a single entry has to contain that text.
    QVERIFY(o.parrafos.contains(QStringLiteral("|Ventas"))
            || o.parrafos.filter(QStringLiteral("|Ventas")).size() == 1);
    bool negrita = false;
    // The text and the weight must belong to the same span: the bold is looked up through the
    // style that this very span names.
    for (const QString &s : o.spans)
        negrita |= s.section(u'|', 1) == u"Resultado destacado"
            && o.pesoDeEstilo.value(s.section(u'|', 0, 0)) == u"bold";
    QVERIFY(negrita);
}

void TestGuardarInforme::carpetaSinPermisoConservaElFichero_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("causa");
    const QString permiso = QStringLiteral("no tiene permiso para escribir en la carpeta");
    const QString falta = QStringLiteral("no existe");
    const QString lleno
        = QStringLiteral("no queda espacio libre en el disco o el fichero es demasiado grande");
    // One name for each way of saving. "a.informe" matches no known ending and so stands for the
    // editor's own format.
    for (const char *nombre : { "a.txt", "a.htm", "a.pdf", "a.informe", "a.rtf", "a.doc" }) {
        QTest::addRow("%s, read-only folder", nombre) << nombre << "soloLectura" << permiso;
        QTest::addRow("%s, missing folder", nombre) << nombre << "sinCarpeta" << falta;
    }
    // A file-size limit stands in for a full disk (no file system can be
    // mounted here); RTF and DOC write through the converter.
    for (const char *nombre : { "a.txt", "a.htm", "a.pdf" })
        QTest::addRow("%s, disk full", nombre) << nombre << "lleno" << lleno;
}

// A save that cannot be done says why and where, leaves an earlier file as
// it was and no temporary file behind; RTF and DOC are refused before any
// conversion starts.
void TestGuardarInforme::carpetaSinPermisoConservaElFichero()
{
    QFETCH(QString, nombre);
    QFETCH(QString, caso);
    QFETCH(QString, causa);
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    QTemporaryDir dir;
    const QString carpeta
        = dir.filePath(caso == u"sinCarpeta" ? QStringLiteral("falta") : QStringLiteral("cerrada"));
    const QString destino = QDir(carpeta).filePath(nombre);
    // The earlier file has to be written before the folder is made read-only. Without a folder
    // there is nothing to write, nor to compare at the end.
    if (caso != u"sinCarpeta") {
        QVERIFY(QDir().mkpath(carpeta));
        escribir(destino, "informe anterior");
    }
    // Optional, so that the folder is closed in one case only. Being declared after dir it is
    // destroyed first, before the temporary folder is removed.
    std::optional<testsupport::CarpetaSoloLectura> cerrada;
    if (caso == u"soloLectura") {
        cerrada.emplace(carpeta);
        QVERIFY(cerrada->ok());
    }
    // A converter that would answer "missing" if it were ever started.
    report::OpcionesConversor opciones;
    // If RTF or DOC got as far as the converter, the message would speak of the missing converter
    // and not of the folder, and the check of the cause would fail.
    opciones.programa = dir.filePath(QStringLiteral("no-hay-conversor"));
    common::MessageRecorder mensajes;
    QString fichero = destino;
    bool guardado = true;
    // With the limit at 64 bytes a write beyond it raises SIGXFSZ, which ends the process by
    // default. The signal is therefore ignored before the limit is set, and the write fails with
    // an error instead. Only the soft limit is lowered, so that it can be raised again without
    // privileges.
    if (caso == u"lleno") {
        struct rlimit antes;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &antes), 0);
        struct rlimit limite = antes;
        limite.rlim_cur = 64;
        const auto senal = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limite), 0);
        guardado = report::guardarInforme(e, fichero, mensajes, opciones);
        // Put back right after the save and before any check. The limit holds for the whole
        // process, and a failed check returns at once, which would leave the following tests
        // unable to write their files.
        setrlimit(RLIMIT_FSIZE, &antes);
        std::signal(SIGXFSZ, senal);
    } else {
        guardado = report::guardarInforme(e, fichero, mensajes, opciones);
    }
    QVERIFY(!guardado);
    QCOMPARE(mensajes.count(), 1);
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Exclamation);
    const QString texto = mensajes.last().text;
    QVERIFY2(texto.startsWith(QStringLiteral("No se puede guardar el informe en '") + destino
                              + QStringLiteral("': "))
                 && texto.contains(causa),
             qPrintable(texto));
    if (caso != u"sinCarpeta") {
        QCOMPARE(leer(destino), QByteArray("informe anterior"));
        // The earlier file must be the only one listed: a temporary file left by the failed save
        // would show up here.
        QCOMPARE(QDir(carpeta).entryList(QDir::Files), QStringList({ nombre }));
    }
}

void TestGuardarInforme::conversorAusente_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("formato");
    QTest::newRow("rtf") << "a.rtf"
                         << "RTF";
    QTest::newRow("doc") << "a.DOC"
                         << "DOC";
}

// With no program to run, the user is told which format can't be saved and which others can, and
// the earlier file stays as it was. The format is named in capitals whatever the case of the
// extension.
void TestGuardarInforme::conversorAusente()
{
    QFETCH(QString, nombre);
    QFETCH(QString, formato);
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    QTemporaryDir dir;
    const QString destino = dir.filePath(nombre);
    escribir(destino, "informe anterior");
    report::OpcionesConversor opciones;
    opciones.programa = dir.filePath(QStringLiteral("no-existe/soffice"));
    // The converter's folder is placed inside the test's own, so that nothing is left outside it.
    opciones.carpeta = dir.filePath(QStringLiteral("cache"));
    common::MessageRecorder mensajes;
    QString fichero = destino;
    QVERIFY(!report::guardarInforme(e, fichero, mensajes, opciones));
    QCOMPARE(mensajes.count(), 1);
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Exclamation);
    QCOMPARE(
        mensajes.last().text,
        QStringLiteral("No se puede guardar el informe en formato ") + formato
            + QStringLiteral(": falta el conversor de documentos (LibreOffice). Puede guardarlo en formato "
                             "PDF, HTML o texto."));
    QCOMPARE(leer(destino), QByteArray("informe anterior"));
}

void TestGuardarInforme::fallosDelConversor_data()
{
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<int>("limiteMs");
    // The time allowed to the converter. The first two scripts end at once, so 20 seconds is ample
    // for them; the third sleeps for 30 and is given 1000 ms, which the message reports as "1
    // segundos".
    QTest::addColumn<QString>("final");
    QTest::newRow("código") << QByteArray("exit 3") << 20000 << "el conversor terminó con el código 3";
    QTest::newRow("sin fichero") << QByteArray("exit 0") << 20000 << "el conversor no escribió el fichero";
    QTest::newRow("tiempo") << QByteArray("sleep 30") << 1000
                            << "el conversor no terminó en 1 segundos. Se ha cerrado el conversor; vuelva a guardar "
                               "el informe y se usará uno nuevo.";
}

// The converter starts but gives no result, in three ways: an error code, a success without a
// file, and no end within the time. Each must yield one message with its own ending and leave the
// earlier file untouched; an exit code of 0 alone is not taken as success.
void TestGuardarInforme::fallosDelConversor()
{
    QFETCH(QByteArray, cuerpo);
    QFETCH(int, limiteMs);
    QFETCH(QString, final);
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    QTemporaryDir dir;
    const QString destino = dir.filePath(QStringLiteral("a.rtf"));
    escribir(destino, "informe anterior");
    report::OpcionesConversor opciones;
    opciones.programa = guion(dir, QStringLiteral("conversor"), cuerpo);
    opciones.carpeta = dir.filePath(QStringLiteral("cache"));
    opciones.limiteMs = limiteMs;
    common::MessageRecorder mensajes;
    QString fichero = destino;
    QVERIFY(!report::guardarInforme(e, fichero, mensajes, opciones));
    QCOMPARE(mensajes.count(), 1);
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Exclamation);
    QCOMPARE(mensajes.last().text,
             QStringLiteral("No se ha podido convertir el informe a formato RTF: ") + final);
    QCOMPARE(leer(destino), QByteArray("informe anterior"));
}

void TestGuardarInforme::conversorConSuPerfilYSusArgumentos()
{
    // Records its arguments, then writes the output where --outdir says.
    QTemporaryDir dir;
    const QString registro = dir.filePath(QStringLiteral("argumentos"));
    // The first loop appends each argument to the record on a line of its own. The second shifts
    // until one argument remains, the input, noting the value after --outdir on the way. The
    // output is the first five bytes of the input under the same base name, so its content shows
    // what the converter was given.
    const QByteArray cuerpo = "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + registro.toUtf8()
        + "'; done\n"
          "while [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=$2; shift; done\n"
          "b=$(basename \"$1\" .fodt); head -c 5 \"$1\" > \"$out/$b.doc\"; echo convertido";
    report::OpcionesConversor opciones;
    // The program, its folder and the report all have blanks in their names, so an argument cut at
    // a blank would change the count of eight checked below.
    opciones.programa = guion(dir, QStringLiteral("soffice falso"), cuerpo);
    opciones.carpeta = dir.filePath(QStringLiteral("cache conversor"));
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    const QString destino = dir.filePath(QStringLiteral("informe final.doc"));
    escribir(destino, "informe anterior");
    common::MessageRecorder mensajes;
    QString fichero = destino;
    QVERIFY(report::guardarInforme(e, fichero, mensajes, opciones));
    QCOMPARE(mensajes.count(), 0);
    // The five bytes copied from the flat ODF: the earlier report was replaced by the converter's
    // output, and the input was XML.
    QCOMPARE(leer(destino), QByteArray("<?xml"));

    const QStringList args = QString::fromUtf8(leer(registro)).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(args.size(), 8);
    QCOMPARE(args.mid(0, 2), QStringList({ QStringLiteral("--headless"), QStringLiteral("--norestore") }));
    const QString perfil = QDir(opciones.carpeta).filePath(QStringLiteral("perfil"));
    // The profile goes as a file URL and lies in the converter's own folder, apart from the
    // profile of an office the user may have open.
    QCOMPARE(args.at(2), QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(perfil).toString());
    QVERIFY(args.at(2).startsWith(QStringLiteral("-env:UserInstallation=file:///")));
    QCOMPARE(
        args.mid(3, 3),
        QStringList({ QStringLiteral("--convert-to"), QStringLiteral("doc"), QStringLiteral("--outdir") }));
    // The output goes first to a work folder under the converter's folder and not straight to the
    // destination.
    QVERIFY(args.at(6).startsWith(opciones.carpeta + u'/'));
    QVERIFY(args.at(7).endsWith(QStringLiteral(".fodt")));
    for (const QString &c : { opciones.carpeta, perfil }) {
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(c).constData(), &st), 0);
        // Folder and profile are open to their owner alone. The mask drops the file type bits from
        // the mode, and the u suffix gives both sides of the comparison an unsigned type.
        QCOMPARE(st.st_mode & 0777, 0700u);
    }
    // The work folder goes once the conversion is over.
    QVERIFY(!QFileInfo::exists(args.at(6)));
}

void TestGuardarInforme::unaConversionALaVez()
{
    QTemporaryDir dir;
    report::OpcionesConversor opciones;
    // The script only leaves a mark that it ran. It writes no output, so even when it runs the
    // save can't succeed.
    opciones.programa
        = guion(dir, QStringLiteral("conversor"),
                "echo no debe ejecutarse > " + dir.filePath(QStringLiteral("ejecutado")).toUtf8());
    opciones.carpeta = dir.filePath(QStringLiteral("cache"));
    opciones.limiteMs = 600;
    // Needed by the second half: the timer that frees the lock belongs to this thread and fires
    // only if the save handles events while it waits.
    opciones.procesarEventos = true;
    QVERIFY(QDir().mkpath(opciones.carpeta));
    // The test plays the other conversion by holding the lock file itself, so the name and folder
    // must be the ones the converter uses. The folder is created first, since a lock file can't be
    // made in one that doesn't exist.
    QLockFile otra(QDir(opciones.carpeta).filePath(QStringLiteral("conversion.lock")));
    QVERIFY(otra.tryLock(0));
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    common::MessageRecorder mensajes;
    QString fichero = dir.filePath(QStringLiteral("a.rtf"));
    // Held beyond the bound: refused once the wait is over, nothing run.
    QVERIFY(!report::guardarInforme(e, fichero, mensajes, opciones));
    QCOMPARE(mensajes.texts(),
             QStringList({ QStringLiteral("Espere a que termine la operación en curso con el informe.") }));
    // Being busy is given as information and not as a warning, unlike the real failures in the
    // other tests.
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Information);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("ejecutado"))));
    QVERIFY(!QFileInfo::exists(fichero));
    // Released while this one waits: the conversion then runs.
    mensajes.clear();
    // The wait must outlast the 300 ms after which the lock is freed; 20 seconds leaves room for a
    // slow machine.
    opciones.limiteMs = 20000;
    QTimer::singleShot(300, [&otra] { otra.unlock(); });
    // The result is not checked, because the script writes no file. What counts is that it was
    // started and that the busy message did not appear.
    report::guardarInforme(e, fichero, mensajes, opciones);
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("ejecutado"))));
    QVERIFY(!mensajes.texts().contains(
        QStringLiteral("Espere a que termine la operación en curso con el informe.")));
}

// An office that hangs past the time-out is ended with what it started (the
// launcher's real office): none is left holding the profile, so the next save
// of the session converts again. The stand-in hangs like soffice does while
// an office of its profile is alive: it hands the work over and waits.
void TestGuardarInforme::unaOficinaColgadaSeTerminaYLaSiguienteGuarda()
{
    QTemporaryDir dir;
    const QByteArray d = dir.path().toUtf8();
    // The office counts as alive while its process is there and no zombie.
    const QByteArray cuerpo = "p=$(cat '" + d + "/oficina' 2>/dev/null)\n"
                              "if [ -n \"$p\" ] && [ -r /proc/$p/stat ] && ! grep -q ') Z ' /proc/$p/stat; then "
                              "exec sleep 300; fi\n"
          "if [ -f '" + d + "/colgar' ]; then sleep 300 & echo $! > '" + d + "/oficina'; wait; fi\n"
          "while [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=$2; shift; done\n"
          "b=$(basename \"$1\" .fodt); head -c 5 \"$1\" > \"$out/$b.rtf\"";
    report::OpcionesConversor opciones;
    opciones.programa = guion(dir, QStringLiteral("soffice"), cuerpo);
    opciones.carpeta = dir.filePath(QStringLiteral("cache"));
    opciones.limiteMs = 1000;
    escribir(dir.filePath(QStringLiteral("colgar")), "");
    report::EditorTexto e;
    testsupport::llenarInformeSalida(e);
    common::MessageRecorder mensajes;
    QString fichero = dir.filePath(QStringLiteral("a.rtf"));
    QVERIFY(!report::guardarInforme(e, fichero, mensajes, opciones));
    QCOMPARE(mensajes.texts(),
             QStringList { QStringLiteral("No se ha podido convertir el informe a formato RTF: el conversor no "
                                          "terminó en 1 segundos. Se ha cerrado el conversor; vuelva a guardar "
                                          "el informe y se usará uno nuevo.") });
    const qint64 oficina = leer(dir.filePath(QStringLiteral("oficina"))).trimmed().toLongLong();
    QVERIFY(oficina > 0);
    // The sleep is a child of the script, not of the test, so ending the script alone would leave
    // it running. The check is repeated for up to 3 seconds, as a process may take a moment to
    // disappear.
    QTRY_VERIFY_WITH_TIMEOUT(!common::procesoEnMarcha(oficina), 3000);

    QFile::remove(dir.filePath(QStringLiteral("colgar")));
    mensajes.clear();
    opciones.limiteMs = 10000;
    QVERIFY2(report::guardarInforme(e, fichero, mensajes, opciones), qPrintable(mensajes.texts().join(u'|')));
    QCOMPARE(leer(fichero), QByteArray("<?xml"));
}

// The class is declared in this source file and not in a header, so the code that moc generates
// for it has to be included here, after the declaration.
VENNICK_TEST_GUI_MAIN(TestGuardarInforme)
#include "tst_guardarinforme.moc"
