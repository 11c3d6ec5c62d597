// Every help icon of halvex's windows finds its text in halvex's installed
// help database: the icons are each window's labels "ayuda(N)", their key
// the window's name + "_?". Every analysis type of the catalogue has its
// help too.
#include "common/messageservice.h"
#include "common/tests/support/widgetsmain.h"
#include "common/uniformsource.h"
#include "data/widgets/frm_email.h"
#include "installdata/tests/builtfile.h"
#include "strategic/ui/entradaestados.h"
#include "strategic/ui/widgets/definirdpsfrm.h"
#include "strategic/ui/widgets/introducirdatosfrm1.h"
#include "strategic/ui/widgets/politicasestrategicas.h"
#include "strategic/ui/widgets/politicasestrategicasdpsfrm.h"
#include "workspace/widgets/definirinformefrm.h"
#include "workspace/widgets/tests/principalfixture.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

QString instalado(const QString &fragmento)
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation/") + fragmento;
}

// The (index, key) of every help icon of a window.
QList<QPair<int, QString>> iconos(const QWidget &ventana)
{
    static const QRegularExpression nombre(QStringLiteral("^ayuda\\((\\d+)\\)$"));
    QList<QPair<int, QString>> lista;
    for (const QLabel *icono : ventana.findChildren<QLabel *>()) {
        const QRegularExpressionMatch m = nombre.match(icono->objectName());
        if (m.hasMatch())
            lista.append({ m.captured(1).toInt(), ventana.objectName() + QStringLiteral("_?") });
    }
    return lista;
}

bool tieneTexto(const QSqlDatabase &db, int idayuda, const QString &formulario)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT texto FROM ayuda WHERE idayuda = ? AND nombreformulario = ?"));
    q.addBindValue(idayuda);
    q.addBindValue(formulario);
    return q.exec() && q.next() && !q.value(0).toString().trimmed().isEmpty();
}

} // namespace

class TestAyudasHalvex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cadaIconoTieneSuAyuda()
    {
        VENNICK_OPEN_TEST_DATABASE(t);
        espaciotest::Principal entorno;
        QString error;
        QVERIFY2(entorno.prepararBase(std::move(t), &error), qPrintable(error));
        espaciotest::SesionPrueba sesion;
        entorno.abrir(common::ProgramId::Halvex, &sesion);
        common::ProgramContext &contexto = entorno.contexto();
        data::OConexionBasedatos &conexion = entorno.conexion();

        QWidget propietario;
        std::vector<std::unique_ptr<QWidget>> ventanas;
        ventanas.push_back(std::make_unique<workspace::DefinirInformeFRM>(contexto, conexion, conexion));
        ventanas.push_back(std::make_unique<data::frm_EMail>());
        ventanas.push_back(std::make_unique<strategic::PoliticasEstrategicas>(conexion, &propietario));
        ventanas.push_back(std::make_unique<strategic::PoliticasEstrategicasDPS_FRM>(conexion, &propietario));
        ventanas.push_back(std::make_unique<strategic::DefinirDPS_FRM>(conexion, &propietario));
        strategic::EntradaEstados::Entradas entradas {
            conexion, conexion, *common::messages(), common::fixedSeedSource(), contexto.programa(), nullptr
        };
        ventanas.push_back(std::make_unique<strategic::IntroducirDatosFRM1>(
            std::make_unique<strategic::EntradaEstados>(entradas), &propietario));

        QList<QPair<int, QString>> todos = iconos(entorno.ventana());
        QVERIFY2(!todos.isEmpty(), "the workspace window has no help icons");
        for (const auto &ventana : ventanas) {
            const QList<QPair<int, QString>> suyos = iconos(*ventana);
            QVERIFY2(!suyos.isEmpty(),
                     qPrintable(ventana->objectName() + QStringLiteral(" has no help icons")));
            todos += suyos;
        }

        BuiltFile ayuda(instalado(QStringLiteral("datoslocales/halvex/h2008")));
        QVERIFY2(ayuda.ok(), "halvex's help database is not built");
        QStringList faltan;
        for (const auto &[indice, formulario] : todos) {
            if (!tieneTexto(ayuda.db(), indice, formulario))
                faltan << QStringLiteral("%1 %2").arg(formulario).arg(indice);
        }
        QVERIFY2(faltan.isEmpty(), qPrintable(faltan.join(QStringLiteral(", "))));
        entorno.cerrar();
    }

    void cadaTipoDeAnalisisTieneSuAyuda()
    {
        QStringList tipos;
        {
            BuiltFile catalogo(instalado(QStringLiteral("datoslocales/halvex/a2008.xel")));
            QVERIFY2(catalogo.ok(), "halvex's catalogue is not built");
            QSqlQuery q(catalogo.db());
            QVERIFY(
                q.exec(QStringLiteral("SELECT DISTINCT idtipoanalisis FROM analisis WHERE posicion > 0")));
            while (q.next())
                tipos << q.value(0).toString();
        }
        if (tipos.isEmpty())
            QSKIP("halvex's catalogue of analyses is not written yet");
        BuiltFile ayuda(instalado(QStringLiteral("datoslocales/halvex/h2008")));
        QVERIFY(ayuda.ok());
        for (const QString &tipo : std::as_const(tipos))
            QVERIFY2(tieneTexto(ayuda.db(), tipo.toInt(), QStringLiteral("TipoAnalisis_?")),
                     qPrintable(tipo));
    }
};

VENNICK_TEST_WIDGETS_MAIN(TestAyudasHalvex)
#include "tst_ayudashalvex.moc"
