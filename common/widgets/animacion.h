#pragma once

#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

class QTimer;

namespace common {

// The busy animation of the companion programs, in place of their movie
// player: a row of dots with a moving highlight, running once a movie is set,
// on a see-through background.
class Animacion : public QWidget
{
    Q_OBJECT

public:
    explicit Animacion(QWidget *parent = nullptr);

    // Sets the movie file (kept, never read) and starts the animation.
    void setMovie(const QString &fichero);
    QString movie() const { return m_movie; }
    bool isRunning() const;
    // Where the dots are drawn in an animation of that size: inside it,
    // clear of its edges.
    static QRectF zonaPuntos(const QSize &tamano);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_movie;
    QTimer *m_timer = nullptr;
    int m_paso = 0;
};

} // namespace common
