#pragma once

#include "common/omiprograma.h"

#include <QList>

namespace testsupport {

// Records the process ends asked for (common::setProcessTerminator) while it
// lives, so that a test goes on past KillPrograma; the terminator installed
// before comes back when it goes.
class TerminadorPrueba
{
public:
    TerminadorPrueba()
        : m_previo(common::setProcessTerminator([this](int codigo) { codigos << codigo; }))
    { }
    ~TerminadorPrueba() { common::setProcessTerminator(m_previo); }
    TerminadorPrueba(const TerminadorPrueba &) = delete;
    TerminadorPrueba &operator=(const TerminadorPrueba &) = delete;

    QList<int> codigos;

private:
    common::ProcessTerminator m_previo;
};

} // namespace testsupport
