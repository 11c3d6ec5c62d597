#pragma once

// The main of a generator that draws one picture: with the folder given as
// its only argument (made when missing), it draws the picture once a
// QGuiApplication stands and writes it there as PNG data under `name`. And
// the white 150 dpi ground of the report's pictures.

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

inline QImage whiteReportPicture(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(5906); // 150 dpi
    image.setDotsPerMeterY(5906);
    return image;
}

template<typename Draw> int drawOnePicture(int argc, char *argv[], const char *name, Draw draw)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!draw().save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
