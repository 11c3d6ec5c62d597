#pragma once

#include <QString>
#include <QStringView>

namespace businessplan {

// merovane's installed picture of a fragment such as
// "\datoslocales\mask\gra\semaforo\rojo.png": its own copy below
// "datoslocales/merovane/" first (so "grafico_solvencia.png" is not halvex's
// stress-test mask), else the shared one; components matched without regard
// to case.
QString rutaImagenPlan(const QString &carpetaInstalacion, QStringView fragmento);

// The user's preview folder (LocalPath_UAC + "/preview"), where the charts
// of a run are written.
QString carpetaVistaPrevia(const QString &carpetaUsuario);

// The preview pictures of a run, as the report finds them: the four charts
// ("Grafico_Evolucion_gastos_dc.png" ...) and the scorecard's PNG and BMP.
inline constexpr QStringView ImagenesGraficos[] = {
    u"Grafico_Evolucion_gastos_dc.png",
    u"Grafico_evolucion_ventas_dc.png",
    u"grafico_rentabilidades_dc.png",
    u"grafico_solvencia_dc.png",
};
inline constexpr QStringView ImagenCuadroMandoPng = u"cmivaloracion_dc.png";
inline constexpr QStringView ImagenCuadroMandoBmp = u"cmivaloracion_dc.bmp";

} // namespace businessplan
