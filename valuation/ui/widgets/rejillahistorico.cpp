/*
 * Presents a HistoricoModelo to Qt views as a flat table, adding alignment, heading font and cell
 * pictures to its texts. Nothing is copied from the history: data asks it for texts and values on
 * each request, and its two signals are turned into a model reset or a single-cell change. The
 * only state kept here is the loaded pictures and the current cell, which marcar moves and data
 * reads to choose the marked pictures.
 */
#include "valuation/ui/widgets/rejillahistorico.h"

#include "common/widgets/imageninstalada.h"
#include "valuation/ui/historicomodelo.h"

#include <QFont>

namespace valuation {

RejillaHistorico::RejillaHistorico(HistoricoModelo &historico, const QString &carpetaInstalacion,
                                   QObject *parent)
    : QAbstractTableModel(parent)
    , m_historico(historico)
{
    for (const char *nombre :
         { "par.gif", "parneg.gif", "parsel.gif", "parselneg.gif", "cab.gif", "cabsel.gif", "line.gif" }) {
        const QString n = QString::fromLatin1(nombre);
        m_imagenes.insert(
            n,
            common::imagenInstalada(carpetaInstalacion, QStringLiteral("\\datoslocales\\mask\\dat\\") + n));
    }
    // A full reset makes views ask again for the column count too, which dataChanged would not do.
    connect(&m_historico, &HistoricoModelo::reiniciado, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&m_historico, &HistoricoModelo::celdaCambiada, this, &RejillaHistorico::cambiada);
}

RejillaHistorico::~RejillaHistorico() = default;

int RejillaHistorico::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent gets zero rows.
    return parent.isValid() ? 0 : FilasHistorico;
}

int RejillaHistorico::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_historico.columnas();
}

QVariant RejillaHistorico::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int fila = index.row();
    const int columna = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return m_historico.texto(fila, columna);
    case Qt::TextAlignmentRole:
        if (fila == 0)
            return QVariant::fromValue(Qt::AlignCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        if (fila == 0) {
            QFont f;
            f.setPointSizeF(12);
            f.setBold(true);
            return f;
        }
        return {};
    case NombreImagenRole:
    case ImagenRole: {
        // Marked only while the current cell stands on an input row.
        const bool marcada = EsFilaEditable(m_fila);
        // With the current cell at (3, 2), both (3, 2) and the heading (0, 2) count as current.
        const bool actual = marcada && columna == m_columna && (fila == m_fila || fila == 0);
        const QString nombre = imagenCelda(fila, m_historico.valor(fila, columna), actual);
        if (role == NombreImagenRole)
            return nombre;
        // A name that was not loaded gives a null pixmap from the hash, not an error.
        return nombre.isEmpty() ? QVariant() : QVariant(m_imagenes.value(nombre));
    }
    default:
        return {};
    }
}

void RejillaHistorico::marcar(int fila, int columna)
{
    if (fila == m_fila && columna == m_columna)
        return;
    // Moving from (3, 1) to (3, 2) refreshes (0, 1), (3, 1), (0, 2) and (3, 2): the old cell must
    // lose its mark as the new one gains it.
    const int filaAntes = m_fila;
    const int columnaAntes = m_columna;
    m_fila = fila;
    m_columna = columna;
    for (const auto &[f, c] : { std::pair { filaAntes, columnaAntes }, std::pair { fila, columna } }) {
        // The old column can be -1, or lie past the end after the history has shrunk.
        if (c < 0 || c >= columnCount())
            continue;
        cambiada(0, c);
        // Row 0 was already announced just above, so it is not signalled twice.
        if (f > 0)
            cambiada(f, c);
    }
}

void RejillaHistorico::cambiada(int fila, int columna)
{
    const QModelIndex i = index(fila, columna);
    if (i.isValid())
        Q_EMIT dataChanged(i, i);
}

} // namespace valuation
