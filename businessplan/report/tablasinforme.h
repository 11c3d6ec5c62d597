#pragma once

#include <QString>
#include <QtGlobal>

namespace common {
class MessageService;
class TextEditor;
} // namespace common

namespace data {
class OConexionBasedatos;
}

namespace workspace {
class BloquesInforme;
}

namespace informenegocio {

// The report window as the table builders use it. The adapters over the
// real window live in businessplan/report/widgets (ventanatablas.h).
class VentanaTablas
{
public:
    virtual ~VentanaTablas() = default;
    // The main document control; null when the window is gone.
    virtual common::TextEditor *Texto() = 0;
    // The window's replace on Texto: every occurrence of `texto` (trimmed)
    // becomes `treemplazar`, the caret right after the last text written.
    // True when it was found at least once.
    virtual bool reemplazar(const QString &texto, const QString &treemplazar) = 0;
    // The window's block append (at the caret); null: none.
    virtual workspace::BloquesInforme *bloques() = 0;
};

// What the builders work with; everything outlives the call.
struct EntradasTablas
{
    // The program database: the plan's staff, expense and budget rows.
    data::OConexionBasedatos &programa;
    common::MessageService &mensajes;
    // The program's currency symbol (OMiPrograma::SimboloMoneda).
    QString simboloMoneda = QStringLiteral("€");
};

// The five variable-length tables of a business-plan report, filled from
// model `idano` once the report text is composed and before the variables
// are merged: staff, salaries, external services, taxes and the investment
// elements, in that order. Each builder shows its own failures (exclamation
// icon) and the next one still runs; nothing leaves this call. A builder
// whose first-row template is not in the report (its analysis was not
// chosen) leaves the document as it is and shows nothing: further rows go
// only after a template row that was filled.
void RellenarTablasInforme(VentanaTablas &ventana, qint64 idano, const EntradasTablas &entradas);

// Staff and salaries (mobe_sueldos_y_salarios by key): the first job fills
// the template row's placeholders, every further job gets a row inserted
// after the last one. The salaries builder then writes the two monthly
// totals, zero amounts for a plan without staff.
void Mobe_Tablas_Recursos_Humanos(VentanaTablas &ventana, qint64 idano, const EntradasTablas &entradas);
void Mobe_Tablas_Sueldos_y_Salarios(VentanaTablas &ventana, qint64 idano, const EntradasTablas &entradas);
// External services (tipogasto 1) and taxes (tipogasto 2) of mobe_otros_gastos
// by idgasto then key: the first line fills the template row (whose concept
// is printed by the template), the others get rows. Without lines the
// template stays as it is.
void Mobe_Tablas_Gastos_servicios_exteriores(VentanaTablas &ventana, qint64 idano,
                                             const EntradasTablas &entradas);
void Mobe_Tablas_tributos(VentanaTablas &ventana, qint64 idano, const EntradasTablas &entradas);
// The investment budget (by idelemento_inversion then key, items without a
// type last): at the anchor "@tablas_elementos_inversion@" the heading block
// (1, 20) and one table block (1, 21) per element type, each filled with
// that type's items. Without the anchor nothing is read.
void Mobe_Tablas_Tipo_Elementos(VentanaTablas &ventana, qint64 idano, const EntradasTablas &entradas);

// The name of a payment-frequency code: 1 "Mensual" ... 6 "Anual"; any other
// code "".
QString NombrePeriodicidad(qint32 codigo);

} // namespace informenegocio
