#pragma once

// The chart step's world for the tests and the benchmark: the fixture plan
// in an SQLite program database, an installation folder holding plain
// generated backgrounds, dials, lights and epigraph pictures of fixed sizes
// (so no test depends on the installed pictures), a forecast window that
// records what it is asked, and a report-variable store in memory.
#include "businessplan/calc/tests/support/planfixture.h"
#include "charts/forecastwindow.h"
#include "charts/picturesink.h"
#include "common/memoryreportvariables.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QStringList>

namespace graficostest {

// The size of each installed picture, by its path below the program's
// pictures ("datoslocales/merovane/mask/gra/").
struct Mascara
{
    const char *ruta;
    QSize tamaño;
    QRgb color;
};

inline const QList<Mascara> &mascaras()
{
    static const QList<Mascara> lista {
        { "Grafico_Evolucion_gastos.png", { 600, 260 }, 0xF4F6FA },
        { "Grafico_evolucion_ventas.png", { 610, 262 }, 0xF0F4F0 },
        { "grafico_rentabilidades.png", { 620, 264 }, 0xF8F4EC },
        { "grafico_solvencia.png", { 630, 266 }, 0xF2F2F8 },
        { "cmivaloracion.png", { 660, 450 }, 0xFFFFFF },
        { "cmivaloracion1.png", { 660, 452 }, 0xFFFFF0 },
        { "semaforo/rojo.png", { 50, 50 }, 0xE00000 },
        { "semaforo/Naranja.png", { 50, 50 }, 0xFF9900 },
        { "semaforo/verde.png", { 50, 50 }, 0x00C000 },
        { "epis/Rechazo.png", { 320, 40 }, 0x800000 },
        { "epis/PosibleRechazo.png", { 320, 40 }, 0x804000 },
        { "epis/Aceptacion.png", { 320, 40 }, 0x008040 },
        { "epis/Execelente.png", { 320, 40 }, 0x004080 },
        { "epis/Insolvente.png", { 320, 40 }, 0x400000 },
        { "epis/RiesgoInsolvencia.png", { 320, 40 }, 0x404000 },
        { "epis/Solvente.png", { 320, 40 }, 0x004000 },
    };
    return lista;
}

// The epigraph pictures share one size; each its own shade.
inline QSize tamañoEpigrafe()
{
    return { 660, 56 };
}

inline QString carpetaMascaras(const QString &instalacion)
{
    return instalacion + QStringLiteral("/datoslocales/merovane/mask/gra");
}

inline void escribirImagen(const QString &ruta, QSize tamaño, QRgb color)
{
    QImage imagen(tamaño, QImage::Format_RGB32);
    imagen.fill(QColor::fromRgb(color));
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    imagen.save(ruta, "PNG");
}

// Writes every picture of the step below `instalacion`.
inline void escribirMascaras(const QString &instalacion)
{
    const QString carpeta = carpetaMascaras(instalacion);
    for (const Mascara &m : mascaras())
        escribirImagen(carpeta + u'/' + QLatin1String(m.ruta), m.tamaño, m.color);
    for (int n = 1; n <= 12; ++n)
        escribirImagen(carpeta + QStringLiteral("/epis/Epi%1.png").arg(n), tamañoEpigrafe(),
                       qRgb(10 * n, 10 * n, 10 * n));
}

inline QSize tamañoMascara(const QString &ruta)
{
    for (const Mascara &m : mascaras()) {
        if (QLatin1String(m.ruta) == ruta)
            return m.tamaño;
    }
    return {};
}

// A viewer that keeps the pictures it was shown.
class VisorGrabado final : public charts::PictureSink
{
public:
    QList<QImage> imagenes;
    void setPicture(const QImage &picture, const QList<charts::ImageMapArea> &) override
    {
        imagenes << picture;
    }
};

// The forecast window as the step drives it: its calls in order.
class VentanaGrabada final : public charts::ForecastWindow
{
public:
    QStringList llamadas;
    VisorGrabado visor;

    void show() override { llamadas << QStringLiteral("show"); }
    void hide() override { llamadas << QStringLiteral("hide"); }
    charts::PictureSink &viewer() override { return visor; }
    void setProgressMaximum(int maximum) override { llamadas << QStringLiteral("max %1").arg(maximum); }
    void setProgressPosition(int position) override { llamadas << QStringLiteral("pos %1").arg(position); }
};

// The rows the scorecard writes, in the table of report year 1.
inline void añadirFilasCuadroMando(common::MemoryReportVariables &store)
{
    store.addRow(0, QStringLiteral("@epi_cmi@"), QStringLiteral("T"));
    store.addRow(0, QStringLiteral("@posicion@"), QStringLiteral("M"));
}

} // namespace graficostest
