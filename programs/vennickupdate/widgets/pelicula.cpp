/*
 * Shows a movie file through a QMovie in a label, or the program's own busy animation when the
 * file is no usable movie. Each setMovie drops the earlier display and builds one of the two, so
 * the other's pointers stay null. The show, hide and resize events act on whichever exists.
 */
#include "programs/vennickupdate/widgets/pelicula.h"

#include "common/widgets/animacion.h"

#include <QFile>
#include <QLabel>
#include <QMovie>

namespace vennickupdate {

Pelicula::Pelicula(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

Pelicula::~Pelicula() = default;

void Pelicula::quitar()
{
    // The label goes before the movie it displays.
    delete m_lienzo;
    m_lienzo = nullptr;
    delete m_pelicula;
    m_pelicula = nullptr;
    delete m_animacion;
    m_animacion = nullptr;
}

void Pelicula::setMovie(const QString &fichero)
{
    quitar();
    m_fichero = fichero;
    // Read by its content, whatever its extension says.
    auto *dispositivo = new QFile(fichero);
    auto *pelicula = new QMovie(this);
    // Owned by the movie, so the file lives as long as its reader and one delete frees both.
    dispositivo->setParent(pelicula);
    if (dispositivo->open(QIODevice::ReadOnly)) {
        pelicula->setDevice(dispositivo);
        pelicula->setCacheMode(QMovie::CacheAll);
    }
    // A count of 1 is a still picture and is refused; 0 means the format cannot tell its count, so
    // it passes.
    if (dispositivo->isOpen() && pelicula->isValid() && pelicula->frameCount() != 1) {
        m_pelicula = pelicula;
        m_lienzo = new QLabel(this);
        m_lienzo->setObjectName(QStringLiteral("peliPelicula"));
        m_lienzo->setAlignment(Qt::AlignCenter);
        m_lienzo->setGeometry(rect());
        m_lienzo->setMovie(m_pelicula);
        m_lienzo->show();
        // While hidden the start is left to showEvent.
        if (isVisible())
            m_pelicula->start();
        return;
    }
    delete pelicula;
    m_animacion = new common::Animacion(this);
    m_animacion->setObjectName(QStringLiteral("peliAnimacion"));
    m_animacion->setGeometry(rect());
    m_animacion->setMovie(fichero);
    m_animacion->show();
}

void Pelicula::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_pelicula)
        m_pelicula->start();
}

void Pelicula::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_pelicula)
        m_pelicula->stop();
}

void Pelicula::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_lienzo)
        m_lienzo->setGeometry(rect());
    if (m_animacion)
        m_animacion->setGeometry(rect());
}

} // namespace vennickupdate
