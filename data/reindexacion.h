#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace data {

class OConexionBasedatos;

// New record keys for a company and its models, chosen by the user so that
// they agree with another database: the company row, every row that carries
// the company's or a model's key, then fresh keys for the rows of the tax-form
// pages and of the two statement tables of the company, the new statement
// keys carried into the pages that point at them. One transaction on the
// shared connection: all of it or nothing.
class Reindexacion
{
public:
    // The steps, in their order; a test may make one fail.
    enum class Paso {
        Empresa, // the company row
        Modelos, // the statements of each model's pass
        ClavesMod201p4,
        ClavesMod201p5,
        ClavesContablePyG,
        ClavesContableBalance,
    };

    enum class Resultado {
        Hecho,
        CodigoEmpresaNoValido,
        CodigoAnoNoValido,
        EmpresaEnUso,
        ModeloEnUso,
        Fallo, // a statement or a key failed: everything rolled back
    };

    struct Entradas
    {
        // The company's current key and its models' keys in their order.
        qint64 idEmpresaAntigua = 0;
        QList<qint64> modelos;
        // The codes as typed: the company's new key and its first model's.
        QString codigoEmpresa;
        QString codigoAno;
        // Told the fresh key of the next model after each model's pass.
        std::function<void(qint64 clave)> claveSiguiente;
        // Tests: a non-empty answer makes that step fail with it.
        std::function<QString(Paso paso)> fallarEn;
    };

    struct Salida
    {
        Resultado resultado = Resultado::Fallo;
        // What the user reads; empty after success.
        QString mensaje;
        // The keys the run gave (after success).
        qint64 idEmpresa = 0;
        QList<qint64> modelos;
    };

    // A table of the live database that carries a company or model key,
    // with the key columns as the catalogue spells them.
    struct TablaConClaves
    {
        QString tabla;
        QString columnaEmpresa; // empty when it has none
        QStringList columnasModelo; // idano, idanomodelo
    };

    static constexpr QStringView TextoCodigoEmpresa
        = u"El código de empresa debe ser un número entero mayor que cero.";
    static constexpr QStringView TextoCodigoAno
        = u"El código de año debe ser un número entero mayor que cero.";
    static constexpr QStringView PrefijoEmpresaEnUso = u"Ya existe una empresa con el código ";
    static constexpr QStringView PrefijoModeloEnUso = u"Ya existe un modelo con el código ";
    static constexpr QStringView PrefijoError = u"Error en Reindexar: ";

    explicit Reindexacion(OConexionBasedatos &conexion);

    Salida ejecutar(const Entradas &entradas);

    // The models of a company (`anomodelo`) ordered by key; none, with the
    // description in *error, after a failure.
    std::optional<QList<qint64>> modelosDeEmpresa(qint64 idEmpresa, QString *error);

    // A typed code: a whole number above 0 that fits 64 bits.
    static std::optional<qint64> leerCodigo(const QString &texto);

    // Every table of the connection's database holding `idempresa`, `idano`
    // or `idanomodelo`, read from the engine's column catalogue, by name. A
    // failed catalogue read gives none, its text in *error.
    static QList<TablaConClaves> tablasConClaves(const QSqlDatabase &db, QString *error = nullptr);

private:
    OConexionBasedatos &m_conexion;
};

} // namespace data
