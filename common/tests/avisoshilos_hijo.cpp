// Test functions that misuse an object from another thread, run by
// tst_avisoshilos as a child process: each must end the run as failed.
#include "common/tests/support/testenvironment.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

void enOtroHilo(const std::function<void()> &f)
{
    std::unique_ptr<QThread> hilo(QThread::create(f));
    hilo->start();
    hilo->wait();
}

} // namespace

class AvisosHilosHijo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pararTemporizador()
    {
        QTimer temporizador;
        temporizador.start(3600 * 1000);
        enOtroHilo([&] { temporizador.stop(); });
        QCoreApplication::processEvents(); // the warning reaches this thread
    }
    void arrancarTemporizador()
    {
        QTimer temporizador;
        enOtroHilo([&] { temporizador.start(3600 * 1000); });
        QCoreApplication::processEvents();
    }
    void hijoDeOtroHilo()
    {
        QObject padre;
        enOtroHilo([&] { QObject hijo(&padre); });
        QCoreApplication::processEvents();
    }
    // Stopped on this thread, but the warning only reaches it once the test is over.
    void avisoTardio()
    {
        auto *temporizador = new QTimer(qApp);
        temporizador->start(3600 * 1000);
        enOtroHilo([&] { temporizador->stop(); });
    }
    void avisoCorriente()
    {
        qWarning("Un aviso que nada tiene que ver con hilos");
        QTimer temporizador;
        temporizador.start(3600 * 1000);
        temporizador.stop();
    }
};

VENNICK_TEST_MAIN(AvisosHilosHijo)
#include "avisoshilos_hijo.moc"
