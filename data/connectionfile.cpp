/*
 * Locates, creates and reads connection files, whose contents go through a XelCIA4 store. The
 * static functions work out folders, file names and templates, and createFromTemplate copies a
 * template's content into a new file. The readers all go through value() on the member store,
 * where an absent key comes back as XelCIA4::missingValue(); valueOrEmpty turns that into an empty
 * text, which wholeNumber reads as 0. Changes are written by setValue and
 * appendGatewayLineIfMissing.
 */
#include "data/connectionfile.h"

#include "common/dataroot.h"
#include "common/dayserial.h"
#include "common/installationsettings.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace data {

namespace {

// The numeric value of a text read with Val, rounded half to even; 0 when
// the text holds no number or the value does not fit.
qint32 wholeNumber(const QString &text)
{
    double value = 0.0;
    try {
        value = common::Val(text);
    } catch (const common::VbError &) {
        return 0;
    }
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is tested after
    // rounding and before the cast, because converting a double that does not fit a qint32 is
    // undefined.
    value = common::roundHalfEven(value);
    if (!std::isfinite(value) || value < double(std::numeric_limits<qint32>::min())
        || value > double(std::numeric_limits<qint32>::max()))
        return 0;
    return qint32(value);
}

} // namespace

QString ConnectionFile::connectionsFolder(const QString &dataRoot)
{
    const QString root = dataRoot.isEmpty() ? common::defaultDataRoot() : dataRoot;
    return QDir::cleanPath(root + u'/' + FolderName);
}

// mkpath also succeeds when the folder is already there, so an existing folder has its permissions
// set again to the owner alone. False means that either step failed.
bool ConnectionFile::makeConnectionsFolder(const QString &dataRoot)
{
    const QString folder = connectionsFolder(dataRoot);
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString ConnectionFile::templatePath(const QString &installationFolder)
{
    return QDir::cleanPath(installationFolder + u'/' + FolderName + u'/' + TemplateFileName);
}

QString ConnectionFile::templatePath(const QString &installationFolder, const QString &program)
{
    // The program's own template has the program name followed by TemplateFileName from its first
    // dot on. It is used just when that name passes isSafeFileName and the file exists; otherwise
    // the common template is returned, whether or not it exists.
    const QString name = program + TemplateFileName.mid(TemplateFileName.indexOf(u'.'));
    if (!program.isEmpty() && isSafeFileName(name)) {
        const QString path = QDir::cleanPath(installationFolder + u'/' + FolderName + u'/' + name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return templatePath(installationFolder);
}

bool ConnectionFile::isSafeFileName(QStringView name)
{
    return common::isSafeFileName(name);
}

// Joins a file name to the folder, and answers an empty path when the folder is empty, the name is
// refused or a link leads elsewhere. Callers must test for empty before opening the result.
QString ConnectionFile::pathInFolder(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || !isSafeFileName(name))
        return QString();
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = base + u'/' + name;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // A link may point anywhere: its target must lie in the same folder.
        const QString target = QFileInfo(info.symLinkTarget()).absolutePath();
        // Both folders are compared in canonical form, so a folder reached through links of its
        // own still matches. An empty canonical base means the folder does not exist, and must be
        // refused before two empty paths could compare equal.
        const QString canonicalBase = QFileInfo(base).canonicalFilePath();
        if (canonicalBase.isEmpty() || QFileInfo(target).canonicalFilePath() != canonicalBase)
            return QString();
    }
    return path;
}

QString ConnectionFile::newFileName(const QDateTime &now)
{
    // The name is the day serial, a hyphen and the whole seconds since midnight: at 01:00:05 the
    // second part is 3605. Milliseconds are dropped.
    const qint64 day = qint64(common::toDaySerial(now.date()));
    const int seconds = now.time().msecsSinceStartOfDay() / 1000;
    return QString::number(day) + u'-' + QString::number(seconds) + Extension;
}

void ConnectionFile::prepareStore(XelCIA4 &store, const common::InstallationSettings &settings)
{
    store.setFraseClave(settings.storePassPhrase());
    store.setClaveSecundaria(settings.storeSecondKey());
    store.resetOptions();
}

// Creates path with the template's content and never replaces a file found there. The one store
// serves both files in turn and is closed on the paths that opened it; *error is set just for
// Failed.
ConnectionFile::Creation ConnectionFile::createFromTemplate(XelCIA4 &store, const QString &templateFile,
                                                            const QString &path, QString *error)
{
    const auto fail = [&store, error](const QString &text) {
        store.Cerrar();
        if (error)
            *error = text;
        return Creation::Failed;
    };
    const QFileInfo target(path);
    // exists() follows links and is false for a link whose target is gone, so isSymLink is asked
    // too; such a link also counts as existing.
    if (target.exists() || target.isSymLink())
        return Creation::Existing;
    if (store.Abrir(templateFile, 2) != XelCIA4::Abierto)
        return fail(QStringLiteral("No se puede leer la plantilla de conexión %1").arg(templateFile));
    // The content must be taken before the next Abrir, which points the same store at the new
    // file.
    const QString content = store.Contenido();
    const qint32 opened = store.Abrir(path, 0);
    if (opened == XelCIA4::Abierto) {
        // Made by someone else meanwhile: theirs stays.
        store.Cerrar();
        return Creation::Existing;
    }
    // NoExiste is the expected answer here, since the file is still to be made; other results are
    // failures.
    if (opened != XelCIA4::NoExiste)
        return fail(store.lastError());
    // setContenido's outcome is read from lastError, where an empty text means success.
    store.setContenido(content);
    if (!store.lastError().isEmpty())
        return fail(store.lastError());
    store.Cerrar();
    return Creation::Created;
}

// Matches the catalogue name, trimmed and in lower case, against the known programs; an empty
// result means that the database belongs to none of them.
QString ConnectionFile::programOfDatabase(const QString &catalogue)
{
    const QString name = catalogue.trimmed().toLower();
    for (const common::ProgramId id :
         { common::ProgramId::Halvex, common::ProgramId::Merovane, common::ProgramId::Quintara }) {
        if (name == common::programIdName(id))
            return name;
    }
    return QString();
}

QString ConnectionFile::programDisplayName(const QString &program)
{
    if (program.isEmpty())
        return program;
    // Just the first letter changes: "abc" becomes "Abc".
    return program.left(1).toUpper() + program.mid(1);
}

bool ConnectionFile::isSystemDatabase(const QString &name)
{
    static const QStringList sistema { QStringLiteral("mysql"),
                                       QStringLiteral("information_schema"),
                                       QStringLiteral("performance_schema"),
                                       QStringLiteral("sys"),
                                       QStringLiteral("postgres"),
                                       QStringLiteral("template0"),
                                       QStringLiteral("template1") };
    return sistema.contains(name.trimmed().toLower());
}

bool ConnectionFile::isThisComputer(const QString &server, const QString &computerName)
{
    // "localhost" reaches the same server as 127.0.0.1.
    if (server == QLatin1String("127.0.0.1") || server.trimmed().compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QString name = computerName.trimmed().toLower();
    // An empty computer name matches nothing; without that test an empty server would count as
    // this computer.
    return !name.isEmpty() && server.trimmed().toLower() == name;
}

QString ConnectionFile::value(QStringView key) const
{
    return m_store.Leer(key.toString());
}

bool ConnectionFile::contains(QStringView key) const
{
    // A key that is present with an empty value counts as contained; valueOrEmpty does not tell
    // the two cases apart.
    return value(key) != XelCIA4::missingValue();
}

bool ConnectionFile::setValue(QStringView key, const QString &value)
{
    return m_store.Escribir(key.toString(), value);
}

QString ConnectionFile::valueOrEmpty(QStringView key) const
{
    const QString text = value(key);
    return text == XelCIA4::missingValue() ? QString() : text;
}

QString ConnectionFile::userName() const
{
    return valueOrEmpty(KeyUid);
}

QString ConnectionFile::password() const
{
    const QString text = valueOrEmpty(KeyPwd);
    // The EmptyPassword marker stands for a password that is empty, so callers get an empty text
    // both for the marker and for an absent key.
    return text == EmptyPassword ? QString() : text;
}

QString ConnectionFile::server() const
{
    return valueOrEmpty(KeyServidor);
}

qint32 ConnectionFile::port() const
{
    // An absent key, a text without a number or a number out of range gives 0, so callers must
    // treat 0 as no port given.
    return wholeNumber(valueOrEmpty(KeyPuerto));
}

qint32 ConnectionFile::station() const
{
    return wholeNumber(valueOrEmpty(KeyPuesto));
}

QString ConnectionFile::catalogue() const
{
    return valueOrEmpty(KeyCatalogo).trimmed().toLower();
}

bool ConnectionFile::isMySql() const
{
    return value(KeySgbd).toLower() == QLatin1String("mysql");
}

bool ConnectionFile::isSwitchOn(QStringView key) const
{
    // Just "1", with or without surrounding spaces, is on; an absent key or another text is off.
    return value(key).trimmed() == QLatin1String("1");
}

qint32 ConnectionFile::autoLogin() const
{
    return wholeNumber(valueOrEmpty(KeyAutologin));
}

QString ConnectionFile::programUser() const
{
    return valueOrEmpty(KeyUsuarioPrograma);
}

QString ConnectionFile::programPassword() const
{
    return valueOrEmpty(KeyPassPrograma);
}

bool ConnectionFile::appendGatewayLineIfMissing(bool gateway)
{
    // A value already in the file wins over the argument: nothing is written and the result is
    // true.
    if (value(u"Vennickgateway") != XelCIA4::missingValue())
        return true;
    // Appending the line to the content is writing an absent key; done as a
    // write, it changes the file as it is on disk now and keeps what another
    // program wrote since it was opened.
    return m_store.Escribir(KeyVennickGateway.toString(),
                            gateway ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace data
