/*
 * Decides whether an SQLite file is damaged and keeps, per absolute path, what is known of it. A
 * check reads the pages without holding the lock, then records its verdict: a whole file is stored
 * with its fingerprint, a damaged one loses that record. Apart from this, a statement that meets
 * damage can note the file, and that note lasts until a later check finds the file whole. The same
 * damage text serves as the user's message and as the mark by which the error is recognised
 * afterwards.
 */
#include "data/ficherodanado.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>

#include <QScopeGuard>

namespace data {

Q_LOGGING_CATEGORY(lcDano, "vennick.data.damage")

namespace {

// How long the check waits for a writer of the file before it leaves the
// file to the normal open.
constexpr int kEsperaMs = 2000;
// The lines of the check kept for the log.
constexpr int kLineas = 5;

// State of a file at one moment. All three values must match; the inode tells apart a file moved
// into the place of another with equal size and time.
struct Huella
{
    qint64 tamano = -1;
    qint64 tiempo = 0;
    quint64 inodo = 0;
    bool operator==(const Huella &) const = default;
};

std::optional<Huella> huella(const QString &fichero)
{
    struct stat st
    {
    };
    // A missing file, a directory or a device gives no fingerprint, and the caller then skips the
    // check.
    if (::stat(QFile::encodeName(fichero).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // Seconds and nanoseconds are joined in one number: 2 s and 5 ns give 2000000005.
    return Huella { qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                    quint64(st.st_ino) };
}

// Guards enteros(), notados() and the set inside primerAvisoDano; the accessors do not lock, so
// their callers must.
std::mutex g_mutex;
QHash<QString, Huella> &enteros()
{
    static QHash<QString, Huella> h;
    return h;
}
QSet<QString> &notados()
{
    static QSet<QString> n;
    return n;
}
// Size of notados(), readable without the mutex. Each change of the set must store it again while
// the mutex is held.
std::atomic<int> g_notados { 0 };

bool esDano(int codigo)
{
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB, 267, becomes 11,
    // SQLITE_CORRUPT.
    const int primario = codigo & 0xff;
    return primario == SQLITE_CORRUPT || primario == SQLITE_NOTADB;
}

// The check itself: the damage, none, or nullopt in `comprobado` when the file
// could not be checked.
std::optional<QString> comprobar(const QString &fichero, bool *comprobado)
{
    *comprobado = false;
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(fichero).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Set before the result is tested, because SQLite usually hands out a handle even when the
    // open fails, and that one must be closed too.
    const auto cerrar = qScopeGuard([&db] { sqlite3_close_v2(db); });
    if (rc != SQLITE_OK)
        return std::nullopt;
    sqlite3_busy_timeout(db, kEsperaMs);
    sqlite3_stmt *st = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    QStringList lineas;
    if (rc == SQLITE_OK) {
        // A whole file answers with the single row "ok". Rows beyond kLineas are dropped but still
        // stepped through, as the final code decides what follows.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto *texto = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            const QString linea = QString::fromUtf8(texto ? texto : "");
            if (linea != QLatin1String("ok") && lineas.size() < kLineas)
                lineas << linea;
        }
        sqlite3_finalize(st);
    }
    // The check itself broke off. A damage code is a finding in its own right; another one, such
    // as a busy file, leaves `comprobado` false.
    if (rc != SQLITE_DONE) {
        if (!esDano(rc) && !esDano(sqlite3_extended_errcode(db)))
            return std::nullopt;
        lineas << QString::fromUtf8(sqlite3_errmsg(db));
    }
    *comprobado = true;
    if (lineas.isEmpty())
        return std::nullopt;
    return lineas.join(u"; ");
}

} // namespace

std::optional<QString> danoFicheroSQLite(const QString &fichero, bool deNuevo)
{
    const QString ruta = QFileInfo(fichero).absoluteFilePath();
    const std::optional<Huella> antes = huella(ruta);
    if (!antes)
        return std::nullopt;
    // An empty file is a database without tables: SQLite writes its header
    // with the first table.
    if (antes->tamano == 0)
        return std::nullopt;
    // `deNuevo` skips only this lookup; the new verdict is still recorded below.
    if (!deNuevo) {
        std::lock_guard<std::mutex> cerrojo(g_mutex);
        const auto h = enteros().constFind(ruta);
        if (h != enteros().cend() && *h == *antes)
            return std::nullopt;
    }
    bool comprobado = false;
    const std::optional<QString> dano = comprobar(ruta, &comprobado);
    if (!comprobado)
        return std::nullopt;
    std::lock_guard<std::mutex> cerrojo(g_mutex);
    // A whole verdict lifts the note left by notarFicheroDanado.
    if (!dano && notados().remove(ruta))
        g_notados.store(int(notados().size()));
    if (dano) {
        enteros().remove(ruta);
        qCWarning(lcDano).noquote() << "damaged database file" << ruta << ":" << *dano;
    } else if (huella(ruta) == antes) {
        // Stored only if the fingerprint is still the one taken before the check; otherwise a
        // write made meanwhile would be covered by a verdict that may not have seen it.
        enteros().insert(ruta, *antes);
    }
    return dano;
}

QString textoFicheroDanado(const QString &fichero)
{
    const QFileInfo info(fichero);
    // The three values go in with one arg call, so a "%2" within a path is not taken for a
    // placeholder.
    return QStringLiteral(
               "El fichero de la base de datos «%1» está dañado: el programa no lo abre, para no escribir "
               "nada más en él. Cierre el programa, guarde ese fichero aparte y ponga en su lugar la última "
               "copia de seguridad que haya hecho (la ventana Copia de Seguridad la guarda, si no eligió otro "
               "sitio, en su carpeta de documentos con un nombre como Copia_<programa>_<equipo>.tarxel): "
               "copie esa copia en la carpeta «%2» con el nombre «%3».")
        .arg(QDir::toNativeSeparators(info.absoluteFilePath()), QDir::toNativeSeparators(info.absolutePath()),
             info.fileName());
}

QSqlError errorFicheroDanado(const QString &fichero)
{
    // No driver's text nor code: the text is ours, for the user.
    return QSqlError(QString(), textoFicheroDanado(fichero), QSqlError::ConnectionError);
}

void notarFicheroDanado(const QString &fichero)
{
    const QString ruta = QFileInfo(fichero).absoluteFilePath();
    std::lock_guard<std::mutex> cerrojo(g_mutex);
    // Without this the next check could answer from the cache, since damage need not change size,
    // time or inode.
    enteros().remove(ruta);
    notados().insert(ruta);
    g_notados.store(int(notados().size()));
}

bool ficheroNotadoDanado(const QString &fichero)
{
    // Nothing noted: the common case looks no further.
    if (g_notados.load() == 0)
        return false;
    const QString ruta = QFileInfo(fichero).absoluteFilePath();
    std::lock_guard<std::mutex> cerrojo(g_mutex);
    return notados().contains(ruta);
}

bool esFicheroDanado(const QSqlError &error, const QString &fichero)
{
    // Recognised by its text, so `fichero` must lead to the same absolute path as when the error
    // was made.
    return error.type() == QSqlError::ConnectionError && error.nativeErrorCode().isEmpty()
        && error.databaseText() == textoFicheroDanado(fichero);
}

bool primerAvisoDano(const QString &fichero)
{
    // Grows for the life of the process: a file repaired and damaged again is not announced twice.
    static QSet<QString> avisados;
    std::lock_guard<std::mutex> cerrojo(g_mutex);
    const QString ruta = QFileInfo(fichero).absoluteFilePath();
    if (avisados.contains(ruta))
        return false;
    avisados.insert(ruta);
    return true;
}

QString ficheroDeConexion(const QSqlDatabase &db)
{
    const QString nombre = db.databaseName();
    if (nombre.isEmpty() || nombre == QLatin1String(":memory:"))
        return QString();
    if (!nombre.startsWith(QLatin1String("file:")))
        return nombre;
    const QUrl url(nombre);
    if (url.query().contains(QLatin1String("mode=memory")))
        return QString();
    return url.toLocalFile();
}

} // namespace data

