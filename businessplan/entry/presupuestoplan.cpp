// The investment-budget rows: a new row of the current element, the delete,
// the element choice, the period check and the row's arithmetic.

#include "businessplan/entry/presupuestoplan.h"

#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/entradaplan_p.h"
#include "businessplan/entry/financiacion.h"
#include "common/messageservice.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"

#include <QSet>

namespace businessplan {

namespace {

const QString kTabla = QStringLiteral("mobe_presupuesto_activo_fijo");

// A row that could not be written goes back to what is stored.
void descartar(data::Recordset &rs)
{
    if (rs.editMode() != data::Recordset::EditMode::None)
        rs.cancelUpdate();
}

} // namespace

bool AnadirActivoFijo(EntradaPlan &entrada)
{
    data::Recordset &rs = entrada.presupuestoActivoFijo();
    data::Recordset &elementos = entrada.elementosInversion();
    if (!rs.isOpen())
        return false;
    try {
        // The element the list stands on; without one no row is added.
        const QVariant codigo = elementos.value(u"idamortizacion");
        const QVariant nombre = elementos.value(u"descripcion");
        const QVariant minimo = elementos.value(u"min");
        const QVariant maximo = elementos.value(u"max");
        const QSet<QString> dobles = columnasDobles(rs.database(), kTabla);
        if (dobles.isEmpty() || !rs.addNew())
            return false;
        for (int c = 0; c < rs.fieldCount(); ++c) {
            if (dobles.contains(rs.fieldName(c).toLower()))
                rs.setValue(c, 0.0);
        }
        const qint64 clave = entrada.entradas().programa.DameKey();
        if (clave == 0) {
            descartar(rs);
            return false;
        }
        rs.setValue(u"idmobe_presupuesto_activo_fijo", clave);
        rs.setValue(u"cantidad", 1);
        rs.setValue(u"idempresa", entrada.idempresa());
        rs.setValue(u"idano", entrada.idano());
        rs.setValue(u"idelemento_inversion", codigo);
        rs.setValue(u"concepto", nombre);
        rs.setValue(u"periodo_amortizacion", minimo);
        rs.setValue(u"max", maximo);
        rs.setValue(u"min", minimo);
        if (rs.update())
            return true;
    } catch (...) { }
    // The unsaved row does not stay in the grid.
    descartar(rs);
    return false;
}

bool EliminarActivoFijo(EntradaPlan &entrada)
{
    data::Recordset &rs = entrada.presupuestoActivoFijo();
    return rs.hasCurrentRow() && rs.remove();
}

int filaElementoInversion(EntradaPlan &entrada, const QVariant &descripcion)
{
    data::Recordset &elementos = entrada.elementosInversion();
    const int columna = elementos.fieldIndex(u"descripcion");
    if (columna < 0 || common::isMissingValue(descripcion))
        return -1;
    const QString buscado = descripcion.toString();
    for (int i = 0; i < elementos.recordCount(); ++i) {
        const QVariant v = elementos.valueAt(i, columna);
        if (!common::isMissingValue(v) && v.toString().compare(buscado, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool ElegirElementoInversion(EntradaPlan &entrada, int filaElemento, QString *avisoFuera)
{
    data::Recordset &rs = entrada.presupuestoActivoFijo();
    data::Recordset &elementos = entrada.elementosInversion();
    if (!rs.hasCurrentRow() || filaElemento < 0 || filaElemento >= elementos.recordCount())
        return false;
    // Read where it is: the list does not move, so the next new row does not
    // take the type chosen for this one.
    const auto elemento = [&](QStringView campo) {
        return elementos.valueAt(filaElemento, elementos.fieldIndex(campo));
    };
    QString aviso;
    try {
        // Years the user typed that the new element replaces are told, not
        // changed silently.
        const QVariant antes = rs.value(u"periodo_amortizacion");
        const QVariant anos = elemento(u"max");
        const QVariant nombre = elemento(u"descripcion");
        if (!common::isMissingValue(antes) && common::CDbl(antes) != 0.0 && !common::isMissingValue(anos)
            && common::CDbl(antes) != common::CDbl(anos))
            aviso = QStringLiteral(
                        "Los años de amortización de la fila pasan de %1 a %2, los del elemento «%3».")
                        .arg(common::CStr(antes), common::CStr(anos), nombre.toString());
        rs.setValue(u"idelemento_inversion", elemento(u"idamortizacion"));
        rs.setValue(u"min", elemento(u"min"));
        rs.setValue(u"max", anos);
        rs.setValue(u"periodo_amortizacion", anos);
        rs.setValue(u"concepto", nombre);
        if (!rs.update()) {
            descartar(rs);
            return false;
        }
    } catch (...) {
        descartar(rs);
        return false;
    }
    if (avisoFuera) {
        *avisoFuera = aviso;
    } else if (!aviso.isEmpty()) {
        common::MessageRequest r;
        r.icon = common::MessageIcon::Information;
        r.text = aviso;
        entrada.entradas().mensajes.message(r);
    }
    return CalcularPresupuestoInversion_Fila(entrada);
}

bool ComprobarPeriodoActivoFijo(EntradaPlan &entrada)
{
    data::Recordset &rs = entrada.presupuestoActivoFijo();
    PeriodoComprobado r;
    try {
        r = ComprobarPeriodo(rs.value(u"periodo_amortizacion"), rs.value(u"min"), rs.value(u"max"));
    } catch (...) {
        return false;
    }
    if (r.mensajes.isEmpty())
        return true;
    for (const QString &texto : std::as_const(r.mensajes)) {
        common::MessageRequest aviso;
        aviso.icon = common::MessageIcon::Information;
        aviso.text = texto;
        entrada.entradas().mensajes.message(aviso);
    }
    try {
        rs.setValue(u"periodo_amortizacion", r.periodo);
        if (rs.update())
            return true;
    } catch (...) { }
    descartar(rs);
    return false;
}

bool CalcularPresupuestoInversion_Fila(EntradaPlan &entrada)
{
    data::Recordset &rs = entrada.presupuestoActivoFijo();
    FilaPresupuesto fila;
    try {
        if (!rs.hasCurrentRow())
            return false;
        // The staff as stored, for the totals that follow; a row whose save
        // failed keeps its edit (a requery would write it unchecked), for
        // the next save to store or tell. A server away leaves the rows
        // held as they are.
        data::Recordset &sueldos = entrada.sueldos();
        if (sueldos.isOpen() && sueldos.editMode() == data::Recordset::EditMode::None
            && !releerSiSePuede(sueldos))
            return false;
        // A period of 0 stops here: the row stays as it is.
        fila = CalcularFilaPresupuesto(rs.value(u"cantidad"), rs.value(u"bi"), rs.value(u"iva"),
                                       rs.value(u"periodo_amortizacion"));
    } catch (...) {
        return false;
    }
    try {
        rs.setValue(u"dotacion_amortizacion", fila.dotacion_amortizacion);
        rs.setValue(u"cuotaiva", fila.cuotaiva);
        rs.setValue(u"total", fila.total);
        rs.setValue(u"amortizacion_mensual", fila.amortizacion_mensual);
        if (rs.update())
            return true;
    } catch (...) { }
    descartar(rs);
    return false;
}

} // namespace businessplan
