#pragma once

// What the programs' end-to-end report tests and benchmarks share: the
// program schema on the engine under test, a recording list of appended
// blocks, the check that the blocks stand in the finished document in the
// rules' order, the document's HTML without the running numbers of its
// pictures, the template book, the ways out of the data-check list, and the
// report window with its parts timed.
#include "common/tests/support/testdatabase.h"
#include "data/tests/support/programfixture.h"
#include "data/widgets/erroresfrm.h"
#include "installdata/tools/sqlscript.h"
#include "report/editortexto.h"
#include "report/guardarinforme.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "workspace/textoinforme.h"
#include "workspace/widgets/caminoinforme.h"
#include "workspace/widgets/empresas1.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QString>
#include <QTextDocumentFragment>

#include <memory>

namespace recorridotest {

using Clave = QPair<qint64, qint64>; // (group, epigraph)

// A test database on the engine under test with the program schema; null
// with the reason in *why (*sinServidor: the engine's server is missing).
inline std::unique_ptr<testsupport::TestDatabase> basePrograma(QString *why, bool *sinServidor)
{
    std::unique_ptr<testsupport::TestDatabase> base
        = testsupport::TestDatabase::create(testsupport::engineUnderTest(), why);
    *sinServidor = !base;
    if (!base)
        return nullptr;
    const QString esquema = datatest::esquemaPrograma(base->engine());
    if (esquema.isEmpty()) {
        *why = QStringLiteral("the built program schema is missing");
        return nullptr;
    }
    QSqlDatabase db = base->database();
    return installdata::runSqlScript(db, esquema, why) ? std::move(base) : nullptr;
}

class BloquesGrabados final : public workspace::BloquesInforme
{
public:
    QList<Clave> claves;
    void IncluirTextoenInforme(qint64 epigrafe, qint64 idanalisis) override
    {
        claves << Clave(idanalisis, epigrafe);
    }
};

// The real report window of the workspace's last generation; null without one.
inline report::Corvane_AnalisisFRM *ventanaInforme(workspace::Empresas1 &w)
{
    workspace::InformeCamino *informe = w.Analisis();
    return informe ? dynamic_cast<report::Corvane_AnalisisFRM *>(informe->propietarioSuperficie()) : nullptr;
}

// Its document's plain text; empty without one.
inline QString textoDocumento(workspace::Empresas1 &w)
{
    report::Corvane_AnalisisFRM *v = ventanaInforme(w);
    return v ? v->Texto().texto() : QString();
}

// The blocks of the program database's content by key.
inline QMap<Clave, QString> bloques(const QSqlDatabase &db)
{
    QMap<Clave, QString> b;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT idanalisis, epigrafe, analisis FROM cuerpoanalisis"));
    while (q.next())
        b.insert(Clave(q.value(0).toLongLong(), q.value(1).toLongLong()), q.value(2).toString());
    return b;
}

// Copies the files below `desde` to the same places below `hasta`.
inline bool copiarCarpeta(const QString &desde, const QString &hasta)
{
    QDirIterator it(desde, QDir::Files, QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QString fichero = it.next();
        const QString destino = hasta + fichero.mid(desde.size());
        QDir().mkpath(QFileInfo(destino).absolutePath());
        QFile::remove(destino);
        ok = QFile::copy(fichero, destino) && ok;
    }
    return ok;
}

// The text of a block that stays through the merge: its plain text up to the
// first placeholder (or a contents line's stored page number), at most 40
// characters; empty when too short to tell.
inline QString huella(const QString &html)
{
    QString texto = QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
    static const QRegularExpression variable(QStringLiteral("[@#]| \\d+\\.$"));
    const qsizetype corte = texto.indexOf(variable);
    if (corte >= 0)
        texto.truncate(corte);
    texto = texto.left(40).trimmed();
    return texto.size() < 12 ? QString() : texto;
}

// The first block of `claves` whose text is not found in `documento` after
// the one before, named with its text; empty when all stand in order.
inline QString fueraDeOrden(const QString &documento, const QMap<Clave, QString> &textos,
                            const QList<Clave> &claves)
{
    const QString plano = QString(documento).simplified();
    qsizetype desde = 0;
    for (const Clave &c : claves) {
        const QString h = huella(textos.value(c));
        if (h.isEmpty())
            continue;
        const qsizetype at = plano.indexOf(h, desde);
        if (at < 0)
            return QStringLiteral("(%1,%2) not in order: %3").arg(c.first).arg(c.second).arg(h);
        desde = at + h.size();
    }
    return QString();
}

// The document's HTML without the running numbers of its picture resources.
inline QString sinNumerosDeImagen(QString html)
{
    static const QRegularExpression numero(QStringLiteral("\"imagen:\\d+\""));
    return html.replace(numero, QStringLiteral("\"imagen\""));
}

// The template book: every block of the program database's content in key
// order, each under its key and condition, in a report window, written as
// the PDF `nombre` into the build's Testing/informes folder. Its path; empty
// with the fault in *fallo.
inline QString escribirLibroDePlantillas(data::OConexionBasedatos &conexion,
                                         common::ReportVariableStore &variables, const QString &nombre,
                                         QString *fallo)
{
    auto *ventana = new report::Corvane_AnalisisFRM(conexion, conexion, variables);
    QPointer<report::Corvane_AnalisisFRM> guarda = ventana;
    QString fichero;
    ventana->documento().GenerarTodosLosAnalisis = true;
    if (!ventana->documento().cargarTextos()) {
        *fallo = QStringLiteral("the blocks could not be read");
    } else {
        const QList<report::BloqueTexto> textos = ventana->documento().textos();
        for (const report::BloqueTexto &b : textos)
            ventana->IncluirTextoenInforme(b.epigrafe, b.idanalisis);
        const QString documento = ventana->Texto().texto();
        qsizetype desde = 0;
        for (const report::BloqueTexto &b : textos) {
            const QString clave
                = QStringLiteral("IDanalisis:%1 - Epigrafe: %2").arg(b.idanalisis).arg(b.epigrafe);
            desde = documento.indexOf(clave, desde);
            if (desde < 0) {
                *fallo = clave + QStringLiteral(" not in key order");
                break;
            }
        }
        const QString carpeta
            = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/Testing/informes");
        if (desde >= 0 && QDir().mkpath(carpeta)) {
            fichero = carpeta + u'/' + nombre;
            if (!report::guardarPdf(ventana->Texto(), fichero, fallo) || QFileInfo(fichero).size() == 0)
                fichero.clear();
        }
    }
    // A book for review, not a report the user changed: it closes unasked.
    ventana->mostrarPanel(false);
    ventana->descartarCambios();
    ventana->close();
    delete guarda.data();
    return fichero;
}

// Continues from the data-check list a generation of `w` waits on, with the
// report window's panel up: the generation ends with the document `texto`
// (`html` its HTML) that the same run without a list gives. The fault found;
// empty when none.
inline QString continuarComoSinLista(workspace::Empresas1 &w, const QString &texto, const QString &html)
{
    if (!w.generando() || !data::ErroresFRM::hayInstancia() || !data::ErroresFRM::instancia()->isVisible())
        return QStringLiteral("the generation does not wait on the list");
    if (!ventanaInforme(w) || !ventanaInforme(w)->panelVisible())
        return QStringLiteral("the report window does not wait with its panel up");
    Q_EMIT data::ErroresFRM::instancia()->Continuar();
    QCoreApplication::processEvents();
    report::Corvane_AnalisisFRM *v = ventanaInforme(w);
    if (w.generando() || data::ErroresFRM::hayInstancia() || !v || v->panelVisible())
        return QStringLiteral("the generation does not end with the list closed and the panel down");
    if (v->Texto().texto() != texto)
        return QStringLiteral("another text than without the list");
    if (sinNumerosDeImagen(v->Texto().html()) != sinNumerosDeImagen(html))
        return QStringLiteral("another document than without the list");
    return QString();
}

// Leaves the data-check list a generation of `w` waits on, by "Salir y
// revisar" or by the list's title bar: the generation ends and both the list
// and the report window close. The fault found; empty when none.
inline QString salirDeLaLista(workspace::Empresas1 &w, bool porBarraDeTitulo)
{
    workspace::InformeCamino *abierto = w.Analisis();
    QPointer<QWidget> informe = abierto ? dynamic_cast<QWidget *>(abierto->propietarioSuperficie()) : nullptr;
    if (!w.generando() || !informe || !informe->isVisible() || !data::ErroresFRM::hayInstancia())
        return QStringLiteral("the generation does not wait on the list with its report window shown");
    QPointer<data::ErroresFRM> lista = data::ErroresFRM::instancia();
    if (!lista->isVisible())
        return QStringLiteral("the list is not shown");
    if (porBarraDeTitulo)
        lista->close();
    else
        Q_EMIT lista->SaliryRevisar();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (w.generando() || w.Analisis())
        return QStringLiteral("the generation goes on");
    if ((informe && informe->isVisible()) || (lista && lista->isVisible())
        || data::ErroresFRM::hayInstancia())
        return QStringLiteral("a window stays open");
    return QString();
}

// Nanoseconds spent in the calls that a scope covers.
struct Cronometro
{
    qint64 ns = 0;
    struct Tramo
    {
        Cronometro *c;
        QElapsedTimer t;
        explicit Tramo(Cronometro &c)
            : Tramo(&c)
        { }
        // None: nothing is timed.
        explicit Tramo(Cronometro *c)
            : c(c)
        {
            t.start();
        }
        ~Tramo()
        {
            if (c)
                c->ns += t.nsecsElapsed();
        }
    };
    double ms() const { return double(ns) / 1e6; }
};

// The real report window with its parts timed: the merge (tables,
// variables, zero rows), the contents and, where given, the appended blocks
// and the pictures with the page breaks.
class InformeMedido final : public workspace::InformeCamino
{
public:
    struct Tiempos
    {
        Cronometro *combinar = nullptr;
        Cronometro *indice = nullptr;
        Cronometro *bloques = nullptr;
        Cronometro *imagenes = nullptr;
    };
    InformeMedido(std::unique_ptr<workspace::InformeCamino> real, Tiempos tiempos)
        : m(std::move(real))
        , t(tiempos)
    {
        connect(m.get(), &InformeCamino::Descargado, this, &InformeCamino::Descargado);
    }
    void mostrar(QWidget *owner) override { m->mostrar(owner); }
    void descargar() override { m->descargar(); }
    void mostrarPanel(bool v) override { m->mostrarPanel(v); }
    bool cargarCabecera(const QString &f) override { return m->cargarCabecera(f); }
    void setTipoActividad(int a) override { m->setTipoActividad(a); }
    void setTituloPeriodo(const QString &a) override { m->setTituloPeriodo(a); }
    void setIncluirGraficosEvolucion(bool i) override { m->setIncluirGraficosEvolucion(i); }
    void setNombreEmpresa(const QString &n) override { m->setNombreEmpresa(n); }
    void setAnoInforme(int ano) override { m->setAnoInforme(ano); }
    void InsertarFotografia(const QString &p, const QString &f, qint16 x, qint16 y) override
    {
        Cronometro::Tramo tramo(t.imagenes);
        m->InsertarFotografia(p, f, x, y);
    }
    bool reemplazar(const QString &a, const QString &b) override { return m->reemplazar(a, b); }
    bool ReemplazarTexto(const QString &a, const QString &b) override { return m->ReemplazarTexto(a, b); }
    void Combinar_Click(bool s) override
    {
        Cronometro::Tramo tramo(t.combinar);
        m->Combinar_Click(s);
    }
    void SaltosdePagina() override
    {
        Cronometro::Tramo tramo(t.imagenes);
        m->SaltosdePagina();
    }
    void Combinar_Finalizado(bool toc) override
    {
        Cronometro::Tramo tramo(t.indice);
        m->Combinar_Finalizado(toc);
    }
    void limpiarVD() override { m->limpiarVD(); }
    void setMargenes(double a, double b, double c) override { m->setMargenes(a, b, c); }
    void setMargenInferior(double i) override { m->setMargenInferior(i); }
    void setMargenDerecho(double d) override { m->setMargenDerecho(d); }
    void maximizar() override { m->maximizar(); }
    void IncluirTextoHtml(const QString &p, const QString &html) override { m->IncluirTextoHtml(p, html); }
    void CombinarVariasTablas(bool p) override
    {
        Cronometro::Tramo tramo(t.combinar);
        m->CombinarVariasTablas(p);
    }
    void QuitarCerosEnTablasDinamicas() override
    {
        Cronometro::Tramo tramo(t.combinar);
        m->QuitarCerosEnTablasDinamicas();
    }
    void IncluirTextoenInforme(qint64 e, qint64 i) override
    {
        Cronometro::Tramo tramo(t.bloques);
        m->IncluirTextoenInforme(e, i);
    }
    void setZoom(int z) override { m->setZoom(z); }
    common::DrawingSurface *VD() override { return m->VD(); }
    common::TextEditor *Texto() override { return m->Texto(); }
    common::TextEditor *TXHidden() override { return m->TXHidden(); }
    data::Recordset *TextoData() override { return m->TextoData(); }
    common::DrawingSurfaceOwner *propietarioSuperficie() override { return m->propietarioSuperficie(); }

private:
    std::unique_ptr<workspace::InformeCamino> m;
    Tiempos t;
};

} // namespace recorridotest
