// The quick loan calculator: instalment and total interest, both schedules
// with their dates, marking paid instalments, printing to PDF and Escape.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/testenvironment.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/datebox.h"
#include "common/widgets/numberbox.h"
#include "loans/widgets/financieropregunta0.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <cmath>
#include <memory>

using common::NumberBox;
using loans::FinancieroPregunta0;

namespace {

// Drives the calculator window through its own widgets and compares what it shows: formatted text
// for the boxes, and for most grid cells the raw number kept under Qt::UserRole. init() builds a
// fresh window for each test function and data row, rellenar() fills in the loan, and the tests
// then open the schedule and read its grids through celda(). Messages go to a recorder, so a test
// can count them or queue a file name in advance. cleanup() takes it all down again.
double celda(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    // A missing cell reads as NaN, which fails the comparisons below; a 0 could pass for a real
    // amount.
    return item ? item->data(Qt::UserRole).toDouble() : std::nan("");
}

void elegirPeriodicidad(QComboBox *lista, int pagosAlAno)
{
    // The search goes by the item's data, not its text. A number that is not in the list gives
    // index -1, which leaves the combo box with nothing selected.
    lista->setCurrentIndex(lista->findData(pagosAlAno));
}

} // namespace

class TestFinancieroPregunta0 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void instalmentAndSchedule_data();
    void instalmentAndSchedule();
    void scheduleDatesKeepMonthEnd();
    void effectiveScheduleRepeatsNominal();
    void zeroPrincipalReportsNoRate();
    void periodicityChangeKeepsShownSchedule();
    void seleccionarCuota_data();
    void seleccionarCuota();
    void printsScheduleToPdf();
    void boxColours();
    void escapeCloses();

private:
    void rellenar(double principal, double tipo, double anos, int pagosAlAno);

    std::unique_ptr<testsupport::ScratchFolders> m_carpetas;
    std::unique_ptr<common::ProgramContext> m_contexto;
    // What setCurrent() returned in init(), handed back to it in cleanup(); not owned here.
    common::ProgramContext *m_previo = nullptr;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
    std::unique_ptr<FinancieroPregunta0> m_ventana;
};

void TestFinancieroPregunta0::init()
{
    m_carpetas = std::make_unique<testsupport::ScratchFolders>();
    m_contexto = std::make_unique<common::ProgramContext>(common::ProgramId::Merovane);
    // Set before the window is built, so that the window finds the scratch folder in the current
    // context from its constructor on.
    m_contexto->programa().LocalPath = m_carpetas->installDir();
    m_previo = common::ProgramContext::setCurrent(m_contexto.get());
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
    m_ventana = std::make_unique<FinancieroPregunta0>();
    m_ventana->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_ventana.get()));
}

// The window goes first, while the context and the recorder it ran with still exist. The context
// stops being the current one before it is deleted, and the folders its LocalPath points to go
// last.
void TestFinancieroPregunta0::cleanup()
{
    m_ventana.reset();
    common::ProgramContext::setCurrent(m_previo);
    m_mensajes.reset();
    m_contexto.reset();
    m_carpetas.reset();
}

// Only fills in the inputs; the schedule stays closed until a test asks for it. The instalment box
// needs no further call, as the tests read it straight afterwards. The years may be fractional:
// 2.5 with 4 payments a year makes 10 instalments.
void TestFinancieroPregunta0::rellenar(double principal, double tipo, double anos, int pagosAlAno)
{
    elegirPeriodicidad(m_ventana->Fraccionamiento(), pagosAlAno);
    m_ventana->Principal()->setValue(principal);
    m_ventana->interesnominal()->setValue(tipo);
    m_ventana->anosprestamo()->setValue(anos);
}

void TestFinancieroPregunta0::instalmentAndSchedule_data()
{
    QTest::addColumn<double>("principal");
    QTest::addColumn<double>("tipo");
    QTest::addColumn<double>("anos");
    QTest::addColumn<int>("pagosAlAno");
    QTest::addColumn<QString>("cuota");
    QTest::addColumn<QString>("intereses");
    QTest::addColumn<int>("cuotas");
    QTest::addColumn<double>("importeCuadro");
    QTest::addColumn<bool>("informe");

    // The interest comes from the unrounded instalment: 659.9557392 x 240 - 100000 = 58389.38,
    // whereas the rounded 659.96 would give 58390.40.
    QTest::newRow("100000 at 5 % for 20 years, monthly")
        << 100000.0 << 5.0 << 20.0 << 12 << QStringLiteral("659,96 €") << QStringLiteral("58.389,38 €") << 240
        << 659.9557392 << true;
    QTest::newRow("30 years monthly fills 360 instalments")
        << 100000.0 << 5.0 << 30.0 << 12 << QStringLiteral("536,82 €") << QStringLiteral("93.255,78 €") << 360
        << 536.8216230 << true;
    QTest::newRow("2.5 years quarterly: 10 instalments")
        << 10000.0 << 4.0 << 2.5 << 4 << QStringLiteral("1.055,82 €") << QStringLiteral("558,21 €") << 10
        << 1055.8207655 << true;
    // The annuity formula is 0 / 0 at a zero rate. The grid falls back to 12000 / 12 = 1000, while
    // the boxes stay at a plain 0,00 and the report button is disabled.
    QTest::newRow("zero rate: no instalment shown, schedule P / n")
        << 12000.0 << 0.0 << 1.0 << 12 << QStringLiteral("0,00") << QStringLiteral("0,00") << 12 << 1000.0
        << false;
}

void TestFinancieroPregunta0::instalmentAndSchedule()
{
    QFETCH(double, principal);
    QFETCH(double, tipo);
    QFETCH(double, anos);
    QFETCH(int, pagosAlAno);
    QFETCH(QString, cuota);
    QFETCH(QString, intereses);
    QFETCH(int, cuotas);
    QFETCH(double, importeCuadro);
    QFETCH(bool, informe);
    rellenar(principal, tipo, anos, pagosAlAno);

    QCOMPARE(m_ventana->Cuota()->text(), cuota);
    QCOMPARE(m_ventana->interesesquepagas()->text(), intereses);
    QCOMPARE(m_ventana->findChild<QPushButton *>(QStringLiteral("Verinforme"))->isEnabled(), informe);

    QVERIFY(!m_ventana->FrameCuadro()->isVisible());
    // A real click, so the button's connection is tested too; the other tests call
    // VerAmortizacion_Click() directly.
    QTest::mouseClick(m_ventana->findChild<QPushButton *>(QStringLiteral("VerAmortizacion")), Qt::LeftButton);
    QVERIFY(m_ventana->FrameCuadro()->isVisible());
    const QTableWidget *ca = m_ventana->CA();
    // Row 0 is the concession, then one row per instalment.
    QCOMPARE(ca->rowCount(), cuotas + 1);
    QCOMPARE(ca->item(0, 0)->text(), QStringLiteral("0"));
    QCOMPARE(celda(ca, 0, 5), principal);
    QCOMPARE(ca->item(cuotas, 0)->text(), QString::number(cuotas));
    QVERIFY2(std::fabs(celda(ca, 1, 2) - importeCuadro) < 1e-4,
             qPrintable(QStringLiteral("instalment %1").arg(celda(ca, 1, 2), 0, 'f', 7)));
    // Repeated subtraction leaves a floating-point residue, so a pending balance under one cent
    // counts as repaid.
    QVERIFY2(std::fabs(celda(ca, cuotas, 5)) < 0.01,
             qPrintable(QStringLiteral("last pending %1").arg(celda(ca, cuotas, 5))));
    // The rate per period is the nominal rate divided by the payments in a year: 5 / 100 / 12 =
    // 0.0041667. In the first row of the 20-year loan, interest (column 4) is then 416.67, and the
    // principal repaid (column 3) is 659.96 - 416.67 = 243.29.
    const double r = tipo / 100.0 / pagosAlAno;
    QVERIFY(std::fabs(celda(ca, 1, 4) - principal * r) < 1e-6);
    QVERIFY(std::fabs(celda(ca, 1, 3) + celda(ca, 1, 4) - celda(ca, 1, 2)) < 1e-9);
    QVERIFY2(m_mensajes->count() == 0, qPrintable(m_mensajes->texts().join(u'\n')));
}

void TestFinancieroPregunta0::scheduleDatesKeepMonthEnd()
{
    rellenar(12000.0, 5.0, 1.0, 12);
    m_ventana->FechaConcesion()->setDate(QDate(2024, 1, 31));
    m_ventana->VerAmortizacion_Click();
    const QTableWidget *ca = m_ventana->CA();
    QCOMPARE(ca->item(0, 1)->text(), QStringLiteral("31/01/2024"));
    // Each date is the previous one plus a month, cut to the month's end.
    QCOMPARE(ca->item(1, 1)->text(), QStringLiteral("29/02/2024"));
    // The day lost in February is not recovered: 31 January gives 29 February, and the next step
    // starts from that 29, so March and the later rows keep day 29.
    QCOMPARE(ca->item(2, 1)->text(), QStringLiteral("29/03/2024"));
    QCOMPARE(ca->item(12, 1)->text(), QStringLiteral("29/01/2025"));
    QCOMPARE(ca->item(1, 2)->text(), QStringLiteral("1.027,29$"));

    // A new concession date rebuilds the schedule.
    m_ventana->FechaConcesion()->setDate(QDate(2024, 6, 15));
    // No second click is made: changing the date is enough to refill the same grid, which ca still
    // points to.
    QCOMPARE(ca->item(1, 1)->text(), QStringLiteral("15/07/2024"));
}

void TestFinancieroPregunta0::effectiveScheduleRepeatsNominal()
{
    rellenar(100000.0, 5.0, 20.0, 12);
    m_ventana->VerAmortizacion_Click();
    const QTableWidget *ca = m_ventana->CA();
    const QTableWidget *ca1 = m_ventana->ca1();
    // 20 years of 12 payments give 241 rows in both grids. The loop then samples the concession,
    // the first instalment, the middle one and the last.
    QCOMPARE(ca1->rowCount(), ca->rowCount());
    // No opening commission: the effective rate is the nominal one.
    for (int row : { 0, 1, 120, 240 })
        for (int column = 0; column < 6; ++column)
            QVERIFY2(std::fabs(celda(ca1, row, column) - celda(ca, row, column)) < 1e-6,
                     qPrintable(QStringLiteral("row %1 column %2: %3 against %4")
                                    .arg(row)
                                    .arg(column)
                                    .arg(celda(ca1, row, column))
                                    .arg(celda(ca, row, column))));
}

void TestFinancieroPregunta0::zeroPrincipalReportsNoRate()
{
    rellenar(0.0, 5.0, 10.0, 12);
    m_ventana->VerAmortizacion_Click();
    // Exactly one message for the whole schedule, not one per row. Only the start of its text is
    // fixed here.
    QCOMPARE(m_mensajes->count(), 1);
    QCOMPARE(m_mensajes->last().icon, common::MessageIcon::Critical);
    QVERIFY2(m_mensajes->last().text.startsWith(
                 QStringLiteral("Error en CalcularCuadrodeAmortizacion_NuevoPGC: ")),
             qPrintable(m_mensajes->last().text));
    // The failure does not stop the schedule: its 10 x 12 instalments and the concession row are
    // there, and the frame is shown.
    QCOMPARE(m_ventana->CA()->rowCount(), 121);
    QVERIFY(m_ventana->FrameCuadro()->isVisible());
}

// The instalment box follows the new periodicity at once, but the open grid keeps its 240 monthly
// rows plus the concession until the button is used again. It then holds 20 x 4 + 1 = 81 rows.
void TestFinancieroPregunta0::periodicityChangeKeepsShownSchedule()
{
    rellenar(100000.0, 5.0, 20.0, 12);
    m_ventana->VerAmortizacion_Click();
    elegirPeriodicidad(m_ventana->Fraccionamiento(), 4);
    QCOMPARE(m_ventana->Cuota()->text(), QStringLiteral("1.984,65 €"));
    QCOMPARE(m_ventana->CA()->rowCount(), 241);
    m_ventana->VerAmortizacion_Click();
    QCOMPARE(m_ventana->CA()->rowCount(), 81);
    QTest::mouseClick(m_ventana->findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton);
    QVERIFY(!m_ventana->FrameCuadro()->isVisible());
}

void TestFinancieroPregunta0::seleccionarCuota_data()
{
    QTest::addColumn<int>("cuota");
    QTest::newRow("three paid") << 3;
    QTest::newRow("none paid: only the concession row") << 0;
}

void TestFinancieroPregunta0::seleccionarCuota()
{
    QFETCH(int, cuota);
    rellenar(12000.0, 5.0, 1.0, 12);
    m_ventana->VerAmortizacion_Click();
    m_ventana->SeleccionarCuota(cuota);
    const QTableWidget *ca = m_ventana->CA();
    for (int row = 0; row < ca->rowCount(); ++row) {
        // Rows up to and including the chosen instalment are green, the rest orange. With 3 paid,
        // rows 0 to 3 are green and 4 to 12 orange; with 0, only the concession row is green.
        const QColor esperado = row <= cuota ? QColor(0, 255, 0) : QColor(255, 128, 0);
        for (int column = 1; column < 6; ++column)
            QVERIFY2(ca->item(row, column)->background().color() == esperado,
                     qPrintable(QStringLiteral("row %1 column %2").arg(row).arg(column)));
        // The number column is left unpainted, which is why the loop above starts at column 1.
        QCOMPARE(ca->item(row, 0)->background().style(), Qt::NoBrush);
    }
    const QList<QTableWidgetSelectionRange> seleccion = ca->selectedRanges();
    // The selection is one whole row, the last paid instalment, and not the block of paid rows.
    QCOMPARE(seleccion.size(), 1);
    QCOMPARE(seleccion.at(0).topRow(), cuota);
    QCOMPARE(seleccion.at(0).bottomRow(), cuota);
    QCOMPARE(seleccion.at(0).columnCount(), 6);
}

void TestFinancieroPregunta0::printsScheduleToPdf()
{
    rellenar(100000.0, 5.0, 20.0, 12);
    m_ventana->VerAmortizacion_Click();
    const QString ruta = m_carpetas->root() + QStringLiteral("/cuadro.pdf");
    // The name has to be queued before the click, since the save request is answered from the
    // recorder.
    m_mensajes->queueFileName(ruta);
    QVERIFY(m_ventana->Command3_Click());
    QCOMPARE(m_mensajes->count(common::MessageRecorder::Kind::SaveFile), 1);
    QFile pdf(ruta);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    // The signature alone would also match a nearly empty document; the size shows that the 241
    // rows left some content.
    QVERIFY(pdf.size() > 10000);

    // Cancelled: nothing printed.
    const QString otra = m_carpetas->root() + QStringLiteral("/otra.pdf");
    // The only queued name was used up by the first call, so this request counts as cancelled and
    // the method returns false.
    QVERIFY(!m_ventana->Command3_Click());
    QVERIFY(!QFile::exists(otra));
}

// Focused: blue with white text; a change or leaving: orange with white text
// for zero or empty, white with black text otherwise; the list is never
// empty.
void TestFinancieroPregunta0::boxColours()
{
    NumberBox *principal = m_ventana->Principal();
    QComboBox *lista = m_ventana->Fraccionamiento();
    // Reads the Active colour group, so the result does not depend on whether the window is active
    // at that moment.
    const auto fondo = [](const QWidget *w, QPalette::ColorRole role = QPalette::Base) {
        return w->palette().color(QPalette::Active, role);
    };
    principal->setFocus();
    // Focus may arrive only after some events have been processed, hence the retrying check before
    // the colours are read.
    QTRY_VERIFY(principal->hasFocus());
    QCOMPARE(fondo(principal), QColor(0, 0, 255));
    QCOMPARE(fondo(principal, QPalette::Text), QColor(Qt::white));
    principal->setValue(0.0);
    // The box still has the focus: a change of value replaces the blue without waiting for the
    // focus to leave.
    QCOMPARE(fondo(principal), QColor(255, 128, 0));
    principal->setValue(1000.0);
    QCOMPARE(fondo(principal), QColor(Qt::white));
    QCOMPARE(fondo(principal, QPalette::Text), QColor(Qt::black));

    lista->setFocus();
    QTRY_VERIFY(lista->hasFocus());
    // The list takes its colours through the Button and ButtonText roles, not through Base and
    // Text as the number boxes do.
    QCOMPARE(fondo(lista, QPalette::Button), QColor(0, 0, 255));
    m_ventana->interesnominal()->setFocus();
    QTRY_VERIFY(!lista->hasFocus());
    QCOMPARE(fondo(lista, QPalette::Button), QColor(Qt::white));
    QCOMPARE(fondo(lista, QPalette::ButtonText), QColor(Qt::black));
    // The rate box left empty.
    principal->setFocus();
    QTRY_VERIFY(principal->hasFocus());
    QCOMPARE(fondo(m_ventana->interesnominal()), QColor(255, 128, 0));
}

void TestFinancieroPregunta0::escapeCloses()
{
    QSignalSpy antes(m_ventana.get(), &FinancieroPregunta0::AntesDescargar);
    m_ventana->Principal()->setFocus();
    // The key goes to the focused box, not to the window, so this also proves that a child does
    // not swallow Escape.
    QTest::keyClick(m_ventana->Principal(), Qt::Key_Escape);
    QVERIFY(!m_ventana->isVisible());
    // Closing announces itself once. m_ventana still owns the closed window, which is why it can
    // be queried here and deleted in cleanup().
    QCOMPARE(antes.count(), 1);
}

VENNICK_TEST_WIDGETS_MAIN(TestFinancieroPregunta0)
#include "tst_financieropregunta0.moc"
