// Seeded damage of valid exchange files, read as the import reads them: each
// answers in time and is either read whole and consistent or refused with a
// message that names a line of the file.
#include "common/tests/support/mutaciones.h"
#include "common/tests/support/testenvironment.h"
#include "workspace/intercambiocontable.h"
#include "workspace/tests/intercambiofixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using intercambiotest::textoIntercambio;
using workspace::LecturaIntercambio;

// Three seed files with 300 rounds each. No particular refusal is expected for a given damage,
// only the rules that any outcome must keep.
class TestIntercambioMutaciones : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lecturaDeFicherosDanados_data();
    void lecturaDeFicherosDanados();
};

void TestIntercambioMutaciones::lecturaDeFicherosDanados_data()
{
    QTest::addColumn<QByteArray>("semilla");
    // Seeds the mutator, so each row repeats its own sequence of damage. The values below carry
    // the "u" suffix because Qt Test requires the exact type of the column.
    QTest::addColumn<uint>("azar");
    const QString texto = textoIntercambio();
    QTest::newRow("entre comillas") << ('"' + texto.toUtf8() + "\"\r\n") << 20261216u;
    // A break before each "#" spreads the entries over many lines, so that the line cited in a
    // refusal can be other than 1.
    QTest::newRow("una entrada por línea")
        << ('"' + QString(texto).replace(u'#', QStringLiteral("\n#")).toUtf8() + "\"\n") << 7u;
    // The accented letters are single bytes here, so this seed is not valid UTF-8 and the damage
    // falls on the Windows-1252 reading.
    QTest::newRow("en Windows-1252") << ('"'
                                         + textoIntercambio({ { QStringLiteral("empresa"),
                                                                QStringLiteral("Compañía Ibérica") } })
                                               .toLatin1()
                                         + '"')
                                     << 1252u;
}

void TestIntercambioMutaciones::lecturaDeFicherosDanados()
{
    QFETCH(QByteArray, semilla);
    QFETCH(uint, azar);
    testsupport::Mutador mutador(azar, { "#", "=", "\r", "\n", "\t" });
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    // Round 0 reads the seed itself, which must be read whole.
    for (int vuelta = 0; vuelta < 300; ++vuelta) {
        QString hecho;
        // The damage starts from the seed in each round and never from the previous result.
        const QByteArray bytes = vuelta == 0 ? semilla : mutador.mutar(semilla, &hecho);
        const QString ruta = carpeta.filePath(QStringLiteral("conta.txt"));
        // All rounds share one path; if a write failed unnoticed, the file of the round before
        // would be read again.
        QVERIFY(intercambiotest::escribir(ruta, bytes));
        QElapsedTimer reloj;
        // Started after the write, so that only the reading is timed.
        reloj.start();
        const LecturaIntercambio l = workspace::LeerficheroDatos(ruta);
        const qint64 ms = reloj.elapsed();
        const QString caso = QStringLiteral("vuelta %1 (%2): ").arg(vuelta).arg(hecho);
        QVERIFY2(ms < testsupport::LimiteMsPorEntrada, qPrintable(caso + QString::number(ms) + " ms"));
        if (l.datos) {
            // Read whole: every statement column, a NIF, readable dates.
            const workspace::DatosIntercambio &d = *l.datos;
            QVERIFY2(l.rechazo.texto.isEmpty(), qPrintable(caso + l.rechazo.texto));
            QVERIFY2(!d.nif.isEmpty() && !d.empresa.contains(u'\n'), qPrintable(caso + d.empresa));
            QVERIFY2(d.pyg.size() == workspace::columnasIntercambioPyG().size()
                         && d.balance.size() == workspace::columnasIntercambioBalance().size(),
                     qPrintable(caso));
            // A damaged digit may still give a valid date or year, so the range is checked and not
            // the seed's values.
            QVERIFY2(d.fechaInicio.isValid() && d.fechaFinal.isValid() && d.ano >= 1 && d.ano <= 9999,
                     qPrintable(caso));
            continue;
        }
        // A refusal in round 0 means the undamaged seed was not read.
        QVERIFY2(vuelta > 0, qPrintable(l.rechazo.texto));
        const qsizetype linea = testsupport::lineaCitada(l.rechazo.texto);
        // The limit is counted on the damaged bytes, since the damage can add or remove line
        // breaks.
        QVERIFY2(linea >= 1 && linea <= testsupport::lineasDe(bytes), qPrintable(caso + l.rechazo.texto));
    }
}

VENNICK_TEST_MAIN(TestIntercambioMutaciones)
#include "tst_intercambiomutaciones.moc"
