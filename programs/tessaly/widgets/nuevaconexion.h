#pragma once

#include "common/installationsettings.h"
#include "data/xelcia4.h"
#include "programs/tessaly/conexioneditor.h"
#include "programs/tessaly/module2.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace data {
class OConexionBasedatos;
}

namespace tessaly {

class Module1;

// The connection editor: one connection file shown, edited, saved and
// tested, and the served program started on it. The list window owns one
// instance at a time (closing it deletes it), loads a file into it with
// AbrirConexion, sets the summary panel and shows it: modal for a new
// connection, non-modal for an existing one.
//
// Controls by object name: the fields "NombreConexion", "Check1", "Host",
// "uid", "pwd", "puertoServidor", "catalogo", "PostgresPath", "cluster",
// "IDE", "HostVennicknet", "Puerto"; the buttons "Command5" (Guardar),
// "Usuarios", "Command8" (Reset Internet), "Command7" (Valores por
// Defecto), "Command2" (Probar Conexión), "Command4" and "Command1"
// (Conectarse), "ConfigurarServidor", "Command3" (Modificar Datos); the
// panels "Frame1", "Frame8", "Picture3" with its cover "Picture2", and the
// summary "Picture1" with "Label2", "Label1", "Label3" and "Label4".
class nuevaConexion : public QDialog
{
    Q_OBJECT

public:
    // The list window's reaction to a lost connection; the database-server
    // window of the test receives it.
    using ConexionPerdida = std::function<void(const QString &descripcion)>;

    // lista: the list window, the editor's owner, hidden while the served
    // program starts and closed after it (its close ends the program).
    // modulo and module2 must outlive the window.
    nuevaConexion(Module1 &modulo, Module2 &module2, common::InstallationSettings ajustes, QWidget *lista);
    ~nuevaConexion() override;

    void setConexionPerdida(ConexionPerdida manejador);

    // Loads the connection file at fichero (empty: the template, keeping the
    // path loaded before).
    void AbrirConexion(const QString &fichero);

    // The summary panel: shown in front for an existing connection, hidden
    // for a new one.
    void mostrarResumen(bool visible);
    bool resumenVisible() const;

    // The full path of the file last loaded.
    QString rutaRecordada() const;

    // The field values as the window holds them.
    const CamposConexion &campos() const { return m_campos; }

    // Saves the fields into the remembered file; false when the save failed
    // (its message was shown).
    bool GuardarConexion();

Q_SIGNALS:
    // The file at ruta was saved, or the served program was started on it:
    // a connection just made is kept.
    void conexionUsada(const QString &ruta);

public:

    // The buttons' actions.
    void Command5_Click(); // "Guardar"
    void Command2_Click(); // "Probar Conexión"
    void Command8_Click(); // "Reset Internet"
    void Command7_Click(); // "Valores por Defecto"
    void Usuarios_Click(); // "Gestión de Usuarios y Contraseñas"
    void Conectarse_Click(); // "Conectarse" (Command4 and Command1)
    void Command3_Click(); // "Modificar Datos"
    void ConfigurarServidor_Click(); // uncovers the network-service area

    // The program-wide database object that the test loads and the
    // database-server window works on: made at the first test, kept for the
    // rest of the process; nullptr before.
    static data::OConexionBasedatos *conexionPrueba();

    // The texts of the window's messages.
    static QString textoAvisoFirewall();
    static QString textoNoGuardaIni(const QString &ini);
    static QString textoNoIniciaPrograma(const QString &aplicacion, const QString &programa);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void construir();
    QLineEdit *campo(const QString &nombre, CamposConexion::Campo cual, const QString &ayuda);
    // Puts m_campos into the controls.
    void mostrarCampos();
    void probar();
    void setUsuariosHabilitado(bool habilitado);

    Module1 &m_modulo;
    Module2 &m_module2;
    common::InstallationSettings m_ajustes;
    QPointer<QWidget> m_lista;
    ConexionPerdida m_conexionPerdida;
    QString m_rutaRecordada;
    // The window's own store instance (XelCIA1).
    data::XelCIA4 m_XelCIA1;
    CamposConexion m_campos;

    QStackedLayout *m_capas = nullptr;
    QStackedLayout *m_capasRed = nullptr;
    QWidget *m_contenido = nullptr;
    QFrame *Frame1 = nullptr;
    QFrame *Frame8 = nullptr;
    QFrame *Picture1 = nullptr;
    QFrame *Picture2 = nullptr;
    QFrame *Picture3 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;

    QLineEdit *NombreConexion = nullptr;
    QCheckBox *Check1 = nullptr;
    QLineEdit *Host = nullptr;
    QLineEdit *uid = nullptr;
    QLineEdit *pwd = nullptr;
    QLineEdit *puertoServidor = nullptr;
    QLineEdit *catalogo = nullptr;
    QLineEdit *PostgresPath = nullptr;
    QLineEdit *cluster = nullptr;
    QLineEdit *IDE = nullptr;
    QLineEdit *HostVennicknet = nullptr;
    QLineEdit *Puerto = nullptr;

    QPushButton *Command5 = nullptr;
    QPushButton *Usuarios = nullptr;
    QPushButton *Command8 = nullptr;
    QPushButton *Command7 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *ConfigurarServidor = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command1 = nullptr;
};

} // namespace tessaly
