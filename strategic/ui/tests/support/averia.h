#pragma once

// A link to the company database that breaks under a save and mends: for
// the tests of what a failed save stops.
#include "common/tests/support/testdatabase.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/relevotcp.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace averiatest {

// How the company database fails under the save: its server stopped (links
// closed, new ones refused), its server frozen, its file locked by another
// program (SQLite).
enum class Fallo { Parado, Congelado, Bloqueado };
// The failure that fits the engine under test: a locked file on SQLite, a
// stopped server on the others.
inline Fallo falloDelMotor()
{
    return testsupport::engineUnderTest() == testsupport::Engine::SQLite ? Fallo::Bloqueado : Fallo::Parado;
}

// Breaks and mends the link of a database object, reopened with a wait of
// 2 s. A server engine goes through a relay from the start.
class Averia
{
public:
    ~Averia()
    {
        if (m_bloqueo.isOpen())
            m_bloqueo.close();
        m_bloqueo = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("tst-bloqueo"));
    }

    bool preparar(data::OConexionBasedatos &o, Fallo fallo)
    {
        m_fallo = fallo;
        m_conexion = o.nombreConexionPersistente();
        o.TiempoEsperaConsulta = 2;
        if (fallo == Fallo::Bloqueado) {
            m_bloqueo = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst-bloqueo"));
            m_bloqueo.setDatabaseName(o.BaseDatos_NombreBaseDatos);
            if (!m_bloqueo.open())
                return false;
        } else {
            m_relevo = std::make_unique<datatest::RelevoTcp>(o.BaseDatos_Puerto);
            if (m_relevo->puerto() == 0)
                return false;
            o.BaseDatos_Puerto = m_relevo->puerto();
        }
        o.ConexionPersistenteCerrar();
        return true;
    }
    bool romper()
    {
        if (m_fallo == Fallo::Bloqueado)
            return QSqlQuery(m_bloqueo).exec(QStringLiteral("BEGIN EXCLUSIVE"));
        if (m_fallo == Fallo::Congelado)
            m_relevo->congelar();
        else
            m_relevo->parar();
        return true;
    }
    bool reparar()
    {
        if (m_fallo == Fallo::Bloqueado)
            return QSqlQuery(m_bloqueo).exec(QStringLiteral("ROLLBACK"));
        if (m_fallo == Fallo::Congelado) {
            m_relevo->descongelar();
            // The mended link is used once the program's own try has found
            // the server back.
            return datatest::servidorVueltoParaElPrograma(QSqlDatabase::database(m_conexion, false));
        }
        return m_relevo->aceptar();
    }

private:
    Fallo m_fallo = Fallo::Parado;
    QString m_conexion;
    QSqlDatabase m_bloqueo;
    std::unique_ptr<datatest::RelevoTcp> m_relevo;
};

} // namespace averiatest

Q_DECLARE_METATYPE(averiatest::Fallo)
