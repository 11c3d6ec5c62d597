#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>

#include <functional>

class QLabel;
class QPushButton;

namespace data {

// The start-up window in which the user chooses between the central database
// server ("Conexión en RED") and the local database of this computer
// ("Conexión Local (DeskTop) "), shown modally before the connection file is
// read. The two choices set the main database object's Access and MySQL flags
// through the destination and leave them in the public Access and MySQL;
// "Salir" ends the program at once, as Escape and the title-bar close do.
// Otherwise the window closes only through its first two buttons; it is
// also dragged by any point of its surface or of the explanation with the
// left button.
class SeleccionConexion : public QDialog
{
    Q_OBJECT

public:
    // Receives the choice for the main database object: the caller sets
    // Access first, then MySQL.
    using Destino = std::function<void(bool Access, bool MySQL)>;

    explicit SeleccionConexion(QWidget *parent = nullptr);

    void setDestino(Destino destino) { m_destino = std::move(destino); }

    // The flags as the chosen button left them (both false before a choice).
    bool Access = false;
    bool MySQL = false;
    // True once "Conexión en RED" or "Conexión Local (DeskTop) " was pressed.
    bool eligido() const { return m_eligido; }

    // The background picture, null when its file is missing or unreadable.
    QImage fondo() const { return m_fondo; }
    // "<LocalPath>/datoslocales/mask/sinc/tipcon.xel".
    static QString ficheroFondo();

public Q_SLOTS:
    // Escape without a choice is "Salir".
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void elegir(bool access, bool mySQL);
    // The drag of the captionless window; true when the event was used.
    bool arrastrar(QEvent *event);

    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_command3 = nullptr;
    QLabel *m_label2 = nullptr;
    QImage m_fondo;
    Destino m_destino;
    bool m_eligido = false;
    bool m_pulsado = false;
    QPoint m_desplazamiento;
};

} // namespace data
