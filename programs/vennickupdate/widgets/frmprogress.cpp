#include "programs/vennickupdate/widgets/frmprogress.h"

#include "common/messageservice.h"
#include "common/paths.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"
#include "programs/vennickupdate/arranque.h"
#include "programs/vennickupdate/mdlmodule.h"
#include "programs/vennickupdate/progreso.h"
#include "programs/vennickupdate/widgets/pelicula.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QWindow>

#include <utility>

namespace vennickupdate {

namespace {

constexpr QStringView kPelicula = u"cserv.xel";

QLabel *etiqueta(QWidget *padre, const char *nombre, const QString &texto, const QRect &zona)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setGeometry(zona);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QProgressBar *barra(QWidget *padre, const char *nombre, const QRect &zona)
{
    auto *b = new QProgressBar(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setGeometry(zona);
    b->setRange(0, TextosProgreso::Maximo);
    b->setValue(0);
    b->setTextVisible(false);
    return b;
}

} // namespace

frmProgress::frmProgress(mdlModule &cola, common::MessageService &mensajes,
                         std::function<void()> KillPrograma, const QString &carpetaPrograma, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::WindowStaysOnTopHint)
    , m_cola(cola)
    , m_mensajes(mensajes)
    , m_kill(std::move(KillPrograma))
    , m_fondo(fondo())
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Vennick Update :: Progreso de Descarga"));
    setFixedSize(common::twipsToWholePixels(AnchoTwips), common::twipsToWholePixels(AltoTwips));
    // Above the other windows once shown, without taking the focus from the
    // window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Escape asks the cancel question, as its close button does.
    common::DefinicionesGenerales::CerrarConEscape(this);
    QFont letra(QStringLiteral("Arial"));
    letra.setPointSizeF(8.25);
    setFont(letra);
    QPalette paleta = palette();
    paleta.setColor(QPalette::WindowText, QColor(0x40, 0x40, 0x40));
    setPalette(paleta);

    m_peli = new Pelicula(this);
    m_peli->setObjectName(QStringLiteral("peli"));
    m_peli->setGeometry(common::twipsRect(765, 1245, 6975, 1965));
    if (!carpetaPrograma.isEmpty())
        m_peli->setMovie(common::findInstalledFile(carpetaPrograma, kPelicula.toString()));

    m_label1 = etiqueta(this, "Label1", QStringLiteral("Descargando fichero:"),
                        common::twipsRect(990, 3615, 4965, 210));
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(8.25);
    m_label1->setFont(verdana);
    QPalette resaltada = m_label1->palette();
    resaltada.setColor(QPalette::WindowText, resaltada.color(QPalette::Highlight));
    resaltada.setColor(QPalette::Window, Qt::white);
    m_label1->setPalette(resaltada);
    m_label1->setAutoFillBackground(true);

    m_lblFileCount
        = etiqueta(this, "lblFileCount", QStringLiteral("(0/0)"), common::twipsRect(6165, 3780, 945, 225));
    m_lblFileCount->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_lblCurrentFile = etiqueta(this, "lblCurrentFile", QString(), common::twipsRect(975, 3810, 5670, 240));
    m_progreso1 = barra(this, "Progreso1", common::twipsRect(990, 4050, 6105, 285));
    m_lblTimeLeft = etiqueta(this, "lblTimeLeft",
                             QStringLiteral("Tiempo Estimado: 0 s - Tasa Transferencia: 0,00 KB/s"),
                             common::twipsRect(1005, 4395, 4935, 195));
    m_progreso2 = barra(this, "Progreso2", common::twipsRect(1005, 4635, 6075, 285));

    m_command1 = new QPushButton(QStringLiteral("Minimizar mientras se descarga la actualización"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(common::twipsRect(2265, 4980, 3645, 345));
    connect(m_command1, &QPushButton::clicked, this, &frmProgress::Command1_Click);
}

frmProgress::~frmProgress() = default;

void frmProgress::UpdateProgress()
{
    // Hidden: nothing at all, not even the rate.
    if (!isVisible())
        return;
    // The rate follows every block; the controls are refreshed at most every
    // IntervaloRefrescoMs (and at the first update, at a file's start and end
    // and after the run), since repainting them after every block of 1024
    // bytes would take longer than the transfer.
    const qint64 ahora = m_cola.ahora();
    const TextosProgreso t = calcularProgreso(m_cola, ahora);
    if (t.lblTimeLeft)
        m_tiempoPendiente = t.lblTimeLeft;
    const bool refrescar = m_ultimoRefresco < 0 || ahora - m_ultimoRefresco >= IntervaloRefrescoMs
        || ahora < m_ultimoRefresco || m_cola.JobCount() == 0 || m_cola.CurrentIndex != m_indiceRefrescado
        || m_cola.CurrentBytes() == 0 || m_cola.CurrentBytes() >= m_cola.CurrentSize;
    if (refrescar) {
        m_ultimoRefresco = ahora;
        m_indiceRefrescado = m_cola.CurrentIndex;
        m_progreso1->setMaximum(TextosProgreso::Maximo);
        m_progreso2->setMaximum(TextosProgreso::Maximo);
        m_lblFileCount->setText(t.lblFileCount);
        m_progreso1->setValue(t.Progreso1);
        m_progreso2->setValue(t.Progreso2);
        if (m_tiempoPendiente)
            m_lblTimeLeft->setText(*std::exchange(m_tiempoPendiente, std::nullopt));
        setWindowTitle(t.caption);
        m_label1->setText(t.Label1);
        m_lblCurrentFile->setText(t.lblCurrentFile);
        // The new texts painted, the user's clicks (minimise, close, drag)
        // run; between two refreshes the transfer's own wait lets them run.
        QCoreApplication::processEvents();
    }
}

void frmProgress::mostrarConectando(const QString &texto)
{
    m_progreso1->setValue(0);
    m_progreso2->setValue(0);
    m_lblFileCount->setText(QStringLiteral("(0/0)"));
    m_lblCurrentFile->setText(texto);
    show();
}

void frmProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first update after a show refreshes everything.
    m_ultimoRefresco = -1;
}

void frmProgress::Command1_Click()
{
    showMinimized();
}

QImage frmProgress::fondo()
{
    QImage imagen(599, 418, QImage::Format_RGB32);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);

    // A soft blue, lighter towards the bottom.
    QLinearGradient cielo(0, 0, 0, imagen.height());
    cielo.setColorAt(0.0, QColor(0x2E, 0x5C, 0x9E));
    cielo.setColorAt(0.45, QColor(0x6F, 0x9F, 0xD8));
    cielo.setColorAt(1.0, QColor(0xDD, 0xE9, 0xF7));
    p.fillRect(imagen.rect(), cielo);

    // Two quiet arcs across the top.
    p.setPen(QPen(QColor(255, 255, 255, 40), 28));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(120, -260), 520, 330);
    p.setPen(QPen(QColor(255, 255, 255, 25), 14));
    p.drawEllipse(QPointF(520, -300), 560, 360);

    // A pale frame behind the animation.
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.setBrush(QColor(255, 255, 255, 45));
    p.drawRoundedRect(QRectF(44, 76, 479, 145), 8, 8);

    // The white panel behind the texts and the bars, with a light shadow.
    const QRectF panel(54, 232, 432, 126);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawRoundedRect(panel.translated(2, 3), 8, 8);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0xB8, 0xCC, 0xE4), 1));
    p.drawRoundedRect(panel, 8, 8);

    // A thin line at the foot.
    p.setPen(QPen(QColor(0x2E, 0x5C, 0x9E, 120), 2));
    p.drawLine(QPointF(40, 392), QPointF(559, 392));
    return imagen;
}

void frmProgress::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter pintor(this);
    pintor.drawImage(QPoint(0, 0), m_fondo);
}

void frmProgress::mouseMoveEvent(QMouseEvent *event)
{
    // The window is dragged by any free spot, with the left button alone.
    if (event->buttons() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void frmProgress::closeEvent(QCloseEvent *event)
{
    event->ignore();
    PreguntarCancelar();
}

void frmProgress::PreguntarCancelar()
{
    // One question at a time, whatever asks to close meanwhile.
    if (m_preguntando)
        return;
    const QScopedValueRollback<bool> preguntando(m_preguntando, true);
    common::MessageRequest pregunta;
    pregunta.icon = common::MessageIcon::Question;
    pregunta.title = TituloPrograma.toString();
    pregunta.text = Pregunta.toString();
    pregunta.buttons = common::MessageButtons::YesNo;
    if (m_mensajes.message(pregunta) != common::MessageAnswer::Yes)
        return;
    hide();
    if (m_kill)
        m_kill();
}

} // namespace vennickupdate
