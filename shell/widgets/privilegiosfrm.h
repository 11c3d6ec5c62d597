#pragma once

#include <QPointer>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <functional>

class QCheckBox;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTextBrowser;

namespace data {
class OConexionBasedatos;
class Recordset;
class RecordsetModel;
} // namespace data

namespace shell {

class OLogin;
class Usuarios;

// The user administration window "Opciones de Configuración": the list of
// the program database's users with the current user's photo and type, the
// creation of users, and a help page about the database server. The rules
// (rights, the last administrator, the photo limit) are those of Usuarios,
// which shows their messages; the window passes on what was typed or chosen
// and shows the outcome.
//
// In the grid only the "Tipo" cell is editable, by an administrator: a click
// on it switches the user between "Usuario Normal" and "Usuario
// Administrador". After every change or failure the list is read again.
//
// Opened modeless over the main window through animacionMostrar, centred
// over it; Escape or the title-bar close slides it out, raises Descargado
// and deletes it. The slides are skipped on the offscreen platform.
//
// Controls by object name: "Solapa1", "Solapa2", "Foto", "Label2",
// "Label4", "Command2", "Command3", "ListaMensajes", "Command4",
// "NuevoUsuario", "pwd", "pwd2", "Check1", "CrearUsuario", "Label3", "web",
// "Command1".
class PrivilegiosFRM : public QWidget
{
    Q_OBJECT

public:
    // Below the installation folder.
    static constexpr QStringView Fondo = u"\\datoslocales\\mask\\pref\\front.xel";
    static constexpr QStringView AyudaServidor = u"\\datoslocales\\mask\\pref\\help\\postgres.htm";
    // The columns of the grid.
    static constexpr int ColumnaUsuario = 0;
    static constexpr int ColumnaTipo = 1;

    // sesion and Miconexion (the main database object) are not owned and
    // must outlive the window.
    PrivilegiosFRM(OLogin &sesion, data::OConexionBasedatos &Miconexion, QWidget *parent = nullptr);
    ~PrivilegiosFRM() override;

    // Shows the window modeless, owned by padre, sliding it up from below the
    // screen to its place centred over padre; a window already shown slides
    // in again.
    void animacionMostrar(QWidget *padre);

    // The back and text colours of a control (0x00BBGGRR each).
    static void Focus(QWidget *control1, int ColorFondo, int ColorLetra);
    // The size of a file in bytes (64-bit); -1 when it cannot be read.
    static qint64 GetInfoF(const QString &Filepath);

    // --- Actions ----------------------------------------------------------------

    void CrearUsuario_Click();
    // Chooses a photo for the current user of the list.
    void Command2_Click();
    // Removes the current user's photo.
    void Command3_Click();
    // Deletes the current user of the list.
    void Command4_Click();
    // The server control window, modal over this one (halvex: the "not
    // available" message).
    void Command1_Click();
    // The main window's connection-lost handler, for the server control
    // window's stop.
    void setConexionPerdida(std::function<void(const QString &)> manejador);
    // Reads the users list again, keeping the current user when he is still
    // there.
    void ConectarListaUsuarios();
    // Shows the user's picture in Foto; true when the user has a photo. A
    // failed read leaves the previous picture.
    bool MostrarFotoUsuario(qint64 idusuario);

    // --- Parts ----------------------------------------------------------------------

    QTabWidget *Solapa1() const { return m_solapa1; }
    QTabWidget *Solapa2() const { return m_solapa2; }
    QTableView *ListaMensajes() const { return m_lista; }
    data::RecordsetModel *modeloUsuarios() const;
    data::Recordset *listaUsuarios() const { return m_rsUsuarios; }
    QLineEdit *NuevoUsuario() const { return m_nuevoUsuario; }
    QLineEdit *pwd() const { return m_pwd; }
    QLineEdit *pwd2() const { return m_pwd2; }
    QCheckBox *Check1() const { return m_check1; }
    QTextBrowser *web() const { return m_web; }
    Usuarios &usuarios() const { return *m_usuarios; }
    // The picture file Foto shows.
    QString fotoMostrada() const { return m_fotoMostrada; }
    // The id of the current user of the list; 0 without one.
    qint64 usuarioActual() const;

Q_SIGNALS:
    void UsuarioCreado(qint64 idnuevousuario, const QString &NuevoUsuario);
    void Descargado();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void construirListaUsuarios(QWidget *pagina);
    void construirCrearUsuario(QWidget *pagina);
    void construirServidor(QWidget *pagina);
    void AplicarAdministrador();
    void filaActualCambiada();
    void mostrarImagen(const QString &ruta);
    void cambiarTipo(qint64 idusuario, bool administrador);
    void pulsarCelda(const QModelIndex &index);
    void abrirAyudaServidor();
    void CargarFondo();
    bool animar() const;

    OLogin &m_sesion;
    data::OConexionBasedatos &m_conexion;
    std::function<void(const QString &)> m_conexionPerdida;
    Usuarios *m_usuarios = nullptr;

    QTabWidget *m_solapa1 = nullptr;
    QTabWidget *m_solapa2 = nullptr;
    QLabel *m_foto = nullptr;
    QLabel *m_label2 = nullptr;
    QLabel *m_label4 = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_command3 = nullptr;
    QPushButton *m_command4 = nullptr;
    QTableView *m_lista = nullptr;
    data::Recordset *m_rsUsuarios = nullptr;
    data::RecordsetModel *m_modelo = nullptr;
    QLineEdit *m_nuevoUsuario = nullptr;
    QLineEdit *m_pwd = nullptr;
    QLineEdit *m_pwd2 = nullptr;
    QCheckBox *m_check1 = nullptr;
    QPushButton *m_crearUsuario = nullptr;
    QTextBrowser *m_web = nullptr;
    QPushButton *m_command1 = nullptr;

    QString m_fotoMostrada;
    bool m_tieneFoto = false;
    bool m_animando = false;
    bool m_descargado = false;
};

} // namespace shell
