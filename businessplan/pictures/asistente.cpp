// The wizard's step pictures, PNG data under names without an extension in
// "datoslocales/merovane/mask/cmi": the backgrounds of the steps (stretched
// to their pages, so calm and light, with at most a short title at the foot
// where no input stands), of the window and of the cost sub-tabs, and the
// header strip of the scorecard step.

#include "businessplan/pictures/planpictures.h"
#include "common/pictures/maskpainting.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

namespace planpictures {

namespace {

using namespace common::pictures;

constexpr int Ancho = 960;
constexpr int Alto = 600;

// A light page: the background tone fading to white, two faint arcs of the
// accent in the lower right corner and a hairline at the foot.
QImage pagina()
{
    QImage imagen = lienzo(Ancho, Alto);
    QPainter p(&imagen);
    antialiased(p);
    verticalGradient(p, QRectF(0, 0, Ancho, Alto), Qt::white, Fondo);
    QColor claro = AcentoClaro;
    claro.setAlpha(120);
    p.setPen(Qt::NoPen);
    p.setBrush(claro);
    p.drawEllipse(QPointF(Ancho + 40, Alto + 60), 300, 300);
    claro.setAlpha(70);
    p.setBrush(claro);
    p.drawEllipse(QPointF(Ancho - 80, Alto + 140), 330, 330);
    QColor linea = Acento;
    linea.setAlpha(60);
    p.fillRect(QRectF(0, Alto - 3, Ancho, 3), linea);
    return imagen;
}

// A step's page with its title at the lower right.
QImage paso(const QString &titulo)
{
    QImage imagen = pagina();
    QPainter p(&imagen);
    antialiased(p);
    QColor tinta = Acento;
    tinta.setAlpha(150);
    p.setPen(tinta);
    p.setFont(pixelFont(22, true));
    p.drawText(QRectF(0, Alto - 48, Ancho - 28, 36), Qt::AlignRight | Qt::AlignVCenter, titulo);
    return imagen;
}

// The scorecard step's header: the accent band with the title and the mark.
QImage cabezaCuadro(const QString &titulo, const QString &marca)
{
    constexpr int AltoCabeza = 64;
    QImage imagen = lienzo(Ancho, AltoCabeza);
    QPainter p(&imagen);
    antialiased(p);
    verticalGradient(p, QRectF(0, 0, Ancho, AltoCabeza), Acento.lighter(125), Acento);
    p.setPen(Qt::white);
    p.setFont(pixelFont(24, true));
    p.drawText(QRectF(24, 0, Ancho - 48, AltoCabeza), Qt::AlignLeft | Qt::AlignVCenter, titulo);
    p.setPen(AcentoClaro);
    p.setFont(pixelFont(14));
    p.drawText(QRectF(24, 0, Ancho - 48, AltoCabeza), Qt::AlignRight | Qt::AlignVCenter, marca);
    return imagen;
}

} // namespace

bool dibujarAsistente(const QDir &cmi, const Textos &t)
{
    struct Paso
    {
        const char *nombre;
        const char *clave; // nullptr: no title
    };
    const Paso pasos[] = {
        { "paso0", "asistente.paso0" },
        { "paso11", "asistente.paso11" },
        { "paso12", "asistente.paso12" },
        { "paso13", "asistente.paso13" },
        { "paso2", "asistente.paso2" },
        { "paso3", "asistente.paso3" },
        { "paso4", "asistente.paso4" },
        { "fondo", nullptr },
        { "fondo1", nullptr },
        { "p1f1", nullptr },
    };
    bool ok = true;
    for (const Paso &s : pasos) {
        const QImage imagen = s.clave ? paso(t(QString::fromLatin1(s.clave))) : pagina();
        ok = savePng(imagen, cmi.filePath(QString::fromLatin1(s.nombre))) && ok;
    }
    ok = savePng(cabezaCuadro(t(QStringLiteral("asistente.cabeza")), t(QStringLiteral("marca"))),
                 cmi.filePath(QStringLiteral("cabeza")))
        && ok;
    return ok;
}

} // namespace planpictures
