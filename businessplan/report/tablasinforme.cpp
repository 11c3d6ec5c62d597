#include "businessplan/report/tablasinforme.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/texteditor.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "common/xel.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "workspace/textoinforme.h"

#include <QSqlDatabase>

#include <limits>

namespace informenegocio {

namespace {

// A unit after its figure, as the merge of the report's figures writes it:
// a no-break space, so that the two never part at a line end.
QString unidad(const QString &simbolo)
{
    return QString(QChar::Nbsp) + simbolo;
}

using common::MessageIcon;

// --- value texts

// The value as the locale writes it; "" for a missing one.
QString plano(const QVariant &v)
{
    return common::CStr(common::Xel::SiesNulo_Poner_valor(v, QString()));
}

// A number with "." and a leading blank when not negative; missing is 0.
QString numero(const QVariant &v)
{
    return common::Str(common::CDbl(common::nz(v, 0.0)));
}

// The same after rounding to a fixed-point amount of four decimals.
QString numeroMoneda(const QVariant &v)
{
    return common::Str(common::CCur(common::nz(v, 0.0)));
}

// "###,###,###,##0.00" in the locale; missing is 0.
QString moneda(const QVariant &v)
{
    return common::Xel::FormatoMoneda(common::nz(v, 0.0), false, true);
}

// A VAT rate with two decimals, as the report's other percentages ("21,00",
// "4,50", "0,00"); missing is 0. A one-figure rate alone in its cell would
// be read back joined to its "%".
QString tipoIva(const QVariant &v)
{
    return moneda(v);
}

QString monedaFija(const QVariant &v)
{
    return common::Xel::FormatoMoneda(QVariant::fromValue(common::CCur(common::nz(v, 0.0))), false, true);
}

// The amount of an expense line: a missing one stays empty.
QString importeGasto(const QVariant &v)
{
    return common::isMissingValue(v) ? QString() : moneda(v);
}

QString tipoTrabajador(const QVariant &tipo)
{
    const bool autonomo
        = !common::isMissingValue(tipo) && common::IsNumeric(tipo) && common::CDbl(tipo) == 1.0;
    return autonomo ? QStringLiteral("Autónomo") : QStringLiteral("Cuenta Ajena");
}

// The frequency code read as a 32-bit whole number: an empty one is the
// invalid use of Null.
QString periodicidad(const QVariant &v)
{
    return NombrePeriodicidad(common::CLng(common::CDbl(v)));
}

// --- the walk

common::TextEditor &textoDe(VentanaTablas &ventana)
{
    common::TextEditor *t = ventana.Texto();
    if (!t)
        throw common::VbError::objectNotSet();
    return *t;
}

void contar(qint32 &contador)
{
    if (contador == std::numeric_limits<qint32>::max())
        throw common::VbError::overflow();
    ++contador;
}

void abrir(data::Recordset &rs, const EntradasTablas &e, const QString &sql, const QVariantList &valores)
{
    if (!rs.open(e.programa.ConexionPersistente(), sql, valores))
        throw common::VbError::providerError(rs.lastErrorText());
}

// A row after the current one of the table at the caret. A refusal (or a
// failure of the control, whose description follows) shows the builder's
// warning; the record then gets no row.
bool insertarFila(common::TextEditor &texto, const EntradasTablas &e, QStringView tabla)
{
    QString descripcion;
    try {
        if (texto.insertTableRowAfterCaret())
            return true;
    } catch (...) {
        descripcion = common::currentErrorDescription();
    }
    const QString aviso
        = QStringLiteral("No se puede insertar una línea en la tabla '") + tabla + QStringLiteral("': ");
    common::showErrorWithPrefix(e.mensajes, aviso, descripcion, MessageIcon::Exclamation);
    return false;
}

// The cells of the row at the caret from column 1, the table and row read
// again for each.
void escribirFila(common::TextEditor &texto, const QStringList &celdas)
{
    for (int c = 0; c < celdas.size(); ++c)
        texto.setTableCellText(texto.tableAtCaret(), texto.tableRowAtCaret(), c + 1, celdas.at(c));
}

// Runs a builder: a failure shows "Error en <builder>: " and its
// description (exclamation icon); what was written stays.
template<class F> void construir(const EntradasTablas &e, QStringView nombre, F &&cuerpo)
{
    try {
        cuerpo();
    } catch (...) {
        const QString prefijo = QStringLiteral("Error en ") + nombre + QStringLiteral(": ");
        common::showErrorWithPrefix(e.mensajes, prefijo, common::currentErrorDescription(),
                                    MessageIcon::Exclamation);
    }
}

// The first row of both staff tables of a plan without jobs.
const QString SinPersonal = QStringLiteral("Sin personal previsto");

const QString sqlPersonal = QStringLiteral(
    "SELECT * FROM mobe_sueldos_y_salarios WHERE idano = ? ORDER BY idmobe_sueldos_y_salarios");

// Services (1) or taxes (2), lines without a kind of expense last.
const QString sqlGastos
    = QStringLiteral("SELECT * FROM mobe_otros_gastos WHERE idano = ? AND tipogasto = ? "
                     "ORDER BY CASE WHEN idgasto IS NULL THEN 1 ELSE 0 END, idgasto, idmobe_otros_gastos");

// Items without an element type last: they get no row, and so they cannot
// take the first row of a table from a typed one.
const QString sqlPresupuesto = QStringLiteral(
    "SELECT * FROM mobe_presupuesto_activo_fijo WHERE idano = ? "
    "ORDER BY CASE WHEN idelemento_inversion IS NULL THEN 1 ELSE 0 END, idelemento_inversion, "
    "idmobe_presupuesto_activo_fijo");

void gastos(VentanaTablas &ventana, qint64 idano, const EntradasTablas &e, int tipogasto)
{
    const bool servicios = tipogasto == 1;
    common::TextEditor &texto = textoDe(ventana);
    data::Recordset rs;
    abrir(rs, e, sqlGastos, { idano, tipogasto });
    if (!rs.hasCurrentRow()) {
        // The template's own concept with nothing to pay.
        if (servicios) {
            ventana.reemplazar(QStringLiteral("@perioricidad_Material de Oficina@"), QString());
            ventana.reemplazar(QStringLiteral("@bi_Material de Oficina@"), moneda(0.0));
            ventana.reemplazar(QStringLiteral("@%iva_Material de Oficina@"), tipoIva(0.0));
        } else {
            ventana.reemplazar(QStringLiteral("@periodicidad_iae@"), QString());
            ventana.reemplazar(QStringLiteral("@importe_iae@"), moneda(0.0));
        }
        return;
    }
    // The last placeholder of the first row: where the rows go after.
    bool enDocumento = false;
    if (servicios) {
        ventana.reemplazar(QStringLiteral("@perioricidad_Material de Oficina@"),
                           periodicidad(rs.value(u"periodicidad")));
        ventana.reemplazar(QStringLiteral("@bi_Material de Oficina@"), importeGasto(rs.value(u"importe")));
        enDocumento
            = ventana.reemplazar(QStringLiteral("@%iva_Material de Oficina@"), tipoIva(rs.value(u"iva")));
    } else {
        ventana.reemplazar(QStringLiteral("@periodicidad_iae@"), periodicidad(rs.value(u"periodicidad")));
        enDocumento = ventana.reemplazar(QStringLiteral("@importe_iae@"), importeGasto(rs.value(u"importe")));
    }
    const QStringView tabla
        = servicios ? u"Mobe_Tablas_Gastos_servicios_exteriores" : u"Mobe_Tablas_tributos";
    if (!enDocumento)
        return; // no template in this report
    for (rs.moveNext(); rs.hasCurrentRow(); rs.moveNext()) {
        if (!insertarFila(texto, e, tabla))
            continue;
        QStringList celdas { plano(rs.value(u"concepto")), periodicidad(rs.value(u"periodicidad")),
                             importeGasto(rs.value(u"importe")) + unidad(e.simboloMoneda) };
        if (servicios)
            celdas << tipoIva(rs.value(u"iva")) + unidad(QStringLiteral("%"));
        escribirFila(texto, celdas);
    }
}

} // namespace

QString NombrePeriodicidad(qint32 codigo)
{
    switch (codigo) {
    case 1:
        return QStringLiteral("Mensual");
    case 2:
        return QStringLiteral("Bimensual");
    case 3:
        return QStringLiteral("Trimestral");
    case 4:
        return QStringLiteral("Cuatrimestral");
    case 5:
        return QStringLiteral("Semestral");
    case 6:
        return QStringLiteral("Anual");
    default:
        return QString();
    }
}

void Mobe_Tablas_Recursos_Humanos(VentanaTablas &ventana, qint64 idano, const EntradasTablas &e)
{
    construir(e, u"Mobe_Tablas_Recursos_Humanos", [&] {
        common::TextEditor &texto = textoDe(ventana);
        data::Recordset rs;
        abrir(rs, e, sqlPersonal, { idano });
        qint32 contador = 0;
        bool enDocumento = false;
        for (; rs.hasCurrentRow(); rs.moveNext()) {
            contar(contador);
            const QString cargo = plano(rs.value(u"cargo"));
            const QString personas = numero(rs.value(u"personas"));
            const QString tipo = tipoTrabajador(rs.value(u"tipo"));
            const QString sueldo = moneda(rs.value(u"sueldo_liquido_mensual"));
            if (contador == 1) {
                ventana.reemplazar(QStringLiteral("@cargo_1@"), cargo);
                ventana.reemplazar(QStringLiteral("@Nº_trabajador_cargo_1@"), personas);
                ventana.reemplazar(QStringLiteral("@ss_cargo_1@"), tipo);
                enDocumento = ventana.reemplazar(QStringLiteral("@Sueldo_liquido_cargo_1@"), sueldo);
            } else if (enDocumento && insertarFila(texto, e, u"Mobe_Tablas_Recursos_Humano")) {
                escribirFila(texto, { cargo, personas, tipo, sueldo + unidad(e.simboloMoneda) });
            }
        }
        if (contador == 0) {
            ventana.reemplazar(QStringLiteral("@cargo_1@"), SinPersonal);
            ventana.reemplazar(QStringLiteral("@Nº_trabajador_cargo_1@"), numero(0));
            ventana.reemplazar(QStringLiteral("@ss_cargo_1@"), QString());
            ventana.reemplazar(QStringLiteral("@Sueldo_liquido_cargo_1@"), moneda(0.0));
        }
    });
}

void Mobe_Tablas_Sueldos_y_Salarios(VentanaTablas &ventana, qint64 idano, const EntradasTablas &e)
{
    construir(e, u"Mobe_Tablas_Sueldos_y_Salarios", [&] {
        common::TextEditor &texto = textoDe(ventana);
        data::Recordset rs;
        abrir(rs, e, sqlPersonal, { idano });
        qint32 contador = 0;
        bool enDocumento = false;
        common::Currency totalSs;
        common::Currency totalSueldos;
        const QString euros = unidad(e.simboloMoneda);
        for (; rs.hasCurrentRow(); rs.moveNext()) {
            contar(contador);
            const QVariant ss = rs.value(u"ss_mensual");
            const QVariant sueldos = rs.value(u"gastos_sys_mensual");
            totalSs += common::CCur(common::nz(ss, 0.0));
            totalSueldos += common::CCur(common::nz(sueldos, 0.0));
            const QString cargo = plano(rs.value(u"cargo"));
            const QString personas = numero(rs.value(u"personas"));
            if (contador == 1) {
                ventana.reemplazar(QStringLiteral("@cargo_cf_1@"), cargo);
                ventana.reemplazar(QStringLiteral("@Nº_trabajador_cargo_cf_1@"), personas);
                ventana.reemplazar(QStringLiteral("@ss_empresa_11@"), moneda(ss) + euros);
                enDocumento = ventana.reemplazar(QStringLiteral("@Gasto_mensual_sueldo_cargo_1@"),
                                                 moneda(sueldos) + euros);
            } else if (enDocumento && insertarFila(texto, e, u"Mobe_Tablas_Sueldos_y_Salarios")) {
                escribirFila(texto, { cargo, personas, moneda(ss) + euros, moneda(sueldos) + euros });
            }
        }
        if (contador == 0) {
            ventana.reemplazar(QStringLiteral("@cargo_cf_1@"), SinPersonal);
            ventana.reemplazar(QStringLiteral("@Nº_trabajador_cargo_cf_1@"), numero(0));
            ventana.reemplazar(QStringLiteral("@ss_empresa_11@"), moneda(0.0) + euros);
            ventana.reemplazar(QStringLiteral("@Gasto_mensual_sueldo_cargo_1@"), moneda(0.0) + euros);
        }
        ventana.reemplazar(QStringLiteral("@total_ss_mensual_empresa@"),
                           moneda(QVariant::fromValue(totalSs)) + euros);
        ventana.reemplazar(QStringLiteral("@total_sys_mensual_empresa@"),
                           moneda(QVariant::fromValue(totalSueldos)) + euros);
    });
}

void Mobe_Tablas_Gastos_servicios_exteriores(VentanaTablas &ventana, qint64 idano, const EntradasTablas &e)
{
    construir(e, u"Mobe_Tablas_Gastos_servicios_exteriores", [&] { gastos(ventana, idano, e, 1); });
}

void Mobe_Tablas_tributos(VentanaTablas &ventana, qint64 idano, const EntradasTablas &e)
{
    construir(e, u"Mobe_Tablas_tributos", [&] { gastos(ventana, idano, e, 2); });
}

void Mobe_Tablas_Tipo_Elementos(VentanaTablas &ventana, qint64 idano, const EntradasTablas &e)
{
    construir(e, u"Mobe_Tablas_Tipo_Elementos", [&] {
        const QString siguiente = QStringLiteral("@siguiente_tabla@");
        if (!ventana.reemplazar(QStringLiteral("@tablas_elementos_inversion@"), QString()))
            return;
        common::TextEditor &texto = textoDe(ventana);
        data::Recordset rs;
        abrir(rs, e, sqlPresupuesto, { idano });
        qint32 contador = 0;
        qint32 tipo = 0;
        bool enDocumento = false;
        if (rs.hasCurrentRow()) {
            workspace::AnadirTexto(ventana.bloques(), 1, 20, &e.mensajes);
            workspace::AnadirTexto(ventana.bloques(), 1, 21, &e.mensajes);
        }
        while (rs.hasCurrentRow()) {
            contar(contador);
            const QVariant elemento = rs.value(u"idelemento_inversion");
            if (!common::isMissingValue(elemento)) {
                tipo = common::CLng(common::CDbl(elemento));
                const QString descripcion = plano(rs.value(u"descripcion"));
                const QString cantidad = numero(rs.value(u"cantidad"));
                const QString iva = tipoIva(rs.value(u"iva"));
                if (contador == 1) {
                    ventana.reemplazar(QStringLiteral("@TIPO_ELEMENTO11@"), plano(rs.value(u"concepto")));
                    ventana.reemplazar(QStringLiteral("@TIPO_ELEMENTO11_DESCRIPCION@Nº_1"), descripcion);
                    ventana.reemplazar(QStringLiteral("@TIPO_ELEMENTO11_CANTIDAD@Nº_1"), cantidad);
                    ventana.reemplazar(QStringLiteral("@TIPO_ELEMENTO11_IMPORTE@Nº_1"),
                                       monedaFija(rs.value(u"bi")));
                    ventana.reemplazar(QStringLiteral("@TIPO_ELEMENTO11_%IVA@Nº_1"), iva);
                    enDocumento = ventana.reemplazar(QStringLiteral("@TIPO_ELEMENTO11_ANO_AMORTIZACION@Nº_1"),
                                                     numeroMoneda(rs.value(u"periodo_amortizacion")));
                } else if (enDocumento && insertarFila(texto, e, u"Mobe_Tablas_Tipo_Elementos")) {
                    escribirFila(texto,
                                 { QString::number(contador), descripcion, cantidad,
                                   moneda(rs.value(u"bi")) + unidad(e.simboloMoneda), iva + unidad(QStringLiteral("%")),
                                   numero(rs.value(u"periodo_amortizacion")) + QStringLiteral(" Años") });
                }
            }
            rs.moveNext();
            if (!rs.hasCurrentRow())
                break;
            // The next type's table where this one's marker stands; an item
            // without a type stays with the current table.
            const QVariant siguienteElemento = rs.value(u"idelemento_inversion");
            if (!common::isMissingValue(siguienteElemento)
                && common::CLng(common::CDbl(siguienteElemento)) != tipo) {
                ventana.reemplazar(siguiente, QString());
                workspace::AnadirTexto(ventana.bloques(), 1, 21, &e.mensajes);
                contador = 0;
            }
        }
        ventana.reemplazar(siguiente, QString());
    });
}

void RellenarTablasInforme(VentanaTablas &ventana, qint64 idano, const EntradasTablas &e)
{
    for (auto *constructor :
         { &Mobe_Tablas_Recursos_Humanos, &Mobe_Tablas_Sueldos_y_Salarios,
           &Mobe_Tablas_Gastos_servicios_exteriores, &Mobe_Tablas_tributos, &Mobe_Tablas_Tipo_Elementos }) {
        try {
            constructor(ventana, idano, e);
        } catch (...) { }
    }
}

} // namespace informenegocio
