/*
 * One event filter on the application catches each label's Polish event and sets plain text,
 * unless the label carries the property that permitirTextoRico sets. That call must therefore come
 * before the label is polished.
 */
#include "common/widgets/textoplano.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QObject>

namespace common {

namespace {

constexpr const char *kTextoRico = "vennickTextoRico";

class EtiquetasTextoPlano : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Polish) {
            if (auto *etiqueta = qobject_cast<QLabel *>(objeto);
                etiqueta && !etiqueta->property(kTextoRico).toBool())
                etiqueta->setTextFormat(Qt::PlainText);
        }
        // The event is only watched, so the label still gets its own Polish handling.
        return false;
    }
};

} // namespace

void instalarEtiquetasTextoPlano(QCoreApplication &aplicacion)
{
    static const char *const kInstalado = "vennickEtiquetasTextoPlano";
    // The mark on the application keeps a second call from adding another filter.
    if (aplicacion.property(kInstalado).toBool())
        return;
    aplicacion.setProperty(kInstalado, true);
    aplicacion.installEventFilter(new EtiquetasTextoPlano(&aplicacion));
}

void permitirTextoRico(QWidget *etiqueta)
{
    if (etiqueta)
        etiqueta->setProperty(kTextoRico, true);
}

} // namespace common
