// The real report window behind the report road's interface.
#include "workspace/widgets/caminoinforme.h"

#include "common/comprobacionhtml.h"
#include "common/drawingsurface.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/programcontext.h"
#include "common/reportvariables.h"
#include "common/texteditor.h"
#include "common/variants.h"
#include "data/recordset.h"
#include "report/editortexto.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "workspace/periodomodelo.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPointer>

namespace workspace {

InformeCamino::~InformeCamino() = default;

// One entry for the two ways of replacing, so that a text put off until later goes in by the same
// way as its marker. The results of both calls are dropped: the caller does not hear how the
// replacement went.
void InformeCamino::poner(bool comoTexto, const QString &buscar, const QString &valor)
{
    if (comoTexto)
        ReemplazarTexto(buscar, valor);
    else
        reemplazar(buscar, valor);
}

// The user's text is not written yet. A private mark takes the marker's place, and
// ponerTextosDelUsuario swaps it for the text once the template is filled. A name such as "@ano@"
// would otherwise be taken for a placeholder by a later pass.
void InformeCamino::reemplazarConTextoDelUsuario(const QString &marcador, const QString &texto,
                                                 bool comoTexto)
{
    // A blank text holds nothing that a later pass could mistake for a placeholder, so it goes in
    // directly.
    if (texto.trimmed().isEmpty()) {
        poner(comoTexto, marcador, texto);
        return;
    }
    // Private-use characters: no template placeholder ("@…@", "#…#") holds them.
    const QString marca = QChar(0xE000) + QString::number(m_textosUsuario.size()) + QChar(0xE001);
    // A page break or a direction override in a stored name would break
    // the report or show the name reversed: they print as blanks or not at all.
    m_textosUsuario.append({ marca, common::textoImprimible(texto), comoTexto });
    // The number in the mark is the size of the list before the append: 0, 1, 2 and so on. The
    // closing character keeps mark 1 from matching the beginning of mark 10.
    poner(comoTexto, marcador, marca);
}

namespace {

// Stands for "@" in a user's rich text until the template passes are over.
constexpr QChar ArrobaDelUsuario = QChar(0xE002);

// A placeholder of the templates: "@", at most 80 characters on one line
// without another "@", then "@".
bool esMarcador(const QString &texto)
{
    // With both "@" counted, 3 to 82 characters mean a name of 1 to 80, so "@@" is not a
    // placeholder. That the first and last characters are "@" is the caller's part; it is not
    // checked here.
    if (texto.size() < 3 || texto.size() > 82)
        return false;
    // Runs over the inner characters only, leaving out the "@" at either end.
    for (qsizetype i = 1; i + 1 < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u'@' || c == u'\n' || c == u'\t' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator
            || c == QChar::ObjectReplacementCharacter)
            return false;
    }
    return true;
}

// The template placeholders still in the document once it is composed (the
// user's own texts are not in it yet): each is taken out, and the list says
// which, in the order met, each once.
QStringList quitarMarcadoresSobrantes(common::TextEditor &texto)
{
    QStringList quitados;
    int desde = 0;
    for (int a = texto.find(QStringLiteral("@"), desde); a >= 0; a = texto.find(QStringLiteral("@"), desde)) {
        const int b = texto.find(QStringLiteral("@"), a + 1);
        // A last "@" without a partner cannot be a placeholder and stays in the text.
        if (b < 0)
            break;
        texto.setSelectionStart(a);
        // Both "@" belong to the selection: found at 5 and 9, they make a length of 5.
        texto.setSelectionLength(b - a + 1);
        const QString marca = texto.selectedText();
        if (!esMarcador(marca)) {
            // The closing "@" of a rejected pair may open the next one. In "a@b", line break,
            // "c@x@" the pair at 1 and 5 is refused for the break; the search goes on from 5 and
            // finds "@x@".
            desde = b;
            continue;
        }
        texto.deleteSelection();
        // Each occurrence is deleted, but its name goes into the list once.
        if (!quitados.contains(marca))
            quitados << marca;
        // What followed the placeholder has moved up to this position, so the search resumes here
        // and not behind it.
        desde = a;
    }
    return quitados;
}

} // namespace

// Rich text goes in at once, unlike the plain texts, so its "@" signs are masked instead: no pair
// of them can look like a placeholder to the later passes. The flag is raised only if there was
// something to mask, and ponerTextosDelUsuario then turns the signs back.
void InformeCamino::incluirTextoRicoDelUsuario(const QString &marcador, const QString &html)
{
    QString protegido = html;
    if (protegido.contains(QLatin1Char('@'))) {
        protegido.replace(QLatin1Char('@'), ArrobaDelUsuario);
        m_textosRicos = true;
    }
    IncluirTextoHtml(marcador, protegido);
}

// Belongs after the last template pass. The order inside matters as well: leftover placeholders go
// first, then the user's texts come in, then the masked "@" signs return. In another order, an
// "@…@" written by the user would be deleted and reported as a leftover.
void InformeCamino::ponerTextosDelUsuario()
{
    // Without an editor there is nothing to search, but the list and the flag below are still
    // reset.
    if (common::TextEditor *texto = Texto()) {
        // Whatever the model's data did not fill is named, not printed.
        const QStringList sobrantes = quitarMarcadoresSobrantes(*texto);
        if (!sobrantes.isEmpty())
            common::msgBox(QStringLiteral("El informe tiene datos que no se han podido rellenar y se han dejado "
                                          "en blanco: %1. Revise los datos del modelo y genere de nuevo el "
                                          "informe.")
                               .arg(sobrantes.join(QStringLiteral(", "))),
                           common::vbExclamation);
    }
    for (const TextoDelUsuario &t : std::as_const(m_textosUsuario))
        poner(t.comoTexto, t.marca, t.texto);
    // Emptied so that a second call does not repeat the work; the numbering of the marks starts
    // again from 0.
    m_textosUsuario.clear();
    if (m_textosRicos)
        ReemplazarTexto(QString(ArrobaDelUsuario), QStringLiteral("@"));
    m_textosRicos = false;
}

namespace {

// Passes the calls of the report road on to the real window. The window is watched and not owned:
// the QPointer turns null by itself if the window is destroyed elsewhere, for instance with its
// parent. That is why the methods test it first; without a window, actions do nothing and queries
// answer false or null, except confirmarCierre.
class InformeAnalisis final : public InformeCamino
{
public:
    explicit InformeAnalisis(report::Corvane_AnalisisFRM *ventana)
        : m_ventana(ventana)
    {
        // Signal to signal: whoever listens to the road's interface hears the window without
        // knowing its class.
        connect(ventana, &report::Corvane_AnalisisFRM::Descargado, this, &InformeCamino::Descargado);
        connect(ventana, &report::Corvane_AnalisisFRM::AntesGrabarFicheroAdjuntoPDF, this,
                &InformeCamino::AntesGrabarFicheroAdjuntoPDF);
        connect(ventana, &report::Corvane_AnalisisFRM::MandarEmail, this, &InformeCamino::MandarEmail);
    }
    ~InformeAnalisis() override
    {
        if (m_ventana) {
            // Disconnected before closing, so that the signals of the closing window do not come
            // out of an object that is already being destroyed. The panel and the pending changes
            // are then cleared for the same reason as in descargar.
            disconnect(m_ventana, nullptr, this, nullptr);
            m_ventana->mostrarPanel(false);
            m_ventana->descartarCambios();
            m_ventana->close();
        }
    }

    void mostrar(QWidget *owner) override
    {
        if (!m_ventana)
            return;
        // Changing the parent hides a widget, and without the Qt::Window flag it would become a
        // part embedded in the new owner. The show below is therefore needed also for a window
        // that was already visible.
        if (owner && m_ventana->parentWidget() != owner)
            m_ventana->setParent(owner, Qt::Window);
        m_ventana->show();
        m_ventana->raise();
    }
    // Unlike the destructor, this leaves the signals connected, so listeners still receive
    // Descargado when the window emits it.
    void descargar() override
    {
        if (!m_ventana)
            return;
        // The window refuses to close while its panel shows; its owner
        // asked about the changes.
        m_ventana->mostrarPanel(false);
        m_ventana->descartarCambios();
        m_ventana->close();
    }
    bool cambiosSinGuardar() const override { return m_ventana && m_ventana->cambiosSinGuardar(); }
    // With no window left there is nothing to ask, so the answer is true and the caller may go on
    // closing.
    bool confirmarCierre() override { return !m_ventana || m_ventana->confirmarCierre(); }
    void mostrarPanel(bool visible) override
    {
        if (!m_ventana)
            return;
        m_ventana->mostrarPanel(visible);
        // The panel may be covered by widgets beside it, so it is brought to the front each time
        // it is shown; the pointer may be null.
        if (visible && m_ventana->CalculandoPeli())
            m_ventana->CalculandoPeli()->raise();
    }
    bool cargarCabecera(const QString &fichero) override
    {
        return m_ventana && m_ventana->cargarCabecera(fichero);
    }
    void setTipoActividad(int tipo) override
    {
        if (m_ventana)
            m_ventana->documento().TipoActividad = qint16(tipo);
    }
    void setTituloPeriodo(const QString &titulo) override
    {
        if (m_ventana)
            m_ventana->documento().TituloPeriodo = titulo;
    }
    void setIncluirGraficosEvolucion(bool incluir) override
    {
        if (m_ventana)
            m_ventana->documento().IncluirGraficosEvolucion = incluir;
    }
    void setNombreEmpresa(const QString &nombre) override
    {
        // Set by property name, which the compiler does not check: a misspelt name would only
        // create a dynamic property that nobody reads. The same holds for AnoInforme.
        if (m_ventana)
            m_ventana->setProperty("NombreEmpresa", nombre);
    }
    void setAnoInforme(int ano) override
    {
        if (m_ventana)
            m_ventana->setProperty("AnoInforme", ano);
    }
    void InsertarFotografia(const QString &Posicion, const QString &NombreDibujo, qint16 ScaleX,
                            qint16 Scaley) override
    {
        if (m_ventana)
            m_ventana->InsertarFotografia(Posicion, NombreDibujo, ScaleX, Scaley);
    }
    bool reemplazar(const QString &texto, const QString &treemplazar) override
    {
        // Works on the main text, which is handed over explicitly, whereas ReemplazarTexto leaves
        // the choice of place to the window.
        return m_ventana && m_ventana->reemplazar(m_ventana->Texto(), texto, treemplazar);
    }
    bool ReemplazarTexto(const QString &Buscar, const QString &TextoReemplazar) override
    {
        return m_ventana && m_ventana->ReemplazarTexto(Buscar, TextoReemplazar);
    }
    void Combinar_Click(bool PonerSaltosdePagina) override
    {
        if (m_ventana)
            m_ventana->Combinar_Click(PonerSaltosdePagina);
    }
    void SaltosdePagina() override
    {
        if (m_ventana)
            m_ventana->SaltosdePagina();
    }
    void Combinar_Finalizado(bool CrearTocV) override
    {
        if (m_ventana)
            m_ventana->Combinar_Finalizado(CrearTocV);
    }
    void limpiarVD() override
    {
        if (m_ventana)
            m_ventana->VD().clear();
    }
    void setMargenes(double izquierdo, double derecho, double superior) override
    {
        if (!m_ventana)
            return;
        report::EditorTexto &texto = m_ventana->Texto();
        texto.setPageMarginL(izquierdo);
        texto.setPageMarginR(derecho);
        texto.setPageMarginT(superior);
    }
    void setMargenInferior(double inferior) override
    {
        if (m_ventana)
            m_ventana->Texto().setPageMarginB(inferior);
    }
    void setMargenDerecho(double derecho) override
    {
        if (m_ventana)
            m_ventana->Texto().setPageMarginR(derecho);
    }
    void maximizar() override
    {
        if (m_ventana)
            m_ventana->showMaximized();
    }
    void CombinarVariasTablas(bool PornerPrimeraPagina) override
    {
        if (!m_ventana)
            return;
        // The call needs a recordset argument; this one is never opened and lives only as long as
        // the call.
        data::Recordset sinAnos;
        m_ventana->CombinarVariasTablas(sinAnos, PornerPrimeraPagina);
    }
    void QuitarCerosEnTablasDinamicas() override
    {
        if (m_ventana)
            m_ventana->QuitarCerosEnTablasDinamicas();
    }
    void QuitarColumnasCon(const QString &marca) override
    {
        if (m_ventana)
            m_ventana->documento().QuitarColumnasCon(marca);
    }
    void IncluirTextoenInforme(qint64 epigrafe, qint64 idanalisis) override
    {
        if (m_ventana)
            m_ventana->IncluirTextoenInforme(epigrafe, idanalisis);
    }
    void IncluirTextoHtml(const QString &Posicion, const QString &html) override
    {
        if (m_ventana)
            m_ventana->documento().IncluirTextoHtml(Posicion, html);
    }
    void setZoom(int porcentaje) override
    {
        if (!m_ventana)
            return;
        // The window's own factor and the editor's zoom are set together so that they do not drift
        // apart.
        m_ventana->setFactorZoom(porcentaje);
        m_ventana->Texto().setZoom(porcentaje);
    }
    common::DrawingSurface *VD() override { return m_ventana ? &m_ventana->VD() : nullptr; }
    common::TextEditor *Texto() override { return m_ventana ? &m_ventana->Texto() : nullptr; }
    common::TextEditor *TXHidden() override
    {
        return m_ventana ? &m_ventana->documento().TXHidden() : nullptr;
    }
    // This road has no text data list, so a routine gets a null TextoData from prepararPasoTexto
    // and must not count on it.
    data::Recordset *TextoData() override { return nullptr; }
    common::DrawingSurfaceOwner *propietarioSuperficie() override { return m_ventana.data(); }

private:
    QPointer<report::Corvane_AnalisisFRM> m_ventana;
};

} // namespace

// Makes the period title from the model's code: 3 with 2024 gives "Tercer Trimestre del Año 2024".
// A code outside 0 to 6 gives no value, so the caller can tell it from an empty title.
std::optional<QString> TituloPeriodoInforme(int trimestre, int ano, const QString &textoPeriodo)
{
    const QString year = QString::number(ano);
    switch (trimestre) {
    case 0:
        return QStringLiteral("Trimestre inicial del Año ") + year;
    case 1:
        return QStringLiteral("Primer Trimestre del Año ") + year;
    case 2:
        return QStringLiteral("Segundo Trimestre del Año ") + year;
    case 3:
        return QStringLiteral("Tercer Trimestre del Año ") + year;
    case 4:
        return QStringLiteral("Cuarto Trimestre del Año ") + year;
    case 5:
        return QStringLiteral("Año ") + year;
    case 6:
        // A range of dates carries its own years in the text, so `ano` is not used here.
        return QStringLiteral("Periodo de Análisis ") + textoPeriodo;
    default:
        return std::nullopt;
    }
}

// Null and unset values both become an empty text, while a stored 0 stays "0".
QString textoCampo(const QVariant &v)
{
    return common::isNullValue(v) || !v.isValid() ? QString() : v.toString();
}

// 0 stands for a model without a readable date; callers must not take it for a year.
int anoModelo(EspacioInforme &e)
{
    const std::optional<QDate> ano = fechaModelo(e.modelo(u"ano"));
    return ano ? ano->year() : 0;
}

// Gathers what the text step needs. The arguments hold plain pointers to the objects that the
// returned value owns, so it must be kept until the step has ended; the report and the workspace
// must live that long too. Moving the result is harmless, because the objects pointed to stay
// where they are.
PasoTexto prepararPasoTexto(EspacioInforme &e, InformeCamino &informe, const DefinicionInforme &definicion,
                            qint32 MetodoPonderacion)
{
    common::ProgramContext &contexto = e.contexto();
    PasoTexto paso;
    // A context without a variables store is accepted and leaves `variables` null. A store that
    // cannot be opened is an error and throws with its own text.
    if (contexto.variablesInformes) {
        QString error;
        paso.variables = contexto.variablesInformes->open(0, &error);
        if (!paso.variables)
            throw std::runtime_error(error.toStdString());
        // Set on the store itself because the routine reads the flag there; the copy in the
        // arguments does not reach it.
        contexto.variablesInformes->BPGC = true;
    }
    paso.segundo = std::make_unique<data::Recordset>();
    ArgumentosTextoInforme &a = paso.argumentos;
    a.programa = contexto.program();
    a.BPGC = true;
    a.valores.Objetivo = QString::number(definicion.Objetivo);
    a.valores.EmpresaValoradora = definicion.EmpresaValoradora;
    a.valores.variables = paso.variables.get();
    a.valores.Analisisdata = &e.Analisisdata();
    a.valores.segundoRecordset = paso.segundo.get();
    a.valores.VD = informe.VD();
    a.valores.Texto = informe.Texto();
    a.valores.TXHidden = informe.TXHidden();
    a.valores.TextoData = informe.TextoData();
    // The report also serves as the target of the text blocks: what a routine appends through
    // AnadirTexto arrives at the window's IncluirTextoenInforme.
    a.valores.bloques = &informe;
    a.valores.GenerarTodosLosAnalisis = e.GenerarTodosLosAnalisis();
    a.valores.MetodoPonderacion = MetodoPonderacion;
    a.valores.trimestre = e.modelo(u"trimestre");
    a.valores.TipoActividad = e.empresa(u"tipoactividad");
    return paso;
}

// Returns null when the context lacks the connection or the variables store, since the window
// takes both by reference. The caller has to check for it.
std::unique_ptr<InformeCamino> crearInformeAnalisis(QWidget *owner)
{
    common::ProgramContext &contexto = common::ProgramContext::current();
    if (!contexto.Miconexion || !contexto.variablesInformes)
        return nullptr;
    auto *ventana = new report::Corvane_AnalisisFRM(*contexto.Miconexion, *contexto.Miconexion,
                                                    *contexto.variablesInformes, owner);
    // Makes it a window of its own although it has a parent; the parent still destroys it with
    // itself.
    ventana->setWindowFlag(Qt::Window);
    return std::make_unique<InformeAnalisis>(ventana);
}

void cerrarInformeCamino(EspacioInforme &e)
{
    // Closing is a clean-up step that may run after another failure, so nothing thrown here leaves
    // the function.
    try {
        if (InformeCamino *informe = e.Analisis()) {
            informe->mostrarPanel(false);
            // Lets the hiding of the panel take effect before the window closes. Other handlers
            // may run at this point, and again after descargar.
            QCoreApplication::processEvents();
            informe->descargar();
            QCoreApplication::processEvents();
        }
    } catch (...) { }
}

void mostrarFalloCamino(const QString &procedimiento)
{
    common::msgBox(QStringLiteral("Error en ") + procedimiento + QStringLiteral(": ")
                       + common::currentErrorDescription(),
                   common::vbCritical);
}

// With "Norte", 3, 2024 and the period the name is "Analisis_Empresa_Norte_Periodo_3_Año_2024
// .pdf": the period goes in as its code, not as its text, and the blank before the extension is
// part of the name. A null period leaves its place empty but keeps "_Periodo_".
QString NombrePdfInforme(const QString &empresa, const QVariant &trimestre, int ano, bool conPeriodo)
{
    QString nombre = QStringLiteral("Analisis_Empresa_") + empresa;
    if (conPeriodo)
        nombre += QStringLiteral("_Periodo_") + textoCampo(trimestre);
    return nombre + QStringLiteral("_Año_") + QString::number(ano) + QStringLiteral(" .pdf");
}

} // namespace workspace
