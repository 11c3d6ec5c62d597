#pragma once

#include "common/programcontext.h"
#include "shell/widgets/ventanaempresas.h"

#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;

namespace data {
class OConexionBasedatos;
class XelCIA4;
} // namespace data

namespace imagebutton {
class XelBoton2;
}

namespace shell {

class OLogin;

// The main launcher window of halvex, merovane and quintara: one button per
// option behind a sign-in gate, the signed-in user's name, type and photo,
// the connection-error panel and the version label. It handles the events of
// the main database object, hands the program over to the updater, and its
// closing unloads every other window (which ends the program).
//
// halvex carries the image buttons "op(0)".."op(5)" (pictures from the
// installation's resource bundle); merovane and quintara carry the plain
// buttons "NuevasOpciones(0)".."NuevasOpciones(6)" and the menu buttons
// "menu(<word>)" that send the menu's command words. The keys F1 to F7 run
// options 0 to 6 in every program.
//
// Option 0 (F1, halvex "op(0)", "NuevasOpciones(0)" and the menu word
// "empresas") opens the companies workspace that the program's maker makes:
// one at a time, re-bound and shown on every option 0, unloaded with the main
// window. Without a maker it answers with the "not available" message, as do
// halvex's server buttons (halvex has no database-server window) and the
// options that have no function (options 3 and 6 of halvex, option 4 of
// merovane and quintara).
//
// Controls by object name: "Picture3" (panel), "menu", "LabelUsuario",
// "Label4", "Foto", "Usuarioimagen(3)", "ServidorBoton(3)", "Image3",
// "Frame2" (hidden, with the picture sets "Usuarioimagen(0..2)",
// "ServidorBoton(0..2)", "Image2(0..2)"), "Command3", "Command4",
// "errorConexion" with "Command5", "Picture2", "Frame1" with "Label2",
// "peli", "RotuloFlash(i)" (merovane, quintara). The three pictures carry the
// index of the picture they show in the property "estado" (0 normal, 1 over,
// 2 pressed).
class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    // Pictures and files, below the installation folder.
    static constexpr QStringView ImagenPanel = u"\\datoslocales\\mask\\prin\\front.xel";
    static constexpr QStringView ImagenMenu = u"\\datoslocales\\mask\\prin\\opg.xel";
    static constexpr QStringView ImagenRed = u"\\datoslocales\\mask\\sinc\\netw.xel";
    static constexpr QStringView ImagenPeli = u"\\datoslocales\\es10242007.xel";
    static constexpr QStringView RecursosBotones = u"\\dllrecursos.dll";
    static constexpr QStringView FondoBotones = u"105";
    // The running program's user manual:
    // "\datoslocales\Manual\<program>\Manual de referencia.pdf".
    static QString ManualReferencia(common::ProgramId programa)
    {
        return QStringLiteral("\\datoslocales\\Manual\\") + common::programIdName(programa)
            + QStringLiteral("\\Manual de referencia.pdf");
    }

    // The user panel while nobody is signed in.
    static constexpr QStringView TextoSinUsuario = u"Ningún usuario conectado";

    // The version frame shows only from this window height on (twips); its
    // top lies this far above the bottom, below its own height.
    static constexpr int AlturaMinimaFrame1 = 3400;
    static constexpr int MargenInferiorFrame1 = 600;

    // The menu's command words (merovane, quintara) in the order of their
    // buttons.
    static QStringList palabrasMenu();

    // contexto (program object and folders), sesion and almacen (the
    // connection-settings store of the hidden connection window) are not
    // owned and must outlive the window.
    Form1(common::ProgramContext &contexto, OLogin &sesion, data::XelCIA4 &almacen,
          QWidget *parent = nullptr);
    ~Form1() override;

    // True except while an automatic import runs; option 0 then binds the
    // workspace without showing it.
    bool CargadoPrimeraVez = true;

    // The maker of the companies workspace (option 0); none gives the "not
    // available" message. The workspace it makes is owned by this window:
    // its window (the object itself or one the object owns) becomes a window
    // of this one, is deleted once it has been closed, and goes with this
    // window at the latest.
    void setCreadorVentanaEmpresas(CreadorVentanaEmpresas creador);
    // The workspace's import of an exchange file; none gives the "not
    // available" message.
    void setImportadorIntercambio(ImportadorIntercambio importador);
    // The loaded workspace, or nullptr.
    VentanaEmpresas *ventanaEmpresas() const { return m_empresas.get(); }

    // The main database object; its events ConexionOK, errorConexion and
    // IniciadoServidor go to this window from now on. Not owned.
    data::OConexionBasedatos *Miconexion() const { return m_miconexion; }
    void setMiconexion(data::OConexionBasedatos *conexion);

    // --- Options ----------------------------------------------------------------

    // Runs an option behind the sign-in gate; nothing when nobody signs in.
    void SeleccionarOpcion(int Opcion);
    // The sign-in dialog, modal over this window; afterwards the photo shows
    // the session's picture, or is cleared and the session signed out.
    void MostrarLogin();
    // A command word of the menu (merovane, quintara), compared in lower case.
    void menu_FSCommand(const QString &command);

    // --- Buttons and pictures ---------------------------------------------------

    // User administration, behind the sign-in gate.
    void Command3_Click();
    // The server buttons: the server control window, modal over this one
    // (halvex: the "not available" message).
    void Command4_Click();
    void Command5_Click();
    void Usuarioimagen_Click();
    // Sign-out, after its question; with nobody signed in it says so.
    void Image3_Click();
    // Closes the window (and the program), after its question; the title
    // bar's close asks the same.
    void ServidorBoton_Click();
    // The normal pictures back on the three pictures.
    void ResetearImagenes();

    // --- Connection events ------------------------------------------------------

    // Shows the connection-error panel, signs the user out and closes the
    // shared connection; public for the windows whose queries fail.
    void Miconexion_ErrorConexion(const QString &descr);
    void Miconexion_ConexionOK();
    // Shows the strip "Sin conexión con la base de datos" alone (the program
    // database is missing, its creation refused or cancelled); a working
    // connection hides it again.
    void mostrarSinConexion();
    // The program database's file was refused as damaged by the last open of
    // the program's or the session's connection: the database cannot be used.
    bool baseDatosDanada() const;
    void Miconexion_IniciadoServidor(bool Correcto);
    // A user signed in through the dialog.
    void Login_Logueado();

    // --- Maintenance ------------------------------------------------------------

    // Desktop: VACUUM of the program database; MySQL: the maintenance
    // window's optimise action; PostgreSQL: nothing. Reports the outcome.
    void CompactarBaseDatos();
    // Desktop: integrity check of the program database; MySQL: the
    // maintenance window's repair action. Temporary copies are removed.
    void RepararBaseDatos();

    // Unloads every other window of the program, last loaded first; false
    // when one refused to close.
    bool DescargarTodo();
    // An empty hook of the server buttons and the database creation.
    void TimersApagar(bool apagar);

    // The automatic import of an exchange file named on the command line,
    // handed to the workspace's importer with CargadoPrimeraVez False (True
    // again on every way out); an empty command line does nothing.
    void AutoejecutarVorentaReport(const QString &lineaComandos);

    // --- Start-up ---------------------------------------------------------------

    // Desktop mode hides the server button and the network picture.
    void setModoEscritorio(bool escritorio);
    // The user panel from the session: "Usuario: " + name, the user type and
    // the photo; while nobody is signed in, TextoSinUsuario, no type and the
    // default picture. The window calls it on every change of the session.
    void mostrarSesion();
    // The version label's text.
    void setVersion(const QString &texto);
    QString version() const;

    // The picture file the photo box shows (the default picture while
    // nobody is signed in).
    QString fotoMostrada() const { return m_fotoMostrada; }

    // How the program ends after the hand-over to the updater
    // (QCoreApplication::exit by default); tests replace it. Returns the one
    // set before.
    using Finalizar = std::function<void(int codigo)>;
    static Finalizar setFinalizar(Finalizar finalizar);
    // Ends the program through the hook.
    static void finalizarPrograma(int codigo);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum Imagen { ImagenUsuario, ImagenServidor, ImagenSesion };

    void construir();
    QWidget *construirCabecera(QWidget *padre);
    QWidget *construirUsuario(QWidget *padre);
    QWidget *construirMenu(QWidget *padre);
    QFrame *construirErrorConexion(QWidget *padre);
    void construirImagenes(QWidget *padre);
    void cargarImagenes();
    void colocarFrame1();
    bool programaHalvex() const;

    bool puertaAcceso();
    // The exit question; true on Yes.
    bool salidaConfirmada();
    void opcionHalvex(int Opcion);
    void opcionNuevas(int Opcion);
    // Option 0: loads (or reuses) the workspace, binds it and shows it.
    void abrirEmpresas();
    // Deletes the workspace whose window has closed.
    void descargarEmpresas();
    void mostrarCopiaSeguridad();
    void abrirManual();
    void ActualizarVennick(const QString &pregunta);
    // What a connection error or a failed server start opens.
    void servicioServidor();
    // The server buttons' window; nothing while one is shown.
    void abrirServicio();
    void mostrarFoto(const QString &fichero);
    void mostrarImagen(Imagen imagen, int estado);
    void mostrarRotulo(int indice);
    void CompactarMySQL(const QString &carpeta, const QString &fichero);
    // The program database's SQLite file (desktop mode); empty otherwise.
    QString ficheroBaseDatos();

    common::ProgramContext &m_contexto;
    OLogin &m_sesion;
    data::XelCIA4 &m_almacen;
    data::OConexionBasedatos *m_miconexion = nullptr;
    QList<QMetaObject::Connection> m_conexiones;

    QWidget *m_picture3 = nullptr;
    QLabel *m_peli = nullptr;
    QLabel *m_titulo = nullptr;
    QLabel *m_labelUsuario = nullptr;
    QLabel *m_label4 = nullptr;
    QLabel *m_foto = nullptr;
    QLabel *m_imagenes[3] = {};
    QPixmap m_conjuntos[3][3];
    QPushButton *m_command3 = nullptr;
    QPushButton *m_command4 = nullptr;
    QLabel *m_picture2 = nullptr;
    QFrame *m_errorConexion = nullptr;
    QPushButton *m_command5 = nullptr;
    QFrame *m_frame1 = nullptr;
    QLabel *m_label2 = nullptr;
    QLabel *m_menu = nullptr;
    QList<imagebutton::XelBoton2 *> m_op;
    QList<QPushButton *> m_nuevasOpciones;
    QList<QLabel *> m_rotulos;
    QString m_fotoMostrada;
    QPointer<QWidget> m_copiaSeguridad;
    QPointer<QWidget> m_privilegios;
    CreadorVentanaEmpresas m_creadorEmpresas;
    ImportadorIntercambio m_importador;
    std::unique_ptr<VentanaEmpresas> m_empresas;
    QPointer<QWidget> m_ventanaEmpresas;
    QMetaObject::Connection m_empresasDestruida;
    bool m_empresasCerrada = false;
};

} // namespace shell
