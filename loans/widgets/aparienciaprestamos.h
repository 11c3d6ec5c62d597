#pragma once

#include "loans/cprestamos.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace common {
class NumberBox;
}

namespace loans {

// Colours of the loan windows, as 0x00BBGGRR (common::fromVbColour).
inline constexpr int kNaranja = 0x0080FF; // red 255, green 128, blue 0
inline constexpr int kAzulClaro = 0xFCE5D6; // red 214, green 229, blue 252
inline constexpr int kAzulFoco = 0xFF0000; // red 0, green 0, blue 255
inline constexpr int kBlanco = 0xFFFFFF;
inline constexpr int kNegro = 0x000000;
inline constexpr int kVerde = 0x00FF00;

// Display and edit formats of the money and percent boxes ("€" and "%" are
// literal suffixes).
inline const QString kFormatoDinero = QStringLiteral("###,###,##0.00 €;-###,###,##0.00 €;0.00 €;0.00 €");
inline const QString kEdicionDinero = QStringLiteral("###,###,###.## €;-###,###,###.## €");
inline const QString kFormatoPorcentaje = QStringLiteral("##,###0.00 %;##,###0.00 %;0");
inline const QString kEdicionPorcentaje = QStringLiteral("##,###0.00 %;##,###0.00 %");

// The colours a control shows, through common::ColorearControl: blue with
// white text while focused; orange with white text when left empty or
// zero; white with black text otherwise.
void colorFoco(QWidget *control);
void colorSalida(QWidget *control, bool vacioOCero);
// A number or date box without a value or at zero, a text box without
// text; any other control (a list) is never empty.
bool esVacioOCero(const QWidget *control);
// The colours of a control that is left: colorSalida by esVacioOCero.
void coloresSalida(QWidget *control);

// Places a child at a rectangle given in twips.
void colocar(QWidget *control, int left, int top, int width, int height);
// A label of the loan windows (Verdana 8.25, 3-D dark shadow colour,
// transparent background), placed in twips.
QLabel *etiqueta(QWidget *parent, const QString &name, const QString &text, int left, int top, int width,
                 int height);
// A number box with its display and edit formats, placed in twips.
common::NumberBox *cajaNumero(QWidget *parent, const QString &name, const QString &display,
                              const QString &edit, int left, int top, int width, int height);
// A button, a drop-down list (Verdana 8.25), a picture box in the window
// colour and a frame with a caption and a fill colour, placed in twips.
QPushButton *boton(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width,
                   int height);
QComboBox *lista(QWidget *parent, const QString &name, int left, int top, int width, int height);
QWidget *cajaGrupo(QWidget *parent, const QString &name, int left, int top, int width, int height);
QGroupBox *marco(QWidget *parent, const QString &name, const QString &caption, const QColor &relleno,
                 int left, int top, int width, int height);
// Verdana (or its metric-compatible stand-in) at the given size.
QFont fuenteVerdana(double points, bool boldItalic = false);

// Paints the picture found below the installation folder at `fragmento`
// ("\datoslocales\mask\...") as the window's background; a missing or
// unreadable picture leaves the window as it is.
void ponerFondo(QWidget *ventana, const QString &fragmento);

// A loan's inputs from the running program: its main database object, the
// signed-in user, its installation folder and its current message service.
loans::CPrestamos::Entradas entradasDelPrograma();

// The slide of the loan windows: in from the bottom edge of the screen up to
// where CentrarFormulario places the window over its owner (the top returned,
// in twips), and out again below the bottom edge; pending events run between
// steps.
int deslizarEntrada(QWidget *ventana);
void deslizarSalida(QWidget *ventana, int topeReposo);

// What both loan windows share: a fixed tool window that slides in from the
// bottom of the screen to its place over its owner, closes on Escape
// pressed and released in it (its controls see the keys first) as by its
// title-bar close, once admiteEscape agrees, and slides out again when it
// closes.
class VentanaPrestamo : public QWidget
{
    Q_OBJECT

public:
    // Shows the window modeless, owned by padre, sliding up from the bottom
    // of the screen to its place centred over padre.
    virtual void animacionMostrar(QWidget *padre);
    // The vertical position in twips where the slide-in stopped.
    int topeReposo() const { return m_topeReposo; }

Q_SIGNALS:
    // The window starts to close, before it slides out.
    void AntesDescargar();

protected:
    explicit VentanaPrestamo(QWidget *parent);

    // Watches the focus and keys of every control made so far.
    void vigilarControles();
    // A control gains or loses the focus.
    virtual void entraFoco(QWidget *control) = 0;
    virtual void saleFoco(QWidget *control) = 0;
    // The window has slid out.
    virtual void descargado() { }
    // Escape asks to close: true lets the window close (the default).
    virtual bool admiteEscape() { return true; }

    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // An Escape released in the window: it closes when its press was the
    // window's too (not the key that answered a question box over it).
    bool escapeSoltado(QKeyEvent *event);

    bool m_cerrando = false;
    bool m_escapePulsado = false;
    int m_topeReposo = 0;
};

// A rounded rectangle that frames a group of boxes: fill colour, an outline
// colour and whether the outline is drawn.
class FormaRedondeada : public QWidget
{
    Q_OBJECT

public:
    explicit FormaRedondeada(QWidget *parent = nullptr);

    QColor relleno() const { return m_relleno; }
    void setRelleno(const QColor &color);
    QColor colorBorde() const { return m_colorBorde; }
    void setColorBorde(const QColor &color);
    bool bordeVisible() const { return m_bordeVisible; }
    void setBordeVisible(bool visible);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_relleno;
    QColor m_colorBorde;
    bool m_bordeVisible = false;
};

// A rounded rectangle with its fill colour (outline off), placed in twips.
FormaRedondeada *forma(QWidget *parent, const QString &name, const QColor &relleno, int left, int top,
                       int width, int height);

} // namespace loans
