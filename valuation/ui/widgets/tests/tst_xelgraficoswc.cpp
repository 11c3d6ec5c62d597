// The spreadsheet chart wrapper over a QStandardItemModel sheet and a
// recording viewer: the sheet layout, the ranges of the chart record, the
// axis minimum, the colouring rules and the column letters' one message.
#include "charts/picturesink.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "valuation/ui/widgets/xelgraficoswc.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTest>

using valuation::XelGraficosWC;

namespace {

// Counts only real pictures, while ultima takes whatever came last, including the null image that
// BorrarDatos sends to empty the viewer.
class Visor : public charts::PictureSink
{
public:
    void setPicture(const QImage &picture, const QList<charts::ImageMapArea> &) override
    {
        if (!picture.isNull())
            ++dibujos;
        ultima = picture;
    }
    int dibujos = 0;
    QImage ultima;
};

// Takes rows and columns from 1, as the chart wrapper does, and moves them to the model's indexes
// from 0. Column 2 of row 4 is the cell the ranges call "B4".
QVariant celda(const QStandardItemModel &hoja, int fila, int columna)
{
    return hoja.data(hoja.index(fila - 1, columna - 1));
}

} // namespace

class TestXelGraficosWC : public QObject
{
    Q_OBJECT

private:
    common::MessageRecorder m_mensajes;
    // The wrapper keeps raw pointers to this sheet and to the viewer. Both are members of the test
    // so that they outlive the object grafico() returns.
    QStandardItemModel m_hoja;
    Visor m_visor;

    // Categories and series names, then the data text, then the chart.
    XelGraficosWC grafico(const QStringList &columnas, const QStringList &filas, const QString &datos)
    {
        XelGraficosWC g;
        // The sheet is shared by the tests, so cells left by the one before must go. A leftover
        // value would otherwise make a missing one look written.
        m_hoja.clear();
        // With PF = 3 and PC = 2 the categories start at B4, the series names at A5 and the values
        // at B5. The cell numbers and ranges expected below rest on this.
        g.Inicializar(&m_hoja, &m_visor, 3, 2);
        // Categories must be added before series names: AñadirColumna writes in row UltimaFila,
        // and AñadirFila moves that row down.
        for (const QString &c : columnas)
            g.AñadirColumna(c);
        for (const QString &f : filas)
            g.AñadirFila(f);
        g.AñadirDatos(datos);
        g.CrearGrafico();
        return g;
    }

private Q_SLOTS:
    // Routes the messages into the recorder, so the tests can count them; init() empties it before
    // each test function and each data row.
    void initTestCase() { common::setMessageService(&m_mensajes); }
    void init() { m_mensajes.clear(); }

    void letraDeColumna_data()
    {
        QTest::addColumn<int>("columna");
        QTest::addColumn<QString>("letra");
        QTest::addColumn<bool>("mensaje");
        QTest::newRow("1") << 1 << QStringLiteral("A") << false;
        QTest::newRow("26") << 26 << QStringLiteral("Z") << false;
        // The first column past "Z" is the one case with a message. Zero and negative numbers also
        // give empty text, but quietly, which is why the message has a column of its own.
        QTest::newRow("27") << 27 << QString() << true;
        QTest::newRow("0") << 0 << QString() << false;
        QTest::newRow("-3") << -3 << QString() << false;
    }
    void letraDeColumna()
    {
        QFETCH(int, columna);
        QFETCH(bool, mensaje);
        QTEST(XelGraficosWC::Letra2Columna(columna), "letra");
        QCOMPARE(m_mensajes.count(), mensaje ? 1 : 0);
        if (mensaje) {
            QCOMPARE(m_mensajes.last().text,
                     QStringLiteral("Muchos datos en la serie, sólo se admiten 26 valores."));
            QCOMPARE(m_mensajes.last().icon, common::MessageIcon::Critical);
        }
    }

    void hojaYRangos()
    {
        // The comma is the decimal sign and the point groups thousands, so "1.234,5" must arrive
        // as 1234.5. The "#" ends the first series after two values.
        XelGraficosWC g = grafico({ QStringLiteral("2019"), QStringLiteral("2020") },
                                  { QStringLiteral("Ventas"), QStringLiteral("Gastos") },
                                  QStringLiteral("3@-0,5#1.234,5@2"));
        // Two series names moved UltimaFila from 4 to 6, and 6 - 3 - 1 = 2.
        QCOMPARE(g.NumSeries(), 2);
        QCOMPARE(celda(m_hoja, 4, 2).toString(), QStringLiteral("2019"));
        QCOMPARE(celda(m_hoja, 4, 3).toString(), QStringLiteral("2020"));
        QCOMPARE(celda(m_hoja, 5, 1).toString(), QStringLiteral("Ventas"));
        QCOMPARE(celda(m_hoja, 6, 1).toString(), QStringLiteral("Gastos"));
        QCOMPARE(celda(m_hoja, 5, 3).toDouble(), -0.5);
        QCOMPARE(celda(m_hoja, 6, 2).toDouble(), 1234.5);
        QCOMPARE(g.registro.series.size(), 2);
        // UltimaColumna ends at 4, one past the last category, so the range closes at column 3,
        // "C". Series k then has its values in row 4 + k.
        QCOMPARE(g.registro.series.at(0).rangoCategorias, QStringLiteral("B4:C4"));
        QCOMPARE(g.registro.series.at(0).rangoValores, QStringLiteral("B5:C5"));
        QCOMPARE(g.registro.series.at(1).rangoValores, QStringLiteral("B6:C6"));
        QCOMPARE(g.registro.series.at(1).nombre, QStringLiteral("Gastos"));
        QVERIFY(m_visor.dibujos > 0);
        QCOMPARE(m_visor.ultima.size(), QSize(g.Ancho, g.Alto));
    }

    void faltanValores()
    {
        // The second series lacks its second value: the writing stops there.
        XelGraficosWC g = grafico({ QStringLiteral("a"), QStringLiteral("b") },
                                  { QStringLiteral("x"), QStringLiteral("y") }, QStringLiteral("1@2#3"));
        QCOMPARE(celda(m_hoja, 5, 3).toDouble(), 2.0);
        QCOMPARE(celda(m_hoja, 6, 2).toDouble(), 3.0);
        // The column exists because the first series filled it, so an invalid value here means
        // that nothing was written in the cell, not even a 0.
        QVERIFY(!celda(m_hoja, 6, 3).isValid());
    }

    void valorMinimo_data()
    {
        QTest::addColumn<QString>("datos");
        QTest::addColumn<double>("minimo");
        // Rounding goes down and not towards zero: -0.5 becomes -1. In the next row the lowest
        // value, 0.5, gives 0, and a whole number such as -7 stays as it is.
        QTest::newRow("negativo") << QStringLiteral("3@-0,5") << -1.0;
        QTest::newRow("positivos") << QStringLiteral("0,5@2") << 0.0;
        QTest::newRow("entero") << QStringLiteral("-7@4") << -7.0;
    }
    void valorMinimo()
    {
        QFETCH(QString, datos);
        XelGraficosWC g
            = grafico({ QStringLiteral("a"), QStringLiteral("b") }, { QStringLiteral("x") }, datos);
        QTEST(g.GetValorMinimo().toDouble(), "minimo");
    }

    void sinSeries()
    {
        XelGraficosWC g = grafico({ QStringLiteral("a") }, {}, QString());
        QCOMPARE(g.NumSeries(), 0);
        // CrearGrafico puts in the first record entry before it counts the series, so one entry
        // with categories and no values remains. With no value to compare, the minimum falls back
        // to 0.
        QCOMPARE(g.registro.series.size(), 1);
        QCOMPARE(g.GetValorMinimo().toDouble(), 0.0);
    }

    void colorPorLimite()
    {
        XelGraficosWC g = grafico({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") },
                                  { QStringLiteral("x") }, QStringLiteral("4@5@6"));
        // Against the limit 5, the values 4 and 5 take the lower colour and only 6 the upper one.
        g.ColorSerieCondicional(0, 5, 0x00FF00, 0xFF0000);
        const auto &colores = g.registro.series.at(0).colorPunto;
        QCOMPARE(colores.size(), 3);
        QCOMPARE(*colores.at(0), 0xFF0000u);
        QCOMPARE(*colores.at(1), 0xFF0000u); // equal to the limit
        QCOMPARE(*colores.at(2), 0x00FF00u);
        // A series that does not exist: nothing changes, no message.
        g.ColorSerieCondicional(3, 0, 1, 2);
        QCOMPARE(m_mensajes.count(), 0);
    }

    void colorPorOtraSerie()
    {
        XelGraficosWC g = grafico({ QStringLiteral("a"), QStringLiteral("b") },
                                  { QStringLiteral("x"), QStringLiteral("y") }, QStringLiteral("1@5#3@3"));
        // Point by point, 1 against 3 gives the lower colour and 5 against 3 the upper one. The
        // series compared with must keep its colour list empty.
        g.ColorSerieCondicionalCompararOtraSerie(0, 1, 0x00FF00, 0xFF0000);
        const auto &colores = g.registro.series.at(0).colorPunto;
        QCOMPARE(*colores.at(0), 0xFF0000u);
        QCOMPARE(*colores.at(1), 0x00FF00u);
        QVERIFY(g.registro.series.at(1).colorPunto.isEmpty());
    }

    void puntoYEstilos()
    {
        XelGraficosWC g = grafico({ QStringLiteral("a"), QStringLiteral("b") }, { QStringLiteral("x") },
                                  QStringLiteral("0@5"));
        g.Punto(0, 0, 0x123456, 0, true, true);
        g.Punto(1, 0, 0x654321, 0, true, true);
        const XelGraficosWC::Serie &s = g.registro.series.at(0);
        QCOMPARE(s.etiquetaPunto, QList<bool>({ false, true })); // a 0 shows no label
        QCOMPARE(*s.colorPunto.at(1), 0x654321u);
        // An interior colour of 0 leaves that colour alone and turns the markers on, which the
        // check on marcadores relies on.
        g.TipoGraficoSerie(0, int(XelGraficosWC::TipoSerie::Lineas), 0, 0, true);
        QCOMPARE(g.registro.series.at(0).tipo, XelGraficosWC::TipoSerie::Lineas);
        QVERIFY(g.registro.series.at(0).marcadores);
        g.ValorMaximoY(200);
        QCOMPARE(g.registro.maximoY, std::optional<qint32>(200));
        // Clearing must empty both the record and the sheet. The row count of 0 shows that the
        // model itself was cleared, not just its values.
        g.BorrarDatos();
        QVERIFY(g.registro.series.isEmpty());
        QCOMPARE(m_hoja.rowCount(), 0);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this .cpp and
// not in a header.
VENNICK_TEST_MAIN_OF(QApplication, TestXelGraficosWC)
#include "tst_xelgraficoswc.moc"
