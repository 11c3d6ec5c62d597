// Build tool: writes the rows of the local report database's table tstudent,
// the two-sided 5 % critical value of Student's t (its 0.975 quantile) for
// 1 to 1000 degrees of freedom, as an SQL script that vennick-makedb runs
// after the tables. The quantiles are Boost.Math's, written with 17
// significant digits so that the file gives back the same doubles.
//
//   vennick-maketstudent <output.sql>

#include <QCoreApplication>
#include <QSaveFile>
#include <QString>

#include <boost/math/distributions/students_t.hpp>

#include <cstdio>
#include <exception>

namespace {

constexpr int kFewestDegrees = 1;
constexpr int kMostDegrees = 1000;
constexpr double kProbability = 0.975;

void fail(const QString &text)
{
    std::fprintf(stderr, "vennick-maketstudent: %s\n", qPrintable(text));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        fail(QStringLiteral("usage: vennick-maketstudent <output.sql>"));
        return 2;
    }
    QString text = QStringLiteral(
                       "-- Made at build time by vennick-maketstudent: the 0.975 quantile of Student's t\n"
                       "-- for %1 to %2 degrees of freedom (table tstudent of the local report database).\n")
                       .arg(kFewestDegrees)
                       .arg(kMostDegrees);
    try {
        for (int gl = kFewestDegrees; gl <= kMostDegrees; ++gl) {
            const boost::math::students_t_distribution<double> t(gl);
            const double value = boost::math::quantile(t, kProbability);
            text += QStringLiteral("INSERT INTO tstudent (gl, t025) VALUES (%1, %2);\n")
                        .arg(gl)
                        .arg(QString::number(value, 'g', 17));
        }
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
        return 1;
    }
    QSaveFile f(args.at(0));
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
        fail(QStringLiteral("cannot write %1").arg(args.at(0)));
        return 1;
    }
    return 0;
}
