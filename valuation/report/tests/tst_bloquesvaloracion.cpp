// quintara's shipped report blocks on the engine under test, appended by the
// report document for the keys the rules choose: every block of the four
// kept reports is found, and with one row taken out of cuerpoanalisis the
// document warns for that key alone and appends the others in their order.
#include "valuation/report/tests/support/reglasfixture.h"

#include "common/programcontext.h"
#include "data/cargafilas.h"
#include "data/oconexionbasedatos.h"
#include "report/documentoinforme.h"

#include <QGuiApplication>
#include <QtTest>

using reglasvaloracion::Clave;
using reglasvaloracion::escenario;
using reglasvaloracion::Resultado;

namespace {

// Skip reason shared by the three tests: a block file that reads without error but has no rows in
// its first table leaves them skipped, not failed.
const QString SinContenido
    = QStringLiteral("quintara's report blocks (informe/bloques.filas) are not written yet");

// Read for the expected values and passed again when those same rows are loaded, so the tests
// compare the engine with exactly what was put into it.
QString rutaBloques()
{
    return clavestest::carpetaInforme(QStringLiteral("quintara")) + QStringLiteral("/bloques.filas");
}

// The keys of the full run and of a purchase report with every analysis
// offered, as the rules give them.
const QString TodosLosAnalisis = QStringLiteral("analisis=1,2,3,4,9,11,13,23; objetivo=1");

} // namespace

// The tests share one database, filled once in initTestCase. Qt Test runs the slots in the order
// they are declared, and bloqueQuitado deletes a row that nothing puts back, so it has to stay
// last: a test placed after it would find one block fewer.
class TestBloquesValoracion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void textosLeidosSinCambios();
    void bloquesDeLasReglasEncontrados_data();
    void bloquesDeLasReglasEncontrados();
    void bloqueQuitado();

private:
    // The report document's warnings and the keys it appended, for the keys
    // given.
    QStringList incluir(const QList<Clave> &claves, QList<Clave> *incluidas);

    common::ProgramContext m_contexto { common::ProgramId::Quintara };
    // The program context that was current before this test, held so that cleanupTestCase can put
    // it back.
    common::ProgramContext *m_previo = nullptr;
    testsupport::ScratchFolders m_carpetas;
    data::OConexionBasedatos m_conexion;
    reglasvaloracion::ReglasFixture m_f;
    // Kept after the load as the expected side of textosLeidosSinCambios; the first table is taken
    // to be cuerpoanalisis.
    QList<data::TablaFilas> m_tablas;
    bool m_hayBloques = false;
};

// The order matters: the program context is set before the connection is loaded, and
// cuerpoanalisis is created before its rows go in. Ownership of the database passes to m_f, so
// from then on it is reached through m_f.bd().
void TestBloquesValoracion::initTestCase()
{
    datatest::prepararPrograma(m_contexto, m_carpetas);
    m_previo = common::ProgramContext::setCurrent(&m_contexto);
    m_conexion.Eventos = false;
    VENNICK_OPEN_TEST_DATABASE(t);
    QString why;
    QVERIFY2(m_f.preparar(std::move(t), &why), qPrintable(why));
    testsupport::TestDatabase &bd = m_f.bd();
    QVERIFY(datatest::cargarConexion(m_conexion, bd, m_carpetas, QStringLiteral("programa.loconb")));
    QVERIFY2(datatest::crearTablaEsquema(bd.database(), bd.engine(), QStringLiteral("cuerpoanalisis"), &why),
             qPrintable(why));
    QVERIFY2(data::leerFilas(rutaBloques(), &m_tablas, &why), qPrintable(why));
    m_hayBloques = !m_tablas.isEmpty() && !m_tablas.first().registros.isEmpty();
    if (m_hayBloques) {
        QSqlDatabase db = bd.database();
        QVERIFY2(data::cargarFilas(db, m_tablas, rutaBloques(), &why), qPrintable(why));
    }
}

// m_contexto is a member of this object, so the current context must stop pointing at it before
// the object goes away.
void TestBloquesValoracion::cleanupTestCase()
{
    common::ProgramContext::setCurrent(m_previo);
}

// Builds a new document on each call, so the texts are loaded again and a row deleted since the
// last call is noticed. When loading fails, the error is the only entry returned and incluidas
// stays as it was.
QStringList TestBloquesValoracion::incluir(const QList<Clave> &claves, QList<Clave> *incluidas)
{
    common::MessageRecorder mensajes;
    common::MemoryReportVariables variables(common::ProgramId::Quintara);
    report::DocumentoInforme doc({ m_conexion, m_conexion, variables, mensajes, common::ProgramId::Quintara,
                                   m_carpetas.installDir(), QString(), false },
                                 nullptr);
    QString error;
    if (!doc.cargarTextos(&error))
        return { error };
    for (const Clave &c : claves) {
        // A key counts as appended when its call adds no message: a count that stays at 0 means
        // appended, one that goes from 0 to 1 means the key was warned about and is left out.
        const qsizetype antes = mensajes.count();
        doc.IncluirTextoenInforme(c.epigrafe, c.grupo);
        if (mensajes.count() == antes)
            *incluidas << c;
    }
    return mensajes.texts();
}

// Every block reads back from the engine as its file holds it (accents,
// "€" and the orientation mark included).
void TestBloquesValoracion::textosLeidosSinCambios()
{
    if (!m_hayBloques)
        QSKIP(qPrintable(SinContenido));
    common::MessageRecorder mensajes;
    common::MemoryReportVariables variables(common::ProgramId::Quintara);
    report::DocumentoInforme doc({ m_conexion, m_conexion, variables, mensajes, common::ProgramId::Quintara,
                                   m_carpetas.installDir(), QString(), false },
                                 nullptr);
    QString error;
    QVERIFY2(doc.cargarTextos(&error), qPrintable(error));
    // Keyed by idanalisis and epigrafe, in that order. A second row with the same key replaces the
    // first, which the size comparison below then shows as one entry too few.
    QHash<Clave, report::BloqueTexto> leidos;
    for (const report::BloqueTexto &b : doc.textos())
        leidos.insert(Clave { qint32(b.idanalisis), qint32(b.epigrafe) }, b);
    const data::TablaFilas &tabla = m_tablas.first();
    const auto columna = [&tabla](const char *nombre) {
        for (qsizetype i = 0; i < tabla.columnas.size(); ++i) {
            if (tabla.columnas.at(i).nombre == QLatin1String(nombre))
                return i;
        }
        // The cast gives both returns the type qsizetype, which the lambda's deduced return type
        // requires.
        return qsizetype(-1);
    };
    const qsizetype g = columna("idanalisis"), e = columna("epigrafe"), a = columna("apaisado"),
                    h = columna("analisis");
    // A missing column gives -1, which must not reach the at() calls in the loop.
    QVERIFY(g >= 0 && e >= 0 && a >= 0 && h >= 0);
    QCOMPARE(leidos.size(), tabla.registros.size());
    for (const data::RegistroFilas &r : tabla.registros) {
        const Clave c { qint32(r.valores.at(g).toLongLong()), qint32(r.valores.at(e).toLongLong()) };
        const QString clave = reglasvaloracion::texto({ c });
        QVERIFY2(leidos.contains(c), qPrintable(clave));
        QVERIFY2(leidos.value(c).analisis == r.valores.at(h).toString(), qPrintable(clave));
        QCOMPARE(leidos.value(c).apaisado, r.valores.at(a).toBool());
    }
}

// Each entry is laid over the full run. An empty one changes nothing; a repeated variable is
// appended after the first and written later, so media_valor_empresa is set to 3500 and then to
// -800, and -800 holds.
void TestBloquesValoracion::bloquesDeLasReglasEncontrados_data()
{
    QTest::addColumn<QString>("entrada");
    QTest::newRow("full run") << "";
    QTest::newRow("purchase, every analysis") << TodosLosAnalisis;
    QTest::newRow("negative value, a quarter")
        << TodosLosAnalisis + "; trimestre=2; media_valor_empresa=-800; PER_MEDIO=-4";
}

void TestBloquesValoracion::bloquesDeLasReglasEncontrados()
{
    if (!m_hayBloques)
        QSKIP(qPrintable(SinContenido));
    QFETCH(QString, entrada);
    // The error is set when an entry names a variable that the built report database lacks.
    const Resultado r = m_f.ejecutar(escenario(entrada, reglasvaloracion::completo()));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QList<Clave> incluidas;
    const QStringList avisos = incluir(r.claves, &incluidas);
    QVERIFY2(avisos.isEmpty(), qPrintable(avisos.join(u'\n')));
    QCOMPARE(reglasvaloracion::texto(incluidas), reglasvaloracion::texto(r.claves));
}

// A block missing from cuerpoanalisis is the window's warning for its key;
// the report goes on with the others.
void TestBloquesValoracion::bloqueQuitado()
{
    if (!m_hayBloques)
        QSKIP(qPrintable(SinContenido));
    const Resultado r = m_f.ejecutar(reglasvaloracion::completo());
    // The middle key leaves others on both sides: of 7 keys, index 3 goes and three remain before
    // and after it. That shows the document carrying on past the gap.
    const Clave quitada = r.claves.at(r.claves.size() / 2);
    QString why;
    QVERIFY2(
        datatest::ejecutar(m_f.bd().database(),
                           QStringLiteral("DELETE FROM cuerpoanalisis WHERE idanalisis = ? AND epigrafe = ?"),
                           { quitada.grupo, quitada.epigrafe }, &why),
        qPrintable(why));
    QList<Clave> incluidas;
    const QStringList avisos = incluir(r.claves, &incluidas);
    // The whole list is compared, so one warning is expected in all; the removed key must
    // therefore occur just once among the run's keys.
    QCOMPARE(avisos,
             QStringList { QStringLiteral("No se ha encontrado el texto de maquetación en el fichero de "
                                          "configuración de Análisis: Punto %1. Epígrafe: %2")
                               .arg(quitada.grupo)
                               .arg(quitada.epigrafe) });
    QList<Clave> restantes = r.claves;
    restantes.removeAll(quitada);
    QCOMPARE(reglasvaloracion::texto(incluidas), reglasvaloracion::texto(restantes));
}

VENNICK_TEST_MAIN_OF(QGuiApplication, TestBloquesValoracion)
#include "tst_bloquesvaloracion.moc"
