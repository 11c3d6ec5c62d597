#include "shell/widgets/testigo.h"

#include "common/paths.h"
#include "common/programcontext.h"
#include "common/singleinstance.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"
#include "shell/widgets/conexion.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProcess>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace shell {

Testigo::Testigo(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    seguirVentanasCargadas();
    setObjectName(QStringLiteral("Testigo"));
    setFixedSize(common::twipsToWholePixels(7815), common::twipsToWholePixels(3210));
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, QColor(0x1F, 0x3A, 0x5F));
    setPalette(fondo);
    setAutoFillBackground(true);

    auto *image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setGeometry(rect());

    auto *shape1 = new QFrame(this);
    shape1->setObjectName(QStringLiteral("Shape1"));
    shape1->setFrameShape(QFrame::Box);
    shape1->setGeometry(rect());

    m_label1 = new QLabel(QStringLiteral("Cargando Programa"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setAlignment(Qt::AlignCenter);
    m_label1->setGeometry(common::twipsRect(0, 1350, 7815, 375));
    QPalette blanco = m_label1->palette();
    blanco.setColor(QPalette::WindowText, Qt::white);
    m_label1->setPalette(blanco);

    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setAlignment(Qt::AlignCenter);
    m_label2->setGeometry(common::twipsRect(0, 1800, 7815, 375));
    m_label2->setPalette(blanco);

    common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
}

Testigo::~Testigo()
{
    retirarTitulo();
    if (m_splash)
        m_splash->disconnect(this);
    terminarSplash();
}

QString Testigo::ficheroSplash(const QString &localPath)
{
    return common::findInstalledFile(localPath, ProgramaSplash.toString());
}

void Testigo::VerTestigoAsincrono()
{
    if (splashEnMarcha())
        return;
    const QString programa = ficheroSplash(common::ProgramContext::current().programa().LocalPath);
    const QFileInfo info(programa);
    if (!info.isFile() || !info.isExecutable())
        return;
    if (!m_splash) {
        m_splash = new QProcess(this);
        m_splash->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_splash->setStandardOutputFile(QProcess::nullDevice());
        connect(m_splash, &QProcess::started, this, &Testigo::splashIniciado);
        connect(m_splash, &QProcess::finished, this, &Testigo::splashTerminado);
        // The splash ends with the program however the program ends (a
        // signal, a crash): the system sends it SIGTERM when its parent
        // goes; a parent already gone ends it at once.
        const pid_t programa = ::getpid();
        m_splash->setChildProcessModifier([programa] {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != programa)
                ::_exit(0);
        });
    }
    m_splash->setProgram(info.absoluteFilePath());
    // The splash then says that a program is loading.
    m_splash->setArguments({ QStringLiteral("--cargando") });
    m_splash->setWorkingDirectory(info.absolutePath());
    // A splash that cannot start is no failure of the program: no message.
    m_splash->start();
}

void Testigo::CerrarProceso(const QString &TituloVentana)
{
    // Loading is over and the main window comes next: the splash goes now,
    // so that it never stands over that window.
    if (TituloVentana == TituloSplash)
        terminarSplash();
}

qint64 Testigo::InstanceToWnd(qint64 target_pid) const
{
    Q_UNUSED(target_pid)
    return 0;
}

bool Testigo::splashEnMarcha() const
{
    return m_splash && m_splash->state() != QProcess::NotRunning;
}

qint64 Testigo::pidSplash() const
{
    return splashEnMarcha() ? m_splash->processId() : 0;
}

void Testigo::terminarSplash()
{
    if (!splashEnMarcha())
        return;
    // The splash keeps no state: the signal ends it at once. Waiting for
    // its end (bounded) makes it gone from the screen when this returns.
    m_splash->terminate();
    if (!m_splash->waitForFinished(EsperaTerminarMs)) {
        m_splash->kill();
        m_splash->waitForFinished(EsperaTerminarMs);
    }
}

void Testigo::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowTitleChange)
        registrarTitulo(windowTitle());
    QWidget::changeEvent(event);
}

void Testigo::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Unloading the marker closes a splash still up, and the marker title
    // is no longer found.
    terminarSplash();
    retirarTitulo();
}

void Testigo::registrarTitulo(const QString &titulo)
{
    retirarTitulo();
    common::SingleInstance *canal = common::ProgramContext::current().singleInstance;
    if (!canal || titulo.isEmpty())
        return;
    canal->registerTitle(titulo);
    m_canal = canal;
    m_tituloRegistrado = titulo;
}

void Testigo::retirarTitulo()
{
    if (m_tituloRegistrado.isEmpty())
        return;
    if (m_canal)
        m_canal->unregisterTitle(m_tituloRegistrado);
    m_canal.clear();
    m_tituloRegistrado.clear();
}

} // namespace shell
