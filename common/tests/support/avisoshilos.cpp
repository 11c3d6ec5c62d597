/*
 * Turns Qt's thread warnings into failures of a test run. The message handler first passes a
 * message on to the handler it replaced, then queues it if it matches the pattern and has the
 * queue drained on the application's thread, directly or through its event loop. All of this
 * shares one locked state, opened when the watch starts and closed when it ends.
 */
#include "common/tests/support/avisoshilos.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QtTest/QTest>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace testsupport {

namespace {

struct Vigilancia
{
    // Guards the three fields below. It is not recursive, so it must be free whenever code runs
    // that may log, such as the earlier handler or qFail.
    std::mutex cerrojo;
    QtMessageHandler anterior = nullptr;
    QStringList pendientes; // not yet failed
    bool terminada = false; // the run is over
};

Vigilancia &vigilancia()
{
    static Vigilancia *v = new Vigilancia; // lives through the static destructors
    return *v;
}

bool enHiloDePrueba()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Fails the running test function with each pending warning; on the test's thread.
void fallarPendientes()
{
    // Takes the whole queue in one swap, so qFail runs without the lock and a message put back
    // below lands in the new queue instead of being looped over again.
    QStringList mensajes;
    {
        const std::lock_guard<std::mutex> l(vigilancia().cerrojo);
        mensajes.swap(vigilancia().pendientes);
    }
    for (const QString &m : mensajes) {
        if (QTest::currentTestFunction()) {
            const QByteArray texto = ("Aviso de hilos: " + m).toLocal8Bit();
            QTest::qFail(texto.constData(), __FILE__, __LINE__);
        } else {
            const std::lock_guard<std::mutex> l(vigilancia().cerrojo);
            vigilancia().pendientes.append(m);
        }
    }
}

void manejador(QtMsgType tipo, const QMessageLogContext &contexto, const QString &mensaje)
{
    Vigilancia &v = vigilancia();
    QtMessageHandler anterior;
    bool terminada;
    {
        // Copies the state and lets go, because the earlier handler may itself log and enter here
        // again.
        const std::lock_guard<std::mutex> l(v.cerrojo);
        anterior = v.anterior;
        terminada = v.terminada;
    }
    if (anterior)
        anterior(tipo, contexto, mensaje);
    if (tipo == QtDebugMsg || tipo == QtInfoMsg || !esAvisoDeHilos(mensaje))
        return;
    // The result of the run may already be settled, so only ending the process can still change
    // it. _Exit runs no destructors and need not flush streams, hence the fflush.
    if (terminada) {
        std::fprintf(stderr, "FAIL! aviso de hilos tras las pruebas: %s\n", qPrintable(mensaje));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    {
        const std::lock_guard<std::mutex> l(v.cerrojo);
        v.pendientes.append(mensaje);
    }
    // With no application object neither branch runs, and the message stays queued until the watch
    // ends.
    if (enHiloDePrueba()) {
        fallarPendientes();
    } else if (QCoreApplication *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, &fallarPendientes, Qt::QueuedConnection);
    }
}

} // namespace

bool esAvisoDeHilos(const QString &mensaje)
{
    static const QRegularExpression patron(QStringLiteral(
        "from a different thread|from another thread|in a different thread|another thread"
        "|QObject::killTimer|QObject::startTimer|is not the object's thread|outside the GUI thread"
        "|QSocketNotifier: .*another thread"));
    return patron.match(mensaje).hasMatch();
}

void vigilarAvisosDeHilos()
{
    Vigilancia &v = vigilancia();
    // Held across the install, so a message from another thread waits until anterior is stored.
    const std::lock_guard<std::mutex> l(v.cerrojo);
    v.terminada = false;
    v.anterior = qInstallMessageHandler(manejador);
}

bool avisosDeHilosSinFallo()
{
    Vigilancia &v = vigilancia();
    const std::lock_guard<std::mutex> l(v.cerrojo);
    // Set under the lock: a later warning ends the process, while one already queued is printed
    // below.
    v.terminada = true;
    // QTest put back the handler it found when it stopped logging.
    if (QtMessageHandler actual = qInstallMessageHandler(manejador); actual != manejador)
        v.anterior = actual;
    for (const QString &m : v.pendientes)
        std::fprintf(stderr, "FAIL! aviso de hilos fuera de toda prueba: %s\n", qPrintable(m));
    const bool sinFallo = !v.pendientes.isEmpty();
    v.pendientes.clear();
    return sinFallo;
}

} // namespace testsupport
