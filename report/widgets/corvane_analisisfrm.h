#pragma once

#include "common/drawingsurfaceowner.h"
#include "report/conversorresidente.h"
#include "report/documentoinforme.h"
#include "report/ventanainforme.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QFont;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace common {
class DrawingSurface;
class ReportVariableStore;
} // namespace common

namespace ribbon {
class CommandBars;
class StatusBar;
} // namespace ribbon

namespace data {
class OConexionBasedatos;
class Recordset;
} // namespace data

namespace ribbon {
class CommandBars;
}

namespace report {

class ComandosInforme;
class EditorTexto;
class ReglaTexto;
class VistaTexto;

// The report window of the three analysis programs: the report document
// under its ruler, the progress panel that covers the window while a report
// is generated, the hidden editors, the text blocks and the drawing surface
// that the break-even chart borrows. Owners drive it through the members
// below (most of them the document's operations) and hear back through its
// events. The window unloads (and is deleted) when it closes.
class Corvane_AnalisisFRM : public QWidget, public VentanaInforme, public common::DrawingSurfaceOwner
{
    Q_OBJECT

public:
    // The database holding cuerpoanalisis, the program database (toc) and
    // the report variables; the rest comes from the current program context.
    Corvane_AnalisisFRM(data::OConexionBasedatos &textos, data::OConexionBasedatos &programa,
                        common::ReportVariableStore &variables, QWidget *parent = nullptr);
    explicit Corvane_AnalisisFRM(DocumentoInforme::Entradas entradas, QWidget *parent = nullptr);
    ~Corvane_AnalisisFRM() override;

    // The document and its public variables (Combinado, ApaisadoInt, ...).
    DocumentoInforme &documento();
    // The parts the owner reaches directly.
    EditorTexto &Texto();
    QFrame *CalculandoPeli() const;
    VistaTexto *vistaTexto() const;
    ReglaTexto *TXRuler1() const;
    common::DrawingSurface &VD();
    common::DrawingSurface &drawingSurface() override;

    // --- public members, in their order
    void InsertarFotografia(const QString &Posicion, const QString &NombreDibujo, qint16 ScaleX,
                            qint16 Scaley);
    bool ReemplazarTexto(const QString &Buscar, const QString &TextoReemplazar);
    void IncluirTextoenInforme(qint64 epigrafe, qint64 idanalisis);
    void IncluirTextoFromRecordset(const QString &Posicion, const data::Recordset &texto1,
                                   const QString &NombreCampoTexto);
    void CambiarMargenes(float Superior, float inferior, float izquierdo, float Derecho);
    void Apaisado();
    void IniciarCombinacion();
    void MostrarProgreso(qint32 maximo, qint32 valor, const QString &texto);
    void DescargarProgreso();
    void setValorProgreso(qint32 valor); // ValorProgreso
    void Combinar_Finalizado(bool CrearTocV);
    void Combinar_Click(bool PonerSaltosdePagina);
    void SaltosdePagina();
    void InicializarReglas();
    void CombinarVariables(bool QuitaralFinalPeli);
    void PrimeraPagina();
    void UltimaPagina();
    bool reemplazar(EditorTexto &ControlText, const QString &texto, const QString &treemplazar);
    // The page-header template of a report into the editor, in place of what
    // it held: Qt rich text, or else plain text. False, with the editor
    // emptied, when the file cannot be read or is too large.
    bool cargarCabecera(const QString &fichero);
    void CrearToc();
    void MostrarTexto(qint32 Idcontrat);
    bool IsTrueType(const QString &fname);
    void QuitarCerosEnTablasDinamicas();
    void CombinarVariasTablas(data::Recordset &ListaAnos, bool PornerPrimeraPagina);
    void AsociarRegla2Texto();

    // Whether the user changed the document since it was generated or last
    // saved with "Guardar"; descartarCambios forgets the changes, so that
    // the window then closes without asking.
    bool cambiosSinGuardar() const;
    void descartarCambios();
    // With changes not saved: asks whether to save them first (Sí saves
    // through "Guardar como"); true when the window may close.
    bool confirmarCierre();

    // The clipboard commands of the ribbon.
    void Pegar_Click();
    void CopiarSeleccion();
    void CortarSeleccion();

    // --- saving and Word output (salidainforme.cpp)
    // How long a save through the window's ready office goes before the
    // conversion panel shows (tests change it).
    static constexpr int EsperaPanelMs = 500;
    void setEsperaPanelMs(int ms) { m_esperaPanelMs = ms; }
    // Saves by the file name's extension; Filename comes back trimmed.
    bool SaveFile(QString &Filename);
    // The name "Guardar como" proposes: the program's report ("Plan
    // estratégico", "Plan de negocio", "Valoración"), the company (property
    // NombreEmpresa) and the year (property AnoInforme), made safe for a file
    // name, with `extension`.
    QString nombrePropuesto(const QString &extension) const;
    // Whether a printer is installed; the installed printers unless set.
    void setHayImpresora(std::function<bool()> hayImpresora);
    // The save-as command: the dialog proposes the type of the last file
    // saved in this run (Word at first); olvidarTipoGuardado goes back to it.
    void Seleccionartexto_Click();
    static void olvidarTipoGuardado();
    void Word_Click();

    // --- output: PDF, mail and printing (pdfinforme.cpp)
    // Writes "tmp" + milliseconds + ".pdf" in LocalPath_UAC and opens it.
    void AbrirEnPDF();
    // Writes the PDF to mail below "preview" and hands it to the owner.
    void EnviarPorEmail();
    // 0 print, 1 Word, 2 open as PDF, 3 mail, 4 save as; others nothing.
    void EjecutarAccionDocumento(int accion);
    void Imprimir_Click();
    void FilePrint();
    // --- end of output

    // The hooks of the document (VentanaInforme).
    void mostrarPanel(bool visible) override;
    bool panelVisible() const override;
    void mostrarProgreso(int maximo, int valor, const QString &texto) override;
    void textoProgreso(const QString &texto) override;
    void procesarEventos() override;
    void beep() override;
    void prepararCinta() override;

    // --- ribbon commands, status bar, zoom and editor area
    static qint32 Max(qint32 a, qint32 b) { return a > b ? a : b; }
    static qint32 Min(qint32 a, qint32 b) { return a < b ? a : b; }
    // The answers to the ribbon kit's notifications.
    ComandosInforme &comandos() const;
    // Once the kit exists: its notifications reach the commands, the status
    // bar's panes follow the editor and picClient fills its client area.
    void conectarComandos(ribbon::CommandBars &barras);

Q_SIGNALS:
    // The events, in their order. MandarEmail and AntesGrabarFicheroAdjuntoPDF
    // pass the file by pointer: connect them directly.
    void Descargado();
    void MandarEmail(QString *fichero);
    void AntesGrabarFicheroAdjuntoPDF(QString *fichero);
    void AntesGuardar();
    void AntesAbrirWord();
    void AntesAbrirPDF();
    void AntesEnviarEmail();
    void AntesImprimir();

public:
    // The office kept ready for this window's RTF and DOC saves: started in
    // the background when the window is first shown on a screen (or by this
    // call), ended with the window (salidainforme.cpp).
    void prepararConversor();
    ConversorResidente *conversorResidente() const { return m_conversor.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void construir();
    void Form_Load();
    void cargarImagenPanel();
    void ajustarPanel();
    void CerrarInforme();
    void Command4_Click();
    void actualizarRegla();
    void errorTexto(int numero, const QString &descripcion);
    void dejarDeSerPropietario();
    // Output commands end with the window in front again: a viewer, the
    // converter or a box over another window may have raised that one.
    void alFrente();

    DocumentoInforme::Entradas m_entradas;
    std::unique_ptr<DocumentoInforme> m_documento;
    std::unique_ptr<common::DrawingSurface> m_vd;
    std::unique_ptr<QFont> m_fuente; // IsTrueType's font object
    std::unique_ptr<ConversorResidente> m_conversor;
    int m_esperaPanelMs = EsperaPanelMs;
    bool m_reglaAsociada = false;
    bool m_descargado = false;
    bool m_cierreConfirmado = false;
    std::function<bool()> m_hayImpresora;
    // The save dialog with the proposed name; filterIndex as the dialog's.
    void guardarComo(int filterIndex, const QString &extension);
    // A size that shows a whole page width and most of the screen's height.
    void tamanoDePagina();

    // --- the ribbon and its set-up (cintainforme.cpp)
public:
    // The window's ribbon kit, made on first use; it shows nothing until
    // PrepararCinta has built its bars.
    ribbon::CommandBars *CommandBars();
    // The kit's status bar; null until CrearBarraEstado has made it.
    ribbon::StatusBar *StatusBar() const;
    // Percent; 100 from the creation of the status bar on.
    qint32 factorZoom() const;
    void setFactorZoom(qint32 zoom);

private:
    void PrepararCinta();
    void CrearCinta();
    void CargarIconos();
    void CrearBarraEstado();
    void CrearMenusContextuales();
    ribbon::CommandBars *m_commandBars = nullptr;
    ribbon::StatusBar *m_statusBar = nullptr;
    qint32 m_factorZoom = 100;
    // --- end of the ribbon

    // The previews written into the user's folder (tmp*.pdf, pre*.doc) for
    // the viewer to open; removed when the window goes.
    QStringList m_previas;

    QWidget *m_picClient = nullptr;
    ReglaTexto *m_regla = nullptr;
    VistaTexto *m_texto = nullptr;
    VistaTexto *m_txHidden = nullptr;
    VistaTexto *m_txTtexto = nullptr;
    QFrame *m_calculandoPeli = nullptr;
    QLabel *m_picture1 = nullptr;
    QProgressBar *m_progreso = nullptr;
    QLabel *m_textoint = nullptr;
    // The merge reports every variable: the panel shows the latest at most
    // every Intervalo ms (the first and the last at once), as each repaint
    // and relayout of the panel costs more than a variable.
    struct ProgresoPendiente
    {
        static constexpr int Intervalo = 50;
        int maximo = -1; // -1: the text alone
        int valor = 0;
        QString texto;
        bool hay = false;
    } m_pendiente;
    QElapsedTimer m_desdeProgreso;
    QTimer *m_temporizadorProgreso = nullptr;
    void progresoAlPanel(int maximo, int valor, const QString &texto);
    void aplicarProgreso();
    QPushButton *m_command4 = nullptr;

    // --- ribbon commands, status bar, zoom and editor area
    void crearComandos();
    ComandosInforme *m_comandos = nullptr;
};

} // namespace report
