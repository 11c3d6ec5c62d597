/*
 * Turns an index of Markdown texts into one paginated PDF manual for a given program. The index is
 * resolved to paths and the texts are loaded; composing them drops the blocks meant for other
 * programs, fills in placeholders, makes picture paths absolute and numbers the headings. The
 * resulting Markdown is laid out as a rich-text document, styled, given its pictures and then
 * measured, because the contents pages need the final page of every heading. Cover, contents and
 * body are drawn into memory, and the bytes reach the output path only when all of that succeeded.
 * Failures travel as an empty or false result with a message in the caller's error string.
 */
#include "installdata/manual/manualsource.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTextTable>
#include <QUrl>

namespace installdata {

namespace {

const QString kTituloManual = QStringLiteral("Manual de referencia");
const QString kMarcaPrograma = QStringLiteral("<programa>");

// The page: A4 at this many dots per inch, margins in millimetres.
constexpr int kResolucion = 300;
// On A4 (210 x 297 mm) these margins leave a text area of 166 x 251 mm.
constexpr qreal kMargenLateral = 22;
constexpr qreal kMargenSuperior = 24;
constexpr qreal kMargenInferior = 22;
// Where the running head and the page number sit, from the paper's edge.
constexpr qreal kCabecera = 13;
// The page number hangs down from this height, so it must stay well inside the bottom margin or it
// would run into the text or off the paper.
constexpr qreal kPie = 12;

// A picture is shown at this many of its pixels per inch, and never wider
// than the text nor taller than this share of the page.
constexpr qreal kPixelesPorPulgada = 120;
constexpr qreal kAltoMaximoImagen = 0.62;

const QColor kAzul(0x1F, 0x4E, 0x8C);
const QColor kAzulOscuro(0x18, 0x3C, 0x6C);
const QColor kGris(0x5A, 0x67, 0x78);
const QColor kRaya(0xB0, 0xBC, 0xCC);

// Millimetres to device dots: 22 mm gives 22 * 300 / 25.4, about 260 dots. For painter coordinates
// and the page size; margins inside the text formats go through enTexto instead.
qreal mm(qreal milimetros)
{
    return milimetros * kResolucion / 25.4;
}

// Typographic points to device dots: 10 pt gives about 41.7 dots.
qreal puntos(qreal pt)
{
    return pt * kResolucion / 72.0;
}

// Vertical margins, paddings, rules and tab stops of the text formats are in
// the layout's units, 1/96 inch, which it scales to the device itself.
qreal enTexto(qreal pt)
{
    // For example, 3 pt become 4 units. A value already in dots would come out about three times
    // too large here.
    return pt * 96.0 / 72.0;
}

// The style hint lets Qt choose another sans serif face where the named one is not installed; line
// breaks, and so page numbers, may then differ.
QFont fuente(qreal pt, bool negrita = false)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pt);
    f.setBold(negrita);
    return f;
}

// Prefix of messages about a text; the callers pass line numbers counted from 1.
QString lugar(const QString &fichero, int linea)
{
    return QStringLiteral("%1, línea %2: ").arg(fichero).arg(linea);
}

// Callers may pass a null error when they do not want the message.
void fallar(QString *error, const QString &texto)
{
    if (error)
        *error = texto;
}

// "<!-- ... -->" on a line of its own: what lies between, else a null string.
QString comentario(const QString &linea)
{
    const QString t = linea.trimmed();
    // Seven is the length of both marks together. Without that test "<!-->", where the marks share
    // their dashes, would pass and give a negative length below.
    if (!t.startsWith(u"<!--") || !t.endsWith(u"-->") || t.size() < 7)
        return QString();
    // An empty comment gives an empty string, not a null one, so callers must test with isNull.
    return t.mid(4, t.size() - 7).trimmed();
}

// "![pie](ruta)": the pictures a line names.
const QRegularExpression &referenciaImagen()
{
    // Group 1 is the caption, group 2 the path. The path ends at a blank or a closing parenthesis,
    // so neither can occur in a picture's path.
    static const QRegularExpression re(QStringLiteral("!\\[([^\\]]*)\\]\\(([^)\\s]+)\\)"));
    return re;
}

// The line with each picture's path made absolute from the text's folder;
// a null string, with the reason in *error, when a picture is not there or
// has no caption.
QString resolverImagenes(const QString &linea, const QString &fichero, int numero, QString *error)
{
    if (!linea.contains(u"!["))
        return linea;
    const QDir carpeta = QFileInfo(fichero).absoluteDir();
    QString salida;
    qsizetype desde = 0;
    // Only the paths are replaced: desde marks the end of the last path copied, and all text
    // between two paths, brackets and captions included, is taken over unchanged.
    for (auto it = referenciaImagen().globalMatch(linea); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The rich-text reader makes no picture of one without alternative
        // text, and the caption is what the text refers to.
        if (m.captured(1).trimmed().isEmpty()) {
            fallar(error,
                   lugar(fichero, numero) + QStringLiteral("la imagen '%1' no tiene pie").arg(m.captured(2)));
            return QString();
        }
        // Relative paths count from the folder of the text that names the picture, not from the
        // working folder or the index.
        const QString ruta = QDir::cleanPath(carpeta.absoluteFilePath(m.captured(2)));
        if (!QFileInfo(ruta).isFile()) {
            fallar(error,
                   lugar(fichero, numero)
                       + QStringLiteral("no se encuentra la imagen '%1'").arg(m.captured(2)));
            return QString();
        }
        // The path is written as an encoded URL because a blank in a folder name would end the
        // Markdown destination: "mis textos" becomes "mis%20textos". ponerImagenes turns it back
        // into a file path.
        salida += linea.mid(desde, m.capturedStart(2) - desde)
            + QUrl::fromLocalFile(ruta).toString(QUrl::FullyEncoded);
        desde = m.capturedEnd(2);
    }
    return salida + linea.mid(desde);
}

// --- Layout -------------------------------------------------------------------

struct Pagina
{
    // The whole sheet, in device dots.
    QSizeF papel;
    // The text area, in dots from the sheet's top left corner.
    QRectF cuerpo;
};

// The writer must already have its resolution, its page size and zero margins: width() and
// height() leave out the writer's own margins, which would then be counted twice.
Pagina pagina(const QPdfWriter &writer)
{
    const QSizeF papel(writer.width(), writer.height());
    const QRectF cuerpo(mm(kMargenLateral), mm(kMargenSuperior), papel.width() - 2 * mm(kMargenLateral),
                        papel.height() - mm(kMargenSuperior) - mm(kMargenInferior));
    return { papel, cuerpo };
}

// Shared by the body and the contents, so both paginate alike. The page size is the text area in
// dots; the document's own margin is zero because the margins already lie outside that area.
void prepararDocumento(QTextDocument &doc, QPaintDevice *dispositivo, const QSizeF &cuerpo)
{
    doc.documentLayout()->setPaintDevice(dispositivo);
    doc.setDefaultFont(fuente(10));
    doc.setDocumentMargin(0);
    doc.setPageSize(cuerpo);
}

// Chapter and section headings in the house style, every chapter but the
// first on a new page; paragraphs spaced, table cells tight; tables with
// thin rules and a shaded heading row.
void darEstilo(QTextDocument &doc)
{
    // Formats change in this loop but no block is added or removed, so walking on with next()
    // stays valid. Blocks inside table cells are visited too.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat bloque = b.blockFormat();
        const int nivel = bloque.headingLevel();
        QTextCursor c(b);
        if (nivel > 0) {
            const qreal tamano = nivel == 1 ? 18 : nivel == 2 ? 13.5 : 11.5;
            bloque.setTopMargin(enTexto(nivel == 1 ? 0 : 14));
            bloque.setBottomMargin(enTexto(nivel == 1 ? 12 : 5));
            // The very first heading is left out, since the body already starts on a page of its
            // own.
            if (nivel == 1 && b != doc.begin())
                bloque.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.setBlockFormat(bloque);
            QTextCharFormat letra;
            letra.setFont(fuente(tamano, true));
            letra.setForeground(nivel == 1 ? kAzul : kAzulOscuro);
            c.movePosition(QTextCursor::StartOfBlock);
            c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            // setCharFormat replaces rather than merges, so the size the Markdown reader gave the
            // heading, and any emphasis or code face within it, gives way to the one heading font.
            c.setCharFormat(letra);
            continue;
        }
        // Code spans in the monospaced face of the body's family, a little
        // smaller (the ranges first: a change splits the fragments).
        QList<std::pair<int, int>> codigos;
        // The Markdown reader marks code spans as fixed pitch; the fragments' positions count from
        // the start of the document.
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().fontFixedPitch())
                codigos.append({ it.fragment().position(), it.fragment().length() });
        }
        for (const auto &[inicio, largo] : codigos) {
            QTextCursor codigo(&doc);
            codigo.setPosition(inicio);
            codigo.setPosition(inicio + largo, QTextCursor::KeepAnchor);
            QTextCharFormat letra;
            letra.setFontFamilies({ QStringLiteral("Liberation Mono") });
            letra.setFontPointSize(9);
            // Merging changes just the family and the size, so bold or italic code stays so.
            codigo.mergeCharFormat(letra);
        }
        const bool enTabla = c.currentTable() != nullptr;
        bloque.setTopMargin(0);
        // List items stand 2 pt apart and paragraphs 5 pt; in a table the cell padding set below
        // does the spacing.
        bloque.setBottomMargin(enTabla ? 0 : enTexto(b.textList() ? 2 : 5));
        bloque.setLineHeight(enTabla ? 100 : 112, QTextBlockFormat::ProportionalHeight);
        c.setBlockFormat(bloque);
    }
    // Only frames directly under the root are looked at, so a table nested in another frame would
    // keep its plain look.
    for (QTextFrame *marco : doc.rootFrame()->childFrames()) {
        auto *tabla = qobject_cast<QTextTable *>(marco);
        if (!tabla)
            continue;
        // format() returns a copy: nothing changes in the table until setFormat below.
        QTextTableFormat formato = tabla->format();
        formato.setBorder(1); // 1/96 inch
        formato.setBorderBrush(kRaya);
        formato.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        formato.setBorderCollapse(true);
        formato.setCellSpacing(0);
        formato.setCellPadding(enTexto(3));
        formato.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        formato.setTopMargin(enTexto(2));
        formato.setBottomMargin(enTexto(8));
        tabla->setFormat(formato);
        // Row 0 is the heading row of a Markdown table. Its cells keep the rest of their format
        // because only the background is set on a copy of it.
        for (int columna = 0; columna < tabla->columns(); ++columna) {
            QTextTableCell celda = tabla->cellAt(0, columna);
            QTextTableCellFormat cabecera = celda.format().toTableCellFormat();
            cabecera.setBackground(QColor(0xE4, 0xED, 0xF8));
            celda.setFormat(cabecera);
        }
    }
}

// Every picture loaded into the document, scaled to fit the text, centred
// in its paragraph with its alternative text as a caption below. False, with
// the reason in *error, for a picture that cannot be read.
bool ponerImagenes(QTextDocument &doc, QString *error)
{
    // Pictures are collected before anything changes, since inserting captions while walking the
    // blocks would disturb the walk.
    struct Imagen
    {
        int posicion;
        QTextImageFormat formato;
    };
    QList<Imagen> imagenes;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat())
                imagenes.append({ it.fragment().position(), f.toImageFormat() });
        }
    }
    // The page size is in dots but picture sizes are in layout units: a text area 166 mm wide
    // gives about 627 units, and its 251 mm of height about 949.
    const QSizeF cuerpo = doc.pageSize() * 96.0 / kResolucion; // in the layout's units
    // From the last, so that the captions do not move the positions still to do.
    for (auto i = imagenes.rbegin(); i != imagenes.rend(); ++i) {
        QTextImageFormat formato = i->formato;
        // The name is the file URL that resolverImagenes wrote; a name that is not a local URL is
        // tried as a plain path.
        const QUrl url(formato.name());
        QImage imagen(url.isLocalFile() ? url.toLocalFile() : formato.name());
        if (imagen.isNull()) {
            fallar(error, QStringLiteral("No se puede leer la imagen '%1'").arg(url.toLocalFile()));
            return false;
        }
        // Stored under the same URL as the format's name, which is how the layout finds the
        // picture when drawing.
        doc.addResource(QTextDocument::ImageResource, url, imagen);
        // Natural size, then the limits, then the proportions. A picture of 2400 x 1200 pixels
        // would be 1920 x 960 units, is bounded to about 627 x 588, and the last step gives 627 x
        // 314. One of 600 x 300 pixels stays at 480 x 240.
        QSizeF tamano = QSizeF(imagen.size()) * 96.0 / kPixelesPorPulgada;
        tamano = tamano.boundedTo(QSizeF(cuerpo.width(), cuerpo.height() * kAltoMaximoImagen));
        tamano = QSizeF(imagen.size()).scaled(tamano, Qt::KeepAspectRatio);
        formato.setWidth(tamano.width());
        formato.setHeight(tamano.height());
        QTextCursor c(&doc);
        c.setPosition(i->posicion);
        // A picture takes up exactly one character in the document.
        c.setPosition(i->posicion + 1, QTextCursor::KeepAnchor);
        c.setCharFormat(formato);
        QTextBlockFormat bloque = c.blockFormat();
        bloque.setAlignment(Qt::AlignHCenter);
        bloque.setTopMargin(enTexto(4));
        bloque.setBottomMargin(enTexto(2));
        // Replaces the proportional line height that darEstilo set. This is why styling has to run
        // first: run afterwards, it would overwrite the settings made here and those of the
        // caption.
        bloque.setLineHeight(100, QTextBlockFormat::SingleHeight);
        c.setBlockFormat(bloque);
        const QString pie = formato.property(QTextFormat::ImageAltText).toString().trimmed();
        if (pie.isEmpty())
            continue;
        // The caption goes after the whole paragraph, not straight after the picture. With several
        // pictures in one paragraph, working from the last leaves the captions in the order of the
        // pictures.
        c.movePosition(QTextCursor::EndOfBlock);
        QTextBlockFormat bloquePie;
        bloquePie.setAlignment(Qt::AlignHCenter);
        bloquePie.setBottomMargin(enTexto(8));
        bloquePie.setNonBreakableLines(true);
        QTextCharFormat letra;
        letra.setFont(fuente(8.5));
        letra.setFontItalic(true);
        letra.setForeground(kGris);
        // The new block gets its own formats, so nothing of the picture's paragraph carries over.
        c.insertBlock(bloquePie, letra);
        c.insertText(pie, letra);
    }
    return true;
}

// One heading listed in the contents.
struct Entrada
{
    // 1 for a chapter, 2 for a section.
    int nivel;
    QString titulo;
    int pagina; // 0-based page of the body
};

// Finds the page of each chapter and section in the laid-out body. The document must be final:
// styling, pictures or captions added later would move the headings.
QList<Entrada> entradas(const QTextDocument &doc)
{
    QList<Entrada> lista;
    const qreal alto = doc.pageSize().height();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const int nivel = b.blockFormat().headingLevel();
        // Ordinary paragraphs have level 0, and headings below section level are left out of the
        // contents.
        if (nivel < 1 || nivel > 2)
            continue;
        const qreal y = doc.documentLayout()->blockBoundingRect(b).top();
        // Heights run on through all pages, so dividing by the page height gives the page: with
        // pages of about 2965 dots, a heading at 6000 is on page 2, the third. The text already
        // carries the number composeManual put before it.
        lista.append({ nivel, b.text(), int(y / alto) });
    }
    return lista;
}

// The contents: one line per chapter and section, its page number at the
// right margin; the body starts at page primera.
void llenarIndice(QTextDocument &indice, const QList<Entrada> &lista, int primera)
{
    // Emptied first because writeManualPdf fills the same document twice.
    indice.clear();
    QTextCursor c(&indice);
    QTextBlockFormat tituloBloque;
    tituloBloque.setBottomMargin(enTexto(12));
    QTextCharFormat tituloLetra;
    tituloLetra.setFont(fuente(18, true));
    tituloLetra.setForeground(kAzul);
    c.setBlockFormat(tituloBloque);
    c.insertText(QStringLiteral("Contenido"), tituloLetra);
    const qreal ancho = indice.pageSize().width();
    for (const Entrada &e : lista) {
        QTextBlockFormat bloque;
        // The indent is in device units; the tab stop, from the indent, in
        // the layout's.
        bloque.setLeftMargin(e.nivel == 1 ? 0 : mm(6));
        bloque.setTopMargin(e.nivel == 1 ? enTexto(6) : 0);
        bloque.setBottomMargin(enTexto(1.5));
        // The stop is measured from the indent, so the indent is taken off to keep all numbers in
        // one column: about 626 units for a chapter and 604 for a section indented by 6 mm. The
        // unit taken off keeps the stop just inside the text width.
        bloque.setTabPositions({ QTextOption::Tab((ancho - bloque.leftMargin()) * 96.0 / kResolucion - 1,
                                                  QTextOption::RightTab) });
        QTextCharFormat letra;
        letra.setFont(fuente(e.nivel == 1 ? 11 : 10, e.nivel == 1));
        c.insertBlock(bloque);
        // A heading on body page 0 gets the number primera itself.
        c.insertText(e.titulo + u'\t' + QString::number(primera + e.pagina), letra);
    }
}

// The laid-out document is one tall strip; the page wanted is shifted up into the text area and
// the rest cut away. For page 2 the strip moves up by two page heights.
void dibujarPaginaDocumento(QPainter &p, QTextDocument &doc, int indice, const Pagina &pag)
{
    const qreal alto = doc.pageSize().height();
    p.save();
    p.translate(pag.cuerpo.topLeft());
    p.translate(0, -indice * alto);
    QAbstractTextDocumentLayout::PaintContext contexto;
    // Given in the strip's coordinates. The layout uses it to pass over what lies outside, and the
    // painter's clip cuts whatever still sticks out.
    contexto.clip = QRectF(0, indice * alto, pag.cuerpo.width(), alto);
    p.setClipRect(contexto.clip);
    doc.documentLayout()->draw(&p, contexto);
    p.restore();
}

// Draws the running head with its rule, and the page number, in the margins around the text.
// Coordinates count from the paper's corner, so the painter must not be shifted when this is
// called.
void dibujarMarco(QPainter &p, const ManualSource &fuenteManual, int numero, int total, const Pagina &pag)
{
    p.save();
    p.setFont(fuente(8));
    p.setPen(kGris);
    const qreal izquierda = pag.cuerpo.left();
    const qreal ancho = pag.cuerpo.width();
    // The box ends at the head's height and the text sits on its bottom edge; the rule follows 2
    // pt lower.
    const QRectF cabecera(izquierda, mm(kCabecera) - puntos(10), ancho, puntos(10));
    p.drawText(cabecera, Qt::AlignLeft | Qt::AlignBottom, fuenteManual.programTitle);
    p.drawText(cabecera, Qt::AlignRight | Qt::AlignBottom, kTituloManual);
    p.setPen(QPen(kRaya, puntos(0.5)));
    p.drawLine(QPointF(izquierda, mm(kCabecera) + puntos(2)),
               QPointF(izquierda + ancho, mm(kCabecera) + puntos(2)));
    p.setPen(kGris);
    const QRectF pie(izquierda, pag.papel.height() - mm(kPie), ancho, puntos(10));
    p.drawText(pie, Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Página %1 de %2").arg(numero).arg(total));
    p.restore();
}

// The cover has neither running head nor page number, though it counts as page 1. Heights are
// fixed distances from the top of the sheet, except for the last line, which is placed from the
// bottom.
void dibujarPortada(QPainter &p, const ManualSource &fuenteManual, const Pagina &pag)
{
    p.save();
    const qreal izquierda = pag.cuerpo.left();
    const qreal ancho = pag.cuerpo.width();
    p.fillRect(QRectF(0, mm(70), pag.papel.width(), mm(3)), kAzul);
    p.setPen(kAzul);
    p.setFont(fuente(30, true));
    p.drawText(QRectF(izquierda, mm(85), ancho, mm(16)), Qt::AlignLeft | Qt::AlignVCenter,
               fuenteManual.programTitle);
    p.setPen(kAzulOscuro);
    p.setFont(fuente(20));
    p.drawText(QRectF(izquierda, mm(103), ancho, mm(12)), Qt::AlignLeft | Qt::AlignVCenter, kTituloManual);
    p.setPen(kGris);
    p.setFont(fuente(12));
    p.drawText(QRectF(izquierda, mm(120), ancho, mm(8)), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Versión ") + fuenteManual.version);
    p.setFont(fuente(11, true));
    p.drawText(QRectF(izquierda, pag.papel.height() - mm(40), ancho, mm(8)), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Vennick Kelvane"));
    p.restore();
}

// QPdfWriter stamps the time of writing into the document information;
// that entry becomes a comment of the same length, so the cross-reference
// table stays right and the same texts give the same bytes.
void quitarFecha(QByteArray &pdf)
{
    // The leading newline ensures that the entry starts its line, so the comment made of it hides
    // nothing before it.
    const QByteArray clave("\n/CreationDate (");
    const qsizetype inicio = pdf.indexOf(clave);
    if (inicio < 0)
        return;
    const qsizetype fin = pdf.indexOf(')', inicio + clave.size());
    // The entry must close before its line ends. If it does not, or no newline follows at all
    // (indexOf then gives -1, also less than fin), the bytes stay untouched.
    if (fin < 0 || pdf.indexOf('\n', inicio + 1) < fin)
        return;
    // The slash becomes the comment sign, and everything up to and including the closing
    // parenthesis becomes blanks; no byte is added or removed.
    pdf[inicio + 1] = '%';
    for (qsizetype k = inicio + 2; k <= fin; ++k)
        pdf[k] = ' ';
}

} // namespace

// The names accepted on the command line, in the texts' "programas:" blocks and, through the
// placeholder, in the index.
QStringList manualPrograms()
{
    return { QStringLiteral("halvex"), QStringLiteral("merovane"), QStringLiteral("quintara") };
}

// Gives the paths the index names, in its order, which is the order of the manual. Whether the
// files exist is found out only when readManualIndex opens them.
QStringList manualIndexFiles(const QString &indexPath, const QString &program, QString *error)
{
    QFile indice(indexPath);
    if (!indice.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fallar(error,
               QStringLiteral("No se puede leer el índice '%1': %2").arg(indexPath, indice.errorString()));
        return {};
    }
    const QDir carpeta = QFileInfo(indexPath).absoluteDir();
    QStringList ficheros;
    const QStringList lineas = QString::fromUtf8(indice.readAll()).split(u'\n');
    for (const QString &linea : lineas) {
        const QString t = linea.trimmed();
        // Blank lines and lines starting with "#" name no text.
        if (t.isEmpty() || t.startsWith(u'#'))
            continue;
        QString nombre = t;
        // One index serves all programs: for halvex, "<programa>/datos.md" becomes
        // "halvex/datos.md". Relative names count from the index's folder.
        nombre.replace(kMarcaPrograma, program);
        ficheros << QDir::cleanPath(carpeta.filePath(nombre));
    }
    // An index without names is a failure too, so an empty result always comes with a message.
    if (ficheros.isEmpty())
        fallar(error, QStringLiteral("El índice '%1' no nombra ningún texto").arg(indexPath));
    return ficheros;
}

QList<ManualText> readManualIndex(const QString &indexPath, const QString &program, QString *error)
{
    // After a failure here the list is empty, the loop does not run, and the empty result passes
    // on with the message already set.
    const QStringList ficheros = manualIndexFiles(indexPath, program, error);
    QList<ManualText> textos;
    for (const QString &nombre : ficheros) {
        QFile fichero(nombre);
        if (!fichero.open(QIODevice::ReadOnly)) {
            fallar(error, QStringLiteral("No se puede leer '%1': %2").arg(nombre, fichero.errorString()));
            return {};
        }
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString texto = utf8(fichero.readAll());
        // Can be asked only after the conversion above. Invalid bytes stop the build instead of
        // ending up as replacement characters in the manual.
        if (utf8.hasError()) {
            fallar(error, QStringLiteral("'%1' no está escrito en UTF-8").arg(nombre));
            return {};
        }
        textos.append({ nombre, texto });
    }
    return textos;
}

// Works line by line through all texts and returns one Markdown string; an empty result means
// failure, with the file and line in the message.
QString composeManual(const ManualSource &source, QString *error)
{
    const QStringList programas = manualPrograms();
    QStringList salida;
    // Both counters live outside the loop over the texts, so chapters are numbered through the
    // whole manual and a text may continue the chapter of the one before.
    int capitulo = 0;
    int seccion = 0;
    for (const ManualText &texto : source.texts) {
        const QStringList lineas = texto.markdown.split(u'\n');
        // The block state starts anew for each text: a block cannot reach into the next file.
        bool enBloque = false;
        bool incluido = true;
        int inicioBloque = 0;
        for (int n = 0; n < lineas.size(); ++n) {
            QString linea = lineas.at(n);
            // The texts are read as bytes, so lines ending in CR LF still carry their CR here.
            if (linea.endsWith(u'\r'))
                linea.chop(1);
            const QString nota = comentario(linea);
            if (!nota.isNull()) {
                if (nota.startsWith(QStringLiteral("programas:"))) {
                    if (enBloque) {
                        fallar(error,
                               lugar(texto.file, n + 1) + QStringLiteral("bloque dentro de otro bloque"));
                        return QString();
                    }
                    // Ten is the length of "programas:"; "programas: halvex merovane" yields two
                    // names.
                    const QStringList nombres = nota.mid(10).split(u' ', Qt::SkipEmptyParts);
                    for (const QString &nombre : nombres) {
                        // Checked even when the block is for another program, so a misspelt name
                        // stops every build instead of quietly dropping the text.
                        if (!programas.contains(nombre)) {
                            fallar(error,
                                   lugar(texto.file, n + 1)
                                       + QStringLiteral("programa desconocido '%1'").arg(nombre));
                            return QString();
                        }
                    }
                    if (nombres.isEmpty()) {
                        fallar(error, lugar(texto.file, n + 1) + QStringLiteral("bloque sin programas"));
                        return QString();
                    }
                    enBloque = true;
                    inicioBloque = n + 1;
                    incluido = nombres.contains(source.program);
                } else if (nota == u"fin") {
                    if (!enBloque) {
                        fallar(error, lugar(texto.file, n + 1) + QStringLiteral("fin de bloque sin bloque"));
                        return QString();
                    }
                    enBloque = false;
                    incluido = true;
                }
                // Comment lines of any kind stay out of the manual.
                continue;
            }
            // Tested after the comments, because the "fin" that ends a left-out block has to be
            // seen.
            if (!incluido)
                continue;
            linea.replace(QStringLiteral("{{programa}}"), source.programTitle);
            linea.replace(QStringLiteral("{{version}}"), source.version);
            // Runs after the placeholders are filled in, so a picture's path may contain them.
            // Pictures in left-out blocks are not looked for.
            linea = resolverImagenes(linea, texto.file, n + 1, error);
            // Null means failure; a blank line is empty but not null and goes on.
            if (linea.isNull())
                return QString();
            if (linea.startsWith(QStringLiteral("# "))) {
                seccion = 0;
                // The second chapter "# Datos" becomes "# 2. Datos", and its first section "##
                // Formato" becomes "## 2.1. Formato". Deeper headings get no number.
                linea = QStringLiteral("# %1. ").arg(++capitulo) + linea.mid(2).trimmed();
            } else if (linea.startsWith(QStringLiteral("## "))) {
                linea = QStringLiteral("## %1.%2. ").arg(capitulo).arg(++seccion) + linea.mid(3).trimmed();
            }
            salida << linea;
        }
        if (enBloque) {
            // Reported at the line that opened the block, since the end of the file would not show
            // which one is meant.
            fallar(error, lugar(texto.file, inicioBloque) + QStringLiteral("bloque sin «<!-- fin -->»"));
            return QString();
        }
        // Texts are separate paragraphs whatever their last line.
        salida << QString();
    }
    return salida.join(u'\n');
}

// Lays out, draws and saves the manual. The target changes only at the commit at the end, so after
// any earlier return a file already there is kept as it was.
bool writeManualPdf(const ManualSource &source, const QString &markdown, const QString &path, QString *error)
{
    // The result is not looked at: when the folder cannot be made, opening the file fails next and
    // reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile fichero(path);
    if (!fichero.open(QIODevice::WriteOnly)) {
        fallar(error, QStringLiteral("No se puede escribir '%1': %2").arg(path, fichero.errorString()));
        return false;
    }
    QByteArray bytes;
    {
        // The inner scope ends the writer and closes the buffer before bytes is altered and saved
        // below.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
        writer.setResolution(kResolucion);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Zero margins make the painter's origin the paper's corner; the margins come from pagina,
        // which is why it is called after these settings.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(source.programTitle + QStringLiteral(" - ") + kTituloManual);
        writer.setCreator(QStringLiteral("Vennick Kelvane"));
        const Pagina pag = pagina(writer);

        QTextDocument cuerpo;
        prepararDocumento(cuerpo, &writer, pag.cuerpo.size());
        cuerpo.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
        // The order matters: styling, then pictures with their captions, then the headings' pages,
        // since each step can move the text that follows.
        darEstilo(cuerpo);
        if (!ponerImagenes(cuerpo, error))
            return false;
        const QList<Entrada> lista = entradas(cuerpo);

        // The contents' length does not depend on its page numbers.
        QTextDocument indice;
        prepararDocumento(indice, &writer, pag.cuerpo.size());
        llenarIndice(indice, lista, 0);
        // A first filling with provisional numbers shows how many pages the contents take. With
        // two, the cover is page 1, the contents are 2 and 3, and the body starts at 4.
        const int primeraCuerpo = 2 + indice.pageCount();
        llenarIndice(indice, lista, primeraCuerpo);

        const int total = 1 + indice.pageCount() + cuerpo.pageCount();
        QPainter p;
        // begin already opens the first page, which is the cover; newPage below is called before
        // every later one.
        if (!p.begin(&writer)) {
            fallar(error, QStringLiteral("No se puede escribir el PDF '%1'").arg(path));
            return false;
        }
        dibujarPortada(p, source, pag);
        // Counts the cover, so the numbers printed agree with those in the contents.
        int numero = 1;
        for (QTextDocument *doc : { &indice, &cuerpo }) {
            for (int i = 0; i < doc->pageCount(); ++i) {
                writer.newPage();
                ++numero;
                dibujarMarco(p, source, numero, total, pag);
                dibujarPaginaDocumento(p, *doc, i, pag);
            }
        }
        // Ending the painter completes the PDF in the buffer, which must happen while the writer
        // still exists.
        p.end();
    }
    quitarFecha(bytes);
    // commit renames the temporary file over the target; a short write or a failed rename is
    // reported and the target stays as it was.
    if (fichero.write(bytes) != bytes.size() || !fichero.commit()) {
        fallar(error, QStringLiteral("No se puede escribir '%1': %2").arg(path, fichero.errorString()));
        return false;
    }
    return true;
}

} // namespace installdata
