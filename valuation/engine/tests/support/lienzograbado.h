/*
 * Takes the place of the drawing component in tests: each drawing call becomes an entry with its
 * name and arguments, kept in call order, and a test compares the entries or their texts with what
 * it expects. The drawing overrides go through grabar, which appends to one public list, and the
 * joined text is built when a test asks for it. The two vertical limits are the only drawing
 * state: the setters store and record them, the getters give them back unrecorded. Calls pile up
 * from chart to chart until a test clears the list, because the window lends the same canvas each
 * time.
 */
#pragma once

// A chart canvas that records every call with its arguments, in order, and
// a window that hands it out. Pictures missing on disk raise as the chart
// component does; a save writes a small file in place of the picture.
#include "common/vberror.h"
#include "valuation/engine/chartcanvas.h"
#include "valuation/engine/forecasthost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace valoraciontest {

class LienzoGrabado final : public valuation::ChartCanvas
{
public:
    // Colours are already text in here, since the overrides convert them before recording. The
    // other arguments keep their own type, so a test can take a list of doubles back out and
    // compare single values.
    struct Llamada
    {
        QString nombre;
        QVariantList argumentos;
        // The name and the arguments, blank-separated (colours in hex, lists
        // joined by "|").
        QString texto() const
        {
            // An empty argument still takes its place: it shows as two blanks in a row, or as a
            // blank at the end when it comes last. Expected texts have to carry those blanks.
            QStringList partes { nombre };
            for (const QVariant &a : argumentos)
                partes << comoTexto(a);
            return partes.join(u' ');
        }
    };
    QList<Llamada> llamadas;

    QStringList textos() const
    {
        QStringList t;
        for (const Llamada &l : llamadas)
            t << l.texto();
        return t;
    }
    // The calls of that name, in order.
    QList<Llamada> de(const QString &nombre) const
    {
        QList<Llamada> r;
        for (const Llamada &l : llamadas)
            if (l.nombre == nombre)
                r << l;
        return r;
    }
    // The texts of the calls after the first one named `desde` and before the
    // next one named `hasta`.
    QStringList entre(const QString &desde, const QString &hasta) const
    {
        QStringList r;
        // The end is tested before the append and the start after it, so neither bounding call is
        // in the result. Without a later `hasta` the result runs to the last call, and without
        // `desde` it is empty.
        bool dentro = false;
        for (const Llamada &l : llamadas) {
            if (dentro && l.nombre == hasta)
                break;
            if (dentro)
                r << l.texto();
            if (l.nombre == desde)
                dentro = true;
        }
        return r;
    }

    static QString color(Color c)
    {
        // Pads to six digits, so 0x1000DD and 0x0491FE have the same width; a colour with a
        // transparency byte keeps its eight, as 0xFFFF0000. The upper-casing covers the digits
        // alone and leaves the "0x" as it is.
        return QStringLiteral("0x") + QStringLiteral("%1").arg(c, 6, 16, QLatin1Char('0')).toUpper();
    }

    void InicializarGrafico(qint32 Alto, qint32 Ancho, qint32 X1, qint32 Y1, qint32 X2, qint32 Y2,
                            const QString &Fondo) override
    {
        // Both limits return to their starting values, so a limit set for one chart does not reach
        // the next one drawn on this canvas.
        m_yMaxima = -1e12;
        m_yMinima = 0;
        grabar(QStringLiteral("InicializarGrafico"), { Alto, Ancho, X1, Y1, X2, Y2, Fondo });
    }
    void AñadirDatos(const QString &Valores, qint32 ValorMaximoY, qint32 ValorMinimoY) override
    {
        grabar(QStringLiteral("AñadirDatos"), { Valores, ValorMaximoY, ValorMinimoY });
    }
    void Escala(qint32 serie, bool PonerACeroSiPositivo) override
    {
        grabar(QStringLiteral("Escala"), { serie, PonerACeroSiPositivo });
    }
    void RotulosY_formato(const QString &formato) override
    {
        grabar(QStringLiteral("RotulosY_formato"), { formato });
    }
    void RotulosX_Enumerados(const QStringList &Rotulos) override
    {
        // The braces make the whole list one argument, which comoTexto joins with "|"; the labels
        // are not spread over several arguments.
        grabar(QStringLiteral("RotulosX_Enumerados"), { Rotulos });
    }
    void DibujarSerie_Lineas(qint32 serie, Color ColorPunto, Color ColorLinea, bool DibujarPunto,
                             const QString &formatoLabel) override
    {
        grabar(QStringLiteral("DibujarSerie_Lineas"),
               { serie, color(ColorPunto), color(ColorLinea), DibujarPunto, formatoLabel });
    }
    void DibujarSerie_BarraApilada(qint32 serie, const QString &Nombre, Color ColorSerie, qint32 Metodo,
                                   qint16 Profundidad, bool PositivoNegativo, const QString &formatoLabel,
                                   Color ColorPositivo, Color ColorNegativo) override
    {
        grabar(QStringLiteral("DibujarSerie_BarraApilada"),
               { serie, Nombre, color(ColorSerie), Metodo, Profundidad, PositivoNegativo, formatoLabel,
                 color(ColorPositivo), color(ColorNegativo) });
    }
    void RotularSerie(qint32 serie, const QString &nombre, const QStringList &formatos) override
    {
        grabar(QStringLiteral("RotularSerie"), { serie, nombre, formatos });
    }
    void Dibujar_ZonasResalte_Valores(const QVariant &inferior, const QVariant &Superior, Color ColorZona,
                                      qint32 Transparencia) override
    {
        grabar(QStringLiteral("Dibujar_ZonasResalte_Valores"),
               { inferior, Superior, color(ColorZona), Transparencia });
    }
    double YMaxima() const override { return m_yMaxima; }
    void setYMaxima(double valor) override
    {
        // Stored as well as recorded, so that code which sets the limit and reads it back gets its
        // own figure.
        m_yMaxima = valor;
        grabar(QStringLiteral("setYMaxima"), { valor });
    }
    double YMinima() const override { return m_yMinima; }
    void setYMinima(double valor) override
    {
        m_yMinima = valor;
        grabar(QStringLiteral("setYMinima"), { valor });
    }
    void addTrendLayer(const QList<double> &x, const QList<double> &y, Color c, const QString &name,
                       qint32 depth, qint32 lineWidth) override
    {
        // A list of doubles has no implicit conversion to QVariant, hence fromValue. The type it
        // stores is the one comoTexto looks for.
        grabar(QStringLiteral("addTrendLayer"),
               { QVariant::fromValue(x), QVariant::fromValue(y), color(c), name, depth, lineWidth });
    }
    void addScatterLayer(const QList<double> &x, const QList<double> &y, qint32 size, Color fill,
                         Color edge) override
    {
        grabar(QStringLiteral("addScatterLayer"),
               { QVariant::fromValue(x), QVariant::fromValue(y), size, color(fill), color(edge) });
    }
    void setYAxisLinearScale(double lower, double upper) override
    {
        grabar(QStringLiteral("setYAxisLinearScale"), { lower, upper });
    }
    void loadFreeSurface(const QString &picture) override
    {
        // Recorded before the check, so an attempt to load a missing picture stays in the list
        // although the call then raises.
        grabar(QStringLiteral("loadFreeSurface"), { picture });
        exigir(picture);
    }
    void mergeFreeSurface(qint32 x, qint32 y, qint32 transparency) override
    {
        grabar(QStringLiteral("mergeFreeSurface"), { x, y, transparency });
    }
    void newAngularMeter(qint32 width, qint32 height, Color background, Color border, qint32 raised) override
    {
        grabar(QStringLiteral("newAngularMeter"),
               { width, height, color(background), color(border), raised });
    }
    void loadMeterPicture(const QString &picture) override
    {
        grabar(QStringLiteral("loadMeterPicture"), { picture });
        exigir(picture);
    }
    void setDefaultFonts(const QString &font, const QString &font1) override
    {
        grabar(QStringLiteral("setDefaultFonts"), { font, font1 });
    }
    void setMeter(qint32 x, qint32 y, qint32 radius, double startAngle, double endAngle) override
    {
        grabar(QStringLiteral("setMeter"), { x, y, radius, startAngle, endAngle });
    }
    void dialSetting(qint32 first, qint32 second, Color c, qint32 fourth) override
    {
        grabar(QStringLiteral("dialSetting"), { first, second, color(c), fourth });
    }
    void addValueText(qint32 x, qint32 y, double value, const QString &format, const QString &suffix,
                      const QString &font, double size, Color c, double angle) override
    {
        grabar(QStringLiteral("addValueText"), { x, y, value, format, suffix, font, size, color(c), angle });
    }
    void addPointer(double value, Color fill, Color edge) override
    {
        grabar(QStringLiteral("addPointer"), { value, color(fill), color(edge) });
    }
    void mostrar() override { grabar(QStringLiteral("mostrar"), {}); }
    void GuardarGraficoPNG(const QString &fichero) override
    {
        grabar(QStringLiteral("GuardarGraficoPNG"), { fichero });
        // The folder is made first, since opening a file for writing does not create it. Tests
        // look for the file's existence to tell whether a chart was saved.
        QDir().mkpath(QFileInfo(fichero).absolutePath());
        QFile f(fichero);
        if (f.open(QIODevice::WriteOnly))
            f.write("png");
    }

private:
    static QString comoTexto(const QVariant &a)
    {
        // The types are told apart by exact meta type before the general conversion, because
        // QVariant::toString gives an empty text for a list of doubles.
        if (a.metaType() == QMetaType::fromType<QList<double>>()) {
            QStringList t;
            for (double v : a.value<QList<double>>())
                t << QString::number(v, 'g', 10);
            return t.join(u'|');
        }
        if (a.metaType() == QMetaType::fromType<QStringList>())
            return a.toStringList().join(u'|');
        if (a.metaType() == QMetaType::fromType<bool>())
            return a.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        // Ten significant digits, so 91.6666709 keeps its digits, 4437.5 stays short and 30.0
        // becomes "30".
        if (a.metaType() == QMetaType::fromType<double>())
            return QString::number(a.toDouble(), 'g', 10);
        // Integers and texts end here. So does a variant without a value, which gives an empty
        // text: a highlight zone from 22 with no upper bound reads "22  0xFFCC00 128".
        return a.toString();
    }
    void grabar(const QString &nombre, const QVariantList &argumentos)
    {
        llamadas << Llamada { nombre, argumentos };
    }
    // The component's error for a missing picture.
    static void exigir(const QString &picture)
    {
        if (!QFileInfo::exists(picture))
            throw common::VbError(
                53, QStringLiteral("No se encuentra la imagen '") + picture + QLatin1Char('\''));
    }

    // The same starting values as in InicializarGrafico, for reads made before the first chart is
    // set up; change them together.
    double m_yMaxima = -1e12;
    double m_yMinima = 0;
};

// A window that shows nothing and lends its recording canvas.
class VentanaConLienzo final : public valuation::ForecastHost
{
public:
    // The window owns the canvas and canvas() lends its address, so the window has to outlive
    // whatever draws on it.
    LienzoGrabado lienzo;
    void show() override { }
    void hide() override { }
    void setProgressMaximum(int) override { }
    void setProgressValue(int) override { }
    void processEvents() override { }
    valuation::ChartCanvas *canvas() override { return &lienzo; }
};

} // namespace valoraciontest
