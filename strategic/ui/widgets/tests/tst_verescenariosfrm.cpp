// The scenario finder driven offscreen through its controls over run rows of
// a report database (SQLite; the search itself runs on the three engines in
// the Core tests): its captions, size and names, the years list, each option
// searching its own column of the chosen year at the typed percentile, no
// experiment found (a message, no scenario handed on), a failed search,
// "Salir", and every opening starting from the first option and 50.
#include "common/messagerecorder.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"
#include "common/widgets/numberbox.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/engine/tests/support/filasrun.h"
#include "strategic/ui/widgets/verescenariosfrm.h"
#include "common/tests/support/teclasalt.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace estrategiatest;
using strategic::VerEscenariosFRM;

namespace {

// The fixture's year N-1. N+1 is two years later, so the report rows cover 2009, 2010 and 2011,
// the same years the window's list must offer.
constexpr int kAnoNmenos1 = 2007;
constexpr int kN1 = kAnoNmenos1 + 2;
constexpr int kExperimentos = 20;

// The columns in the order of the option indices 0 to 5.
const QStringList &columnasPorIndice()
{
    // The index is the number in the name variable(i), not the place on the screen: npa has index
    // 5 but its option stands second from the top. Filling the rows, working out the expected
    // result and choosing the option all use this one order.
    static const QStringList c { QStringLiteral("nabvi"),
                                 QStringLiteral("pyg20"),
                                 QStringLiteral("pyg1"),
                                 QStringLiteral("pyga1"),
                                 QStringLiteral("rentabilidadfinanciera"),
                                 QStringLiteral("npa") };
    return c;
}

// Each column ranks the experiments in its own order, a different one in
// each year (23 is prime, the multipliers differ).
double valor(int columna, int e, int ano)
{
    // The remainder lies between 0 and 22, so values run from -75 to 145. With 20 experiments and
    // a prime modulus no two share a value within one column and year; across years values do
    // repeat, which puts the tie order to work. For column 1, experiment 4 in 2009: 4 * 3 = 12,
    // giving 12 * 10 - 75 = 45.
    const int multiplicador[] = { 2, 3, 5, 7, 11, 13 };
    return double((e * multiplicador[columna] + (ano - kN1) * 4) % 23) * 10.0 - 75.0;
}

// The experiment at percentile p of one column over a year (0: all three),
// ranked by value, experiment and year.
qint64 esperado(int columna, int ano, double p)
{
    // The tuple's own ordering compares value, then experiment, then year, so the sort needs no
    // comparator; changing the order of its members would change how ties are broken.
    QList<std::tuple<double, int, int>> filas;
    for (int a = kN1; a <= kN1 + 2; ++a) {
        if (ano != 0 && a != ano)
            continue;
        for (int e = 1; e <= kExperimentos; ++e)
            filas << std::make_tuple(valor(columna, e, a), e, a);
    }
    std::sort(filas.begin(), filas.end());
    // The rank counts from 0. At 57 over one year, 0.57 * 20 = 11.4 gives rank 11, the twelfth
    // row; for column 1 in 2009 that is experiment 4. At 100 the rank equals the number of rows,
    // one past the last, and the result is 0 for none, as it is with no rows at all.
    const double k = std::floor(p / 100.0 * double(filas.size()));
    return k < double(filas.size()) ? std::get<1>(filas.at(qsizetype(k))) : 0;
}

// Holds the databases and the window for one test. The window is declared after mundo, so it is
// destroyed first, while the databases it was given still exist.
struct Caso
{
    Mundo mundo;
    std::unique_ptr<VerEscenariosFRM> ventana;

    // Call once before using any other member: until it succeeds, ventana is null and the helpers
    // below would follow a null pointer. A false result also covers a window that was never
    // exposed.
    bool preparar(QString *why, bool *sinServidor)
    {
        Modelo m;
        // The window is given just the report database, so these parts of the model are switched
        // off and the run rows it searches are inserted here.
        m.filaNmenos1 = m.filaN = m.definiciones = m.filaPolitica = m.filaPlan = m.prestamo = false;
        if (!mundo.prepararConModelo(m, why, sinServidor))
            return false;
        QSqlDatabase db = mundo.dbInformes();
        // One transaction holds all 66 inserts, 22 rows for each of three years.
        db.transaction();
        qint64 clave = 1;
        for (int ano = kN1; ano <= kN1 + 2; ++ano) {
            // Experiments 0 and 21 are the extra rows flagged as most probable. Their value of
            // -1.0e9 lies below all the others, so a search that failed to leave them out would
            // return one of them at percentile 0 and shift the rank at higher ones. esperado()
            // counts experiments 1 to 20 only.
            for (int e = 0; e <= kExperimentos + 1; ++e) {
                const bool masProbable = e == 0 || e == kExperimentos + 1;
                Campos medidas;
                for (int c = 0; c < columnasPorIndice().size(); ++c)
                    medidas << qMakePair(columnasPorIndice().at(c),
                                         QVariant(masProbable ? -1.0e9 : valor(c, e, ano)));
                // clave runs on across the years, so each row has its own key from 1 to 66.
                if (!insertarFilaRun(db, clave++, ano, e, masProbable, medidas, why))
                    return false;
            }
        }
        if (!db.commit())
            return false;
        // The window is created after the commit, so its first search already finds the rows. The
        // years list is filled before it is shown.
        ventana = std::make_unique<VerEscenariosFRM>(mundo.informes(), nullptr);
        ventana->CargarComboAños(QDate(kAnoNmenos1, 1, 1));
        ventana->show();
        return QTest::qWaitForWindowExposed(ventana.get());
    }

    // Finds a control by type and object name, so renaming one in the window breaks these tests.
    // The result is null when nothing matches, and most callers use it unchecked.
    template<class W> W *control(const QString &nombre) const { return ventana->findChild<W *>(nombre); }
    QRadioButton *opcion(int indice) const
    {
        return control<QRadioButton>(QStringLiteral("variable(%1)").arg(indice));
    }
    QComboBox *anos() const { return control<QComboBox>(QStringLiteral("Año")); }
    common::NumberBox *percentil() const { return control<common::NumberBox>(QStringLiteral("Percentil")); }
    QPushButton *boton(const char *nombre) const { return control<QPushButton>(QString::fromLatin1(nombre)); }

    // Types the percentile as a user does: into the box, replacing its text.
    void teclear(const QString &texto) const
    {
        // No Enter follows, and click() on a button does not move the focus, so the window has to
        // take the percentile from a box still being edited.
        percentil()->setFocus();
        percentil()->selectAll();
        QTest::keyClicks(percentil(), texto);
    }
};

} // namespace

// Each test that needs the window makes its own Caso, so emptying or dropping the table in one of
// them does not reach the others.
class TestVerEscenariosFRM : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aspecto();
    void listaAnos();
    void busqueda_data();
    void busqueda();
    void alCerrarVuelveElMasProbable_data();
    void alCerrarVuelveElMasProbable();
    void sinEscenario_data();
    void sinEscenario();
    void percentilFueraDeRango_data();
    void percentilFueraDeRango();
    void busquedaFallida();
    void salirYVolverAAbrir();
};

void TestVerEscenariosFRM::aspecto()
{
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    QCOMPARE(c.ventana->windowTitle(), QStringLiteral("Ver Escenarios calculados."));
    QCOMPARE(c.ventana->size(), common::twipsRect(0, 0, 9780, 3450).size());
    QVERIFY(c.ventana->windowFlags() & Qt::Tool);
    QVERIFY(!(c.ventana->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(c.control<QGroupBox>(QStringLiteral("Frame1"))->title(), QStringLiteral("Variable de Búsqueda"));
    QCOMPARE(c.control<QGroupBox>(QStringLiteral("Frame2"))->title(),
             QStringLiteral("Buscar entre todos los escenarios el que cumpla..."));
    QCOMPARE(c.control<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("Año"));
    QCOMPARE(c.control<QLabel>(QStringLiteral("Label10"))->text(), QStringLiteral("Percentil"));
    QVERIFY(c.control<QLabel>(QStringLiteral("ayuda(12)")));
    QCOMPARE(c.boton("Command1")->text(), QStringLiteral("&Mostrar el escenario"));
    QCOMPARE(c.boton("Command2")->text(), QStringLiteral("&Salir"));
    QVERIFY(c.boton("Command1")->isVisible());
    const QStringList faltas = testsupport::faltasDeTeclas(*c.ventana);
    QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'|')));

    // The options from top to bottom, with their indices.
    QList<QRadioButton *> opciones;
    for (int i = 0; i < 6; ++i) {
        QVERIFY2(c.opcion(i), qPrintable(QString::number(i)));
        opciones << c.opcion(i);
    }
    // The options were collected by index; sorting by vertical position gives the order the user
    // sees, which is what the list below compares, with variable(5) in second place.
    std::sort(opciones.begin(), opciones.end(),
              [](const QRadioButton *a, const QRadioButton *b) { return a->y() < b->y(); });
    QStringList orden;
    for (const QRadioButton *o : opciones) {
        orden << o->objectName() + QStringLiteral(" ") + o->text();
        // The caption is not cut.
        QVERIFY2(o->sizeHint().width() <= o->width(), qPrintable(o->text()));
    }
    for (const char *marco : { "Frame1", "Frame2" }) {
        const QGroupBox *g = c.control<QGroupBox>(QString::fromLatin1(marco));
        QVERIFY2(g->fontMetrics().horizontalAdvance(g->title()) < g->width(), marco);
    }
    QCOMPARE(orden,
             (QStringList { QStringLiteral("variable(0) Saldo de Tesorería"),
                            QStringLiteral("variable(5) Saldo Fondos Propios (Test de Capitalización)"),
                            QStringLiteral("variable(1) Beneficio Neto"),
                            QStringLiteral("variable(2) Importe Neto Cifra de Negocios"),
                            QStringLiteral("variable(3) Resultado Explotación"),
                            QStringLiteral("variable(4) Rentabilidad Financiera") }));
    // The design state: the first option, the percentile 50 within 0 to 100.
    QVERIFY(c.opcion(0)->isChecked());
    QCOMPARE(c.percentil()->value(), QVariant(50.0));
    QCOMPARE(c.percentil()->minValue(), 0.0);
    QCOMPARE(c.percentil()->maxValue(), 100.0);
}

void TestVerEscenariosFRM::listaAnos()
{
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    QStringList textos;
    QVariantList datos;
    for (int i = 0; i < c.anos()->count(); ++i) {
        textos << c.anos()->itemText(i);
        datos << c.anos()->itemData(i);
    }
    QCOMPARE(textos,
             (QStringList { QStringLiteral("Todos los Años"), QStringLiteral("Año N+1 (2009)"),
                            QStringLiteral("Año N+2 (2010)"), QStringLiteral("Año N+3 (2011)") }));
    // The data of each entry is what the search uses: the year itself, or 0 for all years.
    // esperado() reads 0 in the same way.
    QCOMPARE(datos, (QVariantList { 0, 2009, 2010, 2011 }));
    QCOMPARE(c.anos()->currentIndex(), 0);
    // A second filling replaces the list and selects the first entry again.
    c.anos()->setCurrentIndex(2);
    // Only the year of the date counts: with 2010 as N-1, N+3 is 2014, whatever the day and month.
    // The selection was moved to entry 2 first, so that its return to 0 can be seen.
    c.ventana->CargarComboAños(QDate(2010, 6, 30));
    QCOMPARE(c.anos()->count(), 4);
    QCOMPARE(c.anos()->currentIndex(), 0);
    QCOMPARE(c.anos()->itemText(3), QStringLiteral("Año N+3 (2014)"));
}

void TestVerEscenariosFRM::busqueda_data()
{
    // opcion and entrada are indices of the option and of the year entry; tecleado is the text
    // typed and p the number it must be read as. An empty text leaves the box untouched, so the
    // search runs at the 50 it opens with.
    QTest::addColumn<int>("opcion");
    QTest::addColumn<int>("entrada");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<double>("p");
    QTest::newRow("cash, all years, the percentile as it opens") << 0 << 0 << QString() << 50.0;
    // At percentile 0 the lowest row is wanted: for npa in 2010 that is experiment 5, since (5 *
    // 13 + 4) % 23 is 0, which gives -75.
    QTest::newRow("equity total, N+2, 0") << 5 << 2 << QStringLiteral("0") << 0.0;
    QTest::newRow("net result, N+1, 57") << 1 << 1 << QStringLiteral("57") << 57.0;
    // The comma is the decimal sign here. 29.5 percent of 20 rows is 5.9, so the rank is 5: it is
    // cut down, not rounded up to 6.
    QTest::newRow("turnover, N+3, 29,5") << 2 << 3 << QStringLiteral("29,5") << 29.5;
    // 99 percent of the 60 rows is 59.4, so rank 59, the last row there is.
    QTest::newRow("operating result, all years, 99") << 3 << 0 << QStringLiteral("99") << 99.0;
    QTest::newRow("return on equity, N+1, 10") << 4 << 1 << QStringLiteral("10") << 10.0;
}

void TestVerEscenariosFRM::busqueda()
{
    QFETCH(int, opcion);
    QFETCH(int, entrada);
    QFETCH(QString, tecleado);
    QFETCH(double, p);
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    QSignalSpy mostrar(c.ventana.get(), &VerEscenariosFRM::MostrarEscenario);
    QSignalSpy descargado(c.ventana.get(), &VerEscenariosFRM::Descargado);
    c.opcion(opcion)->click();
    c.anos()->setCurrentIndex(entrada);
    if (!tecleado.isEmpty())
        c.teclear(tecleado);
    const qint64 id = esperado(opcion, c.anos()->itemData(entrada).toInt(), p);
    // 0 stands for no experiment, so this rules out a pass in which both the expected and the
    // found number are 0.
    QVERIFY(id > 0);
    // The window's own search reads the year from its list.
    QCOMPARE(c.ventana->IDExperimento_Percentil_X(p, columnasPorIndice().at(opcion)), id);
    c.boton("Command1")->click();

    QCOMPARE(mostrar.count(), 1);
    QCOMPARE(mostrar.at(0).at(0).toLongLong(), id);
    QCOMPARE(descargado.count(), 0);
    QCOMPARE(c.mundo.mensajes().count(), 0);
    // It stays and names the scenario the data window now shows.
    QVERIFY(c.ventana->isVisible());
    const QString rotulo = c.control<QLabel>(QStringLiteral("EscenarioMostrado"))->text();
    // The colon belongs to the match: without it, scenario 1 would also be found in a label that
    // names scenario 12.
    QVERIFY2(rotulo.contains(QStringLiteral("escenario nº %1:").arg(id))
                 && rotulo.contains(c.opcion(opcion)->text()),
             qPrintable(rotulo));
    // The whole message shows, its end too, inside the window.
    auto *etiqueta = c.control<QLabel>(QStringLiteral("EscenarioMostrado"));
    QVERIFY(rotulo.endsWith(QStringLiteral("Al cerrar, vuelve el más probable.")));
    QVERIFY2(etiqueta->heightForWidth(etiqueta->width()) <= etiqueta->height(), qPrintable(rotulo));
    QVERIFY(c.ventana->rect().contains(etiqueta->geometry()));
    QVERIFY(!etiqueta->geometry().intersects(c.boton("Command2")->geometry()));
}

void TestVerEscenariosFRM::alCerrarVuelveElMasProbable_data()
{
    QTest::addColumn<QString>("cierre");
    QTest::addColumn<bool>("conEscenario");
    // Three ways of closing, each with and without a scenario shown, make six rows. Escape and the
    // title bar must behave like "Salir" in this respect.
    for (const char *cierre : { "Salir", "title bar", "Escape" }) {
        QTest::addRow("%s after showing one", cierre) << QString::fromLatin1(cierre) << true;
        QTest::addRow("%s with none shown", cierre) << QString::fromLatin1(cierre) << false;
    }
}

void TestVerEscenariosFRM::alCerrarVuelveElMasProbable()
{
    QFETCH(QString, cierre);
    QFETCH(bool, conEscenario);
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    QSignalSpy masProbable(c.ventana.get(), &VerEscenariosFRM::MostrarMasProbable);
    // At 25 over all years the rank is 15 of 60, so this search is sure to find a scenario.
    if (conEscenario) {
        c.teclear(QStringLiteral("25"));
        c.boton("Command1")->click();
    }
    if (cierre == u"Salir")
        c.boton("Command2")->click();
    else if (cierre == u"Escape")
        QTest::keyClick(c.ventana.get(), Qt::Key_Escape);
    else
        c.ventana->close();
    QVERIFY(!c.ventana->isVisible());
    // The most probable scenario is asked for again only if a search had replaced it; with none
    // shown, closing must not disturb the data window.
    QCOMPARE(masProbable.count(), conEscenario ? 1 : 0);
    // Opened again it names nothing until a search shows a scenario.
    c.ventana->show();
    QVERIFY(c.control<QLabel>(QStringLiteral("EscenarioMostrado"))->text().isEmpty());
    c.ventana->close();
    // The count has not moved since the first close, so the window has to forget the shown
    // scenario on closing; otherwise this second close would emit the signal again.
    QCOMPARE(masProbable.count(), conEscenario ? 1 : 0);
}

void TestVerEscenariosFRM::sinEscenario_data()
{
    QTest::addColumn<int>("entrada");
    QTest::addColumn<bool>("sinFilas");
    // The rank is 20 among 20 rows here and 60 among 60 in the next case, each one past the end.
    // The third case has no rows, so even 50 finds nothing.
    QTest::newRow("p 100 of one year") << 1 << false;
    QTest::newRow("p 100 of all years") << 0 << false;
    QTest::newRow("a report database without experiments") << 0 << true;
}

void TestVerEscenariosFRM::sinEscenario()
{
    QFETCH(int, entrada);
    QFETCH(bool, sinFilas);
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    // Only the rows are deleted and the table stays, so the search runs and finds nothing, which
    // is not a failure. The years list was filled from a date and keeps its entries.
    if (sinFilas)
        QVERIFY(datatest::ejecutar(c.mundo.dbInformes(), QStringLiteral("DELETE FROM contablebpgc")));
    QSignalSpy mostrar(c.ventana.get(), &VerEscenariosFRM::MostrarEscenario);
    c.anos()->setCurrentIndex(entrada);
    c.teclear(sinFilas ? QStringLiteral("50") : QStringLiteral("100"));
    c.boton("Command1")->click();
    // No scenario is handed on, so the data window keeps what it shows.
    QCOMPARE(mostrar.count(), 0);
    QCOMPARE(
        c.mundo.mensajes().texts(),
        QStringList { QStringLiteral("No se ha encontrado ningún escenario con los criterios indicados.") });
    // Finding nothing is reported as information; a search that fails is reported as critical, as
    // busquedaFallida() checks.
    QCOMPARE(c.mundo.mensajes().last().icon, common::MessageIcon::Information);
}

void TestVerEscenariosFRM::percentilFueraDeRango_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::newRow("above 100") << QStringLiteral("150");
    QTest::newRow("negative") << QStringLiteral("-1");
    QTest::newRow("no number") << QStringLiteral("abc");
}

void TestVerEscenariosFRM::percentilFueraDeRango()
{
    // The box keeps 50 but shows what was typed: no search with a value the
    // user does not see; a beep, and the window stays for a correction.
    QFETCH(QString, tecleado);
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    QSignalSpy mostrar(c.ventana.get(), &VerEscenariosFRM::MostrarEscenario);
    c.teclear(tecleado);
    c.boton("Command1")->click();
    QCOMPARE(mostrar.count(), 0);
    // The refusal is a beep alone, with no message box.
    QCOMPARE(c.mundo.mensajes().beepCount(), 1);
    QCOMPARE(c.mundo.mensajes().count(), 0);
    QVERIFY(c.ventana->isVisible());
    QCOMPARE(c.percentil()->text(), tecleado);
    // Corrected, the search goes ahead.
    c.teclear(QStringLiteral("25"));
    c.boton("Command1")->click();
    // The count is 1 in all, so the refused click added nothing, and the corrected 25 is what the
    // search used.
    QCOMPARE(mostrar.count(), 1);
    QCOMPARE(mostrar.at(0).at(0).toLongLong(), esperado(0, 0, 25.0));
}

void TestVerEscenariosFRM::busquedaFallida()
{
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    // With the table gone the statement itself fails, unlike the emptied table in sinEscenario().
    QVERIFY(datatest::ejecutar(c.mundo.dbInformes(), QStringLiteral("DROP TABLE contablebpgc")));
    QSignalSpy mostrar(c.ventana.get(), &VerEscenariosFRM::MostrarEscenario);
    c.boton("Command1")->click();
    QCOMPARE(mostrar.count(), 0);
    // The failure alone: no "not found" after it.
    QCOMPARE(c.mundo.mensajes().count(), 1);
    // Only the start of the text is compared, since what follows the colon is the detail of the
    // error.
    QVERIFY(
        c.mundo.mensajes().last().text.startsWith(QStringLiteral("Error en IDExperimento_Percentil_X: ")));
    QCOMPARE(c.mundo.mensajes().last().icon, common::MessageIcon::Critical);
}

void TestVerEscenariosFRM::salirYVolverAAbrir()
{
    Caso c;
    ESTRATEGIA_PREPARAR_OBJETO(c);
    QSignalSpy mostrar(c.ventana.get(), &VerEscenariosFRM::MostrarEscenario);
    QSignalSpy descargado(c.ventana.get(), &VerEscenariosFRM::Descargado);
    // The option, the percentile and the focus are all moved away from the opening state, so that
    // the reset checked below has something to undo.
    c.opcion(3)->click();
    c.teclear(QStringLiteral("12"));
    c.anos()->setFocus();
    c.boton("Command2")->click();
    QCOMPARE(descargado.count(), 1);
    QCOMPARE(mostrar.count(), 0);
    QVERIFY(!c.ventana->isVisible());

    // Opened again by the data window: the first option and 50.
    c.ventana->CargarComboAños(QDate(kAnoNmenos1, 1, 1));
    c.ventana->show();
    QVERIFY(QTest::qWaitForWindowExposed(c.ventana.get()));
    QVERIFY(c.opcion(0)->isChecked());
    QCOMPARE(c.percentil()->value(), QVariant(50.0));

    // The title-bar close ends it without Descargado, and resets it too.
    c.opcion(2)->click();
    c.ventana->close();
    // Still 1, from "Salir" before. In this window closing by the title bar does not emit
    // Descargado, whereas the policy dialog emits it in both cases.
    QCOMPARE(descargado.count(), 1);
    c.ventana->show();
    QVERIFY(c.opcion(0)->isChecked());
    QCOMPARE(c.mundo.mensajes().count(), 0);
}

// Supplies the entry point for the tests; the .moc include after it is needed because the Q_OBJECT
// class is declared in this source file.
VENNICK_TEST_WIDGETS_MAIN(TestVerEscenariosFRM)
#include "tst_verescenariosfrm.moc"
