#pragma once

#include "common/programcontext.h"
#include "data/xelcia4.h"

#include <QIcon>
#include <QList>
#include <QWidget>

namespace shell {

// The order in which the program's windows were loaded. Once following
// starts (as early as possible in the start-up; Testigo and Conexion start it
// too), every window created afterwards is noted when it is created.
void seguirVentanasCargadas();
// The program's top-level windows that still exist, in the order they were
// loaded; windows that existed before following started (or became windows
// later) come first, in no particular order.
QList<QWidget *> ventanasCargadas();
// Closes every loaded window from the last loaded to the first, leaving out
// `excepto`; a window that refuses to close does not stop the others.
// False when a shown one refused (a failed save the user did not give up).
bool DescargarTodo(const QWidget *excepto = nullptr);

// The hidden connection window: it carries the connection-settings store
// XelCIA1 through which connection files are read and written, and the
// program's icon. It is loaded with the main window, never shown, and lives
// to the end of the program; unloading it (closing it) unloads every other
// window of the program, last loaded first. The caller owns it.
class Conexion : public QWidget
{
    Q_OBJECT

public:
    explicit Conexion(QWidget *parent = nullptr);
    ~Conexion() override;

    // The store that callers hand to the database object's operations.
    data::XelCIA4 &XelCIA1() { return m_xelCIA1; }

    // The program's icon, which the main window takes.
    QIcon icono() const { return windowIcon(); }
    // The icon of a program: its initial on a rounded square of its colour.
    static QIcon iconoPrograma(common::ProgramId programa);

    // The loaded connection window (the last one made), or nullptr.
    static Conexion *actual();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    data::XelCIA4 m_xelCIA1;
    bool m_descargando = false;
};

} // namespace shell
