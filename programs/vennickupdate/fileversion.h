#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vennickupdate::fileVersion {

// The version note that every executable of the suite carries
// (vennick_version_note in cmake/VennickVersionNote.cmake): an ELF note named
// "Vennick" (namesz 8, the NUL counted) of type kNoteType whose descriptor is
// the four unsigned 16-bit components a.b.c.d, 8 bytes in the file's byte
// order.
inline constexpr char kNoteName[] = "Vennick";
inline constexpr quint32 kNoteType = 0x564E0001;
inline constexpr quint32 kNoteDescriptorSize = 8;

struct NoteVersion
{
    quint16 a = 0;
    quint16 b = 0;
    quint16 c = 0;
    quint16 d = 0;

    friend bool operator==(const NoteVersion &, const NoteVersion &) = default;
};

// The version note of the file at path: 32 or 64 bit, either byte order,
// found through the section header table's note sections, or through the
// PT_NOTE segments when the file has no sections. Reads the ELF header, that
// table and the notes only, each checked against the file's length. Nothing
// when the path is not a regular file, not ELF, truncated or inconsistent,
// or holds no note of the name and type above with an 8-byte descriptor.
std::optional<NoteVersion> readVersionNote(const QString &path);

// The compact version number: a, then b and d with at least three digits
// each; c is not used. 1.2.0.123 gives "1002123", 1.1000.0.7 "11000007".
QString compactVersion(const NoteVersion &version);

// The compact version number of carpeta + "/" + fichero. A file without the
// note (or no file) shows "No Version Info available!" (OK, no icon, the
// program's title) and gives an empty text.
QString GetFileVersion(const QString &carpeta, const QString &fichero);

} // namespace vennickupdate::fileVersion
