/*
 * Gathers loosely related helpers over Qt's files, events and variants, mostly free functions that
 * keep no state of their own. The file helpers share the wildcard matcher and the same tests for
 * what may be deleted, and report failure through their result. Number and money text goes through
 * the conversion functions, whose errors are either trapped here or left to the caller, depending
 * on the function. Two helpers touch the running program: the wait loop, which dispatches events
 * through ProcesarEventos, and the text selection, which drives a control through its meta-object.
 */
#include "common/xel.h"

#include "common/elapsedclock.h"
#include "common/errortrap.h"
#include "common/numberlocale.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbformat.h"
#include "common/vbmath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <cmath>
#include <optional>

namespace common {

namespace {

bool hasWildcard(QStringView name)
{
    return name.contains(u'*') || name.contains(u'?');
}

// Windows wildcards of one name: "*" any run, "?" one character; "*.*" every name.
QRegularExpression wildcardExpression(const QString &name)
{
    // Translated literally, "*.*" would demand a dot and miss a name such as "README", so it has
    // its own expression.
    if (name == u"*.*")
        return QRegularExpression(QStringLiteral("^.*$"), QRegularExpression::DotMatchesEverythingOption);
    QString rx;
    rx.reserve(name.size() * 2 + 2);
    rx += u'^';
    // Other characters are escaped so that they match only themselves: "a+b?.txt" becomes
    // "^a\+b.\.txt$". The anchors make the whole name match, not just a part of it.
    for (const QChar c : name) {
        if (c == u'*')
            rx += QStringLiteral(".*");
        else if (c == u'?')
            rx += u'.';
        else
            rx += QRegularExpression::escape(QString(c));
    }
    rx += u'$';
    return QRegularExpression(rx, QRegularExpression::DotMatchesEverythingOption);
}

bool isReadOnly(const QFileInfo &info)
{
    // Looks at the owner's write bit only, which is not the same as asking whether this process
    // may write.
    return !(info.permissions() & QFileDevice::WriteOwner);
}

// A file (not a folder) that exists, also as a dangling link.
bool isDeletableEntry(const QFileInfo &info)
{
    return (info.exists() || info.isSymLink()) && !info.isDir();
}

} // namespace

QFileInfoList wildcardMatches(const QString &pattern, bool includeFolders, bool includeHidden)
{
    if (pattern.isEmpty())
        return {};
    // Without a slash lastIndexOf gives -1, so mid(0) takes the whole pattern as the name and the
    // folder becomes "." below.
    const qsizetype slash = pattern.lastIndexOf(u'/');
    const QString name = pattern.mid(slash + 1);
    if (!hasWildcard(name)) {
        const QFileInfo info(pattern);
        // exists() follows links and is false for a dangling one, hence the separate link test.
        if (!info.exists() && !info.isSymLink())
            return {};
        if (info.isDir() && !includeFolders)
            return {};
        if (!includeHidden && info.isHidden())
            return {};
        return { info };
    }
    const QString folder = slash < 0 ? QStringLiteral(".")
        : slash == 0                 ? QStringLiteral("/")
                                     : pattern.left(slash);
    // System also brings in dangling links, so the wildcard branch finds them as the plain-name
    // branch does.
    QDir::Filters filters = QDir::Files | QDir::System | QDir::NoDotAndDotDot;
    if (includeFolders)
        filters |= QDir::Dirs;
    if (includeHidden)
        filters |= QDir::Hidden;
    const QRegularExpression rx = wildcardExpression(name);
    QFileInfoList found;
    const QFileInfoList entries = QDir(folder).entryInfoList(filters, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (rx.match(entry.fileName()).hasMatch())
            found.append(entry);
    }
    return found;
}

namespace Xel {

namespace {

// Compares a Variant with 0 as VB does: Empty is 0, Null gives no answer,
// text must be a number of the locale setting (else a type mismatch).
std::optional<int> compareWithZero(const QVariant &valor)
{
    // Null has to leave before the conversion, because "no answer" differs from 0. Conversion
    // errors are not caught here; they travel up to the trap of the calling function.
    if (isNullValue(valor))
        return std::nullopt;
    const double d = CDbl(valor);
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

} // namespace

void Pausa(const QString &milisegundos, bool dormir)
{
    if (dormir) {
        const qint32 ms = CLng(CDbl(milisegundos));
        if (ms > 0)
            QThread::msleep(ulong(ms));
        return;
    }
    const double ms = CDbl(milisegundos);
    const ElapsedMark start;
    // The body runs before the test, so even a zero or negative time lets pending events run once.
    // The 1 ms sleep keeps the loop from occupying a processor while it waits. Handlers run inside
    // this call, so a caller's state may have changed by the time it returns.
    do {
        ProcesarEventos();
        QThread::msleep(1);
    } while (double(start.elapsedMilliseconds()) <= ms);
}

bool CopiarFicheroAPI(const QString &origen, const QString &destino, qint32 fallarSiExiste)
{
    return trappedWithPrefix(QStringLiteral("Error en CopiarFicheroAPI:"), false, [&] {
        const QFileInfo source(origen);
        if (origen.isEmpty() || destino.isEmpty() || !source.isFile())
            return false;
        const QFileInfo target(destino);
        if (target.exists()) {
            if (fallarSiExiste != 0 || target.isDir() || isReadOnly(target))
                return false;
            // Canonical paths resolve links, so a destination that is a link to the source also
            // counts as the same file. The test sits inside the exists() branch because a missing
            // file has no canonical path.
            if (target.canonicalFilePath() == source.canonicalFilePath())
                return false;
        }
        QFile in(origen);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        // QSaveFile writes to a temporary file, so the old destination stays intact until
        // commit(); every failure before that point leaves it as it was.
        QSaveFile out(destino);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        char buffer[65536];
        for (;;) {
            // A negative count is a read error and 0 the end of the file; the last block is
            // usually shorter than the buffer, so n bytes are written, not its full size.
            const qint64 n = in.read(buffer, sizeof buffer);
            if (n < 0) {
                out.cancelWriting();
                return false;
            }
            if (n == 0)
                break;
            if (out.write(buffer, n) != n) {
                out.cancelWriting();
                return false;
            }
        }
        // Fail-if-exists holds also for a destination that came meanwhile.
        if (fallarSiExiste != 0 && QFileInfo::exists(destino)) {
            out.cancelWriting();
            return false;
        }
        if (!out.commit())
            return false;
        // The copy is its owner's to write, whatever the source allowed.
        QFile::setPermissions(destino,
                              source.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    });
}

bool BorrarFicheroAPI(const QString &fichero)
{
    return trappedWithPrefix(QStringLiteral("Error: "), false, [&] {
        const QFileInfo info(fichero);
        // A link is exempt from the read-only test because its permissions are those of its
        // target, while remove() deletes the link itself.
        if (fichero.isEmpty() || !isDeletableEntry(info) || (!info.isSymLink() && isReadOnly(info)))
            return false;
        return QFile::remove(fichero);
    });
}

bool BorrarFicheros(const QString &patron)
{
    const QFileInfoList matches = wildcardMatches(patron, false, true);
    if (matches.isEmpty())
        return false;
    bool all = true;
    for (const QFileInfo &match : matches) {
        // The tests stop at the first that holds, so remove() is tried only on entries that passed
        // the others. A failure just clears the flag and the loop goes on.
        if (!isDeletableEntry(match) || (!match.isSymLink() && isReadOnly(match))
            || !QFile::remove(match.filePath()))
            all = false;
    }
    return all;
}

qint32 VaciarCarpeta(const QString &carpeta)
{
    constexpr qint32 kNothingDone = -1;
    constexpr qint32 kPathFileAccessError = 75;
    QString path = carpeta.trimmed();
    path.replace(u'\\', u'/');
    if (path.isEmpty())
        return kNothingDone;
    // Only one trailing slash goes: "C:\datos\" becomes "C:/datos", while "/" becomes empty and is
    // refused by the separator test that follows.
    if (path.endsWith(u'/'))
        path.chop(1);
    if (!path.contains(u'/'))
        return kNothingDone;
    const QFileInfo folder(path);
    // The root test is still needed after the checks above: "//" is chopped to "/", which contains
    // a separator and is a folder.
    if (!folder.isDir() || QDir(path).isRoot())
        return kNothingDone;

    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // isDir() follows links, so a link to a folder is left in place too.
        if (entry.isDir())
            continue;
        if (!entry.isSymLink() && isReadOnly(entry)) {
            // Returning here keeps the deletions already made and leaves the later entries, in
            // name order, untouched.
            if (!QFile::setPermissions(entry.filePath(), entry.permissions() | QFileDevice::WriteOwner))
                return kPathFileAccessError;
        }
        // A file that cannot be deleted stays.
        QFile::remove(entry.filePath());
    }
    return 0;
}

void BorrarContenidoCarpeta(const QString &carpeta)
{
    VaciarCarpeta(carpeta);
}

QString ParteInicialRuta(const QString &ruta, int niveles)
{
    QList<qsizetype> separators;
    for (qsizetype i = 0; i < ruta.size(); ++i) {
        if (ruta.at(i) == u'\\' || ruta.at(i) == u'/')
            separators.append(i);
    }
    const qsizetype n = separators.size();
    if (n == 0)
        return niveles == 1 ? ruta.left(1) : QString();
    // k is the 1-based number of the separator that ends the result. "C:\datos\app\h2008.mdb" has
    // separators at 2, 8 and 12; niveles 1 gives k = 2, position 8, and left(9) is "C:\datos\". A
    // negative niveles makes k exceed n and falls through to empty text.
    const qsizetype k = n - niveles;
    if (k >= 1 && k <= n)
        return ruta.left(separators.at(k - 1) + 1);
    if (k == -1)
        return ruta.left(separators.last() + 1);
    return QString();
}

QString FormatoMoneda(const QVariant &valor, bool conMoneda, bool conDecimales)
{
    // Read before the try block because the catch branch needs it as well.
    const QString simbolo = NumberLocale::current().currencySymbol;
    try {
        if (isErrorValue(valor))
            return conMoneda ? QStringLiteral(" - ") + simbolo : QStringLiteral(" - ");
        const QString pattern
            = conDecimales ? QStringLiteral("###,###,###,##0.00") : QStringLiteral("###,###,###,##0");
        const QVariant value = (isNullValue(valor) || isEmptyValue(valor)) ? QVariant(0.0) : valor;
        QString text = Format(value, pattern);
        if (conMoneda)
            text += simbolo;
        return text;
    } catch (...) {
        return QStringLiteral("-") + simbolo;
    }
}

bool EsWindowsVista()
{
    return true;
}

bool EsWindowsXPSP2()
{
    return false;
}

void ProcesarEventos()
{
    // AllEvents includes user input, so a click handler can run, and even call back into the same
    // code, before this returns.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QVariant SiesNulo_Poner_valor(const QVariant &valor, const QVariant &porDefecto)
{
    return nz(valor, porDefecto);
}

QVariant SiesPositivo_Poner_valor(const QVariant &valor, const QVariant &alternativo)
{
    return trappedWithPrefix(
        QStringLiteral("Error en SiesPositivo_Poner_valor: "), QVariant(),
        [&] {
            const std::optional<int> sign = compareWithZero(valor);
            // A missing sign (Null) and 0 both keep valor; only a strictly negative number is
            // replaced, so -3 gives alternativo.
            return sign && *sign < 0 ? alternativo : valor;
        },
        MessageIcon::None);
}

QVariant SiesNegativo_poner_valor(const QVariant &valor, const QVariant &alternativo)
{
    return trappedWithPrefix(
        QStringLiteral("Error en SiesNegativo_poner_valor: "), QVariant(),
        [&] {
            const std::optional<int> sign = compareWithZero(valor);
            // The mirror case: only a strictly positive number is replaced.
            return sign && *sign > 0 ? alternativo : valor;
        },
        MessageIcon::None);
}

namespace {

qint32 countFromZero(qsizetype size, int limiteInferior)
{
    // Counting starts at index 0, which does not exist when the first index is above it.
    if (limiteInferior > 0)
        return 0;
    // Only indices from 0 up count: 5 elements starting at -2 occupy -2 to 2, giving 3. The floor
    // of 0 covers lists that end below index 0.
    return qint32(qMax<qsizetype>(0, size + limiteInferior));
}

} // namespace

qint32 NumeroElementos(const QVariant &matriz, int limiteInferior)
{
    if (isMissingValue(matriz))
        return 0;
    // The exact type is compared because QVariant would convert a single string to a one-element
    // list and count it.
    const int type = matriz.metaType().id();
    if (type == QMetaType::QVariantList)
        return countFromZero(matriz.toList().size(), limiteInferior);
    if (type == QMetaType::QStringList)
        return countFromZero(matriz.toStringList().size(), limiteInferior);
    return 0;
}

qint32 NumeroElementos(const QStringList &matriz, int limiteInferior)
{
    return countFromZero(matriz.size(), limiteInferior);
}

QString CambiarSeparadorDecimal(const QString &texto)
{
    QString result = texto;
    if (texto.contains(u'.')) {
        // One pass swaps each character once; two successive replacements would turn all the
        // separators into the same one.
        for (QChar &c : result) {
            if (c == u'.')
                c = u',';
            else if (c == u',')
                c = u'.';
        }
    }
    result = result.trimmed();
    return result.isEmpty() ? QStringLiteral("0") : result;
}

QString NumeroParaSQL(const QString &texto)
{
    if (texto.isEmpty())
        return QStringLiteral("0");
    const qsizetype comma = texto.indexOf(u',');
    if (comma < 0)
        return texto;
    // Later commas stay: "1,234,5" gives "1.234,5".
    return texto.left(comma) + u'.' + texto.mid(comma + 1);
}

double AleatorioEntre(double minimo, double maximo, UniformSource &fuente)
{
    // One value is drawn even when both limits are equal, so the source advances by one on each
    // call. With limits 10 and 20, r = 0.25 gives 12.5.
    const float r = fuente.nextSingle();
    return minimo + double(r) * (maximo - minimo);
}

QString TextoDuracion(double segundos)
{
    try {
        const double m = std::floor(segundos / 60.0);
        if (!std::isfinite(m))
            return QString();
        QString text;
        if (m > 1)
            text = CStr(m) + QStringLiteral(" Minutos ");
        else if (m == 1)
            text = QStringLiteral("1 Minuto ");
        // The remainder keeps its fraction: 90.5 gives m = 1 and 30.5 seconds.
        const double s = segundos - 60.0 * m;
        return text + CStr(s) + QStringLiteral(" Segundos ");
    } catch (...) {
        return QString();
    }
}

void SeleccionarTextoControl(QObject *control)
{
    if (!control)
        return;
    const QMetaObject *meta = control->metaObject();
    const int start = meta->indexOfProperty("SelStart");
    const int length = meta->indexOfProperty("SelLength");
    if (start >= 0 && length >= 0) {
        // Property names are case-sensitive and an unknown one gives an invalid QVariant, which
        // triggers the second spelling.
        QVariant text = control->property("Text");
        if (!text.isValid())
            text = control->property("text");
        control->setProperty("SelStart", 0);
        control->setProperty("SelLength", int(text.toString().size()));
        return;
    }
    // The lookup finds only methods known to the meta-object, such as slots; the direct connection
    // makes the selection happen before this returns.
    if (meta->indexOfMethod("selectAll()") >= 0)
        QMetaObject::invokeMethod(control, "selectAll", Qt::DirectConnection);
}

} // namespace Xel

} // namespace common
