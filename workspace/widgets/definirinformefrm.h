#pragma once

#include "workspace/evolucionmodelos.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace common {
class ProgramContext;
} // namespace common
namespace data {
class OConexionBasedatos;
class Recordset;
class RecordsetModel;
class RejillaRegistros;
class TablaGenericaSQL;
} // namespace data

namespace workspace {

// What an accepted definition hands to the report road.
struct DefinicionInforme
{
    QString idmodelos; // the evolution models; "" in halvex and merovane
    qint32 NumPeriodos = 1;
    bool IncluirGraficosEvolucion = false;
    int Objetivo = 0; // list index of the objective
    QString EmpresaValoradora;
};

// "Definir Informe Vorenta-Report®": the groups of analyses of the next
// report (marks saved in `grupoanalisis` at once) and, in quintara, the
// evolution list of the company's models (built on Inicializar, below the
// visible area). Acceptance raises GrupodeInformes, then Aceptar, then
// unloads; every unload raises Descargado once. halvex and merovane keep no
// evolution list: their result carries "", 1 and false.
//
// Open it: create, Inicializar, show (modeless, owned by the workspace).
class DefinirInformeFRM : public QWidget
{
    Q_OBJECT

public:
    static constexpr QStringView Titulo = u"Definir Informe Vorenta-Report®";
    static constexpr int AnchoTwips = 9405;
    static constexpr int AltoTwips = 7095;
    // The evolution section starts here, below the visible area.
    static constexpr int InicioEvolucionTwips = 7065;

    // `conexion`: the program database (models, evolution list);
    // `catalogo`: the local catalogue of analyses (groups). Not owned.
    DefinirInformeFRM(common::ProgramContext &contexto, data::OConexionBasedatos &conexion,
                      data::OConexionBasedatos &catalogo, QWidget *owner = nullptr);
    ~DefinirInformeFRM() override;

    // Sets the report's company and model, the objective and the two company
    // texts, rebuilds the evolution list (quintara) and binds the lists.
    // `TipoActividad` is accepted and not used.
    void Inicializar(qint64 idempresa, const QString &Nombre, const QDate &Ano, int trimestre, qint64 Idano,
                     int TipoActividad, bool BPGC, int Objetivo, const QString &EmpresaValoradora,
                     const QString &EmpresaCompradora);

    // --- Commands ---------------------------------------------------------------
    // "Generar Informe Vorenta-Report ®".
    void Aceptar_Click();
    // "Incluir Todos", "Quitar Todos" of the groups.
    void Command2_Click();
    void Command4_Click();
    // "Añadir Periodo", "Quitar Periodo" of the evolution list (quintara).
    void Command3_Click();
    void Command1_Click();
    // The marked groups, re-read.
    int ContarGruposSeleccionados();

    // --- State ------------------------------------------------------------------
    bool tieneEvolucion() const { return m_evolucion; }
    ModeloInforme modelo() const { return m_modelo; }
    // The result of the last acceptance (also what Aceptar carried).
    const DefinicionInforme &resultado() const { return m_resultado; }
    data::Recordset *grupodeanalisis() const { return m_grupos; }
    data::Recordset *GraficoEvolucion() const { return m_graficoEvolucion; }
    QCheckBox *Check1() const { return m_check1; }
    QComboBox *Objetivo() const { return m_objetivo; }
    QLabel *LabelObservaciones() const { return m_labelObservaciones; }
    QList<QLabel *> ayuda() const { return m_ayuda; }
    QPointer<data::TablaGenericaSQL> AnosDinamico() const { return m_anosDinamico; }
    // Unloads the dialog (Descargado once).
    void Descargar();

Q_SIGNALS:
    // Raised once on acceptance with the groups (the marked ones have
    // `Seleccionado` true).
    void GrupodeInformes(data::Recordset *grupoinformes);
    // Raised once on acceptance after GrupodeInformes.
    void Aceptar(QString &idmodelos, qint32 &NumPeriodos, bool &IncluirGraficosEvolucion, int &Objetivo,
                 QString &EmpresaValoradora);
    // Raised when the dialog unloads, whatever the reason.
    void Descargado();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Enter that no control took generates the report: the window's default button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void construir();
    void CargarModelosEvolucion();
    void CargarGruposYEvolucion();
    void marcarGrupos(bool valor);
    void alternarGrupo();
    void grupoMovido();
    void AnosDinamico_RegistroSeleccionado(data::Recordset *rst);
    void ayuda_MouseMove(int indice);
    QString esBpgc(qint64 idano);

    common::ProgramContext &m_contexto;
    data::OConexionBasedatos &m_conexion;
    data::OConexionBasedatos &m_catalogo;
    bool m_evolucion = false;

    ModeloInforme m_modelo;
    QString m_nombre;
    DefinicionInforme m_resultado;

    data::Recordset *m_grupos = nullptr;
    data::RecordsetModel *m_modeloGrupos = nullptr;
    data::RejillaRegistros *m_listaGrupos = nullptr;
    data::Recordset *m_graficoEvolucion = nullptr;
    data::RecordsetModel *m_modeloEvolucion = nullptr;
    data::RejillaRegistros *m_lista2 = nullptr;
    QLabel *m_labelObservaciones = nullptr;
    QTextEdit *m_textoint = nullptr;
    QComboBox *m_objetivo = nullptr;
    QLineEdit *m_empresaValoradora = nullptr;
    QLineEdit *m_empresaCompradora = nullptr;
    QCheckBox *m_check1 = nullptr;
    QPushButton *m_aceptar = nullptr;
    QList<QLabel *> m_ayuda;
    QPointer<data::TablaGenericaSQL> m_anosDinamico;
    bool m_aceptando = false;
    bool m_descargado = false;
};

} // namespace workspace
