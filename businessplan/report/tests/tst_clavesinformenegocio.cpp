// The blocks merovane's two reports can append, found by driving the real
// rules of both (the business-plan report's Corvane2008 and the preliminary
// report's SeleccionarTextosCMI) over boundary values of their inputs,
// against the rows of cuerpoanalisis in the built desktop database: every
// shipped block is reachable and nothing else is, each has its text and an
// explicit orientation, a missing one gets the report document's warning for
// its key alone, no picture stands twice in a report, the preliminary report
// names no company or period it does not set, and the key sequences of four
// fixture reports stay as recorded.
#include "businessplan/calc/cdatos.h"
#include "businessplan/entry/textoscmi.h"
#include "businessplan/report/tests/support/reglasfixture.h"
#include "common/findings.h"
#include "common/programcontext.h"
#include "data/oconexionbasedatos.h"
#include "report/documentoinforme.h"
#include "report/editortexto.h"

#include <QGuiApplication>
#include <QSqlError>
#include <QSet>
#include <QTextDocumentFragment>
#include <QtTest>

#include <algorithm>
#include <functional>

using reglasnegocio::Clave;
using reglasnegocio::Escenario;
using reglasnegocio::escenario;
using reglasnegocio::Resultado;

namespace {

// The inputs of one rule: the variables it reads (names without at signs)
// with the values each takes, as text; every combination runs over the
// nominal plan, with the chosen analyses given.
struct Variacion
{
    QStringList nombres;
    QList<QStringList> valores;
    QStringList analisis { QStringLiteral("12") };
};

QStringList textos(std::initializer_list<const char *> l)
{
    QStringList t;
    for (const char *s : l)
        t << QString::fromUtf8(s);
    return t;
}

// Each scorecard key, one in capitals, an unknown one and the empty one.
QStringList epigrafes()
{
    QStringList l;
    for (int n = 1; n <= 12; ++n)
        l << QStringLiteral("epi%1").arg(n);
    l << QStringLiteral("EPI4") << QStringLiteral("epi13") << QString();
    return l;
}
const QStringList Posiciones = textos({ "49.9", "50", "50.5" });

QList<Variacion> variaciones()
{
    QList<Variacion> v;
    // The chosen analyses on their own.
    v << Variacion { {}, {}, textos({ "1", "2", "12", "21" }) };
    // Analysis 1: each value against 0, sales against the break-even, the
    // financing block, the scorecard paragraph.
    v << Variacion { { QStringLiteral("stock_seguridad") }, { textos({ "-1", "0", "1" }) } };
    v << Variacion { { QStringLiteral("NPCIII") }, { textos({ "-1", "0", "1" }) } };
    v << Variacion { { QStringLiteral("ventas_anuales1"), QStringLiteral("puntomuerto_anual") },
                     { textos({ "49999.99", "50000", "50000.01" }), textos({ "50000" }) } };
    v << Variacion { { QStringLiteral("%grado_autonomia_inicial"), QStringLiteral("PROV_0"),
                       QStringLiteral("Prestamos") },
                     { textos({ "80", "99.99", "100", "100.01" }), textos({ "0", "5000" }),
                       textos({ "0", "0.5", "1", "20000" }) } };
    v << Variacion { { QStringLiteral("epi_cmi"), QStringLiteral("posicion") }, { epigrafes(), Posiciones } };
    // Analysis 2: the mean return around the rate and the two limits, for a
    // company and for self-employment; both year lists in each state.
    v << Variacion { { QStringLiteral("RENTABILIDAD_MEDIA"), QStringLiteral("autoempleo") },
                     { textos({ "-0.5", "0", "3.99", "4", "4.01", "7.99", "8", "8.01", "12", "15.99", "16",
                                "16.01" }),
                       textos({ "0", "1" }) } };
    v << Variacion { { QStringLiteral("años_tesoreria_negativa"), QStringLiteral("años_insolvencia") },
                     { textos({ "", "Año 2", "  " }), textos({ "", "Año 3", "  " }) } };
    return v;
}

// Every combination of one variation, in turn.
void recorrer(const Variacion &v, const std::function<void(const Escenario &)> &hacer)
{
    QList<qsizetype> indices(v.nombres.size(), 0);
    for (;;) {
        for (const QString &analisis : v.analisis) {
            QStringList cambios { QStringLiteral("analisis=") + analisis };
            for (qsizetype i = 0; i < v.nombres.size(); ++i)
                cambios << v.nombres.at(i) + QStringLiteral("=\"") + v.valores.at(i).at(indices.at(i)) + u'"';
            hacer(escenario(cambios.join(u';'), reglasnegocio::nominal()));
        }
        qsizetype i = 0;
        while (i < indices.size() && ++indices[i] == v.valores.at(i).size())
            indices[i++] = 0;
        if (i == indices.size())
            return;
    }
}

// The preliminary report's inputs: the scorecard key and position, the
// initial autonomy and the opening sheet's short-term other financial debts
// and bank debts.
struct EntradaPreliminar
{
    QString epigrafe;
    double posicion = 0;
    double autonomia = 0;
    double otrosPasivos = 0;
    double bancos = 0;
};

// The preliminary report's blocks as the wizard appends them: the opening,
// then the scorecard blocks of its rule, over a calculation object whose
// opening sheet holds the two debts.
class Preliminar
{
public:
    Preliminar()
        : m_datos(businessplan::CDatos::Entradas { m_programa, m_mensajesDatos, m_hallazgos, QString(),
                                                   QString() })
    { }

    QList<Clave> claves(const EntradaPreliminar &e, QStringList *mensajes)
    {
        m_variables.addRow(0, QStringLiteral("@epi_cmi@"), QStringLiteral("T")).valortexto = e.epigrafe;
        m_variables.addRow(0, QStringLiteral("@posicion@"), QStringLiteral("M")).valor
            = common::Currency(e.posicion);
        m_variables.addRow(0, QStringLiteral("@%grado_autonomia_inicial@"), QStringLiteral("M")).valor
            = common::Currency(e.autonomia);
        m_datos.Balances = std::make_unique<businessplan::C_Balances_Situacion>();
        auto apertura = std::make_shared<businessplan::C_Balance_Situacion>();
        auto &deudas = apertura->Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto;
        deudas.Otros_Pasivos_financieros = e.otrosPasivos;
        deudas.Deudas_con_entidades_de_credito = e.bancos;
        m_datos.Balances->Add(apertura, QStringLiteral("Año 0"));

        QList<Clave> l;
        const businessplan::AnadirBloque anadir = [&l](qint32 g, qint32 ep) { l << Clave { g, ep }; };
        common::MessageRecorder grabados;
        businessplan::AñadirTextoInicial(anadir);
        businessplan::SeleccionarTextosCMI(m_variables, m_datos, anadir, grabados);
        *mensajes << grabados.texts();
        return l;
    }

private:
    data::OConexionBasedatos m_programa;
    common::MessageRecorder m_mensajesDatos;
    common::MemoryFindings m_hallazgos;
    businessplan::CDatos m_datos;
    common::MemoryReportVariables m_variables { common::ProgramId::Merovane };
};

QList<EntradaPreliminar> entradasPreliminares()
{
    QList<EntradaPreliminar> l;
    for (const QString &epi : epigrafes()) {
        for (const QString &posicion : Posiciones) {
            for (double autonomia : { 99.99, 100.0, 150.0 }) {
                for (double otros : { 0.0, 300.0 }) {
                    for (double bancos : { 0.0, 700.0 })
                        l << EntradaPreliminar { epi, posicion.toDouble(), autonomia, otros, bancos };
                }
            }
        }
    }
    return l;
}

// The keys of `grupo` from `desde` to `hasta`.
QList<Clave> rango(qint32 grupo, qint32 desde, qint32 hasta)
{
    QList<Clave> l;
    for (qint32 e = desde; e <= hasta; ++e)
        l << Clave { grupo, e };
    return l;
}

// merovane's 71 blocks: the general texts, the business-plan analysis, the
// scorecard and preliminary texts, profitability and solvency, and the two
// guidance texts of the descriptions.
QSet<Clave> bloquesDelInforme()
{
    QList<Clave> l { { 0, -2 }, { 0, -1 }, { 0, 0 }, { 0, 1 }, { 4, 1 }, { 4, 2 } };
    l << rango(1, 1, 23) << rango(2, 0, 22) << rango(3, 0, 18);
    return QSet<Clave>(l.cbegin(), l.cend());
}

// Appended by others than the two rules: the opening of the full report
// (by the text step), the investment tables' heading and table (at the
// anchor of block (1, 7), by the report tables) and the descriptions'
// guidance (by the wizard's prefill).
const QList<Clave> OtrosAnadidos { { 0, -2 }, { 1, 20 }, { 1, 21 }, { 4, 1 }, { 4, 2 } };

// A row of cuerpoanalisis as built.
struct Fila
{
    qint64 id = 0;
    QVariant apaisado;
    QString analisis;
    QString condiciones;
    QString texto; // the plain text of analisis
};

QString rutaProgramaInstalado()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation/datos/merovanevista");
}

// The pictures the report road inserts, each to stand once at most in a
// report.
const char *const Imagenes[] = {
    "@portada@",
    "@portada2@",
    "@anexo1@",
    "@grafico_cmi@",
    "@Grafico_Evolucion_gastos@",
    "@Grafico_evolucion_ventas@",
    "@grafico_rentabilidades@",
    "@grafico_solvencia@",
    "@f_rf@",
    "@f_rf_1@",
    "@re1@",
    "@f_RENTABILIDAD_MEDIA@",
    "@f_RENTABILIDAD_MEDIA_1@",
    "@f_pm@",
    "@f_mc@",
    "@capitalizacion_compuesta@",
    "@graficopuntomuerto@",
};

// How often `marca` stands in `texto`, in any case (the merge finds it so).
int veces(const QString &texto, const QString &marca)
{
    return int(texto.count(marca, Qt::CaseInsensitive));
}

// A report's key sequence as kept in a golden file, one key a line.
QString registro(const QList<Clave> &claves)
{
    QStringList lineas { QStringLiteral("# Blocks of the business-plan report in the order its text step appends "
                                        "them (the opening 0,-2, then the report-text rules).") };
    for (const Clave &c : claves)
        lineas << QStringLiteral("%1,%2").arg(c.grupo).arg(c.epigrafe);
    return lineas.join(u'\n') + u'\n';
}

} // namespace

class TestClavesInformeNegocio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void lasReglasAlcanzanCadaBloque();
    void filasEnviadas();
    void filasConTextoYOrientacion();
    void bloqueQuitadoAvisaSoloDeSuClave();
    void imagenesUnaVezPorInforme();
    void preliminarSinEmpresaNiPeriodo();
    void secuenciasDeReferencia_data();
    void secuenciasDeReferencia();

private:
    // The report document's warnings for the keys given, and its text.
    QStringList incluir(const QList<Clave> &claves, QString *texto);
    // Puts the built row of `clave` into the engine's table, or takes it out.
    bool ponerFila(const Clave &clave, bool poner, QString *why);

    common::ProgramContext m_contexto { common::ProgramId::Merovane };
    common::ProgramContext *m_previo = nullptr;
    testsupport::ScratchFolders m_carpetas;
    data::OConexionBasedatos m_conexion;
    reglasnegocio::ReglasFixture m_f;

    QHash<Clave, Fila> m_filas;
    QList<Clave> m_repetidas;
    // Every distinct sequence of the full report, with its opening as the
    // text step appends it, and of the preliminary report.
    QHash<QString, QList<Clave>> m_secuencias;
    QHash<QString, QList<Clave>> m_preliminares;
    QSet<Clave> m_alcanzadas;
};

void TestClavesInformeNegocio::initTestCase()
{
    datatest::prepararPrograma(m_contexto, m_carpetas);
    m_previo = common::ProgramContext::setCurrent(&m_contexto);
    m_conexion.Eventos = false;
    VENNICK_OPEN_TEST_DATABASE(t);
    QString why;
    QVERIFY2(m_f.preparar(std::move(t), &why), qPrintable(why));

    // The built rows.
    const QString conexion = QStringLiteral("programa_instalado");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        db.setDatabaseName(rutaProgramaInstalado());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY2(QFile::exists(rutaProgramaInstalado()) && db.open(), qPrintable(rutaProgramaInstalado()));
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("SELECT idcuerpoanalisis, idanalisis, epigrafe, apaisado, analisis, "
                                       "condiciones FROM cuerpoanalisis ORDER BY idanalisis, epigrafe")),
                 qPrintable(q.lastError().text()));
        while (q.next()) {
            const Clave c { q.value(1).toInt(), q.value(2).toInt() };
            if (m_filas.contains(c))
                m_repetidas << c;
            const QString html = q.value(4).toString();
            m_filas.insert(c, Fila { q.value(0).toLongLong(), q.value(3), html, q.value(5).toString(),
                                     QTextDocumentFragment::fromHtml(html).toPlainText() });
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conexion);

    // The same rows on the engine under test, for the report document.
    testsupport::TestDatabase &bd = m_f.bd();
    QVERIFY(datatest::cargarConexion(m_conexion, bd, m_carpetas, QStringLiteral("programa.loconb")));
    QVERIFY2(datatest::crearTablaEsquema(bd.database(), bd.engine(), QStringLiteral("cuerpoanalisis"), &why),
             qPrintable(why));
    for (auto it = m_filas.cbegin(); it != m_filas.cend(); ++it)
        QVERIFY2(ponerFila(it.key(), true, &why), qPrintable(why));

    // The full report over every variation.
    QString fallo;
    for (const Variacion &v : variaciones()) {
        recorrer(v, [&](const Escenario &e) {
            const Resultado r = m_f.ejecutar(e);
            if (fallo.isEmpty() && (!r.error.isEmpty() || !r.mensajes.isEmpty()))
                fallo = r.error + r.mensajes.join(u'\n');
            QList<Clave> secuencia { Clave { 0, -2 } };
            secuencia << r.claves;
            for (const Clave &c : std::as_const(secuencia))
                m_alcanzadas.insert(c);
            m_secuencias.insert(reglasnegocio::texto(secuencia), secuencia);
        });
    }
    // The preliminary report over its inputs.
    Preliminar preliminar;
    for (const EntradaPreliminar &e : entradasPreliminares()) {
        QStringList mensajes;
        const QList<Clave> secuencia = preliminar.claves(e, &mensajes);
        if (fallo.isEmpty() && !mensajes.isEmpty())
            fallo = mensajes.join(u'\n');
        for (const Clave &c : secuencia)
            m_alcanzadas.insert(c);
        m_preliminares.insert(reglasnegocio::texto(secuencia), secuencia);
    }
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    qInfo("%lld full and %lld preliminary key sequences", qlonglong(m_secuencias.size()),
          qlonglong(m_preliminares.size()));
}

void TestClavesInformeNegocio::cleanupTestCase()
{
    common::ProgramContext::setCurrent(m_previo);
}

bool TestClavesInformeNegocio::ponerFila(const Clave &clave, bool poner, QString *why)
{
    const QSqlDatabase db = m_f.bd().database();
    if (!poner)
        return datatest::ejecutar(db, QStringLiteral("DELETE FROM cuerpoanalisis WHERE idanalisis = ? AND epigrafe = ?"),
                                  { clave.grupo, clave.epigrafe }, why);
    const Fila f = m_filas.value(clave);
    return datatest::ejecutar(db,
                              QStringLiteral("INSERT INTO cuerpoanalisis (idcuerpoanalisis, idanalisis, epigrafe, "
                                             "analisis, apaisado, condiciones) VALUES (?, ?, ?, ?, ?, ?)"),
                              { f.id, clave.grupo, clave.epigrafe, f.analisis, f.apaisado.toInt(), f.condiciones },
                              why);
}

QStringList TestClavesInformeNegocio::incluir(const QList<Clave> &claves, QString *texto)
{
    common::MessageRecorder mensajes;
    common::MemoryReportVariables variables(common::ProgramId::Merovane);
    report::DocumentoInforme doc({ m_conexion, m_conexion, variables, mensajes, common::ProgramId::Merovane,
                                   m_carpetas.installDir(), QString(), false },
                                 nullptr);
    QString error;
    if (!doc.cargarTextos(&error))
        return { error };
    for (const Clave &c : claves)
        doc.IncluirTextoenInforme(c.epigrafe, c.grupo);
    *texto = doc.Texto().texto();
    return mensajes.texts();
}

// The generator reaches, with the blocks that others append, every block of
// merovane's report and no other: a rule appending a key outside the list
// or a block no input can reach shows here, whatever the content holds.
void TestClavesInformeNegocio::lasReglasAlcanzanCadaBloque()
{
    QSet<Clave> alcanzadas = m_alcanzadas;
    for (const Clave &c : OtrosAnadidos)
        alcanzadas.insert(c);
    const QSet<Clave> informe = bloquesDelInforme();
    QCOMPARE(informe.size(), 71);
    QList<Clave> fuera = (alcanzadas - informe).values();
    QList<Clave> nunca = (informe - alcanzadas).values();
    std::sort(fuera.begin(), fuera.end());
    std::sort(nunca.begin(), nunca.end());
    QVERIFY2(fuera.isEmpty(), qPrintable(QStringLiteral("appended, not a block: ") + reglasnegocio::texto(fuera)));
    QVERIFY2(nunca.isEmpty(), qPrintable(QStringLiteral("never appended: ") + reglasnegocio::texto(nunca)));
}

// The keys the rules reach, with the blocks others append, are exactly the
// built rows, each once.
void TestClavesInformeNegocio::filasEnviadas()
{
    QVERIFY2(m_repetidas.isEmpty(), qPrintable(QStringLiteral("twice: ") + reglasnegocio::texto(m_repetidas)));
    QSet<Clave> alcanzadas = m_alcanzadas;
    for (const Clave &c : OtrosAnadidos)
        alcanzadas.insert(c);
    QSet<Clave> enviadas;
    for (auto it = m_filas.cbegin(); it != m_filas.cend(); ++it)
        enviadas.insert(it.key());
    QList<Clave> sinFila = (alcanzadas - enviadas).values();
    QList<Clave> sobrantes = (enviadas - alcanzadas).values();
    std::sort(sinFila.begin(), sinFila.end());
    std::sort(sobrantes.begin(), sobrantes.end());
    QVERIFY2(sinFila.isEmpty(), qPrintable(QStringLiteral("appended, not shipped (%1 of %2): ")
                                               .arg(sinFila.size())
                                               .arg(alcanzadas.size())
                                           + reglasnegocio::texto(sinFila)));
    QVERIFY2(sobrantes.isEmpty(),
             qPrintable(QStringLiteral("shipped, never appended: ") + reglasnegocio::texto(sobrantes)));
    QCOMPARE(m_filas.size(), 71);
}

void TestClavesInformeNegocio::filasConTextoYOrientacion()
{
    QVERIFY(!m_filas.isEmpty());
    for (auto it = m_filas.cbegin(); it != m_filas.cend(); ++it) {
        const QString clave = reglasnegocio::texto({ it.key() });
        QVERIFY2(!it->texto.trimmed().isEmpty(), qPrintable(clave + QStringLiteral(": no text")));
        QVERIFY2(!common::isMissingValue(it->apaisado),
                 qPrintable(clave + QStringLiteral(": no orientation")));
        QVERIFY2(it->apaisado.toInt() == 0 || it->apaisado.toInt() == -1,
                 qPrintable(clave + QStringLiteral(": orientation ") + it->apaisado.toString()));
    }
}

// With one row taken out, appending its key gives the report document's
// warning for that key and nothing else: no block of another group with the
// same number takes its place. With the row in, the block goes in silently.
void TestClavesInformeNegocio::bloqueQuitadoAvisaSoloDeSuClave()
{
    QVERIFY(!m_filas.isEmpty());
    QString why;
    for (auto it = m_filas.cbegin(); it != m_filas.cend(); ++it) {
        const Clave c = it.key();
        const QString clave = reglasnegocio::texto({ c });
        QString texto;
        QStringList avisos = incluir({ c }, &texto);
        QVERIFY2(avisos.isEmpty(), qPrintable(clave + u' ' + avisos.join(u'\n')));
        QVERIFY2(!texto.trimmed().isEmpty(), qPrintable(clave + QStringLiteral(": nothing appended")));

        QVERIFY2(ponerFila(c, false, &why), qPrintable(why));
        avisos = incluir({ c }, &texto);
        QVERIFY2(ponerFila(c, true, &why), qPrintable(why));
        QCOMPARE(avisos,
                 QStringList { QStringLiteral("No se ha encontrado el texto de maquetación en el fichero de "
                                              "configuración de Análisis: Punto %1. Epígrafe: %2")
                                   .arg(c.grupo)
                                   .arg(c.epigrafe) });
        QVERIFY2(texto.trimmed().isEmpty(), qPrintable(clave + QStringLiteral(" removed, yet: ") + texto.left(80)));
    }
}

// No picture stands twice in any report either rule set can give.
void TestClavesInformeNegocio::imagenesUnaVezPorInforme()
{
    QVERIFY(!m_filas.isEmpty());
    for (const QHash<QString, QList<Clave>> *secuencias : { &m_secuencias, &m_preliminares }) {
        for (auto it = secuencias->cbegin(); it != secuencias->cend(); ++it) {
            for (const char *imagen : Imagenes) {
                const QString marca = QLatin1String(imagen);
                QStringList donde;
                for (const Clave &c : it.value()) {
                    for (int k = 0; k < veces(m_filas.value(c).texto, marca); ++k)
                        donde << reglasnegocio::texto({ c });
                }
                QVERIFY2(donde.size() <= 1, qPrintable(marca + QStringLiteral(" in ") + donde.join(u' ')
                                                       + QStringLiteral(" of ") + it.key()));
            }
        }
    }
}

// The preliminary report sets neither the company nor the period: no block
// it can append asks for them.
void TestClavesInformeNegocio::preliminarSinEmpresaNiPeriodo()
{
    QSet<Clave> claves;
    for (const QList<Clave> &s : std::as_const(m_preliminares)) {
        for (const Clave &c : s)
            claves.insert(c);
    }
    QVERIFY(!claves.isEmpty());
    for (const Clave &c : std::as_const(claves)) {
        const Fila f = m_filas.value(c);
        for (const QString &marca : { QStringLiteral("@empresa@"), QStringLiteral("@periodo@") })
            QVERIFY2(veces(f.texto, marca) == 0 && veces(f.analisis, marca) == 0,
                     qPrintable(reglasnegocio::texto({ c }) + QStringLiteral(" holds ") + marca));
    }
}

void TestClavesInformeNegocio::secuenciasDeReferencia_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("cambios");

    QTest::newRow("nominal, both analyses") << "nominal" << "";
    QTest::newRow("self-employment")
        << "autoempleo"
        << "analisis=21; autoempleo=1; PROV_0=0; Prestamos=12000; %grado_autonomia_inicial=45; "
           "stock_seguridad=0; NPCIII=0; ventas_anuales1=36000; puntomuerto_anual=38500; epi_cmi=epi5; "
           "posicion=46; RENTABILIDAD_MEDIA=6.5; años_insolvencia=Año 1";
    QTest::newRow("fully own-funded")
        << "fondos_propios"
        << "%grado_autonomia_inicial=100; PROV_0=0; Prestamos=0; NPCIII=0; epi_cmi=epi12; posicion=88; "
           "RENTABILIDAD_MEDIA=18.4";
    QTest::newRow("negative cash in years 2 and 4")
        << "tesoreria_negativa"
        << "ventas_anuales1=96000; puntomuerto_anual=110000; epi_cmi=epi1; posicion=12; "
           "RENTABILIDAD_MEDIA=-3.2; años_tesoreria_negativa=Año 2, Año 4; "
           "años_insolvencia=Año 2, Año 3, Año 4";
}

void TestClavesInformeNegocio::secuenciasDeReferencia()
{
    QFETCH(QString, nombre);
    QFETCH(QString, cambios);
    const Resultado r = m_f.ejecutar(escenario(cambios, reglasnegocio::nominal()));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QVERIFY2(r.mensajes.isEmpty(), qPrintable(r.mensajes.join(u'\n')));
    QList<Clave> secuencia { Clave { 0, -2 } };
    secuencia << r.claves;
    clavestest::compararConDorada(QStringLiteral("businessplan/report/tests/golden"), nombre, registro(secuencia));
}

VENNICK_TEST_MAIN_OF(QGuiApplication, TestClavesInformeNegocio)
#include "tst_clavesinformenegocio.moc"
