#pragma once

#include <QImage>
#include <QString>

#include <future>
#include <vector>

namespace charts {

// How a picture reaches its file. Both write a temporary file in the target's
// folder and rename it over the target, so nobody reads half a picture and a
// failed write leaves the earlier file; Durable also waits for the disk.
enum class WriteMode { Durable, NoSync };

enum class ImageFormat { ByExtension, Png };

// Writes `image` to `path` ("\" or "/" separators): PNG, BMP or JPEG by the
// extension in any letter case (PNG for any other) with ByExtension, PNG
// whatever the name with Png. BMP and JPEG have no transparency: transparent
// parts are white there. An opaque picture is written as RGB32; a PNG at
// zlib level 1 without row filters, the fastest for chart pictures. A null
// picture, a missing folder or one that cannot be written gives false with
// "No se puede guardar la imagen '<path>'" in *error.
bool writeImage(const QImage &image, const QString &path, ImageFormat format = ImageFormat::ByExtension,
                WriteMode mode = WriteMode::NoSync, QString *error = nullptr);

// Pictures written on worker threads while the caller goes on drawing: each
// add starts its write (as writeImage) at once; wait returns when all are
// written, true when every one was. The batch waits for its writes when it
// goes, so none outlives it.
class ImageWrites
{
public:
    ImageWrites() = default;
    ImageWrites(const ImageWrites &) = delete;
    ImageWrites &operator=(const ImageWrites &) = delete;
    ~ImageWrites();
    void add(const QImage &image, const QString &path, ImageFormat format = ImageFormat::ByExtension,
             WriteMode mode = WriteMode::NoSync);
    bool wait();

private:
    std::vector<std::future<bool>> m_pending;
};

// The picture as PNG bytes by the image writer at its fast compression
// level (RGB32 when opaque); empty for a null picture.
QByteArray pngBytes(const QImage &image);

} // namespace charts
