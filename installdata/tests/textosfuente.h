#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The texts a user reads in the windows and charts, drawn from their C++
// sources: every string literal (adjacent literals joined, escapes decoded)
// with the line it starts on and the calls around it, and the rule that says
// which of them are user texts.
namespace textosfuente {

struct Literal
{
    int line = 0;
    QString text;
    // The calls around the literal, innermost first, up to the nearest brace
    // (a block, a lambda or an initialiser list); wrappers such as
    // QStringLiteral, tr and arg are left out.
    QStringList calls;
    // Given whole, as the one literal of its argument, to msgBox: a message
    // that must end as a sentence does.
    bool wholeMessage = false;
    qsizetype begin = 0; // offsets in the source, prefix to closing quote
    qsizetype end = 0;
};

// The literals of one C++ source; comments and preprocessor lines hold none.
QList<Literal> literalsOf(const QString &source);

// True when the literal is text a user reads. It is not when a call around
// it never shows it (object names, properties, style sheets, log lines, the
// chart's drawing record, command-bar names, regular expressions), when it
// has no letter, when it is SQL, a style sheet or a number format, or when it
// is one token that is not a capitalised word or an acronym (keys, field
// names, identifiers, paths, file names, formats).
bool isUserText(const Literal &literal);

// The words of a user text for the spelling checker: placeholders (%1, %L1,
// %n), chart fields ({value}), markup, entities, file-dialog patterns and
// accelerator marks removed; line breaks become blanks.
QString wordsOf(const QString &text);

// A message given whole that does not end with a full stop, a question or
// exclamation mark, a colon or an ellipsis.
bool lacksFullStop(const Literal &literal);

// Findings that need no dictionary: blanks doubled inside the text, and
// English words of the deny-list (whole words, as written).
QStringList formFindings(const QString &text);

} // namespace textosfuente
