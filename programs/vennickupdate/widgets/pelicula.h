#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QMovie;

namespace common {
class Animacion;
} // namespace common

namespace vennickupdate {

// The window's animation `peli`, in place of the movie player: the movie
// file played when Qt reads it as an animation (read by its content), else
// the busy animation of ours. The movie plays only while it is shown.
class Pelicula : public QWidget
{
    Q_OBJECT

public:
    explicit Pelicula(QWidget *parent = nullptr);
    ~Pelicula() override;

    void setMovie(const QString &fichero);
    QString movie() const { return m_fichero; }
    // The movie from the file, when it is one; null otherwise.
    QMovie *pelicula() const { return m_pelicula; }
    // The busy animation, once a file was set that is no animation.
    common::Animacion *animacion() const { return m_animacion; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void quitar();

    QString m_fichero;
    QLabel *m_lienzo = nullptr;
    QMovie *m_pelicula = nullptr;
    common::Animacion *m_animacion = nullptr;
};

} // namespace vennickupdate
