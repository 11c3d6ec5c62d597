#pragma once

#include "common/reportvariables.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace testsupport {

// One row of the report-variable fixture: the same rows go into the tables
// of slots 0 and 1; the tables of slots 2 to 5 stay empty.
struct ReportVariableFixtureRow
{
    QString nombre;
    QString formato;
    QVariant err; // false, or Null
};
QList<ReportVariableFixtureRow> reportVariableFixture();
// The fixture's names in the order the tables give their rows.
QStringList reportVariableFixtureOrder();

// The store's behaviour through the five procedures, run on any store: a
// test derives from it and makes its store filled with the fixture (valor 0,
// valortexto Null, rellena and pastel false).
class ReportVariableStoreCases : public QObject
{
    Q_OBJECT

protected:
    virtual std::unique_ptr<common::ReportVariableStore> makeStore(common::ProgramId program) = 0;

private Q_SLOTS:
    void writes_data();
    void writes();
    void overflowKeepsTheRow_data();
    void overflowKeepsTheRow();
    void missingNamesAskUntilNo();
    void resetMarksAndSharedHandles();
    void resetEmptiesTextsOnlyWhenAsked_data();
    void resetEmptiesTextsOnlyWhenAsked();
    void reads_data();
    void reads();
};

} // namespace testsupport
