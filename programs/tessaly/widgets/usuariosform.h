#pragma once

#include "common/installationsettings.h"
#include "data/tiempoconsulta.h"
#include "programs/tessaly/cuentas.h"
#include "programs/tessaly/widgets/esperarespuesta.h"

#include <QDialog>


class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace tessaly {

// The suite's accounts on a MySQL server (cuentas.h): the list, creating an
// account (or changing its password and rights), the default account,
// deleting one. The editor fills Frame6 with its connection, calls
// AbrirConexion and shows the window modally. Every call to the server runs
// off the window's thread under a please-wait (EsperaRespuesta): the window
// stays painted, and a server that does not answer is named.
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
        // The connection file's bound of every wait, in seconds.
        int tiempoConsulta = data::TiempoConsultaPorDefecto;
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

    // The list's connection settings: Frame6, no database (the suite's
    // accounts may read none of the server's own).
    AjustesCuentas ajustesConexion() const;

    // The account list (columns headed "Usuario" and "Equipo"; whether the
    // account manages others in the first column's RolGestiona).
    QStandardItemModel *fichas() const { return m_fichas; }
    static constexpr int RolGestiona = Qt::UserRole + 1;

    static constexpr QStringView CuentaPorDefecto = u"PostGresXel";

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void filaActual();
    void nombreEscrito(const QString &texto);
    void mostrarCuentas(const QList<ConexionCuentas::Cuenta> &cuentas);
    // The listed accounts named nombre.
    QList<ConexionCuentas::Cuenta> listadas(const QString &nombre) const;
    QString mensajeConfiguracion() const;
    // The account the window works through may not manage accounts.
    QString mensajeSinPermiso() const;
    // The server did not answer within the bounded wait.
    QString mensajeSinRespuesta() const;

    // The account of the current row.
    QString m_cuentaUsuario;
    QString m_cuentaHost;
    // The account the window works through, as the last listing read it.
    QString m_propioNombre;
    QString m_propioHost;

    common::InstallationSettings m_ajustes;
    const Module2 &m_module2;

    QTableView *TDBGrid1 = nullptr;
    QStandardItemModel *m_fichas = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLineEdit *NombreUsuario = nullptr;
    QLineEdit *pwd1 = nullptr;
    QLineEdit *pwd2 = nullptr;
    QCheckBox *Check1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;

    EsperaRespuesta m_espera { this };
};

} // namespace tessaly
