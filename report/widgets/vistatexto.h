#pragma once

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QTimer>

class QPainter;

namespace report {

class EditorTexto;

// The view of an editor's document (the window's Texto): its pages one
// under the other, each section at its own page size, with a gap where a page
// ends; zoom in percent from the editor, formatting marks as the editor's
// flag says; while the editor's repaint flag is raised the view keeps what it
// showed. Typing goes through the editor, Tab writing a tab character.
class VistaTexto : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit VistaTexto(EditorTexto &editor, QWidget *parent = nullptr);

    EditorTexto &editor() const { return m_editor; }

    // Where page n's top left corner lies in the document's drawing (pixels,
    // before scrolling) and how big it is shown.
    QRectF rectanguloPagina(int pagina) const;
    // The page the reader is on: `paginaCaret` while any of it shows, else
    // the page under the middle of the view (0 without pages).
    int paginaVisible(int paginaCaret) const;
    // The left edge of the caret page's text, in viewport pixels, for the ruler.
    int origenTexto() const;
    // Scrolls so that the caret shows.
    void mostrarCaret();
    // After the caret was moved without an edit (the editor tells of edits
    // only): scrolls to it, repaints and tells the ruler.
    void seguirCaret();

Q_SIGNALS:
    // The caret moved or the document changed under it (for the ruler).
    void caretMovido();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    double escala() const; // pixels per twip
    void rehacerDisposicion();
    void asegurarDisposicion() const;
    void actualizarBarras();
    int offsetEnPunto(const QPoint &puntoVista) const;
    QRectF rectanguloCaretVista(int offset) const; // viewport pixels
    void moverCaret(int posicion, bool extender);
    void escribir(const QString &texto);
    void borrar(bool haciaAtras);
    void redibujar();
    void pintarMarcas(QPainter &p, const QRectF &visible) const;
    // The end of the selection that moves with the keys.
    int caret() const;

    EditorTexto &m_editor;
    QList<QRectF> m_paginas; // in drawing pixels
    QSizeF m_tamano;
    mutable bool m_pendiente = true; // the pages are to be laid out again
    QTimer m_aviso; // tells of changes once the event loop runs
    // Lays out, a few pages a turn of the event loop, the pages an edit put
    // off (the view answers from a provisional layout while the user types).
    QTimer m_resto;
    void seguirMaquetando();
    QPixmap m_congelada; // what showed when repaints were suspended
    int m_ancla = -1;
    int m_extremo = -1;
    bool m_conFoco = false;
};

} // namespace report
