#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace data {

class OConexionBasedatos;

// The creation of the program database on a MySQL or PostgreSQL server: the
// new database is made through the main database object (connected to the
// server's maintenance database), filled by running the engine's schema
// script and the program's content on a connection of its own, and given the
// initial administrator.
// The window CrearBasedeDatos drives it; it works without windows too.
//
// A run never drops a database it did not make: an existing database is left
// as it is. When a statement fails, the run stops, shows the statement and
// the server's answer, and drops the database it made.
class CreacionBaseDatos : public QObject
{
    Q_OBJECT

public:
    enum class Resultado {
        Creada, // made, filled, administrator inserted
        YaExiste, // a database of that name exists: nothing changed
        Fallo, // refused or failed: nothing of the run is left on the server
    };

    // The engine whose form of the script is read.
    enum class FormaScript { PostgreSQL, MySQL };

    // The statement terminators of the script format: on PostgreSQL the
    // text after the last one is not run.
    static constexpr QStringView TerminadorPostgreSQL = u");";
    static constexpr QStringView TerminadorMySQL = u") ENGINE=InnoDB;";

    // The statements of a script, in order, each with its ";" and without
    // the blanks around it. The text is cut at every ";" outside quoted text
    // ('...', "...", `...`, PostgreSQL's $tag$...$tag$) and comments (--,
    // /* */, and # on MySQL); line ends may be LF or CR LF. Pieces without
    // code (blank or comments only) are left out. PostgreSQL: the statements
    // after the last ");" followed by a line end (or the end of the text)
    // are left out.
    static QStringList instrucciones(const QString &script, FormaScript forma);

    // principal: the main database object, connected to the server's
    // maintenance database; it must outlive the run. The program whose
    // content the run adds is the running program's.
    explicit CreacionBaseDatos(OConexionBasedatos &principal, QObject *parent = nullptr);
    ~CreacionBaseDatos() override;

    // The program ("halvex") whose content rows the run adds after the
    // tables: the installation's datoslocales/BBDD/<program>/contenido.sql,
    // run like the schema script. A program without that file adds none.
    void setPrograma(const QString &programa) { m_programa = programa; }
    QString programa() const { return m_programa; }
    static QString ficheroContenido(const QString &localPath, const QString &programa);
    // The program's content files of rows (data/cargafilas.h) that the run
    // loads after the content, in name order: the installation's
    // datoslocales/BBDD/<program>/informe/*.filas. Each one counts as one
    // statement in the progress signals.
    static QStringList ficherosFilas(const QString &localPath, const QString &programa);
    // The text that stands for a content file of rows where a statement
    // would (progress, failure).
    static QString descripcionFilas(const QString &fichero);

    // The creation run for the name (trimmed and put in lower case). Shows
    // its messages through the message service. A second call while a run
    // goes on gives Fallo at once.
    Resultado ejecutar(const QString &nombreBaseDatos);

    bool enCurso() const { return m_enCurso; }
    // The lower-cased name of the last run.
    QString nombre() const { return m_nombre; }
    // After a failed statement: the statement and the server's answer.
    QString instruccionFallida() const { return m_instruccionFallida; }
    QString respuestaServidor() const { return m_respuestaServidor; }

    // The closing message after a successful run, naming the user only.
    static QString mensajeExito(const QString &usuario);
    // The information shown when the database exists already.
    static QString mensajeYaExiste(const QString &nombre);

Q_SIGNALS:
    // The number of statements of the script (and content files of rows),
    // before the first one runs.
    void totalInstrucciones(int total);
    // Statement indice (from 0) is about to be sent.
    void enviando(int indice, const QString &instruccion);
    // hechas statements have run.
    void progreso(int hechas);
    // A statement failed: the statement and the server's answer.
    void instruccionRechazada(const QString &instruccion, const QString &respuesta);
    // A connection failure of the run's own connection.
    void errorConexion(const QString &texto);

private:
    Resultado crear();
    bool existeEnServidor(const QString &nombre);
    bool insertarAdministrador(OConexionBasedatos &con, const QString &usuario, const QString &hash);
    void borrarBaseCreada(OConexionBasedatos &con);
    void mostrarError(const QString &descripcion);

    OConexionBasedatos &m_principal;
    QString m_programa;
    bool m_enCurso = false;
    QString m_nombre;
    QString m_identificador;
    QString m_instruccionFallida;
    QString m_respuestaServidor;
};

} // namespace data
