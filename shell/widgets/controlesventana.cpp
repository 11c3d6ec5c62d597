/*
 * Helpers for reading pictures, dressing labels and password boxes, and dragging a window by its
 * background. The picture functions all go through leerImagen, so a missing file ends as a null
 * picture or an emptied box, never as an error. ArrastreVentana filters its window's mouse events,
 * keeping the grab point between press and release.
 */
#include "shell/widgets/controlesventana.h"

#include "common/paths.h"

#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

namespace shell {

QImage leerImagen(const QString &fichero)
{
    if (fichero.isEmpty())
        return QImage();
    QImageReader lector(fichero);
    // Makes the reader ignore the file extension, which need not name a picture format.
    lector.setDecideFormatFromContent(true);
    return lector.read();
}

QPixmap imagenInstalada(const QString &carpeta, QStringView fragmento)
{
    if (carpeta.isEmpty())
        return QPixmap();
    return QPixmap::fromImage(leerImagen(common::findInstalledFile(carpeta, fragmento.toString())));
}

void mostrarImagenEn(QLabel *caja, const QString &fichero)
{
    const QImage imagen = leerImagen(fichero);
    if (imagen.isNull())
        caja->clear();
    else
        caja->setPixmap(QPixmap::fromImage(imagen));
}

void mostrarAsteriscos(QLineEdit *caja, const QString &estilo)
{
    caja->setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*". This call replaces the box's whole style sheet, so further
    // declarations must come in through estilo.
    caja->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; ") + estilo
                        + QStringLiteral(" }"));
}

QLabel *etiqueta(QWidget *padre, const QString &nombre, const QString &texto, const QRect &geometria)
{
    auto *label = new QLabel(texto, padre);
    label->setObjectName(nombre);
    label->setGeometry(geometria);
    return label;
}

QFont verdana(double puntos, bool cursiva)
{
    QFont fuente(QStringLiteral("Verdana"));
    fuente.setPointSizeF(puntos);
    fuente.setItalic(cursiva);
    return fuente;
}

ArrastreVentana::ArrastreVentana(QWidget *ventana)
    : QObject(ventana)
    , m_ventana(ventana)
{
    ventana->installEventFilter(this);
}

bool ArrastreVentana::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_ventana)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *raton = static_cast<QMouseEvent *>(event);
        if (raton->button() != Qt::LeftButton)
            return false;
        m_arrastrando = true;
        // The grab point relative to the frame's corner: a press at (500, 300) on a window at
        // (450, 280) gives (50, 20), and moving the pointer to (520, 310) puts the window at (470,
        // 290).
        m_origen = raton->globalPosition().toPoint() - m_ventana->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove: {
        auto *raton = static_cast<QMouseEvent *>(event);
        // The held button is checked as well, so a release that never arrived here does not leave
        // the window following the pointer.
        if (!m_arrastrando || !(raton->buttons() & Qt::LeftButton))
            return false;
        m_ventana->move(raton->globalPosition().toPoint() - m_origen);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_arrastrando = false;
        return false;
    default:
        return false;
    }
}

} // namespace shell
