// Draws the pictures of the resource bundle "dllrecursos": the option
// buttons op(0)..op(5) of the main window, og(0)..og(3) of the company
// option bar and the step buttons paso(0)..paso(2) of halvex's models area,
// each in its normal (-101), over (-102) and pressed (-103) look, and the
// backgrounds "105", "og-104" and "paso-104"; writes them with the bundle's
// resource list "dllrecursos.qrc" into the folder given.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>

namespace {

// The look selects the colours, the border and the label's offset in drawButton, and main pairs it
// with a name suffix.
enum class Look { Normal, Over, Pressed };

// The resource name and the file name are kept apart because the name holds parentheses, as in
// "op(0)", and the file on disk does not, as in "op0".
struct ButtonSpec
{
    QString name; // resource name before "-101"
    QString file; // file name before "-101.png"
    QString label;
    QColor colour;
    QSize size;
};

// Paints from back to front: the filled shape, its border, the label's shadow, then the label.
// Each later step covers the one before, so the order matters.
QImage drawButton(const ButtonSpec &spec, Look look)
{
    QImage image(spec.size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. Clearing it also leaves the area outside the rounded
    // corners transparent, so the background shows there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The factors are percentages applied to the colour's brightness: a value of 200 becomes 250
    // when over and 160 when pressed.
    QColor base = spec.colour;
    if (look == Look::Over)
        base = base.lighter(125);
    else if (look == Look::Pressed)
        base = base.darker(125);
    // The inset of one pixel leaves room for the border, which is 1.5 wide and centred on the
    // path, so it reaches 0.75 outside it. An 80 by 40 button gets a frame of 78 by 38.
    const QRectF frame = QRectF(image.rect()).adjusted(1, 1, -1, -1);
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    // A pressed button runs from dark at the top to light at the bottom, the reverse of the other
    // looks, which makes it appear sunken.
    if (look == Look::Pressed) {
        fill.setColorAt(0, base.darker(115));
        fill.setColorAt(1, base.lighter(110));
    } else {
        fill.setColorAt(0, base.lighter(130));
        fill.setColorAt(1, base);
    }
    QPainterPath path;
    path.addRoundedRect(frame, 8, 8);
    painter.fillPath(path, fill);
    painter.setPen(QPen(look == Look::Over ? QColor(255, 255, 255) : base.darker(150), 1.5));
    painter.drawPath(path);

    // The largest bold font, up to 12 pixels, whose label fits with a margin.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // The margin is 14 pixels in all, so a button 80 wide allows a label of 66. When no size fits,
    // the loop ends with the font at 8 pixels and the label is drawn at that size.
    for (int pixels = 12; pixels >= 8; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(spec.label) <= spec.size.width() - 14)
            break;
    }
    painter.setFont(font);
    QRectF textRect = frame;
    // The label moves with the button by one pixel right and down.
    if (look == Look::Pressed)
        textRect.translate(1, 1);
    // The half-transparent shadow lies one pixel off the label and has to be drawn first, or it
    // would darken the white text.
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawText(textRect.translated(1, 1), Qt::AlignCenter, spec.label);
    painter.setPen(Qt::white);
    painter.drawText(textRect, Qt::AlignCenter, spec.label);
    return image;
}

QImage drawBackground(const QSize &size, const QColor &top, const QColor &bottom)
{
    // The format has no alpha and the gradient covers the whole rectangle, so no clearing is
    // needed beforehand.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.fillRect(image.rect(), fill);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts and text drawing need the application object, so it must exist before the first button
    // is drawn.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder is already there, so the program can be run again over
    // its earlier output.
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    // The sizes are shared by the buttons of a group and the group's background further down,
    // which keeps the two equal.
    const QSize opSize(80, 40);
    const QSize ogSize(72, 32);
    const QSize pasoSize(200, 44);
    const QList<ButtonSpec> buttons {
        { QStringLiteral("op(0)"), QStringLiteral("op0"), QStringLiteral("Empresas"),
          QColor(0x2f, 0x6f, 0xb5), opSize },
        { QStringLiteral("op(1)"), QStringLiteral("op1"), QStringLiteral("Compactar"),
          QColor(0x1f, 0x8a, 0x80), opSize },
        { QStringLiteral("op(2)"), QStringLiteral("op2"), QStringLiteral("Copias"), QColor(0x4c, 0x8c, 0x2b),
          opSize },
        { QStringLiteral("op(3)"), QStringLiteral("op3"), QStringLiteral("Opciones"),
          QColor(0x5a, 0x67, 0x78), opSize },
        { QStringLiteral("op(4)"), QStringLiteral("op4"), QStringLiteral("Manual"), QColor(0xc9, 0x73, 0x1c),
          opSize },
        { QStringLiteral("op(5)"), QStringLiteral("op5"), QStringLiteral("Actualizar"),
          QColor(0x7a, 0x4b, 0xb0), opSize },
        { QStringLiteral("og(0)"), QStringLiteral("og0"), QStringLiteral("Añadir"), QColor(0x3d, 0x8b, 0x3d),
          ogSize },
        { QStringLiteral("og(1)"), QStringLiteral("og1"), QStringLiteral("Buscar"), QColor(0x2f, 0x6f, 0xb5),
          ogSize },
        { QStringLiteral("og(2)"), QStringLiteral("og2"), QStringLiteral("Borrar"), QColor(0xb5, 0x3a, 0x2f),
          ogSize },
        { QStringLiteral("og(3)"), QStringLiteral("og3"), QStringLiteral("Modelos"), QColor(0x5a, 0x67, 0x78),
          ogSize },
        { QStringLiteral("paso(0)"), QStringLiteral("paso0"), QStringLiteral("1. Políticas Estratégicas"),
          QColor(0x2f, 0x6f, 0xb5), pasoSize },
        { QStringLiteral("paso(1)"), QStringLiteral("paso1"), QStringLiteral("2. Introducir Datos"),
          QColor(0x1f, 0x8a, 0x80), pasoSize },
        { QStringLiteral("paso(2)"), QStringLiteral("paso2"), QStringLiteral("3. Generar Informe"),
          QColor(0xc9, 0x73, 0x1c), pasoSize },
    };
    // The suffix goes on both the resource name and the file name, so "op(0)" and "op0" give
    // "op(0)-101" stored in "op0-101.png".
    const QList<QPair<Look, QString>> looks {
        { Look::Normal, QStringLiteral("-101") },
        { Look::Over, QStringLiteral("-102") },
        { Look::Pressed, QStringLiteral("-103") },
    };

    // Filled only after a picture has been saved, so the resource list names no file that failed
    // to be written.
    QList<QPair<QString, QString>> entries; // resource name, file
    for (const ButtonSpec &spec : buttons) {
        // Thirteen buttons in three looks give 39 pictures; the backgrounds bring the list to 42.
        for (const auto &[look, suffix] : looks) {
            const QString file = spec.file + suffix + QStringLiteral(".png");
            if (!drawButton(spec, look).save(out.filePath(file)))
                return 1;
            entries.append({ spec.name + suffix, file });
        }
    }
    // Backgrounds have a single look, so their names are complete here and get no suffix.
    const QList<std::tuple<QString, QString, QImage>> backgrounds {
        { QStringLiteral("105"), QStringLiteral("fondo105.png"),
          drawBackground(opSize, QColor(0xf4, 0xf7, 0xfb), QColor(0xd5, 0xdf, 0xec)) },
        { QStringLiteral("og-104"), QStringLiteral("og-104.png"),
          drawBackground(ogSize, QColor(0xf7, 0xf7, 0xf2), QColor(0xdc, 0xe2, 0xd6)) },
        { QStringLiteral("paso-104"), QStringLiteral("paso-104.png"),
          drawBackground(pasoSize, QColor(0xf4, 0xf7, 0xfb), QColor(0xd5, 0xdf, 0xec)) },
    };
    for (const auto &[name, file, image] : backgrounds) {
        if (!image.save(out.filePath(file)))
            return 1;
        entries.append({ name, file });
    }

    // Written last, once every picture is on disk. The file paths in it are relative to its own
    // folder.
    QFile qrc(out.filePath(QStringLiteral("dllrecursos.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return 1;
    QTextStream stream(&qrc);
    stream << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    // The alias is the name under which the program finds the picture, and it carries no suffix.
    // Names are written as they stand, so they must be free of XML's special characters.
    for (const auto &[name, file] : entries)
        stream << "  <file alias=\"" << name << "\">" << file << "</file>\n";
    stream << "</qresource>\n</RCC>\n";
    return 0;
}
