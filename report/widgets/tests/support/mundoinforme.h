#pragma once

// What the report window's tests share: a program context on scratch
// folders with a test database holding cuerpoanalisis and toc, report
// variables in memory, and the inputs of a window over them.
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "report/documentoinforme.h"
#include "statements/tests/support/statementsfixture.h"

#include <QString>

#include <memory>

namespace informetest {

class MundoInforme
{
public:
    bool preparar(std::unique_ptr<testsupport::TestDatabase> t)
    {
        return m_mundo.preparar(std::move(t), QStringLiteral("informe.locon"),
                                { QStringLiteral("cuerpoanalisis"), QStringLiteral("toc") });
    }

    // A window's inputs; the folders are the program's unless given.
    report::DocumentoInforme::Entradas entradas(const QString &instalacion, const QString &usuario,
                                                bool depuracion = false)
    {
        return { m_mundo.conexion(),        m_mundo.conexion(), m_variables, m_mundo.mensajes(),
                 common::ProgramId::Halvex, instalacion,        usuario,     depuracion };
    }
    report::DocumentoInforme::Entradas entradas()
    {
        const common::OMiPrograma &p = common::ProgramContext::current().programa();
        return entradas(p.LocalPath, p.LocalPath_UAC);
    }

    common::ScopedMessageRecorder &mensajes() { return m_mundo.mensajes(); }
    data::OConexionBasedatos &conexion() { return m_mundo.conexion(); }
    QSqlDatabase db() const { return m_mundo.db(); }
    common::MemoryReportVariables &variables() { return m_variables; }

private:
    statementstest::Mundo m_mundo;
    common::MemoryReportVariables m_variables { common::ProgramId::Halvex };
};

} // namespace informetest
