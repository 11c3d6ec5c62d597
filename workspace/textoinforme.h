#pragma once

#include "common/programcontext.h"

#include <QString>
#include <QStringView>
#include <QVariant>
#include <QtGlobal>

namespace common {
class DrawingSurface;
class MessageService;
class ReportVariableTable;
class TextEditor;
} // namespace common

namespace data {
class Recordset;
}

namespace workspace {

// Where a report-text routine appends its blocks: the report window's
// IncluirTextoenInforme (epigraph first, text group second).
class BloquesInforme
{
public:
    virtual ~BloquesInforme() = default;
    virtual void IncluirTextoenInforme(qint64 epigrafe, qint64 idanalisis) = 0;
};

// AñadirTexto of the three programs' report-text modules: appends block
// (grupo, epigrafe). A failure of the window's call shows "Error en
// AñadirTexto: " and its description (error icon) and the caller goes on;
// without a target nothing happens.
void AnadirTexto(BloquesInforme *bloques, qint32 grupo, qint32 epigrafe,
                 common::MessageService *mensajes = nullptr);

// The analyses chosen for a report, as the text routines walk them: the
// recordset itself (VB's error 91 without one; a closed one answers with
// its own error).
data::Recordset &analisisElegidos(data::Recordset *Analisisdata);
// Moves to the first or the next chosen analysis; a move that does not take
// (a pending edit that cannot be written) throws instead of looping on one
// row.
void moverAnalisis(data::Recordset &elegidos, bool primero);

// What the workspace's text step hands to the program's report-text
// routine. The report window's parts come as the interfaces that stand for
// them; none is owned. A program's calculation object is its routine's own.
struct ValoresTextoInforme
{
    QString Objetivo;
    QString EmpresaValoradora;
    common::ReportVariableTable *variables = nullptr; // the open "variables" table
    data::Recordset *Analisisdata = nullptr; // the analyses chosen for the report
    data::Recordset *segundoRecordset = nullptr; // handed over unopened
    common::DrawingSurface *VD = nullptr;
    common::TextEditor *Texto = nullptr; // the main text: it receives the page breaks
    common::TextEditor *TXHidden = nullptr;
    data::Recordset *TextoData = nullptr; // the text data list
    BloquesInforme *bloques = nullptr; // the report window's block append
    bool GenerarTodosLosAnalisis = false;
    qint32 MetodoPonderacion = 0;
    // The current model's period code and the company's activity type, as
    // their fields hold them (quintara's rules read them; halvex's do not).
    QVariant trimestre;
    QVariant TipoActividad;
};

// The values of the text step: the routine's, the program whose text it is
// (quintara and merovane turn the page-break markers into breaks, halvex
// does not) and BPGC, which is not passed on (the routine reads the store's
// flag).
struct ArgumentosTextoInforme
{
    common::ProgramId programa = common::ProgramId::Quintara;
    bool BPGC = false;
    ValoresTextoInforme valores;
};

// The program's report-text rules, installed by the program at start. A
// routine destroyed while installed uninstalls itself.
class RutinaTextoInforme
{
public:
    RutinaTextoInforme() = default;
    RutinaTextoInforme(const RutinaTextoInforme &) = delete;
    RutinaTextoInforme &operator=(const RutinaTextoInforme &) = delete;
    virtual ~RutinaTextoInforme();

    // Appends the text blocks of the chosen analyses to the report. Failures
    // may come out as exceptions.
    virtual void RedactarInforme(const ValoresTextoInforme &valores) = 0;

    // Installs a routine (not owned; nullptr: none) and returns the one
    // installed before.
    static RutinaTextoInforme *instalar(RutinaTextoInforme *rutina);
    static RutinaTextoInforme *instalada();
};

// The model the valuation window values next, as the report road hands it
// over: `desde` and `hasta` are the start and end years as text.
struct ModeloValoracion
{
    qint64 IdanoModelo = 0;
    qint32 MetodoPonderacion = 0;
    QString desde;
    QString hasta;
    float g = 0;
    float Porcentajeponderacion = 1;
    QString EmpresaValorada;
    QString EmpresaValoradora;
    QString EmpresaSolicitante;
};

// Runs the valuation of the model last handed to the program's valuation
// window, unattended; installed by the program. An executor destroyed while
// installed uninstalls itself.
class EjecutorValoracion
{
public:
    EjecutorValoracion() = default;
    EjecutorValoracion(const EjecutorValoracion &) = delete;
    EjecutorValoracion &operator=(const EjecutorValoracion &) = delete;
    virtual ~EjecutorValoracion();

    // Keeps the model for the next Calcular (the window's CargarModelo).
    virtual void CargarModelo(const ModeloValoracion &modelo) = 0;

    // True when the valuation finished. Failures may come out as exceptions.
    virtual bool Calcular() = 0;
    // Why `modelo` would be refused by Calcular, found without running;
    // empty when it would run (by default: nothing is known beforehand).
    virtual QString motivoSinValoracion(const ModeloValoracion &modelo)
    {
        Q_UNUSED(modelo)
        return QString();
    }

    static EjecutorValoracion *instalar(EjecutorValoracion *ejecutor);
    static EjecutorValoracion *instalado();
};

// The marker that becomes a page break.
inline constexpr QStringView MarcaSaltoPagina = u"@saltodepagina@";
// Run-time errors of the text step, numbered as a component's own errors
// (vbObjectError + 513 on).
inline constexpr int ErrorSinRutinaTextoInforme = int(0x80040000u) + 513;
inline constexpr int ErrorSaltoPagina = int(0x80040000u) + 514;
inline constexpr QStringView TextoErrorSaltoPagina = u"No se pudo sustituir la marca de salto de página";

namespace CorvaneModule {

// Runs the installed report-text routine once, then, in quintara and
// merovane, turns every marker of the main text into a page break. Without
// a routine: common::VbError ErrorSinRutinaTextoInforme whose description is
// common::TextoNoDisponible. A replacement that leaves a marker in place
// raises ErrorSaltoPagina. Failures reach the caller.
void GenerarTextoInforme(const ArgumentosTextoInforme &argumentos);
// The same with `rutina` standing in for the installed routine during the
// call only (a road's own rules); the one installed before comes back
// however the call ends.
void GenerarTextoInforme(const ArgumentosTextoInforme &argumentos, RutinaTextoInforme &rutina);

// -1 when the installed executor's Calcular answers true; 0 otherwise, also
// without an executor or when it fails. Shows nothing.
qint16 CalcularValoracion();

// The editor's paste at its caret.
void PegarEnControl(common::TextEditor &editor);

} // namespace CorvaneModule

} // namespace workspace
