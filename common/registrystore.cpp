/*
 * Keeps a registry-like tree of keys and typed values in one text file and answers with
 * Windows-style result codes. Calls on a key first go through resolve, which turns handle and
 * sub-key into a root index and a path and checks rights. Reading calls then parse the file afresh
 * with load; changing calls give modify a function, and it locks, loads, applies it and rewrites
 * the file if something changed. No tree is kept between calls: an open handle is only a path with
 * its rights, which target looks up again.
 */
#include "common/registrystore.h"

#include "common/dataroot.h"
#include "common/settingsfile.h"
#include "common/textcompare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace common {

using namespace reg;

namespace {

Q_LOGGING_CATEGORY(lcRegistry, "vennick.registry")

constexpr int RootCount = 7;
constexpr int ClassesRoot = 0; // index of HKEY_CLASSES_ROOT
// Index of HKEY_LOCAL_MACHINE in rootNames; keys named through the classes view are redirected to
// this root.
constexpr int LocalMachine = 2;

// The order matters: a handle finds its name at handle - HKEY_CLASSES_ROOT, and the same index
// picks the root in Tree::roots.
const char *const rootNames[RootCount] = {
    "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
};

// Where HKEY_CLASSES_ROOT lies below HKEY_LOCAL_MACHINE.
const QStringList &classesPath()
{
    static const QStringList path { QStringLiteral("Software"), QStringLiteral("Classes") };
    return path;
}

// One value of a key. folded must stay equal to foldCase(name), because look-ups compare folded
// alone, while name keeps the spelling that is written to the file and returned by enumValue.
struct Value
{
    QString name;
    QString folded;
    qint32 type = 0;
    QByteArray data;
};

// One key. Children are held by pointer, so a Node keeps its address while others are added; parse
// relies on this for its current key and for the pointers in valueNames.
struct Node
{
    QString name;
    std::vector<Value> values; // in the order of their creation
    std::map<QString, std::unique_ptr<Node>> children; // by folded name, so in name order
};

struct Tree
{
    std::array<Node, RootCount> roots; // the classes root stays empty: it is a view
};

// Counts UTF-8 bytes, not characters: "año" gives 4.
int utf8Length(const QString &s)
{
    return int(s.toUtf8().size());
}

// Guards key names, which writeTree puts between brackets without escapes: a line break in a name
// would split its header line. Value names need no such check, since quoted escapes them.
bool hasControlCharacter(const QString &s)
{
    return std::any_of(s.cbegin(), s.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// Empty parts are dropped, so leading, trailing and doubled backslashes do not count: "\A\\B\"
// gives A and B. An empty path gives an empty list, which stands for the starting key itself.
QStringList splitPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

Node *child(const Node &parent, const QString &name)
{
    const auto it = parent.children.find(foldCase(name));
    return it != parent.children.end() ? it->second.get() : nullptr;
}

// Sets created to true for a new key but never back to false, so one flag can cover a whole path.
// An existing key keeps the spelling it was first given; name is stored only for a new one.
Node &childOrNew(Node &parent, const QString &name, bool &created)
{
    auto [it, inserted] = parent.children.try_emplace(foldCase(name));
    if (inserted) {
        created = true;
        it->second = std::make_unique<Node>();
        it->second->name = name;
    }
    return *it->second;
}

// An empty path gives the root node itself; a missing level anywhere gives null.
Node *locate(Tree &tree, int root, const QStringList &path)
{
    Node *node = &tree.roots[root];
    for (const QString &name : path) {
        node = child(*node, name);
        if (!node)
            return nullptr;
    }
    return node;
}

// Makes the missing levels on the way too, so there is a node to return in every case. The caller
// must set created to false first; it ends true if at least one level was new.
Node &locateOrCreate(Tree &tree, int root, const QStringList &path, bool &created)
{
    Node *node = &tree.roots[root];
    for (const QString &name : path)
        node = &childOrNew(*node, name, created);
    return *node;
}

// Compares folded names one by one. An empty name finds the value that the file writes as @.
Value *findValue(Node &node, const QString &name)
{
    const QString folded = foldCase(name);
    for (Value &v : node.values) {
        if (v.folded == folded)
            return &v;
    }
    return nullptr;
}

// --- file format ---------------------------------------------------------

QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        // readQuoted takes back these same escapes, so a new one must be added to both. Escaping
        // line breaks keeps each value on one line, which parse needs because it splits the text
        // at every newline.
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case 0:
            out += QStringLiteral("\\0");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            // Other control characters take exactly two hex digits: 0x1B becomes \x1B and 0x01
            // becomes \x01.
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\x")
                    + QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper();
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Reads a quoted text starting at `pos` (on the opening quote); moves `pos`
// past the closing quote. False when it is not well formed.
bool readQuoted(QStringView line, qsizetype &pos, QString &out)
{
    if (pos >= line.size() || line[pos] != QLatin1Char('"'))
        return false;
    out.clear();
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"')) {
            pos = i + 1;
            return true;
        }
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i >= line.size())
            return false;
        switch (line[i].unicode()) {
        case '\\':
            out += QLatin1Char('\\');
            break;
        case '"':
            out += QLatin1Char('"');
            break;
        // The escape is one character long, so \0 followed by 1 is a NUL and then the digit 1, not
        // a longer number.
        case '0':
            out += QChar(0);
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 'x': {
            // Here i is on the x, so the second digit is at i + 2 and must lie inside the line.
            if (i + 2 >= line.size())
                return false;
            bool ok = false;
            const uint code = line.sliced(i + 1, 2).toUInt(&ok, 16);
            if (!ok)
                return false;
            out += QChar(char16_t(code));
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    // The text ended without a closing quote. pos keeps its old value, but out may already hold
    // part of the text.
    return false;
}

bool isStringType(qint32 type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Chooses among three forms by type and content. The quoted form drops the final NUL, which
// readData adds again, so a string without that NUL, or with bytes that are not valid UTF-8, is
// written as hex. A lone NUL becomes "", while no data at all becomes hex: with nothing after it.
QString dataText(qint32 type, const QByteArray &data)
{
    if (isStringType(type) && data.endsWith('\0')) {
        const QByteArray body = data.first(data.size() - 1);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(body);
        if (!utf8.hasError())
            return quoted(text);
    }
    if ((type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN) && data.size() == 4) {
        // Both DWORD types are read as little-endian, and readData splits the number the same way,
        // so the stored bytes keep their order: 0A 00 00 00 is written as dword:0000000A. The cast
        // to quint8 comes first because char may be signed and would spread its sign bit.
        const quint32 v = quint32(quint8(data[0])) | quint32(quint8(data[1])) << 8
            | quint32(quint8(data[2])) << 16 | quint32(quint8(data[3])) << 24;
        return QStringLiteral("dword:")
            + QString::number(v, 16).rightJustified(8, QLatin1Char('0')).toUpper();
    }
    QString hex = QStringLiteral("hex:");
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (i > 0)
            hex += QLatin1Char(' ');
        hex += QString::number(quint8(data[i]), 16).rightJustified(2, QLatin1Char('0')).toUpper();
    }
    return hex;
}

// Goes by the prefix alone, not by the type of the value. On false, data may hold the bytes read
// before the bad part.
bool readData(QStringView text, QByteArray &data)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('"'))) {
        qsizetype pos = 0;
        QString s;
        // The closing quote must be the last character; text after it makes the value malformed.
        if (!readQuoted(text, pos, s) || pos != text.size())
            return false;
        data = s.toUtf8();
        data.append('\0');
        return true;
    }
    if (text.startsWith(QLatin1String("dword:"))) {
        bool ok = false;
        const QStringView digits = text.sliced(6);
        const quint32 v = digits.toUInt(&ok, 16);
        // Fewer than eight digits are accepted: dword:A gives 0A 00 00 00.
        if (!ok || digits.size() > 8)
            return false;
        data.clear();
        for (int i = 0; i < 4; ++i)
            data.append(char((v >> (8 * i)) & 0xFF));
        return true;
    }
    if (text.startsWith(QLatin1String("hex:"))) {
        data.clear();
        const QStringView bytes = text.sliced(4);
        // Each part between spaces is one byte: hex:01 FF gives two bytes, while hex:01FF is
        // refused because its single part has four digits.
        for (QStringView b : bytes.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            const uint v = b.toUInt(&ok, 16);
            if (!ok || b.size() > 2)
                return false;
            data.append(char(v));
        }
        return true;
    }
    return false;
}

// Reads name=type:data, where the name is quoted or is @ for the empty name. For example,
// "Size"=4:dword:0000000A gives the name Size, type 4 and the bytes 0A 00 00 00. On false, value
// may be half filled and must be dropped, as parse does.
bool parseValueLine(QStringView line, Value &value)
{
    qsizetype pos = 0;
    if (line.startsWith(QLatin1Char('@'))) {
        value.name.clear();
        pos = 1;
    } else if (!readQuoted(line, pos, value.name)) {
        return false;
    }
    const QStringView rest = line.sliced(pos).trimmed();
    if (!rest.startsWith(QLatin1Char('=')))
        return false;
    const QStringView typed = rest.sliced(1).trimmed();
    // The first colon ends the type number; a later one, as in dword:, belongs to the data. No
    // colon (-1) and an empty type (0) are both refused.
    const qsizetype colon = typed.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    bool ok = false;
    // The file holds the type as an unsigned number, so it is read in 64 bits and then cast:
    // 4294967295 becomes -1, which writeTree prints as 4294967295 again.
    const qint64 type = typed.first(colon).trimmed().toLongLong(&ok);
    if (!ok || type < 0 || type > 0xFFFFFFFFLL)
        return false;
    value.type = qint32(quint32(type));
    return readData(typed.sliced(colon + 1), value.data);
}

// Fills `tree` from the text of a store file. False when a key lies deeper
// than RegistryStore::MaxDepth: such a file is not read at all.
bool parse(QStringView text, Tree &tree)
{
    Node *current = nullptr;
    // The first of a doubled value wins. Keys with many values find their
    // names in a set, the others by a look along their few values.
    constexpr size_t FewValues = 16;
    QHash<const Node *, QSet<QString>> valueNames;
    for (QStringView line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView t = line.trimmed();
        // A value line cannot be mistaken for a comment, because it starts with a quote or with @.
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            QStringList path = splitPath(t.sliced(1, t.size() - 2).toString());
            // Cleared before the checks, so values under a header with an empty path or an unknown
            // root are skipped and do not land in the key before it.
            current = nullptr;
            if (path.isEmpty())
                continue;
            int root = -1;
            for (int i = 0; i < RootCount; ++i) {
                if (textEquals(path.first(), QString::fromLatin1(rootNames[i])))
                    root = i;
            }
            if (root < 0)
                continue;
            path.removeFirst();
            // A file may name HKEY_CLASSES_ROOT itself; its keys go to the place that the view
            // shows. The two added names count for the depth, so [HKEY_CLASSES_ROOT\X] has depth
            // 3.
            if (root == ClassesRoot) {
                root = LocalMachine;
                path = classesPath() + path;
            }
            if (path.size() > RegistryStore::MaxDepth)
                return false;
            bool created = false;
            // A repeated header comes back to the same node, so its values join those already
            // read.
            current = &locateOrCreate(tree, root, path, created);
            continue;
        }
        Value value;
        // A value line before the first header, or one that is malformed, is passed over without
        // failing the whole file.
        if (!current || !parseValueLine(t, value))
            continue;
        value.folded = foldCase(value.name);
        std::vector<Value> &values = current->values;
        if (values.size() < FewValues) {
            if (std::none_of(values.cbegin(), values.cend(),
                             [&](const Value &v) { return v.folded == value.folded; }))
                values.push_back(std::move(value));
            continue;
        }
        QSet<QString> &names = valueNames[current];
        // The first line that finds 16 values already held fills the set from them. values is not
        // empty at this point, so an empty set can only mean that it was not filled yet.
        if (names.isEmpty()) {
            for (const Value &v : values)
                names.insert(v.folded);
        }
        if (!names.contains(value.folded)) {
            names.insert(value.folded);
            values.push_back(std::move(value));
        }
    }
    return true;
}

// Appends the header and values of `top` (when `withHeader`) and of all its
// sub-keys in tree order, `path` naming `top`. False as soon as the text
// passes `limit` characters.
bool writeTree(QString &out, const Node &top, QString path, bool withHeader, qsizetype limit)
{
    // The walk keeps its own stack instead of calling itself, so a deep tree does not use up the
    // call stack. next is the child to visit next, and pathLength is how much of path belongs to
    // this node.
    struct Frame
    {
        const Node *node;
        std::map<QString, std::unique_ptr<Node>>::const_iterator next;
        qsizetype pathLength;
    };
    std::vector<Frame> stack;
    const auto enter = [&](const Node &node, bool header) {
        if (header) {
            out += QLatin1Char('[') + path + QStringLiteral("]\n");
            for (const Value &v : node.values) {
                out += (v.name.isEmpty() ? QStringLiteral("@") : quoted(v.name)) + QLatin1Char('=')
                    + QString::number(quint32(v.type)) + QLatin1Char(':') + dataText(v.type, v.data)
                    + QLatin1Char('\n');
            }
        }
        stack.push_back(Frame { &node, node.children.cbegin(), path.size() });
        // Checked once per key, so out may pass limit by the text of that key before the walk
        // stops.
        return out.size() <= limit;
    };
    if (!enter(top, withHeader))
        return false;
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next == frame.node->children.cend()) {
            stack.pop_back();
            continue;
        }
        const Node &next = *frame.next->second;
        // Moved on before enter is called, because its push_back may reallocate the stack and
        // leave frame dangling.
        ++frame.next;
        // Cuts off what the last branch added: for a node with path A and children B and D, path
        // may be A\B\C on return and goes back to A before \D is added.
        path.truncate(frame.pathLength);
        path += QLatin1Char('\\') + next.name;
        if (!enter(next, true))
            return false;
    }
    return true;
}

// Only informs a person who opens the file; parse skips the line because it starts with a
// semicolon.
QString fileComment(SettingsEncoding encoding)
{
    return encoding == SettingsEncoding::Windows1252 ? QStringLiteral("; Vennick key store (Windows-1252)\n")
                                                     : QStringLiteral("; Vennick key store (UTF-8)\n");
}

// A key to write with its sub-keys, `path` naming it.
struct Top
{
    const Node *node;
    QString path;
    bool withHeader;
};

// The bytes of a store file or of an export holding `tops` in `encoding`.
// False, with the reason, when they would pass the size of a settings file
// or when the encoding cannot hold a name or a text.
bool fileBytes(const std::vector<Top> &tops, SettingsEncoding encoding, const QString &fileName,
               QByteArray &bytes, QString &message)
{
    QString text = fileComment(encoding);
    // writeTree limits characters, which stops a huge walk early: a UTF-16 unit needs at least one
    // byte in UTF-8 and in Windows-1252, so too many units are also too many bytes. The bytes are
    // still checked after encoding, since ñ takes two in UTF-8.
    bool fits = true;
    for (const Top &top : tops)
        fits = fits && writeTree(text, *top.node, top.path, top.withHeader, MaxSettingsFileBytes);
    const QString shown = QDir::toNativeSeparators(fileName);
    // A text that is already too long is not encoded and falls through to the size message, so
    // this branch speaks only of characters that the encoding cannot hold.
    if (fits && !encodeSettingsText(text, encoding, bytes)) {
        message = QStringLiteral("El fichero %1 está en Windows-1252, que no puede guardar algún carácter "
                                 "de la clave o del valor; el fichero no se cambia.")
                      .arg(shown);
        return false;
    }
    if (!fits || bytes.size() > MaxSettingsFileBytes) {
        message = QStringLiteral("El fichero %1 pasaría de %2 KB, el máximo para un fichero de "
                                 "configuración; el fichero no se cambia.")
                      .arg(shown)
                      .arg(MaxSettingsFileBytes / 1024);
        bytes.clear();
        return false;
    }
    return true;
}

// Only a folder made here is limited to its owner; one that exists keeps its permissions.
bool makeFolder(const QString &folder)
{
    if (QFileInfo::exists(folder))
        return true;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

} // namespace

// The store file as one read found it.
struct RegistryStore::Document
{
    Tree tree;
    SettingsEncoding encoding = SettingsEncoding::Utf8;
    // False when the file could not be read, decoded or parsed. Callers must then stop, since tree
    // is empty and says nothing about the real contents.
    bool readable = true;
};

// A key named by a handle and a relative path, with the rights at hand.
struct RegistryStore::Resolved
{
    int root = 0;
    QStringList base; // the key of the handle
    QStringList path; // base plus the relative path
    // The rights that came with the handle; the relative path does not change them.
    qint32 access = 0;
    bool viaHandle = false; // base is an open key, which may have been deleted
    bool isRoot = false; // path is a root itself (the classes view included)
};

// An empty name selects the default file in the user's configuration folder.
RegistryStore::RegistryStore(const QString &fileName)
    : m_fileName(fileName.isEmpty() ? defaultFileName() : fileName)
{ }

RegistryStore::~RegistryStore() = default;

QString RegistryStore::defaultFileName()
{
    return userConfigFolder() + QStringLiteral("/vennick/registry.ini");
}

// Works only while the root handles are consecutive numbers, in the same order as rootNames.
bool RegistryStore::isRoot(qint32 handle)
{
    return handle >= HKEY_CLASSES_ROOT && handle <= HKEY_DYN_DATA;
}

QString RegistryStore::rootName(qint32 handle)
{
    return isRoot(handle) ? QLatin1String(rootNames[handle - HKEY_CLASSES_ROOT]) : QString();
}

// Wants the exact spelling of rootNames, capitals included, and gives 0 for a name that is no
// root.
qint32 RegistryStore::rootHandle(QStringView name)
{
    for (int i = 0; i < RootCount; ++i) {
        if (name == QLatin1String(rootNames[i]))
            return HKEY_CLASSES_ROOT + i;
    }
    return 0;
}

void RegistryStore::report(const QString &message) const
{
    // noquote keeps Qt from adding quotes and escaping the backslashes of Windows paths in the
    // message.
    qCWarning(lcRegistry).noquote() << message;
}

RegistryStore::Document RegistryStore::load() const
{
    Document doc;
    const SettingsFileRead read = readSettingsFile(m_fileName);
    QString text;
    // A message from the read makes the store unreadable. An outcome other than Read that brings
    // no message leaves an empty but readable document, on which modify can build a new file.
    QString why = read.message;
    if (read.outcome == SettingsFileRead::Read && !decodeSettingsText(read.bytes, text, doc.encoding))
        why = QStringLiteral("El fichero %1 no está en UTF-8 ni en Windows-1252; no se lee.")
                  .arg(QDir::toNativeSeparators(m_fileName));
    else if (read.outcome == SettingsFileRead::Read && !parse(text, doc.tree))
        why = QStringLiteral("El fichero %1 tiene claves de más de %2 niveles; no se lee.")
                  .arg(QDir::toNativeSeparators(m_fileName))
                  .arg(MaxDepth);
    if (!why.isEmpty()) {
        // A store that stays unreadable says so once, not at every call.
        if (why != m_unreadable)
            report(why);
        m_unreadable = why;
        // Drops the keys that parse had added before it failed, so no caller works on half a tree.
        doc = Document();
        doc.readable = false;
        return doc;
    }
    // After a good read, the same problem is reported again if it comes back.
    m_unreadable.clear();
    return doc;
}

// Does not look at the file, so success does not mean that the key exists; target finds that out.
// needed holds the rights that the call requires, 0 for none.
qint32 RegistryStore::resolve(qint32 key, const QString &subKey, qint32 needed, Resolved &out) const
{
    if (isRoot(key)) {
        out.root = key - HKEY_CLASSES_ROOT;
        out.access = KEY_ALL_ACCESS;
        if (out.root == ClassesRoot) {
            out.root = LocalMachine;
            out.base = classesPath();
        }
    } else {
        const auto it = m_open.constFind(key);
        if (it == m_open.cend())
            return ERROR_INVALID_HANDLE;
        out.root = it->root;
        out.base = it->path;
        out.access = it->access;
        out.viaHandle = true;
    }
    // All the needed bits must be present, not just one of them.
    if ((out.access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    const QStringList relative = splitPath(subKey);
    out.path = out.base + relative;
    // True only for a predefined handle with no sub-key. A sub-key made of backslashes alone
    // counts as none, because splitPath drops empty parts.
    out.isRoot = isRoot(key) && relative.isEmpty();
    return ERROR_SUCCESS;
}

// Runs `change` on the store under its lock, with the file read once, and
// writes the file when it reports a change. `change` returns the call's
// result and sets `changed`.
template<typename Change> qint32 RegistryStore::modify(Change change)
{
    if (!makeFolder(QFileInfo(m_fileName).absolutePath())) {
        report(
            QStringLiteral("No se puede crear la carpeta de %1.").arg(QDir::toNativeSeparators(m_fileName)));
        return ERROR_REGISTRY_IO_FAILED;
    }
    const SettingsFileLock lock(m_fileName);
    if (!lock.isLocked()) {
        report(lock.message());
        return ERROR_REGISTRY_IO_FAILED;
    }
    // Read after the lock is taken, so the change is applied to what the last holder of the lock
    // wrote and does not undo it.
    Document doc = load();
    // Stopping here leaves a file that could not be understood as it is; going on would replace it
    // with a store holding little more than this one change.
    if (!doc.readable)
        return ERROR_REGISTRY_IO_FAILED;
    bool changed = false;
    const qint32 rc = change(doc.tree, changed);
    // This also covers refusals: the functions passed in leave changed false when they return an
    // error, so nothing is written.
    if (!changed)
        return rc;
    std::vector<Top> tops;
    // The classes root is left out because its keys lie under HKEY_LOCAL_MACHINE. A root gets a
    // header only when it has values, while writeTree gives every key below it one, so keys
    // without values are kept.
    for (int i = 0; i < RootCount; ++i) {
        const Node &root = doc.tree.roots[size_t(i)];
        if (i != ClassesRoot)
            tops.push_back(Top { &root, QLatin1String(rootNames[i]), !root.values.empty() });
    }
    QByteArray bytes;
    QString why;
    // The file keeps the encoding it was read with. It is rebuilt from the tree alone, so comments
    // and lines that parse skipped are not carried over.
    if (!fileBytes(tops, doc.encoding, m_fileName, bytes, why)
        || !writeSettingsFile(m_fileName, bytes, true, why)) {
        report(why);
        return ERROR_REGISTRY_IO_FAILED;
    }
    return rc;
}

namespace {

// The key of `r` in `tree`, or null with the answer for a missing key. A
// root always exists: the classes view gets its key in `tree` when missing.
Node *target(Tree &tree, const auto &r, qint32 &rc)
{
    rc = ERROR_SUCCESS;
    // Tells a deleted key from a missing sub-key: when the handle's own key is gone the answer is
    // ERROR_KEY_DELETED, not ERROR_FILE_NOT_FOUND. The look-up goes by path, so a key made again
    // under the same name answers to the old handle.
    if (r.viaHandle && !locate(tree, r.root, r.base)) {
        rc = ERROR_KEY_DELETED;
        return nullptr;
    }
    if (Node *node = locate(tree, r.root, r.path))
        return node;
    if (r.isRoot) {
        bool made = false;
        // In a reading call this node lives only in the loaded copy; under modify it reaches the
        // file if the call reports a change.
        return &locateOrCreate(tree, r.root, r.path, made);
    }
    rc = ERROR_FILE_NOT_FOUND;
    return nullptr;
}

} // namespace

// access is stored with the new handle, and resolve applies it in later calls. An empty subKey on
// an open handle gives a second handle to the same key, with rights of its own.
qint32 RegistryStore::openKey(qint32 key, const QString &subKey, qint32 access, qint32 &result)
{
    result = 0;
    Resolved r;
    qint32 rc = resolve(key, subKey, 0, r);
    if (rc != ERROR_SUCCESS)
        return rc;
    // A root serves as its own handle: it gets no entry in m_open, and the file is not read.
    if (r.isRoot) {
        result = key;
        return ERROR_SUCCESS;
    }
    Document doc = load();
    if (!doc.readable)
        return ERROR_REGISTRY_IO_FAILED;
    if (!target(doc.tree, r, rc))
        return rc;
    // closeKey does not lower m_nextHandle, so the next key opened does not take over the number
    // of a closed one.
    result = m_nextHandle;
    m_nextHandle += 4;
    m_open.insert(result, OpenKey { r.root, r.path, access });
    return ERROR_SUCCESS;
}

// Opens the key if it exists and otherwise makes it with its missing parents. The handle is given
// out only after modify has succeeded, so a failed write leaves result at 0 and created false.
qint32 RegistryStore::createKey(qint32 key, const QString &subKey, qint32 access, qint32 &result,
                                bool *created)
{
    result = 0;
    if (created)
        *created = false;
    Resolved r;
    qint32 rc = resolve(key, subKey, 0, r);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (r.isRoot) {
        result = key;
        return ERROR_SUCCESS;
    }
    // parse refuses a whole file for one key that is too deep, so letting such a key in would make
    // the store unreadable at the next load.
    if (r.path.size() > MaxDepth)
        return ERROR_INVALID_PARAMETER;
    for (const QString &name : std::as_const(r.path)) {
        if (hasControlCharacter(name))
            return ERROR_INVALID_PARAMETER;
    }
    bool made = false;
    rc = modify([&](Tree &tree, bool &changed) -> qint32 {
        if (r.viaHandle && !locate(tree, r.root, r.base))
            return ERROR_KEY_DELETED;
        // The right to create is needed only when the key is missing; opening an existing one does
        // not ask for it.
        if (!locate(tree, r.root, r.path) && !(r.access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        locateOrCreate(tree, r.root, r.path, made);
        // An existing key leaves made false, so merely opening it does not rewrite the file.
        changed = made;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    if (created)
        *created = made;
    result = m_nextHandle;
    m_nextHandle += 4;
    m_open.insert(result, OpenKey { r.root, r.path, access });
    return ERROR_SUCCESS;
}

// Works on m_open alone and does not touch the file. Closing a root succeeds and does nothing;
// closing the same open handle twice gives ERROR_INVALID_HANDLE the second time.
qint32 RegistryStore::closeKey(qint32 key)
{
    if (isRoot(key))
        return ERROR_SUCCESS;
    return m_open.remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Handles still open on the deleted key stay in m_open until they are closed; while the key is
// gone, target answers them with ERROR_KEY_DELETED.
qint32 RegistryStore::deleteKey(qint32 key, const QString &subKey)
{
    Resolved r;
    qint32 rc = resolve(key, subKey, 0, r);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (r.isRoot)
        return ERROR_ACCESS_DENIED;
    // Equal lengths mean that no sub-key was named, so the handle's own key is to go and the
    // handle needs DELETE_ACCESS.
    if (r.viaHandle && r.path.size() == r.base.size() && !(r.access & DELETE_ACCESS))
        return ERROR_ACCESS_DENIED;
    return modify([&](Tree &tree, bool &changed) -> qint32 {
        qint32 found = ERROR_SUCCESS;
        Node *node = target(tree, r, found);
        if (!node)
            return found;
        // A key with sub-keys is refused, so a caller must delete a branch from its leaves up.
        // Values do not stop the deletion; they go with the key.
        if (!node->children.empty())
            return ERROR_ACCESS_DENIED;
        // The path has at least one name, because a bare root was refused above and no handle is
        // stored for one. The parent must exist, since its child was just found. node dangles
        // after the erase.
        Node *parent = locate(tree, r.root, r.path.first(r.path.size() - 1));
        parent->children.erase(foldCase(r.path.last()));
        changed = true;
        return ERROR_SUCCESS;
    });
}

qint32 RegistryStore::setValue(qint32 key, const QString &name, qint32 type, const QByteArray &data)
{
    Resolved r;
    const qint32 rc = resolve(key, QString(), KEY_SET_VALUE, r);
    if (rc != ERROR_SUCCESS)
        return rc;
    return modify([&](Tree &tree, bool &changed) -> qint32 {
        qint32 found = ERROR_SUCCESS;
        Node *node = target(tree, r, found);
        if (!node)
            return found;
        // An existing value keeps its place and the spelling of its name; only type and data
        // change. A new one goes to the end, the order that enumValue follows.
        if (Value *v = findValue(*node, name)) {
            v->type = type;
            v->data = data;
        } else {
            node->values.push_back(Value { name, foldCase(name), type, data });
        }
        // Set even when the new data equals the old, so every accepted call writes the file.
        changed = true;
        return ERROR_SUCCESS;
    });
}

// type and data may be null when the caller does not want them; on an error neither is written.
qint32 RegistryStore::queryValue(qint32 key, const QString &name, qint32 *type, QByteArray *data) const
{
    Resolved r;
    qint32 rc = resolve(key, QString(), KEY_QUERY_VALUE, r);
    if (rc != ERROR_SUCCESS)
        return rc;
    Document doc = load();
    if (!doc.readable)
        return ERROR_REGISTRY_IO_FAILED;
    Node *node = target(doc.tree, r, rc);
    if (!node)
        return rc;
    const Value *v = findValue(*node, name);
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = v->type;
    if (data)
        *data = v->data;
    return ERROR_SUCCESS;
}

qint32 RegistryStore::deleteValue(qint32 key, const QString &name)
{
    Resolved r;
    const qint32 rc = resolve(key, QString(), KEY_SET_VALUE, r);
    if (rc != ERROR_SUCCESS)
        return rc;
    return modify([&](Tree &tree, bool &changed) -> qint32 {
        qint32 found = ERROR_SUCCESS;
        Node *node = target(tree, r, found);
        if (!node)
            return found;
        const auto before = node->values.size();
        const QString folded = foldCase(name);
        std::erase_if(node->values, [&](const Value &v) { return v.folded == folded; });
        // With nothing removed, changed stays false and modify skips the write.
        changed = node->values.size() != before;
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

qint32 RegistryStore::queryInfo(qint32 key, KeyInfo &info) const
{
    // Reset before the first check, so after an error the caller does not find figures from an
    // earlier call.
    info = KeyInfo();
    Resolved r;
    qint32 rc = resolve(key, QString(), KEY_QUERY_VALUE, r);
    if (rc != ERROR_SUCCESS)
        return rc;
    Document doc = load();
    if (!doc.readable)
        return ERROR_REGISTRY_IO_FAILED;
    const Node *node = target(doc.tree, r, rc);
    if (!node)
        return rc;
    // Name lengths are UTF-8 bytes without a final NUL, while data lengths are the bytes as
    // stored, the NUL of a string included.
    info.subKeyCount = int(node->children.size());
    for (const auto &[folded, c] : node->children)
        info.maxSubKeyNameLength = std::max(info.maxSubKeyNameLength, utf8Length(c->name));
    info.valueCount = int(node->values.size());
    for (const Value &v : node->values) {
        info.maxValueNameLength = std::max(info.maxValueNameLength, utf8Length(v.name));
        info.maxValueDataLength = std::max(info.maxValueDataLength, int(v.data.size()));
    }
    return ERROR_SUCCESS;
}

// index counts sub-keys in the order of their folded names. Each call reads the file again, so
// changes between calls shift the numbering: with A, B and C, deleting A makes B number 0.
qint32 RegistryStore::enumKey(qint32 key, int index, QString &name) const
{
    Resolved r;
    qint32 rc = resolve(key, QString(), KEY_ENUMERATE_SUB_KEYS, r);
    if (rc != ERROR_SUCCESS)
        return rc;
    Document doc = load();
    if (!doc.readable)
        return ERROR_REGISTRY_IO_FAILED;
    const Node *node = target(doc.tree, r, rc);
    if (!node)
        return rc;
    if (index < 0 || index >= int(node->children.size()))
        return ERROR_NO_MORE_ITEMS;
    // A map has no access by number, so this walks index steps from the first child; the check
    // above keeps it from passing the end.
    name = std::next(node->children.cbegin(), index)->second->name;
    return ERROR_SUCCESS;
}

// Counts values in the order of their creation, not by name. Indexes shift here too when a value
// is deleted between two calls.
qint32 RegistryStore::enumValue(qint32 key, int index, QString &name, qint32 *type, QByteArray *data) const
{
    Resolved r;
    qint32 rc = resolve(key, QString(), KEY_QUERY_VALUE, r);
    if (rc != ERROR_SUCCESS)
        return rc;
    Document doc = load();
    if (!doc.readable)
        return ERROR_REGISTRY_IO_FAILED;
    const Node *node = target(doc.tree, r, rc);
    if (!node)
        return rc;
    if (index < 0 || index >= int(node->values.size()))
        return ERROR_NO_MORE_ITEMS;
    const Value &v = node->values[size_t(index)];
    name = v.name;
    if (type)
        *type = v.type;
    if (data)
        *data = v.data;
    return ERROR_SUCCESS;
}

// Exports the key with all its sub-keys in the format of the store file itself. It needs an open
// key but no particular right, and it leaves the store unchanged.
qint32 RegistryStore::saveKey(qint32 key, const QString &fileName) const
{
    Resolved r;
    qint32 rc = resolve(key, QString(), 0, r);
    if (rc != ERROR_SUCCESS)
        return rc;
    Document doc = load();
    if (!doc.readable)
        return ERROR_REGISTRY_IO_FAILED;
    const Node *node = target(doc.tree, r, rc);
    if (!node)
        return rc;
    // The key's path as its names are spelled in the store.
    QString path = QLatin1String(rootNames[r.root]);
    // r.path may carry the caller's capitals, so each name is taken from the tree on the way down.
    // A key reached through the classes view is exported under
    // HKEY_LOCAL_MACHINE\Software\Classes.
    Node *walk = &doc.tree.roots[r.root];
    for (const QString &name : std::as_const(r.path)) {
        walk = walk ? child(*walk, name) : nullptr;
        path += QLatin1Char('\\') + (walk ? walk->name : name);
    }
    // The target folder must already exist; unlike the store's own folder, it is not made here.
    if (fileName.isEmpty() || !QFileInfo(QFileInfo(fileName).absolutePath()).isDir())
        return ERROR_PATH_NOT_FOUND;
    QByteArray bytes;
    QString why;
    // An export is written in UTF-8 even when the store itself is in Windows-1252.
    if (!fileBytes({ Top { node, path, true } }, SettingsEncoding::Utf8, fileName, bytes, why)) {
        report(why);
        return ERROR_REGISTRY_IO_FAILED;
    }
    if (!writeSettingsFile(fileName, bytes, true, why)) {
        report(why);
        // A target that cannot be written gives ERROR_ACCESS_DENIED, while contents that do not
        // fit give ERROR_REGISTRY_IO_FAILED above, so a caller can tell the two apart.
        return ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

} // namespace common
