/*
 * Turns the stored state of a connection attempt into the sentence, picture, help question and
 * codes that a window is to show. DiagnosticoServidor picks the table, enServidor for the server
 * computer or enCliente for a client, and the table fills a fresh Diagnostico with the help of the
 * sentence builders and of conAyuda, sinAyuda and otroError. Nothing is contacted or remembered
 * between calls, so the result depends on the arguments alone.
 */
#include "data/diagnosticoservidor.h"

#include "data/oconexionbasedatos.h"

namespace data {

namespace {

using Codigo = OConexionBasedatos::CodigoEstadoServidor;
// Client codes are the server codes plus this offset. It has to be a constant expression because
// enCliente adds it inside case labels.
constexpr qint32 kCliente = OConexionBasedatos::IncrementoCliente;

QString entreComillas(const QString &texto)
{
    return QLatin1Char('\'') + texto + QLatin1Char('\'');
}

QString fraseReglasHost(const QString &servidor)
{
    return QStringLiteral("El Servidor de Base de Datos está Ejecutándose en el equipo ")
        + entreComillas(servidor)
        + QStringLiteral(
               ", pero no admite esta conexión desde este equipo: revise sus reglas de acceso (el archivo "
               "pg_hba.conf en PostgreSQL, los equipos de la cuenta en MySQL)");
}

QString fraseSinBaseDatos(const QString &inicio, const QString &baseDatos)
{
    return inicio + QStringLiteral(" Pero la base de datos ") + entreComillas(baseDatos)
        + QStringLiteral(" no existe en el servidor.");
}

QString ayudaCrear(const QString &baseDatos)
{
    return QStringLiteral("Deseo Crear la base de datos ") + entreComillas(baseDatos);
}

// marcaAyuda is left alone here, so a case with a help code of its own sets it after this call.
void conAyuda(Diagnostico &d, const QString &texto)
{
    d.indicadorVisible = true;
    d.ayudaVisible = true;
    d.textoAyuda = texto;
}

// The help text becomes an empty string, not an empty optional, so the question of an earlier
// diagnosis does not stay in the window.
void sinAyuda(Diagnostico &d)
{
    d.indicadorVisible = true;
    d.ayudaVisible = false;
    d.textoAyuda = QString();
}

const QString kAyudaReglasHost = QStringLiteral("¿Cómo configuro el archivo PG_HBA?");

// The other-error case: its sentence in the smaller letter, under the
// warning picture, never the one of a running server.
void otroError(Diagnostico &d, const QString &frase)
{
    d.frase = frase;
    d.tamanoLetra = 8;
    d.imagen = Diagnostico::Imagen::Aviso;
    conAyuda(d, QStringLiteral("¿Qué significa este error?"));
}

// A connection that failed for another reason: the reason as the database
// object words it (in Spanish).
QString fraseFallo(const QString &servidor, const QString &errorString)
{
    // For server pc1 and error " timeout " the result is the sentence about 'pc1', a line end and
    // "timeout"; an error of blanks only leaves the one sentence.
    QString frase = QStringLiteral("No se ha podido conectar con el Servidor de Base de Datos en ")
        + entreComillas(servidor) + QLatin1Char('.');
    if (!errorString.trimmed().isEmpty())
        frase += QLatin1Char('\n') + errorString.trimmed();
    return frase;
}

Diagnostico enServidor(bool procesoEjecutandose, qint32 codigo, const QString &servidor,
                       const QString &baseDatos, const QString &errorString)
{
    Diagnostico d;
    d.imagen = Diagnostico::Imagen::Ejecutando;
    // Without the process the code selects nothing: the function returns before the switch and
    // passes the code on as text for the help mark, so 4 becomes "4".
    if (!procesoEjecutandose) {
        d.ayudaVisible = true;
        d.textoAyuda = QStringLiteral("¿Cómo ejecuto el servidor?");
        d.marcaAyuda = QString::number(codigo);
        d.frase = QStringLiteral("El Servidor de Base de Datos NO está Ejecutándose en este equipo");
        d.indicadorVisible = false;
        return d;
    }
    const QString correcta = QStringLiteral(
        "El Servidor de Base de Datos está Ejecutándose en este equipo y la conexión con él es CORRECTA.");
    switch (codigo) {
    case Codigo::EstadoConectado:
        d.frase = correcta;
        sinAyuda(d);
        break;
    case Codigo::EstadoBloqueado:
        d.frase = QStringLiteral(
            "El Servidor de Base de Datos está ejecutándose en este equipo, pero sin conexión "
            "permitida con él, posiblemente por un cortafuegos o un antivirus. Pulse sobre el botón "
            "de abajo para obtener ayuda");
        conAyuda(d, QStringLiteral("¿Cómo configuro mi cortafuegos o antivirus?"));
        d.marcaAyuda = QStringLiteral("8");
        // The window is to store this code in place of the one just diagnosed; only the blocked
        // case of each table asks for that.
        d.codigoGuardar = Codigo::EstadoLecturaFallida;
        break;
    case Codigo::EstadoSinBaseDatos:
        d.frase = fraseSinBaseDatos(correcta, baseDatos);
        conAyuda(d, ayudaCrear(baseDatos));
        d.marcaAyuda = QStringLiteral("13");
        break;
    case Codigo::EstadoReglasHost:
        d.frase = fraseReglasHost(servidor);
        conAyuda(d, kAyudaReglasHost);
        break;
    case Codigo::EstadoOtroFallo:
        otroError(d, fraseFallo(servidor, errorString));
        break;
    // An unlisted code sets no sentence and no help, so those parts of the window stay as they
    // were.
    default:
        break;
    }
    return d;
}

// No picture is preset here, unlike in enServidor, so only the blocked and other-error cases
// change it. A code that matches no case gives an empty Diagnostico.
Diagnostico enCliente(qint32 codigo, const QString &servidor, const QString &baseDatos,
                      const QString &errorString)
{
    Diagnostico d;
    // This text has no full stop, so the missing-database case adds one before fraseSinBaseDatos
    // goes on with " Pero la base de datos".
    const QString correcta = QStringLiteral("El Servidor de Base de Datos está Ejecutándose en el equipo ")
        + entreComillas(servidor) + QStringLiteral(" y la conexión es CORRECTA");
    switch (codigo) {
    case Codigo::EstadoConectado + kCliente:
        d.frase = correcta;
        sinAyuda(d);
        break;
    case Codigo::EstadoBloqueado + kCliente:
        d.frase = QStringLiteral("No hay conexión con el servidor del equipo ") + entreComillas(servidor)
            + QStringLiteral(
                      ", debido a que un cortafuegos o un antivirus no lo permite, o a que el servidor "
                      "PostgreSQL no se está ejecutando en ese equipo. Pulse el siguiente botón para "
                      "obtener ayuda");
        d.imagen = Diagnostico::Imagen::Aviso;
        conAyuda(d, QStringLiteral("¿Cómo configuro mi cortafuegos o antivirus y el servidor?"));
        d.marcaAyuda = QStringLiteral("16");
        d.codigoGuardar = 3;
        d.pararComprobacion = true;
        break;
    case Codigo::EstadoSinBaseDatos + kCliente:
        d.frase = fraseSinBaseDatos(correcta + QLatin1Char('.'), baseDatos);
        conAyuda(d, ayudaCrear(baseDatos));
        break;
    case Codigo::EstadoReglasHost + kCliente:
        d.frase = fraseReglasHost(servidor);
        conAyuda(d, kAyudaReglasHost);
        break;
    case Codigo::EstadoOtroFallo + kCliente:
        otroError(d, fraseFallo(servidor, errorString));
        break;
    default:
        break;
    }
    return d;
}

} // namespace

Diagnostico DiagnosticoServidor(bool soyServidor, bool procesoEjecutandose, qint32 codigo,
                                const QString &servidor, const QString &baseDatos, const QString &errorString)
{
    return soyServidor ? enServidor(procesoEjecutandose, codigo, servidor, baseDatos, errorString)
                       : enCliente(codigo, servidor, baseDatos, errorString);
}

} // namespace data
