// The options of the main window: the dispatcher behind the sign-in gate,
// the menu's command words, the manual, the updater hand-over, and the
// compaction and repair of the program database (in quintara after the
// clean-up of orphan model rows).
#include "common/copiadocumento.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/paths.h"
#include "common/procesos.h"
#include "common/singleinstance.h"
#include "data/mantenimiento.h"
#include "data/oconexionbasedatos.h"
#include "data/widgets/backupmysql.h"
#include "data/widgets/backuppostgres.h"
#include "data/widgets/limpiarmodelos.h"
#include "shell/arranque.h"
#include "shell/nodisponible.h"
#include "shell/ologin.h"
#include "shell/widgets/ayudaweb.h"
#include "shell/widgets/form1.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QWindow>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

namespace shell {

namespace {

const QString kPreguntaActualizar = QStringLiteral(
    "Vennick Update Center le permite actualizar automáticamente a la versión más reciente. Para ello se "
    "cerrará el programa. ¿Desea cerrar el programa y ejecutar Vennick Update?");
const QString kPreguntaActualizarMenu = QStringLiteral(
    "Vennick Update Center le permite actualizar automáticamente a la versión más reciente. Para ello se "
    "cerrará el programa. ¿Desea cerrarlo y ejecutar Vennick Update?");

// quintara's repair begins with the clean-up of orphan model rows, its
// window shown without waiting and run here: no information box; a failure
// has shown its own warning, and the repair goes on either way.
void limpiarModelos(data::OConexionBasedatos &conexion, QWidget *propietario)
{
    auto *ventana = new data::LimpiarModelos(conexion, propietario);
    ventana->show();
    QCoreApplication::processEvents();
    QThread::msleep(50);
    (void)ventana->EstructurarBasedeDatos();
    delete ventana;
    QCoreApplication::processEvents();
}

// Waits, letting events run, until the updater started as process `pid`
// has its window: the title registered on that copy's own channel
// ("vennickupdate-<pid>"), so that no other copy's window counts. As long as
// the updater runs there is no time limit; one that ends before its window
// appears ends the wait with false.
bool esperarVentanaActualizador(qint64 pid)
{
    const common::SingleInstance canal(QStringLiteral("vennickupdate-") + QString::number(pid));
    const QString titulo = QStringLiteral("Vennick Update");
    for (;;) {
        if (canal.hasRegisteredTitle(titulo, 1000))
            return true;
        if (!common::procesoEnMarcha(pid))
            return false;
        QEventLoop espera;
        QTimer::singleShot(50, &espera, &QEventLoop::quit);
        espera.exec();
    }
}

} // namespace

bool Form1::puertaAcceso()
{
    if (!m_sesion.Logueado())
        MostrarLogin();
    return m_sesion.Logueado();
}

void Form1::SeleccionarOpcion(int Opcion)
{
    if (!puertaAcceso())
        return;
    try {
        if (programaHalvex())
            opcionHalvex(Opcion);
        else
            opcionNuevas(Opcion);
    } catch (...) {
        common::msgBox(QStringLiteral("Error en Seleccionar Opción %1. Descripción del Error: %2")
                           .arg(Opcion)
                           .arg(common::currentErrorDescription()));
    }
}

void Form1::opcionHalvex(int Opcion)
{
    switch (Opcion) {
    case 0:
        abrirEmpresas();
        break;
    case 1:
        CompactarBaseDatos();
        break;
    case 2:
        mostrarCopiaSeguridad();
        break;
    case 4:
        abrirManual();
        break;
    case 5:
        ActualizarVennick(kPreguntaActualizar);
        break;
    default:
        // Options 3 and 6 (F4, F7) have no function in halvex: they say so.
        mostrarNoDisponible();
        break;
    }
}

void Form1::opcionNuevas(int Opcion)
{
    switch (Opcion) {
    case 0:
        abrirEmpresas();
        break;
    case 5: { // the web help, over this window until it closes
        AyudaWeb ayuda(m_contexto.program(), m_contexto.programa().LocalPath, this);
        ayuda.exec();
        break;
    }
    case 1:
        RepararBaseDatos();
        break;
    case 2:
        CompactarBaseDatos();
        break;
    case 3:
        mostrarCopiaSeguridad();
        break;
    case 6:
        abrirManual();
        break;
    default:
        // Option 4 (F5) has no function in merovane and quintara: it says so.
        mostrarNoDisponible();
        break;
    }
}

void Form1::setCreadorVentanaEmpresas(CreadorVentanaEmpresas creador)
{
    m_creadorEmpresas = std::move(creador);
}

void Form1::abrirEmpresas()
{
    if (!m_empresas || !m_ventanaEmpresas) {
        descargarEmpresas();
        std::unique_ptr<VentanaEmpresas> nueva;
        if (m_creadorEmpresas)
            nueva = m_creadorEmpresas(*this);
        QWidget *ventana = nueva ? nueva->ventana() : nullptr;
        if (!ventana) {
            mostrarNoDisponible();
            return;
        }
        // A window of this one, non-modal; this window decides when it goes.
        if (ventana->parentWidget() != this || !ventana->isWindow()) {
            const Qt::WindowFlags tipo = ventana->isWindow() ? ventana->windowFlags() : Qt::Window;
            ventana->setParent(this, tipo);
        }
        ventana->setWindowModality(Qt::NonModal);
        // Not transient for this window: a window manager minimises a
        // transient window's owner with it, and the workspace's minimise
        // button would take the main window down too.
        ventana->winId();
        if (QWindow *nativa = ventana->windowHandle())
            nativa->setTransientParent(nullptr);
        ventana->setAttribute(Qt::WA_DeleteOnClose, false);
        ventana->installEventFilter(this);
        m_ventanaEmpresas = ventana;
        // Destroyed by someone else: forgotten, never deleted twice.
        m_empresasDestruida = connect(ventana, &QObject::destroyed, this, [this]() {
            (void)m_empresas.release();
            m_ventanaEmpresas.clear();
        });
        m_empresas = std::move(nueva);
    }
    m_empresasCerrada = false;
    m_empresas->ConectarDatos(QStringLiteral("empresas"), QStringLiteral(" order by nombre"));
    // A lost connection closes the workspace while it binds.
    if (!CargadoPrimeraVez || !m_ventanaEmpresas || m_empresasCerrada)
        return;
    m_ventanaEmpresas->show();
    m_ventanaEmpresas->raise();
    m_ventanaEmpresas->activateWindow();
}

void Form1::descargarEmpresas()
{
    disconnect(m_empresasDestruida);
    if (m_ventanaEmpresas)
        m_ventanaEmpresas->removeEventFilter(this);
    m_ventanaEmpresas.clear();
    m_empresasCerrada = false;
    std::unique_ptr<VentanaEmpresas> empresas = std::move(m_empresas);
    empresas.reset();
}

void Form1::menu_FSCommand(const QString &command)
{
    if (programaHalvex())
        return;
    const QString palabra = command.toLower();
    if (palabra == u"empresas")
        SeleccionarOpcion(0);
    else if (palabra == u"reparar")
        SeleccionarOpcion(1);
    else if (palabra == u"copia")
        SeleccionarOpcion(3);
    else if (palabra == u"ayuda")
        SeleccionarOpcion(6);
    else if (palabra == u"vennickupdate")
        ActualizarVennick(kPreguntaActualizarMenu);
}

void Form1::mostrarCopiaSeguridad()
{
    if (!m_miconexion)
        return;
    if (!m_copiaSeguridad) {
        auto *ventana = new data::BackUPPostgres(*m_miconexion, this);
        ventana->setAttribute(Qt::WA_DeleteOnClose);
        m_copiaSeguridad = ventana;
    }
    m_copiaSeguridad->show();
    m_copiaSeguridad->raise();
}

void Form1::abrirManual()
{
    const QString &carpeta = m_contexto.programa().LocalPath;
    const QString manual = common::findInstalledFile(carpeta, ManualReferencia(m_contexto.program()));
    // The path is for the administrator's log, not for the box.
    if (carpeta.isEmpty() || !QFileInfo(manual).isFile()) {
        qWarning("user manual not found: %s", qUtf8Printable(manual));
        common::msgBox(QStringLiteral("No se encuentra el manual de usuario."), common::vbExclamation);
        return;
    }
    if (!common::openDocument(manual)) {
        qWarning("user manual not opened: %s", qUtf8Printable(manual));
        common::ofrecerCopiaDocumento(manual, QStringLiteral("documentos PDF"), *common::messages(),
                                      QFileInfo(manual).fileName());
    }
}

void Form1::ActualizarVennick(const QString &pregunta)
{
    const QString &instalacion = m_contexto.programa().LocalPath;
    // Each analysis program has its own copy of the updater.
    const QString programa = common::findInstalledFile(
        instalacion,
        QStringLiteral("vennickupdate/") + m_contexto.programName() + QStringLiteral("/vennickupdate"));
    // Without the updater there is nothing to close the program for.
    if (instalacion.isEmpty() || !QFileInfo(programa).isFile()) {
        common::msgBox(
            QStringLiteral("Vennick Update no está instalado en este equipo, por lo que el programa "
                           "no se puede actualizar desde aquí."),
            common::vbInformation);
        return;
    }
    // Events run while the updater starts: a second press does not start a
    // second one.
    static bool iniciando = false;
    if (iniciando)
        return;
    if (common::msgBox(pregunta, common::vbYesNo + common::vbQuestion) != common::vbYes)
        return;
    iniciando = true;
    const auto fin = qScopeGuard([] { iniciando = false; });
    const QFileInfo ruta(programa);
    qint64 pid = 0;
    if (common::iniciarProgramaEnCarpeta(ruta.absolutePath(), ruta.fileName(), {}, &pid)
        && esperarVentanaActualizador(pid)) {
        finalizarPrograma(0);
        return;
    }
    common::msgBox(QStringLiteral("No se puede iniciar Vennick Update."), common::vbExclamation);
}

QString Form1::ficheroBaseDatos()
{
    if (!m_miconexion || !m_miconexion->Access())
        return QString();
    QString nombre;
    QString fichero;
    m_miconexion->CadenaConexion(nombre, fichero);
    return fichero;
}

void Form1::CompactarBaseDatos()
{
    QCoreApplication::processEvents();
    if (!m_miconexion)
        return;
    if (m_miconexion->Access()) {
        const QString fichero = ficheroBaseDatos();
        m_miconexion->ConexionPersistenteCerrar();
        QString fallo;
        if (data::compactarFicheroSQLite(fichero, &fallo))
            common::msgBox(QStringLiteral("Se ha compactado correctamente la base de datos."),
                           common::vbInformation);
        else
            common::msgBox(QStringLiteral("Error al compactar la base de datos: ") + fallo,
                           common::vbCritical);
        return;
    }
    CompactarMySQL(common::joinPath(m_contexto.programa().LocalPath_UAC, QStringLiteral("datoslocales"))
                       + u'/',
                   QStringLiteral("v2008.xel"));
}

void Form1::CompactarMySQL(const QString &carpeta, const QString &fichero)
{
    if (!m_miconexion || m_miconexion->motor() != data::MotorConexion::MySQL)
        return;
    if (m_miconexion->BaseDatos_NombreBaseDatos.isEmpty()) {
        common::msgBox(QStringLiteral("Ha habido un error al compactar la base de datos: (Fichero '")
                           + carpeta + fichero + QStringLiteral("'): No hay base de datos"),
                       common::vbCritical);
        return;
    }
    auto *ventana = new data::BackupMySQL(*m_miconexion, this);
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    ventana->BaseDatos = m_miconexion->BaseDatos_NombreBaseDatos;
    ventana->show();
    QCoreApplication::processEvents();
    ventana->ejecutar(data::MantenimientoMySQL::Operacion::Optimizar);
}

void Form1::RepararBaseDatos()
{
    // Lets the menu close and the window repaint before the work starts.
    QCoreApplication::processEvents();
    if (!m_miconexion)
        return;
    if (m_contexto.program() == common::ProgramId::Quintara)
        limpiarModelos(*m_miconexion, this);
    if (m_miconexion->motor() == data::MotorConexion::MySQL) {
        auto *ventana = new data::BackupMySQL(*m_miconexion, this);
        ventana->setAttribute(Qt::WA_DeleteOnClose);
        ventana->BaseDatos = m_miconexion->BaseDatos_NombreBaseDatos;
        ventana->show();
        QCoreApplication::processEvents();
        ventana->ejecutar(data::MantenimientoMySQL::Operacion::Reparar);
        return;
    }
    bool sana = true;
    QString fallo;
    if (m_miconexion->Access()) {
        const QString fichero = ficheroBaseDatos();
        m_miconexion->ConexionPersistenteCerrar();
        const QFileInfo info(fichero);
        BorrarCopiaTemporal(info.absolutePath(), info.fileName());
        sana = data::comprobarFicheroSQLite(fichero, &fallo);
    }
    const QString locales
        = common::joinPath(m_contexto.programa().LocalPath_UAC, QStringLiteral("datoslocales"));
    BorrarCopiaTemporal(locales, QStringLiteral("a2006.xel"));
    const bool copias = BorrarCopiaTemporal(locales, QStringLiteral("v2008.xel"));
    if (!sana)
        common::msgBox(QStringLiteral("Error al reparar la base de datos: ") + fallo, common::vbCritical);
    else if (copias)
        common::msgBox(
            QStringLiteral("Se ha reparado correctamente la base de datos, es recomendable compactarla."),
            common::vbInformation);
}

void Form1::setImportadorIntercambio(ImportadorIntercambio importador)
{
    m_importador = std::move(importador);
}

void Form1::AutoejecutarVorentaReport(const QString &lineaComandos)
{
    const QString ruta = lineaComandos.trimmed();
    if (ruta.isEmpty())
        return;
    // Option 0 binds the workspace without showing it until the import ends,
    // however it ends.
    struct Restaurar
    {
        bool &cargado;
        ~Restaurar() { cargado = true; }
    } restaurar { CargadoPrimeraVez };
    CargadoPrimeraVez = false;
    common::beep();
    try {
        if (m_importador)
            m_importador(*this, ruta);
        else
            mostrarNoDisponible();
    } catch (...) {
        common::msgBox(QStringLiteral("Error en AutoejecutarVorentaReport: ")
                       + common::currentErrorDescription());
    }
}

} // namespace shell
