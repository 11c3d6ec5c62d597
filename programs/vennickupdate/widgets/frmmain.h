#pragma once

#include "programs/vennickupdate/arranque.h"
#include "programs/vennickupdate/consultaactualizaciones.h"
#include "programs/vennickupdate/mdlmodule.h"
#include "programs/vennickupdate/paquete.h"
#include "programs/vennickupdate/vistaftp.h"

#include "common/cvariablesentorno.h"
#include "common/omiprograma.h"

#include <QImage>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace common {
class ProgresoFRM1;
class SingleInstance;
} // namespace common

namespace vennickupdate {

class Pelicula;
class frmConnectFRM;
class frmProgress;

// The program-wide objects of the updater, made first by Main and kept until
// the process ends.
struct ObjetosActualizador
{
    common::OMiPrograma programa { common::ObjectForm::VennickUpdate };
    common::CVariablesEntorno variables { common::ObjectForm::VennickUpdate };
};

// The updater's main window, "Vennick Update": its visible update area (the
// served program's name, two texts, the button that starts the update check,
// "Conexión Pasiva" and the updater's version line over the background
// picture), a fixed tool window without minimise and maximise boxes and
// without a task-bar entry, client area 8280 x 2805 twips, skinned and
// centred on the screen.
//
// Below that area lies the FTP client view, a model without widgets
// (VistaFtp) that the download drives: the connection dialog (loaded, never
// shown on this road) connects and lists the package's folder, the retrieve
// command queues every file, and the queue runs with the progress window
// shown; then DescargaCompleta verifies the package and starts its
// installer.
//
// While it exists it registers its title on the updater's single-instance
// channel, "vennickupdate-<process id>": each copy has its own, so copies
// run independently and the analysis program that started one finds it.
class frmMain : public QWidget, private Anfitrion, private VentanasVista
{
    Q_OBJECT

public:
    static constexpr int AnchoTwips = 8280;
    static constexpr int AltoTwips = 2805;
    static constexpr QStringView FicheroFondo = u"frontupdate.xel";
    static constexpr QStringView FicheroPelicula = u"cserv.xel";

    // Loads the window over the run's settings: the skin, CargarGraficos,
    // the texts, the place on the screen, the connection dialog (created,
    // not loaded), the FTP client view, the progress window (hidden) and
    // the version line. objetos:
    // the program-wide objects (new ones when null).
    explicit frmMain(Ejecucion ejecucion, std::unique_ptr<ObjetosActualizador> objetos = nullptr,
                     QWidget *parent = nullptr);
    ~frmMain() override;

    // The answer of the update service and the offered package's id.
    QString RespuestaServidor;
    qint32 IDActualizacion = 0;

    // The background picture App.Path + "/frontupdate.xel" (read by its
    // content), then the animation from "cserv.xel"; `peli` goes to the
    // front, hidden. The first failure ends it silently.
    void CargarGraficos();
    // The button "Descargar Actualizaciones": the window disabled and the
    // animation shown while the update check runs; every road that neither
    // ends the process nor starts the download enables the window again and
    // hides the animation.
    void Command1_Click();

    Ejecucion &ejecucion() { return m_ejecucion; }
    const Ejecucion &ejecucion() const { return m_ejecucion; }
    ObjetosActualizador &objetos() { return *m_objetos; }
    // The deadline of the update check's wait.
    void setPlazoConsultaMs(qint64 plazo) { m_plazoMs = plazo; }

    // The background picture; null until CargarGraficos read one.
    QImage fondo() const { return m_fondo; }
    Pelicula *peli() const { return m_peli; }
    common::SingleInstance *canal() const { return m_canal; }

    // "vennickupdate-<pid>": the program name of the channel of the copy
    // with that process id.
    static QString nombreCanal(qint64 pid);
    // The updater's own major.minor.revision.
    static QString versionActualizador();

    // The end of the download: the session closed, the progress window
    // hidden; a run with a failed transfer or a package that
    // VerificarPaquete refuses is deleted with its message; a verified one
    // gets the completion message and its installer, given its execute bit,
    // is started with --instalacion <LocalPath> --paquete <package folder>
    // in the package folder. The updater ends in every case. Also the click
    // of the hidden Command2.
    void DescargaCompleta();

    mdlModule &cola() { return m_cola; }
    VistaFtp &vista() { return *m_vista; }
    frmConnectFRM *Frmconnect() const { return m_frmconnect; }
    frmProgress *progreso() const { return m_progreso.get(); }
    // The window of the package's check after the download, while it runs.
    common::ProgresoFRM1 *comprobacion() const { return m_comprobacion.get(); }
    static constexpr QStringView TextoComprobando = u"Comprobando el paquete…";

    static constexpr QStringView TextoSinConexion
        = u"No se ha podido conectar con el servidor de descargas de actualizaciones.";
    static constexpr QStringView TextoSinFicheros = u"La actualización no contiene ningún fichero.";
    static constexpr QStringView TextoServidorCallado
        = u"El servidor de descargas dejó de responder: no se ha descargado la actualización y no se ha "
          u"instalado nada. Inténtelo de nuevo más tarde.";
    static constexpr QStringView TextoConectando = u"Conectando con el servidor de descargas…";
    // The offer, once the package's files are listed: Aceptar downloads,
    // Cancelar (Escape, the close box) does not.
    static QString textoOferta(const Ejecucion &ejecucion, qint32 id, qint32 ficheros, qint64 bytes);
    static QString textoCompleta(const QString &nombre);
    static constexpr QStringView TextoDescargaIncompleta
        = u"No se han podido descargar todos los ficheros de la actualización: no se ha instalado nada. "
          u"Inténtelo de nuevo más tarde.";

Q_SIGNALS:
    // The window closed.
    void Descargado();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void cursorEspera(bool espera) override;
    void KillPrograma() override;
    bool DescargarActualizaciones() override;

    // The windows around the FTP client view.
    void mostrarConexion() override;
    void mostrarProgreso() override;
    void ocultarPrincipal() override;
    void mostrarProgresoDeLaCola() override;
    void dejarCorrerEventos() override;
    void UpdateProgress() override;
    void QueueDone() override;
    void cerrarPrincipal() override;
    bool aceptarDescarga(qint32 ficheros, qint64 bytes) override;

    Ejecucion m_ejecucion;
    std::unique_ptr<ObjetosActualizador> m_objetos;
    QLabel *m_label3 = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QPushButton *m_command1 = nullptr;
    QCheckBox *m_chkPassive = nullptr;
    QLabel *m_versionlabel = nullptr;
    Pelicula *m_peli = nullptr;
    common::SingleInstance *m_canal = nullptr;
    QImage m_fondo;
    qint64 m_plazoMs = ConsultaActualizaciones::PlazoPorDefectoMs;
    QPushButton *m_command2 = nullptr;
    mdlModule m_cola;
    std::unique_ptr<VistaFtp> m_vista;
    frmConnectFRM *m_frmconnect = nullptr;
    std::unique_ptr<frmProgress> m_progreso;
    std::unique_ptr<common::ProgresoFRM1> m_comprobacion;
    // The check window shown; the progress it follows while the package is
    // hashed (pending events run at most every 40 ms).
    AvanceComprobacion mostrarComprobacion();
    // The progress window's cancel answered Yes: the transfer stopped, the
    // partial download deleted, the updater ended.
    void CancelarDescarga();
    void cerrarComprobacion();
    bool m_comprobando = false;
    // Closed while the check waited: the check ends and the window closes.
    bool m_cierrePedido = false;
    // On the download road, from DescargarActualizaciones to its end.
    bool m_enDescarga = false;
    bool m_terminado = false;
    bool m_cursorEspera = false;
};

} // namespace vennickupdate
