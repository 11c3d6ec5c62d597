// The result charts of the valuation: the history charts, the market's
// price-earnings chart, the asset-renewal efficiency chart and the meter.
// They compute their values, data texts, slopes, variables and findings
// here and draw through the canvas of the window (ChartCanvas).
#include "valuation/engine/chartcanvas.h"
#include "valuation/engine/consulta_p.h"
#include "valuation/engine/forecasthost.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/variables_p.h"

#include "common/errortrap.h"
#include "common/findings.h"
#include "common/leastsquares.h"
#include "common/paths.h"
#include "common/reportvariables.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vbformat.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "data/oconexionbasedatos.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

namespace valuation {

namespace {

using Color = ChartCanvas::Color;

constexpr Color kRojo = 0xFF0000;
constexpr Color kVerde = 0x54FF00;
constexpr Color kAmarillo = 0xFFFF00; // the point colour of lines without points
constexpr Color kAzul = 0x0491FE;
constexpr Color kNaranja = 0xFFB500; // trend lines
constexpr Color kAmbar = 0xFFCC00;
constexpr Color kAzulClaro = 0x97E7FB;
constexpr Color kAzulOscuro = 0x1000DD;
constexpr Color kVerdeOscuro = 0x019B1E;
constexpr Color kCian = 0x01FBFB;
constexpr Color kMorado = 0x8B008B; // an upper limit beside a red series
constexpr Color kNinguno = 0xFFFFFFFF;

// The text of the error pendienteDe raises, so it can reach the user when the failing chart
// reports its errors.
const QString kSinTendencia
    = QStringLiteral("La línea de tendencia necesita al menos dos valores de x distintos");

// VB's CStr of a Single: seven significant digits, the exponent form from
// 1E+07 up and below 0.0001.
QString textoSingle(float f)
{
    // The Single is widened exactly, so rounding to seven digits starts from the true stored
    // value: 0.1f widens to 0.100000001490116... and comes back as 0.1.
    const double v = double(f);
    // Zero and non-finite values leave early because they have no mantissa and exponent to split.
    // Negative zero equals 0, so it also becomes plain 0.
    if (v == 0 || !std::isfinite(v))
        return common::CStr(v == 0 ? 0.0 : v);
    char buf[40];
    const double a = std::abs(v);
    // 12345678 is printed as 1.234568e+07. The mantissa 1.234568 goes through CStr and the
    // exponent 7 is padded to two digits, giving E+07 after it.
    if (a >= 1e7 || a < 1e-4) {
        std::snprintf(buf, sizeof buf, "%.6e", v);
        const QString texto = QString::fromLatin1(buf);
        const qsizetype e = texto.indexOf(u'e');
        const double mantisa = texto.left(e).toDouble();
        // toInt takes the sign and drops the leading zero, so "+07" is 7 and "-05" is -5. The sign
        // is written again by hand below, hence the absolute value.
        const int exponente = texto.mid(e + 1).toInt();
        return common::CStr(mantisa) + (exponente < 0 ? QStringLiteral("E-") : QStringLiteral("E+"))
            + QStringLiteral("%1").arg(std::abs(exponente), 2, 10, QLatin1Char('0'));
    }
    // In this range %g stays in fixed notation. Reading the text back as a Double and passing it
    // to CStr leaves the final spelling of the number to CStr.
    std::snprintf(buf, sizeof buf, "%.7g", v);
    return common::CStr(QString::fromLatin1(buf).toDouble());
}

// A mean as the data text carries it: rounded to four decimals.
QString textoMedia(double media)
{
    // Rounding a tiny negative mean such as -0.00001 gives negative zero. Adding 0.0 turns it into
    // plain 0, so no "-0" gets into the data text.
    return common::CStr(common::roundHalfEven(media, 4) + 0.0);
}

QString textoNumero(double v)
{
    return common::CStr(v + 0.0); // no "-0"
}

// A column's number; a Null is VB's invalid use of Null.
double numero(const QSqlRecord &fila, const char *columna)
{
    return common::CDbl(fila.value(QLatin1String(columna)));
}

// A column's number, a Null counting as 0.
double numeroOCero(const QSqlRecord &fila, const char *columna)
{
    const QVariant v = fila.value(QLatin1String(columna));
    return common::isNullValue(v) ? 0.0 : common::CDbl(v);
}

// Whether a stored column is 0; none for a Null, which no check compares.
std::optional<bool> esCero(const QSqlRecord &fila, const char *columna)
{
    // The Null test has to come before CDbl, which raises an error on a Null. Callers must test
    // the optional before they read it.
    const QVariant v = fila.value(QLatin1String(columna));
    if (common::isNullValue(v))
        return std::nullopt;
    return common::CDbl(v) == 0;
}

QString anoDe(const QSqlRecord &fila)
{
    return common::CStr(fila.value(QStringLiteral("ano")));
}

// The slope of the least-squares line through the points drawn; fewer than
// two distinct x is the component's error.
double pendienteDe(const QList<double> &x, const QList<double> &y)
{
    // An empty result means that no line can be fitted. It becomes a VbError here, so a chart that
    // needs a slope stops instead of going on with a made-up one.
    const std::optional<common::LeastSquares> linea = common::leastSquares(x, y);
    if (!linea)
        throw common::VbError(common::VbError::InvalidProcedureCall, kSinTendencia);
    return linea->slope;
}

// n copies of a value text, each followed by "@", after "#".
QString serieConstante(qsizetype n, const QString &texto)
{
    // Three copies of "5" give "#5@5@5@". With n = 0 only the "#" is left, and an empty text gives
    // "#@@@", a series with its columns but without values.
    QString s = QStringLiteral("#");
    for (qsizetype i = 0; i < n; ++i)
        s += texto + u'@';
    return s;
}

void linea(ChartCanvas &c, qint32 serie, Color color)
{
    c.DibujarSerie_Lineas(serie, kAmarillo, color, false, QString());
}

void lineaConPuntos(ChartCanvas &c, qint32 serie, Color color)
{
    c.DibujarSerie_Lineas(serie, color, color, true, QString());
}

void barras(ChartCanvas &c, qint32 serie, qint32 metodo, Color positivo, Color negativo)
{
    c.DibujarSerie_BarraApilada(serie, QString(), kRojo, metodo, 0, true, QString(), positivo, negativo);
}

void etiquetasY(ChartCanvas &c)
{
    c.RotulosY_formato(QStringLiteral("{value}"));
}

QString mascara(const QString &instalacion, const QString &nombre)
{
    // Without an installation folder the chart gets an empty background name and no file is looked
    // up.
    if (instalacion.isEmpty())
        return QString();
    return common::findInstalledFile(instalacion, QStringLiteral("datoslocales/mask/gra/") + nombre);
}

// The picture of chart `nombre`; none without a data folder.
QString imagen(const QString &datos, const QString &nombre)
{
    if (datos.isEmpty())
        return QString();
    return common::joinPath(datos, QStringLiteral("preview/") + nombre + QStringLiteral("_dc.png"));
}

// No stale pictures: a chart that fails leaves none of an earlier run.
void quitarImagen(const QString &fichero)
{
    // The empty name stands for "no data folder" and is tested here and in guardarImagen, so the
    // charts can call both without a test of their own.
    if (!fichero.isEmpty())
        QFile::remove(fichero);
}

void guardarImagen(ChartCanvas &c, const QString &fichero)
{
    if (!fichero.isEmpty())
        c.GuardarGraficoPNG(fichero);
}

// The value v of a history row: its number (trend line and sum) and its
// text (series 1).
struct ValorFila
{
    // The number and the text are kept apart because they can differ: the text may be rounded to
    // seven digits or be empty for a Null while the number still goes into the sum.
    double numero = 0;
    QString texto;
};

NoChartCanvas &sinLienzo()
{
    // One object serves the whole run of the program, so the reference returned stays valid. It
    // lets a chart compute its texts, slopes and variables when there is no window to draw in.
    static NoChartCanvas ninguno;
    return ninguno;
}

} // namespace

// One history chart of the shared construction.
struct OPrediccion::Historico
{
    // Ninguno lets an exception reach the caller, Silencio records it and returns normally, and
    // Mensaje traps it and reports it with `mensaje` in front.
    enum class Errores { Ninguno, Silencio, Mensaje };

    using Valor = ValorFila;

    // Names both files of the chart: the background mask (nombre.png) and the saved picture
    // (nombre_dc.png). It has to match the installed mask.
    QString nombre;
    // Called once a row by the walk, and a chart may call it again from its own checks, so it
    // should depend on the row alone and change nothing.
    std::function<Valor(const QSqlRecord &)> valor;
    // What the running sum adds (v when unset).
    std::function<double(const QSqlRecord &)> sumando;
    // The trend line's y (v when unset); only with `tendencia`.
    std::function<double(const QSqlRecord &)> puntoTendencia;
    // When false, no line is fitted and Pendiente keeps the value an earlier chart left in it. A
    // chart that writes Pendiente to a variable therefore needs this set.
    bool tendencia = false;
    // What the slope is divided by before it is kept.
    double divisorPendiente = 1;
    // The data checks of a row, given its year.
    std::function<void(const QSqlRecord &, const QString &)> comprobar;
    // Right after the rows are opened, and right after the walk.
    std::function<void(const QList<QSqlRecord> &)> alAbrir;
    // Runs before the slope is computed, so what it writes is kept even if the fit then fails.
    // Work that needs Pendiente belongs in `variables`.
    std::function<void(const QList<QSqlRecord> &)> trasRecorrer;
    // The further series (each after "#"), given the rows and the running sum.
    std::function<QString(const QList<QSqlRecord> &, double)> series;
    // The two limits go to AñadirDatos unchanged together with the data text.
    qint32 maximo = 0;
    qint32 minimo = 0;
    // Runs after AñadirDatos. The series numbers it uses follow the order in the data text: 1 is
    // the walk, 2 and up are the parts that `series` adds.
    std::function<void(ChartCanvas &)> capas;
    // After the picture is shown, before it is saved.
    std::function<void(const QList<QSqlRecord> &)> variables;
    Errores errores = Errores::Ninguno;
    // The message of Errores::Mensaje: it and the error's description.
    QString mensaje;
};

// Falls back to the do-nothing canvas both when there is no viewer and when the viewer has no
// canvas, so callers can draw without testing for either.
ChartCanvas &OPrediccion::lienzo()
{
    ChartCanvas *c = Viewer ? Viewer->canvas() : nullptr;
    return c ? *c : sinLienzo();
}

void OPrediccion::InicializarGrafico(const QString &Fondo, qint32 Alto, qint32 Ancho, qint32 X1, qint32 Y1)
{
    try {
        // The parameter order changes here: the background comes first in this method and last on
        // the canvas. A failure to set up is swallowed, and the chart goes on to compute its
        // values and variables.
        lienzo().InicializarGrafico(Alto, Ancho, X1, Y1, 520, 173, Fondo);
    } catch (...) { }
}

void OPrediccion::RotulosX_Enumerados(const QString &Valores)
{
    try {
        // With no labels the method returns before touching anything, so RotulosEjeX keeps the
        // labels of the chart before.
        if (Valores.isEmpty())
            return;
        QStringList piezas = Valores.split(u'@');
        // Splitting "2019@2020@" gives "2019", "2020" and an empty piece after the last "@". That
        // piece alone is dropped; empty labels in the middle stay and keep their columns.
        if (Valores.endsWith(u'@'))
            piezas.removeLast();
        RotulosEjeX = piezas;
        lienzo().RotulosX_Enumerados(RotulosEjeX);
    } catch (...) { }
}

// Runs the description h from start to end before it returns. The callbacks may therefore capture
// locals of the calling method by reference, and values set in one of them can be read in a later
// one.
void OPrediccion::historico(const Historico &h, qint64 IdanoModelo)
{
    const QString fichero = imagen(LocalPath_UAC, h.nombre);
    // Done outside dibujar, before any row is read, so the old picture is gone whichever step
    // fails later.
    quitarImagen(fichero);
    const auto dibujar = [&] {
        ChartCanvas &c = lienzo();
        // 1. to 3.
        LabelsX.clear();
        QString datos;
        InicializarGrafico(mascara(LocalPath, h.nombre + QStringLiteral(".png")), 100, 500, 65, 85);
        const QList<QSqlRecord> filas = filasValoradas(IdanoModelo);
        const qsizetype n = filas.size();
        if (h.alAbrir)
            h.alAbrir(filas);

        // 4. The walk; the trend line once the last value is stored.
        QList<double> tendencia(n);
        // Kept in double precision, unlike the trend points. It is handed to `series`, where most
        // charts turn it into their mean.
        double suma = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const QSqlRecord &fila = filas.at(i);
            const Historico::Valor v = h.valor(fila);
            // The points are narrowed to single precision before the fit, so the slope is that of
            // the rounded values. Dropping the cast would change its last digits.
            if (h.tendencia)
                tendencia[i] = double(float(h.puntoTendencia ? h.puntoTendencia(fila) : v.numero));
            // Every row adds one piece, even an empty one, so values and year labels stay in step:
            // "5@@7@" still has three columns.
            datos += v.texto + u'@';
            suma += h.sumando ? h.sumando(fila) : v.numero;
            const QString ano = anoDe(fila);
            LabelsX += ano + u'@';
            if (h.comprobar)
                h.comprobar(fila, ano);
            // Added inside the walk, so an empty set of rows adds no layer at all. The checks of
            // the last row have already run by then.
            if (h.tendencia && i + 1 == n)
                c.addTrendLayer({}, tendencia, kNaranja, QString(), 0, 1);
        }
        // The callbacks may count on the rows being complete here, but not on Pendiente, which is
        // set just below.
        if (h.trasRecorrer)
            h.trasRecorrer(filas);

        // 5. to 12.
        if (h.tendencia)
            Pendiente = pendienteDe({}, tendencia) / h.divisorPendiente;
        if (h.series)
            datos += h.series(filas, suma);
        // By now the text holds the walk followed by the further series, for example
        // "10@20@#15@15@" for two rows and their mean.
        c.AñadirDatos(datos, h.maximo, h.minimo);
        if (h.capas)
            h.capas(c);
        RotulosX_Enumerados(LabelsX);
        c.mostrar();
        // Pendiente and whatever `series` worked out are ready at this point. An error in here
        // leaves the chart on screen but no picture on disk.
        if (h.variables)
            h.variables(filas);
        guardarImagen(c, fichero);
    };
    // The same drawing runs in all three cases; they differ just in what happens to an exception.
    switch (h.errores) {
    case Historico::Errores::Ninguno:
        dibujar();
        break;
    case Historico::Errores::Silencio:
        try {
            dibujar();
        } catch (...) {
            anotarFalloEnCurso();
        }
        break;
    case Historico::Errores::Mensaje:
        // anotando wraps the drawing on the inside and the trap with the message lies outside it,
        // so the error passes through the first before it is reported.
        common::trappedWithPrefix(m_entradas.mensajes, h.mensaje, [&] { anotando(dibujar); });
        break;
    }
}

namespace {

// The mean of a walk: the sum over n rows (none: VB's overflow of 0 / 0).
double media(double suma, qsizetype n)
{
    // Charts that append a mean therefore fail on an empty set of rows instead of drawing an empty
    // chart.
    return common::vbDivide(suma, double(n));
}

// Series 2: the mean of the walk in every column.
QString serieMedia(const QList<QSqlRecord> &filas, double suma)
{
    // Rows of 10, 20 and 30 arrive with a sum of 60 and give "#20@20@20@", a flat line as wide as
    // the first series.
    return serieConstante(filas.size(), textoMedia(media(suma, filas.size())));
}

// v of a column: its number and, as stored, its text; where `nuloCero` a
// Null counts as 0, elsewhere it is an error.
ValorFila columna(const QSqlRecord &fila, const char *nombre, bool nuloCero = false)
{
    // Here the text is made from the number, so a Null is written as 0 and the sum and the data
    // text agree.
    if (nuloCero) {
        const double v = numeroOCero(fila, nombre);
        return { v, textoNumero(v) };
    }
    // The number is evaluated first, so a Null raises its error before any text is made.
    return { numero(fila, nombre), common::CStr(fila.value(QLatin1String(nombre))) };
}

// v of a column without a trend line or a mean: a Null leaves the value out
// of the data text, as VB's "&" does.
ValorFila columnaOVacio(const QSqlRecord &fila, const char *nombre, double signo = 1)
{
    const QVariant v = fila.value(QLatin1String(nombre));
    // The empty text keeps the column but leaves it without a value. The number returned is 0 in
    // both cases, which is why this function does not suit a chart with a trend or a mean.
    if (common::isNullValue(v))
        return { 0, QString() };
    return { 0, signo < 0 ? textoNumero(-common::CDbl(v)) : common::CStr(v) };
}

} // namespace

void OPrediccion::Grafico_historico_flte_nof(qint64 IdanoModelo, common::ReportVariableTable &)
{
    Historico h;
    h.nombre = QStringLiteral("grafico_historico_flte_nof");
    // With the sign of its effect on cash, as the caption and the table say:
    // a growing need is an outflow, below zero.
    h.valor = [](const QSqlRecord &f) {
        // A Null counts as 0 in the bar, in the trend line and in the mean alike.
        const double v = numeroOCero(f, "nof");
        return Historico::Valor { v, textoNumero(v) };
    };
    h.tendencia = true;
    h.series = serieMedia;
    // Green stands for values above zero and red for those below, the same pair the other signed
    // bar charts use. Series 2 is the mean that serieMedia added.
    h.capas = [](ChartCanvas &c) {
        linea(c, 2, kAzul);
        etiquetasY(c);
        c.Escala(1, true);
        barras(c, 1, 1, kVerde, kRojo);
    };
    historico(h, IdanoModelo);
}

void OPrediccion::Grafico_historico_CC_Explotacion(qint64 IdanoModelo, common::ReportVariableTable &rst)
{
    // Writes the field as stored, so a Null reaches guardar as a Null even though the bar for the
    // same row counts it as 0.
    const auto escribir = [&](const char *nombre, const QSqlRecord &f) {
        guardar(m_entradas.variables, m_entradas.mensajes, rst, QLatin1String(nombre),
                f.value(QStringLiteral("cc_explotacion")));
    };
    Historico h;
    h.nombre = QStringLiteral("cc_explotacion");
    h.valor = [](const QSqlRecord &f) {
        return columna(f, "cc_explotacion", true);
    };
    h.tendencia = true;
    h.alAbrir = [&](const QList<QSqlRecord> &filas) {
        // constFirst and constLast need at least one row. Throwing here also stops the walk, so
        // the later callback is not reached with an empty list.
        if (filas.isEmpty())
            throw common::VbError::noCurrentRecord();
        escribir("@cc_inicial@", filas.constFirst());
    };
    h.trasRecorrer = [&](const QList<QSqlRecord> &filas) {
        escribir("@cc_final@", filas.constLast());
    };
    h.series = serieMedia;
    h.capas = [](ChartCanvas &c) {
        linea(c, 2, kAzul);
        etiquetasY(c);
        barras(c, 1, 1, kVerde, kRojo);
    };
    // The "no current record" error of an empty set ends here: it is recorded, and the caller goes
    // on without this chart.
    h.errores = Historico::Errores::Silencio;
    historico(h, IdanoModelo);
}

void OPrediccion::Grafico_historico_var_fijo(qint64 IdanoModelo, common::ReportVariableTable &)
{
    // Neither a trend nor a mean is asked for, so a Null can be left out as a gap and Pendiente is
    // not touched by this chart.
    Historico h;
    h.nombre = QStringLiteral("Grafico_historico_var_fijo");
    h.valor = [](const QSqlRecord &f) {
        // The cash effect as stored: an investment is an outflow, below zero.
        return columnaOVacio(f, "variacionactivofijofuncional");
    };
    h.capas = [](ChartCanvas &c) {
        etiquetasY(c);
        barras(c, 1, 1, kVerde, kRojo);
    };
    historico(h, IdanoModelo);
}

void OPrediccion::GraficoResultadoNeto(qint64 IdanoModelo, common::ReportVariableTable &rst)
{
    Historico h;
    h.nombre = QStringLiteral("graficohistoricoflteresultadoneto");
    h.valor = [](const QSqlRecord &f) {
        return columna(f, "resultado");
    };
    h.tendencia = true;
    // A Null result does not get this far, since the value of the row is read first and already
    // fails on it.
    h.comprobar = [this](const QSqlRecord &f, const QString &ano) {
        if (numero(f, "resultado") == 0)
            m_entradas.hallazgos.AñadirError(11, u' ' + ano);
    };
    // The mean the report's text quotes beside it and the projection starts
    // from (weighted under the weighting methods), not the walk's own.
    h.series = [this](const QList<QSqlRecord> &filas, double) {
        return serieConstante(filas.size(), textoMedia(GraficoMediaResultadoneto));
    };
    h.maximo = 100;
    h.capas = [](ChartCanvas &c) {
        c.Escala(1, true);
        linea(c, 2, kAzul);
        etiquetasY(c);
        barras(c, 1, 1, kVerde, kRojo);
    };
    // The slope can be written here because historico has just stored it in Pendiente; no other
    // chart runs in between.
    h.variables = [&](const QList<QSqlRecord> &) {
        guardar(m_entradas.variables, m_entradas.mensajes, rst,
                QStringLiteral("@graficopendienteresultadoneto@"), Pendiente);
    };
    historico(h, IdanoModelo);
}

void OPrediccion::Grafico_historico_intereses(qint64 IdanoModelo, common::ReportVariableTable &rst)
{
    Historico h;
    h.nombre = QStringLiteral("grafico_historico_intereses");
    h.valor = [](const QSqlRecord &f) {
        // The curve and its trend show magnitudes, so the slope is positive when the amounts grow,
        // whatever sign they are stored with.
        const double v = std::abs(numero(f, "ahorrointereses"));
        return Historico::Valor { v, textoNumero(v) };
    };
    h.sumando = [](const QSqlRecord &f) {
        return numero(f, "ahorrointereses");
    };
    h.tendencia = true;
    h.comprobar = [this](const QSqlRecord &f, const QString &ano) {
        const std::optional<bool> sinIntereses = esCero(f, "intereses");
        const std::optional<bool> sinPrestamos = esCero(f, "prestamos");
        // With either column Null there is nothing to compare, and the year passes without a
        // finding.
        if (!sinIntereses || !sinPrestamos)
            return;
        // Interest of 0 beside loans is finding 8, and interest without loans is finding 9. Both
        // zero or both non-zero is consistent and adds nothing.
        if (*sinIntereses && !*sinPrestamos)
            m_entradas.hallazgos.AñadirError(8, u' ' + ano);
        else if (!*sinIntereses && *sinPrestamos)
            m_entradas.hallazgos.AñadirError(9, u' ' + ano);
    };
    h.series = serieMedia;
    h.maximo = 100;
    h.capas = [](ChartCanvas &c) {
        etiquetasY(c);
        linea(c, 2, kAzul);
        lineaConPuntos(c, 1, kRojo);
    };
    h.variables = [&](const QList<QSqlRecord> &) {
        guardar(m_entradas.variables, m_entradas.mensajes, rst, QStringLiteral("@pendiente_intereses@"),
                Pendiente);
    };
    historico(h, IdanoModelo);
}

void OPrediccion::Grafico_historico_flte_dot_amortizacion(qint64 IdanoModelo,
                                                          common::ReportVariableTable &rst)
{
    // p, the amortisation rate in percent (single precision).
    const auto tasa = [](const QSqlRecord &f) {
        // The control investments are taken out of the gross assets to get the base. With 1000
        // gross, 200 of control and a charge of -80, the base is 800 and the rate 10.
        const double base = numeroOCero(f, "activofijofuncionalbruto") - numeroOCero(f, "inversionescontrol");
        // A zero base gives a rate of 0 instead of a division error, and the year still counts as
        // a 0 in the mean and in the limits.
        if (base == 0)
            return 0.0f;
        return float(common::vbDivide(100 * std::abs(numeroOCero(f, "dai")), base));
    };
    // Filled by the `series` callback and read by `variables`. This works because historico calls
    // them in that order within the same run.
    float d = 0, U = 0, L = 0;
    double m = 0;
    Historico h;
    h.nombre = QStringLiteral("Grafico_historico_flte_dot_amortizacion");
    h.valor = [&](const QSqlRecord &f) {
        const float p = tasa(f);
        return Historico::Valor { double(p), textoSingle(p) };
    };
    h.tendencia = true;
    // The rates are in percent while the slope is reported as a fraction: a rise of 2 points a
    // year is kept as 0.02.
    h.divisorPendiente = 100;
    h.comprobar = [this](const QSqlRecord &f, const QString &ano) {
        const std::optional<bool> sinBruto = esCero(f, "activofijofuncionalbruto");
        const std::optional<bool> sinDotacion = esCero(f, "dai");
        // Both columns must hold a number. The finding is for gross assets that carry no charge in
        // that year.
        if (sinBruto && sinDotacion && !*sinBruto && *sinDotacion)
            m_entradas.hallazgos.AñadirError(10, u' ' + ano);
    };
    // Rates of 8, 10 and 12 have a mean of 10 and squares adding up to 8. The deviation is the
    // root of 8 / 3, about 1.633, and the limits are about 13.20 and 6.80.
    h.series = [&](const QList<QSqlRecord> &filas, double suma) {
        const qsizetype n = filas.size();
        m = media(suma, n);
        float cuadrados = 0;
        for (const QSqlRecord &f : filas) {
            const double dif = double(tasa(f)) - m;
            // The running sum is cut back to single precision after each row, so the deviation
            // carries that rounding. Summing in double would shift the last digits.
            cuadrados = float(double(cuadrados) + dif * dif);
        }
        // Divides by n, not n - 1. It is the deviation of these years taken as the whole
        // population.
        d = float(std::sqrt(common::vbDivide(double(cuadrados), double(n))));
        U = float(m + 1.96 * double(d));
        L = float(m - 1.96 * double(d));
        // The order fixes the series numbers that `capas` draws: 2 is the mean, 3 the upper limit
        // and 4 the lower one.
        QString series = serieConstante(n, textoMedia(m));
        series += serieConstante(n, textoSingle(U));
        series += serieConstante(n, textoSingle(L));
        return series;
    };
    h.maximo = 100;
    h.capas = [](ChartCanvas &c) {
        linea(c, 4, kVerde);
        linea(c, 3, kMorado);
        linea(c, 2, kAzul);
        lineaConPuntos(c, 1, kRojo);
    };
    h.variables = [&](const QList<QSqlRecord> &filas) {
        QStringList superiores, inferiores;
        // Summed again from the rows, because `variables` receives them without the running sum of
        // the walk.
        double suma = 0;
        for (const QSqlRecord &f : filas) {
            const float p = tasa(f);
            // The comparisons are strict, so a rate equal to a limit is not listed. Rounding
            // apart, it takes five rows or more for a year to fall outside, since one value lies
            // at most the root of n - 1 deviations from the mean.
            if (p > U)
                superiores << anoDe(f);
            if (p < L)
                inferiores << anoDe(f);
            suma += double(p);
        }
        const auto escribir = [&](const char *nombre, const QVariant &valor) {
            guardar(m_entradas.variables, m_entradas.mensajes, rst, QString::fromUtf8(nombre), valor);
        };
        // The mean and both limits are divided by 100 to be stored as fractions. Pendiente already
        // went through divisorPendiente and must not be divided again.
        escribir("@%medio_dot_amortizacion@", media(suma, filas.size()) / 100);
        escribir("@anos_exceden_lim_superior_%dot_amortizacion@",
                 CambiarUltimaComaPorY(superiores.join(QStringLiteral(", "))));
        escribir("@anos_exceden_lim_inferior_%dot_amortizacion@",
                 CambiarUltimaComaPorY(inferiores.join(QStringLiteral(", "))));
        escribir("@Llimite_superior_%dot_amortizacion@", double(U) / 100);
        escribir("@Llimite_inferior_%dot_amortizacion@", double(L) / 100);
        escribir("@pendiente_%dot_amortizacion@", Pendiente);
        escribir("@desvicion_%dot_amortizacion@", double(d));
    };
    h.errores = Historico::Errores::Silencio;
    historico(h, IdanoModelo);
}

void OPrediccion::Grafico_historico_flte(qint64 IdanoModelo, common::ReportVariableTable &rst)
{
    Historico h;
    h.nombre = QStringLiteral("Grafico_historico_flte");
    h.valor = [](const QSqlRecord &f) {
        return columna(f, "flte");
    };
    h.tendencia = true;
    // The trend follows the size of the flow while the bars keep its sign: flows of -100 and -120
    // give a slope of +20.
    h.puntoTendencia = [](const QSqlRecord &f) {
        return std::abs(numero(f, "flte"));
    };
    h.series = serieMedia;
    h.capas = [](ChartCanvas &c) {
        etiquetasY(c);
        barras(c, 1, 1, kVerde, kRojo);
    };
    h.variables = [&](const QList<QSqlRecord> &) {
        guardar(m_entradas.variables, m_entradas.mensajes, rst, QStringLiteral("@pendiente_flte@"),
                Pendiente);
    };
    historico(h, IdanoModelo);
}

void OPrediccion::grafico_evolucion_af(qint64 IdanoModelo, common::ReportVariableTable &)
{
    // Three walks, one a series; the labels come from the first.
    const auto serie = [](const QList<QSqlRecord> &filas, const char *nombre) {
        // Built like the first series, with an empty piece for a Null, so the three groups of bars
        // stay aligned by year.
        QString s = QStringLiteral("#");
        for (const QSqlRecord &f : filas)
            s += columnaOVacio(f, nombre).texto + u'@';
        return s;
    };
    Historico h;
    h.nombre = QStringLiteral("grafico_evolucion_af");
    h.valor = [](const QSqlRecord &f) {
        return columnaOVacio(f, "activofijointangible");
    };
    // The first series comes from `valor`, so the material assets become series 2 and the control
    // investments series 3, as the bar calls below number them.
    h.series = [&](const QList<QSqlRecord> &filas, double) -> QString {
        return serie(filas, "activofijomaterial") + serie(filas, "inversionescontrol");
    };
    h.maximo = 100;
    h.capas = [](ChartCanvas &c) {
        etiquetasY(c);
        barras(c, 1, 1, kAmbar, kRojo);
        barras(c, 2, 1, kVerde, kRojo);
        barras(c, 3, 1, kAzul, kRojo);
    };
    historico(h, IdanoModelo);
}

void OPrediccion::Grafico_historico_prestamos(qint64 IdanoModelo, common::ReportVariableTable &)
{
    Historico h;
    h.nombre = QStringLiteral("grafico_historico_prestamos");
    h.valor = [](const QSqlRecord &f) {
        return columna(f, "prestamos");
    };
    h.series = serieMedia;
    h.maximo = 100;
    // Captures `this` for the currency symbol, which is read when the layers are drawn.
    h.capas = [this](ChartCanvas &c) {
        linea(c, 2, kAzul);
        etiquetasY(c);
        c.Escala(1, true);
        // Each bar carries its amount, as the text and the table give it.
        c.DibujarSerie_BarraApilada(1, QString(), kRojo, 1, 0, true,
                                    QStringLiteral("{value|2.,}\u00A0") + SimboloMoneda, kRojo, kRojo);
    };
    // A Null loan, or the mean of an empty set of rows, ends in this message instead of reaching
    // the caller.
    h.errores = Historico::Errores::Mensaje;
    h.mensaje = QStringLiteral("Error en Grafico_historico_prestamos:");
    historico(h, IdanoModelo);
}

void OPrediccion::Grafico_Dotacion_Amortizacion(qint64 IdanoModelo, common::ReportVariableTable &)
{
    Historico h;
    h.nombre = QStringLiteral("Grafico_Dotacion_Amortizacion");
    // A Null leaves the year without a bar. A stored 0 is still written as a value.
    h.valor = [](const QSqlRecord &f) {
        return columnaOVacio(f, "dai");
    };
    h.maximo = 100;
    // A charge, not a loss: not in the red of the losses.
    h.capas = [](ChartCanvas &c) {
        etiquetasY(c);
        barras(c, 1, 1, kAmbar, kAmbar);
    };
    historico(h, IdanoModelo);
}

void OPrediccion::Grafico_Historico_Obsolescencia(qint64 IdanoModelo, common::ReportVariableTable &rst)
{
    // Collected by `comprobar` during the walk and written by `trasRecorrer` once it is complete.
    QStringList anosSobre100;
    Historico h;
    h.nombre = QStringLiteral("grafico_historico_%obsolescencia");
    h.valor = [](const QSqlRecord &f) {
        // The base follows the rule of the amortisation rate: gross assets less control
        // investments, each Null counting as 0. The accumulated columns below are stricter, and a
        // Null there is an error.
        const double base = numeroOCero(f, "activofijofuncionalbruto") - numeroOCero(f, "inversionescontrol");
        const double acumulada
            = std::abs(numero(f, "aaactivointangible")) + std::abs(numero(f, "aaactivomaterial"));
        // With a base of 800 and accumulated amounts of -100 and -300 the degree is 100 * 400 /
        // 800 = 50. A zero base gives 0.
        const float q = base == 0 ? 0.0f : float(common::vbDivide(100 * acumulada, base));
        return Historico::Valor { double(q), textoSingle(q) };
    };
    h.tendencia = true;
    // Captures h itself by reference to reuse its `valor`, so the check sees the same rounded
    // degree as the chart. Exactly 100 is accepted.
    h.comprobar = [&](const QSqlRecord &f, const QString &ano) {
        if (h.valor(f).numero > 100) {
            m_entradas.hallazgos.AñadirError(2, ano);
            anosSobre100 << ano;
        }
    };
    // Written on every completed walk, also when no year went over 100, so the variable does not
    // keep the years of an earlier run.
    h.trasRecorrer = [&](const QList<QSqlRecord> &) {
        guardar(m_entradas.variables, m_entradas.mensajes, rst,
                QStringLiteral("@años_%_grado_obsolescencia>100@"),
                CambiarUltimaComaPorY(anosSobre100.join(QStringLiteral(", "))));
    };
    h.divisorPendiente = 100;
    // A constant series at 100 marks the full degree beside each year's own value.
    h.series = [](const QList<QSqlRecord> &filas, double) {
        return serieConstante(filas.size(), QStringLiteral("100"));
    };
    h.maximo = 100;
    h.capas = [](ChartCanvas &c) {
        barras(c, 1, 0, kRojo, kVerde);
        barras(c, 2, 0, kAzulClaro, kVerde);
    };
    h.variables = [&](const QList<QSqlRecord> &) {
        guardar(m_entradas.variables, m_entradas.mensajes, rst, QStringLiteral("@pendiente_obsolescencia@"),
                Pendiente);
    };
    historico(h, IdanoModelo);
}

void OPrediccion::Grafico_Evolucion_Per_Bolsa(qint64, common::ReportVariableTable &)
{
    const QString nombre = QStringLiteral("Grafico_Evolucion_Per_Bolsa");
    const QString fichero = imagen(LocalPath_UAC, nombre);
    quitarImagen(fichero);
    trapAnotado(
        u"Error en Grafico_Evolucion_Per_Bolsa: ",
        [&] {
            ChartCanvas &c = lienzo();
            // 1. and 2.
            LabelsX.clear();
            QString datos;
            InicializarGrafico(mascara(LocalPath, nombre + QStringLiteral(".png")), 100, 500, 65, 85);
            QSqlQuery q(m_entradas.informes.ConexionPersistente());
            // Forward-only is enough because the records are copied into a list. That list is
            // needed whole: its size decides the labelling, and its first row gives the quartiles.
            q.setForwardOnly(true);
            // The stored order is the key's, as the price-earnings step reads it.
            ejecutar(q, QStringLiteral("SELECT * FROM per_bolsa ORDER BY id"));
            QList<QSqlRecord> filas;
            while (q.next())
                filas.append(q.record());
            // next returns false at the end of the rows and also on a failure, so the error has to
            // be asked for before the list can be taken as complete.
            if (q.lastError().isValid())
                throw falloSql(q);
            double suma = 0;
            // Past ten years every other year is named, counting back from
            // the last, or the four-figure years run into each other.
            const bool alternos = filas.size() > 10;
            for (qsizetype i = 0; i < filas.size(); ++i) {
                const QSqlRecord &f = filas.at(i);
                datos += common::CStr(f.value(QStringLiteral("valor"))) + u'@';
                suma += numero(f, "valor");
                // With 12 rows the last one (index 11) has distance 0 and is named, index 10 is
                // blank, and index 0 has distance 11 and is blank. A blank label still writes its
                // "@" and keeps its column.
                LabelsX += (alternos && (filas.size() - 1 - i) % 2 ? QString() : anoDe(f)) + u'@';
            }
            // 3. to 6.
            const qsizetype n = filas.size();
            // An empty table fails here on 0 / 0, so the code below can count on at least one row.
            const double m = media(suma, n);
            c.setYMaxima(30);
            // A PER that is not significant (equity value or mean result not
            // above 0) is not drawn: no point, no axis stretched for it.
            const bool significativo = ValorMedioEmpresa_menosPrestamos > 0 && GraficoMediaResultadoneto > 0;
            // A higher company PER is drawn at 30, the top given to the axis above, so its line
            // stays inside the chart.
            const float empresa = float(PerMedio_Empresa > 30 ? 30.0 : PerMedio_Empresa);
            // Series 2 is the company and series 3 the market's mean, both flat. When the PER is
            // not significant, series 2 consists of empty pieces, so the mean keeps its number and
            // its colour.
            datos += serieConstante(n, significativo ? textoSingle(empresa) : QString())
                + serieConstante(n, textoNumero(m));
            // The upper limit is read back from the canvas, so the data uses the maximum the
            // canvas holds.
            c.AñadirDatos(datos, common::CLng(c.YMaxima()), 0);
            // 7. and 8.
            etiquetasY(c);
            lineaConPuntos(c, 1, kRojo);
            linea(c, 2, kAzulOscuro);
            linea(c, 3, kVerdeOscuro);
            // The quartiles are read from the first row alone and serve for the whole chart.
            const QSqlRecord &primera = filas.constFirst();
            const QVariant q1 = primera.value(QStringLiteral("per_q1_bolsa"));
            const QVariant q3 = primera.value(QStringLiteral("per_q3_bolsa"));
            // The three zones share their edges: from q1 to q3, from q3 upwards and up to q1. The
            // outer two leave their open end empty.
            c.Dibujar_ZonasResalte_Valores(q1, q3, kVerde, 128);
            c.Dibujar_ZonasResalte_Valores(q3, QString(), kAmbar, 128);
            c.Dibujar_ZonasResalte_Valores(QString(), q1, kCian, 128);
            // 9.
            RotulosX_Enumerados(LabelsX);
            c.mostrar();
            guardarImagen(c, fichero);
        },
        common::MessageIcon::Exclamation);
}

void OPrediccion::grafico_eficiencia_renovacionactivos(qint64 IdanoModelo, common::ReportVariableTable &rst)
{
    const QString nombre = QStringLiteral("grafico_eficiencia_renovacionactivos");
    const QString fichero = imagen(LocalPath_UAC, nombre);
    quitarImagen(fichero);
    trapAnotado(
        u"Error en Grado_eficiencia_renovacionActivos: ",
        [&] {
            ChartCanvas &c = lienzo();
            const QString fondo = mascara(LocalPath, nombre + QStringLiteral(".png"));
            // 1. to 3. The first chart object only carries the fitted line.
            LabelsX.clear();
            InicializarGrafico(fondo, 100, 500, 65, 85);
            c.loadFreeSurface(mascara(LocalPath, nombre + QStringLiteral("_titulo.png")));
            const QList<QSqlRecord> filas = filasValoradas(IdanoModelo);
            const qsizetype n = filas.size();
            // Both lists start filled with zeros, so a value that the walk does not set stays 0
            // and still takes part in the fit.
            QList<double> x(n), y(n);
            // 4.
            for (qsizetype i = 0; i < n; ++i) {
                const QSqlRecord &f = filas.at(i);
                const double D
                    = numeroOCero(f, "activofijofuncionalbruto") - numeroOCero(f, "inversionescontrol");
                const double intangible = std::abs(numeroOCero(f, "aaactivointangible"));
                const double material = std::abs(numeroOCero(f, "aaactivomaterial"));
                // A is the accumulated amortisation and D the base. The chart fits ln(A / D)
                // against ln(A): with A = 400 and D = 800, y is about -0.693 and x about 5.99.
                const double A = intangible + material;
                float yi = 0;
                // A zero in either amount keeps y at 0, which avoids both the division by zero and
                // the logarithm of zero.
                if (A != 0 && D != 0) {
                    const double grado = common::vbDivide(A, D);
                    // No logarithm of a degree that is not positive.
                    if (grado <= 0)
                        throw common::VbError::invalidProcedureCall();
                    yi = float(std::log(grado));
                }
                const QString ano = anoDe(f);
                if (yi > 100)
                    m_entradas.hallazgos.AñadirError(2, ano);
                y[i] = double(yi);
                // Nothing amortised in either column means there is no logarithm for x, so the
                // year gets finding 23 and its x stays 0.
                if (intangible == 0 && material == 0)
                    m_entradas.hallazgos.AñadirError(23, u' ' + ano);
                else
                    x[i] = std::log(A);
                if (i + 1 == n)
                    c.addTrendLayer(x, y, kNaranja, QString(), 0, 1);
            }
            // 5. and 6.
            const double s = pendienteDe(x, y);
            // The slope is kept and written to its variable before the second chart is built, so a
            // failure while drawing that one does not lose it.
            Pendiente = s;
            guardar(m_entradas.variables, m_entradas.mensajes, rst,
                    QStringLiteral("@pendiente_eficiencia_renovacionactivos@"), s);
            QString linea;
            // The line drawn starts at 0 and climbs by the slope for each year. A slope of -0.5
            // over three years gives "0@-0.5@-1@"; textoNumero keeps the first piece from reading
            // "-0".
            for (qsizetype i = 0; i < n; ++i)
                linea += textoNumero(double(i) * s) + u'@';
            // 7. to 15.
            InicializarGrafico(fondo, 200, 200, 28, 72);
            const QString datos = QStringLiteral("-0@-1@-2@-3@-4@#") + linea + QStringLiteral("#0@1@2@3@4@");
            c.setYAxisLinearScale(-4, 4);
            c.AñadirDatos(datos, 100, 0);
            lineaConPuntos(c, 2, kRojo);
            // The line's end carries the slope the text reports.
            if (n > 1) {
                // One label per point, all empty but the last, so the slope appears once at the
                // end of the line.
                QStringList rotulos(n);
                rotulos.last() = QStringLiteral("Pendiente: ") + common::Format(s, QStringLiteral("0.0000"));
                c.RotularSerie(2, QString(), rotulos);
            }
            c.RotulosY_formato(QString());
            // The valued years under the line's points.
            for (const QSqlRecord &f : filas)
                LabelsX += anoDe(f) + u'@';
            RotulosX_Enumerados(LabelsX);
            c.mostrar();
            // The title surface loaded at the start is merged before saving, so the stored picture
            // includes it.
            c.mergeFreeSurface(0, 0, 0);
            guardarImagen(c, fichero);
        },
        common::MessageIcon::Exclamation);
}

void OPrediccion::Garfico_CMIValoracion()
{
    // Uses the percentiles the object already holds, so the valuation must have set them before
    // this overload is called.
    Garfico_CMIValoracion(PercentilPerMin, PercentilPerMax, PercentilPerMedio);
}

void OPrediccion::Garfico_CMIValoracion(double rangoMinimo, double rangoMaximo, double rangoMedio)
{
    const QString nombre = QStringLiteral("cmivaloracion");
    const QString fichero = imagen(LocalPath_UAC, nombre);
    quitarImagen(fichero);
    trapAnotado(
        u"Error en Garfico_CMIValoracion: ",
        [&] {
            ChartCanvas &c = lienzo();
            c.newAngularMeter(400, 250, 0xFFFF0000, 0xFF000000, 0);
            c.loadMeterPicture(mascara(LocalPath, nombre + QStringLiteral(".png")));
            const QString verdana = QStringLiteral("verdana");
            c.setDefaultFonts(verdana, verdana);
            // The dial runs from -135 to 135 degrees, a sweep of 270.
            c.setMeter(510, 212, 83, -135, 135);
            c.dialSetting(0, 2, 1, 1);
            c.dialSetting(91, 91, 0x02A683, qint32(kNinguno));
            const QString formato = QStringLiteral("{value|2.,}");
            const QString moneda = u' ' + SimboloMoneda;
            const QString arial = QStringLiteral("Arial");
            // The three texts are the minimum, mean and maximum equity values, from left to right.
            // They are amounts of money, while the pointers below take the percentiles passed in.
            c.addValueText(71, 354, ValorMinimoEmpresa_menosPrestamos, formato, moneda, arial, 8, 0, 0);
            c.addValueText(186, 354, ValorMedioEmpresa_menosPrestamos, formato, moneda, arial, 8, 0, 0);
            c.addValueText(291, 354, ValorMaximoEmpresa_menosPrestamos, formato + moneda, QString(), arial, 8,
                           0, 0);
            constexpr Color kBorde = 0xB4B1B1;
            // The pointers go in as minimum, maximum and mean, each with its own fill colour and
            // the same border.
            c.addPointer(rangoMinimo, 0x1891E7, kBorde);
            c.addPointer(rangoMaximo, 0xFF3800, kBorde);
            c.addPointer(rangoMedio, 0xD7FEBF, kBorde);
            c.mostrar();
            guardarImagen(c, fichero);
        },
        common::MessageIcon::None);
}

// Stands apart from historico: it reads the visible rows of the model itself, takes its background
// from the caller, and neither saves a picture nor stores a slope. Errors reach the caller.
void OPrediccion::GraficoResultadoNeto_old(qint64 IdanoModelo, const QString &Fondo)
{
    ChartCanvas &c = lienzo();
    LabelsX.clear();
    InicializarGrafico(Fondo, 100, 500, 65, 85);
    QSqlQuery q(m_entradas.programa.ConexionPersistente());
    q.setForwardOnly(true);
    ejecutar(q, QStringLiteral("SELECT * FROM modelo WHERE idanomodelo = ? AND visible <> 0 ORDER BY ano"),
             { IdanoModelo });
    QList<double> netos;
    while (q.next()) {
        // A Null result raises an error here and ends the chart, so the list holds one number for
        // each label.
        netos << common::CDbl(q.value(QStringLiteral("neto")));
        LabelsX += anoDe(q.record()) + u'@';
    }
    if (q.lastError().isValid())
        throw falloSql(q);
    // Both layers take the same values directly, without a data text, so the points and their
    // trend line match.
    c.addTrendLayer({}, netos, kNaranja, QString(), 0, 1);
    c.addScatterLayer({}, netos, 11, 0x00FFFF, kNinguno);
    RotulosX_Enumerados(LabelsX);
    c.mostrar();
}

} // namespace valuation
