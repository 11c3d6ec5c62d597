#pragma once

#include "charts/picturesink.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <future>
#include <optional>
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

// Pictures painted and written on worker threads while the caller goes on
// drawing: each add starts its write (as writeImage) at once; wait returns
// when all are painted and written, true when every write was. The batch
// waits for its work when it goes, so none outlives it.
class ImageWrites
{
public:
    ImageWrites() = default;
    ImageWrites(const ImageWrites &) = delete;
    ImageWrites &operator=(const ImageWrites &) = delete;
    ~ImageWrites();
    void add(const QImage &image, const QString &path, ImageFormat format = ImageFormat::ByExtension,
             WriteMode mode = WriteMode::NoSync);
    // The same once `picture` is painted; a painting that failed writes
    // nothing and counts as a failed write.
    void add(const std::shared_future<QImage> &picture, const QString &path,
             ImageFormat format = ImageFormat::ByExtension, WriteMode mode = WriteMode::NoSync);
    // Runs `painter` on a worker thread. It may touch only what it owns.
    std::shared_future<QImage> paint(std::function<QImage()> painter);
    // Hands `picture` and its map to `sink` on the caller's thread once it
    // is painted: at a showPainted or the next show that finds it painted,
    // at the latest at wait. One that the next show finds still being
    // painted is never shown (the drawing goes on without waiting for it).
    // A painting that failed shows nothing.
    void show(PictureSink &sink, const std::shared_future<QImage> &picture,
              const QList<ImageMapArea> &imageMap = {});
    void showPainted();
    bool wait();

private:
    struct Showing
    {
        PictureSink *sink;
        std::shared_future<QImage> picture;
        QList<ImageMapArea> imageMap;
    };
    void showPending();

    std::vector<std::future<bool>> m_pending;
    std::vector<std::shared_future<QImage>> m_paintings;
    std::optional<Showing> m_showing;
};

// The picture as PNG bytes by the image writer at its fast compression
// level (RGB32 when opaque); empty for a null picture.
QByteArray pngBytes(const QImage &image);

} // namespace charts
