#include "businessplan/calc/entorno.h"
#include "businessplan/calc/estadosplan.h"
#include "businessplan/calc/lecturaplan.h"
#include "common/errortrap.h"
#include "common/vberror.h"
#include "common/vbmath.h"

#include <cmath>

namespace businessplan {

namespace {

using common::vbAdd;
using common::vbDivide;
using common::vbMultiply;
using common::vbSubtract;

// Runs a step that ends silently at its first error.
template<class F> void silencioso(F &&paso)
{
    try {
        paso();
    } catch (const common::VbError &) {
    }
}

// The share of a year's amount still owed at its end under a term in days:
// nothing for cash (1), else (30 + days) / 360.
double factorPlazo(double dias)
{
    return dias == 1.0 ? 0.0 : vbDivide(vbAdd(30.0, dias), 360.0);
}

} // namespace

void C_Balances_Situacion::CargarExistencias(C_PYGs &pygs, const LecturaPlan &plan)
{
    const FilaPlan &fila = plan.fila;
    const double coste = vbSubtract(1.0, vbDivide(fila.numero(Col::margen_contribucion), 100.0));
    const double stock = fila.numero(Col::stock_seguridad);
    for (qint32 p = 2; p <= Count(); ++p) {
        C_PYG &cuenta = *pygs.Item(p - 1);
        const double ventas = cuenta.Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios;
        double &existencias = Item(p)->activo.Activo_Corriente.Existencias;
        // To the cent here, so that the change in inventory is the change of
        // the printed lines.
        existencias = common::roundToCent(vbMultiply(coste, vbDivide(vbMultiply(ventas, stock), 100.0)));
        // The opening balance sheet holds no stock.
        cuenta.Operaciones_continuadas.Variacion_de_existencias_de_productos
            = p == 2 ? existencias : vbSubtract(existencias, Item(p - 1)->activo.Activo_Corriente.Existencias);
    }
}

void C_Balances_Situacion::CargarDatos(const LecturaPlan &plan, const C_PYGs &pygs, const Entorno &entorno)
{
    CargarAmortizaciones(plan);
    const bool seguir = common::trappedWithPrefix(entorno.mensajes, u"error en Cargar Datos:", false, [&] {
        if (!plan.fila.existe())
            throw common::VbError::noCurrentRecord();
        const C_Balance_Situacion &apertura = *Item(1);
        for (qint32 p = 2; p <= Count(); ++p) {
            c_Fondos_propios &fondos = Item(p)->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios;
            fondos.Capital = apertura.Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital;
            fondos.resultado_del_ejercicio = pygs.Item(p - 1)->resultado_del_ejercicio();
            if (p >= 3) {
                const c_Fondos_propios &previos = Item(p - 1)->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios;
                const c_ResultEjercAnterio &antes = previos.Resultados_de_ejercicios_anteriores;
                c_ResultEjercAnterio &ahora = fondos.Resultados_de_ejercicios_anteriores;
                const double r = previos.resultado_del_ejercicio;
                // A result of exactly zero goes to the negative line.
                ahora.Remanente = r > 0.0 ? vbAdd(antes.Remanente, r) : antes.Remanente;
                ahora.Resultados_negativos_de_ejercicios_anteriores
                    = r > 0.0 ? antes.Resultados_negativos_de_ejercicios_anteriores
                              : vbAdd(antes.Resultados_negativos_de_ejercicios_anteriores, r);
            }
        }
        return true;
    });
    if (!seguir)
        return;
    Cargar_gestion_impuesto_beneficio(pygs, entorno);
    Cargar_prestamos(plan, entorno);
    Cargar_IVAS(plan, pygs, entorno);
    CargarCobrosPagos(plan, pygs);
    for (qint32 p = 2; p <= Count(); ++p)
        Item(p)->alCentimo();
    CuadrarTesoreria();
}

void C_Balances_Situacion::CargarAmortizaciones(const LecturaPlan &plan)
{
    silencioso([&] {
        const PresupuestoInversion &presupuesto = plan.presupuesto;
        if (presupuesto.vacio())
            return;
        // The depreciation of plan year y of some elements; 0 when none of
        // them is budgeted. It stops at each row's cost, as the profit-and-
        // loss account's.
        const auto anual = [&presupuesto](std::initializer_list<qint64> elementos, int y) {
            double suma = 0.0;
            for (const qint64 elemento : elementos) {
                if (const PresupuestoInversion::Elemento *e = presupuesto.buscar(elemento))
                    suma = vbAdd(suma, e->dotacionAño(y));
            }
            return suma;
        };
        const auto bajar = [this, &anual](auto &&linea, std::initializer_list<qint64> elementos) {
            for (qint32 p = 2; p <= Count(); ++p)
                linea(*Item(p)) = vbSubtract(linea(*Item(p - 1)), anual(elementos, p - 1));
        };
        const auto intangible = [](C_Balance_Situacion &b) -> C_Inmobilizado_intangible & {
            return b.activo.Activo_No_Corriente.Inmovilizado_intangible;
        };
        const auto material = [](C_Balance_Situacion &b) -> c_inmovilizado_material & {
            return b.activo.Activo_No_Corriente.Inmovilizado_material;
        };
        if (presupuesto.buscar(4))
            bajar([&](C_Balance_Situacion &b) -> double & { return intangible(b).Aplicaciones_informaticas; },
                  { 4 });
        if (presupuesto.buscar(6))
            bajar([&](C_Balance_Situacion &b) -> double & { return material(b).Terrenos_y_Construcciones; },
                  { 6 });
        if (presupuesto.buscar(15))
            bajar([&](C_Balance_Situacion &b) -> double & { return intangible(b).Otro_inmovilizado_intangible; },
                  { 15 });
        bajar(
            [&](C_Balance_Situacion &b) -> double & {
                return material(b).Instalaciones_tecnicas_y_otro_inmovilizado_material;
            },
            { 7, 8, 9, 10, 11, 12, 13, 14 });
    });
}

void C_Balances_Situacion::Cargar_gestion_impuesto_beneficio(const C_PYGs &pygs, const Entorno &entorno)
{
    common::trappedWithPrefix(entorno.mensajes, u"Error en Cargar_gestion_impuesto_beneficio:", [&] {
        for (qint32 p = 2; p <= Count(); ++p) {
            C_Balance_Situacion &b = *Item(p);
            double &diferido = b.activo.Activo_No_Corriente.Activos_por_impuesto_diferido;
            double &aPagar = b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales
                                 .Acreedores_por_impuesto_de_sociedades;
            const double t = pygs.Item(p - 1)->Impuestos_sobre_beneficios;
            // A loss's credit waits in the deferred asset until later taxes use it.
            const double credito
                = p == 2 ? 0.0 : Item(p - 1)->activo.Activo_No_Corriente.Activos_por_impuesto_diferido;
            if (t > 0.0) {
                diferido = vbAdd(credito, t);
            } else if (vbAdd(t, credito) > 0.0) {
                diferido = vbAdd(t, credito);
            } else {
                diferido = 0.0;
                aPagar = -vbAdd(t, credito);
            }
        }
    });
}

void C_Balances_Situacion::Cargar_prestamos(const LecturaPlan &plan, const Entorno &entorno)
{
    common::trappedWithPrefix(entorno.mensajes, u"Error Cargar_prestamos: ", [&] {
        // What falls due in the year after position p's (year p of the
        // loan), to the cent; in the loan's last year all that the long term
        // still holds, so that a debt moves from long to short term as it
        // stood and a repaid loan leaves nothing behind.
        const auto vence = [](const PrestamoPlan *prestamo, qint32 p, double largoAntes) {
            if (!prestamo)
                return 0.0;
            const double capital = prestamo->capitalAño(p);
            const bool ultimo = capital != 0.0 && prestamo->capitalAño(p + 1) == 0.0;
            return ultimo && std::abs(vbSubtract(largoAntes, capital)) < 1.0 ? common::roundToCent(largoAntes)
                                                                              : capital;
        };
        for (qint32 p = 2; p <= Count(); ++p) {
            c_Patrimonio_neto_y_Pasivo &ahora = Item(p)->Patrimonio_neto_y_Pasivo;
            const c_Patrimonio_neto_y_Pasivo &antes = Item(p - 1)->Patrimonio_neto_y_Pasivo;
            c_Deudas &corto = ahora.Pasivo_corriente.Deudas_a_corto;
            c_Deudas &largo = ahora.Pasivo_no_corriente.Deudas_a_largo;
            const c_Deudas &largoAntes = antes.Pasivo_no_corriente.Deudas_a_largo;
            // The opening balance holds its debts to the cent: what is left of
            // a loan once repaid is that rounding, below half a cent, and none.
            const auto pendiente = [](double v) { return std::abs(v) < 0.005 ? 0.0 : common::roundToCent(v); };
            corto.Deudas_con_entidades_de_credito
                = vence(plan.bancario.get(), p, largoAntes.Deudas_con_entidades_de_credito);
            largo.Deudas_con_entidades_de_credito = pendiente(
                vbSubtract(largoAntes.Deudas_con_entidades_de_credito, corto.Deudas_con_entidades_de_credito));
            corto.Otros_Pasivos_financieros = vence(plan.proveedores.get(), p, largoAntes.Otros_Pasivos_financieros);
            largo.Otros_Pasivos_financieros
                = pendiente(vbSubtract(largoAntes.Otros_Pasivos_financieros, corto.Otros_Pasivos_financieros));
        }
    });
}

void C_Balances_Situacion::Cargar_IVAS(const LecturaPlan &plan, const C_PYGs &pygs, const Entorno &entorno)
{
    common::trappedWithPrefix(entorno.mensajes, u"Error en Cargar_IVAS: ", [&] {
        const FilaPlan &fila = plan.fila;
        // The services' VAT of the year, grown with the general expenses.
        double serviciosIVA = 0.0;
        for (qint32 p = 2; p <= Count(); ++p) {
            const qint32 y = p - 1;
            const C_PYG &cuenta = *pygs.Item(y);
            const double compras = cuenta.Operaciones_continuadas.Aprovisionamientos.total();
            const double ventas = cuenta.Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios;
            const double soportado = fila.numero(Col::iva_soportado);
            const double mensual = fila.numero(Col::total_iva_mensual);
            double b = 0.0;
            if (y == 1) {
                b = vbAdd(vbMultiply(compras, vbDivide(-soportado, 100.0)), vbMultiply(12.0, mensual));
            } else {
                b = std::abs(vbAdd(vbDivide(vbMultiply(compras, soportado), 100.0), serviciosIVA));
            }
            const double c = vbMultiply(vbDivide(fila.numero(Col::iva_repercutido), 100.0), ventas);
            const double d = vbSubtract(b, c);

            C_Balance_Situacion &bal = *Item(p);
            double &deudor = bal.activo.Activo_Corriente.Deudores.deudor_por_IVA;
            double &acreedor = bal.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales.Acreedores_por_IVA;
            // A payable is a quarter of the year's net VAT due; a receivable is held whole.
            if (y == 1) {
                if (d > 0.0)
                    deudor = d;
                else
                    acreedor = vbMultiply(std::abs(d), 0.25);
            } else {
                const double r = Item(p - 1)->activo.Activo_Corriente.Deudores.deudor_por_IVA;
                if (d > 0.0)
                    deudor = vbAdd(r, d);
                else if (r == 0.0)
                    acreedor = vbMultiply(std::abs(d), 0.25);
                else if (std::abs(d) >= r)
                    acreedor = vbMultiply(vbSubtract(std::abs(d), r), 0.25);
                else
                    deudor = vbSubtract(r, std::abs(d));
            }

            if (y == 1) {
                serviciosIVA = vbMultiply(-vbMultiply(12.0, mensual),
                                          vbAdd(1.0, vbDivide(fila.numero(Col::generales1), 100.0)));
            } else if (p < Count()) {
                serviciosIVA = vbMultiply(serviciosIVA,
                                          vbAdd(1.0, vbDivide(fila.numero(columnaGenerales(y)), 100.0)));
            }
        }
    });
}

void C_Balances_Situacion::CargarCobrosPagos(const LecturaPlan &plan, const C_PYGs &pygs)
{
    silencioso([&] {
        const FilaPlan &fila = plan.fila;
        for (qint32 p = 2; p <= Count(); ++p) {
            const C_PYG &cuenta = *pygs.Item(p - 1);
            const double ventas = cuenta.Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios;
            const double compras = cuenta.Operaciones_continuadas.Aprovisionamientos.total();
            C_Balance_Situacion &b = *Item(p);
            const double fc = factorPlazo(fila.numero(Col::politica_cobros_pagos_clientes));
            b.activo.Activo_Corriente.Deudores.Clientes_por_ventas = vbMultiply(
                vbMultiply(fc, vbAdd(1.0, vbDivide(fila.numero(Col::iva_repercutido), 100.0))), ventas);
            const double fp = factorPlazo(fila.numero(Col::politica_cobros_pagos_proveedores));
            // Purchases are negative in the account.
            b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales.Proveedores = vbMultiply(
                vbMultiply(fp, vbAdd(1.0, vbDivide(fila.numero(Col::iva_soportado), 100.0))), std::abs(compras));
        }
    });
}

void C_Balances_Situacion::CuadrarTesoreria()
{
    silencioso([&] {
        // The cash of a projected year is zero until here. It takes the gap
        // between the other lines, all to the cent by now, and the other side.
        for (qint32 p = 2; p <= Count(); ++p) {
            C_Balance_Situacion &b = *Item(p);
            const C_activo &a = b.activo;
            const double resto = vbAdd(a.Activo_Corriente.total(), a.Activo_No_Corriente.total());
            b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria
                = common::roundToCent(vbSubtract(b.Patrimonio_neto_y_Pasivo.total(), resto));
        }
    });
}

} // namespace businessplan
