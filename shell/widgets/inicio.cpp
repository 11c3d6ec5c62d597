#include "shell/widgets/inicio.h"

#include "common/findings.h"
#include "common/installationsettings.h"
#include "common/memoriaretenida.h"
#include "common/messageservice.h"
#include "common/singleinstance.h"
#include "common/widgets/esperar.h"
#include "common/widgets/retornofoco.h"
#include "common/widgets/teclado.h"
#include "common/widgets/widgetmessageservice.h"
#include "controls/imagebutton/hostservices.h"
#include "data/connectionfile.h"
#include "data/direccionservidor.h"
#include "data/esperaservidor.h"
#include "data/oconexionbasedatos.h"
#include "data/widgets/crearbasededatos.h"
#include "data/widgets/erroresfrm.h"
#include "data/widgets/seleccionconexion.h"
#include "data/widgets/servicio.h"
#include "shell/arranque.h"
#include "shell/ologin.h"
#include "shell/widgets/conexion.h"
#include "shell/widgets/firewall.h"
#include "shell/widgets/form1.h"
#include "shell/widgets/testigo.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>

#include <memory>
#include <string>

namespace shell {

// The moments of the start-up's steps, for the start-up benchmark: debug
// messages, off unless enabled.
Q_LOGGING_CATEGORY(lcTiempos, "vennick.shell.startup.timing", QtInfoMsg)

namespace {

void marcarPaso(const char *paso)
{
    qCDebug(lcTiempos, "startup timing: %s at %lld", paso,
            static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
}

// Marks the first paint of the main window and goes.
class MarcaPrimeraPintura final : public QObject
{
public:
    explicit MarcaPrimeraPintura(QWidget &ventana)
        : QObject(&ventana)
    {
        ventana.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Paint) {
            objeto->removeEventFilter(this);
            marcarPaso("main window painted");
            deleteLater();
        }
        return false;
    }
};

constexpr qint32 EstadoSinBaseDatosCliente
    = data::OConexionBasedatos::EstadoSinBaseDatos + data::OConexionBasedatos::IncrementoCliente;
// The status code on which quintara shows the database-server service window.
constexpr qint32 EstadoServicio = 16;

QString textoVersion(const ValoresPrograma &valores)
{
    if (valores.prefijoVersion.isEmpty())
        return QString();
    return valores.prefijoVersion + QCoreApplication::applicationVersion() + u'\n' + avisoFabricante();
}

} // namespace

int Main(common::ProgramId programa, const QStringList &argumentos, const Complementos &complementos)
{
    marcarPaso("start-up begun");
    common::devolverBloquesGrandes();
    const ValoresPrograma &valores = valoresPrograma(programa);
    common::WidgetMessageService servicioMensajes;
    common::setMessageService(&servicioMensajes);
    if (auto *aplicacion = QCoreApplication::instance()) {
        common::instalarEnterEnBotones(*aplicacion);
        common::seguirVentanasActivas(*aplicacion);
    }

    // Session and program objects; windows are unloaded in load order.
    seguirVentanasCargadas();
    common::ProgramContext contexto(programa);
    common::ProgramContext::setCurrent(&contexto);
    OLogin sesion;
    contexto.setSession(&sesion);
    common::OMiPrograma &p = contexto.programa();

    // A second copy asks the first to show itself maximised and ends.
    common::SingleInstance instancia(contexto.programName());
    if (!instancia.start()) {
        instancia.askFirstCopyToShow(true);
        return 0;
    }
    contexto.singleInstance = &instancia;

    // Marker window, settings, installation drive.
    auto testigo = std::make_unique<Testigo>();
    LeerConfiguracion(contexto);
    testigo->setWindowTitle(valores.tituloTestigo);
    testigo->label1()->setText(QStringLiteral("Cargando Programa"));
    if (p.InstaladoEnUnidaddeRED()) {
        common::msgBox(
            QStringLiteral(
                "Por seguridad en la integridad de los datos, esta aplicación no puede instalarse en una "
                "unidad "
                "de red o extraíble, debe ser instalada en una unidad fija de disco duro. Para poder "
                "compartir "
                "los datos en una red, se debe instalar la versión en RED Local, la cual garantiza la "
                "correcta "
                "integridad de los datos. Por favor, instale el programa en una unidad local (disco duro) de "
                "este equipo."),
            common::vbCritical);
        return 1;
    }
    imagebutton::connectHost(p.LocalPath);

    // The local databases: reports "v2008.xel", help "h2008", analyses "a2008.xel".
    data::OConexionBasedatos informes;
    data::OConexionBasedatos ayuda;
    marcarPaso("settings read");
    data::prepararBasesDatosLocales(contexto, informes, ayuda);
    marcarPaso("local databases opened");
    std::unique_ptr<common::ReportVariableStore> variables;
    if (complementos.almacenVariables)
        variables = complementos.almacenVariables(informes);
    contexto.variablesInformes = variables.get();
    data::ListaErroresFindings hallazgos;
    common::setFindings(&hallazgos);

    // Hidden connection window, main window (hidden) and main object.
    Conexion conexion;
    data::XelCIA4 &almacen = conexion.XelCIA1();
    data::OConexionBasedatos Miconexion;
    Miconexion.setPrograma(&p);
    Form1 ventana(contexto, sesion, almacen);
    ventana.setWindowIcon(conexion.icono());
    ventana.setCreadorVentanaEmpresas(complementos.ventanaEmpresas);
    ventana.setImportadorIntercambio(complementos.importacionIntercambio);
    marcarPaso("main window made");

    // Connection mode.
    const common::InstallationSettings ajustes(p.LocalPath, p.VennickData_Path);
    bool mysqlElegido = false;
    const auto elegirConexion = [&]() {
        data::SeleccionConexion seleccion;
        seleccion.setDestino([&](bool access, bool mysql) {
            Miconexion.setAccess(access);
            Miconexion.MySQL = mysql;
        });
        seleccion.exec();
        mysqlElegido = Miconexion.MySQL;
        return seleccion.eligido();
    };
    // Started by the connection manager on a server connection: that server,
    // without the question.
    QStringList resto = argumentos;
    const bool servidorElegido = resto.removeAll(data::ConnectionFile::ServerArgument.toString()) > 0;
    if (ajustes.connectionMode() && servidorElegido) {
        Miconexion.setAccess(false);
    } else if (ajustes.connectionMode()) {
        if (!elegirConexion())
            return 0;
    } else {
        Miconexion.setAccess(true);
        Miconexion.MySQL = false;
    }

    // Connection file and network notice. A file that cannot be read is
    // never written over: after its message the user is back at the
    // connection choice until it can be read or "Salir" ends the program;
    // an installation without that choice ends.
    Miconexion.ficheroConexion
        = contexto.variablesEntorno().LeerClave(QStringLiteral("config"), QStringLiteral("ultimaconexion"));
    while (!FicheroConexionLegible(Miconexion, almacen)) {
        if (!ajustes.connectionMode() || !elegirConexion())
            return 1;
    }
    if (!Miconexion.Access()) {
        if (Miconexion.MostrarAvisoFireWall(almacen, QString())) {
            FireWall aviso;
            aviso.setTexto(FireWall::textoAviso(programa));
            aviso.setBaseDatos(&Miconexion);
            aviso.setConexion(&conexion);
            aviso.exec();
            QCoreApplication::processEvents();
        }
    }

    // Splash.
    if (lcTiempos().isDebugEnabled())
        QObject::connect(testigo.get(), &Testigo::splashTerminado, [] { marcarPaso("splash ended"); });
    testigo->VerTestigoAsincrono();
    // A database call that has not answered within a second shows the
    // splash program's please-wait until it returns.
    const QFileInfo splash(Testigo::ficheroSplash(p.LocalPath));
    if (splash.isFile() && splash.isExecutable())
        data::setOrdenEsperaServidor({ QFile::encodeName(splash.absoluteFilePath()).toStdString(),
                                       "--espera=" + std::to_string(QCoreApplication::applicationPid()) });
    const QPointer<Testigo> marcador = testigo.get();
    const auto cierreAnterior = data::OConexionBasedatos::setCierreSplash([marcador]() {
        if (marcador)
            marcador->terminarSplash(); // an error message follows
    });
    const auto busquedaAnterior
        = data::OConexionBasedatos::setBusquedaGateway(data::DireccionServidor::busqueda());

    // The main window receives the main object's events, off until the
    // database is open.
    ventana.hide();
    ventana.setModoEscritorio(Miconexion.Access());
    ventana.setMiconexion(&Miconexion);
    contexto.Miconexion = &Miconexion;
    Miconexion.NombreServicio = QStringLiteral("PostgreSQL");
    Miconexion.ValorCierto = -1;
    Miconexion.Eventos = false;

    // Connection settings, data folders, shared connection.
    marcarPaso("splash started");
    Miconexion.AbrirConexion(QString(), almacen, QString());
    marcarPaso("connection settings loaded");
    if (!PrepararCarpetasDatos(contexto, Miconexion.BaseDatos_NombreBaseDatos))
        return 1;
    marcarPaso("data folders prepared");
    if (valores.segundaLecturaNombre)
        p.NombreAplicacion = contexto.variablesEntorno().LeerClave(QStringLiteral("config"),
                                                                   QStringLiteral("NombreAplicacion"));
    Miconexion.ConexionPersistenteCrear(data::OConexionBasedatos::TiempoEsperaPorDefecto);
    // Desktop mode is never MySQL; a server keeps the engine its file names.
    if (Miconexion.Access())
        Miconexion.MySQL = mysqlElegido;

    // The session's copy of the settings.
    marcarPaso("shared connection opened");
    data::OConexionBasedatos ConexionSesion;
    ConexionSesion.setPrograma(&p);
    Miconexion.Copiar(ConexionSesion);
    contexto.copiaConexion = &ConexionSesion;
    sesion.setConexion(&ConexionSesion);

    // A missing program database is created first.
    bool sinBaseDatos = false;
    const qint32 estado = Miconexion.EstadoServidor();
    if ((estado == data::OConexionBasedatos::EstadoSinBaseDatos || estado == EstadoSinBaseDatosCliente)
        && !Miconexion.ExisteBaseDatos(QString(Miconexion.BaseDatos_NombreBaseDatos))) {
        const QString nombre = Miconexion.BaseDatos_NombreBaseDatos;
        Miconexion.AbrirConexion(QString(), almacen, QStringLiteral("template1"));
        data::CrearBasedeDatos crear;
        crear.setConexion(&Miconexion);
        crear.nombreBasedeDatos()->setText(nombre);
        testigo.reset();
        crear.exec();
        Miconexion.AbrirConexion(QString(), almacen, nombre);
        Miconexion.Copiar(ConexionSesion);
        // A creation refused or cancelled leaves the program without its
        // database: the main window says so, whichever program it is.
        sinBaseDatos = !Miconexion.ExisteBaseDatos(QString(Miconexion.BaseDatos_NombreBaseDatos));
    }
    // quintara: a client computer that cannot reach the server gets the
    // server control window, without owner, the splash closed first.
    if (valores.ventanaServicio && Miconexion.EstadoServidor() == EstadoServicio) {
        testigo.reset();
        data::Servicio::mostrar(Miconexion, sesion, [&ventana](const QString &texto) {
            ventana.Miconexion_ErrorConexion(texto);
        });
    }

    // Events on; the remembered sign-in. Nobody counts as signed in
    // before it succeeds.
    Miconexion.Eventos = true;
    AutoLoginInicio(Miconexion, almacen, sesion);
    marcarPaso("remembered sign-in checked");

    // Version, splash closed, main window.
    const QString version = textoVersion(valores);
    if (!version.isEmpty())
        ventana.setVersion(version);
    if (testigo) {
        testigo->CerrarProceso(Testigo::TituloSplash.toString());
        testigo.reset();
    }
    data::OConexionBasedatos::setCierreSplash(cierreAnterior);
    // An attempt to reach a server that was away shows the please-wait window.
    const auto avisoAnterior = data::OConexionBasedatos::setAvisoEspera(common::avisoEspera);
    ventana.setWindowTitle(valores.tituloPrincipal);
    ventana.mostrarSesion();
    if (lcTiempos().isDebugEnabled())
        new MarcaPrimeraPintura(ventana);
    // Nor can a program database whose file is damaged be used.
    if (sinBaseDatos || ventana.baseDatosDanada())
        ventana.mostrarSinConexion();
    ventana.showMaximized();
    marcarPaso("main window shown");
    instancia.registerTitle(valores.tituloPrincipal);
    QObject::connect(&instancia, &common::SingleInstance::showRequested, &ventana, [&ventana](bool) {
        ventana.showMaximized();
        ventana.raise();
        ventana.activateWindow();
    });

    // Help icons, the preview folder emptied, the automatic import last.
    contexto.setHelpIconPaths();
    QCoreApplication::processEvents();
    ventana.CargadoPrimeraVez = true;
    VaciarPreview(p.LocalPath_UAC);
    ventana.AutoejecutarVorentaReport(resto.join(u' '));

    const int resultado = QApplication::exec();
    data::setOrdenEsperaServidor({});
    data::OConexionBasedatos::setAvisoEspera(avisoAnterior);
    data::OConexionBasedatos::setBusquedaGateway(busquedaAnterior);
    common::setFindings(nullptr);
    common::ProgramContext::setCurrent(nullptr);
    common::setMessageService(nullptr);
    return resultado;
}

} // namespace shell
