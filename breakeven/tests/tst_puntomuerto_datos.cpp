// The split rows and the report variables of both plans on the engine under
// test: the first load creates one row with the plan's default split, a
// second creates none, saving writes the shares, results and only the moved
// labels, the selector picks the year's table, and the picture lands in the
// per-user preview folder. A load without its table reports and still draws.
#include "breakeven/puntomuerto.h"
#include "breakeven/tests/support.h"
#include "charts/surfacepainter.h"
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/tests/support/programfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QtTest>

using breakeven::Corvanevalorespuntomuerto;
using breakeven::Corvanevalorespuntomuerto2008;
using breakeven::Corvanevalorespuntomuertobase;

namespace {

// Both ids are non-zero and differ from each other, so a swapped or unfilled argument shows up in
// the comparisons.
constexpr qint64 kModelo = 41;
constexpr qint64 kEmpresa = 9;

// A program with its database object on the test database, the split
// tables made from the shipped schema when asked, and report variables.
class Mundo
{
public:
    // The folders are prepared before the context becomes current. The context that was current
    // before is kept so that the destructor can put it back, which lets one test follow another
    // without inheriting a dead pointer.
    Mundo()
        : m_contexto(common::ProgramId::Merovane)
        , m_variables(common::ProgramId::Merovane)
    {
        datatest::prepararPrograma(m_contexto, m_carpetas);
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
    }
    ~Mundo() { common::ProgramContext::setCurrent(m_previo); }

    // Takes over the database and returns false at the first failure, so callers wrap it in
    // QVERIFY. With `conTablas` false the split tables are left out, which is how a failing load
    // is produced.
    bool preparar(std::unique_ptr<testsupport::TestDatabase> t, bool conTablas)
    {
        m_bd = std::move(t);
        if (!datatest::cargarConexion(m_conexion, *m_bd, m_carpetas, QStringLiteral("puntomuerto.locon")))
            return false;
        // The key counter table is created in both cases, so a run without the split tables lacks
        // just those two.
        QStringList tablas { QStringLiteral("contadorclaves") };
        if (conTablas)
            tablas << QStringLiteral("estructuradecostesvariables")
                   << QStringLiteral("estructuracostesvariables2008");
        for (const QString &tabla : tablas) {
            QString why;
            if (!datatest::crearTablaEsquema(db(), m_bd->engine(), tabla, &why)) {
                qWarning("%s", qPrintable(why));
                return false;
            }
        }
        return true;
    }

    // Hands out pointers to members of this object, so a `Mundo` must outlive whatever is built
    // from it. The tests declare it first for that reason.
    breakeven::EntornoPuntoMuerto entorno()
    {
        return { &m_conexion, &m_variables, &m_contexto.programa(), &m_mensajes };
    }

    // A number under `nombre` in the year slot given.
    void variable(int slot, const QString &nombre, double valor)
    {
        // The slot counts years back from the current one. A table selector of 5 reads slot 0 and
        // a selector of 3 reads slot 2.
        m_variables.addRow(slot, nombre, QStringLiteral("M")).valor = common::Currency::fromDouble(valor);
    }

    QSqlDatabase db() const { return m_bd->database(); }
    common::MessageRecorder &mensajes() { return m_mensajes; }
    common::OMiPrograma &programa() { return m_contexto.programa(); }

private:
    // Members are destroyed in reverse order of declaration: the connection goes before the
    // database it was loaded on, then the variables, the messages and the context, and the scratch
    // folders go last. Keep that order when adding a member.
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    common::MessageRecorder m_mensajes;
    common::MemoryReportVariables m_variables;
    std::unique_ptr<testsupport::TestDatabase> m_bd;
    data::OConexionBasedatos m_conexion;
};

// Reads a whole table as maps keyed by lower-case column name, so lookups don't depend on how the
// engine reports the case. A failed query logs a warning and gives an empty list.
QList<QVariantMap> filas(const QSqlDatabase &db, const QString &tabla)
{
    QList<QVariantMap> out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY escenario").arg(tabla)))
        qWarning("%s", qPrintable(q.lastError().text()));
    while (q.next()) {
        QVariantMap m;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i).toLower(), r.value(i));
        out << m;
    }
    return out;
}

// Fills the eight variables a 1990 load reads. Just two costs are non-zero: 1000 of consumption,
// fully variable in the default split, and 500 of salaries, fully fixed. With sales of 2000 this
// gives round results to check.
void variables1990(Mundo &m, int slot, double ventas)
{
    m.variable(slot, QStringLiteral("@CEXP201@"), 1000);
    m.variable(slot, QStringLiteral("@SYS201@"), 500);
    for (const char *n : { "@SS201@", "@DAI201@", "@VPT201@", "@OGEX201@", "@RFI201@" })
        m.variable(slot, QString::fromLatin1(n), 0);
    m.variable(slot, QStringLiteral("@IEXP201@"), ventas);
}

// The by-reference arguments of a load, as the report road passes them.
struct Llamada
{
    // These are fields and not literals because the calls take them by reference and may write to
    // them. A reused `Llamada` carries such changes into the next call; a selector of 0, for
    // instance, comes back as the one chosen.
    qint64 idano = kModelo;
    qint64 empresa = kEmpresa;
    qint32 dias = 365;
    qint32 escenario = 1;
    qint16 tabla = 5;

    void cargar(Corvanevalorespuntomuertobase &o)
    {
        o.CargarVariables(idano, empresa, dias, escenario, tabla);
    }
    void grafico(Corvanevalorespuntomuertobase &o)
    {
        o.GuardarGraficoPM(idano, empresa, dias, escenario, tabla);
    }
};

} // namespace

// Each database test opens its own database and `Mundo`, so they share no rows or messages. What
// they do share is the painter.
class TestPuntoMuertoDatos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The painter is registered by address and is a member of the test object, so it stays valid
    // for all the tests that draw.
    void initTestCase() { common::setDrawingPainter(&m_pintor); }
    void filaNuevaYGuardado();
    void selectorDeTabla();
    void plan2008_data();
    void plan2008();
    void guardarSinFila();
    void imagenEnPreview();
    void cargaFallida();

private:
    charts::PngPainter m_pintor;
};

void TestPuntoMuertoDatos::filaNuevaYGuardado()
{
    // Declares `t`, which is then moved into the `Mundo` and must not be used afterwards.
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t), true));
    variables1990(m, 0, 2000);
    breakeventest::Ventana ventana;
    Corvanevalorespuntomuerto o(m.entorno());
    o.Inicializar(ventana);
    QSignalSpy cargadas(&o, &Corvanevalorespuntomuertobase::VariablesCargadas);
    QSignalSpy nuevo(&o, &Corvanevalorespuntomuertobase::NuevoEscenario);

    Llamada llamada;
    llamada.cargar(o);
    QVERIFY2(m.mensajes().count() == 0, qPrintable(m.mensajes().texts().join(u'|')));
    QCOMPARE(cargadas.count(), 1);
    QCOMPARE(nuevo.count(), 0);
    QList<QVariantMap> rows = filas(m.db(), QStringLiteral("estructuradecostesvariables"));
    QCOMPARE(rows.size(), 1);
    const QVariantMap fila = rows.first();
    QVERIFY(fila.value(QStringLiteral("idestructuradecostesvariables")).toLongLong() > 0);
    QCOMPARE(fila.value(QStringLiteral("idano")).toLongLong(), kModelo);
    // Percentages of each cost that count as variable; the remainder is fixed. Other expenses
    // start half and half.
    const QList<QPair<QString, double>> reparto {
        { QStringLiteral("consumosexplotacion"), 100 }, { QStringLiteral("sueldosysalarios"), 0 },
        { QStringLiteral("cargassociales"), 0 },        { QStringLiteral("amortizaciones"), 0 },
        { QStringLiteral("provisionestrafico"), 100 },  { QStringLiteral("otrosgastos"), 50 }
    };
    for (const auto &[columna, valor] : reparto)
        QCOMPARE(fila.value(columna).toDouble(), valor);
    // A row made by a load is marked 0, not saved, and its forecast is 0. The object then takes
    // the year's sales as its forecast, hence 2000 below.
    QCOMPARE(fila.value(QStringLiteral("guardado")).toInt(), 0);
    QCOMPARE(fila.value(QStringLiteral("ventasfuturas")).toDouble(), 0.0);
    // The loaded example: its items, sales and forecast computed.
    QCOMPARE(o.ConsumosExplotacion, 1000.0);
    QCOMPARE(o.ventas, 2000.0);
    QCOMPARE(o.PrevisionVentas, 2000.0);
    // Variable cost is 1000 of 2000 in sales, which leaves a margin of 50 %. The fixed 500 divided
    // by 0.5 gives 1000.
    QCOMPARE(o.PuntoMuerto(), 1000.0);

    // A second load adds no row.
    llamada.cargar(o);
    QCOMPARE(filas(m.db(), QStringLiteral("estructuradecostesvariables")).size(), 1);

    // Saving: the shares, forecast, results and only the moved label.
    QSqlQuery q(m.db());
    // Plants a position for a label that won't be marked as moved. If the save wrote that column
    // regardless, this text would be lost.
    QVERIFY(q.exec(QStringLiteral("UPDATE estructuradecostesvariables SET labelcv = '1200@800'")));
    // Other expenses amount to 0 here, so the new share changes the stored split but not the
    // results.
    o.OtrosGastosP = 25;
    o.PrevisionVentas = 2200;
    o.CalcularVariables();
    o.LabelCT->ModificadaPosicion = false;
    o.LabelCT->setX(123.5f);
    o.LabelCT->setY(200.0f);
    // This flag, not the coordinates, decides whether the save writes the label's column.
    o.LabelCT->ModificadaPosicion = true;
    o.LabelCV->ModificadaPosicion = false;
    // Ids passed as 0 are filled in from the loaded object and handed back through the references.
    qint64 cero = 0;
    qint64 ceroEmpresa = 0;
    o.GuardarVariables(cero, ceroEmpresa);
    QCOMPARE(cero, kModelo);
    QCOMPARE(ceroEmpresa, kEmpresa);
    rows = filas(m.db(), QStringLiteral("estructuradecostesvariables"));
    QCOMPARE(rows.size(), 1);
    const QVariantMap guardada = rows.first();
    QCOMPARE(guardada.value(QStringLiteral("otrosgastos")).toDouble(), 25.0);
    QCOMPARE(guardada.value(QStringLiteral("ventasfuturas")).toDouble(), 2200.0);
    // Margin and break-even stay at 50 and 1000, since costs and sales haven't changed. The result
    // follows the forecast: 2200 at 50 % is 1100, less the fixed 500, is 600.
    QCOMPARE(guardada.value(QStringLiteral("margen")).toDouble(), 50.0);
    QCOMPARE(guardada.value(QStringLiteral("pm")).toDouble(), 1000.0);
    QCOMPARE(guardada.value(QStringLiteral("baiiescenario")).toDouble(), 600.0);
    // True is stored as -1, so compare with that and not with 1.
    QCOMPARE(guardada.value(QStringLiteral("guardado")).toInt(), -1);
    // Positions are stored as "x@y" with a decimal comma, and a whole number has no decimals. The
    // later load has to parse the same form.
    QCOMPARE(guardada.value(QStringLiteral("labelct")).toString(), QStringLiteral("123,5@200"));
    QCOMPARE(guardada.value(QStringLiteral("labelcv")).toString(), QStringLiteral("1200@800"));
    QVERIFY(guardada.value(QStringLiteral("labelbeneficio")).isNull());

    // A later load puts the labels back where they were saved.
    Corvanevalorespuntomuerto otro(m.entorno());
    otro.Inicializar(ventana);
    llamada.cargar(otro);
    // A stored position also marks the label as moved, so a later save keeps it. A NULL column
    // leaves the label unmarked.
    QVERIFY(otro.LabelCT->ModificadaPosicion);
    QCOMPARE(otro.LabelCT->x(), 123.5f);
    QCOMPARE(otro.LabelCT->y(), 200.0f);
    QCOMPARE(otro.LabelCV->x(), 1200.0f);
    QVERIFY(!otro.LabelBeneficio->ModificadaPosicion);
    QVERIFY(otro.Guardado);
    QCOMPARE(otro.OtrosGastosP, 25.0);
    QCOMPARE(otro.PrevisionVentas, 2200.0);
}

// A selector of 0 takes the scenario: scenario 3 reads the table two years
// back, and the row made for it comes from the current split.
void TestPuntoMuertoDatos::selectorDeTabla()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t), true));
    // Sales differ by slot, so the figure read tells which slot was used: 1002 can only come from
    // slot 2.
    for (int slot = 0; slot <= 5; ++slot)
        variables1990(m, slot, 1000 + slot);
    Corvanevalorespuntomuerto o(m.entorno());
    // Set before the load and unlike the defaults of 100 and 0, so the new row shows where its
    // values came from.
    o.ConsumosExplotacionP = 70;
    o.PrevisionVentas = 3000;
    QSignalSpy cargadas(&o, &Corvanevalorespuntomuertobase::VariablesCargadas);
    QSignalSpy nuevo(&o, &Corvanevalorespuntomuertobase::NuevoEscenario);
    Llamada llamada;
    llamada.escenario = 3;
    llamada.tabla = 0;
    llamada.cargar(o);
    QCOMPARE(llamada.tabla, qint16(3));
    QCOMPARE(o.ventas, 1002.0);
    QCOMPARE(cargadas.count(), 1);
    // Creating the row for scenario 3 raises this signal, whereas the first load of scenario 1
    // creates its row without it.
    QCOMPARE(nuevo.count(), 1);
    const QList<QVariantMap> rows = filas(m.db(), QStringLiteral("estructuradecostesvariables"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(QStringLiteral("consumosexplotacion")).toDouble(), 70.0);
    QCOMPARE(rows.first().value(QStringLiteral("ventasfuturas")).toDouble(), 3000.0);
    QCOMPARE(rows.first().value(QStringLiteral("escenario")).toInt(), 3);

    // A selector outside 1 to 5 opens no table: every read reports, all 0.
    m.mensajes().clear();
    llamada.tabla = 7;
    llamada.cargar(o);
    QCOMPARE(o.ventas, 0.0);
    // One message for each of the eight variables the 1990 plan reads. The load carries on after a
    // failed read and takes the value as 0.
    QCOMPARE(m.mensajes().count(), 8);
    QVERIFY2(m.mensajes().records().first().text.startsWith(QStringLiteral("Error en DevolverVariable: ")),
             qPrintable(m.mensajes().records().first().text));
}

void TestPuntoMuertoDatos::plan2008_data()
{
    // The same amount feeds `@PYG2@` and `@PYG11@`. Costs carry a minus sign in this plan, so a
    // positive amount is not a cost and counts as 0, while -150 is kept as it is.
    QTest::addColumn<double>("pyg2");
    QTest::addColumn<double>("variacion");
    QTest::newRow("positiva, fuera") << 150.0 << 0.0;
    QTest::newRow("negativa, se queda") << -150.0 << -150.0;
}

void TestPuntoMuertoDatos::plan2008()
{
    QFETCH(double, pyg2);
    QFETCH(double, variacion);
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t), true));
    m.variable(0, QStringLiteral("@PYG4@"), -1000);
    m.variable(0, QStringLiteral("@PYG2@"), pyg2);
    m.variable(0, QStringLiteral("@PYG6@"), -500);
    m.variable(0, QStringLiteral("@PYG7@"), 0);
    m.variable(0, QStringLiteral("@PYG8@"), 0);
    m.variable(0, QStringLiteral("@PYG11@"), pyg2);
    m.variable(0, QStringLiteral("@INGRESOSEXPLOTACION@"), 2000);
    Corvanevalorespuntomuerto2008 o(m.entorno());
    Llamada llamada;
    llamada.cargar(o);
    QVERIFY2(m.mensajes().count() == 0, qPrintable(m.mensajes().texts().join(u'|')));
    QCOMPARE(o.VariacionExistencias, variacion);
    QCOMPARE(o.GastosExtraordinarios, variacion);
    // The sign is kept in the object: costs stay negative while sales are positive.
    QCOMPARE(o.GastosdePersonal, -500.0);
    QCOMPARE(o.PrevisionVentas, o.ventas);
    const QList<QVariantMap> rows = filas(m.db(), QStringLiteral("estructuracostesvariables2008"));
    QCOMPARE(rows.size(), 1);
    const QList<QPair<QString, double>> reparto {
        { QStringLiteral("pyg4"), 100 }, { QStringLiteral("pyg2"), 100 }, { QStringLiteral("pyg6"), 0 },
        { QStringLiteral("pyg7"), 50 },  { QStringLiteral("pyg8"), 0 },   { QStringLiteral("pyg11"), 0 }
    };
    for (const auto &[columna, valor] : reparto)
        QCOMPARE(rows.first().value(columna).toDouble(), valor);
    QCOMPARE(rows.first().value(QStringLiteral("ventasfuturas")).toDouble(), 0.0);
    // The 2008 plan works on its own table and must leave the 1990 one empty.
    QCOMPARE(filas(m.db(), QStringLiteral("estructuradecostesvariables")).size(), 0);
}

// Saving before any load makes the row first (2008: all shares 0 and pyg12
// 0), then writes the object's split over it.
void TestPuntoMuertoDatos::guardarSinFila()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t), true));
    Corvanevalorespuntomuerto2008 o(m.entorno());
    // With no load to supply them, the save takes the ids and scenario for the new row from these
    // fields.
    o.Idano = kModelo;
    o.idempresa = kEmpresa;
    o.Escenario = 2;
    o.AprovisionamientosP = 80;
    o.OtrosGastosP = 30;
    o.PrevisionVentas = 1500;
    // Halfway between two cents. The expected 12.34, not 12.35, pins how the save brings amounts
    // to two decimals.
    o.BaiiEscenario = 12.345;
    qint64 idano = 0;
    qint64 empresa = 0;
    o.GuardarVariables(idano, empresa);
    QCOMPARE(idano, kModelo);
    const QList<QVariantMap> rows = filas(m.db(), QStringLiteral("estructuracostesvariables2008"));
    QCOMPARE(rows.size(), 1);
    const QVariantMap &fila = rows.first();
    QCOMPARE(fila.value(QStringLiteral("pyg4")).toDouble(), 80.0);
    // A row made by a load would have 100 here. The 0 shows that the default split was not
    // applied.
    QCOMPARE(fila.value(QStringLiteral("pyg2")).toDouble(), 0.0);
    QCOMPARE(fila.value(QStringLiteral("pyg7")).toDouble(), 30.0);
    QCOMPARE(fila.value(QStringLiteral("pyg12")).toDouble(), 0.0);
    QCOMPARE(fila.value(QStringLiteral("escenario")).toInt(), 2);
    QCOMPARE(fila.value(QStringLiteral("ventasfuturas")).toDouble(), 1500.0);
    QCOMPARE(fila.value(QStringLiteral("baiiescenario")).toDouble(), 12.34);
    QCOMPARE(fila.value(QStringLiteral("guardado")).toInt(), -1);
    QCOMPARE(fila.value(QStringLiteral("labelct")).toString(), QString());
    QCOMPARE(m.mensajes().count(), 0);
}

// Scenario 12 writes "pm12" in the per-user preview folder as a PNG whose
// resolution makes its page 12 cm, and nothing below the installation.
void TestPuntoMuertoDatos::imagenEnPreview()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t), true));
    variables1990(m, 0, 2000);
    breakeventest::Ventana ventana;
    Corvanevalorespuntomuerto o(m.entorno());
    o.Inicializar(ventana);
    o.VerSelectores(false);
    o.ConsumosExplotacionP = 100; // the split the new scenario's row takes
    o.PrevisionVentas = 2200;
    Llamada llamada;
    llamada.escenario = 12;
    // One call loads the scenario, creating its row if needed, and then draws and saves the
    // picture.
    llamada.grafico(o);
    QVERIFY2(m.mensajes().count() == 0, qPrintable(m.mensajes().texts().join(u'|')));
    const QString ruta = common::breakEvenPicturePath(m.programa(), 12);
    QCOMPARE(ruta, m.programa().LocalPath_UAC + QStringLiteral("/preview/pm12"));
    QVERIFY(QFileInfo::exists(ruta));
    QVERIFY(!QFileInfo::exists(m.programa().LocalPath + QStringLiteral("/preview")));
    // The file name has no extension, so the format is recognised from the content.
    QImageReader lector(ruta);
    QCOMPARE(lector.format(), QByteArray("png"));
    const QImage imagen = lector.read();
    QVERIFY(!imagen.isNull());
    // Pixels divided by dots per metre give metres, so 12 cm is 0.12. The one-millimetre tolerance
    // absorbs the rounding of the resolution to a whole number.
    QVERIFY(qAbs(imagen.width() / double(imagen.dotsPerMeterX()) - 0.12) < 0.001);
    // The folder must hold the picture and nothing else, so a leftover temporary file would fail
    // here.
    QCOMPARE(QDir(QFileInfo(ruta).absolutePath()).entryList(QDir::Files),
             QStringList { QStringLiteral("pm12") });
}

// Without the split table the load reports and raises nothing; the chart is
// still drawn and saved from what the object holds.
void TestPuntoMuertoDatos::cargaFallida()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t), false));
    // The report variables are present, so the missing split table is the one thing that can fail
    // and a single message is expected.
    variables1990(m, 0, 2000);
    breakeventest::Ventana ventana;
    Corvanevalorespuntomuerto o(m.entorno());
    o.Inicializar(ventana);
    // Entered by hand because the load will supply nothing. `CalcularVariables` must follow, since
    // the chart uses the derived figures.
    o.ConsumosExplotacion = 1000;
    o.ConsumosExplotacionP = 100;
    o.SueldosySalarios = 500;
    o.ventas = 2000;
    o.PrevisionVentas = 2000;
    o.CalcularVariables();
    // Checked before the drawing call, so the one message counted after it belongs to the failed
    // load.
    QVERIFY2(m.mensajes().count() == 0, qPrintable(m.mensajes().texts().join(u'|')));
    QSignalSpy cargadas(&o, &Corvanevalorespuntomuertobase::VariablesCargadas);
    Llamada llamada;
    llamada.grafico(o);
    QVERIFY2(m.mensajes().count() == 1, qPrintable(m.mensajes().texts().join(u'|')));
    const auto r = m.mensajes().records().first();
    // The prefix is 26 characters long, so a longer text proves that the cause follows it. Its
    // spelling is matched exactly as the class reports it.
    QVERIFY2(r.text.startsWith(QStringLiteral("Error en CargarVaraibles: ")) && r.text.size() > 26,
             qPrintable(r.text));
    QCOMPARE(r.icon, common::MessageIcon::Critical);
    QCOMPARE(cargadas.count(), 0);
    QVERIFY(QFileInfo::exists(common::breakEvenPicturePath(m.programa(), 1)));
    QVERIFY(!ventana.superficie().items().isEmpty());
}

// Drawing text and fonts in Qt needs a QGuiApplication; a core application would not do.
VENNICK_TEST_MAIN_OF(QGuiApplication, TestPuntoMuertoDatos)
#include "tst_puntomuerto_datos.moc"
