#pragma once

#include "common/textcompare.h"
#include "common/vberror.h"

#include <QList>
#include <QString>

#include <memory>

namespace statements {

// An ordered collection whose elements can also be found by a text key,
// keys compared without regard to case (accented letters too): VB's
// Collection as the statement classes wrap it. Positions count from 1 in
// insertion order. Elements are shared: one taken from the collection stays
// usable after it is removed or the collection is cleared.
//
// Errors are VB's, thrown as common::VbError and left to the caller: 5 for a
// key not present, 9 for a position out of range, 457 for a key already
// present (the collection is then unchanged).
template<class T> class KeyedCollection
{
public:
    using Pointer = std::shared_ptr<T>;
    using const_iterator = typename QList<Pointer>::const_iterator;

    // Appends `item` under `key`.
    void Add(const Pointer &item, const QString &key)
    {
        const QString folded = common::foldCase(key);
        if (m_keys.contains(folded))
            throw common::VbError(
                457, QStringLiteral("Esta clave ya está asociada a un elemento de esta colección"));
        m_items.append(item);
        m_keys.append(folded);
    }

    void Remove(qint32 position)
    {
        const qsizetype i = indexOf(position);
        m_items.removeAt(i);
        m_keys.removeAt(i);
    }
    void Remove(const QString &key)
    {
        const qsizetype i = indexOf(key);
        m_items.removeAt(i);
        m_keys.removeAt(i);
    }

    // The element at a 1-based position, or under a key.
    Pointer Item(qint32 position) const { return m_items.at(indexOf(position)); }
    Pointer Item(const QString &key) const { return m_items.at(indexOf(key)); }
    Pointer operator[](qint32 position) const { return Item(position); }
    Pointer operator[](const QString &key) const { return Item(key); }

    qint32 Count() const { return qint32(m_items.size()); }

    // Starts again empty; elements held elsewhere live on.
    void Clear()
    {
        m_items.clear();
        m_keys.clear();
    }

    // A collection of copies of the elements, under the same keys and in the
    // same order.
    KeyedCollection copiaDeElementos() const
    {
        KeyedCollection copia;
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            copia.m_items.append(std::make_shared<T>(*m_items.at(i)));
            copia.m_keys.append(m_keys.at(i));
        }
        return copia;
    }

    // Enumeration in insertion order (NewEnum).
    const_iterator begin() const { return m_items.cbegin(); }
    const_iterator end() const { return m_items.cend(); }

private:
    qsizetype indexOf(qint32 position) const
    {
        if (position < 1 || position > m_items.size())
            throw common::VbError(9, QStringLiteral("Subíndice fuera del intervalo"));
        return position - 1;
    }
    qsizetype indexOf(const QString &key) const
    {
        const qsizetype i = m_keys.indexOf(common::foldCase(key));
        if (i < 0)
            throw common::VbError::invalidProcedureCall();
        return i;
    }

    QList<Pointer> m_items;
    QList<QString> m_keys; // folded, parallel to m_items
};

} // namespace statements
