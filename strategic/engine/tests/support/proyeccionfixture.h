#pragma once

// A calculation object over an SQLite test database with the five statements
// of a run made in memory, for tests that set the entered years, the
// definitions and the policies by hand and drive one experiment through
// CDatos::Calcular_Proyecciones. Both database objects of the calculation
// object reach the same test database; the projection steps read neither.
#include "common/messagerecorder.h"
#include "common/uniformsource.h"
#include "statements/tests/support/statementsfixture.h"
#include "strategic/engine/cdatos.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace strategictest {

// A uniform source whose values a test sets: a script of values taken in
// order (a draw past the end is an error) or one value for every draw.
class FuenteProgramable final : public common::UniformSource
{
public:
    void programar(QList<double> valores)
    {
        m_guion = std::make_unique<common::ScriptedSource>(std::move(valores));
        m_tomadosAntes = 0;
    }
    void constante(double valor)
    {
        m_guion.reset();
        m_constante = valor;
        m_tomadosAntes = 0;
    }
    // Draws taken since the last programar or constante.
    qsizetype tomados() const { return m_guion ? m_guion->taken() : m_tomadosAntes; }

    float nextSingle() override
    {
        if (m_guion)
            return m_guion->nextSingle();
        ++m_tomadosAntes;
        return float(m_constante);
    }
    double nextDouble() override
    {
        if (m_guion)
            return m_guion->nextDouble();
        ++m_tomadosAntes;
        return m_constante;
    }

private:
    std::unique_ptr<common::ScriptedSource> m_guion;
    double m_constante = 0.5;
    qsizetype m_tomadosAntes = 0;
};

class ProyeccionFixture
{
public:
    // Opens the SQLite test database and makes the calculation object with
    // five empty statements of each kind; its report variables go to
    // `variables` when given.
    bool preparar(common::ReportVariableStore *variables = nullptr)
    {
        QString why;
        auto bd = testsupport::TestDatabase::create(testsupport::Engine::SQLite, &why);
        if (!bd || !m_mundo.preparar(std::move(bd), QStringLiteral("proyeccion.locon"), {})) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        m_datos = std::make_unique<strategic::CDatos>(
            strategic::CDatos::Entradas { m_mundo.conexion(), m_mundo.conexion(), m_mensajes, m_fuente,
                                          QStringLiteral("€"), QString(), variables });
        rehacerEstados();
        return true;
    }

    // Five new, empty statements in each collection, under the run's keys.
    void rehacerEstados()
    {
        static const char *const claves[] = { "Año N-1", "Año N", "Año N+1", "Año N+2", "Año N+3" };
        strategic::c_estados_financieros &e = m_datos->Estados_Financieros;
        e.Balances.Clear();
        e.pygs.Clear();
        e.CFIs.Clear();
        for (const char *clave : claves) {
            const QString k = QString::fromUtf8(clave);
            e.Balances.Add(std::make_shared<statements::C_Balance_Situacion>(), k);
            e.pygs.Add(std::make_shared<statements::C_PYG>(m_mensajes), k);
            e.CFIs.Add(std::make_shared<statements::C_Cashflow_indirecto>(), k);
        }
    }

    strategic::CDatos &datos() { return *m_datos; }
    strategic::C_politicasEstrategicas &politicas() { return m_datos->Politicas_Estrategicas; }
    statements::C_PYG &pyg(int k) { return *m_datos->Estados_Financieros.pygs.Item(k); }
    statements::C_Balance_Situacion &balance(int k) { return *m_datos->Estados_Financieros.Balances.Item(k); }
    statements::C_Cashflow_indirecto &cfi(int k) { return *m_datos->Estados_Financieros.CFIs.Item(k); }
    strategic::C_NADPNCB &pasivo(int k) { return *politicas().Politicas_Pasivo.Item(k); }
    strategic::C_ANC &activoCorriente(int k) { return *politicas().Politicas_Activo_corriente.Item(k); }

    // The definition of a line (its path) in year k, whatever its block.
    statements::c_Definicion_Proyeccion &definicion(int k, const QString &ruta)
    {
        statements::C_PYG &p = pyg(k);
        for (statements::c_Definicion_Proyecciones *DPS :
             { &p.Operaciones_continuadas.DPS, &p.Ingresos_Financieros.DPS, &p.Gastos_financieros.DPS }) {
            if (DPS->Contiene(ruta))
                return DPS->Item(ruta);
        }
        throw std::out_of_range(qPrintable(ruta));
    }

    // Every definition of the projected years not to be projected, but
    // those of the lines named (turnover is projected whatever its flag).
    void soloProyectar(const QStringList &rutas)
    {
        for (int k = 3; k <= 5; ++k) {
            statements::C_PYG &p = pyg(k);
            for (statements::c_Definicion_Proyecciones *DPS :
                 { &p.Operaciones_continuadas.DPS, &p.Ingresos_Financieros.DPS, &p.Gastos_financieros.DPS }) {
                for (statements::c_Definicion_Proyeccion &d : *DPS)
                    d.proyectar = rutas.contains(d.VarKey);
            }
        }
    }

    // The balance sheet at k squared through its cash (entered years).
    void cuadrar(int k) { balance(k).Total_Activo(); }

    // One experiment as the run makes it.
    void experimento(bool masProbable, qint32 id = 0)
    {
        m_datos->MasProbable = masProbable;
        m_datos->Calcular_Proyecciones(id);
    }

    FuenteProgramable &fuente() { return m_fuente; }
    // What the calculation object showed.
    common::MessageRecorder &mensajes() { return m_mensajes; }
    // What reached the program's current service instead (should be nothing).
    common::MessageRecorder &mensajesGlobales() { return m_mundo.mensajes(); }

private:
    statementstest::Mundo m_mundo;
    common::MessageRecorder m_mensajes;
    FuenteProgramable m_fuente;
    std::unique_ptr<strategic::CDatos> m_datos;
};

} // namespace strategictest
