// The instalment, schedule and interest arithmetic of the loan.
#include "common/dayserial.h"
#include "common/errortrap.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "loans/cprestamos.h"

#include <QDate>

#include <cmath>

using common::Currency;
using common::VbError;

namespace loans {

namespace {

// VB's x ^ y: an overflow error when the result is out of range.
double potencia(double base, double exponente)
{
    // std::pow gives NaN for a negative base with a fractional exponent. Testing it first reports
    // an invalid call, where the finiteness check below would report an overflow.
    if (base < 0.0 && exponente != std::floor(exponente))
        throw VbError::invalidProcedureCall();
    const double v = std::pow(base, exponente);
    if (!std::isfinite(v))
        throw VbError::overflow();
    return v;
}

// Present value of n unit payments at the end of each period at rate r,
// (1 - (1 + r)^-n) / r, computed without cancellation for small rates; n
// for a zero rate.
double factorAnualidad(double r, double n)
{
    // The closed form is 0/0 at a zero rate; its limit, one unit per period, is n.
    if (r == 0.0)
        return n;
    // log1p has no finite value at -1 or below, so such rates are rejected before the formula
    // runs.
    if (r <= -1.0)
        throw VbError::invalidProcedureCall();
    const double f = -std::expm1(-n * std::log1p(r)) / r;
    if (!std::isfinite(f))
        throw VbError::overflow();
    return f;
}

// Rows of a schedule beyond which it is not allocated (48 MB of rows).
constexpr qint32 FilasMaximasCuadro = 1 << 20;

// Goes through CInt and not a plain cast, because a cast would wrap a value beyond 16 bits into a
// wrong but plausible payment count.
qint16 fraccionamiento16(qint32 fraccionamiento)
{
    return common::CInt(double(fraccionamiento));
}

} // namespace

// Divides the present value by the annuity factor. For 1000 at 0.01 over 12 periods the factor is
// 11.2551 and the payment 88.85. A zero rate gives valorActual / periodos.
double pagoAnualidad(double tasa, double periodos, double valorActual)
{
    return common::vbDivide(valorActual, factorAnualidad(tasa, periodos));
}

// Finds the rate at which the flows' present value is zero, the first flow being undiscounted. For
// -100 and 110 from a guess of 0, the value is 10 and the slope -110, so the first step goes to
// 0.0909 and later ones settle on 0.1. Throws if no rate is found.
double tasaInternaRetorno(const QList<double> &flows, double guess)
{
    bool positivo = false;
    bool negativo = false;
    // Sum of the flows' magnitudes, used to make the final tolerance relative. Starting at 1 keeps
    // that tolerance from vanishing for tiny flows.
    double escala = 1.0;
    for (double f : flows) {
        positivo = positivo || f > 0.0;
        negativo = negativo || f < 0.0;
        escala += std::fabs(f);
    }
    // Without both an inflow and an outflow the present value has no zero above -100 %, so there
    // is nothing to search for.
    if (!positivo || !negativo)
        throw VbError::invalidProcedureCall();

    // Present value of the flows at r and its derivative.
    const auto valor = [&flows](double r, double *derivada) {
        const double v = 1.0 / (1.0 + r);
        double pw = 1.0;
        double vp = 0.0;
        double d = 0.0;
        for (qsizetype k = 0; k < flows.size(); ++k) {
            vp += flows.at(k) * pw;
            // The derivative of v^k with respect to r is -k·v^(k+1). pw still holds v^k here, so
            // this must come before pw is advanced.
            d -= double(k) * flows.at(k) * pw * v;
            pw *= v;
        }
        *derivada = d;
        return vp;
    };

    // Newton's method, kept above -100 %: a step past it halves the way there.
    double r = guess;
    for (int iteracion = 0; iteracion < 200; ++iteracion) {
        double d = 0.0;
        const double vp = valor(r, &d);
        // A flat or non-finite point gives no usable Newton step; leaving the loop ends in the
        // throw below.
        if (!std::isfinite(vp) || !std::isfinite(d) || d == 0.0)
            break;
        double siguiente = r - vp / d;
        // Written as a negated comparison so that NaN also takes this branch. From r = -0.5 the
        // replacement is -0.75, which stays above -1.
        if (!(siguiente > -1.0))
            siguiente = (r - 1.0) / 2.0;
        const bool quieto = std::fabs(siguiente - r) <= 1e-15 * std::max(1.0, std::fabs(r));
        r = siguiente;
        if (quieto) {
            double dd = 0.0;
            // A tiny step alone does not prove a root, so the present value is checked again at
            // the final rate before it is returned.
            if (std::fabs(valor(r, &dd)) <= 1e-7 * escala)
                return r;
            break;
        }
    }
    throw VbError::invalidProcedureCall();
}

CPrestamos::Condiciones CPrestamos::camposPorDefecto(InOut<Currency> &PrincipalArg,
                                                     InOut<Currency> &interesArg, InOut<Currency> &anosArg,
                                                     InOut<qint16> &fraccionamientoArg) const
{
    const Condiciones c { PrincipalArg.get(), interesArg.get(), anosArg.get(), fraccionamientoArg.get() };
    if (c.P == Currency())
        c.P = Principal;
    if (c.i == Currency())
        c.i = interesnominal;
    if (c.Y == Currency())
        c.Y = Currency(double(anosprestamo));
    if (c.m == 0)
        c.m = fraccionamiento16(Fraccionamiento);
    return c;
}

// Works on local copies because ImporteCuota writes defaults into its arguments; the loan's own
// fields are not exposed to that.
double CPrestamos::cuotaPropia()
{
    Currency P = Principal;
    Currency i = interesnominal;
    Currency Y { double(anosprestamo) };
    qint16 m = fraccionamiento16(Fraccionamiento);
    return ImporteCuota(P, i, Y, m);
}

// Instalment as P / ((1 - (1 + r)^-n) / r), after arguments equal to their marker value are filled
// from the loan. With 1000, 12 % a year and 12 monthly payments, r is 0.01, n is 12 and the result
// 88.85.
double CPrestamos::ImporteCuota(InOut<Currency> PrincipalArg, InOut<Currency> interesArg,
                                InOut<Currency> anosArg, InOut<qint16> fraccionamientoArg,
                                InOut<qint32> tipoArg)
{
    try {
        Currency &P = PrincipalArg.get();
        Currency &i = interesArg.get();
        Currency &Y = anosArg.get();
        qint16 &m = fraccionamientoArg.get();
        qint32 &tipo = tipoArg.get();
        if (P == Currency())
            P = Principal;
        if (i == Currency())
            i = interesnominal;
        if (Y == Currency())
            Y = Currency(double(anosprestamo));
        if (m == 12)
            m = fraccionamiento16(Fraccionamiento);
        if (tipo == 0)
            tipo = TipoPrestamo;

        const double r = common::vbDivide(i.toDouble(), double(m));
        const double n = (Y * m).toDouble();
        if (r == 0.0)
            return 0.0;
        double c = P / common::vbDivide(1.0 - potencia(1.0 + r, -n), r);
        // Payments at the start of the period come one period earlier, so they are discounted
        // once: 88.85 becomes 87.97 at r = 0.01.
        if (tipo != 0)
            c = common::vbDivide(c, 1.0 + r);
        return c;
    } catch (...) {
        // Exceptions end here, so callers receive the number -1.0 and their own catch blocks do
        // not run.
        return -1.0;
    }
}

// The local copy is dropped; the schedule remains available in m_cuadro.
bool CPrestamos::CalcularCuadrodeAmortizacion()
{
    CuadroAmortizacion cuadro;
    return CalcularCuadrodeAmortizacion(cuadro);
}

// Prices the instalment at the nominal rate, derives the effective rate from the net amount
// received, then builds the rows at that rate. The caller's cuadro is assigned only on success,
// whereas m_cuadro and m_tasaEfectiva may already have been reset when a later step fails.
bool CPrestamos::CalcularCuadrodeAmortizacion(CuadroAmortizacion &cuadro)
{
    try {
        const double n = double(anosprestamo) * double(Fraccionamiento);
        const double r = interesnominal / double(Fraccionamiento);
        const double c = pagoAnualidad(r, n, Principal.toDouble());

        const qint32 N = common::CLng(n);
        if (N < 0)
            throw VbError::invalidProcedureCall();
        // A schedule that would not fit in memory is refused before anything
        // is replaced, as a failed allocation was.
        if (N >= FilasMaximasCuadro)
            throw VbError(7, QStringLiteral("Memoria insuficiente"));
        // The kept schedule is replaced before the flows are walked.
        m_cuadro = CuadroAmortizacion(N + 1, FilaCuadro {});
        m_tasaEfectiva = 0.0;
        // The flows were walked with a 16-bit counter.
        if (N > 32767)
            throw VbError::overflow();

        // The opening commission is a fraction of the principal: 0.01 on 1000 leaves 990. Repaying
        // instalments priced on 1000 against 990 received is what lifts the effective rate above
        // the nominal one.
        const Currency F = Principal * (Currency(1.0) - PorcentajeComisionApertura);
        double tasa = 0.0;
        if (c != 0.0) {
            QList<double> flujos(N + 1, c);
            // The lender's view: the net amount goes out at time 0 and N equal instalments come
            // back. The opposite signs are required by tasaInternaRetorno.
            flujos[0] = -F.toDouble();
            tasa = tasaInternaRetorno(flujos, 0.001);
        }
        m_tasaEfectiva = tasa;
        const double cuota = pagoAnualidad(tasa, n, F.toDouble());

        m_cuadro[0][ColFecha] = FechaConcesion;
        m_cuadro[0][ColPendiente] = F.toDouble();
        for (qint32 k = 1; k <= N; ++k) {
            // The reference to the previous row stays valid because m_cuadro is not resized or
            // shared during the loop; the copy to the caller is made after it.
            const FilaCuadro &anterior = m_cuadro.at(k - 1);
            FilaCuadro &fila = m_cuadro[k];
            fila[ColNumero] = double(k - 1);
            fila[ColCuota] = cuota;
            // Interest is charged on the previous balance, taken as Currency, and the rest of the
            // instalment repays capital. With no commission, 1000 at 0.01 and an instalment of
            // 88.85 give 10.00 interest, 78.85 capital and a balance of 921.15.
            fila[ColInteres] = Currency(anterior[ColPendiente]) * tasa;
            fila[ColCapital] = fila[ColCuota] - fila[ColInteres];
            fila[ColPendiente] = anterior[ColPendiente] - fila[ColCapital];
        }
        cuadro = m_cuadro;
        return true;
    } catch (...) {
        common::showError(m_entradas.mensajes, u"CalcularCuadrodeAmortizacion",
                          common::currentErrorDescription());
    }
    return false;
}

// Adds up the capital repaid in one year of the kept schedule, so the schedule must be calculated
// first. suma lives outside the try: if a row is missing, the error is shown and the total reached
// so far is returned.
double CPrestamos::Prestamos_corto_plazo(qint16 Año)
{
    Currency suma;
    try {
        // Twelve rows make a year and row 0 is skipped: year 1 covers rows 1 to 12, year 2 rows 13
        // to 24.
        const int hasta = 12 * int(Año);
        for (int k = hasta - 11; k <= hasta; ++k) {
            if (k < 0 || k >= m_cuadro.size())
                throw VbError::subscriptOutOfRange();
            suma = Currency(suma.toDouble() + m_cuadro.at(k)[ColCapital]);
        }
    } catch (...) {
        common::showErrorWithPrefix(m_entradas.mensajes, u"Error en Prestamos_corto_plazo: ",
                                    common::currentErrorDescription(), common::MessageIcon::None);
    }
    return suma.toDouble();
}

double CPrestamos::Prestamos_largo_plazo(qint16 Año)
{
    try {
        // The last row of the year holds the capital still owed after it. Año 0 reads row 0, the
        // opening balance.
        const int fila = 12 * int(Año);
        if (fila < 0 || fila >= m_cuadro.size())
            throw VbError::subscriptOutOfRange();
        return Currency(m_cuadro.at(fila)[ColPendiente]).toDouble();
    } catch (...) {
        common::showErrorWithPrefix(m_entradas.mensajes, u"Error en Prestamos_largo_plazo: ",
                                    common::currentErrorDescription(), common::MessageIcon::None);
    }
    return 0.0;
}

// Outstanding balance after k instalments, as the present value of the N - k still to pay. With
// 1000 at 0.01 over 12 end-of-period payments, k = 0 gives 1000, k = 1 gives 921.15 and k = 12
// gives 0.
double CPrestamos::reservamatematica(qint16 k, InOut<Currency> PrincipalArg, InOut<Currency> interesArg,
                                     InOut<Currency> anosArg, InOut<qint16> fraccionamientoArg)
{
    try {
        // Here a rate left out is 0.0001, not the loan's.
        if (interesArg.get() == Currency())
            interesArg.get() = Currency(0.0001);
        // Must follow the rate default above; otherwise a zero rate would be replaced by
        // interesnominal first.
        const auto [P, i, Y, m] = camposPorDefecto(PrincipalArg, interesArg, anosArg, fraccionamientoArg);

        const double r = i / double(m);
        const Currency N = Y * m;
        // TipoPrestamo left out: the loan's own timing.
        const double c = ImporteCuota(P, i, Y, m);
        const Currency resto = N - Currency(double(k));
        // Left to right, as written: c × (1 - v) first, then ÷ r.
        const double R = common::vbDivide(c * (1.0 - potencia(1.0 + r, -resto.toDouble())), r);
        // Tested after the arithmetic, so a calculation that throws yields -1.0 even when k lies
        // past the end.
        if (Currency(double(k)) > N)
            return 0.0;
        return R;
    } catch (...) {
        return -1.0;
    }
}

Currency CPrestamos::interesestotalespagados(InOut<Currency> PrincipalArg, InOut<Currency> interesArg,
                                             InOut<Currency> anosArg, InOut<qint16> fraccionamientoArg)
{
    try {
        const auto [P, i, Y, m] = camposPorDefecto(PrincipalArg, interesArg, anosArg, fraccionamientoArg);
        // TipoPrestamo left out: the loan's own timing.
        const double c = ImporteCuota(P, i, Y, m);
        // Total paid less the principal: 12 payments of 88.8488 on 1000 leave about 66.19 of
        // interest.
        return Currency(common::vbMultiply(Y * c, double(m))) - P;
    } catch (...) {
        return Currency();
    }
}

Currency CPrestamos::interesespagadoshastalafecha(InOut<qint16> cuotaArg, InOut<Currency> PrincipalArg,
                                                  InOut<Currency> interesArg, InOut<Currency> anosArg,
                                                  InOut<qint16> fraccionamientoArg)
{
    try {
        qint16 &k = cuotaArg.get();
        const auto [P, i, Y, m] = camposPorDefecto(PrincipalArg, interesArg, anosArg, fraccionamientoArg);
        // Beyond the loan's own term: its last instalment.
        if (double(anosprestamo) * double(Fraccionamiento) < double(k))
            k = common::CInt(double(float(m) * anosprestamo));
        const double R = reservamatematica(k, P, i, Y, m);
        // TipoPrestamo left out: the loan's own timing.
        const double c = ImporteCuota(P, i, Y, m);
        // What has been paid, less the capital repaid. For k = 1 in the 1000 at 0.01 example:
        // 88.85 - (1000 - 921.15) = 10.00.
        return Currency(double(k) * c) - (P - Currency(R));
    } catch (...) {
        return Currency();
    }
}

Currency CPrestamos::capital_amortizado_hasta_la_fecha(qint16 k, InOut<Currency> PrincipalArg,
                                                       InOut<Currency> interesArg, InOut<Currency> anosArg,
                                                       InOut<qint16> fraccionamientoArg)
{
    try {
        const auto [P, i, Y, m] = camposPorDefecto(PrincipalArg, interesArg, anosArg, fraccionamientoArg);
        return P - Currency(reservamatematica(k, P, i, Y, m));
    } catch (...) {
        return Currency(-1.0);
    }
}

QVariant CPrestamos::NumeroCuotastotal() const
{
    return QVariant(double(anosprestamo) * double(Fraccionamiento));
}

QVariant CPrestamos::PagototalPrestamo()
{
    try {
        return QVariant(common::vbMultiply(double(anosprestamo) * double(Fraccionamiento), cuotaPropia()));
    } catch (...) {
        return QVariant();
    }
}

// Counts calendar months from the grant date, scales them to payment periods and takes one off if
// the day of the month has not been reached. Monthly, from 31 January to 30 April: 3 months, less
// one, gives 2.
qint16 CPrestamos::NumerodeCuota(InOut<double> fechaArg)
{
    qint16 k = 0;
    try {
        double &fecha = fechaArg.get();
        if (fecha == FechaNoDada)
            fecha = fecharevision;
        if (fecha < FechaConcesion || FechaConcesion == 0.0)
            return 0;
        const QDate desde = common::dateFromSerial(FechaConcesion);
        const QDate hasta = common::dateFromSerial(fecha);
        const qint16 meses
            = common::CInt(double((hasta.year() - desde.year()) * 12 + hasta.month() - desde.month()));
        k = common::CInt(double(meses) * (double(Fraccionamiento) / 12.0));
        if (desde.day() > hasta.day())
            k = qint16(k - 1);
    } catch (...) { }
    return k;
}

Currency CPrestamos::NumeroCuotasNuevo(double nuevacuota, double PrincipalArg)
{
    try {
        const double r = interesnominal / double(Fraccionamiento);
        // Through its decimal text, as the instalment always went.
        const double c = QString::number(nuevacuota, 'g', 15).toDouble();
        double n = 0.0;
        if (r == 0.0) {
            n = common::vbDivide(PrincipalArg, c);
        } else {
            // Solves the annuity formula for n: ln(c / (c - P·r)) / ln(1 + r). For c = 88.85, P =
            // 1000 and r = 0.01 the quotient is 1.1268 and n rounds to 12.
            const double cociente = common::vbDivide(c, c - PrincipalArg * r);
            // A positive instalment smaller than one period's interest makes the quotient
            // negative: the debt would grow and no number of payments exists.
            if (!(cociente > 0.0))
                throw VbError::invalidProcedureCall();
            n = common::vbDivide(std::log(cociente), std::log(1.0 + r));
        }
        return Currency(common::roundHalfEven(std::fabs(n)));
    } catch (...) {
        return Currency();
    }
}

Currency CPrestamos::GradoEndeudamientoFinanciero(InOut<Currency> inaArg, InOut<Currency> cuotaArg,
                                                  InOut<qint16> fraccionamientoArg)
{
    try {
        Currency &ina = inaArg.get();
        Currency &cuota = cuotaArg.get();
        qint16 &m = fraccionamientoArg.get();
        const Currency menosUno(-1.0);
        // -1 marks an argument left out. A given ina is also stored in INA, so it becomes the
        // default for later calls.
        if (ina != menosUno)
            INA = ina;
        else
            ina = INA;
        if (cuota == menosUno)
            cuota = Currency(cuotaPropia());
        if (m == -1)
            m = fraccionamiento16(Fraccionamiento);
        // A year of instalments over INA: 500 × 12 = 6000 against 24000 gives 0.25. The division
        // must wait for the zero test below.
        const float A = common::CSng((cuota * m).toDouble());
        if (INA == Currency())
            return menosUno;
        return Currency(double(A) / INA);
    } catch (...) {
        return Currency();
    }
}

// Inverse of the end-of-period instalment: the principal that a given cuota repays. 88.8488 at
// 0.01 over 12 payments gives about 1000. Here -1 marks an omitted argument, so zero counts as a
// given value, unlike in camposPorDefecto.
Currency CPrestamos::ImporteMaximoPrestamo(Currency cuota, InOut<Currency> interesArg,
                                           InOut<Currency> anosArg, InOut<qint16> fraccionamientoArg)
{
    try {
        Currency &i = interesArg.get();
        Currency &Y = anosArg.get();
        qint16 &m = fraccionamientoArg.get();
        const Currency menosUno(-1.0);
        if (i == menosUno)
            i = interesnominal;
        if (Y == menosUno)
            Y = Currency(double(anosprestamo));
        if (m == -1)
            m = fraccionamiento16(Fraccionamiento);
        const double r = i / double(m);
        const double exponente = (Y * m).toDouble();
        // Left to right, as written: cuota × (1 - v) first, then ÷ r.
        return Currency(common::vbDivide(cuota * (1.0 - potencia(1.0 + r, -exponente)), r));
    } catch (...) {
        return Currency(-1.0);
    }
}

} // namespace loans
