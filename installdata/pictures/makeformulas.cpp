// Build tool: draws the formula pictures of the valuation report from one
// text file of formulas, each picture 12 cm wide at 150 dpi on a white
// ground, its formula lines centred and its notes below them.
//
//   vennick-makeformulas <output folder> <formulas.txt>
//
// The file: "[name]" starts the picture "<output folder>/<name>.png"; each
// line after it is a formula line, or a note when it starts with "~ ";
// blank lines and lines starting with "#" are passed over. In formula lines
// (and notes) "_{...}" and "^{...}" (or one character after "_" or "^") are
// sub- and superscripts, "\frac{a}{b}" a fraction, "\sum{from}{to}" a sum
// sign with its limits, "\bar{x}" a mean and "\sqrt{x}" a square root. A
// line too wide for the picture or a faulty mark stops the build with the
// file and line (in Spanish, for the texts' writers) before any picture is
// written.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include "onepicture.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// A line may take at most 709 - 2 * 18 = 673 of these pixels, since kMargen is kept free on both
// sides.
constexpr int kAncho = 709; // 12 cm
constexpr int kAltoMinimo = 148; // 2.5 cm
constexpr qreal kMargen = 18;
// Sizes for the report, which places a picture pixel for pixel at 96 dpi:
// 709 pixels are the width of its text, the formulas about 15 pt and the
// notes 10.5 pt there, a little under the body text.
constexpr qreal kTamanoFormula = 20;
constexpr qreal kTamanoNota = 14;
const QColor kTinta(0x1a, 0x1a, 0x1a);
const QColor kTintaNota(0x40, 0x40, 0x40);

// A laid-out piece of a line: its extents are known at once, its painting is put off. The boxes
// around it and componer() place it by these three measures alone, so whatever changes what pintar
// draws must change them too.
struct Caja
{
    qreal ancho = 0;
    qreal sube = 0; // above the baseline
    qreal baja = 0; // below the baseline
    // Takes the left edge and the baseline, with y growing downwards. It is empty in a default
    // Caja, which stands for the missing base of an index at the start of a row, so code that
    // paints a base tests it first.
    std::function<void(QPainter &, qreal x, qreal base)> pintar;
};

// QFont takes whole pixel sizes, and the size must be above zero: an index in a formula of size 20
// asks for 13.6 and gets 14.
QFont fuente(const QString &familia, qreal tamano)
{
    QFont f(familia);
    f.setPixelSize(qMax(1, qRound(tamano)));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// A line of marked-up text laid out in boxes.
class Maquetador
{
public:
    Maquetador(QString familia, QColor tinta)
        : m_familia(std::move(familia))
        , m_tinta(tinta)
    { }

    // Parses and measures in one pass: fila(), argumento() and orden() call one another and all
    // move the shared cursor m_pos forward through m_texto. A faulty mark throws
    // std::runtime_error, which componer() reports with the line's number.
    Caja linea(const QString &texto, qreal tamano)
    {
        m_texto = texto;
        m_pos = 0;
        Caja c = fila(tamano, false);
        if (m_pos != m_texto.size())
            throw std::runtime_error("una llave \"}\" sin abrir");
        return c;
    }

private:
    // Past the end this gives a null QChar, which equals no brace and is no letter, so callers can
    // test the result without checking m_pos first.
    QChar actual() const { return m_pos < m_texto.size() ? m_texto.at(m_pos) : QChar(); }

    // Boxes up to the end or to the "}" that closes a group.
    Caja fila(qreal tamano, bool enGrupo)
    {
        // Plain characters gather in corrida and become one text box, so a run is measured and
        // drawn whole; a mark or the end of the row closes it.
        std::vector<Caja> partes;
        QString corrida;
        const auto cerrarCorrida = [&] {
            if (!corrida.isEmpty())
                partes.push_back(texto(corrida, tamano));
            corrida.clear();
        };
        while (m_pos < m_texto.size()) {
            const QChar c = actual();
            if (c == u'}') {
                if (!enGrupo)
                    throw std::runtime_error("una llave \"}\" sin abrir");
                break;
            }
            if (c == u'{')
                throw std::runtime_error("una llave \"{\" fuera de una marca");
            // An index takes the last box as its base and the two go back as one box. In "x_1^2"
            // the 2 is therefore set on the whole of "x_1" and stands to the right of the 1, not
            // above it. The run is closed first so that its text can be that base.
            if (c == u'_' || c == u'^') {
                cerrarCorrida();
                ++m_pos;
                Caja indice = argumento(tamano * 0.68);
                Caja base = partes.empty() ? Caja {} : partes.back();
                if (!partes.empty())
                    partes.pop_back();
                partes.push_back(c == u'_' ? subindice(base, indice, tamano)
                                           : superindice(base, indice, tamano));
                continue;
            }
            if (c == u'\\') {
                cerrarCorrida();
                ++m_pos;
                partes.push_back(orden(tamano));
                continue;
            }
            corrida += c;
            ++m_pos;
        }
        cerrarCorrida();
        return horizontal(partes);
    }

    // "{...}" or a single character.
    Caja argumento(qreal tamano)
    {
        // Without braces just one character is taken, as it stands: "x_12" lowers only the 1. A
        // backslash or a blank counts as that character too, so a mark used as an index needs
        // braces, as in "x_{\bar{y}}".
        if (actual() == u'{') {
            ++m_pos;
            Caja c = fila(tamano, true);
            // fila() leaves the closing brace unread, or stops at the end of the text when there
            // is none.
            if (actual() != u'}')
                throw std::runtime_error("falta la llave \"}\" que cierra un grupo");
            ++m_pos;
            return c;
        }
        if (m_pos >= m_texto.size())
            throw std::runtime_error("falta el argumento de una marca");
        return texto(QString(m_texto.at(m_pos++)), tamano);
    }

    // Starts just after the backslash. The name takes all the letters that follow, so "\sumx" is
    // an unknown mark and not a sum before an x.
    Caja orden(qreal tamano)
    {
        QString nombre;
        while (m_pos < m_texto.size() && actual().isLetter())
            nombre += m_texto.at(m_pos++);
        if (nombre == u"frac") {
            // Only a fraction inside another one shrinks: in "\frac{1}{\frac{a}{b}}" at size 20
            // the 1 stays at 20 while a and b are set at 16.
            const qreal t = m_profundidad > 0 ? tamano * 0.8 : tamano;
            ++m_profundidad;
            // Each argument is read in a statement of its own because reading moves m_pos, and C++
            // does not fix the order in which the arguments of one call are evaluated.
            Caja num = argumento(t);
            Caja den = argumento(t);
            --m_profundidad;
            return fraccion(num, den, tamano);
        }
        if (nombre == u"sum") {
            Caja desde = argumento(tamano * 0.62);
            Caja hasta = argumento(tamano * 0.62);
            return suma(desde, hasta, tamano);
        }
        if (nombre == u"bar")
            return barra(argumento(tamano), tamano);
        if (nombre == u"sqrt")
            return raiz(argumento(tamano), tamano);
        throw std::runtime_error("marca desconocida \\" + nombre.toStdString());
    }

    // The ascent and descent are cut a little below the font's own, which lets stacked parts stand
    // closer. The closure holds copies of text, font and colour, so the box does not depend on the
    // Maquetador.
    Caja texto(const QString &t, qreal tamano)
    {
        const QFont f = fuente(m_familia, tamano);
        const QFontMetricsF m(f);
        Caja c;
        c.ancho = m.horizontalAdvance(t);
        c.sube = m.ascent() * 0.92;
        c.baja = m.descent() * 0.8;
        const QColor tinta = m_tinta;
        c.pintar = [t, f, tinta](QPainter &p, qreal x, qreal base) {
            p.setFont(f);
            p.setPen(tinta);
            p.drawText(QPointF(x, base), t);
        };
        return c;
    }

    // Sets the boxes side by side on one baseline: widths add up, heights take the largest. Even
    // an empty row gets a pintar, which is why the contents of groups are painted without a test.
    static Caja horizontal(std::vector<Caja> partes)
    {
        Caja c;
        for (const Caja &p : partes) {
            c.ancho += p.ancho;
            c.sube = qMax(c.sube, p.sube);
            c.baja = qMax(c.baja, p.baja);
        }
        // The move empties partes, so it has to come after the loop that measures them.
        c.pintar = [partes = std::move(partes)](QPainter &p, qreal x, qreal base) {
            for (const Caja &parte : partes) {
                if (parte.pintar)
                    parte.pintar(p, x, base);
                x += parte.ancho;
            }
        };
        return c;
    }

    // Lowers the index by 0.22 of the size, 4.4 pixels at size 20. Of the 0.04 added to the width,
    // half is the gap before the index and half the room after it.
    static Caja subindice(const Caja &base, const Caja &indice, qreal tamano)
    {
        const qreal baja = tamano * 0.22;
        Caja c;
        c.ancho = base.ancho + indice.ancho + tamano * 0.04;
        c.sube = qMax(base.sube, indice.sube - baja);
        c.baja = qMax(base.baja, indice.baja + baja);
        c.pintar = [base, indice, baja, tamano](QPainter &p, qreal x, qreal b) {
            if (base.pintar)
                base.pintar(p, x, b);
            indice.pintar(p, x + base.ancho + tamano * 0.02, b + baja);
        };
        return c;
    }

    // The counterpart of subindice(), raised by 0.42 of the size: 8.4 pixels at 20. A tall index
    // can still reach below the baseline, so baja is compared as well.
    static Caja superindice(const Caja &base, const Caja &indice, qreal tamano)
    {
        const qreal sube = tamano * 0.42;
        Caja c;
        c.ancho = base.ancho + indice.ancho + tamano * 0.04;
        c.sube = qMax(base.sube, indice.sube + sube);
        c.baja = qMax(base.baja, indice.baja - sube);
        c.pintar = [base, indice, sube, tamano](QPainter &p, qreal x, qreal b) {
            if (base.pintar)
                base.pintar(p, x, b);
            indice.pintar(p, x + base.ancho + tamano * 0.02, b - sube);
        };
        return c;
    }

    // Stacks both parts around an axis above the baseline. At size 20 the axis is 6 pixels up and
    // the gap on each side of the bar 2.8; the bar would be 1 pixel thick, so the minimum of 1.2
    // applies.
    Caja fraccion(const Caja &num, const Caja &den, qreal tamano) const
    {
        const qreal eje = tamano * 0.3; // the fraction bar's height above the baseline
        const qreal hueco = tamano * 0.14;
        const qreal grosor = qMax<qreal>(1.2, tamano * 0.05);
        const qreal lado = tamano * 0.12;
        Caja c;
        c.ancho = qMax(num.ancho, den.ancho) + 2 * lado;
        c.sube = eje + hueco + num.baja + num.sube;
        c.baja = hueco + den.sube + den.baja - eje;
        const QColor tinta = m_tinta;
        // The closure copies c as it is now, with pintar still empty, so the measures it uses have
        // to be set before this line. suma() and raiz() rely on the same order.
        c.pintar = [=](QPainter &p, qreal x, qreal base) {
            const qreal linea = base - eje;
            num.pintar(p, x + (c.ancho - num.ancho) / 2, linea - hueco - num.baja);
            den.pintar(p, x + (c.ancho - den.ancho) / 2, linea + hueco + den.sube);
            p.fillRect(QRectF(x + lado / 2, linea - grosor / 2, c.ancho - lado, grosor), tinta);
        };
        return c;
    }

    // Puts the upper limit over the sign and the lower one under it, all centred in the widest of
    // the three.
    Caja suma(const Caja &desde, const Caja &hasta, qreal tamano)
    {
        Caja signo = texto(QStringLiteral("∑"), tamano * 1.5);
        const qreal eje = tamano * 0.3;
        // The sign centred on the fraction bars' axis.
        const qreal centro = (signo.sube - signo.baja) / 2;
        // How far the sign is raised; negative lowers it. With a sign reaching 28 above and 8
        // below its baseline, its centre is at 10; at size 20 the axis is at 6, so the shift is
        // -4. It then reaches 24 above and 12 below the line's baseline, and its centre is at (24
        // - 12) / 2 = 6.
        const qreal desplazamiento = eje - centro;
        const qreal hueco = tamano * 0.08;
        Caja c;
        c.ancho = qMax(signo.ancho, qMax(desde.ancho, hasta.ancho)) + tamano * 0.2;
        const qreal arriba = signo.sube + desplazamiento;
        const qreal abajo = signo.baja - desplazamiento;
        c.sube = arriba + hueco + hasta.baja + hasta.sube;
        c.baja = abajo + hueco + desde.sube + desde.baja;
        c.pintar = [=](QPainter &p, qreal x, qreal base) {
            const qreal b = base - desplazamiento;
            signo.pintar(p, x + (c.ancho - signo.ancho) / 2, b);
            hasta.pintar(p, x + (c.ancho - hasta.ancho) / 2, base - arriba - hueco - hasta.baja);
            desde.pintar(p, x + (c.ancho - desde.ancho) / 2, base + abajo + hueco + desde.sube);
        };
        return c;
    }

    // Starts from a copy of the inner box, so width and depth stay the same and only the height
    // grows, by the gap and the bar. The bar is a little shorter than the box, which keeps the
    // bars of two neighbours apart.
    Caja barra(const Caja &dentro, qreal tamano) const
    {
        const qreal hueco = tamano * 0.06;
        const qreal grosor = qMax<qreal>(1.2, tamano * 0.05);
        Caja c = dentro;
        c.sube = dentro.sube + hueco + grosor;
        // Copied to a local because [=] would capture the object's pointer for a member, not the
        // colour itself.
        const QColor tinta = m_tinta;
        c.pintar = [=](QPainter &p, qreal x, qreal base) {
            dentro.pintar(p, x, base);
            p.fillRect(QRectF(x + tamano * 0.05, base - dentro.sube - hueco - grosor,
                              dentro.ancho - tamano * 0.1, grosor),
                       tinta);
        };
        return c;
    }

    // Makes room on the left for the sign, 11 pixels at size 20, and stretches it to the height
    // and depth of the content.
    Caja raiz(const Caja &dentro, qreal tamano) const
    {
        const qreal hueco = tamano * 0.08;
        const qreal grosor = qMax<qreal>(1.2, tamano * 0.05);
        const qreal signo = tamano * 0.55;
        Caja c;
        c.ancho = signo + dentro.ancho + tamano * 0.1;
        c.sube = dentro.sube + hueco + grosor;
        c.baja = dentro.baja + tamano * 0.05;
        const QColor tinta = m_tinta;
        c.pintar = [=](QPainter &p, qreal x, qreal base) {
            // The pen draws half its thickness to each side of the path, so the path runs half a
            // thickness below the top of the box.
            const qreal arriba = base - c.sube + grosor / 2;
            const qreal abajo = base + c.baja;
            QPainterPath trazo;
            trazo.moveTo(x + signo * 0.05, base - dentro.sube * 0.35);
            trazo.lineTo(x + signo * 0.3, base - dentro.sube * 0.45);
            trazo.lineTo(x + signo * 0.55, abajo);
            trazo.lineTo(x + signo, arriba);
            trazo.lineTo(x + c.ancho, arriba);
            p.setPen(QPen(tinta, grosor, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(trazo);
            dentro.pintar(p, x + signo + tamano * 0.05, base);
        };
        return c;
    }

    QString m_familia;
    QColor m_tinta;
    QString m_texto;
    qsizetype m_pos = 0;
    // Counts the fractions being read around the cursor. linea() does not reset it, and an
    // exception inside a fraction leaves it raised, so a Maquetador must not be used again after
    // it has thrown; componer() gives up at the first fault.
    int m_profundidad = 0;
};

// "vennick-makeformulas: <file>, línea <n>: <what>" (no line: 0).
void fallo(const QString &ruta, int numero, const QString &que)
{
    const QString donde = numero > 0 ? QStringLiteral(", línea %1").arg(numero) : QString();
    std::fprintf(stderr, "vennick-makeformulas: %s\n",
                 (ruta + donde + QStringLiteral(": ") + que).toUtf8().constData());
}

// Keeps its line number in the file, since the marks are parsed only after the whole file has been
// read.
struct Linea
{
    int numero = 0;
    bool nota = false;
    QString texto;
};

struct Imagen
{
    QString nombre;
    std::vector<Linea> lineas;
};

// Splits the file into pictures without looking at the marks. On failure the message is already
// printed and imagenes may hold the pictures read so far. A file with nothing but blank lines and
// comments succeeds and gives no pictures.
bool leer(const QString &ruta, std::vector<Imagen> &imagenes)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fallo(ruta, 0, QStringLiteral("no se puede leer"));
        return false;
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    int numero = 0;
    while (!in.atEnd()) {
        const QString linea = in.readLine();
        ++numero;
        const QString recortada = linea.trimmed();
        if (recortada.isEmpty() || recortada.startsWith(u'#'))
            continue;
        // Any line in square brackets counts as a heading, so a formula cannot both start with "["
        // and end with "]".
        if (recortada.startsWith(u'[') && recortada.endsWith(u']')) {
            // The name becomes a file name, so separators and a leading dot are refused to keep
            // the picture a plain file in the output folder.
            const QString nombre = recortada.mid(1, recortada.size() - 2).trimmed();
            if (nombre.isEmpty() || nombre.contains(u'/') || nombre.contains(u'\\')
                || nombre.startsWith(u'.')) {
                fallo(ruta, numero, QStringLiteral("«%1» no es un nombre de imagen").arg(nombre));
                return false;
            }
            for (const Imagen &i : imagenes) {
                if (i.nombre == nombre) {
                    fallo(ruta, numero, QStringLiteral("la imagen «%1» ya está definida").arg(nombre));
                    return false;
                }
            }
            imagenes.push_back({ nombre, {} });
            continue;
        }
        if (imagenes.empty()) {
            fallo(ruta, numero, QStringLiteral("una línea antes del primer [nombre]"));
            return false;
        }
        // The line is already trimmed, so a note has text after the "~ "; a lone "~" or "~x" is a
        // formula line.
        const bool nota = recortada.startsWith(QStringLiteral("~ "));
        imagenes.back().lineas.push_back({ numero, nota, nota ? recortada.mid(2).trimmed() : recortada });
    }
    for (const Imagen &i : imagenes) {
        if (i.lineas.empty()) {
            fallo(ruta, 0, QStringLiteral("la imagen «%1» no tiene líneas").arg(i.nombre));
            return false;
        }
    }
    return true;
}

// Works in two passes, because the image's height is known only when all lines have been measured:
// the first lays out the lines and adds up their heights, the second paints them. Returns nothing
// after a fault, already reported.
std::optional<QImage> componer(const QString &ruta, const Imagen &imagen)
{
    Maquetador formulas(QStringLiteral("Liberation Serif"), kTinta);
    Maquetador notas(QStringLiteral("Liberation Sans"), kTintaNota);
    struct Puesta
    {
        Caja caja;
        bool nota;
        qreal espacio; // above the line
    };
    std::vector<Puesta> puestas;
    qreal alto = 0;
    bool hayNota = false;
    for (const Linea &l : imagen.lineas) {
        Caja caja;
        try {
            caja = l.nota ? notas.linea(l.texto, kTamanoNota) : formulas.linea(l.texto, kTamanoFormula);
        } catch (const std::exception &e) {
            fallo(ruta, l.numero, QString::fromUtf8(e.what()));
            return std::nullopt;
        }
        if (caja.ancho > kAncho - 2 * kMargen) {
            fallo(ruta, l.numero,
                  QStringLiteral("la línea mide %1 puntos y en la imagen caben %2")
                      .arg(int(caja.ancho))
                      .arg(int(kAncho - 2 * kMargen)));
            return std::nullopt;
        }
        // Only the first note of a picture gets the wider gap. Two formulas followed by two notes
        // have gaps of 0, 16, 14 and 5; the first line gets none, whatever its kind.
        const bool primeraNota = l.nota && !hayNota;
        hayNota = hayNota || l.nota;
        // Room between formula lines; notes set tighter, apart from the formulas.
        const qreal espacio = puestas.empty() ? 0 : (l.nota ? (primeraNota ? 14 : 5) : 16);
        alto += espacio + caja.sube + caja.baja;
        puestas.push_back({ caja, l.nota, espacio });
    }
    const int altoImagen = qMax(kAltoMinimo, qCeil(alto + 2 * kMargen));
    QImage image = whiteReportPicture(QSize(kAncho, altoImagen));
    {
        // Lives only in this block, so that painting has ended before the image is handed back.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        qreal y = (altoImagen - alto) / 2;
        for (const Puesta &puesta : puestas) {
            y += puesta.espacio;
            // y is the top of the line here, while pintar wants the baseline.
            const qreal base = y + puesta.caja.sube;
            const qreal x = puesta.nota ? kMargen : (kAncho - puesta.caja.ancho) / 2;
            puesta.caja.pintar(p, x, base);
            y = base + puesta.caja.baja;
        }
    }
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to be set before the QGuiApplication is made, which picks its platform then; this one
    // needs no display. The application in turn must exist before fonts are measured.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vennick-makeformulas <output folder> <formulas.txt>\n");
        return 2;
    }
    const QDir salida(args.at(0));
    if (!QDir().mkpath(salida.absolutePath())) {
        std::fprintf(stderr, "vennick-makeformulas: cannot create %s\n", qPrintable(args.at(0)));
        return 1;
    }
    std::vector<Imagen> imagenes;
    if (!leer(args.at(1), imagenes))
        return 1;
    // Holds all finished pictures, in the order of imagenes, so that a fault in the last one still
    // leaves the folder's pictures untouched.
    std::vector<QImage> dibujos;
    for (const Imagen &imagen : imagenes) {
        std::optional<QImage> dibujo = componer(args.at(1), imagen);
        if (!dibujo)
            return 1;
        dibujos.push_back(*dibujo);
    }
    // From here on a failed save stops the run but leaves the pictures already saved in place.
    for (size_t i = 0; i < imagenes.size(); ++i) {
        const QString png = salida.filePath(imagenes[i].nombre + QStringLiteral(".png"));
        if (!dibujos[i].save(png, "PNG")) {
            std::fprintf(stderr, "vennick-makeformulas: cannot write %s\n", qPrintable(png));
            return 1;
        }
    }
    return 0;
}
