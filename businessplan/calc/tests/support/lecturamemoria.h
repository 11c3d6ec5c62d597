#pragma once

// A business plan built in memory, for the tests whose steps read no
// database: an ordinary plan row, the plan's loans with their schedules as
// the read makes them, and the fresh yearly collections the steps fill.
#include "businessplan/calc/estadosplan.h"
#include "businessplan/calc/lecturaplan.h"
#include "common/currency.h"
#include "common/messageservice.h"
#include "common/variants.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace planmemoria {

using businessplan::Col;

// An ordinary plan row: every column the pipeline reads, no data check
// failing.
inline businessplan::FilaPlan filaOrdinaria()
{
    businessplan::FilaPlan f;
    const auto fijar = [&f](Col c, double v) {
        f.fijar(c, v);
    };
    fijar(Col::idano, 8002);
    fijar(Col::tasa_libre_riesgo, 4.5);
    fijar(Col::porcentaje_umbral_insolvencia, 20.0);
    fijar(Col::autoempleo, 0);
    fijar(Col::ventas_mensuales, 10000.0);
    fijar(Col::ventas1, 10.0);
    fijar(Col::ventas2, 8.0);
    fijar(Col::ventas3, 5.0);
    fijar(Col::ventas4, 5.0);
    fijar(Col::margen_contribucion, 40.0);
    fijar(Col::stock_seguridad, 10.0);
    fijar(Col::gastos_sys_anual_total, 30000.0);
    fijar(Col::ss_mensual_total, 750.0);
    fijar(Col::personal1, 3.0);
    fijar(Col::personal2, 3.0);
    fijar(Col::personal3, 2.0);
    fijar(Col::personal4, 2.0);
    fijar(Col::tesoreria_gastos_iniciales, 3000.0);
    fijar(Col::servicios_exteriores_total, 12000.0);
    fijar(Col::generales1, 2.0);
    fijar(Col::generales2, 2.0);
    fijar(Col::generales3, 2.0);
    fijar(Col::generales4, 2.0);
    fijar(Col::tributos_total, 600.0);
    fijar(Col::total_dotacion_mensual, 250.0);
    fijar(Col::tasa_impositiva, 25.0);
    fijar(Col::iva_soportado, 21.0);
    fijar(Col::iva_repercutido, 21.0);
    fijar(Col::total_iva_mensual, 210.0);
    fijar(Col::politica_cobros_pagos_clientes, 30.0);
    fijar(Col::politica_cobros_pagos_proveedores, 60.0);
    fijar(Col::tesoreria_inicial_mmpp, 6000.0);
    fijar(Col::tesoreria_inicial_ciclo_explotacion, 9000.0);
    fijar(Col::tesoreria_inicial_pago_prestamo, 2000.0);
    fijar(Col::iva_inversion, 4200.0);
    fijar(Col::fondos_propios, 30000.0);
    fijar(Col::prestamos_largo_plazo, 0.0);
    fijar(Col::prestamos_corto_plazo, 0.0);
    fijar(Col::proveedores_largo_plazo, 0.0);
    fijar(Col::proveedores_corto_plazo, 0.0);
    return f;
}

// A plan read with the ordinary row, no budget and no loans.
inline businessplan::LecturaPlan lecturaOrdinaria()
{
    businessplan::LecturaPlan plan;
    plan.idano = 8002;
    plan.fila = filaOrdinaria();
    return plan;
}

// Gives `plan` its loan `nombre` (LecturaPlan::NombrePrestamoProveedores or
// NombrePrestamoBancario) with its schedule, as the read loads a row: the
// stored rate in percent (Null allowed), which as the loan's fraction is
// 0.0001 when Null or 0. Reports go to `mensajes`.
inline businessplan::PrestamoPlan &anadirPrestamo(businessplan::LecturaPlan &plan,
                                                  common::MessageService &mensajes, const QString &nombre,
                                                  double principal, const QVariant &tipoPorCien, double anos,
                                                  int fraccionamiento)
{
    using businessplan::LecturaPlan;
    Q_ASSERT(nombre == LecturaPlan::NombrePrestamoProveedores
             || nombre == LecturaPlan::NombrePrestamoBancario);
    auto &hueco = nombre == LecturaPlan::NombrePrestamoProveedores ? plan.proveedores : plan.bancario;
    hueco = std::make_unique<businessplan::PrestamoPlan>(
        loans::CPrestamos::Entradas { nullptr, 0, QString(), mensajes });
    businessplan::PrestamoPlan &p = *hueco;
    const double tipo = common::isMissingValue(tipoPorCien) ? 0.0 : tipoPorCien.toDouble();
    p.interesNominalFila = tipoPorCien;
    p.prestamo.Nombre = nombre;
    p.prestamo.Idano = plan.idano;
    p.prestamo.Principal = common::Currency(principal);
    p.prestamo.interesnominal = common::Currency(tipo == 0.0 ? 0.0001 : tipo / 100.0);
    p.prestamo.anosprestamo = float(anos);
    p.prestamo.Fraccionamiento = fraccionamiento;
    p.prestamo.CalcularCuadrodeAmortizacion(p.cuadro);
    return p;
}

// The five accounts "Año 1" to "Año 5", every line 0.
inline std::unique_ptr<businessplan::C_PYGs> cuentasNuevas()
{
    auto c = std::make_unique<businessplan::C_PYGs>();
    for (int a = 1; a <= 5; ++a)
        c->Add(std::make_shared<businessplan::C_PYG>(), QStringLiteral("Año %1").arg(a));
    return c;
}

// The six balance sheets "Año 0" to "Año 5", every line 0.
inline std::unique_ptr<businessplan::C_Balances_Situacion> balancesNuevos()
{
    auto b = std::make_unique<businessplan::C_Balances_Situacion>();
    for (int a = 0; a <= 5; ++a)
        b->Add(std::make_shared<businessplan::C_Balance_Situacion>(), QStringLiteral("Año %1").arg(a));
    return b;
}

} // namespace planmemoria
