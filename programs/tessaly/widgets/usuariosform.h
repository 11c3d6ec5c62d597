#pragma once

#include "common/installationsettings.h"
#include "programs/tessaly/cuentas.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace tessaly {

// The accounts of a MySQL server: the list, creating an account with every
// privilege (or changing its password), the default account, deleting one.
// The editor fills Frame6 with its connection, calls AbrirConexion and shows
// the window modally.
class usuariosForm : public QDialog
{
    Q_OBJECT

public:
    // The connection the editor hands over. pwd is empty (or "vacía", as the
    // connection file writes it) for an empty password; Puerto is the
    // connection's port as text, empty or 0 for the driver's default.
    // Nombre, the connection's name, ends the window's title; catalogo, its
    // database, is among those an account without the right to manage
    // accounts receives.
    struct DatosConexion
    {
        QString Host;
        QString uid;
        QString pwd;
        QString Puerto;
        QString Nombre;
        QString catalogo;
    };

    // ajustes: the installation settings ([cuentamysql] contrasena, the
    // default account's password; [conexiones] paginaayuda, the help
    // page's host). module2 must outlive the window.
    usuariosForm(common::InstallationSettings ajustes, const Module2 &module2, QWidget *parent = nullptr);
    ~usuariosForm() override;

    DatosConexion Frame6;

    // Lists the accounts; a connection that fails says so.
    void AbrirConexion();
    // Only the list "fichas" exists.
    void ConectarDatos(const QString &nombre, bool &correcto);

    // The list's connection settings: the database "mysql" and Frame6.
    AjustesCuentas ajustesConexion() const;

    // The account list (columns User and Host, headed "Usuario" and
    // "Equipo"); a new model at each listing.
    QSqlQueryModel *fichas() const { return m_fichas; }

    static constexpr QStringView CuentaPorDefecto = u"PostGresXel";

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void filaActual();
    // The account of the current row, and whether its box "gestione otros
    // usuarios" was ticked from it.
    QString m_cuentaUsuario;
    QString m_cuentaHost;
    void nuevaLista();
    void cerrarLista();
    QString mensajeConfiguracion() const;
    // The account the window works through may not manage accounts.
    QString mensajeSinPermiso() const;

    common::InstallationSettings m_ajustes;
    const Module2 &m_module2;

    QTableView *TDBGrid1 = nullptr;
    QSqlQueryModel *m_fichas = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLineEdit *NombreUsuario = nullptr;
    QLineEdit *pwd1 = nullptr;
    QLineEdit *pwd2 = nullptr;
    QCheckBox *Check1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;

    // The list's connection, kept while the list shows its rows.
    std::unique_ptr<ConexionCuentas> m_conexion;
    bool m_error = false;
};

} // namespace tessaly
