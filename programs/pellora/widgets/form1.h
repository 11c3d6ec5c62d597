#pragma once

#include <QPixmap>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QWindow;

namespace imagebutton {
class XelBoton2;
}

namespace pellora {

class MantenimientoProgramas;
class Navegador;
class Panel;

// The launcher panel's window: frameless, without task-bar entry, cut to the
// crest outline, skinned, with the start page in a page view inside a frame
// over its background picture, up to four program buttons and the bottom
// row (suggestions, web site, help, close). Entering a program button shows
// that program's view; entering the caption strip goes back. A click on an
// installed program starts it and closes the panel. Geometry is the design's,
// in twips, converted at the screen's density.
class form1 : public QWidget
{
    Q_OBJECT

public:
    // The web and help buttons of an installation without their pages.
    static constexpr QStringView TextoSinWeb
        = u"Esta instalación no tiene configurada la página web de Vennick Kelvane.";
    static constexpr QStringView TextoSinAyuda = u"Esta instalación no tiene configurada la página de ayuda.";
    static constexpr QStringView TextoDireccionNoValida
        = u"La dirección configurada para esta página no es válida: debe empezar por https:// o http://.";

    // The page view's place at design, outside the outline.
    static constexpr int NavegadorDisenoLeft = 135;
    static constexpr int NavegadorDisenoTop = 90;
    static constexpr int NavegadorDisenoWidth = 2040;
    static constexpr int NavegadorDisenoHeight = 1845;
    // The frame the page view moves into once the start page is confirmed.
    static constexpr int MarcoLeft = 3555;
    static constexpr int MarcoTop = 5145;
    static constexpr int MarcoWidth = 7575;
    static constexpr int MarcoHeight = 4065;
    // The location name of the start page.
    static constexpr QStringView TituloPaginaInicio = u"Pellora";

    explicit form1(Panel &panel, QWidget *parent = nullptr);
    ~form1() override;

    // Load, in order: page view hidden, skin, page view to the back, shown at
    // its design place and sent to the start page, placement, outline,
    // pictures.
    void Cargar();
    // Pictures and visibility of program buttons 0 to count - 1; a panel
    // left without buttons says why (Panel::motivoSinBotones).
    void MostrarEstadoProgramas();
    void MostrarEstadoPrograma(int N);
    void VistaPrograma(bool activa);
    // Background fondo0 (fondo1 when the start page was confirmed already),
    // x and web, webizquierdo, buzon and ayuda, menu hidden; stops silently
    // at the first picture that cannot be loaded.
    void CargarImagenes();
    // The outline for the window's screen.
    QRegion CrearRegionContorno() const;

    // True while the page view shows the start page ("Pellora", exactly).
    bool paginaConfirmada() const;
    // The picture name of the background shown ("fondo0", "op1_fondo"...);
    // empty before one was set.
    QString fondoActual() const { return m_fondoActual; }
    // Whether program N was found installed when its button was prepared.
    std::optional<bool> programaInstalado(int N) const;

    // The full path of a picture below the installation's mask folder,
    // found without regard to case.
    QString rutaImagen(const QString &nombre) const;

    imagebutton::XelBoton2 *op(int N) const { return m_op.at(N); }
    imagebutton::XelBoton2 *menu() const { return m_menu; }
    imagebutton::XelBoton2 *buzon() const { return m_buzon; }
    imagebutton::XelBoton2 *web() const { return m_web; }
    imagebutton::XelBoton2 *ayuda() const { return m_ayuda; }
    imagebutton::XelBoton2 *x() const { return m_x; }
    Navegador *navegador() const { return m_navegador; }
    QWidget *picture2(int i) const { return m_picture2.at(i); }
    QLabel *webizquierdo() const { return m_webizquierdo; }
    // Over the card while the start page could not be shown: why.
    QLabel *avisoPagina() const { return m_avisoPagina; }
    // Over the card's foot, in place of its caption: why the last link or
    // page asked for was not shown; hidden once a page is.
    QLabel *lineaPagina() const { return m_lineaPagina; }
    // The program whose pictures button N shows: the one its section names
    // (sufijoini Halvex, Merovane, Quintara: 0, 1, 2), else N. Its button
    // pictures at place N are "op<N>" for program N, "op<N>_p<k>" for
    // another program k; its view and strip "op<k>_fondo" and "menu<k>".
    int imagenesDe(int N);

    // Twips to this window's pixels (the screen's twips per pixel, half to even).
    QRect rectanguloTwips(double left, double top, double width, double height) const;

    // How a press on the background moves the window; the default asks the
    // window system (QWindow::startSystemMove). Returns the one before.
    using MovimientoSistema = std::function<bool(QWindow *ventana)>;
    static MovimientoSistema setMovimientoSistema(MovimientoSistema movimiento);

    static QString textoNoInstalado();
    // "No se puede iniciar el programa: no se encuentra «<ruta>»."
    static QString textoNoSePuedeIniciar(const QString &ruta);

Q_SIGNALS:
    // The window unloaded; the program ends.
    void Descargado();

public Q_SLOTS:
    // The page view finished a page: the start page confirmation.
    void navegador_NavigateComplete2();
    // A page could not be loaded: before the start page was shown, the card
    // says which and why instead of waiting; afterwards the foot's line.
    void navegador_NavigateError(const QString &direccion, const QString &motivo);
    // A link the page view does not follow: the foot's line says why.
    void navegador_EnlaceRechazado(const QString &enlace, const QString &motivo);
    void op_MouseEnter(int N);
    void op_Click(int N);
    void menu_Click();
    void x_Click();
    void web_Click();
    void buzon_Click();
    void ayuda_Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool ponerFondo(const QString &nombre);
    void prepararBoton(imagebutton::XelBoton2 *boton, const QString &nombre);
    void mostrarPiezasMarco(bool visibles);
    void abrirPagina(const QString &direccion, QStringView sinConfigurar);
    QString ajustePaginas(const QString &clave) const;
    // Unload: hide, tell the program, let pending events run once.
    void Descargar();
    double twipsPorPixelX() const;
    double twipsPorPixelY() const;

    Panel &m_panel;
    std::unique_ptr<MantenimientoProgramas> m_programas;
    Navegador *m_navegador = nullptr;
    std::array<QWidget *, 2> m_picture2 {};
    QLabel *m_webizquierdo = nullptr;
    QLabel *m_avisoPagina = nullptr;
    QLabel *m_lineaPagina = nullptr;
    // The start page was shown once (its title "Pellora"); the pages its
    // links lead to keep the frame, whatever their titles.
    bool m_confirmada = false;
    void decirEnLinea(const QString &texto);
    std::array<imagebutton::XelBoton2 *, 4> m_op {};
    std::array<std::optional<bool>, 4> m_instalado {};
    imagebutton::XelBoton2 *m_menu = nullptr;
    imagebutton::XelBoton2 *m_buzon = nullptr;
    imagebutton::XelBoton2 *m_web = nullptr;
    imagebutton::XelBoton2 *m_ayuda = nullptr;
    imagebutton::XelBoton2 *m_x = nullptr;
    QPixmap m_fondo;
    QString m_fondoActual;
    bool m_descargado = false;
};

} // namespace pellora
