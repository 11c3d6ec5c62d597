#include "programs/vennickupdate/vistaftp.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/registrystore.h"
#include "common/textcompare.h"
#include "programs/vennickupdate/arranque.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <QLocale>

#include <algorithm>
#include <limits>
#include <utility>

namespace vennickupdate {

namespace {

const QString Arriba = QStringLiteral("..");
const QString IconoArriba = QStringLiteral("Up");
const QString IconoCarpeta = QStringLiteral("Directory");
const QString IconoFichero = QStringLiteral("File");
const QString IconoUnidad = QStringLiteral("Drive");

// The order of the sorted list box: ascending, without regard to case;
// equal texts keep the order they came in.
void ordenar(QStringList &textos)
{
    std::stable_sort(textos.begin(), textos.end(),
                     [](const QString &a, const QString &b) { return common::textCompare(a, b) < 0; });
}

bool esCarpetaRemota(qint32 atributos)
{
    return (atributos & AtributoCarpeta) == AtributoCarpeta;
}

// Content types that run code when opened: programs, libraries, scripts,
// launchers and the archives some desktops start.
bool esPrograma(const QMimeType &tipo)
{
    static const QStringList programas {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-object"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("application/x-php"),
        QStringLiteral("application/x-csh"),
        QStringLiteral("text/x-tcl"),
        QStringLiteral("application/x-awk"),
        QStringLiteral("text/x-lua"),
        QStringLiteral("application/javascript"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/x-bat"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/x-appimage"),
        QStringLiteral("application/vnd.appimage"),
    };
    if (!tipo.isValid())
        return false;
    QStringList nombres = tipo.aliases();
    nombres << tipo.name() << tipo.allAncestors();
    for (const QString &nombre : std::as_const(nombres)) {
        if (programas.contains(nombre) || nombre.contains(QLatin1String("script"))
            || nombre.contains(QLatin1String("executable")))
            return true;
    }
    return false;
}

} // namespace

VentanasVista::~VentanasVista() = default;

bool VentanasVista::aceptarDescarga(qint32, qint64)
{
    return true;
}

VistaFtp::VistaFtp(mdlModule &cola, VentanasVista &ventanas, common::MessageService &mensajes,
                   const QString &certificados, QObject *parent)
    : QObject(parent)
    , rfConnection(certificados, mensajes, this)
    , rfFile(cola.contadores, mensajes, this)
    , m_cola(cola)
    , m_ventanas(ventanas)
    , m_mensajes(mensajes)
{
    connect(&rfConnection, &cConnection::StatusChanged, this, &VistaFtp::rfConnection_StatusChanged,
            Qt::DirectConnection);
    rfConnection.setContadorListado([this](qint32 cuenta) { lblNumFiles = QString::number(cuenta); });
    rfFile.setProgreso([this] { m_ventanas.UpdateProgress(); });
}

VistaFtp::~VistaFtp() = default;

// --- settings, load and unload ------------------------------------------

QString VistaFtp::claveAjustes(const QString &seccion)
{
    return ClaveAjustes.toString() + QLatin1Char('\\') + AplicacionAjustes.toString() + QLatin1Char('\\')
        + seccion;
}

QString VistaFtp::leerAjuste(const QString &seccion, const QString &clave, const QString &omision) const
{
    common::RegistryStore almacen(m_almacen);
    qint32 h = 0;
    if (almacen.openKey(common::reg::HKEY_CURRENT_USER, claveAjustes(seccion), common::reg::KEY_READ, h)
        != common::reg::ERROR_SUCCESS)
        return omision;
    qint32 tipo = 0;
    QByteArray datos;
    const qint32 r = almacen.queryValue(h, clave, &tipo, &datos);
    almacen.closeKey(h);
    if (r != common::reg::ERROR_SUCCESS
        || (tipo != common::reg::REG_SZ && tipo != common::reg::REG_EXPAND_SZ))
        return omision;
    const qsizetype fin = datos.indexOf('\0');
    return QString::fromUtf8(fin < 0 ? datos : datos.left(fin));
}

void VistaFtp::guardarAjuste(const QString &seccion, const QString &clave, const QString &valor)
{
    common::RegistryStore almacen(m_almacen);
    qint32 h = 0;
    if (almacen.createKey(common::reg::HKEY_CURRENT_USER, claveAjustes(seccion), common::reg::KEY_WRITE, h)
        != common::reg::ERROR_SUCCESS)
        return;
    QByteArray datos = valor.toUtf8();
    datos.append('\0');
    almacen.setValue(h, clave, common::reg::REG_SZ, datos);
    almacen.closeKey(h);
}

void VistaFtp::cargar()
{
    GetDrives();
    SetEnabled(false);
    txtPattern = leerAjuste(QStringLiteral("Pattern"), QStringLiteral("Pattern"), QStringLiteral("*.*"));
    m_cola.contadores.TransferType = 2;
}

void VistaFtp::descargar()
{
    if (rfConnection.Connected)
        rfConnection.Disconnect();
    guardarAjuste(QStringLiteral("Pattern"), QStringLiteral("Pattern"), txtPattern);
    guardarAjuste(QStringLiteral("Path"), QStringLiteral("LastPath"), sCurPath);
}

bool VistaFtp::abrirSesion(const QString &host, const QString &user, const QString &password)
{
    rfConnection.setPasivo(chkPassive);
    return rfConnection.CreateConnection(true, host, user, password);
}

// --- helpers --------------------------------------------------------------

common::MessageAnswer VistaFtp::mensaje(const QString &texto, common::MessageIcon icono,
                                        common::MessageButtons botones)
{
    common::MessageRequest r;
    r.title = TituloPrograma.toString();
    r.text = texto;
    r.icon = icono;
    r.buttons = botones;
    return m_mensajes.message(r);
}

QString VistaFtp::pedir(const QString &pregunta)
{
    common::InputRequest r;
    r.prompt = pregunta;
    r.title = TituloPrograma.toString();
    return m_mensajes.inputBox(r);
}

QString VistaFtp::carpetaLocal() const
{
    return sCurPath.endsWith(QLatin1Char('/')) ? sCurPath : sCurPath + QLatin1Char('/');
}

bool VistaFtp::esFilaDeUnidad(const QString &texto) const
{
    return DriveCol.elementos().contains(texto);
}

bool VistaFtp::encolarLocales(bool soloNuevos)
{
    bool encolado = false;
    for (const FilaLista &fila : std::as_const(lvLocal.filas)) {
        if (!fila.seleccionada || fila.texto == Arriba || esFilaDeUnidad(fila.texto))
            continue;
        // An entry gone since the listing, or a folder, is not sent.
        const QFileInfo info(carpetaLocal() + fila.texto);
        if (!info.exists() || info.isDir())
            continue;
        if (soloNuevos) {
            const qint64 remoto = FindRemoteFileSize(fila.texto);
            if (remoto != -1 && remoto == info.size())
                continue;
        }
        m_cola.AddToQueue(Subida, fila.texto, carpetaLocal(), info.size());
        encolado = true;
    }
    return encolado;
}

// --- listings and navigation ----------------------------------------------

void VistaFtp::FillLocalListView(const QString &sPath)
{
    if (!IsDriveAvailable(sPath)) {
        mensaje(QStringLiteral("Drive not ready!"), common::MessageIcon::Critical);
        return;
    }
    lvLocal.filas.clear();
    lvLocal.filas.append({ Arriba, QString(), IconoArriba, false });

    // Without QDir::Hidden names that start with "." are left out; without
    // QDir::System so are sockets, pipes and devices.
    const QString carpeta = sPath.endsWith(QLatin1Char('/')) ? sPath : sPath + QLatin1Char('/');
    QDir dir(carpeta);
    QStringList carpetas = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    ordenar(carpetas);
    for (const QString &nombre : std::as_const(carpetas))
        lvLocal.filas.append({ nombre, QString(), IconoCarpeta, false });

    // "*.*" is every file, as on the system the pattern comes from.
    const QString patron = txtPattern.trimmed();
    if (!patron.isEmpty() && patron != QLatin1String("*.*"))
        dir.setNameFilters({ patron });
    QStringList ficheros = dir.entryList(QDir::Files, QDir::NoSort);
    ordenar(ficheros);
    for (const QString &nombre : std::as_const(ficheros)) {
        const QFileInfo info(carpeta + nombre);
        lvLocal.filas.append({ nombre, QString::number(info.size()), IconoFichero, false });
    }

    for (const QString &unidad : DriveCol.elementos())
        lvLocal.filas.append({ unidad, QString(), IconoUnidad, false });

    lvLocal.actual = 1;
    txtCurPath = sPath;
    lblLocFiles = QString::number(carpetas.size() + ficheros.size());
    sCurPath = sPath;
}

void VistaFtp::FillRemoteListView()
{
    lvRemote.filas.clear();
    rfConnection.EnumFiles(cFiles, cAttrs, cSize, &m_tamanos);
    cConnection::ClearCollection(cRemAttrs);
    lvRemote.filas.append({ Arriba, QString(), IconoArriba, false });
    cRemAttrs.Add(AtributoCarpeta);

    QStringList carpetas;
    // Files sort by name + "/" + size; name and size stay apart, so a name
    // that holds "/" is shown whole.
    QList<std::pair<QString, QString>> ficheros;
    for (qint32 i = 1; i <= cFiles.Count(); ++i) {
        if (esCarpetaRemota(cAttrs.Item(i))) {
            carpetas << cFiles.Item(i);
        } else {
            const qint64 tamano = i <= m_tamanos.Count() ? m_tamanos.Item(i) : qint64(cSize.Item(i));
            ficheros.append({ cFiles.Item(i), QString::number(tamano) });
        }
    }
    // One value per row: the folders come before the files.
    for (qsizetype i = 0; i < carpetas.size(); ++i)
        cRemAttrs.Add(AtributoCarpeta);
    for (qsizetype i = 0; i < ficheros.size(); ++i)
        cRemAttrs.Add(0);
    ordenar(carpetas);
    for (const QString &nombre : std::as_const(carpetas))
        lvRemote.filas.append({ nombre, QString(), IconoCarpeta, false });
    std::stable_sort(ficheros.begin(), ficheros.end(), [](const auto &a, const auto &b) {
        return common::textCompare(QString(a.first + QLatin1Char('/') + a.second),
                                   QString(b.first + QLatin1Char('/') + b.second))
            < 0;
    });
    for (const auto &[nombre, tamano] : std::as_const(ficheros))
        lvRemote.filas.append({ nombre, tamano, IconoFichero, false });

    lvRemote.actual = 1;
    txtRemPath = rfConnection.GetCurrentDirectory();
    SelectAllRemoteItems();
}

void VistaFtp::SelectAllRemoteItems()
{
    for (FilaLista &fila : lvRemote.filas)
        fila.seleccionada = true;
}

qint32 VistaFtp::GetRemoteIndex() const
{
    for (qint32 i = 1; i <= lvRemote.count(); ++i) {
        if (lvRemote.fila(i).seleccionada)
            return i;
    }
    return -1;
}

void VistaFtp::GetDrives()
{
    cConnection::ClearCollection(DriveCol);
    QStringList raices;
    if (m_unidades) {
        raices = m_unidades();
    } else {
        for (const QStorageInfo &volumen : QStorageInfo::mountedVolumes()) {
            if (!volumen.isValid() || !volumen.isReady())
                continue;
            QString raiz = volumen.rootPath();
            if (!raiz.endsWith(QLatin1Char('/')))
                raiz += QLatin1Char('/');
            if (!raices.contains(raiz))
                raices << raiz;
        }
        std::sort(raices.begin(), raices.end());
    }
    for (const QString &raiz : std::as_const(raices))
        DriveCol.Add(raiz);
}

bool VistaFtp::IsDriveAvailable(const QString &sDrive) const
{
    if (m_sonda)
        return m_sonda(sDrive);
    const QStorageInfo volumen(sDrive);
    return volumen.isValid() && volumen.isReady();
}

QString VistaFtp::RemoveLastDir(QString sInput)
{
    QString s = sInput;
    if (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    const qsizetype p = s.lastIndexOf(QLatin1Char('/'));
    return p < 0 ? sInput : s.left(p + 1);
}

void VistaFtp::meStartFO()
{
    try {
        m_ventanas.ocultarPrincipal();
        m_ventanas.dejarCorrerEventos();
        m_ventanas.mostrarProgresoDeLaCola();
        m_ventanas.dejarCorrerEventos();
    } catch (...) {
        mensaje(QStringLiteral("error en mestartFO: ") + common::currentErrorDescription());
        return;
    }
    m_cola.Start(rfFile, rfConnection, *this, m_mensajes);
}

void VistaFtp::SetEnabled(bool b)
{
    lvRemote.enabled = b;
    for (BotonVista *boton : { &cmdrMkDir, &cmdrExec, &cmdrRename, &cmdrDelete, &cmdrRefresh, &cmdRetrieve,
                               &cmdPut, &cmdCancel, &cmdPutNew })
        boton->enabled = b;
}

void VistaFtp::Frmconnect_OK()
{
    cmdRetrieve_Click();
}

void VistaFtp::lvLocal_DblClick()
{
    const QString t = lvLocal.textoActual();
    if (t.isEmpty())
        return;
    if (esFilaDeUnidad(t)) {
        FillLocalListView(t);
    } else if (t == Arriba) {
        FillLocalListView(RemoveLastDir(sCurPath));
    } else if (QFileInfo(carpetaLocal() + t).isDir()) {
        FillLocalListView(carpetaLocal() + t + QLatin1Char('/'));
    } else {
        // The double-click selected its row; every selected file goes.
        lvLocal.filas[lvLocal.actual - 1].seleccionada = true;
        if (encolarLocales(false) && !m_cola.Busy)
            meStartFO();
    }
}

void VistaFtp::lvRemote_DblClick()
{
    if (m_cola.Busy) {
        mensaje(QStringLiteral("Unable to execute command..."), common::MessageIcon::Exclamation);
        return;
    }
    // The double-click acts on a folder row (".." included); a file row
    // does nothing.
    const qint32 idx = GetRemoteIndex();
    const qint32 actual = lvRemote.actual;
    if (idx == -1 || idx > cRemAttrs.Count() || !esCarpetaRemota(cRemAttrs.Item(idx)) || actual < 1
        || actual > cRemAttrs.Count() || !esCarpetaRemota(cRemAttrs.Item(actual)))
        return;
    rfConnection.SetNewDirectory(lvRemote.textoActual());
    UpdateStatus();
    FillRemoteListView();
}

void VistaFtp::rfConnection_StatusChanged(qint32 &NewStatus, QString &)
{
    if (NewStatus == Conectado)
        SetEnabled(true);
    else if (NewStatus == Desconectado)
        SetEnabled(false);
}

// --- file commands --------------------------------------------------------

void VistaFtp::chkASCII_Click()
{
    m_cola.contadores.TransferType = 1;
}

void VistaFtp::chkBinary_Click()
{
    m_cola.contadores.TransferType = 2;
}

void VistaFtp::cmdlMkDir_Click()
{
    const QString nombre = pedir(QStringLiteral("Enter new local directory name:"));
    if (nombre.isEmpty())
        return;
    if (!QDir().mkdir(carpetaLocal() + nombre)) {
        mensaje(QStringLiteral("No se ha podido crear la carpeta «%1».").arg(nombre),
                common::MessageIcon::Exclamation);
        return;
    }
    FillLocalListView(sCurPath);
}

void VistaFtp::cmdlExec_Click()
{
    const QString t = lvLocal.textoActual();
    if (t.isEmpty() || t == Arriba)
        return;
    // A drive row names its own root.
    common::openDocument(esFilaDeUnidad(t) ? t : carpetaLocal() + t);
}

void VistaFtp::cmdlRename_Click()
{
    const QString t = lvLocal.textoActual();
    if (t.isEmpty() || t == Arriba || esFilaDeUnidad(t))
        return;
    const QString nuevo = pedir(QStringLiteral("Enter a new name for ") + t);
    if (nuevo.isEmpty())
        return;
    if (!QFile::rename(carpetaLocal() + t, carpetaLocal() + nuevo)) {
        mensaje(QStringLiteral("No se ha podido cambiar el nombre de «%1».").arg(t),
                common::MessageIcon::Exclamation);
        return;
    }
    FillLocalListView(sCurPath);
}

void VistaFtp::cmdlDelete_Click()
{
    if (mensaje(QStringLiteral("Are you sure you want to delete this item?"), common::MessageIcon::Question,
                common::MessageButtons::YesNo)
        != common::MessageAnswer::Yes)
        return;
    const qint32 n = lvLocal.count() - DriveCol.Count();
    qint32 enviadas = 0;
    qint32 fallidas = 0;
    // A copy: the rows stay as they are until the refresh.
    const QList<FilaLista> filas = lvLocal.filas;
    for (qint32 i = 2; i <= n && i <= filas.size(); ++i) {
        const FilaLista &fila = filas.at(i - 1);
        if (!fila.seleccionada || fila.texto == Arriba || esFilaDeUnidad(fila.texto))
            continue;
        if (QFile::moveToTrash(carpetaLocal() + fila.texto)) {
            ++enviadas;
        } else {
            ++fallidas;
            mensaje(QStringLiteral("No se ha podido enviar «%1» a la papelera.").arg(fila.texto),
                    common::MessageIcon::Exclamation);
        }
    }
    if (fallidas == 0 || enviadas > 0)
        FillLocalListView(sCurPath);
}

void VistaFtp::cmdlRefresh_Click()
{
    FillLocalListView(sCurPath);
}

void VistaFtp::cmdRetrieve_Click()
{
    faltaEspacio = false;
    declinada = false;
    try {
        QList<std::pair<QString, qint64>> bajadas;
        qint64 total = 0;
        for (qint32 i = 1; i <= lvRemote.count(); ++i) {
            const FilaLista &fila = lvRemote.fila(i);
            if (!fila.seleccionada || fila.texto == Arriba || esCarpetaRemota(cRemAttrs.Item(i)))
                continue;
            // A name the server gave is joined to a local folder only when
            // it is a plain name.
            if (!esNombreRemotoSimple(fila.texto))
                continue;
            const qint64 tamano = qMax<qint64>(0, fila.tamano.toLongLong());
            bajadas.append({ fila.texto, tamano });
            total = tamano > std::numeric_limits<qint64>::max() - total ? std::numeric_limits<qint64>::max()
                                                                        : total + tamano;
        }
        // What the listing announces must fit before anything is written.
        const QStorageInfo disco(sCurPath);
        if (!bajadas.isEmpty() && disco.isValid() && disco.isReady() && total > disco.bytesAvailable()) {
            faltaEspacio = true;
            const QLocale es(QLocale::Spanish, QLocale::Spain);
            const auto tamano = [&es](qint64 bytes) {
                return es.formattedDataSize(bytes, 1);
            };
            mensaje(QStringLiteral(
                        "No hay espacio suficiente en la carpeta «%1» para descargar la actualización: "
                        "necesita %2 y quedan %3 libres; faltan %4. Libere espacio en el disco e "
                        "inténtelo de nuevo; no se ha descargado nada.")
                        .arg(QDir::toNativeSeparators(sCurPath), tamano(total),
                             tamano(disco.bytesAvailable()), tamano(total - disco.bytesAvailable())),
                    common::MessageIcon::Exclamation);
            return;
        }
        if (!bajadas.isEmpty() && !m_ventanas.aceptarDescarga(qint32(bajadas.size()), total)) {
            declinada = true;
            return;
        }
        for (const auto &[nombre, tamano] : std::as_const(bajadas))
            m_cola.AddToQueue(Bajada, nombre, sCurPath + QLatin1Char('/'), tamano);
        const bool encolado = !bajadas.isEmpty();
        if (!m_cola.Busy && encolado)
            meStartFO();
    } catch (...) {
        mensaje(QStringLiteral("Error en   Retrieve:") + common::currentErrorDescription());
    }
}

void VistaFtp::cmdPut_Click()
{
    if (encolarLocales(false) && !m_cola.Busy)
        meStartFO();
}

void VistaFtp::cmdPutNew_Click()
{
    if (encolarLocales(true) && !m_cola.Busy)
        meStartFO();
}

void VistaFtp::cmdrMkDir_Click()
{
    const QString nombre = pedir(QStringLiteral("Enter new remote directory name:"));
    if (nombre.isEmpty())
        return;
    rfConnection.CreateDirectory(nombre);
    UpdateStatus();
    FillRemoteListView();
}

void VistaFtp::cmdrExec_Click()
{
    const qint32 fila = lvRemote.actual;
    if (fila < 1 || fila > cRemAttrs.Count() || fila > lvRemote.count()
        || esCarpetaRemota(cRemAttrs.Item(fila)))
        return;
    const QString t = lvRemote.textoActual();
    if (!esNombreRemotoSimple(t))
        return;
    // A folder of its own, so no other file of the temporary folder is
    // reached or replaced.
    auto carpeta = std::make_unique<QTemporaryDir>();
    if (!carpeta->isValid())
        return;
    const QString ruta = carpeta->path() + QLatin1Char('/') + t;
    rfFile.RemoteFile = t;
    if (!rfFile.GetFile(rfConnection, ruta))
        return;
    m_temporales.push_back(std::move(carpeta));
    // Nothing downloaded is started: a program, by its content or by its
    // name, is not handed to the desktop.
    const QMimeDatabase tipos;
    if (esPrograma(tipos.mimeTypeForFile(ruta, QMimeDatabase::MatchContent))
        || esPrograma(tipos.mimeTypeForFile(t, QMimeDatabase::MatchExtension))) {
        mensaje(QStringLiteral("No se abre «%1»: es un programa.").arg(t), common::MessageIcon::Exclamation);
        return;
    }
    common::openDocument(ruta);
}

void VistaFtp::cmdrRename_Click()
{
    const qint32 fila = lvRemote.actual;
    if (fila <= 1 || fila > lvRemote.count())
        return;
    const QString t = lvRemote.textoActual();
    const QString nuevo = pedir(QStringLiteral("Enter the new name for ") + t);
    if (nuevo.isEmpty())
        return;
    rfFile.RemoteFile = t;
    rfFile.RenameFile(rfConnection, nuevo);
    UpdateStatus();
    FillRemoteListView();
}

void VistaFtp::cmdrDelete_Click()
{
    if (mensaje(QStringLiteral("Are you sure you want to delete these items?"), common::MessageIcon::Question,
                common::MessageButtons::YesNo)
        != common::MessageAnswer::Yes)
        return;
    // A copy: the rows stay as they are until the refresh.
    const QList<FilaLista> filas = lvRemote.filas;
    for (qint32 i = 1; i <= cRemAttrs.Count() && i <= filas.size(); ++i) {
        const FilaLista &fila = filas.at(i - 1);
        if (!fila.seleccionada)
            continue;
        if (!esCarpetaRemota(cRemAttrs.Item(i))) {
            rfFile.RemoteFile = fila.texto;
            rfFile.DeleteFile(rfConnection);
            UpdateStatus();
        } else if (fila.texto != Arriba && fila.texto != QLatin1String(".")) {
            // "." and ".." name the current folder and its parent.
            rfConnection.RemoveDirectory(fila.texto);
            UpdateStatus();
        }
    }
    FillRemoteListView();
}

void VistaFtp::cmdrRefresh_Click()
{
    FillRemoteListView();
}

void VistaFtp::cmdConnect_Click()
{
    if (cmdConnect.caption == QLatin1String("Connect")) {
        m_ventanas.mostrarConexion();
        return;
    }
    rfConnection.Disconnect();
    UpdateStatus();
    lvRemote.filas.clear();
    lvRemote.actual = 0;
    txtRemPath.clear();
    cmdConnect.caption = QStringLiteral("Connect");
}

void VistaFtp::cmdProgress_Click()
{
    m_ventanas.mostrarProgreso();
}

void VistaFtp::cmdAbout_Click()
{
    mensaje(QStringLiteral("Vennick Update\n"
                           "Cliente de descargas de las actualizaciones de Vennick Kelvane.\n"
                           "Conexiones cifradas con FTPS y certificado comprobado."),
            common::MessageIcon::Information);
}

void VistaFtp::cmdExit_Click()
{
    m_ventanas.cerrarPrincipal();
}

qint64 VistaFtp::FindRemoteFileSize(QString sInput) const
{
    for (qint32 i = 1; i <= cFiles.Count(); ++i) {
        if (common::textEquals(cFiles.Item(i), sInput))
            return i <= m_tamanos.Count() ? m_tamanos.Item(i) : qint64(cSize.Item(i));
    }
    return -1;
}

// --- the queue's needs ----------------------------------------------------

void VistaFtp::UpdateStatus()
{
    txtStatus += rfConnection.GetLastResponseInfo();
}

void VistaFtp::UpdateProgress()
{
    m_ventanas.UpdateProgress();
}

void VistaFtp::QueueDone()
{
    m_ventanas.QueueDone();
}

bool VistaFtp::esNombreRemotoSimple(const QString &nombre)
{
    if (nombre.isEmpty() || nombre == QLatin1String(".") || nombre == Arriba)
        return false;
    return std::none_of(nombre.cbegin(), nombre.cend(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
    });
}

} // namespace vennickupdate
