// The wizard grids' layouts over their plan tables: columns, captions and
// widths, the money and percent formats, the editing notice and the
// recomputation on a stored value or a list pick, the orange headings.
#include "businessplan/entry/formatosplan.h"
#include "businessplan/entry/widgets/columnasrejilla.h"
#include "common/messagerecorder.h"
#include "common/numberlocale.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/numberbox.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"
#include "data/widgets/rejillaregistros.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using businessplan::ColumnaRejilla;
using data::RejillaRegistros;

namespace {

// One name shared by the fixture's constructor, destructor and guardado(), so only one Sueldos can
// exist at a time.
const QString Conexion = QStringLiteral("tst-columnas");

// Two staff rows of a model in SQLite, on the staff grid's layout with the
// money format of the wizard and the editing notice.
class Sueldos
{
public:
    // `campoLiquido`: the net pay column as the table names it.
    explicit Sueldos(const QString &campoLiquido = QStringLiteral("sueldo_liquido_mensual"))
    {
        // The in-memory database lasts as long as this connection stays open, so each fixture
        // starts from the same two rows.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Conexion);
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral(
                   "CREATE TABLE mobe_sueldos_y_salarios (idmobe_sueldos_y_salarios DOUBLE PRIMARY KEY, "
                   "idano INTEGER, "
                   "tipo SMALLINT, cargo VARCHAR(50), prorrateo SMALLINT, personas SMALLINT, %1 DOUBLE, "
                   "sueldo_bruto_mensual DOUBLE, porcentaje_irpf DOUBLE, irpf_mensual DOUBLE, "
                   "irpf_anual DOUBLE, ss_mensual DOUBLE, ss_anual DOUBLE, gastos_sys_mensual DOUBLE, "
                   "gastos_sys_anual DOUBLE)")
                   .arg(campoLiquido));
        // The values serve the format checks: 1234.5 needs a thousands separator, -3 is negative
        // and irpf_anual is NULL.
        q.exec(QStringLiteral("INSERT INTO mobe_sueldos_y_salarios VALUES "
                              "(1, 7, 2, 'Gerente', 1, 1, 1234.5, -3, 0, 0, NULL, 0, 0, 0, 0)"));
        q.exec(QStringLiteral("INSERT INTO mobe_sueldos_y_salarios VALUES "
                              "(2, 7, 2, 'Dependiente', 0, 2, 700, 0, 0, 0, 0, 0, 0, 0, 0)"));
        // Ordering by the key ties grid rows to ids: row 0 is id 1 and row 1 is id 2. The tests
        // rely on this when they edit by row and then read back by id.
        rs.open(
            db,
            QStringLiteral(
                "SELECT * FROM mobe_sueldos_y_salarios WHERE idano = ? ORDER BY idmobe_sueldos_y_salarios"),
            { 7 });
        modelo.setRecordset(&rs);
        // The columns come before the formats, since aplicarFormatos finds its columns by field
        // name in the layout already applied.
        businessplan::aplicarColumnas(rejilla, modelo, businessplan::columnasSueldos());
        const QString moneda = businessplan::formatoMonedaPresentacion(QStringLiteral("€"));
        QList<QPair<QString, QString>> formatos;
        for (const char *c :
             { "sueldo_liquido_mensual", "sueldo_bruto_mensual", "irpf_mensual", "irpf_anual" })
            formatos.append({ QString::fromLatin1(c), moneda });
        businessplan::aplicarFormatos(rejilla, modelo, formatos);
        rejilla.setEditorNumerico(6, moneda, businessplan::formatoMonedaEdicion(QStringLiteral("€")), true);
        // Hidden explicitly, so that showing the window below does not bring the notice up with
        // the other children.
        aviso.hide();
        // The recomputation is only a counter here, which lets a test check that one edit causes
        // exactly one.
        businessplan::conectarEventosRejilla(
            rejilla, &aviso, [this] { ++recalculos; }, mensajes);
        ventana.resize(1000, 300);
        rejilla.setParent(&ventana);
        aviso.setParent(&ventana);
        rejilla.setGeometry(0, 0, 1000, 250);
        ventana.show();
    }
    ~Sueldos()
    {
        // The grid and the notice are members, not heap objects, so they leave the window before
        // it could delete them as its children.
        rejilla.setParent(nullptr);
        aviso.setParent(nullptr);
        // The recordset is still alive at this point, so it has to let go of the connection before
        // the connection is removed.
        rs.close();
        QSqlDatabase::removeDatabase(Conexion);
    }

    // Reads the table with a query of its own instead of through the recordset, so it shows what
    // really reached the database. The column name is joined into the SQL text, as a bound value
    // cannot name a column. An unknown id gives an invalid QVariant.
    QVariant guardado(const QString &columna, int id)
    {
        QSqlQuery q(QSqlDatabase::database(Conexion));
        q.prepare(QStringLiteral("SELECT ") + columna
                  + QStringLiteral(" FROM mobe_sueldos_y_salarios WHERE idmobe_sueldos_y_salarios = ?"));
        q.addBindValue(id);
        q.exec();
        return q.next() ? q.value(0) : QVariant();
    }
    QModelIndex celda(int fila, int columna) { return modelo.index(fila, columna); }
    // Opens a cell's editor as a double click does; the editor open.
    QWidget *abrir(int fila, int columna)
    {
        rejilla.setCurrentIndex(celda(fila, columna));
        rejilla.edit(celda(fila, columna));
        return rejilla.editorAbierto();
    }

    // Members are destroyed in reverse order: the grid before the model it shows, the model before
    // its recordset, and the recorder last, after the grid events that were given it. Keep this
    // order when adding members.
    common::ScopedMessageRecorder mensajes;
    data::Recordset rs;
    data::RecordsetModel modelo;
    QWidget ventana;
    RejillaRegistros rejilla;
    QLabel aviso;
    int recalculos = 0;
};

} // namespace

// The tests that need a grid each build their own Sueldos, so an edit made in one is never seen by
// another.
class TestColumnasRejilla : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutsKeepTheirColumns_data();
    void layoutsKeepTheirColumns();
    void staffGridShowsItsLayout();
    void moneyAndPercentFormats_data();
    void moneyAndPercentFormats();
    void aColumnInAnotherLetterCaseGetsItsFormat();
    void noticeShowsWhileEditingAndEscHidesIt();
    void storedValueHidesTheNoticeAndRecomputes();
    void listPickInTipoStoresOneAndRecomputes();
    void moneyEditorReadsFixedSeparatorsWhateverTheLocale();
    void headingStripsFollowTheirColumns();
};

// Each row names a layout, its number of columns and one field with the caption, width and flags
// it must have. The widths are in twips.
void TestColumnasRejilla::layoutsKeepTheirColumns_data()
{
    QTest::addColumn<QList<ColumnaRejilla>>("columnas");
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<int>("twips");
    QTest::addColumn<bool>("oculta");
    QTest::addColumn<bool>("soloLectura");
    using namespace businessplan;
    QTest::newRow("staff type") << columnasSueldos() << 14 << "tipo"
                                << "Tipo Relación Laboral" << 1890 << false << false;
    // The two blanks inside the caption are part of the expected text, so tidying them here would
    // break the comparison.
    QTest::newRow("staff SS blanks kept") << columnasSueldos() << 14 << "ss_mensual"
                                          << "Mensual  SS" << 1185 << false << true;
    QTest::newRow("staff costs caption") << columnasSueldos() << 14 << "gastos_sys_mensual"
                                         << "Mensual Gastos      Sueldos y Salarios" << 1185 << false << true;
    QTest::newRow("staff key hidden") << columnasSueldos() << 14 << "idmobe_sueldos_y_salarios"
                                      << "idsueldos" << 870 << true << false;
    QTest::newRow("services concept read-only") << columnasServiciosExteriores() << 12 << "concepto"
                                                << "Concepto" << 4440 << false << true;
    QTest::newRow("services VAT amount hidden") << columnasServiciosExteriores() << 12 << "cuotaiva"
                                                << "Cuota de IVA" << 210 << true << true;
    QTest::newRow("taxes yearly base") << columnasTributos() << 8 << "total_anual_bi"
                                       << "Total Anual en Base Imponible" << 2670 << false << true;
    QTest::newRow("budget element") << columnasPresupuesto() << 15 << "concepto"
                                    << "Tipo de Elemento de Inversión" << 3135 << false << false;
    QTest::newRow("budget max hidden") << columnasPresupuesto() << 15 << "max"
                                       << "max" << 1545 << true << false;
}

void TestColumnasRejilla::layoutsKeepTheirColumns()
{
    QFETCH(QList<ColumnaRejilla>, columnas);
    QFETCH(int, numero);
    QFETCH(QString, campo);
    QFETCH(QString, titulo);
    QFETCH(int, twips);
    QFETCH(bool, oculta);
    QFETCH(bool, soloLectura);
    QCOMPARE(columnas.size(), numero);
    const auto it = std::find_if(columnas.cbegin(), columnas.cend(),
                                 [&](const ColumnaRejilla &c) { return c.campo == campo; });
    // A failed QVERIFY returns from the test, so the iterator is not dereferenced below when the
    // field is missing.
    QVERIFY(it != columnas.cend());
    QCOMPARE(it->titulo, titulo);
    QCOMPARE(it->twips, twips);
    QCOMPARE(it->oculta, oculta);
    QCOMPARE(it->soloLectura, soloLectura);
}

void TestColumnasRejilla::staffGridShowsItsLayout()
{
    Sueldos s;
    QCOMPARE(s.modelo.columnCount(), 14);
    QCOMPARE(s.modelo.headerData(10, Qt::Horizontal).toString(), QStringLiteral("Mensual  SS"));
    // 15 twips make one pixel here, so 1890 twips give a column of 126 pixels.
    QCOMPARE(s.rejilla.columnWidth(2), 1890 / 15);
    QVERIFY(s.rejilla.isColumnHidden(0));
    QVERIFY(s.rejilla.isColumnHidden(1));
    QVERIFY(!s.rejilla.isColumnHidden(2));
    QVERIFY(s.rejilla.columnaSoloLectura(7));
    QVERIFY(!s.rejilla.columnaSoloLectura(6));
    QVERIFY(s.rejilla.columnaCasilla(4));
    QVERIFY(s.rejilla.columnaLista(2));
    // Column 3 is cargo, and 50 is also the length of its VARCHAR in the fixture's table.
    QCOMPARE(s.rejilla.longitudMaxima(3), 50);
    QVERIFY(!s.rejilla.horizontalHeader()->sectionsMovable());
    // The cell shows the list's text, not the stored number: the row holds tipo 2.
    QCOMPARE(s.rejilla.textoCelda(s.celda(0, 2)), QStringLiteral("Cuenta Ajena"));
}

void TestColumnasRejilla::moneyAndPercentFormats_data()
{
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("texto");
    const QString moneda = businessplan::formatoMonedaPresentacion(QStringLiteral("€"));
    const QString porcentaje = QString::fromUtf16(businessplan::FormatoPorcentaje);
    QTest::newRow("amount") << QVariant(1234.5) << moneda << QStringLiteral("1.234,50 €");
    QTest::newRow("negative") << QVariant(-3.0) << moneda << QStringLiteral("-3,00 €");
    QTest::newRow("zero") << QVariant(0.0) << moneda << QStringLiteral("0,00 €");
    // An invalid QVariant is a missing value, which the money format shows as zero instead of a
    // blank cell.
    QTest::newRow("empty") << QVariant() << moneda << QStringLiteral("0,00 €");
    // 16 means 16 %: the value is not multiplied by 100, which would show 1600.
    QTest::newRow("percent stays in percent") << QVariant(16.0) << porcentaje << QStringLiteral("16,00 %");
    QTest::newRow("VAT percent first")
        << QVariant(21.0) << QString::fromUtf16(businessplan::FormatoPorcentajeIva)
        << QStringLiteral("% 21,00");
    QTest::newRow("years") << QVariant(10.0) << QString::fromUtf16(businessplan::FormatoAnos)
                           << QStringLiteral("10 Años");
}

void TestColumnasRejilla::moneyAndPercentFormats()
{
    QFETCH(QVariant, valor);
    QFETCH(QString, formato);
    QFETCH(QString, texto);
    Sueldos s;
    // A money column of the layout, shown through its grid.
    s.rejilla.setFormatoColumna(9, formato, true);
    // setValue writes to the current row, so the recordset must stand on the row whose cell is
    // read below.
    s.rs.moveToRow(0);
    s.rs.setValue(u"irpf_anual", valor.isValid() ? valor : QVariant());
    QCOMPARE(s.rejilla.textoCelda(s.celda(0, 9)), texto);
}

void TestColumnasRejilla::aColumnInAnotherLetterCaseGetsItsFormat()
{
    // Three spellings of the same field meet in this test: the table's, the layout's and the
    // format list's. They differ only in letter case, so the format must be matched without regard
    // to it.
    Sueldos s(QStringLiteral("Sueldo_Liquido_MENSUAL"));
    // The layout binds the columns in letter cases of their own.
    QList<ColumnaRejilla> columnas = businessplan::columnasSueldos();
    columnas[6].campo = QStringLiteral("SUELDO_LIQUIDO_Mensual");
    columnas[7].campo = QStringLiteral("Sueldo_Bruto_Mensual");
    businessplan::aplicarColumnas(s.rejilla, s.modelo, columnas);
    // Clears the formats the fixture's constructor gave these columns. Without this, the checks
    // below could pass on what was left from there.
    s.rejilla.setFormatoColumna(6, QString());
    s.rejilla.setFormatoColumna(7, QString());
    const QString moneda = businessplan::formatoMonedaPresentacion(QStringLiteral("€"));
    businessplan::aplicarFormatos(s.rejilla, s.modelo,
                                  { { QStringLiteral("sueldo_liquido_mensual"), moneda },
                                    { QStringLiteral("sueldo_bruto_mensual"), moneda } });
    QCOMPARE(s.rejilla.formatoColumna(6), businessplan::formatoMonedaPresentacion(QStringLiteral("€")));
    QCOMPARE(s.rejilla.textoCelda(s.celda(0, 6)), QStringLiteral("1.234,50 €"));
    QCOMPARE(s.rejilla.textoCelda(s.celda(0, 7)), QStringLiteral("-3,00 €"));
    // A name not in the list keeps its own look.
    QVERIFY(s.rejilla.formatoColumna(10).isEmpty());
}

void TestColumnasRejilla::noticeShowsWhileEditingAndEscHidesIt()
{
    Sueldos s;
    QWidget *editor = s.abrir(0, 3);
    QVERIFY(s.rejilla.editando());
    QVERIFY(s.aviso.isVisible());
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!s.aviso.isVisible());
    // Esc gives up the edit, so nothing is stored and nothing is recomputed.
    QCOMPARE(s.recalculos, 0);
    // Esc with no editor open hides it as well.
    s.aviso.show();
    QTest::keyClick(&s.rejilla, Qt::Key_Escape);
    QVERIFY(!s.aviso.isVisible());
}

void TestColumnasRejilla::storedValueHidesTheNoticeAndRecomputes()
{
    Sueldos s;
    auto *editor = qobject_cast<QLineEdit *>(s.abrir(1, 3));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Encargado"));
    QVERIFY(s.aviso.isVisible());
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor may close only once the event loop runs, so the test waits for it instead of
    // checking at once.
    QTRY_VERIFY(!s.rejilla.editando());
    QVERIFY(!s.aviso.isVisible());
    QCOMPARE(s.recalculos, 1);
    // Row 1 of the grid is the row with id 2.
    QCOMPARE(s.guardado(QStringLiteral("cargo"), 2).toString(), QStringLiteral("Encargado"));
}

void TestColumnasRejilla::listPickInTipoStoresOneAndRecomputes()
{
    Sueldos s;
    auto *combo = qobject_cast<QComboBox *>(s.abrir(0, 2));
    QVERIFY(combo);
    QCOMPARE(combo->itemText(0), QStringLiteral("Cuenta Ajena"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Autónomo"));
    QVERIFY(s.aviso.isVisible());
    // The signal is raised by name because setCurrentIndex alone does not emit activated, and a
    // pick by the user does.
    QVERIFY(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 1)));
    // The row started with tipo 2, so the 1 can only come from the pick. List position and stored
    // number are different things: "Cuenta Ajena" is item 0 but is stored as 2.
    QCOMPARE(s.guardado(QStringLiteral("tipo"), 1).toInt(), 1);
    // The recordset must agree with the table, or the grid would go on showing the old type.
    QCOMPARE(s.rs.value(u"tipo").toInt(), 1);
    QCOMPARE(s.recalculos, 1);
    QVERIFY(!s.aviso.isVisible());
}

void TestColumnasRejilla::moneyEditorReadsFixedSeparatorsWhateverTheLocale()
{
    const common::NumberLocale saved = common::NumberLocale::current();
    common::NumberLocale english = saved;
    english.decimalSeparator = QStringLiteral(".");
    english.thousandsSeparator = QStringLiteral(",");
    common::NumberLocale::setCurrent(english);
    // The number locale is shared by the whole process, and a failed check returns early. The
    // guard puts the old one back on every way out.
    const auto restore = qScopeGuard([&] { common::NumberLocale::setCurrent(saved); });

    // Built after the locale is changed, so the grid and its editor are set up under the English
    // separators.
    Sueldos s;
    auto *caja = qobject_cast<common::NumberBox *>(s.abrir(1, 6));
    QVERIFY(caja);
    QCOMPARE(caja->text(), QStringLiteral("700,00 €"));
    caja->selectAll();
    // The dot is typed as thousands and the comma as decimals, the opposite of the current locale.
    // The expected 1234.5 shows that the box follows its own format.
    QTest::keyClicks(caja, QStringLiteral("1.234,5"));
    QTest::keyClick(caja, Qt::Key_Return);
    QTRY_VERIFY(!s.rejilla.editando());
    QCOMPARE(s.guardado(QStringLiteral("sueldo_liquido_mensual"), 2).toDouble(), 1234.5);
    QCOMPARE(s.recalculos, 1);
}

void TestColumnasRejilla::headingStripsFollowTheirColumns()
{
    Sueldos s;
    // Each strip is a caption with its first and last column: 6 to 7 and 8 to 9. Being declared
    // after `s`, the strips are destroyed before the window that is their parent.
    businessplan::EncabezadosRejilla encabezados(
        s.rejilla, { { QStringLiteral("Sueldos Mensuales"), 6, 7 }, { QStringLiteral("IRPF"), 8, 9 } }, 9,
        &s.ventana);
    encabezados.setGeometry(0, 0, 1000, 24);
    QHeaderView *h = s.rejilla.horizontalHeader();
    // The strips start at the window's left edge, so the header's origin in window coordinates can
    // be compared with their own.
    const int origen = h->mapTo(&s.ventana, QPoint(0, 0)).x();
    const QList<QRect> franjas = encabezados.franjas();
    QCOMPARE(franjas.size(), 2);
    // A strip starts one pixel inside its first column and is two pixels narrower than its columns
    // together, which leaves a one-pixel gap at each side.
    QCOMPARE(franjas.at(0).left(), origen + h->sectionViewportPosition(6) + 1);
    QCOMPARE(franjas.at(0).width(), h->sectionSize(6) + h->sectionSize(7) - 2);
    s.rejilla.setColumnWidth(6, 200);
    // Widening column 6 moves column 8, so the strips are asked for again; the list taken earlier
    // holds the old places.
    QCOMPARE(encabezados.franjas().at(1).left(), origen + h->sectionViewportPosition(8) + 1);
    // White text on orange.
    const QImage imagen = encabezados.grab().toImage();
    // The point lies 8 pixels into the first strip and 3 from the top, where the background is
    // expected and not the caption.
    QCOMPARE(QColor(imagen.pixel(franjas.at(0).left() + 8, 3)), QColor(255, 128, 0));
}

VENNICK_TEST_WIDGETS_MAIN(TestColumnasRejilla)
#include "tst_columnasrejilla.moc"
