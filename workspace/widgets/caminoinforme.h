#pragma once

#include "workspace/textoinforme.h"
#include "workspace/widgets/definirinformefrm.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <memory>

class QWidget;

namespace common {
class DrawingSurface;
class ReportVariableTable;
class DrawingSurfaceOwner;
class ProgramContext;
class TextEditor;
} // namespace common
namespace data {
class OConexionBasedatos;
class Recordset;
} // namespace data

namespace workspace {

// The report window as the report road drives it: shown and unloaded, its
// progress panel, the header document, the values the merge reads, the
// placeholders and pictures, the merge and its end, and what the text step
// hands on. The real one stands for report::Corvane_AnalisisFRM; tests use a
// recording one. Its IncluirTextoenInforme appends a text block.
class InformeCamino : public QObject, public BloquesInforme
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~InformeCamino() override;

    // The window, shown without waiting over `owner`.
    virtual void mostrar(QWidget *owner) = 0;
    // Unloads the window (Descargado follows; the object may go with it),
    // without asking about changes the user did not save.
    virtual void descargar() = 0;
    // Whether the user changed the report since it was made or saved.
    virtual bool cambiosSinGuardar() const { return false; }
    // With changes not saved, asks whether to save them before the window
    // goes; false when the user chose to keep it.
    virtual bool confirmarCierre() { return true; }
    // The progress panel CalculandoPeli shown (and brought to the front) or hidden.
    virtual void mostrarPanel(bool visible) = 0;
    // The header document as the report's starting content; false when it
    // cannot be read (the report then starts empty).
    virtual bool cargarCabecera(const QString &fichero) = 0;
    virtual void setTipoActividad(int tipo) = 0;
    virtual void setTituloPeriodo(const QString &titulo) = 0;
    virtual void setIncluirGraficosEvolucion(bool incluir) = 0;
    // The company-name property of the mail's PDF.
    virtual void setNombreEmpresa(const QString &nombre) = 0;
    // The model's year, for the name "Guardar como" proposes (0: none).
    virtual void setAnoInforme(int ano) { Q_UNUSED(ano) }
    virtual void InsertarFotografia(const QString &Posicion, const QString &NombreDibujo, qint16 ScaleX,
                                    qint16 Scaley)
        = 0;
    // reemplazar on the main text: every occurrence.
    virtual bool reemplazar(const QString &texto, const QString &treemplazar) = 0;
    virtual bool ReemplazarTexto(const QString &Buscar, const QString &TextoReemplazar) = 0;
    virtual void Combinar_Click(bool PonerSaltosdePagina) = 0;
    virtual void SaltosdePagina() = 0;
    virtual void Combinar_Finalizado(bool CrearTocV) = 0;
    // VD cleared before the break-even chart.
    virtual void limpiarVD() = 0;
    // Left, right and top page margins of the main text, in twips.
    virtual void setMargenes(double izquierdo, double derecho, double superior) = 0;
    virtual void setMargenInferior(double inferior) = 0;
    virtual void setMargenDerecho(double derecho) { Q_UNUSED(derecho) }
    // The window maximised, at the end of a road.
    virtual void maximizar() { }
    // The multi-period fill with no list of years, and the removal of the
    // all-zero rows of its tables.
    virtual void CombinarVariasTablas(bool PornerPrimeraPagina) = 0;
    virtual void QuitarCerosEnTablasDinamicas() = 0;
    // The columns of the tables' cells holding `marca` removed: a year
    // without figures has no column.
    virtual void QuitarColumnasCon(const QString &marca) { Q_UNUSED(marca) }
    virtual void setZoom(int porcentaje) = 0;
    // The placeholder removed and the Qt HTML put at its place; nothing when
    // the document lacks the placeholder.
    virtual void IncluirTextoHtml(const QString &Posicion, const QString &html)
    {
        Q_UNUSED(Posicion)
        Q_UNUSED(html)
    }

    // What the text step hands on; the break-even chart draws on the owner.
    virtual common::DrawingSurface *VD() = 0;
    virtual common::TextEditor *Texto() = 0;
    virtual common::TextEditor *TXHidden() = 0;
    virtual data::Recordset *TextoData() = 0;
    virtual common::DrawingSurfaceOwner *propietarioSuperficie() = 0;

    // A text the user typed (a company's name, a valuing company, a
    // description) for a placeholder. It is never read as a template: the
    // placeholder becomes a mark that no merge, picture or page-break pass
    // matches, and ponerTextosDelUsuario puts the texts in place of their
    // marks once those passes are over (each road calls it last, before
    // Combinar_Finalizado), so "@ventas@" or "@saltodepagina@" in a name
    // stands as typed; its control and direction characters print as
    // common::textoImprimible leaves them.
    // `comoTexto` puts it in with ReemplazarTexto instead of reemplazar. An
    // empty text is put in at once, as before (the placeholder stays, red).
    void reemplazarConTextoDelUsuario(const QString &marcador, const QString &texto, bool comoTexto = false);
    // A rich text the user wrote (a description, Qt HTML) in place of the
    // placeholder (removed), likewise never read as a template: its "@" stand
    // as a private mark until ponerTextosDelUsuario.
    void incluirTextoRicoDelUsuario(const QString &marcador, const QString &html);
    // First takes out every template placeholder the composition left and
    // names them in a warning; then puts the user's texts in.
    void ponerTextosDelUsuario();

Q_SIGNALS:
    void Descargado();
    void AntesGrabarFicheroAdjuntoPDF(QString *fichero);
    void MandarEmail(QString *fichero);

private:
    // reemplazar, or ReemplazarTexto when `comoTexto`.
    void poner(bool comoTexto, const QString &buscar, const QString &valor);

    struct TextoDelUsuario
    {
        QString marca;
        QString texto;
        bool comoTexto;
    };
    QList<TextoDelUsuario> m_textosUsuario;
    bool m_textosRicos = false;
};

class EspacioInforme;
class VentanaCapitalCirculante;

// The text step of a road: the store's "variables" table open (BPGC set
// on the store) and what GenerarTextoInforme hands the program's routine:
// the definition's objective and valuing company, the chosen analyses, a
// spare recordset, the window's parts and block append, the workspace's
// all-analyses flag and `MetodoPonderacion`.
struct PasoTexto
{
    std::unique_ptr<common::ReportVariableTable> variables;
    std::unique_ptr<data::Recordset> segundo;
    ArgumentosTextoInforme argumentos;
};
// Throws when the store cannot open the table.
PasoTexto prepararPasoTexto(EspacioInforme &espacio, InformeCamino &informe,
                            const DefinicionInforme &definicion, qint32 MetodoPonderacion);

// The period title of a report by the model's period code, `ano` the model's
// year and `textoPeriodo` its period text; none for a code outside 0 to 6
// (the report keeps its own).
std::optional<QString> TituloPeriodoInforme(int trimestre, int ano, const QString &textoPeriodo);

// A field's text; empty for an Empty or Null value.
QString textoCampo(const QVariant &valor);
// The PDF a report mails: "Analisis_Empresa_" + company + "_Periodo_" +
// period code + "_Año_" + year + " .pdf" (halvex's has no period part).
QString NombrePdfInforme(const QString &empresa, const QVariant &trimestre, int ano, bool conPeriodo = true);
// The year of the current model's "ano"; 0 without one.
int anoModelo(EspacioInforme &espacio);

// A road that stops: the report window's panel hidden, then the window
// unloaded (it refuses to close while its panel shows); failures ignored.
void cerrarInformeCamino(EspacioInforme &espacio);
// "Error en " + the road's procedure + ": " and the current error's
// description, critical icon.
void mostrarFalloCamino(const QString &procedimiento);

// Makes the program's report window for the road.
using CreadorInforme = std::function<std::unique_ptr<InformeCamino>(QWidget *owner)>;
// The real report window over the program's database objects and store of
// the current context; null when the context lacks them.
std::unique_ptr<InformeCamino> crearInformeAnalisis(QWidget *owner);

// What the program's road sees of the workspace during a generation.
class EspacioInforme
{
public:
    virtual ~EspacioInforme() = default;

    // A field of the current company / model; Empty without a current row.
    virtual QVariant empresa(QStringView campo) const = 0;
    virtual QVariant modelo(QStringView campo) const = 0;
    virtual data::Recordset &Analisisdata() = 0;
    // Step 5: the program's report window, shown over the workspace with
    // the company's name set; null when none can be made.
    virtual InformeCamino *abrirInforme() = 0;
    virtual InformeCamino *Analisis() = 0;
    virtual bool IncluirGraficosEvolucion() const = 0;
    virtual bool GenerarTodosLosAnalisis() const = 0;
    // The period text of the current model; it sets NumeroDiasPeriodo.
    virtual QString TextoPeriodoModelo() = 0;
    virtual qint32 NumeroDiasPeriodo() const = 0;
    virtual QWidget *ventana() = 0;
    virtual common::ProgramContext &contexto() = 0;
    virtual data::OConexionBasedatos &conexion() = 0;
};

// The program's own part of the report road, which each program plugs in.
class CaminoPrograma
{
public:
    virtual ~CaminoPrograma() = default;

    // Whether the selected model can be reported, asked before the open
    // report is replaced: false after saying why.
    virtual bool admiteModelo(EspacioInforme &espacio)
    {
        Q_UNUSED(espacio)
        return true;
    }
    // Steps 5 to 14 of the generation, after the workspace's checks: false
    // when the generation stops there (the road has closed what it opened).
    virtual bool generar(EspacioInforme &espacio, const DefinicionInforme &definicion) = 0;
    // Finishes the document: after the text when no data errors were listed,
    // or after the data-check list's Continuar.
    virtual void terminar(EspacioInforme &espacio) = 0;
    // The name of the PDF the report window mails.
    virtual QString nombrePdf(EspacioInforme &espacio) = 0;

    // Whether the road answers the models bar's "Análisis Patrimonial";
    // by default it does not (the command says it is not available).
    virtual bool ofreceAnalisisPatrimonial() const { return false; }
    // "Análisis Patrimonial" on the selected model, its chart in `ventana`:
    // false when it does not finish.
    virtual bool Command3_Click(EspacioInforme &espacio, VentanaCapitalCirculante &ventana)
    {
        Q_UNUSED(espacio)
        Q_UNUSED(ventana)
        return false;
    }
};

// quintara's working-capital window "Análisis Financiero Patrimonial".
class VentanaCapitalCirculante
{
public:
    virtual ~VentanaCapitalCirculante() = default;
    // The chart's title: the company and the last year valued.
    virtual void setTitulo(const QString &NombreEmpresaGrafico, const QString &AnoEmpresaGrafico) = 0;
    // Grafico_Click: the chart on its drawing surface, shown.
    virtual void Grafico_Click() = 0;
    virtual void setLabelempresa(const QString &texto) = 0;
    // Shown without waiting over `owner`, the focus on "Salir".
    virtual void mostrar(QWidget *owner) = 0;
};

} // namespace workspace
