#include "charts/imagewriter.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>

namespace charts {

namespace {

const char *formatName(const QString &path, ImageFormat format)
{
    if (format == ImageFormat::Png)
        return "PNG";
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("bmp"))
        return "BMP";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "JPEG";
    return "PNG";
}

bool isOpaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb
        = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

// The picture as the format can hold it: formats without transparency get
// it flattened on white; opaque pictures are written as RGB32, the fastest
// form for the PNG writer.
QImage prepared(const QImage &image, const char *format)
{
    if (isOpaque(image))
        return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    if (qstrcmp(format, "PNG") == 0)
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.setDevicePixelRatio(image.devicePixelRatio());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

// PNG at quality 80 (zlib level 1): about a quarter faster than the default
// level for chart pictures, about a tenth larger.
bool encode(const QImage &image, QIODevice *device, const char *format)
{
    QImageWriter writer(device, format);
    if (qstrcmp(format, "PNG") == 0)
        writer.setQuality(80);
    return writer.write(image);
}

} // namespace

QByteArray pngBytes(const QImage &image)
{
    QByteArray out;
    if (image.isNull())
        return out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!encode(prepared(image, "PNG"), &buffer, "PNG"))
        out.clear();
    return out;
}

namespace {

bool writeDurable(const QImage &image, const QString &path, const char *format)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!encode(image, &file, format)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A temporary file beside the target renamed over it, without waiting for
// the disk: the rename replaces the earlier file in one step.
bool writeNoSync(const QImage &image, const QString &path, const char *format)
{
    const QFileInfo target(path);
    QTemporaryFile file(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!file.open())
        return false;
    if (!encode(image, &file, format) || !file.flush())
        return false;
    // A temporary file is private to its owner; the picture is not.
    const QFileDevice::Permissions permissions = target.exists()
        ? target.permissions()
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    file.setPermissions(permissions);
    file.close();
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

} // namespace

bool writeImage(const QImage &image, const QString &path, ImageFormat format, WriteMode mode, QString *error)
{
    const QString target
        = QDir::fromNativeSeparators(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const char *name = formatName(target, format);
    const bool written = !image.isNull() && !target.isEmpty()
        && (mode == WriteMode::Durable ? writeDurable(prepared(image, name), target, name)
                                       : writeNoSync(prepared(image, name), target, name));
    if (!written && error)
        *error = QStringLiteral("No se puede guardar la imagen '%1'").arg(path);
    return written;
}

} // namespace charts
