/*
 * Sorts rows by folded name and keeps a hash from folded name to position beside them, so rows
 * list in name order and a search is one hash lookup. The constructor and add both end by
 * refilling the whole hash, because one insertion shifts the positions after it. Pointers and
 * references from find and add hold only until the next add, and a caller must not change nombre
 * through them, as neither the order nor the hash would follow.
 */
#include "common/reportvariableindex.h"

#include "common/textcompare.h"

#include <algorithm>

namespace common {

namespace {

bool nameLess(const QString &foldedA, const QString &a, const QString &foldedB, const QString &b)
{
    // Spelling only breaks ties: "VENTAS" comes before "Ventas", as "E" sorts below "e".
    if (foldedA != foldedB)
        return foldedA < foldedB;
    return a < b;
}

} // namespace

ReportVariableIndex::ReportVariableIndex(QList<ReportVariableRow> rows)
    : m_rows(std::move(rows))
{
    QList<std::pair<QString, qsizetype>> keys;
    keys.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        keys.append({ foldCase(m_rows.at(i).nombre), i });
    // Indices are sorted while m_rows stays put, since the comparison reads it. Stability keeps
    // rows with identical names in the order given.
    std::stable_sort(keys.begin(), keys.end(), [this](const auto &a, const auto &b) {
        return nameLess(a.first, m_rows.at(a.second).nombre, b.first, m_rows.at(b.second).nombre);
    });
    QList<ReportVariableRow> sorted;
    sorted.reserve(m_rows.size());
    for (const auto &key : keys)
        sorted.append(m_rows.at(key.second));
    m_rows = std::move(sorted);
    rebuild();
}

void ReportVariableIndex::rebuild()
{
    m_positions.clear();
    m_positions.reserve(m_rows.size());
    // From the last row up, so that the first of two equal folded names wins.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i)
        m_positions.insert(foldCase(m_rows.at(i).nombre), i);
}

const ReportVariableRow *ReportVariableIndex::find(QStringView nombre) const
{
    const auto it = m_positions.constFind(foldCase(nombre));
    return it == m_positions.cend() ? nullptr : &m_rows.at(*it);
}

ReportVariableRow *ReportVariableIndex::find(QStringView nombre)
{
    const auto it = m_positions.constFind(foldCase(nombre));
    return it == m_positions.cend() ? nullptr : &m_rows[*it];
}

ReportVariableRow &ReportVariableIndex::add(ReportVariableRow row)
{
    if (ReportVariableRow *existing = find(row.nombre))
        return *existing;
    const QString folded = foldCase(row.nombre);
    const auto at = std::upper_bound(m_rows.begin(), m_rows.end(), row,
                                     [&](const ReportVariableRow &a, const ReportVariableRow &b) {
                                         // upper_bound passes the new row first, so its fold is
                                         // computed once, outside.
                                         return nameLess(folded, a.nombre, foldCase(b.nombre), b.nombre);
                                     });
    // Kept as a number because insert invalidates the iterator; adding B to A, C gives 1 and moves
    // C to 2.
    const qsizetype position = at - m_rows.begin();
    m_rows.insert(position, std::move(row));
    rebuild();
    return m_rows[position];
}

void ReportVariableIndex::applyWrite(ReportVariableRow &row, const std::optional<Currency> &valor,
                                     const std::optional<QString> &valortexto, bool err)
{
    if (valor)
        row.valor = *valor;
    else if (valortexto)
        row.valortexto = *valortexto;
    row.err = err;
    row.rellena = true;
}

void ReportVariableIndex::reset(bool err, bool vaciarTextos)
{
    // Names are untouched, so the positions stay valid without a rebuild.
    for (ReportVariableRow &row : m_rows) {
        row.err = err;
        row.rellena = false;
        row.pastel = false;
        row.valor = Currency();
        if (vaciarTextos)
            row.valortexto = QStringLiteral("");
    }
}

} // namespace common
