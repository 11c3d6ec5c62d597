#pragma once

// quintara's report-text rules as the tests drive them: the rows of
// quintara's built report database (names, formats and flags, every text
// empty, held in memory), the chosen analyses as a recordset over the database
// under test, and what a run appended, listed and showed.
#include "common/findings.h"
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "common/variants.h"
#include "data/recordset.h"
#include "data/tests/support/programfixture.h"
#include "valuation/report/corvane2008.h"
#include "workspace/tests/support/clavesinforme.h"
#include "workspace/textoinforme.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace reglasvaloracion {

using clavestest::BloquesGrabados;
using clavestest::Clave;
using clavestest::claves;
using clavestest::Resultado;
using clavestest::texto;

// What a run gives the rules besides the variables: the chosen analyses
// ("1,4": 1 then 4; empty: none), the purpose, the weighting method, the
// model's period and the company's activity (either may be Null).
struct Escenario
{
    // Names with their at signs and the value as written: a number, or the
    // text of a "T" row; "'...'" keeps blanks; "null" a Null text; "T:x"
    // turns the row into a text row holding x.
    QList<QPair<QString, QString>> valores;
    // Error flags: true, false or Null.
    QList<QPair<QString, QVariant>> errores;
    QString analisis = QStringLiteral("1,4");
    QString objetivo = QStringLiteral("0");
    qint32 metodo = 1;
    QVariant trimestre = 5;
    QVariant tipo = 1;
};

// An empty text that is not a Null one, as a stored '' reads.
inline QString noNulo(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

inline QVariant nulo()
{
    return common::nullValue();
}

// "analisis=1,4; objetivo=0; metodo=1; trimestre=5; tipo=null;
// graficomaxresultadoneto=200; anos_nof_positivo=2019; gmdex.err=true": the
// run's settings by their short names, every other entry a variable (at
// signs added) and its value; "x.err" the flag of x.
inline Escenario escenario(const QString &texto, Escenario e = {})
{
    for (const QString &parte : texto.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString nombre = parte.section(QLatin1Char('='), 0, 0).trimmed();
        const QString valor = parte.section(QLatin1Char('='), 1).trimmed();
        if (nombre.isEmpty())
            continue;
        const auto variante = [](const QString &v) {
            return v == u"null" ? nulo() : QVariant(v.toInt());
        };
        if (nombre == u"analisis")
            e.analisis = valor;
        else if (nombre == u"objetivo")
            e.objetivo = valor;
        else if (nombre == u"metodo")
            e.metodo = valor.toInt();
        else if (nombre == u"trimestre")
            e.trimestre = variante(valor);
        else if (nombre == u"tipo")
            e.tipo = variante(valor);
        else if (nombre.endsWith(u".err"))
            e.errores.append(
                { u'@' + nombre.chopped(4) + u'@', valor == u"null" ? nulo() : QVariant(valor == u"true") });
        else
            e.valores.append({ u'@' + nombre + u'@', valor });
    }
    return e;
}

// The full run: analyses 1 then 4, purpose 0, method 1, a yearly model; the
// figures of a sound company valued above its book equity.
inline const QString Completo = QStringLiteral(
    "analisis=1,4; objetivo=0; metodo=1; trimestre=5; "
    "graficomaxresultadoneto=200; graficominresultadoneto=100; graficopendienteresultadoneto=50; "
    "graficomediaresultadoneto=150; graficoultimoanoresultadoneto=200; "
    "pendiente_%dot_amortizacion=0.2; Llimite_inferior_%dot_amortizacion=1.5; "
    "%obsolescencia_inicial=40; %obsolescencia_final=45; pendiente_eficiencia_renovacionactivos=1.2; "
    "anos_nof_positivo=2019, 2020, 2021; anos_var_fijo_positivo=2019, 2020, 2021; "
    "flte_var_fijo_media_historica=140; interes_max=120; interes_min=90; pendiente_intereses=-5; "
    "anos_flte_positivo=2019, 2020, 2021; flte_media_historica=178.5; flte_media_ponderada=178.5; "
    "prestamos_actuales=1500; media_prestamos=1400; media_proyeccion/media_historica=1.2; "
    "%crecimiento_flte=10; fondos_propios=2500; lim_inferior_valor_empresa=3000; "
    "total_activo_valoracion=4000; activo_extra_funcional=0; media_valor_empresa=3500; "
    "media_FLTE_descontados=5000; PER_MEDIO=21.5; PER_MAX_BOLSA=30; per_q3_bolsa=20; per_medio_bolsa=15; "
    "per_q1_bolsa=10; PER_MIN_BOLSA=5; empresavaloradora=Asesores Norte, S.A.");

inline Escenario completo()
{
    return escenario(Completo);
}

// The built report database of quintara, below the build folder.
inline QString rutaBaseInstalada()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR")
        + QStringLiteral("/installation/datoslocales/quintara/v2008.xel");
}

// The rows of table `variables` of the built file: names, formats and
// flags as shipped, every text empty.
inline QList<common::ReportVariableRow> filasInstaladas(QString *why)
{
    QList<common::ReportVariableRow> filas;
    const QString ruta = rutaBaseInstalada();
    const QString conexion = QStringLiteral("variables_quintara");
    bool ok = QFile::exists(ruta);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        db.setDatabaseName(ruta);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ok = ok && db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("SELECT nombre, formato, valortexto, err FROM variables"));
        while (ok && q.next()) {
            common::ReportVariableRow f;
            f.nombre = q.value(0).toString();
            f.formato = q.value(1).toString();
            // A list the engine has not written yet is empty, as its list
            // builder writes it.
            f.valortexto = noNulo(q.value(2).toString());
            f.err = q.value(3).isNull() ? nulo() : QVariant(q.value(3).toBool());
            filas << f;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conexion);
    if (!ok || filas.isEmpty())
        *why = QStringLiteral("the built report database cannot be read: ") + ruta;
    return filas;
}

// The text step's input for one run.
inline workspace::ValoresTextoInforme valoresTexto(const Escenario &e, common::ReportVariableTable *variables,
                                                   data::Recordset *analisis,
                                                   workspace::BloquesInforme *bloques)
{
    workspace::ValoresTextoInforme v;
    v.Objetivo = e.objetivo;
    v.variables = variables;
    v.Analisisdata = analisis;
    v.bloques = bloques;
    v.MetodoPonderacion = e.metodo;
    v.trimestre = e.trimestre;
    v.TipoActividad = e.tipo;
    return v;
}

class ReglasFixture
{
public:
    // The analyses table on the database under test and quintara's
    // variables; false with *why when either is missing.
    bool preparar(std::unique_ptr<testsupport::TestDatabase> bd, QString *why)
    {
        m_bd = std::move(bd);
        m_base = filasInstaladas(why);
        if (m_base.isEmpty())
            return false;
        for (const common::ReportVariableRow &f : std::as_const(m_base))
            restaurar(f);
        return datatest::ejecutar(
            m_bd->database(),
            QStringLiteral("CREATE TABLE analisis_elegidos (conjunto VARCHAR(60), "
                           "posicion INTEGER, idanalisis BIGINT, comotexto VARCHAR(10))"),
            {}, why);
    }

    // The chosen analyses of `conjunto` ("1,4": 1 then 4; an entry that is
    // no number is Null in idanalisis), read from the column `campo`
    // (idanalisis, or comotexto for the ids as text).
    data::Recordset *analisis(const QString &conjunto, const QString &campo = QStringLiteral("idanalisis"))
    {
        const QString clave = conjunto + u'|' + campo;
        auto it = m_analisis.find(clave);
        if (it != m_analisis.end())
            return it->get();
        if (!m_conjuntos.contains(conjunto)) {
            const QStringList ids = conjunto.split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (qsizetype i = 0; i < ids.size(); ++i) {
                bool numero = false;
                const qint64 id = ids.at(i).toLongLong(&numero);
                if (!datatest::ejecutar(m_bd->database(),
                                        QStringLiteral("INSERT INTO analisis_elegidos (conjunto, posicion, "
                                                       "idanalisis, comotexto) VALUES (?, ?, ?, ?)"),
                                        { conjunto, int(i + 1),
                                          numero ? QVariant(id) : QVariant(QMetaType::fromType<qint64>()),
                                          ids.at(i) }))
                    return nullptr;
            }
            m_conjuntos << conjunto;
        }
        auto rs = std::make_unique<data::Recordset>();
        const QString sql
            = QStringLiteral("SELECT %1 AS idanalisis FROM analisis_elegidos WHERE conjunto = ? "
                             "ORDER BY posicion")
                  .arg(campo == u"comotexto" ? QStringLiteral("comotexto") : QStringLiteral("idanalisis"));
        if (!rs->open(m_bd->database(), sql, { conjunto }))
            return nullptr;
        return m_analisis.insert(clave, std::shared_ptr<data::Recordset>(std::move(rs)))->get();
    }

    testsupport::TestDatabase &bd() { return *m_bd; }
    common::MemoryReportVariables &variables() { return m_variables; }
    const QList<common::ReportVariableRow> &filasBase() const { return m_base; }

    // Sets the scenario's values over the base rows (the values of the run
    // before go back). Empty, or the name the table lacks.
    QString poner(const Escenario &e)
    {
        for (const QString &nombre : std::as_const(m_puestos)) {
            for (const common::ReportVariableRow &f : std::as_const(m_base)) {
                if (f.nombre.compare(nombre, Qt::CaseInsensitive) == 0)
                    restaurar(f);
            }
        }
        m_puestos.clear();
        for (const auto &[nombre, valor] : e.valores) {
            if (!m_variables.row(0, nombre))
                return QStringLiteral("no row named ") + nombre;
            common::ReportVariableRow &fila = m_variables.addRow(0, nombre, QString());
            if (valor.startsWith(u"T:")) {
                fila.formato = QStringLiteral("T");
                fila.valortexto = valor.mid(2);
            } else if (fila.formato == u"T") {
                if (valor == u"null")
                    fila.valortexto = QString();
                else if (valor.size() >= 2 && valor.startsWith(u'\'') && valor.endsWith(u'\''))
                    fila.valortexto = noNulo(valor.mid(1, valor.size() - 2));
                else
                    fila.valortexto = noNulo(valor);
            } else {
                fila.valor = common::Currency(valor.toDouble());
            }
            m_puestos << nombre;
        }
        for (const auto &[nombre, err] : e.errores) {
            if (!m_variables.row(0, nombre))
                return QStringLiteral("no row named ") + nombre;
            m_variables.addRow(0, nombre, QString()).err = err;
            m_puestos << nombre;
        }
        return QString();
    }

    // One text step of quintara on the scenario, as the road runs it.
    Resultado ejecutar(const Escenario &e, BloquesGrabados *bloques = nullptr)
    {
        Resultado r;
        r.error = poner(e);
        if (!r.error.isEmpty())
            return r;
        BloquesGrabados propios;
        BloquesGrabados &b = bloques ? *bloques : propios;
        m_mensajes.clear();
        m_hallazgos.clear();
        const std::unique_ptr<common::ReportVariableTable> tabla = m_variables.open(0);
        informevaloracion::Corvane2008 rutina({ &m_mensajes, &m_hallazgos, [] {
                                               } });
        rutina.RedactarInforme(valoresTexto(e, tabla.get(), analisis(e.analisis), &b));
        r.claves = b.claves;
        for (const common::MemoryFindings::Finding &f : m_hallazgos.findings())
            r.codigos << f.numero;
        r.mensajes = m_mensajes.texts();
        for (const common::MessageRecorder::Record &m : m_mensajes.records())
            r.iconos << m.icon;
        return r;
    }

    // One section of the rules on the scenario, by its name without the
    // prefix "Analisis" ("_Fase1", "_Objeto_y_Finalidad", "CapitalCirculante").
    Resultado seccion(const QString &nombre, const Escenario &e)
    {
        Resultado r;
        r.error = poner(e);
        if (!r.error.isEmpty())
            return r;
        BloquesGrabados b;
        m_mensajes.clear();
        m_hallazgos.clear();
        const std::unique_ptr<common::ReportVariableTable> tabla = m_variables.open(0);
        common::ReportVariableTable &v = *tabla;
        informevaloracion::Corvane2008 rutina({ &m_mensajes, &m_hallazgos, [] {
                                               } });
        rutina.setBloques(&b);
        using R = informevaloracion::Corvane2008;
        const bool ponderado = e.metodo != 3;
        const QHash<QString, std::function<void(R &)>> secciones {
            { QStringLiteral("_Objeto_y_Finalidad"),
              [&](R &x) {
                  x.Analisis_Objeto_y_Finalidad(qint16(e.objetivo.toInt()), v, ponderado);
              } },
            { QStringLiteral("_Fase1"),
              [&](R &x) {
                  x.Analisis_Fase1(v);
              } },
            { QStringLiteral("_Fase11"),
              [&](R &x) {
                  x.Analisis_Fase11(v);
              } },
            { QStringLiteral("_Fase12"),
              [&](R &x) {
                  x.Analisis_Fase12(v);
              } },
            { QStringLiteral("_Fase13"),
              [&](R &x) {
                  x.Analisis_Fase13(v);
              } },
            { QStringLiteral("_Fase14"),
              [&](R &x) {
                  x.Analisis_Fase14(v);
              } },
            { QStringLiteral("_Fase15"),
              [&](R &x) {
                  x.Analisis_Fase15(v);
              } },
            { QStringLiteral("_Fase16"),
              [&](R &x) {
                  x.Analisis_Fase16(v, e.metodo);
              } },
            { QStringLiteral("_Fase17"),
              [&](R &x) {
                  x.Analisis_Fase17(v);
              } },
            { QStringLiteral("_Fase2"),
              [&](R &x) {
                  x.Analisis_Fase2(v, ponderado);
              } },
            { QStringLiteral("_Fase3"),
              [&](R &x) {
                  x.Analisis_Fase3(v);
              } },
            { QStringLiteral("_Fase4"),
              [&](R &x) {
                  x.Analisis_Fase4(v);
              } },
            { QStringLiteral("_Fase5"),
              [&](R &x) {
                  x.Analisis_Fase5(v);
              } },
            { QStringLiteral("_Fase6"),
              [&](R &x) {
                  x.Analisis_Fase6(v);
              } },
            { QStringLiteral("CapitalCirculante"),
              [&](R &x) {
                  x.AnalisisCapitalCirculante(v);
              } },
            { QStringLiteral("RatioRentabilidad"),
              [&](R &x) {
                  x.AnalisisRatioRentabilidad(v);
              } },
            { QStringLiteral("Ratioseconomicos"),
              [&](R &x) {
                  x.AnalisisRatioseconomicos(v);
              } },
            { QStringLiteral("CuentaExplotacion"),
              [&](R &x) {
                  x.AnalisisCuentaExplotacion(v);
              } },
            { QStringLiteral("FondoManiobraNecesarioComercial"),
              [&](R &x) {
                  x.AnalisisFondoManiobraNecesarioComercial(v);
              } },
        };
        const auto it = secciones.find(nombre);
        if (it == secciones.end()) {
            r.error = QStringLiteral("no section ") + nombre;
            return r;
        }
        it.value()(rutina);
        r.claves = b.claves;
        for (const common::MemoryFindings::Finding &f : m_hallazgos.findings())
            r.codigos << f.numero;
        r.mensajes = m_mensajes.texts();
        return r;
    }

private:
    void restaurar(const common::ReportVariableRow &f)
    {
        common::ReportVariableRow &fila = m_variables.addRow(0, f.nombre, f.formato);
        fila = f;
    }

    std::unique_ptr<testsupport::TestDatabase> m_bd;
    QList<common::ReportVariableRow> m_base;
    common::MemoryReportVariables m_variables { common::ProgramId::Quintara };
    QStringList m_puestos;
    QStringList m_conjuntos;
    common::MessageRecorder m_mensajes;
    common::MemoryFindings m_hallazgos;
    QHash<QString, std::shared_ptr<data::Recordset>> m_analisis;
};

} // namespace reglasvaloracion
