#include "programs/tessaly/widgets/esperarespuesta.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>

namespace tessaly {

EsperaRespuesta::EsperaRespuesta(QWidget *ventana)
    : m_ventana(ventana)
{
}

EsperaRespuesta::~EsperaRespuesta()
{
    for (std::thread &hilo : m_abandonados)
        hilo.join();
}

bool EsperaRespuesta::ejecutar(const QString &servidor, std::function<void()> trabajo)
{
    auto hecho = std::make_shared<std::atomic<bool>>(false);
    std::thread hilo([trabajo = std::move(trabajo), hecho] {
        trabajo();
        hecho->store(true);
    });

    // A short answer paints and waits without taking the user's input;
    // a longer wait shows the please-wait, modal, with its Cancelar.
    QElapsedTimer reloj;
    reloj.start();
    while (!hecho->load() && reloj.elapsed() < RetrasoAvisoMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool cancelado = false;
    if (!hecho->load()) {
        // Over the window when it shows already, else over the first of its
        // owners that does (the accounts window lists before it shows).
        QWidget *encima = m_ventana;
        while (encima && !encima->isVisible())
            encima = encima->parentWidget();
        QProgressDialog aviso(encima ? encima : m_ventana);
        aviso.setObjectName(QStringLiteral("esperaServidor"));
        aviso.setWindowTitle(QStringLiteral("Por favor, espere"));
        aviso.setLabelText(QStringLiteral("Esperando la respuesta del servidor «%1»…").arg(servidor));
        aviso.setCancelButtonText(QStringLiteral("Cancelar"));
        aviso.setRange(0, 0);
        aviso.setAutoReset(false);
        aviso.setAutoClose(false);
        aviso.setWindowModality(Qt::WindowModal);
        QEventLoop espera;
        QObject::connect(&aviso, &QProgressDialog::canceled, &espera, [&] {
            cancelado = true;
            espera.quit();
        });
        QTimer sondeo;
        QObject::connect(&sondeo, &QTimer::timeout, &espera, [&] {
            if (hecho->load())
                espera.quit();
        });
        sondeo.start(10);
        aviso.show();
        espera.exec();
        sondeo.stop();
    }
    if (cancelado && !hecho->load()) {
        m_abandonados.push_back(std::move(hilo));
        return false;
    }
    hilo.join();
    return true;
}

} // namespace tessaly
