#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QImage>
#include <QWidget>

class QLabel;
class QPixmap;
class QPushButton;
class QTextEdit;
class QTimer;
class QVariantAnimation;

namespace data {

// The context help balloon: a borderless, shaped, always-on-top window that
// fades in beside a help icon after the pointer rests on it. It stays while
// the pointer is on the icon or on the balloon (a short grace lets the
// pointer cross from one to the other) and fades out once it is on neither;
// its box "X" and Escape close it at once. Fades are timer driven and never
// run a nested event loop. Texts come from table ayuda of the help database,
// one per (idayuda, nombreformulario). A signed-in administrator can switch
// it into editing mode (Ctrl+F3); the text is then saved when it hides.
class tooltip : public QWidget
{
    Q_OBJECT

public:
    // Window size in twips; the screen is taken at 15 twips per pixel.
    static constexpr int AnchoTwips = 5010;
    static constexpr int AltoTwips = 4260;
    static constexpr int TwipsPorPixel = 15;
    static constexpr int ColorEdicion = 0x80FF; // 0x00BBGGRR: orange
    // The tip of the tail at the bottom left of the balloon picture, in pixels.
    static constexpr int PuntaX = 24;
    // Where the balloon's body ends and its tail begins, in pixels.
    static constexpr int FinCuerpo = 250;
    // How long the pointer may be off both the icon and the balloon.
    static constexpr int GraciaMs = 600;
    static constexpr int FundidoEntradaMs = 150;
    static constexpr int FundidoSalidaMs = 300;

    explicit tooltip(QWidget *parent = nullptr);
    ~tooltip() override;

    // The program's single balloon, created on first use.
    static tooltip *instancia();

    // --- Public variables ---------------------------------------------
    bool visibleint = false;
    bool valor = false;
    QPointer<QWidget> hwndINT; // the icon watched for the pointer leaving
    qint32 idayuda = -1;
    QString Nombreformulario = QStringLiteral("Temporal");
    bool NoAsociar = false;

    bool Guardar() const { return m_guardar; }
    void setGuardar(bool guardar);

    void ayuda(qint32 idayuda, const QString &Nombreformulario);
    void Visibleme(bool valor, QWidget *hwnd, int Retardo);
    void Posicioname();
    void Unvisibleme();
    // Hides at once, without a fade (saving first in editing mode).
    void ocultarAhora();
    void Guardarayuda();
    void BorrarAyuda();
    void Texto(const QString &valor);

    // Ctrl+F3: editing mode, refused unless an administrator is signed in.
    // Answers whether editing mode is on.
    bool activarEdicion();

    bool temporizadorActivo() const;
    bool fundiendo() const;
    QString textoMostrado() const;

    // The balloon's top-left corner, in pixels: above the icon with the
    // tail's tip on the icon's top centre, below it when there is no room
    // above, and always inside the screen's available area.
    static QPoint calcularPosicion(const QRect &icono, QSize globo, const QRect &pantalla);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void cargarAyuda();
    void mostrarOcultar(bool visible);
    void fundir(bool entrar);
    void seguirVisible();
    void finGracia();
    void terminarOcultar();
    void ocultarYa();
    void cerrar();
    void soltarIcono();
    bool punteroEncima() const;
    // The balloon's outline and picture; without the tail when the balloon
    // stands below its icon, where the tail would point at nothing.
    void aplicarForma(bool conCola = true);
    bool teclaEdicion(QKeyEvent *event);
    void arrastrar();

    QWidget *m_picture1 = nullptr;
    QPushButton *m_command1 = nullptr;
    QTextEdit *m_textoint = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label7 = nullptr;
    QTimer *m_timer1 = nullptr;
    QTimer *m_gracia = nullptr;
    QVariantAnimation *m_fundido = nullptr;
    bool m_ocupado = false; // a fade runs
    bool m_saliendo = false; // the running fade is the fade-out
    bool m_guardar = false;
    bool m_cargado = false; // the row of the current request was loaded
    bool m_filaExiste = false;
    QImage m_globo; // the balloon picture; null when not installed
    bool m_conCola = true;
};

// The pointer over help icon `indice` of a window (icons `iconos`, its help
// key `formulario` + "_?"): the balloon places itself; unless it is
// already showing or about to, every icon shows `normal` and this one
// `resaltada`, the first icon's "Tag" holds the index, and the balloon
// loads that text and shows over the icon after 500 ms.
void mostrarAyudaIcono(const QList<QLabel *> &iconos, int indice, const QPixmap &normal,
                       const QPixmap &resaltada, const QString &formulario);

} // namespace data
