#pragma once

#include <QPointer>
#include <QString>
#include <QStringView>
#include <QWidget>

class QLabel;
class QProcess;

namespace common {
class SingleInstance;
}

namespace shell {

// The marker window of a loading program: hidden, without border or
// task-bar entry, 7815 x 3210 twips, centred on the screen when loaded. Its
// caption is the program's marker title, which it registers on the
// program's single-instance channel (when the context has one) while it is
// loaded, so that a second copy finds the program loading.
//
// It starts the splash program as its own child process and ends that
// process again: when loading is over (CerrarProceso with the splash title,
// right before the main window shows), before an error message, and when the
// window is unloaded or destroyed. Ending is terminate, then kill when the
// splash has not ended after EsperaTerminarMs; each waits for the end, so
// the splash is off the screen when the call returns. A program ended
// otherwise (a signal, a crash) takes its splash with it. No other process
// is ever looked up or ended.
class Testigo : public QWidget
{
    Q_OBJECT

public:
    // The title of the splash program's window.
    static constexpr QStringView TituloSplash = u"Dravo Splash";
    // The splash program below the installation folder.
    static constexpr QStringView ProgramaSplash = u"datoslocales/extras/splash";
    static constexpr int EsperaTerminarMs = 3000;

    explicit Testigo(QWidget *parent = nullptr);
    ~Testigo() override;

    // "Cargando Programa", white, centred.
    QLabel *label1() const { return m_label1; }

    // The splash program of an installation folder.
    static QString ficheroSplash(const QString &localPath);

    // Starts the splash program of the current program's installation
    // (LocalPath) without waiting for it. A missing or unstartable program
    // is ignored; while a splash started here still runs nothing happens.
    void VerTestigoAsincrono();
    // Ends the splash started here when TituloVentana is the splash title
    // and it still runs, and returns once it has ended (splashTerminado has
    // been sent by then); with any other title nothing happens.
    void CerrarProceso(const QString &TituloVentana);
    // Ends the splash started here and returns once it has ended: before an
    // error message, which it must not cover.
    void terminarSplash();
    // No top-level window of another process is looked up: always 0.
    // Nothing calls it.
    qint64 InstanceToWnd(qint64 target_pid) const;
    // No effect (the start-up calls it).
    void CargarGrafico() { }

    // A splash started here is starting or running.
    bool splashEnMarcha() const;
    // Its process id while it runs; 0 otherwise.
    qint64 pidSplash() const;

Q_SIGNALS:
    // The splash process has started / has ended (by itself or ended here).
    void splashIniciado();
    void splashTerminado();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void registrarTitulo(const QString &titulo);
    void retirarTitulo();

    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QProcess *m_splash = nullptr;
    QString m_tituloRegistrado;
    QPointer<common::SingleInstance> m_canal;
};

} // namespace shell
