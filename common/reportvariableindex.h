#pragma once

#include "common/reportvariables.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace common {

// The rows of one report-variable table in name order, found by their name
// folded with foldCase. What every store keeps per table and shares between
// the handles on it. Two stored names equal under foldCase are both kept;
// a search finds the first in name order.
class ReportVariableIndex
{
public:
    ReportVariableIndex() = default;
    explicit ReportVariableIndex(QList<ReportVariableRow> rows);

    bool isEmpty() const { return m_rows.isEmpty(); }
    qsizetype size() const { return m_rows.size(); }
    // Sorted by the folded name, then by the stored one.
    const QList<ReportVariableRow> &rows() const { return m_rows; }

    const ReportVariableRow *find(QStringView nombre) const;
    ReportVariableRow *find(QStringView nombre);

    // Adds a row in its place; a row whose folded name is already there is
    // left as it is and returned instead.
    ReportVariableRow &add(ReportVariableRow row);

    // What a write leaves in the row: `valor` when given, else `valortexto`
    // when given; `err` as given and `rellena` true.
    static void applyWrite(ReportVariableRow &row, const std::optional<Currency> &valor,
                           const std::optional<QString> &valortexto, bool err);
    // The reset of every row: `err` as given, `rellena` and `pastel` false,
    // `valor` 0, and with `vaciarTextos` `valortexto` empty.
    void reset(bool err, bool vaciarTextos = false);

private:
    void rebuild();

    QList<ReportVariableRow> m_rows;
    QHash<QString, qsizetype> m_positions; // folded name -> row
};

} // namespace common
