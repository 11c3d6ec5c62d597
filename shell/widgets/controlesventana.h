#pragma once

#include <QFont>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStringView>

class QLabel;
class QLineEdit;
class QRect;
class QWidget;

namespace shell {

// Small pieces that the shell's windows share.

// A picture file read by its content (the suite's pictures carry their own
// extensions); a null picture when it is missing or unreadable.
QImage leerImagen(const QString &fichero);

// The picture of an installed file: fragmento, a Windows path below the
// installation folder carpeta, matched without regard to case. A null
// picture when it is missing or unreadable.
QPixmap imagenInstalada(const QString &carpeta, QStringView fragmento);

// Shows the picture file in a picture box; an empty path or an unreadable
// file leaves the box empty.
void mostrarImagenEn(QLabel *caja, const QString &fichero);

// A password box that shows "*" for every character; estilo: further style
// sheet declarations of the box ("border: none;").
void mostrarAsteriscos(QLineEdit *caja, const QString &estilo = QString());

// A label with its object name, text and place.
QLabel *etiqueta(QWidget *padre, const QString &nombre, const QString &texto, const QRect &geometria);

// Verdana (its metric-compatible stand-in) at a size in points.
QFont verdana(double puntos, bool cursiva = false);

// Moves a window while the left button drags on its background: the presses
// that reach the window itself (its pictures and labels pass them on).
class ArrastreVentana : public QObject
{
public:
    // Installed on ventana and owned by it.
    explicit ArrastreVentana(QWidget *ventana);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_ventana;
    bool m_arrastrando = false;
    QPoint m_origen;
};

} // namespace shell
