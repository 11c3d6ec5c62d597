// The seeded source: a sequence of its own that starts where a freshly
// started program's fixed-seed source starts, whatever was drawn before.
#include "common/randomsource.h"
#include "common/tests/support/testenvironment.h"
#include "common/uniformsource.h"

#include <QtTest>

using common::RandomSource;
using common::SeededSource;
using common::UniformSource;

namespace {

// Draws one value per letter of `pattern`: 's' single, 'd' double.
QList<double> drawn(UniformSource &source, const QString &pattern)
{
    QList<double> values;
    for (const QChar kind : pattern)
        values << (kind == u's' ? double(source.nextSingle()) : source.nextDouble());
    return values;
}

const QString kMixed = QStringLiteral("sdssdds");

} // namespace

class TestUniformSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void drawsWhatAFreshProgramDrawsFirst();
    void followsTheProcessSequenceFromItsStart_data();
    void followsTheProcessSequenceFromItsStart();
    void twoSourcesDrawTheSameSequence();
    void independentOfTheProcessSequence();

private:
    // The process source's first draws in this fresh process.
    QList<double> m_atStart;
};

void TestUniformSource::initTestCase()
{
    m_atStart = drawn(common::fixedSeedSource(), kMixed);
}

void TestUniformSource::drawsWhatAFreshProgramDrawsFirst()
{
    SeededSource source;
    QCOMPARE(drawn(source, kMixed), m_atStart);
}

void TestUniformSource::followsTheProcessSequenceFromItsStart_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("singles") << QStringLiteral("ssssssss");
    QTest::newRow("doubles") << QStringLiteral("dddd");
    QTest::newRow("a double after a single") << QStringLiteral("sdsdsd");
    // Past the generator's first block of 624 words.
    QTest::newRow("past the first block") << QString(700, u'd');
}

void TestUniformSource::followsTheProcessSequenceFromItsStart()
{
    QFETCH(QString, pattern);
    RandomSource::resetForTests();
    const QList<double> process = drawn(common::fixedSeedSource(), pattern);
    SeededSource source;
    QCOMPARE(drawn(source, pattern), process);
}

void TestUniformSource::twoSourcesDrawTheSameSequence()
{
    SeededSource a;
    SeededSource b;
    // Interleaved: neither advances the other.
    QList<double> fromA;
    QList<double> fromB;
    for (const QChar kind : kMixed) {
        const QString one(kind);
        fromA << drawn(a, one);
        fromB << drawn(b, one);
    }
    QCOMPARE(fromA, m_atStart);
    QCOMPARE(fromB, m_atStart);
}

void TestUniformSource::independentOfTheProcessSequence()
{
    // Draws on the process source before do not move a new source ...
    RandomSource::resetForTests();
    drawn(common::fixedSeedSource(), QStringLiteral("sdsds"));
    SeededSource source;
    QCOMPARE(drawn(source, kMixed), m_atStart);
    // ... and its draws do not move the process source.
    RandomSource::resetForTests();
    SeededSource other;
    drawn(other, QStringLiteral("ddddd"));
    QCOMPARE(drawn(common::fixedSeedSource(), kMixed), m_atStart);
}

VENNICK_TEST_MAIN(TestUniformSource)
#include "tst_uniformsource.moc"
