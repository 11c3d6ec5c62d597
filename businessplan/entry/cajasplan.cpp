/*
 * Flattens the constant tables of boxes and matrix rows into one ordered list of column and
 * message pairs, built afresh at each call. The column list and the missing-value check both walk
 * that list, so a gap is reported in the order the columns are listed. A change to the tables
 * reaches both at once.
 */
#include "businessplan/entry/cajasplan.h"

#include "common/variants.h"

namespace businessplan {

namespace {

// A box or matrix row's name inside a sentence.
QString enLaFrase(QString nombre)
{
    if (!nombre.isEmpty())
        nombre[0] = nombre.at(0).toLower();
    return nombre;
}

// "Datos Iniciales", or "paso 3, Proyecciones de ingresos y gastos".
QString dondeEsta(int paso)
{
    // The step indexes the captions unchecked, so a box's step must stay between 0 and 5.
    const QString titulo = QString::fromUtf16(TitulosPasos[paso]);
    const qsizetype dos = titulo.indexOf(u": ");
    return dos < 0 ? titulo : titulo.left(dos).toLower() + QStringLiteral(", ") + titulo.mid(dos + 2);
}

struct DatoDelCalculo
{
    QString columna;
    QString falta;
};

QList<DatoDelCalculo> datosDelCalculo()
{
    QList<DatoDelCalculo> datos;
    for (const CajaPlan &c : CajasPlan) {
        if (c.calculo)
            datos << DatoDelCalculo { QString::fromUtf16(c.columna),
                                      QStringLiteral("%1 (%2)").arg(enLaFrase(QString::fromUtf16(c.nombre)),
                                                                    dondeEsta(c.paso)) };
    }
    for (const FilaMatriz &f : FilasMatriz) {
        if (!f.calculo)
            continue;
        const QString titulo = QString::fromUtf16(f.titulo);
        // Growth k belongs to year k + 1: personal4 gives "el crecimiento de gastos de personal
        // del año 5 (paso 3, Gastos de personal)".
        for (int k = 1; k <= 4; ++k)
            datos << DatoDelCalculo { QLatin1String(f.columna) + QString::number(k),
                                      QStringLiteral("el crecimiento de %1 del año %2 (paso 3, %3)")
                                          .arg(enLaFrase(titulo))
                                          .arg(k + 1)
                                          .arg(titulo) };
    }
    return datos;
}

} // namespace

QString nombreCaja(QStringView columna)
{
    for (const CajaPlan &c : CajasPlan) {
        if (columna == c.columna)
            return QString::fromUtf16(c.nombre);
    }
    return {};
}

QStringList columnasDelCalculo()
{
    QStringList columnas;
    for (const DatoDelCalculo &d : datosDelCalculo())
        columnas << d.columna;
    return columnas;
}

QString datoQueFalta(const std::function<QVariant(const QString &columna)> &valor)
{
    // Stops at the first Null, so `valor` is not asked for the columns after it.
    for (const DatoDelCalculo &d : datosDelCalculo()) {
        if (common::isNullValue(valor(d.columna)))
            return d.falta;
    }
    return {};
}

} // namespace businessplan
