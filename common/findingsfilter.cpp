/*
 * Passes findings on to another sink, dropping repeats while held. The base is kept by reference
 * and must outlive the filter.
 */
#include "common/findingsfilter.h"

namespace common {

FindingsFilter::FindingsFilter(Findings &base)
    : m_base(base)
{ }

void FindingsFilter::hold()
{
    m_held = true;
}

void FindingsFilter::release()
{
    m_held = false;
    m_vistos.clear();
}

void FindingsFilter::AñadirError(int numero, const QString &texto)
{
    if (m_held) {
        const QPair<int, QString> clave(numero, texto);
        // Number and text must both match, so one check reporting two texts passes twice.
        if (m_vistos.contains(clave))
            return;
        m_vistos.append(clave);
    }
    m_base.AñadirError(numero, texto);
}

} // namespace common
