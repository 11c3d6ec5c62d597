#pragma once

// The program tables of the clean-up of orphan model rows on a test database,
// a database object on it, and the case of the clean-up: companies 1 and 3
// stored, rows of companies 1 to 5 in the cleaned tables.
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/limpiezamodelos.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/programfixture.h"

#include <QSqlQuery>
#include <QStringList>

#include <memory>

namespace limpiezatest {

using datatest::ejecutar;

// The tables the clean-up reads and writes.
inline QStringList tablasPrograma()
{
    QStringList t { QStringLiteral("empresas"), QStringLiteral("estructuradecostesvariables") };
    for (const data::TablaLimpieza &l : data::tablasLimpieza())
        t << l.tabla.toString();
    return t;
}

// Scratch folders, a program context, the test database with the tables and
// a database object on it. The test database is declared before the object,
// so that the object's connections close first.
class Mundo
{
public:
    explicit Mundo(common::ProgramId programa = common::ProgramId::Quintara)
        : m_contexto(programa)
    {
        datatest::prepararPrograma(m_contexto, m_carpetas);
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
    }
    ~Mundo() { common::ProgramContext::setCurrent(m_previo); }
    Mundo(const Mundo &) = delete;
    Mundo &operator=(const Mundo &) = delete;

    bool preparar(std::unique_ptr<testsupport::TestDatabase> t)
    {
        m_bd = std::move(t);
        m_conexion.setPrograma(&m_contexto.programa());
        if (!datatest::cargarConexion(m_conexion, *m_bd, m_carpetas, QStringLiteral("limpieza.locon")))
            return false;
        m_contexto.Miconexion = &m_conexion;
        for (const QString &tabla : tablasPrograma()) {
            if (!datatest::crearTablaEsquema(db(), m_bd->engine(), tabla))
                return false;
        }
        return true;
    }

    QSqlDatabase db() const { return m_bd->database(); }
    testsupport::Engine motor() const { return m_bd->engine(); }
    data::OConexionBasedatos &conexion() { return m_conexion; }
    common::ProgramContext &contexto() { return m_contexto; }
    const testsupport::ScratchFolders &carpetas() const { return m_carpetas; }

private:
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    std::unique_ptr<testsupport::TestDatabase> m_bd;
    data::OConexionBasedatos m_conexion;
};

// The key column of a table of the clean-up.
inline QString claveDe(const QString &tabla)
{
    if (tabla == QLatin1String("empresas"))
        return QStringLiteral("idempresa");
    for (const data::TablaLimpieza &l : data::tablasLimpieza()) {
        if (l.tabla == tabla)
            return l.clave.toString();
    }
    return QStringLiteral("idestructuradecostesvariables");
}

// One row of `tabla` with its key, company and model (`idanomodelo` in
// `modelo`, `idano` elsewhere, none in `anomodelo`, whose key is the
// model; a Null company when `empresa` is a null value).
inline bool fila(const QSqlDatabase &db, const QString &tabla, qint64 clave, const QVariant &empresa,
                 qint64 modelo)
{
    if (tabla == QLatin1String("anomodelo"))
        return ejecutar(db, QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (?, ?)"),
                        { clave, empresa });
    const QString columnaModelo
        = tabla == QLatin1String("modelo") ? QStringLiteral("idanomodelo") : QStringLiteral("idano");
    return ejecutar(db,
                    QStringLiteral("INSERT INTO %1 (%2, idempresa, %3) VALUES (?, ?, ?)")
                        .arg(tabla, claveDe(tabla), columnaModelo),
                    { clave, empresa, modelo });
}

// The case: companies 1 and 3; mod201p4 rows of companies 1, 2, 2, 4;
// mod201p5 of 3; contablebalance of 5; dinamico of 2; graficos of 1;
// contablebpgc of 2; modelo of 4, 4; models (1, 11), (2, 22), (4, 44) and
// cost-structure rows of models 22, 22, 44, 11, 11. Ten rows are orphans;
// contablepyg and graficosevolucion stay empty.
inline bool llenarCaso(const QSqlDatabase &db)
{
    bool ok = ejecutar(db, QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (1, 'Uno')"))
        && ejecutar(db, QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (3, 'Tres')"));
    struct Fila
    {
        const char *tabla;
        qint64 empresa;
        qint64 modelo;
    };
    static constexpr Fila kFilas[] = {
        { "mod201p4", 1, 11 },
        { "mod201p4", 2, 22 },
        { "mod201p4", 2, 22 },
        { "mod201p4", 4, 44 },
        { "mod201p5", 3, 33 },
        { "contablebalance", 5, 55 },
        { "dinamico", 2, 22 },
        { "graficos", 1, 11 },
        { "contablebpgc", 2, 22 },
        { "modelo", 4, 44 },
        { "modelo", 4, 44 },
        { "anomodelo", 1, 11 },
        { "anomodelo", 2, 22 },
        { "anomodelo", 4, 44 },
        { "estructuradecostesvariables", 2, 22 },
        { "estructuradecostesvariables", 2, 22 },
        { "estructuradecostesvariables", 4, 44 },
        { "estructuradecostesvariables", 1, 11 },
        { "estructuradecostesvariables", 1, 11 },
    };
    qint64 clave = 100;
    for (const Fila &f : kFilas) {
        const QString tabla = QString::fromLatin1(f.tabla);
        // A model's key is its own number.
        const qint64 k = tabla == QLatin1String("anomodelo") ? f.modelo : ++clave;
        ok = ok && fila(db, tabla, k, f.empresa, f.modelo);
    }
    return ok;
}

// The keys of a table's rows, in key order.
inline QList<qint64> claves(const QSqlDatabase &db, const QString &tabla)
{
    QSqlQuery q(db);
    QList<qint64> lista;
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(claveDe(tabla), tabla)))
        return { -1 };
    while (q.next())
        lista << q.value(0).toLongLong();
    return lista;
}

// Every row of every table, as text.
inline QStringList todo(const QSqlDatabase &db)
{
    QStringList filas;
    for (const QString &tabla : tablasPrograma())
        filas << tabla << datatest::contenido(db, tabla);
    return filas;
}

} // namespace limpiezatest
