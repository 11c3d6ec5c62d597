// Draws the pictures of the main launcher window and of the companies
// workspace it opens into the folder given (the installation's
// "datoslocales"), PNG data under the names the windows load:
//   mask/prin/front.xel        the panel's background, 1280 x 800 px (stretched)
//   mask/prin/opg.xel          the card behind the option buttons, 680 x 190 px
//   mask/prin/usuario0/1/2.xel the user-account picture: normal, over, pressed
//   mask/prin/sesion0/1/2.xel  the sign-out picture: normal, over, pressed
//   mask/prin/salir0/1/2.xel   the exit picture: normal, over, pressed
//   mask/sinc/netw.xel         the network picture, 48 x 48 px
//   es10242007.xel             the decoration over the panel, 1920 x 1200 px,
//                              transparent but for the waves at the bottom
// The workspace's, sized after its layout (15 twips a pixel):
//   mask/emp/front.xel         the window's background, 965 x 683 px
//   mask/emp/opge.xel          halvex's banner across the top, 968 x 92 px
//   mask/emp/pic3.xel          the models area, 968 x 398 px
//   mask/emp/modelos.xel       the models list panel, 960 x 302 px
//   mask/emp/analisis.xel      the analyses panel, 480 x 302 px
// The report definition dialog's:
//   mask/defin/front.xel       its background with a banner above the lists,
//                              627 x 473 px

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

const QColor kBlue(0x1F, 0x4E, 0x8C);
const QColor kBlueLight(0x5B, 0x8F, 0xD0);
const QColor kLine(0xD3, 0xDD, 0xEA);

enum class Look { Normal, Over, Pressed };

QFont font(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// A vertical gradient with a faint light around glow.
QImage softBackground(const QSize &size, const QColor &top, const QColor &bottom, const QPointF &glow,
                      qreal radius, int glowAlpha)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(0, 0, 0, size.height());
    body.setColorAt(0, top);
    body.setColorAt(1, bottom);
    painter.fillRect(image.rect(), body);
    QRadialGradient light(glow, radius);
    light.setColorAt(0, QColor(255, 255, 255, glowAlpha));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(image.rect(), light);
    return image;
}

// A rounded card on a soft shadow that falls a little below it.
void drawShadowedCard(QPainter &painter, const QRectF &card, qreal radius, int steps, int shadowAlpha,
                      const QBrush &fill)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1F, 0x3A, 0x60, shadowAlpha));
    for (int i = steps; i >= 1; --i)
        painter.drawRoundedRect(
            QRectF(card.left() - i, card.top() + 4 - i / 2.0, card.width() + 2 * i, card.height() - 2 + i),
            radius + i, radius + i);
    painter.setBrush(fill);
    painter.setPen(QPen(kLine, 1));
    painter.drawRoundedRect(card, radius, radius);
}

QImage drawPanel()
{
    // A faint light from the top left.
    return softBackground(QSize(1280, 800), QColor(0xF7, 0xF9, 0xFC), QColor(0xE2, 0xE9, 0xF2),
                          QPointF(260, 120), 700, 150);
}

QImage drawMenuCard()
{
    const QSize size(680, 190);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card(10, 8, size.width() - 20, size.height() - 20);
    drawShadowedCard(painter, card, 14, 8, 6, Qt::white);

    // Accent strip and caption.
    QPainterPath strip;
    strip.addRoundedRect(QRectF(card.left(), card.top(), card.width(), 6), 3, 3);
    QLinearGradient accent(card.left(), 0, card.right(), 0);
    accent.setColorAt(0, kBlue);
    accent.setColorAt(1, kBlueLight);
    painter.fillPath(strip, accent);
    painter.setFont(font(15, true));
    painter.setPen(kBlue);
    painter.drawText(QRectF(card.left() + 24, card.top() + 16, card.width() - 48, 24),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Opciones"));
    painter.setPen(QPen(QColor(0xE3, 0xE9, 0xF1), 1));
    painter.drawLine(QPointF(card.left() + 24, card.top() + 46), QPointF(card.right() - 24, card.top() + 46));
    return image;
}

QColor shade(const QColor &base, Look look)
{
    switch (look) {
    case Look::Normal:
        return base;
    case Look::Over:
        return base.lighter(125);
    case Look::Pressed:
        return base.darker(125);
    }
    return base;
}

// A round badge of 40 x 40 px with a symbol drawn by `symbol` in white.
template<typename Symbol> QImage drawBadge(const QColor &base, Look look, Symbol symbol)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = shade(base, look);
    const QRectF circle = look == Look::Pressed ? QRectF(3, 3, 34, 34) : QRectF(2, 2, 36, 36);
    QLinearGradient fill(0, circle.top(), 0, circle.bottom());
    fill.setColorAt(0, colour.lighter(125));
    fill.setColorAt(1, colour);
    painter.setBrush(fill);
    painter.setPen(QPen(look == Look::Over ? QColor(Qt::white) : colour.darker(140), 1.2));
    painter.drawEllipse(circle);
    painter.translate(circle.center());
    painter.scale(circle.width() / 36.0, circle.height() / 36.0);
    symbol(painter);
    return image;
}

void userSymbol(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, -5), 6, 6);
    QPainterPath body;
    body.moveTo(-11, 11);
    body.cubicTo(-11, 1, 11, 1, 11, 11);
    body.closeSubpath();
    p.drawPath(body);
}

void signOutSymbol(QPainter &p)
{
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A door and an arrow leaving it.
    p.drawPolyline(QPolygonF({ QPointF(1, -9), QPointF(-8, -9), QPointF(-8, 9), QPointF(1, 9) }));
    p.drawLine(QPointF(-2, 0), QPointF(10, 0));
    p.drawPolyline(QPolygonF({ QPointF(6, -4), QPointF(10, 0), QPointF(6, 4) }));
}

void powerSymbol(QPainter &p)
{
    p.setPen(QPen(Qt::white, 2.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(-9, -8, 18, 18), 120 * 16, -240 * 16);
    p.drawLine(QPointF(0, -11), QPointF(0, -1));
}

QImage drawNetwork()
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF top(24, 10), left(10, 36), right(38, 36);
    painter.setPen(QPen(kBlue.lighter(130), 2.5));
    painter.drawLine(top, left);
    painter.drawLine(top, right);
    painter.drawLine(left, right);
    painter.setPen(QPen(kBlue.darker(120), 1.2));
    for (const QPointF &node : { top, left, right }) {
        QRadialGradient fill(node - QPointF(2, 2), 8);
        fill.setColorAt(0, kBlueLight.lighter(140));
        fill.setColorAt(1, kBlue);
        painter.setBrush(fill);
        painter.drawEllipse(node, 7, 7);
    }
    return image;
}

QImage drawDecoration()
{
    const QSize size(1920, 1200);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Three soft waves along the bottom, for a window of any size up to this
    // one: they lie within the lowest 260 px of an 800 px high window too.
    const struct
    {
        double base;
        double amplitude;
        double phase;
        QColor colour;
    } waves[] = {
        { 640, 26, 0.0, QColor(0x5B, 0x8F, 0xD0, 26) },
        { 680, 20, 1.3, QColor(0x1F, 0x4E, 0x8C, 22) },
        { 720, 16, 2.4, QColor(0x5B, 0x8F, 0xD0, 30) },
    };
    for (const auto &wave : waves) {
        QPainterPath path;
        path.moveTo(0, size.height());
        for (int x = 0; x <= size.width(); x += 8)
            path.lineTo(x, wave.base + wave.amplitude * std::sin(x / 260.0 + wave.phase));
        path.lineTo(size.width(), size.height());
        path.closeSubpath();
        painter.fillPath(path, wave.colour);
    }
    return image;
}

// --- The companies workspace ---------------------------------------------------------

QImage drawWorkspaceBackground()
{
    QImage image = softBackground(QSize(965, 683), QColor(0xFB, 0xFC, 0xFE), QColor(0xE6, 0xEC, 0xF4),
                                  QPointF(180, 90), 620, 160);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The band of the company area, below the option bar.
    painter.setPen(QPen(kLine, 1));
    painter.setBrush(QColor(255, 255, 255, 170));
    painter.drawRoundedRect(QRectF(8, 100, image.width() - 16, 170), 10, 10);
    return image;
}

// A banner's title in white in `title`, its line from `lineTop` down in a
// lighter white.
void drawBannerCaption(QPainter &painter, const QRectF &title, int titleSize, const QString &caption,
                       qreal lineTop, const QString &line, Qt::Alignment side)
{
    painter.setFont(font(titleSize, true));
    painter.setPen(Qt::white);
    painter.drawText(title, side | Qt::AlignVCenter, caption);
    painter.setFont(font(10));
    painter.setPen(QColor(255, 255, 255, 210));
    painter.drawText(QRectF(title.left(), lineTop, title.width(), 16), side | Qt::AlignVCenter, line);
}

QImage drawWorkspaceBanner()
{
    const QSize size(968, 92);
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient fill(0, 0, size.width(), 0);
    fill.setColorAt(0, kBlue);
    fill.setColorAt(1, kBlueLight);
    painter.fillRect(image.rect(), fill);
    // Light waves along the bottom edge.
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        const qreal base = size.height() - 10 - i * 7;
        wave.moveTo(0, base);
        wave.cubicTo(size.width() * 0.3, base - 18, size.width() * 0.6, base + 14, size.width(), base - 8);
        wave.lineTo(size.width(), size.height());
        wave.lineTo(0, size.height());
        wave.closeSubpath();
        painter.fillPath(wave, QColor(255, 255, 255, 28 + i * 10));
    }
    // The caption on the right, above the row of the company buttons (whose
    // fifth place reaches under it).
    drawBannerCaption(painter, QRectF(24, 2, size.width() - 48, 30), 20, QStringLiteral("Empresas y modelos"),
                      30, QStringLiteral("Elija una empresa y un modelo para preparar su informe"),
                      Qt::AlignRight);
    return image;
}

// A white panel with a title strip (none when title is empty), transparent
// around it.
QImage drawWorkspacePanel(const QSize &size, const QString &title)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card(6, 4, size.width() - 12, size.height() - 12);
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, QColor(0xF3, 0xF6, 0xFA));
    drawShadowedCard(painter, card, 12, 6, 7, fill);
    if (title.isEmpty())
        return image;
    // The title strip: the card's top, cut by its rounded outline.
    QPainterPath outline;
    outline.addRoundedRect(card, 12, 12);
    painter.save();
    painter.setClipPath(outline);
    QLinearGradient accent(card.topLeft(), card.topRight());
    accent.setColorAt(0, kBlue);
    accent.setColorAt(1, kBlueLight);
    painter.fillRect(QRectF(card.left(), card.top(), card.width(), 30), accent);
    painter.restore();
    painter.setFont(font(12, true));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(card.left() + 14, card.top(), card.width() - 28, 30),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
    return image;
}

// --- The report definition dialog ----------------------------------------------------

// The lists start 72 px down; the banner fills the band above them.
QImage drawReportDefinitionBackground()
{
    QImage image = softBackground(QSize(627, 473), QColor(0xFB, 0xFC, 0xFE), QColor(0xE6, 0xEC, 0xF4),
                                  QPointF(120, 120), 420, 140);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF band(0, 0, image.width(), 62);
    QLinearGradient fill(band.topLeft(), band.topRight());
    fill.setColorAt(0, kBlue);
    fill.setColorAt(1, kBlueLight);
    painter.fillRect(band, fill);
    QPainterPath wave;
    wave.moveTo(0, band.bottom() - 8);
    wave.cubicTo(band.width() * 0.35, band.bottom() - 20, band.width() * 0.65, band.bottom() + 6,
                 band.width(), band.bottom() - 10);
    wave.lineTo(band.width(), band.bottom());
    wave.lineTo(0, band.bottom());
    wave.closeSubpath();
    painter.fillPath(wave, QColor(255, 255, 255, 36));
    drawBannerCaption(painter, QRectF(16, 6, band.width() - 32, 26), 17, QStringLiteral("Definir el informe"),
                      32, QStringLiteral("Marque los grupos de análisis que entran en el informe"),
                      Qt::AlignLeft);
    return image;
}

bool save(const QDir &out, const QString &name, const QImage &image)
{
    const QString path = out.filePath(name);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <datoslocales folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = save(out, QStringLiteral("mask/prin/front.xel"), drawPanel())
        && save(out, QStringLiteral("mask/prin/opg.xel"), drawMenuCard())
        && save(out, QStringLiteral("mask/sinc/netw.xel"), drawNetwork())
        && save(out, QStringLiteral("es10242007.xel"), drawDecoration())
        && save(out, QStringLiteral("mask/emp/front.xel"), drawWorkspaceBackground())
        && save(out, QStringLiteral("mask/emp/opge.xel"), drawWorkspaceBanner())
        && save(out, QStringLiteral("mask/emp/pic3.xel"), drawWorkspacePanel(QSize(968, 398), QString()))
        && save(out, QStringLiteral("mask/emp/modelos.xel"),
                drawWorkspacePanel(QSize(960, 302), QStringLiteral("Modelos de la empresa")))
        && save(out, QStringLiteral("mask/emp/analisis.xel"),
                drawWorkspacePanel(QSize(480, 302), QStringLiteral("Análisis del informe")))
        && save(out, QStringLiteral("mask/defin/front.xel"), drawReportDefinitionBackground());
    const Look looks[] = { Look::Normal, Look::Over, Look::Pressed };
    for (int i = 0; ok && i < 3; ++i) {
        const QString n = QString::number(i);
        ok = save(out, QStringLiteral("mask/prin/usuario%1.xel").arg(n),
                  drawBadge(QColor(0x2F, 0x6F, 0xB5), looks[i], userSymbol))
            && save(out, QStringLiteral("mask/prin/sesion%1.xel").arg(n),
                    drawBadge(QColor(0xC9, 0x73, 0x1C), looks[i], signOutSymbol))
            && save(out, QStringLiteral("mask/prin/salir%1.xel").arg(n),
                    drawBadge(QColor(0xB5, 0x3A, 0x2F), looks[i], powerSymbol));
    }
    return ok ? 0 : 1;
}
