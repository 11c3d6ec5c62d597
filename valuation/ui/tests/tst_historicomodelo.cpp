// The history window's data and the purpose window's parameters on the
// engine under test: load defaults and rows created, the lists, the commit
// with its sign rules and computed rows, the visibility and the
// all-or-nothing saves, the period errors and the two windows on one row.
#include "common/numberlocale.h"
#include "data/limpiezamodelos.h"
#include "data/modelovigente.h"
#include "valuation/engine/tests/support/valoracionfixture.h"
#include "valuation/ui/historicomodelo.h"
#include "valuation/ui/parametrosvaloracion.h"

#include <QtTest>

#include <stdexcept>

using namespace valuation;
using valoraciontest::Modelo;
using valoraciontest::Mundo;

namespace {

constexpr qint64 Empresa = 8001;
constexpr qint64 Idano = 8002;

// The model with every valuation column Null, no years, and its company.
Modelo modeloVacio()
{
    Modelo m;
    m.anos.clear();
    return m;
}

bool vaciarParametros(Mundo &w, QDate desde, QDate hasta, QString *why)
{
    return datatest::crearTablaEsquema(w.dbPrograma(), testsupport::engineUnderTest(),
                                       QStringLiteral("empresas"), why)
        && datatest::ejecutar(w.dbPrograma(),
                              QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (?, ?)"),
                              { Empresa, QStringLiteral("Acme, S.L.") }, why)
        && datatest::ejecutar(
               w.dbPrograma(),
               QStringLiteral("UPDATE anomodelo SET porcentajeponderacion = NULL, t = NULL, kd = NULL, "
                              "pr_inferior = NULL, pr_superior = NULL, bonos = NULL, g = NULL, "
                              "metodoponderacion = NULL, fechainicio = ?, fechafinal = ? "
                              "WHERE idano = ?"),
               { desde, hasta, Idano }, why);
}

#define PREPARAR(w, m, desde, hasta)                                                                         \
    VALORACION_PREPARAR(w, m);                                                                               \
    do {                                                                                                     \
        QString porque_;                                                                                     \
        QVERIFY2(vaciarParametros(w, desde, hasta, &porque_), qPrintable(porque_));                          \
    } while (false)

QVariantMap fila(Mundo &w, const QString &sql, const QVariantList &v)
{
    return datatest::unaFila(w.dbPrograma(), sql, v);
}

QVariantMap anomodelo(Mundo &w)
{
    return fila(w, QStringLiteral("SELECT * FROM anomodelo WHERE idano = ?"), { Idano });
}

// Every modelo row of the model as "ano:visible:ext:cli:acreedores".
QStringList filasModelo(Mundo &w)
{
    QStringList r;
    for (const QVariantMap &f : valoraciontest::filasPorNombre(
             w.dbPrograma(),
             QStringLiteral("SELECT * FROM modelo WHERE idanomodelo = ? ORDER BY ano, idmodelo"), { Idano }))
        r << QStringLiteral("%1:%2:%3:%4:%5")
                 .arg(f.value("ano").toInt())
                 .arg(f.value("visible").toInt() != 0 ? QStringLiteral("true") : QStringLiteral("false"))
                 .arg(f.value("ext").toDouble())
                 .arg(f.value("cli").toDouble())
                 .arg(f.value("acreedores").toDouble());
    return r;
}

double importe(Mundo &w, int ano, const char *columna)
{
    return fila(w, QStringLiteral("SELECT * FROM modelo WHERE idanomodelo = ? AND ano = ? ORDER BY idmodelo"),
                { Idano, ano })
        .value(QString::fromLatin1(columna))
        .toDouble();
}

std::unique_ptr<HistoricoModelo> abrir(Mundo &w, QDate desde, QDate hasta)
{
    auto h = std::make_unique<HistoricoModelo>(w.programa(), w.mensajes());
    h->IdanoModelo = Idano;
    h->idempresa = Empresa;
    h->desde = desde;
    h->hasta = hasta;
    h->Confirmar_Click();
    return h;
}

bool editar(HistoricoModelo &h, int fila, int columna, const QString &texto)
{
    h.iniciarEdicion(fila, columna);
    return h.confirmarEdicion(texto);
}

} // namespace

class TstHistoricoModelo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { common::NumberLocale::setCurrent(common::NumberLocale::spanish()); }

    void cargaPorDefecto_data()
    {
        QTest::addColumn<int>("desde");
        QTest::addColumn<int>("hasta");
        QTest::addColumn<QVariant>("guardado");
        QTest::addColumn<double>("t5");
        QTest::newRow("2018-2020") << 2018 << 2020 << QVariant() << 50.0;
        // 100 / 5 would be 20, below the window's own minimum of 25.
        QTest::newRow("2019-2024") << 2019 << 2024 << QVariant() << 25.0;
        QTest::newRow("2010-2020") << 2010 << 2020 << QVariant() << 25.0;
        QTest::newRow("2020-2020 with 40 stored") << 2020 << 2020 << QVariant(40.0) << 0.0;
    }
    // A model without parameters opens on the history defaults, creates a
    // row per year at once and writes the defaults and the dates on closing.
    void cargaPorDefecto()
    {
        QFETCH(int, desde);
        QFETCH(int, hasta);
        QFETCH(QVariant, guardado);
        QFETCH(double, t5);
        Mundo w;
        PREPARAR(w, modeloVacio(), QDate(desde, 1, 1), QDate(hasta, 12, 31));
        if (guardado.isValid())
            QVERIFY(datatest::ejecutar(
                w.dbPrograma(),
                QStringLiteral("UPDATE anomodelo SET porcentajeponderacion = ? WHERE idano = ?"),
                { guardado, Idano }));
        auto h = abrir(w, QDate(desde, 1, 1), QDate(hasta, 12, 31));
        QVERIFY(h->DatosCargados());
        QCOMPARE(w.mensajes().count(), 0);
        const ParametrosValoracion &p = h->parametros();
        // Defaults the run's own checks accept: 30 % tax, a 3 % cost of debt.
        QCOMPARE(p.valor(Campo::T1).toDouble(), 30.0);
        QCOMPARE(p.valor(Campo::T2).toDouble(), 3.0);
        for (Campo c : { Campo::T3, Campo::T4 })
            QCOMPARE(p.valor(c).toDouble(), 0.0);
        QCOMPARE(p.valor(Campo::ponderacion).toInt(), 0);
        QCOMPARE(p.valor(Campo::T5).toDouble(), t5);
        QCOMPARE(p.valor(Campo::T6).toDouble(), 10.0);
        QCOMPARE(p.valor(Campo::T7).toDouble(), 3.75);
        QCOMPARE(h->EmpresaValorada, QStringLiteral("Acme, S.L."));

        const int n = hasta - desde + 1;
        QCOMPARE(h->columnas(), n);
        const QList<QVariantMap> filas = valoraciontest::filasPorNombre(
            w.dbPrograma(),
            QStringLiteral("SELECT idmodelo, ano FROM modelo WHERE idanomodelo = ? ORDER BY ano"), { Idano });
        QCOMPARE(filas.size(), n);
        QSet<qint64> claves;
        for (const QVariantMap &f : filas)
            claves.insert(f.value("idmodelo").toLongLong());
        QCOMPARE(claves.size(), n);
        for (int c = 0; c < n; ++c) {
            QCOMPARE(h->texto(0, c), QStringLiteral("Año %1").arg(desde + c));
            // Nothing typed yet: empty cells, not zeros.
            for (int f = 1; f < FilasHistorico; ++f)
                QCOMPARE(h->texto(f, c), QString());
        }

        QVERIFY(h->GuardarDatos(false));
        // The years stay without figures: no amount stored as 0.
        for (const QVariantMap &f : valoraciontest::filasPorNombre(
                 w.dbPrograma(), QStringLiteral("SELECT * FROM modelo WHERE idanomodelo = ?"), { Idano })) {
            for (const QString &c : columnasImporteModelo() + QStringList { QStringLiteral("cc_explotacion") })
                QVERIFY2(common::isNullValue(f.value(c)), qPrintable(c));
        }
        const QVariantMap a = anomodelo(w);
        QCOMPARE(a.value("t").toDouble(), 30.0);
        QCOMPARE(a.value("kd").toDouble(), 3.0);
        for (const char *c : { "pr_superior", "pr_inferior" })
            QCOMPARE(a.value(QString::fromLatin1(c)).toDouble(), 0.0);
        QCOMPARE(a.value("metodoponderacion").toInt(), 1);
        QCOMPARE(a.value("porcentajeponderacion").toDouble(), t5);
        QCOMPARE(a.value("g").toDouble(), 10.0);
        QCOMPARE(a.value("bonos").toDouble(), 3.75);
        QCOMPARE(a.value("fechainicio").toDate(), QDate(desde, 1, 1));
        QCOMPARE(a.value("fechafinal").toDate(), QDate(hasta, 12, 31));
    }

    // The purpose window takes 25 as the weighting default and 2009 for an
    // empty year of start; a stored year 0 becomes the clock's year at once.
    void cargaFinalidad()
    {
        Mundo w;
        PREPARAR(w, modeloVacio(), QDate(2018, 1, 1), QDate(2020, 12, 31));
        ParametrosValoracion p(VentanaParametros::Finalidad, w.programa(), w.mensajes());
        p.IdanoModelo = Idano;
        p.setReloj([] { return QDate(2031, 5, 4); });
        QVERIFY(p.CargarDatos());
        QCOMPARE(p.valor(Campo::T5).toDouble(), 25.0);
        QCOMPARE(p.valor(Campo::inicioActividad).toString(), QStringLiteral("2009"));
        QCOMPARE(p.valor(Campo::T6).toDouble(), 10.0);

        QVERIFY(datatest::ejecutar(
            w.dbPrograma(), QStringLiteral("UPDATE anomodelo SET inicioactividad = '0' WHERE idano = ?"),
            { Idano }));
        QVERIFY(p.CargarDatos());
        QCOMPARE(p.valor(Campo::inicioActividad).toString(), QStringLiteral("2031"));
        QCOMPARE(anomodelo(w).value("inicioactividad").toString(), QStringLiteral("2031"));

        // An empty year box is left as "1905" and saved so.
        p.setValor(Campo::inicioActividad, QString());
        p.salirDeCampo(Campo::inicioActividad);
        QVERIFY(p.GuardarDatos());
        QCOMPARE(anomodelo(w).value("inicioactividad").toString(), QStringLiteral("1905"));

        // A key without a row: the load says so and the save writes nothing.
        ParametrosValoracion sinFila(VentanaParametros::Finalidad, w.programa(), w.mensajes());
        sinFila.IdanoModelo = 9999;
        QVERIFY(!sinFila.CargarDatos());
        QCOMPARE(w.mensajes().last().text, QStringLiteral("Error en CargarDatos: No existe el modelo 9999."));
        QVERIFY(sinFila.GuardarDatos());
        QCOMPARE(w.mensajes().count(), 1);
    }

    // Method 0 selects nothing and is saved as 0; a method no position
    // matches stops the load and the close writes nothing; purpose 1 shows
    // the buying company, whose text is saved also when hidden again.
    void listas()
    {
        Mundo w;
        PREPARAR(w, modeloVacio(), QDate(2018, 1, 1), QDate(2020, 12, 31));
        QVERIFY(
            datatest::ejecutar(w.dbPrograma(),
                               QStringLiteral("UPDATE anomodelo SET metodoponderacion = 0, objetivo = '1', "
                                              "empresacompradora = 'Compradora, S.A.' WHERE idano = ?"),
                               { Idano }));
        {
            ParametrosValoracion p(VentanaParametros::Finalidad, w.programa(), w.mensajes());
            p.IdanoModelo = Idano;
            QVERIFY(p.CargarDatos());
            QCOMPARE(p.valor(Campo::ponderacion).toInt(), -1);
            QCOMPARE(p.valor(Campo::Objetivo).toInt(), 1);
            QVERIFY(compradoraVisible(p.valor(Campo::Objetivo).toInt()));
            p.setValor(Campo::Objetivo, 2);
            QVERIFY(!compradoraVisible(p.valor(Campo::Objetivo).toInt()));
            QVERIFY(p.GuardarDatos());
        }
        QVariantMap a = anomodelo(w);
        QCOMPARE(a.value("metodoponderacion").toInt(), 0);
        QCOMPARE(a.value("objetivo").toString(), QStringLiteral("2"));
        QCOMPARE(a.value("empresacompradora").toString(), QStringLiteral("Compradora, S.A."));

        QVERIFY(datatest::ejecutar(
            w.dbPrograma(),
            QStringLiteral("UPDATE anomodelo SET metodoponderacion = 5, t = 7 WHERE idano = ?"), { Idano }));
        ParametrosValoracion p(VentanaParametros::Finalidad, w.programa(), w.mensajes());
        p.IdanoModelo = Idano;
        QVERIFY(!p.CargarDatos());
        QVERIFY(w.mensajes().last().text.startsWith(QStringLiteral("Error en CargarDatos: ")));
        QCOMPARE(w.mensajes().last().icon, common::MessageIcon::Critical);
        p.setValor(Campo::T1, 30.0);
        QVERIFY(p.GuardarDatos());
        QCOMPARE(anomodelo(w).value("t").toDouble(), 7.0);
        QCOMPARE(anomodelo(w).value("metodoponderacion").toInt(), 5);
    }

    // A commit applies the sign rules, rounds to the Currency's four
    // decimals (half to even), recomputes the column's computed rows and
    // stores that year alone.
    void confirmarEdicion()
    {
        Mundo w;
        Modelo m = modeloVacio();
        m.anos = Modelo().anos.mid(0, 3); // 2019 to 2021
        PREPARAR(w, m, QDate(2019, 1, 1), QDate(2021, 12, 31));
        auto h = abrir(w, QDate(2019, 1, 1), QDate(2021, 12, 31));
        QVERIFY(h->DatosCargados());
        const QStringList antes = filasModelo(w);

        QVERIFY(editar(*h, 8, 1, QStringLiteral("300")));
        QVERIFY(editar(*h, 9, 1, QStringLiteral("560")));
        QVERIFY(editar(*h, 16, 1, QStringLiteral("450")));
        QCOMPARE(h->texto(7, 1), QStringLiteral("860,00"));
        QCOMPARE(h->texto(15, 1), QStringLiteral("450,00"));
        QCOMPARE(importe(w, 2020, "acexplotacion"), 860.0);
        QCOMPARE(importe(w, 2020, "cc_explotacion"), 410.0);
        const QStringList despues = filasModelo(w);
        QCOMPARE(despues.at(0), antes.at(0));
        QCOMPARE(despues.at(2), antes.at(2));
        QCOMPARE(despues.at(1), QStringLiteral("2020:true:300:560:450"));

        QVERIFY(editar(*h, 5, 1, QStringLiteral("75")));
        QCOMPARE(importe(w, 2020, "aaactivomaterial"), -75.0);
        QCOMPARE(imagenCelda(5, h->valor(5, 1), false), QStringLiteral("parneg.gif"));
        QVERIFY(editar(*h, 19, 1, QStringLiteral("-12")));
        QCOMPARE(importe(w, 2020, "intereses"), 12.0);
        QVERIFY(editar(*h, 11, 1, QStringLiteral("1234.03125")));
        QCOMPARE(importe(w, 2020, "neto"), 1234.0312);
        QCOMPARE(h->texto(11, 1), QStringLiteral("1.234,03"));
        QVERIFY(editar(*h, 2, 1, QStringLiteral("100")));
        QVERIFY(editar(*h, 4, 1, QStringLiteral("20.5")));
        QCOMPARE(h->texto(1, 1), QStringLiteral("%1").arg(textoImporte(100 + 20.5 + h->valor(6, 1))));
        QCOMPARE(importe(w, 2020, "activofijofuncionalneto"), 120.5 + h->valor(6, 1));

        // A text that is no number is refused by name and keeps the amount;
        // Escape keeps it too; an empty editor empties the cell (Null, not 0).
        QVERIFY(editar(*h, 11, 1, QStringLiteral("-")));
        QCOMPARE(importe(w, 2020, "neto"), 1234.0312);
        QCOMPARE(w.mensajes().count(), 1);
        QCOMPARE(w.mensajes().last().text, common::typedNumberMessage(QStringLiteral("-")));
        QCOMPARE(w.mensajes().last().icon, common::MessageIcon::Exclamation);
        w.mensajes().clear();
        h->iniciarEdicion(11, 1);
        QVERIFY(h->cancelarEdicion());
        QCOMPARE(importe(w, 2020, "neto"), 1234.0312);
        QVERIFY(editar(*h, 11, 1, QString()));
        QCOMPARE(h->texto(11, 1), QString());
        QVERIFY(common::isNullValue(
            fila(w, QStringLiteral("SELECT neto FROM modelo WHERE idanomodelo = ? AND ano = 2020"), { Idano })
                .value(QStringLiteral("neto"))));

        // A "." decimal separator in the locale setting reads the same.
        common::NumberLocale punto = common::NumberLocale::spanish();
        punto.decimalSeparator = QStringLiteral(".");
        punto.thousandsSeparator = QStringLiteral(",");
        common::NumberLocale::setCurrent(punto);
        QVERIFY(editar(*h, 12, 1, QStringLiteral("1234.5")));
        QCOMPARE(importe(w, 2020, "resultado"), 1234.5);
        QCOMPARE(h->texto(12, 1), QStringLiteral("1,234.50"));
        QCOMPARE(w.mensajes().count(), 0);
    }

    // A commit changes no other year's visibility; the full save leaves
    // exactly the period's years visible, and a full save that fails at its
    // third year leaves every row as it was.
    void visibilidad()
    {
        Mundo w;
        Modelo m = modeloVacio();
        for (int ano = 2014; ano <= 2021; ++ano)
            m.anos << valoraciontest::Ano { ano, 0, 0, 0, 0, 0, 0, double(ano - 2000), 0, 0, 0, 0, {}, {} };
        PREPARAR(w, m, QDate(2016, 1, 1), QDate(2021, 12, 31));
        auto h = abrir(w, QDate(2016, 1, 1), QDate(2021, 12, 31));
        QVERIFY(h->DatosCargados());
        QCOMPARE(h->texto(8, 0), QStringLiteral("16,00"));
        const QStringList antes = filasModelo(w);
        QVERIFY(editar(*h, 9, 2, QStringLiteral("5")));
        QStringList esperado = antes;
        esperado[4] = QStringLiteral("2018:true:18:5:0");
        QCOMPARE(filasModelo(w), esperado);

        QVERIFY(datatest::ejecutar(w.dbPrograma(),
                                   QStringLiteral("UPDATE anomodelo SET t = 31 WHERE idano = ?"), { Idano }));
        const QStringList previo = filasModelo(w);
        int vistos = 0;
        h->setAntesDeGuardarAno([&](int) {
            if (++vistos == 3)
                throw std::runtime_error("fallo de prueba");
        });
        h->parametros().setValor(Campo::T1, 12.0);
        QVERIFY(!h->GuardarDatos(false));
        QCOMPARE(w.mensajes().last().text, QStringLiteral("Error Guardando datos: fallo de prueba"));
        QCOMPARE(w.mensajes().last().icon, common::MessageIcon::Critical);
        QCOMPARE(filasModelo(w), previo);
        QCOMPARE(anomodelo(w).value("t").toDouble(), 31.0);

        h->setAntesDeGuardarAno({});
        int releido = 0;
        h->setModeloGuardado([&] { ++releido; });
        QVERIFY(h->GuardarDatos(false));
        QCOMPARE(releido, 1);
        QStringList visibles;
        for (const QString &f : filasModelo(w)) {
            if (f.section(u':', 1, 1) == QLatin1String("true"))
                visibles << f.section(u':', 0, 0);
        }
        QCOMPARE(visibles, (QStringList { "2016", "2017", "2018", "2019", "2020", "2021" }));
    }

    // A model deleted from another workstation after the window loaded it:
    // the save of every year and the save of an edit answer false with the
    // reason and write no row (not the year whose row has gone either).
    void modeloBorrado_data()
    {
        QTest::addColumn<bool>("soloColumna");
        QTest::newRow("every year") << false;
        QTest::newRow("the edited column") << true;
    }
    void modeloBorrado()
    {
        QFETCH(bool, soloColumna);
        Mundo w;
        Modelo m = modeloVacio();
        for (int ano = 2019; ano <= 2021; ++ano)
            m.anos << valoraciontest::Ano { ano, 0, 0, 0, 0, 0, 0, double(ano - 2000), 0, 0, 0, 0, {}, {} };
        PREPARAR(w, m, QDate(2019, 1, 1), QDate(2021, 12, 31));
        auto h = abrir(w, QDate(2019, 1, 1), QDate(2021, 12, 31));
        QVERIFY(h->DatosCargados());
        QVERIFY(datatest::ejecutar(w.dbPrograma(), QStringLiteral("DELETE FROM anomodelo WHERE idano = ?"),
                                   { Idano }));
        QVERIFY(datatest::ejecutar(w.dbPrograma(),
                                   QStringLiteral("DELETE FROM modelo WHERE idanomodelo = ? AND ano = 2021"),
                                   { Idano }));
        const QStringList antes = filasModelo(w);
        w.mensajes().clear();
        if (soloColumna)
            QVERIFY(!editar(*h, 8, 2, QStringLiteral("5")));
        else
            QVERIFY(!h->GuardarDatos(false));
        QCOMPARE(w.mensajes().count(), 1);
        QCOMPARE(w.mensajes().last().text, QStringLiteral("Error Guardando datos: ") + data::textoModeloBorrado());
        QCOMPARE(filasModelo(w), antes);
        QVERIFY(anomodelo(w).isEmpty());
    }

    // A second row of a year is refused by the table's key; of two rows of
    // one year in a database made before it, the smallest key is read and
    // written.
    void filaDuplicada()
    {
        Mundo w;
        Modelo m = modeloVacio();
        m.anos << valoraciontest::Ano { 2020, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, {}, {} };
        PREPARAR(w, m, QDate(2020, 1, 1), QDate(2020, 12, 31));
        const QString segunda
            = QStringLiteral("INSERT INTO modelo (idmodelo, idanomodelo, idempresa, ano, ext) "
                             "VALUES (?, ?, ?, 2020, 99)");
        const QVariantList valores { m.primeraClave + 50, Idano, Empresa };
        QVERIFY(datatest::rechazaClaveRepetida(w.dbPrograma(), segunda, valores));
        QVERIFY(datatest::quitarIndice(w.dbPrograma(), testsupport::engineUnderTest(),
                                       QStringLiteral("modelo"),
                                       QStringLiteral("modelo_idanomodelo_ano_unique")));
        QVERIFY(datatest::ejecutar(w.dbPrograma(), segunda, valores));
        auto h = abrir(w, QDate(2020, 1, 1), QDate(2020, 12, 31));
        QCOMPARE(h->texto(8, 0), QStringLiteral("7,00"));
        QVERIFY(editar(*h, 8, 0, QStringLiteral("8")));
        QCOMPARE(fila(w, QStringLiteral("SELECT ext FROM modelo WHERE idmodelo = ?"), { m.primeraClave })
                     .value("ext")
                     .toDouble(),
                 8.0);
        QCOMPARE(fila(w, QStringLiteral("SELECT ext FROM modelo WHERE idmodelo = ?"), { m.primeraClave + 50 })
                     .value("ext")
                     .toDouble(),
                 99.0);
    }

    // A year doubled by the previous version (no key of one row per year):
    // a workstation's window typed into the rows it made, and the rows of a
    // second workstation, whose keys were taken first, landed afterwards and
    // took what its window typed. The clean-up keeps the row the window reads,
    // with the figures it lacked from the other copy and its sums again; a
    // figure both copies hold stays as the window showed it; the window then
    // reads every figure from the one row left.
    void limpiezaDeAnosDobladosConservaLoTecleado()
    {
        Mundo w;
        PREPARAR(w, modeloVacio(), QDate(2019, 1, 1), QDate(2021, 12, 31));
        QVERIFY(datatest::quitarIndice(w.dbPrograma(), testsupport::engineUnderTest(),
                                       QStringLiteral("modelo"),
                                       QStringLiteral("modelo_idanomodelo_ano_unique")));
        const qint64 primera = w.programa().reservarClaves(3);
        QVERIFY(primera != 0);
        {
            auto segunda = abrir(w, QDate(2019, 1, 1), QDate(2021, 12, 31));
            QVERIFY(segunda->DatosCargados());
            QVERIFY(editar(*segunda, 8, 0, QStringLiteral("120")));
            QVERIFY(editar(*segunda, 9, 0, QStringLiteral("30")));
            QVERIFY(editar(*segunda, 11, 1, QStringLiteral("500")));
        }
        for (int i = 0; i < 3; ++i)
            QVERIFY(datatest::ejecutar(w.dbPrograma(),
                                       QStringLiteral("INSERT INTO modelo (idmodelo, idanomodelo, idempresa, ano) "
                                                      "VALUES (?, ?, ?, ?)"),
                                       { primera + i, Idano, Empresa, 2019 + i }));
        {
            auto primeraVentana = abrir(w, QDate(2019, 1, 1), QDate(2021, 12, 31));
            QCOMPARE(primeraVentana->texto(8, 0), QString());
            QVERIFY(editar(*primeraVentana, 8, 0, QStringLiteral("100")));
            QVERIFY(editar(*primeraVentana, 12, 0, QStringLiteral("15")));
        }
        QCOMPARE(filasModelo(w).size(), 6);

        QList<data::FilaRepetida> quitadas;
        QString error;
        QVERIFY2(data::quitarFilasRepetidas(w.programa(), &quitadas, &error), qPrintable(error));
        QCOMPARE(quitadas.size(), 3);
        QCOMPARE(quitadas.at(0).conservada, primera);
        QCOMPARE(quitadas.at(0).cifrasPasadas,
                 (QStringList { "Deudores comerciales y otras cuentas a cobrar" }));
        QCOMPARE(quitadas.at(0).cifrasDistintas, (QStringList { "Existencias 120,00 (queda 100,00)" }));
        QCOMPARE(quitadas.at(1).cifrasPasadas, (QStringList { "Patrimonio neto" }));
        QCOMPARE(filasModelo(w).size(), 3);

        auto h = abrir(w, QDate(2019, 1, 1), QDate(2021, 12, 31));
        QVERIFY(h->DatosCargados());
        QCOMPARE(h->texto(8, 0), QStringLiteral("100,00"));
        QCOMPARE(h->texto(9, 0), QStringLiteral("30,00"));
        QCOMPARE(h->texto(7, 0), QStringLiteral("130,00"));
        QCOMPARE(h->texto(12, 0), QStringLiteral("15,00"));
        QCOMPARE(h->texto(11, 1), QStringLiteral("500,00"));
        QCOMPARE(h->texto(8, 2), QString());
        QCOMPARE(importe(w, 2019, "cc_explotacion"), 130.0);
    }

    // Workstations opening a new model at the same moment: every opening
    // loads, and each year has one row.
    void aperturasALaVez()
    {
        Mundo w;
        PREPARAR(w, modeloVacio(), QDate(2015, 1, 1), QDate(2020, 12, 31));
        // The key counter made before, as an installed database has it.
        QVERIFY(w.programa().DameKey() != 0);
        const QStringList a = datatest::argumentosPuesto(w.programa())
            << QString::number(Idano) << QString::number(Empresa) << QStringLiteral("2015")
            << QStringLiteral("2020");
        QString fallos;
        datatest::aLaVez(QStringLiteral(VENNICK_HISTORICO_PROBE), QList<QStringList>(4, a), &fallos);
        QVERIFY2(fallos.isEmpty(), qPrintable(fallos));
        QCOMPARE(filasModelo(w),
                 (QStringList { "2015:false:0:0:0", "2016:false:0:0:0", "2017:false:0:0:0",
                                "2018:false:0:0:0", "2019:false:0:0:0", "2020:false:0:0:0" }));
    }

    void periodoSinCargar_data()
    {
        QTest::addColumn<QDate>("desde");
        QTest::addColumn<QDate>("hasta");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("no start") << QDate() << QDate(2020, 12, 31)
                                  << QStringLiteral(
                                         "Error en CargarDatos: El periodo del modelo no tiene fechas: "
                                         "escriba el primer año en la casilla de inicio.");
        QTest::newRow("end before start")
            << QDate(2020, 1, 1) << QDate(2019, 12, 31)
            << QStringLiteral("Error en CargarDatos: El último año del periodo es "
                              "anterior al primero.");
    }
    // A period that cannot load says why and saves nothing.
    void periodoSinCargar()
    {
        QFETCH(QDate, desde);
        QFETCH(QDate, hasta);
        QFETCH(QString, mensaje);
        Mundo w;
        PREPARAR(w, modeloVacio(), QDate(2018, 1, 1), QDate(2020, 12, 31));
        auto h = abrir(w, desde, hasta);
        QVERIFY(!h->DatosCargados());
        QCOMPARE(w.mensajes().last().text, mensaje);
        QVERIFY(h->GuardarDatos(false));
        QCOMPARE(anomodelo(w).value("fechainicio").toDate(), QDate(2018, 1, 1));
        QVERIFY(filasModelo(w).isEmpty());
    }

    // A new first year gives six years from it; the same year reloads
    // nothing; an invalid one takes the clock's year; moving back over
    // stored years shows their amounts.
    void periodo()
    {
        Mundo w;
        Modelo m = modeloVacio();
        m.anos << valoraciontest::Ano { 2010, 0, 0, 0, 0, 0, 0, 42, 0, 0, 0, 0, {}, {} };
        PREPARAR(w, m, QDate(2016, 1, 1), QDate(2018, 12, 31));
        auto h = abrir(w, QDate(2016, 1, 1), QDate(2018, 12, 31));
        h->setReloj([] { return QDate(2031, 5, 4); });
        QSignalSpy recargas(h.get(), &HistoricoModelo::reiniciado);
        QVERIFY(h->cambiarDesde(QDate(2010, 1, 1)));
        QCOMPARE(h->columnas(), 6);
        QStringList titulos;
        for (int c = 0; c < h->columnas(); ++c)
            titulos << h->texto(0, c);
        QCOMPARE(titulos,
                 (QStringList { "Año 2010", "Año 2011", "Año 2012", "Año 2013", "Año 2014", "Año 2015" }));
        QCOMPARE(h->texto(8, 0), QStringLiteral("42,00"));
        QCOMPARE(h->hasta, QDate(2015, 12, 31));
        QCOMPARE(recargas.size(), 1);
        QVERIFY(!h->cambiarDesde(QDate(2010, 7, 1)));
        QCOMPARE(recargas.size(), 1);
        QVERIFY(h->cambiarHasta(QDate()));
        QCOMPARE(h->hasta.year(), 2031);
        QCOMPARE(h->desde.year(), 2026);
        QCOMPARE(h->texto(0, 0), QStringLiteral("Año 2026"));
        QVERIFY(h->cambiarDesde(QDate(2010, 1, 1)));
        QCOMPARE(h->texto(8, 0), QStringLiteral("42,00"));
    }

    // When the purpose window stores the row, an open history window on
    // that model takes the new values: its next commit keeps them.
    void dosVentanas()
    {
        Mundo w;
        Modelo m = modeloVacio();
        m.anos = Modelo().anos.mid(0, 2);
        PREPARAR(w, m, QDate(2019, 1, 1), QDate(2020, 12, 31));
        QVERIFY(datatest::ejecutar(w.dbPrograma(),
                                   QStringLiteral("UPDATE anomodelo SET t = 30 WHERE idano = ?"), { Idano }));
        auto h = abrir(w, QDate(2019, 1, 1), QDate(2020, 12, 31));
        QCOMPARE(h->parametros().valor(Campo::T1).toDouble(), 30.0);
        ParametrosValoracion finalidad(VentanaParametros::Finalidad, w.programa(), w.mensajes());
        finalidad.IdanoModelo = Idano;
        QVERIFY(finalidad.CargarDatos());
        finalidad.setValor(Campo::T1, 25.0);
        QSignalSpy guardados(&finalidad, &ParametrosValoracion::guardados);
        QVERIFY(finalidad.GuardarDatos());
        QCOMPARE(guardados.size(), 1);
        QCOMPARE(h->parametros().valor(Campo::T1).toDouble(), 25.0);
        QVERIFY(editar(*h, 8, 0, QStringLiteral("1")));
        QCOMPARE(anomodelo(w).value("t").toDouble(), 25.0);
    }
};

VENNICK_TEST_MAIN(TstHistoricoModelo)
#include "tst_historicomodelo.moc"
