#pragma once

#include "common/currency.h"
#include "loans/inout.h"
#include "loans/listadesplegable.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>

namespace common {
class MessageService;
}

namespace data {
class OConexionBasedatos;
class Recordset;
} // namespace data

namespace loans {

// An amortisation schedule: rows 0 to N, six columns of doubles each (see
// CPrestamos::CalcularCuadrodeAmortizacion for what the columns hold).
using FilaCuadro = std::array<double, 6>;
using CuadroAmortizacion = QList<FilaCuadro>;

// What a loan works with, given by its owner: the company database object
// it saves through (not owned; none: saving fails), the signed-in user's key
// (0: nobody), the installation folder below which its reference tables
// lie and the message service every report of the loan goes to (not owned;
// it outlives the loan).
struct EntradasPrestamo
{
    data::OConexionBasedatos *baseDatos = nullptr;
    qint64 idusuario = 0;
    QString carpetaInstalacion;
    common::MessageService &mensajes;
};

// One loan of a model (mortgage or personal loan): its conditions, the home
// purchase it finances and the housing income-tax deduction; its load from
// and save to table mobe_prestamoshipotecarios; the instalment, schedule and
// interest arithmetic; the purchase financing and the deduction looked up in
// the reference database "tablas.mdb".
//
// Value types: money amounts and rates are common::Currency (four decimals,
// a double assigned rounds half to even); rates are fractions (0.05 for
// 5 %), the table stores them in percent; dates are day serials (days from
// 30/12/1899, common/dayserial.h); record keys are 64-bit.
//
// Optional arguments are InOut<T> (loans/inout.h): left out they carry the
// operation's marker (0, -1 or 12; 27294 = 22/09/1974 for a date), which the
// operation replaces by the loan's own field; a caller's variable receives
// the replaced value. The arithmetic answers a fallback value on failure,
// without a message, unless said otherwise.
//
// The loan holds the database object (never a connection text with a
// password); the connection name in CadenaConexion only names it.
class CPrestamos : public QObject
{
    Q_OBJECT

public:
    // The date that stands for "no date given": 22/09/1974.
    static constexpr double FechaNoDada = 27294.0;

    // Columns of a schedule row.
    enum ColumnaCuadro {
        ColNumero = 0, // row 0: 0; row k: k - 1
        ColFecha = 1, // row 0: FechaConcesion; other rows 0
        ColCuota = 2, // the instalment at the effective rate
        ColCapital = 3, // capital repaid by the instalment
        ColInteres = 4, // interest of the instalment
        ColPendiente = 5, // capital pending (row 0: the net amount received)
    };

    using Entradas = EntradasPrestamo;

    explicit CPrestamos(Entradas entradas, QObject *parent = nullptr);
    ~CPrestamos() override;

    // --- Fields, in the order of the class ---------------------------------

    QString Nombre; // name of the loan within its model
    qint64 idusuario = 0; // the signed-in user's key (0: nobody)
    qint64 Idano = 0; // the model the loan belongs to
    qint64 IDBanco = 0; // bank
    qint64 idprestamo = 0; // row key; taken from the new row after a first save
    QString CadenaConexion; // name of the connection given at load (or the program database's)
    common::Currency INA; // annual net income of the borrower, money
    common::Currency RAIRPF; // income tax paid in a year, money (column irpf, read only)
    common::Currency Principal; // amount lent, money
    common::Currency interesnominal; // nominal annual rate, fraction
    float anosprestamo = 0.0f; // term in years
    qint32 Fraccionamiento = 0; // instalments a year (12, 6, 4, 3, 2 or 1)
    common::Currency PorcentajeComisionApertura; // opening commission, fraction of the principal
    common::Currency CPP; // kept and copied
    common::Currency preciovivienda; // price of the home bought, money
    common::Currency AI; // kept and copied
    common::Currency Subv; // subsidy received for the purchase, money
    common::Currency PorcentajeHipoteca; // share of the price lent by the bank, fraction
    common::Currency GastosHipoteca; // mortgage expenses, money; kept and copied
    common::Currency GastosCompraVivienda; // expenses of the purchase, money
    qint32 TipoPrestamo = 0; // 0: instalments at the end of each period; else at its start
    QString LocalPath; // kept; nothing reads or copies it
    common::Currency DineroAhorrado; // buyer's savings put into the purchase, money
    common::Currency GastosAccesorios; // kept and copied
    bool InteresVariable = false; // variable rate
    common::Currency diferencial; // spread over the reference index, fraction
    bool PrestamoPersonal = false; // personal loan (saved, never loaded)
    common::Currency ComisionCancelacionTotal; // full early repayment commission, fraction
    common::Currency comisionCancelacionParcial; // partial early repayment commission, fraction
    double FechaConcesion = 0.0; // date granted (day serial); row 0 of the schedule
    double fecharevision = 0.0; // reference date of NumerodeCuota; nothing sets it
    bool NecesitoPrestamoPersonal = false; // the purchase needs a second loan
    QString indicereferencia; // reference index of a variable rate; kept
    bool DesgravacionFiscal = false; // finances a first home with the tax deduction
    common::Currency DesgravacionPrimerAño; // deduction of the first year, money
    common::Currency DesgravacionSegundoAño; // deduction of the second year, money
    common::Currency DesgravacionRestoAños; // deduction of each later year, money
    common::Currency DesgravacionNumRestoAños; // number of later years (whole)

    // --- Record (reset, copy, load, save) ------------------------------------

    // Resets the fields listed for it: FechaConcesion 22/09/1974,
    // InteresVariable and PrestamoPersonal True, idusuario the signed-in
    // user's key of the inputs (0 with nobody signed in), CadenaConexion the
    // connection name of the database object, every amount and rate 0. Idano,
    // idprestamo, LocalPath, fecharevision, indicereferencia and the
    // deduction fields are left alone. Silent.
    void reset();

    // Copies the loan's conditions into PrestamoDestino (not Idano,
    // idprestamo, LocalPath, fecharevision, indicereferencia,
    // DesgravacionFiscal, the four Desgravacion amounts nor the kept
    // schedule). A null destination does nothing.
    void CopiarPrestamo(CPrestamos *PrestamoDestino) const;

    // Fills the loan from the current row of a mobe_prestamoshipotecarios
    // recordset. Null rules: Principal, TipoPrestamo, IDBanco, the
    // percentages, irpf, INA 0; InteresVariable True; DesgravacionFiscal
    // False; FechaConcesion date 0; Fraccionamiento, diferencial,
    // anosprestamo and Nombre their reset values; interesnominal (like a
    // stored 0) 0.0001; Idano keeps the object's value. Percent columns are
    // divided by 100. A failure (no current row, a missing column, a Null
    // idprestamo, a value that is no number) shows "Error en
    // CargarenPrestamo: " and the description, stops at that column and
    // marks the loan as not loaded (see loadFailed); false then.
    bool CargarenPrestamo(const data::Recordset &rst, const QString &CadenaConexion = QString());
    // The last load failed; cleared by a load that works.
    bool loadFailed() const { return m_cargaFallida; }

    // Stores the loan in the row keyed by idprestamo, adding the row (with a
    // new 64-bit key, which the loan then takes) when none has it; writes the
    // conditions (percentages × 100, a zero rate as 0), the computed columns
    // importecuota, gradoendeudamiento, interesestotalespagados,
    // capitalamortizado (at NumerodeCuota) and capitalpendiente, and ina. All
    // values are bound. False after a warning "Error en GuardarPrestamo: " +
    // description when anything fails (no database object, a load that
    // failed, no key, the write refused); nothing is stored then.
    bool GuardarPrestamoenBaseDatos();
    // Does nothing (the save calls it with the row's key and FechaConcesion).
    void GuardarRevisionPrestamoenBaseDatos(qint64 idprestamo, double fecharevision);

    // --- Drop-down lists -----------------------------------------------------

    // Each appends its entries (entradasFraccionamiento() and friends,
    // loans/listadesplegable.h) without clearing the list and selects index
    // 0. Errors are not trapped.
    void CargarFraccionamiento(ListaDesplegable &Fraccionamiento) const;
    void CargarIndices(ListaDesplegable &Indices) const;
    void CargarOperaciones(ListaDesplegable &Indices) const;
    void CargarPrimeraRevision(ListaDesplegable &revision) const;
    // Selects every entry whose item data is ItemdataValor, from index 0 on,
    // so that the last match stays selected; no match leaves the selection.
    void SeleccionarItemData(ListaDesplegable &Combo, qint32 ItemdataValor) const;

    // --- Instalment and schedule arithmetic ----------------------------------

    // The periodic instalment: P ÷ ((1 - (1 + r)^-n) ÷ r), r = i ÷ m,
    // n = m × Y, divided once more by (1 + r) when TipoPrestamo is not 0.
    // Markers: 0 → Principal, interesnominal, anosprestamo, TipoPrestamo;
    // 12 → Fraccionamiento (so 12 always means the loan's own). 0 at a zero
    // rate; -1 on failure.
    double ImporteCuota(InOut<common::Currency> Principal = common::Currency(),
                        InOut<common::Currency> interesnominal = common::Currency(),
                        InOut<common::Currency> añosprestamo = common::Currency(),
                        InOut<qint16> Fraccionamiento = qint16(12), InOut<qint32> TipoPrestamo = 0);

    // Computes the schedule of the loan's fields (always end-of-period
    // instalments), keeps it (CuadroInterno) and copies it into cuadro.
    // n = anosprestamo × Fraccionamiento, N = n rounded to whole; the
    // interest runs at the effective periodic rate r', the internal rate of
    // return of the net amount F = Round4(P × (1 - commission)) against the
    // N plain instalments. Rows 0..N, columns ColumnaCuadro. On failure
    // (no rate of return, more than 32767 instalments, an overflow) shows
    // "Error en CalcularCuadrodeAmortizacion: " + description with the
    // critical icon and answers false (cuadro may be partly filled).
    bool CalcularCuadrodeAmortizacion(CuadroAmortizacion &cuadro);
    bool CalcularCuadrodeAmortizacion();
    // The schedule kept by the last computation; empty before the first.
    const CuadroAmortizacion &CuadroInterno() const { return m_cuadro; }
    // The effective periodic rate r' of the last computation.
    double tasaEfectivaPeriodica() const { return m_tasaEfectiva; }

    // Sum of column 3 over rows 12 × Año - 11 to 12 × Año of the kept
    // schedule (running sum rounded to four decimals); a row outside it
    // shows "Error en Prestamos_corto_plazo: " + description (no icon) and
    // answers the sum reached.
    double Prestamos_corto_plazo(qint16 Año);
    // Column 5 of row 12 × Año, rounded to four decimals; outside the
    // schedule "Error en Prestamos_largo_plazo: " + description and 0.
    double Prestamos_largo_plazo(qint16 Año);

    // Capital outstanding after instalment NumerodeCuota; markers 0 → the
    // field, except a zero rate → 0.0001. 0 beyond the term, -1 on failure.
    double reservamatematica(qint16 NumerodeCuota, InOut<common::Currency> Principal = common::Currency(),
                             InOut<common::Currency> interesnominal = common::Currency(),
                             InOut<common::Currency> numeroaños = common::Currency(),
                             InOut<qint16> Fraccionamiento = qint16(0));
    // Interest of the whole loan: Round4(Y × c × m) - P. Markers 0. 0 on failure.
    common::Currency interesestotalespagados(InOut<common::Currency> Principal = common::Currency(),
                                             InOut<common::Currency> interesnominal = common::Currency(),
                                             InOut<common::Currency> añosprestamo = common::Currency(),
                                             InOut<qint16> Fraccionamiento = qint16(0));
    // Interest paid up to and including instalment NumerodeCuota; a number
    // beyond the loan's term becomes its last instalment (written back).
    // Markers 0. 0 on failure.
    common::Currency interesespagadoshastalafecha(InOut<qint16> NumerodeCuota,
                                                  InOut<common::Currency> Principal = common::Currency(),
                                                  InOut<common::Currency> interesnominal = common::Currency(),
                                                  InOut<common::Currency> añosprestamo = common::Currency(),
                                                  InOut<qint16> Fraccionamiento = qint16(0));
    // Capital repaid up to instalment NumerodeCuota: P - Round4(reserve).
    // Markers 0. -1 on failure.
    common::Currency capital_amortizado_hasta_la_fecha(
        qint16 NumerodeCuota, InOut<common::Currency> Principal = common::Currency(),
        InOut<common::Currency> interesnominal = common::Currency(),
        InOut<common::Currency> numeroaños = common::Currency(), InOut<qint16> Fraccionamiento = qint16(0));
    // The double anosprestamo × Fraccionamiento; Empty on failure.
    QVariant NumeroCuotastotal() const;
    // The double anosprestamo × Fraccionamiento × the loan's instalment;
    // Empty on failure.
    QVariant PagototalPrestamo();
    // The instalment reached at the date (22/09/1974 → fecharevision): whole
    // months since FechaConcesion × Fraccionamiento ÷ 12, rounded, one less
    // when the grant's day of the month is later. 0 before the grant or
    // with FechaConcesion 0.
    qint16 NumerodeCuota(InOut<double> fecharevision = FechaNoDada);
    // Instalments of nuevacuota that repay Principal at the loan's periodic
    // rate, rounded to whole; 0 when they never do.
    common::Currency NumeroCuotasNuevo(double nuevacuota, double Principal);
    // Yearly instalments as a fraction of the annual net income. Markers -1
    // (ImporteCuota: the loan's own, rounded to four decimals); an INA given
    // is also stored into the field. -1 when INA is 0; 0 on failure.
    common::Currency GradoEndeudamientoFinanciero(InOut<common::Currency> INA = common::Currency(-1.0),
                                                  InOut<common::Currency> ImporteCuota
                                                  = common::Currency(-1.0),
                                                  InOut<qint16> Fraccionamiento = qint16(-1));
    // The principal that the instalment repays at the nominal rate
    // (end-of-period). Markers -1. -1 on failure, a zero rate included.
    common::Currency ImporteMaximoPrestamo(common::Currency cuotaquepodemospagar,
                                           InOut<common::Currency> interesnominal = common::Currency(-1.0),
                                           InOut<common::Currency> anosprestamo = common::Currency(-1.0),
                                           InOut<qint16> Fraccionamiento = qint16(-1));

    // --- Housing purchase and tax deduction ---------------------------------

    // The total deduction over the term before any ceiling, from the tranche
    // table deduccioneshipoteca of "tablas.mdb" (below the installation
    // folder, "datoslocales/data/", opened read-only on first use and kept).
    // Sets the four Desgravacion fields (capped at RAIRPF) and raises
    // DeduccionTramoInicial and DeduccionTramoResto. Markers -1
    // (ImporteCuota: the loan's own, rounded; anosprestamo: rounded to
    // whole). On failure drops the connection, shows "error :" + number +
    // ". " + description and answers the total reached.
    common::Currency Deduccion_Maxima_Vivienda(InOut<common::Currency> ImporteCuota = common::Currency(-1.0),
                                               InOut<qint16> Fraccionamiento = qint16(-1),
                                               InOut<qint16> anosprestamo = qint16(-1),
                                               InOut<common::Currency> preciovivienda
                                               = common::Currency(-1.0),
                                               InOut<common::Currency> Principal = common::Currency(-1.0));
    // The deduction of the calendar year of the date Año (a day serial),
    // counted from the year of the grant: first-year amount, second-year
    // amount, then the later-years amount; 0 outside the term and on failure.
    common::Currency Deduccion_Maxima_ViviendaPareelAño(InOut<double> Año,
                                                        InOut<common::Currency> preciovivienda
                                                        = common::Currency(-1.0));
    // The smaller of the two (the first when equal); 0 on failure.
    common::Currency Deduccion_Real_Vivienda(common::Currency Deduccion_Maxima_Vivienda,
                                             common::Currency RAIRPF) const;
    // RAIRPF - Deduccion_Maxima_Vivienda; 0 on failure.
    common::Currency ExcesooDefectodeDeduccion(common::Currency Deduccion_Maxima_Vivienda,
                                               common::Currency RAIRPF) const;
    // The smaller of the two; Esmenor 1 when the deduction is strictly the
    // smaller, else 2. 0 on failure.
    common::Currency AhorroImpositivo(common::Currency Deduccion_Maxima_Vivienda,
                                      common::Currency Aportaciones_IRPF_Totales,
                                      InOut<quint8> Esmenor = quint8(0)) const;
    // Round4(RAIRPF × anosprestamo). Not trapped: an overflow throws
    // common::VbError to the caller.
    common::Currency Aportaciones_IRPF_Totales() const;
    // Round4(Deduccion_Total_Vivienda ÷ PagototalPrestamo); 0 on failure.
    common::Currency
    PorcentajeMaximo_AhorroImpositivo_RespectoTotalPrestamo(common::Currency PagototalPrestamo,
                                                            common::Currency Deduccion_Total_Vivienda) const;
    // Round4(AhorroImpositivo ÷ PagototalPrestamo); -1 on failure.
    common::Currency
    PorcentajeReal_AhorroImpositivo_RespectoTotalPrestamo(common::Currency PagototalPrestamo,
                                                          common::Currency AhorroImpositivo) const;
    // Stored only.
    common::Currency GastosTotalesCompraVivienda() const { return m_gastosTotalesCompraVivienda; }
    void setGastosTotalesCompraVivienda(common::Currency valor) { m_gastosTotalesCompraVivienda = valor; }
    // preciovivienda + GastosCompraVivienda; 0 on failure.
    common::Currency CompraVivienda_RecursosNecesarios() const;
    // PorcentajeHipoteca × preciovivienda; also sets Principal to it. 0 on failure.
    common::Currency ImporteDadoPorelBanco();
    // Subv + DineroAhorrado + ImporteDadoPorelBanco (so it sets Principal). 0 on failure.
    common::Currency CompraVivienda_RecursosDisponibles();
    // Resources available minus those needed. When negative, raises
    // SegundoPrestamoNecesario and gives the second loan the principal that
    // less its opening commission covers the shortfall, and sets
    // NecesitoPrestamoPersonal; otherwise sets Principal to price + expenses
    // - savings (not below 0). With no second loan when one is needed it
    // answers the result without a message.
    common::Currency CapacidadoNecesidaddeFinanciacion(CPrestamos *&segundoPrestamo);

    // The reference database file the deduction reads (found without regard
    // to case below the inputs' installation folder).
    QString rutaTablas() const;

    // The database object the loan saves through.
    data::OConexionBasedatos *baseDatos() const { return m_entradas.baseDatos; }
    void setBaseDatos(data::OConexionBasedatos *baseDatos) { m_entradas.baseDatos = baseDatos; }

Q_SIGNALS:
    // Raised only by the purchase and deduction operations; the arguments are
    // references on a direct connection, so a handler may change them.
    void SegundoPrestamoNecesario(loans::CPrestamos *&segundoPrestamo);
    void CalculandoFinanciacion();
    void DeduccionTramoInicial(common::Currency &Deduccion, qint16 &NumeroAñosTramo);
    void DeduccionTramoResto(common::Currency &Deduccion, qint16 &NumeroAñosTramo);

private:
    bool abrirConexionTablas();
    void cerrarConexionTablas();
    // The conditions an operation works on: the caller's variables (or the
    // copies made of values) for principal, rate, years and periodicity.
    struct Condiciones
    {
        common::Currency &P;
        common::Currency &i;
        common::Currency &Y;
        qint16 &m;
    };
    // The arguments with their 0 markers replaced by the fields.
    Condiciones camposPorDefecto(InOut<common::Currency> &P, InOut<common::Currency> &i,
                                 InOut<common::Currency> &Y, InOut<qint16> &m) const;
    // The loan's instalment with its own fields passed in (TipoPrestamo left
    // out); the periodicity is converted here, so an overflow fails the caller.
    double cuotaPropia();
    common::Currency deduccionTramos(qint16 hipoteca, qint16 anos, common::Currency A);

    Entradas m_entradas;
    common::Currency m_gastosTotalesCompraVivienda;
    CuadroAmortizacion m_cuadro;
    double m_tasaEfectiva = 0.0;
    QString m_conexionTablas; // connection name; empty while closed
    bool m_cargaFallida = false;
};

// The internal rate of return of the flows (flows[0] at time 0, flows[k] at
// the end of period k): the rate at which their present value is zero,
// searched from `guess`. Throws common::VbError (invalid procedure call)
// when there is none (no change of sign) or the search does not converge.
double tasaInternaRetorno(const QList<double> &flows, double guess = 0.001);

// The end-of-period payment that repays `valorActual` in `periodos` periods
// at `tasa` a period: valorActual × tasa ÷ (1 - (1 + tasa)^-periodos), or
// valorActual ÷ periodos at a zero rate. Throws common::VbError where the
// division fails (no periods) or the result is out of range.
double pagoAnualidad(double tasa, double periodos, double valorActual);

} // namespace loans
