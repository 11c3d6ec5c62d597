#pragma once

#include "programs/vennickupdate/arranque.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace common {
class ElapsedClock;
class MessageService;
} // namespace common

class QSslCertificate;

namespace vennickupdate {

// What the update check asks of its window and of the process.
class Anfitrion
{
public:
    virtual ~Anfitrion();
    // The hourglass over the window, on and off.
    virtual void cursorEspera(bool espera) = 0;
    // Ends the process at once (OMiPrograma::KillPrograma); where the
    // process terminator returns (tests), the check ends with it.
    virtual void KillPrograma() = 0;
    // Fetches the offered package (Ejecucion's carpetaRemota into
    // carpetaLocal) and hides the window; false when no download started.
    virtual bool DescargarActualizaciones() = 0;
};

// How one press of "Descargar Actualizaciones" ended.
enum class FinComprobacion {
    Sigue, // neither ended nor downloading: the window is enabled again
    ProcesoTerminado, // KillPrograma was called
    Descarga, // the download started
};

// The update check: the question to the update service and its answer. One
// object per press of the button; it writes the answer and the package id
// into the window's public RespuestaServidor and IDActualizacion and the
// download folders into the run settings. Messages go through `mensajes`.
//
// The question is an https POST to `servidor` + RutaServicio with the
// certificate and host name verified (common::configuracionTls over
// `certificados`), without proxy, cache or redirects; the body's values are
// percent-encoded. The wait is bounded by a deadline on the monotonic clock
// and lets events run.
class ConsultaActualizaciones
{
public:
    static constexpr QStringView RutaServicio = u"/vennickupdate/update.asp";
    static constexpr qint64 PlazoPorDefectoMs = 50000;
    // Longest answer that is read.
    static constexpr qsizetype LongitudRespuesta = 64 * 1024;
    // The error numbers the request's failures count as: the server cannot
    // be reached, and access denied (a certificate or handshake that fails).
    static constexpr qint64 ErrorSinConexion = -2147012867;
    static constexpr qint64 ErrorAcceso = -2147024891;
    // Beside the Windows folder's "xel" folder: a test update may be asked.
    static constexpr QStringView FicheroPruebas = u"vennickupdatepruebas.ini";

    ConsultaActualizaciones(Ejecucion &ejecucion, Anfitrion &anfitrion, common::MessageService &mensajes,
                            QString &RespuestaServidor, qint32 &IDActualizacion);

    // The deadline of the wait (PlazoPorDefectoMs unless set).
    void setPlazoMs(qint64 plazo) { m_plazoMs = plazo; }
    // The clock of the deadline (common::elapsedClock() unless set).
    void setReloj(const common::ElapsedClock *reloj) { m_reloj = reloj; }
    // The network access of the question; unless set, one of its own for
    // each question.
    void setRed(QNetworkAccessManager *red) { m_red = red; }
    // Asked while the check waits: true ends the wait at once, without an
    // answer and without a message (the window was closed meanwhile).
    void setCancelada(std::function<bool()> cancelada) { m_cancelada = std::move(cancelada); }
    // The folder whose "xel" folder may hold the test marker (the Windows
    // folder, CVariablesEntorno::DirectorioWindows()).
    void setCarpetaWindows(const QString &carpeta) { m_carpetaWindows = carpeta; }

    // The button's road after the window is disabled: the question, then the
    // answer when the question says so.
    FinComprobacion comprobar();

    // Asks the update service and keeps its answer in RespuestaServidor;
    // true when the answer is to be interpreted (a request that failed to
    // connect or to verify the server counts, with the answer "Error"). The
    // text is not used. Without the settings it asks nothing and says why.
    bool ComprobarActualizaciones(const QString &texto);
    // Interprets RespuestaServidor: up to date, no package, or a package,
    // whose folders it prepares before the download.
    FinComprobacion GestionarDescargas();
    // The value of "#<clave>=<value>#" in RespuestaServidor (the key
    // case-sensitive); "ERROR" with a message when it is not there.
    QString LeerClaveServidor(const QString &clave);
    // The answer's optional "#version=<a.b.c.d>#": the offered version, or
    // empty when it is missing or not written as a version.
    static QString versionOfrecida(const QString &respuesta);
    // True when the folder exists afterwards; the missing folders of its path
    // are made with mode 0700 and added to the run's carpetasCreadas. A
    // failure is shown, and what was made for it is removed again.
    bool CrearDirectorio(const QString &carpeta);
    // Removes the folders of carpetasCreadas from index `desde` on that are
    // empty, the last made first; a folder that holds anything stays, and so
    // do its parents.
    static void RetirarCarpetasVacias(Ejecucion &ejecucion, qsizetype desde = 0);
    // Deletes the file; every failure is ignored.
    static void EliminarFichero(const QString &ruta);

    // https://<servidor>/vennickupdate/update.asp; an invalid URL when the
    // setting is empty or not a plain host with an optional port.
    static QUrl urlServicio(const QString &servidor);
    // "nombrelicencia=<codeName>&version=<version>" with both values
    // percent-encoded, and "&prueba=1" for a test update.
    static QByteArray cuerpoPeticion(const QString &codeName, const QString &version, bool prueba);
    // A folder of the download server that the answer may name: a relative
    // path of names separated by single "/", none of them "." or "..", without
    // "\" or control characters.
    static bool directorioValido(const QString &directorio);
    // <data root>/<NombreAplicacion>/vennickupdate/update/<id>; empty when
    // NombreAplicacion is no plain file name or the id is not positive.
    static QString carpetaDescarga(const Ejecucion &ejecucion, qint32 id);

    // The description of the access error (a certificate or handshake that
    // failed), before the reason.
    static constexpr QStringView TextoIdentidad
        = u"No se puede comprobar la identidad del servidor de actualizaciones: ";
    static constexpr QStringView TextoSinDescarga
        = u"No se ha descargado nada. Si esta instalación usa una autoridad de certificación propia, indique "
          u"su fichero en «certificados» de la sección [actualizaciones] de instalacion.ini.";
    // The end of the wait, in ms of the clock: now plus the wait, rounded to
    // the whole second (a half to the even second).
    static qint64 limiteEspera(qint64 ahoraMs, qint64 plazoMs);
    // "el certificado que presenta, emitido por «…», de huella SHA-256 …,".
    static QString descripcionCertificado(const QSslCertificate &certificado);

private:
    void mostrar(const QString &texto, int flags);
    void terminar();

    Ejecucion &m_ejecucion;
    Anfitrion &m_anfitrion;
    common::MessageService &m_mensajes;
    QString &m_respuesta;
    qint32 &m_id;
    qint64 m_plazoMs = PlazoPorDefectoMs;
    const common::ElapsedClock *m_reloj = nullptr;
    QNetworkAccessManager *m_red = nullptr;
    QString m_carpetaWindows;
    std::function<bool()> m_cancelada;
    bool m_terminado = false;
};

} // namespace vennickupdate
