#pragma once

#include "common/textcompare.h"
#include "common/vberror.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace statements {

namespace detail {

// The UTF-16 units of a text folded as common::foldCase folds it, one by
// one, without making a folded copy. Folding a folded text changes nothing,
// and folding keeps a text's length (a letter of 16 bits folds to one of 16
// bits, one beyond them to one beyond them).
class FoldedUnits
{
public:
    explicit FoldedUnits(QStringView text)
        : m_p(text.utf16())
        , m_end(text.utf16() + text.size())
    { }

    bool atEnd() const { return !m_pendiente && m_p == m_end; }

    char16_t next()
    {
        if (m_pendiente) {
            m_pendiente = false;
            return m_bajo;
        }
        char32_t c = *m_p++;
        if (c < 0x80)
            return char16_t((c >= 'A' && c <= 'Z') ? c + 0x20 : c);
        if (QChar::isHighSurrogate(c) && m_p != m_end && QChar::isLowSurrogate(*m_p))
            c = QChar::surrogateToUcs4(char16_t(c), *m_p++);
        const char32_t f = QChar::toCaseFolded(c);
        if (!QChar::requiresSurrogates(f))
            return char16_t(f);
        m_bajo = QChar::lowSurrogate(f);
        m_pendiente = true;
        return QChar::highSurrogate(f);
    }

private:
    const char16_t *m_p;
    const char16_t *m_end;
    char16_t m_bajo = 0;
    bool m_pendiente = false;
};

inline constexpr quint64 NoAscii = 0xFF80FF80FF80FF80ULL;

// Four units from `p`, unit k in bits 16k to 16k + 15.
inline quint64 cuatroUnidades(const char16_t *p)
{
    quint64 w;
    std::memcpy(&w, p, sizeof w);
    return qFromLittleEndian(w);
}

// Four ASCII units (none has a bit of NoAscii) folded: per unit, 0x80 is set
// from 'A' on (a) and past 'Z' (b), and upper case gains 0x20.
inline quint64 plegarAscii(quint64 w)
{
    const quint64 a = w + 0x003F003F003F003FULL;
    const quint64 b = w + 0x0025002500250025ULL;
    return w | (((a & ~b) & 0x0080008000800080ULL) >> 2);
}

inline quint64 mezclar(quint64 h, quint64 w)
{
    h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 32);
}

// Hash of the folded form: its length and its first, middle and last four
// units, the same for every text with the same folded form.
inline quint64 foldedHash(QStringView text)
{
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    const qsizetype medio = n / 2 - 2;
    quint64 primeras = 0;
    quint64 medias = 0;
    quint64 ultimas = 0;
    if (n >= 4) {
        primeras = cuatroUnidades(p);
        medias = cuatroUnidades(p + medio);
        ultimas = cuatroUnidades(p + n - 4);
    }
    if (n >= 4 && !((primeras | medias | ultimas) & NoAscii)) {
        primeras = plegarAscii(primeras);
        medias = plegarAscii(medias);
        ultimas = plegarAscii(ultimas);
    } else {
        primeras = 0;
        medias = 0;
        ultimas = 0;
        qsizetype k = 0;
        for (FoldedUnits u(text); !u.atEnd(); ++k) {
            const quint64 c = u.next();
            if (k < 4)
                primeras |= c << (16 * k);
            if (k >= medio && k < medio + 4)
                medias |= c << (16 * (k - medio));
            ultimas = (ultimas >> 16) | (c << 48);
        }
    }
    // One multiplication at the end, over the three samples rotated apart.
    const quint64 muestras = primeras ^ std::rotl(medias, 21) ^ std::rotl(ultimas, 42);
    return mezclar(mezclar(0x243F6A8885A308D3ULL, muestras), quint64(n));
}

// `folded` (a folded text) and `text` fold alike.
inline bool foldedEquals(QStringView folded, QStringView text)
{
    const qsizetype n = folded.size();
    if (text.size() != n)
        return false;
    const char16_t *a = folded.utf16();
    const char16_t *b = text.utf16();
    qsizetype i = 0;
    // Eight units at a time while both are ASCII and alike (GCC vector lanes;
    // signed, so that units from 0x8000 on, which are no ASCII, are no capitals).
    using Unidades = qint16 __attribute__((vector_size(16)));
    for (; i + 8 <= n; i += 8) {
        Unidades x;
        Unidades y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        const Unidades mayuscula = Unidades((y >= 'A') & (y <= 'Z'));
        const Unidades distintas = (x ^ (y | (mayuscula & 0x20))) | ((x | y) & qint16(0xFF80));
        quint64 d[2];
        std::memcpy(d, &distintas, sizeof d);
        if (d[0] | d[1])
            break;
    }
    for (; i + 4 <= n; i += 4) {
        const quint64 x = cuatroUnidades(a + i);
        const quint64 y = cuatroUnidades(b + i);
        if ((x | y) & NoAscii)
            break;
        if (x != plegarAscii(y))
            return false;
    }
    // The rest one unit at a time; what came before was ASCII, so no pair is split.
    FoldedUnits x(folded.sliced(i));
    FoldedUnits y(text.sliced(i));
    while (!x.atEnd() && !y.atEnd()) {
        if (x.next() != y.next())
            return false;
    }
    return x.atEnd() && y.atEnd();
}

} // namespace detail

// An ordered collection whose elements can also be found by a text key,
// keys compared without regard to case (accented letters too): VB's
// Collection as the statement classes wrap it. Positions count from 1 in
// insertion order. Elements are shared: one taken from the collection stays
// usable after it is removed or the collection is cleared.
//
// Keys are indexed by a hash of their folded form, so that a look-up by key
// takes constant time and allocates nothing; a removal renumbers the
// positions after it. contains and find answer a missing key without an error. The
// other errors are VB's, thrown as common::VbError and left to the caller: 5
// for a key not present, 9 for a position out of range, 457 for a key
// already present (the collection is then unchanged).
template<class T> class KeyedCollection
{
public:
    using Pointer = std::shared_ptr<T>;
    using const_iterator = typename QList<Pointer>::const_iterator;

    // Appends `item` under `key`.
    void Add(const Pointer &item, const QString &key)
    {
        if (buscar(key) >= 0)
            throw common::VbError(
                457, QStringLiteral("Esta clave ya está asociada a un elemento de esta colección"));
        if (2 * (m_items.size() + 1) > qsizetype(m_ranuras.size()))
            reindexar(std::max<qsizetype>(8, 4 * (m_items.size() + 1)));
        m_items.append(item);
        m_keys.append(common::foldCase(key));
        m_originales.append(key);
        m_hashes.append(detail::foldedHash(key));
        colocar(m_items.size() - 1);
    }

    void Remove(qint32 position) { removeAt(indexOf(position)); }
    void Remove(const QString &key) { removeAt(indexOf(key)); }

    // The element at a 1-based position, or under a key.
    Pointer Item(qint32 position) const { return m_items.at(indexOf(position)); }
    Pointer Item(const QString &key) const { return m_items.at(indexOf(key)); }
    Pointer operator[](qint32 position) const { return Item(position); }
    Pointer operator[](const QString &key) const { return Item(key); }

    // The key is present.
    bool contains(QStringView key) const { return buscar(key) >= 0; }
    // The element under a key, or null when the key is not present. Valid
    // while the element stays in the collection.
    T *find(QStringView key) const
    {
        const qsizetype i = buscar(key);
        return i < 0 ? nullptr : m_items.at(i).get();
    }

    qint32 Count() const { return qint32(m_items.size()); }

    // Starts again empty; elements held elsewhere live on.
    void Clear()
    {
        m_items.clear();
        m_keys.clear();
        m_originales.clear();
        m_hashes.clear();
        m_ranuras.clear();
    }

    // A collection of copies of the elements, under the same keys and in the
    // same order.
    KeyedCollection copiaDeElementos() const
    {
        KeyedCollection copia;
        for (const Pointer &item : m_items)
            copia.m_items.append(std::make_shared<T>(*item));
        copia.m_keys = m_keys;
        copia.m_originales = m_originales;
        copia.m_hashes = m_hashes;
        copia.m_ranuras = m_ranuras;
        return copia;
    }

    // Enumeration in insertion order (NewEnum).
    const_iterator begin() const { return m_items.cbegin(); }
    const_iterator end() const { return m_items.cend(); }

private:
    static constexpr qint32 Libre = -1;

    qsizetype indexOf(qint32 position) const
    {
        if (position < 1 || position > m_items.size())
            throw common::VbError::subscriptOutOfRange();
        return position - 1;
    }
    qsizetype indexOf(const QString &key) const
    {
        const qsizetype i = buscar(key);
        if (i < 0)
            throw common::VbError::invalidProcedureCall();
        return i;
    }

    // The index of the element under `key`, or -1: open addressing with
    // linear probing over a table at most half full.
    qsizetype buscar(QStringView key) const
    {
        if (m_ranuras.empty())
            return -1;
        const quint64 h = detail::foldedHash(key);
        const std::size_t mascara = m_ranuras.size() - 1;
        for (std::size_t r = std::size_t(h) & mascara;; r = (r + 1) & mascara) {
            const qint32 i = m_ranuras[r];
            if (i == Libre)
                return -1;
            // The key as it was added is the common case, and the quicker test.
            if (m_hashes.at(i) == h
                && (QStringView(m_originales.at(i)) == key || detail::foldedEquals(m_keys.at(i), key)))
                return i;
        }
    }
    void colocar(qsizetype i)
    {
        const std::size_t mascara = m_ranuras.size() - 1;
        std::size_t r = std::size_t(m_hashes.at(i)) & mascara;
        while (m_ranuras[r] != Libre)
            r = (r + 1) & mascara;
        m_ranuras[r] = qint32(i);
    }
    // A table of `ranuras` slots (a power of two) over the elements.
    void reindexar(qsizetype ranuras)
    {
        std::size_t n = 8;
        while (n < std::size_t(ranuras))
            n *= 2;
        m_ranuras.assign(n, Libre);
        for (qsizetype i = 0; i < m_items.size(); ++i)
            colocar(i);
    }
    // Removal renumbers the positions after it, so the table is made again.
    void removeAt(qsizetype i)
    {
        m_items.removeAt(i);
        m_keys.removeAt(i);
        m_originales.removeAt(i);
        m_hashes.removeAt(i);
        reindexar(qsizetype(m_ranuras.size()));
    }

    QList<Pointer> m_items;
    QList<QString> m_keys; // folded, parallel to m_items
    QList<QString> m_originales; // as added, parallel to m_items
    QList<quint64> m_hashes; // detail::foldedHash of the keys, parallel to m_items
    std::vector<qint32> m_ranuras; // index into m_items, or Libre
};

} // namespace statements
