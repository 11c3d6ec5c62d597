#include "common/widgets/mysendkeys.h"

#include "common/envioteclas.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QQueue>
#include <QWidget>

namespace common::MySendkeysMOD {

namespace {

// The Qt key of a virtual key; for keys that type, the key of the
// character typed (Shift+1 is Key_Exclam, as a keyboard reports it).
int teclaQt(int tecla, const QString &texto)
{
    if (!texto.isEmpty())
        return texto.at(0).toUpper().unicode();
    if (tecla >= 112 && tecla <= 127)
        return Qt::Key_F1 + (tecla - 112);
    switch (tecla) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case kTeclaMayusculas: return Qt::Key_Shift;
    case kTeclaControl: return Qt::Key_Control;
    case kTeclaAlt: return Qt::Key_Alt;
    case 19: return Qt::Key_Pause;
    case 20: return Qt::Key_CapsLock;
    case 27: return Qt::Key_Escape;
    case 33: return Qt::Key_PageUp;
    case 34: return Qt::Key_PageDown;
    case 35: return Qt::Key_End;
    case 36: return Qt::Key_Home;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    case 41: return Qt::Key_Select;
    case 42: return Qt::Key_Printer;
    case 44: return Qt::Key_Print;
    case 45: return Qt::Key_Insert;
    case 46: return Qt::Key_Delete;
    case 47: return Qt::Key_Help;
    case 144: return Qt::Key_NumLock;
    case 145: return Qt::Key_ScrollLock;
    default: return Qt::Key_unknown;
    }
}

const QEvent::Type kAvisoTeclas = static_cast<QEvent::Type>(QEvent::registerEventType());

// One key on its way; the receiver is chosen when it arrives.
struct Tecla {
    QEvent::Type tipo;
    int tecla;
    Qt::KeyboardModifiers modificadores;
    QString texto;
    quint32 virtual_;
    quint64 numero;
};

// Holds the keys in order and, on one posted notice, hands them all to the
// focused widget, also those queued while it delivers: the keys a focus
// change sends arrive in the same round as the Tab that moved the focus.
class Repartidor : public QObject {
public:
    using QObject::QObject;

    quint64 enviados = 0;
    quint64 entregados = 0;

    void encolar(Tecla tecla)
    {
        m_cola.enqueue(std::move(tecla));
        if (!m_avisado) {
            m_avisado = true;
            QCoreApplication::postEvent(this, new QEvent(kAvisoTeclas));
        }
    }

    bool event(QEvent *event) override
    {
        if (event->type() != kAvisoTeclas)
            return QObject::event(event);
        m_avisado = false;
        // Each key leaves the queue before it is delivered: a key that runs
        // an event loop (a modal window) does not see it again.
        while (!m_cola.isEmpty()) {
            const Tecla e = m_cola.dequeue();
            entregados = e.numero;
            QWidget *destino = QApplication::activeWindow() ? QApplication::focusWidget() : nullptr;
            if (destino) {
                QKeyEvent tecla(e.tipo, e.tecla, e.modificadores, 0, e.virtual_, 0, e.texto);
                QCoreApplication::sendEvent(destino, &tecla);
            }
        }
        return true;
    }

private:
    QQueue<Tecla> m_cola;
    bool m_avisado = false;
};

Repartidor *repartidor()
{
    static QPointer<Repartidor> unico;
    if (!unico)
        unico = new Repartidor(QCoreApplication::instance());
    return unico;
}

Qt::KeyboardModifier modificador(int tecla)
{
    switch (tecla) {
    case kTeclaMayusculas: return Qt::ShiftModifier;
    case kTeclaControl: return Qt::ControlModifier;
    case kTeclaAlt: return Qt::AltModifier;
    default: return Qt::NoModifier;
    }
}

} // namespace

void EnviarTeclas(const QString &texto, bool espera)
{
    if (!QCoreApplication::instance() || !QApplication::activeWindow())
        return;
    const QList<RegistroTecla> registros = registrosTeclas(texto);
    if (registros.isEmpty())
        return;
    Repartidor *r = repartidor();
    Qt::KeyboardModifiers pulsados;
    for (const RegistroTecla &reg : registros) {
        // A modifier's own event carries the state before it, as a keyboard
        // reports it: QKeyEvent::modifiers() then shows it held on its press
        // and no longer on its release.
        const Qt::KeyboardModifiers estado = pulsados;
        if (const Qt::KeyboardModifier m = modificador(reg.tecla); m != Qt::NoModifier)
            pulsados.setFlag(m, !reg.soltar);
        const QString tecleado = textoDeTecla(reg.tecla, pulsados.testFlag(Qt::ShiftModifier));
        const int tecla = teclaQt(reg.tecla, tecleado);
        // With Ctrl or Alt a key is a command, not text.
        const QString caracter =
            pulsados.testAnyFlags(Qt::ControlModifier | Qt::AltModifier) ? QString() : tecleado;
        r->encolar({ reg.soltar ? QEvent::KeyRelease : QEvent::KeyPress, tecla, estado, caracter,
                     quint32(reg.tecla), ++r->enviados });
    }
    if (!espera)
        return;
    const quint64 ultimo = r->enviados;
    const QPointer<Repartidor> vigilado(r);
    QDeadlineTimer limite(1000);
    while (vigilado && vigilado->entregados < ultimo && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace common::MySendkeysMOD
