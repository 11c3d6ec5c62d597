#pragma once

#include <QDialog>
#include <QImage>
#include <QStringView>

class QLabel;
class QProgressBar;
class QPushButton;

namespace data {

class OConexionBasedatos;

// "Analizando e Indexando la Base de Datos": the clean-up of orphan model
// rows (EstructurarBasedeDatos of data/limpiezamodelos.h) with its text,
// its button "Analizar Modelos", the table being read, the progress bar and
// the counter of corrected rows. A fixed tool window without a close button,
// over the background "\datoslocales\mask\sinc\rep.xel"; Escape closes it
// while no run goes on.
class LimpiarModelos : public QDialog
{
    Q_OBJECT

public:
    static constexpr QStringView Titulo = u"Analizando e Indexando la Base de Datos";
    static constexpr QStringView TextoPrevio = u"Estructurando Base de Datos";
    static constexpr QStringView PrefijoContador = u"Registros Corregidos: ";
    static constexpr QStringView TextoCorrecto = u"La base de datos se ha reindexado correctamente";
    static constexpr QStringView PrefijoError = u"Error en EstructurarBasedeDatos: ";
    static constexpr QStringView PreguntaRepetidas
        = u"Hay modelos con más de una fila en un mismo año, que no se pueden valorar. ¿Desea dejar una sola "
          u"fila por año, la que muestra la ventana de datos históricos, con las cifras que le falten de las "
          u"otras, y quitar estas?\n";
    static constexpr QStringView PrefijoRepetidas = u"No se han podido quitar las filas repetidas: ";
    // Client area in twips.
    static constexpr int AnchoTwips = 6915;
    static constexpr int AltoTwips = 2715;

    explicit LimpiarModelos(OConexionBasedatos &conexion, QWidget *parent = nullptr);
    ~LimpiarModelos() override;

    // Runs the clean-up with the button disabled, showing its progress;
    // true when it ran to the end, false after its error was shown (the
    // warning "Error en EstructurarBasedeDatos: " and the description).
    bool EstructurarBasedeDatos();
    // "Analizar Modelos": the run; when it ran to the end, the offer to keep
    // one row per year of the models that repeat a year (the last saved),
    // which says the rows it removed, and the information box; then the
    // window closes.
    void Command1_Click();

    // Rows deleted since the window was made.
    qint32 contador() const { return m_contador; }
    bool ejecutando() const { return m_ejecutando; }

    static QString ficheroFondo();

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void ofrecerFilasRepetidas();
    void mostrarContador();
    void mostrarAvance(const QString &texto, qint64 posicion, qint64 maximo, qint32 contador);

    OConexionBasedatos &m_conexion;
    QLabel *m_label1 = nullptr;
    QPushButton *m_command1 = nullptr;
    QLabel *m_label7 = nullptr;
    QProgressBar *m_progreso1 = nullptr;
    QLabel *m_label2 = nullptr;
    QImage m_fondo;
    qint32 m_contador = 0;
    bool m_ejecutando = false;
};

} // namespace data
