// The version note reader: the test's own executable, ELF images written by
// the test in both classes and byte orders, the compact number's forms and
// every road without a version.
#include "common/messagerecorder.h"
#include "common/messageservice.h"
#include "common/tests/support/testenvironment.h"
#include "programs/vennickupdate/fileversion.h"

#include <QFileInfo>
#include <QtTest>

#include <elf.h>
#include <sys/stat.h>

#include <functional>
#include <memory>

using vennickupdate::fileVersion::NoteVersion;

namespace vennickupdate::fileVersion {
// QCOMPARE finds this overload by argument-dependent lookup, so it has to stay in NoteVersion's
// own namespace; elsewhere a failed comparison would not print the components. Qt Test frees the
// result with delete[], which is why it comes from qstrdup and not from the local byte array.
char *toString(const NoteVersion &v)
{
    const QByteArray text = QByteArray::number(v.a) + '.' + QByteArray::number(v.b) + '.'
        + QByteArray::number(v.c) + '.' + QByteArray::number(v.d);
    return qstrdup(text.constData());
}
} // namespace vennickupdate::fileVersion

namespace {

// This executable's note, given by its CMakeLists.txt.
constexpr NoteVersion kOwnVersion { 12, 5, 9, 1234 };

// Integers in an image's byte order; words are 32 or 64 bit after its class.
class Writer
{
public:
    Writer(bool bigEndian, bool is64)
        : m_big(bigEndian)
        , m_64(is64)
    { }
    // Emits the lowest `bytes` bytes of value and drops the higher bits. For 0x0102 in two bytes,
    // big-endian shifts by 8 then 0 and gives 01 02; little-endian shifts by 0 then 8 and gives 02
    // 01.
    void integer(quint64 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i) {
            const int shift = m_big ? (bytes - 1 - i) * 8 : i * 8;
            m_bytes.append(char((value >> shift) & 0xff));
        }
    }
    void u8(quint64 v) { integer(v, 1); }
    void u16(quint64 v) { integer(v, 2); }
    void u32(quint64 v) { integer(v, 4); }
    void word(quint64 v) { integer(v, m_64 ? 8 : 4); }
    void bytes(const QByteArray &b) { m_bytes.append(b); }
    // Pads forward only: size is an absolute length counted from the start of the data and must
    // not lie below what is already written.
    void padTo(qsizetype size) { m_bytes.append(size - m_bytes.size(), '\0'); }
    // Rounds the length up to a multiple of `to`, so 12 bytes aligned to 8 become 16 and 16 stay
    // 16. `to` must not be zero.
    void align(qsizetype to) { padTo((m_bytes.size() + to - 1) / to * to); }
    QByteArray data() const { return m_bytes; }

private:
    bool m_big;
    bool m_64;
    QByteArray m_bytes;
};

// Overwrites an integer of the image in its byte order.
void patch(QByteArray &image, quint64 at, quint64 value, int bytes, bool bigEndian)
{
    // The class given here has no effect, since integer() takes its width from the caller. As many
    // bytes go in as come out, so offsets computed earlier stay valid; the field must lie wholly
    // inside the image.
    Writer w(bigEndian, false);
    w.integer(value, bytes);
    image.replace(qsizetype(at), bytes, w.data());
}

// The two size fields hold the lengths before padding, as the ELF note format wants. Padding
// counts from the note's own start, so joined notes stay aligned only when they share one
// alignment and their section starts on it. With an 8-byte name and descriptor, alignment 4 gives
// 12 + 8 + 8 = 28 bytes; alignment 8 moves the descriptor from 20 to 24 and gives 32.
QByteArray note(bool big, int align, const QByteArray &name, quint32 type, const QByteArray &descriptor)
{
    Writer w(big, false);
    w.u32(quint64(name.size()));
    w.u32(quint64(descriptor.size()));
    w.u32(type);
    w.bytes(name);
    w.align(align);
    w.bytes(descriptor);
    w.align(align);
    return w.data();
}

// The explicit length is needed: without it QByteArray would stop at the terminator and hold seven
// bytes.
const QByteArray kName("Vennick", 8); // with its NUL

// The descriptor is eight bytes, four 16-bit integers in the order a, b, c, d, each in the image's
// byte order.
QByteArray components(bool big, const NoteVersion &v)
{
    Writer w(big, false);
    for (quint16 part : { v.a, v.b, v.c, v.d })
        w.u16(part);
    return w.data();
}

QByteArray versionNote(bool big, const NoteVersion &v, int align = 4)
{
    return note(big, align, kName, vennickupdate::fileVersion::kNoteType, components(big, v));
}

// Its length is 12 + 4 + 20 = 36 bytes, with no padding at alignment 4. noVersion_data() relies on
// that number to find the note behind it, so a change of the descriptor length has to be carried
// over there.
QByteArray buildIdNote(bool big)
{
    return note(big, 4, QByteArray("GNU", 4), NT_GNU_BUILD_ID, QByteArray(20, '\x5a'));
}

struct Section
{
    quint32 type = SHT_NOTE;
    // Used both to place the contents and as the alignment written to the section and program
    // headers. build() divides by it, so it must not be zero.
    quint64 align = 4;
    QByteArray contents;
};

// The two switches only leave out the tables; the parts' contents are laid out either way. This
// gives images where a note can be reached through sections, through segments, or not at all.
struct Image
{
    bool is64 = true;
    bool bigEndian = false;
    bool sections = true; // a section header table
    bool segments = true; // a PT_NOTE segment per note section
    QList<Section> parts;
};

// An image and where its tables and section contents went.
struct Built
{
    QByteArray bytes;
    bool is64 = true;
    bool big = false;
    quint64 shoff = 0;
    quint64 phoff = 0;
    // One file offset per part, in the order of Image::parts. Section headers are counted with the
    // null section first, so contents.at(1) belongs to section header 2.
    QList<quint64> contents;

    quint64 shentsize() const { return is64 ? 64 : 40; }
    // Header fields.
    quint64 eShoff() const { return is64 ? 40 : 32; }
    // This and the next two fields are two bytes wide in both classes, whereas the table offsets,
    // sh_offset, sh_size and p_offset take word() bytes.
    quint64 ePhnum() const { return is64 ? 56 : 44; }
    quint64 eShentsize() const { return is64 ? 58 : 46; }
    quint64 eShnum() const { return is64 ? 60 : 48; }
    // Fields of section header i (0 is the null section).
    quint64 shOffset(int i) const { return shoff + quint64(i) * shentsize() + (is64 ? 24 : 16); }
    // For header 2 of a 64-bit image this is shoff + 2 * 64 + 32, that is shoff + 160.
    quint64 shSize(int i) const { return shoff + quint64(i) * shentsize() + (is64 ? 32 : 20); }
    // p_offset of program header i.
    quint64 pOffset(int i) const { return phoff + quint64(i) * (is64 ? 56 : 32) + (is64 ? 8 : 4); }
    int word() const { return is64 ? 8 : 4; }
    // Changes bytes only. shoff, phoff and contents keep the values from build(), so the accessors
    // still point at the original places after a table offset has been patched.
    void set(quint64 at, quint64 value, int bytes) { patch(this->bytes, at, value, bytes, big); }
};

// Laid out as a linker does: the ELF header, the program headers, the
// sections' contents, the section header table at the end.
Built build(const Image &image)
{
    // The offsets are worked out before anything is written, because the ELF header and program
    // headers come first and refer to what follows. The writing half must then keep exactly to
    // this plan.
    Built b;
    b.is64 = image.is64;
    b.big = image.bigEndian;
    const quint64 ehsize = image.is64 ? 64 : 52;
    const quint64 phentsize = image.is64 ? 56 : 32;
    QList<int> noteParts;
    for (int i = 0; i < image.parts.size(); ++i) {
        if (image.parts.at(i).type == SHT_NOTE)
            noteParts.append(i);
    }
    const quint64 phnum = image.segments ? quint64(noteParts.size()) : 0;
    // For the typical 64-bit image the contents start at 64 + 56 = 120: the parts land at 120, 320
    // and 384 and end at 684, the section table goes to 688, and four headers of 64 bytes bring
    // the file to 944 bytes.
    quint64 at = ehsize + phnum * phentsize;
    for (const Section &s : image.parts) {
        at = (at + s.align - 1) / s.align * s.align;
        b.contents.append(at);
        at += quint64(s.contents.size());
    }
    // One more than the parts, for the null section. Without a table both the count and the offset
    // are 0.
    const quint64 shnum = image.sections ? quint64(image.parts.size()) + 1 : 0;
    b.phoff = phnum ? ehsize : 0;
    b.shoff = shnum ? (at + 7) / 8 * 8 : 0;

    Writer w(image.bigEndian, image.is64);
    w.bytes(QByteArray(ELFMAG, SELFMAG));
    w.u8(image.is64 ? ELFCLASS64 : ELFCLASS32);
    w.u8(image.bigEndian ? ELFDATA2MSB : ELFDATA2LSB);
    w.u8(EV_CURRENT);
    // Fills the rest of the 16-byte identification with zeros; the fields after it have fixed
    // places counted from there.
    w.padTo(EI_NIDENT);
    w.u16(ET_DYN);
    w.u16(image.is64 ? EM_X86_64 : EM_386);
    w.u32(EV_CURRENT);
    w.word(0); // entry
    w.word(b.phoff);
    w.word(b.shoff);
    w.u32(0); // flags
    w.u16(ehsize);
    w.u16(phentsize);
    w.u16(phnum);
    w.u16(b.shentsize());
    w.u16(shnum);
    // There is no section name table, which fits the name offset of 0 in each section header.
    w.u16(SHN_UNDEF);
    for (quint64 i = 0; i < phnum; ++i) {
        const int part = noteParts.at(qsizetype(i));
        const quint64 offset = b.contents.at(part);
        const quint64 size = quint64(image.parts.at(part).contents.size());
        w.u32(PT_NOTE);
        // p_flags is the second field in a 64-bit program header but comes after the sizes in a
        // 32-bit one, hence the two conditional writes.
        if (image.is64)
            w.u32(PF_R);
        w.word(offset);
        w.word(offset); // vaddr
        w.word(offset); // paddr
        w.word(size);
        w.word(size);
        if (!image.is64)
            w.u32(PF_R);
        w.word(image.parts.at(part).align);
    }
    for (int i = 0; i < image.parts.size(); ++i) {
        w.padTo(qsizetype(b.contents.at(i)));
        w.bytes(image.parts.at(i).contents);
    }
    if (shnum) {
        w.padTo(qsizetype(b.shoff));
        // The zeros of the null header matter for the tests of the extended section count, which
        // patch its sh_size.
        w.padTo(qsizetype(b.shoff + b.shentsize())); // the null section
        for (int i = 0; i < image.parts.size(); ++i) {
            const Section &s = image.parts.at(i);
            w.u32(0); // name
            w.u32(s.type);
            w.word(SHF_ALLOC);
            w.word(b.contents.at(i)); // addr
            w.word(b.contents.at(i));
            w.word(quint64(s.contents.size()));
            w.u32(0); // link
            w.u32(0); // info
            w.word(s.align);
            w.word(0); // entsize
        }
    }
    b.bytes = w.data();
    return b;
}

// An executable's notes: the build id, then ours, in one section.
Image typicalImage(const NoteVersion &v, bool is64 = true, bool big = false)
{
    // The order of the parts is relied upon: the notes are part 1, hence contents.at(1), section
    // header 2 and program header 0 in the patches of noVersion_data(). A part put in front would
    // make those patches hit something else.
    Image image;
    image.is64 = is64;
    image.bigEndian = big;
    image.parts = { { SHT_PROGBITS, 8, QByteArray(200, '\x90') },
                    { SHT_NOTE, 4, buildIdNote(big) + versionNote(big, v) },
                    { SHT_PROGBITS, 16, QByteArray(300, '\xcc') } };
    return image;
}

// Components whose two bytes differ, so that a swapped order shows.
constexpr NoteVersion kLayoutVersion { 258, 772, 3, 1029 };
// 258, 772 and 1029 joined; the third component, 3, does not appear in the text.
const QString kLayoutText = QStringLiteral("2587721029");

// What noVersion() puts at the program's path before asking for its version.
enum class Kind { Image, Missing, Folder, Fifo };

} // namespace

// Needed for the test data columns of these types, and has to stand at global scope, outside the
// namespaces.
Q_DECLARE_METATYPE(NoteVersion)
Q_DECLARE_METATYPE(Kind)

class TestFileVersion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void ownExecutable();
    void compactNumber_data();
    void compactNumber();
    void layouts_data();
    void layouts();
    void noVersion_data();
    void noVersion();

private:
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("programa"));

    std::unique_ptr<testsupport::ScratchFolders> m_scratch;
    QString m_folder;
    // Shared by write() and noVersion(), so that no two rows use the same folder.
    int m_written = 0;
};

void TestFileVersion::initTestCase()
{
    m_scratch = std::make_unique<testsupport::ScratchFolders>(QStringLiteral("fileversion"));
    m_folder = m_scratch->installDir();
    // noVersion() expects this title on the recorded message.
    common::setProgramTitle(QStringLiteral("Vennick Update"));
}

void TestFileVersion::cleanupTestCase()
{
    m_scratch.reset();
}

// Each image in a folder of its own; returns the folder.
QString TestFileVersion::write(const QByteArray &bytes, const QString &name)
{
    const QString folder = m_folder + QStringLiteral("/caso%1").arg(++m_written);
    // An empty result means the file could not be written; callers check for it before they go on.
    if (!testsupport::writeTestFile(folder + QLatin1Char('/') + name, bytes))
        return QString();
    return folder;
}

// The note compiled in by vennick_version_note, read back from the file.
void TestFileVersion::ownExecutable()
{
    common::ScopedMessageRecorder recorder;
    // Qt's path of the running executable keeps the test independent of the working directory.
    const QFileInfo self(QCoreApplication::applicationFilePath());
    const std::optional<NoteVersion> note
        = vennickupdate::fileVersion::readVersionNote(self.absoluteFilePath());
    QVERIFY(note.has_value());
    QCOMPARE(*note, kOwnVersion);
    // 12, then 5 padded to 005, then 1234; the 9 is left out.
    QCOMPARE(vennickupdate::fileVersion::GetFileVersion(self.absolutePath(), self.fileName()),
             QStringLiteral("120051234"));
    QCOMPARE(recorder.count(), 0);
}

void TestFileVersion::compactNumber_data()
{
    QTest::addColumn<NoteVersion>("version");
    QTest::addColumn<QString>("compact");
    QTest::newRow("1.2.0.123") << NoteVersion { 1, 2, 0, 123 } << QStringLiteral("1002123");
    QTest::newRow("10.0.0.5") << NoteVersion { 10, 0, 0, 5 } << QStringLiteral("10000005");
    QTest::newRow("1.1000.0.7: b keeps its four digits")
        << NoteVersion { 1, 1000, 0, 7 } << QStringLiteral("11000007");
    QTest::newRow("3.15.4.2") << NoteVersion { 3, 15, 4, 2 } << QStringLiteral("3015002");
    QTest::newRow("2.3.0.1000: d keeps its four digits")
        << NoteVersion { 2, 3, 0, 1000 } << QStringLiteral("20031000");
    // 40000 is above 32767, the largest signed 16-bit value, so this and the next two rows would
    // show a component read as signed.
    QTest::newRow("40000 as a") << NoteVersion { 40000, 1, 0, 2 } << QStringLiteral("40000001002");
    QTest::newRow("40000 as b") << NoteVersion { 1, 40000, 0, 2 } << QStringLiteral("140000002");
    QTest::newRow("40000 as d") << NoteVersion { 1, 2, 0, 40000 } << QStringLiteral("100240000");
    QTest::newRow("1.2.7.123: the third part ignored")
        << NoteVersion { 1, 2, 7, 123 } << QStringLiteral("1002123");
    QTest::newRow("1.2.65535.123: the third part ignored")
        << NoteVersion { 1, 2, 65535, 123 } << QStringLiteral("1002123");
    QTest::newRow("all zero") << NoteVersion {} << QStringLiteral("0000000");
    // Fifteen digits, more than a 32-bit integer could hold.
    QTest::newRow("all at their largest")
        << NoteVersion { 65535, 65535, 65535, 65535 } << QStringLiteral("655356553565535");
}

// From the note in a file to the text sent to the update service.
void TestFileVersion::compactNumber()
{
    QFETCH(NoteVersion, version);
    QFETCH(QString, compact);
    const QString folder = write(build(typicalImage(version)).bytes);
    QVERIFY(!folder.isEmpty());
    common::ScopedMessageRecorder recorder;
    // Both ways are checked against the same text: through a file and directly from the
    // components.
    QCOMPARE(vennickupdate::fileVersion::GetFileVersion(folder, QStringLiteral("programa")), compact);
    QCOMPARE(vennickupdate::fileVersion::compactVersion(version), compact);
    QCOMPARE(recorder.count(), 0);
}

void TestFileVersion::layouts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const NoteVersion v = kLayoutVersion;
    // Two classes, two byte orders, each with and without a section table: eight rows with the
    // same expected version.
    for (const bool is64 : { true, false }) {
        for (const bool big : { false, true }) {
            const QByteArray label
                = QByteArray(is64 ? "64 bits" : "32 bits") + (big ? ", big" : ", little") + " endian";
            QTest::newRow(label.constData()) << build(typicalImage(v, is64, big)).bytes;
            Image segmentsOnly = typicalImage(v, is64, big);
            segmentsOnly.sections = false;
            QTest::newRow(QByteArray(label + ", no sections: the PT_NOTE segments").constData())
                << build(segmentsOnly).bytes;
        }
    }

    // In an 8-aligned note area a note's descriptor and the next note start
    // at multiples of 8: walked with 4, the property note's end would be
    // taken for our note.
    Image aligned8;
    // The property note's data ends at 12 + 4 + 12 = 28 and is padded to 32, where our note
    // starts. A walk in steps of 4 would go on at 28 and read the padding as a name size of 0.
    aligned8.parts = { { SHT_NOTE, 8,
                         note(false, 8, QByteArray("GNU", 4), NT_GNU_PROPERTY_TYPE_0, QByteArray(12, '\x01'))
                             + versionNote(false, v, 8) } };
    QTest::newRow("8-aligned note section") << build(aligned8).bytes;
    // Without sections the alignment of 8 can only come from the program header.
    aligned8.sections = false;
    QTest::newRow("8-aligned PT_NOTE segment") << build(aligned8).bytes;

    Image second;
    second.parts = { { SHT_NOTE, 8,
                       note(false, 8, QByteArray("GNU", 4), NT_GNU_PROPERTY_TYPE_0, QByteArray(16, '\x01')) },
                     { SHT_PROGBITS, 4, versionNote(false, { 9, 9, 9, 9 }) },
                     { SHT_NOTE, 4, buildIdNote(false) },
                     { SHT_NOTE, 4, versionNote(false, v) } };
    QTest::newRow("in the third note section; our bytes outside a note section do not count")
        << build(second).bytes;

    Image lookalikes;
    // Each note before the last differs from a valid one in a single respect, so dropping any one
    // of the three checks makes a row's result wrong.
    lookalikes.parts
        = { { SHT_NOTE, 4,
              note(false, 4, kName, vennickupdate::fileVersion::kNoteType, QByteArray(12, '\x07'))
                  + note(false, 4, kName, 1, components(false, { 9, 9, 9, 9 }))
                  + note(false, 4, QByteArray("Vennicx", 8), vennickupdate::fileVersion::kNoteType,
                         components(false, { 9, 9, 9, 9 }))
                  + versionNote(false, v) } };
    QTest::newRow("after notes of another size, type and name") << build(lookalikes).bytes;

    // Beyond 0xff00 sections the header's count is 0 and the first section
    // header's sh_size holds it.
    Built extended = build(typicalImage(v));
    // The typical image has three parts and the null section, hence the 4 put in sh_size of header
    // 0.
    extended.set(extended.eShnum(), 0, 2);
    extended.set(extended.shSize(0), 4, extended.word());
    QTest::newRow("section count in the first section header") << extended.bytes;
}

void TestFileVersion::layouts()
{
    QFETCH(QByteArray, bytes);
    const QString folder = write(bytes);
    QVERIFY(!folder.isEmpty());
    common::ScopedMessageRecorder recorder;
    // Reading the components directly also covers the third one, which the text compared below
    // leaves out.
    const std::optional<NoteVersion> note
        = vennickupdate::fileVersion::readVersionNote(folder + QStringLiteral("/programa"));
    QVERIFY(note.has_value());
    QCOMPARE(*note, kLayoutVersion);
    QCOMPARE(vennickupdate::fileVersion::GetFileVersion(folder, QStringLiteral("programa")), kLayoutText);
    QCOMPARE(recorder.count(), 0);
}

void TestFileVersion::noVersion_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("bytes");
    const NoteVersion v = kLayoutVersion;
    const QByteArray none;
    QTest::newRow("missing file") << Kind::Missing << none;
    QTest::newRow("a folder") << Kind::Folder << none;
    // Opening a FIFO for reading normally blocks until a writer opens it, and there is none here,
    // so the test would hang.
    QTest::newRow("a FIFO: refused without waiting for a writer") << Kind::Fifo << none;
    QTest::newRow("empty file") << Kind::Image << none;
    // Repeated to 800 bytes, longer than an ELF header, so the file cannot be refused merely for
    // being short.
    QTest::newRow("a text file") << Kind::Image
                                 << QByteArray("[config]\ncodeName=HLV\nejecutable=halvex\n").repeated(20);

    const Built good = build(typicalImage(v));
    QTest::newRow("ELF header cut short") << Kind::Image << good.bytes.left(40);
    // The cut leaves the null header and 36 bytes of the next one.
    QTest::newRow("cut inside the section header table")
        << Kind::Image << good.bytes.left(qsizetype(good.shoff + 100));
    {
        QByteArray b = good.bytes;
        b[EI_CLASS] = 3;
        QTest::newRow("unknown class") << Kind::Image << b;
        b = good.bytes;
        b[EI_DATA] = 0;
        QTest::newRow("unknown byte order") << Kind::Image << b;
        b = good.bytes;
        b[EI_DATA] = ELFDATA2MSB;
        QTest::newRow("little-endian image marked big-endian") << Kind::Image << b;
    }

    // The note gets both a section and a PT_NOTE segment, so neither way may accept it.
    const auto single = [](const QByteArray &notes) {
        Image image;
        image.parts = { { SHT_NOTE, 4, notes } };
        return build(image);
    };
    QTest::newRow("a note of another name")
        << Kind::Image
        << single(note(false, 4, QByteArray("Vennicx", 8), vennickupdate::fileVersion::kNoteType,
                       components(false, v)))
               .bytes;
    // Padding fills the missing byte with zero, so the note differs from a valid one only in its
    // stored name size, 7 instead of 8.
    QTest::newRow("our name without its NUL")
        << Kind::Image
        << single(note(false, 4, QByteArray("Vennick"), vennickupdate::fileVersion::kNoteType,
                       components(false, v)))
               .bytes;
    QTest::newRow("a note of another type")
        << Kind::Image << single(note(false, 4, kName, 1, components(false, v))).bytes;
    // The first eight bytes are a valid version, so only the descriptor's size gives it away.
    QTest::newRow("descriptor of 12 bytes")
        << Kind::Image
        << single(note(false, 4, kName, vennickupdate::fileVersion::kNoteType, components(false, v) + "abcd"))
               .bytes;
    QTest::newRow("descriptor of 4 bytes")
        << Kind::Image
        << single(note(false, 4, kName, vennickupdate::fileVersion::kNoteType, components(false, v).left(4)))
               .bytes;
    {
        Image outside;
        outside.parts = { { SHT_PROGBITS, 4, versionNote(false, v) } };
        QTest::newRow("our note outside a note section") << Kind::Image << build(outside).bytes;
        outside.sections = false;
        outside.segments = false;
        QTest::newRow("neither sections nor segments") << Kind::Image << build(outside).bytes;
    }

    // Works on a copy, so each row starts from an intact image with a single change. The section
    // patches on `good` leave its PT_NOTE segment whole and still expect no version: a damaged
    // section table must not lead to a second try through the segments.
    const auto patched = [&](const Built &base, const std::function<void(Built &)> &change) {
        Built b = base;
        change(b);
        return b.bytes;
    };
    const quint64 size = quint64(good.bytes.size());
    QTest::newRow("section table past the end")
        << Kind::Image << patched(good, [&](Built &b) { b.set(b.eShoff(), size + 64, 8); });
    // The offset is 2^64 - 17; adding the table's 256 bytes wraps to 239, which lies inside the
    // file, so a check on the plain sum would pass.
    QTest::newRow("section table offset near 2^64")
        << Kind::Image << patched(good, [&](Built &b) { b.set(b.eShoff(), ~quint64(0) - 16, 8); });
    QTest::newRow("huge section count")
        << Kind::Image << patched(good, [&](Built &b) { b.set(b.eShnum(), 0xffff, 2); });
    QTest::newRow("huge count in the first section header: count times size wraps to 0")
        << Kind::Image << patched(good, [&](Built &b) {
               b.set(b.eShnum(), 0, 2);
               // 2^58 headers of 64 bytes make 2^64, which is 0 in 64 bits.
               b.set(b.shSize(0), quint64(1) << 58, 8);
           });
    QTest::newRow("section header size below a section header's")
        << Kind::Image << patched(good, [&](Built &b) { b.set(b.eShentsize(), 16, 2); });
    QTest::newRow("a section count without a table")
        << Kind::Image << patched(good, [&](Built &b) { b.set(b.eShoff(), 0, 8); });
    QTest::newRow("note section past the end")
        << Kind::Image << patched(good, [&](Built &b) { b.set(b.shOffset(2), size, 8); });
    QTest::newRow("note section longer than the file")
        << Kind::Image << patched(good, [&](Built &b) { b.set(b.shSize(2), size, 8); });
    QTest::newRow("note section offset plus size wraps around")
        << Kind::Image << patched(good, [&](Built &b) {
               // 2^64 - 8 plus 64 wraps to 56, again a place inside the file.
               b.set(b.shOffset(2), ~quint64(0) - 7, 8);
               b.set(b.shSize(2), 64, 8);
           });

    // Our note is the second in the note section, after the 36-byte build id.
    const quint64 ours = good.contents.at(1) + 36;
    // Rounding this size up to a multiple of 4 in 32-bit arithmetic would give 0.
    QTest::newRow("name size of 2^32 - 1")
        << Kind::Image << patched(good, [&](Built &b) { b.set(ours, 0xffffffff, 4); });
    QTest::newRow("descriptor size past the note section")
        << Kind::Image << patched(good, [&](Built &b) { b.set(ours + 4, 0xfffffff8, 4); });
    // The section keeps 60 of its 64 bytes: the build id, our header and name, and half of the
    // eight-byte descriptor.
    QTest::newRow("note section cut before our descriptor")
        << Kind::Image << patched(good, [&](Built &b) { b.set(b.shSize(2), 36 + 12 + 8 + 4, 8); });

    Image noSections = typicalImage(v);
    noSections.sections = false;
    const Built segments = build(noSections);
    QTest::newRow("no sections: segment past the end")
        << Kind::Image
        << patched(segments, [&](Built &b) { b.set(b.pOffset(0), quint64(b.bytes.size()) - 8, 8); });
    // 0xfffe and not 0xffff, because ELF reserves the latter to say that the real count is kept
    // elsewhere.
    QTest::newRow("no sections: huge segment count")
        << Kind::Image << patched(segments, [&](Built &b) { b.set(b.ePhnum(), 0xfffe, 2); });
    // The cut falls four bytes into our note, after its name size.
    QTest::newRow("no sections: cut inside the segment")
        << Kind::Image << segments.bytes.left(qsizetype(segments.contents.at(1) + 40));

    const Built small = build(typicalImage(v, false, true));
    QTest::newRow("32 bits, big endian: note section offset plus size wraps in 32 bits")
        << Kind::Image << patched(small, [&](Built &b) {
               // 0xfffffff0 + 0x40 is 0x30 when the sum is kept in 32 bits, so the bounds have to
               // be checked in a wider type or without adding.
               b.set(b.shOffset(2), 0xfffffff0, 4);
               b.set(b.shSize(2), 0x40, 4);
           });
    QTest::newRow("32 bits, big endian: huge section count")
        << Kind::Image << patched(small, [&](Built &b) { b.set(b.eShnum(), 0xffff, 2); });
}

// Every road without a version: the message once, as the updater shows it,
// and an empty text.
void TestFileVersion::noVersion()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, bytes);
    // Does not use write(), since some kinds need something other than a file, or nothing, at the
    // path. The surrounding folder exists in each case.
    QString folder = m_folder + QStringLiteral("/caso%1").arg(++m_written);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/programa");
    switch (kind) {
    case Kind::Image:
        QVERIFY(testsupport::writeTestFile(path, bytes));
        break;
    case Kind::Missing:
        break;
    case Kind::Folder:
        QVERIFY(QDir().mkpath(path));
        break;
    case Kind::Fifo:
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        break;
    }
    // Created after the setup, so that the count covers only what GetFileVersion() reports.
    common::ScopedMessageRecorder recorder;
    QCOMPARE(vennickupdate::fileVersion::GetFileVersion(folder, QStringLiteral("programa")), QString());
    // A failed QCOMPARE leaves the function, so last() is reached only when there is a record to
    // return.
    QCOMPARE(recorder.count(), 1);
    const common::MessageRecorder::Record shown = recorder.last();
    QCOMPARE(shown.kind, common::MessageRecorder::Kind::Message);
    QCOMPARE(shown.text, QStringLiteral("No Version Info available!"));
    QCOMPARE(shown.title, QStringLiteral("Vennick Update"));
    QCOMPARE(shown.icon, common::MessageIcon::None);
    QCOMPARE(shown.buttons, common::MessageButtons::OkOnly);
}

VENNICK_TEST_MAIN(TestFileVersion)
#include "tst_fileversion.moc"
