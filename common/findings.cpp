/*
 * Keeps the process-wide choice of findings sink, where null stands for the in-memory default. The
 * pointer does not own the sink, so a sink clears it on destruction if it is still installed.
 */
#include "common/findings.h"

namespace common {

namespace {

Findings *g_installed = nullptr;

} // namespace

Findings::~Findings()
{
    if (g_installed == this)
        g_installed = nullptr;
}

void MemoryFindings::AñadirError(int numero, const QString &texto)
{
    m_findings.append({ numero, texto });
}

MemoryFindings &defaultFindings()
{
    static MemoryFindings sink;
    return sink;
}

Findings *findings()
{
    return g_installed ? g_installed : &defaultFindings();
}

Findings *setFindings(Findings *sink)
{
    Findings *previous = g_installed;
    // Stored as null, so a later call reports the default as null too.
    g_installed = sink == &defaultFindings() ? nullptr : sink;
    return previous;
}

} // namespace common
