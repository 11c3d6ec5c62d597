#pragma once

#include <QFrame>
#include <QStringView>

namespace splash {

// The please-wait that a program starts while one of its calls to the
// database server has not answered (its own windows cannot paint then): one
// line of text in a frame, centred on the screen, above the other windows,
// without border, task-bar entry or keyboard focus. The program ends it when
// the call returns; it ends too when the program ends.
class VentanaEspera : public QFrame
{
    Q_OBJECT

public:
    // The argument that starts the splash program in this mode, followed by
    // the starter's process id ("--espera=<pid>").
    static constexpr QStringView ArgumentoEspera = u"--espera";
    static constexpr QStringView Texto = u"Esperando la respuesta del servidor de la base de datos…";

    explicit VentanaEspera(QWidget *parent = nullptr);
};

} // namespace splash
