#include "common/tests/support/reportvariablecases.h"

#include "common/currency.h"
#include "common/messagerecorder.h"
#include "common/variants.h"

#include <QtTest>

using namespace common;
using namespace common::CorvaneModule;

Q_DECLARE_METATYPE(common::ProgramId)
Q_DECLARE_METATYPE(common::MessageIcon)

namespace testsupport {

QList<ReportVariableFixtureRow> reportVariableFixture()
{
    return {
        { QStringLiteral("@importe@"), QStringLiteral("M"), false },
        { QStringLiteral("@Decimal@"), QStringLiteral("D"), false },
        { QStringLiteral("@porcentaje@"), QStringLiteral("%"), false },
        { QStringLiteral("@texto@"), QStringLiteral("T"), false },
        { QStringLiteral("@ratio@"), QStringLiteral("M6"), false },
        { QStringLiteral("@año_n@"), QStringLiteral("M"), false },
        { QStringLiteral("@sinmarca@"), QStringLiteral("M"), nullValue() },
        { QStringLiteral("@Alfa@"), QStringLiteral("M"), false },
    };
}

QStringList reportVariableFixtureOrder()
{
    return { QStringLiteral("@Alfa@"),     QStringLiteral("@año_n@"),      QStringLiteral("@Decimal@"),
             QStringLiteral("@importe@"),  QStringLiteral("@porcentaje@"), QStringLiteral("@ratio@"),
             QStringLiteral("@sinmarca@"), QStringLiteral("@texto@") };
}

namespace {

std::unique_ptr<ReportVariableTable> openTable(ReportVariableStore &store, int slot)
{
    QString error;
    auto table = store.open(slot, &error);
    if (!table)
        qWarning("open(%d): %s", slot, qPrintable(error));
    return table;
}

ReportVariableRow rowOf(ReportVariableStore &store, int slot, const QString &nombre)
{
    auto table = openTable(store, slot);
    if (!table)
        return {};
    return table->find(nombre).value_or(ReportVariableRow());
}

} // namespace

void ReportVariableStoreCases::writes_data()
{
    QTest::addColumn<ProgramId>("program");
    QTest::addColumn<bool>("bpgc");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QVariant>("preset");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<bool>("err");
    QTest::addColumn<double>("expectedValor");
    QTest::addColumn<QString>("expectedTexto");
    QTest::addColumn<QVariant>("expectedCaller");

    const auto q = ProgramId::Quintara;
    const QString im = QStringLiteral("@importe@");
    const QString none; // valortexto stays Null
    QTest::newRow("M 0.28125 half to even")
        << q << false << im << QVariant() << QVariant(0.28125) << true << 0.2812 << none << QVariant(0.28125);
    QTest::newRow("M 1.15625 half to even") << q << false << im << QVariant() << QVariant(1.15625) << false
                                            << 1.1562 << none << QVariant(1.15625);
    QTest::newRow("M -2.71875 half to even") << q << false << im << QVariant() << QVariant(-2.71875) << true
                                             << -2.7188 << none << QVariant(-2.71875);
    QTest::newRow("M 2.71828 rounds up") << q << false << im << QVariant() << QVariant(2.71828) << false
                                         << 2.7183 << none << QVariant(2.71828);
    QTest::newRow("M locale text") << q << false << im << QVariant() << QVariant(QStringLiteral("1.234,5"))
                                   << false << 1234.5 << none << QVariant(QStringLiteral("1.234,5"));
    QTest::newRow("D 0.40625") << q << false << QStringLiteral("@decimal@") << QVariant() << QVariant(0.40625)
                               << false << 0.4062 << none << QVariant(0.40625);
    QTest::newRow("% with BPGC") << q << true << QStringLiteral("@porcentaje@") << QVariant()
                                 << QVariant(0.4375) << false << 43.75 << none << QVariant(0.4375);
    QTest::newRow("% without BPGC") << q << false << QStringLiteral("@porcentaje@") << QVariant()
                                    << QVariant(0.4375) << false << 0.4375 << none << QVariant(0.4375);
    QTest::newRow("M with BPGC unscaled")
        << q << true << im << QVariant() << QVariant(0.4375) << false << 0.4375 << none << QVariant(0.4375);
    QTest::newRow("T 2009") << q << false << QStringLiteral("@texto@") << QVariant() << QVariant(2009)
                            << false << 0.0 << QStringLiteral("2009") << QVariant(2009);
    QTest::newRow("Null") << q << false << im << QVariant(5) << nullValue() << false << 0.0 << none
                          << QVariant(0);
    QTest::newRow("n/d quintara") << q << false << im << QVariant(5) << QVariant(QStringLiteral("n/d"))
                                  << false << 0.0 << none << QVariant(QStringLiteral("n/d"));
    QTest::newRow("n/d merovane") << ProgramId::Merovane << false << im << QVariant(5)
                                  << QVariant(QStringLiteral("n/d")) << false << 0.0 << none
                                  << QVariant(QStringLiteral("n/d"));
    QTest::newRow("n/d halvex") << ProgramId::Halvex << false << im << QVariant(5)
                                << QVariant(QStringLiteral("n/d")) << true << 5.0 << QStringLiteral("n/d")
                                << QVariant(QStringLiteral("n/d"));
    QTest::newRow("upper-case name finds its row") << q << false << QStringLiteral("@AÑO_N@") << QVariant()
                                                   << QVariant(3) << false << 3.0 << none << QVariant(3);
}

void ReportVariableStoreCases::writes()
{
    QFETCH(ProgramId, program);
    QFETCH(bool, bpgc);
    QFETCH(QString, nombre);
    QFETCH(QVariant, preset);
    QFETCH(QVariant, valor);
    QFETCH(bool, err);
    QFETCH(double, expectedValor);
    QFETCH(QString, expectedTexto);
    QFETCH(QVariant, expectedCaller);

    const auto store = makeStore(program);
    QVERIFY(store);
    store->BPGC = bpgc;
    MessageRecorder recorder;
    auto table = openTable(*store, 0);
    QVERIFY(table);
    if (preset.isValid()) {
        QString n = nombre;
        bool e = false;
        GuardarVariable(*store, n, preset, *table, e, &recorder);
    }
    const QString given = nombre;
    GuardarVariable(*store, nombre, valor, *table, err, &recorder);
    QVERIFY2(recorder.count() == 0, qPrintable(recorder.texts().join(u'|')));
    QCOMPARE(nombre, given);
    QCOMPARE(valor, expectedCaller);

    // Read back through a handle of its own.
    const ReportVariableRow row = rowOf(*store, 0, nombre);
    QVERIFY2(!row.nombre.isEmpty(), qPrintable(nombre));
    QCOMPARE(row.valor, Currency(expectedValor));
    if (expectedTexto.isNull())
        QVERIFY2(row.valortexto.isNull(), qPrintable(row.valortexto));
    else
        QCOMPARE(row.valortexto, expectedTexto);
    QCOMPARE(row.err, QVariant(err));
    QVERIFY(row.rellena);
    // The other year's table is untouched.
    QVERIFY(!rowOf(*store, 1, nombre).rellena);
}

void ReportVariableStoreCases::overflowKeepsTheRow_data()
{
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<bool>("bpgc");
    QTest::newRow("1e15") << QVariant(1e15) << false;
    QTest::newRow("-1e15") << QVariant(-1e15) << false;
    QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << false;
    QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << false;
    QTest::newRow("% scaled past the range") << QVariant(1e13) << true;
}

void ReportVariableStoreCases::overflowKeepsTheRow()
{
    QFETCH(QVariant, valor);
    QFETCH(bool, bpgc);
    const auto store = makeStore(ProgramId::Quintara);
    store->BPGC = bpgc;
    MessageRecorder recorder;
    auto table = openTable(*store, 0);
    QVERIFY(table);
    const QString nombre = bpgc ? QStringLiteral("@porcentaje@") : QStringLiteral("@importe@");
    QString n = nombre;
    QVariant siete(7);
    bool err = false;
    GuardarVariable(*store, n, siete, *table, err, &recorder);
    const Currency before = rowOf(*store, 0, nombre).valor;
    QVERIFY(before != Currency());
    err = true;
    GuardarVariable(*store, n, valor, *table, err, &recorder);
    QCOMPARE(recorder.texts(), QStringList { QStringLiteral("Error al guardar variables :Desbordamiento") });
    QCOMPARE(recorder.last().icon, MessageIcon::Critical);
    const ReportVariableRow row = rowOf(*store, 0, nombre);
    QCOMPARE(row.valor, before);
    QCOMPARE(row.err, QVariant(false));
}

void ReportVariableStoreCases::missingNamesAskUntilNo()
{
    const auto store = makeStore(ProgramId::Quintara);
    store->MostrarVariablesNoEncontradas = true;
    MessageRecorder recorder;
    recorder.queueAnswer(MessageAnswer::Yes);
    recorder.queueAnswer(MessageAnswer::Yes);
    recorder.queueAnswer(MessageAnswer::No);
    auto table = openTable(*store, 0);
    QVERIFY(table);
    const QList<QVariant> valores { QVariant(1.5), QVariant(QStringLiteral("texto")), QVariant(2),
                                    QVariant(3) };
    for (int i = 0; i < valores.size(); ++i) {
        QString nombre = QStringLiteral("@falta%1_ñ@").arg(i + 1);
        QVariant valor = valores.at(i);
        bool err = false;
        GuardarVariable(*store, nombre, valor, *table, err, &recorder);
    }
    QCOMPARE(recorder.count(), 3);
    for (int i = 0; i < 3; ++i) {
        const MessageRecorder::Record &r = recorder.records().at(i);
        QCOMPARE(r.icon, MessageIcon::Exclamation);
        QCOMPARE(r.buttons, MessageButtons::YesNo);
        QCOMPARE(r.text,
                 QStringLiteral("Variable no encontrada: @FALTA%1_Ñ@. ¿Seguir mostrando mensajes de error, "
                                "para cada variable no encontrada?")
                     .arg(i + 1));
    }
    QVERIFY(!store->MostrarVariablesNoEncontradas);
    QCOMPARE(recorder.pendingScript(), 0);
    for (const ReportVariableRow &row : openTable(*store, 0)->rows())
        QVERIFY2(!row.rellena && row.valor == Currency(), qPrintable(row.nombre));
}

void ReportVariableStoreCases::resetMarksAndSharedHandles()
{
    const auto store = makeStore(ProgramId::Merovane);
    MessageRecorder recorder;
    auto writer = openTable(*store, 0);
    auto reader = openTable(*store, 0);
    QVERIFY(writer && reader);

    QString sinMarca = QStringLiteral("@sinmarca@");
    QCOMPARE(DevolverErrorVariable(sinMarca, *reader, &recorder), nullValue());

    QString error;
    QVERIFY2(writer->reset(true, &error), qPrintable(error));
    QString nombre = QStringLiteral("@importe@");
    QVariant valor(12.5);
    bool err = false;
    GuardarVariable(*store, nombre, valor, *writer, err, &recorder);

    QString leido = QStringLiteral("@decimal@");
    QCOMPARE(DevolverErrorVariable(leido, *reader, &recorder), QVariant(true));
    QCOMPARE(leido, QStringLiteral("@DECIMAL@"));
    QCOMPARE(DevolverErrorVariable(sinMarca, *reader, &recorder), QVariant(true));
    leido = QStringLiteral("@Importe@");
    QCOMPARE(DevolverErrorVariable(leido, *reader, &recorder), QVariant(false));
    QCOMPARE(DevolverVariable(leido, *reader, &recorder), QVariant(12.5));
    QCOMPARE(recorder.count(), 0);

    QStringList names;
    for (const ReportVariableRow &row : reader->rows()) {
        names.append(row.nombre);
        QVERIFY2(!row.pastel, qPrintable(row.nombre));
    }
    QCOMPARE(names, reportVariableFixtureOrder());

    // The reset touches its own table only; a second reset clears the write.
    QCOMPARE(rowOf(*store, 1, QStringLiteral("@decimal@")).err, QVariant(false));
    QVERIFY2(reader->reset(false, &error), qPrintable(error));
    const ReportVariableRow row = rowOf(*store, 0, QStringLiteral("@importe@"));
    QCOMPARE(row.valor, Currency());
    QVERIFY(!row.rellena);
    QCOMPARE(row.err, QVariant(false));
}

void ReportVariableStoreCases::resetEmptiesTextsOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("vaciarTextos");
    QTest::addColumn<QString>("expected");

    QTest::newRow("emptied") << true << QString();
    QTest::newRow("kept") << false << QStringLiteral("Epi7");
}

void ReportVariableStoreCases::resetEmptiesTextsOnlyWhenAsked()
{
    QFETCH(bool, vaciarTextos);
    QFETCH(QString, expected);

    const auto store = makeStore(ProgramId::Merovane);
    MessageRecorder recorder;
    for (int slot : { 0, 1 }) {
        auto table = openTable(*store, slot);
        QVERIFY(table);
        QString nombre = QStringLiteral("@texto@");
        QVariant valor(QStringLiteral("Epi7"));
        bool err = false;
        GuardarVariable(*store, nombre, valor, *table, err, &recorder);
    }
    QString error;
    QVERIFY2(openTable(*store, 0)->reset(true, &error, vaciarTextos), qPrintable(error));
    QCOMPARE(recorder.count(), 0);

    // What the store holds, read again from where it keeps its rows.
    store->dropIndexes();
    const ReportVariableRow row = rowOf(*store, 0, QStringLiteral("@texto@"));
    QCOMPARE(row.valortexto, expected);
    QVERIFY(!row.valortexto.isNull());
    QVERIFY(!row.rellena);
    QCOMPARE(row.err, QVariant(true));
    QString nombre = QStringLiteral("@texto@");
    auto table = openTable(*store, 0);
    QCOMPARE(DevolverVariable(nombre, *table, &recorder), QVariant(expected));
    // The other year's table keeps its text either way.
    QCOMPARE(rowOf(*store, 1, QStringLiteral("@texto@")).valortexto, QStringLiteral("Epi7"));
}

void ReportVariableStoreCases::reads_data()
{
    QTest::addColumn<bool>("errorMark");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("message");

    const QString empty = QStringLiteral("La tabla de variables está vacía");
    const QString missing = QStringLiteral("Variable @NADA_Ñ@ no encontrada en la tabla de variables ");
    QTest::newRow("value: empty table")
        << false << 5 << QStringLiteral("@importe@") << QVariant() << QStringLiteral("@importe@") << empty;
    QTest::newRow("mark: empty table")
        << true << 5 << QStringLiteral("@importe@") << QVariant() << QStringLiteral("@importe@") << empty;
    QTest::newRow("value: missing") << false << 0 << QStringLiteral("@nada_ñ@") << QVariant()
                                    << QStringLiteral("@NADA_Ñ@") << missing;
    QTest::newRow("mark: missing") << true << 0 << QStringLiteral("@nada_ñ@") << QVariant()
                                   << QStringLiteral("@NADA_Ñ@") << missing;
    QTest::newRow("value: unwritten T is 0")
        << false << 1 << QStringLiteral("@texto@") << QVariant(0) << QStringLiteral("@TEXTO@") << QString();
    QTest::newRow("value: unwritten M is 0")
        << false << 1 << QStringLiteral("@año_n@") << QVariant(0.0) << QStringLiteral("@AÑO_N@") << QString();
    QTest::newRow("mark: false") << true << 1 << QStringLiteral("@ratio@") << QVariant(false)
                                 << QStringLiteral("@RATIO@") << QString();
}

void ReportVariableStoreCases::reads()
{
    QFETCH(bool, errorMark);
    QFETCH(int, slot);
    QFETCH(QString, nombre);
    QFETCH(QVariant, expected);
    QFETCH(QString, expectedName);
    QFETCH(QString, message);

    const auto store = makeStore(ProgramId::Quintara);
    MessageRecorder recorder;
    auto table = openTable(*store, slot);
    QVERIFY(table);
    const QVariant result = errorMark ? DevolverErrorVariable(nombre, *table, &recorder)
                                      : DevolverVariable(nombre, *table, &recorder);
    QCOMPARE(result, expected);
    QCOMPARE(result.metaType(), expected.metaType());
    QCOMPARE(nombre, expectedName);
    if (message.isEmpty()) {
        QCOMPARE(recorder.count(), 0);
    } else {
        QCOMPARE(recorder.texts(), QStringList { message });
        QCOMPARE(recorder.last().icon, MessageIcon::Exclamation);
    }
}

} // namespace testsupport
