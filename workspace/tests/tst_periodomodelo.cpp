// The period text and length of a model by its code, its dates and the
// program: quarters (merovane's in lower case), the year, a range of dates in
// the program-wide short date format, codes outside the list, and the values
// that give no text.
#include "common/numberlocale.h"
#include "common/tests/support/testenvironment.h"
#include "workspace/periodomodelo.h"

#include <QDate>
#include <QDateTime>
#include <QtTest>

using common::ProgramId;

// Registers the enum with the meta-type system, so that it can travel as a column of the data
// table and be fetched again by type.
Q_DECLARE_METATYPE(common::ProgramId)

class TestPeriodoModelo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textoYDias_data();
    void textoYDias();
    void fechasEnElFormatoDelPrograma();
};

// Column names and types here must match the QFETCH lines of textoYDias. The code and both dates
// are variants because the rows pass them as a number, a date, a date-time, a text or no value at
// all, as a field of a record may hold them.
void TestPeriodoModelo::textoYDias_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<QVariant>("trimestre");
    QTest::addColumn<QVariant>("inicio");
    QTest::addColumn<QVariant>("final");
    QTest::addColumn<bool>("hayTexto");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("dias");

    // An invalid variant: the field holds no value.
    const QVariant nula;
    const QVariant feb1(QDate(2024, 2, 1));
    const QVariant mar1(QDate(2024, 3, 1));
    QTest::newRow("tercer trimestre") << ProgramId::Quintara << QVariant(3) << nula << nula << true
                                      << QStringLiteral("(Tercer Trimestre)") << 90;
    QTest::newRow("trimestre inicial") << ProgramId::Quintara << QVariant(0) << nula << nula << true
                                       << QStringLiteral("(Trimestre Inicial)") << 90;
    // Only the word "trimestre" goes to lower case in merovane; "Inicial" here and "Cuarto" in the
    // next row keep their capital.
    QTest::newRow("merovane trimestre inicial") << ProgramId::Merovane << QVariant(0) << nula << nula << true
                                                << QStringLiteral("(trimestre Inicial)") << 90;
    QTest::newRow("merovane cuarto") << ProgramId::Merovane << QVariant(4) << nula << nula << true
                                     << QStringLiteral("(Cuarto trimestre)") << 90;
    QTest::newRow("halvex primero") << ProgramId::Halvex << QVariant(1) << nula << nula << true
                                    << QStringLiteral("(Primer Trimestre)") << 90;
    // The dates are given on purpose: 1 February to 1 March would count 29 days, so an answer of
    // 360 shows that the whole-year code does not look at them.
    QTest::newRow("año completo") << ProgramId::Merovane << QVariant(5) << feb1 << mar1 << true
                                  << QStringLiteral("(Año Completo)") << 360;
    // The code read from a SMALLINT column comes as a short or a text.
    QTest::newRow("código en texto") << ProgramId::Quintara << QVariant(QStringLiteral("2")) << nula << nula
                                     << true << QStringLiteral("(Segundo Trimestre)") << 90;
    // The days are the difference between the dates, the last day not added: 1 February to 1 March
    // is 29 in the leap year 2024 and would be 28 in a common year.
    QTest::newRow("entre fechas, año bisiesto") << ProgramId::Quintara << QVariant(6) << feb1 << mar1 << true
                                                << QStringLiteral(" del 01/02/2024 al 01/03/2024") << 29;
    // The start comes as a date-time and the end as an ISO text, and both must be read as dates.
    // 30 June is day 181 of 2023 and 1 January is day 1, hence 180.
    QTest::newRow("entre fechas, medio año")
        << ProgramId::Merovane << QVariant(6) << QVariant(QDateTime(QDate(2023, 1, 1), QTime(0, 0)))
        << QVariant(QStringLiteral("2023-06-30")) << true << QStringLiteral(" del 01/01/2023 al 30/06/2023")
        << 180;
    // Dates in the wrong order are neither swapped nor refused: the text keeps them as given and
    // the count turns negative.
    QTest::newRow("entre fechas al revés") << ProgramId::Quintara << QVariant(6) << mar1 << feb1 << true
                                           << QStringLiteral(" del 01/03/2024 al 01/02/2024") << -29;
    // A number outside the list still gives a period, with its own text and 360 days; only a code
    // that is missing or is no number gives none, as the last two rows show.
    QTest::newRow("código 8") << ProgramId::Quintara << QVariant(8) << nula << nula << true
                              << QStringLiteral("(No definido el Periodo)") << 360;
    QTest::newRow("código negativo") << ProgramId::Merovane << QVariant(-1) << nula << nula << true
                                     << QStringLiteral("(No definido el Periodo)") << 360;
    // No text: the caller keeps the days it held.
    QTest::newRow("entre fechas sin final")
        << ProgramId::Quintara << QVariant(6) << feb1 << nula << false << QString() << 0;
    // A variant of type QDate without a value counts as valid for QVariant, unlike the plain null
    // one, so this row covers the second form of an empty date.
    QTest::newRow("entre fechas sin inicio")
        << ProgramId::Quintara << QVariant(6) << QVariant(QMetaType(QMetaType::QDate)) << mar1 << false
        << QString() << 0;
    QTest::newRow("entre fechas, texto que no es fecha")
        << ProgramId::Quintara << QVariant(6) << QVariant(QStringLiteral("ayer")) << mar1 << false
        << QString() << 0;
    // Two good dates do not make up for a missing code.
    QTest::newRow("código nulo") << ProgramId::Quintara << nula << feb1 << mar1 << false << QString() << 0;
    QTest::newRow("código que no es número")
        << ProgramId::Quintara << QVariant(QStringLiteral("x")) << nula << nula << false << QString() << 0;
}

void TestPeriodoModelo::textoYDias()
{
    QFETCH(ProgramId, programa);
    QFETCH(QVariant, trimestre);
    QFETCH(QVariant, inicio);
    QFETCH(QVariant, final);
    QFETCH(bool, hayTexto);
    QFETCH(QString, texto);
    QFETCH(int, dias);

    const std::optional<workspace::PeriodoModelo> periodo
        = workspace::TextoPeriodoModelo(programa, trimestre, inicio, final);
    // Presence is compared first, because the checks below dereference the optional.
    QCOMPARE(periodo.has_value(), hayTexto);
    // In the rows without text the expected days are only a filler 0 and there is no period to
    // compare them with.
    if (!hayTexto)
        return;
    QCOMPARE(periodo->texto, texto);
    QCOMPARE(periodo->dias, qint32(dias));
}

// The dates follow the program-wide locale, never the system's.
void TestPeriodoModelo::fechasEnElFormatoDelPrograma()
{
    // The locale is shared by the whole process, so the one in force is kept and put back for the
    // tests that run after this one.
    const common::NumberLocale previa = common::NumberLocale::current();
    common::NumberLocale otra = common::NumberLocale::spanish();
    // The separator differs from the slash of the data rows, so the expected text can only come
    // from the locale set here.
    otra.dateSeparator = QStringLiteral("-");
    common::NumberLocale::setCurrent(otra);
    const auto periodo
        = workspace::TextoPeriodoModelo(ProgramId::Quintara, 6, QDate(2024, 2, 1), QDate(2024, 3, 1));
    // Restored before the checks: a failing QVERIFY or QCOMPARE returns at once and would leave
    // the changed locale in place.
    common::NumberLocale::setCurrent(previa);
    QVERIFY(periodo);
    QCOMPARE(periodo->texto, QStringLiteral(" del 01-02-2024 al 01-03-2024"));
}

VENNICK_TEST_MAIN(TestPeriodoModelo)
#include "tst_periodomodelo.moc"
