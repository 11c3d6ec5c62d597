#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QTimer;

namespace data {

class ServidorLocal;

// A read-only window on the local database server's log file, in place of
// the server's console window. While shown it follows the file as it grows
// (only its last part is read).
class ServerLogViewer : public QWidget
{
    Q_OBJECT

public:
    explicit ServerLogViewer(QWidget *parent = nullptr);

    // Shows the file (a file that does not exist yet shows empty and is read
    // again while the window is shown).
    void mostrarFichero(const QString &fichero);
    QString fichero() const { return m_fichero; }
    // The text shown.
    QString texto() const;
    // Reads the file again.
    void recargar();

    // The part of the log that is read, in bytes.
    static constexpr qint64 kBytesMostrados = 256 * 1024;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString m_fichero;
    QPlainTextEdit *m_texto = nullptr;
    QTimer *m_recarga = nullptr;
    QByteArray m_ultimoLeido;
};

// Makes a log viewer (a window of its own over parent; deleted with the
// server when parent is null) and connects the server's show and hide
// requests to it. The viewer's title is the server program's path.
ServerLogViewer *attachServerLogViewer(ServidorLocal *servidor, QWidget *parent);

} // namespace data
