#pragma once

#include "data/recordset.h"
#include "shell/widgets/ventanaempresas.h"
#include "workspace/widgets/caminoinforme.h"
#include "workspace/widgets/ventanasmodelo.h"

#include <QDate>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace common {
class AyudaFRM;
class BuscarEmpresaFRM;
class ProgramContext;
class ReportVariableStore;
} // namespace common
namespace data {
class ErroresFRM;
class FieldBinding;
class OConexionBasedatos;
class RecordsetModel;
class RejillaRegistros;
class TablaGenericaSQL;
} // namespace data
namespace shell {
class Form1;
}

namespace workspace {

class PanelModelos;

// The companies workspace, "Listado de Empresas y Modelos": the company list
// `Lista` over the recordset `Empresas` (whose current row is the selected
// company) with its filter bar, the company's boxes `Nombre`, `DNI` and
// `Observaciones`, the option bar of the companies and, below, the models
// panel (whose `Modelos` holds the selected model). One class for the three
// programs; the program comes from the context.
//
// Writes (the boxes, the activity list, new and deleted companies) need a
// signed-in user; reading and searching do not.
class Empresas1 : public QWidget, public shell::VentanaEmpresas
{
    Q_OBJECT

public:
    // Size in twips; the height is kept in twips by the show/hide animation.
    static constexpr int AnchoTwips = 14475;
    static constexpr int AltoTwips = 10245;
    static constexpr int AltoTwipsHalvex = 10170;
    static constexpr int AltoMinimoTwips = 4350;
    static constexpr int AltoMaximoTwips = 10600;
    // Below this height the models count as hidden.
    static constexpr int AltoOcultoTwips = 9000;
    static constexpr int PasoAnimacionTwips = 8;

    static constexpr int LargoNombre = 150;
    static constexpr int LargoNif = 20;

    static constexpr QStringView Titulo = u"Listado de Empresas y Modelos";
    static constexpr QStringView TextoSinUsuario
        = u"No hay ningún usuario conectado: no se ha modificado ningún dato.";
    static constexpr QStringView TextoSinEmpresas
        = u"No existen empresas definidas, pulse sobre añadir para crear una empresa sobre la que "
          u"introducir modelos para poder generar informes.";
    static constexpr QStringView ErrorConexion = u"Error de conexión con el servidor.";

    // `principal` owns the window and handles a lost connection; `conexion`
    // is the program database's object; `variables` (the report-variable
    // store) and `ventanas` (the data-entry windows) may be null.
    Empresas1(shell::Form1 &principal, common::ProgramContext &contexto, data::OConexionBasedatos &conexion,
              common::ReportVariableStore *variables, VentanasModelo *ventanas);
    ~Empresas1() override;

    // --- shell::VentanaEmpresas ---------------------------------------------------
    QWidget *ventana() override { return this; }
    void ConectarDatos(const QString &tabla, const QString &ordenar) override;
    data::Recordset &Empresas() override { return m_empresas; }
    data::Recordset &Modelos() override;
    // The report command (the report road, below).
    void GenerarAnalisisBoton_Click(int Index) override;
    void Vermodelos_Click() override;

    // --- Commands ---------------------------------------------------------------
    // The option bar of the companies: "añadir", "buscar", "eliminar",
    // "vermodelos" and, but in halvex, "analizar", compared in lower case;
    // other words are ignored.
    void OpcionesGenerales_FSCommand(const QString &command, const QString &args);
    // "Analizar Modelos": the clean-up of orphan model rows, modal over the
    // workspace; refused without a signed-in user.
    void Reindexar_Click();
    // Saves the current company and opens the new-company wizard modally.
    void añadir_Click();
    // The wizard's acceptance: the company with its first model, then the
    // first step of the program.
    void CrearEmpresa1_Aceptar(QString &Nombre, QString &nif, int &TipoModelo, int &Periodo, QDate &desde,
                               QDate &hasta, int &TipoActividad);
    // Deletes the current company and what hangs below it, after a question.
    void Eliminar_Click();
    // Opens the company search window (modeless).
    void Buscar_Click();
    // The search window's answer: the first company whose name begins with
    // `texto` (case folded, accents kept), or a warning and the first company.
    void BuscarEmpresa_BuscarEmpresa(const QString &texto);

    // --- State ------------------------------------------------------------------
    int altoTwips() const { return m_altoTwips; }
    bool animando() const { return m_animando; }
    PanelModelos *panelModelos() const { return m_panel; }
    // Writes the pending edit of the current company; false (after the
    // message) when it was refused or failed, the row then read again.
    [[nodiscard]] bool guardarEmpresa();

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Keeps a guard flag set for the lifetime of the scope.
    class Marca
    {
    public:
        explicit Marca(bool &flag)
            : m_flag(flag)
            , m_antes(std::exchange(flag, true))
        { }
        ~Marca() { m_flag = m_antes; }
        Marca(const Marca &) = delete;
        Marca &operator=(const Marca &) = delete;

    private:
        bool &m_flag;
        bool m_antes;
    };

    void construir();
    void construirOpciones();
    void construirLista();
    void construirCampos();
    void cargarImagenes();
    void importarPendientes();

    bool esHalvex() const;
    bool hayUsuario() const;
    // The refusal of a write without a signed-in user; false then.
    bool comprobarUsuario();
    // After a failed read: a lost connection closes the window and tells the
    // main window (true); another failure shows the engine's text.
    bool revisarFallo(const QSqlDatabase &db, const QSqlError &error, const QString &fuente);
    void perderConexion();

    // The company list through the filter bar's cells; false on an error.
    bool leerEmpresas(bool avisar = true);
    void filtro_Change();
    QList<QPair<QString, QString>> filtros() const;
    void vaciarFiltros();

    void antesDeMover();
    void alMoverEmpresa();
    void texto_Change();
    void TipoActividad_Click(int indice);
    void rechazarEdicion();
    void mostrarAyuda(int indice);
    void aplicarAlto();
    void releerEmpresa(const QVariant &clave);

    shell::Form1 &m_principal;
    common::ProgramContext &m_contexto;
    data::OConexionBasedatos &m_conexion;
    common::ReportVariableStore *m_variables = nullptr;
    VentanasModelo *m_ventanas = nullptr;

    data::Recordset m_empresas;
    data::RecordsetModel *m_modeloLista = nullptr;
    data::RejillaRegistros *m_lista = nullptr;
    QList<QLineEdit *> m_filtros; // by grid column; null for the notes flag
    QWidget *m_opciones = nullptr;
    QLineEdit *m_nombre = nullptr;
    QLineEdit *m_dni = nullptr;
    QPlainTextEdit *m_observaciones = nullptr;
    QLineEdit *m_texto = nullptr;
    QComboBox *m_tipoActividad = nullptr;
    QPushButton *m_vermodelos = nullptr;
    QList<QLabel *> m_ayuda;
    QWidget *m_picture3 = nullptr;
    PanelModelos *m_panel = nullptr;
    QList<data::FieldBinding *> m_enlaces;
    QPointer<common::BuscarEmpresaFRM> m_buscarEmpresa;

    QPixmap m_fondo;
    int m_altoTwips = AltoTwips;
    bool m_animando = false; // the tag of Vermodelos
    bool m_creando = false; // the tag of Empresas
    bool m_moviendo = false; // the tag of texto
    bool m_cargandoActividad = false;
    bool m_rechazoPendiente = false;
    bool m_cerrando = false;
    bool m_conexionPerdida = false;

    // Analyses of the report
public:
    // The list of analyses of the next report (`Analisisdata`, on the local
    // catalogue) and its panel (`Frame2`, hidden; none in halvex, which has
    // the list only).
    data::Recordset &Analisisdata() { return *m_analisisdata; }
    QWidget *panelAnalisis() const { return m_frame2; }
    QLabel *Label3() const { return m_label3; }
    QPlainTextEdit *ObservacionesAnalisis() const { return m_observacionesAnalisis; }
    QPointer<data::TablaGenericaSQL> TipoAnalisis() const { return m_tipoAnalisis; }
    // The help window of an analysis type while it shows.
    QPointer<common::AyudaFRM> ayudaTipoAnalisis() const { return m_ayudaTipoAnalisis; }
    // Binds the list to the catalogue object of the context and re-reads it.
    void releerAnalisis();
    // The report-definition dialog's groups: replaces the list.
    void DefinirInforme_GrupodeInformes(data::Recordset *grupoinformes);
    // "Añadir Análisis": the "Tipos de Análisis" lookup, modal; only Index 1.
    void añadirAnalisis_Click(int Index);
    void TipoAnalisis_RegistroSeleccionado(data::Recordset *rst);
    void TipoAnalisis_Ayuda(data::Recordset *rst);
    void TipoAnalisis_Descargado();
    // "Incluir todos", "Quitar Análisis", "Quitar Todos".
    void añadirtodoslosAnalisis_Click();
    void Command1_Click();
    void Command4_Click();

private:
    void construirAnalisis();
    void VaciarListaAnalisis();
    void ObservacionesAnalisis_Change();
    void Analisisdata_AntesMover();
    void Analisisdata_Movido();
    qint64 idempresaSeleccionada() const;

    data::Recordset *m_analisisdata = nullptr;
    data::RecordsetModel *m_modeloAnalisis = nullptr;
    data::RejillaRegistros *m_lista3 = nullptr;
    QWidget *m_frame2 = nullptr;
    QLabel *m_label3 = nullptr;
    QPlainTextEdit *m_observacionesAnalisis = nullptr;
    QPointer<data::TablaGenericaSQL> m_tipoAnalisis;
    QPointer<common::AyudaFRM> m_ayudaTipoAnalisis;
    bool m_observacionesCancel = false; // the tag of ObservacionesAnalisis

    // Report road
public:
    static constexpr QStringView TextoGenerando
        = u"Ya se está generando un informe. Espere a que termine o cierre la lista de errores.";
    static constexpr QStringView TextoSinModelos = u"NO existen modelos de la empresa '%1', o no tiene "
                                                   u"ninguno seleccionado";
    static constexpr QStringView TextoSinAnalisis
        = u"No se ha seleccionado ningún grupo de análisis para realizar el informe.";
    static constexpr QStringView TextoSinAnalisisActual
        = u"No se ha seleccionado ningún análisis para el modelo seleccionado. Debe seleccionar, por lo "
          u"menos un análisis de la lista que se le mostrará a continuación.";
    static constexpr QStringView TextoSinModeloActual
        = u"Debe seleccionar un modelo sobre el cual realizar el análisis.";

    // The program's own part of the road (generation, finishing, PDF name);
    // without one the report command answers not-available after its checks.
    void setCaminoInforme(std::unique_ptr<CaminoPrograma> camino);
    CaminoPrograma *caminoInforme() const { return m_camino.get(); }
    // quintara's working-capital window (not owned), which "Análisis
    // Patrimonial" shows.
    void setVentanaCapitalCirculante(VentanaCapitalCirculante *ventana) { m_capitalCirculante = ventana; }
    // "Análisis Patrimonial": the program's road values the selected model
    // and shows the working-capital window, the button disabled meanwhile;
    // without quintara's road or the window, the not-available message.
    void Command3_Click();
    // The maker of the report window (the real window by default).
    void setCreadorInforme(CreadorInforme creador);
    // The report-definition dialog's acceptance: the generation.
    void DefinirInforme_Aceptar(QString &idmodelos, qint32 &NumPeriodos, bool &IncluirGraficosEvolucion,
                                int &Objetivo, QString &EmpresaValoradora);
    // The data-check list's exits; its close by the title bar while a
    // generation waits on it counts as SaliryRevisar.
    void Errores_Continuar();
    void Errores_SaliryRevisar();
    void Errores_Descargado();
    // The report window's events.
    void Analisis_Descargado();
    void Analisis_AntesGrabarFicheroAdjuntoPDF(QString *fichero);
    void Analisis_MandarEmail(QString *fichero);
    // Writes the models list's pending edit; errors are ignored.
    void ConfirmarEdicionModelos();
    // The period text of the current model; it sets NumeroDiasPeriodo.
    QString TextoPeriodoModelo();
    qint32 NumeroDiasPeriodo = 360;
    // A generation runs (from the acceptance until the document is finished,
    // the data-check list is left or the generation stops).
    bool generando() const { return m_generando; }
    InformeCamino *Analisis() const { return m_analisis.get(); }
    // The workspace as the program's road sees it (the working-capital command too).
    EspacioInforme &espacioInforme();
    DefinirInformeFRM *DefinirInforme() const { return m_definirInforme; }
    bool IncluirGraficosEvolucion = false;
    bool GenerarTodosLosAnalisis = false;

private:
    class Espacio;
    void GenerarInforme(const DefinicionInforme &definicion);
    // With a report window open: asks whether the new report may replace
    // it (naming the changes it would lose); true without one.
    bool sustituirInformeAbierto();
    void terminarInforme();
    void salirYRevisar();
    void descargarInforme();
    data::ErroresFRM *erroresConectados();

    std::unique_ptr<CaminoPrograma> m_camino;
    VentanaCapitalCirculante *m_capitalCirculante = nullptr;
    CreadorInforme m_creadorInforme;
    std::unique_ptr<InformeCamino> m_analisis;
    Espacio *m_espacio = nullptr; // a child object
    QPointer<DefinirInformeFRM> m_definirInforme;
    QPointer<data::ErroresFRM> m_errores;
    bool m_generando = false;
    bool m_esperandoErrores = false;
};

// The maker the programs install for the main window's option 0: the
// workspace on the main window's database object and the running program's
// context; null when the main window has no database object.
std::unique_ptr<shell::VentanaEmpresas> crearVentanaEmpresas(shell::Form1 &principal,
                                                             VentanasModelo *ventanas);

} // namespace workspace
