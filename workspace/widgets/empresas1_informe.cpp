// The report road of the companies workspace: the report command and its
// checks, the report-definition dialog, the generation and its guard, the
// data-check list's exits and the report window's events. The program's own
// part (generation, finishing, PDF name) is its CaminoPrograma.
#include "workspace/widgets/empresas1.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/nodisponible.h"
#include "common/programcontext.h"
#include "common/reportvariables.h"
#include "common/variants.h"
#include "data/oconexionbasedatos.h"
#include "data/widgets/erroresfrm.h"
#include "data/widgets/frm_email.h"
#include "workspace/periodomodelo.h"
#include "workspace/widgets/panelmodelos.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>

namespace workspace {

namespace {

// Reads a field without throwing for a closed recordset, a missing row or an unknown field: each
// gives an invalid QVariant. Callers either test isValid or convert it, which yields 0 or an empty
// string.
QVariant campo(const data::Recordset &rs, QStringView nombre)
{
    if (!rs.isOpen() || !rs.hasCurrentRow() || !rs.hasField(nombre))
        return QVariant();
    return rs.value(nombre);
}

} // namespace

// What the program's road sees of this window.
class Empresas1::Espacio final : public QObject, public EspacioInforme
{
public:
    // A child of the window, so it is deleted with it and the reference it keeps stays valid for
    // its whole life.
    explicit Espacio(Empresas1 &w)
        : QObject(&w)
        , m_w(w)
    { }

    QVariant empresa(QStringView nombre) const override { return campo(m_w.m_empresas, nombre); }
    QVariant modelo(QStringView nombre) const override { return campo(m_w.Modelos(), nombre); }
    data::Recordset &Analisisdata() override { return m_w.Analisisdata(); }
    // Closes the report still open, makes a new one and hands back a pointer that the window owns,
    // not the caller. The window's own creator is used when one was set, and crearInformeAnalisis
    // otherwise. A null result leaves the window without a report.
    InformeCamino *abrirInforme() override
    {
        m_w.descargarInforme();
        const CreadorInforme &crear = m_w.m_creadorInforme;
        std::unique_ptr<InformeCamino> informe = crear ? crear(&m_w) : crearInformeAnalisis(&m_w);
        if (!informe)
            return nullptr;
        // Taken before the move below, after which the unique_ptr is empty.
        InformeCamino *p = informe.get();
        connect(p, &InformeCamino::Descargado, &m_w, &Empresas1::Analisis_Descargado);
        connect(p, &InformeCamino::AntesGrabarFicheroAdjuntoPDF, &m_w,
                &Empresas1::Analisis_AntesGrabarFicheroAdjuntoPDF);
        connect(p, &InformeCamino::MandarEmail, &m_w, &Empresas1::Analisis_MandarEmail);
        // Stored before the report is filled in and shown, so that Analisis() and the slots
        // already find it if showing it raises a signal.
        m_w.m_analisis = std::move(informe);
        p->setNombreEmpresa(empresa(u"nombre").toString());
        p->setAnoInforme(anoModelo(*this));
        p->mostrar(&m_w);
        return p;
    }
    InformeCamino *Analisis() override { return m_w.m_analisis.get(); }
    bool IncluirGraficosEvolucion() const override { return m_w.IncluirGraficosEvolucion; }
    bool GenerarTodosLosAnalisis() const override { return m_w.GenerarTodosLosAnalisis; }
    QString TextoPeriodoModelo() override { return m_w.TextoPeriodoModelo(); }
    qint32 NumeroDiasPeriodo() const override { return m_w.NumeroDiasPeriodo; }
    QWidget *ventana() override { return &m_w; }
    common::ProgramContext &contexto() override { return m_w.m_contexto; }
    data::OConexionBasedatos &conexion() override { return m_w.m_conexion; }

private:
    Empresas1 &m_w;
};

// Made on first use and then kept. terminarInforme and the PDF name handler test m_espacio
// directly instead, so they do nothing when no road was ever run.
EspacioInforme &Empresas1::espacioInforme()
{
    if (!m_espacio)
        m_espacio = new Espacio(*this);
    return *m_espacio;
}

// Takes ownership and destroys the road held before. A null one makes the report command answer
// that it is not available.
void Empresas1::setCaminoInforme(std::unique_ptr<CaminoPrograma> camino)
{
    m_camino = std::move(camino);
}

// Hands the command to the program's road, if that road offers it and m_capitalCirculante is
// there. The edits of the models are confirmed first, so the road reads the values on screen.
void Empresas1::Command3_Click()
{
    CaminoPrograma *camino = m_camino.get();
    if (!camino || !camino->ofreceAnalisisPatrimonial() || !m_capitalCirculante) {
        common::mostrarNoDisponible();
        return;
    }
    // The valuation a generation runs would be valued over.
    if (m_generando) {
        common::msgBox(TextoGenerando.toString(), common::vbInformation);
        return;
    }
    ConfirmarEdicionModelos();
    EspacioInforme &espacio = espacioInforme();
    // Stops only when there is a company without a current model; with no company at all the call
    // goes on to the road.
    if (espacio.empresa(u"idempresa").isValid() && !espacio.modelo(u"idano").isValid()) {
        common::msgBox(TextoSinModeloActual.toString(), common::vbExclamation);
        return;
    }
    // Disabled during the call so that it cannot be started twice. The guarded pointer turns null
    // if the button is destroyed meanwhile, and then enabling it is skipped.
    const QPointer<QPushButton> boton = m_panel->Command3();
    if (boton)
        boton->setEnabled(false);
    camino->Command3_Click(espacio, *m_capitalCirculante);
    if (boton)
        boton->setEnabled(true);
}

// Replaces the way abrirInforme makes its report; an empty function brings back
// crearInformeAnalisis.
void Empresas1::setCreadorInforme(CreadorInforme creador)
{
    m_creadorInforme = std::move(creador);
}

// Stores what is being typed in the panel before the models are read. A failure is swallowed, so
// the command that called it goes on with the values already stored.
void Empresas1::ConfirmarEdicionModelos()
{
    try {
        if (m_panel)
            m_panel->ConfirmarEdicionModelos();
    } catch (...) { }
}

// Gives the text of the current model's period and, as a side effect, stores its length in
// NumeroDiasPeriodo, which the road reads through Espacio. The road must therefore ask for the
// text before the days. When there is no period the text is empty and the earlier number of days
// stays.
QString Empresas1::TextoPeriodoModelo()
{
    const data::Recordset &modelos = Modelos();
    if (!modelos.isOpen() || !modelos.hasCurrentRow())
        return QString();
    try {
        const std::optional<PeriodoModelo> periodo
            = workspace::TextoPeriodoModelo(m_contexto.program(), campo(modelos, u"trimestre"),
                                            campo(modelos, u"fechainicio"), campo(modelos, u"fechafinal"));
        if (!periodo)
            return QString();
        NumeroDiasPeriodo = periodo->dias;
        return periodo->texto;
    } catch (...) {
        return QString();
    }
}

// Checks that a company, a model and a road exist, in that order, and opens the definition dialog.
// Nothing is generated here: that starts in DefinirInforme_Aceptar.
void Empresas1::GenerarAnalisisBoton_Click(int Index)
{
    Q_UNUSED(Index);
    if (m_generando) {
        common::msgBox(TextoGenerando.toString(), common::vbInformation);
        return;
    }
    if (!esHalvex())
        ConfirmarEdicionModelos();
    try {
        if (!m_empresas.isOpen() || !m_empresas.hasCurrentRow()) {
            common::msgBox(TextoSinEmpresas.toString(), common::vbInformation);
            if (!esHalvex() && m_panel)
                m_panel->mostrarSolapa(false);
            return;
        }
        const QString nombre = m_empresas.value(u"nombre").toString();
        const data::Recordset &modelos = Modelos();
        if (!modelos.isOpen() || !modelos.hasCurrentRow()) {
            common::msgBox(TextoSinModelos.toString().arg(nombre), common::vbExclamation);
            return;
        }
        // The program's own road, which each analysis program plugs in; a
        // workspace without one has no report to make.
        if (!m_camino) {
            common::mostrarNoDisponible();
            return;
        }
        // A dialog that is still there is filled in again and brought to the front instead of
        // being made twice. Without a local catalogue it works on the main connection.
        if (!m_definirInforme) {
            data::OConexionBasedatos *catalogo = m_contexto.baseDatosLocal;
            auto *dialogo
                = new DefinirInformeFRM(m_contexto, m_conexion, catalogo ? *catalogo : m_conexion, this);
            dialogo->setAttribute(Qt::WA_DeleteOnClose);
            connect(dialogo, &DefinirInformeFRM::GrupodeInformes, this,
                    &Empresas1::DefinirInforme_GrupodeInformes);
            connect(dialogo, &DefinirInformeFRM::Aceptar, this, &Empresas1::DefinirInforme_Aceptar);
            m_definirInforme = dialogo;
        }
        const bool quintara = m_contexto.program() == common::ProgramId::Quintara;
        const QVariant actividad = m_empresas.value(u"tipoactividad");
        const QVariant ano = campo(modelos, u"ano");
        // Absent values get neutral ones: no year gives an invalid date, and a null activity gives
        // 1, although a stored 0 stays 0. Only quintara passes the objective and the two company
        // names of its model; the others pass 1 and empty texts.
        m_definirInforme->Inicializar(
            m_empresas.value(u"idempresa").toLongLong(), nombre, fechaModelo(ano).value_or(QDate()),
            campo(modelos, u"trimestre").toInt(), campo(modelos, u"idano").toLongLong(),
            common::isNullValue(actividad) || !actividad.isValid() ? 1 : actividad.toInt(),
            m_contexto.variablesInformes && m_contexto.variablesInformes->BPGC,
            quintara ? campo(modelos, u"objetivo").toInt() : 1,
            quintara ? campo(modelos, u"empresavaloradora").toString() : QString(),
            quintara ? campo(modelos, u"empresacompradora").toString() : QString());
        m_definirInforme->show();
        m_definirInforme->raise();
        // With the keyboard too: the keys typed next, Escape among them, are its own.
        m_definirInforme->activateWindow();
    } catch (...) {
        common::msgBox(QStringLiteral("Error en GenerarAnalisis: ") + common::currentErrorDescription(),
                       common::vbCritical);
    }
}

// Gathers the dialog's choices and starts the generation. The running check is repeated because
// the dialog does not block its caller, so a generation may have begun since it opened. The
// graphics choice is kept twice: in the window for Espacio and in the definition for the road.
void Empresas1::DefinirInforme_Aceptar(QString &idmodelos, qint32 &NumPeriodos, bool &incluirGraficos,
                                       int &Objetivo, QString &EmpresaValoradora)
{
    if (m_generando) {
        common::msgBox(TextoGenerando.toString(), common::vbInformation);
        return;
    }
    IncluirGraficosEvolucion = incluirGraficos;
    DefinicionInforme definicion;
    definicion.idmodelos = idmodelos;
    definicion.NumPeriodos = NumPeriodos;
    definicion.IncluirGraficosEvolucion = incluirGraficos;
    definicion.Objetivo = Objetivo;
    definicion.EmpresaValoradora = EmpresaValoradora;
    GenerarInforme(definicion);
}

// Closes the open report without hearing from it. m_analisis is emptied first, so a nested call
// finds nothing to do, and the disconnect keeps Descargado away from Analisis_Descargado. The
// report is destroyed when the local pointer ends.
void Empresas1::descargarInforme()
{
    if (!m_analisis)
        return;
    std::unique_ptr<InformeCamino> informe = std::move(m_analisis);
    disconnect(informe.get(), nullptr, this, nullptr);
    informe->descargar();
}

// Returns the list of data errors, or null when none has been made, and connects its three exits
// the first time it is met.
data::ErroresFRM *Empresas1::erroresConectados()
{
    // The list is made by the first finding: without one there is nothing to show.
    data::ErroresFRM *errores = data::ErroresFRM::hayInstancia() ? data::ErroresFRM::instancia() : nullptr;
    // m_errores is emptied after each run, so the same list can pass this test again;
    // Qt::UniqueConnection then prevents each slot from being called twice.
    if (errores && errores != m_errores) {
        m_errores = errores;
        connect(errores, &data::ErroresFRM::Continuar, this, &Empresas1::Errores_Continuar,
                Qt::UniqueConnection);
        connect(errores, &data::ErroresFRM::SaliryRevisar, this, &Empresas1::Errores_SaliryRevisar,
                Qt::UniqueConnection);
        connect(errores, &data::ErroresFRM::descargado, this, &Empresas1::Errores_Descargado,
                Qt::UniqueConnection);
    }
    return errores;
}

// Says whether the generation may go on. With no open report it agrees without asking; otherwise
// only Yes does.
bool Empresas1::sustituirInformeAbierto()
{
    if (!m_analisis)
        return true;
    const bool cambios = m_analisis->cambiosSinGuardar();
    common::MessageRequest r;
    r.icon = common::MessageIcon::Question;
    r.buttons = common::MessageButtons::YesNo;
    // Changes to lose: the safe answer is the default.
    r.defaultButton = cambios ? common::MessageDefaultButton::Second : common::MessageDefaultButton::First;
    r.text = cambios ? QStringLiteral("El informe abierto tiene cambios sin guardar. Al generar el nuevo informe "
                                      "se cerrará y esos cambios se perderán. ¿Desea generar el nuevo informe?")
                     : QStringLiteral("Al generar el nuevo informe se cerrará el informe abierto. ¿Desea generar "
                                      "el nuevo informe?");
    return common::messages()->message(r) == common::MessageAnswer::Yes;
}

// Runs one generation, from closing the old report to finishing the new one, or leaves it waiting
// on the error list. The order matters: the refusal by the road and the user's answer come before
// descargarInforme, so up to there the open report is untouched.
void Empresas1::GenerarInforme(const DefinicionInforme &definicion)
{
    // A model the road refuses leaves the open report as it is.
    if (m_camino && Modelos().absolutePosition() >= 0 && !m_camino->admiteModelo(espacioInforme()))
        return;
    // A new report replaces the open one: the user says so first.
    if (!sustituirInformeAbierto())
        return;
    // One generation at a time, until it finishes, stops or the list is left.
    struct Fin
    {
        Empresas1 &w;
        // Runs on each way out, early returns and exceptions included. While the error list waits,
        // m_generando stays up, and Errores_Continuar or salirYRevisar lowers it later.
        ~Fin()
        {
            if (!w.m_esperandoErrores)
                w.m_generando = false;
        }
    } fin { *this };
    m_generando = true;
    try {
        // Step 1: the report of an earlier generation goes.
        descargarInforme();
        // Steps 2 to 4: the analyses and the model.
        // The re-read makes the first row current: whether the user's list
        // had a current row is known before it.
        data::Recordset &analisis = Analisisdata();
        // An open list at position -1 gives false, and the value stays false although requery then
        // makes the first row current, so the user is sent to choose an analysis. A closed list
        // counts as true, because releerAnalisis is about to open it.
        const bool habiaActual = !analisis.isOpen() || analisis.absolutePosition() >= 0;
        if (analisis.isOpen())
            analisis.requery();
        else
            releerAnalisis();
        if (!analisis.isOpen() || analisis.recordCount() == 0) {
            common::msgBox(TextoSinAnalisis.toString(), common::vbInformation);
            return;
        }
        if (!habiaActual || analisis.absolutePosition() < 0) {
            common::msgBox(TextoSinAnalisisActual.toString(), common::vbExclamation);
            añadirAnalisis_Click(1);
            return;
        }
        if (Modelos().absolutePosition() < 0) {
            common::msgBox(TextoSinModeloActual.toString(), common::vbExclamation);
            return;
        }
        if (!m_camino)
            return;
        // The data-check list of a run before, if one is still there; the
        // list empties itself when the run's first finding makes it.
        erroresConectados();
        // A false result ends the run without a message from here.
        if (!m_camino->generar(espacioInforme(), definicion))
            return;
        // Step 15: the listed errors wait for the user's choice.
        data::ErroresFRM *errores = erroresConectados();
        if (errores && errores->HayError()) {
            // Raised before the list is shown, so that a choice made during VerErrores finds the
            // wait in force and Fin keeps m_generando up when this returns.
            m_esperandoErrores = true;
            errores->raise();
            errores->VerErrores();
            return;
        }
        if (errores)
            errores->Unload();
        // Nothing waits on the list any more. The pending events are then handled before the road
        // finishes the report.
        m_errores = nullptr;
        QCoreApplication::processEvents();
        // m_espacio exists at this point, since the call to generar above went through
        // espacioInforme.
        m_camino->terminar(*m_espacio);
    } catch (...) {
        common::msgBox(QStringLiteral("Error en GenerarInforme: ") + common::currentErrorDescription(),
                       common::vbCritical);
    }
}

// The last step for the path through the error list. Exceptions end here, so that
// Errores_Continuar still gets to lower m_generando.
void Empresas1::terminarInforme()
{
    try {
        if (m_camino && m_espacio)
            m_camino->terminar(*m_espacio);
    } catch (...) { }
}

// The user accepts the listed errors and the report is finished with them. The first test ignores
// the signal when no generation is waiting.
void Empresas1::Errores_Continuar()
{
    if (!m_esperandoErrores)
        return;
    // Lowered before Unload: if the list reports its closing from there, Errores_Descargado must
    // not take it for an abandoned run and discard the report.
    m_esperandoErrores = false;
    try {
        if (m_errores)
            m_errores->Unload();
    } catch (...) { }
    m_errores = nullptr;
    terminarInforme();
    m_generando = false;
}

// Abandons the waiting generation: the list and the report are closed and nothing is finished. The
// wait is lowered first, so the closing of the list cannot lead back here through
// Errores_Descargado.
void Empresas1::salirYRevisar()
{
    m_esperandoErrores = false;
    try {
        // The panel has to go before descargarInforme, as the report window does not close while
        // it is shown.
        if (m_analisis)
            m_analisis->mostrarPanel(false);
        if (m_errores)
            m_errores->Unload();
        m_errores = nullptr;
        descargarInforme();
    } catch (...) { }
    // Outside the try, so a failure while closing does not block later generations.
    m_generando = false;
}

void Empresas1::Errores_SaliryRevisar()
{
    salirYRevisar();
}

// The pointer is emptied before anything else, so salirYRevisar does not unload a list that is
// already closing.
void Empresas1::Errores_Descargado()
{
    m_errores = nullptr;
    // Closed by the title bar while the generation waits: as SaliryRevisar,
    // or the report window (which refuses to close under its panel) would
    // be left behind.
    if (m_esperandoErrores)
        salirYRevisar();
}

// The report has closed by itself and is still inside its own signal. Ownership is released and
// the deletion left to the event loop, because destroying it here would pull the object from under
// the running call.
void Empresas1::Analisis_Descargado()
{
    if (!m_analisis)
        return;
    InformeCamino *informe = m_analisis.release();
    informe->deleteLater();
}

// Offers the road's name for the attached PDF through the pointer. An empty name or an exception
// leaves the name the report had proposed.
void Empresas1::Analisis_AntesGrabarFicheroAdjuntoPDF(QString *fichero)
{
    if (!fichero || !m_camino || !m_espacio)
        return;
    try {
        const QString nombre = m_camino->nombrePdf(*m_espacio);
        if (!nombre.isEmpty())
            *fichero = nombre;
    } catch (...) { }
}

// Opens an e-mail window with the report file and the company's name, which is empty when no
// company is current. It is not modal, so the workspace and the report remain usable, and it
// deletes itself when closed.
void Empresas1::Analisis_MandarEmail(QString *fichero)
{
    if (!fichero)
        return;
    try {
        const QString nombre
            = m_empresas.hasCurrentRow() ? m_empresas.value(u"nombre").toString() : QString();
        auto *correo = new data::frm_EMail(this);
        correo->setAttribute(Qt::WA_DeleteOnClose);
        correo->Inicializar(0, QStringLiteral("fichas"), QStringLiteral(" Informe de ") + nombre, QString(),
                            nombre, *fichero);
        // The body is reached by the object name of the text box; if there is no such child, the
        // window opens without this sentence.
        if (auto *cuerpo = correo->findChild<QPlainTextEdit *>(QStringLiteral("textoemail")))
            cuerpo->setPlainText(QStringLiteral("Adjunto remito informe solicitado de la empresa: '") + nombre
                                 + u'\'');
        correo->setWindowModality(Qt::NonModal);
        correo->show();
    } catch (...) { }
}

} // namespace workspace
