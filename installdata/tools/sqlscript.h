#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace installdata {

// The statements of a SQL text file: cut at every ";" that ends a line (blanks
// may follow it), outside quoted text and outside "--" comments. LF and CRLF
// line ends are both accepted. The pieces keep their comments; a piece that
// holds only blanks and comments is left out, and so is the text after the
// last cut when it holds no statement.
QStringList splitSqlStatements(const QString &text);

// Runs the statements of text on db in one transaction; on the first failing
// statement everything is rolled back and *error receives that statement and
// the engine's answer.
bool runSqlScript(QSqlDatabase &db, const QString &text, QString *error);

// True when piece holds something other than blanks and "--" comments.
bool holdsStatement(const QString &piece);

} // namespace installdata
