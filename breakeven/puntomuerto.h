#pragma once

#include "breakeven/xellabel.h"
#include "common/currency.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace common {
class DrawingSurface;
class DrawingSurfaceOwner;
class MessageService;
class OMiPrograma;
class ReportVariableStore;
} // namespace common

namespace data {
class OConexionBasedatos;
}

namespace breakeven {

inline constexpr int Partidas = 6;

// What differs between the accounting plans; everything else is the base's.
struct PlanPuntoMuerto
{
    bool costesNegativos = false; // 2007 plan: costs negative, added to sales
    bool redondearPrevision = true; // forecast item parts to two decimals
    bool margenPrevisionPorcentaje = true; // forecast margin as a percentage
    QString tabla; // split table
    QString clave; // its key column
    std::array<QString, Partidas> columnas; // share columns, item order
    std::array<QString, Partidas> variables; // report variables, item order
    std::array<bool, Partidas> soloNegativo {}; // keeps only zero or negative values
    std::array<int, Partidas> ordenLectura {}; // item order in which the variables are read
    QString variableVentas;
    QString variableFinanciero; // empty: none read
    std::array<double, Partidas> repartoInicial {}; // scenario 1 of a new row
    std::array<double, Partidas> repartoGuardar {}; // a row GuardarVariables creates
    bool columnaPyg12 = false;

    static const PlanPuntoMuerto &plan1990();
    static const PlanPuntoMuerto &plan2008();
};

// What the data operations work with, handed in by the caller.
struct EntornoPuntoMuerto
{
    data::OConexionBasedatos *programa = nullptr; // the program database object
    common::ReportVariableStore *variables = nullptr; // the local report variables
    const common::OMiPrograma *objetoPrograma = nullptr; // its folders
    common::MessageService *mensajes = nullptr; // null: the current service
};

// The break-even model of one model year, company and scenario: the split of
// the six cost items into variable and fixed parts, the break-even point and
// its indices, the forecast at the forecast sales, and the chart.
class Corvanevalorespuntomuertobase : public QObject
{
    Q_OBJECT

public:
    ~Corvanevalorespuntomuertobase() override;

    const PlanPuntoMuerto &plan() const { return *m_plan; }
    void setEntorno(const EntornoPuntoMuerto &entorno) { m_entorno = entorno; }
    const EntornoPuntoMuerto &entorno() const { return m_entorno; }

    double C312 = 0.0;
    double c313 = 0.0;
    double c320 = 0.0;
    double c326 = 0.0;
    double c333 = 0.0;
    double c415 = 0.0;
    qint32 NumeroDiasPeriodo = 0;
    bool CalcularPrevisiones = true;

    // Per item, in the plan's item order.
    std::array<double, Partidas> compartido {}; // share in percent (…P)
    std::array<double, Partidas> variable {}; // variable part (…V)
    std::array<double, Partidas> fijo {}; // fixed part (…F)
    std::array<double, Partidas> importe {}; // amount
    std::array<double, Partidas> previsionItem {};
    std::array<double, Partidas> previsionItemV {};
    std::array<double, Partidas> previsionItemF {};

    double PorcentajeIncrementodeVentas = 0.0;
    double PorcentajeCostesFijosSobreCostesTotales = 0.0;
    double PorcentajeCostesVariablesSobreCostesTotales = 0.0;
    double PorcentajeCostesTotales = 0.0;
    double PrevisiondeCostes = 0.0;
    double PrevisiondeCostesV = 0.0;
    double PrevisiondecostesF = 0.0;
    double PrevisionPuntoMuerto = 0.0;
    double PrevisionCostesFijos = 0.0;
    double PrevisionPorcentajeCostesfijosSobreTotalCostes = 0.0;
    double PrevisionCostesVariables = 0.0;
    double PrevisionPorcentajeCostesVariablesSobreTotalCostes = 0.0;
    double PrevisionCostesTotales = 0.0;
    double PrevisionPorcentajeCostesTotales = 0.0;
    double PrevisionIndiceEficienciaComercial = 0.0;
    double PrevisionIndiceAbsorcionCargasFijas = 0.0;
    double PrevisionIndiceSeguridadCostesVariables = 0.0;
    double PrevisionIndiceSeguridadCargasEstructura = 0.0;
    qint64 Idano = 0;
    qint64 idempresa = 0;
    qint32 Escenario = 1;
    bool Eliminado = false;
    double CostesFijos = 0.0;
    double CostesVariables = 0.0;
    double CostesTotales = 0.0;
    double ResultadosFinancieros = 0.0;
    double BaiiEscenario = 0.0;
    bool Guardado = false;
    double ventas = 0.0;
    double PrevisionVentas = 0.0;
    QSqlDatabase conn; // a connection nothing here reads
    common::DrawingSurfaceOwner *padre = nullptr;
    std::unique_ptr<XelLabel> LabelBeneficio;
    std::unique_ptr<XelLabel> LabelCT;
    std::unique_ptr<XelLabel> LabelCV;
    std::unique_ptr<XelLabel> LabelPrevision;
    QString Etiqueta;
    double VmaxX = 0.0;
    double VmaxY = 0.0;
    qint32 Ancholinea = 0;
    common::DrawingSurface *VD = nullptr;
    qint32 TipoEscenario = 0;

    double PrevisionPorcentajeMargenContribucion() const { return m_previsionMargen; }
    void setPrevisionPorcentajeMargenContribucion(double value) { m_previsionMargen = value; }
    double MargenContribucion() const { return m_margen; }
    void setMargenContribucion(double value) { m_margen = value; }

    // Copies the values the copy carries into an object of the same plan.
    void Copiar(Corvanevalorespuntomuertobase &destino) const;
    double PorcentajeCostesvariablessobreventas() const;
    double BaiiPM() const;
    common::Currency IndiceEficienciaComercial() const;
    common::Currency IndiceAbsorcionCargasFijas() const;
    common::Currency IndiceSeguridadCostesVariables() const;
    common::Currency IndiceSeguridadCargasEstructura() const;
    void CalcularVariables();
    double PuntoMuerto() const;
    // Binds the object to the owner's drawing surface and creates the labels.
    void Inicializar(common::DrawingSurfaceOwner &owner);

    // Data. Zero selectors and keys are written back to the caller.
    void CargarVariables(qint64 &idano, qint64 &idEmpresa, qint32 &numeroDiasPeriodo, qint32 &escenario,
                         qint16 &Tablavariables);
    void GuardarVariables(qint64 &idano, qint64 &idEmpresa);
    void GuardarGraficoPM(qint64 &idano, qint64 &idEmpresa, qint32 &numeroDiasPeriodo, qint32 &escenario,
                          qint16 &Tablavariables);

    // Chart.
    void InicializarGrafico();
    void VerSelectores(bool valor);
    void linea(double x, double y, double X1, double Y1, qint32 TipoPincel, qint32 Color, qint32 grosor);
    double CM(double Twips) const;
    double CM2EscalaX(double valor) const;
    double CM2EscalaY(double valor) const;
    QString PuntoPoligono(double valorx, double valory);
    void Punto(double valorx, double valory, bool reset, qint32 TipoPincel, qint32 Color, qint32 grosor);
    void DibujarPuntoMuerto();
    void Texto(double x, double y, const QString &texto, double angulo, bool centradoX, bool CentradoY);
    void CargarEtiquetas(const QSqlRecord &registro);

    // The label position text: x "@" y, each as a Single in the locale.
    static QString textoPosicion(const XelLabel &label);

Q_SIGNALS:
    void VariablesCargadas(qint64 Idano, qint64 idempresa);
    void ErrorNoAlcanzaPuntoMuerto();
    void NuevoEscenario();

protected:
    explicit Corvanevalorespuntomuertobase(const PlanPuntoMuerto &plan, const EntornoPuntoMuerto &entorno,
                                           QObject *parent);

private:
    void InicializarEtiquetas();
    void DibujarEjes();
    void Rectangulo(double x1, double y1, double x2, double y2, qint32 colorPincel, qint32 colorRelleno,
                    qint32 grosor, bool sinRelleno);
    void Poligono(const QString &puntos, qint32 grosor, qint32 colorRelleno, qint32 estiloRelleno,
                  qint32 colorPincel);
    double CosteVariable(double x) const;
    double CosteTotal(double x) const;
    double costeFijoGrafico() const;
    double corte(double valor) const;
    // A stepped run of points from `desde` to `hasta`; returns the counter.
    double tramo(double desde, double hasta, double paso, const std::function<void(double)> &punto);
    void avisarSinCostes();
    QString rutaSelector() const;

    const PlanPuntoMuerto *m_plan;
    EntornoPuntoMuerto m_entorno;
    double m_margen = 0.0;
    double m_previsionMargen = 0.0;
    // Chart state.
    qint32 m_margenIzquierdo = 0;
    qint32 m_margenInferior = 0;
    qint32 m_anchoGrafico = 0;
    qint32 m_altoGrafico = 0;
    double m_escalaX = 0.0;
    double m_escalaY = 0.0;
};

// The 1990 accounting plan: positive costs subtracted from sales.
class Corvanevalorespuntomuerto : public Corvanevalorespuntomuertobase
{
    Q_OBJECT

public:
    explicit Corvanevalorespuntomuerto(const EntornoPuntoMuerto &entorno = {}, QObject *parent = nullptr);

    double &ConsumosExplotacionP = compartido[0];
    double &SueldosySalariosP = compartido[1];
    double &CargasSocialesP = compartido[2];
    double &AmortizacionesP = compartido[3];
    double &ProvisionesTraficoP = compartido[4];
    double &OtrosGastosP = compartido[5];
    double &ConsumosExplotacionV = variable[0];
    double &SueldosySalariosV = variable[1];
    double &CargasSocialesV = variable[2];
    double &AmortizacionesV = variable[3];
    double &ProvisionesTraficoV = variable[4];
    double &OtrosGastosV = variable[5];
    double &ConsumosExplotacionF = fijo[0];
    double &SueldosySalariosF = fijo[1];
    double &CargasSocialesF = fijo[2];
    double &AmortizacionesF = fijo[3];
    double &ProvisionesTraficoF = fijo[4];
    double &OtrosGastosF = fijo[5];
    double &ConsumosExplotacion = importe[0];
    double &SueldosySalarios = importe[1];
    double &CargasSociales = importe[2];
    double &Amortizaciones = importe[3];
    double &ProvisionesTrafico = importe[4];
    double &OtrosGastos = importe[5];
    double &PrevisionConsumosdeExplotacion = previsionItem[0];
    double &PrevisionConsumosdeExplotacionV = previsionItemV[0];
    double &PrevisionConsumosdeExplotacionF = previsionItemF[0];
    double &PrevisionSueldosySalarios = previsionItem[1];
    double &PrevisionSueldosySalariosV = previsionItemV[1];
    double &PrevisionSueldosySalariosF = previsionItemF[1];
    double &PrevisionCargasSociales = previsionItem[2];
    double &PrevisionCargasSocialesV = previsionItemV[2];
    double &PrevisionCargasSocialesF = previsionItemF[2];
    double &PrevisionAmortizaciones = previsionItem[3];
    double &PrevisionAmortizacionesV = previsionItemV[3];
    double &PrevisionAmortizacionesF = previsionItemF[3];
    double &PrevisionProvisionesdeTrafico = previsionItem[4];
    double &PrevisionProvisionesdeTraficoV = previsionItemV[4];
    double &PrevisionProvisionesdeTraficoF = previsionItemF[4];
    double &PrevisionOtrosGastos = previsionItem[5];
    double &PrevisionOtrosGastosV = previsionItemV[5];
    double &PrevisionOtrosGastosF = previsionItemF[5];
};

// The 2007 accounting plan: negative costs added to sales.
class Corvanevalorespuntomuerto2008 : public Corvanevalorespuntomuertobase
{
    Q_OBJECT

public:
    explicit Corvanevalorespuntomuerto2008(const EntornoPuntoMuerto &entorno = {}, QObject *parent = nullptr);

    double &AprovisionamientosP = compartido[0];
    double &VariacionExistenciasP = compartido[1];
    double &GastosdePersonalP = compartido[2];
    double &OtrosGastosP = compartido[3];
    double &AmortizacionesP = compartido[4];
    double &GastosExtraordinariosP = compartido[5];
    double &AprovisionamientosV = variable[0];
    double &VariacionExistenciasV = variable[1];
    double &GastosdePersonalV = variable[2];
    double &OtrosGastosV = variable[3];
    double &AmortizacionesV = variable[4];
    double &GastosExtraordinariosV = variable[5];
    double &AprovisionamientosF = fijo[0];
    double &VariacionExistenciasF = fijo[1];
    double &GastosdePersonalF = fijo[2];
    double &OtrosGastosF = fijo[3];
    double &AmortizacionesF = fijo[4];
    double &GastosExtraordinariosF = fijo[5];
    double &Aprovisionamientos = importe[0];
    double &VariacionExistencias = importe[1];
    double &GastosdePersonal = importe[2];
    double &OtrosGastos = importe[3];
    double &Amortizaciones = importe[4];
    double &GastosExtraordinarios = importe[5];
    double &Prevision_Aprovisionamientos = previsionItem[0];
    double &Prevision_AprovisionamientosV = previsionItemV[0];
    double &Prevision_AprovisionamientosF = previsionItemF[0];
    double &Prevision_VariacionExistencias = previsionItem[1];
    double &Prevision_VariacionExistenciasV = previsionItemV[1];
    double &Prevision_VariacionExistenciasF = previsionItemF[1];
    double &Prevision_GastosdePersonal = previsionItem[2];
    double &Prevision_GastosdePersonalV = previsionItemV[2];
    double &Prevision_GastosdePersonalF = previsionItemF[2];
    double &Prevision_OtrosGastos = previsionItem[3];
    double &Prevision_OtrosGastosV = previsionItemV[3];
    double &Prevision_OtrosGastosF = previsionItemF[3];
    double &Prevision_Amortizaciones = previsionItem[4];
    double &Prevision_AmortizacionesV = previsionItemV[4];
    double &Prevision_AmortizacionesF = previsionItemF[4];
    double &Prevision_GastosExtraordinarios = previsionItem[5];
    double &Prevision_GastosExtraordinariosV = previsionItemV[5];
    double &Prevision_GastosExtraordinariosF = previsionItemF[5];
};

} // namespace breakeven
