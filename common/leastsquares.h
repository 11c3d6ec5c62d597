#pragma once

#include <QList>

#include <optional>

namespace common {

// A least-squares line through (x, y) and what its bands need.
struct LeastSquares
{
    double slope = 0;
    double intercept = 0;
    double correlation = 0; // 0 when y has no spread
    double standardError = 0; // of the estimate, n - 2 degrees of freedom; 0 with two points
    int n = 0;
    double meanX = 0;
    double sxx = 0; // sum of (x - meanX)^2
};

// The line through the points; an empty x list means 0 .. n - 1. None with
// fewer than two distinct x values (or x and y of different lengths, or a
// value that is not finite).
std::optional<LeastSquares> leastSquares(const QList<double> &x, const QList<double> &y);

// Half-widths at x of the confidence and prediction bands of confidence c
// (0.95), with t the (1 + c) / 2 quantile of Student's t for n - 2 degrees
// of freedom; none with fewer than three points.
std::optional<double> confidenceHalfWidth(const LeastSquares &line, double x, double confidence);
std::optional<double> predictionHalfWidth(const LeastSquares &line, double x, double confidence);

} // namespace common
