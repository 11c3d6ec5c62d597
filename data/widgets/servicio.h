#pragma once

#include "common/messagefilter.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringView>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace common {
class AyudaFRM;
class SessionInfo;
} // namespace common

namespace data {

class ControlServidor;
class OConexionBasedatos;

// The server control window "Control Servidor de Base de Datos": one status
// sentence with a running indicator and, when something is wrong, a help
// button captioned after the problem; start, stop, show and hide of the
// local PostgreSQL server (its console is the log viewer). It diagnoses the
// connection at its first activation and every 2.5 s while it is open;
// while it runs the periodic check, the database object's failure box shows
// once per distinct text (common::MessageFilter's second mode).
//
// It takes the database object through ControlServidor, the sign-in state
// and the opener's connection-lost handler; it knows nothing of the shell.
// Always modal, topmost, centred over its owner (the screen without one).
//
// Controls by object name: "Label1", "EjecutandoseImagen", "Image1",
// "Image2", "Shape1" with "fiu", "Command6", "Command11", "Command12",
// "ver", "Command10", "Command7", "Command8", "CerrarPrograma"; the timer
// "Timer1". The connection manager's form also has "Command9".
class Servicio : public QDialog
{
    Q_OBJECT

public:
    // Below the installation folder.
    static constexpr QStringView Fondo = u"\\datoslocales\\mask\\servi\\front.xel";
    static constexpr QStringView ImagenEjecutando = u"\\datoslocales\\mask\\servi\\ejecutando.xel";
    static constexpr QStringView ImagenAviso = u"\\datoslocales\\mask\\servi\\aviso.xel";
    static constexpr QStringView AyudaServidor = u"\\datoslocales\\mask\\pref\\help\\postgres.htm";
    // Client area in twips; the window's height with "Opciones Avanzadas" is
    // 3645 twips with its title bar and border (510 twips).
    static constexpr int Ancho = 7245;
    static constexpr int Alto = 2475;
    // The lower row and a margin below it.
    static constexpr int AltoAvanzado = 3645 - 510 + 90;
    static constexpr int IntervaloMs = 2500;

    // The opener's reaction to a lost connection; called with an empty text
    // after a stop.
    using ConexionPerdida = std::function<void(const QString &descripcion)>;

    // The analysis programs' window, or the connection manager's, which
    // also carries Command9 "Crear Base de Datos" in the lower row.
    enum class Forma { Programas, Tessaly };

    // What the opener sets on the window before it shows.
    using Preparacion = std::function<void(Servicio &ventana)>;

    Servicio(ControlServidor &control, const common::SessionInfo &sesion, ConexionPerdida conexionPerdida,
             QWidget *owner = nullptr, Forma forma = Forma::Programas);
    ~Servicio() override;

    // Shows a window modally over owner and returns when it closes; true
    // when it was shown, false (and nothing done) while one is shown.
    // preparar runs on the window before it shows.
    static bool mostrar(ControlServidor &control, const common::SessionInfo &sesion,
                        ConexionPerdida conexionPerdida, QWidget *owner = nullptr,
                        Forma forma = Forma::Programas, const Preparacion &preparar = {});
    static bool mostrar(OConexionBasedatos &conexion, const common::SessionInfo &sesion,
                        ConexionPerdida conexionPerdida, QWidget *owner = nullptr,
                        Forma forma = Forma::Programas, const Preparacion &preparar = {});
    // The window shown, or nullptr.
    static Servicio *abierta();

    // Raises the window; it is topmost from its creation.
    void PonerArriba();

    Forma forma() const { return m_forma; }
    // "Crear Base de Datos" of the connection manager's form, which recreates
    // the program database: the opener disables it, and it has no action
    // here. nullptr in the analysis programs' form.
    QPushButton *Command9() const { return m_command9; }

    // --- Actions ----------------------------------------------------------------

    void Form_Activate();
    void Timer1_Timer();
    // The help button: the server help page in the help viewer.
    void Command6_Click();
    // "Iniciar Servidor".
    void Command11_Click();
    // "Opciones Avanzadas": the lower row shows.
    void Command12_Click();
    // "Parar Servidor".
    void Command10_Click();
    // "Mostrar Servidor", "Ocultar Servidor".
    void Command7_Click();
    void Command8_Click();
    void CerrarPrograma_Click();

    // --- State ------------------------------------------------------------------

    QTimer *Timer1() const { return m_timer; }
    bool CargadoPrimeraVez() const { return m_cargadoPrimeraVez; }
    // The busy mark of the timer ("Cancel" while a diagnosis runs).
    QString marcaTimer() const { return m_marcaTimer; }
    // The code mark of the help button.
    QString marcaAyuda() const { return m_marcaAyuda; }
    // The picture the indicator holds: "ejecutando", "aviso" or empty.
    QString imagenIndicador() const { return m_imagenIndicador; }
    // The help viewer last opened by the help button.
    common::AyudaFRM *ayuda() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void done(int resultado) override;

private:
    void construir();
    void cargarImagenes();
    void diagnosticar();
    void diagnosticarFiltrado();
    void mostrarOcupado(bool visible);
    void ponerImagen(bool aviso);
    void guardarEstado(qint32 codigo);
    void ponerTextoAyuda(const QString &texto);
    // Shows or hides the server's console (the log viewer).
    void ventanaServidor(bool mostrar);

    ControlServidor &m_control;
    const common::SessionInfo &m_sesion;
    Forma m_forma;
    ConexionPerdida m_conexionPerdida;
    common::MessageFilter m_filtro;

    QLabel *m_label1 = nullptr;
    QLabel *m_indicador = nullptr;
    QLabel *m_image1 = nullptr;
    QLabel *m_image2 = nullptr;
    QFrame *m_shape1 = nullptr;
    QWidget *m_fiu = nullptr;
    QPushButton *m_command6 = nullptr;
    QPushButton *m_command11 = nullptr;
    QPushButton *m_command12 = nullptr;
    QCheckBox *m_ver = nullptr;
    QPushButton *m_command10 = nullptr;
    QPushButton *m_command7 = nullptr;
    QPushButton *m_command8 = nullptr;
    QPushButton *m_cerrarPrograma = nullptr;
    QPushButton *m_command9 = nullptr;
    QTimer *m_timer = nullptr;
    QPixmap m_fondo;
    QPointer<common::AyudaFRM> m_ayuda;

    bool m_cargadoPrimeraVez = false;
    QString m_marcaTimer;
    QString m_marcaAyuda;
    // The last diagnosis found the server without the program's database:
    // the help button says how it is made.
    bool m_sinBaseDatos = false;
    QString m_imagenIndicador;
};

} // namespace data
