#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QLabel;
class QWidget;

namespace data {

// The help icons "ayuda(i)" of a window: small pictures at rest
// ("\datoslocales\mask\h\ho1.xel" below the installation folder); the
// pointer over icon i lights it ("h1.xel"), keeps i in the tag of icon 0 and
// asks the program's balloon for help text i of the key made of the
// window's name and "_?", 500 ms later. Nothing happens while the balloon
// shows or is about to; errors are ignored.
class IconosAyuda : public QObject
{
    Q_OBJECT

public:
    explicit IconosAyuda(QWidget *ventana);

    // The next icon, ayuda(n), on padre at (left, top) in twips.
    QLabel *crear(QWidget *padre, int left, int top);
    QLabel *icono(int i) const { return m_iconos.value(i); }
    int cuenta() const { return int(m_iconos.size()); }
    // What the pointer over icon i does.
    void mostrar(int i);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_ventana;
    QList<QLabel *> m_iconos;
    QString m_normal;
    QString m_resaltado;
};

} // namespace data
