#pragma once

#include <QRect>

namespace common {

// Lengths of the windows and the drawing surface in twips: 15 twips to a
// pixel at 96 dpi, 567 twips to the centimetre.
inline constexpr double kTwipsPerPixel = 15.0;
inline constexpr double kTwipsPerCm = 567.0;

double twipsToPixels(double twips);
double pixelsToTwips(double pixels);
double twipsToCm(double twips);
double cmToTwips(double cm);

// Twips to whole pixels, rounded; and a rectangle given in twips.
int twipsToWholePixels(double twips);
QRect twipsRect(double left, double top, double width, double height);

} // namespace common
