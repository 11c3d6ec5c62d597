#pragma once

#include <QByteArray>
#include <QString>

namespace report {

// LibreOffice's RTF writer drops a table's header rows (it writes no
// \trhdr). The flat ODF written for RTF marks each header row with a
// bookmark of a reserved name in its first cell of its own; the converter's
// RTF is then mended: each row holding such a mark gets \trhdr in its row
// definitions, and the marks go. Each picture's second copy for old
// readers (\nonshppict, an uncompressed metafile) goes too: Word and
// LibreOffice read the first (\shppict), and the copy made most of the file.

// The mark of the n-th header row of a document.
QString marcaCabeceraRtf(int n);

// The RTF with \trhdr on every row (of any nesting level) that holds a mark,
// and without the marks nor the pictures' old-reader copies; anything else
// as it was.
QByteArray repetirCabecerasRtf(const QByteArray &rtf);

} // namespace report
