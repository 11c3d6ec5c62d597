#pragma once

// The program schema on the test database, loaded once, and the workspace
// set-up of empresas1fixture.h over it.
#include "common/programcontext.h"
#include "common/sessioninfo.h"
#include "common/tests/support/testdatabase.h"
#include "data/tests/support/programfixture.h"
#include "installdata/tools/sqlscript.h"
#include "workspace/widgets/tests/empresas1fixture.h"

#include <memory>

namespace espaciotest {

// A signed-in user of the context, without the session object's sign-in.
class SesionPrueba final : public common::SessionInfo
{
public:
    bool isSignedIn() const override { return true; }
    bool isAdministrator() const override { return false; }
    qint64 userId() const override { return 7; }
    QString userName() const override { return QStringLiteral("ana"); }
};

class Principal
{
public:
    // Loads the program schema into the test database.
    bool prepararBase(std::unique_ptr<testsupport::TestDatabase> t, QString *error)
    {
        m_carpetas = std::make_unique<testsupport::ScratchFolders>();
        QSqlDatabase db = t->database();
        if (!installdata::runSqlScript(db, datatest::esquemaPrograma(t->engine()), error))
            return false;
        m_base = std::move(t);
        return true;
    }
    void soltarBase()
    {
        m_base.reset();
        m_carpetas.reset();
    }

    // The program's context (installed), database object, main window and,
    // with `conVentana`, the workspace (otherwise option 0 makes it).
    void abrir(common::ProgramId programa, const common::SessionInfo *sesion = nullptr,
               bool conVentana = true)
    {
        m_v = empresas1test::montarEmpresas1(programa, *m_base, *m_carpetas, sesion,
                                             QStringLiteral("principal.locon"));
        if (!conVentana)
            m_v.ventana.reset();
    }
    void cerrar()
    {
        m_v.cerrar();
        common::ProgramContext::setCurrent(nullptr);
    }

    bool ejecutar(const QString &sql, const QVariantList &valores = {})
    {
        return datatest::ejecutar(m_base->database(), sql, valores);
    }
    qint64 contar(const QString &tabla)
    {
        return datatest::primerValor(m_base->database(), QStringLiteral("SELECT COUNT(*) FROM ") + tabla)
            .toLongLong();
    }

    testsupport::ScratchFolders &carpetas() { return *m_carpetas; }
    common::ProgramContext &contexto() { return *m_v.contexto; }
    data::OConexionBasedatos &conexion() { return *m_v.conexion; }
    shell::OLogin &login() { return *m_v.login; }
    shell::Form1 &principal() { return *m_v.principal; }
    workspace::Empresas1 &ventana() { return *m_v.ventana; }

private:
    std::unique_ptr<testsupport::ScratchFolders> m_carpetas;
    std::unique_ptr<testsupport::TestDatabase> m_base;
    empresas1test::VentanaEnPrueba m_v;
};

} // namespace espaciotest
