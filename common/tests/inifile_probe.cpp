// Writes one INI file from a second process: `count` keys "<prefix><n>" into
// section "comun", with a scratch section of its own that it fills, empties
// and removes on the way. Exits with the number of calls that failed; their
// messages go to stderr.
#include "common/inifile.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 255;
    common::IniFile ini(args[1]);
    const QString prefix = args[2];
    const int count = args[3].toInt();
    int failures = 0;
    auto check = [&](bool ok) {
        if (!ok) {
            ++failures;
            std::fprintf(stderr, "%s\n", qPrintable(ini.lastError()));
        }
    };
    for (int n = 0; n < count; ++n) {
        check(ini.setValue(u"comun", QString(prefix + QString::number(n)), QString::number(n)));
        if (n % 10 == 0)
            check(ini.setValue(prefix, u"temporal", QString::number(n)));
        else if (n % 10 == 5)
            check(ini.removeKey(prefix, u"temporal"));
    }
    check(ini.setValue(prefix, u"fin", u"1"));
    check(ini.removeSection(prefix));
    return qMin(failures, 254);
}
