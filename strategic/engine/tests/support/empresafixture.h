#pragma once

// A company with one strategic-plan model for the engine tests and the
// benchmark: the company database (the engine under test) with the entered
// years N-1 and N, the projection definitions of every projectable line,
// the policy row, the plan row and an investment loan; and the local run
// database (SQLite on every engine) with its run table. Everything goes in
// through bound SQL; identifiers are quoted by the dialect.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/tests/support/programfixture.h"
#include "statements/definicionproyeccion.h"
#include "strategic/engine/cdatos.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace estrategiatest {

using datatest::ejecutar;
using datatest::primerValor;
using datatest::unaFila;

// A column and its value.
using Campos = QList<QPair<QString, QVariant>>;

// The thirteen balance codes of a yearly policy, in the order of the table.
inline const QStringList &codigosPolitica()
{
    static const QStringList codigos { QStringLiteral("npa3"),   QStringLiteral("npbi"),
                                       QStringLiteral("npbii1"), QStringLiteral("npbii2"),
                                       QStringLiteral("npbii3"), QStringLiteral("npbiii"),
                                       QStringLiteral("npbiv"),  QStringLiteral("npbv"),
                                       QStringLiteral("npbvi"),  QStringLiteral("npbvii"),
                                       QStringLiteral("nabiii"), QStringLiteral("nabiv"),
                                       QStringLiteral("nabii2") };
    return codigos;
}

// The 39 policy columns: year digit 1 to 3 followed by each code.
inline QStringList columnasPolitica()
{
    QStringList columnas;
    for (int k = 1; k <= 3; ++k) {
        for (const QString &c : codigosPolitica())
            columnas << QString::number(k) + c;
    }
    return columnas;
}

// The tables of the company database that a model's load and run reach.
inline const QStringList &tablasEmpresa()
{
    static const QStringList tablas { QStringLiteral("contadorclaves"),
                                      QStringLiteral("contablebpgc"),
                                      QStringLiteral("karn_politicas_estrategicas"),
                                      QStringLiteral("karn_definicion_proyecciones"),
                                      QStringLiteral("mobe_datos"),
                                      QStringLiteral("mobe_prestamoshipotecarios") };
    return tablas;
}

// One row into a table, every value bound, the column names quoted.
inline bool insertar(const QSqlDatabase &db, const QString &tabla, const Campos &campos,
                     QString *why = nullptr)
{
    const data::SqlDialect &d = data::SqlDialect::forDatabase(db);
    QStringList nombres;
    QStringList marcas;
    QVariantList valores;
    for (const auto &[nombre, valor] : campos) {
        nombres << d.quoteIdentifier(nombre);
        marcas << QStringLiteral("?");
        valores << valor;
    }
    return ejecutar(db,
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(d.quoteIdentifier(tabla), nombres.join(QStringLiteral(", ")),
                             marcas.join(QStringLiteral(", "))),
                    valores, why);
}

// The model as the fixture writes it. Keys lie far below the key counter,
// so that every key the engine takes is above them.
struct Modelo
{
    qint64 idempresa = 7001;
    qint64 idano = 7002;
    // Calendar year of N-1; N is the next one.
    int anoNmenos1 = 2024;
    QDate fechaInicio() const { return QDate(anoNmenos1, 1, 1); }

    // Which rows go in.
    bool filaNmenos1 = true;
    bool filaN = true;
    bool definiciones = true;
    bool filaPolitica = true;
    bool filaPlan = true;
    bool prestamo = true;

    // Plan settings.
    bool testStress = true;
    int experimentos = 50;
    bool financiacionExterna = true;

    // Every price range collapsed onto a most probable change of
    // precioColapsado and every quantity range onto cantidadColapsada (values
    // exact in binary), so that experiments project as the most probable case.
    bool rangosColapsados = false;
    double precioColapsado = 0.25;
    double cantidadColapsada = -0.5;

    // Row keys the fixture uses.
    qint64 claveNmenos1 = 7101;
    qint64 claveN = 7102;
    qint64 clavePolitica = 7201;
    qint64 clavePlan = 7301;
    qint64 clavePrestamo = 7401;
    qint64 primeraClaveDefinicion = 7501; // one key per line from here
};

// --- the entered years ------------------------------------------------------

// The profit-and-loss lines of year N, every projectable one non-zero, with
// the sign each enters its total with.
inline Campos lineasPYGAnoN()
{
    return {
        { QStringLiteral("pyg1"), 500000.0 },  { QStringLiteral("pyg2"), 5000.0 },
        { QStringLiteral("pyg3"), 2000.0 },    { QStringLiteral("pyg5"), 8000.0 },
        { QStringLiteral("pyg6"), -120000.0 }, { QStringLiteral("600"), -150000.0 },
        { QStringLiteral("601"), -40000.0 },   { QStringLiteral("602"), -10000.0 },
        { QStringLiteral("60"), -5000.0 },     { QStringLiteral("620"), -3000.0 },
        { QStringLiteral("621"), -24000.0 },   { QStringLiteral("622"), -6000.0 },
        { QStringLiteral("623"), -9000.0 },    { QStringLiteral("624"), -7000.0 },
        { QStringLiteral("625"), -4000.0 },    { QStringLiteral("626"), -2000.0 },
        { QStringLiteral("627"), -5000.0 },    { QStringLiteral("628"), -8000.0 },
        { QStringLiteral("629"), -3500.0 },    { QStringLiteral("631"), -1500.0 },
        { QStringLiteral("62"), -1000.0 },     { QStringLiteral("680"), -4000.0 },
        { QStringLiteral("681"), -15000.0 },   { QStringLiteral("682"), -2000.0 },
        { QStringLiteral("68"), -1000.0 },     { QStringLiteral("pyg13a"), 1500.0 },
        { QStringLiteral("pyg13b"), 800.0 },   { QStringLiteral("660"), -300.0 },
        { QStringLiteral("661"), -700.0 },     { QStringLiteral("662"), -6000.0 },
        { QStringLiteral("664"), -200.0 },     { QStringLiteral("665"), -400.0 },
        { QStringLiteral("669"), -250.0 },
    };
}

// The balance lines of year N but the reserves, which square the sheet.
inline Campos lineasBalanceAnoN()
{
    return {
        // assets
        { QStringLiteral("naai"), 40000.0 },
        { QStringLiteral("naaii"), 300000.0 },
        { QStringLiteral("naaiii"), 50000.0 },
        { QStringLiteral("naaiv"), 10000.0 },
        { QStringLiteral("naav"), 15000.0 },
        { QStringLiteral("naavi"), 5000.0 },
        { QStringLiteral("naavii"), 4000.0 },
        { QStringLiteral("nabi"), 60000.0 },
        { QStringLiteral("nabii1"), 80000.0 },
        { QStringLiteral("nabii2"), 3000.0 },
        { QStringLiteral("nabii3"), 6000.0 },
        { QStringLiteral("nabiii"), 8000.0 },
        { QStringLiteral("nabiv"), 12000.0 },
        { QStringLiteral("nabv"), 2000.0 },
        { QStringLiteral("nabvi"), 45000.0 },
        // equity
        { QStringLiteral("npa1i1"), 200000.0 },
        { QStringLiteral("npa1ii"), 20000.0 },
        { QStringLiteral("npa1vi"), 5000.0 },
        { QStringLiteral("npa1vii"), 30000.0 },
        { QStringLiteral("npa2"), 2000.0 },
        { QStringLiteral("npa3"), 18000.0 },
        // non-current liabilities
        { QStringLiteral("npbi"), 9000.0 },
        { QStringLiteral("npbii1"), 120000.0 },
        { QStringLiteral("npbii2"), 15000.0 },
        { QStringLiteral("npbii3"), 10000.0 },
        { QStringLiteral("npbiii"), 20000.0 },
        { QStringLiteral("npbiv"), 6000.0 },
        { QStringLiteral("npbv"), 4000.0 },
        { QStringLiteral("npbvi"), 7000.0 },
        { QStringLiteral("npbvii"), 5000.0 },
        // current liabilities
        { QStringLiteral("npci"), 3000.0 },
        { QStringLiteral("npciii1"), 30000.0 },
        { QStringLiteral("npciii2"), 4000.0 },
        { QStringLiteral("npciii3"), 3000.0 },
        { QStringLiteral("npciii"), 6000.0 },
        { QStringLiteral("npcv1"), 40000.0 },
        { QStringLiteral("npcv2"), 12000.0 },
        { QStringLiteral("npcv"), 1000.0 },
        { QStringLiteral("npcvi"), 2000.0 },
    };
}

// The asset columns of lineasBalanceAnoN (the rest are equity and liabilities).
inline bool esActivo(const QString &columna)
{
    return columna.startsWith(u"naa") || columna.startsWith(u"nab");
}

// Every line of a year: year N as above, year N-1 at nine tenths of it, and
// the reserves (npa1iii) that make assets equal equity and liabilities.
inline Campos lineasAno(int posicion)
{
    const double escala = posicion == 1 ? 0.9 : 1.0;
    Campos lineas;
    double activo = 0.0;
    double pasivo = 0.0;
    for (const auto &[c, v] : lineasBalanceAnoN()) {
        const double valor = v.toDouble() * escala;
        (esActivo(c) ? activo : pasivo) += valor;
        lineas.append({ c, valor });
    }
    lineas.append({ QStringLiteral("npa1iii"), activo - pasivo });
    for (const auto &[c, v] : lineasPYGAnoN())
        lineas.append({ c, v.toDouble() * escala });
    return lineas;
}

// The value of a column in a list of fields; an invalid value when absent.
inline QVariant valorDe(const Campos &campos, const QString &columna)
{
    for (const auto &[c, v] : campos) {
        if (c.compare(columna, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

inline bool insertarAno(const QSqlDatabase &db, const Modelo &m, int posicion, QString *why = nullptr)
{
    Campos campos { { QStringLiteral("idcontablebpgc"), posicion == 1 ? m.claveNmenos1 : m.claveN },
                    { QStringLiteral("idempresa"), m.idempresa },
                    { QStringLiteral("idano"), m.idano },
                    { QStringLiteral("ano"), m.anoNmenos1 + posicion - 1 } };
    campos << lineasAno(posicion);
    return insertar(db, QStringLiteral("contablebpgc"), campos, why);
}

// --- the projection definitions --------------------------------------------

// The settings of one line's definition: every line projected, with price
// and quantity ranges that differ per year and most probable changes inside
// them, in whole percents (the load keeps hundredths of a point). `i`
// numbers the line (0 to 32) so that lines differ a little.
inline Campos camposDefinicion(const Modelo &m, qint64 clave, const QString &varkey, const QString &campo,
                               int i)
{
    const double d = 0.01 * (i % 3);
    Campos c { { QStringLiteral("id"), clave },
               { QStringLiteral("idano"), m.idano },
               { QStringLiteral("varkey"), varkey },
               { QStringLiteral("campo"), campo },
               { QStringLiteral("proyectar"), -1 },
               { QStringLiteral("porcentaje_ponderacion"), 0.5 },
               { QStringLiteral("porcentaje_variabilidad_respecto_incn"), 0.5 },
               { QStringLiteral("porcentaje_elasticidad"), 1.0 } };
    const auto precio = [&](int k) {
        return m.rangosColapsados ? m.precioColapsado : 0.01 * k;
    };
    const auto cantidad = [&](int) {
        return m.rangosColapsados ? m.cantidadColapsada : 0.02 + d;
    };
    for (int k = 1; k <= 3; ++k) {
        const QString ano = QStringLiteral("año%1_").arg(k);
        c << qMakePair(ano + QStringLiteral("precio_minimo"),
                       QVariant(m.rangosColapsados ? precio(k) : -0.02 - d))
          << qMakePair(ano + QStringLiteral("precio_maximo"),
                       QVariant(m.rangosColapsados ? precio(k) : 0.03 + 0.01 * k + d))
          << qMakePair(ano + QStringLiteral("cantidad_minimo"),
                       QVariant(m.rangosColapsados ? cantidad(k) : -0.04 + d))
          << qMakePair(ano + QStringLiteral("cantidad_maximo"),
                       QVariant(m.rangosColapsados ? cantidad(k) : 0.05 + 0.01 * k));
    }
    for (int k = 1; k <= 3; ++k) {
        c << qMakePair(QStringLiteral("masprobable_precio%1").arg(k), QVariant(precio(k)))
          << qMakePair(QStringLiteral("masprobable_cantidad%1").arg(k), QVariant(cantidad(k)));
    }
    c << qMakePair(QStringLiteral("partefija"), QVariant(0.0))
      << qMakePair(QStringLiteral("partevariable"), QVariant(0.0))
      << qMakePair(QStringLiteral("modificado"), QVariant(0));
    return c;
}

// One definition row per projectable line of the three blocks (33 lines).
inline bool insertarDefiniciones(const QSqlDatabase &db, const Modelo &m, QString *why = nullptr)
{
    qint64 clave = m.primeraClaveDefinicion;
    int i = 0;
    for (const auto &tabla :
         { statements::tablaOperacionesContinuadas(), statements::tablaIngresosFinancieros(),
           statements::tablaGastosFinancieros() }) {
        for (const statements::RegistroDefinicion &r : tabla) {
            if (!insertar(db, QStringLiteral("karn_definicion_proyecciones"),
                          camposDefinicion(m, clave++, r.VarKey.toString(), r.campo.toString(), i++), why))
                return false;
        }
    }
    return true;
}

// --- policies, plan and loan -------------------------------------------------

// The policy amount of a code for year k (1 to 3): small against the
// balance lines, so that three years of run-off leave them positive.
inline double importePolitica(const QString &codigo, int k)
{
    const qsizetype i = codigosPolitica().indexOf(codigo);
    static const double base[] = { 1000, 500, 8000, 1500, 1000, 2000, 600, 400, 700, 500, 800, 1200, 300 };
    return (i < 0 ? 0.0 : base[i]) * (1.0 + 0.1 * (k - 1));
}

inline bool insertarPolitica(const QSqlDatabase &db, const Modelo &m, QString *why = nullptr)
{
    Campos c { { QStringLiteral("idkarn_politicas_estrategicas"), m.clavePolitica },
               { QStringLiteral("idempresa"), m.idempresa },
               { QStringLiteral("idano"), m.idano },
               { QStringLiteral("modificado"), QStringLiteral("@") } };
    for (int k = 1; k <= 3; ++k) {
        for (const QString &codigo : codigosPolitica())
            c << qMakePair(QString::number(k) + codigo, QVariant(importePolitica(codigo, k)));
    }
    return insertar(db, QStringLiteral("karn_politicas_estrategicas"), c, why);
}

// The 24 target columns: each result code followed by the year digit.
inline QStringList columnasObjetivo()
{
    QStringList columnas;
    for (const char *p : { "pyga1", "pyg20", "pyg1", "rentabilidadfinanciera", "gastosexplotacion", "pygb",
                           "nabvi", "npa" }) {
        for (int k = 1; k <= 3; ++k)
            columnas << QStringLiteral("%1_%2").arg(QLatin1String(p)).arg(k);
    }
    return columnas;
}

// The target of a column of columnasObjetivo, non-zero.
inline double objetivo(const QString &columna)
{
    const int k = columna.right(1).toInt();
    if (columna.startsWith(u"pyga1"))
        return 40000.0 + 5000.0 * k;
    if (columna.startsWith(u"pyg20"))
        return 25000.0 + 3000.0 * k;
    if (columna.startsWith(u"pyg1"))
        return 520000.0 + 20000.0 * k;
    if (columna.startsWith(u"rentabilidadfinanciera"))
        return 8.0 + k;
    if (columna.startsWith(u"gastosexplotacion"))
        return 400000.0 + 10000.0 * k;
    if (columna.startsWith(u"pygb"))
        return -5000.0 + 500.0 * k;
    if (columna.startsWith(u"nabvi"))
        return 20000.0 + 1000.0 * k;
    return 300000.0 + 10000.0 * k; // npa
}

inline Campos camposPlan(const Modelo &m)
{
    Campos c { { QStringLiteral("idmobe_datos"), m.clavePlan },
               { QStringLiteral("idempresa"), m.idempresa },
               { QStringLiteral("idano"), m.idano },
               { QStringLiteral("politica_cobros_pagos_clientes"), 30.0 },
               { QStringLiteral("politica_cobros_pagos_proveedores"), 60.0 },
               { QStringLiteral("iva_repercutido"), 21.0 },
               { QStringLiteral("iva_soportado"), 21.0 },
               { QStringLiteral("stock_seguridad"), 10.0 },
               { QStringLiteral("tasa_impositiva"), 25.0 },
               { QStringLiteral("cuentascredito_limitemaximo"), 10000.0 },
               { QStringLiteral("cuentascredito_importeactual"), 2500.0 },
               { QStringLiteral("probabilidad_maxima_default"), 5.0 },
               { QStringLiteral("probabilidad_maxima_quiebra"), 10.0 },
               { QStringLiteral("teststress"), m.testStress ? -1 : 0 },
               { QStringLiteral("experimentos"), m.experimentos },
               { QStringLiteral("descripcioninversion"), QStringLiteral("Nueva línea de envasado") },
               { QStringLiteral("disminuciongastosexplotacion"), 2.0 },
               { QStringLiteral("financiacionexterna"), m.financiacionExterna ? -1 : 0 },
               { QStringLiteral("importeinversion"), 121000.0 },
               { QStringLiteral("incrementoingresosnetos"), 5.0 },
               { QStringLiteral("anosinversion"), 10.0 },
               { QStringLiteral("tipoivainversion"), 21.0 },
               { QStringLiteral("tipoplanestrategico"), 1 } };
    for (const QString &columna : columnasObjetivo())
        c << qMakePair(columna, QVariant(objetivo(columna)));
    return c;
}

inline bool insertarPlan(const QSqlDatabase &db, const Modelo &m, QString *why = nullptr)
{
    return insertar(db, QStringLiteral("mobe_datos"), camposPlan(m), why);
}

// The investment's loan: 100000 at 5 % over five years, monthly.
inline Campos camposPrestamo(const Modelo &m)
{
    return { { QStringLiteral("idprestamo"), m.clavePrestamo },
             { QStringLiteral("idempresa"), m.idempresa },
             { QStringLiteral("idano"), m.idano },
             { QStringLiteral("nombre"), QStringLiteral("Préstamo de la inversión") },
             { QStringLiteral("principal"), 100000.0 },
             { QStringLiteral("fraccionamiento"), 12 },
             { QStringLiteral("tipoprestamo"), 0 },
             { QStringLiteral("interesvariable"), 0 },
             { QStringLiteral("diferencial"), 0.0 },
             { QStringLiteral("interesnominal"), 5.0 },
             { QStringLiteral("anosprestamo"), 5.0 },
             { QStringLiteral("porcentajehipoteca"), 0.0 },
             { QStringLiteral("porcentajecomisionapertura"), 0.0 },
             { QStringLiteral("comisioncancelacionparcial"), 0.0 },
             { QStringLiteral("comisioncancelaciontotal"), 0.0 },
             { QStringLiteral("idbanco"), 0 },
             { QStringLiteral("prestamopersonal"), 0 },
             { QStringLiteral("desgravacionfiscal"), 0 },
             { QStringLiteral("fechaconcesion"), QDate(m.anoNmenos1 + 1, 12, 31) } };
}

inline bool insertarPrestamo(const QSqlDatabase &db, const Modelo &m, QString *why = nullptr)
{
    return insertar(db, QStringLiteral("mobe_prestamoshipotecarios"), camposPrestamo(m), why);
}

// --- set-up ------------------------------------------------------------------

// The shipped tables the model needs and the key counter at the
// installation's floor.
inline bool crearTablas(const QSqlDatabase &db, testsupport::Engine motor, const QStringList &tablas,
                        QString *why = nullptr)
{
    for (const QString &tabla : tablas) {
        if (!datatest::crearTablaEsquema(db, motor, tabla, why))
            return false;
    }
    if (tablas.contains(QStringLiteral("contadorclaves"))) {
        return ejecutar(db, QStringLiteral("INSERT INTO contadorclaves (id, ultimaclave) VALUES (1, ?)"),
                        { data::OConexionBasedatos::SueloClavesInstalacion }, why);
    }
    return true;
}

// Every row of the model that `m` asks for.
inline bool insertarModelo(const QSqlDatabase &db, const Modelo &m, QString *why = nullptr)
{
    return (!m.filaNmenos1 || insertarAno(db, m, 1, why)) && (!m.filaN || insertarAno(db, m, 2, why))
        && (!m.definiciones || insertarDefiniciones(db, m, why))
        && (!m.filaPolitica || insertarPolitica(db, m, why)) && (!m.filaPlan || insertarPlan(db, m, why))
        && (!m.prestamo || insertarPrestamo(db, m, why));
}

// Scratch folders, a program context, a message recorder, the company
// database (the engine under test) and the run database (SQLite) with a
// database object on each. The test databases are declared before their
// objects, so that the connections close before a database is dropped.
class Mundo
{
public:
    Mundo()
        : m_contexto(common::ProgramId::Halvex)
    {
        datatest::prepararPrograma(m_contexto, m_carpetas);
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
        // Unconnected until preparar(): a test of what exists before any
        // load needs no database.
        m_empresa = std::make_unique<data::OConexionBasedatos>();
        m_empresa->Eventos = false;
        m_informes = std::make_unique<data::OConexionBasedatos>();
        m_informes->Eventos = false;
    }
    ~Mundo()
    {
        m_informes.reset();
        m_empresa.reset();
        m_bdInformes.reset();
        m_bdEmpresa.reset();
        common::ProgramContext::setCurrent(m_previo);
    }
    Mundo(const Mundo &) = delete;
    Mundo &operator=(const Mundo &) = delete;

    // Opens both databases and creates their tables (the company's with the
    // model's tables, the run database with its run table), each with its
    // key counter. False with the reason in *why; *sinServidor tells that
    // the engine's server is missing (a skip outside CI).
    bool preparar(QString *why, bool *sinServidor = nullptr)
    {
        m_bdEmpresa = testsupport::TestDatabase::create(testsupport::engineUnderTest(), why);
        if (sinServidor)
            *sinServidor = !m_bdEmpresa;
        if (!m_bdEmpresa)
            return false;
        m_bdInformes = testsupport::TestDatabase::create(testsupport::Engine::SQLite, why);
        if (!m_bdInformes)
            return false;
        if (!datatest::cargarConexion(*m_empresa, *m_bdEmpresa, m_carpetas, QStringLiteral("empresa.loconb"))
            || !datatest::cargarConexion(*m_informes, *m_bdInformes, m_carpetas,
                                         QStringLiteral("informes.loconb"))) {
            *why = QStringLiteral("the database objects could not be set up");
            return false;
        }
        return crearTablas(dbEmpresa(), motor(), tablasEmpresa(), why)
            && crearTablas(dbInformes(), testsupport::Engine::SQLite,
                           { QStringLiteral("contadorclaves"), QStringLiteral("contablebpgc") }, why);
    }

    // preparar() and the model's rows.
    bool prepararConModelo(const Modelo &m, QString *why, bool *sinServidor = nullptr)
    {
        return preparar(why, sinServidor) && insertarModelo(dbEmpresa(), m, why);
    }

    QSqlDatabase dbEmpresa() const { return m_bdEmpresa->database(); }
    QSqlDatabase dbInformes() const { return m_bdInformes->database(); }
    testsupport::Engine motor() const { return m_bdEmpresa->engine(); }
    data::OConexionBasedatos &empresa() { return *m_empresa; }
    data::OConexionBasedatos &informes() { return *m_informes; }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }
    QString carpetaInstalacion() const { return m_carpetas.installDir(); }

    // What a calculation object on this world works with.
    strategic::CDatos::Entradas entradas(common::UniformSource &aleatorios)
    {
        return { *m_empresa, *m_informes, m_mensajes, aleatorios, QStringLiteral("€"), carpetaInstalacion() };
    }

private:
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    common::ScopedMessageRecorder m_mensajes;
    std::unique_ptr<testsupport::TestDatabase> m_bdEmpresa;
    std::unique_ptr<testsupport::TestDatabase> m_bdInformes;
    std::unique_ptr<data::OConexionBasedatos> m_empresa;
    std::unique_ptr<data::OConexionBasedatos> m_informes;
};

} // namespace estrategiatest

// Prepares `mundo` (an estrategiatest::Mundo) with model `modelo`; skips the
// test when the engine's server is missing, except under CI.
#define ESTRATEGIA_PREPARAR(mundo, modelo)                                                                   \
    do {                                                                                                     \
        QString porque_;                                                                                     \
        bool sinServidor_ = false;                                                                           \
        if (!(mundo).prepararConModelo((modelo), &porque_, &sinServidor_)) {                                 \
            if (sinServidor_ && !testsupport::runningInCi())                                                 \
                QSKIP(qPrintable(porque_));                                                                  \
            QFAIL(qPrintable(porque_));                                                                      \
        }                                                                                                    \
    } while (false)
