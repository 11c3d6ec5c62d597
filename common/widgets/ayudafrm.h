#pragma once

#include <QWidget>

class QCloseEvent;
class QKeyEvent;
class QPrinter;
class QPushButton;
class QTextEdit;

namespace common {

// The help document viewer: one formatted document in a text control that
// fills the window, printed page by page through the print dialog. The
// opener puts the document in (setContenido, or CargarDocumento from a file)
// before showing it. Esc or the close box unloads it: Guardar with the text
// control, then Descargado, once.
class AyudaFRM : public QWidget
{
    Q_OBJECT

public:
    explicit AyudaFRM(QWidget *owner = nullptr);
    ~AyudaFRM() override;

    QTextEdit *texto() const { return m_texto; }
    QPushButton *imprimir() const { return m_imprimir; }

    // The window's Tag: whatever identifier the opener keeps there.
    QVariant tag() const { return m_tag; }
    void setTag(const QVariant &tag) { m_tag = tag; }

    // The formatted content: Qt HTML, or plain text when it holds no markup;
    // an empty text clears the document.
    void setContenido(const QString &contenido);
    QString contenido() const;

    // Reads a document file: HTML (.htm, .html), Markdown (.md) or plain text
    // (anything else). RTF and Word files cannot be read: a message says so
    // and the document stays as it was. Returns whether it was loaded.
    bool CargarDocumento(const QString &path);
    // Asks for a document file through the message service and loads it;
    // false when the dialog is cancelled or the file cannot be read.
    bool AbrirDocumento();

    // The button's picture: LocalPath + "\datoslocales\Contratos\con4.xel";
    // a missing picture is ignored.
    void CargarIconoImprimir();

    // Shows the print dialog and prints the chosen pages; a cancel or a
    // printer failure prints nothing and shows nothing.
    void FilePrint();
    // The print loop: pages first..last (1-based, clamped to the document),
    // `copies` times, each copy on a fresh sheet. Returns the pages printed.
    int imprimirPaginas(QPrinter *printer, int first, int last, int copies);
    int numeroPaginas() const;

    void Command1_Click();

Q_SIGNALS:
    void Guardar(QTextEdit *texto);
    void Descargado();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void descargarUnaVez();

    QTextEdit *m_texto = nullptr;
    QPushButton *m_imprimir = nullptr;
    QVariant m_tag;
    bool m_descargado = false;
};

} // namespace common
