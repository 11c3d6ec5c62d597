#pragma once

#include "common/messageservice.h"
#include "programs/vennickupdate/cconnection.h"
#include "programs/vennickupdate/cremotefile.h"
#include "programs/vennickupdate/mdlmodule.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <vector>

class QTemporaryDir;

namespace vennickupdate {

// One row of a list of the FTP client view: its text, its "Size" column, its
// small icon ("Up", "Directory", "File", "Drive") and its selected flag.
struct FilaLista
{
    QString texto;
    QString tamano;
    QString icono;
    bool seleccionada = false;
};

// A list of the view (lvLocal, lvRemote): its rows in the order they were
// added and its current item (the row the list reports as selected, from 1;
// 0 when there is none).
struct ListaVista
{
    QList<FilaLista> filas;
    qint32 actual = 0;
    bool enabled = true;

    qint32 count() const { return qint32(filas.size()); }
    // Row i from 1.
    const FilaLista &fila(qint32 i) const { return filas.at(i - 1); }
    // The current item's text; empty when there is none.
    QString textoActual() const { return actual >= 1 && actual <= count() ? fila(actual).texto : QString(); }
};

// A button of the view: its caption and its enabled state.
struct BotonVista
{
    QString caption;
    bool enabled = true;
};

// What the FTP client view asks of the windows around it (the main window,
// the connection dialog and the progress window).
class VentanasVista
{
public:
    virtual ~VentanasVista();
    // cmdConnect_Click while no session is open: the connection dialog,
    // modal, owned by the main window.
    virtual void mostrarConexion() = 0;
    // The progress window made visible (cmdProgress_Click, the dialog's
    // last step).
    virtual void mostrarProgreso() = 0;
    // meStartFO: the main window hidden, then the progress window shown,
    // owned by it; either may raise (then "error en mestartFO: ").
    virtual void ocultarPrincipal() = 0;
    virtual void mostrarProgresoDeLaCola() = 0;
    // Lets pending window events run.
    virtual void dejarCorrerEventos() = 0;
    // The progress window's UpdateProgress.
    virtual void UpdateProgress() = 0;
    // The queue's QueueDone: the main window normal and in front, a beep,
    // then DescargaCompleta.
    virtual void QueueDone() = 0;
    // cmdExit_Click: the main window unloaded.
    virtual void cerrarPrincipal() = 0;
    // Before the retrieve command queues anything: whether the files that
    // would be fetched (how many, the bytes listed) are wanted; false
    // queues nothing.
    virtual bool aceptarDescarga(qint32 ficheros, qint64 bytes);
};

// The updater's FTP client view as a model without widgets: what the main
// window's panel below its visible area would show (rows and their order,
// selection, folder texts, counts, status log, enabled states) and the
// commands of its buttons, under the names of the window's controls. The
// update road drives it through the connection dialog and the retrieve
// command; no user sees it.
//
// Local paths use "/": sCurPath + an entry's text is the entry's path, a
// "/" put between when sCurPath has none at its end (a folder set by the
// connection dialog or by the update download); a drive row is the root of
// a mounted file system ("/", "/home/", ...), a text in DriveCol. The
// pattern "*.*" matches every file; names that start with "." count as
// hidden and are not listed. Remote names are joined to local paths only
// when they are plain names (no "/", "\", control character, "." or "..").
//
// Messages, questions and input boxes go through `mensajes`, titled
// "Vennick Update"; local documents open through common::openDocument.
class VistaFtp : public QObject, public AnfitrionCola
{
    Q_OBJECT

public:
    // The settings of the view: the user's key store, as VB's GetSetting
    // and SaveSetting keep them (HKEY_CURRENT_USER\Software\VB and VBA
    // Program Settings\<application>\<section>).
    static constexpr QStringView AplicacionAjustes = u"Tazu FTP";
    static constexpr QStringView ClaveAjustes = u"Software\\VB and VBA Program Settings";

    VistaFtp(mdlModule &cola, VentanasVista &ventanas, common::MessageService &mensajes,
             const QString &certificados, QObject *parent = nullptr);
    ~VistaFtp() override;

    // What the load and the unload of the main window do for the view.
    // Load: GetDrives, SetEnabled(false), txtPattern from the settings
    // (default "*.*"), TransferType 2. Unload: Disconnect when connected,
    // then txtPattern and sCurPath saved.
    void cargar();
    void descargar();

    // The key store file of the settings (common::RegistryStore's default
    // when empty); for tests.
    void setAlmacenAjustes(const QString &fichero) { m_almacen = fichero; }
    // The mounted file systems (QStorageInfo::mountedVolumes() valid and
    // ready, in path order, each ending in "/") unless set; for tests.
    void setUnidades(std::function<QStringList()> unidades) { m_unidades = std::move(unidades); }
    // Whether a path's file system is ready (QStorageInfo) unless set.
    void setSondaUnidad(std::function<bool(const QString &)> sonda) { m_sonda = std::move(sonda); }

    mdlModule &cola() { return m_cola; }

    // The session and the transfer object.
    cConnection rfConnection;
    cRemoteFile rfFile;

    // The main window's "Conexión Pasiva", applied to the session before each
    // connect (abrirSesion).
    bool chkPassive = true;
    // setPasivo(chkPassive), then CreateConnection(true, host, user,
    // password) of rfConnection.
    bool abrirSesion(const QString &host, const QString &user, const QString &password);

    // The state the window would show.
    QString sCurPath;
    Coleccion<QString> cFiles;
    Coleccion<qint32> cAttrs;
    // The low 32 bits of the listed sizes, as the session gives them; the
    // rows and FindRemoteFileSize use the whole sizes.
    Coleccion<qint32> cSize;
    Coleccion<qint32> cRemAttrs;
    Coleccion<QString> DriveCol;
    ListaVista lvLocal;
    ListaVista lvRemote;
    QString txtCurPath;
    QString txtPattern;
    QString txtRemPath;
    QString txtStatus;
    QString lblLocFiles = QStringLiteral("0");
    QString lblNumFiles = QStringLiteral("0");
    BotonVista cmdConnect { QStringLiteral("Connect") };
    BotonVista cmdExit { QStringLiteral("Exit") };
    BotonVista cmdProgress { QStringLiteral("Show Progress") };
    BotonVista cmdCancel { QStringLiteral("Cancel") };
    BotonVista cmdRetrieve { QStringLiteral("<--") };
    BotonVista cmdPut { QStringLiteral("-->") };
    BotonVista cmdPutNew { QStringLiteral("-->") };
    BotonVista cmdlMkDir { QStringLiteral("MkDir") };
    BotonVista cmdlExec { QStringLiteral("Exec") };
    BotonVista cmdlRename { QStringLiteral("Rename") };
    BotonVista cmdlDelete { QStringLiteral("Delete") };
    BotonVista cmdlRefresh { QStringLiteral("Refresh") };
    BotonVista cmdrMkDir { QStringLiteral("MkDir") };
    BotonVista cmdrExec { QStringLiteral("View") };
    BotonVista cmdrRename { QStringLiteral("Rename") };
    BotonVista cmdrDelete { QStringLiteral("Delete") };
    BotonVista cmdrRefresh { QStringLiteral("Refresh") };

    // The listings and the navigation.
    void FillLocalListView(const QString &sPath);
    void FillRemoteListView() override;
    qint32 GetRemoteIndex() const;
    void GetDrives();
    bool IsDriveAvailable(const QString &sDrive) const;
    static QString RemoveLastDir(QString sInput);
    void meStartFO();
    void SetEnabled(bool b);
    void Frmconnect_OK();
    // A double-click on the current row of each list.
    void lvLocal_DblClick();
    void lvRemote_DblClick();
    void rfConnection_StatusChanged(qint32 &NewStatus, QString &sOptionalInfo);

    // The file commands.
    void chkASCII_Click();
    void chkBinary_Click();
    void cmdlMkDir_Click();
    void cmdlExec_Click();
    void cmdlRename_Click();
    void cmdlDelete_Click();
    void cmdlRefresh_Click();
    // Queues the selected remote files for download into sCurPath; when the
    // sizes the listing gives pass the free space of sCurPath's file system
    // it queues nothing, says so naming the folder and what is missing, and
    // sets faltaEspacio. Then the windows' aceptarDescarga decides; declined,
    // it queues nothing and sets declinada.
    void cmdRetrieve_Click();
    bool faltaEspacio = false;
    bool declinada = false;
    void cmdPut_Click();
    void cmdPutNew_Click();
    void cmdrMkDir_Click();
    // "View": the current remote file fetched into a temporary folder of its
    // own and opened, unless its content or name makes it a program.
    void cmdrExec_Click();
    void cmdrRename_Click();
    void cmdrDelete_Click();
    void cmdrRefresh_Click();
    void cmdConnect_Click();
    void cmdProgress_Click();
    void cmdAbout_Click();
    void cmdExit_Click();
    // The whole size of the first entry of the last listing named sInput
    // without regard to case; -1 when none is.
    qint64 FindRemoteFileSize(QString sInput) const;

    // The queue's needs.
    void UpdateStatus() override;
    void UpdateProgress() override;
    void QueueDone() override;

    // A remote name that may be joined to a local path.
    static bool esNombreRemotoSimple(const QString &nombre);

private:
    // The key of a section of the settings, below HKEY_CURRENT_USER.
    static QString claveAjustes(const QString &seccion);
    QString leerAjuste(const QString &seccion, const QString &clave, const QString &omision) const;
    void guardarAjuste(const QString &seccion, const QString &clave, const QString &valor);
    common::MessageAnswer mensaje(const QString &texto, common::MessageIcon icono = common::MessageIcon::None,
                                  common::MessageButtons botones = common::MessageButtons::OkOnly);
    QString pedir(const QString &pregunta);
    // sCurPath ending in "/", to join an entry's name to.
    QString carpetaLocal() const;
    bool esFilaDeUnidad(const QString &texto) const;
    // Queues the selected local files for upload (soloNuevos: those the last
    // remote listing lacks or holds with another size); true when one was.
    bool encolarLocales(bool soloNuevos);
    void SelectAllRemoteItems();

    mdlModule &m_cola;
    VentanasVista &m_ventanas;
    common::MessageService &m_mensajes;
    QString m_almacen;
    std::function<QStringList()> m_unidades;
    std::function<bool(const QString &)> m_sonda;
    // The whole sizes of the last listing, beside cSize.
    Coleccion<qint64> m_tamanos;
    // The folders of "View", kept until the view goes.
    std::vector<std::unique_ptr<QTemporaryDir>> m_temporales;
};

} // namespace vennickupdate
