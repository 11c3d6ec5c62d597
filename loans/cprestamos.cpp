// The loan record: fields, reset, copy, load from and save to
// mobe_prestamoshipotecarios, and the drop-down lists.
#include "loans/cprestamos.h"

#include "common/dayserial.h"
#include "common/errortrap.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"

#include <QSqlDatabase>

#include <cmath>

using common::Currency;
using common::VbError;

namespace loans {

namespace {

// Day serial 0 is 30/12/1899. It stands for a Null grant date on load and differs from
// FechaNoDada, which reset uses.
constexpr double FechaCero = 0.0;

// A column's value as a day serial: dates as the layer reads them, numbers
// as they stand.
double comoFecha(const QVariant &v)
{
    // Date types are converted by their own functions, QDate and QDateTime apart; whatever else
    // the column holds must convert to a number or the load fails.
    if (v.metaType().id() == QMetaType::QDate)
        return common::toDaySerial(v.toDate());
    if (v.metaType().id() == QMetaType::QDateTime)
        return common::toDaySerial(v.toDateTime());
    return common::CDbl(v);
}

// A record key: whole numbers as they are, others rounded; Null fails.
qint64 comoClave(const QVariant &v)
{
    if (common::isMissingValue(v))
        throw VbError(94, QStringLiteral("Uso no válido de Null"));
    // Integer types skip the double below, which holds whole numbers exactly only up to 2^53:
    // 9007199254740993 would come back as 9007199254740992.
    switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toLongLong();
    default:
        break;
    }
    const double d = common::CDbl(v);
    // The limit lies just under 2^63, about 9.223e18, so the cast to qint64 stays in range. NaN
    // and infinity are turned away here too.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        throw VbError::overflow();
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return qint64(common::roundHalfEven(d));
}

// Any number other than 0 counts as true, so both -1 and 1 do.
bool comoBooleano(const QVariant &v)
{
    return common::CDbl(v) != 0.0;
}

// A percent column as a fraction, Null as 0.
Currency porcentaje(const QVariant &v)
{
    if (common::isMissingValue(v))
        return Currency();
    // Currency keeps four decimals, so a percentage keeps two: 5.25 becomes 0.0525, and 3.125
    // becomes 0.0312, which a save writes back as 3.12.
    return Currency(common::CDbl(v) / 100.0);
}

QVariant siNulo(const QVariant &v, const QVariant &porDefecto)
{
    return common::nz(v, porDefecto);
}

} // namespace

CPrestamos::CPrestamos(Entradas entradas, QObject *parent)
    : QObject(parent)
    , m_entradas(std::move(entradas))
{
    // Must run after m_entradas is set, since it reads the user key and the database object from
    // it. Fields that reset leaves alone start from their initialisers in the class.
    reset();
}

CPrestamos::~CPrestamos()
{
    cerrarConexionTablas();
}

// Clears the conditions but not the identity of the loan: idprestamo stays, so a later save still
// looks for the same row. m_cargaFallida stays too, so resetting after a failed load does not make
// the loan savable; a load that works does.
void CPrestamos::reset()
{
    try {
        AI = Currency();
        anosprestamo = 0.0f;
        comisionCancelacionParcial = Currency();
        ComisionCancelacionTotal = Currency();
        CPP = Currency();
        diferencial = Currency();
        DineroAhorrado = Currency();
        FechaConcesion = FechaNoDada;
        Fraccionamiento = 0;
        GastosAccesorios = Currency();
        GastosCompraVivienda = Currency();
        m_gastosTotalesCompraVivienda = Currency();
        GastosHipoteca = Currency();
        IDBanco = 0;
        // Nobody signed in: the session answers 0.
        idusuario = m_entradas.idusuario;
        INA = Currency();
        interesnominal = Currency();
        Nombre.clear();
        PorcentajeComisionApertura = Currency();
        PorcentajeHipoteca = Currency();
        preciovivienda = Currency();
        PrestamoPersonal = true;
        Principal = Currency();
        RAIRPF = Currency();
        Subv = Currency();
        TipoPrestamo = 0;
        NecesitoPrestamoPersonal = false;
        InteresVariable = true;
        // Emptied first, so that a loan without a database object ends with no connection name.
        // The database call comes last: if it throws, all the other fields are already reset.
        CadenaConexion.clear();
        if (data::OConexionBasedatos *bd = baseDatos())
            CadenaConexion = bd->CadenaConexion();
    } catch (...) {
        // Silent, as the reset always was.
    }
}

// The destination keeps its own row key, so saving it does not write to this loan's row unless
// both keys are equal. It also keeps its own inputs and load state. Fields are copied one by one,
// so a new condition must be added here to travel with the copy.
void CPrestamos::CopiarPrestamo(CPrestamos *PrestamoDestino) const
{
    if (!PrestamoDestino)
        return;
    CPrestamos &d = *PrestamoDestino;
    d.AI = AI;
    d.anosprestamo = anosprestamo;
    d.comisionCancelacionParcial = comisionCancelacionParcial;
    d.ComisionCancelacionTotal = ComisionCancelacionTotal;
    d.CPP = CPP;
    d.diferencial = diferencial;
    d.DineroAhorrado = DineroAhorrado;
    d.FechaConcesion = FechaConcesion;
    d.Fraccionamiento = Fraccionamiento;
    d.GastosAccesorios = GastosAccesorios;
    d.GastosCompraVivienda = GastosCompraVivienda;
    d.m_gastosTotalesCompraVivienda = m_gastosTotalesCompraVivienda;
    d.GastosHipoteca = GastosHipoteca;
    d.IDBanco = IDBanco;
    d.idusuario = idusuario;
    d.INA = INA;
    d.interesnominal = interesnominal;
    d.InteresVariable = InteresVariable;
    d.Nombre = Nombre;
    d.PorcentajeComisionApertura = PorcentajeComisionApertura;
    d.PorcentajeHipoteca = PorcentajeHipoteca;
    d.preciovivienda = preciovivienda;
    d.Principal = Principal;
    d.RAIRPF = RAIRPF;
    d.Subv = Subv;
    d.TipoPrestamo = TipoPrestamo;
    d.NecesitoPrestamoPersonal = NecesitoPrestamoPersonal;
    d.PrestamoPersonal = PrestamoPersonal;
    d.CadenaConexion = CadenaConexion;
}

bool CPrestamos::CargarenPrestamo(const data::Recordset &rst, const QString &CadenaConexion)
{
    // Set before the first read and cleared after the last one, so an exception at any column
    // leaves it set and GuardarPrestamoenBaseDatos refuses the loan. The fields read before the
    // failure keep their new values.
    m_cargaFallida = true;
    try {
        this->CadenaConexion = CadenaConexion;
        // Read without a default: a Null key throws here, before any of the loan's conditions has
        // changed.
        idprestamo = comoClave(rst.value(u"idprestamo"));
        Principal = Currency(common::CDbl(siNulo(rst.value(u"principal"), 0)));
        Fraccionamiento = common::CLng(common::CDbl(siNulo(rst.value(u"fraccionamiento"), 0)));
        TipoPrestamo = common::CLng(common::CDbl(siNulo(rst.value(u"tipoprestamo"), 0)));
        const QVariant variable = rst.value(u"interesvariable");
        // Null is tested apart because it means variable here, whereas comoBooleano would have to
        // take it as a number.
        InteresVariable = common::isMissingValue(variable) ? true : comoBooleano(variable);
        diferencial = porcentaje(rst.value(u"diferencial"));
        // A stored 0, and a Null with it, is read as 0.0001.
        const double nominal = common::CDbl(siNulo(rst.value(u"interesnominal"), 0));
        // The replacement is already a fraction, 0.0001 or 0.01 %, and so is not divided by 100. A
        // stored 5 gives 0.05.
        interesnominal = nominal == 0.0 ? Currency(0.0001) : Currency(nominal / 100.0);
        anosprestamo = common::CSng(common::CDbl(siNulo(rst.value(u"anosprestamo"), 0)));
        PorcentajeHipoteca = porcentaje(rst.value(u"porcentajehipoteca"));
        PorcentajeComisionApertura = porcentaje(rst.value(u"porcentajecomisionapertura"));
        const QVariant nombre = rst.value(u"nombre");
        Nombre = common::isMissingValue(nombre) ? QString() : common::CStr(nombre);
        const QVariant ano = rst.value(u"idano");
        // A Null leaves the model key as it was, so a caller may set Idano before the load.
        if (!common::isMissingValue(ano))
            Idano = comoClave(ano);
        IDBanco = comoClave(siNulo(rst.value(u"idbanco"), 0));
        comisionCancelacionParcial = porcentaje(rst.value(u"comisioncancelacionparcial"));
        ComisionCancelacionTotal = porcentaje(rst.value(u"comisioncancelaciontotal"));
        const QVariant fecha = rst.value(u"fechaconcesion");
        // Null gives serial 0 and not the 22/09/1974 marker, so a loaded loan without a date
        // differs from one just reset.
        FechaConcesion = common::isMissingValue(fecha) ? FechaCero : comoFecha(fecha);
        RAIRPF = Currency(common::CDbl(siNulo(rst.value(u"irpf"), 0)));
        INA = Currency(common::CDbl(siNulo(rst.value(u"ina"), 0)));
        const QVariant desgravacion = rst.value(u"desgravacionfiscal");
        DesgravacionFiscal = common::isMissingValue(desgravacion) ? false : comoBooleano(desgravacion);
        m_cargaFallida = false;
    } catch (...) {
        // The exception ends here; the caller learns of the failure from the false result and from
        // loadFailed().
        common::showError(m_entradas.mensajes, u"CargarenPrestamo", common::currentErrorDescription());
    }
    return !m_cargaFallida;
}

bool CPrestamos::GuardarPrestamoenBaseDatos()
{
    try {
        // After a failed load the fields mix values of the row with older ones, and saving them
        // would overwrite good columns.
        if (m_cargaFallida)
            throw VbError(3219, QStringLiteral("El préstamo no se cargó completo: no se guarda"));
        data::OConexionBasedatos *bd = baseDatos();
        if (!bd)
            throw VbError(3709, QStringLiteral("No hay base de datos de la empresa"));
        const QSqlDatabase db = bd->ConexionPersistente();
        if (!db.isValid() || !db.isOpen())
            throw VbError(
                3709,
                QStringLiteral("No se puede abrir la base de datos: %1").arg(bd->descripcionConexion()));

        data::Recordset rs;
        rs.setBaseTable(QStringLiteral("mobe_prestamoshipotecarios"), QStringLiteral("idprestamo"));
        if (!rs.open(db, QStringLiteral("SELECT * FROM mobe_prestamoshipotecarios WHERE idprestamo = ?"),
                     { idprestamo }))
            throw VbError(-2147467259, rs.lastErrorText());
        // The key is worked on in a local copy, and idprestamo changes only once the update has
        // succeeded. A save that fails on a new row therefore leaves the loan with its old key and
        // can be tried again.
        qint64 clave = idprestamo;
        const bool nueva = bd->EsTablaVacia(rs);
        if (nueva) {
            clave = bd->DameKey();
            // A key of 0 means that none was obtained; the save stops before a row is added.
            if (clave == 0)
                throw VbError(-2147467259, QStringLiteral("No se pudo obtener una clave nueva"));
            if (!rs.addNew())
                throw VbError(-2147467259, rs.lastErrorText());
            rs.setValue(u"idprestamo", clave);
        }
        GuardarRevisionPrestamoenBaseDatos(clave, FechaConcesion);

        // Multiplies while still in Currency and converts last, so the fraction 0.0525 is written
        // as 5.25 without the error of a product in doubles.
        const auto porCien = [](Currency fraccion) {
            return (fraccion * 100).toDouble();
        };
        rs.setValue(u"principal", Principal.toDouble());
        rs.setValue(u"fraccionamiento", Fraccionamiento);
        rs.setValue(u"tipoprestamo", TipoPrestamo);
        rs.setValue(u"interesvariable", InteresVariable);
        rs.setValue(u"diferencial", porCien(diferencial));
        rs.setValue(u"interesnominal", interesnominal == Currency() ? 0.0 : porCien(interesnominal));
        rs.setValue(u"porcentajehipoteca", porCien(PorcentajeHipoteca));
        rs.setValue(u"porcentajecomisionapertura", porCien(PorcentajeComisionApertura));
        rs.setValue(u"comisioncancelacionparcial", porCien(comisionCancelacionParcial));
        rs.setValue(u"comisioncancelaciontotal", porCien(ComisionCancelacionTotal));
        rs.setValue(u"anosprestamo", double(anosprestamo));
        rs.setValue(u"nombre", Nombre);
        rs.setValue(u"idano", Idano);
        rs.setValue(u"idbanco", IDBanco);
        rs.setValue(u"prestamopersonal", PrestamoPersonal);
        rs.setValue(u"desgravacionfiscal", DesgravacionFiscal);
        rs.setValue(u"fechaconcesion", common::dateFromSerial(FechaConcesion));

        // The computed columns, every argument left to the loan's fields.
        rs.setValue(u"importecuota", ImporteCuota());
        rs.setValue(u"gradoendeudamiento", GradoEndeudamientoFinanciero().toDouble());
        rs.setValue(u"interesestotalespagados", interesestotalespagados().toDouble());
        // Computed once for both columns below, so capitalamortizado and capitalpendiente add up
        // to Principal: of 100000 lent, 1234.5678 repaid leaves 98765.4322.
        const Currency amortizado = capital_amortizado_hasta_la_fecha(NumerodeCuota());
        rs.setValue(u"capitalamortizado", amortizado.toDouble());
        rs.setValue(u"capitalpendiente", (Principal - amortizado).toDouble());
        rs.setValue(u"ina", INA.toDouble());

        // Everything set above is handed over in this one update, so an exception in one of the
        // calculations comes before any write of the row.
        if (!rs.update())
            throw VbError(-2147467259, rs.lastErrorText());
        rs.close();
        // Later saves update the row just added.
        idprestamo = clave;
        return true;
    } catch (...) {
        // Every failure above arrives here as an exception, the refused load included, so the user
        // sees one warning and the caller gets false.
        common::showErrorWithPrefix(m_entradas.mensajes, u"Error en GuardarPrestamo: ",
                                    common::currentErrorDescription(), common::MessageIcon::Exclamation);
    }
    return false;
}

void CPrestamos::GuardarRevisionPrestamoenBaseDatos(qint64 idprestamo, double fecharevision)
{
    Q_UNUSED(idprestamo);
    Q_UNUSED(fecharevision);
}

// This and the next three methods differ only in the entries they pass on. The list is not emptied
// first, so a second call on the same one doubles its entries.
void CPrestamos::CargarFraccionamiento(ListaDesplegable &Fraccionamiento) const
{
    rellenarLista(Fraccionamiento, entradasFraccionamiento());
}

void CPrestamos::CargarIndices(ListaDesplegable &Indices) const
{
    rellenarLista(Indices, entradasIndices());
}

void CPrestamos::CargarOperaciones(ListaDesplegable &Indices) const
{
    rellenarLista(Indices, entradasOperaciones());
}

void CPrestamos::CargarPrimeraRevision(ListaDesplegable &revision) const
{
    rellenarLista(revision, entradasPrimeraRevision());
}

void CPrestamos::SeleccionarItemData(ListaDesplegable &Combo, qint32 ItemdataValor) const
{
    try {
        for (int i = 0; i < Combo.count(); ++i) {
            // The loop does not stop at a match: with item data 1, 2, 1 and the value 1 it selects
            // index 0 and then index 2, which stays. An exception ends the search silently with
            // the selection reached so far.
            if (Combo.itemData(i) == ItemdataValor)
                Combo.setCurrentIndex(i);
        }
    } catch (...) { }
}

} // namespace loans
