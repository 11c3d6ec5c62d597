// The history statistics, ratios and year lists of the results step.
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/variables_p.h"

#include "common/findings.h"
#include "common/messageservice.h"
#include "common/reportvariables.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"

#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <optional>

namespace valuation {

namespace {

// The projected years the mean increment is spread over.
constexpr double kAnosProyectados = 5;

// The years of one pass: by sign and at the running extremes.
struct ListasDeAnos
{
    // Each list holds years as text, in row order. A counted year falls into one of the three sign
    // lists; it can also sit in maximo and minimo together, as when all the values are equal.
    QStringList negativo, positivo, cero, maximo, minimo;
};

// How a pass reads a missing value.
enum class SiFalta {
    // Left out of every list, but an error in the first row (it starts the extremes).
    OmitirSalvoPrimera,
    // An error in any row.
    Error,
    // 0 in the first row, left out in the others.
    CeroEnPrimera,
    // Left out of every list (a pass without extremes).
    Omitir,
};

// Walks the rows once. Each value is multiplied by signo before any test, so with -1 a stored -50
// counts as 50: its year goes to positivo and competes for the maximum. siFalta decides what a
// Null does, and that depends on whether it is in the first row.
ListasDeAnos recorrer(const QList<QSqlRecord> &filas, const QString &columna, double signo, SiFalta siFalta)
{
    ListasDeAnos listas;
    double maximo = 0;
    double minimo = 0;
    for (qsizetype i = 0; i < filas.size(); ++i) {
        const QSqlRecord &fila = filas.at(i);
        const QVariant valor = fila.value(columna);
        // Stays unset when the row has to be skipped. A missing value is thus told apart from a
        // real 0, which does go into the lists.
        std::optional<double> v;
        if (!common::isNullValue(valor))
            v = signo * common::CDbl(valor);
        else if (siFalta == SiFalta::Error || (i == 0 && siFalta == SiFalta::OmitirSalvoPrimera))
            throw common::VbError::invalidUseOfNull();
        else if (i == 0 && siFalta == SiFalta::CeroEnPrimera)
            v = 0.0;
        // The first value seeds both extremes, not the initial zeros; otherwise a series of only
        // negative values would keep 0 as its maximum and list no year for it. The year itself is
        // added below, where it equals both seeds.
        if (i == 0 && v)
            maximo = minimo = *v;
        if (!v)
            continue;
        const QString ano = QString::number(fila.value(QStringLiteral("ano")).toLongLong());
        // A 0 times -1 gives a negative zero, which is neither below nor above 0, so it still
        // lands in cero.
        if (*v < 0)
            listas.negativo << ano;
        else if (*v > 0)
            listas.positivo << ano;
        else
            listas.cero << ano;
        // A new record drops the years collected so far and a tie joins them. Values 5, 8, 8, 3
        // for 2019 to 2022 leave maximo as 2020 and 2021, and minimo as 2022 alone.
        if (*v > maximo) {
            listas.maximo = QStringList { ano };
            maximo = *v;
        } else if (*v == maximo) {
            listas.maximo << ano;
        }
        // Tested apart from the maximum, not as its alternative, because the first value belongs
        // to both lists.
        if (*v < minimo) {
            listas.minimo = QStringList { ano };
            minimo = *v;
        } else if (*v == minimo) {
            listas.minimo << ano;
        }
    }
    return listas;
}

// Years as a phrase: "2019, 2020 y 2021". A single year has no comma and comes out unchanged.
QString unida(const QStringList &anos)
{
    return CambiarUltimaComaPorY(anos.join(QStringLiteral(", ")));
}

// The same list with commas only, with no "y" before the last year.
QString sinUnir(const QStringList &anos)
{
    return anos.join(QStringLiteral(", "));
}

// Every column of a row as a number; none when any is missing.
std::optional<QList<double>> numeros(const QSqlRecord &fila, const QStringList &columnas)
{
    // The values keep the order of columnas, so callers pick them by position; reordering the
    // names in a call changes its formula.
    QList<double> valores;
    for (const QString &c : columnas) {
        const QVariant v = fila.value(c);
        // One missing column discards the whole row. The callers then report the figure as not
        // available instead of computing it from part of its terms.
        if (common::isNullValue(v) || common::isEmptyValue(v))
            return std::nullopt;
        valores << common::CDbl(v);
    }
    return valores;
}

} // namespace

// Writes the figures to rst in a fixed sequence: extremes and weighting first, which need no rows,
// then everything read from filas. Returns false when filas is empty, with the first two groups
// already written. Nothing is caught here, so an error raised by recorrer leaves the method and
// the remaining lists are not written. The first and last elements of filas are taken as the
// initial and final year, so the caller must pass the rows in year order.
bool OPrediccion::guardarEstadisticasHistoricas(common::ReportVariableTable &rst, qint32 MetodoPonderacion,
                                                qint64 IdanoModelo, const QList<QSqlRecord> &filas)
{
    const auto escribir = [&](const QString &nombre, const QVariant &valor, bool err = false) {
        guardar(m_entradas.variables, m_entradas.mensajes, rst, nombre, valor, err);
    };
    // Not available is written as 0 with the error flag set, which keeps it distinct from a
    // computed 0.
    const auto noDisponible = [&](const QString &nombre) {
        escribir(nombre, 0, true);
    };
    // Gathers the three output arguments of ValoresVariables into one result. They start at 0
    // because that method leaves them untouched when it fails or does not know the column.
    const auto extremos = [&](const QString &columna) {
        double maximo = 0, minimo = 0, media = 0;
        ValoresVariables(IdanoModelo, desde, hasta, columna, maximo, minimo, media);
        struct
        {
            double maximo, minimo, media;
        } r { maximo, minimo, media };
        return r;
    };

    const auto maximoYMinimo
        = [&](const QString &columna, const QString &nombreMaximo, const QString &nombreMinimo) {
              const auto r = extremos(columna);
              escribir(nombreMaximo, r.maximo);
              escribir(nombreMinimo, r.minimo);
          };

    // 1. The chart extremes. The amortisation charge is the one the history
    // window stores and the charts draw, `dai`.
    maximoYMinimo(QStringLiteral("resultado"), QStringLiteral("@graficomaxresultadoneto@"),
                  QStringLiteral("@graficominresultadoneto@"));
    // This mean comes from the member, not from the query that has just given the two extremes.
    escribir(QStringLiteral("@graficomediaresultadoneto@"), GraficoMediaResultadoneto);
    maximoYMinimo(QStringLiteral("dai"), QStringLiteral("@grafico_max_dot_amortizacion@"),
                  QStringLiteral("@grafico_min_dot_amortizacion@"));
    maximoYMinimo(QStringLiteral("nof"), QStringLiteral("@grafico_max_nof@"),
                  QStringLiteral("@grafico_min_nof@"));
    {
        // Reported as an investment, with its sign reversed.
        const auto r = extremos(QStringLiteral("variacionactivofijofuncional"));
        // Reversing the sign also swaps the extremes. If the column runs from -50 to 20, the
        // reported maximum is 50 and the reported minimum is -20.
        escribir(QStringLiteral("@grafico_max_var_fijo@"), -r.minimo);
        escribir(QStringLiteral("@grafico_min_var_fijo@"), -r.maximo);
        // The mean the projection starts from: the weighted one under the
        // weighting methods (the first valued row holds it).
        const QVariant ponderada = MetodoPonderacion != 3 && !filas.isEmpty()
            ? filas.constFirst().value(QStringLiteral("mediaponderada_variacionactivofijofuncional"))
            : QVariant();
        // Without rows, under method 3 or with a Null in the column, the mean falls back to the
        // one from the query. Both sources are negated, to match the two extremes above.
        escribir(QStringLiteral("@flte_var_fijo_media_historica@"),
                 common::isNullValue(ponderada) || !ponderada.isValid() ? -r.media
                                                                        : -common::CDbl(ponderada));
    }
    maximoYMinimo(QStringLiteral("activofijofuncionalbruto"), QStringLiteral("@grafico_max_evolucion_af@"),
                  QStringLiteral("@grafico_min_evolucion_af@"));
    maximoYMinimo(QStringLiteral("ahorrointereses"), QStringLiteral("@interes_max@"),
                  QStringLiteral("@interes_min@"));
    escribir(QStringLiteral("@media_prestamos@"), extremos(QStringLiteral("prestamos")).media);

    // 2. The weighting, in single precision as the load weighs: one year
    // takes p percent, each of the other valued years an equal share of the rest.
    const float p = Porcentajeponderacion / 100.0f;
    // The float is widened only for writing: 40 percent gives 0.4 in single precision, about
    // 0.400000006 as a double.
    escribir(QStringLiteral("@%ponderacionmedia@"), double(p));
    // The valued years run from the one after desde up to hasta, and one of them already holds p.
    // From 2018 to 2022 there are four valued years, so three others.
    const qint32 otrosAnos = hasta.year() - desde.year() - 1;
    // With p = 0.4 and three other years, each takes 0.6 / 3 = 0.2. The result is cut back to
    // single precision before it is stored.
    escribir(QStringLiteral("@1-%ponderacionmedia/n@"),
             double(float(common::vbDivide(double(1.0f - p), double(otrosAnos)))));

    // 3. The valued-year rows.
    if (filas.isEmpty()) {
        // This check has to come before constFirst and constLast below, which need at least one
        // row.
        common::MessageRequest aviso;
        aviso.icon = common::MessageIcon::Critical;
        aviso.text = QStringLiteral("No existen datos para este modelo");
        m_entradas.mensajes.message(aviso);
        return false;
    }
    // With a single valued year both references name the same row, and the initial and final
    // figures coincide.
    const QSqlRecord &primera = filas.constFirst();
    const QSqlRecord &ultima = filas.constLast();

    // 4. The means of the history, as the load left them.
    const bool aritmetica = MetodoPonderacion == 3;
    // Prefix of the column names read below. Any method other than 3 takes the weighted columns.
    const QString media = aritmetica ? QStringLiteral("mediaaritmetica_") : QStringLiteral("mediaponderada_");
    escribir(QStringLiteral("@flteresultadonetomediaproyeccion@"), primera.value(media + u"resultado"));
    escribir(QStringLiteral("@flte_dot_amortizacion_media_proyeccion@"), primera.value(media + u"dai"));
    const QVariant mediaFlte = primera.value(media + u"flte");
    escribir(QStringLiteral("@flte_media_ponderada@"), mediaFlte);
    const double H = common::CDbl(mediaFlte);

    // 5. The historical against the projected free cash flow; the two
    // increments carry the error flag whatever H is.
    if (H < 0)
        m_entradas.hallazgos.AñadirError(5, QString());
    escribir(QStringLiteral("@flte_media_historica@"), H);
    // Averages table montecarlo, so the simulation must have filled it before this step.
    const double P = Flte_media_proyeccion();
    escribir(QStringLiteral("@flte_media_proyeccion@"), P);
    const QString cociente = QStringLiteral("@media_proyeccion/media_historica@");
    const QString incremento = QStringLiteral("@%incremento_media_proyeccion/media_historica@");
    const QString incrementoAnual = QStringLiteral("@%incremento_medio_anual_proyeccion/media_historica@");
    // H is the divisor of all three figures. With H = 100 and P = 150 the quotient is 1.5, the
    // increment 0.5 and the yearly increment 0.5 / 5 = 0.1.
    if (H != 0) {
        escribir(cociente, P / H);
        escribir(incremento, (P - H) / H, true);
        escribir(incrementoAnual, (P - H) / H / kAnosProyectados, true);
    } else {
        noDisponible(cociente);
        noDisponible(incremento);
        noDisponible(incrementoAnual);
    }

    // 6. to 9. Figures of the first and the last row; a missing column
    // leaves the figure not available.
    const auto obsolescencia = [&](const QString &nombre, const QSqlRecord &fila) {
        const auto v = numeros(fila,
                               { QStringLiteral("activofijointangible"), QStringLiteral("activofijomaterial"),
                                 QStringLiteral("aaactivointangible"), QStringLiteral("aaactivomaterial") });
        // When the two net assets add up to 0 there is no base to measure against, and the ratio
        // is reported as not available.
        if (!v || (*v)[0] + (*v)[1] == 0)
            return noDisponible(nombre);
        // Absolute values, so the accumulated amortisation counts the same whether it is stored
        // negative or positive. Net assets of 60 and 140 with amortisation of -20 and -30 give 50
        // / (200 + 50) = 0.2.
        const double amortizado = std::abs((*v)[2]) + std::abs((*v)[3]);
        escribir(nombre, amortizado / ((*v)[0] + (*v)[1] + amortizado));
    };
    obsolescencia(QStringLiteral("@%obsolescencia_inicial@"), primera);
    obsolescencia(QStringLiteral("@%obsolescencia_final@"), ultima);

    const auto capitalCirculante = [&](const QString &nombre, const QSqlRecord &fila) {
        const auto v = numeros(fila, { QStringLiteral("acexplotacion"), QStringLiteral("pcexplotacion") });
        if (!v)
            return noDisponible(nombre);
        // The second column is subtracted from the first: 300 against 180 gives 120, and the
        // result may be negative.
        escribir(nombre, (*v)[0] - (*v)[1]);
    };
    capitalCirculante(QStringLiteral("@cc_explotacion_inicial@"), primera);
    capitalCirculante(QStringLiteral("@cc_explotacion_final@"), ultima);

    const auto activoFijo = [&](const QString &nombre, const QSqlRecord &fila) {
        const auto v = numeros(fila,
                               { QStringLiteral("inversionescontrol"), QStringLiteral("activofijointangible"),
                                 QStringLiteral("activofijomaterial"), QStringLiteral("aaactivointangible"),
                                 QStringLiteral("aaactivomaterial") });
        if (!v)
            return noDisponible(nombre);
        // Adds the amortisation back to the net assets: 10 + 60 + 140 + 20 + 30 = 260, whatever
        // the sign of the last two.
        escribir(nombre, (*v)[0] + (*v)[1] + (*v)[2] + std::abs((*v)[3]) + std::abs((*v)[4]));
    };
    activoFijo(QStringLiteral("@af_inicial@"), primera);
    activoFijo(QStringLiteral("@af_final@"), ultima);

    if (const auto v = numeros(ultima, { QStringLiteral("resultado") }))
        escribir(QStringLiteral("@graficoultimoanoresultadoneto@"), v->constFirst());
    else
        noDisponible(QStringLiteral("@graficoultimoanoresultadoneto@"));

    // 10. The year lists, pass by pass; each pass writes before the next reads.
    {
        // Read with the sign reversed, as in the chart extremes, so the years listed for the
        // maximum match the maximum reported there.
        const ListasDeAnos l = recorrer(filas, QStringLiteral("variacionactivofijofuncional"), -1,
                                        SiFalta::OmitirSalvoPrimera);
        escribir(QStringLiteral("@anos_var_fijo_negativo@"), unida(l.negativo));
        escribir(QStringLiteral("@anos_var_fijo_positivo@"), unida(l.positivo));
        escribir(QStringLiteral("@anos_var_fijo_cero@"), sinUnir(l.cero));
        escribir(QStringLiteral("@grafico_max_ano_var_fijo@"), unida(l.maximo));
        escribir(QStringLiteral("@grafico_min_ano_var_fijo@"), unida(l.minimo));
    }
    {
        // Strictest of the passes: a Null in any year raises an error, and none of the lists from
        // here on is written.
        const ListasDeAnos l = recorrer(filas, QStringLiteral("nof"), -1, SiFalta::Error);
        escribir(QStringLiteral("@anos_nof_negativo@"), unida(l.negativo));
        escribir(QStringLiteral("@anos_nof_positivo@"), unida(l.positivo));
        escribir(QStringLiteral("@anos_nof_cero@"), sinUnir(l.cero));
        escribir(QStringLiteral("@grafico_max_ano_nof@"), unida(l.maximo));
        escribir(QStringLiteral("@grafico_min_ano_nof@"), unida(l.minimo));
    }
    // For the columns that report only the years of their extremes; the sign lists that recorrer
    // also builds are dropped.
    const auto extremosDeAnos = [&](const QString &columna, SiFalta siFalta, const QString &nombreMaximo,
                                    const QString &nombreMinimo) {
        const ListasDeAnos l = recorrer(filas, columna, 1, siFalta);
        escribir(nombreMaximo, unida(l.maximo));
        escribir(nombreMinimo, unida(l.minimo));
    };
    extremosDeAnos(QStringLiteral("resultado"), SiFalta::OmitirSalvoPrimera,
                   QStringLiteral("@graficomaxanoresultadoneto@"),
                   QStringLiteral("@graficominanoresultadoneto@"));
    // A first year without a charge counts as 0 and starts the extremes. With Null, 30 and 20 the
    // minimum falls on the first year and the maximum on the second.
    extremosDeAnos(QStringLiteral("dai"), SiFalta::CeroEnPrimera,
                   QStringLiteral("@grafico_max_ano_dot_amortizacion@"),
                   QStringLiteral("@grafico_min_ano_dot_amortizacion@"));
    extremosDeAnos(QStringLiteral("ahorrointereses"), SiFalta::OmitirSalvoPrimera,
                   QStringLiteral("@interes_ano_max@"), QStringLiteral("@interes_ano_min@"));
    extremosDeAnos(QStringLiteral("activofijofuncionalbruto"), SiFalta::OmitirSalvoPrimera,
                   QStringLiteral("@grafico_max_ano_evolucion_af@"),
                   QStringLiteral("@grafico_min_ano_evolucion_af@"));
    {
        // Only the sign lists are used. Under Omitir a missing first row does not seed the
        // extremes, so maximo and minimo of this pass should not be relied on.
        const ListasDeAnos l = recorrer(filas, QStringLiteral("flte"), 1, SiFalta::Omitir);
        escribir(QStringLiteral("@anos_flte_negativo@"), unida(l.negativo));
        escribir(QStringLiteral("@anos_flte_positivo@"), unida(l.positivo));
        escribir(QStringLiteral("@anos_flte_cero@"), unida(l.cero));
    }

    // 11. The one year the weighted means give their percentage; under other
    // methods the text stays as it was.
    if (MetodoPonderacion == 1)
        escribir(QStringLiteral("@PONDERACION_ANOS@"), QStringLiteral(" el primer año "));
    else if (MetodoPonderacion == 2)
        escribir(QStringLiteral("@PONDERACION_ANOS@"), QStringLiteral(" el último año "));
    return true;
}

// Works on the text, not on the list: "2019, 2020, 2021" becomes "2019, 2020 y 2021", and "2019,
// 2020" becomes "2019 y 2020".
QString CambiarUltimaComaPorY(const QString &lista)
{
    const qsizetype coma = lista.lastIndexOf(u',');
    if (coma < 0)
        return lista;
    // The comma is dropped but the space after it is kept, so it separates the "y" from the last
    // year.
    return lista.left(coma) + u" y" + lista.mid(coma + 1);
}

} // namespace valuation
