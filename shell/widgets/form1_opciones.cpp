// The options of the main window: the dispatcher behind the sign-in gate,
// the menu's command words, the manual, the updater hand-over, and the
// compaction and repair of the program database.
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/paths.h"
#include "common/procesos.h"
#include "data/conexionpropia.h"
#include "data/oconexionbasedatos.h"
#include "data/widgets/backupmysql.h"
#include "data/widgets/backuppostgres.h"
#include "shell/arranque.h"
#include "shell/nodisponible.h"
#include "shell/ologin.h"
#include "shell/widgets/form1.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

namespace shell {

namespace {

const QString kPreguntaActualizar = QStringLiteral(
    "Vennick Update Center le permite actualizar automáticamente a la versión más reciente. Para ello se "
    "cerrará el programa ¿Desea cerrar el programa y ejecutar Vennick Update?");
const QString kPreguntaActualizarMenu = QStringLiteral(
    "Vennick Update Center le permite actualizar automáticamente a la reversión más reciente. Para ello se "
    "cerrará el programa ¿Desea cerrarlo y ejecutar Vennick Update?");

QString descripcion(const QSqlError &error)
{
    const QString texto = error.databaseText().trimmed();
    return texto.isEmpty() ? error.text().trimmed() : texto;
}

// Opens the SQLite file on a connection of its own, waiting up to 3 s for a
// lock; false with the reason when it is missing or will not open.
bool abrir(const data::ConexionPropia &conexion, const QString &fichero, QString *fallo)
{
    if (fichero.isEmpty() || !QFileInfo(fichero).isFile()) {
        *fallo = QStringLiteral("No se encuentra el fichero de la base de datos '%1'").arg(fichero);
        return false;
    }
    QSqlDatabase db = conexion.db();
    db.setDatabaseName(fichero);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    if (!db.open()) {
        *fallo = descripcion(db.lastError());
        return false;
    }
    return true;
}

// VACUUM of the SQLite file; false with the engine's reason.
bool compactarFichero(const QString &fichero, QString *fallo)
{
    const data::ConexionPropia conexion;
    if (!abrir(conexion, fichero, fallo))
        return false;
    QSqlQuery q(conexion.db());
    if (!q.exec(QStringLiteral("VACUUM"))) {
        *fallo = descripcion(q.lastError());
        return false;
    }
    return true;
}

// The integrity check of the SQLite file: true when it answers "ok"; else
// the first problems it names, or the engine's reason.
bool comprobarFichero(const QString &fichero, QString *fallo)
{
    const data::ConexionPropia conexion;
    if (!abrir(conexion, fichero, fallo))
        return false;
    QSqlQuery q(conexion.db());
    if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
        *fallo = descripcion(q.lastError());
        return false;
    }
    QStringList problemas;
    while (q.next() && problemas.size() < 5)
        problemas << q.value(0).toString();
    if (problemas == QStringList { QStringLiteral("ok") })
        return true;
    *fallo = problemas.isEmpty() ? QStringLiteral("integrity_check") : problemas.join(QStringLiteral("; "));
    return false;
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
        common::msgBox(QStringLiteral("Error en Seleccionar Opcion %1. Descripción del Error: %2")
                           .arg(Opcion)
                           .arg(common::currentErrorDescription()));
    }
}

void Form1::opcionHalvex(int Opcion)
{
    switch (Opcion) {
    case 0:
        // The companies workspace comes with a later version.
        mostrarNoDisponible();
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
        break;
    }
}

void Form1::opcionNuevas(int Opcion)
{
    switch (Opcion) {
    case 0:
    case 5: // the web help
        mostrarNoDisponible();
        break;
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
        break;
    }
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
    const QString manual = common::findInstalledFile(carpeta, ManualReferencia.toString());
    if (carpeta.isEmpty() || !QFileInfo(manual).isFile()) {
        common::msgBox(QStringLiteral("No se encuentra el manual de referencia '%1'").arg(manual),
                       common::vbExclamation);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(manual)))
        common::msgBox(QStringLiteral("No se puede abrir el manual de referencia '%1'").arg(manual),
                       common::vbExclamation);
}

void Form1::ActualizarVennick(const QString &pregunta)
{
    if (common::msgBox(pregunta, common::vbYesNo + common::vbQuestion) != common::vbYes)
        return;
    const QString &carpeta = m_contexto.programa().LocalPath;
    const QString programa = common::findInstalledFile(carpeta, Actualizador.toString());
    // Until the updater tells its readiness, a successful start counts as
    // ready.
    if (!carpeta.isEmpty() && QFileInfo(programa).isFile()
        && common::ToolRun::startDetached(programa, {}, QFileInfo(programa).absolutePath())) {
        finalizarPrograma(0);
        return;
    }
    common::msgBox(QStringLiteral("No se puede iniciar Vennick Update"), common::vbExclamation);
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
        if (compactarFichero(fichero, &fallo))
            common::msgBox(QStringLiteral("Se ha compactado correctamente la base de datos"),
                           common::vbInformation);
        else
            common::msgBox(QStringLiteral("Error al Compactar la Base de datos: ") + fallo,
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
                           + carpeta + fichero + QStringLiteral(") :No hay base de datos'"),
                       common::vbCritical);
        return;
    }
    auto *ventana = new data::BackupMySQL(*m_miconexion, this);
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    ventana->BaseDatos = m_miconexion->BaseDatos_NombreBaseDatos;
    ventana->show();
    QCoreApplication::processEvents();
    ventana->optimizar_Click();
}

void Form1::RepararBaseDatos()
{
    QCoreApplication::processEvents();
    QThread::msleep(50);
    QCoreApplication::processEvents();
    if (!m_miconexion)
        return;
    if (m_miconexion->motor() == data::MotorConexion::MySQL) {
        auto *ventana = new data::BackupMySQL(*m_miconexion, this);
        ventana->setAttribute(Qt::WA_DeleteOnClose);
        ventana->BaseDatos = m_miconexion->BaseDatos_NombreBaseDatos;
        ventana->show();
        QCoreApplication::processEvents();
        ventana->Reparar_Click();
        return;
    }
    bool sana = true;
    QString fallo;
    if (m_miconexion->Access()) {
        const QString fichero = ficheroBaseDatos();
        m_miconexion->ConexionPersistenteCerrar();
        const QFileInfo info(fichero);
        BorrarCopiaTemporal(info.absolutePath(), info.fileName());
        sana = comprobarFichero(fichero, &fallo);
    }
    const QString locales
        = common::joinPath(m_contexto.programa().LocalPath_UAC, QStringLiteral("datoslocales"));
    BorrarCopiaTemporal(locales, QStringLiteral("a2006.xel"));
    const bool copias = BorrarCopiaTemporal(locales, QStringLiteral("v2008.xel"));
    if (!sana)
        common::msgBox(QStringLiteral("Error al Reparar la Base de datos: ") + fallo, common::vbCritical);
    else if (copias)
        common::msgBox(
            QStringLiteral("Se ha reparado correctamente la base de datos, es recomendable compactarla"),
            common::vbInformation);
}

void Form1::AutoejecutarVorentaReport(const QString &lineaComandos)
{
    if (lineaComandos.trimmed().isEmpty())
        return;
    // The import drives the companies workspace, which comes with a later
    // version: nothing is read or written.
    mostrarNoDisponible();
}

} // namespace shell
