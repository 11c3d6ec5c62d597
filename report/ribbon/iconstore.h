#pragma once

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace ribbon {

// The images of one window's controls, by command identifier. A strip is a
// row of equal cells (cell width = strip width / number of identifiers), cell
// 0 stored under the first identifier; one identifier may hold images at
// several sizes, and a control asks for the size at which it is drawn.
class IconStore
{
public:
    IconStore();
    ~IconStore();

    // False when the file cannot be read as a picture (nothing is stored).
    bool loadStrip(const QString &path, const QList<int> &ids);
    bool loadPicture(const QString &path, int id);
    void addPixmap(int id, const QPixmap &pixmap);

    bool contains(int id) const;
    // The image of the identifier nearest to size (scaled when none has it);
    // null when the identifier has no image.
    QPixmap pixmap(int id, const QSize &size) const;
    // Every size stored under the identifier.
    QList<QSize> sizes(int id) const;
    void clear();

private:
    QHash<int, QList<QPixmap>> m_images;
};

} // namespace ribbon
