#pragma once

// The engine's fixture company with what the policies need besides: the
// company's row (its name goes into a new plan row) and the program's main
// database object (the loan window saves through it).
#include "common/programcontext.h"
#include "strategic/engine/tests/support/empresafixture.h"

namespace politicastest {

inline bool conEmpresa(estrategiatest::Mundo &mundo, const estrategiatest::Modelo &m, const QVariant &nombre,
                       QString *why)
{
    common::ProgramContext::current().Miconexion = &mundo.empresa();
    return estrategiatest::crearTablas(mundo.dbEmpresa(), mundo.motor(), { QStringLiteral("empresas") }, why)
        && estrategiatest::insertar(
               mundo.dbEmpresa(), QStringLiteral("empresas"),
               { { QStringLiteral("idempresa"), m.idempresa }, { QStringLiteral("nombre"), nombre } }, why);
}

// The model's plan row as stored.
inline QVariantMap filaPlan(const estrategiatest::Mundo &mundo, const estrategiatest::Modelo &m)
{
    return estrategiatest::unaFila(mundo.dbEmpresa(),
                                   QStringLiteral("SELECT * FROM mobe_datos WHERE idano = ?"), { m.idano });
}

// Model i of the fixture company (0 is the fixture's own), its keys apart
// from every other model's.
inline estrategiatest::Modelo modeloApartado(int i)
{
    estrategiatest::Modelo m;
    const qint64 d = qint64(i) * 1000;
    m.idano += d;
    m.claveNmenos1 += d;
    m.claveN += d;
    m.clavePolitica += d;
    m.clavePlan += d;
    m.clavePrestamo += d;
    m.primeraClaveDefinicion += d;
    return m;
}

} // namespace politicastest

// ESTRATEGIA_PREPARAR, then the company named `nombre`.
#define POLITICAS_PREPARAR(mundo, modelo, nombre)                                                            \
    ESTRATEGIA_PREPARAR(mundo, modelo);                                                                      \
    do {                                                                                                     \
        QString porque_;                                                                                     \
        QVERIFY2(politicastest::conEmpresa(mundo, modelo, nombre, &porque_), qPrintable(porque_));           \
    } while (false)
