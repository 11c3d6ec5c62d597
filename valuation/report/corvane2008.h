#pragma once

#include "common/currency.h"
#include "workspace/textoinforme.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <array>
#include <functional>

namespace common {
class Findings;
class MessageService;
class ReportVariableTable;
} // namespace common

namespace data {
class Recordset;
}

namespace informevaloracion {

// The four ways the valuation rules read a report variable by its
// placeholder name. A name the table lacks makes the store warn once per
// read; the reading then counts 0 or "".
class LectorVariables
{
public:
    LectorVariables(common::ReportVariableTable &variables, common::MessageService *mensajes);

    // The value as a Double (empty: 0); a text that is no number raises
    // common::VbError::typeMismatch().
    double numero(QString nombre);
    // The value as text: "" when empty, "0" for a Null column.
    QString texto(QString nombre);
    // The value as currency: four decimals, half to even (empty: 0).
    common::Currency importe(QString nombre);
    // The row's error flag: True is set; False, Null or a missing row not.
    bool error(QString nombre);

private:
    common::ReportVariableTable &m_variables;
    common::MessageService *m_mensajes;
};

// quintara's report-text module: which stored blocks of cuerpoanalisis a
// valuation report appends, chosen by the valuation's report variables, the
// report's purpose and the model's weighting, period and activity. It writes
// no prose itself. Installed by quintara as the routine behind
// CorvaneModule::GenerarTextoInforme.
class Corvane2008 : public workspace::RutinaTextoInforme
{
public:
    struct Entradas
    {
        // Messages (the current service when null) and the data-check list
        // (common::findings() when null).
        common::MessageService *mensajes = nullptr;
        common::Findings *hallazgos = nullptr;
        // The one pass of pending events between the driver's two passes
        // (QCoreApplication::processEvents when empty).
        std::function<void()> eventosPendientes;
    };

    Corvane2008();
    explicit Corvane2008(Entradas entradas);
    ~Corvane2008() override;

    // The text step of one report: (0, 0) and (0, 4), the heading of each
    // chosen analysis (valores.Analisisdata, field idanalisis) in order, one
    // pass of pending events, then each analysis' sections in order, every
    // block appended to valores.bloques. Reads valores.Objetivo (the purpose,
    // 0 to 2), valores.variables, valores.MetodoPonderacion, valores.trimestre
    // and valores.TipoActividad (Null: 1). A failure of the driver itself
    // shows "Error en la imposicion del Texto del análisis 2008: " and its
    // description and ends the run; what was appended stays.
    void RedactarInforme(const workspace::ValoresTextoInforme &valores) override;

    // Where the sections append (not owned; null: nowhere). RedactarInforme
    // sets it from valores.bloques.
    void setBloques(workspace::BloquesInforme *bloques);

    // The sections. Each traps its own failures: the box shows "Error en
    // <section>:" and the description, the section stops, the caller goes
    // on. Blocks appended stay.
    // The fixed sections read nothing.
    void Analisis_Objeto_y_Finalidad(qint16 objetivo, common::ReportVariableTable &variables, bool ponderado);
    void Analisis_Metodologia();
    void Analisis_Descripcion();
    // History (group 4).
    void Analisis_Fase1(common::ReportVariableTable &variables);
    void Analisis_Fase11(common::ReportVariableTable &variables);
    void Analisis_Fase12(common::ReportVariableTable &variables);
    void Analisis_Fase13(common::ReportVariableTable &variables);
    void Analisis_Fase14(common::ReportVariableTable &variables);
    void Analisis_Fase15(common::ReportVariableTable &variables);
    void Analisis_Fase16(common::ReportVariableTable &variables, qint32 MetodoPonderacion);
    void Analisis_Fase17(common::ReportVariableTable &variables);
    // Projection, value and market (group 4).
    void Analisis_Fase2(common::ReportVariableTable &variables, bool ponderado);
    void Analisis_Fase3(common::ReportVariableTable &variables);
    void Analisis_Fase4(common::ReportVariableTable &variables);
    void Analisis_Fase5(common::ReportVariableTable &variables);
    void Analisis_Fase6(common::ReportVariableTable &variables);
    // Ratio analyses (groups 5 to 8, 15) and the tables (9, 11).
    void AnalisisCapitalCirculante(common::ReportVariableTable &variables);
    void AnalisisRatioRentabilidad(common::ReportVariableTable &variables);
    void AnalisisRatioseconomicos(common::ReportVariableTable &variables);
    void AnalisisCuentaExplotacion(common::ReportVariableTable &variables);
    void TablaCuentaExplotacion();
    void AnalisisdeRotaciones();
    // (11, 3) for a period below 5 (a quarter); else (11, 2) for a trading
    // company, (11, 1) for any other.
    void TablaVariablesyRatios(const QVariant &trimestre, const QVariant &TipoActividad);
    void AnalisisFondoManiobraNecesarioComercial(common::ReportVariableTable &variables);
    void AnalisisFondoManiobraNecesarioIndustrial();

    // Whether the company trades: TipoActividad 1, or Null or empty.
    static bool comercial(const QVariant &TipoActividad);

private:
    // Runs a section's body; a failure shows the prefix and its description.
    void seccion(QStringView prefijo, const std::function<void()> &cuerpo);
    // The PER of the valuation against the market's series: the six blocks
    // for PER >= MAX, [Q3, MAX), (Q1, Q3) above the mean, the same at or
    // below it, (MIN, Q1], and <= MIN.
    void mercado(LectorVariables &l, const std::array<qint32, 6> &bloques);
    void anadir(qint32 idanalisis, qint32 epigrafe);
    void aviso(int codigo);
    common::MessageService &mensajes() const;

    Entradas m_entradas;
    workspace::BloquesInforme *m_bloques = nullptr;
};

} // namespace informevaloracion
