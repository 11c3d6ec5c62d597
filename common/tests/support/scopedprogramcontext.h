#pragma once

#include "common/programcontext.h"

namespace testsupport {

// A program context of the test's own, installed while the object lives; the
// one installed before comes back afterwards.
class ScopedProgramContext
{
public:
    explicit ScopedProgramContext(common::ProgramId program = common::ProgramId::Halvex)
        : m_context(program)
        , m_previous(common::ProgramContext::setCurrent(&m_context))
    { }
    ~ScopedProgramContext() { common::ProgramContext::setCurrent(m_previous); }
    ScopedProgramContext(const ScopedProgramContext &) = delete;
    ScopedProgramContext &operator=(const ScopedProgramContext &) = delete;

    common::ProgramContext &context() { return m_context; }

private:
    common::ProgramContext m_context;
    common::ProgramContext *m_previous;
};

} // namespace testsupport
