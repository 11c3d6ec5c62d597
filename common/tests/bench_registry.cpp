// Times key-store calls on files near the size limit of a settings file:
// many keys in shuffled order, many values in one key, a key 512 deep.
#include "common/cqueryreg.h"
#include "common/settingsfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Each of the 40,000 blocks holds a string "a" and a dword "b" under its own key; number 123 gives
// the key K123 that main looks up.
QByteArray manyKeys()
{
    std::vector<int> order(40000);
    for (int i = 0; i < int(order.size()); ++i)
        order[size_t(i)] = i;
    // The fixed seed makes repeated runs of the same build time the same key order.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    QByteArray out;
    for (int i : order)
        out += "[HKEY_CURRENT_USER\\Software\\Vennick\\K" + QByteArray::number(i) + "]\n\"a\"=1:\"valor "
            + QByteArray::number(i) + "\"\n\"b\"=4:dword:0000000A\n";
    return out;
}

QByteArray manyValues()
{
    QByteArray out = "[HKEY_CURRENT_USER\\Software\\Vennick]\n";
    // Names run downwards, from v149999 at i = 0 to v0 at the end, so the input is in reverse
    // order.
    for (int i = 0; i < 150000; ++i)
        out += "\"v" + QByteArray::number(149999 - i) + "\"=1:\"x\"\n";
    return out;
}

// The only value, "v", sits in the innermost key, below 512 levels named "k".
QByteArray deepKey()
{
    QByteArray out = "[HKEY_CURRENT_USER";
    for (int i = 0; i < 512; ++i)
        out += "\\k";
    return out + "]\n\"v\"=1:\"x\"\n";
}

void run(const char *label, const QByteArray &bytes, const QString &key, const QString &dir)
{
    const QString file = dir + QStringLiteral("/bench.ini");
    QFile out(file);
    // Opening for writing truncates what the previous case left in bench.ini; on failure the case
    // prints no line.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return;
    // Closing flushes the buffered bytes, so the store finds the complete file under that path.
    out.close();
    common::cQueryReg reg(file);
    QElapsedTimer clock;
    clock.start();
    // The text from deepKey has only "v", so it needs the second lookup; manyValues has neither
    // exact name.
    const bool found
        = reg.GetReg(key, QStringLiteral("a")).isValid() || reg.GetReg(key, QStringLiteral("v")).isValid();
    const qint64 read = clock.elapsed();
    clock.restart();
    const qint32 rc = reg.SetReg(key, QStringLiteral("nuevo"), QStringLiteral("valor"));
    const qint64 write = clock.elapsed();
    std::printf("%-34s %8lld KB in, %8lld KB out: two reads %5lld ms, one write %5lld ms (%s, rc %d)\n",
                label, qint64(bytes.size() / 1024), qint64(QFile(file).size() / 1024), read, write,
                found ? "found" : "not found", rc);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    run("40,000 keys, shuffled", manyKeys(), QStringLiteral("HKCU\\Software\\Vennick\\K123"), dir.path());
    run("150,000 values in one key", manyValues(), QStringLiteral("HKCU\\Software\\Vennick"), dir.path());
    // Must repeat the depth and names of deepKey, or the lookup misses the key.
    QString deep = QStringLiteral("HKCU");
    for (int i = 0; i < 512; ++i)
        deep += QStringLiteral("\\k");
    run("one key 512 deep", deepKey(), deep, dir.path());
    return 0;
}
