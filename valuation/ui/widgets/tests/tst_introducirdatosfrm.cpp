// The history window offscreen on SQLite: the grid keys and the mouse's
// refusals, typing and committing through the overlay editor, the period
// boxes, the help icons and a close asked for during a commit.
#include "common/messageservice.h"
#include "common/numberlocale.h"
#include "common/numberreader.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "common/tests/support/testenvironment.h"
#include "common/twips.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/numberbox.h"
#include "data/modelovigente.h"
#include "data/sqldialect.h"
#include "data/widgets/tooltip.h"
#include "valuation/engine/tests/support/valoracionfixture.h"
#include "valuation/ui/historicomodelo.h"
#include "valuation/ui/parametrosvaloracion.h"
#include "valuation/ui/widgets/graficofrm1.h"
#include "valuation/ui/widgets/introducirdatosfrm.h"
#include "valuation/ui/widgets/rejillahistorico.h"
#include "common/tests/support/teclasalt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace valuation;
using valoraciontest::Modelo;
using valoraciontest::Mundo;

namespace {

QString instalacionConstruida()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
}

// The fixture's model over 2019 to 2022 with its company row.
Modelo modelo()
{
    return Modelo();
}

bool empresa(Mundo &w, const Modelo &m, QString *why)
{
    return datatest::crearTablaEsquema(w.dbPrograma(), testsupport::engineUnderTest(),
                                       QStringLiteral("empresas"), why)
        && datatest::ejecutar(w.dbPrograma(),
                              QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (?, ?)"),
                              { m.idempresa, QStringLiteral("Acme, S.L.") }, why);
}

double guardado(Mundo &w, const Modelo &m, int ano, const char *columna)
{
    return datatest::primerValor(w.dbPrograma(),
                                 QStringLiteral("SELECT %1 FROM modelo WHERE idanomodelo = ? AND ano = ? "
                                                "ORDER BY idmodelo")
                                     .arg(QLatin1String(columna)),
                                 { m.idano, ano })
        .toDouble();
}

} // namespace

class TstIntroducirdatosFRM : public QObject
{
    Q_OBJECT

    std::unique_ptr<Mundo> m_mundo;
    std::unique_ptr<IntroducirdatosFRM> m_ventana;
    Modelo m_modelo = modelo();

    QTableView *grid() const { return m_ventana->findChild<QTableView *>(QStringLiteral("grid")); }
    QLineEdit *txt() const { return m_ventana->findChild<QLineEdit *>(QStringLiteral("txt")); }
    QLineEdit *caja(const char *nombre) const
    {
        return m_ventana->findChild<QLineEdit *>(QLatin1String(nombre));
    }
    int fila() const { return grid()->currentIndex().row(); }
    int columna() const { return grid()->currentIndex().column(); }
    QString texto(int f, int c) const { return grid()->model()->index(f, c).data().toString(); }
    void ir(int f, int c)
    {
        grid()->setFocus();
        grid()->setCurrentIndex(grid()->model()->index(f, c));
    }
    // The first character reaches the grid, the others the editor it opens.
    void teclear(const QString &texto)
    {
        QTest::keyClick(grid(), texto.at(0).toLatin1());
        if (texto.size() > 1)
            QTest::keyClicks(txt(), texto.mid(1));
    }
    void clic(int f, int c)
    {
        const QRect r = grid()->visualRect(grid()->model()->index(f, c));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
    }

private Q_SLOTS:
    void init()
    {
        common::NumberLocale::setCurrent(common::NumberLocale::spanish());
        m_mundo = std::make_unique<Mundo>();
        VALORACION_PREPARAR(*m_mundo, m_modelo);
        QString porque;
        QVERIFY2(empresa(*m_mundo, m_modelo, &porque), qPrintable(porque));
        m_ventana = std::make_unique<IntroducirdatosFRM>(m_mundo->programa(), m_mundo->mensajes(),
                                                         instalacionConstruida());
        m_ventana->historico().setReloj([] { return QDate(2031, 5, 4); });
        m_ventana->abrirModelo(m_modelo.idano, m_modelo.idempresa, m_modelo.fechaInicio, m_modelo.fechaFinal);
        m_ventana->show();
        QVERIFY(QTest::qWaitForWindowActive(m_ventana.get()));
        grid()->setFocus();
        m_mundo->mensajes().clear();
    }

    // A new window opens with the keyboard on its first field, the first
    // year of the period; its button and the year pictures answer keys of
    // their own.
    void tecladoAlAbrir()
    {
        IntroducirdatosFRM v(m_mundo->programa(), m_mundo->mensajes(), instalacionConstruida());
        v.historico().setReloj([] { return QDate(2031, 5, 4); });
        v.abrirModelo(m_modelo.idano, m_modelo.idempresa, m_modelo.fechaInicio, m_modelo.fechaFinal);
        v.show();
        v.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        QLineEdit *desde = v.findChild<QLineEdit *>(QStringLiteral("desde"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(desde));
        const QStringList faltas = testsupport::faltasDeTeclas(v);
        QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'|')));
        // The year's arrow key steps it as its picture does.
        const QString antes = desde->text();
        QTest::keyClick(desde, Qt::Key_Down);
        QTRY_VERIFY(desde->text() != antes);
    }

    void cleanup()
    {
        m_ventana.reset();
        m_mundo.reset();
    }

    // The grid as laid out: one column per year with its heading, row 1
    // current and no band shown until an input row is reached.
    void apertura()
    {
        QCOMPARE(grid()->model()->columnCount(), 4);
        QCOMPARE(texto(0, 0), QStringLiteral("Año 2019"));
        QCOMPARE(texto(0, 3), QStringLiteral("Año 2022"));
        QCOMPARE(fila(), 1);
        // Scrolled to its top, each row stands beside its caption of the
        // background picture: row 1 starts 500 twips below the grid's top,
        // every row is 255 twips high.
        QCOMPARE(grid()->verticalScrollBar()->value(), 0);
        for (int f : { 1, 2, 11, 19 }) {
            const QRect r = grid()->visualRect(grid()->model()->index(f, 0));
            const QPoint arriba = grid()->viewport()->mapTo(m_ventana.get(), r.topLeft());
            const int esperado = common::twipsToWholePixels(3240 + 500 + (f - 1) * 255);
            QVERIFY2(std::abs(arriba.y() - esperado) <= 1,
                     qPrintable(QStringLiteral("row %1 at %2, caption at %3").arg(f).arg(arriba.y()).arg(esperado)));
            QCOMPARE(grid()->rowHeight(f), common::twipsToWholePixels(255));
        }
        QVERIFY(!m_ventana->findChild<QWidget *>(QStringLiteral("cursor(0)"))->isVisible());
        QCOMPARE(caja("desde")->text(), QStringLiteral("2019"));
        QCOMPARE(caja("hasta")->text(), QStringLiteral("2022"));
        QVERIFY(!m_ventana->findChild<QWidget *>(QStringLiteral("Frame2"))->isVisible());
        const auto imagen = [this](int f, int c) {
            return grid()->model()->index(f, c).data(RejillaHistorico::NombreImagenRole).toString();
        };
        QCOMPARE(imagen(0, 0), QStringLiteral("cab.gif"));
        QCOMPARE(imagen(10, 0), QStringLiteral("line.gif"));
        QCOMPARE(imagen(3, 0), QStringLiteral("parneg.gif"));
        QVERIFY(!grid()->model()->index(2, 0).data(RejillaHistorico::ImagenRole).value<QPixmap>().isNull());
        ir(2, 1);
        QCOMPARE(imagen(2, 1), QStringLiteral("parsel.gif"));
        QCOMPARE(imagen(0, 1), QStringLiteral("cabsel.gif"));
        QCOMPARE(imagen(0, 0), QStringLiteral("cab.gif"));
        QVERIFY(m_ventana->findChild<QWidget *>(QStringLiteral("cursor(0)"))->isVisible());
        QVERIFY(m_ventana->findChild<QWidget *>(QStringLiteral("cursor(1)"))->isVisible());
        QCOMPARE(m_ventana->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("2"));
    }

    void teclas_data()
    {
        QTest::addColumn<int>("desdeFila");
        QTest::addColumn<int>("desdeColumna");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("aFila");
        QTest::addColumn<int>("aColumna");
        QTest::newRow("Down 6") << 6 << 1 << int(Qt::Key_Down) << 8 << 1;
        QTest::newRow("Enter 12") << 12 << 1 << int(Qt::Key_Return) << 14 << 1;
        QTest::newRow("Up 18") << 18 << 1 << int(Qt::Key_Up) << 16 << 1;
        QTest::newRow("Up 14") << 14 << 1 << int(Qt::Key_Up) << 12 << 1;
        QTest::newRow("Up 1") << 1 << 0 << int(Qt::Key_Up) << 1 << 0;
        QTest::newRow("Down 19") << 19 << 1 << int(Qt::Key_Down) << 19 << 1;
        QTest::newRow("Left column 0") << 4 << 0 << int(Qt::Key_Left) << 4 << 0;
        QTest::newRow("Right last column") << 4 << 3 << int(Qt::Key_Right) << 4 << 3;
        QTest::newRow("Right") << 4 << 1 << int(Qt::Key_Right) << 4 << 2;
    }
    // The grid's keys step over rows without input, without a beep.
    void teclas()
    {
        QFETCH(int, desdeFila);
        QFETCH(int, desdeColumna);
        QFETCH(int, tecla);
        QFETCH(int, aFila);
        QFETCH(int, aColumna);
        // Row 1 is where the window opens; a move there by code goes back.
        if (desdeFila != 1)
            ir(desdeFila, desdeColumna);
        QTest::keyClick(grid(), Qt::Key(tecla));
        QCOMPARE(fila(), aFila);
        QCOMPARE(columna(), aColumna);
        QCOMPARE(m_mundo->mensajes().beepCount(), 0);
        QVERIFY(!txt()->isVisible());
    }

    void teclasDePagina_data()
    {
        QTest::addColumn<QString>("primerAno");
        QTest::addColumn<int>("desdeFila");
        QTest::addColumn<int>("desdeColumna");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificadores");
        QTest::addColumn<int>("aFila");
        QTest::addColumn<int>("aColumna");
        const int ctrl = Qt::ControlModifier;
        const QString cuatro; // the fixture's four years
        QTest::newRow("Ctrl+Home") << cuatro << 14 << 3 << int(Qt::Key_Home) << ctrl << 2 << 0;
        QTest::newRow("Ctrl+Home from the opening row")
            << cuatro << 1 << 0 << int(Qt::Key_Home) << ctrl << 2 << 0;
        QTest::newRow("Ctrl+End") << cuatro << 4 << 0 << int(Qt::Key_End) << ctrl << 19 << 3;
        // The whole grid is one page: it never scrolls vertically.
        QTest::newRow("PgDown") << cuatro << 4 << 1 << int(Qt::Key_PageDown) << 0 << 19 << 1;
        QTest::newRow("PgDown on the last input row")
            << cuatro << 19 << 2 << int(Qt::Key_PageDown) << 0 << 19 << 2;
        QTest::newRow("PgDown from the opening row")
            << cuatro << 1 << 0 << int(Qt::Key_PageDown) << 0 << 19 << 0;
        QTest::newRow("PgUp") << cuatro << 16 << 2 << int(Qt::Key_PageUp) << 0 << 2 << 2;
        QTest::newRow("PgUp on the first input row")
            << cuatro << 2 << 3 << int(Qt::Key_PageUp) << 0 << 2 << 3;
        // Six years are wider than the grid: the cell reached is scrolled in.
        QTest::newRow("Ctrl+End, six years")
            << QStringLiteral("2017") << 2 << 0 << int(Qt::Key_End) << ctrl << 19 << 5;
        QTest::newRow("Ctrl+Home, six years")
            << QStringLiteral("2017") << 18 << 5 << int(Qt::Key_Home) << ctrl << 2 << 0;
        QTest::newRow("PgUp, six years")
            << QStringLiteral("2017") << 18 << 5 << int(Qt::Key_PageUp) << 0 << 2 << 5;
    }
    // Ctrl+Home and Ctrl+End go to the first and the last input cell, PgUp
    // and PgDown a page up or down, each onto an input row, without a beep,
    // the cell reached in view with its band.
    void teclasDePagina()
    {
        QFETCH(QString, primerAno);
        QFETCH(int, desdeFila);
        QFETCH(int, desdeColumna);
        QFETCH(int, tecla);
        QFETCH(int, modificadores);
        QFETCH(int, aFila);
        QFETCH(int, aColumna);
        if (!primerAno.isEmpty()) {
            QLineEdit *desde = caja("desde");
            desde->setFocus();
            desde->selectAll();
            QTest::keyClicks(desde, primerAno);
            grid()->setFocus();
            QCOMPARE(grid()->model()->columnCount(), 6);
            // Laid out: the last year lies partly past the grid's edge.
            QTRY_VERIFY(grid()->horizontalScrollBar()->maximum() > 0);
        }
        // Row 1 is where the window opens; a move there by code goes back.
        if (desdeFila != 1)
            ir(desdeFila, desdeColumna);
        grid()->scrollTo(grid()->currentIndex());
        // The period's own reload is not the keys'.
        m_mundo->mensajes().clear();
        QCOMPARE(fila(), desdeFila);
        QCOMPARE(columna(), desdeColumna);
        QTest::keyClick(grid(), Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
        QCOMPARE(fila(), aFila);
        QCOMPARE(columna(), aColumna);
        QCOMPARE(m_mundo->mensajes().beepCount(), 0);
        QVERIFY(!txt()->isVisible());
        const QRect celda = grid()->visualRect(grid()->currentIndex());
        QVERIFY2(grid()->viewport()->rect().contains(celda),
                 qPrintable(QStringLiteral("cell at %1,%2 outside the view").arg(celda.x()).arg(celda.y())));
        auto *banda = m_ventana->findChild<QWidget *>(QStringLiteral("cursor(0)"));
        QVERIFY(banda->isVisible());
        QCOMPARE(banda->y(), celda.top());
    }

    // A click on a row without input goes back with one beep; Up on the
    // first input row stays there, and what is typed then goes into it.
    void refusals()
    {
        ir(4, 1);
        clic(17, 2);
        QCOMPARE(fila(), 4);
        QCOMPARE(columna(), 1);
        QCOMPARE(m_mundo->mensajes().beepCount(), 1);
        clic(8, 2);
        QCOMPARE(fila(), 8);
        QCOMPARE(m_mundo->mensajes().beepCount(), 1);

        ir(2, 0);
        QTest::keyClick(grid(), Qt::Key_Up);
        QCOMPARE(fila(), 2);
        QTest::keyClick(grid(), '5');
        QVERIFY(txt()->isVisible());
        QTest::keyClick(txt(), Qt::Key_Return);
        QCOMPARE(texto(2, 0), QStringLiteral("5,00"));
        QCOMPARE(m_mundo->mensajes().beepCount(), 1);
    }

    // Typed characters open the editor on the cell; Enter commits with the
    // sign rule, recomputes the column and stores that year alone.
    void commit()
    {
        ir(5, 1);
        teclear(QStringLiteral("75"));
        QVERIFY(txt()->isVisible());
        QCOMPARE(txt()->text(), QStringLiteral("75"));
        QVERIFY(grid()->visualRect(grid()->currentIndex()).adjusted(0, 0, -1, -1) == txt()->geometry());
        QTest::keyClick(txt(), Qt::Key_Return);
        QVERIFY(!txt()->isVisible());
        QCOMPARE(fila(), 6);
        QCOMPARE(texto(5, 1), QStringLiteral("-75,00"));
        QCOMPARE(guardado(*m_mundo, m_modelo, 2020, "aaactivomaterial"), -75.0);
        QCOMPARE(grid()->model()->index(5, 1).data(RejillaHistorico::NombreImagenRole).toString(),
                 QStringLiteral("parneg.gif"));

        // Space opens on the amount, the caret at the end; Escape keeps it.
        ir(8, 2);
        QTest::keyClick(grid(), Qt::Key_Space);
        QCOMPARE(txt()->text(), QStringLiteral("330,00"));
        QCOMPARE(txt()->cursorPosition(), 6);
        QTest::keyClicks(txt(), QStringLiteral("9"));
        QTest::keyClick(txt(), Qt::Key_Escape);
        QVERIFY(!txt()->isVisible());
        QCOMPARE(texto(8, 2), QStringLiteral("330,00"));
        QCOMPARE(fila(), 8);

        // A double click selects the whole amount; 560 on row 9 makes row 7.
        ir(9, 2);
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {},
                           grid()->visualRect(grid()->currentIndex()).center());
        QVERIFY(txt()->isVisible());
        QCOMPARE(txt()->selectedText(), QStringLiteral("560,00"));
        QTest::keyClicks(txt(), QStringLiteral("1.234,5"));
        QTest::keyClick(txt(), Qt::Key_Up);
        QCOMPARE(fila(), 8);
        QCOMPARE(texto(9, 2), QStringLiteral("1.234,50"));
        QCOMPARE(texto(7, 2), QStringLiteral("1.564,50"));
        QCOMPARE(guardado(*m_mundo, m_modelo, 2021, "acexplotacion"), 1564.5);
        QCOMPARE(m_mundo->mensajes().count(), 0);
    }

    // What is typed into a cell is read as the grid shows numbers (the
    // suite's one reader): thousands ".", decimals ","; a lone "." is the
    // decimal point; a text that is no number is refused by name and the
    // cell keeps its amount; an empty editor empties the cell.
    void entradas_data()
    {
        QTest::addColumn<QString>("escrito");
        QTest::addColumn<QString>("mostrado");
        QTest::addColumn<QVariant>("almacenado");
        QTest::addColumn<bool>("rechazado");
        QTest::newRow("12.000") << "12.000" << "12.000,00" << QVariant(12000.0) << false;
        QTest::newRow("1.234,5") << "1.234,5" << "1.234,50" << QVariant(1234.5) << false;
        QTest::newRow("4,75") << "4,75" << "4,75" << QVariant(4.75) << false;
        QTest::newRow("4.75") << "4.75" << "4,75" << QVariant(4.75) << false;
        QTest::newRow("2x5") << "2x5" << "2.900,00" << QVariant(2900.0) << true;
        QTest::newRow("empty") << "" << "" << QVariant() << false;
    }
    void entradas()
    {
        QFETCH(QString, escrito);
        QFETCH(QString, mostrado);
        QFETCH(QVariant, almacenado);
        QFETCH(bool, rechazado);
        // Equity of 2020 (2.900,00): F2 opens the editor with its amount selected.
        ir(11, 1);
        QTest::keyClick(grid(), Qt::Key_F2);
        QVERIFY(txt()->isVisible());
        QCOMPARE(txt()->selectedText(), QStringLiteral("2.900,00"));
        if (escrito.isEmpty())
            QTest::keyClick(txt(), Qt::Key_Backspace);
        else
            QTest::keyClicks(txt(), escrito);
        QTest::keyClick(txt(), Qt::Key_Return);
        QVERIFY(!txt()->isVisible());
        QCOMPARE(texto(11, 1), mostrado);
        const QVariant v = datatest::primerValor(
            m_mundo->dbPrograma(), QStringLiteral("SELECT neto FROM modelo WHERE idanomodelo = ? AND ano = 2020"),
            { m_modelo.idano });
        if (almacenado.isValid())
            QCOMPARE(v.toDouble(), almacenado.toDouble());
        else
            QVERIFY(common::isNullValue(v) || !v.isValid());
        if (rechazado) {
            QCOMPARE(m_mundo->mensajes().texts(), QStringList { common::typedNumberMessage(escrito) });
            QVERIFY(m_mundo->mensajes().last().text.contains(escrito));
        } else {
            QCOMPARE(m_mundo->mensajes().texts(), QStringList());
        }
    }

    // The keypad's decimal key types the decimal comma, in the editor and as
    // the key that opens it; Delete empties a cell instead of typing a glyph.
    void teclaDecimalYSuprimir()
    {
        ir(12, 1);
        QTest::keyClick(grid(), '4');
        QTest::keyClick(txt(), Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClicks(txt(), QStringLiteral("75"));
        QCOMPARE(txt()->text(), QStringLiteral("4,75"));
        QTest::keyClick(txt(), Qt::Key_Return);
        QCOMPARE(texto(12, 1), QStringLiteral("4,75"));
        QCOMPARE(guardado(*m_mundo, m_modelo, 2020, "resultado"), 4.75);

        ir(12, 2);
        QTest::keyClick(grid(), Qt::Key_Period, Qt::KeypadModifier);
        QCOMPARE(txt()->text(), QStringLiteral(","));
        QTest::keyClicks(txt(), QStringLiteral("5"));
        QTest::keyClick(txt(), Qt::Key_Return);
        QCOMPARE(texto(12, 2), QStringLiteral("0,50"));

        ir(11, 1);
        QTest::keyClick(grid(), Qt::Key_Delete);
        QVERIFY(!txt()->isVisible());
        QCOMPARE(texto(11, 1), QString());
        QVERIFY(common::isNullValue(datatest::primerValor(
            m_mundo->dbPrograma(), QStringLiteral("SELECT neto FROM modelo WHERE idanomodelo = ? AND ano = 2020"),
            { m_modelo.idano })));
        QCOMPARE(m_mundo->mensajes().count(), 0);
    }

    // The year boxes: a typed first year gives six years; leaving a box
    // unchanged reloads nothing; an invalid entry takes the clock's year;
    // going back shows the stored amounts.
    void periodo()
    {
        QSignalSpy recargas(&m_ventana->historico(), &HistoricoModelo::reiniciado);
        QLineEdit *desde = caja("desde");
        desde->setFocus();
        desde->selectAll();
        QTest::keyClicks(desde, QStringLiteral("2010"));
        grid()->setFocus();
        QCOMPARE(recargas.size(), 1);
        QCOMPARE(grid()->model()->columnCount(), 6);
        QCOMPARE(texto(0, 0), QStringLiteral("Año 2010"));
        QCOMPARE(texto(0, 5), QStringLiteral("Año 2015"));
        QCOMPARE(caja("hasta")->text(), QStringLiteral("2015"));

        desde->setFocus();
        grid()->setFocus();
        QCOMPARE(recargas.size(), 1);

        desde->setFocus();
        desde->selectAll();
        QTest::keyClicks(desde, QStringLiteral("abc"));
        grid()->setFocus();
        QCOMPARE(recargas.size(), 2);
        QCOMPARE(desde->text(), QStringLiteral("2031"));
        QCOMPARE(texto(0, 5), QStringLiteral("Año 2036"));

        // Stepping the last year down moves the first; 2019's amounts again.
        QLineEdit *hasta = caja("hasta");
        hasta->setFocus();
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(hasta, Qt::Key_Down);
        QCOMPARE(hasta->text(), QStringLiteral("2024"));
        QCOMPARE(texto(0, 0), QStringLiteral("Año 2019"));
        QCOMPARE(texto(2, 0), QStringLiteral("400,00"));
        QTest::mouseClick(m_ventana->findChild<QWidget *>(QStringLiteral("desdeArriba")), Qt::LeftButton);
        QCOMPARE(texto(0, 0), QStringLiteral("Año 2020"));
        QCOMPARE(hasta->text(), QStringLiteral("2025"));
    }

    // Twenty rows always show beside their captions, whatever the current
    // row; the window can be widened until six years fit without scrolling.
    void seisAnosALaVista()
    {
        QLineEdit *desde = caja("desde");
        desde->setFocus();
        desde->selectAll();
        QTest::keyClicks(desde, QStringLiteral("2017"));
        grid()->setFocus();
        QCOMPARE(grid()->model()->columnCount(), 6);
        ir(19, 5);
        QCOMPARE(grid()->verticalScrollBar()->value(), 0);
        const QRect cabecera = grid()->visualRect(grid()->model()->index(0, 0));
        QCOMPARE(cabecera.top(), 0);
        QVERIFY(grid()->visualRect(grid()->model()->index(19, 5)).bottom() < grid()->viewport()->height());

        const int ancho = m_ventana->width();
        m_ventana->resize(ancho + 3 * common::twipsToWholePixels(1600), m_ventana->height());
        QTRY_COMPARE(grid()->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(texto(11, 0), QString());
        QCOMPARE(texto(0, 0), QStringLiteral("Año 2017"));
    }

    // The pointer over ayuda(10): help 10 of the window's key, the icon lit.
    void ayuda()
    {
        auto *icono = m_ventana->findChild<QLabel *>(QStringLiteral("ayuda(10)"));
        QVERIFY(icono);
        QCOMPARE(m_ventana->findChildren<QLabel *>(QRegularExpression(QStringLiteral("^ayuda\\("))).size(),
                 13);
        QEnterEvent entrada(QPointF(2, 2), QPointF(2, 2), icono->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(icono, &entrada);
        QCOMPARE(m_ventana->findChild<QLabel *>(QStringLiteral("ayuda(0)"))->property("Tag").toString(),
                 QStringLiteral("10"));
        data::tooltip *globo = data::tooltip::instancia();
        QVERIFY(globo);
        QCOMPARE(globo->idayuda, 10);
        QCOMPARE(globo->Nombreformulario, QStringLiteral("IntroducirdatosFRM_?"));
        globo->Unvisibleme();
    }

    // A close asked for while the commit lets events run waits for the
    // commit's save; closing raises Descargado once and saves every year.
    void cierreDuranteCommit()
    {
        QList<double> alDescargar;
        connect(m_ventana.get(), &IntroducirdatosFRM::Descargado, this,
                [&] { alDescargar << guardado(*m_mundo, m_modelo, 2019, "ext"); });
        ir(8, 0);
        teclear(QStringLiteral("777"));
        QMetaObject::invokeMethod(m_ventana.get(), &QWidget::close, Qt::QueuedConnection);
        QTest::keyClick(txt(), Qt::Key_Return);
        QCOMPARE(alDescargar, QList<double> { 777.0 });
        QVERIFY(!m_ventana->isVisible());
    }

    // The purpose window saving the model's row reloads the hidden panel,
    // so the next commit keeps its values; every save that writes the dates
    // has the workspace re-read the model.
    void panelYRelectura()
    {
        int relecturas = 0;
        m_ventana->historico().setModeloGuardado([&] { ++relecturas; });
        auto *t1 = m_ventana->findChild<common::NumberBox *>(QStringLiteral("T1"));
        QVERIFY(t1);
        QCOMPARE(t1->valueOr(-1), m_modelo.t);
        ParametrosValoracion finalidad(VentanaParametros::Finalidad, m_mundo->programa(),
                                       m_mundo->mensajes());
        finalidad.IdanoModelo = m_modelo.idano;
        QVERIFY(finalidad.CargarDatos());
        finalidad.setValor(Campo::T1, 12.0);
        QVERIFY(finalidad.GuardarDatos());
        QCOMPARE(t1->valueOr(-1), 12.0);
        ir(8, 0);
        teclear(QStringLiteral("5"));
        QTest::keyClick(txt(), Qt::Key_Return);
        QCOMPARE(datatest::primerValor(m_mundo->dbPrograma(),
                                       QStringLiteral("SELECT t FROM anomodelo WHERE idano = ?"),
                                       { m_modelo.idano })
                     .toDouble(),
                 12.0);
        QCOMPARE(relecturas, 1);
    }

    // GrficosPM saves every year and hands the forecast window the model's
    // nine values, then shows it.
    void graficos()
    {
        QVERIFY(datatest::ejecutar(m_mundo->dbPrograma(), QStringLiteral("UPDATE modelo SET visible = ?"),
                                   { data::SqlDialect::falseValue() }));
        GraficoFRM1 prevision(
            []() -> OPrediccion::Entradas { throw std::runtime_error("sin base de datos"); });
        m_ventana->setVentanaPrevision(&prevision);
        m_ventana->historico().parametros().setValor(Campo::ponderacion, 2);
        m_ventana->historico().parametros().setValor(Campo::T6, 7.5);
        m_ventana->GrficosPM_Click();
        QCOMPARE(prevision.IdanoModelo, m_modelo.idano);
        QCOMPARE(prevision.MetodoPonderacion, 3);
        QCOMPARE(prevision.desde, 2020);
        QCOMPARE(prevision.hasta, 2022);
        QCOMPARE(prevision.G, 7.5f);
        QCOMPARE(prevision.Porcentajeponderacion, float(m_modelo.porcentajePonderacion));
        QCOMPARE(prevision.EmpresaValorada, QStringLiteral("Acme, S.L."));
        QVERIFY(prevision.isVisible());
        QVERIFY(!prevision.parentWidget());
        QCOMPARE(datatest::primerValor(m_mundo->dbPrograma(),
                                       QStringLiteral("SELECT count(*) FROM modelo WHERE visible = ?"),
                                       { data::SqlDialect::trueValue() })
                     .toInt(),
                 4);
        prevision.hide();
    }

    // GrficosPM after a save that failed (the model deleted from another
    // workstation, the database refusing the write): the save's message,
    // no forecast window, nothing stored.
    void graficosTrasUnGuardadoFallido_data()
    {
        QTest::addColumn<QString>("sentencia");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("model deleted") << QStringLiteral("DELETE FROM anomodelo WHERE idano = %1")
                                       << QStringLiteral("Error Guardando datos: ")
                + data::textoModeloBorrado();
        QTest::newRow("write refused")
            << QStringLiteral("CREATE TRIGGER rechazo BEFORE UPDATE ON modelo WHEN OLD.idanomodelo = %1 "
                              "BEGIN SELECT RAISE(ABORT, 'escritura rechazada'); END")
            << QStringLiteral("Error Guardando datos: ");
    }
    void graficosTrasUnGuardadoFallido()
    {
        QFETCH(QString, sentencia);
        QFETCH(QString, mensaje);
        QVERIFY(datatest::ejecutar(m_mundo->dbPrograma(), QStringLiteral("UPDATE modelo SET visible = ?"),
                                   { data::SqlDialect::falseValue() }));
        QVERIFY(datatest::ejecutar(m_mundo->dbPrograma(), sentencia.arg(m_modelo.idano)));
        GraficoFRM1 prevision(
            []() -> OPrediccion::Entradas { throw std::runtime_error("sin base de datos"); });
        m_ventana->setVentanaPrevision(&prevision);
        QTest::mouseClick(m_ventana->findChild<QPushButton *>(QStringLiteral("GrficosPM")), Qt::LeftButton);
        QCOMPARE(m_mundo->mensajes().count(), 1);
        QVERIFY2(m_mundo->mensajes().last().text.startsWith(mensaje), qPrintable(m_mundo->mensajes().last().text));
        QVERIFY(!prevision.isVisible());
        QCOMPARE(prevision.IdanoModelo, qint64(0));
        QCOMPARE(datatest::primerValor(m_mundo->dbPrograma(),
                                       QStringLiteral("SELECT count(*) FROM modelo WHERE visible = ?"),
                                       { data::SqlDialect::trueValue() })
                     .toInt(),
                 0);
        QVERIFY(m_ventana->isVisible());
    }

    // "Salir" saves and closes; closing makes exactly the period visible.
    void salir()
    {
        QVERIFY(datatest::ejecutar(m_mundo->dbPrograma(), QStringLiteral("UPDATE modelo SET visible = ?"),
                                   { data::SqlDialect::falseValue() }));
        QSignalSpy descargado(m_ventana.get(), &IntroducirdatosFRM::Descargado);
        QTest::mouseClick(m_ventana->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(!m_ventana->isVisible());
        QCOMPARE(descargado.size(), 1);
        QCOMPARE(datatest::primerValor(m_mundo->dbPrograma(),
                                       QStringLiteral("SELECT count(*) FROM modelo WHERE idanomodelo = ? AND "
                                                      "visible = ?"),
                                       { m_modelo.idano, data::SqlDialect::trueValue() })
                     .toInt(),
                 4);
    }

    // A close whose save fails says so and asks: Sí tries again (here it
    // then works), No closes and keeps nothing of what was typed, Cancelar
    // stays with the typed figure in its cell.
    void salirTrasUnGuardadoFallido_data()
    {
        QTest::addColumn<int>("respuesta");
        QTest::addColumn<bool>("cierra");
        QTest::addColumn<double>("guardadoAlFinal");
        QTest::newRow("Sí") << int(common::MessageAnswer::Yes) << true << -777.0;
        QTest::newRow("No") << int(common::MessageAnswer::No) << true << 0.0;
        QTest::newRow("Cancelar") << int(common::MessageAnswer::Cancel) << false << 0.0;
    }
    void salirTrasUnGuardadoFallido()
    {
        QFETCH(int, respuesta);
        QFETCH(bool, cierra);
        QFETCH(double, guardadoAlFinal);
        const auto respuestaDada = common::MessageAnswer(respuesta);
        QVERIFY(datatest::ejecutar(m_mundo->dbPrograma(),
                                   QStringLiteral("UPDATE modelo SET aaactivomaterial = ? WHERE idanomodelo = ?"),
                                   { 0, m_modelo.idano }));
        // The save of the typed cell and the first save of the close fail;
        // after Sí the next one works.
        int intentos = 0;
        m_ventana->historico().setAntesDeGuardarAno([&](int) {
            if (respuestaDada != common::MessageAnswer::Yes || ++intentos <= 2)
                throw common::VbError(3704, QStringLiteral("servidor de prueba caído"));
        });
        ir(5, 1);
        teclear(QStringLiteral("777"));
        QTest::keyClick(txt(), Qt::Key_Return);
        QCOMPARE(texto(5, 1), QStringLiteral("-777,00"));
        QCOMPARE(guardado(*m_mundo, m_modelo, 2020, "aaactivomaterial"), 0.0);
        m_mundo->mensajes().clear();

        QSignalSpy descargado(m_ventana.get(), &IntroducirdatosFRM::Descargado);
        m_mundo->mensajes().queueAnswer(common::MessageAnswer::Ok); // the failure
        m_mundo->mensajes().queueAnswer(respuestaDada); // the question
        QTest::mouseClick(m_ventana->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        const QStringList textos = m_mundo->mensajes().texts();
        QVERIFY2(textos.size() >= 2, qPrintable(textos.join(u'|')));
        QVERIFY2(textos.at(0).contains(QStringLiteral("servidor de prueba caído")), qPrintable(textos.at(0)));
        QVERIFY2(textos.at(1).startsWith(QStringLiteral("Los datos introducidos no se han guardado.")),
                 qPrintable(textos.at(1)));
        QCOMPARE(m_mundo->mensajes().records().at(1).buttons, common::MessageButtons::YesNoCancel);
        QCOMPARE(m_ventana->isVisible(), !cierra);
        QCOMPARE(descargado.size(), cierra ? 1 : 0);
        QCOMPARE(guardado(*m_mundo, m_modelo, 2020, "aaactivomaterial"), guardadoAlFinal);
        if (!cierra)
            QCOMPARE(texto(5, 1), QStringLiteral("-777,00"));
        m_ventana->historico().setAntesDeGuardarAno({});
    }
};

VENNICK_TEST_WIDGETS_MAIN(TstIntroducirdatosFRM)
#include "tst_introducirdatosfrm.moc"
