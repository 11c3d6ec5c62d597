#include "report/documentoinforme.h"

#include "report/documentoinforme_p.h"

#include "common/variants.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"

#include <QSqlDatabase>

namespace report {

DocumentoInforme::DocumentoInforme(Entradas entradas, VentanaInforme *ventana)
    : d(std::make_unique<Privado>(std::move(entradas), ventana))
{ }

DocumentoInforme::~DocumentoInforme() = default;

EditorTexto &DocumentoInforme::Texto()
{
    return d->texto;
}

EditorTexto &DocumentoInforme::TXHidden()
{
    return d->oculto;
}

EditorTexto &DocumentoInforme::TXTtexto()
{
    return d->textoCampo;
}

bool DocumentoInforme::cargarTextos(QString *error)
{
    d->bloques.clear();
    const QSqlDatabase db = d->entradas.textos.ConexionPersistente();
    data::Recordset filas;
    if (!db.isValid()
        || !filas.open(db,
                       QStringLiteral("SELECT idcuerpoanalisis, idanalisis, epigrafe, analisis, apaisado, "
                                      "condiciones FROM cuerpoanalisis ORDER BY idanalisis, epigrafe"))) {
        if (error)
            *error = db.isValid() ? filas.lastErrorText() : d->entradas.textos.ErrorString;
        return false;
    }
    d->bloques.reserve(filas.recordCount());
    for (int fila = 0; fila < filas.recordCount(); ++fila) {
        BloqueTexto b;
        b.idcuerpoanalisis = filas.valueAt(fila, 0).toLongLong();
        b.idanalisis = filas.valueAt(fila, 1).toLongLong();
        b.epigrafe = filas.valueAt(fila, 2).toLongLong();
        const QVariant analisis = filas.valueAt(fila, 3);
        b.analisis = common::isNullValue(analisis) ? QString() : analisis.toString();
        const QVariant apaisado = filas.valueAt(fila, 4);
        b.apaisado = !common::isNullValue(apaisado) && apaisado.toInt() != 0;
        const QVariant condiciones = filas.valueAt(fila, 5);
        b.condiciones = common::isNullValue(condiciones) ? common::nullValue() : QVariant(condiciones.toString());
        d->bloques.append(b);
    }
    return true;
}

const QList<BloqueTexto> &DocumentoInforme::textos() const
{
    return d->bloques;
}

void DocumentoInforme::CambiarMargenes(float, float, float, float)
{ }

void DocumentoInforme::Apaisado()
{ }

void DocumentoInforme::PrimeraPagina()
{ }

void DocumentoInforme::UltimaPagina()
{ }

} // namespace report
