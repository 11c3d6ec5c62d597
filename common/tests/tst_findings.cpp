// The findings sink the engines report through: the in-memory sink keeps
// number and text in order, and the current sink can be replaced and falls
// back to the default. The filter of a run lists each distinct finding once
// while held.
#include "common/findings.h"
#include "common/findingsfilter.h"
#include "common/tests/support/testenvironment.h"

#include <QtTest>

using common::Findings;
using common::FindingsFilter;
using common::MemoryFindings;

using Lista = QList<MemoryFindings::Finding>;

namespace {

// Gives lists in the form (4, "margen"), (9, "") for the failure message of the filter test.
QString describir(const Lista &l)
{
    QStringList partes;
    for (const MemoryFindings::Finding &f : l)
        partes << QStringLiteral("(%1, \"%2\")").arg(f.numero).arg(f.texto);
    return partes.join(QStringLiteral(", "));
}

} // namespace

// The current sink is shared by the whole process, so a test that installs one has to leave the
// default in force again. The filter tests avoid this by giving the filter a local sink as its
// base.
class TestFindings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void memorySinkKeepsFindingsInOrder();
    void currentSinkCanBeReplaced();
    void destroyedSinkUninstallsItself();
    void filterPassesEachDistinctFindingOnceWhileHeld_data();
    void filterPassesEachDistinctFindingOnceWhileHeld();
    void filterReleaseForgetsTheFindingsSeen();
    void filterAnswersHayErrorOfItsBase();
};

void TestFindings::memorySinkKeepsFindingsInOrder()
{
    MemoryFindings sink;
    QVERIFY(!sink.HayError());
    // Number 10 comes twice and around 20, so a sink that sorted, or that kept one finding per
    // number, would fail the comparison. The empty text checks that a finding without words counts
    // too.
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
    // The default sink outlives each test and could hold findings from earlier ones, which would
    // upset the counts below.
    common::defaultFindings().clear();
    QCOMPARE(common::findings(), static_cast<Findings *>(&common::defaultFindings()));

    MemoryFindings mine;
    // Null as the previous sink means none was installed, although findings() answers with the
    // default in that state.
    QCOMPARE(common::setFindings(&mine), nullptr);
    common::findings()->AñadirError(7, QStringLiteral("a"));
    QVERIFY(mine.HayError());
    QVERIFY2(!common::defaultFindings().HayError(),
             "the default sink got a finding meant for the installed one");

    // Passing null takes the installed sink out and returns it. From here on findings go to the
    // default, so mine stays at one.
    QCOMPARE(common::setFindings(nullptr), static_cast<Findings *>(&mine));
    common::findings()->AñadirError(8, QStringLiteral("b"));
    QCOMPARE(mine.count(), 1);
    QCOMPARE(common::defaultFindings().count(), 1);
    // Leaves the default sink empty for whatever runs next.
    common::defaultFindings().clear();
}

void TestFindings::destroyedSinkUninstallsItself()
{
    {
        // The sink is still installed when the block ends. If its destructor did not take it out,
        // findings() would answer with a pointer to a destroyed object.
        MemoryFindings temporary;
        common::setFindings(&temporary);
    }
    QCOMPARE(common::findings(), static_cast<Findings *>(&common::defaultFindings()));
}

// Two findings are the same only if number and text both match. The rows therefore vary one of
// them at a time, and one row without hold shows that repeats are dropped only while held.
void TestFindings::filterPassesEachDistinctFindingOnceWhileHeld_data()
{
    QTest::addColumn<bool>("retenido");
    QTest::addColumn<Lista>("añadidos");
    QTest::addColumn<Lista>("esperados");

    const MemoryFindings::Finding a { 4, QStringLiteral("margen") };
    const MemoryFindings::Finding b { 9, QString() };
    const MemoryFindings::Finding aOtroTexto { 4, QStringLiteral("otro") };
    QTest::newRow("not held, every repeat passes") << false << Lista { a, a, b, a } << Lista { a, a, b, a };
    QTest::newRow("held, repeats of one finding pass once") << true << Lista { a, a, a } << Lista { a };
    QTest::newRow("held, first-seen order kept") << true << Lista { b, a, b, a } << Lista { b, a };
    QTest::newRow("held, same code with another text passes")
        << true << Lista { a, aOtroTexto, a, aOtroTexto } << Lista { a, aOtroTexto };
    QTest::newRow("held, same text with another code passes")
        << true << Lista { b, { 10, QString() }, b } << Lista { b, { 10, QString() } };
}

void TestFindings::filterPassesEachDistinctFindingOnceWhileHeld()
{
    QFETCH(bool, retenido);
    QFETCH(Lista, añadidos);
    QFETCH(Lista, esperados);
    // The filter keeps working through this sink, so the base is declared first and destroyed
    // last.
    MemoryFindings base;
    FindingsFilter filtro(base);
    if (retenido)
        filtro.hold();
    QCOMPARE(filtro.isHeld(), retenido);
    for (const MemoryFindings::Finding &f : añadidos)
        filtro.AñadirError(f.numero, f.texto);
    // The lists are compared with == inside QVERIFY2 so that the message can show what was added
    // and what arrived. Passing all three texts to one arg call keeps a percent sign in a finding
    // from being taken for a placeholder.
    QVERIFY2(
        base.findings() == esperados,
        qPrintable(QStringLiteral("added %1, held %2: the base got %3")
                       .arg(describir(añadidos), retenido ? u"yes" : u"no", describir(base.findings()))));
}

void TestFindings::filterReleaseForgetsTheFindingsSeen()
{
    MemoryFindings base;
    FindingsFilter filtro(base);
    filtro.hold();
    filtro.AñadirError(4, QStringLiteral("x"));
    filtro.AñadirError(4, QStringLiteral("x"));
    // Of the two findings added while held, one reached the base. Release also forgets it, and the
    // two added next both pass, which makes three.
    filtro.release();
    QVERIFY(!filtro.isHeld());
    // Released, repeats pass again.
    filtro.AñadirError(4, QStringLiteral("x"));
    filtro.AñadirError(4, QStringLiteral("x"));
    QCOMPARE(base.count(), 3);
    // Held again, the finding of the earlier hold counts as new.
    filtro.hold();
    // Holding twice in a row is the same as holding once: of the next two findings one passes, so
    // the count goes from 3 to 4.
    filtro.hold();
    filtro.AñadirError(4, QStringLiteral("x"));
    filtro.AñadirError(4, QStringLiteral("x"));
    QCOMPARE(base.count(), 4);
}

// The filter keeps no answer of its own and asks its base each time. What it has seen while held
// decides only what it lets through.
void TestFindings::filterAnswersHayErrorOfItsBase()
{
    MemoryFindings base;
    FindingsFilter filtro(base);
    QVERIFY(!filtro.HayError());
    // A finding the base got directly counts for the filter.
    base.AñadirError(1, QString());
    QVERIFY(filtro.HayError());
    // A base emptied says no, though the filter has seen the finding.
    filtro.hold();
    // This one is new and reaches the base, so without the clear that follows the answer would be
    // yes.
    filtro.AñadirError(2, QString());
    base.clear();
    QVERIFY(!filtro.HayError());
    // Its repeat is dropped, so nothing reaches the base.
    filtro.AñadirError(2, QString());
    QVERIFY(!filtro.HayError());
    QCOMPARE(&filtro.base(), static_cast<Findings *>(&base));
}

VENNICK_TEST_MAIN(TestFindings)
#include "tst_findings.moc"
