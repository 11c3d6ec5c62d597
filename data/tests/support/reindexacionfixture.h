#pragma once

// The re-keying tests' world: a program context, a database object on the
// test database with the tables the re-keying touches, and the rows of two
// companies.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/scopedprogramcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/programfixture.h"

#include <QMap>
#include <QStringList>

#include <memory>

namespace datatest {

// Company 7 with model 70: its P&G row 61, the page-5 row 51 pointing at it,
// two yearly rows of `modelo` and one row in each other table that carries
// its keys. Company 8 with model 80 and rows of its own, which a re-keying
// of 7 leaves alone.
constexpr qint64 kEmpresa = 7;
constexpr qint64 kModelo = 70;
constexpr qint64 kOtraEmpresa = 8;
constexpr qint64 kOtroModelo = 80;

inline const QStringList &tablasReindexacion()
{
    static const QStringList t {
        QStringLiteral("empresas"),          QStringLiteral("anomodelo"),
        QStringLiteral("analisis"),          QStringLiteral("modelo"),
        QStringLiteral("contablebalance"),   QStringLiteral("contablepyg"),
        QStringLiteral("mod201p4"),          QStringLiteral("mod201p5"),
        QStringLiteral("dinamico"),          QStringLiteral("graficos"),
        QStringLiteral("graficosevolucion"), QStringLiteral("estructuradecostesvariables"),
        QStringLiteral("contablebpgc"),
    };
    return t;
}

class MundoReindexacion
{
public:
    MundoReindexacion() { prepararPrograma(m_contexto.context(), m_carpetas); }

    // Takes the test database, points the object at it and makes the tables.
    bool preparar(std::unique_ptr<testsupport::TestDatabase> t, QString *why)
    {
        m_bd = std::move(t);
        if (!cargarConexion(m_conexion, *m_bd, m_carpetas, QStringLiteral("reindexacion.locon"))) {
            *why = QStringLiteral("no connection file");
            return false;
        }
        m_conexion.Eventos = false;
        for (const QString &tabla : tablasReindexacion()) {
            if (!crearTablaEsquema(db(), m_bd->engine(), tabla, why))
                return false;
        }
        return true;
    }

    // The rows of both companies.
    bool insertarCaso(QString *why)
    {
        const QList<QPair<QString, QVariantList>> filas {
            { QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (?, ?)"),
              { kEmpresa, QStringLiteral("Siete SL") } },
            { QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (?, ?)"),
              { kOtraEmpresa, QStringLiteral("Ocho SA") } },
            { QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (?, ?)"),
              { kModelo, kEmpresa } },
            { QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (?, ?)"),
              { kOtroModelo, kOtraEmpresa } },
            { QStringLiteral("INSERT INTO contablepyg (idcontablepyg, idempresa, idano) VALUES (?, ?, ?)"),
              { 61, kEmpresa, kModelo } },
            { QStringLiteral("INSERT INTO contablepyg (idcontablepyg, idempresa, idano) VALUES (?, ?, ?)"),
              { 62, kOtraEmpresa, kOtroModelo } },
            { QStringLiteral("INSERT INTO mod201p5 (idmod201p5, idempresa, idano, idcontablepyg) "
                             "VALUES (?, ?, ?, ?)"),
              { 51, kEmpresa, kModelo, 61 } },
            { QStringLiteral("INSERT INTO mod201p5 (idmod201p5, idempresa, idano, idcontablepyg) "
                             "VALUES (?, ?, ?, ?)"),
              { 52, kOtraEmpresa, kOtroModelo, 62 } },
            { QStringLiteral("INSERT INTO modelo (idmodelo, idanomodelo, idempresa) VALUES (?, ?, ?)"),
              { 81, kModelo, kEmpresa } },
            { QStringLiteral("INSERT INTO modelo (idmodelo, idanomodelo, idempresa) VALUES (?, ?, ?)"),
              { 82, kModelo, kEmpresa } },
            { QStringLiteral("INSERT INTO modelo (idmodelo, idanomodelo, idempresa) VALUES (?, ?, ?)"),
              { 83, kOtroModelo, kOtraEmpresa } },
        };
        for (const auto &[sql, valores] : filas) {
            if (!ejecutar(db(), sql, valores, why))
                return false;
        }
        // One row of each company in the other tables that carry both keys.
        for (const QString &tabla :
             { QStringLiteral("dinamico"), QStringLiteral("graficos"), QStringLiteral("graficosevolucion"),
               QStringLiteral("estructuradecostesvariables"), QStringLiteral("contablebpgc") }) {
            const QString clave = tabla == u"graficos" ? QStringLiteral("idgrafico")
                : tabla == u"graficosevolucion"        ? QStringLiteral("idevolucion")
                                                       : QStringLiteral("id") + tabla;
            const QString sql
                = QStringLiteral("INSERT INTO %1 (%2, idempresa, idano) VALUES (?, ?, ?)").arg(tabla, clave);
            if (!ejecutar(db(), sql, { 91, kEmpresa, kModelo }, why)
                || !ejecutar(db(), sql, { 92, kOtraEmpresa, kOtroModelo }, why))
                return false;
        }
        return true;
    }

    // Every table of the case, as text.
    QMap<QString, QStringList> foto() const
    {
        QMap<QString, QStringList> tablas;
        for (const QString &tabla : tablasReindexacion())
            tablas.insert(tabla, contenido(db(), tabla));
        return tablas;
    }

    QSqlDatabase db() const { return m_bd->database(); }
    testsupport::Engine motor() const { return m_bd->engine(); }
    data::OConexionBasedatos &conexion() { return m_conexion; }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }

private:
    testsupport::ScratchFolders m_carpetas;
    testsupport::ScopedProgramContext m_contexto { common::ProgramId::Quintara };
    common::ScopedMessageRecorder m_mensajes;
    std::unique_ptr<testsupport::TestDatabase> m_bd;
    data::OConexionBasedatos m_conexion;
};

} // namespace datatest

// Opens the test database into the world `m` (skipped like
// VENNICK_OPEN_TEST_DATABASE), with the rows of both companies when `conCaso`.
#define VENNICK_MUNDO_REINDEXACION(m, conCaso)                                                               \
    VENNICK_OPEN_TEST_DATABASE(m##Bd);                                                                       \
    datatest::MundoReindexacion m;                                                                           \
    {                                                                                                        \
        QString m##Why;                                                                                      \
        QVERIFY2(m.preparar(std::move(m##Bd), &m##Why) && (!(conCaso) || m.insertarCaso(&m##Why)),           \
                 qPrintable(m##Why));                                                                        \
    }
