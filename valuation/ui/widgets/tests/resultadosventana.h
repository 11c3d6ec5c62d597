#pragma once

// The results model as the forecast window values it, and the masks of the
// result charts for the tests and the benchmark in an installation folder,
// in lower case as the build installs them: the build's own, or drawn at
// sizes of their own so that the golden records do not follow the artwork
// (room for a history chart's 500 × 100 plot area at (65, 85) with its
// labels, the efficiency chart's 200 × 200 at (28, 72) and its title, and
// the dial at (510, 212) with the texts at y 354).
#include "charts/tests/support/golden.h"
#include "valuation/engine/tests/support/resultadosfixture.h"
#include "workspace/textoinforme.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

namespace valoraciontest {

// The six-year results model (2017 to 2022) for CargarModelo.
inline workspace::ModeloValoracion modeloVentana(const Modelo &m)
{
    workspace::ModeloValoracion v;
    v.IdanoModelo = m.idano;
    v.MetodoPonderacion = 1;
    v.desde = QStringLiteral("2017");
    v.hasta = QStringLiteral("2022");
    v.g = 12.5;
    return v;
}

// The title's colour, to be found in the saved picture.
inline QColor colorTituloEficiencia()
{
    return QColor(0x20, 0x40, 0xA0);
}

inline bool instalarMascarasResultados(const QString &instalacion)
{
    struct Mascara
    {
        const char *nombre;
        int ancho;
        int alto;
    };
    static const Mascara mascaras[] = {
        { "grafico_historico_flte_nof", 640, 240 },
        { "cc_explotacion", 640, 240 },
        { "grafico_historico_var_fijo", 640, 240 },
        { "graficohistoricoflteresultadoneto", 640, 240 },
        { "grafico_historico_intereses", 640, 240 },
        { "grafico_historico_flte_dot_amortizacion", 640, 240 },
        { "grafico_historico_flte", 640, 240 },
        { "grafico_evolucion_af", 640, 240 },
        { "grafico_historico_prestamos", 640, 240 },
        { "grafico_dotacion_amortizacion", 640, 240 },
        { "grafico_historico_%obsolescencia", 640, 240 },
        { "grafico_evolucion_per_bolsa", 640, 240 },
        { "grafico_eficiencia_renovacionactivos", 260, 300 },
        { "cmivaloracion", 640, 400 },
    };
    const QString gra = instalacion + QStringLiteral("/datoslocales/mask/gra/");
    for (const Mascara &m : mascaras)
        testsupport::writeMask(gra + QLatin1String(m.nombre) + QStringLiteral(".png"), m.ancho, m.alto);
    QImage titulo(200, 40, QImage::Format_RGB32);
    titulo.fill(colorTituloEficiencia());
    return titulo.save(gra + QStringLiteral("grafico_eficiencia_renovacionactivos_titulo.png"));
}

// The masks as the build draws them, copied into the installation folder.
inline bool instalarMascarasConstruidas(const QString &instalacion)
{
    const QDir construidas(qEnvironmentVariable("VENNICK_BUILD_DIR")
                           + QStringLiteral("/installation/datoslocales/mask/gra"));
    const QString destino = instalacion + QStringLiteral("/datoslocales/mask/gra/");
    const QStringList nombres = construidas.entryList({ QStringLiteral("*.png") }, QDir::Files);
    if (nombres.isEmpty() || !QDir().mkpath(destino))
        return false;
    for (const QString &n : nombres) {
        QFile::remove(destino + n);
        if (!QFile::copy(construidas.filePath(n), destino + n))
            return false;
    }
    return true;
}

} // namespace valoraciontest
