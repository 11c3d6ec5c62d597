// The seeded source: a sequence of its own that starts where a freshly
// started program's fixed-seed source starts, whatever was drawn before.
#include "common/randomsource.h"
#include "common/tests/support/testenvironment.h"
#include "common/uniformsource.h"

#include <QtTest>

#include <atomic>
#include <thread>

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
    void aBatchDrawsTheSameSequence_data();
    void aBatchDrawsTheSameSequence();
    void anotherThreadDrawsAfterTheBatch();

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

void TestUniformSource::aBatchDrawsTheSameSequence_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("nested");
    QTest::newRow("mixed") << kMixed << false;
    QTest::newRow("past the first block") << QString(700, u's') << false;
    QTest::newRow("a batch inside a batch") << kMixed << true;
}

void TestUniformSource::aBatchDrawsTheSameSequence()
{
    QFETCH(QString, pattern);
    QFETCH(bool, nested);
    RandomSource::resetForTests();
    const QList<double> plain = drawn(common::fixedSeedSource(), pattern + pattern);
    RandomSource::resetForTests();
    QList<double> batched;
    {
        const UniformSource::Batch batch(common::fixedSeedSource());
        batched << drawn(common::fixedSeedSource(), pattern);
        if (nested) {
            const UniformSource::Batch inner(common::fixedSeedSource());
            batched << drawn(common::fixedSeedSource(), pattern.left(2));
        } else {
            batched << drawn(common::fixedSeedSource(), pattern.left(2));
        }
        // The class's own draws on this thread go on in the same order.
        for (const QChar kind : pattern.mid(2))
            batched << (kind == u's' ? double(RandomSource::nextSingle()) : RandomSource::nextDouble());
    }
    QCOMPARE(batched, plain);
    // After the batch the draws go on from where it left.
    RandomSource::resetForTests();
    const QList<double> longer = drawn(common::fixedSeedSource(), pattern + pattern + u's');
    RandomSource::resetForTests();
    {
        const UniformSource::Batch batch(common::fixedSeedSource());
        drawn(common::fixedSeedSource(), pattern + pattern);
    }
    QCOMPARE(drawn(common::fixedSeedSource(), QStringLiteral("s")), longer.mid(longer.size() - 1));
}

void TestUniformSource::anotherThreadDrawsAfterTheBatch()
{
    RandomSource::resetForTests();
    const QList<double> plain = drawn(common::fixedSeedSource(), QStringLiteral("ssss"));
    RandomSource::resetForTests();
    std::atomic<bool> started { false };
    double fromThread = -1;
    QList<double> fromBatch;
    std::thread other;
    {
        const UniformSource::Batch batch(common::fixedSeedSource());
        fromBatch << drawn(common::fixedSeedSource(), QStringLiteral("ss"));
        other = std::thread([&] {
            started = true;
            fromThread = common::fixedSeedSource().nextSingle();
        });
        while (!started)
            std::this_thread::yield();
        // The other thread waits for the batch to end.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        fromBatch << drawn(common::fixedSeedSource(), QStringLiteral("s"));
    }
    other.join();
    QCOMPARE(fromBatch, plain.first(3));
    QCOMPARE(fromThread, plain.at(3));
}

VENNICK_TEST_MAIN(TestUniformSource)
#include "tst_uniformsource.moc"
