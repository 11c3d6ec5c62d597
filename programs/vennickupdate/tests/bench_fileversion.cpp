// Time of GetFileVersion on a 30 MB executable laid out as the linker lays
// out the suite's programs: headers and notes at the start, a large code
// blob, the section header table at the end. The first read after the
// file's pages were dropped from the page cache, then repeated reads.
// Built, not run by CTest.
//
// Usage: bench_fileversion [megabytes] [reads]
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "programs/vennickupdate/fileversion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

void put(QByteArray &b, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((value >> (8 * i)) & 0xff));
}

void padTo(QByteArray &b, quint64 size)
{
    b.append(qsizetype(size) - b.size(), '\0');
}

// A 64-bit little-endian executable of about `size` bytes: the build id and
// the version note (1.2.0.123) in one note section, 28 further sections.
QByteArray executable(quint64 size)
{
    const int sections = 30; // the null section, the notes, the blob, 27 small ones
    QByteArray notes;
    put(notes, 4, 4);
    put(notes, 20, 4);
    put(notes, NT_GNU_BUILD_ID, 4);
    notes.append("GNU", 4);
    notes.append(20, '\x5a');
    put(notes, 8, 4);
    put(notes, 8, 4);
    put(notes, vennickupdate::fileVersion::kNoteType, 4);
    notes.append(vennickupdate::fileVersion::kNoteName, 8);
    for (quint64 part : { 1, 2, 0, 123 })
        put(notes, part, 2);

    const quint64 notesAt = 64 + 56;
    const quint64 blobAt = 0x1000;
    const quint64 smallSize = 512;
    const quint64 tableSize = quint64(sections) * 64;
    const quint64 blobSize = size - blobAt - 27 * smallSize - tableSize;
    const quint64 shoff = blobAt + blobSize + 27 * smallSize;

    QByteArray b;
    b.reserve(qsizetype(size));
    b.append(ELFMAG, SELFMAG);
    b.append(char(ELFCLASS64));
    b.append(char(ELFDATA2LSB));
    b.append(char(EV_CURRENT));
    padTo(b, EI_NIDENT);
    put(b, ET_DYN, 2);
    put(b, EM_X86_64, 2);
    put(b, EV_CURRENT, 4);
    put(b, blobAt, 8); // entry
    put(b, 64, 8); // phoff
    put(b, shoff, 8);
    put(b, 0, 4);
    put(b, 64, 2);
    put(b, 56, 2);
    put(b, 1, 2);
    put(b, 64, 2);
    put(b, sections, 2);
    put(b, 0, 2);
    // PT_NOTE
    put(b, PT_NOTE, 4);
    put(b, PF_R, 4);
    for (quint64 v : { notesAt, notesAt, notesAt, quint64(notes.size()), quint64(notes.size()), quint64(4) })
        put(b, v, 8);
    b.append(notes);
    padTo(b, blobAt);
    b.append(qsizetype(blobSize), '\x90');
    b.append(qsizetype(27 * smallSize), '\x11');
    padTo(b, shoff);
    const auto section = [&b](quint32 type, quint64 offset, quint64 length, quint64 align) {
        put(b, 0, 4);
        put(b, type, 4);
        put(b, SHF_ALLOC, 8);
        put(b, offset, 8);
        put(b, offset, 8);
        put(b, length, 8);
        put(b, 0, 4);
        put(b, 0, 4);
        put(b, align, 8);
        put(b, 0, 8);
    };
    section(SHT_NULL, 0, 0, 0);
    section(SHT_NOTE, notesAt, quint64(notes.size()), 4);
    section(SHT_PROGBITS, blobAt, blobSize, 16);
    for (quint64 i = 0; i < 27; ++i)
        section(SHT_PROGBITS, blobAt + blobSize + i * smallSize, smallSize, 8);
    return b;
}

// Drops the file's pages from the page cache where the system allows it.
void dropFromCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

double timeOne(const QString &folder, bool &ok)
{
    QElapsedTimer clock;
    clock.start();
    const QString text = vennickupdate::fileVersion::GetFileVersion(folder, QStringLiteral("programa"));
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    ok = ok && text == u"1002123";
    return ms;
}

int measure(quint64 megabytes, int reads)
{
    testsupport::ScratchFolders scratch(QStringLiteral("fileversion"));
    const QString folder = scratch.installDir();
    const QString path = folder + QStringLiteral("/programa");
    const QByteArray bytes = executable(megabytes * 1024 * 1024);
    if (!testsupport::writeTestFile(path, bytes)) {
        std::fprintf(stderr, "no se pudo escribir %s\n", qPrintable(path));
        return 1;
    }
    common::ScopedMessageRecorder recorder;
    bool ok = true;
    dropFromCache(path);
    const double first = timeOne(folder, ok);
    double sum = 0;
    double worst = 0;
    for (int i = 0; i < reads; ++i) {
        const double ms = timeOne(folder, ok);
        sum += ms;
        worst = std::max(worst, ms);
    }
    if (!ok || recorder.count() != 0) {
        std::fprintf(stderr, "GetFileVersion no dio 1002123\n");
        return 1;
    }
    std::printf("GetFileVersion de un ejecutable de %.1f MB\n", double(bytes.size()) / (1024.0 * 1024.0));
    std::printf("  primera lectura (fuera de la caché): %8.3f ms\n", first);
    std::printf("  %d lecturas más: media %8.4f ms, la más lenta %8.4f ms\n", reads, sum / reads, worst);
    const bool met = first < 5 && worst < 5;
    std::printf("  objetivo: < 5 ms: %s\n", met ? "cumplido" : "NO cumplido");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    testsupport::initTestProcess("bench_fileversion");
    const QStringList args = app.arguments();
    const quint64 megabytes = args.size() > 1 ? quint64(std::max(1, args.at(1).toInt())) : 30;
    const int reads = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 1000;
    const int rc = measure(megabytes, reads);
    testsupport::cleanupTestProcess();
    return rc;
}
