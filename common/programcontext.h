#pragma once

#include "common/cvariablesentorno.h"
#include "common/objectform.h"
#include "common/omiprograma.h"
#include "common/sessioninfo.h"

#include <QString>

#include <source_location>

namespace data {
class OConexionBasedatos;
}

namespace common {

class ReportVariableStore;
class SingleInstance;

// The programs of the suite, for the differences between them.
enum class ProgramId {
    Halvex,
    Merovane,
    Quintara,
    Tessaly,
    Pellora,
    VennickUpdate,
    Splash,
};

// "halvex", "merovane", ... "vennickupdate", "splash".
QString programIdName(ProgramId id);
// True for halvex, merovane and quintara.
bool isAnalysisProgram(ProgramId id);
// The form of the settings and program objects that the program carries.
ObjectForm objectFormOf(ProgramId id);

// The program-wide objects of one run: the program object (created first),
// the settings object, the database objects (set by the start-up code once
// the database layer makes them; owned elsewhere), the help-icon pictures
// and the session. The start-up code fills it; tests fill it on a temporary
// data root.
class ProgramContext
{
public:
    explicit ProgramContext(ProgramId program);
    ProgramContext(const ProgramContext &) = delete;
    ProgramContext &operator=(const ProgramContext &) = delete;
    ~ProgramContext();

    ProgramId program() const { return m_program; }
    QString programName() const { return programIdName(m_program); }

    OMiPrograma &programa() { return m_programa; }
    CVariablesEntorno &variablesEntorno() { return m_variables; }

    // The main database object (the main window's Miconexion) and the copy of
    // its settings; the local report database on "v2008.xel"; the help
    // database on "h2008". Not owned; empty until set.
    data::OConexionBasedatos *Miconexion = nullptr;
    data::OConexionBasedatos *copiaConexion = nullptr;
    data::OConexionBasedatos *baseDatosInformes = nullptr;
    data::OConexionBasedatos *baseDatosAyuda = nullptr;
    // The local catalogue of analyses ("a2008.xel" or "a2007.xel"), which
    // the companies workspace makes and points at the file of the selected
    // model's plan. Not owned; empty until the workspace sets it.
    data::OConexionBasedatos *baseDatosLocal = nullptr;
    // The report-variable store over baseDatosInformes, which the program
    // makes (workspace's store); not owned; empty until the start-up sets it.
    ReportVariableStore *variablesInformes = nullptr;

    // The program's single-instance channel, when the start-up made one.
    SingleInstance *singleInstance = nullptr;

    static constexpr QStringView ReportDatabaseName = u"v2008.xel";
    static constexpr QStringView HelpDatabaseName = u"h2008";
    static constexpr QStringView LocalDataFolder = u"datoslocales";

    // The help-icon pictures: the normal one and the highlighted one. Empty
    // until setHelpIconPaths, which the start-up calls once the main window
    // shows (LocalPath is set by then).
    QString helpIcon() const { return m_helpIcon; }
    QString helpIconHighlighted() const { return m_helpIconHighlighted; }
    // Forms both from programa().LocalPath: "\datoslocales\mask\h\ho.xel"
    // and "\datoslocales\mask\h\h.xel".
    void setHelpIconPaths();

    // The signed-in user; "nobody" unless a session is set. Not owned.
    const SessionInfo &session() const;
    void setSession(const SessionInfo *session) { m_session = session; }

    // The context of the running program, for windows and the start-up;
    // engines take their inputs as arguments. Asking with none installed is a
    // programming error, reported with the caller's place: debug builds stop
    // with a fatal message; release builds log it (qCritical) and throw
    // std::logic_error, which the procedures' error traps report.
    static ProgramContext &current(std::source_location caller = std::source_location::current());
    // Installs a context (nullptr: none) and returns the one installed before
    // (nullptr when there was none). A context that is destroyed while
    // installed uninstalls itself.
    static ProgramContext *setCurrent(ProgramContext *context);

private:
    ProgramId m_program;
    OMiPrograma m_programa;
    CVariablesEntorno m_variables;
    QString m_helpIcon;
    QString m_helpIconHighlighted;
    const SessionInfo *m_session = nullptr;
};

} // namespace common
