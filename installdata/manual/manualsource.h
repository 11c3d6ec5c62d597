#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace installdata {

// One text of a manual: its file (for messages) and its Markdown, as
// QTextDocument::setMarkdown reads it.
struct ManualText
{
    QString file;
    QString markdown;
};

// What one program's manual is made of.
struct ManualSource
{
    QString program; // "halvex": chooses the blocks meant for it
    QString programTitle; // "Halvex Plan 2011": title page, running head, PDF title
    QString version; // "1.0.0"
    QList<ManualText> texts; // in order
};

// The programs whose manuals are built; a block may name only these.
QStringList manualPrograms();

// The texts named by an index file: one file a line, relative to the
// index's folder, in order; "<programa>" in a line stands for the program's
// name; empty lines and lines starting with "#" are skipped. The files are
// UTF-8. Empty, with the reason in *error, when a file is missing or not
// UTF-8.
QList<ManualText> readManualIndex(const QString &indexPath, const QString &program, QString *error);
// The files an index names for a program, in order (for the build's
// dependencies and for tests).
QStringList manualIndexFiles(const QString &indexPath, const QString &program, QString *error);

// The texts joined into one Markdown text for the program:
// - a block between a line "<!-- programas: merovane quintara -->" and a
//   line "<!-- fin -->" stays only for the programs it names; other lines
//   that are a whole HTML comment are authors' notes and are dropped;
// - "{{programa}}" and "{{version}}" become the program's title and version;
// - chapters ("# ") and sections ("## ") are numbered "3." and "3.2.";
// - a picture "![pie](imagenes/x.png)" names its file from the text's
//   folder and is given as an absolute "file:" address.
// Empty, with file and line in *error, for a block that is nested, not
// closed or names an unknown program, and for a picture that is not there
// or has no caption.
QString composeManual(const ManualSource &source, QString *error);

// Renders the composed Markdown into an A4 PDF at path: a title page, the
// contents (chapters and sections with their pages), then the text, every
// chapter on a new page; each picture alone in its paragraph, centred,
// scaled to fit the text, with its alternative text as its caption; each page but the first has the program's
// title at the top and "Página n de m" at the bottom. The PDF's title names the program. No date or random
// identifier is left in the file, so the same texts give the same bytes. False, with the reason in *error,
// when a picture cannot be read or the file cannot be written.
bool writeManualPdf(const ManualSource &source, const QString &markdown, const QString &path, QString *error);

} // namespace installdata
