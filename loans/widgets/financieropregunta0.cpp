/*
 * Works out the instalment and total interest of a loan while its conditions are typed, and lays
 * out its amortization as a table. Recalcular copies the boxes into the shared loan object and
 * shows the two results. CalcularCuadro reads that object, not the boxes, and fills m_CA;
 * CalcularCuadroNuevoPGC then takes the instalments out of m_CA to derive a second rate and fill
 * m_ca1. The two tables must therefore be built in that order, and the loan object has to exist
 * before the periodicity list is filled.
 */
#include "loans/widgets/financieropregunta0.h"

#include "common/currency.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/twips.h"
#include "common/vberror.h"
#include "common/vbformat.h"
#include "common/vbmath.h"
#include "common/widgets/datebox.h"
#include "common/widgets/focusstyle.h"
#include "common/widgets/numberbox.h"
#include "common/widgets/ventanas.h"
#include "loans/cprestamos.h"
#include "loans/widgets/aparienciaprestamos.h"
#include "loans/widgets/combolista.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>

#include <cmath>

namespace loans {

using common::Currency;
using common::NumberBox;

namespace {

// The sections stand for positive, negative, zero and Null values.
const QString kFormatoResultado = QStringLiteral("###,###,##0.00 €;-###,###,##0.00 €;0.00;0.00");
const QString kFormatoCelda = QStringLiteral("###,###,##0.00$");
const QString kFormatoFecha = QStringLiteral("dd/mm/yyyy");

// Builds an empty six-column grid. escribirFila, the rate calculation and the printout address
// columns by number, so the order of the headings must not change without them.
QTableWidget *rejilla(QWidget *parent, const QString &name)
{
    auto *grid = new QTableWidget(0, 6, parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels({ QStringLiteral("Nº"), QStringLiteral("Fecha"), QStringLiteral("Cuota"),
                                      QStringLiteral("Amortización"), QStringLiteral("Intereses"),
                                      QStringLiteral("   Pendiente") });
    // Widths in twips. They add up to 7635 of the grid's 8295, which leaves 660 for the frame and
    // a vertical scroll bar.
    const int anchos[] = { 540, 1380, 1200, 1710, 1110, 1695 };
    for (int c = 0; c < 6; ++c)
        grid->setColumnWidth(c, common::twipsToWholePixels(anchos[c]));
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(common::twipsToWholePixels(285));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    colocar(grid, 450, 210, 8295, 3150);
    return grid;
}

double aCuatroDecimales(double x)
{
    // The trip through Currency drops what lies beyond the fourth decimal: 100.12341 becomes
    // 100.1234.
    return Currency(x).toDouble();
}

// The grid's row count for n instalments: period 0 and each instalment.
int filasCuadro(double n)
{
    // For 240 instalments this gives 242 - 1 = 241 rows. Halves go to the even neighbour: n = 2.5
    // gives 4.5, rounded to 4, so 3 rows, while n = 3.5 gives 5.5, rounded to 6, so 5 rows.
    const double filas = common::roundHalfEven(n + 2.0) - 1.0;
    // Tested before the cast, since converting NaN or a number too large for an int is undefined.
    // The upper limit also keeps a mistyped term from asking for an enormous grid.
    if (!std::isfinite(filas) || filas < 1.0 || filas > 1.0e6)
        throw common::VbError(common::VbError::InvalidProcedureCall,
                              QStringLiteral("Llamada a procedimiento o argumento no válido"));
    return int(filas);
}

double valorCelda(const QTableWidget *grid, int row, int column)
{
    // Reads the unrounded number kept beside the text, not the two-decimal text itself. A cell
    // without an item counts as 0.
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->data(Qt::UserRole).toDouble() : 0.0;
}

} // namespace

// The order of the steps decides which handlers run during construction: the list is connected
// before it is filled, the number and date boxes after their setup.
FinancieroPregunta0::FinancieroPregunta0(QWidget *parent)
    : VentanaPrestamo(parent)
{
    setObjectName(QStringLiteral("FinancieroPregunta0"));
    setWindowTitle(QStringLiteral("Cuota del Préstamo, cuadro de Amortización e Intereses totales a pagar"));
    construir();
    common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
    // Created before the list is filled, because the first entry changes the current index and
    // thereby runs Recalcular, which needs the loan.
    m_prestamo = new CPrestamos(entradasDelPrograma(), this);

    connect(m_Fraccionamiento, &QComboBox::currentIndexChanged, this, [this] { Recalcular(); });
    ComboLista fraccionamiento(m_Fraccionamiento);
    m_prestamo->CargarFraccionamiento(fraccionamiento);
    CargarGraficos();
    // Stays disabled until Recalcular finds an instalment other than zero.
    m_Verinforme->setEnabled(false);
    m_FrameCuadro->raise();
    // Set before the date box is connected, so no table is computed for a loan that has no figures
    // yet.
    m_FechaConcesion->setDate(QDate::currentDate());

    for (NumberBox *box : { m_Principal, m_interesnominal, m_anosprestamo }) {
        connect(box, &NumberBox::valueChanged, this, [this, box] {
            Recalcular();
            coloresSalida(box);
        });
    }
    // The date affects the date column, not the amounts, so the tables are rebuilt without running
    // Recalcular.
    connect(m_FechaConcesion, &common::DateBox::valueChanged, this, [this] { CalcularCuadro(); });
    connect(m_VerAmortizacion, &QPushButton::clicked, this, &FinancieroPregunta0::VerAmortizacion_Click);
    connect(m_Command2, &QPushButton::clicked, this, &FinancieroPregunta0::Command2_Click);
    connect(m_Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    vigilarControles();
}

FinancieroPregunta0::~FinancieroPregunta0() = default;

// Lays out three areas in twips: the inputs, the results below them, and the table frame, which
// covers both when it is shown.
void FinancieroPregunta0::construir()
{
    setFixedSize(common::twipsToWholePixels(11340), common::twipsToWholePixels(3930));
    setFont(fuenteVerdana(8.25));
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, QApplication::palette().color(QPalette::Light));
    setPalette(fondo);
    setAutoFillBackground(true);
    const QColor ventana = QApplication::palette().color(QPalette::Base);

    auto *paso1 = new QWidget(this);
    paso1->setObjectName(QStringLiteral("Paso1"));
    colocar(paso1, 2355, 705, 9360, 1650);
    auto *datos = cajaGrupo(paso1, QStringLiteral("Picture2(1)"), 0, 45, 9390, 1530);

    m_Shape2_1
        = forma(datos, QStringLiteral("Shape2(1)"), common::fromVbColour(kAzulClaro), 90, 285, 9045, 1215);
    auto *titulo = etiqueta(datos, QStringLiteral("Label4"), QStringLiteral("Datos Préstamo a Pedir"), 345, 0,
                            4350, 240);
    titulo->setFont(fuenteVerdana(9.75, true));
    etiqueta(datos, QStringLiteral("Label1(0)"), QStringLiteral("Importe del Préstamo"), 240, 375, 1920, 450)
        ->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_Principal
        = cajaNumero(datos, QStringLiteral("Principal"), kFormatoDinero, kEdicionDinero, 285, 585, 2565, 405);
    etiqueta(datos, QStringLiteral("Label1(3)"), QStringLiteral("Interés Nominal"), 2610, 435, 1725, 360)
        ->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_interesnominal = cajaNumero(datos, QStringLiteral("interesnominal"), kFormatoPorcentaje,
                                  kEdicionPorcentaje, 2955, 660, 1485, 270);
    etiqueta(datos, QStringLiteral("Label1(4)"), QStringLiteral("Años Préstamo"), 4215, 420, 1590, 390)
        ->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_anosprestamo
        = cajaNumero(datos, QStringLiteral("anosprestamo"), QStringLiteral("##,###0.00 ;##,###0.00 ;0"),
                     QStringLiteral("###,##0.00;-###,##0.00"), 4500, 660, 1380, 270);
    etiqueta(datos, QStringLiteral("Label1(7)"), QStringLiteral("Periodicidad del Pago"), 5970, 420, 1905,
             345);
    m_Fraccionamiento = lista(datos, QStringLiteral("Fraccionamiento"), 5955, 630, 2715, 315);
    m_VerAmortizacion = boton(datos, QStringLiteral("VerAmortizacion"),
                              QStringLiteral("Ver Cuadro de Amortización"), 4005, 1050, 2310, 345);
    m_Verinforme = boton(datos, QStringLiteral("Verinforme"), QStringLiteral("Ver Informe Completo"), 6480,
                         1020, 2190, 360);
    // Behind the inputs it frames; entraFoco later switches on its border.
    m_Shape2_1->lower();

    auto *fondoResultados = forma(this, QStringLiteral("Shape2(0)"),
                                  QApplication::palette().color(QPalette::Highlight), 2445, 2400, 9075, 1140);
    const QColor textoClaro = QApplication::palette().color(QPalette::HighlightedText);
    auto *precio
        = etiqueta(this, QStringLiteral("Label1(1)"),
                   QStringLiteral("PRECIO DEL PRÉSTAMO: Intereses Totales que has pagado al banco al "
                                  "final del préstamo"),
                   2505, 2655, 3075, 660);
    precio->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto *etiquetaCuota = etiqueta(this, QStringLiteral("Label1(2)"), QStringLiteral("Cuota del Préstamo"),
                                   8250, 2550, 2790, 210);
    etiquetaCuota->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    for (QLabel *label : { precio, etiquetaCuota }) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, textoClaro);
        label->setPalette(p);
    }
    m_interesesquepagas = cajaNumero(this, QStringLiteral("interesesquepagas"), kFormatoResultado,
                                     kEdicionDinero, 5655, 2760, 2565, 405);
    m_Cuota
        = cajaNumero(this, QStringLiteral("Cuota"), kFormatoResultado, kEdicionDinero, 8445, 2775, 2565, 405);
    // Results are written by Recalcular. They cannot be edited or reached with the Tab key.
    for (NumberBox *box : { m_interesesquepagas, m_Cuota }) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    fondoResultados->lower();

    m_FrameCuadro
        = marco(this, QStringLiteral("FrameCuadro"), QStringLiteral("Cuadro de Amortización del Préstamo"),
                ventana, 2340, 30, 9000, 3840);
    m_ca1 = rejilla(m_FrameCuadro, QStringLiteral("ca1"));
    colocar(m_ca1, 435, 210, 8295, 3150);
    // Created after m_ca1 at almost the same place, so m_CA lies on top and is the table the user
    // sees.
    m_CA = rejilla(m_FrameCuadro, QStringLiteral("CA"));
    etiqueta(m_FrameCuadro, QStringLiteral("Label1(6)"), QStringLiteral("Fecha Concesión"), 630, 3465, 2910,
             270);
    m_FechaConcesion = new common::DateBox(m_FrameCuadro);
    m_FechaConcesion->setObjectName(QStringLiteral("FechaConcesion"));
    m_FechaConcesion->setDisplayFormat(kFormatoFecha);
    m_FechaConcesion->setEditFormat(kFormatoFecha);
    colocar(m_FechaConcesion, 2160, 3435, 2055, 270);
    auto *botones = new QWidget(m_FrameCuadro);
    botones->setObjectName(QStringLiteral("Picture1"));
    colocar(botones, 4425, 3420, 4680, 300);
    m_Command3
        = boton(botones, QStringLiteral("Command3"), QStringLiteral("Imprimir Cuadro"), 15, 15, 1560, 285);
    m_Command4
        = boton(botones, QStringLiteral("Command4"), QStringLiteral("Exportar a Excel"), 1575, 15, 1605, 285);
    m_Command2
        = boton(botones, QStringLiteral("Command2"), QStringLiteral("Cerrar Cuadro"), 3180, 15, 1335, 285);
    m_FrameCuadro->hide();
}

// Works in two stages: boxes into the loan, then loan into the results. The second stage runs even
// if the first stopped early, using what the loan already held. The tables are not touched; they
// follow when they are next asked for.
void FinancieroPregunta0::Recalcular()
{
    if (!m_prestamo)
        return;
    CPrestamos &p = *m_prestamo;
    // The lambda lets an empty box leave the copying without leaving the method. With the
    // principal empty, for instance, rate, term and periodicity are new while the loan keeps its
    // earlier principal.
    try {
        // Each step needs its box; a failure ends the copying there.
        [&] {
            if (m_interesnominal->isNull())
                return;
            // A box value of 4.5 is stored as 0.045.
            p.interesnominal = Currency(m_interesnominal->valueOr(0.0) / 100.0);
            if (m_anosprestamo->isNull())
                return;
            p.anosprestamo = float(m_anosprestamo->valueOr(0.0));
            if (m_Fraccionamiento->currentIndex() < 0)
                return;
            p.Fraccionamiento = m_Fraccionamiento->currentData().toInt();
            if (m_Principal->isNull())
                return;
            p.Principal = Currency(m_Principal->valueOr(0.0));
        }();
    } catch (...) {
        // A value out of range: the recalculation goes on.
    }
    try {
        const double intereses = p.interesestotalespagados().toDouble();
        // A negative total is shown as 0, and so is a negative instalment below.
        m_interesesquepagas->setValue(intereses < 0.0 ? 0.0 : intereses);
        const double cuota = p.ImporteCuota();
        m_Cuota->setValue(cuota < 0.0 ? 0.0 : cuota);
        // Looks at the box after the cut at zero, so a negative instalment disables the button as
        // well.
        m_Verinforme->setEnabled(m_Cuota->valueOr(0.0) != 0.0);
    } catch (...) {
        // Leaves the results as they were.
    }
}

// Rebuilds the tables each time, since edits made while the frame was closed have changed the loan
// but not the rows.
void FinancieroPregunta0::VerAmortizacion_Click()
{
    CalcularCuadro();
    m_FrameCuadro->show();
    m_FrameCuadro->raise();
}

void FinancieroPregunta0::Command2_Click()
{
    // Hides the frame only; the rows stay in the grids until the next calculation.
    m_FrameCuadro->hide();
}

// Writes one row, each cell holding both a formatted text and the raw value behind it. The text is
// for display and printing, the raw value for further calculation.
void FinancieroPregunta0::escribirFila(QTableWidget *grid, int row, int numero, QDate fecha, double cuota,
                                       double amortizacion, double intereses, double pendiente)
{
    const auto celda
        = [&](int column, const QString &texto, const QVariant &valor, Qt::Alignment alineacion) {
              auto *item = new QTableWidgetItem(texto);
              // valorCelda reads this value back. Rates derived from the two-decimal texts would
              // carry their rounding.
              item->setData(Qt::UserRole, valor);
              item->setTextAlignment(alineacion | Qt::AlignVCenter);
              // The grid takes ownership of the item and deletes one that was there before.
              grid->setItem(row, column, item);
          };
    celda(0, QString::number(numero), numero, Qt::AlignLeft);
    celda(1, fecha.isValid() ? common::Format(fecha, kFormatoFecha) : QString(), fecha, Qt::AlignLeft);
    const double valores[] = { cuota, amortizacion, intereses, pendiente };
    // Amounts start at column 2, after number and date, so the instalment is in column 2 and the
    // pending amount in column 5.
    for (int c = 0; c < 4; ++c)
        celda(c + 2, common::Format(valores[c], kFormatoCelda, common::PercentSign::Literal), valores[c],
              Qt::AlignRight);
}

// Returns the date one payment period later, or an invalid date. The flag belongs to the caller
// and limits the message to one per table instead of one per row.
QDate FinancieroPregunta0::SumaPeriodo(QDate fecha, int m, bool &avisado)
{
    // Whole-number division gives the months: 12 payments a year make 1, 4 make 3, 1 makes 12.
    // Testing m first avoids a division by zero. addMonths falls back to the last day of a shorter
    // month, and since each date builds on the previous one, 31 January leads to 28 February and
    // then 28 March.
    const QDate siguiente = fecha.isValid() && m > 0 ? fecha.addMonths(12 / m) : QDate();
    if (!siguiente.isValid() && !avisado) {
        avisado = true;
        common::showErrorWithPrefix(QStringLiteral("Error en SumaPeriodo: "),
                                    QStringLiteral("No coinciden los tipos"));
    }
    return siguiente;
}

// Fills a table with a constant instalment: interest comes from the pending amount and the rest of
// the instalment repays principal. With P = 1000, a rate of 0.01 and an instalment of 100, row 1
// has 10 interest, 90 repaid and 910 pending; row 2 has 9.10, 90.90 and 819.10.
void FinancieroPregunta0::rellenarCuadro(QTableWidget *grid, int filas, double P, double tasa, double cuota,
                                         int m)
{
    grid->clearContents();
    grid->setRowCount(filas);
    QDate fecha = m_FechaConcesion->date();
    // Row 0 is the granting of the loan: no payment, the whole principal pending. The row index
    // therefore equals the instalment number.
    escribirFila(grid, 0, 0, fecha, 0.0, 0.0, 0.0, P);
    bool avisado = false;
    double pendiente = P;
    for (int k = 1; k < filas; ++k) {
        fecha = SumaPeriodo(fecha, m, avisado);
        // Interest on the pending amount as the grid keeps it, to four decimals.
        const double intereses = aCuatroDecimales(pendiente) * tasa;
        const double amortizacion = cuota - intereses;
        // The running amount keeps its full precision; the rounding to four decimals applies to
        // the interest base alone.
        pendiente -= amortizacion;
        escribirFila(grid, k, k, fecha, cuota, amortizacion, intereses, pendiente);
    }
}

// Turns the yearly conditions into figures per period and fills the main table. Failures are
// silent here, and they also skip the second table, which depends on this one.
void FinancieroPregunta0::CalcularCuadro()
{
    try {
        const CPrestamos &p = *m_prestamo;
        const double P = p.Principal.toDouble();
        const int m = p.Fraccionamiento;
        const double Y = double(p.anosprestamo);
        const double i = p.interesnominal.toDouble();
        // A yearly 0.06 paid monthly gives 0.005 per period; 20 years then give n = 240.
        const double r = common::vbDivide(i, double(m));
        const double n = Y * m;
        const double a = pagoAnualidad(r, n, P);
        // Computed before the grid is touched, so a term out of range leaves the previous table in
        // place.
        const int filas = filasCuadro(n);

        rellenarCuadro(m_CA, filas, P, r, a, m);
    } catch (...) {
        // Silent: the rows written so far stay.
        return;
    }
    CalcularCuadroNuevoPGC();
}

// Builds the second table at the rate that results once the opening commission is taken into
// account. Unlike CalcularCuadro, it reports a failure to the user.
void FinancieroPregunta0::CalcularCuadroNuevoPGC()
{
    try {
        const CPrestamos &p = *m_prestamo;
        const double P = p.Principal.toDouble();
        const int m = p.Fraccionamiento;
        const double Y = double(p.anosprestamo);
        // The amount received, with a negative sign: 1000 lent with a commission of 0.015 gives
        // -985.
        const double R = -P * (1.0 - p.PorcentajeComisionApertura.toDouble());

        QList<double> flujos { R };
        // Row 0 is skipped because it holds no payment. For 241 rows the list has R and 240
        // instalments.
        for (int k = 1; k < m_CA->rowCount(); ++k)
            flujos.append(valorCelda(m_CA, k, 2));
        // One flow per instalment makes t a rate per period, comparable with r in CalcularCuadro.
        const double t = tasaInternaRetorno(flujos, 0.01);
        const double b = pagoAnualidad(t, Y * m, -R);
        // Uses the same count as the main table, so both tables have matching rows.
        const int filas = filasCuadro(Y * m);

        rellenarCuadro(m_ca1, filas, P, t, b, m);
    } catch (...) {
        common::showErrorWithPrefix(QStringLiteral("Error en CalcularCuadrodeAmortizacion_NuevoPGC: "),
                                    common::currentErrorDescription());
    }
}

// Colours the table up to a given instalment and selects that row. The colours sit on the items,
// so they are lost when the table is rebuilt and this has to be called again. An empty table or a
// negative number changes nothing.
void FinancieroPregunta0::SeleccionarCuota(int Cuota)
{
    const int filas = m_CA->rowCount();
    if (filas == 0 || Cuota < 0)
        return;
    // A number past the end is cut to the last row: with 241 rows, 300 becomes 240 and the whole
    // table counts as paid.
    const int ultima = std::min(Cuota, filas - 1);
    const QColor verde = common::fromVbColour(kVerde);
    const QColor naranja = common::fromVbColour(kNaranja);
    const QColor textoClaro = QApplication::palette().color(QPalette::Light);
    for (int row = 0; row < filas; ++row) {
        const bool pagada = row <= ultima;
        // Starts at 1, so the number column keeps its normal colours.
        for (int column = 1; column < m_CA->columnCount(); ++column) {
            if (QTableWidgetItem *item = m_CA->item(row, column)) {
                item->setBackground(pagada ? verde : naranja);
                item->setForeground(pagada ? QColor(Qt::black) : textoClaro);
            }
        }
    }
    m_CA->clearSelection();
    m_CA->setRangeSelected(QTableWidgetSelectionRange(ultima, 0, ultima, m_CA->columnCount() - 1), true);
    // NoUpdate moves the current cell without altering the selection just made.
    m_CA->setCurrentCell(ultima, 0, QItemSelectionModel::NoUpdate);
    m_CA->scrollToItem(m_CA->item(ultima, 0));
}

// Writes the main table to a PDF chosen by the user, by way of an HTML table. Returns false when
// no file name is given.
bool FinancieroPregunta0::Command3_Click()
{
    common::FileDialogRequest peticion;
    peticion.title = QStringLiteral("Imprimir Cuadro");
    peticion.filter = QStringLiteral("Documento PDF (*.pdf)|*.pdf");
    peticion.defaultExtension = QStringLiteral("pdf");
    peticion.fileName = QStringLiteral("Cuadro de Amortización.pdf");
    const QString fichero = common::messages()->saveFileName(peticion);
    if (fichero.isEmpty())
        return false;

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fichero);
    printer.setDocName(QStringLiteral("Cuadro de Amortización"));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    // The grid as a table: heading row, then every row as shown.
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr>");
    for (int c = 0; c < m_CA->columnCount(); ++c)
        html += QStringLiteral("<th>%1</th>").arg(m_CA->horizontalHeaderItem(c)->text().toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (int row = 0; row < m_CA->rowCount(); ++row) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < m_CA->columnCount(); ++c) {
            // A cell may have no item; it is then printed empty so that the columns stay aligned.
            const QTableWidgetItem *item = m_CA->item(row, c);
            // Passing both values in one arg() call replaces them in a single pass, so a percent
            // mark followed by a digit in a cell text would not be taken for a placeholder.
            html += QStringLiteral("<td align=\"%1\">%2</td>")
                        .arg(c >= 2 ? QStringLiteral("right") : QStringLiteral("left"),
                             item ? item->text().toHtmlEscaped() : QString());
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    QTextDocument documento;
    // The HTML names no font, so the document's default one decides the look.
    documento.setDefaultFont(fuenteVerdana(8.25));
    documento.setHtml(html);
    documento.print(&printer);
    // print() returns nothing, so the outcome is judged by the file on disk.
    return QFileInfo(fichero).size() > 0;
}

void FinancieroPregunta0::animacionMostrar(QWidget *padre)
{
    VentanaPrestamo::animacionMostrar(padre);
    // Set after the base class has started showing the window, so typing begins at the principal.
    m_Principal->setFocus();
}

void FinancieroPregunta0::CargarGraficos()
{
    ponerFondo(this, QStringLiteral("\\datoslocales\\mask\\prestamos\\pregunta0.xel"));
    setWindowIcon(QApplication::windowIcon());
}

void FinancieroPregunta0::entraFoco(QWidget *control)
{
    // The date box and the results are left out and get no focus colour.
    if (control == m_Principal || control == m_interesnominal || control == m_anosprestamo
        || control == m_Fraccionamiento) {
        // The four inputs share one group, so its border is switched on here and saleFoco does not
        // switch it off.
        m_Shape2_1->setBordeVisible(true);
        colorFoco(control);
    }
}

void FinancieroPregunta0::saleFoco(QWidget *control)
{
    // The list is never empty: white with black text.
    if (control == m_Principal || control == m_interesnominal || control == m_anosprestamo
        || control == m_Fraccionamiento)
        coloresSalida(control);
}

} // namespace loans
