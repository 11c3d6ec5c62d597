/*
 * Answers the program's questions about files, folders, drives and the account, and opens
 * documents or ends the process. File tests and deletion share one wildcard matcher; opening and
 * ending go through replaceable process-wide functions, where an empty one means the built-in way.
 * Many methods trap their exceptions and return a fallback, and the object's form decides in
 * several of them whether a message is shown first. The public path fields start empty and must be
 * filled before the methods that read them are called.
 */
#include "common/omiprograma.h"
#include "common/programcontext.h"

#include "common/errortrap.h"
#include "common/numberlocale.h"
#include "common/procesos.h"
#include "common/singleinstance.h"
#include "common/specialfolders.h"
#include "common/vberror.h"
#include "common/vbformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace common {

namespace {

// xdg-open fails within moments when no program handles the document; on a
// desktop without a session service it keeps waiting on the program it
// started, so one still running after the limit counts as handed over.
constexpr int OpenerWaitMs = 3000;

// An exit code of 0 or a run past the time limit is success; other outcomes, such as a failed
// start, are not. Events are handled during the wait, so other slots may run before this returns.
bool defaultOpener(const QString &document)
{
    ToolRun opener(QStringLiteral("xdg-open"), { document });
    opener.setTimeLimit(OpenerWaitMs);
    opener.setLetEventsRun(true);
    switch (opener.run()) {
    case ToolRun::Outcome::Finished:
        return opener.exitCode() == 0;
    case ToolRun::Outcome::TimedOut:
        return true;
    default:
        return false;
    }
}

// Stays empty until one is installed; openDocument takes empty as the sign to use defaultOpener.
DocumentOpener &currentOpener()
{
    static DocumentOpener opener;
    return opener;
}

ProcessTerminator &currentTerminator()
{
    static ProcessTerminator terminator;
    return terminator;
}

// "*" and "?" of a Windows file pattern, without regard to case; a trailing
// ".*" also matches a name without extension, as "*.*" matches every name.
QRegularExpression wildcardExpression(const QString &pattern)
{
    // "datos.*" becomes "datos(\..*)?", which matches "datos", "datos.ini" and "DATOS.TXT" but not
    // "datos2.ini". Other characters are escaped, so the dot in "*.ini" is a real dot.
    QString expression;
    QString body = pattern;
    const bool anyExtension = body.endsWith(QLatin1String(".*"));
    if (anyExtension)
        body.chop(2);
    for (QChar c : body) {
        if (c == u'*')
            expression += QStringLiteral(".*");
        else if (c == u'?')
            expression += u'.';
        else
            expression += QRegularExpression::escape(QString(c));
    }
    if (anyExtension)
        expression += QStringLiteral("(\\..*)?");
    // Anchored at both ends, otherwise a pattern would also match names that merely contain it.
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::CaseInsensitiveOption);
}

// The files and folders that match a path whose last component may hold
// wildcards; "\" separates as "/" does. A path ending in a separator matches
// nothing.
QStringList matchingEntries(const QString &path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    const qsizetype slash = p.lastIndexOf(u'/');
    // No separator means the current folder. A separator in first place means the root, where
    // left(0) would give an empty folder name.
    const QString folder
        = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : p.left(slash));
    const QString name = p.mid(slash + 1);
    if (name.isEmpty())
        return {};
    const QDir dir(folder);
    const bool wildcards = name.contains(u'*') || name.contains(u'?');
    // A plain name that exists is answered without listing the folder. If it doesn't exist as
    // written, the scan below still finds it in other case, so "DATOS.INI" finds "datos.ini", and
    // may return several entries. "." and ".." match nothing.
    if (!wildcards && QFileInfo::exists(dir.filePath(name)) && name != QLatin1String(".")
        && name != QLatin1String(".."))
        return { dir.filePath(name) };
    const QRegularExpression expression = wildcardExpression(name);
    QStringList result;
    const QStringList entries
        = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (expression.match(entry).hasMatch())
            result.append(dir.filePath(entry));
    }
    return result;
}

// Call it only inside a catch block: the bare throw raises the exception being handled again to
// learn its type, and without one the program would terminate. Number and description are joined
// with no space between them.
QString errorNumberAndDescription()
{
    try {
        throw;
    } catch (const VbError &error) {
        return QString::number(error.number()) + error.description();
    } catch (...) {
        return QString::number(VbError::InvalidProcedureCall) + currentErrorDescription();
    }
}

} // namespace

DocumentOpener setDocumentOpener(DocumentOpener opener)
{
    // The old function is moved out before the new one goes in, so the caller can put it back
    // later.
    DocumentOpener previous = std::move(currentOpener());
    currentOpener() = std::move(opener);
    return previous;
}

bool openDocument(const QString &document)
{
    const DocumentOpener &opener = currentOpener();
    return opener ? opener(document) : defaultOpener(document);
}

ProcessTerminator setProcessTerminator(ProcessTerminator terminator)
{
    ProcessTerminator previous = std::move(currentTerminator());
    currentTerminator() = std::move(terminator);
    return previous;
}

OMiPrograma::OMiPrograma(ObjectForm form)
    : m_form(form)
{ }

// Finds out by really loading the library, so its start-up code runs before it is unloaded again.
// A blank name is answered without trying.
bool OMiPrograma::ExisteComponente(const QString &nombrecomponente)
{
    try {
        if (nombrecomponente.trimmed().isEmpty())
            return false;
        QLibrary library(nombrecomponente);
        if (!library.load())
            return false;
        library.unload();
        return true;
    } catch (...) {
        return false;
    }
}

bool OMiPrograma::Existefichero(const QString &PathFichero)
{
    try {
        return !matchingEntries(PathFichero).isEmpty();
    } catch (...) {
        // After an error the earlier forms answer False in silence, while the current one shows
        // the message and answers True. True is therefore no proof that the file is there.
        if (isEarlierForm(m_form))
            return false;
        msgBox(errorNumberAndDescription());
        return true;
    }
}

void OMiPrograma::CargarSimboloMoneda()
{
    m_simboloMoneda = NumberLocale::current().currencySymbol;
}

QString OMiPrograma::SimboloMoneda()
{
    // Once a symbol is kept, a later setCurrent no longer changes the answer. An empty symbol is
    // not kept in effect: it is looked up again at each call.
    if (!m_simboloMoneda.isEmpty())
        return m_simboloMoneda;
    try {
        CargarSimboloMoneda();
    } catch (...) {
        m_simboloMoneda = QStringLiteral("€");
    }
    return m_simboloMoneda;
}

QString OMiPrograma::CarpetaTemporal()
{
    QString folder = QDir::tempPath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString OMiPrograma::GetSpecialFolderPath(int SFolder)
{
    // Both forms show this message.
    return trappedWithPrefix(
        u"Error en GetSpecialFolderPath:", QString(),
        [&]() -> QString {
            // The range test comes first, so the numbers in the switch are reached only by indexes
            // outside the list. Negative ones end in the default.
            if (SFolder >= 0 && SFolder < SpecialFolderCount)
                return specialFolderPath(SFolder);
            switch (SFolder) {
            case 40:
                return CarpetaTemporal();
            case 41:
                return folderForCsidl(CsidlTemplates);
            case 42:
                return folderForCsidl(CsidlWindows);
            default:
                return QString();
            }
        },
        MessageIcon::Critical);
}

QString OMiPrograma::DirectorioSistema(int directorio)
{
    auto body = [&] {
        // In the updater's form 43 goes on to GetSpecialFolderPath, which has no case for it and
        // gives empty text.
        if (directorio == 43 && m_form != ObjectForm::VennickUpdate)
            return VennickData_Path;
        return GetSpecialFolderPath(directorio);
    };
    if (isEarlierForm(m_form)) {
        try {
            return body();
        } catch (...) {
            return QString();
        }
    }
    return trappedWithPrefix(QString(u"Error en DirectorioSistema:" + QString::number(directorio) + u'.'),
                             QString(), body, MessageIcon::Exclamation);
}

bool OMiPrograma::Shell(const QString &app, qint64 hwnd, const QString &Parametros)
{
    Q_UNUSED(hwnd)
    auto startProgram = [&](const QString &program) {
        // With "/" as the working folder, relative paths inside Parametros are resolved from there
        // and not from the caller's folder. Double quotes keep a parameter with spaces together.
        return QProcess::startDetached(program, QProcess::splitCommand(Parametros), QDir::rootPath());
    };
    auto body = [&]() -> bool {
        if (app.trimmed().isEmpty())
            return false;
        const QUrl url(app);
        // Only http and https go to the opener as addresses; a text with another scheme is treated
        // as a file name below.
        const QString scheme = url.scheme().toLower();
        if (app.contains(QLatin1String("://"))
            && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            return openDocument(app);
        const QFileInfo info(app);
        if (info.exists()) {
            // Folders usually carry the execute bit too, so isFile keeps them out of the program
            // branch. Parametros is used only for programs; a document or folder is opened without
            // it.
            if (info.isFile() && info.isExecutable())
                return startProgram(info.absoluteFilePath());
            return openDocument(info.absoluteFilePath());
        }
        // A bare name is looked up on the PATH only after the test for a file of that name in the
        // current folder.
        if (!app.contains(u'/')) {
            const QString program = QStandardPaths::findExecutable(app);
            if (!program.isEmpty())
                return startProgram(program);
        }
        // A document or program that does not exist.
        return false;
    };
    try {
        return body();
    } catch (...) {
        if (!isEarlierForm(m_form))
            showErrorWithPrefix(u"eeor:", currentErrorDescription(), MessageIcon::None);
        return false;
    }
}

bool OMiPrograma::Depuracion() const
{
    // Blanks around the value are ignored, so " 0 " is off; a word such as "no" counts as on.
    const QString flag = qEnvironmentVariable("VENNICK_DEPURACION").trimmed();
    return !flag.isEmpty() && flag != QLatin1String("0");
}

QString OMiPrograma::Windows_NombreCuenta()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it has no fixed limit, and the fixed size then takes over.
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry {};
    passwd *found = nullptr;
    // getpwuid_r also returns 0 when the account has no entry, so found must be tested as well.
    // The name points into buffer and is copied into the QString before buffer goes away. The
    // variable USER is the fallback.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

bool OMiPrograma::Windows_UsuarioAdministrador()
{
    if (::geteuid() == 0)
        return true;
    long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    group entry {};
    group *found = nullptr;
    // A system without this group gives False for everyone but root.
    if (::getgrnam_r("sudo", &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    const gid_t admin = found->gr_gid;
    // The list of supplementary groups need not hold the effective group, so that one is compared
    // separately.
    if (::getegid() == admin)
        return true;
    // A size of 0 only asks for the number of groups; the second call fills the list. If that call
    // fails, n is negative and the loop does not run.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> memberOf(static_cast<std::size_t>(count));
    const int n = ::getgroups(count, memberOf.data());
    for (int i = 0; i < n; ++i) {
        if (memberOf[static_cast<std::size_t>(i)] == admin)
            return true;
    }
    return false;
}

void OMiPrograma::ConcederPermisosXel(const QString &NombreCuenta)
{
    if (NombreCuenta.trimmed().isEmpty() || NombreCuenta.contains(u'"')) {
        msgBox(QStringLiteral("Debes introducir un nombre de cuenta válido"), vbInformation);
        return;
    }
    // Nothing is granted: the data root and the installation are kept at
    // mode 0600/0700 for their owner, and rights for another account would
    // expose the connection files and local databases. No caller relies on
    // the grant.
}

bool OMiPrograma::BorrarFichero(const QString &path)
{
    try {
        QStringList files;
        for (const QString &entry : matchingEntries(path)) {
            if (!QFileInfo(entry).isDir())
                files.append(entry);
        }
        // An empty list must be caught here, because the loop below would otherwise report success
        // without deleting anything.
        if (files.isEmpty())
            return false;
        bool all = true;
        // The removal stands to the left of && so that each file is tried even after one has
        // failed.
        for (const QString &file : files)
            all = QFile::remove(file) && all;
        return all;
    } catch (...) {
        return false;
    }
}

// Reads LocalPath, which must be set by then. An unknown type or an error counts as yes, the
// cautious answer.
bool OMiPrograma::InstaladoEnUnidaddeRED()
{
    try {
        const std::optional<DriveType> type = m_driveProbe.typeOf(LocalPath);
        if (!type)
            return true;
        switch (*type) {
        case DriveType::Removable:
        case DriveType::Remote:
        case DriveType::CdRom:
        case DriveType::RamDisk:
            return true;
        default:
            return false;
        }
    } catch (...) {
        return true;
    }
}

bool OMiPrograma::EsUnidaddeRED(const QString &path)
{
    try {
        const std::optional<DriveType> type = m_driveProbe.typeOf(path);
        if (!type)
            return true;
        // Unlike InstaladoEnUnidaddeRED, a removable drive counts as local here, while CD-ROM and
        // RAM drives give True in both.
        return *type != DriveType::Removable && *type != DriveType::Fixed;
    } catch (...) {
        return true;
    }
}

bool OMiPrograma::MaximizarVentana(const QString &NombreVentana, bool Maximizar)
{
    try {
        // Without Maximizar the request is None, so the call just tells whether the window is
        // registered.
        return findRegisteredWindow(NombreVentana, Maximizar ? ShowRequest::Maximised : ShowRequest::None);
    } catch (...) {
        return false;
    }
}

QVariant OMiPrograma::FechaLarga(const QDate &Fecha)
{
    try {
        if (!Fecha.isValid())
            return QVariant();
        // The parts are formatted one by one, so the joining "de" never passes through a pattern.
        return QVariant(Format(Fecha, QStringLiteral("dd")) + QStringLiteral(" de ")
                        + Format(Fecha, QStringLiteral("mmmm")) + QStringLiteral(" de ")
                        + Format(Fecha, QStringLiteral("yyyy")));
    } catch (...) {
        return QVariant();
    }
}

// The first two ways out return to the caller, so code behind the call can still run. In a
// debugging run the event loop is only told to quit, and an installed terminator may come back.
// Otherwise, and after an exception from either, _exit ends the process without destructors,
// atexit handlers or flushing of stdio buffers.
void OMiPrograma::KillPrograma()
{
    try {
        if (Depuracion() && QCoreApplication::instance()) {
            QCoreApplication::exit(0);
            return;
        }
        const ProcessTerminator &terminator = currentTerminator();
        if (terminator) {
            terminator(0);
            return;
        }
    } catch (...) { }
    ::_exit(0);
}

QString OMiPrograma::LetraUnidadPath(const QString &path)
{
    // The earlier forms give empty text on an error, while the current one also names the path in
    // a message.
    if (isEarlierForm(m_form)) {
        try {
            return driveRootText(path);
        } catch (...) {
            return QString();
        }
    }
    return trappedWithPrefix(
        QString(u"Error en LetraUnidadPath: '" + path + u"' ::"), QString(),
        [&] { return driveRootText(path); }, MessageIcon::Critical);
}

QString breakEvenPicturePath(const OMiPrograma &programa, qint32 escenario)
{
    // Scenario 3 gives LocalPath_UAC followed by "/preview/pm3". The folder is neither checked nor
    // created here.
    return programa.LocalPath_UAC + QStringLiteral("/preview/pm") + QString::number(escenario);
}

QString breakEvenPicturePath(qint32 escenario)
{
    return breakEvenPicturePath(ProgramContext::current().programa(), escenario);
}

} // namespace common
