// One valuation at a time: a second start while one is held is refused with
// its message, and the guard goes with its scope, also on an exception.
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "valuation/engine/guardavaloracion.h"

#include <QtTest>

#include <stdexcept>

using valuation::GuardaValoracion;

namespace {

// Compared verbatim with the recorded texts, so a change to the guard's wording has to be made
// here too.
const QString kEnCurso = QStringLiteral("Ya hay una valoración en curso. Espere a que termine.");

} // namespace

// Q_OBJECT is declared in a .cpp file, so the matching .moc has to be included at the end.
class TestGuardaValoracion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartIsRefusedWhileOneIsHeld();
    void releasedWhenItsScopeEnds();
    void releasedOnAnException();
};

void TestGuardaValoracion::secondStartIsRefusedWhileOneIsHeld()
{
    common::MessageRecorder mensajes;
    {
        GuardaValoracion primera(mensajes);
        QVERIFY(primera.acquired());
        QVERIFY(GuardaValoracion::held());
        QCOMPARE(mensajes.count(), 0);
        {
            GuardaValoracion segunda(mensajes);
            QVERIFY(!segunda.acquired());
        }
        // The refused guard leaves the first one held.
        QVERIFY(GuardaValoracion::held());
        // Tried after segunda is destroyed: if a refused guard released the hold in its
        // destructor, this one would acquire.
        GuardaValoracion tercera(mensajes);
        QVERIFY(!tercera.acquired());
    }
    // One message per refusal, from segunda and tercera; primera added none.
    QCOMPARE(mensajes.texts(), (QStringList { kEnCurso, kEnCurso }));
    for (const common::MessageRecorder::Record &r : mensajes.records()) {
        QCOMPARE(r.icon, common::MessageIcon::Exclamation);
        QCOMPARE(r.buttons, common::MessageButtons::OkOnly);
    }
    // Locals are destroyed in reverse order, so tercera goes first and primera, the holder, last.
    QVERIFY(!GuardaValoracion::held());
}

void TestGuardaValoracion::releasedWhenItsScopeEnds()
{
    common::MessageRecorder mensajes;
    // The second pass can acquire only if the first pass's guard let go at the end of the loop
    // body.
    for (int vez = 0; vez < 2; ++vez) {
        GuardaValoracion guarda(mensajes);
        QVERIFY(guarda.acquired());
    }
    QVERIFY(!GuardaValoracion::held());
    QCOMPARE(mensajes.count(), 0);
}

void TestGuardaValoracion::releasedOnAnException()
{
    common::MessageRecorder mensajes;
    try {
        GuardaValoracion guarda(mensajes);
        QVERIFY(guarda.acquired());
        throw std::runtime_error("fallo a mitad de la valoración");
    } catch (const std::runtime_error &) { }
    // Stack unwinding destroyed guarda before the handler was entered.
    QVERIFY(!GuardaValoracion::held());
    // A fresh start must also succeed without a message, not just held() read false.
    GuardaValoracion despues(mensajes);
    QVERIFY(despues.acquired());
    QCOMPARE(mensajes.count(), 0);
}

VENNICK_TEST_MAIN(TestGuardaValoracion)
#include "tst_guardavaloracion.moc"
