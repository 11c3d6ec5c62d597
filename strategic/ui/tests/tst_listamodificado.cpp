/*
 * Pins down how a text such as "@NPA3@npbi@" works as a set of codes, where an @ opens the list
 * and closes each code. Qt Test runs a slot once for each row its _data partner fills in; the slot
 * fetches the columns by name, makes one call and compares what comes back. The rows hold the
 * lookup, the removal and the adding to the same reading: a code matches as a whole, and "@" is a
 * list without codes.
 */
#include "common/tests/support/testenvironment.h"
#include "strategic/ui/listamodificado.h"

#include <QTest>

using namespace strategic;

class TestListaModificado : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contains_data();
    void contains();
    void remove_data();
    void remove();
    void add_data();
    void add();
};

void TestListaModificado::contains_data()
{
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<bool>("listado");
    QTest::newRow("listed") << "@NPA3@npbi@"
                            << "npbi" << true;
    QTest::newRow("case folded") << "@NPA3@"
                                 << "npa3" << true;
    // "npbvi" begins "npbvii", so a search for "@npbvi" alone would hit; the closing @ has to be
    // part of the match.
    QTest::newRow("prefix of a longer code") << "@npbvii@"
                                             << "npbvi" << false;
    QTest::newRow("empty list") << ""
                                << "npbi" << false;
    QTest::newRow("only @") << "@"
                            << "npbi" << false;
    // Between the two marks of "@@" stands an empty text, which a bare search for @ + code + @
    // would report as listed.
    QTest::newRow("empty code") << "@@"
                                << "" << false;
}

void TestListaModificado::contains()
{
    QFETCH(QString, lista);
    QFETCH(QString, codigo);
    QFETCH(bool, listado);
    QCOMPARE(listaContiene(lista, codigo), listado);
}

void TestListaModificado::remove_data()
{
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("resultado");
    QTest::newRow("the longer code stays") << "@npbvi@npbvii@"
                                           << "npbvi"
                                           << "@npbvii@";
    QTest::newRow("last code") << "@NPA3@"
                               << "NPA3"
                               << "@";
    QTest::newRow("case folded") << "@NPA3@npbi@"
                                 << "npa3"
                                 << "@npbi@";
    // Both entries share the middle @. One pass replacing "@a@" by "@" would use it up and leave
    // "@a@".
    QTest::newRow("listed twice") << "@a@a@"
                                  << "a"
                                  << "@";
    QTest::newRow("not listed") << "@npbvii@"
                                << "npbvi"
                                << "@npbvii@";
}

void TestListaModificado::remove()
{
    QFETCH(QString, lista);
    QFETCH(QString, codigo);
    QFETCH(QString, resultado);
    QCOMPARE(listaQuitar(lista, codigo), resultado);
}

void TestListaModificado::add_data()
{
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("resultado");
    QTest::newRow("to @") << "@"
                          << "NPA3"
                          << "@NPA3@";
    QTest::newRow("once however often") << "@NPA3@"
                                        << "NPA3"
                                        << "@NPA3@";
    // The empty text lacks the opening @, so adding must supply it as well as the closing one.
    QTest::newRow("empty list") << ""
                                << "npbi"
                                << "@npbi@";
    QTest::newRow("beside a longer code") << "@npbvii@"
                                          << "npbvi"
                                          << "@npbvii@npbvi@";
}

void TestListaModificado::add()
{
    QFETCH(QString, lista);
    QFETCH(QString, codigo);
    QFETCH(QString, resultado);
    QCOMPARE(listaAnadir(lista, codigo), resultado);
}

VENNICK_TEST_MAIN(TestListaModificado)
#include "tst_listamodificado.moc"
