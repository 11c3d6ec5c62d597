#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace common {
class MessageService;
} // namespace common

namespace vennickupdate {

class mdlModule;
class Pelicula;

// The download progress window "Vennick Update :: Progreso de Descarga": the
// file being fetched and its place in the queue, a bar for the file and one
// for the run, the time left with the rate, the run's percentage in the
// caption, over a background picture of ours (599 x 418) with the busy
// animation. Client area 8985 x 6255 twips, fixed, a close box only, in the
// task bar, above the other windows once shown. It holds no state of its own
// but what it shows; everything is read from the queue.
//
// Its close request, whatever its origin, asks whether to cancel the download
// and is always refused; on Yes the window hides and KillPrograma ends the
// updater at once.
class frmProgress : public QWidget
{
    Q_OBJECT

public:
    static constexpr int AnchoTwips = 8985;
    static constexpr int AltoTwips = 6255;
    // The controls are refreshed at most this often during a file.
    static constexpr qint64 IntervaloRefrescoMs = 40;
    static constexpr QStringView Pregunta
        = u"¿Está seguro de desear cancelar la descarga de actualizaciones?";

    // carpetaPrograma: the updater's folder, whose "cserv.xel" is the
    // animation when Qt reads it as one.
    frmProgress(mdlModule &cola, common::MessageService &mensajes, std::function<void()> KillPrograma,
                const QString &carpetaPrograma, QWidget *parent = nullptr);
    ~frmProgress() override;

    // Nothing while hidden; else the texts of calcularProgreso at the
    // queue's clock, and at each refresh of the controls pending events run
    // once.
    void UpdateProgress();
    // Shown before a run, while the session opens: the bars at 0 and the
    // text in place of the file's name.
    void mostrarConectando(const QString &texto);
    // What every close request does: the cancel question; on Yes the window
    // hides and KillPrograma runs.
    void PreguntarCancelar();
    // Command1: minimised; the transfer goes on.
    void Command1_Click();

    // The background picture, drawn by us.
    static QImage fondo();

    QLabel *Label1() const { return m_label1; }
    QLabel *lblFileCount() const { return m_lblFileCount; }
    QLabel *lblCurrentFile() const { return m_lblCurrentFile; }
    QLabel *lblTimeLeft() const { return m_lblTimeLeft; }
    QProgressBar *Progreso1() const { return m_progreso1; }
    QProgressBar *Progreso2() const { return m_progreso2; }
    QPushButton *Command1() const { return m_command1; }
    Pelicula *peli() const { return m_peli; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    mdlModule &m_cola;
    common::MessageService &m_mensajes;
    std::function<void()> m_kill;
    QImage m_fondo;
    Pelicula *m_peli = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_lblFileCount = nullptr;
    QLabel *m_lblCurrentFile = nullptr;
    QLabel *m_lblTimeLeft = nullptr;
    QProgressBar *m_progreso1 = nullptr;
    QProgressBar *m_progreso2 = nullptr;
    QPushButton *m_command1 = nullptr;
    // When the controls were last refreshed (-1: not since shown), for
    // which entry, and a time-left text not shown yet.
    qint64 m_ultimoRefresco = -1;
    qint32 m_indiceRefrescado = 0;
    std::optional<QString> m_tiempoPendiente;
    // The cancel question is open.
    bool m_preguntando = false;
};

} // namespace vennickupdate
