#pragma once

#include "common/sessioninfo.h"

namespace testsupport {

// A sign-in state the test sets: signed in (as "prueba", key 1) or not, an
// administrator or not, each read when the code under test asks.
class SesionPrueba final : public common::SessionInfo
{
public:
    bool conectado = true;
    bool administrador = false;
    bool isSignedIn() const override { return conectado; }
    bool isAdministrator() const override { return administrador; }
    qint64 userId() const override { return conectado ? 1 : 0; }
    QString userName() const override { return conectado ? QStringLiteral("prueba") : QString(); }
};

} // namespace testsupport
