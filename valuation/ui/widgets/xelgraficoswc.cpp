/*
 * Writes categories, names and values into a sheet, binds their cell ranges into a chart record,
 * and repaints the picture from that record after each change. Inicializar sets the origin; then
 * columns, rows and data must be added in that order, since the cursors UltimaColumna and
 * UltimaFila decide where each one lands. CrearGrafico turns the cursors into ranges, and the
 * styling calls then change the record and end in redibujar(), which reads the values from the
 * sheet again. Errors travel as exceptions up to silenciosamente, which drops them, so the steps
 * before the failure stay done.
 */
#include "valuation/ui/widgets/xelgraficoswc.h"

#include "charts/xelgraficoschartdirector.h"
#include "common/messageservice.h"
#include "common/vbconvert.h"
#include "common/vberror.h"

#include <QStandardItemModel>

#include <cmath>
#include <stdexcept>

namespace valuation {

namespace {

// A cell named as "B4": its row and column from 1.
struct Celda
{
    qint32 fila = 0;
    qint32 columna = 0;
};

// Reads exactly one column letter followed by the row: "C6" gives row 6, column 3. "AB4" fails
// because "B4" is not a number, and so does an end without a letter, which is what rango()
// produces once a column lies past "Z".
Celda leerCelda(const QString &texto)
{
    if (texto.size() < 2 || !texto.at(0).isLetter())
        throw common::VbError::subscriptOutOfRange();
    bool ok = false;
    const qint32 fila = texto.mid(1).toInt(&ok);
    if (!ok)
        throw common::VbError::subscriptOutOfRange();
    return { fila, qint32(texto.at(0).toUpper().unicode() - u'A') + 1 };
}

// Runs a step and swallows what derives from std::exception; nothing is rolled back. A statement
// placed after a throwing one is skipped, so the order inside each step decides what remains after
// an error.
template<typename F> void silenciosamente(F &&paso)
{
    try {
        paso();
    } catch (const std::exception &) { }
}

} // namespace

QString XelGraficosWC::Letra2Columna(qint32 Col)
{
    // Too many columns is reported and not thrown, so the caller goes on with empty text in place
    // of the letter.
    if (Col > 26) {
        common::msgBox(QStringLiteral("Muchos datos en la serie, sólo se admiten 26 valores."),
                       common::vbCritical);
        return {};
    }
    if (Col <= 0)
        return {};
    // Column 3 gives 'A' + 3 - 1, which is "C".
    return QString(QChar(u'A' + Col - 1));
}

void XelGraficosWC::Inicializar(QStandardItemModel *hojaDatos, charts::PictureSink *grafico, qint32 PF,
                                qint32 PC)
{
    // Both pointers are kept as given and never deleted here, so the caller must keep the sheet
    // and the viewer alive while the chart is in use. Neither the sheet nor the record is cleared.
    hoja = hojaDatos;
    Grafico = grafico;
    PrimeraColumna = PC;
    primerFila = PF;
    // UltimaColumna is the next free column, one past the last category, while UltimaFila is the
    // last row in use, at first the category row. With PF = 3 and PC = 2 they start at 2 and 4.
    UltimaColumna = PC;
    UltimaFila = PF + 1;
}

void XelGraficosWC::escribir(qint32 fila, qint32 columna, const QVariant &valor)
{
    if (!hoja || fila < 1 || columna < 1)
        throw common::VbError::subscriptOutOfRange();
    // The model must grow first: index() outside its size is invalid, and setData() on an invalid
    // index stores nothing. The size only ever grows here.
    if (hoja->rowCount() < fila)
        hoja->setRowCount(fila);
    if (hoja->columnCount() < columna)
        hoja->setColumnCount(columna);
    hoja->setData(hoja->index(fila - 1, columna - 1), valor);
}

void XelGraficosWC::BorrarDatos()
{
    silenciosamente([&] {
        if (!hoja)
            throw common::VbError::subscriptOutOfRange();
        // The sheet, the record and the picture are emptied, but the cursors stay where they were;
        // Inicializar puts them back to the start.
        hoja->clear();
        registro = {};
        if (Grafico)
            Grafico->setPicture(QImage());
    });
}

void XelGraficosWC::AñadirColumna(const QString &NombreCol)
{
    silenciosamente([&] {
        // UltimaFila is the category row only until the first AñadirFila, so all the columns have
        // to come before it. The cursor moves after the write, so a failed write does not count a
        // column.
        escribir(UltimaFila, UltimaColumna, NombreCol);
        ++UltimaColumna;
    });
}

void XelGraficosWC::AñadirFila(const QString &NombreFila)
{
    silenciosamente([&] {
        // The name goes one column left of the values, so PrimeraColumna must be at least 2. With
        // 1 the column would be 0, escribir throws and the series is not counted.
        escribir(UltimaFila + 1, PrimeraColumna - 1, NombreFila);
        ++UltimaFila;
    });
}

void XelGraficosWC::AñadirDatos(const QString &Datos)
{
    silenciosamente([&] {
        const QStringList series = Datos.split(QLatin1Char('#'));
        // The cursors, not the text, set how much is read: series or values beyond them are
        // ignored, and a missing one ends the whole write with the earlier cells kept.
        for (qint32 j = 0; j < NumSeries(); ++j) {
            if (j >= series.size())
                throw common::VbError::subscriptOutOfRange();
            const QStringList partes = series.at(j).split(QLatin1Char('@'));
            for (qint32 i = 0; i < UltimaColumna - PrimeraColumna; ++i) {
                if (i >= partes.size())
                    throw common::VbError::subscriptOutOfRange();
                // Since j counts from 0, the first series lands in row PF + 2, below the category
                // row: row 5 for PF = 3.
                escribir(primerFila + j + 2, PrimeraColumna + i, common::CCur(partes.at(i)).toDouble());
            }
        }
    });
}

qint32 XelGraficosWC::NumSeries() const
{
    // The category row is not a series, hence the extra 1: after Inicializar with PF = 3,
    // UltimaFila is 4 and the count is 0.
    return UltimaFila - primerFila - 1;
}

QString XelGraficosWC::rango(qint32 fila) const
{
    // UltimaColumna is one past the end, so 1 is taken off: columns 2 and 4 with row 5 give
    // "B5:C5". With no categories the result is "B5:A5", which the loops over columns read as
    // empty.
    return Letra2Columna(PrimeraColumna) + QString::number(fila) + QLatin1Char(':')
        + Letra2Columna(UltimaColumna - 1) + QString::number(fila);
}

void XelGraficosWC::CrearGrafico()
{
    silenciosamente([&] {
        if (!hoja)
            throw common::VbError::subscriptOutOfRange();
        // Starts from a blank record, so colours, labels, series types and the axis maximum set
        // earlier are lost; styling has to come after this call.
        registro = {};
        Serie primera;
        primera.rangoCategorias = rango(primerFila + 1);
        // One entry goes in before the loop, so a chart without series still has its categories to
        // draw.
        registro.series.append(primera);
        for (qint32 k = 1; k <= NumSeries(); ++k) {
            // This reference is good only until the append at the end of the round, which may move
            // the list's memory; do not use it after that.
            Serie &s = registro.series.last();
            const qint32 fila = primerFila + k + 1;
            s.nombre = hoja->data(hoja->index(fila - 1, PrimeraColumna - 2)).toString();
            s.rangoValores = rango(fila);
            // The next entry is added only when another series follows, so the record ends with
            // NumSeries() entries, or one if there are none.
            if (k < NumSeries()) {
                Serie siguiente;
                siguiente.rangoCategorias = primera.rangoCategorias;
                registro.series.append(siguiente);
            }
        }
        redibujar();
    });
}

XelGraficosWC::Serie &XelGraficosWC::serie(qint32 indice)
{
    // Series are counted from 0 here, although the sheet layout counts them from 1. The reference
    // returned lasts only while the series list is not changed.
    if (indice < 0 || indice >= registro.series.size())
        throw common::VbError::subscriptOutOfRange();
    return registro.series[indice];
}

const XelGraficosWC::Serie &XelGraficosWC::serie(qint32 indice) const
{
    return const_cast<XelGraficosWC *>(this)->serie(indice);
}

// The values of a series' range; an empty cell or text counts as 0.
QList<double> XelGraficosWC::valores(const Serie &s) const
{
    QList<double> v;
    if (!hoja || s.rangoValores.isEmpty())
        return v;
    const QStringList extremos = s.rangoValores.split(QLatin1Char(':'));
    if (extremos.size() != 2)
        throw common::VbError::subscriptOutOfRange();
    const Celda desde = leerCelda(extremos.at(0));
    const Celda hasta = leerCelda(extremos.at(1));
    // Only the row of the first cell counts, so a range is read as a single row. If the end lies
    // before the start, the list stays empty.
    for (qint32 c = desde.columna; c <= hasta.columna; ++c)
        v.append(hoja->data(hoja->index(desde.fila - 1, c - 1)).toDouble());
    return v;
}

common::Currency XelGraficosWC::GetValorMinimo() const
{
    // A start value far above ordinary data; if no point lowers it, the last line turns it into 0.
    double minimo = 92233720368.0;
    try {
        for (const Serie &s : registro.series) {
            for (double v : valores(s)) {
                // Comparing with the rounded minimum loses nothing: after -0.5 has set it to -1, a
                // value of -0.7 is not below -1 and would round to the same number.
                if (v < minimo)
                    minimo = std::floor(v);
            }
        }
    } catch (const std::exception &) {
        return common::Currency::fromDouble(minimo);
    }
    return common::Currency::fromDouble(minimo > 0 ? 0 : minimo);
}

void XelGraficosWC::ColorSerieCondicional(qint32 indice, qint32 ValorLimite, qint32 ColorSuperior,
                                          qint32 ColorInferior)
{
    silenciosamente([&] {
        Serie &s = serie(indice);
        // The colours are worked out from the sheet as it is now. Values changed later keep these
        // colours until the rule is applied again.
        const QList<double> v = valores(s);
        s.colorPunto.resize(v.size());
        for (qsizetype i = 0; i < v.size(); ++i)
            s.colorPunto[i] = charts::Color(v.at(i) > ValorLimite ? ColorSuperior : ColorInferior);
        redibujar();
    });
}

void XelGraficosWC::ColorSerieCondicionalCompararOtraSerie(qint32 SerieLimite, qint32 indice,
                                                           qint32 ColorSuperior, qint32 ColorInferior)
{
    silenciosamente([&] {
        Serie &coloreada = serie(SerieLimite);
        const QList<double> limite = valores(coloreada);
        const QList<double> otra = valores(serie(indice));
        // The series with the higher index sets how many points are compared. If the two lengths
        // differ, the check in the loop stops before the redraw, and colours already set remain.
        const QList<double> &mayor = SerieLimite < indice ? otra : limite;
        coloreada.colorPunto.resize(limite.size());
        for (qsizetype i = 0; i < mayor.size(); ++i) {
            if (i >= limite.size() || i >= otra.size())
                throw common::VbError::subscriptOutOfRange();
            coloreada.colorPunto[i]
                = charts::Color(limite.at(i) > otra.at(i) ? ColorSuperior : ColorInferior);
        }
        redibujar();
    });
}

void XelGraficosWC::Punto(qint32 punto, qint32 indice, qint32 ColorPuntoInterior, qint32, bool MostrarValor,
                          bool)
{
    silenciosamente([&] {
        Serie &s = serie(indice);
        const QList<double> v = valores(s);
        // The point is checked before the record is touched, so a wrong one changes nothing.
        if (punto < 0 || punto >= v.size())
            throw common::VbError::subscriptOutOfRange();
        // Resizing keeps the colours and labels of other points; new places start without a colour
        // and without a label.
        s.colorPunto.resize(v.size());
        s.etiquetaPunto.resize(v.size());
        s.colorPunto[punto] = charts::Color(ColorPuntoInterior);
        // This acts on the whole series, not just the point, but it shows only when the series is
        // drawn as a line.
        s.colorLinea = 0x000000;
        s.etiquetaPunto[punto] = MostrarValor && v.at(punto) != 0;
        redibujar();
    });
}

void XelGraficosWC::ValorMaximoY(qint32 maximo)
{
    silenciosamente([&] {
        // An empty record is refused, so CrearGrafico must have run first.
        if (registro.series.isEmpty())
            throw common::VbError::subscriptOutOfRange();
        registro.maximoY = maximo;
        redibujar();
    });
}

void XelGraficosWC::TipoGraficoSerie(qint32 indice, qint32 TipoGrafico, qint32 ColorLinea,
                                     qint32 ColorInterior, bool LineaTendencia)
{
    silenciosamente([&] {
        Serie &s = serie(indice);
        // Checked before the cast, so that a code outside the enum never gets into the record.
        if (TipoGrafico < 0 || TipoGrafico > qint32(TipoSerie::Lineas))
            throw common::VbError::subscriptOutOfRange();
        s.tipo = TipoSerie(TipoGrafico);
        // 0 is the component's automatic colour: black lines.
        s.colorLinea = charts::Color(ColorLinea);
        if (ColorInterior != 0)
            s.colorInterior = charts::Color(ColorInterior);
        else
            s.marcadores = true;
        s.lineaTendencia = LineaTendencia;
        redibujar();
    });
}

// The record through the chart object: the categories as the x labels, bar
// series overlaid in one layer, a data set per point colour.
void XelGraficosWC::redibujar() const
{
    // Without a viewer the operations still update the sheet and the record; only the drawing is
    // left out. A malformed range throws further down, so callers run this inside silenciosamente.
    if (!Grafico || !hoja)
        return;
    charts::XelGraficosChartDirector g;
    g.InicializarGrafico(Grafico, Alto, Ancho, 60, 20, Ancho - 20, Alto - 40, {}, 0xDCF0F0, 0xC8C8C8);
    QStringList texto;
    // Gets an entry for each series, even an empty one, so that index k means the same series here
    // and in the record.
    QList<QList<double>> todos;
    for (const Serie &s : registro.series) {
        QList<double> v = valores(s);
        todos.append(v);
        QStringList partes;
        for (double x : v)
            partes.append(QString::number(x, 'f', 4));
        texto.append(partes.join(QLatin1Char('@')));
    }
    g.AñadirDatos(texto.join(QLatin1Char('#')), 0, 0);
    QStringList categorias;
    // The first series is enough, because CrearGrafico gives the same category range to all of
    // them.
    if (!registro.series.isEmpty()) {
        const QStringList extremos = registro.series.first().rangoCategorias.split(QLatin1Char(':'));
        if (extremos.size() == 2) {
            const Celda desde = leerCelda(extremos.at(0));
            const Celda hasta = leerCelda(extremos.at(1));
            for (qint32 c = desde.columna; c <= hasta.columna; ++c)
                categorias.append(hoja->data(hoja->index(desde.fila - 1, c - 1)).toString());
        }
    }
    g.RotulosX_Enumerados(categorias.join(QLatin1Char('@')));
    if (!g.Grafico)
        return;
    charts::XYChart &c = *g.Grafico;
    c.yAxis().setLabelFormat(QStringLiteral("{value|2}%"));
    // Created at the first bar series and shared by the later ones, which is what makes the bars
    // overlay.
    charts::BarLayer *barras = nullptr;
    for (qsizetype k = 0; k < registro.series.size(); ++k) {
        const Serie &s = registro.series.at(k);
        const QList<double> &v = todos.at(k);
        if (v.isEmpty())
            continue;
        // etiquetaPunto is empty until Punto is called and may be shorter than the values; points
        // beyond its end get no label.
        QStringList etiquetas;
        for (qsizetype i = 0; i < v.size(); ++i)
            etiquetas.append(i < s.etiquetaPunto.size() && s.etiquetaPunto.at(i) ? QStringLiteral("{value}")
                                                                                 : QString());
        if (s.tipo == TipoSerie::Barras) {
            if (!barras)
                barras = &c.addBarLayer(0);
            // The points of one colour form a data set; the others are missing there.
            QList<charts::Color> colores;
            for (qsizetype i = 0; i < v.size(); ++i) {
                const charts::Color color
                    = i < s.colorPunto.size() && s.colorPunto.at(i) ? *s.colorPunto.at(i) : s.colorInterior;
                if (!colores.contains(color))
                    colores.append(color);
            }
            // For the values 4, 5, 6 coloured red, red, green there are two sets: 4, 5, none and
            // none, none, 6. Each keeps the full length so the points stay at their categories,
            // and only the first carries the name, so the series is named once.
            for (qsizetype n = 0; n < colores.size(); ++n) {
                QList<double> parte(v.size(), charts::NoValue);
                for (qsizetype i = 0; i < v.size(); ++i) {
                    const charts::Color color = i < s.colorPunto.size() && s.colorPunto.at(i)
                        ? *s.colorPunto.at(i)
                        : s.colorInterior;
                    if (color == colores.at(n))
                        parte[i] = v.at(i);
                }
                charts::DataSet &set
                    = barras->addDataSet(parte, colores.at(n), n == 0 ? s.nombre : QString());
                set.setDataLabelFormats(etiquetas);
            }
        } else {
            charts::LineLayer &linea = c.addLineLayer();
            linea.setLineWidth(2);
            charts::DataSet &set = linea.addDataSet(v, s.colorLinea, s.nombre);
            set.setDataSymbol(charts::Symbol::Circle, s.marcadores || s.tipo == TipoSerie::Lineas ? 7 : 0,
                              s.colorInterior);
            set.setDataLabelFormats(etiquetas);
        }
        if (s.lineaTendencia)
            c.addTrendLayer({}, v, s.colorInterior);
    }
    // The scale is fixed only once a maximum has been set; its lower end then follows the data, at
    // 0 or below.
    if (registro.maximoY)
        c.yAxis().setLinearScale(GetValorMinimo().toDouble(), *registro.maximoY);
    // Has to come last, so that the layers and the axis scale are part of the picture.
    g.Refrescar();
}

} // namespace valuation
