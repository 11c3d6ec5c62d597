#pragma once

#include "data/tiempoconsulta.h"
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
    // The connect, read and write time-outs, in seconds: the connection
    // file's bound of every wait.
    int tiempoConsulta = data::TiempoConsultaPorDefecto;
};

// The accounts window's settings: an empty usuario or contrasena becomes the
// one the editor saved last; a port outside 1 to 65535 means the default.
AjustesCuentas CadenaConexionCuentas(const QString &baseDatos, const QString &servidor,
                                     const QString &usuario, const QString &contrasena, int puerto,
                                     const Module2 &module2);

// The connection's port as the editor hands it over (text): 0 for an empty
// text or anything that is not a port.
int puertoCuentas(const QString &texto);

// The suite's own accounts on a MySQL server. The window never acts on the
// server's account tables itself: the administrator's first visit makes the
// database "vennickcuentas" with the list of the accounts the suite made,
// the databases they work on, and two procedures that run with the
// administrator's rights and act only on an account of that list (any other
// is refused with error 20002). An account allowed to manage others holds
// the role "vennick_gestor": the list and the two procedures, nothing of the
// server's own. Every suite account gets, on each listed database, the
// rights the programs use (data, CREATE, ALTER, INDEX, temporary tables,
// locks) and never DROP, so that none can drop a database.
//
// One connection, opened on construction with the bounded wait of the
// settings' tiempoConsulta, closed and removed when the object goes.
// The object belongs to the thread that made it.
class ConexionCuentas
{
public:
    explicit ConexionCuentas(const AjustesCuentas &ajustes);
    ~ConexionCuentas();
    ConexionCuentas(const ConexionCuentas &) = delete;
    ConexionCuentas &operator=(const ConexionCuentas &) = delete;

    static constexpr QStringView BaseDatosCuentas = u"vennickcuentas";
    static constexpr QStringView RolGestor = u"vennick_gestor";
    // The error number the procedures raise for an account that is not
    // the suite's.
    static constexpr int ErrorCuentaAjena = 20002;

    // False with the server's (or driver's) text in *error when the
    // connection could not be opened.
    bool abierta(QString *error = nullptr) const;
    QSqlDatabase database() const;

    // A text as a string literal escaped by the connection's driver.
    QString literal(const QString &texto) const;

    enum class Preparacion { Lista, SinPermiso, Fallo };
    // Makes (or brings up to date) the suite's account database when the
    // account may (the administrator), and adds the connection's database
    // to those the suite's accounts work on when it is a plain name that
    // is not one of the server's. Lista when the procedures are there.
    Preparacion preparar(const QString &catalogoConexion, QString *error);

    struct Cuenta
    {
        QString usuario;
        QString equipo;
        bool gestiona = false;
    };
    // The suite's accounts, by name and host.
    bool listar(QList<Cuenta> *cuentas, QString *error);

    // Creates the account nombre@host (host empty: '%') or, when the suite
    // made it, changes its password; its rights are set anew: the suite's
    // databases, and the role when gestionar. An account the suite did not
    // make is refused (ajena()), and so is a new one whose name a server's
    // account has at another host (the administrator's "root" at "%", say).
    // False with the server's text in *error.
    bool crearOModificar(const QString &nombre, const QString &host, const QString &contrasena,
                         bool gestionar, QString *error);

    // Drops the suite's account nombre@host; another is refused (ajena()).
    bool eliminar(const QString &nombre, const QString &host, QString *error);

    // The databases the suite's accounts work on: the suite's program
    // databases and the connection's own, in lower case, without the
    // server's system databases or a name that is not letters, digits and
    // "_".
    static QStringList basesDatosSuite(const QString &catalogoConexion);

    // Why a typed account name cannot be used (empty, blanks around it, or a
    // control character); empty when it can.
    static QString motivoNombreNoValido(const QString &nombre);

    // The sentence for an account the suite did not make.
    static QString mensajeCuentaAjena(const QString &nombre, const QString &host);

    // True when the account nombre@host exists on the server (read in the
    // server's account table: the administrator's connection only); false
    // also on an error.
    bool existe(const QString &nombre, const QString &host, QString *error);

    // The account this connection works through (CURRENT_USER()), split at
    // its last "@"; false on an error.
    bool cuentaActual(QString *nombre, QString *host, QString *error);

    // The last failure was the server refusing a right the account lacks,
    // not a wrong password or a server away.
    bool faltaPermiso() const { return m_faltaPermiso; }
    // The last failure was the server not answering within the bounded
    // wait (the connection lost or gone away).
    bool sinRespuesta() const { return m_sinRespuesta; }
    // The last failure was an account the suite did not make.
    bool ajena() const { return m_ajena; }
    // Notes a failure of a query run on database(): its text in *error.
    void anotarFallo(const QSqlError &fallo, QString *error);

private:
    bool ejecutar(const QString &sql, QString *error);
    bool instalar(QString *error);

    QString m_nombre;
    bool m_abierta = false;
    bool m_faltaPermiso = false;
    bool m_ajena = false;
    bool m_sinRespuesta = false;
    QString m_error;
};

} // namespace tessaly
