#pragma once

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPixmap;
class QPushButton;
class QTextEdit;
class QTimer;

namespace data {

// The context help balloon: a borderless, shaped, always-on-top window that
// fades in next to a help icon after the pointer rests on it and fades out
// when the pointer leaves. Texts come from table ayuda of the help database,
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
    void Guardarayuda();
    void BorrarAyuda();
    void Texto(const QString &valor);

    // Ctrl+F3: editing mode, refused unless an administrator is signed in.
    // Answers whether editing mode is on.
    bool activarEdicion();

    bool temporizadorActivo() const;
    QString textoMostrado() const;

    // The balloon's top-left corner for the pointer, all in twips, or none
    // when the room above or on the left is exactly 0 (the balloon stays).
    static std::optional<QPoint> calcularPosicion(QPoint puntero, QSize balloon);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void cargarAyuda();
    void mostrarOcultar(bool visible);
    void aplicarForma();
    bool teclaEdicion(QKeyEvent *event);
    void arrastrar();

    QWidget *m_picture1 = nullptr;
    QPushButton *m_command1 = nullptr;
    QTextEdit *m_textoint = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label7 = nullptr;
    QTimer *m_timer1 = nullptr;
    bool m_ocupado = false;
    bool m_guardar = false;
    bool m_cargado = false; // the row of the current request was loaded
    bool m_filaExiste = false;
};

// The pointer over help icon `indice` of a window (icons `iconos`, its help
// key `formulario` + "_?"): the balloon goes to the pointer; unless it is
// already showing or about to, every icon shows `normal` and this one
// `resaltada`, the first icon's "Tag" holds the index, and the balloon
// loads that text and shows over the icon after 500 ms.
void mostrarAyudaIcono(const QList<QLabel *> &iconos, int indice, const QPixmap &normal,
                       const QPixmap &resaltada, const QString &formulario);

} // namespace data
