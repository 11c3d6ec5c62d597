/*
 * Turns a text table of rectangles into pixel rectangles for a screen's scale. The first request
 * for the table reads it from the resources through leerTablaContorno and keeps it for the rest of
 * the run; rectangulosEscalados then scales a copy of each entry. Reading is all or nothing: it
 * stops at the first fault, and the caller's list is assigned after the final count has matched.
 */
#include "programs/pellora/contorno.h"

#include "common/vbmath.h"

#include <QFile>
#include <QtGlobal>

#include <array>
#include <cmath>
#include <set>

namespace pellora {

namespace {

constexpr int kRectangulos = 420;
constexpr int kTwipsEstandar = 15;

QString fallo(int linea, const QString &que)
{
    return QStringLiteral("line %1: %2").arg(linea).arg(que);
}

// A decimal whole number of a few digits with an optional minus sign.
bool leerEntero(const QByteArray &campo, int *valor)
{
    // Six characters at most keep the value between -99999 and 999999, well inside an int, so
    // toInt cannot overflow.
    if (campo.isEmpty() || campo.size() > 6)
        return false;
    for (qsizetype i = 0; i < campo.size(); ++i) {
        const char c = campo.at(i);
        if (!(c >= '0' && c <= '9') && !(c == '-' && i == 0 && campo.size() > 1))
            return false;
    }
    *valor = campo.toInt();
    return true;
}

} // namespace

QString leerTablaContorno(const QByteArray &texto, QList<RectanguloContorno> *tabla)
{
    QList<RectanguloContorno> leida;
    // Keyed by all four edges, so a repeat is found wherever it stands in the text; different
    // rectangles that overlap are accepted.
    std::set<std::array<int, 4>> vistas;
    int numero = 0;
    for (QByteArray linea : texto.split('\n')) {
        ++numero;
        if (linea.endsWith('\r'))
            linea.chop(1);
        // This also skips the empty piece that split() leaves after a final newline. Skipped lines
        // have been counted, so a fault's number matches the text.
        if (linea.isEmpty() || linea.startsWith('#'))
            continue;
        const QList<QByteArray> campos = linea.split(',');
        std::array<int, 4> v {};
        if (campos.size() != 4)
            return fallo(numero, QStringLiteral("four values separated by commas expected"));
        for (int i = 0; i < 4; ++i) {
            // Each value but the first comes after a comma and one space.
            QByteArray campo = campos[i];
            if (i > 0 && !campo.startsWith(' '))
                return fallo(numero,
                             QStringLiteral("a comma and one space expected before value %1").arg(i + 1));
            // Just one space is removed: in "10,  20" the second one remains and leerEntero
            // refuses the field.
            if (i > 0)
                campo.remove(0, 1);
            if (!leerEntero(campo, &v[size_t(i)]))
                return fallo(numero,
                             QStringLiteral("\"%1\" is not a whole number").arg(QString::fromUtf8(campo)));
        }
        const RectanguloContorno r { v[0], v[1], v[2], v[3] };
        if (r.left >= r.right || r.top >= r.bottom)
            return fallo(numero, QStringLiteral("empty rectangle"));
        if (!vistas.insert(v).second)
            return fallo(numero, QStringLiteral("repeated rectangle"));
        leida.append(r);
    }
    if (leida.size() != kRectangulos)
        return QStringLiteral("%1 rectangles instead of %2").arg(leida.size()).arg(kRectangulos);
    *tabla = leida;
    return QString();
}

const QList<RectanguloContorno> &tablaContorno()
{
    static const QList<RectanguloContorno> tabla = [] {
        QFile fichero(QStringLiteral(":/pellora/contorno.txt"));
        if (!fichero.open(QIODevice::ReadOnly))
            qFatal("pellora: the outline table is not in the program's resources");
        QList<RectanguloContorno> leida;
        const QString error = leerTablaContorno(fichero.readAll(), &leida);
        if (!error.isEmpty())
            qFatal("pellora: malformed outline table, %s", qPrintable(error));
        return leida;
    }();
    return tabla;
}

int twipsPorPixelRedondeado(double twipsPorPixel)
{
    // Tested before the clamp, so infinity gives 15 and not 1440, and NaN never reaches the
    // comparisons.
    if (!std::isfinite(twipsPorPixel))
        return kTwipsEstandar;
    // The inner bound limits the value before rounding; the outer one lifts a rounded zero: 0.3
    // rounds to 0 and gives 1, and 2000 gives 1440.
    return int(qBound(1.0, common::roundHalfEven(qBound(0.0, twipsPorPixel, 1440.0)), 1440.0));
}

QList<QRect> rectangulosEscalados(double twipsPorPixelX, double twipsPorPixelY)
{
    const double tx = twipsPorPixelRedondeado(twipsPorPixelX);
    const double ty = twipsPorPixelRedondeado(twipsPorPixelY);
    const auto escalar = [](int v, double t) {
        return int(common::roundHalfEven(v * double(kTwipsEstandar) / t));
    };
    QList<QRect> escalados;
    escalados.reserve(tablaContorno().size());
    for (const RectanguloContorno &r : tablaContorno()) {
        // Edges are scaled and the size is their difference, so neighbours that share an edge
        // still meet. At 12 twips, edges 10 and 11 become 12.5 and 13.75, rounded to 12 and 14:
        // width 2, and a neighbour starting at 11 starts at 14. At 30 twips, edges 0 and 1 both
        // give 0, and the zero-width entry stays in the list.
        const int left = escalar(r.left, tx);
        const int top = escalar(r.top, ty);
        escalados.append(QRect(left, top, escalar(r.right, tx) - left, escalar(r.bottom, ty) - top));
    }
    return escalados;
}

} // namespace pellora
