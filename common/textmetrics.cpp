/*
 * Keeps one process-wide pointer to the installed metrics, where null stands for the fixed ones.
 */
#include "common/textmetrics.h"

#include <atomic>

namespace common {

namespace {
std::atomic<TextMetrics *> g_installed { nullptr };
} // namespace

TextMetrics::~TextMetrics()
{
    TextMetrics *self = this;
    // Clears the pointer only if it still names this object, so destroying metrics already
    // replaced leaves the newer ones installed.
    g_installed.compare_exchange_strong(self, nullptr);
}

QSizeF FixedTextMetrics::measure(const QString &text, const SurfaceFont &font) const
{
    return { WidthPerCharacter * font.size * double(text.size()), LineHeight * font.size };
}

FixedTextMetrics &fixedTextMetrics()
{
    static FixedTextMetrics metrics;
    return metrics;
}

TextMetrics &textMetrics()
{
    TextMetrics *installed = g_installed.load();
    return installed ? *installed : fixedTextMetrics();
}

TextMetrics *setTextMetrics(TextMetrics *metrics)
{
    if (metrics == &fixedTextMetrics())
        metrics = nullptr;
    return g_installed.exchange(metrics);
}

} // namespace common
