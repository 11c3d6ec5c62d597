/*
 * Closes the program's windows in the reverse of the order they were created. A filter on the
 * application notes windows at their creation, ventanasCargadas merges those notes with Qt's own
 * list of top-level widgets, and DescargarTodo walks the result from its end. Closing a Conexion
 * starts that walk for the others. Living Conexion objects also stand in a shared list, whose
 * newest entry actual() returns.
 */
#include "shell/widgets/conexion.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPointer>

namespace shell {

namespace {

// Notes every window when it is created (QEvent::Create reaches the
// application's filters from the widget's constructor).
class SeguidorVentanas : public QObject
{
public:
    QList<QPointer<QWidget>> ventanas;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the QWidget part of the object exists at this moment, so nothing here may cast to a
        // derived class.
        if (event->type() == QEvent::Create && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow())
                ventanas.append(widget);
        }
        return false;
    }
};

SeguidorVentanas *seguidor()
{
    static QPointer<SeguidorVentanas> instancia;
    // Without an application object this returns null and a later call tries again. The
    // application owns the filter, and the QPointer turns null once that is deleted.
    if (!instancia && qApp) {
        instancia = new SeguidorVentanas;
        instancia->setParent(qApp);
        qApp->installEventFilter(instancia);
    }
    return instancia;
}

QList<Conexion *> &conexionesCargadas()
{
    static QList<Conexion *> lista;
    return lista;
}

QColor colorPrograma(common::ProgramId programa)
{
    switch (programa) {
    case common::ProgramId::Halvex:
        return QColor(0x1F, 0x5F, 0xA8);
    case common::ProgramId::Merovane:
        return QColor(0x2E, 0x8B, 0x57);
    case common::ProgramId::Quintara:
        return QColor(0xB0, 0x5A, 0x1E);
    default:
        return QColor(0x55, 0x55, 0x66);
    }
}

} // namespace

void seguirVentanasCargadas()
{
    seguidor();
}

QList<QWidget *> ventanasCargadas()
{
    QList<QWidget *> seguidas;
    if (SeguidorVentanas *s = seguidor()) {
        s->ventanas.removeIf([](const QPointer<QWidget> &v) { return v.isNull(); });
        for (const QPointer<QWidget> &v : std::as_const(s->ventanas)) {
            if (v->isWindow() && v->windowType() != Qt::Desktop && !seguidas.contains(v.data()))
                seguidas.append(v.data());
        }
    }
    // Windows the filter missed go first, so the backward walk closes them last: with X missed and
    // A, B, C noted, the list is X, A, B, C and the closing order C, B, A, X.
    QList<QWidget *> resultado;
    const QWidgetList todas = QApplication::topLevelWidgets();
    for (QWidget *v : todas) {
        if (v->windowType() != Qt::Desktop && !seguidas.contains(v))
            resultado.append(v);
    }
    resultado.append(seguidas);
    return resultado;
}

bool DescargarTodo(const QWidget *excepto)
{
    const QList<QWidget *> ventanas = ventanasCargadas();
    // Guarded pointers, because closing one window may delete others in the list. The list is
    // taken before the first close, so windows opened meanwhile are not visited.
    QList<QPointer<QWidget>> pendientes;
    for (QWidget *v : ventanas)
        pendientes.append(v);
    bool todas = true;
    for (qsizetype i = pendientes.size() - 1; i >= 0; --i) {
        QWidget *ventana = pendientes.at(i);
        // Gone already (closing an earlier one may take others with it).
        if (!ventana || ventana == excepto)
            continue;
        // Only a window the user sees can hold the close up.
        if (!ventana->close() && ventana->isVisible())
            todas = false;
    }
    return todas;
}

Conexion::Conexion(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    // If following starts only here, this window itself is not noted: the QWidget constructor has
    // already sent its creation event.
    seguirVentanasCargadas();
    setObjectName(QStringLiteral("Conexion"));
    setWindowIcon(iconoPrograma(common::ProgramContext::current().program()));
    conexionesCargadas().append(this);
}

Conexion::~Conexion()
{
    conexionesCargadas().removeAll(this);
}

Conexion *Conexion::actual()
{
    const QList<Conexion *> &lista = conexionesCargadas();
    return lista.isEmpty() ? nullptr : lista.constLast();
}

QIcon Conexion::iconoPrograma(common::ProgramId programa)
{
    const QString nombre = common::programIdName(programa);
    const QString inicial = nombre.isEmpty() ? QStringLiteral("V") : nombre.left(1).toUpper();
    QIcon icono;
    for (int lado : { 16, 32, 48 }) {
        QPixmap dibujo(lado, lado);
        dibujo.fill(Qt::transparent);
        QPainter painter(&dibujo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QColor color = colorPrograma(programa);
        painter.setPen(QPen(color.darker(140), 1));
        painter.setBrush(color);
        // The half-pixel inset centres the one-pixel outline on whole pixels. At side 32 the
        // corner radius is 6.4 and the letter 21 pixels high.
        painter.drawRoundedRect(QRectF(0.5, 0.5, lado - 1, lado - 1), lado / 5.0, lado / 5.0);
        QFont letra(QStringLiteral("DejaVu Sans"));
        letra.setBold(true);
        letra.setPixelSize(lado * 2 / 3);
        painter.setFont(letra);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, lado, lado), Qt::AlignCenter, inicial);
        painter.end();
        icono.addPixmap(dibujo);
    }
    return icono;
}

void Conexion::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A second close arriving during the walk stops here instead of starting another walk. The
    // walk's result is dropped, so a window that refuses does not keep this one open.
    if (m_descargando)
        return;
    m_descargando = true;
    static_cast<void>(DescargarTodo(this));
    m_descargando = false;
}

} // namespace shell
