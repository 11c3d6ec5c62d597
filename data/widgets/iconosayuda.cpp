/*
 * Makes a window's help icons and reacts to the pointer over them. crear() puts this object on
 * each label as event filter and appends the label to a list, whose order gives the help number.
 * eventFilter() turns a pointer event back into that number for mostrar().
 */
#include "data/widgets/iconosayuda.h"

#include "common/paths.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "data/widgets/tooltip.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>

namespace data {

namespace {

QString imagenAyuda(const QString &fragmento)
{
    const QString raiz = common::ProgramContext::current().programa().LocalPath;
    return raiz.isEmpty() ? QString() : common::findInstalledFile(raiz, fragmento);
}

} // namespace

IconosAyuda::IconosAyuda(QWidget *ventana)
    : QObject(ventana)
    , m_ventana(ventana)
    , m_normal(imagenAyuda(QStringLiteral("\\datoslocales\\mask\\h\\ho1.xel")))
    , m_resaltado(imagenAyuda(QStringLiteral("\\datoslocales\\mask\\h\\h1.xel")))
{ }

QLabel *IconosAyuda::crear(QWidget *padre, int left, int top)
{
    auto *icono = new QLabel(padre);
    // The size is read before the append below, so the first icon is ayuda(0) and name and list
    // index agree.
    icono->setObjectName(QStringLiteral("ayuda(%1)").arg(m_iconos.size()));
    icono->setAttribute(Qt::WA_TranslucentBackground);
    icono->setPixmap(QPixmap(m_normal));
    icono->setGeometry(common::twipsRect(left, top, 240, 240));
    icono->setAlignment(Qt::AlignCenter);
    icono->installEventFilter(this);
    m_iconos.append(icono);
    return icono;
}

void IconosAyuda::mostrar(int i)
{
    mostrarAyudaIcono(m_iconos, i, QPixmap(m_normal), QPixmap(m_resaltado), m_ventana->objectName());
}

bool IconosAyuda::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        // The cast pointer is only compared with the list; -1 means the object is not an icon.
        const int i = int(m_iconos.indexOf(static_cast<QLabel *>(watched)));
        if (i >= 0)
            mostrar(i);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace data
