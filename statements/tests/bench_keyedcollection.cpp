// Speed of the keyed look-up: 1,000,000 look-ups over the 33 projection
// definition keys of an account, spelt as registered and in other letter
// cases. Built, not run by CTest.
#include "common/tests/support/testenvironment.h"
#include "statements/definicionproyeccion.h"
#include "statements/keyedcollection.h"

#include <QtTest>

#include <span>

using statements::KeyedCollection;

class BenchKeyedCollection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void lookUpMillion_data();
    void lookUpMillion();

private:
    KeyedCollection<statements::c_Definicion_Proyeccion> m_coleccion;
    QStringList m_registradas;
    QStringList m_buscadas; // in other letter cases
};

void BenchKeyedCollection::initTestCase()
{
    // The order of the three tables fixes the index of each key: 0 to 24 operating, 25 and 26
    // financial income, 27 to 32 financial expenses.
    for (const auto tabla :
         { statements::tablaOperacionesContinuadas(), statements::tablaIngresosFinancieros(),
           statements::tablaGastosFinancieros() }) {
        for (const statements::RegistroDefinicion &r : tabla) {
            m_coleccion.Add(std::make_shared<statements::c_Definicion_Proyeccion>(), r.VarKey.toString());
            m_registradas << r.VarKey.toString();
            // The size before the append picks the spelling: key 0 goes in lower case, key 1 in
            // upper case, and so on in turn.
            m_buscadas << (m_buscadas.size() % 2 ? r.VarKey.toString().toUpper()
                                                 : r.VarKey.toString().toLower());
        }
    }
    // 25 + 2 + 6 keys. The look-up loop relies on this number as its modulus.
    QCOMPARE(m_coleccion.Count(), 33);
}

void BenchKeyedCollection::lookUpMillion_data()
{
    QTest::addColumn<bool>("otrasLetras");
    QTest::addColumn<bool>("item"); // the throwing form, which hands out a shared pointer
    QTest::newRow("find, as registered") << false << false;
    QTest::newRow("find, in other letter cases") << true << false;
    QTest::newRow("Item, in other letter cases") << true << true;
}

void BenchKeyedCollection::lookUpMillion()
{
    QFETCH(bool, otrasLetras);
    QFETCH(bool, item);
    const QStringList &claves = otrasLetras ? m_buscadas : m_registradas;
    // Reset again inside the measured block, since QBENCHMARK may run that block several times and
    // the count would otherwise pile up.
    qint64 encontradas = 0;
    QBENCHMARK
    {
        encontradas = 0;
        for (int i = 0; i < 1000000; ++i) {
            const QString &clave = claves.at(i % 33);
            // Counting the hits uses each result, so the look-up cannot be dropped as dead code.
            encontradas += (item ? m_coleccion.Item(clave).get() : m_coleccion.find(clave)) != nullptr;
        }
    }
    QCOMPARE(encontradas, 1000000);
}

VENNICK_TEST_MAIN(BenchKeyedCollection)
#include "bench_keyedcollection.moc"
