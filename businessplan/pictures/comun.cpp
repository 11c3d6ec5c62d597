/*
 * Loads the captions and supplies the blank canvas and title band that the picture drawings start
 * from. Textos::read() fills the table first; drawing code then looks texts up by key, and each
 * lookup that finds nothing usable is remembered in m_missing even though the call is const.
 * complete() reports those lookups, so it must run after the last picture is drawn.
 */
#include "businessplan/pictures/planpictures.h"

#include "common/pictures/maskpainting.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

namespace planpictures {

bool Textos::read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    bool ok = true;
    for (int number = 1; !in.atEnd(); ++number) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Only the first "=" splits the line, so a text may itself contain one. A line without any
        // gives -1 and "= text" gives 0; both are refused below before the key is used.
        const qsizetype equals = line.indexOf(u'=');
        const QString key = line.left(equals).trimmed();
        if (equals <= 0 || key.isEmpty()) {
            std::fprintf(stderr, "%s:%d: no \"key = text\"\n", qPrintable(path), number);
            ok = false;
        } else if (m_texts.contains(key)) {
            std::fprintf(stderr, "%s:%d: %s given twice\n", qPrintable(path), number, qPrintable(key));
            ok = false;
        } else {
            m_texts.insert(key, line.mid(equals + 1).trimmed());
        }
    }
    return ok;
}

QString Textos::operator()(const QString &key) const
{
    const auto found = m_texts.constFind(key);
    if (found == m_texts.cend() || found->isEmpty()) {
        // An empty caption counts as missing too. Each key is noted once, however many pictures
        // ask for it.
        if (!m_missing.contains(key))
            m_missing.append(key);
        return {};
    }
    return *found;
}

bool Textos::complete() const
{
    for (const QString &key : m_missing)
        std::fprintf(stderr, "the caption list has no text for %s\n", qPrintable(key));
    return m_missing.isEmpty();
}

QImage lienzo(int width, int height, bool transparente)
{
    QImage image(width, height, transparente ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(transparente ? Qt::transparent : Qt::white);
    return image;
}

void cabecera(QPainter &p, int width, const QString &title, const QString &mark)
{
    using common::pictures::pixelFont;
    p.fillRect(QRectF(0, 0, 6, 38), Acento);
    const QFont markFont = pixelFont(11, true);
    const QString markText = mark.toUpper();
    const qreal markWidth = QFontMetricsF(markFont).horizontalAdvance(markText);
    // The title in the largest face, from 18 pixels down to 13, that leaves
    // room for the mark.
    const qreal room = width - 18 - 14 - markWidth - 16;
    QFont titleFont = pixelFont(18, true);
    // The font already has `size` pixels when the condition measures it, so the last step, from
    // 14, sets 13 and ends the loop. The check after it catches a title too wide even at 13, which
    // is reported but still drawn.
    for (int size = 18; size > 13 && QFontMetricsF(titleFont).horizontalAdvance(title) > room; --size)
        titleFont.setPixelSize(size - 1);
    if (QFontMetricsF(titleFont).horizontalAdvance(title) > room)
        std::fprintf(stderr, "the title \"%s\" does not fit\n", qPrintable(title));
    p.setPen(Tinta);
    p.setFont(titleFont);
    p.drawText(QRectF(18, 0, room, 38), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setPen(Acento);
    p.setFont(markFont);
    p.drawText(QRectF(width - 14 - markWidth - 2, 0, markWidth + 2, 38), Qt::AlignRight | Qt::AlignVCenter,
               markText);
    p.fillRect(QRectF(18, 38, width - 32, 1), Borde);
}

} // namespace planpictures
