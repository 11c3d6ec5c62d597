/*
 * Computes the return on own funds of one year of a run by matching the income statement and the
 * balance sheet at the same position.
 */
#include "strategic/engine/estadosfinancieros.h"

#include "common/errortrap.h"
#include "common/vbmath.h"

namespace strategic {

namespace {

double fondosPropios(const statements::C_Balances_Situacion &balances, qint16 año)
{
    return balances.Item(año)->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.total();
}

} // namespace

common::Currency c_estados_financieros::RentabilidadFinanciera(qint16 año,
                                                               common::MessageService &mensajes) const
{
    return common::trapped(mensajes, u"RentabilidadFinanciera", common::Currency {}, [&] {
        const double resultado = pygs.Item(año)->resultado_del_ejercicio();
        // The first position has no earlier balance to average with, so its own funds stand alone.
        if (año == 1)
            return common::Currency(
                common::vbMultiply(common::vbDivide(resultado, fondosPropios(Balances, 1)), 100.0));
        const double previos = fondosPropios(Balances, qint16(año - 1));
        const double actuales = fondosPropios(Balances, año);
        const double media = common::vbDivide(common::vbAdd(previos, actuales), 2.0);
        // A result of 12 with own funds of 100 and then 140 has a mean of 120 and returns 10.
        if (media > 0.0 && actuales >= 0.0 && previos >= 0.0)
            return common::Currency(common::vbMultiply(common::vbDivide(resultado, media), 100.0));
        return common::Currency {};
    });
}

} // namespace strategic
