#pragma once

#include "programs/tessaly/module2.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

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

    // Creates the account nombre@host (host empty: '%') or, when it exists,
    // changes its password, keeping its privileges. gestionar gives the right
    // to manage the suite's accounts and nothing of the server's own: making,
    // changing and dropping accounts (CREATE USER), reading the account list
    // and every privilege on basesDatos, each with the grant option; never
    // FILE, SUPER, SHUTDOWN, PROCESS nor a privilege on every database.
    // Without it a new account gets every privilege on basesDatos only (the
    // server's own databases left out), so that it can neither create
    // accounts, nor grant, nor write the account tables; an existing account
    // that could manage accounts loses that right and keeps basesDatos. False
    // with the server's text in *error at the first statement refused; what
    // ran stays done.
    bool crearOModificar(const QString &nombre, const QString &host, const QString &contrasena,
                         bool gestionar, const QStringList &basesDatos, QString *error);

    // True when the account nombre@host may manage accounts: it holds the
    // grant option, the right to create accounts, or a right to write data
    // on every database (the account tables among them).
    bool gestionaCuentas(const QString &nombre, const QString &host, QString *error);

    // The databases whose every privilege an account without the right to
    // manage accounts receives: the suite's program databases and the
    // connection's own, in lower case, without the server's system databases.
    static QStringList basesDatosSuite(const QString &catalogoConexion);

    // Why a typed account name cannot be used (empty, blanks around it, or a
    // control character); empty when it can.
    static QString motivoNombreNoValido(const QString &nombre);

    // Drops the account nombre@host.
    bool eliminar(const QString &nombre, const QString &host, QString *error);

    // True when the account nombre@host exists; false also on an error.
    bool existe(const QString &nombre, const QString &host, QString *error);

    // The hosts of the accounts named nombre, as listed; empty also on an
    // error (*error then set).
    QStringList equipos(const QString &nombre, QString *error);

    // The account this connection works through (CURRENT_USER()), split at
    // its last "@"; false on an error.
    bool cuentaActual(QString *nombre, QString *host, QString *error);

    // True when the last failure (the open or a statement) was the server
    // refusing a right the account lacks, not a wrong password or a server
    // away.
    bool faltaPermiso() const { return m_faltaPermiso; }
    // Notes a failure of a query run on database(): its text in *error.
    void anotarFallo(const QSqlError &fallo, QString *error);

private:
    bool ejecutar(const QString &sql, QString *error);
    QString cuenta(const QString &nombre, const QString &host) const;
    bool concederBasesDatos(const QString &cuenta, const QStringList &basesDatos, bool cederlos,
                            QString *error);

    QString m_nombre;
    bool m_abierta = false;
    bool m_faltaPermiso = false;
    QString m_error;
};

} // namespace tessaly
