/*
 * Finds a version note inside an ELF file and turns its numbers into a compact string of digits.
 * readVersionNote opens the path, checks the identification bytes and gives an ElfFile the class
 * and byte order they state; that object goes from the header to the note areas and through each
 * area note by note. The bytes come through one FileBytes object, which checks each request
 * against the length taken at opening, so a bad offset in the file shows up as a failed read.
 * Structural damage ends the search with no result, which GetFileVersion turns into a message and
 * an empty text.
 */
#include "programs/vennickupdate/fileversion.h"

#include "common/messageservice.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vennickupdate::fileVersion {

namespace {

// Reads of a regular file at given offsets, served from one small window
// so that headers lying close together cost one system call. The file is
// never read as a whole.
class FileBytes
{
public:
    // A failed open, a failed fstat and a path that is no regular file end alike, with m_fd at -1
    // and m_size at 0, so isOpen() is the one test a caller needs.
    explicit FileBytes(const QString &path)
    {
        // O_NONBLOCK: a FIFO at the path is refused on its type instead of
        // waiting for a writer.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat info
        {
        };
        if (m_fd >= 0 && (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(m_fd);
            m_fd = -1;
        }
        // Taken once: later range checks use this length even if the file changes meanwhile, and
        // readFile reports a file that has shrunk.
        if (m_fd >= 0)
            m_size = quint64(info.st_size);
    }
    ~FileBytes()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    quint64 size() const { return m_size; }

    // The bytes [offset, offset + length); false unless all lie in the file.
    bool read(quint64 offset, void *to, quint64 length)
    {
        // Subtracts instead of adding, because offset + length could wrap around. In a file of 100
        // bytes, 8 bytes at 96 are refused since 8 > 4.
        if (offset > m_size || length > m_size - offset)
            return false;
        if (length > kWindow)
            return readFile(offset, to, length);
        // The request must both begin and end in the window. With 4096 bytes held from 4000, 40
        // bytes at 8000 are served (96 are left there), while 40 at 8060 are not (36 are left).
        const bool inWindow = offset >= m_windowOffset && offset - m_windowOffset <= m_windowLength
            && length <= m_windowLength - (offset - m_windowOffset);
        if (!inWindow) {
            // Covers the request in any case: length is by now at most kWindow and at most what
            // the file has left.
            const quint64 wanted = std::min(kWindow, m_size - offset);
            // Marked empty before the read, since a read that fails halfway has already
            // overwritten part of the buffer.
            m_windowLength = 0;
            if (!readFile(offset, m_window.data(), wanted))
                return false;
            m_windowOffset = offset;
            m_windowLength = wanted;
        }
        std::memcpy(to, m_window.data() + (offset - m_windowOffset), length);
        return true;
    }

private:
    static constexpr quint64 kWindow = 4096;

    bool readFile(quint64 offset, void *to, quint64 length)
    {
        char *at = static_cast<char *>(to);
        // pread may deliver less than asked, so the loop goes on from where it stopped.
        while (length > 0) {
            const ssize_t n = ::pread(m_fd, at, size_t(length), off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) // the file shrank, or cannot be read
                return false;
            at += n;
            offset += quint64(n);
            length -= quint64(n);
        }
        return true;
    }

    int m_fd = -1;
    quint64 m_size = 0;
    std::array<char, kWindow> m_window {};
    quint64 m_windowOffset = 0;
    quint64 m_windowLength = 0;
};

// A stretch of the file holding notes: a note section or a PT_NOTE segment.
struct NoteArea
{
    quint64 offset = 0;
    quint64 size = 0;
    quint64 align = 0;
};

// Absent sends the caller on to the next area, Broken ends the whole search without a version, and
// Found means that version has been filled.
enum class Search { Found, Absent, Broken };

// Takes header fields by their offset instead of through the structs of elf.h, because the file's
// class and byte order may differ from the machine's. Keeps a reference to the FileBytes, which
// must outlive it.
class ElfFile
{
public:
    ElfFile(FileBytes &file, bool is64, bool bigEndian)
        : m_file(file)
        , m_64(is64)
        , m_big(bigEndian)
    { }

    // The first matching note wins. Program headers are tried only when the section count is zero.
    std::optional<NoteVersion> versionNote()
    {
        uchar header[sizeof(Elf64_Ehdr)];
        // The buffer has the size of the larger, 64-bit header; a 32-bit file fills just its first
        // 52 of 64 bytes.
        if (!m_file.read(0, header, m_64 ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr)))
            return std::nullopt;
        const quint64 phoff = word(header + (m_64 ? 32 : 28));
        const quint64 shoff = word(header + (m_64 ? 40 : 32));
        const quint16 phentsize = half(header + (m_64 ? 54 : 42));
        const quint16 phnum = half(header + (m_64 ? 56 : 44));
        const quint16 shentsize = half(header + (m_64 ? 58 : 46));
        const quint16 shnum = half(header + (m_64 ? 60 : 48));

        quint64 sections = shnum;
        if (shoff != 0) {
            // Longer entries are accepted: the stride is shentsize, and only the known part of
            // each entry is read. The test also keeps a zero divisor out of tableFits.
            if (shentsize < sectionHeaderSize())
                return std::nullopt;
            if (sections == 0) {
                // Beyond 0xff00 sections the count lies in the first header's sh_size.
                uchar first[sizeof(Elf64_Shdr)];
                if (!m_file.read(shoff, first, sectionHeaderSize()))
                    return std::nullopt;
                // Zero here too means no sections, and the search goes on to the program headers.
                sections = word(first + (m_64 ? 32 : 20));
            }
        } else if (sections != 0) {
            return std::nullopt;
        }

        NoteVersion version;
        if (sections > 0) {
            // Once the whole table is known to fit, shoff + i * shentsize below can neither wrap
            // nor leave the file.
            if (!tableFits(shoff, sections, shentsize))
                return std::nullopt;
            for (quint64 i = 0; i < sections; ++i) {
                uchar s[sizeof(Elf64_Shdr)];
                if (!m_file.read(shoff + i * shentsize, s, sectionHeaderSize()))
                    return std::nullopt;
                if (word32(s + 4) != SHT_NOTE)
                    continue;
                // In NoteArea's order: sh_offset, sh_size, sh_addralign.
                const NoteArea area { word(s + (m_64 ? 24 : 16)), word(s + (m_64 ? 32 : 20)),
                                      word(s + (m_64 ? 48 : 32)) };
                const Search found = searchArea(area, version);
                if (found == Search::Found)
                    return version;
                if (found == Search::Broken)
                    return std::nullopt;
            }
            // A file with sections gets no second try through its segments.
            return std::nullopt;
        }

        // No sections: the notes of the loaded image.
        if (phoff == 0 || phnum == 0 || phnum == PN_XNUM || phentsize < programHeaderSize()
            || !tableFits(phoff, phnum, phentsize))
            return std::nullopt;
        // phnum is the real count here: PN_XNUM, which says that the count lies in a section
        // header, was refused above.
        for (quint64 i = 0; i < phnum; ++i) {
            uchar p[sizeof(Elf64_Phdr)];
            if (!m_file.read(phoff + i * phentsize, p, programHeaderSize()))
                return std::nullopt;
            if (word32(p) != PT_NOTE)
                continue;
            // The size is p_filesz, not p_memsz, because the notes are read from the file.
            const NoteArea area = m_64 ? NoteArea { word(p + 8), word(p + 32), word(p + 48) }
                                       : NoteArea { word(p + 4), word(p + 16), word(p + 28) };
            const Search found = searchArea(area, version);
            if (found == Search::Found)
                return version;
            if (found == Search::Broken)
                return std::nullopt;
        }
        return std::nullopt;
    }

private:
    quint64 sectionHeaderSize() const { return m_64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr); }
    quint64 programHeaderSize() const { return m_64 ? sizeof(Elf64_Phdr) : sizeof(Elf32_Phdr); }

    quint16 half(const uchar *at) const
    {
        return m_big ? qFromBigEndian<quint16>(at) : qFromLittleEndian<quint16>(at);
    }
    quint32 word32(const uchar *at) const
    {
        return m_big ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
    }
    // An address, offset or size: 32 or 64 bit after the file's class.
    quint64 word(const uchar *at) const
    {
        if (!m_64)
            return word32(at);
        return m_big ? qFromBigEndian<quint64>(at) : qFromLittleEndian<quint64>(at);
    }

    // count entries of entsize bytes from offset lie inside the file.
    bool tableFits(quint64 offset, quint64 count, quint64 entsize) const
    {
        // Dividing avoids an overflowing product: with 800 bytes after offset and entries of 64,
        // 12 fit and 13 do not. entsize must not be zero; both callers compare it with the header
        // size first.
        return offset <= m_file.size() && count <= (m_file.size() - offset) / entsize;
    }

    // Walks the notes of one area. Each note is a 12-byte header (namesz,
    // descsz, type), the name and the descriptor, each padded to the area's
    // alignment (8 where the area says so, else 4), the padding inside the
    // area. Every size is compared with what is left before it is added.
    Search searchArea(const NoteArea &area, NoteVersion &version)
    {
        if (area.offset > m_file.size() || area.size > m_file.size() - area.offset)
            return Search::Broken;
        // Other values, such as 0, 1 or 16, count as 4.
        const quint64 align = area.align == 8 ? 8 : 4;
        const auto padded = [align](quint64 n) {
            return (n + align - 1) & ~(align - 1);
        };
        const quint64 end = area.size;
        quint64 at = 0;
        // at never passes end, so the subtraction cannot wrap. A tail of fewer than 12 bytes is
        // ignored, not taken as damage.
        while (end - at >= 12) {
            uchar header[12];
            if (!m_file.read(area.offset + at, header, sizeof header))
                return Search::Broken;
            const quint64 namesz = word32(header);
            const quint64 descsz = word32(header + 4);
            const quint32 type = word32(header + 8);
            if (namesz > end - at - 12)
                return Search::Broken;
            // Padding counts from the start of the area. For a name of 8 bytes in a note at 0, the
            // descriptor begins at 20 with alignment 4, but at 24 with alignment 8.
            const quint64 descAt = padded(at + 12 + namesz);
            if (descAt > end || descsz > end - descAt)
                return Search::Broken;
            const quint64 next = padded(descAt + descsz);
            if (next > end)
                return Search::Broken;
            // With the sizes compared first, both buffers below are filled exactly, and the name
            // is read only for a likely note.
            if (namesz == sizeof kNoteName && type == kNoteType && descsz == kNoteDescriptorSize) {
                char name[sizeof kNoteName];
                uchar desc[kNoteDescriptorSize];
                if (!m_file.read(area.offset + at + 12, name, sizeof name)
                    || !m_file.read(area.offset + descAt, desc, sizeof desc))
                    return Search::Broken;
                if (std::memcmp(name, kNoteName, sizeof name) == 0) {
                    version = { half(desc), half(desc + 2), half(desc + 4), half(desc + 6) };
                    return Search::Found;
                }
            }
            at = next;
        }
        return Search::Absent;
    }

    FileBytes &m_file;
    const bool m_64;
    const bool m_big;
};

} // namespace

// Settles class and byte order from single bytes, which read the same in either order, before any
// longer field is decoded.
std::optional<NoteVersion> readVersionNote(const QString &path)
{
    FileBytes file(path);
    if (!file.isOpen())
        return std::nullopt;
    uchar ident[EI_NIDENT];
    if (!file.read(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0
        || ident[EI_VERSION] != EV_CURRENT)
        return std::nullopt;
    if (ident[EI_CLASS] != ELFCLASS32 && ident[EI_CLASS] != ELFCLASS64)
        return std::nullopt;
    if (ident[EI_DATA] != ELFDATA2LSB && ident[EI_DATA] != ELFDATA2MSB)
        return std::nullopt;
    ElfFile elf(file, ident[EI_CLASS] == ELFCLASS64, ident[EI_DATA] == ELFDATA2MSB);
    return elf.versionNote();
}

QString compactVersion(const NoteVersion &version)
{
    const QLatin1Char zero('0');
    // The width of 3 is a minimum: 7 becomes "007", while 1000 keeps its four digits.
    return QString::number(version.a) % QStringLiteral("%1").arg(version.b, 3, 10, zero)
        % QStringLiteral("%1").arg(version.d, 3, 10, zero);
}

QString GetFileVersion(const QString &carpeta, const QString &fichero)
{
    const std::optional<NoteVersion> version = readVersionNote(carpeta % QLatin1Char('/') % fichero);
    if (!version) {
        common::msgBox(QStringLiteral("No Version Info available!"), common::vbOKOnly);
        return QString();
    }
    return compactVersion(*version);
}

} // namespace vennickupdate::fileVersion
