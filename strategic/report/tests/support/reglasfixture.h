#pragma once

// The report-text rules as the tests drive them: halvex's report variables
// (the rows of the built report database, every value 0 to begin with), a
// calculation object whose plan settings each run sets, the chosen analyses
// as a recordset over the database under test, and what a run appended,
// listed and showed.
#include "common/findings.h"
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "common/uniformsource.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/tests/support/programfixture.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/tests/support/variablesinstaladas.h"
#include "strategic/report/corvane2008.h"
#include "workspace/tests/support/clavesinforme.h"
#include "workspace/textoinforme.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>

namespace reglastest {

using clavestest::BloquesGrabados;
using clavestest::Clave;
using clavestest::claves;
using clavestest::Resultado;
using clavestest::texto;

// What a run gives: the report's input (names without at signs, plan
// settings, chosen analyses as a string of ids in their order).
struct Escenario
{
    QList<QPair<QString, double>> valores;
    informeplan::AjustesPlan plan { 0, false, 1000 };
    QString analisis = QStringLiteral("1");
};

// "tipo=2; financiacion=1; experimentos=999; analisis=12; INCN_ANO_N=5": the
// plan settings by their short names, every other entry a variable (at
// signs added) and its value.
inline Escenario escenario(const QString &texto, Escenario e = {})
{
    for (const QString &parte : texto.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString nombre = parte.section(QLatin1Char('='), 0, 0).trimmed();
        const QString valor = parte.section(QLatin1Char('='), 1).trimmed();
        if (nombre == u"tipo")
            e.plan.TipoPlanEstrategico = valor.toInt();
        else if (nombre == u"financiacion")
            e.plan.FinanciacionExterna = valor.toInt() != 0;
        else if (nombre == u"experimentos")
            e.plan.NumeroExperimentos = qint16(valor.toInt());
        else if (nombre == u"analisis")
            e.analisis = valor;
        else
            e.valores.append({ u'@' + nombre + u'@', valor.toDouble() });
    }
    return e;
}

// The text step's input: the variables table, the chosen analyses and the
// append interface.
inline workspace::ValoresTextoInforme valoresTexto(common::ReportVariableTable *variables,
                                                   data::Recordset *analisis,
                                                   workspace::BloquesInforme *bloques)
{
    workspace::ValoresTextoInforme v;
    v.variables = variables;
    v.Analisisdata = analisis;
    v.bloques = bloques;
    return v;
}

class ReglasFixture
{
public:
    // The analyses table on the database under test and halvex's variables;
    // false with *why when either is missing.
    bool preparar(std::unique_ptr<testsupport::TestDatabase> bd, QString *why)
    {
        m_bd = std::move(bd);
        if (!variablestest::cargarFilasInstaladas(m_variables, why))
            return false;
        const QSqlDatabase db = m_bd->database();
        if (!datatest::ejecutar(db,
                                QStringLiteral("CREATE TABLE analisis_elegidos (conjunto VARCHAR(10), "
                                               "posicion INTEGER, idanalisis BIGINT, comotexto VARCHAR(10))"),
                                {}, why))
            return false;
        // Every ordered set the tests choose, the empty one having no rows.
        for (const char *conjunto : { "1", "2", "12", "21", "17", "11", "1x" }) {
            const QString c = QLatin1String(conjunto);
            for (int i = 0; i < c.size(); ++i) {
                const QString id = c.mid(i, 1);
                const QVariant numero = id.at(0).isDigit() ? QVariant(id.toLongLong()) : QVariant();
                if (!datatest::ejecutar(db,
                                        QStringLiteral("INSERT INTO analisis_elegidos (conjunto, posicion, "
                                                       "idanalisis, comotexto) VALUES (?, ?, ?, ?)"),
                                        { c, i + 1, numero, id }, why))
                    return false;
            }
        }
        m_datos = std::make_unique<strategic::CDatos>(strategic::CDatos::Entradas {
            m_empresa, m_informes, m_mensajesDatos, m_fuente, QStringLiteral("€"), QString(), nullptr });
        return true;
    }

    // The chosen analyses of `conjunto` ("12": 1 then 2), read from the
    // column `campo` (idanalisis, or comotexto for the ids as text).
    data::Recordset *analisis(const QString &conjunto, const QString &campo = QStringLiteral("idanalisis"))
    {
        const QString clave = conjunto + u'|' + campo;
        auto it = m_analisis.find(clave);
        if (it == m_analisis.end()) {
            auto rs = std::make_unique<data::Recordset>();
            const QString sql
                = QStringLiteral("SELECT %1 AS idanalisis FROM analisis_elegidos WHERE conjunto = ? "
                                 "ORDER BY posicion")
                      .arg(campo == u"comotexto" ? QStringLiteral("comotexto")
                                                 : QStringLiteral("idanalisis"));
            if (!rs->open(m_bd->database(), sql, { conjunto }))
                return nullptr;
            it = m_analisis.insert(clave, std::shared_ptr<data::Recordset>(std::move(rs)));
        }
        return it->get();
    }

    common::MemoryReportVariables &variables() { return m_variables; }
    strategic::CDatos &datos() { return *m_datos; }
    common::MessageRecorder &mensajes() { return m_mensajes; }
    common::MemoryFindings &hallazgos() { return m_hallazgos; }

    // Sets the scenario's values over zeros (the values of the run before go
    // back to 0) and its plan settings into the calculation object.
    QString poner(const Escenario &e)
    {
        for (const QString &nombre : std::as_const(m_puestos))
            m_variables.addRow(0, nombre, QStringLiteral("M")).valor = common::Currency();
        m_puestos.clear();
        for (const auto &[nombre, valor] : e.valores) {
            if (!m_variables.row(0, nombre))
                return QStringLiteral("no row named ") + nombre;
            m_variables.addRow(0, nombre, QStringLiteral("M")).valor = common::Currency(valor);
            m_puestos << nombre;
        }
        strategic::C_politicasEstrategicas &p = m_datos->Politicas_Estrategicas;
        p.Datos_Extra.TipoPlanEstrategico = e.plan.TipoPlanEstrategico;
        p.Datos_Extra.FinanciacionExterna = e.plan.FinanciacionExterna;
        p.NumeroExperimentos = e.plan.NumeroExperimentos;
        return QString();
    }

    // One text step of halvex on the scenario: the routine as the road runs
    // it, with the calculation object (none when `conDatos` is false).
    Resultado ejecutar(const Escenario &e, bool conDatos = true, BloquesGrabados *bloques = nullptr)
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
        informeplan::Corvane2008 rutina({ &m_mensajes, &m_hallazgos });
        rutina.setDatos(conDatos ? m_datos.get() : nullptr);
        rutina.RedactarInforme(valoresTexto(tabla.get(), analisis(e.analisis), &b));
        r.claves = b.claves;
        for (const common::MemoryFindings::Finding &f : m_hallazgos.findings())
            r.codigos << f.numero;
        r.mensajes = m_mensajes.texts();
        for (const common::MessageRecorder::Record &m : m_mensajes.records())
            r.iconos << m.icon;
        return r;
    }

private:
    std::unique_ptr<testsupport::TestDatabase> m_bd;
    common::MemoryReportVariables m_variables { common::ProgramId::Halvex };
    QStringList m_puestos;
    data::OConexionBasedatos m_empresa;
    data::OConexionBasedatos m_informes;
    common::MessageRecorder m_mensajesDatos;
    common::ScriptedSource m_fuente { {} };
    std::unique_ptr<strategic::CDatos> m_datos;
    common::MessageRecorder m_mensajes;
    common::MemoryFindings m_hallazgos;
    QHash<QString, std::shared_ptr<data::Recordset>> m_analisis;
};

} // namespace reglastest
