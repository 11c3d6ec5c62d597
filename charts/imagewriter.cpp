#include "charts/imagewriter.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <zlib.h>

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

// The PNG chunk's check value: zlib's CRC-32.
quint32 crcDe(QByteArrayView data)
{
    return quint32(::crc32(0L, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size())));
}

QByteArray bigEndian32(quint32 v)
{
    const char bytes[4] = { char(v >> 24), char(v >> 16), char(v >> 8), char(v) };
    return QByteArray(bytes, 4);
}

// The PNG chunk types, their four letters read as a big-endian number.
enum Chunk : quint32 { Header = 0x49484452, Density = 0x70485973, Data = 0x49444154, End = 0x49454E44 };

void appendChunk(QByteArray &out, Chunk type, const QByteArray &data)
{
    const QByteArray typed = bigEndian32(type) + data;
    out += bigEndian32(quint32(data.size()));
    out += typed;
    out += bigEndian32(crcDe(typed));
}

// A chart picture as PNG: the pixels, their density and nothing else, at
// zlib level 1 with no row filter. The image writer's adaptive filters cost
// most of the time of a chart picture, and give a larger file. Null for pictures
// with more to them (a colour space, texts, an offset) or of another
// format. The rows are compressed one by one into the file's bytes: the
// pictures painted at once are encoded at once, and a copy of each one's
// pixels would raise the process's peak by as much.
QByteArray fastPng(const QImage &image)
{
    const bool rgb = image.format() == QImage::Format_RGB32;
    if ((!rgb && image.format() != QImage::Format_ARGB32
         && image.format() != QImage::Format_ARGB32_Premultiplied)
        || image.colorSpace().isValid() || !image.textKeys().isEmpty() || !image.offset().isNull())
        return {};
    // Opaque chart pictures are read as they are; others as straight RGBA.
    const QImage rgba = rgb
        ? QImage()
        : image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGBA8888);
    const qsizetype length = qsizetype(image.width()) * (rgb ? 3 : 4);
    QByteArray header;
    QDataStream(&header, QIODevice::WriteOnly)
        << quint32(image.width()) << quint32(image.height()) << quint8(8) << quint8(rgb ? 2 : 6) << quint8(0)
        << quint8(0) << quint8(0);
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    appendChunk(out, Header, header);
    if (image.dotsPerMeterX() > 0 || image.dotsPerMeterY() > 0) {
        QByteArray density;
        QDataStream(&density, QIODevice::WriteOnly)
            << quint32(image.dotsPerMeterX()) << quint32(image.dotsPerMeterY()) << quint8(1);
        appendChunk(out, Density, density);
    }

    // One data chunk: its length is written once the stream is done.
    const qsizetype chunk = out.size();
    out += bigEndian32(0);
    out += bigEndian32(Data);
    z_stream zlib {};
    if (deflateInit(&zlib, 1) != Z_OK)
        return {};
    // Each row after its filter byte, 0: none.
    QByteArray row(length + 1, '\0');
    std::array<char, 1 << 14> buffer {};
    bool ok = true;
    for (int y = 0; ok && y <= image.height(); ++y) {
        const bool last = y == image.height();
        if (!last) {
            auto *to = reinterpret_cast<uchar *>(row.data()) + 1;
            if (rgb) {
                const auto *from = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x, to += 3) {
                    to[0] = uchar(qRed(from[x]));
                    to[1] = uchar(qGreen(from[x]));
                    to[2] = uchar(qBlue(from[x]));
                }
            } else {
                std::memcpy(to, rgba.constScanLine(y), std::size_t(length));
            }
        }
        zlib.next_in = last ? nullptr : reinterpret_cast<Bytef *>(row.data());
        zlib.avail_in = last ? 0 : uInt(row.size());
        int result = Z_OK;
        do {
            zlib.next_out = reinterpret_cast<Bytef *>(buffer.data());
            zlib.avail_out = uInt(buffer.size());
            result = deflate(&zlib, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer.data(), qsizetype(buffer.size() - zlib.avail_out));
        } while (result == Z_OK && zlib.avail_out == 0);
        ok = last ? result == Z_STREAM_END : result == Z_OK || result == Z_BUF_ERROR;
    }
    deflateEnd(&zlib);
    if (!ok)
        return {};
    const QByteArray size = bigEndian32(quint32(out.size() - chunk - 8));
    std::memcpy(out.data() + chunk, size.constData(), 4);
    out += bigEndian32(crcDe(QByteArrayView(out).sliced(chunk + 4)));
    appendChunk(out, End, {});
    return out;
}

// The file's picture: chart pictures through fastPng, the rest through the
// image writer.
bool encodeFile(const QImage &image, QIODevice *device, const char *format)
{
    if (qstrcmp(format, "PNG") == 0) {
        const QByteArray png = fastPng(image);
        if (!png.isEmpty())
            return device->write(png) == png.size();
    }
    return encode(image, device, format);
}

// The painters' threads, kept from one picture to the next so that they
// keep their fonts' glyphs. Plain threads handed their work under a
// std::mutex: Qt's own pool hands it over through futexes, which the thread
// checker cannot see, so it took the painter's captures for a race.
class Pintores
{
public:
    static Pintores &instancia()
    {
        static Pintores pintores;
        return pintores;
    }

    Pintores(const Pintores &) = delete;
    Pintores &operator=(const Pintores &) = delete;

    ~Pintores()
    {
        {
            std::lock_guard<std::mutex> cerrojo(m_mutex);
            m_fin = true;
        }
        m_cambio.notify_all();
        for (std::thread &hilo : m_hilos)
            hilo.join();
    }

    void encargar(std::function<void()> trabajo)
    {
        {
            std::lock_guard<std::mutex> cerrojo(m_mutex);
            m_cola.push_back(std::move(trabajo));
            // An idle thread woken but not yet running counts as idle until
            // it takes its work: a thread more for each piece beyond them.
            // Two at least, so that one slow picture does not hold the next.
            if (m_cola.size() > m_libres
                && m_hilos.size() < std::size_t(std::max(2, QThread::idealThreadCount())))
                m_hilos.emplace_back([this] { correr(); });
        }
        m_cambio.notify_one();
    }

private:
    Pintores() = default;

    void correr()
    {
        std::unique_lock<std::mutex> cerrojo(m_mutex);
        for (;;) {
            ++m_libres;
            m_cambio.wait(cerrojo, [this] { return m_fin || !m_cola.empty(); });
            --m_libres;
            // At the end the work still queued is done first.
            if (m_cola.empty())
                return;
            std::function<void()> trabajo = std::move(m_cola.front());
            m_cola.pop_front();
            cerrojo.unlock();
            trabajo();
            trabajo = nullptr;
            cerrojo.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cambio;
    std::deque<std::function<void()>> m_cola;
    std::vector<std::thread> m_hilos;
    std::size_t m_libres = 0;
    bool m_fin = false;
};

} // namespace

ImageWrites::~ImageWrites()
{
    wait();
}

void ImageWrites::add(const QImage &image, const QString &path, ImageFormat format, WriteMode mode)
{
    // The copy is the worker's: the caller may paint its picture again.
    m_pending.push_back(std::async(
        std::launch::async, [image, path, format, mode] { return writeImage(image, path, format, mode); }));
}

void ImageWrites::add(const std::shared_future<QImage> &picture, const QString &path, ImageFormat format,
                      WriteMode mode)
{
    m_pending.push_back(std::async(std::launch::async, [picture, path, format, mode] {
        QImage image;
        try {
            image = picture.get();
        } catch (...) {
            return false;
        }
        return writeImage(image, path, format, mode);
    }));
}

std::shared_future<QImage> ImageWrites::paint(std::function<QImage()> painter)
{
    auto painted = std::make_shared<std::promise<QImage>>();
    std::shared_future<QImage> painting = painted->get_future().share();
    Pintores::instancia().encargar([painted, painter = std::move(painter)] {
        try {
            painted->set_value(painter());
        } catch (...) {
            painted->set_exception(std::current_exception());
        }
    });
    m_paintings.push_back(painting);
    return painting;
}

void ImageWrites::show(PictureSink &sink, const std::shared_future<QImage> &picture,
                       const QList<ImageMapArea> &imageMap)
{
    // One still being painted is not waited for: the new one takes its place.
    showPainted();
    m_showing = Showing { &sink, picture, imageMap };
}

void ImageWrites::showPainted()
{
    if (m_showing && m_showing->picture.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        showPending();
}

void ImageWrites::showPending()
{
    if (!m_showing)
        return;
    const Showing showing = std::move(*m_showing);
    m_showing.reset();
    QImage picture;
    try {
        picture = showing.picture.get();
    } catch (...) {
        return;
    }
    showing.sink->setPicture(picture, showing.imageMap);
}

bool ImageWrites::wait()
{
    showPending();
    for (const std::shared_future<QImage> &p : m_paintings)
        p.wait();
    m_paintings.clear();
    bool all = true;
    for (std::future<bool> &w : m_pending)
        all = w.get() && all;
    m_pending.clear();
    return all;
}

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
    if (!encodeFile(image, &file, format)) {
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
    if (!encodeFile(image, &file, format) || !file.flush())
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
