#pragma once

#include "charts/chart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QtTest>

#include <unistd.h>

namespace testsupport {

// The pictures the chart tests paint, kept to be looked at (remade every run).
inline QString pictureFolder()
{
    const QString path
        = QDir::tempPath() + QStringLiteral("/vennick-chart-pictures-") + QString::number(getuid());
    QDir().mkpath(path);
    return path;
}

// The golden file `name` in `folder` below the source tree.
inline QString goldenPath(const QString &name, const QString &folder = QStringLiteral("charts/tests/golden"))
{
    return qEnvironmentVariable("VENNICK_SOURCE_DIR") + u'/' + folder + u'/' + name;
}

// A mask as the programs install them: a soft gradient with a frame.
inline QString writeMask(const QString &path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, QColor(0xF4, 0xF6, 0xFA));
    gradient.setColorAt(1, QColor(0xD8, 0xE0, 0xEC));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(QColor(0x40, 0x60, 0x90), 3));
    painter.drawRect(image.rect().adjusted(2, 2, -3, -3));
    painter.end();
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, "PNG");
    return path;
}

// Compares a structural record with its golden file; VENNICK_UPDATE_GOLDEN=1
// writes a new reference instead.
inline void compareGolden(const QStringList &record, const QString &name,
                          const QString &folder = QStringLiteral("charts/tests/golden"))
{
    const QString path = goldenPath(name, folder);
    const QString actual = charts::recordText(record);
    if (qEnvironmentVariableIntValue("VENNICK_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
        return;
    }
    QFile in(path);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(actual, QString::fromUtf8(in.readAll()));
}

} // namespace testsupport
