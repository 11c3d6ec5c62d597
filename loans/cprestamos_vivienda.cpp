// The housing purchase and the income-tax deduction of the loan, from the
// tranche table of the reference database "tablas.mdb".
#include "common/dayserial.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/paths.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "data/recordset.h"
#include "loans/cprestamos.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

using common::Currency;
using common::VbError;

namespace loans {

namespace {

// ADO's number for a failure of the provider.
constexpr int ErrorProveedor = -2147467259;

// Converts a column to a plain number first and only then to Currency, so each table figure enters
// the sums already at four decimals.
Currency comoFijo(const QVariant &v)
{
    return Currency(common::CDbl(v));
}

} // namespace

QString CPrestamos::rutaTablas() const
{
    return common::findInstalledFile(m_entradas.carpetaInstalacion,
                                     QStringLiteral("datoslocales/data/tablas.mdb"));
}

// Either leaves an open connection named in m_conexionTablas and returns true, or throws VbError;
// there is no false result for a caller to test.
bool CPrestamos::abrirConexionTablas()
{
    if (!m_conexionTablas.isEmpty() && QSqlDatabase::database(m_conexionTablas, false).isOpen())
        return true;
    // A connection that is registered but no longer open is dropped first, since its name is about
    // to be overwritten and could not be removed later.
    cerrarConexionTablas();
    const QString ruta = rutaTablas();
    if (!QFileInfo(ruta).isFile())
        throw VbError(ErrorProveedor, QStringLiteral("No se encuentra la base de datos %1").arg(ruta));
    // Shared by the loans of the process: addDatabase replaces an existing connection of the same
    // name, so a repeated number would cut off another loan.
    static QAtomicInteger<quint64> contador;
    const QString nombre = QStringLiteral("cprestamos_tablas_%1").arg(++contador);
    QString fallo;
    {
        // The handle lives in this inner block because removeDatabase must not run while a
        // QSqlDatabase copy still refers to the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(ruta);
        // Read only: the open never creates or changes the file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            fallo = db.lastError().text();
    }
    if (!fallo.isEmpty()) {
        QSqlDatabase::removeDatabase(nombre);
        throw VbError(ErrorProveedor, fallo);
    }
    // Stored only after a successful open, so that a failed attempt leaves the member empty.
    m_conexionTablas = nombre;
    return true;
}

void CPrestamos::cerrarConexionTablas()
{
    if (m_conexionTablas.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_conexionTablas, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_conexionTablas);
    m_conexionTablas.clear();
}

// The yearly deduction of one group of years of a tranche set for yearly
// instalments A: the first row is the first tranche, the second row the
// second; every row's width counts in the sum.
Currency CPrestamos::deduccionTramos(qint16 hipoteca, qint16 anos, Currency A)
{
    // Reads through m_conexionTablas, which Deduccion_Maxima_Vivienda must have opened beforehand.
    // For widths of 4507.59 at 25 % and 15 % and A = 7919.4684 the result is 1126.8975 + 0.15 ×
    // 3411.8784 = 1638.6793.
    data::Recordset rs;
    if (!rs.open(QSqlDatabase::database(m_conexionTablas, false),
                 QStringLiteral("SELECT id, hipoteca, base, tipo, tramo FROM deduccioneshipoteca"
                                " WHERE hipoteca = ? AND anos = ? ORDER BY id"),
                 { hipoteca, anos }))
        throw VbError(ErrorProveedor, rs.lastErrorText());
    Currency S;
    while (rs.hasCurrentRow()) {
        S += comoFijo(rs.value(u"base"));
        rs.moveNext();
    }
    // The summing loop ended past the last row, so the cursor goes back to read the first tranche.
    rs.moveFirst();
    const Currency base1 = comoFijo(rs.value(u"base"));
    const Currency tipo1 = comoFijo(rs.value(u"tipo"));
    if (A <= base1)
        return tipo1 * A;
    rs.moveNext();
    const Currency base2 = comoFijo(rs.value(u"base"));
    const Currency tipo2 = comoFijo(rs.value(u"tipo"));
    // S decides whether A still fits in the tranches: with S = 9015.18, an A of 7919.4684 takes
    // the second rate on the part above base1, while 23758 falls through and gets both widths in
    // full.
    if (S >= A)
        return base1 * tipo1 + tipo2 * (A - base1);
    return base1 * tipo1 + base2 * tipo2;
}

// Works out the deduction over the whole term and fills the Desgravacion fields that
// Deduccion_Maxima_ViviendaPareelAño reads. An argument equal to -1 is replaced by the loan's own
// value, also in the caller's variable. Failures become a message and are not passed on.
Currency CPrestamos::Deduccion_Maxima_Vivienda(InOut<Currency> cuotaArg, InOut<qint16> fraccionamientoArg,
                                               InOut<qint16> anosArg, InOut<Currency> precioArg,
                                               InOut<Currency> principalArg)
{
    // Declared outside the try so that after a failure the total reached so far is still returned,
    // 0 if no group had been added.
    Currency T;
    try {
        abrirConexionTablas();
        Currency &cuota = cuotaArg.get();
        qint16 &m = fraccionamientoArg.get();
        qint16 &anos = anosArg.get();
        Currency &precio = precioArg.get();
        Currency &P = principalArg.get();
        const Currency menosUno(-1.0);
        if (cuota == menosUno)
            cuota = Currency(ImporteCuota());
        if (m == -1)
            m = common::CInt(double(Fraccionamiento));
        if (anos == -1)
            anos = common::CInt(double(anosprestamo));
        if (precio == menosUno)
            precio = preciovivienda;
        if (P == menosUno)
            P = Principal;

        // The parameters: the first row of set 1.
        data::Recordset parametros;
        if (!parametros.open(
                QSqlDatabase::database(m_conexionTablas, false),
                QStringLiteral("SELECT * FROM deduccioneshipoteca WHERE hipoteca = ? ORDER BY id"), { 1 }))
            throw VbError(ErrorProveedor, parametros.lastErrorText());
        const Currency PF = comoFijo(parametros.value(u"porcentajefinanciacion"));
        const Currency AM = comoFijo(parametros.value(u"anominimosmantenerdeduccion"));
        const Currency AX = comoFijo(parametros.value(u"amortizacionmaximapermitida"));
        qint16 NI = common::CInt(common::CDbl(parametros.value(u"numeroanosiniciales")));
        parametros.close();

        const Currency A = cuota * m;
        // Both sides are evaluated, as VB's Or does.
        const bool financiaPoco = common::vbDivide(P.toDouble(), precio.toDouble()) <= PF.toDouble();
        const bool amortizaMucho = A * AM >= AX * P;
        // Either condition selects set 2. A loan of 100000 on a price of 150000 finances 66.7 %,
        // within a 70 % limit, and gets 2; on 120000 it finances 83.3 % and stays with 1 unless it
        // repays fast.
        const qint16 B = financiaPoco || amortizaMucho ? 2 : 1;
        // Negative when the term is shorter than the initial years: 1 - 2 = -1, and the second
        // group then takes one yearly amount off the total.
        qint16 NR = common::CInt(double(anos) - double(NI));

        // One group of years: T takes `veces` its yearly deduction before the
        // ceiling; the deduction is then capped at RAIRPF and raised.
        const auto grupo
            = [&](qint16 grupoAnos, qint16 &veces, void (CPrestamos::*evento)(Currency &, qint16 &)) {
                  Currency D = deduccionTramos(B, grupoAnos, A);
                  // Added before the ceiling and before the signal, so neither RAIRPF nor a
                  // handler's change of D or veces alters the total returned.
                  T += D * veces;
                  if (D > RAIRPF)
                      D = RAIRPF;
                  // D and veces go out by reference: what a directly connected handler leaves in
                  // them is what gets stored.
                  Q_EMIT(this->*evento)(D, veces);
                  return D;
              };
        const Currency D = grupo(1, NI, &CPrestamos::DeduccionTramoInicial);
        DesgravacionPrimerAño = D;
        DesgravacionSegundoAño = D;
        DesgravacionRestoAños = grupo(2, NR, &CPrestamos::DeduccionTramoResto);
        DesgravacionNumRestoAños = Currency(double(NR));
        return T;
    } catch (const VbError &e) {
        // Closing here makes the next call look for the file and open it anew.
        cerrarConexionTablas();
        m_entradas.mensajes.message(common::MessageRequest::fromVb(
            QStringLiteral("Error: %1. %2").arg(e.number()).arg(e.description())));
    } catch (...) {
        cerrarConexionTablas();
        m_entradas.mensajes.message(
            common::MessageRequest::fromVb(QStringLiteral("Error: 0. ") + common::currentErrorDescription()));
    }
    return T;
}

// añoArg is a day serial, not a year number. For a date inside the term the whole calculation runs
// again, signals included, and the field for that year is then returned.
Currency CPrestamos::Deduccion_Maxima_ViviendaPareelAño(InOut<double> añoArg, InOut<Currency> precioArg)
{
    try {
        const double fecha = añoArg.get();
        // Difference of calendar years, not of elapsed ones: for a loan granted on 1 June 2024, 1
        // January 2025 already counts as 1.
        const int y = common::dateFromSerial(fecha).year() - common::dateFromSerial(FechaConcesion).year();
        // For 20 years y runs from 0 to 19; outside that the deduction is 0 and nothing is
        // calculated.
        if (double(y) >= double(anosprestamo) || y < 0)
            return Currency();
        // Local markers let the calculation fill in the loan's values; only the price can reach
        // the caller's variable.
        Currency cuota(-1.0);
        qint16 m = -1;
        qint16 anos = -1;
        Currency P(-1.0);
        Deduccion_Maxima_Vivienda(cuota, m, anos, precioArg.get(), P);
        if (y >= 2)
            return DesgravacionRestoAños;
        if (y < 1)
            return DesgravacionPrimerAño;
        return DesgravacionSegundoAño;
    } catch (...) {
        return Currency();
    }
}

Currency CPrestamos::Deduccion_Real_Vivienda(Currency deduccion, Currency irpf) const
{
    return irpf < deduccion ? irpf : deduccion;
}

Currency CPrestamos::ExcesooDefectodeDeduccion(Currency deduccion, Currency irpf) const
{
    try {
        return irpf - deduccion;
    } catch (...) {
        return Currency();
    }
}

Currency CPrestamos::AhorroImpositivo(Currency deduccion, Currency aportaciones,
                                      InOut<quint8> esMenorArg) const
{
    quint8 &esMenor = esMenorArg.get();
    // Strictly smaller: on equal amounts the flag is 2.
    if (deduccion < aportaciones) {
        esMenor = 1;
        return deduccion;
    }
    esMenor = 2;
    return aportaciones;
}

Currency CPrestamos::Aportaciones_IRPF_Totales() const
{
    return Currency(RAIRPF * double(anosprestamo));
}

Currency CPrestamos::PorcentajeMaximo_AhorroImpositivo_RespectoTotalPrestamo(Currency pagoTotal,
                                                                             Currency deduccionTotal) const
{
    try {
        return Currency(deduccionTotal / pagoTotal);
    } catch (...) {
        return Currency();
    }
}

Currency CPrestamos::PorcentajeReal_AhorroImpositivo_RespectoTotalPrestamo(Currency pagoTotal,
                                                                           Currency ahorro) const
{
    try {
        // A zero total is caught here and ends in the -1 below, which tells it apart from a real
        // saving of 0.
        if (pagoTotal == Currency())
            throw VbError::divisionByZero();
        return Currency(ahorro / pagoTotal);
    } catch (...) {
        return Currency(-1.0);
    }
}

Currency CPrestamos::CompraVivienda_RecursosNecesarios() const
{
    try {
        return preciovivienda + GastosCompraVivienda;
    } catch (...) {
        return Currency();
    }
}

// Besides returning the bank's share it stores it in Principal, so
// CompraVivienda_RecursosDisponibles changes the loan too: 0.8 × 200000 sets 160000.
Currency CPrestamos::ImporteDadoPorelBanco()
{
    try {
        const Currency importe = PorcentajeHipoteca * preciovivienda;
        Principal = importe;
        return importe;
    } catch (...) {
        return Currency();
    }
}

Currency CPrestamos::CompraVivienda_RecursosDisponibles()
{
    try {
        return Subv + DineroAhorrado + ImporteDadoPorelBanco();
    } catch (...) {
        return Currency();
    }
}

Currency CPrestamos::CapacidadoNecesidaddeFinanciacion(CPrestamos *&segundoPrestamo)
{
    Currency resultado;
    try {
        Q_EMIT CalculandoFinanciacion();
        const Currency necesidad = CompraVivienda_RecursosNecesarios();
        const Currency disponible = CompraVivienda_RecursosDisponibles();
        resultado = disponible - necesidad;
        if (resultado < Currency()) {
            // The handler may put an object into segundoPrestamo by reference; without one the
            // exception below leaves the flag unset, yet the shortfall is still returned.
            Q_EMIT SegundoPrestamoNecesario(segundoPrestamo);
            if (!segundoPrestamo)
                throw VbError(91,
                              QStringLiteral("Variable de tipo Object o la variable de bloque With no está "
                                             "establecida"));
            const Currency falta = -resultado;
            // Raised so that the shortfall remains after the opening commission: 30000 / (1 -
            // 0.01) = 30303.0303.
            segundoPrestamo->Principal
                = Currency(falta / (Currency(1.0) - segundoPrestamo->PorcentajeComisionApertura));
            NecesitoPrestamoPersonal = true;
        } else {
            // Replaces the bank's share that the call above stored in Principal: 200000 + 20000 -
            // 70000 = 150000, with 0 as the floor.
            const Currency importe = preciovivienda + GastosCompraVivienda - DineroAhorrado;
            Principal = importe < Currency() ? Currency() : importe;
        }
    } catch (...) { }
    return resultado;
}

} // namespace loans
