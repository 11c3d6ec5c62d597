#pragma once

// Shared set-up of the statement tests that run on a test database: scratch
// folders, a program context for the database object, a database object that
// reaches the test database (the statements load through it), the shipped
// tables and a message recorder.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/programfixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace statementstest {

using datatest::ejecutar;

// Scratch folders, a program context, a database object that reaches the
// test database, and a message recorder. It owns the test database too,
// declared before the database object, so that the object's connections are
// closed before the database is dropped (PostgreSQL waits for them).
class Mundo
{
public:
    Mundo()
        : m_contexto(common::ProgramId::Halvex)
    {
        datatest::prepararPrograma(m_contexto, m_carpetas);
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
    }
    ~Mundo() { common::ProgramContext::setCurrent(m_previo); }
    Mundo(const Mundo &) = delete;
    Mundo &operator=(const Mundo &) = delete;

    // Takes the test database, points the database object at it through the
    // connection file `fichero` and creates the shipped `tablas`.
    bool preparar(std::unique_ptr<testsupport::TestDatabase> t, const QString &fichero,
                  const QStringList &tablas)
    {
        m_bd = std::move(t);
        if (!datatest::cargarConexion(m_conexion, *m_bd, m_carpetas, fichero))
            return false;
        for (const QString &tabla : tablas) {
            if (!datatest::crearTablaEsquema(db(), motor(), tabla))
                return false;
        }
        return true;
    }

    QSqlDatabase db() const { return m_bd->database(); }
    testsupport::Engine motor() const { return m_bd->engine(); }
    data::OConexionBasedatos &conexion() { return m_conexion; }
    const testsupport::ScratchFolders &carpetas() const { return m_carpetas; }
    // The SQLite file of the test database (empty on a server).
    QString ficheroSqlite() const
    {
        return m_bd->engine() == testsupport::Engine::SQLite ? m_bd->filePath() : QString();
    }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }

private:
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    common::ScopedMessageRecorder m_mensajes;
    std::unique_ptr<testsupport::TestDatabase> m_bd;
    data::OConexionBasedatos m_conexion;
};

} // namespace statementstest
