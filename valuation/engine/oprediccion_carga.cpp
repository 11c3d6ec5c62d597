// The load of a valuation model: parameters, yearly history, the derived
// columns written back, the weighted means, the projections and the first
// financing figures.
#include "valuation/engine/consulta_p.h"
#include "valuation/engine/oprediccion.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vbformat.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "common/xel.h"
#include "data/copiatrabajo.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <vector>

namespace valuation {

namespace {

// A value as stored: Null raises "invalid use of Null".
double almacenado(const QVariant &v)
{
    return common::CDbl(v);
}

// A value with an empty one read as 0.
double oCero(const QVariant &v)
{
    return common::CDbl(common::Xel::SiesNulo_Poner_valor(v, 0.0));
}

QVariant nulo()
{
    return QVariant(QMetaType::fromType<double>());
}

// Columns 1 to 13 of the load's query are the figures typed in the history
// window: a year has figures when one of them is neither empty nor 0.
bool conCifras(const QSqlQuery &q)
{
    for (int i = 1; i <= 13; ++i) {
        const QVariant v = q.value(i);
        if (!common::isNullValue(v) && v.isValid() && v.toDouble() != 0.0)
            return true;
    }
    return false;
}

QString listaAnos(const QList<int> &anos)
{
    QStringList l;
    for (int a : anos)
        l << QString::number(a);
    if (l.size() < 2)
        return l.join(QString());
    const QString ultimo = l.takeLast();
    return l.join(QStringLiteral(", ")) + QStringLiteral(" y ") + ultimo;
}

} // namespace

// The first year is the base of the changes and the trend needs two
// projected years: three years with figures at least.
QString faltanAnos(const QList<int> &anos, int primero, int ultimo)
{
    const QString periodo = QStringLiteral("%1–%2").arg(primero).arg(ultimo);
    if (anos.size() < 3)
        return QStringLiteral("No se puede valorar la empresa: en el periodo %1 %2. La valoración necesita "
                              "al menos tres años seguidos con datos (el primero es la base de las "
                              "variaciones). Introduzca los datos de los años que faltan en los Datos "
                              "Históricos de la Empresa.")
            .arg(periodo,
                 anos.size() == 1 ? QStringLiteral("sólo tiene datos el año ") + listaAnos(anos)
                                  : QStringLiteral("sólo tienen datos los años ") + listaAnos(anos));
    QList<int> vacios;
    for (int a = anos.constFirst(); a <= anos.constLast(); ++a) {
        if (!anos.contains(a))
            vacios << a;
    }
    if (vacios.isEmpty())
        return QString();
    const QString hueco = vacios.size() == 1 ? QStringLiteral("el año %1, que queda").arg(vacios.constFirst())
                                             : QStringLiteral("los años %1, que quedan").arg(listaAnos(vacios));
    return QStringLiteral("No se puede valorar la empresa: en el periodo %1 tienen datos los años %2, pero no %3 "
                          "entre ellos. Los años valorados deben seguirse: introduzca sus datos o acorte el "
                          "periodo.")
        .arg(periodo, listaAnos(anos), hueco);
}

// Two rows of a year would be valued as two years of history.
QString anosRepetidos(const QList<int> &anos)
{
    QList<int> repetidos;
    for (qsizetype i = 1; i < anos.size(); ++i) {
        if (anos.at(i) == anos.at(i - 1) && !repetidos.contains(anos.at(i)))
            repetidos << anos.at(i);
    }
    if (repetidos.isEmpty())
        return QString();
    return QStringLiteral(
               "No se puede valorar la empresa: los datos históricos del modelo tienen más de una fila "
               "%1 %2. Cada año debe tener una sola fila; con años repetidos la valoración sería "
               "errónea.")
        .arg(repetidos.size() == 1 ? QStringLiteral("del año") : QStringLiteral("de los años"),
             listaAnos(repetidos));
}

namespace {

// The yearly rows of a period: the figures the load reads (columns 1 to 13
// are the typed ones), then the year.
constexpr QStringView ConsultaAnos
    = u"SELECT idmodelo, intereses, aaactivointangible, activofijointangible, activofijomaterial, "
      u"aaactivomaterial, inversionescontrol, ext, cli, acreedores, resultado, dai, prestamos, neto, nof, "
      u"variacionactivofijofuncional, ano FROM modelo WHERE idanomodelo = ? AND ano >= ? AND ano <= ? "
      u"ORDER BY ano";

// Why the rows of years `anosFilas` (one entry a row), of which `anos` have
// figures, of the period primero to ultimo cannot be valued; empty when
// they can.
QString motivoDeAnos(const QList<int> &anosFilas, const QList<int> &anos, int primero, int ultimo)
{
    if (const QString repetidos = anosRepetidos(anosFilas); !repetidos.isEmpty())
        return repetidos;
    if (anos.isEmpty())
        return SinDatosHistoricos.toString();
    return faltanAnos(anos, primero, ultimo);
}

// A date column of the model; invalid when empty.
QDate fechaDelModelo(const QVariant &v)
{
    if (common::isNullValue(v) || common::isEmptyValue(v))
        return QDate();
    return v.toDate();
}

} // namespace

QString primasInvertidas(const QVariant &minima, const QVariant &maxima)
{
    const auto vacia = [](const QVariant &v) {
        return !v.isValid() || common::isNullValue(v) || common::isEmptyValue(v);
    };
    if (vacia(minima) || vacia(maxima) || common::CDbl(minima) <= common::CDbl(maxima))
        return QString();
    const auto cifra = [](const QVariant &v) -> QString {
        return common::Format(common::CDbl(v), QStringLiteral("#,##0.00")) + QStringLiteral(" %");
    };
    return QStringLiteral("La prima de riesgo mínima (%1) es mayor que la máxima (%2): escriba una mínima que "
                          "no pase de la máxima.")
        .arg(cifra(minima), cifra(maxima));
}

namespace {

QString primasSinValoracion(const QVariant &minima, const QVariant &maxima)
{
    const QString porque = primasInvertidas(minima, maxima);
    if (porque.isEmpty())
        return porque;
    return QStringLiteral("No se puede valorar la empresa: ") + porque
        + QStringLiteral(" Corrija las primas en «Finalidad y opciones del Informe» y vuelva a generar el "
                         "informe.");
}

} // namespace

QString motivoSinValoracion(const QSqlDatabase &db, qint64 IdanoModelo)
{
    QSqlQuery qa(db);
    qa.setForwardOnly(true);
    ejecutar(qa,
             QStringLiteral("SELECT fechainicio, fechafinal, pr_inferior, pr_superior FROM anomodelo WHERE idano = ?"),
             { IdanoModelo });
    if (!qa.next())
        return QStringLiteral("El modelo de valoración no existe.");
    const QDate desde = fechaDelModelo(qa.value(0));
    const QDate hasta = fechaDelModelo(qa.value(1));
    if (!desde.isValid() || !hasta.isValid())
        return SinPeriodoHistorico.toString();
    if (const QString porque = primasSinValoracion(qa.value(2), qa.value(3)); !porque.isEmpty())
        return porque;
    QSqlQuery qm(db);
    qm.setForwardOnly(true);
    ejecutar(qm, ConsultaAnos.toString(), { IdanoModelo, desde.year(), hasta.year() });
    QList<int> anos, anosFilas;
    while (qm.next()) {
        anosFilas << qm.value(16).toInt();
        if (conCifras(qm))
            anos << qm.value(16).toInt();
    }
    if (qm.lastError().isValid())
        throw falloSql(qm);
    return motivoDeAnos(anosFilas, anos, desde.year(), hasta.year());
}

namespace {

// One yearly row: what the load reads and what it derives.
struct Fila
{
    qint64 idmodelo = 0;
    QVariant resultado, dai, prestamos, neto, nof, variacion;
    double ahorro = 0, bruto = 0, pcexplotacion = 0, acexplotacion = 0;
    QVariant flte;
    // The interest saving as the means read it.
    QVariant ahorroLeido;
    // The columns written into this row, by name.
    QList<QPair<QString, QVariant>> escritas;
};

// The five components of step 12, with the columns they read and write.
struct Componente
{
    QVariant Fila::*columna;
    bool vacioComoCero; // in the weighted sums
    QString ponderada;
    QString aritmetica;
    QList<double> *historico;
    QList<double> *estimado;
};

} // namespace

bool OPrediccion::CargarDatos(qint64 IdanoModelo, qint16 MetodoPonderacion1, float g1,
                              const QString &EmpresaValorada1, const QString &EmpresaValoradora1,
                              const QString &EmpresaSolicitante1)
{
    // A load starts a run: its draws come from a source of its own.
    m_fuente.reset();
    return common::trappedWithPrefix(m_entradas.mensajes, u"Error en cargarDatos:", false, [&] {
        return cargar(IdanoModelo, MetodoPonderacion1, g1, EmpresaValorada1, EmpresaValoradora1,
                      EmpresaSolicitante1);
    });
}

bool OPrediccion::cargar(qint64 IdanoModelo, qint16 MetodoPonderacion1, float g1,
                         const QString &EmpresaValorada1, const QString &EmpresaValoradora1,
                         const QString &EmpresaSolicitante1)
{
    using common::vbDivide;
    data::OConexionBasedatos &programa = m_entradas.programa;
    const QSqlDatabase db = programa.ConexionPersistente();
    if (!db.isValid() || !db.isOpen())
        throw falloSql(QStringLiteral("no se puede abrir la base de datos del programa"));

    // 1. The model's parameters.
    QSqlQuery qa(db);
    qa.setForwardOnly(true);
    ejecutar(qa,
             QStringLiteral("SELECT fechainicio, fechafinal, porcentajeponderacion, inicioactividad, t, kd, "
                            "pr_inferior, pr_superior, inversionesfinancieras, mediosliquidos, "
                            "activoextrafuncional, bonos FROM anomodelo WHERE idano = ?"),
             { IdanoModelo });
    if (!qa.next())
        throw common::VbError(common::VbError::NoCurrentRecord,
                              QStringLiteral("El modelo de valoración no existe."));
    const QSqlRecord a = qa.record();
    // Years that cannot be valued: told, nothing written.
    const auto rechazar = [&](const QString &texto) {
        common::MessageRequest aviso;
        aviso.icon = common::MessageIcon::Exclamation;
        aviso.text = texto;
        m_entradas.mensajes.message(aviso);
        return false;
    };
    desde = fechaDelModelo(a.value(0));
    hasta = fechaDelModelo(a.value(1));
    if (!desde.isValid() || !hasta.isValid())
        return rechazar(SinPeriodoHistorico.toString());
    if (const QString porque = primasSinValoracion(a.value(6), a.value(7)); !porque.isEmpty())
        return rechazar(porque);

    // 2. and 3. The yearly rows of the period.
    QSqlQuery qm(db);
    qm.setForwardOnly(true);
    ejecutar(qm, ConsultaAnos.toString(), { IdanoModelo, desde.year(), hasta.year() });
    std::vector<Fila> filas;
    QList<int> anos;
    QList<int> anosFilas; // of every row, with figures or not
    const double tPorCiento = oCero(a.value(4));
    while (qm.next()) {
        anosFilas << qm.value(16).toInt();
        // A year in which nothing was typed is no year of history; in a year
        // with figures an empty cell counts as 0, as the history window says.
        if (!conCifras(qm))
            continue;
        anos << qm.value(16).toInt();
        // 5. First pass.
        Fila f;
        f.idmodelo = qm.value(0).toLongLong();
        f.ahorro = std::abs(oCero(qm.value(1))) * (1 - tPorCiento / 100);
        f.bruto = std::abs(oCero(qm.value(2))) + oCero(qm.value(3)) + oCero(qm.value(4))
            + std::abs(oCero(qm.value(5))) + oCero(qm.value(6));
        f.acexplotacion = oCero(qm.value(7)) + oCero(qm.value(8));
        f.ahorroLeido = f.ahorro;
        f.pcexplotacion = oCero(qm.value(9));
        f.resultado = oCero(qm.value(10));
        f.dai = oCero(qm.value(11));
        f.prestamos = oCero(qm.value(12));
        f.neto = oCero(qm.value(13));
        f.nof = qm.value(14);
        f.variacion = qm.value(15);
        f.escritas = { { QStringLiteral("ahorrointereses"), f.ahorro },
                       { QStringLiteral("activofijofuncionalbruto"), f.bruto },
                       { QStringLiteral("pcexplotacion"), f.pcexplotacion },
                       { QStringLiteral("acexplotacion"), f.acexplotacion } };
        filas.push_back(std::move(f));
    }
    if (qm.lastError().isValid())
        throw falloSql(qm);
    if (const QString porque = motivoDeAnos(anosFilas, anos, desde.year(), hasta.year()); !porque.isEmpty())
        return rechazar(porque);
    // The period valued: the years with figures.
    desde = desde.addYears(anos.constFirst() - desde.year());
    hasta = hasta.addYears(anos.constLast() - hasta.year());

    // 4. The method's settings and the names.
    MetodoPonderacion = MetodoPonderacion1;
    EmpresaValorada = EmpresaValorada1;
    EmpresaValoradora = EmpresaValoradora1;
    EmpresaSolicitante = EmpresaSolicitante1;
    Porcentajeponderacion = float(oCero(a.value(2)));
    // A blank text is as empty as a Null: the year then defaults to 2009.
    QVariant inicio = a.value(3);
    if (inicio.metaType().id() == QMetaType::QString && inicio.toString().trimmed().isEmpty())
        inicio = QVariant();
    inicioActividad = qint32(std::lround(common::CDbl(common::Xel::SiesNulo_Poner_valor(inicio, 2009))));
    NumeroAnos = qint32(filas.size());
    const qint32 n = NumeroAnos;

    // 6. Financing figures of the last year.
    Fila &ultima = filas.back();
    T = tPorCiento / 100;
    Kd = oCero(a.value(5)) / 100;
    Prestamos = almacenado(ultima.prestamos);
    NETO = almacenado(ultima.neto);
    Pr_inferior = oCero(a.value(6)) / 100;
    Pr_superior = oCero(a.value(7)) / 100;
    inversiones_financieras = oCero(a.value(8));
    medios_liquidos = oCero(a.value(9));
    activoextrafuncional = oCero(a.value(10));
    RF = oCero(a.value(11)) / 100;
    Bonos = RF;
    {
        const double p = oCero(ultima.prestamos);
        const double e = oCero(ultima.neto);
        PR_factorcorreccion = p + e == 0 ? 0.0 : vbDivide((1 - T) * p, p + e);
    }
    ultima.escritas.append({ QStringLiteral("pr_factorcorreccion"), PR_factorcorreccion });

    // 7. Second pass: the yearly changes.
    for (qint32 k = 1; k < n; ++k) {
        Fila &f = filas[k];
        const Fila &previa = filas[k - 1];
        f.nof = (previa.acexplotacion - previa.pcexplotacion) - (f.acexplotacion - f.pcexplotacion);
        f.variacion = previa.bruto - f.bruto;
        f.escritas.append({ QStringLiteral("nof"), f.nof });
        f.escritas.append({ QStringLiteral("variacionactivofijofuncional"), f.variacion });
    }

    // 8. Third pass: the free cash flow, empty when a term is.
    for (Fila &f : filas) {
        const bool vacio = common::isNullValue(f.resultado) || common::isNullValue(f.dai)
            || common::isNullValue(f.nof) || common::isNullValue(f.variacion);
        f.flte = vacio ? nulo()
                       : QVariant(almacenado(f.resultado) + almacenado(f.dai) + f.ahorro + almacenado(f.nof)
                                  + almacenado(f.variacion));
        f.escritas.append({ QStringLiteral("flte"), f.flte });
    }

    // The weights: p in single precision, w formed per use in double (a
    // method that needs no other year never divides by n - 2).
    const float p = Porcentajeponderacion / 100.0f;
    const float f = 1.0f + g1 / 100.0f;
    const bool ponderado = MetodoPonderacion == 1 || MetodoPonderacion == 2;
    const auto w = [&] {
        return vbDivide(1.0 - double(p), double(n - 2));
    };
    const auto mediaPonderada = [&](const auto &x) {
        double m = 0;
        if (MetodoPonderacion == 1) {
            m = double(p) * x(1);
            for (qint32 k = 2; k < n; ++k)
                m += w() * x(k);
        } else {
            m = double(p) * x(n - 1);
            for (qint32 k = 1; k < n; ++k)
                m += w() * x(k);
            m -= w() * x(n - 1);
        }
        return m;
    };
    const auto mediaAritmetica = [&](QVariant Fila::*columna) {
        double suma = 0;
        for (qint32 k = 1; k < n; ++k)
            suma += oCero(filas[k].*columna);
        return vbDivide(suma, double(n - 1));
    };
    const auto proyectar = [&](double base) {
        QList<double> serie(n - 1);
        double v = base;
        for (qint32 i = 0; i < n - 1; ++i) {
            v = double(f) * v;
            serie[i] = v;
        }
        return serie;
    };
    const auto escribirEnTodas = [&](const QString &columna, double valor) {
        for (Fila &fila : filas)
            fila.escritas.append({ columna, valor });
    };

    // 9. The FLTE history and its mean.
    FlteHistorico = QList<double>(n + 1, 0.0);
    for (qint32 k = 0; k < n; ++k)
        FlteHistorico[k] = oCero(filas[k].flte);
    const double mediaFlte = mediaAritmetica(&Fila::flte);
    escribirEnTodas(QStringLiteral("mediaaritmetica_flte"), mediaFlte);

    // 10. and 11. The weighted mean and the projection of the FLTE.
    const double ponderadaFlte
        = ponderado ? mediaPonderada([&](qint32 k) { return almacenado(filas[k].flte); }) : 0.0;
    escribirEnTodas(QStringLiteral("mediaponderada_flte"), ponderadaFlte);
    FlteEstimado = proyectar(ponderado ? ponderadaFlte : mediaFlte);

    // 12. The five components, each with its history and projected series.
    const Componente componentes[] = {
        { &Fila::resultado, true, QStringLiteral("mediaponderada_resultado"),
          QStringLiteral("mediaaritmetica_resultado"), &ResultadoHistorico, &ResultadoEstimado },
        { &Fila::dai, false, QStringLiteral("mediaponderada_dai"), QStringLiteral("mediaaritmetica_dai"),
          &DaiHistorico, &DaiEstimado },
        { &Fila::ahorroLeido, false, QStringLiteral("mediaponderada_ahorrointereses"),
          QStringLiteral("mediaaritmetica_ahorrointereses"), &AhorroInteresesHistorico,
          &AhorroInteresesEstimado },
        { &Fila::nof, false, QStringLiteral("mediaponderada_nof"), QStringLiteral("mediaaritmetica_nof"),
          &NofHistorico, &NofEstimado },
        { &Fila::variacion, false, QStringLiteral("mediaponderada_variacionactivofijofuncional"),
          QStringLiteral("mediaaritmetica_variacionactivofijofuncional"), &VariacionActivoFijoHistorico,
          &VariacionActivoFijoEstimado },
    };
    for (const Componente &comp : componentes) {
        const bool esResultado = comp.columna == &Fila::resultado;
        QList<double> historico(n - 1);
        for (qint32 k = 0; k < n - 1; ++k)
            historico[k] = oCero(filas[k + 1].*comp.columna);
        *comp.historico = historico;

        // Under the other methods the means of the usable years are
        // written and projected; only the net result's weighted column then
        // holds its mean (method 3), the rest 0.
        const double aritmetica = ponderado ? 0.0 : mediaAritmetica(comp.columna);
        double m = 0;
        if (ponderado)
            m = mediaPonderada([&](qint32 k) {
                const QVariant &v = filas[k].*comp.columna;
                return comp.vacioComoCero ? oCero(v) : almacenado(v);
            });
        else if (esResultado && MetodoPonderacion == 3)
            m = aritmetica;
        escribirEnTodas(comp.ponderada, m);
        if (esResultado)
            GraficoMediaResultadoneto = m;
        if (!ponderado)
            escribirEnTodas(comp.aritmetica, aritmetica);
        *comp.estimado = proyectar(ponderado ? m : aritmetica);
    }

    // 13. The financing figures.
    if (Prestamos != 0)
        PR_factorcorreccion = vbDivide(Prestamos, Prestamos + NETO) * (1 - T);
    Ke = RF + PrimaRiesgo();
    if (Prestamos != 0)
        WACC = vbDivide(Prestamos * (1 - T) * Kd, Prestamos + NETO) + vbDivide(NETO, Prestamos + NETO) * Ke;

    // The derived columns in one transaction, committed once the trend table
    // is refilled: a failure anywhere leaves the model's rows as they were.
    data::TransactionGuard guarda(db);
    if (!guarda.isActive())
        throw falloSql(guarda.textoFallo());
    // Rows that write the same columns share one prepared statement (the
    // first row, the middle rows and the last one).
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
    QHash<QString, QSqlQuery> actualizaciones;
    for (const Fila &fila : filas) {
        QStringList asignaciones;
        for (const auto &par : fila.escritas)
            asignaciones << dialecto.quoteIdentifier(par.first) + QStringLiteral(" = ?");
        const QString sql = QStringLiteral("UPDATE modelo SET %1 WHERE idmodelo = ?")
                                .arg(asignaciones.join(QStringLiteral(", ")));
        auto u = actualizaciones.find(sql);
        if (u == actualizaciones.end()) {
            u = actualizaciones.insert(sql, QSqlQuery(db));
            if (!u->prepare(sql))
                throw falloSql(*u);
        }
        for (const auto &par : fila.escritas)
            u->addBindValue(par.second);
        u->addBindValue(fila.idmodelo);
        if (!u->exec())
            throw falloSql(*u);
    }

    // 14. The trend table. The local report database is the program's
    // working copy, made anew at every start: the run writes it (here, in
    // the limits and in the Monte Carlo, all on this connection) without
    // waiting for the disk, as the report-variable store over it does.
    data::sinEsperaDeDisco(m_entradas.informes.ConexionPersistente());
    rellenarTendencia(NumeroAnos);
    if (!guarda.commit())
        throw falloSql(guarda.textoFallo());
    return true;
}

} // namespace valuation
