/*
 * Makes and restores backups of the program's database by a separate path for each engine: SQLite
 * by VACUUM INTO, PostgreSQL by pg_dump and pg_restore, and MySQL by copying its tables into a new
 * SQLite file. RealizarCopia and RestaurarCopia check the request, set the busy flag and hand over
 * to the engine's method, which shows the outcome itself. Results are first written to a temporary
 * file beside the target and renamed over it, so a failed run leaves the old file whole. A restore
 * goes ahead just when the version date read from the backup equals the one the program expects.
 */
#include "data/copiaseguridad.h"

#include "common/cvariablesentorno.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/paths.h"
#include "common/procesos.h"
#include "common/programcontext.h"
#include "common/vberror.h"
#include "data/compactacion.h"
#include "data/conexionpropia.h"
#include "data/ficherodanado.h"
#include "data/oconexionbasedatos.h"
#include "data/servidorlocal.h"
#include "data/sqlfailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace data {

namespace {

using common::msgBox;
using common::vbCritical;
using common::vbExclamation;
using common::vbInformation;
using common::vbQuestion;
using common::vbYesNo;

// DameVersionCopia returns this when it can't read a version. It is a valid QDate, so isValid()
// does not reveal the failure; the comparison with the expected date in RestaurarCopia does.
const QDate kFechaCero { 1899, 12, 30 };

// Reading the version of a backup is short; a dump or restore runs until it
// ends or the user stops it.
constexpr int kLimiteLecturaVersionMs = 60000;

// Failures inside a run, with the text the run shows.
struct FalloCopia
{
    // May be empty: restauraEscritorio throws it so when there is no database path, and then shows
    // its general message alone.
    QString texto;
};

QString fechaCorta(const QDate &fecha)
{
    return fecha.toString(QStringLiteral("dd/MM/yyyy"));
}

// An empty file beside `junto`, made by this process (mode 0600), for a
// result that replaces `junto` by a rename once it is complete.
QString temporalJunto(const QString &junto)
{
    // The Xs become random characters, so "/d/a.tar" gives a name like "/d/a.tar.kQzWxy.tmp".
    // Lying in the same folder keeps the later rename within one file system, which rename(2)
    // needs.
    QTemporaryFile temporal(junto + QStringLiteral(".XXXXXX.tmp"));
    // The object ends with this function, and the file must outlive it. From here on the caller
    // owns the file and has to rename or remove it.
    temporal.setAutoRemove(false);
    if (!temporal.open())
        throw FalloCopia { QStringLiteral("No se puede crear un fichero temporal junto a '%1': %2")
                               .arg(junto, temporal.errorString()) };
    return temporal.fileName();
}

// Replaces destino by origen in one step (rename(2) replaces atomically).
void renombrarSobre(const QString &origen, const QString &destino)
{
    if (std::rename(QFile::encodeName(origen).constData(), QFile::encodeName(destino).constData()) != 0) {
        // Read errno before the remove below, which may overwrite it.
        const QString motivo = QString::fromLocal8Bit(std::strerror(errno));
        // A failed replacement leaves no temporary file behind. Callers that remove it again in
        // their own handler find nothing, which does no harm.
        QFile::remove(origen);
        throw FalloCopia { QStringLiteral("No se puede sustituir '%1': %2").arg(destino, motivo) };
    }
}

// Copies origen into a new file beside destino and renames it over destino.
void copiarAtomico(const QString &origen, const QString &destino)
{
    // The source is opened before the temporary file is made, so an unreadable source leaves
    // nothing to tidy up.
    QFile entrada(origen);
    if (!entrada.open(QIODevice::ReadOnly))
        throw FalloCopia { QStringLiteral("No se puede leer '%1': %2").arg(origen, entrada.errorString()) };
    const QString temporal = temporalJunto(destino);
    QFile salida(temporal);
    bool ok = salida.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Copies in pieces of 1 MiB (1 << 20 bytes), so the size of the database does not decide the
    // memory used. An empty source skips the loop and gives an empty target.
    while (ok && !entrada.atEnd()) {
        const QByteArray trozo = entrada.read(1 << 20);
        // A read error or a write shorter than the piece ends the loop with ok false, and the
        // target is then left untouched.
        ok = entrada.error() == QFileDevice::NoError && salida.write(trozo) == trozo.size();
    }
    ok = ok && salida.flush();
    // Taken before close(), which resets the device's error text.
    const QString error = salida.errorString();
    salida.close();
    // Closing can itself fail, so the error state is tested once more before the rename makes the
    // file final.
    if (!ok || salida.error() != QFileDevice::NoError) {
        QFile::remove(temporal);
        throw FalloCopia { QStringLiteral("No se puede escribir '%1': %2").arg(temporal, error) };
    }
    renombrarSobre(temporal, destino);
}

// A libpq connection-string value, quoted.
QString valorConninfo(const QString &valor)
{
    // Backslashes are doubled first; in the other order the backslash put before a quote would be
    // doubled too. The name o'b\c becomes 'o\'b\\c', and a name with spaces or "=" stays one
    // value.
    QString v = valor;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// One field of a password-file line.
QString campoPgpass(const QString &valor)
{
    // A colon separates the fields and a backslash escapes, so a:b\c is written a\:b\\c. Line
    // breaks are dropped because one entry is one line.
    QString v = valor;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    v.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    return v;
}

// The statements of a script: split at ";" outside quoted text and
// comments; LF and CRLF alike; empty pieces dropped.
QStringList partirScript(const QString &script)
{
    // One pass with two states: inside a "--" comment, and inside quoted text, where comilla holds
    // the quote that ends it. From "CREATE TABLE a(x); INSERT INTO a VALUES('1;2');" come two
    // statements, the second with its inner semicolon kept.
    QStringList partes;
    QString actual;
    QChar comilla;
    bool comentario = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (comentario) {
            if (c == QLatin1Char('\n'))
                comentario = false;
            continue;
        }
        // Tested before the comment and semicolon checks, so "--" and ";" inside quotes are plain
        // text.
        if (!comilla.isNull()) {
            actual += c;
            // A doubled quote needs no case of its own: the first one closes the text and the
            // second opens it again at once, and both are kept.
            if (c == comilla)
                comilla = QChar();
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < script.size() && script.at(i + 1) == QLatin1Char('-')) {
            comentario = true;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            comilla = c;
        if (c == QLatin1Char(';')) {
            if (!actual.trimmed().isEmpty())
                partes.append(actual.trimmed());
            actual.clear();
            continue;
        }
        actual += c;
    }
    // The last statement may lack its semicolon.
    if (!actual.trimmed().isEmpty())
        partes.append(actual.trimmed());
    return partes;
}

// The values of an INSERT's VALUES list: quoted text ('' doubles a quote),
// NULL or bare words.
QStringList valoresSql(const QString &lista, bool *ok)
{
    // The text "'2024-03-05', 'a, b', NULL" gives three values: 2024-03-05, then "a, b" with its
    // comma, then empty text. NULL and '' therefore look the same to the caller. The pointer ok
    // must not be null.
    QStringList valores;
    *ok = true;
    qsizetype i = 0;
    while (i < lista.size()) {
        while (i < lista.size() && lista.at(i).isSpace())
            ++i;
        QString valor;
        if (i < lista.size() && lista.at(i) == QLatin1Char('\'')) {
            ++i;
            bool cerrado = false;
            while (i < lista.size()) {
                if (lista.at(i) == QLatin1Char('\'')) {
                    // Two quotes in a row stand for one quote within the text, so 'd''or' is read
                    // as d'or and the value goes on.
                    if (i + 1 < lista.size() && lista.at(i + 1) == QLatin1Char('\'')) {
                        valor += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    cerrado = true;
                    break;
                }
                valor += lista.at(i++);
            }
            // The list ended inside quoted text. The partial value is still appended, so a caller
            // has to look at ok before using the list.
            if (!cerrado)
                *ok = false;
        } else {
            // A bare word runs to the next comma; its trailing blanks are trimmed before the
            // comparison with NULL.
            while (i < lista.size() && lista.at(i) != QLatin1Char(','))
                valor += lista.at(i++);
            valor = valor.trimmed();
            if (valor.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                valor.clear();
        }
        valores.append(valor);
        while (i < lista.size() && lista.at(i).isSpace())
            ++i;
        if (i < lista.size() && lista.at(i) == QLatin1Char(','))
            ++i;
    }
    return valores;
}

// Ten characters are enough for an ISO date, so "2024-03-05 00:00:00" is read by its date part.
// "5/3/2024" fails there and is read day first by the second attempt. Text in neither form gives
// an invalid date, which callers test.
QDate fechaDeTexto(const QString &texto)
{
    const QString t = texto.trimmed();
    QDate fecha = QDate::fromString(t.left(10), Qt::ISODate);
    if (!fecha.isValid())
        fecha = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    return fecha;
}

} // namespace

CopiaSeguridad::CopiaSeguridad(OConexionBasedatos &conexion, common::OMiPrograma &programa,
                               common::CVariablesEntorno &variables, QObject *parent)
    : QObject(parent)
    , m_conexion(conexion)
    , m_programa(programa)
    , m_variables(variables)
{ }

// Takes the program and its environment variables from the ProgramContext that is current at
// construction; a later change of context does not reach this object.
CopiaSeguridad::CopiaSeguridad(OConexionBasedatos &conexion, QObject *parent)
    : CopiaSeguridad(conexion, common::ProgramContext::current().programa(),
                     common::ProgramContext::current().variablesEntorno(), parent)
{ }

CopiaSeguridad::~CopiaSeguridad()
{
    detener();
}

// Callable at any moment from the window while a tool runs. It asks the tool to stop and returns;
// ejecutar then sees the flag once run() comes back and reports the stop as the reason.
void CopiaSeguridad::detener()
{
    m_detenido = true;
    // Set only while ejecutar is inside run(), so outside a tool run just the flag changes.
    if (m_herramienta)
        m_herramienta->stop();
}

// Turns backslashes into slashes first, because QFileInfo does not split at a backslash on every
// platform: "C:\copias\a.tar" gives "a.tar".
QString CopiaSeguridad::TituloFichero(const QString &path)
{
    return QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
}

QString CopiaSeguridad::textoExitoPostgres(const QString &destino)
{
    return QStringLiteral("Copia de Seguridad Realizada con éxito en el fichero: '") + TituloFichero(destino)
        + QStringLiteral("'\n ATENCIÓN: No cambie el nombre del fichero, si cambia el nombre no podrá "
                         "restaurarlo");
}

// For a backup whose version could not be read, the caller passes the zero date and empty version
// text, so the message shows "30/12/1899".
QString CopiaSeguridad::textoVersionDistinta(const QString &aplicacion, const QString &versionCopia,
                                             const QDate &fechaCopia, const QDate &fechaEsperada)
{
    return QStringLiteral("ATENCIÓN: La copia que desea restaurar se realizó con una versión anterior de ")
        + aplicacion + QStringLiteral(", ") + versionCopia + QStringLiteral(" (") + fechaCorta(fechaCopia)
        + QStringLiteral("); debe actualizar esta copia con el actualizador a la versión (")
        + fechaCorta(fechaEsperada) + QStringLiteral(") para poder restaurarla.");
}

// CadenaConexion fills both arguments; just the file path is wanted here, and the desktop backup
// and restore use it.
QString CopiaSeguridad::ficheroBaseDatos() const
{
    QString nombre;
    QString fichero;
    m_conexion.CadenaConexion(nombre, fichero);
    return fichero;
}

CopiaSeguridad::Resultado CopiaSeguridad::RealizarCopia(const QString &destino)
{
    // While a tool runs, ejecutar lets window events through, so a second request can arrive in
    // the middle of the first. It is turned down without a message.
    if (m_enCurso)
        return Resultado::Cancelado;
    if (destino.trimmed().isEmpty()) {
        msgBox(QStringLiteral("No ha seleccionado ningún fichero para la copia de seguridad. Seleccione "
                              "'Examinar' y seleccione dónde guardar la copia de seguridad"),
               vbExclamation);
        return Resultado::Cancelado;
    }
    m_enCurso = true;
    // Clears a stop left from an earlier run; otherwise ejecutar would report the new run as
    // stopped by the user.
    m_detenido = false;
    Q_EMIT ocupado(true);
    Resultado resultado = Resultado::Fallo;
    // Made absolute once, so the temporary file, the tool's argument and the rename all speak of
    // the same place.
    const QString ruta = QFileInfo(destino).absoluteFilePath();
    switch (m_conexion.motor()) {
    case MotorConexion::Escritorio:
        resultado = copiaEscritorio(ruta);
        break;
    case MotorConexion::MySQL:
        resultado = copiaMySQL(ruta);
        break;
    case MotorConexion::PostgreSQL:
        resultado = copiaPostgres(ruta);
        break;
    }
    // Cleared before the signal, so a slot that reacts to ocupado(false) may start another run.
    m_enCurso = false;
    Q_EMIT ocupado(false);
    return resultado;
}

// The checks run before the temporary file is made, and the existing backup is replaced as the
// last step.
CopiaSeguridad::Resultado CopiaSeguridad::copiaEscritorio(const QString &destino)
{
    QString temporal;
    try {
        QSqlDatabase db = m_conexion.ConexionPersistente();
        if (!db.isValid() || !db.isOpen())
            throw FalloCopia {
                QStringLiteral("No se puede abrir la base de datos '%1'.").arg(ficheroBaseDatos())
            };
        // canonicalFilePath resolves symbolic links, so the database is recognised under another
        // path too. It gives empty text for a file that does not exist, hence the isEmpty test:
        // two missing files must not count as the same one.
        const QString propia = QFileInfo(ficheroBaseDatos()).canonicalFilePath();
        if (!propia.isEmpty() && QFileInfo(destino).canonicalFilePath() == propia)
            throw FalloCopia { QStringLiteral("La copia no puede sustituir a la propia base de datos.") };
        // A copy of a damaged file would take the place of a whole one.
        if (danoFicheroSQLite(ficheroBaseDatos(), true))
            throw FalloCopia { textoFicheroDanado(ficheroBaseDatos()) };
        temporal = temporalJunto(destino);
        QSqlQuery q(db);
        // SQLite writes a consistent copy of the open database, which copying the bytes of a file
        // in use would not promise. It accepts an existing target only when that is empty, as the
        // new temporary file is.
        q.prepare(QStringLiteral("VACUUM INTO ?"));
        q.addBindValue(temporal);
        if (!q.exec())
            throw FalloCopia { textoFalloUsuario(q) };
        // Ends the statement before its output file is renamed.
        q.finish();
        renombrarSobre(temporal, destino);
    } catch (const FalloCopia &fallo) {
        // Still empty when a check failed before the temporary file was made.
        if (!temporal.isEmpty())
            QFile::remove(temporal);
        msgBox(QStringLiteral("Error al realizar la copia de seguridad") + QLatin1Char('\n') + fallo.texto,
               vbCritical);
        return Resultado::Fallo;
    }
    msgBox(QStringLiteral("Copia de seguridad realizada con éxito"), vbInformation);
    return Resultado::Exito;
}

// Options shared by pg_dump and pg_restore. A setting that is empty or zero is left out, so
// libpq's own default applies. The database name is added by the callers, since it needs its own
// quoting.
QStringList CopiaSeguridad::argumentosConexion() const
{
    QStringList argumentos;
    if (!m_conexion.BaseDatos_Servidor.isEmpty())
        argumentos << QStringLiteral("--host=") + m_conexion.BaseDatos_Servidor;
    if (m_conexion.BaseDatos_Puerto > 0)
        argumentos << QStringLiteral("--port=") + QString::number(m_conexion.BaseDatos_Puerto);
    if (!m_conexion.BaseDatos_Usuario.isEmpty())
        argumentos << QStringLiteral("--username=") + m_conexion.BaseDatos_Usuario;
    // The tool must not ask for a password, as nobody could answer it; it takes the password from
    // the file that ejecutar prepares.
    argumentos << QStringLiteral("--no-password");
    return argumentos;
}

// Runs one PostgreSQL tool and waits for its end. Failures come back in salida.error with ok false
// instead of being thrown, so the caller chooses between an exception, a message or the zero date.
CopiaSeguridad::Salida CopiaSeguridad::ejecutar(const QString &programa, const QStringList &argumentos,
                                                int limiteMs)
{
    Salida salida;
    // The folder is found by way of pg_dump even when pg_restore is wanted; both are run from the
    // same folder.
    const QString carpeta = carpetaProgramasPostgres(QStringLiteral("pg_dump"));
    if (carpeta.isEmpty()) {
        salida.error = QStringLiteral("No se encuentra el programa %1 de PostgreSQL.").arg(programa);
        return salida;
    }

    // The password reaches the program only through this private file.
    QString carpetaClaves = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The user's runtime folder is preferred; the general temporary folder serves where there is
    // none.
    if (carpetaClaves.isEmpty() || !QFileInfo(carpetaClaves).isDir())
        carpetaClaves = QDir::tempPath();
    // Removes itself when this function returns, on the early returns as well. It must stay alive
    // until run() is over, because the tool reads it.
    QTemporaryFile claves(carpetaClaves + QStringLiteral("/vennick-pgpass-XXXXXX"));
    if (!claves.open()) {
        salida.error
            = QStringLiteral("No se puede crear el fichero temporal de acceso: ") + claves.errorString();
        return salida;
    }
    claves.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A socket folder as host matches "localhost" in a password file.
    const QString &servidor = m_conexion.BaseDatos_Servidor;
    // Builds host:port:database:user:password, with "*" for whatever is not set and always for the
    // database. Host "/run/pg", port 5432, user ana and password a:b give
    // "localhost:5432:*:ana:a\:b".
    const QString linea = campoPgpass(servidor.isEmpty()              ? QStringLiteral("*")
                                          : servidor.startsWith(u'/') ? QStringLiteral("localhost")
                                                                      : m_conexion.BaseDatos_Servidor)
        + QLatin1Char(':')
        + (m_conexion.BaseDatos_Puerto > 0 ? QString::number(m_conexion.BaseDatos_Puerto)
                                           : QStringLiteral("*"))
        + QStringLiteral(":*:") + campoPgpass(m_conexion.BaseDatos_Usuario) + QLatin1Char(':')
        + campoPgpass(m_conexion.BaseDatos_PassWord) + QLatin1Char('\n');
    claves.write(linea.toUtf8());
    // The tool opens the file by its name, so the line has to leave Qt's buffer before the start.
    claves.flush();

    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    // libpq prefers PGPASSWORD to the password file, so an inherited one would override the entry
    // written above.
    entorno.remove(QStringLiteral("PGPASSWORD"));
    entorno.insert(QStringLiteral("PGPASSFILE"), claves.fileName());
    // This limits the connecting alone, in seconds; limiteMs below limits the whole run.
    entorno.insert(QStringLiteral("PGCONNECT_TIMEOUT"),
                   QString::number(OConexionBasedatos::TiempoEsperaPorDefecto));

    QStringList todos = argumentos;
    if (m_verProceso)
        todos.prepend(QStringLiteral("--verbose"));
    common::ToolRun proceso(carpeta + QLatin1Char('/') + programa, todos);
    proceso.setEnvironment(entorno);
    proceso.setTimeLimit(limiteMs);
    // The window runs meanwhile, and its stop button reaches detener().
    proceso.setLetEventsRun(true);
    // The signal carries the arguments and the path of the password file, not the password. The
    // references captured here stay valid because run() returns before these locals end.
    proceso.setStartedHandler([&] { Q_EMIT programaIniciado(programa, todos, claves.fileName()); });
    proceso.setErrorOutputHandler(
        [this](const QByteArray &trozo) { Q_EMIT salidaPrograma(QString::fromLocal8Bit(trozo)); });
    // Lets detener() reach the running tool. It is cleared right after run(), since proceso is a
    // local and the pointer would otherwise outlive it.
    m_herramienta = &proceso;
    const common::ToolRun::Outcome fin = proceso.run();
    m_herramienta = nullptr;
    if (fin == common::ToolRun::Outcome::NotFound || fin == common::ToolRun::Outcome::NotStarted) {
        salida.error = QStringLiteral("No se ha podido iniciar %1: %2").arg(programa, proceso.errorText());
        return salida;
    }
    // What the tool printed; DameVersionCopia reads the version from it.
    salida.salida = proceso.output();
    QString errores = QString::fromLocal8Bit(proceso.errorOutput()).trimmed();
    if (m_verProceso) {
        // The step lines of --verbose are no error: show the error lines.
        QStringList lineas = errores.split(QLatin1Char('\n'));
        // Drops "pg_dump: dumping contents of table" and its like, and keeps a line with "error"
        // in it or one that does not begin with the tool's name.
        lineas.removeIf([&programa](const QString &l) {
            return l.startsWith(programa + QStringLiteral(": ")) && !l.contains(QStringLiteral("error"));
        });
        errores = lineas.join(QLatin1Char('\n')).trimmed();
    }
    // A stop counts as failure even if the tool managed to end well just before it, so a stopped
    // backup does not replace the old one.
    salida.ok = !m_detenido && proceso.succeeded();
    if (!salida.ok) {
        // The tool's own words are the default; a stop or an exceeded time limit replaces them,
        // and the exit code is named when the tool said nothing.
        salida.error = errores;
        if (m_detenido)
            salida.error = QStringLiteral("Proceso detenido por el usuario.");
        else if (fin == common::ToolRun::Outcome::TimedOut)
            salida.error = QStringLiteral("%1 no terminó en %2 segundos.").arg(programa).arg(limiteMs / 1000);
        else if (salida.error.isEmpty())
            salida.error
                = QStringLiteral("%1 terminó con el código %2.").arg(programa).arg(proceso.exitCode());
    }
    return salida;
}

CopiaSeguridad::Resultado CopiaSeguridad::copiaPostgres(const QString &destino)
{
    QString temporal;
    try {
        temporal = temporalJunto(destino);
        // Other methods depend on these options. DameVersionCopia and restauraPostgres read the
        // tar format, and DameVersionCopia finds the version in an INSERT line with column names,
        // which the two insert options produce in place of COPY data.
        QStringList argumentos { QStringLiteral("--file=") + temporal,
                                 QStringLiteral("--format=tar"),
                                 QStringLiteral("--blobs"),
                                 QStringLiteral("--create"),
                                 QStringLiteral("--inserts"),
                                 QStringLiteral("--column-inserts") };
        argumentos << argumentosConexion();
        // The first "dbname" is the option and the second begins a connection string. The quoted
        // value keeps a name that holds "=" or blanks from being read as further settings.
        argumentos << QStringLiteral("--dbname=dbname=")
                + valorConninfo(m_conexion.BaseDatos_NombreBaseDatos);
        const Salida salida = ejecutar(QStringLiteral("pg_dump"), argumentos);
        if (!salida.ok)
            throw FalloCopia { salida.error };
        // Reached only after pg_dump ended well, so an existing backup stays until a complete one
        // can take its place.
        renombrarSobre(temporal, destino);
    } catch (const FalloCopia &fallo) {
        if (!temporal.isEmpty())
            QFile::remove(temporal);
        msgBox(QStringLiteral("Error al crear la copia de seguridad de la base de datos: ") + fallo.texto);
        return Resultado::Fallo;
    }
    msgBox(textoExitoPostgres(destino), vbInformation);
    return Resultado::Exito;
}

CopiaSeguridad::Resultado CopiaSeguridad::copiaMySQL(const QString &destino)
{
    const QString fragmento = OConexionBasedatos::CarpetaEsquemas.toString() + QLatin1Char('/')
        + OConexionBasedatos::EsquemaSQLite;
    QString script = common::findInstalledFile(m_programa.LocalPath, fragmento);
    // A script that is missing and one that is blank end in the same message, since neither can
    // give a schema to fill.
    const QString texto = script.isEmpty() ? QString() : m_conexion.SQLScript(script);
    if (texto.trimmed().isEmpty()) {
        msgBox(QStringLiteral("Error al crear el archivo temporal") + QLatin1Char('\n')
                   + QStringLiteral("No se encuentra el guion del esquema de escritorio '%1'.")
                         .arg(m_programa.LocalPath + QLatin1Char('/') + fragmento),
               vbExclamation);
        return Resultado::Fallo;
    }

    // The working copy below the user's folder, made anew from the script;
    // its name comes from the database name, which must stay a plain name.
    const QString &base = m_conexion.BaseDatos_NombreBaseDatos;
    if (base.isEmpty() || base.contains(u'/') || base.contains(u'\\') || base.startsWith(u'.')) {
        msgBox(QStringLiteral("Error al crear el archivo temporal") + QLatin1Char('\n')
                   + QStringLiteral("Nombre de base de datos no válido: '%1'.").arg(base),
               vbExclamation);
        return Resultado::Fallo;
    }
    // The database "tienda" gets the working file "preview/tiendaTMP" below the user's folder. It
    // stays there after the run and is removed at the start of the next one.
    const QString carpeta = m_programa.LocalPath_UAC + QStringLiteral("/preview");
    const QString trabajo
        = carpeta + QLatin1Char('/') + m_conexion.BaseDatos_NombreBaseDatos + QStringLiteral("TMP");
    // Declared for the whole function because copiarTablas finds this connection by its name.
    ConexionPropia copia(QStringLiteral("QSQLITE"));
    {
        QString error;
        QDir().mkpath(carpeta);
        // A leftover from an earlier run would already hold the tables that the script creates.
        QFile::remove(trabajo);
        QSqlDatabase db = copia.db();
        db.setDatabaseName(trabajo);
        bool ok = db.open();
        if (!ok)
            error = textoFalloUsuario(db, db.lastError());
        // When the opening failed, ok is false and the first pass leaves the loop, so the opening
        // error is the one shown. Otherwise the first failing statement ends it, and its text
        // precedes the database's message.
        for (const QString &sentencia : partirScript(texto)) {
            if (!ok)
                break;
            QSqlQuery q(db);
            ok = q.exec(sentencia);
            if (!ok)
                error = sentencia + QLatin1Char('\n') + textoFalloUsuario(q);
        }
        if (!ok) {
            msgBox(QStringLiteral("Error al crear el archivo temporal") + QLatin1Char('\n') + error,
                   vbExclamation);
            return Resultado::Fallo;
        }
    }

    QString error;
    // One failed table is enough to give up the backup; the destination has not been touched yet.
    if (!copiarTablas(copia.nombre(), error)) {
        msgBox(QStringLiteral("Error al crear la copia de seguridad") + QLatin1Char('\n') + error,
               vbExclamation);
        return Resultado::Fallo;
    }
    // copiarAtomico reads the file from disk, so SQLite has to finish with it first.
    copia.db().close();
    try {
        copiarAtomico(trabajo, destino);
    } catch (const FalloCopia &fallo) {
        msgBox(QStringLiteral("Error al copiar el fichero de seguridad '") + destino + QLatin1Char('\n')
                   + fallo.texto,
               vbExclamation);
        return Resultado::Fallo;
    }
    // Fills the progress bar even if the last table had no rows, then sets the final label and
    // clears the table's.
    Q_EMIT progreso(1, 1);
    Q_EMIT copiandoCampo(QStringLiteral("Copia Finalizada con Éxito"));
    Q_EMIT copiandoTabla(QString());
    msgBox(QStringLiteral("Copia de Seguridad Realizada con éxito en el fichero: '") + destino
               + QLatin1Char('\n'),
           vbInformation);
    return Resultado::Exito;
}

bool CopiaSeguridad::copiarTablas(const QString &connDestino, QString &error)
{
    QSqlDatabase origen = m_conexion.ConexionPersistente();
    if (!origen.isValid() || !origen.isOpen()) {
        error = m_conexion.ErrorString;
        return false;
    }
    bool todo = true;
    QStringList errores;
    // Takes ordinary tables, not views or system tables, and passes over names that begin with
    // "~".
    for (const QString &tabla : origen.tables(QSql::Tables)) {
        // The working copy keeps the schema version of its own script.
        if (tabla.startsWith(QLatin1Char('~'))
            || tabla.compare(QLatin1String("version"), Qt::CaseInsensitive) == 0)
            continue;
        QString fallo;
        // A failure does not end the loop, so the user sees the errors of all failing tables
        // together, one per line, each after its table's name.
        if (!copiarTabla(origen.connectionName(), connDestino, tabla, fallo)) {
            todo = false;
            errores << tabla + QStringLiteral(": ") + fallo;
        }
    }
    error = errores.join(QLatin1Char('\n'));
    return todo;
}

bool CopiaSeguridad::copiarTabla(const QString &connOrigen, const QString &connDestino, const QString &tabla,
                                 QString &error)
{
    Q_EMIT copiandoTabla(QStringLiteral("Copiando ") + tabla + QStringLiteral("..."));
    // These hooks turn the row copy's progress into signals for the window; the copying itself is
    // left to copiarFilasTabla.
    OpcionesCopiaTabla opciones;
    opciones.nombreDestino = QStringLiteral("el esquema de escritorio");
    opciones.inicio = [this](int total) {
        Q_EMIT progreso(0, total);
    };
    opciones.fila = [this](int posicion, int total) {
        Q_EMIT progreso(posicion, total);
    };
    opciones.campo = [this](const QString &campo) {
        Q_EMIT copiandoCampo(QStringLiteral("Copiando Campo ") + campo);
    };
    // The second argument, false, keeps Qt from opening a closed connection here; both are already
    // open when copiarTablas calls this.
    return copiarFilasTabla(QSqlDatabase::database(connOrigen, false),
                            QSqlDatabase::database(connDestino, false), tabla, opciones, &error);
}

// The engine in use decides how the backup is read: as a pg_dump tar, or as a SQLite file. The
// argument version is set only along with a readable date and otherwise keeps what the caller had
// in it.
QDate CopiaSeguridad::DameVersionCopia(const QString &ficherocopia, QString &version)
{
    const QString ruta = QFileInfo(ficherocopia).absoluteFilePath();
    if (!QFileInfo(ruta).isFile())
        return kFechaCero;
    if (m_conexion.motor() == MotorConexion::PostgreSQL) {
        // Without a database name pg_restore connects to nothing and writes the script out, here
        // to its standard output through "--file=-". Just the rows of the table "version" are
        // asked for, under the short time limit.
        const Salida salida = ejecutar(QStringLiteral("pg_restore"),
                                       { QStringLiteral("--data-only"), QStringLiteral("--table=version"),
                                         QStringLiteral("--format=tar"), QStringLiteral("--file=-"), ruta },
                                       kLimiteLecturaVersionMs);
        if (!salida.ok)
            return kFechaCero;
        // From INSERT INTO public.version (fechaversion, version) VALUES ('2024-03-05', '1.2');
        // the first group takes the column names and the second the values. The multiline option
        // makes ^ and $ fit single lines of the script, and the first matching row is used.
        static const QRegularExpression insercion(
            QStringLiteral(
                "^INSERT "
                "INTO\\s+(?:\\S+\\.)?\"?version\"?\\s*(?:\\(([^)]*)\\))?\\s*VALUES\\s*\\((.*)\\);\\s*$"),
            QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = insercion.match(QString::fromUtf8(salida.salida));
        if (!m.hasMatch())
            return kFechaCero;
        // The order assumed when the INSERT names no columns. Named columns replace it, without
        // quotes and in lower case, so that the lookup below works in whatever order they come.
        QStringList columnas { QStringLiteral("fechaversion"), QStringLiteral("version") };
        if (!m.captured(1).isEmpty()) {
            columnas.clear();
            for (const QString &c : m.captured(1).split(QLatin1Char(',')))
                columnas << c.trimmed().remove(QLatin1Char('"')).toLower();
        }
        bool ok = false;
        const QStringList valores = valoresSql(m.captured(2), &ok);
        const qsizetype iFecha = columnas.indexOf(QStringLiteral("fechaversion"));
        const qsizetype iVersion = columnas.indexOf(QStringLiteral("version"));
        // The date is required, while a missing version column just leaves the version text as it
        // was.
        if (!ok || iFecha < 0 || iFecha >= valores.size())
            return kFechaCero;
        const QDate fecha = fechaDeTexto(valores.at(iFecha));
        if (!fecha.isValid())
            return kFechaCero;
        if (iVersion >= 0 && iVersion < valores.size())
            version = valores.at(iVersion);
        return fecha;
    }

    ConexionPropia copia(QStringLiteral("QSQLITE"));
    QSqlDatabase db = copia.db();
    db.setDatabaseName(ruta);
    // Set before open() so that reading neither changes the backup nor creates a file.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        return kFechaCero;
    QDate fecha;
    QString texto;
    {
        // The block ends the query before the connection it uses is closed.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT fechaversion, version FROM version")) || !q.next())
            return kFechaCero;
        // A driver may give a true date or just text, so the text goes through the same reader as
        // a PostgreSQL value.
        fecha = q.value(0).metaType().id() == QMetaType::QDate ? q.value(0).toDate()
                                                               : fechaDeTexto(q.value(0).toString());
        texto = q.value(1).toString();
    }
    if (!fecha.isValid())
        return kFechaCero;
    version = texto;
    return fecha;
}

CopiaSeguridad::Resultado CopiaSeguridad::RestaurarCopia(const QString &origen)
{
    // The version check runs a tool with window events let through, so this guard covers the
    // checking as well as the restore.
    if (m_enCurso)
        return Resultado::Cancelado;
    if (m_conexion.motor() == MotorConexion::MySQL) {
        msgBox(QStringLiteral("En la versión en red, sólo se pueden sincronizar los datos. Seleccione "
                              "'Sincronizar Base de Datos'"),
               vbInformation);
        return Resultado::Cancelado;
    }
    if (origen.trimmed().isEmpty()) {
        msgBox(QStringLiteral(
                   "No hay seleccionado ningún fichero de copia de seguridad para restaurar, seleccione "
                   "uno. Pulse sobre 'Examinar' y busque el fichero que contiene la copia de seguridad"),
               vbExclamation);
        return Resultado::Cancelado;
    }
    // Asked before the backup is opened; any answer but yes leaves the database as it is.
    if (msgBox(
            QStringLiteral("ATENCIÓN: Si restaura una copia de la base de datos, perderá todos los datos que "
                           "introdujo después de la copia. ¿Está seguro de desear restaurar la copia?"),
            vbYesNo + vbQuestion)
        != common::vbYes) {
        msgBox(QStringLiteral("Restauración cancelada por el usuario"), vbInformation);
        return Resultado::Cancelado;
    }

    m_enCurso = true;
    m_detenido = false;
    Resultado resultado = Resultado::Fallo;
    try {
        // The date the program expects, written day first, such as "5/3/2024". Without a valid one
        // nothing can be compared, so the throw below goes to this function's own handler and the
        // restore ends as failed.
        const QString clave = m_variables.LeerClave(SeccionVersion.toString(), ClaveVersion.toString());
        const QDate esperada = QDate::fromString(clave.trimmed(), QStringLiteral("d/M/yyyy"));
        if (!esperada.isValid())
            throw common::VbError::typeMismatch();
        QString versionCopia;
        const QDate fechaCopia = DameVersionCopia(origen, versionCopia);
        // Only the same date passes. An older backup, a newer one and an unreadable one, which
        // gives the zero date, are all refused with the same message.
        if (fechaCopia != esperada) {
            msgBox(textoVersionDistinta(m_programa.NombreAplicacion, versionCopia, fechaCopia, esperada),
                   vbExclamation);
            // ocupado(true) has not been sent yet, so this exit clears the flag and sends no
            // signal.
            m_enCurso = false;
            return Resultado::Cancelado;
        }
        Q_EMIT ocupado(true);
        const QString ruta = QFileInfo(origen).absoluteFilePath();
        // MySQL was turned away at the top, so whatever is not the desktop engine is PostgreSQL
        // here.
        resultado = m_conexion.motor() == MotorConexion::Escritorio ? restauraEscritorio(ruta)
                                                                    : restauraPostgres(ruta);
    } catch (...) {
        msgBox(QStringLiteral("Error al restaurar la base de datos: ") + common::currentErrorDescription());
        resultado = Resultado::Fallo;
    }
    m_enCurso = false;
    Q_EMIT ocupado(false);
    return resultado;
}

CopiaSeguridad::Resultado CopiaSeguridad::restauraEscritorio(const QString &origen)
{
    const QString fichero = ficheroBaseDatos();
    // Release the file before it is replaced; the next read reopens it.
    m_conexion.ConexionPersistenteCerrar();
    try {
        if (fichero.isEmpty())
            throw FalloCopia { QString() };
        // The old database stays in place until the whole backup has been written beside it, so a
        // full disk does not cost the user the data.
        copiarAtomico(origen, fichero);
    } catch (const FalloCopia &fallo) {
        QString texto
            = QStringLiteral("ATENCIÓN: No se ha podido restaurar la copia de seguridad con éxito. "
                             "Compruebe que la unidad destino existe y dispone de suficiente espacio en "
                             "disco.");
        if (!fallo.texto.isEmpty())
            texto += QLatin1Char('\n') + fallo.texto;
        msgBox(texto, vbExclamation);
        return Resultado::Fallo;
    }
    // Reopened at once on the restored file, before success is reported.
    m_conexion.ConexionPersistente();
    msgBox(QStringLiteral("Copia de Seguridad Restaurada con éxito"), vbInformation);
    return Resultado::Exito;
}

CopiaSeguridad::Resultado CopiaSeguridad::restauraPostgres(const QString &origen)
{
    // Our own connection holds no lock on the tables the restore drops.
    m_conexion.ConexionPersistenteCerrar();
    // The options --clean and --if-exists drop the present objects without failing on absent ones,
    // and --single-transaction undoes everything if a step fails, so the drops do not remain
    // without the data. With --no-owner the restored objects belong to the connecting user.
    QStringList argumentos { QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                             QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"),
                             QStringLiteral("--format=tar") };
    argumentos << argumentosConexion();
    // Naming a database makes pg_restore work on it, where DameVersionCopia, which names none,
    // just gets the script as text.
    argumentos << QStringLiteral("--dbname=dbname=") + valorConninfo(m_conexion.BaseDatos_NombreBaseDatos);
    argumentos << origen;
    // No time limit is given here, unlike in the version reading; the user can end a long restore
    // through detener(), which comes back as a failure with its own text.
    const Salida salida = ejecutar(QStringLiteral("pg_restore"), argumentos);
    if (!salida.ok) {
        msgBox(QStringLiteral("Error al restaurar la base de datos: ") + salida.error);
        return Resultado::Fallo;
    }
    msgBox(QStringLiteral("Copia de Seguridad Restaurada con éxito"), vbInformation);
    return Resultado::Exito;
}

} // namespace data
