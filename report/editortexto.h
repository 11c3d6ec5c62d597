#pragma once

#include "common/texteditor.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFormat>

#include <memory>
#include <optional>

class QTextBlock;
class QTextTable;

class QTextDocument;

namespace report {

class Paginador;

// A place on the laid-out pages: page and line from 1, column from 0.
struct PosicionPagina
{
    int pagina = 1;
    int linea = 1;
    int columna = 0;
    friend bool operator==(const PosicionPagina &, const PosicionPagina &) = default;
};

// A run of paragraphs laid out on pages of its own size (twips). [inicio, fin)
// are offsets: fin is the offset of the next section's first character, or
// the length of the text for the last one.
struct SeccionTexto
{
    int inicio = 0;
    int fin = 0;
    int ancho = 11906;
    int alto = 16837;
    // 1 when the page is wider than high, else 0.
    int orientacion() const { return ancho > alto ? 1 : 0; }
};

// Indents of a paragraph, in twips.
struct SangriasParrafo
{
    double izquierda = 0;
    double derecha = 0;
    double primeraLinea = 0;
};

// Rich text taken from one editor for another: the text with its formats,
// tables and the pixels of its pictures.
class Fragmento
{
public:
    bool isEmpty() const { return m_fragmento.isEmpty(); }
    QString textoPlano() const { return m_fragmento.toPlainText(); }

private:
    friend class EditorTexto;
    QTextDocumentFragment m_fragmento;
    QHash<QString, QImage> m_imagenes;
    // The format the first paragraph of a document made of the fragment
    // alone has, when the fragment's making tells it.
    std::optional<QTextBlockFormat> m_primerParrafo;
};

// How the report's pages treat a paragraph or a table wherever they are
// laid out (the page renderer, the flat ODF):
// a heading, marked or by its look (its text all in bold), stays with what
// follows it;
bool esTitulo(const QTextBlock &b);
// a table's leading rows that repeat on each page it runs onto: its own
// header count, else a first row all in bold over at least two more rows.
int filasDeCabecera(const QTextTable *t);

// The editor layer over QTextDocument: the report's text control, usable
// without a window. Offsets count characters of the plain text from 0 (a
// paragraph end, a picture, a table's cell boundary count one each).
//
// Failures of a call come out as common::VbError (380 for an offset, table,
// row or cell that does not exist; 53 and 481 for a picture file that is
// missing or unreadable); `protegido` turns them into the `error` signal for
// callers without an error trap of their own (the window's commands).
class EditorTexto : public QObject, public common::TextEditor
{
    Q_OBJECT

public:
    // Page set-up of a new editor: A4 portrait, margins of 1440 twips.
    explicit EditorTexto(QObject *parent = nullptr);
    ~EditorTexto() override;
    EditorTexto(const EditorTexto &) = delete;
    EditorTexto &operator=(const EditorTexto &) = delete;

    // Folders that HTML may take pictures from: "datoslocales" below the
    // installation folder and "preview" below the user's folder (each found
    // without regard to case). Nothing else loads: no network, no other
    // folder, no style sheet.
    void setCarpetasRecursos(const QString &instalacion, const QString &usuario);

    // The document and the caret, for a view over them.
    QTextDocument *documento();
    const QTextDocument *documento() const;
    QTextCursor cursor() const;
    void setCursor(const QTextCursor &cursor);

    // --- text, find and selection (common::TextEditor)
    // Without regard to case: common::TextEditor::find.
    int find(const QString &text, int from) override;
    // Finds text at or after from and selects it; -1 (selection kept) when
    // absent. Without distinguirMayusculas letters are folded one for one
    // ("Á" finds "á", accents count).
    int buscar(const QString &text, int from, bool distinguirMayusculas);
    // Where buscar would find text, the caret left as it is.
    int encontrar(const QString &text, int from, bool distinguirMayusculas) const;
    // For each of sufijos, whether buscar(text + it, 0, false) would find
    // it: one pass over the document for all. The selection stays.
    QList<bool> contieneSeguidoDe(const QString &text, const QStringList &sufijos) const;
    void deleteSelection() override;
    // A character 12 in text ends its page.
    void setSelectedText(const QString &text) override;
    // What selecting `longitud` characters at `posicion`, setSelectedText(texto),
    // colouring the text written in `color` (when given) and, when texto ends
    // in a digit and the plain text after it is a blank and one of `unidades`,
    // writing a no-break space over that blank do, caret after the text
    // written at the end; all in one edit of the document, so that the finds
    // and the pages follow it once and no caret move measures a line.
    void escribirEn(int posicion, int longitud, const QString &texto, std::optional<common::OleColor> color,
                    QStringView unidades);
    void paste() override;
    int selectionStart() const override;
    // Moves the caret there, nothing selected.
    void setSelectionStart(int start) override;
    int selectionLength() const override;
    // Selects length characters from the selection start.
    void setSelectionLength(int length) override;
    QString selectedText() const override;
    // Text colour of the selection (of the character before the caret when
    // nothing is selected).
    common::OleColor selectionColor() const;
    void setSelectionColor(common::OleColor color) override;
    bool caretInTable() const override;
    void deleteTableRowAtCaret() override;
    // Deletes the table column holding the caret; the columns left share
    // the width the table had. False, nothing changed, outside a table.
    bool borrarColumnaEnCaret();
    // tablaEnCaret, filaEnCaret and setTextoCelda for engines.
    int tableAtCaret() const override;
    int tableRowAtCaret() const override;
    bool insertTableRowAfterCaret() override;
    void setTableCellText(int table, int row, int column, const QString &text) override;

    // The whole plain text (paragraph ends and page breaks as "\n") and its
    // length.
    QString texto() const;
    int longitud() const;
    // Empties the document: one section with the current section's page size.
    void limpiar();

    // --- rich text
    Fragmento fragmento() const; // the whole content
    Fragmento fragmentoSeleccion() const;
    // At the selection, replacing it.
    void insertarFragmento(const Fragmento &fragmento);
    // The same as paragraphs of their own: a caret in a paragraph that holds
    // text first gets a new plain paragraph, and the fragment's first
    // paragraph keeps its own alignment and spacing.
    void insertarFragmentoComoParrafos(const Fragmento &fragmento);
    // HTML that common::motivoRechazoHtml refuses goes in not at all: the
    // reason comes back (empty when it went in). Links other than http,
    // https and mailto are dropped, their text kept. A refused paste of HTML
    // fails with the reason.
    QString insertarHtml(const QString &html);
    void insertarTextoPlano(const QString &text);
    // Replaces the whole content by a Qt HTML document (one section, the
    // current page size kept); refused, the content stays as it was.
    QString cargarHtml(const QString &html);
    QString html() const;

    // --- clipboard (accion: 1 cut, 2 copy, 3 paste)
    bool puedeCopiar() const;
    bool puedePegar() const;
    void accionPortapapeles(int accion);

    // --- pictures
    // Inserts the picture at the caret as one character, scaled in percent of
    // its size at 96 dpi (15 twips a pixel), and no wider than the text of
    // its paragraph (shrunk with its proportions kept); the document keeps
    // its pixels. Answers the picture's object number (from 1).
    int insertarImagen(const QString &fichero, int escalaX, int escalaY);
    int insertarImagen(const QImage &imagen, int escalaX, int escalaY);
    int numeroImagenes() const;
    // Starts reading these picture files on worker threads, so that a later
    // insertarImagen of one of them (unchanged since) takes what was read.
    void precargarImagenes(const QStringList &ficheros);

    // --- sections (numbered from 1)
    int numeroSecciones() const;
    QList<SeccionTexto> secciones() const;
    // The section at the caret: the current one.
    int seccionActual() const;
    // Moves the caret to the start of section n.
    void setSeccionActual(int n);
    // A new section starts at offset, on a new page, with the page size of
    // the section it splits.
    void insertarSaltoSeccion(int offset);
    int orientacion() const;
    // Swaps width and height of the current section when they disagree.
    void setOrientacion(int orientacion);
    int PageWidth() const;
    void setPageWidth(int twips);
    int PageHeight() const;
    void setPageHeight(int twips);
    double PageMarginL() const;
    double PageMarginT() const;
    double PageMarginR() const;
    double PageMarginB() const;
    void setPageMarginL(double twips);
    void setPageMarginT(double twips);
    void setPageMarginR(double twips);
    void setPageMarginB(double twips);
    // Width of the current section's text (page width less the side margins).
    double anchoTexto() const;
    SangriasParrafo sangriasParrafo() const;

    // --- page breaks
    void insertarSaltoPagina();

    // --- contents lines
    // Replaces the text from each line's `desde` to the end of its paragraph
    // by a dotted leader and `numero` flush with the right edge of the text:
    // a right tab stop at the paragraph's text width, the blank and dots
    // before the tab marked with PropRelleno (the flat ODF writes a tab stop
    // with a dotted leader in their place). The dots are counted on the pages
    // as laid out, all lines in one layout.
    // A line with a `destino` gets its number marked with PropReferencia
    // (the flat ODF writes it as a page reference to that destination, so
    // that a converted document numbers its own pages).
    struct NumeroConRelleno
    {
        int desde = 0;
        QString numero;
        QString destino;
    };
    void escribirNumerosConRelleno(const QList<NumeroConRelleno> &lineas);
    static constexpr int PropRelleno = QTextFormat::UserProperty + 4;
    // The character where a contents entry points (PropDestino, its name)
    // and the number that points to it (PropReferencia, the same name).
    static constexpr int PropDestino = QTextFormat::UserProperty + 5;
    static constexpr int PropReferencia = QTextFormat::UserProperty + 6;
    // Marks each listed character (offset, name) as a destination, taking
    // the mark off every other character, in one edit.
    void marcarDestinos(const QList<std::pair<int, QString>> &destinos);

    // --- tables (numbered from 1 in document order; rows and columns from 1)
    // At the caret, replacing the selection.
    void insertarTabla(int filas, int columnas);
    int numeroTablas() const;
    int tablaEnCaret() const; // 0 outside a table
    int filaEnCaret() const; // 0 outside a table
    int columnaEnCaret() const; // 0 outside a table
    QString textoCelda(int tabla, int fila, int columna) const;
    void setTextoCelda(int tabla, int fila, int columna, const QString &text);
    // A row directly after the caret's, each cell with the look (cell, paragraph
    // and character format) of the cell above it; the caret goes to the start
    // of the new row. False outside a table.
    bool insertarFilaTrasCaret();
    // Caret to the start of a cell.
    void irACelda(int tabla, int fila, int columna);

    // --- pages (each section laid out at its own text width and height)
    const Paginador &paginador() const;
    int paginas() const;
    PosicionPagina posicionDe(int offset) const;
    // The offset of a place on the pages; a line 0 counts as 1, a column
    // past the line's end gives its end.
    int offsetDe(const PosicionPagina &posicion) const;
    PosicionPagina posicionEntrada() const;
    void setPosicionEntrada(const PosicionPagina &posicion);

    // --- display
    int zoom() const; // percent
    void setZoom(int porcentaje);
    bool marcasFormato() const;
    void setMarcasFormato(bool visibles);
    // Raised, repaints wait (the view does not follow the changes).
    bool redibujoSuspendido() const;
    void setRedibujoSuspendido(bool suspendido);

    // Runs f; a common::VbError or other failure in it goes out through
    // `error` instead. False when it failed.
    template<class F> bool protegido(F &&f);

Q_SIGNALS:
    void error(int numero, const QString &descripcion);
    void contenidoCambiado();
    void caretCambiado();
    // Zoom, formatting marks, page set-up or the repaint flag changed.
    void vistaCambiada();

private:
    void notificarFallo();
    void ponerTamano(int propiedad, int twips);
    void ponerMargen(double &margen, double twips);
    // insertarHtml for a text the HTML check has let through.
    void insertarHtmlAdmitido(const QString &html);
    struct Privado;
    std::unique_ptr<Privado> d;
};

template<class F> bool EditorTexto::protegido(F &&f)
{
    try {
        f();
        return true;
    } catch (...) {
        notificarFallo();
    }
    return false;
}

} // namespace report
