#pragma once

#include <QDate>
#include <QDialog>
#include <QImage>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace data {

class CopiaSeguridad;
class OConexionBasedatos;

// The backup and restore window of the program database ("Copia de
// Seguridad de la Base de Datos"): one page makes a backup into a chosen
// ".tarxel" file, the other puts a backup back in place of the database.
// The work and its messages are CopiaSeguridad's. Shown without waiting,
// owned by the main window and centred over it; "Examinar..." only fills in
// the file, the backup starts with its button, and the window stays open
// with the outcome. It refuses to close (also by Escape) while a backup or
// restore runs (Command1 disabled).
class BackUPPostgres : public QDialog
{
    Q_OBJECT

public:
    explicit BackUPPostgres(OConexionBasedatos &conexion, QWidget *parent = nullptr);
    ~BackUPPostgres() override;

    // The backup into the file in Destino; a warning when none is chosen.
    void Command1_Click();
    // The schema date stored in a backup; version receives its text.
    QDate DameVersionCopia(const QString &ficherocopia, QString &version);

    // "<LocalPath>/datoslocales/mask/servi/backup.xel".
    static QString ficheroFondo();
    QImage fondo() const { return m_fondo; }
    CopiaSeguridad &copia() { return *m_copia; }

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Form_Load();
    void SeleccionarDestino();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    bool trabajando() const;
    void ponerOcupado(bool enCurso);
    void mostrarEspera(const QString &texto);
    void ocultarEspera();

    OConexionBasedatos &m_conexion;
    CopiaSeguridad *m_copia = nullptr;
    QImage m_fondo;

    QTabWidget *Solapa1 = nullptr;
    QLineEdit *Destino = nullptr;
    QPushButton *Browsedestination = nullptr;
    QFrame *CreandoCopia = nullptr;
    QProgressBar *Progreso1 = nullptr;
    QLabel *Label2_6 = nullptr;
    QLabel *Label2_7 = nullptr;
    QFrame *Shape1_1 = nullptr;
    QLabel *Label2_9 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *Command6 = nullptr;
    QPushButton *Command1 = nullptr;
    QCheckBox *verproceso = nullptr;
    QLineEdit *origen = nullptr;
    QPushButton *Command3 = nullptr;
    QFrame *Shape1_0 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command5 = nullptr;
    QPushButton *Command2 = nullptr;
    QFrame *Picture2 = nullptr;
    QLabel *label1 = nullptr;
    // The programs' step output while verproceso is checked.
    QPlainTextEdit *m_ventanaProceso = nullptr;
};

} // namespace data
