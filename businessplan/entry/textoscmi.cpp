/*
 * Picks the text blocks of a preliminary report and passes the ids of each one to the caller's
 * callback, in report order. One variables table is opened for the whole call, the debts come from
 * the first balance sheet, and each of two lookups turns such figures into one block or none. The
 * callback runs while the choice is being made, so blocks already appended stay when a later step
 * throws.
 */
#include "businessplan/entry/textoscmi.h"

#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/epigrafecmi.h"
#include "common/messageservice.h"
#include "common/reportvariables.h"
#include "common/vbconvert.h"
#include "common/vberror.h"

#include <QString>

#include <memory>
#include <optional>

namespace businessplan {

namespace {

// The financing block: the initial autonomy first, then the opening sheet's
// short-term other financial debts (a) and bank debts (b).
std::optional<qint32> bloqueFinanciacion(double autonomia, double a, double b)
{
    // Tested first, so 100 gives 19 even with debts present, while 99.9 goes on to the debts.
    if (autonomia >= 100.0)
        return 19;
    // The pair must come before the single tests, or 16 would never be reached. Zero is compared
    // exactly: a debt of 0.01 counts.
    if (a != 0.0 && b != 0.0)
        return 16;
    if (a != 0.0)
        return 17;
    if (b != 0.0)
        return 18;
    return std::nullopt;
}

QVariant variable(const QString &nombre, common::ReportVariableTable &tabla, common::MessageService &mensajes)
{
    // A local copy, so the lookup cannot alter the caller's name.
    QString n = nombre;
    return common::CorvaneModule::DevolverVariable(n, tabla, &mensajes);
}

} // namespace

void AñadirTextoInicial(const AnadirBloque &anadir)
{
    anadir(GrupoTextoInicial, EpigrafeTextoInicial);
}

void SeleccionarTextosCMI(common::ReportVariableStore &variables, const CDatos &datos,
                          const AnadirBloque &anadir, common::MessageService &mensajes)
{
    try {
        QString error;
        const std::unique_ptr<common::ReportVariableTable> tabla = variables.open(0, &error);
        if (!tabla)
            throw common::VbError::providerError(error);
        const QString epigrafe = variable(QStringLiteral("@epi_cmi@"), *tabla, mensajes).toString();
        const double posicion = common::CDbl(variable(QStringLiteral("@posicion@"), *tabla, mensajes));

        // Both variables are read before this first append, so a failure in reading them leaves
        // the group without blocks.
        anadir(GrupoTextosCMI, 0);
        if (const std::optional<qint32> bloque = bloqueEpigrafeCMI(epigrafe, posicion))
            anadir(GrupoTextosCMI, *bloque);

        const double autonomia
            = common::CDbl(variable(QStringLiteral("@%grado_autonomia_inicial@"), *tabla, mensajes));
        // Checked this late, a missing balance sheet costs only the financing block and 20 to 22.
        if (!datos.Balances)
            throw common::VbError::objectNotSet();
        const auto &deudas
            = datos.Balances->Item(1)->Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto;
        if (const std::optional<qint32> bloque = bloqueFinanciacion(
                autonomia, deudas.Otros_Pasivos_financieros, deudas.Deudas_con_entidades_de_credito))
            anadir(GrupoTextosCMI, *bloque);
        for (qint32 e : { 20, 21, 22 })
            anadir(GrupoTextosCMI, e);
    } catch (...) {
        mensajes.beep();
    }
}

} // namespace businessplan
