// The findings sink the engines report through: the in-memory sink keeps
// number and text in order, and the current sink can be replaced and falls
// back to the default.
#include "common/findings.h"
#include "common/tests/support/testenvironment.h"

#include <QtTest>

using common::Findings;
using common::MemoryFindings;

class TestFindings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void memorySinkKeepsFindingsInOrder();
    void currentSinkCanBeReplaced();
    void destroyedSinkUninstallsItself();
};

void TestFindings::memorySinkKeepsFindingsInOrder()
{
    MemoryFindings sink;
    QVERIFY(!sink.HayError());
    sink.AñadirError(10, QStringLiteral("x"));
    sink.AñadirError(20, QString());
    sink.AñadirError(10, QStringLiteral("y"));
    QVERIFY(sink.HayError());
    const QList<MemoryFindings::Finding> expected { { 10, QStringLiteral("x") },
                                                    { 20, QString() },
                                                    { 10, QStringLiteral("y") } };
    QCOMPARE(sink.findings(), expected);
    sink.clear();
    QVERIFY(!sink.HayError());
    QCOMPARE(sink.count(), 0);
}

void TestFindings::currentSinkCanBeReplaced()
{
    common::defaultFindings().clear();
    QCOMPARE(common::findings(), static_cast<Findings *>(&common::defaultFindings()));

    MemoryFindings mine;
    QCOMPARE(common::setFindings(&mine), nullptr);
    common::findings()->AñadirError(7, QStringLiteral("a"));
    QVERIFY(mine.HayError());
    QVERIFY2(!common::defaultFindings().HayError(),
             "the default sink got a finding meant for the installed one");

    QCOMPARE(common::setFindings(nullptr), static_cast<Findings *>(&mine));
    common::findings()->AñadirError(8, QStringLiteral("b"));
    QCOMPARE(mine.count(), 1);
    QCOMPARE(common::defaultFindings().count(), 1);
    common::defaultFindings().clear();
}

void TestFindings::destroyedSinkUninstallsItself()
{
    {
        MemoryFindings temporary;
        common::setFindings(&temporary);
    }
    QCOMPARE(common::findings(), static_cast<Findings *>(&common::defaultFindings()));
}

VENNICK_TEST_MAIN(TestFindings)
#include "tst_findings.moc"
