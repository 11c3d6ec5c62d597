/*
 * Finds the program associated with a file, tests whether a path exists and works out the position
 * of a centred form. EjecutableAsociado takes the first matching file, gets its MIME types,
 * collects the desktop entries for each type and returns the first one that leads to an
 * executable. The order of types, lists and folders therefore decides the result. The association
 * files are read anew on each search.
 */
#include "common/definicionesgenerales.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "common/xel.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStandardPaths>

#include <algorithm>

namespace common::DefinicionesGenerales {

namespace {

// The key=value lines of one group of a desktop-style file ("[Default
// Applications]"); later keys of the same name are ignored.
QHash<QString, QString> readGroup(const QString &path, QStringView group)
{
    QHash<QString, QString> values;
    QFile file(path);
    // A file that cannot be opened gives no values, so callers can pass paths that may not exist.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // The whole header line has to match. When a group occurs twice both parts are read,
            // and the first value of a key stays.
            inGroup = line == QString(u'[' + group + u']');
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without "=" and those with nothing before it. Only the first "=" divides:
        // "Exec=app --x=1" gives the value "app --x=1".
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!values.contains(key))
            values.insert(key, line.mid(eq + 1).trimmed());
    }
    return values;
}

QStringList splitList(const QString &value)
{
    QStringList items = value.split(u';', Qt::SkipEmptyParts);
    for (QString &item : items)
        item = item.trimmed();
    // SkipEmptyParts does not drop a part made of blanks; it becomes empty only after the trimming
    // and is removed here.
    items.removeAll(QString());
    return items;
}

QStringList applicationFolders()
{
    // Qt lists the user's own folder first, and that order is the precedence used by the searches
    // below.
    QStringList folders;
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(data + QStringLiteral("/applications"));
    return folders;
}

// The mimeapps.list files in their order of precedence.
QStringList mimeAppsLists()
{
    QStringList lists;
    for (const QString &config : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists.append(config + QStringLiteral("/mimeapps.list"));
    for (const QString &folder : applicationFolders())
        lists.append(folder + QStringLiteral("/mimeapps.list"));
    return lists;
}

// The first word of a desktop entry's Exec line, quotes removed.
QString firstWord(const QString &exec)
{
    const QString text = exec.trimmed();
    // A quoted program may contain blanks: "/opt/my app/run" %f gives /opt/my app/run, while app
    // %U gives app. Without a closing quote the rest of the text is taken.
    if (text.startsWith(u'"')) {
        const qsizetype end = text.indexOf(u'"', 1);
        return end < 0 ? text.mid(1) : text.mid(1, end - 1);
    }
    const qsizetype blank = text.indexOf(u' ');
    return blank < 0 ? text : text.left(blank);
}

// The program of a desktop entry, as a full path; empty when it has none.
QString programOfEntry(const QString &desktopId)
{
    // An id with a slash is refused, so the path built below stays directly inside an application
    // folder.
    if (desktopId.contains(u'/') || !desktopId.endsWith(QLatin1String(".desktop")))
        return {};
    for (const QString &folder : applicationFolders()) {
        const QString path = folder + u'/' + desktopId;
        // Only a missing file moves on to the next folder. The first entry found decides, even
        // when it is hidden or has no usable program, so a user's entry can mask a system one of
        // the same name.
        if (!QFileInfo::exists(path))
            continue;
        const QHash<QString, QString> entry = readGroup(path, u"Desktop Entry");
        if (entry.value(QStringLiteral("Hidden")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return {};
        const QString program = firstWord(entry.value(QStringLiteral("Exec")));
        if (program.isEmpty())
            return {};
        // A full path has to be an executable file; a bare name is looked up in PATH.
        if (program.startsWith(u'/')) {
            const QFileInfo info(program);
            return info.isFile() && info.isExecutable() ? program : QString();
        }
        return QStandardPaths::findExecutable(program);
    }
    return {};
}

// The desktop entries for one type: defaults first, then added associations,
// then the desktop database's cache.
QStringList entriesForType(const QString &type)
{
    // Each section is read from all lists before the next one, so a default in the last list comes
    // before an added association in the first. An id may occur more than once.
    QStringList ids;
    const QStringList lists = mimeAppsLists();
    for (const QString &list : lists)
        ids += splitList(readGroup(list, u"Default Applications").value(type));
    for (const QString &list : lists)
        ids += splitList(readGroup(list, u"Added Associations").value(type));
    for (const QString &folder : applicationFolders())
        ids += splitList(readGroup(folder + QStringLiteral("/mimeinfo.cache"), u"MIME Cache").value(type));
    return ids;
}

QString associatedProgram(const QFileInfo &file)
{
    const QMimeDatabase db;
    const QMimeType mime = db.mimeTypeForFile(file);
    // From the exact type to the general ones: a text/x-csrc file is also tried as text/plain. All
    // sources are searched for one type before the next, so a cached entry for the exact type wins
    // over a default for its parent.
    QStringList types { mime.name() };
    types += mime.aliases();
    types += mime.allAncestors();
    for (const QString &type : types) {
        for (const QString &id : entriesForType(type)) {
            const QString program = programOfEntry(id);
            if (!program.isEmpty())
                return program;
        }
    }
    return {};
}

} // namespace

QPointF posicionCentrada(const QSizeF &formulario, const QRectF &exterior)
{
    // A form 400 wide in an area 1000 wide gets dx 600 and starts 300 from the left. A form larger
    // than the area gets 0 and starts at its left edge instead of outside it; the upward shift by
    // kTwipsSobreElCentro still applies.
    const double dx = std::max(0.0, roundHalfEven(exterior.width() - formulario.width()));
    const double dy = std::max(0.0, roundHalfEven(exterior.height() - formulario.height()));
    return { exterior.left() + dx / 2.0, exterior.top() + dy / 2.0 - kTwipsSobreElCentro };
}

QString EjecutableAsociado(const QString &fichero)
{
    // An empty name is not searched for but counts as not found. Nothing is trapped here, so an
    // error thrown by the search goes to the caller.
    const QFileInfoList found = fichero.isEmpty() ? QFileInfoList() : wildcardMatches(fichero, false, false);
    if (found.isEmpty()) {
        msgBox(QStringLiteral("No se encuentra el fichero."), vbCritical);
        return {};
    }
    // With several matches the first one counts. Empty text without a message means that no usable
    // program is associated.
    return associatedProgram(found.first());
}

bool ExisteFicheroAPI(const QString &ruta)
{
    try {
        // An empty path is answered without a search.
        return !ruta.isEmpty() && !wildcardMatches(ruta, true, true).isEmpty();
    } catch (const VbError &error) {
        // This handler has to stand before the general one, which would otherwise catch VbError
        // too and lose the number. After either message the answer is false, the same as for a
        // path that does not exist.
        msgBox(QString::number(error.number()) + error.description());
    } catch (...) {
        msgBox(currentErrorDescription());
    }
    return false;
}

} // namespace common::DefinicionesGenerales
