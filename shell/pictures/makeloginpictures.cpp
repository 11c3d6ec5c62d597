// Draws the pictures of the sign-in windows into the folder given (the
// installation's "datoslocales"), PNG data under the names the windows load:
//   mask/log/front.xel     sign-in dialog background, 562 x 366 px
//   mask/log/clave.xel     password-change dialog background, 262 x 139 px,
//                          pure white outside its outline (the window is
//                          shaped after it); the three boxes' labels drawn in
//   mask/log/aceptar0/1/2.xel  its accept button: normal, mouse over, pressed
//   mask/log/cerrar1/0.xel     its close mark: normal, mouse over
//   mask/pref/front.xel    user-administration background, 671 x 398 px
//   profiles/nofoto        the default user picture, 58 x 68 px
// The places of the boxes and buttons match the dialogs' layouts.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor kBlue(0x1F, 0x4E, 0x8C);
const QColor kBlueLight(0x5B, 0x8F, 0xD0);
const QColor kBody(0xE8, 0xEE, 0xF6);

QFont font(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// A window background: a blue band with an optional title over a light body.
QImage drawWindowBackground(QSize size, int bandHeight, const QString &title)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient body(0, 0, 0, size.height());
    body.setColorAt(0, kBody.lighter(104));
    body.setColorAt(1, kBody.darker(106));
    painter.fillRect(image.rect(), body);

    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0, kBlue);
    band.setColorAt(1, kBlueLight);
    painter.fillRect(QRect(0, 0, size.width(), bandHeight), band);
    painter.fillRect(QRect(0, bandHeight, size.width(), 2), kBlue.darker(130));
    if (!title.isEmpty()) {
        painter.setFont(font(18, true));
        painter.setPen(Qt::white);
        painter.drawText(QRect(24, 0, size.width() - 48, bandHeight), Qt::AlignVCenter | Qt::AlignLeft,
                         title);
    }
    return image;
}

// Sign-in: photo frame on the left, a panel behind the explanation text.
QImage drawSignInBackground()
{
    QImage image = drawWindowBackground(QSize(562, 366), 56, QStringLiteral("Control de Acceso"));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // Frame around the photo box (24, 80, 58 x 68).
    painter.setPen(QPen(kBlue.lighter(160), 1));
    painter.setBrush(QColor(0xF7, 0xF9, 0xFC));
    painter.drawRoundedRect(QRectF(19.5, 75.5, 67, 77), 5, 5);

    // A key below the photo.
    painter.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(38, 190), 10, 10);
    painter.drawLine(QPointF(48, 190), QPointF(76, 190));
    painter.drawLine(QPointF(68, 190), QPointF(68, 198));
    painter.drawLine(QPointF(76, 190), QPointF(76, 200));

    // Panel behind the explanation (24, 262, 514 x 84).
    painter.setPen(QPen(kBlue.lighter(170), 1));
    painter.setBrush(QColor(0xF4, 0xF7, 0xFB));
    painter.drawRoundedRect(QRectF(16.5, 254.5, 529, 100), 8, 8);
    return image;
}

// Password change: a rounded card, white outside, a title band, three
// labelled boxes on near-white rounded rectangles (pure white would be cut
// out of the window).
QImage drawPasswordChangeBackground()
{
    const QSize size(262, 139);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);

    // The outline without antialiasing: no almost-white pixels at the edge.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 14, 14);
    QLinearGradient body(0, 0, 0, size.height());
    body.setColorAt(0, kBody.lighter(103));
    body.setColorAt(1, kBody.darker(110));
    painter.fillPath(outline, body);

    painter.save();
    painter.setClipPath(outline);
    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0, kBlue);
    band.setColorAt(1, kBlueLight);
    painter.fillRect(QRect(0, 0, size.width(), 26), band);
    painter.restore();
    painter.setPen(QPen(kBlue.darker(120), 2));
    painter.drawPath(outline);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(12, true));
    // Not pure white: that is cut out of the window.
    painter.setPen(QColor(0xF2, 0xF5, 0xFA));
    painter.drawText(QRect(14, 0, 200, 26), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Cambiar Contraseña"));

    const QStringList labels { QStringLiteral("Antigua Contraseña"), QStringLiteral("Nueva Contraseña"),
                               QStringLiteral("Repetir Contraseña") };
    painter.setFont(font(10));
    for (int i = 0; i < 3; ++i) {
        const int y = 36 + 26 * i;
        painter.setPen(kBlue.darker(140));
        painter.drawText(QRect(12, y, 114, 20), Qt::AlignVCenter | Qt::AlignLeft, labels.at(i));
        painter.setPen(QPen(kBlue.lighter(150), 1));
        painter.setBrush(QColor(0xFC, 0xFC, 0xFC));
        painter.drawRoundedRect(QRectF(128.5, y + 0.5, 120, 20), 6, 6);
    }
    return image;
}

// The accept button, 80 x 20: normal, mouse over, pressed.
QImage drawAcceptButton(int state)
{
    QImage image(80, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor base = state == 1 ? kBlueLight : state == 2 ? kBlue.darker(125) : kBlue;
    QLinearGradient fill(0, 0, 0, 20);
    fill.setColorAt(0, state == 2 ? base : base.lighter(125));
    fill.setColorAt(1, state == 2 ? base.lighter(115) : base);
    painter.setBrush(fill);
    painter.setPen(QPen(base.darker(140), 1));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 79, 19), 6, 6);
    painter.setFont(font(11, true));
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, state == 2 ? 1 : 0, 80, 20), Qt::AlignCenter, QStringLiteral("Aceptar"));
    return image;
}

// The close mark, 16 x 16: a circle with a cross.
QImage drawCloseMark(bool highlighted)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(highlighted ? QColor(0xD9, 0x3A, 0x2B) : QColor(0xFF, 0xFF, 0xFF, 60));
    painter.setPen(QPen(Qt::white, 1.2));
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
    painter.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
    return image;
}

// A neutral silhouette on a light ground.
QImage drawNoPhoto()
{
    QImage image(58, 68, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, 68);
    ground.setColorAt(0, QColor(0xEE, 0xF0, 0xF3));
    ground.setColorAt(1, QColor(0xD8, 0xDC, 0xE2));
    painter.fillRect(image.rect(), ground);
    const QColor figure(0x9A, 0xA3, 0xAF);
    painter.setPen(Qt::NoPen);
    painter.setBrush(figure);
    painter.drawEllipse(QRectF(17, 10, 24, 26));
    QPainterPath shoulders;
    shoulders.moveTo(4, 68);
    shoulders.cubicTo(4, 46, 16, 40, 29, 40);
    shoulders.cubicTo(42, 40, 54, 46, 54, 68);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    return image;
}

bool save(const QImage &image, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    if (QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeloginpictures <datoslocales folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = save(drawSignInBackground(), folder, QStringLiteral("mask/log/front.xel"));
    ok = save(drawPasswordChangeBackground(), folder, QStringLiteral("mask/log/clave.xel")) && ok;
    for (int state = 0; state < 3; ++state)
        ok = save(drawAcceptButton(state), folder, QStringLiteral("mask/log/aceptar%1.xel").arg(state)) && ok;
    ok = save(drawCloseMark(true), folder, QStringLiteral("mask/log/cerrar0.xel")) && ok;
    ok = save(drawCloseMark(false), folder, QStringLiteral("mask/log/cerrar1.xel")) && ok;
    ok = save(drawWindowBackground(QSize(671, 398), 48, QString()), folder,
              QStringLiteral("mask/pref/front.xel"))
        && ok;
    ok = save(drawNoPhoto(), folder, QStringLiteral("profiles/nofoto")) && ok;
    return ok ? 0 : 1;
}
