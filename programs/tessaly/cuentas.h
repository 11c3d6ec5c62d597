#pragma once

#include "programs/tessaly/module2.h"

#include <QSqlDatabase>
#include <QString>

namespace tessaly {

// How the accounts window reaches a MySQL server: named settings, never a
// connection string, so that no value can change what the others mean.
struct AjustesCuentas
{
    QString baseDatos;
    QString servidor;
    QString usuario;
    QString contrasena;
    int puerto = 0; // 0: the driver's default port
};

// The accounts window's settings: an empty usuario or contrasena becomes the
// one the editor saved last; a port outside 1 to 65535 means the default.
AjustesCuentas CadenaConexionCuentas(const QString &baseDatos, const QString &servidor,
                                     const QString &usuario, const QString &contrasena, int puerto,
                                     const Module2 &module2);

// The connection's port as the editor hands it over (text): 0 for an empty
// text or anything that is not a port.
int puertoCuentas(const QString &texto);

// One connection to the server's account tables, opened on construction and
// closed and removed when the object goes.
class ConexionCuentas
{
public:
    explicit ConexionCuentas(const AjustesCuentas &ajustes);
    ~ConexionCuentas();
    ConexionCuentas(const ConexionCuentas &) = delete;
    ConexionCuentas &operator=(const ConexionCuentas &) = delete;

    // False with the server's (or driver's) text in *error when the
    // connection could not be opened.
    bool abierta(QString *error = nullptr) const;
    QSqlDatabase database() const;

    // The account list, User and Host only.
    static constexpr QStringView ConsultaCuentas = u"SELECT User, Host FROM mysql.user ORDER BY User";

    // A text as a string literal escaped by the connection's driver.
    QString literal(const QString &texto) const;

    // Creates the account nombre@'%' with every privilege (and the grant
    // option when gestionar is set; otherwise a grant option it had is
    // taken back) or changes its password; then changes the password of
    // nombre@hostConexion when that account exists. False with the server's
    // text in *error at the first statement refused; what ran stays done.
    bool crearOModificar(const QString &nombre, const QString &contrasena, bool gestionar,
                         const QString &hostConexion, QString *error);

    // Drops the account nombre@host.
    bool eliminar(const QString &nombre, const QString &host, QString *error);

    // True when the account nombre@host exists; false also on an error.
    bool existe(const QString &nombre, const QString &host, QString *error);

private:
    bool ejecutar(const QString &sql, QString *error);
    QString cuenta(const QString &nombre, const QString &host) const;

    QString m_nombre;
    bool m_abierta = false;
    QString m_error;
};

} // namespace tessaly
