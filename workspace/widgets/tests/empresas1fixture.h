#pragma once

// The companies workspace of a program on a test database, with the main
// window and the objects the program makes before it.
#include "common/programcontext.h"
#include "common/sessioninfo.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/programfixture.h"
#include "data/xelcia4.h"
#include "shell/ologin.h"
#include "shell/widgets/form1.h"
#include "workspace/widgets/empresas1.h"

#include <memory>

namespace empresas1test {

// Declared in the order they are made, so that they go in reverse.
struct VentanaEnPrueba
{
    std::unique_ptr<common::ProgramContext> contexto;
    std::unique_ptr<data::OConexionBasedatos> conexion;
    std::unique_ptr<shell::OLogin> login;
    std::unique_ptr<data::XelCIA4> almacen;
    std::unique_ptr<shell::Form1> principal;
    std::unique_ptr<workspace::Empresas1> ventana;

    // Destroys them from the last made to the first.
    void cerrar()
    {
        ventana.reset();
        principal.reset();
        almacen.reset();
        login.reset();
        conexion.reset();
        contexto.reset();
    }
};

// The context of `programa` on the scratch folders (installed as the
// current one), the database object on the test database through the
// connection file `fichero`, the session, the main window and the workspace,
// with no pending import.
inline VentanaEnPrueba montarEmpresas1(common::ProgramId programa, testsupport::TestDatabase &base,
                                       testsupport::ScratchFolders &carpetas,
                                       const common::SessionInfo *sesion, const QString &fichero)
{
    VentanaEnPrueba v;
    v.contexto = std::make_unique<common::ProgramContext>(programa);
    datatest::prepararPrograma(*v.contexto, carpetas);
    common::ProgramContext::setCurrent(v.contexto.get());
    v.conexion = std::make_unique<data::OConexionBasedatos>();
    v.conexion->setPrograma(&v.contexto->programa());
    if (!datatest::cargarConexion(*v.conexion, base, carpetas, fichero))
        qFatal("the connection file cannot be loaded");
    v.contexto->Miconexion = v.conexion.get();
    v.contexto->setSession(sesion);
    v.login = std::make_unique<shell::OLogin>(v.conexion.get());
    v.almacen = std::make_unique<data::XelCIA4>();
    v.principal = std::make_unique<shell::Form1>(*v.contexto, *v.login, *v.almacen);
    v.principal->setMiconexion(v.conexion.get());
    v.contexto->variablesEntorno().GuardarClave(QStringLiteral("config"), QStringLiteral("capturardatos"),
                                                QStringLiteral("0"));
    v.ventana
        = std::make_unique<workspace::Empresas1>(*v.principal, *v.contexto, *v.conexion, nullptr, nullptr);
    return v;
}

} // namespace empresas1test
