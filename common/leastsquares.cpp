/*
 * Fits a straight line by least squares and computes the half-widths of its bands. leastSquares()
 * gathers the sums and leaves in LeastSquares what the two band functions need, so these work
 * without the points.
 */
#include "common/leastsquares.h"

#include <boost/math/distributions/students_t.hpp>

#include <cmath>

namespace common {

std::optional<LeastSquares> leastSquares(const QList<double> &x, const QList<double> &y)
{
    const qsizetype n = y.size();
    if (!x.isEmpty() && x.size() != n)
        return std::nullopt;
    const auto xAt = [&x](qsizetype i) {
        return x.isEmpty() ? double(i) : x.at(i);
    };

    // Two passes (means first) keep the sums of squares accurate for data
    // far from zero.
    double sumX = 0;
    double sumY = 0;
    bool distinctX = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (!std::isfinite(xAt(i)) || !std::isfinite(y.at(i)))
            return std::nullopt;
        sumX += xAt(i);
        sumY += y.at(i);
        // Comparing with the first x is enough: if none differs from it, all are equal and no
        // slope exists. With no points this stays false too.
        distinctX = distinctX || xAt(i) != xAt(0);
    }
    if (!distinctX)
        return std::nullopt;

    LeastSquares line;
    line.n = int(n);
    line.meanX = sumX / double(n);
    const double meanY = sumY / double(n);
    double sxy = 0;
    double syy = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double dx = xAt(i) - line.meanX;
        const double dy = y.at(i) - meanY;
        line.sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
    }
    // Distinct values can still have squares that vanish or overflow. The negated test also
    // catches NaN.
    if (!(line.sxx > 0) || !std::isfinite(line.sxx) || !std::isfinite(syy))
        return std::nullopt;

    // For x 0, 1, 2 and y 0, 1, 5: sxx 2, sxy 5 and syy 14 give slope 2.5, intercept -0.5,
    // residual 1.5 and standardError about 1.22.
    line.slope = sxy / line.sxx;
    line.intercept = meanY - line.slope * line.meanX;
    line.correlation = syy > 0 ? sxy / std::sqrt(line.sxx * syy) : 0.0;
    if (n > 2) {
        // Rounding can leave a hair below zero for points on a line.
        const double residual = std::max(0.0, syy - line.slope * sxy);
        line.standardError = std::sqrt(residual / double(n - 2));
    }
    return line;
}

namespace {

// extra is 0 for the band of the line itself and 1 for a new observation, which adds its own
// scatter.
std::optional<double> halfWidth(const LeastSquares &line, double x, double confidence, double extra)
{
    if (line.n < 3 || !(line.sxx > 0) || !(confidence > 0 && confidence < 1) || !std::isfinite(x))
        return std::nullopt;
    const boost::math::students_t distribution(double(line.n - 2));
    // Two-sided: confidence 0.95 asks for the 0.975 quantile, leaving 2.5 % in each tail.
    const double t = boost::math::quantile(distribution, (1.0 + confidence) / 2.0);
    const double dx = x - line.meanX;
    return t * line.standardError * std::sqrt(extra + 1.0 / line.n + dx * dx / line.sxx);
}

} // namespace

std::optional<double> confidenceHalfWidth(const LeastSquares &line, double x, double confidence)
{
    return halfWidth(line, x, confidence, 0.0);
}

std::optional<double> predictionHalfWidth(const LeastSquares &line, double x, double confidence)
{
    return halfWidth(line, x, confidence, 1.0);
}

} // namespace common
