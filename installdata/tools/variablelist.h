#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace installdata {

// The report-variable list of the local report databases
// (installdata/localdb/variables.txt; its header explains the form): the rows
// that each program's six variable tables start with.

struct VariableListEntry
{
    int line = 0; // 1-based line of the list
    QString name; // with its at signs, as report texts write it
    QMap<QString, QString> formats; // program -> format code
};

struct VariableRow
{
    QString name;
    QString format;
};

// The analysis programs a line may name.
const QStringList &variablePrograms();
// The five format codes: "%", "M", "D", "M6", "T".
const QStringList &variableFormats();
// The six tables of one program's local report database, year N first.
const QStringList &variableTables();

// For a yearly name "@x@#n#" to "@x@#n+4#" its stem "@x@"; empty otherwise.
QString yearlyStem(QStringView name);

// The entries of the list text, in order. A bad line (form, name, format or
// program unknown, a program named twice on it, a name its program already
// lists without regard to case, a bare "@x@" beside a yearly "@x@#n#" of the
// same program) stops the parse: false, and *error starts with "line N: ".
bool parseVariableList(const QString &text, QList<VariableListEntry> *entries, QString *error);

// The rows of one program, in list order.
QList<VariableRow> variablesOf(const QList<VariableListEntry> &entries, const QString &program);

// The names of the statements grid's lines: "@" + code + "@" (format "M")
// for each line code of the layout, in layout order, that is neither empty
// nor begins with "@" (those lines take their projection from another
// column and write no variable), once each without regard to case. A name
// that `rows` already holds, or one that is no variable name, stops the
// merge: false, and *error says which. Otherwise the names are appended.
bool appendGridLineVariables(QList<VariableRow> *rows, const QStringList &codes, QString *error);

} // namespace installdata
