#pragma once

// A program database of the engine under test with the shipped schema, a
// database object on it, a session on that object, and helpers that add
// users. For the tests of the session and of its windows.
#include "common/messagerecorder.h"
#include "common/passwordhash.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/programfixture.h"
#include "installdata/tools/sqlscript.h"
#include "shell/ologin.h"

#include <QSqlQuery>
#include <QVariant>

#include <memory>

namespace shelltest {

class SesionFixture
{
public:
    SesionFixture()
        : m_contexto(common::ProgramId::Halvex)
    { }
    ~SesionFixture() { common::ProgramContext::setCurrent(m_previo); }

    // Creates the database with the schema and loads the database object on
    // it; false (with the reason in *why) when that fails.
    bool preparar(std::unique_ptr<testsupport::TestDatabase> db, QString *why)
    {
        m_db = std::move(db);
        datatest::prepararPrograma(m_contexto, m_carpetas);
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
        const QString esquema = datatest::esquemaPrograma(m_db->engine());
        if (esquema.isEmpty()) {
            *why = QStringLiteral("the schema script cannot be read");
            return false;
        }
        QSqlDatabase sql = m_db->database();
        if (!installdata::runSqlScript(sql, esquema, why))
            return false;
        m_conexion.setPrograma(&m_contexto.programa());
        if (!datatest::cargarConexion(m_conexion, *m_db, m_carpetas, QStringLiteral("sesion.locon"))) {
            *why = QStringLiteral("the connection file cannot be loaded");
            return false;
        }
        m_contexto.Miconexion = &m_conexion;
        m_contexto.setSession(&m_sesion);
        m_sesion.setConexion(&m_conexion);
        return true;
    }

    // A user with its person and link rows; returns the user's key. The
    // stored value is the hash of the normalised password, or `almacenada`
    // as it stands when given (for values of earlier installations).
    qint64 crearUsuario(const QString &usuario, const QString &contrasena, bool administrador,
                        const QVariant &almacenada = QVariant(), bool conEnlace = true)
    {
        const qint64 id = m_conexion.DameKey();
        const qint64 agente = m_conexion.DameKey();
        const QString valor = almacenada.isValid()
            ? almacenada.toString()
            : common::hashPassword(common::normalizarContrasena(contrasena));
        QSqlQuery q(m_conexion.ConexionPersistente());
        q.prepare(QStringLiteral(
            "INSERT INTO usuarios (idusuario, usuario, contrasena, imagen) VALUES (?, ?, ?, ?)"));
        q.addBindValue(id);
        q.addBindValue(usuario);
        q.addBindValue(valor);
        q.addBindValue(administrador ? 1 : 0);
        if (!q.exec())
            return 0;
        q.prepare(QStringLiteral("INSERT INTO agentes (idagente, nombre) VALUES (?, ?)"));
        q.addBindValue(agente);
        q.addBindValue(usuario);
        if (!q.exec())
            return 0;
        if (conEnlace) {
            q.prepare(QStringLiteral(
                "INSERT INTO usuarios2agentes (idusuarios2agentes, idusuario, idagente) VALUES (?, ?, ?)"));
            q.addBindValue(m_conexion.DameKey());
            q.addBindValue(id);
            q.addBindValue(agente);
            if (!q.exec())
                return 0;
        }
        return id;
    }

    // One column of one user row.
    QVariant valorUsuario(qint64 id, const QString &columna)
    {
        QSqlQuery q(m_conexion.ConexionPersistente());
        q.prepare(QStringLiteral("SELECT %1 FROM usuarios WHERE idusuario = ?").arg(columna));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }

    bool ejecutar(const QString &sql, const QVariantList &valores = {})
    {
        return datatest::ejecutar(m_conexion.ConexionPersistente(), sql, valores);
    }

    testsupport::ScratchFolders &carpetas() { return m_carpetas; }
    common::ProgramContext &contexto() { return m_contexto; }
    data::OConexionBasedatos &conexion() { return m_conexion; }
    shell::OLogin &sesion() { return m_sesion; }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }
    testsupport::TestDatabase &db() { return *m_db; }

private:
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    std::unique_ptr<testsupport::TestDatabase> m_db;
    data::OConexionBasedatos m_conexion;
    shell::OLogin m_sesion;
    common::ScopedMessageRecorder m_mensajes;
};

// Opens the test database of the engine under test and prepares the fixture
// `var`; skips or fails as VENNICK_OPEN_TEST_DATABASE does.
#define SHELL_PREPARE_SESSION(var)                                                                           \
    VENNICK_OPEN_TEST_DATABASE(var##Db);                                                                     \
    shelltest::SesionFixture var;                                                                            \
    {                                                                                                        \
        QString var##Falla;                                                                                  \
        QVERIFY2(var.preparar(std::move(var##Db), &var##Falla), qPrintable(var##Falla));                     \
    }

} // namespace shelltest
