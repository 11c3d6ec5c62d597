// PROVISIONAL: minimal bodies for the chart helpers another branch delivers
// (least squares, label templates, picture writer). Delete this file when
// that branch is merged.
#include "charts/imagewriter.h"
#include "charts/labelformat.h"
#include "common/leastsquares.h"
#include "common/numberlocale.h"
#include "common/vbconvert.h"
#include "common/vbmath.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <boost/math/distributions/students_t.hpp>

#include <cmath>

namespace common {

// Fits a line by sums of squared deviations from the means. For y = 1, 2, 6 with no x given: means
// 1 and 3, sxx 2, sxy 5, syy 14, so slope 2.5, intercept 0.5 and standard error sqrt(1.5 / 1),
// about 1.22.
std::optional<LeastSquares> leastSquares(const QList<double> &xIn, const QList<double> &y)
{
    QList<double> x = xIn;
    // Without x values the points stand at 0, 1, 2 and so on.
    if (x.isEmpty())
        for (qsizetype i = 0; i < y.size(); ++i)
            x.append(double(i));
    if (x.size() != y.size() || x.size() < 2)
        return std::nullopt;
    const int n = int(x.size());
    double mx = 0, my = 0;
    for (int i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double sxx = 0, sxy = 0, syy = 0;
    for (int i = 0; i < n; ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
        syy += (y[i] - my) * (y[i] - my);
    }
    // With all x equal the slope has no value, and the division below would be by zero.
    if (sxx <= 0)
        return std::nullopt;
    LeastSquares r;
    r.n = n;
    r.meanX = mx;
    r.sxx = sxx;
    r.slope = sxy / sxx;
    r.intercept = my - r.slope * mx;
    // A constant y would divide by zero here; its correlation is given as 0.
    r.correlation = syy > 0 ? sxy / std::sqrt(sxx * syy) : 0.0;
    // The residuals have n - 2 degrees of freedom, so two points leave nothing to estimate an
    // error from.
    if (n > 2) {
        // The residual sum of squares without a second pass over the points. Rounding can take it
        // just below zero on a perfect fit, and the root would then be NaN.
        const double sse = std::max(0.0, syy - r.slope * sxy);
        r.standardError = std::sqrt(sse / (n - 2));
    }
    return r;
}

namespace {
// Half the width of a band around the line at x, narrowest at the mean of x. `extra` is 0 for the
// line itself and 1 for a single new observation, which adds its own scatter.
std::optional<double> halfWidth(const LeastSquares &l, double x, double c, double extra)
{
    if (l.n < 3)
        return std::nullopt;
    boost::math::students_t dist(l.n - 2);
    // `c` is a fraction: 0.95 asks for the 0.975 quantile, leaving 2.5 % in each tail.
    const double t = boost::math::quantile(dist, (1 + c) / 2);
    return t * l.standardError * std::sqrt(extra + 1.0 / l.n + (x - l.meanX) * (x - l.meanX) / l.sxx);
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

namespace charts {

QString formatNumber(double value, int decimals, const QString &thousands, const QString &decimal)
{
    if (decimals < 0)
        return common::CStr(value);
    const double r = common::roundHalfAwayFromZeroDecimal(value, decimals);
    QString text = QString::number(std::abs(r), 'f', decimals);
    // QString::number writes a point whatever the locale, so splitting at '.' holds; the caller's
    // separators go in afterwards.
    QString intPart = text.section(QLatin1Char('.'), 0, 0);
    const QString frac = text.section(QLatin1Char('.'), 1, 1);
    if (!thousands.isEmpty())
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, thousands);
    const QString dec = decimal.isEmpty() ? common::NumberLocale::current().decimalSeparator : decimal;
    // The sign is taken from the rounded number, so -0.001 at two decimals shows no minus.
    QString out = (r < 0 ? QStringLiteral("-") : QString()) + intPart;
    if (decimals > 0)
        out += dec + frac;
    return out;
}

QString formatLabel(const QString &pattern, double value, const QHash<QString, double> &fields)
{
    // For "{value|2.,}" the captures are 1 "value", 3 "2", 4 "." and 5 ",".
    static const QRegularExpression field(QStringLiteral("\\{(=\\{value\\}|[a-z]+)(\\|(\\d+)(.?)(.?))?\\}"));
    QString out;
    qsizetype last = 0;
    auto it = field.globalMatch(pattern);
    while (it.hasNext()) {
        const auto m = it.next();
        QString name = m.captured(1);
        if (name.startsWith(QLatin1Char('=')))
            name = QStringLiteral("value");
        double v = value;
        if (name != QLatin1String("value")) {
            // `last` stays where it is, so an unknown field is copied as written with the text
            // before the next known one.
            if (!fields.contains(name))
                continue;
            v = fields.value(name);
        }
        out += pattern.mid(last, m.capturedStart() - last);
        const int decimals = m.captured(3).isEmpty() ? -1 : m.captured(3).toInt();
        out += formatNumber(v, decimals, m.captured(4), m.captured(5));
        last = m.capturedEnd();
    }
    out += pattern.mid(last);
    return out;
}

bool writeImage(const QImage &image, const QString &pathIn, ImageFormat format, WriteMode, QString *error)
{
    QString path = pathIn;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString suffix = QFileInfo(path).suffix().toLower();
    const char *fmt = "PNG";
    QImage img = image;
    if (format == ImageFormat::ByExtension
        && (suffix == QLatin1String("bmp") || suffix == QLatin1String("jpg")
            || suffix == QLatin1String("jpeg"))) {
        fmt = suffix == QLatin1String("bmp") ? "BMP" : "JPEG";
        QImage flat(img.size(), QImage::Format_RGB32);
        // BMP and JPEG are written without transparency, so the picture is laid on white first.
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, img);
        p.end();
        img = flat;
    }
    const auto fail = [&] {
        if (error)
            *error = QStringLiteral("No se puede guardar la imagen '%1'").arg(pathIn);
        return false;
    };
    // In the target's own folder, so that the rename stays within one file system. Until it
    // succeeds, auto-removal deletes the temporary file on each failure.
    QTemporaryFile tmp(QFileInfo(path).absolutePath() + QStringLiteral("/.imgXXXXXX"));
    tmp.setAutoRemove(true);
    if (!tmp.open() || !img.save(&tmp, fmt))
        return fail();
    tmp.close();
    // Qt's rename does not replace an existing file, so the earlier one has to go first.
    QFile::remove(path);
    if (!tmp.rename(path))
        return fail();
    // The object now carries the final name; with auto-removal left on, its destructor would
    // delete the finished picture.
    tmp.setAutoRemove(false);
    return true;
}

} // namespace charts
