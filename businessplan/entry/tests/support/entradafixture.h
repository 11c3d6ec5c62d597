#pragma once

// The wizard's data sources for the entry's tests: the program database of
// the engine under test with every plan table the opening binds, the
// shipped terms, expense concepts and model texts (loaded from their content
// file, as the build and the creation run load them), a company; a copy of
// merovane's local report database with the payroll tables of the tests and
// a copy of its local help database.
#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/tests/support/lineasfixture.h"
#include "data/cargafilas.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/programfixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace entradatest {

// The company of the fixture's models, a name with accents and a comma.
inline const QString kEmpresa = QStringLiteral("Ñandú Diseño, S.L.");
inline constexpr qint64 kIdempresa = lineastest::MundoLineas::idempresa;
// A company whose name is Null.
inline constexpr qint64 kIdempresaSinNombre = 8009;

inline QString contenidoMerovane(const QString &relativa)
{
    return datatest::sourceFile(QStringLiteral("installdata/content/merovane/") + relativa);
}

// A copy of an installed local database of merovane and a desktop database
// object on it.
class CopiaLocal
{
public:
    CopiaLocal(const QString &carpeta, const QString &nombre)
    {
        static int n = 0;
        m_ruta = carpeta + QStringLiteral("/%1-entrada-%2").arg(nombre).arg(++n);
        QFile::remove(m_ruta);
        m_ok = QFile::copy(qEnvironmentVariable("VENNICK_BUILD_DIR")
                               + QStringLiteral("/installation/datoslocales/merovane/") + nombre,
                           m_ruta)
            && QFile::setPermissions(m_ruta, QFile::ReadOwner | QFile::WriteOwner);
        m_conexion.Eventos = false;
        m_conexion.setAccess(true);
        m_conexion.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        m_conexion.BaseDatos_NombreBaseDatos = m_ruta;
        m_ok = m_ok && m_conexion.ConexionPersistente().isOpen();
    }
    ~CopiaLocal() { m_conexion.ConexionPersistenteCerrar(); }
    CopiaLocal(const CopiaLocal &) = delete;
    CopiaLocal &operator=(const CopiaLocal &) = delete;

    bool ok() const { return m_ok; }
    data::OConexionBasedatos &conexion() { return m_conexion; }
    QSqlDatabase db() { return m_conexion.ConexionPersistente(); }

private:
    QString m_ruta;
    bool m_ok = false;
    data::OConexionBasedatos m_conexion;
};

// The world of the tests, prepared by LINEAS_PREPARAR as the staff and
// expense fixture is.
class MundoEntrada
{
public:
    bool preparar(QString *why, bool *sinServidor)
    {
        if (!m_lineas.preparar(why, sinServidor))
            return false;
        const testsupport::Engine motor = m_lineas.mundo().motor();
        for (const QString &tabla :
             { QStringLiteral("mobe_formascobroypago"), QStringLiteral("mobe_descripciones"),
               QStringLiteral("empresas"), QStringLiteral("cuerpoanalisis") }) {
            if (!datatest::crearTablaEsquema(db(), motor, tabla, why))
                return false;
        }
        // The script's own rows of the terms table.
        static const QRegularExpression filas(QStringLiteral("^INSERT INTO mobe_formascobroypago .*;$"),
                                              QRegularExpression::MultilineOption);
        auto it = filas.globalMatch(datatest::esquemaPrograma(motor));
        int terminos = 0;
        while (it.hasNext()) {
            QString sentencia = it.next().captured(0);
            sentencia.chop(1);
            if (!datatest::ejecutar(db(), sentencia, {}, why))
                return false;
            ++terminos;
        }
        if (terminos != 4) {
            *why = QStringLiteral("the schema script gives %1 payment terms").arg(terminos);
            return false;
        }
        QSqlDatabase d = db();
        if (!data::cargarFilas(d, contenidoMerovane(QStringLiteral("informe/plan.filas")), why))
            return false;
        if (!plantest::insertar(
                db(), QStringLiteral("empresas"),
                { { QStringLiteral("idempresa"), kIdempresa }, { QStringLiteral("nombre"), kEmpresa } }, why)
            || !plantest::insertar(db(), QStringLiteral("empresas"),
                                   { { QStringLiteral("idempresa"), kIdempresaSinNombre },
                                     { QStringLiteral("nombre"), QVariant(QMetaType::fromType<QString>()) } },
                                   why))
            return false;
        m_informes = std::make_unique<lineastest::InformesNomina>(m_lineas.mundo().carpetaInstalacion());
        m_ayuda
            = std::make_unique<CopiaLocal>(m_lineas.mundo().carpetaInstalacion(), QStringLiteral("h2008"));
        if (!m_informes->ok() || !m_ayuda->ok()) {
            *why = QStringLiteral("the local databases could not be copied");
            return false;
        }
        return m_informes->escribir(lineastest::Constantes(), lineastest::tramosGenerales(), why);
    }

    std::unique_ptr<businessplan::EntradaPlan> entrada(bool conAyuda = true)
    {
        return std::make_unique<businessplan::EntradaPlan>(businessplan::EntradaPlan::Entradas {
            programa(), m_informes->conexion(), conAyuda ? &m_ayuda->conexion() : nullptr, mensajes() });
    }

    // An entry opened on a new model of the fixture's company; null, with
    // the reason in *error, when the opening fails.
    std::unique_ptr<businessplan::EntradaPlan> abierta(qint64 *idano, QString *error)
    {
        *idano = nuevoModelo();
        auto e = entrada();
        if (!e->Inicializar(kIdempresa, *idano, error))
            e.reset();
        return e;
    }

    lineastest::MundoLineas &lineas() { return m_lineas; }
    QSqlDatabase db() const { return m_lineas.db(); }
    testsupport::Engine motor() { return m_lineas.mundo().motor(); }
    data::OConexionBasedatos &programa() { return m_lineas.programa(); }
    common::ScopedMessageRecorder &mensajes() { return m_lineas.mensajes(); }
    CopiaLocal &ayuda() { return *m_ayuda; }
    data::OConexionBasedatos &informes() { return m_informes->conexion(); }
    qint64 nuevoModelo() { return m_lineas.nuevoModelo(); }

    qint64 cuenta(const QString &tabla, qint64 idano)
    {
        return datatest::primerValor(
                   db(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE idano = ?").arg(tabla), { idano })
            .toLongLong();
    }

private:
    lineastest::MundoLineas m_lineas;
    std::unique_ptr<lineastest::InformesNomina> m_informes;
    std::unique_ptr<CopiaLocal> m_ayuda;
};

} // namespace entradatest
