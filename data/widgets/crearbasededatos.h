#pragma once

#include "data/creacionbasedatos.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace data {

class OConexionBasedatos;

// "Creando Base de Datos": creates the program database on a server from the
// installed schema script. The start-up puts the name into
// nombreBasedeDatos and shows the window modally; the creation starts by
// itself the first time the window shows, and afterwards only through
// "Crear". While a run goes on the window refuses to close. A successful run
// closes the window; a refused or failed one leaves it open with "Crear"
// enabled. "Eliminar" (Command2) is never shown: the suite drops no
// databases.
class CrearBasedeDatos : public QDialog
{
    Q_OBJECT

public:
    // Window sizes in twips: details hidden and shown.
    static constexpr int AltoNormal = 3435;
    static constexpr int AltoDetalles = 7560;
    static constexpr int Ancho = 9570;

    explicit CrearBasedeDatos(QWidget *parent = nullptr);

    // The main database object, connected to the server's maintenance
    // database; the current program context's Miconexion unless set.
    void setConexion(OConexionBasedatos *principal) { m_principal = principal; }
    OConexionBasedatos *conexion() const;

    // The box the start-up fills with the database name.
    QLineEdit *nombreBasedeDatos() const { return m_nombre; }

    // Runs started so far and the outcome of the last one.
    int ejecuciones() const { return m_ejecuciones; }
    CreacionBaseDatos::Resultado ultimoResultado() const { return m_resultado; }
    bool detallesVisibles() const;

    // "<LocalPath>/datoslocales/mask/servi/make.xel".
    static QString ficheroFondo();

public Q_SLOTS:
    // The creation run (button "Crear").
    void Crear_Click();
    void reject() override;

Q_SIGNALS:
    void creacionTerminada(data::CreacionBaseDatos::Resultado resultado);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Form_Load();
    void Command1_Click();
    void dejarProcesarEventos();

    QLabel *m_label4 = nullptr;
    QProgressBar *m_progreso = nullptr;
    QLineEdit *m_nombre = nullptr;
    QPushButton *m_crear = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    QPlainTextEdit *m_instruccion = nullptr;
    QPlainTextEdit *m_fichero = nullptr;
    QImage m_fondo;
    OConexionBasedatos *m_principal = nullptr;
    bool m_iniciada = false;
    int m_ejecuciones = 0;
    CreacionBaseDatos::Resultado m_resultado = CreacionBaseDatos::Resultado::Fallo;
};

} // namespace data
