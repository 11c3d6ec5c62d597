#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

namespace common {
class OMiPrograma;
class CVariablesEntorno;
class ToolRun;
} // namespace common

namespace data {

class OConexionBasedatos;

// Backup and restore of the program database of a database object, with
// the messages of the backup window. Desktop mode (SQLite): VACUUM INTO a
// temporary file beside the chosen one, renamed over it; the restore puts a
// copy of the backup in place of the database file atomically. PostgreSQL:
// pg_dump writes a tar archive, pg_restore reads it back in one
// transaction; both get the password through a temporary 0600 password
// file. MySQL: the tables are copied into a SQLite working copy made from
// the desktop schema script, which then becomes the backup file; a MySQL
// restore is refused.
//
// The runs let pending events run while they wait; a second start while one
// runs is refused. Everything runs on the user-interface thread.
class CopiaSeguridad : public QObject
{
    Q_OBJECT

public:
    enum class Resultado {
        Exito,
        Fallo,
        Cancelado, // refused or stopped before anything changed
    };

    // The INI section and key of the schema version that the installation
    // expects.
    static constexpr QStringView SeccionVersion = u"backup";
    static constexpr QStringView ClaveVersion = u"VersionBasedatos";

    // Works on conexion (the program's main database object), with the
    // program object's folders and name and the settings object's INI.
    CopiaSeguridad(OConexionBasedatos &conexion, common::OMiPrograma &programa,
                   common::CVariablesEntorno &variables, QObject *parent = nullptr);
    // The same with the current program context's objects.
    explicit CopiaSeguridad(OConexionBasedatos &conexion, QObject *parent = nullptr);
    ~CopiaSeguridad() override;

    // Writes the backup of the database into destino (replaced only after
    // success) and shows the outcome.
    Resultado RealizarCopia(const QString &destino);
    // Asks for confirmation, checks the backup's version against the
    // installation's and puts the backup origen in place of the database;
    // shows the outcome.
    Resultado RestaurarCopia(const QString &origen);
    // The schema date stored in the backup (table "version", field
    // "fechaversion"); version receives field "version". The zero date
    // (30/12/1899) when it cannot be read, and version is left as it was.
    QDate DameVersionCopia(const QString &ficherocopia, QString &version);

    bool enCurso() const { return m_enCurso; }
    // The dump and restore programs report their steps (--verbose) through
    // salidaPrograma.
    void setVerProceso(bool ver) { m_verProceso = ver; }
    bool verProceso() const { return m_verProceso; }
    // Stops the running dump or restore program; the run then fails.
    void detener();

    // The file name without its folder.
    static QString TituloFichero(const QString &path);
    // The texts the runs show.
    static QString textoExitoPostgres(const QString &destino);
    static QString textoVersionDistinta(const QString &aplicacion, const QString &versionCopia,
                                        const QDate &fechaCopia, const QDate &fechaEsperada);

Q_SIGNALS:
    // A run starts (true) or ends (false): the window disables its buttons.
    void ocupado(bool enCurso);
    // The table and field being copied by a MySQL backup, and the records.
    void copiandoTabla(const QString &texto);
    void copiandoCampo(const QString &texto);
    void progreso(int posicion, int maximo);
    // A dump or restore program has started; passwordFile is the temporary
    // password file it reads.
    void programaIniciado(const QString &programa, const QStringList &argumentos,
                          const QString &passwordFile);
    // What the running program writes to its error output, as it comes.
    void salidaPrograma(const QString &texto);

private:
    struct Salida
    {
        bool ok = false;
        QByteArray salida;
        QString error;
    };

    Resultado copiaEscritorio(const QString &destino);
    Resultado copiaPostgres(const QString &destino);
    Resultado copiaMySQL(const QString &destino);
    Resultado restauraEscritorio(const QString &origen);
    Resultado restauraPostgres(const QString &origen);
    bool copiarTablas(const QString &connDestino, QString &error);
    bool copiarTabla(const QString &connOrigen, const QString &connDestino, const QString &tabla,
                     QString &error);
    // Runs pg_dump or pg_restore of Debian's PostgreSQL; limiteMs negative: no limit.
    Salida ejecutar(const QString &programa, const QStringList &argumentos, int limiteMs = -1);
    QStringList argumentosConexion() const;
    QString ficheroBaseDatos() const;

    OConexionBasedatos &m_conexion;
    common::OMiPrograma &m_programa;
    common::CVariablesEntorno &m_variables;
    common::ToolRun *m_herramienta = nullptr; // the program running now
    bool m_enCurso = false;
    bool m_detenido = false;
    bool m_verProceso = false;
};

} // namespace data
