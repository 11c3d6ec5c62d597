// The creation of the program database on a server: the database, the
// schema script and the program's content run statement by statement, the
// initial administrator.

#include "data/creacionbasedatos.h"

#include "common/cvariablesentorno.h"
#include "common/errortrap.h"
#include "common/installationsettings.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/passwordhash.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "data/cargafilas.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/transactionguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

namespace data {

namespace {

const QString kPrefijoError = QStringLiteral("Error al crear la base de datos: ");
const QString kUsuarioAccediendo = QStringLiteral(
    "Hay un usuario accediendo a la base de datos, si es una versión monopuesto cierre el programa y vuelva "
    "a intentarlo. Si se trata de una versión en red, debe asegurarse de que ningún usuario de la red esté "
    "ejecutando esta aplicación. Si sigue fallando apague y encienda el servidor de base de datos");
const QString kLineaNueva = QStringLiteral("\r\n");

// One piece of a script, trimmed and with its semicolon. Comments ahead of a statement stay in its
// text, because only a semicolon moves the start of a piece.
struct Trozo
{
    QString texto;
    bool terminador = false; // ends with ");" and a line end
};

// The dollar counts as part of a name, so the dollars inside a name such as a$b$c do not open a
// dollar-quoted body.
bool caracterIdentificador(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Gives the index just after the line end, or the size of the text when there is none, which ends
// the scan in trocear.
qsizetype finDeLinea(const QString &s, qsizetype desde)
{
    const qsizetype fin = s.indexOf(QLatin1Char('\n'), desde);
    return fin < 0 ? s.size() : fin + 1;
}

// Only blanks up to the next line end (or the end of the text).
bool sigueFinDeLinea(const QString &s, qsizetype desde)
{
    for (qsizetype i = desde; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\n'))
            return true;
        if (c != QLatin1Char('\r') && c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

// Cuts the script at the semicolons that lie outside strings, quoted names, comments and
// dollar-quoted bodies, in one forward pass. Whatever is left unclosed runs to the end of the
// text. A tail without a semicolon becomes the last piece if it holds code, and its terminador
// stays false.
QList<Trozo> trocear(const QString &s, bool mySQL)
{
    QList<Trozo> trozos;
    const qsizetype n = s.size();
    qsizetype inicio = 0;
    // True once the piece holds more than blanks and comments. Without it a stray semicolon, or a
    // comment followed by one, would be sent to the server as an empty statement.
    bool conCodigo = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        const QChar siguiente = i + 1 < n ? s.at(i + 1) : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || (mySQL && c == QLatin1Char('`'))) {
            // MySQL strings take backslash escapes; PostgreSQL only in E'...'.
            bool barra = mySQL && c != QLatin1Char('`');
            // The E must be a prefix and not the last letter of a longer name. In E'a\'b;' the
            // escaped quote does not close the string, so the semicolon stays inside it.
            if (!mySQL && c == QLatin1Char('\'') && i > 0
                && (s.at(i - 1) == QLatin1Char('E') || s.at(i - 1) == QLatin1Char('e'))
                && (i < 2 || !caracterIdentificador(s.at(i - 2))))
                barra = true;
            conCodigo = true;
            ++i;
            while (i < n) {
                const QChar d = s.at(i);
                if (barra && d == QLatin1Char('\\')) {
                    // Skips the backslash and the character it escapes. After a backslash at the
                    // very end i passes n, which the i < n conditions of both loops allow.
                    i += 2;
                    continue;
                }
                if (d == c) {
                    // A doubled quote stands for the quote itself: 'it''s;' is read as one string
                    // and its semicolon does not cut.
                    if (i + 1 < n && s.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        // MySQL needs a blank after the two dashes, so 5--3 is arithmetic there and a comment in
        // PostgreSQL.
        if (c == QLatin1Char('-') && siguiente == QLatin1Char('-')
            && (!mySQL || i + 2 >= n || s.at(i + 2).isSpace())) {
            i = finDeLinea(s, i);
            continue;
        }
        if (mySQL && c == QLatin1Char('#')) {
            i = finDeLinea(s, i);
            continue;
        }
        if (c == QLatin1Char('/') && siguiente == QLatin1Char('*')) {
            const qsizetype fin = s.indexOf(QStringLiteral("*/"), i + 2);
            i = fin < 0 ? n : fin + 2;
            continue;
        }
        // PostgreSQL dollar quoting: the body runs to the next appearance of the same tag, so the
        // semicolons of a function between $fn$ and $fn$ do not cut it. The tag may be empty, as
        // in $$, but cannot begin with a digit, which leaves $1 as a parameter.
        if (!mySQL && c == QLatin1Char('$') && (i == 0 || !caracterIdentificador(s.at(i - 1)))) {
            qsizetype j = i + 1;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')))
                ++j;
            if (j < n && s.at(j) == QLatin1Char('$') && (j == i + 1 || !s.at(i + 1).isDigit())) {
                const QString etiqueta = s.mid(i, j - i + 1);
                const qsizetype fin = s.indexOf(etiqueta, j + 1);
                conCodigo = true;
                i = fin < 0 ? n : fin + etiqueta.size();
                continue;
            }
        }
        if (c == QLatin1Char(';')) {
            if (conCodigo) {
                Trozo t;
                t.texto = s.mid(inicio, i + 1 - inicio).trimmed();
                // The parenthesis must touch the semicolon and only blanks may follow on the line:
                // "f(x);" at a line end gives true, "f(x) ;" and "f(x); g" give false.
                t.terminador = i > 0 && s.at(i - 1) == QLatin1Char(')') && sigueFinDeLinea(s, i + 1);
                trozos.append(t);
            }
            inicio = i + 1;
            conCodigo = false;
            ++i;
            continue;
        }
        if (!c.isSpace())
            conCodigo = true;
        ++i;
    }
    if (conCodigo)
        trozos.append(Trozo { s.mid(inicio).trimmed(), false });
    return trozos;
}

} // namespace

// Returns the statements in script order. From "CREATE TABLE a (x int);" and "SELECT 1;" on two
// lines, MySQL gets both; PostgreSQL gets only the first, since the second does not end in a
// parenthesis and semicolon. A PostgreSQL script without any terminador gives an empty list.
QStringList CreacionBaseDatos::instrucciones(const QString &script, FormaScript forma)
{
    const bool mySQL = forma == FormaScript::MySQL;
    const QList<Trozo> trozos = trocear(script, mySQL);
    qsizetype cuantos = trozos.size();
    if (!mySQL) {
        // What follows the last terminator is not run.
        cuantos = 0;
        for (qsizetype i = trozos.size() - 1; i >= 0; --i) {
            if (trozos.at(i).terminador) {
                cuantos = i + 1;
                break;
            }
        }
    }
    QStringList lista;
    lista.reserve(cuantos);
    for (qsizetype i = 0; i < cuantos; ++i)
        lista.append(trozos.at(i).texto);
    return lista;
}

CreacionBaseDatos::CreacionBaseDatos(OConexionBasedatos &principal, QObject *parent)
    : QObject(parent)
    , m_principal(principal)
    , m_programa(common::ProgramContext::current().programName())
{ }

// An empty result means that there is no content script to look for; crear also goes on without
// one when the path it gets does not exist.
QString CreacionBaseDatos::ficheroContenido(const QString &localPath, const QString &programa)
{
    if (programa.isEmpty())
        return QString();
    return common::findInstalledFile(
        localPath, OConexionBasedatos::CarpetaEsquemas + u'/' + programa + QStringLiteral("/contenido.sql"));
}

QStringList CreacionBaseDatos::ficherosFilas(const QString &localPath, const QString &programa)
{
    if (programa.isEmpty())
        return {};
    const QDir carpeta(common::findInstalledFile(
        localPath, OConexionBasedatos::CarpetaEsquemas + u'/' + programa + QStringLiteral("/informe")));
    QStringList rutas;
    // The sort by name fixes the loading order, so rows that others refer to need a file name that
    // sorts earlier.
    for (const QString &nombre : carpeta.entryList({ QStringLiteral("*.filas") }, QDir::Files, QDir::Name))
        rutas << carpeta.filePath(nombre);
    return rutas;
}

QString CreacionBaseDatos::descripcionFilas(const QString &fichero)
{
    return QStringLiteral("(filas de contenido del fichero %1)").arg(fichero);
}

CreacionBaseDatos::~CreacionBaseDatos() = default;

QString CreacionBaseDatos::mensajeExito(const QString &usuario)
{
    return QStringLiteral("Base de Datos Creada con Éxito. Para acceder como usuario autorizado a la "
                          "aplicación, seleccione '")
        + usuario
        + QStringLiteral("' como usuario y, como contraseña, la contraseña inicial del administrador "
                         "fijada en la instalación.");
}

QString CreacionBaseDatos::mensajeYaExiste(const QString &nombre)
{
    return QStringLiteral("Ya existe en este servidor una base de datos con el nombre '") + nombre
        + QStringLiteral("'. No se ha modificado.");
}

// Runs crear once and turns any exception into a message and Fallo. The flag refuses a nested
// start, which a slot connected to the progress signals could otherwise cause.
CreacionBaseDatos::Resultado CreacionBaseDatos::ejecutar(const QString &nombreBaseDatos)
{
    if (m_enCurso)
        return Resultado::Fallo;
    m_enCurso = true;
    // " Empresa " becomes "empresa"; this one form serves the existence check, the new connection
    // and the saved setting.
    m_nombre = nombreBaseDatos.trimmed().toLower();
    m_identificador.clear();
    // An empty m_instruccionFallida is what crear reads as "no failure so far", so a value left by
    // an earlier run would stop this one.
    m_instruccionFallida.clear();
    m_respuestaServidor.clear();
    Resultado resultado = Resultado::Fallo;
    try {
        resultado = crear();
    } catch (...) {
        mostrarError(common::currentErrorDescription());
    }
    m_enCurso = false;
    return resultado;
}

void CreacionBaseDatos::mostrarError(const QString &descripcion)
{
    common::msgBox(kPrefijoError + descripcion, common::vbOKOnly);
}

// False also covers a server that cannot be reached or asked. The creation then goes on to its own
// connection or CREATE DATABASE, which reports the error.
bool CreacionBaseDatos::existeEnServidor(const QString &nombre)
{
    if (m_principal.ExisteBaseDatos(QString(nombre)))
        return true;
    // A database that refuses connections still exists: ask the catalogue.
    QSqlDatabase db = m_principal.ConexionPersistente();
    if (!db.isValid() || !db.isOpen())
        return false;
    const auto consulta = SqlDialect::forDatabase(db).databaseExistsQuery();
    if (!consulta)
        return false;
    QSqlQuery q(db);
    q.prepare(*consulta);
    q.addBindValue(nombre);
    return q.exec() && q.next();
}

// Works in three stages: everything that can fail without the server changing is checked first,
// then the database is made through m_principal, then it is filled through a second connection.
// From the moment the database exists, the failures handled here drop it again through
// borrarBaseCreada.
CreacionBaseDatos::Resultado CreacionBaseDatos::crear()
{
    if (m_principal.Access()) {
        mostrarError(QStringLiteral("la base de datos local de escritorio no se crea en un servidor"));
        return Resultado::Fallo;
    }
    // CREATE and DROP DATABASE cannot take the name as a bound value, so this identifier goes into
    // their text; an empty one ends the run here.
    m_identificador = m_principal.Identificador(m_nombre);
    if (m_nombre.isEmpty() || m_identificador.isEmpty()) {
        mostrarError(QStringLiteral("'%1' no es un nombre válido de base de datos").arg(m_nombre));
        return Resultado::Fallo;
    }

    const common::OMiPrograma &programa = m_principal.programa();
    const common::InstallationSettings ajustes(programa.LocalPath, programa.VennickData_Path);
    const QString usuario = ajustes.administratorName().trimmed();
    const QString contrasena = ajustes.administratorPassword();
    // Checked this early because a database without its first user could not be signed in to.
    if (usuario.isEmpty() || contrasena.isEmpty()) {
        mostrarError(QStringLiteral("la instalación no define el administrador inicial"));
        return Resultado::Fallo;
    }

    m_principal.ConexionPersistenteCerrar();
    if (existeEnServidor(m_nombre)) {
        m_principal.ConexionPersistenteCerrar();
        common::msgBox(mensajeYaExiste(m_nombre), common::vbInformation);
        return Resultado::YaExiste;
    }

    // The script is read before anything is made, so a missing one leaves
    // the server untouched.
    QString ficheroScript;
    // SQLScript also fills ficheroScript, which the error messages below name.
    const QString script = m_principal.SQLScript(ficheroScript);
    if (script.isEmpty()) {
        m_principal.ConexionPersistenteCerrar();
        mostrarError(QStringLiteral("no se puede leer el script de la base de datos %1").arg(ficheroScript));
        return Resultado::Fallo;
    }
    const FormaScript forma = m_principal.MySQL ? FormaScript::MySQL : FormaScript::PostgreSQL;
    QStringList lista = instrucciones(script, forma);
    // The program's content rows follow the tables.
    const QString ficheroContenidoPrograma = ficheroContenido(programa.LocalPath, m_programa);
    if (!ficheroContenidoPrograma.isEmpty() && QFileInfo::exists(ficheroContenidoPrograma)) {
        QFile contenido(ficheroContenidoPrograma);
        if (!contenido.open(QIODevice::ReadOnly)) {
            m_principal.ConexionPersistenteCerrar();
            mostrarError(QStringLiteral("no se puede leer el contenido de la base de datos %1")
                             .arg(ficheroContenidoPrograma));
            return Resultado::Fallo;
        }
        // Content is added only behind a schema that has statements; otherwise the content alone
        // would make the list non-empty and hide the empty schema script from the next check.
        if (!lista.isEmpty())
            lista += instrucciones(QString::fromUtf8(contenido.readAll()), forma);
    }
    if (lista.isEmpty()) {
        m_principal.ConexionPersistenteCerrar();
        mostrarError(
            QStringLiteral("el script de la base de datos %1 no contiene instrucciones").arg(ficheroScript));
        return Resultado::Fallo;
    }
    // The content files of rows are checked before anything is made too.
    const QStringList filas = ficherosFilas(programa.LocalPath, m_programa);
    // Runs parallel to filas: leidas.at(i) holds the parsed tables of filas.at(i), which the
    // loading loop relies on. A file that cannot be read ends the run, so the two never get out of
    // step.
    QList<QList<TablaFilas>> leidas;
    for (const QString &fichero : filas) {
        QString error;
        if (!leerFilas(fichero, &leidas.emplace_back(), &error)) {
            m_principal.ConexionPersistenteCerrar();
            mostrarError(error);
            return Resultado::Fallo;
        }
    }
    // The hash is made before the database, so a failure here leaves nothing to drop. Only the
    // hash is stored in the user row.
    const QString hash = common::hashPassword(common::normalizarContrasena(contrasena));
    if (hash.isEmpty()) {
        m_principal.ConexionPersistenteCerrar();
        mostrarError(QStringLiteral("no se puede preparar la contraseña del administrador inicial"));
        return Resultado::Fallo;
    }

    {
        QSqlDatabase db = m_principal.ConexionPersistente();
        if (!db.isValid() || !db.isOpen()) {
            mostrarError(m_principal.ErrorString + QStringLiteral(" (") + m_principal.descripcionConexion()
                         + QLatin1Char(')'));
            return Resultado::Fallo;
        }
        const auto crear = SqlDialect::forDatabase(db).createDatabaseStatement(m_identificador);
        QSqlQuery q(db);
        if (!crear || !q.exec(*crear)) {
            const QSqlError fallo = q.lastError();
            // An object in use gets its own advice to the user; other refusals show the server's
            // error.
            const FalloSql clase = clasificarFalloSql(db, fallo);
            m_principal.ConexionPersistenteCerrar();
            if (clase == FalloSql::ObjetoEnUso)
                common::msgBox(kUsuarioAccediendo, common::vbExclamation);
            else
                mostrarError(textoFalloUsuario(db, fallo));
            return Resultado::Fallo;
        }
    }
    m_principal.ConexionPersistenteCerrar();

    // The run's own connection, to the new database.
    OConexionBasedatos con;
    // From here on m_principal keeps its old database name while con works on the new one. That
    // separation lets borrarBaseCreada send the DROP from outside the database being dropped.
    m_principal.Copiar(con);
    con.setPrograma(&m_principal.programa());
    con.BaseDatos_NombreBaseDatos = m_nombre;
    connect(&con, &OConexionBasedatos::errorConexion, this,
            [this](QString &texto) { Q_EMIT errorConexion(texto); });

    QSqlDatabase db = con.ConexionPersistente();
    if (!db.isValid() || !db.isOpen()) {
        // The text is composed before the cleanup, which closes con.
        const QString texto
            = con.ErrorString + QStringLiteral(" (") + con.descripcionConexion() + QLatin1Char(')');
        borrarBaseCreada(con);
        mostrarError(texto);
        return Resultado::Fallo;
    }

    // The total counts each statement and each file of rows as one step. With 120 statements and 3
    // files it is 123: the first file is announced at position 120 and reported done as 121. The
    // administrator's rows are not counted.
    Q_EMIT totalInstrucciones(int(lista.size() + filas.size()));
    // No transaction is opened around the script; the remedy for a failure halfway is to drop the
    // whole database. The first refused statement stops the loop and is kept with the server's
    // answer for the message.
    for (qsizetype i = 0; i < lista.size(); ++i) {
        const QString &instruccion = lista.at(i);
        Q_EMIT enviando(int(i), instruccion);
        QSqlQuery q(db);
        // Results are not read, so the driver need not keep rows for moving backwards.
        q.setForwardOnly(true);
        if (!q.exec(instruccion)) {
            m_instruccionFallida = instruccion;
            m_respuestaServidor = q.lastError().text().trimmed();
            break;
        }
        Q_EMIT progreso(int(i + 1));
    }
    // The content files of rows, each in a transaction of its own.
    for (qsizetype i = 0; m_instruccionFallida.isEmpty() && i < filas.size(); ++i) {
        const QString descripcion = descripcionFilas(filas.at(i));
        Q_EMIT enviando(int(lista.size() + i), descripcion);
        QString error;
        if (!cargarFilas(db, leidas.at(i), filas.at(i), &error)) {
            m_instruccionFallida = descripcion;
            m_respuestaServidor = error;
            break;
        }
        Q_EMIT progreso(int(lista.size() + i + 1));
    }
    // The return value can be ignored because each failing path in insertarAdministrador fills
    // m_instruccionFallida, which is tested next.
    if (m_instruccionFallida.isEmpty())
        insertarAdministrador(con, usuario, hash);

    if (!m_instruccionFallida.isEmpty()) {
        Q_EMIT instruccionRechazada(m_instruccionFallida, m_respuestaServidor);
        // Lets go of this copy of the connection before borrarBaseCreada closes it; Qt expects no
        // copies in use when a connection is removed.
        db = QSqlDatabase();
        const QString texto = m_respuestaServidor + kLineaNueva + kLineaNueva
            + QStringLiteral("Instrucción SQL enviada al servidor:") + kLineaNueva + m_instruccionFallida;
        borrarBaseCreada(con);
        mostrarError(texto);
        return Resultado::Fallo;
    }

    db = QSqlDatabase();
    con.ConexionPersistenteCerrar();
    // The setting and m_principal change to the new name only now, after the administrator is
    // committed, so a failed run leaves the program pointing at its previous database.
    common::ProgramContext::current().variablesEntorno().GuardarClave(
        QStringLiteral("config"), QStringLiteral("basededatos"), m_nombre);
    m_principal.BaseDatos_NombreBaseDatos = m_nombre;
    common::msgBox(mensajeExito(usuario), common::vbInformation);
    return Resultado::Creada;
}

// Adds the first user and, where both tables exist, a person of the same name and the link between
// them, in one transaction. The link goes last because it carries the keys of the other two rows.
bool CreacionBaseDatos::insertarAdministrador(OConexionBasedatos &con, const QString &usuario,
                                              const QString &hash)
{
    QSqlDatabase db = con.ConexionPersistente();
    const SqlDialect &dialecto = SqlDialect::forDatabase(db);
    // Signing in needs the user linked to a person, where the schema has
    // the tables for it.
    const bool conAgente = dialecto.tableExists(db, QStringLiteral("agentes"))
        && dialecto.tableExists(db, QStringLiteral("usuarios2agentes"));

    TransactionGuard transaccion(db);
    // Binds the values by position, so their order must match the column list. A refusal records
    // the SQL with its placeholders, not the values, so the password hash stays out of the
    // message.
    const auto insertar = [&](const QString &sql, const QVariantList &valores) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : valores)
            q.addBindValue(v);
        if (q.exec())
            return true;
        m_instruccionFallida = sql;
        m_respuestaServidor = textoFalloUsuario(q);
        return false;
    };
    // Zero means that no key could be obtained. There is no SQL to show in that case, so a
    // description in parentheses takes its place.
    const auto clave = [&](const QString &tabla) -> qint64 {
        const qint64 k = con.DameKey();
        if (k == 0) {
            m_instruccionFallida = QStringLiteral("(clave nueva de %1)").arg(tabla);
            m_respuestaServidor = QStringLiteral("No se puede obtener una clave de registro");
        }
        return k;
    };

    const qint64 idUsuario = clave(QStringLiteral("usuarios"));
    if (idUsuario == 0)
        return false;
    if (!insertar(QStringLiteral(
                      "INSERT INTO usuarios (idusuario, usuario, contrasena, imagen) VALUES (?, ?, ?, ?)"),
                  { idUsuario, usuario, hash, 1 }))
        return false;
    if (conAgente) {
        const qint64 idAgente = clave(QStringLiteral("agentes"));
        if (idAgente == 0
            || !insertar(QStringLiteral("INSERT INTO agentes (idagente, nombre) VALUES (?, ?)"),
                         { idAgente, usuario }))
            return false;
        const qint64 idEnlace = clave(QStringLiteral("usuarios2agentes"));
        if (idEnlace == 0
            || !insertar(QStringLiteral("INSERT INTO usuarios2agentes (idusuarios2agentes, idusuario, "
                                        "idagente) VALUES (?, ?, ?)"),
                         { idEnlace, idUsuario, idAgente }))
            return false;
    }
    // A commit can fail although each insert succeeded; it is recorded like a refused statement so
    // that crear drops the database.
    if (!transaccion.commit()) {
        m_instruccionFallida = QStringLiteral("COMMIT");
        m_respuestaServidor = transaccion.textoFallo();
        return false;
    }
    return true;
}

// Undoes a creation that failed halfway. It needs m_identificador from crear, and callers must
// have released their own handles to con; a database that cannot be dropped is reported in a
// message of its own.
void CreacionBaseDatos::borrarBaseCreada(OConexionBasedatos &con)
{
    // Every connection to the new database goes first.
    con.ConexionPersistenteCerrar();
    QString fallo;
    // The server may need a moment to end the session just closed and refuses the DROP until then,
    // hence up to three tries with half a second after each refusal. Without a connection there is
    // no retry.
    for (int intento = 0; intento < 3; ++intento) {
        QSqlDatabase db = m_principal.ConexionPersistente();
        if (!db.isValid() || !db.isOpen()) {
            fallo = m_principal.ErrorString;
            break;
        }
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_identificador)) {
            // Clears the error of an earlier try, which would otherwise be shown although the
            // database is gone.
            fallo.clear();
            break;
        }
        fallo = q.lastError().text().trimmed();
        QThread::msleep(500);
    }
    m_principal.ConexionPersistenteCerrar();
    if (!fallo.isEmpty())
        common::msgBox(QStringLiteral("No se ha podido eliminar la base de datos '") + m_nombre
                           + QStringLiteral("' a medio crear: ") + fallo,
                       common::vbExclamation);
}

} // namespace data
