#pragma once

#include <QString>

namespace strategic {

// The results grid of the data-entry window as the report variables read
// it: row 0 is the header, rows 1 to rowCount() - 1 are lines; column 10
// holds a line's field code, columns 2 and 3 the entered amounts of N-1
// and N, 4 to 6 the projected N+1 to N+3, as money texts of the locale.
// The window's grid model implements it; tests fill it from a table.
class ResultGrid
{
public:
    virtual ~ResultGrid();
    virtual int rowCount() const = 0;
    virtual QString text(int row, int column) const = 0;
};

} // namespace strategic
