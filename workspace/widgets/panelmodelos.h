#pragma once

#include "common/programcontext.h"
#include "workspace/widgets/ventanasmodelo.h"

#include <QDate>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace common {
class DateBox;
}

namespace data {
class OConexionBasedatos;
class Recordset;
class RejillaRegistros;
class TablaGenericaSQL;
} // namespace data

namespace imagebutton {
class XelBoton2;
}

namespace workspace {

// The models side of the companies workspace: the models of the selected
// company (the data control `Modelos`, whose current row is the selected
// model) with, in quintara and merovane, the tab strip `Solapa1`, the filter
// list `mostrarmodelosCombo`, the grid `Lista2`, the notes `Texto2`, the date
// panel `Picture5` and the option bar `OpcionesModelos` ("paso1".."paso4",
// and quintara's "Análisis Patrimonial");
// in halvex the step buttons `paso(0)`..`paso(2)`. Also the date-range
// dialog, model creation, duplication and deletion.
class PanelModelos : public QWidget
{
    Q_OBJECT

public:
    // `empresas` is the workspace's company list, whose current row is the
    // selected company; `ventanas` may be null (the steps that open a
    // data-entry window then show the not-available message).
    PanelModelos(common::ProgramContext &contexto, data::OConexionBasedatos &conexion,
                 data::Recordset &empresas, VentanasModelo *ventanas, QWidget *parent = nullptr);
    ~PanelModelos() override;

    data::Recordset &Modelos();

    // Re-reads the models of the selected company with the chosen filter;
    // its first model becomes the selected one.
    void CargarModelos();
    // Fills the filter list ("Todos los Modelos" chosen) and binds the
    // period types (ConectarDatos' steps 5 and 6); halvex: nothing.
    void prepararListas();
    // The option bar of the models, compared in lower case.
    void OpcionesModelos_FSCommand(const QString &command, const QString &args);
    // Writes the pending edit of the selected model (before a close or move).
    [[nodiscard]] bool guardarPendiente();
    // The days of the selected model's period.
    qint32 NumeroDiasPeriodo() const;
    // The tab strip (quintara, merovane), shown or hidden with the company list.
    void mostrarSolapa(bool visible);
    // The label Info beside the tab strip.
    void setInfo(const QString &texto);
    // The report command; the workspace gives it (shows the not-available
    // message until the report road is built).
    void setInforme(std::function<void(int)> informe);
    // quintara's "Análisis Patrimonial" after the four steps (Command3): what
    // its click runs, and the button (null in the other programs).
    void setAnalisisPatrimonial(std::function<void()> analisis);
    QPushButton *Command3() const { return m_command3; }

    // --- the operations of the models (the hidden buttons and the grid) -----

    // "Añadir Modelo": the model-type lookup; its choice creates the model.
    void añadirano_Click();
    // The lookup's choice: a model of the chosen type, period 1, this year.
    void TipoModelo_RegistroSeleccionado(data::Recordset *rst);
    // "Duplicar Modelo": a copy of the selected model, made current.
    void DuplicarModelo_Click();
    // "Eliminar Modelo": the selected model after the question.
    void EliminarModelo_Click();
    // "Introducir Datos": saves the pending edit and keeps the model selected.
    void Editar_Click();
    // The period picked in the grid's drop-down (its code and name): "Entre
    // Fechas" asks for the dates first; another period clears them.
    void ElegirTrimestre_Click(const QVariant &codigo, const QString &nombre);
    // The date-range dialog's answer: the dates on the selected model.
    void Rangofechas_Descargado(const QDate &fechaInicio, const QDate &fechaFinal);
    // A new year for the selected model ("Año" through TDBDate1); false when
    // refused (out of range, no user, a failed save).
    bool CambiarAnoModelo(int ano);
    // halvex's step buttons paso(0)..paso(2).
    void paso_Click(int index);
    // Commits the grid's pending cell edit.
    void ConfirmarEdicionModelos();

    // The selected model's period text, as the last model change left it.
    QString TextoPeriodo() const { return m_textoPeriodo; }
    // The selected model's keys and dates.
    ModeloSeleccionado modeloSeleccionado() const;

    // quintara's history dates after a change of period: the model's first
    // and last year kept when it has both; otherwise 1 January of the model's
    // year to 31 December five years later, as a new company's first model
    // spans; none without a year either (the dates are asked for).
    struct FechasHistoria
    {
        QDate inicio;
        QDate final;
    };
    static std::optional<FechasHistoria> fechasHistoria(const QVariant &fechaInicio,
                                                        const QVariant &fechaFinal, const QVariant &ano);

    // The date with its year changed, day and month kept (29 February in a
    // year without one becomes 28); invalid for a year outside 1900..9999.
    static QDate cambiarAno(const QDate &fecha, int ano);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // At the end of the model-change handler; the report road binds its
    // analyses list to it.
    void modeloCambiado();
    // A read of Modelos failed as a lost connection.
    void conexionPerdida();

private:
    class ModeloLista;
    class DelegadoLista;

    bool esHalvex() const;
    bool puedeEscribir();
    bool hayEmpresa() const;
    bool hayModelo() const;
    QVariant claveEmpresa() const;
    QVariant claveModelo() const;
    bool abrirModelos(const QVariant &posicionarEn);
    bool posicionarModelo(const QVariant &idano);
    [[nodiscard]] bool guardarModelo();
    void releerModelo();
    void Modelos_AntesMover();
    void Modelos_Movido();
    void mostrarFilaModelo();
    void Texto2_Change();
    void fecha_Change(common::DateBox *caja, const QString &campo);
    void mostrarModelos_Click();
    // The instructions document, with the desktop's PDF viewer.
    void paso1();
    void pasoVentana(bool (VentanasModelo::*abrir)(QWidget *, const ModeloSeleccionado &));
    void generarInforme();
    void construirLista();
    void construirHalvex();
    void construirOpciones(QWidget *padre);

    common::ProgramContext &m_contexto;
    data::OConexionBasedatos &m_conexion;
    // ConexionLocal: the local catalogue of analyses, registered in the context.
    std::unique_ptr<data::OConexionBasedatos> m_conexionLocal;
    data::Recordset &m_empresas;
    VentanasModelo *m_ventanas = nullptr;
    std::function<void(int)> m_informe;
    std::function<void()> m_analisisPatrimonial;
    QPushButton *m_command3 = nullptr;

    data::Recordset *m_modelos = nullptr;
    data::Recordset *m_trimestres = nullptr;
    ModeloLista *m_modeloLista = nullptr;
    QTabWidget *m_solapa1 = nullptr;
    QComboBox *m_mostrarmodelosCombo = nullptr;
    data::RejillaRegistros *m_lista2 = nullptr;
    QTextEdit *m_texto2 = nullptr;
    QWidget *m_picture5 = nullptr;
    common::DateBox *m_fechaInicio = nullptr;
    common::DateBox *m_fechaFinal = nullptr;
    QLabel *m_info = nullptr;
    QList<QPushButton *> m_opciones;
    QList<imagebutton::XelBoton2 *> m_paso;
    QPointer<data::TablaGenericaSQL> m_tipomodelo;

    QString m_textoPeriodo;
    qint32 m_numeroDiasPeriodo = 360;
    // The guard tag of the notes box while the list moves or the panel
    // shows a row ("Cancel").
    bool m_texto2Cancel = false;
    bool m_mostrando = false;
};

} // namespace workspace
