// The character and paragraph attributes of the editor's selection: the
// mixed state and its toggle, baseline offsets in twips, colours with -1,
// alignment codes, lists, indents and font sizes with their refused values.

#include "charts/tests/support/guimain.h"
#include "common/vberror.h"
#include "report/atributoseditor.h"
#include "report/editortexto.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest/QtTest>

#include <functional>

using report::AtributosEditor;
using report::EditorTexto;

namespace {

// Runs f and hands back the number of the VbError it throws, or 0 when it returns normally, so
// comparing with 380 also fails when the call is accepted. An exception of another type is not
// caught here and leaves through the test.
int numeroError(const std::function<void()> &f)
{
    try {
        f();
    } catch (const common::VbError &e) {
        return e.number();
    }
    return 0;
}

// Start goes first because the length counts from it; the tests also set the start alone when they
// want a bare caret with nothing selected.
void seleccionar(EditorTexto &e, int inicio, int longitud)
{
    e.setSelectionStart(inicio);
    e.setSelectionLength(longitud);
}

// Reads through a cursor of its own, so the editor's selection stays where the test put it.
// QTextCursor::charFormat() describes the character before the cursor, hence the + 1: offset 0
// looks from position 1 at the first character.
QTextCharFormat formatoEn(EditorTexto &e, int offset)
{
    QTextCursor c(e.documento());
    c.setPosition(offset + 1);
    return c.charFormat();
}

// The HTML of the whole document: what a refused call must leave as it was.
QString estado(EditorTexto &e)
{
    return e.documento()->toHtml();
}

using Lector = int (AtributosEditor::*)() const;
using Escritor = void (AtributosEditor::*)(int);

} // namespace

// Each slot builds its own EditorTexto and an AtributosEditor over it, so no state passes between
// tests. The AtributosEditor is made once and follows the editor's selection as it moves: select
// first, then read or write.
class TestAtributosEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void estiloMixtoYConmutacion_data();
    void estiloMixtoYConmutacion();
    void indicesEnTwips();
    void colores();
    void alineacion();
    void listas();
    void sangrias();
    void tamanosDeFuente();
    void tamanoDeUnTitulo();
    void fuentes();
};

void TestAtributosEditor::estiloMixtoYConmutacion_data()
{
    // The number is an index into both arrays of member pointers in the test, so rows and arrays
    // have to keep the same order.
    QTest::addColumn<int>("atributo");
    QTest::newRow("negrita") << 0;
    QTest::newRow("cursiva") << 1;
    QTest::newRow("subrayado") << 2;
    QTest::newRow("tachado") << 3;
}

// One body for the four attributes, through a getter and a setter chosen by index. In "uno dos
// tres" the words start at 0, 4 and 8. Reads give 0 for off, 1 for on and 2 for mixed.
void TestAtributosEditor::estiloMixtoYConmutacion()
{
    QFETCH(int, atributo);
    static const Lector lectores[] = { &AtributosEditor::negrita, &AtributosEditor::cursiva,
                                       &AtributosEditor::subrayado, &AtributosEditor::tachado };
    static const Escritor escritores[] = { &AtributosEditor::setNegrita, &AtributosEditor::setCursiva,
                                           &AtributosEditor::setSubrayado, &AtributosEditor::setTachado };
    const Lector leer = lectores[atributo];
    const Escritor poner = escritores[atributo];

    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("uno dos tres"));
    AtributosEditor a(e);
    seleccionar(e, 0, 3);
    (a.*poner)(1);
    QCOMPARE((a.*leer)(), 1);

    // "uno dos": partly on reads 2; the toggle of the commands turns 2 into
    // all on, then all off.
    seleccionar(e, 0, 7);
    QCOMPARE((a.*leer)(), 2);
    (a.*poner)((a.*leer)() == 1 ? 0 : 1);
    QCOMPARE((a.*leer)(), 1);
    // "dos" alone was off before the toggle; reading 1 here shows that the mixed state was filled
    // in and not just reported differently.
    seleccionar(e, 4, 3);
    QCOMPARE((a.*leer)(), 1);
    seleccionar(e, 0, 7);
    (a.*poner)((a.*leer)() == 1 ? 0 : 1);
    QCOMPARE((a.*leer)(), 0);
    // "tres" was outside the selections written so far, so it must still be off.
    seleccionar(e, 8, 4);
    QCOMPARE((a.*leer)(), 0);

    // A value other than 0 and 1 is refused, the text unchanged.
    const QString antes = estado(e);
    QCOMPARE(numeroError([&] { (a.*poner)(2); }), 380);
    QCOMPARE(estado(e), antes);

    // Without a selection the caret's typing format takes it.
    e.setSelectionStart(12);
    (a.*poner)(1);
    // The X lands at offset 12, after text that is off by now, so a 1 read there can come only
    // from the format given to the bare caret.
    e.setSelectedText(QStringLiteral("X"));
    seleccionar(e, 12, 1);
    QCOMPARE((a.*leer)(), 1);
}

// The expected numbers are a fifth of the font size in twips, 20 to the point: 10 points give 2
// points, or 40 twips, and 20 points give 4 points, or 80. Below the baseline is negative. The
// whole text is set to 10 points first so that the result doesn't depend on the default font.
void TestAtributosEditor::indicesEnTwips()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("H2O y m2"));
    AtributosEditor a(e);
    seleccionar(e, 0, 8);
    a.setTamanoFuente(10);

    seleccionar(e, 1, 1);
    a.ponerIndice(-1);
    QCOMPARE(a.desplazamientoBase(), -40);
    // Qt keeps this offset as a percentage of the font size, so the same fifth is -20 here and -40
    // in twips above.
    QCOMPARE(formatoEn(e, 1).baselineOffset(), -20.0);
    seleccionar(e, 7, 1);
    a.ponerIndice(1);
    QCOMPARE(a.desplazamientoBase(), 40);

    // A fifth of each run's own size: 20 points lower by 80 twips.
    seleccionar(e, 4, 1);
    a.setTamanoFuente(20);
    a.ponerIndice(-1);
    QCOMPARE(a.desplazamientoBase(), -80);

    // Nothing selected: refused, nothing changes.
    e.setSelectionStart(3);
    const QString antes = estado(e);
    QCOMPARE(numeroError([&] { a.ponerIndice(-1); }), 380);
    QCOMPARE(estado(e), antes);

    // Offset 0 restores the baseline of the whole selection.
    seleccionar(e, 0, 8);
    // The selection now mixes lowered, raised and untouched characters at two font sizes, so the
    // result is checked character by character.
    a.setDesplazamientoBase(0);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(formatoEn(e, i).baselineOffset(), 0.0);
}

// Colour numbers carry red in the low byte and blue in the high one: 0x0000FF is red, 0xFF0000
// blue and 0x00FFFF yellow. The QColor comparisons pin that order, which a plain write and read
// back would not notice if both ends swapped it.
void TestAtributosEditor::colores()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("rojo y azul"));
    AtributosEditor a(e);

    seleccionar(e, 0, 4);
    a.setColorTexto(0x0000FF);
    QCOMPARE(a.colorTexto(), 0x0000FF);
    QCOMPARE(formatoEn(e, 0).foreground().color(), QColor(255, 0, 0));
    seleccionar(e, 7, 4);
    a.setColorTexto(0xFF0000);
    QCOMPARE(formatoEn(e, 8).foreground().color(), QColor(0, 0, 255));

    // A text colour of -1 is refused and changes nothing.
    seleccionar(e, 0, 4);
    const QString antes = estado(e);
    QCOMPARE(numeroError([&] { a.setColorTexto(-1); }), 380);
    QCOMPARE(estado(e), antes);
    QCOMPARE(a.colorTexto(), 0x0000FF);

    // A highlight -1 removes it; the text colour stays.
    seleccionar(e, 0, 11);
    // With no highlight set the getter already answers -1, the same value that removes one later.
    QCOMPARE(a.colorResalte(), -1);
    a.setColorResalte(0x00FFFF);
    QCOMPARE(a.colorResalte(), 0x00FFFF);
    QCOMPARE(formatoEn(e, 9).background().color(), QColor(255, 255, 0));
    a.setColorResalte(-1);
    QCOMPARE(a.colorResalte(), -1);
    // The brush style is what tells a removed highlight from one painted in the colour of the
    // page.
    for (int i = 0; i < 11; ++i)
        QCOMPARE(formatoEn(e, i).background().style(), Qt::NoBrush);
    QCOMPARE(formatoEn(e, 0).foreground().color(), QColor(255, 0, 0));
    QCOMPARE(formatoEn(e, 8).foreground().color(), QColor(0, 0, 255));
}

void TestAtributosEditor::alineacion()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("uno\rdos\rtres"));
    AtributosEditor a(e);
    // From the middle of the first paragraph into the second: both.
    seleccionar(e, 1, 5);
    const Qt::Alignment esperadas[] = { Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify };
    // Counts down so that the first code differs from the initial left alignment and code 0 has to
    // undo code 1; going up, the first step would pass even if nothing were written.
    for (int codigo = 3; codigo >= 0; --codigo) {
        a.setAlineacion(codigo);
        QCOMPARE(a.alineacion(), codigo);
        // Block 1 is selected only in part, yet takes the alignment whole. The mask drops any
        // vertical bits before comparing.
        QCOMPARE(e.documento()->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 esperadas[codigo]);
    }
    // The loop ended on 0, so a centred paragraph gives the refused codes something other than the
    // default to disturb.
    a.setAlineacion(2);
    QCOMPARE(numeroError([&] { a.setAlineacion(4); }), 380);
    QCOMPARE(numeroError([&] { a.setAlineacion(-1); }), 380);
    QCOMPARE(a.alineacion(), 2);
    // The third paragraph lies outside the selection and must keep its left alignment.
    QCOMPARE(e.documento()->findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignLeft);
}

// The codes used here are 1 for no list, 2 for bullets and 4 for decimal numbering; 3 is refused
// although it lies between accepted ones. The selection ends inside "dos", so the first two
// paragraphs take part and the third doesn't.
void TestAtributosEditor::listas()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("uno\rdos\rtres"));
    AtributosEditor a(e);
    QTextDocument *doc = e.documento();
    seleccionar(e, 0, 6);
    QCOMPARE(a.tipoLista(), 1);
    a.setTipoLista(2);
    QCOMPARE(a.tipoLista(), 2);
    QVERIFY(doc->findBlockByNumber(0).textList());
    // The same QTextList pointer means one shared list; two lists of one item would look alike
    // with bullets but would both start at 1 when numbered.
    QCOMPARE(doc->findBlockByNumber(0).textList(), doc->findBlockByNumber(1).textList());
    QVERIFY(!doc->findBlockByNumber(2).textList());

    // Numbering replaces the bullets in one list over both paragraphs.
    a.setTipoLista(4);
    QCOMPARE(a.tipoLista(), 4);
    QTextList *lista = doc->findBlockByNumber(0).textList();
    QVERIFY(lista);
    QCOMPARE(lista->format().style(), QTextListFormat::ListDecimal);
    QCOMPARE(doc->findBlockByNumber(1).textList(), lista);
    QCOMPARE(lista->count(), 2);

    // Out of the list, the indent as it was.
    const qreal margen = doc->findBlockByNumber(0).blockFormat().indent();
    a.setTipoLista(1);
    QCOMPARE(a.tipoLista(), 1);
    QVERIFY(!doc->findBlockByNumber(0).textList());
    QVERIFY(!doc->findBlockByNumber(1).textList());
    QCOMPARE(doc->findBlockByNumber(0).blockFormat().indent(), margen);

    QCOMPARE(numeroError([&] { a.setTipoLista(3); }), 380);
    QCOMPARE(a.tipoLista(), 1);
}

void TestAtributosEditor::sangrias()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("uno\rdos"));
    AtributosEditor a(e);
    seleccionar(e, 0, 5);
    QCOMPARE(a.sangriaIzquierda(), 0);
    a.setSangriaIzquierda(a.sangriaIzquierda() + 100);
    a.setSangriaIzquierda(a.sangriaIzquierda() + 100);
    QCOMPARE(a.sangriaIzquierda(), 200);
    QCOMPARE(e.sangriasParrafo().izquierda, 200.0);
    // A caret in the second paragraph: reading 200 shows that both got the indent, and the step
    // back to 100 acts without a selection.
    e.setSelectionStart(5);
    QCOMPARE(a.sangriaIzquierda(), 200);
    a.setSangriaIzquierda(a.sangriaIzquierda() - 100);
    QCOMPARE(a.sangriaIzquierda(), 100);

    // Below 0: refused, the indent kept.
    a.setSangriaIzquierda(0);
    // The step asks for 0 - 100 = -100.
    QCOMPARE(numeroError([&] { a.setSangriaIzquierda(a.sangriaIzquierda() - 100); }), 380);
    QCOMPARE(a.sangriaIzquierda(), 0);
}

void TestAtributosEditor::tamanosDeFuente()
{
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("grande chico"));
    AtributosEditor a(e);
    seleccionar(e, 0, 6);
    a.setTamanoFuente(12);
    seleccionar(e, 7, 5);
    a.setTamanoFuente(10);
    QCOMPARE(a.tamanoFuente(), 10);

    // A mixed selection reads 0; each run grows by its own point.
    seleccionar(e, 0, 12);
    QCOMPARE(a.tamanoFuente(), 0);
    a.cambiarTamanoFuente(1);
    // Offset 0 goes from 12 to 13 and offset 8, in "chico", from 10 to 11, so the sizes are not
    // levelled by the step.
    QCOMPARE(formatoEn(e, 0).fontPointSize(), 13.0);
    QCOMPARE(formatoEn(e, 8).fontPointSize(), 11.0);

    // The limits 1 and 1638 are accepted; a step beyond is refused whole.
    seleccionar(e, 7, 5);
    a.setTamanoFuente(1);
    seleccionar(e, 0, 12);
    QString antes = estado(e);
    // "grande" could go from 13 to 12, but "chico" would fall from 1 to 0, so neither may change.
    QCOMPARE(numeroError([&] { a.cambiarTamanoFuente(-1); }), 380);
    QCOMPARE(estado(e), antes);
    // One size over the whole selection ends the mixture, and the getter reads a number again
    // instead of 0.
    a.setTamanoFuente(1638);
    QCOMPARE(a.tamanoFuente(), 1638);
    antes = estado(e);
    QCOMPARE(numeroError([&] { a.cambiarTamanoFuente(1); }), 380);
    QCOMPARE(numeroError([&] { a.setTamanoFuente(0); }), 380);
    QCOMPARE(numeroError([&] { a.setTamanoFuente(1639); }), 380);
    QCOMPARE(estado(e), antes);
    a.cambiarTamanoFuente(-1);
    QCOMPARE(a.tamanoFuente(), 1637);
}

void TestAtributosEditor::tamanoDeUnTitulo()
{
    // A heading's size is a step over the document's size, not a size.
    EditorTexto e;
    // "Titulo" takes offsets 0 to 5 and the paragraph break 6, so "texto" starts at 7.
    e.insertarHtml(QStringLiteral("<h1>Titulo</h1><p>texto</p>"));
    AtributosEditor a(e);
    e.setSelectionStart(7);
    e.setSelectionLength(5);
    const int normal = a.tamanoFuente();
    seleccionar(e, 0, 6);
    const int titulo = a.tamanoFuente();
    QVERIFY2(titulo > normal, qPrintable(QStringLiteral("%1 %2").arg(titulo).arg(normal)));
    a.cambiarTamanoFuente(1);
    QCOMPARE(a.tamanoFuente(), titulo + 1);
    // Read from the stored format: the relative step must have become an explicit size, one point
    // over what the heading showed.
    QCOMPARE(formatoEn(e, 0).font().pointSize(), titulo + 1);
    a.setTamanoFuente(8);
    QCOMPARE(formatoEn(e, 2).font().pointSize(), 8);
}

void TestAtributosEditor::fuentes()
{
    const QStringList familias = QFontDatabase::families();
    // The test needs a family that exists on the machine; without one there is nothing valid to
    // set, so it is skipped and not failed.
    if (familias.isEmpty())
        QSKIP("no fonts installed");
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("texto"));
    AtributosEditor a(e);
    seleccionar(e, 0, 5);
    a.setFuente(familias.first());
    QCOMPARE(a.fuente(), familias.first());
    seleccionar(e, 0, 2);
    const QString antes = estado(e);
    QCOMPARE(numeroError([&] { a.setFuente(QString()); }), 380);
    QCOMPARE(numeroError([&] { a.setFuente(QStringLiteral("No Existe Fuente Vennick")); }), 380);
    QCOMPARE(estado(e), antes);
    if (familias.size() > 1) {
        // Changes the first two letters only, so the whole word then holds two families and reads
        // as an empty string.
        a.setFuente(familias.at(1));
        seleccionar(e, 0, 5);
        QCOMPARE(a.fuente(), QString());
    }
}

VENNICK_TEST_GUI_MAIN(TestAtributosEditor)
#include "tst_atributoseditor.moc"
