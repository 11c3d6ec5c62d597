// Every help icon of quintara's windows finds its text in quintara's
// installed help database: the icons are each window's labels "ayuda(N)",
// their key the window's name + "_?". Every analysis type of the catalogue
// has its help too.
#include "common/messageservice.h"
#include "common/tests/support/widgetsmain.h"
#include "data/widgets/frm_email.h"
#include "installdata/tests/builtfile.h"
#include "valuation/ui/widgets/finalidadinformefrm.h"
#include "valuation/ui/widgets/introducirdatosfrm.h"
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

class TestAyudasQuintara : public QObject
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
        entorno.abrir(common::ProgramId::Quintara, &sesion);
        common::ProgramContext &contexto = entorno.contexto();
        data::OConexionBasedatos &conexion = entorno.conexion();
        const QString carpeta = instalado(QString());

        QWidget propietario;
        std::vector<std::unique_ptr<QWidget>> ventanas;
        ventanas.push_back(std::make_unique<workspace::DefinirInformeFRM>(contexto, conexion, conexion));
        ventanas.push_back(std::make_unique<data::frm_EMail>());
        ventanas.push_back(std::make_unique<valuation::IntroducirdatosFRM>(conexion, *common::messages(),
                                                                           carpeta, &propietario));
        ventanas.push_back(std::make_unique<valuation::FinalidadInformeFRM>(conexion, *common::messages(),
                                                                            carpeta, &propietario));

        QList<QPair<int, QString>> todos = iconos(entorno.ventana());
        QVERIFY2(!todos.isEmpty(), "the workspace window has no help icons");
        for (const auto &ventana : ventanas) {
            const QList<QPair<int, QString>> suyos = iconos(*ventana);
            QVERIFY2(!suyos.isEmpty(),
                     qPrintable(ventana->objectName() + QStringLiteral(" has no help icons")));
            todos += suyos;
        }

        BuiltFile ayuda(instalado(QStringLiteral("datoslocales/quintara/h2008")));
        QVERIFY2(ayuda.ok(), "quintara's help database is not built");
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
            BuiltFile catalogo(instalado(QStringLiteral("datoslocales/quintara/a2008.xel")));
            QVERIFY2(catalogo.ok(), "quintara's catalogue is not built");
            QSqlQuery q(catalogo.db());
            QVERIFY(
                q.exec(QStringLiteral("SELECT DISTINCT idtipoanalisis FROM analisis WHERE posicion > 0")));
            while (q.next())
                tipos << q.value(0).toString();
        }
        if (tipos.isEmpty())
            QSKIP("quintara's catalogue of analyses is not written yet");
        BuiltFile ayuda(instalado(QStringLiteral("datoslocales/quintara/h2008")));
        QVERIFY(ayuda.ok());
        QStringList faltan;
        for (const QString &tipo : std::as_const(tipos)) {
            if (!tieneTexto(ayuda.db(), tipo.toInt(), QStringLiteral("TipoAnalisis_?")))
                faltan << tipo;
        }
        QVERIFY2(
            faltan.isEmpty(),
            qPrintable(QStringLiteral("analysis types without help: ") + faltan.join(QStringLiteral(", "))));
    }
};

VENNICK_TEST_WIDGETS_MAIN(TestAyudasQuintara)
#include "tst_ayudasquintara.moc"
