#include "common/textcompare.h"

namespace common {

namespace {

// Primary weight of one folded character: the base letter without accents;
// "ñ" between "n" and "o".
double primaryWeight(QChar c)
{
    if (c == QChar(0x00F1))
        return double('n') + 0.5;
    if (c.decompositionTag() == QChar::Canonical) {
        const QString d = c.decomposition();
        if (!d.isEmpty())
            return double(d.at(0).unicode());
    }
    return double(c.unicode());
}

} // namespace

QString foldCase(QStringView text)
{
    return text.toString().toCaseFolded();
}

bool textEquals(QStringView a, QStringView b)
{
    return foldCase(a) == foldCase(b);
}

int textCompare(QStringView a, QStringView b)
{
    const QString fa = foldCase(a);
    const QString fb = foldCase(b);
    const qsizetype n = std::min(fa.size(), fb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const double wa = primaryWeight(fa.at(i));
        const double wb = primaryWeight(fb.at(i));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (fa.size() != fb.size())
        return fa.size() < fb.size() ? -1 : 1;
    // Same letters: accents decide, character by character.
    for (qsizetype i = 0; i < n; ++i) {
        if (fa.at(i) != fb.at(i))
            return fa.at(i).unicode() < fb.at(i).unicode() ? -1 : 1;
    }
    return 0;
}

} // namespace common
