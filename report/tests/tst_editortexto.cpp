// The editor layer of the report: find and selection, page breaks, sections,
// the paginator and the page renderer, tables, pictures, fragments and the
// folders HTML may take pictures from.

#include "charts/tests/support/guimain.h"
#include "common/vberror.h"
#include "report/editortexto.h"
#include "report/paginador.h"
#include "report/renderizadorpaginas.h"
#include "report/tests/pdfherramientas.h"
#include "report/tests/support/escucha.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QtTest/QtTest>

#include <random>

using report::EditorTexto;
using report::PosicionPagina;

namespace {

// A4 portrait in twips, 1440 to the inch. A landscape section is expected to swap them, so the
// tests compare its width with A4Alto and its height with A4Ancho.
constexpr int A4Ancho = 11906;
constexpr int A4Alto = 16837;

// Runs f and gives back the number of the VbError it throws, or 0 when it returns normally, so a
// test can check a refusal and a success with the same QCOMPARE. An exception of another type is
// not caught here and goes on to the caller.
int numeroError(const std::function<void()> &f)
{
    try {
        f();
    } catch (const common::VbError &e) {
        return e.number();
    }
    return 0;
}

// Pixels of page `pagina` painted at one pixel every 15 twips (96 dpi).
QImage pintar(const EditorTexto &e, int pagina)
{
    // The page size comes in twips and pages count from 1. An A4 portrait page gives 11906 / 15 =
    // 793 by 16837 / 15 = 1122 pixels, the fractions cut off. At this scale a picture inserted at
    // 100 % covers about as many pixels as its file has, which is what the tests count.
    const QSizeF t = e.paginador().tamanoPagina(pagina);
    QImage img(int(t.width() / 15), int(t.height() / 15), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Without the fill the colour counts could take leftovers
    // for painted ones.
    img.fill(Qt::white);
    QPainter p(&img);
    report::RenderizadorPaginas(e).pintarPagina(p, pagina, QRectF(QPointF(0, 0), QSizeF(img.size())));
    return img;
}

// Counts the pixels whose red, green and blue are each less than 20 away from the colour, alpha
// left out. For Qt::red, (240, 10, 10) counts and (235, 0, 0) does not, so the blended edges of a
// scaled picture are mostly lost; that is why the callers compare with a margin.
int pixelesDeColor(const QImage &img, QColor color)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) < 20 && std::abs(c.green() - color.green()) < 20
                && std::abs(c.blue() - color.blue()) < 20)
                ++n;
        }
    return n;
}

// Writes a PNG of one plain colour and makes the folders above it first, so callers may name
// nested paths. A failed QVERIFY here returns from this helper alone: the failure is recorded, but
// the calling test runs on.
void guardarImagen(const QString &fichero, QColor color, QSize tam = QSize(40, 20))
{
    QDir().mkpath(QFileInfo(fichero).path());
    QImage img(tam, QImage::Format_RGB32);
    img.fill(color);
    QVERIFY(img.save(fichero, "PNG"));
}

// Gives n numbered paragraphs counted from 0, with no line end after the last, so the text makes
// exactly n blocks. The number follows the prefix at once: "apaisado uno " gives "apaisado uno 0
// texto…", and the tests search for that beginning to locate a paragraph.
QString parrafos(int n, const QString &prefijo)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << prefijo + QString::number(i) + QStringLiteral(" texto de relleno para llenar la línea entera");
    return l.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one with the same name plus
// "_data", once per row. The class has no fields: a test builds the editors and folders it needs,
// so the tests can run alone or in another order.
class TestEditorTexto : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void find_data();
    void find();
    void findSelectsAndKeepsSelectionWhenAbsent();
    void offsetsCountPicturesAndTables();
    void plainTextFollowsEveryChange();
    void markerFindsFollowRandomEdits();
    void writingInOneEditGivesWhatItsStepsGive_data();
    void writingInOneEditGivesWhatItsStepsGive();
    void selection();
    void selectionOutOfRangeIs380();
    void replacedTextKeepsTheMarkersColour();
    void pageBreaks();
    void sectionsAndPdfAgree();
    void orientationSwapsTheCurrentSection();
    void blocksAppendedAfterABreakStayInItsSection();
    void typingAtALoadedParagraphsEndKeepsItsFormat_data();
    void typingAtALoadedParagraphsEndKeepsItsFormat();
    void typingBesideAChartTakesTheBodysParagraph_data();
    void typingBesideAChartTakesTheBodysParagraph();
    void paginatorRoundTrip();
    void paginatorCachesUntilChange();
    void lineZeroCountsAsOne();
    void tables();
    void deletingTheOnlyRowLeavesNoTable();
    void rowInsertedAfterTheCaretsRow();
    void pictures_data();
    void pictures();
    void pictureFileErrors();
    void picturesReadAheadFollowTheFile_data();
    void picturesReadAheadFollowTheFile();
    void fragmentsCarryPictures();
    void aWholeDocumentsFirstParagraphGoesAsACopyOfItWould_data();
    void aWholeDocumentsFirstParagraphGoesAsACopyOfItWould();
    void htmlPictures_data();
    void htmlPictures();
    void htmlOpensNoConnection();
    void everyPictureOfAParagraphIsAdopted();
    void failuresGoOutThroughTheSignal();
    void clipboardKeepsPictures();
};

// In the rows, desde is the offset the search starts from, exacto asks for the same case, and
// esperado is the offset of the hit, or -1 when there is none.
void TestEditorTexto::find_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("buscado");
    QTest::addColumn<int>("desde");
    QTest::addColumn<bool>("exacto");
    QTest::addColumn<int>("esperado");

    QTest::newRow("ignores case") << "Hola MUNDO"
                                  << "mundo" << 0 << false << 5;
    QTest::newRow("exact misses other case") << "Hola MUNDO"
                                             << "mundo" << 0 << true << -1;
    QTest::newRow("exact finds same case") << "Hola mundo MUNDO"
                                           << "MUNDO" << 0 << true << 11;
    QTest::newRow("accented capital folds") << "el ÁRBOL"
                                            << "árbol" << 0 << false << 3;
    // Folding changes the case and keeps the accent: "Á" matches "á", but a bare "A" does not.
    QTest::newRow("accents count") << "el ARBOL"
                                   << "árbol" << 0 << false << -1;
    QTest::newRow("eñe folds") << "AÑO 2024"
                               << "año" << 0 << false << 0;
    // Both markers share "#sinegativoPYG14" and part at the next character. The first takes 17
    // characters and " x " three more, so the right one starts at 20.
    QTest::newRow("companion marker") << "#sinegativoPYG14# x #sinegativoPYG14a#"
                                      << "#SINEGATIVOPYG14A#" << 0 << false << 20;
    // The hit at 0 lies before the start and is passed over. In the next row the start is the
    // hit's own offset, 4, and that hit counts.
    QTest::newRow("from skips earlier") << "@a@ @a@"
                                        << "@A@" << 1 << false << 4;
    QTest::newRow("from at hit") << "@a@ @a@"
                                 << "@a@" << 4 << false << 4;
    // The text at 0 matches "@a@" and then fails, while the real hit starts at 2, on the last "@"
    // of that failed try. A search that jumped past the part already matched would miss it.
    QTest::newRow("token after an overlapping name") << "@a@a@#n#"
                                                     << "@A@#N#" << 0 << false << 2;
    QTest::newRow("absent") << "nada"
                            << "algo" << 0 << false << -1;
    // A start past the end is no error, it simply finds nothing, and the row below takes a
    // negative start as 0.
    QTest::newRow("from past end") << "abc"
                                   << "a" << 10 << false << -1;
    QTest::newRow("negative from is 0") << "abc"
                                        << "a" << -5 << false << 0;
    // Folding "ß" to "ss" would lengthen the text by one for each of the two before the "x" and
    // give 11. The offset must stay that of the text as written, 9.
    QTest::newRow("offsets after a folded sharp s") << "ß Straße x"
                                                    << "X" << 0 << false << 9;
}

void TestEditorTexto::find()
{
    QFETCH(QString, texto);
    QFETCH(QString, buscado);
    QFETCH(int, desde);
    QFETCH(bool, exacto);
    QFETCH(int, esperado);
    EditorTexto e;
    e.insertarTextoPlano(texto);
    // From the start, without case: a name followed by any of several
    // endings finds as the whole token does, the selection left alone.
    if (!exacto && desde <= 0) {
        const int caret = e.selectionStart();
        for (int corte = 1; corte < buscado.size(); ++corte) {
            // contieneSeguidoDe takes neither a start nor a case flag, hence the condition above.
            // The word is cut at each inner point: the beginning is the name, the rest is one of
            // the two endings. The section sign is in no row's text, so its answer must be false,
            // while the other must agree with the whole word. A word of one character has no inner
            // cut and skips the loop.
            const QList<bool> hay
                = e.contieneSeguidoDe(buscado.left(corte), { QStringLiteral("\u00a7"), buscado.mid(corte) });
            QCOMPARE(hay, (QList<bool> { false, esperado >= 0 }));
        }
        QCOMPARE(e.selectionStart(), caret);
        QCOMPARE(e.selectionLength(), 0);
    }
    // buscar runs before find because a hit of find moves the selection. find has no case flag, so
    // it is held to the same result just in the rows that ignore case.
    QCOMPARE(e.buscar(buscado, desde, exacto), esperado);
    if (!exacto)
        QCOMPARE(e.find(buscado, desde), esperado);
}

// A hit selects the word found, and a miss returns -1 and leaves the earlier selection as it was,
// so code that searches for an absent marker does not lose its place.
void TestEditorTexto::findSelectsAndKeepsSelectionWhenAbsent()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("uno @X@ dos"));
    QCOMPARE(e.find(QStringLiteral("@x@"), 0), 4);
    QCOMPARE(e.selectionStart(), 4);
    QCOMPARE(e.selectionLength(), 3);
    QCOMPARE(e.selectedText(), QStringLiteral("@X@"));
    QCOMPARE(e.find(QStringLiteral("@y@"), 0), -1);
    QCOMPARE(e.selectionStart(), 4);
    QCOMPARE(e.selectionLength(), 3);
    // A change makes the next find see the new text.
    e.setSelectedText(QStringLiteral("@y@"));
    // The failed find left "@X@" selected, so the replacement went in at 4. "@Y@" was absent a
    // moment ago: a search text kept from before the change would still answer -1.
    QCOMPARE(e.find(QStringLiteral("@Y@"), 0), 4);
}

// The string from texto() and the editor's offsets must line up one to one. A picture takes one
// character and so do the ends of paragraphs and cells, so an index found in the string can be
// used as a selection start.
void TestEditorTexto::offsetsCountPicturesAndTables()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("antes "));
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    e.insertarImagen(img, 100, 100);
    e.insertarTextoPlano(QStringLiteral(" medio\n"));
    e.insertarTabla(2, 2);
    e.setTextoCelda(1, 2, 2, QStringLiteral("celda"));
    // Text goes in at the caret, so it is moved past the table first; otherwise "fin @M@" might
    // not end up after it.
    e.setSelectionStart(e.longitud());
    e.insertarTextoPlano(QStringLiteral("fin @M@"));

    const QString t = e.texto();
    QCOMPARE(t.size(), e.longitud());
    // "antes " takes offsets 0 to 5, so the picture stands at 6 as the object replacement
    // character.
    QCOMPARE(t.at(6), QChar(QChar::ObjectReplacementCharacter));
    // The three words lie after the picture, inside a cell and after the table. An element counted
    // with the wrong length would shift the ones behind it.
    for (const QString &w : { QStringLiteral("medio"), QStringLiteral("celda"), QStringLiteral("@M@") }) {
        const int at = e.find(w, 0);
        QCOMPARE(at, int(t.indexOf(w)));
        QCOMPARE(e.selectedText(), w);
    }
}

void TestEditorTexto::plainTextFollowsEveryChange()
{
    // The text the finds search is kept up to date change by change; it must
    // stay the document's own plain text whatever the change.
    EditorTexto e;
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    // The changes run in this order on one editor and build on each other's text. The finds in the
    // loop below also move the selection between them, so a change that works at the caret starts
    // from what the last hit left selected, not just from the change above it.
    const QList<std::function<void()>> cambios {
        [&] { e.insertarTextoPlano(QStringLiteral("Uno ÁRBOL @M@\ndos")); },
        [&] { e.insertarTabla(2, 2); },
        [&] { e.setTextoCelda(1, 1, 2, QStringLiteral("celda\n@m@")); },
        [&] { e.setSelectionStart(e.longitud()); },
        [&] { e.insertarSaltoPagina(); },
        [&] { e.insertarImagen(img, 50, 50); },
        [&] { e.insertarHtml(QStringLiteral("<p>html&nbsp;duro</p><table><tr><td>x</td></tr></table>")); },
        [&] { e.find(QStringLiteral("@m@"), 0); },
        [&] { e.setSelectedText(QStringLiteral("valor largo")); },
        [&] { e.find(QStringLiteral("CELDA"), 0); },
        [&] { e.deleteTableRowAtCaret(); },
        [&] { e.insertarSaltoSeccion(3); },
        [&] { e.setSelectionStart(2); },
        [&] { e.setSelectionLength(9); },
        [&] { e.deleteSelection(); },
        [&] { e.insertarTextoPlano(QStringLiteral("@a@m@ x@M@")); },
        [&] { e.setSelectionColor(common::vbRed); },
        [&] { e.setSelectionStart(0); },
        [&] { e.insertarFragmento(e.fragmento()); },
        [&] { e.cargarHtml(QStringLiteral("<p>nuevo ÁRBOL</p><p>otro</p>")); },
        [&] { e.insertarTextoPlano(QStringLiteral("más\n")); },
        [&] { e.limpiar(); },
        [&] { e.insertarTextoPlano(QStringLiteral("al fin ÁRBOL")); },
    };
    for (qsizetype i = 0; i < cambios.size(); ++i) {
        cambios.at(i)();
        // The document's own plain text is the reference: it gives paragraph ends as "\n" and a
        // no-break space as a plain blank, so the "&nbsp;" of the HTML reads as " " in both
        // strings.
        const QString esperado = e.documento()->toPlainText();
        QVERIFY2(e.texto() == esperado, qPrintable(QString::number(i)));
        const int at = e.find(QStringLiteral("árbol"), 0);
        // The search ignores case, but indexOf here does not. They can be compared because the
        // changes write the word in capitals alone; once the editor is emptied both give -1.
        QCOMPARE(at, int(esperado.indexOf(QStringLiteral("ÁRBOL"))));
        // Markers, found where the "@"s are.
        for (const int desde : { 0, 3, 12 }) {
            // The starts 0, 3 and 12 put the search before, close to or past a marker, depending
            // on the text at that moment. A start beyond the end of a short text gives -1 on both
            // sides.
            const qsizetype marca = esperado.indexOf(QStringLiteral("@m@"), desde, Qt::CaseInsensitive);
            QCOMPARE(e.find(QStringLiteral("@M@"), desde), int(marca));
        }
    }
}

void TestEditorTexto::markerFindsFollowRandomEdits()
{
    // The finds of markers that begin with "@" or "#" look only where the
    // text has one; after any run of edits they find what a search of the
    // whole plain text finds.
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("ab @m@ #c1@2# x#M# \n@Á@ fin"));
    e.insertarTabla(2, 2);
    e.setTextoCelda(1, 1, 1, QStringLiteral("#m#@M@"));
    // The seed is fixed, so the generator gives the same numbers in each run and a failing step
    // number can be reached again.
    std::mt19937 azar(20261218);
    // Gives a number from 0 to n, both included: hasta(5) picks among six cases and hasta(1)
    // tosses a coin. n must not be negative, since -1 would make the divisor 0; the callers pass a
    // length, a constant or the last index of a list that is not empty.
    const auto hasta = [&](int n) {
        return int(azar() % unsigned(n + 1));
    };
    // A small alphabet makes whole and broken markers turn up often in short texts. The "\n"
    // splits and joins paragraphs, and "Á" with "á" brings case folding outside ASCII into play.
    const QString letras = QStringLiteral("ab@#mMÁá 1\n");
    const auto texto = [&] {
        QString t;
        // The length, 0 to 6, is drawn once when the loop starts, so an empty text is possible and
        // acts as a plain edit with nothing to write.
        for (int i = hasta(6); i > 0; --i)
            t += letras.at(hasta(int(letras.size()) - 1));
        return t;
    };
    // Besides whole markers there are a single sign, a doubled one, beginnings of a marker and one
    // that opens with "#" and closes with "@", so a hit can start at a sign that belongs to
    // another marker.
    const QStringList agujas { "@m@", "#M#", "#c1@", "@á@", "#", "@", "@m", "#m#@", "@@", "#1" };
    for (int paso = 0; paso < 300; ++paso) {
        try {
            switch (hasta(5)) {
            case 0:
                // Setting the start drops the selection, so this case inserts text and replaces
                // none. Replacing is left to case 2.
                e.setSelectionStart(hasta(e.longitud()));
                e.setSelectedText(texto());
                break;
            case 1:
                e.setSelectionStart(hasta(e.longitud()));
                e.setSelectionLength(hasta(4));
                e.deleteSelection();
                break;
            case 2: {
                const int p = hasta(e.longitud());
                // The length is limited to what remains after p, so the range stays inside the
                // text. Half the writes bring a colour. With "#" among the units, a text ending in
                // "1" before " #" can be joined to a marker's own first character.
                e.escribirEn(p, hasta(std::min(4, e.longitud() - p)), texto(),
                             hasta(1) ? std::optional(common::vbRed) : std::nullopt, u"€%#");
                break;
            }
            case 3:
                // Earlier edits may have damaged or removed the table; the catch below lets the
                // run go on when the cell is refused.
                e.setTextoCelda(1, 1 + hasta(1), 1 + hasta(1), texto());
                break;
            case 4:
                // This step leaves the text alone. It mixes searches between the edits, so what a
                // search keeps for the next one also has to survive them.
                e.find(agujas.at(hasta(int(agujas.size()) - 1)), hasta(e.longitud()));
                break;
            default:
                e.setSelectionStart(hasta(e.longitud()));
                e.setSelectionColor(common::rgbColor(0, 0, 255));
                break;
            }
        } catch (const common::VbError &) {
            // An edit that the document refuses changes nothing the finds see.
        }
        const QString esperado = e.documento()->toPlainText();
        QVERIFY2(e.texto() == esperado, qPrintable(QString::number(paso)));
        for (const QString &aguja : agujas) {
            // The start may equal the size, just after the last character, where neither search
            // can find anything. It is not negative, which matters because indexOf would count a
            // negative start from the end.
            const int desde = hasta(int(esperado.size()));
            const qsizetype donde = esperado.indexOf(aguja, desde, Qt::CaseInsensitive);
            QVERIFY2(e.find(aguja, desde) == int(donde),
                     qPrintable(QStringLiteral("%1: %2 desde %3").arg(paso).arg(aguja).arg(desde)));
        }
    }
}

// posicion and longitud are the range replaced and rojo asks for red. In most rows they cover
// "@v@", at 2 for 3 characters. The test appends a table of one row to the text, so a unit at the
// end of the text is followed by the table, and a long range can run into it.
void TestEditorTexto::writingInOneEditGivesWhatItsStepsGive_data()
{
    QTest::addColumn<QString>("antes");
    QTest::addColumn<int>("posicion");
    QTest::addColumn<int>("longitud");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("rojo");

    QTest::newRow("plain") << "a @v@ b" << 2 << 3 << "12" << false;
    QTest::newRow("red") << "a @v@ b" << 2 << 3 << "-12" << true;
    QTest::newRow("red, nothing written") << "a @v@ b" << 2 << 3 << "" << true;
    // "7,50" ends in a digit and is followed by " €", a unit of the list, so the blank between
    // them becomes a no-break space. The rows below change one condition at a time: a text ending
    // in "x", or "$", which is not in the list.
    QTest::newRow("joined to its euro") << "a @v@ € b" << 2 << 3 << "7,50" << false;
    QTest::newRow("joined to its percent, red") << "a @v@ %" << 2 << 3 << "-3" << true;
    QTest::newRow("already joined") << "a @v@\u00A0€" << 2 << 3 << "7" << false;
    QTest::newRow("no digit, no join") << "a @v@ €" << 2 << 3 << "7x" << false;
    QTest::newRow("a unit of no list") << "a @v@ $" << 2 << 3 << "7" << false;
    QTest::newRow("the unit at the very end") << "@v@ €" << 0 << 3 << "7" << false;
    // The text carries a line end of two characters and a form feed, and ends in a digit with a
    // plain " b" after it, so new paragraphs are made but no join.
    QTest::newRow("lines and a page") << "a @v@ b" << 2 << 3 << "uno\r\ndos\fz 9" << true;
    QTest::newRow("over a paragraph end") << "a @v\n@ b" << 2 << 4 << "1" << true;
    // "a @v@ b" has 7 characters. A range of 6 from offset 4 passes the paragraph's end and
    // finishes inside the table.
    QTest::newRow("into a table") << "a @v@ b" << 4 << 6 << "5" << false;
    QTest::newRow("length past the end") << "a @v@" << 2 << 40 << "5" << true;
    // In this row and the last one the range is refused. The test then compares the error numbers,
    // and what was left behind, with those of the single steps.
    QTest::newRow("position past the end") << "a @v@" << 50 << 1 << "5" << false;
    QTest::newRow("negative length") << "a @v@" << 1 << -1 << "5" << false;
}

// The same write is made twice: on one editor by escribirEn, on a twin by the separate selection,
// text and colour calls. The twin is the reference, so the single edit may be quicker but not
// different in text, format, error or final selection.
void TestEditorTexto::writingInOneEditGivesWhatItsStepsGive()
{
    QFETCH(QString, antes);
    QFETCH(int, posicion);
    QFETCH(int, longitud);
    QFETCH(QString, texto);
    QFETCH(bool, rojo);
    EditorTexto unaVez;
    EditorTexto porPasos;
    // Both editors get the same content, and the table's first cell holds a marker with a unit of
    // its own. The caret goes to 0 so that a refusal at the very start leaves both in a known
    // place.
    for (EditorTexto *e : { &unaVez, &porPasos }) {
        e->insertarTextoPlano(antes);
        e->insertarTabla(1, 2);
        e->setTextoCelda(1, 1, 1, QStringLiteral("@v@ €"));
        e->setSelectionStart(0);
    }
    const common::OleColor color = common::vbRed;
    const int fallo = numeroError([&] {
        unaVez.escribirEn(posicion, longitud, texto, rojo ? std::optional(color) : std::nullopt, u"€%");
    });
    const int falloPasos = numeroError([&] {
        EditorTexto &e = porPasos;
        e.setSelectionStart(posicion);
        e.setSelectionLength(longitud);
        e.setSelectedText(texto);
        // With an empty text there is nothing to colour. Setting the colour on an empty selection
        // could touch the format of what is typed next, so the step is left out and the single
        // edit must do the same.
        if (rojo && !texto.isEmpty()) {
            e.setSelectionStart(posicion);
            e.setSelectionLength(int(texto.size()));
            e.setSelectionColor(color);
        }
        // The end is counted from the text as given, so "\r\n" counts two here.
        const int fin = posicion + int(texto.size());
        // Takes the two characters after the written text; near the end there may be fewer, which
        // the size check below covers. A no-break space reads as " " in this string, so the row
        // that is already joined passes the test too and gets the same character again.
        const QString tras = e.texto().mid(fin, 2);
        if (!texto.isEmpty() && texto.back().isDigit() && tras.size() == 2 && tras.at(0) == u' '
            && (tras.at(1) == u'€' || tras.at(1) == u'%')) {
            // For "a @v@ € b" with "7,50" written at 2, fin is 6: the blank there is selected and
            // replaced, and the caret then returns to 6, before it.
            e.setSelectionStart(fin);
            e.setSelectionLength(1);
            e.setSelectedText(QString(QChar::Nbsp));
        }
        e.setSelectionStart(fin);
    });
    QCOMPARE(fallo, falloPasos);
    // The HTML compares the formats as well as the letters. The next check sets the text kept by
    // one editor against the document of the other, so a kept text that fell behind shows up.
    QCOMPARE(unaVez.html(), porPasos.html());
    QCOMPARE(unaVez.texto(), porPasos.documento()->toPlainText());
    // This holds after a refusal too. With the negative length the steps had already moved the
    // start to 1 before failing, so the single edit has to leave the caret there; with the
    // position past the end both stay at 0.
    QCOMPARE(unaVez.selectionStart(), porPasos.selectionStart());
    QCOMPARE(unaVez.selectionLength(), porPasos.selectionLength());
}

void TestEditorTexto::selection()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("abcdef"));
    e.setSelectionStart(2);
    QCOMPARE(e.selectionLength(), 0);
    e.setSelectionLength(3);
    QCOMPARE(e.selectedText(), QStringLiteral("cde"));
    // Setting the start drops the selection.
    e.setSelectionStart(1);
    QCOMPARE(e.selectionLength(), 0);
    e.setSelectionLength(2);
    // "bc", at 1 and 2, gives way to "XYZ". The caret ends after the new text, 1 + 3 = 4, with
    // nothing selected, so further writing goes on from there.
    e.setSelectedText(QStringLiteral("XYZ"));
    QCOMPARE(e.texto(), QStringLiteral("aXYZdef"));
    QCOMPARE(e.selectionStart(), 4);
    QCOMPARE(e.selectionLength(), 0);
    // A length past the end stops at the end.
    e.setSelectionStart(5);
    // The text has 7 characters, so from 5 just "ef" is left to select. A length that is too long
    // is cut, while a start past the end is an error, as the next test checks.
    e.setSelectionLength(50);
    QCOMPARE(e.selectedText(), QStringLiteral("ef"));
    e.deleteSelection();
    QCOMPARE(e.texto(), QStringLiteral("aXYZd"));
}

// 380 is Visual Basic's number for an invalid property value. With three characters the valid
// starts are 0 to 3; 3 is the caret after the last one, so it has to be accepted.
void TestEditorTexto::selectionOutOfRangeIs380()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("abc"));
    QCOMPARE(numeroError([&] { e.setSelectionStart(4); }), 380);
    QCOMPARE(numeroError([&] { e.setSelectionStart(-1); }), 380);
    QCOMPARE(numeroError([&] { e.setSelectionLength(-1); }), 380);
    QCOMPARE(numeroError([&] { e.setSelectionStart(3); }), 0);
}

// Colouring a marker and then replacing it must give coloured text: the new text takes the format
// of what it replaces. The characters at 0 and 6 are checked as well, because the colour must not
// spread to the text around it.
void TestEditorTexto::replacedTextKeepsTheMarkersColour()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("x @V@ y"));
    QVERIFY(e.find(QStringLiteral("@v@"), 0) == 2);
    e.setSelectionColor(common::vbRed);
    e.setSelectedText(QStringLiteral("-12"));
    QCOMPARE(e.texto(), QStringLiteral("x -12 y"));
    e.setSelectionStart(3);
    e.setSelectionLength(2);
    QCOMPARE(e.selectionColor(), common::vbRed);
    e.setSelectionStart(0);
    e.setSelectionLength(1);
    QCOMPARE(e.selectionColor(), common::vbBlack);
    e.setSelectionStart(6);
    e.setSelectionLength(1);
    QCOMPARE(e.selectionColor(), common::vbBlack);
}

void TestEditorTexto::pageBreaks()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("a@s@@s@b"));
    // A hit selects the marker, so the break replaces it. The loop ends because a pass uses up one
    // marker and writes none.
    while (e.find(QStringLiteral("@s@"), 0) >= 0)
        e.setSelectedText(QString(common::TextEditor::PageBreak));
    // The text is now "a", two breaks and "b", one character each. Offset 2 lies between the
    // breaks, on a page with no text that still counts, so "b" is on page 3.
    QCOMPARE(e.longitud(), 4);
    QCOMPARE(e.paginas(), 3);
    QCOMPARE(e.posicionDe(0).pagina, 1);
    QCOMPARE(e.posicionDe(2).pagina, 2); // the empty page
    QCOMPARE(e.posicionDe(3).pagina, 3);
    QCOMPARE(e.offsetDe({ 3, 1, 0 }), 3);
    QCOMPARE(e.texto().at(3), QLatin1Char('b'));
    // A break written inside a line splits it.
    EditorTexto f;
    // The break goes in at offset 3, inside the paragraph, and what follows it has to move to page
    // 2.
    f.insertarTextoPlano(QStringLiteral("uno dos"));
    f.setSelectionStart(3);
    f.insertarSaltoPagina();
    QCOMPARE(f.paginas(), 2);
    QCOMPARE(f.posicionDe(f.find(QStringLiteral("dos"), 0)).pagina, 2);
}

void TestEditorTexto::sectionsAndPdfAgree()
{
    REQUIERE_POPPLER();
    // Portrait, two landscape blocks, portrait: three sections.
    EditorTexto e;
    e.insertarTextoPlano(parrafos(150, QStringLiteral("vertical ")));
    // The orientation applies to the section that holds the caret. The caret therefore goes to the
    // end after the break; left before it, the call would turn the section already written.
    e.insertarSaltoSeccion(e.longitud());
    e.setSelectionStart(e.longitud());
    e.setOrientacion(1);
    e.insertarTextoPlano(parrafos(5, QStringLiteral("apaisado uno ")) + QLatin1Char('\n')
                         + parrafos(5, QStringLiteral("apaisado dos ")));
    e.insertarSaltoSeccion(e.longitud());
    e.setSelectionStart(e.longitud());
    e.setOrientacion(0);
    e.insertarTextoPlano(QStringLiteral("cierre vertical"));

    const auto secciones = e.secciones();
    QCOMPARE(secciones.size(), 3);
    QCOMPARE(secciones.at(0).orientacion(), 0);
    QCOMPARE(secciones.at(1).orientacion(), 1);
    // The list counts from 0 while section numbers count from 1: at(1) is section 2, the landscape
    // one, whose width is the portrait height.
    QCOMPARE(secciones.at(1).ancho, A4Alto);
    QCOMPARE(secciones.at(2).orientacion(), 0);
    QCOMPARE(secciones.at(2).ancho, A4Ancho);
    e.setSeccionActual(2);
    QCOMPARE(e.seccionActual(), 2);
    QCOMPARE(e.PageWidth(), A4Alto);

    const int paginas = e.paginas();
    // Three sections that start their own pages give at least three. A fourth shows that one of
    // them runs over, so the page numbers below differ from the section numbers.
    QVERIFY2(paginas >= 4, qPrintable(QString::number(paginas)));
    // Each section starts a page of its own.
    const int p2 = e.posicionDe(e.find(QStringLiteral("apaisado uno 0"), 0)).pagina;
    const int p3 = e.posicionDe(e.find(QStringLiteral("cierre vertical"), 0)).pagina;
    QCOMPARE(e.paginador().primeraPaginaDeSeccion(2), p2);
    QCOMPARE(e.paginador().primeraPaginaDeSeccion(3), p3);
    // The last section is a single line, so its first page is also the last of the document.
    QCOMPARE(p3, paginas);
    QVERIFY(e.posicionDe(e.find(QStringLiteral("apaisado dos 4"), 0)).pagina < p3);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("secciones.pdf"));
    {
        // The writer lives in its own block so that it is destroyed, and the file finished, before
        // the PDF is read back.
        QPdfWriter w(pdf);
        QVERIFY(report::RenderizadorPaginas(e).imprimir(w));
    }
    const QList<QSizeF> tamanos = testsupport::tamanosPaginasPdf(pdf);
    QCOMPARE(tamanos.size(), paginas);
    for (int i = 1; i <= paginas; ++i) {
        const QSizeF twips = e.paginador().tamanoPagina(i);
        // A point is 20 twips: 11906 twips are 595.3 points. PDF sizes may be rounded, hence the
        // margin of one point. The page order is checked as well, since a landscape page in the
        // wrong place would differ by about 246 points.
        QVERIFY2(std::abs(tamanos.at(i - 1).width() - twips.width() / 20) < 1.0,
                 qPrintable(QString::number(i)));
        QVERIFY2(std::abs(tamanos.at(i - 1).height() - twips.height() / 20) < 1.0,
                 qPrintable(QString::number(i)));
    }
    QVERIFY(tamanos.at(p2 - 1).width() > tamanos.at(p2 - 1).height());
    QVERIFY(tamanos.at(p3 - 1).width() < tamanos.at(p3 - 1).height());
    QVERIFY(testsupport::textoPaginaPdf(pdf, p2).contains(QStringLiteral("apaisado uno 0")));
    QVERIFY(testsupport::textoPaginaPdf(pdf, p3).contains(QStringLiteral("cierre vertical")));
}

void TestEditorTexto::orientationSwapsTheCurrentSection()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("uno\ndos"));
    // Offset 4 is the start of "dos". The break adds one empty paragraph, so the text grows by one
    // character and offsets from there on move by one.
    e.insertarSaltoSeccion(4);
    QCOMPARE(e.numeroSecciones(), 2);
    QCOMPARE(e.texto(), QStringLiteral("uno\n\ndos"));
    e.setSelectionStart(0);
    QCOMPARE(e.seccionActual(), 1);
    e.setOrientacion(0); // already portrait: no swap
    QCOMPARE(e.PageWidth(), A4Ancho);
    e.setSelectionStart(e.longitud());
    QCOMPARE(e.seccionActual(), 2);
    // 0 is portrait and 1 landscape. The setter names a state and does not toggle: width and
    // height are exchanged just when the section has the other orientation, so repeating the call
    // changes nothing.
    e.setOrientacion(1);
    QCOMPARE(e.orientacion(), 1);
    QCOMPARE(e.PageWidth(), A4Alto);
    QCOMPARE(e.PageHeight(), A4Ancho);
    e.setOrientacion(1); // already landscape: no swap back
    QCOMPARE(e.PageWidth(), A4Alto);
    e.setSelectionStart(0);
    QCOMPARE(e.orientacion(), 0);
    QCOMPARE(e.PageWidth(), A4Ancho);
    // A break inside a table is refused.
    e.setSelectionStart(e.longitud());
    e.insertarTabla(1, 1);
    // The caret is put into the cell so that its offset lies inside the table. The refusal has the
    // same number as an offset out of range.
    e.irACelda(1, 1, 1);
    QCOMPARE(numeroError([&] { e.insertarSaltoSeccion(e.selectionStart()); }), 380);
}

void TestEditorTexto::blocksAppendedAfterABreakStayInItsSection()
{
    // A text block appended after a section break (a landscape block) keeps
    // the section, whatever paragraph format the block brings.
    EditorTexto e;
    EditorTexto oculto;
    e.insertarTextoPlano(QStringLiteral("vertical"));
    e.insertarSaltoSeccion(e.longitud());
    e.setSelectionStart(e.longitud());
    e.setOrientacion(1);
    // The block's own "page-break-before: auto" is the hard case: copied as it stands over the
    // first paragraph of the section, it would undo the break that starts it.
    oculto.cargarHtml(
        QStringLiteral("<p align=\"center\" style=\"page-break-before: auto\">apaisado</p><p>dos</p>"));
    e.setSelectionStart(e.longitud());
    e.insertarFragmento(oculto.fragmento());
    oculto.cargarHtml(QStringLiteral("<p align=\"right\">tres</p>"));
    e.setSelectionStart(e.longitud());
    e.insertarFragmento(oculto.fragmento());
    // Still two sections and two pages after two blocks: the first has not removed the break and
    // the second has not added one.
    QCOMPARE(e.numeroSecciones(), 2);
    QCOMPARE(e.secciones().at(1).orientacion(), 1);
    QCOMPARE(e.paginas(), 2);
    QCOMPARE(e.posicionDe(e.find(QStringLiteral("apaisado"), 0)).pagina, 2);
    QCOMPARE(e.posicionDe(e.find(QStringLiteral("tres"), 0)).pagina, 2);
    QCOMPARE(e.paginador().tamanoPagina(2), QSizeF(A4Alto, A4Ancho));
}

// The rows place the caret before or after the chart and give the text typed. Typing after it with
// or without Enter must lead to the same paragraphs, so the Enter leaves no empty one between;
// Enter alone before the chart does leave an empty one.
void TestEditorTexto::typingBesideAChartTakesTheBodysParagraph_data()
{
    QTest::addColumn<bool>("alPrincipio"); // the caret before the chart, else after it
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QStringList>("parrafos"); // "#" the chart's paragraph
    QTest::newRow("typed after the chart") << false << "Nota" << QStringList { "Cuerpo.", "#", "Nota" };
    QTest::newRow("Enter after the chart, then text")
        << false << "\nNota" << QStringList { "Cuerpo.", "#", "Nota" };
    QTest::newRow("typed before the chart") << true << "Nota" << QStringList { "Cuerpo.", "Nota", "#" };
    QTest::newRow("Enter before the chart") << true << "\n" << QStringList { "Cuerpo.", "", "#" };
}

// Text typed on a chart's line, or in a new paragraph after the chart, goes
// into a paragraph of its own with the body's letter and alignment (the
// paragraph before the chart), not the chart's centring and the default 9
// pt; the chart keeps its centred line and the paragraph before it stays
// before it.
void TestEditorTexto::typingBesideAChartTakesTheBodysParagraph()
{
    QFETCH(bool, alPrincipio);
    QFETCH(QString, tecleado);
    QFETCH(QStringList, parrafos);
    EditorTexto e;
    e.cargarHtml(QStringLiteral("<p align=\"justify\" style=\"font-size:11pt\">Cuerpo.</p>"
                                "<p align=\"center\">@grafico@</p>"));
    // "Cuerpo." and its paragraph end take 8 characters, so the marker is found at 8. Its 9
    // characters are then deleted, which leaves an empty centred paragraph for the chart.
    const int marca = e.find(QStringLiteral("@grafico@"), 0);
    QVERIFY(marca > 0);
    e.setSelectionStart(marca);
    e.setSelectionLength(9);
    e.deleteSelection();
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    e.insertarImagen(img, 100, 100);
    // The picture takes one character: marca is the caret before it and marca + 1 the caret after
    // it.
    e.setSelectionStart(alPrincipio ? marca : marca + 1);
    e.setSelectedText(tecleado);
    QStringList leidos;
    const QTextDocument *doc = e.documento();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // A paragraph counts as the chart's when the picture is its sole content. If typed text
        // had stayed on that line, the paragraph would be read as text and the final comparison of
        // the list would fail.
        const bool grafico = b.text() == QString(QChar::ObjectReplacementCharacter);
        leidos << (grafico ? QStringLiteral("#") : b.text());
        if (grafico) {
            QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            continue;
        }
        QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
        // An empty paragraph has no fragments to look at, so the cursor's format at the
        // paragraph's end is checked first: that is the letter the next typed character would
        // take. For "Nota" the loop then checks the text itself.
        if (b.text() == u"Nota" || b.text().isEmpty()) {
            QTextCursor c(b);
            c.movePosition(QTextCursor::EndOfBlock);
            QCOMPARE(c.charFormat().fontPointSize(), 11.0);
            for (auto it = b.begin(); !it.atEnd(); ++it)
                QCOMPARE(it.fragment().charFormat().fontPointSize(), 11.0);
        }
    }
    QCOMPARE(leidos, parrafos);
    QCOMPARE(e.numeroImagenes(), 1);
}

// cargado is the text expected after loading. The blanks and line ends around a paragraph element
// must not become a paragraph of their own, since that would be where the next text is typed.
void TestEditorTexto::typingAtALoadedParagraphsEndKeepsItsFormat_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("cargado");
    const QString parrafo = QStringLiteral("<p style=\"font-size:11pt\">Texto del bloque.</p>");
    QTest::newRow("a line end after the paragraph") << parrafo + u'\n' << "Texto del bloque.";
    QTest::newRow("blanks before and after")
        << QStringLiteral("\r\n  ") + parrafo + QStringLiteral("\r\n\t ") << "Texto del bloque.";
    QTest::newRow("nothing around it") << parrafo << "Texto del bloque.";
    // A text that is no element keeps its blanks.
    QTest::newRow("plain text with a blank") << "<b>Texto</b> del bloque. "
                                             << "Texto del bloque. ";
}

// A text block read from its file ends with the file's line end: what the
// consultant types at the end of its paragraph takes the paragraph's
// letter, not the document's default.
void TestEditorTexto::typingAtALoadedParagraphsEndKeepsItsFormat()
{
    QFETCH(QString, html);
    QFETCH(QString, cargado);
    EditorTexto oculto;
    oculto.cargarHtml(html);
    QCOMPARE(oculto.texto(), cargado);
    EditorTexto e;
    e.insertarFragmento(oculto.fragmento());
    e.setSelectionStart(e.longitud());
    // The format is taken before typing and compared afterwards by size, not with a fixed 11,
    // because the last row sets no size.
    const QTextCharFormat antes = e.documento()->lastBlock().begin().fragment().charFormat();
    e.setSelectedText(QStringLiteral(" Añadido."));
    QVERIFY(e.texto().endsWith(cargado + QStringLiteral(" Añadido.")));
    const QTextBlock ultimo = e.documento()->lastBlock();
    for (auto it = ultimo.begin(); !it.atEnd(); ++it) {
        // Neighbouring text with the same format comes out as one fragment, so the added word is
        // looked for inside a fragment and not as a whole one.
        if (it.fragment().text().contains(QStringLiteral("Añadido")))
            QCOMPARE(it.fragment().charFormat().fontPointSize(), antes.fontPointSize());
    }
}

void TestEditorTexto::paginatorRoundTrip()
{
    EditorTexto e;
    // 567 twips are 1 cm and 2835 are 5 cm. They leave a column of 11906 - 567 - 2835 = 8504
    // twips, about 15 cm, so the round trip runs with margins that differ on each side.
    e.setPageMarginL(567);
    e.setPageMarginR(2835);
    e.insertarTextoPlano(parrafos(150, QStringLiteral("línea ")));
    QVERIFY(e.paginas() >= 3);
    const QString t = e.texto();
    int ultimaPagina = 1;
    // Steps of 7 land at various columns without trying every offset. The page may not go back as
    // the offset grows, lines count from 1 and columns from 0, and offsetDe must undo posicionDe
    // exactly.
    for (int off = 0; off < e.longitud(); off += 7) {
        const PosicionPagina p = e.posicionDe(off);
        QVERIFY(p.pagina >= ultimaPagina);
        QVERIFY(p.linea >= 1);
        QVERIFY(p.columna >= 0);
        ultimaPagina = p.pagina;
        QCOMPARE(e.offsetDe(p), off);
    }
    // The first line of every page after the first is where the text goes on.
    for (int pag = 2; pag <= e.paginas(); ++pag) {
        // Checks the seam between pages: the offset of the page's first place maps back to it, and
        // the offset just before it belongs to the page above, so no character is lost or counted
        // twice.
        const int off = e.offsetDe({ pag, 1, 0 });
        QCOMPARE(e.posicionDe(off), (PosicionPagina { pag, 1, 0 }));
        QCOMPARE(e.posicionDe(off - 1).pagina, pag - 1);
    }
    // The caret's position follows the selection start.
    e.setPosicionEntrada({ 2, 3, 4 });
    QCOMPARE(e.posicionEntrada(), (PosicionPagina { 2, 3, 4 }));
    Q_UNUSED(t);
}

// maquetaciones counts the layouts made. Asking for pages or positions must reuse the last layout
// until the text or the page geometry changes, or reading the caret's position would lay out the
// whole document each time.
void TestEditorTexto::paginatorCachesUntilChange()
{
    EditorTexto e;
    e.insertarTextoPlano(parrafos(100, QStringLiteral("p ")));
    const int paginas = e.paginas();
    // paginas() above has already caused the first layout, so the count taken here includes it and
    // the caret moves below may add none.
    const int hechas = e.paginador().maquetaciones();
    for (int i = 0; i < 50; ++i) {
        e.setSelectionStart(i * 10);
        (void)e.posicionEntrada();
    }
    QCOMPARE(e.paginas(), paginas);
    QCOMPARE(e.paginador().maquetaciones(), hechas);
    e.insertarTextoPlano(QStringLiteral("más"));
    (void)e.posicionEntrada();
    QCOMPARE(e.paginador().maquetaciones(), hechas + 1);
    // A top margin of 5000 twips, about 8.8 cm, leaves less room for text, so the page count has
    // to grow, at the cost of one more layout.
    e.setPageMarginT(5000);
    QVERIFY(e.paginas() > paginas);
    QCOMPARE(e.paginador().maquetaciones(), hechas + 2);
}

void TestEditorTexto::lineZeroCountsAsOne()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("primera\nsegunda"));
    QCOMPARE(e.offsetDe({ 1, 0, 0 }), 0);
    QCOMPARE(e.offsetDe({ 1, 2, 3 }), 11);
    QCOMPARE(e.offsetDe({ 1, 2, 99 }), e.longitud()); // column past the end
    QCOMPARE(e.offsetDe({ 9, 1, 0 }), 0); // page past the end: the last
}

void TestEditorTexto::tables()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("antes\n"));
    // 0 stands for no table; tables, rows and columns count from 1.
    QCOMPARE(e.tablaEnCaret(), 0);
    QVERIFY(!e.caretInTable());
    e.insertarTabla(3, 2);
    for (int f = 1; f <= 3; ++f)
        for (int c = 1; c <= 2; ++c)
            e.setTextoCelda(1, f, c, QStringLiteral("f%1c%2").arg(f).arg(c));
    e.setSelectionStart(e.longitud());
    e.insertarTextoPlano(QStringLiteral("después"));
    QCOMPARE(e.numeroTablas(), 1);
    QCOMPARE(e.textoCelda(1, 2, 2), QStringLiteral("f2c2"));

    // The find ignores case and leaves the caret in row 2, column 1, which is the place the next
    // calls report and the row that is deleted.
    QVERIFY(e.find(QStringLiteral("F2C1"), 0) > 0);
    QVERIFY(e.caretInTable());
    QCOMPARE(e.tablaEnCaret(), 1);
    QCOMPARE(e.filaEnCaret(), 2);
    QCOMPARE(e.columnaEnCaret(), 1);
    e.deleteTableRowAtCaret();
    // The rows below move up: the old row 3 now answers as row 2. Row 3 and table 2 do not exist,
    // and reading them is refused.
    QCOMPARE(e.textoCelda(1, 2, 1), QStringLiteral("f3c1"));
    QCOMPARE(e.find(QStringLiteral("f2c2"), 0), -1);
    QCOMPARE(numeroError([&] { e.textoCelda(1, 3, 1); }), 380);
    QCOMPARE(numeroError([&] { e.textoCelda(2, 1, 1); }), 380);

    // Outside a table nothing is deleted.
    QVERIFY(e.find(QStringLiteral("después"), 0) > 0);
    QCOMPARE(e.tablaEnCaret(), 0);
    const QString antes = e.texto();
    e.deleteTableRowAtCaret();
    QCOMPARE(e.texto(), antes);
}

// Taking away the last row must remove the table itself, not leave one without rows, or the
// numbers of any tables after it would be out by one.
void TestEditorTexto::deletingTheOnlyRowLeavesNoTable()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("a\n"));
    e.insertarTabla(1, 2);
    e.setTextoCelda(1, 1, 2, QStringLiteral("@m@"));
    QVERIFY(e.find(QStringLiteral("@M@"), 0) > 0);
    e.deleteTableRowAtCaret();
    QCOMPARE(e.numeroTablas(), 0);
    QCOMPARE(e.find(QStringLiteral("@m@"), 0), -1);
}

// What engines use to grow a table: the new row right after the caret's,
// current, looking like the row it follows (not the bold row below it).
void TestEditorTexto::rowInsertedAfterTheCaretsRow()
{
    EditorTexto e;
    e.cargarHtml(QStringLiteral("<p>antes</p><table><tr><td>t1</td><td>t2</td></tr>"
                                "<tr><td><i>f1</i></td><td><i>@m@</i></td></tr>"
                                "<tr><td><b>total</b></td><td><b>9</b></td></tr></table><p>después</p>"));
    // The calls go through the TextEditor interface, as they would from code that does not know
    // this class.
    common::TextEditor &t = e;
    QVERIFY(e.find(QStringLiteral("después"), 0) > 0);
    QCOMPARE(t.tableAtCaret(), common::TextEditor::NoTable);
    QCOMPARE(t.tableRowAtCaret(), common::TextEditor::NoTable);
    const QString antes = e.texto();
    // Outside a table the call answers false and changes nothing, so a caller can tell by the
    // result that no row was added.
    QVERIFY(!t.insertTableRowAfterCaret());
    QCOMPARE(e.texto(), antes);

    QVERIFY(e.find(QStringLiteral("@m@"), 0) > 0);
    QCOMPARE(t.tableAtCaret(), 1);
    QCOMPARE(t.tableRowAtCaret(), 2);
    QVERIFY(t.insertTableRowAfterCaret());
    // After the insertion the caret is in the first cell of the new row with nothing selected.
    // Writing the two cells below leaves it in that row, so the second call adds its row after 3,
    // as row 4.
    QCOMPARE(t.tableRowAtCaret(), 3);
    QCOMPARE(e.columnaEnCaret(), 1);
    QCOMPARE(e.selectionLength(), 0);
    t.setTableCellText(t.tableAtCaret(), t.tableRowAtCaret(), 1, QStringLiteral("n1"));
    t.setTableCellText(t.tableAtCaret(), t.tableRowAtCaret(), 2, QStringLiteral("n2"));
    QCOMPARE(t.tableRowAtCaret(), 3);
    QVERIFY(t.insertTableRowAfterCaret());
    QCOMPARE(t.tableRowAtCaret(), 4);
    QStringList filas;
    for (int f = 1; f <= 5; ++f)
        filas << e.textoCelda(1, f, 1) + u'|' + e.textoCelda(1, f, 2);
    // Three rows were loaded and two added. "|" is the second new row with both cells empty, and
    // the total is still last.
    QCOMPARE(filas, (QStringList { "t1|t2", "f1|@m@", "n1|n2", "|", "total|9" }));
    QTextCursor c(e.documento());
    // A cursor reports the format of the character before it, so it is placed one past the start
    // of "n2" to read the "n".
    c.setPosition(e.find(QStringLiteral("n2"), 0) + 1);
    QVERIFY(c.charFormat().fontItalic());
    QVERIFY(c.charFormat().fontWeight() != QFont::Bold);
    QCOMPARE(numeroError([&] { t.setTableCellText(1, 6, 1, QStringLiteral("x")); }), 380);
    QCOMPARE(numeroError([&] { t.setTableCellText(1, 1, 3, QStringLiteral("x")); }), 380);
}

void TestEditorTexto::pictures_data()
{
    QTest::addColumn<int>("escalaX");
    QTest::addColumn<int>("escalaY");
    QTest::newRow("natural") << 100 << 100;
    QTest::newRow("double width") << 200 << 100;
    QTest::newRow("half") << 50 << 50;
}

void TestEditorTexto::pictures()
{
    QFETCH(int, escalaX);
    QFETCH(int, escalaY);
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("rojo.png"));
    guardarImagen(fichero, Qt::red, QSize(80, 40));

    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("[]"));
    e.setSelectionStart(1);
    QCOMPARE(e.insertarImagen(fichero, escalaX, escalaY), 1);
    QCOMPARE(e.longitud(), 3);
    QCOMPARE(e.numeroImagenes(), 1);
    QCOMPARE(e.selectionStart(), 2);
    // The document keeps the pixels: the file may go.
    QVERIFY(QFile::remove(fichero));
    const QImage img = pintar(e, 1);
    // Worked out from left to right in whole numbers: the half size gives 80 * 50 / 100 = 40, then
    // 40 * 40 * 50 / 100 = 800, that is 40 by 20. The check allows a tenth plus 10 pixels for
    // edges.
    const int esperado = 80 * escalaX / 100 * 40 * escalaY / 100;
    const int rojos = pixelesDeColor(img, Qt::red);
    QVERIFY2(std::abs(rojos - esperado) <= esperado / 10 + 10,
             qPrintable(QStringLiteral("%1 red pixels, %2 expected").arg(rojos).arg(esperado)));
}

// A file that is missing and one that is no picture are told apart by their messages, and a failed
// insertion leaves the document empty. QFAIL returns from the test, so a call that does not throw
// is reported and not taken for a refusal.
void TestEditorTexto::pictureFileErrors()
{
    QTemporaryDir dir;
    const QString roto = dir.filePath(QStringLiteral("roto.png"));
    QFile f(roto);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("no es una imagen");
    f.close();
    EditorTexto e;
    try {
        e.insertarImagen(dir.filePath(QStringLiteral("falta.png")), 100, 100);
        QFAIL("no error");
    } catch (const common::VbError &err) {
        QCOMPARE(err.description(), QStringLiteral("No se encuentra la imagen"));
    }
    try {
        e.insertarImagen(roto, 100, 100);
        QFAIL("no error");
    } catch (const common::VbError &err) {
        QCOMPARE(err.description(), QStringLiteral("Imagen no válida"));
    }
    QCOMPARE(e.longitud(), 0);
}

void TestEditorTexto::picturesReadAheadFollowTheFile_data()
{
    QTest::addColumn<QString>("despues"); // what happens to the file once read ahead
    QTest::addColumn<QString>("error");
    QTest::newRow("unchanged") << QString() << QString();
    QTest::newRow("rewritten") << QStringLiteral("verde") << QString();
    QTest::newRow("removed") << QStringLiteral("quitar") << QStringLiteral("No se encuentra la imagen");
    QTest::newRow("spoilt") << QStringLiteral("roto") << QStringLiteral("Imagen no válida");
}

// A picture read ahead is the file as it is when inserted.
void TestEditorTexto::picturesReadAheadFollowTheFile()
{
    QFETCH(QString, despues);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("dibujo.png"));
    guardarImagen(fichero, Qt::red, QSize(80, 40));
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("[]"));
    e.setSelectionStart(1);
    // One of the two files does not exist. Reading ahead must not fail for that: the error belongs
    // to the insertion of that picture, which may not come.
    e.precargarImagenes({ fichero, dir.filePath(QStringLiteral("falta.png")) });
    if (despues == u"verde") {
        // The new picture differs in colour and size, 60 by 30, so painting the one read before is
        // noticed in both counts.
        guardarImagen(fichero, Qt::green, QSize(60, 30));
    } else if (despues == u"quitar") {
        QVERIFY(QFile::remove(fichero));
    } else if (despues == u"roto") {
        // The file object is destroyed at the end of this branch, which closes it, so the bytes
        // are on disk before the picture is inserted.
        QFile f(fichero);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("no es una imagen");
    }
    try {
        // When a failure is expected the call throws and the catch compares the message, with "[]"
        // left as it was. If it returns instead, the next line reports the missing error.
        QCOMPARE(e.insertarImagen(fichero, 100, 100), 1);
        QVERIFY2(error.isEmpty(), "no error");
    } catch (const common::VbError &err) {
        QCOMPARE(err.description(), error);
        QCOMPARE(e.longitud(), 2);
        return;
    }
    const QImage img = pintar(e, 1);
    const bool verde = despues == u"verde";
    const int esperado = verde ? 60 * 30 : 80 * 40;
    const int pixeles = pixelesDeColor(img, verde ? Qt::green : Qt::red);
    QVERIFY2(std::abs(pixeles - esperado) <= esperado / 10 + 10,
             qPrintable(QStringLiteral("%1 pixels, %2 expected").arg(pixeles).arg(esperado)));
    QCOMPARE(pixelesDeColor(img, verde ? Qt::red : Qt::green), 0);
}

void TestEditorTexto::aWholeDocumentsFirstParagraphGoesAsACopyOfItWould_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("antes");
    // The first paragraph then loses its text and takes a look of its own.
    QTest::addColumn<bool>("vaciado");

    const QString centrado = QStringLiteral("<p align=\"center\" style=\"margin-top:12px; margin-left:20px; "
                                            "text-indent:8px\">Título</p><p>resto</p>");
    QTest::newRow("centred, into text") << centrado << "antes" << false;
    QTest::newRow("centred, into nothing") << centrado << "" << false;
    QTest::newRow("empty first paragraph") << "<p>x</p><p align=\"right\">texto</p>"
                                           << "antes" << true;
    QTest::newRow("a list first") << "<ul><li>uno</li><li>dos</li></ul><p>x</p>"
                                  << "antes" << false;
    QTest::newRow("an emptied list first") << "<ul><li>uno</li><li>dos</li></ul><p>x</p>"
                                           << "antes" << true;
    QTest::newRow("a table first") << "<table border=\"1\"><tr><td>a</td><td>b</td></tr></table><p>x</p>"
                                   << "antes" << false;
    QTest::newRow("a heading first") << "<h2>Título</h2><p>x</p>"
                                     << "antes\n"
                                     << false;
    QTest::newRow("a page break first") << "<p style=\"page-break-before:always\">x</p><p>y</p>"
                                        << "antes" << false;
}

void TestEditorTexto::aWholeDocumentsFirstParagraphGoesAsACopyOfItWould()
{
    // The whole document's fragment knows its first paragraph's format; a
    // selection of all of it does not and reads it from a copy: both go in alike.
    QFETCH(QString, html);
    QFETCH(QString, antes);
    QFETCH(bool, vaciado);
    EditorTexto origen;
    origen.cargarHtml(html);
    if (vaciado) {
        QTextCursor c(origen.documento()->begin());
        // The selection stops before the paragraph's end, so removing it empties the paragraph
        // without joining it to the next. The format is then changed on a copy of its own, which
        // keeps its other properties.
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        QTextBlockFormat f = c.blockFormat();
        f.setAlignment(Qt::AlignHCenter);
        f.setTopMargin(30);
        c.setBlockFormat(f);
    }
    // Selecting from 0 to the end makes the two fragments cover the same text. What differs is how
    // they were taken, and that must not be seen in the result.
    origen.setSelectionStart(0);
    origen.setSelectionLength(origen.longitud());
    const report::Fragmento todo = origen.fragmento();
    const report::Fragmento seleccion = origen.fragmentoSeleccion();
    EditorTexto conTodo;
    EditorTexto conSeleccion;
    // Both targets start with the same text and take their fragment as paragraphs. Comparing the
    // HTML covers alignment, margins, lists and tables besides the words.
    for (auto [e, f] : { std::pair(&conTodo, &todo), std::pair(&conSeleccion, &seleccion) }) {
        e->insertarTextoPlano(antes);
        e->insertarFragmentoComoParrafos(*f);
    }
    QCOMPARE(conTodo.html(), conSeleccion.html());
    QCOMPARE(conTodo.texto(), conSeleccion.texto());
}

void TestEditorTexto::fragmentsCarryPictures()
{
    // Held by a pointer so that it can be destroyed before the third editor paints.
    auto destino = std::make_unique<EditorTexto>();
    destino->insertarTextoPlano(QStringLiteral("cabecera\n"));
    {
        // The source editor lives in this block alone. When the target is painted the source is
        // gone, so the pixels must have travelled with the fragment.
        EditorTexto oculto;
        oculto.cargarHtml(QStringLiteral("<p>bloque <b>negrita</b></p>"));
        oculto.setSelectionStart(oculto.longitud());
        QImage img(60, 30, QImage::Format_RGB32);
        img.fill(Qt::green);
        oculto.insertarImagen(img, 100, 100);
        destino->setSelectionStart(destino->longitud());
        destino->insertarFragmento(oculto.fragmento());
    }
    // The first paragraph of the block joins the empty last paragraph of the target, so no blank
    // line comes between.
    QCOMPARE(destino->texto(),
             QStringLiteral("cabecera\nbloque negrita") + QChar(QChar::ObjectReplacementCharacter));
    // 60 by 30 is 1800 pixels; 1500 leaves room for the edges.
    QVERIFY(pixelesDeColor(pintar(*destino, 1), QColor(0, 255, 0)) > 1500);
    // A second editor gets the same picture from the first.
    EditorTexto tercero;
    tercero.insertarFragmento(destino->fragmento());
    destino.reset();
    QVERIFY(pixelesDeColor(pintar(tercero, 1), QColor(0, 255, 0)) > 1500);
}

// muestra says whether the picture must be painted. The folders that count are datoslocales below
// the installation and preview below the user's folder. The names between "@" stand for temporary
// folders that the test makes, so it puts in their paths later.
void TestEditorTexto::htmlPictures_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<bool>("muestra");
    QTest::newRow("below datoslocales, other case") << "\\DatosLocales\\img\\ROJO.png" << true;
    QTest::newRow("relative below datoslocales") << "datoslocales/img/rojo.png" << true;
    QTest::newRow("absolute below datoslocales") << "@inst@/datoslocales/img/rojo.png" << true;
    QTest::newRow("file url below preview") << "file://@user@/Preview/g.png" << true;
    QTest::newRow("system file") << "/etc/hostname" << false;
    QTest::newRow("picture elsewhere") << "@fuera@/rojo.png" << false;
    // The path begins in an accepted folder but ends outside it, so the resolved place decides and
    // not how the path is spelt. The link row is the same case with a file that stands inside and
    // points out.
    QTest::newRow("climbing out") << "datoslocales/../fuera/rojo.png" << false;
    QTest::newRow("installation folder itself") << "@inst@/suelto.png" << false;
    QTest::newRow("link out of datoslocales") << "datoslocales/enlace.png" << false;
    QTest::newRow("remote") << "http://127.0.0.1:9/rojo.png" << false;
}

void TestEditorTexto::htmlPictures()
{
    QFETCH(QString, src);
    QFETCH(bool, muestra);
    QTemporaryDir dir;
    const QString inst = dir.filePath(QStringLiteral("inst"));
    const QString user = dir.filePath(QStringLiteral("user"));
    const QString fuera = dir.filePath(QStringLiteral("fuera"));
    // The pictures are all red, wherever they lie, so a refused one that was loaded after all
    // would show in the same count.
    guardarImagen(inst + QStringLiteral("/datoslocales/img/rojo.png"), Qt::red);
    guardarImagen(user + QStringLiteral("/preview/g.png"), Qt::red);
    guardarImagen(fuera + QStringLiteral("/rojo.png"), Qt::red);
    guardarImagen(inst + QStringLiteral("/suelto.png"), Qt::red);
    QVERIFY(
        QFile::link(fuera + QStringLiteral("/rojo.png"), inst + QStringLiteral("/datoslocales/enlace.png")));
    src.replace(QStringLiteral("@inst@"), inst).replace(QStringLiteral("@user@"), user);
    src.replace(QStringLiteral("@fuera@"), fuera);

    EditorTexto e;
    e.setCarpetasRecursos(inst, user);
    e.cargarHtml(QStringLiteral("<p>antes <img src=\"%1\" width=\"40\" height=\"20\"> después</p>").arg(src));
    // "antes " is 6 characters, the picture 1 and " después" 8, so 15. A refused picture keeps its
    // place in the text, and the offsets do not depend on whether it could be read.
    QCOMPARE(e.longitud(), 15);
    // Shown at 40 by 20 it covers 800 pixels, and more than 600 is enough. A refused one must
    // leave no red at all.
    const int rojos = pixelesDeColor(pintar(e, 1), Qt::red);
    if (muestra)
        QVERIFY2(rojos > 600, qPrintable(QString::number(rojos)));
    else
        QCOMPARE(rojos, 0);
    // Inserted at the caret the same holds.
    EditorTexto f;
    f.setCarpetasRecursos(inst, user);
    f.insertarHtml(QStringLiteral("<img src=\"%1\" width=\"40\" height=\"20\">").arg(src));
    QCOMPARE(pixelesDeColor(pintar(f, 1), Qt::red) > 600, muestra);
}

void TestEditorTexto::htmlOpensNoConnection()
{
    reporttest::Escucha servidor;
    QVERIFY(servidor.puerto() > 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(servidor.puerto());
    EditorTexto e;
    // The page names an address in five ways: an imported style sheet, a linked one, the body's
    // background, a picture and a table's background.
    e.cargarHtml(QStringLiteral("<html><head><style>@import url(\"%1estilo.css\");</style>"
                                "<link rel=\"stylesheet\" href=\"%1otro.css\"></head>"
                                "<body style=\"background-image: url(%1fondo.png)\"><p>texto "
                                "<img src=\"%1foto.png\"></p>"
                                "<table background=\"%1t.png\"><tr><td>c</td></tr></table></body></html>")
                     .arg(base));
    (void)e.paginas();
    (void)pintar(e, 1);
    QTemporaryDir dir;
    {
        QPdfWriter w(dir.filePath(QStringLiteral("sin-red.pdf")));
        QVERIFY(report::RenderizadorPaginas(e).imprimir(w));
    }
    // Asked last, after loading, laying out, painting and printing, because a resource may be
    // fetched late, when it is first drawn. The text must have loaded all the same.
    QVERIFY(!servidor.llamada(300));
    QVERIFY(e.texto().startsWith(QStringLiteral("texto ")));
}

// One accepted picture stands among three from a folder that does not count, in a single
// paragraph. Handling one must not make the loop over the paragraph skip its neighbours.
void TestEditorTexto::everyPictureOfAParagraphIsAdopted()
{
    QTemporaryDir dir;
    const QString inst = dir.filePath(QStringLiteral("inst"));
    guardarImagen(inst + QStringLiteral("/datoslocales/rojo.png"), Qt::red);
    guardarImagen(dir.filePath(QStringLiteral("azul.png")), Qt::blue);
    const QString fuera = dir.filePath(QStringLiteral("azul.png"));
    EditorTexto e;
    e.setCarpetasRecursos(inst, QString());
    e.cargarHtml(QStringLiteral("<p><img src=\"%1\"><img src=\"%1\"><img src=\"datoslocales/rojo.png\">"
                                "<img src=\"%1\"></p>")
                     .arg(fuera));
    // Refused pictures count too, since they keep their place in the text.
    QCOMPARE(e.numeroImagenes(), 4);
    QStringList nombres;
    for (QTextBlock b = e.documento()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                nombres << it.fragment().charFormat().toImageFormat().name();
    // Each picture must be known by a name of the editor's own, which begins with "imagen:". A
    // name still holding the path would mean that one was passed over.
    for (const QString &n : nombres)
        QVERIFY2(n.startsWith(QStringLiteral("imagen:")), qPrintable(n));
    const QImage img = pintar(e, 1);
    QVERIFY(pixelesDeColor(img, Qt::red) > 600);
    QCOMPARE(pixelesDeColor(img, Qt::blue), 0);
}

// protegido runs the function and returns true when it succeeds. A VbError does not leave it: it
// returns false and the signal carries the number and the description, in that order.
void TestEditorTexto::failuresGoOutThroughTheSignal()
{
    EditorTexto e;
    QSignalSpy spy(&e, &EditorTexto::error);
    QVERIFY(e.protegido([&] { e.insertarTextoPlano(QStringLiteral("x")); }));
    QCOMPARE(spy.count(), 0);
    QVERIFY(!e.protegido([&] { e.setSelectionStart(99); }));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 380);
    QVERIFY(!spy.at(0).at(1).toString().isEmpty());
    QVERIFY(!e.protegido([&] { e.insertarImagen(QStringLiteral("/no/existe.png"), 100, 100); }));
    // 53 is Visual Basic's number for a file not found, so the missing picture is told apart from
    // the 380 of the bad offset.
    QCOMPARE(spy.at(1).at(0).toInt(), 53);
}

// The picture goes from one editor to another through the clipboard alone. There is something to
// copy just when text is selected, which is why puedeCopiar is asked before and after selecting.
void TestEditorTexto::clipboardKeepsPictures()
{
    EditorTexto a;
    a.insertarTextoPlano(QStringLiteral("copia "));
    QImage img(50, 50, QImage::Format_RGB32);
    img.fill(Qt::blue);
    a.insertarImagen(img, 100, 100);
    a.setSelectionStart(0);
    QVERIFY(!a.puedeCopiar());
    a.setSelectionLength(a.longitud());
    QVERIFY(a.puedeCopiar());
    // 2 copies and 1, further down, cuts. A number that is no action, such as 4, is refused with
    // 380.
    a.accionPortapapeles(2);
    EditorTexto b;
    QVERIFY(b.puedePegar());
    b.paste();
    QCOMPARE(b.texto(), a.texto());
    // 50 by 50 is 2500 pixels; 2000 leaves room for the edges.
    QVERIFY(pixelesDeColor(pintar(b, 1), Qt::blue) > 2000);
    a.accionPortapapeles(1); // cut
    QCOMPARE(a.longitud(), 0);
    QCOMPARE(numeroError([&] { a.accionPortapapeles(4); }), 380);
}

// The class has Q_OBJECT and is declared in a .cpp file, so the code that moc makes for it has to
// be included below, after the class is complete.
VENNICK_TEST_GUI_MAIN(TestEditorTexto)
#include "tst_editortexto.moc"
