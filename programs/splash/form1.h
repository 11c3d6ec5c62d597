#pragma once

#include "common/widgets/animacion.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringView>
#include <QWidget>

class QLabel;
class QMouseEvent;
class QPushButton;
class QTimer;

namespace splash {

// The splash window: the start-up picture, the label "Cargando Programa" and
// the animation, without border, caption bar or task-bar entry, 7785 x 3210
// twips, centred 250 twips above the middle of the screen. It closes itself
// after its time limit (60 s); closing it ends the program. The left button
// alone drags it by the picture or any free part of the window.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    // The title that the starting programs know the splash by.
    static constexpr QStringView TituloAplicacion = u"Dravo Splash";
    static constexpr int LimitePorDefectoMs = 60000;
    static constexpr QStringView FicheroImagen = u"credit.xel";
    static constexpr QStringView FicheroPelicula = u"fiu.xel";
    // Size of the built-in picture, in pixels.
    static constexpr int AnchoImagen = 519;
    static constexpr int AltoImagen = 214;

    // Loads the window: picture and animation from the program's folder,
    // placement, and the time limit (milliseconds) starts counting.
    explicit Form1(int limiteMs = LimitePorDefectoMs, QWidget *parent = nullptr);

    // The folder of "credit.xel" and "fiu.xel": the executable's folder
    // unless set.
    QString carpetaPrograma() const { return m_carpeta; }
    void setCarpetaPrograma(const QString &carpeta) { m_carpeta = carpeta; }

    // Sets the picture from "credit.xel" (any format the image reader knows,
    // whatever the extension), then the movie "fiu.xel". When the picture
    // cannot be read nothing changes and the movie is not set either.
    void CargarGrafico();
    // Closes every window of the program; a window that refuses does not
    // stop the others. (The program has one window, so no order is kept.)
    static void DescargarTodo();
    // Centres formulario on the screen (padre null) or over padre, 250 twips
    // above the middle, and lets pending events run.
    static void CentrarenPantalla(QWidget *formulario, QWidget *padre);

    // The picture shown until "credit.xel" replaces it.
    static QImage imagenIncorporada();
    // The credit picture that the installation places beside the program.
    static QImage imagenCreditos();

    QImage imagen() const { return m_imagen; }
    // True once the picture came from "credit.xel".
    bool imagenDeFichero() const { return m_imagenDeFichero; }
    // The loading animation in the top right corner, in place of the movie
    // player.
    common::Animacion *pelicula() const { return m_pelicula; }
    int limiteMs() const { return m_limiteMs; }

    // The argument with which an analysis program starts the splash while it
    // loads. Started without it (on its own), the window claims to load
    // nothing: no "Cargando Programa", no loading animation, and its close
    // button shows; Escape closes it too.
    static constexpr QStringView ArgumentoCargando = u"--cargando";
    void mostrarSolo();
    bool solo() const { return m_solo; }

Q_SIGNALS:
    // The window unloaded (time limit, its button, or any close).
    void Descargado();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A move with the left button alone drags the window; true when it did.
    bool arrastrar(QMouseEvent *event);

    QLabel *m_image1 = nullptr;
    QLabel *m_label1 = nullptr;
    common::Animacion *m_pelicula = nullptr;
    QPushButton *m_command1 = nullptr;
    bool m_solo = false;
    QTimer *m_timer1 = nullptr;
    int m_limiteMs = LimitePorDefectoMs;
    QString m_carpeta;
    QImage m_imagen;
    bool m_imagenDeFichero = false;
    bool m_descargado = false;
    bool m_arrastrando = false;
    QPoint m_ultimaPosicion;
};

} // namespace splash
