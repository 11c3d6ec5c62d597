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

} // namespace common
