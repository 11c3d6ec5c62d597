#pragma once

// merovane's report-text rules as the tests drive them: merovane's report
// variables (the rows of its built report database, every value 0 or empty
// to begin with), the chosen analyses as a recordset over the database under
// test, and what a run appended and showed.
#include "businessplan/report/corvane2008.h"
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "data/tests/support/programfixture.h"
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

#include <memory>

namespace reglasnegocio {

using clavestest::BloquesGrabados;
using clavestest::Clave;
using clavestest::claves;
using clavestest::Resultado;
using clavestest::texto;

// The built report database of merovane, below the build folder.
inline QString rutaVariablesInstaladas()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR")
        + QStringLiteral("/installation/datoslocales/merovane/v2008.xel");
}

// Copies the rows (name and format) of table "variables" of the built file
// into store; false with *why when the file cannot be read.
inline bool cargarVariablesInstaladas(common::MemoryReportVariables &store, QString *why)
{
    const QString ruta = rutaVariablesInstaladas();
    const QString conexion = QStringLiteral("variables_merovane");
    bool ok = QFile::exists(ruta);
    qsizetype filas = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        db.setDatabaseName(ruta);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ok = ok && db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("SELECT nombre, formato FROM variables"));
        while (ok && q.next()) {
            store.addRow(0, q.value(0).toString(), q.value(1).toString());
            ++filas;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conexion);
    if (!ok || filas == 0)
        *why = QStringLiteral("the built report database cannot be read: ") + ruta;
    return ok && filas > 0;
}

// What a run gives: report variables (names without at signs) and their
// values as text, and the chosen analyses as a string of ids in their order
// ("21": analysis 2, then 1).
struct Escenario
{
    QList<QPair<QString, QString>> valores;
    QString analisis = QStringLiteral("1");
};

// "analisis=21; stock_seguridad=12; epi_cmi=EPI9; años_insolvencia=\"  \"":
// every entry but the analyses is a variable; a value in double quotes is
// kept as written (blanks included). Later entries replace earlier ones.
inline Escenario escenario(const QString &texto, Escenario e = {})
{
    for (const QString &parte : texto.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString nombre = parte.section(QLatin1Char('='), 0, 0).trimmed();
        QString valor = parte.section(QLatin1Char('='), 1).trimmed();
        if (valor.size() >= 2 && valor.startsWith(u'"') && valor.endsWith(u'"'))
            valor = valor.mid(1).chopped(1);
        if (nombre.isEmpty())
            continue;
        if (nombre == u"analisis") {
            e.analisis = valor;
            continue;
        }
        const QString clave = u'@' + nombre + u'@';
        bool sustituido = false;
        for (auto &[n, v] : e.valores) {
            if (n.compare(clave, Qt::CaseInsensitive) == 0) {
                v = valor;
                sustituido = true;
            }
        }
        if (!sustituido)
            e.valores.append({ clave, valor });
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
    // The analyses table on the database under test and merovane's
    // variables; false with *why when either is missing.
    bool preparar(std::unique_ptr<testsupport::TestDatabase> bd, QString *why)
    {
        m_bd = std::move(bd);
        if (!cargarVariablesInstaladas(m_variables, why))
            return false;
        const QSqlDatabase db = m_bd->database();
        if (!datatest::ejecutar(db,
                                QStringLiteral("CREATE TABLE analisis_elegidos (conjunto VARCHAR(10), "
                                               "posicion INTEGER, idanalisis BIGINT, comotexto VARCHAR(10))"),
                                {}, why))
            return false;
        // Every ordered set the tests choose; the ids as numbers, and as text
        // in comotexto ("x" there is no number). A missing set has no rows.
        for (const char *conjunto : { "1", "2", "12", "21", "7", "172", "1x" }) {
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
        return true;
    }

    // The chosen analyses of `conjunto`, read from the column `campo`
    // (idanalisis, or comotexto for the ids as text).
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

    testsupport::TestDatabase &bd() { return *m_bd; }
    common::MemoryReportVariables &variables() { return m_variables; }

    // Sets the scenario's values (a "T" row takes the text, any other the
    // number) over the values of the run before, which go back to 0 and
    // empty text. An error text names a variable merovane does not have.
    QString poner(const Escenario &e)
    {
        for (const QString &nombre : std::as_const(m_puestos)) {
            common::ReportVariableRow &fila = m_variables.addRow(0, nombre, QStringLiteral("M"));
            fila.valor = common::Currency();
            fila.valortexto = QStringLiteral("");
        }
        m_puestos.clear();
        for (const auto &[nombre, valor] : e.valores) {
            if (!m_variables.row(0, nombre))
                return QStringLiteral("no row named ") + nombre;
            common::ReportVariableRow &fila = m_variables.addRow(0, nombre, QStringLiteral("M"));
            if (fila.formato.compare(u"T", Qt::CaseInsensitive) == 0)
                fila.valortexto = valor;
            else
                fila.valor = common::Currency(valor.toDouble());
            m_puestos << nombre;
        }
        return QString();
    }

    // One text step of merovane on the scenario, as the road runs it.
    Resultado ejecutar(const Escenario &e, BloquesGrabados *bloques = nullptr)
    {
        Resultado r;
        r.error = poner(e);
        if (!r.error.isEmpty())
            return r;
        BloquesGrabados propios;
        BloquesGrabados &b = bloques ? *bloques : propios;
        m_mensajes.clear();
        const std::unique_ptr<common::ReportVariableTable> tabla = m_variables.open(0);
        informenegocio::Corvane2008 rutina({ &m_mensajes, [] { } });
        rutina.RedactarInforme(valoresTexto(tabla.get(), analisis(e.analisis), &b));
        r.claves = b.claves;
        r.mensajes = m_mensajes.texts();
        for (const common::MessageRecorder::Record &m : m_mensajes.records())
            r.iconos << m.icon;
        return r;
    }

private:
    std::unique_ptr<testsupport::TestDatabase> m_bd;
    common::MemoryReportVariables m_variables { common::ProgramId::Merovane };
    QStringList m_puestos;
    common::MessageRecorder m_mensajes;
    QHash<QString, std::shared_ptr<data::Recordset>> m_analisis;
};

// A plan with both analyses whose every comparison is clear of its
// threshold: safety stock, short-term debts, sales above the break-even,
// supplier credit and a bank loan, epigraph 9, a mean return within the band
// and no year short of cash.
inline Escenario nominal()
{
    return escenario(QStringLiteral(
        "analisis=12; stock_seguridad=12; NPCIII=8000; ventas_anuales1=180000; puntomuerto_anual=120000; "
        "PROV_0=5000; Prestamos=20000; %grado_autonomia_inicial=60; epi_cmi=epi9; posicion=62.5; "
        "%TASA_LIBRE_RIESGO=4; LIMITE_INFERIOR_RENTABILIDAD=8; LIMITE_SUPERIOR_RENTABILIDAD=16; "
        "RENTABILIDAD_MEDIA=12; autoempleo=0"));
}

} // namespace reglasnegocio
