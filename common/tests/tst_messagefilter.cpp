// The message filter of long runs: while held, boxes with only an OK button
// are kept back, each distinct icon, title and text once, and shown in
// first-seen order on release; questions and input boxes pass at once.
#include "common/messagefilter.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"

#include <QtTest>

using namespace common;

namespace {

MessageRequest caja(MessageIcon icono, const QString &texto, const QString &titulo = QString(),
                    MessageButtons botones = MessageButtons::OkOnly)
{
    MessageRequest r;
    r.icon = icono;
    r.text = texto;
    r.title = titulo;
    r.buttons = botones;
    return r;
}

// What reached the base service: icon and text of each box, in order.
QStringList vistos(const MessageRecorder &base)
{
    QStringList v;
    for (const MessageRecorder::Record &r : base.records())
        v << QStringLiteral("%1:%2").arg(int(r.icon)).arg(r.text);
    return v;
}

} // namespace

class TestMessageFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void retenidasSeMuestranUnaVezAlSoltar_data();
    void retenidasSeMuestranUnaVezAlSoltar();
    void preguntasPasanEnSeguida();
    void sinRetenerPasaTodo();
    void destruirloSuelta();
    void pitidosPasanAunReteniendo();
    void primeraPasaRepeticionesNo();
};

void TestMessageFilter::retenidasSeMuestranUnaVezAlSoltar_data()
{
    QTest::addColumn<QList<MessageRequest>>("cajas");
    QTest::addColumn<QStringList>("esperadas");

    const MessageRequest aviso = caja(MessageIcon::Exclamation, QStringLiteral("Punto muerto N+2"));
    const MessageRequest error = caja(MessageIcon::Critical, QStringLiteral("Error en X: Desbordamiento"));
    QTest::newRow("a warning of every experiment, once")
        << QList<MessageRequest> { aviso, aviso, aviso }
        << QStringList { QStringLiteral("48:Punto muerto N+2") };
    QTest::newRow("first-seen order kept") << QList<MessageRequest> { error, aviso, error, aviso }
                                           << QStringList { QStringLiteral("16:Error en X: Desbordamiento"),
                                                            QStringLiteral("48:Punto muerto N+2") };
    QTest::newRow("same text under another icon is another box")
        << QList<MessageRequest> { aviso, caja(MessageIcon::Critical, aviso.text) }
        << QStringList { QStringLiteral("48:Punto muerto N+2"), QStringLiteral("16:Punto muerto N+2") };
    QTest::newRow("same text under another title is another box")
        << QList<MessageRequest> { aviso, caja(aviso.icon, aviso.text, QStringLiteral("Otro")) }
        << QStringList { QStringLiteral("48:Punto muerto N+2"), QStringLiteral("48:Punto muerto N+2") };
}

void TestMessageFilter::retenidasSeMuestranUnaVezAlSoltar()
{
    QFETCH(QList<MessageRequest>, cajas);
    QFETCH(QStringList, esperadas);
    MessageRecorder base;
    MessageFilter filtro(base);
    filtro.hold();
    for (const MessageRequest &r : cajas)
        QCOMPARE(filtro.message(r), MessageAnswer::Ok);
    QCOMPARE(base.count(), 0);
    QCOMPARE(filtro.kept().size(), esperadas.size());
    filtro.release();
    QCOMPARE(vistos(base), esperadas);
    // Released: the next box passes at once.
    filtro.message(caja(MessageIcon::Information, QStringLiteral("después")));
    QCOMPARE(base.count(), esperadas.size() + 1);
    QVERIFY(filtro.kept().isEmpty());
}

void TestMessageFilter::preguntasPasanEnSeguida()
{
    MessageRecorder base;
    base.queueAnswer(MessageAnswer::No);
    base.queueInput(QStringLiteral("respuesta"));
    MessageFilter filtro(base);
    filtro.hold();
    filtro.message(caja(MessageIcon::Exclamation, QStringLiteral("retenida")));
    QCOMPARE(filtro.message(
                 caja(MessageIcon::Question, QStringLiteral("¿Seguir?"), QString(), MessageButtons::YesNo)),
             MessageAnswer::No);
    InputRequest entrada;
    entrada.prompt = QStringLiteral("Nombre");
    QCOMPARE(filtro.inputBox(entrada), QStringLiteral("respuesta"));
    QCOMPARE(base.texts(), (QStringList { QStringLiteral("¿Seguir?"), QStringLiteral("Nombre") }));
    filtro.release();
    QCOMPARE(base.texts().last(), QStringLiteral("retenida"));
}

void TestMessageFilter::sinRetenerPasaTodo()
{
    MessageRecorder base;
    MessageFilter filtro(base);
    const MessageRequest aviso = caja(MessageIcon::Exclamation, QStringLiteral("aviso"));
    filtro.message(aviso);
    filtro.message(aviso);
    QCOMPARE(base.count(), 2);
    filtro.release();
    QCOMPARE(base.count(), 2);
}

// A beep is no box: it sounds through the base service even while boxes
// are kept back.
void TestMessageFilter::pitidosPasanAunReteniendo()
{
    MessageRecorder base;
    MessageFilter filtro(base);
    filtro.hold();
    filtro.beep();
    QCOMPARE(base.beepCount(), 1);
    QCOMPARE(base.count(), 0);
}

void TestMessageFilter::destruirloSuelta()
{
    MessageRecorder base;
    {
        MessageFilter filtro(base);
        filtro.hold();
        filtro.message(caja(MessageIcon::Critical, QStringLiteral("pendiente")));
        QCOMPARE(base.count(), 0);
    }
    QCOMPARE(base.texts(), QStringList { QStringLiteral("pendiente") });
}

// The second mode: the first of each distinct box reaches the base at once
// (with its answer), repeats are dropped; questions still pass every time;
// a release forgets what was seen and keeps nothing back.
void TestMessageFilter::primeraPasaRepeticionesNo()
{
    MessageRecorder base;
    MessageFilter filtro(base);
    filtro.hold(MessageFilter::Mode::FirstOnly);
    QCOMPARE(filtro.mode(), MessageFilter::Mode::FirstOnly);
    const MessageRequest fallo = caja(MessageIcon::Critical, QStringLiteral("ERROR en la conexión"));
    const MessageRequest otro = caja(MessageIcon::Critical, QStringLiteral("ERROR distinto"));
    const MessageRequest pregunta
        = caja(MessageIcon::Question, QStringLiteral("¿Seguir?"), QString(), MessageButtons::YesNo);
    filtro.message(fallo);
    QCOMPARE(base.count(), 1);
    filtro.message(fallo);
    filtro.message(otro);
    filtro.message(fallo);
    filtro.message(pregunta);
    filtro.message(pregunta);
    QCOMPARE(vistos(base),
             (QStringList { QStringLiteral("16:ERROR en la conexión"), QStringLiteral("16:ERROR distinto"),
                            QStringLiteral("32:¿Seguir?"), QStringLiteral("32:¿Seguir?") }));
    QVERIFY(filtro.kept().isEmpty());
    filtro.release();
    QCOMPARE(base.count(), 4);
    // Held again: the same box is new once more.
    filtro.hold(MessageFilter::Mode::FirstOnly);
    filtro.message(fallo);
    QCOMPARE(base.count(), 5);
    // Switching to the first mode keeps back again.
    filtro.hold();
    filtro.message(fallo);
    QCOMPARE(base.count(), 5);
    filtro.release();
    QCOMPARE(base.count(), 6);
}

VENNICK_TEST_MAIN(TestMessageFilter)
#include "tst_messagefilter.moc"
