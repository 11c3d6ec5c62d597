#pragma once

// A valuation model for the engine tests and the benchmark: its anomodelo
// row and yearly modelo rows in the program database (the engine under
// test), written through bound inserts, and a copy of quintara's built
// local report database "v2008.xel" (SQLite on every engine).
#include "common/findings.h"
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "common/uniformsource.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/programfixture.h"
#include "valuation/engine/oprediccion.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <cmath>
#include <memory>

namespace valoraciontest {

using datatest::ejecutar;
using datatest::primerValor;

inline bool cerca(double a, double b)
{
    return std::abs(a - b) <= 1e-6 * qMax(1.0, std::abs(b));
}

// The rows of a bound query, each a map of its lower-case column names.
inline QList<QVariantMap> filasPorNombre(const QSqlDatabase &db, const QString &sql,
                                         const QVariantList &valores = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    QList<QVariantMap> filas;
    if (!q.exec())
        qWarning("%s", qPrintable(q.lastError().text()));
    while (q.next()) {
        QVariantMap fila;
        for (int i = 0; i < q.record().count(); ++i)
            fila.insert(q.record().fieldName(i).toLower(), q.value(i));
        filas << fila;
    }
    return filas;
}

// The amounts of one year as the history window enters them.
struct Ano
{
    int ano = 0;
    double intereses = 0, aaactivointangible = 0, activofijointangible = 0, activofijomaterial = 0,
           aaactivomaterial = 0, inversionescontrol = 0, ext = 0, cli = 0, acreedores = 0, resultado = 0,
           dai = 0;
    QVariant prestamos, neto;
};

struct Modelo
{
    qint64 idempresa = 8001;
    qint64 idano = 8002;
    qint64 primeraClave = 8101; // one key per year from here
    QDate fechaInicio { 2019, 1, 1 };
    QDate fechaFinal { 2022, 12, 31 };
    double porcentajePonderacion = 50;
    double t = 25, kd = 5, prInferior = 4, prSuperior = 8, bonos = 3.5;
    QVariant inicioActividad { QMetaType::fromType<QString>() }; // Null
    QList<Ano> anos {
        { 2019, -40, -100, 400, 1000, -200, 0, 300, 500, 450, 120, 90, 900.0, 2800.0 },
        { 2020, -80, -120, 380, 1100, -260, 0, 340, 520, 480, 200, 100, 950.0, 2900.0 },
        { 2021, -60, -140, 360, 1050, -320, 100, 330, 560, 470, 240, 110, 980.0, 2950.0 },
        { 2022, -100, -160, 340, 1200, -380, 100, 380, 600, 520, 320, 120, 1000.0, 3000.0 },
    };
};

inline bool insertarModelo(const QSqlDatabase &db, const Modelo &m, QString *why)
{
    if (!ejecutar(
            db,
            QStringLiteral("INSERT INTO anomodelo (idano, idempresa, fechainicio, fechafinal, "
                           "porcentajeponderacion, t, kd, pr_inferior, pr_superior, bonos, inicioactividad) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            { m.idano, m.idempresa, m.fechaInicio, m.fechaFinal, m.porcentajePonderacion, m.t, m.kd,
              m.prInferior, m.prSuperior, m.bonos, m.inicioActividad },
            why))
        return false;
    qint64 clave = m.primeraClave;
    for (const Ano &a : m.anos) {
        if (!ejecutar(
                db,
                QStringLiteral("INSERT INTO modelo (idmodelo, idanomodelo, idempresa, ano, visible, "
                               "intereses, aaactivointangible, activofijointangible, activofijomaterial, "
                               "aaactivomaterial, inversionescontrol, ext, cli, acreedores, resultado, dai, "
                               "prestamos, neto) VALUES (?, ?, ?, ?, -1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?)"),
                { clave++, m.idano, m.idempresa, a.ano, a.intereses, a.aaactivointangible,
                  a.activofijointangible, a.activofijomaterial, a.aaactivomaterial, a.inversionescontrol,
                  a.ext, a.cli, a.acreedores, a.resultado, a.dai,
                  a.prestamos.isValid() ? a.prestamos : QVariant(QMetaType::fromType<double>()),
                  a.neto.isValid() ? a.neto : QVariant(QMetaType::fromType<double>()) },
                why))
            return false;
    }
    return true;
}

inline QString reportDatabase()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR")
        + QStringLiteral("/installation/datoslocales/quintara/v2008.xel");
}

// Scratch folders, a program context, a message recorder, the program
// database (the engine under test) and a copy of the built report database,
// with a database object on each.
class Mundo
{
public:
    Mundo()
        : m_contexto(common::ProgramId::Quintara)
    {
        datatest::prepararPrograma(m_contexto, m_carpetas);
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
        m_programa = std::make_unique<data::OConexionBasedatos>();
        m_programa->Eventos = false;
        m_informes = std::make_unique<data::OConexionBasedatos>();
        m_informes->Eventos = false;
    }
    ~Mundo()
    {
        m_informes.reset();
        m_programa.reset();
        m_bdInformes.reset();
        m_bdPrograma.reset();
        common::ProgramContext::setCurrent(m_previo);
    }
    Mundo(const Mundo &) = delete;
    Mundo &operator=(const Mundo &) = delete;

    // Opens both databases, creates the model's tables and writes the model.
    // False with the reason in *why; *sinServidor tells that the engine's
    // server is missing (a skip outside CI).
    bool preparar(const Modelo &m, QString *why, bool *sinServidor)
    {
        return preparar(m, testsupport::engineUnderTest(), why, sinServidor);
    }
    // The same with the program database on the engine given.
    bool preparar(const Modelo &m, testsupport::Engine motor, QString *why, bool *sinServidor)
    {
        m_bdPrograma = testsupport::TestDatabase::create(motor, why);
        *sinServidor = !m_bdPrograma;
        if (!m_bdPrograma)
            return false;
        // The settings of a desktop object, then pointed at the copy.
        m_bdInformes = testsupport::TestDatabase::create(testsupport::Engine::SQLite, why);
        if (!m_bdInformes)
            return false;
        const QString copia = m_carpetas.root() + QStringLiteral("/v2008.xel");
        if (!QFile::copy(reportDatabase(), copia)) {
            *why = QStringLiteral("no built report database at ") + reportDatabase();
            return false;
        }
        QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner);
        if (!datatest::cargarConexion(*m_programa, *m_bdPrograma, m_carpetas,
                                      QStringLiteral("programa.loconb"))
            || !datatest::cargarConexion(*m_informes, *m_bdInformes, m_carpetas,
                                         QStringLiteral("informes.loconb"))) {
            *why = QStringLiteral("the database objects could not be set up");
            return false;
        }
        m_informes->BaseDatos_NombreBaseDatos = copia;
        return datatest::crearTablaEsquema(dbPrograma(), m_bdPrograma->engine(), QStringLiteral("anomodelo"),
                                           why)
            && datatest::crearTablaEsquema(dbPrograma(), m_bdPrograma->engine(), QStringLiteral("modelo"),
                                           why)
            && insertarModelo(dbPrograma(), m, why);
    }

    QSqlDatabase dbPrograma() const { return m_bdPrograma->database(); }
    QSqlDatabase dbInformes() { return m_informes->ConexionPersistente(); }
    data::OConexionBasedatos &programa() { return *m_programa; }
    data::OConexionBasedatos &informes() { return *m_informes; }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }
    common::MemoryFindings &hallazgos() { return m_hallazgos; }

    // What a valuation object on this world works with; its runs draw the
    // values given.
    valuation::OPrediccion::Entradas entradas(QList<double> valores)
    {
        return { *m_programa, *m_informes, m_mensajes, m_hallazgos, [valores] {
                    return std::make_unique<common::ScriptedSource>(valores);
                } };
    }

private:
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    common::ScopedMessageRecorder m_mensajes;
    common::MemoryFindings m_hallazgos;
    std::unique_ptr<testsupport::TestDatabase> m_bdPrograma;
    std::unique_ptr<testsupport::TestDatabase> m_bdInformes;
    std::unique_ptr<data::OConexionBasedatos> m_programa;
    std::unique_ptr<data::OConexionBasedatos> m_informes;
};

} // namespace valoraciontest

// Prepares `mundo` with model `modelo`; skips the test when the engine's
// server is missing, except under CI.
#define VALORACION_PREPARAR(mundo, modelo)                                                                   \
    do {                                                                                                     \
        QString porque_;                                                                                     \
        bool sinServidor_ = false;                                                                           \
        if (!(mundo).preparar((modelo), &porque_, &sinServidor_)) {                                          \
            if (sinServidor_ && !testsupport::runningInCi())                                                 \
                QSKIP(qPrintable(porque_));                                                                  \
            QFAIL(qPrintable(porque_));                                                                      \
        }                                                                                                    \
    } while (false)

// Compares two doubles to a relative 1e-6, naming both on a failure.
#define QCOMPARE_CERCA(actual, esperado)                                                                     \
    QVERIFY2(valoraciontest::cerca((actual), (esperado)),                                                    \
             qPrintable(QStringLiteral("%1: %2, expected %3")                                                \
                            .arg(QStringLiteral(#actual))                                                    \
                            .arg((actual), 0, 'g', 12)                                                       \
                            .arg((esperado), 0, 'g', 12)))
