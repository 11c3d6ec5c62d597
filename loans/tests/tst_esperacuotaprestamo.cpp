// The bounded wait after a saved loan, driven try by try as the caller's
// timer would: the stored instalment read through a scripted reader.
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "loans/esperacuotaprestamo.h"

#include <QtTest>

#include <optional>
#include <stdexcept>

using loans::EsperaCuotaPrestamo;
using Resultado = EsperaCuotaPrestamo::Resultado;

// Makes the enum known to QMetaType, through which the data columns store the expected results and
// QFETCH reads them back.
Q_DECLARE_METATYPE(EsperaCuotaPrestamo::Resultado)

namespace {

const QString kAgotada
    = QStringLiteral("Error en Guardar Prestamo: No se ha encontrado la cuota del préstamo guardado.");

// A reader that finds nothing until its `aparece`-th call (0: never), then
// the stored `cuota`; it counts its calls and keeps the key it was asked for.
struct Lector
{
    // Calls are counted from 1: with 4, calls 1 to 3 find nothing and call 4 and later ones return
    // `cuota`.
    int aparece = 0;
    double cuota = 0.0;
    int llamadas = 0;
    qint64 clave = -1;

    EsperaCuotaPrestamo::LeerCuota funcion()
    {
        // The lambda captures this object itself, so a Lector must stay in place for as long as a
        // wait can call it; the tests declare it before the wait, which is therefore destroyed
        // first.
        return [this](qint64 idprestamo) -> std::optional<double> {
            ++llamadas;
            clave = idprestamo;
            if (aparece == 0 || llamadas < aparece)
                return std::nullopt;
            return cuota;
        };
    }
};

// Tries until the wait ends (with a safety stop), as the timer would.
QList<Resultado> hastaElFinal(EsperaCuotaPrestamo &espera, common::MessageService &mensajes)
{
    QList<Resultado> resultados;
    // The stop at 50 lies well above the ten tries a wait may take. If a wait never ended, the
    // list would come back with 50 results and fail the comparisons instead of hanging the run. A
    // wait that is not active gives an empty list, so callers that use last() must start it first.
    while (espera.activa() && resultados.size() < 50)
        resultados << espera.intentar(mensajes);
    return resultados;
}

} // namespace

class TestEsperaCuotaPrestamo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void triesUntilFoundOrExhausted_data();
    void triesUntilFoundOrExhausted();
    void instalmentsWithinTheTolerance_data();
    void instalmentsWithinTheTolerance();
    void aFailingReadEndsTheWait();
    void anEndedWaitReadsNoMore();
    void aNewWaitStartsAfresh();
};

void TestEsperaCuotaPrestamo::triesUntilFoundOrExhausted_data()
{
    QTest::addColumn<int>("aparece");
    QTest::addColumn<int>("intentos");
    QTest::addColumn<Resultado>("final");
    QTest::addColumn<QStringList>("mensajes");
    // The rows close in on the limit from both sides: an instalment that appears on call 10 is
    // still found, while one due on call 11 is never read because the wait gives up after 10. Only
    // the exhausted rows expect a message.
    QTest::newRow("there at the first try") << 1 << 1 << Resultado::Encontrada << QStringList();
    QTest::newRow("there at the fourth try") << 4 << 4 << Resultado::Encontrada << QStringList();
    QTest::newRow("there at the last try") << 10 << 10 << Resultado::Encontrada << QStringList();
    QTest::newRow("one try too late") << 11 << 10 << Resultado::Agotada << QStringList { kAgotada };
    QTest::newRow("never there") << 0 << 10 << Resultado::Agotada << QStringList { kAgotada };
}

void TestEsperaCuotaPrestamo::triesUntilFoundOrExhausted()
{
    QFETCH(int, aparece);
    QFETCH(int, intentos);
    QFETCH(Resultado, final);
    QFETCH(QStringList, mensajes);
    common::MessageRecorder grabadora;
    // Sets `aparece` and `cuota` and leaves the call count at 0 and the key at -1. The stored
    // value equals the expected one, so only the moment it appears decides the result.
    Lector lector { aparece, 659.96 };
    EsperaCuotaPrestamo espera;
    espera.empezar(77, 659.96, lector.funcion());
    QVERIFY(espera.activa());

    const QList<Resultado> resultados = hastaElFinal(espera, grabadora);
    QCOMPARE(resultados.size(), intentos);
    // Every try before the last must ask for another one: 4 tries check results 0 to 2, and a
    // single try checks none here.
    for (int k = 0; k < intentos - 1; ++k)
        QCOMPARE(resultados.at(k), Resultado::Esperar);
    QCOMPARE(resultados.last(), final);
    QCOMPARE(espera.intentos(), intentos);
    QCOMPARE(lector.llamadas, intentos);
    // The key starts at -1, so 77 can only have come from the wait passing on the loan id given to
    // empezar.
    QCOMPARE(lector.clave, qint64(77));
    QVERIFY(!espera.activa());
    QCOMPARE(grabadora.texts(), mensajes);
    if (!mensajes.isEmpty())
        QCOMPARE(grabadora.last().icon, common::MessageIcon::Critical);
}

void TestEsperaCuotaPrestamo::instalmentsWithinTheTolerance_data()
{
    QTest::addColumn<double>("guardada");
    QTest::addColumn<double>("calculada");
    QTest::addColumn<bool>("misma");
    QTest::newRow("equal") << 659.96 << 659.96 << true;
    // Differences of 0.00004 pass and 0.00006 fail in both directions, which puts the limit
    // between them without testing a value exactly on it, where binary rounding of the doubles
    // could tip the result.
    QTest::newRow("stored rounded up, 0.00004 off") << 659.9600 << 659.95996 << true;
    QTest::newRow("stored rounded down, 0.00004 off") << 659.9600 << 659.96004 << true;
    QTest::newRow("0.00006 above") << 659.96006 << 659.96 << false;
    QTest::newRow("0.00006 below") << 659.95994 << 659.96 << false;
    QTest::newRow("another loan's instalment") << 700.0 << 659.96 << false;
    // Zero gets no special treatment: it is 0.0001 away from the expected value, more than the
    // tolerance, and so is a different instalment.
    QTest::newRow("zero against a small one") << 0.0 << 0.0001 << false;
}

void TestEsperaCuotaPrestamo::instalmentsWithinTheTolerance()
{
    QFETCH(double, guardada);
    QFETCH(double, calculada);
    QFETCH(bool, misma);
    QCOMPARE(EsperaCuotaPrestamo::mismaCuota(guardada, calculada), misma);

    // A stored instalment that is there from the start: found at once when
    // it is the same, never otherwise.
    common::MessageRecorder grabadora;
    // The reader answers from its first call, so a wrong value is really read and compared. The
    // wait must treat it like a missing one and go on to the last try.
    Lector lector { 1, guardada };
    EsperaCuotaPrestamo espera;
    espera.empezar(5, calculada, lector.funcion());
    const QList<Resultado> resultados = hastaElFinal(espera, grabadora);
    QCOMPARE(resultados.last(), misma ? Resultado::Encontrada : Resultado::Agotada);
    QCOMPARE(espera.intentos(), misma ? 1 : EsperaCuotaPrestamo::MaximoIntentos);
}

void TestEsperaCuotaPrestamo::aFailingReadEndsTheWait()
{
    common::MessageRecorder grabadora;
    int llamadas = 0;
    EsperaCuotaPrestamo espera;
    espera.empezar(3, 100.0, [&](qint64) -> std::optional<double> {
        // The first read finds nothing and the second throws. The wait has to catch the exception,
        // put its text after the usual prefix and end with Fallo, so nothing escapes to the timer.
        if (++llamadas == 2)
            throw std::runtime_error("tabla bloqueada");
        return std::nullopt;
    });
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    QCOMPARE(hastaElFinal(espera, grabadora), (QList<Resultado> { Resultado::Esperar, Resultado::Fallo }));
    QCOMPARE(llamadas, 2);
    QCOMPARE(grabadora.texts(), QStringList { QStringLiteral("Error en Guardar Prestamo: tabla bloqueada") });
    QCOMPARE(grabadora.last().icon, common::MessageIcon::Critical);
}

void TestEsperaCuotaPrestamo::anEndedWaitReadsNoMore()
{
    // A stray timer tick after the end, or after a cancel, reads nothing
    // and says nothing.
    common::MessageRecorder grabadora;
    Lector lector;
    EsperaCuotaPrestamo espera;
    // A wait that was never started already answers Agotada; the message count of 1 further down
    // shows that this call reported nothing.
    QCOMPARE(espera.intentar(grabadora), Resultado::Agotada);
    espera.empezar(9, 1.0, lector.funcion());
    hastaElFinal(espera, grabadora);
    // The default reader never finds anything, so the wait above used up all its tries. This
    // further call must add neither a read nor a second message.
    QCOMPARE(espera.intentar(grabadora), Resultado::Agotada);
    QCOMPARE(lector.llamadas, EsperaCuotaPrestamo::MaximoIntentos);
    QCOMPARE(grabadora.count(), 1);

    // The same reader is used again and its count runs on: one try before the cancel makes
    // MaximoIntentos + 1, and the try after it adds nothing. Cancelling is silent, so the message
    // count stays at 1.
    espera.empezar(9, 1.0, lector.funcion());
    QCOMPARE(espera.intentar(grabadora), Resultado::Esperar);
    espera.cancelar();
    QVERIFY(!espera.activa());
    QCOMPARE(espera.intentar(grabadora), Resultado::Agotada);
    QCOMPARE(lector.llamadas, EsperaCuotaPrestamo::MaximoIntentos + 1);
    QCOMPARE(grabadora.count(), 1);
}

void TestEsperaCuotaPrestamo::aNewWaitStartsAfresh()
{
    // A second save while the first wait runs: the count starts again and
    // only the new loan's instalment ends it.
    common::MessageRecorder grabadora;
    Lector primero;
    Lector segundo { 2, 250.5 };
    EsperaCuotaPrestamo espera;
    espera.empezar(1, 100.0, primero.funcion());
    // Six of the ten tries are spent without ending the wait. The second wait needs only two more,
    // which would fit in the remaining four, so it is the check for 0 tries below that proves the
    // restart.
    for (int k = 0; k < 6; ++k)
        QCOMPARE(espera.intentar(grabadora), Resultado::Esperar);
    espera.empezar(2, 250.5, segundo.funcion());
    QCOMPARE(espera.intentos(), 0);
    QCOMPARE(hastaElFinal(espera, grabadora),
             (QList<Resultado> { Resultado::Esperar, Resultado::Encontrada }));
    // The first reader stays at its 6 calls: starting again replaced it, and the second wait never
    // went back to it.
    QCOMPARE(primero.llamadas, 6);
    QCOMPARE(segundo.clave, qint64(2));
    QVERIFY(grabadora.texts().isEmpty());
}

VENNICK_TEST_MAIN(TestEsperaCuotaPrestamo)
#include "tst_esperacuotaprestamo.moc"
