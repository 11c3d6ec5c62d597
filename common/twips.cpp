/*
 * Converts between twips, pixels and centimetres by dividing or multiplying by the header's
 * factors.
 */
#include "common/twips.h"

namespace common {

double twipsToPixels(double twips)
{
    return twips / kTwipsPerPixel;
}

double pixelsToTwips(double pixels)
{
    return pixels * kTwipsPerPixel;
}

double twipsToCm(double twips)
{
    return twips / kTwipsPerCm;
}

double cmToTwips(double cm)
{
    return cm * kTwipsPerCm;
}

int twipsToWholePixels(double twips)
{
    return qRound(twipsToPixels(twips));
}

QRect twipsRect(double left, double top, double width, double height)
{
    // Each value is rounded by itself: a left of 8 and a width of 8 both give 1, since 8 / 15 is
    // 0.53.
    return { twipsToWholePixels(left), twipsToWholePixels(top), twipsToWholePixels(width),
             twipsToWholePixels(height) };
}

} // namespace common
