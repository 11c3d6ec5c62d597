#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <functional>

namespace data {

class OConexionBasedatos;
class Recordset;

// --- Table copies between databases ------------------------------------------

// A column of a table as the database's own catalogue declares it (not as
// the driver reports the values): yes/no columns are SMALLINT with default 0
// or -1; text sizes are the declared lengths.
struct ColumnaEsquema
{
    enum class Tipo { Otro, Texto, TextoLargo, Binario, Fecha, FechaHora };
    QString nombre;
    Tipo tipo = Tipo::Otro;
    // Declared length of a Texto column; 0 when none.
    int longitud = 0;
    bool booleana = false;
};

// The columns of the table in the connection's database, in table order;
// empty when the table does not exist there, or when the catalogue read
// fails, its text then in *error.
QList<ColumnaEsquema> columnasEsquema(const QSqlDatabase &db, const QString &tabla, QString *error = nullptr);

// What a table copy lets its caller see and change.
struct OpcionesCopiaTabla
{
    // The value to write into a target column (the value read, by default).
    std::function<QVariant(const ColumnaEsquema &destino, const QVariant &valor)> convertir;
    // Before the first row: the number of rows to copy.
    std::function<void(int total)> inicio;
    // Row posicion (from 1) is about to be written.
    std::function<void(int posicion, int total)> fila;
    // A field of the current row is about to be set.
    std::function<void(const QString &campo)> campo;
    // How the messages name the target.
    QString nombreDestino = QStringLiteral("la base de datos de destino");
};

// Copies every row of tabla from origen into the table of the same name in
// destino, columns matched by name, in one transaction of destino: the
// target table is emptied first, and when any row fails the whole copy of
// the table is rolled back (the target keeps what it had). Values are bound;
// dates and times read as text are turned into dates for date columns.
// False with the reason in *error (and the engine's error in *errorSql when
// a statement failed).
bool copiarFilasTabla(const QSqlDatabase &origen, const QSqlDatabase &destino, const QString &tabla,
                      const OpcionesCopiaTabla &opciones, QString *error, QSqlError *errorSql = nullptr);

// --- The copy's progress window ----------------------------------------------

// What the copy window "Mysql2Acces" shows: its labels and its three bars.
// The copies write it; a view draws it on cambiado().
class Mysql2Acces : public QObject
{
    Q_OBJECT

public:
    struct Barra
    {
        int maximo = 0;
        int posicion = 0;
    };

    explicit Mysql2Acces(QObject *parent = nullptr);

    // Text of every label before the copy writes it.
    static QString textoInicial() { return QStringLiteral("Guardar la copia de seguridad en:"); }

    QString LabelBaseDatos = textoInicial();
    QString labeltabla = textoInicial();
    QString LabelRegistro = textoInicial();
    QString LabelCampo = textoInicial();
    Barra ProgresoTabla;
    Barra ProgresoRegistros;
    Barra ProgresoCampo;
    // The background picture (may not exist).
    QString imagenFondo;

    bool visible() const { return m_visible; }
    void mostrar();
    void cerrar();
    // Tells the view that labels or bars changed.
    void avisar() { Q_EMIT cambiado(); }

Q_SIGNALS:
    void mostrada();
    void cerrada();
    void cambiado();

private:
    bool m_visible = false;
};

// --- The maintenance members of the database object -------------------------

// Compaction of desktop (SQLite) database files and copies of every table
// between a server database and a desktop file, for the main database
// object. The server side is the main object's server engine (MySQL or
// PostgreSQL); the desktop side is a SQLite file given by its full path.
//
// One transaction per table: a table whose copy fails is rolled back, counts
// as failed and the copy goes on with the next table. Neither copy creates
// tables in a desktop file; the copy to a server creates a missing main
// database from the program schema. User-interface thread only.
class Compactacion : public QObject
{
    Q_OBJECT

public:
    explicit Compactacion(OConexionBasedatos &principal, QObject *parent = nullptr);
    ~Compactacion() override;

    // Compacts the SQLite file: every connection of this program to it is
    // closed, VACUUM INTO writes a temporary file beside it, which then
    // replaces it in one step; the connections are opened again. False
    // (after the message) when it fails; the file is then untouched.
    bool Compactar(const QString &txtNombreBase);

    // Writes the picture rsOrigen into field Nombrecampo of the current row
    // of rsDestino and saves the row, through the temporary file
    // "<user folder>/preview/tmpguardarfoto.jpg". A Null picture does
    // nothing.
    void GuardarFoto(const QVariant &rsOrigen, Recordset &rsDestino, const QString &Nombrecampo);
    // Deletes the file; a missing file is no error.
    void BorrarFichero(const QString &fichero);

    // Copies every table of the server database BasedatosMysql into the
    // same-named tables of the SQLite file FicheroDestino. True when every
    // table was copied.
    bool CopiarMySQL2Access(const QString &BasedatosMysql, const QString &FicheroDestino);
    // Copies every table of the SQLite file FicheroAccess into the server
    // database BasedatosMysql, created first from the program schema when
    // missing. True when every table was copied.
    bool CopiarAcces2Mysql(const QString &BasedatosMysql, const QString &FicheroAccess);

    // The error means that a row with the same key exists: SQLSTATE 23505
    // (PostgreSQL), 1062 (MariaDB), a SQLite unique or primary-key
    // constraint.
    static bool Error_ExisteRegistro(const QSqlError &ErrorNumber);
    // The same for the provider's numbers: -2147467259 and -2147217873.
    static bool Error_ExisteRegistro(qint64 ErrorNumber);

    // The copy window's state.
    Mysql2Acces &ventanaCopia() { return m_ventana; }

    // Paths of this group, below the program's folders.
    QString ficheroFotoTemporal() const;
    QString fondoCopiaDesdeServidor() const;
    QString fondoCopiaHaciaServidor() const;

private:
    bool CopiarMySQL_Tabla2Access_Tabla(const QString &conexionOrigen, const QString &FicheroDestino,
                                        const QString &tabla);
    bool CopiarAccess_Tabla2MySQL_Tabla(const QString &conexionServidor, const QString &conexionEscritorio,
                                        const QString &tabla);
    OpcionesCopiaTabla opcionesProgreso(bool conCampos);

    OConexionBasedatos &m_principal;
    Mysql2Acces m_ventana;
    int m_contadorFilas = 0;
};

} // namespace data
