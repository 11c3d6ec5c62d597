#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace ribbon {

// The items a gallery shows, created under an identifier and shared by the
// galleries that show it (the ribbon's and the mini bar's font list). Items
// are plain data; a gallery draws only those it shows.
class GalleryItems : public QObject
{
    Q_OBJECT

public:
    struct Item
    {
        int id = 0;
        QString caption;
        bool label = false; // a heading line, not selectable
    };

    explicit GalleryItems(int id, QObject *parent = nullptr);
    ~GalleryItems() override;

    int id() const;
    // 0: each item as wide as the gallery.
    int itemWidth() const;
    void setItemWidth(int width);
    int itemHeight() const;
    void setItemHeight(int height);

    void addLabel(const QString &caption);
    void addItem(int id, const QString &caption);
    const QList<Item> &items() const;
    int count() const;
    void clear();

private:
    int m_id;
    int m_itemWidth = 0;
    int m_itemHeight = 20;
    QList<Item> m_items;
};

} // namespace ribbon
