#pragma once

#include <QString>

namespace common {
class InstallationSettings;
} // namespace common

namespace report {

struct OpcionesConversor;

// The [informes] settings of instalacion.ini that the report's output reads.
namespace AjustesInformes {
inline constexpr QStringView Seccion = u"informes";
inline constexpr QStringView Conversor = u"conversor";
inline constexpr QStringView PaginaLectorPdf = u"paginalectorpdf";
} // namespace AjustesInformes

// The converter as the installation's settings give it.
OpcionesConversor opcionesConversor(const common::InstallationSettings &ajustes);

// The save dialog's list of formats, in the form of the common dialog.
QString filtroGuardarComo();

} // namespace report
