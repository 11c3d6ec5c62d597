/*
 * Keeps an ordered list of headings and selectable items with their cell size; changing it emits
 * no signal, so views are not told from here.
 */
#include "report/ribbon/gallery.h"

namespace ribbon {

GalleryItems::GalleryItems(int id, QObject *parent)
    : QObject(parent)
    , m_id(id)
{ }

GalleryItems::~GalleryItems() = default;

int GalleryItems::id() const
{
    return m_id;
}
int GalleryItems::itemWidth() const
{
    return m_itemWidth;
}
void GalleryItems::setItemWidth(int width)
{
    m_itemWidth = width;
}
int GalleryItems::itemHeight() const
{
    return m_itemHeight;
}
void GalleryItems::setItemHeight(int height)
{
    m_itemHeight = height;
}

void GalleryItems::addLabel(const QString &caption)
{
    // The flag marks a heading, not the 0, which addItem accepts too.
    m_items.append(Item { 0, caption, true });
}

void GalleryItems::addItem(int id, const QString &caption)
{
    m_items.append(Item { id, caption, false });
}

const QList<GalleryItems::Item> &GalleryItems::items() const
{
    return m_items;
}
int GalleryItems::count() const
{
    return int(m_items.size());
}
void GalleryItems::clear()
{
    // Drops headings and items alike; identifier and cell size stay.
    m_items.clear();
}

} // namespace ribbon
