#pragma once

#include <QString>

namespace tessaly {

// The program-wide values that the editor's save leaves for the server
// accounts window.
struct Module2
{
    // The user name last saved.
    QString UsuarioUltimaConexion;
    // The password last saved; empty when it reads "vacía".
    QString PasswordUltimaConexion;
};

} // namespace tessaly
