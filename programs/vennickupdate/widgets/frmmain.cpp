/*
 * Builds the updater's window and carries an update from the button click to the start of its
 * installer. The click runs a ConsultaActualizaciones that gets this window as its host, and
 * through that interface the host's download method fills the hidden connection dialog and fires
 * its connect command. The queue reports its end to QueueDone, which leads to DescargaCompleta:
 * package check, question to the user, second check, detached installer, KillPrograma. Much of
 * this waits by pumping events, so clicks and closes can arrive in the middle; m_comprobando,
 * m_enDescarga, m_cierrePedido and m_terminado tell the handlers which stage is running.
 */
#include "programs/vennickupdate/widgets/frmmain.h"

#include "common/messageservice.h"
#include "common/paths.h"
#include "common/procesos.h"
#include "common/singleinstance.h"
#include "common/twips.h"
#include "common/widgets/progresofrm1.h"
#include "common/widgets/skinframework.h"
#include "common/widgets/ventanas.h"
#include "programs/vennickupdate/paquete.h"
#include "programs/vennickupdate/widgets/frmconnectfrm.h"
#include "programs/vennickupdate/widgets/frmprogress.h"
#include "programs/vennickupdate/widgets/pelicula.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVersionNumber>

#include <utility>

#ifndef VENNICK_VERSION
// Used when the build defines no version; versionActualizador then gives "0.0.0".
#define VENNICK_VERSION "0.0.0"
#endif

namespace vennickupdate {

namespace {

// The label belongs to padre, which deletes it. Wrapping is on by default, so one-line labels turn
// it off after the call.
QLabel *etiqueta(QWidget *padre, const char *nombre, const QString &texto, const QRect &zona)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setGeometry(zona);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setWordWrap(true);
    return l;
}

// Starts from the widget's own palette, so its other colour roles stay as they are.
void colorTexto(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

} // namespace

// Both arguments are moved into members, so the body must read m_ejecucion and m_objetos: the
// parameters are spent by then. CustomizeWindowHint drops the default title-bar buttons, which
// leaves just the title and the close box asked for here.
frmMain::frmMain(Ejecucion ejecucion, std::unique_ptr<ObjetosActualizador> objetos, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ejecucion(std::move(ejecucion))
    , m_objetos(objetos ? std::move(objetos) : std::make_unique<ObjetosActualizador>())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(TituloPrograma.toString());
    // At 15 twips a pixel, 8280 x 2805 comes to 552 x 187.
    setFixedSize(common::twipsToWholePixels(AnchoTwips), common::twipsToWholePixels(AltoTwips));
    // The programs' Arial (a metric-compatible font where it is missing).
    QFont letra(QStringLiteral("Arial"));
    letra.setPointSizeF(8.25);
    setFont(letra);

    m_label3 = etiqueta(this, "Label3", QString(), common::twipsRect(2430, 90, 3900, 360));
    QFont negrita = letra;
    negrita.setPointSizeF(11.25);
    negrita.setBold(true);
    m_label3->setFont(negrita);
    m_label3->setWordWrap(false);
    m_label1
        = etiqueta(this, "Label1",
                   QStringLiteral("Por medio de Vennick Update, podrá descargar automáticamente las últimas "
                                  "revisiones de los programas de Vennick Kelvane, para ello pulse sobre "
                                  "'Descargar Actualizaciones' para comprobar si existen versiones más "
                                  "recientes de sus programas."),
                   common::twipsRect(2430, 450, 5760, 840));
    m_label2 = etiqueta(this, "Label2",
                        QStringLiteral("Si dispone de un programa FireWall o antivirus, debe permitir que "
                                       "VennickUpdate se conecte a internet para comprobar y descargar las "
                                       "últimas actualizaciones disponibles."),
                        common::twipsRect(2430, 1320, 5760, 660));
    colorTexto(m_label2, QColor(0xC0, 0x00, 0x00));

    m_command1 = new QPushButton(QStringLiteral("Descargar Actualizaciones"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(common::twipsRect(2430, 2025, 2850, 390));
    connect(m_command1, &QPushButton::clicked, this, &frmMain::Command1_Click);

    m_chkPassive = new QCheckBox(QStringLiteral("Conexión Pasiva"), this);
    m_chkPassive->setObjectName(QStringLiteral("chkPassive"));
    m_chkPassive->setGeometry(common::twipsRect(5580, 2070, 2550, 300));
    // Ticked before toggled is connected further down, because the handler goes through m_vista,
    // which is still null here. The view's chkPassive therefore changes with later clicks, not
    // with this line.
    m_chkPassive->setChecked(true);

    m_versionlabel = etiqueta(this, "Versionlabel", QString(), common::twipsRect(150, 2505, 5250, 270));
    m_versionlabel->setWordWrap(false);
    colorTexto(m_versionlabel, Qt::white);

    m_peli = new Pelicula(this);
    m_peli->setObjectName(QStringLiteral("peli"));
    m_peli->setGeometry(common::twipsRect(6450, 120, 1650, 390));
    m_peli->hide();

    // Never shown: its click ends the download.
    m_command2 = new QPushButton(QStringLiteral("Command2"), this);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->hide();
    connect(m_command2, &QPushButton::clicked, this, &frmMain::DescargaCompleta);

    // A download that lacks one file is void: its run stops there.
    m_cola.DetenerAlFallar = true;
    // The view works on m_cola, which is declared before m_vista and so is destroyed after it;
    // keep that order of members.
    m_vista = std::make_unique<VistaFtp>(m_cola, static_cast<VentanasVista &>(*this), *common::messages(),
                                         m_ejecucion.ajustes.certificados);
    connect(m_chkPassive, &QCheckBox::toggled, this, [this](bool marcada) { m_vista->chkPassive = marcada; });

    // The load: the skin, the pictures, the served program's name, the place,
    // the connection dialog, the view, the progress window (hidden).
    common::SkinFramework skin;
    skin.LoadSkin(m_objetos->variables.DirectorioAPPDATA() + QStringLiteral("/xel/datoslocales/STYLES/LE5"),
                  QStringLiteral("Normalblue.ini"));
    skin.ApplyOptions = 0;
    skin.ApplyWindow(this);
    CargarGraficos();
    m_label3->setText(m_ejecucion.NombrePublicoPrograma);
    common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
    // Escape closes it as its close button does.
    common::DefinicionesGenerales::CerrarConEscape(this);
    // Needs the finished view, whose reference it keeps. OK is connected before any connect
    // command can run, so the view hears of the first one.
    m_frmconnect = new frmConnectFRM(*m_vista, this);
    connect(m_frmconnect, &frmConnectFRM::OK, m_vista.get(), &VistaFtp::Frmconnect_OK);
    m_vista->cargar();
    // It has no parent widget: the unique_ptr is its one owner. Its cancel callback captures this
    // window, so it must not outlive it.
    m_progreso = std::make_unique<frmProgress>(
        m_cola, *common::messages(), [this] { CancelarDescarga(); }, m_ejecucion.carpetaActualizador);
    m_progreso->hide();
    m_versionlabel->setText(QStringLiteral("Vennick Update Version:") + versionActualizador());

    m_canal = new common::SingleInstance(nombreCanal(QCoreApplication::applicationPid()),
                                         m_ejecucion.carpetaDatos, this);
    m_canal->start();
}

frmMain::~frmMain()
{
    // The override cursor belongs to the whole application and would stay on the other windows if
    // this one went away during a wait.
    cursorEspera(false);
    // Unloaded with the main window, without the cancel question (no run is
    // busy once the window may close).
    m_progreso.reset();
}

// Process 4321 gets "vennickupdate-4321".
QString frmMain::nombreCanal(qint64 pid)
{
    return QStringLiteral("vennickupdate-") + QString::number(pid);
}

QString frmMain::versionActualizador()
{
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(VENNICK_VERSION));
    return QStringLiteral("%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

void frmMain::CargarGraficos()
{
    const QString carpeta = m_ejecucion.carpetaActualizador;
    if (carpeta.isEmpty())
        return;
    QImageReader lector(common::findInstalledFile(carpeta, FicheroFondo.toString()));
    // The extension .xel names no image format, so the reader has to look at the data itself.
    lector.setDecideFormatFromContent(true);
    const QImage fondo = lector.read();
    // Without a background the animation is not loaded either.
    if (fondo.isNull())
        return;
    m_fondo = fondo;
    update();
    m_peli->setMovie(common::findInstalledFile(carpeta, FicheroPelicula.toString()));
    m_peli->raise();
    m_peli->hide();
}

// Runs the check within the click. The guard is needed because events are processed meanwhile, and
// a second click or call would otherwise start a check inside the first.
void frmMain::Command1_Click()
{
    if (m_comprobando)
        return;
    m_comprobando = true;
    setEnabled(false);
    m_peli->show();
    m_peli->raise();
    // Lets the disabled window and the animation be painted before the check takes over.
    QCoreApplication::processEvents();

    ConsultaActualizaciones consulta(m_ejecucion, *this, *common::messages(), RespuestaServidor,
                                     IDActualizacion);
    consulta.setPlazoMs(m_plazoMs);
    consulta.setCarpetaWindows(m_objetos->variables.DirectorioWindows());
    m_cierrePedido = false;
    // A close during the wait just sets m_cierrePedido; the check reads it through this function
    // and gives up.
    consulta.setCancelada([this] { return m_cierrePedido; });
    const FinComprobacion fin = consulta.comprobar();
    m_comprobando = false;
    cursorEspera(false);
    // Any other result leaves the window disabled with the animation on, as the updater is then
    // ending or busy with a download.
    if (fin == FinComprobacion::Sigue) {
        setEnabled(true);
        m_peli->hide();
        // The close that closeEvent put off is repeated here. It can succeed now because
        // m_comprobando is already false, and the exchange clears the request so that it is served
        // once.
        if (std::exchange(m_cierrePedido, false))
            close();
    }
}

// Qt stacks override cursors, so sets and restores must pair up. The flag sees to it: two calls
// with true push one cursor, and a single false removes it. Without a GUI application nothing
// happens and the flag stays as it was.
void frmMain::cursorEspera(bool espera)
{
    if (espera == m_cursorEspera || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    m_cursorEspera = espera;
    if (espera)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void frmMain::KillPrograma()
{
    // Set before anything else, so that code still on the stack, should the terminator return,
    // sees that the end was reached and does not handle the download a second time.
    m_terminado = true;
    // The folders made for a download that is gone (deleted, refused,
    // cancelled) go with it; a package handed to its installer keeps them.
    ConsultaActualizaciones::RetirarCarpetasVacias(m_ejecucion);
    m_objetos->programa.KillPrograma();
    // Where the terminator returns (tests), a transfer that is running stops.
    if (m_vista->rfConnection.Connected)
        m_vista->rfConnection.Disconnect();
}

void frmMain::CancelarDescarga()
{
    // The transfer stops first, so that nothing writes into the folder
    // after it is gone; a partial download is of no use to anybody.
    if (m_vista->rfConnection.Connected)
        m_vista->rfConnection.Disconnect();
    // An empty path means that this run has no download folder, so there is nothing to delete.
    if (!m_ejecucion.carpetaLocal.isEmpty())
        eliminarArbol(m_ejecucion.carpetaLocal);
    KillPrograma();
}

QString frmMain::textoOferta(const Ejecucion &ejecucion, qint32 id, qint32 ficheros, qint64 bytes)
{
    const QLocale es(QLocale::Spanish, QLocale::Spain);
    QString cual = QStringLiteral("la actualización número %1").arg(id);
    if (!ejecucion.versionOfrecida.isEmpty())
        cual += QStringLiteral(", versión ") + ejecucion.versionOfrecida;
    // The arg calls bind to the bracketed template alone, so a "%1" inside the program's name is
    // left untouched. Three files of 1572864 bytes in total give ", 3 ficheros que ocupan 1,5
    // MB.": units of 1024, one decimal, Spanish comma.
    return QStringLiteral("Existen actualizaciones disponibles para '") + ejecucion.NombrePublicoPrograma
        + QStringLiteral("': ") + cual
        + (ficheros == 1 ? QStringLiteral(", un fichero de %2.")
                         : QStringLiteral(", %1 ficheros que ocupan %2."))
              .arg(ficheros)
              .arg(es.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat))
        + QStringLiteral(
               " Pulse Aceptar para descargarla; una vez descargada se instalará para actualizar su "
               "programa. Pulse Cancelar si no desea actualizarlo ahora.");
}

QString frmMain::textoCompleta(const QString &nombre)
{
    return QStringLiteral("Descarga de Actualizaciones completa, ahora procederemos a instalar la "
                          "actualización de '")
        + nombre
        + QStringLiteral("'. Para ello siga las instrucciones que le aparecen en pantalla. Pulse Cancelar si "
                         "no desea instalarla ahora.");
}

bool frmMain::aceptarDescarga(qint32 ficheros, qint64 bytes)
{
    // Only the update's download asks; the FTP client's own commands do not.
    if (!m_enDescarga)
        return true;
    // Blocks until the user answers; any answer other than OK declines.
    return common::msgBox(textoOferta(m_ejecucion, IDActualizacion, ficheros, bytes),
                          common::vbOKCancel + common::vbInformation, TituloPrograma.toString())
        == common::vbOK;
}

// Returns true when the road ended in KillPrograma or DescargaCompleta, and false when nothing was
// downloaded and the main window is back in use. Connecting, listing and the run take place inside
// cmdConnect_Click, so the lines after it judge the outcome from the flags left behind.
bool frmMain::DescargarActualizaciones()
{
    const QString local = m_ejecucion.carpetaLocal;
    m_enDescarga = true;
    // Cleared so that a failure of an earlier run is not taken for one of this run.
    m_cola.TransferenciaFallida = false;
    // Shown while the session opens and the folder is listed, so that its
    // close (Escape, the close box) cancels at any point.
    m_progreso->mostrarConectando(TextoConectando.toString());
    // Reading this box already loads the dialog. The load creates the fresh profile, so the values
    // have to be written after it.
    m_frmconnect->txtLocalDir()->setText(local);
    m_vista->sCurPath = local;
    m_frmconnect->cargar();
    m_frmconnect->txtRemoteDir()->setText(m_ejecucion.carpetaRemota);
    m_frmconnect->txtHost()->setText(m_ejecucion.ajustes.ftp);
    m_frmconnect->txtUser()->setText(m_ejecucion.ajustes.usuarioftp);
    m_frmconnect->txtPassword()->setText(m_ejecucion.ajustes.contrasenaftp);
    // A run that reaches its end ends the process in DescargaCompleta.
    m_frmconnect->cmdConnect_Click();
    // From here on a close of the main window is no longer turned into the cancel question, and
    // mostrarProgreso works again.
    m_enDescarga = false;
    // The end was handled during the connect command, by DescargaCompleta or by a cancel, and the
    // terminator returned.
    if (m_terminado)
        return true;
    if (m_cola.TransferenciaFallida) {
        // The run ended in an error before its end.
        DescargaCompleta();
        return true;
    }
    // Nothing was queued: no idle progress window, but the reason, and the
    // main window back.
    const bool conectada = m_vista->rfConnection.Connected;
    // Connected, the silent-server state and the refusal are read before the session is closed
    // below, as closing it changes what the connection reports.
    const bool callado = m_vista->rfConnection.servidorCallado();
    const bool declinada = m_vista->declinada;
    // The button toggles: a caption other than "Connect" means that a session is open, and the
    // click closes it. Without the test the click would open a new one.
    if (m_vista->cmdConnect.caption != u"Connect")
        m_vista->cmdConnect_Click();
    m_progreso->hide();
    // The folders made for this download hold nothing: they go.
    if (!local.isEmpty())
        QDir().rmdir(local);
    ConsultaActualizaciones::RetirarCarpetasVacias(m_ejecucion);
    show();
    // A download refused for the disk's space has said why; a declined one
    // needs no word.
    if (!m_vista->faltaEspacio && !declinada)
        common::msgBox(callado         ? TextoServidorCallado.toString()
                           : conectada ? TextoSinFicheros.toString()
                                       : TextoSinConexion.toString(),
                       common::vbExclamation, TituloPrograma.toString());
    return false;
}

// Each way out after the m_terminado test goes through KillPrograma. The failure roads differ in
// what they leave on disk: a failed transfer or a declined installation deletes the folder, and a
// refused package goes to RechazarDescarga.
void frmMain::DescargaCompleta()
{
    auto mensaje = [](const QString &texto, int icono) {
        common::msgBox(texto, icono, TituloPrograma.toString());
    };
    if (m_vista->cmdConnect.caption != u"Connect")
        m_vista->cmdConnect_Click();
    m_progreso->hide();
    // The session and the progress window are closed even on a second call, but the package is
    // handled once.
    if (m_terminado)
        return;
    const QString carpeta = m_ejecucion.carpetaLocal;
    if (carpeta.isEmpty()) {
        // No package was fetched (the button of the hidden view).
        mensaje(textoDescargaNoValida(QStringLiteral("no se ha descargado ninguna actualización")),
                common::vbCritical);
        KillPrograma();
        return;
    }
    // Tested before the package check, so that missing files are reported as a broken download and
    // not as an invalid package.
    if (m_cola.TransferenciaFallida) {
        mensaje(m_vista->rfConnection.servidorCallado() ? TextoServidorCallado.toString()
                                                        : TextoDescargaIncompleta.toString(),
                common::vbCritical);
        eliminarArbol(carpeta);
        KillPrograma();
        return;
    }
    const QString clave = m_ejecucion.ajustes.clavepublica;
    const ResultadoVerificacion verificacion
        = VerificarPaquete(carpeta, IDActualizacion, clave, mostrarComprobacion());
    // The check window goes before any message box opens; the callback given to the check must not
    // be called after this.
    cerrarComprobacion();
    if (!verificacion) {
        RechazarDescarga(carpeta, verificacion.texto());
        KillPrograma();
        return;
    }
    // Cancelar (Escape, the close box) installs nothing: the package goes.
    if (common::msgBox(textoCompleta(m_ejecucion.NombrePublicoPrograma),
                       common::vbOKCancel + common::vbInformation, TituloPrograma.toString())
        != common::vbOK) {
        eliminarArbol(carpeta);
        KillPrograma();
        return;
    }
    // Checked again right before the start: only then the installer may run.
    const QString instalador = AceptarDescarga(carpeta, IDActualizacion, clave, mostrarComprobacion());
    cerrarComprobacion();
    if (instalador.isEmpty()) {
        KillPrograma();
        return;
    }
    // Detached, because the installer has to go on running after this process ends.
    if (!common::ToolRun::startDetached(instalador, argumentosInstalador(m_ejecucion.LocalPath, carpeta),
                                        carpeta)) {
        // The package is kept when the start fails, since the message gives the installer's path
        // for starting it by hand.
        mensaje(
            QStringLiteral("No se ha completado con éxito la actualización, inténtelo de nuevo. Este error "
                           "puede estar producido porque no se ha descargado completamente el fichero de "
                           "actualización, puede intentar ejecutarlo manualmente desde: '")
                + instalador + u'\'',
            common::vbCritical);
    }
    KillPrograma();
}

// Returns the callback that moves the bar. It holds a plain pointer to the window, so it is valid
// only until cerrarComprobacion.
AvanceComprobacion frmMain::mostrarComprobacion()
{
    // Widgets need a QApplication; without one the check runs with an empty callback and no
    // window.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return {};
    m_comprobacion = std::make_unique<common::ProgresoFRM1>();
    m_comprobacion->setTitulo(TituloPrograma.toString());
    m_comprobacion->setTexto(TextoComprobando.toString());
    m_comprobacion->show();
    m_comprobacion->raise();
    QCoreApplication::processEvents();
    // Shared, so that copies of the callback use one clock and the 40 ms limit holds across them.
    auto reloj = std::make_shared<QElapsedTimer>();
    reloj->start();
    common::ProgresoFRM1 *ventana = m_comprobacion.get();
    return [ventana, reloj](qint64 hechos, qint64 total) {
        // The last step, hechos equal to total, passes whatever the time, so the bar reaches its
        // end.
        if (reloj->elapsed() < 40 && hechos < total)
            return;
        reloj->restart();
        // Multiplied in 64 bits before the division and the cast: 50 of 200 gives 25, and 1 of 3
        // gives 33. A total of 0 counts as done, which avoids a division by zero.
        ventana->setValor(total > 0 ? int(hechos * 100 / total) : 100);
        QCoreApplication::processEvents();
    };
}

void frmMain::cerrarComprobacion()
{
    m_comprobacion.reset();
}

void frmMain::mostrarConexion()
{
    // A connect or a close unloads the dialog, so it is loaded anew before it is shown.
    m_frmconnect->cargar();
    m_frmconnect->exec();
}

void frmMain::mostrarProgreso()
{
    // On the download road the progress window shows only with a run.
    if (m_enDescarga || m_terminado)
        return;
    m_progreso->show();
}

void frmMain::ocultarPrincipal()
{
    hide();
}

// Unlike mostrarProgreso it tests no flag: this is the call that shows the window for a run on the
// download road.
void frmMain::mostrarProgresoDeLaCola()
{
    m_progreso->show();
}

void frmMain::dejarCorrerEventos()
{
    QCoreApplication::processEvents();
}

void frmMain::UpdateProgress()
{
    m_progreso->UpdateProgress();
}

void frmMain::QueueDone()
{
    // Clears just the minimised bit; the other window states are kept.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    common::messages()->beep();
    // Comes last because it normally ends the process.
    DescargaCompleta();
}

// Goes through closeEvent, so a run, a download or a check can still put the close off.
void frmMain::cerrarPrincipal()
{
    close();
}

void frmMain::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_fondo.isNull())
        return;
    QPainter pintor(this);
    // Drawn unscaled from the top left corner; the child widgets are painted over it afterwards.
    pintor.drawImage(QPoint(0, 0), m_fondo);
}

void frmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_canal->registerTitle(TituloPrograma.toString());
}

// Decides whether the window may go. The order of the tests matters: a download started by the
// check runs while m_comprobando is still true, so it has to be recognised first, or its close
// would be noted without asking the user.
void frmMain::closeEvent(QCloseEvent *event)
{
    // During a run the progress window's cancel question decides; No keeps
    // everything as it was.
    if (m_cola.Busy) {
        // The close is ignored whatever the answer; a Yes ends the updater through
        // CancelarDescarga instead.
        m_progreso->PreguntarCancelar();
        event->ignore();
        return;
    }
    // While the download's session opens, the same question as during the
    // run.
    if (m_enDescarga) {
        m_progreso->PreguntarCancelar();
        event->ignore();
        return;
    }
    // Closed while the check waits for its answer: the wait ends, then the
    // window closes.
    if (m_comprobando) {
        m_cierrePedido = true;
        event->ignore();
        return;
    }
    // Reached when nothing is running, so the view can be unloaded. Descargado follows only an
    // accepted close; the postponed ones above return without it.
    m_vista->descargar();
    m_progreso->hide();
    QWidget::closeEvent(event);
    Q_EMIT Descargado();
}

} // namespace vennickupdate
