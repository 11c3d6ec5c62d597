#pragma once

#include "common/installationsettings.h"
#include "data/xelcia4.h"
#include "programs/tessaly/module2.h"
#include "programs/tessaly/reglaslista.h"
#include "programs/tessaly/widgets/nuevaconexion.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QWindow;

namespace data {
class OConexionBasedatos;
}

namespace tessaly {

class Module1;
class Tareas;

// The connection manager's main window: the connection files of the suite's
// connections folder as icons, the task pane beside them (hide the notice,
// create, delete, help), the notice panel over the list until "Acepto". A
// double-click opens a connection in the editor; an empty folder gets a
// connection made from the served program's template, opened at once.
// Closing the window ends the program.
//
// Each activation lists the folder and looks at the command line: the first
// show, and every time the window becomes active again coming from another
// window of the program (the editor, modal or not), never when the user
// comes back from another application or from a message box.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    static constexpr QStringView Titulo = u"tessaly y Cuentas de Usuarios";
    static constexpr QStringView TextoAviso
        = u"Desde esta carpeta podrá definir fácilmente las conexiones a la base de datos que desee. "
          u"Además podrá crear y definir cuentas de usuario válidas para el acceso al servidor de base de "
          u"datos. ATENCIÓN: Si dispone de un programa cortafuegos \"Firewall\", debe configurarlo para que "
          u"'tessaly' pueda tener acceso a la red, pues si no sería imposible acceder al servidor de base de "
          u"datos.";
    static constexpr QStringView ConsejoGrupoConexiones
        = u"Opciones para administrar las conexiones al/los servidores de bases de datos";
    static constexpr QStringView ConsejoOcultar = u"Muestra de nuevo el aviso sobre la lista de conexiones";
    static constexpr QStringView ConsejoMostrar = u"Quita el aviso y muestra de nuevo la lista de conexiones";
    static constexpr QStringView ConsejoCrear = u"Crea una nueva conexión";
    static constexpr QStringView ConsejoEliminar = u"Elimina la conexión seleccionada";
    static constexpr QStringView PatronConexiones = u"*.locon";

    // The load, in its order: skin, CrearSiVacia, the served program's name
    // and Label2, the command line (argumentos: the program's arguments, its
    // own name left out, joined with blanks), the store with the
    // installation's keys, the editor's permissions, the notice in front,
    // centred on the screen, the list's pictures, the task pane, the folder
    // in the address line, pending events. modulo must outlive the window.
    Form1(Module1 &modulo, common::InstallationSettings ajustes, QStringList argumentos,
          QWidget *parent = nullptr);
    ~Form1() override;

    // The clock that names new connection files (the system's by default).
    void setReloj(std::function<QDateTime()> reloj);

    // Fills Lista with the connection files of carpeta matching patron and
    // returns how many were listed. An empty carpeta lists nothing and says
    // nothing (the served program is unknown). A folder that cannot be read
    // shows its message and keeps what was listed. With CrearSiVacia set, an
    // empty listing creates a connection.
    int LoadThumbnails(const QString &carpeta, const QString &patron);
    // A new connection from the template, listed and opened in the editor,
    // modally, with its fields in view; its name is the template's, with
    // " (2)", " (3)"... when another connection has it. Closed without a
    // save, it goes again, unless it is the only connection. Nothing happens
    // when the file cannot be made (a message only when it could not be
    // written).
    void CrearConexion();
    // Makes the new file; true when there is one to open.
    bool CrearFicheroConexion();
    // Opens an existing connection in the editor, non-modally.
    void EditarConexion(const QString &fichero);
    // Carries out an "editar@<path>" request of the command line once.
    void ProcesarLineaComandos();
    // Closes the program's windows, the last opened first, and ends the
    // process.
    void DescargarPrograma();
    // A lost connection: Miconexion's shared connection is closed (nothing
    // in tessaly sets Miconexion). The editor's test hands it on.
    void Miconexion_errorConexion();

    // The window's variables.
    const EstadoLista &variables() const { return m_estado; }
    // The folder the activations list: the suite's connections folder;
    // empty while the served program is unknown ("ERROR" road).
    QString carpetaConexiones() const;
    // The file last made by CrearFicheroConexion.
    QString ficheroCreado() const { return m_ficheroCreado; }
    // The editor while it is open.
    nuevaConexion *editor() const { return m_editor; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Activacion();
    void focoCambiado(QWindow *ventana);
    void Lista_ItemSelected();
    void Lista_ItemDblClick(QListWidgetItem *item);
    void vbalExplorerBarCtl1_ItemClick(const QString &clave, const QString &texto);
    void EliminarConexion();
    void Acepto_Click();
    // The notice over the list (true) or the list in view; the first task's
    // caption follows.
    void mostrarAviso(bool visible);
    void construirTareas();
    // A new connection named as another one gets " (2)", " (3)"...
    void nombreUnico(const QString &ruta);
    // The editor instance, made when there is none; nuevo tells whether it
    // was made now.
    nuevaConexion *instanciaEditor(bool *nuevo = nullptr);
    QString carpetaDatos() const;
    QPixmap imagen(const QString &nombre) const;

    Module1 &m_modulo;
    common::InstallationSettings m_ajustes;
    Module2 m_module2;
    data::XelCIA4 XelCIA1;
    EstadoLista m_estado;
    std::function<QDateTime()> m_reloj;
    QString m_ficheroCreado;
    // The last CrearFicheroConexion made its file (rather than finding the
    // one made within the same second).
    bool m_creadoAhora = false;
    // The connections saved or used since the window loaded.
    QSet<QString> m_usadas;
    QPointer<data::OConexionBasedatos> Miconexion;
    QPointer<nuevaConexion> m_editor;

    QFrame *Frame1 = nullptr;
    QLabel *Image2 = nullptr;
    QLineEdit *direccion = nullptr;
    Tareas *vbalExplorerBarCtl1 = nullptr;
    QListWidget *Lista = nullptr;
    QFrame *Picture1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *Acepto = nullptr;
    QLabel *Image1 = nullptr;

    // The window that had the focus last was another window of the program
    // (not a message box): the next focus on this one is an activation.
    bool m_focoEnOtraVentana = false;
    bool m_mostrada = false;
    bool m_descargando = false;
};

} // namespace tessaly
