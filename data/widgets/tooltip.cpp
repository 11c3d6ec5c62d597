#include "data/widgets/tooltip.h"

#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/programcontext.h"
#include "common/sessioninfo.h"
#include "common/widgets/windowshape.h"
#include "data/oconexionbasedatos.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

namespace data {

namespace {

QPointer<tooltip> g_instancia;

constexpr int px(int twips)
{
    return twips / tooltip::TwipsPorPixel;
}

bool esAdministrador()
{
    const common::SessionInfo &s = common::ProgramContext::current().session();
    return s.isSignedIn() && s.isAdministrator();
}

QSqlDatabase conexionAyuda()
{
    OConexionBasedatos *db = common::ProgramContext::current().baseDatosAyuda;
    return db ? db->ConexionPersistente() : QSqlDatabase();
}

// The help query of one request: the key is compared with "=" (its "_" would
// be a wildcard to LIKE) and both values are bound.
bool prepararConsulta(QSqlQuery &q, const QString &sentencia, qint32 id, const QString &nombre)
{
    if (!q.prepare(sentencia))
        return false;
    q.addBindValue(id);
    q.addBindValue(nombre);
    return true;
}

QString colorCss(quint32 bgr)
{
    return QStringLiteral("#%1%2%3")
        .arg(bgr & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

} // namespace

tooltip::tooltip(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("tooltip"));
    setFixedSize(px(AnchoTwips), px(AltoTwips));

    m_picture1 = new QWidget(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->setGeometry(0, 0, px(4995), px(4245));
    m_picture1->installEventFilter(this);

    m_label1 = new QLabel(QStringLiteral("Descripción del Campo Descripción del Campo"), m_picture1);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setVisible(false);
    m_label1->installEventFilter(this);

    m_command1 = new QPushButton(QStringLiteral("X"), m_picture1);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(px(4620), px(105), px(285), px(270));
    m_command1->setStyleSheet(QStringLiteral("background-color: white;"));
    connect(m_command1, &QPushButton::clicked, this, [this] {
        hide();
        deleteLater();
    });

    m_textoint = new QTextEdit(m_picture1);
    m_textoint->setObjectName(QStringLiteral("textoint"));
    m_textoint->setGeometry(px(75), px(645), px(4845), px(3225));
    m_textoint->setReadOnly(true);
    m_textoint->installEventFilter(this);

    auto *shape1 = new QFrame(m_picture1);
    shape1->setObjectName(QStringLiteral("Shape1"));
    shape1->setGeometry(px(75), px(3900), px(4845), px(300));
    shape1->setStyleSheet(
        QStringLiteral("#Shape1 { border: 1px solid %1; border-radius: 6px; background: %2; }")
            .arg(colorCss(0xE35400), colorCss(0xF8E4D8)));

    m_label7 = new QLabel(
        QStringLiteral("Para desplazar el texto, use los cursores del teclado o la ruleta del ratón"),
        m_picture1);
    m_label7->setObjectName(QStringLiteral("Label7"));
    m_label7->setGeometry(px(120), px(3930), px(4760), px(240));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(6.75);
    m_label7->setFont(f);
    m_label7->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(0xE35400)));

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(1500);
    connect(m_timer1, &QTimer::timeout, this, [this] {
        cargarAyuda();
        mostrarOcultar(valor);
    });

    aplicarForma();
    common::Transparente::AplicarTransparencia(this, 255);
    m_ocupado = false;
    setGuardar(common::ProgramContext::current().programa().EscribiendoAyuda && esAdministrador());
}

tooltip::~tooltip() = default;

tooltip *tooltip::instancia()
{
    if (!g_instancia)
        g_instancia = new tooltip;
    return g_instancia;
}

void tooltip::aplicarForma()
{
    const QString fichero = common::ProgramContext::current().programa().LocalPath
        + QStringLiteral("/datoslocales/mask/h/globo.xel");
    if (!common::ModuloRegionesconBMP::AplicarRegionDesdeFichero(this, fichero))
        clearMask();
}

void tooltip::setGuardar(bool guardar)
{
    m_guardar = guardar;
    if (!guardar)
        return;
    m_textoint->setStyleSheet(QStringLiteral("background-color: %1;").arg(colorCss(ColorEdicion)));
    if (common::ProgramContext::current().program() == common::ProgramId::Halvex) {
        // Write the text back into the loaded row, when there is one and it changed.
        if (m_cargado && m_filaExiste && m_textoint->document()->isModified())
            Guardarayuda();
    } else {
        m_textoint->update();
    }
}

void tooltip::ayuda(qint32 id, const QString &nombre)
{
    idayuda = id;
    Nombreformulario = nombre;
    m_cargado = false;
}

void tooltip::Visibleme(bool v, QWidget *hwnd, int Retardo)
{
    if (m_timer1->isActive() || Retardo <= 0)
        return;
    if (hwndINT)
        hwndINT->removeEventFilter(this);
    hwndINT = hwnd;
    valor = v;
    if (!NoAsociar && hwndINT)
        hwndINT->installEventFilter(this);
    m_timer1->setInterval(Retardo);
    m_timer1->start();
}

bool tooltip::temporizadorActivo() const
{
    return m_timer1->isActive();
}

QString tooltip::textoMostrado() const
{
    return m_textoint->toPlainText();
}

void tooltip::cargarAyuda()
{
    m_textoint->clear();
    m_filaExiste = false;
    QSqlDatabase db = conexionAyuda();
    if (db.isValid()) {
        QSqlQuery q(db);
        if (prepararConsulta(
                q, QStringLiteral("select texto from ayuda where idayuda = ? and nombreformulario = ?"),
                idayuda, Nombreformulario)
            && q.exec() && q.next()) {
            m_filaExiste = true;
            const QString texto = q.value(0).toString();
            if (Qt::mightBeRichText(texto))
                m_textoint->setHtml(texto);
            else
                m_textoint->setPlainText(texto);
        }
    }
    m_textoint->document()->setModified(false);
    // Editing mode belongs to the administrator who chose it: once the
    // session ends or changes hands, the balloon only shows.
    if (m_guardar && !(common::ProgramContext::current().programa().EscribiendoAyuda && esAdministrador())) {
        m_guardar = false;
        m_textoint->setStyleSheet(QString());
    }
    m_textoint->setReadOnly(!m_guardar);
    m_cargado = true;
}

void tooltip::mostrarOcultar(bool visible)
{
    Posicioname();
    if (m_ocupado)
        return;
    m_ocupado = true;
    if (visible) {
        common::Transparente::AplicarTransparencia(this, 0);
        show();
        raise();
        m_textoint->setFocus();
        for (int alfa = 0; alfa < 260; alfa += 30) {
            common::Transparente::AplicarTransparencia(this, alfa);
            QCoreApplication::processEvents();
        }
    } else {
        common::Transparente::AplicarTransparencia(this, 0);
        hide();
    }
    m_ocupado = false;
}

std::optional<QPoint> tooltip::calcularPosicion(QPoint p, QSize b)
{
    const int arriba = p.y() - b.height() - 150;
    const int izquierda = p.x() - b.width() + 200;
    if (arriba > 0 && izquierda > 0)
        return QPoint(p.x() - b.width(), p.y() - b.height() - 150);
    if (arriba < 0 && izquierda > 0)
        return QPoint(p.x() - b.width(), p.y() + 150);
    if (arriba > 0 && izquierda < 0)
        return QPoint(p.x(), p.y() - b.height() - 150);
    if (arriba < 0 && izquierda < 0)
        return QPoint(p.x(), p.y() + 150);
    return std::nullopt;
}

void tooltip::Posicioname()
{
    if (m_ocupado)
        return;
    const QPoint cursor = QCursor::pos();
    const auto pos = calcularPosicion(cursor * TwipsPorPixel, size() * TwipsPorPixel);
    if (pos)
        move(*pos / TwipsPorPixel);
}

void tooltip::Unvisibleme()
{
    if (m_guardar && m_cargado)
        Guardarayuda();
    m_ocupado = true;
    for (int alfa = 240; alfa >= 0; alfa -= 30) {
        common::Transparente::AplicarTransparencia(this, alfa);
        QCoreApplication::processEvents();
    }
    visibleint = false;
    m_ocupado = false;
    hide();
    m_timer1->stop();
    if (hwndINT)
        hwndINT->removeEventFilter(this);
    if (m_guardar)
        deleteLater();
}

void tooltip::Guardarayuda()
{
    // The right is checked when the save acts, not only when editing began.
    if (!esAdministrador())
        return;
    QSqlDatabase db = conexionAyuda();
    if (!db.isValid())
        return;
    const QString texto = m_textoint->toHtml();
    QSqlQuery q(db);
    if (!prepararConsulta(
            q, QStringLiteral("select count(*) from ayuda where idayuda = ? and nombreformulario = ?"),
            idayuda, Nombreformulario)
        || !q.exec() || !q.next())
        return;
    const bool existe = q.value(0).toLongLong() > 0;
    QSqlQuery w(db);
    if (existe) {
        if (!w.prepare(
                QStringLiteral("update ayuda set texto = ? where idayuda = ? and nombreformulario = ?")))
            return;
        w.addBindValue(texto);
        w.addBindValue(idayuda);
        w.addBindValue(Nombreformulario);
    } else {
        if (!w.prepare(
                QStringLiteral("insert into ayuda (idayuda, nombreformulario, texto) values (?, ?, ?)")))
            return;
        w.addBindValue(idayuda);
        w.addBindValue(Nombreformulario);
        w.addBindValue(texto);
    }
    if (w.exec()) {
        m_filaExiste = true;
        m_textoint->document()->setModified(false);
    }
}

void tooltip::BorrarAyuda()
{
    if (!m_guardar || !esAdministrador())
        return;
    common::MessageRequest r;
    r.icon = common::MessageIcon::Question;
    r.buttons = common::MessageButtons::YesNo;
    r.defaultButton = common::MessageDefaultButton::Second;
    r.text = QStringLiteral("¿Desea borrar el texto de esta ayuda?");
    if (common::messages()->message(r) != common::MessageAnswer::Yes)
        return;
    if (!esAdministrador())
        return;
    QSqlDatabase db = conexionAyuda();
    if (!db.isValid())
        return;
    QSqlQuery q(db);
    if (prepararConsulta(q, QStringLiteral("delete from ayuda where idayuda = ? and nombreformulario = ?"),
                         idayuda, Nombreformulario)
        && q.exec()) {
        m_filaExiste = false;
        m_textoint->clear();
        m_textoint->document()->setModified(false);
    }
}

void tooltip::Texto(const QString &v)
{
    m_textoint->setPlainText(v);
}

bool tooltip::activarEdicion()
{
    if (!esAdministrador())
        return false;
    common::ProgramContext::current().programa().EscribiendoAyuda = true;
    setGuardar(true);
    m_textoint->setReadOnly(false);
    m_textoint->update();
    return true;
}

bool tooltip::teclaEdicion(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F3 && e->modifiers() == Qt::ControlModifier) {
        activarEdicion();
        return true;
    }
    if (e->key() == Qt::Key_F2 && e->modifiers() == Qt::NoModifier) {
        m_textoint->setAlignment(Qt::AlignJustify);
        return true;
    }
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::ShiftModifier) {
        BorrarAyuda();
        return true;
    }
    return false;
}

void tooltip::keyPressEvent(QKeyEvent *event)
{
    if (!teclaEdicion(event))
        QWidget::keyPressEvent(event);
}

void tooltip::arrastrar()
{
    if (QWindow *w = windowHandle())
        w->startSystemMove();
}

void tooltip::mousePressEvent(QMouseEvent *event)
{
    arrastrar();
    QWidget::mousePressEvent(event);
}

bool tooltip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == hwndINT && event->type() == QEvent::Leave) {
        hwndINT->removeEventFilter(this);
        Unvisibleme();
        return false;
    }
    if (watched == m_textoint && event->type() == QEvent::KeyPress)
        return teclaEdicion(static_cast<QKeyEvent *>(event));
    if ((watched == m_picture1 || watched == m_label1)
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->buttons() & Qt::LeftButton) {
            arrastrar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void mostrarAyudaIcono(const QList<QLabel *> &iconos, int indice, const QPixmap &normal,
                       const QPixmap &resaltada, const QString &formulario)
{
    tooltip *globo = tooltip::instancia();
    if (!globo || indice < 0 || indice >= iconos.size())
        return;
    globo->NoAsociar = false;
    globo->Posicioname();
    if (globo->temporizadorActivo() || globo->isVisible())
        return;
    for (int i = 0; i < iconos.size(); ++i)
        iconos[i]->setPixmap(i == indice ? resaltada : normal);
    iconos[0]->setProperty("Tag", QString::number(indice));
    globo->ayuda(indice, formulario + QStringLiteral("_?"));
    globo->Visibleme(true, iconos[indice], 500);
}

} // namespace data
