/*
 * Keeps the running program's context reachable from anywhere through one process-wide pointer,
 * and maps program identifiers to their names and forms. setCurrent installs a context and
 * current() hands it out, failing loudly when there is none. The pointer does not own its context:
 * whoever made it keeps it alive while it is installed.
 */
#include "common/programcontext.h"

#include "common/paths.h"

#include <QtGlobal>

#include <stdexcept>

namespace common {

namespace {

// Returns the pointer by reference, so that setCurrent and the destructor can assign through it.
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
    // Reached by a value that is none of the enumerators, such as a converted number.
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
    // Leaves the pointer alone when another context has been installed since.
    if (installed() == this)
        installed() = nullptr;
}

void ProgramContext::setHelpIconPaths()
{
    // Built from LocalPath as it is now; call this again after that path changes.
    m_helpIcon = joinPath(m_programa.LocalPath, QStringLiteral("\\datoslocales\\mask\\h\\ho.xel"));
    m_helpIconHighlighted = joinPath(m_programa.LocalPath, QStringLiteral("\\datoslocales\\mask\\h\\h.xel"));
}

const SessionInfo &ProgramContext::session() const
{
    // Without a session the shared nobody object stands in, so callers need no null test.
    return m_session ? *m_session : nobody();
}

ProgramContext &ProgramContext::current(std::source_location caller)
{
    if (ProgramContext *context = installed())
        return *context;
    const QString text
        = QStringLiteral("No hay un contexto de programa instalado (pedido desde %1, %2:%3)")
              .arg(QString::fromUtf8(caller.function_name()), QString::fromUtf8(caller.file_name()))
              .arg(caller.line());
#ifdef NDEBUG
    qCritical("%s", qUtf8Printable(text));
    // Release builds throw, so a caller can still catch the error; debug builds end at once in
    // qFatal.
    throw std::logic_error(text.toStdString());
#else
    qFatal("%s", qUtf8Printable(text));
#endif
}

// Returns the previous context, possibly null, so that the caller can put it back later; it must
// still exist then.
ProgramContext *ProgramContext::setCurrent(ProgramContext *context)
{
    ProgramContext *previous = installed();
    installed() = context;
    return previous;
}

} // namespace common
