#include "common/programcontext.h"

#include "common/paths.h"

#include <memory>

namespace common {

namespace {

ProgramContext *&installed()
{
    static ProgramContext *context = nullptr;
    return context;
}

const NobodySession &nobody()
{
    static const NobodySession session;
    return session;
}

} // namespace

QString programIdName(ProgramId id)
{
    switch (id) {
    case ProgramId::Halvex:
        return QStringLiteral("halvex");
    case ProgramId::Merovane:
        return QStringLiteral("merovane");
    case ProgramId::Quintara:
        return QStringLiteral("quintara");
    case ProgramId::Tessaly:
        return QStringLiteral("tessaly");
    case ProgramId::Pellora:
        return QStringLiteral("pellora");
    case ProgramId::VennickUpdate:
        return QStringLiteral("vennickupdate");
    case ProgramId::Splash:
        return QStringLiteral("splash");
    }
    return QString();
}

bool isAnalysisProgram(ProgramId id)
{
    return id == ProgramId::Halvex || id == ProgramId::Merovane || id == ProgramId::Quintara;
}

ObjectForm objectFormOf(ProgramId id)
{
    switch (id) {
    case ProgramId::Tessaly:
        return ObjectForm::Tessaly;
    case ProgramId::VennickUpdate:
        return ObjectForm::VennickUpdate;
    default:
        return ObjectForm::Current;
    }
}

ProgramContext::ProgramContext(ProgramId program)
    : m_program(program)
    , m_programa(objectFormOf(program))
    , m_variables(objectFormOf(program))
{ }

ProgramContext::~ProgramContext()
{
    if (installed() == this)
        installed() = nullptr;
}

void ProgramContext::setHelpIconPaths()
{
    m_helpIcon = joinPath(m_programa.LocalPath, QStringLiteral("\\datoslocales\\mask\\h\\ho.xel"));
    m_helpIconHighlighted = joinPath(m_programa.LocalPath, QStringLiteral("\\datoslocales\\mask\\h\\h.xel"));
}

const SessionInfo &ProgramContext::session() const
{
    return m_session ? *m_session : nobody();
}

ProgramContext &ProgramContext::current()
{
    if (ProgramContext *context = installed())
        return *context;
    static const std::unique_ptr<ProgramContext> fallback
        = std::make_unique<ProgramContext>(ProgramId::Halvex);
    return *fallback;
}

ProgramContext *ProgramContext::setCurrent(ProgramContext *context)
{
    ProgramContext *previous = installed();
    installed() = context;
    return previous;
}

} // namespace common
