/*
 * Reads and writes the character and paragraph formatting at an editor's selection or caret.
 * Readers take a cursor from the editor, gather the formats of the selected runs and fold them
 * into one value, with a special result for mixed selections in some of them. Writers check their
 * argument first, then either merge a few properties over the whole selection or rewrite run by
 * run when the new value depends on the old format or a property must disappear. Paragraph
 * attributes go through the cursor's block format and lists instead. No formatting is cached here,
 * so each read reflects the current document.
 */
#include "report/atributoseditor.h"

#include "charts/surfacepainter.h"
#include "common/drawingsurface.h"
#include "common/twips.h"
#include "common/vberror.h"
#include "report/editortexto.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cmath>
#include <functional>

namespace report {

namespace {

constexpr int TamanoMinimo = 1;
constexpr int TamanoMaximo = 1638;

// Throws, so nothing after a call to it runs. The setters that can refuse a value call it before
// their first edit, which is what leaves the document unchanged.
[[noreturn]] void rechazar()
{
    throw common::VbError(380, QStringLiteral("El valor de la propiedad no es válido"));
}

// A run of equally formatted characters inside the selection.
struct Tramo
{
    int inicio = 0;
    int fin = 0;
    QTextCharFormat formato;
};

// The runs of text the selection covers, clipped to it; pictures left out.
QList<Tramo> tramosSeleccion(const QTextCursor &c)
{
    QList<Tramo> tramos;
    if (!c.hasSelection())
        return tramos;
    const int ini = c.selectionStart();
    const int fin = c.selectionEnd();
    const QTextDocument *doc = c.document();
    // A block that begins exactly at the selection's end is left out, as none of its characters
    // are selected.
    for (QTextBlock b = doc->findBlock(ini); b.isValid() && b.position() < fin; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || f.charFormat().isImageFormat())
                continue;
            // Clips the fragment to the selection: with 5 to 12 selected, a fragment at 3 of
            // length 6 gives the run 5 to 9. An empty intersection is dropped.
            const int a = qMax(ini, f.position());
            const int z = qMin(fin, f.position() + f.length());
            if (a < z)
                tramos.append(Tramo { a, z, f.charFormat() });
        }
    }
    return tramos;
}

// The formats the selection reads: its runs, or the caret's format.
QList<QTextCharFormat> formatos(const QTextCursor &c)
{
    QList<QTextCharFormat> out;
    for (const Tramo &t : tramosSeleccion(c))
        out.append(t.formato);
    // Guarantees at least one format, which the callers that use first() rely on. A selection
    // holding only pictures also ends up here.
    if (out.isEmpty())
        out.append(c.charFormat());
    return out;
}

// Folds a yes/no test over the formats: all on gives 1, some on gives 2, none gives 0. It needs
// the non-empty list formatos() returns, since an empty one would read as 1.
int triestado(const QTextCursor &c, const std::function<bool(const QTextCharFormat &)> &activo)
{
    bool alguno = false;
    bool todos = true;
    for (const QTextCharFormat &f : formatos(c)) {
        const bool on = activo(f);
        alguno = alguno || on;
        todos = todos && on;
    }
    return todos ? 1 : (alguno ? 2 : 0);
}

// The mixed state 2 can be read but not written, so it is refused like any other value outside 0
// and 1.
bool binario(int valor)
{
    if (valor != 0 && valor != 1)
        rechazar();
    return valor == 1;
}

// Effective size in points, tried in order: the run's own size, then the document's default,
// scaled if the run has a size step.
double tamanoDe(const QTextCharFormat &f, const QTextDocument *doc)
{
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        return f.fontPointSize();
    const QFont fuente = doc->defaultFont();
    // A pixel-sized default font: 96 dpi, 0.75 points a pixel.
    const double base = fuente.pointSizeF() > 0 ? fuente.pointSizeF() : fuente.pixelSize() * 0.75;
    // A heading of HTML carries a size step over the document's size, as
    // the layout scales it.
    if (f.hasProperty(QTextFormat::FontSizeAdjustment)) {
        // Steps -2 to 4 map to indexes 0 to 6, and steps beyond are clamped. With a 12 point base,
        // step 2 picks index 4, a factor of 1.5, and gives 18 points.
        static const double escalas[7] = { 0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4 };
        return base * escalas[qBound(0, f.intProperty(QTextFormat::FontSizeAdjustment) + 2, 6)];
    }
    return base;
}

// Only the first family of a run's list counts; the others are fallbacks. A run that names none
// takes the document's default.
QString familiaDe(const QTextCharFormat &f, const QTextDocument *doc)
{
    const QStringList familias = f.fontFamilies().toStringList();
    if (!familias.isEmpty() && !familias.first().isEmpty())
        return familias.first();
    return doc->defaultFont().family();
}

// The paragraphs the selection touches (the caret's one without a selection).
QList<QTextBlock> bloques(const QTextCursor &c)
{
    QList<QTextBlock> out;
    const QTextDocument *doc = c.document();
    const QTextBlock ultimo = doc->findBlock(c.selectionEnd());
    for (QTextBlock b = doc->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
        out.append(b);
        // The test comes after the append, so the last paragraph is included, even when the
        // selection ends at its very start. tramosSeleccion() leaves that one out.
        if (b == ultimo)
            break;
    }
    return out;
}

qint32 colorOle(const QColor &c)
{
    return qint32(common::rgbColor(c.red(), c.green(), c.blue()));
}

// Also refuses -1, so a caller that gives -1 a meaning must handle it before calling this.
void validarColor(qint32 c)
{
    if (c < 0 || c > 0xFFFFFF)
        rechazar();
}

} // namespace

// Keeps a reference, not a copy: the editor must outlive this object.
AtributosEditor::AtributosEditor(EditorTexto &editor)
    : m_editor(editor)
{ }

namespace {

// Merges the modifier into the selection (into the caret's typing format
// without one).
void fusionar(EditorTexto &editor, const QTextCharFormat &modificador)
{
    // Merging touches only the properties set in the modifier, so runs keep their other
    // differences. It cannot remove a property; reescribir() is for that.
    QTextCursor c = editor.cursor();
    c.mergeCharFormat(modificador);
    // Without a selection the merged format lives in this local cursor alone, so it has to be
    // handed back to the editor for the next typed text to use it.
    if (!c.hasSelection())
        editor.setCursor(c);
}

// Rewrites each run's format through f, in one undo step.
void reescribir(EditorTexto &editor, const std::function<void(QTextCharFormat &)> &f)
{
    QTextCursor c = editor.cursor();
    const QList<Tramo> tramos = tramosSeleccion(c);
    if (tramos.isEmpty()) {
        QTextCharFormat formato = c.charFormat();
        f(formato);
        c.setCharFormat(formato);
        editor.setCursor(c);
        return;
    }
    // A separate cursor walks the runs, leaving the editor's selection alone. The positions
    // gathered beforehand stay valid because only formats change, never the text.
    QTextCursor r(c.document());
    r.beginEditBlock();
    for (const Tramo &t : tramos) {
        QTextCharFormat formato = t.formato;
        f(formato);
        r.setPosition(t.inicio);
        r.setPosition(t.fin, QTextCursor::KeepAnchor);
        r.setCharFormat(formato);
    }
    r.endEditBlock();
}

} // namespace

int AtributosEditor::negrita() const
{
    // Weights above Bold count as on too.
    return triestado(m_editor.cursor(),
                     [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::Bold; });
}

void AtributosEditor::setNegrita(int valor)
{
    QTextCharFormat m;
    m.setFontWeight(binario(valor) ? QFont::Bold : QFont::Normal);
    fusionar(m_editor, m);
}

int AtributosEditor::cursiva() const
{
    return triestado(m_editor.cursor(), [](const QTextCharFormat &f) { return f.fontItalic(); });
}

void AtributosEditor::setCursiva(int valor)
{
    QTextCharFormat m;
    m.setFontItalic(binario(valor));
    fusionar(m_editor, m);
}

int AtributosEditor::subrayado() const
{
    return triestado(m_editor.cursor(), [](const QTextCharFormat &f) { return f.fontUnderline(); });
}

void AtributosEditor::setSubrayado(int valor)
{
    QTextCharFormat m;
    m.setFontUnderline(binario(valor));
    fusionar(m_editor, m);
}

int AtributosEditor::tachado() const
{
    return triestado(m_editor.cursor(), [](const QTextCharFormat &f) { return f.fontStrikeOut(); });
}

void AtributosEditor::setTachado(int valor)
{
    QTextCharFormat m;
    m.setFontStrikeOut(binario(valor));
    fusionar(m_editor, m);
}

// Families are compared without regard to case, and the first run's spelling is returned.
QString AtributosEditor::fuente() const
{
    const QTextCursor c = m_editor.cursor();
    QString familia;
    bool primero = true;
    for (const QTextCharFormat &f : formatos(c)) {
        const QString esta = familiaDe(f, c.document());
        if (primero)
            familia = esta;
        else if (esta.compare(familia, Qt::CaseInsensitive) != 0)
            return QString();
        primero = false;
    }
    return familia;
}

void AtributosEditor::setFuente(const QString &familia)
{
    // The name is checked and stored without surrounding spaces, and must be a family the font
    // database knows.
    const QString nombre = familia.trimmed();
    if (nombre.isEmpty() || !QFontDatabase::hasFamily(nombre))
        rechazar();
    QTextCharFormat m;
    m.setFontFamilies(QStringList { nombre });
    fusionar(m_editor, m);
}

int AtributosEditor::tamanoFuente() const
{
    const QTextCursor c = m_editor.cursor();
    // -1 marks that no run has been seen yet. Sizes are compared after rounding, so runs of 11.5
    // and 12 points both read as 12 and do not count as mixed.
    int tamano = -1;
    for (const QTextCharFormat &f : formatos(c)) {
        const int este = int(std::lround(tamanoDe(f, c.document())));
        if (tamano >= 0 && este != tamano)
            return 0;
        tamano = este;
    }
    return qMax(tamano, 0);
}

void AtributosEditor::setTamanoFuente(int puntos)
{
    if (puntos < TamanoMinimo || puntos > TamanoMaximo)
        rechazar();
    // Rewrites instead of merging because the size step has to be removed along with setting the
    // explicit size.
    reescribir(m_editor, [puntos](QTextCharFormat &f) {
        f.clearProperty(QTextFormat::FontSizeAdjustment);
        f.setFontPointSize(puntos);
    });
}

void AtributosEditor::cambiarTamanoFuente(int delta)
{
    const QTextCursor c = m_editor.cursor();
    const QTextDocument *doc = c.document();
    // A first pass checks every run before any is changed, so one run out of range refuses the
    // whole command. With delta 2, a run of 1637 points would reach 1639 and stops it all.
    for (const QTextCharFormat &f : formatos(c)) {
        const long nuevo = std::lround(tamanoDe(f, doc)) + delta;
        if (nuevo < TamanoMinimo || nuevo > TamanoMaximo)
            rechazar();
    }
    reescribir(m_editor, [doc, delta](QTextCharFormat &f) {
        // The size must be read before the step is cleared, since the step is part of it: a run at
        // 18 points through a step over a 12 point base grows from 18, not from 12.
        const double nuevo = double(std::lround(tamanoDe(f, doc)) + delta);
        f.clearProperty(QTextFormat::FontSizeAdjustment);
        f.setFontPointSize(nuevo);
    });
}

// Reads the first run only; a mixed selection is not reported.
int AtributosEditor::desplazamientoBase() const
{
    const QTextCursor c = m_editor.cursor();
    const QTextCharFormat f = formatos(c).first();
    // percent of the size; the size in twips is 20 x points.
    return int(std::lround(f.baselineOffset() * tamanoDe(f, c.document()) * 20.0 / 100.0));
}

void AtributosEditor::setDesplazamientoBase(int twips)
{
    const QTextDocument *doc = m_editor.cursor().document();
    reescribir(m_editor, [doc, twips](QTextCharFormat &f) {
        if (twips == 0) {
            f.clearProperty(QTextFormat::TextBaselineOffset);
            return;
        }
        // The offset is stored as a percentage of the run's size, so each run gets its own: 48
        // twips on 12 points is 48 x 100 / 240 = 20 percent. The size is never 0 when it comes
        // from the run itself.
        f.setBaselineOffset(twips * 100.0 / (tamanoDe(f, doc) * 20.0));
    });
}

void AtributosEditor::ponerIndice(int signo)
{
    if ((signo != -1 && signo != 1) || m_editor.selectionLength() == 0)
        rechazar();
    // 4 x points twips of a size of 20 x points twips: a fifth.
    reescribir(m_editor, [signo](QTextCharFormat &f) { f.setBaselineOffset(signo * 20.0); });
}

qint32 AtributosEditor::colorTexto() const
{
    // Only the first run's colour is read. Text without a foreground brush reads as 0, black.
    const QTextCharFormat f = formatos(m_editor.cursor()).first();
    if (f.foreground().style() == Qt::NoBrush)
        return 0;
    return colorOle(f.foreground().color());
}

void AtributosEditor::setColorTexto(qint32 color)
{
    validarColor(color);
    QTextCharFormat m;
    m.setForeground(charts::qtColor(common::OleColor(color)));
    fusionar(m_editor, m);
}

qint32 AtributosEditor::colorResalte() const
{
    const QTextCharFormat f = formatos(m_editor.cursor()).first();
    if (f.background().style() == Qt::NoBrush)
        return -1;
    return colorOle(f.background().color());
}

void AtributosEditor::setColorResalte(qint32 color)
{
    if (color == -1) {
        // A merge could not take the background away, so the runs are rewritten without it.
        reescribir(m_editor, [](QTextCharFormat &f) { f.clearBackground(); });
        return;
    }
    validarColor(color);
    QTextCharFormat m;
    m.setBackground(charts::qtColor(common::OleColor(color)));
    fusionar(m_editor, m);
}

int AtributosEditor::sangriaIzquierda() const
{
    return int(std::lround(m_editor.cursor().blockFormat().leftMargin() * common::kTwipsPerPixel));
}

void AtributosEditor::setSangriaIzquierda(int twips)
{
    if (twips < 0)
        rechazar();
    QTextBlockFormat m;
    m.setLeftMargin(twips / common::kTwipsPerPixel);
    QTextCursor c = m_editor.cursor();
    // Applies to every paragraph the selection touches, or to the caret's one, and leaves the
    // other block properties as they are.
    c.mergeBlockFormat(m);
}

int AtributosEditor::alineacion() const
{
    // The mask drops the vertical flags. Whatever is not justified, centred or right reads as 0,
    // left.
    const Qt::Alignment a = m_editor.cursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        return 3;
    if (a & Qt::AlignHCenter)
        return 2;
    if (a & Qt::AlignRight)
        return 1;
    return 0;
}

void AtributosEditor::setAlineacion(int codigo)
{
    // The order is the code itself: alineacion() must return the index used here, so both change
    // together.
    static const Qt::Alignment alineaciones[]
        = { Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify };
    if (codigo < 0 || codigo > 3)
        rechazar();
    QTextBlockFormat m;
    m.setAlignment(alineaciones[codigo]);
    QTextCursor c = m_editor.cursor();
    c.mergeBlockFormat(m);
}

int AtributosEditor::tipoLista() const
{
    const QTextList *lista = m_editor.cursor().currentList();
    if (!lista)
        return 1;
    // Any bullet shape reads as 2, and the remaining styles, such as letters or roman numerals,
    // read as 4.
    switch (lista->format().style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return 2;
    case QTextListFormat::ListStyleUndefined:
        return 1;
    default:
        return 4;
    }
}

void AtributosEditor::setTipoLista(int tipo)
{
    if (tipo != 1 && tipo != 2 && tipo != 4)
        rechazar();
    QTextCursor c = m_editor.cursor();
    const QList<QTextBlock> parrafos = bloques(c);
    if (tipo != 1 && tipoLista() == tipo) {
        // Already one list of that kind over the whole selection.
        const QTextList *lista = c.currentList();
        // The same kind is not enough: two adjacent bullet lists selected together are rebuilt as
        // one, while a selection inside a single list is left untouched.
        bool misma = true;
        for (const QTextBlock &b : parrafos)
            misma = misma && b.textList() == lista;
        if (misma)
            return;
    }
    // Leaving the old lists and creating the new one form a single undo step.
    c.beginEditBlock();
    // Out of any list, the paragraph's own indent kept.
    for (const QTextBlock &b : parrafos) {
        if (!b.textList())
            continue;
        QTextCursor bc(b);
        QTextBlockFormat f = b.blockFormat();
        // The object index is what ties a block to its list; -1 unties it.
        f.setObjectIndex(-1);
        bc.setBlockFormat(f);
    }
    if (tipo != 1) {
        QTextListFormat formato;
        formato.setStyle(tipo == 2 ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
        formato.setIndent(1);
        // Creates one list holding all the paragraphs of the selection. Type 1 skips this, leaving
        // them as plain paragraphs.
        c.createList(formato);
    }
    c.endEditBlock();
}

} // namespace report
