/*
 * Cuts a SQL text into single statements and runs them on a database as one transaction. The
 * runner passes the whole text to the splitter, which walks it once, character by character, and
 * keeps a piece only if the blank-and-comment test finds a statement in it. Splitting needs no
 * database and can be used alone. When a run fails, the reason goes to error, which must not be
 * null.
 */
#include "installdata/tools/sqlscript.h"

#include <QSqlError>
#include <QSqlQuery>

namespace installdata {

namespace {

// True when only blanks follow position i up to the end of its line.
bool lineEndsAfter(const QString &text, qsizetype i)
{
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || c == u'\r')
            return true;
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

} // namespace

bool holdsStatement(const QString &piece)
{
    const QStringList lines = piece.split(u'\n');
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1String("--")))
            return true;
    }
    return false;
}

QStringList splitSqlStatements(const QString &text)
{
    QStringList pieces;
    QString current;
    QChar quote; // the open quote, or null outside quoted text
    bool comment = false;
    // Comment state is tested before quote state, so the apostrophe in "-- don't" opens no quote,
    // and a "--" inside quotes starts no comment.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        current += c;
        if (comment) {
            if (c == u'\n')
                comment = false;
            continue;
        }
        // In 'a''b' the second quote closes and the third reopens at once, leaving no character
        // between them where a cut could fall.
        if (!quote.isNull()) {
            // A doubled quote inside quoted text stays quoted text.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'-' && i + 1 < text.size() && text.at(i + 1) == u'-') {
            comment = true;
        } else if (c == u';' && lineEndsAfter(text, i + 1)) {
            if (holdsStatement(current))
                pieces << current.trimmed();
            current.clear();
        }
    }
    if (holdsStatement(current))
        pieces << current.trimmed();
    return pieces;
}

bool runSqlScript(QSqlDatabase &db, const QString &text, QString *error)
{
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    const QStringList statements = splitSqlStatements(text);
    for (const QString &statement : statements) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            *error = statement + QStringLiteral("\n") + q.lastError().text();
            // The statement is released first, because some drivers refuse to end a transaction
            // while a query is active.
            q.finish();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

} // namespace installdata
