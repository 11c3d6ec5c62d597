/*
 * Maps the programs' Windows-style path fragments onto folders of a case-sensitive file system. A
 * fragment is cut into components, which are either joined as they stand or matched one by one
 * against the disk; findProgramFile tries a program's own folder before the general one. The
 * lookups return a path even when nothing matches, so callers must test for existence themselves.
 */
#include "common/paths.h"

#include "common/programcontext.h"
#include "common/textcompare.h"

#include <QDir>
#include <QFileInfo>

namespace common {

bool isSafeFileName(QStringView name)
{
    if (name.isEmpty() || name.startsWith(u'.') || name.toUtf8().size() > 255)
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

namespace {

// Drops ".." instead of resolving it: "\a\..\b" gives a and b, not b alone.
QStringList components(const QString &fragment)
{
    QStringList parts;
    QString current;
    auto flush = [&]() {
        if (!current.isEmpty() && current != QLatin1String(".") && current != QLatin1String(".."))
            parts.append(current);
        current.clear();
    };
    for (QChar c : fragment) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('/'))
            flush();
        else
            current += c;
    }
    flush();
    return parts;
}

QString withoutTrailingSlash(const QString &root)
{
    QString r = root;
    // A root of "/" keeps its one slash; "/srv//" becomes "/srv".
    while (r.size() > 1 && r.endsWith(QLatin1Char('/')))
        r.chop(1);
    return r;
}

QString joined(const QString &root, const QStringList &parts)
{
    QString out = withoutTrailingSlash(root);
    for (const QString &part : parts) {
        // An empty root gets no slash, which keeps the result relative instead of starting at "/".
        if (!out.isEmpty() && !out.endsWith(QLatin1Char('/')))
            out += QLatin1Char('/');
        out += part;
    }
    return out;
}

} // namespace

QString joinPath(const QString &root, const QString &fragment)
{
    return joined(root, components(fragment));
}

QString findInstalledFile(const QString &root, const QString &fragment)
{
    const QStringList parts = components(fragment);
    QString current = withoutTrailingSlash(root);
    for (const QString &part : parts) {
        const QString exact = joined(current, { part });
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
        const QStringList entries = dir.entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        const QString folded = foldCase(part);
        QString match;
        for (const QString &entry : entries) {
            if (foldCase(entry) == folded) {
                match = entry;
                break;
            }
        }
        // Names matched so far are given up too, so the result has the fragment's own spelling
        // throughout.
        if (match.isEmpty())
            return joined(root, parts);
        current = joined(current, { match });
    }
    return current;
}

QString findProgramFile(const QString &root, ProgramId program, const QString &fragment)
{
    QStringList parts = components(fragment);
    if (parts.size() > 1 && foldCase(parts.first()) == foldCase(ProgramContext::LocalDataFolder.toString())) {
        // For Halvex, "\datoslocales\mask\h.xel" is looked up as datoslocales/halvex/mask/h.xel.
        parts.insert(1, programIdName(program));
        const QString propio = findInstalledFile(root, parts.join(u'/'));
        // findInstalledFile also returns a path for a missing file, so without this test the
        // general folder would never be tried.
        if (QFileInfo::exists(propio))
            return propio;
    }
    return findInstalledFile(root, fragment);
}

} // namespace common
