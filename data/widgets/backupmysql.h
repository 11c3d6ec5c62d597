#pragma once

#include "data/mantenimientomysql.h"

#include <QDialog>
#include <QImage>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace data {

class OConexionBasedatos;

// The maintenance window of a program database on a MySQL server ("Opciones
// de Mantenimiento de la Base de Datos."): the tables of BaseDatos, read when
// the window is first shown, and the check, repair and optimise actions, one
// server statement per table, whose answers fill the result list.
//
// The server's backup and restore statements no longer exist, so the window
// has no backup or restore action; their buttons and the folder button stay
// hidden and do nothing. While an action runs the button strip is disabled
// and the window refuses to close.
class BackupMySQL : public QDialog
{
    Q_OBJECT

public:
    explicit BackupMySQL(OConexionBasedatos &conexion, QWidget *parent = nullptr);
    ~BackupMySQL() override;

    // The table list as text ("3,a,b,c"), read at load.
    QString Tablas;
    // Folder of backups; shown in rutaSeguridad.
    QString DirectorioBackup;
    // The database to maintain; set before the window is shown.
    QString BaseDatos;

    // The action of the operation's button, for a caller that opens the
    // window to run one: the same messages, progress and list.
    void ejecutar(MantenimientoMySQL::Operacion operacion);
    void Chequear_Click();
    // Creates the folder; any failure is ignored.
    static void CrearDirectorio(const QString &path);
    // Deletes the files directly in the folder, then the folder; the first
    // failure ends quietly (a folder with subfolders stays).
    static void BorrarDirectorio(const QString &path);
    void optimizar_Click();
    void Reparar_Click();
    // The whole file as text; "#Error al cargar datos#: " and an error number
    // when it cannot be read.
    static QString CargarFicheroenString(const QString &fichero);

    // An action is running.
    bool ocupado() const { return m_ocupado; }
    // The rows of the result list: Table, Op, Msg_type, Msg_text as the
    // server gave them (Qt::UserRole); the grid shows the translations
    // (Qt::DisplayRole, which is also the edit role of a standard item).
    QStandardItemModel *resultados() const { return m_resultados; }
    // "<LocalPath>/datoslocales/mask/bbdd/front.xel".
    QString ficheroFondo() const;

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Accion
    {
        MantenimientoMySQL::Operacion operacion;
        QString mensajeFinal;
        bool mensajeAntesDeHabilitar;
        QString prefijoError;
    };

    void Form_Load();
    void CargarTablas();
    void CargarImagenFondo();
    void ejecutarAccion(const Accion &accion);
    void vaciarResultados();
    void anadirFila(const ResultadoTabla &fila);

    OConexionBasedatos &m_conexion;
    MantenimientoMySQL m_mantenimiento;
    bool m_cargado = false;
    bool m_ocupado = false;
    QImage m_fondo;

    QWidget *m_frame2 = nullptr;
    QPushButton *m_chequear = nullptr;
    QPushButton *m_reparar = nullptr;
    QPushButton *m_optimizar = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_salir = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_buscarDirectorio = nullptr;
    QGroupBox *m_rut = nullptr;
    QLineEdit *m_rutaSeguridad = nullptr;
    QGroupBox *m_frame1 = nullptr;
    QTableView *m_lista = nullptr;
    QLabel *m_shape1 = nullptr;
    QLabel *m_tapar = nullptr;
    QProgressBar *m_progreso = nullptr;
    QStandardItemModel *m_resultados = nullptr;
};

} // namespace data
