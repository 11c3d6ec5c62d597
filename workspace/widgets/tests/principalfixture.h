#pragma once

// The main window of a program on the test database, as the workspace's
// window tests need it: a program context on scratch folders, the database
// object on the test database (the program schema loaded once), the session
// object, the connection-settings store and Form1; no pending import.
#include "common/programcontext.h"
#include "common/sessioninfo.h"
#include "common/tests/support/testdatabase.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/programfixture.h"
#include "data/xelcia4.h"
#include "installdata/tools/sqlscript.h"
#include "shell/ologin.h"
#include "shell/widgets/form1.h"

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

    // The program's context (installed), database object and main window.
    void abrir(common::ProgramId programa)
    {
        m_contexto = std::make_unique<common::ProgramContext>(programa);
        datatest::prepararPrograma(*m_contexto, *m_carpetas);
        common::ProgramContext::setCurrent(m_contexto.get());
        m_conexion = std::make_unique<data::OConexionBasedatos>();
        m_conexion->setPrograma(&m_contexto->programa());
        if (!datatest::cargarConexion(*m_conexion, *m_base, *m_carpetas, QStringLiteral("principal.locon")))
            qFatal("the connection file cannot be loaded");
        m_contexto->Miconexion = m_conexion.get();
        m_login = std::make_unique<shell::OLogin>(m_conexion.get());
        m_almacen = std::make_unique<data::XelCIA4>();
        m_principal = std::make_unique<shell::Form1>(*m_contexto, *m_login, *m_almacen);
        m_principal->setMiconexion(m_conexion.get());
        m_contexto->variablesEntorno().GuardarClave(QStringLiteral("config"), QStringLiteral("capturardatos"),
                                                    QStringLiteral("0"));
    }
    void cerrar()
    {
        m_principal.reset();
        m_almacen.reset();
        m_login.reset();
        m_conexion.reset();
        common::ProgramContext::setCurrent(nullptr);
        m_contexto.reset();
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
    common::ProgramContext &contexto() { return *m_contexto; }
    data::OConexionBasedatos &conexion() { return *m_conexion; }
    shell::OLogin &login() { return *m_login; }
    shell::Form1 &principal() { return *m_principal; }

private:
    std::unique_ptr<testsupport::ScratchFolders> m_carpetas;
    std::unique_ptr<testsupport::TestDatabase> m_base;
    std::unique_ptr<common::ProgramContext> m_contexto;
    std::unique_ptr<data::OConexionBasedatos> m_conexion;
    std::unique_ptr<shell::OLogin> m_login;
    std::unique_ptr<data::XelCIA4> m_almacen;
    std::unique_ptr<shell::Form1> m_principal;
};

} // namespace espaciotest
