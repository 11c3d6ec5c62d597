/*
 * Reads the list of report variables and gives each program its rows. The parser checks every line
 * against the fixed lists of programs and format codes and the name pattern, then compares its
 * names with those that earlier lines gave the same program. The entries it yields are filtered by
 * program into rows, and the grid's line codes can then be merged into those rows under the same
 * name rules. The parser and the merge change their output only on success, and both need a valid
 * error pointer.
 */
#include "installdata/tools/variablelist.h"

#include "common/textcompare.h"

#include <QHash>
#include <QRegularExpression>

namespace installdata {

namespace {

// The name column of the variable tables is text(100).
constexpr int MaxNameLength = 100;

// The constant false result lets a parse step report its line and leave in one return statement.
bool fail(QString *error, int line, const QString &text)
{
    *error = QStringLiteral("line %1: %2").arg(QString::number(line), text);
    return false;
}

// At signs around a name without blanks, apostrophes or further at signs,
// then perhaps a yearly suffix.
const QRegularExpression &namePattern()
{
    // The suffix may be "#n#" or "#n+1#" to "#n+4#"; "@x@#n+5#" does not match.
    static const QRegularExpression pattern(QStringLiteral("^@[^@\\s']+@(#n(\\+[1-4])?#)?$"));
    return pattern;
}

} // namespace

const QStringList &variablePrograms()
{
    static const QStringList programs { QStringLiteral("halvex"), QStringLiteral("merovane"),
                                        QStringLiteral("quintara") };
    return programs;
}

const QStringList &variableFormats()
{
    static const QStringList formats { QStringLiteral("%"),  QStringLiteral("M"), QStringLiteral("D"),
                                       QStringLiteral("M6"), QStringLiteral("E"), QStringLiteral("T") };
    return formats;
}

const QStringList &variableTables()
{
    static const QStringList tables { QStringLiteral("variables"),    QStringLiteral("variablesn_1"),
                                      QStringLiteral("variablesn_2"), QStringLiteral("variablesn_3"),
                                      QStringLiteral("variablesn_4"), QStringLiteral("variablesn_5") };
    return tables;
}

QString yearlyStem(QStringView name)
{
    if (!name.endsWith(u'#'))
        return QString();
    // In "@x@#n+2#" the "@#" is found at index 2, so the first three characters, "@x@", are the
    // stem.
    const qsizetype start = name.lastIndexOf(QLatin1String("@#"));
    return start < 0 ? QString() : name.left(start + 1).toString();
}

bool parseVariableList(const QString &text, QList<VariableListEntry> *entries, QString *error)
{
    struct Seen
    {
        int line = 0;
        bool yearly = false;
    };
    // program -> folded name -> where it was listed; program -> folded stem
    // -> the first line that used it (bare or yearly)
    QHash<QString, QHash<QString, int>> names;
    QHash<QString, QHash<QString, Seen>> stems;
    // Entries collect here and reach the caller only after the last line passes, so a failed parse
    // leaves *entries as it was.
    QList<VariableListEntry> result;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        // Trimming also removes the CR of a CRLF line end and keeps the split below from giving
        // empty fields at either end.
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(blanks);
        if (fields.size() < 3)
            return fail(error, number, QStringLiteral("expected a name, a format code and programs"));
        VariableListEntry entry;
        entry.line = number;
        entry.name = fields.at(0);
        if (!namePattern().match(entry.name).hasMatch() || entry.name.size() > MaxNameLength)
            return fail(error, number, QStringLiteral("bad name %1").arg(entry.name));
        const QString format = fields.at(1);
        if (!variableFormats().contains(format))
            return fail(error, number, QStringLiteral("unknown format code %1").arg(format));
        for (qsizetype f = 2; f < fields.size(); ++f) {
            QString program = fields.at(f);
            // A program without "=" takes the format of the line. With "@x@ M halvex merovane=D",
            // halvex gets M and merovane gets D.
            QString own = format;
            const qsizetype equals = program.indexOf(u'=');
            if (equals >= 0) {
                own = program.mid(equals + 1);
                program.truncate(equals);
                if (!variableFormats().contains(own))
                    return fail(error, number, QStringLiteral("unknown format code %1").arg(own));
            }
            if (!variablePrograms().contains(program))
                return fail(error, number, QStringLiteral("unknown program %1").arg(program));
            if (entry.formats.contains(program))
                return fail(error, number, QStringLiteral("%1 named twice").arg(program));
            entry.formats.insert(program, own);
        }

        const QString folded = common::foldCase(entry.name);
        const QString stem = yearlyStem(entry.name);
        const bool yearly = !stem.isEmpty();
        // A bare name is its own stem, so "@x@" and "@x@#n#" meet under the same key, while their
        // full names differ and pass the duplicate test.
        const QString foldedStem = yearly ? common::foldCase(stem) : folded;
        for (auto it = entry.formats.cbegin(); it != entry.formats.cend(); ++it) {
            const QString &program = it.key();
            // Line numbers start at 1, so the 0 that a missing name yields means "not listed yet".
            const int earlier = names[program].value(folded);
            if (earlier)
                return fail(error, number,
                            QStringLiteral("%1 already listed for %2 on line %3")
                                .arg(entry.name, program, QString::number(earlier)));
            names[program].insert(folded, number);
            QHash<QString, Seen> &programStems = stems[program];
            const auto found = programStems.constFind(foldedStem);
            if (found == programStems.cend())
                programStems.insert(foldedStem, Seen { number, yearly });
            else if (found->yearly != yearly)
                return fail(error, number,
                            QStringLiteral("%1 beside the %2 of line %3 for %4: a bare name would take the "
                                           "place of the yearly ones")
                                .arg(entry.name,
                                     yearly ? QStringLiteral("bare name") : QStringLiteral("yearly names"),
                                     QString::number(found->line), program));
        }
        result << entry;
    }
    *entries = result;
    return true;
}

QList<VariableRow> variablesOf(const QList<VariableListEntry> &entries, const QString &program)
{
    QList<VariableRow> rows;
    for (const VariableListEntry &entry : entries) {
        // An entry that does not name the program gives no row, which is normal for a variable
        // used by other programs.
        const auto it = entry.formats.constFind(program);
        if (it != entry.formats.cend())
            rows << VariableRow { entry.name, *it };
    }
    return rows;
}

bool appendGridLineVariables(QList<VariableRow> *rows, const QStringList &codes, QString *error)
{
    // Holds the names of the rows and, as the loop goes on, the new ones, so each code is compared
    // with both.
    QHash<QString, QString> held; // folded name -> how it is spelled
    for (const VariableRow &row : std::as_const(*rows))
        held.insert(common::foldCase(row.name), row.name);
    // New rows wait here until every code has passed, so a failure halfway leaves *rows unchanged.
    QList<VariableRow> added;
    for (const QString &code : codes) {
        const QString c = code.trimmed();
        if (c.isEmpty() || c.startsWith(u'@'))
            continue;
        // The code "12" gives "@12@". A code with a blank, an apostrophe or an at sign inside
        // fails the pattern below.
        const QString name = u'@' + c + u'@';
        if (!namePattern().match(name).hasMatch() || name.size() > MaxNameLength) {
            *error = QStringLiteral("grid line code %1 makes no variable name").arg(code);
            return false;
        }
        const QString folded = common::foldCase(name);
        const auto earlier = held.constFind(folded);
        if (earlier != held.cend()) {
            *error = QStringLiteral("grid line variable %1 is already listed as %2").arg(name, *earlier);
            return false;
        }
        held.insert(folded, name);
        added << VariableRow { name, QStringLiteral("M") };
    }
    *rows << added;
    return true;
}

} // namespace installdata
